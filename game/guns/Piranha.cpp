// The piranha's fish (o_bullet_piranha) and its shadow: the fish swims on
// through what it bites, each target at most once a second of real time,
// bounces off walls and off bosses it may not bite, slows near the end of its
// range, then wiggles off slowly for four seconds and vanishes in smoke with
// its shadow.
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"
#include "game/guns/FlyingOn.h"
#include "game/guns/PlayerBullet.h"

namespace piranha {

namespace var = game::var;
namespace builtin = game::builtin;
namespace object = player_bullet::object;
using bullet_frame::X;
using bullet_frame::Y;
using player_bullet::kNoone;
using script::BuiltinReal;
using script::Get;
using script::GetOf;
using script::Set;
using script::SetOf;

constexpr int32_t kShadow = game::object::o_bullet_piranha_shadow;
constexpr double kDepthBehind = 4;
constexpr double kSwimSpeed = 0.2;       // frames per step
constexpr double kVanishSprite = game::sprite::s_piranha_vanish;
constexpr double kVanishSpeed = 0.15;
constexpr double kVanishSound = game::sound::snd_piranha_vanish;
constexpr int32_t kVanishSmokes = 5;
constexpr double kCooldown = 1000000;    // a second of real time, in microseconds
constexpr double kSlowFrom = 0.9;        // of the range
constexpr double kSlowing = 0.95;        // speed kept per unit of dtr
constexpr double kWiggleSpeed = 0.7;
constexpr double kWiggleSeconds = 4;
constexpr double kBlockCentre = 8;       // a level object's centre from its origin
constexpr double kBehind = 2;            // clear of walls this far behind it, it may bounce again
constexpr double kMapKind = 1;           // ds_exists kind of a map
constexpr double kBossAttackState = game::row::GraveyardBossAttackState;

// Flipped, never turned: facing left while it swims left, the shadow alike.
inline void Face(CInstance* self) {
    const double d = Get(self, var::bullet_dir);
    const double scale = script::Ge(d, 90) && script::Lt(d, 270) ? 1 : -1;
    Set(self, var::image_xscale, scale);
    SetOf(int32_t(Get(self, var::shadow)), var::image_xscale, scale);
}

inline void SmokeBurst(CInstance* self, CInstance* other) {
    flying_on::Puffs(self, other, game::object::o_smoke_small,
                   int32_t(BuiltinReal(self, other, builtin::irandom_range, 2, 3)), 0.3, 0.6);
}

// The way out of the level object `wall`: from its centre to the fish.
inline double AwayFrom(CInstance* self, CInstance* other, int32_t wall) {
    return BuiltinReal(self, other, builtin::point_direction, GetOf(wall, var::x) + kBlockCentre,
                       GetOf(wall, var::y) + kBlockCentre, X(self), Y(self));
}

// Whether `target` may be bitten again: never bitten, or last bitten more
// than a second of real time ago; `known` tells whether it was ever.
inline bool CooledDown(CInstance* self, CInstance* other, double target, bool& known) {
    script::Value t;
    script::Builtin(self, other, t, builtin::ds_map_find_value, Get(self, var::hit_map), target);
    known = !script::Truth(BuiltinReal(self, other, builtin::is_undefined, t));
    return !known || script::Gt(BuiltinReal(self, other, builtin::get_timer) - t.Real(), kCooldown);
}

// The bite on `target` is remembered with the time it was taken.
inline void Remember(CInstance* self, CInstance* other, CInstance* fish, double target, bool known) {
    const double now = BuiltinReal(self, other, builtin::get_timer);
    BuiltinReal(self, other, known ? builtin::ds_map_replace : builtin::ds_map_set, Get(fish, var::hit_map), target,
                now);
}

// The nearest of an enemy kind, cooled down, its hit box holding the fish,
// with lives and not invincible, is bitten; the fish swims on.
inline void Bite(CInstance* self, CInstance* other, bullet_frame::Kind kind) {
    const int32_t object =
        kind == bullet_frame::Kind::Static ? bullet_frame::object::kEnemyStatic : bullet_frame::object::kEnemy;
    if (!script::Truth(BuiltinReal(self, other, builtin::instance_exists, object))) return;
    const double n = BuiltinReal(self, other, builtin::instance_nearest, X(self), Y(self), object);
    bool known = false;
    if (!CooledDown(self, other, n, known)) return;
    if (!flying_on::HitBoxHolds(self, other, int32_t(n), false)) return;
    bullet_frame::StrikeEnemy(self, other, {kind, n}, Get(self, var::bullet_sound), bullet_frame::Back::ToStart,
                              [](CInstance*, CInstance*) {});
    Remember(self, other, self, n, known);
}

// Away from the boss's place; among all fish only the first bounce of a
// short while smokes and sounds (silent off the graveyard boss mid-attack).
inline void BossBounce(CInstance* self, CInstance* other, double boss) {
    const int32_t b = int32_t(boss);
    Set(self, var::bullet_dir,
        BuiltinReal(self, other, builtin::point_direction, GetOf(b, var::x), GetOf(b, var::y), X(self), Y(self)));
    Face(self);
    if (!script::Lt(script::GetGlobal(var::piranha_en_hit_limit), 1)) return;
    SmokeBurst(self, other);
    const bool attacking = script::Eq(script::GetGlobal(var::world_number), 1) &&
                           script::Eq(GetOf(b, var::state), kBossAttackState) &&
                           !script::Eq(GetOf(b, var::attack_type), 0);
    if (!attacking) player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
    script::SetGlobal(var::piranha_en_hit_limit, script::GetGlobal(var::piranha_en_hit_limit) + 1);
}

// The nearest boss it touches: bitten when cooled down and hurtable,
// bounced off otherwise.
inline void Bosses(CInstance* self, CInstance* other) {
    if (!script::Truth(BuiltinReal(self, other, builtin::instance_exists, object::kBoss))) return;
    const double b = BuiltinReal(self, other, builtin::instance_nearest, X(self), Y(self), object::kBoss);
    bool known = false;
    const bool cooled = CooledDown(self, other, b, known);
    if (!player_bullet::Meets(self, other, b)) return;
    if (cooled && player_bullet::BossHurtable(b)) {
        script::Value r;
        combat::HitBoss(self, other, r,
                        {.boss = b, .damage = Get(self, var::bullet_hitpoints), .attacker = Get(self, var::bullet_id)});
        Remember(self, other, self, b, known);
        player_bullet::Sound(self, other, Get(self, var::bullet_sound));
        return;
    }
    BossBounce(self, other, b);
}

// A level object turns the fish away from its centre; only the first part
// inside walls since it was last clear starts a new leg with smoke and sound.
inline void World(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(bullet_frame::kLineWall);
    if (!player_bullet::Meets(self, other, bullet_frame::object::kLevelObject)) {
        const double back = Get(self, var::bullet_dir) + 180;
        const double bx = X(self) + BuiltinReal(self, other, builtin::lengthdir_x, kBehind, back);
        const double by = Y(self) + BuiltinReal(self, other, builtin::lengthdir_y, kBehind, back);
        if (!script::Truth(
                BuiltinReal(self, other, builtin::place_meeting, bx, by, bullet_frame::object::kLevelObject)))
            Set(self, var::take_hit, 0);
        return;
    }
    const double wall = player_bullet::PlaceOf(self, other, bullet_frame::object::kLevelObject);
    Set(self, var::coll_obj, wall);
    const double away = AwayFrom(self, other, int32_t(wall));
    if (player_bullet::Meets(self, other, object::kDestruct))
        player_bullet::Break(self, other, int32_t(player_bullet::PlaceOf(self, other, object::kDestruct)),
                             Get(self, var::bullet_dir));
    if (script::Eq(script::GetGlobal(var::world_number), 1) && player_bullet::Meets(self, other, object::kStatue))
        player_bullet::FreeGhost(self, other, int32_t(player_bullet::PlaceOf(self, other, object::kStatue)), away);
    player_bullet::RevealDoorHere(self, other);
    if (script::Eq(Get(self, var::take_hit), 0)) {
        SmokeBurst(self, other);
        Set(self, var::dist_bounce, Get(self, var::dist_bounce) + bullet_frame::FromStart(self, other));
        player_bullet::StartHere(self);
        player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
    }
    Set(self, var::take_hit, 1);
    Set(self, var::bullet_dir, away);
    Face(self);
}

// Past most of its range it slows, then turns off somewhere at a crawl for
// four seconds of game time.
inline void SlowDown(CInstance* self, CInstance* other, double dtr) {
    if (!script::Eq(Get(self, var::start_wiggle), 0) ||
        !script::Gt(Get(self, var::distance), Get(self, var::bullet_distance) * kSlowFrom))
        return;
    const double speed = Get(self, var::bullet_speed);
    if (script::Gt(speed, kWiggleSpeed)) {
        Set(self, var::bullet_speed, speed * BuiltinReal(self, other, builtin::power, kSlowing, dtr));
        return;
    }
    Set(self, var::start_wiggle, 1);
    Set(self, var::bullet_speed, kWiggleSpeed);
    Set(self, var::bullet_dir, BuiltinReal(self, other, builtin::irandom, 359));
    Face(self);
    Set(self, var::delta_alarm, script::Seconds(kWiggleSeconds), 0);
}

}  // namespace piranha

