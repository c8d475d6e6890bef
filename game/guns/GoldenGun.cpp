// The golden gun's bullet (o_bullet_golden_gun): a plain frame bullet that, on
// its first step, spends one of its shooter's coins if there is one and then
// hits six times as hard, sounds of coins and trails gold sparks; wherever it
// stops without a hit it leaves a wall piece, and a coin bullet a gold burst.
#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EngineParts.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"
#include "game/guns/PlayerBullet.h"

namespace golden_gun {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr int32_t kParticle = game::object::o_bullet_golden_gun_particle;
constexpr int32_t kWall = game::object::o_bullet_golden_gun_wall;
constexpr double kCoinSprite = game::sprite::s_golden_gun_coin;
constexpr double kCoinFactor = 6;
constexpr double kCoinHitSound = game::sound::snd_golden_gun_coin_hit;
constexpr double kCoinStopSound = game::sound::snd_golden_gun_coin_stop;

inline bool Coin(CInstance* self) { return script::Eq(Get(self, var::coin_bullet), 1); }

// The first step's coin test: a shooter still in the level with a coin left
// spends it on this bullet. A shooter that is gone has no coins to spend.
inline void SpendCoin(CInstance* self, CInstance* other) {
    const double shooter = Get(self, var::bullet_id);
    // Below the first instance id a number names an object, not a shooter.
    if (shooter < kFirstInstanceId || !script::Truth(BuiltinReal(self, other, builtin::instance_exists, shooter)))
        return;
    const int32_t k = int32_t(script::GetOf(int32_t(shooter), var::player_number));
    const double coins = script::GetGlobal(var::inv_coins, k);
    if (!script::Gt(coins, 0)) return;
    Set(self, var::coin_bullet, 1);
    script::SetGlobal(var::inv_coins, coins - 1, k);
    Set(self, var::sprite_index, kCoinSprite);
    Set(self, var::bullet_hitpoints, Get(self, var::bullet_hitpoints) * kCoinFactor);
}

// A gold spark at (x, y) at the bullet's depth, flying along `dir`, drawn
// after the spark is made.
template <typename Dir>
inline void Spark(CInstance* self, CInstance* other, double x, double y, Dir&& dir) {
    const int32_t p =
        int32_t(BuiltinReal(self, other, builtin::instance_create_depth, x, y, Get(self, var::depth), kParticle));
    script::SetOf(p, var::dir, dir(p));
}

// Along the bullet's flight, give or take 10 degrees.
inline double AlongFlight(CInstance* self, CInstance* other) {
    return Get(self, var::bullet_dir) + BuiltinReal(self, other, builtin::irandom_range, 10, -10);
}

// Where the bullet stops without a hit: the wall piece at its place and its
// own depth (also at a boss that takes no damage), a coin bullet's burst of
// gold (thrown outward at a wall or a boss, on along its flight at the
// range end), then the stop's sound.
inline void Stop(CInstance* self, CInstance* other, bullet_frame::Stop at) {
    const double x = bullet_frame::X(self), y = bullet_frame::Y(self);
    BuiltinReal(self, other, builtin::instance_create_depth, x, y, Get(self, var::depth), kWall);
    const bool coin = Coin(self);
    if (coin) {
        const bool range = at == bullet_frame::Stop::Range;
        const double scatter = range ? 3 : 5;
        const int32_t n = int32_t(BuiltinReal(self, other, builtin::irandom_range, 5, 7));
        for (int32_t k = 0; k < n; ++k) {
            const double sx = x + BuiltinReal(self, other, builtin::irandom_range, -scatter, scatter);
            const double sy = y + BuiltinReal(self, other, builtin::irandom_range, -scatter, scatter);
            Spark(self, other, sx, sy, [&](int32_t p) {
                if (range) return AlongFlight(self, other);
                return BuiltinReal(self, other, builtin::point_direction, x, y, script::GetOf(p, var::x),
                                   script::GetOf(p, var::y));
            });
        }
    }
    player_bullet::Sound(self, other, coin ? kCoinStopSound : Get(self, var::bullet_environment_sound));
}

// A coin bullet's trail: a spark each time it is past part_dist from where
// it dropped the last one (its creation point at first), the next spacing
// drawn anew.
inline void Trail(CInstance* self, CInstance* other) {
    if (!Coin(self)) return;
    const double x = bullet_frame::X(self), y = bullet_frame::Y(self);
    const double from = BuiltinReal(self, other, builtin::point_distance, Get(self, var::last_part_x),
                                    Get(self, var::last_part_y), x, y);
    if (!script::Gt(from, Get(self, var::part_dist))) return;
    Set(self, var::part_dist, BuiltinReal(self, other, builtin::irandom_range, 8, 15));
    Set(self, var::last_part_x, x);
    Set(self, var::last_part_y, y);
    const double sx = x + BuiltinReal(self, other, builtin::irandom_range, -5, 5);
    const double sy = y + BuiltinReal(self, other, builtin::irandom_range, -5, 5);
    Spark(self, other, sx, sy, [&](int32_t) { return AlongFlight(self, other); });
}

struct Gold : bullet_frame::PlainWeapon {
    static double HitSound(CInstance* self) { return Coin(self) ? kCoinHitSound : Get(self, var::bullet_sound); }
    // The frame hands a boss stop the depth in front of the boss; the golden
    // gun stops at its own depth everywhere.
    static void Stopped(CInstance* self, CInstance* other, bullet_frame::Stop at, double) { Stop(self, other, at); }
};

}  // namespace golden_gun

