// The end of the controller's creation through the real start-up: the calls
// that put the options and bindings into effect in their order, the seed and
// its text, the daily run's and the leaderboards' starting state, the three
// service objects, the area fallback, and the daily-seed request to each seed
// server a local HTTP server stands for.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/code/RuntimeError.h"
#include "engine/object/Instance.h"
#include "engine/system/HttpClient.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/controller/ControllerCreateLate.h"
#include "host/http/CurlHttpTransport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/host/http/LocalHttpServer.h"

namespace create_completion {

using gameharness::GameHarness;
namespace var = game::var;

constexpr const char* kSeedServer = "QUILLFRAY_SEED_SERVER";
constexpr const char* kSecondSeedServer = "QUILLFRAY_SEED_SERVER_SECOND";

std::string Num(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", d);
    return text;
}

using gametest::EnvSetting;

// HTTP requests over the real transfer back-end, or none at all (every
// request then fails at once, without the network).
class Transport {
public:
    explicit Transport(bool real) {
        static CurlHttpTransport curl;
        HTTP_SetTransport(real ? &curl : nullptr);
    }
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;
    ~Transport() { HTTP_SetTransport(nullptr); }
};

// A start in a save area of the test's own, with the seed servers set as given.
struct CompletionRun {
    std::string folder = gameharness::NewScratchFolder("create_completion");
    bool made = !folder.empty();
    EnvSetting dataHome{"XDG_DATA_HOME", folder};
    EnvSetting first, second;
    GameHarness harness;

    CompletionRun(const char* firstServer, const char* secondServer)
        : first(kSeedServer, firstServer), second(kSecondSeedServer, secondServer) {
        EXPECT_TRUE(made);
        gametest::UseGameTable(harness);
    }
    ~CompletionRun() {
        const std::string command = std::string("rm -rf '") + folder + "'";
        if (made && std::system(command.c_str()) != 0) ADD_FAILURE() << "could not remove " << folder;
    }
    CompletionRun(const CompletionRun&) = delete;
    CompletionRun& operator=(const CompletionRun&) = delete;

    // Steps until the seed reply handler has taken a reply (server_received
    // 1) or -2 is passed, waiting in real time for the replies; then reports.
    void WaitForTheSeed(std::function<bool(CInstance*)> done) {
        harness.beforeFrame = [this, done](int32_t frame) {
            CInstance* c = Controller();
            if (!c || frame == 0 || reported) return;
            if (done(c) || frame >= harness.Frames() - 1) {
                reported = true;
                if (atTheEnd) atTheEnd(c);
                return;
            }
            ::usleep(10000);
        };
    }
    std::function<void(CInstance*)> atTheEnd;
    bool reported = false;

    std::string Run(int32_t frames) {
        const int code = harness.RunInChild(gametest::GeneratedDataFile(), frames);
        EXPECT_EQ(code, 0) << harness.output;
        return harness.report;
    }

