// Item action cases: the first artefacts' values and their immediate acts.
#include "game/common/GameScript.h"
#include "game/items/ItemActions.h"

namespace items {

void ArtefactActions1000To1039(ActionCall& call, int32_t id) {
    (void)call;
    (void)id;
}

}  // namespace items
