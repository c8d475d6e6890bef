// The listener record, the emitter table and the falloff model of the audio
// engine. The library does the spatial mixing; this module only keeps the
// values and hands them to the voices' sources.
#include "engine/sound/AudioEmitter.h"

#include <cstring>

#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sound/AudioGroup.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/ZNOpenAL.h"

namespace {

// The module keeps one listener and a growing table of emitters whose slot numbers are the ids
// scripts use. Playing a sound takes a voice from the engine core, lists it with the emitter, sets
// up its source from both and starts it. Each Audio_EmitterPass then moves the sources of listed
// voices to their emitter and releases the voices that have finished. Position and velocity
// setters only store values for a later pass or AudioListener_Apply, while pitch, falloff and
// master gain reach the library at once. Freeing an emitter only marks its record inactive, and
// Audio_CreateEmitter hands it out again.
AudioListener* g_listener = nullptr;

// An array of pointers rather than records, so a CAudioEmitter stays at its address when the table
// grows and the voices' emitter pointers remain valid. A null entry is a slot that has had no
// record yet.
CAudioEmitter** g_emitters = nullptr;
int32_t g_emitterSlots = 0;

// The index as last set, which may lie outside kFalloffModels; Audio_GetFalloffModel checks it on
// each read.
int32_t g_falloffIndex = 0;

// The position in this table is the index callers pass, so the order is part of the interface:
// index 3 selects AL_LINEAR_DISTANCE.
constexpr int32_t kFalloffModels[] = {
    AL_NONE,
    AL_INVERSE_DISTANCE,
    AL_INVERSE_DISTANCE_CLAMPED,
    AL_LINEAR_DISTANCE,
    AL_LINEAR_DISTANCE_CLAMPED,
    AL_EXPONENT_DISTANCE,
    AL_EXPONENT_DISTANCE_CLAMPED,
};
constexpr int32_t kFalloffModelCount = static_cast<int32_t>(sizeof kFalloffModels / sizeof kFalloffModels[0]);

// The record of an id, active or not; null outside the table or for an empty slot.
CAudioEmitter* EmitterAt(int32_t emitter) {
    if (emitter < 0 || emitter >= g_emitterSlots) return nullptr;
    return g_emitters[emitter];
}

CAudioEmitter* NewEmitter() {
    CAudioEmitter* e = new CAudioEmitter;
    CAudioEmitter_Reset(e);
    return e;
}

// alGetError also clears the error it returns, so a following check reports only what happened
// since this one.
void PrintPendingError(const char* text) {
    if (alGetError() != AL_NONE) DebugConsole_Output("%s", text);
}

}  // namespace

// ---------------------------------------------------------------------------
// Listener.

void AudioListener_Init(AudioListener* listener) {
    if (!listener) return;
    *listener = AudioListener{};
    listener->x = listener->y = listener->z = 0.0f;
    listener->vx = listener->vy = listener->vz = 0.0f;
    listener->lookAtX = 0.0f;
    listener->lookAtY = 0.0f;
    listener->lookAtZ = -1.0f;
    listener->upX = 0.0f;
    listener->upY = 0.0f;
    listener->upZ = 1.0f;
    listener->gain = 1.0f;
}

float AudioListener_GetGain(const AudioListener* listener) { return listener ? listener->gain : 0.0f; }

// The gain goes to the library here and nowhere else: AudioListener_Apply sends position, velocity
// and orientation but not gain.
void AudioListener_SetGain(AudioListener* listener, float gain) {
    if (!listener) return;
    listener->gain = gain;
    alListenerf(AL_GAIN, gain);
}

