// The daily board, the button hint and the hint rows of the results, the
// level end and the menus, drawn by the real controller in the generated
// game: each case sets what the block reads right before a frame's GUI draw
// and reads what that draw made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/code/ValueConvert.h"
#include "game/hud/HudParts.h"
#include "tests/game/hud/HudSupport.h"
#include "tests/game/run/LoadingStateSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/TranscriptFields.h"

namespace hinttest {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Controller;
using controllerstep::Num;

constexpr int32_t kPlayerMenu = game::object::o_PlayerMenu;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;

// Every label a row may show, put in the language as "[key]" so a hint's
// text names its key.
constexpr const char* kKeys[] = {"continue", "retry", "skip", "accept", "quit", "back", "leaderboard",
                                 "leave", "change_input", "change_grip", "loading", "leaderboard_error"};

void MarkTexts(CInstance* c) {
    using namespace script;
    Value map, r;
    ReadGlobal(var::lan_map.slot, *map);
    for (const char* key : kKeys) {
        const std::string text = std::string("[") + key + "]";
        Builtin(c, c, r, builtin::ds_map_replace, map, key, text.c_str());
    }
}

std::string Hex(double colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", uint32_t(std::max(0.0, colour)));
    return text;
}

std::string Text(const ScriptValue& v) {
    if (const char* s = v.GetStringText()) return s;
    return Num(ScriptValue_ToReal(v));
}

// A run whose frames first..first+cases-1 each hold one case: `setCase`
// right before the controller's GUI draw, `readCase` before the next frame
// (before its step), with the draws and hint calls of the case's frame.
// Calls of the hint script made from the popup panel's lines on are not the
// rows' of these tests and are left out.
template <typename Base>
struct CaseRun : Base {
    int32_t first = 6;
    int32_t cases = 0;
    std::function<void(int32_t n, CInstance* c)> setCase;
    std::function<void(int32_t n, CInstance* c)> readCase;
    std::vector<std::string> hintCalls;  // of the case's frame
    bool recordDirect = false;           // a test's own call of a row outside the draw

