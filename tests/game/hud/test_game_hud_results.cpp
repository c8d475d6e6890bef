// The result screens of the GUI draw, through the real controller in a level
// entered through the real start-up: a run's columns and seed line, and a
// tournament's standings. Each case sets what the screen reads on the
// controller, the players and the globals, and reads the controller's draws of
// the next GUI frame. The texts are the keys' own names in brackets, so a
// line shows which key went where.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/GameMediaRefs.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"
#include "game/settings/LanguageLayout.h"
#include "game/enemy_kinds/StaticEnemyStates.h"
#include "tests/game/hud/HudSupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/enemy_kinds/StaticEnemySupport.h"

namespace resultstest {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using runstatetest::LevelRun;

constexpr int32_t kFirstCaseFrame = 5;  // the level is entered at frame 3

// Every key the screens, their hint rows and the two heroes' names look up.
const char* const kKeys[] = {"player", "killed_by", "killed_by2", "killed_by_unknown", "win_text", "loop", "kills",
                             "coins", "deals", "items_collected", "after", "of", "rounds", "rounds1", "round",
                             "tournament_rounds_beginning", "tournament_rounds_after", "tournament_rounds_ending",
                             "final_results", "pos", "character", "score", "total_score", "continue", "retry", "quit",
                             "duck", "chicken"};

void KeyTexts(CInstance* c) {
    using namespace script;
    Value map, r;
    ReadGlobal(var::lan_map.slot, *map);
    for (const char* key : kKeys) {
        const std::string text = std::string("[") + key + "]";
        Builtin(c, c, r, builtin::ds_map_set, map, key, text.c_str());
    }
}

// The hint rows that close the screens are drawn by the hint routine: its
// glyphs and its captions are left out of what a case shows.
bool FromHintRow(const gameharness::DrawCall& d) {
    static const double kGlyphs[] = {3445, 3448, 3449, 3450, 3451, 3454, 3455, 3456,
                                     3469, 3472, 3473, 3474, 3475};
    if ((d.function == "draw_sprite" || d.function == "draw_sprite_ext") && !d.numbers.empty())
        for (double g : kGlyphs)
            if (d.numbers[0] == g) return true;
    for (const char* key : {"continue", "retry", "quit"})
        if (d.text == std::string("[") + key + "]") return true;
    return false;
}

// The black fade over the whole GUI, which the start leaves on until a level
// or the menu clears it.
bool IsFade(const gameharness::DrawCall& d) {
    return d.function == "draw_rectangle_colour" && d.numbers.size() >= 4 && d.numbers[0] == 0 &&
           d.numbers[1] == 0 && d.numbers[2] == 480 && d.numbers[3] == 270;
}

// The popup's stone, drawn over a paused screen (the dim is a full-screen
// rectangle like the fade's).
bool IsPopupStone(const gameharness::DrawCall& d) {
    return d.function == "draw_sprite" && !d.numbers.empty() && d.numbers[0] == 3591;
}

// The GUI draw's calls of a frame but the hint rows', the fade's and the
// popup's stone; the controller's own drawing of the room's surface is no
// part of it.
std::vector<std::string> ScreenDraws(const gameharness::GameHarness& h, int32_t frame, int32_t controller,
                                     bool withHints = false) {
    std::vector<std::string> lines;
    for (const gameharness::DrawCall& d : h.draws)
        if (d.frame == frame && d.instance == controller && d.function.rfind("draw_surface", 0) != 0 &&
            (withHints || !FromHintRow(d)) && !IsFade(d) && !IsPopupStone(d))
            lines.push_back(hudtest::Describe(d));
    return lines;
}

using hudtest::Lines;

struct Case {
    std::string name;
    std::function<void(CInstance* c, LevelRun& run)> set;
};
using CaseLines = std::map<std::string, std::vector<std::string>>;

// Runs the cases one a frame and gives each what it reported itself, then
// its screen's draws and "columns n" (the column counter the run screen
// leaves). The hero look-ups are the stand-ins'.
CaseLines RunCases(LevelRun& run, const std::vector<Case>& cases, bool withHints = false) {
    run.level.countdown = 0;
    run.beforeStep = [&run, &cases, withHints](int32_t frame, CInstance* c) {
        using namespace script;
        const int32_t k = frame - kFirstCaseFrame;
        if (k >= 1 && k <= int32_t(cases.size())) {
            for (const std::string& line : ScreenDraws(run.harness, frame - 1, c->id, withHints))
                run.harness.Report(line);
            run.harness.Report("columns " + Num(Get(c, var::story_end_number)));
        }
        if (k >= 0 && k < int32_t(cases.size())) {
            run.harness.Report("case " + cases[size_t(k)].name);
            KeyTexts(c);
            cases[size_t(k)].set(c, run);
        }
        if (k == int32_t(cases.size())) run.harness.FinishAfterThisFrame();
    };
    const std::string report = run.Run(kFirstCaseFrame + int32_t(cases.size()) + 3);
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

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// The lines of a case that pass the filter.
template <typename Keep>
std::string Kept(const std::vector<std::string>& lines, Keep keep) {
    std::string text;
    for (const std::string& l : lines)
        if (keep(l)) text += l + "\n";
    return text;
}

// ---------------------------------------------------------------------------
// The run's columns

void SetText(const VariableRefEntry& v, const std::string& text, int32_t element) {
    script::WriteGlobal(v.slot, script::Value(text.c_str()).Get(), element);
}

// A fresh 9 x 4 items grid of empty cells (-1) for the slot.
double EmptyGrid(CInstance* c, int32_t slot) {
    const double grid = controllerstep::Call(c, "ds_grid_create", {9, 4});
    controllerstep::Call(c, "ds_grid_clear", {grid, -1});
    script::SetGlobal(var::list_items, grid, slot);
    return grid;
}
void PutItem(CInstance* c, double grid, int32_t a, int32_t b, double sprite) {
    controllerstep::Call(c, "ds_grid_set", {grid, double(a), double(b), sprite});
}

// What every run case starts from: the scores shown after a lost English run
// on its first pass (the level's end under way, so the running state does
// not end the run again when a player has no lives), the columns placed as the run's end places them, in
// slot order; each slot's records its own (area picture and text, time,
// counts), no killer recorded, no items.
void RunBase(CInstance* c, LevelRun& run) {
    using namespace script;
    SetGlobal(var::levelend, 1);
    SetGlobal(var::levelend_start, 1);
    SetGlobal(var::show_scores, 1);
    SetGlobal(var::t_on, 0);
    SetGlobal(var::paused, 0);
    SetGlobal(var::the_end, 0);
    SetGlobal(var::loop_number, 1);
    SetGlobal(var::lan_number, 0);
    settings::ApplyLanguageLayout(c);
    int32_t column = 0;
    for (int32_t slot = 0; slot < 4; ++slot) {
        CInstance* p = run.PlayerIn(slot);
        if (p && column < 2) Set(c, var::story_end_player, p->id, column++);
    }
    SetGlobal(var::players, column);
    Set(c, var::story_end_pos, column > 1 ? 32 : 138, 0);
    Set(c, var::story_end_pos, column > 1 ? 244 : 138, 1);
    for (int32_t slot = 0; slot < 4; ++slot) {
        SetGlobal(var::killed_in_area_sprite, slot, slot);
        SetText(var::killed_in_area, "area of " + std::to_string(slot), slot);
        SetGlobal(var::killed_by_sprite, -1, slot);
        SetText(var::killed_by_name, "foe " + std::to_string(slot), slot);
        SetText(var::new_run_time, "0:0" + std::to_string(slot) + ":00", slot);
        SetGlobal(var::killed_enemies_counter, 10 + slot, slot);
        SetGlobal(var::coins_collected, 20 + slot, slot);
        SetGlobal(var::deals_made_counter, slot, slot);
        SetGlobal(var::list_items_found, 0, slot);
        EmptyGrid(c, slot);
        if (CInstance* p = run.PlayerIn(slot)) Set(p, var::player_lives, 1);
    }
    Write(c, var::menu_banner_seed.slot, Value("seed 42").Get());
}

// The width of a text in font_medium, as the label's centring measures it.
double MediumWidth(CInstance* c, const char* text) {
    using namespace script;
    Value r;
    Builtin(c, c, r, builtin::draw_set_font, GetGlobal(var::font_medium));
    return BuiltinReal(c, c, builtin::string_width, text);
}

// Two players in slots 0 and 2, the run's end having listed slot 2's player
// first: each column shows its own slot's frame, label, hero and records,
// whatever its place; the seed line follows in its shadow. Slot 2 was killed
// by a ghost on the second pass with three items; slot 0 has no killer on
// record and an area number outside the six areas.
TEST(HudRunResults, TwoColumnsShowTheirOwnSlotsInTheOrderTheRunsEndListed) {
    LevelRun run;
    run.level.players = 2;
    run.level.slots = {0, 2};
    double width0 = 0, width2 = 0;
    const std::vector<Case> cases = {
        {"swapped", [&](CInstance* c, LevelRun& r) {
             using namespace script;
             RunBase(c, r);
             Set(c, var::story_end_player, r.PlayerIn(2)->id, 0);
             Set(c, var::story_end_player, r.PlayerIn(0)->id, 1);
             SetGlobal(var::loop_number, 3);
             SetGlobal(var::killed_in_area_sprite, 6, 0);
             SetGlobal(var::killed_in_area_sprite, 1, 2);
             SetGlobal(var::killed_by_sprite, game::sprite::s_killedby_graveyard_ghost, 2);
             SetText(var::killed_by_name, "Ghost", 2);
             SetText(var::killed_in_area, "Graveyard 2-1", 2);
             SetText(var::new_run_time, "0:12:34", 2);
             SetGlobal(var::killed_enemies_counter, 17, 2);
             SetGlobal(var::coins_collected, 5, 2);
             SetGlobal(var::deals_made_counter, 2, 2);
             const double grid = GetGlobal(var::list_items, 2);
             PutItem(c, grid, 0, 0, game::sprite::s_railgun_20x8);
             PutItem(c, grid, 0, 1, game::sprite::s_spare_pickup_1);
             PutItem(c, grid, 1, 0, game::sprite::s_spare_pickup_2);
             SetGlobal(var::list_items_found, 3, 2);
             Write(c, var::menu_banner_seed.slot, Value("Seed 777").Get());
             r.harness.Report("width0 " + Num(MediumWidth(c, "[player] 1")));
             r.harness.Report("width2 " + Num(MediumWidth(c, "[player] 3")));
         }},
    };
    CaseLines lines = RunCases(run, cases);
    std::vector<std::string>& got = lines["swapped"];
    // The widths the case measured come first.
    for (auto it = got.begin(); it != got.end();) {
        if (it->rfind("width", 0) == 0) {
            (it->at(5) == '0' ? width0 : width2) = std::stod(it->substr(7));
            it = got.erase(it);
        } else {
            ++it;
        }
    }
    ASSERT_GT(width0, 0);
    ASSERT_GT(width2, 0);
    const double half0 = std::nearbyint((width0 + 12) * 0.5), half2 = std::nearbyint((width2 + 12) * 0.5);
    const std::string medium = " | FFFFFF a1 f2 h0 v1\n", centred = " | FFFFFF a1 f0 h1 v1\n",
                      left = " | FFFFFF a1 f0 h0 v1\n";
    const std::string expected =
        // Column 0 at 32: slot 2's.
        "draw_sprite 3421 0 32 22" + medium +
        "draw_text " + Num(146 - half2) + " 34 \"[player] 3\"" + medium +
        "draw_sprite 752 0 " + Num(134 - half2) + " 35" + medium +
        "draw_sprite_ext 3413 0 32 47 1 1 0 16777215 0.8" + medium +
        "draw_sprite 3415 0 42 60" + medium +
        "draw_text 134 53 \"[killed_by] Ghost\"" + centred +
        "draw_sprite 3357 0 85 108" + centred +
        "draw_sprite 3424 0 133 61" + centred +
        "draw_sprite 3428 0 133 73" + centred +
        "draw_sprite 3427 0 133 86" + centred +
        "draw_sprite 3425 0 133 96" + centred +
        "draw_sprite 3426 0 133 108" + centred +
        "draw_text 148 66 \"Graveyard 2-1\"" + left +
        "draw_text 148 78 \"0:12:34 [loop] 2\"" + left +
        "draw_text 148 90 \"17 [kills]\"" + left +
        "draw_text 148 102 \"5 [coins]\"" + left +
        "draw_text 148 114 \"2 [deals]\"" + left +
        "draw_text 134 134 \"[items_collected]:\"" + centred +
        "draw_sprite 1100 0 54 154" + centred +
        "draw_sprite 1101 0 54 174" + centred +
        "draw_sprite 1110 0 74 154" + centred +
        // Column 1 at 244: slot 0's, no area picture for area 6.
        "draw_sprite 3423 0 244 22" + medium +
        "draw_text " + Num(358 - half0) + " 34 \"[player] 1\"" + medium +
        "draw_sprite 730 0 " + Num(346 - half0) + " 35" + medium +
        "draw_sprite_ext 3413 0 244 47 1 1 0 16777215 0.8" + medium +
        "draw_text 346 53 \"[killed_by_unknown]\"" + centred +
        "draw_sprite 3367 0 297 108" + centred +
        "draw_sprite 3424 0 345 61" + centred +
        "draw_sprite 3428 0 345 73" + centred +
        "draw_sprite 3427 0 345 86" + centred +
        "draw_sprite 3425 0 345 96" + centred +
        "draw_sprite 3426 0 345 108" + centred +
        "draw_text 360 66 \"area of 0\"" + left +
        "draw_text 360 78 \"0:00:00 [loop] 2\"" + left +
        "draw_text 360 90 \"10 [kills]\"" + left +
        "draw_text 360 102 \"20 [coins]\"" + left +
        "draw_text 360 114 \"0 [deals]\"" + left +
        "draw_text 346 134 \"[items_collected]:\"" + centred +
        // The seed under its shadow, a pixel lower.
        "draw_text 240 236 \"Seed 777\" | 000000 a1 f3 h1 v1\n"
        "draw_text 240 235 \"Seed 777\" | FFFFFF a1 f3 h1 v1\n"
        "columns 2\n";
    EXPECT_EQ(Joined(got), expected);
    // The hero and label make one group centred on the column's middle.
    EXPECT_NEAR((134 - half2) + (146 - half2 + width2), 2 * 134, 1);
}

// Who gets a column: the run's player count, taken as a whole number, with
// a column for each place the run's end gave (two); a player of no slot
// counts but shows nothing; with no players only the seed line is drawn,
// with the alignment the frame started with. Pausing keeps the screen.
TEST(HudRunResults, ColumnsFollowTheCountThePlacesAndTheSlots) {
    LevelRun run;
    run.level.players = 4;
    const auto columns = [](std::vector<int32_t> slots, double count) {
        return [slots, count](CInstance* c, LevelRun& r) {
            using namespace script;
            RunBase(c, r);
            for (size_t n = 0; n < slots.size(); ++n)
                Set(c, var::story_end_player, slots[n] < 0 ? c->id : r.PlayerIn(slots[n])->id, int32_t(n));
            SetGlobal(var::players, count);
            const bool several = slots.size() > 1;
            Set(c, var::story_end_pos, several ? 32 : 138, 0);
            Set(c, var::story_end_pos, several ? 244 : 138, 1);
        };
    };
    const std::vector<Case> cases = {
        {"one player", [&columns](CInstance* c, LevelRun& r) {
             columns({0}, 1)(c, r);
             r.harness.Report("width " + Num(MediumWidth(c, "[player] 1")));
         }},
        {"slots 1 and 3", columns({1, 3}, 2)},
        {"1.7 players", columns({2}, 1.7)},
        {"no players", columns({}, 0)},
        {"a player of no slot", columns({-1}, 1)},
        {"paused", [&columns](CInstance* c, LevelRun& r) {
             columns({3}, 1)(c, r);
             script::SetGlobal(var::paused, 1);
         }},
        // The entry's starting -1 is no player, though an empty slot holds -1 too.
        {"an entry left at -1 beside an empty slot", [&columns](CInstance* c, LevelRun& r) {
             columns({0}, 1)(c, r);
             script::Set(c, var::story_end_player, -1, 0);
             script::Set(c, var::player3_id, -1);
         }},
    };
    const CaseLines lines = RunCases(run, cases);
    // The frames, the panels and the seed, and how many draws in all.
    const auto summary = [&lines](const char* name) {
        std::vector<std::string> got = lines.at(name);
        if (!got.empty() && got[0].rfind("width ", 0) == 0) got.erase(got.begin());
        return Kept(got, [](const std::string& l) {
                   bool frame = false;
                   for (const char* f :
                        {"draw_sprite 3420 ", "draw_sprite 3421 ", "draw_sprite 3422 ", "draw_sprite 3423 "})
                       frame = frame || l.rfind(f, 0) == 0;
                   return frame || l.rfind("draw_sprite_ext 3413", 0) == 0 ||
                          l.find("\"seed 42\"") != std::string::npos || l.rfind("columns", 0) == 0;
               }) +
               "draws " + std::to_string(got.size() - 1) + "\n";
    };
    const std::string seed = "draw_text 240 236 \"seed 42\" | 000000 a1 f3 h1 v1\n"
                             "draw_text 240 235 \"seed 42\" | FFFFFF a1 f3 h1 v1\n";
    const auto column = [](const char* frame, const char* x) {
        return std::string("draw_sprite ") + frame + " 0 " + x + " 22 | FFFFFF a1 f2 h0 v1\n" +
               "draw_sprite_ext 3413 0 " + x + " 47 1 1 0 16777215 0.8 | FFFFFF a1 f2 h0 v1\n";
    };
    // A column without items draws 18 times (frame, label, hero, panel, area,
    // fate text and picture, five icons, five figures, the items' title), the
    // seed line twice.
    const std::string one = column("3423", "138") + seed + "columns 1\ndraws 20\n";
    EXPECT_EQ(summary("one player"), one);
    EXPECT_EQ(summary("slots 1 and 3"), column("3420", "32") + column("3422", "244") + seed + "columns 2\ndraws 38\n");
    EXPECT_EQ(summary("1.7 players"), column("3421", "138") + seed + "columns 1\ndraws 20\n");
    EXPECT_EQ(summary("no players"),
              "draw_text 240 236 \"seed 42\" | 000000 a1 f3 h1 v0\n"
              "draw_text 240 235 \"seed 42\" | FFFFFF a1 f3 h1 v0\n"
              "columns 0\ndraws 2\n");
    EXPECT_EQ(summary("a player of no slot"),
              "draw_text 240 236 \"seed 42\" | 000000 a1 f3 h0 v1\n"
              "draw_text 240 235 \"seed 42\" | FFFFFF a1 f3 h0 v1\n"
              "columns 1\ndraws 2\n");
    EXPECT_EQ(summary("paused"), column("3422", "138") + seed + "columns 1\ndraws 20\n");
    EXPECT_EQ(summary("an entry left at -1 beside an empty slot"), summary("a player of no slot"));
    // One player's label and hero, 12 apart, make a group centred on the
    // screen's middle.
    const std::vector<std::string>& single = lines.at("one player");
    ASSERT_GE(single.size(), 4u);
    ASSERT_EQ(single[0].rfind("width ", 0), 0u) << single[0];
    ASSERT_EQ(single[2].rfind("draw_text ", 0), 0u) << single[2];
    ASSERT_EQ(single[3].rfind("draw_sprite 730 0 ", 0), 0u) << single[3];
    const double width = std::stod(single[0].substr(6));
    const double labelX = std::stod(single[2].substr(10)), heroX = std::stod(single[3].substr(18));
    EXPECT_EQ(labelX - heroX, 12);
    EXPECT_NEAR((heroX + labelX + width) / 2, 240, 0.5);
}

struct FateCase {
    const char* name;
    double language;
    double sprite;   // killed_by_sprite, -1: none recorded
    double theEnd;
    double lives;    // of the column's player
    double loop;
    bool vanished = false;  // the column's player is gone by the time the screen draws
};

// Three players (a story the join never makes): the third column's place is
// past the two the run's end gives, the runtime's error.
TEST(HudRunResults, AThirdPlayersColumnReadsPastThePlaces) {
    LevelRun run;
    run.level.players = 3;
    run.beforeStep = [&run](int32_t frame, CInstance* c) {
        using namespace script;
        if (frame != kFirstCaseFrame) return;
        RunBase(c, run);
        for (int32_t n = 0; n < 3; ++n) Set(c, var::story_end_player, run.PlayerIn(n)->id, n);
        SetGlobal(var::players, 3);
        Set(c, var::story_end_pos, 32, 0);
        Set(c, var::story_end_pos, 244, 1);
    };
    const std::string said = run.RunToItsError(kFirstCaseFrame + 3);
    EXPECT_NE(said.find("second index out of bounds request 0,2 maximum size is 1"), std::string::npos) << said;
    EXPECT_NE(said.find("called from - tsl_Script_UIDraw"), std::string::npos) << said;
}

// How a run ended, in three languages' word orders and layouts: no killer on
// record wins over the win; the win needs the end of the game and a living
// player; the killer's line otherwise. The time line names the loop past
// the first pass.
TEST(HudRunResults, TheFateLineFollowsTheRecordTheEndAndTheLanguage) {
    const FateCase fates[] = {
        {"en unknown", 0, -1, 0, 1, 1},
        {"en unknown at the end", 0, -1, 1, 1, 1},
        {"en killed", 0, game::sprite::s_killedby_graveyard_ghost, 0, 0, 2},
        {"en won", 0, game::sprite::s_win_state_winner, 1, 1, 1},
        {"en dead at the end", 0, game::sprite::s_killedby_graveyard_ghost, 1, 0, 1},
        {"tr unknown", 3, -1, 0, 1, 1},
        {"tr killed", 3, game::sprite::s_killedby_graveyard_ghost, 0, 0, 3},
        {"tr won", 3, game::sprite::s_win_state_winner, 1, 2, 1},
        {"tr dead at the end", 3, game::sprite::s_killedby_graveyard_ghost, 1, 0, 1},
        {"zh unknown", 6, -1, 0, 1, 1},
        {"zh killed", 6, game::sprite::s_killedby_graveyard_ghost, 0, 0, 3},
        {"zh won", 6, game::sprite::s_win_state_winner, 1, 1, 1},
        {"zh dead at the end", 6, game::sprite::s_killedby_graveyard_ghost, 1, 0, 1},
        {"en won but gone", 0, game::sprite::s_win_state_winner, 1, 1, 1, true},  // last: the game does not go on without its player
    };
    LevelRun run;
    run.level.players = 1;
    auto vanish = std::make_shared<bool>(false);
    run.harness.WatchEvent(game::event::o_MainController_Draw_64, [vanish, &run](CInstance* c, CInstance*) {
        if (!*vanish) return;
        *vanish = false;
        controllerstep::Call(c, "instance_destroy", {double(run.PlayerIn(0)->id), 0});
    });
    std::vector<Case> cases;
    for (const FateCase& f : fates)
        cases.push_back({f.name, [&f, vanish](CInstance* c, LevelRun& r) {
                             using namespace script;
                             SetGlobal(var::lan_number, f.language);
                             RunBase(c, r);
                             SetGlobal(var::lan_number, f.language);
                             settings::ApplyLanguageLayout(c);
                             SetGlobal(var::killed_by_sprite, f.sprite, 0);
                             SetText(var::killed_by_name, "Ghost", 0);
                             SetGlobal(var::the_end, f.theEnd);
                             SetGlobal(var::loop_number, f.loop);
                             Set(r.PlayerIn(0), var::player_lives, f.lives);
                             *vanish = f.vanished;
                         }});
    const CaseLines lines = RunCases(run, cases);
    // The centred lines (fate, items' title, seed), the picture, the time.
    const auto fate = [&lines](const char* name) {
        return Kept(lines.at(name), [](const std::string& l) {
            const bool picture = l.rfind("draw_sprite ", 0) == 0 && l.find(" 0 191 ") != std::string::npos;
            return l.rfind("draw_text 240 ", 0) == 0 || picture ||
                   l.rfind("draw_text 254 78 ", 0) == 0 || l.rfind("draw_text 254 86 ", 0) == 0;
        });
    };
    const std::string en = " | FFFFFF a1 f0 h1 v1\n", enLeft = " | FFFFFF a1 f0 h0 v1\n";
    const std::string zh = " | FFFFFF a1 f5 h1 v1\n", zhLeft = " | FFFFFF a1 f5 h0 v1\n";
    // The items' title and the seed line close each case.
    const std::string enItems = "draw_text 240 134 \"[items_collected]:\"" + en +
                                "draw_text 240 236 \"seed 42\" | 000000 a1 f3 h1 v1\n"
                                "draw_text 240 235 \"seed 42\" | FFFFFF a1 f3 h1 v1\n";
    const std::string zhItems = "draw_text 240 141 \"[items_collected]:\"" + zh +
                                "draw_text 240 245 \"seed 42\" | 000000 a1 f5 h1 v1\n"
                                "draw_text 240 244 \"seed 42\" | FFFFFF a1 f5 h1 v1\n";
    const std::string unknown = "draw_text 240 53 \"[killed_by_unknown]\"" + en + "draw_sprite 3367 0 191 108" + en;
    const std::string plainTime = "draw_text 254 78 \"0:00:00\"" + enLeft;
    EXPECT_EQ(fate("en unknown"), unknown + plainTime + enItems);
    EXPECT_EQ(fate("en unknown at the end"), unknown + plainTime + enItems);
    EXPECT_EQ(fate("en killed"), "draw_text 240 53 \"[killed_by] Ghost\"" + en + "draw_sprite 3357 0 191 108" + en +
                                     "draw_text 254 78 \"0:00:00 [loop] 1\"" + enLeft + enItems);
    EXPECT_EQ(fate("en won"), "draw_text 240 53 \"[win_text]\"" + en + "draw_sprite 3436 0 191 108" + en + plainTime +
                                  enItems);
    EXPECT_EQ(fate("en dead at the end"),
              "draw_text 240 53 \"[killed_by] Ghost\"" + en + "draw_sprite 3357 0 191 108" + en + plainTime + enItems);
    EXPECT_EQ(fate("en won but gone"),
              "draw_text 240 53 \"[killed_by] Ghost\"" + en + "draw_sprite 3436 0 191 108" + en + plainTime + enItems);
    EXPECT_EQ(fate("tr unknown"), unknown + plainTime + enItems);
    EXPECT_EQ(fate("tr killed"), "draw_text 240 53 \"Ghost [killed_by]\"" + en + "draw_sprite 3357 0 191 108" + en +
                                     "draw_text 254 78 \"0:00:00 [loop] 2\"" + enLeft + enItems);
    EXPECT_EQ(fate("tr won"), "draw_text 240 53 \"[win_text]\"" + en + "draw_sprite 3436 0 191 108" + en + plainTime +
                                  enItems);
    EXPECT_EQ(fate("tr dead at the end"),
              "draw_text 240 53 \"Ghost [killed_by]\"" + en + "draw_sprite 3357 0 191 108" + en + plainTime + enItems);
    EXPECT_EQ(fate("zh unknown"), "draw_text 240 60 \"[killed_by_unknown]\"" + zh + "draw_sprite 3367 0 191 109" + zh +
                                      "draw_text 254 86 \"0:00:00\"" + zhLeft + zhItems);
    EXPECT_EQ(fate("zh killed"), "draw_text 240 60 \"[killed_by]Ghost[killed_by2]\"" + zh +
                                     "draw_sprite 3357 0 191 109" + zh + "draw_text 254 86 \"0:00:00 [loop] 2\"" +
                                     zhLeft + zhItems);
    EXPECT_EQ(fate("zh won"), "draw_text 240 60 \"[win_text]\"" + zh + "draw_sprite 3436 0 191 109" + zh +
                                  "draw_text 254 86 \"0:00:00\"" + zhLeft + zhItems);
    EXPECT_EQ(fate("zh dead at the end"), "draw_text 240 60 \"[killed_by]Ghost[killed_by2]\"" + zh +
                                              "draw_sprite 3357 0 191 109" + zh + "draw_text 254 86 \"0:00:00\"" +
                                              zhLeft + zhItems);
}

// The items grid, column by column: every non-empty cell at its own place;
// past 36 items the last cell counts itself and all it cannot show, in font
// 3 and a pixel higher, unless that cell is empty. The next column sets its
// own font again.
TEST(HudRunResults, TheItemsGridShowsUpTo36AndCountsTheRest) {
    LevelRun run;
    run.level.players = 2;
    // Cell (a, b) holds sprite 1000 + 10a + b.
    const auto items = [](double found, bool lastEmpty, std::vector<std::pair<int32_t, int32_t>> only) {
        return [found, lastEmpty, only](CInstance* c, LevelRun& r) {
            using namespace script;
            RunBase(c, r);
            const double grid = GetGlobal(var::list_items, 0);
            for (int32_t a = 0; a < 9; ++a)
                for (int32_t b = 0; b < 4; ++b) {
                    bool put = only.empty();
                    for (const auto& cell : only) put = put || (cell.first == a && cell.second == b);
                    if (put && !(lastEmpty && a == 8 && b == 3)) PutItem(c, grid, a, b, 1000 + 10 * a + b);
                }
            SetGlobal(var::list_items_found, found, 0);
        };
    };
    const std::vector<Case> cases = {
        {"36", items(36, false, {})},
        {"37", items(37, false, {})},
        {"50", items(50, false, {})},
        {"40, the last cell empty", items(40, true, {})},
        {"two with a gap", items(2, false, {{0, 0}, {2, 1}})},
    };
    const CaseLines lines = RunCases(run, cases);
    // Column 0's grid cells as sprite@x,y (a count as its whole line), and
    // column 1's frame.
    const auto grid = [&lines](const char* name) {
        std::string text;
        for (const std::string& l : lines.at(name)) {
            if (l.rfind("draw_sprite 3420 ", 0) == 0) text += l + "\n";
            if (l.rfind("draw_text 214 213 ", 0) == 0) text += l + "\n";
            if (l.rfind("draw_sprite 10", 0) != 0) continue;
            std::vector<std::string> f;
            for (size_t at = 0, next; at < l.size() && f.size() < 5; at = next + 1) {
                next = l.find(' ', at);
                if (next == std::string::npos) next = l.size();
                f.push_back(l.substr(at, next - at));
            }
            text += f[1] + "@" + f[3] + "," + f[4] + " ";
        }
        return text;
    };
    const auto cells = [](int32_t upTo, std::vector<std::pair<int32_t, int32_t>> only) {
        std::string text;
        int32_t n = 0;
        for (int32_t a = 0; a < 9; ++a)
            for (int32_t b = 0; b < 4; ++b) {
                bool put = only.empty() && n++ < upTo;
                for (const auto& cell : only) put = put || (cell.first == a && cell.second == b);
                if (put)
                    text += std::to_string(1000 + 10 * a + b) + "@" + std::to_string(32 + 22 + 20 * a) + "," +
                            std::to_string(154 + 20 * b) + " ";
            }
        return text;
    };
    const std::string next = "draw_sprite 3420 0 244 22 | FFFFFF a1 f2 h0 v1\n";
    EXPECT_EQ(grid("36"), cells(36, {}) + next);
    EXPECT_EQ(grid("37"), cells(35, {}) + "draw_text 214 213 \"+2\" | FFFFFF a1 f3 h1 v1\n" + next);
    EXPECT_EQ(grid("50"), cells(35, {}) + "draw_text 214 213 \"+15\" | FFFFFF a1 f3 h1 v1\n" + next);
    EXPECT_EQ(grid("40, the last cell empty"), cells(35, {}) + next);
    EXPECT_EQ(grid("two with a gap"), cells(0, {{0, 0}, {2, 1}}) + next);
}


// A run lost in a level entered through the real start-up: both players
// run out of lives, the running state ends the run, places the columns and
// lists the players in slot order, and a second later shows the scores:
// each column with its own slot's records, the run's own seed line under
// them. The records are as the players' deaths leave them.
TEST(HudRunResults, ARunLostInTheLevelEndsOnItsResultScreen) {
    LevelRun run;
    run.level.players = 2;
    run.level.slots = {0, 2};
    run.level.countdown = 0;
    int32_t shown = -1;
    run.beforeStep = [&run, &shown](int32_t frame, CInstance* c) {
        using namespace script;
        if (frame == kFirstCaseFrame) {
            KeyTexts(c);
            WriteGlobal(var::seed.slot, Value(4242.0).Get());
            const char* killers[4] = {"Crow", "", "Ghost", ""};
            for (int32_t slot : {0, 2}) {
                SetGlobal(var::killed_by_sprite, game::sprite::s_killedby_graveyard_ghost + slot, slot);
                SetText(var::killed_by_name, killers[slot], slot);
                SetText(var::killed_in_area, "Swamp 1-" + std::to_string(slot + 1), slot);
                SetText(var::new_run_time, "0:0" + std::to_string(slot + 4) + ":00", slot);
                SetGlobal(var::killed_in_area_sprite, 0, slot);
                Set(run.PlayerIn(slot), var::player_lives, 0);
            }
        }
        if (shown < 0 && Eq(GetGlobal(var::show_scores), 1)) shown = frame;
        // The frame the scores were first set in draws them.
        if (shown >= 0 && frame == shown + 1) {
            for (const std::string& l : ScreenDraws(run.harness, frame - 1, c->id)) run.harness.Report(l);
            run.harness.Report("columns " + Num(Get(c, var::story_end_number)));
            run.harness.FinishAfterThisFrame();
        }
    };
    const std::string report = run.Run(200);
    const std::string kept = Kept(Lines(report), [](const std::string& l) {
        for (const char* p : {"draw_sprite 3423 ", "draw_sprite 3421 ", "draw_text 134 53 ", "draw_text 346 53 ",
                              "draw_text 148 66 ", "draw_text 360 66 ", "draw_text 148 78 ", "draw_text 360 78 ",
                              "draw_text 240 ", "columns"})
            if (l.rfind(p, 0) == 0) return true;
        return false;
    });
    const std::string medium = " | FFFFFF a1 f2 h0 v1\n", centred = " | FFFFFF a1 f0 h1 v1\n",
                      left = " | FFFFFF a1 f0 h0 v1\n";
    EXPECT_EQ(kept, "draw_sprite 3423 0 32 22" + medium +
                        "draw_text 134 53 \"[killed_by] Crow\"" + centred +
                        "draw_text 148 66 \"Swamp 1-1\"" + left +
                        "draw_text 148 78 \"0:04:00\"" + left +
                        "draw_sprite 3421 0 244 22" + medium +
                        "draw_text 346 53 \"[killed_by] Ghost\"" + centred +
                        "draw_text 360 66 \"Swamp 1-3\"" + left +
                        "draw_text 360 78 \"0:06:00\"" + left +
                        "draw_text 240 236 \"Normal run / Seed: 000004242\" | 000000 a1 f3 h1 v1\n"
                        "draw_text 240 235 \"Normal run / Seed: 000004242\" | FFFFFF a1 f3 h1 v1\n"
                        "columns 2\n")
        << report;
}

// A run lost to a shot whose source is gone by the time it hits, in a level
// entered through the real start-up: a worm's throw whose worm was destroyed
// in its flight, a bone of the graveyard boss and a spark on a stuck rock of
// the red forest boss, with no boss in the room. The lone player, held on
// the shot's spot in the move state with its one life, takes the real hit,
// dies in its own die state, which records the killer (over a ghost's record
// from before), and the running state ends the run on its result screen:
// the column (at 138) names an unknown killer with its picture, and the run
// ends with no runtime error. A worm still there when its throw lands is
// named, with its picture.
struct GoneSourceCase {
    const char* name;
    int32_t step;  // the shot's step event, before which the player is held
    // What will hit a player standing at (x, y), made in the frame after the
    // level's entry; its id. The frame after that, `gone` (if set) goes.
    std::function<double(CInstance* c, double x, double y, double& gone)> make;
    std::string want;  // the hit's name and picture, the column's fate line and picture
};

// A worm made as a level makes it, its name and picture its kind table's.
double Worm(CInstance* c, double x, double y) { return staticenemytest::Make(c, 1, x, y); }

// The worm's own throw, as its attack makes it once the attack's frame has
// passed: at the nearest player. The shot's id.
double WormThrow(double worm) {
    using namespace script;
    CInstance* w = gametest::Live(worm);
    if (!w) return -1;
    Set(w, var::image_index, 2);
    Set(w, var::attack_now, 0);
    Set(w, var::attack_end, 0);
    const size_t made = gameharness::LiveInstances(game::object::o_worm_projectile).size();
    static_enemy_states::AttackThrow({.self = w, .other = w, .dtr = 1});
    const std::vector<int32_t> shots = gameharness::LiveInstances(game::object::o_worm_projectile);
    return shots.size() == made + 1 ? shots.back() : -1;
}

// A hit's name or picture as the hit passed it.
std::string HitArgument(const ScriptValue& v) {
    if (v.Kind() == kKindString) return std::string("\"") + (v.GetStringText() ? v.GetStringText() : "") + "\"";
    if (v.Kind() == kKindUndefined || v.Kind() == kKindUnset) return "undefined";
    return Num(ScriptValue_ToReal(v));
}

TEST(HudRunResults, AShotWhoseSourceIsGoneEndsTheRunOnAnUnknownKiller) {
    constexpr double kX = 240, kY = 150;
    const std::string centred = " | FFFFFF a1 f0 h1 v1\n";
    const std::string unknown = "hit named \" \" -1\ndraw_text 240 53 \"[killed_by_unknown]\"" + centred +
                                "draw_sprite " + Num(game::sprite::s_killedby_unknown) + " 0 191 108" + centred;
    const std::vector<GoneSourceCase> cases = {
        {"a worm's throw, the worm gone", game::event::o_worm_projectile_Step_0,
         [](CInstance* c, double x, double y, double& gone) {
             gone = Worm(c, x + 120, y + 80);
             return WormThrow(gone);
         },
         unknown},
        // The worm kind's name and killer picture.
        {"a worm's throw, the worm there", game::event::o_worm_projectile_Step_0,
         [](CInstance* c, double x, double y, double&) { return WormThrow(Worm(c, x + 120, y + 80)); },
         "hit named \"Grave lobber\" 3359\ndraw_text 240 53 \"[killed_by] Grave lobber\"" + centred +
             "draw_sprite 3359 0 191 108" + centred},
        {"a bone, no boss", game::event::o_graveyard_boss_bone_Step_0,
         [](CInstance* c, double x, double y, double&) {
             return gametest::Create(c, x - 4, y, -100, game::object::o_graveyard_boss_bone);
         },
         unknown},
        {"a stuck rock's spark, no boss", game::event::o_redforest_boss_projectile_spark_Step_0,
         [](CInstance* c, double x, double y, double&) {
             using namespace script;
             // The rock sticks just below the player; its spark is moved
             // onto the player's feet, below the top 8 px of its box.
             CInstance* stump = gametest::Live(
                 gametest::Create(c, x, y + 20, -200, game::object::o_redforest_boss_projectile_stuck));
             CInstance* spark = stump ? gametest::Live(Get(stump, var::spark)) : nullptr;
             if (!spark) return -1.0;
             Set(spark, var::x, x);
             Set(spark, var::y, y + 2);
             return double(spark->id);
         },
         unknown},
    };
    for (const GoneSourceCase& k : cases) {
        SCOPED_TRACE(k.name);
        LevelRun run;
        run.level.countdown = 0;
        struct Seen {
            double player = -1, shot = -1, gone = -1;
            bool hit = false;
            int32_t shown = -1;
        };
        auto seen = std::make_shared<Seen>();
        // The player stands on the shot's spot, hurtable, until it is hit.
        run.harness.WatchEvent(k.step, [seen](CInstance*, CInstance*) {
            if (seen->hit) return;
            if (CInstance* p = gametest::Live(seen->player)) {
                runstatetest::AtRestInMoveState(p, kX, kY);
                script::Set(p, var::player_lives, 1);
            }
        });
        run.harness.WatchScript(game::row::HitPlayer,
                                [seen, &run](CInstance*, CInstance* other, int argc, ScriptValue** a) {
                                    if (argc < 8 || !other || other->id != int32_t(seen->shot) ||
                                        gametest::Arg(argc, a, 0) != seen->player)
                                        return;
                                    seen->hit = true;
                                    run.harness.Report("hit named " + HitArgument(*a[6]) + " " + HitArgument(*a[7]));
                                });
        run.beforeStep = [&run, &k, seen](int32_t frame, CInstance* c) {
            using namespace script;
            if (frame == 4) {
                KeyTexts(c);
                CInstance* p = run.PlayerIn(0);
                if (!p) return run.harness.Report("no player");
                seen->player = p->id;
                // The level's bare player was made with no lives, so its
                // creation had it dead already; what the creation gives one
                // that comes in alive, its death still to come.
                Set(p, var::die_first_frame, 1);
                Set(p, var::player_dead, 0);
                Set(p, var::skull_spawned, 0);
                SetGlobal(var::killed_by_sprite, game::sprite::s_killedby_graveyard_ghost, 0);
                SetText(var::killed_by_name, "Ghost", 0);
                runstatetest::AtRestInMoveState(p, kX, kY);
                seen->shot = k.make(c, kX, kY, seen->gone);
                if (!gametest::Alive(seen->shot)) run.harness.Report("no shot");
            }
            if (frame == 5 && seen->gone >= 0) gametest::Destroy(c, seen->gone);
            if (seen->shown < 0 && Eq(GetGlobal(var::show_scores), 1)) seen->shown = frame;
            // The frame the scores were first set in draws them: the fate
            // line and the killer's picture under it.
            if (seen->shown >= 0 && frame == seen->shown + 1) {
                for (const std::string& l : ScreenDraws(run.harness, frame - 1, c->id))
                    if (l.rfind("draw_text 240 53 ", 0) == 0 ||
                        (l.rfind("draw_sprite ", 0) == 0 && l.find(" 0 191 108 ") != std::string::npos))
                        run.harness.Report(l);
                run.harness.FinishAfterThisFrame();
            }
        };
        EXPECT_EQ(run.Run(400), k.want);
    }
}

// Where a run's column draws its pieces, with the sprites' real sizes and
// origins: the slot's frame from (X, 22) holds the label and the hero, the
// panel s_run_results_panel from (X, 47) holds the rest, and the killer's picture,
// under its line, stands inside the picture of the area the run ended in.
// One player's column at X 138, two players' at 32 and 244; a large killer
// (the unknown one) and a small one.
TEST(HudRunResults, TheKillersPictureStandsInTheAreaPictureInsideThePanel) {
    LevelRun run;
    run.level.players = 2;
    run.level.slots = {0, 1};
    run.level.countdown = 0;
    // The box a drawn sprite covers, from its size and origin.
    struct Box {
        double left = 0, top = 0, right = -1, bottom = -1;
        bool Holds(const Box& in) const {
            return in.left >= left && in.top >= top && in.right <= right && in.bottom <= bottom;
        }
    };
    const auto box = [](const gameharness::DrawCall& d) {
        Box b;
        CSprite* s = d.numbers.size() >= 4 ? Sprite_Get(int32_t(d.numbers[0])) : nullptr;
        if (!s) return b;
        b.left = d.numbers[2] - s->xOrigin;
        b.top = d.numbers[3] - s->yOrigin;
        b.right = b.left + s->width - 1;
        b.bottom = b.top + s->height - 1;
        return b;
    };
    run.beforeStep = [&run, box](int32_t frame, CInstance* c) {
        using namespace script;
        const int32_t k = frame - kFirstCaseFrame;
        if (k == 1 || k == 3) {
            std::map<double, Box> drawn;
            std::vector<std::pair<double, Box>> texts;
            for (const gameharness::DrawCall& d : run.harness.draws) {
                if (d.frame != frame - 1 || d.instance != c->id) continue;
                if (d.function.rfind("draw_sprite", 0) == 0 && d.numbers.size() >= 4)
                    drawn[d.numbers[0] * 1000 + d.numbers[2]] = box(d);
                if (d.function == "draw_text" && d.numbers.size() >= 2)
                    texts.push_back({d.numbers[1], Box{d.numbers[0], d.numbers[1], d.numbers[0], d.numbers[1]}});
            }
            const double players = k == 1 ? 1 : 2;
            for (int32_t n = 0; n < players; ++n) {
                const double x = players > 1 ? (n ? 244 : 32) : 138;
                const double frameSprite = n ? 3420 : 3423, killer = n ? 3357 : game::sprite::s_killedby_unknown;
                const auto at = [&](double sprite, double dx) {
                    const auto f = drawn.find(sprite * 1000 + x + dx);
                    return f == drawn.end() ? Box{} : f->second;
                };
                const Box header = at(frameSprite, 0), panel = at(game::sprite::s_run_results_panel, 0),
                          area = at(game::sprite::s_run_results_first_area, 10), face = at(killer, 53);
                std::string told = Num(players) + " players, column " + std::to_string(n) + " at " + Num(x) + ":";
                told += header.top == 22 ? " header" : " no header";
                told += panel.top == 47 && panel.left == x ? " panel" : " no panel";
                told += panel.Holds(area) ? " area in panel" : " area out";
                told += area.Holds(face) ? " killer in area" : " killer out";
                // The label's row sits inside the header; the killer's line above the area.
                bool label = false, line = false;
                for (const auto& [y, t] : texts) {
                    label = label || (t.left > x && t.left < x + 204 && y > header.top && y < header.bottom);
                    line = line || (t.left == x + 102 && y < area.top && y > panel.top);
                }
                told += label ? " label in header" : " no label";
                told += line ? " line above" : " no line";
                run.harness.Report(told);
            }
        }
        if (k == 0 || k == 2) {
            KeyTexts(c);
            const double players = k == 0 ? 1 : 2;
            SetGlobal(var::players, players);
            SetGlobal(var::levelend, 1);
            SetGlobal(var::show_scores, 1);
            SetGlobal(var::the_end, 0);
            for (int32_t slot : {0, 1}) {
                Set(c, var::story_end_player, Get(c, slot ? var::player1_id : var::player0_id), slot);
                Set(c, var::story_end_pos, players > 1 ? (slot ? 244 : 32) : 138, slot);
                SetGlobal(var::killed_by_sprite,
                          slot ? game::sprite::s_killedby_graveyard_ghost : game::sprite::s_killedby_unknown, slot);
                SetText(var::killed_by_name, slot ? "Ghost" : "Crow", slot);
                SetGlobal(var::killed_in_area_sprite, 0, slot);
            }
        }
        if (k == 4) run.harness.FinishAfterThisFrame();
    };
    const std::string expected = " header panel area in panel killer in area label in header line above\n";
    EXPECT_EQ(run.Run(kFirstCaseFrame + 8), "1 players, column 0 at 138:" + expected +
                                                 "2 players, column 0 at 32:" + expected +
                                                 "2 players, column 1 at 244:" + expected);
}

// ---------------------------------------------------------------------------
// The tournament's standings

struct Standing {
    double show, place, round, total;
};

// The standings after a round in English, the round's end under way.
void TournamentBase(CInstance* c, double players, double setting, double played, const Standing (&slots)[4]) {
    using namespace script;
    SetGlobal(var::levelend, 1);
    SetGlobal(var::levelend_start, 1);
    SetGlobal(var::show_scores, 1);
    SetGlobal(var::t_on, 1);
    SetGlobal(var::paused, 0);
    SetGlobal(var::lan_number, 0);
    settings::ApplyLanguageLayout(c);
    SetGlobal(var::players, players);
    SetGlobal(var::settings_rounds, setting);
    SetGlobal(var::round_current, played);
    for (int32_t k = 0; k < 4; ++k) {
        Set(c, var::player_pos_show, slots[k].show, k);
        Set(c, var::player_pos, slots[k].place, k);
        Set(c, var::current_points, slots[k].round, k);
        SetGlobal(var::points_p, slots[k].total, k);
    }
}

// Two players' standings, slots 0 and 3, after round 1 of 3: the title over its
// shadow, the head, and a line per shown and placed slot on its place's row
// (slot 3 leads), the label in the slot's colour; a slot shown without a
// place and a placed slot not yet shown have no line. Everything sits 50
// lower for two players. The run's column counter is left alone.
TEST(HudTournamentResults, TheStandingsShowEachPlacedPlayerOnItsPlacesRow) {
    LevelRun run;
    run.level.players = 4;
    run.level.tOn = 1;
    const std::vector<Case> cases = {
        {"after round 1", [](CInstance* c, LevelRun&) {
             TournamentBase(c, 2, 2, 1, {{1, 2, 0, 1}, {1, 0, 5, 5}, {0, 3, 5, 5}, {1, 1, 2, 4}});
             script::Set(c, var::story_end_number, 7);
         }},
        {"four placed", [](CInstance* c, LevelRun&) {
             TournamentBase(c, 4, 4, 10, {{1, 4, 1, 1}, {1, 3, 2, 2}, {1, 2, 3, 3}, {1, 1, 4, 4}});
         }},
    };
    const CaseLines lines = RunCases(run, cases);
    // Four lines, 32 apart from 85 down, in slot order; each label in its
    // slot's colour whatever the place.
    EXPECT_EQ(Kept(lines.at("four placed"),
                   [](const std::string& l) {
                       return l.rfind("draw_sprite_ext 3411 ", 0) == 0 || l.rfind("draw_text 198 ", 0) == 0;
                   }),
              "draw_sprite_ext 3411 0 240 181 1 1 0 16777215 0.7 | FFFFFF a1 f0 h1 v0\n"
              "draw_text 198 174 \"[player] 1\" | 5C34DB a1 f2 h0 v0\n"
              "draw_sprite_ext 3411 0 240 149 1 1 0 16777215 0.7 | FFFFFF a1 f2 h1 v0\n"
              "draw_text 198 142 \"[player] 2\" | D48F44 a1 f2 h0 v0\n"
              "draw_sprite_ext 3411 0 240 117 1 1 0 16777215 0.7 | FFFFFF a1 f2 h1 v0\n"
              "draw_text 198 110 \"[player] 3\" | 3FC481 a1 f2 h0 v0\n"
              "draw_sprite_ext 3411 0 240 85 1 1 0 16777215 0.7 | FFFFFF a1 f2 h1 v0\n"
              "draw_text 198 78 \"[player] 4\" | 35C8E2 a1 f2 h0 v0\n");
    const std::string head = " | FFFFFF a1 f0 h0 v0\n", centredHead = " | FFFFFF a1 f0 h1 v0\n";
    const std::string medium = " | FFFFFF a1 f2 h1 v0\n", name = " | FFFFFF a1 f2 h0 v1\n";
    EXPECT_EQ(Joined(lines.at("after round 1")),
              "draw_text 240 76 \"[after] 1 [of] 3 [rounds]\" | 000000 a1 f2 h1 v0\n"
              "draw_text 240 75 \"[after] 1 [of] 3 [rounds]\"" + medium +
              "draw_sprite_ext 3410 0 240 100 1 1 0 16777215 0.7" + medium +
              "draw_text 87 95 \"[pos]\"" + head +
              "draw_text 117 95 \"[character]\"" + head +
              "draw_text 220 95 \"[player]\"" + centredHead +
              "draw_text 292 95 \"[score]\"" + centredHead +
              "draw_text 360 95 \"[total_score]\"" + centredHead +
              // Slot 0, second.
              "draw_sprite_ext 3411 0 240 157 1 1 0 16777215 0.7" + centredHead +
              "draw_text 92 150 \"2.\"" + medium +
              "draw_sprite 730 0 108 157" + medium +
              "draw_text_ext 120 155 10 72 \"[duck]\"" + name +
              "draw_text 198 150 \"[player] 1\" | 5C34DB a1 f2 h0 v0\n"
              "draw_text 290 150 \"+0\"" + medium +
              "draw_text 360 150 \"1\"" + medium +
              // Slot 3, first.
              "draw_sprite_ext 3411 0 240 125 1 1 0 16777215 0.7" + medium +
              "draw_text 92 118 \"1.\"" + medium +
              "draw_sprite 763 0 108 125" + medium +
              "draw_text_ext 120 123 10 72 \"[chicken]\"" + name +
              "draw_text 198 118 \"[player] 4\" | 35C8E2 a1 f2 h0 v0\n"
              "draw_text 290 118 \"+2\"" + medium +
              "draw_text 360 118 \"4\"" + medium +
              "columns 7\n");
}

struct TitleCase {
    const char* name;
    double players, setting, played, language;
    std::string expected;  // the title's two copies and the band
};

// The title: the rounds played of the rounds the setting gives, in each
// language's own order, or the final results once none is left (at once for
// a setting outside the five); the screen lower the fewer the players, and
// by the language's own rows.
TEST(HudTournamentResults, TheTitleCountsTheRoundsInTheLanguagesOwnOrder) {
    const auto title = [](double y, const std::string& text, double band, const char* font = "f2") {
        const std::string state = std::string(" a1 ") + font + " h1 v0\n";
        return "draw_text 240 " + Num(y + 1) + " \"" + text + "\" | 000000" + state + "draw_text 240 " + Num(y) +
               " \"" + text + "\" | FFFFFF" + state + "draw_sprite_ext 3410 0 240 " + Num(band) +
               " 1 1 0 16777215 0.7 | FFFFFF" + state;
    };
    const TitleCase titles[] = {
        {"1 player, 1 round, none played", 1, 0, 0, 0, title(95, "[after] 0 [of] 1 [rounds]", 120)},
        {"2 players, 3 rounds, 1 played", 2, 2, 1, 0, title(75, "[after] 1 [of] 3 [rounds]", 100)},
        {"3 players, 5 rounds, 2 played", 3, 3, 2, 0, title(50, "[after] 2 [of] 5 [rounds]", 75)},
        {"4 players, 10 rounds, 9 played", 4, 4, 9, 0, title(35, "[after] 9 [of] 10 [rounds]", 60)},
        {"4 players, 10 rounds, 10 played", 4, 4, 10, 0, title(35, "[final_results]", 60)},
        {"2 players, 2 rounds, 3 played", 2, 1, 3, 0, title(75, "[final_results]", 100)},
        {"no players, setting 7", 0, 7, 0, 0, title(25, "[final_results]", 50)},
        {"5 players, setting -1", 5, -1, 0, 0, title(25, "[final_results]", 50)},
        {"ru after round 1", 2, 2, 1, 1, title(75, "[after] 1 [rounds1] [of] 3", 100)},
        {"ru after round 2", 2, 2, 2, 1, title(75, "[after] 2 [rounds] [of] 3", 100)},
        {"tr", 2, 2, 1, 3, title(75, "[round] 1/3", 100)},
        {"zh", 2, 2, 1, 6,
         title(77, "[tournament_rounds_beginning]1[tournament_rounds_after]3[tournament_rounds_ending]", 100, "f5")},
        {"jp", 2, 2, 1, 10, title(77, "[after] 1[of]3", 100, "f5")},
        {"jp final", 2, 2, 3, 10, title(77, "[final_results]", 100, "f5")},
    };
    LevelRun run;
    run.level.players = 2;
    run.level.tOn = 1;
    std::vector<Case> cases;
    for (const TitleCase& t : titles)
        cases.push_back({t.name, [&t](CInstance* c, LevelRun&) {
                             const Standing none[4] = {{0, 1, 0, 0}, {0, 2, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
                             TournamentBase(c, t.players, t.setting, t.played, none);
                             script::SetGlobal(var::lan_number, t.language);
                             settings::ApplyLanguageLayout(c);
                         }});
    const CaseLines lines = RunCases(run, cases);
    for (const TitleCase& t : titles) {
        const std::vector<std::string>& got = lines.at(t.name);
        ASSERT_GE(got.size(), 3u) << t.name;
        EXPECT_EQ(Joined({got.begin(), got.begin() + 3}), t.expected) << t.name;
    }
}

// Each result screen ends with its own hint row, drawn after everything of
// the screen: retry and quit after a run, continue after the game's end and
// after a tournament round; none while paused.
TEST(HudResultScreens, EachEndsWithItsHintRow) {
    LevelRun run;
    run.level.players = 2;
    const std::vector<Case> cases = {
        {"a run", [](CInstance* c, LevelRun& r) { RunBase(c, r); }},
        {"the game's end", [](CInstance* c, LevelRun& r) {
             RunBase(c, r);
             script::SetGlobal(var::the_end, 1);
         }},
        {"a run paused", [](CInstance* c, LevelRun& r) {
             RunBase(c, r);
             script::SetGlobal(var::paused, 1);
         }},
        {"a tournament round", [](CInstance* c, LevelRun&) {
             TournamentBase(c, 2, 2, 1, {{1, 1, 1, 1}, {1, 2, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
         }},
    };
    const CaseLines lines = RunCases(run, cases, true);
    // The screen's own draws as one "screen", then each hint's glyph and its
    // caption's two copies, in the order drawn.
    const auto ending = [&lines](const char* name) {
        std::string text;
        for (const std::string& l : lines.at(name)) {
            if (l.rfind("columns", 0) == 0) continue;
            std::string token = "screen";
            for (const char* key : {"[retry]", "[quit]", "[continue]"})
                if (l.find(std::string("\"") + key + "\"") != std::string::npos) token = key;
            for (int32_t glyph : {3445, 3448, 3449, 3450, 3451, 3454, 3455, 3456, 3469, 3472, 3473, 3474, 3475})
                if (l.rfind("draw_sprite " + std::to_string(glyph) + " ", 0) == 0) token = "glyph";
            if (token == "screen" && text.size() >= 6 && text.compare(text.size() - 6, 6, "screen") == 0) continue;
            text += (text.empty() ? "" : " ") + token;
        }
        return text;
    };
    EXPECT_EQ(ending("a run"), "screen glyph [retry] [retry] glyph [quit] [quit]");
    EXPECT_EQ(ending("the game's end"), "screen glyph [continue] [continue]");
    EXPECT_EQ(ending("a run paused"), "screen");
    EXPECT_EQ(ending("a tournament round"), "screen glyph [continue] [continue]");
}

}  // namespace resultstest
