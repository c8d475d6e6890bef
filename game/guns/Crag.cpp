// The crag gun's rock (o_bullet_crag) and its shards (o_crag_part): the rock
// spins through what it hurts, each target once until it touches a wall,
// rebounds from walls and from bosses it may not hurt, and, its path flown
// to nine tenths of its range, slows down and breaks into shards that drift,
// shrink and vanish. Its shadow follows two pixels below it.
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletBounce.h"
#include "game/guns/BulletFrame.h"
#include "game/guns/FlightPass.h"
#include "game/guns/PlayerBullet.h"

namespace crag {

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

constexpr int32_t kShadow = game::object::o_bullet_crag_shadow;
constexpr int32_t kShard = game::object::o_crag_part;
constexpr int32_t kShards = 3;
constexpr double kSpin = 2;
constexpr double kShadowBelow = 2;
constexpr double kHitShake = 2, kBossShake = 1, kWallShake = 0.7, kShakeFade = 0.2;
constexpr double kSlowFrom = 0.9;  // of the range, the path summed over its legs
constexpr double kSlowest = 0.2;   // it breaks up at this speed or below
constexpr double kSlowBelowOne = 0.9, kSlowFast = 0.95, kSpinSlow = 0.95, kSpinLeast = 0.1;
constexpr double kShardSmallest = 0.1, kShardSlow = 0.92, kShardShrink = 0.05;

inline void Shake(double amp) {
    script::SetGlobal(var::ss_amp, amp);
    script::SetGlobal(var::ss_f, kShakeFade);
}

// The rock's hit sound, each hit through a sound of its own.
inline void HitSound(CInstance* self, CInstance* other, CInstance* rock) {
    script::Value r;
    settings::PlayNewSound(
        self, other, r,
        {.sound = Get(rock, var::bullet_sound), .priority = player_bullet::kSoundPriority, .pitch = -1});
}

inline bool Listed(CInstance* self, CInstance* other, CInstance* rock, double id) {
    return !script::Eq(BuiltinReal(self, other, builtin::ds_list_find_index, Get(rock, var::targets), id), -1);
}

inline void List(CInstance* self, CInstance* other, CInstance* rock, double id) {
    BuiltinReal(self, other, builtin::ds_list_add, Get(rock, var::targets), id);
}

// One or two puffs of small smoke where a contact begins.
inline void Puffs(CInstance* self, CInstance* other) {
    bullet_frame::SmallSmoke(self, other, int32_t(BuiltinReal(self, other, builtin::irandom_range, 1, 2)), X(self),
                             Y(self), NAN);
}

// Whether the point 2 pixels behind the rock, against its flight, is clear
// of `what`: a contact is over only once both are.
inline bool ClearBehind(CInstance* self, CInstance* other, double what) {
    const double back = Get(self, var::bullet_dir) + 180;
    const double bx = X(self) + BuiltinReal(self, other, builtin::lengthdir_x, bounce::kBehind, back);
    const double by = Y(self) + BuiltinReal(self, other, builtin::lengthdir_y, bounce::kBehind, back);
    return !script::Truth(BuiltinReal(self, other, builtin::place_meeting, bx, by, what));
}

// The first step: the shot's fan in whole degrees around the aim; made in a
// wall it points away from the block's centre, and a breakable there breaks
// back the way it was aimed. Its shadow shows.
inline void SetOff(CInstance* self, CInstance* other) {
    const double count = Get(self, var::bullet_count);
    if (script::Gt(count, 1)) {
        const double spread = Get(self, var::bullet_spread);
        const double step = BuiltinReal(self, other, builtin::round, spread / (count - 1));
        const double half = BuiltinReal(self, other, builtin::round, spread / 2);
        Set(self, var::bullet_dir, (Get(self, var::bullet_dir) - half) + step * (Get(self, var::bullet_number) - 1));
    }
    if (player_bullet::Meets(self, other, bullet_frame::object::kLevelObject)) {
        const double block = player_bullet::PlaceOf(self, other, bullet_frame::object::kLevelObject);
        const double aimed = Get(self, var::bullet_dir);
        Set(self, var::bullet_dir, bounce::AwayFrom(self, other, block));
        if (player_bullet::Meets(self, other, object::kDestruct))
            player_bullet::Break(self, other, int32_t(player_bullet::PlaceOf(self, other, object::kDestruct)),
                                 aimed + 180);
    }
    SetOf(int32_t(Get(self, var::shadow)), var::visible, 1);
}

// The nearest of an enemy kind, when its hit box holds the rock's exact
// mask, it has lives, is not invincible and is not on the list: heard, hurt
// against the rock's flight, listed, and the screen shakes.
inline void Enemies(CInstance* self, CInstance* other, bullet_frame::Kind kind) {
    const int32_t object =
        kind == bullet_frame::Kind::Static ? bullet_frame::object::kEnemyStatic : bullet_frame::object::kEnemy;
    if (!script::Truth(BuiltinReal(self, other, builtin::instance_exists, object))) return;
    const int32_t e = int32_t(BuiltinReal(self, other, builtin::instance_nearest, X(self), Y(self), object));
    const double ex = GetOf(e, var::x), ey = GetOf(e, var::y);
    const double met =
        BuiltinReal(self, other, builtin::collision_rectangle, ex + GetOf(e, var::x1), ey + GetOf(e, var::y1),
                    ex + GetOf(e, var::x2), ey + GetOf(e, var::y2), double(self->id), 1, 0);
    if (script::Eq(met, bullet_frame::kNoone) || !script::Gt(GetOf(e, var::enemy_lives), 0) ||
        !script::Eq(GetOf(e, var::invincible), 0) || Listed(self, other, self, GetOf(e, var::id)))
        return;
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, e, [&] {
        HitSound(s, o, o);
        bullet_frame::HitEnemyTarget(s, o, kind, Get(o, var::bullet_dir) + 180);
        List(s, o, o, Get(s, var::id));
        Shake(kHitShake);
    });
}

