// The ice gun's shot (o_bullet_ice_gun): a hidden-at-first frame bullet that meets
// enemies by their exact overlap, freezes what it hits before the hurt, sheds
// frost motes as it flies and bursts into ice wherever it ends.
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/GunsCalls.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"
#include "game/guns/PlayerBullet.h"

namespace ice_gun {

namespace var = game::var;
namespace builtin = game::builtin;
using bullet_frame::Kind;
using bullet_frame::Target;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr int32_t kMote = game::object::o_bullet_ice_gun_particle;
constexpr double kFreezeSeconds = 3;
constexpr double kFirstMote = 5;  // pixels from the start
constexpr double kMoteGapMin = 10, kMoteGapMax = 25;
constexpr double kMoteBehind = 4;
constexpr double kMoteTurn = 20;
constexpr double kBurstAhead = 3;

// The ice burst: splinters a little ahead of the shot, with smoke or not.
inline void Burst(CInstance* self, CInstance* other, bool smoke) {
    script::Value r;
    guns::IceSmokeAndParts(self, other, r, {.parts = 1, .smoke = smoke ? 1 : 0, .offset = kBurstAhead});
}

// The nearest instance of an enemy kind when it can be hurt and its hit box
// holds the bullet's exact mask, tested from the enemy's side; else noone.
inline double HurtableEnemy(CInstance* self, CInstance* other, int32_t kind) {
    if (!script::Truth(BuiltinReal(self, other, builtin::instance_exists, kind))) return player_bullet::kNoone;
    const double nearest =
        BuiltinReal(self, other, builtin::instance_nearest, bullet_frame::X(self), bullet_frame::Y(self), kind);
    double met = player_bullet::kNoone;
    const double bullet = double(self->id);
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, int32_t(nearest), [&] {
        const double ex = Get(s, var::x), ey = Get(s, var::y);
        const double touched =
            BuiltinReal(s, o, builtin::collision_rectangle, ex + Get(s, var::x1), ey + Get(s, var::y1),
                        ex + Get(s, var::x2), ey + Get(s, var::y2), bullet, 1, 0);
        if (!script::Eq(touched, player_bullet::kNoone) && script::Gt(Get(s, var::enemy_lives), 0) &&
            script::Eq(Get(s, var::invincible), 0))
            met = nearest;
    });
    return met;
}

// The target test's find in the frame's order, the enemies met exactly.
inline Target Found(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(bullet_frame::kLineTarget);
    if (script::Eq(script::GetGlobal(var::t_on), 1)) {
        const double p = player_bullet::PlayerMet(self, other);
        return script::Eq(p, player_bullet::kNoone) ? Target{} : Target{Kind::Player, p};
    }
    double t = HurtableEnemy(self, other, bullet_frame::object::kEnemy);
    if (!script::Eq(t, player_bullet::kNoone)) return {Kind::Enemy, t};
    t = HurtableEnemy(self, other, bullet_frame::object::kEnemyStatic);
    if (!script::Eq(t, player_bullet::kNoone)) return {Kind::Static, t};
    t = player_bullet::BossMet(self, other);
    if (!script::Eq(t, player_bullet::kNoone)) return {Kind::Boss, t};
    return {};
}

// The standard enemy or static-enemy hit with the freeze between its sound
// and its hit rule, so the rule already finds the target frozen: an enemy
// only while hits hurt it, a static enemy always. The freeze replaces any
// the target had.
inline void StrikeAndFreeze(CInstance* self, CInstance* other, const Target& t) {
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, int32_t(t.id), [&] {
        player_bullet::Sound(s, o, Get(o, var::bullet_sound));
        if (t.kind == Kind::Static || script::Eq(Get(s, var::can_take_damage), 1))
            Set(s, var::freeze_time, Get(o, var::freeze_add));
        const double back = BuiltinReal(s, o, builtin::point_direction, Get(s, var::x), Get(s, var::y),
                                        Get(o, var::dist_start_x), Get(o, var::dist_start_y));
        script::Value r;
        if (t.kind == Kind::Static)
            combat::HitStaticEnemy(s, o, r,
                                   {.enemy = double(s->id), .damage = Get(o, var::bullet_hitpoints), .splat = 1,
                                    .direction = back, .alarm_on = 0, .attacker = Get(o, var::bullet_id)});
        else
            combat::HitEnemy(s, o, r,
                             {.enemy = double(s->id), .damage = Get(o, var::bullet_hitpoints),
                              .knock = Get(o, var::player_hit_knockoff), .fade = Get(o, var::player_hit_knockoff_fade),
                              .direction = back, .alarm_on = 0, .attacker = Get(o, var::bullet_id)});
    });
}

// A mote once the shot is farther than dist_step from the last one's point:
// the point moves here, the next gap is drawn, and the mote starts 4 pixels
// behind, drifting on about the shot's way.
inline void ShedMote(CInstance* self, CInstance* other) {
    const double x = bullet_frame::X(self), y = bullet_frame::Y(self);
    const double away = BuiltinReal(self, other, builtin::point_distance, x, y, Get(self, var::last_dist_x),
                                    Get(self, var::last_dist_y));
    if (!script::Gt(away, Get(self, var::dist_step))) return;
    Set(self, var::last_dist_x, x);
    Set(self, var::last_dist_y, y);
    Set(self, var::dist_step, BuiltinReal(self, other, builtin::irandom_range, kMoteGapMin, kMoteGapMax));
    const double back = Get(self, var::bullet_dir) + 180;
    const double mx = x + BuiltinReal(self, other, builtin::lengthdir_x, kMoteBehind, back);
    const double my = y + BuiltinReal(self, other, builtin::lengthdir_y, kMoteBehind, back);
    const int32_t mote =
        int32_t(BuiltinReal(self, other, builtin::instance_create_depth, mx, my, Get(self, var::depth), kMote));
    script::SetOf(mote, var::dir,
                  Get(self, var::bullet_dir) + BuiltinReal(self, other, builtin::irandom_range, -kMoteTurn, kMoteTurn));
}

