// The game's other ways through the real start-up with no save file, played
// by key presses (and a second player on a virtual pad): a story run whose
// player loses every life, its results and the way back to the main menu;
// and a tournament round of two players, played to its end and scored.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/game/PlayedRunSupport.h"

namespace play_paths_test {

using namespace played_run_test;

constexpr int32_t kEscape = 27;

// The frame a report line "<prefix><frame>" names, or -1.
int32_t FrameOf(const std::string& report, const std::string& prefix) {
    const std::vector<std::string> lines = Reported(report, prefix);
    return lines.empty() ? -1 : std::stoi(lines.front());
}

// A story run started by the menus' key presses; the bot plays the tutorial
// and its shop, then in the swamp's first level the player stands still
// with no key held, and the swamp's foes take its lives. The results shown,
// Escape leaves them for the main menu.
struct LostRun {
    gameharness::GameHarness h;
    MenuDriver menus{h};
    Bot bot{h};
    double lastState = -1, lastLives = -1;
    int32_t stillFrom = -1, resultsAt = -1, backAt = -1, menuAt = -1;

    LostRun() {
        gametest::UseGameTable(h);
        h.beforeFrame = [this](int32_t frame) { Tick(frame); };
    }
    void Press(int32_t frame, int32_t key) {
        h.KeyDown(frame + 1, key);
        h.KeyUp(frame + 2, key);
    }
    void Tick(int32_t frame) {
        using namespace script;
        CInstance* c = Controller();
        if (!c) return;
        const double state = Get(c, var::state);
        if (!Eq(state, lastState)) h.Report("passed " + Num(state) + " at " + std::to_string(frame));
        lastState = state;
        if (backAt >= 0) {
            // Back on the main menu: a moment there, then done.
            if (Eq(state, kMainMenuState) && menuAt < 0) {
                menuAt = frame;
                h.Report("menu at " + std::to_string(frame));
                h.Report("menu page = " + Num(GetGlobal(var::menu_content)));
                h.Report("levelend after = " + Num(GetGlobal(var::levelend)));
            }
            if (menuAt >= 0 && frame - menuAt > 60) h.FinishAfterThisFrame();
            return;
        }
        if (Eq(GetGlobal(var::levelend), 1) && (Eq(GetGlobal(var::show_scores), 1) || Eq(GetGlobal(var::show_unlocks), 1))) {
            if (resultsAt < 0) {
                resultsAt = frame;
                h.Report("results at " + std::to_string(frame));
            }
            // The unlocks' panel first gives way to the scores.
            if (Eq(GetGlobal(var::show_unlocks), 1)) {
                if ((frame - resultsAt) % 40 == 39) Press(frame, kEnter);
                return;
            }
            if (Eq(GetGlobal(var::show_scores), 1) && frame - resultsAt > 90) {
                h.Report("scores = " + Num(GetGlobal(var::show_scores)) + " state " + Num(state));
                h.Report("lives at results = " + Num(lastLives));
                backAt = frame;
                h.Report("back at " + std::to_string(frame));
                Press(frame, kEscape);
            }
            return;
        }
        if (!Eq(state, kGameState)) {
            if (stillFrom < 0) menus.Tick(frame);
            return;
        }
        const bool swamp = Eq(GetGlobal(var::tutorial), 0) && Eq(GetGlobal(var::level_location), 0);
        if (!swamp && stillFrom < 0) return bot.Tick(frame, c);
        if (stillFrom < 0) {
            stillFrom = frame;
            h.Report("still from " + std::to_string(frame));
            h.Report("level = " + Num(GetGlobal(var::world_number)) + " " + Num(GetGlobal(var::level_number)) + " " +
                     Num(GetGlobal(var::level_location)));
            bot.Release(frame);
        }
        const Sight s = Look();
        if (s.me && !Eq(Get(s.me, var::player_lives), lastLives)) {
            lastLives = Get(s.me, var::player_lives);
            h.Report("lives left " + Num(lastLives) + " at " + std::to_string(frame));
        }
    }
};

// Losing every life in the swamp: the results come up, Escape leaves them,
// and the main menu is back; the run ends without a runtime error.
TEST(GamePlayPaths, LosingAllLivesShowsTheResultsAndReturnsToTheMainMenu) {
    LostRun run;
    const int code = run.h.RunInChild(gametest::GeneratedDataFile(), 24000);
    EXPECT_EQ(code, 0) << run.h.output;
    const std::string& r = run.h.report;
    const auto lines = controllerstep::Lines(r);
    const int32_t still = FrameOf(r, "still from "), results = FrameOf(r, "results at "), back = FrameOf(r, "back at "),
                  menu = FrameOf(r, "menu at ");
    ASSERT_GE(still, 0) << r;
    EXPECT_EQ(lines.at("level"), "0 0 0");
    // The lives counted down to none in the level, then the results.
    const std::vector<std::string> lives = Reported(r, "lives left ");
    ASSERT_GE(lives.size(), 2u) << r;
    EXPECT_EQ(lives.back().substr(0, lives.back().find(' ')), "0") << r;
    ASSERT_GT(results, still) << r;
    EXPECT_EQ(lines.at("lives at results"), "0");
    EXPECT_EQ(lines.at("scores"), "1 state " + Num(kGameState));
    ASSERT_GT(back, results) << r;
    ASSERT_GT(menu, back) << r;
    EXPECT_LT(menu - back, 600) << r;
    EXPECT_EQ(lines.at("menu page"), "0");
    EXPECT_EQ(lines.at("levelend after"), "0");
    // The states: into the run, through loading back to the main menu.
    std::string states;
    for (const std::string& p : Reported(r, "passed ")) states += (states.empty() ? "" : " ") + p.substr(0, p.find(' '));
    EXPECT_EQ(states.substr(0, 24), "1209 1212 1224 1211 1210") << states;
    EXPECT_EQ(states.substr(states.size() - 9), "1211 1212") << states;
    std::string livesSeen;
    for (const std::string& l : lives) livesSeen += " " + l;
    std::printf("lives:%s\n", livesSeen.c_str());
    std::printf("still from %d, results at %d, back at %d, main menu at %d; states %s\n", still, results, back, menu,
                states.c_str());
}

}  // namespace play_paths_test
