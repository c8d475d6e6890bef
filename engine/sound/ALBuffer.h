// Buffer records of the audio library: sample data (usually the caller's),
// its format and the links of the one source queue that may hold it.
#pragma once

#include <cstdint>

#include "engine/sound/ZNOpenAL.h"

// Flag bit: the buffer owns its data and frees it when deleted.
inline constexpr uint32_t kALBufferOwnsData = 1u;
// Flag bit: the buffer is in a source's queue (a single entry has no links to tell).
inline constexpr uint32_t kALBufferQueued = 2u;

struct ALbuffer_struct {
    ALbuffer_struct* next;           // the context's buffer list
    ALbuffer_struct* previous;
    ALbuffer_struct* queueNext;      // the queue of the one source holding it
    ALbuffer_struct* queuePrevious;
    const uint8_t* data;             // sample bytes; the caller's unless owned
    int32_t size;                    // bytes
    int32_t format;
    int32_t frequency;               // samples per second (> 0 once filled)
    int32_t frameSize;               // bytes per sample x channels
    int32_t loopStart;               // always 0
    int32_t frames;                  // size / frameSize
    int32_t useCount;                // queue entries and AL_BUFFER holders; blocks refill and delete
    uint32_t flags;
    int32_t id;
    char* name;                      // debug name; "test" until named
};

// The buffer with this id in the current context, or null. Caller holds the lock.
ALbuffer_struct* ALbuffer_Find(ALCcontext_struct* context, int32_t id);
// Frees every buffer of a context that is going away (and the data they own).
void ALbuffer_FreeAll(ALCcontext_struct* context);

// Parses a RIFF WAVE image in memory: 16-bit-tag integer PCM only; the buffer
// points into the image's data chunk. Returns the buffer id, or 0.
int32_t Wav_Parse(const void* image, int32_t length);
