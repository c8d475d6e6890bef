// The acid gun's blob (o_bullet_acid) and the spray of droplets it throws
// (o_acid_gun_part). The blob flies straight but is drawn on a low arc; it
// splashes puddles and drops wherever it ends, and hurts only through the
// combat rules.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GunsCalls.h"
#include "game/WeaponsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"
#include "game/guns/PlayerBullet.h"

namespace acid_gun {

namespace var = game::var;
namespace builtin = game::builtin;

// These object indices are passed as selectors to the meeting test, the enemy lookup and the
// create calls, so one index stands for a whole kind of object.
constexpr int32_t kLevelObject = game::object::o_LevelObject;     // walls and props
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kGunPart = game::object::o_acid_gun_part;
constexpr int32_t kPuddle = game::object::o_acid_puddle;
constexpr int32_t kDrop = game::object::o_acid_part;
// GameMaker's noone. The player, enemy and boss lookups are compared with it before their result
// is used as a target.
constexpr double kNoone = -4;
// Room y grows downwards, so a lift is negative and -5 is five pixels up.
constexpr double kArcTop = -5;            // the arc stays strictly below this lift

using effect_common::IrandomRange;

using player_bullet::Sound;

// Tests the instance's own mask as if it stood at x, y, without moving it. The selector may be an
// object index, which matches its instances.
inline bool Meets(CInstance* self, CInstance* other, double x, double y, double selector) {
    return script::Truth(script::BuiltinReal(self, other, builtin::place_meeting, x, y, selector));
}

// Three puddles owned by the shooter and three or four drops around the
// blob's current position.
inline void Splash(CInstance* self, CInstance* other) {
    using namespace script;
    // This y already carries the arc's lift, so the splash appears where the blob is seen and not
    // on its straight path below.
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double shooter = Get(self, var::bullet_id);
    for (int32_t k = 0; k < 3; ++k) {
        // The x offset is drawn before the y offset.
        const double dx = IrandomRange(self, other, -10, 10);
        const double dy = IrandomRange(self, other, -10, 10);
        // Puddles get depth 1 and the drops below get 0. GameMaker draws higher depths first, so
        // the drops show over the puddles.
        const double pd = script::BuiltinReal(self, other, builtin::instance_create_depth, x + dx, y + dy, 1, kPuddle);
        SetOf(int32_t(pd), var::owner, shooter);
    }
    const double m = IrandomRange(self, other, 3, 4);
    for (int32_t k = 0; k < int32_t(m); ++k) {
        // Each draw has its own statement because C++ leaves the order of argument evaluation
        // open, and swapped draws would change what a given random sequence produces.
        const double dx = IrandomRange(self, other, -1, 1);
        const double dy = IrandomRange(self, other, -1, 1);
        script::BuiltinReal(self, other, builtin::instance_create_depth, x + dx, y + dy, 0, kDrop);
    }
}

// Both values are globals, so a later call replaces the shake that is set and does not add to it.
inline void Shake(double amplitude) {
    script::SetGlobal(var::ss_amp, amplitude);
    script::SetGlobal(var::ss_f, 0.2);
}

// Steps 6 to 10 of one sub-step; true when the blob has ended.
inline bool Tests(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    Value r;
    // The position is read after the caller's move, so the tests run where this sub-step ended.
    // Targets come before the level: a blob that overlaps both an enemy and a wall hurts the enemy
    // and never reaches the wall test.
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double shooter = Get(self, var::bullet_id);
    // t_on picks the targets: at 1 only players are tested, otherwise only enemies, static enemies
    // and bosses. The level test at the end serves both cases.
    if (Eq(GetGlobal(var::t_on), 1)) {
        frame.Line(6);
        const double p = player_bullet::PlayerMet(self, other);
        if (Ne(p, kNoone)) {
            Sound(self, other, Get(self, var::bullet_sound));
            combat::HitPlayer(self, other, r,
                              {.target = p, .damage = Get(self, var::bullet_hitpoints),
                               .knock = Get(self, var::player_hit_knockoff),
                               .fade = Get(self, var::player_hit_knockoff_fade),
                               .direction = Get(self, var::bullet_dir) + 180, .cause = shooter, .killed_by_name = -1,
                               .killed_by_sprite = -1, .attacker = -1});
            // No shake after a player hit.
            Splash(self, other);
            // In GameMaker the running event goes on after instance_destroy, so the true result is
            // what stops the caller from moving and testing a blob that has already ended.
            script::BuiltinReal(self, other, builtin::instance_destroy);
            return true;
        }
    } else {
        frame.Line(7);
        // Ordinary enemies are looked up first, and static ones only if none was found. The first
        // hit returns, so one blob strikes at most one of them.
        for (int32_t kind : {kEnemy, kEnemyStatic}) {
            const double e = player_bullet::HurtableEnemy(self, other, kind);
            if (Eq(e, kNoone)) continue;
            CInstance* in = self;
            CInstance* out = other;
            // Inside the block `in` is the struck enemy and `out` is the blob, so bullet fields
            // must be read through `out`. After the block, self is still the blob.
            With(in, out, int32_t(e), [&] {
                Sound(in, out, Get(out, var::bullet_sound));
                if (kind == kEnemy)
                    combat::HitEnemy(in, out, r,
                                     {.enemy = double(in->id), .damage = Get(out, var::bullet_hitpoints),
                                      .knock = Get(out, var::player_hit_knockoff),
                                      .fade = Get(out, var::player_hit_knockoff_fade),
                                      .direction = Get(out, var::bullet_dir) + 180, .alarm_on = 0,
                                      .attacker = Get(out, var::bullet_id)});
                else
                    combat::HitStaticEnemy(in, out, r,
                                           {.enemy = double(in->id), .damage = Get(out, var::bullet_hitpoints),
                                            .splat = 1, .direction = Get(out, var::bullet_dir) + 180, .alarm_on = 0,
                                            .attacker = Get(out, var::bullet_id)});
            });
            Splash(self, other);
            Shake(2);
            script::BuiltinReal(self, other, builtin::instance_destroy);
            return true;
        }
        frame.Line(9);
        const double b = player_bullet::BossMet(self, other);
        if (Ne(b, kNoone)) {
            // Both outcomes end the blob; only the damage and the choice of sound depend on
            // whether the boss can be hurt.
            if (player_bullet::BossHurtable(b)) {
                combat::HitBoss(self, other, r,
                                {.boss = b, .damage = Get(self, var::bullet_hitpoints), .attacker = shooter});
                Sound(self, other, Get(self, var::bullet_sound));
            } else {
                // An unhurtable boss only takes the splash.
                Sound(self, other, Get(self, var::bullet_environment_sound));
            }
            Splash(self, other);
            Shake(2);
            script::BuiltinReal(self, other, builtin::instance_destroy);
            return true;
        }
    }
    frame.Line(10);
    // With no target and no level object met, the blob lives on and the caller goes to its next
    // part.
    if (!Meets(self, other, x, y, kLevelObject)) return false;
    player_bullet::TouchLevel(self, other, Get(self, var::bullet_dir));
    Splash(self, other);
    Shake(1.5);
    Sound(self, other, Get(self, var::bullet_environment_sound));
    script::BuiltinReal(self, other, builtin::instance_destroy);
    return true;
}

}  // namespace acid_gun

