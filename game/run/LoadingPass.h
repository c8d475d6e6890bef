// The loading state's pass, run once in the step in which the loading tiles
// have closed: the level left is closed, then the destination built. Each
// part runs on the controller and sees what the parts before it left; what
// lives only for the one pass is kept in LoadingLocals.
#pragma once

class CInstance;

namespace runstate {

struct LoadingLocals {
    // The barbed wire's share of the enemies' damage for the new run's levels.
    double barbedWireFactor = 0;
    // The music starts again from the top even when its track stays.
    double musicRestart = 0;
};

// Both destinations, in this order.
// Lives carried over, what was left behind counted, the level's unlocks
// queued, the level's instances swept away.
void CloseLevelLeft(CInstance* self, CInstance* other, LoadingLocals& locals);
// The level-exit unlock rules (called by CloseLevelLeft).
void LevelExitUnlocks(CInstance* self, CInstance* other, LoadingLocals& locals);
// The level's tile layers go and the pause is over.
void DropTileLayers(CInstance* self, CInstance* other, LoadingLocals& locals);

// load_type 0: the run's state reset and the main menu built.
void ReturnToMainMenu(CInstance* self, CInstance* other, LoadingLocals& locals);

// load_type 1, in this order.
// The requested level made current.
void EnterRequestedLevel(CInstance* self, CInstance* other, LoadingLocals& locals);
void PerLevelReset(CInstance* self, CInstance* other, LoadingLocals& locals);
// Story play: a new run set up when one begins, else the level's time banked.
void NewRunOrNextLevel(CInstance* self, CInstance* other, LoadingLocals& locals);
// A tournament round's area.
void TournamentArea(CInstance* self, CInstance* other, LoadingLocals& locals);
// The level generator made, then the level's mode set up.
void CreateLevel(CInstance* self, CInstance* other, LoadingLocals& locals);
void LevelStartEffects(CInstance* self, CInstance* other, LoadingLocals& locals);
void FurtherLevelStartEffects(CInstance* self, CInstance* other, LoadingLocals& locals);
void AmbienceAndMusic(CInstance* self, CInstance* other, LoadingLocals& locals);

}  // namespace runstate
