// A scrap a charging ravel throws off: it glides off at its own angle and
// size, slowing and shrinking, and is gone at a tenth of its size. It only
// shows; it touches nothing.
#include "game/common/GameScript.h"

namespace ravel_part {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kSmallest = 0.7, kLargest = 1;
constexpr double kSlowest = 0.5, kFastest = 1.5;
constexpr double kSlowDownLeast = 0.95, kSlowDownMost = 0.97;
constexpr double kShrinkLeast = 0.93, kShrinkMost = 0.97;
constexpr double kGoneAt = 0.1;

// The move's offsets in single precision, from single-precision arguments.
inline double Offset(CInstance* self, CInstance* other, const BuiltinRefEntry& fn, double length, double dir) {
    const double offset = script::BuiltinReal(self, other, fn, double(float(length)), double(float(dir)));
    return double(float(offset));
}

}  // namespace ravel_part

ScriptValue* tsl_Script_RavelPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace ravel_part;
    Frame frame(__func__);
    result->SetReal(0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::image_angle, BuiltinReal(self, other, builtin::irandom, 359));
    frame.Line(4);
    Set(self, var::image_xscale, BuiltinReal(self, other, builtin::random_range, kSmallest, kLargest));
    Set(self, var::image_yscale, Get(self, var::image_xscale));
    frame.Line(5);
    Set(self, var::dir, BuiltinReal(self, other, builtin::irandom, 359));
    frame.Line(6);
    Set(self, var::spd, BuiltinReal(self, other, builtin::random_range, kSlowest, kFastest));
    frame.Line(7);
    Set(self, var::slow_down_spd, BuiltinReal(self, other, builtin::random_range, kSlowDownLeast, kSlowDownMost));
    frame.Line(8);
    Set(self, var::scale_down_spd, BuiltinReal(self, other, builtin::random_range, kShrinkLeast, kShrinkMost));
    return result;
}

ScriptValue* tsl_Script_RavelPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace ravel_part;
    Frame frame(__func__);
    result->SetReal(0);
    const double dt = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double spd = Get(self, var::spd), dir = Get(self, var::dir);
    Set(self, var::x, Get(self, var::x) + Offset(self, other, builtin::lengthdir_x, spd * dt, dir));
    Set(self, var::y, Get(self, var::y) + Offset(self, other, builtin::lengthdir_y, spd * dt, dir));
    frame.Line(4);
    Set(self, var::spd, spd * BuiltinReal(self, other, builtin::power, Get(self, var::slow_down_spd), dt));
    frame.Line(5);
    Set(self, var::image_xscale,
        Get(self, var::image_xscale) * BuiltinReal(self, other, builtin::power, Get(self, var::scale_down_spd), dt));
    Set(self, var::image_yscale, Get(self, var::image_xscale));
    frame.Line(6);
    if (Le(Get(self, var::image_xscale), kGoneAt)) {
        Value r;
        Builtin(self, other, r, builtin::instance_destroy);
    }
    return result;
}