void AudioListener_Apply(const AudioListener* listener) {
    if (!listener || !alcGetCurrentContext()) return;
    int32_t error;
    alListener3f(AL_POSITION, listener->x, listener->y, listener->z);
    // Reading the error after each call clears it, so a failed position is not reported again as a
    // velocity or orientation error.
    if ((error = alGetError()) != AL_NONE) DebugConsole_Output("Error setting listener position %d\n", error);
    alListener3f(AL_VELOCITY, listener->vx, listener->vy, listener->vz);
    if ((error = alGetError()) != AL_NONE) DebugConsole_Output("Error setting listener velocity %d\n", error);
    // OpenAL takes the orientation as six floats, the look direction first and the up vector after
    // it.
    const float orientation[6] = {listener->lookAtX, listener->lookAtY, listener->lookAtZ,
                                  listener->upX,     listener->upY,     listener->upZ};
    alListenerfv(AL_ORIENTATION, orientation);
    if ((error = alGetError()) != AL_NONE) DebugConsole_Output("Error setting listener orientation %d\n", error);
}

AudioListener* Audio_GetListener() { return g_listener; }

AudioListener* Audio_MakeListener() {
    // Later calls return the same record with the values it has by then; the starting orientation
    // is set only on creation.
    if (!g_listener) {
        g_listener = new AudioListener;
        AudioListener_Init(g_listener);
        // The engine's own starting orientation: looking along +z with +y up.
        g_listener->lookAtX = 0.0f;
        g_listener->lookAtY = 0.0f;
        g_listener->lookAtZ = 1.0f;
        g_listener->upX = 0.0f;
        g_listener->upY = 1.0f;
        g_listener->upZ = 0.0f;
    }
    return g_listener;
}

void Audio_FreeListener() {
    delete g_listener;
    g_listener = nullptr;
}

// ---------------------------------------------------------------------------
// Emitter records.

void CAudioEmitter_Reset(CAudioEmitter* emitter) {
    if (!emitter) return;
    // The voice list keeps its memory; its slots are emptied.
    CSoundVoice** voices = emitter->voices;
    const int32_t voiceCount = emitter->voiceCount;
    for (int32_t i = 0; i < voiceCount; ++i) voices[i] = nullptr;
    *emitter = CAudioEmitter{};
    // The assignment above wiped the pointer and the count as well. Without putting them back the
    // array would be lost and the list would start again from nothing.
    emitter->voices = voices;
    emitter->voiceCount = voiceCount;
    emitter->falloffReference = 100.0f;
    emitter->falloffMaximum = 100000.0f;
    emitter->falloffFactor = 1.0f;
    emitter->gain = 1.0f;
    emitter->pitch = 1.0f;
    emitter->listenerMask = Audio_DefaultListenerMask();
}

// Frees the voice list but not the record itself, which Audio_FreeEmitters deletes afterwards. The
// pointer and count are cleared together so that no loop over the list can reach the freed array.
void CAudioEmitter_Destroy(CAudioEmitter* emitter) {
    if (!emitter) return;
    MM_FREE(emitter->voices);
    emitter->voices = nullptr;
    emitter->voiceCount = 0;
}

// Links both ways: the voice points to its emitter and the emitter lists the voice. The mask is
// copied at this moment, so the voice has its own from here on.
void CAudioEmitter_AddVoice(CAudioEmitter* emitter, CSoundVoice* voice) {
    if (!emitter || !voice) return;
    voice->emitter = emitter;
    voice->listenerMask = emitter->listenerMask;
    for (int32_t i = 0; i < emitter->voiceCount; ++i) {
        CSoundVoice* held = emitter->voices[i];
        // A slot is reusable when it is empty, already holds this voice or holds a voice no longer
        // in use. The list therefore grows, by one slot, only when every slot holds another voice
        // in use.
        if (held == nullptr || held == voice || !held->inUse) {
            emitter->voices[i] = voice;
            return;
        }
    }
    CSoundVoice** grown = static_cast<CSoundVoice**>(
        MM_REALLOC(emitter->voices, static_cast<size_t>(emitter->voiceCount + 1) * sizeof(CSoundVoice*)));
    // The old pointer is replaced only after the growth succeeded; on failure the list and its
    // count stay as they were.
    if (!grown) return;
    emitter->voices = grown;
    emitter->voices[emitter->voiceCount++] = voice;
}

