// The sound hardware of the legacy sound layer: the one object that opens the
// audio library at start-up, checks it each frame and closes it at shut-down,
// and under which the audio engine starts. Music and the legacy wave slots'
// playback are not part of this platform's hardware yet. Main thread only.
#pragma once

#include "engine/sound/ZNOpenAL.h"

class SoundHardware {
public:
    // Opens the audio library (no arguments) unless audio is disabled.
    void Init();
    // Once per frame, unless audio is disabled: reports a pending library error.
    void Tick();
    // With the library open: the audio engine's shut-down, then the library's close.
    void Quit();

    float masterVolume = 1.0f;
    bool initialised = false;
};

// The render device real runs open; headless runs keep whatever the library
// has (the null device unless a test installed another).
void Sound_SetHostDevice(ZNOpenAL_RenderDeviceFactory factory);
ZNOpenAL_RenderDeviceFactory Sound_HostDevice();

// Creates the sound hardware (master volume 1), opens the library through it
// (on the host device unless `headless`) and starts the audio engine under it.
// The runner empties the legacy wave table beside it. Returns the hardware.
SoundHardware* Sound_StartHardware(bool headless);
// The hardware made by Sound_StartHardware, or null.
SoundHardware* Sound_Hardware();
// Its per-frame tick (nothing before start-up): the runner's legacy sound tick.
void Sound_TickHardware();
// Quits and forgets the hardware; nothing when there is none.
void Sound_QuitHardware();

// Prints "AL Error : %08x(%d)\n" for a pending library error; returns the code (0 for none).
int32_t SoundHardware_CheckError();
