// A run of the generated game through the real start-up to the main menu at
// rest, then case after case with a popup open as its opener leaves it: the
// main-menu state runs the popup's step. A case scripts keys before its
// steps' frames, sets flags just before the popup's step, and reads after the
// controller's step; the sounds and the log calls of each step are noted.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/common/MenuScene.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/player_select/PlayerSelectSupport.h"

namespace popupcase {

namespace var = game::var;
using controllerstep::Num;

using playerselect::Figure;

struct Case {
    std::string name;
    int32_t steps = 1;
    // Once, before step 0 (after the popup is opened as `kind`).
    double kind = 0;
    std::function<void(CInstance* c)> setUp;
    // Before the frame of step k, after that frame's scripted actions: input given
    // now goes into that frame; scripted actions from `harness.FramesStarted() + 1` on.
    std::function<void(int32_t k, gameharness::GameHarness& h)> keys;
    // Just before the popup's step k.
    std::function<void(int32_t k, CInstance* c)> press;
    // After the controller's step k, with the step's noted calls: a part of the case's line, or nothing.
    std::function<std::string(int32_t k, CInstance* c, const std::string& calls)> read;
};

// The texts of a value as the lines show it.
inline std::string Show(const ScriptValue& v) {
    if (script::IsNumber(v)) return Num(ScriptValue_ToReal(v));
    if (v.Kind() == kKindString) return std::string("'") + (v.GetStringText() ? v.GetStringText() : "") + "'";
    return "unset";
}

// The controller's directions for one step, the repeat latches armed.
inline void Axes(CInstance* c, double x, double y) {
    for (const VariableRefEntry* v : {&var::xaxis, &var::xaxis_key, &var::xaxis_key2}) script::Set(c, *v, 0);
    for (const VariableRefEntry* v : {&var::yaxis, &var::yaxis_key, &var::yaxis_key2}) script::Set(c, *v, 0);
    script::Set(c, var::xaxis_key2, x);
    script::Set(c, var::yaxis_key, y);
    script::Set(c, var::switch_menu_item, 1);
    script::Set(c, var::switch_menu_item_x, 1);
}

struct PopupCaseRun {
    controllerstep::StepRun run;
    std::vector<Case> cases;
    size_t current = 0;  // case running, 1-based; 0 before the first
    int32_t step = 0;
    int32_t start = -1;  // frame of the running case's step 0
    std::string calls, line;

    PopupCaseRun() {
        run.harness.WatchScript(game::row::PopupMode, [this](CInstance* self, CInstance*, int, ScriptValue**) {
            if (Active() && cases[current - 1].press) cases[current - 1].press(step, self);
        });
        const auto note = [this](const std::string& call) {
            if (Active()) calls += (calls.empty() ? "" : " ") + call;
        };
        run.harness.WatchScript(game::row::PlaySound, [note](CInstance*, CInstance*, int argc, ScriptValue** a) {
            if (argc == 4 && ScriptValue_ToReal(*a[1]) == 10 && ScriptValue_ToReal(*a[2]) == 0 &&
                ScriptValue_ToReal(*a[3]) == -1)
                note("s" + Num(ScriptValue_ToReal(*a[0])));
        });
        const auto args = [](const char* what, int argc, ScriptValue** a) {
            std::string text = what;
            for (int i = 0; i < argc; ++i) text += (i ? "," : "(") + Show(*a[i]);
            return text + (argc ? ")" : "");
        };
        run.harness.WatchScript(game::row::PickCollectible, [note, args](CInstance*, CInstance*, int n, ScriptValue** a) {
            note(args("pick", n, a));
        });
        run.harness.WatchScript(game::row::PickCollectiblesGeneral,
                                [note, args](CInstance*, CInstance*, int n, ScriptValue** a) { note(args("general", n, a)); });
        run.harness.WatchScript(game::row::MakeLogStrings, [note, args](CInstance*, CInstance*, int n, ScriptValue** a) {
            note(args("strings", n, a));
        });
        run.harness.WatchScript(game::row::PopupContent, [note](CInstance*, CInstance*, int, ScriptValue**) {
            note("content");
        });
        run.harness.WatchScript(game::row::UpdateLeaderboard, [note](CInstance*, CInstance*, int, ScriptValue**) {
            note("board");
        });
        run.before = [this](int32_t frame) {
            if (Active() && frame == start + step && cases[current - 1].keys) cases[current - 1].keys(step, run.harness);
        };
        run.afterStep = [this](int32_t frame, CInstance* c) { AfterStep(frame, c); };
    }
    PopupCaseRun(const PopupCaseRun&) = delete;
    PopupCaseRun& operator=(const PopupCaseRun&) = delete;

    bool Active() const { return current > 0 && current <= cases.size() && start >= 0; }

    // The popup open at rest, as its opener and the slide-in leave it.
    static void Open(CInstance* c, double kind) {
        using namespace script;
        for (int32_t i = 0; i < 4; ++i)
            if (CInstance* f = Figure(i))
                for (const VariableRefEntry* v : {&var::yaxis, &var::xaxis, &var::key_dismis0, &var::key_back0,
                                                  &var::key_page_left0, &var::key_page_right0, &var::key_action0})
                    Set(f, *v, 0);
        SetGlobal(var::popup_content, kind);
        SetGlobal(var::popup_index, 0);
        SetGlobal(var::popup_h_index, 0);
        SetGlobal(var::waiting_key, 0);
        Value r;
        Script(c, c, r, game::row::PopupContent);
        Set(c, var::mm_popup_mode, 1);
        Set(c, var::mm_popup_appear, 0);
        Set(c, var::mm_popup_disappear, 0);
        Set(c, var::popup_time, 0);
        SetGlobal(var::menu_lock, 1);
    }

    void Begin(int32_t frame, CInstance* c) {
        ++current;
        step = 0;
        start = frame + 1;
        if (current > cases.size()) return;
        Open(c, cases[current - 1].kind);
        if (cases[current - 1].setUp) cases[current - 1].setUp(c);
        calls.clear();
        line.clear();
    }

    void AfterStep(int32_t frame, CInstance* c) {
        using namespace script;
        if (Active()) {
            if (frame < start + step) return;
            const Case& k = cases[current - 1];
            const std::string part = k.read ? k.read(step, c, calls) : std::string();
            if (!part.empty()) line += (line.empty() ? "" : " ; ") + part;
            calls.clear();
            if (++step < k.steps) return;
            run.harness.Report(k.name + " = " + line);
            Begin(frame, c);
            return;
        }
        if (current > 0 || !Eq(Get(c, var::state), game::row::MainMenuState) || !playerselect::MenuAtRest(c)) return;
        Begin(frame, c);
    }

    // The cases of a run that is to end with the runtime's error: what it
    // printed, the error's report among it.
    std::string RunToItsError() {
        int32_t frames = 60;
        for (const Case& k : cases) frames += k.steps;
        return run.RunToItsError(frames);
    }

    std::map<std::string, std::string> Run() {
        int32_t frames = 60;
        for (const Case& k : cases) frames += k.steps;
        std::map<std::string, std::string> lines = controllerstep::Lines(run.Run(frames));
        for (const Case& k : cases) EXPECT_TRUE(lines.count(k.name)) << "case " << k.name << " did not run";
        return lines;
    }
};

}  // namespace popupcase
