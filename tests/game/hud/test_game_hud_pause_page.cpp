// The pause page through the real controller: a level entered through the
// real start-up, each case setting what the page reads on the controller, the
// players and the globals right in the controller's Draw GUI event, then the
// page drawn from a known draw state and its draws read. Texts are the keys'
// own names in brackets, so a line shows which key went where. Two cases
// open the pause with the pause key instead and draw what it left.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "game/hud/HudParts.h"
#include "game/settings/LanguageLayout.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/hud/HudSupport.h"
#include "tests/game/run/PausePopupSupport.h"

namespace pausepagetest {

namespace var = game::var;
namespace builtin = game::builtin;
using runstatetest::LevelRun;
using script::Element;

constexpr int32_t kFirstCaseFrame = 5;  // the level is entered at frame 3
constexpr double kX = 100, kY = 20;     // the panel's place in the bare cases
constexpr double kOutline = game::sprite::s_hud_pause_page_outline;  // + slot: the players' guns' outlines
constexpr double kSkin = 3700;          // + slot: the standings' hero pictures

// Numbers as the draw lines show them.
std::string Num(double d) { return hudtest::N(d); }

const VariableRefEntry* const kSlotIds[4] = {&var::player0_id, &var::player1_id, &var::player2_id,
                                             &var::player3_id};

// Every key the page and the pause's texts look up.
constexpr const char* kKeys[] = {"weapon", "pts",  "player", "player_short", "loop",      "enemies_killed",
                                 "items",  "artefacts", "swamp_short", "swamp", "deathmatch", "round", "of"};

void MarkTexts(CInstance* c) {
    using namespace script;
    Value map, r;
    ReadGlobal(var::lan_map.slot, *map);
    for (const char* key : kKeys) {
        const std::string text = std::string("[") + key + "]";
        Builtin(c, c, r, builtin::ds_map_set, map, key, text.c_str());
    }
}

using gametest::SetText;

std::string TextOf(CInstance* self, const VariableRefEntry& v) {
    script::Value t;
    script::Read(self, v.slot, *t);
    const char* s = t->Kind() == kKindString ? t->GetStringText() : nullptr;
    return s ? s : "(none)";
}

// The language's layout as the settings apply it.
void Language(CInstance* c, double language) {
    script::SetGlobal(var::lan_number, language);
    settings::ApplyLanguageLayout(c);
}

// Gives slot k's player the gun outline kOutline + k; false when one has no gun.
bool MarkGuns(LevelRun& run) {
    bool all = true;
    for (int32_t k = 0; k < 4; ++k) {
        CInstance* p = run.PlayerIn(k);
        if (!p) continue;
        CInstance* gun = InstanceHash::Find(int32_t(script::Get(p, var::player_gun)));
        if (!gun) {
            all = false;
            continue;
        }
        script::Set(gun, var::outline, kOutline + k);
    }
    return all;
}

struct Case {
    std::string name;
    std::function<void(CInstance* c, LevelRun& run)> set;
};
using CaseLines = std::map<std::string, std::vector<std::string>>;

using hudtest::Lines;

// A text of the players' columns: a label, a count line or the blank label.
bool ColumnText(const gameharness::DrawCall& d) {
    if (d.texts.empty()) return false;
    const std::string& t = d.texts[0];
    for (const char* key : {"[player", "[enemies_killed]", "[items]", "[artefacts]"})
        if (t.rfind(key, 0) == 0) return true;
    return t == " ";
}

// The page's draws, as lines. `ownOnly`: only the page's own pieces of the
// inventory (the panels, the banner and the cards, the gun outlines and the
// texts that are not the columns'), each sprite without the draw state it
// finds, as the players' columns come between and leave theirs.
std::vector<std::string> PageLines(const std::vector<gameharness::DrawCall>& draws, size_t from, bool ownOnly) {
    static const double kOwn[] = {3520, 3521, 3525, 3526, 3524, 3528, 3443, 3438, 3439, 3440, 3441, 3442,
                                  kOutline, kOutline + 1, kOutline + 2, kOutline + 3};
    std::vector<std::string> lines;
    for (size_t i = from; i < draws.size(); ++i) {
        gameharness::DrawCall d = draws[i];
        if (!ownOnly) {
            lines.push_back(hudtest::Describe(d));
            continue;
        }
        if (d.function == "draw_sprite" && !d.numbers.empty()) {
            bool own = false;
            for (double s : kOwn) own = own || d.numbers[0] == s;
            if (!own) continue;
            std::string line = d.function;
            for (double n : d.numbers) line += " " + hudtest::N(n);
            lines.push_back(line);
        } else if (d.function == "draw_text" && !ColumnText(d)) {
            lines.push_back(hudtest::Describe(d));
        }
    }
    return lines;
}

// Runs one case a frame: in the controller's Draw GUI event, the case's
// set-up, then the page from the draw state colour 0x123456, alpha 1, font
// 3, left, top. Gives each case its page's draws and "after" the draw state
// it leaves.
CaseLines RunCases(LevelRun& run, const std::vector<Case>& cases, bool ownOnly) {
    run.level.countdown = 0;
    run.harness.WatchEvent(game::event::o_MainController_Draw_64, [&run, &cases, ownOnly](CInstance* c, CInstance*) {
        using namespace script;
        const int32_t k = run.harness.FramesStarted() - 1 - kFirstCaseFrame;
        if (k < 0 || k >= int32_t(cases.size())) return;
        MarkTexts(c);
        cases[size_t(k)].set(c, run);
        Value r;
        Builtin(c, c, r, builtin::draw_set_colour, 0x123456);
        Builtin(c, c, r, builtin::draw_set_alpha, 1.0);
        Builtin(c, c, r, builtin::draw_set_font, 3.0);
        Builtin(c, c, r, builtin::draw_set_halign, 0.0);
        Builtin(c, c, r, builtin::draw_set_valign, 0.0);
        const size_t from = run.harness.draws.size();
        hud::HudPausePage(c, c);
        run.harness.Report("case " + cases[size_t(k)].name);
        for (const std::string& line : PageLines(run.harness.draws, from, ownOnly)) run.harness.Report(line);
        run.harness.Report("after " + hudtest::DrawStateNow());
        if (k + 1 == int32_t(cases.size())) run.harness.FinishAfterThisFrame();
    });
    const std::string report = run.Run(kFirstCaseFrame + int32_t(cases.size()) + 2);
    CaseLines byCase;
    std::vector<std::string>* current = nullptr;
    for (const std::string& line : Lines(report)) {
        if (line.rfind("case ", 0) == 0)
            current = &byCase[line.substr(5)];
        else if (current)
            current->push_back(line);
    }
    for (const Case& k : cases) EXPECT_TRUE(byCase.count(k.name)) << k.name << "\n" << report;
    return byCase;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// ---------------------------------------------------------------------------
// The inventory's frame, banner and cards

struct RunCase {
    int32_t players = 1;
    double language = 0;
    double loop = 1;
    double menuLock = 0;
    std::vector<int32_t> joined;  // story_ui_text by player order; empty: slot order
};

// A paused run's page as the pause leaves it, bare: the panel at (100, 20),
// a column row for every player (their windows at the start, nothing found,
// no cursor shown), the banner's texts, and each joined player's stats.
void RunPage(CInstance* c, LevelRun& run, const RunCase& k) {
    using namespace script;
    SetGlobal(var::t_on, 0);
    SetGlobal(var::players, k.players);
    Language(c, k.language);
    SetGlobal(var::loop_number, k.loop);
    SetGlobal(var::menu_lock, k.menuLock);
    SetGlobal(var::popup_index, k.players > 1 ? 1 : 2);
    Set(c, var::popup_stone_x, kX);
    Set(c, var::popup_stone_y_current, kY);
    Set(c, var::pause_max_items, k.players > 1 ? 6 : 13);
    Set(c, var::pause_index_depth, 0);
    for (int32_t row = 0; row < 4; ++row) {
        CInstance* p = row < k.players ? run.PlayerIn(row) : nullptr;
        Set(c, var::pause_player, p ? p->id : -1, Element(row, 0));
        Set(c, var::pause_player, 0, Element(row, 1));
        Set(c, var::pause_player, 0, Element(row, 2));
    }
    std::vector<int32_t> joined = k.joined;
    if (joined.empty())
        for (int32_t s = 0; s < k.players; ++s) joined.push_back(s);
    for (size_t i = 0; i < joined.size(); ++i) Set(c, var::story_ui_text, run.PlayerIn(joined[i])->id, int32_t(i));
    SetText(c, var::menu_banner_seed, "SEED");
    SetText(c, var::menu_banner_level, "LEVEL");
    SetText(c, var::menu_banner_time, "1:02:03");
    SetText(c, var::menu_i_name, "");
    SetText(c, var::menu_i_des, "");
    // A value may be a number: it is drawn as it is.
    const VariableRefEntry* stats[] = {&var::pause_weapon_bullets, &var::pause_weapon_damage,
                                       &var::pause_weapon_reload, &var::pause_weapon_distance,
                                       &var::pause_weapon_speed};
    const char* names[] = {"b", "d", "r", "l", "s"};
    for (int32_t e = 0; e < 2; ++e)
        for (int32_t s = 0; s < 5; ++s) SetText(c, *stats[s], (names[s] + std::to_string(e)).c_str(), e);
    Set(c, var::pause_weapon_bullets, 12, 0);
}

struct CardOf {
    int32_t e;     // 0 left, 1 right
    int32_t slot;  // whose gun
    std::vector<std::string> values;  // as the lines show them; empty: the bare cases' own
};

// The expected banner at the panel (x, y), its texts in `font`.
std::string Banner(double x, double y, double plate, double plateY, double textY, int32_t font,
                   const std::string& seed, const std::string& level, const std::string& time) {
    const std::string state = " | FFFFFF a1 f" + std::to_string(font) + " h1 v1\n";
    std::string text;
    for (double dx : {6.0, 101.0, 196.0})
        text += "draw_sprite " + Num(plate) + " 0 " + Num(x + dx) + " " + Num(y + plateY) + "\n";
    text += "draw_text " + Num(x + 50) + " " + Num(y + textY) + " \"" + seed + "\"" + state;
    text += "draw_text " + Num(x + 145) + " " + Num(y + textY) + " \"" + level + "\"" + state;
    text += "draw_text " + Num(x + 240) + " " + Num(y + textY) + " \"" + time + "\"" + state;
    return text;
}
std::string Banner(double plate, double plateY, double textY, int32_t font, const std::string& time) {
    return Banner(kX, kY, plate, plateY, textY, font, "SEED", "LEVEL", time);
}

// A card at its fixed place, its values in the game's first font.
std::string Card(const CardOf& k) {
    const double dx = 386 * k.e;
    const std::string state = " | FFFFFF a1 f0 h1 v1\n";
    std::string text = "draw_sprite 3443 0 " + Num(14 + dx) + " 86\n";
    text += "draw_sprite " + Num(kOutline + k.slot) + " 0 " + Num(47 + dx) + " 100\n";
    text += "draw_sprite 3438 0 " + Num(30 + dx) + " 113\n" + "draw_sprite 3439 0 " + Num(29 + dx) + " 123\n" +
            "draw_sprite 3441 0 " + Num(28 + dx) + " 136\n" + "draw_sprite 3440 0 " + Num(29 + dx) + " 150\n" +
            "draw_sprite 3442 0 " + Num(33 + dx) + " 160\n";
    std::vector<std::string> values = k.values;
    if (values.empty()) {
        const std::string e = std::to_string(k.e);
        values = {k.e == 0 ? "12" : "\"b1\"", "\"d" + e + "\"", "\"r" + e + "\"", "\"l" + e + "\"", "\"s" + e + "\""};
    }
    for (int32_t s = 0; s < 5; ++s)
        text += "draw_text " + Num(59 + dx + k.e) + " " + Num(117 + 12 * s - k.e) + " " + values[size_t(s)] + state;
    return text;
}

// The panels (one wide for one player, two halves for more), the banner
// with the loop once the areas repeat (the loop before the current one),
// and while the menu takes input the first joined player's card and, with
// more players, the second's a pixel higher; never a third. The languages
// with their own layout take their panels, plate and rows; the cards'
// values are in the game's first font, the banner's in the small one, which
// the page leaves when it shows no card.
TEST(HudPausePage, TheRunPageShowsItsPanelsTheBannerAndTheGunCards) {
    struct Expect {
        const char* name;
        RunCase run;
        std::string lines;
        std::string after;
    };
    const std::string wide = "draw_sprite 3520 0 106 62\n";
    const std::string halves = "draw_sprite 3521 0 106 62\ndraw_sprite 3521 0 246 62\n";
    const std::string wideCjk = "draw_sprite 3525 0 106 62\n";
    const Expect expects[] = {
        {"one player", {1, 0, 1, 0, {}}, wide + Banner(3524, 28, 33, 0, "1:02:03") + Card({0, 0, {}}),
         "FFFFFF a1 f0 h1 v1"},
        {"one player, loop 2", {1, 0, 2, 0, {}}, wide + Banner(3524, 28, 33, 0, "1:02:03 [loop] 1") + Card({0, 0, {}}),
         "FFFFFF a1 f0 h1 v1"},
        {"two players, loop 3", {2, 0, 3, 0, {}},
         halves + Banner(3524, 28, 33, 0, "1:02:03 [loop] 2") + Card({0, 0, {}}) + Card({1, 1, {}}),
         "FFFFFF a1 f0 h1 v1"},
        {"two players joined the other way", {2, 0, 1, 0, {1, 0}},
         halves + Banner(3524, 28, 33, 0, "1:02:03") + Card({0, 1, {}}) + Card({1, 0, {}}), "FFFFFF a1 f0 h1 v1"},
        {"three players", {3, 0, 1, 0, {}},
         halves + Banner(3524, 28, 33, 0, "1:02:03") + Card({0, 0, {}}) + Card({1, 1, {}}),
         "FFFFFF a1 f0 h1 v1"},
        {"four players, menu locked", {4, 0, 1, 1, {}}, halves + Banner(3524, 28, 33, 0, "1:02:03"),
         "FFFFFF a1 f0 h1 v1"},
        {"one player, language 10", {1, 10, 1, 0, {}}, wideCjk + Banner(3528, 21, 34, 5, "1:02:03") + Card({0, 0, {}}),
         "FFFFFF a1 f0 h1 v1"},
        {"two players, language 6, menu locked", {2, 6, 2, 1, {}},
         "draw_sprite 3526 0 106 62\ndraw_sprite 3526 0 246 62\n" + Banner(3528, 21, 34, 5, "1:02:03 [loop] 1"),
         "FFFFFF a1 f5 h1 v1"},
        {"one player, language 9, loop 0", {1, 9, 0, 0, {}},
         wideCjk + Banner(3528, 21, 34, 5, "1:02:03") + Card({0, 0, {}}), "FFFFFF a1 f0 h1 v1"},
    };
    LevelRun run;
    run.level.players = 4;
    std::vector<Case> cases;
    for (const Expect& k : expects)
        cases.push_back({k.name, [&k](CInstance* c, LevelRun& r) {
                             ASSERT_TRUE(MarkGuns(r));
                             RunPage(c, r, k.run);
                         }});
    const CaseLines lines = RunCases(run, cases, true);
    for (const Expect& k : expects) {
        const std::vector<std::string>& got = lines.at(k.name);
        ASSERT_FALSE(got.empty()) << k.name;
        EXPECT_EQ(Joined({got.begin(), got.end() - 1}), k.lines) << k.name;
        EXPECT_EQ(got.back(), "after " + k.after) << k.name;
    }
}

// ---------------------------------------------------------------------------
// The guard and the choice

// The page shows only with a first column or in a tournament (t_on 1): in a
// run the inventory, in any tournament the standings; t_on 2 without a
// first column shows nothing, and nothing touches the draw state then.
TEST(HudPausePage, TheGuardAndTheTournamentFlagChooseNothingTheInventoryOrTheStandings) {
    struct Expect {
        bool firstColumn;
        double tOn;
        const char* shown;
    };
    const Expect expects[] = {{false, 0, "nothing"},  {false, 1, "standings"}, {false, 2, "nothing"},
                              {true, 0, "inventory"}, {true, 1, "standings"},  {true, 2, "standings"}};
    LevelRun run;
    run.level.players = 2;
    std::vector<Case> cases;
    for (const Expect& k : expects)
        cases.push_back({std::string(k.firstColumn ? "column" : "none") + ", t_on " + Num(k.tOn),
                         [&k](CInstance* c, LevelRun& r) {
                             ASSERT_TRUE(MarkGuns(r));
                             RunPage(c, r, {2, 0, 1, 0, {}});
                             if (!k.firstColumn) script::Set(c, var::pause_player, -1, Element(0, 0));
                             script::SetGlobal(var::t_on, k.tOn);
                             for (int32_t s = 0; s < 4; ++s)
                                 script::Set(c, *kSlotIds[s], r.PlayerIn(s) ? r.PlayerIn(s)->id : -1);
                         }});
    const CaseLines lines = RunCases(run, cases, false);
    for (const Expect& k : expects) {
        const std::string name = std::string(k.firstColumn ? "column" : "none") + ", t_on " + Num(k.tOn);
        const std::vector<std::string>& got = lines.at(name);
        ASSERT_FALSE(got.empty()) << name;
        std::string shown = "nothing";
        if (got.size() > 1 && got[0].rfind("draw_sprite 3521 0 106 62 ", 0) == 0)
            shown = "inventory";
        else if (got.size() > 1 && got[0].rfind("draw_sprite 3532 0 106 62 ", 0) == 0)
            shown = "standings";
        else if (got.size() > 1)
            shown = "unknown: " + got[0];
        EXPECT_EQ(shown, k.shown) << name << "\n" << Joined(got);
        if (std::string(k.shown) == "nothing") {
            EXPECT_EQ(got.back(), "after 123456 a1 f3 h0 v0") << name;
        }
    }
}

// ---------------------------------------------------------------------------
// The standings

// A language's layout of the standings, as the settings apply it.
struct Layout {
    double language;
    double active, none, plate;
    double pictureY, pointsY, labelY, shadowY, captionY, plateY, bannerY;
    int32_t small, medium;
};
const Layout kLayouts[] = {
    {0, 3532, 3533, 3524, 55, 96, 48, 111, 110, 28, 33, 0, 2},
    {6, 3534, 3535, 3528, 51, 99, 51, 115, 114, 21, 34, 5, 5},
    {9, 3534, 3535, 3528, 51, 99, 51, 115, 114, 21, 34, 5, 5},
    {10, 3534, 3535, 3528, 51, 99, 50, 115, 114, 21, 34, 5, 5},
};

// The standings as they should read from the draw state the cases start
// with: each taken slot's column (its points text given), an empty one's
// frame only, then the banner.
std::string Standings(double x, double y, const Layout& l, const std::vector<std::string>& points,
                      const std::vector<double>& skins, const std::vector<double>& guns, const std::string& mode,
                      const std::string& level, const std::string& rounds) {
    const double markers[4] = {3537, 3536, 3539, 3538};
    std::string colour = "123456", font = "3";
    const auto state = [&colour, &font] { return " | " + colour + " a1 f" + font + " h1 v1\n"; };
    std::string text;
    for (int32_t c = 0; c < 4; ++c) {
        const double cx = x + 70 * c;
        if (points[size_t(c)].empty()) {
            text += "draw_sprite " + Num(l.none) + " 0 " + Num(cx + 6) + " " + Num(y + 42) + state();
            continue;
        }
        text += "draw_sprite " + Num(l.active) + " 0 " + Num(cx + 6) + " " + Num(y + 42) + state();
        text += "draw_sprite " + Num(markers[c]) + " 0 " + Num(cx + 8) + " " + Num(y + l.pictureY) + state();
        text += "draw_sprite " + Num(skins[size_t(c)]) + " 0 " + Num(cx + 8) + " " + Num(y + l.pictureY) + state();
        colour = "FFFFFF";
        font = std::to_string(l.medium);
        text += "draw_text " + Num(cx + 40) + " " + Num(y + l.pointsY) + " \"" + points[size_t(c)] + " [pts]\"" +
                state();
        font = std::to_string(l.small);
        const std::string label = l.language == 10 ? "P" + std::to_string(c + 1) : "[player] " + std::to_string(c + 1);
        text += "draw_text " + Num(cx + 40) + " " + Num(y + l.labelY) + " \"" + label + "\"" + state();
        colour = "5D6668";
        text += "draw_text " + Num(cx + 40) + " " + Num(y + l.shadowY) + " \"[weapon]\"" + state();
        colour = "32383D";
        text += "draw_text " + Num(cx + 40) + " " + Num(y + l.captionY) + " \"[weapon]\"" + state();
        text += "draw_sprite " + Num(guns[size_t(c)]) + " 0 " + Num(cx + 40) + " " + Num(y + 123) + state();
    }
    for (double dx : {6.0, 101.0, 196.0})
        text += "draw_sprite " + Num(l.plate) + " 0 " + Num(x + dx) + " " + Num(y + l.plateY) + state();
    colour = "FFFFFF";
    font = std::to_string(l.small);
    text += "draw_text " + Num(x + 50) + " " + Num(y + l.bannerY) + " \"" + mode + "\"" + state();
    text += "draw_text " + Num(x + 145) + " " + Num(y + l.bannerY) + " \"" + level + "\"" + state();
    text += "draw_text " + Num(x + 240) + " " + Num(y + l.bannerY) + " \"" + rounds + "\"" + state();
    text += "after FFFFFF a1 f" + std::to_string(l.small) + " h1 v1\n";
    return text;
}

// A tournament's pause, bare: the panel at (100, 20), the slots taken as
// given (the others -1), hero pictures kSkin + slot, the points by slot and
// the banner's texts; no first column, which the standings do not need.
void TournamentPage(CInstance* c, LevelRun& run, double language, const std::vector<bool>& taken) {
    using namespace script;
    SetGlobal(var::t_on, 1);
    SetGlobal(var::players, 4);
    Language(c, language);
    Set(c, var::popup_stone_x, kX);
    Set(c, var::popup_stone_y_current, kY);
    Set(c, var::pause_player, -1, Element(0, 0));
    const double points[4] = {0, 2.5, 12, 3};
    for (int32_t k = 0; k < 4; ++k) {
        Set(c, *kSlotIds[k], taken[size_t(k)] ? run.PlayerIn(k)->id : -1);
        Set(c, var::menu_pause_skin, kSkin + k, k);
        SetGlobal(var::points_p, points[k], k);
    }
    SetText(c, var::menu_banner_t_mode, "MODE");
    SetText(c, var::menu_banner_level, "LEVEL");
    SetText(c, var::menu_banner_t_rounds, "ROUNDS");
}

// Four columns 70 apart: a taken slot's frame, its marker in the slot's
// colour (not in slot order) under its hero, its points (two decimals when
// they have any), its label ("P1" to "P4" in language 10 only), the
// caption's light copy under the dark one and the gun its player holds; an
// empty slot's frame alone, leaving the state as it was. The banner names
// the mode, the level and the round; each language has its rows.
TEST(HudPausePage, TheStandingsShowEachSlotsColumnAndTheTournamentsBanner) {
    const std::vector<double> skins = {kSkin, kSkin + 1, kSkin + 2, kSkin + 3};
    const std::vector<double> guns = {kOutline, kOutline + 1, kOutline + 2, kOutline + 3};
    struct Expect {
        std::string name;
        double language;
        std::vector<bool> taken;
        std::string lines;
    };
    std::vector<Expect> expects = {
        {"slots 0 and 2", 0, {true, false, true, false},
         "draw_sprite 3532 0 106 62 | 123456 a1 f3 h1 v1\n"
         "draw_sprite 3537 0 108 75 | 123456 a1 f3 h1 v1\n"
         "draw_sprite 3700 0 108 75 | 123456 a1 f3 h1 v1\n"
         "draw_text 140 116 \"0 [pts]\" | FFFFFF a1 f2 h1 v1\n"
         "draw_text 140 68 \"[player] 1\" | FFFFFF a1 f0 h1 v1\n"
         "draw_text 140 131 \"[weapon]\" | 5D6668 a1 f0 h1 v1\n"
         "draw_text 140 130 \"[weapon]\" | 32383D a1 f0 h1 v1\n"
         "draw_sprite 1600 0 140 143 | 32383D a1 f0 h1 v1\n"
         "draw_sprite 3533 0 176 62 | 32383D a1 f0 h1 v1\n"
         "draw_sprite 3532 0 246 62 | 32383D a1 f0 h1 v1\n"
         "draw_sprite 3539 0 248 75 | 32383D a1 f0 h1 v1\n"
         "draw_sprite 3702 0 248 75 | 32383D a1 f0 h1 v1\n"
         "draw_text 280 116 \"12 [pts]\" | FFFFFF a1 f2 h1 v1\n"
         "draw_text 280 68 \"[player] 3\" | FFFFFF a1 f0 h1 v1\n"
         "draw_text 280 131 \"[weapon]\" | 5D6668 a1 f0 h1 v1\n"
         "draw_text 280 130 \"[weapon]\" | 32383D a1 f0 h1 v1\n"
         "draw_sprite 1602 0 280 143 | 32383D a1 f0 h1 v1\n"
         "draw_sprite 3533 0 316 62 | 32383D a1 f0 h1 v1\n"
         "draw_sprite 3524 0 106 48 | 32383D a1 f0 h1 v1\n"
         "draw_sprite 3524 0 201 48 | 32383D a1 f0 h1 v1\n"
         "draw_sprite 3524 0 296 48 | 32383D a1 f0 h1 v1\n"
         "draw_text 150 53 \"MODE\" | FFFFFF a1 f0 h1 v1\n"
         "draw_text 245 53 \"LEVEL\" | FFFFFF a1 f0 h1 v1\n"
         "draw_text 340 53 \"ROUNDS\" | FFFFFF a1 f0 h1 v1\n"
         "after FFFFFF a1 f0 h1 v1\n"},
        {"no slot taken", 0, {false, false, false, false},
         Standings(kX, kY, kLayouts[0], {"", "", "", ""}, skins, guns, "MODE", "LEVEL", "ROUNDS")},
        {"slots 1 and 3 in language 10", 10, {false, true, false, true},
         Standings(kX, kY, kLayouts[3], {"", "2.50", "", "3"}, skins, guns, "MODE", "LEVEL", "ROUNDS")},
    };
    for (const Layout& l : kLayouts)
        expects.push_back({"all four in language " + Num(l.language), l.language, {true, true, true, true},
                           Standings(kX, kY, l, {"0", "2.50", "12", "3"}, skins, guns, "MODE", "LEVEL", "ROUNDS")});
    LevelRun run;
    run.level.players = 4;
    run.level.tOn = 1;
    std::vector<Case> cases;
    for (const Expect& k : expects)
        cases.push_back({k.name, [&k](CInstance* c, LevelRun& r) {
                             ASSERT_TRUE(MarkGuns(r));
                             TournamentPage(c, r, k.language, k.taken);
                         }});
    const CaseLines lines = RunCases(run, cases, false);
    for (const Expect& k : expects) EXPECT_EQ(Joined(lines.at(k.name)), k.lines) << k.name;
}

// ---------------------------------------------------------------------------
// Through the real pause

constexpr int32_t kPauseFrame = 4;
constexpr int32_t kDrawFrame = 40;  // the panel is in place and the menu free

// A level whose first slot presses the pause key; at kDrawFrame's GUI draw
// the page is drawn from what the pause left, after "stone x y lock l" and
// the case's own report.
struct PausedRun {
    LevelRun run;
    std::function<void(CInstance* c)> arrange;   // in the level, before the pause
    std::function<std::string(CInstance* c)> look;  // at the draw, before the page
    bool ownOnly = true;

    PausedRun() {
        run.level.countdown = 0;
        run.setUp = [this](int32_t, CInstance* c) {
            MarkTexts(c);
            ASSERT_TRUE(MarkGuns(run));
            if (arrange) arrange(c);
        };
        pausetest::PausableLevel(run);
        run.Press(kPauseFrame, 0, var::key_start);
        run.harness.WatchEvent(game::event::o_MainController_Draw_64, [this](CInstance* c, CInstance*) {
            using namespace script;
            if (run.harness.FramesStarted() - 1 != kDrawFrame) return;
            run.harness.Report("stone " + Num(Get(c, var::popup_stone_x)) + " " +
                               Num(Get(c, var::popup_stone_y_current)) + " lock " + Num(GetGlobal(var::menu_lock)) +
                               " paused " + Num(GetGlobal(var::paused)));
            if (look) run.harness.Report(look(c));
            Value r;
            Builtin(c, c, r, builtin::draw_set_colour, 0x123456);
            Builtin(c, c, r, builtin::draw_set_font, 3.0);
            const size_t from = run.harness.draws.size();
            hud::HudPausePage(c, c);
            for (const std::string& line : PageLines(run.harness.draws, from, ownOnly)) run.harness.Report(line);
            run.harness.Report("after " + hudtest::DrawStateNow());
            run.harness.FinishAfterThisFrame();
        });
    }
    // The report's lines: the stone's place, the case's own line, then the page.
    std::vector<std::string> Go(double& x, double& y) {
        const std::vector<std::string> lines = Lines(run.Run(kDrawFrame + 2));
        EXPECT_GE(lines.size(), 2u);
        if (lines.size() < 2) return {};
        std::sscanf(lines[0].c_str(), "stone %lf %lf", &x, &y);
        EXPECT_NE(lines[0].find(" lock 0 paused 1"), std::string::npos) << lines[0];
        return lines;
    }
};

// Two players of a seeded run pause with the pause key in the second loop:
// the two half panels, the banner with the seed, the level and the time the
// pause wrote and the loop before this one, and the cards of the joined
// players with the stats the pause took from the collection log for each
// one's weapon.
TEST(HudPausePage, ThePauseKeyLeavesARunPageOfItsSeedLevelTimeAndGuns) {
    PausedRun paused;
    paused.run.level.players = 2;
    paused.run.level.run = 1;
    paused.arrange = [&paused](CInstance* c) {
        using namespace script;
        for (const VariableRefEntry* v : {&var::world_number, &var::level_location, &var::level_number,
                                          &var::tutorial, &var::level_hidden})
            SetGlobal(*v, 0);
        SetGlobal(var::seed, 4711);
        SetGlobal(var::loop_number, 2);
        CInstance* first = paused.run.PlayerIn(0);
        CInstance* second = paused.run.PlayerIn(1);
        // Joined and paired as the loading leaves them.
        Set(c, var::story_ui_text, first->id, 0);
        Set(c, var::story_ui_text, second->id, 1);
        Set(first, var::player_coop, second->id);
        Set(second, var::player_coop, first->id);
        Set(first, var::gun, 3);
        Set(second, var::gun, 7);
    };
    paused.look = [](CInstance* c) {
        return "seed " + TextOf(c, var::menu_banner_seed) + "\ntime " + TextOf(c, var::menu_banner_time);
    };
    double x = 0, y = 0;
    const std::vector<std::string> lines = paused.Go(x, y);
    ASSERT_GE(lines.size(), 4u);
    ASSERT_EQ(lines[1].rfind("seed ", 0), 0u) << lines[1];
    ASSERT_EQ(lines[2].rfind("time ", 0), 0u) << lines[2];
    const std::string seed = lines[1].substr(5), time = lines[2].substr(5);
    EXPECT_NE(seed, "(none)");
    EXPECT_NE(time, "(none)");
    // The collection log's figures of each gun: bullets, damage, reload,
    // distance, speed.
    const auto stats = [](int32_t gun) {
        if (gun == 3) return std::vector<std::string>{"\"1+1\"", "\"2\"", "\"0.8\"", "\"100\"", "\"-\""};
        return std::vector<std::string>{"\"1+6\"", "\"5(1)\"", "\"1.2\"", "\"100(-)\"", "\"3(3)\""};
    };
    const std::string expected = "draw_sprite 3521 0 " + Num(x + 6) + " " + Num(y + 42) + "\n" +
                                 "draw_sprite 3521 0 " + Num(x + 146) + " " + Num(y + 42) + "\n" +
                                 Banner(x, y, 3524, 28, 33, 0, seed, "[swamp_short] 1-1", time + " [loop] 1") +
                                 Card({0, 0, stats(3)}) + Card({1, 1, stats(7)}) + "after FFFFFF a1 f0 h1 v1\n";
    EXPECT_EQ(Joined({lines.begin() + 3, lines.end()}), expected);
}

// A tournament of slots 0 and 2 paused with the pause key: the standings of
// the two taken slots with the heroes' pictures the pause chose by skin,
// their points and guns, the empty slots' frames, and the banner with the
// mode, the level and the round the pause wrote.
TEST(HudPausePage, ThePauseKeyLeavesTheStandingsOfTheTakenSlots) {
    PausedRun paused;
    paused.ownOnly = false;
    paused.run.level.tOn = 1;
    paused.run.level.slots = {0, 2};
    paused.arrange = [](CInstance*) {
        using namespace script;
        SetGlobal(var::world_number, 0);
        SetGlobal(var::tournament, 0);
        SetGlobal(var::round_current, 1);
        SetGlobal(var::settings_rounds, 2);
        SetGlobal(var::points_p, 0, 0);
        SetGlobal(var::points_p, 2.5, 2);
    };
    double x = 0, y = 0;
    const std::vector<std::string> lines = paused.Go(x, y);
    ASSERT_GE(lines.size(), 2u);
    // The built-in heroes' pictures: skin 0's and skin 2's.
    EXPECT_EQ(Joined({lines.begin() + 1, lines.end()}),
              Standings(x, y, kLayouts[0], {"0", "", "2.50", ""}, {3542, 0, 3540, 0},
                        {kOutline, 0, kOutline + 2, 0}, "[deathmatch]", "[swamp]", "[round] 1 [of] 3"));
}

}  // namespace pausepagetest
