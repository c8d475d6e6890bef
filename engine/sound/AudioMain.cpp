// The audio engine: sounds, buffer sounds, queues and streams, the voices that
// play them and the frame's tick.
#include "engine/sound/AudioMain.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/io/LoadSavePaths.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/Timing.h"
#include "engine/sound/AudioBuffers.h"
#include "engine/sound/AudioEmitter.h"
#include "engine/sound/AudioGroup.h"
#include "engine/sound/OggAudio.h"
#include "engine/sound/OggDecode.h"
#include "engine/sound/ZNOpenAL.h"

namespace {

// Plays sounds through a pool of OpenAL sources, one per voice, with the shared state in g_audio.
// A play looks up the sound, takes or steals a voice in Audio_AllocVoice, sets up its source and
// starts it in Audio_StartVoice; the voice id it returns steers that one play, while lower ids
// address the sound itself. Audio_Tick advances fades, soft stops, group loads, streaming and
// queues. The data is loaded by Audio_Load, then Audio_WAVs, then Audio_PrepareSounds, with the
// group table in place before Audio_WAVs.
constexpr int32_t kDefaultVoiceLimit = 127;
// Audio_Load reads fields at offsets up to 32, each four bytes long, so the whole entry is checked
// against the file once with this size.
constexpr uint32_t kSondEntryBytes = 36;
// About 1/256, the mirror of the upper limit.
constexpr float kMinPitch = 0.0039f;
constexpr float kMaxPitch = 256.0f;
// Given to a voice in a soft stop, so that nearly any new play outranks it when a voice has to be
// stolen.
constexpr float kStolenPriority = -1000000000.0f;
constexpr float kDefaultMaxDistance = 100000.0f;
constexpr const char* kUndefinedName = "<undefined>";

struct AudioModule {
    bool disabled = false;
    bool newAudio = false;
    // Atomic so that it can be read from another thread. It is accessed in relaxed order and
    // therefore must not be used to publish other data.
    std::atomic<bool> suspended{false};
    void* legacyHardware = nullptr;

    std::vector<CSoundAsset*> assets;
    // Owns the text. The name pointer in each asset refers to the same string, and for that reason
    // DeleteSound does not free it.
    std::vector<char*> names;   // parallel to assets; null for an empty slot
    std::vector<CSoundAsset*> streams;

    std::vector<CSoundVoice*> voices;
    int32_t* sources = nullptr;
    int32_t sourceCount = 0;
    // The most voices the pool may hold. Audio_Init adds one to get the source count, so the
    // default of 127 gives 128 sources, and Audio_CreateSources then stores that count here.
    int32_t voiceLimit = kDefaultVoiceLimit;
    int32_t nextVoiceId = kAudioVoiceBase + 1;

