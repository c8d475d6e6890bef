// The device interface: defaults, the null device's real-time block loop
// (driven step by step and as a thread on a fake clock) and the mix-format
// mapping.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/platform/Timing.h"
#include "engine/sound/ALContext.h"
#include "engine/sound/ALDevice.h"
#include "engine/sound/ZNOpenAL.h"

namespace nulldevicetest {

std::atomic<uint64_t> g_clock{0};
bool ClockFrequency(uint64_t* frequency) {
    *frequency = 1000000;
    return true;
}
uint64_t ClockCounter() { return g_clock.load(); }
uint64_t ClockTick() { return g_clock.load() / 1000; }
const TimingClockSource kClock{ClockFrequency, ClockCounter, ClockTick};

// A 16-bit stereo block of the device's update size.
std::vector<int16_t> Block(const ALCdevice_struct& device) {
    return std::vector<int16_t>(static_cast<size_t>(device.updateSize) * 2);
}

// A context on `device`, made current, with one source playing a silent
// mono 16-bit buffer of `frames` frames at the device rate (so it advances
// exactly one frame per output frame).
struct PlayingSource {
    PlayingSource(ALCdevice_struct* device, int32_t frames) : samples(static_cast<size_t>(frames)) {
        alPlayTimestamp = 0;  // the start is not delayed into a block
        context = alcCreateContext(device, nullptr);
        alcMakeContextCurrent(context);
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, samples.data(), frames * 2, device->frequency);
        alGenSources(1, &source);
        alSourcei(source, AL_BUFFER, buffer);
        alSourcePlay(source);
        EXPECT_EQ(alGetError(), AL_NONE);
    }
    ~PlayingSource() {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    int32_t Offset() {
        int32_t offset = -1;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
        return offset;
    }
    std::vector<int16_t> samples;
    ALCcontext_struct* context = nullptr;
    int32_t buffer = 0;
    int32_t source = 0;
};

}  // namespace nulldevicetest

using namespace nulldevicetest;

TEST(ALDeviceTest, NewDevicesCarryTheDefaults) {
    ALCdevice_null device;
    EXPECT_EQ(device.contextCount, 0);
    EXPECT_EQ(device.format, AL_FORMAT_STEREO16);
    EXPECT_EQ(device.frequency, 48000);
    EXPECT_EQ(device.updateSize, 1600);
    EXPECT_EQ(device.listenerMask, 1u);
    EXPECT_EQ(device.outputChannels, 2);
    EXPECT_NE(device.thread, nullptr);
    EXPECT_EQ(device.blockBuffer, nullptr);
    EXPECT_EQ(device.AvailableSamples(), 0);
    int16_t out[4] = {7, 7, 7, 7};
    device.CaptureSamples(out, 2);  // the base capture operations do nothing
    EXPECT_EQ(out[0], 7);
}

TEST(ALDeviceTest, NullStepMixesOnlyWholeDueBlocks) {
    struct Case {
        int32_t frequency;
        uint64_t start;
        uint64_t now;
        int32_t blocks;
        uint64_t startAfter;
    };
    const Case cases[] = {
        {48000, 0, 0, 0, 0},
        {48000, 0, 33333, 0, 0},               // 1599.98 frames due: not yet a block
        {48000, 0, 33334, 1, 33333},           // one block moves the start 33333 us
        {48000, 0, 1000000, 30, 999990},       // a second at once: 30 blocks, whole ones
        {48000, 5000000, 5066667, 2, 5066666},  // from a later start
        {48000, 10, 5, 0, 10},                 // the clock behind the start mixes nothing
        {44100, 0, 1000000, 27, 979587},       // 36281 us per block
        {0, 0, 1000000, 0, 0},                 // no rate: nothing, no division by zero
    };
    for (const Case& c : cases) {
        ALCdevice_null device;
        device.frequency = c.frequency;
        std::vector<int16_t> block = Block(device);
        uint64_t start = c.start;
        EXPECT_EQ(ALCdevice_null_Step(&device, block.data(), &start, c.now), c.blocks)
            << c.frequency << " Hz from " << c.start << " to " << c.now;
        EXPECT_EQ(start, c.startAfter) << c.frequency << " Hz to " << c.now;
    }
}

