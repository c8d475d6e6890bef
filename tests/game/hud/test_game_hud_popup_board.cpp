// The leaderboard popup's table and the popup's hint row, drawn by the real
// controller in the generated game: the main menu is brought to rest through
// the real start-up and a popup is opened as its opener does; each case then
// sets what the draw reads right before one frame's GUI draw and reads what
// that draw made (every value it set is put back before the next frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/hud/HudSupport.h"
#include "tests/game/hud/PopupCaseSupport.h"
#include "tests/game/hud/PopupDrawSupport.h"

namespace popupboardtest {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using hudtest::N;

constexpr double kX = 95, kY = 30;  // where the cases put the stone
constexpr double kBoardKind = 6, kLogKind = 3;

// The labels the draw may look up, put in the language as "[key]" so a
// drawn text names its key.
void MarkTexts(CInstance* c) {
    using namespace script;
    Value map, r;
    ReadGlobal(var::lan_map.slot, *map);
    for (const char* key : {"accept", "back", "change_grip", "loading", "leaderboard_error"}) {
        const std::string text = std::string("[") + key + "]";
        Builtin(c, c, r, builtin::ds_map_replace, map, key, text.c_str());
    }
}

std::string Hex(double colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", uint32_t(std::max(0.0, colour)));
    return text;
}

// A board's cells as the cases fill them: rank k + 1, a name naming board
// and row, and points that differ from board to board.
double RankOf(int32_t, int32_t k) { return k + 1; }
std::string NameOf(int32_t board, int32_t k) { return "n" + std::to_string(board) + std::to_string(k); }
double PointsOf(int32_t board, int32_t k) { return 100 * board + 7 * k; }

void FillBoards(CInstance* c) {
    using namespace script;
    for (int32_t b = 0; b < 3; ++b)
        for (int32_t k = 0; k < 10; ++k) {
            Value name;
            name->SetString(NameOf(b, k).c_str());
            WriteReal(c, var::daily_rank.slot, RankOf(b, k), Element(b, k));
            Write(c, var::daily_name.slot, *name, Element(b, k));
            WriteReal(c, var::daily_points.slot, PointsOf(b, k), Element(b, k));
        }
}

// What the cases change, put back before the next frame.
popupdraw::Snapshot Kept() {
    popupdraw::Snapshot s;
    s.globals = {&var::paused, &var::menu_lock, &var::os_console, &var::menu_gamepad, &var::popup_content,
                 &var::popup_index};
    s.own = {&var::mm_popup_mode, &var::mm_popup_appear, &var::mm_popup_disappear, &var::popup_use_controller,
             &var::popup_use_keyboard};
    return s;
}

// A draw-case run that also notes the hint row's calls in the case's frame.
struct DrawCaseRun : popupdraw::DrawRun {
    std::string hintCalls;

