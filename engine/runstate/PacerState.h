// The frame pacer's record: the rate it keeps, the sleep of each pass, the
// frames counted in the last second and the vertical-blank settings. The run
// loop updates it; the display built-ins and the remote debugger read and set it.
#pragma once

#include <cstdint>

// The pacer's state.
struct PacerState {
    uint64_t lastFrameStart = 0;  // microseconds; for a paced frame, when it was due
    uint64_t lastStepTime = 0;
    uint64_t deltaTime = 0;
    int32_t targetRate = 60;
    uint64_t sleepTime = 0;
    uint64_t fpsWindowStart = 0;
    int32_t framesCounted = 0;
    int32_t fps = 0;               // frames counted in the last whole second
    int32_t syncInterval = 0;      // vertical blanks per present
    float refreshRate = 60.0f;     // of the display
    bool pacingEnabled = true;
    bool timingByVBlank = false;   // the timing method counts vertical blanks
    bool vsyncFallback = false;    // vertical-blank timing proved unusable
    bool vsync = true;
};
const PacerState& Runner_Pacer();
PacerState& Runner_PacerSettings();
