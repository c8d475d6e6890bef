// The main menu's back input and its left and right value changes, through the
// real controller of the generated game: the input flags are set on the
// controller and the menu figures just before the main-menu state's step, and
// what the step changed, played, applied and asked of the sign is read after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "game/common/MenuScene.h"
#include "game/main_menu/MainMenuStateParts.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/TranscriptFields.h"
#include "tests/game/controller/ControllerStepSupport.h"

namespace menuinput {

namespace var = game::var;
using controllerstep::Num;

constexpr int32_t kMenuObject = game::object::o_MainMenuGenerator;

using controllerstep::Lines;

CInstance* Figure(int32_t i) { return menuscene::MenuPlayer(menuscene::Generator(), i); }

// A value as the lines show it: a number, a text in quotes, "u" for undefined.
std::string Show(const ScriptValue& v) {
    if (script::IsNumber(v)) return Num(ScriptValue_ToReal(v));
    if (v.Kind() == kKindString) return std::string("'") + (v.GetStringText() ? v.GetStringText() : "") + "'";
    if (v.Kind() == kKindUndefined) return "u";
    return "unset";
}
std::string ShowGlobal(const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    script::Value value;
    script::ReadGlobal(v.slot, *value, element);
    return Show(value.Get());
}

// One case: what is set after a step, what is pressed in the next one (just
// before the state runs), and what is read after it; a case that starts a page
// change also notes where the sign lands.
struct Case {
    std::string name;
    std::function<void(CInstance* c)> setUp;
    std::function<void(CInstance* c)> press;
    std::function<std::string(CInstance* c)> read;
};

// The menu of the real start-up, run case after case once the sign is at rest
// and the title logo gone. While the main-menu state has no code of its own,
// the watch runs the sections of the step that the cases need in its order.
struct MenuInputRun {
    controllerstep::StepRun run;
    std::vector<Case> cases;
    std::vector<std::string> calls;  // of the case's step
    bool recording = false;
    size_t next = 0;
    int32_t phase = 0;  // 0 waiting for rest, 1 pressed, 2 waiting for the sign to land
    std::string line;

    MenuInputRun() {
        run.harness.WatchScript(game::row::MainMenuState, [this](CInstance* self, CInstance* other, int, ScriptValue**) {
            if (phase == 1 && next > 0 && cases[next - 1].press) {
                recording = true;
                cases[next - 1].press(self);
            }
            if (gametest::RowHasCode(game::row::MainMenuState)) return;
            using namespace script;
            Value r;
            Script(self, other, r, game::row::MenuStoneMovement);
            main_menu_state::StateLocals s;
            if (Eq(GetGlobal(var::menu_lock), 0) &&
                !Truth(BuiltinReal(self, other, game::builtin::instance_exists, game::object::o_logo))) {
                main_menu_state::ValueRight(self, other, s);
                main_menu_state::ValueLeft(self, other, s);
            }
            main_menu_state::BackInput(self, other, s);
        });
        const auto note = [this](const std::string& call) {
            if (recording) calls.push_back(call);
        };
        run.harness.WatchScript(game::row::PlaySound, [note](CInstance*, CInstance*, int argc, ScriptValue** a) {
            if (argc != 4) return;
            const double sound = ScriptValue_ToReal(*a[0]);
            if ((sound == game::sound::snd_menu_back || sound == game::sound::snd_menu_seed_editor_confirm_row ||
                 sound == game::sound::snd_menu_confirm_forms_option) &&
                ScriptValue_ToReal(*a[1]) == 10 && ScriptValue_ToReal(*a[2]) == 0 && ScriptValue_ToReal(*a[3]) == -1)
                note("sound " + Num(sound));
        });
        run.harness.WatchScript(game::row::SwitchOptionsVars, [note](CInstance*, CInstance*, int argc, ScriptValue** a) {
            note("apply " + (argc > 0 ? Show(*a[0]) : std::string("none")));
        });
        run.harness.WatchScript(game::row::ReloadCustomDes, [note](CInstance*, CInstance*, int, ScriptValue**) {
            note("reload");
        });
        run.harness.WatchScript(game::row::MainMenuContent, [note](CInstance* self, CInstance*, int, ScriptValue**) {
            note(self && self->objectIndex == kMenuObject ? "texts" : "texts elsewhere");
        });
        run.harness.WatchScript(game::row::MenuStoneContentSwitch,
                                [note](CInstance*, CInstance*, int argc, ScriptValue** a) {
                                    std::string text = "switch";
                                    for (int i = 0; i < argc; ++i) text += " " + Show(*a[i]);
                                    note(text);
                                });
        run.harness.WatchScript(game::row::SaveNow, [note](CInstance*, CInstance*, int, ScriptValue**) { note("save"); });
        run.afterStep = [this](int32_t, CInstance* c) { AfterStep(c); };
    }

