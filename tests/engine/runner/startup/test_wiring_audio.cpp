// The audio engine through the real start-up, frame loop and shut-down, on
// writer-made games whose code rows call the audio built-ins: a WAV sound
// plays, fades, pauses, resumes, seeks and soft-stops tick by tick;
// compressed, decoded-once and file-streamed Ogg sounds and a bundle stream
// play; an audio group loads and announces itself; -noaudio leaves every
// result untouched; and one run through SDL's disk driver writes the tone it
// played at the gain it was given.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/function/DsMap.h"
#include "engine/platform/Timing.h"
#include "engine/sound/ALContext.h"
#include "engine/sound/ALSource.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/SoundHardware.h"
#include "engine/sound/ZNOpenAL.h"
#include "engine/system/AsyncEvents.h"
#include "tests/engine/sound/OggToneSupport.h"
#include "tests/host/audio/DiskAudioSupport.h"
#include "tools/datafile/WavImage.h"
#include "tools/datafile/WriteSounds.h"

namespace wiring_audio {

constexpr int32_t kOtherSaveLoad = 72;

enum Ref {
    kPlay,
    kStop,
    kPause,
    kResume,
    kIsPlaying,
    kIsPaused,
    kGain,
    kGetGain,
    kPitch,
    kGetPitch,
    kSetPosition,
    kGetPosition,
    kLength,
    kCreateStream,
    kDestroyStream,
    kGroupLoad,
    kGroupIsLoaded,
    kGameRestart,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"audio_play_sound", -7},
    {"audio_stop_sound", -7},
    {"audio_pause_sound", -7},
    {"audio_resume_sound", -7},
    {"audio_is_playing", -7},
    {"audio_is_paused", -7},
    {"audio_sound_gain", -7},
    {"audio_sound_get_gain", -7},
    {"audio_sound_pitch", -7},
    {"audio_sound_get_pitch", -7},
    {"audio_sound_set_track_position", -7},
    {"audio_sound_get_track_position", -7},
    {"audio_sound_length", -7},
    {"audio_create_stream", -7},
    {"audio_destroy_stream", -7},
    {"audio_group_load", -7},
    {"audio_group_is_loaded", -7},
    {"game_restart", -7},
};

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

// The rows' script: called each frame with the frame number (from 1); true
// ends the game. A game that runs too long ends with code 9.
std::function<bool(CInstance*, int)> g_script;
int g_frame = 0;
constexpr int kMaxFrames = 5000;

void Step(CInstance* self, CInstance*) {
    ++g_frame;
    if (g_script(self, g_frame)) {
        rungame::EndGame(0);
    } else if (g_frame >= kMaxFrames) {
        rungame::EndGame(9);
    }
}

// The voice record of a voice id, also while it counts down a soft stop; null when none.
const CSoundVoice* VoiceOf(double voiceId) {
    for (int32_t i = 0; i < Audio_VoiceCount(); ++i) {
        const CSoundVoice* v = Audio_GetVoice(i);
        if (v && v->voiceId == static_cast<int32_t>(voiceId)) return v;
    }
    return nullptr;
}

int32_t SourceState(const CSoundVoice* voice) {
    int32_t state = 0;
    alGetSourcei(Audio_GetSource(voice->sourceIndex), AL_SOURCE_STATE, &state);
    return state;
}

// The gain last set on the voice's source (AL_GAIN reads back the gain of
// the last mixed block, which trails the frame).
float SourceGain(const CSoundVoice* voice) {
    ALCcontextCallLock lock;
    const ALsource_struct* source = ALsource_Find(lock.context, Audio_GetSource(voice->sourceIndex));
    return source ? source->gain : -1.0f;
}

// A 16-bit mono WAV image of a sine at `hz`, `amplitude` in sample units.
std::vector<uint8_t> ToneWav(int32_t rate, double hz, double seconds, int16_t amplitude) {
    return Wav_Tone(hz, static_cast<uint32_t>(std::lround(seconds * rate)), static_cast<uint32_t>(rate),
                    amplitude / 32767.0);
}

using soundtest::OggTone;

class AudioWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_frame = 0;
        g_script = [](CInstance*, int) { return true; };
        rungame::BindBuiltinRefs(g_refs);
        OptionsDesc options;
        options.newAudio = true;
        desc.options = options;
        AddObject("o_probe", {{kEventStep, 0, Step}});
        Place(AddRoom("r_main"), "o_probe", 0, 0);
    }
    void TearDown() override {
        g_script = nullptr;
        RunnerGameTest::TearDown();
    }
    // Adds a sound; its id.
    int32_t AddSound(const std::string& name, int32_t kind, std::vector<uint8_t> data, ResourceRef group = ResourceRef::Index(0)) {
        AudioDesc& audio = DescriptionAudio(desc);
        SoundDesc s;
        s.name = name;
        s.kind = kind;
        s.extension = kind == 0 ? ".wav" : ".ogg";
        s.fileName = name + s.extension;
        s.group = std::move(group);
        s.data = std::move(data);
        audio.sounds.push_back(std::move(s));
        return static_cast<int32_t>(audio.sounds.size() - 1);
    }
    // The run ends with the audio library closed and the sound table freed.
    void ExpectAudioShutDown() {
        EXPECT_FALSE(ZNOpenAL_IsOpen());
        EXPECT_EQ(Audio_SoundCount(), 0);
        EXPECT_EQ(Audio_VoiceCount(), 0);
        EXPECT_EQ(Sound_Hardware(), nullptr);
    }
};

TEST_F(AudioWiring, AWavSoundPlaysFadesPausesSeeksAndStopsTickByTick) {
    const int32_t tone = AddSound("snd_tone", 0, ToneWav(48000, 1000.0, 1.0, 16000));
    struct Seen {
        double voice = -9, playing = -9, length = -9, gainAtOnce = -9, gainBeforeTick = -9;
        uint64_t fadeCalled = 0, fadeDone = 0;
        std::vector<double> fade;       // the voice's gain frame by frame while the fade runs
        bool sourceFollowsGain = true;  // the source's gain is the voice's times the sound's each tick
        double paused = -9, playingWhilePaused = -9, pausedState = -9, resumed = -9, resumedState = -9;
        double pitch = -9, position = -9;
        double playingAfterStop = -9;
        std::vector<int32_t> countdown;  // the stopped voice's countdown frame by frame (-1: released)
        std::vector<float> stoppedGain;
    } seen;
    int stage = 0, stageFrame = 0;
    g_script = [&](CInstance* self, int frame) {
        auto next = [&] {
            ++stage;
            stageFrame = frame;
        };
        switch (stage) {
        case 0:
            seen.voice = Call(kPlay, self, {tone, 1, 1});
            seen.playing = Call(kIsPlaying, self, {seen.voice});
            seen.length = Call(kLength, self, {tone});
            Call(kGain, self, {seen.voice, 0.25, 0});
            seen.gainAtOnce = Call(kGetGain, self, {seen.voice});
            // Read before the call: the fade's clock starts inside it, so this keeps the bound exact.
            seen.fadeCalled = Timing_Time();
            Call(kGain, self, {seen.voice, 1.0, 100});
            seen.gainBeforeTick = Call(kGetGain, self, {seen.voice});
            next();
            return false;
        case 1: {  // the fade, one tick per frame
            const double gain = Call(kGetGain, self, {seen.voice});
            seen.fade.push_back(gain);
            if (const CSoundVoice* v = VoiceOf(seen.voice))
                if (std::fabs(SourceGain(v) - v->gain) > 1e-6f) seen.sourceFollowsGain = false;
            if (gain >= 1.0) {
                seen.fadeDone = Timing_Time();
                next();
            }
            return false;
        }
        case 2:
            Call(kPause, self, {seen.voice});
            seen.paused = Call(kIsPaused, self, {seen.voice});
            seen.playingWhilePaused = Call(kIsPlaying, self, {seen.voice});
            seen.pausedState = SourceState(VoiceOf(seen.voice));
            next();
            return false;
        case 3:
            Call(kResume, self, {seen.voice});
            seen.resumed = Call(kIsPaused, self, {seen.voice});
            seen.resumedState = SourceState(VoiceOf(seen.voice));
            Call(kPitch, self, {seen.voice, 1000});
            seen.pitch = Call(kGetPitch, self, {seen.voice});
            Call(kPitch, self, {seen.voice, 1});
            Call(kSetPosition, self, {seen.voice, 0.5});
            seen.position = Call(kGetPosition, self, {seen.voice});
            next();
            return false;
        case 4:
            Call(kStop, self, {seen.voice});
            seen.playingAfterStop = Call(kIsPlaying, self, {seen.voice});
            next();
            [[fallthrough]];
        default: {
            const CSoundVoice* v = VoiceOf(seen.voice);
            const bool inUse = v && v->inUse;
            seen.countdown.push_back(inUse ? v->stopCountdown : -1);
            if (inUse) seen.stoppedGain.push_back(SourceGain(v));
            return frame - stageFrame >= 3;
        }
        }
    };

    ASSERT_EQ(Run(), 0) << output;
    ASSERT_GE(g_refs[kPlay].index, 0);
    EXPECT_EQ(seen.voice, kAudioVoiceBase + 1);
    EXPECT_EQ(seen.playing, 1);
    EXPECT_NEAR(seen.length, 1.0, 1e-6);
    EXPECT_NEAR(seen.gainAtOnce, 0.25, 1e-6);
    EXPECT_NEAR(seen.gainBeforeTick, 0.25, 1e-6);  // fades move only in the tick

    // The fade climbs tick by tick and ends at its target once 100 ms have passed.
    ASSERT_GE(seen.fade.size(), 2u);
    EXPECT_GT(seen.fade.front(), 0.25 - 1e-6);
    for (size_t i = 1; i < seen.fade.size(); ++i) EXPECT_GE(seen.fade[i], seen.fade[i - 1]) << i;
    EXPECT_LT(seen.fade[seen.fade.size() - 2], 1.0);
    EXPECT_EQ(seen.fade.back(), 1.0);
    EXPECT_GE(seen.fadeDone - seen.fadeCalled, 100000u);
    EXPECT_TRUE(seen.sourceFollowsGain);

    EXPECT_EQ(seen.paused, 1);
    EXPECT_EQ(seen.playingWhilePaused, 1);  // a paused voice still counts as playing
    EXPECT_EQ(seen.pausedState, AL_PAUSED);
    EXPECT_EQ(seen.resumed, 0);
    EXPECT_EQ(seen.resumedState, AL_PLAYING);
    EXPECT_NEAR(seen.pitch, 256.0, 1e-6);
    EXPECT_NEAR(seen.position, 0.5, 0.05);

    // A soft stop: not playing at once, silent, released on the second tick after.
    EXPECT_EQ(seen.playingAfterStop, 0);
    EXPECT_EQ(seen.countdown, (std::vector<int32_t>{1, 2, -1, -1}));
    for (float g : seen.stoppedGain) EXPECT_EQ(g, 0.0f);
    ExpectAudioShutDown();
}

