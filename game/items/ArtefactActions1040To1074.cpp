// Item action cases: the later artefacts' values and their immediate acts.
#include "game/common/GameScript.h"
#include "game/items/ItemActions.h"

namespace items {

void ArtefactActions1040To1074(ActionCall& call, int32_t id) {
    (void)call;
    (void)id;
}

}  // namespace items