    uint32_t defaultListenerMask = 1;
    // Time of the current tick. All fades in one tick use this value, so they advance together.
    int64_t tickTime = 0;
    int64_t firstTickTime = 0;
    bool ticked = false;
};

AudioModule g_audio;

char* CopyText(const char* text) {
    if (!text) return nullptr;
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

void FreeText(char*& text) {
    delete[] text;
    text = nullptr;
}

uint32_t LoadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Goes through the integer bits and memcpy, since the bytes in the file may not be aligned for a
// float.
float LoadF32(const uint8_t* p) {
    const uint32_t bits = LoadU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Compares by subtraction, so the sum cannot overflow. In a 100-byte file, offset 90 with length
// 20 fails because 20 > 100 - 90.
bool InFile(uint64_t offset, uint64_t length, size_t fileSize) {
    return offset <= fileSize && length <= fileSize - offset;
}

// A zero-terminated text at a file offset; false when it starts or runs past
// the file. Offset 0 is no text (null, true).
bool TextAt(const uint8_t* fileBase, size_t fileSize, uint32_t offset, const char** out) {
    *out = nullptr;
    if (offset == 0) return true;
    if (offset >= fileSize) return false;
    const void* end = std::memchr(fileBase + offset, 0, fileSize - offset);
    if (!end) return false;
    *out = reinterpret_cast<const char*>(fileBase + offset);
    return true;
}

void DeleteSound(CSoundAsset* sound) {
    if (!sound) return;
    // Deletes the library buffer before the record that holds its id goes away.
    Audio_ReleaseSoundData(sound);
    FreeText(sound->fileName);
    FreeText(sound->resolvedPath);
    delete sound;
}

void ClearSoundTable(std::vector<CSoundAsset*>& table) {
    for (CSoundAsset*& sound : table) {
        DeleteSound(sound);
        sound = nullptr;
    }
    table.clear();
}

void ClearAssetTables() {
    // The records go first, as their name pointers borrow the strings freed below.
    ClearSoundTable(g_audio.assets);
    for (char*& name : g_audio.names) FreeText(name);
    g_audio.names.clear();
}

// Queue ids run from the queue base up to, but not including, the stream base.
bool IsQueueId(int32_t id) { return id >= kAudioQueueBase && id < kAudioStreamBase; }

int32_t SourceOf(const CSoundVoice* voice) { return Audio_GetSource(voice->sourceIndex); }

int32_t SourceState(const CSoundVoice* voice) {
    int32_t state = AL_INITIAL;
    alGetSourcei(SourceOf(voice), AL_SOURCE_STATE, &state);
    return state;
}

void DetachEmitter(CSoundVoice* voice) {
    if (voice->emitter) {
        CAudioEmitter_RemoveVoice(voice->emitter, voice);
        voice->emitter = nullptr;
    }
}

// Voice gain x sound gain x emitter gain: the one gain a source ever gets.
float EffectiveGain(const CSoundVoice* voice) {
    const CSoundAsset* sound = Audio_GetSound(voice->soundId);
    const float soundGain = sound ? sound->gain : 1.0f;
    const float emitterGain = voice->emitter ? voice->emitter->gain : 1.0f;
    return voice->gain * soundGain * emitterGain;
}

// Leaves a voice in a soft stop alone: its source has been set to silence, and a new gain would
// make it audible again.
void ApplyVoiceGain(CSoundVoice* voice) {
    if (voice->inUse && voice->stopCountdown == 0 && voice->sourceIndex >= 0)
        alSourcef(SourceOf(voice), AL_GAIN, EffectiveGain(voice));
}

// Pushes a changed sound gain to the voices playing it without waiting for the next tick.
void ApplySoundGain(int32_t soundId) {
    for (CSoundVoice* voice : g_audio.voices)
        if (voice->soundId == soundId) ApplyVoiceGain(voice);
}

// Linear fade at the tick time; true while it still runs.
void AdvanceFade(float& gain, float startGain, float targetGain, int64_t startTime, int64_t& endTime) {
    // An end time of 0 marks that no fade runs, so finishing or cancelling a fade is done by
    // clearing it.
    if (endTime <= 0) return;
    const int64_t t = g_audio.tickTime;
    if (t > endTime) {
        gain = targetGain;
        endTime = 0;
        return;
    }
    const double span = static_cast<double>(endTime - startTime);
    // A fade from 1.0 to 0.0 that starts at 1000000 and ends at 3000000 has step 0.25 at time
    // 1500000 and gives gain 0.75. A span of zero counts as complete, which avoids the division.
    const double step = span != 0.0 ? static_cast<double>(t - startTime) / span : 1.0;
    gain = static_cast<float>(static_cast<double>(startGain) +
                              step * (static_cast<double>(targetGain) - static_cast<double>(startGain)));
}

void AdvanceSoundFade(CSoundAsset* sound) {
    if (sound && sound->fadeEndTime > 0)
        AdvanceFade(sound->gain, sound->fadeStartGain, sound->fadeTargetGain, sound->fadeStartTime, sound->fadeEndTime);
}

void DeleteSources() {
    if (!g_audio.sources) return;
    // Setting buffer 0 detaches the buffers, since OpenAL refuses to delete a buffer that a source
    // still uses.
    for (int32_t i = 0; i < g_audio.sourceCount; ++i) alSourcei(g_audio.sources[i], AL_BUFFER, 0);
    alDeleteSources(g_audio.sourceCount, g_audio.sources);
    delete[] g_audio.sources;
    g_audio.sources = nullptr;
    g_audio.sourceCount = 0;
}

void DeleteVoices() {
    // Runs before the deletes because a queue record holds a pointer to its voice, which
    // Audio_AllocVoice follows.
    Audio_ForgetQueueVoices();
    for (CSoundVoice* voice : g_audio.voices) {
        // An emitter lists its voices, so the voice must leave that list before it is deleted.
        DetachEmitter(voice);
        delete voice;
    }
    g_audio.voices.clear();
}

void PauseVoice(CSoundVoice* voice) {
    if (!voice->inUse) return;
    // A streamed voice is paused through its channel, which shares the index of the voice's
    // source.
    if (voice->streamed) {
        COggAudio_PauseChannel(voice->sourceIndex);
        return;
    }
    // A source that is stopped or has not started must keep its state: Audio_AllocVoice recognises
    // a free voice by it.
    if (SourceState(voice) != AL_PLAYING) return;
    alSourcePause(SourceOf(voice));
    if (const int32_t error = alGetError())
        DebugConsole_Output("Error pausing sound %d error code %d\n", voice->soundId, error);
}

void ResumeVoice(CSoundVoice* voice) {
    if (!voice->inUse) return;
    if (voice->streamed) {
        COggAudio_ResumeChannel(voice->sourceIndex);
        return;
    }
    // Without this test, alSourcePlay would restart a source that is already playing from the top.
    if (SourceState(voice) != AL_PAUSED) return;
    alSetDefaultListenerMask(voice->listenerMask);
    alSourcePlay(SourceOf(voice));
    if (const int32_t error = alGetError())
        DebugConsole_Output("Error resuming sound %d error code %d\n", voice->soundId, error);
}

// The group of a sound must be loaded before it plays; prints why not.
bool GroupReady(int32_t soundId, const CSoundAsset* sound) {
    // Group 0 passes without a lookup, so its sounds play even when there is no group table.
    if (sound->groupId == 0 || AudioGroup_IsLoaded(sound->groupId)) return true;
    DebugConsole_Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound->groupId);
    return false;
}

AudioPlayObserver g_playObserver = nullptr;

// Fills the fields every new play sets on its voice.
void SetUpVoice(CSoundVoice* voice, int32_t soundId, bool loop, double priority) {
    if (g_playObserver) g_playObserver(soundId, priority, loop);
    // Each play gets a fresh id, so an id kept from an earlier play on the same voice no longer
    // finds it.
    voice->voiceId = Audio_NextVoiceId();
    voice->soundId = soundId;
    // A stolen streamed voice is not released at once: the soft stop it may
    // have been counting down must not reach the new play.
    voice->stopCountdown = 0;
    voice->gain = 1.0f;
    voice->fadeStartGain = 0.0f;
    voice->fadeTargetGain = 0.0f;
    voice->fadeStartTime = 0;
    // Cancels a fade left by the previous play, which the next tick would otherwise go on
    // applying.
    voice->fadeEndTime = 0;
    voice->listenerMask = g_audio.defaultListenerMask;
    voice->loop = loop ? 1 : 0;
    voice->priority = static_cast<float>(priority);
}

}  // namespace

// ---------------------------------------------------------------------------
// Switches.

void Audio_SetDisabled(bool disabled) { g_audio.disabled = disabled; }
bool Audio_IsDisabled() { return g_audio.disabled; }
void Audio_SetNewAudio(bool on) { g_audio.newAudio = on; }
bool Audio_NewAudio() { return g_audio.newAudio; }
// Guards the script-facing calls: audio counts as off when it is disabled or when the new-audio
// flag is clear.
bool Audio_IsOff() { return g_audio.disabled || !g_audio.newAudio; }
void Audio_SetSuspended(bool suspended) { g_audio.suspended.store(suspended, std::memory_order_relaxed); }
bool Audio_IsSuspended() { return g_audio.suspended.load(std::memory_order_relaxed); }

// Turns the stored kind into flags: 1 to 100 stream from a file, 102 stays compressed in memory,
// 103 is decompressed on load. Any other kind, such as 0 or 101, leaves all three clear, and
// Audio_PrepareSound then loads the data as a wave.
void CSoundAsset_SetKind(CSoundAsset* sound, int32_t kind) {
    sound->streamFromFile = 0;
    sound->compressedInMemory = 0;
    sound->decompressOnLoad = 0;
    if (kind >= 1 && kind <= 100) {
        sound->streamFromFile = 1;
        sound->compressedInMemory = 1;
    } else if (kind == 102) {
        sound->compressedInMemory = 1;
    } else if (kind == 103) {
        sound->decompressOnLoad = 1;
    }
}

// ---------------------------------------------------------------------------
// Loading and lifetime.

bool Audio_Load(const uint8_t* chunk, uint32_t chunkSize, const uint8_t* fileBase, size_t fileSize) {
    DebugConsole_Output("Audio_Load()\n");
    // Done before the checks, so a bad chunk leaves empty tables and not the previous game data.
    ClearAssetTables();
    if (!chunk || chunkSize < 4 || !fileBase) return false;
    const uint32_t count = LoadU32(chunk);
    // Dividing the size avoids multiplying the count, which could overflow. A 44-byte chunk holds
    // at most (44 - 4) / 4 = 10 offsets.
    if (count > (chunkSize - 4) / 4) return false;
    g_audio.assets.assign(count, nullptr);
    g_audio.names.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = LoadU32(chunk + 4 + 4 * i);
        // An offset of 0 leaves an empty slot. The slot has to stay, because a sound's id is its
        // index in this table.
        if (offset == 0) continue;
        if (!InFile(offset, kSondEntryBytes, fileSize)) {
            ClearAssetTables();
            return false;
        }
        const uint8_t* entry = fileBase + offset;
        const char* name = nullptr;
        const char* fileName = nullptr;
        if (!TextAt(fileBase, fileSize, LoadU32(entry + 0), &name) ||
            !TextAt(fileBase, fileSize, LoadU32(entry + 12), &fileName)) {
            ClearAssetTables();
            return false;
        }
        CSoundAsset* sound = new CSoundAsset();
        CSoundAsset_SetKind(sound, static_cast<int32_t>(LoadU32(entry + 4)));
        // Copied, so the record does not depend on the chunk's memory staying around.
        sound->fileName = CopyText(fileName ? fileName : "");
        sound->gain = LoadF32(entry + 20);
        sound->groupId = static_cast<int32_t>(LoadU32(entry + 28));
        sound->audioIndex = static_cast<int32_t>(LoadU32(entry + 32));
        FreeText(g_audio.names[i]);
        g_audio.names[i] = CopyText(name ? name : "");
        sound->name = g_audio.names[i];
        g_audio.assets[i] = sound;
    }
    return true;
}

