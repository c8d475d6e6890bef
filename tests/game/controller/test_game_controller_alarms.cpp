// The controller's delta-time alarms through the real start-up: arming,
// re-arming and counting down by each frame's dtr, the pause holding them,
// and the job of alarms 0 to 3, 5 and 6: the leaderboard retries, the flags,
// the rank reveal of a tournament round and the chain of a run's end screens.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/steam/Steam.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/engine/steam/SteamFakeSupport.h"
#include "tests/engine/steam/SteamIdFileSupport.h"
#include "tests/game/controller/ControllerAlarmSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace controller_alarms {

using alarmtest::AlarmRun;
using alarmtest::Ctl;
using alarmtest::Num;
using alarmtest::SetCtl;
namespace var = game::var;

constexpr int32_t kDaily = game::object::o_Daily;
constexpr int32_t kUnlockLock = game::object::o_unlock_lock;
constexpr int32_t kMenuGenerator = game::object::o_MainMenuGenerator;

// A daily-score object that waits for the alarm: made in a console build of
// a platform without console services, whose Create neither posts the run
// nor ends the object (a build without Steam would end it at once).
double MakeWaitingDaily(CInstance* ctl) {
    script::SetGlobal(var::drm_free, 0);
    script::SetGlobal(var::os_console, 1);
    return script::BuiltinReal(ctl, ctl, game::builtin::instance_create_depth, 0, 0, 0, kDaily);
}

// The flags alarms 1 to 3 set back to 1.
std::vector<const VariableRefEntry*> FlagsOf(int32_t alarm) {
    switch (alarm) {
        case 1: return {&var::show_fps};
        case 2: return {&var::switch_menu_item};
        case 3: return {&var::switch_menu_item_x, &var::switch_log_page};
        default: return {};
    }
}

struct CountdownCase {
    int32_t alarm;
    double armed;                 // stored in frame 2
    uint64_t stepMicros;          // every frame's time
    std::vector<double> remaining;  // the entry seen before frames 3, 4, ...
    int32_t firesIn;              // the frame whose End Step runs the alarm
};

// An armed entry loses the frame's dtr at every End Step and runs its alarm
// in the step it reaches 0, leaving 0; the flag of the alarm is 1 from then on.
TEST(GameControllerAlarms, AnArmedAlarmCountsDownByDtrAndRunsItsJobOnce) {
    const CountdownCase cases[] = {
        {1, 3, 25000, {1.5}, 3},                 // dtr 1.5
        {1, 1, 50000, {}, 2},                    // dtr 3: the first step
        {2, 2, 16667, {0.99998}, 3},             // dtr 1.00002: two steps
        {2, 21, 50000, {18, 15, 12, 9, 6, 3}, 8},  // the menu repeat at dtr 3
        {3, 36, 50000, {33, 30, 27, 24, 21, 18, 15, 12, 9, 6, 3}, 13},
        {3, 0.5, 8000, {0.02}, 3},               // dtr 0.48: past 0 in the second step
    };
    for (const CountdownCase& c : cases) {
        SCOPED_TRACE("alarm " + std::to_string(c.alarm) + " armed " + Num(c.armed) + " at " +
                     std::to_string(c.stepMicros) + " us");
        AlarmRun run;
        run.harness.SetStepTime(c.stepMicros);
        run.WatchRow(game::row::MainControllerAlarm0 + c.alarm, "alarm " + std::to_string(c.alarm));
        run.harness.At(2, [&] {
            // While the menu scene's generator lives, the menu upkeep opens
            // the repeat flags itself as soon as no direction is pushed:
            // without it only the alarm can set them.
            if (c.alarm == 2 || c.alarm == 3) {
                CInstance* ctl = alarmtest::Controller();
                script::Value r;
                script::Builtin(ctl, ctl, r, game::builtin::instance_destroy, kMenuGenerator);
            }
            for (const VariableRefEntry* flag : FlagsOf(c.alarm)) SetCtl(*flag, 0);
            SetCtl(var::delta_alarm, c.armed, c.alarm);
        });
        run.harness.beforeFrame = [&](int32_t frame) {
            if (frame < 3) return;
            std::string line = "before " + std::to_string(frame) + ": " + Num(Ctl(var::delta_alarm, c.alarm));
            for (const VariableRefEntry* flag : FlagsOf(c.alarm)) line += " " + Num(Ctl(*flag));
            run.harness.Report(line);
        };
        const int32_t frames = c.firesIn + 3;
        const std::string report = run.Run(frames);
        std::string expected;
        const std::string zeros = FlagsOf(c.alarm).size() == 2 ? " 0 0" : " 0";
        const std::string ones = FlagsOf(c.alarm).size() == 2 ? " 1 1" : " 1";
        for (size_t i = 0; i < c.remaining.size(); ++i)
            expected += "before " + std::to_string(3 + i) + ": " + Num(c.remaining[i]) + zeros + "\n";
        expected += std::to_string(c.firesIn) + ": alarm " + std::to_string(c.alarm) + "\n";
        for (int32_t frame = c.firesIn + 1; frame <= frames; ++frame)
            expected += "before " + std::to_string(frame) + ": 0" + ones + "\n";
        EXPECT_EQ(report, expected);
    }
}

