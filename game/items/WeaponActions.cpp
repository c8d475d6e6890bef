// Item action cases: a gun taken becomes the taker's held weapon.
#include "game/common/GameScript.h"
#include "game/items/ItemActions.h"

namespace items {

void WeaponActions(ActionCall& call, int32_t id) {
    (void)call;
    (void)id;
}

}  // namespace items
