// The wobble of the dead players' skulls on the panels: two sines of the
// engine clock with different periods, so every skull moves in step and the
// offsets depend only on the time, not on how often they are computed. The
// sines are the built-in's, in float precision.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_UISkullCalculate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0.0);
    const double now = Get(self, var::current_time);
    frame.Line(2);
    Set(self, var::ui_skull_x, BuiltinReal(self, other, builtin::sin, now / 450) * 5);
    frame.Line(3);
    Set(self, var::ui_skull_y, BuiltinReal(self, other, builtin::sin, now / 650) * 1.5);
    return result;
}
