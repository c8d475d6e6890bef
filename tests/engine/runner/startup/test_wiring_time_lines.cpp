// Time lines through the real start-up: a game's Create makes one with the
// time-line built-ins and runs it on its instance by the timeline_*
// variables; the frame's time-line step performs its moments. At speed 0 a
// moment that moves the position has the moments it stepped over performed
// on the next frame, each once.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/code/RunState.h"

namespace wiring_time_lines {

enum Ref { kTimelineAdd, kMomentAddScript, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {{"timeline_add", -7}, {"timeline_moment_add_script", -7}};

struct Seen {
    std::vector<std::vector<int32_t>> moments;  // per Step: the moments performed since the last
    std::vector<double> positions;              // timeline_position at each Step
    int32_t steps = 0;
};
Seen g_seen;
std::vector<int32_t> g_performed;

// Every moment's script: its time (the event context names it); the moment
// at 2 moves the position on to 8.
ScriptValue* Moment(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    g_performed.push_back(EventContext.subtype);
    if (EventContext.subtype == 2) rungame::WriteBuiltIn(self, "timeline_position", 8);
    return result;
}

int32_t g_momentScript = -1;

void RunnerCreate(CInstance* self, CInstance*) {
    const double line = rungame::CallBoundReal(g_refs[kTimelineAdd], self, {});
    for (int t : {2, 4, 6, 8, 10})
        rungame::CallBound(g_refs[kMomentAddScript], self, {line, t, g_momentScript}).Free();
    rungame::WriteBuiltIn(self, "timeline_index", line);
    rungame::WriteBuiltIn(self, "timeline_speed", 0);
    rungame::WriteBuiltIn(self, "timeline_running", 1);
    rungame::WriteBuiltIn(self, "timeline_position", 4);  // a direct change over the moment at 2
}

// The time-line step runs before Step in each frame.
void RunnerStep(CInstance* self, CInstance*) {
    g_seen.moments.push_back(g_performed);
    g_performed.clear();
    g_seen.positions.push_back(rungame::ReadBuiltIn(self, "timeline_position"));
    if (++g_seen.steps == 4) rungame::EndGame(0);
}

class TimeLineWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        g_performed.clear();
        rungame::BindBuiltinRefs(g_refs);
    }
};

TEST_F(TimeLineWiring, AtSpeedZeroTheMomentsAJumpSteppedOverRunOnTheNextFrame) {
    Script("moment", Moment);
    g_momentScript = IndexOf(resources.scripts, "moment");
    AddObject("o_runner", {{kEventCreate, 0, RunnerCreate}, {kEventStep, 0, RunnerStep}});
    Place(AddRoom("r_time"), "o_runner", 0, 0);
    desc.header.lastInstanceId += 1;

    ASSERT_EQ(Run(), 0) << output;
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    using M = std::vector<int32_t>;
    // Frame 1: the change skipped 2, which jumps to 8. Frame 2: what the jump
    // stepped over from 4. Then nothing until the position moves again.
    const std::vector<M> expected = {M{2}, M{4, 6}, M{}, M{}};
    EXPECT_EQ(g_seen.moments, expected);
    EXPECT_EQ(g_seen.positions, (std::vector<double>{8, 8, 8, 8}));
}

}  // namespace wiring_time_lines
