// A drop of acid from the dead worm's end: bounce debris like the other
// drops, but always thrown towards the lower right and a little lower.
#include "game/EffectsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_AcidPart2Create(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::sprite_index, BuiltinReal(self, other, builtin::choose, 3087.0, 3088.0, 3089.0));
    frame.Line(3);
    const double dir = BuiltinReal(self, other, builtin::irandom_range, 350.0, 300.0);
    effect_common::StartBounce(self, other, dir, {0.2, 0.8, 0.9, 0.92, 1.08, 1.12}, 1, 8, 1, 0.02);
    return result;
}