// Points each sound of one group at its entry in that group's data: a four-byte size followed by
// the bytes. The pointers are borrowed, so fileBase must outlive them. It can fail after binding
// some sounds, and AudioGroup_BindFile clears those again.
bool Audio_WAVs(const uint8_t* list, uint32_t listSize, const uint8_t* fileBase, size_t fileSize, int32_t groupId) {
    DebugConsole_Output("Audio_WAVs()\n");
    if (!list || listSize < 4 || !fileBase) return false;
    const uint32_t count = LoadU32(list);
    if (count > (listSize - 4) / 4) return false;
    const bool noGroups = AudioGroup_Count() == 0;
    for (CSoundAsset* sound : g_audio.assets) {
        if (!sound) continue;
        // Without a group table there is just group 0, whatever number the sound was stored with.
        if (noGroups) sound->groupId = 0;
        if (sound->groupId != groupId) continue;
        sound->dataEntry = nullptr;
        // An index past the list binds nothing: the sound simply has no data.
        if (sound->audioIndex < 0 || static_cast<uint32_t>(sound->audioIndex) >= count) continue;
        const uint32_t offset = LoadU32(list + 4 + 4 * static_cast<uint32_t>(sound->audioIndex));
        if (offset == 0) continue;
        // The size field itself must lie in the file before it can be read; the short-circuit
        // keeps that order. The 64-bit 4ull stops offset + 4 from wrapping.
        if (!InFile(offset, 4, fileSize) || !InFile(offset + 4ull, LoadU32(fileBase + offset), fileSize)) return false;
        sound->dataEntry = fileBase + offset;
    }
    return true;
}

// Readies one bound sound according to its kind. Group 0 comes here through Audio_PrepareSounds,
// other groups through Audio_PrepareGroup on their loader thread. A sound without a data entry is
// left as it is.
void Audio_PrepareSound(CSoundAsset* sound, int32_t groupId) {
    if (g_audio.disabled || !sound || !sound->dataEntry) return;
    if (AudioGroup_Count() == 0)
        sound->groupId = 0;
    else if (sound->groupId != groupId)
        return;
    const uint32_t size = LoadU32(sound->dataEntry);
    const uint8_t* bytes = sound->dataEntry + 4;
    if (sound->streamFromFile) {
        // Looked up again on the first play.
        FreeText(sound->resolvedPath);
    } else if (sound->decompressOnLoad) {
        // Set before the call because DecompressOgg is given nothing but the sound record to work
        // from.
        sound->compressedData = bytes;
        sound->compressedSize = size;
        const int32_t buffer = DecompressOgg(sound);
        if (buffer > 0) {
            sound->alBuffer = buffer;
            alBufferOwnsData(buffer);
            alBufferName(buffer, sound->fileName);
        }
    } else if (sound->compressedInMemory) {
        // Nothing is copied: the sound reads the group's own bytes, so they must stay in memory
        // while a channel streams from them.
        sound->compressedData = bytes;
        sound->compressedSize = size;
    } else {
        // The loader takes a signed length, so a size above INT32_MAX is capped instead of turning
        // negative.
        const int32_t buffer = ZNOpenAL_LoadWav(bytes, static_cast<int32_t>(size > INT32_MAX ? INT32_MAX : size));
        if (alGetError() == AL_NONE && buffer != 0) {
            sound->alBuffer = buffer;
            alBufferName(buffer, sound->fileName);
        } else if (buffer != 0) {
            // A buffer that came back together with an error is deleted, and the sound keeps no
            // reference to it.
            alDeleteBuffers(1, &buffer);
        }
    }
}

void Audio_PrepareSounds() {
    // The lists are needed before any group file can be bound, as AudioGroup_BindFile checks and
    // clears sounds through them.
    AudioGroup_BuildLists();
    for (CSoundAsset* sound : g_audio.assets)
        if (sound) Audio_PrepareSound(sound, 0);
}

void Audio_PrepareGroup(int32_t groupId) {
    for (CSoundAsset* sound : g_audio.assets) {
        if (!sound || sound->groupId != groupId) continue;
        Audio_PrepareSound(sound, groupId);
        // Counted even for a sound that had no data to ready, so the progress still reaches 100.
        AudioGroup_NotePrepared(groupId);
    }
}

// Sets up the listener and the sources. When audio is disabled it also clears the new-audio flag,
// so that Audio_Tick does nothing and Audio_Quit takes its short path.
void Audio_Init(void* legacyHardware) {
    g_audio.legacyHardware = legacyHardware;
    if (g_audio.disabled) {
        g_audio.newAudio = false;
        return;
    }
    if (!g_audio.newAudio) return;
    if (!Audio_GetListener()) Audio_MakeListener();
    Audio_CreateSources(g_audio.voiceLimit + 1);
    alDistanceModel(AL_INVERSE_DISTANCE);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    const float orientation[6] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    Audio_CheckError("Audio_Init");
}

void Audio_CreateSources(int32_t count) {
    if (count < 1) return;
    // Makes a repeated call replace the old sources instead of leaking them.
    DeleteSources();
    g_audio.sourceCount = count;
    g_audio.voiceLimit = count - 1;
    // Zero-filled, so the entries have a defined value even if the library fails to create the
    // sources.
    g_audio.sources = new int32_t[static_cast<size_t>(count)]();
    g_audio.voices.reserve(static_cast<size_t>(count));
    alGenSources(count, g_audio.sources);
    if (alGetError() != AL_NONE) DebugConsole_Output("Error creating audio sources %d\n", count);
    // Streaming gets the same count because a voice addresses its channel by its source index.
    COggAudio_CreateThreads(4, count);
    // As many voices as sources: a voice takes the pool size as its source index, so with 128
    // sources the indexes run from 0 to 127.
    g_audio.voiceLimit = count;
    Audio_CheckError("Audio_CreateSources");
}

void Audio_SetChannelCount(int32_t count) {
    if (Audio_IsOff()) return;
    if (count > kAudioMaxChannels) {
        DebugConsole_Output("Audio channel count %d is too high: the most is %d\n", count, kAudioMaxChannels);
        count = kAudioMaxChannels;
    }
    if (count < 2) count = 2;
    count += count % 4;
    // Just below the limit the rounding would step past it.
    if (count > kAudioMaxChannels) count = kAudioMaxChannels;
    // An unchanged count returns here, as going on would cut off everything that plays.
    if (count == g_audio.sourceCount) return;
    DebugConsole_Output("Audio setting channel count to %d\n", count);
    // Stopping needs the sources, and the voices know their channels by index, so both must still
    // exist at this point.
    Audio_StopAll(true);
    COggAudio_Shutdown();
    DeleteSources();
    // Voice ids keep counting on: old ids never name a new voice.
    DeleteVoices();
    Audio_CreateSources(count);
}

