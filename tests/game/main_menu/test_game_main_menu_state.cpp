// The main menu's own step through the real controller of the generated game:
// its order (sign, fade, logo, figure reset, input block, keypad, popup), the
// confirm sources, the cursor, the seed editor, the credits' scroll and the
// daily entry's guard.
#include <gtest/gtest.h>

#include <cmath>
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
#include "engine/input/InputState.h"
#include "game/main_menu/MainMenuStateParts.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"

namespace menustate {

namespace var = game::var;
using controllerstep::Num;

// The generator's page entries as far as a count the test gives, where the
// page shown before held fewer: the menu's content writes a page's entries
// with its count.
void PageEntriesUpTo(double count) {
    CInstance* g = menuscene::Generator();
    if (!g) return;
    for (int32_t j = 0; j <= int32_t(count); ++j) {
        script::Value entry;
        if (!gametest::ReadQuietly(g, var::menu.slot, *entry, j)) gametest::SetText(g, var::menu, "entry", j);
    }
}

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

void DestroyLogo(CInstance* c) { controllerstep::Call(c, "instance_destroy", {game::object::o_logo}); }

CInstance* Controller() { return controllerstep::Controller(); }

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
                secondLogo = controllerstep::Call(c, "instance_create_depth", {272, 150, -9999, game::object::o_logo});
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
                        Num(controllerstep::Call(c, "instance_exists", {game::object::o_logo})) + "/" +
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
        PageEntriesUpTo(k.count);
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
        if (k.logo) logo = controllerstep::Call(c, "instance_create_depth", {272, 150, -9999, game::object::o_logo});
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
        if (logo > 0) controllerstep::Call(menuscene::Generator(), "instance_destroy", {game::object::o_logo});
        logo = 0;
    };
    std::map<std::string, std::string> got = m.Run(int32_t(std::size(cases)) + 12);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(got["case " + std::to_string(i)], cases[i].expect) << cases[i].name;
}

void SetText(int32_t id, const char* text) {
    script::Value v(text);
    script::WriteGlobal(id, *v);
}

