// The legacy sound layer, the music player, the CD rows and the audio debug
// switches through the real start-up on writer-made games without the
// new-audio option: a WAV sound of the SOND chunk plays on its wave slot's
// sources and fades; an mp3 file plays as music and stops, and reaches SDL's
// disk output for its length, under its .mp3 name and a .mid one, and on and
// on when looped; a file that holds no mp3 is refused, and so, at once, is a
// pipe; a file that turns corrupt sounds its good start; a play after a stop
// the worker was slow to carry out leaves its record alone; the host's CD back-end
// has no disc; the debug switches write the overlay word the overlay draws
// from; -noaudio loads and plays nothing.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Display.h"
#include "engine/runner/AudioLegacyServices.h"
#include "engine/runstate/CommonServices.h"
#include "engine/sound/ALDevice.h"
#include "engine/sound/CdAudio.h"
#include "engine/sound/LegacySoundTable.h"
#include "engine/sound/LegacyWaves.h"
#include "engine/sound/MciMusic.h"
#include "engine/sound/MpegDecode.h"
#include "engine/sound/OggAudio.h"
#include "engine/sound/SoundHardware.h"
#include "engine/sound/ZNOpenAL.h"
#include "tests/engine/sound/Mp3ToneSupport.h"
#include "tests/engine/sound/MusicStreamSupport.h"
#include "tests/host/audio/DiskAudioSupport.h"
#include "tools/datafile/WavImage.h"
#include "tools/datafile/WriteSounds.h"

namespace wiring_audio_legacy {

enum Ref { kPlay, kLoop, kStop, kIsPlaying, kFade, kStopAll, kCdPresent, kCdNumber, kMci, kDebug, kSyncDebug, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {
    {"sound_play", -7},    {"sound_loop", -7},      {"sound_stop", -7}, {"sound_isplaying", -7},
    {"sound_fade", -7},    {"sound_stop_all", -7},  {"cd_present", -7}, {"cd_number", -7},
    {"MCI_command", -7},   {"audio_debug", -7},     {"audio_sync_group_debug", -7},
};

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}


int32_t State(int32_t source) {
    int32_t state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

class LegacyAudioWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        rungame::ResetFrameScript();
        rungame::BindBuiltinRefs(g_refs);
        OptionsDesc options;
        options.newAudio = false;
        desc.options = options;
        DescriptionAudio(desc).legacyLayout = true;
        AddObject("o_probe", {{kEventStep, 0, rungame::FrameScriptStep}});
        Place(AddRoom("r_main"), "o_probe", 0, 0);
    }
    void TearDown() override {
        rungame::g_frameScript = nullptr;
        RunnerGameTest::TearDown();
    }
    int32_t AddSound(const std::string& name, int32_t kind, const std::string& file, std::vector<uint8_t> data,
                     bool preload = true) {
        AudioDesc& audio = DescriptionAudio(desc);
        SoundDesc s;
        s.name = name;
        s.kind = kind;
        s.fileName = file;
        s.extension = file.substr(file.rfind('.'));
        s.data = std::move(data);
        s.preload = preload;
        audio.sounds.push_back(std::move(s));
        return static_cast<int32_t>(audio.sounds.size() - 1);
    }
    void ExpectShutDown() {
        EXPECT_FALSE(ZNOpenAL_IsOpen());
        EXPECT_EQ(Sound_Count(), 0);
        EXPECT_EQ(Wave_Count(), 0);
        EXPECT_EQ(Sound_Hardware(), nullptr);
        EXPECT_EQ(MP3_Alias(), 0);
        EXPECT_FALSE(CD_HasBackend());
    }
};

