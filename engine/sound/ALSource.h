// Source records of the audio library: every parameter a caller can set, the
// buffer queue, the state, and what the mixer keeps between blocks.
#pragma once

#include <cstdint>

#include "engine/sound/ALDevice.h"
#include "engine/sound/ZNOpenAL.h"

struct ALsource_struct {
    ALsource_struct* next;           // active list, or (next only) the free list
    ALsource_struct* previous;
    ALbuffer_struct* queueHead;
    ALbuffer_struct* queueTail;
    int32_t queued;                  // AL_BUFFERS_QUEUED
    int32_t processed;               // AL_BUFFERS_PROCESSED
    uint32_t listenerMask;           // ANDed with the device's mask by the mixer
    int32_t id;
    int32_t state;                   // AL_SOURCE_STATE
    bool needsInit;                  // set by play: the mixer starts without a gain ramp
    bool nonSpatial;                 // AL_SOURCE_NON_SPATIAL
    float previousGains[kALMaxChannels];  // per output position, last mixed block
    float previousPitchFactor;
    int64_t startTime;               // microseconds, alPlayTimestamp at play
    int32_t delayedFrames;           // frames mixed in the block the start fell into
    float pitch;                     // AL_PITCH
    float appliedGain;               // gain of the last mixed block; what AL_GAIN reads
    float gain;                      // AL_GAIN as last set
    float coneOuterGain;
    float minGain;
    float maxGain;
    float coneInnerAngle;            // degrees
    float coneOuterAngle;
    float referenceDistance;
    float maxDistance;
    float rolloffFactor;
    float position[3];
    float velocity[3];
    float direction[3];
    bool relative;                   // AL_SOURCE_RELATIVE
    bool looping;
    int32_t distanceModel;
    uint64_t playPosition;           // frames within the current buffer (64-bit, see the mixer)
    uint32_t fraction;               // sub-frame position, 14 bits
    float dopplerFactor;
    ALbuffer_struct* currentBuffer;  // the queue entry or the AL_BUFFER buffer being played
    int32_t sourceType;              // always AL_UNDETERMINED
    float pitchFactor;               // Doppler pitch factor of the last block
    ALbuffer_struct* attachedBuffer; // the AL_BUFFER buffer whose use count this source holds
};

// Fills a new record with the defaults and the given id.
void ALsource_Init(ALsource_struct* source, int32_t id);
// The source with this id in the current context's active list, or null. Caller holds the lock.
ALsource_struct* ALsource_Find(ALCcontext_struct* context, int32_t id);
// The play position in frames (AL_PLAYING or AL_PAUSED, else 0).
uint64_t ALsource_GetSampleOffset(const ALsource_struct* source);
// The play position in seconds (0 without a current buffer).
float ALsource_GetSecOffset(const ALsource_struct* source);
// AL_SEC_OFFSET / AL_SAMPLE_OFFSET move the position; AL_BYTE_OFFSET changes nothing.
void ALsource_SetOffset(ALsource_struct* source, int32_t parameter, float value);
