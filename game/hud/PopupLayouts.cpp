// The popup's two control pages: the keyboard layout (every action with the
// key bound to it, in a column played with the mouse and one played without,
// the cursor's cell lit and, while a new key is awaited, the prompt on its
// key) and the controller layout (the gamepad with six actions beside it).
// They only draw what the popup logic and the key bindings leave; nothing is
// kept between frames.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/common/GameText.h"
#include "game/hud/HudParts.h"

namespace popup_layouts {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kLeft = 0, kCentre = 1, kRight = 2, kMiddle = 1;
constexpr double kWhite = 0xFFFFFF;
constexpr double kKeyFont = 0;  // the game's first font draws the key names

constexpr double Rgb(int r, int g, int b) { return double(r | (g << 8) | (b << 16)); }
constexpr double kLabel = Rgb(43, 40, 37);

constexpr double kKeysPage = game::sprite::s_popup_layouts_keys_page,
                 kPadsPage = game::sprite::s_popup_layouts_pads_page;
constexpr double kFireButton = game::sprite::s_popup_layouts_fire_button,
                 kAbilityButton = game::sprite::s_popup_layouts_ability_button;  // the mouse's, in the left column
constexpr double kCellFrame = game::sprite::s_popup_layouts_cell_frame;

// The grid: row r's centre on 52 + 17 r, the no-mouse column 138 right of the
// mouse column, the pages' pictures and the cell frame at (6, 45).
constexpr double kPageX = 6, kPageY = 45;
constexpr double kRowY = 52, kRowStep = 17, kColumnStep = 138;
constexpr double kLabelX = 10, kKeyX = 124;
constexpr double kHeadingX = 215, kHeadingWidth = 137;
constexpr double kLabelWidth = 96, kKeyWidth = 96, kKeyLineStep = 8;
constexpr double kPadLabelWidth = 74;

// The mouse column's labels by row, then the no-mouse column's from row 1;
// row 0 of the no-mouse column is its heading.
constexpr const char* kMouseLabels[7] = {"interact", "move_up", "move_down", "move_left",
                                         "move_right", "fire", "ability"};
constexpr const char* kNoMouseLabels[7] = {nullptr, "aim_up", "aim_down", "aim_left",
                                           "aim_right", "fire", "ability"};
// The key names by row: the mouse column's fire and ability are the mouse's
// buttons, drawn as pictures; the no-mouse column has no key on its heading.
const VariableRefEntry* const kMouseKeys[5] = {&var::bind_text_action, &var::bind_text_up, &var::bind_text_down,
                                               &var::bind_text_left, &var::bind_text_right};
const VariableRefEntry* const kNoMouseKeys[7] = {nullptr,
                                                 &var::bind_text_aim_up,
                                                 &var::bind_text_aim_down,
                                                 &var::bind_text_aim_left,
                                                 &var::bind_text_aim_right,
                                                 &var::bind_text_nmm_fire,
                                                 &var::bind_text_nmm_ability};

// The controller page's labels: the right-aligned ones left of the pad, then
// the left-aligned ones right of it, each on its row.
constexpr const char* kPadLeftLabels[3] = {"ability", "movement", "pause"};
constexpr const char* kPadRightLabels[3] = {"fire", "fire_dir", "interact"};

double RowY(double y, int32_t r) { return y + kRowY + kRowStep * r; }

// The language's text under `key`, wrapped at `width` with lines `step` apart.
void Label(CInstance* self, CInstance* other, double x, double y, const char* key, double step, double width) {
    script::Value text;
    script::LanguageText(self, other, key, text);
    hud::Call(self, other, builtin::draw_text_ext, x, y, text, step, width);
}

// A key name as the bindings left it, unshifted by the language's offset.
void KeyName(CInstance* self, CInstance* other, double x, double y, const VariableRefEntry& name) {
    script::Value text;
    script::Read(self, name.slot, *text);
    hud::Call(self, other, builtin::draw_text_ext, x, y, text, kKeyLineStep, kKeyWidth);
}

}  // namespace popup_layouts

