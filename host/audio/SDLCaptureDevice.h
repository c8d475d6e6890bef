// The capture back-end over SDL2's capture devices: endpoint names from
// SDL's capture list, each device opened asking for float mono at 16 kHz
// (SDL may change the rate; the library resamples), and SDL's audio thread
// handing every callback's samples to the library's packet conversion.
#pragma once

#include <cstdint>

#include "engine/sound/ALCapture.h"

// Frames SDL is asked to deliver per callback (32 ms at 16 kHz).
inline constexpr uint16_t kSDLCaptureCallbackFrames = 512;

struct SDLCaptureDevice : ALCdevice_capture {
    SDLCaptureDevice() = default;
    // Closes the SDL device when still open.
    ~SDLCaptureDevice() override;

    bool OpenStream(int32_t index, int32_t rate) override;
    void StartStream() override;
    void CloseStream() override;

    // One callback's bytes of the obtained format.
    void Deliver(const uint8_t* stream, int32_t bytes);

    uint32_t m_deviceId = 0;          // the open SDL device, 0 when none
    bool m_subsystemStarted = false;  // this device holds a reference on SDL's audio subsystem
};

// The back-end for ZNOpenAL_SetCaptureBackend. Its endpoint count starts
// SDL's audio subsystem once; SDLCapture_Release gives that reference back.
ALCaptureBackend SDLCapture_Backend();
void SDLCapture_Release();
