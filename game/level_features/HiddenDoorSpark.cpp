// The glitter on a hidden door: while it loops, a shot may uncover the door;
// once its countdown has run out it goes out at the end of a loop and the
// window closes.
#include "game/common/EffectCommon.h"

ScriptValue* tsl_Script_HiddenDoorSparkCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame, 1);
    Set(self, var::door, effect_common::kNoOne);
    Set(self, var::delta_image_speed, 0.2);
    Set(self, var::can_disappear, 0);
    return result;
}

ScriptValue* tsl_Script_HiddenDoorSparkAlarm0(CInstance* self, CInstance*, ScriptValue* result, int,
                                              ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::can_disappear, 1);
    return result;
}

ScriptValue* tsl_Script_HiddenDoorSparkEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (!Eq(Get(self, var::can_disappear), 1)) return result;
    frame.Line(2);
    const double door = Get(self, var::door);
    if (effect_common::Live(self, other, door)) SetOf(int32_t(door), var::can_unhide, 0);
    frame.Line(3);
    effect_common::Destroy(self, other);
    return result;
}
