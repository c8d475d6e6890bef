// The animation end of every one-shot effect: the effect is gone once its
// animation has played through.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_AnimationEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Value r;
    Builtin(self, other, r, game::builtin::instance_destroy);
    return result;
}
