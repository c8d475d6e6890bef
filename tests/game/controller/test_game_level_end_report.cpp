// The controller's level-end alarm through the real start-up: a tournament
// round's winner and scores; a story run's unlocks or scores, the save, and
// the run-statistics reports a local HTTP server receives, body by body.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/Fatal.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "host/http/CurlHttpTransport.h"
#include "tests/game/controller/ControllerAlarmSupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/host/http/LocalHttpServer.h"

namespace level_end_report {

using alarmtest::AlarmRun;
using alarmtest::Ctl;
using alarmtest::EnvSetting;
using alarmtest::Num;
using alarmtest::SetCtl;
using alarmtest::SetCtlText;
namespace var = game::var;

constexpr const char* kServerSetting = "QUILLFRAY_STATISTICS_SERVER";
constexpr const char* kReportTarget = "/qf/submit.php?";

// The report texts the die and win states leave for one player.
struct PlayerTexts {
    const char *name, *loop, *area, *level, *location, *killedBy, *time;
};
const PlayerTexts kFirst = {"duck", "1", "2", "3", "swamp_4", "o_frog", "12:05"};
const PlayerTexts kSecond = {"penguin", "0", "5", "1", "dungeon_2", "o_rift_eye", "07:59"};

void SetTexts(int32_t pid, const PlayerTexts& t) {
    SetCtlText(var::an_char_name, t.name, pid);
    SetCtlText(var::an_loop, t.loop, pid);
    SetCtlText(var::an_area, t.area, pid);
    SetCtlText(var::an_level, t.level, pid);
    SetCtlText(var::an_lvl_location, t.location, pid);
    SetCtlText(var::an_killed_by, t.killedBy, pid);
    SetCtlText(var::an_time, t.time, pid);
}

// The level-end state of a run, stored before frame 2, when the alarm is
// armed to run in that frame's End Step.
struct RunEnd {
    double state = 1210, tOn = 0, players = 1, run = 1, challenge = 0, seed = 123, difficulty = 1, analytics = 1;
    double dailyEnd = 0;
    std::vector<std::string> unlocked;
    std::vector<double> pos = {0, 0, 0, 0};
};

void Store(const RunEnd& e, bool withState = true) {
    if (withState) SetCtl(var::state, e.state);
    script::SetGlobal(var::t_on, e.tOn);
    script::SetGlobal(var::players, e.players);
    script::SetGlobal(var::run, e.run);
    script::SetGlobal(var::challenge, e.challenge);
    // The game keeps the run seed as a 64-bit whole number.
    ScriptValue seed;
    seed.InitUnset();
    seed.SetInt64(int64_t(e.seed));
    script::WriteGlobal(var::seed.slot, seed);
    script::SetGlobal(var::difficulty, e.difficulty);
    script::SetGlobal(var::analytics, e.analytics);
    script::SetGlobal(var::show_scores, 0);
    script::SetGlobal(var::show_unlocks, 0);
    script::SetGlobal(var::ss_amp, 0);
    script::SetGlobal(var::ss_f, 0);
    SetCtl(var::daily_end_active, e.dailyEnd);
    SetCtl(var::search_for_pos, 1);
    for (int32_t i = 0; i < 4; ++i) {
        SetCtl(var::player_pos, e.pos[size_t(i)], i);
        SetCtl(var::player_pos_show, 0, i);
    }
    alarmtest::SetUnlocked(e.unlocked);
    SetTexts(0, kFirst);
    SetTexts(1, kSecond);
    SetCtl(var::delta_alarm, 0, 5);
    SetCtl(var::delta_alarm, 0, 6);
}

// What the level end left, read before frame 3 (before the next step's shake).
std::string Outcome() {
    std::string line = "shown";
    for (int32_t i = 0; i < 4; ++i) line += " " + Num(Ctl(var::player_pos_show, i));
    return line + ", next " + Num(Ctl(var::search_for_pos)) + ", alarm 5 " + Num(Ctl(var::delta_alarm, 5)) +
           ", alarm 6 " + Num(Ctl(var::delta_alarm, 6)) + ", scores " + Num(script::GetGlobal(var::show_scores)) +
           ", unlocks " + Num(script::GetGlobal(var::show_unlocks)) + ", shake " +
           Num(script::GetGlobal(var::ss_amp)) + " " + Num(script::GetGlobal(var::ss_f));
}

// A local statistics server and the HTTP client's transport for the runs.
class LevelEndReport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        httptest::ScriptedResponse ok;
        ok.body = "ok";
        server_.Respond("/", ok);
        HTTP_SetTransport(&transport_);
    }
    void TearDown() override {
        HTTP_SetTransport(nullptr);
        server_.Stop();
    }

    // Runs the level end in frame 2 with `end` stored, the unlock rules, the
    // save and the sound call watched; the report, then what the server got.
    // The creation's run of the unlock rules and the game end's save are not
    // the level end's and are left out. `sent` is the number of reports the
    // run should send: the run waits for its requests to finish before the
    // game ends, so no wait is needed for reports that should never come.
    std::string RunLevelEnd(const RunEnd& end, std::vector<httptest::ReceivedRequest>& reports, size_t sent,
                            int32_t frames = 8) {
        AlarmRun run;
        run.WatchSounds();
        run.harness.WatchScript(game::row::UnlockItems, [&run](CInstance*, CInstance*, int, ScriptValue**) {
            if (run.FrameNow() >= 0 && !run.harness.Stopped())
                run.harness.Report(std::to_string(run.FrameNow()) + ": unlock rules");
        });
        // The save file's writer is written apart from these alarms: this watch
        // stands at its row (its own code runs after).
        // It marks the moment of the save in a value the report carries.
        run.harness.WatchScript(game::row::SaveNow, [&run](CInstance*, CInstance*, int, ScriptValue**) {
            if (run.harness.Stopped()) return;
            run.harness.Report(std::to_string(run.FrameNow()) + ": save");
            script::SetGlobal(var::difficulty, script::GetGlobal(var::difficulty) + 10);
        });
        // The stored state reaches the alarm right before its code runs, and
        // the frame's Step runs the state the game is in: a first state stored
        // before the Step would hand over to the main menu before the alarm
        // saw it. From frame 3 on the game goes on in its own state again.
        double gameState = -1;
        run.harness.WatchScript(game::row::MainControllerAlarm4, [&](CInstance*, CInstance*, int, ScriptValue**) {
            gameState = Ctl(var::state);
            SetCtl(var::state, end.state);
        });
        run.harness.At(2, [&end] {
            Store(end, false);
            SetCtl(var::delta_alarm, 1, 4);
        });
        run.harness.At(3, [&] {
            run.harness.Report(Outcome());
            if (gameState != -1) SetCtl(var::state, gameState);
        });
        const size_t before = server_.RequestCount();
        const std::string report = run.Run(frames);
        if (sent > 0) server_.WaitForRequests(before + sent, 2000);
        reports.clear();
        const std::vector<httptest::ReceivedRequest> all = server_.Requests();
        for (size_t i = before; i < all.size(); ++i)
            if (all[i].target.rfind("/qf/", 0) == 0) reports.push_back(all[i]);
        return report;
    }

    std::string Address() const { return server_.Url(""); }

    httptest::LocalHttpServer server_;
    CurlHttpTransport transport_;
};

