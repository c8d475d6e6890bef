// The pause page's player columns, drawn by the real controller in a level
// entered through the real start-up: each case sets what the columns read on
// the controller, the players and the globals, runs them from within the
// controller's GUI draw and reads the draws they made with the draw state in
// force. The header texts are their keys' names in brackets, so a line shows
// which key went where; icons are the inventory icon table's, heroes what the game's own look-ups give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/GameMediaRefs.h"
#include "game/hud/HudParts.h"
#include "game/settings/LanguageLayout.h"
#include "tests/game/hud/HudSupport.h"
#include "tests/game/run/PausePopupSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace columnstest {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using hudtest::N;
using runstatetest::LevelRun;

constexpr int32_t kFirstCase = 5;  // the level is entered at frame 3
constexpr double kX = 98, kY = 30;  // the stone's corner in the cases
// The stone's corner the expected lines are built for.
double g_x = kX, g_y = kY;
// Another corner for the expected lines while it lives.
struct StoneAt {
    StoneAt(double x, double y) {
        g_x = x;
        g_y = y;
    }
    ~StoneAt() {
        g_x = kX;
        g_y = kY;
    }
    StoneAt(const StoneAt&) = delete;
    StoneAt& operator=(const StoneAt&) = delete;
};
constexpr int32_t kFontOnEntry = 1;
constexpr double kColourOnEntry = 0x123456;
const std::string kOnEntry = "123456 a1 f1 h2 v2";  // what the cases leave before the columns

constexpr double Rgb(int32_t r, int32_t g, int32_t b) { return r | (g << 8) | (b << 16); }
std::string Hex(double colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", uint32_t(colour));
    return text;
}
const double kSlotColours[4] = {Rgb(219, 52, 92), Rgb(68, 143, 212), Rgb(129, 196, 63), Rgb(226, 200, 53)};
const std::string kVeilColour = Hex(Rgb(105, 104, 94));

// The inventory icon of an item (0-76) or an artefact (1000-1074), as the
// table of icons gives it: runs of ids whose icons step by 4 from the run's first.
struct IconRun {
    int32_t first, last, icon;
};
constexpr IconRun kIconRuns[] = {
    {0, 4, game::sprite::s_coupon_icon},
    {5, 5, game::sprite::s_compass_icon},
    {6, 17, game::sprite::s_reinforced_ammo_icon},
    {18, 52, game::sprite::s_training_book_icon},
    {53, 76, game::sprite::s_ruby_icon},
    {1000, 1015, game::sprite::s_poison_spearhead_icon},
    {1016, 1016, game::sprite::s_cracked_clock_icon},
    {1017, 1017, game::sprite::s_grappling_hook_icon},
    {1018, 1018, game::sprite::s_trap_icon},
    {1019, 1021, game::sprite::s_toy_gun_icon},
    {1022, 1025, game::sprite::s_bogy_bone_icon},
    {1026, 1026, game::sprite::s_empty_box_icon},
    {1027, 1027, game::sprite::s_token_icon},
    {1028, 1029, game::sprite::s_ice_cube_icon},
    {1030, 1056, game::sprite::s_bait_icon},
    {1057, 1062, game::sprite::s_anomaly_icon},
    {1063, 1070, game::sprite::s_radioactive_donut_icon},
    {1071, 1074, game::sprite::s_pocket_ghost_icon},
};
double Icon(int32_t id) {
    for (const IconRun& r : kIconRuns)
        if (id >= r.first && id <= r.last) return r.icon + 4 * (id - r.first);
    ADD_FAILURE() << "no icon for id " << id;
    return 0;
}
// The built-in heroes' standing and dead sprites by skin, as the game's look-ups give them.
constexpr double kStanding[4] = {game::sprite::s_duck_idle, game::sprite::s_platypus_idle,
                                 game::sprite::s_bluebird_idle, game::sprite::s_chicken_idle},
                 kDeadHero[4] = {732, 743, 754, 765};

// Player number n's k-th entry in the grids: item 20n + k, artefact
// 1000 + 20n + k, for 20 entries (15 for number 3, where the ids end).
int32_t Held(int32_t n) { return n < 3 ? 20 : 15; }
double ItemIcon(int32_t n, int32_t k) { return Icon(20 * n + k); }
double ArtefactIcon(int32_t n, int32_t k) { return Icon(1000 + 20 * n + k); }

// The layout values by language group.
struct Layout {
    double language;
    int32_t medium, small;
    double charY, nameY, killX, killY;
    const char* colon;
    double itemsY, artefactsY, itemY, arrowY;
    double selectionY, nameArrow, lineDist, nameBox1, nameBox2, nameTextY, desBox1, desBox2, desTextY;
    double disableY, selectFrame;
};
constexpr Layout kDefault{0, 2, 0, 54, 42, 36, 54, ": ", 67, 99, 87, 82, 77, 75, 32, 64, 74, 64, 193, 203, 193, 42, 3531};
constexpr Layout kChinese{6, 5, 5, 49, 44, 69, 44, ":", 62, 97, 85, 79, 74, 72, 35, 56, 71, 59, 192, 205, 194, 36, 3527};
constexpr Layout kKorean{9, 5, 5, 49, 43, 52, 44, ":", 62, 97, 85, 79, 74, 72, 35, 56, 71, 59, 192, 205, 194, 36, 3527};
constexpr Layout kJapanese{10, 5, 5, 49, 43, 52, 44, ":", 62, 97, 85, 79, 74, 72, 35, 56, 71, 59, 192, 205, 194, 36, 3527};

