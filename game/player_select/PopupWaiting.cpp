// (being written)
#include "game/player_select/PopupParts.h"

namespace popup {

void Waiting(CInstance*, CInstance*, PopupLocals&) {}

}  // namespace popup
