// The popup's keyboard and controller layout pages. Bare cases: in the main
// menu reached through the real start-up, each case sets what a page reads
// on the controller and the globals right in the controller's Draw GUI event
// and draws the page from a known draw state; texts are the keys' own names
// in brackets, so a line shows which key went where. Then the pages as the
// real GUI draw shows them with a popup opened as its opener does, a key
// capture started by the real confirm.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/hud/HudParts.h"
#include "game/settings/LanguageLayout.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/hud/HudSupport.h"
#include "tests/game/hud/PopupCaseSupport.h"

namespace popuplayoutstest {

namespace var = game::var;
namespace builtin = game::builtin;
using hudtest::Lines;

constexpr int32_t kFirstCaseFrame = 5;
constexpr double kX = 100, kY = 20;  // the stone's place in the bare cases
constexpr double kKeys = 1, kPads = 2;

std::string Num(double d) { return hudtest::N(d); }

constexpr const char* kLanguageKeys[] = {"interact", "move_up",  "move_down", "move_left", "move_right",
                                         "fire",     "ability",  "aim_up",    "aim_down",  "aim_left",
                                         "aim_right", "no_mouse_mode", "movement", "pause", "fire_dir"};

const VariableRefEntry* const kKeyNames[] = {
    &var::bind_text_action,  &var::bind_text_up,       &var::bind_text_down,      &var::bind_text_left,
    &var::bind_text_right,   &var::bind_text_aim_up,   &var::bind_text_aim_down,  &var::bind_text_aim_left,
    &var::bind_text_aim_right, &var::bind_text_nmm_fire, &var::bind_text_nmm_ability};

void MarkTexts(CInstance* c) {
    using namespace script;
    Value map, r;
    ReadGlobal(var::lan_map.slot, *map);
    for (const char* key : kLanguageKeys) {
        const std::string text = std::string("[") + key + "]";
        Builtin(c, c, r, builtin::ds_map_set, map, key, text.c_str());
    }
}

void SetText(CInstance* self, const VariableRefEntry& v, const std::string& text) {
    script::Value t(text.c_str());
    script::Write(self, v.slot, t.Get());
}

// ---------------------------------------------------------------------------
// Bare cases

struct Bare {
    double x = kX, y = kY;
    double shift = 0;
    double font = 2, lineStep = 9;  // the small font and its line step
    double language = -1;           // >= 0: the language's layout instead of font, line step and shift
    double row = 7, column = 0, count = 7, waiting = 0;
    double marker = 3628, markerFrame = 0;
    std::vector<std::string> keyNames;  // empty: "K0" .. "K10"
};

void SetUp(CInstance* c, const Bare& k) {
    using namespace script;
    if (k.language >= 0) {
        SetGlobal(var::lan_number, k.language);
        settings::ApplyLanguageLayout(c);
    } else {
        SetGlobal(var::font_small, k.font);
        SetGlobal(var::font_small_lh, k.lineStep);
        Set(c, var::popup_text_offset, k.shift);
    }
    Set(c, var::popup_stone_x, k.x);
    Set(c, var::popup_stone_y_current, k.y);
    SetGlobal(var::popup_index, k.row);
    SetGlobal(var::popup_h_index, k.column);
    Set(c, var::popup_menu_index_count, k.count);
    SetGlobal(var::waiting_key, k.waiting);
    Set(c, var::rebind_key_sprite, k.marker);
    Set(c, var::rebind_key_frame, k.markerFrame);
    for (int32_t i = 0; i < 11; ++i)
        SetText(c, *kKeyNames[i], k.keyNames.empty() ? "K" + std::to_string(i) : k.keyNames[size_t(i)]);
    // The controller page's picture and anchors, none of them the start-up's.
    Set(c, var::controller_layout, 3595);
    Set(c, var::con_lay_scheme_x, 150);
    Set(c, var::con_lay_scheme_y, 60);
    Set(c, var::con_lay_x, 90, 0);
    Set(c, var::con_lay_x, 200, 1);
    Set(c, var::con_lay_y, 70, 0);
    Set(c, var::con_lay_y, 95, 1);
    Set(c, var::con_lay_y, 120, 2);
}

struct Case {
    std::string name;
    double content;  // kKeys or kPads
    Bare bare;
};
using CaseLines = std::map<std::string, std::vector<std::string>>;

// One case a frame: its set-up, then its page from the draw state colour
// 0x123456, alpha 1, font 3, left, top; the page's draws and "after" the draw
// state it leaves.
CaseLines RunCases(const std::vector<Case>& cases) {
    controllerstep::StepRun run;
    run.harness.WatchEvent(game::event::o_MainController_Draw_64, [&run, &cases](CInstance* c, CInstance*) {
        using namespace script;
        const int32_t k = run.harness.FramesStarted() - 1 - kFirstCaseFrame;
        if (k < 0 || k >= int32_t(cases.size())) return;
        const Case& one = cases[size_t(k)];
        MarkTexts(c);
        SetUp(c, one.bare);
        Value r;
        Builtin(c, c, r, builtin::draw_set_colour, 0x123456);
        Builtin(c, c, r, builtin::draw_set_alpha, 1.0);
        Builtin(c, c, r, builtin::draw_set_font, 3.0);
        Builtin(c, c, r, builtin::draw_set_halign, 0.0);
        Builtin(c, c, r, builtin::draw_set_valign, 0.0);
        const size_t from = run.harness.draws.size();
        if (one.content == kKeys) hud::PopupKeyboard(c, c);
        else hud::PopupController(c, c);
        run.harness.Report("case " + one.name);
        for (size_t i = from; i < run.harness.draws.size(); ++i)
            run.harness.Report(hudtest::Describe(run.harness.draws[i]));
        run.harness.Report("after " + hudtest::DrawStateNow());
        if (k + 1 == int32_t(cases.size())) run.harness.FinishAfterThisFrame();
    });
    const std::string report = run.Run(kFirstCaseFrame + int32_t(cases.size()) + 2);
    CaseLines byCase;
    std::vector<std::string>* current = nullptr;
    for (const std::string& line : Lines(report)) {
        if (line.rfind("case ", 0) == 0) current = &byCase[line.substr(5)];
        else if (current) current->push_back(line);
    }
    for (const Case& k : cases) EXPECT_TRUE(byCase.count(k.name)) << k.name << "\n" << report;
    return byCase;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// The keyboard page's grid without the cursor's frame and prompt, as the
// lines show it: the labels in the small font (`font`, lines `step` apart)
// `shift` down, the key names in the first font on their rows.
std::string KeyboardGrid(double x, double y, double shift, double font, double step,
                         const std::vector<std::string>& names) {
    const std::string label = " | 25282B a1 f" + Num(font) + " h0 v1\n";
    const std::string heading = " | 25282B a1 f" + Num(font) + " h1 v1\n";
    const std::string key = " | FFFFFF a1 f0 h1 v1\n";
    std::string text = "draw_sprite 3592 0 " + Num(x + 6) + " " + Num(y + 45) + " | 123456 a1 f3 h0 v0\n";
    const char* left[] = {"interact", "move_up", "move_down", "move_left", "move_right", "fire", "ability"};
    const char* right[] = {"aim_up", "aim_down", "aim_left", "aim_right", "fire", "ability"};
    const double rows[] = {52, 69, 86, 103, 120, 137, 154};
    const auto ext = [](double tx, double ty, double sep, double width, const std::string& t) {
        return "draw_text_ext " + Num(tx) + " " + Num(ty) + " " + Num(sep) + " " + Num(width) + " \"" + t + "\"";
    };
    for (int32_t r = 0; r < 7; ++r) text += ext(x + 10, y + rows[r] + shift, step, 96, std::string("[") + left[r] + "]") + label;
    for (int32_t r = 1; r < 7; ++r)
        text += ext(x + 148, y + rows[r] + shift, step, 96, std::string("[") + right[r - 1] + "]") + label;
    text += ext(x + 215, y + 52 + shift, step, 137, "[no_mouse_mode]") + heading;
    for (int32_t r = 0; r < 5; ++r) text += ext(x + 124, y + rows[r], 8, 96, names[size_t(r)]) + key;
    for (int32_t r = 1; r < 7; ++r) text += ext(x + 262, y + rows[r], 8, 96, names[size_t(4 + r)]) + key;
    text += "draw_sprite 3625 0 " + Num(x + 124) + " " + Num(y + 138) + key;
    text += "draw_sprite 3626 0 " + Num(x + 124) + " " + Num(y + 155) + key;
    return text;
}

std::vector<std::string> PlainNames() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < 11; ++i) names.push_back("K" + std::to_string(i));
    return names;
}

