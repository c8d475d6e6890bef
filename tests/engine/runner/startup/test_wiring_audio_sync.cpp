// Sync groups through the real start-up on a writer-made game with the
// new-audio option: two compressed layers join a group, play together on the
// group's source while its track position moves, pause, resume and stop, and
// a plain WAV sound is refused; the group goes with the shut-down.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/runstate/CommonServices.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/OggSyncGroup.h"
#include "engine/sound/ZNOpenAL.h"
#include "tests/engine/sound/OggToneSupport.h"
#include "tools/datafile/WavImage.h"
#include "tools/datafile/WriteSounds.h"

namespace wiring_audio_sync {

enum Ref { kCreate, kPlayIn, kStart, kPause, kResume, kStop, kIsPlaying, kTrackPos, kDestroy, kDebug, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {
    {"audio_create_sync_group", -7},        {"audio_play_in_sync_group", -7}, {"audio_start_sync_group", -7},
    {"audio_pause_sync_group", -7},         {"audio_resume_sync_group", -7},  {"audio_stop_sync_group", -7},
    {"audio_sync_group_is_playing", -7},    {"audio_sync_group_get_track_pos", -7},
    {"audio_destroy_sync_group", -7},       {"audio_sync_group_debug", -7},
};

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}


int32_t GroupState(int32_t group) {
    SyncGroupDebugInfo info;
    if (!COggAudio_SyncGroupInfo(group, &info)) return -1;
    int32_t state = 0;
    alGetSourcei(info.source, AL_SOURCE_STATE, &state);
    return state;
}

class SyncGroupWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        rungame::ResetFrameScript(20000);
        rungame::BindBuiltinRefs(g_refs);
        OptionsDesc options;
        options.newAudio = true;
        desc.options = options;
        DescriptionAudio(desc).groups = {{"audiogroup_default"}};
        AddObject("o_probe", {{kEventStep, 0, rungame::FrameScriptStep}});
        Place(AddRoom("r_main"), "o_probe", 0, 0);
    }
    void TearDown() override {
        rungame::g_frameScript = nullptr;
        RunnerGameTest::TearDown();
    }
    int32_t AddSound(const std::string& name, int32_t kind, std::vector<uint8_t> data) {
        AudioDesc& audio = DescriptionAudio(desc);
        SoundDesc s;
        s.name = name;
        s.kind = kind;
        s.extension = kind == 0 ? ".wav" : ".ogg";
        s.fileName = name + s.extension;
        s.data = std::move(data);
        audio.sounds.push_back(std::move(s));
        return static_cast<int32_t>(audio.sounds.size() - 1);
    }
};

