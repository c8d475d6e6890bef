// The main menu's own step through the real controller of the generated game:
// its order (sign, fade, logo, figure reset, input block, keypad, popup), the
// confirm sources, the cursor, the seed editor, the credits' scroll and the
// daily entry's guard.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <functional>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/common/MenuScene.h"
#include "tests/game/ControllerStepSupport.h"
#include "tests/game/GameHarness.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/StandIns.h"

namespace menustate {

namespace var = game::var;
using controllerstep::Num;

constexpr int32_t kLogo = 853;  // o_logo

// A run of the menu with the test's inputs set right before each step of the
// state (after the controller's input script has written the flags) and a
// look after it; the menu sounds (priority 10, no loop, own pitch) noted
// with the state's step that played them.
struct MenuRun {
    controllerstep::StepRun run;
    int32_t steps = 0;  // steps of the state so far
    std::function<void(int32_t step, CInstance* c)> before;
    std::function<void(int32_t step, CInstance* c)> after;
    std::vector<std::string> heard;
    bool ranThisFrame = false;

    explicit MenuRun(double dtr = 1) {
        *run.dtr = dtr;
        run.harness.WatchScript(game::row::MainMenuState, [this](CInstance* self, CInstance*, int, ScriptValue**) {
            ++steps;
            ranThisFrame = true;
            if (before) before(steps, self);
        });
        run.harness.WatchScript(game::row::PlaySound, [this](CInstance*, CInstance*, int argc, ScriptValue** a) {
            if (argc == 4 && ScriptValue_ToReal(*a[1]) == 10 && ScriptValue_ToReal(*a[2]) == 0 &&
                ScriptValue_ToReal(*a[3]) == -1)
                heard.push_back(std::to_string(steps) + ":" + Num(ScriptValue_ToReal(*a[0])));
        });
        standins::Use(run.harness, "tsl_Object_o_PlayerMenu_Create_0");
        run.afterStep = [this](int32_t, CInstance* c) {
            if (!ranThisFrame) return;
            ranThisFrame = false;
            if (after) after(steps, c);
        };
    }
    std::string Heard() const {
        std::string t;
        for (const std::string& h : heard) t += (t.empty() ? "" : " ") + h;
        return t;
    }
    void Report(const std::string& line) { run.harness.Report(line); }
    // The run's "key = value" reports; the lambdas run in the child.
    std::map<std::string, std::string> Run(int32_t frames) {
        std::map<std::string, std::string> lines;
        const std::string text = run.Run(frames);
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            const size_t eq = line.find(" = ");
            if (eq != std::string::npos) lines[line.substr(0, eq)] = line.substr(eq + 3);
            start = end + 1;
        }
        return lines;
    }
};

std::string Text(int32_t id) {
    script::Value v;
    script::ReadGlobal(id, *v);
    return v->Kind() == kKindString && v->GetStringText() ? v->GetStringText() : "?";
}

void DestroyLogo(CInstance* c) { controllerstep::Call(c, "instance_destroy", {kLogo}); }

CInstance* Figure(int32_t i) { return menuscene::MenuPlayer(menuscene::Generator(), i); }