// The seed editor: the vertical inputs step the digit under its cursor and
// wrap, leaving the menu cursor; a keypad digit overwrites it once a press
// (its key's digit, whatever the key typed), also under a lock; the main
// row's digits and a console build type nothing; confirm on the row cycles
// the difficulty, opens and closes the editor; closing turns the text into
// the seed.
TEST(GameMainMenuState, TheSeedEditorStepsTypesAndConvertsItsDigits) {
    MenuRun m;
    size_t soundsBefore = 0;
    m.before = [&](int32_t step, CInstance* c) {
        using namespace script;
        main_menu_state::StateLocals locals;
        Set(c, var::yaxis, 0);
        Set(c, var::yaxis_key, 0);
        Set(c, var::yaxis_key2, 0);
        Set(c, var::switch_menu_item, 1);
        soundsBefore = m.heard.size();
        switch (step) {
            case 1:
                DestroyLogo(c);
                SetGlobal(var::menu_content, 7);
                SetGlobal(var::menu_index, 0);
                Set(menuscene::Generator(), var::menu_index_count, 5);
                PageEntriesUpTo(5);
                SetText(var::seed_text.slot, "000000000");
                SetGlobal(var::edit_seed, 1);
                SetGlobal(var::edit_seed_num, 2);
                SetText(var::edit_seed_symbol.slot, "0");
                SetText(var::keyboard_lastchar.slot, "q");
                Set(c, var::yaxis_key2, 1);
                break;
            case 2: Set(c, var::yaxis_key2, -1); break;
            // A key event is seen from the next step on.
            case 3:
                SetGlobal(var::edit_seed_num, 8);
                SetText(var::edit_seed_symbol.slot, "0");
                Set(c, var::yaxis, -1);
                Input_OnKeyDown(103, false);  // keypad 7
                break;
            case 4: SetGlobal(var::edit_seed_num, 2); break;
            case 5:  // held through step 5
                Input_OnKeyUp(103);
                Input_OnKeyDown(55, false);  // the 7 above the letters
                break;
            case 6:
                Input_OnKeyUp(55);
                Input_OnKeyDown(100, false);  // keypad 4
                break;
            case 7:
                SetGlobal(var::menu_lock, 1);
                Input_OnKeyUp(100);
                Input_OnKeyDown(98, false);
                break;
            case 8:
                SetGlobal(var::menu_lock, 0);
                SetGlobal(var::os_console, 1);
                Input_OnKeyUp(98);
                break;
            case 9:
                SetGlobal(var::os_console, 0);
                SetGlobal(var::edit_seed, 0);
                SetGlobal(var::menu_story_setting, 0);
                Set(c, var::difficulty_menu, 2);
                main_menu_state::ConfirmSeedRow(c, c, locals);
                break;
            case 10:
                main_menu_state::ConfirmSeedRow(c, c, locals);
                break;
            case 11:
                SetGlobal(var::menu_story_setting, 1);
                SetText(var::seed_text.slot, "000012345");
                SetGlobal(var::edit_seed_num, 4);
                main_menu_state::ConfirmSeedRow(c, c, locals);
                break;
            case 12: main_menu_state::ConfirmSeedRow(c, c, locals); break;
            case 13:
                SetGlobal(var::edit_seed, 1);
                SetText(var::seed_text.slot, "000000000");
                main_menu_state::LeaveSeedEditor(c, c, locals);
                break;
            case 14:
                SetGlobal(var::seed_use, 7);
                main_menu_state::LeaveSeedEditor(c, c, locals);  // closed already: nothing
                break;
            default: break;
        }
    };
    m.after = [&](int32_t step, CInstance* c) {
        using namespace script;
        if (step > 14) return;
        std::string line = Text(var::seed_text.slot) + " '" + Text(var::edit_seed_part.slot) + "' " +
                           Text(var::edit_seed_symbol.slot) + " i" + Num(GetGlobal(var::menu_index)) + " e" +
                           Num(GetGlobal(var::edit_seed)) + " d" + Num(Get(c, var::difficulty_menu)) + " s" +
                           Num(GetGlobal(var::seed_use));
        if (m.heard.size() == soundsBefore) line += " -";
        for (size_t i = soundsBefore; i < m.heard.size(); ++i) line += " " + m.heard[i].substr(m.heard[i].find(':') + 1);
        m.Report("seed " + std::to_string(step) + " = " + line);
    };
    std::map<std::string, std::string> got = m.Run(24);
    const std::vector<std::string> expect = {
        "009000000 '00' 9 i0 e1",  "000000000 '00' 0 i0 e1",  "000000001 '00000000' 1 i0 e1",
        "007000001 '00' 7 i0 e1",  "007000001 '00' 7 i0 e1",  "007000001 '00' 7 i0 e1",
        "004000001 '00' 4 i0 e1",  "004000001 '00' 4 i0 e1",  "004000001 '00' 4 i0 e0",
        "004000001 '00' 4 i0 e0",  "000012345 '0000' 1 i0 e1", "000012345 '0000' 1 i0 e0",
        "000000000 '0000' 1 i0 e0", "000000000 '0000' 1 i0 e0",
    };
    const std::vector<std::string> tail = {" d1 s", " d1 s", " d1 s", " d1 s", " d1 s", " d1 s", " d1 s",
                                           " d1 s", " d0 s", " d1 s", " d1 s", " d1 s12345", " d1 s0", " d1 s7"};
    const std::vector<std::string> sounds = {" 180", " 180", " 180", " 180", " -",   " -",   " 180",
                                             " -",   " 180", " 180", " 179", " 179", " -",   " -"};
    for (size_t i = 0; i < expect.size(); ++i) {
        const std::string line = got["seed " + std::to_string(i + 1)];
        SCOPED_TRACE("step " + std::to_string(i + 1));
        EXPECT_EQ(line.substr(0, line.find(" d")), expect[i]);
        EXPECT_NE(line.find(tail[i]), std::string::npos) << line;
        EXPECT_TRUE(line.size() >= sounds[i].size() &&
                    line.compare(line.size() - sounds[i].size(), sounds[i].size(), sounds[i]) == 0)
            << line;
    }
}