// The body the server should get; `difficulty` is the value at the save's
// mark (the tests' save watch raises it by 10).
std::string Body(const RunEnd& e, int32_t pid, const PlayerTexts& t, const std::string& runCode,
                 const std::string& name, double difficulty) {
    return "v=1.2.0.0&pn=" + Num(e.players) + "&pid=" + std::to_string(pid) + "&p=" + name + "&l=" + t.loop +
           "&a=" + t.area + "&lvl=" + t.level + "&loc=" + t.location + "&k=" + t.killedBy + "&t=" +
           std::string(t.time).replace(2, 1, "%3A") + "&s=" + Num(e.seed) + "&d=" + Num(difficulty) +
           "&r=" + runCode;
}

struct ReportCase {
    double players, run, challenge, seed;
    std::string runCode;
    int32_t reports;
};

// One report for one player, two for the two players a story admits (pid 0
// and 1, both with the number of players); a challenge run reports 300 + its
// challenge;
// the seed as a whole number. Each is a form POST to the server's path,
// sent after the save.
TEST_F(LevelEndReport, AStoryRunReportsItsFirstTwoPlayersAfterTheSave) {
    const ReportCase cases[] = {
        {1, 1, 0, 123, "1", 1},        {2, 1, 0, 123, "1", 2},          {2, 0, 4, 5, "0", 2},
        {2, 2, 0, 999999999, "2", 2},  {2, 3, 2, 77, "302", 2},         {1, 3, 0, 0, "300", 1},
        {1, 3, 4, 123456789, "304", 1}, {1, 4, 2, 10, "4", 1},
    };
    EnvSetting address(kServerSetting, Address().c_str());
    for (const ReportCase& c : cases) {
        SCOPED_TRACE("players " + Num(c.players) + ", run " + Num(c.run) + ", challenge " + Num(c.challenge));
        RunEnd end;
        end.players = c.players;
        end.run = c.run;
        end.challenge = c.challenge;
        end.seed = c.seed;
        std::vector<httptest::ReceivedRequest> reports;
        EXPECT_EQ(RunLevelEnd(end, reports, size_t(c.reports)),
                  "2: unlock rules\n2: sound 405, 10, 0, -1\n2: save\n"
                  "shown 0 0 0 0, next 1, alarm 5 0, alarm 6 0, scores 1, unlocks 0, shake 4 0.2\n");
        ASSERT_EQ(reports.size(), size_t(c.reports));
        std::vector<std::string> bodies;
        for (const httptest::ReceivedRequest& r : reports) {
            EXPECT_EQ(r.method, "POST");
            EXPECT_EQ(r.target, kReportTarget);
            EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
            bodies.push_back(r.body);
        }
        // Two reports may reach the server in either order.
        if (bodies.size() == 2 && bodies[0].find("&pid=1&") != std::string::npos) std::swap(bodies[0], bodies[1]);
        EXPECT_EQ(bodies[0], Body(end, 0, kFirst, c.runCode, kFirst.name, end.difficulty + 10));
        if (c.reports == 2) {
            EXPECT_EQ(bodies[1], Body(end, 1, kSecond, c.runCode, kSecond.name, end.difficulty + 10));
        }
    }
}

