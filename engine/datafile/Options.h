// The options chunk (OPTN): the settings chosen in the producing tool, turned
// into runner-wide option values, plus the named constants it carries.
#pragma once

#include <cstdint>

#include "engine/datafile/DataReader.h"

struct GameOptions {
    bool fullScreen = false;
    bool option1 = false;
    bool newAudio = false;             // not reset between loads
    bool option3 = false;
    bool showCursor = true;
    int32_t optionNumber1 = 100;
    bool option5 = false;
    bool option6 = false;
    int32_t windowColour = 0xFFFFFF;   // the clear colour is this with alpha 0xFF
    bool changeDisplayMode = false;
    int32_t colourDepthCode = 0;
    int32_t resolutionCode = 0;
    int32_t frequencyCode = 0;
    bool option8 = false;
    int32_t optionNumber2 = 0;
    bool altEnter = true;
    bool option10 = true, option11 = true, option12 = true, option13 = true, option14 = true;
    int32_t optionNumber3 = 0;
    bool freezeWhenInactive = false;
    bool option16 = true;
    bool option17 = false;
    uint32_t loadingImage = 0;         // file offset, 0 none
    uint8_t optionNumber4 = 255;
    bool option18 = true;
    bool option20 = false, option22 = false, option23 = false;
    bool abortOnAllErrors = false;
    bool frontTouch = false;           // not reset between loads
    bool rearTouch = false;            // not reset between loads
    bool fastCollision = false;        // not reset between loads
    bool fastCollisionCompat = false;
    bool fileSandboxOff = false;
    bool drawColourSet = false;        // "@@DrawColour" was given
    uint32_t drawColour = 0;
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
    // Named constants (own copies), defined by the constant registry.
    int32_t constantCount = 0;
    char** constantNames = nullptr;
    char** constantValues = nullptr;

    uint32_t ClearColour() const { return uint32_t(windowColour) | 0xFF000000u; }
};

const GameOptions& Option_Get();
// Receivers of the two settings that belong to other modules. Null: not forwarded.
void Option_SetDrawColourHook(void (*hook)(uint32_t colour));

// The defaults (the new-audio switch, touch, fast collision, sleep margin and
// draw colour are not touched; fast collision is forced on for a header major
// version above 1). Frees the constants.
void Option_ResetDefaults();
// Every option back to its value at process start (the values kept between
// loads included); frees the constants. The entry calls it when its run ends.
void Option_ResetProcessDefaults();
// Reads the chunk. Returns false only for a newer-layout chunk whose version
// is not 2 (nothing is set); a corrupt chunk is reported through the reader
// and also gives false, with the status failed. `inAWindow`: never full screen.
bool Option_Load(DataChunk& chunk, bool inAWindow);
// Frees the constants (shut-down).
void Option_FreeConstants();
