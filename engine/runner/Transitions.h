// Room and game transitions as the runner carries them out: the game start
// (and restart), entering and leaving a room, switching between rooms, the
// game end and the load of a queued saved game. The room code does the work
// on the room records; this side adds the game-wide state around it.
#pragma once

#include <cstdint>

#include "engine/runstate/RunnerHooks.h"

void Runner_StartGame();
void Runner_StartRoom(int32_t roomIndex, bool firstStart);
void Runner_EndRoom(bool gameEnding);
void Runner_SwitchRoom(int32_t roomIndex);
void Runner_EndGame();
void Runner_LoadQueuedGame();
// Shut-down: the carried instances no room took.
void Runner_FreeCarryList();


// What a headless run does right after the creation code of a new room: end
// the process with the exit code. Tests replace it; null restores the default.
using HeadlessExitHook = void (*)(int exitCode);
HeadlessExitHook Runner_SetHeadlessExitHook(HeadlessExitHook hook);