void Audio_Quit() {
    // Recorders open whichever audio system is in use.
    Audio_StopAllRecorders();
    if (!g_audio.newAudio) {
        // Loaded before -noaudio cleared the flag: no library data was made
        // for these records, but they are still ours to free.
        AudioGroup_DestroyAll();
        // Group loader threads walk the asset table, so the groups were destroyed, and their
        // threads joined, before it is cleared.
        ClearAssetTables();
        return;
    }
    Audio_StopAll(true);
    COggAudio_Shutdown();
    // Joins any loader thread still running. This has to come before the asset table is cleared,
    // since that thread goes through it.
    AudioGroup_DestroyAll();
    Audio_ClearEmitterVoices();
    // The sources let go of their buffers here, so that the buffers can be deleted along with the
    // assets.
    DeleteSources();
    ClearAssetTables();
    // Comes before the buffer tables are freed, because it first makes the queues drop their voice
    // pointers.
    DeleteVoices();
    Audio_FreeBufferTables();
    ClearSoundTable(g_audio.streams);
    Audio_FreeListener();
    // A later start begins as a fresh module.
    g_audio.voiceLimit = kDefaultVoiceLimit;
    g_audio.nextVoiceId = kAudioVoiceBase + 1;
    g_audio.tickTime = 0;
    g_audio.firstTickTime = 0;
    // Lets the first tick of a later start record its own start time.
    g_audio.ticked = false;
}

void Audio_Tick() {
    if (!g_audio.newAudio) return;
    const int64_t now = static_cast<int64_t>(Timing_Time());
    if (!g_audio.ticked) {
        g_audio.ticked = true;
        g_audio.firstTickTime = now;
    }
    // Set before any fade advances, as AdvanceFade measures against it.
    g_audio.tickTime = now;
    alPlayTimestamp.store(now);

    // Runs early, so a group whose load has finished is playable for the rest of the frame.
    AudioGroup_Tick();
    AudioListener_Apply(Audio_GetListener());
    Audio_CheckError("Audio_Tick Start");
    COggAudio_Tick();

    // Stream records fade through their voices only.
    for (CSoundAsset* sound : g_audio.assets) AdvanceSoundFade(sound);
    // Sound gains advance before the voice loop below, which multiplies them in; the other way
    // round, voices would lag one tick behind.
    for (int32_t slot = 0; slot < Audio_BufferSoundSlotCount(); ++slot) AdvanceSoundFade(Audio_GetBufferSound(slot));
    for (int32_t slot = 0; slot < Audio_QueueSlotCount(); ++slot) AdvanceSoundFade(Audio_GetQueue(slot));

    for (CSoundVoice* voice : g_audio.voices) {
        if (!voice->inUse) continue;
        if (voice->stopCountdown != 0) {
            // A soft stop sets the count to 1. The next tick makes it 2, and the one after makes
            // it 3 and stops the voice for good. A streamed voice is still in use after that, so a
            // further tick takes the count to 4 and resets it to 0, which Audio_AllocVoice
            // requires before it reuses the voice.
            ++voice->stopCountdown;
            if (voice->stopCountdown == 3)
                Audio_StopVoice(voice, true);
            else if (voice->stopCountdown > 3)
                voice->stopCountdown = 0;
            continue;
        }
        AdvanceFade(voice->gain, voice->fadeStartGain, voice->fadeTargetGain, voice->fadeStartTime,
                    voice->fadeEndTime);
        // Written on each tick, fade or not, so a changed emitter gain also reaches the source.
        if (voice->sourceIndex >= 0) alSourcef(SourceOf(voice), AL_GAIN, EffectiveGain(voice));
    }

    Audio_EmitterPass();
    Audio_DeliverRecordings();
    Audio_ProcessQueues();
    Audio_CheckError("Audio_Tick End");
}

// Reads and thereby clears the library's error, so a later check does not report it again. A null
// context prints the bare code.
int32_t Audio_CheckError(const char* context) {
    const int32_t error = alGetError();
    if (error != AL_NONE) {
        if (context)
            DebugConsole_Output("OpenAL error: %d (%s)\n", error, context);
        else
            DebugConsole_Output("OpenAL error: %d\n", error);
    }
    return error;
}

// ---------------------------------------------------------------------------
// The sound table.

CSoundAsset* Audio_GetSound(int32_t id) {
    // The id space is split into ranges, in rising order: assets, buffer sounds, queues, streams,
    // voices. A voice id gives null here; callers that accept one must first go through
    // Audio_FindVoice.
    if (id < 0 || id >= kAudioVoiceBase) return nullptr;
    if (id < kAudioBufferSoundBase)
        return static_cast<size_t>(id) < g_audio.assets.size() ? g_audio.assets[static_cast<size_t>(id)] : nullptr;
    if (id < kAudioQueueBase) {
        return Audio_GetBufferSound(id - kAudioBufferSoundBase);
    }
    if (id < kAudioStreamBase) {
        return Audio_GetQueue(id - kAudioQueueBase);
    }
    const size_t slot = static_cast<size_t>(id - kAudioStreamBase);
    if (slot >= g_audio.streams.size()) return nullptr;
    CSoundAsset* stream = g_audio.streams[slot];
    // A destroyed stream keeps its slot for a while but can no longer be found by id.
    return stream && !stream->destroyed ? stream : nullptr;
}

bool Audio_IsValidSoundId(int32_t id) {
    if (g_audio.disabled) return false;
    if (id >= kAudioVoiceBase) {
        // A voice id is valid just as long as its play lasts, paused time included.
        const CSoundVoice* voice = Audio_FindVoice(id);
        return voice && Audio_VoiceIsPlaying(voice);
    }
    if (id >= kAudioQueueBase) return true;
    if (id < 0 || id >= kAudioBufferSoundBase) return false;
    return static_cast<size_t>(id) < g_audio.assets.size() && g_audio.assets[static_cast<size_t>(id)] != nullptr;
}

int32_t Audio_FindSoundByName(const char* name) {
    if (!name) return -1;
    // Searches from the end, so of two sounds with the same name the later one is found.
    for (size_t i = g_audio.names.size(); i-- > 0;)
        if (g_audio.names[i] && std::strcmp(g_audio.names[i], name) == 0) return static_cast<int32_t>(i);
    return -1;
}

const char* Audio_GetName(int32_t id) {
    if (Audio_IsOff()) return kUndefinedName;
    if (id >= kAudioVoiceBase) {
        const CSoundVoice* voice = Audio_FindVoice(id);
        // A voice is named after the sound it plays; an unknown voice becomes -1 and ends up as
        // undefined.
        id = voice ? voice->soundId : -1;
    }
    if (id < 0 || static_cast<size_t>(id) >= g_audio.names.size()) return kUndefinedName;
    return Audio_SoundName(id);
}

int32_t Audio_SoundCount() { return static_cast<int32_t>(g_audio.assets.size()); }

const char* Audio_SoundName(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= g_audio.names.size()) return "";
    const char* name = g_audio.names[static_cast<size_t>(index)];
    // An empty slot gives an empty text and not null, so callers can print the result directly.
    return name ? name : "";
}

CSoundAsset* Audio_GetAsset(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= g_audio.assets.size()) return nullptr;
    return g_audio.assets[static_cast<size_t>(index)];
}

void Audio_ReleaseSoundData(CSoundAsset* sound) {
    if (!sound) return;
    if (sound->alBuffer > 0 && alIsBuffer(sound->alBuffer)) alDeleteBuffers(1, &sound->alBuffer);
    // Cleared so that a second call finds nothing to delete.
    sound->alBuffer = 0;
}