TEST_F(SyncGroupWiring, TwoLayersPlayPauseResumeAndStopTogether) {
    const std::vector<uint8_t>& shortTone = soundtest::OggTone(22050, 2, 440, 2.0);
    const std::vector<uint8_t>& longTone = soundtest::OggTone(22050, 2, 220, 4.0);
    ASSERT_FALSE(shortTone.empty());
    const int32_t layerA = AddSound("mus_a", 102, shortTone);
    const int32_t layerB = AddSound("mus_b", 102, longTone);
    const int32_t plain = AddSound("snd_plain", 0, Wav_Tone(440.0, 800, 8000, 0.5));

    struct Seen {
        double group = -9, channelA = -9, channelB = -9, plainChannel = -9;
        double playing = -9, positionEarly = -9, positionLater = -9, pausedPlaying = -9, stopped = -9;
        int32_t playingState = 0, pausedState = 0, resumedState = 0, stoppedState = 0;
        int32_t groupsAfterDestroy = -9;
        uint32_t debugFlags = 0;
    } seen;
    int stage = 0, stageFrame = 0;
    rungame::g_frameScript = [&](CInstance* self, int frame) {
        auto next = [&] {
            ++stage;
            stageFrame = frame;
        };
        switch (stage) {
        case 0:
            seen.group = Call(kCreate, self, {1});
            seen.channelA = Call(kPlayIn, self, {seen.group, layerA, 0, 0});
            seen.channelB = Call(kPlayIn, self, {seen.group, layerB, 0, 0});
            seen.plainChannel = Call(kPlayIn, self, {seen.group, plain, 0, 0});
            Call(kStart, self, {seen.group});
            seen.playing = Call(kIsPlaying, self, {seen.group});
            // The overlay draws the group's page every frame until the stop.
            Call(kDebug, self, {seen.group});
            seen.debugFlags = DebugFlags;
            next();
            return false;
        case 1:  // until the group's thread has it playing
            if (GroupState(int32_t(seen.group)) != AL_PLAYING) return false;
            seen.playingState = AL_PLAYING;
            seen.positionEarly = Call(kTrackPos, self, {seen.group});
            next();
            return false;
        case 2:  // a quarter second of frames later the position has moved on
            if (frame - stageFrame < 250) return false;
            seen.positionLater = Call(kTrackPos, self, {seen.group});
            Call(kPause, self, {seen.group});
            next();
            return false;
        case 3:
            if (GroupState(int32_t(seen.group)) != AL_PAUSED && frame - stageFrame < 2000) return false;
            seen.pausedState = GroupState(int32_t(seen.group));
            seen.pausedPlaying = Call(kIsPlaying, self, {seen.group});
            Call(kResume, self, {seen.group});
            next();
            return false;
        case 4:
            if (GroupState(int32_t(seen.group)) != AL_PLAYING && frame - stageFrame < 2000) return false;
            seen.resumedState = GroupState(int32_t(seen.group));
            Call(kStop, self, {seen.group});
            seen.stopped = Call(kIsPlaying, self, {seen.group});
            next();
            return false;
        case 5:
            if (GroupState(int32_t(seen.group)) != AL_STOPPED && frame - stageFrame < 2000) return false;
            seen.stoppedState = GroupState(int32_t(seen.group));
            Call(kDebug, self, {-1});
            Call(kDestroy, self, {seen.group});
            seen.groupsAfterDestroy = COggAudio_SyncGroupCount();
            // A group left running goes with the shut-down.
            Call(kStart, self, {Call(kCreate, self, {0})});
            return true;
        }
        return true;
    };

    ASSERT_EQ(Run(), 0) << output;
    ASSERT_GE(g_refs[kCreate].index, 0);
    EXPECT_EQ(seen.group, 0);
    EXPECT_EQ(seen.channelA, 0);
    EXPECT_EQ(seen.channelB, 1);
    EXPECT_EQ(seen.plainChannel, -1);
    EXPECT_NE(debugLog.find("Error: cannot play uncompressed sounds in a sync group\n"), std::string::npos)
        << debugLog;
    EXPECT_EQ(seen.playing, 1);
    EXPECT_EQ(seen.debugFlags, 32u);
    EXPECT_EQ(DebugFlags, 0u);
    EXPECT_EQ(seen.playingState, AL_PLAYING);
    EXPECT_GE(seen.positionEarly, 0.0);
    EXPECT_GT(seen.positionLater, seen.positionEarly);
    EXPECT_EQ(seen.pausedState, AL_PAUSED);
    EXPECT_EQ(seen.pausedPlaying, 1);  // paused groups still count as playing
    EXPECT_EQ(seen.resumedState, AL_PLAYING);
    EXPECT_EQ(seen.stopped, 0);
    EXPECT_EQ(seen.stoppedState, AL_STOPPED);
    EXPECT_EQ(seen.groupsAfterDestroy, 0);
    EXPECT_EQ(COggAudio_SyncGroupCount(), 0);
    EXPECT_FALSE(ZNOpenAL_IsOpen());
    EXPECT_EQ(debugLog.find("): "), std::string::npos) << debugLog;
}

}  // namespace wiring_audio_sync
