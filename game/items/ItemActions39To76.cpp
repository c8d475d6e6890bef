// Item action cases: the later items' effects on the taker, the partner and the run.
#include "game/common/GameScript.h"
#include "game/items/ItemActions.h"

namespace items {

void ItemActions39To76(ActionCall& call, int32_t id) {
    (void)call;
    (void)id;
}

}  // namespace items