    CaseRun() {
        this->harness.WatchEvent(game::event::o_MainController_Draw_64, [this](CInstance* self, CInstance*) {
            const int32_t n = Now() - first;
            if (n == -1) MarkTexts(self);
            if (n >= 0 && n < cases && setCase) setCase(n, self);
        });
        this->harness.WatchScript(game::row::DrawMenuHint, [this](CInstance* self, CInstance*, int argc,
                                                                  ScriptValue** args) {
            const int32_t n = Now() - first;
            if (n < 0 || n >= cases) return;
            const StackTraceRecord* head = StackTrace_Head();
            const int32_t line = head ? head->line : -1;
            if (line >= 1161 && !recordDirect) return;
            // The hint script's arguments by the names its callers give them.
            static constexpr const char* kArgs[] = {"form", "label", "glyph", "second", "a", "b", "c", "slot"};
            std::string fields;
            for (int i = 0; i < argc; ++i)
                gametest::AddField(fields, i < int(std::size(kArgs)) ? kArgs[i] : "extra",
                                   i == 1 ? Text(*args[i]) : Num(ScriptValue_ToReal(*args[i])));
            std::string call = "L" + Num(line) + (fields.empty() ? "" : " " + fields);
            const double font = controllerstep::Call(self, "draw_get_font", {});
            call += " | " + (script::Eq(font, script::GetGlobal(var::font_small)) ? std::string("small") : Num(font));
            call += " h" + Num(controllerstep::Call(self, "draw_get_halign", {})) + " v" +
                    Num(controllerstep::Call(self, "draw_get_valign", {}));
            hintCalls.push_back(call);
        });
        auto inner = this->before;
        this->before = [this, inner](int32_t frame) {
            const int32_t n = frame - 1 - first;
            CInstance* c = Controller();
            if (c && n >= 0 && n < cases && readCase) readCase(n, c);
            hintCalls.clear();
            if (inner) inner(frame);
        };
    }
    int32_t Now() const { return this->harness.FramesStarted() - 1; }
    std::string RunCases() { return this->Run(first + cases + 1); }
    std::vector<gameharness::DrawCall> DrawsOf(int32_t n, int32_t controller) const {
        std::vector<gameharness::DrawCall> out;
        for (const gameharness::DrawCall& d : this->harness.draws)
            if (d.frame == first + n && d.instance == controller) out.push_back(d);
        return out;
    }
};

// ---------------------------------------------------------------------------
// The button hint

struct HintCall {
    const char* name;
    std::vector<double> leading;  // form and nothing else: the label follows
    const char* label;  // none: a label of odd width
    bool hasLabel = true;
    std::vector<double> trailing;  // glyph, second glyph, three numbers, slot
    double spacing = 240;
};

// One hint: the glyphs at the sprite's own origin from its left edge, the
// label after them, black on the shadow's offset, then white on the face's,
// all in the caller's font, alignment and alpha; the colour is left white.
// The hint is centred on its slot with the half pixel of an odd width lost;
// a form that is none of the three, or not a number, draws nothing.
TEST(HudHints, TheHintPlacesItsGlyphsAndLabelOnItsSlot) {
    const HintCall calls[] = {
        {"two glyphs, empty", {0}, "", true, {3451, 3445, 22, 40, 18, 1}},
        {"one key glyph, empty", {1}, "", true, {3451, 3445, 22, 40, 18, 1}},
        {"pad glyph, empty", {2}, "", true, {3451, 3445, 22, 40, 18, 1}},
        {"two glyphs, slot 2 of 160", {0}, "Wm", true, {3454, 3448, 23, 41, 19, 2}, 160},
        {"key glyph, slot 3 of 120", {1}, "Wm", true, {3456, 3450, 23, 41, 19, 3}, 120},
        {"pad glyph, odd width", {2}, nullptr, true, {3455, 3449, 23, 40, 18, 1}},
        {"key glyph, odd width, slot 0", {1}, nullptr, true, {3451, 3445, 22, 40, 18, 0}},
        {"form 3", {3}, "Wm", true, {3451, 3445, 22, 40, 18, 1}},
        {"form -1", {-1}, "Wm", true, {3451, 3445, 22, 40, 18, 1}},
        {"form 0.5", {0.5}, "Wm", true, {3451, 3445, 22, 40, 18, 1}},
        {"no arguments", {}, "", false, {}},
    };
    using Run = CaseRun<controllerstep::StepRun>;
    Run run;
    run.cases = 1;
    run.setCase = [&run, &calls](int32_t, CInstance* c) {
        using namespace script;
        Set(c, var::ui_hint_y, 245);
        Set(c, var::font_hints_shadow, 9);
        Set(c, var::font_hints_text, 8);
        Value r;
        // A label of odd width, to see the lost half pixel.
        Builtin(c, c, r, builtin::draw_set_font, GetGlobal(var::font_small));
        std::string odd = "none";
        for (const char* label : {"l", "a", "ab", "abc", "x", "Go", "Quit", "retry", "i l", "W"})
            if (std::fmod(BuiltinReal(c, c, builtin::string_width, label), 2) == 1) {
                odd = label;
                break;
            }
        run.harness.Report("odd label: " + odd);
        for (const HintCall& k : calls) {
            const char* label = k.label ? k.label : odd.c_str();
            Set(c, var::ui_hints, k.spacing);
            Builtin(c, c, r, builtin::draw_set_font, GetGlobal(var::font_small));
            Builtin(c, c, r, builtin::draw_set_halign, 0.0);
            Builtin(c, c, r, builtin::draw_set_valign, 1.0);
            Builtin(c, c, r, builtin::draw_set_alpha, 0.6);
            Builtin(c, c, r, builtin::draw_set_colour, 0x123456);
            const double width = BuiltinReal(c, c, builtin::string_width, label);
            const size_t from = run.harness.draws.size();
            std::vector<ScriptValue> values(k.leading.size() + k.trailing.size() + (k.hasLabel ? 1 : 0));
            std::vector<ScriptValue*> args;
            size_t i = 0;
            for (ScriptValue& v : values) v.InitUnset();
            for (double d : k.leading) values[i++].SetReal(d);
            if (k.hasLabel) values[i++].SetString(label);
            for (double d : k.trailing) values[i++].SetReal(d);
            for (ScriptValue& v : values) args.push_back(&v);
            Value result(7.0);
            CallScriptByIndex(c, c, *result, int(args.size()), game::row::DrawMenuHint, args.data());
            for (ScriptValue& v : values) v.Free();
            std::string line = std::string(k.name) + ": W " + Num(width) + " result " + Text(result.Get()) +
                               " colour after " + Hex(controllerstep::Call(c, "draw_get_colour", {}));
            run.harness.Report(line);
            for (size_t d = from; d < run.harness.draws.size(); ++d)
                run.harness.Report("  " + hudtest::Describe(run.harness.draws[d]));
        }
        Builtin(c, c, r, builtin::draw_set_alpha, 1.0);
    };
    const std::string report = run.RunCases();

    // The expected lines from the label widths the child measured.
    auto widthOf = [&report](const char* name) {
        const std::string key = std::string(name) + ": W ";
        const size_t at = report.find(key);
        return at == std::string::npos ? -1.0 : std::stod(report.substr(at + key.size()));
    };
    const double wm = widthOf("two glyphs, slot 2 of 160"), ill = widthOf("pad glyph, odd width");
    ASSERT_GT(wm, 0);
    const size_t oddAt = report.find("odd label: ");
    ASSERT_NE(oddAt, std::string::npos);
    const std::string odd = report.substr(oddAt + 11, report.find('\n', oddAt) - oddAt - 11);
    ASSERT_EQ(std::fmod(ill, 2), 1) << "no label of odd width among the candidates\n" << report;
    const double font = 0;  // font_small as the controller's creation sets it
    auto state = [font](const char* colour) { return std::string(" | ") + colour + " a0.6 f" + Num(font) + " h0 v1"; };
    auto hint = [&state](const char* name, double form, const char* label, double W, double glyph, double second,
                         double slot, double spacing) {
        const bool two = form == 0;
        const double x0 = spacing * slot - std::floor((W + (two ? 39 : 18)) * 0.5) + 2;
        std::string text = std::string(name) + ": W " + Num(W) + " result 0 colour after FFFFFF\n";
        text += "  draw_sprite " + Num(form == 1 ? second : glyph) + " 0 " + Num(x0) + " 245" + state("123456") + "\n";
        if (two) {
            text += "  draw_sprite 3475 0 " + Num(x0 + 18) + " 249" + state("123456") + "\n";
            text += "  draw_sprite " + Num(second) + " 0 " + Num(x0 + 24) + " 245" + state("123456") + "\n";
        }
        const double lx = x0 + (two ? 42 : 18);
        text += "  draw_text " + Num(lx) + " 254 \"" + label + "\"" + state("000000") + "\n";
        text += "  draw_text " + Num(lx) + " 253 \"" + label + "\"" + state("FFFFFF") + "\n";
        return text;
    };
    std::string expected = "odd label: " + odd + "\n";
    // Empty labels: the two glyphs start 17 left of the centre, one glyph 7.
    expected += "two glyphs, empty: W 0 result 0 colour after FFFFFF\n"
                "  draw_sprite 3451 0 223 245" + state("123456") + "\n"
                "  draw_sprite 3475 0 241 249" + state("123456") + "\n"
                "  draw_sprite 3445 0 247 245" + state("123456") + "\n"
                "  draw_text 265 254 \"\"" + state("000000") + "\n"
                "  draw_text 265 253 \"\"" + state("FFFFFF") + "\n";
    expected += "one key glyph, empty: W 0 result 0 colour after FFFFFF\n"
                "  draw_sprite 3445 0 233 245" + state("123456") + "\n"
                "  draw_text 251 254 \"\"" + state("000000") + "\n"
                "  draw_text 251 253 \"\"" + state("FFFFFF") + "\n";
    expected += "pad glyph, empty: W 0 result 0 colour after FFFFFF\n"
                "  draw_sprite 3451 0 233 245" + state("123456") + "\n"
                "  draw_text 251 254 \"\"" + state("000000") + "\n"
                "  draw_text 251 253 \"\"" + state("FFFFFF") + "\n";
    expected += hint("two glyphs, slot 2 of 160", 0, "Wm", wm, 3454, 3448, 2, 160);
    expected += hint("key glyph, slot 3 of 120", 1, "Wm", wm, 3456, 3450, 3, 120);
    expected += hint("pad glyph, odd width", 2, odd.c_str(), ill, 3455, 3449, 1, 240);
    expected += hint("key glyph, odd width, slot 0", 1, odd.c_str(), ill, 3451, 3445, 0, 240);
    for (const char* name : {"form 3", "form -1", "form 0.5"})
        expected += std::string(name) + ": W " + Num(wm) + " result 0 colour after 123456\n";
    expected += "no arguments: W 0 result 0 colour after 123456\n";
    EXPECT_EQ(report, expected);
}

// ---------------------------------------------------------------------------
// The result screens' and the level end's rows

struct RowCase {
    const char* name;
    int row;  // 0 tournament, 1 run results, 2 level end
    double paused, console, controller, keyboard, theEnd, run, scoreShown;
    std::vector<std::string> hints;
    std::string font = "small";  // the font after the row
};

// The rows follow the players' devices: a console shows its glyph alone;
// on the PC a gamepad its button, with the key as well when the keyboard is
// in use too, and no gamepad (any value but 1) the key alone. While paused
// nothing is drawn, though the tournament's row still sets the small font.
TEST(HudHints, TheResultAndLevelEndRowsOfferTheWayOnByDevice) {
    const std::string state = " | small h0 v1";
    const RowCase cases[] = {
        {"tournament, keys", 0, 0, 0, 0, 1, 0, 0, 0,
         {"L798 form=1 label=[continue] glyph=3451 second=3445 a=22 b=40 c=18 slot=1" + state}},
        {"tournament, pad and keys", 0, 0, 0, 1, 1, 0, 0, 0,
         {"L798 form=0 label=[continue] glyph=3451 second=3445 a=22 b=40 c=18 slot=1" + state}},
        {"tournament, paused", 0, 1, 0, 1, 1, 0, 0, 0, {}},
        {"run lost, pad alone", 1, 0, 0, 1, 0, 0, 0, 0,
         {"L940 form=2 label=[retry] glyph=3451 second=3445 a=22 b=40 c=18 slot=1" + state,
          "L940 form=2 label=[quit] glyph=3454 second=3448 a=23 b=41 c=19 slot=2" + state}},
        {"run lost, controller flag 2", 1, 0, 0, 2, 1, 0, 0, 0,
         {"L940 form=1 label=[retry] glyph=3451 second=3445 a=22 b=40 c=18 slot=1" + state,
          "L940 form=1 label=[quit] glyph=3454 second=3448 a=23 b=41 c=19 slot=2" + state}},
        {"run lost, console", 1, 0, 1, 0, 1, 0, 0, 0,
         {"L940 form=2 label=[retry] glyph=3451 second=3469 a=22 b=40 c=18 slot=1" + state,
          "L940 form=2 label=[quit] glyph=3454 second=3472 a=23 b=41 c=19 slot=2" + state}},
        {"game finished", 1, 0, 0, 1, 1, 1, 0, 0,
         {"L940 form=0 label=[continue] glyph=3451 second=3445 a=22 b=40 c=18 slot=1" + state}},
        {"run results, paused", 1, 1, 0, 0, 0, 0, 0, 0, {}, "3"},
        {"level end, daily score up", 2, 0, 0, 1, 1, 0, 2, 1,
         {"L989 form=0 label=[continue] glyph=3451 second=3445 a=22 b=40 c=18 slot=1" + state,
          "L989 form=0 label=[leaderboard] glyph=3456 second=3450 a=23 b=41 c=19 slot=2" + state}},
        {"level end, daily score up, console", 2, 0, 3, 1, 1, 0, 2, 1,
         {"L989 form=2 label=[continue] glyph=3451 second=3469 a=22 b=40 c=18 slot=1" + state,
          "L989 form=2 label=[leaderboard] glyph=3456 second=3473 a=23 b=41 c=19 slot=2" + state}},
        {"level end, daily score not up", 2, 0, 0, 0, 0, 0, 2, 0,
         {"L989 form=1 label=[skip] glyph=3451 second=3445 a=22 b=40 c=18 slot=1" + state}},
        {"level end, seeded run", 2, 0, 0, 1, 0, 0, 1, 1,
         {"L989 form=2 label=[skip] glyph=3451 second=3445 a=22 b=40 c=18 slot=1" + state}},
        {"level end, paused", 2, 1, 0, 0, 0, 0, 2, 1, {}, "3"},
    };
    using Run = CaseRun<runstatetest::LevelRun>;
    Run run;
    run.cases = int32_t(std::size(cases));
    run.setCase = [&run, &cases](int32_t n, CInstance* c) {
        using namespace script;
        const RowCase& k = cases[n];
        SetGlobal(var::paused, k.paused);
        SetGlobal(var::os_console, k.console);
        Set(c, var::popup_use_controller, k.controller);
        Set(c, var::popup_use_keyboard, k.keyboard);
        SetGlobal(var::the_end, k.theEnd);
        SetGlobal(var::run, k.run);
        Set(c, var::daily_score_show, k.scoreShown);
        Value r;
        Builtin(c, c, r, builtin::draw_set_font, 3.0);
        Builtin(c, c, r, builtin::draw_set_halign, 2.0);
        Builtin(c, c, r, builtin::draw_set_valign, 2.0);
        if (k.row == 2) {
            // The level end's row goes through the controller's own draw.
            SetGlobal(var::levelend, 1);
            SetGlobal(var::show_unlocks, 1);
            return;
        }
        // The results block calls its closing row itself; here it is called
        // as the draw would, within the draw's record.
        Frame frame("tsl_Script_UIDraw");
        if (k.row == 0) hud::TournamentHints(c, c);
        if (k.row == 1) hud::RunResultHints(c, c);
        const double font = controllerstep::Call(c, "draw_get_font", {});
        run.harness.Report(std::string("font ") + (Eq(font, GetGlobal(var::font_small)) ? "small" : Num(font)));
    };
    run.readCase = [&run, &cases](int32_t n, CInstance*) {
        using namespace script;
        for (const VariableRefEntry* v :
             {&var::paused, &var::os_console, &var::levelend, &var::show_unlocks, &var::the_end, &var::run})
            SetGlobal(*v, 0);
        run.harness.Report(std::string(cases[n].name) + ":");
        for (const std::string& h : run.hintCalls) run.harness.Report("  " + h);
    };
    const std::string report = run.RunCases();
    std::string expected;
    for (const RowCase& k : cases) {
        if (k.row != 2) expected += "font " + k.font + "\n";
        expected += std::string(k.name) + ":\n";
        for (const std::string& h : k.hints) expected += "  " + h + "\n";
    }
    EXPECT_EQ(report, expected);
}

// ---------------------------------------------------------------------------
// The menus' rows

struct MenuCase {
    const char* name;
    double state, popupMode, lock, yview, console;
    double menuGamepad, menuContent;
    double useGamepad, keyboardFree, withKeyboard;
    double pad;  // pad_num of the keyboard player's menu (-9: that menu is gone)
    std::vector<std::string> hints;
};

// The main menu's row shows while its view lies from 437 up to 635, the
// player select's above 635; neither under a popup, while the menus are
// locked, or on the border itself. The back hint takes the slot after the
// hints before it.
TEST(HudHints, TheMenuRowsFollowTheViewTheDevicesAndThePage) {
    const std::string s = " | small h0 v1";
    const MenuCase cases[] = {
        {"menu at 436", 1212, 0, 0, 436, 0, 1, 2, 0, 1, -1, -1, {}},
        {"menu at 437, top page", 1212, 0, 0, 437, 0, 0, 0, 0, 1, -1, -1,
         {"L1043 form=1 label=[accept] glyph=3451 second=3445 a=22 b=40 c=18 slot=1" + s}},
        {"menu at 634, deeper, pad", 1212, 0, 0, 634, 0, 1, 2, 0, 1, -1, -1,
         {"L1043 form=0 label=[accept] glyph=3451 second=3445 a=22 b=40 c=18 slot=1" + s,
          "L1043 form=0 label=[back] glyph=3454 second=3448 a=23 b=41 c=19 slot=2" + s}},
        {"menu at 635", 1212, 0, 0, 635, 0, 1, 2, 0, 1, -1, -1, {}},
        {"menu under a popup", 1212, 1, 0, 500, 0, 1, 2, 0, 1, -1, -1, {}},
        {"menu locked", 1212, 0, 1, 500, 0, 1, 2, 0, 1, -1, -1, {}},
        {"menu on another console", 1212, 0, 0, 500, 1, 1, 2, 0, 1, -1, -1, {}},
        {"select still at 635", 1224, 0, 0, 635, 0, 0, 0, 1, 1, -1, -1, {}},
        {"select in the menu's view", 1224, 0, 0, 500, 0, 0, 0, 1, 1, -1, -1, {}},
        {"select, keyboard free, no pad", 1224, 0, 0, 636, 0, 0, 0, 0, 1, -1, -1,
         {"L1083 form=1 label=[back] glyph=3454 second=3448 a=23 b=41 c=19 slot=1" + s}},
        {"select, keyboard free, a pad", 1224, 0, 0, 636, 0, 1, 0, 1, 1, -1, -1,
         {"L1083 form=2 label=[leave] glyph=3456 second=3450 a=23 b=40 c=18 slot=1" + s,
          "L1083 form=2 label=[change_input] glyph=3455 second=3449 a=23 b=40 c=18 slot=2" + s,
          "L1083 form=0 label=[back] glyph=3454 second=3448 a=23 b=41 c=19 slot=3" + s}},
        {"select, keyboard held by a pad owner, a pad", 1224, 0, 0, 700, 0, 1, 0, 1, 0, 2, 1,
         {"L1083 form=0 label=[leave] glyph=3456 second=3450 a=23 b=40 c=18 slot=1" + s,
          "L1083 form=1 label=[change_input] glyph=3455 second=3449 a=23 b=40 c=18 slot=2" + s,
          "L1083 form=0 label=[back] glyph=3454 second=3448 a=23 b=41 c=19 slot=3" + s}},
        {"select, keyboard held without a pad", 1224, 0, 0, 700, 0, 0, 0, 0, 0, 1, -1,
         {"L1083 form=1 label=[leave] glyph=3456 second=3450 a=23 b=40 c=18 slot=1" + s,
          "L1083 form=1 label=[back] glyph=3454 second=3448 a=23 b=41 c=19 slot=2" + s}},
        {"select, keyboard held, nobody named", 1224, 0, 0, 700, 0, 0, 0, 1, 0, -1, 1,
         {"L1083 form=0 label=[leave] glyph=3456 second=3450 a=23 b=40 c=18 slot=1" + s,
          "L1083 form=1 label=[back] glyph=3454 second=3448 a=23 b=41 c=19 slot=2" + s}},
        {"select, keyboard player's menu gone", 1224, 0, 0, 700, 0, 0, 0, 0, 0, 3, -9,
         {"L1083 form=1 label=[leave] glyph=3456 second=3450 a=23 b=40 c=18 slot=1" + s,
          "L1083 form=1 label=[back] glyph=3454 second=3448 a=23 b=41 c=19 slot=2" + s}},
        {"select on another console, a pad", 1224, 0, 0, 700, 1, 0, 0, 1, 0, 1, 1,
         {"L1083 form=2 label=[leave] glyph=3456 second=-4 a=23 b=40 c=18 slot=1" + s,
          "L1083 form=2 label=[back] glyph=3454 second=-4 a=23 b=41 c=19 slot=2" + s}},
        {"select on another console, no pad", 1224, 0, 0, 700, 1, 0, 0, 0, 1, -1, -1,
         {"L1083 form=2 label=[back] glyph=3454 second=-4 a=23 b=41 c=19 slot=1" + s}},
        {"select under a popup", 1224, 1, 0, 700, 0, 0, 0, 0, 1, -1, -1, {}},
        {"select locked", 1224, 0, 1, 700, 0, 0, 0, 0, 1, -1, -1, {}},
        {"a running level's state", 1210, 0, 0, 500, 0, 0, 0, 0, 1, -1, -1, {}},
    };
    struct Saved {
        double state = 0, yview = 0, popupMode = 0;
    };
    auto saved = std::make_shared<Saved>();
    auto menus = std::make_shared<std::vector<double>>();
    using Run = CaseRun<controllerstep::StepRun>;
    Run run;
    run.cases = int32_t(std::size(cases));
    run.setCase = [&cases, saved, menus](int32_t n, CInstance* c) {
        using namespace script;
        const MenuCase& k = cases[n];
        Value r;
        if (!Truth(BuiltinReal(c, c, builtin::instance_exists, game::object::o_MainMenuGenerator)))
            Builtin(c, c, r, builtin::instance_create_depth, 0, 0, 0, game::object::o_MainMenuGenerator);
        if (menus->empty())
            for (int32_t i = 0; i < 4; ++i) menus->push_back(BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, 0, kPlayerMenu));
        *saved = {Get(c, var::state), Get(c, var::game_room_yview), Get(c, var::mm_popup_mode)};
        Set(c, var::state, k.state);
        Set(c, var::mm_popup_mode, k.popupMode);
        Set(c, var::game_room_yview, k.yview);
        SetGlobal(var::menu_lock, k.lock);
        SetGlobal(var::os_console, k.console);
        SetGlobal(var::menu_gamepad, k.menuGamepad);
        SetGlobal(var::menu_content, k.menuContent);
        Set(c, var::player_use_gamepad, k.useGamepad);
        SetGlobal(var::menu_keyboard_free, k.keyboardFree);
        SetGlobal(var::with_keyboard, k.withKeyboard);
        for (int32_t i = 0; i < 4; ++i) {
            SetOf(game::object::o_MainMenuGenerator, var::menu_player, (*menus)[size_t(i)], i);
            SetOf(int32_t((*menus)[size_t(i)]), var::pad_num, -1);
        }
        if (k.withKeyboard >= 0) {
            const int32_t held = int32_t(k.withKeyboard);
            // A gone menu: an id no instance has.
            if (k.pad == -9) SetOf(game::object::o_MainMenuGenerator, var::menu_player, 999999, held);
            else SetOf(int32_t((*menus)[size_t(held)]), var::pad_num, k.pad);
        }
    };
    run.readCase = [&run, &cases, saved](int32_t n, CInstance* c) {
        using namespace script;
        Set(c, var::state, saved->state);
        Set(c, var::game_room_yview, saved->yview);
        Set(c, var::mm_popup_mode, saved->popupMode);
        SetGlobal(var::os_console, 0);
        run.harness.Report(std::string(cases[n].name) + ":");
        for (const std::string& h : run.hintCalls) run.harness.Report("  " + h);
    };
    const std::string report = run.RunCases();
    std::string expected;
    for (const MenuCase& k : cases) {
        expected += std::string(k.name) + ":\n";
        for (const std::string& h : k.hints) expected += "  " + h + "\n";
    }
    EXPECT_EQ(report, expected);
}