// ---------------------------------------------------------------------------
// Playing.

AudioPlayObserver Audio_SetPlayObserver(AudioPlayObserver observer) {
    // Returns the observer it replaces, so the caller can put it back afterwards.
    return std::exchange(g_playObserver, observer);
}

// Plays a sound without a position. Returns the new voice id, 0 when the sound does not exist, and
// -1 when audio is off, the group is not loaded, no voice can be had or the queue is already
// playing.
int32_t Audio_PlaySound(int32_t soundId, double priority, int32_t loops) {
    if (Audio_IsOff()) return -1;
    CSoundAsset* sound = Audio_GetSound(soundId);
    if (!sound) {
        DebugConsole_Output("Error: no sound exists for soundid %d\n", soundId);
        return 0;
    }
    if (!GroupReady(soundId, sound)) return -1;
    CSoundVoice* voice = Audio_AllocVoice(sound, soundId, priority);
    if (!voice) return -1;
    // A queue has one voice of its own, so playing it again would restart what is already running.
    if (IsQueueId(soundId) && SourceState(voice) == AL_PLAYING) return -1;
    // Clears an error left by earlier calls, so the check at the end speaks for this play.
    if (alGetError() != AL_NONE) DebugConsole_Output("Error before playing sample %d\n", soundId);
    SetUpVoice(voice, soundId, loops >= 1, priority);
    const int32_t source = SourceOf(voice);
    alSourcef(source, AL_MAX_DISTANCE, kDefaultMaxDistance);
    alSourcef(source, AL_GAIN, sound->gain);
    alSourcef(source, AL_PITCH, sound->pitch);
    // Relative to the listener at offset zero, so the sound follows the listener. Position and
    // velocity are written as well because the source may have served a positioned play before.
    alSourcei(source, AL_SOURCE_RELATIVE, 1);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    Audio_StartVoice(sound, voice);
    if (alGetError() != AL_NONE) DebugConsole_Output("Error playing simple sound %d\n", soundId);
    return voice->voiceId;
}

int32_t Audio_PlaySoundAt(int32_t soundId, double x, double y, double z, double falloffReference,
                          double falloffMaximum, double falloffFactor, int32_t loops, double priority) {
    if (Audio_IsOff()) return -1;
    CSoundAsset* sound = Audio_GetSound(soundId);
    if (!sound) {
        DebugConsole_Output("Error: no sound exists for soundid %d\n", soundId);
        return 0;
    }
    // Gives 0 here where Audio_PlaySound gives -1, so callers must not take 0 for a voice id.
    if (!GroupReady(soundId, sound)) return 0;
    CSoundVoice* voice = Audio_AllocVoice(sound, soundId, priority);
    if (!voice) return -1;
    if (alGetError() != AL_NONE) DebugConsole_Output("Error prior to playing sample\n");
    SetUpVoice(voice, soundId, loops > 0, priority);
    const int32_t source = SourceOf(voice);
    // The position below is in world space; the flag may still be set from a play without a
    // position.
    alSourcei(source, AL_SOURCE_RELATIVE, 0);
    alSourcef(source, AL_GAIN, sound->gain);
    alSourcef(source, AL_PITCH, sound->pitch);
    if (alGetError() != AL_NONE) DebugConsole_Output("Error setting sample buffer\n");
    alSourcef(source, AL_MAX_DISTANCE, static_cast<float>(falloffMaximum));
    alSourcei(source, AL_DISTANCE_MODEL, Audio_GetFalloffModel());
    if (alGetError() != AL_NONE) DebugConsole_Output("Error playing sample\n");
    alSourcef(source, AL_REFERENCE_DISTANCE, static_cast<float>(falloffReference));
    alSourcef(source, AL_ROLLOFF_FACTOR, static_cast<float>(falloffFactor));
    alSource3f(source, AL_POSITION, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    if (alGetError() != AL_NONE) DebugConsole_Output("Error updating sample position\n");
    // Started last, so the first samples are already heard with the right place, gain and falloff.
    Audio_StartVoice(sound, voice);
    return voice->voiceId;
}

// ---------------------------------------------------------------------------
// Voices.

CSoundVoice* Audio_AllocVoice(CSoundAsset* sound, int32_t soundId, double priority) {
    if (g_audio.disabled || !sound) return nullptr;
    const bool newStreamed = CSoundAsset_IsStreamed(sound);
    if (IsQueueId(soundId)) {
        // The voice its buffers were queued on, playing or not.
        if (sound->queueVoice && sound->queueVoice->soundId == soundId) return sound->queueVoice;
        if (CSoundVoice* own = Audio_FindVoiceOfSound(soundId)) return own;
    }
    for (CSoundVoice* voice : g_audio.voices) {
        if (IsQueueId(voice->soundId)) {
            int32_t queued = 0;
            alGetSourcei(SourceOf(voice), AL_BUFFERS_QUEUED, &queued);
            // Buffers may wait on a queue's source before it is played; taking that voice for
            // another sound would lose them.
            if (queued > 0) continue;
        }
        if (!voice->inUse) return voice;
        if (!voice->streamed) {
            const int32_t state = SourceState(voice);
            // The source has run out by itself. Nothing else marks such a voice as free, so it is
            // released here, when it is needed. Paused sources do not match and keep their voice.
            if (state == AL_STOPPED || state == AL_INITIAL) {
                Audio_ReleaseVoice(voice);
                return voice;
            }
            continue;
        }
        // A stopped stream may still be winding down, but another streamed sound can take over its
        // channel. One in a soft stop is left to finish its countdown.
        if (voice->streamStopped && newStreamed && voice->stopCountdown == 0) {
            DetachEmitter(voice);
            return voice;
        }
    }
    if (static_cast<int32_t>(g_audio.voices.size()) < g_audio.voiceLimit) {
        CSoundVoice* voice = new CSoundVoice();
        // Voice and source are paired for life: the voice at position 5 uses source 5.
        voice->sourceIndex = static_cast<int32_t>(g_audio.voices.size());
        voice->listenerMask = g_audio.defaultListenerMask;
        g_audio.voices.push_back(voice);
        return voice;
    }
    // Steal the lowest priority below the new one (the first on ties); a
    // streamed voice only for a streamed sound, which can reuse its channel.
    float best = static_cast<float>(priority);
    CSoundVoice* candidate = nullptr;
    for (CSoundVoice* voice : g_audio.voices) {
        // With voices at 5, 3 and 3 and a new play at 4, the first 3 is taken. A new play at 3
        // gets nothing, because an equal priority does not qualify.
        if (best > voice->priority && (!voice->streamed || newStreamed)) {
            candidate = voice;
            best = voice->priority;
        }
    }
    if (candidate) Audio_StopVoice(candidate, true);
    return candidate;
}

bool Audio_StartVoice(CSoundAsset* sound, CSoundVoice* voice) {
    if (g_audio.disabled || !sound || !voice) return false;
    const bool streamed = CSoundAsset_IsStreamed(sound);
    bool started = false;
    // A queue's buffers are already on the source, so it just needs to be played.
    if (sound->isQueue) {
        alSourcePlay(SourceOf(voice));
        started = true;
    } else if (streamed) {
        // The path is worked out on the first play and kept. A file that is not found leaves it
        // null, so the next play looks again.
        if (sound->streamFromFile && !sound->resolvedPath && sound->fileName) {
            char path[2048];
            LoadSave_ResolveBundlePath(path, sizeof path, sound->fileName);
            if (path[0] != 0 && LoadSave_BundleFileExists(sound->fileName)) sound->resolvedPath = CopyText(path);
        }
        started = COggAudio_Get()->PlaySound(voice->sourceIndex, sound, voice->loop != 0, sound->startOffset,
                                             voice->listenerMask, -1) != -1;
    } else if (sound->alBuffer > 0) {
        const int32_t source = SourceOf(voice);
        // The buffer got its name when it was made: naming copies the text,
        // and a play allocates nothing.
        alSourcei(source, AL_BUFFER, sound->alBuffer);
        if (alGetError() != AL_NONE) DebugConsole_Output("Error setting sample buffer\n");
        alSourcei(source, AL_LOOPING, voice->loop);
        alSetDefaultListenerMask(voice->listenerMask);
        alSourcePlay(source);
        // The library starts every play from the top, so the offset follows the play.
        if (sound->startOffset > 0.0f) {
            alSourcef(source, AL_SEC_OFFSET, sound->startOffset);
            Audio_CheckError("set track position offset failed");
        }
        started = true;
    }
    if (started) {
        // Marked in use after the start, so a failed play leaves no new voice behind for
        // Audio_FindVoice to return.
        voice->inUse = 1;
        voice->streamStopped = 0;
        voice->streamed = streamed ? 1 : 0;
    } else {
        // A voice that did not start must not stay in its emitter's list.
        DetachEmitter(voice);
    }
    return started;
}

void Audio_StopVoice(CSoundVoice* voice, bool immediate) {
    if (g_audio.disabled || !voice) return;
    // A queue's voice may hold buffers without having been played, so it is stopped even when not
    // in use.
    if (!voice->inUse && !IsQueueId(voice->soundId)) return;
    if (immediate) {
        voice->streamStopped = 1;
        if (voice->streamed) {
            // The streaming tick releases the voice once its channel has wound down.
            COggAudio_StopChannel(voice->sourceIndex);
            return;
        }
        alSourceStop(SourceOf(voice));
        if (const int32_t error = alGetError())
            DebugConsole_Output("Error stopping sound %d error code %d\n", voice->soundId, error);
        Audio_ReleaseVoice(voice);
        return;
    }
    // A second soft stop must not restart the countdown, or repeated calls could keep the voice
    // from ending.
    if (voice->stopCountdown != 0) return;
    voice->stopCountdown = 1;
    // The source goes silent now but runs on until Audio_Tick has counted to 3. Meanwhile
    // Audio_FindVoice no longer returns the voice, so to scripts it is gone.
    voice->gain = 0.0f;
    voice->priority = kStolenPriority;
    alSourcef(SourceOf(voice), AL_GAIN, 0.0f);
}

void Audio_ReleaseVoice(CSoundVoice* voice) {
    if (!voice) return;
    voice->inUse = 0;
    voice->stopCountdown = 0;
    voice->streamStopped = 0;
    DetachEmitter(voice);
    // Has to run before the buffer is set to 0, because that also drops what is still queued on
    // the source.
    Audio_ProcessQueueBuffers(voice, voice->soundId, 1);
    alSourcei(SourceOf(voice), AL_BUFFER, 0);
}

// Leaves out voices in a soft stop, so gain, pitch or resume calls cannot bring one back.
CSoundVoice* Audio_FindVoice(int32_t voiceId) {
    for (CSoundVoice* voice : g_audio.voices)
        if (voice->inUse && voice->stopCountdown == 0 && voice->voiceId == voiceId) return voice;
    return nullptr;
}

CSoundVoice* Audio_FindVoiceOfSound(int32_t soundId) {
    for (CSoundVoice* voice : g_audio.voices)
        if (voice->inUse && voice->soundId == soundId) return voice;
    return nullptr;
}

// Paused counts as playing: the voice still holds its place and can be resumed.
bool Audio_VoiceIsPlaying(const CSoundVoice* voice) {
    if (!voice || !voice->inUse) return false;
    // A stopped streamed voice stays in use until its channel winds down; it
    // is not playing any more meanwhile.
    if (voice->streamed) return voice->streamStopped == 0;
    const int32_t state = SourceState(voice);
    return state == AL_PLAYING || state == AL_PAUSED;
}

// Counts voices that are fading or winding down too, since those may still read the group's data;
// AudioGroup_Tick frees the bytes on this answer.
bool Audio_GroupHasNoVoices(int32_t groupId) {
    for (const CSoundVoice* voice : g_audio.voices) {
        if (!voice->inUse) continue;
        const CSoundAsset* sound = Audio_GetSound(voice->soundId);
        if (sound && sound->groupId == groupId) return false;
    }
    return true;
}

int32_t Audio_NextVoiceId() { return g_audio.nextVoiceId++; }
int32_t Audio_VoiceCount() { return static_cast<int32_t>(g_audio.voices.size()); }

CSoundVoice* Audio_GetVoice(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= g_audio.voices.size()) return nullptr;
    return g_audio.voices[static_cast<size_t>(index)];
}