// Fade, logo and stone speed step by step at dtr 1 and 2: the cover falls by
// 0.03 x dtr and ends at exactly 0 one step after it reaches 0 or less; the
// logo goes once, at the view 437 and not before; the sign at rest is put
// back to the page change's speed once the logo is gone.
TEST(GameMainMenuState, FadesRemovesTheLogoOnceAndRestoresTheStoneSpeed) {
    struct Case {
        double dtr;
        const char* fade;
    };
    const Case cases[] = {{1, "0.01 1 > -0.02 1 > 0 0 > 0 0"}, {2, "0.01 1 > -0.05 1 > 0 0 > 0 0"}};
    for (const Case& k : cases) {
        SCOPED_TRACE("dtr " + Num(k.dtr));
        MenuRun m(k.dtr);
        std::string fade, logo;
        double secondLogo = 0;
        m.before = [&](int32_t step, CInstance* c) {
            using namespace script;
            if (step == 1) {
                Set(c, var::black_alpha, 0.01);
                Set(c, var::start_black, 1);
                fade = "0.01 1";
            }
            if (step == 5) Set(c, var::game_room_yview, 436.99);
            if (step == 6) {
                Set(c, var::game_room_yview, 437);
                Set(c, var::stone_speed, 1);  // as the logo's signal leaves it
            }
            if (step == 7) {
                // A second logo made later is not taken away: the removal is once a game.
                secondLogo = controllerstep::Call(c, "instance_create_depth", {272, 150, -9999, kLogo});
                Set(c, var::logo, secondLogo);
                Set(c, var::game_room_yview, 500);
            }
        };
        m.after = [&](int32_t step, CInstance* c) {
            using namespace script;
            if (step >= 1 && step <= 3)
                fade += " > " + Num(Get(c, var::black_alpha)) + " " + Num(Get(c, var::start_black));
            if (step >= 5 && step <= 8)
                logo += (logo.empty() ? "" : " ") + std::to_string(step) + ":" +
                        Num(controllerstep::Call(c, "instance_exists", {kLogo})) + "/" +
                        Num(GetGlobal(var::mm_destroy_obj)) + "/" + Num(Get(c, var::stone_speed));
            if (step == 8 && secondLogo > 0)
                logo += " second " + Num(controllerstep::Call(c, "instance_exists", {secondLogo}));
            if (step == 8) m.Report("fade = " + fade), m.Report("logo = " + logo);
        };
        std::map<std::string, std::string> lines = m.Run(20);
        EXPECT_EQ(lines["fade"], k.fade);
        // At 437 the logo goes and the speed comes back to 3 in the same step
        // (the speed test follows the removal).
        EXPECT_EQ(lines["logo"], "5:1/0/3 6:0/1/3 7:1/1/3 8:1/1/3 second 1");
    }
}

// The figures go back to their hidden start state once after a player
// selection, and only while the menu is unlocked.
TEST(GameMainMenuState, ResetsTheFiguresOnceWhenUnlocked) {
    MenuRun m;
    m.before = [&](int32_t step, CInstance* c) {
        using namespace script;
        if (step == 1) {
            SetGlobal(var::with_keyboard, -1);  // the player selection's, read by a joined figure's stone
            for (int32_t i = 0; i < 4; ++i) {
                CInstance* f = Figure(i);
                ASSERT_NE(f, nullptr);
                Set(f, var::active, 1);
                Set(f, var::skin, 2);
                Set(f, var::player_ready, 1);
                Set(f, var::visible, 1);
                Set(f, var::btn_unready, 0);  // the player selection's button sprite, drawn for a ready figure
            }
            Set(c, var::players_reset, 0);
            Set(c, var::player_use_gamepad, 1);
            Set(c, var::get_start, 1);
            Set(c, var::set_start, 1);
            SetGlobal(var::menu_keyboard_free, 0);
            SetGlobal(var::menu_lock, 1);
        }
        if (step == 2) SetGlobal(var::menu_lock, 0);
        if (step == 3) Set(Figure(1), var::active, 1);
    };
    m.after = [&](int32_t step, CInstance* c) {
        using namespace script;
        if (step > 3) return;
        std::string line = std::to_string(step) + ":";
        for (int32_t i = 0; i < 4; ++i) {
            CInstance* f = Figure(i);
            line += " " + Num(Get(f, var::active)) + Num(Get(f, var::skin)) + Num(Get(f, var::player_ready)) +
                    Num(Get(f, var::visible));
        }
        line += " | " + Num(GetGlobal(var::menu_keyboard_free)) + Num(Get(c, var::player_use_gamepad)) +
                Num(Get(c, var::get_start)) + Num(Get(c, var::set_start)) + Num(Get(c, var::players_reset));
        m.Report(std::to_string(step) + " = " + line);
    };
    std::map<std::string, std::string> seen = m.Run(12);
    EXPECT_EQ(seen["1"], "1: 1211 1211 1211 1211 | 01110");
    EXPECT_EQ(seen["2"], "2: 0-100 0-100 0-100 0-100 | 10001");
    EXPECT_EQ(seen["3"], "3: 0-100 1-100 0-100 0-100 | 10001");
}

