// Sources of the audio library: generation and recycling, parameters with
// their ranges, the play state and the buffer queue.
#include "engine/sound/ALSource.h"

#include <cmath>
#include <cstring>

#include "engine/code/IntegerHelpers.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sound/ALBuffer.h"
#include "engine/sound/ALContext.h"

namespace {

// Keeps the library's sources as records on the context's active list and applies each call to the
// record its id names. The al functions take ALCcontextCallLock first and keep it until they
// return, so lookup and change happen under one lock. Setters and play-state calls only write
// fields for the mixer to pick up; they ignore an unknown id, while the getters report it. Queued
// buffers are chained through links in the buffers themselves and counted in useCount. Deleted
// records go to a free list, which alGenSources empties before it allocates new ones.
bool InRange(float v, float lo, float hi) { return v >= lo && v <= hi; }  // false for NaN
bool AtLeastZero(float v) { return v >= 0.0f; }

// The frame position of a float offset, truncated; kept well inside 64 bits
// so huge or infinite offsets stay defined (the mixer wraps or ends them).
uint64_t OffsetToFrames(double frames) {
    // The negated test also sends NaN to 0, together with zero and negative offsets.
    if (!(frames > 0.0)) return 0;
    // The cap lies below the signed 64-bit limit of about 9.2e18, so the cast is defined and
    // alGetSourcei can later treat the position as signed.
    if (frames >= 4.0e18) return 4000000000000000000ull;
    return static_cast<uint64_t>(frames);
}

// Gives back the one use count taken by alSourcei(AL_BUFFER). Nulling the pointer makes a second
// call do nothing, so the count cannot drop twice.
void ReleaseAttached(ALsource_struct* s) {
    if (s->attachedBuffer) {
        s->attachedBuffer->useCount--;
        s->attachedBuffer = nullptr;
    }
}

// Takes the head off the source's queue, lowering its use count.
ALbuffer_struct* PopQueueHead(ALsource_struct* s) {
    // The queue must not be empty, since the head is dereferenced at once; both callers test
    // queueHead first. The queued and processed counters are left to them.
    ALbuffer_struct* b = s->queueHead;
    s->queueHead = b->queueNext;
    if (s->queueHead) s->queueHead->queuePrevious = nullptr;
    else s->queueTail = nullptr;
    b->queueNext = nullptr;
    b->queuePrevious = nullptr;
    // Without clearing the flag, alSourceQueueBuffers would skip this buffer from then on.
    b->flags &= ~kALBufferQueued;
    b->useCount--;
    // The source no longer counts this buffer, so it must not go on playing from it. The next
    // alSourceQueueBuffers call picks the new head as current.
    if (s->currentBuffer == b) s->currentBuffer = nullptr;
    return b;
}

}  // namespace

void ALsource_Init(ALsource_struct* s, int32_t id) {
    // Zeroing comes first, as it would wipe the defaults below. It also leaves the list links,
    // queue, counters, vectors and buffer pointers empty.
    std::memset(static_cast<void*>(s), 0, sizeof(*s));
    s->listenerMask = 1;
    s->id = id;
    s->state = AL_INITIAL;
    s->pitch = 1.0f;
    s->appliedGain = 1.0f;
    s->gain = 1.0f;
    s->coneOuterGain = 0.0f;
    s->minGain = 0.0f;
    s->maxGain = 1.0f;
    s->coneInnerAngle = 360.0f;
    s->coneOuterAngle = 360.0f;
    s->referenceDistance = 1.0f;
    // The largest finite float, so by default no real distance reaches the limit.
    s->maxDistance = 3.4028235e38f;
    s->rolloffFactor = 1.0f;
    s->distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
    s->dopplerFactor = 1.0f;
    s->sourceType = AL_UNDETERMINED;
}

ALsource_struct* ALsource_Find(ALCcontext_struct* context, int32_t id) {
    // Id 0 stands for no source and is refused before the walk.
    if (!context || id == 0) return nullptr;
    // Only the active list is searched, so a deleted id stays unknown until alGenSources hands its
    // record out again.
    for (ALsource_struct* s = context->sourceHead; s; s = s->next)
        if (s->id == id) return s;
    return nullptr;
}

