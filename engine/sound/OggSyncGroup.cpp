// Sync groups: Ogg sounds decoded in lock-step by a thread per group and mixed
// onto one source.
#include "engine/sound/OggSyncGroup.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/platform/Timing.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/OggAudio.h"
#include "engine/sound/OggChannel.h"
#include "engine/sound/ZNOpenAL.h"

namespace {

// Plays several Ogg sounds in lock-step by decoding them block by block on one thread per group
// and summing them into 16-bit halves queued on a single source. Add, start, stop, pause and
// resume calls leave requests in the group under its lock; SyncThreadMain takes them once a pass
// and then decodes, mixes and queues. Two library buffers and two mix halves alternate, and
// framesQueued is the clock each channel is aligned to before decoding. Sounds must be added
// before the start, since StartPlay fixes how many channels take part. Errors and the finished
// flag travel back for the tick to handle.
constexpr int32_t kSleepMilliseconds = 16;
// Counted over all channels: 16384 bytes hold 8192 samples, which is 8192 mono frames or 4096
// stereo ones.
constexpr int32_t kHalfSamples = kOggBlockBytes / 2;
// Two 16 KiB halves, kept on a 128-byte boundary inside the allocation.
constexpr size_t kMixScratchBytes = 32895;

// Shared by the main thread and the group's own thread. Commands, flags and error text are
// exchanged under the lock, and the atomics can be read without it. The source, buffers and mix
// memory are made before the thread starts and freed only when it is not running.
struct SOggSyncGroup {
    OggErrorText errors;
    // Set by the thread when a sound cannot be opened; the thread leaves on its next pass and the
    // tick then frees the group.
    bool finished = false;
    bool stopFlag = false;
    SOggChannel* channels = nullptr;
    int32_t capacity = 0;
    // Channels handed out so far, which is also the index the next added sound receives.
    int32_t added = 0;
    int32_t index = -1;
    // Frames counted up to the newest block, for the position query; a refill raises it before
    // decoding, unlike framesQueued.
    std::atomic<int64_t> samplePosition{0};
    // Frames queued since the last play. While a block is being decoded this is still the frame at
    // which that block starts.
    std::atomic<int64_t> framesQueued{0};
    std::atomic<int32_t> restarts{0};
    uint64_t* snapshot = nullptr;
    Mutex lock{"OggMutex"};
    Thread thread;
    std::atomic<bool> running{false};
    bool suspended = false;
    // Commands, written by the main thread under the lock.
    uint8_t stop = 0, play = 0, pause = 0, resume = 0;
    bool loop = false;
    // Follows the start and stop requests, not the state of the source, so a paused group still
    // counts as playing.
    bool playing = false;
    void* mixAllocation = nullptr;
    int16_t* mix = nullptr;  // two halves of kHalfSamples
    int32_t buffers[2] = {0, 0};
    int32_t source = 0;
    int32_t half = 0;
    std::atomic<uint64_t> passes{0};
    // Thread side: the channels in use since the last play.
    int32_t inUse = 0;
};

// The group table: 8 slots to start, growing by 8.
SOggSyncGroup** g_groups = nullptr;
int32_t g_slots = 0;
int32_t g_used = 0;

// A handle outside the table or of an emptied slot gives null, which is how the public calls turn
// away a group that no longer exists.
SOggSyncGroup* Group(int32_t g) { return (g >= 0 && g < g_slots) ? g_groups[g] : nullptr; }

// Takes the group's lock itself, so the thread calls it only outside its own locked sections.
void ReportError(SOggSyncGroup* group, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ReportError(SOggSyncGroup* group, const char* format, ...) {
    va_list args;
    va_start(args, format);
    {
        MutexLock lock(group->lock);
        group->errors.Append(format, args);
    }
    va_end(args);
}

int16_t* MixHalf(SOggSyncGroup* group, int32_t half) { return group->mix + (half ? kHalfSamples : 0); }

// Can be repeated, since ov_clear runs only on an open decoder. The info pointer must go as well,
// because it points into the decoder just cleared.
void CloseDecoder(SOggChannel* c) {
    if (c->decoderState != kOggClosed) ov_clear(&c->vf);
    c->decoderState = kOggClosed;
    c->info = nullptr;
    c->blocks.store(0, std::memory_order_relaxed);
}

// Adds a decoded block into the group's current half, ramping the gain from
// g0 to g1 across it, clamped to the 16-bit range less its lowest value.
void MixBlock(SOggSyncGroup* group, const int16_t* samples, int32_t bytes, float g0, float g1) {
    int16_t* half = MixHalf(group, group->half);
    const int32_t count = bytes / 2;
    // Going from gain 0 to 1 over 8192 samples, sample 4096 is weighted by 0.5. The last sample
    // stays one step short of g1, where the next block begins, so a gain change makes no jump.
    const float step = count > 0 ? (g1 - g0) / static_cast<float>(count) : 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        // The clamp follows each channel's addition, not the finished sum: 30000 plus 10000 is
        // held at 32767 before the next channel is added.
        int32_t v = static_cast<int32_t>((static_cast<float>(i) * step + g0) * samples[i] + half[i]);
        if (v > 32767) v = 32767;
        if (v < -32767) v = -32767;
        half[i] = static_cast<int16_t>(v);
    }
}

// Decodes up to one block of the channel and mixes it; the bytes decoded.
int32_t DecodeChannel(SOggSyncGroup* group, SOggChannel* c, bool loop) {
    char* own = c->scratch + (c->half ? kOggBlockBytes : 0);
    OggDecodeErrors errors;
    const int32_t got = OggChannel_DecodeBlock(c, own, loop, &errors);
    if (errors.seek != 0) ReportError(group, "ov_raw_seek error %d\n", errors.seek);
    // Bytes decoded before the error are not mixed; returning 0 makes the callers close this
    // channel's decoder.
    if (errors.read != 0) {
        ReportError(group, "ov_read error: %d\n", errors.read);
        c->half ^= 1;
        return 0;
    }
    if (got > 0) {
        // The ramp runs from the gain the last mixed block ended on to the sound's present gain,
        // so a volume change takes effect over one block.
        const float target = c->sound ? c->sound->gain : 0.0f;
        MixBlock(group, reinterpret_cast<const int16_t*>(own), got, c->gain, target);
        c->gain = target;
    }
    c->half ^= 1;
    return got;
}

// Opens each requested sound and mixes its first block into the half StartPlay selected. The first
// sound that fails to open ends the whole start; decoders opened before it stay open until the
// thread closes them on its way out.
bool OpenChannels(SOggSyncGroup* group, int32_t m) {
    for (int32_t i = 0; i < m; ++i) {
        SOggChannel* c = &group->channels[i];
        CloseDecoder(c);
        if (!c->sound) continue;
        // Starting at the sound's own gain gives the first block a level ramp, not a fade from an
        // older value.
        c->gain = c->sound->gain;
        if (!OggChannel_OpenSound(c, c->sound)) {
            ReportError(group, "failed to open stream file!");
            return false;
        }
        c->decoderState = kOggOpenLooping;
        c->info = ov_info(&c->vf, -1);
        c->blocks.store(0, std::memory_order_relaxed);
        c->length = ov_pcm_total(&c->vf, -1);
        // A sound below 0.01 is opened but not decoded yet; DecodeBlock moves it to the right
        // frame once it becomes audible.
        if (c->sound->gain >= 0.01f && DecodeChannel(group, c, true) == 0) CloseDecoder(c);
    }
    return true;
}

// Mixes one block of each open channel into the group's current half. The caller must have cleared
// that half and must leave framesQueued at the block's first frame until this returns.
void DecodeBlock(SOggSyncGroup* group, int32_t m, bool loop) {
    const int64_t queued = group->framesQueued.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < m; ++i) {
        SOggChannel* c = &group->channels[i];
        if (c->decoderState == kOggClosed) continue;
        // A stream of no frames has no position to align to.
        if (c->length <= 0) {
            CloseDecoder(c);
            continue;
        }
        const float soundGain = c->sound ? c->sound->gain : 0.0f;
        // Both ends of the ramp must be near silence to skip the work, so a sound just turned down
        // to 0 still gets one block to fade out.
        if (c->gain < 0.01f && soundGain < 0.01f) continue;
        // The shared clock wrapped to this sound's length: with 102400 frames queued and a length
        // of 100000, the block starts at frame 2400.
        const int64_t p = queued % c->length;
        c->blocks.fetch_add(1, std::memory_order_relaxed);
        // A channel decoded without a break is already there; one that was skipped while silent,
        // or has wrapped, has to be moved to rejoin the others.
        if (ov_pcm_tell(&c->vf) != p) ov_pcm_seek(&c->vf, p);
        // No bytes, whether from the end or an error, closes the decoder here, and later blocks
        // pass over the channel until the next play opens it again.
        if (DecodeChannel(group, c, loop) == 0) c->decoderState = kOggEnded;
        if (c->decoderState == kOggEnded) CloseDecoder(c);
    }
}