TEST_F(LegacyAudioWiring, AWavSoundAndAnMp3MusicPlayThroughTheLegacyRows) {
    const int32_t click = AddSound("snd_click", 0, "click.wav", Wav_Tone(440.0, 80000, 8000, 0.5));
    const int32_t theme = AddSound("mus_theme", 1, "theme.mp3", {});
    const int32_t bad = AddSound("mus_bad", 1, "real.mp3", {});
    const std::vector<uint8_t>& tone = soundtest::Mp3Tone(22050, 2, 330, 22050 * 5);
    ASSERT_FALSE(tone.empty()) << "the lame encoder (package lame) is needed";
    WriteGameFile("theme.mp3", std::string(tone.begin(), tone.end()));
    WriteGameFile("real.mp3", std::string(2000, 'x'));

    struct Seen {
        int32_t slot = -9, sourcesPlaying = -9, fadeSteps = -9;
        double playing = -9, musicPlaying = -9, musicAfterStop = -9, clickAfterStopAll = -9;
        std::string musicName;
        double cdPresent = -9, cdNumber = -9;
        std::string mci = "?";
        uint32_t flagsAfterDebug = 99, flagsAfterSyncDebug = 99;
        bool overlayInstalled = false, cdBackend = false;
    } seen;
    int musicFrame = 0;
    rungame::g_frameScript = [&](CInstance* self, int frame) {
        if (frame == 1) {
            Call(kPlay, self, {click});
            const CLegacySound* s = Sound_Get(click);
            seen.slot = s ? s->hardwareId : -1;
            if (const SoundHardwareRecord* r = Wave_GetRecord(seen.slot)) {
                seen.sourcesPlaying = 0;
                for (int32_t source : r->sources) seen.sourcesPlaying += State(source) == AL_PLAYING;
            }
            seen.playing = Call(kIsPlaying, self, {click});
            Call(kFade, self, {click, 0.0, 500});
            if (const SoundHardwareRecord* r = Wave_GetRecord(seen.slot)) seen.fadeSteps = r->fadeSteps;
            Call(kLoop, self, {theme});
            seen.musicName = SoundHardware_MusicName();
            Call(kPlay, self, {bad});  // refused; the music that played is stopped first
            Call(kLoop, self, {theme});
            seen.cdPresent = Call(kCdPresent, self, {});
            seen.cdNumber = Call(kCdNumber, self, {});
            ScriptValue reply = rungame::CallBound(g_refs[kMci], self, {"status cdaudio mode"});
            seen.mci = reply.GetStringText() ? reply.GetStringText() : "";
            reply.Free();
            seen.cdBackend = CD_HasBackend();
            Call(kDebug, self, {1});
            seen.flagsAfterDebug = DebugFlags;
            seen.overlayInstalled = Display_Host().debugOverlay == DebugOverlay_EndFrame;
            return false;
        }
        // The overlay draws the audio page for a few frames, then the sync page.
        if (frame == 5) {
            Call(kSyncDebug, self, {-1});
            seen.flagsAfterSyncDebug = DebugFlags;
        }
        if (seen.musicPlaying != 1) {
            seen.musicPlaying = Call(kIsPlaying, self, {theme});
            if (seen.musicPlaying == 1) musicFrame = frame;
            return false;
        }
        if (frame < musicFrame + 3) return false;
        Call(kStop, self, {theme});
        seen.musicAfterStop = Call(kIsPlaying, self, {theme});
        Call(kStopAll, self, {});
        seen.clickAfterStopAll = Call(kIsPlaying, self, {click});
        return true;
    };

    ASSERT_EQ(Run(), 0) << output;
    ASSERT_GE(g_refs[kPlay].index, 0);
    EXPECT_GE(seen.slot, 0);
    EXPECT_EQ(seen.sourcesPlaying, 1);
    EXPECT_EQ(seen.playing, 1);
    EXPECT_EQ(seen.fadeSteps, 500);  // 1000 frames a second: a step a millisecond
    EXPECT_EQ(seen.musicName, "theme.mp3");
    EXPECT_EQ(seen.musicPlaying, 1);
    EXPECT_EQ(seen.musicAfterStop, 0);
    EXPECT_EQ(seen.clickAfterStopAll, 0);
    EXPECT_NE(debugLog.find("error opening mp3 file " + dir_ + "/real.mp3 - "), std::string::npos) << debugLog;
    EXPECT_EQ(seen.cdPresent, 0);
    EXPECT_EQ(seen.cdNumber, 0);
    EXPECT_EQ(seen.mci, "");
    EXPECT_TRUE(seen.cdBackend);
    EXPECT_EQ(seen.flagsAfterDebug, 16u);
    EXPECT_EQ(seen.flagsAfterSyncDebug, 0u);
    EXPECT_TRUE(seen.overlayInstalled);
    EXPECT_EQ(debugLog.find("AL Error"), std::string::npos) << debugLog;
    ExpectShutDown();
}