void UseLanguage(CInstance* c, const Layout& l) {
    script::SetGlobal(var::lan_number, l.language);
    settings::ApplyLanguageLayout(c);
}

void KeyTexts(CInstance* c) {
    using namespace script;
    Value map, r;
    ReadGlobal(var::lan_map.slot, *map);
    for (const char* key : {"player", "player_short", "enemies_killed", "items", "artefacts"}) {
        const std::string text = std::string("[") + key + "]";
        Builtin(c, c, r, builtin::ds_map_set, map, key, text.c_str());
    }
}

void SetText(CInstance* c, const VariableRefEntry& v, const std::string& text) {
    script::Write(c, v.slot, script::Value(text.c_str()).Get());
}

// Column j's row of the pause data.
void PauseRow(CInstance* c, int32_t j, double player, double firstItem, double firstArtefact) {
    using namespace script;
    Set(c, var::pause_player, player, Element(j, 0));
    Set(c, var::pause_player, firstItem, Element(j, 1));
    Set(c, var::pause_player, firstArtefact, Element(j, 2));
}

// Player number n holds `items` items and `artefacts` artefacts.
void Holds(int32_t n, double items, double artefacts) {
    script::SetGlobal(var::list_items_found, items, n);
    script::SetGlobal(var::artefacts_found, artefacts, n);
}

// What every case starts from: the stone at (98, 30), English, a column for
// each player of the level in slot order with its rows at their starts, the
// window the pause gives for that many players, 10 + n kills, nothing held
// (the grids hold each player's entries all the same), the cursor on the
// menu's entries, no column chosen.
void Base(CInstance* c, LevelRun& run) {
    using namespace script;
    UseLanguage(c, kDefault);
    Set(c, var::popup_stone_x, kX);
    Set(c, var::popup_stone_y_current, kY);
    int32_t columns = 0;
    for (int32_t slot = 0; slot < 4; ++slot)
        if (CInstance* p = run.PlayerIn(slot)) PauseRow(c, columns++, p->id, 0, 0);
    SetGlobal(var::players, columns);
    Set(c, var::pause_max_items, columns > 1 ? 6 : 13);
    const double items = GetGlobal(var::list_items_grid), artefacts = GetGlobal(var::artefacts_grid);
    for (int32_t n = 0; n < 4; ++n) {
        SetGlobal(var::killed_enemies_counter, 10 + n, n);
        Holds(n, 0, 0);
        for (int32_t k = 0; k < Held(n); ++k) {
            controllerstep::Call(c, "ds_grid_set", {items, double(n), double(k), 20.0 * n + k});
            controllerstep::Call(c, "ds_grid_set", {artefacts, double(n), double(k), 1000.0 + 20 * n + k});
        }
    }
    SetGlobal(var::popup_index, 2);
    SetGlobal(var::popup_h_index, 0);
    SetGlobal(var::popup_v_index, 0);
    for (int32_t k = 0; k < 4; ++k) SetGlobal(var::popup_h2_index, 0, k);
    Set(c, var::pause_index_depth, 0);
    Set(c, var::pause_player_select, 0);
    SetText(c, var::menu_i_name, "Name");
    SetText(c, var::menu_i_des, "What it does");
}

// What the running level gets back after a case: its players as they were,
// nothing held, English.
void Restore(CInstance* c, LevelRun& run) {
    using namespace script;
    int32_t count = 0;
    for (int32_t slot = 0; slot < 4; ++slot) {
        CInstance* p = run.PlayerIn(slot);
        if (!p) continue;
        ++count;
        Set(p, var::player_number, slot);
        Set(p, var::player_lives, 1);
        Set(p, var::skin, slot);
    }
    for (int32_t n = 0; n < 4; ++n) Holds(n, 0, 0);
    SetGlobal(var::players, count);
    UseLanguage(c, kDefault);
}

struct Case {
    std::string name;
    std::function<void(CInstance* c, LevelRun& run)> set;
};
// A case's lines: "widths <name> <description>" (the two texts in the small
// font), the columns' draws, "after <draw state>".
using CaseLines = std::map<std::string, std::vector<std::string>>;

using hudtest::Lines;

// The draws of one call of the columns, made from within the controller's GUI draw.
void DrawColumns(CInstance* c, gameharness::GameHarness& harness) {
    using namespace script;
    Value r, name, description;
    Builtin(c, c, r, builtin::draw_set_font, GetGlobal(var::font_small));
    Read(c, var::menu_i_name.slot, *name);
    Read(c, var::menu_i_des.slot, *description);
    harness.Report("widths " + Num(BuiltinReal(c, c, builtin::string_width, name)) + " " +
                   Num(BuiltinReal(c, c, builtin::string_width, description)));
    Builtin(c, c, r, builtin::draw_set_font, kFontOnEntry);
    Builtin(c, c, r, builtin::draw_set_colour, kColourOnEntry);
    Builtin(c, c, r, builtin::draw_set_alpha, 1);
    Builtin(c, c, r, builtin::draw_set_halign, 2);
    Builtin(c, c, r, builtin::draw_set_valign, 2);
    const size_t from = harness.draws.size();
    hud::PauseColumns(c, c);
    for (size_t d = from; d < harness.draws.size(); ++d) harness.Report(hudtest::Describe(harness.draws[d]));
    harness.Report("after " + hudtest::DrawStateNow());
}