// The first channel sets the layout for the whole group: its open decoder if there is one, then
// the count recorded in its sound, then mono.
int32_t StreamChannels(const SOggSyncGroup* group) {
    const SOggChannel* first = &group->channels[0];
    return first->info ? first->info->channels : (first->sound ? first->sound->channels : 1);
}

int32_t FramesPerHalf(const SOggSyncGroup* group) { return kOggBlockBytes / (StreamChannels(group) * 2); }

// MixBlock adds to what is already there, so a half must be zeroed before the first channel of a
// block is mixed.
void ClearHalf(SOggSyncGroup* group, int32_t half) { std::memset(MixHalf(group, half), 0, kOggBlockBytes); }

// Submits the full half even when the channels filled less of it. The rest is silence, which keeps
// every block the same length and the frame clock exact.
void BufferHalf(SOggSyncGroup* group, int32_t buffer, int32_t half) {
    const SOggChannel* first = &group->channels[0];
    const int32_t channels = StreamChannels(group);
    const int32_t rate = first->info ? static_cast<int32_t>(first->info->rate) : 44100;
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, MixHalf(group, half), kOggBlockBytes,
                 rate);
}

// Refills every processed buffer with the next block.
void Refill(SOggSyncGroup* group, int32_t m) {
    int32_t processed = 0;
    alGetSourcei(group->source, AL_BUFFERS_PROCESSED, &processed);
    const int64_t perHalf = FramesPerHalf(group);
    for (int32_t i = 0; i < processed; ++i) {
        int32_t buffer = 0;
        alSourceUnqueueBuffers(group->source, 1, &buffer);
        if (buffer == 0) break;
        // Kept aside because DecodeBlock still needs the old count: with 8192 stereo frames
        // queued, the new block starts at 8192 and next is 12288.
        const int64_t next = group->framesQueued.load(std::memory_order_relaxed) + perHalf;
        group->samplePosition.store(next, std::memory_order_relaxed);
        ClearHalf(group, group->half);
        DecodeBlock(group, m, group->loop);
        BufferHalf(group, buffer, group->half);
        // Halves alternate in step with the buffers, so the half cleared for a refill is that of
        // the block just taken off the queue, not of the one still waiting.
        group->half ^= 1;
        group->framesQueued.store(next, std::memory_order_relaxed);
        alSourceQueueBuffers(group->source, 1, &buffer);
    }
}

