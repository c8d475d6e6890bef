// The level's clear check, the hand-over to loading for the next level and
// the level's end through the real start-up: when the doors open, when a run
// or a round is over, and what the one-time start of its end leaves.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace level_clear_end {

using runstatetest::LevelRun;
using runstatetest::Num;
namespace var = game::var;

constexpr int32_t kGoldenSkull = game::object::o_goldenskull;
constexpr int32_t kSkullCircle = game::object::o_goldenskull_circle;
constexpr int32_t kSkullShadow = game::object::o_goldenskull_shadow;

double Create(CInstance* c, int32_t object) {
    return script::BuiltinReal(c, c, game::builtin::instance_create_depth, 0, 0, 0, object);
}
using gametest::Find;

std::string Name(const char* text) {
    std::string name;
    for (const char* p = text; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// ---------------------------------------------------------------------------
// Clear check

struct ClearCase {
    const char* name;
    double tOn, enemiesCount, enemiesDead, location, theEnd, tutorial;
    bool boss;
    double doors;  // all_doors_open after the level's first step
};
inline void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }

const ClearCase kClearCases[] = {
    {"no enemies", 0, 0, 0, 0, 0, 0, false, 1},
    {"an enemy left", 0, 5, 4, 0, 0, 0, false, 0},
    {"every enemy dead", 0, 5, 5, 0, 0, 0, false, 1},
    {"boss level with its boss", 0, 3, 3, 1, 0, 0, true, 0},
    {"boss level after the run ended", 0, 3, 3, 1, 1, 0, false, 0},
    {"boss level without boss", 0, 3, 3, 1, 0, 0, false, 1},
    // The boss and the run's end count only in a boss level.
    {"ordinary level with a boss", 0, 3, 3, 0, 1, 0, true, 1},
    {"tournament", 1, 0, 0, 0, 0, 0, false, 0},
    {"shop in the tutorial", 0, 0, 0, 2, 0, 1, false, 0},
    {"ordinary level in the tutorial", 0, 0, 0, 0, 0, 1, false, 1},
    {"boss level in the tutorial", 0, 0, 0, 1, 0, 1, false, 1},
    {"shop outside the tutorial", 0, 0, 0, 2, 0, 0, false, 1},
    {"tutorial value 2", 0, 0, 0, 0, 0, 2, false, 0},
};

class LevelClearCheck : public ::testing::TestWithParam<ClearCase> {};

TEST_P(LevelClearCheck, DoorsOpenOnlyWhenTheLevelIsClear) {
    const ClearCase& c = GetParam();
    LevelRun run;
    run.level.tOn = c.tOn;
    run.level.countdown = 0;
    run.setUp = [&c](int32_t, CInstance* ctl) {
        using script::SetGlobal;
        SetGlobal(var::enemies_count, c.enemiesCount);
        SetGlobal(var::enemies_dead, c.enemiesDead);
        SetGlobal(var::level_location, c.location);
        SetGlobal(var::the_end, c.theEnd);
        SetGlobal(var::tutorial, c.tutorial);
        SetGlobal(var::challenge, 0);
        if (c.boss) Create(ctl, game::object::o_Boss);
    };
    run.afterStep = [&run](int32_t frame, CInstance*) {
        if (frame == run.enterFrame) run.harness.Report("doors " + Num(script::GetGlobal(var::all_doors_open)));
    };
    EXPECT_EQ(run.Run(run.enterFrame + 1), "doors " + Num(c.doors) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelClearCheck, ::testing::ValuesIn(kClearCases),
                         [](const ::testing::TestParamInfo<ClearCase>& info) { return Name(info.param.name); });

TEST(LevelClearCheck, TheDoorsOpenInTheStepTheLastEnemyDiesAndStayOpen) {
    LevelRun run;
    run.setUp = [](int32_t, CInstance*) {
        script::SetGlobal(var::enemies_count, 3);
        script::SetGlobal(var::enemies_dead, 1);
        script::SetGlobal(var::level_location, 0);
    };
    run.beforeStep = [](int32_t frame, CInstance*) {
        if (frame == 5) script::SetGlobal(var::enemies_dead, 3);
        if (frame == 7) script::SetGlobal(var::enemies_dead, 2);  // a count that slips back closes nothing
    };
    run.afterStep = [&run](int32_t frame, CInstance*) {
        if (frame >= run.enterFrame)
            run.harness.Report(Num(frame) + ": doors " + Num(script::GetGlobal(var::all_doors_open)));
    };
    EXPECT_EQ(run.Run(8), "3: doors 0\n4: doors 0\n5: doors 1\n6: doors 1\n7: doors 1\n");
}

// ---------------------------------------------------------------------------
// The item challenge: its doors wait for the scan, which finds no artefact
// pickup (item_number 1000 on) lying in the level; a scan that finds one
// looks again 60 units of frame time later.

struct ChallengeCase {
    const char* name;
    std::vector<double> items;  // item_number of each o_item lying in the level
    int32_t takenAt;            // frame before which the items go (0: never)
    double dtr;
    double challenge;
    double enemiesDead;  // of 2
    double timer;        // challenge_check_timer as the level starts
    std::vector<std::string> steps;  // reported steps: "<step>: doors <d> timer <t>"
};
inline void PrintTo(const ChallengeCase& c, std::ostream* os) { *os << c.name; }

const ChallengeCase kChallengeCases[] = {
    {"no pickup", {}, 0, 1, 2, 2, 0, {"1: doors 1 timer 0"}},
    {"items below 1000", {999, 3}, 0, 1, 2, 2, 0, {"1: doors 1 timer 0"}},
    {"an artefact", {999, 1000}, 0, 1, 2, 2, 0, {"1: doors 0 timer 60", "2: doors 0 timer 59", "62: doors 0 timer 60"}},
    // Taken after the first scan: the doors wait for the next one.
    {"an artefact taken",
     {1000},
     5,
     1,
     2,
     2,
     0,
     {"1: doors 0 timer 60", "3: doors 0 timer 58", "61: doors 0 timer 0", "62: doors 1 timer 0"}},
    {"an artefact taken at double frame factor",
     {1000},
     5,
     2,
     2,
     2,
     0,
     {"1: doors 0 timer 60", "31: doors 0 timer 0", "32: doors 1 timer 0"}},
    // No scan while an enemy lives, so the timer holds.
    {"an enemy left", {1000}, 0, 1, 2, 1, 5, {"1: doors 0 timer 5", "62: doors 0 timer 5"}},
    // Any other challenge clears with the last enemy.
    {"another challenge", {1000}, 0, 1, 3, 2, 5, {"1: doors 1 timer 5"}},
};

class LevelClearChallenge : public ::testing::TestWithParam<ChallengeCase> {};

TEST_P(LevelClearChallenge, TheDoorsWaitForTheScan) {
    const ChallengeCase& c = GetParam();
    LevelRun run;
    run.level.run = 3;
    *run.dtr = c.dtr;
    auto items = std::make_shared<std::vector<double>>();
    run.setUp = [&c, items](int32_t, CInstance* ctl) {
        using script::SetGlobal;
        SetGlobal(var::challenge, c.challenge);
        SetGlobal(var::enemies_count, 2);
        SetGlobal(var::enemies_dead, c.enemiesDead);
        SetGlobal(var::level_location, 0);
        script::Set(ctl, var::challenge_check_timer, c.timer);
        for (double n : c.items) {
            const double id = Create(ctl, game::object::o_item);
            if (CInstance* item = Find(id)) script::Set(item, var::item_number, n);
            items->push_back(id);
        }
    };
    run.beforeStep = [&c, items](int32_t frame, CInstance* ctl) {
        if (frame != c.takenAt) return;
        script::Value r;
        for (double id : *items) script::Builtin(ctl, ctl, r, game::builtin::instance_destroy, id);
    };
    std::string expected;
    std::vector<int32_t> reported;
    for (const std::string& s : c.steps) {
        expected += s + "\n";
        reported.push_back(std::stoi(s));
    }
    run.afterStep = [&run, reported](int32_t frame, CInstance* ctl) {
        const int32_t step = frame - run.enterFrame + 1;
        for (int32_t r : reported)
            if (r == step)
                run.harness.Report(Num(step) + ": doors " + Num(script::GetGlobal(var::all_doors_open)) + " timer " +
                                   Num(script::Get(ctl, var::challenge_check_timer)));
    };
    EXPECT_EQ(run.Run(run.enterFrame + reported.back()), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelClearChallenge, ::testing::ValuesIn(kChallengeCases),
                         [](const ::testing::TestParamInfo<ChallengeCase>& info) { return Name(info.param.name); });

// ---------------------------------------------------------------------------
// Next level

TEST(LevelNextLevel, AskingForTheNextLevelHandsOverToLoadingOutsideATournament) {
    for (double tOn : {0.0, 1.0}) {
        LevelRun run;
        run.level.tOn = tOn;
        run.level.countdown = 0;
        run.level.players = 2;
        run.setUp = [](int32_t, CInstance* ctl) {
            script::Set(ctl, var::start_loading, 0);
            script::Set(ctl, var::load_type, 0);
            script::SetGlobal(var::start_load_next, 0);
        };
        run.beforeStep = [](int32_t frame, CInstance*) {
            if (frame == 4) script::SetGlobal(var::start_load_next, 1);
        };
        run.afterStep = [&run](int32_t frame, CInstance* ctl) {
            if (frame < run.enterFrame || frame > 4) return;
            run.harness.Report(Num(frame) + ": next " + Num(script::GetGlobal(var::start_load_next)) + " loading " +
                               Num(script::Get(ctl, var::start_loading)) + " type " +
                               Num(script::Get(ctl, var::load_type)) + " state " + Num(script::Get(ctl, var::state)));
        };
        const std::string expected = tOn == 0 ? "3: next 0 loading 0 type 0 state 1210\n"
                                                "4: next 0 loading 1 type 1 state 1211\n"
                                              : "3: next 0 loading 0 type 0 state 1210\n"
                                                "4: next 1 loading 0 type 0 state 1210\n";
        EXPECT_EQ(run.Run(5), expected) << "t_on " << tOn;
    }
}

// ---------------------------------------------------------------------------
// Level end

// A change made to a player (by slot) or to a global before a frame's step.
struct Change {
    int32_t frame;
    int32_t slot;  // -1: a global
    const VariableRefEntry* v;
    double value;
};

struct EndCase {
    const char* name;
    double tOn;
    std::vector<int32_t> slots;
    std::vector<Change> changes;
    double storyUiParam;
    bool skull;
    // From the level's first frame (3) on: levelend, levelend_start,
    // delta_alarm[4], can_pause, then story_end_pos or, in a round, the
    // skull's, its shadow's and its circle's visibility and points_p.
    std::vector<std::string> frames;
};
inline void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

const EndCase kEndCases[] = {
    // The start of the end runs once: a later step neither arms the alarm
    // again (it counts down) nor forbids the pause again.
    {"story, one player",
     0,
     {0},
     {{5, 0, &var::player_lives, 0}, {6, -1, &var::can_pause, 1}},
     0,
     false,
     {"0 0 0 1 pos 0 0", "0 0 0 1 pos 0 0", "1 1 60 0 pos 138 138", "1 1 59 1 pos 138 138"}},
    {"story, two players",
     0,
     {0, 2},
     {{4, 0, &var::player_lives, 0}, {5, 2, &var::player_lives, -1}},
     0,
     false,
     {"0 0 0 1 pos 0 0", "0 0 0 1 pos 0 0", "1 1 60 0 pos 32 244"}},
    // Lives of exactly 0 count as down.
    {"story, three players down at once",
     0,
     {1, 2, 3},
     {{4, 1, &var::player_lives, 0}, {4, 2, &var::player_lives, 0}, {4, 3, &var::player_lives, 0}},
     0,
     false,
     {"0 0 0 1 pos 0 0", "1 1 60 0 pos 32 244"}},
    // The end screen was placed already: the positions stay.
    {"story, end screen set up",
     0,
     {0},
     {{4, 0, &var::player_lives, 0}},
     1,
     false,
     {"0 0 0 1 pos 5 6", "1 1 60 0 pos 5 6"}},
    // One player down is the round's end, but it starts only once every
    // player stands frozen; meanwhile the skull is hidden in every step.
    // Slot 1 dies unfrozen, so its death gives slot 0, still standing, its
    // survival points (5) on top of the 1 it held: 2 + 1 + 5 at the end.
    {"round, two players",
     1,
     {0, 1},
     {{4, 1, &var::player_lives, 0},
      {5, 0, &var::player_freeze, 1},
      {6, 1, &var::player_freeze, 1},
      {7, -1, &var::can_pause, 1}},
     0,
     true,
     {"0 0 0 1 skull 1 1 1 points 2 2 0 0", "1 0 0 0 skull 0 0 0 points 2 2 0 0", "1 0 0 0 skull 0 0 0 points 2 2 0 0",
      "1 1 60 0 skull 0 0 0 points 8 4 0 0", "1 1 59 1 skull 1 1 1 points 8 4 0 0"}},
    // Two of three left standing: the round goes on.
    {"round, two of three standing",
     1,
     {0, 1, 3},
     {{4, 1, &var::player_lives, 0},
      {4, 0, &var::player_freeze, 1},
      {4, 1, &var::player_freeze, 1},
      {4, 3, &var::player_freeze, 1}},
     0,
     true,
     {"0 0 0 1 skull 1 1 1 points 2 2 0 0", "0 0 0 1 skull 1 1 1 points 2 2 0 0"}},
    {"round, one of three standing, all frozen",
     1,
     {0, 1, 3},
     {{4, 1, &var::player_lives, 0},
      {4, 3, &var::player_lives, 0},
      {4, 0, &var::player_freeze, 1},
      {4, 1, &var::player_freeze, 1},
      {4, 3, &var::player_freeze, 1}},
     0,
     false,
     {"0 0 0 1 points 2 2 0 0", "1 1 60 0 points 3 4 0 4"}},
    {"round, nobody standing",
     1,
     {1, 2},
     {{4, 1, &var::player_lives, 0},
      {4, 2, &var::player_lives, 0},
      {4, 1, &var::player_freeze, 1},
      {4, 2, &var::player_freeze, 1}},
     0,
     false,
     {"0 0 0 1 points 2 2 0 0", "1 1 60 0 points 2 4 3 0"}},
    // A round whose players never all freeze never starts its end.
    {"round, never all frozen",
     1,
     {2, 3},
     {{4, 2, &var::player_lives, 0}, {4, 2, &var::player_freeze, 1}, {6, -1, &var::can_pause, 1}},
     0,
     true,
     {"0 0 0 1 skull 1 1 1 points 2 2 0 0", "1 0 0 0 skull 0 0 0 points 2 2 0 0", "1 0 0 0 skull 0 0 0 points 2 2 0 0",
      "1 0 0 0 skull 0 0 0 points 2 2 0 0"}},
};

class LevelEndStart : public ::testing::TestWithParam<EndCase> {};

TEST_P(LevelEndStart, TheRunOrRoundEndsWhenItsPlayersAreDown) {
    const EndCase& c = GetParam();
    LevelRun run;
    run.level.tOn = c.tOn;
    run.level.countdown = 0;
    run.level.players = int32_t(c.slots.size());
    run.level.slots = c.slots;
    auto skull = std::make_shared<std::vector<double>>();
    run.setUp = [&run, &c, skull](int32_t, CInstance* ctl) {
        using namespace script;
        SetGlobal(var::enemies_count, 1);  // the doors stay out of it
        SetGlobal(var::enemies_dead, 0);
        Set(ctl, var::story_ui_param, c.storyUiParam);
        Set(ctl, var::story_end_pos, c.storyUiParam == 0 ? 0 : 5, 0);
        Set(ctl, var::story_end_pos, c.storyUiParam == 0 ? 0 : 6, 1);
        Set(ctl, var::delta_alarm, 0, 4);
        for (int32_t k = 0; k < 4; ++k) {
            SetGlobal(var::points_p, k < 2 ? 2 : 0, k);
            if (CInstance* p = run.PlayerIn(k)) Set(p, var::survival_points, k + 1);
        }
        if (!c.skull) return;
        for (int32_t object : {kGoldenSkull, kSkullShadow, kSkullCircle}) skull->push_back(Create(ctl, object));
        if (CInstance* s = Find((*skull)[0])) {
            Set(s, var::shadow, (*skull)[1]);
            Set(s, var::circle, (*skull)[2]);
        }
    };
    run.beforeStep = [&run, &c, skull](int32_t frame, CInstance*) {
        // The skull shows again before every step, so a step that hides it shows.
        for (double id : *skull)
            if (CInstance* s = Find(id)) script::Set(s, var::visible, 1);
        for (const Change& ch : c.changes) {
            if (ch.frame != frame) continue;
            if (ch.slot < 0)
                script::SetGlobal(*ch.v, ch.value);
            else if (CInstance* p = run.PlayerIn(ch.slot))
                script::Set(p, *ch.v, ch.value);
        }
    };
    run.afterStep = [&run, &c, skull](int32_t frame, CInstance* ctl) {
        if (frame < run.enterFrame) return;
        using namespace script;
        std::string line = Num(GetGlobal(var::levelend)) + " " + Num(GetGlobal(var::levelend_start)) + " " +
                           Num(Get(ctl, var::delta_alarm, 4)) + " " + Num(GetGlobal(var::can_pause));
        if (c.tOn == 0) {
            line += " pos " + Num(Get(ctl, var::story_end_pos, 0)) + " " + Num(Get(ctl, var::story_end_pos, 1));
        } else {
            if (!skull->empty()) line += " skull";
            for (double id : *skull) line += " " + (Find(id) ? Num(Get(Find(id), var::visible)) : std::string("gone"));
            line += " points";
            for (int32_t k = 0; k < 4; ++k) line += " " + Num(GetGlobal(var::points_p, k));
        }
        run.harness.Report(line);
    };
    std::string expected;
    for (const std::string& f : c.frames) expected += f + "\n";
    EXPECT_EQ(run.Run(run.enterFrame + int32_t(c.frames.size())), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelEndStart, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return Name(info.param.name); });

// The story end's records (who played, the end-screen items, the banner and
// the music fade) are taken once per end; their player list only while the
// end screen is not set up yet. They belong to the run's end records' code,
// which a build may not hold yet: its music fade then never comes.
TEST(LevelEndStart, TheStoryEndTakesItsRecordsOnce) {
    for (double setUpAlready : {0.0, 1.0}) {
        LevelRun run;
        run.level.players = 2;
        run.level.slots = {1, 3};
        run.setUp = [setUpAlready](int32_t, CInstance* ctl) {
            using namespace script;
            SetGlobal(var::enemies_count, 1);
            SetGlobal(var::enemies_dead, 0);
            SetGlobal(var::music_fade_out, 0);
            Set(ctl, var::story_ui_param, setUpAlready);
            Set(ctl, var::story_end_player_number, 0);
        };
        run.beforeStep = [&run](int32_t frame, CInstance*) {
            if (frame == 4)
                for (int32_t slot : {1, 3}) script::Set(run.PlayerIn(slot), var::player_lives, 0);
            if (frame == 5) script::SetGlobal(var::music_fade_out, 0);
        };
        run.afterStep = [&run](int32_t frame, CInstance* ctl) {
            if (frame < 4) return;
            using namespace script;
            const double listed = Get(ctl, var::story_end_player_number);
            std::string line = Num(frame) + ": fade " + Num(GetGlobal(var::music_fade_out)) + " screen " +
                               Num(Get(ctl, var::story_ui_param)) + " players " + Num(listed);
            for (int32_t i = 0; i < int32_t(listed) && i < 4; ++i) {
                const double id = Get(ctl, var::story_end_player, i);
                line += id == run.playerIds[1] ? " slot1" : id == run.playerIds[3] ? " slot3" : " " + Num(id);
            }
            run.harness.Report(line);
        };
        EXPECT_EQ(run.Run(6), setUpAlready == 0 ? "4: fade 1 screen 1 players 2 slot1 slot3\n"
                                              "5: fade 0 screen 1 players 2 slot1 slot3\n"
                                            : "4: fade 1 screen 1 players 0\n"
                                              "5: fade 0 screen 1 players 0\n")
            << "story_ui_param " << setUpAlready;
    }
}

}  // namespace level_clear_end
