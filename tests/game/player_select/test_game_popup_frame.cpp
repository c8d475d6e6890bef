// The popup dialog's frame through the real controller of the generated game:
// the main menu at rest hosts the popup as its state does, case after case in
// one run. A case opens a popup as an opener does, sets the inputs just before
// each call of the popup's step and reads the controller after its step.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/common/GameText.h"
#include "game/common/MenuScene.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/player_select/PlayerSelectSupport.h"

namespace popupframe {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;

constexpr double kShown = 39, kHidden = -250;

CInstance* Figure(int32_t i) { return menuscene::MenuPlayer(menuscene::Generator(), i); }

std::string Text(const ScriptValue& v) {
    if (script::IsNumber(v)) return Num(ScriptValue_ToReal(v));
    if (v.Kind() == kKindString) return std::string("'") + (v.GetStringText() ? v.GetStringText() : "") + "'";
    return "unset";
}
std::string TextOf(CInstance* c, const VariableRefEntry& v) {
    script::Value value;
    script::Read(c, v.slot, *value);
    return Text(value.Get());
}
void SetText(CInstance* c, const VariableRefEntry& v, const char* text) {
    script::Value value(text);
    script::Write(c, v.slot, *value);
}
// A position to a thousandth, as far as the eased slide is worked out by hand.
std::string Near(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", d + 0.0);
    return text;
}
double Global(const VariableRefEntry& v, int32_t element = NoArrayIndex) { return script::GetGlobal(v, element); }

// The confirm's ways in: the keys of the controller and each menu figure's pad.
enum class Confirm { None, Enter, Action, Mouse, Figure0, Figure1, Figure2, Figure3 };

void Press(CInstance* c, Confirm how, double value) {
    using namespace script;
    if (how == Confirm::Enter) Set(c, var::key_action2, value);
    if (how == Confirm::Action) Set(c, var::key_action, value);
    if (how == Confirm::Mouse) Set(c, var::key_action1, value);
    const int32_t figure = int32_t(how) - int32_t(Confirm::Figure0);
    if (figure >= 0)
        if (CInstance* f = Figure(figure)) Set(f, var::key_action0, value);
}
void Release(CInstance* c) {
    for (Confirm how : {Confirm::Enter, Confirm::Action, Confirm::Mouse, Confirm::Figure0, Confirm::Figure1,
                        Confirm::Figure2, Confirm::Figure3})
        Press(c, how, 0);
}

// The main menu of the start-up brought to rest, a step at a time: the title
// logo taken away as the menu's own step takes it once the view is down, the
// sign in place as after its first rise. True once it is at rest.
using playerselect::MenuAtRest;

// One case: `open` sets the popup up as an opener does (after a step of the
// menu at rest); `press` runs just before call n (from 0) of the popup's step;
// `read` after the controller's step that made call n, and ends the case
// when it gives a line.
struct Case {
    std::string name;
    double dtr = 1;
    std::function<void(CInstance* c)> open;
    std::function<void(int32_t n, CInstance* c)> press;
    std::function<bool(int32_t n, CInstance* c, std::string& line)> read;
};

struct PopupRun {
    controllerstep::StepRun run;
    std::vector<Case> cases;
    std::vector<std::string> calls;  // of the running case, in order
    size_t next = 0;
    bool running = false, called = false, ready = false;
    int32_t n = 0, waited = 0;

    PopupRun() {
        auto& h = run.harness;
        h.WatchScript(game::row::PopupMode, [this](CInstance* self, CInstance*, int, ScriptValue**) {
            if (!running) return;
            called = true;
            Case& k = cases[next - 1];
            if (k.press) k.press(n, self);
        });
        const auto note = [this](const std::string& call) {
            if (running) calls.push_back(call);
        };
        h.WatchScript(game::row::PlaySound, [note](CInstance*, CInstance*, int argc, ScriptValue** a) {
            std::string text = "sound";
            for (int i = 0; i < argc; ++i) text += (i ? "," : " ") + Text(*a[i]);
            note(text);
        });
        h.WatchScript(game::row::PopupContent, [note](CInstance*, CInstance*, int, ScriptValue**) {
            note("rows " + Num(Global(var::popup_collectibles_index)) + "/" + Num(Global(var::leaderboard_popup)));
        });
        h.WatchScript(game::row::PickCollectiblesGeneral, [note](CInstance*, CInstance*, int argc, ScriptValue** a) {
            note("log " + (argc > 0 ? Text(*a[0]) : std::string("none")));
        });
        h.WatchScript(game::row::UpdateLeaderboard, [note](CInstance*, CInstance*, int, ScriptValue**) {
            note("boards " + Num(Global(var::leaderboard_popup)));
        });
        h.WatchScript(game::row::ResetLogLockedGrid, [note](CInstance*, CInstance*, int, ScriptValue**) {
            note("locks");
        });
        h.WatchScript(game::row::ResetCollectibles, [note](CInstance*, CInstance*, int, ScriptValue**) {
            note("counters");
        });
        h.WatchScript(game::row::SaveNow, [note](CInstance* self, CInstance*, int, ScriptValue**) {
            // What the save sees: the reset done, the popup not yet closing.
            const double keys = controllerstep::Call(self, "ds_map_size", {Global(var::challenges_completed)});
            const double maps = controllerstep::Call(self, "ds_list_size", {Global(var::maps_list)});
            note("save keys " + Num(keys) + " maps " + Num(maps) + " tutorial " + Num(Global(var::tutorial)) +
                 " closing " + Num(script::Get(self, var::mm_popup_disappear)));
        });
        run.afterStep = [this](int32_t, CInstance* c) { AfterStep(c); };
    }