// Restarts the group at frame 0 with both blocks filled before the source plays. The source must
// not be playing, and m receives the number of channels later refills walk.
void StartPlay(SOggSyncGroup* group, int32_t* m) {
    ClearHalf(group, 0);
    ClearHalf(group, 1);
    group->framesQueued.store(0, std::memory_order_relaxed);
    // Becomes the highest requested index plus one: requests in channels 0 and 2 give 3, and
    // OpenChannels passes over the empty one.
    int32_t count = 0;
    {
        MutexLock lock(group->lock);
        for (int32_t i = 0; i < group->capacity; ++i)
            if (group->channels[i].requested) count = i + 1;
    }
    *m = count;
    group->half = 0;
    if (!OpenChannels(group, count)) {
        MutexLock lock(group->lock);
        group->finished = true;
        return;
    }
    if (count == 0) return;
    const int64_t perHalf = FramesPerHalf(group);
    BufferHalf(group, group->buffers[0], 0);
    // The half and the clock both move on before the second decode; otherwise it would mix over
    // the first block and seek back to frame 0.
    group->half = 1;
    group->framesQueued.fetch_add(perHalf, std::memory_order_relaxed);
    DecodeBlock(group, count, group->loop);
    BufferHalf(group, group->buffers[1], 1);
    group->framesQueued.fetch_add(perHalf, std::memory_order_relaxed);
    // With two stereo blocks this is 8192, and the position query subtracts the two waiting blocks
    // to arrive at 0.
    group->samplePosition.store(group->framesQueued.load(std::memory_order_relaxed), std::memory_order_relaxed);
    alSourceQueueBuffers(group->source, 2, group->buffers);
    alSourcePlay(group->source);
    // The source was created silent. From here it stays at full gain, because each sound's volume
    // is applied in the mix.
    alSourcef(group->source, AL_GAIN, 1.0f);
    // The first buffer to finish is the one filled from half 0, so refilling begins there.
    group->half = 0;
}

