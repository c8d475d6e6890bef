// What the runner does for the game right around its start: the engine's
// random generator seeded from the wall clock before any game code runs, and
// the system event that tells the game its audio is available.
#pragma once

#include <cstdint>

// The wall clock in microseconds since 1970, cut to 32 bits: two runs
// started within the same second still draw different sequences.
uint32_t Runner_ClockSeed();
// Seeds the engine's generator (Random_SetSeed) with Runner_ClockSeed. The
// game's start seeds it again with 0, so only code that runs before the
// first room (global initialisation) draws from the clock seed.
void Runner_SeedRandomFromClock();

// Posts the asynchronous system event (other-event 75) whose map holds
// "event_type" = "audio_system_status" and "status" = "available"; the first
// frame's asynchronous pass delivers it.
void Runner_PostAudioSystemStatus();