ScriptValue* tsl_Script_BulletAcidGunCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    player_bullet::ClearShot(self);
    player_bullet::Silence(self);
    // GameMaker runs Create inside the create call, before the creator can set fields on the new
    // instance. Work that needs the spread and range therefore waits for the first step, which
    // this flag marks.
    Set(self, var::first_time, 1);
    Set(self, var::half_dist, 0);
    player_bullet::StartHere(self);
    Set(self, var::delta_image_speed, 0.2);
    frame.Line(4);
    // The starting lift speed differs from blob to blob, so their arcs do too.
    Set(self, var::spd_y, BuiltinReal(self, other, game::builtin::random_range, 0.2, 0.4));
    Set(self, var::go_up, 1);
    // real_y holds the straight path and offset_y the lift, and y is rebuilt from the two after
    // each move. With real_y 100 and offset_y -3, y is 97. real_y must be set here because the
    // first move adds to it.
    Set(self, var::real_y, Get(self, var::y));
    Set(self, var::offset_y, 0);
    return result;
}

ScriptValue* tsl_Script_BulletAcidGun(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace acid_gun;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // Blobs lower on the screen get a smaller depth and are drawn in front: y 100 gives -110.
    Set(self, var::depth, -Get(self, var::y) - 10);
    frame.Line(4);
    // The first step only aims and sprays, then returns, so movement and hit tests begin with the
    // next step that is not paused.
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        const double spread = Get(self, var::bullet_spread);
        // The turn is a whole number of degrees: direction 90 with spread 5 ends between 85 and
        // 95. It is stored before the spray, so the droplets fan out around the turned direction.
        Set(self, var::bullet_dir, Get(self, var::bullet_dir) + IrandomRange(self, other, -spread, spread));
        Set(self, var::half_dist, BuiltinReal(self, other, builtin::round, Get(self, var::bullet_distance) * 0.5));
        const double n = IrandomRange(self, other, 4, 6);
        const double x = Get(self, var::x), y = Get(self, var::y), depth = Get(self, var::depth);
        for (int32_t k = 0; k < int32_t(n); ++k) {
            const double p = script::BuiltinReal(self, other, builtin::instance_create_depth, x, y, depth, kGunPart);
            // Set after creation on purpose, since the droplet's own Create resets dir to 0.
            SetOf(int32_t(p), var::dir, Get(self, var::bullet_dir) + IrandomRange(self, other, -20, 20));
        }
        return result;
    }
    frame.Line(5);
    // The step's travel is split into parts whose lengths are then read from bullet_spd_part, and
    // each part is followed by a hit test. This call has to come before the loop.
    const double parts = weapons::CheckBulletSpeed(self, other, {.distance = Get(self, var::bullet_speed) * d});
    // A count under 1 gives no parts, so neither the arc nor the range test runs in that step.
    // Fractions are cut, 3.7 to 3, and the array row's length is the upper limit.
    const int32_t n = parts < 1 ? 0 : int32_t(parts < kArrayRowStride ? parts : kArrayRowStride);
    for (int32_t i = 0; i < n; ++i) {
        if (i == 0) {
            // The arc, and the range while sinking: once per step, before the first move.
            const double dist = BuiltinReal(self, other, builtin::point_distance, Get(self, var::x),
                                            Get(self, var::y), Get(self, var::dist_start_x),
                                            Get(self, var::dist_start_y));
            const double offset = Get(self, var::offset_y), spdY = Get(self, var::spd_y);
            // While rising there is no range test; it starts only once go_up has been cleared.
            if (Eq(Get(self, var::go_up), 1)) {
                if (Lt(dist, Get(self, var::half_dist))) {
                    // With offset 0, spd_y 0.3 and d 1, the lift becomes -0.3 and the speed 0.288.
                    // If the next rise would reach -5, offset and speed both stay as they are and
                    // the blob flies level until half its range.
                    if (Gt(offset - spdY * d, kArcTop)) {
                        Set(self, var::offset_y, offset - spdY * d);
                        // Raising the factor to d keeps the decay independent of step length: two
                        // steps of 0.5 slow it as much as one of 1.
                        Set(self, var::spd_y, spdY * BuiltinReal(self, other, builtin::power, 0.96, d));
                    }
                } else {
                    Set(self, var::go_up, 0);
                }
            } else if (Gt(dist, Get(self, var::bullet_distance))) {
                Splash(self, other);
                Shake(1.5);
                Sound(self, other, Get(self, var::bullet_environment_sound));
                script::BuiltinReal(self, other, builtin::instance_destroy);
                return result;
            } else if (Lt(offset + spdY * d, 0)) {
                Set(self, var::offset_y, offset + spdY * d);
                Set(self, var::spd_y, spdY * BuiltinReal(self, other, builtin::power, 1.04, d));
            }
        }
        const double part = Get(self, var::bullet_spd_part, i), dir = Get(self, var::bullet_dir);
        Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, part, dir));
        Set(self, var::real_y, Get(self, var::real_y) + BuiltinReal(self, other, builtin::lengthdir_y, part, dir));
        // Adding the offset to y directly would pile the lift up with each part, so y is always
        // rebuilt from real_y.
        Set(self, var::y, Get(self, var::real_y) + Get(self, var::offset_y));
        if (Tests(self, other, frame)) return result;
    }
    return result;
}