// The thread sleeps until its next block is due, rounded up to a whole
// millisecond, never less than 1 ms nor more than the longest sleep.
TEST(ALDeviceTest, NullDeviceSleepsUntilItsNextBlockIsDue) {
    struct Case {
        int32_t frequency;
        uint64_t start, now;
        uint32_t ms;
    };
    const Case cases[] = {
        {48000, 0, 0, kALNullLongestSleepMs},  // a block is 33.3 ms away
        {48000, 0, 30000, 4},                  // 3334 us left
        {48000, 0, 33000, 1},                  // 334 us left: rounded up
        {48000, 0, 33334, 1},                  // due now
        {48000, 0, 90000, 1},                  // behind
        {48000, 5000000, 5026000, 8},          // 7334 us left from a later start
        {48000, 10, 5, kALNullLongestSleepMs},  // the clock behind the start
        {44100, 0, 30000, 7},                  // 36281 us per block
        {0, 0, 0, kALNullLongestSleepMs},      // no rate: no division by zero
    };
    for (const Case& c : cases) {
        ALCdevice_null device;
        device.frequency = c.frequency;
        EXPECT_EQ(ALCdevice_null_SleepMs(&device, c.start, c.now), c.ms)
            << c.frequency << " Hz from " << c.start << " at " << c.now;
    }
}

TEST(ALDeviceTest, NullDeviceAt48kHzMixes30BlocksASecondNeverAheadOfTime) {
    ALCdevice_null device;
    std::vector<int16_t> block = Block(device);
    uint64_t start = 0;
    int32_t total = 0;
    for (uint64_t now = 0; now <= 1000000; now += 1000) {
        total += ALCdevice_null_Step(&device, block.data(), &start, now);
        // Never more frames mixed than the clock has made due.
        EXPECT_LE(static_cast<uint64_t>(total) * 1600, now * 48000 / 1000000) << "at " << now;
        if (now == 33000) {
            EXPECT_EQ(total, 0);
        }
        if (now == 34000) {
            EXPECT_EQ(total, 1);
        }
        if (now == 999000) {
            EXPECT_EQ(total, 29);
        }
    }
    EXPECT_EQ(total, 30);
}

TEST(ALDeviceTest, NullStepAdvancesThePlayingSourcesBlockByBlock) {
    ALCdevice_null device;
    PlayingSource playing(&device, 48000 * 4);
    std::vector<int16_t> block = Block(device);
    uint64_t start = 0;
    EXPECT_EQ(ALCdevice_null_Step(&device, block.data(), &start, 70000), 2);
    EXPECT_EQ(playing.Offset(), 3200);
    EXPECT_EQ(ALCdevice_null_Step(&device, block.data(), &start, 70000), 0);
    EXPECT_EQ(playing.Offset(), 3200);
    EXPECT_EQ(ALCdevice_null_Step(&device, block.data(), &start, 1000000), 28);
    EXPECT_EQ(playing.Offset(), 48000);
}

class NullDeviceThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_clock = 0;
        Timing_SetClockSource(&kClock);
        Timing_Init();
    }
    void TearDown() override {
        Timing_SetClockSource(nullptr);
        Timing_Init();
    }
    // Waits (real time, bounded) until the source reaches `offset`.
    static bool WaitForOffset(PlayingSource& playing, int32_t offset) {
        for (int i = 0; i < 2000; ++i) {
            if (playing.Offset() == offset) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

TEST_F(NullDeviceThreadTest, ConsumesBlocksInRealTimeOnTheEngineClock) {
    auto* device = new ALCdevice_null();
    PlayingSource playing(device, 48000 * 4);
    device->StartPlayback();
    // The clock stands still: nothing is due.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(playing.Offset(), 0);

    g_clock = 1000000;
    EXPECT_TRUE(WaitForOffset(playing, 48000)) << playing.Offset();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(playing.Offset(), 48000);  // no block ahead of time

    g_clock = 1500000;
    EXPECT_TRUE(WaitForOffset(playing, 72000)) << playing.Offset();

    device->StopPlayback();
    delete device;  // joins the thread before the context goes
}

TEST_F(NullDeviceThreadTest, DeletingARunningDeviceEndsItsThread) {
    auto* device = new ALCdevice_null();
    device->StartPlayback();
    device->StartPlayback();  // a second start leaves the one thread running
    ASSERT_NE(device->thread, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(device->thread->m_running);
    // The stop flag ends the worker's loop (it sleeps at most kALNullLongestSleepMs a step):
    // it returns within a bound, so the delete's join cannot hang. A worker
    // that never stops fails here and is left running, not joined.
    device->RequestStop();
    bool stopped = false;
    for (int i = 0; i < 5000 && !stopped; ++i) {
        stopped = !device->thread->m_running;
        if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(stopped) << "the device's thread still runs 5 s after its stop";
    delete device;
}

TEST(ALDeviceTest, MixFormatsMapOntoOutputFormats) {
    struct Case {
        uint16_t tag;
        const uint8_t* subFormat;
        uint16_t bits;
        uint16_t channels;
        int32_t expected;
    };
    const Case cases[] = {
        {kALMixFormatTagFloat, nullptr, 32, 2, AL_FORMAT_STEREO_FLOAT32},
        {kALMixFormatTagFloat, nullptr, 32, 1, AL_FORMAT_MONO_FLOAT32},
        {kALMixFormatTagFloat, nullptr, 32, 4, AL_FORMAT_QUAD32},
        {kALMixFormatTagFloat, nullptr, 32, 6, AL_FORMAT_51CHN32},
        {kALMixFormatTagFloat, nullptr, 32, 7, AL_FORMAT_61CHN32},
        {kALMixFormatTagFloat, nullptr, 32, 8, AL_FORMAT_71CHN32},
        {kALMixFormatTagFloat, nullptr, 32, 3, AL_FORMAT_MONO_FLOAT32},
        {kALMixFormatTagExtensible, kALSubFormatFloat, 32, 2, AL_FORMAT_STEREO_FLOAT32},
        {kALMixFormatTagExtensible, kALSubFormatFloat, 32, 6, AL_FORMAT_51CHN32},
        {kALMixFormatTagExtensible, kALSubFormatFloat, 16, 2, AL_FORMAT_STEREO_FLOAT32},  // the tag decides
        {kALMixFormatTagExtensible, kALSubFormatPCM, 16, 2, AL_FORMAT_STEREO16},
        {kALMixFormatTagExtensible, kALSubFormatPCM, 16, 8, AL_FORMAT_71CHN16},
        {kALMixFormatTagPCM, nullptr, 16, 1, AL_FORMAT_MONO16},
        {kALMixFormatTagPCM, nullptr, 16, 4, AL_FORMAT_QUAD16},
        {kALMixFormatTagPCM, nullptr, 16, 6, AL_FORMAT_51CHN16},
        {kALMixFormatTagPCM, nullptr, 16, 7, AL_FORMAT_61CHN16},
        {kALMixFormatTagPCM, nullptr, 16, 5, AL_FORMAT_MONO16},
        {kALMixFormatTagPCM, nullptr, 8, 1, AL_FORMAT_MONO8},
        {kALMixFormatTagPCM, nullptr, 8, 2, AL_FORMAT_STEREO8},
        {kALMixFormatTagPCM, nullptr, 8, 4, AL_FORMAT_QUAD8},
        {kALMixFormatTagPCM, nullptr, 8, 6, AL_FORMAT_51CHN8},
        {kALMixFormatTagPCM, nullptr, 8, 7, AL_FORMAT_61CHN8},
        {kALMixFormatTagPCM, nullptr, 8, 8, AL_FORMAT_71CHN8},
        {kALMixFormatTagPCM, nullptr, 24, 2, AL_FORMAT_STEREO_FLOAT32},
        {kALMixFormatTagPCM, nullptr, 32, 6, AL_FORMAT_STEREO_FLOAT32},
        {kALMixFormatTagExtensible, kALSubFormatPCM, 24, 2, AL_FORMAT_STEREO_FLOAT32},
    };
    for (const Case& c : cases) {
        ALMixFormat format;
        format.formatTag = c.tag;
        format.bitsPerSample = c.bits;
        format.channels = c.channels;
        if (c.subFormat) std::memcpy(format.subFormat, c.subFormat, sizeof format.subFormat);
        EXPECT_EQ(WASAPI_MixFormatToAL(format), c.expected)
            << "tag " << c.tag << ", " << c.bits << " bits, " << c.channels << " channels";
    }
}

TEST(ALDeviceTest, FormatTablesGiveBytesAndChannels) {
    struct Case {
        int32_t format;
        int32_t bytes;
        int32_t channels;
    };
    const Case cases[] = {
        {AL_FORMAT_MONO8, 1, 1},          {AL_FORMAT_STEREO16, 2, 2},
        {AL_FORMAT_QUAD8_LOKI, 1, 4},     {AL_FORMAT_QUAD32, 4, 4},
        {AL_FORMAT_51CHN16, 2, 6},        {AL_FORMAT_61CHN8, 1, 7},
        {AL_FORMAT_71CHN32, 4, 8},        {AL_FORMAT_MONO_FLOAT32, 4, 1},
        {AL_FORMAT_STEREO_DOUBLE_EXT, 8, 2}, {0x1104, 0, 0},
        {0, 0, 0},                        {-1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ALCdevice_BytesPerSample(c.format), c.bytes) << std::hex << c.format;
        EXPECT_EQ(ALCdevice_Channels(c.format), c.channels) << std::hex << c.format;
    }
}
