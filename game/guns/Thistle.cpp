// The thistle's shot (o_bullet_thistle) and its shadow: a slow seed that hurts
// nothing itself. It rebounds off walls, slows near the end of its path and,
// once at rest, or at once when it touches a live target or shows a hidden
// door, bursts into a ring of second shots that carry the damage.
#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/bullets_zigzag_to_spear_bomb/Pass.h"
#include "game/common/BulletBounce.h"

namespace thistle {

namespace var = game::var;
namespace builtin = game::builtin;
namespace object = player_bullet::object;
using bullet_frame::X;
using bullet_frame::Y;
using script::BuiltinReal;
using script::Get;
using script::GetOf;
using script::Set;
using script::SetOf;

constexpr int32_t kShadow = game::object::o_bullet_thistle_shadow;
constexpr int32_t kSeed = game::object::o_bullet_2_thistle;
constexpr double kShadowBelow = 2;
constexpr double kSlowFrom = 0.9;  // of the range
constexpr double kSlowing = 0.95;  // speed kept per unit of dtr
constexpr double kRest = 0.2;      // at this speed or below it stops
constexpr double kSeedOut = 2;     // the ring starts this far out
constexpr double kBurstSound = game::sound::snd_562;
constexpr double kRandomPitch = 0;

// The step's statements by number, as the error texts name them.
enum Line : int32_t {
    kLineContact = bullet_frame::kLineTarget,
    kLineWall = bullet_frame::kLineWall,
    kLinePath = bullet_frame::kLineRange,
    kLineShadow,
    kLineBurst,
    kLineSlow,
};

// Whether a live target touches the seed: in a tournament another player
// (the shooter untouched), else the nearest enemy, the nearest static enemy
// and the nearest boss with lives, hurtable or not; each is looked at.
inline bool Touched(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(kLineContact);
    if (script::Eq(script::GetGlobal(var::t_on), 1))
        return !script::Eq(player_bullet::PlayerMet(self, other), player_bullet::kNoone);
    return family5::TouchesTarget(self, other);
}

// Inside a wall the seed turns straight away from the block's centre, in
// every part it stays inside; only a new contact smokes, closes the leg and
// sounds at a random pitch. True when it showed a hidden door.
inline bool Rebound(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(kLineWall);
    return bounce::OffBlockCentre(self, other, kRandomPitch);
}

// The burst: smoke, the ring of second shots from a whole random base angle,
// the first one gap past it, each with the seed's shooter and damage; a
// shake, the burst's sound, and the shadow gone (the seed goes after).
inline void Burst(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(kLineBurst);
    const double x = X(self), y = Y(self);
    const int32_t smokes = int32_t(BuiltinReal(self, other, builtin::irandom_range, 5, 7));
    for (int32_t k = 0; k < smokes; ++k) {
        const int32_t s =
            int32_t(BuiltinReal(self, other, builtin::instance_create_depth, x, y, -999, bullet_frame::object::kSmoke));
        SetOf(s, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.3, 0.6));
    }
    const double base = BuiltinReal(self, other, builtin::irandom, 360);
    for (double k = 1; script::Le(k, Get(self, var::bullet_spread)); ++k) {
        const double d = base + Get(self, var::angle_gap) * k;
        const int32_t seed =
            int32_t(BuiltinReal(self, other, builtin::instance_create_depth,
                                x + BuiltinReal(self, other, builtin::lengthdir_x, kSeedOut, d),
                                y + BuiltinReal(self, other, builtin::lengthdir_y, kSeedOut, d), 0, kSeed));
        SetOf(seed, var::dir, d);
        SetOf(seed, var::bullet_id, Get(self, var::bullet_id));
        SetOf(seed, var::bullet_hitpoints, Get(self, var::bullet_hitpoints));
    }
    script::SetGlobal(var::ss_amp, 1);
    script::SetGlobal(var::ss_f, 0.1);
    player_bullet::Sound(self, other, kBurstSound);
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, int32_t(Get(self, var::shadow)), [&] { player_bullet::End(s, o); });
}

