// The running level's step blocks. tsl_Script_GameState runs them in a fixed
// order on the controller; each sees what the ones before it changed in the
// same step, and none ends the step (a block that hands over to loading lets
// the rest run). What lives only for one step is kept in GameStateLocals.
#pragma once

class CInstance;

namespace runstate {

struct GameStateLocals {
    // The step's copy of dtr: every timer of the step advances by this one.
    double dt = 0;
    // The selected strip entry changed, so its name and description are
    // looked up again at the end of the menu handling. Cleared by the popup
    // opening in every paused step.
    double itemSelectionChanged = 0;
    double artefactSelectionChanged = 0;
    // The level clear check's verdict for this step.
    double cleared = 0;
    // Living players and the spear holders among them, counted once per
    // running step and shared by the spear cap and the level end.
    int living = 0;
    int spearHolders = 0;
};

// Every step, paused or not.
void PauseKey(CInstance* self, CInstance* other, GameStateLocals& locals);
void PopupClosing(CInstance* self, CInstance* other, GameStateLocals& locals);
void LevelStartAndCountdown(CInstance* self, CInstance* other, GameStateLocals& locals);
void CountdownBeep(CInstance* self, CInstance* other, GameStateLocals& locals);

// The running level, in this order.
void RunClock(CInstance* self, CInstance* other, GameStateLocals& locals);
// Doors open once every enemy is dead (the item challenge has its own say).
void LevelClear(CInstance* self, CInstance* other, GameStateLocals& locals);
// The item challenge's scan; sets locals.cleared.
void ChallengeItemCheck(CInstance* self, CInstance* other, GameStateLocals& locals);
void LimitWindowAndAmbience(CInstance* self, CInstance* other, GameStateLocals& locals);
void TournamentBoxDrops(CInstance* self, CInstance* other, GameStateLocals& locals);
void DailyTexts(CInstance* self, CInstance* other, GameStateLocals& locals);
void NextLevel(CInstance* self, CInstance* other, GameStateLocals& locals);
void CountPlayers(CInstance* self, CInstance* other, GameStateLocals& locals);
void SpearCap(CInstance* self, CInstance* other, GameStateLocals& locals);
// levelend, and the one-time start of the round's or the run's end.
void LevelEnd(CInstance* self, CInstance* other, GameStateLocals& locals);
// The run's end records (players, end-screen items, banner, music fade).
void RunEndRecords(CInstance* self, CInstance* other, GameStateLocals& locals);
// The tournament round's points, gains and placings.
void RoundScoring(CInstance* self, CInstance* other, GameStateLocals& locals);
void ResultScreens(CInstance* self, CInstance* other, GameStateLocals& locals);
// While the run is finished for good: the credits skip and the daily boards.
void FinishedRun(CInstance* self, CInstance* other, GameStateLocals& locals);
// The daily board's title and its rows' request after a board switch.
void DailyBoardRequest(CInstance* self, CInstance* other, GameStateLocals& locals);
void ArtefactWeightBar(CInstance* self, CInstance* other, GameStateLocals& locals);

// The open pause popup, in this order.
void PopupOpening(CInstance* self, CInstance* other, GameStateLocals& locals);
// Only while menu_lock is 0.
void PauseConfirm(CInstance* self, CInstance* other, GameStateLocals& locals);
void PauseVerticalMoves(CInstance* self, CInstance* other, GameStateLocals& locals);
void PauseHorizontalMoves(CInstance* self, CInstance* other, GameStateLocals& locals);
void PauseEntryDescription(CInstance* self, CInstance* other, GameStateLocals& locals);
void PauseRestCheck(CInstance* self, CInstance* other, GameStateLocals& locals);

}  // namespace runstate