    static CInstance* Controller() {
        const std::vector<int32_t> ids = gametest::LiveInstances("o_MainController");
        return ids.size() == 1 ? InstanceHash::Find(ids[0]) : nullptr;
    }
};

std::string TextOf(const ScriptValue& v) {
    return v.Kind() == kKindString && v.GetStringText() ? v.GetStringText() : "";
}

// A controller variable ('c') or global ('g'), element `e`: a number bare, a text quoted.
std::string Show(CInstance* c, char scope, const VariableRefEntry& v, int32_t e = NoArrayIndex) {
    script::Value value;
    const bool found = scope == 'g' ? script::ReadGlobal(v.slot, *value, e) : script::Read(c, v.slot, *value, e);
    if (!found || value->Kind() == kKindUnset) return "unset";
    if (value->Kind() == kKindString) return "\"" + TextOf(value.Get()) + "\"";
    return Num(value.Real());
}

struct Expect {
    const VariableRefEntry* v;
    char scope;
    const char* value;
    int32_t element = NoArrayIndex;
};

const std::vector<Expect>& StartingState() {
    static const std::vector<Expect> table = {
        {&var::switch_login_user, 'c', "0"},
        {&var::switch_server_state, 'c', "-4"},
        {&var::switch_server_error, 'c', "0"},
        {&var::switch_server_connected, 'c', "0"},
        {&var::switch_results_error, 'c', "0"},
        {&var::switch_online_user_id, 'c', "-4"},
        {&var::server_seed, 'c', "-1"},
        // The first seed request waits for its reply.
        {&var::server_seed_waiting, 'c', "1"},
        {&var::server_seed_time_h, 'c', "0"},
        {&var::server_seed_time_m, 'c', "0"},
        {&var::server_seed_time_s, 'c', "0"},
        {&var::server_seed_date, 'c', "\"\""},
        {&var::server_seed_date_text, 'c', "\"\""},
        {&var::server_new_daily_in, 'c', "0"},
        {&var::server_received, 'c', "0"},
        {&var::server_received_first, 'c', "0"},
        {&var::current_time_now, 'c', "0"},
        {&var::server_weekday, 'c', "0"},
        {&var::daily_time_text, 'c', "\"00:00:00\""},
        {&var::daily_score_text, 'c', "\" / 0\""},
        {&var::daily_score, 'c', "0"},
        {&var::daily_mp, 'c', "1", 0},
        {&var::daily_mp, 'c', "1", 1},
        {&var::daily_mp, 'c', "1", 2},
        {&var::daily_mp, 'c', "1", 3},
        {&var::daily_end_active, 'c', "0"},
        {&var::daily_score_show, 'c', "0"},
        {&var::daily_win, 'c', "0"},
        {&var::daily_size, 'c', "0", 0},
        {&var::daily_size, 'c', "0", 1},
        {&var::daily_size, 'c', "0", 2},
        {&var::daily_my_pos, 'c', "-1", 0},
        {&var::daily_my_pos, 'c', "-1", 1},
        {&var::daily_my_pos, 'c', "-1", 2},
        {&var::daily_results_ready, 'c', "0"},
        {&var::daily_board_type, 'c', "0"},
        {&var::daily_board_text, 'c', "\" / Global leaderboard\""},
        {&var::daily_my_score, 'c', "0"},
        // The unlocked-area count of the save file's reading is never all six on a first start.
        {&var::all_maps_unlocked, 'c', "0"},
    };
    return table;
}

// One start with the seed server set to a local server: the options rows 0 to
// 9, the unlock rules, the bindings and their texts and the seed text run in
// that order; every starting value holds; the seed is copied with its kind;
// the request is one GET of /seed.php with no query and no body, its id kept.
TEST(GameCreateCompletion, TheCreationPutsTheOptionsIntoEffectAndAsksTheSeedServer) {
    httptest::LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    httptest::ScriptedResponse reply;
    reply.body = "MzA6OjEyfDEyMzQ1Njc4OXx8fDQ1MjAyNjEyMTk=";  // 12:30:45 on 19 December 2026, seed 123456789
    server.Respond("/seed.php", reply);
    Transport transport(true);
    CompletionRun run(server.Url("").c_str(), nullptr);

    std::string calls;
    const auto note = [&](int32_t row, const std::string& name, bool withArgument) {
        run.harness.WatchScript(row, [&calls, &run, name, withArgument](CInstance*, CInstance*, int argc,
                                                                         ScriptValue** args) {
            if (run.harness.FramesStarted() != 0) return;  // the creation only
            calls += name;
            if (withArgument && argc > 0) calls += " " + Num(ScriptValue_ToReal(*args[0]));
            calls += "\n";
        });
    };
    note(game::row::SwitchOptionsVars, "options", true);
    note(game::row::UnlockItems, "unlock", false);
    note(game::row::KeyBinding, "bindings", false);
    note(game::row::KeyBindingText, "binding texts", false);
    note(game::row::ConvertSeedToText, "seed text", true);

    // The three service objects exist when the controller's first Step runs.
    run.harness.WatchScript(game::row::FirstLoadState, [&run, seen = false](CInstance*, CInstance*, int,
                                                                          ScriptValue**) mutable {
        if (seen) return;
        seen = true;
        for (int32_t object : {game::object::o_MainMenuGenerator, game::object::o_music, game::object::o_vibration}) {
            const std::vector<int32_t> ids = gameharness::LiveInstances(object);
            std::string line = "object " + std::to_string(object) + ": " + std::to_string(ids.size());
            if (CInstance* i = ids.size() == 1 ? InstanceHash::Find(ids[0]) : nullptr)
                line += " at " + Num(i->x) + ", " + Num(i->y) + " depth " + Num(i->depth);
            run.harness.Report(line);
        }
    });
    run.harness.beforeFrame = [&](int32_t frame) {
        CInstance* c = CompletionRun::Controller();
        if (!c) return run.harness.Report("no controller");
        // Later frames wait for the reply, so the request is through before the run ends.
        if (frame > 0) {
            if (script::Get(c, var::server_received) != 1) ::usleep(10000);
            return;
        }
        run.harness.Report(calls);
        for (const Expect& e : StartingState())
            run.harness.Report(std::string(e.v->name) + (e.element == NoArrayIndex ? "" : "[" + Num(e.element) + "]") +
                               " = " + Show(c, e.scope, *e.v, e.element));
        int32_t cells = 0;
        for (int32_t board = 0; board < 3; ++board)
            for (int32_t place = 0; place < 10; ++place) {
                const int32_t at = script::Element(board, place);
                if (Show(c, 'c', var::daily_name, at) == "\"\"" && Show(c, 'c', var::daily_points, at) == "0" &&
                    Show(c, 'c', var::daily_rank, at) == "0")
                    ++cells;
            }
        run.harness.Report("leaderboard rows cleared: " + std::to_string(cells));
        script::Value seed, use;
        script::ReadGlobal(var::seed.slot, *seed);
        script::ReadGlobal(var::seed_use.slot, *use);
        char text[32];
        std::snprintf(text, sizeof text, "%09lld", static_cast<long long>(seed->i64));
        run.harness.Report(std::string("seed_use ") +
                           (use->Kind() == kKindInt64 && seed->Kind() == kKindInt64 && use->i64 == seed->i64
                                ? "is the seed"
                                : "differs") +
                           ", seed_text " + (Show(c, 'g', var::seed_text) == "\"" + std::string(text) + "\"" ? "its text" : Show(c, 'g', var::seed_text)));
        run.harness.Report("urls " + Show(c, 'g', var::seed_server_url) + " " + Show(c, 'g', var::seed_server_second_url));
        run.harness.Report(std::string("request id ") + (script::Get(c, var::server_seed_map) >= 0 ? "kept" : "missing"));
    };
    const std::string report = run.Run(300);

    std::string expected;
    for (int32_t option = 0; option <= 9; ++option) expected += "options " + std::to_string(option) + "\n";
    // Creation's run seed is the first start's 0 until the save file's reading gives it another.
    expected += "unlock\nbindings\nbinding texts\nseed text ";
    const size_t seedAt = report.find("seed text ");
    ASSERT_NE(seedAt, std::string::npos) << report;
    expected += report.substr(seedAt + 10, report.find('\n', seedAt) - seedAt - 10) + "\n\n";
    for (const Expect& e : StartingState())
        expected += std::string(e.v->name) + (e.element == NoArrayIndex ? "" : "[" + Num(e.element) + "]") + " = " +
                    e.value + "\n";
    expected += "leaderboard rows cleared: 30\nseed_use is the seed, seed_text its text\n";
    expected += "urls \"" + server.Url("/seed.php") + "\" \"\"\nrequest id kept\n";
    expected += "object 863: 1 at 32, 16 depth 0\nobject 865: 1 at 32, 32 depth 0\nobject 866: 1 at 32, 48 depth 0\n";
    EXPECT_EQ(report, expected) << run.harness.output;

    // The request went out at creation; it arrives while the child runs or shuts down.
    server.WaitForRequests(1, 3000);
    const std::vector<httptest::ReceivedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/seed.php");
    EXPECT_EQ(requests[0].body, "");
    EXPECT_FALSE(requests[0].HasHeader("Content-Type"));
}

// A failed reply from the first seed server sends the request once to the
// second, whose reply is taken: each server gets one GET of /seed.php.
TEST(GameCreateCompletion, AFailedSeedReplyAsksTheSecondSeedServerOnce) {
    httptest::LocalHttpServer first, second;
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    httptest::ScriptedResponse failed;
    failed.status = 500;
    failed.reason = "Internal Server Error";
    failed.body = "no seed";
    first.Respond("/seed.php", failed);
    httptest::ScriptedResponse ok;
    ok.body = "MzA6OjEyfDEyMzQ1Njc4OXx8fDQ1MjAyNjEyMTk=";
    second.Respond("/seed.php", ok);
    Transport transport(true);
    CompletionRun run(first.Url("").c_str(), second.Url("").c_str());
    double firstId = -5;
    run.harness.At(0, [&] {
        if (CInstance* c = CompletionRun::Controller()) firstId = script::Get(c, var::server_seed_map);
    });
    run.WaitForTheSeed([](CInstance* c) { return script::Get(c, var::server_received) == 1; });
    run.atTheEnd = [&](CInstance* c) {
        run.harness.Report("received " + Num(script::Get(c, var::server_received)) + ", server_seed " +
                           Num(script::Get(c, var::server_seed)) + ", a new request " +
                           (script::Get(c, var::server_seed_map) > firstId && firstId >= 0 ? "yes" : "no"));
    };
    EXPECT_EQ(run.Run(400), "received 1, server_seed 123456789, a new request yes\n") << run.harness.output;
    ASSERT_EQ(first.Requests().size(), 1u);
    ASSERT_EQ(second.Requests().size(), 1u);
    EXPECT_EQ(first.Requests()[0].target, "/seed.php");
    EXPECT_EQ(second.Requests()[0].target, "/seed.php");
    EXPECT_EQ(second.Requests()[0].method, "GET");
}

// The seed servers are settings: a bare host is asked over HTTPS, a setting
// with its own scheme keeps it, and no setting asks no server (request id -1).
TEST(GameCreateCompletion, TheSeedServersAreSettings) {
    struct Case {
        const char* first;
        const char* second;
        const char* urls;
        const char* id;
    };
    const Case cases[] = {
        {nullptr, nullptr, "\"\" \"\"", "-1"},
        {"", "", "\"\" \"\"", "-1"},
        {"seed.quillfray.example", "seed2.quillfray.example:8443",
         "\"https://seed.quillfray.example/seed.php\" \"https://seed2.quillfray.example:8443/seed.php\"", "an id"},
        {"https://seed.quillfray.example", nullptr, "\"https://seed.quillfray.example/seed.php\" \"\"", "an id"},
        // A trailing "/" is no part of the address: a setting of slashes alone is unset.
        {"seed.quillfray.example/", "https://seed2.quillfray.example//",
         "\"https://seed.quillfray.example/seed.php\" \"https://seed2.quillfray.example/seed.php\"", "an id"},
        {"/", "///", "\"\" \"\"", "-1"},
        {"http://127.0.0.1:9", "http://127.0.0.1:9",
         "\"http://127.0.0.1:9/seed.php\" \"http://127.0.0.1:9/seed.php\"", "an id"},
        {nullptr, "seed2.quillfray.example", "\"\" \"https://seed2.quillfray.example/seed.php\"", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first ? c.first : "(unset)") + ", " + (c.second ? c.second : "(unset)"));
        Transport none(false);  // nothing goes out
        CompletionRun run(c.first, c.second);
        run.harness.beforeFrame = [&](int32_t frame) {
            if (frame != 0) return;
            CInstance* ctrl = CompletionRun::Controller();
            if (!ctrl) return run.harness.Report("no controller");
            const double id = script::Get(ctrl, var::server_seed_map);
            run.harness.Report(Show(ctrl, 'g', var::seed_server_url) + " " + Show(ctrl, 'g', var::seed_server_second_url) +
                               ", " + (id >= 0 && id == double(int64_t(id)) ? "an id" : Num(id)));
        };
        EXPECT_EQ(run.Run(1), std::string(c.urls) + ", " + c.id + "\n") << run.harness.output;
    }
}