// The nearest boss it touches: hurt once while it can be; otherwise (or
// hurt already) the rock turns away from it, heard, puffing and shaking at
// the first part of the contact. Its leg goes on.
inline void Bosses(CInstance* self, CInstance* other) {
    if (!script::Truth(BuiltinReal(self, other, builtin::instance_exists, object::kBoss))) return;
    const double b = BuiltinReal(self, other, builtin::instance_nearest, X(self), Y(self), object::kBoss);
    const int32_t boss = int32_t(b);
    if (!player_bullet::Meets(self, other, b)) {
        if (ClearBehind(self, other, b)) Set(self, var::boss_take_hit, 0);
        return;
    }
    if (player_bullet::BossHurtable(b) && !Listed(self, other, self, GetOf(boss, var::id))) {
        script::Value r;
        combat::HitBoss(self, other, r,
                        {.boss = b, .damage = Get(self, var::bullet_hitpoints), .attacker = Get(self, var::bullet_id)});
        List(self, other, self, GetOf(boss, var::id));
        HitSound(self, other, self);
        Shake(kHitShake);
        return;
    }
    if (script::Eq(Get(self, var::boss_take_hit), 0)) {
        player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
        Shake(kBossShake);
        Puffs(self, other);
    }
    Set(self, var::boss_take_hit, 1);
    Set(self, var::bullet_dir,
        BuiltinReal(self, other, builtin::point_direction, GetOf(boss, var::x), GetOf(boss, var::y), X(self), Y(self)));
}

// A tournament: every player the rock touches but its shooter, in the
// ordinary state, not invincible and not on the list, is hurt; the screen
// shakes whether anybody was or not.
inline void Players(CInstance* self, CInstance* other) {
    if (!player_bullet::Meets(self, other, object::kPlayer) ||
        player_bullet::Meets(self, other, Get(self, var::bullet_id)))
        return;
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, object::kPlayer, [&] {
        const double p = Get(s, var::id);
        if (!player_bullet::Meets(s, o, double(o->id)) || !script::Eq(Get(s, var::state), player_bullet::kMoveState) ||
            !script::Eq(Get(s, var::invincible), 0) || Listed(s, o, o, p))
            return;
        script::Value r;
        combat::HitPlayer(s, o, r,
                          {.target = p, .damage = Get(o, var::bullet_hitpoints),
                           .knock = Get(o, var::player_hit_knockoff), .fade = Get(o, var::player_hit_knockoff_fade),
                           .direction = Get(o, var::bullet_dir) + 180, .cause = Get(o, var::bullet_id),
                           .killed_by_name = -1, .killed_by_sprite = -1, .attacker = -1});
        HitSound(s, o, o);
        List(s, o, o, p);
    });
    Shake(kHitShake);
}

