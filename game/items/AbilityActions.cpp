// Item action cases: an ability's record: number, cooldown, icon and use time.
#include "game/common/GameScript.h"
#include "game/items/ItemActions.h"

namespace items {

void AbilityActions(ActionCall& call, int32_t id) {
    (void)call;
    (void)id;
}

}  // namespace items