// Returns the slot that was emptied, or voiceCount when the voice is not listed: with 4 slots a
// voice in slot 2 gives 2 and an unlisted one gives 4. The slot becomes null and later entries do
// not move up, so a loop over the list by index can go on.
int32_t CAudioEmitter_RemoveVoice(CAudioEmitter* emitter, CSoundVoice* voice) {
    if (!emitter) return 0;
    // The back pointer is cleared only if it still names this emitter, since the voice may have
    // been given to another one in the meantime.
    if (voice && voice->emitter == emitter) voice->emitter = nullptr;
    for (int32_t i = 0; i < emitter->voiceCount; ++i) {
        if (emitter->voices[i] == voice) {
            emitter->voices[i] = nullptr;
            return i;
        }
    }
    return emitter->voiceCount;
}

// ---------------------------------------------------------------------------
// The emitter table and the tick's pass.

void Audio_EmitterPass() {
    for (int32_t e = 0; e < g_emitterSlots; ++e) {
        CAudioEmitter* emitter = g_emitters[e];
        // Voices of an inactive emitter are neither moved nor released by this pass.
        if (!emitter || !emitter->active) continue;
        for (int32_t i = 0; i < emitter->voiceCount; ++i) {
            CSoundVoice* voice = emitter->voices[i];
            if (!voice) continue;
            const int32_t source = Audio_GetSource(voice->sourceIndex);
            bool alive = false;
            if (voice->inUse) {
                const CSoundAsset* sound = Audio_GetSound(voice->soundId);
                if (sound) {
                    // The source's state is not asked for a streamed sound. Such a voice leaves
                    // the list here only after its inUse flag has been cleared elsewhere or its
                    // sound no longer exists.
                    if (CSoundAsset_IsStreamed(sound)) {
                        alive = true;
                    } else {
                        // Starts as 0, which is neither playing nor paused, so a query that stores
                        // nothing counts as finished.
                        int32_t state = 0;
                        alGetSourcei(source, AL_SOURCE_STATE, &state);
                        alive = state == AL_PLAYING || state == AL_PAUSED;
                    }
                }
            }
            if (!alive) {
                // Finished: the voice is free again; its source is left as it is.
                voice->inUse = 0;
                voice->stopCountdown = 0;
                voice->streamStopped = 0;
                voice->emitter = nullptr;
                emitter->voices[i] = nullptr;
                // The slot was emptied, not removed, so the loop carries on with the next index
                // and skips the position update for a voice that is free.
                continue;
            }
            alSource3f(source, AL_POSITION, emitter->x, emitter->y, emitter->z);
            PrintPendingError("Error updating emitter\n");
            alSource3f(source, AL_VELOCITY, emitter->vx, emitter->vy, emitter->vz);
            PrintPendingError("Error updating emitter\n");
        }
    }
}

// Covers inactive emitters too, as their lists can still hold voices. It writes through the voice
// pointers, so it has to run while the voice records still exist.
void Audio_ClearEmitterVoices() {
    for (int32_t e = 0; e < g_emitterSlots; ++e) {
        CAudioEmitter* emitter = g_emitters[e];
        if (!emitter) continue;
        for (int32_t i = 0; i < emitter->voiceCount; ++i) {
            CSoundVoice* voice = emitter->voices[i];
            if (voice && voice->emitter == emitter) voice->emitter = nullptr;
            emitter->voices[i] = nullptr;
        }
    }
}

void Audio_FreeEmitters() {
    // Must come first: it clears the voices' pointers to these emitters before the records are
    // deleted, and it needs the voice lists that CAudioEmitter_Destroy frees.
    Audio_ClearEmitterVoices();
    for (int32_t e = 0; e < g_emitterSlots; ++e) {
        if (!g_emitters[e]) continue;
        CAudioEmitter_Destroy(g_emitters[e]);
        delete g_emitters[e];
    }
    MM_FREE(g_emitters);
    g_emitters = nullptr;
    g_emitterSlots = 0;
}

