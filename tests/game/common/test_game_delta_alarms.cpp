// The delta-time alarms and the pause protocol in the generated game, through
// the real start-up: instances of the game's own objects, made between
// frames, count their delta alarms down by the dtr the test sets each step,
// fire their Alarm events at the End Step, and park and un-park with paused.
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/FrameFactorSupport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/TranscriptFields.h"

namespace delta_alarms {

using gameharness::GameHarness;
namespace var = game::var;

std::string Num(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", d);
    return text;
}

int32_t Make(const char* object) {
    return int32_t(script::BuiltinReal(nullptr, nullptr, game::builtin::instance_create_depth, 0.0, 0.0, 0.0,
                                       double(Object_FindIndex(object))));
}

CInstance* Find(int32_t id) { return InstanceHash::Find(id); }

// o_end_credits, an o_Delta whose End Step is o_Delta's and which has an
// Alarm event 1, held past its last page: its Step then fades nothing and its
// Alarm 1 only raises the level's end and arms no timer. Its entries start
// from o_Delta's Create, run again after its own.
constexpr const char* kTimer = "o_end_credits";
constexpr const char* kTimerAlarmRow = "tsl_Object_o_end_credits_Alarm_1";
constexpr int32_t kTimerAlarm = 1;

int32_t MakeTimer() {
    const int32_t id = Make(kTimer);
    if (CInstance* self = InstanceHash::Find(id)) {
        script::Value r;
        script::Script(self, self, r, game::row::DeltaCreate);
        script::Set(self, var::stage, 12);
        script::Set(self, var::show, 0);
    }
    return id;
}

struct FireCase {
    double dt, armed;
    int32_t endStep;  // the End Step (1 = the first after arming) that fires
};

// Armed before frame 1 at a steady dt: the alarm fires once, at the End Step
// where the summed dt reaches the armed time, and reads 0 inside its event.
TEST(GameDeltaAlarms, AnAlarmFiresAtTheEndStepWhereTheSummedFrameTimeReachesIt) {
    const FireCase cases[] = {{1, 3, 3}, {0.5, 1, 2}, {3, 5, 2}, {1, 2.5, 3}, {1, 0.5, 1}, {0.25, 1, 4}, {2, 7, 4}};
    for (const FireCase& c : cases) {
        SCOPED_TRACE("dt " + Num(c.dt) + " armed " + Num(c.armed));
        GameHarness harness;
        gametest::UseGameTable(harness);
    gametest::KeepTestFrameFactor(harness);
        gametest::KeepTestFrameFactor(harness);
        int32_t timer = -1;
        harness.WatchEvent(gametest::Row(kTimerAlarmRow), [&](CInstance* self, CInstance*) {
            harness.Report("fired in frame " + std::to_string(harness.FramesStarted() - 1) + " reading " +
                           Num(script::Get(self, var::delta_alarm, kTimerAlarm)));
        });
        harness.beforeFrame = [&](int32_t frame) {
            script::SetGlobal(var::dtr, c.dt);
            if (frame != 1) return;
            timer = MakeTimer();
            CInstance* self = Find(timer);
            if (!self) return harness.Report("no timer");
            script::Set(self, var::delta_alarms, kTimerAlarm + 1);
            script::Set(self, var::delta_alarm, c.armed, kTimerAlarm);
        };
        ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 8), 0) << harness.output;
        EXPECT_EQ(harness.report, "fired in frame " + std::to_string(c.endStep) + " reading 0\n");
    }
}

// What o_Delta's Create leaves, and what each End Step makes of the entries
// and the animation speed, read between frames.
struct EntryCase {
    const char* name;
    double dt;
    double alarms;                 // delta_alarms
    std::vector<double> armed;     // entries 0.. before frame 1
    double imageSpeed;             // delta_image_speed
    std::string rearm;             // what the Alarm event does: "" nothing, "self 10", "next 5", "earlier 5"
    std::vector<std::string> seen;  // after frames 1, 2, 3: entries 0-5 and image_speed
};

