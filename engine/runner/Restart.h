// The restart of the runner with a new command line: a game launching another
// game (dad_player_run leaves a pending game change), or the end of a game
// that was launched with a return target (-exit).
#pragma once

#include <cstdint>

#include "engine/runstate/RunnerSettings.h"

// Cleared at the top of each pass; set by Runner_RestartCheck.
inline uint8_t RestartRequested = 1;

// The longest command line a restart builds, terminator included.
inline constexpr int32_t kRestartCommandLineSize = 4096;

// What dad_player_run leaves: the game to run, the current game's data file as
// the return target (null: none) and the save folder for the launched game.
void Runner_SetPendingGameChange(const char* gameFile, const char* returnTarget, const char* saveFolder);
bool Runner_PendingGameChangeExists();
void Runner_ClearPendingGameChange();

// The save folder dad_player_run gave the launched game ("" when none).
const char* Runner_LaunchSaveFolder();

// The command line of the next pass ("" at process start means main's).
const char* Runner_CommandLine();
void Runner_SetCommandLine(const char* commandLine);

// After shut-down: a pending game change becomes -game "%s" -exit "%s" (or
// -game "%s" without a return target), a -exit target becomes -game "%s";
// RestartRequested is set. A path holding a double quote cannot be quoted on
// the command line and is refused: the runner then does not restart. Returns
// true when a restart was set up.
bool Runner_RestartCheck();

// Frees the pending change, the launch save folder and the command line.
void Restart_FreeAll();
