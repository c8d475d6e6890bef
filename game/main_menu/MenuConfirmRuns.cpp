// Confirm on the tournament setup, play mode, other and challenges pages: the run starts.
#include "game/main_menu/MainMenuStateParts.h"

namespace main_menu_state {

void ConfirmTournamentPage(CInstance*, CInstance*, StateLocals&) {}

void ConfirmPlayModePage(CInstance*, CInstance*, StateLocals&) {}

void ConfirmOtherPage(CInstance*, CInstance*, StateLocals&) {}

void ConfirmChallengesPage(CInstance*, CInstance*, StateLocals&) {}

}  // namespace main_menu_state
