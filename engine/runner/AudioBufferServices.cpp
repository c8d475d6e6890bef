// The runner's side of buffer sounds, play queues and recording. It stays a
// wiring file because sound stands below buffer: the audio engine reaches the
// buffers it plays from and learns of their moves only through what the
// runner installs here.
#include "engine/runner/AudioBufferServices.h"

#include <cstdint>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/function/DsMap.h"
#include "engine/sound/AudioBuffers.h"
#include "engine/system/AsyncEvents.h"

namespace {

bool FindBuffer(int32_t bufferId, uint8_t** data, int32_t* usedSize) {
    IBuffer* buffer = Buffer_Get(bufferId);
    if (!buffer) return false;
    if (data) *data = buffer->data;
    if (usedSize) *usedSize = buffer->usedSize;
    return true;
}

int32_t HoldBuffer(int32_t bufferId, int32_t delta) {
    IBuffer* buffer = Buffer_Get(bufferId);
    if (!buffer) return -1;
    buffer->useCount += delta;
    buffer->soundHolds += delta;
    if (buffer->soundHolds < 0) buffer->soundHolds = 0;
    return buffer->useCount;
}

int32_t CreateBuffer(int32_t size, uint8_t** data) {
    const int32_t id = Buffer_Create(size, kBufferFast, 0);
    IBuffer* buffer = Buffer_Get(id);
    if (!buffer || !buffer->data) {
        if (id >= 0) Buffer_Free(id);
        return -1;
    }
    *data = buffer->data;
    return id;
}

void SetUsed(int32_t bufferId, int32_t usedSize) {
    if (IBuffer* buffer = Buffer_Get(bufferId)) buffer->usedSize = usedSize < buffer->size ? usedSize : buffer->size;
}

void PostQueueEvent(int32_t queueId, int32_t bufferId, int32_t shutdown) {
    const int32_t map = DsMap_CreateFromPairs(3, "queue_id", double(queueId), nullptr, "buffer_id", double(bufferId),
                                              nullptr, "queue_shutdown", double(shutdown), nullptr);
    if (map >= 0) Async_PostMapEvent(map, kAsyncEventAudioPlayback);
}

void PostRecordingEvent(int32_t bufferId, int32_t channel, int32_t dataLength) {
    const int32_t map = DsMap_CreateFromPairs(3, "buffer_id", double(bufferId), nullptr, "channel_index",
                                              double(channel), nullptr, "data_len", double(dataLength), nullptr);
    if (map >= 0)
        Async_PostMapEventWithBuffer(map, bufferId, kAsyncEventAudioRecording);
    else
        Buffer_Free(bufferId);
}

// The id of a buffer that sounds hold: moves are rare, so the table is searched.
void BufferMoved(IBuffer* buffer, const uint8_t* newData, int32_t newSize) {
    const int32_t capacity = Buffer_TableCapacity();
    for (int32_t id = 0; id < capacity; ++id) {
        if (Buffer_Get(id) == buffer) {
            Audio_BufferMoved(id, newData, newSize);
            return;
        }
    }
}

}  // namespace

void Runner_InstallAudioBufferServices() {
    AudioBufferServices services;
    services.find = FindBuffer;
    services.hold = HoldBuffer;
    services.create = CreateBuffer;
    services.setUsed = SetUsed;
    services.postQueueEvent = PostQueueEvent;
    services.postRecordingEvent = PostRecordingEvent;
    Audio_SetBufferServices(services);
    Buffer_SetMovedHook(BufferMoved);
}

void Runner_RemoveAudioBufferServices() {
    Audio_SetBufferServices(AudioBufferServices{});
    Buffer_SetMovedHook(nullptr);
}
