// The sound hardware: it opens the audio library and starts the audio engine
// under it, checks the library each frame, closes both at the end, and opens
// the host's render device only for runs that are not headless.
#include <gtest/gtest.h>

#include <string>

#include "engine/code/Console.h"
#include "engine/platform/Fatal.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/SoundHardware.h"
#include "engine/sound/ZNOpenAL.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace {

std::string g_debug;
void CaptureDebug(const char* text) { g_debug += text; }

int32_t g_factoryCalls = 0;
// A host device that never opens: the library then falls back to the null device.
ALCdevice_struct* FailingHostDevice() {
    ++g_factoryCalls;
    return nullptr;
}

class SoundHardwareTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_debug.clear();
        g_factoryCalls = 0;
        oldHook_ = DebugOutput_SetHook(CaptureDebug);
        oldConsole_ = Console_SetOutput(&console_);
        Audio_SetDisabled(false);
        Audio_SetNewAudio(true);
    }
    void TearDown() override {
        Sound_QuitHardware();
        if (ZNOpenAL_IsOpen()) ZNOpenAL_Close();
        Sound_SetHostDevice(nullptr);
        Audio_SetDisabled(false);
        Audio_SetNewAudio(false);
        Console_SetOutput(oldConsole_);
        DebugOutput_SetHook(oldHook_);
    }

    consoletest::CaptureConsole console_;
    tagIConsole* oldConsole_ = nullptr;
    DebugOutputHook oldHook_ = nullptr;
};

TEST_F(SoundHardwareTest, StartOpensTheLibraryUnderTheAudioEngineAndQuitClosesBoth) {
    ASSERT_EQ(Sound_Hardware(), nullptr);
    SoundHardware* hardware = Sound_StartHardware(true);
    ASSERT_NE(hardware, nullptr);
    EXPECT_EQ(Sound_Hardware(), hardware);
    EXPECT_EQ(hardware->masterVolume, 1.0f);
    EXPECT_TRUE(hardware->initialised);
    EXPECT_TRUE(ZNOpenAL_IsOpen());
    EXPECT_EQ(Audio_SourceCount(), 128);  // the audio engine started on the open library
    EXPECT_NE(Audio_GetSource(0), 0);
    EXPECT_EQ(g_debug.find("AL Error"), std::string::npos) << g_debug;

    Sound_QuitHardware();
    EXPECT_EQ(Sound_Hardware(), nullptr);
    EXPECT_FALSE(ZNOpenAL_IsOpen());
    EXPECT_EQ(Audio_SourceCount(), 0);
    Sound_QuitHardware();  // nothing left to quit
    EXPECT_FALSE(ZNOpenAL_IsOpen());
}

TEST_F(SoundHardwareTest, WithAudioDisabledNothingOpensAndTheEngineStaysOff) {
    Audio_SetDisabled(true);
    SoundHardware* hardware = Sound_StartHardware(false);
    ASSERT_NE(hardware, nullptr);
    EXPECT_FALSE(hardware->initialised);
    EXPECT_FALSE(ZNOpenAL_IsOpen());
    EXPECT_FALSE(Audio_NewAudio());  // the engine's start clears the flag
    EXPECT_EQ(Audio_SourceCount(), 0);
    // The tick does nothing.
    g_debug.clear();
    Sound_TickHardware();
    EXPECT_EQ(g_debug, "");
}

TEST_F(SoundHardwareTest, TheHostDeviceOpensOnlyForRunsThatAreNotHeadless) {
    const struct {
        bool hostSet;
        bool headless;
        int32_t calls;
    } cases[] = {{true, false, 1}, {true, true, 0}, {false, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "host " << c.hostSet << " headless " << c.headless);
        g_factoryCalls = 0;
        Sound_SetHostDevice(c.hostSet ? FailingHostDevice : nullptr);
        Sound_StartHardware(c.headless);
        EXPECT_TRUE(ZNOpenAL_IsOpen());  // on the null device when the host's failed or was not asked
        EXPECT_EQ(g_factoryCalls, c.calls);
        // The library's own factory is as it was.
        EXPECT_EQ(ZNOpenAL_SetRenderDeviceFactory(nullptr), nullptr);
        Sound_QuitHardware();
    }
}

TEST_F(SoundHardwareTest, LibraryErrorsArePrintedAndTaken) {
    Sound_StartHardware(true);
    g_debug.clear();
    EXPECT_EQ(SoundHardware_CheckError(), 0);
    EXPECT_EQ(g_debug, "");

    int32_t state = 0;
    alGetSourcei(-5, AL_SOURCE_STATE, &state);  // no such source
    EXPECT_EQ(SoundHardware_CheckError(), AL_INVALID_NAME);
    EXPECT_EQ(g_debug, "AL Error : 0000a001(40961)\n");
    EXPECT_EQ(alGetError(), AL_NONE);

    // The frame's tick reports through the audio engine's check, under its own name.
    g_debug.clear();
    alGetSourcei(-5, AL_SOURCE_STATE, &state);
    Sound_TickHardware();
    EXPECT_EQ(g_debug, "OpenAL error: 40961 (SoundHardware::Tick)\n");
    EXPECT_EQ(alGetError(), AL_NONE);
}

}  // namespace
