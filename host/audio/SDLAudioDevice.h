// The render device over SDL2's audio output: 32-bit float stereo at 48 kHz
// is asked for (SDL may change the rate); SDL's audio thread runs the mixer
// straight into its buffer. Any failing step of the open leaves
// AL_INVALID_VALUE in the library's error word, so the library falls back to
// the null device.
#pragma once

#include <cstdint>

#include "engine/sound/ALDevice.h"

// Frames SDL is asked to take per callback (about 21 ms at 48 kHz).
inline constexpr uint16_t kSDLAudioCallbackFrames = 1024;

struct SDLAudioDevice : ALCdevice_struct {
    SDLAudioDevice() = default;
    // Closes the SDL device, which waits for a callback in progress.
    ~SDLAudioDevice() override;

    // Starts SDL's audio subsystem and opens the default output, paused.
    void OpenPlayback(const char* name) override;
    // Pauses the output stream.
    void ClosePlayback() override;
    // Starts the output stream (silence until StartPlayback).
    void ResetPlayback() override;
    // Lets the callback mix.
    void StartPlayback() override;
    // Sets the stop flag; the callback then writes silence.
    void StopPlayback() override;

    // One callback: fills `bytes` bytes of `stream` (silence unless mixing).
    void Render(uint8_t* stream, int32_t bytes);

    uint32_t m_deviceId = 0;         // the open SDL device, 0 when none
    bool m_subsystemStarted = false;  // this device holds a reference on SDL's audio subsystem
    bool m_mixing = false;           // StartPlayback ran (read by the callback under the thread's mutex)
    int32_t m_frameBytes = 0;        // bytes of one output frame
};

// The factory the library's render-device hook takes.
ALCdevice_struct* SDLAudioDevice_Create();
