// The SDL2 render device of the audio library.
#include "host/audio/SDLAudioDevice.h"

#include <SDL.h>

#include <cstring>

#include "engine/sound/ALContext.h"
#include "engine/sound/ALMixer.h"
#include "engine/sound/ZNOpenAL.h"
#include "host/audio/SDLAudioOpen.h"

namespace {

// Feeds an SDL output stream from the library's mixer. SDL's audio thread enters through the
// callback, which finds its device in userdata and passes the buffer to Render. OpenPlayback opens
// the device paused and records the format SDL gave, ResetPlayback unpauses it, and StartPlayback
// then lets Render mix. The two sides share m_mixing and stopFlag, which StartPlayback writes and
// Render reads under thread->m_termMutex.
void SDLAudioDevice_Callback(void* userdata, Uint8* stream, int len) {
    static_cast<SDLAudioDevice*>(userdata)->Render(stream, len);
}

// SDL's obtained format described as an endpoint mix format.
ALMixFormat SDLAudioDevice_MixFormat(const SDL_AudioSpec& spec) {
    ALMixFormat mix;
    mix.formatTag = SDL_AUDIO_ISFLOAT(spec.format) ? kALMixFormatTagFloat : kALMixFormatTagPCM;
    mix.channels = spec.channels;
    mix.samplesPerSec = static_cast<uint32_t>(spec.freq);
    mix.bitsPerSample = static_cast<uint16_t>(SDL_AUDIO_BITSIZE(spec.format));
    return mix;
}

}  // namespace

SDLAudioDevice::~SDLAudioDevice() {
    RequestStop();
    if (m_deviceId != 0) {
        // A callback uses this object through userdata, so the device is closed while the members
        // still exist, and before the subsystem it runs on is given up.
        SDL_CloseAudioDevice(m_deviceId);
        m_deviceId = 0;
    }
    if (m_subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystemStarted = false;
    }
}

void SDLAudioDevice::OpenPlayback(const char*) {
    if (m_deviceId != 0) return;
    SDLAudioOpenRequest request;
    request.rate = kALDefaultFrequency;
    request.channels = 2;
    request.frames = kSDLAudioCallbackFrames;
    request.callback = SDLAudioDevice_Callback;
    request.userdata = this;
    SDL_AudioSpec have;
    // Only the rate may differ: SDL converts anything else, so the mixer
    // always sees float stereo.
    m_deviceId = SDLAudio_Open(request, &have, &m_subsystemStarted);
    if (m_deviceId == 0) {
        ALC_SetError(AL_INVALID_VALUE);
        return;
    }
    frequency = have.freq;
    format = WASAPI_MixFormatToAL(SDLAudioDevice_MixFormat(have));
    updateSize = 1;
    outputChannels = have.channels;
    // Float stereo makes a frame of 4 * 2 = 8 bytes; Render divides by this.
    m_frameBytes = ALCdevice_BytesPerSample(format) * ALCdevice_Channels(format);
}

void SDLAudioDevice::ClosePlayback() {
    // The device stays open and keeps its id, so a later OpenPlayback returns at once and
    // ResetPlayback can resume the stream.
    if (m_deviceId != 0) SDL_PauseAudioDevice(m_deviceId, 1);
}

void SDLAudioDevice::ResetPlayback() {
    if (m_deviceId == 0) {
        ALC_SetError(AL_INVALID_VALUE);
        return;
    }
    SDL_PauseAudioDevice(m_deviceId, 0);
}

void SDLAudioDevice::StartPlayback() {
    if (m_deviceId == 0 || !thread) return;
    MutexLock lock(thread->m_termMutex);
    stopFlag = false;
    m_mixing = true;
}

void SDLAudioDevice::StopPlayback() { RequestStop(); }

void SDLAudioDevice::Render(uint8_t* stream, int32_t bytes) {
    // SDL does not clear the buffer, and the mixer writes nothing without a
    // current context.
    std::memset(stream, 0, static_cast<size_t>(bytes));
    bool mix = false;
    if (thread) {
        // The lock covers only the flags, not the mixing: a stop that comes after this read takes
        // effect at the next callback.
        MutexLock lock(thread->m_termMutex);
        mix = m_mixing && !stopFlag;
    }
    if (!mix || m_frameBytes <= 0) return;
    const int32_t frames = bytes / m_frameBytes;
    if (frames <= 0) return;
    ALu_MixData(this, stream, frames);
    ALu_UpdatePositions(this, frames);
}

ALCdevice_struct* SDLAudioDevice_Create() { return new SDLAudioDevice(); }
