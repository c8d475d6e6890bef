// What the tests of the closing of the level left share: the run's values
// that the closing and the level-exit unlock rules read, as a run's
// inventory reset leaves them (the tests' levels are entered without one).
#pragma once

#include <cstdint>

#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"

namespace levelclosetest {

namespace var = game::var;

// Nothing held, no counter advanced, an ordinary level going on to another.
inline void ReadyLevelExit() {
    using script::SetGlobal;
    for (int32_t k = 0; k < 4; ++k)
        for (const VariableRefEntry* v : {&var::artefact_hot_coin, &var::artefact_nettle, &var::inv_magnet,
                                          &var::artefact_magma_p, &var::artefact_guts, &var::artefact_newts_tongue,
                                          &var::newts_guts_level_completed})
            SetGlobal(*v, 0, k);
    for (int32_t k = 0; k < 2; ++k) SetGlobal(var::dirty_bubble_gun_count, 0, k);
    for (const VariableRefEntry* v : {&var::shop_do_not_enter, &var::do_not_fire_weapon, &var::level_location,
                                      &var::level_location_new, &var::unopened_chests})
        SetGlobal(*v, 0);
}

}  // namespace levelclosetest