// A saved area whose map is locked falls back to 0, an open one stays, 6 and
// above stay, one below 0 (a damaged file) becomes 0; the whole part of the
// area names the map. All maps are open only when the count is the six.
TEST(GameCreateCompletion, TheAreaFallsBackWhenItsMapIsLockedAndAllMapsNeedsTheSixAreas) {
    struct Case {
        double area;
        std::vector<double> locks;  // map_locked 0 to 5
        double unlockedAreas;
        const char* expected;  // settings_area, all_maps_unlocked
    };
    const std::vector<double> open = {0, 0, 0, 0, 0, 0}, closed = {0, 1, 1, 1, 1, 1};
    const Case cases[] = {
        {3, closed, 1, "0 0"},
        {3, {0, 0, 0, 0, 1, 1}, 4, "3 0"},
        {5, closed, 1, "0 0"},
        {5, open, 6, "5 1"},
        {2.7, closed, 1, "0 0"},
        {2.7, {0, 1, 0, 1, 1, 1}, 2, "2.7 0"},
        {7, closed, 1, "7 0"},
        {6, closed, 1, "6 0"},
        {-1, closed, 1, "0 0"},
        {-0.5, open, 6, "0 1"},
        {0, open, 5, "0 0"},
        {0, open, 7, "0 0"},
        {1, open, 6, "1 1"},
    };
    Transport none(false);
    CompletionRun run(nullptr, nullptr);
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = CompletionRun::Controller();
        if (!c) return run.harness.Report("no controller");
        for (const Case& k : cases) {
            script::SetGlobal(var::settings_area, k.area);
            for (int32_t i = 0; i < 6; ++i) script::SetGlobal(var::map_locked, k.locks[size_t(i)], i);
            script::Frame creation("tsl_Script_MainControllerCreate");
            controller::CompleteCreation(c, c, creation, k.unlockedAreas);
            run.harness.Report(Num(script::GetGlobal(var::settings_area)) + " " +
                               Num(script::Get(c, var::all_maps_unlocked)));
        }
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.expected) + "\n";
    EXPECT_EQ(run.Run(1), expected) << run.harness.output;
}

