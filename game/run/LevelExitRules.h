// The level-exit unlock rules as the closing of the level left runs them:
// the shop-chest rule once for each unopened chest during the chest count,
// the others (LevelExitUnlocks) right after it.
#pragma once

class CInstance;

namespace runstate {

// An unopened chest left in the shop earns "trigger" while its entry is locked.
void ShopChestUnlock(CInstance* self, CInstance* other);

}  // namespace runstate