// Counts the slots that have a record, active or not, while Audio_EmitterTableSize counts all
// slots. After the first Audio_CreateEmitter on an empty table this gives 1 and the table size is
// 8. Freed emitters keep their record, so freeing one does not lower it.
int32_t Audio_EmitterSlotCount() {
    int32_t count = 0;
    for (int32_t e = 0; e < g_emitterSlots; ++e)
        if (g_emitters[e]) ++count;
    return count;
}

int32_t Audio_EmitterTableSize() { return g_emitterSlots; }

CAudioEmitter* Audio_GetEmitter(int32_t emitter) { return EmitterAt(emitter); }

// ---------------------------------------------------------------------------
// Falloff model.

void Audio_SetFalloffModel(int32_t index) {
    if (Audio_IsDisabled()) return;
    // Stored even when it is out of range. After index 7 the library keeps its earlier model, and
    // Audio_GetFalloffModel prints its line and answers -1.
    g_falloffIndex = index;
    if (index >= 0 && index < kFalloffModelCount) {
        alDistanceModel(kFalloffModels[index]);
    } else {
        DebugConsole_Output("Attempting to set audio falloff to unknown model\n");
    }
}

// Answers the library's constant, not the index given to Audio_SetFalloffModel: after index 1 it
// returns AL_INVERSE_DISTANCE.
int32_t Audio_GetFalloffModel() {
    if (g_falloffIndex >= 0 && g_falloffIndex < kFalloffModelCount) return kFalloffModels[g_falloffIndex];
    DebugConsole_Output("Audio falloff is an unknown model\n");
    return -1;
}

// ---------------------------------------------------------------------------
// Script-facing emitter operations.

int32_t Audio_CreateEmitter() {
    // The lowest slot without an active emitter wins, so the id of a freed emitter is handed out
    // again by a later call.
    if (Audio_IsOff()) return -1;
    for (int32_t e = 0; e < g_emitterSlots; ++e) {
        if (!g_emitters[e]) g_emitters[e] = NewEmitter();
        if (!g_emitters[e]->active) {
            // A record used before still has its old position, gains and voice list entries; the
            // reset clears them before the id is given out.
            CAudioEmitter_Reset(g_emitters[e]);
            g_emitters[e]->active = 1;
            return e;
        }
    }
    // Reached only when every slot is active. With 8 active emitters the table grows to 16 slots
    // and the new id is 8.
    const int32_t first = g_emitterSlots;
    CAudioEmitter** grown =
        static_cast<CAudioEmitter**>(MM_REALLOC(g_emitters, static_cast<size_t>(first + 8) * sizeof(CAudioEmitter*)));
    if (!grown) return -1;
    g_emitters = grown;
    // The added slots hold no defined values after the reallocation. They must be null before
    // anything scans the table, because null is what marks a slot without a record.
    for (int32_t e = first; e < first + 8; ++e) g_emitters[e] = nullptr;
    g_emitterSlots = first + 8;
    g_emitters[first] = NewEmitter();
    g_emitters[first]->active = 1;
    return first;
}

// The record stays in the table with its values, and EmitterAt does not look at active. Setters
// and getters therefore still reach a freed emitter until its slot is reused, whereas
// Audio_EmitterExists and Audio_PlaySoundOn turn it away.
void Audio_FreeEmitter(int32_t emitter) {
    if (Audio_IsOff()) return;
    CAudioEmitter* e = EmitterAt(emitter);
    if (!e) return;
    // Stopped voices stay listed until they are released.
    for (int32_t i = 0; i < e->voiceCount; ++i) {
        CSoundVoice* voice = e->voices[i];
        // A nonzero stopCountdown means the voice is already stopping, so it is not stopped a
        // second time.
        if (voice && voice->inUse && voice->stopCountdown == 0 && voice->sourceIndex >= 0)
            Audio_StopSound(voice->voiceId);
    }
    e->active = 0;
}

