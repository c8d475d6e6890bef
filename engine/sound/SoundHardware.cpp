// The legacy layer's sound hardware: the audio library's opening and closing
// around the audio engine, the wave slots' playback and fades, and music.
#include "engine/sound/SoundHardware.h"

#include <cstring>
#include <new>

#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/LegacyWaves.h"
#include "engine/sound/MciMusic.h"

namespace {

// Keeps one static hardware object that Sound_StartHardware resets, opens and hands to the audio
// engine, and that Sound_QuitHardware shuts down. Between the two, Sound_TickHardware must run
// once per frame, because fades are counted in frames: SetVolume only stores a step and a count,
// and Tick applies them. Wave sounds keep their fade in their own record, while music has a single
// name, volume and fade in the globals here. Library errors stay pending until read, so most calls
// are followed by SoundHardware_CheckError.
SoundHardware g_hardware;
// The object above exists from program start; this flag tells whether it counts as started, and
// Sound_Hardware returns null while it is false.
bool g_created = false;
ZNOpenAL_RenderDeviceFactory g_hostDevice = nullptr;
int32_t (*g_framesPerSecond)() = nullptr;

// Module state beside the hardware.
char g_musicName[260] = {};
float g_musicVolume = 1.0f;
float g_musicStep = 0.0f;
int32_t g_musicSteps = 0;
char g_loadName[260] = {};

// Truncates to size - 1 characters, and a null name gives "". The terminator is written by hand
// because strncpy adds none when the source fills the space.
void CopyName(char* to, size_t size, const char* from) {
    to[0] = '\0';
    if (from) {
        std::strncpy(to, from, size - 1);
        to[size - 1] = '\0';
    }
}

}  // namespace

void SoundHardware::Init() {
    if (Audio_IsDisabled()) return;
    MP3_Init();
    initialised = true;
    g_musicName[0] = '\0';
    // ZNOpenAL_Open refuses exactly one null pointer, so both are passed, with a count of zero for
    // no arguments.
    int argc = 0;
    char* argv[1] = {nullptr};
    ZNOpenAL_Open(&argc, argv);
    SoundHardware_CheckError();
}

void SoundHardware::Tick() {
    if (Audio_IsDisabled()) return;
    Audio_CheckError("SoundHardware::Tick");
    MP3_Tick();
    for (int32_t slot = 0; slot < Wave_Count(); ++slot) {
        SoundHardwareRecord* r = Wave_GetRecord(slot);
        if (!r || r->fadeSteps <= 0) continue;
        r->volume += r->fadeStep;
        // Clamping keeps rounding in the summed steps, or a target outside 0..1, from leaving the
        // gain range.
        if (r->volume < 0.0f) r->volume = 0.0f;
        if (r->volume > 1.0f) r->volume = 1.0f;
        --r->fadeSteps;
        for (int32_t source : r->sources) {
            int32_t state = 0;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            // Only sounding sources need the new gain now; an idle one gets the record's volume
            // when Play picks it.
            if (state == AL_PLAYING) alSourcef(source, AL_GAIN, masterVolume * r->volume);
        }
        SoundHardware_CheckError();
    }
    if (g_musicSteps > 0) {
        --g_musicSteps;
        g_musicVolume += g_musicStep;
        MP3_SetVolume(g_musicVolume);
    }
}

// The library closes last because its close frees every source and buffer, which the engine and
// the wave records use until then. Clearing the flag makes a second call do nothing.
void SoundHardware::Quit() {
    if (!initialised || Audio_IsDisabled()) return;
    Audio_Quit();
    Wave_ReleaseRecords();
    MP3_Quit();
    ZNOpenAL_Close();
    initialised = false;
}

SoundHardwareRecord* SoundHardware::Load(const void* image, int32_t length) {
    const int32_t buffer = ZNOpenAL_LoadWav(image, length);
    if (buffer == 0) {
        // Reading the error clears it, so the next SoundHardware_CheckError doesn't report this
        // failed load again.
        alGetError();
        DebugConsole_Output("error on loading sfx\n");
        return nullptr;
    }
    const int32_t error = alGetError();
    if (error != AL_NONE) {
        DebugConsole_Output("AL error on load %08x(%d)\n", static_cast<unsigned>(error), error);
        return nullptr;
    }
    auto* record = static_cast<SoundHardwareRecord*>(MM_ALLOC(sizeof(SoundHardwareRecord), true));
    // The allocator returns raw memory, so the constructor has to run for the defaults, such as
    // volume 1, to hold.
    new (record) SoundHardwareRecord();
    record->buffer = buffer;
    alGenSources(4, record->sources);
    SoundHardware_CheckError();
    for (int32_t source : record->sources) {
        alSourcei(source, AL_BUFFER, buffer);
        SoundHardware_CheckError();
    }
    if (g_loadName[0] != '\0') alBufferName(buffer, g_loadName);
    SoundHardware_CheckError();
    return record;
}

void SoundHardware::Free(SoundHardwareRecord* record) {
    if (!record) return;
    for (int32_t source : record->sources) alSourceStop(source);
    alDeleteSources(4, record->sources);
    alDeleteBuffers(1, &record->buffer);
    SoundHardware_CheckError();
    MM_FREE(record);
}

