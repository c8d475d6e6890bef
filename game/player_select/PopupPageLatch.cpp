// (being written)
#include "game/player_select/PopupParts.h"

namespace popup {

void PageLatch(CInstance*, CInstance*, PopupLocals&) {}

}  // namespace popup
