// The popup dialog in sections: the frame (PopupMode.cpp) slides the panel,
// holds input back while it moves, and then runs the confirm, the cursor and
// the page latch, or the wait for a typed key, each in a file of its own.
// Self is the controller throughout.
#pragma once

#include "game/common/GameScript.h"

namespace popup {

// What one call of the popup shares between its sections; made afresh every call.
struct PopupLocals {
    double dt = 1;  // the call's copy of dtr
};

// --- What confirming each row of each kind does (PopupConfirm.cpp); the
// progress reset of the reset popup's first row (ProgressReset.cpp)
void Confirm(CInstance* self, CInstance* other, PopupLocals& s);
void ProgressReset(CInstance* self, CInstance* other);

// --- The cursor: directions, the log's columns and pages, text paging and
// the page keys (PopupNavigation.cpp)
void Navigate(CInstance* self, CInstance* other, PopupLocals& s);

// --- The page-key repeat latch (PopupPageLatch.cpp), after the cursor
void PageLatch(CInstance* self, CInstance* other, PopupLocals& s);

// --- The waiting phase (PopupWaiting.cpp): the key capture of the keyboard
// controls, the name entry of the rename popup
void Waiting(CInstance* self, CInstance* other, PopupLocals& s);

// --- Inputs shared by the sections: the controller's flag or any menu
// figure's (PopupInputs.cpp)
bool ConfirmGiven(CInstance* self);
bool BackGiven(CInstance* self);
bool PageGiven(CInstance* self);

}  // namespace popup
