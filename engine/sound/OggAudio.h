// The compressed-sound player: one streaming channel per voice slot, served
// by a few worker threads ("OggThread") that decode 16 KiB blocks onto the
// slot's library source, double-buffered. The main thread only writes
// commands (under the worker's lock); the workers own the decoders.
#pragma once

#include <cstdint>

#include "engine/sound/SoundAsset.h"

struct SOggChannel;
struct SOggStreamThread;

inline constexpr int32_t kOggBlockBytes = 16384;

// Channel commands, written by the main thread.
inline constexpr uint32_t kOggCommandPlay = 0x01;
inline constexpr uint32_t kOggCommandLoop = 0x02;
inline constexpr uint32_t kOggCommandPaused = 0x04;
inline constexpr uint32_t kOggCommandStop = 0x08;   // the whole value
inline constexpr uint32_t kOggCommandSeek = 0x10;

class COggAudio {
public:
    // Starts `sound` on global channel `channel` (or in sync group
    // `syncGroup` when that is not -1). The slot (or the channel index within
    // the group), -1 on failure.
    int32_t PlaySound(int32_t channel, CSoundAsset* sound, bool loop, float startSeconds, uint32_t listenerMask,
                      int32_t syncGroup);
};

// The one player.
COggAudio* COggAudio_Get();
void COggAudio_Init();
// T worker records (threads start on first use), N channels rounded down to a
// multiple of T.
void COggAudio_CreateThreads(int32_t threads, int32_t channels);
void COggAudio_PauseChannel(int32_t channel);
void COggAudio_ResumeChannel(int32_t channel);
void COggAudio_StopChannel(int32_t channel);
void COggAudio_SetChannelPosition(int32_t channel, float seconds);
// Resolves a file sound's path, then reads its rate, channels and length.
bool COggAudio_PrepareStream(CSoundAsset* sound);
bool OggStream_ReadInfo(CSoundAsset* sound);

// What the track position of a voice needs of its channel.
struct SOggChannelPosition {
    int32_t source = 0;         // library source of the channel
    int32_t blocks = 0;         // 16 KiB blocks finished since play
    float startSeconds = 0.0f;  // where the play (or the last seek) began
};
// With syncGroup -1: the channel of global channel `channel` when its worker
// runs; else the channel of the group whose index is `channel`. False when none.
bool COggAudio_FindChannel(int32_t channel, int32_t syncGroup, SOggChannelPosition* out);
// The sync group the debug page draws (-1: none).
void COggAudio_SetDebugGroup(int32_t group);
int32_t COggAudio_DebugGroup();

// Opens a file for a channel's decoder (POSIX path, UTF-8). Failures append
// "Could not open Ogg file %s\n" or "ov_open error %d\n" to the worker's
// error text when a worker is given.
bool OggFile_Open(const char* path, SOggChannel* channel, SOggStreamThread* worker);
// Formats one message (at most 255 characters) onto a worker's error text,
// which never passes 2047 characters; the tick prints and clears it.
void SOggStreamThread_ReportError(SOggStreamThread* worker, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Whether global channel c holds a sound (false when its worker is not
// running), and how many loop passes its worker has finished (0 when not
// running): a pass that starts after a change has seen it.
bool COggAudio_ChannelActive(int32_t channel);
uint64_t COggAudio_WorkerPasses(int32_t channel);
// Workers whose threads run, and the channel count N.
int32_t COggAudio_RunningWorkers();
int32_t COggAudio_ChannelCount();
int32_t COggAudio_ThreadCount();
// True while an active channel plays a sound of the group: a voice reused for
// another sound may leave its old channel decoding the group's bytes for one
// more worker pass.
bool COggAudio_ReadsGroup(int32_t group);
// The music's stream: one streaming channel on `source` (the caller's) that
// decodes MPEG audio files, served by a worker thread of its own. Null when
// the thread cannot start.
SOggStreamThread* COggAudio_CreateSoloStream(int32_t source);
// Plays the sound from its start (the record must outlive the play).
void COggAudio_SoloPlay(SOggStreamThread* stream, CSoundAsset* sound, bool loop);
void COggAudio_SoloStop(SOggStreamThread* stream);
// True while the channel holds its sound (until it ends or is stopped).
bool COggAudio_SoloActive(SOggStreamThread* stream);
uint64_t COggAudio_SoloPasses(SOggStreamThread* stream);
// Prints and clears the stream's error text.
void COggAudio_SoloFlushErrors(SOggStreamThread* stream);
// Stops the thread (waiting for it) and frees the stream; the source stays.
void COggAudio_DestroySoloStream(SOggStreamThread* stream);
// True while the stream's channel holds the sound record or has been asked
// to play it: its worker may still read it.
bool COggAudio_SoloHolds(SOggStreamThread* stream, const CSoundAsset* sound);
// For tests: called on a worker's thread in each pass, for each channel
// holding a sound that it is about to serve, with that sound's record.
using OggPassHook = void (*)(const CSoundAsset* sound);
void COggAudio_SetPassHook(OggPassHook hook);
// Stops and frees every worker (and sync group).
void COggAudio_Shutdown();
// Once per frame from the audio tick: prints worker errors, releases voices
// whose channels ended, frees destroyed streams no channel plays any more.
void COggAudio_Tick();