// SDL's disk driver writes the raw output stream (float stereo) to a file.
class LegacyDiskAudioWiring : public LegacyAudioWiring {
protected:
    void SetUp() override {
        LegacyAudioWiring::SetUp();
        file_ = dir_ + "/out.raw";
        disk_ = std::make_unique<audiotest::DiskAudioRendering>(file_);
    }
    void TearDown() override {
        disk_.reset();
        LegacyAudioWiring::TearDown();
    }

    std::string file_;
    std::unique_ptr<audiotest::DiskAudioRendering> disk_;
};

// A sounding stretch of the output, in frames: [first, end).
struct Stretch {
    size_t first = 0, end = 0;
    double peak = 0;
    size_t Frames() const { return end - first; }
};

// The stretches of a stereo float stream, apart where a tenth of a second
// or more is silent (a tone's own zero crossings are single samples).
std::vector<Stretch> Stretches(const std::vector<float>& out, size_t rate) {
    std::vector<Stretch> found;
    const size_t frames = out.size() / 2, gap = rate / 10;
    size_t silent = gap;
    for (size_t f = 0; f < frames; ++f) {
        const double level = std::max(std::fabs(out[2 * f]), std::fabs(out[2 * f + 1]));
        if (level == 0.0) {
            ++silent;
            continue;
        }
        if (silent >= gap) found.push_back(Stretch{f, f, 0.0});
        silent = 0;
        found.back().end = f + 1;
        found.back().peak = std::max(found.back().peak, level);
    }
    return found;
}

TEST_F(LegacyDiskAudioWiring, Mp3MusicReachesTheDeviceForItsLengthUnderBothNamesAndOnWhenLooped) {
    // Half a second at 44.1 kHz; the device mixes at 48 kHz.
    constexpr int kFrames = 22050;
    const std::vector<uint8_t>& tone = soundtest::Mp3Tone(44100, 1, 440, kFrames);
    ASSERT_FALSE(tone.empty()) << "the lame encoder (package lame) is needed";
    WriteGameFile("theme.mp3", std::string(tone.begin(), tone.end()));
    const int32_t mp3 = AddSound("mus_theme", 1, "theme.mp3", {});
    const int32_t midi = AddSound("mus_midi", 1, "theme.mid", {});

    // Plays theme.mp3, then theme.mid (theme.mp3 again), each to its end,
    // then loops theme.mp3 for three of its lengths and stops it; a pause
    // of silence between them.
    const std::chrono::milliseconds pause(200), looped(1500);
    int phase = 0;
    auto since = std::chrono::steady_clock::now();
    double loopingAfterItsLength = -9;
    rungame::g_frameScript = [&](CInstance* self, int) {
        const auto now = std::chrono::steady_clock::now();
        switch (phase) {
            case 0:
            case 2:
                if (now - since < pause) return false;
                Call(kPlay, self, {phase == 0 ? mp3 : midi});
                ++phase;
                return false;
            case 1:
            case 3:
                if (Call(kIsPlaying, self, {phase == 1 ? mp3 : midi}) != 0) return false;
                since = now;
                ++phase;
                return false;
            case 4:
                if (now - since < pause) return false;
                Call(kLoop, self, {mp3});
                since = now;
                ++phase;
                return false;
            case 5:
                if (now - since < looped) return false;
                loopingAfterItsLength = Call(kIsPlaying, self, {mp3});
                Call(kStop, self, {mp3});
                since = now;
                ++phase;
                return false;
            default:
                return now - since >= pause;
        }
    };
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(loopingAfterItsLength, 1);
    EXPECT_EQ(debugLog.find("error"), std::string::npos) << debugLog;

    const std::vector<Stretch> stretches = Stretches(audiotest::ReadDiskAudio(file_), kALDefaultFrequency);
    ASSERT_EQ(stretches.size(), 3u);
    // The file's length at the device's rate, give or take 2 ms of the resampler's edges.
    const double length = double(kFrames) * kALDefaultFrequency / 44100.0;
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(double(stretches[i].Frames()), length, 0.002 * kALDefaultFrequency);
        EXPECT_GT(stretches[i].peak, 0.2) << "half of full scale, not silence";
    }
    // The loop sounded on without a break until the stop, three lengths on.
    EXPECT_GT(double(stretches[2].Frames()), 2.5 * length);
    EXPECT_GT(stretches[2].peak, 0.2);
    ExpectShutDown();
}

