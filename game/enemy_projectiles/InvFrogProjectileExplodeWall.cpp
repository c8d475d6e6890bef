// The frog spit's burst on a wall, a shield or a player: drawn over what
// stands there, it plays its animation once and goes.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_InvFrogProjectileExplodeWallCreate(CInstance* self, CInstance* other, ScriptValue* result,
                                                           int, ScriptValue**) {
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
    Set(self, var::depth, -Get(self, var::y) - 20);
    frame.Line(4);
    Set(self, var::delta_image_speed, 0.2);
    return result;
}
