// The popup and pause panel: the frame (dimmed screen, stone, title, menu
// rows), then the content the popup shows, then its hint row.
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/common/GameText.h"
#include "game/common/SelectedPlate.h"
#include "game/hud/HudParts.h"

namespace hud_popup {

namespace var = game::var;
namespace builtin = game::builtin;
using hud::Call;

constexpr double kLogPicture = game::sprite::s_hud_popup_log_picture;  // the collection log's page behind its grid
constexpr double kStone = game::sprite::s_hud_popup_stone;
constexpr double kDimAlpha = 0.7;
constexpr double kLeft = 0, kCentre = 1, kMiddle = 1;
constexpr double kWhite = 0xFFFFFF;
constexpr double kCentreX = 144;  // every text of the panel is centred here
constexpr double kRowPitch = 16;
constexpr double kDailyRun = 2;
constexpr double kPauseContent = 0, kLogContent = 3;
constexpr double kWrapWidth = 220;

constexpr double Rgb(int32_t r, int32_t g, int32_t b) { return r | (g << 8) | (b << 16); }

// A text is drawn twice: the lower copy a pixel down, the face over it.
struct Look {
    double lower, face;
};
constexpr Look kTitle{Rgb(115, 114, 104), Rgb(90, 87, 79)};
constexpr Look kSelected{Rgb(222, 142, 35), Rgb(236, 203, 72)};
constexpr Look kNormal{Rgb(126, 125, 114), Rgb(62, 59, 54)};
constexpr Look kGreyed{Rgb(111, 110, 100), Rgb(92, 91, 82)};
constexpr double kMessage = Rgb(223, 220, 216), kTypingMarker = Rgb(87, 85, 78);
// The name being typed looks like a normal row, the name at rest like a greyed one.
constexpr Look kTyping = kNormal, kResting = kGreyed;

void Twice(CInstance* self, CInstance* other, const Look& look, double x, double y, const ScriptValue& text) {
    if (&look == &kSelected) selected_plate::Draw(self, other, text, script::GetGlobal(var::font_menu), x, y, false);
    Call(self, other, builtin::draw_set_colour, look.lower);
    Call(self, other, builtin::draw_text, x, y + 1, text);
    Call(self, other, builtin::draw_set_colour, look.face);
    Call(self, other, builtin::draw_text, x, y, text);
}

// The restart row of a daily run's pause popup is greyed: the pause's rows
// start at 2 with one player and at 1 with more.
bool GreyedRow(double row, double content) {
    using namespace script;
    if (!Eq(GetGlobal(var::run), kDailyRun) || !Eq(content, kPauseContent)) return false;
    return Lt(GetGlobal(var::players), 2) ? Eq(row, 3) : Eq(row, 2);
}

// The small font's message of a reset or rename popup, wrapped and centred.
void Message(CInstance* self, CInstance* other, const char* key, double x, double y) {
    using namespace script;
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_small));
    Call(self, other, builtin::draw_set_valign, kMiddle);
    Call(self, other, builtin::draw_set_halign, kCentre);
    Call(self, other, builtin::draw_set_colour, kMessage);
    Value text;
    LanguageText(self, other, key, text);
    Call(self, other, builtin::draw_text_ext, x, y, text, GetGlobal(var::font_small_lh), kWrapWidth);
}

// Whether the cursor's row `row` is the live one: the menus take input, or a
// main-menu popup stands still.
bool LiveRow(CInstance* self, double row) {
    using namespace script;
    if (!Eq(GetGlobal(var::popup_index), row)) return false;
    return Eq(GetGlobal(var::menu_lock), 0) ||
           (Eq(Get(self, var::mm_popup_mode), 1) && Eq(Get(self, var::mm_popup_appear), 0) &&
            Eq(Get(self, var::mm_popup_disappear), 0));
}

// Half a text's width in the font in force, rounded as the game rounds.
double HalfOf(CInstance* self, CInstance* other, const ScriptValue& text) {
    using namespace script;
    Value width;
    Builtin(self, other, width, builtin::string_width, text);
    return BuiltinReal(self, other, builtin::round, (IsNumber(*width) ? width.Real() : 0) * 0.5);
}

// Half the width of menu text `row` in the font the rows were drawn in; a
// row no popup has written measures nothing.
double HalfWidth(CInstance* self, CInstance* other, int32_t row) {
    using namespace script;
    Value text;
    if (!Read(self, var::popup_menu.slot, *text, row) || !(text->Kind() == kKindString || IsNumber(*text)))
        return 0;
    return HalfOf(self, other, text.Get());
}

}  // namespace hud_popup