int32_t Audio_SourceCount() { return g_audio.sourceCount; }

int32_t Audio_GetSource(int32_t index) {
    // Gives 0 for an index outside the table or when no sources exist, so callers need no check of
    // their own.
    if (!g_audio.sources || index < 0 || index >= g_audio.sourceCount) return 0;
    return g_audio.sources[index];
}

// ---------------------------------------------------------------------------
// Control.

void Audio_StopSound(int32_t id) {
    if (Audio_IsOff()) return;
    if (id >= kAudioVoiceBase) {
        if (CSoundVoice* voice = Audio_FindVoice(id)) Audio_StopVoice(voice, false);
        return;
    }
    // Skips streamed voices already stopped hard, which would otherwise start a new countdown and
    // be held back from reuse.
    for (CSoundVoice* voice : g_audio.voices)
        if (voice->inUse && voice->soundId == id && !voice->streamStopped) Audio_StopVoice(voice, false);
}

void Audio_StopAll(bool immediate) {
    for (CSoundVoice* voice : g_audio.voices) Audio_StopVoice(voice, immediate);
}

void Audio_PauseSound(int32_t id) {
    if (Audio_IsOff()) return;
    if (id >= kAudioVoiceBase) {
        if (CSoundVoice* voice = Audio_FindVoice(id)) PauseVoice(voice);
        return;
    }
    for (CSoundVoice* voice : g_audio.voices)
        if (voice->soundId == id) PauseVoice(voice);
}

void Audio_PauseAll() {
    if (Audio_IsOff()) return;
    for (CSoundVoice* voice : g_audio.voices) PauseVoice(voice);
}

void Audio_ResumeSound(int32_t id) {
    if (Audio_IsOff()) return;
    if (id >= kAudioVoiceBase) {
        if (CSoundVoice* voice = Audio_FindVoice(id)) ResumeVoice(voice);
        return;
    }
    for (CSoundVoice* voice : g_audio.voices)
        if (voice->soundId == id) ResumeVoice(voice);
}

void Audio_ResumeAll() {
    if (Audio_IsOff()) return;
    for (CSoundVoice* voice : g_audio.voices) ResumeVoice(voice);
}

