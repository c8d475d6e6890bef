// The red forest's unbreakable plant sways on its own; its step is the
// shared pausable one, so the sway stops with the pause.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_RedForestSolidPlantCreate(CInstance* self, CInstance* other, ScriptValue* result,
                                                  int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, game::builtin::event_inherited);
    frame.Line(2);
    Set(self, game::var::delta_image_speed, 0.3);
    frame.Line(3);
    Set(self, game::var::pause_started, 0);
    return result;
}