// ---------------------------------------------------------------------------
// The daily board

struct BoardCase {
    const char* name;
    double ready, size, own, offset;
};

// The board's draws of a frame, from its title on: its texts in the board's
// font and its row bars.
std::vector<std::string> BoardDraws(const std::vector<gameharness::DrawCall>& draws, const std::string& title,
                                    double font) {
    std::vector<std::string> lines;
    bool in = false;
    for (const gameharness::DrawCall& d : draws) {
        if (!in) in = d.function == "draw_text" && d.text == title;
        if (!in) continue;
        const bool text = d.function == "draw_text" && d.font == font;
        const bool bar = d.function == "draw_sprite_ext" && !d.numbers.empty() && d.numbers[0] == 3410;
        if (!text && !bar) break;
        lines.push_back(hudtest::Describe(d));
    }
    return lines;
}

// What the board should draw: the title over its shadow, ten bars (the
// first `lit` bright), then the rows or the waiting line; v is the vertical
// alignment the earlier blocks left.
std::string BoardExpected(const BoardCase& k, double v) {
    const std::string font = "2";  // font_medium
    auto state = [&font, v](const char* colour, double h) {
        return std::string(" | ") + colour + " a1 f" + font + " h" + Num(h) + " v" + Num(v);
    };
    const std::string title = "\"SEED 42 / BOARD\"";
    std::string text = "draw_text 240 " + Num(39 + k.offset) + " " + title + state("000000", 1) + "\n";
    text += "draw_text 240 " + Num(38 + k.offset) + " " + title + state("FFFFFF", 1) + "\n";
    const int32_t lit = k.ready == 0 ? 0 : int32_t(std::min(k.size, 10.0));
    for (int32_t i = 0; i < 10; ++i)
        text += "draw_sprite_ext 3410 0 240 " + Num(63 + 17 * i) + " 1 1 0 16777215 " + (i < lit ? "0.7" : "0.3") +
                state("FFFFFF", 0) + "\n";
    if (k.ready != 1) return text + "draw_text 240 " + Num(125 + k.offset) + " \"[loading]...\"" + state("FFFFFF", 1) + "\n";
    for (int32_t i = 0; i < int32_t(k.size); ++i) {
        const char* colour = i == k.own ? "FFFFFF" : "949494";
        const std::string y = Num(57 + k.offset + 17 * i);
        text += "draw_text 89 " + y + " " + Num(i + 1) + state(colour, 0) + "\n";
        text += "draw_text 128 " + y + " \"P" + Num(i) + "\"" + state(colour, 0) + "\n";
        text += "draw_text 394 " + y + " " + Num(1000 - 10 * i) + state(colour, 2) + "\n";
    }
    return text;
}

