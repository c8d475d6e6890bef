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
#include "game/common/GameScript.h"
#include "game/common/MenuScene.h"
#include "game/main_menu/MainMenuStateParts.h"
#include "tests/game/ControllerStepSupport.h"
#include "tests/game/GameHarness.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace menuinput {

namespace var = game::var;
using controllerstep::Num;

constexpr int32_t kMenuObject = 863;  // o_MainMenuGenerator
constexpr int32_t kLogo = 853;        // o_logo

std::map<std::string, std::string> Lines(const std::string& report) {
    std::map<std::string, std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find(" = ");
        if (eq != std::string::npos) lines[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return lines;
}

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
        standins::Use(run.harness, "tsl_Object_o_PlayerMenu_Create_0");
        standins::Use(run.harness, "tsl_Script_ReloadCustomDes");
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
                !Truth(BuiltinReal(self, other, game::builtin::instance_exists, kLogo))) {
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
            if ((sound == 178 || sound == 179 || sound == 180) && ScriptValue_ToReal(*a[1]) == 10 &&
                ScriptValue_ToReal(*a[2]) == 0 && ScriptValue_ToReal(*a[3]) == -1)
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
        if (next == 0 && !gametest::RowHasCode(game::row::MainMenuState)) {
            // The title logo goes as the state's own step would take it.
            Value r;
            Builtin(c, c, r, game::builtin::instance_destroy, double(kLogo));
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
        if (BuiltinReal(c, c, game::builtin::instance_exists, double(kLogo)) > 0.5 || !AtRest(c)) return;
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
                                           double(kLogo));
                       },
                       [](CInstance* c) { script::Set(c, var::key_back2, 1); },
                       [](CInstance* c) {
                           const std::string text = ShowGlobal(var::menu_index) + " " +
                                                    Num(script::BuiltinReal(c, c, game::builtin::instance_exists,
                                                                            double(kLogo)));
                           script::Value r;
                           script::Builtin(c, c, r, game::builtin::instance_destroy, double(kLogo));
                           return text;
                       }});
    // Without a press nothing happens.
    m.cases.push_back({"no press", [](CInstance*) { OnPage(2, 1); }, nullptr,
                       [](CInstance*) { return ShowGlobal(var::menu_index); }});
    std::map<std::string, std::string> lines = m.Run();
    for (const BackCase& b : cases) EXPECT_EQ(lines[b.name], b.expected) << b.name;
    EXPECT_EQ(lines["under the logo"], "1 1 | ");
    EXPECT_EQ(lines["no press"], "1 | ");
}

}  // namespace menuinput
