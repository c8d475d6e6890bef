// The spool's shot (o_bullet_spool): it leaves the muzzle at a third of its
// speed, almost stops once it is clear of the muzzle to spin up, heard and
// turning, and at the end of the spin-up (its alarm) flies on at full speed
// in its flight picture. It hits like a frame bullet, a player taking the
// damage as it is, and leaves its wall or ground mark where it stops.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EventRows.h"
#include "game/guns/PlainShot.h"

namespace spool {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr int32_t kWall = game::object::o_bullet_spool_hit_wall;
constexpr int32_t kGround = game::object::o_bullet_spool_hit_ground;
constexpr int32_t kAlarms = 1;  // the spin-up
constexpr double kApproachShare = 0.3;
constexpr double kClear = 20;         // from the start, before it spins up
constexpr double kSpinSpeed = 0.3;    // while it spins up, whatever its own
constexpr double kSpinImageSpeed = 0.2;
constexpr double kSpinSeconds = 0.35;
constexpr double kSpinSound = game::sound::snd_spool_spin;
constexpr double kSpinPriority = 11;  // under the bullets' own sounds
constexpr double kFlight = game::sprite::s_spool_flight;
constexpr double kHeldFrame = 4;      // the spin picture's last
constexpr double kWallAheadSpinning = 2;
constexpr double kWallAheadFlying = 5;
constexpr double kWallSpeed = 0.5;
constexpr double kGroundSpeed = 0.3;

struct Shot {
    static double HitSound(CInstance* self) { return bullet_frame::PlainWeapon::HitSound(self); }
    static double PlayerDamage(CInstance* self) { return bullet_frame::PlainWeapon::PlayerDamage(self); }
    // A wall or an unhurt boss: its wall mark s_offset ahead, turned back
    // along its flight; the range: its ground mark where it lies. The
    // environment sound follows.
    void Stopped(CInstance* self, CInstance* other, bullet_frame::Stop at, double depth) const {
        const double x = bullet_frame::X(self), y = bullet_frame::Y(self);
        if (at == bullet_frame::Stop::Range) {
            player_bullet::Effect(self, other, x, y, depth, kGround, kGroundSpeed);
        } else {
            const double dir = Get(self, var::bullet_dir), ahead = Get(self, var::s_offset);
            const double w = player_bullet::Effect(
                self, other, x + BuiltinReal(self, other, builtin::lengthdir_x, ahead, dir),
                y + BuiltinReal(self, other, builtin::lengthdir_y, ahead, dir), depth, kWall, kWallSpeed);
            script::SetOf(int32_t(w), var::image_angle, dir + 180);
        }
        player_bullet::Sound(self, other, bullet_frame::PlainWeapon::StopSound(self));
    }
};

// Once, at the start of a step that finds it past the muzzle's reach: it
// slows to a spin for the spin-up's time, animating and heard.
inline void SpinUpWhenClear(CInstance* self, CInstance* other) {
    if (!script::Gt(bullet_frame::FromStart(self, other), Get(self, var::spool_dist)) ||
        !script::Eq(Get(self, var::spool_over), 0) || !script::Eq(Get(self, var::spool_up), 0))
        return;
    Set(self, var::spool_up, 1);
    Set(self, var::delta_alarm, script::Seconds(kSpinSeconds), 0);
    Set(self, var::bullet_speed, kSpinSpeed);
    Set(self, var::delta_image_speed, kSpinImageSpeed);
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = kSpinSound, .priority = kSpinPriority, .loop = 0, .pitch = -1});
}

}  // namespace spool

ScriptValue* tsl_Script_BulletSpoolCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace spool;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    player_bullet::StartShot(self, other, frame, false, kAlarms);
    frame.Line(6);
    bullet_frame::StartRange(self);
    frame.Line(7);
    Set(self, var::spool_over, 0);
    Set(self, var::spool_up, 0);
    Set(self, var::spool_dist, kClear);
    Set(self, var::old_bullet_speed, 0);
    Set(self, var::s_offset, kWallAheadSpinning);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, 0);
    return result;
}

// The first step keeps the full speed for later and sets off at a share of
// it; every later one may start the spin-up before it flies.
ScriptValue* tsl_Script_BulletSpool(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace spool;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::StepAs(
        self, other, frame, plain_shot::kDepthBehind, bullet_frame::StepKind{},
        [&] {
            Set(self, var::old_bullet_speed, Get(self, var::bullet_speed));
            Set(self, var::bullet_speed, Get(self, var::bullet_speed) * kApproachShare);
        },
        [&] { SpinUpWhenClear(self, other); },
        [&](int32_t) { return bullet_frame::PlainPart(self, other, frame, Shot{}); });
    return result;
}

// The spin-up is over: full speed in the flight picture, turned to the
// flight, its wall mark farther ahead.
ScriptValue* tsl_Script_BulletSpoolAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace spool;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    Set(self, var::spool_over, 1);
    Set(self, var::bullet_speed, Get(self, var::old_bullet_speed));
    Set(self, var::delta_image_speed, 0);
    Set(self, var::sprite_index, kFlight);
    Set(self, var::image_index, 0);
    bullet_frame::Aim(self);
    Set(self, var::s_offset, kWallAheadFlying);
    return result;
}

// The spin picture holds its last frame until the spin-up is over.
ScriptValue* tsl_Script_BulletSpoolAnimEnd(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace spool;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, kHeldFrame);
    return result;
}

// The events of the spool's shot and its hit effects: each runs its one
// script; an effect goes when its animation has played once.
void tsl_Object_o_bullet_spool_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSpoolCreate);
}

void tsl_Object_o_bullet_spool_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSpool);
}

void tsl_Object_o_bullet_spool_Alarm_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSpoolAlarm0);
}

void tsl_Object_o_bullet_spool_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSpoolAnimEnd);
}

void tsl_Object_o_bullet_spool_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_spool_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_spool_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_spool_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_spool_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_spool_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
