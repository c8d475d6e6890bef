// The item catalogue through the generated game: every id's key, single-copy
// flag and weight, its texts in a language of the test's own and in the
// game's English, the pause screen's icons, the results pictures, the
// per-run limits after the controller's start-up, and the pickup sprites the
// keys name in the data file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "game/items/ItemCatalogue.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/items/ItemSupport.h"

namespace items_catalogue {

using controllerstep::Num;
namespace var = game::var;
using items::kCatalogue;
using items::kCatalogueSize;

constexpr int32_t kMenuInventoryItem = game::object::o_menu_inventory_item;  // the catalogue's other caller

// ---------------------------------------------------------------------------
// Calling into the running game

using Arg = std::variant<double, std::string>;

// A built-in by its name with numbers and texts; the result as a value.
void CallNamed(CInstance* self, const char* name, const std::vector<Arg>& args, script::Value& out) {
    out.Reset();
    int index = -1;
    if (!Function_FindIndex(name, &index)) return;
    std::vector<ScriptValue> values(args.size());
    std::vector<ScriptValue*> pointers;
    for (size_t i = 0; i < args.size(); ++i) {
        values[i].InitUnset();
        if (const double* d = std::get_if<double>(&args[i]))
            values[i].SetReal(*d);
        else
            values[i].SetString(std::get<std::string>(args[i]).c_str());
        pointers.push_back(&values[i]);
    }
    CallBuiltinByIndex(self, self, *out, int(values.size()), index, pointers.data());
    for (ScriptValue& v : values) v.Free();
}
double CallReal(CInstance* self, const char* name, const std::vector<Arg>& args) {
    script::Value r;
    CallNamed(self, name, args, r);
    return script::IsNumber(*r) ? r.Real() : -99999;
}

// A value as a line shows it: a text in quotes, a number, or its absence.
std::string Shown(const ScriptValue& v) {
    if (v.Kind() == kKindString) return "\"" + std::string(v.GetStringText() ? v.GetStringText() : "") + "\"";
    if (script::IsNumber(v)) return Num(ScriptValue_ToReal(v));
    return "(none)";
}
std::string ShownVar(CInstance* self, const VariableRefEntry& v) {
    script::Value value;
    script::Read(self, v.slot, *value);
    return Shown(*value);
}

// The script at `row` with one argument, as a number.
double Table(CInstance* self, int32_t row, const Arg& arg) {
    script::Value r;
    if (const double* d = std::get_if<double>(&arg))
        script::Script(self, self, r, row, *d);
    else
        script::Script(self, self, r, row, std::get<std::string>(arg).c_str());
    return script::IsNumber(*r) ? r.Real() : -99999;
}

// A run of the generated game whose body runs on the controller after its
// step in frame 2, where the start-up is over.
struct CatalogueRun : controllerstep::StepRun {
    std::function<void(CInstance*)> body;
    CatalogueRun() {
        afterStep = [this](int32_t frame, CInstance* c) {
            if (frame == 2 && body) body(c);
        };
    }
    std::string Go() { return Run(3); }
};

// An inventory entry object, the catalogue's caller on the pause screen.
CInstance* Entry(CInstance* c) {
    return itemtest::Find(CallReal(c, "instance_create_depth", {0.0, 0.0, 0.0, double(kMenuInventoryItem)}));
}

// ---------------------------------------------------------------------------
// The table itself

int32_t KindOf(int32_t id) { return id < 600 ? 0 : id < 800 ? 1 : id < 1000 ? 2 : 3; }

// 223 ids in four runs, ascending, each key unique and made of lower-case
// letters, digits and underscores; 41 single items, no single ability, 44
// single artefacts; guns carry no flag; weights only on artefacts, with one
// decimal from 0.2 to 2.5.
TEST(ItemsCatalogue, TheTableHoldsEveryIdOnceWithAKeyOfItsOwn) {
    ASSERT_EQ(kCatalogueSize, 223);
    int32_t perKind[4] = {}, singles[4] = {}, flagless[4] = {};
    std::set<std::string> keys;
    double weightSum = 0;
    for (int32_t i = 0; i < kCatalogueSize; ++i) {
        const items::CatalogueEntry& e = kCatalogue[i];
        if (i > 0) {
            EXPECT_LT(kCatalogue[i - 1].id, e.id) << e.key;
        }
        const int32_t kind = KindOf(e.id);
        ++perKind[kind];
        singles[kind] += e.single == 1;
        flagless[kind] += e.single == items::kNoFlag;
        EXPECT_TRUE(keys.insert(e.key).second) << "key twice: " << e.key;
        for (const char* p = e.key; *p; ++p)
            EXPECT_TRUE((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '_') << e.key;
        if (kind == 3) {
            EXPECT_GE(e.weight, 0.2) << e.key;
            EXPECT_LE(e.weight, 2.5) << e.key;
            EXPECT_NEAR(e.weight * 10, std::round(e.weight * 10), 1e-9) << e.key;
            weightSum += e.weight;
        } else {
            EXPECT_EQ(e.weight, items::kNoWeight) << e.key;
        }
        EXPECT_EQ(items::CatalogueFind(e.id), &e) << e.key;
    }
    EXPECT_EQ(perKind[0], 77);
    EXPECT_EQ(perKind[1], 57);
    EXPECT_EQ(perKind[2], 14);
    EXPECT_EQ(perKind[3], 75);
    EXPECT_EQ(singles[0], 41);
    EXPECT_EQ(singles[2], 0);
    EXPECT_EQ(singles[3], 44);
    EXPECT_EQ(flagless[1], 57);
    EXPECT_EQ(flagless[0] + flagless[2] + flagless[3], 0);
    EXPECT_NEAR(weightSum, 63.8, 1e-9);  // the 75 weights together
    EXPECT_EQ(kCatalogue[0].id, 0);
    EXPECT_EQ(kCatalogue[76].id, 76);
    EXPECT_EQ(kCatalogue[77].id, 600);
    EXPECT_EQ(kCatalogue[133].id, 656);
    EXPECT_EQ(kCatalogue[134].id, 800);
    EXPECT_EQ(kCatalogue[147].id, 813);
    EXPECT_EQ(kCatalogue[148].id, 1000);
    EXPECT_EQ(kCatalogue[222].id, 1074);
}

// ---------------------------------------------------------------------------
// The catalogue script

// What the catalogue left on an entry whose variables held markers first.
std::string AfterSwitch(CInstance* entry, const Arg& number) {
    using namespace script;
    Value before("before");
    Write(entry, var::item_type.slot, *before);
    Set(entry, var::item_single, -7);
    Set(entry, var::item_weight, -9);
    if (const double* d = std::get_if<double>(&number)) {
        Set(entry, var::item_number, *d);
    } else {
        Value text(std::get<std::string>(number).c_str());
        Write(entry, var::item_number.slot, *text);
    }
    Value r;
    Script(entry, entry, r, game::row::SwitchItem, 123.0);  // an argument is ignored
    return ShownVar(entry, var::item_type) + " " + ShownVar(entry, var::item_single) + " " +
           ShownVar(entry, var::item_weight) + " -> " + Shown(*r);
}

// Every id writes its key; items, abilities and artefacts their flag, only
// artefacts their weight; a gun leaves the flag and the weight as they were.
TEST(ItemsCatalogue, TheCatalogueScriptWritesEachIdsKeyFlagAndWeight) {
    CatalogueRun run;
    run.body = [&run](CInstance* c) {
        CInstance* entry = Entry(c);
        if (!entry) return run.harness.Report("no entry object");
        for (const items::CatalogueEntry& e : kCatalogue)
            run.harness.Report(std::to_string(e.id) + ": " + AfterSwitch(entry, double(e.id)));
    };
    const std::string report = run.Go();
    std::string expected;
    for (const items::CatalogueEntry& e : kCatalogue) {
        const int32_t kind = KindOf(e.id);
        expected += std::to_string(e.id) + ": \"" + e.key + "\" " + (kind == 1 ? "-7" : Num(e.single)) + " " +
                    (kind == 3 ? Num(e.weight) : "-9") + " -> 0\n";
    }
    EXPECT_EQ(report, expected) << run.harness.output;
    // The cases named for the catalogue, as they read in the report.
    for (const char* line : {"0: \"coupon\" 1 -9", "76: \"nut\" 1 -9", "600: \"pistol\" -7 -9",
                             "656: \"spear_bomb\" -7 -9", "813: \"switch\" 0 -9", "1074: \"slag\" 1 0.8",
                             "1000: \"poison_spearhead\" 0 1.3"})
        EXPECT_NE(report.find(std::string(line) + " -> 0\n"), std::string::npos) << line;
}

// Numbers between and beyond the runs, fractions and texts are no ids and
// write nothing; a number within the comparison's tolerance of an id is it.
TEST(ItemsCatalogue, ANumberThatIsNoIdWritesNothing) {
    const std::vector<std::pair<Arg, std::string>> cases = {
        {77.0, "\"before\" -7 -9"},        {599.0, "\"before\" -7 -9"},  {657.0, "\"before\" -7 -9"},
        {799.0, "\"before\" -7 -9"},       {814.0, "\"before\" -7 -9"},  {999.0, "\"before\" -7 -9"},
        {1075.0, "\"before\" -7 -9"},      {-1.0, "\"before\" -7 -9"},   {5.5, "\"before\" -7 -9"},
        {4.9999, "\"before\" -7 -9"},      {1e300, "\"before\" -7 -9"},  {std::string("5"), "\"before\" -7 -9"},
        {1000.000004, "\"poison_spearhead\" 0 1.3"}, {4.999996, "\"compass\" 1 -9"}, {1000.0, "\"poison_spearhead\" 0 1.3"},
        {626.000001, "\"swift\" -7 -9"}};
    CatalogueRun run;
    run.body = [&](CInstance* c) {
        CInstance* entry = Entry(c);
        if (!entry) return run.harness.Report("no entry object");
        for (const auto& k : cases) run.harness.Report(AfterSwitch(entry, k.first));
    };
    std::string expected;
    for (const auto& k : cases) expected += k.second + " -> 0\n";
    EXPECT_EQ(run.Go(), expected);
}

// The key of gun 600 + w is the name of the variable the weapon list sets to
// w on a player, for every weapon of the pickups.
TEST(ItemsCatalogue, EachGunsKeyNamesTheWeaponVariableOfItsWeapon) {
    CatalogueRun run;
    run.body = [&run](CInstance* c) {
        CInstance* entry = Entry(c);
        if (!entry) return run.harness.Report("no entry object");
        script::Value r;
        script::Script(entry, entry, r, game::row::GunsVarList);
        std::string wrong;
        for (const items::CatalogueEntry& e : kCatalogue) {
            if (!items::IsGunId(e.id)) continue;
            script::Value value;
            CallNamed(entry, "variable_instance_get", {double(entry->id), std::string(e.key)}, value);
            if (Shown(*value) != Num(e.id - 600)) wrong += " " + std::string(e.key) + "=" + Shown(*value);
        }
        run.harness.Report("guns whose variable differs:" + wrong);
    };
    EXPECT_EQ(run.Go(), "guns whose variable differs:\n");
}

// ---------------------------------------------------------------------------
// The texts

// A language of the test's own in lan_map while the body runs.
struct OwnLanguage {
    CInstance* c;
    double map = -1, game = -1;
    OwnLanguage(CInstance* controller, const std::vector<std::pair<std::string, std::string>>& texts) : c(controller) {
        game = script::GetGlobal(var::lan_map);
        map = CallReal(c, "ds_map_create", {});
        for (const auto& t : texts) CallReal(c, "ds_map_replace", {map, t.first, t.second});
        script::SetGlobal(var::lan_map, map);
    }
    ~OwnLanguage() {
        script::SetGlobal(var::lan_map, game);
        CallReal(c, "ds_map_destroy", {map});
    }
};

std::string AfterText(CInstance* entry, const Arg& number) {
    using namespace script;
    Value marker("kept");
    Write(entry, var::item_name.slot, *marker);
    Write(entry, var::item_des_text.slot, *marker);
    Set(entry, var::log_number, -99);
    if (const double* d = std::get_if<double>(&number)) {
        Set(entry, var::item_number, *d);
    } else {
        Value text(std::get<std::string>(number).c_str());
        Write(entry, var::item_number.slot, *text);
    }
    Value r;
    Script(entry, entry, r, game::row::GetItemText);
    return ShownVar(entry, var::log_number) + " " + ShownVar(entry, var::item_name) + " " +
           ShownVar(entry, var::item_des_text) + " -> " + Shown(*r);
}

const std::vector<std::pair<std::string, std::string>> kTexts = {
    {"item_name_5", "Com#pass"},        {"item_des_5", "Finds #the# way"},   {"item_name_-1", "Nothing"},
    {"item_des_-1", "None"},            {"item_name_0", "Coupon"},           {"item_des_0", "##"},
    {"weapon_name_27", "Toa#ster"},     {"weapon_name_25", "Swift"},         {"weapon_name_26", "Drizzler"},
    {"weapon_name_0", "Pistol"},        {"weapon_name_56", "Spear bomb"},    {"bullets", "B"},
    {"damage", "D"},                    {"reload", "R"},                     {"distance", "Di"},
    {"speed", "Sp"},                    {"ability_name_13", "Swi#tch"},      {"ability_des_13", "Swaps #guns"},
    {"ability_name_0", "Feather"},      {"ability_des_0", "Flies"},          {"cooldown", "Cool#down"},
    {"sec", "s#"},                      {"artefact_name_74", "Slag"},        {"artefact_des_74", "Hot# and #slow"},
    {"artefact_name_56", "Black matter"}, {"artefact_des_56", "Heavy"},      {"artefact_name_12", "Nettle"},
    {"artefact_des_12", "Stings"}};

struct TextCase {
    Arg number;
    std::string expected;  // log_number item_name item_des_text
};

// Each kind by its bounds: an item's keys by its id, a gun's by its weapon's
// log number with its stat line (any "#" kept), an ability's description
// with its cooldown, an artefact's name with its weight; "#" removed from the
// other descriptions; a key the language lacks reads as "".
TEST(ItemsCatalogue, TheTextsOfEachKindComeFromTheLanguage) {
    // The figures are the collection log's texts of each gun's log number.
    const std::vector<TextCase> cases = {
        {5.0, "5 \"Com#pass\" \"Finds the way\""},
        {0.0, "0 \"Coupon\" \"\""},
        {-1.0, "-1 \"Nothing\" \"None\""},
        {-3.0, "-3 \"\" \"\""},
        {625.0, "27 \"Toa#ster\" \"Toa#ster: B 1, D 1, R 0.7, Di 85, Sp 4\""},
        {626.0, "25 \"Swift\" \"Swift: B 1, D 1, R 0.4, Di 500, Sp 8\""},
        {627.0, "26 \"Drizzler\" \"Drizzler: B -, D 1, R 0.5, Di -, Sp -\""},
        {600.0, "0 \"Pistol\" \"Pistol: B 1, D 1, R 0.3, Di 140, Sp 3\""},
        {601.0, "1 \"\" \": B 2, D 1, R 0.45, Di 120, Sp 3.5\""},
        {813.0, "13 \"Swi#tch\" \"Swaps guns / Cooldown 2 s\""},
        {800.0, "0 \"Feather\" \"Flies / Cooldown 0.6 s\""},
        {812.0, "12 \"\" \" / Cooldown 0.5 s\""},
        {1074.0, "74 \"Slag (0.8)\" \"Hot and slow\""},
        {1056.0, "56 \"Black matter (2.5)\" \"Heavy\""},
        {1012.0, "12 \"Nettle (1.0)\" \"Stings\""},
        {1000.0, "0 \" (1.3)\" \"\""},
        {std::string("625"), "-99 \"kept\" \"kept\""},
    };
    CatalogueRun run;
    run.body = [&](CInstance* c) {
        CInstance* entry = Entry(c);
        if (!entry) return run.harness.Report("no entry object");
        OwnLanguage language(c, kTexts);
        for (const TextCase& k : cases) run.harness.Report(AfterText(entry, k.number));
    };
    std::string expected;
    for (const TextCase& k : cases) expected += k.expected + " -> 0\n";
    EXPECT_EQ(run.Go(), expected);
}

// Every artefact's name carries, in parentheses, its weight with one decimal
// as the catalogue gives it to the entry.
TEST(ItemsCatalogue, EveryArtefactsNameCarriesItsCatalogueWeight) {
    CatalogueRun run;
    run.body = [&](CInstance* c) {
        CInstance* entry = Entry(c);
        if (!entry) return run.harness.Report("no entry object");
        OwnLanguage language(c, {});
        std::string wrong;
        int32_t checked = 0;
        for (int32_t id = 1000; id <= 1074; ++id) {
            script::Set(entry, var::item_number, id);
            script::Value r;
            script::Script(entry, entry, r, game::row::SwitchItem);
            script::Script(entry, entry, r, game::row::GetItemText);
            char weight[32];
            std::snprintf(weight, sizeof weight, "\" (%.1f)\"", script::Get(entry, var::item_weight));
            if (ShownVar(entry, var::item_name) != weight) wrong += " " + std::to_string(id);
            ++checked;
        }
        run.harness.Report(std::to_string(checked) + " checked, wrong:" + wrong);
    };
    EXPECT_EQ(run.Go(), "75 checked, wrong:\n");
}

// With no language map at all the texts are empty, and nothing stops.
TEST(ItemsCatalogue, WithoutALanguageTheTextsAreEmpty) {
    CatalogueRun run;
    run.body = [&](CInstance* c) {
        CInstance* entry = Entry(c);
        if (!entry) return run.harness.Report("no entry object");
        const double game = script::GetGlobal(var::lan_map);
        script::SetGlobal(var::lan_map, -1);
        for (double id : {5.0, 625.0, 813.0, 1074.0}) run.harness.Report(AfterText(entry, id));
        script::SetGlobal(var::lan_map, game);
    };
    EXPECT_EQ(run.Go(),
              "5 \"\" \"\" -> 0\n"
              "27 \"\" \":  1,  1,  0.7,  85,  4\" -> 0\n"
              "13 \"\" \" /  2 \" -> 0\n"
              "74 \" (0.8)\" \"\" -> 0\n");
}

// In the game as it stands, with the game's English: the names read as
// words with the collection log's figures, and a gun reads as its log's
// entry (the toaster, id 25, as entry 27).
TEST(ItemsCatalogue, TheGamesEnglishNamesTheEntries) {
    CatalogueRun run;
    run.body = [&](CInstance* c) {
        CInstance* entry = Entry(c);
        if (!entry) return run.harness.Report("no entry object");
        for (double id : {0.0, 1.0, 41.0, 625.0, 813.0, 1074.0}) run.harness.Report(AfterText(entry, id));
    };
    const std::string report = run.Go();
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = report.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(report.substr(at, end - at));
    ASSERT_EQ(lines.size(), 6u) << report << run.harness.output;
    const auto starts = [](const std::string& line, const std::string& head) { return line.rfind(head, 0) == 0; };
    EXPECT_TRUE(starts(lines[0], "0 \"Coupon\" \"")) << lines[0];
    EXPECT_TRUE(starts(lines[1], "1 \"Red juice\" \"")) << lines[1];
    EXPECT_TRUE(starts(lines[2], "41 \"Transdimensional pizza\" \"")) << lines[2];
    EXPECT_EQ(lines[3], "27 \"Toaster\" \"Toaster: Bullets 1, Damage 1, Reload 0.7, Distance 85, Speed 4\" -> 0");
    EXPECT_TRUE(starts(lines[4], "13 \"Switch\" \"")) << lines[4];
    EXPECT_NE(lines[4].find(" / Cooldown 2 sec\" -> 0"), std::string::npos) << lines[4];
    EXPECT_TRUE(starts(lines[5], "74 \"Slag (0.8)\" \"")) << lines[5];
}

// ---------------------------------------------------------------------------
// Icons, pictures and limits

// The inventory icons as runs (first id, last id, first icon), step 4.
struct IdRun {
    int32_t first, last, start;
};
constexpr IdRun kIconRuns[] = {
    {0, 4, 2412},       {5, 5, 2624},       {6, 17, 2432},      {18, 52, 2484},     {53, 76, 2628},
    {1000, 1015, 2724}, {1016, 1016, 2804}, {1017, 1017, 2788}, {1018, 1018, 2808}, {1019, 1021, 2792},
    {1022, 1025, 2812}, {1026, 1026, 2840}, {1027, 1027, 2836}, {1028, 1029, 2828}, {1030, 1056, 2844},
    {1057, 1062, 2955}, {1063, 1070, 2980}, {1071, 1074, 3013}};
constexpr IdRun kPictureRuns[] = {{0, 4, 2410}, {5, 5, 2622}, {6, 17, 2430}, {18, 52, 2482}, {53, 76, 2626}};

template <size_t N>
std::map<int32_t, double> FromRuns(const IdRun (&runs)[N]) {
    std::map<int32_t, double> table;
    for (const IdRun& r : runs)
        for (int32_t id = r.first; id <= r.last; ++id) table[id] = r.start + 4 * (id - r.first);
    return table;
}

// The numbers whose table answer is not `fallback`, as "n:value".
std::string Entries(CInstance* c, int32_t row, double fallback) {
    std::string text;
    for (int32_t n = -5; n <= 1100; ++n) {
        const double v = Table(c, row, double(n));
        if (v != fallback) text += " " + std::to_string(n) + ":" + Num(v);
    }
    return text;
}
std::string Expected(const std::map<int32_t, double>& table) {
    std::string text;
    for (const auto& entry : table) text += " " + std::to_string(entry.first) + ":" + Num(entry.second);
    return text;
}

// The three tables over every number from -5 to 1100, and their odd inputs:
// tolerance, fractions, texts and no argument at all.
TEST(ItemsCatalogue, TheIconPictureAndLimitTablesAnswerTheirIdsAndADefaultElsewhere) {
    CatalogueRun run;
    run.body = [&](CInstance* c) {
        run.harness.Report("icons" + Entries(c, game::row::SwitchInventory, 0));
        run.harness.Report("pictures" + Entries(c, game::row::SwitchItemsForEnd, 0));
        run.harness.Report("limits" + Entries(c, game::row::ResetItemLimits, 99999));
        std::string odd;
        for (int32_t row : {game::row::SwitchInventory, game::row::SwitchItemsForEnd, game::row::ResetItemLimits}) {
            for (const Arg& a : std::vector<Arg>{5.000004, 4.9999, 56.000004, 1016.5, 1e300, std::string("56")})
                odd += " " + Num(Table(c, row, a));
            script::Value r;
            script::Script(c, c, r, row);
            odd += " " + Shown(*r) + ";";
        }
        run.harness.Report("odd" + odd);
    };
    const std::map<int32_t, double> icons = FromRuns(kIconRuns), pictures = FromRuns(kPictureRuns);
    std::map<int32_t, double> limits = {{3, 2},  {4, 3},  {6, 4},  {17, 5}, {24, 2}, {31, 3}, {33, 3}, {38, 6},
                                        {42, 4}, {45, 2}, {53, 3}, {56, 8}, {58, 4}, {62, 4}, {72, 2}, {75, 2}};
    EXPECT_EQ(run.Go(), "icons" + Expected(icons) + "\npictures" + Expected(pictures) + "\nlimits" + Expected(limits) +
                            "\nodd 2624 0 2640 0 0 0 0; 2622 0 2638 0 0 0 0; 99999 99999 8 99999 99999 99999 99999;\n");
    // What the tables promise of themselves: an item's icon two sprites after
    // its picture; the pictures one run of step 4 from 2410 with 2478 unused;
    // the first 57 artefact icons one run from 2724; the sixteen limited
    // items all repeatable.
    std::set<double> all;
    for (const auto& entry : icons) EXPECT_TRUE(all.insert(entry.second).second) << "icon twice: " << entry.second;
    std::set<double> expectedPictures, shownPictures, artefactIcons, expectedArtefactIcons;
    for (int32_t n = 0; n <= 77; ++n)
        if (2410 + 4 * n != 2478) expectedPictures.insert(2410 + 4 * n);
    for (int32_t id = 0; id <= 76; ++id) {
        EXPECT_EQ(icons.at(id), pictures.at(id) + 2) << id;
        shownPictures.insert(pictures.at(id));
    }
    EXPECT_EQ(shownPictures, expectedPictures);
    for (int32_t m = 0; m <= 56; ++m) {
        expectedArtefactIcons.insert(2724 + 4 * m);
        artefactIcons.insert(icons.at(1000 + m));
    }
    EXPECT_EQ(artefactIcons, expectedArtefactIcons);
    for (const auto& entry : limits) EXPECT_EQ(items::CatalogueFind(entry.first)->single, 0) << entry.first;
}

// The controller's start-up resets the run's inventory, which writes the
// limits into items_limit: the sixteen limited rows hold their limits, the
// other 284 rows 99999.
TEST(ItemsCatalogue, AfterTheStartUpTheLimitsGridHoldsTheLimits) {
    CatalogueRun run;
    run.body = [&](CInstance* c) {
        const double grid = script::GetGlobal(var::items_limit);
        std::string limited;
        int32_t unlimited = 0;
        for (int32_t row = 0; row < 300; ++row) {
            const double v = CallReal(c, "ds_grid_get", {grid, 0.0, double(row)});
            if (v == 99999)
                ++unlimited;
            else
                limited += " " + std::to_string(row) + "=" + Num(v);
        }
        run.harness.Report("limited" + limited + ", " + std::to_string(unlimited) + " at 99999, rows " +
                           Num(CallReal(c, "ds_grid_height", {grid})));
    };
    EXPECT_EQ(run.Go(),
              "limited 3=2 4=3 6=4 17=5 24=2 31=3 33=3 38=6 42=4 45=2 53=3 56=8 58=4 62=4 72=2 75=2, 284 at 99999, rows "
              "300\n");
}

// ---------------------------------------------------------------------------
// The sprites in the data file

std::string SpriteLook(CInstance* c, double sprite) {
    if (sprite < 0) return "missing";
    return Num(CallReal(c, "sprite_get_width", {sprite})) + "x" + Num(CallReal(c, "sprite_get_height", {sprite})) +
           " frames " + Num(CallReal(c, "sprite_get_number", {sprite})) + " origin " +
           Num(CallReal(c, "sprite_get_xoffset", {sprite})) + "," + Num(CallReal(c, "sprite_get_yoffset", {sprite}));
}

// Every name the pickup builds from a key is a sprite of one frame with its
// origin in the middle: 16 x 16, a gun 14 x 7; the results pictures and the
// notices 16 x 16, the inventory icons 12 x 12, the abilities' icons 16 x 16.
TEST(ItemsCatalogue, EveryPickupSpriteTheKeysNameIsInTheDataFile) {
    CatalogueRun run;
    run.body = [&](CInstance* c) {
        std::string wrong;
        int32_t named = 0;
        for (const items::CatalogueEntry& e : kCatalogue) {
            const std::string base = std::string(items::IsArtefactId(e.id) ? "s_artefact_" : "s_item_") + e.key;
            const std::string look = items::IsGunId(e.id) ? "14x7 frames 1 origin 7,3" : "16x16 frames 1 origin 8,8";
            for (const char* suffix : {"", "_outline", "_shadow"}) {
                const std::string name = base + suffix;
                const std::string seen = SpriteLook(c, CallReal(c, "asset_get_index", {name}));
                if (seen != look) wrong += " " + name + " " + seen + ";";
                ++named;
            }
        }
        run.harness.Report(std::to_string(named) + " named, wrong:" + wrong);
        wrong.clear();
        const auto expect = [&](double sprite, const char* look) {
            const std::string seen = SpriteLook(c, sprite);
            if (seen != look) wrong += " " + Num(sprite) + " " + seen + ";";
        };
        for (int32_t id = 0; id <= 76; ++id) {
            expect(Table(c, game::row::SwitchItemsForEnd, double(id)), "16x16 frames 1 origin 8,8");
            expect(Table(c, game::row::SwitchInventory, double(id)), "12x12 frames 1 origin 6,6");
        }
        for (int32_t id = 1000; id <= 1074; ++id) {
            const double icon = Table(c, game::row::SwitchInventory, double(id));
            expect(icon, "12x12 frames 1 origin 6,6");
            expect(icon - 2, "16x16 frames 1 origin 8,8");
        }
        for (double ability : {3211, 3206, 3201, 3216, 3220, 3226, 3230, 3235, 3240, 3255, 3245, 3250, 3260, 3265})
            expect(ability, "16x16 frames 1 origin 8,8");
        run.harness.Report("indexed, wrong:" + wrong);
    };
    EXPECT_EQ(run.Go(), "669 named, wrong:\nindexed, wrong:\n");
}

}  // namespace items_catalogue