// One part: a touch (while it moves), the wall, the path so far, the
// shadow under it while it moves; true when it bursts.
inline bool Part(CInstance* self, CInstance* other, script::Frame& frame) {
    const bool moving = !script::Eq(Get(self, var::bullet_speed), 0);
    bool hit = moving && Touched(self, other, frame);
    hit |= Rebound(self, other, frame);
    frame.Line(kLinePath);
    bounce::RangeReached(self, other);
    frame.Line(kLineShadow);
    if (moving) {
        const int32_t shadow = int32_t(Get(self, var::shadow));
        SetOf(shadow, var::x, X(self));
        SetOf(shadow, var::y, Y(self) + kShadowBelow);
    }
    frame.Line(kLineBurst);
    if (!hit && !script::Eq(Get(self, var::end_tick), 1)) return false;
    Burst(self, other, frame);
    return true;
}

// Past most of its path it slows each step, and at a crawl it stops, to
// burst in its next step.
inline void SlowDown(CInstance* self, CInstance* other, script::Frame& frame, double dtr) {
    frame.Line(kLineSlow);
    if (!script::Gt(Get(self, var::distance), kSlowFrom * Get(self, var::bullet_distance)) ||
        !script::Eq(Get(self, var::start_tick), 0))
        return;
    const double speed = Get(self, var::bullet_speed);
    if (script::Gt(speed, kRest)) {
        Set(self, var::bullet_speed, speed * BuiltinReal(self, other, builtin::power, kSlowing, dtr));
        return;
    }
    Set(self, var::bullet_speed, 0);
    Set(self, var::end_tick, 1);
}

}  // namespace thistle

ScriptValue* tsl_Script_BulletThistleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace thistle;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    Set(self, var::angle_gap, 0);
    frame.Line(7);
    bullet_frame::StartRange(self);
    Set(self, var::dist_bounce, 0);
    frame.Line(8);
    Set(self, var::visible, 0);
    Set(self, var::start_tick, 0);
    Set(self, var::end_tick, 0);
    Set(self, var::delta_image_speed, 0);
    frame.Line(9);
    const double shadow = BuiltinReal(self, other, builtin::instance_create_depth, X(self), Y(self), 0, kShadow);
    Set(self, var::shadow, shadow);
    SetOf(int32_t(shadow), var::delta_image_speed, 0);
    SetOf(int32_t(shadow), var::image_index, 0);
    SetOf(int32_t(shadow), var::visible, 0);
    frame.Line(10);
    Set(self, var::take_hit, 0);
    return result;
}

// The first step only looks where the gun made the seed (out of a wall it
// was made in), works out the ring's gap and shows the seed and its shadow;
// every later one flies it in parts until it bursts, then slows it.
ScriptValue* tsl_Script_BulletThistle(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace thistle;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(bullet_frame::kLinePause);
    const double dtr = script::Dtr();
    if (!bullet_frame::Awake(self, other, frame, family5::kDepthBehind)) return result;
    frame.Line(bullet_frame::kLineFirstStep);
    if (script::Eq(Get(self, var::first_time), 1)) {
        player_bullet::StartHere(self);
        bounce::OutOfSpawnWall(self, other);
        // With no ring to spread the gap is never used, so 0 gives no error.
        Set(self, var::angle_gap, 360 / Get(self, var::bullet_spread));
        bullet_frame::Show(self);
        SetOf(int32_t(Get(self, var::shadow)), var::visible, 1);
        Set(self, var::first_time, 0);
        return result;
    }
    bool burst = false;
    bullet_frame::Fly(self, other, frame, dtr, [&](int32_t) { return burst = Part(self, other, frame); });
    if (!burst) SlowDown(self, other, frame, dtr);
    return result;
}
