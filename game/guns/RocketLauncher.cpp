// The rocket launcher's bullet (o_bullet_rocket_launcher): hidden until its
// first step, it flies as a frame bullet trailing small smoke puffs and blows
// up at the first target, wall or range end; its blast ring does the damage.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"

namespace rocket_launcher {

namespace var = game::var;
namespace builtin = game::builtin;
using script::BuiltinReal;
using script::Get;
using script::Set;

constexpr double kPuffBehind = 12;
constexpr double kPuffDepth = -999;
constexpr double kFirstPuffDistance = 60;
constexpr double kBlastSound = game::sound::snd_rocket_launcher_blast;
// The trail follows the move; the blast is the rocket's end effect.
constexpr int32_t kLineTrail = bullet_frame::kLineMove;
constexpr int32_t kLineBlast = 9;

// A puff behind the rocket once it is farther than the trail's distance from
// the last one; the distance to the next is drawn anew at each.
inline void Trail(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(kLineTrail);
    const double x = bullet_frame::X(self), y = bullet_frame::Y(self);
    const double fromLast = BuiltinReal(self, other, builtin::point_distance, x, y, Get(self, var::last_smoke_dist_x),
                                        Get(self, var::last_smoke_dist_y));
    if (!script::Gt(fromLast, Get(self, var::last_smoke_dist))) return;
    Set(self, var::last_smoke_dist_x, x);
    Set(self, var::last_smoke_dist_y, y);
    Set(self, var::last_smoke_dist, BuiltinReal(self, other, builtin::irandom_range, 10, 40));
    const double back = Get(self, var::bullet_dir) + 180;
    const double px = x + BuiltinReal(self, other, builtin::lengthdir_x, kPuffBehind, back);
    const double py = y + BuiltinReal(self, other, builtin::lengthdir_y, kPuffBehind, back);
    const double puff =
        BuiltinReal(self, other, builtin::instance_create_depth, px, py, kPuffDepth, bullet_frame::object::kSmokeSmall);
    script::SetOf(int32_t(puff), var::smoke_dir,
                  Get(self, var::bullet_dir) + BuiltinReal(self, other, builtin::irandom_range, 30, -30));
}

// Whether anything in this part sets the rocket off. Every test runs, and
// none hurts or sounds: the blast does both. A boss sets it off while it has
// lives, hurtable now or not; the walls it touches react, doors excepted.
inline bool SetOff(CInstance* self, CInstance* other, script::Frame& frame) {
    bool hit = false;
    const bullet_frame::Target t = bullet_frame::Found(self, other, frame);
    if (t.kind == bullet_frame::Kind::Boss)
        hit = script::Gt(script::GetOf(int32_t(t.id), var::boss_lives), 0);
    else
        hit = t.kind != bullet_frame::Kind::None;
    if (bullet_frame::TouchedWall(self, other, frame, false)) hit = true;
    frame.Line(bullet_frame::kLineRange);
    if (script::Gt(bullet_frame::FromStart(self, other), Get(self, var::bullet_distance))) hit = true;
    return hit;
}

}  // namespace rocket_launcher

ScriptValue* tsl_Script_BulletRocketLauncherCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace rocket_launcher;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Defaults(
        self, other, frame, [] {},
        [&] {
            // The first puff waits for the rocket to be 60 pixels from (0, 0).
            Set(self, var::visible, 0);
            Set(self, var::delta_image_speed, 0.4);
            Set(self, var::last_smoke_dist_x, 0);
            Set(self, var::last_smoke_dist_y, 0);
            Set(self, var::last_smoke_dist, kFirstPuffDistance);
        });
    return result;
}

ScriptValue* tsl_Script_BulletRocketLauncher(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace rocket_launcher;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    bullet_frame::Step(
        self, other, frame, 4,
        [&] {
            bullet_frame::Show(self);
        },
        [&](int32_t) {
            Trail(self, other, frame);
            if (!SetOff(self, other, frame)) return false;
            frame.Line(kLineBlast);
            bullet_frame::Explode(self, other, kBlastSound);
            return true;
        });
    return result;
}

// The events of the rocket launcher's bullet: its Create and Step run its two
// scripts.
void tsl_Object_o_bullet_rocket_launcher_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletRocketLauncherCreate);
}

void tsl_Object_o_bullet_rocket_launcher_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletRocketLauncher);
}
