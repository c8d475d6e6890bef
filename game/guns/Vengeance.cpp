// The vengeance gun's shot (o_bullet_vengeance_gun): out it flies and hits
// like a plain bullet, but where a plain one would stop (a wall, a boss that
// takes no damage, the end of its range) it turns back at a third of its
// speed with half its damage, and on the way back it hurts players, its
// shooter too, until its second stop ends it. A breakable ends it either way.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"
#include "game/guns/FlightPass.h"
#include "game/guns/PlayerBullet.h"

namespace vengeance {

namespace var = game::var;
namespace builtin = game::builtin;
namespace object = player_bullet::object;
using script::BuiltinReal;
using script::Get;
using script::GetOf;
using script::Set;

// Its marks: at a wall (or a boss that takes no damage, or a breakable, in
// either phase) turned like the shot, on the ground at the range end.
constexpr flight_pass::Effect kHitWall{game::object::o_bullet_vengeance_gun_hit_wall, 0.3, flight_pass::Turn::Bullet};
constexpr flight_pass::Effect kHitGround{game::object::o_bullet_vengeance_gun_hit_ground, 0.3, flight_pass::Turn::Keep};
constexpr flight_pass::Effect kBackHitWall{game::object::o_bullet_vengeance_gun_back_hit_wall, 0.3, flight_pass::Turn::Bullet};
constexpr flight_pass::Effect kBackHitGround{game::object::o_bullet_vengeance_gun_back_hit_ground, 0.3,
                                         flight_pass::Turn::Keep};
constexpr double kStopSound = game::sound::snd_vengeance_stop;  // a stop on the way out
constexpr double kBackSprite = game::sprite::s_vengeance_back;
constexpr double kKillerSprite = game::sprite::s_killedby_vengeance;
constexpr double kBackSpeed = 0.33, kBackDamage = 0.5, kBackKnockoff = 2.5;

inline bool Returning(CInstance* self) { return script::Eq(Get(self, var::vengeance), 1); }

// The stop's sound: its own on the way out, the gun's coming back.
inline void StopSound(CInstance* self, CInstance* other) {
    player_bullet::Sound(self, other, Returning(self) ? Get(self, var::bullet_environment_sound) : kStopSound);
}

// A tournament's player it meets, on the way out unless it still touches
// its shooter, on the way back any: the damage rounded up. True when hit.
inline bool TournamentHit(CInstance* self, CInstance* other) {
    if (!player_bullet::Meets(self, other, object::kPlayer)) return false;
    if (!Returning(self) && player_bullet::Meets(self, other, Get(self, var::bullet_id))) return false;
    const double p = player_bullet::PlaceOf(self, other, object::kPlayer);
    const int32_t sel = int32_t(p);
    if (!script::Eq(GetOf(sel, var::state), player_bullet::kMoveState) || !script::Eq(GetOf(sel, var::invincible), 0))
        return false;
    bullet_frame::StrikePlayer(self, other, p, std::ceil(Get(self, var::bullet_hitpoints)),
                               Get(self, var::bullet_sound), bullet_frame::Back::ToStart);
    return true;
}

// Out of a tournament, on the way out: the frame's enemy, static enemy and
// boss tests; true when one was hit. A boss that takes no damage is a stop,
// marked one depth in front of it.
inline bool OutwardHit(CInstance* self, CInstance* other, script::Frame& frame, bool& stopped) {
    const bullet_frame::Target t = bullet_frame::Found(self, other, frame);
    switch (t.kind) {
        case bullet_frame::Kind::Enemy:
        case bullet_frame::Kind::Static:
            bullet_frame::StrikeEnemy(self, other, t, Get(self, var::bullet_sound), bullet_frame::Back::ToStart);
            return true;
        case bullet_frame::Kind::Boss:
            if (player_bullet::BossHurtable(t.id)) {
                bullet_frame::StrikeBoss(self, other, t.id, Get(self, var::bullet_sound));
                return true;
            }
            player_bullet::Sound(self, other, kStopSound);
            flight_pass::Leave(self, other, kHitWall, GetOf(int32_t(t.id), var::depth) - 1);
            stopped = true;
            return false;
        default:
            return false;
    }
}

// Out of a tournament, on the way back: any player it meets, its shooter
// too, in the ordinary state and not invincible, with at least 1 damage,
// and told it was the vengeance shot that hit. True when hit.
inline bool ReturningHit(CInstance* self, CInstance* other) {
    if (!player_bullet::Meets(self, other, object::kPlayer)) return false;
    const int32_t p = int32_t(player_bullet::PlaceOf(self, other, object::kPlayer));
    if (!script::Eq(GetOf(p, var::state), player_bullet::kMoveState) || !script::Eq(GetOf(p, var::invincible), 0))
        return false;
    player_bullet::Sound(self, other, Get(self, var::bullet_sound));
    script::Value name, sprite, r;
    script::Read(self, var::show_name.slot, *name);
    script::Read(self, var::show_sprite.slot, *sprite);
    const double damage = std::max(1.0, std::floor(Get(self, var::bullet_hitpoints)));
    const double dir = BuiltinReal(self, other, builtin::point_direction, GetOf(p, var::x), GetOf(p, var::y),
                                   Get(self, var::dist_start_x), Get(self, var::dist_start_y));
    combat::HitPlayer(self, other, r,
                      {.target = GetOf(p, var::id), .damage = damage, .knock = Get(self, var::player_hit_knockoff),
                       .fade = Get(self, var::player_hit_knockoff_fade), .direction = dir,
                       .cause = Get(self, var::bullet_id), .killed_by_name = name, .killed_by_sprite = sprite,
                       .attacker = -1});
    return true;
}

// The wall stop: a breakable breaks and ends the shot with no sound (its
// frame goes on); any other wall is a stop, a statue and a hidden door told
// of it first. True when it stopped.
inline bool WallStop(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(bullet_frame::kLineWall);
    if (!player_bullet::Meets(self, other, bullet_frame::object::kLevelObject)) return false;
    if (player_bullet::Meets(self, other, object::kDestruct)) {
        player_bullet::Break(self, other, int32_t(player_bullet::PlaceOf(self, other, object::kDestruct)),
                             Get(self, var::bullet_dir));
        flight_pass::Leave(self, other, kHitWall, Get(self, var::depth));
        script::BuiltinReal(self, other, builtin::instance_destroy);
        return false;
    }
    const double dir = Get(self, var::bullet_dir);
    if (script::Eq(script::GetGlobal(var::world_number), 1) && player_bullet::Meets(self, other, object::kStatue))
        player_bullet::FreeGhost(self, other, int32_t(player_bullet::PlaceOf(self, other, object::kStatue)), dir + 180);
    player_bullet::RevealDoorHere(self, other);
    StopSound(self, other);
    flight_pass::Leave(self, other, Returning(self) ? kBackHitWall : kHitWall, Get(self, var::depth));
    return true;
}

// Past its range: a stop, marked on the ground.
inline bool RangeStop(CInstance* self, CInstance* other, script::Frame& frame) {
    if (!bullet_frame::PastRange(self, other, frame)) return false;
    StopSound(self, other);
    flight_pass::Leave(self, other, Returning(self) ? kBackHitGround : kHitGround, Get(self, var::depth));
    return true;
}

// The way back: measured from here, facing the way it came, one part back
// along it, slower and weaker, in the returning picture.
inline void TurnBack(CInstance* self, CInstance* other, int32_t part) {
    Set(self, var::vengeance, 1);
    player_bullet::StartHere(self);
    Set(self, var::bullet_dir, Get(self, var::bullet_dir) + 180);
    bullet_frame::Aim(self);
    bullet_frame::MovePart(self, other, part);
    Set(self, var::sprite_index, kBackSprite);
    Set(self, var::bullet_speed, Get(self, var::bullet_speed) * kBackSpeed);
    Set(self, var::player_hit_knockoff, kBackKnockoff);
    Set(self, var::bullet_hitpoints, std::floor(Get(self, var::bullet_hitpoints) * kBackDamage));
}

}  // namespace vengeance

