// The sound hardware of the legacy sound layer: the one object that opens the
// audio library at start-up, checks it each frame and closes it at shut-down,
// and under which the audio engine starts. It also plays the legacy wave
// slots' sounds, each on four library sources in turn, fades their volumes
// frame by frame and plays the music files through the music player
// (MciMusic.h). Main thread only.
#pragma once

#include <cstdint>

#include "engine/sound/ZNOpenAL.h"

// A sound loaded into the hardware: one library buffer over a WAVE image,
// four sources on it used in turn, and its volume with a running fade.
struct SoundHardwareRecord {
    int32_t buffer = 0;
    int32_t sources[4] = {0, 0, 0, 0};
    int32_t next = 0;        // the source the next play takes
    float volume = 1.0f;
    float fadeStep = 0.0f;
    int32_t fadeSteps = 0;   // frames of the fade left
};

class SoundHardware {
public:
    // Opens the audio library (no arguments) unless audio is disabled.
    void Init();
    // Once per frame, unless audio is disabled: reports a pending library
    // error, ticks the music player, steps the fades of the wave slots in use
    // and the music's.
    void Tick();
    // With the library open: the audio engine's shut-down, then the library's
    // close and the music player's.
    void Quit();

    // A record over the WAVE image (which must outlive it), its buffer named
    // after the file set by SoundHardware_SetLoadName; null with "error on
    // loading sfx\n" or "AL error on load %08x(%d)\n" printed.
    SoundHardwareRecord* Load(const void* image, int32_t length);
    // Stops the record's sources, deletes them and its buffer, frees it.
    void Free(SoundHardwareRecord* record);
    // Plays on the record's next source at volume x master volume.
    void Play(SoundHardwareRecord* record, bool loop);
    bool Playing(const SoundHardwareRecord* record);
    void Stop(SoundHardwareRecord* record);
    // A fade to `value` over `milliseconds` (at least one frame) of the
    // record, or of the music when the record is null.
    void SetVolume(SoundHardwareRecord* record, float value, int32_t milliseconds);
    // Reaches sources at their next play or fade step.
    void SetMasterVolume(float value) { masterVolume = value; }
    // Music: any current music is stopped first; MIDI names play the file of
    // the same name with the extension .mp3.
    void PlayMP3(const char* name, bool loop);
    void PlayMIDI(const char* name, bool loop);
    void StopMusic();
    bool PlayingMP3();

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

// The file name the next loaded buffer is named after (copied; null: none).
void SoundHardware_SetLoadName(const char* name);
// The game speed in frames per second that fades count in; the runner
// installs its own (null: 30).
void SoundHardware_SetFrameRateSource(int32_t (*framesPerSecond)());
// The music's name ("" when none), volume and fade.
const char* SoundHardware_MusicName();
float SoundHardware_MusicVolume();
int32_t SoundHardware_MusicFadeSteps();
// Back to no music at volume 1 without a fade (start-up and tests).
void SoundHardware_ResetMusic();