// A run that unlocked something, or a daily run's end, arms the end-screen
// alarm for 6 steps instead of showing the scores; the save and the report
// follow all the same. Entries after 4 are counted in the same End Step, so
// the 6 steps have already lost that frame's dtr (1.00002).
TEST_F(LevelEndReport, UnlocksOrADailyEndArmTheEndScreensFirst) {
    EnvSetting address(kServerSetting, Address().c_str());
    for (int32_t variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant == 0 ? "unlocks" : "daily end");
        RunEnd end;
        if (variant == 0)
            end.unlocked = {"a new hero"};
        else
            end.dailyEnd = 1, end.run = 2;
        std::vector<httptest::ReceivedRequest> reports;
        EXPECT_EQ(RunLevelEnd(end, reports, 1, 4),
                  "2: unlock rules\n2: save\n"
                  "shown 0 0 0 0, next 1, alarm 5 0, alarm 6 4.99998, scores 0, unlocks 1, shake 0 0\n");
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].body, Body(end, 0, kFirst, variant == 0 ? "1" : "2", kFirst.name, end.difficulty + 10));
    }
}

struct EscapeCase {
    const char* name;
    const char* sent;
};

// A character's name comes from a mod: whatever it holds reaches the server
// as the one value of its field, escaped so that an "&" or "=" starts no field.
TEST_F(LevelEndReport, ANameFromAModCannotChangeTheFormsFields) {
    const EscapeCase cases[] = {
        {"Sir Quack", "Sir%20Quack"},
        {"a&pid=7", "a%26pid%3D7"},
        {"50%+1", "50%25%2B1"},
        {"ente-blau_2.0~", "ente-blau_2.0~"},
        {"\xc3\xa9t\xc3\xa9", "%C3%A9t%C3%A9"},
        {"", ""},
    };
    EnvSetting address(kServerSetting, Address().c_str());
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        AlarmRun run;
        RunEnd end;
        run.harness.WatchScript(game::row::SaveNow, [](CInstance*, CInstance*, int, ScriptValue**) {
            script::SetGlobal(var::difficulty, script::GetGlobal(var::difficulty) + 10);
        });
        // The running state reaches the alarm only: stored before the Step, it
        // would run a level without players, whose end re-arms the alarm.
        run.harness.WatchScript(game::row::MainControllerAlarm4, [&end](CInstance*, CInstance*, int, ScriptValue**) {
            SetCtl(var::state, end.state);
        });
        run.harness.At(2, [&] {
            Store(end, false);
            SetCtlText(var::an_char_name, c.name, 0);
            SetCtl(var::delta_alarm, 1, 4);
        });
        run.Run(4);
        server_.WaitForRequests(1, 2000);
        const std::vector<httptest::ReceivedRequest> got = server_.Requests();
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back().body, Body(end, 0, kFirst, "1", c.sent, end.difficulty + 10));
    }
}