std::string Entries(CInstance* self) {
    std::string s;
    for (int32_t i = 0; i < 6; ++i) s += (i ? " " : "") + Num(script::Get(self, var::delta_alarm, i));
    return gametest::Fields({{"delta_alarm", "[" + s + "]"}, {"image_speed", Num(script::Get(self, var::image_speed))}});
}

TEST(GameDeltaAlarms, TheEndStepCountsOnlyItsEntriesAndDerivesTheAnimationSpeed) {
    const EntryCase cases[] = {
        {"entries past delta_alarms and idle or negative ones stay", 1, 2, {0, -1, 4, 0, 0, 6}, 0, "",
         {"delta_alarm=[0 -1 4 0 0 6] image_speed=0", "delta_alarm=[0 -1 4 0 0 6] image_speed=0",
          "delta_alarm=[0 -1 4 0 0 6] image_speed=0"}},
        {"animation follows the frame time", 2, 0, {}, 0.25, "",
         {"delta_alarm=[0 0 0 0 0 0] image_speed=0.5", "delta_alarm=[0 0 0 0 0 0] image_speed=0.5"}},
        {"an alarm its event arms again is not reset", 1, 2, {0, 2}, 0, "self 10",
         {"delta_alarm=[0 1 0 0 0 0] image_speed=0", "delta_alarm=[0 10 0 0 0 0] image_speed=0",
          "delta_alarm=[0 9 0 0 0 0] image_speed=0"}},
        {"a later alarm the event arms counts that End Step", 1, 3, {0, 1}, 0, "next 5",
         {"delta_alarm=[0 10 4 0 0 0] image_speed=0", "delta_alarm=[0 9 3 0 0 0] image_speed=0"}},
        {"an earlier alarm the event arms counts from the next End Step", 1, 2, {0, 1}, 0, "earlier 5",
         {"delta_alarm=[5 10 0 0 0 0] image_speed=0", "delta_alarm=[4 9 0 0 0 0] image_speed=0"}},
        {"delta_alarms raised by the event is read again", 1, 2, {0, 1, 0, 0, 3}, 0, "more",
         {"delta_alarm=[0 0 0 0 2 0] image_speed=0", "delta_alarm=[0 0 0 0 1 0] image_speed=0"}},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness harness;
        gametest::UseGameTable(harness);
    gametest::KeepTestFrameFactor(harness);
        gametest::KeepTestFrameFactor(harness);
        int32_t timer = -1;
        harness.WatchEvent(gametest::Row(kTimerAlarmRow), [&](CInstance* self, CInstance*) {
            const int32_t own = kTimerAlarm, later = kTimerAlarm + 1, earlier = kTimerAlarm - 1;
            if (c.rearm == "self 10") script::Set(self, var::delta_alarm, 10, own);
            if (c.rearm == "next 5") script::Set(self, var::delta_alarm, 10, own), script::Set(self, var::delta_alarm, 5, later);
            if (c.rearm == "earlier 5")
                script::Set(self, var::delta_alarm, 10, own), script::Set(self, var::delta_alarm, 5, earlier);
            if (c.rearm == "more") script::Set(self, var::delta_alarms, 5);
        });
        harness.beforeFrame = [&](int32_t frame) {
            script::SetGlobal(var::dtr, c.dt);
            if (frame == 1) {
                timer = MakeTimer();
                CInstance* self = Find(timer);
                if (!self) return harness.Report("no timer");
                // What o_Delta's Create left: twelve idle entries, none counted, no animation.
                std::string made;
                for (int32_t i = 0; i < script::kDeltaAlarmCount; ++i)
                    made += Num(script::Get(self, var::delta_alarm, i));
                harness.Report("made " + gametest::Fields({{"delta_alarm", "[" + made + "]"},
                                                          {"delta_alarms", Num(script::Get(self, var::delta_alarms))},
                                                          {"delta_image_speed",
                                                           Num(script::Get(self, var::delta_image_speed))}}));
                script::Set(self, var::delta_alarms, c.alarms);
                for (size_t i = 0; i < c.armed.size(); ++i) script::Set(self, var::delta_alarm, c.armed[i], int32_t(i));
                script::Set(self, var::delta_image_speed, c.imageSpeed);
                script::Set(self, var::image_speed, 7);  // overwritten at every End Step
            } else if (frame >= 2 && size_t(frame - 2) < c.seen.size()) {
                harness.Report(Entries(Find(timer)));
            }
        };
        ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), int32_t(c.seen.size()) + 1), 0) << harness.output;
        std::string expected = "made delta_alarm=[000000000000] delta_alarms=0 delta_image_speed=0\n";
        for (const std::string& line : c.seen) expected += line + "\n";
        EXPECT_EQ(harness.report, expected);
    }
}

