// The sparks an ability lying in the world gives off: each rises, curves
// towards straight up, slows, spins, and once slow shrinks away.
#include <cmath>

#include "game/common/EffectCommon.h"

namespace ability_spark {

namespace var = game::var;
namespace builtin = game::builtin;

// Directions the spark may not start in: roughly downwards.
constexpr double kDownFrom = 240, kDownTo = 300;
constexpr double kUp = 90;
constexpr double kStraightEnough = 5;  // degrees off straight up at which it stops turning
constexpr double kTurn = 2;            // degrees a step
constexpr double kSlowing = 0.007, kSlowest = 0.05;
constexpr double kShrinkBelow = 0.2;   // speed under which it shrinks
constexpr double kShrink = 0.05;

// The picture: half of the sparks frame 0, a third frame 1, a twelfth each
// frames 2 and 3.
double Picture(CInstance* self, CInstance* other) {
    using namespace effect_common;
    const double pick = Irandom(self, other, 3);
    if (script::Eq(pick, 0)) return 1;
    if (script::Eq(pick, 1)) return IrandomRange(self, other, 1, 3);
    return 0;
}

}  // namespace ability_spark

ScriptValue* tsl_Script_AbilitySparkCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace effect_common;
    using namespace ability_spark;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::delta_image_speed, 0);
    frame.Line(4);
    Set(self, var::image_angle, Irandom(self, other, 359));
    frame.Line(5);
    Set(self, var::spd, RandomRange(self, other, 0.5, 0.6));
    frame.Line(6);
    // The size is drawn before the side: the operands of * are drawn in no set order.
    const double spin = RandomRange(self, other, 4, 8);
    Set(self, var::rot_spd, spin * BuiltinReal(self, other, builtin::choose, 1, -1));
    frame.Line(7);
    double dir = Irandom(self, other, 359);
    while (Ge(dir, kDownFrom) && Le(dir, kDownTo)) dir = Irandom(self, other, 359);
    Set(self, var::dir, dir);
    frame.Line(8);
    Set(self, var::dir_change, Ge(dir, 90) && Lt(dir, 270) ? -1 : 1);
    frame.Line(9);
    Set(self, var::image_index, ability_spark::Picture(self, other));
    return result;
}

ScriptValue* tsl_Script_AbilitySpark(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace ability_spark;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    double spd = Get(self, var::spd), dir = Get(self, var::dir);
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, spd * d, dir));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, spd * d, dir));
    frame.Line(4);
    // Not wrapped: the turn is measured, not the number.
    if (Gt(std::fabs(BuiltinReal(self, other, builtin::angle_difference, dir, kUp)), kStraightEnough))
        Set(self, var::dir, dir + kTurn * Get(self, var::dir_change) * d);
    frame.Line(5);
    // It never comes to a stop.
    if (Gt(spd - kSlowing * d, kSlowest)) {
        spd -= kSlowing * d;
        Set(self, var::spd, spd);
    }
    frame.Line(6);
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot_spd) * d);
    frame.Line(7);
    if (!Lt(spd, kShrinkBelow)) return result;
    const double scale = Get(self, var::image_xscale) - kShrink * d;
    if (Le(scale, 0)) {
        effect_common::Destroy(self, other);
        return result;
    }
    Set(self, var::image_xscale, scale);
    Set(self, var::image_yscale, scale);
    return result;
}