bool Audio_EmitterExists(int32_t emitter) {
    if (Audio_IsDisabled()) return false;
    const CAudioEmitter* e = EmitterAt(emitter);
    return e && e->active;
}

void Audio_SetEmitterPosition(int32_t emitter, float x, float y, float z) {
    if (Audio_IsOff()) return;
    if (CAudioEmitter* e = EmitterAt(emitter)) {
        e->x = x;
        e->y = y;
        e->z = z;
    }
}

void Audio_SetEmitterVelocity(int32_t emitter, float vx, float vy, float vz) {
    if (Audio_IsOff()) return;
    if (CAudioEmitter* e = EmitterAt(emitter)) {
        e->vx = vx;
        e->vy = vy;
        e->vz = vz;
    }
}

void Audio_SetEmitterGain(int32_t emitter, float gain) {
    // A negative gain is ignored and the old one stays, unlike Audio_SetMasterGain, which turns it
    // into 0.
    if (Audio_IsOff() || gain < 0.0f) return;
    // Playing voices take it at the next tick.
    if (CAudioEmitter* e = EmitterAt(emitter)) e->gain = gain;
}

// Unlike the gain, the pitch is sent to the sources at once. A negative value is ignored.
void Audio_SetEmitterPitch(int32_t emitter, float pitch) {
    if (Audio_IsOff() || pitch < 0.0f) return;
    CAudioEmitter* e = EmitterAt(emitter);
    if (!e) return;
    e->pitch = pitch;
    for (int32_t i = 0; i < e->voiceCount; ++i) {
        CSoundVoice* voice = e->voices[i];
        // Skips voices that are free, already stopping or without a source; a voice that is
        // stopping keeps the pitch it had.
        if (!voice || !voice->inUse || voice->stopCountdown != 0 || voice->sourceIndex < 0) continue;
        const CSoundAsset* sound = Audio_GetSound(voice->soundId);
        if (!sound) continue;
        // The source plays at the product of both pitches: 1.5 on the sound and 2.0 on the emitter
        // give 3.0. Audio_PlaySoundOn uses the same product, and the two must agree or a voice
        // would change pitch depending on when it was started.
        alSourcef(Audio_GetSource(voice->sourceIndex), AL_PITCH, sound->pitch * pitch);
    }
}

// The values are taken without a range check and apply both to later plays, through the record,
// and to the voices that Audio_VoiceIsPlaying accepts now.
void Audio_SetEmitterFalloff(int32_t emitter, float reference, float maximum, float factor) {
    if (Audio_IsOff()) return;
    CAudioEmitter* e = EmitterAt(emitter);
    if (!e) return;
    e->falloffReference = reference;
    e->falloffMaximum = maximum;
    e->falloffFactor = factor;
    for (int32_t i = 0; i < e->voiceCount; ++i) {
        CSoundVoice* voice = e->voices[i];
        if (!voice || !Audio_VoiceIsPlaying(voice)) continue;
        const int32_t source = Audio_GetSource(voice->sourceIndex);
        alSourcef(source, AL_MAX_DISTANCE, maximum);
        alSourcef(source, AL_REFERENCE_DISTANCE, reference);
        alSourcef(source, AL_ROLLOFF_FACTOR, factor);
        PrintPendingError("Error updating emitter\n");
    }
}

namespace {

// A getter's record: null when off or the id is not valid.
const CAudioEmitter* ReadableEmitter(int32_t emitter) {
    if (Audio_IsOff()) return nullptr;
    return EmitterAt(emitter);
}

// A field of a readable emitter, or the value a missing one answers.
template <typename T>
T EmitterValue(int32_t emitter, T CAudioEmitter::*field, T missing) {
    const CAudioEmitter* e = ReadableEmitter(emitter);
    return e ? e->*field : missing;
}

}  // namespace

