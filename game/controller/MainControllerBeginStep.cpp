// The frame-time factor: how many sixtieths of a second the last frame took,
// capped at three so a long hitch slows the game down instead of letting
// everything jump; a frame of no time gives 0 (nothing moves that frame).
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_MainControllerBeginStep(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // The division first, then the product, so the factor rounds as the
    // formula is written.
    const double perMicrosecond = GetGlobal(var::qf_speed) / 1000000.0;
    frame.Line(2);
    const double product = perMicrosecond * Get(self, var::delta_time);
    frame.Line(3);
    SetGlobal(var::dtr, BuiltinReal(self, other, game::builtin::min, product, 3.0));
    return result;
}
