// The collection log's entry figures, stat strings, entry texts and text
// sizes, run on the controller of the real start-up with the game's own
// language files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <iterator>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/function/DsGrid.h"
#include "engine/object/Instance.h"
#include "game/collection_log/MakeLogStrings.h"
#include "game/common/LogPaging.h"
#include "game/items/ItemCatalogue.h"
#include "tests/game/controller/ControllerStepSupport.h"

namespace log_texts {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

// Every counter of the log at 0, as the controller keeps them once they
// have been made or loaded.
void ZeroCounters(CInstance* c) {
    // The four counts are the sizes of the item, artefact, ability and weapon lists, in category
    // order, and the key check at the end of the file uses the same 77, 75, 14 and 57. The first
    // index of col_count is the category, the second the entry.
    const int32_t counts[] = {77, 75, 14, 57};
    for (int32_t category = 0; category < 4; ++category)
        for (int32_t n = 0; n < counts[category]; ++n) Set(c, var::col_count, 0, script::Element(category, n));
    // Enemies and bosses keep four counters per entry with the kind of counter as the first index:
    // row 0 encounters, 1 kills, 2 hits, 3 deaths. The index order is thus counter then entry, for
    // 34 enemies and 6 bosses.
    for (int32_t row = 0; row < 4; ++row) {
        for (int32_t n = 0; n < 34; ++n) Set(c, var::col_enm, 0, script::Element(row, n));
        for (int32_t n = 0; n < 6; ++n) Set(c, var::col_boss, 0, script::Element(row, n));
    }
}

// A run of the real start-up whose body acts on the controller once the
// menu is up, between two frames, and reports what it saw.
struct TextsRun : controllerstep::StepRun {
    // Runs once per run, with the live controller. The bodies capture locals of their test by
    // reference, so the run has to be started while those locals still exist.
    std::function<void(CInstance*)> body;
    // Cleared by the one test that wants to see the controller just as its creation left it; that
    // test then sets the counters it needs by itself.
    bool zeroCounters = true;
    std::string Go() {
        // The hook gets the frame number and lets the body run at frame 2 alone, so one run of
        // three frames calls it once. It captures this, so the object must stay where it is until
        // the run is over. Without a controller it reports that and skips the body, and the test
        // then fails on its absent lines.
        before = [this](int32_t frame) {
            if (frame != 2) return;
            CInstance* c = controllerstep::Controller();
            if (!c) return harness.Report("no controller");
            if (zeroCounters) ZeroCounters(c);
            body(c);
        };
        return Run(3);
    }
    // The same for a body that is to end with the runtime's error: what the
    // run printed.
    std::string GoToItsError() {
        // Differs from Go in how the run ends: it hands back what was printed up to the error, for
        // the caller to search, and not report lines. A missing controller is passed over silently
        // here, so it shows as the expected error text not being found.
        before = [this](int32_t frame) {
            CInstance* c = frame == 2 ? controllerstep::Controller() : nullptr;
            if (!c) return;
            if (zeroCounters) ZeroCounters(c);
            body(c);
        };
        return RunToItsError(3);
    }
};

// A value as the tests spell it: a text in quotes (a line break as "\n", so
// that it stays on its report line), a number bare, anything else by its kind.
std::string Shown(const ScriptValue& v) {
    // The quotes keep a text apart from a number in the results: the text 2 is shown as "2" in
    // quotes and the real 2 as a bare 2. A null text pointer is shown as an empty text, because a
    // std::string must not be built from null.
    if (v.Kind() == kKindString) {
        std::string text = v.GetStringText() ? v.GetStringText() : "";
        // The search starts again from the front after each replacement. It still ends, since the
        // two characters put in are a backslash and an n, so each pass leaves one line break
        // fewer.
        for (size_t at; (at = text.find('\n')) != std::string::npos;) text.replace(at, 1, "\\n");
        return "\"" + text + "\"";
    }
    if (script::IsNumber(v)) return Num(ScriptValue_ToReal(v));
    return "kind " + std::to_string(v.Kind());
}
// Reads the variable on the controller instance, not the global of that name. For log_locked the
// two differ: the instance holds the shown entry's 0 or 1, the global the handle of the grid of
// locks.
std::string ShownVar(CInstance* c, const VariableRefEntry& v) {
    script::Value out;
    script::Read(c, v.slot, *out);
    return Shown(*out);
}
// Looks the key up in the language map that is loaded at that moment, so the answer changes after
// LoadText. A result without text comes back as a marker naming the key, which makes a failed
// comparison readable.
std::string Lang(CInstance* c, const std::string& key) {
    script::Value texts, text;
    script::ReadGlobal(var::lan_map.slot, *texts);
    script::Builtin(c, c, text, builtin::ds_map_find_value, texts, key.c_str());
    return text->GetStringText() ? text->GetStringText() : "(missing " + key + ")";
}
// Writes to the controller's own variable, so marking log_locked with a text leaves the global
// grid handle of the same name intact and Cell still works afterwards.
void SetText(CInstance* c, const VariableRefEntry& v, const char* text) {
    script::Value t(text);
    script::Write(c, v.slot, *t);
}

// A template so that a test can pass a text such as "1" where a number is usual; plain double
// parameters would rule that out. The result comes back in the spelling of Shown, with quotes
// around a text.
template <typename A, typename B, typename C>
std::string Info(CInstance* c, A category, B entry, C stat) {
    script::Value r;
    script::Script(c, c, r, game::row::GetCollectibleInfo, category, entry, stat);
    return Shown(*r);
}
// A result of another kind becomes -1, which no expected height equals and which lies below the
// 100 that the range check demands, so a wrong kind fails and is not converted unnoticed.
double Height(CInstance* c, double category, double entry, double language) {
    script::Value r;
    script::Script(c, c, r, game::row::GetLogTextSize, category, entry, language);
    return r->Kind() == kKindReal ? r.Real() : -1;  // a number is always a real here
}
// Drops the result, because the work of MakeLogStrings shows in the controller's variables. The
// caller must have set popup_collectibles_index and lan_number first: the page's count decides
// whether anything is written, the language whether paging is.
void Make(CInstance* c, double category, double entry) {
    script::Value r;
    script::Script(c, c, r, game::row::MakeLogStrings, category, entry);
}
// Writes one lock straight into the grid whose handle the global log_locked holds. The column is
// the category and the row the entry, so Cell(3, 28, 1) locks weapon 28. The change lasts for the
// rest of the run.
void Cell(double column, double row, double value) {
    ScriptValue v;
    v.InitUnset();
    v.SetReal(value);
    DsGrid_SetDirect(static_cast<int32_t>(GetGlobal(var::log_locked)), int32_t(column), int32_t(row), v);
}

// Every text variable the entry texts may write, in one line.
constexpr const VariableRefEntry* kShownTexts[] = {
    &var::log_name,    &var::log_des,      &var::log_collected,  &var::log_a_value, &var::log_cooldown,
    &var::log_bullets, &var::log_damage,   &var::log_reload,     &var::log_distance, &var::log_speed,
    &var::log_hp,      &var::log_encounters, &var::log_kills,    &var::log_hits,    &var::log_deaths,
    &var::log_unlock_msg, &var::log_locked, &var::log_text_size, &var::log_text_pages,
    &var::log_text_current_page, &var::log_text_page_offset,
};
// Joins the values in the order of kShownTexts, each followed by a bar. The expected lines further
// down are built in that same order: 15 entry texts, then the hint, the lock and the four paging
// values. Moving or adding a variable means changing those too.
std::string Everything(CInstance* c) {
    std::string all;
    for (const VariableRefEntry* v : kShownTexts) all += ShownVar(c, *v) + "|";
    return all;
}
// Marks every variable, so that a write shows.
void MarkEverything(CInstance* c) {
    // Puts a text even into variables that normally hold numbers, such as log_locked and the page
    // values. A written 0 can then be told from a variable that was left alone.
    for (const VariableRefEntry* v : kShownTexts) SetText(c, *v, "kept");
}

// ---------------------------------------------------------------------------
// Figures of artefacts, abilities, enemies and bosses

struct InfoCase {
    // The expected value is in the spelling of Shown, so it fixes the kind as well as the content:
    // an escaped quote around 20 asks for a text, a bare 0 for the real number.
    double category, entry, stat;
    const char* expected;
};
// Category, entry and stat together form the report key, so a combination should stand here once.
// The tolerance rows come in pairs: 2.000001 still finds entry 2 of the bosses, while 2.0001 finds
// none and gives the blank; a category slightly off behaves alike, with 0 as its fallback.
constexpr InfoCase kInfoCases[] = {
    // Texts as written, never reformatted.
    {1, 26, -1, "\"1.0\""},
    {1, 0, -1, "\"1.3\""},
    {1, 74, -1, "\"0.8\""},
    {2, 0, -1, "\"0.6\""},
    {2, 13, -1, "\"2\""},
    {5, 22, -1, "\"0.1\""},
    {5, 28, -1, "\"14\""},
    {5, 33, -1, "\"6\""},
    {6, 0, -1, "\"30 / 35 / 40\""},
    {6, 1, -1, "\"40 / 48 / 56\""},
    {6, 5, -1, "\"220 / 280 / 330\""},
    // The stat does not matter outside the weapons.
    {2, 6, -1, "\"20\""},
    {2, 6, 4, "\"20\""},
    {5, 12, 3, "\"8\""},
    // No such entry: one blank.
    {1, 75, -1, "\" \""},
    {2, 14, -1, "\" \""},
    {5, 34, -1, "\" \""},
    {6, 6, -1, "\" \""},
    {1, -1, -1, "\" \""},
    {2, 2.5, -1, "\" \""},
    // Within the tolerance of an entry, or not.
    {6, 2.000001, -1, "\"120 / 140 / 160\""},
    {6, 2.0001, -1, "\" \""},
    {5.000001, 0, -1, "\"1\""},
    // No figures in the category: the real 0.
    {0, 0, -1, "0"},
    {4, 0, -1, "0"},
    {7, 0, -1, "0"},
    {-1, 0, -1, "0"},
    {5.0001, 0, -1, "0"},
};

// Walks the table twice, first inside the run to report the figures, then outside to compare them.
// Both passes must build the key in exactly the same way.
TEST(CollectionLogFigures, EntriesAndFallbacksOfEachCategory) {
    TextsRun run;
    run.body = [&](CInstance* c) {
        for (const InfoCase& k : kInfoCases)
            run.harness.Report(Num(k.category) + " " + Num(k.entry) + " " + Num(k.stat) + " = " +
                               Info(c, k.category, k.entry, k.stat));
        // Arguments that are no numbers match no case.
        run.harness.Report("text category = " + Info(c, "1", 0, -1));
        // Only the entry is a text here, so the category is still matched and its fallback for an
        // unknown entry, one blank, is what comes back. With a text as category nothing is matched
        // at all and the result is the real 0.
        run.harness.Report("text entry = " + Info(c, 1, "0", -1));
    };
    const auto lines = controllerstep::Lines(run.Go());
    for (const InfoCase& k : kInfoCases) {
        const std::string key = Num(k.category) + " " + Num(k.entry) + " " + Num(k.stat);
        // Asserted before the lookup because at() throws on an absent key. The harness output is
        // added so that a run that stopped early shows why the line is missing.
        ASSERT_TRUE(lines.count(key)) << key << run.harness.output;
        EXPECT_EQ(lines.at(key), k.expected) << key;
    }
    EXPECT_EQ(lines.at("text category"), "0");
    EXPECT_EQ(lines.at("text entry"), "\" \"");
}

// Each artefact's text is the weight the item catalogue gives it, to one
// decimal; the abilities, enemies and bosses in full.
TEST(CollectionLogFigures, WholeTablesOfArtefactsAbilitiesEnemiesAndBosses) {
    // One figure per log number, starting at 0, in the order the join below produces. Position 6
    // is 20, the same figure that the entry text of ability 6 shows as its cooldown; position 12
    // of the enemies is 8, the hit points of enemy 12.
    const std::string abilities = "0.6 15 5 15 8 1 20 7 15 5 3 16 0.5 2";
    const std::string enemies = "1 1 1 2 3 3 7 5 6 3 3 4 8 6 6 5 5 6 5 5 3 3 0.1 13 9 10 9 5 14 9 12 12 7 6";
    // Joined with bars because the boss texts contain blanks and slashes themselves, so a blank
    // could not mark where one ends.
    const std::string bosses = "30 / 35 / 40|40 / 48 / 56|120 / 140 / 160|90 / 110 / 130|210 / 260 / 310|"
                               "220 / 280 / 330";
    TextsRun run;
    run.body = [&](CInstance* c) {
        // Gathers the mismatches as number and text in one line instead of reporting 75 lines. An
        // empty pair of brackets then means that all agreed, and a failure names the entries that
        // differ.
        std::string wrong;
        for (int32_t n = 0; n < 75; ++n) {
            char weight[24];
            // Artefact n sits at 148 + n in the catalogue, so artefact 26 is compared with entry
            // 174. The quotes are part of the format because Info returns them, and one fixed
            // decimal makes a weight of 1 read 1.0, as the log's text does.
            std::snprintf(weight, sizeof weight, "\"%.1f\"", items::kCatalogue[148 + n].weight);
            if (Info(c, 1, n, -1) != weight) wrong += " " + std::to_string(n) + ":" + Info(c, 1, n, -1);
        }
        run.harness.Report("artefacts off the catalogue = [" + wrong + "]");
        const auto join = [&](double category, int32_t count, const char* between) {
            std::string all;
            for (int32_t n = 0; n < count; ++n) {
                const std::string t = Info(c, category, n, -1);
                // Cuts off the opening and closing quote that Shown put on. The separator goes in
                // front of all but the first piece, so the joined text has none at its end.
                all += (n ? between : "") + t.substr(1, t.size() - 2);
            }
            return all;
        };
        run.harness.Report("abilities = " + join(2, 14, " "));
        run.harness.Report("enemies = " + join(5, 34, " "));
        run.harness.Report("bosses = " + join(6, 6, "|"));
    };
    const auto lines = controllerstep::Lines(run.Go());
    ASSERT_TRUE(lines.count("artefacts off the catalogue")) << run.harness.output;
    EXPECT_EQ(lines.at("artefacts off the catalogue"), "[]");
    EXPECT_EQ(lines.at("abilities"), abilities);
    EXPECT_EQ(lines.at("enemies"), enemies);
    EXPECT_EQ(lines.at("bosses"), bosses);
}

// ---------------------------------------------------------------------------
// Weapon stat strings

// By log number: bullets|damage|reload|distance|speed.
constexpr const char* kWeaponRows[57] = {
    "1|1|0.3|140|3",         "2|1|0.45|120|3.5",       "3|1|0.65|90|5",     "1+1|2|0.8|100|-",
    "1+2|2|0.9|130|-",       "1+3|2|1.0|170|-",        "1|3|0.8|200|3.5",   "1+6|5(1)|1.2|100(-)|3(3)",
    "-|5|0.5|-|-",           "1|2|0.5|250|5",          "1x2|2|0.65|250|5",  "1x3|2|0.65|250|5",
    "1x2|1|0.7|500|4",       "1|1|0.7|500|5",          "1|4|0.75|-|-",      "1|1|0.5|170|3.5",
    "8|0.3|0.8|130|-",       "1|3/2/1/0.5|0.4|250|4",  "1|6/1|0.3|200|4",   "1|3|0.5|130|4",
    "3|3|1.0|200|4",         "1|2|0.8|200|3",          "1|3|0.7|500|3.5",   "1|0.35|0.15|120|3",
    "1|1|0.5|600|5",         "1|1|0.4|500|8",          "-|1|0.5|-|-",       "1|1|0.7|85|4",
    "1|1|0.4|130|4.5",       "1x3|0.7|0.5|140|3.5",    "1|2|0.6|200|6",     "-|2|0.8|-|-",
    "-|6|1.3|-|-",           "-|2|0.35|-|-",           "-|8|1.4|-|-",       "1|1|0.5|250|2",
    "1|2|0.8|170|-",         "3|1|1|100|6",            "1|1|0.5|250|4",     "1|0.5|0.15|120|4",
    "8|0.5|0.8|110|6",       "1|4|0.5|400|10",         "7|0.5|1|500|2.5",   "1|0.5|0.15|180|6",
    "1|1.5|0.6|170|3",       "1|1|0.7|120|3",          "3|1|0.6|160|5",     "10|0.5|0.5|130|4",
    "1|3|0.15|120|4",        "2|1|0.6|100|4",          "1|6/1|0.4|130|9/3.3", "1|1x4|0.65|130|1.5",
    "1|4/-2|0.5|160|5/1.6",  "1|1|0.6|110|4",          "-|2|0.55|-|-",      "-|1|0.7|-|-",
    "1|4|0.8|-|5",
};

// Asks for the five stats 0 to 4 of each gun and rebuilds the row in the layout of kWeaponRows, so
// one string comparison covers a gun and a failure shows its whole row.
TEST(CollectionLogWeaponStats, EveryGunsFiveTextsByLogNumber) {
    TextsRun run;
    run.body = [&](CInstance* c) {
        for (int32_t n = 0; n < 57; ++n) {
            std::string row;
            for (int32_t stat = 0; stat < 5; ++stat) {
                const std::string t = Info(c, 3, n, stat);
                // A text loses its quotes; anything else is wrapped in round brackets. A real 0
                // would appear as (0) and so not pass for a text of the same digits.
                row += (stat ? "|" : "") + (t.size() >= 2 && t[0] == '"' ? t.substr(1, t.size() - 2) : "(" + t + ")");
            }
            run.harness.Report("gun " + std::to_string(n) + " = " + row);
        }
    };
    const auto lines = controllerstep::Lines(run.Go());
    for (int32_t n = 0; n < 57; ++n) {
        const std::string key = "gun " + std::to_string(n);
        ASSERT_TRUE(lines.count(key)) << key << run.harness.output;
        EXPECT_EQ(lines.at(key), kWeaponRows[n]) << key;
    }
}

TEST(CollectionLogWeaponStats, RowsFollowLogNumbersAndOddArgumentsFallBack) {
    // The entry is settled before the stat: 57 with stat 9 gives the blank of an unknown entry,
    // while the known entry 3 with stat 5, -1 or 0.5 gives the real 0. Both arguments have the
    // tolerance, so stat 1.000001 still reads the damage, 2. The category is left out of the key,
    // as it is 3 throughout.
    const InfoCase cases[] = {
        {3, 0, 2, "\"0.3\""},       {3, 56, 3, "\"-\""},     {3, 7, 3, "\"100(-)\""},
        {3, 25, 4, "\"8\""},        {3, 27, 3, "\"85\""},    {3, 26, 0, "\"-\""},
        {3, 5, 2, "\"1.0\""},       {3, 37, 2, "\"1\""},     {3, 57, 0, "\" \""},
        {3, -1, 0, "\" \""},        {3, 100, 0, "\" \""},    {3, 3.000001, 0, "\"1+1\""},
        {3, 3.0001, 0, "\" \""},    {3, 3, 1.000001, "\"2\""}, {3, 3, 5, "0"},
        {3, 3, -1, "0"},            {3, 3, 0.5, "0"},        {3, 57, 9, "\" \""},
    };
    TextsRun run;
    run.body = [&](CInstance* c) {
        for (const InfoCase& k : cases)
            run.harness.Report(Num(k.entry) + " " + Num(k.stat) + " = " + Info(c, k.category, k.entry, k.stat));
    };
    const auto lines = controllerstep::Lines(run.Go());
    for (const InfoCase& k : cases) {
        const std::string key = Num(k.entry) + " " + Num(k.stat);
        ASSERT_TRUE(lines.count(key)) << key << run.harness.output;
        EXPECT_EQ(lines.at(key), k.expected) << key;
    }
}

// ---------------------------------------------------------------------------
// Text heights of Korean (9), Japanese (10) and Chinese (6)

struct HeightCase {
    // The language is passed as an argument and not taken from lan_number, so these heights can be
    // asked for without switching the game's language.
    double category, entry, language, height;
};
// Where one entry appears for several languages the heights often differ: enemy 15 needs 266 in
// Korean, 238 in Japanese and 182 in Chinese. An unknown entry or category falls back to 100. For
// weapon 0, languages 0 and 7 give 154, the same as Chinese.
constexpr HeightCase kHeightCases[] = {
    // Items: the default, whatever the entry or language.
    {0, 0, 9, 100}, {0, 44, 10, 100}, {0, 76, 6, 100}, {0, 500, 6, 100},
    // Outside the categories.
    {7, 0, 9, 100}, {-1, 0, 10, 100}, {3.5, 0, 9, 100},
    // Artefacts and abilities by their lists.
    {1, 0, 9, 100}, {1, 0, 10, 126}, {1, 0, 6, 100}, {1, 44, 9, 140}, {1, 44, 10, 140}, {1, 44, 6, 140},
    {1, 69, 9, 140}, {1, 69, 10, 126}, {1, 69, 6, 100}, {1, 67, 10, 140}, {1, 74, 6, 126}, {1, 2, 9, 100},
    {2, 5, 9, 140}, {2, 5, 10, 126}, {2, 5, 6, 100}, {2, 13, 6, 126}, {2, 1, 9, 126}, {2, 0, 10, 100},
    {2, 14, 9, 100},
    // Weapons, characters, enemies and bosses by their rows.
    {3, 0, 9, 168}, {3, 0, 10, 168}, {3, 0, 6, 154}, {3, 7, 9, 238}, {3, 18, 6, 210}, {3, 56, 10, 196},
    {3, 57, 9, 100}, {3, 0, 0, 154}, {3, 0, 7, 154},
    {4, 5, 10, 134}, {4, 5, 9, 100}, {4, 5, 6, 100}, {4, 9, 9, 176}, {4, 1, 9, 100}, {4, 10, 9, 100},
    {5, 15, 9, 266}, {5, 15, 10, 238}, {5, 15, 6, 182}, {5, 23, 6, 126}, {5, 34, 9, 100},
    {6, 1, 6, 184}, {6, 1, 9, 210}, {6, 5, 10, 168}, {6, 6, 9, 100},
    // Within the tolerance.
    {5, 15.000001, 9.000001, 266}, {5, 15.0001, 9, 100},
};

TEST(CollectionLogTextSizes, HeightsByLanguageCategoryAndEntry) {
    // The listed cases check single heights; the sweep after them checks bounds over all three
    // languages, which would also catch an odd value in an entry that has no row of its own.
    TextsRun run;
    run.body = [&](CInstance* c) {
        for (const HeightCase& k : kHeightCases)
            run.harness.Report(Num(k.category) + " " + Num(k.entry) + " " + Num(k.language) + " = " +
                               Num(Height(c, k.category, k.entry, k.language)));
        // Every height of every table lies from 100 to 266.
        double low = 1000, high = 0;
        // Entries up to 79 go past the longest list, the 77 items, so the fallback height is swept
        // along with the real ones. The starting values 1000 and 0 lie outside the expected range
        // and are replaced by the first height.
        for (double language : {6.0, 9.0, 10.0})
            for (int32_t category = 0; category <= 6; ++category)
                for (int32_t n = 0; n < 80; ++n) {
                    const double h = Height(c, category, n, language);
                    low = std::min(low, h);
                    high = std::max(high, h);
                }
        run.harness.Report("range = " + Num(low) + " " + Num(high));
    };
    const auto lines = controllerstep::Lines(run.Go());
    for (const HeightCase& k : kHeightCases) {
        const std::string key = Num(k.category) + " " + Num(k.entry) + " " + Num(k.language);
        ASSERT_TRUE(lines.count(key)) << key << run.harness.output;
        EXPECT_EQ(lines.at(key), Num(k.height)) << key;
    }
    // Both ends are reached: 100 is the default and 266 the Korean text of enemy 15. Together with
    // the page steps this means that an entry has at most 4 further pages.
    EXPECT_EQ(lines.at("range"), "100 266");
}

// The pages beyond the first window of 118 pixels, in steps of 42.
TEST(CollectionLogTextSizes, PagesOfAHeight) {
    // The result is the excess over 118 divided by 42 and rounded up, and 0 if nothing exceeds. So
    // 160 has 42 over and needs 1 page, 161 needs 2, and 266 has 148 over, about 3.5 steps, so 4.
    // An excess as small as 0.00001 does not open another page, at the window's edge or at a
    // step's.
    const std::pair<double, double> cases[] = {{100, 0}, {118, 0}, {119, 1}, {126, 1}, {160, 1},
                                               {161, 2}, {202, 2}, {203, 3}, {266, 4}, {0, 0},
                                               {118.00001, 0}, {118.0001, 1}, {160.000015, 1}, {160.0001, 2}};
    for (const auto& [height, pages] : cases)
        EXPECT_EQ(log_paging::TextPages(height), pages) << height;
}

// ---------------------------------------------------------------------------
// Entry texts of items, artefacts, abilities and weapons

// The language texts under these keys, reported by a run as "lang <key>".
void ReportLang(TextsRun& run, CInstance* c, std::initializer_list<const char*> keys) {
    // Reports the texts of the language loaded at this moment, so it has to run after a LoadText
    // whose texts are wanted. The tests build their expected lines from these and need not repeat
    // the game's wording.
    for (const char* key : keys) run.harness.Report(std::string("lang ") + key + " = " + Lang(c, key));
}
// Wraps the parsed report so that looking up an absent line gives a marker text instead of
// throwing. A comparison then fails with the missing key in its message and the rest of the test
// still runs.
struct Report {
    std::map<std::string, std::string> lines;
    std::string L(const std::string& key) const {
        auto it = lines.find("lang " + key);
        return it == lines.end() ? "(not reported " + key + ")" : it->second;
    }
    std::string At(const std::string& key) const {
        auto it = lines.find(key);
        return it == lines.end() ? "(no line " + key + ")" : it->second;
    }
};
// Adds the same quotes as Shown, so that an expected text can be compared with a reported one. It
// does not rewrite line breaks; expected hints spell theirs as a backslash and an n.
std::string Q(const std::string& text) { return "\"" + text + "\""; }

// The variables are marked once, before the first entry, and not again until the end. Each later
// line therefore also shows what the earlier categories left behind, which proves that a category
// writes its own texts and leaves the others.
TEST(CollectionLogEntryTexts, EachCategoryBuildsItsLines) {
    TextsRun run;
    run.body = [&](CInstance* c) {
        const auto show = [&](const std::string& name) {
            std::string line;
            for (const VariableRefEntry* v :
                 {&var::log_name, &var::log_des, &var::log_collected, &var::log_a_value, &var::log_cooldown,
                  &var::log_bullets, &var::log_damage, &var::log_reload, &var::log_distance, &var::log_speed,
                  &var::log_unlock_msg, &var::log_locked})
                line += ShownVar(c, *v) + "|";
            run.harness.Report(name + " = " + line);
        };
        ReportLang(run, c,
                   {"item_name_12", "item_des_12", "artefact_name_26", "artefact_des_26", "ability_name_6",
                    "ability_des_6", "weapon_name_27", "weapon_des_27", "weapon_locked_27", "weapon_locked_28",
                    "to_unlock", "collected", "value", "cooldown", "sec", "bullets", "damage", "reload",
                    "distance", "speed"});
        // Language 0 uses the single collected label and writes no paging, so the lines here
        // depend on the entry alone.
        SetGlobal(var::lan_number, 0);
        // The page is kept equal to the category of the next call. The entry is checked against
        // the count of this page, so a stale page could reject a valid entry: artefact 26 would
        // not pass the bosses' count of 6.
        SetGlobal(var::popup_collectibles_index, 0);
        // Item 12, collected three times.
        Set(c, var::col_count, 3, script::Element(0, 12));
        // Follows the setting of the counter, which is not among the marked variables. From here
        // on a "kept" in a line means that no call has written that variable yet.
        MarkEverything(c);
        Make(c, 0, 12);
        show("item 12");
        SetGlobal(var::popup_collectibles_index, 1);
        Set(c, var::col_count, 0, script::Element(1, 26));
        Make(c, 1, 26);
        show("artefact 26");
        SetGlobal(var::popup_collectibles_index, 2);
        Set(c, var::col_count, 5, script::Element(2, 6));
        Make(c, 2, 6);
        show("ability 6");
        // Weapon 27 is locked from the start: its hint, and still its figures.
        SetGlobal(var::popup_collectibles_index, 3);
        Set(c, var::col_count, 1, script::Element(3, 27));
        Make(c, 3, 27);
        show("weapon 27");
        // Weapon 0 is open: unlocked, and the hint stays the last one.
        Set(c, var::col_count, 2, script::Element(3, 0));
        // Comes straight after the locked weapon 27 without new marks. The lock has to go back to
        // 0, while the hint of weapon 27 stays, since an open entry does not clear it.
        Make(c, 3, 0);
        show("weapon 0");
        // Only a cell of 1 (within the tolerance) locks.
        for (double cell : {0.0, 0.5, 2.0, 1.000001, 1.001, 1.0}) {
            // The hint is reset before each call, or the one written for cell 1.000001 would still
            // stand when 1.001 is tried and would look like a lock. The entry is the same
            // throughout, so the cell alone makes the difference.
            Cell(3, 28, cell);
            SetText(c, var::log_unlock_msg, "before");
            Make(c, 3, 28);
            run.harness.Report("cell " + Num(cell) + " = " + ShownVar(c, var::log_locked) + " " +
                               ShownVar(c, var::log_unlock_msg));
        }
    };
    const Report r{controllerstep::Lines(run.Go())};
    ASSERT_TRUE(r.lines.count("item 12")) << run.harness.output;
    // These two texts are spelled out to anchor the test to the English file. The other
    // expectations take their texts from the same map as the code under test, so they would hold
    // in another language as well.
    EXPECT_EQ(r.L("item_name_12"), "Loyalty card");
    EXPECT_EQ(r.L("to_unlock"), "to unlock");
    const std::string kept = "\"kept\"|";
    const auto line = [&](const char* label, const std::string& figure) { return Q(r.L(label) + ": " + figure) + "|"; };
    // An item writes its name, description, count and lock. The eight marks between are the value,
    // the cooldown, the five weapon lines and the hint, which stays untouched because item 12 is
    // not locked.
    EXPECT_EQ(r.At("item 12"), Q(r.L("item_name_12")) + "|" + Q(r.L("item_des_12")) + "|" +
                                   Q(r.L("collected") + ": 3") + "|" + kept + kept + kept + kept + kept + kept +
                                   kept + kept + "0|");
    const std::string value = line("value", "1.0");
    EXPECT_EQ(r.At("artefact 26"), Q(r.L("artefact_name_26")) + "|" + Q(r.L("artefact_des_26")) + "|" +
                                       Q(r.L("collected") + ": 0") + "|" + value + kept + kept + kept + kept +
                                       kept + kept + kept + "0|");
    // The cooldown is the one line with a unit behind its figure, so it is put together here and
    // not by the helper for label and figure.
    const std::string cooldown = Q(r.L("cooldown") + ": 20 " + r.L("sec")) + "|";
    // The value line still shows 1.0 from artefact 26, since an ability does not write it.
    EXPECT_EQ(r.At("ability 6"), Q(r.L("ability_name_6")) + "|" + Q(r.L("ability_des_6")) + "|" +
                                     Q(r.L("collected") + ": 5") + "|" + value + cooldown + kept + kept + kept +
                                     kept + kept + kept + "0|");
    // The break after the colon is spelled as two characters because Shown rewrote the real one in
    // the reported text.
    const std::string hint27 = Q(r.L("to_unlock") + ":\\n" + r.L("weapon_locked_27")) + "|";
    EXPECT_EQ(r.At("weapon 27"), Q(r.L("weapon_name_27")) + "|" + Q(r.L("weapon_des_27")) + "|" +
                                     Q(r.L("collected") + ": 1") + "|" + value + cooldown + line("bullets", "1") +
                                     line("damage", "1") + line("reload", "0.7") + line("distance", "85") +
                                     line("speed", "4") + hint27 + "1|");
    // Searches for a part of the line because the name and description of weapon 0 are not
    // reported as language texts. The part begins at the count and runs to the lock, so it still
    // covers all figures, the hint left from weapon 27 and the 0.
    EXPECT_NE(r.At("weapon 0").find("|" + Q(r.L("collected") + ": 2") + "|" + value + cooldown +
                                    line("bullets", "1") + line("damage", "1") + line("reload", "0.3") +
                                    line("distance", "140") + line("speed", "3") + hint27 + "0|"),
              std::string::npos)
        << r.At("weapon 0");
    const std::string hint28 = Q(r.L("to_unlock") + ":\\n" + r.L("weapon_locked_28"));
    EXPECT_EQ(r.At("cell 0"), "0 \"before\"");
    // 0.5 and 2 are both non-zero and still do not lock: the cell is compared with 1 and not
    // merely tested for being set.
    EXPECT_EQ(r.At("cell 0.5"), "0 \"before\"");
    EXPECT_EQ(r.At("cell 2"), "0 \"before\"");
    EXPECT_EQ(r.At("cell 1.000001"), "1 " + hint28);
    EXPECT_EQ(r.At("cell 1.001"), "0 \"before\"");
    EXPECT_EQ(r.At("cell 1"), "1 " + hint28);
}

// Spanish labels the count by the entry's gender and number; the others
// use the one label.
TEST(CollectionLogEntryTexts, SpanishCollectedLabels) {
    TextsRun run;
    run.body = [&](CInstance* c) {
        script::Value r;
        // Language 7 is Spanish; 0 and 8 stand for those with one label. The number is set and the
        // texts are loaded for each in turn, as the number picks the label and the loaded map
        // supplies its words.
        for (double language : {7.0, 0.0, 8.0}) {
            SetGlobal(var::lan_number, language);
            script::Script(c, c, r, game::row::LoadText, language);
            for (const char* key : {"collected", "collected_m_p", "collected_f_p"})
                run.harness.Report("lang " + Num(language) + " " + key + " = " + Lang(c, key));
            for (double category = 0; category <= 3; category += 1) {
                SetGlobal(var::popup_collectibles_index, category);
                // Entry 1 exists in all four categories, and the count of 4 is the same for each,
                // so the reported lines differ by label alone.
                Set(c, var::col_count, 4, script::Element(int32_t(category), 1));
                Make(c, category, 1);
                run.harness.Report("lan " + Num(language) + " " + Num(category) + " = " +
                                   ShownVar(c, var::log_collected));
            }
        }
        // The game's Spanish file has both labels.
        script::Value json, root;
        // Reads the Spanish file on its own, apart from the language map, which holds the texts of
        // language 8 by now. The file's keys lie in a map under "root", not at the top level.
        script::Script(c, c, json, game::row::LoadJSON, "es.txt");
        script::Builtin(c, c, root, builtin::ds_map_find_value, json, "root");
        for (const char* key : {"collected_m_p", "collected_f_p", "collected", "to_unlock"})
            run.harness.Report(std::string("es has ") + key + " = " +
                               Num(script::BuiltinReal(c, c, builtin::ds_map_exists, root, key)));
    };
    const Report r{controllerstep::Lines(run.Go())};
    ASSERT_TRUE(r.lines.count("lan 7 0")) << run.harness.output;
    for (const char* language : {"7", "0", "8"}) {
        for (int32_t category = 0; category <= 3; ++category) {
            // In Spanish, items and artefacts take collected_m_p, abilities and weapons
            // collected_f_p. The language is turned into a std::string for the comparison, because
            // comparing two char pointers would compare addresses.
            const std::string label = std::string(language) == "7" ? (category < 2 ? "collected_m_p" : "collected_f_p")
                                                                    : "collected";
            EXPECT_EQ(r.At("lan " + std::string(language) + " " + std::to_string(category)),
                      Q(r.L(std::string(language) + " " + label) + ": 4"))
                << language << " " << category;
        }
    }
    for (const char* key : {"collected_m_p", "collected_f_p", "collected", "to_unlock"})
        EXPECT_EQ(r.At(std::string("es has ") + key), "1") << key;
}

// The entry must lie below the count of the category the page shows;
// otherwise nothing at all is written, not even the paging.
TEST(CollectionLogEntryTexts, EntriesPastThePagesCountWriteNothing) {
    // Page and category are separate fields because the page supplies the count while the category
    // chooses the texts, and some cases set them apart on purpose.
    struct Case {
        double page, category, entry, language;
    };
    // Item 6 exists but fails on page 6, whose count is 6, since the entry must be below it. Page
    // 7 has no entries, so even 0 fails. 76.999995 is within the tolerance of 77 and counts as not
    // below. Languages 6, 9 and 10 are among the cases because those would otherwise write the
    // paging.
    const Case cases[] = {
        {0, 0, 77, 0},   {0, 0, 77, 6},  {3, 3, 57, 9},  {6, 6, 6, 10}, {6, 0, 6, 0},  {6, 0, 50, 6},
        {7, 0, 0, 0},    {7, 5, 0, 9},   {4, 4, 10, 6},  {5, 5, 34, 0}, {0, 0, 76.999995, 0},
        {0, 0, -1, 6},   {-1, 0, 0, 6},
    };
    TextsRun run;
    run.body = [&](CInstance* c) {
        for (const Case& k : cases) {
            SetGlobal(var::popup_collectibles_index, k.page);
            SetGlobal(var::lan_number, k.language);
            // Marks again for each case, so that one case's writes could not hide behind, or be
            // blamed on, another.
            MarkEverything(c);
            Make(c, k.category, k.entry);
            run.harness.Report("case " + Num(k.page) + " " + Num(k.category) + " " + Num(k.entry) + " " +
                               Num(k.language) + " = " + Everything(c));
        }
        // The page's count decides, not the category's: the item at 5 passes
        // with the bosses' page.
        SetGlobal(var::popup_collectibles_index, 6);
        // Item 5 is below the bosses' count of 6 and passes, where item 6 in the table above does
        // not.
        SetGlobal(var::lan_number, 0);
        MarkEverything(c);
        Make(c, 0, 5);
        run.harness.Report("item on the bosses' page = " + ShownVar(c, var::log_name));
    };
    const Report r{controllerstep::Lines(run.Go())};
    // Built from the length of kShownTexts, so a variable added to that list is expected to stay
    // untouched as well.
    std::string untouched;
    for (size_t k = 0; k < std::size(kShownTexts); ++k) untouched += "\"kept\"|";
    for (const Case& k : cases) {
        const std::string key =
            "case " + Num(k.page) + " " + Num(k.category) + " " + Num(k.entry) + " " + Num(k.language);
        EXPECT_EQ(r.At(key), untouched) << key << run.harness.output;
    }
    EXPECT_NE(r.At("item on the bosses' page"), "\"kept\"");
    // A page past the log's eight (the game's tabs stop at the last) reads
    // past their counts: the runtime's error.
    TextsRun past;
    // Needs a run of its own, because the error ends it and nothing after the call could be
    // reported.
    past.body = [](CInstance* c) {
        SetGlobal(var::popup_collectibles_index, 8);
        SetGlobal(var::lan_number, 6);
        Make(c, 0, 0);
    };
    const std::string said = past.GoToItsError();
    // The index in the message is the page 8. The next check asks for the name of the calling
    // script too, so that the same error raised elsewhere does not pass.
    EXPECT_NE(said.find("second index out of bounds request 0,8 maximum size is 1"), std::string::npos) << said;
    EXPECT_NE(said.find("called from - tsl_Script_MakeLogStrings"), std::string::npos) << said;
}

// Characters get only their lock and hint; enemies and bosses their name,
// description, hit points and counters, and never a lock.
TEST(CollectionLogEntryTexts, CharactersEnemiesAndBosses) {
    TextsRun run;
    run.body = [&](CInstance* c) {
        // Language 0 keeps paging out, so the last four variables must still be marked in the full
        // lines below.
        SetGlobal(var::lan_number, 0);
        ReportLang(run, c,
                   {"to_unlock", "egg_locked", "quit", "penguin_locked", "slacker_locked", "enemy_name_12",
                    "enemy_des_12", "boss_name_0", "boss_des_0", "hp", "encounters", "kills", "deaths",
                    "hits_from_enemy", "hits_from_boss"});
        SetGlobal(var::popup_collectibles_index, 4);
        // Character 7 is locked from the start; the entry texts stay.
        MarkEverything(c);
        // Marked just before, the line shows that a locked character writes the hint and the lock
        // and leaves the 15 entry texts alone.
        Make(c, 4, 7);
        run.harness.Report("char 7 = " + Everything(c));
        // Character 2 locked by hand points at the quit text.
        Cell(4, 2, 1);
        Make(c, 4, 2);
        run.harness.Report("char 2 = " + ShownVar(c, var::log_locked) + " " + ShownVar(c, var::log_unlock_msg));
        // The hint is reset for each value, as with the weapon cells, and the value that does lock
        // comes last.
        for (double cell : {0.0, 2.0, 0.5, 1.001, 1.000001}) {
            Cell(4, 5, cell);
            SetText(c, var::log_unlock_msg, "before");
            Make(c, 4, 5);
            run.harness.Report("char 5 cell " + Num(cell) + " = " + ShownVar(c, var::log_locked) + " " +
                               ShownVar(c, var::log_unlock_msg));
        }
        // No cell is set for character 9 here, so the 1 expected below comes from the locks the
        // start-up made.
        Make(c, 4, 9);
        run.harness.Report("char 9 = " + ShownVar(c, var::log_locked) + " " + ShownVar(c, var::log_unlock_msg));
        // Enemy 12 with its counters 0, after a locked character.
        Make(c, 4, 7);
        // The call just above restored the egg hint and the lock of 1, after character 9 had
        // written its own. Enemies and bosses must leave both standing, so the next two lines are
        // expected to end with them.
        SetGlobal(var::popup_collectibles_index, 5);
        for (int32_t row = 0; row < 4; ++row) Set(c, var::col_enm, 0, script::Element(row, 12));
        Make(c, 5, 12);
        run.harness.Report("enemy 12 = " + Everything(c));
        // Boss 0 with 3 encounters, 2 kills, 7 hits and 1 death.
        SetGlobal(var::popup_collectibles_index, 6);
        // In row order: encounters, kills, hits, deaths. Four different figures make a mix-up of
        // two rows visible, which equal ones would hide.
        const double counts[] = {3, 2, 7, 1};
        for (int32_t row = 0; row < 4; ++row) Set(c, var::col_boss, counts[row], script::Element(row, 0));
        Make(c, 6, 0);
        run.harness.Report("boss 0 = " + Everything(c));
    };
    const Report r{controllerstep::Lines(run.Go())};
    ASSERT_TRUE(r.lines.count("char 7")) << run.harness.output;
    const std::string kept = "\"kept\"|";
    std::string keptTexts;
    // 15 is the number of variables in kShownTexts before the hint, from the name down to the
    // deaths. It has to follow if that list changes.
    for (int32_t k = 0; k < 15; ++k) keptTexts += kept;
    const auto hint = [&](const char* key) { return Q(r.L("to_unlock") + ":\\n" + r.L(key)); };
    EXPECT_EQ(r.At("char 7"), keptTexts + hint("egg_locked") + "|1|" + kept + kept + kept + kept);
    EXPECT_EQ(r.At("char 2"), "1 " + hint("quit"));
    EXPECT_EQ(r.At("char 5 cell 0"), "0 \"before\"");
    EXPECT_EQ(r.At("char 5 cell 2"), "0 \"before\"");
    EXPECT_EQ(r.At("char 5 cell 0.5"), "0 \"before\"");
    EXPECT_EQ(r.At("char 5 cell 1.001"), "0 \"before\"");
    EXPECT_EQ(r.At("char 5 cell 1.000001"), "1 " + hint("penguin_locked"));
    EXPECT_EQ(r.At("char 9"), "1 " + hint("slacker_locked"));
    const auto line = [&](const char* label, const std::string& figure) { return Q(r.L(label) + ": " + figure) + "|"; };
    // Name, description, then the untouched item lines, hit points and counters;
    // the character's lock stays.
    EXPECT_EQ(r.At("enemy 12"), Q(r.L("enemy_name_12")) + "|" + Q(r.L("enemy_des_12")) + "|" + kept + kept + kept +
                                    kept + kept + kept + kept + kept + line("hp", "8") + line("encounters", "0") +
                                    line("kills", "0") + line("hits_from_enemy", "0") + line("deaths", "0") +
                                    hint("egg_locked") + "|1|" + kept + kept + kept + kept);
    // The boss follows the enemy without new marks, so its name, description, hit points and
    // counters must replace the enemy's. The hits use the label hits_from_boss here and
    // hits_from_enemy for the enemy.
    EXPECT_EQ(r.At("boss 0"), Q(r.L("boss_name_0")) + "|" + Q(r.L("boss_des_0")) + "|" + kept + kept + kept + kept +
                                  kept + kept + kept + kept + line("hp", "30 / 35 / 40") + line("encounters", "3") +
                                  line("kills", "2") + line("hits_from_boss", "7") + line("deaths", "1") +
                                  hint("egg_locked") + "|1|" + kept + kept + kept + kept);
}

// In Chinese, Korean and Japanese the entry's height sets its pages, the
// first page and the offset; other languages leave them.
TEST(CollectionLogEntryTexts, PagingInChineseKoreanAndJapanese) {
    // Holds the four paging values as one text, in the order in which the body reads them. That
    // lets a case expect either numbers or four marks.
    struct Case {
        double language, page, category, entry;
        const char* expected;  // size pages current offset
    };
    // The pages follow from the height: 238 is 120 over 118, not quite three steps of 42, so 3;
    // 182 is 64 over, so 2. The current page starts at 0 and the offset at -4, even for a height
    // of 100 that needs no further page. Category 7 gets through because page 0 has 77 entries.
    const Case cases[] = {
        {9, 5, 5, 15, "266 4 0 -4"},   {10, 5, 5, 15, "238 3 0 -4"}, {6, 5, 5, 15, "182 2 0 -4"},
        {6, 0, 0, 3, "100 0 0 -4"},    {9, 1, 1, 44, "140 1 0 -4"},  {10, 1, 1, 0, "126 1 0 -4"},
        {6, 6, 6, 1, "184 2 0 -4"},    {9, 4, 4, 7, "148 1 0 -4"},   {10, 3, 3, 7, "224 3 0 -4"},
        {0, 5, 5, 15, "\"kept\" \"kept\" \"kept\" \"kept\""},
        {7, 3, 3, 7, "\"kept\" \"kept\" \"kept\" \"kept\""},
        {1, 3, 3, 7, "\"kept\" \"kept\" \"kept\" \"kept\""},
        // A category with no texts still pages, from the default height.
        {9, 0, 7, 0, "100 0 0 -4"},
    };
    TextsRun run;
    run.body = [&](CInstance* c) {
        for (const Case& k : cases) {
            SetGlobal(var::lan_number, k.language);
            SetGlobal(var::popup_collectibles_index, k.page);
            MarkEverything(c);
            Make(c, k.category, k.entry);
            std::string all;
            for (const VariableRefEntry* v : {&var::log_text_size, &var::log_text_pages,
                                              &var::log_text_current_page, &var::log_text_page_offset})
                all += (all.empty() ? "" : " ") + ShownVar(c, *v);
            run.harness.Report("case " + Num(k.language) + " " + Num(k.category) + " " + Num(k.entry) + " = " + all);
            // Reported for the one case with a category beyond the log's texts: the paging was
            // written there, yet the name and the lock must keep their marks.
            if (Num(k.category) == "7")
                run.harness.Report("texts of 7 = " + ShownVar(c, var::log_name) + ShownVar(c, var::log_locked));
        }
    };
    const Report r{controllerstep::Lines(run.Go())};
    for (const Case& k : cases) {
        const std::string key = "case " + Num(k.language) + " " + Num(k.category) + " " + Num(k.entry);
        EXPECT_EQ(r.At(key), k.expected) << key << run.harness.output;
    }
    EXPECT_EQ(r.At("texts of 7"), "\"kept\"\"kept\"");
}

// Through the real start-up: the controller as its creation left it (the
// locks of a first start), the game's Japanese loaded as the settings load
// it, and the call as the log's menu makes it, with the page's category and
// the entry under the cursor.
TEST(CollectionLogEntryTexts, TheMenusCallAfterARealStart) {
    TextsRun run;
    // The counters are left as the start-up made them; zeroing would hide what this test looks at
    // first.
    run.zeroCounters = false;
    run.body = [&](CInstance* c) {
        // Read before any call, so that it shows the starting state: page 0, position 0, a name of
        // one blank, lock 0 and offset 0. The offset becomes -4 once a Japanese entry has been
        // made.
        run.harness.Report("start = " + Num(GetGlobal(var::popup_collectibles_index)) + " " +
                           Num(Get(c, var::log_position)) + " " + ShownVar(c, var::log_name) + " " +
                           ShownVar(c, var::log_locked) + " " + Num(Get(c, var::log_text_page_offset)));
        // Stores page and position first and reads them back as the arguments, so both come from
        // the variables the menu uses. The entry's counter is set to 0 because this run did not
        // zero them all.
        const auto menu = [&](double page, double position) {
            SetGlobal(var::popup_collectibles_index, page);
            Set(c, var::log_position, position);
            Set(c, var::col_count, 0, script::Element(int32_t(page), int32_t(position)));
            script::Value r;
            script::Script(c, c, r, game::row::MakeLogStrings, GetGlobal(var::popup_collectibles_index),
                           Get(c, var::log_position));
            return Shown(*r);
        };
        // The enemies' counters as the start left them: 0 whether or not
        // they have been made yet.
        ReportLang(run, c, {"encounters", "deaths"});
        SetGlobal(var::popup_collectibles_index, 5);
        Make(c, 5, 3);
        run.harness.Report("enemy 3 = " + ShownVar(c, var::log_encounters) + " " + ShownVar(c, var::log_deaths));
        // Checks the returned value as well, which Make throws away elsewhere: the script yields
        // the real 0.
        run.harness.Report("weapon 27 result = " + menu(3, 27));
        run.harness.Report("weapon 27 = " + ShownVar(c, var::log_name) + " " + ShownVar(c, var::log_locked) + " " +
                           ShownVar(c, var::log_unlock_msg) + " " + ShownVar(c, var::log_reload));
        // The order the calls run in matters: each one first, then its look.
        menu(1, 42);
        run.harness.Report("artefact 42 = " + ShownVar(c, var::log_locked) + " " + ShownVar(c, var::log_a_value));
        menu(2, 9);
        run.harness.Report("ability 9 = " + ShownVar(c, var::log_locked));
        // Items 57 and 56 lie next to each other, one locked at a first start and one open. A lock
        // read one row off would show in one of the two.
        menu(0, 57);
        run.harness.Report("item 57 = " + ShownVar(c, var::log_locked));
        menu(0, 56);
        run.harness.Report("item 56 = " + ShownVar(c, var::log_locked));
        // Japanese, as the settings switch to it.
        SetGlobal(var::lan_number, 10);
        script::Value r;
        // Loads the Japanese texts into the language map. Setting the number alone would switch on
        // the paging but leave the English words in place.
        script::Script(c, c, r, game::row::LoadText, 10);
        menu(3, 27);
        run.harness.Report("jp weapon 27 = " + ShownVar(c, var::log_unlock_msg) + " " +
                           Num(Get(c, var::log_text_size)) + " " + Num(Get(c, var::log_text_pages)) + " " +
                           Num(Get(c, var::log_text_current_page)) + " " + Num(Get(c, var::log_text_page_offset)));
        // Placed after the switch, so these two texts are the Japanese ones. The encounters and
        // deaths labels were reported earlier, while English was loaded, to match the enemy line
        // made then.
        ReportLang(run, c, {"to_unlock", "weapon_locked_27"});
    };
    const Report r{controllerstep::Lines(run.Go())};
    ASSERT_TRUE(r.lines.count("start")) << run.harness.output;
    EXPECT_EQ(r.At("start"), "0 0 \" \" 0 0");
    EXPECT_EQ(r.At("weapon 27 result"), "0");
    EXPECT_EQ(r.At("enemy 3"), Q(r.L("encounters") + ": 0") + " " + Q(r.L("deaths") + ": 0"));
    // Spelled out in full because the hint's keys are reported in Japanese only, so no English
    // text is at hand to build this line from.
    EXPECT_EQ(r.At("weapon 27"), "\"Toaster\" 1 \"to unlock:\\nLoop the game once.\" \"Reload: 0.7\"");
    EXPECT_EQ(r.At("artefact 42"), "1 \"Value: 0.6\"");
    EXPECT_EQ(r.At("ability 9"), "1");
    EXPECT_EQ(r.At("item 57"), "1");
    EXPECT_EQ(r.At("item 56"), "0");
    EXPECT_EQ(r.L("to_unlock"), "解放条件");
    // Weapon 27 has a height of 196 in Japanese: 78 over the window of 118, not quite two steps of
    // 42, so 2 pages.
    EXPECT_EQ(r.At("jp weapon 27"), Q(r.L("to_unlock") + ":\\n" + r.L("weapon_locked_27")) + " 196 2 0 -4");
}

// Every key the entry texts read is in the game's English file.
TEST(CollectionLogEntryTexts, EveryKeyReadIsInTheEnglishFile) {
    // Checks the file itself, not the loaded map. Names and descriptions are made from a prefix
    // and the entry number; the hints depend on which entries are locked.
    TextsRun run;
    run.body = [&](CInstance* c) {
        script::Value json, root;
        script::Script(c, c, json, game::row::LoadJSON, "en.txt");
        script::Builtin(c, c, root, builtin::ds_map_find_value, json, "root");
        // The fixed keys: labels, units and the hints of the characters, which have names of their
        // own and no number. The two Spanish labels are required in the English file too.
        std::vector<std::string> keys = {"to_unlock", "collected", "collected_m_p", "collected_f_p", "value",
                                         "cooldown", "sec", "bullets", "damage", "reload", "distance", "speed",
                                         "hp", "encounters", "kills", "deaths", "hits_from_enemy", "hits_from_boss",
                                         "quit", "penguin_locked", "seagull_locked", "egg_locked", "enigma_locked",
                                         "slacker_locked"};
        // The counts match the lists that ZeroCounters fills, plus 34 enemies and 6 bosses. An
        // entry added to the log needs its count raised here, or its texts are not looked for.
        const struct {
            const char* family;
            int32_t count;
        } families[] = {{"item_name_", 77},   {"item_des_", 77},    {"artefact_name_", 75}, {"artefact_des_", 75},
                        {"ability_name_", 14}, {"ability_des_", 14}, {"weapon_name_", 57},   {"weapon_des_", 57},
                        {"enemy_name_", 34},  {"enemy_des_", 34},   {"boss_name_", 6},      {"boss_des_", 6}};
        for (const auto& f : families)
            for (int32_t n = 0; n < f.count; ++n) keys.push_back(f.family + std::to_string(n));
        // The hints of the entries a first start locks.
        const double grid = GetGlobal(var::log_locked);
        // In the order of the grid's columns 0 to 3. Column 4, the characters, is left out because
        // its hints are among the fixed keys.
        const char* hints[] = {"item_locked_", "artefact_locked_", "ability_locked_", "weapon_locked_"};
        int32_t locked = 0;
        for (int32_t column = 0; column < 4; ++column)
            for (int32_t n = 0; n < 300; ++n) {
                // A raw value that does not clean up after itself: it is set to unset before the
                // grid writes to it and freed at the end of each pass. An early continue between
                // the two would skip the release.
                ScriptValue cell;
                cell.InitUnset();
                DsGrid_GetDirect(cell, int32_t(grid), column, n);
                // The kind is checked before the conversion, so a cell that holds no number is
                // skipped. The comparison with 1 is the tolerant one, in line with how the entry
                // texts treat a cell.
                if (script::IsNumber(cell) && script::Eq(ScriptValue_ToReal(cell), 1)) {
                    keys.push_back(hints[column] + std::to_string(n));
                    ++locked;
                }
                cell.Free();
            }
        std::string missing;
        for (const std::string& key : keys)
            if (!script::Truth(script::BuiltinReal(c, c, builtin::ds_map_exists, root, key.c_str())))
                missing += " " + key;
        run.harness.Report("locked = " + std::to_string(locked));
        run.harness.Report("missing = [" + missing + "]");
    };
    const Report r{controllerstep::Lines(run.Go())};
    // Fixes the number of locks as well, because a scan that found none would add no hint keys and
    // the check for missing ones would still pass.
    EXPECT_EQ(r.At("locked"), "35") << run.harness.output;
    EXPECT_EQ(r.At("missing"), "[]");
}

}  // namespace log_texts
