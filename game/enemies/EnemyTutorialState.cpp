// The tutorial's practice target: it walks up and down a fixed band of the
// tutorial room at its roaming speed, turning only once it has passed the
// line ahead of it, so a new player has something to shoot.
#include "game/common/GameScript.h"

namespace enemies_tutorial_state {

// The band's turning lines in room pixels (y grows downward).
constexpr double kUpperLine = 156;
constexpr double kLowerLine = 220;
constexpr double kUp = 90;
constexpr double kDown = 270;

}  // namespace enemies_tutorial_state

ScriptValue* tsl_Script_EnemyTutorialState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace enemies_tutorial_state;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double dtr = Dtr();
    frame.Line(2);
    const double y = Get(self, var::y);
    if (Eq(Get(self, var::tutorial_up), 1)) {
        if (Lt(y, kUpperLine)) {
            Set(self, var::tutorial_up, 0);
            Set(self, var::dir, kDown);
        }
    } else if (Gt(y, kLowerLine)) {
        Set(self, var::tutorial_up, 1);
        Set(self, var::dir, kUp);
    }
    frame.Line(3);
    const double step = Get(self, var::enemy_roam_spd) * dtr, dir = Get(self, var::dir);
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, step, dir));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, step, dir));
    return result;
}
