// The mark of the red forest boss's next attack: a star of five red lines
// along the crystals' lines that shrinks away in half a second.
#include "game/bosses/RedForestBossPieces.h"

namespace redforest_indicator {

using namespace redforest_pieces;

// Count and angle belong together: 5 lines times 72 degrees make the full 360. Another count needs
// another angle, or the star gets a gap or overlapping lines.
constexpr double kLines = 5, kLineApart = 72, kLineLength = 200, kLineAlpha = 0.4;
// 0xFFFFFF, the colour that drawing is set back to after the lines.
constexpr double kWhite = 16777215;

// For drawing calls with a single argument; their return value is dropped.
inline void Draw(CInstance* self, CInstance* other, const BuiltinRefEntry& f, double a) {
    script::Value r;
    script::Builtin(self, other, r, f, a);
}

}  // namespace redforest_indicator

// Leaves the mark switched off: Step and Draw both return early until something sets on to 1.
ScriptValue* tsl_Script_RedForestBossIndicatorCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                     ScriptValue**) {
    using namespace script;
    using namespace redforest_indicator;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::size, 15);
    Set(self, var::size_max, 15);
    // Taken off once per step and scaled by Dtr(): at a factor of 1, 15 / 0.5 gives 30 steps.
    Set(self, var::size_spd, 0.5);
    Set(self, var::dir, 0);
    Set(self, var::on, 0);
    return result;
}

ScriptValue* tsl_Script_RedForestBossIndicator(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    using namespace redforest_indicator;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (!Eq(Get(self, var::on), 1)) return result;
    // Thinner each step, and gone once nothing would be left.
    const double size = Get(self, var::size) - Get(self, var::size_spd) * d;
    // Strictly above zero: at 0.5 left and a factor of 1 the result is 0, which ends the mark
    // instead of keeping a line of no width.
    if (Gt(size, 0)) {
        Set(self, var::size, size);
    } else {
        // Size stays at 0 afterwards, so showing the mark again takes size, on and visible
        // together; with on alone, the next unpaused step would land here again.
        Set(self, var::size, 0);
        Set(self, var::on, 0);
        Set(self, var::visible, 0);
    }
    return result;
}

ScriptValue* tsl_Script_RedForestBossIndicatorDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**) {
    using namespace script;
    using namespace redforest_indicator;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Its own sprite is never drawn, only the lines while it is on.
    if (!Eq(Get(self, var::on), 1)) return result;
    frame.Line(2);
    // Alpha and colour are global drawing state, so setting them once covers all five lines.
    Draw(self, other, builtin::draw_set_alpha, kLineAlpha);
    frame.Line(3);
    Draw(self, other, builtin::draw_set_colour, BuiltinReal(self, other, builtin::make_colour_rgb, 210, 96, 112));
    frame.Line(4);
    const double x = Get(self, var::x), y = Get(self, var::y), dir = Get(self, var::dir), size = Get(self, var::size);
    for (int32_t k = 0; k < int32_t(kLines); ++k) {
        // With dir 0 the lines point to 0, 72, 144, 216 and 288 degrees. GameMaker counts
        // counterclockwise with y growing downwards, so the line at 72 ends about 62 px right of
        // and 190 px above the centre.
        const double way = dir + kLineApart * k;
        const double ex = x + BuiltinReal(self, other, builtin::lengthdir_x, kLineLength, way);
        const double ey = y + BuiltinReal(self, other, builtin::lengthdir_y, kLineLength, way);
        Value r;
        Builtin(self, other, r, builtin::draw_line_width, x, y, ex, ey, size);
    }
    frame.Line(5);
    // Back to white and opaque, or whatever is drawn next would come out red and faint.
    Draw(self, other, builtin::draw_set_colour, kWhite);
    Draw(self, other, builtin::draw_set_alpha, 1);
    return result;
}
