// The device interface's base operations, the null device and its real-time
// block loop, and the mix-format mapping.
#include "engine/sound/ALDevice.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/MemoryManager.h"
#include "engine/platform/Timing.h"
#include "engine/sound/ALMixer.h"
#include "engine/sound/ZNOpenAL.h"

// Supplies the do-nothing base behaviour of a sound device, a silent device that keeps playback
// advancing when nothing is heard, and the lookups that turn format codes into sample sizes and
// channel counts. StartPlayback clears the stop flag and launches the worker, which allocates its
// block, then alternates between mixing the blocks that are due and a short sleep. Stopping only
// raises a flag guarded by the thread's own mutex, while destruction also joins the worker before
// freeing what it uses. The format lookups size the worker's block and also steer the mixer.
const uint8_t kALSubFormatFloat[16] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
const uint8_t kALSubFormatPCM[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                     0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};

// Only the thread record is created here; the worker runs once a derived StartPlayback starts it.
ALCdevice_struct::ALCdevice_struct() : format(AL_FORMAT_STEREO16), thread(new Thread()) {}

ALCdevice_struct::~ALCdevice_struct() {
    // Null when a derived destructor has already joined and deleted the thread, as ALCdevice_null
    // does.
    if (thread) {
        // A derived device has normally joined already; this only covers a
        // base record whose worker was never started.
        thread->Join();
        delete thread;
        thread = nullptr;
    }
}

void ALCdevice_struct::OpenPlayback(const char*) {}
void ALCdevice_struct::ClosePlayback() {}
void ALCdevice_struct::ResetPlayback() {}
void ALCdevice_struct::StartPlayback() {}
void ALCdevice_struct::StopPlayback() {}
void ALCdevice_struct::OpenCapture(int32_t, int32_t) {}
void ALCdevice_struct::CloseCapture() {}
void ALCdevice_struct::StartCapture() {}
void ALCdevice_struct::StopCapture() {}
void ALCdevice_struct::CaptureSamples(void*, int32_t) {}
int32_t ALCdevice_struct::AvailableSamples() { return 0; }

void ALCdevice_struct::RequestStop() {
    if (!thread) return;
    MutexLock lock(thread->m_termMutex);
    stopFlag = true;
}

bool ALCdevice_struct::StopRequested() {
    // Without a thread record there is no mutex to lock, so the answer is to stop, which ends a
    // worker loop at its next check.
    if (!thread) return true;
    MutexLock lock(thread->m_termMutex);
    return stopFlag;
}

void ALCdevice_struct::ClearStop() {
    if (!thread) return;
    MutexLock lock(thread->m_termMutex);
    stopFlag = false;
}

// --- null device ---

ALCdevice_null::~ALCdevice_null() {
    // Stopping first means deleting a device that was never stopped cannot
    // wait forever on its thread.
    RequestStop();
    if (thread) {
        // The join has to come before the block is freed, because the worker may still be mixing
        // into it.
        thread->Join();
        delete thread;
        // Cleared so that the base destructor, which runs next, does not join and delete the
        // record a second time.
        thread = nullptr;
    }
    MemFree(blockBuffer);
    blockBuffer = nullptr;
}

void ALCdevice_null::StartPlayback() {
    if (!thread || thread->m_handle) return;  // already running
    // A flag left over from an earlier RequestStop would otherwise end the new worker at its first
    // check.
    ClearStop();
    thread->Start(ALCdevice_null_ThreadMain, this, "ALCdevice_null thread", kThreadPriorityNormal);
}

// Does not wait: the worker may finish a pass and a sleep before it sees the flag.
void ALCdevice_null::StopPlayback() { RequestStop(); }

