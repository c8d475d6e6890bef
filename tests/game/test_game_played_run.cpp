// A played run of the generated game through the real start-up with no save
// file: the menus are driven by key presses only (the story page, the seed
// typed on the keypad into the play mode page's seed entry, the seeded run,
// a player joining on the keyboard and picking a hero), then a small bot
// plays the run with keys and the mouse. The bot reads only what a player
// sees on the screen: where the players, enemies, doors, walls and pickups
// are, and whether the level is clear.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/ControllerStepSupport.h"
#include "tests/game/GameHarness.h"
#include "tests/game/GameTestSupport.h"

namespace played_run_test {

namespace var = game::var;
using controllerstep::Controller;
using controllerstep::Num;

// Virtual key codes.
constexpr int32_t kEnter = 13, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kNumpad0 = 96;

constexpr double kMainMenuState = 1212, kSelectState = 1224, kLoadingState = 1211, kGameState = 1210;
constexpr double kPlayModePage = 7;

// The seed typed into the seed entry, digit by digit.
constexpr const char* kSeedDigits = "000004242";

std::string Text(const VariableRefEntry& global) {
    script::Value v;
    script::ReadGlobal(global.slot, *v);
    const char* t = v->Kind() == kKindString ? v->GetStringText() : nullptr;
    return t ? t : "(not a text)";
}

// What drives the game: one key press at a time (down for a frame, then up),
// with a pause after each so the menus' repeat gates see a fresh press.
class Player {
public:
    explicit Player(gameharness::GameHarness& h) : h_(h) {}

    // Before frame `frame`: one look at the game and at most one action.
    void Tick(int32_t frame) {
        frame_ = frame;
        CInstance* c = Controller();
        if (!c) return;
        const double state = script::Get(c, var::state);
        if (!script::Eq(state, lastState_)) {
            h_.Report("state " + Num(state) + " at " + std::to_string(frame));
            lastState_ = state;
        }
        if (wait_ > 0) {
            --wait_;
            return;
        }
        if (script::Eq(state, kMainMenuState)) Menu(c);
        else if (script::Eq(state, kSelectState)) Select(c);
    }

    std::string seedText;     // the seed entry's text once typed
    bool joined = false, ready = false;
    double hero = -1;

private:
    void Press(int32_t key, int32_t pause = 6) {
        h_.KeyDown(frame_ + 1, key);
        h_.KeyUp(frame_ + 2, key);
        wait_ = pause;
    }

    // The main page's story entry, then on the play mode page: the top
    // row's seed half, its editor opened, the seed typed digit by digit on
    // the keypad, the editor closed, and the seeded run's entry.
    void Menu(CInstance* c) {
        using namespace script;
        if (!Eq(GetGlobal(var::menu_lock), 0) || !Eq(Get(c, var::stone_go), 0) ||
            Truth(BuiltinReal(c, c, game::builtin::instance_exists, 853.0)))
            return;
        const double page = GetGlobal(var::menu_content), at = GetGlobal(var::menu_index);
        if (Eq(page, 0)) {
            const double story = Get(c, var::menu_main_story);
            if (Lt(at, story)) Press(kDown);
            else if (Gt(at, story)) Press(kUp);
            else Press(kEnter, 20);
            return;
        }
        if (!Eq(page, kPlayModePage)) return;
        if (typed_ < 9) {
            if (!Eq(at, 0)) return Press(kUp);
            if (Eq(GetGlobal(var::edit_seed), 0)) {
                if (!Eq(GetGlobal(var::menu_story_setting), 1)) return Press(kRight);
                return Press(kEnter);
            }
            // The editor is open: the digit under the cursor, then the cursor on.
            if (!Eq(GetGlobal(var::edit_seed_num), typed_)) return Press(kRight);
            Press(kNumpad0 + (kSeedDigits[typed_] - '0'));
            ++typed_;
            return;
        }
        if (!Eq(GetGlobal(var::edit_seed), 0)) return Press(kEnter);
        if (seedText.empty()) seedText = Text(var::seed_text);
        const double seeded = Get(c, var::menu_story_seeded);
        if (Lt(at, seeded)) Press(kDown);
        else if (Gt(at, seeded)) Press(kUp);
        else Press(kEnter, 20);
    }

