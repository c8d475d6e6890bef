// The drizzler's shot (o_bullet_drizzler): a spray that turns by a whole
// number of degrees within its spread on its first step, then drifts through
// walls and targets alike, hurting each once with a sound, for one run of its
// animation.
#include <cmath>
#include <cstdint>

#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/guns/PierceAttack.h"

namespace drizzler {

namespace var = game::var;
using script::Get;
using script::Set;

constexpr double kImageSpeed = 0.4;  // the shot's life: one run of its frames from the first step

struct Shot {
    // The turn within the spread (cut to whole degrees toward zero), then
    // shown, animating and turned to the new direction; no move yet.
    static void First(CInstance* self, CInstance* other) {
        Set(self, var::first_time, 0);
        const double s = std::trunc(Get(self, var::bullet_spread));
        Set(self, var::bullet_dir,
            Get(self, var::bullet_dir) + script::BuiltinReal(self, other, game::builtin::irandom_range, -s, s));
        Set(self, var::visible, 1);
        Set(self, var::delta_image_speed, kImageSpeed);
        bullet_frame::Aim(self);
    }
    static void Start() {}
    // Every hit sounds, after its hit rule.
    static void Hurt(CInstance* target, CInstance* shot) {
        player_bullet::Sound(target, shot, Get(shot, var::bullet_sound));
    }
    static void Scanned(CInstance*, CInstance*) {}
};

}  // namespace drizzler

ScriptValue* tsl_Script_BulletDrizzlerCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    // Still until its first step; drawn at the depth of where it was made.
    pierce::Defaults(self, other, frame, 0, -script::Get(self, game::var::y));
    return result;
}

ScriptValue* tsl_Script_BulletDrizzler(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    drizzler::Shot shot;
    pierce::Step(self, other, frame, shot);
    return result;
}

ScriptValue* tsl_Script_BulletDrizzlerDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    pierce::Destroy(self, other, frame);
    return result;
}

// The events of the drizzler's shot:
// each runs its one script.
void tsl_Object_o_bullet_drizzler_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDrizzlerCreate);
}

void tsl_Object_o_bullet_drizzler_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDrizzlerDestroy);
}

void tsl_Object_o_bullet_drizzler_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::BulletDrizzler);
}

void tsl_Object_o_bullet_drizzler_Other_7(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::AnimationEnd);
}
