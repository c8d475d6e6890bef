// The run loop: the game start, the frame pacer that sleeps out the rest of
// the frame (or lets the present wait for vertical blanks), runs one frame
// and then acts on the pending room code (switch room, end, restart, load or
// close), the frame itself with its phases in order, and the game end that
// compiled game code asks for.
#pragma once

#include <cstdint>

#include "engine/runner/Transitions.h"
#include "engine/runstate/PacerState.h"
#include "engine/runstate/RunnerHooks.h"

struct Room;
struct ScriptValue;

// Starts the game (first start) and the main loop.
void Run_Start();
// Resets the pacer and prints the "Entering main loop." banner.
void Runner_EnterMainLoop();
// One pass of the run loop. Returns the rate of the next frame.
int64_t TimingWait();
// One frame.
void Runner_FrameStep();

// The running room (-1 and null between games).
int32_t Runner_CurrentRoomIndex();
Room* Runner_CurrentRoom();

// The sleep of one pass: 1000000 / rate - elapsed, clamped to 0 .. 1000000.
uint64_t Pacer_SleepTime(int32_t rate, int64_t elapsed);
// With vertical-blank timing: when the display refresh is within 0.1 of 1 to
// 4 times the rate, the present waits for that many blanks and the pass does
// not sleep. Adjusts sleep and syncInterval; true when the blanks pace the frame.
bool Pacer_VBlankAdjust(float refreshRate, int32_t rate, bool hasTarget, bool vsync, uint64_t& sleep,
                        int32_t& syncInterval);
// The start a paced frame is counted from, given when it was due (the last
// start plus the frame time), the clock after the wait and the frame time:
// the due time when the frame began less than a frame time after it, so a
// late wake-up or a slow frame shortens the next wait instead of delaying all
// later frames; now when the frame began earlier than due or after a longer
// stall (the pace then starts again from now instead of hurrying to catch up).
uint64_t Pacer_FrameStart(int64_t due, uint64_t now, uint64_t frameTime);



// Which phases ran in the last frame, in order, for diagnostics and tests:
// the count of phases reached (a room change stops the frame early) and
// whether the draw ran.
struct FrameReport {
    int32_t phasesRun = 0;
    bool drew = false;
};
const FrameReport& Runner_LastFrame();

// ---------------------------------------------------------------------------
// The game end, as compiled game code calls it directly (game_end).

// With one argument or more, the first (as an integer) becomes the process
// exit code; then, unless the game-end code is running, Command_EndGame.
void Game_EndWithExitCode(int argc, ScriptValue** args);
// Runs the game-end code list with the global instance (once: a restarted
// game does not run it again), then sets the pending room code to -100.
// Nothing while GameEndBlocked is set.
void Command_EndGame();
// True while the game-end code runs.
bool Game_Ending();
// Back to a game that has not ended, its end code not yet run (a new pass of
// the runner, which loads its game's list afresh).
void Game_ResetEnd();
