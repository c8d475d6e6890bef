// The fireball blaster's shot (o_bullet_fireball_blaster): a ball of fire
// that burns through what it hits, resting a few frames after each hit, and
// weakens once past half its range; it ends in puffs of smoke.
#include <cstdint>
#include <utility>

#include "game/GameMediaRefs.h"
#include "game/common/EventRows.h"
#include "game/guns/BulletFrame.h"

namespace fireball {

namespace var = game::var;
namespace builtin = game::builtin;
using bullet_frame::Kind;
using bullet_frame::Target;
using player_bullet::kNoone;
using script::BuiltinReal;
using script::Get;
using script::Set;
using script::SetOf;

constexpr double kDepthBehind = 4;
constexpr double kWeakSprite = game::sprite::s_fireball_weak;
constexpr double kPuffSprites[] = {game::sprite::s_fireball_bolt_orange, game::sprite::s_fireball_bolt_amber};
constexpr double kPuffDepth = -999;
constexpr double kPuffScatter = 3;
constexpr int32_t kEndPuffs = 4;
constexpr int32_t kWeakPuffs = 3;
constexpr double kWeakSpread = 30;

// k puffs of smoke scattered a few pixels round the ball, each at its own
// speed from lo to hi; forward ones blow off along the flight.
inline void Puffs(CInstance* self, CInstance* other, int32_t k, double lo, double hi, bool forward) {
    for (int32_t n = 0; n < k; ++n) {
        const double x = bullet_frame::X(self) + BuiltinReal(self, other, builtin::irandom_range, -kPuffScatter,
                                                             kPuffScatter);
        const double y = bullet_frame::Y(self) + BuiltinReal(self, other, builtin::irandom_range, -kPuffScatter,
                                                             kPuffScatter);
        const int32_t s = int32_t(
            BuiltinReal(self, other, builtin::instance_create_depth, x, y, kPuffDepth, game::object::o_smoke));
        SetOf(s, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, lo, hi));
        if (forward)
            SetOf(s, var::smoke_dir,
                  Get(self, var::bullet_dir) + BuiltinReal(self, other, builtin::irandom_range, -kWeakSpread,
                                                           kWeakSpread));
        SetOf(s, var::sprite_index, BuiltinReal(self, other, builtin::choose, kPuffSprites[0], kPuffSprites[1]));
    }
}

inline void EndPuffs(CInstance* self, CInstance* other) { Puffs(self, other, kEndPuffs, 0.2, 0.5, false); }

// Where the ball burns out against something it cannot burn through.
inline void BurnOut(CInstance* self, CInstance* other) {
    EndPuffs(self, other);
    player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
}

// Nothing is hit while a rest after a hit runs.
inline bool Resting(CInstance* self) { return script::Gt(Get(self, var::bullet_wait), 0); }

// After a hit the ball rests and burns on, dimmer from its second hit on,
// until its count is full: true when this hit is its last.
inline bool Spent(CInstance* self) {
    if (!script::Lt(Get(self, var::stage), Get(self, var::stage_max))) return true;
    Set(self, var::bullet_wait, Get(self, var::bullet_wait_time));
    if (script::Eq(Get(self, var::stage), 1)) Set(self, var::sprite_index, kWeakSprite);
    Set(self, var::waiting, 1);
    return false;
}

// A rest runs down by the frame time; its end counts one more hit.
inline void Rest(CInstance* self, double dtr) {
    if (!script::Eq(Get(self, var::waiting), 1)) return;
    const double left = Get(self, var::bullet_wait) - dtr;
    if (script::Gt(left, 0)) {
        Set(self, var::bullet_wait, left);
        return;
    }
    Set(self, var::bullet_wait, 0);
    Set(self, var::waiting, 0);
    Set(self, var::stage, Get(self, var::stage) + 1);
}