// An Alarm event that destroys its instance ends the End Step: a later alarm
// due in the same End Step does not fire.
TEST(GameDeltaAlarms, TheEndStepStopsOnceAnAlarmDestroyedItsInstance) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "kept");
        GameHarness harness;
        gametest::UseGameTable(harness);
    gametest::KeepTestFrameFactor(harness);
        gametest::KeepTestFrameFactor(harness);
        harness.WatchEvent(gametest::Row("tsl_Object_o_coin_Alarm_0"), [&](CInstance* self, CInstance*) {
            harness.Report("alarm 0");
            if (destroy) script::BuiltinReal(self, self, game::builtin::instance_destroy);
        });
        harness.WatchEvent(gametest::Row("tsl_Object_o_coin_Alarm_1"), [&](CInstance*, CInstance*) {
            harness.Report("alarm 1");
        });
        harness.beforeFrame = [&](int32_t frame) {
            script::SetGlobal(var::dtr, 1.0);
            if (frame != 1) return;
            CInstance* self = Find(Make("o_coin"));
            if (!self) return harness.Report("no coin");
            script::ScriptReal(self, self, game::row::DeltaCreate);
            script::Set(self, var::delta_alarms, 2);
            script::Set(self, var::delta_alarm, 1, 0);
            script::Set(self, var::delta_alarm, 1, 1);
            // Its blinking already begun, the coin's own alarm 0 leaves alarm 1 as set.
            script::Set(self, var::blink, 1);
        };
        ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 3), 0) << harness.output;
        EXPECT_EQ(harness.report, destroy ? "alarm 0\n" : "alarm 0\nalarm 1\n");
    }
}

// The animated level objects take the same End Step from o_LevelObject_Anim.
TEST(GameDeltaAlarms, AnimatedLevelObjectsCountTheirAlarmsAtTheirParentsEndStep) {
    GameHarness harness;
    gametest::UseGameTable(harness);
    gametest::KeepTestFrameFactor(harness);
    int32_t block = -1;
    harness.beforeFrame = [&](int32_t frame) {
        script::SetGlobal(var::dtr, 1.5);
        if (frame == 1) {
            CInstance* self = Find(block = Make("o_dungeon_big_2x2_01"));
            if (!self) return harness.Report("no block");
            script::ScriptReal(self, self, game::row::DeltaCreate);
            script::Set(self, var::delta_alarms, 1);
            script::Set(self, var::delta_alarm, 4, 0);
            script::Set(self, var::delta_image_speed, 0.2);
        } else if (frame >= 2) {
            CInstance* self = Find(block);
            harness.Report(Num(script::Get(self, var::delta_alarm, 0)) + " " + Num(script::Get(self, var::image_speed)));
        }
    };
    ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 4), 0) << harness.output;
    EXPECT_EQ(harness.report, "2.5 0.3\n1 0.3\n0 0.3\n");
}

// More entries counted than the array holds is the runtime's array error.
TEST(GameDeltaAlarms, CountingPastTheTwelveEntriesIsTheArrayError) {
    GameHarness harness;
    gametest::UseGameTable(harness);
    gametest::KeepTestFrameFactor(harness);
    harness.beforeFrame = [&](int32_t frame) {
        script::SetGlobal(var::dtr, 1.0);
        if (frame == 1) script::Set(Find(MakeTimer()), var::delta_alarms, 13);
    };
    EXPECT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 3), 1) << harness.output;
    EXPECT_NE(harness.output.find("index out of bounds request 0,12"), std::string::npos) << harness.output;
    EXPECT_NE(harness.output.find("tsl_Script_DeltaEndStep"), std::string::npos) << harness.output;
}

}  // namespace delta_alarms
