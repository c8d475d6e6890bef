// The SDL render device on SDL's "disk" driver, which writes the raw output
// stream to a file: the device's format, its silence before it mixes, a tone
// played through the library measured in the file, and the fallback to the
// null device when SDL has no usable driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/code/Console.h"
#include "host/audio/SDLAudioDevice.h"
#include "engine/sound/ALContext.h"
#include "engine/sound/ZNOpenAL.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/host/audio/DiskAudioSupport.h"

namespace {

class SDLAudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/sdlaudiotestXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        m_file = m_dir + "/out.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_file.c_str(), 1);
        m_oldFactory = ZNOpenAL_SetRenderDeviceFactory(SDLAudioDevice_Create);
        m_oldConsole = Console_SetOutput(&m_console);
    }
    void TearDown() override {
        if (ZNOpenAL_IsOpen()) ZNOpenAL_Close();
        Console_SetOutput(m_oldConsole);
        ZNOpenAL_SetRenderDeviceFactory(m_oldFactory);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::remove(m_file.c_str());
        rmdir(m_dir.c_str());
    }
    // The interleaved float samples the disk driver wrote.
    std::vector<float> ReadOutput() const { return audiotest::ReadDiskAudio(m_file); }

    std::string m_dir;
    std::string m_file;
    consoletest::CaptureConsole m_console;
    tagIConsole* m_oldConsole = nullptr;
    ZNOpenAL_RenderDeviceFactory m_oldFactory = nullptr;
};

TEST_F(SDLAudioDeviceTest, OpensFloatStereoAt48kHzAndWritesSilenceUntilStarted) {
    SDLAudioDevice device;
    alGetError();
    device.OpenPlayback("null");
    ASSERT_EQ(alGetError(), AL_NONE);
    EXPECT_NE(device.m_deviceId, 0u);
    EXPECT_EQ(device.frequency, 48000);
    EXPECT_EQ(device.format, AL_FORMAT_STEREO_FLOAT32);
    EXPECT_EQ(device.outputChannels, 2);

    // A callback before StartPlayback leaves silence, whatever SDL handed in.
    std::vector<uint8_t> stream(1024 * 8, 0xAB);
    device.Render(stream.data(), static_cast<int32_t>(stream.size()));
    for (uint8_t b : stream) ASSERT_EQ(b, 0);
    // So does one after StopPlayback.
    device.StartPlayback();
    device.StopPlayback();
    std::fill(stream.begin(), stream.end(), 0xAB);
    device.Render(stream.data(), static_cast<int32_t>(stream.size()));
    for (uint8_t b : stream) ASSERT_EQ(b, 0);
}

TEST_F(SDLAudioDeviceTest, AToneAtHalfGainReachesTheFile) {
    ASSERT_TRUE(ZNOpenAL_Open(nullptr, nullptr));
    ALCcontext_struct* context = alcGetCurrentContext();
    ASSERT_NE(context, nullptr);
    ASSERT_NE(dynamic_cast<SDLAudioDevice*>(alcGetContextsDevice(context)), nullptr);
    EXPECT_EQ(m_console.text.find("Falling back"), std::string::npos);

    // One second of a 1 kHz tone at nearly full scale, 48 frames a period.
    std::vector<int16_t> tone(48000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(std::lround(32000.0 * std::sin(2.0 * M_PI * 1000.0 * double(i) / 48000.0)));
    int32_t buffer = 0;
    int32_t source = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, tone.data(), static_cast<int32_t>(tone.size() * 2), 48000);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, buffer);
    alSourcei(source, AL_LOOPING, 1);
    alSourcei(source, AL_SOURCE_NON_SPATIAL, 1);  // every channel at the plain gain
    alSourcef(source, AL_GAIN, 0.5f);
    alSourcePlay(source);
    ASSERT_EQ(alGetError(), AL_NONE);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_TRUE(ZNOpenAL_Close());

    const std::vector<float> out = ReadOutput();
    // Skip the silence written before the source started and after the
    // library closed.
    size_t first = 0;
    while (first < out.size() && out[first] == 0.0f) ++first;
    first -= first % 2;
    size_t end = out.size() - out.size() % 2;
    while (end > first && out[end - 1] == 0.0f && out[end - 2] == 0.0f) end -= 2;
    const size_t frames = (end - first) / 2;
    ASSERT_GE(frames, 4800u) << out.size() << " samples written";

    const double expectedPeak = 0.5 * 32000.0 / 32768.0;
    double peak = 0;
    double sumSquares = 0;
    int crossings = 0;
    for (size_t f = 0; f < frames; ++f) {
        const float left = out[first + 2 * f];
        const float right = out[first + 2 * f + 1];
        ASSERT_FLOAT_EQ(left, right) << "frame " << f;
        peak = std::max(peak, std::fabs(double(left)));
        sumSquares += double(left) * left;
        if (f > 0 && (out[first + 2 * (f - 1)] < 0) != (left < 0)) ++crossings;
    }
    EXPECT_NEAR(peak, expectedPeak, 0.005);
    EXPECT_NEAR(std::sqrt(sumSquares / double(frames)), expectedPeak / std::sqrt(2.0), 0.01);
    // Two sign changes per period: 1000 Hz.
    const double hz = crossings / 2.0 * 48000.0 / double(frames);
    EXPECT_NEAR(hz, 1000.0, 5.0);
}

TEST_F(SDLAudioDeviceTest, AFailedOpenLeavesInvalidValueForEveryLaterStep) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SDLAudioDevice device;
    alGetError();
    device.OpenPlayback("null");
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(device.m_deviceId, 0u);
    EXPECT_FALSE(device.m_subsystemStarted);
    device.ResetPlayback();
    EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
    device.StartPlayback();  // nothing to start; the device stays silent
    std::vector<uint8_t> stream(64, 0xAB);
    device.Render(stream.data(), static_cast<int32_t>(stream.size()));
    for (uint8_t b : stream) ASSERT_EQ(b, 0);
}

TEST_F(SDLAudioDeviceTest, WithoutAUsableDriverTheLibraryFallsBackToTheNullDevice) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ASSERT_TRUE(ZNOpenAL_Open(nullptr, nullptr));
    ALCdevice_struct* device = alcGetContextsDevice(alcGetCurrentContext());
    EXPECT_NE(dynamic_cast<ALCdevice_null*>(device), nullptr);
    EXPECT_EQ(device->frequency, 48000);
    EXPECT_EQ(device->format, AL_FORMAT_STEREO16);
    EXPECT_EQ(m_console.text, "Could not initialize audio output device.  Falling back to use dummy output.\n");
    EXPECT_EQ(alGetError(), AL_NONE);  // the fallback leaves no error behind
    EXPECT_TRUE(ZNOpenAL_Close());
}

}  // namespace
