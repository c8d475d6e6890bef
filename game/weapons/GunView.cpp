// The gun view (o_gun_view): a newly taken weapon's outline that rises while
// it turns upright and swells, rests, then shrinks away and goes. Every
// change follows the frame time; nothing moves while the game is paused.
#include "game/WeaponsCalls.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;

constexpr double kStartAngle = 100;
constexpr double kTurn = 10;       // degrees a step
constexpr double kUpright = 10;    // below this the view snaps upright
constexpr double kRise = 0.5;      // pixels a step
constexpr double kSwellUntil = 70; // the view swells while turned further than this
constexpr double kSwell = 0.2, kSettle = 0.1;
constexpr double kRest = 40;       // steps before it vanishes
constexpr double kShrinkX = 0.3, kShrinkY = 0.2, kSmallest = 0.1;

}  // namespace

ScriptValue* tsl_Script_GunViewCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::gun_view_frame, 0);
    frame.Line(4);
    Set(self, var::image_angle, kStartAngle);
    return result;
}

ScriptValue* tsl_Script_GunView(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double t = Dtr();
    Value r;
    if (HeldByPause(self, other, frame)) return result;
    Set(self, var::gun_view_frame, Get(self, var::gun_view_frame) + t);
    frame.Line(3);
    const double angle = Get(self, var::image_angle);
    if (Lt(angle - kTurn * t, kUpright)) {
        Set(self, var::image_angle, 0);
    } else {
        Set(self, var::image_angle, angle - kTurn * t);
        Set(self, var::y, Get(self, var::y) - kRise * t);
        const double scale = Get(self, var::image_xscale);
        if (Gt(Get(self, var::image_angle), kSwellUntil))
            Set(self, var::image_xscale, scale + kSwell * t);
        else if (Gt(scale - kSettle * t, 1))
            Set(self, var::image_xscale, scale - kSettle * t);
        else
            Set(self, var::image_xscale, 1);
        Set(self, var::image_yscale, Get(self, var::image_xscale));
    }
    frame.Line(4);
    if (Gt(Get(self, var::gun_view_frame), kRest)) {
        const double scale = Get(self, var::image_xscale);
        if (Le(scale - kShrinkX * t, kSmallest)) {
            Builtin(self, other, r, game::builtin::instance_destroy);
        } else {
            Set(self, var::image_xscale, scale - kShrinkX * t);
            Set(self, var::image_yscale, Get(self, var::image_yscale) - kShrinkY * t);
        }
    }
    return result;
}

void tsl_Object_o_gun_view_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    weapons::GunViewCreate(self, other);
}

void tsl_Object_o_gun_view_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    weapons::GunView(self, other);
}
