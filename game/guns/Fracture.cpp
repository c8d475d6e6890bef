// The fracture gun's shard (o_bullet_fracture_gun): one of the gun's fan, its
// picture turned at random and its range cut to a random share; heard only
// when it hurts and its sound is not already playing, it breaks silently on
// walls and unhurt bosses and lands on the ground at its range.
#include <cstdint>

#include "game/common/EventRows.h"
#include "game/guns/BulletFan.h"
#include "game/guns/PlainShot.h"

namespace fracture {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;
using script::SetOf;

constexpr int32_t kWall = game::object::o_bullet_fracture_gun_hit_wall;
constexpr int32_t kGround = game::object::o_bullet_fracture_gun_hit_ground;
constexpr double kWallAhead = 3;
constexpr double kWallDepth = -998;  // over whatever it broke on
constexpr double kWallSpeed = 0.5;
constexpr double kGroundSpeed = 0.3;

struct Shard {
    // A burst's shards hitting together, or while the first hit still
    // sounds, add no voice of their own.
    static void Heard(CInstance* self, CInstance* other, double sound) {
        if (!script::Truth(BuiltinReal(self, other, builtin::audio_is_playing, sound)))
            player_bullet::Sound(self, other, sound);
    }
    // A wall or an unhurt boss: the shard's burst a little ahead, square to
    // its flight; the range: a splinter of random width where it lies.
    static void Stopped(CInstance* self, CInstance* other, bullet_frame::Stop at) {
        const double x = bullet_frame::X(self), y = bullet_frame::Y(self);
        const double dir = Get(self, var::bullet_dir);
        if (at == bullet_frame::Stop::Range) {
            const double g = player_bullet::Effect(self, other, x, y, Get(self, var::depth), kGround, kGroundSpeed);
            SetOf(int32_t(g), var::image_xscale, BuiltinReal(self, other, builtin::random_range, 0.5, 1));
            return;
        }
        const double w = player_bullet::Effect(self, other, x + BuiltinReal(self, other, builtin::lengthdir_x,
                                                                             kWallAhead, dir),
                                               y + BuiltinReal(self, other, builtin::lengthdir_y, kWallAhead, dir),
                                               kWallDepth, kWall, kWallSpeed);
        SetOf(int32_t(w), var::image_angle, dir - 90);
    }
};

// The first step: the fan, a picture angle drawn from 0 to 359 whatever the
// flight, shown, and the range cut to 0.3 up to 1.1 of the gun's.
inline void Aim(CInstance* self, CInstance* other) {
    bullet_fan::Spread(self, other);
    Set(self, var::image_angle, BuiltinReal(self, other, builtin::irandom, 359));
    Set(self, var::visible, 1);
    Set(self, var::bullet_distance,
        Get(self, var::bullet_distance) * BuiltinReal(self, other, builtin::random_range, 0.3, 1.1));
}

}  // namespace fracture

ScriptValue* tsl_Script_BulletFractureGunCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_fan::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletFractureGun(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Step(
        self, other, frame, plain_shot::kDepthBehind, [&] { fracture::Aim(self, other); },
        [&](int32_t) {
            return bullet_fan::Part(self, other, frame, fracture::Shard{}, bullet_fan::PlayerDamage::Whole);
        });
    return result;
}

// The events of the fracture gun's shot and its hit effects: each runs its
// one script; an effect goes when its animation has played once.
void tsl_Object_o_bullet_fracture_gun_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletFractureGunCreate);
}

void tsl_Object_o_bullet_fracture_gun_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletFractureGun);
}

void tsl_Object_o_bullet_fracture_gun_hit_wall_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_fracture_gun_hit_wall_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_fracture_gun_hit_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_fracture_gun_hit_ground_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_fracture_gun_hit_ground_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_fracture_gun_hit_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
