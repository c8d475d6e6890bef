// The streaming player: one channel per voice slot, decoded by worker threads
// onto its source.
#include "engine/sound/OggAudio.h"

#include <tremor/ivorbisfile.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/io/LoadSavePaths.h"
#include "engine/io/SaveAreaWalk.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/platform/Timing.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/OggChannel.h"
#include "engine/sound/OggDecode.h"
#include "engine/sound/OggSyncGroup.h"
#include "engine/sound/ZNOpenAL.h"

namespace {

// Streams compressed audio onto AL sources from worker threads, each serving its own channels.
// Callers leave a command, sound and position in a channel under the worker's lock; the worker's
// next pass takes them over, then decodes and drives the source outside that lock. Each channel
// cycles two AL buffers, refilled as they finish playing. The active flag, error text and pass
// count travel back to the main thread, whose tick prints errors, releases finished voices and
// frees destroyed sounds no active channel refers to. A thread must be joined before its channels
// are freed.
struct OggPlayer {
    COggAudio object;
    // One record per worker, made idle; its thread and channels come with the first call that
    // needs them.
    SOggStreamThread** workers = nullptr;
    int32_t workerCount = 0;
    // Kept a multiple of workerCount, so every worker serves the same number of channels.
    int32_t channelCount = 0;
    int32_t debugGroup = -1;
};

OggPlayer g_player;

// The callback table needs a function of exactly this type, so the offset is converted here rather
// than by casting the function pointer.
int SeekAdapter(void* source, ogg_int64_t offset, int origin) {
    return OggMem_Seek(source, static_cast<int64_t>(offset), origin);
}

// The order is that of ov_callbacks: read, seek, close, tell. The source handed to them is the
// channel's own `memory` member, so a channel must not move while its decoder is open.
const ov_callbacks kMemoryCallbacks = {OggMem_Read, SeekAdapter, OggMem_Close, OggMem_Tell};

constexpr int32_t kSleepMilliseconds = 16;

// Set by one thread and called by the workers, hence atomic. A worker calls it without holding its
// lock.
std::atomic<OggPassHook> g_passHook{nullptr};

}  // namespace

void COggAudio_SetPassHook(OggPassHook hook) { g_passHook.store(hook, std::memory_order_release); }

// ---------------------------------------------------------------------------
// Worker errors: formatted here, printed by the main thread's tick.

void OggErrorText::Append(const char* format, va_list args) {
    // One message is cut to 255 characters before it joins the collected text.
    char line[256];
    vsnprintf(line, sizeof line, format, args);
    pending = true;
    // One byte is held back for the terminator, so length never passes sizeof text - 1. When the
    // text is full the room is 0: nothing more is copied and what was collected earlier stays.
    const size_t room = sizeof text - 1 - length;
    size_t n = std::strlen(line);
    if (n > room) n = room;
    std::memcpy(text + length, line, n);
    length += n;
    text[length] = '\0';
}

// Called with the worker's lock held, since the worker appends to the same text. Several messages
// may come out in one call, under a single label.
void OggErrorText::Flush(int32_t label) {
    if (!pending) return;
    DebugConsole_Output("(%d): %s", label, text);
    Clear();
}

void OggErrorText::Clear() {
    pending = false;
    length = 0;
    text[0] = '\0';
}

// A null worker means a silent caller, which is how files are opened outside a stream thread. It
// takes the worker's lock itself, so the callers here report while not holding it.
void SOggStreamThread_ReportError(SOggStreamThread* worker, const char* format, ...) {
    if (!worker) return;
    va_list args;
    va_start(args, format);
    {
        MutexLock lock(worker->lock);
        worker->errors.Append(format, args);
    }
    va_end(args);
}