// A tournament round reveals the first slot of rank 1, arms the reveal of the
// next rank and shows the scores with the thud and a shake; it runs no unlock
// rules, saves nothing and reports nothing. The reveal's 24 steps lose the
// frame's dtr in the same End Step.
TEST_F(LevelEndReport, ATournamentRoundShowsItsWinnerAndReportsNothing) {
    struct Case {
        std::vector<double> pos;
        std::string shown;
    };
    const Case cases[] = {{{3, 1, 2, 1}, "0 1 0 0, next 2"},
                          {{1, 2, 0, 0}, "1 0 0 0, next 2"},
                          {{2, 3, 4, 2}, "0 0 0 0, next 1"}};  // no winner: no rank shown, the rest as usual
    EnvSetting address(kServerSetting, Address().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        RunEnd end;
        end.tOn = 1;
        end.players = 4;
        end.pos = c.pos;
        std::vector<httptest::ReceivedRequest> reports;
        EXPECT_EQ(RunLevelEnd(end, reports, 0, 4), "2: sound 405, 10, 0, -1\nshown " + c.shown +
                                                    ", alarm 5 22.99998, alarm 6 0, scores 1, unlocks 0, shake 4 0.2\n");
        EXPECT_TRUE(reports.empty());
    }
}

// Outside the running level the alarm does nothing at all.
TEST_F(LevelEndReport, OutsideTheRunningLevelNothingHappens) {
    EnvSetting address(kServerSetting, Address().c_str());
    for (double state : {1209.0, 1211.0, 1212.0, 1224.0, 1210.5}) {
        for (double tOn : {0.0, 1.0}) {
            SCOPED_TRACE("state " + Num(state) + ", t_on " + Num(tOn));
            RunEnd end;
            end.state = state;
            end.tOn = tOn;
            end.pos = {1, 2, 0, 0};
            std::vector<httptest::ReceivedRequest> reports;
            EXPECT_EQ(RunLevelEnd(end, reports, 0, 4),
                      "shown 0 0 0 0, next 1, alarm 5 0, alarm 6 0, scores 0, unlocks 0, shake 0 0\n");
            EXPECT_TRUE(reports.empty());
        }
    }
}

// With the report switched off, or no server set, the run still ends and
// saves; nothing is sent.
TEST_F(LevelEndReport, NoReportWithoutAnalyticsOrWithoutAServer) {
    const std::string served = Address();
    struct Case {
        double analytics;
        const char* address;  // null: not set
    };
    for (const Case& c : {Case{0, served.c_str()}, Case{0.4, served.c_str()}, Case{1, nullptr}, Case{1, ""}}) {
        SCOPED_TRACE("analytics " + Num(c.analytics) + ", server " + (c.address ? c.address : "unset"));
        EnvSetting address(kServerSetting, c.address);
        RunEnd end;
        end.analytics = c.analytics;
        end.players = 2;
        std::vector<httptest::ReceivedRequest> reports;
        EXPECT_EQ(RunLevelEnd(end, reports, 0, 4),
                  "2: unlock rules\n2: sound 405, 10, 0, -1\n2: save\n"
                  "shown 0 0 0 0, next 1, alarm 5 0, alarm 6 0, scores 1, unlocks 0, shake 4 0.2\n");
        EXPECT_TRUE(reports.empty());
    }
}

