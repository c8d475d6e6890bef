// The teeny-tiny laser's bullet (o_bullet_teeny_tiny_laser): a plain frame bullet
// that turns up to 5 whole degrees on its first step, leaves its wall or ground
// mark where it stops, and rounds its damage up against players.
#include <cmath>
#include <cstdint>

#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"

namespace teeny_tiny_laser {

namespace var = game::var;
using script::Get;

constexpr int32_t kGround = game::object::o_bullet_teeny_tiny_laser_ground;
constexpr int32_t kWall = game::object::o_bullet_teeny_tiny_laser_wall;
constexpr bullet_frame::Marks kMarks = {kWall, 0.5, kGround, 0.3};

struct Laser : bullet_frame::PlainWeapon {
    static double PlayerDamage(CInstance* self) { return std::ceil(Get(self, var::bullet_hitpoints)); }
    static void Stopped(CInstance* self, CInstance* other, bullet_frame::Stop at, double depth) {
        bullet_frame::Mark(self, other, kMarks, at, depth, bullet_frame::X(self), bullet_frame::Y(self));
        player_bullet::Sound(self, other, StopSound(self));
    }
};

}  // namespace teeny_tiny_laser

ScriptValue* tsl_Script_BulletTeenyTinyLaserCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Defaults(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletTeenyTinyLaser(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace teeny_tiny_laser;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Step(
        self, other, frame, 4,
        [&] {
            const double turn = script::BuiltinReal(self, other, game::builtin::irandom_range, -5, 5);
            script::Set(self, var::bullet_dir, Get(self, var::bullet_dir) + turn);
            bullet_frame::Aim(self);
        },
        [&](int32_t) { return bullet_frame::PlainPart(self, other, frame, Laser{}); });
    return result;
}

// The events of the teeny-tiny laser's bullet and of its two marks: each runs
// its one script; the marks go when their animation
// has played once (their pausing Create and Step are the shared ones).
void tsl_Object_o_bullet_teeny_tiny_laser_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletTeenyTinyLaserCreate);
}

void tsl_Object_o_bullet_teeny_tiny_laser_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletTeenyTinyLaser);
}

void tsl_Object_o_bullet_teeny_tiny_laser_ground_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}

void tsl_Object_o_bullet_teeny_tiny_laser_wall_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
