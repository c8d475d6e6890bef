// The menu's confirm input and its dispatch by page.
#include "game/main_menu/MainMenuStateParts.h"

namespace main_menu_state {

void Confirm(CInstance*, CInstance*, StateLocals&) {}

}  // namespace main_menu_state
