// The records of the audio engine: a playable sound (asset, buffer sound,
// play queue or file stream), a voice that plays one, an emitter that voices
// may play on, and the one listener.
#pragma once

#include <cstdint>

struct CAudioEmitter;
struct CSoundVoice;

// One record type serves the four sound kinds; its id range says which.
struct CSoundAsset {
    char* fileName = nullptr;             // owned: the SOND file name, or a stream's full path
    const char* name = nullptr;           // for messages: the asset's name (owned by the name table), or null
    float gain = 1.0f;
    float pitch = 1.0f;
    const uint8_t* dataEntry = nullptr;   // AUDO entry: uint32 byte count, then the bytes; null = none
    int32_t sourceBufferId = -1;          // buffer sounds: the byte buffer the samples came from
    int32_t bufferOffset = 0;             // buffer sounds: where their bytes start in it
    int32_t bufferLength = 0;             // and how many were asked for
    int32_t audioIndex = 0;               // index into the AUDO list of the file that holds it
    int32_t alBuffer = 0;                 // decoded PCM; 0 = none, -1 after a group unload
    float fadeStartGain = 0.0f;
    float fadeTargetGain = 0.0f;
    int64_t fadeStartTime = 0;            // microseconds of Timing_Time
    int64_t fadeEndTime = 0;              // 0 = no fade running
    uint8_t streamFromFile = 0;
    uint8_t compressedInMemory = 0;
    uint8_t decompressOnLoad = 0;
    uint8_t destroyed = 0;                // set by audio_destroy_stream
    const uint8_t* compressedData = nullptr;  // Ogg Vorbis bytes inside the data entry
    uint32_t compressedSize = 0;
    char* resolvedPath = nullptr;         // owned: a file stream's bundle path, found on first play
    float length = -1.0f;                 // seconds; -1 (assets) or 0 (streams) = compute when asked
    int32_t sampleRate = 0;               // 0 = not yet known
    int32_t channels = 1;                 // 1 until known
    int64_t totalFrames = 0;              // of a compressed sound, once read
    float startOffset = 0.0f;             // seconds where new plays begin
    int32_t groupId = 0;                  // 0 = the default group, always loaded
    // Play queues only.
    int32_t queueFormat = 0;              // 1 = buffer_u8, 4 = buffer_s16
    int32_t queueChannels = 0;            // 0 mono, 1 stereo, 2 3D
    CSoundVoice* queueVoice = nullptr;
    uint8_t isQueue = 0;
};

// Sets the three data flags from a SOND kind value.
void CSoundAsset_SetKind(CSoundAsset* sound, int32_t kind);
// Streamed sounds play on a streaming channel instead of a plain buffer.
inline bool CSoundAsset_IsStreamed(const CSoundAsset* sound) {
    return sound->streamFromFile != 0 || sound->compressedInMemory != 0;
}

// One playing instance of a sound. Voice i of the voice table owns source i.
struct CSoundVoice {
    uint8_t loop = 0;
    uint8_t inUse = 0;
    int32_t stopCountdown = 0;            // 0 = not stopping, 1..3 while a soft stop runs
    uint8_t streamed = 0;                 // started on a streaming channel
    uint8_t streamStopped = 0;            // a streamed voice stopped, its channel winding down
    int32_t sourceIndex = -1;
    int32_t voiceId = 0;
    int32_t soundId = 0;
    float priority = 1.0f;
    float pitch = 1.0f;
    float gain = 1.0f;
    int32_t syncGroup = -1;
    uint32_t listenerMask = 1;
    float fadeStartGain = 0.0f;
    float fadeTargetGain = 0.0f;
    int64_t fadeStartTime = 0;
    int64_t fadeEndTime = 0;
    CAudioEmitter* emitter = nullptr;
};

struct CAudioEmitter {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
    uint8_t active = 0;
    float falloffReference = 100.0f;
    float falloffMaximum = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    // Voices played on it; slots may be null.
    CSoundVoice** voices = nullptr;
    int32_t voiceCount = 0;
};

struct AudioListener {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float vx = 0.0f, vy = 0.0f, vz = 0.0f;
    float lookAtX = 0.0f, lookAtY = 0.0f, lookAtZ = 1.0f;
    float upX = 0.0f, upY = 1.0f, upZ = 0.0f;
    float gain = 1.0f;                    // the master gain
};
