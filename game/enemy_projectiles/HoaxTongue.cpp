// The tongue a hoax shoots out: only its looks live here. The enemy that
// made it moves its tip and keeps its bends; the tongue draws itself as one
// thick line from the mouth through every bend to the tip, the tip's picture
// on top.
#include <cstdint>

#include "game/common/GameScript.h"

namespace hoax_tongue {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kRed = 48, kGreen = 37, kBlue = 72;  // a dark, bruised purple
constexpr double kWidth = 3;

}  // namespace hoax_tongue

ScriptValue* tsl_Script_HoaxTongueCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace hoax_tongue;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    Value r;
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Set(self, var::pause_started, 0);
    Set(self, var::start_x, 0);
    Set(self, var::start_y, 0);
    Set(self, var::parts, 0);
    Set(self, var::part, 0, Element(0, 0));
    Set(self, var::part, 0, Element(0, 1));
    Set(self, var::t_color, BuiltinReal(self, other, builtin::make_colour_rgb, kRed, kGreen, kBlue));
    return result;
}

ScriptValue* tsl_Script_HoaxTongueDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace hoax_tongue;
    Frame frame(__func__);
    result->SetReal(0);
    Value r;
    const double colour = Get(self, var::t_color);
    const double parts = Get(self, var::parts);
    frame.Line(1);
    // Each stretch starts where the last one ended; so the line to the tip
    // starts at corner `parts`, and at the mouth when there is no corner.
    double fromX = Get(self, var::start_x), fromY = Get(self, var::start_y);
    for (int32_t i = 0; Le(i, parts); ++i) {
        const double toX = Get(self, var::part, Element(i, 0)), toY = Get(self, var::part, Element(i, 1));
        Builtin(self, other, r, builtin::draw_line_width_colour, fromX, fromY, toX, toY, kWidth, colour, colour);
        fromX = toX;
        fromY = toY;
    }
    frame.Line(2);
    Builtin(self, other, r, builtin::draw_line_width_colour, fromX, fromY, Get(self, var::x), Get(self, var::y), kWidth,
            colour, colour);
    frame.Line(3);
    Builtin(self, other, r, builtin::draw_self);
    return result;
}
