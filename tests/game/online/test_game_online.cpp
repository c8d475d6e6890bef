// The online runs through the real start-up, with local HTTP servers behind
// the server settings: the daily seed's replies and its one retry, replies
// whose bodies come in pieces, the daily run's submission field by field, the
// board documents (their texts, nested values and size limit), the popup's
// tabs and superseded replies, the score's check letters, the daily
// multiplier, the played-days record and the achievements' guard.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/function/DsMap.h"
#include "engine/system/AsyncEvents.h"
#include "engine/system/HttpClient.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/main_menu/MainMenuStateParts.h"
#include "game/online/ScoreCheckLetters.h"
#include "host/http/CurlHttpTransport.h"
#include "tests/game/controller/ControllerAlarmSupport.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/controller/FirstLoadSupport.h"
#include "tests/game/PlayedRunSupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/host/http/LocalHttpServer.h"

namespace online_test {

using alarmtest::AlarmRun;
using alarmtest::Controller;
using alarmtest::Ctl;
using alarmtest::Num;
using alarmtest::SetCtl;
using alarmtest::SetCtlText;
using gametest::EnvSetting;
namespace var = game::var;
namespace builtin = game::builtin;
namespace row = game::row;

constexpr const char* kSeedSetting = "QUILLFRAY_SEED_SERVER";
constexpr const char* kSecondSeedSetting = "QUILLFRAY_SEED_SERVER_SECOND";
constexpr const char* kScoreSetting = "QUILLFRAY_SCORE_SERVER";
constexpr int32_t kDaily = game::object::o_Daily;

std::string Base64(const std::string& in) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const uint32_t n = uint32_t(uint8_t(in[i])) << 16 | uint32_t(uint8_t(in[i + 1])) << 8 | uint8_t(in[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(n >> s) & 63];
    }
    if (i + 1 == in.size()) {
        const uint32_t n = uint32_t(uint8_t(in[i])) << 16;
        out += std::string{kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], '=', '='};
    } else if (i + 2 == in.size()) {
        const uint32_t n = uint32_t(uint8_t(in[i])) << 16 | uint32_t(uint8_t(in[i + 1])) << 8;
        out += std::string{kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], '='};
    }
    return out;
}

std::string Text(const VariableRefEntry& v, int32_t e = NoArrayIndex) {
    CInstance* c = Controller();
    script::Value value;
    if (!c || !script::Read(c, v.slot, *value, e)) return "<none>";
    if (value->Kind() == kKindString) return "\"" + std::string(value->GetStringText() ? value->GetStringText() : "") + "\"";
    return Num(value.Real());
}

// The global list of played days: emptied, then holding `days`; its entries
// joined with ",".
void SetPlayed(const std::vector<std::string>& days) {
    CInstance* c = Controller();
    script::Value list, r;
    script::ReadGlobal(var::daily_played_list.slot, *list);
    script::Builtin(c, c, r, builtin::ds_list_clear, list);
    for (const std::string& d : days) script::Builtin(c, c, r, builtin::ds_list_add, list, d.c_str());
}
std::string Played() {
    CInstance* c = Controller();
    script::Value list;
    script::ReadGlobal(var::daily_played_list.slot, *list);
    std::string out;
    const double n = script::BuiltinReal(c, c, builtin::ds_list_size, list);
    for (int32_t i = 0; i < int32_t(n); ++i) {
        script::Value e;
        script::Builtin(c, c, e, builtin::ds_list_find_value, list, double(i));
        out += (i ? "," : "") + std::string(e->GetStringText() ? e->GetStringText() : "?");
    }
    return "[" + out + "]";
}

// Lets the frames wait in real time until `done`, then reports `line()` once.
// Each waiting frame takes 20 ms, so a run of 300 frames gives the replies six
// seconds: a loaded machine's threads may take seconds to answer in turn.
void ReportWhen(AlarmRun& run, std::function<bool()> done, std::function<std::string()> line) {
    run.harness.beforeFrame = [&run, done, line, reported = false](int32_t frame) mutable {
        if (reported || frame < 2 || !Controller()) return;
        if (done() || frame >= run.harness.Frames() - 1) {
            reported = true;
            run.harness.Report(line());
            return;
        }
        ::usleep(20000);
    };
}

// True once no request has been running for a few frames in a row, so
// every reply has reached the controller's event.
std::function<bool()> IdleAWhile() {
    return [idle = 0]() mutable {
        if (HTTP_RunningCount() + HTTP_WaitingCount() != 0) {
            idle = 0;
            return false;
        }
        return ++idle > 3;
    };
}

class OnlineRuns : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(first_.Start());
        ASSERT_TRUE(second_.Start());
        HTTP_SetTransport(&transport_);
    }
    void TearDown() override {
        HTTP_SetTransport(nullptr);
        first_.Stop();
        second_.Stop();
    }
    static httptest::ScriptedResponse Reply(const std::string& body, int32_t status = 200) {
        httptest::ScriptedResponse r;
        r.status = status;
        r.reason = status == 200 ? "OK" : "Internal Server Error";
        r.body = body;
        return r;
    }

    httptest::LocalHttpServer first_, second_;
    CurlHttpTransport transport_;
};

// ---------------------------------------------------------------------------
// The seed

// Microseconds as a whole number.
std::string Micros(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", d);
    return text;
}

std::string SeedState() {
    return "seed " + Num(Ctl(var::server_seed)) + ", time " + Num(Ctl(var::server_seed_time_h)) + ":" +
           Num(Ctl(var::server_seed_time_m)) + ":" + Num(Ctl(var::server_seed_time_s)) + ", date " +
           Text(var::server_seed_date) + " " + Text(var::server_seed_date_text) + ", in " +
           Micros(Ctl(var::server_new_daily_in)) + ", weekday " + Num(Ctl(var::server_weekday)) + ", received " +
           Num(Ctl(var::server_received)) + ", played " + Num(Ctl(var::daily_played)) + " " + Played();
}

const std::string kNoSeed = "time 0:0:0, date \"\" \"\", in 0, weekday 0, received 0, played 0";