    // Back to a menu at rest: no popup, nothing pressed, the panel up.
    static void Calm(CInstance* c) {
        using namespace script;
        Release(c);
        Set(c, var::mm_popup_mode, 0);
        Set(c, var::mm_popup_appear, 0);
        Set(c, var::mm_popup_disappear, 0);
        Set(c, var::popup_time, 0);
        Set(c, var::popup_stone_y_current, kHidden);
        SetGlobal(var::waiting_key, 0);
        SetGlobal(var::menu_lock, 0);
    }

    void AfterStep(CInstance* c) {
        using namespace script;
        if (!Eq(Get(c, var::state), game::row::MainMenuState)) return;
        if (!ready && !(ready = MenuAtRest(c))) return;
        if (running) {
            Case& k = cases[next - 1];
            std::string line;
            const bool was = called;
            called = false;
            Release(c);
            if (was && !k.read(n++, c, line)) return;
            if (!was && ++waited < 300) return;
            if (!was) line = "no call of the popup";
            std::string said;
            for (const std::string& call : calls) said += (said.empty() ? "" : ", ") + call;
            run.harness.Report(k.name + " = " + line + " | " + said);
            running = false;
            calls.clear();
            Calm(c);
            *run.dtr = 1;
            return;
        }
        if (next >= cases.size()) return;
        Case& k = cases[next++];
        Calm(c);
        *run.dtr = k.dtr;
        if (k.open) k.open(c);
        running = true;
        n = 0;
        waited = 0;
    }