bool OggFile_Open(const char* path, SOggChannel* channel, SOggStreamThread* worker) {
    if (!path || !channel) return false;
    // The stream thread reports a refused file in its own words.
    FILE* file = SaveArea_FOpen(path, "rb", worker != nullptr);
    if (!file) {
        SOggStreamThread_ReportError(worker, "Could not open Ogg file %s\n", path);
        return false;
    }
    // On success the file belongs to the decoder, and ov_clear closes it from then on.
    const int result = ov_open(file, &channel->vf, nullptr, 0);
    if (result != 0) {
        // A failed open leaves the file with the caller.
        std::fclose(file);
        SOggStreamThread_ReportError(worker, "ov_open error %d\n", result);
        return false;
    }
    if (!OggDecode_LinksPlayable(&channel->vf)) {
        // No fclose here: ov_clear has already closed the file that ov_open took over.
        ov_clear(&channel->vf);
        SOggStreamThread_ReportError(worker, "ov_open error %d\n", OV_EBADHEADER);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Channels (worker side, apart from create and close).

void SOggChannel_Create(SOggChannel* channel, int32_t index, int32_t source) {
    channel->index = index;
    channel->source = source;
    // AL keeps an error until it is read, so one left by an earlier call is dealt with here and
    // not blamed on alGenBuffers.
    Audio_CheckError("SOggChannel before alGenBuffers");
    alGenBuffers(2, channel->buffers);
    // True only when both buffers exist; it guards both naming and deleting them.
    channel->buffersMade = Audio_CheckError("SOggChannel alGenBuffers") == AL_NONE && channel->buffers[0] != 0 &&
                           channel->buffers[1] != 0;
    // Room for two blocks; `half` chooses which of them the next decode fills.
    channel->scratch = static_cast<char*>(MM_ALLOC(2 * kOggBlockBytes, true));
}

// AL gives back only buffers that have finished playing. The callers here stop the source first,
// which marks its whole queue as finished.
void OggSource_UnqueueAll(int32_t source) {
    int32_t queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    for (int32_t i = 0; i < queued; ++i) {
        int32_t id = 0;
        alSourceUnqueueBuffers(source, 1, &id);
    }
}

void SOggChannel_Stop(SOggChannel* channel) {
    // With the decoder closed there is nothing to undo, so stopping twice is fine; the worker's
    // end and a later close both rely on that.
    if (channel->decoderState == kOggClosed) return;
    alSourceStop(channel->source);
    OggSource_UnqueueAll(channel->source);
    if (channel->mpegAudio)
        MpegDecoder_Close(&channel->mpeg);
    else
        ov_clear(&channel->vf);
    channel->decoderState = kOggClosed;
    channel->failed = false;
    // It pointed into the decoder state that was just cleared.
    channel->info = nullptr;
    channel->blocks.store(0, std::memory_order_relaxed);
}

// Only for a channel no thread is serving. The stop comes first because AL refuses to delete
// buffers that are still queued on a source.
void SOggChannel_Close(SOggChannel* channel) {
    SOggChannel_Stop(channel);
    if (channel->buffersMade) {
        alDeleteBuffers(2, channel->buffers);
        channel->buffersMade = false;
    }
    MM_FREE(channel->scratch);
    channel->scratch = nullptr;
}

namespace {

// A channel the worker has finished with (stopped, ended, or failed to
// start) no longer holds a sound, unless a play was asked for since the
// pass took its commands: that play set the flag and waits for the next pass.
void SetInactive(SOggStreamThread* worker, SOggChannel* channel) {
    MutexLock lock(worker->lock);
    if (!(channel->command & kOggCommandPlay)) channel->active = false;
}

const char* SoundPath(const SOggChannel* channel) {
    return channel->sound && channel->sound->resolvedPath ? channel->sound->resolvedPath : "";
}

// Decodes up to one block into the current half and hands it to `buffer`;
// the bytes decoded.
int32_t SOggChannel_FillBuffer(SOggStreamThread* worker, SOggChannel* channel, int32_t buffer, bool loop) {
    // A read error ended the stream with the block that met it.
    if (channel->failed) return 0;
    char* half = channel->scratch + (channel->half ? kOggBlockBytes : 0);
    OggDecodeErrors errors;
    // Bytes and an error can come back together, so both are looked at below.
    const int32_t got = OggChannel_DecodeBlock(channel, half, loop, &errors);
    // MPEG failures carry a text from the decoder, while Ogg failures carry the library's numeric
    // code.
    if (channel->mpegAudio && (errors.seek != 0 || errors.read != 0)) {
        SOggStreamThread_ReportError(worker, "error playing file for %s - %s\n", SoundPath(channel),
                                     errors.text ? errors.text : "");
    } else {
        if (errors.seek != 0) SOggStreamThread_ReportError(worker, "ov_raw_seek error %d\n", errors.seek);
        if (errors.read != 0) SOggStreamThread_ReportError(worker, "ov_read error: %d\n", errors.read);
    }
    // What decoded before a read error still plays; nothing is read after it.
    if (errors.read != 0) channel->failed = true;
    if (got > 0) {
        // `info` is null for an MPEG channel, so the format has to come from whichever decoder is
        // open.
        const int32_t channels = channel->mpegAudio ? channel->mpeg.channels : channel->info->channels;
        const int32_t rate = channel->mpegAudio ? channel->mpeg.rate : static_cast<int32_t>(channel->info->rate);
        alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, half, got, rate);
    }
    channel->half ^= 1;
    return got;
}

// Fills and queues both buffers from the decoder's position and plays; false
// (the channel stopped) when nothing comes.
bool SOggChannel_Prime(SOggStreamThread* worker, SOggChannel* channel, bool loop) {
    channel->half = 0;
    if (SOggChannel_FillBuffer(worker, channel, channel->buffers[0], loop) == 0) {
        // The decoder is closed before the channel goes inactive. Once the flag is false the main
        // thread may free the sound's data, so nothing may still be reading it.
        SOggChannel_Stop(channel);
        SetInactive(worker, channel);
        return false;
    }
    // A sound that fits in one block leaves the second buffer empty, and then only the first is
    // queued. The next refill finds no data and marks the stream as ended.
    const int32_t count = SOggChannel_FillBuffer(worker, channel, channel->buffers[1], loop) > 0 ? 2 : 1;
    alSourceQueueBuffers(channel->source, count, channel->buffers);
    return true;
}

}  // namespace

namespace {

// The MPEG twin of the Ogg loop in OggChannel_DecodeBlock: it reads until the block is full, the
// sound ends or an error comes, and returns the bytes gathered up to then.
int32_t DecodeMpegBlock(SOggChannel* channel, char* dest, bool loop, OggDecodeErrors* errors) {
    int32_t got = 0;
    bool rewoundEmpty = false;
    while (got < kOggBlockBytes) {
        const int32_t n = MpegDecoder_Read(&channel->mpeg, dest + got, kOggBlockBytes - got, &errors->text);
        if (n == 0) {
            // A looping sound goes on within the same block: if 300 bytes remain, they are
            // followed directly by the start of the file, without a gap. A second empty read
            // straight after the rewind ends the block, so a file with no audio cannot loop for
            // ever.
            if (!loop || rewoundEmpty) break;
            if (!MpegDecoder_Seek(&channel->mpeg, 0)) {
                errors->seek = -1;
                errors->text = "the decoder cannot go back to the start of the file";
                break;
            }
            rewoundEmpty = true;
            continue;
        }
        if (n < 0) {
            // Only marks that a read failed; the reason is in errors->text, which the decoder
            // filled in.
            errors->read = -1;
            break;
        }
        rewoundEmpty = false;
        got += n;
    }
    return got;
}

}  // namespace

int32_t OggChannel_DecodeBlock(SOggChannel* channel, char* dest, bool loop, OggDecodeErrors* errors) {
    *errors = OggDecodeErrors{};
    if (channel->mpegAudio) return DecodeMpegBlock(channel, dest, loop, errors);
    int32_t got = 0;
    // A stream that yields nothing even right after a rewind would spin forever.
    bool rewoundEmpty = false;
    while (got < kOggBlockBytes) {
        int bitstream = 0;
        // One call may give less than was asked, hence the loop. Tremor's ov_read delivers 16-bit
        // samples, so no sample size is passed.
        const long n = ov_read(&channel->vf, dest + got, kOggBlockBytes - got, &bitstream);
        if (n == 0) {
            if (!loop || rewoundEmpty) break;
            // Goes back to the first byte of the file; 0 means success.
            const int error = ov_raw_seek(&channel->vf, 0);
            if (error != 0) {
                errors->seek = error;
                break;
            }
            rewoundEmpty = true;
            continue;
        }
        if (n < 0) {
            // The library's negative code is kept for the report, and the bytes decoded before it
            // are still returned.
            errors->read = static_cast<int>(n);
            break;
        }
        // Data came after the rewind, so the next end of the sound may rewind again.
        rewoundEmpty = false;
        got += static_cast<int32_t>(n);
    }
    return got;
}

// Opens an Ogg sound from memory or from its file without reporting failures. It leaves
// decoderState and info alone, and on failure no decoder stays open.
bool OggChannel_OpenSound(SOggChannel* channel, CSoundAsset* sound) {
    if (!sound) return false;
    if (sound->compressedData) {
        channel->memory.data = sound->compressedData;
        channel->memory.size = sound->compressedSize;
        // The memory source is read from its start, wherever an earlier open of this channel left
        // it.
        channel->memory.position = 0;
        if (ov_open_callbacks(&channel->memory, &channel->vf, nullptr, 0, kMemoryCallbacks) != 0) return false;
        if (!OggDecode_LinksPlayable(&channel->vf)) {
            ov_clear(&channel->vf);
            return false;
        }
        return true;
    }
    return OggFile_Open(sound->resolvedPath, channel, nullptr);
}

namespace {

// Both decoders take milliseconds here: Tremor's ov_time_seek counts in whole milliseconds, unlike
// the floating-point seconds of libvorbis.
void SeekTo(SOggChannel* channel, int32_t milliseconds) {
    if (channel->mpegAudio)
        MpegDecoder_Seek(&channel->mpeg, milliseconds);
    else
        ov_time_seek(&channel->vf, milliseconds);
}

// Expects a closed channel; the worker stops the old sound before calling this. Each way of
// failing ends with the channel inactive, so the tick can give its voice back.
void SOggChannel_Start(SOggStreamThread* worker, SOggChannel* channel, bool loop, bool paused,
                       int32_t seekMilliseconds) {
    CSoundAsset* sound = channel->sound;
    bool opened = false;
    // Data held in memory comes first; only without it are the MPEG decoder or the Ogg file tried.
    if (sound && sound->compressedData) {
        channel->memory.data = sound->compressedData;
        channel->memory.size = sound->compressedSize;
        channel->memory.position = 0;
        const int result = ov_open_callbacks(&channel->memory, &channel->vf, nullptr, 0, kMemoryCallbacks);
        if (result != 0) {
            SOggStreamThread_ReportError(worker, "ov_open_callbacks error %d\n", result);
        } else if (!OggDecode_LinksPlayable(&channel->vf)) {
            ov_clear(&channel->vf);
            SOggStreamThread_ReportError(worker, "ov_open_callbacks error %d\n", OV_EBADHEADER);
        } else {
            opened = true;
        }
    } else if (sound && channel->mpegAudio) {
        const char* why = "";
        opened = MpegDecoder_Open(&channel->mpeg, sound->resolvedPath, &why);
        if (!opened) SOggStreamThread_ReportError(worker, "error opening mp3 file %s - %s\n", SoundPath(channel), why);
    } else if (sound) {
        opened = OggFile_Open(sound->resolvedPath, channel, worker);
    }
    if (!opened) {
        SetInactive(worker, channel);
        return;
    }
    channel->decoderState = loop ? kOggOpenLooping : kOggOpen;
    // Points into the open decoder, so it is good only until that is cleared.
    channel->info = channel->mpegAudio ? nullptr : ov_info(&channel->vf, -1);
    channel->blocks.store(0, std::memory_order_relaxed);

    // Takes off whatever the source still holds, because AL does not let a source mix a fixed
    // buffer with a queue.
    alSourcei(channel->source, AL_BUFFER, 0);
    int32_t error = alGetError();
    if (error != AL_NONE) SOggStreamThread_ReportError(worker, "AL Error %x detaching buffer", error);
    // Looping is done by rewinding the decoder. If the source looped by itself, it would repeat
    // its queue and its buffers would never count as processed, so no refill would come.
    alSourcei(channel->source, AL_LOOPING, 0);
    error = alGetError();
    if (error != AL_NONE) SOggStreamThread_ReportError(worker, "AL Error %x set looping to false", error);

    // Done before priming, so that the first queued block already comes from the start position.
    if (seekMilliseconds > 0) SeekTo(channel, seekMilliseconds);
    // On false, priming has already closed the channel and settled its flag.
    if (!SOggChannel_Prime(worker, channel, loop)) return;
    alSetDefaultListenerMask(channel->playMask);
    alSourcePlay(channel->source);
    // Paused before the worker got to it: it starts held, and a resume plays it.
    if (paused) alSourcePause(channel->source);
}

// Runs once a pass for an open channel: it refills the buffers that have played out, then looks at
// why the source stopped, if it did.
void SOggChannel_Service(SOggStreamThread* worker, SOggChannel* channel, bool loop) {
    int32_t processed = 0;
    alGetSourcei(channel->source, AL_BUFFERS_PROCESSED, &processed);
    for (int32_t i = 0; i < processed; ++i) {
        int32_t buffer = 0;
        alSourceUnqueueBuffers(channel->source, 1, &buffer);
        // The id stays 0 when AL handed nothing back, and there is no buffer to refill.
        if (buffer == 0) break;
        // Counts blocks played out since the start or the last seek; COggAudio_FindChannel passes
        // it on next to the start position.
        channel->blocks.fetch_add(1, std::memory_order_relaxed);
        if (SOggChannel_FillBuffer(worker, channel, buffer, loop) == 0) {
            // The empty buffer is not queued again. The source plays what is left, and the channel
            // is closed only when it stops by itself, so the tail is not cut off.
            channel->decoderState = kOggEnded;
        } else {
            alSourceQueueBuffers(channel->source, 1, &buffer);
        }
    }
    int32_t state = 0;
    alGetSourcei(channel->source, AL_SOURCE_STATE, &state);
    // A playing source needs nothing more, and a paused one must not be woken here.
    if (state != AL_STOPPED) return;
    // Stopped after the end of the data means finished. Stopped otherwise means both buffers ran
    // out between passes: they were refilled above, so the source only has to be started again.
    if (channel->decoderState == kOggEnded) {
        SOggChannel_Stop(channel);
        SetInactive(worker, channel);
    } else {
        // Starved: every queued block played before the refill.
        alSourcePlay(channel->source);
    }
}

void SOggChannel_Seek(SOggStreamThread* worker, SOggChannel* channel, int32_t milliseconds) {
    if (channel->decoderState == kOggClosed) return;
    int32_t state = 0;
    // Read before the stop below, which would hide that the source was paused.
    alGetSourcei(channel->source, AL_SOURCE_STATE, &state);
    // Stopped first so that every queued buffer can be taken back; blocks from the old position
    // would otherwise play before the new ones.
    alSourceStop(channel->source);
    OggSource_UnqueueAll(channel->source);
    // Blocks are counted from the new position, which is also what the channel reports as its
    // start.
    channel->blocks.store(0, std::memory_order_relaxed);
    // From the new place the decoder may read on.
    channel->failed = false;
    SeekTo(channel, milliseconds);
    const bool loop = channel->decoderState == kOggOpenLooping;
    if (!SOggChannel_Prime(worker, channel, loop)) return;
    alSourcePlay(channel->source);
    alSourcef(channel->source, AL_SAMPLE_OFFSET, 0.0f);
    // Playing first and then pausing leaves a held sound held at its new position, ready for a
    // resume.
    if (state == AL_PAUSED) alSourcePause(channel->source);
}

uint32_t SOggStreamThread_Main(Thread* thread) {
    SOggStreamThread* worker = static_cast<SOggStreamThread*>(thread->m_argument);
    for (;;) {
        const uint64_t t0 = Timing_Time();
        bool stop;
        bool suspended;
        {
            // Everything callers may change is taken over in this one locked step; the rest of the
            // pass works on the copies, so callers wait only briefly.
            MutexLock lock(worker->lock);
            stop = worker->stop;
            suspended = Audio_IsSuspended();
            worker->suspended = suspended;
            // While audio is suspended the commands stay in their channels, and the first pass
            // after it carries them out.
            if (!stop && !suspended) {
                for (int32_t i = 0; i < worker->channelCount; ++i) {
                    SOggChannel* c = &worker->channels[i];
                    worker->snapshot[i] = c->command;
                    // Taken and cleared together: a command given during this pass is kept for the
                    // next one and is neither lost nor run twice.
                    c->command = 0;
                    c->sound = c->requested;
                    c->playMask = c->listenerMask;
                    // Seconds become whole milliseconds, so 1.5 gives 1500.
                    c->seekMilliseconds = static_cast<int32_t>(c->requestedPosition * 1000.0f);
                }
            }
        }
        if (stop) break;
        if (!suspended) {
            for (int32_t i = 0; i < worker->channelCount; ++i) {
                SOggChannel* c = &worker->channels[i];
                const uint32_t command = static_cast<uint32_t>(worker->snapshot[i]);
                // An idle channel costs nothing more than this test.
                if (command == 0 && c->decoderState == kOggClosed) continue;
                if (c->sound)
                    if (const OggPassHook hook = g_passHook.load(std::memory_order_acquire)) hook(c->sound);
                const bool play = (command & kOggCommandPlay) != 0;
                // A play also closes whatever the channel had open, since the start needs a closed
                // decoder. Only a bare stop makes the channel inactive; with a play it goes on to
                // hold the new sound.
                if (play || command == kOggCommandStop) {
                    SOggChannel_Stop(c);
                    if (command == kOggCommandStop) SetInactive(worker, c);
                }
                if (play) {
                    // A position counts only with its seek bit; a play without one starts at 0.
                    SOggChannel_Start(worker, c, (command & kOggCommandLoop) != 0, (command & kOggCommandPaused) != 0,
                                      (command & kOggCommandSeek) ? c->seekMilliseconds : 0);
                } else if (command & kOggCommandSeek) {
                    // A seek without a play moves the open sound. On a closed channel it does
                    // nothing.
                    SOggChannel_Seek(worker, c, c->seekMilliseconds);
                }
                // Looping is read from the decoder's state because the command lasts for one pass
                // only. A channel that has just started is served in the same pass.
                if (c->decoderState != kOggClosed) SOggChannel_Service(worker, c, c->decoderState == kOggOpenLooping);
            }
        }
        // Counted at the end of a pass, suspended ones included. A caller that sees the count rise
        // by two knows that one whole pass began after its request.
        worker->passes.fetch_add(1, std::memory_order_release);
        // The time the work took comes off the sleep: a pass of 5 ms sleeps 11, and one of 16 ms
        // or more goes straight on.
        const int64_t elapsed = static_cast<int64_t>((Timing_Time() - t0) / 1000);
        if (elapsed < kSleepMilliseconds) Thread_Sleep(static_cast<uint32_t>(kSleepMilliseconds - elapsed));
    }
    // The worker ends: no channel holds a sound, whatever was asked last.
    for (int32_t i = 0; i < worker->channelCount; ++i) {
        SOggChannel* c = &worker->channels[i];
        // As elsewhere, the decoder is closed before the flag is cleared.
        SOggChannel_Stop(c);
        MutexLock lock(worker->lock);
        c->active = false;
    }
    worker->running.store(false, std::memory_order_release);
    return 0;
}

// Frees the channels of a worker whose thread is not running.
void SOggStreamThread_FreeChannels(SOggStreamThread* worker) {
    for (int32_t i = 0; i < worker->channelCount; ++i) {
        SOggChannel_Close(&worker->channels[i]);
        // The channels were constructed in place in a raw block, so each destructor is called by
        // hand before the block is freed.
        worker->channels[i].~SOggChannel();
    }
    MM_FREE(worker->channels);
    MM_FREE(worker->snapshot);
    worker->channels = nullptr;
    worker->snapshot = nullptr;
    worker->channelCount = 0;
}

// Starts worker t of T with K channels; false when its channels would pass
// the source table or the thread cannot start.
bool SOggStreamThread_Start(SOggStreamThread* worker, int32_t t, int32_t stride, int32_t perWorker) {
    // Already running: its channels are in use and must not be made again.
    if (worker->running.load(std::memory_order_acquire)) return true;
    // The last channel's index must lie inside the source table. Worker 2 of 3 with 4 channels
    // each ends at 2 + 3 * 3 = 11, so at least 12 sources are needed.
    if (perWorker <= 0 || t + stride * (perWorker - 1) >= Audio_SourceCount()) return false;
    // A worker that stopped earlier keeps its joined thread record; start afresh.
    worker->thread.Join();
    worker->channels = static_cast<SOggChannel*>(MM_ALLOC(sizeof(SOggChannel) * static_cast<size_t>(perWorker), true));
    worker->snapshot = static_cast<uint64_t*>(MM_ALLOC(sizeof(uint64_t) * static_cast<size_t>(perWorker), true));
    worker->channelCount = perWorker;
    worker->firstIndex = t;
    worker->stride = stride;
    for (int32_t i = 0; i < perWorker; ++i) {
        SOggChannel* c = new (&worker->channels[i]) SOggChannel();
        // Workers share the global channels in turn: with 3 workers, worker 1 serves channels 1,
        // 4, 7 and so on.
        const int32_t index = t + i * stride;
        SOggChannel_Create(c, index, Audio_GetSource(index));
    }
    // Cleared before the thread starts, or a restarted worker would leave on its first pass.
    worker->stop = false;
    worker->errors.Clear();
    // Set before the thread starts, because the thread clears it as it ends; setting it afterwards
    // could cover up that end.
    worker->running.store(true, std::memory_order_release);
    if (!worker->thread.Start(SOggStreamThread_Main, worker, "OggThread", kThreadPriorityTimeCritical)) {
        DebugConsole_Output("Error %d creating ogg thread\n", static_cast<int>(worker->thread.m_lastError));
        worker->running.store(false, std::memory_order_release);
        SOggStreamThread_FreeChannels(worker);
        return false;
    }
    return true;
}

// Stops the thread (waiting for it) and frees the channels.
void SOggStreamThread_Stop(SOggStreamThread* worker) {
    // No channels means the worker never started or was already stopped, and there is no thread to
    // wait for.
    if (worker->channels) {
        {
            MutexLock lock(worker->lock);
            worker->stop = true;
        }
        // The worker sees the stop at the start of its next pass, so this waits out the current
        // pass and its sleep. Only then may the channels go.
        worker->thread.Join();
        SOggStreamThread_FreeChannels(worker);
    }
    worker->running.store(false, std::memory_order_release);
}

// The worker of global channel c started (when needed), and c's slot in it.
SOggStreamThread* WorkerOf(int32_t c, int32_t* slot) {
    if (!g_player.workers || g_player.workerCount <= 0 || c < 0 || c >= g_player.channelCount) return nullptr;
    // The remainder picks the worker and the quotient the slot. With 3 workers, channel 5 is
    // worker 2, slot 1, and that slot's index is 2 + 1 * 3 = 5 again.
    const int32_t t = c % g_player.workerCount;
    SOggStreamThread* worker = g_player.workers[t];
    if (!SOggStreamThread_Start(worker, t, g_player.workerCount, g_player.channelCount / g_player.workerCount))
        return nullptr;
    *slot = c / g_player.workerCount;
    if (*slot >= worker->channelCount) return nullptr;
    return worker;
}

// The running worker of global channel c (never started here) and c's slot.
SOggStreamThread* RunningWorkerOf(int32_t channel, int32_t* slot) {
    // For questions only: asking about a channel must not start a thread, so a worker that is not
    // running gives null.
    if (!g_player.workers || g_player.workerCount <= 0 || channel < 0 || channel >= g_player.channelCount)
        return nullptr;
    SOggStreamThread* worker = g_player.workers[channel % g_player.workerCount];
    if (!worker->running.load(std::memory_order_acquire) || !worker->channels) return nullptr;
    *slot = channel / g_player.workerCount;
    return *slot < worker->channelCount ? worker : nullptr;
}

void SOggStreamThread_Play(SOggStreamThread* worker, int32_t slot, CSoundAsset* sound, bool loop, float start,
                           uint32_t mask) {
    SOggChannel* c = &worker->channels[slot];
    {
        MutexLock lock(worker->lock);
        // Assigned, not added, so a play drops any stop, seek or pause still waiting.
        c->command = kOggCommandPlay | (loop ? kOggCommandLoop : 0) | (start > 0.0f ? kOggCommandSeek : 0);
        c->requestedPosition = start > 0.0f ? start : 0.0f;
        c->requested = sound;
        // Set at once and not by the worker; otherwise the tick could release the voice before the
        // sound has started.
        c->active = true;
        c->blocks.store(0, std::memory_order_relaxed);
        c->listenerMask = mask;
    }
    // Labels the channel's AL buffers with the sound's name. No lock is needed, as the buffer ids
    // do not change while the channel exists.
    if (c->buffersMade && sound && sound->name) {
        alBufferName(c->buffers[0], sound->name);
        alBufferName(c->buffers[1], sound->name);
    }
}

void SOggStreamThread_SetPaused(SOggStreamThread* worker, int32_t slot, bool paused) {
    MutexLock lock(worker->lock);
    SOggChannel* c = &worker->channels[slot];
    // Only a play still waiting can carry the mark. Once the worker has taken it, the source
    // itself is paused or resumed.
    if (!(c->command & kOggCommandPlay)) return;
    if (paused) c->command |= kOggCommandPaused;
    else c->command &= ~kOggCommandPaused;
}

void SOggStreamThread_Seek(SOggStreamThread* worker, int32_t slot, float seconds) {
    MutexLock lock(worker->lock);
    SOggChannel* c = &worker->channels[slot];
    // Added to what is waiting, so a play not yet taken is kept and starts at this position.
    c->command |= kOggCommandSeek;
    c->requestedPosition = seconds;
}

void SOggStreamThread_RequestStop(SOggStreamThread* worker, int32_t slot) {
    MutexLock lock(worker->lock);
    // Replaces a waiting play, which then never starts. The channel stays active until the worker
    // has closed its decoder.
    worker->channels[slot].command = kOggCommandStop;
}

}  // namespace

// ---------------------------------------------------------------------------
// Streams of their own.

SOggStreamThread* COggAudio_CreateSoloStream(int32_t source) {
    auto* worker = new SOggStreamThread();
    worker->channels = static_cast<SOggChannel*>(MM_ALLOC(sizeof(SOggChannel), true));
    worker->snapshot = static_cast<uint64_t*>(MM_ALLOC(sizeof(uint64_t), true));
    worker->channelCount = 1;
    // Index -1 marks a channel outside the shared table of sources and voices; the caller supplies
    // its source.
    SOggChannel_Create(new (&worker->channels[0]) SOggChannel(), -1, source);
    // Set before the thread exists, so the worker never sees it change.
    worker->channels[0].mpegAudio = true;
    worker->running.store(true, std::memory_order_release);
    if (!worker->thread.Start(SOggStreamThread_Main, worker, "OggThread", kThreadPriorityTimeCritical)) {
        DebugConsole_Output("Error %d creating ogg thread\n", static_cast<int>(worker->thread.m_lastError));
        worker->running.store(false, std::memory_order_release);
        SOggStreamThread_FreeChannels(worker);
        // Everything made above is undone, so null leaves the caller nothing to free.
        delete worker;
        return nullptr;
    }
    return worker;
}

void COggAudio_SoloPlay(SOggStreamThread* stream, CSoundAsset* sound, bool loop) {
    if (stream) SOggStreamThread_Play(stream, 0, sound, loop, 0.0f, 1);
}

void COggAudio_SoloStop(SOggStreamThread* stream) {
    if (stream) SOggStreamThread_RequestStop(stream, 0);
}

bool COggAudio_SoloActive(SOggStreamThread* stream) {
    if (!stream || !stream->channels) return false;
    MutexLock lock(stream->lock);
    return stream->channels[0].active;
}

bool COggAudio_SoloHolds(SOggStreamThread* stream, const CSoundAsset* sound) {
    if (!stream || !stream->channels || !sound) return false;
    MutexLock lock(stream->lock);
    // The worker takes `requested` into `sound` under this lock at the start
    // of a pass and reads only `sound` after it.
    const SOggChannel& c = stream->channels[0];
    // `requested` is not cleared when the worker takes it, so the last sound played counts as
    // held, even after it ends, until a later play has replaced it in both fields.
    return c.sound == sound || c.requested == sound;
}

uint64_t COggAudio_SoloPasses(SOggStreamThread* stream) {
    return stream ? stream->passes.load(std::memory_order_acquire) : 0;
}

void COggAudio_SoloFlushErrors(SOggStreamThread* stream) {
    if (!stream) return;
    MutexLock lock(stream->lock);
    if (!stream->errors.pending) return;
    // The music's lines are the player's own: no worker label before them.
    DebugConsole_Output("%s", stream->errors.text);
    stream->errors.Clear();
}

void COggAudio_DestroySoloStream(SOggStreamThread* stream) {
    if (!stream) return;
    // Joins the thread before the record goes. The source is not deleted, as it belongs to the
    // caller.
    SOggStreamThread_Stop(stream);
    delete stream;
}

// ---------------------------------------------------------------------------
// The player.

COggAudio* COggAudio_Get() { return &g_player.object; }

void COggAudio_Init() {
    COggAudio_Shutdown();
    g_player.debugGroup = -1;
}

void COggAudio_CreateThreads(int32_t threads, int32_t channels) {
    // Old workers are joined first, so calling this again replaces them. With no threads asked
    // for, the player is left empty.
    COggAudio_Shutdown();
    if (threads <= 0) return;
    g_player.workers = static_cast<SOggStreamThread**>(
        MM_ALLOC(sizeof(SOggStreamThread*) * static_cast<size_t>(threads), true));
    for (int32_t t = 0; t < threads; ++t) g_player.workers[t] = new SOggStreamThread();
    g_player.workerCount = threads;
    // Rounded down so that each worker gets an equal share: 32 channels on 3 threads become 30, or
    // 10 each, and channels 30 and 31 are refused.
    g_player.channelCount = channels > 0 ? channels - channels % threads : 0;
}

int32_t COggAudio::PlaySound(int32_t channel, CSoundAsset* sound, bool loop, float startSeconds,
                             uint32_t listenerMask, int32_t syncGroup) {
    if (!sound) return -1;
    // A sound streamed from a file needs its path found beforehand by COggAudio_PrepareStream.
    if (sound->streamFromFile && !sound->compressedData && !sound->resolvedPath) {
        DebugConsole_Output("COggAudio::PlaySound- could not find audio file for sound %s\n",
                            sound->name ? sound->name : "");
        return -1;
    }
    if (syncGroup != -1) return COggAudio_AddSyncGroupSound(syncGroup, sound, loop, startSeconds, listenerMask);
    int32_t slot = 0;
    SOggStreamThread* worker = WorkerOf(channel, &slot);
    if (!worker) return -1;
    SOggStreamThread_Play(worker, slot, sound, loop, startSeconds, listenerMask);
    // This is the slot within the worker and not the global channel: with 3 workers, channel 5
    // returns 1.
    return slot;
}

namespace {

// Pause (hold) or resume: a source already sounding (or held) flips at once;
// a play the worker has not started yet carries the paused mark instead.
void HoldChannel(int32_t channel, bool hold) {
    const int32_t source = Audio_GetSource(channel);
    int32_t state = 0;
    if (source != 0) alGetSourcei(source, AL_SOURCE_STATE, &state);
    // Holding looks for a playing source and resuming for a paused one; those are flipped here
    // without waiting for the worker.
    if (state == (hold ? AL_PLAYING : AL_PAUSED)) {
        if (hold)
            alSourcePause(source);
        else
            alSourcePlay(source);
        return;
    }
    // Already in the wanted state. What remains is a source that has not started or has stopped,
    // where only a waiting play can take the mark.
    if (state == (hold ? AL_PAUSED : AL_PLAYING)) return;
    int32_t slot = 0;
    if (SOggStreamThread* worker = WorkerOf(channel, &slot)) SOggStreamThread_SetPaused(worker, slot, hold);
}

}  // namespace

void COggAudio_PauseChannel(int32_t channel) { HoldChannel(channel, true); }
void COggAudio_ResumeChannel(int32_t channel) { HoldChannel(channel, false); }

void COggAudio_StopChannel(int32_t channel) {
    int32_t slot = 0;
    if (SOggStreamThread* worker = WorkerOf(channel, &slot)) SOggStreamThread_RequestStop(worker, slot);
}

void COggAudio_SetChannelPosition(int32_t channel, float seconds) {
    int32_t slot = 0;
    if (SOggStreamThread* worker = WorkerOf(channel, &slot)) SOggStreamThread_Seek(worker, slot, seconds);
}

bool OggStream_ReadInfo(CSoundAsset* sound) {
    if (!sound) return false;
    // A temporary channel, used only for its decoder state; it gets no source and no AL buffers.
    SOggChannel* channel = new SOggChannel();
    bool opened = false;
    if (sound->compressedData) {
        channel->memory.data = sound->compressedData;
        channel->memory.size = sound->compressedSize;
        opened = ov_open_callbacks(&channel->memory, &channel->vf, nullptr, 0, kMemoryCallbacks) == 0;
        if (opened && !OggDecode_LinksPlayable(&channel->vf)) {
            ov_clear(&channel->vf);
            opened = false;
        }
    } else {
        if (!sound->resolvedPath) {
            COggAudio_PrepareStream(sound);  // resolves, then reads the info itself
            delete channel;
            return sound->sampleRate > 0;
        }
        opened = OggFile_Open(sound->resolvedPath, channel, nullptr);
    }
    if (opened) {
        const vorbis_info* info = ov_info(&channel->vf, -1);
        // -1 asks for all links together. A negative answer means the length is unknown and is
        // stored as 0.
        const ogg_int64_t total = ov_pcm_total(&channel->vf, -1);
        sound->sampleRate = static_cast<int32_t>(info->rate);
        sound->channels = info->channels;
        sound->totalFrames = total > 0 ? total : 0;
        // Divided in double and narrowed afterwards: 88200 frames at 44100 Hz give 2 seconds.
        sound->length = total > 0 ? static_cast<float>(static_cast<double>(total) / info->rate) : 0.0f;
        // Comes last because `info` points into the decoder.
        ov_clear(&channel->vf);
    }
    delete channel;
    return opened;
}

bool COggAudio_PrepareStream(CSoundAsset* sound) {
    if (!sound) return false;
    if (sound->streamFromFile && !sound->compressedData && !sound->resolvedPath) {
        const char* name = sound->fileName ? sound->fileName : "";
        char path[4096];
        LoadSave_ResolveBundlePath(path, sizeof path, name);
        // On a refusal resolvedPath stays null, so a later call looks for the file again and
        // PlaySound refuses the sound until it is found.
        if (path[0] == '\0' || !LoadSave_BundleFileExists(name)) {
            DebugConsole_Output("can't find file for %s at %s\n", sound->name ? sound->name : "", path);
            return false;
        }
        // The sound record frees its texts with delete[].
        const size_t n = std::strlen(path) + 1;
        sound->resolvedPath = new char[n];
        std::memcpy(sound->resolvedPath, path, n);
    }
    return OggStream_ReadInfo(sound);
}

bool COggAudio_FindChannel(int32_t channel, int32_t syncGroup, SOggChannelPosition* out) {
    if (syncGroup != -1) return COggAudio_FindSyncChannel(syncGroup, channel, out);
    int32_t slot = 0;
    // A null `out` is treated like a channel without a running worker, and the answer is false.
    SOggStreamThread* worker = out ? RunningWorkerOf(channel, &slot) : nullptr;
    if (!worker) return false;
    SOggChannel* c = &worker->channels[slot];
    // Held so that the start position and block count are not read halfway through a new play.
    MutexLock lock(worker->lock);
    out->source = c->source;
    out->blocks = c->blocks.load(std::memory_order_relaxed);
    out->startSeconds = c->requestedPosition;
    return true;
}

bool COggAudio_ChannelActive(int32_t channel) {
    int32_t slot = 0;
    SOggStreamThread* worker = RunningWorkerOf(channel, &slot);
    if (!worker) return false;
    MutexLock lock(worker->lock);
    return worker->channels[slot].active;
}

uint64_t COggAudio_WorkerPasses(int32_t channel) {
    int32_t slot = 0;
    SOggStreamThread* worker = RunningWorkerOf(channel, &slot);
    return worker ? worker->passes.load(std::memory_order_acquire) : 0;
}

int32_t COggAudio_RunningWorkers() {
    int32_t running = 0;
    for (int32_t t = 0; t < g_player.workerCount; ++t)
        if (g_player.workers[t]->running.load(std::memory_order_acquire)) ++running;
    return running;
}

int32_t COggAudio_ChannelCount() { return g_player.channelCount; }
int32_t COggAudio_ThreadCount() { return g_player.workerCount; }

void COggAudio_SetDebugGroup(int32_t group) { g_player.debugGroup = group; }
int32_t COggAudio_DebugGroup() { return g_player.debugGroup; }

// Works with nothing set up as well, which is why the set-up calls can begin with it. Each worker
// is joined before its record is deleted.
void COggAudio_Shutdown() {
    COggAudio_DestroySyncGroups();
    if (g_player.workers) {
        for (int32_t t = 0; t < g_player.workerCount; ++t) {
            SOggStreamThread_Stop(g_player.workers[t]);
            delete g_player.workers[t];
        }
        MM_FREE(g_player.workers);
    }
    g_player.workers = nullptr;
    g_player.workerCount = 0;
    g_player.channelCount = 0;
}

namespace {

// True when an active channel plays (or is about to play) a sound that
// `matches`: its decoder may still read that sound's bytes.
template <typename Match>
bool AnyActiveChannel(const Match& matches) {
    for (int32_t t = 0; t < g_player.workerCount; ++t) {
        SOggStreamThread* worker = g_player.workers[t];
        // A worker without channels has not started or was stopped, so it reads no sound.
        if (!worker->channels) continue;
        MutexLock lock(worker->lock);
        for (int32_t i = 0; i < worker->channelCount; ++i) {
            const SOggChannel* c = &worker->channels[i];
            if (!c->active) continue;
            // `sound` is what the worker took last, `requested` what it will take next; during a
            // change of sound they differ, and neither may be freed. Inactive channels still hold
            // old pointers, so the flag is tested first.
            if ((c->sound && matches(c->sound)) || (c->requested && matches(c->requested))) return true;
        }
    }
    return false;
}

}  // namespace

bool COggAudio_ReadsGroup(int32_t group) {
    return AnyActiveChannel([group](const CSoundAsset* s) { return s->groupId == group; });
}

void COggAudio_Tick() {
    for (int32_t t = 0; t < g_player.workerCount; ++t) {
        SOggStreamThread* worker = g_player.workers[t];
        if (!worker->running.load(std::memory_order_acquire) || !worker->channels) continue;
        {
            MutexLock lock(worker->lock);
            worker->errors.Flush(worker->firstIndex);
        }
        for (int32_t i = 0; i < worker->channelCount; ++i) {
            SOggChannel* c = &worker->channels[i];
            // Only channels that match a voice can give one back.
            if (c->index < 0 || c->index >= Audio_VoiceCount()) continue;
            CSoundVoice* voice = Audio_GetVoice(c->index);
            if (!voice || !voice->inUse || !voice->streamed) continue;
            bool active;
            {
                MutexLock lock(worker->lock);
                // Copied out so the voice is released after the lock is dropped.
                active = c->active;
            }
            if (!active) Audio_ReleaseVoice(voice);
        }
    }
    for (int32_t slot = Audio_StreamSlotCount() - 1; slot >= 0; --slot) {
        CSoundAsset* sound = Audio_GetStreamSlot(slot);
        if (!sound || !sound->destroyed) continue;
        // A sound destroyed while it plays keeps its data until its channels turn inactive; each
        // tick asks again.
        if (AnyActiveChannel([sound](const CSoundAsset* s) { return s == sound; })) continue;
        // The data goes while the slot still leads to the sound, and the slot is given up after
        // it.
        Audio_ReleaseSoundData(sound);
        Audio_FreeStreamSlot(slot);
    }
    COggAudio_TickSyncGroups();
}
