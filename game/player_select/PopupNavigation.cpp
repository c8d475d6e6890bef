// (being written)
#include "game/player_select/PopupParts.h"

namespace popup {

void Navigate(CInstance*, CInstance*, PopupLocals&) {}

}  // namespace popup
