// The door's opening animation is over: it holds the open frame and puffs
// smoke downwards (the final boss's door stays clean).
#include "game/common/GameScript.h"

// Stops the animation DoorAlarm0 started, since a sprite left running would loop and reach this
// event again. The frame is then set by hand, because the animation has just run past its end.
ScriptValue* tsl_Script_DoorEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::delta_image_speed, 0);
    frame.Line(2);
    Set(self, var::image_index, 4);
    frame.Line(3);
    if (Eq(Get(self, var::final_boss_level), 0)) {
        const double n = BuiltinReal(self, other, builtin::irandom_range, 2, 4);
        const double x = Get(self, var::x) + 15, y = Get(self, var::y) + 15;
        for (double i = 0; Lt(i, n); ++i) {
            const double s = BuiltinReal(self, other, builtin::instance_create_depth, x, y, -999, kSmokeSmall);
            SetOf(int32_t(s), var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.3, 0.6));
            // In GameMaker 270 points down the screen, so each of the two to four puffs heads
            // somewhere between 230 and 310.
            SetOf(int32_t(s), var::smoke_dir, 270 + BuiltinReal(self, other, builtin::irandom_range, -40, 40));
        }
    }
    return result;
}