uint64_t ALsource_GetSampleOffset(const ALsource_struct* s) {
    return (s->state == AL_PLAYING || s->state == AL_PAUSED) ? s->playPosition : 0;
}

float ALsource_GetSecOffset(const ALsource_struct* s) {
    if (s->state != AL_PLAYING && s->state != AL_PAUSED) return 0.0f;
    // Seconds need the current buffer's rate; the check also prevents a division by zero.
    if (!s->currentBuffer || s->currentBuffer->frequency <= 0) return 0.0f;
    // For example, frame 22050 of a 44100 Hz buffer reads as 0.5 seconds.
    return static_cast<float>(s->playPosition) / static_cast<float>(s->currentBuffer->frequency);
}

void ALsource_SetOffset(ALsource_struct* s, int32_t parameter, float value) {
    if (parameter == AL_SEC_OFFSET) {
        // The rate comes from the current buffer: 1.5 seconds at 44100 Hz becomes frame 66150.
        // With no buffer yet, a position in seconds cannot be converted and becomes 0.
        const int32_t rate = s->currentBuffer ? s->currentBuffer->frequency : 0;
        s->playPosition = rate > 0 ? OffsetToFrames(static_cast<double>(value) * rate) : 0;
    } else if (parameter == AL_SAMPLE_OFFSET) {
        s->playPosition = OffsetToFrames(value);
    }
}

void alGenSources(int32_t n, int32_t* ids) {
    ALCcontextCallLock l;
    ALCcontext_struct* c = ALC_NamesCall(l.context, n, ids);
    if (!c) return;
    for (int32_t i = 0; i < n; ++i) {
        ALsource_struct* s = c->freeSources;
        if (s) {
            c->freeSources = s->next;  // a recycled record keeps its id and settings
        } else {
            s = static_cast<ALsource_struct*>(MM_ALLOC(sizeof(ALsource_struct), true));
            // The id counter moves only for a new record. Recycled ones bring their old id along,
            // so no two records of a context share an id.
            ALsource_Init(s, c->nextSourceId++);
        }
        ALList_Append(c->sourceHead, c->sourceTail, s);
        ids[i] = s->id;
    }
}

void alDeleteSources(int32_t n, const int32_t* ids) {
    ALCcontextCallLock l;
    ALCcontext_struct* c = ALC_NamesCall(l.context, n, ids);
    if (!c) return;
    for (int32_t i = 0; i < n; ++i) {
        ALsource_struct* s = ALsource_Find(c, ids[i]);
        // Unknown ids are skipped without an error. An id listed twice is also harmless, because
        // the first pass has already unlinked its record.
        if (!s) continue;
        ALList_Unlink(c->sourceHead, c->sourceTail, s);
        // The record keeps its settings for reuse, but lets go of its buffers
        // so that they can be deleted or refilled.
        while (s->queueHead) PopQueueHead(s);
        // PopQueueHead does not touch the counters, so they are reset here to match the empty
        // queue.
        s->queued = 0;
        s->processed = 0;
        ReleaseAttached(s);
        // The current buffer may have been the attached one, which PopQueueHead does not clear.
        s->currentBuffer = nullptr;
        s->previous = nullptr;
        // The free list is a stack linked through next alone: the source deleted last is the first
        // to be reused.
        s->next = c->freeSources;
        c->freeSources = s;
    }
}

