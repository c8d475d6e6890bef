// The item label beside a player's interact prompt: the name of the item it
// would take, on a light box (items) or a dark one (artefacts) with an end
// cap, rendered into a surface of its own and drawn to the right of the
// prompt in the left part of the room, to its left in the right part.
#include <cstdint>

#include "game/AimingCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"

namespace ingame_button_text {

namespace var = game::var;
namespace builtin = game::builtin;

// Used with alpha 0 to clear the surface, so it leaves no visible white behind.
constexpr double kWhite = 16777215;
// Anything drawn past this width is cut off by the surface's edge, so the box, its cap and the
// text all have to fit in 200 pixels.
constexpr double kSurfaceWidth = 200;
constexpr double kLeftLayoutBelow = 272;  // from here on the label would run off the right edge
constexpr double kLeftAlign = 0, kMiddleAlign = 1;

// Packs a colour with red in the lowest byte, as GameMaker's drawing calls take it: Rgb(30, 30,
// 30) is 30 + 7680 + 1966080 = 1973790.
constexpr double Rgb(int32_t r, int32_t g, int32_t b) { return r + g * 256.0 + b * 65536.0; }

struct Colours {
    double box, text;
};
constexpr Colours kItemColours{Rgb(229, 230, 223), Rgb(55, 55, 53)};
constexpr Colours kArtefactColours{Rgb(30, 30, 30), Rgb(235, 234, 233)};

// The layout a language gets when the label is made: the tall scripts need
// a taller box.
struct Layout {
    // nh is the height of both surface and box. textLeft and textRight are the text's x inside the
    // surface for the left and right parts of the room, textY its y there, and surfY is how far
    // the whole label is raised above the instance's y.
    double nh, textLeft, textRight, textY, surfY;
    // Right and left name the end of the box the cap closes, not the part of the room: in the left
    // part the label uses a right cap.
    game::SpriteIndex itemRight, artefactRight, itemLeft, artefactLeft;  // the box's end caps
};
namespace label = game::sprite;
constexpr Layout kTallLayout{14, 4, 2, 13, 7, label::s_item_label_right_tall, label::s_artefact_label_right_tall,
                             label::s_item_label_left_tall, label::s_artefact_label_left_tall};
constexpr Layout kPlainLayout{9, 4, 3, 4, 5, label::s_item_label_right, label::s_artefact_label_right,
                              label::s_item_label_left, label::s_artefact_label_left};

bool TallScript(double language) {
    return script::Eq(language, 6) || script::Eq(language, 9) || script::Eq(language, 10);
}

// For builtins without arguments; Call below needs at least one to be useful and passes them on.
void Call0(CInstance* self, CInstance* other, const BuiltinRefEntry& f) {
    script::Value r;
    script::Builtin(self, other, r, f);
}

template <typename... A>
void Call(CInstance* self, CInstance* other, const BuiltinRefEntry& f, A&&... args) {
    script::Value r;
    script::Builtin(self, other, r, f, static_cast<A&&>(args)...);
}

}  // namespace ingame_button_text

// Copies the layout into the instance once. The draw script reads these copies and never the
// language, so a label keeps the layout it was made with.
ScriptValue* tsl_Script_IngameButtonTextCreate(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace ingame_button_text;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Stands for no surface yet; the first draw finds that it does not exist and makes one.
    Set(self, var::title_surf, -1);
    Write(self, var::item_name.slot, *Value(" "));
    Set(self, var::artefact, 0);
    frame.Line(2);
    const Layout& l = TallScript(GetGlobal(var::lan_number)) ? kTallLayout : kPlainLayout;
    Set(self, var::item_nh, l.nh);
    Set(self, var::item_text_offset_left, l.textLeft);
    Set(self, var::item_text_offset_right, l.textRight);
    Set(self, var::item_text_offset_y, l.textY);
    Set(self, var::surf_offset_y, l.surfY);
    Set(self, var::item_title_right, l.itemRight);
    Set(self, var::artefact_title_right, l.artefactRight);
    Set(self, var::item_title_left, l.itemLeft);
    Set(self, var::artefact_title_left, l.artefactLeft);
    return result;
}