    static bool AtRest(CInstance* c) {
        return script::Eq(script::Get(c, var::stone_go), 0) && script::Eq(script::GetGlobal(var::menu_lock), 0);
    }
    // Risen and still: the first cases wait for the sign's first rise.
    static bool Up(CInstance* c) { return AtRest(c) && script::Eq(script::GetGlobal(var::stone_down), 0); }

    // Back to a menu at rest with nothing pressed: the figures' flags cleared,
    // no popup, no editor, the desktop build.
    static void Calm(CInstance* c) {
        using namespace script;
        for (int32_t i = 0; i < 4; ++i)
            if (CInstance* f = Figure(i)) {
                Set(f, var::key_back0, 0);
                Set(f, var::xaxis, 0);
            }
        Set(c, var::mm_popup_mode, 0);
        Set(c, var::mm_popup_appear, 0);
        Set(c, var::mm_popup_disappear, 0);
        SetGlobal(var::waiting_key, 0);
        SetGlobal(var::edit_seed, 0);
        SetGlobal(var::os_console, 0);
        SetOf(kMenuObject, var::menu_tournament, 0);
    }

    void AfterStep(CInstance* c) {
        using namespace script;
        if (!Eq(Get(c, var::state), game::row::MainMenuState)) return;
        if (next == 0) {
            // The title logo goes at once, as the state's own step takes it when the view has come down.
            Value r;
            Builtin(c, c, r, game::builtin::instance_destroy, double(game::object::o_logo));
        }
        if (phase == 1) {
            recording = false;
            const Case& k = cases[next - 1];
            std::string said;
            for (const std::string& call : calls) said += (said.empty() ? "" : ", ") + call;
            line = k.read(c) + " | " + said;
            const bool moving = !AtRest(c) && Eq(Get(c, var::stone_go), 1);
            calls.clear();
            Calm(c);
            if (moving) {
                phase = 2;
                return;
            }
            run.harness.Report(k.name + " = " + line);
            phase = 0;
            return;
        }
        if (phase == 2) {
            if (!AtRest(c)) return;
            run.harness.Report(cases[next - 1].name + " = " + line + " | landed " + Num(GetGlobal(var::menu_content)) +
                               " " + Num(GetGlobal(var::menu_index)));
            phase = 0;
        }
        if (BuiltinReal(c, c, game::builtin::instance_exists, double(game::object::o_logo)) > 0.5 || !AtRest(c)) return;
        if (next == 0 && !Up(c)) {
            // The sign waits sunk for the logo's signal: it is put in its place as after its first rise.
            SetGlobal(var::stone_down, 0);
            Set(c, var::stone_move_up, 0);
            Set(c, var::stone_speed, 3);
            return;
        }
        if (next >= cases.size()) return;
        Calm(c);
        Case& k = cases[next++];
        if (k.setUp) k.setUp(c);
        phase = 1;
    }