    DrawCaseRun() : popupdraw::DrawRun(Kept()) {
        prepare = [this](CInstance* self) {
            MarkTexts(self);
            hintCalls.clear();
        };
        run.run.harness.WatchScript(game::row::DrawMenuHint, [this](CInstance* self, CInstance*, int argc,
                                                                    ScriptValue** args) {
            if (!InCaseFrame()) return;
            const StackTraceRecord* head = StackTrace_Head();
            const int32_t line = head ? head->line : -1;
            if (line < 1966) return;
            using namespace script;
            std::string call = "L" + Num(line);
            for (int i = 0; i < argc; ++i) {
                if (i == 1) {
                    call += std::string(" ") + (args[i]->GetStringText() ? args[i]->GetStringText() : "?");
                    continue;
                }
                const double d = ScriptValue_ToReal(*args[i]);
                std::string shown = Num(d);
                if (i == 2)
                    for (const auto& [name, v] : {std::pair{"b1", &var::btn_button1},
                                                  std::pair{"b2", &var::btn_button2},
                                                  std::pair{"b4", &var::btn_button4}})
                        if (Eq(d, Get(self, *v))) shown = name;
                call += " " + shown;
            }
            const double font = controllerstep::Call(self, "draw_get_font", {});
            call += " | " + (Eq(font, GetGlobal(var::font_small)) ? std::string("small") : Num(font));
            call += " h" + Num(controllerstep::Call(self, "draw_get_halign", {})) + " v" +
                    Num(controllerstep::Call(self, "draw_get_valign", {}));
            hintCalls += (hintCalls.empty() ? "" : " ; ") + call;
        });
    }
};

bool IsTableSprite(double sprite) {
    return sprite == game::sprite::s_popup_board_table || (sprite >= game::sprite::s_popup_board_lit_left &&
        sprite <= game::sprite::s_popup_board_dull_right);
}

// A text as "draw_text x y value | colour hH vV", a sprite as its call.
std::string Show(const hudtest::Statement& s) {
    std::string line = s.call.function;
    for (double n : s.call.numbers) line += " " + N(n);
    for (const std::string& t : s.call.texts) line += " \"" + t + "\"";
    if (s.call.function == "draw_text")
        line += " | " + Hex(s.call.colour) + " h" + N(s.call.halign) + " v" + N(s.call.valign);
    return line;
}

// ---------------------------------------------------------------------------
// The leaderboard's table

struct TableCase {
    const char* name;
    double ready, board, size, myPos, offset;  // size -1: the board's size is left unwritten
    double index = 0, appear = 0;
    const char* title = "";  // the board kind's name, menu text 0
    double error = 0;        // the console's failed-fetch flag
};

// The table waits with a grey line centred under the frame until the results
// are there (any value but 1 waits, and off the console a failed fetch waits
// too); then the rows of the chosen board, 13 apart from 27 below the stone
// plus the language's offset, rank and name left, points right, the own row
// white and the others grey. The arrows stand 4 pixels outside the board
// kind's name, lit while its row is the live cursor's.
TEST(HudPopupBoard, TheTableWaitsThenShowsTheChosenBoardsRows) {
    const TableCase cases[] = {
        {"waiting", 0, 0, 3, 1, 0},
        {"ready 2 still waits", 2, 0, 3, 1, 7},
        {"board 0, own row 1", 1, 0, 3, 1, 0},
        {"board 1, own row 0, offset 7", 1, 1, 2, 0, 7},
        {"board 2, ten rows, own the last", 1, 2, 10, 9, 0},
        {"not on the board", 1, 0, 2, -1, 0},
        {"empty board", 1, 1, 0, 0, 0},
        {"a fractional size draws the row below it", 1, 0, 1.5, 5, 0},
        {"cursor on row 1: dull arrows", 1, 0, 1, 0, 0, 1},
        {"sliding in: dull arrows", 0, 0, 1, 0, 0, 0, 1},
        {"a named board kind", 0, 0, 0, 0, 0, 0, 0, "Wm Wm"},
        {"a failed fetch off the console still waits", 0, 0, 2, 0, 0, 0, 0, "", 1},
    };
    const auto setUp = [](const TableCase& k) {
        return [k](CInstance* c) {
            using namespace script;
            FillBoards(c);
            Set(c, var::popup_stone_x, kX);
            Set(c, var::popup_stone_y_current, kY);
            Set(c, var::daily_results_ready, k.ready);
            SetGlobal(var::leaderboard_type, k.board);
            const int32_t b = int32_t(k.board);
            if (k.size >= 0) {
                Set(c, var::daily_size, k.size, b);
                Set(c, var::daily_my_pos, k.myPos, b);
            }
            Set(c, var::popup_leaderboard_offset, k.offset);
            Set(c, var::switch_results_error, k.error);
            SetGlobal(var::popup_index, k.index);
            Set(c, var::mm_popup_appear, k.appear);
            Value title;
            title->SetString(k.title);
            Write(c, var::popup_menu.slot, *title, 0);
        };
    };
    DrawCaseRun run;
    for (const TableCase& k : cases) {
        run.Add(
            k.name, kBoardKind, setUp(k),
            [&run, k](CInstance* c) {
                using namespace script;
                const double medium = GetGlobal(var::font_medium);
                const auto drawn = run.PopupStatements(c, [medium](const hudtest::Statement& s) {
                    if (s.call.function == "draw_sprite")
                        return !s.call.numbers.empty() && IsTableSprite(s.call.numbers[0]);
                    return s.call.function == "draw_text" && s.call.font == medium;
                });
                std::string line;
                for (const hudtest::Statement* s : drawn) line += (line.empty() ? "" : " / ") + Show(*s);
                // The name as the arrows' draw measured it: in the font then in force.
                double half = -1;
                if (!drawn.empty()) {
                    Value r;
                    const double was = controllerstep::Call(c, "draw_get_font", {});
                    Builtin(c, c, r, builtin::draw_set_font, drawn.front()->call.font);
                    half = BuiltinReal(c, c, builtin::round, BuiltinReal(c, c, builtin::string_width, k.title) * 0.5);
                    Builtin(c, c, r, builtin::draw_set_font, was);
                }
                return "H " + Num(half) + " : " + line;
            });
    }
    const std::map<std::string, std::string> lines = run.run.Run();

    for (const TableCase& k : cases) {
        const auto at = lines.find(k.name);
        if (at == lines.end()) continue;  // reported by Run
        const std::string& got = at->second;
        // H as measured in the child; an empty name measures nothing.
        const size_t colon = got.find(" : ");
        ASSERT_NE(colon, std::string::npos) << k.name << ": " << got;
        const double half = std::stod(got.substr(2, colon - 2));
        if (*k.title == 0) EXPECT_EQ(half, 0) << k.name;
        else EXPECT_GT(half, 0) << k.name;
        const bool lit = k.index == 0 && k.appear == 0;
        const std::string arrowY = N(kY + 160);
        std::string expected = "draw_sprite " + N(lit ? 3600 : 3601) + " 0 " + N(kX + 143 - half - 4) + " " + arrowY;
        expected += " / draw_sprite " + N(lit ? 3602 : 3603) + " 0 " + N(kX + 143 + half + 4) + " " + arrowY;
        expected += " / draw_sprite 3598 0 " + N(kX + 5) + " " + N(kY + 21);
        if (k.ready == 1) {
            const int32_t b = int32_t(k.board);
            for (int32_t i = 0; i < k.size; ++i) {
                const std::string colour = k.myPos == i ? "FFFFFF" : Hex(161 * 65536 + 162 * 256 + 164);
                const std::string y = N(kY + k.offset + 27 + 13 * i);
                expected += " / draw_text " + N(kX + 8) + " " + y + " " + N(RankOf(b, i)) + " | " + colour + " h0 v1";
                expected += " / draw_text " + N(kX + 47) + " " + y + " \"" + NameOf(b, i) + "\" | " + colour + " h0 v1";
                expected +=
                    " / draw_text " + N(kX + 282) + " " + y + " " + N(PointsOf(b, i)) + " | " + colour + " h2 v1";
            }
        } else {
            expected +=
                " / draw_text " + N(kX + 144) + " " + N(kY + k.offset + 79) + " \"[loading]...\" | A1A2A4 h1 v1";
        }
        EXPECT_EQ(got.substr(colon + 3), expected) << k.name;
    }
    // A board kind past the three boards, or below them (the game's cursor
    // stops at each end), reads past their sizes: the runtime's error.
    for (const TableCase& k : {TableCase{"a board kind past the boards", 1, 7, -1, 0, 0},
                               TableCase{"a negative board kind", 1, -2, -1, 0, 0}}) {
        SCOPED_TRACE(k.name);
        DrawCaseRun past;
        past.Add(k.name, kBoardKind, setUp(k), [](CInstance*) { return std::string(); });
        const std::string said = past.run.RunToItsError();
        EXPECT_NE(said.find("second index out of bounds request 0," + N(k.board) + " maximum size is 1"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("called from - tsl_Script_UIDraw"), std::string::npos) << said;
    }
}

// ---------------------------------------------------------------------------
// The hint row

struct HintCase {
    const char* name;
    double kind;
    double paused, mode, lock, appear, disappear;
    double content, index;  // -1: as the popup left it
    double console, menuGamepad, controller, keyboard;
    std::vector<std::string> hints;  // "form label glyph key a b c slot"
};

// The pause popup's row follows the players' devices while the menus take
// input, whatever its page; a main-menu popup's follows the menu's device
// once the stone stands still, locked or not, drops accept on the log's grid
// rows 0-2 and back on page 0, and packs the rest from slot 1. The labels are
// drawn by the hint itself, in the row's small font.
TEST(HudPopupBoard, TheHintRowFollowsTheKindOfPopupItsDevicesAndItsPage) {
    const std::vector<std::string> keys = {"[accept] b1 3445 22 40 18", "[back] b2 3448 23 41 19"};
    const std::vector<std::string> pads = {"[accept] b1 3469 22 40 18", "[back] b2 3472 23 41 19"};
    auto two = [](double form, const std::vector<std::string>& h) {
        return std::vector<std::string>{N(form) + " " + h[0] + " 1", N(form) + " " + h[1] + " 2"};
    };
    const HintCase cases[] = {
        {"pause, keys", kBoardKind, 1, 0, 0, 0, 0, -1, -1, 0, 0, 0, 1, two(1, keys)},
        {"pause, pad and keys", kBoardKind, 1, 0, 0, 0, 0, -1, -1, 0, 0, 1, 1, two(0, keys)},
        {"pause, pad alone", kBoardKind, 1, 0, 0, 0, 0, -1, -1, 0, 0, 1, 0, two(2, keys)},
        {"pause, controller flag 2", kBoardKind, 1, 0, 0, 0, 0, -1, -1, 0, 1, 2, 1, two(1, keys)},
        {"pause, another console", kBoardKind, 1, 0, 0, 0, 0, -1, -1, 1, 0, 1, 1, two(2, pads)},
        {"pause, page 0", kBoardKind, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, two(1, keys)},
        {"pause, locked", kBoardKind, 1, 0, 1, 0, 0, -1, -1, 0, 0, 0, 1, {}},
        {"pause, lock 2", kBoardKind, 1, 0, 2, 0, 0, -1, -1, 0, 0, 0, 1, {}},
        {"paused under a popup mode 2", kBoardKind, 1, 2, 1, 0, 0, -1, -1, 0, 0, 0, 1, two(1, keys)},
        {"menu, still, locked", kBoardKind, 0, 1, 1, 0, 0, -1, -1, 0, 0, 1, 1, two(1, keys)},
        {"menu, still, free, menu pad", kBoardKind, 0, 1, 0, 0, 0, -1, -1, 0, 1, 0, 0, two(0, keys)},
        {"menu, sliding in", kBoardKind, 0, 1, 0, 1, 0, -1, -1, 0, 0, 0, 1, {}},
        {"menu, sliding out", kBoardKind, 0, 1, 0, 0, 1, -1, -1, 0, 0, 0, 1, {}},
        {"menu, page 0", kBoardKind, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, {"1 " + keys[0] + " 1"}},
        {"menu, log grid row 0", kLogKind, 0, 1, 1, 0, 0, -1, 0, 0, 0, 0, 1, {"1 " + keys[1] + " 1"}},
        {"menu, log grid row 2", kLogKind, 0, 1, 1, 0, 0, -1, 2, 0, 1, 0, 1, {"0 " + keys[1] + " 1"}},
        {"menu, log category row 3", kLogKind, 0, 1, 1, 0, 0, -1, 3, 0, 0, 0, 1, two(1, keys)},
        {"menu, another console", kBoardKind, 0, 1, 1, 0, 0, -1, -1, 1, 1, 0, 1, two(2, pads)},
        {"menu, another console, log grid", kLogKind, 0, 1, 1, 0, 0, -1, 1, 1, 0, 0, 1, {"2 " + pads[1] + " 1"}},
    };
    DrawCaseRun run;
    for (const HintCase& k : cases) {
        run.Add(
            k.name, k.kind,
            [k](CInstance* c) {
                using namespace script;
                SetGlobal(var::paused, k.paused);
                Set(c, var::mm_popup_mode, k.mode);
                SetGlobal(var::menu_lock, k.lock);
                Set(c, var::mm_popup_appear, k.appear);
                Set(c, var::mm_popup_disappear, k.disappear);
                if (k.content >= 0) SetGlobal(var::popup_content, k.content);
                if (k.index >= 0) SetGlobal(var::popup_index, k.index);
                SetGlobal(var::os_console, k.console);
                SetGlobal(var::menu_gamepad, k.menuGamepad);
                Set(c, var::popup_use_controller, k.controller);
                Set(c, var::popup_use_keyboard, k.keyboard);
            },
            [&run](CInstance* c) {
                using namespace script;
                // The labels the hints drew, white, in the row's font.
                const double small = GetGlobal(var::font_small);
                std::string labels;
                for (const hudtest::Statement* s : run.PopupStatements(c, [small](const hudtest::Statement& s) {
                         return s.line >= 1966 && s.call.function == "draw_text" && s.call.font == small &&
                                Hex(s.call.colour) == "FFFFFF";
                     }))
                    labels += " " + (s->call.texts.empty() ? std::string("?") : s->call.texts.front());
                return "calls " + run.hintCalls + " : drawn" + labels;
            });
    }
    const std::map<std::string, std::string> lines = run.run.Run();

    for (const HintCase& k : cases) {
        const auto at = lines.find(k.name);
        if (at == lines.end()) continue;  // reported by Run
        std::string calls, labels;
        for (const std::string& h : k.hints) {
            calls += (calls.empty() ? "" : " ; ") + std::string("L1966 ") + h + " | small h0 v1";
            labels += " " + h.substr(h.find('['), h.find(']') - h.find('[') + 1);
        }
        EXPECT_EQ(at->second, "calls " + calls + " : drawn" + labels) << k.name;
    }
}

}  // namespace popupboardtest