TEST_F(AudioWiring, TheGameEndStopsEveryVoiceAtOnce) {
    const int32_t tone = AddSound("snd_tone", 0, ToneWav(8000, 500.0, 1.0, 8000));
    double voice = -9, playingBefore = -9, playingAfter = -9, nextVoice = -9;
    bool inUseAfter = true;
    int runs = 0;
    g_script = [&](CInstance* self, int) {
        ++runs;
        if (runs == 1) {
            voice = Call(kPlay, self, {tone, 1, 1});  // looping: only a stop ends it
            playingBefore = Call(kIsPlaying, self, {voice});
            rungame::CallBound(g_refs[kGameRestart], self, {}).Free();
            return false;
        }
        // The restarted game's first frame: the old voice went with the old game.
        playingAfter = Call(kIsPlaying, self, {voice});
        const CSoundVoice* v = VoiceOf(voice);
        inUseAfter = v && v->inUse;
        nextVoice = Call(kPlay, self, {tone, 1, 0});
        return true;
    };
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(playingBefore, 1);
    EXPECT_EQ(playingAfter, 0);
    EXPECT_FALSE(inUseAfter);
    EXPECT_EQ(nextVoice, voice + 1);  // the engine ran on: voice ids keep counting
}

TEST_F(AudioWiring, CompressedDecodedAndStreamedOggSoundsPlay) {
    const std::vector<uint8_t> mono = OggTone(44100, 1, 440, 2.0);
    const std::vector<uint8_t> stereo = OggTone(22050, 2, 660, 2.0);
    ASSERT_FALSE(mono.empty());
    ASSERT_FALSE(stereo.empty());
    const int32_t inMemory = AddSound("snd_memory", 102, mono);
    const int32_t decoded = AddSound("snd_decoded", 103, stereo);
    const int32_t streamed = AddSound("snd_streamed", 100, {});
    WriteGameFile("snd_streamed.ogg", std::string(stereo.begin(), stereo.end()));
    WriteGameFile("tune.ogg", std::string(mono.begin(), mono.end()));

    struct Seen {
        std::string name;
        double id = -9, voice = -9, length = -9;
        double firstPosition = -9, position = -9;
        bool alwaysPlaying = true;
    };
    std::vector<Seen> seen = {{"in memory"}, {"decoded once"}, {"streamed"}, {"bundle stream"}};
    double destroyed = -9, destroyedAgain = -9;
    g_script = [&](CInstance* self, int frame) {
        if (frame == 1) {
            seen[0].id = inMemory;
            seen[1].id = decoded;
            seen[2].id = streamed;
            seen[3].id = Call(kCreateStream, self, {"tune.ogg"});
            for (Seen& s : seen) {
                s.voice = Call(kPlay, self, {s.id, 1, 0});
                s.firstPosition = Call(kGetPosition, self, {s.voice});
                s.length = Call(kLength, self, {s.id});
            }
            return false;
        }
        bool all = true;
        for (Seen& s : seen) {
            if (Call(kIsPlaying, self, {s.voice}) != 1) s.alwaysPlaying = false;
            s.position = Call(kGetPosition, self, {s.voice});
            if (s.position < 0.1) all = false;
        }
        if (!all) return false;
        destroyed = Call(kDestroyStream, self, {seen[3].id});
        destroyedAgain = Call(kDestroyStream, self, {seen[3].id});
        return true;
    };

    ASSERT_EQ(Run(), 0) << output << debugLog;
    EXPECT_EQ(seen[3].id, kAudioStreamBase);
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.name);
        EXPECT_GT(s.voice, kAudioVoiceBase);
        EXPECT_NEAR(s.length, 2.0, 0.01);
        // From the start: the device mixes on its own thread, so a slow
        // machine may already have played a block or two.
        EXPECT_LT(s.firstPosition, 0.5);
        EXPECT_GE(s.position, 0.1);  // the mix moved it on
        EXPECT_LT(s.position, 2.0);  // none has wrapped or stopped
        EXPECT_TRUE(s.alwaysPlaying);
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(destroyedAgain, 1);  // the record stays until the next tick frees it
    EXPECT_EQ(debugLog.find("could not file file"), std::string::npos);
    EXPECT_EQ(debugLog.find("Could not open Ogg file"), std::string::npos);
    ExpectAudioShutDown();
}

