// One item description on the GUI's bottom centre, with the font and
// alignments the caller set: in co-op either the black box of a row or the
// row's text in the player's colour, for one player the box and its white
// text together on the bottom row. The rows' places are the controller's.
#include <cmath>

#include "game/HudCalls.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kCentreX = 240;
constexpr double kBlack = 0, kWhite = 0xFFFFFF;

constexpr double Rgb(int32_t r, int32_t g, int32_t b) { return r | (g << 8) | (b << 16); }
// The players' text colours, by slot.
constexpr double kSlotColours[4] = {Rgb(250, 59, 105), Rgb(78, 164, 242), Rgb(148, 224, 72), Rgb(255, 229, 61)};

// The box 8 wider than the text, rounded up to an even width, centred.
void Box(CInstance* self, CInstance* other, const ScriptValue& text, double top, double bottom) {
    script::Value r;
    script::Builtin(self, other, r, builtin::draw_set_colour, kBlack);
    const double h = std::ceil((script::BuiltinReal(self, other, builtin::string_width, text) + 8) * 0.5);
    script::Builtin(self, other, r, builtin::draw_rectangle, kCentreX - h, top, kCentreX + h, bottom, 0);
}

}  // namespace

// (text, row, player slot, box): the row, the slot and the box flag count
// only in co-op; a slot outside 0 to 3 leaves the colour as it was.
ScriptValue* tsl_Script_ItemDescription(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                        ScriptValue** args) {
    const hud::ItemDescriptionParams params(argc, args);
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value missing, r;
    const ScriptValue& text = params.text() ? *params.text() : missing.Get();
    frame.Line(1);
    if (Gt(GetGlobal(var::players), 1)) {
        const double row = script::NumberOr(params.row_value(), 0);
        frame.Line(2);
        if (Eq(script::NumberOr(params.box_value(), 0), 1)) {
            frame.Line(3);
            Box(self, other, text, Get(self, var::item_des_y1) - Get(self, var::item_des_coop_offset1) * row,
                Get(self, var::item_des_y2) - Get(self, var::item_des_coop_offset2) * row);
            return result;
        }
        frame.Line(4);
        const double slot = script::NumberOr(params.slot_value(), -1);
        for (int32_t k = 0; k < 4; ++k)
            if (Eq(slot, k)) Builtin(self, other, r, builtin::draw_set_colour, kSlotColours[k]);
        frame.Line(5);
        Builtin(self, other, r, builtin::draw_text, kCentreX,
                Get(self, var::item_bottom_des_y) - Get(self, var::item_des_coop_offset1) * row, text);
        return result;
    }
    frame.Line(6);
    Box(self, other, text, Get(self, var::item_des_y1), Get(self, var::item_des_y2));
    frame.Line(7);
    Builtin(self, other, r, builtin::draw_set_colour, kWhite);
    Builtin(self, other, r, builtin::draw_text, kCentreX, Get(self, var::item_bottom_des_y), text);
    return result;
}