ScriptValue* tsl_Script_BulletVengeanceGunCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace vengeance;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Defaults(
        self, other, frame, [] {},
        [&] {
            Set(self, var::vengeance, 0);
            script::Value map, name;
            script::ReadGlobal(var::lan_map.slot, *map);
            script::Builtin(self, other, name, builtin::ds_map_find_value, map, "vengeance_bullet");
            script::Write(self, var::show_name.slot, *name);
            Set(self, var::show_sprite, kKillerSprite);
        });
    return result;
}

// Each part: the hits of its phase, the wall stop and the range end; the
// first stop turns it back and ends the step, the second ends it.
ScriptValue* tsl_Script_BulletVengeanceGun(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace vengeance;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(bullet_frame::kLinePause);
    const double dtr = script::Dtr();
    if (!bullet_frame::Awake(self, other, frame, flight_pass::kDepthBehind)) return result;
    frame.Line(bullet_frame::kLineFirstStep);
    if (script::Eq(Get(self, var::first_time), 1)) {
        player_bullet::StartHere(self);
        bullet_frame::Aim(self);
        Set(self, var::first_time, 0);
        return result;
    }
    const int32_t parts = bullet_frame::Parts(self, other, frame, dtr);
    for (int32_t i = 0; i < parts; ++i) {
        bullet_frame::MovePart(self, other, i);
        bool stopped = false;
        bool hit;
        if (script::Eq(script::GetGlobal(var::t_on), 1)) {
            frame.Line(bullet_frame::kLineTarget);
            hit = TournamentHit(self, other);
        } else if (Returning(self)) {
            frame.Line(bullet_frame::kLineTarget);
            hit = ReturningHit(self, other);
        } else {
            hit = OutwardHit(self, other, frame, stopped);
        }
        if (hit) {
            script::BuiltinReal(self, other, builtin::instance_destroy);
            return result;
        }
        if (WallStop(self, other, frame)) stopped = true;
        if (RangeStop(self, other, frame)) stopped = true;
        if (!stopped) continue;
        if (Returning(self)) {
            script::BuiltinReal(self, other, builtin::instance_destroy);
        } else {
            TurnBack(self, other, i);
        }
        return result;
    }
    return result;
}

// The events of the vengeance gun's shot and its hit effects, outward and back: each runs its one script; an effect goes when its animation has
// played once.
void tsl_Object_o_bullet_vengeance_gun_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletVengeanceGunCreate);
}

void tsl_Object_o_bullet_vengeance_gun_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletVengeanceGun);
}

void tsl_Object_o_bullet_vengeance_gun_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_vengeance_gun_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_vengeance_gun_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_vengeance_gun_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_vengeance_gun_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_vengeance_gun_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_vengeance_gun_back_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_vengeance_gun_back_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_vengeance_gun_back_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_vengeance_gun_back_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_vengeance_gun_back_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_vengeance_gun_back_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