float Audio_GetEmitterGain(int32_t emitter) { return EmitterValue(emitter, &CAudioEmitter::gain, 0.0f); }
// A missing emitter answers 1, the pitch that leaves a sound unchanged, where the gain and the
// vectors answer 0.
float Audio_GetEmitterPitch(int32_t emitter) { return EmitterValue(emitter, &CAudioEmitter::pitch, 1.0f); }
float Audio_GetEmitterX(int32_t emitter) { return EmitterValue(emitter, &CAudioEmitter::x, 0.0f); }
float Audio_GetEmitterY(int32_t emitter) { return EmitterValue(emitter, &CAudioEmitter::y, 0.0f); }
float Audio_GetEmitterZ(int32_t emitter) { return EmitterValue(emitter, &CAudioEmitter::z, 0.0f); }
float Audio_GetEmitterVX(int32_t emitter) { return EmitterValue(emitter, &CAudioEmitter::vx, 0.0f); }
float Audio_GetEmitterVY(int32_t emitter) { return EmitterValue(emitter, &CAudioEmitter::vy, 0.0f); }
float Audio_GetEmitterVZ(int32_t emitter) { return EmitterValue(emitter, &CAudioEmitter::vz, 0.0f); }

uint32_t Audio_GetEmitterListenerMask(int32_t emitter) {
    return EmitterValue(emitter, &CAudioEmitter::listenerMask, 1u);
}

void Audio_SetEmitterListenerMask(int32_t emitter, uint32_t mask) {
    if (Audio_IsOff()) return;
    // Voices already playing keep their masks.
    if (CAudioEmitter* e = EmitterAt(emitter)) e->listenerMask = mask;
}

// Answers the voice id on success, -1 when audio is off, the emitter is unusable or no voice can
// be had, and 0 when the sound is missing or its group is not loaded.
int32_t Audio_PlaySoundOn(int32_t emitter, int32_t soundId, int32_t loops, double priority) {
    if (Audio_IsOff()) return -1;
    // Reads and clears an error left by earlier calls, so that the checks further down do not
    // blame this play for it.
    int32_t error = alGetError();
    if (error != AL_NONE) DebugConsole_Output("Error prior to playing sample 2 %d\n", error);
    if (emitter < 0 || emitter >= g_emitterSlots) return -1;
    CAudioEmitter* e = g_emitters[emitter];
    if (!e || !e->active) {
        DebugConsole_Output("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", emitter);
        return -1;
    }
    CSoundAsset* sound = Audio_GetSound(soundId);
    if (!sound) {
        DebugConsole_Output("Error: no sound exists for soundid %d\n", soundId);
        return 0;
    }
    if (!AudioGroup_IsLoaded(sound->groupId)) {
        DebugConsole_Output("%s: Audio Group %d is not loaded\n", sound->name ? sound->name : "", sound->groupId);
        return 0;
    }
    // Comes after all the checks, since allocation may take a voice from another sound and a
    // refused play must not cost one.
    CSoundVoice* voice = Audio_AllocVoice(sound, soundId, priority);
    if (!voice) return -1;

    voice->voiceId = Audio_NextVoiceId();
    voice->soundId = soundId;
    // A stolen streamed voice is not released at once: the soft stop it may
    // have been counting down must not reach the new play.
    voice->stopCountdown = 0;
    // Only whether to loop is kept: 0 or less plays once, and 1 and 5 both set the same flag.
    voice->loop = loops > 0 ? 1 : 0;
    voice->priority = static_cast<float>(priority);
    // The voice record is reused, so the gain and fade fields are put back; otherwise a fade of
    // the previous sound would carry over into this one.
    voice->gain = 1.0f;
    voice->fadeStartGain = 0.0f;
    voice->fadeTargetGain = 0.0f;
    voice->fadeStartTime = 0;
    voice->fadeEndTime = 0;
    // From here Audio_EmitterPass follows the voice. This also gives it the emitter's listener
    // mask before it starts.
    CAudioEmitter_AddVoice(e, voice);

    error = alGetError();
    if (error != AL_NONE) DebugConsole_Output("Error prior to playing sample %d\n", error);
    const int32_t source = Audio_GetSource(voice->sourceIndex);
    // The source is reused between plays. Clearing this flag makes the position below count in
    // world coordinates and not as an offset from the listener.
    alSourcei(source, AL_SOURCE_RELATIVE, 0);
    alSourcef(source, AL_MAX_DISTANCE, e->falloffMaximum);
    alSourcei(source, AL_DISTANCE_MODEL, Audio_GetFalloffModel());
    // The voice's own gain was just set to 1, so it is left out of the product: a sound at 0.5 on
    // an emitter at 0.8 starts at 0.4.
    alSourcef(source, AL_GAIN, sound->gain * e->gain);
    alSourcef(source, AL_PITCH, e->pitch * sound->pitch);
    alSourcef(source, AL_REFERENCE_DISTANCE, e->falloffReference);
    alSourcef(source, AL_ROLLOFF_FACTOR, e->falloffFactor);
    alSource3f(source, AL_POSITION, e->x, e->y, e->z);
    alSource3f(source, AL_VELOCITY, e->vx, e->vy, e->vz);

    // Started only after the source has its falloff, gain, pitch and position, so the first
    // samples are not heard with the settings of an earlier sound.
    Audio_StartVoice(sound, voice);
    error = alGetError();
    if (error != AL_NONE) DebugConsole_Output("Error playing sample %d\n", error);
    // The id is returned even when the check above reported an error.
    return voice->voiceId;
}