// A wall: the rock turns away from the block's centre, give or take 10
// whole degrees, in every part inside it, and forgets whom it has hurt; the
// breakable, ghost statue and hidden door there are told the way it came.
// The first part of a contact puffs, ends the leg, sounds and shakes.
inline void Walls(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(bullet_frame::kLineWall);
    if (!player_bullet::Meets(self, other, bullet_frame::object::kLevelObject)) {
        if (ClearBehind(self, other, bullet_frame::object::kLevelObject)) Set(self, var::take_hit, 0);
        return;
    }
    Set(self, var::coll_obj, player_bullet::PlaceOf(self, other, bullet_frame::object::kLevelObject));
    const double away = bounce::AwayFrom(self, other, Get(self, var::coll_obj));
    const double turned = away + BuiltinReal(self, other, builtin::irandom_range, -10, 10);
    const double back = Get(self, var::bullet_dir) + 180;
    if (player_bullet::Meets(self, other, object::kDestruct))
        player_bullet::Break(self, other, int32_t(player_bullet::PlaceOf(self, other, object::kDestruct)), back);
    if (script::Eq(script::GetGlobal(var::world_number), 1) && player_bullet::Meets(self, other, object::kStatue))
        player_bullet::FreeGhost(self, other, int32_t(player_bullet::PlaceOf(self, other, object::kStatue)), back);
    player_bullet::RevealDoorHere(self, other);
    if (script::Eq(Get(self, var::take_hit), 0)) {
        Puffs(self, other);
        Set(self, var::current_dist, Get(self, var::current_dist) + bullet_frame::FromStart(self, other));
        player_bullet::StartHere(self);
        player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
        Shake(kWallShake);
    }
    Set(self, var::take_hit, 1);
    Set(self, var::bullet_dir, turned);
    BuiltinReal(self, other, builtin::ds_list_clear, Get(self, var::targets));
}

// Its path flown to nine tenths of the range, the rock slows, faster below a
// speed of 1, and its spin dies away (a backward spin stops at once); slow
// enough, it breaks up in smoke and shards, heard, and goes with its shadow.
inline void SlowDown(CInstance* self, CInstance* other, double dtr) {
    const double path = Get(self, var::current_dist) + bullet_frame::FromStart(self, other);
    if (!script::Ge(path, kSlowFrom * Get(self, var::bullet_distance))) return;
    const double speed = Get(self, var::bullet_speed);
    if (script::Gt(speed, kSlowest)) {
        const double slow = script::Lt(speed, 1) ? kSlowBelowOne : kSlowFast;
        Set(self, var::bullet_speed, speed * BuiltinReal(self, other, builtin::power, slow, dtr));
        const double spin = Get(self, var::rot_spd);
        Set(self, var::rot_spd,
            script::Gt(spin, kSpinLeast) ? spin * BuiltinReal(self, other, builtin::power, kSpinSlow, dtr) : 0);
        return;
    }
    Set(self, var::bullet_speed, 0);
    const double x = X(self), y = Y(self);
    const int32_t smoke =
        int32_t(BuiltinReal(self, other, builtin::instance_create_depth, x, y, -999, bullet_frame::object::kSmoke));
    SetOf(smoke, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.1, 0.36));
    const double depth = Get(self, var::depth) - 1;
    for (int32_t k = 0; k < kShards; ++k) BuiltinReal(self, other, builtin::instance_create_depth, x, y, depth, kShard);
    player_bullet::Sound(
        self, other,
        BuiltinReal(self, other, builtin::choose, double(game::sound::snd_crag_slow_down),
                    double(game::sound::snd_crag_slow_down_2), double(game::sound::snd_crag_slow_down_3)));
    BuiltinReal(self, other, builtin::instance_destroy, Get(self, var::shadow));
    script::BuiltinReal(self, other, builtin::instance_destroy);
}

}  // namespace crag