    std::map<std::string, std::string> Run(int32_t frames) { return controllerstep::Lines(run.Run(frames)); }
};

// A popup opened as the openers open it: the kind, the cursor, both flags.
void Open(CInstance* c, double kind, double index, double column) {
    using namespace script;
    SetGlobal(var::popup_content, kind);
    SetGlobal(var::popup_index, index);
    SetGlobal(var::popup_h_index, column);
    Set(c, var::mm_popup_appear, 1);
    Set(c, var::mm_popup_mode, 1);
}
// A popup already down and waiting for input, as after its slide-in.
void Shown(CInstance* c, double kind, double index, double column) {
    Open(c, kind, index, column);
    script::Set(c, var::mm_popup_appear, 0);
    script::Set(c, var::popup_stone_y_current, kShown);
    script::SetGlobal(var::menu_lock, 1);
}

// What one confirm left, for the confirm cases.
std::string Left(CInstance* c) {
    using namespace script;
    return "wait " + Num(Global(var::waiting_key)) + " close " + Num(Get(c, var::mm_popup_disappear)) + " row " +
           Num(Global(var::popup_index));
}

// A case of one call with the confirm given by `how` on a shown popup.
Case OneConfirm(const std::string& name, double kind, double index, double column, Confirm how,
                std::function<void(CInstance* c)> setUp, std::function<std::string(CInstance* c)> read) {
    Case k;
    k.name = name;
    k.open = [=](CInstance* c) {
        Shown(c, kind, index, column);
        if (setUp) setUp(c);
    };
    k.press = [how](int32_t, CInstance* c) { Press(c, how, 1); };
    k.read = [read](int32_t, CInstance* c, std::string& line) {
        line = read(c);
        return true;
    };
    return k;
}

// ---------------------------------------------------------------------------
// Slides

// A slide-in then, from a confirm in the first call that takes input, the
// slide-out, with the confirm held in every call: the calls of each slide,
// the first positions, the moving steps, the lock after every call, and the
// calls in which the confirm was taken.
struct SlideSeen {
    int32_t inCalls = 0, outCalls = 0, inMoving = 0, outMoving = 0;
    std::vector<double> inPositions, outPositions;
    std::string lock, taken;
    double last = 0, time = 0;
    bool out = false;
    size_t sounds = 0;
};

Case Slide(PopupRun& run, const std::string& name, double dtr) {
    auto seen = std::make_shared<SlideSeen>();
    Case k;
    k.name = name;
    k.dtr = dtr;
    k.open = [](CInstance* c) { Open(c, 2, 0, 0); };
    k.press = [](int32_t, CInstance* c) { Press(c, Confirm::Enter, 1); };
    k.read = [seen, &run](int32_t n, CInstance* c, std::string& line) {
        using namespace script;
        SlideSeen& s = *seen;
        const double y = Get(c, var::popup_stone_y_current);
        // A moving step is one that advanced the slide's time.
        const bool moved = Gt(Get(c, var::popup_time), s.time);
        s.time = Get(c, var::popup_time);
        size_t sounds = 0;
        for (const std::string& call : run.calls) sounds += call.rfind("sound 179", 0) == 0 ? 1 : 0;
        if (sounds != s.sounds) s.taken += (s.taken.empty() ? "" : " ") + std::string(s.out ? "out " : "in ") +
                                           Num(s.out ? s.outCalls + 1 : s.inCalls + 1);
        s.sounds = sounds;
        if (!s.out) {
            ++s.inCalls;
            if (moved) ++s.inMoving;
            if (s.inPositions.size() < 2) s.inPositions.push_back(y);
            if (!Eq(GetGlobal(var::menu_lock), 1)) s.lock += " in " + Num(n);
            if (Eq(Get(c, var::mm_popup_appear), 0)) {
                s.last = y;
                s.out = true;
            }
            return false;
        }
        ++s.outCalls;
        if (moved) ++s.outMoving;
        if (s.outPositions.size() < 2) s.outPositions.push_back(y);
        const bool closed = Eq(Get(c, var::mm_popup_mode), 0);
        if (!closed && !Eq(GetGlobal(var::menu_lock), 1)) s.lock += " out " + Num(n);
        if (!closed && n < 200) return false;
        line = "in " + Num(s.inCalls) + " moving " + Num(s.inMoving) + " from " + Num(s.inPositions[0]) + " then " +
               Near(s.inPositions[1]) + " rest " + Num(s.last) + "; out " + Num(s.outCalls) + " moving " +
               Num(s.outMoving) + " from " + Num(s.outPositions[0]) + " then " + Near(s.outPositions[1]) + " end " +
               Num(y) + " lock " + Num(GetGlobal(var::menu_lock)) + " time " + Num(Get(c, var::popup_time)) +
               "; unlocked during:" + (s.lock.empty() ? " none" : s.lock) + "; taken " + s.taken + "; after closing " +
               Num(Get(c, var::mm_popup_disappear));
        return true;
    };
    return k;
}

// With no time passing the panel stays where the slide stands.
Case StandStill() {
    Case k;
    k.name = "still";
    k.dtr = 0;
    k.open = [](CInstance* c) { Open(c, 2, 0, 0); };
    k.press = [](int32_t, CInstance* c) { Press(c, Confirm::Enter, 1); };
    k.read = [](int32_t n, CInstance* c, std::string& line) {
        using namespace script;
        if (n < 4) return false;
        line = "y " + Num(Get(c, var::popup_stone_y_current)) + " time " + Num(Get(c, var::popup_time)) +
               " appear " + Num(Get(c, var::mm_popup_appear)) + " lock " + Num(GetGlobal(var::menu_lock));
        return true;
    };
    return k;
}

// A slide-out at its end with the lock already given up waits, unchanged,
// until a call finds the lock held again.
Case WaitForLock() {
    Case k;
    k.name = "lock wait";
    k.open = [](CInstance* c) {
        Shown(c, 2, 0, 0);
        script::Set(c, var::mm_popup_disappear, 1);
        script::Set(c, var::popup_time, 0.4);
        script::Set(c, var::popup_stone_y_current, -100);
        script::SetGlobal(var::menu_lock, 0);
    };
    k.press = [](int32_t n, CInstance*) {
        if (n == 3) script::SetGlobal(var::menu_lock, 1);
    };
    auto seen = std::make_shared<std::string>();
    k.read = [seen](int32_t n, CInstance* c, std::string& line) {
        using namespace script;
        line = *seen += (seen->empty() ? "" : "; ") + Num(Get(c, var::mm_popup_mode)) + " " +
                Num(Get(c, var::mm_popup_disappear)) + " " + Num(Get(c, var::popup_stone_y_current)) + " " +
                Num(Get(c, var::popup_time)) + " " + Num(GetGlobal(var::menu_lock));
        return n == 3;
    };
    return k;
}

TEST(GamePopupFrame, ThePanelSlidesInAndOutTakingNoInputWhileItMoves) {
    PopupRun run;
    run.cases.push_back(Slide(run, "dtr 1", 1));
    run.cases.push_back(Slide(run, "dtr 2", 2));
    run.cases.push_back(Slide(run, "dtr 0.5", 0.5));
    run.cases.push_back(StandStill());
    run.cases.push_back(WaitForLock());
    const auto lines = run.Run(400);
    const auto at = [&lines](const char* key) { return lines.count(key) ? lines.at(key) : "none"; };
    // The slide-in's last call takes the confirm, which closes this popup; the
    // slide-out's closing call takes nothing, so the closed popup stays closed.
    EXPECT_EQ(at("dtr 1"),
              "in 25 moving 23 from -250 then -213.061 rest 39; out 24 moving 23 from 39 then 38.999 end -250 lock 0 "
              "time 0; unlocked during: none; taken in 25; after closing 0 | sound 179,10,0,-1");
    EXPECT_EQ(at("dtr 2"),
              "in 13 moving 11 from -250 then -178.253 rest 39; out 12 moving 11 from 39 then 38.983 end -250 lock 0 "
              "time 0; unlocked during: none; taken in 13; after closing 0 | sound 179,10,0,-1");
    EXPECT_EQ(at("dtr 0.5"),
              "in 49 moving 47 from -250 then -231.296 rest 39; out 48 moving 47 from 39 then 39.000 end -250 lock 0 "
              "time 0; unlocked during: none; taken in 49; after closing 0 | sound 179,10,0,-1");
    EXPECT_EQ(at("still"), "y -250 time 0 appear 1 lock 1 | ");
    EXPECT_EQ(at("lock wait"), "1 1 -100 0.4 0; 1 1 -100 0.4 0; 1 1 -100 0.4 0; 0 0 -250 0 0 | ");
}

// The keyboard controls opened from the menu's controls page with the Enter
// key and closed on their "back" with it, through the keyboard input: an Enter
// while the panel comes down does nothing; the menu is free again once it is up.
TEST(GamePopupFrame, EnterOpensAndClosesTheKeyboardControlsThroughTheMenu) {
    controllerstep::StepRun run;
    constexpr int32_t kEnter = 13;
    int32_t phase = 0, pressed = -1;
    std::string seen;
    std::vector<std::string> sounds;
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance*, CInstance*, int argc, ScriptValue** a) {
        if (phase > 0 && argc > 0)
            sounds.push_back(Num(ScriptValue_ToReal(*a[0])) + "@" + Num(run.harness.FramesStarted() - pressed));
    });
    run.afterStep = [&](int32_t frame, CInstance* c) {
        using namespace script;
        if (!Eq(Get(c, var::state), game::row::MainMenuState)) return;
        if (phase == 0) {
            if (!MenuAtRest(c)) return;
            SetGlobal(var::menu_content, 3);
            SetGlobal(var::menu_index, Get(c, var::menu_controls_keyboard));
            pressed = frame + 1;
            run.harness.HoldKey(pressed, pressed, kEnter);
            run.harness.HoldKey(pressed + 10, pressed + 10, kEnter);  // while the panel comes down
            phase = 1;
            return;
        }
        const int32_t step = frame - pressed + 1;  // the press's step is step 1
        if (step < 1) return;
        const double mode = Get(c, var::mm_popup_mode), appear = Get(c, var::mm_popup_appear);
        if (phase == 1 && step == 1)
            seen += "open kind " + Num(GetGlobal(var::popup_content)) + " row " + Num(GetGlobal(var::popup_index)) +
                    " y " + Num(Get(c, var::popup_stone_y_current)) + "; ";
        if (phase == 1 && Eq(mode, 1) && Eq(appear, 0)) {
            seen += "shown at " + Num(step) + " y " + Num(Get(c, var::popup_stone_y_current)) + " waiting " +
                    Num(GetGlobal(var::waiting_key)) + "; ";
            run.harness.HoldKey(frame + 1, frame + 1, kEnter);
            phase = 2;
        } else if (phase == 2 && Eq(Get(c, var::mm_popup_disappear), 1)) {
            seen += "closing at " + Num(step) + "; ";
            phase = 3;
        } else if (phase == 3 && Eq(mode, 0)) {
            seen += "closed at " + Num(step) + " y " + Num(Get(c, var::popup_stone_y_current)) + " lock " +
                    Num(GetGlobal(var::menu_lock)) + " waiting " + Num(GetGlobal(var::waiting_key)) + " page " +
                    Num(GetGlobal(var::menu_content));
            phase = 4;
            std::string played;
            for (const std::string& sound : sounds) played += (played.empty() ? "" : " ") + sound;
            run.harness.Report("flow = " + seen + " | " + played);
        }
    };
    const auto lines = controllerstep::Lines(run.Run(160));
    EXPECT_EQ(lines.count("flow") ? lines.at("flow") : "none",
              "open kind 1 row 7 y -250; shown at 25 y 39 waiting 0; closing at 26; closed at 50 y -250 lock 0 "
              "waiting 0 page 3 | 179@1 179@26");
}