// The controller page with the bare cases' picture and anchors.
std::string ControllerPage(double x, double y, double shift, double font, double step) {
    const std::string state = " | 25282B a1 f" + Num(font);
    std::string text = "draw_sprite 3593 0 " + Num(x + 6) + " " + Num(y + 45) + " | 123456 a1 f3 h0 v0\n";
    text += "draw_sprite 3595 0 " + Num(x + 150) + " " + Num(y + 60) + " | 123456 a1 f3 h0 v0\n";
    const char* left[] = {"ability", "movement", "pause"};
    const char* right[] = {"fire", "fire_dir", "interact"};
    const double rows[] = {70, 95, 120};
    for (int32_t k = 0; k < 3; ++k)
        text += "draw_text_ext " + Num(x + 90) + " " + Num(y + rows[k] + shift) + " " + Num(step) + " 74 \"[" +
                left[k] + "]\"" + state + " h2 v1\n";
    for (int32_t k = 0; k < 3; ++k)
        text += "draw_text_ext " + Num(x + 200) + " " + Num(y + rows[k] + shift) + " " + Num(step) + " 74 \"[" +
                right[k] + "]\"" + state + " h0 v1\n";
    return text;
}

const std::string kKeyTail = " | FFFFFF a1 f0 h1 v1\n";