ScriptValue* tsl_Script_BulletGoldenGunCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace golden_gun;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Defaults(
        self, other, frame, [] {},
        [&] {
            Set(self, var::visible, 0);
            Set(self, var::delta_image_speed, 0.2);
            Set(self, var::coin_bullet, 0);
            Set(self, var::part_dist, 5);
            Set(self, var::last_part_x, bullet_frame::X(self));
            Set(self, var::last_part_y, bullet_frame::Y(self));
        });
    return result;
}

ScriptValue* tsl_Script_BulletGoldenGun(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace golden_gun;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Step(
        self, other, frame, 4,
        [&] {
            bullet_frame::Show(self);
            SpendCoin(self, other);
        },
        [&](int32_t) {
            if (bullet_frame::PlainPart(self, other, frame, Gold{})) return true;
            Trail(self, other);
            return false;
        });
    return result;
}

// What the golden gun's bullet leaves: the gold spark (flies off, slows,
// curls to one side, flickers and goes after a short random life) and the
// wall piece, which scatters four hit sparks around itself when it is made.
namespace golden_gun_effects {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr int32_t kHit = game::object::o_bullet_golden_gun_hit;

}  // namespace golden_gun_effects

ScriptValue* tsl_Script_BulletGoldenGunParticleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**) {
    using namespace golden_gun_effects;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame, 1);
    Set(self, var::dir, 0);
    Set(self, var::spd, 2);
    frame.Line(3);
    // The size of the turn first, then its side.
    const double turn = BuiltinReal(self, other, builtin::random_range, 0.1, 2);
    Set(self, var::rot_spd, turn * BuiltinReal(self, other, builtin::choose, 1, -1));
    frame.Line(4);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, BuiltinReal(self, other, builtin::irandom, 1));
    frame.Line(5);
    Set(self, var::delta_alarm, script::QfSpeed() * BuiltinReal(self, other, builtin::random_range, 0.2, 0.5), 0);
    return result;
}

ScriptValue* tsl_Script_BulletGoldenGunParticle(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace golden_gun_effects;
    using script::Gt;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    const double dtr = script::Dtr();
    if (script::HeldByPauseAt(self, other, frame, 1)) return result;
    frame.Line(2);
    double spd = Get(self, var::spd);
    const double dir = Get(self, var::dir);
    player_bullet::Move(self, other, spd * dtr, dir);
    frame.Line(3);
    // Slowing stops once it is down to 0.2: the spark never quite halts.
    if (Gt(spd, 0.2)) {
        spd *= CrMath_Pow(0.9, dtr);
        Set(self, var::spd, spd);
    }
    frame.Line(4);
    Set(self, var::dir, dir + Get(self, var::rot_spd) * dtr);
    frame.Line(5);
    // About a quarter of the steps at dtr 1, as often per second at any dtr.
    if (Gt(BuiltinReal(self, other, builtin::random, 1) - CrMath_Pow(0.75, dtr), 0.00001))
        Set(self, var::image_alpha, BuiltinReal(self, other, builtin::choose, 0.2, 1));
    return result;
}

ScriptValue* tsl_Script_BulletGoldenGunParticleAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                      ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::BuiltinReal(self, other, game::builtin::instance_destroy);
    return result;
}

ScriptValue* tsl_Script_BulletGoldenGunWallCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    using namespace golden_gun_effects;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    double r = 2;
    frame.Line(4);
    // Each hit spark a pixel farther out than the one before.
    for (int32_t k = 0; k < 4; ++k) {
        const double x = Get(self, var::x) + BuiltinReal(self, other, builtin::irandom_range, -r, r);
        const double y = Get(self, var::y) + BuiltinReal(self, other, builtin::irandom_range, -r, r);
        const int32_t h =
            int32_t(BuiltinReal(self, other, builtin::instance_create_depth, x, y, Get(self, var::depth), kHit));
        script::SetOf(h, var::delta_image_speed, 0.4);
        script::SetOf(h, var::image_index, BuiltinReal(self, other, builtin::irandom, 1));
        const double s = BuiltinReal(self, other, builtin::random_range, 0.3, 1);
        script::SetOf(h, var::image_xscale, s);
        script::SetOf(h, var::image_yscale, s);
        r += 1;
    }
    return result;
}

// The events of the golden gun's bullet, its gold spark, its wall piece and
// the wall piece's hit sparks: each runs its one script; a hit spark goes when its animation has played once (its pausing
// Create and Step, and the wall piece's Step, are the shared ones).
void tsl_Object_o_bullet_golden_gun_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletGoldenGunCreate);
}

void tsl_Object_o_bullet_golden_gun_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletGoldenGun);
}

void tsl_Object_o_bullet_golden_gun_particle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletGoldenGunParticleCreate);
}

void tsl_Object_o_bullet_golden_gun_particle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletGoldenGunParticle);
}

void tsl_Object_o_bullet_golden_gun_particle_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletGoldenGunParticleAlarm0);
}

void tsl_Object_o_bullet_golden_gun_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletGoldenGunWallCreate);
}

void tsl_Object_o_bullet_golden_gun_hit_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