// A new value stored in a running alarm replaces what was left of it.
TEST(GameControllerAlarms, StoringAValueReArmsARunningAlarm) {
    AlarmRun run;
    run.harness.SetStepTime(50000);  // dtr 3
    run.WatchRow(game::row::MainControllerAlarm2, "alarm 2");
    run.harness.At(2, [] { SetCtl(var::delta_alarm, 12, 2); });  // would run in frame 5
    run.harness.At(4, [&] {
        run.harness.Report("left before 4: " + Num(Ctl(var::delta_alarm, 2)));
        SetCtl(var::delta_alarm, 12, 2);
    });
    EXPECT_EQ(run.Run(10), "left before 4: 6\n7: alarm 2\n");
}

// Entries 7 to 11 are not counted for the controller: it counts seven.
TEST(GameControllerAlarms, EntriesFromSevenOnNeverRun) {
    AlarmRun run;
    for (int32_t n = 0; n < 7; ++n) run.WatchRow(game::row::MainControllerAlarm0 + n, "alarm " + std::to_string(n));
    run.harness.At(2, [] {
        for (int32_t i = 7; i < 12; ++i) SetCtl(var::delta_alarm, 1, i);
    });
    run.harness.At(5, [&] {
        std::string line = "counted " + Num(Ctl(var::delta_alarms)) + ", left";
        for (int32_t i = 7; i < 12; ++i) line += " " + Num(Ctl(var::delta_alarm, i));
        run.harness.Report(line);
    });
    EXPECT_EQ(run.Run(6), "counted 7, left 1 1 1 1 1\n");
}

struct RetryCase {
    double times;   // retries made before the expiry
    bool daily;     // an o_Daily exists
    double timesAfter;
    int32_t dailiesAfter;
    double canSubmit;  // the daily object's flag after (when it is left)
};