TEST_F(AudioWiring, AMissingBundleStreamIsRefused) {
    double id = -9;
    g_script = [&](CInstance* self, int) {
        id = Call(kCreateStream, self, {"absent.ogg"});
        return true;
    };
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(id, -1);
    EXPECT_NE(debugLog.find("audio_create_stream : could not file file 'absent.ogg'\n"), std::string::npos)
        << debugLog;
}

struct GroupSeen {
    double loadAsked = -9, loadedAtAsk = -9;
    int events = 0;
    std::string type;
    double groupId = -9, loadedAtEvent = -9, voice = -9;
};
GroupSeen g_group;

std::string MapText(const CDS_HashMap* map, const char* key) {
    const DsMapEntry* entry = rungame::MapEntry(map, key);
    return entry && entry->value.GetStringText() ? entry->value.GetStringText() : "";
}

using rungame::MapReal;

void OnSaveLoad(CInstance* self, CInstance*) {
    const CDS_HashMap* map = DsMap_Get(Async_LoadMap());
    if (!map) return;
    ++g_group.events;
    g_group.type = MapText(map, "type");
    g_group.groupId = MapReal(map, "group_id");
    g_group.loadedAtEvent = Call(kGroupIsLoaded, self, {g_group.groupId});
    g_group.voice = Call(kPlay, self, {1, 1, 0});
}