// Each reply of the seed server by itself (no second server): a good text
// gives the seed, the server's time and date and the countdown to its
// midnight; a day in the played list stays played, another empties it; a
// text too short or with a field that is no digit, time or date counts as a
// failure, as a failed request does.
TEST_F(OnlineRuns, EachSeedReplyGivesTheDayOrCountsAsAFailure) {
    struct Case {
        const char* name;
        std::string body;
        int32_t status;
        std::vector<std::string> playedBefore;
        std::string expected;
    };
    const Case cases[] = {
        {"23:59:30 on 31 December 2020", Base64("59::23|123456789|||3020201231"), 200, {"20201230"},
         "seed 123456789, time 23:59:30, date \"20201231\" \"31-12-2020\", in 30000000, weekday 4, received 1, "
         "played 0 []"},
        {"midnight, a leap day", Base64("00ab00x000000042xyz0020240229 and more"), 200, {},
         "seed 42, time 0:0:0, date \"20240229\" \"29-02-2024\", in 86400000000, weekday 4, received 1, played 0 []"},
        {"a played day", Base64("05::17|987654321|||0920201231"), 200, {"20201231"},
         "seed 987654321, time 17:5:9, date \"20201231\" \"31-12-2020\", in 24891000000, weekday 4, received 1, "
         "played 1 [20201231]"},
        {"28 characters", Base64("59::23|123456789|||302020123"), 200, {"20201230"}, "seed -2, " + kNoSeed + " [20201230]"},
        {"a letter in the seed", Base64("59::23|12345678x|||3020201231"), 200, {}, "seed -2, " + kNoSeed + " []"},
        {"hour 24", Base64("00::24|123456789|||0020201231"), 200, {}, "seed -2, " + kNoSeed + " []"},
        {"minute 60", Base64("60::23|123456789|||0020201231"), 200, {}, "seed -2, " + kNoSeed + " []"},
        {"30 February", Base64("00::12|123456789|||0020210230"), 200, {}, "seed -2, " + kNoSeed + " []"},
        {"month 13", Base64("00::12|123456789|||0020211301"), 200, {}, "seed -2, " + kNoSeed + " []"},
        {"a failed request", Base64("59::23|123456789|||3020201231"), 500, {}, "seed -2, " + kNoSeed + " []"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first_.Respond("/seed.php", Reply(c.body, c.status));
        EnvSetting seed(kSeedSetting, first_.Url("").c_str()), second(kSecondSeedSetting, nullptr);
        AlarmRun run;
        run.harness.At(0, [&c] { SetPlayed(c.playedBefore); });
        ReportWhen(run, [] { return Ctl(var::server_seed_waiting) == 0; }, [] {
            return SeedState() + ", request " + (Ctl(var::server_seed_map) >= 0 ? "kept" : Num(Ctl(var::server_seed_map)));
        });
        // A failure with no second server set asks nothing more.
        const std::string expected = c.expected + ", request " + (c.expected.rfind("seed -2", 0) == 0 ? "-1" : "kept");
        EXPECT_EQ(run.Run(400), expected + "\n");
    }
}

// A failed seed reply asks the second seed server once: its good reply gives
// the seed; its failure leaves -3 and nothing more is asked.
TEST_F(OnlineRuns, AFailedSeedIsAskedOnceOfTheSecondServer) {
    for (bool secondGood : {true, false}) {
        SCOPED_TRACE(secondGood ? "the second answers" : "the second fails too");
        first_.Respond("/seed.php", Reply("no seed", 500));
        second_.Respond("/seed.php", Reply(Base64("30::12|000777000|||4520261219"), secondGood ? 200 : 503));
        const size_t before1 = first_.RequestCount(), before2 = second_.RequestCount();
        EnvSetting seed(kSeedSetting, first_.Url("").c_str()), second(kSecondSeedSetting, second_.Url("").c_str());
        AlarmRun run;
        ReportWhen(run, [] { return Ctl(var::server_seed) != -1 && Ctl(var::server_seed) != -2; },
                   [] { return "seed " + Num(Ctl(var::server_seed)) + ", received " + Num(Ctl(var::server_received)) +
                               ", waiting " + Num(Ctl(var::server_seed_waiting)); });
        EXPECT_EQ(run.Run(400), secondGood ? "seed 777000, received 1, waiting 0\n" : "seed -3, received 0, waiting 0\n");
        EXPECT_EQ(first_.RequestCount() - before1, 1u);
        EXPECT_EQ(second_.RequestCount() - before2, 1u);
        EXPECT_EQ(second_.Requests().back().method, "GET");
        EXPECT_EQ(second_.Requests().back().target, "/seed.php");
    }
}

// A seed reply of `bytes` bytes of base64 (a multiple of 4): the day's text
// of 29 characters, then dots, which are not read.
std::string SeedReplyOfSize(const std::string& text, size_t bytes) {
    return Base64(text + std::string(bytes / 4 * 3 - text.size(), '.'));
}

// A seed server's reply is bounded to 4 KiB: a longer one, with its length
// stated or not, or one whose server holds back all but its first 64 KiB,
// fails without being read whole (the peak memory of the run stays where it
// was), and the second server is asked; a reply of exactly 4 KiB, as a
// proper one, gives the first server's seed.
TEST_F(OnlineRuns, ASeedReplyPastItsBoundFailsUnreadAndTheSecondServerIsAsked) {
    constexpr size_t kKiB = 1024, kMegabyte = 1 << 20;
    const std::string day = "59::23|123456789|||3020201231";
    const std::string big = SeedReplyOfSize(day, 32 * kMegabyte);
    struct Case {
        const char* name;
        std::string body;
        httptest::ResponseMode mode;
        bool secondAsked;
    };
    const Case cases[] = {
        {"a proper seed", Base64(day), httptest::ResponseMode::kFixed, false},
        {"4 KiB", SeedReplyOfSize(day, 4 * kKiB), httptest::ResponseMode::kFixed, false},
        {"4 KiB and 4 bytes", SeedReplyOfSize(day, 4 * kKiB + 4), httptest::ResponseMode::kFixed, true},
        {"32 MB", big, httptest::ResponseMode::kFixed, true},
        {"32 MB, no length stated", big, httptest::ResponseMode::kNoLength, true},
        // Never released: only a reply cut at its bound ends.
        {"32 MB, all but the first 64 KiB held back", big, httptest::ResponseMode::kHoldBody, true},
    };
    second_.Respond("/seed.php", Reply(Base64("30::12|000777000|||4520261219")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        httptest::ScriptedResponse reply = Reply(c.body);
        reply.mode = c.mode;
        reply.chunkBytes = 64 * kKiB;
        first_.Respond("/seed.php", reply);
        const size_t before1 = first_.RequestCount(), before2 = second_.RequestCount();
        EnvSetting seed(kSeedSetting, first_.Url("").c_str()), secondSeed(kSecondSeedSetting, second_.Url("").c_str());
        AlarmRun run;
        run.harness.recordDraws = false;
        alarmtest::PeakMemory peak;
        // After the data file's load, before the controller asks for the seed.
        run.harness.beforeFirstRoom = [&peak] { peak.Mark(); };
        ReportWhen(run, [] { return Ctl(var::server_seed) != -1 && Ctl(var::server_seed_waiting) == 0; },
                   [] { return "seed " + Num(Ctl(var::server_seed)); });
        run.afterRequests = [&] { run.harness.Report("peak memory grew " + peak.Grown(16)); };
        EXPECT_EQ(run.Run(400), std::string(c.secondAsked ? "seed 777000" : "seed 123456789") +
                                    "\npeak memory grew under 16 MB\n");
        EXPECT_EQ(first_.RequestCount() - before1, 1u);
        EXPECT_EQ(second_.RequestCount() - before2, c.secondAsked ? 1u : 0u);
    }
}

// The next day's seed, asked on the way into the play mode page after a
// played day, is bounded as the first: a 32 MB reply is a failure, which
// lowers the held seed by one and asks no other server.
TEST_F(OnlineRuns, TheNextDaysSeedReplyPastItsBoundIsAFailure) {
    first_.Respond("/seed.php", Reply(SeedReplyOfSize("59::23|123456789|||3020201231", 32 << 20)));
    second_.Respond("/seed.php", Reply(Base64("30::12|000777000|||4520261219")));
    EnvSetting seed(kSeedSetting, nullptr), secondSeed(kSecondSeedSetting, second_.Url("").c_str());
    AlarmRun run;
    run.harness.recordDraws = false;
    const std::string url = first_.Url("/seed.php");
    run.harness.At(2, [&url] {
        using namespace script;
        CInstance* c = Controller();
        // A day known and played, its countdown run out.
        Value address;
        address->SetString(url.c_str());
        WriteGlobal(var::seed_server_url.slot, *address);
        Set(c, var::server_seed, 5000);
        Set(c, var::server_received, 1);
        Set(c, var::daily_played, 1);
        Set(c, var::server_seed_waiting, 0);
        Set(c, var::current_time_now, BuiltinReal(c, c, builtin::get_timer));
        Set(c, var::server_new_daily_in, 0);
        SetGlobal(var::menu_content, 0);
        SetGlobal(var::menu_index, Get(c, var::menu_main_story));
        main_menu_state::StateLocals locals;
        main_menu_state::ConfirmMainPage(c, c, locals);
    });
    ReportWhen(run, [] { return Ctl(var::server_seed) != 5000 && Ctl(var::server_seed_waiting) == 0; },
               [] { return "seed " + Num(Ctl(var::server_seed)) + ", received " + Num(Ctl(var::server_received)); });
    EXPECT_EQ(run.Run(400), "seed 4999, received 1\n");
    EXPECT_EQ(first_.RequestCount(), 1u);
    EXPECT_EQ(second_.RequestCount(), 0u);
}

// ---------------------------------------------------------------------------
// The board documents

const std::string kGoodDoc =
    "{\"default\":{\"success\":\"1\",\"entries\":[{\"name\":\"ann\",\"score\":300,\"rank\":1},"
    "{\"name\":\"bob\",\"score\":200,\"rank\":2},{\"name\":\"cy\",\"score\":100,\"rank\":3}],\"uid\":\"4242\","
    "\"pos\":1}}";

std::string Board() {
    std::string line = "size " + Num(Ctl(var::daily_size, 0)) + ", ready " + Num(Ctl(var::daily_results_ready)) +
                       ", pos " + Num(Ctl(var::daily_my_pos, 0)) + ", uid " + Text(var::df_user_id) + ":";
    for (int32_t i = 0; i < int32_t(Ctl(var::daily_size, 0)) && i < 10; ++i)
        line += " " + Text(var::daily_name, i) + " " + Text(var::daily_points, i) + " " + Text(var::daily_rank, i);
    return line;
}

// The popup's tab asks for its rows at the score server set (tab `tab`).
void AskTab(double tab) {
    CInstance* c = Controller();
    script::SetGlobal(var::leaderboard_popup, tab);
    script::Value r;
    script::Script(c, c, r, row::UpdateLeaderboard);
}

// Each document as the score server's reply to the rows around the player:
// up to ten rows of a document that begins with "{" and says success; names
// cut to 32 characters, a score or rank kept as it comes (a missing one 0),
// a row that is no map empty, a position past the rows -1, a uid of 1 to 20
// digits kept; anything else changes nothing.
TEST_F(OnlineRuns, EachBoardDocumentFillsTheRowsOrNothing) {
    std::string twelve = "{\"default\":{\"success\":1,\"entries\":[";
    for (int i = 0; i < 12; ++i) twelve += std::string(i ? "," : "") + "{\"name\":\"p" + std::to_string(i) + "\",\"score\":" + std::to_string(100 - i) + ",\"rank\":" + std::to_string(i + 1) + "}";
    twelve += "],\"uid\":123,\"pos\":11}}";
    const std::string fortyTwo(42, 'n');
    struct Case {
        const char* name;
        std::string body;
        int32_t status;
        std::string expected;
    };
    const std::string nothing = "size 0, ready 0, pos -1, uid \"77\":";
    const Case cases[] = {
        {"three rows", kGoodDoc, 200, "size 3, ready 1, pos 1, uid \"4242\": \"ann\" 300 1 \"bob\" 200 2 \"cy\" 100 3"},
        {"an error status, the same document", kGoodDoc, 500,
         "size 3, ready 1, pos 1, uid \"4242\": \"ann\" 300 1 \"bob\" 200 2 \"cy\" 100 3"},
        {"twelve rows, success 1", twelve, 200,
         "size 10, ready 1, pos -1, uid \"123\": \"p0\" 100 1 \"p1\" 99 2 \"p2\" 98 3 \"p3\" 97 4 \"p4\" 96 5 "
         "\"p5\" 95 6 \"p6\" 94 7 \"p7\" 93 8 \"p8\" 92 9 \"p9\" 91 10"},
        {"odd rows", "{\"default\":{\"success\":\"1\",\"entries\":[{\"name\":\"" + fortyTwo +
                         "\",\"score\":\"lots\"},5,{\"name\":\"\\u00e9\",\"score\":7,\"rank\":2}],\"uid\":\"12ab\",\"pos\":2}}",
         200, "size 3, ready 1, pos 2, uid \"77\": \"" + fortyTwo.substr(0, 32) + "\" \"lots\" 0 \"\" 0 0 \"\xc3\xa9\" 7 2"},
        {"21 digits of uid", "{\"default\":{\"success\":\"1\",\"entries\":[],\"uid\":\"123456789012345678901\",\"pos\":0}}",
         200, "size 0, ready 1, pos -1, uid \"77\":"},
        {"a space first", " " + kGoodDoc, 200, nothing},
        {"success 0", "{\"default\":{\"success\":\"0\",\"entries\":[{\"name\":\"x\",\"score\":1,\"rank\":1}]}}", 200, nothing},
        {"no default map", "{\"default\":\"x\",\"entries\":[]}", 200, nothing},
        {"rows no list", "{\"default\":{\"success\":\"1\",\"entries\":{\"name\":\"x\"},\"uid\":\"5\"}}", 200, nothing},
        {"no JSON", "{oops", 200, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first_.Respond("/getScore.php", Reply(c.body, c.status));
        EnvSetting score(kScoreSetting, first_.Url("").c_str()), seed(kSeedSetting, nullptr);
        AlarmRun run;
        run.harness.At(2, [] {
            SetCtlText(var::df_user_id, "77");
            AskTab(0);
        });
        ReportWhen(run, IdleAWhile(), Board);
        EXPECT_EQ(run.Run(300), c.expected + "\n");
    }
}

// Each tab clears board 0 at once and asks for its rows: the top ten, the
// rows around the player for any other tab; the friends' tab asks nothing and
// forgets the last request.
TEST_F(OnlineRuns, EachTabClearsTheBoardAndAsksForItsRows) {
    struct Case {
        double tab;
        const char* body;
    };
    const Case cases[] = {{0, "type=global&uid=77"}, {1, "type=top10&uid=77"}, {2, ""}, {3, "type=global&uid=77"}};
    first_.Respond("/getScore.php", Reply("{}"));
    for (const Case& c : cases) {
        SCOPED_TRACE("tab " + Num(c.tab));
        EnvSetting score(kScoreSetting, first_.Url("").c_str()), seed(kSeedSetting, nullptr);
        const size_t before = first_.RequestCount();
        AlarmRun run;
        run.harness.At(2, [&run, &c] {
            SetCtlText(var::df_user_id, "77");
            SetCtlText(var::daily_name, "old", 0);
            SetCtl(var::daily_points, 5, 0);
            SetCtl(var::daily_size, 4, 0);
            SetCtl(var::daily_results_ready, 1);
            SetCtl(var::lb_score_id, 99);
            AskTab(c.tab);
            run.harness.Report("cleared " + Text(var::daily_name, 0) + " " + Num(Ctl(var::daily_points, 0)) + " " +
                               Num(Ctl(var::daily_size, 0)) + " " + Num(Ctl(var::daily_results_ready)) +
                               ", request " + (Ctl(var::lb_score_id) >= 0 ? "kept" : Num(Ctl(var::lb_score_id))));
        });
        EXPECT_EQ(run.Run(4), std::string("cleared \"\" 0 0 0, request ") + (*c.body ? "kept" : "-1") + "\n");
        if (*c.body) {
            ASSERT_TRUE(first_.WaitForRequests(before + 1, 3000));
            const httptest::ReceivedRequest got = first_.Requests().back();
            EXPECT_EQ(got.method, "POST");
            EXPECT_EQ(got.target, "/getScore.php");
            EXPECT_EQ(got.body, c.body);
        } else {
            EXPECT_EQ(first_.RequestCount(), before);
        }
    }
}

// Only the newest request's reply fills the board: of two tabs asked in a
// row the first's reply is dropped, and a tab that asks nothing leaves the
// board cleared when the earlier reply comes.
TEST_F(OnlineRuns, OnlyTheNewestRequestsReplyFillsTheBoard) {
    httptest::ScriptedResponse slow = Reply(kGoodDoc);
    slow.mode = httptest::ResponseMode::kSlow;
    slow.chunkBytes = 16;
    slow.chunkDelayMs = 20;
    first_.Respond("/getScore.php", slow);
    second_.Respond("/getScore.php",
                    Reply("{\"default\":{\"success\":\"1\",\"entries\":[{\"name\":\"top\",\"score\":9,\"rank\":1}],"
                          "\"uid\":\"8\",\"pos\":0}}"));
    for (double then : {1.0, 2.0}) {
        SCOPED_TRACE("then tab " + Num(then));
        EnvSetting seed(kSeedSetting, nullptr), score(kScoreSetting, first_.Url("").c_str());
        AlarmRun run;
        const std::string secondUrl = second_.Url("");
        run.harness.At(2, [&] {
            SetCtlText(var::df_user_id, "77");
            AskTab(0);
            ::setenv(kScoreSetting, secondUrl.c_str(), 1);
            AskTab(then);
        });
        ReportWhen(run, IdleAWhile(), Board);
        EXPECT_EQ(run.Run(400), then == 1 ? "size 1, ready 1, pos 0, uid \"8\": \"top\" 9 1\n"
                                          : "size 0, ready 0, pos -1, uid \"77\":\n");
    }
}

// A board document of exactly `bytes` bytes: a row "big" first, then rows
// "x" as long as they fit, white space after the document.
std::string BoardOfSize(size_t bytes) {
    std::string doc = "{\"default\":{\"success\":\"1\",\"entries\":[{\"name\":\"big\",\"score\":1,\"rank\":1}";
    const std::string row = ",{\"name\":\"x\",\"score\":0,\"rank\":0}";
    const std::string tail = "],\"uid\":\"99\",\"pos\":0}}";
    doc.reserve(bytes);
    while (doc.size() + row.size() + tail.size() <= bytes) doc += row;
    doc += tail;
    doc.append(bytes - doc.size(), ' ');
    return doc;
}

// The texts json_decode was given, by their lengths, from when the recorder went in.
std::vector<size_t> g_decoded;
BuiltinRoutine g_jsonDecode = nullptr;
void RecordDecode(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    const char* text = argc > 0 && args[0].Kind() == kKindString ? args[0].GetStringText() : nullptr;
    g_decoded.push_back(text ? std::char_traits<char>::length(text) : 0);
    g_jsonDecode(result, self, other, argc, args);
}
std::string Decoded() {
    std::string line = "decoded";
    for (size_t n : g_decoded) line += " " + std::to_string(n);
    return g_decoded.empty() ? "decoded nothing" : line;
}

// The score server's replies are bounded to 1 MB: a longer board, with its
// length stated or not, fails unread and changes no row of the board shown;
// a board of exactly 1 MB is read.
TEST_F(OnlineRuns, ABoardReplyPastItsLimitFailsUnreadAndChangesNoRow) {
    constexpr size_t kMegabyte = 1 << 20;
    const std::string old = "size 1, ready 1, pos -1, uid \"77\": \"old\" 5 1, decoded nothing";
    std::string read = "size 10, ready 1, pos 0, uid \"99\": \"big\" 1 1";
    for (int i = 1; i < 10; ++i) read += " \"x\" 0 0";
    struct Case {
        const char* name;
        size_t bytes;
        httptest::ResponseMode mode;
        std::string expected;
    };
    const Case cases[] = {
        {"32 MB", 32 * kMegabyte, httptest::ResponseMode::kFixed, old},
        {"32 MB, no length stated", 32 * kMegabyte, httptest::ResponseMode::kNoLength, old},
        {"1 MB and a byte", kMegabyte + 1, httptest::ResponseMode::kFixed, old},
        {"1 MB", kMegabyte, httptest::ResponseMode::kFixed, read + ", decoded " + std::to_string(kMegabyte)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        httptest::ScriptedResponse reply = Reply(BoardOfSize(c.bytes));
        reply.mode = c.mode;
        first_.Respond("/getScore.php", reply);
        EnvSetting score(kScoreSetting, first_.Url("").c_str()), seed(kSeedSetting, nullptr);
        AlarmRun run;
        run.harness.At(2, [] {
            SetCtlText(var::df_user_id, "77");
            g_decoded.clear();
            controllerstep::Replace("json_decode", RecordDecode, &g_jsonDecode);
            AskTab(0);
            // The rows an earlier reply left on the board.
            SetCtlText(var::daily_name, "old", 0);
            SetCtl(var::daily_points, 5, 0);
            SetCtl(var::daily_rank, 1, 0);
            SetCtl(var::daily_size, 1, 0);
            SetCtl(var::daily_results_ready, 1);
        });
        ReportWhen(run, IdleAWhile(), [] { return Board() + ", " + Decoded(); });
        EXPECT_EQ(run.Run(300), c.expected + "\n");
    }
}

// The board's row cells drawn in frame `frame` (rank, name and points, by
// the columns the daily board draws them in), "|" between rows.
std::string DrawnRows(const std::vector<gameharness::DrawCall>& draws, int32_t frame) {
    constexpr double kRankX = 89, kNameX = 128, kPointsX = 394;
    std::string line;
    for (const gameharness::DrawCall& d : draws) {
        if (d.frame != frame || d.function != "draw_text" || d.numbers.empty()) continue;
        const double x = d.numbers[0];
        if (x != kRankX && x != kNameX && x != kPointsX) continue;
        if (x == kRankX && !line.empty()) line += " |";
        line += " " + (d.numbers.size() == 3 ? Num(d.numbers[2]) : d.text);
    }
    return "drawn" + line;
}

// Scores and ranks as the server writes them: a text stays a text and a
// number a number, and the board draws either as it stands; a structure
// nested in a row is 0 where it stands and changes nothing else.
TEST_F(OnlineRuns, ABoardsTextsStayTextsAndNestedValuesAreZero) {
    struct Case {
        const char* name;
        std::string body;
        std::string expected;
    };
    const Case cases[] = {
        {"every field a text",
         "{\"default\":{\"success\":\"1\",\"entries\":[{\"name\":\"ann\",\"score\":\"300\",\"rank\":\"1\"},"
         "{\"name\":\"bob\",\"score\":\"2.5k\",\"rank\":\"#2\"}],\"uid\":\"4242\",\"pos\":0}}",
         "size 2, ready 1, pos 0, uid \"4242\": \"ann\" \"300\" \"1\" \"bob\" \"2.5k\" \"#2\"\n"
         "drawn 1 ann 300 | #2 bob 2.5k"},
        {"nested values",
         "{\"default\":{\"success\":\"1\",\"entries\":[{\"name\":\"ann\",\"score\":{\"a\":1},\"rank\":1},"
         "{\"name\":{\"x\":[1]},\"score\":200,\"rank\":[2,3]},{\"name\":\"cy\",\"score\":100,\"rank\":3}],"
         "\"uid\":\"4242\",\"pos\":2}}",
         "size 3, ready 1, pos 2, uid \"4242\": \"ann\" 0 1 \"0\" 200 0 \"cy\" 100 3\n"
         "drawn 1 ann 0 | 0 0 200 | 3 cy 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first_.Respond("/getScore.php", Reply(c.body));
        EnvSetting score(kScoreSetting, first_.Url("").c_str()), seed(kSeedSetting, nullptr);
        AlarmRun run;
        auto& h = run.harness;
        h.At(2, [] {
            SetCtlText(var::df_user_id, "77");
            AskTab(0);
        });
        // Once every reply is in: the rows, then the board shown and its rows as drawn.
        h.beforeFrame = [&h, idle = IdleAWhile(), shownAt = -1](int32_t frame) mutable {
            if (frame < 2 || !Controller()) return;
            if (shownAt < 0) {
                if (!idle() && frame < h.Frames() - 3) {
                    ::usleep(5000);
                    return;
                }
                h.Report(Board());
                script::SetGlobal(var::leaderboard_type, 0);
                SetCtl(var::daily_score_show, 1);
                h.draws.clear();
                shownAt = frame;
            } else if (frame == shownAt + 1) {
                h.Report(DrawnRows(h.draws, shownAt));
                h.FinishAfterThisFrame();
            }
        };
        EXPECT_EQ(run.Run(300), c.expected + "\n");
    }
}

// ---------------------------------------------------------------------------
// The submission

// A daily run's end in a build without Steam: one form POST of the fourteen
// fields in order (hero, killed-by and time texts form-encoded, the name
// base64 twice, the check letter of the score's group after the build
// digit 1), no o_Daily left after its Create, and the server's document
// fills the board.
TEST_F(OnlineRuns, ADailyRunsEndPostsTheRunOnceAndShowsTheBoard) {
    first_.Respond("/submit.php", Reply(kGoodDoc));
    EnvSetting score(kScoreSetting, first_.Url("").c_str()), seed(kSeedSetting, nullptr);
    AlarmRun run;
    run.harness.At(2, [] {
        script::SetGlobal(var::run, 2);
        script::SetGlobal(var::players, 2);
        script::SetGlobal(var::artefacts_collected, 3);
        SetCtl(var::daily_end_active, 1);
        SetCtlText(var::server_seed_date, "20201231");
        SetCtl(var::daily_score, 1234);
        SetCtlText(var::user_name, "Tester");
        SetCtlText(var::an_time, "00:59:00", 0);
        SetCtlText(var::an_time, "01:02:03", 1);
        SetCtlText(var::an_char_name, "duck", 0);
        SetCtlText(var::an_char_name, "Sir & Quack=1", 1);
        SetCtlText(var::an_killed_by, "o_frog", 0);
        SetCtlText(var::an_killed_by, "", 1);
        SetCtl(var::delta_alarm, 1, 6);
    });
    run.harness.At(3, [&run] {
        std::string line = "dailies " + std::to_string(gameharness::LiveInstances(kDaily).size());
        for (const gameharness::InstanceRecord& r : run.harness.destroyed)
            if (r.object == kDaily) line += ", one gone in " + std::to_string(r.frame);
        run.harness.Report(line + ", shown " + Num(Ctl(var::daily_score_show)));
    });
    ReportWhen(run, [] { return Ctl(var::daily_results_ready) == 1; }, Board);
    EXPECT_EQ(run.Run(300), "dailies 0, one gone in 2, shown 1\n"
                            "size 3, ready 1, pos 1, uid \"4242\": \"ann\" 300 1 \"bob\" 200 2 \"cy\" 100 3\n");
    ASSERT_EQ(first_.RequestCount(), 1u);
    const httptest::ReceivedRequest got = first_.Requests()[0];
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.target, "/submit.php?");
    EXPECT_EQ(got.Header("Content-Type"), "application/x-www-form-urlencoded");
    const std::string head = "date=20201231&user_id=&name=" + Base64(Base64("Tester")) +
                             "&score=1234&time_spent=01%3A02%3A03&hero1=duck&hero2=Sir%20%26%20Quack%3D1"
                             "&killed_by1=o_frog&killed_by2=&artefacts_count=3&p_count=2&cid=1";
    const std::string tail = "&bn=1&for_cheaters=please_do_not_cheat";
    ASSERT_EQ(got.body.size(), head.size() + 1 + tail.size()) << got.body;
    EXPECT_EQ(got.body.substr(0, head.size()), head);
    EXPECT_EQ(got.body.substr(head.size() + 1), tail);
    const std::string groupOne(scorecheck::kLetters + scorecheck::kGroupStart[1],
                               scorecheck::kLetters + scorecheck::kGroupStart[2]);
    EXPECT_NE(groupOne.find(got.body[head.size()]), std::string::npos) << got.body;
}

// The form's run time is the longer of the two players' times, which the die
// and win states write as whole seconds: compared as numbers ("120" is longer
// than "95", "1000" than "999"); a player 2 who never ran (an empty text)
// leaves player 1's; texts that are no numbers compare as texts.
TEST_F(OnlineRuns, ATwoPlayerDailyRunPostsTheLongerTimeComparedAsNumbers) {
    struct TimeCase {
        const char *time0, *time1, *posted;
    };
    const TimeCase cases[] = {{"95", "120", "120"},     {"1000", "999", "1000"}, {"999", "1000", "1000"},
                              {"120", "95", "120"},     {"42", "", "42"},        {"", "7", "7"},
                              {"00:59:00", "01:02:03", "01%3A02%3A03"}};
    for (const TimeCase& k : cases) {
        SCOPED_TRACE(std::string(k.time0) + " against " + k.time1);
        first_.Respond("/submit.php", Reply(kGoodDoc));
        const size_t before = first_.RequestCount();
        EnvSetting score(kScoreSetting, first_.Url("").c_str()), seed(kSeedSetting, nullptr);
        AlarmRun run;
        run.harness.At(2, [&k] {
            script::SetGlobal(var::run, 2);
            script::SetGlobal(var::players, 2);
            SetCtl(var::daily_end_active, 1);
            SetCtlText(var::server_seed_date, "20201231");
            SetCtl(var::daily_score, 1234);
            SetCtlText(var::user_name, "Tester");
            SetCtlText(var::an_time, k.time0, 0);
            SetCtlText(var::an_time, k.time1, 1);
            SetCtl(var::delta_alarm, 1, 6);
        });
        run.harness.At(4, [&run] { run.harness.FinishAfterThisFrame(); });
        run.Run(10);
        ASSERT_EQ(first_.RequestCount(), before + 1);
        const std::string body = first_.Requests()[before].body;
        const size_t at = body.find("&time_spent=");
        ASSERT_NE(at, std::string::npos) << body;
        const size_t end = body.find('&', at + 1);
        EXPECT_EQ(body.substr(at + 12, end - at - 12), k.posted) << body;
    }
}

// ---------------------------------------------------------------------------
// The daily run played

// The day's date and the seed server's reply for it (noon).
constexpr const char* kDay = "20261230";
const std::string kDaySeedReply = Base64("00::12|000424242|||0020261230");

// The letter group of a score: its digits summed to one digit from 100 up;
// below 100 every letter.
std::string LetterGroup(double score) {
    if (score < 100) return scorecheck::kLetters;
    int64_t n = int64_t(score);
    while (n >= 10) {
        int64_t sum = 0;
        for (; n > 0; n /= 10) sum += n % 10;
        n = sum;
    }
    return std::string(scorecheck::kLetters + scorecheck::kGroupStart[n], scorecheck::kLetters + scorecheck::kGroupStart[n + 1]);
}

// A player's first daily run, played by key presses in the real game with
// both servers set, then a restart on the same save. The save holds only
// the finished tutorial (the daily entry stays closed while the tutorial is
// on). The menu driver takes the daily entry once the day's seed has come;
// the player joins with the bluebird and then waits, pressing nothing, until
// its lives are gone; the run's end posts the run once, its score and the
// check letter of the score's group, and the board's rows come back and are
// drawn. A second process on the same save gets the same day: the day is
// played, and the daily entry opens the day's board instead of a run.
TEST_F(OnlineRuns, TheDaysRunIsPlayedOncePostedShownAndStaysPlayedAfterARestart) {
    namespace pr = played_run_test;
    first_.Respond("/seed.php", Reply(kDaySeedReply));
    first_.Respond("/submit.php", Reply(kGoodDoc));
    first_.Respond("/getScore.php", Reply(kGoodDoc));
    first_load::FirstLoadRun run;
    const std::string url = first_.Url("");
    EnvSetting seed(kSeedSetting, url.c_str()), second(kSecondSeedSetting, nullptr), score(kScoreSetting, url.c_str());
    run.files = {{"/gamedata.sav", "[game]\r\nartefact_t=\"0\"\r\n"}};
    auto& h = run.harness;
    h.recordDraws = true;

    pr::MenuDriver menus(h);
    menus.daily = true;
    bool inRun = false, dailyMade = false, shown = false;
    double lives = -1, livesLost = 0;
    int32_t shownAt = -1;
    h.beforeFrame = [&](int32_t frame) {
        menus.Tick(frame);
        CInstance* c = Controller();
        if (!c) return;
        const double state = script::Get(c, var::state);
        if (!inRun && script::Eq(state, pr::kGameState)) {
            inRun = true;
            h.Report("run " + Num(script::GetGlobal(var::run)) + ", seed " + Num(script::GetGlobal(var::seed)) +
                     " of the day's " + Num(Ctl(var::server_seed)) + ", hero " + Num(menus.hero) + ", tutorial " +
                     Num(script::GetGlobal(var::tutorial)) + ", played " + Played());
        }
        if (inRun) {
            const std::vector<int32_t> players = gameharness::LiveInstances(game::object::o_Player);
            if (CInstance* p = players.size() == 1 ? InstanceHash::Find(players[0]) : nullptr) {
                const double now = script::Get(p, var::player_lives);
                if (lives >= 0 && now < lives) livesLost += lives - now;
                lives = now;
            }
        }
        for (const gameharness::InstanceRecord& r : h.created)
            if (r.object == kDaily && !dailyMade) {
                dailyMade = true;
                h.Report("posted in " + std::to_string(r.frame) + ": score " + Num(Ctl(var::daily_score)) +
                         ", lives lost " + Num(livesLost) + ", left " + Num(lives));
            }
        h.created.clear();
        h.destroyed.clear();
        h.sounds.clear();
        if (!shown && Ctl(var::daily_score_show) == 1 && Ctl(var::daily_results_ready) == 1) {
            shown = true;
            shownAt = frame;
        }
        // The board a second after its rows came: what the game holds, and
        // the rows' names and scores as the frame drew them.
        if (shown && frame == shownAt + 60) {
            std::map<std::string, int> drawn;
            for (const gameharness::DrawCall& d : h.draws)
                // A row's scores are drawn as numbers: the third argument.
                if (d.frame >= frame - 2 && d.function == "draw_text")
                    ++drawn[d.numbers.size() == 3 ? Num(d.numbers[2]) : d.text];
            std::string line = "board: " + Board() + "; drawn";
            for (const char* t : {"ann", "bob", "cy", "300", "200", "100"}) line += std::string(" ") + t + (drawn.count(t) ? "" : "(missing)");
            h.Report(line);
            h.FinishAfterThisFrame();
        }
        h.draws.clear();
    };
    const size_t seedsBefore = first_.RequestCount();
    ASSERT_EQ(h.RunInChild(gametest::GeneratedDataFile(), 40000), 0) << h.output;
    const std::string played = h.report;
    EXPECT_NE(played.find("run 2, seed "), std::string::npos) << played;
    const std::vector<std::string> runs = pr::Reported(played, "run ");
    ASSERT_EQ(runs.size(), 1u) << played;
    EXPECT_EQ(runs[0], "2, seed 424242 of the day's 424242, hero 2, tutorial 0, played [20261230]");
    const std::vector<std::string> posts = pr::Reported(played, "posted in ");
    ASSERT_EQ(posts.size(), 1u) << played;
    EXPECT_NE(posts[0].find(", left 0"), std::string::npos) << played;
    EXPECT_EQ(pr::Reported(played, "board: "),
              std::vector<std::string>{"size 3, ready 1, pos 1, uid \"4242\": \"ann\" 300 1 \"bob\" 200 2 \"cy\" 100 3; "
                                       "drawn ann bob cy 300 200 100"})
        << played;

    // One seed request, one submission; its score is the run's, its letter of the score's group.
    std::vector<httptest::ReceivedRequest> submits;
    size_t seeds = 0;
    for (const httptest::ReceivedRequest& r : first_.Requests()) {
        if (r.target == "/submit.php?") submits.push_back(r);
        if (r.target == "/seed.php") ++seeds;
    }
    EXPECT_EQ(seeds, 1u);
    EXPECT_EQ(first_.RequestCount() - seedsBefore, 2u);
    ASSERT_EQ(submits.size(), 1u);
    const std::string& body = submits[0].body;
    const size_t at = posts[0].find(": score ");
    const std::string runScore = posts[0].substr(at + 8, posts[0].find(',', at) - at - 8);
    EXPECT_EQ(body.rfind(std::string("date=") + kDay + "&user_id=&name=", 0), 0u) << body;
    EXPECT_NE(body.find("&score=" + runScore + "&"), std::string::npos) << body;
    EXPECT_NE(body.find("&hero1=") , std::string::npos) << body;
    EXPECT_NE(body.find("&p_count=1&cid=1"), std::string::npos) << body;
    const size_t cid = body.find("&cid=1");
    ASSERT_NE(cid, std::string::npos) << body;
    ASSERT_GT(body.size(), cid + 6);
    EXPECT_NE(LetterGroup(std::stod(runScore)).find(body[cid + 6]), std::string::npos) << body;
    EXPECT_EQ(body.substr(cid + 7), "&bn=1&for_cheaters=please_do_not_cheat") << body;

    // The restart: the same save, the same day.
    run.files.clear();
    h.report.clear();
    pr::MenuDriver again(h);
    again.daily = true;
    int32_t takenAt = -1;
    bool seen = false;
    h.beforeFrame = [&](int32_t frame) {
        again.Tick(frame);
        CInstance* c = Controller();
        if (!c) return;
        if (!seen && Ctl(var::server_received) == 1) {
            seen = true;
            h.Report("restart: played " + Num(Ctl(var::daily_played)) + " " + Played());
        }
        if (again.dailyTaken && takenAt < 0) takenAt = frame;
        // The replies come in real time while the frames run as fast as they
        // can: a loaded machine must not let the frames outrun them.
        const bool waiting = !seen || (takenAt >= 0 && Ctl(var::daily_results_ready) != 1);
        if (waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (takenAt >= 0 && frame >= takenAt + 90 && (!waiting || frame >= takenAt + 5000)) {
            h.Report("daily entry: state " + Num(script::Get(c, var::state)) + ", run " +
                     (script::Eq(script::GetGlobal(var::run), 2) ? "daily" : "not daily") + ", popup " + Num(Ctl(var::mm_popup_mode)) + " " +
                     Num(script::GetGlobal(var::popup_content)) + ", " + Board());
            h.FinishAfterThisFrame();
        }
        h.draws.clear();
        h.created.clear();
        h.destroyed.clear();
        h.sounds.clear();
    };
    const size_t before = first_.RequestCount();
    ASSERT_EQ(h.RunInChild(gametest::GeneratedDataFile(), 12000), 0) << h.output;
    EXPECT_EQ(pr::Reported(h.report, "restart: "), std::vector<std::string>{"played 1 [20261230]"}) << h.report;
    EXPECT_EQ(pr::Reported(h.report, "daily entry: "),
              std::vector<std::string>{"state " + Num(pr::kMainMenuState) + ", run not daily"
                                       ", popup 1 6, size 3, ready 1, pos 1, uid \"4242\": \"ann\" 300 1 \"bob\" 200 2 "
                                       "\"cy\" 100 3"})
        << h.report;
    std::vector<std::string> asked;
    for (size_t i = before; i < first_.RequestCount(); ++i) asked.push_back(first_.Requests()[i].method + " " + first_.Requests()[i].target);
    EXPECT_EQ(asked, (std::vector<std::string>{"GET /seed.php", "POST /getScore.php"}));
}

// Lets a held reply (kHoldBody) go on `ms` after the server has taken its
// `requests`-th request, from a thread of the test's own process.
class ReleaseLater {
public:
    ReleaseLater(httptest::LocalHttpServer& server, size_t requests, int32_t ms) {
        // The run forks: the thread is waiting before it does.
        std::promise<void> started;
        std::future<void> waiting = started.get_future();
        thread_ = std::thread([&server, requests, ms, started = std::move(started)]() mutable {
            started.set_value();
            if (server.WaitForRequests(requests, 20000)) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            server.Release();
        });
        waiting.wait();
    }
    ~ReleaseLater() { thread_.join(); }
    ReleaseLater(const ReleaseLater&) = delete;
    ReleaseLater& operator=(const ReleaseLater&) = delete;

private:
    std::thread thread_;
};

// A seed reply whose body comes in pieces counts once, when all of it has
// come, and the daily entry of the main menu then starts the day's run with
// the day's seed: ten bytes, half a second, the rest (no second server
// named); fifty pieces (a second server named, and not asked); a failed
// reply in pieces, which asks the second server once, whose answer comes in
// pieces too.
TEST_F(OnlineRuns, ASeedReplyInPiecesCountsOnceAndTheDaysRunStarts) {
    namespace pr = played_run_test;
    // The seed text may run on past its 29th character: 75 characters, 100 in base64.
    const std::string fifty = Base64("00::12|000424242|||0020261230" + std::string(46, '.'));
    ASSERT_EQ(fifty.size(), 100u);
    httptest::ScriptedResponse split = Reply(kDaySeedReply), pieces = Reply(fifty),
                               failed = Reply("no seed today", 503), slow = Reply(kDaySeedReply);
    split.mode = failed.mode = httptest::ResponseMode::kHoldBody;
    split.chunkBytes = 10;
    failed.chunkBytes = 3;
    pieces.mode = slow.mode = httptest::ResponseMode::kSlow;
    pieces.chunkBytes = 2;
    pieces.chunkDelayMs = 10;
    slow.chunkBytes = 8;
    slow.chunkDelayMs = 20;
    struct Case {
        const char* name;
        httptest::ScriptedResponse first;
        bool held;
        bool secondNamed;
        size_t secondAsked;
        double lowest;  // the lowest server_seed seen: each failure lowers it by one
    };
    const Case cases[] = {
        {"ten bytes, half a second, the rest", split, true, false, 0, -1},
        {"fifty pieces", pieces, false, true, 0, -1},
        {"a failure in pieces", failed, true, true, 1, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        first_.Respond("/seed.php", c.first);
        second_.Respond("/seed.php", slow);
        const size_t before1 = first_.RequestCount(), before2 = second_.RequestCount();
        first_load::FirstLoadRun run;
        const std::string secondUrl = second_.Url("");
        EnvSetting seed(kSeedSetting, first_.Url("").c_str()),
            second(kSecondSeedSetting, c.secondNamed ? secondUrl.c_str() : nullptr), score(kScoreSetting, nullptr);
        run.files = {{"/gamedata.sav", "[game]\r\nartefact_t=\"0\"\r\n"}};
        auto& h = run.harness;
        pr::MenuDriver menus(h);
        menus.daily = true;
        bool inRun = false;
        double lowest = 0;
        h.beforeFrame = [&](int32_t frame) {
            menus.Tick(frame);
            CInstance* c = Controller();
            if (!c) return;
            lowest = std::min(lowest, Ctl(var::server_seed));
            // The reply comes in real time while the frames run as fast as they can.
            if (Ctl(var::server_received) != 1 && frame < 5000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!inRun && script::Eq(script::Get(c, var::state), pr::kGameState)) {
                inRun = true;
                h.Report("run " + Num(script::GetGlobal(var::run)) + ", seed " + Num(script::GetGlobal(var::seed)) +
                         " of the day's " + Num(Ctl(var::server_seed)) + ", played " + Played() + ", lowest " +
                         Num(lowest));
                h.FinishAfterThisFrame();
            } else if (!inRun && frame == h.Frames() - 1) {
                h.Report("no run: seed " + Num(Ctl(var::server_seed)) + ", received " + Num(Ctl(var::server_received)));
            }
            h.draws.clear();
            h.created.clear();
            h.destroyed.clear();
            h.sounds.clear();
        };
        std::unique_ptr<ReleaseLater> release;
        if (c.held) release = std::make_unique<ReleaseLater>(first_, before1 + 1, 500);
        ASSERT_EQ(h.RunInChild(gametest::GeneratedDataFile(), 20000), 0) << h.output;
        release.reset();
        EXPECT_EQ(pr::Reported(h.report, "run "),
                  std::vector<std::string>{"2, seed 424242 of the day's 424242, played [20261230], lowest " + Num(c.lowest)})
            << h.report;
        EXPECT_EQ(first_.RequestCount() - before1, 1u);
        EXPECT_EQ(second_.RequestCount() - before2, c.secondAsked);
    }
}

// ---------------------------------------------------------------------------
// The small scripts

// The letters each score's check gives over many calls: the group of its
// digit sum summed to one digit from 100 up; any letter of the table below.
TEST(OnlineScripts, TheCheckLetterComesFromTheGroupOfTheScoresDigit) {
    // The table the server shares: the 26 letters once each, not in the
    // alphabet's order, ten groups of two or three.
    const std::string letters = scorecheck::kLetters;
    std::string sorted = letters;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_NE(letters, sorted);
    for (int32_t d = 0; d < 10; ++d) {
        const int32_t size = scorecheck::kGroupStart[d + 1] - scorecheck::kGroupStart[d];
        EXPECT_TRUE(size == 2 || size == 3) << d;
    }
    EXPECT_EQ(scorecheck::kGroupStart[0], 0);
    EXPECT_EQ(scorecheck::kGroupStart[10], 26);
    const auto group = [&](int32_t d) {
        std::string g = letters.substr(size_t(scorecheck::kGroupStart[d]),
                                       size_t(scorecheck::kGroupStart[d + 1] - scorecheck::kGroupStart[d]));
        std::sort(g.begin(), g.end());
        return g;
    };
    struct Case {
        double score;
        std::string letters;
    };
    const Case cases[] = {{1234, group(1)}, {999, group(9)},    {100, group(1)},   {5555, group(2)},
                          {99999, group(9)}, {1000000, group(1)}, {0, sorted},      {7, sorted},
                          {99, sorted}};
    AlarmRun run;
    run.harness.At(2, [&] {
        CInstance* c = Controller();
        for (const Case& k : cases) {
            std::set<char> seen;
            for (int32_t i = 0; i < 1500; ++i) {
                script::Value r;
                script::Script(c, c, r, row::ServerDailyScoreCheck, k.score);
                const char* t = r->GetStringText();
                seen.insert(t && std::char_traits<char>::length(t) == 1 ? t[0] : '?');
            }
            run.harness.Report(Num(k.score) + ": " + std::string(seen.begin(), seen.end()));
        }
    });
    std::string expected;
    for (const Case& k : cases) expected += Num(k.score) + ": " + k.letters + "\n";
    EXPECT_EQ(run.Run(3), expected);
}

std::vector<std::string> g_steamCalls;
void RecordInitialised(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    g_steamCalls.push_back("initialised");
    result.SetReal(1);
}
void RecordAchievement(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_steamCalls.push_back(std::string("set ") + (argc > 0 && args[0].GetStringText() ? args[0].GetStringText() : "?"));
    result.SetReal(0);
}

// The daily multiplier of a weight; the played days written to the save file
// and read back; the achievements call nothing of Steam in a build without
// it, and set theirs in a build with Steam running.
TEST(OnlineScripts, TheMultiplierTheRecordAndTheAchievements) {
    AlarmRun run;
    run.harness.At(2, [&run] {
        using namespace script;
        CInstance* c = Controller();
        std::string line = "mp";
        for (double w : {-1.0, 0.0, 0.05, 1.0, 1.05, 1.1, 2.0, 2.1, 5.55, 10.0})
            line += " " + Num(w) + ":" + Num(ScriptReal(c, c, row::SetDailyMP, w));
        run.harness.Report(line);

        SetPlayed({"20201231", "20210101"});
        Value r;
        Script(c, c, r, row::SaveDailyRun);
        SetPlayed({});
        Value dir, stored, text, list;
        Read(c, var::working_directory.slot, *dir);
        const std::string file = std::string(dir->GetStringText()) + "gamedata.sav";
        Builtin(c, c, r, builtin::ini_open, file.c_str());
        Builtin(c, c, stored, builtin::ini_read_string, "game", "list", "");
        Builtin(c, c, r, builtin::ini_close);
        Builtin(c, c, text, builtin::base64_decode, stored);
        ReadGlobal(var::daily_played_list.slot, *list);
        Builtin(c, c, r, builtin::ds_list_read, list, text);
        run.harness.Report("saved " + Played());

        controllerstep::Replace("steam_initialised", RecordInitialised);
        controllerstep::Replace("steam_set_achievement", RecordAchievement);
        for (double drmFree : {1.0, 0.0}) {
            g_steamCalls.clear();
            SetGlobal(var::drm_free, drmFree);
            Script(c, c, r, row::AchievementSetBerserk);
            Script(c, c, r, row::AchievementSetAce);
            std::string calls = "drm_free " + Num(drmFree) + ":";
            for (const std::string& s : g_steamCalls) calls += " " + s;
            run.harness.Report(calls);
        }
        SetGlobal(var::drm_free, 1);
    });
    EXPECT_EQ(run.Run(3), "mp -1:1 0:1 0.05:1 1:1 1.05:1 1.1:2 2:2 2.1:3 5.55:6 10:10\n"
                          "saved [20201231,20210101]\n"
                          "drm_free 1:\n"
                          "drm_free 0: initialised set ach_berserk initialised set ach_ace\n");
}

// ---------------------------------------------------------------------------
// Steam's results

constexpr int32_t kSteamEvent = 69;

// A daily-score object that waits for Steam's results: made in a console
// build of a platform without console services, whose Create and Step leave
// its flags alone.
int32_t WaitingDaily(CInstance* c) {
    script::SetGlobal(var::drm_free, 0);
    script::SetGlobal(var::os_console, 1);
    return int32_t(script::BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, 0, kDaily));
}

std::string DailyFlags(int32_t daily) {
    if (gameharness::LiveInstances(kDaily).empty()) return "no daily";
    return "can_submit " + Num(script::GetOf(daily, var::can_submit)) + ", get_results " +
           Num(script::GetOf(daily, var::get_results));
}

// An upload's result counts only for the kept post id: a success tells the
// daily object to show the rows, a failure arms the one-second retry; a
// download's rows fill board 0 (the submission's own-score check instead
// hands the posted score over), and a download without rows gives the
// submission up.
TEST(OnlineScripts, SteamsResultsCountOnlyForTheirOwnRequests) {
    AlarmRun run;
    int32_t daily = -1;
    const auto post = [](std::vector<DsMapPair> pairs) {
        Async_PostMapEvent(DsMap_CreateFromPairArray(pairs.data(), int32_t(pairs.size())), kSteamEvent);
    };
    const std::string rows = "{\"entries\":[{\"name\":\"ann\",\"score\":300,\"rank\":1},"
                             "{\"name\":\"bob\",\"score\":200,\"rank\":2}]}";
    run.harness.At(2, [&] {
        daily = WaitingDaily(Controller());
        SetCtl(var::steam_lb_upload_id, 5);
        SetCtl(var::delta_alarm, 0, 0);
        post({{"event_type", 0, "leaderboard_upload"}, {"post_id", 4, nullptr}, {"success", 1, nullptr}});
        post({{"event_type", 0, "leaderboard_upload"}, {"post_id", 5, nullptr}, {"success", 0, nullptr}});
    });
    run.harness.At(4, [&] {
        run.harness.Report("failed upload: " + DailyFlags(daily) + ", alarm " + Num(Ctl(var::delta_alarm, 0)) +
                           ", post " + Num(Ctl(var::steam_lb_upload_id)));
        SetCtl(var::delta_alarm, 0, 0);
        SetCtl(var::steam_lb_upload_times, 2);
        post({{"event_type", 0, "leaderboard_upload"}, {"post_id", 5, nullptr}, {"success", 1, nullptr}});
    });
    run.harness.At(6, [&] {
        run.harness.Report("upload: " + DailyFlags(daily) + ", post " + Num(Ctl(var::steam_lb_upload_id)) +
                           ", times " + Num(Ctl(var::steam_lb_upload_times)));
        script::SetOf(daily, var::get_results, 0);
        SetCtl(var::steam_lb_score_id, 9);
        SetCtl(var::steam_lb_submit_check, 1);
        SetCtl(var::daily_score, 1);
        // Another request's empty board would ask for an upload.
        post({{"id", 8, nullptr}, {"entries", 0, "{\"entries\":[]}"}});
        post({{"id", 9, nullptr}, {"entries", 0, rows.c_str()}});
    });
    run.harness.At(8, [&] {
        run.harness.Report("own score: " + DailyFlags(daily) + ", check " + Num(Ctl(var::steam_lb_submit_check)) +
                           ", score " + Num(Ctl(var::daily_score)));
        post({{"id", 9, nullptr}, {"entries", 0, rows.c_str()}});
    });
    run.harness.At(10, [&] {
        run.harness.Report("rows: " + Board());
        post({{"id", 9, nullptr}, {"entries", 0, "{}"}});
    });
    run.harness.At(12, [&] { run.harness.Report("no rows: " + DailyFlags(daily)); });
    // The retry's alarm is armed at a second (60) in frame 2's events and
    // counted down in the End Steps of frames 2 and 3 (dtr 1.00002 each).
    EXPECT_EQ(run.Run(13), "failed upload: can_submit 0, get_results 0, alarm 57.99996, post 5\n"
                           "upload: can_submit 0, get_results 1, post 0, times 0\n"
                           "own score: can_submit 0, get_results 1, check 0, score 300\n"
                           "rows: size 2, ready 1, pos -1, uid 0: \"ann\" 300 1 \"bob\" 200 2\n"
                           "no rows: no daily\n");
}

// The console's replies come as the social event, on the console platform.
constexpr int32_t kSocialEvent = 70;
constexpr double kConsolePlatform = 21;
bool ConsolePlatform(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(kConsolePlatform);
    return true;
}

// A console board reply writes every row it counts, twelve here, and the
// board's size is that count, so the popup draws no row that was not
// written; the local player's row is the one with its own id; the next
// board is asked for, and the last one makes the rows ready.
TEST(OnlineScripts, AConsoleBoardReplyWritesEveryRowItCounts) {
    AlarmRun run;
    constexpr int32_t kRows = 12;
    // The keys of each row live as long as the map that copies them.
    std::vector<std::string> keys;
    keys.reserve(4 * kRows);
    const auto reply = [&keys](double board, int32_t rows) {
        std::vector<DsMapPair> pairs = {
            {"id", 2002, nullptr}, {"error", 0, nullptr}, {"numentries", double(rows), nullptr}};
        keys.clear();
        for (int32_t i = 0; i < rows; ++i)
            for (const char* key : {"player", "score", "rank", "playerid"}) keys.push_back(key + std::to_string(i));
        static const char* kNames[kRows] = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10", "p11"};
        for (int32_t i = 0; i < rows; ++i) {
            pairs.push_back({keys[size_t(4 * i)].c_str(), 0, kNames[i]});
            pairs.push_back({keys[size_t(4 * i + 1)].c_str(), 1000.0 - 10 * i - board, nullptr});
            pairs.push_back({keys[size_t(4 * i + 2)].c_str(), double(i + 1), nullptr});
            pairs.push_back({keys[size_t(4 * i + 3)].c_str(), 0, i == kRows - 1 ? "me" : kNames[i]});
        }
        Async_PostMapEvent(DsMap_CreateFromPairArray(pairs.data(), int32_t(pairs.size())), kSocialEvent);
    };
    const auto rows = [](int32_t board) {
        std::string line = "size " + Num(Ctl(var::daily_size, board)) + ", pos " + Num(Ctl(var::daily_my_pos, board)) +
                           ", ready " + Num(Ctl(var::daily_results_ready)) + ", next " +
                           Num(Ctl(var::switch_lb_current)) + ":";
        for (int32_t i = 0; i < int32_t(Ctl(var::daily_size, board)) && i < 20; ++i)
            line += " " + Text(var::daily_name, script::Element(board, i)) + " " +
                    Text(var::daily_points, script::Element(board, i)) + " " +
                    Text(var::daily_rank, script::Element(board, i));
        return line;
    };
    run.harness.At(2, [&] {
        const int32_t platform = Variable_BuiltIn_Find("os_type");
        if (platform >= 0) g_BuiltinVariables[platform].getter = ConsolePlatform;
        SetCtl(var::switch_lb_current, 0);
        SetCtl(var::daily_results_ready, 0);
        SetCtlText(var::switch_online_user_id, "me");
        reply(0, kRows);
    });
    run.harness.At(4, [&] {
        run.harness.Report("board 0: " + rows(0));
        SetCtl(var::switch_lb_current, 2);
        reply(2, 3);
    });
    run.harness.At(6, [&] { run.harness.Report("board 2: " + rows(2)); });
    std::string all;
    for (int32_t i = 0; i < kRows; ++i)
        all += " \"p" + std::to_string(i) + "\" " + Num(1000.0 - 10 * i) + " " + std::to_string(i + 1);
    EXPECT_EQ(run.Run(7), "board 0: size 12, pos 11, ready 0, next 1:" + all +
                              "\n"
                              "board 2: size 3, pos -1, ready 1, next 3: \"p0\" 998 1 \"p1\" 988 2 \"p2\" 978 3\n");
}

// The console's cool-down object counts the controller's timer down by dtr
// each step, also while the game is paused, and goes with the timer at 0 in
// the step whose dtr reaches it.
TEST(OnlineScripts, TheCoolDownCountsDownAlsoWhilePausedAndEndsAtZero) {
    static constexpr int32_t kWait = game::object::o_SwitchLeaderboardWait;
    AlarmRun run;
    const auto look = [&run](const char* when) {
        run.harness.Report(std::string(when) + ": timer " + Num(Ctl(var::switch_leaderboard_timer)) + ", waits " +
                           std::to_string(gameharness::LiveInstances(kWait).size()));
    };
    run.harness.At(2, [] {
        CInstance* c = Controller();
        script::SetGlobal(var::paused, 1);
        SetCtl(var::switch_leaderboard_timer, 5);
        script::Value r;
        script::Builtin(c, c, r, builtin::instance_create_depth, 0, 0, 0, kWait);
    });
    run.harness.At(3, [&] {
        look("a step");
        // Exactly one step's dtr left.
        SetCtl(var::switch_leaderboard_timer, script::Dtr());
    });
    run.harness.At(4, [&] {
        look("the last");
        script::SetGlobal(var::paused, 0);
    });
    EXPECT_EQ(run.Run(5), "a step: timer 3.99998, waits 1\nthe last: timer 0, waits 0\n");
}

}  // namespace online_test
