// The legacy sound layer's hardware on the library's null device: wave slots
// played on four sources in turn, fades counted in frames, slots without a
// sound, released slots, and mp3 music: its volume, numbers, stop and loop,
// MIDI names, and files that do not open or decode.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/LoadSavePaths.h"
#include "engine/platform/Fatal.h"
#include "engine/sound/ALContext.h"
#include "engine/sound/ALSource.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/LegacyWaves.h"
#include "engine/sound/MciMusic.h"
#include "engine/sound/SoundHardware.h"
#include "engine/sound/ZNOpenAL.h"
#include "tests/engine/sound/AudioEngineTestSupport.h"
#include "tests/engine/sound/Mp3ToneSupport.h"
#include "tests/engine/sound/SoundTestSupport.h"

namespace legacyhardwaretest {

std::string g_console;

using soundtest::WaitFor;

int32_t SixtyFps() { return 60; }

class LegacyHardware : public ::testing::Test {
protected:
    void SetUp() override {
        g_console.clear();
        previousHook = DebugOutput_SetHook([](const char* text) { g_console += text; });
        bundle = std::make_unique<soundtest::ScratchBundle>();
        ASSERT_FALSE(soundtest::ScratchBundle::Path().empty());
        Audio_SetDisabled(false);
        Audio_SetNewAudio(false);
        SoundHardware_ResetMusic();
        hardware = Sound_StartHardware(true);
        ASSERT_NE(hardware, nullptr);
        ASSERT_TRUE(ZNOpenAL_IsOpen());
    }
    void TearDown() override {
        Wave_Clear();
        Sound_QuitHardware();
        SoundHardware_SetFrameRateSource(nullptr);
        SoundHardware_ResetMusic();
        bundle.reset();
        DebugOutput_SetHook(previousHook);
    }