ScriptValue* tsl_Script_BulletPiranhaCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace piranha;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame, 1);
    frame.Line(3);
    player_bullet::ClearShot(self);
    frame.Line(4);
    player_bullet::Silence(self);
    frame.Line(5);
    Set(self, var::first_time, 1);
    frame.Line(6);
    bullet_frame::StartRange(self);
    frame.Line(7);
    Set(self, var::dist_bounce, 0);
    Set(self, var::visible, 0);
    Set(self, var::start_wiggle, 0);
    Set(self, var::can_disappear, 0);
    Set(self, var::delta_image_speed, kSwimSpeed);
    frame.Line(8);
    const double shadow = BuiltinReal(self, other, builtin::instance_create_depth, X(self), Y(self), 0, kShadow);
    Set(self, var::shadow, shadow);
    SetOf(int32_t(shadow), var::delta_image_speed, 0);
    SetOf(int32_t(shadow), var::image_index, 0);
    SetOf(int32_t(shadow), var::visible, 0);
    frame.Line(9);
    Set(self, var::take_hit, 0);
    Set(self, var::hit_map, BuiltinReal(self, other, builtin::ds_map_create));
    return result;
}

ScriptValue* tsl_Script_BulletPiranha(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace piranha;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(bullet_frame::kLinePause);
    const double dtr = script::Dtr();
    if (!bullet_frame::Awake(self, other, frame, kDepthBehind)) return result;
    frame.Line(bullet_frame::kLineFirstStep);
    const int32_t shadow = int32_t(Get(self, var::shadow));
    if (script::Eq(Get(self, var::first_time), 1)) {
        player_bullet::StartHere(self);
        // Made inside a wall it breaks what it was made in and heads out of it.
        if (player_bullet::Meets(self, other, bullet_frame::object::kLevelObject)) {
            const double away = AwayFrom(
                self, other, int32_t(player_bullet::PlaceOf(self, other, bullet_frame::object::kLevelObject)));
            if (player_bullet::Meets(self, other, object::kDestruct))
                player_bullet::Break(self, other, int32_t(player_bullet::PlaceOf(self, other, object::kDestruct)),
                                     Get(self, var::bullet_dir));
            Set(self, var::bullet_dir, away);
        }
        Face(self);
        Set(self, var::visible, 1);
        SetOf(shadow, var::visible, 1);
        Set(self, var::first_time, 0);
        return result;
    }
    if (!script::Eq(Get(self, var::can_disappear), 0)) return result;
    const bool tournament = script::Eq(script::GetGlobal(var::t_on), 1);
    const int32_t parts = bullet_frame::Parts(self, other, frame, dtr);
    for (int32_t i = 0; i < parts; ++i) {
        bullet_frame::MovePart(self, other, i);
        frame.Line(bullet_frame::kLineTarget);
        if (tournament) {
            const double p = player_bullet::PlayerMet(self, other);
            if (!script::Eq(p, kNoone))
                bullet_frame::StrikePlayer(self, other, p, Get(self, var::bullet_hitpoints),
                                           Get(self, var::bullet_sound), bullet_frame::Back::ToStart);
        } else {
            Bite(self, other, bullet_frame::Kind::Enemy);
            Bite(self, other, bullet_frame::Kind::Static);
            Bosses(self, other);
        }
        World(self, other, frame);
        frame.Line(bullet_frame::kLineRange);
        Set(self, var::distance, Get(self, var::dist_bounce) + bullet_frame::FromStart(self, other));
        if (!script::Eq(Get(self, var::bullet_speed), 0)) {
            SetOf(shadow, var::x, X(self));
            SetOf(shadow, var::y, Y(self));
        }
    }
    SlowDown(self, other, dtr);
    return result;
}