ScriptValue* tsl_Script_AcidGunPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame, 1);
    Set(self, var::dir, 0);
    frame.Line(3);
    Set(self, var::rot_spd, BuiltinReal(self, other, builtin::random_range, -5, 5));
    Set(self, var::spd, BuiltinReal(self, other, builtin::random_range, 1, 3.5));
    frame.Line(4);
    const double life = QfSpeed() * BuiltinReal(self, other, builtin::random_range, 0.1, 0.5);
    // Stores a rounded tenth to half of QfSpeed() in slot 0; a QfSpeed() of 60 would give 6 to 30.
    // The droplet's Alarm_0 event destroys it.
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, life), 0);
    return result;
}

ScriptValue* tsl_Script_AcidGunPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double spd = Get(self, var::spd), dir = Get(self, var::dir);
    // Moves with the speed read before the slowdown: at speed 2 and d 1 it travels 2, then keeps
    // 1.9. Droplets test no collisions, so they pass over walls and targets.
    player_bullet::Move(self, other, spd * d, dir);
    frame.Line(4);
    Set(self, var::spd, spd * BuiltinReal(self, other, builtin::power, 0.95, d));
    frame.Line(5);
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot_spd) * d);
    return result;
}

ScriptValue* tsl_Script_AcidGunPartAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::BuiltinReal(self, other, game::builtin::instance_destroy);
    return result;
}

// The event functions from here on hold no logic; they open a frame and pass self and other
// unchanged to the matching script.
void tsl_Object_o_bullet_acid_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::BulletAcidGunCreate(self, other);
}
void tsl_Object_o_bullet_acid_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::BulletAcidGun(self, other);
}
void tsl_Object_o_acid_gun_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::AcidGunPartCreate(self, other);
}
void tsl_Object_o_acid_gun_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::AcidGunPart(self, other);
}
void tsl_Object_o_acid_gun_part_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    guns::AcidGunPartAlarm0(self, other);
}
