// The records of the streaming player shared by its channel workers, its
// sync groups and its one-channel music streams: a channel (decoder, two
// buffers, scratch halves) and a worker (its channels, error text, lock and
// thread). Channels decode Ogg Vorbis; a music stream's channel decodes MPEG
// audio files instead. Internal to the sound module.
#pragma once

#include <tremor/ivorbisfile.h>

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "engine/platform/Mutex.h"
#include "engine/sound/MpegDecode.h"
#include "engine/sound/OggDecode.h"
#include "engine/sound/SoundAsset.h"

// Decoder state word of a channel.
enum : int32_t { kOggClosed = 0, kOggOpen = 1, kOggOpenLooping = 2, kOggEnded = 3 };

struct SOggChannel {
    OggVorbis_File vf;                       // the decoder, valid while decoderState != closed
    vorbis_info* info = nullptr;             // channels and rate of the open stream
    bool mpegAudio = false;                  // decodes MPEG audio files (music) with `mpeg` instead
    SMpegDecoder mpeg;                       // open while decoderState != closed on such a channel
    char* scratch = nullptr;                 // two 16 KiB halves
    int32_t half = 0;
    int32_t buffers[2] = {0, 0};
    int32_t source = -1;
    int32_t index = -1;
    CSoundAsset* sound = nullptr;            // the sound being played (worker side)
    SOggMemorySource memory;                 // the compressed bytes and the read position
    int32_t decoderState = kOggClosed;
    bool failed = false;                     // a read error ended the decoder: no block after it
    bool buffersMade = false;
    bool active = false;                     // under the worker lock
    uint32_t command = 0;                    // under the worker lock
    CSoundAsset* requested = nullptr;        // under the worker lock
    uint32_t listenerMask = 1;               // under the worker lock
    uint32_t playMask = 1;                   // the worker's copy, taken with the command
    std::atomic<int32_t> blocks{0};          // read by the main thread for track positions
    int32_t seekMilliseconds = 0;
    float requestedPosition = 0.0f;          // under the worker lock
    float gain = 1.0f;
    int64_t length = INT64_MAX;
};

// The error text a decoding thread collects for the main thread's tick to
// print; the owner's lock guards it.
struct OggErrorText {
    char text[2048] = {};
    size_t length = 0;
    bool pending = false;
    // Formats one message (at most 255 characters) onto the text, which never
    // passes 2047 characters.
    void Append(const char* format, va_list args);
    // Prints a pending text after "(label): " on the debug console and clears it.
    void Flush(int32_t label);
    void Clear();
};

struct SOggStreamThread {
    OggErrorText errors;
    bool stop = false;
    SOggChannel* channels = nullptr;
    int32_t channelCount = 0;
    int32_t firstIndex = 0;
    uint64_t* snapshot = nullptr;
    Mutex lock{"OggMutex"};
    Thread thread;
    bool suspended = false;
    std::atomic<bool> running{false};
    std::atomic<uint64_t> passes{0};         // loop passes finished, for waiting on the worker
    int32_t stride = 1;
};


// Opens the sound's compressed bytes (or its resolved file) on the channel's
// decoder; false, nothing kept open, when it cannot be decoded.
bool OggChannel_OpenSound(SOggChannel* channel, CSoundAsset* sound);

// What went wrong while decoding a block (0: nothing).
struct OggDecodeErrors {
    int read = 0;   // a negative ov_read result: the block ends there
    int seek = 0;   // a failed rewind: the block ends there
    const char* text = nullptr;  // MPEG audio: the decoder's text for either
};
// Decodes up to one block (16 KiB) into dest, a looping stream rewinding at
// its end; the bytes decoded (after a read error, those decoded before it):
// 16-bit frames at the open stream's rate and channel count.
int32_t OggChannel_DecodeBlock(SOggChannel* channel, char* dest, bool loop, OggDecodeErrors* errors);

// A channel's two buffers (named after the worker's errors: "SOggChannel
// before alGenBuffers", "SOggChannel alGenBuffers") and its scratch; index and
// source as given (-1 for a sync group's channel). Close stops an open decoder
// (and the source), deletes the buffers and frees the scratch.
void SOggChannel_Create(SOggChannel* channel, int32_t index, int32_t source);
void SOggChannel_Close(SOggChannel* channel);
// Takes every buffer off a stopped source.
void OggSource_UnqueueAll(int32_t source);
