// A flake of the enigma's black fire: it rises from the hero, sways, shrinks
// after its first moments and is gone at its age limit or when it has
// shrunk to almost nothing.
#include "game/common/GameScript.h"

namespace enigma_fire {
constexpr double kFrameMax = 70;     // its age limit
constexpr double kScaleFrame = 10;   // the age it starts shrinking at
constexpr double kSmallest = 0.1;
constexpr double kSwayRate = 0.1, kSway = 2;
}  // namespace enigma_fire

ScriptValue* tsl_Script_EnigmaFireCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace here = enigma_fire;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::spd, BuiltinReal(self, other, builtin::random_range, 0.35, 0.55));
    frame.Line(4);
    // Upwards, give or take twenty degrees.
    Set(self, var::dir, BuiltinReal(self, other, builtin::irandom_range, 70, 110));
    frame.Line(5);
    Set(self, var::frame, 0);
    frame.Line(6);
    Set(self, var::frame_max, here::kFrameMax);
    frame.Line(7);
    Set(self, var::rnd_num, BuiltinReal(self, other, builtin::irandom, 360));
    frame.Line(8);
    const double scale = BuiltinReal(self, other, builtin::random_range, 0.4, 1);
    Set(self, var::scale, scale);
    Set(self, var::image_xscale, scale);
    Set(self, var::image_yscale, scale);
    frame.Line(9);
    Set(self, var::image_angle, BuiltinReal(self, other, builtin::irandom, 360));
    frame.Line(10);
    Set(self, var::scale_frame, here::kScaleFrame);
    frame.Line(11);
    Set(self, var::scale_down, BuiltinReal(self, other, builtin::random_range, 0.01, 0.03));
    return result;
}

ScriptValue* tsl_Script_EnigmaFire(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace here = enigma_fire;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    Value r;
    frame.Line(3);
    const double age = Get(self, var::frame) + d;
    if (!Lt(age, Get(self, var::frame_max))) {
        Builtin(self, other, r, builtin::instance_destroy);
        return result;
    }
    frame.Line(4);
    Set(self, var::frame, age);
    frame.Line(5);
    const double spd = Get(self, var::spd), dir = Get(self, var::dir);
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, spd * d, dir));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, spd * d, dir));
    frame.Line(6);
    if (Ge(age, Get(self, var::scale_frame))) {
        // It never shrinks to nothing: below the smallest size it goes instead.
        const double scale = Get(self, var::scale) - Get(self, var::scale_down) * d;
        if (Gt(scale, here::kSmallest)) {
            Set(self, var::scale, scale);
            Set(self, var::image_xscale, scale);
            Set(self, var::image_yscale, scale);
        } else {
            Builtin(self, other, r, builtin::instance_destroy);
        }
    }
    frame.Line(7);
    // The sine of radians: a sway of about 63 steps.
    const double sway = BuiltinReal(self, other, builtin::sin, age * here::kSwayRate + Get(self, var::rnd_num));
    Set(self, var::dir, dir + sway * here::kSway * d);
    return result;
}
