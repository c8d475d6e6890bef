// The radioactive donut line: a timer that plays one player slot's donut
// animation on the screen overlay, a quarter frame a step, and hides it
// before it would reach frame 7.
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace pickups_donut_line {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kController = game::object::o_MainController;
constexpr double kFrames = 7, kFrameSpeed = 0.25;
constexpr double kSlots = 4;  // player slots of the overlay's arrays

}  // namespace pickups_donut_line

ScriptValue* tsl_Script_ArtefactRadioactiveDonutLineCreate(CInstance* self, CInstance* other, ScriptValue* result,
                                                           int, ScriptValue**) {
    using namespace script;
    using namespace pickups_donut_line;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::current_frame, 0);
    Set(self, var::num, -1);
    return result;
}

ScriptValue* tsl_Script_ArtefactRadioactiveDonutLine(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**) {
    using namespace script;
    using namespace pickups_donut_line;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dtr = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double num = Get(self, var::num);
    // A num naming no player slot (none set yet, or out of range) leaves the
    // arrays alone.
    if (!(num >= 0 && num < kSlots)) return result;
    const int32_t slot = Real_ToInt32(num);
    frame.Line(4);
    const double next = Get(self, var::current_frame) + dtr * kFrameSpeed;
    if (Lt(next, kFrames)) {
        Set(self, var::current_frame, next);
        SetOf(kController, var::add_art_radioctive_donut_frame, next, slot);
    } else {
        frame.Line(5);
        SetOf(kController, var::add_art_radioctive_donut_show, 0, slot);
        Value r;
        Builtin(self, other, r, builtin::instance_destroy);
    }
    return result;
}
