// What the hero look-ups of a player slot share: the slot argument matched
// against 0 to 3, and that slot's player id read through the controller
// object, so the answer does not depend on who asks.
#pragma once

#include "game/common/GameScript.h"

namespace hud {

// The id held by the controller for the slot the argument names; false
// for anything but a number equal to 0, 1, 2 or 3 (nothing is read then).
inline bool SlotPlayer(const ScriptValue* given, double& id) {
    namespace var = game::var;
    static const VariableRefEntry* const kSlotIds[4] = {&var::player0_id, &var::player1_id, &var::player2_id,
                                                        &var::player3_id};
    constexpr int32_t kMainController = game::object::o_MainController;
    if (!given || !script::IsNumber(*given)) return false;
    const double slot = ScriptValue_ToReal(*given);
    for (int32_t k = 0; k < 4; ++k) {
        if (!script::Eq(slot, k)) continue;
        id = script::GetOf(kMainController, *kSlotIds[k]);
        return true;
    }
    return false;
}

}  // namespace hud
