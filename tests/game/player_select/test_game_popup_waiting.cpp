// The popup waiting for the keyboard, through the real controller in the main
// menu with keys scripted into the engine's keyboard input: the keyboard
// controls capture a binding's new key, the rename popup takes a typed name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/input/InputState.h"
#include "game/GameMediaRefs.h"
#include "tests/game/hud/PopupCaseSupport.h"

namespace popupwait {

namespace var = game::var;
using popupcase::Case;
using popupcase::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr double kKeys = 1, kRename = 5;

// A key going down for the frame about to start, with the character it types
// (0: none), and up in the next. The frame's own scripted actions have run by
// now, so the key goes to the engine's input at once, as they do.
void Type(gameharness::GameHarness& h, int32_t key, uint32_t character = 0) {
    Input_OnKeyDown(uint32_t(key), false);
    if (character) Input_OnChar(character);
    h.KeyUp(h.FramesStarted() + 1, key);
}

const VariableRefEntry* const kKeyVars[] = {
    &var::bind_key_action,  &var::bind_key_up,       &var::bind_key_down,      &var::bind_key_left,
    &var::bind_key_right,   &var::bind_key_aim_up,   &var::bind_key_aim_down,  &var::bind_key_aim_left,
    &var::bind_key_aim_right, &var::bind_key_nmm_fire, &var::bind_key_nmm_ability};
const VariableRefEntry* const kTextVars[] = {
    &var::bind_text_action,  &var::bind_text_up,       &var::bind_text_down,      &var::bind_text_left,
    &var::bind_text_right,   &var::bind_text_aim_up,   &var::bind_text_aim_down,  &var::bind_text_aim_left,
    &var::bind_text_aim_right, &var::bind_text_nmm_fire, &var::bind_text_nmm_ability};
// J, W, S, A, D, U, N, H, K, L, O: no arrow is bound.
constexpr double kLetters[] = {74, 87, 83, 65, 68, 85, 78, 72, 75, 76, 79};

std::string Text(CInstance* c, const VariableRefEntry& v) {
    script::Value t;
    script::Read(c, v.slot, *t);
    return popupcase::Show(t.Get());
}

// The capture of binding n as the confirm of its row leaves it.
void Capturing(CInstance* c, double n) {
    script::Value blank("");
    for (int32_t i = 0; i < 11; ++i) {
        SetGlobal(*kKeyVars[i], kLetters[i]);
        script::Write(c, kTextVars[i]->slot, *blank);
    }
    SetGlobal(var::rebind_key_number, n);
    SetGlobal(var::waiting_key, 1);
    Set(c, var::rebind_key_frame, 0.5);
    Set(c, var::rebind_key_sprite, game::sprite::s_popup_waiting_key_prompt);
    Set(c, var::rebind_wrong_key, 0);
    Set(c, var::popup_menu_index_count, 7);
}

std::string Capture(CInstance* c, double n, const std::string& calls) {
    const int32_t i = int32_t(n);
    return "key " + Num(GetGlobal(*kKeyVars[i])) + " text " + Text(c, *kTextVars[i]) + " wait " +
           Num(GetGlobal(var::waiting_key)) + " sprite " + Num(Get(c, var::rebind_key_sprite)) + " wrong " +
           Num(Get(c, var::rebind_wrong_key)) + " frame " + Num(Get(c, var::rebind_key_frame)) + " | " + calls;
}

TEST(GamePopupWaiting, TheKeyboardControlsCaptureAKeyForEachBinding) {
    popupcase::PopupCaseRun run;
    struct Row {
        const char* name;
        double n;
        int32_t key;
        const char* want;
    };
    // clang-format off
    const Row rows[] = {
        // A move takes only its own arrow.
        {"up takes up", 1, 38, "key 38 text 'UP' wait 0 sprite 3628 wrong 0 frame 0.55 | s180"},
        {"up refuses left", 1, 37, "key 87 text '' wait 1 sprite 3629 wrong 1 frame 0.05 | "},
        {"up refuses right", 1, 39, "key 87 text '' wait 1 sprite 3629 wrong 1 frame 0.05 | "},
        {"up refuses down", 1, 40, "key 87 text '' wait 1 sprite 3629 wrong 1 frame 0.05 | "},
        {"down takes down", 2, 40, "key 40 text 'DOWN' wait 0 sprite 3628 wrong 0 frame 0.55 | s180"},
        {"down refuses up", 2, 38, "key 83 text '' wait 1 sprite 3629 wrong 1 frame 0.05 | "},
        {"left takes left", 3, 37, "key 37 text 'LEFT' wait 0 sprite 3628 wrong 0 frame 0.55 | s180"},
        {"left refuses up", 3, 38, "key 65 text '' wait 1 sprite 3629 wrong 1 frame 0.05 | "},
        {"right takes right", 4, 39, "key 39 text 'RIGHT' wait 0 sprite 3628 wrong 0 frame 0.55 | s180"},
        {"right refuses down", 4, 40, "key 68 text '' wait 1 sprite 3629 wrong 1 frame 0.05 | "},
        {"right takes a letter", 4, 77, "key 77 text 'M' wait 0 sprite 3628 wrong 0 frame 0.55 | s180"},
        // Any other binding takes any free arrow.
        {"action takes up", 0, 38, "key 38 text 'UP' wait 0 sprite 3628 wrong 0 frame 0.55 | s180"},
        {"aim up takes left", 5, 37, "key 37 text 'LEFT' wait 0 sprite 3628 wrong 0 frame 0.55 | s180"},
        {"ability takes down", 10, 40, "key 40 text 'DOWN' wait 0 sprite 3628 wrong 0 frame 0.55 | s180"},
        // A key another binding holds is refused; the binding's own key is taken back.
        {"aim up refuses the up key", 5, 87, "key 85 text '' wait 1 sprite 3629 wrong 1 frame 0.05 | "},
        {"fire refuses the action key", 9, 74, "key 76 text '' wait 1 sprite 3629 wrong 1 frame 0.05 | "},
        {"aim up takes its own key", 5, 85, "key 85 text 'U' wait 0 sprite 3628 wrong 0 frame 0.55 | s180"},
        // A key without a name is refused whatever the binding.
        {"action refuses F1", 0, 112, "key 74 text '' wait 1 sprite 3629 wrong 1 frame 0.05 | "},
        {"left refuses F2", 3, 113, "key 65 text '' wait 1 sprite 3629 wrong 1 frame 0.05 | "},
        // Escape has no name: refused, and as the back input it ends the wait keeping the key
        // (the menu's back sound: the popup stays).
        {"escape keeps the key", 6, 27, "key 78 text 'N' wait 0 sprite 3628 wrong 0 frame 0.05 | s178"},
    };
    // clang-format on
    for (const Row& r : rows) {
        Case k;
        k.name = r.name;
        k.kind = kKeys;
        const double n = r.n;
        const int32_t key = r.key;
        k.setUp = [n](CInstance* c) { Capturing(c, n); };
        k.keys = [key](int32_t, gameharness::GameHarness& h) { Type(h, key); };
        k.read = [n](int32_t, CInstance* c, const std::string& calls) { return Capture(c, n, calls); };
        run.cases.push_back(k);
    }
    // Back from a pad ends the wait with the key as it was; nothing pressed, nothing else changes.
    Case back;
    back.name = "pad back";
    back.kind = kKeys;
    back.steps = 2;
    back.setUp = [](CInstance* c) { Capturing(c, 7); };
    back.press = [](int32_t k, CInstance*) { Set(popupcase::Figure(3), var::key_back0, k == 1 ? 1 : 0); };
    back.read = [](int32_t, CInstance* c, const std::string& calls) {
        return Capture(c, 7, calls) + " item " + Num(Get(c, var::switch_menu_item)) + " y " +
               Num(Get(c, var::yaxis_key));
    };
    run.cases.push_back(back);
    // A key taken in the step of a back: bound once, one sound.
    Case both;
    both.name = "key and back";
    both.kind = kKeys;
    both.setUp = [](CInstance* c) { Capturing(c, 8); };
    both.keys = [](int32_t, gameharness::GameHarness& h) { Type(h, 80); };
    both.press = [](int32_t, CInstance* c) { Set(c, var::key_back2, 1); };
    both.read = [](int32_t, CInstance* c, const std::string& calls) { return Capture(c, 8, calls); };
    run.cases.push_back(both);
    // The refused key's sprite shows for one whole cycle of the prompt (40 steps at dtr 1).
    Case cycle;
    cycle.name = "cycle";
    cycle.kind = kKeys;
    cycle.steps = 41;
    cycle.setUp = [](CInstance* c) { Capturing(c, 2); };
    cycle.keys = [](int32_t k, gameharness::GameHarness& h) {
        if (k == 0) Type(h, 37);
    };
    cycle.read = [](int32_t k, CInstance* c, const std::string&) {
        if (k != 0 && k != 38 && k != 39 && k != 40) return std::string();
        return Num(k) + ":" + Num(Get(c, var::rebind_key_sprite)) + "," + Num(Get(c, var::rebind_wrong_key)) + "," +
               Num(GetGlobal(var::waiting_key));
    };
    run.cases.push_back(cycle);

    const auto lines = run.Run();
    for (const Row& r : rows) EXPECT_EQ(lines.count(r.name) ? lines.at(r.name) : "none", r.want) << r.name;
    EXPECT_EQ(lines.at("pad back"), "key 72 text '' wait 1 sprite 3628 wrong 0 frame 0.55 |  item 1 y 0 ; "
                                    "key 72 text 'H' wait 0 sprite 3628 wrong 0 frame 0.6 |  item 0 y 1");
    EXPECT_EQ(lines.at("key and back"), "key 80 text 'P' wait 0 sprite 3628 wrong 0 frame 0.55 | s180");
    EXPECT_EQ(lines.at("cycle"), "0:3629,1,1 ; 38:3629,1,1 ; 39:3628,0,1 ; 40:3628,0,1");
}

std::string Name(CInstance* c) {
    return Text(c, var::user_name) + " wait " + Num(GetGlobal(var::waiting_key)) + " depth " +
           Num(Get(c, var::pause_index_depth)) + " row " + Num(GetGlobal(var::popup_index));
}

TEST(GamePopupWaiting, TheRenamePopupTakesATypedName) {
    popupcase::PopupCaseRun run;
    const std::string long34(34, 'n');
    struct Row {
        const char* name;
        std::string before;
        int32_t key;
        uint32_t character;
        std::string want;
    };
    const Row rows[] = {
        {"letter", "Bob", 88, 'x', "'Bobx' wait 1 depth 1 row -1"},
        {"space", "Bob", 32, ' ', "'Bob ' wait 1 depth 1 row -1"},
        {"digit", "", 55, '7', "'7' wait 1 depth 1 row -1"},
        {"backspace", "Bob", 8, 8, "'Bo' wait 1 depth 1 row -1"},
        {"backspace on nothing", "", 8, 8, "'' wait 1 depth 1 row -1"},
        {"delete", "Bob", 46, 0, "'' wait 1 depth 1 row -1"},
        {"enter", "Bob", 13, 13, "'Bob' wait 0 depth 0 row 0"},
        {"tab", "Bob", 9, 9, "'Bob' wait 1 depth 1 row -1"},
        {"shift", "Bob", 16, 0, "'Bob' wait 1 depth 1 row -1"},
        {"caps lock", "Bob", 20, 0, "'Bob' wait 1 depth 1 row -1"},
        {"page down", "Bob", 34, 0, "'Bob' wait 1 depth 1 row -1"},
        {"arrow", "Bob", 39, 0, "'Bob' wait 1 depth 1 row -1"},
        {"insert", "Bob", 45, 0, "'Bob' wait 1 depth 1 row -1"},
        {"F1", "Bob", 112, 0, "'Bob' wait 1 depth 1 row -1"},
        {"F12", "Bob", 123, 0, "'Bob' wait 1 depth 1 row -1"},
        {"scroll lock", "Bob", 145, 0, "'Bob' wait 1 depth 1 row -1"},
        {"right control", "Bob", 163, 0, "'Bob' wait 1 depth 1 row -1"},
        {"left alt", "Bob", 164, 0, "'Bob' wait 1 depth 1 row -1"},
        // Escape types nothing and, as the back input, ends the entry with the name kept.
        {"escape", "Bob", 27, 27, "'Bob' wait 0 depth 0 row 0"},
        {"34 and a letter", long34, 65, 'a', "'" + long34 + "a' wait 1 depth 1 row -1"},
        {"35 and a letter", long34 + "a", 66, 'b', "'" + long34 + "a' wait 1 depth 1 row -1"},
        {"35 and backspace", long34 + "a", 8, 8, "'" + long34 + "' wait 1 depth 1 row -1"},
    };
    for (const Row& r : rows) {
        Case k;
        k.name = r.name;
        k.kind = kRename;
        const std::string before = r.before;
        const int32_t key = r.key;
        const uint32_t character = r.character;
        k.setUp = [before](CInstance* c) {
            script::Value name(before.c_str());
            script::Write(c, var::user_name.slot, *name);
            SetGlobal(var::waiting_key, 1);
            SetGlobal(var::popup_index, -1);
            Set(c, var::pause_index_depth, 1);
            // The last character typed before is a letter: a key that types nothing must not repeat it.
            Input_OnChar('q');
        };
        k.keys = [key, character](int32_t, gameharness::GameHarness& h) { Type(h, key, character); };
        k.read = [](int32_t, CInstance* c, const std::string&) { return Name(c); };
        run.cases.push_back(k);
    }
    // A pad's back ends the entry; the cursor of the name blinks with the prompt's phase.
    Case back;
    back.name = "pad back";
    back.kind = kRename;
    back.steps = 37;
    back.setUp = [](CInstance* c) {
        script::Value name("Ann");
        script::Write(c, var::user_name.slot, *name);
        SetGlobal(var::waiting_key, 1);
        SetGlobal(var::popup_index, -1);
        Set(c, var::pause_index_depth, 1);
        Set(c, var::rebind_key_frame, 0);
    };
    back.press = [](int32_t k, CInstance*) { Set(popupcase::Figure(1), var::key_back0, k == 36 ? 1 : 0); };
    back.read = [](int32_t k, CInstance* c, const std::string&) {
        if (k != 4 && k != 19 && k != 35 && k != 36) return std::string();
        return Num(k) + ": marker " + Num(Get(c, var::enter_letter_marker)) + " " + Name(c);
    };
    run.cases.push_back(back);

    const auto lines = run.Run();
    for (const Row& r : rows) EXPECT_EQ(lines.count(r.name) ? lines.at(r.name) : "none", r.want) << r.name;
    EXPECT_EQ(lines.at("pad back"), "4: marker 0 'Ann' wait 1 depth 1 row -1 ; 19: marker 1 'Ann' wait 1 depth 1 row -1 ; "
                                    "35: marker 2 'Ann' wait 1 depth 1 row -1 ; 36: marker 2 'Ann' wait 0 depth 0 row 0");
}

}  // namespace popupwait
