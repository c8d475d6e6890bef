// The swamp's butterflies: ambient life that circles over the play field on a
// curve of its own and, once its curve carries it out of the field, turns
// once straight back towards a fresh point inside. Their draws come from the
// engine's generator: only how many there are follows the run seed.
#include <cmath>

#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace swamp_butterfly {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kLeft = 20, kRight = 520, kTop = 20, kBottom = 310;  // the play field
constexpr double kAnimation = 0.3;
constexpr double kLastFrame = 3;
constexpr double kSpeed = 0.3;
constexpr double kMinTurn = 0.15, kMaxTurn = 0.3;

using effect_common::IrandomRange;

// A fresh point inside the field, and the heading towards it.
inline void Aim(CInstance* self, CInstance* other, double x, double y) {
    using namespace script;
    const double px = IrandomRange(self, other, kLeft, kRight);
    const double py = IrandomRange(self, other, kTop, kBottom);
    Set(self, var::point_x, px);
    Set(self, var::point_y, py);
    Set(self, var::dir, BuiltinReal(self, other, builtin::point_direction, x, y, px, py));
}

}  // namespace swamp_butterfly

ScriptValue* tsl_Script_SwampButterflyCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace swamp_butterfly;
    result->SetReal(0.0);
    Frame frame(__func__);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    const double x = IrandomRange(self, other, kLeft, kRight);
    Set(self, var::x, x);
    const double y = IrandomRange(self, other, kTop, kBottom);
    Set(self, var::y, y);
    frame.Line(4);
    Set(self, var::delta_image_speed, kAnimation);
    Set(self, var::image_index, BuiltinReal(self, other, builtin::irandom, kLastFrame));
    frame.Line(5);
    Set(self, var::spd, kSpeed);
    frame.Line(6);
    const double sense = BuiltinReal(self, other, builtin::choose, -1.0, 1.0);
    Set(self, var::dir_spd, sense * BuiltinReal(self, other, builtin::random_range, kMinTurn, kMaxTurn));
    frame.Line(7);
    Set(self, var::col, 0);
    frame.Line(8);
    Aim(self, other, x, y);
    return result;
}

ScriptValue* tsl_Script_SwampButterfly(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace swamp_butterfly;
    result->SetReal(0.0);
    Frame frame(__func__);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    double x = Get(self, var::x), y = Get(self, var::y);
    if (Ge(x, kLeft) && Le(x, kRight) && Ge(y, kTop) && Le(y, kBottom)) {
        Set(self, var::col, 0);
    } else if (Eq(Get(self, var::col), 0)) {
        // Out of the field: one re-aim, then it keeps what its turning gives
        // until it has been inside again.
        Aim(self, other, x, y);
        Set(self, var::col, 1);
    }
    frame.Line(4);
    const double spd = Get(self, var::spd);
    double dir = Get(self, var::dir);
    x += BuiltinReal(self, other, builtin::lengthdir_x, spd * d, dir);
    Set(self, var::x, x);
    y += BuiltinReal(self, other, builtin::lengthdir_y, spd * d, dir);
    Set(self, var::y, y);
    frame.Line(5);
    dir += Get(self, var::dir_spd) * d;
    // The remainder keeps its sign: a butterfly turning clockwise flies on a negative heading.
    Set(self, var::dir, std::fmod(dir, 360.0));
    return result;
}