void SoundHardware::Play(SoundHardwareRecord* record, bool loop) {
    if (!record) return;
    const int32_t source = record->sources[record->next];
    // The mask wraps the index 0, 1, 2, 3, 0, so up to four plays overlap and a fifth takes the
    // first one's source again.
    record->next = (record->next + 1) & 3;
    alSourcef(source, AL_GAIN, record->volume * masterVolume);
    SoundHardware_CheckError();
    alSourcei(source, AL_LOOPING, loop ? 1 : 0);
    SoundHardware_CheckError();
    alSourcePlay(source);
    SoundHardware_CheckError();
}

bool SoundHardware::Playing(const SoundHardwareRecord* record) {
    if (!record) return false;
    for (int32_t source : record->sources) {
        int32_t state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return true;
    }
    return false;
}

void SoundHardware::Stop(SoundHardwareRecord* record) {
    if (!record) return;
    for (int32_t source : record->sources) alSourceStop(source);
    SoundHardware_CheckError();
}

// Turns the time into whole frames. At 60 fps a frame is 1000 / 60 = 16 ms, so 500 ms gives 31
// steps, and fading from 1 to 0 adds -1/31 per tick. Both divisions are held to at least 1, so 0
// ms lands on the next tick and no division by zero occurs.
void SoundHardware::SetVolume(SoundHardwareRecord* record, float value, int32_t milliseconds) {
    const int32_t fps = g_framesPerSecond ? g_framesPerSecond() : 30;
    const int32_t frame = fps > 0 && 1000 / fps > 1 ? 1000 / fps : 1;
    const int32_t steps = milliseconds / frame > 1 ? milliseconds / frame : 1;
    if (!record) {
        g_musicSteps = steps;
        g_musicStep = (value - g_musicVolume) / static_cast<float>(steps);
        return;
    }
    record->fadeSteps = steps;
    record->fadeStep = (value - record->volume) / static_cast<float>(steps);
}

void SoundHardware::PlayMP3(const char* name, bool loop) {
    if (g_musicName[0] != '\0' || MP3_Alias() != 0) StopMusic();
    // Copied after StopMusic, which empties the name.
    CopyName(g_musicName, sizeof g_musicName, name);
    MP3_Play(name, loop);
}

void SoundHardware::PlayMIDI(const char* name, bool loop) {
    if (g_musicName[0] != '\0' || MP3_Alias() != 0) StopMusic();
    CopyName(g_musicName, sizeof g_musicName, name);
    // MIDI files are never played: the file of the same name with .mp3 is.
    char file[272];
    // Four bytes are held back so that ".mp3" always fits: "a.mid" becomes "a.mp3", and a name
    // without a dot just gains the extension. The stored music name keeps the caller's spelling.
    CopyName(file, sizeof file - 4, name);
    if (char* dot = std::strrchr(file, '.')) *dot = '\0';
    std::strcat(file, ".mp3");
    MP3_Play(file, loop);
}

void SoundHardware::StopMusic() {
    g_musicName[0] = '\0';
    MP3_Stop();
}

bool SoundHardware::PlayingMP3() { return MP3_IsPlayingOnly(); }

void Sound_SetHostDevice(ZNOpenAL_RenderDeviceFactory factory) { g_hostDevice = factory; }
ZNOpenAL_RenderDeviceFactory Sound_HostDevice() { return g_hostDevice; }

SoundHardware* Sound_StartHardware(bool headless) {
    g_hardware = SoundHardware{};
    g_created = true;
    // The host's device only for this open: a later open decides again.
    const bool useHost = g_hostDevice && !headless;
    const ZNOpenAL_RenderDeviceFactory before = useHost ? ZNOpenAL_SetRenderDeviceFactory(g_hostDevice) : nullptr;
    g_hardware.Init();
    // Put back straight after Init, the only step here that needs the host's factory.
    if (useHost) ZNOpenAL_SetRenderDeviceFactory(before);
    Audio_Init(&g_hardware);
    return &g_hardware;
}

SoundHardware* Sound_Hardware() { return g_created ? &g_hardware : nullptr; }

void Sound_TickHardware() {
    if (g_created) g_hardware.Tick();
}

void Sound_QuitHardware() {
    if (!g_created) return;
    g_hardware.Quit();
    g_created = false;
}

// Reading clears the error, so each is printed once; AL_INVALID_VALUE shows as 0000a003(40963).
int32_t SoundHardware_CheckError() {
    const int32_t code = alGetError();
    if (code != 0) DebugConsole_Output("AL Error : %08x(%d)\n", static_cast<unsigned>(code), code);
    return code;
}

void SoundHardware_SetLoadName(const char* name) { CopyName(g_loadName, sizeof g_loadName, name); }
void SoundHardware_SetFrameRateSource(int32_t (*framesPerSecond)()) { g_framesPerSecond = framesPerSecond; }
const char* SoundHardware_MusicName() { return g_musicName; }
float SoundHardware_MusicVolume() { return g_musicVolume; }
int32_t SoundHardware_MusicFadeSteps() { return g_musicSteps; }

// Resets only the values kept here; the music player itself is not called.
void SoundHardware_ResetMusic() {
    g_musicName[0] = '\0';
    g_musicVolume = 1.0f;
    g_musicStep = 0.0f;
    g_musicSteps = 0;
}