// Runs the cases one a frame, each in the frame's GUI draw.
CaseLines RunCases(LevelRun& run, const std::vector<Case>& cases) {
    run.level.countdown = 0;
    run.harness.WatchEvent(game::event::o_MainController_Draw_64, [&run, &cases](CInstance* c, CInstance*) {
        const int32_t k = run.harness.FramesStarted() - 1 - kFirstCase;
        if (k == int32_t(cases.size())) run.harness.FinishAfterThisFrame();
        if (k < 0 || k >= int32_t(cases.size())) return;
        run.harness.Report("case " + cases[size_t(k)].name);
        KeyTexts(c);
        Base(c, run);
        cases[size_t(k)].set(c, run);
        DrawColumns(c, run.harness);
        Restore(c, run);
    });
    const std::string report = run.Run(kFirstCase + int32_t(cases.size()) + 3);
    CaseLines byCase;
    std::vector<std::string>* current = nullptr;
    for (const std::string& line : Lines(report)) {
        if (line.rfind("case ", 0) == 0)
            current = &byCase[line.substr(5)];
        else if (current)
            current->push_back(line);
        else
            ADD_FAILURE() << "before any case: " << line;
    }
    EXPECT_EQ(byCase.size(), cases.size()) << report;
    return byCase;
}

std::string Joined(const std::vector<std::string>& lines, size_t from = 0) {
    std::string text;
    for (size_t k = from; k < lines.size(); ++k) text += lines[k] + "\n";
    return text;
}

// The two widths a case measured (its first line).
void Widths(const std::vector<std::string>& lines, double& name, double& description) {
    name = description = -1;
    if (lines.empty() || std::sscanf(lines[0].c_str(), "widths %lf %lf", &name, &description) != 2)
        ADD_FAILURE() << "no widths";
}

// --- Expected lines

std::string Small(const Layout& l, double halign = 0) {
    return "FFFFFF a1 f" + N(l.small) + " h" + N(halign) + " v0";
}

struct Column {
    int32_t j = 0;         // the column
    double hero = 730;     // the hero sprite expected
    std::string incoming;  // the draw state the hero is drawn in
    std::string label;     // the label expected and its colour
    std::string labelColour;
    double kills = 10, items = 0, artefacts = 0;
};

// A column's hero, label and three text lines.
std::string Header(const Layout& l, const Column& k) {
    const double x = g_x + 141 * k.j;
    return "draw_sprite " + N(k.hero) + " 0 " + N(x + 20) + " " + N(g_y + l.charY) + " | " + k.incoming + "\n" +
           "draw_text " + N(x + 36) + " " + N(g_y + l.nameY) + " \"" + k.label + "\" | " + k.labelColour + " a1 f" +
           N(l.medium) + " h0 v0\n" + "draw_text " + N(x + l.killX) + " " + N(g_y + l.killY) +
           " \"[enemies_killed]" + l.colon + N(k.kills) + "\" | " + Small(l) + "\n" + "draw_text " + N(x + 15) +
           " " + N(g_y + l.itemsY) + " \"[items] (" + N(k.items) + "):\" | " + Small(l) + "\n" + "draw_text " +
           N(x + 15) + " " + N(g_y + l.artefactsY) + " \"[artefacts] (" + N(k.artefacts) + "):\" | " + Small(l) +
           "\n";
}

// The usual label of player n: the language's word and the digit, in its colour.
Column Player(const Layout& l, int32_t j, int32_t n, std::string incoming) {
    Column k;
    k.j = j;
    k.hero = kStanding[n];
    k.incoming = std::move(incoming);
    k.label = std::string(l.language == 9 || l.language == 10 ? "[player_short]" : "[player]") + std::to_string(n + 1);
    k.labelColour = Hex(kSlotColours[n]);
    k.kills = 10 + n;
    return k;
}

std::string Sprite(double sprite, double x, double y, const std::string& state) {
    return "draw_sprite " + N(sprite) + " 0 " + N(x) + " " + N(y) + " | " + state + "\n";
}

// The cursor on slot h of row r moved right by `shift`, with the texts'
// half widths, drawn after `before`.
std::string Cursor(const Layout& l, double h, double r, double shift, double nameWidth, double desWidth,
                   const std::string& name, const std::string& des, const std::string& before) {
    const double cx = g_x + 25 + 20 * h + shift, down = r * l.lineDist;
    const double w = std::ceil(nameWidth / 2) + 3, d = std::ceil(desWidth / 2) + 4;
    const std::string black = "000000 a1 f" + N(l.small) + " h0 v0";
    return Sprite(game::sprite::s_pause_columns_cursor_frame, g_x + 15 + 20 * h + shift, g_y + l.selectionY + down,
                  before) +
           Sprite(game::sprite::s_pause_columns_pointer, cx, g_y + l.nameArrow + down, before) + "draw_rectangle " +
           N(cx - w) + " " + N(g_y + l.nameBox1 + down) + " " + N(cx + w - 1) + " " + N(g_y + l.nameBox2 + down) +
           " 0 | " + black + "\n" + "draw_rectangle " + N(240 - d) + " " + N(g_y + l.desBox1) + " " + N(240 + d - 1) +
           " " + N(g_y + l.desBox2) + " 0 | " + black + "\n" + "draw_text " + N(cx) + " " +
           N(g_y + l.nameTextY + down) + " \"" + name + "\" | " + Small(l, 1) + "\n" + "draw_text 240 " +
           N(g_y + l.desTextY) + " \"" + des + "\" | " + Small(l, 1) + "\n";
}

