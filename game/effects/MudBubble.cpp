// A bubble of a mud puddle: plays its animation once, then gives its place
// back to the puddle that started it, if that puddle is still there.
#include "game/common/EffectCommon.h"

ScriptValue* tsl_Script_MudBubbleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    // The puddle names itself right after the Create.
    Set(self, var::puddle_id, 0);
    frame.Line(4);
    Set(self, var::depth, -Get(self, var::y));
    frame.Line(5);
    Set(self, var::delta_image_speed, effect_common::RandomRange(self, other, 0.05, 0.1));
    return result;
}

ScriptValue* tsl_Script_MudBubbleEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Only an instance id names a puddle: a bubble no puddle started keeps
    // 0, which as an object index would reach every instance of object 0.
    const double puddle = Get(self, var::puddle_id);
    if (Ge(puddle, 100000) && effect_common::Exists(self, other, puddle))
        SetOf(puddle, var::bubbles, GetOf(puddle, var::bubbles) + 1);
    frame.Line(2);
    effect_common::Destroy(self, other);
    return result;
}