// The grid as it stands, the cursor's frame 3627 on cell (column, row) and,
// while a key is awaited, the prompt on that cell's key, both only while the
// cursor is above the menu row; the grid leaves the first font, white,
// centred.
TEST(HudPopupLayouts, TheKeyGridLightsTheCursorCellAndPromptsOnItsKey) {
    struct Expect {
        const char* name;
        Bare bare;
        std::string tail;  // after the grid
    };
    const auto bare = [](double row, double column, double count, double waiting, double marker = 3628,
                         double frame = 0) {
        Bare b;
        b.row = row;
        b.column = column;
        b.count = count;
        b.waiting = waiting;
        b.marker = marker;
        b.markerFrame = frame;
        return b;
    };
    const Expect expects[] = {
        {"cell (0, 0)", bare(0, 0, 7, 0), "draw_sprite 3627 0 106 65" + kKeyTail},
        {"cell (1, 0), the heading's", bare(0, 1, 7, 0), "draw_sprite 3627 0 244 65" + kKeyTail},
        {"cell (1, 0) waiting", bare(0, 1, 7, 1, 3628, 1.5),
         "draw_sprite 3627 0 244 65" + kKeyTail + "draw_sprite 3628 1.5 362 72" + kKeyTail},
        {"cell (1, 3) waiting", bare(3, 1, 7, 1, 3628, 2),
         "draw_sprite 3627 0 244 116" + kKeyTail + "draw_sprite 3628 2 362 123" + kKeyTail},
        {"cell (0, 6) refused key", bare(6, 0, 7, 1, 3629, 0.25),
         "draw_sprite 3627 0 106 167" + kKeyTail + "draw_sprite 3629 0.25 224 174" + kKeyTail},
        {"row 7, the menu row, waiting", bare(7, 0, 7, 1), ""},
        {"row 7 past a count of 6", bare(6, 1, 6, 1), ""},
        {"row 8", bare(8, 1, 7, 0), ""},
        {"waiting 2 is no wait", bare(2, 0, 7, 2), "draw_sprite 3627 0 106 99" + kKeyTail},
        {"waiting 1 within the tolerance", bare(2, 0, 7, 1.000001),
         "draw_sprite 3627 0 106 99" + kKeyTail + "draw_sprite 3628 0 224 106" + kKeyTail},
    };
    std::vector<Case> cases;
    for (const Expect& k : expects) cases.push_back({k.name, kKeys, k.bare});
    const CaseLines lines = RunCases(cases);
    const std::string grid = KeyboardGrid(kX, kY, 0, 2, 9, PlainNames());
    for (const Expect& k : expects) {
        const std::vector<std::string>& got = lines.at(k.name);
        ASSERT_FALSE(got.empty()) << k.name;
        EXPECT_EQ(Joined({got.begin(), got.end() - 1}), grid + k.tail) << k.name;
        EXPECT_EQ(got.back(), "after FFFFFF a1 f0 h1 v1") << k.name;
    }
}

