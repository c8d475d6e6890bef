// Confirm on the main, options, credits, video and audio, controls and game settings pages.
#include "game/main_menu/MainMenuStateParts.h"

namespace main_menu_state {

void ConfirmMainPage(CInstance*, CInstance*, StateLocals&) {}

void ConfirmOptionsPage(CInstance*, CInstance*, StateLocals&) {}

void ConfirmVideoAudioPage(CInstance*, CInstance*, StateLocals&) {}

void ConfirmControlsPage(CInstance*, CInstance*, StateLocals&) {}

void ConfirmCreditsPage(CInstance*, CInstance*, StateLocals&) {}

void ConfirmGameSettingsPage(CInstance*, CInstance*, StateLocals&) {}

}  // namespace main_menu_state