// Measures the name, paints box, cap and text into the label's own surface, then draws that
// surface beside the prompt.
ScriptValue* tsl_Script_IngameButtonTextDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace ingame_button_text;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // The font must be set before string_width below, which measures with the current font.
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_small));
    Call(self, other, builtin::draw_set_halign, kLeftAlign);
    Call(self, other, builtin::draw_set_valign, kMiddleAlign);
    frame.Line(2);
    Value name;
    // A label whose name was never set shows nothing rather than failing.
    if (!Read(self, var::item_name.slot, *name) || name->Kind() == kKindUnset) name->SetString("");
    const double w = BuiltinReal(self, other, builtin::string_width, name);
    frame.Line(3);
    const double surface = Get(self, var::title_surf);
    const double nh = Get(self, var::item_nh);
    // GameMaker may drop a surface at any time, so its existence is tested at every draw and a
    // lost one is made again by the same branch.
    if (!Truth(BuiltinReal(self, other, builtin::surface_exists, surface))) {
        // The first frame only makes the surface: the label shows from the next one.
        const double made = BuiltinReal(self, other, builtin::surface_create, kSurfaceWidth, nh);
        Set(self, var::title_surf, made);
        Call(self, other, builtin::surface_set_target, made);
        Call(self, other, builtin::draw_clear_alpha, kWhite, 0);
        // The target must be given back before returning, or whatever draws next would land in
        // this surface.
        Call0(self, other, builtin::surface_reset_target);
        return result;
    }
    frame.Line(4);
    Call(self, other, builtin::surface_set_target, surface);
    // The label is repainted in full each time; without the clear, the end of a longer earlier
    // name would stay beside a shorter one.
    Call(self, other, builtin::draw_clear_alpha, kWhite, 0);
    const bool artefact = !Eq(Get(self, var::artefact), 0);
    const Colours& colours = artefact ? kArtefactColours : kItemColours;
    const double x = Get(self, var::x), y = Get(self, var::y) - Get(self, var::surf_offset_y);
    // At x 271 the label goes to the right of the prompt, at 272 to its left.
    const bool left = Lt(x, kLeftLayoutBelow);
    Call(self, other, builtin::draw_set_colour, colours.box);
    if (left) {
        // With a name 40 wide the box runs from 0 to 42 and the cap starts at 42.
        Call(self, other, builtin::draw_rectangle, 0, 0, w + 2, nh, 0);
        const double cap = Get(self, artefact ? var::artefact_title_right : var::item_title_right);
        Call(self, other, builtin::draw_sprite, cap, 0, w + 2, 0);
    } else {
        // Mirrored: the cap sits at 0 and the box starts at 3. With a name 40 wide it ends at 45,
        // and as the surface is drawn at x - 49, the box ends at x - 4, matching the gap of 4 on
        // the other side.
        Call(self, other, builtin::draw_rectangle, 3, 0, w + 5, nh, 0);
        const double cap = Get(self, artefact ? var::artefact_title_left : var::item_title_left);
        Call(self, other, builtin::draw_sprite, cap, 0, 0, 0);
    }
    Call(self, other, builtin::draw_set_colour, colours.text);
    const double textX = Get(self, left ? var::item_text_offset_left : var::item_text_offset_right);
    Call(self, other, builtin::draw_text, textX, Get(self, var::item_text_offset_y), name);
    // Has to come before draw_surface, which would otherwise draw the surface into itself instead
    // of onto the screen.
    Call0(self, other, builtin::surface_reset_target);
    Call(self, other, builtin::draw_surface, surface, left ? x + 4 : x - 9 - w, y);
    return result;
}

// A surface does not go away with the instance that made it, so it is freed here. The test covers
// a label destroyed before its first draw, whose title_surf is still -1, and a surface already
// lost.
ScriptValue* tsl_Script_IngameButtonTextDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double surface = Get(self, game::var::title_surf);
    if (Truth(BuiltinReal(self, other, game::builtin::surface_exists, surface)))
        ingame_button_text::Call(self, other, game::builtin::surface_free, surface);
    return result;
}

void tsl_Object_o_ingame_button_text_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    aiming::IngameButtonTextCreate(self, other);
}

void tsl_Object_o_ingame_button_text_Destroy_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    aiming::IngameButtonTextDestroy(self, other);
}

void tsl_Object_o_ingame_button_text_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    aiming::IngameButtonTextDraw(self, other);
}