// The key names as the bindings left them (a long one wraps in its own cell,
// an empty one draws nothing), the text offset moving the labels and the
// heading only, and the stone wherever it slides; the controller page with
// the controller's picture and anchors, its labels moved by the offset too.
TEST(HudPopupLayouts, TheTextsFollowTheBindingsTheOffsetAndTheStone) {
    std::vector<std::string> names = PlainNames();
    names[0] = "";
    names[7] = "A VERY LONG KEY NAME INDEED";
    Bare bound;
    bound.keyNames = names;
    Bare shifted;
    shifted.shift = 4;
    shifted.waiting = 1;
    shifted.row = 1;
    Bare moved;
    moved.x = 30;
    moved.y = 180.5;
    moved.font = 1;
    moved.lineStep = 12;
    moved.row = 4;
    moved.column = 1;
    const std::vector<Case> cases = {
        {"bound", kKeys, bound},     {"shifted", kKeys, shifted}, {"moved", kKeys, moved},
        {"pads", kPads, Bare{}},     {"pads shifted", kPads, shifted}, {"pads moved", kPads, moved},
    };
    const CaseLines lines = RunCases(cases);
    EXPECT_EQ(Joined(lines.at("bound")), KeyboardGrid(kX, kY, 0, 2, 9, names) + "after FFFFFF a1 f0 h1 v1\n");
    // The frame and the prompt keep their places.
    EXPECT_EQ(Joined(lines.at("shifted")), KeyboardGrid(kX, kY, 4, 2, 9, PlainNames()) + "draw_sprite 3627 0 106 82" +
                                               kKeyTail + "draw_sprite 3628 0 224 89" + kKeyTail +
                                               "after FFFFFF a1 f0 h1 v1\n");
    EXPECT_EQ(Joined(lines.at("moved")), KeyboardGrid(30, 180.5, 0, 1, 12, PlainNames()) +
                                             "draw_sprite 3627 0 174 293.5" + kKeyTail + "after FFFFFF a1 f0 h1 v1\n");
    EXPECT_EQ(Joined(lines.at("pads")), ControllerPage(kX, kY, 0, 2, 9) + "after 25282B a1 f2 h0 v1\n");
    EXPECT_EQ(Joined(lines.at("pads shifted")), ControllerPage(kX, kY, 4, 2, 9) + "after 25282B a1 f2 h0 v1\n");
    EXPECT_EQ(Joined(lines.at("pads moved")), ControllerPage(30, 180.5, 0, 1, 12) + "after 25282B a1 f1 h0 v1\n");
}

// The languages' layout as the settings apply it: the languages with their
// own layout (6, 9, 10) take their small font and line step and move the
// labels 4 down on both pages; the others keep the common layout.
TEST(HudPopupLayouts, TheLanguagesMoveTheLabelsAndChangeTheirFont) {
    struct Expect {
        double language;
        double font, step, shift;
    };
    const Expect expects[] = {{0, 0, 8, 0}, {3, 0, 8, 0}, {6, 5, 14, 4}, {9, 5, 14, 4}, {10, 5, 14, 4}};
    std::vector<Case> cases;
    for (const Expect& k : expects) {
        Bare b;
        b.language = k.language;
        cases.push_back({"keys " + Num(k.language), kKeys, b});
        cases.push_back({"pads " + Num(k.language), kPads, b});
    }
    const CaseLines lines = RunCases(cases);
    for (const Expect& k : expects) {
        const std::string l = Num(k.language);
        EXPECT_EQ(Joined(lines.at("keys " + l)),
                  KeyboardGrid(kX, kY, k.shift, k.font, k.step, PlainNames()) + "after FFFFFF a1 f0 h1 v1\n")
            << l;
        EXPECT_EQ(Joined(lines.at("pads " + l)),
                  ControllerPage(kX, kY, k.shift, k.font, k.step) + "after 25282B a1 f" + Num(k.font) + " h0 v1\n")
            << l;
    }
}

// ---------------------------------------------------------------------------
// Through the real GUI draw

// What the GUI draw's frame found: the stone's place and the prompt's frame.
struct Seen {
    double x = 0, y = 0, frame = 0;
};