    // A slot holding a loaded WAV of `frames` mono frames at 8 kHz.
    int32_t LoadedSlot(uint32_t frames, int32_t kind = 0) {
        const std::vector<uint8_t> wav = audiotest::WavImage(frames);
        std::vector<uint8_t>& block = blocks.emplace_back(4 + wav.size());
        const uint32_t length = static_cast<uint32_t>(wav.size());
        std::memcpy(block.data(), &length, 4);
        std::memcpy(block.data() + 4, wav.data(), wav.size());
        return Wave_LoadFromMemory(block.data(), kind);
    }
    static int32_t State(int32_t source) {
        int32_t state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }
    // The gain last set (AL_GAIN reads the one last mixed).
    static float Gain(int32_t source) {
        ALCcontext_struct* context = alcGetCurrentContext();
        MutexLock lock(ALCcontext_GetLock(context));
        const ALsource_struct* s = ALsource_Find(context, source);
        return s ? s->gain : -1.0f;
    }
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(soundtest::ScratchBundle::Path() + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    bool MusicSourcePlaying() {
        return WaitFor([] { return MP3_Source() != 0 && State(MP3_Source()) == AL_PLAYING; });
    }

    SoundHardware* hardware = nullptr;
    std::vector<std::vector<uint8_t>> blocks;
    std::unique_ptr<soundtest::ScratchBundle> bundle;
    DebugOutputHook previousHook = nullptr;
};

TEST_F(LegacyHardware, FourQuickPlaysUseTheFourSourcesInTurn) {
    const int32_t slot = LoadedSlot(80000);  // ten seconds
    SoundHardwareRecord* record = Wave_GetRecord(slot);
    ASSERT_NE(record, nullptr);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(State(record->sources[i]), AL_INITIAL);
        Wave_Play("beep.wav", slot, false);
        EXPECT_EQ(State(record->sources[i]), AL_PLAYING) << i;
    }
    EXPECT_TRUE(Wave_IsPlaying("beep.wav", slot));
    // The fifth play restarts the first source.
    Sound_Stop("beep.wav", slot);
    for (int32_t source : record->sources) EXPECT_EQ(State(source), AL_STOPPED);
    EXPECT_FALSE(Wave_IsPlaying("beep.wav", slot));
    EXPECT_EQ(record->next, 0);
    Wave_Play("beep.wav", slot, true);
    EXPECT_EQ(State(record->sources[0]), AL_PLAYING);
    int32_t looping = 0;
    alGetSourcei(record->sources[0], AL_LOOPING, &looping);
    EXPECT_EQ(looping, 1);
    EXPECT_EQ(State(record->sources[1]), AL_STOPPED);
    EXPECT_EQ(g_console, "");
}

TEST_F(LegacyHardware, AFadeOfASecondAtSixtyFramesASecondTakesSixtyTwoSteps) {
    SoundHardware_SetFrameRateSource(SixtyFps);
    const int32_t slot = LoadedSlot(80000);
    SoundHardwareRecord* record = Wave_GetRecord(slot);
    Sound_SetGlobalVolume(0.5f);
    Wave_Play("a.wav", slot, false);
    EXPECT_FLOAT_EQ(Gain(record->sources[0]), 0.5f);  // volume 1 x master 0.5
    Sound_SetVolume(slot, 0.0f, 1000);
    EXPECT_EQ(record->fadeSteps, 62);
    for (int i = 0; i < 31; ++i) hardware->Tick();
    EXPECT_NEAR(record->volume, 0.5f, 1e-4);
    EXPECT_NEAR(Gain(record->sources[0]), 0.25f, 1e-4);
    for (int i = 0; i < 40; ++i) hardware->Tick();
    EXPECT_EQ(record->fadeSteps, 0);
    EXPECT_NEAR(record->volume, 0.0f, 1e-4);
    // Without a frame source fades count 30 frames a second; 0 ms is one step.
    SoundHardware_SetFrameRateSource(nullptr);
    Sound_SetVolume(slot, 1.0f, 1000);
    EXPECT_EQ(record->fadeSteps, 1000 / 33);
    Sound_SetVolume(slot, 1.0f, 0);
    EXPECT_EQ(record->fadeSteps, 1);
    hardware->Tick();
    EXPECT_FLOAT_EQ(record->volume, 1.0f);
}

TEST_F(LegacyHardware, SlotsWithoutASoundAreSkipped) {
    // Music (1) and multimedia (3) slots hold no sound; a failed load none either.
    std::vector<uint8_t> junk(4 + 16, 0);
    junk[0] = 16;
    const int32_t slots[] = {LoadedSlot(100, 1), LoadedSlot(100, 3), Wave_LoadFromMemory(junk.data(), 0),
                             Wave_NewSlot(2)};
    EXPECT_EQ(g_console, "error on loading sfx\n");
    for (int32_t slot : slots) {
        SCOPED_TRACE(slot);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(Wave_GetRecord(slot), nullptr);
        Wave_Play("x.wav", slot, false);
        EXPECT_FALSE(Wave_IsPlaying("x.wav", slot));
        Sound_Stop("x.wav", slot);
        Wave_StopSlot(slot);
    }
    // A music slot's volume is the music's.
    SoundHardware_SetFrameRateSource(SixtyFps);
    Sound_SetVolume(slots[0], 0.25f, 160);
    EXPECT_EQ(SoundHardware_MusicFadeSteps(), 10);
}

TEST_F(LegacyHardware, AFreedSlotTakesItsSourcesAndBufferWithIt) {
    const int32_t slot = LoadedSlot(80000);
    SoundHardwareRecord* record = Wave_GetRecord(slot);
    const int32_t source = record->sources[0];
    const int32_t buffer = record->buffer;
    Wave_Play("a.wav", slot, true);
    ASSERT_EQ(State(source), AL_PLAYING);
    Wave_FreeSlot(slot);
    EXPECT_FALSE(Wave_InUse(slot));
    EXPECT_FALSE(alIsBuffer(buffer));
    alGetError();
    int32_t state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(alGetError(), AL_INVALID_NAME);  // the source is gone, not playing on
    EXPECT_EQ(g_console, "");
}

TEST_F(LegacyHardware, AnMp3FilePlaysAsMusicThroughTheLayer) {
    const std::vector<uint8_t>& tone = soundtest::Mp3Tone(44100, 2, 440, 44100 * 3);
    ASSERT_FALSE(tone.empty()) << "the lame encoder (package lame) is needed";
    WriteFile("theme.mp3", tone);
    Wave_Play("theme.mp3", -1, true);
    EXPECT_STREQ(SoundHardware_MusicName(), "theme.mp3");
    EXPECT_EQ(MP3_Alias(), 1);
    ASSERT_TRUE(MusicSourcePlaying());
    EXPECT_TRUE(Wave_IsPlaying("theme.mp3", -1));
    EXPECT_FLOAT_EQ(Gain(MP3_Source()), 1.0f);
    // The music's volume is set in whole thousandths.
    MP3_SetVolume(0.5f);
    EXPECT_FLOAT_EQ(Gain(MP3_Source()), 0.5f);
    MP3_SetVolume(0.2509f);
    EXPECT_FLOAT_EQ(Gain(MP3_Source()), 0.25f);
    Sound_Stop("theme.mp3", -1);
    EXPECT_STREQ(SoundHardware_MusicName(), "");
    EXPECT_EQ(MP3_Alias(), 0);
    EXPECT_FALSE(MP3_IsPlaying());
    ASSERT_TRUE(WaitFor([] { return State(MP3_Source()) == AL_STOPPED; }));
    // No music open: the volume is left alone, a stop does nothing.
    MP3_SetVolume(0.75f);
    EXPECT_FLOAT_EQ(Gain(MP3_Source()), 0.25f);
    MP3_Stop();
    EXPECT_EQ(MP3_Alias(), 0);
    // After a stop the next play is number 1 again; without one, the next number.
    Wave_Play("theme.mp3", -1, false);
    EXPECT_EQ(MP3_Alias(), 1);
    MP3_Play("theme.mp3", false);
    EXPECT_EQ(MP3_Alias(), 2);
    EXPECT_TRUE(MusicSourcePlaying());
    MP3_Tick();
    EXPECT_EQ(g_console, "");
}

TEST_F(LegacyHardware, MidiNamesPlayTheirMp3File) {
    const std::vector<uint8_t>& tone = soundtest::Mp3Tone(22050, 1, 300, 44100);
    ASSERT_FALSE(tone.empty());
    WriteFile("track.mp3", tone);
    for (const char* name : {"track.mid", "track.midi"}) {
        SCOPED_TRACE(name);
        Wave_Play(name, -1, false);
        EXPECT_STREQ(SoundHardware_MusicName(), name);
        EXPECT_TRUE(MusicSourcePlaying());
        EXPECT_TRUE(Wave_IsPlaying(name, -1));
        EXPECT_EQ(g_console, "");
    }
    // Endings count in lower case only.
    Wave_Play("TRACK.MID", -1, false);
    EXPECT_STREQ(SoundHardware_MusicName(), "track.midi");
}

TEST_F(LegacyHardware, MissingAndUndecodableFilesPrintThePlayersLineAndPlayNothing) {
    // Music plays first: the refused play must not leave it sounding.
    WriteFile("theme.mp3", soundtest::Mp3Tone(22050, 1, 300, 22050 * 4));
    WriteFile("cut.mp3", {0xFF, 0xFB, 0x90, 0x64});  // a frame header and no frame
    WriteFile("text.mp3", std::vector<uint8_t>(3000, 'x'));
    WriteFile("empty.mp3", {});
    for (const char* name : {"absent.mp3", "cut.mp3", "text.mp3", "empty.mp3"}) {
        SCOPED_TRACE(name);
        Wave_Play("theme.mp3", -1, true);
        ASSERT_TRUE(MusicSourcePlaying());
        g_console.clear();
        Wave_Play(name, -1, false);
        const std::string prefix = "error opening mp3 file " + soundtest::ScratchBundle::Path() + name + " - ";
        ASSERT_EQ(g_console.rfind(prefix, 0), 0u) << g_console;
        // One line, with the decoder's reason.
        EXPECT_GT(g_console.size(), prefix.size() + 1) << g_console;
        EXPECT_EQ(g_console.find('\n'), g_console.size() - 1) << g_console;
        EXPECT_FALSE(MP3_IsPlaying());
        EXPECT_FALSE(Wave_IsPlaying(name, -1));
        EXPECT_NE(State(MP3_Source()), AL_PLAYING);
        // The failed play still took its number.
        EXPECT_EQ(MP3_Alias(), 1);
        Sound_Stop(name, -1);
    }
    MP3_Tick();
    EXPECT_EQ(g_console.find("error playing"), std::string::npos) << g_console;
}

TEST_F(LegacyHardware, AMusicThatEndedStaysOpenSoTheNextPlayTakesTheNextNumber) {
    const std::vector<uint8_t>& tone = soundtest::Mp3Tone(22050, 1, 300, 4410);
    ASSERT_FALSE(tone.empty());
    WriteFile("jingle.mp3", tone);
    Wave_Play("jingle.mp3", -1, false);
    EXPECT_EQ(MP3_Alias(), 1);
    // The null device plays it out in real time.
    ASSERT_TRUE(WaitFor([] { return !MP3_IsPlaying(); }));
    EXPECT_EQ(MP3_Alias(), 1);
    EXPECT_FALSE(Wave_IsPlaying("jingle.mp3", -1));
    MP3_Stop();
    EXPECT_EQ(MP3_Alias(), 1) << "a stop closes only a music that plays";
    Wave_Play("jingle.mp3", -1, false);
    EXPECT_EQ(MP3_Alias(), 2);
    EXPECT_TRUE(MP3_IsPlaying());
    EXPECT_EQ(g_console, "");
}

TEST_F(LegacyHardware, ALoopingMusicPlaysOnPastItsEnd) {
    // A fifth of a second, looped: it still sounds after three of its lengths.
    WriteFile("loop.mp3", soundtest::Mp3Tone(22050, 1, 300, 4410));
    Wave_Play("loop.mp3", -1, true);
    ASSERT_TRUE(MusicSourcePlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_TRUE(MP3_IsPlaying());
    EXPECT_EQ(State(MP3_Source()), AL_PLAYING);
    MP3_Quit();
    EXPECT_EQ(MP3_Alias(), 0);
    EXPECT_EQ(MP3_Source(), 0);
    EXPECT_EQ(g_console, "");
}

TEST_F(LegacyHardware, WithAudioDisabledTheBackEndsDoNothing) {
    const int32_t slot = LoadedSlot(80000);
    Audio_SetDisabled(true);
    Wave_Play("a.wav", slot, false);
    EXPECT_FALSE(Wave_IsPlaying("a.wav", slot));
    Audio_SetDisabled(false);
    EXPECT_FALSE(Wave_IsPlaying("a.wav", slot));
}

}  // namespace legacyhardwaretest
