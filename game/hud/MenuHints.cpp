// The hint rows of the main menu and of the player select. The two screens
// lie in one tall room: the view's height tells which one is in sight, and
// while it scrolls between them (or sits exactly on the border) neither row
// shows.
#include <cmath>

#include "game/hud/HintRows.h"
#include "game/hud/HudParts.h"

namespace {

namespace var = game::var;
using hud::hints::Draw;
using hud::hints::kNoSprite;

constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kMainMenuGenerator = game::object::o_MainMenuGenerator;
constexpr double kMainMenuState = game::row::MainMenuState, kSelectPlayersState = game::row::SelectPlayersState;
constexpr double kMenuTop = 437, kSelectTop = 635;
constexpr double kSwitchConsole = 21;

bool Switch(CInstance* self) { return script::Eq(script::Get(self, var::os_type), kSwitchConsole); }

void MainMenuRow(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace hud::hints;
    const bool deeper = Ne(GetGlobal(var::menu_content), 0);
    if (Eq(GetGlobal(var::os_console), 0)) {
        const double form = Eq(GetGlobal(var::menu_gamepad), 1) ? 0 : 1;
        Draw(self, other, kAccept, form, kAccept.keyGlyph, 1);
        if (deeper) Draw(self, other, kBack, form, kBack.keyGlyph, 2);
    } else if (Switch(self)) {
        Draw(self, other, kChangeGrip, 2, kChangeGrip.consoleGlyph, 1);
        Draw(self, other, kAccept, 2, kAccept.consoleGlyph, 2);
        if (deeper) Draw(self, other, kBack, 2, kBack.consoleGlyph, 3);
    }
}

// Whether the player who holds the keyboard also has a gamepad. The menu
// that held it may be gone by now; then it has none.
bool KeyboardPlayerHasPad(CInstance* self, CInstance* other) {
    using namespace script;
    const double holder = GetGlobal(var::with_keyboard);
    if (Eq(holder, -1) || holder < 0) return false;
    const double menu = GetOf(kMainMenuGenerator, var::menu_player, int32_t(std::trunc(holder)));
    if (!Truth(BuiltinReal(self, other, game::builtin::instance_exists, menu))) return false;
    return Ne(GetOf(int32_t(menu), var::pad_num), -1);
}

void PlayerSelectRow(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace hud::hints;
    RowState(self, other);
    const bool gamepad = Eq(Get(self, var::player_use_gamepad), 1);
    if (Ne(GetGlobal(var::os_console), 0)) {
        if (Switch(self)) {
            double n = 2;
            if (gamepad) {
                Draw(self, other, kLeave, 2, kLeave.consoleGlyph, 2);
                n = 3;
            }
            Draw(self, other, kChangeGrip, 2, kChangeGrip.consoleGlyph, 1);
            Draw(self, other, kBack, 2, kBack.consoleGlyph, n);
        } else if (gamepad) {
            Draw(self, other, kLeave, 2, kNoSprite, 1);
            Draw(self, other, kBack, 2, kNoSprite, 2);
        } else {
            Draw(self, other, kBack, 2, kNoSprite, 1);
        }
        return;
    }
    // The back hint takes the slot after the hints before it.
    double n = 1;
    const bool keyboardFree = Eq(GetGlobal(var::menu_keyboard_free), 1);
    const bool keyboardHeld = Eq(GetGlobal(var::menu_keyboard_free), 0);
    if (gamepad) {
        Draw(self, other, kLeave, keyboardHeld ? 0 : 2, kLeave.keyGlyph, 1);
        n = 2;
    } else if (keyboardHeld) {
        Draw(self, other, kLeave, 1, kLeave.keyGlyph, 1);
        n = 2;
    }
    if (keyboardHeld && KeyboardPlayerHasPad(self, other)) {
        Draw(self, other, kChangeInput, 1, kChangeInput.keyGlyph, 2);
        n += 1;
    }
    if (keyboardFree && gamepad) {
        Draw(self, other, kChangeInput, 2, kChangeInput.keyGlyph, 2);
        if (Lt(n, 3)) n += 1;
    }
    Draw(self, other, kBack, Eq(GetGlobal(var::menu_gamepad), 1) ? 0 : 1, kBack.keyGlyph, n);
}

}  // namespace

namespace hud {

void MenuHints(CInstance* self, CInstance* other) {
    using namespace script;
    const double state = GetOf(kMainController, var::state);
    const bool free = Eq(GetGlobal(var::menu_lock), 0);
    const double view = Get(self, var::game_room_yview);
    if (Eq(state, kMainMenuState) && free && Ge(view, kMenuTop) && Lt(view, kSelectTop)) MainMenuRow(self, other);
    HudLine(1083);
    if (Eq(state, kSelectPlayersState) && free && Gt(view, kSelectTop)) PlayerSelectRow(self, other);
}

}  // namespace hud
