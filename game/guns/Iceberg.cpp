// The iceberg gun's block of ice (o_bullet_iceberg) and the area it leaves
// (o_bullet_iceberg_radius): spinning over its shadow the block rebounds off
// walls, bursts where it touches a target or a revealed door, or at rest past
// most of its range, and the burst hurts everything within its radius and
// freezes the enemies; the area only shows the burst and fades away.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFreeze.h"
#include "game/guns/FlightPass.h"
#include "game/guns/ShadowedSpin.h"

namespace iceberg {

namespace var = game::var;
namespace builtin = game::builtin;
using bullet_frame::Kind;
using player_bullet::kNoone;
using script::BuiltinReal;
using script::Eq;
using script::Get;
using script::Set;
using script::SetOf;

constexpr int32_t kRadius = game::object::o_bullet_iceberg_radius;
constexpr int32_t kIcePart = game::object::o_ice_soft_big_part;
constexpr double kSpinLeast = 1;
constexpr double kSlowdown = 0.95, kSlowdownSlow = 0.9, kSlow = 1;
constexpr double kSpread = 10;  // how far from the burst its smoke starts, either way
constexpr int32_t kIceParts = 4;
constexpr double kRadiusDepth = 1;
constexpr double kBurstSound = game::sound::snd_iceberg_burst;

// An enemy or a static enemy whose place is nearer to the burst than its
// radius, with lives and not invincible, in a `with` on it: frozen (an enemy
// only while hits hurt it), then hurt toward the burst.
inline void Caught(CInstance* e, CInstance* shot, Kind kind) {
    const double ex = Get(e, var::x), ey = Get(e, var::y);
    const double sx = bullet_frame::X(shot), sy = bullet_frame::Y(shot);
    if (!script::Lt(BuiltinReal(e, shot, builtin::point_distance, ex, ey, sx, sy), Get(shot, var::bullet_spread)) ||
        !script::Gt(Get(e, var::enemy_lives), 0) || !Eq(Get(e, var::invincible), 0))
        return;
    bullet_freeze::Freeze(e, shot, kind);
    const double dir = BuiltinReal(e, shot, builtin::point_direction, ex, ey, sx, sy);
    script::Value r;
    if (kind == Kind::Static)
        combat::HitStaticEnemy(e, shot, r,
                               {.enemy = double(e->id), .damage = Get(shot, var::bullet_hitpoints), .splat = 1,
                                .direction = dir, .alarm_on = 1, .attacker = Get(shot, var::bullet_id)});
    else
        combat::HitEnemy(e, shot, r,
                         {.enemy = double(e->id), .damage = Get(shot, var::bullet_hitpoints),
                          .knock = Get(shot, var::player_hit_knockoff),
                          .fade = Get(shot, var::player_hit_knockoff_fade), .direction = dir, .alarm_on = 1,
                          .attacker = Get(shot, var::bullet_id)});
}

// The burst at the block's place: smoke puffs thrown out around it, the ice
// pieces, the area; everything within the radius hurt (bosses by their mask
// against the circle, and never frozen), whatever walls lie between; a
// shake and the burst's sound; then the shadow and the block go.
inline void Burst(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(shadowed_spin::kLineEnd);
    const double x = bullet_frame::X(self), y = bullet_frame::Y(self);
    const int32_t puffs = int32_t(BuiltinReal(self, other, builtin::irandom_range, 4, 6));
    for (int32_t k = 0; k < puffs; ++k) {
        const double px = x + BuiltinReal(self, other, builtin::irandom_range, -kSpread, kSpread);
        const double py = y + BuiltinReal(self, other, builtin::irandom_range, -kSpread, kSpread);
        const int32_t s = int32_t(
            BuiltinReal(self, other, builtin::instance_create_depth, px, py, -999, bullet_frame::object::kSmoke));
        SetOf(s, var::sprite_index,
              BuiltinReal(self, other, builtin::choose, game::sprite::s_enemy_death_end_snow_smoke_a,
                          game::sprite::s_enemy_death_end_snow_smoke_b));
        SetOf(s, var::smoke_dir,
              BuiltinReal(self, other, builtin::point_direction, x, y, script::GetOf(s, var::x),
                          script::GetOf(s, var::y)));
        SetOf(s, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.3, 0.6));
    }
    for (int32_t k = 0; k < kIceParts; ++k)
        BuiltinReal(self, other, builtin::instance_create_depth, x, y, Get(self, var::depth), kIcePart);
    BuiltinReal(self, other, builtin::instance_create_depth, x, y, kRadiusDepth, kRadius);
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, bullet_frame::object::kEnemy, [&] { Caught(s, o, Kind::Enemy); });
    s = self;
    o = other;
    script::With(s, o, bullet_frame::object::kEnemyStatic, [&] { Caught(s, o, Kind::Static); });
    s = self;
    o = other;
    script::With(s, o, player_bullet::object::kBoss, [&] {
        const double met =
            BuiltinReal(s, o, builtin::collision_circle, x, y, Get(o, var::bullet_spread), double(s->id), 1, 0);
        if (Eq(met, kNoone) || !script::Gt(Get(s, var::boss_lives), 0) || !Eq(Get(s, var::can_take_damage), 1)) return;
        script::Value r;
        combat::HitBoss(
            s, o, r,
            {.boss = double(s->id), .damage = Get(o, var::bullet_hitpoints), .attacker = Get(o, var::bullet_id)});
    });
    script::SetGlobal(var::ss_amp, 1);
    script::SetGlobal(var::ss_f, 0.1);
    player_bullet::Sound(self, other, kBurstSound);
    shadowed_spin::Gone(self, other);
}