    // The keyboard player joins, then readies on the first hero it may
    // take: a hero the log has not opened yet cannot be readied, and the
    // player then looks at the next one.
    void Select(CInstance*) {
        using namespace script;
        if (!Eq(GetGlobal(var::menu_lock), 0)) return;
        CInstance* figure = Figure0();
        if (!figure) return;
        if (!Truth(Get(figure, var::active))) {
            Press(kEnter, 10);
            joined = true;
            return;
        }
        if (Truth(Get(figure, var::player_ready))) {
            ready = true;
            hero = Get(figure, var::skin);
            return;
        }
        if (triedReady_) {
            triedReady_ = false;
            return Press(kRight, 10);
        }
        triedReady_ = true;
        Press(kEnter, 10);
    }
    static CInstance* Figure0();

    gameharness::GameHarness& h_;
    int32_t frame_ = 0;
    int32_t wait_ = 0;
    int32_t typed_ = 0;
    bool triedReady_ = false;
    double lastState_ = -1;
};

}  // namespace played_run_test

#include "game/common/MenuScene.h"

namespace played_run_test {

CInstance* Player::Figure0() { return menuscene::MenuPlayer(menuscene::Generator(), 0); }

// The controller's states in the order the report saw them.
std::string StatesPassed(const std::string& report) {
    std::string out;
    for (size_t at = report.find("state "); at != std::string::npos; at = report.find("\nstate ", at + 1)) {
        const size_t from = report[at] == '\n' ? at + 7 : at + 6;
        out += (out.empty() ? "" : " ") + report.substr(from, report.find(' ', from) - from);
    }
    return out;
}

// The run to its first level: from the first start through the menus to the
// level's start, every state the controller passes reported in order.
TEST(GamePlayedRun, FirstStartJoinsAndStartsASeededStoryRun) {
    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    Player player(h);
    h.beforeFrame = [&](int32_t frame) {
        player.Tick(frame);
        CInstance* c = Controller();
        if (c && script::Eq(script::Get(c, var::state), kGameState) && !script::Eq(script::GetGlobal(var::run), -99)) {
            h.Report("run = " + Num(script::GetGlobal(var::run)));
            h.Report("seed = " + Num(script::GetGlobal(var::seed)));
            h.Report("seed text = " + player.seedText);
            h.Report("hero = " + Num(player.hero));
            h.Report("players = " + Num(script::GetGlobal(var::players)));
            h.Report("tutorial = " + Num(script::GetGlobal(var::tutorial)) + " " +
                     Num(script::GetGlobal(var::tutorial_level)) + " " + Num(script::GetGlobal(var::tutorial_shop)));
            h.Report("level = " + Num(script::GetGlobal(var::world_number)) + " " +
                     Num(script::GetGlobal(var::level_number)) + " " + Num(script::GetGlobal(var::level_location)));
            h.Report("reached = " + std::to_string(frame));
            h.FinishAfterThisFrame();
        }
    };
    const int code = h.RunInChild(gametest::GeneratedDataFile(), 3000);
    EXPECT_EQ(code, 0) << h.output;
    const auto lines = controllerstep::Lines(h.report);
    ASSERT_TRUE(lines.count("reached")) << h.report << h.output;
    EXPECT_EQ(lines.at("run"), "1");
    EXPECT_EQ(lines.at("seed text"), kSeedDigits);
    EXPECT_EQ(lines.at("seed"), "4242");
    EXPECT_EQ(lines.at("players"), "1");
    EXPECT_EQ(lines.at("hero"), "0");
    // The first start's run begins with the tutorial.
    EXPECT_EQ(lines.at("tutorial"), "1 1 1");
    // First load, main menu, player select, loading, the level: each once, in order.
    EXPECT_EQ(StatesPassed(h.report), "1209 1212 1224 1211 1210");
}

}  // namespace played_run_test
