// The frame's audio update through the real start-up and run loop: one
// update per pass of the frame pacer, ahead of that pass's frame, inside the
// profiler's sound marker; none with -noaudio.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <sstream>
#include <string>
#include <vector>

#include "engine/runner/AudioFrame.h"

namespace wiring_audio_frame {

int32_t g_ticks = 0;
std::vector<int32_t> g_ticksAtStep;  // the updates seen by each frame's step

void CountTick() { ++g_ticks; }

void Step(CInstance*, CInstance*) {
    g_ticksAtStep.push_back(g_ticks);
    if (g_ticksAtStep.size() % 3 == 0) rungame::EndGame(0);  // three frames a run
}

class AudioFrameWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_ticks = 0;
        g_ticksAtStep.clear();
        AddObject("o_probe", {{kEventStep, 0, Step}});
        Place(AddRoom("r_main"), "o_probe", 0, 0);
    }
    void TearDown() override {
        Audio_SetHooks(old_);
        RunnerGameTest::TearDown();
    }
    // The audio engine's per-frame update, as the sound layers install it.
    void InstallCounter() {
        AudioHooks h;
        h.audioTick = CountTick;
        old_ = Audio_SetHooks(h);
    }
    // The profile dump's sound marker row ("[SoundTick]" and its figures), empty when none.
    std::string SoundRow(const std::string& dump) {
        std::istringstream lines(dump);
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("[SoundTick]", 0) == 0) return line;
        return "";
    }

    AudioHooks old_;
};

TEST_F(AudioFrameWiring, EveryPassUpdatesOnceBeforeItsFrame) {
    InstallCounter();
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_ticksAtStep, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(g_ticks, 3);  // the pass that ended the game was the last
}

TEST_F(AudioFrameWiring, NoAudioMeansNoUpdate) {
    InstallCounter();
    ASSERT_EQ(Run({"-noaudio"}), 0) << output;
    EXPECT_EQ(g_ticksAtStep, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(g_ticks, 0);
}

TEST_F(AudioFrameWiring, TheProfileShowsOneSoundMarkerPerFrame) {
    desc.header.debugByte = 0;  // a game run for debugging is profiled
    const std::string dump = dir_ + "/profile.txt";
    ASSERT_EQ(Run({"-profiledump", dump, "0"}), 0) << output;
    const std::string row = SoundRow(e2e::ReadFile(dump));
    ASSERT_FALSE(row.empty()) << e2e::ReadFile(dump);
    std::istringstream fields(row.substr(std::string("[SoundTick]").size()));
    double perFrame = -1, perCall = -1, callsPerFrame = -1;
    fields >> perFrame >> perCall >> callsPerFrame;
    EXPECT_EQ(callsPerFrame, 1.0) << row;

    ASSERT_EQ(Run({"-profiledump", dump, "0", "-noaudio"}), 0) << output;
    const std::string quiet = e2e::ReadFile(dump);
    EXPECT_NE(quiet.find("[DoAStep]"), std::string::npos) << quiet;  // the run was profiled
    EXPECT_EQ(SoundRow(quiet), "") << quiet;
}

}  // namespace wiring_audio_frame
