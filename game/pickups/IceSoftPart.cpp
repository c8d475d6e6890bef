// A chip of soft ice where the ice gun's shot breaks: bounce debris that
// turns as it hops, one way or the other. Its step is also the big chip's.
#include "game/EffectsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_IceSoftPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::sprite_index, BuiltinReal(self, other, builtin::choose, 3095.0, 3096.0, 3097.0));
    frame.Line(3);
    const double turn = BuiltinReal(self, other, builtin::irandom_range, 4.0, 10.0);
    Set(self, var::rot_speed, turn * BuiltinReal(self, other, builtin::choose, -1.0, 1.0));
    frame.Line(4);
    effect_common::StartRandomBounce(self, other, {0.2, 0.4, 0.92, 0.94, 1.08, 1.12}, 1, 14, 1, 0.02);
    return result;
}

ScriptValue* tsl_Script_IceSoftPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dtr = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    effect_common::HopAndSpin(self, other, frame, 3, dtr);
    return result;
}