// ---------------------------------------------------------------------------
// The confirm

struct Binding {
    const char* name;
    const VariableRefEntry* text;
};
const Binding kBindings[] = {
    {"action", &var::bind_text_action},       {"up", &var::bind_text_up},
    {"down", &var::bind_text_down},           {"left", &var::bind_text_left},
    {"right", &var::bind_text_right},         {"aim_up", &var::bind_text_aim_up},
    {"aim_down", &var::bind_text_aim_down},   {"aim_left", &var::bind_text_aim_left},
    {"aim_right", &var::bind_text_aim_right}, {"nmm_fire", &var::bind_text_nmm_fire},
    {"nmm_ability", &var::bind_text_nmm_ability},
};

// The keyboard controls: which binding a row and column capture, its text
// blanked, or the close of "back".
Case BindingCase(double index, double column) {
    return OneConfirm(
        "keys " + Num(index) + "," + Num(column), 1, index, column, Confirm::Enter,
        [](CInstance* c) {
            for (const Binding& b : kBindings) SetText(c, *b.text, "K");
            script::SetGlobal(var::rebind_key_number, -7);
        },
        [](CInstance* c) {
            std::string blank;
            for (const Binding& b : kBindings)
                if (TextOf(c, *b.text) == "''") blank += std::string(blank.empty() ? "" : "+") + b.name;
                else if (TextOf(c, *b.text) != "'K'") blank += " changed " + std::string(b.name);
            return "n " + Num(Global(var::rebind_key_number)) + " blank " + (blank.empty() ? "none" : blank) + " " +
                   Left(c);
        });
}

