// (being written)
#include "game/player_select/PopupParts.h"

namespace popup {

void Confirm(CInstance*, CInstance*, PopupLocals&) {}

}  // namespace popup