void alSourcef(int32_t id, int32_t parameter, float value) {
    ALCcontextCallLock l;
    ALsource_struct* s = ALsource_Find(l.context, id);
    if (!s) return;
    // Each case only picks a field and judges the value; the single store at the end runs if the
    // value passed. A rejected value therefore leaves the old setting in place.
    bool ok = false;
    float* field = nullptr;
    switch (parameter) {
    case AL_CONE_INNER_ANGLE: ok = InRange(value, 0.0f, 360.0f); field = &s->coneInnerAngle; break;
    case AL_CONE_OUTER_ANGLE: ok = InRange(value, 0.0f, 360.0f); field = &s->coneOuterAngle; break;
    case AL_PITCH:
        // The check must see the caller's value before the clamp below: -1 or NaN would otherwise
        // turn into a valid 0.001. A pitch of 0 passes and is stored as 0.001.
        ok = AtLeastZero(value);
        field = &s->pitch;
        value = value > 0.001f ? value : 0.001f;
        break;
    // Gain has no upper limit here, unlike the minimum and maximum gain, which must lie within 0
    // to 1.
    case AL_GAIN: ok = AtLeastZero(value); field = &s->gain; break;
    case AL_MIN_GAIN: ok = InRange(value, 0.0f, 1.0f); field = &s->minGain; break;
    case AL_MAX_GAIN: ok = InRange(value, 0.0f, 1.0f); field = &s->maxGain; break;
    case AL_CONE_OUTER_GAIN: ok = InRange(value, 0.0f, 1.0f); field = &s->coneOuterGain; break;
    case AL_DOPPLER_FACTOR: ok = InRange(value, 0.0f, 1.0f); field = &s->dopplerFactor; break;
    case AL_REFERENCE_DISTANCE: ok = AtLeastZero(value); field = &s->referenceDistance; break;
    case AL_ROLLOFF_FACTOR: ok = AtLeastZero(value); field = &s->rolloffFactor; break;
    case AL_MAX_DISTANCE: ok = AtLeastZero(value); field = &s->maxDistance; break;
    case AL_SEC_OFFSET:
    case AL_SAMPLE_OFFSET:
    case AL_BYTE_OFFSET:
        // Offsets are not plain fields, so they are checked and applied here instead of at the
        // end. Infinity passes the check and is capped in OffsetToFrames.
        if (!AtLeastZero(value)) {
            ALC_SetError(AL_INVALID_VALUE);
            return;
        }
        ALsource_SetOffset(s, parameter, value);
        return;
    default: ALC_SetError(AL_INVALID_ENUM); return;
    }
    if (!ok) {
        ALC_SetError(AL_INVALID_VALUE);
        return;
    }
    *field = value;
}

