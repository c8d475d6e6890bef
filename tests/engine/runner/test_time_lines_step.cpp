// The frame's time-line step on a running game: moments performed as the
// position passes them, for positive, zero and negative speeds, with and
// without looping, each moment once.
#include "engine/runner/TimeLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptValue.h"
#include "tests/engine/runner/FrameGameSupport.h"

namespace time_lines_step {

using frametest::g_log;

// A moment's script logs the moment's time (the event context names it).
float g_jumpTo = -1.0f;
// The one script serves all four moments, so the subtype tells them apart: the moment at 3 logs
// "m3". That moment alone can also jump, by writing the position of the instance it runs for while
// the step is still under way. A negative g_jumpTo turns the jump off.
ScriptValue* Moment(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    g_log.push_back("m" + std::to_string(EventContext.subtype));
    if (g_jumpTo >= 0.0f && EventContext.subtype == 3) self->pathTimeline->timeline_position = g_jumpTo;
    return result;
}
const ScriptTableEntry kScriptRow{"moment", Moment, nullptr};
// The moments don't go through this table: MakeRunner ties kScriptRow to their script record
// directly. One empty row is enough for the fixture.
const ScriptTableEntry kRows[] = {{"none", nullptr, nullptr}};

// Both vectors are indexed by the same step and the loop runs to moments.size(), so positions
// needs an entry for each step.
struct StepCase {
    const char* name;
    float position;
    float speed;
    bool loops;
    std::vector<std::vector<std::string>> moments;  // per step
    std::vector<float> positions;                   // after each step
};

class TimeLineStepTest : public frametest::GameFixture {
protected:
    const ScriptTableEntry* Rows() const override { return kRows; }
    int32_t RowCount() const override { return 1; }

