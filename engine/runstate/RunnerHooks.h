// The hook tables the run loop and the room transitions call, which the
// modules below the runner fill: the load of a saved game queued in a
// buffer, the transition hooks and the frame's draw.
// A hook is null until a module installs it; then nothing happens in its
// place (the frame draw falls back to the frame draw itself).
#pragma once

// Early in every frame, right after the render state is marked dirty: reads a
// saved game queued for loading from a buffer, when one is queued. Installed
// by the save and load subsystem; null (the default) loads nothing.
using BufferedLoadHook = void (*)();
BufferedLoadHook Runner_SetBufferedLoadHook(BufferedLoadHook hook);  // returns the old one
BufferedLoadHook Runner_BufferedLoadHook();                          // as installed (null: none)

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

// The draw of a frame: the hook the graphics installs, else the frame draw
// itself (Graphics_DrawFrame).
using FrameDrawHook = void (*)();
FrameDrawHook Runner_SetDrawHook(FrameDrawHook hook);  // null: Graphics_DrawFrame
void Runner_DrawFrame();