// The time a built-in call took.
template <typename F>
std::chrono::steady_clock::duration Timed(F&& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::steady_clock::now() - start;
}

// A music file that turns to garbage within its first block: the frames
// decoded before the garbage reach the device, then the player's line.
TEST_F(LegacyDiskAudioWiring, AnMp3ThatTurnsCorruptSoundsItsGoodStart) {
    constexpr int kRate = 44100;
    std::vector<uint8_t> tone = soundtest::Mp3Tone(kRate, 1, 440, kRate);
    ASSERT_FALSE(tone.empty()) << "the lame encoder (package lame) is needed";
    for (size_t i = tone.size() / 8; i < tone.size(); ++i) tone[i] = static_cast<uint8_t>(i * 131 + 7);
    WriteGameFile("broken.mp3", std::string(tone.begin(), tone.end()));
    // The decoder's frames before its error.
    int64_t decoded = 0;
    {
        SMpegDecoder decoder;
        ASSERT_TRUE(MpegDecoder_Open(&decoder, (dir_ + "/broken.mp3").c_str(), nullptr));
        std::vector<char> chunk(4096);
        int32_t n;
        while ((n = MpegDecoder_Read(&decoder, chunk.data(), int32_t(chunk.size()), nullptr)) > 0) decoded += n / 2;
        MpegDecoder_Close(&decoder);
    }
    ASSERT_GT(decoded, kRate / 20);
    ASSERT_LT(decoded, kOggBlockBytes / 2) << "within the first block";
    const int32_t broken = AddSound("mus_broken", 1, "broken.mp3", {});

    int phase = 0;
    auto since = std::chrono::steady_clock::now();
    rungame::g_frameScript = [&](CInstance* self, int) {
        const auto now = std::chrono::steady_clock::now();
        switch (phase) {
            case 0:
                Call(kPlay, self, {broken});
                ++phase;
                return false;
            case 1:
                if (Call(kIsPlaying, self, {broken}) != 0 && now - since < std::chrono::seconds(5)) return false;
                since = now;
                ++phase;
                return false;
            default: return now - since >= std::chrono::milliseconds(200);
        }
    };
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_NE(debugLog.find("error playing file for " + dir_ + "/broken.mp3 - "), std::string::npos) << debugLog;
    const std::vector<Stretch> stretches = Stretches(audiotest::ReadDiskAudio(file_), kALDefaultFrequency);
    ASSERT_EQ(stretches.size(), 1u) << "the good start sounds";
    EXPECT_NEAR(double(stretches[0].Frames()), double(decoded) * kALDefaultFrequency / kRate,
                0.002 * kALDefaultFrequency);
    EXPECT_GT(stretches[0].peak, 0.2);
    ExpectShutDown();
}

TEST_F(LegacyAudioWiring, AMusicThatIsAPipeIsRefusedAtOnceAndTheGameGoesOn) {
    const int32_t pipe = AddSound("mus_pipe", 1, "pipe.mp3", {});
    const int32_t theme = AddSound("mus_theme", 1, "theme.mp3", {});
    const std::vector<uint8_t>& tone = soundtest::Mp3Tone(22050, 1, 330, 22050 * 3);
    ASSERT_FALSE(tone.empty()) << "the lame encoder (package lame) is needed";
    WriteGameFile("theme.mp3", std::string(tone.begin(), tone.end()));
    ASSERT_EQ(::mkfifo((dir_ + "/pipe.mp3").c_str(), 0600), 0);

    std::chrono::steady_clock::duration took{};
    double pipePlaying = -9, themePlaying = -9;
    rungame::g_frameScript = [&](CInstance* self, int frame) {
        if (frame == 1) {
            // Should the open wait after all, a writer comes after three seconds and ends it.
            soundtest::PipeWriterLater writer(dir_ + "/pipe.mp3", std::chrono::seconds(3));
            took = Timed([&] { Call(kPlay, self, {pipe}); });
            pipePlaying = Call(kIsPlaying, self, {pipe});
            Call(kPlay, self, {theme});
            return false;
        }
        themePlaying = Call(kIsPlaying, self, {theme});
        return themePlaying == 1 || frame > 2000;
    };
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_LT(took, std::chrono::milliseconds(900));
    EXPECT_EQ(pipePlaying, 0);
    EXPECT_EQ(themePlaying, 1) << "the next music plays";
    EXPECT_NE(debugLog.find("error opening mp3 file " + dir_ + "/pipe.mp3 - not a regular file\n"), std::string::npos)
        << debugLog;
    EXPECT_EQ(debugLog.find("error playing"), std::string::npos) << debugLog;
    ExpectShutDown();
}

