// The swarm gun's bullet (o_bullet_swarm_gun): one of the gun's fan, turned a
// little and sped or slowed at random so a shot strings out like a swarm; its
// picture is only mirrored to face its flight, and it leaves its hit where it
// stops without hurting.
#include <cstdint>

#include "game/common/EventRows.h"
#include "game/guns/BulletFan.h"
#include "game/guns/PlainShot.h"

namespace swarm {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr int32_t kHit = game::object::o_bullet_swarm_gun_hit;
constexpr double kImageSpeed = 0.3;
constexpr double kHitSpeed = 0.3;
constexpr double kMirrored = -1;  // the picture faces left; mirrored, it faces right

// Heading right: below 90, or from 270 on (also below 0 or past a turn).
inline bool HeadsRight(double dir) { return script::Lt(dir, 90) || !script::Lt(dir, 270); }

struct Bullet {
    static void Heard(CInstance* self, CInstance* other, double sound) { player_bullet::Sound(self, other, sound); }
    // Wherever it stops unhurt: its hit, facing as the bullet, then the
    // environment sound.
    static void Stopped(CInstance* self, CInstance* other, bullet_frame::Stop) {
        const double h = player_bullet::Effect(self, other, bullet_frame::X(self), bullet_frame::Y(self),
                                               Get(self, var::depth), kHit, kHitSpeed);
        script::SetOf(int32_t(h), var::image_xscale, Get(self, var::image_xscale));
        player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
    }
};

// Facing the flight: mirrored heading right, as drawn heading left.
inline void Face(CInstance* self) {
    Set(self, var::image_xscale, HeadsRight(Get(self, var::bullet_dir)) ? kMirrored : 1);
}

// The first step: the fan, a turn of -2 to 2 whole degrees, the speed
// 0.7 up to 1.5 of the gun's, mirrored when it heads right, shown.
inline void Aim(CInstance* self, CInstance* other) {
    bullet_fan::Spread(self, other);
    Set(self, var::bullet_dir, Get(self, var::bullet_dir) + BuiltinReal(self, other, builtin::irandom_range, -2, 2));
    Set(self, var::bullet_speed,
        Get(self, var::bullet_speed) * BuiltinReal(self, other, builtin::random_range, 0.7, 1.5));
    if (HeadsRight(Get(self, var::bullet_dir))) Set(self, var::image_xscale, kMirrored);
    Set(self, var::visible, 1);
}

}  // namespace swarm

ScriptValue* tsl_Script_BulletSwarmGunCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_fan::Create(self, other, frame);
    script::Set(self, game::var::delta_image_speed, swarm::kImageSpeed);
    return result;
}

ScriptValue* tsl_Script_BulletSwarmGun(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Step(
        self, other, frame, plain_shot::kDepthBehind, [&] { swarm::Aim(self, other); },
        [&](int32_t) {
            swarm::Face(self);
            return bullet_fan::Part(self, other, frame, swarm::Bullet{}, bullet_fan::PlayerDamage::Whole);
        });
    return result;
}

// The events of the swarm gun's shot and its hit: each runs its one script;
// the hit goes when its animation has played once.
void tsl_Object_o_bullet_swarm_gun_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSwarmGunCreate);
}

void tsl_Object_o_bullet_swarm_gun_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletSwarmGun);
}

void tsl_Object_o_bullet_swarm_gun_hit_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseCreate);
}

void tsl_Object_o_bullet_swarm_gun_hit_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::PauseStep);
}

void tsl_Object_o_bullet_swarm_gun_hit_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