namespace hud {

void PopupKeyboard(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace popup_layouts;
    const double x = Get(self, var::popup_stone_x), y = Get(self, var::popup_stone_y_current);
    const double shift = Get(self, var::popup_text_offset);
    Call(self, other, builtin::draw_sprite, kKeysPage, 0, x + kPageX, y + kPageY);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_small));
    Call(self, other, builtin::draw_set_valign, kMiddle);
    Call(self, other, builtin::draw_set_halign, kLeft);
    Call(self, other, builtin::draw_set_colour, kLabel);
    const double lineStep = GetGlobal(var::font_small_lh);
    for (int32_t r = 0; r < 7; ++r)
        Label(self, other, x + kLabelX, RowY(y, r) + shift, kMouseLabels[r], lineStep, kLabelWidth);
    for (int32_t r = 1; r < 7; ++r)
        Label(self, other, x + kLabelX + kColumnStep, RowY(y, r) + shift, kNoMouseLabels[r], lineStep, kLabelWidth);
    Call(self, other, builtin::draw_set_halign, kCentre);
    Label(self, other, x + kHeadingX, RowY(y, 0) + shift, "no_mouse_mode", lineStep, kHeadingWidth);
    Call(self, other, builtin::draw_set_colour, kWhite);
    Call(self, other, builtin::draw_set_font, kKeyFont);
    for (int32_t r = 0; r < 5; ++r) KeyName(self, other, x + kKeyX, RowY(y, r), *kMouseKeys[r]);
    for (int32_t r = 1; r < 7; ++r) KeyName(self, other, x + kKeyX + kColumnStep, RowY(y, r), *kNoMouseKeys[r]);
    // A pixel below their rows' centres.
    Call(self, other, builtin::draw_sprite, kFireButton, 0, x + kKeyX, RowY(y, 5) + 1);
    Call(self, other, builtin::draw_sprite, kAbilityButton, 0, x + kKeyX, RowY(y, 6) + 1);
    // The menu row below the grid ("back") takes no frame.
    const double row = GetGlobal(var::popup_index);
    if (!Lt(row, Get(self, var::popup_menu_index_count))) return;
    const double column = GetGlobal(var::popup_h_index);
    Call(self, other, builtin::draw_sprite, kCellFrame, 0, x + kPageX + kColumnStep * column,
         y + kPageY + kRowStep * row);
    if (!Eq(GetGlobal(var::waiting_key), 1)) return;
    Call(self, other, builtin::draw_sprite, Get(self, var::rebind_key_sprite), Get(self, var::rebind_key_frame),
         x + kKeyX + kColumnStep * column, y + kRowY + kRowStep * row);
}

void PopupController(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace popup_layouts;
    const double x = Get(self, var::popup_stone_x), y = Get(self, var::popup_stone_y_current);
    const double shift = Get(self, var::popup_text_offset);
    Call(self, other, builtin::draw_sprite, kPadsPage, 0, x + kPageX, y + kPageY);
    Call(self, other, builtin::draw_sprite, Get(self, var::controller_layout), 0, x + Get(self, var::con_lay_scheme_x),
         y + Get(self, var::con_lay_scheme_y));
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_small));
    Call(self, other, builtin::draw_set_valign, kMiddle);
    Call(self, other, builtin::draw_set_colour, kLabel);
    const double lineStep = GetGlobal(var::font_small_lh);
    Call(self, other, builtin::draw_set_halign, kRight);
    const double leftEnd = x + Get(self, var::con_lay_x, 0);
    for (int32_t k = 0; k < 3; ++k)
        Label(self, other, leftEnd, y + Get(self, var::con_lay_y, k) + shift, kPadLeftLabels[k], lineStep,
              kPadLabelWidth);
    Call(self, other, builtin::draw_set_halign, kLeft);
    const double rightStart = x + Get(self, var::con_lay_x, 1);
    for (int32_t k = 0; k < 3; ++k)
        Label(self, other, rightStart, y + Get(self, var::con_lay_y, k) + shift, kPadRightLabels[k], lineStep,
              kPadLabelWidth);
}

}  // namespace hud
