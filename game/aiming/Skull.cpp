// The skull over a dead player: it pops up with an overshoot, settles, rises
// slowly while it sways, and after about a hundred steps shrinks away. It is
// left where it was made; nothing reads it.
#include "game/AimingCalls.h"
#include "game/common/GameScript.h"

namespace skull_marker {

// It shrinks out once this old (in steps at dtr 1).
constexpr double kHold = 100;
// Still popping in below this age.
constexpr double kPopIn = 7;

}  // namespace skull_marker

ScriptValue* tsl_Script_SkullCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::speed_y, 0.2);
    Set(self, var::frame, 0);
    // It starts unseen and grows.
    frame.Line(3);
    Set(self, var::image_xscale, 0);
    Set(self, var::image_yscale, 0);
    return result;
}

ScriptValue* tsl_Script_Skull(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace here = skull_marker;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double age = Get(self, var::frame) + d;
    Set(self, var::frame, age);
    frame.Line(4);
    Set(self, var::y, Get(self, var::y) - Get(self, var::speed_y) * d);
    frame.Line(5);
    // 0.0833 as it stands, not a twelfth: the sway's period is its own. The
    // cosine is the built-in's, in float and snapped.
    Set(self, var::x, Get(self, var::x) - BuiltinReal(self, other, game::builtin::cos, age * 0.0833) * 0.4 * d);
    frame.Line(6);
    double scale = Get(self, var::image_xscale);
    if (Lt(age, here::kHold)) {
        if (Lt(age, here::kPopIn)) scale += 0.2 * d;
        else if (Gt(scale - 0.1 * d, 1)) scale -= 0.1 * d;
        else scale = 1;
        Set(self, var::image_xscale, scale);
        Set(self, var::image_yscale, scale);
        return result;
    }
    frame.Line(7);
    if (Gt(scale - 0.2 * d, 0.2)) {
        Set(self, var::image_xscale, scale - 0.2 * d);
        Set(self, var::image_yscale, scale - 0.2 * d);
        return result;
    }
    Value r;
    Builtin(self, other, r, game::builtin::instance_destroy);
    return result;
}

void tsl_Object_o_skull_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    aiming::SkullCreate(self, other);
}

void tsl_Object_o_skull_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    aiming::Skull(self, other);
}