// A language without the leaderboard label: the board text shows the
// missing value as text, and the creation goes on to its end.
TEST(GameCreateCompletion, ALanguageWithoutTheLeaderboardLabelStillGivesABoardText) {
    Transport none(false);
    CompletionRun run(nullptr, nullptr);
    // The texts are loaded by the options; after them the map is swapped for one without the label. It keeps
    // the first load's "loading", which the first frame's GUI draw shows.
    run.harness.WatchScript(game::row::KeyBinding, [&run](CInstance* self, CInstance*, int, ScriptValue**) {
        if (run.harness.FramesStarted() != 0) return;
        script::Value empty, r;
        script::Builtin(self, self, empty, game::builtin::ds_map_create);
        script::Builtin(self, self, r, game::builtin::ds_map_set, empty, "loading", "Loading");
        script::WriteGlobal(var::lan_map.slot, *empty);
    });
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = CompletionRun::Controller();
        if (!c) return run.harness.Report("no controller");
        run.harness.Report(Show(c, 'c', var::daily_board_text) + ", then " + Show(c, 'c', var::daily_my_score) +
                           ", objects " + std::to_string(gameharness::LiveInstances(game::object::o_vibration).size()));
    };
    EXPECT_EQ(run.Run(1), "\" / undefined\", then 0, objects 1\n") << run.harness.output;
}

