// The credits' scroll and the daily entry's guard.
#include "game/main_menu/MainMenuStateParts.h"

namespace main_menu_state {

void CreditsScroll(CInstance*, CInstance*, StateLocals&) {}

void DailyEntryGuard(CInstance*, CInstance*, StateLocals&) {}

}  // namespace main_menu_state
