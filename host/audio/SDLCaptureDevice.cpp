// The SDL2 capture back-end of the audio library.
#include "host/audio/SDLCaptureDevice.h"

#include <SDL.h>

#include "host/audio/SDLAudioOpen.h"

namespace {

// The reference on SDL's audio subsystem that the endpoint list holds.
bool g_listStarted = false;

int32_t SDLCapture_Count() {
    if (!g_listStarted) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
        g_listStarted = true;
    }
    const int n = SDL_GetNumAudioDevices(1);
    return n > 0 ? n : 0;
}

const char* SDLCapture_Name(int32_t index) { return g_listStarted ? SDL_GetAudioDeviceName(index, 1) : nullptr; }

ALCdevice_capture* SDLCapture_Create() { return new SDLCaptureDevice(); }

void SDLCapture_Callback(void* userdata, Uint8* stream, int len) {
    static_cast<SDLCaptureDevice*>(userdata)->Deliver(stream, len);
}

}  // namespace

SDLCaptureDevice::~SDLCaptureDevice() { CloseStream(); }

bool SDLCaptureDevice::OpenStream(int32_t index, int32_t rate) {
    if (m_deviceId != 0) return true;
    // The endpoint at the index of the list the library read.
    SDLAudioOpenRequest request;
    request.name = SDLCapture_Name(index);
    request.capture = true;
    request.rate = rate;
    request.channels = 1;
    request.frames = kSDLCaptureCallbackFrames;
    request.callback = SDLCapture_Callback;
    request.userdata = this;
    SDL_AudioSpec have;
    m_deviceId = request.name ? SDLAudio_Open(request, &have, &m_subsystemStarted) : 0;
    if (m_deviceId == 0) return false;
    // Only the rate may differ from what was asked: SDL converts the rest.
    streamRate = have.freq;
    streamChannels = have.channels;
    streamBits = SDL_AUDIO_BITSIZE(have.format);
    return true;
}

void SDLCaptureDevice::StartStream() {
    if (m_deviceId != 0) SDL_PauseAudioDevice(m_deviceId, 0);
}

void SDLCaptureDevice::CloseStream() {
    // Closing waits for a callback in progress.
    if (m_deviceId != 0) SDL_CloseAudioDevice(m_deviceId);
    m_deviceId = 0;
    if (m_subsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_subsystemStarted = false;
    m_streamOpen = false;
}

void SDLCaptureDevice::Deliver(const uint8_t* stream, int32_t bytes) {
    const int32_t frameBytes = streamBits / 8 * streamChannels;
    if (frameBytes <= 0 || bytes <= 0) return;
    ProcessPacket(stream, bytes / frameBytes, false);
}

ALCaptureBackend SDLCapture_Backend() {
    ALCaptureBackend backend;
    backend.count = SDLCapture_Count;
    backend.name = SDLCapture_Name;
    backend.create = SDLCapture_Create;
    return backend;
}

void SDLCapture_Release() {
    if (g_listStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_listStarted = false;
}