// An error in a row the completion calls names the creation and the step
// that called it: here the unlock rules meet a language without texts while
// the egg is earned.
TEST(GameCreateCompletion, AnErrorInTheUnlockRulesNamesItsStep) {
    Transport none(false);
    CompletionRun run(nullptr, nullptr);
    run.harness.WatchScript(game::row::UnlockItems, [](CInstance* self, CInstance*, int, ScriptValue**) {
        using namespace script;
        SetGlobal(var::run, 0);
        SetGlobal(var::dont_unlock, 0);
        SetGlobal(var::loop_number, 2);
        Value r;
        Builtin(self, self, r, game::builtin::ds_grid_set, GetGlobal(var::log_locked), 4, 7, 1);
        Builtin(self, self, r, game::builtin::ds_map_create);
        WriteGlobal(var::lan_map.slot, *r);
    });
    const int code = run.harness.RunInChild(gametest::GeneratedDataFile(), 1);
    EXPECT_EQ(code, 1);
    const std::string& out = run.harness.output;
    EXPECT_NE(out.find("unable to add undefined to a string"), std::string::npos) << out;
    EXPECT_NE(out.find("called from - tsl_Script_UnlockItems (line 1)"), std::string::npos) << out;
    EXPECT_NE(out.find("called from - tsl_Script_MainControllerCreate (line 4)"), std::string::npos) << out;
}

}  // namespace create_completion