// Each pass takes the pending requests, handles play, then stop or a restart after starvation,
// then the refill, then pause and resume. It ends when the main thread sets stopFlag or a failed
// start sets finished.
uint32_t SyncThreadMain(Thread* thread) {
    SOggSyncGroup* group = static_cast<SOggSyncGroup*>(thread->m_argument);
    int32_t& m = group->inUse;
    for (;;) {
        const uint64_t t0 = Timing_Time();
        bool stopFlag, finished, suspended;
        uint8_t stop, play, pause, resume;
        {
            MutexLock lock(group->lock);
            stopFlag = group->stopFlag;
            finished = group->finished;
            stop = group->stop;
            play = group->play;
            pause = group->pause;
            resume = group->resume;
            // Cleared under the same lock that read them, so a request made afterwards waits for
            // the next pass. Two starts within one pass count as one.
            group->stop = group->play = group->pause = group->resume = 0;
            for (int32_t i = 0; i < group->capacity; ++i) {
                SOggChannel* c = &group->channels[i];
                group->snapshot[i] = c->command;
                c->command = 0;
                // The thread works from this copy, so decoding needs no lock to look at the
                // requested sound.
                c->sound = c->requested;
                c->seekMilliseconds = static_cast<int32_t>(c->requestedPosition * 1000.0f);
            }
            suspended = Audio_IsSuspended();
            group->suspended = suspended;
        }
        if (finished || stopFlag) break;
        if (!suspended) {
            int32_t state = 0;
            alGetSourcei(group->source, AL_SOURCE_STATE, &state);
            bool skip = false;
            if (play) {
                if (state == AL_PLAYING) {
                    ReportError(group, "OggSyncThread already playing, ignoring new play request\n");
                    skip = true;
                } else {
                    StartPlay(group, &m);
                }
            }
            if (!skip) {
                if (stop) {
                    alSourceStop(group->source);
                    OggSource_UnqueueAll(group->source);
                    // With no channels in use, later passes neither refill nor restart the stopped
                    // source. The decoders stay open until the next play or the thread's end.
                    m = 0;
                } else if (m > 0) {
                    alGetSourcei(group->source, AL_SOURCE_STATE, &state);
                    if (state == AL_STOPPED) {
                        // Starved: every queued block played before the refill.
                        Refill(group, m);
                        alSourcePlay(group->source);
                        group->restarts.fetch_add(1, std::memory_order_relaxed);
                    }
                }
                // Read again because the play or restart above may have changed it.
                alGetSourcei(group->source, AL_SOURCE_STATE, &state);
                if (state == AL_PLAYING && m > 0) Refill(group, m);
                // This test and the next share one reading of the state: if pause and resume
                // arrive together, a playing source ends up paused and a paused one playing.
                if (pause && state == AL_PLAYING) alSourcePause(group->source);
                if (resume && state == AL_PAUSED) alSourcePlay(group->source);
            }
        }
        // Release order pairs with the acquire in COggAudio_SyncGroupPasses, so a waiter that sees
        // the new count also sees what the pass wrote.
        group->passes.fetch_add(1, std::memory_order_release);
        const int64_t elapsed = static_cast<int64_t>((Timing_Time() - t0) / 1000);
        // A pass that took 5 ms sleeps for 11; one of 16 ms or more goes straight on to the next.
        if (elapsed < kSleepMilliseconds) Thread_Sleep(static_cast<uint32_t>(kSleepMilliseconds - elapsed));
    }
    // The source is stopped first because OggSource_UnqueueAll expects a stopped one.
    alSourceStop(group->source);
    OggSource_UnqueueAll(group->source);
    for (int32_t i = 0; i < group->capacity; ++i) CloseDecoder(&group->channels[i]);
    group->running.store(false, std::memory_order_release);
    return 0;
}

