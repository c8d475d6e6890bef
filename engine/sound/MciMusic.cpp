// The legacy music player: one mp3 file at a time, streamed onto a library
// source of its own.
#include "engine/sound/MciMusic.h"

#include <cstring>

#include "engine/io/LoadSavePaths.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/Mutex.h"
#include "engine/sound/MpegDecode.h"
#include "engine/sound/OggAudio.h"
#include "engine/sound/SoundHardware.h"
#include "engine/sound/ZNOpenAL.h"

namespace {

// One play's record, streamed from its path. The stream's worker reads it
// for as long as it holds it, which may outlast a stop that timed out: a
// later play makes a record of its own, and an earlier one is freed only once
// the worker has let it go.
struct MusicTrack {
    CSoundAsset sound;
    char path[1024] = {};
    MusicTrack* next = nullptr;      // on the list of records let go of
};

struct MusicPlayer {
    int32_t alias = 0;               // 0: no music open
    int32_t source = 0;
    SOggStreamThread* stream = nullptr;
    MusicTrack* track = nullptr;     // the last play handed to the stream
    MusicTrack* retired = nullptr;   // earlier plays the worker may still read
};

MusicPlayer g_music;

// The last play's record joins the ones let go of.
void RetireTrack() {
    if (!g_music.track) return;
    g_music.track->next = g_music.retired;
    g_music.retired = g_music.track;
    g_music.track = nullptr;
}

// Frees the earlier plays' records that the worker no longer holds (all of
// them once the stream is gone).
void FreeRetiredTracks() {
    for (MusicTrack** at = &g_music.retired; *at;) {
        MusicTrack* track = *at;
        if (g_music.stream && COggAudio_SoloHolds(g_music.stream, &track->sound)) {
            at = &track->next;
            continue;
        }
        *at = track->next;
        delete track;
    }
}

// The full path of a music name inside the game's bundle; false (an empty
// path) when refused.
bool MusicPath(const char* name, char* out, size_t size) {
    out[0] = '\0';
    if (!name || !name[0]) return false;
    LoadSave_ResolveBundlePath(out, size, name);
    return out[0] != '\0';
}

// The decoder's reason why the file cannot be played, or null when it
// decodes. A refused (empty) path gets the decoder's text for a file it
// cannot open.
const char* CheckPlayable(const char* path) {
    SMpegDecoder probe;
    const char* why = "";
    if (!MpegDecoder_Open(&probe, path, &why)) return why;
    MpegDecoder_Close(&probe);
    return nullptr;
}

bool EnsurePlayer() {
    if (g_music.stream) return true;
    if (g_music.source == 0) {
        alGenSources(1, &g_music.source);
        alSourcei(g_music.source, AL_DISTANCE_MODEL, AL_NONE);
        alSourcei(g_music.source, AL_SOURCE_NON_SPATIAL, 1);
        SoundHardware_CheckError();
    }
    if (g_music.source == 0) return false;
    g_music.stream = COggAudio_CreateSoloStream(g_music.source);
    return g_music.stream != nullptr;
}

int32_t SourceState() {
    int32_t state = 0;
    if (g_music.source != 0) alGetSourcei(g_music.source, AL_SOURCE_STATE, &state);
    return state;
}

// Stops a music the stream still holds. The worker takes the stop within a
// pass: wait for it (for a while), so that a play refused next leaves
// nothing sounding.
void StopStream() {
    if (!COggAudio_SoloActive(g_music.stream)) return;
    COggAudio_SoloStop(g_music.stream);
    const uint64_t seen = COggAudio_SoloPasses(g_music.stream);
    for (int i = 0; i < 1000 && COggAudio_SoloPasses(g_music.stream) < seen + 2; ++i) Thread_Sleep(1);
}

}  // namespace

void MP3_Init() {}

void MP3_Tick() {
    COggAudio_SoloFlushErrors(g_music.stream);
    FreeRetiredTracks();
}

void MP3_Quit() {
    MP3_Stop();
    COggAudio_DestroySoloStream(g_music.stream);
    g_music.stream = nullptr;
    RetireTrack();
    FreeRetiredTracks();
    if (g_music.source != 0) alDeleteSources(1, &g_music.source);
    g_music.source = 0;
    g_music.alias = 0;
}

void MP3_Play(const char* path, bool loop) {
    char full[1024];
    const bool mapped = MusicPath(path, full, sizeof full);
    ++g_music.alias;
    // One music at a time: a new play replaces one that still sounds.
    StopStream();
    if (const char* why = CheckPlayable(full)) {
        DebugConsole_Output("error opening mp3 file %s - %s\n", mapped ? full : (path ? path : ""), why);
        return;
    }
    if (!EnsurePlayer()) {
        DebugConsole_Output("error playing file for %s - %s\n", full, "the music stream could not be started");
        return;
    }
    // The record the stream had stays as it is for as long as its worker reads it.
    auto* track = new MusicTrack();
    std::memcpy(track->path, full, sizeof track->path);
    track->sound.name = "music";
    track->sound.streamFromFile = 1;
    track->sound.resolvedPath = track->path;
    RetireTrack();
    g_music.track = track;
    COggAudio_SoloPlay(g_music.stream, &track->sound, loop);
    FreeRetiredTracks();
    MP3_SetVolume(SoundHardware_MusicVolume());
}

void MP3_SetVolume(float volume) {
    if (g_music.alias == 0 || g_music.source == 0) return;
    // The player's volume steps are thousandths.
    const int32_t level = static_cast<int32_t>(volume * 1000.0f);
    alSourcef(g_music.source, AL_GAIN, static_cast<float>(level) / 1000.0f);
    if (const int32_t error = alGetError())
        DebugConsole_Output("error setting mp3 volume to %g(%d) - %s\n", static_cast<double>(volume), level,
                            error == AL_INVALID_VALUE ? "invalid value" : "library error");
}

bool MP3_IsPlaying() {
    // The channel holds the music from the play until it ends or is stopped.
    return g_music.alias != 0 && COggAudio_SoloActive(g_music.stream);
}

bool MP3_IsPlayingOnly() {
    if (!MP3_IsPlaying()) return false;
    return SourceState() != AL_PAUSED;
}

void MP3_Stop() {
    if (!MP3_IsPlaying()) return;
    StopStream();
    g_music.alias = 0;
}

int32_t MP3_Alias() { return g_music.alias; }
int32_t MP3_Source() { return g_music.source; }
uint64_t MP3_StreamPasses() { return COggAudio_SoloPasses(g_music.stream); }
