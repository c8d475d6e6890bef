// The frog spit's burst on the ground where it lands: drawn at its own
// ground level, it plays its animation once and goes.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_InvFrogProjectileExplodeCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                       ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    Value r;
    Builtin(self, other, r, game::builtin::event_inherited);
    frame.Line(2);
    Set(self, var::pause_started, 0);
    frame.Line(3);
    Set(self, var::depth, -Get(self, var::y));
    frame.Line(4);
    Set(self, var::delta_image_speed, 0.2);
    return result;
}
