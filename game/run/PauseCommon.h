// What the pause key and the pause menu's confirmation share: which local
// slot pressed a key in this step (slots 0 to 3 in order, empty ones
// skipped, the first player whose flag is true), and the start of the
// popup's closing that both of them can begin.
#pragma once

#include <cstdint>

#include "engine/code/IntegerHelpers.h"
#include "game/common/GameScript.h"

namespace runstate {

// The first slot whose player has `first` true or, failing that, `second`
// (when given) true; -1 when no slot does.
inline int32_t FirstSlotPressing(CInstance* controller, const VariableRefEntry& first, const VariableRefEntry* second) {
    using namespace script;
    const VariableRefEntry* const ids[4] = {&game::var::player0_id, &game::var::player1_id, &game::var::player2_id,
                                            &game::var::player3_id};
    for (int32_t slot = 0; slot < 4; ++slot) {
        const double id = Get(controller, *ids[slot]);
        if (Eq(id, -1)) continue;
        const int32_t player = Real_ToInt32(id);
        if (Truth(GetOf(player, first)) || (second && Truth(GetOf(player, *second)))) return slot;
    }
    return -1;
}

// popup_close on, popup_end off, and a popup still opening mirrored so that
// it slides back from where it is (an open one, popup_time 0, takes the full
// time).
void BeginPopupClosing(CInstance* controller);
// The run clock counts on from now (the time before the pause was banked
// when it opened) and the menu's strip entries go.
void ClockOnAndStripGone(CInstance* self, CInstance* other);

}  // namespace runstate