// Fewer than three retries: the daily object may upload again and the retry
// is counted, with or without the object. Three or more: with an object, it
// is given up (destroyed, counter back to 0); without one nothing changes.
TEST(GameControllerAlarms, TheLeaderboardRetryCountsThreeTimesThenGivesUp) {
    const RetryCase cases[] = {
        {0, true, 1, 1, 1}, {1, true, 2, 1, 1}, {2, true, 3, 1, 1}, {3, true, 0, 0, 0}, {4, true, 0, 0, 0},
        {0, false, 1, 0, 0}, {2, false, 3, 0, 0}, {3, false, 3, 0, 0}, {7, false, 7, 0, 0},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE("retries " + Num(c.times) + (c.daily ? " with" : " without") + " an o_Daily");
        AlarmRun run;
        run.harness.At(2, [&] {
            CInstance* ctl = alarmtest::Controller();
            if (c.daily) {
                const double id = MakeWaitingDaily(ctl);
                script::SetOf(int32_t(id), var::can_submit, 0);
            }
            SetCtl(var::steam_lb_upload_times, c.times);
            SetCtl(var::delta_alarm, 1, 0);
        });
        run.harness.At(3, [&] {
            const std::vector<int32_t> dailies = gameharness::LiveInstances(kDaily);
            run.harness.Report("retries " + Num(Ctl(var::steam_lb_upload_times)) + ", dailies " +
                               std::to_string(dailies.size()) + ", can_submit " +
                               (dailies.empty() ? "-" : Num(script::GetOf(dailies[0], var::can_submit))));
            for (const gameharness::InstanceRecord& r : run.harness.destroyed)
                if (r.object == kDaily) run.harness.Report("destroyed in " + std::to_string(r.frame));
        });
        std::string expected = "retries " + Num(c.timesAfter) + ", dailies " + std::to_string(c.dailiesAfter) +
                               ", can_submit " + (c.dailiesAfter ? Num(c.canSubmit) : "-") + "\n";
        if (c.daily && c.dailiesAfter == 0) expected += "destroyed in 2\n";
        EXPECT_EQ(run.Run(4), expected);
    }
}

// A daily upload that fails four times in a row: three retries a second
// apart, then the object is given up. The Steam event arms the alarm after
// each failure; here the test does, as soon as the object has uploaded again.
TEST(GameControllerAlarms, FourFailedUploadsEndWithTheDailyObjectGone) {
    AlarmRun run;
    run.harness.At(2, [] {
        CInstance* ctl = alarmtest::Controller();
        const double id = MakeWaitingDaily(ctl);
        script::SetOf(int32_t(id), var::can_submit, 0);
        SetCtl(var::steam_lb_upload_times, 0);
        SetCtl(var::delta_alarm, script::Seconds(1), 0);
    });
    run.WatchRow(game::row::MainControllerAlarm0, "retry");
    run.harness.beforeFrame = [&](int32_t frame) {
        const std::vector<int32_t> dailies = gameharness::LiveInstances(kDaily);
        if (frame < 3 || dailies.empty()) return;
        if (script::GetOf(dailies[0], var::can_submit) == 1) {
            run.harness.Report("before " + std::to_string(frame) + ": upload " + Num(Ctl(var::steam_lb_upload_times)));
            script::SetOf(dailies[0], var::can_submit, 0);
            SetCtl(var::delta_alarm, script::Seconds(1), 0);
        }
    };
    run.harness.At(250, [&] {
        run.harness.Report("dailies " + std::to_string(gameharness::LiveInstances(kDaily).size()) + ", retries " +
                           Num(Ctl(var::steam_lb_upload_times)));
    });
    // At dtr 1.00002 sixty steps run a second out.
    EXPECT_EQ(run.Run(251),
              "61: retry\nbefore 62: upload 1\n"
              "121: retry\nbefore 122: upload 2\n"
              "181: retry\nbefore 182: upload 3\n"
              "241: retry\ndailies 0, retries 0\n");
}

struct RevealCase {
    std::vector<double> pos;  // player_pos of slots 0 to 3
    double from;              // search_for_pos when the alarm is armed
    std::string expected;
};

