// The poison gun's bullet (o_bullet_poison_gun): a spinning shot lobbed in a
// low arc over its ground line, hitting back against its flight; wherever it
// ends it bursts into two fume clouds in the shooter's name and a spray of
// poison drops, and shakes the screen (harder at its range's end).
#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"
#include "game/guns/PlayerBullet.h"

namespace poison_gun {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr int32_t kParticles = game::object::o_bullet_poison_gun_particles;
constexpr double kDepthBehind = 10;
constexpr double kHighest = -5;  // the arc's top, as a y offset
constexpr double kRise = 0.96, kFall = 1.04;
constexpr double kRangeShake = 1.5, kHitShake = 1;

// The poison burst at the bullet's place: two clouds that hurt in the
// shooter's name, then 5 or 6 drops each flying straight away from it.
inline void Burst(CInstance* self, CInstance* other) {
    const double x = bullet_frame::X(self), y = bullet_frame::Y(self);
    for (int32_t k = 0; k < 2; ++k) {
        const double cx = x + BuiltinReal(self, other, builtin::irandom_range, -5, 5);
        const double cy = y + BuiltinReal(self, other, builtin::irandom_range, -5, 5);
        const double cloud =
            BuiltinReal(self, other, builtin::instance_create_depth, cx, cy, -999, bullet_frame::object::kToxicCloud);
        script::SetOf(int32_t(cloud), var::owner, Get(self, var::bullet_id));
    }
    const int32_t n = int32_t(BuiltinReal(self, other, builtin::irandom_range, 5, 6));
    for (int32_t k = 0; k < n; ++k) {
        const double dir = BuiltinReal(self, other, builtin::irandom, 360);
        const double len = BuiltinReal(self, other, builtin::irandom_range, 7, 11);
        const double px = x + BuiltinReal(self, other, builtin::lengthdir_x, len, dir);
        const double py = y + BuiltinReal(self, other, builtin::lengthdir_y, len, dir);
        const int32_t drop = int32_t(BuiltinReal(self, other, builtin::instance_create_depth, px, py, 0, kParticles));
        script::SetOf(drop, var::smoke_dir,
                      BuiltinReal(self, other, builtin::point_direction, x, y, script::GetOf(drop, var::x),
                                  script::GetOf(drop, var::y)));
    }
}

// The burst's shake of the screen, by `amplitude` pixels.
inline void Shake(double amplitude) {
    script::SetGlobal(var::ss_amp, amplitude);
    script::SetGlobal(var::ss_f, 0.2);
}

// Every end but a player's hit bursts and shakes alike.
inline void BurstAndShake(CInstance* self, CInstance* other, double amplitude) {
    Burst(self, other);
    Shake(amplitude);
}

// One height change of the arc by `by` (negative rising), the vertical
// speed scaled by `factor` per step, with a spin.
inline void Lift(CInstance* self, double by, double factor, double dtr) {
    Set(self, var::offset_y, Get(self, var::offset_y) + by);
    Set(self, var::spd_y, Get(self, var::spd_y) * CrMath_Pow(factor, dtr));
    Set(self, var::image_angle, Get(self, var::image_angle) - Get(self, var::rot_spd) * dtr);
}

// The arc update of a step's first part: rising while short of half the
// range, never to the top or past it; then falling back toward the ground
// line. The range is only tested falling, measured to the raised place;
// true when it has run out.
inline bool ArcPastRange(CInstance* self, CInstance* other, double dtr) {
    const double d = BuiltinReal(self, other, builtin::point_distance, bullet_frame::X(self), bullet_frame::Y(self),
                                 Get(self, var::dist_start_x), Get(self, var::dist_start_y));
    const double offset = Get(self, var::offset_y), by = Get(self, var::spd_y) * dtr;
    if (script::Eq(Get(self, var::go_up), 1)) {
        if (!script::Lt(d, Get(self, var::half_dist))) {
            Set(self, var::go_up, 0);
            return false;
        }
        if (script::Gt(offset - by, kHighest)) Lift(self, -by, kRise, dtr);
        return false;
    }
    if (script::Gt(d, Get(self, var::bullet_distance))) return true;
    if (script::Lt(offset + by, 0)) Lift(self, by, kFall, dtr);
    return false;
}

// Part i along the ground line, the bullet drawn its height above it.
inline void MovePart(CInstance* self, CInstance* other, int32_t i) {
    const double length = Get(self, var::bullet_spd_part, i), dir = Get(self, var::bullet_dir);
    Set(self, var::x, bullet_frame::X(self) + BuiltinReal(self, other, builtin::lengthdir_x, length, dir));
    const double ground = Get(self, var::real_y) + BuiltinReal(self, other, builtin::lengthdir_y, length, dir);
    Set(self, var::real_y, ground);
    Set(self, var::y, ground + Get(self, var::offset_y));
}

// What the part meets, in the frame's order; every end bursts. True when the
// bullet ends.
inline bool PartEnds(CInstance* self, CInstance* other, script::Frame& frame) {
    using bullet_frame::Kind;
    const bullet_frame::Target t = bullet_frame::Found(self, other, frame);
    const double hitSound = Get(self, var::bullet_sound), stopSound = Get(self, var::bullet_environment_sound);
    switch (t.kind) {
        case Kind::Enemy:
        case Kind::Static:
            bullet_frame::StrikeEnemy(self, other, t, hitSound, bullet_frame::Back::Reverse);
            BurstAndShake(self, other, kHitShake);
            return true;
        case Kind::Boss:
            if (player_bullet::BossHurtable(t.id))
                bullet_frame::StrikeBoss(self, other, t.id, hitSound);
            else
                player_bullet::Sound(self, other, stopSound);
            BurstAndShake(self, other, kHitShake);
            return true;
        case Kind::Player:
            bullet_frame::StrikePlayer(self, other, t.id, Get(self, var::bullet_hitpoints), hitSound,
                                       bullet_frame::Back::Reverse);
            Burst(self, other);
            return true;
        case Kind::None:
            break;
    }
    if (!bullet_frame::TouchedWall(self, other, frame)) return false;
    BurstAndShake(self, other, kHitShake);
    player_bullet::Sound(self, other, stopSound);
    return true;
}

}  // namespace poison_gun