    // A time line with moments at 0, 1, 3 and 5 and one instance running it.
    CInstance* MakeRunner() {
        // The global outlives a test, so a jump left over from another one is switched off here.
        // Tests that want a jump set it after this call.
        g_jumpTo = -1.0f;
        const int32_t script = Script_New();
        Script_Get(script)->compiledRow = &kScriptRow;
        line_ = TimeLine_New();
        for (int32_t t : {0, 1, 3, 5}) TimeLine_Get(line_)->AddMomentScript(t, script);
        // The object has no events of its own, so only moments write to g_log.
        MakeRooms(MakeObject({}), {{0.0f, 0.0f}});
        Start();
        return Nth(0);
    }
    // Puts the instance into a known state whatever ran before. The previous position is set equal
    // to the position, so the next step sees no gap to catch up on; a test that wants a gap
    // changes timeline_position afterwards. The loop flag is cleared as well as set because the
    // cases reuse one instance.
    void Run(CInstance* instance, float position, float speed, bool loops) {
        InstancePathTimeline* record = instance->EnsurePathTimeline();
        record->timeline_index = line_;
        record->timeline_position = position;
        record->timelinePositionPrevious = position;
        record->timeline_speed = speed;
        instance->instanceFlags |= kInstanceTimelineRunning;
        if (loops) instance->instanceFlags |= kInstanceTimelineLoops;
        else instance->instanceFlags &= ~kInstanceTimelineLoops;
    }
    int32_t line_ = -1;
};

TEST_F(TimeLineStepTest, MomentsRunOnceAsThePositionPassesThem) {
    CInstance* instance = MakeRunner();
    ASSERT_NE(instance, nullptr);
    using M = std::vector<std::string>;
    // A step performs the moments from its starting position, included, up to its new position,
    // excluded. At speed 2.5 from 0 that is 0 and 1, then 3 for 2.5 to 5, and 5 itself only in the
    // third step. Backwards works alike: from 3 at speed -1 the first step runs m3 and stops at 2.
    // Looping drops the overshoot: 4 + 2 passes the last moment at 5 and lands on 0, not 1, while
    // 1 - 2 lands on 5. All positions are exact in single precision, so they are compared for
    // equality.
    const StepCase cases[] = {
        {"speed 1", 0.0f, 1.0f, false, {{"m0"}, {"m1"}, {}, {"m3"}}, {1.0f, 2.0f, 3.0f, 4.0f}},
        {"speed 2.5 steps over moments", 0.0f, 2.5f, false, {{"m0", "m1"}, {"m3"}, {"m5"}, {}}, {2.5f, 5.0f, 7.5f, 10.0f}},
        {"past the end without looping", 4.0f, 2.0f, false, {{"m5"}, {}, {}}, {6.0f, 8.0f, 10.0f}},
        {"past the end looping", 4.0f, 2.0f, true, {{"m5"}, {"m0", "m1"}, {"m3"}}, {0.0f, 2.0f, 4.0f}},
        {"speed -1", 3.0f, -1.0f, false, {{"m3"}, {}, {"m1"}, {"m0"}, {}}, {2.0f, 1.0f, 0.0f, -1.0f, -2.0f}},
        {"speed -2 looping", 1.0f, -2.0f, true, {{"m1", "m0"}, {"m5"}, {"m3"}}, {5.0f, 3.0f, 1.0f}},
        {"speed -1.5", 5.0f, -1.5f, false, {{"m5"}, {"m3"}, {"m1"}, {"m0"}}, {3.5f, 2.0f, 0.5f, -1.0f}},
        {"speed 0 stands still", 3.0f, 0.0f, false, {{}, {}}, {3.0f, 3.0f}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        Run(instance, c.position, c.speed, c.loops);
        for (size_t step = 0; step < c.moments.size(); ++step) {
            g_log.clear();
            Runner_TimeLineStep();
            EXPECT_EQ(g_log, M(c.moments[step])) << "step " << step;
            EXPECT_EQ(Instance_GetTimelinePosition(instance), c.positions[step]) << "step " << step;
        }
    }
}

// With the mark at 0 and the position at 4, a step at speed 0 runs 0, 1 and 3; 5 is not reached.
// The step then moves the mark to 4, which is why the second one finds nothing.
TEST_F(TimeLineStepTest, SpeedZeroPerformsWhatADirectChangeSkippedAndOnlyOnce) {
    CInstance* instance = MakeRunner();
    ASSERT_NE(instance, nullptr);
    Run(instance, 0.0f, 0.0f, false);
    instance->pathTimeline->timeline_position = 4.0f;  // game code jumps ahead
    g_log.clear();
    Runner_TimeLineStep();
    EXPECT_EQ(g_log, (std::vector<std::string>{"m0", "m1", "m3"}));
    EXPECT_EQ(Instance_GetTimelinePosition(instance), 4.0);
    g_log.clear();
    Runner_TimeLineStep();
    EXPECT_TRUE(g_log.empty());

    // Stopping a running time line performs nothing again that the last step performed.
    Run(instance, 0.0f, 1.0f, false);
    g_log.clear();
    Runner_TimeLineStep();
    Runner_TimeLineStep();
    EXPECT_EQ(g_log, (std::vector<std::string>{"m0", "m1"}));
    // Two steps at speed 1 have brought the position to 2. The stop must not run m1 again,
    // although it lies just behind.
    instance->pathTimeline->timeline_speed = 0.0f;
    g_log.clear();
    Runner_TimeLineStep();
    Runner_TimeLineStep();
    // The streamed message is evaluated only when the expectation fails, that is when the log has
    // an entry, so front() is never called on an empty vector.
    EXPECT_TRUE(g_log.empty()) << g_log.front();
    EXPECT_EQ(Instance_GetTimelinePosition(instance), 2.0);
}

// At speed 0 a moment that jumps leaves the step's own position as the mark:
// the next step runs the moments the jump stepped over, each once.
TEST_F(TimeLineStepTest, AtSpeedZeroTheMomentsAJumpSteppedOverRunNextStep) {
    CInstance* instance = MakeRunner();
    ASSERT_NE(instance, nullptr);
    Run(instance, 0.0f, 0.0f, false);
    instance->pathTimeline->timeline_position = 4.0f;
    // The first step covers 0 to 4, and its last moment moves the position to 10. The mark stays
    // at 4, so the second step covers 4 to 10 and finds m5. Were the mark taken from the jumped
    // position, m5 would be lost.
    g_jumpTo = 10.0f;  // the moment at 3 jumps to 10
    g_log.clear();
    Runner_TimeLineStep();
    EXPECT_EQ(g_log, (std::vector<std::string>{"m0", "m1", "m3"}));
    EXPECT_EQ(Instance_GetTimelinePosition(instance), 10.0);
    g_jumpTo = -1.0f;
    g_log.clear();
    Runner_TimeLineStep();
    EXPECT_EQ(g_log, (std::vector<std::string>{"m5"}));
    g_log.clear();
    Runner_TimeLineStep();
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(Instance_GetTimelinePosition(instance), 10.0);
}

TEST_F(TimeLineStepTest, AMomentThatSetsThePositionStopsThatStepsAdvance) {
    CInstance* instance = MakeRunner();
    ASSERT_NE(instance, nullptr);
    Run(instance, 3.0f, 1.0f, false);
    // The step starts at 3 and would end at 4, but the moment's own value wins: the position is 1
    // afterwards, not 2 or 4. The next step starts from there and runs m1, without performing the
    // moments between 3 and 1 on the way back.
    g_jumpTo = 1.0f;
    g_log.clear();
    Runner_TimeLineStep();
    EXPECT_EQ(g_log, (std::vector<std::string>{"m3"}));
    EXPECT_EQ(Instance_GetTimelinePosition(instance), 1.0);
    g_jumpTo = -1.0f;
    g_log.clear();
    Runner_TimeLineStep();
    EXPECT_EQ(g_log, (std::vector<std::string>{"m1"}));
}

TEST_F(TimeLineStepTest, NothingRunsWhileARoomChangeIsPendingOrTheTimeLineIsPaused) {
    CInstance* instance = MakeRunner();
    ASSERT_NE(instance, nullptr);
    Run(instance, 0.0f, 1.0f, false);
    instance->instanceFlags &= ~kInstanceTimelineRunning;
    Runner_TimeLineStep();
    EXPECT_EQ(Instance_GetTimelinePosition(instance), 0.0);
    instance->instanceFlags |= kInstanceTimelineRunning;
    // Any room index counts as a pending change, even 0, the first room. The time line is running
    // again and stands on the moment at 0, so m0 would be logged if the step did not hold back.
    PendingRoom = 0;
    g_log.clear();
    Runner_TimeLineStep();
    // Put back at once, since the global would otherwise carry the pending change beyond this
    // test.
    PendingRoom = kPendingRoomNone;
    EXPECT_TRUE(g_log.empty());
}

}  // namespace time_lines_step
