// The main-menu state in sections: the spine (MainMenuState.cpp) runs them in
// the step's order, each section in a file of its own, so that one of the
// menu's inputs is found by name. Self is the controller throughout.
#pragma once

#include "game/common/GameScript.h"

namespace main_menu_state {

// What one step of the state shares between its sections; made afresh every step.
struct StateLocals {
    double dt = 1;  // the step's copy of dtr
};

// --- The input block's confirm and its dispatch by page (MenuConfirm.cpp)
void Confirm(CInstance* self, CInstance* other, StateLocals& s);

// --- Confirm on each page, called by the dispatch (MenuConfirmPages.cpp: main,
// options, credits, video and audio, controls, game settings;
// MenuConfirmRuns.cpp: tournament setup, play mode, other, challenges, with
// the daily run's entry)
void ConfirmMainPage(CInstance* self, CInstance* other, StateLocals& s);
void ConfirmOptionsPage(CInstance* self, CInstance* other, StateLocals& s);
void ConfirmVideoAudioPage(CInstance* self, CInstance* other, StateLocals& s);
void ConfirmControlsPage(CInstance* self, CInstance* other, StateLocals& s);
void ConfirmTournamentPage(CInstance* self, CInstance* other, StateLocals& s);
void ConfirmCreditsPage(CInstance* self, CInstance* other, StateLocals& s);
void ConfirmGameSettingsPage(CInstance* self, CInstance* other, StateLocals& s);
void ConfirmPlayModePage(CInstance* self, CInstance* other, StateLocals& s);
void ConfirmOtherPage(CInstance* self, CInstance* other, StateLocals& s);
void ConfirmChallengesPage(CInstance* self, CInstance* other, StateLocals& s);

// --- The seed editor (MenuSeedEditor.cpp): confirm on the play mode page's
// entry 0 (both halves), called by the play mode's confirm; the keypad's
// digits, step 8 of the state; leaving the editor, also from the back input
void ConfirmSeedRow(CInstance* self, CInstance* other, StateLocals& s);
void SeedKeypad(CInstance* self, CInstance* other, StateLocals& s);
void LeaveSeedEditor(CInstance* self, CInstance* other, StateLocals& s);

// --- The cursor (MenuCursor.cpp): down and up, the seed editor's digits while it is open
void CursorDown(CInstance* self, CInstance* other, StateLocals& s);
void CursorUp(CInstance* self, CInstance* other, StateLocals& s);

// --- Values (MenuValues.cpp): right and left
void ValueRight(CInstance* self, CInstance* other, StateLocals& s);
void ValueLeft(CInstance* self, CInstance* other, StateLocals& s);

// --- The credits' scroll and the daily entry's guard (MenuCredits.cpp)
void CreditsScroll(CInstance* self, CInstance* other, StateLocals& s);
void DailyEntryGuard(CInstance* self, CInstance* other, StateLocals& s);

// --- The back input and the page return (MenuBack.cpp), step 9
void BackInput(CInstance* self, CInstance* other, StateLocals& s);

}  // namespace main_menu_state
