// The menu's confirm input and its dispatch by page.
#include "game/common/MenuScene.h"
#include "game/main_menu/MainMenuStateParts.h"

namespace main_menu_state {

namespace {

// Enter, the bound action key, then each figure's own confirm. A figure the
// menu object does not hold (or no menu object) confirms nothing.
bool ConfirmPressed(CInstance* self) {
    using namespace script;
    if (Eq(Get(self, game::var::key_action2), 1) || Eq(Get(self, game::var::key_action), 1)) return true;
    CInstance* generator = menuscene::Generator();
    for (int32_t i = 0; i < menuscene::kMenuPlayers; ++i) {
        CInstance* figure = menuscene::MenuPlayer(generator, i);
        if (figure && Eq(Get(figure, game::var::key_action0), 1)) return true;
    }
    return false;
}

}  // namespace

void Confirm(CInstance* self, CInstance* other, StateLocals& s) {
    using namespace script;
    if (!ConfirmPressed(self)) return;
    const double page = GetGlobal(game::var::menu_content);
    if (Eq(page, 0)) {
        ConfirmMainPage(self, other, s);
    } else if (Eq(page, 1)) {
        ConfirmOptionsPage(self, other, s);
    } else if (Eq(page, 2)) {
        ConfirmVideoAudioPage(self, other, s);
    } else if (Eq(page, 3)) {
        ConfirmControlsPage(self, other, s);
    } else if (Eq(page, 4)) {
        ConfirmTournamentPage(self, other, s);
    } else if (Eq(page, 5)) {
        ConfirmCreditsPage(self, other, s);
    } else if (Eq(page, 6)) {
        ConfirmGameSettingsPage(self, other, s);
    } else if (Eq(page, 7)) {
        ConfirmPlayModePage(self, other, s);
    } else if (Eq(page, 8)) {
        ConfirmOtherPage(self, other, s);
    } else if (Eq(page, 9)) {
        ConfirmChallengesPage(self, other, s);
    }
}

}  // namespace main_menu_state