TEST_F(AudioWiring, AGroupFileLoadsFromTheBundleAndItsEventArrivesOnce) {
    g_group = GroupSeen{};
    DescriptionAudio(desc).groups = {{"audiogroup_default"}, {"music"}};
    AddSound("snd_click", 0, ToneWav(8000, 500.0, 0.1, 8000));
    AddSound("mus_theme", 0, ToneWav(8000, 250.0, 0.2, 8000), ResourceRef("music"));
    std::string error;
    ASSERT_TRUE(WriteAudioGroupFiles(desc, dir_, &error)) << error;
    On(resources.objects.back(), kEventOther, kOtherSaveLoad,
       Event("tsl_Object_o_probe_Other_72", OnSaveLoad));

    int eventFrame = 0;
    g_script = [&](CInstance* self, int frame) {
        if (frame == 1) {
            g_group.loadAsked = Call(kGroupLoad, self, {1});
            g_group.loadedAtAsk = Call(kGroupIsLoaded, self, {1});
        }
        // A few frames past the event show that it came only once.
        if (g_group.events > 0 && eventFrame == 0) eventFrame = frame;
        return eventFrame > 0 && frame >= eventFrame + 5;
    };
    ASSERT_EQ(Run(), 0) << output << debugLog;
    EXPECT_EQ(g_group.loadAsked, 1);
    EXPECT_EQ(g_group.loadedAtAsk, 0);
    EXPECT_EQ(g_group.events, 1);
    EXPECT_EQ(g_group.type, "audiogroup_load");
    EXPECT_EQ(g_group.groupId, 1);
    EXPECT_EQ(g_group.loadedAtEvent, 1);
    EXPECT_GT(g_group.voice, kAudioVoiceBase);  // its sound plays once loaded
    ExpectAudioShutDown();
}