    std::map<std::string, std::string> Run() {
        return Lines(run.Run(400 + 80 * int32_t(cases.size())));
    }
};

// Puts the menu on a page with the cursor on an entry.
void OnPage(double page, double index) {
    script::SetGlobal(var::menu_content, page);
    script::SetGlobal(var::menu_index, index);
}

// ---------------------------------------------------------------------------
// Back

struct BackCase {
    const char* name;
    double page, index;
    // a popup: mode, appear, disappear, waiting for a key; lock; console build
    double popup, appear, disappear, waiting, lock, console;
    int32_t who;  // -1 the keyboard, 0-3 a figure, 4 the keyboard and figures 0 and 3 at once
    const char* expected;  // menu_index disappear | calls [| landed page index]
};

// Back on every page of the desktop build: the cursor goes to the page's back
// entry, the sign carries the opener in with the cursor on the entry that
// leads here, and only leaving the options saves; on the main page back points
// at quitting. Popups close only when settled; the lock and the logo hold it.
TEST(GameMainMenuInput, BackReturnsToTheOpenersEntryClosesPopupsAndPointsAtQuit) {
    const BackCase cases[] = {
        {"options", 1, 2, 0, 0, 0, 0, 0, 0, -1, "5 0 | sound 178, switch 0 3, save | landed 0 3"},
        {"video and audio", 2, 4, 0, 0, 0, 0, 0, 0, -1, "5 0 | sound 178, switch 1 0 | landed 1 0"},
        {"controls", 3, 0, 0, 0, 0, 0, 0, 0, -1, "5 0 | sound 178, switch 1 1 | landed 1 1"},
        {"tournament", 4, 1, 0, 0, 0, 0, 0, 0, -1, "3 0 | sound 178, switch 0 1 | landed 0 1"},
        {"credits", 5, 0, 0, 0, 0, 0, 0, 0, -1, "0 0 | sound 178, switch 1 3 | landed 1 3"},
        {"game settings", 6, 3, 0, 0, 0, 0, 0, 0, -1, "6 0 | sound 178, switch 1 2 | landed 1 2"},
        {"play mode", 7, 1, 0, 0, 0, 0, 0, 0, -1, "5 0 | sound 178, switch 0 0 | landed 0 0"},
        {"other", 8, 0, 0, 0, 0, 0, 0, 0, -1, "2 0 | sound 178, switch 1 4 | landed 1 4"},
        {"challenges", 9, 0, 0, 0, 0, 0, 0, 0, -1, "2 0 | sound 178, switch 7 4 | landed 7 4"},
        {"main", 0, 1, 0, 0, 0, 0, 0, 0, -1, "4 0 | sound 178"},
        {"main on quit", 0, 4, 0, 0, 0, 0, 0, 0, -1, "4 0 | "},
        {"main on a console", 0, 1, 0, 0, 0, 0, 0, 1, -1, "1 0 | "},
        {"no such page", 12, 2, 0, 0, 0, 0, 0, 0, -1, "2 0 | sound 178"},
        {"popup", 2, 1, 1, 0, 0, 0, 0, 0, -1, "1 1 | sound 178"},
        {"popup sliding in", 2, 1, 1, 1, 0, 0, 0, 0, -1, "1 0 | "},
        {"popup sliding out", 2, 1, 1, 0, 1, 0, 0, 0, -1, "1 1 | "},
        {"popup waiting for a key", 3, 1, 1, 0, 0, 1, 0, 0, -1, "1 0 | sound 178"},
        {"popup while locked", 1, 1, 1, 0, 0, 0, 1, 0, -1, "1 1 | sound 178"},
        {"popup mode not 1", 1, 1, 2, 0, 0, 0, 1, 0, -1, "1 0 | "},
        {"locked", 2, 1, 0, 0, 0, 0, 1, 0, -1, "1 0 | "},
        {"figure 2", 8, 1, 0, 0, 0, 0, 0, 0, 2, "2 0 | sound 178, switch 1 4 | landed 1 4"},
        {"keyboard and two figures", 3, 2, 0, 0, 0, 0, 0, 0, 4, "5 0 | sound 178, switch 1 1 | landed 1 1"},
    };
    MenuInputRun m;
    for (const BackCase& b : cases) {
        m.cases.push_back({b.name,
                           [&b](CInstance* c) {
                               OnPage(b.page, b.index);
                               script::Set(c, var::mm_popup_mode, b.popup);
                               script::Set(c, var::mm_popup_appear, b.appear);
                               script::Set(c, var::mm_popup_disappear, b.disappear);
                               script::SetGlobal(var::waiting_key, b.waiting);
                               script::SetGlobal(var::os_console, b.console);
                           },
                           [&b](CInstance* c) {
                               // The lock as a page change or a popup holds it.
                               script::SetGlobal(var::menu_lock, b.lock);
                               if (b.who == -1 || b.who == 4) script::Set(c, var::key_back2, 1);
                               for (int32_t i = 0; i < 4; ++i)
                                   if (CInstance* f = Figure(i))
                                       script::Set(f, var::key_back0, b.who == i || (b.who == 4 && (i == 0 || i == 3)));
                           },
                           [](CInstance* c) {
                               const std::string text =
                                   ShowGlobal(var::menu_index) + " " + Num(script::Get(c, var::mm_popup_disappear));
                               // A lock the case set for its step is the case's own.
                               if (script::Eq(script::Get(c, var::stone_go), 0)) script::SetGlobal(var::menu_lock, 0);
                               return text;
                           }});
    }
    // Under the title logo back does nothing at all, even with the menu unlocked.
    m.cases.push_back({"under the logo",
                       [](CInstance* c) {
                           OnPage(2, 1);
                           script::Value r;
                           script::Builtin(c, c, r, game::builtin::instance_create_depth, 0.0, 0.0, 0.0,
                                           double(game::object::o_logo));
                       },
                       [](CInstance* c) { script::Set(c, var::key_back2, 1); },
                       [](CInstance* c) {
                           const std::string text = ShowGlobal(var::menu_index) + " " +
                                                    Num(script::BuiltinReal(c, c, game::builtin::instance_exists,
                                                                            double(game::object::o_logo)));
                           script::Value r;
                           script::Builtin(c, c, r, game::builtin::instance_destroy, double(game::object::o_logo));
                           return text;
                       }});
    // The seed editor open: back closes it and turns its text into the seed, and stays on the page.
    m.cases.push_back({"seed editor",
                       [](CInstance*) {
                           OnPage(7, 0);
                           script::Value text("000012345");
                           script::WriteGlobal(var::seed_text.slot, text.Get());
                           script::SetGlobal(var::seed_use, 7);
                       },
                       [](CInstance* c) {
                           script::SetGlobal(var::edit_seed, 1);
                           script::Set(c, var::key_back2, 1);
                       },
                       [](CInstance*) {
                           return ShowGlobal(var::menu_content) + " " + ShowGlobal(var::menu_index) + " " +
                                  ShowGlobal(var::edit_seed) + " " + ShowGlobal(var::seed_use);
                       }});
    // Without a press nothing happens.
    m.cases.push_back({"no press", [](CInstance*) { OnPage(2, 1); }, nullptr,
                       [](CInstance*) { return ShowGlobal(var::menu_index); }});
    std::map<std::string, std::string> lines = m.Run();
    for (const BackCase& b : cases) EXPECT_EQ(lines[b.name], b.expected) << b.name;
    EXPECT_EQ(lines["under the logo"], "1 1 | ");
    EXPECT_EQ(lines["seed editor"], "7 0 0 12345 | sound 178");
    EXPECT_EQ(lines["no press"], "1 | ");
}

// ---------------------------------------------------------------------------
// Right and left

enum Push { kRight, kLeft, kBoth, kFigureRight, kGateShut };

struct ValueCase {
    const char* name;
    double page, index;
    const VariableRefEntry* value;  // global
    int32_t element;
    double start;
    Push push;
    const char* expected;  // value | calls
};

void Pushing(CInstance* c, Push push) {
    using namespace script;
    Set(c, var::switch_menu_item_x, push == kGateShut ? 0 : 1);
    if (push == kRight || push == kGateShut) Set(c, var::xaxis_key2, 1);
    if (push == kLeft) Set(c, var::xaxis, -1);
    if (push == kBoth) Set(c, var::xaxis_key, 1);
    if (CInstance* f = Figure(0); f && push == kBoth) Set(f, var::xaxis, -1);
    if (CInstance* f = Figure(1); f && push == kFigureRight) Set(f, var::xaxis, 1);
}

// Each option's step at its ends (wrapping, stopping, toggling), applied,
// rewritten and heard also where it did not move; the entries without a value
// and the pages without options do nothing; the tournament's column, the play
// mode's top entry and the seed cursor move silently at their ends.
TEST(GameMainMenuInput, RightAndLeftStepTheSelectedValue) {
    const ValueCase cases[] = {
        {"display right at 5", 2, 0, &var::menu_general_index, 0, 5, kRight, "0 | apply 0, texts, sound 180"},
        {"display left at 0", 2, 0, &var::menu_general_index, 0, 0, kLeft, "5 | apply 0, texts, sound 180"},
        {"fps right at 1", 2, 1, &var::menu_general_index, 1, 1, kRight, "0 | apply 1, texts, sound 180"},
        {"fps left at 0", 2, 1, &var::menu_general_index, 1, 0, kLeft, "1 | apply 1, texts, sound 180"},
        {"shake right at 0", 2, 2, &var::menu_general_index, 2, 0, kRight, "2 | apply 2, texts, sound 180"},
        {"shake right at 2", 2, 2, &var::menu_general_index, 2, 2, kRight, "0 | apply 2, texts, sound 180"},
        {"shake left at 1", 2, 2, &var::menu_general_index, 2, 1, kLeft, "0 | apply 2, texts, sound 180"},
        {"shake left at 0", 2, 2, &var::menu_general_index, 2, 0, kLeft, "2 | apply 2, texts, sound 180"},
        {"sound right at 7", 2, 3, &var::menu_general_index, 3, 7, kRight, "8 | apply 3, texts, sound 180"},
        {"sound left at 0", 2, 3, &var::menu_general_index, 3, 0, kLeft, "0 | apply 3, texts, sound 180"},
        {"music right at 20", 2, 4, &var::menu_general_index, 4, 20, kRight, "20 | apply 4, texts, sound 180"},
        {"no mouse right at 1", 3, 0, &var::menu_controls_index, 0, 1, kRight, "0 | apply 5, texts, sound 180"},
        {"vibrate left at 0", 3, 1, &var::menu_controls_index, 1, 0, kLeft, "1 | apply 6, texts, sound 180"},
        {"crosshair left at 0", 3, 2, &var::menu_controls_index, 2, 0, kLeft, "7 | apply 7, texts, sound 180"},
        {"crosshair right at 7", 3, 2, &var::menu_controls_index, 2, 7, kRight, "0 | apply 7, texts, sound 180"},
        {"language left at 0", 6, 0, &var::lan_number, NoArrayIndex, 0, kLeft,
         "10 | apply 9, reload, texts, sound 180"},
        {"language right at 10", 6, 0, &var::lan_number, NoArrayIndex, 10, kRight,
         "0 | apply 9, reload, texts, sound 180"},
        {"aim 1 right at 4", 6, 1, &var::autoaim, 0, 4, kRight, "5 | texts, sound 180"},
        {"aim 3 left at 0", 6, 3, &var::autoaim, 2, 0, kLeft, "0 | texts, sound 180"},
        {"aim 4 right at 10", 6, 4, &var::autoaim, 3, 10, kRight, "10 | texts, sound 180"},
        {"items right at 4", 6, 5, &var::items_effect, NoArrayIndex, 4, kRight, "4 | texts, sound 180"},
        {"items left at 2", 6, 5, &var::items_effect, NoArrayIndex, 2, kLeft, "1 | texts, sound 180"},
        {"video back entry", 2, 5, &var::menu_general_index, 0, 3, kRight, "3 | "},
        {"game back entry", 6, 6, &var::items_effect, NoArrayIndex, 2, kLeft, "2 | "},
        {"controls keyboard entry", 3, 3, &var::menu_controls_index, 2, 3, kRight, "3 | "},
        {"main page", 0, 0, &var::menu_general_index, 0, 3, kRight, "3 | "},
        {"options page", 1, 0, &var::menu_general_index, 0, 3, kLeft, "3 | "},
        {"credits page", 5, 0, &var::menu_general_index, 0, 3, kRight, "3 | "},
        {"other page", 8, 0, &var::menu_general_index, 0, 3, kRight, "3 | "},
        {"gate shut", 2, 0, &var::menu_general_index, 0, 3, kGateShut, "3 | "},
        {"a figure's push", 2, 0, &var::menu_general_index, 0, 2, kFigureRight, "3 | apply 0, texts, sound 180"},
        // Right acts first, then left: 20 stays 20, then 19 (the other order would give 20).
        {"right and left at once", 2, 3, &var::menu_general_index, 3, 20, kBoth,
         "19 | apply 3, texts, sound 180, apply 3, texts, sound 180"},
        {"story seed half", 7, 0, &var::menu_story_setting, NoArrayIndex, 0, kRight, "1 | sound 178"},
        {"story seed half again", 7, 0, &var::menu_story_setting, NoArrayIndex, 1, kRight, "1 | "},
        {"story difficulty half", 7, 0, &var::menu_story_setting, NoArrayIndex, 1, kLeft, "0 | sound 178"},
        {"story below the top", 7, 1, &var::menu_story_setting, NoArrayIndex, 0, kRight, "0 | "},
    };
    MenuInputRun m;
    for (const ValueCase& v : cases) {
        m.cases.push_back({v.name,
                           [&v](CInstance*) {
                               OnPage(v.page, v.index);
                               script::SetGlobal(*v.value, v.start, v.element);
                           },
                           [&v](CInstance* c) { Pushing(c, v.push); },
                           [&v](CInstance*) { return ShowGlobal(*v.value, v.element); }});
    }
    // The tournament page: its column, whatever the page's entries.
    struct Column {
        const char* name;
        double start;
        Push push;
        const char* expected;  // column cursor | calls
    };
    const Column columns[] = {
        {"column right at 2", 2, kRight, "2 1 | "},
        {"column right at 1", 1, kRight, "2 1 | sound 178"},
        {"column left at 0", 0, kLeft, "0 1 | "},
        {"column left at 1", 1, kLeft, "0 1 | sound 178"},
    };
    for (const Column& k : columns)
        m.cases.push_back({k.name,
                           [&k](CInstance*) {
                               OnPage(4, 1);
                               script::SetOf(kMenuObject, var::menu_tournament, 1);
                               script::SetGlobal(var::menu_row_index, k.start);
                           },
                           [&k](CInstance* c) { Pushing(c, k.push); },
                           [](CInstance*) { return ShowGlobal(var::menu_row_index) + " " + ShowGlobal(var::menu_index); }});
    // The seed cursor while the editor is open.
    struct Seed {
        const char* name;
        double start;
        Push push;
        const char* expected;  // cursor symbol part setting | calls
    };
    const Seed seeds[] = {
        {"seed cursor right at 3", 3, kRight, "4 '4' '0123' 1 | sound 178"},
        {"seed cursor right at 8", 8, kRight, "8 'x' 'y' 1 | "},
        {"seed cursor left at 5", 5, kLeft, "4 '4' '0123' 1 | sound 178"},
        {"seed cursor left at 0", 0, kLeft, "0 'x' 'y' 1 | "},
    };
    for (const Seed& k : seeds)
        m.cases.push_back({k.name,
                           [&k](CInstance* c) {
                               OnPage(7, 0);
                               script::SetGlobal(var::menu_story_setting, 1);
                               script::Value text("012345678"), x("x"), y("y");
                               script::WriteGlobal(var::seed_text.slot, text.Get());
                               script::WriteGlobal(var::edit_seed_symbol.slot, x.Get());
                               script::WriteGlobal(var::edit_seed_part.slot, y.Get());
                               script::SetGlobal(var::edit_seed_num, k.start);
                               (void)c;
                           },
                           [&k](CInstance* c) {
                               script::SetGlobal(var::edit_seed, 1);
                               Pushing(c, k.push);
                           },
                           [](CInstance*) {
                               return ShowGlobal(var::edit_seed_num) + " " + ShowGlobal(var::edit_seed_symbol) + " " +
                                      ShowGlobal(var::edit_seed_part) + " " + ShowGlobal(var::menu_story_setting);
                           }});
    std::map<std::string, std::string> lines = m.Run();
    for (const ValueCase& v : cases) EXPECT_EQ(lines[v.name], v.expected) << v.name;
    for (const Column& k : columns) EXPECT_EQ(lines[k.name], k.expected) << k.name;
    for (const Seed& k : seeds) EXPECT_EQ(lines[k.name], k.expected) << k.name;
}

// The challenges page: the challenge goes round from 0 to the highest and
// back, and its ten icons are read afresh from the record of completed
// challenges under "<challenge>_<icon>" (an icon it has no entry for reads
// undefined); below the top entry nothing moves.
TEST(GameMainMenuInput, TheChallengeGoesRoundWithItsIcons) {
    struct ChallengeCase {
        const char* name;
        double index, start;
        Push push;
        const char* expected;  // the challenge (as max or number) and its icons | calls
    };
    const ChallengeCase cases[] = {
        {"left at 0", 0, 0, kLeft, "challenge=max challenge_icon=[2 0 1 2 0 1 2 0 1 2] | sound 180"},
        {"right at max", 0, -1, kRight, "challenge=0 challenge_icon=[1 2 0 1 2 0 1 2 u u] | sound 180"},
        {"right at 0", 0, 0, kRight, "challenge=1 challenge_icon=[u u u u u u u u u u] | sound 180"},
        {"below the top", 1, 0, kRight, "challenge=0 challenge_icon=[9 9 9 9 9 9 9 9 9 9] | "},
    };
    MenuInputRun m;
    for (const ChallengeCase& k : cases)
        m.cases.push_back({k.name,
                           [&k](CInstance* c) {
                               using namespace script;
                               OnPage(9, k.index);
                               const double top = GetGlobal(var::challenge_max);
                               SetGlobal(var::challenge, k.start < 0 ? top : k.start);
                               Value map, r;
                               ReadGlobal(var::challenges_completed.slot, *map);
                               Builtin(c, c, r, game::builtin::ds_map_clear, map);
                               // The highest challenge's icons 2 0 1 2 ..., challenge 0's first eight 1 2 0 ...
                               for (int32_t i = 0; i < 10; ++i) {
                                   const std::string high = Num(top) + "_" + std::to_string(i);
                                   Builtin(c, c, r, game::builtin::ds_map_replace, map, high.c_str(),
                                           double((i + 2) % 3));
                                   if (i < 8)
                                       Builtin(c, c, r, game::builtin::ds_map_replace, map,
                                               ("0_" + std::to_string(i)).c_str(), double((i + 1) % 3));
                               }
                               for (int32_t i = 0; i < 10; ++i) SetOf(kMenuObject, var::challenge_icon, 9, i);
                           },
                           [&k](CInstance* c) { Pushing(c, k.push); },
                           [](CInstance*) {
                               using namespace script;
                               const double at = GetGlobal(var::challenge);
                               std::string icons;
                               for (int32_t i = 0; i < 10; ++i) {
                                   Value icon;
                                   ReadOf(kMenuObject, var::challenge_icon.slot, *icon, i);
                                   icons += (i ? " " : "") + Show(icon.Get());
                               }
                               return gametest::Fields(
                                   {{"challenge", Eq(at, GetGlobal(var::challenge_max)) ? "max" : Num(at)},
                                    {"challenge_icon", "[" + icons + "]"}});
                           }});
    std::map<std::string, std::string> lines = m.Run();
    for (const ChallengeCase& k : cases) EXPECT_EQ(lines[k.name], k.expected) << k.name;
}

}  // namespace menuinput
