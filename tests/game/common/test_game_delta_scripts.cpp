// The game's shared delta-time and pause scripts, run from the generated code
// table's script rows with the game's variable references, on a small
// writer-made game whose timed object is a child of o_Delta.
#include "tests/engine/runner/startup/RunnerGame.h"

#include "engine/runner/Events.h"
#include "game/common/GameScript.h"

void tsl_Object_o_Delta_Create_0(CInstance* self, CInstance* other);
void tsl_Object_o_Delta_Step_2(CInstance* self, CInstance* other);

namespace delta_scripts {

using namespace script;
namespace var = game::var;

struct Seen {
    int step = 0;
    int alarmStep = 0, alarmRuns = 0;
    std::vector<double> alarm0, saved0, imageSpeed, pauseStarted;
    std::vector<bool> paused;
    double dtr = -1, seconds = -1;
};
Seen g_seen;
int g_pauseFrom = 0, g_pauseTo = 0;
int g_endAt = 8;

void TimerCreate(CInstance* self, CInstance* other) {
    Event_InheritedDirect(self, other);  // o_Delta's Create
    SetGlobal(var::dtr, 1.0);
    SetGlobal(var::qf_speed, 60.0);
    WriteGlobalReal(var::paused.slot, 0.0);
    WriteReal(self, var::pause_started.slot, 0.0);
    WriteReal(self, var::delta_alarms.slot, 1.0);
    WriteReal(self, var::delta_image_speed.slot, 0.25);
    WriteReal(self, var::delta_alarm.slot, 3.0, 0);
}

void TimerStep(CInstance* self, CInstance* other) {
    ++g_seen.step;
    const bool pause = g_seen.step >= g_pauseFrom && g_seen.step < g_pauseTo;
    WriteGlobalReal(var::paused.slot, pause ? 1.0 : 0.0);
    ScriptReal(self, other, game::row::PauseStep);
    g_seen.paused.push_back(Paused());
    g_seen.dtr = Dtr();
    g_seen.seconds = Seconds(2.0);
    g_seen.alarm0.push_back(Get(self, var::delta_alarm, 0));
    g_seen.saved0.push_back(ReadReal(self, var::pause_alarm0.slot));
    g_seen.imageSpeed.push_back(ReadReal(self, var::image_speed.slot));
    g_seen.pauseStarted.push_back(ReadReal(self, var::pause_started.slot));
    if (g_seen.step >= g_endAt) rungame::EndGame(0);
}

void TimerAlarm0(CInstance*, CInstance*) {
    ++g_seen.alarmRuns;
    g_seen.alarmStep = g_seen.step;
}

class DeltaScriptsGame : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        rungame::g_variableRefs = g_GameVariableRefs;
        rungame::g_builtinRefs = g_GameBuiltinRefs;
        rungame::g_linkVariableCount = kGameVariableCount;
        // The game's script rows at their own indices.
        for (int32_t r = 0; r < kGameScriptRows; ++r)
            Script(std::string(g_GameCodeTable[r].name).substr(11), g_GameCodeTable[r].script);
        AddObject("o_Delta", {{kEventCreate, 0, tsl_Object_o_Delta_Create_0}, {kEventStep, 2, tsl_Object_o_Delta_Step_2}});
        ObjectDesc& timer = AddObject("o_timer", {{kEventCreate, 0, TimerCreate}, {kEventStep, 0, TimerStep}});
        timer.parent = ResourceRef("o_Delta");
        On(timer, 2, 0, Event("tsl_Object_o_timer_Alarm_0", TimerAlarm0));
        Place(AddRoom("r_timer"), "o_timer", 0, 0);
    }
};

TEST_F(DeltaScriptsGame, AlarmRunsAfterItsTimeInGameSteps) {
    g_endAt = 5;
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_seen.alarmRuns, 1);
    EXPECT_EQ(g_seen.alarmStep, 3);
    ASSERT_GE(g_seen.imageSpeed.size(), 2u);
    EXPECT_NEAR(g_seen.imageSpeed[1], 0.25, 1e-6);  // delta_image_speed x dtr
    EXPECT_EQ(g_seen.dtr, 1.0);
    EXPECT_EQ(g_seen.seconds, 120.0);
    EXPECT_FALSE(g_seen.paused[0]);
}

// Steps 2 and 3 are paused: the first paused step saves the entry and holds
// it at -1; the first unpaused one puts it back, and the alarm runs two
// steps later than it would have.
TEST_F(DeltaScriptsGame, ThePauseStepFreezesAndThawsTheAlarms) {
    g_pauseFrom = 2;
    g_pauseTo = 4;
    g_endAt = 7;
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_GE(g_seen.alarm0.size(), 5u);
    EXPECT_EQ(g_seen.alarm0[1], -1.0);
    EXPECT_TRUE(g_seen.paused[1]);
    EXPECT_FALSE(g_seen.paused[3]);
    EXPECT_EQ(g_seen.saved0[1], 2.0);
    EXPECT_EQ(g_seen.pauseStarted[1], 1.0);
    EXPECT_EQ(g_seen.alarm0[2], -1.0);
    EXPECT_NEAR(g_seen.imageSpeed[2], 0.0, 1e-9);
    EXPECT_EQ(g_seen.alarm0[3], 2.0);
    EXPECT_EQ(g_seen.pauseStarted[3], 0.0);
    EXPECT_EQ(g_seen.alarmStep, 5);
    EXPECT_EQ(g_seen.alarmRuns, 1);
}

}  // namespace delta_scripts