struct Expected {
    std::string key, line;
};

void Check(const std::map<std::string, std::string>& lines, const std::vector<Expected>& table) {
    for (const Expected& e : table) {
        const auto it = lines.find(e.key);
        EXPECT_EQ(it == lines.end() ? "none" : it->second, e.line) << e.key;
    }
}

const char* const kClick = "sound 179,10,0,-1";
const char* const kChange = "sound 180,10,0,-1";

TEST(GamePopupFrame, ConfirmingARowDoesWhatItsKindAndRowSay) {
    PopupRun run;
    std::vector<Expected> table;
    const auto add = [&](Case k, const std::string& line) {
        table.push_back({k.name, line});
        run.cases.push_back(std::move(k));
    };
    const std::string click = kClick;
    // The bindings: rows 1 to 4 hold two, chosen by the column.
    const char* const first[] = {"0 blank action", "1 blank up", "2 blank down", "3 blank left", "4 blank right",
                                 "9 blank nmm_fire", "10 blank nmm_ability"};
    const char* const second[] = {"0 blank action", "5 blank aim_up", "6 blank aim_down", "7 blank aim_left",
                                  "8 blank aim_right", "9 blank nmm_fire", "10 blank nmm_ability"};
    for (int32_t row = 0; row < 7; ++row) {
        add(BindingCase(row, 0), "n " + std::string(first[row]) + " wait 1 close 0 row " + Num(row) + " | " + click);
        add(BindingCase(row, 1), "n " + std::string(second[row]) + " wait 1 close 0 row " + Num(row) + " | " + click);
    }
    add(BindingCase(3, 2), "n 7 blank aim_left wait 1 close 0 row 3 | " + click);
    add(BindingCase(7, 0), "n -7 blank none wait 0 close 1 row 7 | " + click);
    add(BindingCase(7, 1), "n -7 blank none wait 0 close 1 row 7 | " + click);
    add(BindingCase(8, 0), "n -7 blank none wait 0 close 0 row 8 | " + click);

    // The ways in: the two keys and every figure's pad; not the mouse button.
    const auto pad = [&](const std::string& name, Confirm how, double index, const std::string& line) {
        add(OneConfirm(name, 2, index, 0, how, nullptr, Left), line);
    };
    pad("pad enter", Confirm::Enter, 0, "wait 0 close 1 row 0 | " + click);
    pad("pad action", Confirm::Action, 0, "wait 0 close 1 row 0 | " + click);
    pad("pad figure 0", Confirm::Figure0, 0, "wait 0 close 1 row 0 | " + click);
    pad("pad figure 1", Confirm::Figure1, 0, "wait 0 close 1 row 0 | " + click);
    pad("pad figure 2", Confirm::Figure2, 0, "wait 0 close 1 row 0 | " + click);
    pad("pad figure 3", Confirm::Figure3, 0, "wait 0 close 1 row 0 | " + click);
    pad("pad mouse", Confirm::Mouse, 0, "wait 0 close 0 row 0 | ");
    pad("pad none", Confirm::None, 0, "wait 0 close 0 row 0 | ");
    pad("pad other row", Confirm::Enter, 1, "wait 0 close 0 row 1 | " + click);
    // While a typed key is awaited the confirm is not looked at.
    add(OneConfirm(
            "pad waiting", 2, 0, 0, Confirm::Enter, [](CInstance*) { script::SetGlobal(var::waiting_key, 1); }, Left),
        "wait 1 close 0 row 0 | ");

    // The log's category row cycles 0 to 6 (7 gives 0 too), the page back to 0, the column kept.
    for (int32_t category = 0; category <= 7; ++category) {
        const int32_t next = category < 6 ? category + 1 : 0;
        add(OneConfirm(
                "log " + Num(category), 3, 3, 2, Confirm::Action,
                [category](CInstance* c) {
                    script::SetGlobal(var::popup_collectibles_index, category);
                    script::SetGlobal(var::collectibles_page_current, 3);
                    script::Set(c, var::collectible_state, -1);
                },
                [](CInstance* c) {
                    return "category " + Num(Global(var::popup_collectibles_index)) + " page " +
                           Num(Global(var::collectibles_page_current)) + " column " +
                           Num(Global(var::popup_h_index)) + " state " + TextOf(c, var::collectible_state) + " " +
                           Left(c);
                }),
            "category " + Num(next) + " page 0 column 2 state " + Num(game::row::Col_Gen_Items + next) + " wait 0 close 0 row 3 | rows " +
                Num(next) + "/" + Num(0) + ", log " + Num(next) + ", " + kChange);
    }
    for (int32_t row : {0, 1, 2, 4}) {
        add(OneConfirm(
                "log row " + Num(row), 3, row, 1, Confirm::Enter,
                [](CInstance*) { script::SetGlobal(var::popup_collectibles_index, 2); },
                [](CInstance* c) { return "category " + Num(Global(var::popup_collectibles_index)) + " " + Left(c); }),
            "category 2 " + std::string(row == 4 ? "wait 0 close 1 row 4 | " + click
                                                 : "wait 0 close 0 row " + Num(row) + " | "));
    }

    // The boards' kind row cycles 0 to the highest kind, then fetches the board shown.
    const struct {
        double board, max, next;
    } boards[] = {{0, 2, 1}, {1, 2, 2}, {2, 2, 0}, {3, 4, 4}, {4, 4, 0}, {6, 4, 0}};
    for (const auto& b : boards) {
        add(OneConfirm(
                "boards " + Num(b.board) + " of " + Num(b.max), 6, 0, 0, Confirm::Figure2,
                [b](CInstance*) {
                    script::SetGlobal(var::leaderboard_popup, b.board);
                    script::SetGlobal(var::leaderboard_popup_max, b.max);
                    script::SetGlobal(var::popup_collectibles_index, 0);
                },
                [](CInstance* c) {
                    const std::string line = "board " + Num(Global(var::leaderboard_popup)) + " " + Left(c);
                    script::SetGlobal(var::leaderboard_popup_max, 2);
                    return line;
                }),
            "board " + Num(b.next) + " wait 0 close 0 row 0 | rows 0/" + Num(b.next) + ", " + kChange + ", boards " +
                Num(b.next));
    }
    add(OneConfirm("boards back", 6, 1, 0, Confirm::Enter, nullptr, Left), "wait 0 close 1 row 1 | " + click);

    // The rename starts the name entry with no row lit; its "back" closes.
    const auto depth = [](CInstance* c) { return Left(c) + " depth " + Num(script::Get(c, var::pause_index_depth)); };
    const auto shallow = [](CInstance* c) { script::Set(c, var::pause_index_depth, 0); };
    add(OneConfirm("rename", 5, 0, 0, Confirm::Enter, shallow, depth), "wait 1 close 0 row -1 depth 1 | ");
    add(OneConfirm("rename back", 5, 1, 0, Confirm::Enter, shallow, depth), "wait 0 close 1 row 1 depth 0 | " + click);

    // The reset's "back" closes without resetting; the kinds without rows do nothing.
    add(OneConfirm("reset back", 4, 1, 0, Confirm::Enter, nullptr, Left), "wait 0 close 1 row 1 | " + click);
    add(OneConfirm("reset other row", 4, 2, 0, Confirm::Enter, nullptr, Left), "wait 0 close 0 row 2 | ");
    for (double kind : {0.0, 7.0, -1.0})
        add(OneConfirm("kind " + Num(kind), kind, 0, 0, Confirm::Enter, nullptr, Left), "wait 0 close 0 row 0 | ");

    const auto lines = run.Run(200 + 3 * int32_t(run.cases.size()));
    Check(lines, table);
}

