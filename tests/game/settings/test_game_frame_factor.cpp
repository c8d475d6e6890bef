// The frame-time factor through the real start-up: the controller's Begin
// Step turns each frame's delta_time into dtr, capped at 3 and without a
// lower bound, and every later event of the frame sees the new value.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"

namespace frame_factor {

using gameharness::GameHarness;
namespace var = game::var;

std::string Num(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", d);
    return text;
}

struct FactorCase {
    uint64_t micros;  // every frame's delta_time
    double dtr;
};

// A steady frame time through a run: in frame 3 the controller's Begin Step
// reads it as delta_time, and the End Step that follows sees dtr from it.
TEST(GameFrameFactor, TheBeginStepGivesTheFrameTimeInSixtiethsCappedAtThree) {
    const FactorCase cases[] = {{16667, 1.00002}, {33333, 1.99998}, {50000, 3.0},  {50001, 3.0},    {250000, 3.0},
                                {0, 0.0},         {8333, 0.49998},  {1, 0.00006}, {49999, 2.99994}};
    for (const FactorCase& c : cases) {
        SCOPED_TRACE("delta_time " + std::to_string(c.micros));
        GameHarness harness;
        gametest::UseGameTable(harness);
        harness.SetStepTime(c.micros);
        bool endStepSeen = false;
        auto frameNow = [&] { return harness.FramesStarted() - 1; };
        harness.WatchEvent(game::event::o_MainController_Step_1, [&](CInstance* self, CInstance*) {
            if (frameNow() == 3) harness.Report("delta_time " + Num(script::Get(self, var::delta_time)));
        });
        // The controller's End Step is its parent's; the first of the frame reports.
        harness.WatchEvent(game::event::o_Delta_Step_2, [&](CInstance*, CInstance*) {
            if (frameNow() != 3 || endStepSeen) return;
            endStepSeen = true;
            harness.Report("dtr " + Num(script::GetGlobal(var::dtr)));
        });
        ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 5), 0) << harness.output;
        EXPECT_EQ(harness.report, "delta_time " + std::to_string(c.micros) + "\ndtr " + Num(c.dtr) + "\n");
    }
}

// Before its first Begin Step the factor is the creation's 1, whatever the
// first frame will take; from then on each frame has its own.
TEST(GameFrameFactor, TheFactorIsOneUntilTheFirstBeginStep) {
    GameHarness harness;
    gametest::UseGameTable(harness);
    harness.SetStepTime(40000);
    harness.beforeFrame = [&](int32_t frame) {
        if (frame <= 3) harness.Report("before frame " + std::to_string(frame) + ": " + Num(script::GetGlobal(var::dtr)));
    };
    ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 4), 0) << harness.output;
    EXPECT_EQ(harness.report.substr(0, harness.report.find('\n') + 1), "before frame 0: 1\n");
    EXPECT_NE(harness.report.find("before frame 3: 2.4\n"), std::string::npos) << harness.report;
}

}  // namespace frame_factor
