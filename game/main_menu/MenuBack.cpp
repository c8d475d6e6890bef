// The back input and the page return.
#include "game/main_menu/MainMenuStateParts.h"

namespace main_menu_state {

void BackInput(CInstance*, CInstance*, StateLocals&) {}

}  // namespace main_menu_state