// What is the block's own on the shadowed spin.
struct Block {
    // While its shadow lasts it spins, at rest too.
    static constexpr bool kSpinsAtRest = true;

    // The first step: out of a wall the gun fired it into, facing its
    // flight, shown with its shadow.
    static void Launch(CInstance* self, CInstance* other) {
        bounce::Spawned(self, other);
        SetOf(int32_t(shadowed_spin::Shadow(self)), var::visible, 1);
    }

    // What the block touches while it moves only marks that it bursts there:
    // in a tournament a player, who is hurt at once with no sound; otherwise
    // the nearest enemy and static enemy that can be hurt, and the nearest
    // boss with lives, hurtable now or not. Each test runs whatever the
    // others found.
    static bool Touched(CInstance* self, CInstance* other, script::Frame& frame) {
        frame.Line(bullet_frame::kLineTarget);
        if (Eq(Get(self, var::bullet_speed), 0)) return false;
        if (Eq(script::GetGlobal(var::t_on), 1)) {
            const double p = player_bullet::PlayerMet(self, other);
            if (Eq(p, kNoone)) return false;
            bullet_frame::StrikePlayerHeard(
                self, other, p, Get(self, var::bullet_hitpoints), [](CInstance*, CInstance*) {},
                bullet_frame::Back::ToStart);
            return true;
        }
        return flight_pass::TouchesTarget(self, other);
    }

    // Nothing of the block is left to slow or spin: its shadow went with it.
    static void End(CInstance* self, CInstance* other, script::Frame& frame) { Burst(self, other, frame); }

    // Below 1 it slows the more.
    static double Slowdown(double speed) { return script::Lt(speed, kSlow) ? kSlowdownSlow : kSlowdown; }

    // At rest, it bursts at its next step.
    static void Stopped(CInstance* self, CInstance*) { Set(self, var::end_tick, 1); }
};

}  // namespace iceberg

ScriptValue* tsl_Script_BulletIcebergCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace iceberg;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    player_bullet::StartShot(self, other, frame);
    shadowed_spin::Create(self, other, frame, kSpinLeast);
    frame.Line(13);
    bullet_freeze::Carry(self);
    return result;
}

ScriptValue* tsl_Script_BulletIceberg(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace iceberg;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    shadowed_spin::Step<Block>(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletIcebergRadiusCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    using namespace iceberg;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::delta_image_speed, 0.2);
    frame.Line(4);
    Set(self, var::alpha, 0.7);
    frame.Line(5);
    Set(self, var::fade_spd, 0.02);
    return result;
}

// It fades from its making, and goes rather than reach no opacity at all.
ScriptValue* tsl_Script_BulletIcebergRadius(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace iceberg;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    const double dtr = script::Dtr();
    if (script::HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double alpha = Get(self, var::alpha) - Get(self, var::fade_spd) * dtr;
    if (script::Gt(alpha, 0))
        Set(self, var::alpha, alpha);
    else
        script::BuiltinReal(self, other, builtin::instance_destroy);
    return result;
}

// Its animation runs once and holds its third frame.
ScriptValue* tsl_Script_BulletIcebergRadiusEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace iceberg;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::delta_image_speed, 0);
    frame.Line(2);
    Set(self, var::image_index, 2);
    return result;
}

ScriptValue* tsl_Script_BulletIcebergRadiusDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace iceberg;
    constexpr double kWhite = 0xFFFFFF;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Value r;
    script::Builtin(self, other, r, game::builtin::draw_sprite_ext, Get(self, var::sprite_index), -1,
                    bullet_frame::X(self), bullet_frame::Y(self), 1, 1, 0, kWhite, Get(self, var::alpha));
    return result;
}

// The events of the iceberg's shot and its radius: each runs its one script.
void tsl_Object_o_bullet_iceberg_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIcebergCreate);
}

void tsl_Object_o_bullet_iceberg_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIceberg);
}

void tsl_Object_o_bullet_iceberg_radius_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIcebergRadiusCreate);
}

void tsl_Object_o_bullet_iceberg_radius_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIcebergRadius);
}

void tsl_Object_o_bullet_iceberg_radius_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIcebergRadiusDraw);
}

void tsl_Object_o_bullet_iceberg_radius_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIcebergRadiusEnd);
}
