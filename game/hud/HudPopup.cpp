// The popup and pause panel: the frame (dimmed screen, stone, title, menu
// rows), then the content the popup shows, then its hint row.
#include "game/hud/HudParts.h"

namespace hud_popup {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kLogPicture = 3597;  // the collection log's page behind its grid

// Whether the cursor's row `row` is the live one: the menus take input, or a
// main-menu popup stands still.
bool LiveRow(CInstance* self, double row) {
    using namespace script;
    if (!Eq(GetGlobal(var::popup_index), row)) return false;
    return Eq(GetGlobal(var::menu_lock), 0) ||
           (Eq(Get(self, var::mm_popup_mode), 1) && Eq(Get(self, var::mm_popup_appear), 0) &&
            Eq(Get(self, var::mm_popup_disappear), 0));
}

// Half the width of menu text `row` in the font the rows were drawn in; a
// row no popup has written measures nothing.
double HalfWidth(CInstance* self, CInstance* other, int32_t row) {
    using namespace script;
    Value text, width;
    if (!Read(self, var::popup_menu.slot, *text, row) || !(text->Kind() == kKindString || IsNumber(*text)))
        return 0;
    Builtin(self, other, width, builtin::string_width, text.Get());
    return BuiltinReal(self, other, builtin::round, (IsNumber(*width) ? width.Real() : 0) * 0.5);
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

void PopupFrame(CInstance*, CInstance*) {}
void PopupLogHead(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace hud_popup;
    const double x = Get(self, var::popup_stone_x), y = Get(self, var::popup_stone_y_current);
    Call(self, other, builtin::draw_sprite, kLogPicture, 0, x + 6, y + 21);
    PopupLog(self, other, HalfWidth(self, other, 3), LiveRow(self, 3));
}
void PopupMessages(CInstance*, CInstance*) {}

}  // namespace hud