const BoardCase kBoardCases[] = {
    {"waiting", 0, 3, 1, 2},      {"three rows, own row 1", 1, 3, 1, 2}, {"three rows, not on it", 1, 3, -1, 2},
    {"no rows", 1, 0, -1, 2},     {"twelve rows", 1, 12, 1, 0},          {"neither 0 nor 1", 2, 3, 1, 2},
    {"twelve, waiting", 0, 12, -1, 0},
};

// Sets board 1 (board 0 holds other rows, which must not show).
void SetBoard(CInstance* c, const BoardCase& k) {
    using namespace script;
    SetGlobal(var::leaderboard_type, 1);
    Set(c, var::daily_score_show, 1);
    Set(c, var::daily_results_ready, k.ready);
    Set(c, var::leadboard_daily_y_offset, k.offset);
    Write(c, var::menu_banner_seed.slot, Value("SEED 42").Get());
    Write(c, var::daily_board_text.slot, Value(" / BOARD").Get());
    Set(c, var::daily_size, 7, 0);
    Set(c, var::daily_my_pos, 0, 0);
    Set(c, var::daily_size, k.size, 1);
    Set(c, var::daily_my_pos, k.own, 1);
    for (int32_t i = 0; i < 12; ++i) {
        for (int32_t b = 0; b < 2; ++b) {
            Set(c, var::daily_rank, b ? i + 1 : 90 + i, Element(b, i));
            Write(c, var::daily_name.slot, Value(((b ? "P" : "X") + Num(i)).c_str()).Get(), Element(b, i));
            Set(c, var::daily_points, b ? 1000 - 10 * i : 5, Element(b, i));
        }
    }
}

