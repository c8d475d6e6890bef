// The collection log's entry pages and grid pictures in the generated game,
// drawn by the real controller with the log's popup open on the main menu:
// every category's page in its locked, not-yet-found and open forms, the
// entries that open whatever their count, the layout of the page surface in
// Chinese, Korean and Japanese against the screen's in the other languages,
// and the description wrapped once per entry in Chinese and Japanese only;
// then the picture of every kind of grid cell, at the edges of its table.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/game/collection_log_pages/PageDrawSupport.h"

namespace logentrytest {

using namespace logpages;
using script::Element;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

// The prepared texts every case starts from, one short mark each; the
// unlock hint and the weapon's message carry a "#", which breaks the line.
void Texts(CInstance* c) {
    const std::pair<const VariableRefEntry*, const char*> texts[] = {
        {&var::log_name, "N"},         {&var::log_des, "D"},          {&var::log_collected, "C"},
        {&var::log_a_value, "V"},      {&var::log_cooldown, "CD"},    {&var::log_bullets, "B"},
        {&var::log_damage, "DA"},      {&var::log_reload, "R"},       {&var::log_distance, "DI"},
        {&var::log_speed, "S"},        {&var::log_hp, "HP"},          {&var::log_encounters, "E"},
        {&var::log_kills, "K"},        {&var::log_hits, "H"},         {&var::log_deaths, "DE"},
        {&var::log_unlock_msg, "To unlock:\nhint#more"}, {&var::full_log_des, "old"},
    };
    for (const auto& [v, text] : texts) SetText(c, *v, text);
    for (const char* key : {"item_disabled_msg", "artefact_disabled_msg", "ability_disabled_msg", "enemy_disabled_msg",
                            "boss_disabled_msg"})
        SetLanguageText(c, key, std::string("[") + key + "]");
    SetLanguageText(c, "weapon_disabled_msg", "[weapon#disabled]");
}

// The page of category `cat`'s entry n, chosen as the popup chooses it (the
// latch cleared), its counter at `count`.
struct Entry {
    double row, cat, n, count;
    bool locked;
    Language lan = kEnglish;
    double offset = 0;
    double met = 0;  // an enemy's or boss's encounters
};

void Choose(CInstance* c, const Entry& e) {
    Texts(c);
    Use(e.lan);
    Set(c, var::collectible_state, e.row);
    Set(c, var::log_position, e.n);
    Set(c, var::log_locked, e.locked ? 1 : 0);
    Set(c, var::log_text_set, 0);
    Set(c, var::log_text_page_offset, e.offset);
    const int32_t column = int32_t(e.n);
    for (int32_t k = 0; k < 4; ++k) Set(c, var::col_count, 0, Element(k, column));
    for (int32_t r = 0; r < 4; ++r) {
        Set(c, var::col_enm, 0, Element(r, column));
        Set(c, var::col_boss, 0, Element(r, column));
    }
    if (e.cat < 4) Set(c, var::col_count, e.count, Element(int32_t(e.cat), column));
    const VariableRefEntry& foes = e.cat == 5 ? var::col_enm : var::col_boss;
    if (e.cat >= 5) {
        Set(c, foes, e.count, Element(1, column));
        Set(c, foes, e.met, Element(0, column));
    }
}

// The page and whether it set the latch and kept its description.
std::string Read(PageRun& r, CInstance* c) {
    return r.Page(c) + " | set " + Num(Get(c, var::log_text_set)) + " '" + Escaped(TextOf(c, var::full_log_des)) + "'";
}

constexpr double kItems = game::row::Col_Items, kArtefacts = game::row::Col_Artefact,
                 kAbilities = game::row::Col_Abilities, kWeapons = game::row::Col_Weapons,
                 kEnemies = game::row::Col_Enemies, kBosses = game::row::Col_Bosses;

// On the screen from the stone's corner, 150 right and 25 down; a message
// wraps at 130, the entry at 132; lines 8 apart in font 0.
std::string Shown(const std::string& text, double width) { return Ext(150, 25, text, 8, width, 0); }
const std::string kUnlock = Shown("To unlock:\nhint\r\nmore", 130) + " | set 0 'old'";
std::string Disabled(const char* key) { return Shown(std::string("[") + key + "]", 130) + " | set 0 'old'"; }
std::string Open(const std::string& rest) { return Shown("N\n\nD" + rest, 132) + " | set 1 'D'"; }
const std::string kItemOpen = Open("\n\nC");
const std::string kWeaponOpen = Open("\n\nB\nDA\nR\nDI\nS\n\nC");
const std::string kFoeOpen = Open("\n\nHP\nE\nK\nH\nDE");

// Each category's three forms: locked whatever its count (but enemies and
// bosses, which have no lock), not yet found at a count of 0 or below, open
// above it; the weapons of the heroes and the first ability open at 0.
TEST(LogEntryPages, EachCategoryDrawsItsLockedDisabledOrOpenForm) {
    PageRun run;
    std::vector<std::pair<std::string, Entry>> entries = {
        {"item locked, found", {kItems, 0, 3, 2, true}},
        {"item not found", {kItems, 0, 3, 0, false}},
        {"item below 0", {kItems, 0, 3, -1, false}},
        {"item found", {kItems, 0, 3, 1, false}},
        {"item 3.7 reads entry 3", {kItems, 0, 3.7, 1, false}},
        {"artefact locked", {kArtefacts, 1, 74, 0, true}},
        {"artefact not found", {kArtefacts, 1, 74, 0, false}},
        {"artefact found", {kArtefacts, 1, 74, 4, false}},
        {"ability 0 locked", {kAbilities, 2, 0, 0, true}},
        {"ability 0 never found", {kAbilities, 2, 0, 0, false}},
        {"ability 1 not found", {kAbilities, 2, 1, 0, false}},
        {"ability 13 found", {kAbilities, 2, 13, 1, false}},
        {"weapon 25 locked", {kWeapons, 3, 25, 0, true}},
        {"weapon 24 not found", {kWeapons, 3, 24, 0, false}},
        {"weapon 30 not found", {kWeapons, 3, 30, 0, false}},
        {"weapon 1 not found", {kWeapons, 3, 1, 0, false}},
        {"weapon 5 found", {kWeapons, 3, 5, 2, false}},
        {"enemy killed, lock flag left over", {kEnemies, 5, 33, 1, true, kEnglish, 0, 2}},
        {"enemy met, not killed", {kEnemies, 5, 33, 0, true, kEnglish, 0, 5}},
        {"boss killed, lock flag left over", {kBosses, 6, 5, 2, true, kEnglish, 0, 2}},
        {"boss met, not killed", {kBosses, 6, 5, 0, false, kEnglish, 0, 1}},
    };
    std::map<std::string, std::string> want = {
        {"item locked, found", kUnlock},
        {"item not found", Disabled("item_disabled_msg")},
        {"item below 0", Disabled("item_disabled_msg")},
        {"item found", kItemOpen},
        {"item 3.7 reads entry 3", kItemOpen},
        {"artefact locked", kUnlock},
        {"artefact not found", Disabled("artefact_disabled_msg")},
        {"artefact found", Open("\n\nV\n\nC")},
        {"ability 0 locked", kUnlock},
        {"ability 0 never found", Open("\n\nCD\n\nC")},
        {"ability 1 not found", Disabled("ability_disabled_msg")},
        {"ability 13 found", Open("\n\nCD\n\nC")},
        {"weapon 25 locked", kUnlock},
        {"weapon 24 not found", Shown("[weapon\r\ndisabled]", 130) + " | set 0 'old'"},
        {"weapon 30 not found", Shown("[weapon\r\ndisabled]", 130) + " | set 0 'old'"},
        {"weapon 1 not found", Shown("[weapon\r\ndisabled]", 130) + " | set 0 'old'"},
        {"weapon 5 found", kWeaponOpen},
        {"enemy killed, lock flag left over", kFoeOpen},
        {"enemy met, not killed", Disabled("enemy_disabled_msg")},
        {"boss killed, lock flag left over", kFoeOpen},
        {"boss met, not killed", Disabled("boss_disabled_msg")},
    };
    // The heroes' guns open at a count of 0.
    for (double n : {0, 12, 23, 25, 26, 27, 28, 29}) {
        const std::string name = "hero's weapon " + Num(n) + " never found";
        entries.push_back({name, {kWeapons, 3, n, 0, false}});
        want[name] = kWeaponOpen;
    }
    for (const auto& [name, e] : entries) {
        const Entry entry = e;
        run.Case(name, [entry](CInstance* c) { Choose(c, entry); }, Read);
    }
    run.Expect(want);
}

// In Chinese, Korean and Japanese the page goes into the page surface at
// (4, 1) lifted by the scroll, in the CJK font with lines 14 apart; Spanish
// and every other language draw on the screen in font 0, 8 apart.
TEST(LogEntryPages, TheCjkLanguagesDrawIntoTheScrolledSurface) {
    PageRun run;
    const std::vector<std::pair<std::string, Entry>> entries = {
        {"zh, first view", {kItems, 0, 3, 1, false, kChinese, -4}},
        {"ko, scrolled", {kItems, 0, 3, 1, false, kKorean, 10}},
        {"jp, custom offset", {kItems, 0, 3, 1, false, kJapanese, 0}},
        {"zh, not found", {kEnemies, 5, 2, 0, false, kChinese, -4, 3}},
        {"jp, locked", {kWeapons, 3, 2, 5, true, kJapanese, 38}},
        {"es", {kItems, 0, 3, 1, false, kSpanish, 38}},
    };
    for (const auto& [name, e] : entries) {
        const Entry entry = e;
        run.Case(name, [entry](CInstance* c) {
            Choose(c, entry);
            SetText(c, var::log_des, "D D");  // spaces: nothing to wrap at 132
        }, Read);
    }
    run.Expect({
        {"zh, first view", Ext(4, 5, "N\n\nD D\n\nC", 14, 132, 5) + " | set 1 'D D'"},
        {"ko, scrolled", Ext(4, -9, "N\n\nD D\n\nC", 14, 132, 5) + " | set 1 'D D'"},
        {"jp, custom offset", Ext(4, 1, "N\n\nD D\n\nC", 14, 132, 5) + " | set 1 'D D'"},
        {"zh, not found", Ext(4, 5, "[enemy_disabled_msg]", 14, 130, 5) + " | set 0 'old'"},
        {"jp, locked", Ext(4, -37, "To unlock:\nhint\r\nmore", 14, 130, 5) + " | set 0 'old'"},
        {"es", Ext(150, 25, "N\n\nD D\n\nC", 8, 132, 0) + " | set 1 'D D'"},
    });
}

// A description too long for a line: Chinese and Japanese wrap it between
// characters on the first frame that shows the entry and on no later one;
// Korean keeps it as it is (the draw wraps it at its spaces), and so do the
// other languages. Each case is a new choice (the latch cleared after the
// case before had set it), so each wraps anew.
TEST(LogEntryPages, TheDescriptionIsWrappedOncePerEntryInChineseAndJapanese) {
    PageRun run;
    std::string wide;
    for (int32_t i = 0; i < 30; ++i) wide += "\xE4\xB8\xAD";  // 30 times a Chinese character
    const auto choose = [wide](const Language& lan) {
        return [wide, lan](CInstance* c) {
            Choose(c, {kItems, 0, 3, 1, false, lan, -4});
            SetText(c, var::log_des, wide);
        };
    };
    // The wrapper's calls in the case's three frames, and how the kept
    // description relates to the entry's: broken into lines, or the same.
    const auto read = [wide](PageRun& r, CInstance* c) {
        const std::string kept = TextOf(c, var::full_log_des);
        std::string joined;
        int32_t breaks = 0;
        for (char ch : kept) {
            if (ch == '\n') ++breaks;
            else joined += ch;
        }
        std::string page = r.Page(c);
        const bool drawn = page.find(Escaped(kept)) != std::string::npos;
        return "wraps " + r.Wraps(3) + " breaks " + Num(breaks) + (joined == wide ? " same" : " changed") +
               (drawn ? " drawn" : " not drawn") + " set " + Num(Get(c, var::log_text_set));
    };
    for (const Language* lan : {&kChinese, &kJapanese, &kKorean, &kEnglish})
        run.LongCase(lan->name, 3, choose(*lan), read);
    const std::map<std::string, std::string> lines = run.run.Run();
    for (const char* lan : {"zh", "jp"}) {
        ASSERT_TRUE(lines.count(lan)) << lan;
        EXPECT_EQ(lines.at(lan).substr(0, 13), "wraps 1 0 0 b") << lan;
        EXPECT_NE(lines.at(lan).find(" same drawn set 1"), std::string::npos) << lines.at(lan);
        EXPECT_EQ(lines.at(lan).find("breaks 0 "), std::string::npos) << lan << ": the line was not broken";
    }
    EXPECT_EQ(lines.at("ko"), "wraps 0 0 0 breaks 0 same drawn set 1");
    EXPECT_EQ(lines.at("en"), "wraps 0 0 0 breaks 0 same drawn set 1");
}

// --- The grid's pictures

// ShowCollectibles as the grid asks it, on the controller at rest in the
// menu, with `heroes` mods loaded; the mods' map holds idle sprites for
// the first two (the second's a missing one, -1), none for the third.
struct PictureCase {
    double cat, entry, heroes;
    double want;
};

TEST(LogPictures, EachCategorysTableAndItsEdges) {
    controllerstep::StepRun run;
    const std::vector<PictureCase> cases = {
        // items: the runs and entry 5 out of turn
        {0, 0, 0, 2412}, {0, 4, 0, 2428}, {0, 5, 0, 2624}, {0, 6, 0, 2432}, {0, 17, 0, 2476}, {0, 18, 0, 2484},
        {0, 52, 0, 2620}, {0, 53, 0, 2628}, {0, 76, 0, 2720}, {0, 77, 0, 3322},
        // artefacts: the runs, the out-of-turn slots and the wider gaps
        {1, 0, 0, 2724}, {1, 3.000001, 0, 2736}, {1, 2.5, 0, 3322}, {1, 15, 0, 2784}, {1, 16, 0, 2804},
        {1, 17, 0, 2788}, {1, 18, 0, 2808}, {1, 19, 0, 2792}, {1, 20, 0, 2796}, {1, 21, 0, 2800}, {1, 22, 0, 2812},
        {1, 25, 0, 2824}, {1, 26, 0, 2840}, {1, 27, 0, 2836}, {1, 28, 0, 2828}, {1, 29, 0, 2832}, {1, 30, 0, 2844},
        {1, 56, 0, 2948}, {1, 57, 0, 2955}, {1, 62, 0, 2975}, {1, 63, 0, 2980}, {1, 70, 0, 3008}, {1, 71, 0, 3013},
        {1, 74, 0, 3025}, {1, 75, 0, 3322},
        // abilities, every fifth picture out of turn
        {2, 0, 0, 3213}, {2, 1, 0, 3208}, {2, 2, 0, 3203}, {2, 3, 0, 3218}, {2, 8, 0, 3243}, {2, 9, 0, 3258},
        {2, 10, 0, 3248}, {2, 11, 0, 3253}, {2, 12, 0, 3263}, {2, 13, 0, 3268}, {2, 14, 0, 3322},
        // weapons by log number
        {3, 0, 0, 1019}, {3, 1, 0, 1021}, {3, 2, 0, 1023}, {3, 3, 0, 1050}, {3, 12, 0, 1025}, {3, 23, 0, 1244},
        {3, 24, 0, 1256}, {3, 25, 0, 1280}, {3, 26, 0, 1290}, {3, 27, 0, 1296}, {3, 28, 0, 1322}, {3, 29, 0, 1307},
        {3, 35, 0, 1436}, {3, 56, 0, 1599}, {3, 57, 0, 3322}, {3, -1, 0, 3322},
        // heroes: the built-in ones' idle sprites, the mods' own, the blank past them
        {4, 0, 0, 730}, {4, 9, 0, 840}, {4, 10, 0, 3322}, {4, 10, 2, 2400}, {4, 11, 2, 3322}, {4, 12, 2, 3322},
        {4, 12, 3, 3322}, {4, -1, 2, 3322}, {4, 2.5, 2, 3322}, {4, 3.000001, 0, 763},
        // enemies, then bosses in one run
        {5, 0, 0, 3551}, {5, 33, 0, 3584}, {5, 34, 0, 3322}, {6, 0, 0, 3585}, {6, 5, 0, 3590}, {6, 6, 0, 3322},
        // the general category and no category
        {7, 0, 0, 3322}, {7, 3, 0, 3322}, {8, 0, 0, 3322}, {-1, 0, 0, 3322}, {0.5, 0, 0, 3322},
    };
    bool done = false;
    run.afterStep = [&](int32_t, CInstance* c) {
        using namespace script;
        if (done || !Eq(Get(c, var::state), game::row::MainMenuState) || !playerselect::MenuAtRest(c)) return;
        done = true;
        Value map, r;
        Builtin(c, c, map, builtin::ds_map_create);
        SetGlobal(var::custom_characters, map.Real());
        Builtin(c, c, r, builtin::ds_map_replace, map, "0_idle", 2400);
        Builtin(c, c, r, builtin::ds_map_replace, map, "1_idle", -1);
        for (size_t i = 0; i < cases.size(); ++i) {
            const PictureCase& k = cases[i];
            SetGlobal(var::additional_characters, k.heroes);
            Value picture;
            Script(c, c, picture, game::row::ShowCollectibles, k.cat, k.entry);
            run.harness.Report("picture " + Num(double(i)) + " = " + popupcase::Show(*picture));
        }
        SetGlobal(var::additional_characters, 0);
    };
    const std::map<std::string, std::string> lines = controllerstep::Lines(run.Run(200));
    for (size_t i = 0; i < cases.size(); ++i) {
        const PictureCase& k = cases[i];
        const std::string name = "picture " + Num(double(i));
        const std::string shown = "(" + Num(k.cat) + ", " + Num(k.entry) + ") with " + Num(k.heroes) + " mods";
        ASSERT_TRUE(lines.count(name)) << shown;
        EXPECT_EQ(lines.at(name), Num(k.want)) << shown;
    }
}

}  // namespace logentrytest