// ---------------------------------------------------------------------------
// Script-facing listener operations.

void Audio_SetListenerPosition(int32_t listener, float x, float y, float z) {
    // Listener 0 is the only one, and other numbers are ignored. The values are only stored here;
    // AudioListener_Apply sends them to the library.
    if (listener != 0 || !g_listener) return;
    g_listener->x = x;
    g_listener->y = y;
    g_listener->z = z;
}

void Audio_SetListenerVelocity(int32_t listener, float vx, float vy, float vz) {
    if (listener != 0 || !g_listener) return;
    g_listener->vx = vx;
    g_listener->vy = vy;
    g_listener->vz = vz;
}

void Audio_SetListenerOrientation(int32_t listener, float lookAtX, float lookAtY, float lookAtZ, float upX,
                                  float upY, float upZ) {
    if (listener != 0 || !g_listener) return;
    g_listener->lookAtX = lookAtX;
    g_listener->lookAtY = lookAtY;
    g_listener->lookAtZ = lookAtZ;
    g_listener->upX = upX;
    g_listener->upY = upY;
    g_listener->upZ = upZ;
}

void Audio_SetMasterGain(int32_t listener, float gain) {
    if (listener != 0 || Audio_IsOff() || !g_listener) return;
    // Negative gains become 0, so -0.5 silences the output. The value reaches the library
    // immediately.
    AudioListener_SetGain(g_listener, gain < 0.0f ? 0.0f : gain);
}

float Audio_GetMasterGain(int32_t listener) {
    if (listener != 0 || !g_listener) return 0.0f;
    return AudioListener_GetGain(g_listener);
}

int32_t Audio_ListenerCount() { return 1; }

const AudioListener* Audio_GetListenerRecord(int32_t listener) {
    if (listener != 0) return nullptr;
    return g_listener;
}

uint32_t Audio_GetVoiceListenerMask(int32_t voiceId) {
    if (Audio_IsOff()) return 1u;
    const CSoundVoice* voice = Audio_FindVoice(voiceId);
    return voice ? voice->listenerMask : 1u;
}

// Changes this voice alone, both in its record and on its source at once; the emitter's mask stays
// as it is and is what later plays copy.
void Audio_SetVoiceListenerMask(int32_t voiceId, uint32_t mask) {
    if (Audio_IsOff()) return;
    CSoundVoice* voice = Audio_FindVoice(voiceId);
    if (!voice) return;
    voice->listenerMask = mask;
    alSourceListenerMask(Audio_GetSource(voice->sourceIndex), mask);
}
