// The legacy sound layer's hardware on the library's null device: wave slots
// played on four sources in turn, fades counted in frames, slots without a
// sound, released slots, and mp3 music: its volume, numbers, stop and loop,
// MIDI names, files that do not open or decode, paths that are no regular
// file, and a play after a stop its worker was slow to carry out.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
#include "engine/sound/OggAudio.h"
#include "engine/sound/SoundHardware.h"
#include "engine/sound/ZNOpenAL.h"
#include "tests/engine/sound/AudioEngineTestSupport.h"
#include "tests/engine/sound/Mp3ToneSupport.h"
#include "tests/engine/sound/MusicStreamSupport.h"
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
        soundtest::ReleaseWorker();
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

// A pipe would keep the open waiting for a writer for ever: a music path
// that is no regular file is refused at once, with the player's line.
TEST_F(LegacyHardware, AMusicPathThatIsNoRegularFileIsRefusedAtOnce) {
    WriteFile("theme.mp3", soundtest::Mp3Tone(22050, 1, 300, 22050 * 4));
    const std::string folder = soundtest::ScratchBundle::Path();
    ASSERT_EQ(::mkfifo((folder + "pipe.mp3").c_str(), 0600), 0);
    ASSERT_TRUE(std::filesystem::create_directory(folder + "folder.mp3"));
    for (const char* name : {"pipe.mp3", "folder.mp3"}) {
        SCOPED_TRACE(name);
        Wave_Play("theme.mp3", -1, true);
        ASSERT_TRUE(MusicSourcePlaying());
        g_console.clear();
        std::chrono::steady_clock::duration took{};
        {
            soundtest::PipeWriterLater writer(folder + "pipe.mp3", std::chrono::seconds(3));
            const auto start = std::chrono::steady_clock::now();
            MP3_Play(name, false);
            took = std::chrono::steady_clock::now() - start;
        }
        EXPECT_LT(took, std::chrono::milliseconds(900));
        EXPECT_EQ(g_console, "error opening mp3 file " + folder + name + " - not a regular file\n");
        EXPECT_FALSE(MP3_IsPlaying());
        EXPECT_NE(State(MP3_Source()), AL_PLAYING);
    }
    MP3_Tick();
    EXPECT_EQ(g_console.find("error playing"), std::string::npos) << g_console;
}

// A play whose wait for the worker to stop the music gives up must not
// change the record the worker still reads: the next play has its own, and
// the old one is freed once the worker lets it go.
TEST_F(LegacyHardware, APlayAfterAStopThatTimedOutLeavesTheWorkersRecordAlone) {
    WriteFile("first.mp3", soundtest::Mp3Tone(22050, 1, 300, 22050 * 4));
    WriteFile("second.mp3", soundtest::Mp3Tone(22050, 1, 500, 22050 * 4));
    const std::string first = soundtest::ScratchBundle::Path() + "first.mp3";
    MP3_Play("first.mp3", true);
    ASSERT_TRUE(MusicSourcePlaying());
    ASSERT_TRUE(soundtest::HoldWorker()) << "the worker never came by";
    ASSERT_NE(soundtest::g_park.held, nullptr);
    ASSERT_STREQ(soundtest::g_park.held->resolvedPath, first.c_str());

    const auto start = std::chrono::steady_clock::now();
    MP3_Play("second.mp3", false);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900)) << "the wait gave up";
    EXPECT_EQ(MP3_Alias(), 2);
    // The worker's record still names the file it plays.
    EXPECT_STREQ(soundtest::g_park.held->resolvedPath, first.c_str());
    EXPECT_STREQ(soundtest::g_park.held->name, "music");

    soundtest::ReleaseWorker();
    // The worker takes the new play on its next pass.
    ASSERT_TRUE(WaitFor([] { return MP3_StreamPasses() > 0 && MP3_IsPlaying() && State(MP3_Source()) == AL_PLAYING; }));
    const uint64_t seen = MP3_StreamPasses();
    ASSERT_TRUE(WaitFor([seen] { return MP3_StreamPasses() >= seen + 2; }));
    MP3_Tick();  // frees the first play's record
    EXPECT_TRUE(MP3_IsPlaying());
    EXPECT_EQ(g_console, "");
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
