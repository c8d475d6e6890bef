// The frame's audio update and the stop of every legacy sound: the sound
// layers' operations in order, nothing with -noaudio, the profiler's sound
// marker around the update, and one update per pass of the real frame pacer.
#include "engine/runner/AudioFrame.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/code/RunState.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/CommandLine.h"
#include "engine/runner/Profiler.h"
#include "engine/runner/RunLoop.h"
#include "engine/sound/LegacySoundTable.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace audio_frame {

// What the installed operations saw, in order: L legacy tick, A audio tick,
// sN stop of wave slot N, M the music stop.
std::string g_log;
int32_t g_markerDepth = -1;  // the profiler's stack depth the audio tick saw

void LegacyTick() { g_log += 'L'; }
void AudioTick() {
    g_log += 'A';
    g_markerDepth = Profiler::StackDepth();
}
void StopWave(int32_t slot) { g_log += "s" + std::to_string(slot); }
void StopMusic() { g_log += 'M'; }

AudioHooks AllHooks() {
    AudioHooks h;
    h.legacyTick = LegacyTick;
    h.audioTick = AudioTick;
    h.stopWave = StopWave;
    h.stopMusic = StopMusic;
    return h;
}

// The profiler's node for the sound marker (group 6, id 17); null when none.
const ProfilerNode* SoundMarker() {
    const uint32_t word = (6u << 28) + 17u;
    for (int32_t i = 0; i < Profiler::NodeCount(); ++i)
        if (Profiler::Node(i)->idWord == word) return Profiler::Node(i);
    return nullptr;
}

class AudioFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        runnertest::UseFakeClock(10);
        g_log.clear();
        g_markerDepth = -1;
        noAudio_ = Runner_Settings().noAudio;
        Runner_Settings().noAudio = false;
        old_ = Audio_SetHooks(AllHooks());
        Wave_Clear();
    }
    void TearDown() override {
        Audio_SetHooks(old_);
        Runner_Settings().noAudio = noAudio_;
        Wave_Clear();
        Profiler::Free();
        RunState = 0;
        runnertest::UseSystemClock();
    }
    // Wave slots 0 .. n-1, in use.
    static void MakeSlots(int32_t n) {
        for (int32_t i = 0; i < n; ++i) ASSERT_EQ(Wave_NewSlot(0), i);
    }

    AudioHooks old_;
    bool noAudio_ = false;
};

TEST_F(AudioFrameTest, FrameUpdateTicksTheLegacyLayerThenTheAudioEngine) {
    struct Case {
        const char* title;
        bool legacy;  // the legacy hardware exists
        bool noAudio;
        const char* log;
    };
    const Case cases[] = {
        {"both layers", true, false, "LA"},
        {"no legacy hardware", false, false, "A"},
        {"audio off", true, true, ""},
        {"audio off, no legacy hardware", false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        g_log.clear();
        AudioHooks h = AllHooks();
        if (!c.legacy) h.legacyTick = nullptr;
        Audio_SetHooks(h);
        Runner_Settings().noAudio = c.noAudio;
        Audio_FrameUpdate();
        EXPECT_EQ(g_log, c.log);
    }
}

TEST_F(AudioFrameTest, StopAllStopsEverySlotInIndexOrderThenTheMusic) {
    struct Case {
        const char* title;
        int32_t slots;
        int32_t freed;  // a slot given back before the stop, -1 none
        bool noAudio;
        const char* log;
    };
    const Case cases[] = {
        {"three slots in use", 3, -1, false, "s0s1s2M"},
        {"a free slot is stopped too", 3, 1, false, "s0s1s2M"},
        {"no slots: the music still stops", 0, -1, false, "M"},
        {"audio off", 3, -1, true, ""},
        {"audio off, no slots", 0, -1, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Wave_Clear();
        MakeSlots(c.slots);
        if (c.freed >= 0) Wave_FreeSlot(c.freed);
        g_log.clear();
        Runner_Settings().noAudio = c.noAudio;
        Wave_StopAll();
        EXPECT_EQ(g_log, c.log);
    }
}

TEST_F(AudioFrameTest, WithoutSoundLayersNothingIsCalled) {
    Audio_SetHooks(AudioHooks{});
    MakeSlots(2);
    Audio_FrameUpdate();
    Wave_StopAll();
    EXPECT_EQ(g_log, "");
}

TEST_F(AudioFrameTest, TheUpdateRunsInsideTheSoundMarkerWhileProfiling) {
    Profiler::Init(nullptr, 0);
    Profiler::SetActive(true);
    Profiler::BeginFrame();
    const int32_t depth = Profiler::StackDepth();
    Audio_FrameUpdate();
    EXPECT_EQ(g_markerDepth, depth + 1);
    EXPECT_EQ(Profiler::StackDepth(), depth);  // closed again
    Audio_FrameUpdate();
    Profiler::EndFrame();
    const ProfilerNode* marker = SoundMarker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->calls, 2u);
}

TEST_F(AudioFrameTest, AudioOffOpensNoMarker) {
    Runner_Settings().noAudio = true;
    Profiler::Init(nullptr, 0);
    Profiler::SetActive(true);
    Profiler::BeginFrame();
    Audio_FrameUpdate();
    Profiler::EndFrame();
    EXPECT_EQ(SoundMarker(), nullptr);
    EXPECT_EQ(g_log, "");
}

TEST_F(AudioFrameTest, EveryPassOfTheFramePacerUpdatesOnce) {
    Profiler::Init(nullptr, 0);
    Profiler::SetActive(true);
    RunState = 0;  // no game running: the pass ends after the pacing
    std::string expected;
    for (int pass = 1; pass <= 3; ++pass) {
        TimingWait();
        expected += "LA";
        EXPECT_EQ(g_log, expected) << "pass " << pass;
    }
    const ProfilerNode* marker = SoundMarker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->calls, 3u);
}

}  // namespace audio_frame