// ---------------------------------------------------------------------------
// The header

struct HeaderCase {
    const Layout* layout;
    int32_t n;     // the player's number
    double skin;   // 0-3
    double lives;
};

// The label is "player" and the digit of the player's number in its colour
// ("player_short" in Korean and Japanese); a number of no slot shows a blank
// in the colour the draw had. The hero stands while the player has lives
// left, lies dead at none or fewer, and is drawn in the state the columns
// found; the texts and the kill line's separator follow the language's
// layout, and counts are the player number's.
TEST(HudPauseColumns, TheHeaderNamesThePlayerInItsColourAndLanguage) {
    const Layout* layouts[] = {&kDefault, &kChinese, &kKorean, &kJapanese};
    const double lives[] = {1, 0.5, 0, -1, 3};
    std::vector<HeaderCase> table;
    int32_t k = 0;
    for (const Layout* l : layouts)
        for (int32_t n : {0, 1, 2, 3, 5}) {
            table.push_back({l, n, double(k % 4), lives[k % 5]});
            ++k;
        }
    LevelRun run;
    std::vector<Case> cases;
    for (const HeaderCase& h : table)
        cases.push_back({"language " + N(h.layout->language) + " number " + std::to_string(h.n),
                         [h](CInstance* c, LevelRun& r) {
                             using namespace script;
                             UseLanguage(c, *h.layout);
                             CInstance* p = r.PlayerIn(0);
                             Set(p, var::player_number, h.n);
                             Set(p, var::skin, h.skin);
                             Set(p, var::player_lives, h.lives);
                             SetGlobal(var::killed_enemies_counter, 40 + h.n, h.n);
                             Holds(h.n, 2 + h.n, 7 + h.n);
                         }});
    CaseLines got = RunCases(run, cases);
    for (const HeaderCase& h : table) {
        const std::string name = "language " + N(h.layout->language) + " number " + std::to_string(h.n);
        SCOPED_TRACE(name);
        const bool slot = h.n <= 3;
        const bool shortWord = h.layout->language == 9 || h.layout->language == 10;
        Column col;
        col.hero = (h.lives <= 0 ? kDeadHero : kStanding)[int32_t(h.skin)];
        col.incoming = kOnEntry;
        col.label = slot ? std::string(shortWord ? "[player_short]" : "[player]") + std::to_string(h.n + 1) : " ";
        col.labelColour = slot ? Hex(kSlotColours[h.n]) : Hex(kColourOnEntry);
        col.kills = 40 + h.n;
        col.items = 2 + h.n;
        col.artefacts = 7 + h.n;
        // The rows start with the player number's entries; a number past the
        // grids' columns reads nothing there, which has the fallback icon 0.
        std::string rows;
        for (int32_t e = 0; e < 2 + h.n; ++e)
            rows += Sprite(slot ? ItemIcon(h.n, e) : 0, g_x + 25 + 20 * e, g_y + h.layout->itemY, Small(*h.layout));
        for (int32_t e = 0; e < 7 + h.n && e < 13; ++e)
            rows += Sprite(slot ? ArtefactIcon(h.n, e) : 0, g_x + 25 + 20 * e, g_y + 119, Small(*h.layout));
        if (7 + h.n > 13)
            rows += Sprite(game::sprite::s_pause_columns_right_arrow, g_x + 277, g_y + 114, Small(*h.layout));
        EXPECT_EQ(Joined(got[name], 1), Header(*h.layout, col) + rows + "after " + Small(*h.layout) + "\n");
    }
}

// ---------------------------------------------------------------------------
// The rows

struct RowCase {
    double items, firstItem;
    double artefacts, firstArtefact;
    int32_t itemFrom, itemTo;  // icons of entries itemFrom .. itemTo - 1
    int32_t artefactFrom, artefactTo;
    bool itemLeft, itemRight, artefactLeft, artefactRight;
};