void Audio_SetSoundGain(int32_t id, float gain, int32_t milliseconds) {
    if (Audio_IsOff()) return;
    // Raised to zero before it is stored, so a fade cannot aim below silence.
    if (gain < 0.0f) gain = 0.0f;
    if (id >= kAudioVoiceBase) {
        CSoundVoice* voice = Audio_FindVoice(id);
        if (!voice) return;
        if (milliseconds != 0) {
            const int64_t now = static_cast<int64_t>(Timing_Time());
            voice->fadeTargetGain = gain;
            // Starts from the present gain, so a fade that replaces a running one goes on without
            // a jump.
            voice->fadeStartGain = voice->gain;
            voice->fadeStartTime = now;
            // Widened before the multiplication, which would overflow 32 bits for long fades.
            // Times are in microseconds: 500 ms adds 500000.
            voice->fadeEndTime = now + static_cast<int64_t>(milliseconds) * 1000;
        } else if (gain != voice->gain || voice->fadeEndTime != 0) {
            voice->gain = gain;
            voice->fadeEndTime = 0;
            ApplyVoiceGain(voice);
        }
        return;
    }
    CSoundAsset* sound = Audio_GetSound(id);
    if (!sound) return;
    if (milliseconds != 0) {
        const int64_t now = static_cast<int64_t>(Timing_Time());
        sound->fadeTargetGain = gain;
        sound->fadeStartGain = sound->gain;
        sound->fadeStartTime = now;
        sound->fadeEndTime = now + static_cast<int64_t>(milliseconds) * 1000;
    } else if (gain != sound->gain || sound->fadeEndTime != 0) {
        sound->gain = gain;
        sound->fadeEndTime = 0;
        ApplySoundGain(id);
    }
}

void Audio_SetPitch(int32_t id, float pitch) {
    if (Audio_IsOff()) return;
    // Written as a negated test so that NaN, which fails every comparison, also becomes the
    // minimum.
    if (!(pitch >= kMinPitch)) pitch = kMinPitch;
    if (pitch > kMaxPitch) pitch = kMaxPitch;
    if (id >= kAudioVoiceBase) {
        CSoundVoice* voice = Audio_FindVoice(id);
        if (!voice) return;
        voice->pitch = pitch;
        if (voice->sourceIndex >= 0) alSourcef(SourceOf(voice), AL_PITCH, pitch);
        return;
    }
    if (CSoundAsset* sound = Audio_GetSound(id)) sound->pitch = pitch;
    // Live voices get the new pitch at once, because the voice loop in Audio_Tick refreshes just
    // the gain.
    for (CSoundVoice* voice : g_audio.voices) {
        if (!voice->inUse || voice->stopCountdown != 0 || voice->soundId != id) continue;
        const float emitterPitch = voice->emitter ? voice->emitter->pitch : 1.0f;
        alSourcef(SourceOf(voice), AL_PITCH, pitch * emitterPitch);
    }
}

