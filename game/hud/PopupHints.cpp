// The popup's hint row along the bottom of the screen: the pause popup's
// follows the players' devices and shows while the menus take input; a
// main-menu popup's follows the menu's device and shows once the stone
// stands still, without the hints its page has no use for.
#include "game/hud/HintRows.h"
#include "game/hud/HudParts.h"

namespace popup_hints {

namespace var = game::var;
using namespace hud::hints;

constexpr double kSwitchConsole = 21;
constexpr double kLogContent = 3;  // the collection log: its grid rows 0-2 take no accept

bool Switch(CInstance* self) { return script::Eq(script::Get(self, var::os_type), kSwitchConsole); }

void PauseRow(CInstance* self, CInstance* other) {
    using namespace script;
    if (Ne(GetGlobal(var::menu_lock), 0)) return;
    RowState(self, other);
    if (Ne(GetGlobal(var::os_console), 0) && Switch(self)) {
        Draw(self, other, kChangeGrip, 2, kChangeGrip.consoleGlyph, 1);
        Draw(self, other, kAccept, 2, kAccept.consoleGlyph, 2);
        Draw(self, other, kBack, 2, kBack.consoleGlyph, 3);
        return;
    }
    DrawByInput(self, other, kAccept, 1);
    DrawByInput(self, other, kBack, 2);
}

void MenuRow(CInstance* self, CInstance* other) {
    using namespace script;
    if (Ne(Get(self, var::mm_popup_appear), 0) || Ne(Get(self, var::mm_popup_disappear), 0)) return;
    RowState(self, other);
    const double content = GetGlobal(var::popup_content);
    const bool accept = Ne(content, kLogContent) || Gt(GetGlobal(var::popup_index), 2);
    const bool back = Ne(content, 0);
    // The back hint takes the slot after the hints before it.
    if (Eq(GetGlobal(var::os_console), 0)) {
        const double form = Eq(GetGlobal(var::menu_gamepad), 1) ? 0 : 1;
        if (accept) Draw(self, other, kAccept, form, kAccept.keyGlyph, 1);
        if (back) Draw(self, other, kBack, form, kBack.keyGlyph, accept ? 2 : 1);
        return;
    }
    double slot = 1;
    if (Switch(self)) {
        Draw(self, other, kChangeGrip, 2, kChangeGrip.consoleGlyph, slot);
        slot = 2;
    }
    if (accept) {
        Draw(self, other, kAccept, 2, kAccept.consoleGlyph, slot);
        slot += 1;
    }
    if (back) Draw(self, other, kBack, 2, kBack.consoleGlyph, slot);
}

}  // namespace popup_hints

namespace hud {

void PopupHints(CInstance* self, CInstance* other) {
    using namespace script;
    HudLine(1966);
    if (Eq(Get(self, game::var::mm_popup_mode), 0))
        popup_hints::PauseRow(self, other);
    else
        popup_hints::MenuRow(self, other);
}

}  // namespace hud
