// Script PCM in and out of the audio engine: buffer sounds (a sound over
// bytes of a script buffer, ids from 100000), play queues (one voice playing
// buffer sounds one after another, ids from 200000, each finished buffer
// reported by an asynchronous event) and recording (capture devices whose
// 16 kHz mono 16-bit samples arrive in new buffers by another event).
//
// The audio engine sits below the script buffers and the asynchronous
// events, so the runner installs how buffers are found, held and made and
// how the events are posted. Main thread only.
#pragma once

#include <cstdint>

#include "engine/sound/SoundAsset.h"

struct AudioBufferServices {
    // The bytes and used size of a script buffer (either out may be null);
    // false when the id names none.
    bool (*find)(int32_t bufferId, uint8_t** data, int32_t* usedSize) = nullptr;
    // Raises (+1) or lowers (-1) a buffer's use count and its count of
    // sounds holding its bytes; the new use count (-1 when there is no buffer).
    int32_t (*hold)(int32_t bufferId, int32_t delta) = nullptr;
    // A new buffer_fast buffer of `size` bytes, alignment 0: its id and
    // bytes, or -1; and the used size of a buffer.
    int32_t (*create)(int32_t size, uint8_t** data) = nullptr;
    void (*setUsed)(int32_t bufferId, int32_t usedSize) = nullptr;
    // Event 74 {queue_id, buffer_id, queue_shutdown} and event 73 {buffer_id,
    // channel_index, data_len}; the recording event frees its buffer once
    // delivered.
    void (*postQueueEvent)(int32_t queueId, int32_t bufferId, int32_t shutdown) = nullptr;
    void (*postRecordingEvent)(int32_t bufferId, int32_t channel, int32_t dataLength) = nullptr;
};
// Installs the services (copied); returns the ones installed before. With
// none, no buffer exists and nothing is posted.
AudioBufferServices Audio_SetBufferServices(const AudioBufferServices& services);

// ---------------------------------------------------------------------------
// Buffer sounds. Formats: 1 buffer_u8, 4 buffer_s16; channel kinds: 0 mono,
// 1 stereo, 2 3D (played as mono).

// The new sound's id, or -1 (format and kind errors through the error
// dialog, the rest on the debug console).
int32_t Audio_CreateBufferSound(int32_t bufferId, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t kind);
// 1, or 0 when the id names no buffer sound.
int32_t Audio_FreeBufferSound(int32_t id);
// A script buffer's block moved (resized or grown) to `data` of `size`
// bytes: every buffer sound over it points into the new block, cut to what
// still lies inside it in whole frames. Runs before the old block is freed.
void Audio_BufferMoved(int32_t bufferId, const uint8_t* data, int32_t size);

// ---------------------------------------------------------------------------
// Play queues.

int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t kind);
// The queue's voice id, or -1.
int32_t Audio_QueueSound(int32_t queueId, int32_t bufferId, int32_t offset, int32_t length);
// 1, or 0 when the id names no queue. Unplayed buffers are reported with shutdown 1.
int32_t Audio_FreePlayQueue(int32_t queueId);
// Unqueues the processed buffers of a voice's source, frees their buffer
// sounds and, for a queue's voice, reports each.
void Audio_ProcessQueueBuffers(CSoundVoice* voice, int32_t queueId, int32_t shutdown);

// ---------------------------------------------------------------------------
// Recording.

// Rebuilds the recorder name list from the library; its count.
int32_t Audio_GetRecorderCount();
// The name of a recorder of the last list, or null after the console line.
const char* Audio_GetRecorderName(int32_t device);
// The recording channel, or -1.
int32_t Audio_StartRecording(int32_t device);
// 0, or -1 when the channel is not recording.
int32_t Audio_StopRecording(int32_t channel);

// ---------------------------------------------------------------------------
// For the audio engine core.

// Sound records of the two tables (null for an empty slot or outside).
CSoundAsset* Audio_GetBufferSound(int32_t slot);
CSoundAsset* Audio_GetQueue(int32_t slot);
int32_t Audio_BufferSoundSlotCount();
int32_t Audio_QueueSlotCount();
// Tick steps: captured samples to their events, finished queue buffers.
void Audio_DeliverRecordings();
void Audio_ProcessQueues();
// The voice records are about to go (a channel-count change, shut-down).
void Audio_ForgetQueueVoices();
// Shut-down: stops every recorder, frees every buffer sound and queue.
void Audio_StopAllRecorders();
void Audio_FreeBufferTables();