// ---------------------------------------------------------------------------
// The progress reset

// What the progress looked like before: everything off its new-save value.
struct Before {
    double maps = 0, completed = 0, grid = 0, lists[5] = {}, challengeMax = 0;
};

const VariableRefEntry* const kLogLists[] = {&var::log_unlocked_items, &var::log_unlocked_artefacts,
                                             &var::log_unlocked_abilities, &var::log_unlocked_weapons,
                                             &var::log_unlocked_characters};

std::string Exists(CInstance* c, double map, const std::string& key) {
    script::Value r;
    script::Builtin(c, c, r, builtin::ds_map_exists, map, key.c_str());
    if (!script::Truth(r.Real())) return key + " no";
    script::Builtin(c, c, r, builtin::ds_map_find_value, map, key.c_str());
    return key + " " + Text(r.Get());
}

// What the main menu's first bubble says on the tournament page's area row
// (menu_msg_9 with every area open, menu_msg_10 with some still locked), as
// its step says it; the menu's cursor is put back after.
std::string AreaHint(CInstance* c) {
    using namespace script;
    CInstance* bubble = InstanceHash::Find(int32_t(BuiltinReal(c, c, builtin::instance_find, game::object::o_text_bubble, 0)));
    if (!bubble) return "no bubble";
    const double page = Global(var::menu_content), index = Global(var::menu_index), rowIndex = Global(var::menu_row_index);
    SetGlobal(var::menu_content, 4);
    SetGlobal(var::menu_index, 0);
    SetGlobal(var::menu_row_index, 2);
    Value r;
    Script(bubble, bubble, r, game::row::TextBubble);
    SetGlobal(var::menu_content, page);
    SetGlobal(var::menu_index, index);
    SetGlobal(var::menu_row_index, rowIndex);
    Value said, open, locked;
    Read(bubble, var::bubble_text.slot, *said);
    LanguageText(c, c, "menu_msg_9", open);
    LanguageText(c, c, "menu_msg_10", locked);
    const std::string text = said->GetStringText() ? said->GetStringText() : "";
    if (open->GetStringText() && text == open->GetStringText()) return "menu_msg_9";
    if (locked->GetStringText() && text == locked->GetStringText()) return "menu_msg_10";
    return "'" + text + "'";
}