// One player, a window of 13: a row shows the entries from its start while
// fewer than the count and the window allow, 20 pixels apart from X + 25;
// the left arrow (X + 8) once the row is scrolled, the right one (X + 277)
// while the count passes the window's end. The artefact row lies at the
// same places in every language; the item row at the language's.
TEST(HudPauseColumns, OnePlayersRowsShowTheirWindowAndArrows) {
    const RowCase table[] = {
        // items 0/13/14/20 x start 0/7, the artefacts the same the other way round
        {0, 0, 20, 7, 0, 0, 7, 20, false, false, true, false},
        {13, 0, 14, 7, 0, 13, 7, 14, false, false, true, false},
        {14, 0, 13, 7, 0, 13, 7, 13, false, true, true, false},
        {20, 0, 0, 7, 0, 13, 0, 0, false, true, true, false},
        {0, 7, 20, 0, 0, 0, 0, 13, true, false, false, true},
        {13, 7, 14, 0, 7, 13, 0, 13, true, false, false, true},
        {14, 7, 13, 0, 7, 14, 0, 13, true, false, false, false},
        {20, 7, 0, 0, 7, 20, 0, 0, true, false, false, false},
        // a count just past the window with a late start, and a start past the count
        {21, 7, 5, 6, 7, 20, 0, 0, true, true, true, false},
        {3, 5, 19, 2, 0, 0, 2, 15, true, false, true, true},
    };
    LevelRun run;
    std::vector<Case> cases;
    for (size_t k = 0; k < std::size(table); ++k) {
        const RowCase row = table[k];
        cases.push_back({"case " + std::to_string(k), [row, k](CInstance* c, LevelRun& r) {
                             if (k % 2) UseLanguage(c, kChinese);
                             PauseRow(c, 0, r.PlayerIn(0)->id, row.firstItem, row.firstArtefact);
                             Holds(0, row.items, row.artefacts);
                         }});
    }
    CaseLines got = RunCases(run, cases);
    for (size_t k = 0; k < std::size(table); ++k) {
        const RowCase& row = table[k];
        const Layout& l = k % 2 ? kChinese : kDefault;
        SCOPED_TRACE("case " + std::to_string(k));
        Column col = Player(l, 0, 0, kOnEntry);
        col.items = row.items;
        col.artefacts = row.artefacts;
        std::string expected = Header(l, col);
        for (int32_t e = row.itemFrom; e < row.itemTo; ++e)
            expected += Sprite(ItemIcon(0, e), g_x + 25 + 20 * (e - row.itemFrom), g_y + l.itemY, Small(l));
        for (int32_t e = row.artefactFrom; e < row.artefactTo; ++e)
            expected += Sprite(ArtefactIcon(0, e), g_x + 25 + 20 * (e - row.artefactFrom), g_y + 119, Small(l));
        if (row.itemLeft)
            expected += Sprite(game::sprite::s_pause_columns_left_arrow, g_x + 8, g_y + l.arrowY, Small(l));
        if (row.itemRight)
            expected += Sprite(game::sprite::s_pause_columns_right_arrow, g_x + 277, g_y + l.arrowY, Small(l));
        if (row.artefactLeft)
            expected += Sprite(game::sprite::s_pause_columns_left_arrow, g_x + 8, g_y + 114, Small(l));
        if (row.artefactRight)
            expected += Sprite(game::sprite::s_pause_columns_right_arrow, g_x + 277, g_y + 114, Small(l));
        EXPECT_EQ(Joined(got["case " + std::to_string(k)], 1), expected + "after " + Small(l) + "\n");
    }
}

struct TwoCase {
    const char* name;
    double players;       // the run's count
    double firstItem;     // column 1's item start (10 items)
    int32_t from, to;     // its icons
    bool left, right;     // its item arrows
};

// Two players (the pause's window of 6): the texts step 141 pixels a column,
// the icons and arrows 140, the right arrows at X + 137 + 140j; each
// column shows its own player's counts and entries whichever column it is
// in. A third player of the run gets a third column at the same steps.
TEST(HudPauseColumns, SeveralPlayersStepTheirTextsBy141AndTheirIconsBy140) {
    const TwoCase table[] = {
        {"start 0", 2, 0, 0, 6, false, true},
        {"start 3", 2, 3, 3, 9, true, true},
        {"start 4", 2, 4, 4, 10, true, false},
        {"three players", 3, 0, 0, 6, false, true},
    };
    LevelRun run;
    run.level.players = 3;
    std::vector<Case> cases;
    for (const TwoCase& t : table)
        cases.push_back({t.name, [t](CInstance* c, LevelRun& r) {
                             using namespace script;
                             // Column 0 is the player of slot 1, column 1 that of slot 0.
                             PauseRow(c, 0, r.PlayerIn(1)->id, 0, 0);
                             PauseRow(c, 1, r.PlayerIn(0)->id, t.firstItem, 0);
                             PauseRow(c, 2, r.PlayerIn(2)->id, 0, 0);
                             SetGlobal(var::players, t.players);
                             Set(c, var::pause_max_items, 6);
                             Holds(1, 0, 7);
                             Holds(0, 10, 0);
                             Holds(2, 1, 1);
                             Set(r.PlayerIn(1), var::player_lives, 0);
                             SetGlobal(var::popup_index, 1);
                         }});
    CaseLines got = RunCases(run, cases);
    for (const TwoCase& t : table) {
        SCOPED_TRACE(t.name);
        const Layout& l = kDefault;
        Column first = Player(l, 0, 1, kOnEntry);
        first.hero = kDeadHero[1];
        first.artefacts = 7;
        std::string expected = Header(l, first);
        for (int32_t e = 0; e < 6; ++e) expected += Sprite(ArtefactIcon(1, e), g_x + 25 + 20 * e, g_y + 119, Small(l));
        expected += Sprite(game::sprite::s_pause_columns_right_arrow, g_x + 137, g_y + 114, Small(l));
        Column second = Player(l, 1, 0, Small(l));
        second.items = 10;
        expected += Header(l, second);
        for (int32_t e = t.from; e < t.to; ++e)
            expected += Sprite(ItemIcon(0, e), g_x + 165 + 20 * (e - t.from), g_y + l.itemY, Small(l));
        if (t.left) expected += Sprite(game::sprite::s_pause_columns_left_arrow, g_x + 148, g_y + l.arrowY, Small(l));
        if (t.right) expected += Sprite(game::sprite::s_pause_columns_right_arrow, g_x + 277, g_y + l.arrowY, Small(l));
        if (t.players > 2) {
            Column third = Player(l, 2, 2, Small(l));
            third.items = third.artefacts = 1;
            expected += Header(l, third) + Sprite(ItemIcon(2, 0), g_x + 305, g_y + l.itemY, Small(l)) +
                        Sprite(ArtefactIcon(2, 0), g_x + 305, g_y + 119, Small(l));
        }
        EXPECT_EQ(Joined(got[t.name], 1), expected + "after " + Small(l) + "\n");
    }
}

