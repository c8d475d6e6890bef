// Room and game transitions as the runner carries them out: the game start
// (and restart), entering and leaving a room, switching between rooms, the
// game end and the load of a queued saved game. The room code does the work
// on the room records; this side adds the game-wide state around it.
#pragma once

#include <cstdint>

void Runner_StartGame();
void Runner_StartRoom(int32_t roomIndex, bool firstStart);
void Runner_EndRoom(bool gameEnding);
void Runner_SwitchRoom(int32_t roomIndex);
void Runner_EndGame();
void Runner_LoadQueuedGame();
// Shut-down: the carried instances no room took.
void Runner_FreeCarryList();

// Hooks the subsystems that are not part of the runner install; each is null
// by default, and then nothing happens in its place.
struct TransitionHooks {
    // Reads the saved game of the last load request (pending code -300).
    void (*loadQueuedGame)() = nullptr;
    // Posts "gamepad discovered" again for every connected gamepad (restart).
    void (*announceGamepads)() = nullptr;
    // A line for the remote debugger's output.
    void (*debuggerOutput)(const char* text) = nullptr;
    // Lets the remote debugger check its state again (restart).
    void (*debuggerRecheck)() = nullptr;
};
TransitionHooks Runner_SetTransitionHooks(const TransitionHooks& hooks);  // returns the old set
const TransitionHooks& Runner_TransitionHooks();
// Single hooks of the set; each returns the one it replaces.
using QueuedLoadHook = void (*)();
QueuedLoadHook Runner_SetQueuedLoadHook(QueuedLoadHook hook);

// What a headless run does right after the creation code of a new room: end
// the process with the exit code. Tests replace it; null restores the default.
using HeadlessExitHook = void (*)(int exitCode);
HeadlessExitHook Runner_SetHeadlessExitHook(HeadlessExitHook hook);