namespace hud {

void HudPopup(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace hud_popup;
    PopupFrame(self, other);
    const double content = GetGlobal(var::popup_content);
    if (Eq(content, 0)) {
        HudPausePage(self, other);
    } else if (Eq(content, 1)) {
        PopupKeyboard(self, other);
    } else if (Eq(content, 2)) {
        PopupController(self, other);
    } else if (Eq(content, 3)) {
        PopupLogHead(self, other);
    } else if (Eq(content, 4) || Eq(content, 5)) {
        PopupMessages(self, other);
    } else if (Eq(content, 6)) {
        PopupBoard(self, other, HalfWidth(self, other, 0), LiveRow(self, 0));
    }
    PopupHints(self, other);
}

void PopupFrame(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace hud_popup;
    Call(self, other, builtin::draw_set_alpha, kDimAlpha);
    Call(self, other, builtin::draw_rectangle_colour, 0, 0, 480, 270, 0, 0, 0, 0, 0);
    Call(self, other, builtin::draw_set_alpha, 1);
    const double x = Get(self, var::popup_stone_x), y = Get(self, var::popup_stone_y_current);
    Call(self, other, builtin::draw_sprite, kStone, 0, x, y);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_menu));
    Call(self, other, builtin::draw_set_halign, kCentre);
    Call(self, other, builtin::draw_set_valign, kMiddle);
    const double content = GetGlobal(var::popup_content);
    Value title(" ");
    if (Eq(content, 1))
        LanguageText(self, other, "keyboard_layout", title);
    else if (Eq(content, 2))
        LanguageText(self, other, "controller_layout", title);
    else if (Eq(content, 4))
        LanguageText(self, other, "reset_save", title);
    else if (Eq(content, 5))
        LanguageText(self, other, "name", title);
    const double textX = x + kCentreX;
    if (!Eq(content, kLogContent) && !Eq(content, kPauseContent)) {
        const double titleY = y + 33 + Get(self, var::popup_text_offset);
        Twice(self, other, kTitle, textX, titleY, title.Get());
    }
    // The list hangs from its last row, 16 above popup_menu_y; rows before
    // the first shown keep their places.
    const double last = Get(self, var::popup_menu_index_count);
    const double top = y + Get(self, var::popup_menu_y) - (last + 1) * kRowPitch;
    const bool deep = !Eq(Get(self, var::pause_index_depth), 0);
    Value text;
    for (double i = Get(self, var::popup_menu_index_show); Le(i, last); i += 1) {
        // A row the popup has not written has nothing to show.
        if (!Read(self, var::popup_menu.slot, *text, static_cast<int32_t>(std::trunc(i)))) continue;
        const Look& look = LiveRow(self, i)                          ? kSelected
                           : deep || GreyedRow(i, content)           ? kGreyed
                                                                     : kNormal;
        Twice(self, other, look, textX, top + i * kRowPitch, text.Get());
    }
}
void PopupLogHead(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace hud_popup;
    const double x = Get(self, var::popup_stone_x), y = Get(self, var::popup_stone_y_current);
    Call(self, other, builtin::draw_sprite, kLogPicture, 0, x + 6, y + 21);
    PopupLog(self, other, HalfWidth(self, other, 3), LiveRow(self, 3));
}
void PopupMessages(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace hud_popup;
    const double x = Get(self, var::popup_stone_x) + kCentreX, y = Get(self, var::popup_stone_y_current);
    if (Eq(GetGlobal(var::popup_content), 4)) {
        Message(self, other, "reset_msg", x, y + 93);
        Call(self, other, builtin::draw_set_colour, kWhite);
        return;
    }
    Message(self, other, "rename_msg", x, y + 68);
    Call(self, other, builtin::draw_set_font, GetGlobal(var::font_medium));
    Value name;
    Read(self, var::user_name.slot, *name);
    const bool typing = Eq(GetGlobal(var::waiting_key), 1);
    Twice(self, other, typing ? kTyping : kResting, x, y + 110, name.Get());
    // The marker follows the centred name's last letter, only while typing
    // (waiting_key 1): a resting page (waiting_key 0) shows the name alone, so
    // the marker never offers typing that is not on. Chosen over drawing it
    // at rest too.
    if (typing && Eq(Get(self, var::enter_letter_marker), 1)) {
        const double half = HalfOf(self, other, name.Get());
        Call(self, other, builtin::draw_set_halign, kLeft);
        Call(self, other, builtin::draw_set_colour, kTypingMarker);
        Value marker("_");
        Call(self, other, builtin::draw_text, x + half, y + 111, marker);
    }
    Call(self, other, builtin::draw_set_colour, kWhite);
}

}  // namespace hud