int32_t ALCdevice_null_Step(ALCdevice_struct* device, void* block, uint64_t* start, uint64_t now) {
    const int64_t frequency = device->frequency;
    const int64_t update = device->updateSize;
    if (frequency <= 0 || update <= 0) return 0;
    // Elapsed microseconds become whole frames: 70000 us at 48000 Hz gives 3360, so two 1600-frame
    // blocks are mixed and 160 frames wait. If now is earlier than start, the wrapped difference
    // turns negative in the cast and nothing is due.
    int64_t due = static_cast<int64_t>(now - *start) * frequency / 1000000;
    int32_t blocks = 0;
    // After a stall this mixes every missed block in one pass, so source positions catch up with
    // the clock.
    while (due >= update) {
        // Mixing must precede the advance: ALu_MixData reads the positions as they stand at the
        // block's start, and sets the pitch factor and delayed frame count that
        // ALu_UpdatePositions then uses.
        ALu_MixData(device, block, static_cast<int32_t>(update));
        ALu_UpdatePositions(device, static_cast<int32_t>(update));
        *start += static_cast<uint64_t>(update) * 1000000u / static_cast<uint64_t>(frequency);
        due -= update;
        ++blocks;
    }
    return blocks;
}

uint32_t ALCdevice_null_SleepMs(const ALCdevice_struct* device, uint64_t start, uint64_t now) {
    const int64_t frequency = device->frequency;
    const int64_t update = device->updateSize;
    // Step mixes nothing with such settings, so the thread just idles, still waking often enough
    // to notice a stop.
    if (frequency <= 0 || update <= 0) return kALNullLongestSleepMs;
    // The first time at which Step finds a whole block due.
    const uint64_t blockUs = static_cast<uint64_t>((update * 1000000 + frequency - 1) / frequency);
    // At the defaults blockUs is 33334, rounded up because at 33333 us Step still counts only 1599
    // frames.
    const uint64_t due = start + blockUs;
    if (now >= due) return 1;
    // With start 0 and now 30000, 3334 us remain and round up to 4 ms; at now 10000 the result of
    // 24 ms is cut to the cap of 8.
    const uint64_t ms = (due - now + 999) / 1000;
    return static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(ms, 1), kALNullLongestSleepMs));
}

uint32_t ALCdevice_null_ThreadMain(Thread* thread) {
    auto* device = static_cast<ALCdevice_struct*>(thread->m_argument);
    // Allocated on the first run and kept until the destructor. It is never resized, so the format
    // and updateSize must not grow once it exists.
    if (!device->blockBuffer) {
        const int64_t bytes = static_cast<int64_t>(ALCdevice_BytesPerSample(device->format)) *
                              ALCdevice_Channels(device->format) * (device->updateSize > 0 ? device->updateSize : 0);
        // An unknown format or a non-positive updateSize gives 0 bytes, yet the pointer must be
        // non-null because ALu_MixData returns early without an output block. The default settings
        // need 2 * 2 * 1600 = 6400 bytes.
        device->blockBuffer = MemAlloc(static_cast<size_t>(bytes > 0 ? bytes : 1));
    }
    uint64_t start = Timing_Time();
    while (!device->StopRequested()) {
        ALCdevice_null_Step(device, device->blockBuffer, &start, Timing_Time());
        // The clock is read again so that time spent mixing shortens the sleep.
        Thread_Sleep(ALCdevice_null_SleepMs(device, start, Timing_Time()));
    }
    return 0;
}

// --- formats ---