template <typename Run>
void ReadBoards(Run& run) {
    run.cases = int32_t(std::size(kBoardCases));
    run.setCase = [](int32_t n, CInstance* c) {
        script::SetGlobal(var::paused, 0);
        SetBoard(c, kBoardCases[n]);
    };
    run.readCase = [&run](int32_t n, CInstance* c) {
        script::Set(c, var::daily_score_show, 0);
        run.harness.Report(std::string(kBoardCases[n].name) + ":");
        const double font = script::GetGlobal(var::font_medium);
        for (const std::string& line : BoardDraws(run.DrawsOf(n, c->id), "SEED 42 / BOARD", font))
            run.harness.Report(line);
    };
}

// The board in a level of the real start-up, the level's HUD not drawn: its
// texts keep the draw's starting top alignment.
TEST(HudHints, TheDailyBoardShowsItsRowsOrWaitsTopAligned) {
    CaseRun<runstatetest::LevelRun> run;
    ReadBoards(run);
    const std::string report = run.RunCases();
    std::string expected;
    for (const BoardCase& k : kBoardCases) expected += std::string(k.name) + ":\n" + BoardExpected(k, 0);
    EXPECT_EQ(report, expected);
}

// In a level the loading built, whose HUD ends on bottom alignment, the
// board's texts take it.
TEST(HudHints, TheDailyBoardOverABuiltLevelTakesItsBottomAlignment) {
    CaseRun<loadingtest::LoadingRun> run;
    run.level.players = 2;
    run.level.slots = {0, 1};
    run.beforeLoad = [](int32_t, CInstance* c) {
        using namespace script;
        loadingtest::OrdinaryFirstLevel(c);
        SetGlobal(var::items_effect, 2);
    };
    run.BuildLevelInGenerator();
    ReadBoards(run);
    // The cases start once the level is built and its HUD is drawn.
    run.first = 1000000;
    auto inner = run.afterStep;
    run.afterStep = [&run, inner](int32_t frame, CInstance* c) {
        if (inner) inner(frame, c);
        using namespace script;
        if (run.first == 1000000 && Eq(Get(c, var::reset_complete), 1) &&
            Truth(BuiltinReal(c, c, builtin::instance_exists, kLevelGenerator)) && Eq(Get(c, var::loading), 0))
            run.first = frame + 2;
        SetGlobal(var::hide_ingame_ui, 0);
    };
    const std::string report = run.Run(120);
    std::string expected;
    for (const BoardCase& k : kBoardCases) expected += std::string(k.name) + ":\n" + BoardExpected(k, 2);
    EXPECT_EQ(report, expected);
}

}  // namespace hinttest