// The level end as the running level arms it, one second of game time ahead:
// at 60 frames a second it runs 60 frames later, and the server has the report.
// The address may end with a "/".
TEST_F(LevelEndReport, TheLevelEndArmedForASecondReportsASecondLater) {
    EnvSetting address(kServerSetting, (Address() + "/").c_str());
    AlarmRun run;
    RunEnd end;
    run.WatchRow(game::row::MainControllerAlarm4, "level end");
    run.harness.At(2, [&] {
        Store(end);
        SetCtl(var::delta_alarm, script::Seconds(1), 4);
    });
    run.Run(70);
    EXPECT_EQ(run.harness.report, "61: level end\n");
    ASSERT_TRUE(server_.WaitForRequests(1, 2000));
    const std::vector<httptest::ReceivedRequest> got = server_.Requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].target, kReportTarget);
    EXPECT_EQ(got[0].body, Body(end, 0, kFirst, "1", kFirst.name, end.difficulty));
}

// The debug console's lines, kept from when the hook is set.
std::string g_consoleLines;
void KeepConsoleLine(const char* text) { g_consoleLines += text; }

// The statistics server's reply is never read, and is bounded to 4 KiB: a
// longer one, with its length stated or not, is cut at its first piece (the
// console names the bound) and never buffered (the peak memory of the run
// stays where it was); the report has reached the server all the same. A
// short reply, or one of exactly 4 KiB, ends the request with no word.
TEST_F(LevelEndReport, AReportsLongReplyIsCutAtItsBoundUnbuffered) {
    constexpr size_t kMegabyte = 1 << 20;
    struct Case {
        const char* name;
        size_t bytes;
        httptest::ResponseMode mode;
        bool cutShort;
    };
    const Case cases[] = {
        {"a short reply", 2, httptest::ResponseMode::kFixed, false},
        {"4 KiB", 4096, httptest::ResponseMode::kFixed, false},
        {"32 MB", 32 * kMegabyte, httptest::ResponseMode::kFixed, true},
        {"32 MB, no length stated", 32 * kMegabyte, httptest::ResponseMode::kNoLength, true},
    };
    EnvSetting address(kServerSetting, Address().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        httptest::ScriptedResponse reply;
        reply.mode = c.mode;
        reply.body = std::string(c.bytes, 'k');
        server_.Respond("/qf/", reply);
        const size_t before = server_.RequestCount();
        AlarmRun run;
        run.harness.recordDraws = false;
        alarmtest::PeakMemory peak;
        RunEnd end;
        // The level's state reaches the alarm right before its code runs, as in RunLevelEnd.
        run.harness.WatchScript(game::row::MainControllerAlarm4,
                                [&](CInstance*, CInstance*, int, ScriptValue**) { SetCtl(var::state, end.state); });
        run.harness.At(2, [&] {
            g_consoleLines.clear();
            DebugOutput_SetHook(KeepConsoleLine);
            peak.Mark();
            Store(end, false);
            SetCtl(var::delta_alarm, 1, 4);
        });
        run.afterRequests = [&] {
            run.harness.Report("peak memory grew " + peak.Grown(16));
            std::istringstream lines(g_consoleLines);
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("HttpError:", 0) == 0) run.harness.Report(line);
        };
        EXPECT_EQ(run.Run(8), std::string("peak memory grew under 16 MB\n") +
                                  (c.cutShort ? "HttpError:InternetReadFile: the response is longer than 4096 bytes\n"
                                              : ""));
        ASSERT_TRUE(server_.WaitForRequests(before + 1, 2000));
        const std::vector<httptest::ReceivedRequest> got = server_.Requests();
        ASSERT_EQ(got.size(), before + 1);
        EXPECT_EQ(got.back().target, kReportTarget);
        EXPECT_EQ(got.back().body, Body(end, 0, kFirst, "1", kFirst.name, end.difficulty));
    }
}

}  // namespace level_end_report