// The page's draws of the controller in `frame`, from its picture on, each
// place taken from the stone's; `count` draws, and then whether one more is a
// cell frame or a prompt (which it must not be). The first `inherited` draws
// come before the page sets its draw state: they are shown without it.
std::string PageOf(const gameharness::GameHarness& h, int32_t frame, int32_t controller, double picture,
                   const Seen& seen, size_t count, size_t inherited) {
    std::vector<const gameharness::DrawCall*> draws;
    bool started = false;
    for (const gameharness::DrawCall& d : h.draws) {
        if (d.frame != frame || d.instance != controller) continue;
        started = started || (d.function == "draw_sprite" && !d.numbers.empty() && d.numbers[0] == picture);
        if (started) draws.push_back(&d);
    }
    std::string text;
    for (size_t i = 0; i < draws.size() && i < count; ++i) {
        gameharness::DrawCall d = *draws[i];
        const size_t at = d.function == "draw_sprite" ? 2 : 0;
        if (d.numbers.size() >= at + 2) {
            d.numbers[at] -= seen.x;
            d.numbers[at + 1] -= seen.y;
        }
        std::string line = hudtest::Describe(d);
        if (i < inherited) line = line.substr(0, line.find(" | "));
        text += (text.empty() ? "" : " ; ") + line;
    }
    if (draws.size() > count && draws[count]->function == "draw_sprite" && !draws[count]->numbers.empty()) {
        const double s = draws[count]->numbers[0];
        if (s == 3627 || s == 3628 || s == 3629) text += " ; and more";
    }
    return text;
}