ScriptValue* tsl_Script_BulletPoisonGunCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace poison_gun;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    // The frame's defaults without the flown distance and the hit flag,
    // which this bullet never reads.
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    Set(self, var::half_dist, 0);
    frame.Line(7);
    player_bullet::StartHere(self);
    frame.Line(8);
    Set(self, var::rot_spd, 15);
    frame.Line(9);
    Set(self, var::delta_image_speed, 0.2);
    frame.Line(10);
    Set(self, var::spd_y, BuiltinReal(self, other, builtin::random_range, 0.2, 0.4));
    frame.Line(11);
    Set(self, var::go_up, 1);
    frame.Line(12);
    Set(self, var::real_y, bullet_frame::Y(self));
    frame.Line(13);
    Set(self, var::offset_y, 0);
    return result;
}

ScriptValue* tsl_Script_BulletPoisonGun(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace poison_gun;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double dtr = script::Dtr();
    if (!bullet_frame::Awake(self, other, frame, kDepthBehind)) return result;
    frame.Line(bullet_frame::kLineFirstStep);
    if (script::Eq(Get(self, var::first_time), 1)) {
        // The range keeps the start the bullet was made at.
        Set(self, var::first_time, 0);
        const double spread = Get(self, var::bullet_spread);
        Set(self, var::bullet_dir,
            Get(self, var::bullet_dir) + BuiltinReal(self, other, builtin::irandom_range, -spread, spread));
        Set(self, var::half_dist, BuiltinReal(self, other, builtin::round, Get(self, var::bullet_distance) * 0.5));
        return result;
    }
    const int32_t parts = bullet_frame::Parts(self, other, frame, dtr);
    for (int32_t i = 0; i < parts; ++i) {
        if (i == 0 && ArcPastRange(self, other, dtr)) {
            BurstAndShake(self, other, kRangeShake);
            player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
            script::BuiltinReal(self, other, builtin::instance_destroy);
            return result;
        }
        MovePart(self, other, i);
        if (PartEnds(self, other, frame)) {
            script::BuiltinReal(self, other, builtin::instance_destroy);
            return result;
        }
    }
    return result;
}

// The events of the poison gun's bullet and of its poison drops: each runs
// its one script.
void tsl_Object_o_bullet_poison_gun_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPoisonGunCreate);
}

void tsl_Object_o_bullet_poison_gun_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPoisonGun);
}

void tsl_Object_o_bullet_poison_gun_particles_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPoisonGunParticlesCreate);
}

void tsl_Object_o_bullet_poison_gun_particles_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletPoisonGunParticles);
}

// A poison drop of the poison gun's burst (o_bullet_poison_gun_particles):
// it drifts straight away from the burst, spinning, keeps its size for 20
// steps, then slows and shrinks until it is gone. It hurts nothing.
namespace poison_gun_particles {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr double kFullSizeFor = 20;  // steps at dtr 1
constexpr double kGone = 0.01;       // the scale at which a drop is no more

}  // namespace poison_gun_particles

ScriptValue* tsl_Script_BulletPoisonGunParticlesCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                       ScriptValue**) {
    using namespace poison_gun_particles;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.5, 0.8));
    frame.Line(4);
    Set(self, var::smoke_dir, BuiltinReal(self, other, builtin::irandom, 360));
    frame.Line(5);
    Set(self, var::smoke_rotation, BuiltinReal(self, other, builtin::choose, -5, -4, -3, 3, 4, 5));
    frame.Line(6);
    Set(self, var::smoke_s_spd, 0.02);
    frame.Line(7);
    Set(self, var::frame, 0);
    Set(self, var::add_depth, 0);
    frame.Line(8);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::s_poison_gun_bullet_particles_1,
                    game::sprite::s_poison_gun_bullet_particles_2, game::sprite::s_poison_gun_bullet_particles_3,
                    game::sprite::s_poison_gun_bullet_particles_4));
    frame.Line(9);
    Set(self, var::depth, -Get(self, var::y) - 8);
    return result;
}

ScriptValue* tsl_Script_BulletPoisonGunParticles(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace poison_gun_particles;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double dtr = script::Dtr();
    if (script::HeldByPauseAt(self, other, frame, 2)) return result;
    frame.Line(3);
    const double age = Get(self, var::frame) + dtr;
    Set(self, var::frame, age);
    frame.Line(4);
    if (script::Gt(age, kFullSizeFor)) {
        const double shrink = Get(self, var::smoke_s_spd) * dtr;
        Set(self, var::image_xscale, Get(self, var::image_xscale) - shrink);
        Set(self, var::image_yscale, Get(self, var::image_yscale) - shrink);
        Set(self, var::smoke_spd, Get(self, var::smoke_spd) * CrMath_Pow(0.967, dtr));
        Set(self, var::smoke_s_spd, Get(self, var::smoke_s_spd) * CrMath_Pow(0.99, dtr));
    }
    frame.Line(5);
    player_bullet::Move(self, other, Get(self, var::smoke_spd) * dtr, Get(self, var::smoke_dir));
    frame.Line(6);
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::smoke_rotation) * dtr);
    frame.Line(7);
    if (script::Le(Get(self, var::image_xscale), kGone)) script::BuiltinReal(self, other, builtin::instance_destroy);
    return result;
}