// Each expiry reveals the lowest slot holding the rank looked for, moves on
// to the next rank, re-arms itself for 24 steps and shakes with the thud; an
// expiry that finds no slot ends the reveal. Steps last 1/20 s (dtr 3), so a
// re-armed alarm runs 8 frames later.
TEST(GameControllerAlarms, TheRankRevealRunsOneRankPerExpiry) {
    const std::string cue = ": sound 405, 10, 0, -1\n";
    const std::string shake = "shake 4 0.2\n";
    const RevealCase cases[] = {
        {{2, 1, 3, 4}, 1,
         "2: reveal\n2" + cue + shake + "10: reveal\n10" + cue + "18: reveal\n18" + cue + "26: reveal\n26" + cue +
             "34: reveal\nshown 1 1 1 1, next 5, armed 0\n"},
        // Two slots share rank 1: the lower is shown, the other never.
        {{1, 1, 2, 0}, 1,
         "2: reveal\n2" + cue + shake + "10: reveal\n10" + cue + "18: reveal\nshown 1 0 1 0, next 3, armed 0\n"},
        // From a later rank on (the level end showed rank 1 itself).
        {{1, 3, 2, 0}, 2,
         "2: reveal\n2" + cue + shake + "10: reveal\n10" + cue + "18: reveal\nshown 0 1 1 0, next 4, armed 0\n"},
        // No slot holds the rank: nothing happens, the alarm is not re-armed.
        {{2, 3, 4, 0}, 1, "2: reveal\nshake 0 0\nshown 0 0 0 0, next 1, armed 0\n"},
    };
    for (const RevealCase& c : cases) {
        SCOPED_TRACE(c.expected);
        AlarmRun run;
        run.harness.SetStepTime(50000);
        run.WatchSounds();
        run.WatchRow(game::row::MainControllerAlarm5, "reveal");
        run.harness.At(2, [&] {
            for (int32_t i = 0; i < 4; ++i) {
                SetCtl(var::player_pos, c.pos[size_t(i)], i);
                SetCtl(var::player_pos_show, 0, i);
            }
            SetCtl(var::search_for_pos, c.from);
            script::SetGlobal(var::ss_amp, 0);
            script::SetGlobal(var::ss_f, 0);
            SetCtl(var::delta_alarm, 1, 5);
        });
        // Read before the next step's shake renews the offsets: what the first expiry stored.
        run.harness.At(3, [&] {
            run.harness.Report("shake " + Num(script::GetGlobal(var::ss_amp)) + " " + Num(script::GetGlobal(var::ss_f)));
        });
        run.harness.At(40, [&] {
            std::string line = "shown";
            for (int32_t i = 0; i < 4; ++i) line += " " + Num(Ctl(var::player_pos_show, i));
            run.harness.Report(line + ", next " + Num(Ctl(var::search_for_pos)) + ", armed " +
                               Num(Ctl(var::delta_alarm, 5)));
        });
        EXPECT_EQ(run.Run(41), c.expected);
    }
}

// A pause holds an armed alarm where it was and the end of the pause lets it
// go on from there; an alarm armed during the pause counts and runs as usual,
// but one still armed when the pause ends takes the value saved when it began.
TEST(GameControllerAlarms, ThePauseHoldsTheAlarmsArmedBeforeIt) {
    AlarmRun run;
    run.harness.SetStepTime(50000);  // dtr 3
    for (int32_t n : {2, 3, 5}) run.WatchRow(game::row::MainControllerAlarm0 + n, "alarm " + std::to_string(n));
    run.harness.At(2, [] {
        SetCtl(var::delta_alarm, 24, 5);  // 8 steps: would run in frame 9
        SetCtl(var::player_pos, 1, 0);
        SetCtl(var::search_for_pos, 1);
    });
    run.harness.At(5, [] { script::SetGlobal(var::paused, 1); });  // 3 steps counted: 15 left
    run.harness.At(7, [&] {
        run.harness.Report("paused before 7: " + Num(Ctl(var::delta_alarm, 5)));
        SetCtl(var::delta_alarm, 3, 2);   // runs in frame 7, paused
        SetCtl(var::delta_alarm, 30, 3);  // would run in frame 16
    });
    run.harness.At(12, [] { script::SetGlobal(var::paused, 0); });
    run.harness.At(13, [&] { run.harness.Report("after: alarm 3 " + Num(Ctl(var::delta_alarm, 3))); });
    // Frames 12 to 16 count the 15 left: the reveal runs in frame 16, then every 8.
    EXPECT_EQ(run.Run(26), "paused before 7: -1\n7: alarm 2\nafter: alarm 3 0\n16: alarm 5\n24: alarm 5\n");
}