// The keyboard and the controller pages opened in the main menu as their
// openers do: the start-up's bindings, texts and controller layout; the real
// confirm starts a capture on cell (1, 3): its key shows blank, the cell
// lit and the start-up's prompt on it; on the menu row nothing is lit.
TEST(HudPopupLayouts, ThePagesShowWhatTheRealPopupLeft) {
    popupcase::PopupCaseRun run;
    auto seen = std::make_shared<std::map<int32_t, Seen>>();
    gameharness::GameHarness& h = run.run.harness;
    h.WatchEvent(game::event::o_MainController_Draw_64, [seen, &h](CInstance* c, CInstance*) {
        (*seen)[h.FramesStarted() - 1] = {script::Get(c, var::popup_stone_x),
                                          script::Get(c, var::popup_stone_y_current),
                                          script::Get(c, var::rebind_key_frame)};
    });
    const auto reader = [seen, &h](double picture, size_t count, size_t inherited) {
        return [seen, &h, picture, count, inherited](int32_t k, CInstance* c, const std::string&) {
            if (k != 1) return std::string();
            const int32_t frame = h.FramesStarted() - 2;
            const Seen s = (*seen)[frame];
            std::string texts;
            for (const VariableRefEntry* v : kKeyNames) {
                script::Value t;
                script::Read(c, v->slot, *t);
                texts += (texts.empty() ? "" : ",") + popupcase::Show(t.Get());
            }
            return "prompt " + Num(s.frame) + " texts " + texts + " | " + PageOf(h, frame, c->id, picture, s, count, inherited);
        };
    };
    popupcase::Case capture;
    capture.name = "capture";
    capture.kind = kKeys;
    capture.steps = 2;
    capture.setUp = [](CInstance*) {
        script::SetGlobal(var::popup_index, 3);
        script::SetGlobal(var::popup_h_index, 1);
    };
    capture.press = [](int32_t k, CInstance* c) { script::Set(c, var::key_action, k == 0 ? 1 : 0); };
    capture.read = reader(3592, 30, 1);
    run.cases.push_back(capture);
    popupcase::Case back;
    back.name = "back";
    back.kind = kKeys;
    back.steps = 2;
    back.setUp = [](CInstance*) {
        script::SetGlobal(var::popup_index, 7);
        script::SetGlobal(var::waiting_key, 1);
    };
    back.read = reader(3592, 28, 1);
    run.cases.push_back(back);
    popupcase::Case pads;
    pads.name = "pads";
    pads.kind = kPads;
    pads.steps = 2;
    pads.read = reader(3593, 8, 2);
    run.cases.push_back(pads);
    const auto lines = run.Run();

    // The texts the start-up's language gives, in its small font and line step.
    const std::string label = " | 25282B a1 f0 h0 v1", key = " | FFFFFF a1 f0 h1 v1";
    const auto page = [&](const std::vector<std::string>& names) {
        const char* left[] = {"Interact", "Move up", "Move down", "Move left", "Move right", "Fire", "Ability"};
        const char* right[] = {"Aim up", "Aim down", "Aim left", "Aim right", "Fire", "Ability"};
        const double rows[] = {52, 69, 86, 103, 120, 137, 154};
        std::vector<std::string> parts = {"draw_sprite 3592 0 6 45"};
        for (int32_t r = 0; r < 7; ++r)
            parts.push_back("draw_text_ext 10 " + Num(rows[r]) + " 8 96 \"" + left[r] + "\"" + label);
        for (int32_t r = 1; r < 7; ++r)
            parts.push_back("draw_text_ext 148 " + Num(rows[r]) + " 8 96 \"" + right[r - 1] + "\"" + label);
        parts.push_back("draw_text_ext 215 52 8 137 \"No mouse\" | 25282B a1 f0 h1 v1");
        for (int32_t r = 0; r < 5; ++r)
            parts.push_back("draw_text_ext 124 " + Num(rows[r]) + " 8 96 \"" + names[size_t(r)] + "\"" + key);
        for (int32_t r = 1; r < 7; ++r)
            parts.push_back("draw_text_ext 262 " + Num(rows[r]) + " 8 96 \"" + names[size_t(4 + r)] + "\"" + key);
        parts.push_back("draw_sprite 3625 0 124 138" + key);
        parts.push_back("draw_sprite 3626 0 124 155" + key);
        return parts;
    };
    // The line's texts are the bindings' own: the page draws what they hold.
    const auto names = [](const std::string& line) {
        std::vector<std::string> out;
        const size_t from = line.find("texts ") + 6, to = line.find(" | ");
        std::string list = line.substr(from, to - from);
        for (size_t start = 0; start <= list.size();) {
            size_t end = list.find(',', start);
            if (end == std::string::npos) end = list.size();
            std::string t = list.substr(start, end - start);
            out.push_back(t.size() >= 2 ? t.substr(1, t.size() - 2) : t);
            start = end + 1;
        }
        return out;
    };
    const auto joined = [](const std::vector<std::string>& parts) {
        std::string text;
        for (const std::string& p : parts) text += (text.empty() ? "" : " ; ") + p;
        return text;
    };
    ASSERT_TRUE(lines.count("capture") && lines.count("back") && lines.count("pads"));
    const std::string& capturing = lines.at("capture");
    const std::vector<std::string> captured = names(capturing);
    ASSERT_EQ(captured.size(), 11u) << capturing;
    EXPECT_EQ(captured[7], "") << "the captured binding's key shows blank: " << capturing;
    for (size_t i = 0; i < captured.size(); ++i) {
        if (i == 7) continue;
        EXPECT_FALSE(captured[i].empty()) << i << ": " << capturing;
    }
    std::vector<std::string> lit = page(captured);
    lit.push_back("draw_sprite 3627 0 144 96" + key);
    const std::string prompt = capturing.substr(7, capturing.find(" texts") - 7);
    lit.push_back("draw_sprite 3628 " + prompt + " 262 103" + key);
    EXPECT_EQ(capturing.substr(capturing.find(" | ") + 3), joined(lit));

    const std::string& onBack = lines.at("back");
    EXPECT_EQ(onBack.substr(onBack.find(" | ") + 3), joined(page(names(onBack))));

    // The start-up's gamepad at (144, 74), the labels ending at 106 and starting at 184.
    const std::string& pad = lines.at("pads");
    const std::string state = " | 25282B a1 f0";
    EXPECT_EQ(pad.substr(pad.find(" | ") + 3),
              "draw_sprite 3593 0 6 45 ; draw_sprite 3594 0 144 74 ; "
              "draw_text_ext 106 80 8 74 \"Ability\"" + state + " h2 v1 ; "
              "draw_text_ext 106 104 8 74 \"Move\"" + state + " h2 v1 ; "
              "draw_text_ext 106 128 8 74 \"Pause\"" + state + " h2 v1 ; "
              "draw_text_ext 184 80 8 74 \"Fire\"" + state + " h0 v1 ; "
              "draw_text_ext 184 104 8 74 \"Aim\"" + state + " h0 v1 ; "
              "draw_text_ext 184 128 8 74 \"Interact\"" + state + " h0 v1");
}

}  // namespace popuplayoutstest
