// The run seed's editor on the play mode page.
#include "game/main_menu/MainMenuStateParts.h"

namespace main_menu_state {

void ConfirmSeedRow(CInstance*, CInstance*, StateLocals&) {}

void SeedKeypad(CInstance*, CInstance*, StateLocals&) {}

void LeaveSeedEditor(CInstance*, CInstance*, StateLocals&) {}

}  // namespace main_menu_state
