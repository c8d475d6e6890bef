// A glowing plant's bug: it drifts on a slow curve while its alarm walks it
// through its sprite's frames, then fades out and tells its plant to send
// out another.
#include <cstdint>

#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace glowing_plant_bugs {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kFade = 0.01;  // of alpha per unit of frame time
constexpr double kFading = 4;   // the stage after the last frame change

using effect_common::RandomRange;

// What each stage's alarm shows next, and how long the next stage lasts in
// seconds (drawn between the two ends when `drawn`).
struct Stage {
    double frame, next, seconds, longest;
    bool drawn;
};
constexpr Stage kStages[] = {{1, 1, 0.2, 0, false}, {0, 2, 0.9, 3, true}, {1, 3, 0.8, 0, false}};

}  // namespace glowing_plant_bugs

ScriptValue* tsl_Script_GlowingPlantBugsCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    using namespace glowing_plant_bugs;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Set(self, var::delta_alarms, 1);
    Set(self, var::pause_started, 0);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, 2);
    Set(self, var::owner, effect_common::kNoOne);
    Set(self, var::stage, 0);
    Set(self, var::spd, RandomRange(self, other, 0.08, 0.15));
    Set(self, var::dir, effect_common::Irandom(self, other, 359));
    Set(self, var::spin, BuiltinReal(self, other, builtin::choose, -1.0, 1.0));
    Set(self, var::delta_alarm, Seconds(0.2), 0);
    return result;
}

ScriptValue* tsl_Script_GlowingPlantBugsAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    using namespace glowing_plant_bugs;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double stage = Get(self, var::stage);
    if (Eq(stage, 3)) {
        Set(self, var::image_index, 2);
        Set(self, var::stage, kFading);
        return result;
    }
    for (int32_t s = 0; s < 3; ++s) {
        if (!Eq(stage, s)) continue;
        const Stage& row = kStages[s];
        Set(self, var::image_index, row.frame);
        Set(self, var::stage, row.next);
        const double seconds = row.drawn ? RandomRange(self, other, row.seconds, row.longest) : row.seconds;
        Set(self, var::delta_alarm, QfSpeed() * seconds, 0);
        return result;
    }
    return result;
}

ScriptValue* tsl_Script_GlowingPlantBugs(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    using namespace glowing_plant_bugs;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dt = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double spd = Get(self, var::spd), dir = Get(self, var::dir);
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, spd * dt, dir));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, spd * dt, dir));
    frame.Line(4);
    Set(self, var::image_angle, Get(self, var::image_angle) + dt);
    frame.Line(5);
    Set(self, var::dir, dir + dt * Get(self, var::spin));
    frame.Line(6);
    if (Lt(Get(self, var::stage), kFading)) return result;
    const double alpha = Get(self, var::image_alpha) - dt * kFade;
    if (Gt(alpha, 0)) {
        Set(self, var::image_alpha, alpha);
        return result;
    }
    // A plant that is gone is owed nothing.
    const double owner = Get(self, var::owner);
    if (effect_common::Live(self, other, owner)) SetOf(int32_t(owner), var::bugs, GetOf(int32_t(owner), var::bugs) + 1);
    effect_common::Destroy(self, other);
    return result;
}