// Frees what SyncGroup_Start made; the thread is not running.
void SyncGroup_Destroy(SOggSyncGroup* group) {
    // The source goes before the buffers, since a buffer still attached to a source cannot be
    // deleted.
    if (group->source != 0) alDeleteSources(1, &group->source);
    if (group->buffers[0] != 0) alDeleteBuffers(2, group->buffers);
    group->source = 0;
    group->buffers[0] = group->buffers[1] = 0;
    for (int32_t i = 0; i < group->capacity; ++i) {
        SOggChannel* c = &group->channels[i];
        CloseDecoder(c);  // the channel has no source to stop
        SOggChannel_Close(c);
        // The channels were constructed in place inside a raw block, so their destructors have to
        // be called by hand before it is freed.
        c->~SOggChannel();
    }
    MM_FREE(group->channels);
    MM_FREE(group->snapshot);
    MM_FREE(group->mixAllocation);
    group->channels = nullptr;
    group->snapshot = nullptr;
    group->mixAllocation = nullptr;
    group->mix = nullptr;
    group->capacity = 0;
    group->running.store(false, std::memory_order_release);
}

bool SyncGroup_Start(SOggSyncGroup* group, int32_t index, int32_t capacity) {
    group->index = index;
    group->capacity = capacity > 0 ? capacity : 0;
    // The extra byte keeps the request above zero when the capacity is 0.
    group->channels =
        static_cast<SOggChannel*>(MM_ALLOC(sizeof(SOggChannel) * static_cast<size_t>(group->capacity) + 1, true));
    group->snapshot =
        static_cast<uint64_t*>(MM_ALLOC(sizeof(uint64_t) * static_cast<size_t>(group->capacity) + 1, true));
    for (int32_t i = 0; i < group->capacity; ++i) {
        // An index of -1 marks a channel no sound was added to; COggAudio_FindSyncChannel relies
        // on it.
        SOggChannel_Create(new (&group->channels[i]) SOggChannel(), -1, -1);
    }
    group->mixAllocation = MM_ALLOC(kMixScratchBytes, true);
    // Rounding up skips at most 127 bytes, and 32895 less 127 leaves exactly the 32768 that the
    // two halves take.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(group->mixAllocation) + 127) & ~uintptr_t(127);
    group->mix = reinterpret_cast<int16_t*>(at);
    alGenSources(1, &group->source);
    alSourcef(group->source, AL_GAIN, 0.0f);
    alSourcei(group->source, AL_DISTANCE_MODEL, AL_NONE);
    alSourcei(group->source, AL_SOURCE_NON_SPATIAL, 1);
    alGenBuffers(2, group->buffers);
    Audio_CheckError("SOggSyncGroup_Start");
    group->half = 0;
    // Set before the thread starts because the thread clears it on leaving; set afterwards, it
    // could overwrite that.
    group->running.store(true, std::memory_order_release);
    if (!group->thread.Start(SyncThreadMain, group, "Ogg Sync Thread", kThreadPriorityBelowNormal)) {
        DebugConsole_Output("Error %d creating ogg thread\n", static_cast<int>(group->thread.m_lastError));
        SyncGroup_Destroy(group);
        return false;
    }
    return true;
}

void FlushErrors(SOggSyncGroup* group) {
    MutexLock lock(group->lock);
    group->errors.Flush(group->index);
}