// One vertical input per step of the state, each case set up right before it.
struct CursorCase {
    const char* name;
    double page, count, index;
    double received, tutorial;
    double down, up;  // controller yaxis_key2 (1 down), a figure's yaxis (-1 up)
    double gate, lock;
    bool logo;
    const char* expect;  // index after, and the sounds of the step
};

TEST(GameMainMenuState, TheCursorMovesWithoutWrapAndPassesOverEntries) {
    const CursorCase cases[] = {
        {"down", 0, 4, 0, 1, 0, 1, 0, 1, 0, false, "1 178"},
        {"down at the last entry", 0, 4, 4, 1, 0, 1, 0, 1, 0, false, "4 -"},
        {"up at the top", 0, 4, 0, 1, 0, 0, 1, 1, 0, false, "0 -"},
        {"up by a figure", 1, 6, 3, 1, 0, 0, 1, 1, 0, false, "2 178"},
        {"one entry only", 5, 0, 0, 1, 0, 1, 0, 1, 0, false, "0 -"},
        {"down and up in one step", 0, 4, 1, 1, 0, 1, 1, 1, 0, false, "1 178 178"},
        {"repeat gate shut", 0, 4, 1, 1, 0, 1, 0, 0, 0, false, "1 -"},
        {"locked", 0, 4, 1, 1, 0, 1, 0, 1, 1, false, "1 -"},
        {"under the logo", 0, 4, 1, 1, 0, 1, 0, 1, 0, true, "1 -"},
        {"no seed yet: down over the daily", 7, 5, 2, 0, 0, 1, 0, 1, 0, false, "4 178"},
        {"no seed yet: up over the daily", 7, 5, 4, 0, 0, 0, 1, 1, 0, false, "2 178"},
        {"seed here: onto the daily", 7, 5, 2, 1, 0, 1, 0, 1, 0, false, "3 178"},
        {"tutorial: down over both", 7, 5, 2, 1, 1, 1, 0, 1, 0, false, "5 178"},
        {"tutorial: up over both", 7, 5, 5, 1, 1, 0, 1, 1, 0, false, "2 178"},
        {"tutorial on another page", 8, 2, 1, 1, 1, 0, 1, 1, 0, false, "0 178"},
    };
    MenuRun m;
    size_t soundsBefore = 0;
    double logo = 0;
    m.before = [&](int32_t step, CInstance* c) {
        using namespace script;
        if (step == 1) DestroyLogo(c);
        if (step < 2 || size_t(step - 2) >= std::size(cases)) return;
        const CursorCase& k = cases[step - 2];
        SetGlobal(var::menu_content, k.page);
        Set(menuscene::Generator(), var::menu_index_count, k.count);
        SetGlobal(var::menu_index, k.index);
        Set(c, var::server_received, k.received);
        SetGlobal(var::tutorial, k.tutorial);
        SetGlobal(var::edit_seed, 0);
        Set(c, var::yaxis, 0);
        Set(c, var::yaxis_key, 0);
        Set(c, var::yaxis_key2, k.down);
        for (int32_t i = 0; i < 4; ++i) Set(Figure(i), var::yaxis, i == 2 ? -k.up : 0);
        Set(c, var::switch_menu_item, k.gate);
        SetGlobal(var::menu_lock, k.lock);
        if (k.logo) logo = controllerstep::Call(c, "instance_create_depth", {272, 150, -9999, kLogo});
        soundsBefore = m.heard.size();
    };
    m.after = [&](int32_t step, CInstance*) {
        using namespace script;
        if (step < 2 || size_t(step - 2) >= std::size(cases)) return;
        std::string line = Num(GetGlobal(var::menu_index));
        if (m.heard.size() == soundsBefore) line += " -";
        for (size_t i = soundsBefore; i < m.heard.size(); ++i) line += " " + m.heard[i].substr(m.heard[i].find(':') + 1);
        m.Report("case " + std::to_string(step - 2) + " = " + line);
        SetGlobal(var::menu_lock, 0);
        if (logo > 0) controllerstep::Call(menuscene::Generator(), "instance_destroy", {kLogo});
        logo = 0;
    };
    std::map<std::string, std::string> got = m.Run(int32_t(std::size(cases)) + 12);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(got["case " + std::to_string(i)], cases[i].expect) << cases[i].name;
}

}  // namespace menustate
