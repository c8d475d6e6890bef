// The screen shake: a request's amplitude turns into whole-pixel view
// offsets, drawn afresh at the controller's pace and falling by the decay at
// each renewal until nothing is left.
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_ScreenShake(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // With the option off a request waits: the amplitude is not used up.
    if (Ne(GetGlobal(var::screen_shake), 1)) return result;
    frame.Line(2);
    if (Gt(GetGlobal(var::ss_amp), 0)) {
        const double step = Dtr();
        Set(self, var::ss_frame_current, Get(self, var::ss_frame_current) + step);
        if (Ge(Get(self, var::ss_frame_current), Get(self, var::ss_frame))) {
            const double amp = GetGlobal(var::ss_amp);
            const auto offset = [&] {
                return BuiltinReal(self, other, builtin::round, BuiltinReal(self, other, builtin::random_range, -amp, amp));
            };
            Set(self, var::screen_shake_x, offset());
            Set(self, var::screen_shake_y, offset());
            // At or below the nominal speed a renewal loses the whole decay, not a part of it.
            const double decay = GetGlobal(var::ss_f);
            SetGlobal(var::ss_amp, amp - (Gt(step, 1) ? decay * step : decay));
            Set(self, var::ss_frame_current, 0);
        }
    } else {
        frame.Line(3);
        // The last renewal's offsets have stood one step; now they go.
        Set(self, var::screen_shake_x, 0);
        Set(self, var::screen_shake_y, 0);
        Set(self, var::ss_frame_current, 0);
    }
    frame.Line(4);
    if (Lt(GetGlobal(var::ss_amp), 0)) SetGlobal(var::ss_amp, 0);
    return result;
}