// A run's end: a daily run of a build with Steam, Steam not running, goes on
// to the unlocks (a build without Steam posts it first); each expiry
// makes one ceremony object with the next unlock's text and takes it off the
// list; the expiry after the last one shows the scores with the thud.
TEST(GameControllerAlarms, TheEndOfARunShowsEachUnlockThenTheScores) {
    for (double runKind : {2.0, 0.0}) {
        SCOPED_TRACE("run " + Num(runKind));
        AlarmRun run;
        run.WatchSounds();
        run.WatchRow(game::row::MainControllerAlarm6, "end");
        run.WatchRow(game::row::SubmitDailyScore, "daily score");
        run.harness.At(2, [&] {
            script::SetGlobal(var::drm_free, 0);
            script::SetGlobal(var::run, runKind);
            SetCtl(var::daily_end_active, 1);
            SetCtl(var::daily_score_show, 0);
            script::SetGlobal(var::show_unlocks, 1);
            script::SetGlobal(var::show_scores, 0);
            alarmtest::SetUnlocked({"first & best", "second"});
            SetCtl(var::delta_alarm, 1, 6);
        });
        // The result screens arm the alarm again while unlocks are left, and once more after.
        for (int32_t frame : {4, 6}) run.harness.At(frame, [] { SetCtl(var::delta_alarm, 1, 6); });
        for (int32_t frame : {3, 5, 7})
            run.harness.At(frame, [&run] {
                std::string line = "left " + Num(alarmtest::UnlockedCount()) + ", locks:";
                for (int32_t id : gameharness::LiveInstances(kUnlockLock)) {
                    CInstance* lock = InstanceHash::Find(id);
                    line += " \"" + alarmtest::TextOf(id, var::show_text) + "\" at " + Num(lock->x) + "," +
                            Num(lock->y) + " depth " + Num(lock->depth);
                }
                run.harness.Report(line + "; unlocks " + Num(script::GetGlobal(var::show_unlocks)) + ", scores " +
                                   Num(script::GetGlobal(var::show_scores)) + ", daily " +
                                   Num(Ctl(var::daily_score_show)) + " " + Num(Ctl(var::daily_end_active)));
            });
        const std::string lock1 = " \"first & best\" at 272,183 depth -14998";
        const std::string lock2 = " \"second\" at 272,183 depth -14998";
        EXPECT_EQ(run.Run(8), "2: end\nleft 1, locks:" + lock1 + "; unlocks 1, scores 0, daily 0 1\n" +
                                  "4: end\nleft 0, locks:" + lock1 + lock2 + "; unlocks 1, scores 0, daily 0 1\n" +
                                  "6: end\n6: sound 405, 10, 0, -1\n" + "left 0, locks:" + lock1 + lock2 +
                                  "; unlocks 0, scores 1, daily 0 1\n");
    }
}

