// (being written)
#include "game/player_select/PopupParts.h"

namespace popup {

void ProgressReset(CInstance*, CInstance*) {}

}  // namespace popup
