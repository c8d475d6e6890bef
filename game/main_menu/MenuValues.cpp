// The selected option's value going up and down.
#include "game/main_menu/MainMenuStateParts.h"

namespace main_menu_state {

void ValueRight(CInstance*, CInstance*, StateLocals&) {}

void ValueLeft(CInstance*, CInstance*, StateLocals&) {}

}  // namespace main_menu_state
