// The SDL capture back-end on SDL's "disk" driver, which reads the capture
// stream from a raw file: the endpoint list, a device opened at 16 kHz float
// mono, and the samples of a file the test wrote arriving in the library's
// ring as 16-bit samples, in order.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/sound/ALCapture.h"
#include "engine/sound/ZNOpenAL.h"
#include "host/audio/SDLCaptureDevice.h"
#include "tests/host/audio/DiskAudioSupport.h"

namespace {

constexpr int32_t kSamples = 6000;

// Sample i of the file: a level that names its index.
float Level(int32_t i) { return static_cast<float>(i + 1) / 8192.0f; }

class SDLCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/sdlcapturetestXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        m_in = m_dir + "/in.raw";
        m_out = m_dir + "/out.raw";
        std::vector<float> samples(kSamples);
        for (int32_t i = 0; i < kSamples; ++i) samples[static_cast<size_t>(i)] = Level(i);
        ASSERT_TRUE(audiotest::WriteDiskAudio(m_in, samples));
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", m_in.c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", m_out.c_str(), 1);
        m_previous = ZNOpenAL_SetCaptureBackend(SDLCapture_Backend());
    }
    void TearDown() override {
        ZNOpenAL_SetCaptureBackend(m_previous);
        SDLCapture_Release();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILEIN");
        unsetenv("SDL_DISKAUDIOFILE");
        std::remove(m_in.c_str());
        std::remove(m_out.c_str());
        rmdir(m_dir.c_str());
    }
    std::string m_dir, m_in, m_out;
    ALCaptureBackend m_previous;
};

TEST_F(SDLCaptureTest, TheFilesSamplesArriveInOrderAsSixteenBitSamples) {
    const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list[0], 0) << "the disk driver lists its capture device";
    const std::string name = list;
    ALCdevice_struct* device = alcCaptureOpenDevice(name.c_str(), 16000, AL_FORMAT_MONO16, 32000);
    ASSERT_NE(device, nullptr);
    const auto* capture = static_cast<const SDLCaptureDevice*>(device);
    EXPECT_EQ(capture->streamRate, 16000);
    EXPECT_EQ(capture->streamChannels, 1);
    EXPECT_EQ(capture->streamBits, 32);
    alcCaptureStart(device);

    // Packets before the start come in as zeros; the rest of the file follows.
    std::vector<int16_t> got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int32_t available = 0;
        alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 1, &available);
        if (available > 0) {
            std::vector<int16_t> chunk(static_cast<size_t>(available));
            alcCaptureSamples(device, chunk.data(), available);
            got.insert(got.end(), chunk.begin(), chunk.end());
        }
        if (got.size() >= static_cast<size_t>(kSamples) + 2048) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    alcCaptureCloseDevice(device);

    EXPECT_TRUE(audiotest::CapturedInOrder(got, kSamples, Level, kSamples));
}

TEST_F(SDLCaptureTest, AnUnknownNameOpensNothing) {
    alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    EXPECT_EQ(alcCaptureOpenDevice("no such microphone", 16000, AL_FORMAT_MONO16, 32000), nullptr);
}

}  // namespace