void Audio_SetTrackPos(int32_t id, float seconds) {
    if (Audio_IsOff()) return;
    if (seconds < 0.0f) seconds = 0.0f;
    // For a voice this seeks within the running play. For a sound it sets the offset from which
    // later plays start.
    if (id >= kAudioVoiceBase) {
        CSoundVoice* voice = Audio_FindVoice(id);
        if (!voice) return;
        const CSoundAsset* sound = Audio_GetSound(voice->soundId);
        if (sound && CSoundAsset_IsStreamed(sound)) {
            COggAudio_SetChannelPosition(voice->sourceIndex, seconds);
        } else if (Audio_VoiceIsPlaying(voice)) {
            alSourcef(SourceOf(voice), AL_SEC_OFFSET, seconds);
            Audio_CheckError("Set track position failed");
        }
        return;
    }
    if (IsQueueId(id)) {
        DebugConsole_Output("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    if (id < 0) return;
    CSoundAsset* sound = Audio_GetSound(id);
    // An offset at or past the end is ignored. An unknown length is reported as -1, so nothing is
    // stored then either.
    if (sound && seconds < Audio_SoundLength(id)) sound->startOffset = seconds;
}

float Audio_GetGain(int32_t id) {
    if (Audio_IsOff()) return 0.0f;
    if (id >= kAudioVoiceBase) {
        const CSoundVoice* voice = Audio_FindVoice(id);
        return voice ? voice->gain : 0.0f;
    }
    const CSoundAsset* sound = Audio_GetSound(id);
    return sound ? sound->gain : 0.0f;
}

float Audio_GetPitch(int32_t id) {
    if (Audio_IsOff()) return 1.0f;
    if (id >= kAudioVoiceBase) {
        const CSoundVoice* voice = Audio_FindVoice(id);
        return voice ? voice->pitch : 1.0f;
    }
    const CSoundAsset* sound = Audio_GetSound(id);
    return sound ? sound->pitch : 1.0f;
}

namespace {

// Position in seconds. A buffer sound asks its source. For a stream the source knows just its own
// queued blocks, so the blocks already taken off are added, along with the point where the play
// started.
double VoiceTrackPos(const CSoundVoice* voice) {
    CSoundAsset* sound = Audio_GetSound(voice->soundId);
    if (!sound) return 0.0;
    if (!CSoundAsset_IsStreamed(sound)) {
        float offset = 0.0f;
        alGetSourcef(SourceOf(voice), AL_SEC_OFFSET, &offset);
        return offset;
    }
    if (voice->streamStopped) return 0.0;
    // The sample rate is needed for the division below and is 0 until the stream has been
    // prepared.
    if (sound->sampleRate == 0) COggAudio_PrepareStream(sound);
    int32_t sampleOffset = 0;
    alGetSourcei(SourceOf(voice), AL_SAMPLE_OFFSET, &sampleOffset);
    Audio_CheckError("Audio_GetTrackPos");
    SOggChannelPosition channel;
    if (!COggAudio_FindChannel(voice->sourceIndex, voice->syncGroup, &channel) || sound->sampleRate == 0) return 0.0;
    int32_t processed = 0;
    alGetSourcei(channel.source, AL_BUFFERS_PROCESSED, &processed);
    const int32_t channels = sound->channels > 0 ? sound->channels : 1;
    // Samples take two bytes, so a stereo frame takes four.
    const double framesPerBlock = static_cast<double>(kOggBlockBytes / (channels * 2));
    // With 1000 frames per block, 10 blocks done, 1 processed, sample offset 500, rate 10000 and
    // start 2.0, the position is 11500 / 10000 + 2.0 = 3.15 seconds.
    double position = ((static_cast<double>(channel.blocks) + processed) * framesPerBlock + sampleOffset) /
                          static_cast<double>(sound->sampleRate) +
                      channel.startSeconds;
    const double length = sound->length;
    // A loop counts on past the end, so with length 3.0 the 3.15 above wraps to 0.15. Without a
    // loop it is held at 3.0.
    if (length > 0.0 && position > length) position = voice->loop ? std::fmod(position, length) : length;
    return position;
}

}  // namespace

double Audio_GetTrackPos(int32_t id) {
    if (Audio_IsOff()) return 0.0;
    if (id >= kAudioVoiceBase) {
        const CSoundVoice* voice = Audio_FindVoice(id);
        return voice ? VoiceTrackPos(voice) : 0.0;
    }
    if (IsQueueId(id)) {
        const CSoundAsset* queue = Audio_GetSound(id);
        // A voice taken over by another sound is no longer the queue's.
        const CSoundVoice* voice = queue ? queue->queueVoice : nullptr;
        return voice && voice->soundId == id ? VoiceTrackPos(voice) : 0.0;
    }
    // A sound id that names no single play answers with the offset its next play will start from.
    const CSoundAsset* sound = Audio_GetSound(id);
    return sound ? sound->startOffset : 0.0;
}

double Audio_SoundLength(int32_t id) {
    if (Audio_IsOff()) return -1.0;
    if (id >= kAudioVoiceBase) {
        const CSoundVoice* voice = Audio_FindVoice(id);
        if (!voice) return -1.0;
        id = voice->soundId;
    }
    CSoundAsset* sound = Audio_GetSound(id);
    if (!sound) return -1.0;
    // The length is worked out once and kept in the record.
    if (sound->length > 0.0f) return sound->length;
    if (CSoundAsset_IsStreamed(sound)) {
        // A compressed sound of a group not loaded has no bytes to read.
        if (sound->streamFromFile || sound->compressedData) COggAudio_PrepareStream(sound);
        return sound->length;
    }
    if (sound->alBuffer <= 0) return sound->length;
    int32_t size = 0, channels = 0, bits = 0, frequency = 0;
    alGetBufferi(sound->alBuffer, AL_SIZE, &size);
    alGetBufferi(sound->alBuffer, AL_CHANNELS, &channels);
    alGetBufferi(sound->alBuffer, AL_BITS, &bits);
    alGetBufferi(sound->alBuffer, AL_FREQUENCY, &frequency);
    if (alGetError() != AL_NONE) return -1.0;
    // Fewer than 8 bits would make bits / 8 zero in the division below.
    if (channels <= 0 || bits < 8 || frequency <= 0) return -1.0;
    // 176400 bytes in 2 channels of 16 bits are 44100 frames, which at 44100 Hz last 1 second.
    const int32_t frames = size / channels / (bits / 8);
    sound->length = static_cast<float>(static_cast<double>(frames) / static_cast<double>(frequency));
    return sound->length;
}

bool Audio_IsPlaying(int32_t id) {
    if (Audio_IsOff()) return false;
    if (id >= kAudioVoiceBase) {
        const CSoundVoice* voice = Audio_FindVoice(id);
        return voice && Audio_VoiceIsPlaying(voice);
    }
    for (const CSoundVoice* voice : g_audio.voices)
        if (voice->inUse && voice->stopCountdown == 0 && voice->soundId == id && Audio_VoiceIsPlaying(voice))
            return true;
    return false;
}

bool Audio_IsPaused(int32_t id) {
    if (Audio_IsOff()) return false;
    if (id >= kAudioVoiceBase) {
        const CSoundVoice* voice = Audio_FindVoice(id);
        return voice && SourceState(voice) == AL_PAUSED;
    }
    for (const CSoundVoice* voice : g_audio.voices)
        if (voice->inUse && voice->soundId == id && SourceState(voice) == AL_PAUSED) return true;
    return false;
}

// 1 for a sound streamed from a file, 0 for any other. A voice id gives -1, as it is not looked up
// through its voice.
int32_t Audio_GetType(int32_t id) {
    if (Audio_IsOff()) return -1;
    const CSoundAsset* sound = Audio_GetSound(id);
    if (!sound) return -1;
    return sound->streamFromFile ? 1 : 0;
}

int32_t Audio_CreateStream(const char* fileName) {
    if (Audio_IsOff() || !fileName) return -1;
    char path[2048];
    path[0] = 0;
    // The save area is searched first, so a file there hides one of the same name in the bundle.
    if (LoadSave_SaveFileExists(fileName))
        LoadSave_ResolveSavePath(path, sizeof path, fileName);
    else if (LoadSave_BundleFileExists(fileName))
        LoadSave_ResolveBundlePath(path, sizeof path, fileName);
    if (path[0] == 0) {
        DebugConsole_Output("audio_create_stream : could not file file '%s'\n", fileName);
        return -1;
    }
    size_t slot = 0;
    while (slot < g_audio.streams.size() && g_audio.streams[slot]) ++slot;
    // An empty slot is reused before the table grows. A destroyed stream still fills its slot
    // until Audio_FreeStreamSlot, so its id is not given out again before then.
    if (slot == g_audio.streams.size()) g_audio.streams.push_back(nullptr);
    CSoundAsset* stream = new CSoundAsset();
    stream->alBuffer = 0;
    stream->channels = 1;
    stream->length = 0.0f;
    stream->streamFromFile = 1;
    stream->compressedInMemory = 1;
    stream->groupId = 0;
    stream->fileName = CopyText(path);
    // Filled in now, so Audio_StartVoice skips its bundle lookup, which would miss a file from the
    // save area. It is a separate copy because DeleteSound frees both texts.
    stream->resolvedPath = CopyText(path);
    g_audio.streams[slot] = stream;
    const int32_t id = kAudioStreamBase + static_cast<int32_t>(slot);
    DebugConsole_Output("create stream %d\n", id);
    return id;
}

// Stops the stream's voices and hides its id but keeps the record, since a channel may still be
// reading from it while it winds down. Audio_FreeStreamSlot does the actual delete.
int32_t Audio_DestroyStream(int32_t streamId) {
    if (Audio_IsOff()) return -1;
    if (streamId < kAudioStreamBase || streamId >= kAudioVoiceBase) {
        DebugConsole_Output("audio_destroy_stream : Invalid stream id: %d\n", streamId);
        return -1;
    }
    const size_t slot = static_cast<size_t>(streamId - kAudioStreamBase);
    if (slot >= g_audio.streams.size() || !g_audio.streams[slot]) return -1;
    for (CSoundVoice* voice : g_audio.voices)
        if (voice->inUse && voice->soundId == streamId) Audio_StopVoice(voice, true);
    g_audio.streams[slot]->destroyed = 1;
    return 1;
}

// ---------------------------------------------------------------------------
// Module settings and the stream table.

uint32_t Audio_DefaultListenerMask() { return g_audio.defaultListenerMask; }
void Audio_SetDefaultListenerMask(uint32_t mask) { g_audio.defaultListenerMask = mask; }
float Audio_DefaultMaxDistance() { return kDefaultMaxDistance; }
int64_t Audio_TickTime() { return g_audio.tickTime; }
int64_t Audio_FirstTickTime() { return g_audio.firstTickTime; }

int32_t Audio_StreamSlotCount() { return static_cast<int32_t>(g_audio.streams.size()); }

// Unlike Audio_GetSound, this also returns a destroyed stream, so that its record can still be
// reached and freed.
CSoundAsset* Audio_GetStreamSlot(int32_t slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= g_audio.streams.size()) return nullptr;
    return g_audio.streams[static_cast<size_t>(slot)];
}

// Must not be called while a channel still uses the stream. The slot is emptied but not removed,
// so the ids of later streams stay right.
void Audio_FreeStreamSlot(int32_t slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= g_audio.streams.size()) return;
    DeleteSound(g_audio.streams[static_cast<size_t>(slot)]);
    g_audio.streams[static_cast<size_t>(slot)] = nullptr;
}
