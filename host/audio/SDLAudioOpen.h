// Opening one SDL audio device, output or capture, the way both of the
// library's SDL devices do: SDL's audio subsystem started for the device,
// float samples of the asked rate and channel count, only the rate allowed
// to change, and everything given back again when the open fails.
#pragma once

#include <SDL.h>

#include <cstdint>

struct SDLAudioOpenRequest {
    const char* name = nullptr;  // null: the default device
    bool capture = false;
    int32_t rate = 0;
    uint8_t channels = 1;
    uint16_t frames = 0;         // per callback
    SDL_AudioCallback callback = nullptr;
    void* userdata = nullptr;
};

// The open device (the obtained format in *have), or 0. *subsystemStarted
// tells whether the caller holds a reference on the audio subsystem: it is
// taken when not yet held and given back on failure.
inline SDL_AudioDeviceID SDLAudio_Open(const SDLAudioOpenRequest& request, SDL_AudioSpec* have,
                                       bool* subsystemStarted) {
    if (!*subsystemStarted) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
        *subsystemStarted = true;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = request.rate;
    want.format = AUDIO_F32SYS;
    want.channels = request.channels;
    want.samples = request.frames;
    want.callback = request.callback;
    want.userdata = request.userdata;
    SDL_zero(*have);
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(request.name, request.capture ? 1 : 0, &want, have,
                                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0 || have->freq <= 0) {
        if (id != 0) SDL_CloseAudioDevice(id);
        id = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        *subsystemStarted = false;
    }
    return id;
}
