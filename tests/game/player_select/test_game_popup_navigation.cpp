// The popup's cursor through the real controller in the main menu: rows,
// columns, the log's grid, pages and categories, the boards' kinds, the
// paging of long log texts and the repeat of the page keys.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/game/hud/PopupCaseSupport.h"

namespace popupnav {

namespace var = game::var;
using popupcase::Axes;
using popupcase::Case;
using popupcase::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr double kKeys = 1, kPads = 2, kLog = 3, kBoards = 6;

// Where the cursor is: row, column, page, category.
std::string Cursor() {
    return Num(GetGlobal(var::popup_index)) + "," + Num(GetGlobal(var::popup_h_index)) + " p" +
           Num(GetGlobal(var::collectibles_page_current)) + " c" + Num(GetGlobal(var::popup_collectibles_index));
}
// What the log shows.
std::string Shown(CInstance* c) {
    return "pos " + Num(Get(c, var::log_position)) + " st " + Num(Get(c, var::collectible_state)) + " set " +
           Num(Get(c, var::log_text_set));
}


// The log with three pages in every category, the cursor as given, the text laid out.
void Log(CInstance* c, double row, double column, double page, double category) {
    for (int32_t i = 0; i < 7; ++i) Set(c, var::collectibles_pages, 3, i);
    Set(c, var::popup_menu_index_count, 4);
    SetGlobal(var::popup_index, row);
    SetGlobal(var::popup_h_index, column);
    SetGlobal(var::collectibles_page_current, page);
    SetGlobal(var::popup_collectibles_index, category);
    Set(c, var::log_position, -7);
    Set(c, var::collectible_state, -7);
    Set(c, var::log_text_set, 1);
}

// A one-step case: the popup of `kind` set up, one input, the cursor, what the log shows and the calls after it.
Case Move(const std::string& name, double kind, std::function<void(CInstance*)> setUp, double x, double y) {
    Case k;
    k.name = name;
    k.kind = kind;
    k.setUp = std::move(setUp);
    k.press = [x, y](int32_t, CInstance* c) { Axes(c, x, y); };
    k.read = [kind](int32_t, CInstance* c, const std::string& calls) {
        return Cursor() + (kind == kLog ? " " + Shown(c) : "") + " | " + calls;
    };
    return k;
}

TEST(GamePopupNavigation, MovesTheCursorByKindRowAndColumn) {
    popupcase::PopupCaseRun run;
    struct Row {
        const char* name;
        double kind, row, column, page, category, x, y;
        const char* want;
    };
    // clang-format off
    const Row rows[] = {
        // The gamepad controls have one row: nothing moves and nothing sounds.
        {"pads down", kPads, 0, 0, 0, 0, 0, 1, "0,0 p0 c0 | "},
        {"pads up", kPads, 0, 0, 0, 0, 0, -1, "0,0 p0 c0 | "},
        // The log's grid: a row picks the entry under the cursor and lays its text out again.
        {"grid down", kLog, 0, 1, 0, 2, 0, 1, "1,1 p0 c2 pos 5 st 1131 set 0 | s178 pick(2,5) strings(2,5)"},
        {"grid up page 1", kLog, 2, 3, 1, 4, 0, -1, "1,3 p1 c4 pos 19 st -1 set 0 | s178 pick(4,19) strings(4,19)"},
        {"grid up on row 0", kLog, 0, 2, 2, 1, 0, -1, "0,2 p2 c1 pos 26 st 1130 set 0 | pick(1,26) strings(1,26)"},
        // Onto the category row: the category's general page, the text kept as laid out.
        {"down to category", kLog, 2, 1, 0, 5, 0, 1, "3,1 p0 c5 pos -7 st 1126 set 1 | s178 general(5)"},
        {"down to back", kLog, 3, 1, 0, 5, 0, 1, "4,1 p0 c5 pos -7 st -1 set 0 | s178"},
        {"down on back", kLog, 4, 1, 0, 5, 0, 1, "4,1 p0 c5 pos -7 st -1 set 0 | "},
        // Columns, and past the edge column the next or previous page.
        {"grid right", kLog, 1, 0, 0, 3, 1, 0, "1,1 p0 c3 pos 5 st 1132 set 0 | s178 pick(3,5) strings(3,5)"},
        {"right of column 3", kLog, 1, 3, 0, 3, 1, 0, "1,0 p1 c3 pos 16 st 1132 set 0 | s178 pick(3,16) strings(3,16)"},
        {"right on last page", kLog, 2, 3, 2, 3, 1, 0, "2,3 p2 c3 pos 35 st 1132 set 0 | pick(3,35) strings(3,35)"},
        {"left of column 0", kLog, 0, 0, 2, 6, -1, 0, "0,3 p1 c6 pos 15 st -1 set 0 | s178 pick(6,15) strings(6,15)"},
        {"left on first page", kLog, 0, 0, 0, 6, -1, 0, "0,0 p0 c6 pos 0 st 1134 set 0 | pick(6,0) strings(6,0)"},
        // The category row cycles seven categories; the page goes back to 0, the column stays.
        {"category right", kLog, 3, 2, 2, 2, 1, 0, "3,2 p0 c3 pos -7 st 1124 set 0 | content s180 general(3)"},
        {"category right of 6", kLog, 3, 2, 1, 6, 1, 0, "3,2 p0 c0 pos -7 st 1121 set 0 | content s180 general(0)"},
        {"category left of 0", kLog, 3, 1, 1, 0, -1, 0, "3,1 p0 c6 pos -7 st 1127 set 0 | content s180 general(6)"},
        {"category left", kLog, 3, 1, 0, 4, -1, 0, "3,1 p0 c3 pos -7 st 1124 set 0 | content s180 general(3)"},
        {"right on back", kLog, 4, 1, 1, 4, 1, 0, "4,1 p1 c4 pos -7 st -1 set 0 | "},
        {"left on back", kLog, 4, 1, 1, 4, -1, 0, "4,1 p1 c4 pos -7 st -1 set 0 | "},
        // The keyboard controls: rows 1 to 4 have two columns, row 0 lies left, rows 5 on right.
        {"keys down to 5", kKeys, 4, 0, 0, 0, 0, 1, "5,1 p0 c0 | s178"},
        {"keys up to 0", kKeys, 1, 1, 0, 0, 0, -1, "0,0 p0 c0 | s178"},
        {"keys down in columns", kKeys, 2, 1, 0, 0, 0, 1, "3,1 p0 c0 | s178"},
        {"keys down on back", kKeys, 7, 1, 0, 0, 0, 1, "7,1 p0 c0 | "},
        {"keys right", kKeys, 2, 0, 0, 0, 1, 0, "2,1 p0 c0 | s178"},
        {"keys right in column 1", kKeys, 2, 1, 0, 0, 1, 0, "2,1 p0 c0 | "},
        {"keys left", kKeys, 4, 1, 0, 0, -1, 0, "4,0 p0 c0 | s178"},
        {"keys right on row 0", kKeys, 0, 0, 0, 0, 1, 0, "0,0 p0 c0 | "},
        {"keys left on row 5", kKeys, 5, 1, 0, 0, -1, 0, "5,1 p0 c0 | "},
    };
    // clang-format on
    for (const Row& r : rows) {
        const double row = r.row, column = r.column, page = r.page, category = r.category, kind = r.kind;
        run.cases.push_back(Move(r.name, r.kind, [=](CInstance* c) {
            Log(c, row, column, page, category);
            if (kind == kKeys) Set(c, var::popup_menu_index_count, 7);
            if (kind == kPads) Set(c, var::popup_menu_index_count, 0);
        }, r.x, r.y));
    }
    // The boards: right from the last kind gives the first and left from the first the last; "back" takes neither.
    struct Board {
        const char* name;
        double row, board, x;
        const char* want;
    };
    const Board boards[] = {
        {"board right", 0, 0, 1, "1 | content s180 board"},
        {"board right of max", 0, 2, 1, "0 | content s180 board"},
        {"board left of 0", 0, 0, -1, "2 | content s180 board"},
        {"board left on back", 1, 1, -1, "1 | "},
        {"board right on back", 1, 1, 1, "1 | "},
    };
    for (const Board& b : boards) {
        Case k;
        k.name = b.name;
        k.kind = kBoards;
        const double row = b.row, board = b.board, x = b.x;
        k.setUp = [=](CInstance* c) {
            Set(c, var::popup_menu_index_count, 1);
            SetGlobal(var::popup_index, row);
            SetGlobal(var::leaderboard_popup, board);
            SetGlobal(var::leaderboard_popup_max, 2);
        };
        k.press = [x](int32_t, CInstance* c) { Axes(c, x, 0); };
        k.read = [](int32_t, CInstance*, const std::string& calls) {
            return Num(GetGlobal(var::leaderboard_popup)) + " | " + calls;
        };
        run.cases.push_back(k);
    }
    // Inputs given together all act, in order: a figure's down, then the keyboard's up.
    Case both = Move("down and up", kLog, [](CInstance* c) { Log(c, 1, 1, 0, 0); }, 0, -1);
    both.press = [](int32_t, CInstance* c) {
        Axes(c, 0, -1);
        Set(popupcase::Figure(2), var::yaxis, 1);
    };
    run.cases.push_back(both);
    // A figure's direction alone moves the cursor; a direction waiting for its repeat does not.
    Case figure = Move("figure right", kKeys, [](CInstance* c) { Set(c, var::popup_menu_index_count, 7); }, 0, 0);
    figure.setUp = [](CInstance* c) {
        Set(c, var::popup_menu_index_count, 7);
        SetGlobal(var::popup_index, 3);
    };
    figure.press = [](int32_t, CInstance* c) {
        Axes(c, 0, 0);
        Set(popupcase::Figure(3), var::xaxis, 0.6);
    };
    run.cases.push_back(figure);
    Case held = Move("held down", kKeys, [](CInstance* c) { Set(c, var::popup_menu_index_count, 7); }, 0, 1);
    held.press = [](int32_t, CInstance* c) {
        Axes(c, 0, 1);
        Set(c, var::switch_menu_item, 0);
    };
    run.cases.push_back(held);

    const auto lines = run.Run();
    for (const Row& r : rows) EXPECT_EQ(lines.count(r.name) ? lines.at(r.name) : "none", r.want) << r.name;
    for (const Board& b : boards) EXPECT_EQ(lines.count(b.name) ? lines.at(b.name) : "none", b.want) << b.name;
    EXPECT_EQ(lines.at("down and up"),
              "1,1 p0 c0 pos 5 st 1129 set 0 | s178 pick(0,9) strings(0,9) s178 pick(0,5) strings(0,5)");
    EXPECT_EQ(lines.at("figure right"), "3,1 p0 c0 | s178");
    EXPECT_EQ(lines.at("held down"), "0,0 p0 c0 | ");
}

// Long log texts in the languages whose lines do not wrap: the dismiss input
// shows the next part, the last part ends at the text's foot, then page 0.
TEST(GamePopupNavigation, PagesLongLogTextsAndTurnsLogPagesWithThePageKeys) {
    popupcase::PopupCaseRun run;
    const auto text = [](double language, double kind, double set, double pages, bool figure) {
        Case k;
        k.kind = kind;
        k.steps = 3;
        k.setUp = [=](CInstance* c) {
            Log(c, 1, 1, 0, 0);
            SetGlobal(var::lan_number, language);
            Set(c, var::log_text_set, set);
            Set(c, var::log_text_pages, pages);
            Set(c, var::log_text_size, 300);
            Set(c, var::log_text_current_page, 0);
            Set(c, var::log_text_page_offset, -99);
        };
        k.press = [figure](int32_t, CInstance* c) {
            Axes(c, 0, 0);
            if (figure)
                Set(popupcase::Figure(1), var::key_dismis0, 1);
            else
                Set(c, var::key_dismis2, 1);
        };
        k.read = [](int32_t, CInstance* c, const std::string& calls) {
            return Num(Get(c, var::log_text_current_page)) + " " + Num(Get(c, var::log_text_page_offset)) + " " +
                   calls;
        };
        return k;
    };
    struct Row {
        const char* name;
        double language, kind, set, pages;
        bool figure;
        const char* want;
    };
    const Row rows[] = {
        {"chinese", 6, kLog, 1, 2, false, "1 38 s178 ; 2 182 s178 ; 0 -4 s179"},
        {"korean", 9, kLog, 1, 2, true, "1 38 s178 ; 2 182 s178 ; 0 -4 s179"},
        {"japanese one page more", 10, kLog, 1, 1, false, "1 182 s178 ; 0 -4 s179 ; 1 182 s178"},
        {"english", 0, kLog, 1, 2, false, "0 -99  ; 0 -99  ; 0 -99 "},
        {"other language", 7, kLog, 1, 2, false, "0 -99  ; 0 -99  ; 0 -99 "},
        {"text not laid out", 6, kLog, 0, 2, false, "0 -99  ; 0 -99  ; 0 -99 "},
        {"text fits", 6, kLog, 1, 0, false, "0 -99  ; 0 -99  ; 0 -99 "},
        {"other popup", 6, kKeys, 1, 2, false, "0 -99  ; 0 -99  ; 0 -99 "},
    };
    for (const Row& r : rows) {
        Case k = text(r.language, r.kind, r.set, r.pages, r.figure);
        k.name = r.name;
        run.cases.push_back(k);
    }
    // The page keys keep row and column; on rows 3 and 4 they pick nothing.
    struct Page {
        const char* name;
        double kind, row, page, sign, latch;
        bool figure;
        const char* want;
    };
    const Page pages[] = {
        {"page right", kLog, 1, 0, 1, 1, false, "1,2 p1 c4 pos 18 st -1 set 0 | s178 pick(4,18) strings(4,18)"},
        {"page left by a figure", kLog, 0, 2, -1, 1, true, "0,2 p1 c4 pos 14 st -1 set 0 | s178 pick(4,14) strings(4,14)"},
        {"page right on the category row", kLog, 3, 1, 1, 1, false, "3,2 p2 c4 pos -7 st -7 set 0 | s178"},
        {"page left on back", kLog, 4, 1, -1, 1, true, "4,2 p0 c4 pos -7 st -7 set 0 | s178"},
        {"page right on the last page", kLog, 2, 2, 1, 1, false, "2,2 p2 c4 pos 34 st -1 set 0 | pick(4,34) strings(4,34)"},
        {"page left on the first page", kLog, 4, 0, -1, 1, false, "4,2 p0 c4 pos -7 st -7 set 0 | "},
        {"page right while latched", kLog, 1, 0, 1, 0, false, "1,2 p0 c4 pos -7 st -7 set 1 | "},
        {"page right in the keys", kKeys, 1, 0, 1, 1, false, "1,2 p0 c4 | "},
    };
    for (const Page& p : pages) {
        Case k;
        k.name = p.name;
        k.kind = p.kind;
        const double row = p.row, page = p.page, sign = p.sign, latch = p.latch, kind = p.kind;
        const bool figure = p.figure;
        k.setUp = [=](CInstance* c) {
            Log(c, row, 2, page, 4);
            if (kind == kKeys) Set(c, var::popup_menu_index_count, 7);
        };
        k.press = [=](int32_t, CInstance* c) {
            Axes(c, 0, 0);
            Set(c, var::switch_log_page, latch);
            const VariableRefEntry& own = sign > 0 ? var::key_page_right : var::key_page_left;
            const VariableRefEntry& theirs = sign > 0 ? var::key_page_right0 : var::key_page_left0;
            if (figure)
                Set(popupcase::Figure(0), theirs, 1);
            else
                Set(c, own, 1);
        };
        k.read = [kind](int32_t, CInstance* c, const std::string& calls) {
            return Cursor() + (kind == kLog ? " " + Shown(c) : "") + " | " + calls;
        };
        run.cases.push_back(k);
    }
    const auto lines = run.Run();
    for (const Row& r : rows) EXPECT_EQ(lines.count(r.name) ? lines.at(r.name) : "none", r.want) << r.name;
    for (const Page& p : pages) EXPECT_EQ(lines.count(p.name) ? lines.at(p.name) : "none", p.want) << p.name;
}

// A page button held on a pad turns one page at once and one more each time
// the controller's alarm 3 runs out (round(0.6 x qf_speed) steps at dtr 1);
// letting go arms the latch again at once. Any popup's page input arms the alarm.
TEST(GamePopupNavigation, AHeldPageButtonRepeatsOnTheControllersAlarm) {
    popupcase::PopupCaseRun run;
    const auto holding = [](int32_t k) { return k < 80 || (k >= 82 && k < 84); };
    Case log;
    log.name = "held";
    log.kind = kLog;
    log.steps = 90;
    log.setUp = [](CInstance* c) {
        Log(c, 3, 0, 0, 1);
        for (int32_t i = 0; i < 7; ++i) Set(c, var::collectibles_pages, 10, i);
        Set(c, var::switch_log_page, 1);
    };
    log.press = [holding](int32_t k, CInstance*) {
        Set(popupcase::Figure(2), var::key_page_right0, holding(k) ? 1 : 0);
    };
    log.read = [](int32_t k, CInstance* c, const std::string& calls) {
        if (calls.empty()) return std::string();
        return Num(k) + ":p" + Num(GetGlobal(var::collectibles_page_current)) + " alarm " +
               Num(Get(c, var::delta_alarm, 3)) + " latch " + Num(Get(c, var::switch_log_page));
    };
    run.cases.push_back(log);
    Case keys;
    keys.name = "keys";
    keys.kind = kKeys;
    keys.steps = 2;
    keys.setUp = [](CInstance* c) {
        Set(c, var::switch_log_page, 1);
        Set(c, var::delta_alarm, -1, 3);
    };
    keys.press = [](int32_t k, CInstance* c) { Set(c, var::key_page_left, k == 0 ? 1 : 0); };
    keys.read = [](int32_t, CInstance* c, const std::string&) {
        return "latch " + Num(Get(c, var::switch_log_page)) + " alarm " + Num(Get(c, var::delta_alarm, 3));
    };
    run.cases.push_back(keys);
    const auto lines = run.Run();
    EXPECT_EQ(lines.at("held"), "0:p1 alarm 36 latch 0 ; 36:p2 alarm 36 latch 0 ; 72:p3 alarm 36 latch 0 ; "
                                "82:p4 alarm 36 latch 0");
    EXPECT_EQ(lines.at("keys"), "latch 0 alarm 36 ; latch 1 alarm 35");
}

}  // namespace popupnav