ScriptValue* tsl_Script_BulletCragCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace crag;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    Set(self, var::dist_bounce, 0);
    Set(self, var::bounce_max, 30);
    Set(self, var::bounce_count, 0);
    frame.Line(7);
    Set(self, var::rot_spd, BuiltinReal(self, other, builtin::choose, -1, 1) * kSpin);
    Set(self, var::coll_obj, -1);
    frame.Line(8);
    player_bullet::StartHere(self);
    Set(self, var::current_dist, 0);
    frame.Line(9);
    Set(self, var::targets, BuiltinReal(self, other, builtin::ds_list_create));
    Set(self, var::take_hit, 0);
    Set(self, var::boss_take_hit, 0);
    frame.Line(10);
    Set(self, var::shadow, BuiltinReal(self, other, builtin::instance_create_depth, X(self), Y(self), 0, kShadow));
    SetOf(int32_t(Get(self, var::shadow)), var::visible, 0);
    return result;
}

// Every part of the flight moves, spins and tests, and none ends the step:
// a hit does not stop the rock, and walls turn it.
ScriptValue* tsl_Script_BulletCrag(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace crag;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(bullet_frame::kLinePause);
    const double dtr = script::Dtr();
    if (!bullet_frame::Awake(self, other, frame, flight_pass::kDepthBehind)) return result;
    frame.Line(bullet_frame::kLineFirstStep);
    if (script::Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        SetOff(self, other);
        return result;
    }
    const int32_t parts = bullet_frame::Parts(self, other, frame, dtr);
    for (int32_t i = 0; i < parts; ++i) {
        bullet_frame::MovePart(self, other, i);
        Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot_spd) * dtr);
        frame.Line(bullet_frame::kLineTarget);
        if (script::Eq(script::GetGlobal(var::t_on), 1)) {
            Players(self, other);
        } else {
            Enemies(self, other, bullet_frame::Kind::Enemy);
            Enemies(self, other, bullet_frame::Kind::Static);
            Bosses(self, other);
        }
        Walls(self, other, frame);
    }
    frame.Line(bullet_frame::kLineRange);
    const int32_t shadow = int32_t(Get(self, var::shadow));
    SetOf(shadow, var::image_angle, Get(self, var::image_angle));
    SetOf(shadow, var::x, X(self));
    SetOf(shadow, var::y, Y(self) + kShadowBelow);
    SlowDown(self, other, dtr);
    return result;
}

ScriptValue* tsl_Script_BulletCragDestroy(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    player_bullet::FreeTargets(self, other);
    return result;
}

ScriptValue* tsl_Script_CragPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace crag;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, double(game::sprite::s_crag_part_2),
                    double(game::sprite::s_crag_part_3), double(game::sprite::s_crag_part_4)));
    frame.Line(4);
    Set(self, var::image_angle, BuiltinReal(self, other, builtin::irandom, 359));
    frame.Line(5);
    Set(self, var::spd, BuiltinReal(self, other, builtin::random_range, 1, 2));
    frame.Line(6);
    Set(self, var::dir, BuiltinReal(self, other, builtin::irandom, 359));
    frame.Line(7);
    const double way = BuiltinReal(self, other, builtin::choose, -1, 1);
    Set(self, var::rot_spd, way * BuiltinReal(self, other, builtin::random_range, 2, 4));
    return result;
}

// A shard drifts and slows from the start, shrinks once it is slower than
// 1, and goes once it has shrunk to a tenth.
ScriptValue* tsl_Script_CragPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace crag;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(2);
    const double dtr = script::Dtr();
    if (script::HeldByPauseAt(self, other, frame, 3)) return result;
    frame.Line(4);
    if (!script::Gt(Get(self, var::image_xscale), kShardSmallest)) {
        script::BuiltinReal(self, other, builtin::instance_destroy);
        return result;
    }
    player_bullet::Move(self, other, Get(self, var::spd) * dtr, Get(self, var::dir));
    Set(self, var::spd, Get(self, var::spd) * BuiltinReal(self, other, builtin::power, kShardSlow, dtr));
    if (script::Lt(Get(self, var::spd), 1)) {
        Set(self, var::image_xscale, Get(self, var::image_xscale) - kShardShrink * dtr);
        Set(self, var::image_yscale, Get(self, var::image_xscale));
    }
    return result;
}

// The events of the crag's shot, its shadow and its shards: each runs its one script.
void tsl_Object_o_bullet_crag_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletCragCreate);
}

void tsl_Object_o_bullet_crag_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletCrag);
}

void tsl_Object_o_bullet_crag_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletCragDestroy);
}

void tsl_Object_o_bullet_crag_shadow_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::ShadowColor);
}

void tsl_Object_o_crag_part_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::CragPartCreate);
}

void tsl_Object_o_crag_part_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::CragPart);
}
