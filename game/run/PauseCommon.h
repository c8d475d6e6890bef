// What the pause key and the pause menu's confirmation share: the start of
// the popup's closing that both of them can begin.
#pragma once

#include <cstdint>

#include "game/common/GameScript.h"
#include "game/run/PlayerSlots.h"

namespace runstate {

// popup_close on, popup_end off, and a popup still opening mirrored so that
// it slides back from where it is (an open one, popup_time 0, takes the full
// time).
void BeginPopupClosing(CInstance* controller);
// The run clock counts on from now (the time before the pause was banked
// when it opened) and the menu's strip entries go.
void ClockOnAndStripGone(CInstance* self, CInstance* other);

}  // namespace runstate
