// The OS pause event: the window reports losing the activation to another
// application, and the scripts see os_is_paused true for exactly the one
// frame that follows. Main thread only.
#pragma once

// Called by the window procedure when another application takes the activation.
void PauseEvent_Register();
// Once per frame: runs the frame hook, then turns a registration into the
// paused frame and ends the paused frame one frame later.
void PauseEvent_Tick();
// os_is_paused.
bool PauseEvent_IsPaused();
// What runs each frame before the pause step; null (the default) runs the
// platform layer's frame tick and the achievement queue's step. Tests replace it.
using PauseEventFrameHook = void (*)();
PauseEventFrameHook PauseEvent_SetFrameHook(PauseEventFrameHook hook);  // returns the old one
// Both flags clear (restarts, tests).
void PauseEvent_Reset();