// ---------------------------------------------------------------------------
// The cursor

struct CursorCase {
    const char* name;
    const Layout* layout;
    double index, h;
    const char* text;  // name and description; "" for both empty
    double items;      // what the player holds (items and artefacts alike)
};

// One player: on the item row (index 0) or the artefact row (1) the cursor
// frames slot h of the window, with the pointer under the name, the name
// box around the slot's middle and the description box around x 240 (half
// the text's width rounded up, plus 3 and plus 4), then the two texts,
// white and centred; on the menu's entries (2) nothing. Empty texts and
// empty rows still get their boxes.
TEST(HudPauseColumns, TheOnePlayerCursorBoxesTheSelectedEntry) {
    const CursorCase table[] = {
        {"items row, slot 0", &kDefault, 0, 0, "Wide name", 3},
        {"artefacts row, slot 3", &kDefault, 1, 3, "Odd", 5},
        {"menu entries", &kDefault, 2, 3, "Wide name", 5},
        {"index 3", &kDefault, 3, 0, "Odd", 5},
        {"empty texts, empty rows", &kDefault, 0, 2, "", 0},
        {"artefacts row in Chinese", &kChinese, 1, 12, "Wide name", 14},
        {"items row in Japanese, empty", &kJapanese, 0, 1, "", 0},
    };
    LevelRun run;
    std::vector<Case> cases;
    for (const CursorCase& t : table)
        cases.push_back({t.name, [t](CInstance* c, LevelRun&) {
                             using namespace script;
                             UseLanguage(c, *t.layout);
                             SetGlobal(var::popup_index, t.index);
                             SetGlobal(var::popup_h_index, t.h);
                             Holds(0, t.items, t.items);
                             SetText(c, var::menu_i_name, t.text);
                             SetText(c, var::menu_i_des, *t.text ? std::string(t.text) + ", described" : "");
                         }});
    CaseLines got = RunCases(run, cases);
    for (const CursorCase& t : table) {
        SCOPED_TRACE(t.name);
        const Layout& l = *t.layout;
        const std::vector<std::string>& lines = got[t.name];
        double nameWidth = 0, desWidth = 0;
        Widths(lines, nameWidth, desWidth);
        if (*t.text) {
            EXPECT_GT(nameWidth, 0);
            EXPECT_GT(desWidth, nameWidth);
        } else {
            EXPECT_EQ(nameWidth, 0);
            EXPECT_EQ(desWidth, 0);
        }
        Column col = Player(l, 0, 0, kOnEntry);
        col.items = col.artefacts = t.items;
        std::string expected = Header(l, col);
        for (int32_t e = 0; e < std::min<int32_t>(int32_t(t.items), 13); ++e)
            expected += Sprite(ItemIcon(0, e), g_x + 25 + 20 * e, g_y + l.itemY, Small(l));
        for (int32_t e = 0; e < std::min<int32_t>(int32_t(t.items), 13); ++e)
            expected += Sprite(ArtefactIcon(0, e), g_x + 25 + 20 * e, g_y + 119, Small(l));
        if (t.items > 13)
            expected += Sprite(game::sprite::s_pause_columns_right_arrow, g_x + 277, g_y + l.arrowY, Small(l));
        if (t.items > 13) expected += Sprite(game::sprite::s_pause_columns_right_arrow, g_x + 277, g_y + 114, Small(l));
        const bool cursor = t.index < 2;
        const std::string des = *t.text ? std::string(t.text) + ", described" : "";
        if (cursor) expected += Cursor(l, t.h, t.index, 0, nameWidth, desWidth, t.text, des, Small(l));
        EXPECT_EQ(Joined(lines, 1), expected + "after " + Small(l, cursor ? 1 : 0) + "\n");
    }
    // The place the cursor's frame and pointer take on row 1, slot 3.
    std::string frame, pointer;
    for (const std::string& line : got["artefacts row, slot 3"]) {
        if (line.rfind("draw_sprite 3522 ", 0) == 0) frame = line.substr(0, line.find(" |"));
        if (line.rfind("draw_sprite 3523 ", 0) == 0) pointer = line.substr(0, line.find(" |"));
    }
    EXPECT_EQ(frame, "draw_sprite 3522 0 " + N(kX + 75) + " " + N(kY + 109));
    EXPECT_EQ(pointer, "draw_sprite 3523 0 " + N(kX + 85) + " " + N(kY + 107));
}

struct MarkCase {
    const char* name;
    const Layout* layout;
    double index, depth, select, h;
    double held0, held1;  // items of column 0 and artefacts of column 1
};