// The targets of one part, each tested only while the ball is not resting:
// true when the ball ends.
inline bool HitPart(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(bullet_frame::kLineTarget);
    const double sound = Get(self, var::bullet_sound);
    if (script::Eq(script::GetGlobal(var::t_on), 1)) {
        if (Resting(self)) return false;
        const double p = player_bullet::PlayerMet(self, other);
        if (script::Eq(p, kNoone)) return false;
        const double damage = BuiltinReal(self, other, builtin::ceil, Get(self, var::bullet_hitpoints));
        bullet_frame::StrikePlayer(self, other, p, damage, sound, bullet_frame::Back::ToStart);
        return Spent(self);
    }
    for (const auto& [kind, object] : {std::pair{Kind::Enemy, bullet_frame::object::kEnemy},
                                      std::pair{Kind::Static, bullet_frame::object::kEnemyStatic}}) {
        if (Resting(self)) continue;
        const double e = player_bullet::HurtableEnemy(self, other, object);
        if (script::Eq(e, kNoone)) continue;
        bullet_frame::StrikeEnemy(self, other, Target{kind, e}, sound, bullet_frame::Back::ToStart);
        if (Spent(self)) return true;
    }
    if (Resting(self)) return false;
    const double b = player_bullet::BossMet(self, other);
    if (script::Eq(b, kNoone)) return false;
    if (!player_bullet::BossHurtable(b)) {
        BurnOut(self, other);
        return true;
    }
    bullet_frame::StrikeBoss(self, other, b, sound);
    if (!Spent(self)) return false;
    EndPuffs(self, other);
    return true;
}

// A level object, while not resting: what breaks there burns like a hit,
// anything else puts the ball out. True when the ball ends.
inline bool WallPart(CInstance* self, CInstance* other, script::Frame& frame) {
    if (Resting(self)) return false;
    frame.Line(bullet_frame::kLineWall);
    if (!player_bullet::Meets(self, other, bullet_frame::object::kLevelObject)) return false;
    const bool broke = player_bullet::Meets(self, other, player_bullet::object::kDestruct);
    player_bullet::TouchLevel(self, other, Get(self, var::bullet_dir));
    if (broke && !Spent(self)) return false;
    BurnOut(self, other);
    return true;
}

// Past half the range the ball weakens once (unless two hits have already
// dimmed it), blowing smoke ahead; only after that is the whole range
// tested. True when the ball ends.
inline bool RangePart(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(bullet_frame::kLineRange);
    const double distance = bullet_frame::FromStart(self, other);
    Set(self, var::distance, distance);
    const double range = Get(self, var::bullet_distance);
    if (script::Eq(Get(self, var::half_dist), 0)) {
        if (script::Gt(distance, range * 0.5)) {
            const double stage = Get(self, var::stage);
            if (script::Eq(stage, 0) || script::Eq(stage, 1)) {
                Set(self, var::stage, 2);
                Set(self, var::sprite_index, kWeakSprite);
                Puffs(self, other, kWeakPuffs, 0.5, 0.9, true);
            }
            Set(self, var::half_dist, 1);
        }
        return false;
    }
    if (!script::Gt(distance, range)) return false;
    BurnOut(self, other);
    return true;
}

}  // namespace fireball

ScriptValue* tsl_Script_BulletFireballBlasterCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**) {
    namespace var = game::var;
    namespace builtin = game::builtin;
    using script::BuiltinReal;
    using script::Set;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::HiddenShot(self, other, frame);
    frame.Line(8);
    Set(self, var::stage, 0);
    Set(self, var::stage_max, 4);
    Set(self, var::waiting, 0);
    Set(self, var::bullet_wait, 0);
    Set(self, var::bullet_wait_time, 6);
    Set(self, var::half_dist, 0);
    frame.Line(9);
    Set(self, var::delta_image_speed, 0.3);
    Set(self, var::image_index, BuiltinReal(self, other, builtin::irandom, 4));
    Set(self, var::image_xscale, BuiltinReal(self, other, builtin::choose, -1, 1));
    Set(self, var::image_yscale, BuiltinReal(self, other, builtin::choose, -1, 1));
    return result;
}

ScriptValue* tsl_Script_BulletFireballBlaster(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    // The ball's range runs from where it was made, and it never turns its
    // picture.
    bullet_frame::StepAs(
        self, other, frame, fireball::kDepthBehind, bullet_frame::StepKind{.startAgain = false},
        [&] { script::Set(self, game::var::visible, 1); }, [&] { fireball::Rest(self, script::Dtr()); },
        [&](int32_t) {
            return fireball::HitPart(self, other, frame) || fireball::WallPart(self, other, frame) ||
                   fireball::RangePart(self, other, frame);
        });
    return result;
}

// The events of the fireball blaster's shot: each runs its one script.
void tsl_Object_o_bullet_fireball_blaster_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletFireballBlasterCreate);
}

void tsl_Object_o_bullet_fireball_blaster_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletFireballBlaster);
}