TEST_F(AudioWiring, NoAudioLeavesEveryResultUntouched) {
    const int32_t tone = AddSound("snd_tone", 0, ToneWav(8000, 500.0, 0.1, 8000));
    WriteGameFile("tune.ogg", "OggS");
    struct Row {
        Ref ref;
        std::vector<builtincall::Arg> args;
    };
    const std::vector<Row> rows = {
        {kPlay, {tone, 1, 0}},          {kIsPlaying, {tone}},       {kIsPaused, {tone}},
        {kGetGain, {tone}},             {kGetPitch, {tone}},        {kGetPosition, {tone}},
        {kLength, {tone}},              {kCreateStream, {"tune.ogg"}}, {kDestroyStream, {kAudioStreamBase}},
        {kGroupLoad, {1}},              {kGroupIsLoaded, {0}},      {kStop, {tone}},
        {kGain, {tone, 0.5, 0}},        {kPitch, {tone, 2}},        {kSetPosition, {tone, 0.1}},
        {kPause, {tone}},               {kResume, {tone}},
    };
    std::vector<uint32_t> kinds;
    bool libraryOpen = true;
    g_script = [&](CInstance* self, int) {
        for (const Row& r : rows) {
            ScriptValue result = rungame::CallBound(g_refs[r.ref], self, r.args);
            kinds.push_back(result.Kind());
            result.Free();
        }
        libraryOpen = ZNOpenAL_IsOpen();
        return true;
    };
    ASSERT_EQ(Run({"-noaudio"}), 0) << output;
    ASSERT_EQ(kinds.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(kinds[i], uint32_t(kKindUndefined)) << g_refs[rows[i].ref].name;
    EXPECT_FALSE(libraryOpen);
    ExpectAudioShutDown();

    // The same rows answer with audio on.
    kinds.clear();
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(kinds.size(), rows.size());
    EXPECT_EQ(kinds[0], uint32_t(kKindReal));
    EXPECT_TRUE(libraryOpen);
}

// The data offset of the first chunk with this tag, 0 when none.
size_t ChunkData(const std::vector<uint8_t>& bytes, const char* tag) {
    size_t at = 8;
    while (at + 8 <= bytes.size()) {
        uint32_t length = 0;
        std::memcpy(&length, bytes.data() + at + 4, 4);
        if (std::memcmp(bytes.data() + at, tag, 4) == 0) return at + 8;
        at += 8 + size_t(length);
    }
    return 0;
}

// Points the first entry of a chunk's list (count, then offsets) past the file.
void PointPastTheFile(std::vector<uint8_t>& bytes, const char* tag) {
    const size_t data = ChunkData(bytes, tag);
    ASSERT_NE(data, 0u) << tag;
    const uint32_t past = uint32_t(bytes.size()) + 64;
    std::memcpy(bytes.data() + data + 4, &past, 4);
}

TEST_F(AudioWiring, AudioChunksPointingPastTheFileFailTheLoad) {
    for (const char* tag : {"SOND", "AUDO", "AGRP"}) {
        SCOPED_TRACE(tag);
        StartNewGame();  // the fixture's game again, with new audio on
        DescriptionAudio(desc).groups = {{"audiogroup_default"}};
        AddSound("snd_tone", 0, ToneWav(8000, 500.0, 0.1, 8000));
        patchFile = [tag](std::vector<uint8_t>& bytes) { PointPastTheFile(bytes, tag); };
        EXPECT_NE(Run(), 0);
        EXPECT_NE(output.find("Failed to load the game"), std::string::npos) << output;
        ExpectAudioShutDown();
    }
}

TEST_F(AudioWiring, WithoutTheNewAudioOptionTheAudioEngineGetsNoSounds) {
    desc.options->newAudio = false;
    const int32_t tone = AddSound("snd_tone", 0, ToneWav(8000, 500.0, 0.1, 8000));
    int32_t sounds = -9;
    double voice = -9;
    bool libraryOpen = false;
    g_script = [&](CInstance* self, int) {
        sounds = Audio_SoundCount();
        voice = Call(kPlay, self, {tone, 1, 0});
        libraryOpen = ZNOpenAL_IsOpen();  // the legacy layer's hardware opens it all the same
        return true;
    };
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(sounds, 0);
    EXPECT_EQ(voice, -1);
    EXPECT_TRUE(libraryOpen);
    ExpectAudioShutDown();
}

// SDL's disk driver writes the raw output stream to a file.
class DiskAudioWiring : public AudioWiring {
protected:
    void SetUp() override {
        AudioWiring::SetUp();
        file_ = dir_ + "/out.raw";
        disk_ = std::make_unique<audiotest::DiskAudioRendering>(file_);
    }
    void TearDown() override {
        disk_.reset();
        AudioWiring::TearDown();
    }
    std::vector<float> ReadOutput() const { return audiotest::ReadDiskAudio(file_); }

    std::string file_;
    std::unique_ptr<audiotest::DiskAudioRendering> disk_;
};

TEST_F(DiskAudioWiring, AToneAtHalfGainReachesTheDevice) {
    const int32_t tone = AddSound("snd_tone", 0, ToneWav(48000, 1000.0, 1.0, 32000));
    auto started = std::chrono::steady_clock::now();
    double voice = -9;
    g_script = [&](CInstance* self, int frame) {
        if (frame == 1) {
            voice = Call(kPlay, self, {tone, 1, 1});
            Call(kGain, self, {voice, 0.5, 0});
            started = std::chrono::steady_clock::now();
        }
        return std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(400);
    };
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_GT(voice, kAudioVoiceBase);
    EXPECT_EQ(output.find("Falling back"), std::string::npos) << output;

    const std::vector<float> out = ReadOutput();
    // Skip the silence before the voice started and after the game ended.
    size_t first = 0;
    while (first < out.size() && out[first] == 0.0f) ++first;
    first -= first % 2;
    size_t end = out.size() - out.size() % 2;
    while (end > first + 1 && out[end - 1] == 0.0f && out[end - 2] == 0.0f) end -= 2;
    const size_t frames = (end - first) / 2;
    ASSERT_GE(frames, 9600u) << out.size() << " samples written";

    // The voice sits on the listener: no direction, so each of the two
    // channels carries an equal share of its power (1/sqrt(2) of its gain).
    // The device thread may mix a block between the play and the gain call of
    // the same frame: the peak is read after the first 100 ms.
    const double expectedPeak = 0.5 * (32000.0 / 32768.0) / std::sqrt(2.0);
    double peak = 0;
    int crossings = 0;
    for (size_t f = 0; f < frames; ++f) {
        const float left = out[first + 2 * f];
        ASSERT_FLOAT_EQ(left, out[first + 2 * f + 1]) << "frame " << f;
        if (f >= 4800) peak = std::max(peak, std::fabs(double(left)));
        if (f > 0 && (out[first + 2 * (f - 1)] < 0) != (left < 0)) ++crossings;
    }
    EXPECT_NEAR(peak, expectedPeak, 0.005);
    const double hz = crossings / 2.0 * 48000.0 / double(frames);
    EXPECT_NEAR(hz, 1000.0, 10.0);
    ExpectAudioShutDown();
}

}  // namespace wiring_audio