// Several players, with the cursor on the page (index 0): while a column is
// chosen its frame lies over it (the first for choice 0, the second for any
// other); once a column is opened the other lies under the grey veil at
// 0.7, and the opened column's cursor is drawn when its player holds
// anything, at the column's own window slot and row. Both are drawn after
// each column, the same each time. Off the page only an opened column's
// cursor shows.
TEST(HudPauseColumns, SeveralPlayersChooseAColumnThenVeilTheOther) {
    const MarkCase table[] = {
        {"choosing the first", &kDefault, 0, 0, 0, 0, 3, 2},
        {"choosing the second", &kDefault, 0, 0, 1, 1, 3, 2},
        {"choice 2 is the second", &kDefault, 0, 0, 0, 2, 3, 2},
        {"choosing, off the page", &kDefault, 1, 0, 0, 0, 3, 2},
        {"first opened", &kDefault, 0, 1, 0, 0, 3, 2},
        {"second opened, artefacts only", &kDefault, 0, 1, 1, 0, 3, 2},
        {"second opened, empty", &kDefault, 0, 1, 1, 0, 3, 0},
        {"first opened, empty", &kDefault, 0, 1, 0, 0, 0, 2},
        {"first opened, off the page", &kDefault, 1, 1, 0, 0, 3, 2},
        {"second opened, off the page, empty", &kDefault, 2, 1, 1, 0, 3, 0},
        {"choosing the first in Chinese", &kChinese, 0, 0, 0, 0, 3, 2},
        {"second opened in Korean", &kKorean, 0, 1, 1, 0, 3, 2},
    };
    LevelRun run;
    run.level.players = 2;
    std::vector<Case> cases;
    for (const MarkCase& t : table)
        cases.push_back({t.name, [t](CInstance* c, LevelRun&) {
                             using namespace script;
                             UseLanguage(c, *t.layout);
                             SetGlobal(var::popup_index, t.index);
                             SetGlobal(var::popup_h_index, t.h);
                             Set(c, var::pause_index_depth, t.depth);
                             Set(c, var::pause_player_select, t.select);
                             SetGlobal(var::popup_v_index, t.select);
                             SetGlobal(var::popup_h2_index, 2, 0);
                             SetGlobal(var::popup_h2_index, 4, 1);
                             Holds(0, t.held0, 0);
                             Holds(1, 0, t.held1);
                         }});
    CaseLines got = RunCases(run, cases);
    for (const MarkCase& t : table) {
        SCOPED_TRACE(t.name);
        const Layout& l = *t.layout;
        const std::vector<std::string>& lines = got[t.name];
        double nameWidth = 0, desWidth = 0;
        Widths(lines, nameWidth, desWidth);
        // The columns' own lines are shown by their heroes' places only.
        std::string shown;
        for (size_t e = 1; e < lines.size(); ++e) {
            const std::string& line = lines[e];
            double sprite = 0, frame = 0, x = 0;
            if (std::sscanf(line.c_str(), "draw_sprite %lf %lf %lf", &sprite, &frame, &x) == 3 &&
                (sprite == kStanding[0] || sprite == kStanding[1]))
                shown += "hero " + N(x) + "\n";
            else if (line.find("\"[") == std::string::npos && !(sprite >= Icon(0) && sprite <= Icon(1074)))
                shown += line + "\n";
        }
        std::string pass;
        const bool opened = t.depth == 1;
        std::string before = Small(l);
        if (t.index == 0 && opened) {
            // The draw state keeps its alpha in a byte: 0.7 is 178 of 255.
            const std::string veil = kVeilColour + " a" + N(178.0 / 255) + " f" + N(l.small) + " h0 v0";
            pass += t.select == 0 ? "draw_rectangle " + N(g_x + 145) + " " + N(g_y + l.disableY) + " " + N(g_x + 283) +
                                        " " + N(g_y + 135) + " 0 | " + veil + "\n"
                                  : "draw_rectangle " + N(g_x + 6) + " " + N(g_y + l.disableY) + " " + N(g_x + 144) +
                                        " " + N(g_y + 135) + " 0 | " + veil + "\n";
            before = kVeilColour + " a1 f" + N(l.small) + " h0 v0";
        } else if (t.index == 0) {
            pass += Sprite(l.selectFrame, g_x + (t.h == 0 ? 6 : 146), g_y + 42, Small(l));
        }
        const bool holds = t.select == 0 ? t.held0 > 0 : t.held1 > 0;
        const bool cursor = opened && holds;
        if (cursor)
            pass += Cursor(l, t.select == 0 ? 2 : 4, t.select, 140 * t.select, nameWidth, desWidth, "Name",
                           "What it does", before);
        const std::string after = cursor ? Small(l, 1) : before;
        EXPECT_EQ(shown, "hero " + N(g_x + 20) + "\n" + pass + "hero " + N(g_x + 161) + "\n" + pass + "after " + after + "\n");
    }
}

// ---------------------------------------------------------------------------
// Through the real pause

