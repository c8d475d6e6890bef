// The menu cursor's moves down and up.
#include "game/main_menu/MainMenuStateParts.h"

namespace main_menu_state {

void CursorDown(CInstance*, CInstance*, StateLocals&) {}

void CursorUp(CInstance*, CInstance*, StateLocals&) {}

}  // namespace main_menu_state
