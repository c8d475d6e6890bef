// What the hero look-ups of a player slot share: the slot argument matched
// against 0 to 3, and that slot's player id read through the controller
// object, so the answer does not depend on who asks.
#pragma once

#include "game/common/GameScript.h"

namespace hud {

// The id held by the controller for the slot named by argument 0; false
// for anything but a number equal to 0, 1, 2 or 3 (nothing is read then).
inline bool SlotPlayer(int argc, ScriptValue** args, double& id) {
    namespace var = game::var;
    static const VariableRefEntry* const kSlotIds[4] = {&var::player0_id, &var::player1_id, &var::player2_id,
                                                        &var::player3_id};
    constexpr int32_t kMainController = game::object::o_MainController;
    if (argc < 1 || !args[0] || !script::IsNumber(*args[0])) return false;
    const double slot = ScriptValue_ToReal(*args[0]);
    for (int32_t k = 0; k < 4; ++k) {
        if (!script::Eq(slot, k)) continue;
        id = script::GetOf(kMainController, *kSlotIds[k]);
        return true;
    }
    return false;
}

}  // namespace hud