void SyncGroup_Stop(SOggSyncGroup* group) {
    // A thread that ended by itself has already cleared running, but its channels remain, so the
    // second test still gets it joined and its memory freed.
    if (group->running.load(std::memory_order_acquire) || group->channels) {
        {
            MutexLock lock(group->lock);
            group->stopFlag = true;
        }
        // Joined with the lock released, as the thread must take it to see stopFlag. Only after
        // this can the group's memory go, and the last errors are printed first.
        group->thread.Join();
        FlushErrors(group);
        SyncGroup_Destroy(group);
    }
}

// Leaves the slot empty for reuse, so the same number may later name a different group.
void FreeSlot(int32_t g) {
    SOggSyncGroup* group = Group(g);
    if (!group) return;
    SyncGroup_Stop(group);
    delete group;
    g_groups[g] = nullptr;
    --g_used;
}

}  // namespace

int32_t COggAudio_CreateSyncGroup(bool loop) {
    int32_t slot = 0;
    while (slot < g_slots && g_groups[slot]) ++slot;
    if (slot == g_slots) {
        const int32_t grown = g_slots + 8;
        void* more = MM_REALLOC(g_groups, sizeof(SOggSyncGroup*) * static_cast<size_t>(grown));
        if (!more) return -1;
        g_groups = static_cast<SOggSyncGroup**>(more);
        // Reallocation leaves the added entries undefined, while the search for a free slot and
        // Group both depend on null.
        for (int32_t i = g_slots; i < grown; ++i) g_groups[i] = nullptr;
        g_slots = grown;
    }
    auto* group = new SOggSyncGroup();
    group->loop = loop;
    const int32_t threads = COggAudio_ThreadCount();
    // A group gets one worker's share of channels: 32 channels over 4 threads give 8. Without
    // threads it gets none and refuses every sound.
    const int32_t capacity = threads > 0 ? COggAudio_ChannelCount() / threads : 0;
    if (!SyncGroup_Start(group, slot, capacity)) {
        delete group;
        return -1;
    }
    g_groups[slot] = group;
    ++g_used;
    return slot;
}

void COggAudio_DestroySyncGroup(int32_t g) { FreeSlot(g); }

void COggAudio_StartSyncGroup(int32_t g) {
    SOggSyncGroup* group = Group(g);
    if (!group) return;
    MutexLock lock(group->lock);
    // A group without sounds has nothing to start, and playing stays as it was.
    if (group->added <= 0) return;
    group->play = 1;
    group->playing = true;
}

// Only leaves a request: playing turns false at once, while the source is stopped by the thread on
// a later pass.
void COggAudio_StopSyncGroup(int32_t g) {
    SOggSyncGroup* group = Group(g);
    if (!group) return;
    MutexLock lock(group->lock);
    group->stop = 1;
    group->playing = false;
}

void COggAudio_PauseSyncGroup(int32_t g) {
    SOggSyncGroup* group = Group(g);
    if (!group) return;
    MutexLock lock(group->lock);
    group->pause = 1;
}

void COggAudio_ResumeSyncGroup(int32_t g) {
    SOggSyncGroup* group = Group(g);
    if (!group) return;
    MutexLock lock(group->lock);
    group->resume = 1;
}

bool COggAudio_IsSyncGroupPlaying(int32_t g) {
    SOggSyncGroup* group = Group(g);
    if (!group) return false;
    MutexLock lock(group->lock);
    return group->playing;
}

