// A drop of acid thrown out where acid splashes: it hops off in any direction
// as bounce debris and vanishes. Its step is also the thrown-down drop's.
#include "game/EffectsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_AcidPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::sprite_index, BuiltinReal(self, other, builtin::choose, 3087.0, 3088.0, 3089.0));
    frame.Line(3);
    // Drawn in the order of the set-up's arguments.
    effect_common::StartRandomBounce(self, other, {0.2, 0.4, 0.9, 0.92, 1.08, 1.12}, 1, 28, 1, 0.02);
    return result;
}

ScriptValue* tsl_Script_AcidPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    effect_common::Hop(self, other);
    return result;
}