void alSource3f(int32_t id, int32_t parameter, float x, float y, float z) {
    ALCcontextCallLock l;
    ALsource_struct* s = ALsource_Find(l.context, id);
    if (!s) return;
    float* v;
    switch (parameter) {
    case AL_POSITION: v = s->position; break;
    case AL_VELOCITY: v = s->velocity; break;
    case AL_DIRECTION: v = s->direction; break;
    default: ALC_SetError(AL_INVALID_ENUM); return;
    }
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void alSourcei(int32_t id, int32_t parameter, int32_t value) {
    ALCcontextCallLock l;
    ALsource_struct* s = ALsource_Find(l.context, id);
    if (!s) return;
    switch (parameter) {
    case AL_SOURCE_RELATIVE:
    case AL_LOOPING:
        if (value != 0 && value != 1) {
            ALC_SetError(AL_INVALID_VALUE);
            return;
        }
        (parameter == AL_LOOPING ? s->looping : s->relative) = value != 0;
        return;
    case AL_DISTANCE_MODEL: s->distanceModel = value; return;
    case AL_SOURCE_NON_SPATIAL: s->nonSpatial = value != 0; return;
    case AL_BUFFER: {
        // A playing or paused source must be stopped first, so its buffer is not exchanged in the
        // middle of playback.
        if (s->state != AL_INITIAL && s->state != AL_STOPPED) {
            ALC_SetError(AL_INVALID_VALUE);
            return;
        }
        ALbuffer_struct* b = ALbuffer_Find(l.context, value);
        // Attaching the same buffer again is fine: its count drops by one here and rises by one
        // below, all under the lock.
        ReleaseAttached(s);
        s->currentBuffer = b;
        // An id that finds no buffer takes the else branch, so it detaches the old buffer and
        // rewinds.
        if (b) {
            b->useCount++;
            s->attachedBuffer = b;
            s->playPosition = static_cast<uint64_t>(b->loopStart);
        } else {
            s->playPosition = 0;
            s->processed = 0;
        }
        return;
    }
    default: ALC_SetError(AL_INVALID_ENUM); return;
    }
}

namespace {

// The source a getter reads: AL_INVALID_NAME for an unknown id, then
// AL_INVALID_VALUE without a place for the answer; null then.
ALsource_struct* GetterSource(ALCcontext_struct* context, int32_t id, const void* out) {
    // Without a context there is no error to set, and the caller's variable stays as it was.
    if (!context) return nullptr;
    ALsource_struct* s = ALsource_Find(context, id);
    if (!s) {
        ALC_SetError(AL_INVALID_NAME);
        return nullptr;
    }
    if (!out) {
        ALC_SetError(AL_INVALID_VALUE);
        return nullptr;
    }
    return s;
}

}  // namespace

void alGetSourcef(int32_t id, int32_t parameter, float* out) {
    ALCcontextCallLock l;
    ALsource_struct* s = GetterSource(l.context, id, out);
    if (!s) return;
    switch (parameter) {
    case AL_CONE_INNER_ANGLE: *out = s->coneInnerAngle; return;
    case AL_CONE_OUTER_ANGLE: *out = s->coneOuterAngle; return;
    case AL_PITCH: *out = s->pitch; return;
    // This is the gain of the last mixed block, not the one last set, so a new AL_GAIN does not
    // read back at once.
    case AL_GAIN: *out = s->appliedGain; return;
    case AL_MIN_GAIN: *out = s->minGain; return;
    case AL_MAX_GAIN: *out = s->maxGain; return;
    case AL_REFERENCE_DISTANCE: *out = s->referenceDistance; return;
    case AL_ROLLOFF_FACTOR: *out = s->rolloffFactor; return;
    case AL_CONE_OUTER_GAIN: *out = s->coneOuterGain; return;
    case AL_MAX_DISTANCE: *out = s->maxDistance; return;
    case AL_DOPPLER_FACTOR: *out = s->dopplerFactor; return;
    case AL_SEC_OFFSET: *out = ALsource_GetSecOffset(s); return;
    // A float is exact only up to 16777216 frames, about 349 seconds at 48000 Hz; later positions
    // are rounded.
    case AL_SAMPLE_OFFSET: *out = static_cast<float>(ALsource_GetSampleOffset(s)); return;
    case AL_BYTE_OFFSET: *out = 0.0f; return;
    default: ALC_SetError(AL_INVALID_ENUM); return;
    }
}

void alGetSourcei(int32_t id, int32_t parameter, int32_t* out) {
    ALCcontextCallLock l;
    ALsource_struct* s = GetterSource(l.context, id, out);
    if (!s) return;
    switch (parameter) {
    case AL_SOURCE_RELATIVE: *out = s->relative ? 1 : 0; return;
    case AL_LOOPING: *out = s->looping ? 1 : 0; return;
    case AL_SOURCE_STATE: *out = s->state; return;
    case AL_BUFFERS_QUEUED: *out = s->queued; return;
    case AL_BUFFERS_PROCESSED: *out = s->processed; return;
    case AL_SOURCE_TYPE: *out = s->sourceType; return;
    case AL_DISTANCE_MODEL: *out = s->distanceModel; return;
    // Answers whether there is a current buffer, as 1 or 0, and not the buffer's id.
    case AL_BUFFER: *out = s->currentBuffer ? 1 : 0; return;
    case AL_CONE_INNER_ANGLE: *out = Real_ToInt32(s->coneInnerAngle); return;
    case AL_CONE_OUTER_ANGLE: *out = Real_ToInt32(s->coneOuterAngle); return;
    case AL_REFERENCE_DISTANCE: *out = Real_ToInt32(s->referenceDistance); return;
    case AL_ROLLOFF_FACTOR: *out = Real_ToInt32(s->rolloffFactor); return;
    case AL_MAX_DISTANCE: *out = Real_ToInt32(s->maxDistance); return;
    case AL_DOPPLER_FACTOR: *out = Real_ToInt32(s->dopplerFactor); return;
    case AL_SEC_OFFSET: *out = Real_ToInt32(ALsource_GetSecOffset(s)); return;
    // Keeps the low 32 bits of the position and, unlike the float getter, does not look at the
    // state.
    case AL_SAMPLE_OFFSET: *out = Int64_Low32(static_cast<int64_t>(s->playPosition)); return;
    case AL_BYTE_OFFSET: *out = 0; return;
    default: ALC_SetError(AL_INVALID_ENUM); return;
    }
}

void alSourcePlay(int32_t id) {
    ALCcontextCallLock l;
    ALsource_struct* s = ALsource_Find(l.context, id);
    if (!s) return;
    // Must be read before the state is overwritten, since it decides below between resuming and
    // restarting.
    const bool wasPaused = s->state == AL_PAUSED;
    s->state = AL_PLAYING;
    s->listenerMask = l.context->defaultListenerMask;
    s->startTime = alPlayTimestamp.load(std::memory_order_relaxed);
    s->needsInit = true;
    s->delayedFrames = 0;
    // Only a paused source continues where it was. Playing one that already plays starts it again
    // from frame 0.
    if (!wasPaused) {
        s->playPosition = 0;
        s->fraction = 0;
    }
}

void alSourcePause(int32_t id) {
    ALCcontextCallLock l;
    ALsource_struct* s = ALsource_Find(l.context, id);
    if (s) s->state = AL_PAUSED;
}

void alSourceStop(int32_t id) {
    ALCcontextCallLock l;
    ALsource_struct* s = ALsource_Find(l.context, id);
    if (!s) return;
    s->state = AL_STOPPED;
    // Stopping counts the whole queue as processed, which lets the caller unqueue all of it.
    // Audio_FreePlayQueue depends on this.
    s->processed = s->queued;
}

void alSourceQueueBuffers(int32_t id, int32_t n, const int32_t* bufferIds) {
    ALCcontextCallLock l;
    ALsource_struct* s = ALsource_Find(l.context, id);
    if (!s || n <= 0) return;
    if (!bufferIds) {
        ALC_SetError(AL_INVALID_VALUE);
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        ALbuffer_struct* b = ALbuffer_Find(l.context, bufferIds[i]);
        // The queue links live in the buffer, so it can stand in one queue once.
        if (!b || (b->flags & kALBufferQueued)) continue;
        b->queueNext = nullptr;
        b->queuePrevious = s->queueTail;
        if (s->queueTail) s->queueTail->queueNext = b;
        else s->queueHead = b;
        s->queueTail = b;
        b->flags |= kALBufferQueued;
        b->useCount++;
        s->queued++;
    }
    // The first buffer queued on an idle source becomes the one to play; a source that already has
    // a current buffer keeps it.
    if (!s->currentBuffer) s->currentBuffer = s->queueHead;
}

void alSourceUnqueueBuffers(int32_t id, int32_t n, int32_t* outIds) {
    ALCcontextCallLock l;
    ALsource_struct* s = ALsource_Find(l.context, id);
    if (!s || n <= 0) return;
    // All or nothing: asking for more than are processed removes none and leaves outIds untouched.
    if (s->processed < n || !outIds) {
        ALC_SetError(AL_INVALID_VALUE);
        return;
    }
    for (int32_t i = 0; i < n && s->queueHead; ++i) {
        outIds[i] = PopQueueHead(s)->id;
        // Both counters fall together. With 3 queued and 2 processed, taking 2 leaves 1 and 0.
        s->queued--;
        s->processed--;
    }
}

void alSourceListenerMask(int32_t id, uint32_t mask) {
    ALCcontextCallLock l;
    ALsource_struct* s = ALsource_Find(l.context, id);
    // The mask holds until the next alSourcePlay, which loads the context's default again, so a
    // special mask has to be set after playing.
    if (s) s->listenerMask = mask;
}
