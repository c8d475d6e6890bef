// The audio library's context (its sources, buffers, listener and the "ALC"
// lock that the mixing thread shares with every library call), the error word
// and the library's start-up.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/platform/Mutex.h"
#include "engine/sound/ZNOpenAL.h"

struct ALCcontext_struct {
    int32_t distanceModel;           // set by alDistanceModel; the mixer reads each source's own
    float listenerPosition[3];
    float listenerVelocity[3];
    float listenerUp[3];
    float listenerAt[3];
    float listenerGain;
    float dopplerFactor;             // 1.0; multiplies each source's factor
    float dopplerVelocity;           // 1.0
    float speedOfSound;              // 343.3 units per second
    uint32_t defaultListenerMask;    // copied into a source at play
    Mutex lock{"ALC"};
    ALsource_struct* sourceHead;     // active sources, doubly linked
    ALsource_struct* sourceTail;
    int32_t nextSourceId;
    ALsource_struct* freeSources;    // deleted records, singly linked through next
    ALbuffer_struct* bufferHead;
    ALbuffer_struct* bufferTail;
    int32_t nextBufferId;
    ALCdevice_struct* device;
};

// The listener block of a new context.
void ALlistener_Init(ALCcontext_struct* context);
// The rest of a new context.
void ALCcontext_Init(ALCcontext_struct* context, ALCdevice_struct* device);

// The context's lock, taken by every library call and by the mixer per block.
inline Mutex& ALCcontext_GetLock(ALCcontext_struct* context) { return context->lock; }

// Holds the current context's lock for one library call; `context` is null
// when there is no current context (the call then does nothing).
struct ALCcontextCallLock {
    ALCcontextCallLock() : context(alcGetCurrentContext()) {
        if (context) context->lock.Lock();
    }
    ~ALCcontextCallLock() {
        if (context) context->lock.Unlock();
    }
    ALCcontextCallLock(const ALCcontextCallLock&) = delete;
    ALCcontextCallLock& operator=(const ALCcontextCallLock&) = delete;
    ALCcontext_struct* context;
};

// The context's source and buffer lists: doubly linked through `previous`
// and `next`, new records at the tail.
template <class T>
void ALList_Append(T*& head, T*& tail, T* node) {
    node->next = nullptr;
    node->previous = tail;
    if (tail) tail->next = node;
    else head = node;
    tail = node;
}
template <class T>
void ALList_Unlink(T*& head, T*& tail, T* node) {
    if (node->previous) node->previous->next = node->next;
    else head = node->next;
    if (node->next) node->next->previous = node->previous;
    else tail = node->previous;
}

// The library's option readers: it has no configuration source, so every
// option keeps the default it is read with.
const char* Config_GetString(const char* section, const char* key, const char* defaultValue);
int32_t Config_GetInt(const char* section, const char* key, int32_t defaultValue);

// Stores an error in the last-error word (overwriting any earlier one).
void ALC_SetError(int32_t error);

// The context a call over `n` names at `ids` works on: null (nothing to do)
// without a context or for n <= 0; a missing array records AL_INVALID_VALUE.
inline ALCcontext_struct* ALC_NamesCall(ALCcontext_struct* context, int32_t n, const void* ids) {
    if (!context || n <= 0) return nullptr;
    if (!ids) {
        ALC_SetError(AL_INVALID_VALUE);
        return nullptr;
    }
    return context;
}