int32_t ALCdevice_BytesPerSample(int32_t format) {
    switch (format) {
    case AL_FORMAT_MONO8: case AL_FORMAT_STEREO8: case AL_FORMAT_QUAD8: case AL_FORMAT_51CHN8:
    case AL_FORMAT_61CHN8: case AL_FORMAT_71CHN8: case AL_FORMAT_QUAD8_LOKI:
        return 1;
    case AL_FORMAT_MONO16: case AL_FORMAT_STEREO16: case AL_FORMAT_QUAD16: case AL_FORMAT_51CHN16:
    case AL_FORMAT_61CHN16: case AL_FORMAT_71CHN16: case AL_FORMAT_QUAD16_LOKI:
        return 2;
    // The 32-suffixed formats hold floats here: WASAPI_MixFormatToAL picks them for float
    // endpoints, and ALu_ConvertOutput copies 4-byte samples unconverted.
    case AL_FORMAT_QUAD32: case AL_FORMAT_51CHN32: case AL_FORMAT_61CHN32: case AL_FORMAT_71CHN32:
    case AL_FORMAT_MONO_FLOAT32: case AL_FORMAT_STEREO_FLOAT32:
        return 4;
    case AL_FORMAT_MONO_DOUBLE_EXT: case AL_FORMAT_STEREO_DOUBLE_EXT:
        return 8;
    default:
        return 0;
    }
}

int32_t ALCdevice_Channels(int32_t format) {
    switch (format) {
    case AL_FORMAT_MONO8: case AL_FORMAT_MONO16: case AL_FORMAT_MONO_FLOAT32: case AL_FORMAT_MONO_DOUBLE_EXT:
        return 1;
    case AL_FORMAT_STEREO8: case AL_FORMAT_STEREO16: case AL_FORMAT_STEREO_FLOAT32: case AL_FORMAT_STEREO_DOUBLE_EXT:
        return 2;
    case AL_FORMAT_QUAD8: case AL_FORMAT_QUAD16: case AL_FORMAT_QUAD32: case AL_FORMAT_QUAD8_LOKI:
    case AL_FORMAT_QUAD16_LOKI:
        return 4;
    case AL_FORMAT_51CHN8: case AL_FORMAT_51CHN16: case AL_FORMAT_51CHN32:
        return 6;
    case AL_FORMAT_61CHN8: case AL_FORMAT_61CHN16: case AL_FORMAT_61CHN32:
        return 7;
    case AL_FORMAT_71CHN8: case AL_FORMAT_71CHN16: case AL_FORMAT_71CHN32:
        return 8;
    // Zero channels leaves ALu_InitPanning without speakers and makes ALu_MixData skip every
    // source.
    default:
        return 0;
    }
}

int32_t WASAPI_MixFormatToAL(const ALMixFormat& format) {
    // The sub-format bytes count only under the extensible tag; the plain float tag decides alone.
    const bool isFloat = format.formatTag == kALMixFormatTagFloat ||
                         (format.formatTag == kALMixFormatTagExtensible &&
                          std::memcmp(format.subFormat, kALSubFormatFloat, sizeof kALSubFormatFloat) == 0);
    if (isFloat) {
        switch (format.channels) {
        case 2: return AL_FORMAT_STEREO_FLOAT32;
        case 4: return AL_FORMAT_QUAD32;
        case 6: return AL_FORMAT_51CHN32;
        case 7: return AL_FORMAT_61CHN32;
        case 8: return AL_FORMAT_71CHN32;
        default: return AL_FORMAT_MONO_FLOAT32;
        }
    }
    // Extensible formats with a non-float sub-format also arrive here and are sorted by bit depth
    // alone.
    if (format.bitsPerSample == 16) {
        switch (format.channels) {
        case 2: return AL_FORMAT_STEREO16;
        case 4: return AL_FORMAT_QUAD16;
        case 6: return AL_FORMAT_51CHN16;
        case 7: return AL_FORMAT_61CHN16;
        case 8: return AL_FORMAT_71CHN16;
        default: return AL_FORMAT_MONO16;
        }
    }
    if (format.bitsPerSample == 8) {
        switch (format.channels) {
        case 2: return AL_FORMAT_STEREO8;
        case 4: return AL_FORMAT_QUAD8;
        case 6: return AL_FORMAT_51CHN8;
        case 7: return AL_FORMAT_61CHN8;
        case 8: return AL_FORMAT_71CHN8;
        default: return AL_FORMAT_MONO8;
        }
    }
    return AL_FORMAT_STEREO_FLOAT32;
}