// One part: the targets, the level, the range, each ending the shot with its
// burst; then, still flying, perhaps a mote. True when the shot ends.
inline bool PartEnds(CInstance* self, CInstance* other, script::Frame& frame) {
    const double stopSound = Get(self, var::bullet_environment_sound);
    const Target t = Found(self, other, frame);
    switch (t.kind) {
        case Kind::Enemy:
        case Kind::Static:
            StrikeAndFreeze(self, other, t);
            Burst(self, other, false);
            return true;
        case Kind::Boss:
            if (player_bullet::BossHurtable(t.id)) {
                bullet_frame::StrikeBoss(self, other, t.id, Get(self, var::bullet_sound));
                Burst(self, other, false);
            } else {
                Burst(self, other, false);
                player_bullet::Sound(self, other, stopSound);
            }
            return true;
        case Kind::Player:
            bullet_frame::StrikePlayer(self, other, t.id, Get(self, var::bullet_hitpoints),
                                       Get(self, var::bullet_sound), bullet_frame::Back::ToStart);
            Burst(self, other, false);
            return true;
        case Kind::None:
            break;
    }
    if (bullet_frame::TouchedWall(self, other, frame)) {
        Burst(self, other, false);
        player_bullet::Sound(self, other, stopSound);
        return true;
    }
    if (bullet_frame::PastRange(self, other, frame)) {
        Burst(self, other, true);
        player_bullet::Sound(self, other, stopSound);
        return true;
    }
    frame.Line(9);
    ShedMote(self, other);
    return false;
}

}  // namespace ice_gun

ScriptValue* tsl_Script_BulletIceGunCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace ice_gun;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::HiddenShot(self, other, frame);
    frame.Line(8);
    Set(self, var::freeze_add, script::Seconds(kFreezeSeconds));
    frame.Line(9);
    Set(self, var::dist_step, kFirstMote);
    frame.Line(10);
    Set(self, var::last_dist_x, bullet_frame::X(self));
    Set(self, var::last_dist_y, bullet_frame::Y(self));
    return result;
}

ScriptValue* tsl_Script_BulletIceGun(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace ice_gun;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Step(
        self, other, frame, 4,
        [&] { bullet_frame::Show(self); },
        [&](int32_t) { return PartEnds(self, other, frame); });
    return result;
}

// The events of the ice gun's shot and its motes:
// each runs its one script.
void tsl_Object_o_bullet_ice_gun_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIceGunCreate);
}

void tsl_Object_o_bullet_ice_gun_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIceGun);
}

void tsl_Object_o_bullet_ice_gun_particle_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIceGunParticleCreate);
}

void tsl_Object_o_bullet_ice_gun_particle_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletIceGunParticle);
}

// A frost mote the ice gun's shot sheds along its flight
// (o_bullet_ice_gun_particle): it drifts on, slows, shrinks once it is slow
// and is gone. It hurts nothing.
namespace ice_gun_particle {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kStartSpeed = 2;
constexpr double kSlowing = 0.95;   // of the speed, a step
constexpr double kShrinking = 0.9;  // of the scale, a step
constexpr double kShrinksBelow = 0.5;
constexpr double kGoneAt = 0.1;  // the speed at which it is no more

}  // namespace ice_gun_particle

ScriptValue* tsl_Script_BulletIceGunParticleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace ice_gun_particle;
    using script::Set;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::dir, 0);
    frame.Line(4);
    Set(self, var::spd, kStartSpeed);
    frame.Line(5);
    Set(self, var::sprite_index,
        script::BuiltinReal(self, other, builtin::choose, game::sprite::s_ice_gun_bullet_particle_1,
                            game::sprite::s_ice_gun_bullet_particle_2, game::sprite::s_ice_gun_bullet_particle_3,
                            game::sprite::s_ice_gun_bullet_particle_4));
    return result;
}

ScriptValue* tsl_Script_BulletIceGunParticle(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace ice_gun_particle;
    using script::Get;
    using script::Set;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double dtr = script::Dtr();
    if (script::HeldByPauseAt(self, other, frame, 2)) return result;
    frame.Line(3);
    player_bullet::Move(self, other, Get(self, var::spd) * dtr, Get(self, var::dir));
    frame.Line(4);
    const double spd = Get(self, var::spd);
    if (!script::Gt(spd, kGoneAt)) {
        script::BuiltinReal(self, other, builtin::instance_destroy);
        return result;
    }
    const double slower = spd * CrMath_Pow(kSlowing, dtr);
    Set(self, var::spd, slower);
    if (script::Lt(slower, kShrinksBelow)) {
        Set(self, var::image_xscale, Get(self, var::image_xscale) * CrMath_Pow(kShrinking, dtr));
        Set(self, var::image_yscale, Get(self, var::image_xscale));
    }
    return result;
}