// The credits rise 0.4 x dtr a step, stand still under a lock, and after a
// block has risen by its length the next begins at 90, the last followed by
// the first; the daily entry is left for the seeded one while no seed has come.
TEST(GameMainMenuState, TheCreditsScrollBlockByBlockAndTheDailyEntryIsGuarded) {
    for (double dtr : {1.0, 2.0}) {
        SCOPED_TRACE("dtr " + Num(dtr));
        MenuRun m(dtr);
        std::string resets, texts;
        double last = 0;
        m.run.harness.WatchScript(game::row::CreditsText, [&](CInstance*, CInstance*, int argc, ScriptValue** a) {
            // The credits window draws its block every frame (mode 0); the scroll only measures.
            if (argc > 1 && ScriptValue_ToReal(*a[1]) == 0) return;
            texts += " (" + (argc > 0 ? Num(ScriptValue_ToReal(*a[0])) : std::string("-")) + "," +
                     (argc > 1 ? Num(ScriptValue_ToReal(*a[1])) : std::string("-")) + ")";
        });
        m.before = [&](int32_t step, CInstance* c) {
            using namespace script;
            if (step == 1) {
                DestroyLogo(c);
                SetGlobal(var::menu_content, 5);
                Set(menuscene::Generator(), var::credits_can_move, 1);
                SetGlobal(var::credits_move, 90);
                SetGlobal(var::credits_move_y, 100);
                SetGlobal(var::credits_move_number, 22);
                SetGlobal(var::credits_move_number_max, 23);
            }
            SetGlobal(var::menu_lock, step == 10 ? 1 : 0);
            last = GetGlobal(var::credits_move);
        };
        m.after = [&](int32_t step, CInstance*) {
            using namespace script;
            const double now = GetGlobal(var::credits_move);
            if (step == 10) m.Report("locked = " + Num(now - last));
            if (step == 3) m.Report("rise = " + Num(last - now));
            if (Eq(now, 90))
                resets += " " + std::to_string(step) + ":" + Num(GetGlobal(var::credits_move_number)) + "@" +
                          Num(std::round(last * 1000) / 1000);
            if (step == int32_t(620 / dtr)) m.Report("resets =" + resets), m.Report("texts =" + texts);
            if (step == int32_t(620 / dtr)) {
                // The guard: the cursor on the daily entry goes to the seeded one before the seed,
                // whatever the tutorial flag; with the seed it stays.
                std::string guard;
                const double cases[][3] = {{0, 0, 3}, {0, 1, 3}, {1, 0, 3}, {1, 1, 3}, {0, 0, 4}};
                main_menu_state::StateLocals locals;
                SetGlobal(var::menu_content, 7);
                for (const auto& k : cases) {
                    Set(Controller(), var::server_received, k[0]);
                    SetGlobal(var::tutorial, k[1]);
                    SetGlobal(var::menu_index, k[2]);
                    main_menu_state::DailyEntryGuard(Controller(), Controller(), locals);
                    guard += " " + Num(GetGlobal(var::menu_index));
                }
                SetGlobal(var::menu_content, 8);
                Set(Controller(), var::server_received, 0);
                SetGlobal(var::menu_index, 3);
                main_menu_state::DailyEntryGuard(Controller(), Controller(), locals);
                m.Report("guard =" + guard + " other page " + Num(GetGlobal(var::menu_index)));
            }
        };
        std::map<std::string, std::string> got = m.Run(int32_t(620 / dtr) + 12);
        EXPECT_EQ(got["rise"], Num(0.4 * dtr));
        EXPECT_EQ(got["locked"], "0");
        // 100 pixels at 0.4 x dtr a step, one step later the next block (the lock held one step);
        // the last block's own advance is 140.
        EXPECT_EQ(got["resets"], dtr == 1 ? "252:23@-10 603:0@-50" : "127:23@-10 303:0@-50");
        EXPECT_EQ(got["texts"], "(23,1) (0,1)");
        EXPECT_EQ(got["guard"], "2 2 3 3 4 other page 3");
    }
}

}  // namespace menustate

namespace menustate {

// Through the whole step: Enter on the main page's options entry sends the
// sign down and brings the options page up with its cursor on the top entry;
// Enter on the options page's back entry brings the main page back with the
// cursor on the options entry.
TEST(GameMainMenuState, AConfirmCarriesTheMenuToItsPageAndBack) {
    MenuRun m;
    m.before = [&m](int32_t step, CInstance* c) {
        using namespace script;
        if (step == 1) {
            // The title logo gone and the sign in its place, as after the first rise.
            DestroyLogo(c);
            SetGlobal(var::stone_down, 0);
            Set(c, var::stone_move_up, 0);
            Set(c, var::stone_speed, 3);
        }
        if (step == 120) {
            m.Report("before = " + Num(GetGlobal(var::menu_content)) + " lock " + Num(GetGlobal(var::menu_lock)));
            SetGlobal(var::menu_index, Get(c, var::menu_main_options));
            Set(c, var::key_action2, 1);
        }
        if (step == 220) {
            SetGlobal(var::menu_index, Get(c, var::menu_options_back));
            Set(c, var::key_action2, 1);
        }
    };
    m.after = [&m](int32_t step, CInstance*) {
        using namespace script;
        if (step == 200 || step == 300)
            m.Report("at " + std::to_string(step) + " = page " + Num(GetGlobal(var::menu_content)) + " cursor " +
                     Num(GetGlobal(var::menu_index)) + " lock " + Num(GetGlobal(var::menu_lock)));
        if (step == 300) m.Report("heard = " + m.Heard());
    };
    std::map<std::string, std::string> lines = m.Run(320);
    EXPECT_EQ(lines["before"], "0 lock 0");
    EXPECT_EQ(lines["at 200"], "page 1 cursor 0 lock 0");
    EXPECT_EQ(lines["at 300"], "page 0 cursor 3 lock 0");
    // The title's chime at the start; each confirm's sound, and the sign's
    // rise 36 steps later, when the page is swapped.
    EXPECT_EQ(lines["heard"], "0:174 120:179 156:177 220:179 256:177");
}

}  // namespace menustate
