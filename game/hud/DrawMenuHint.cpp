// One button hint of a hint row: one or two button glyphs and a label with
// a black shadow, centred on its slot of the controller's hint row. The
// font, alignment and alpha are the caller's; only the colour is set, and
// it is left white.
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/HudCalls.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kSeparator = game::sprite::s_draw_menu_hint_separator;
constexpr double kSwitchConsole = 21;
constexpr double kBlack = 0, kWhite = 0xFFFFFF;

// An argument as a number; missing or of another kind, the fallback.
}  // namespace

ScriptValue* tsl_Script_DrawMenuHint(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                     ScriptValue** args) {
    const hud::DrawMenuHintParams params(argc, args);
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value label, r;
    if (params.label())
        label->CopyFrom(*params.label());
    else
        label->SetString("");
    // A form that is none of the three (or no number at all) draws nothing.
    const double form = script::NumberOr(params.form_value(), -1);
    const double glyph = script::NumberOr(params.glyph_value(), -4),
                 second = script::NumberOr(params.second_glyph_value(), -4);
    const double slot = script::NumberOr(params.slot_value(), 0);
    frame.Line(1);
    const double width = BuiltinReal(self, other, builtin::string_width, label);
    frame.Line(2);
    bool two = false;
    double first = glyph;
    if (Eq(form, 0)) {
        two = true;
    } else if (Eq(form, 1)) {
        first = second;
    } else if (Eq(form, 2)) {
        // The console with detachable halves shows both glyphs while both
        // kinds of grip are in use, else the glyph of the grip in use.
        const bool half = Eq(GetGlobal(var::switch_gamepad_half), 1);
        two = Eq(Get(self, var::os_type), kSwitchConsole) && half && Eq(GetGlobal(var::switch_gamepad_full), 1);
        first = !two && Eq(Get(self, var::os_type), kSwitchConsole) && half ? second : glyph;
    } else {
        return result;
    }
    frame.Line(3);
    const double w = width + (two ? 39 : 18);
    const double x0 = Get(self, var::ui_hints) * slot - std::floor(w * 0.5) + 2;
    const double y = Get(self, var::ui_hint_y);
    frame.Line(4);
    Builtin(self, other, r, builtin::draw_sprite, first, 0.0, x0, y);
    double labelX = x0 + 18;
    if (two) {
        Builtin(self, other, r, builtin::draw_sprite, kSeparator, 0.0, x0 + 18, y + 4);
        Builtin(self, other, r, builtin::draw_sprite, second, 0.0, x0 + 24, y);
        labelX = x0 + 42;
    }
    frame.Line(5);
    Builtin(self, other, r, builtin::draw_set_colour, kBlack);
    Builtin(self, other, r, builtin::draw_text, labelX, y + Get(self, var::font_hints_shadow), label);
    frame.Line(6);
    Builtin(self, other, r, builtin::draw_set_colour, kWhite);
    Builtin(self, other, r, builtin::draw_text, labelX, y + Get(self, var::font_hints_text), label);
    return result;
}