// A player with 15 items and 4 artefacts pauses with the pause key: the
// pause scrolls the item row to its last 13 and leaves the cursor on the
// menu's entries, so the columns show items 2 to 14 with a left arrow and no
// cursor; a push up puts the cursor on the artefact row's first entry and a
// push left (which cannot move it) has the pause name that entry, and the
// columns box its name and description there.
TEST(HudPauseColumns, TheColumnsShowWhatTheRealPauseLeft) {
    constexpr int32_t kPauseFrame = 4, kOpenFrame = 34, kUpFrame = 36, kLeftFrame = 38, kCursorFrame = 40;
    LevelRun run;
    run.level.countdown = 0;
    run.setUp = [](int32_t, CInstance* c) {
        using namespace script;
        KeyTexts(c);
        const double items = GetGlobal(var::list_items_grid), artefacts = GetGlobal(var::artefacts_grid);
        for (int32_t k = 0; k < 15; ++k) controllerstep::Call(c, "ds_grid_set", {items, 0, double(k), double(k)});
        for (int32_t k = 0; k < 4; ++k)
            controllerstep::Call(c, "ds_grid_set", {artefacts, 0, double(k), 1000.0 + k});
        Holds(0, 15, 4);
        SetGlobal(var::killed_enemies_counter, 8, 0);
    };
    pausetest::PausableLevel(run);
    run.Press(kPauseFrame, 0, var::key_start);
    run.beforeStep = [&run](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        script::Set(p, var::yaxis, frame == kUpFrame ? -1 : 0);
        script::Set(p, var::xaxis, frame == kLeftFrame ? -1 : 0);
    };
    run.harness.WatchEvent(game::event::o_MainController_Draw_64, [&run](CInstance* c, CInstance*) {
        using namespace script;
        const int32_t frame = run.harness.FramesStarted() - 1;
        if (frame != kOpenFrame && frame != kCursorFrame) return;
        run.harness.Report("frame " + std::to_string(frame) + " paused " + Num(GetGlobal(var::paused)) + " index " +
                           Num(GetGlobal(var::popup_index)) + " stone " + Num(Get(c, var::popup_stone_x)) + " " +
                           Num(Get(c, var::popup_stone_y_current)));
        Value name, description;
        Read(c, var::menu_i_name.slot, *name);
        Read(c, var::menu_i_des.slot, *description);
        const char* n = name->GetStringText();
        const char* d = description->GetStringText();
        run.harness.Report(std::string("texts ") + (n ? n : "(none)") + "|" + (d ? d : "(none)"));
        DrawColumns(c, run.harness);
        if (frame == kCursorFrame) run.harness.FinishAfterThisFrame();
    });
    const std::vector<std::string> lines = Lines(run.Run(kCursorFrame + 3));
    // Two frames, each: the state line, the texts, the widths, the draws.
    size_t second = 0;
    for (size_t k = 1; k < lines.size(); ++k)
        if (lines[k].rfind("frame ", 0) == 0) second = k;
    ASSERT_GT(second, 2u) << Joined(lines);
    double index[2] = {-1, -1}, x[2] = {0, 0}, y[2] = {0, 0};
    for (int32_t k = 0; k < 2; ++k)
        ASSERT_EQ(std::sscanf(lines[k ? second : 0].c_str(), "frame %*d paused 1 index %lf stone %lf %lf", &index[k],
                              &x[k], &y[k]),
                  3)
            << Joined(lines);
    EXPECT_EQ(index[0], 2);
    EXPECT_EQ(index[1], 1);
    // The open stone stays where it is.
    EXPECT_EQ(x[1], x[0]);
    EXPECT_EQ(y[1], y[0]);
    const StoneAt stone(x[0], y[0]);
    const std::vector<std::string> open(lines.begin() + 2, lines.begin() + long(second));
    const std::vector<std::string> pushed(lines.begin() + long(second) + 2, lines.end());

    const Layout& l = kDefault;
    Column col = Player(l, 0, 0, kOnEntry);
    col.kills = 8;
    col.items = 15;
    col.artefacts = 4;
    std::string rows;
    for (int32_t e = 2; e < 15; ++e) rows += Sprite(Icon(e), g_x + 25 + 20 * (e - 2), g_y + l.itemY, Small(l));
    for (int32_t e = 0; e < 4; ++e) rows += Sprite(Icon(1000 + e), g_x + 25 + 20 * e, g_y + 119, Small(l));
    rows += Sprite(game::sprite::s_pause_columns_left_arrow, g_x + 8, g_y + l.arrowY, Small(l));
    EXPECT_EQ(Joined(open, 1), Header(l, col) + rows + "after " + Small(l) + "\n");

    // The artefact's texts, as the pause named them.
    const std::string& texts = lines[second + 1];
    const size_t bar = texts.find('|');
    ASSERT_NE(bar, std::string::npos) << texts;
    const std::string name = texts.substr(6, bar - 6), des = texts.substr(bar + 1);
    EXPECT_EQ(name.rfind("Poison spearhead", 0), 0u) << texts;
    EXPECT_GT(des.size(), 1u) << texts;
    double nameWidth = 0, desWidth = 0;
    Widths(pushed, nameWidth, desWidth);
    EXPECT_GT(nameWidth, 0);
    EXPECT_EQ(Joined(pushed, 1), Header(l, col) + rows + Cursor(l, 0, 1, 0, nameWidth, desWidth, name, des, Small(l)) +
                                     "after " + Small(l, 1) + "\n");
}

// A row's window ends at min(count, first + shown), the count first: a count
// of no number ends it at no number, so the row shows no icon (where the
// window's size would show 13); the other row shows its own.
TEST(HudPauseColumns, ACountOfNoNumberShowsNoIconInItsRow) {
    LevelRun run;
    const std::vector<Case> cases = {{"items of no number", [](CInstance* c, LevelRun& r) {
                                          PauseRow(c, 0, r.PlayerIn(0)->id, 0, 0);
                                          Holds(0, std::nan(""), 3);
                                      }}};
    CaseLines got = RunCases(run, cases);
    int32_t items = 0, artefacts = 0;
    for (const std::string& line : got["items of no number"]) {
        double sprite = 0, frame = 0, x = 0, y = 0;
        if (std::sscanf(line.c_str(), "draw_sprite %lf %lf %lf %lf", &sprite, &frame, &x, &y) != 4) continue;
        items += y == g_y + kDefault.itemY ? 1 : 0;
        artefacts += y == g_y + 119 ? 1 : 0;
    }
    EXPECT_EQ(items, 0) << Joined(got["items of no number"]);
    EXPECT_EQ(artefacts, 3) << Joined(got["items of no number"]);
}

}  // namespace columnstest