// The music's worker held inside a pass while the game plays the next
// music: the play's wait for the stop gives up, and the record the worker
// reads still names the music it was playing.
TEST_F(LegacyAudioWiring, APlayAfterAStopTheWorkerWasSlowToCarryOutLeavesItsRecordAlone) {
    const int32_t first = AddSound("mus_first", 1, "first.mp3", {});
    const int32_t second = AddSound("mus_second", 1, "second.mp3", {});
    for (const char* name : {"first.mp3", "second.mp3"}) {
        const std::vector<uint8_t>& tone = soundtest::Mp3Tone(22050, 1, 330, 22050 * 3);
        ASSERT_FALSE(tone.empty()) << "the lame encoder (package lame) is needed";
        WriteGameFile(name, std::string(tone.begin(), tone.end()));
    }
    bool held = false;
    std::string heldBefore = "?", heldAfter = "?";
    std::chrono::steady_clock::duration took{};
    double secondPlaying = -9;
    int phase = 0;
    rungame::g_frameScript = [&](CInstance* self, int frame) {
        switch (phase) {
            case 0:
                Call(kLoop, self, {first});
                ++phase;
                return false;
            case 1:
                if (Call(kIsPlaying, self, {first}) != 1 && frame < 2000) return false;
                held = soundtest::HoldWorker();
                if (held) {
                    heldBefore = soundtest::g_park.held->resolvedPath;
                    took = Timed([&] { Call(kPlay, self, {second}); });
                    heldAfter = soundtest::g_park.held->resolvedPath;
                }
                soundtest::ReleaseWorker();
                ++phase;
                return false;
            default:
                secondPlaying = Call(kIsPlaying, self, {second});
                return secondPlaying == 1 || frame > 4000;
        }
    };
    const int code = Run();
    soundtest::ReleaseWorker();
    ASSERT_EQ(code, 0) << output;
    ASSERT_TRUE(held) << "the worker never came by";
    EXPECT_GE(took, std::chrono::milliseconds(900)) << "the wait for the stop gave up";
    EXPECT_EQ(heldBefore, dir_ + "/first.mp3");
    EXPECT_EQ(heldAfter, dir_ + "/first.mp3");
    EXPECT_EQ(secondPlaying, 1);
    EXPECT_EQ(debugLog.find("error"), std::string::npos) << debugLog;
    ExpectShutDown();
}

TEST_F(LegacyAudioWiring, WithNoAudioNothingLoadsOrPlays) {
    const int32_t click = AddSound("snd_click", 0, "click.wav", Wav_Tone(440.0, 8000, 8000, 0.5));
    double playing = -9;
    int32_t slot = -9, waves = -9;
    rungame::g_frameScript = [&](CInstance* self, int) {
        Call(kPlay, self, {click});
        playing = Call(kIsPlaying, self, {click});
        slot = Sound_Get(click) ? Sound_Get(click)->hardwareId : -2;
        waves = Wave_Count();
        return true;
    };
    ASSERT_EQ(Run({"-noaudio"}), 0) << output;
    EXPECT_EQ(playing, -99);  // the row returned at once
    EXPECT_EQ(slot, -1);
    EXPECT_EQ(waves, 0);
    ExpectShutDown();
}

}  // namespace wiring_audio_legacy