// A daily run's end with Steam running (over the tests' fake client library):
// the first expiry shows the daily score with the thud and a shake and hands
// the score to the daily-score object, and does nothing else; the unlocks
// and the scores follow from the next expiry on. Without a daily end waiting,
// Steam changes nothing.
TEST(GameControllerAlarms, ADailyRunsEndWithSteamShowsTheDailyScoreFirst) {
    for (double dailyEnd : {1.0, 0.0}) {
        SCOPED_TRACE("daily end " + Num(dailyEnd));
        Steam_Reset();
        steamtest::UseOwnIdFile();
        steamfake::Library& library = steamfake::Library::Get("../engine/steam");
        library.Reset();
        Steam_SetLibrary(&library.Back(), library.Path().c_str());
        Steam_SetAppIdOverride(4321);
        AlarmRun run;
        run.WatchSounds();
        run.WatchRow(game::row::MainControllerAlarm6, "end");
        run.WatchRow(game::row::SubmitDailyScore, "daily score");
        run.harness.At(2, [&] {
            run.harness.Report(std::string("steam ") + (Steam_Initialised() ? "on" : "off"));
            script::SetGlobal(var::run, 2);
            SetCtl(var::daily_end_active, dailyEnd);
            SetCtl(var::daily_score_show, 0);
            script::SetGlobal(var::show_unlocks, 1);
            script::SetGlobal(var::show_scores, 0);
            script::SetGlobal(var::ss_amp, 0);
            script::SetGlobal(var::ss_f, 0);
            alarmtest::SetUnlocked({"a hero"});
            SetCtl(var::delta_alarm, 1, 6);
        });
        run.harness.At(4, [] {
            script::SetGlobal(var::ss_amp, 0);
            script::SetGlobal(var::ss_f, 0);
            SetCtl(var::delta_alarm, 1, 6);
        });
        // Read right after each expiry, before the next step's shake renews the offsets.
        for (int32_t frame : {3, 5})
            run.harness.At(frame, [&run] {
                run.harness.Report("daily " + Num(Ctl(var::daily_score_show)) + " " + Num(Ctl(var::daily_end_active)) +
                                   ", left " + Num(alarmtest::UnlockedCount()) + ", locks " +
                                   std::to_string(gameharness::LiveInstances(kUnlockLock).size()) + ", shake " +
                                   Num(script::GetGlobal(var::ss_amp)) + " " + Num(script::GetGlobal(var::ss_f)));
            });
        // Steam's shut-down waits a second on the clock, which stands still in
        // a harness run: the run lets Steam go before the game ends.
        run.harness.At(6, [] { Steam_Reset(); });
        const std::string report = run.Run(6);
        Steam_SetLibrary(nullptr, nullptr);
        Steam_SetAppIdOverride(0);
        Steam_Reset();
        steamtest::DropOwnIdFile();
        if (dailyEnd == 1)
            EXPECT_EQ(report,
                      "steam on\n2: end\n2: sound 405, 10, 0, -1\n2: daily score\ndaily 1 0, left 1, locks 0, shake 4 0.2\n"
                      "4: end\ndaily 1 0, left 0, locks 1, shake 0 0\n");
        else
            EXPECT_EQ(report, "steam on\n2: end\ndaily 0 0, left 0, locks 1, shake 0 0\n4: end\n4: sound 405, 10, 0, -1\n"
                              "daily 0 0, left 0, locks 1, shake 4 0.2\n");
    }
}

// With nothing unlocked the first expiry already shows the scores, with the shake.
TEST(GameControllerAlarms, TheEndOfARunWithoutUnlocksShowsTheScores) {
    AlarmRun run;
    run.WatchSounds();
    run.harness.At(2, [] {
        script::SetGlobal(var::run, 1);
        script::SetGlobal(var::show_unlocks, 1);
        script::SetGlobal(var::show_scores, 0);
        script::SetGlobal(var::ss_f, 0);
        alarmtest::SetUnlocked({});
        SetCtl(var::delta_alarm, 1, 6);
    });
    run.harness.At(3, [&] {
        run.harness.Report("unlocks " + Num(script::GetGlobal(var::show_unlocks)) + ", scores " +
                           Num(script::GetGlobal(var::show_scores)) + ", locks " +
                           std::to_string(gameharness::LiveInstances(kUnlockLock).size()) + ", shake loss " +
                           Num(script::GetGlobal(var::ss_f)));
    });
    EXPECT_EQ(run.Run(4), "2: sound 405, 10, 0, -1\nunlocks 0, scores 1, locks 0, shake loss 0.2\n");
}

}  // namespace controller_alarms