ScriptValue* tsl_Script_BulletPiranhaEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace piranha;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (!script::Eq(Get(self, var::sprite_index), kVanishSprite)) return result;
    frame.Line(2);
    flying_on::Puffs(self, other, game::object::o_smoke, kVanishSmokes, 0.3, 0.6);
    frame.Line(3);
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, int32_t(Get(self, var::shadow)), [&] { script::BuiltinReal(s, o, builtin::instance_destroy); });
    frame.Line(4);
    script::BuiltinReal(self, other, builtin::instance_destroy);
    return result;
}

ScriptValue* tsl_Script_BulletPiranhaAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace piranha;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::can_disappear, 1);
    Set(self, var::sprite_index, kVanishSprite);
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, kVanishSpeed);
    frame.Line(2);
    player_bullet::Sound(self, other, kVanishSound);
    return result;
}

ScriptValue* tsl_Script_BulletPiranhaDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace piranha;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // One that never made its map has none: an unset hit_map would read as
    // 0 and name another instance's map 0.
    script::Value map;
    if (!script::Read(self, var::hit_map.slot, *map) || !script::IsNumber(*map)) return result;
    if (script::Truth(BuiltinReal(self, other, builtin::ds_exists, map.Real(), kMapKind)))
        BuiltinReal(self, other, builtin::ds_map_destroy, map.Real());
    return result;
}

// The events of the piranha's shot and its shadow: each runs its one script.
void tsl_Object_o_bullet_piranha_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPiranhaCreate);
}

void tsl_Object_o_bullet_piranha_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPiranhaDestroy);
}

void tsl_Object_o_bullet_piranha_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPiranha);
}

void tsl_Object_o_bullet_piranha_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPiranhaAlarm0);
}

void tsl_Object_o_bullet_piranha_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPiranhaEnd);
}

void tsl_Object_o_bullet_piranha_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}
