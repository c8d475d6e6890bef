// The controller's four local player slots as the running level's blocks
// read them: player<k>_id, -1 for an empty slot, and which present player
// pressed a key in this step (slots 0 to 3 in order, the first one counts).
#pragma once

#include <cstdint>

#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace runstate {

inline constexpr int32_t kPlayerSlots = 4;

// The controller's slot variable of slot 0 to 3.
inline const VariableRefEntry& SlotVariable(int32_t slot) {
    namespace var = game::var;
    static const VariableRefEntry* const kIds[kPlayerSlots] = {&var::player0_id, &var::player1_id, &var::player2_id,
                                                               &var::player3_id};
    return *kIds[slot];
}

// The player in the slot as a selector, or -1 for an empty slot.
inline int32_t SlotPlayer(CInstance* controller, int32_t slot) {
    const double id = script::Get(controller, SlotVariable(slot));
    return script::Eq(id, -1) ? -1 : Real_ToInt32(id);
}

// The first slot whose player has `first` true or, failing that, `second`
// (when given) true; -1 when no slot does.
inline int32_t FirstSlotPressing(CInstance* controller, const VariableRefEntry& first,
                                 const VariableRefEntry* second = nullptr) {
    using namespace script;
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        const int32_t player = SlotPlayer(controller, slot);
        if (player == -1) continue;
        if (Truth(GetOf(player, first)) || (second && Truth(GetOf(player, *second)))) return slot;
    }
    return -1;
}

}  // namespace runstate