Case ResetCase(double challengeMax) {
    auto before = std::make_shared<Before>();
    Case k;
    k.name = "reset " + Num(challengeMax);
    k.open = [before, challengeMax](CInstance* c) {
        using namespace script;
        Shown(c, 4, 0, 0);
        Value r;
        Before& b = *before;
        b.maps = Global(var::maps_list);
        Builtin(c, c, r, builtin::ds_list_add, b.maps, "B");
        Builtin(c, c, r, builtin::ds_list_add, b.maps, "C");
        for (int32_t i = 0; i < 5; ++i) {
            b.lists[i] = Global(*kLogLists[i]);
            Builtin(c, c, r, builtin::ds_list_add, b.lists[i], 7);
        }
        b.grid = Global(var::log_locked);
        Builtin(c, c, r, builtin::ds_grid_set_region, b.grid, 0, 0, 6, 299, 1);
        b.completed = Global(var::challenges_completed);
        Builtin(c, c, r, builtin::ds_map_set, b.completed, "old", 1);
        Builtin(c, c, r, builtin::ds_map_set, b.completed, "0_0", 1);
        Builtin(c, c, r, builtin::ds_map_set, b.completed, "9_9", 1);
        b.challengeMax = Global(var::challenge_max);
        SetGlobal(var::challenge_max, challengeMax);
        for (const VariableRefEntry* v : {&var::tutorial, &var::tutorial_level, &var::tutorial_shop})
            SetGlobal(*v, 0);
        SetGlobal(var::settings_area, 2);
        SetGlobal(var::difficulty, 2);
        Set(c, var::difficulty_menu, 0);
        SetGlobal(var::challenge, 3);
        for (int32_t i = 0; i < 6; ++i) SetGlobal(var::map_locked, i == 0 ? 1 : 0, i);
        // A save with every area open, as the controller's creation finds it.
        Set(c, var::all_maps_unlocked, 1);
        SetText(c, var::bind_text_action, "X");
    };
    k.press = [](int32_t, CInstance* c) { Press(c, Confirm::Enter, 1); };
    k.read = [before, challengeMax](int32_t, CInstance* c, std::string& line) {
        using namespace script;
        const Before& b = *before;
        Value first;
        Builtin(c, c, first, builtin::ds_list_find_value, b.maps, 0);
        std::string lists, locked;
        for (int32_t i = 0; i < 5; ++i)
            lists += Num(BuiltinReal(c, c, builtin::ds_list_size, b.lists[i])) +
                     (Eq(Global(*kLogLists[i]), b.lists[i]) ? "" : " moved");
        for (int32_t i = 0; i < 6; ++i) locked += Num(Global(var::map_locked, i));
        const double map = Global(var::challenges_completed);
        const std::string top = Num(challengeMax) + "_9", over = Num(challengeMax + 1) + "_0";
        line = "maps " + Num(BuiltinReal(c, c, builtin::ds_list_size, b.maps)) + " " + Text(first.Get()) +
               (Eq(Global(var::maps_list), b.maps) ? "" : " moved") + "; tutorials " + Num(Global(var::tutorial)) +
               Num(Global(var::tutorial_level)) + Num(Global(var::tutorial_shop)) + " area " +
               Num(Global(var::settings_area)) + " difficulty " + Num(Global(var::difficulty)) + " menu " +
               Num(Get(c, var::difficulty_menu)) + " challenge " + Num(Global(var::challenge)) + " maps locked " +
               locked + " all " + Num(Get(c, var::all_maps_unlocked)) + " hint " + AreaHint(c) + "; logs " + lists + " grid " +
               Num(BuiltinReal(c, c, builtin::ds_grid_get, b.grid, 0, 57)) +
               Num(BuiltinReal(c, c, builtin::ds_grid_get, b.grid, 0, 0)) +
               Num(BuiltinReal(c, c, builtin::ds_grid_get, b.grid, 6, 299)) +
               (Eq(Global(var::log_locked), b.grid) ? "" : " moved") + "; keys " +
               Num(controllerstep::Call(c, "ds_map_size", {map})) + (Eq(map, b.completed) ? "" : " moved") + ", " +
               Exists(c, map, "0_0") + ", " + Exists(c, map, top) + ", " + Exists(c, map, over) + ", " +
               Exists(c, map, "old") + "; kept " + TextOf(c, var::bind_text_action) + "; " + Left(c);
        SetGlobal(var::challenge_max, b.challengeMax);
        return true;
    };
    return k;
}

TEST(GamePopupFrame, TheResetPutsTheProgressBackAndSavesItBeforeClosing) {
    PopupRun run;
    for (double challengeMax : {4.0, 0.0, -1.0}) run.cases.push_back(ResetCase(challengeMax));
    const auto lines = run.Run(220);
    const std::string values =
        "maps 1 'A'; tutorials 111 area 0 difficulty 1 menu 1 challenge 0 maps locked 011111 all 0 hint menu_msg_10; logs "
        "00000 grid "
        "100; keys ";
    const std::string tail = "; kept 'X'; wait 0 close 1 row 0 | locks, counters, save keys ";
    const std::string click = std::string(" maps 1 tutorial 1 closing 0, ") + kClick;
    Check(lines, {{"reset 4", values + "50, 0_0 0, 4_9 0, 5_0 no, old no" + tail + "50" + click},
                  {"reset 0", values + "10, 0_0 0, 0_9 0, 1_0 no, old no" + tail + "10" + click},
                  {"reset -1", values + "0, 0_0 no, -1_9 no, 0_0 no, old no" + tail + "0" + click}});
}

}  // namespace popupframe