double COggAudio_GetSyncGroupPosition(int32_t g) {
    SOggSyncGroup* group = Group(g);
    if (!group) return -1.0;
    CSoundAsset* first = group->capacity > 0 ? group->channels[0].requested : nullptr;
    int32_t rate = 44100;
    if (first) {
        // A rate of 0 means the stream's format is not known yet, so it is prepared here before
        // frames are turned into seconds.
        if (first->sampleRate == 0) COggAudio_PrepareStream(first);
        if (first->sampleRate > 0) rate = first->sampleRate;
    }
    int32_t offset = 0, queued = 0, processed = 0;
    alGetSourcei(group->source, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(group->source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(group->source, AL_BUFFERS_PROCESSED, &processed);
    // The sample position counts every block queued so far; the offset lies
    // in the first block still waiting to play.
    const int32_t channels = first && first->channels > 0 ? first->channels : 1;
    const int64_t perHalf = kOggBlockBytes / (channels * 2);
    // With stereo, 12288 frames counted and two blocks waiting, 12288 - 8192 = 4096 have been
    // played; an offset of 100 makes 4196 frames.
    const int64_t played = group->samplePosition.load(std::memory_order_relaxed) -
                           static_cast<int64_t>(queued - processed) * perHalf;
    // Before enough blocks are counted the difference can fall below 0, which is held at the
    // start.
    const int64_t frames = (played > 0 ? played : 0) + offset;
    return static_cast<double>(frames) / rate;
}

int32_t COggAudio_AddSyncGroupSound(int32_t g, CSoundAsset* sound, bool loop, float startSeconds, uint32_t mask) {
    SOggSyncGroup* group = Group(g);
    if (!group) return -1;
    MutexLock lock(group->lock);
    // A refused sound is not counted: the count walks the channels in use.
    if (group->added >= group->capacity) {
        DebugConsole_Output("Too many sounds added to sync group, not adding this one.\n");
        return -1;
    }
    // The index is taken under the lock and is the sound's handle within the group from then on.
    const int32_t index = group->added++;
    SOggChannel* c = &group->channels[index];
    c->command = kOggCommandPlay | (loop ? kOggCommandLoop : 0) | (startSeconds > 0.0f ? kOggCommandSeek : 0);
    c->requestedPosition = startSeconds > 0.0f ? startSeconds : 0.0f;
    c->requested = sound;
    c->active = true;
    c->blocks.store(0, std::memory_order_relaxed);
    c->listenerMask = mask;
    c->index = index;
    return index;
}

bool COggAudio_FindSyncChannel(int32_t g, int32_t index, SOggChannelPosition* out) {
    SOggSyncGroup* group = Group(g);
    if (!group || !out || index < 0 || index >= group->capacity) return false;
    MutexLock lock(group->lock);
    const SOggChannel* c = &group->channels[index];
    // Still -1 when no sound was added to this channel, so an unused one is reported as not found.
    if (c->index != index) return false;
    out->source = group->source;
    out->blocks = c->blocks.load(std::memory_order_relaxed);
    out->startSeconds = c->requestedPosition;
    return true;
}

void COggAudio_TickSyncGroups() {
    for (int32_t g = 0; g < g_slots; ++g) {
        SOggSyncGroup* group = g_groups[g];
        if (!group) continue;
        FlushErrors(group);
        bool finished;
        {
            MutexLock lock(group->lock);
            finished = group->finished;
        }
        // Called after the lock is released, because FreeSlot takes it again and then deletes the
        // group that holds it.
        if (finished) FreeSlot(g);
    }
}

void COggAudio_DestroySyncGroups() {
    // Every thread is joined and its group deleted before the table itself is freed; empty slots
    // are passed over.
    for (int32_t g = 0; g < g_slots; ++g) FreeSlot(g);
    MM_FREE(g_groups);
    g_groups = nullptr;
    g_slots = 0;
    g_used = 0;
}

int32_t COggAudio_SyncGroupCount() { return g_used; }

bool COggAudio_SyncGroupInfo(int32_t g, SyncGroupDebugInfo* out) {
    SOggSyncGroup* group = Group(g);
    if (!group || !out) return false;
    out->source = group->source;
    out->added = group->added;
    out->restarts = group->restarts.load(std::memory_order_relaxed);
    out->framesQueued = group->framesQueued.load(std::memory_order_relaxed);
    return true;
}

bool COggAudio_SyncChannelInfo(int32_t g, int32_t channel, SyncChannelDebugInfo* out) {
    SOggSyncGroup* group = Group(g);
    // Bounded by the channels handed out, not the capacity, so an index that no sound has received
    // yet answers false.
    if (!group || !out || channel < 0 || channel >= group->added) return false;
    const SOggChannel* c = &group->channels[channel];
    out->sound = c->requested;
    out->length = c->length;
    return true;
}

// Lets a caller wait for the thread by watching the count rise; a missing group reads as 0.
uint64_t COggAudio_SyncGroupPasses(int32_t g) {
    SOggSyncGroup* group = Group(g);
    return group ? group->passes.load(std::memory_order_acquire) : 0;
}
