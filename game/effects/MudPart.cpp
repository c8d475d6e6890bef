// A blob of mud thrown up in one arc: it shrinks as it flies and is gone
// where it lands.
#include "game/EffectsCalls.h"
#include "game/common/EffectCommon.h"

ScriptValue* tsl_Script_MudPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using effect_common::RandomRange;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::sprite_index, BuiltinReal(self, other, game::builtin::choose, 3297.0, 3298.0));
    frame.Line(4);
    // One hop only, gone at its landing, shrinking all the way.
    effect_common::StartRandomBounce(self, other, {0.2, 0.4, 0.9, 0.92, 1.08, 1.12}, 1.0, 28.0, 1.0, 0.02);
    return result;
}

ScriptValue* tsl_Script_MudPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    effect_common::Hop(self, other);
    return result;
}
