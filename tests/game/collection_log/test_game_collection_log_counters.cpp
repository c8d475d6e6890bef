// The collection log's counters, weapon log numbers, word wrap and statistics.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/ValueConvert.h"
#include "engine/function/DsGrid.h"
#include "engine/function/DsList.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/io/SaveAreaFile.h"
#include "engine/object/Instance.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "game/controller/ControllerCreateLate.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/FixtureFileSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace logcounterstest {

using gameharness::GameHarness;
namespace var = game::var;
namespace fs = std::filesystem;

std::string ScratchFolder() { return gameharness::NewScratchFolder("log_counters", true); }

using gametest::FixturePath;
using gametest::ReadFile;

std::string Num(double d) {
    if (std::isnan(d)) return "nan";
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", d);
    return text;
}

// A game start-up in a save area of its own, with the collection log's rows
// watched: which of them ran, in which order, and what the counters held
// when the unlock chain read them.
struct LogRun {
    std::string folder = ScratchFolder();
    gametest::EnvSetting dataHome{"XDG_DATA_HOME", folder};
    gametest::EnvSetting locale{"LC_ALL", "C"};
    GameHarness harness;
    std::string calls;

    LogRun() {
        EXPECT_FALSE(folder.empty());
        gametest::UseGameTable(harness);
    }
    ~LogRun() {
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
    LogRun(const LogRun&) = delete;
    LogRun& operator=(const LogRun&) = delete;

    std::string Go(int32_t frames = 1) {
        harness.report.clear();
        const int code = harness.RunInChild(gametest::GeneratedDataFile(), frames);
        EXPECT_EQ(code, 0) << harness.output;
        EXPECT_EQ(harness.output.find("unable to convert"), std::string::npos) << harness.output;
        EXPECT_EQ(harness.output.find("Trying to"), std::string::npos) << harness.output;
        return harness.report;
    }
    fs::path SaveFile() const {
        std::error_code error;
        for (const auto& e : fs::recursive_directory_iterator(folder, error))
            if (e.is_regular_file() && e.path().filename() == "gamedata.sav") return e.path();
        return {};
    }
};

using gametest::Controller;

// --- The counters, as the save file names them --------------------------

struct Counter {
    std::string section, key;
    const VariableRefEntry* v;
    int32_t element;
};

// Every counter in the file's order: the table of families, enemies and
// bosses entry by entry, then the general statistics.
std::vector<Counter> AllCounters() {
    std::vector<Counter> all;
    const struct {
        const char* prefix;
        const VariableRefEntry* v;
        int32_t row, entries;
    } single[] = {{"item_count_", &var::col_count, 0, 77},
                  {"artefact_count_", &var::col_count, 1, 75},
                  {"ability_count_", &var::col_count, 2, 14},
                  {"weapon_count_", &var::col_count, 3, 57},
                  {"char_played_", &var::col_char, 0, 10}};
    for (const auto& f : single)
        for (int32_t i = 0; i < f.entries; ++i)
            all.push_back({"log", f.prefix + std::to_string(i), f.v, script::Element(f.row, i)});
    const char* const enemy[] = {"enm_encounter_", "enm_kills_", "enm_hits_", "enm_deaths_"};
    for (int32_t i = 0; i < 34; ++i)
        for (int32_t r = 0; r < 4; ++r)
            all.push_back({"log", enemy[r] + std::to_string(i), &var::col_enm, script::Element(r, i)});
    const char* const boss[] = {"boss_encounter_", "boss_kills_", "boss_hits_", "boss_deaths_"};
    for (int32_t i = 0; i < 6; ++i)
        for (int32_t r = 0; r < 4; ++r)
            all.push_back({"log", boss[r] + std::to_string(i), &var::col_boss, script::Element(r, i)});
    for (int32_t i = 0; i < 4; ++i) all.push_back({"other", "stat_" + std::to_string(i), &var::other_stat, i});
    return all;
}

// The counters that are not 0, "key=value" joined by spaces; "unset key"
// for one that does not exist.
std::string NonZero(CInstance* c) {
    std::string t;
    for (const Counter& k : AllCounters()) {
        script::Value v;
        if (!script::Read(c, k.v->slot, *v, k.element) || !script::IsNumber(*v)) {
            t += " unset " + k.key;
            continue;
        }
        if (v.Real() != 0) t += " " + k.key + "=" + Num(v.Real());
    }
    return t.empty() ? "none" : t.substr(1);
}

void SetCounter(CInstance* c, const std::string& key, double value) {
    for (const Counter& k : AllCounters())
        if (k.key == key) return script::Set(c, *k.v, value, k.element);
    ADD_FAILURE() << "no counter " << key;
}

// The save file's name as the game opens it, and where it lies on disk.
std::string SaveName(CInstance* c) {
    script::Value folder;
    script::Read(c, var::working_directory.slot, *folder);
    return std::string(folder->GetStringText() ? folder->GetStringText() : "") + "gamedata.sav";
}
std::string SavePath(CInstance* c) {
    char path[4096];
    LoadSave_ResolveSavePath(path, sizeof path, SaveName(c).c_str());
    return path;
}
void WriteSave(CInstance* c, const std::string& bytes) {
    if (!LoadSave_WriteSaveFile(SaveName(c).c_str(), bytes.data(), bytes.size()))
        ADD_FAILURE() << "could not write the save file";
}

void SaveNow(CInstance* c) {
    script::Value r;
    script::Script(c, c, r, game::row::SaveNow);
}

std::string Base64(CInstance* c, const std::string& text) {
    script::Value out;
    script::Builtin(c, c, out, game::builtin::base64_encode, text.c_str());
    return out->GetStringText() ? out->GetStringText() : "";
}

// The keys of one section of an ini text, in the file's order, as key=value.
std::vector<std::string> SectionKeys(const std::string& text, const std::string& section) {
    std::vector<std::string> keys;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inside = line == "[" + section + "]";
            continue;
        }
        if (inside && !line.empty()) keys.push_back(line);
    }
    return keys;
}

// The text of the two sections from "[other]" to the section after "[log]".
std::string LogSections(const std::string& text) {
    const size_t from = text.find("[other]\r\n");
    const size_t log = text.find("[log]\r\n");
    if (from == std::string::npos || log == std::string::npos) return "";
    const size_t to = text.find("\r\n[", log);
    return text.substr(from, to == std::string::npos ? std::string::npos : to + 2 - from);
}

// The counts the tests give: a few in each family, the general statistics among them.
const std::pair<const char*, double> kCounted[] = {
    {"item_count_0", 1},    {"item_count_76", 12}, {"artefact_count_5", 3}, {"ability_count_13", 2},
    {"weapon_count_27", 4}, {"char_played_9", 7},  {"enm_kills_33", 150},   {"enm_hits_0", 5},
    {"boss_deaths_5", 2},   {"stat_0", 9},         {"stat_3", 20},
};
std::string CountedLine() {
    std::string t;
    for (const Counter& k : AllCounters())
        for (const auto& c : kCounted)
            if (k.key == c.first) t += std::string(t.empty() ? "" : " ") + c.first + "=" + Num(c.second);
    return t;
}

// A first start without a save file: the counters come into being as 0
// before the unlock chain reads them (which then unlocks nothing); the first
// save writes all 397 keys, the encoded "0" unless counted, the log's two
// sections exactly as the golden file holds them; a restart loads every
// counter as it was saved and does not create them again.
TEST(CollectionLogCounters, AFirstStartSavesEveryKeyAndARestartLoadsThemEqual) {
    LogRun run;
    run.harness.WatchScript(game::row::CreateCollectibles, [&](CInstance*, CInstance*, int, ScriptValue**) {
        run.calls += " create";
    });
    run.harness.WatchScript(game::row::LoadCollectibles, [&](CInstance*, CInstance*, int, ScriptValue**) {
        run.calls += " load";
    });
    run.harness.WatchScript(game::row::UnlockItems, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        // Only the first call, at creation: the controller's counters then.
        if (run.calls.find("chain") == std::string::npos) run.calls += " chain(" + NonZero(self) + ")";
    });
    const std::string firstSave = run.folder + "/first_save";
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        script::Value list;
        script::ReadGlobal(var::end_unlocked.slot, *list);
        run.harness.Report("start" + run.calls + " | counted " + NonZero(c) + " | waiting messages " +
                           Num(script::BuiltinReal(c, c, game::builtin::ds_list_size, list)));
        for (const auto& k : kCounted) SetCounter(c, k.first, k.second);
        SaveNow(c);
        const std::string text = ReadFile(SavePath(c));
        std::ofstream(firstSave, std::ios::binary) << text;
        // Every key in family order (the file keeps the newest key first), each value the base64 of its text.
        int32_t wrong = 0;
        for (const char* section : {"log", "other"}) {
            std::vector<std::string> seen = SectionKeys(text, section), expected;
            for (const Counter& k : AllCounters()) {
                if (k.section != section) continue;
                double value = 0;
                for (const auto& counted : kCounted)
                    if (k.key == counted.first) value = counted.second;
                expected.insert(expected.begin(), k.key + "=\"" + Base64(c, Num(value)) + "\"");
            }
            run.harness.Report(std::string(section) + " keys " + std::to_string(seen.size()));
            for (size_t i = 0; i < seen.size() && i < expected.size(); ++i)
                if (seen[i] != expected[i] && ++wrong <= 5) run.harness.Report(seen[i] + " for " + expected[i]);
        }
    };
    EXPECT_EQ(run.Go(), "start create chain(none) | counted none | waiting messages 0\nlog keys 393\nother keys 4\n");
    const std::string golden = ReadFile(FixturePath("collection_log_golden.sav"));
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(LogSections(ReadFile(firstSave)), golden);

    run.calls.clear();
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        run.harness.Report("restart" + run.calls + " | counted " + NonZero(c));
    };
    EXPECT_EQ(run.Go(), "restart load chain(" + CountedLine() + ") | counted " + CountedLine() + "\n");
}

// A save file whose counters were damaged or hand-edited, met by the
// controller's reader: a value whose decoded text is a number as the game
// writes it loads as read (a fraction, a negative, blanks around it, base64
// cut at a foreign character, whose decoding stops there); "NaN" as written
// for a value that is no number; a missing key as 0. Any other text (empty,
// letters, a number with more after it, a hexadecimal text, the words, a
// number too large for a double) loads as 0 and the console names its key.
struct Damaged {
    const char* key;
    const char* stored;  // the text to encode, or "=raw" for the value as stored
    const char* expected;
};
const Damaged kDamaged[] = {
    {"item_count_1", "3", "3"},
    {"item_count_2", "", "0"},
    {"item_count_3", "x1", "0"},
    {"item_count_4", "2.50", "2.5"},
    {"item_count_5", "-4", "-4"},
    {"item_count_6", "12abc", "0"},
    {"item_count_7", " 7", "7"},
    {"item_count_8", "NaN", "nan"},
    {"item_count_9", "nan", "0"},
    {"item_count_10", "=MTI*Mw==", "12"},
    {"item_count_11", "=!!!!", "0"},
    {"item_count_12", "1e3", "1000"},
    {"item_count_13", "0x10", "0"},
    {"item_count_14", "1e999", "0"},
    {"item_count_15", "inf", "0"},
    {"item_count_16", " ", "0"},
    {"stat_2", "-0.25", "-0.25"},
};

TEST(CollectionLogCounters, DamagedValuesLoadWhenTheyAreNumbersElseAsZero) {
    LogRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        SaveNow(c);
        script::Value r;
        script::Builtin(c, c, r, game::builtin::ini_open, SaveName(c).c_str());
        for (const Damaged& d : kDamaged) {
            const std::string value = d.stored[0] == '=' ? std::string(d.stored + 1) : Base64(c, d.stored);
            script::Builtin(c, c, r, game::builtin::ini_write_string, d.key[0] == 's' ? "other" : "log", d.key,
                            value.c_str());
        }
        script::Builtin(c, c, r, game::builtin::ini_close);
        // A missing key: boss_deaths_5 taken out of the file.
        std::string text = ReadFile(SavePath(c));
        const size_t at = text.find("boss_deaths_5=");
        if (at == std::string::npos) return run.harness.Report("no boss_deaths_5 key");
        text.erase(at, text.find("\r\n", at) + 2 - at);
        WriteSave(c, text);
        SetCounter(c, "boss_deaths_5", 9);
        // Read with the controller's own reader.
        script::Frame reader("test");
        controller::LoadSaveFile(c, c, reader);
        std::string wrong;
        for (const Damaged& d : kDamaged)
            for (const Counter& k : AllCounters())
                if (k.key == d.key && Num(script::Get(c, *k.v, k.element)) != d.expected)
                    wrong += std::string(" ") + d.key + "=" + Num(script::Get(c, *k.v, k.element));
        run.harness.Report("read" + (wrong.empty() ? std::string(" as expected") : wrong) + " | boss_deaths_5 " +
                           Num(script::Get(c, var::col_boss, script::Element(3, 5))));
    };
    EXPECT_EQ(run.Go(), "read as expected | boss_deaths_5 0\n");
    // Each value that loads as 0 is named, and no other.
    for (const Damaged& d : kDamaged) {
        const bool named = run.harness.output.find(std::string("The key ") + d.key + " in the save file holds \"") !=
                           std::string::npos;
        EXPECT_EQ(named, std::string(d.expected) == "0") << d.key << "\n" << run.harness.output;
    }
    EXPECT_NE(run.harness.output.find("The key item_count_6 in the save file holds \"MTJhYmM=\" (\"12abc\" decoded), "
                                      "which is no number: it takes its default, 0\n"),
              std::string::npos)
        << run.harness.output;
}

// A restart on a file whose counters hold "x1" and an empty value: the real
// controller Create loads them as 0 and goes on.
TEST(CollectionLogCounters, AStartUpGoesOnPastValuesWithoutANumber) {
    LogRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        SetCounter(c, "weapon_count_3", 5);
        SaveNow(c);
    };
    EXPECT_EQ(run.Go(), "");
    const fs::path save = run.SaveFile();
    ASSERT_FALSE(save.empty());
    std::string text = ReadFile(save);
    for (const char* key : {"item_count_0=\"MA==\"", "stat_1=\"MA==\""}) {
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        // "eDE=" is "x1"; an empty value decodes to "".
        text.replace(at, std::string(key).size(), std::string(key).substr(0, std::string(key).find('=')) +
                                                        (key[0] == 'i' ? "=\"eDE=\"" : "=\"\""));
    }
    std::ofstream(save, std::ios::binary | std::ios::trunc) << text;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        run.harness.Report("counted " + NonZero(c));
    };
    EXPECT_EQ(run.Go(), "counted weapon_count_3=5\n");
}

// The progress reset zeroes every counter and statistic, and the save right
// after it writes the encoded "0" under every key. Lengths are read as the
// walk goes: a longer family loads its new entries as 0 from an older file,
// a shorter one leaves the dropped keys in the file as they were.
TEST(CollectionLogCounters, ResetZeroesEverythingAndLengthsBoundTheWalk) {
    LogRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        for (const auto& k : kCounted) SetCounter(c, k.first, k.second);
        script::Value r;
        script::Script(c, c, r, game::row::ResetCollectibles);
        run.harness.Report("after the reset " + NonZero(c));
        SaveNow(c);
        const std::string path = SaveName(c);
        const std::string text = ReadFile(SavePath(c));
        int32_t zeros = 0, keys = 0;
        for (const char* section : {"log", "other"})
            for (const std::string& k : SectionKeys(text, section)) ++keys, zeros += k.find("=\"MA==\"") != std::string::npos;
        run.harness.Report("keys " + std::to_string(keys) + " zeros " + std::to_string(zeros));

        // One boss more and one character fewer, then a save and a load.
        SetCounter(c, "char_played_9", 4);
        SaveNow(c);
        script::Set(c, var::collectibles_count, 7, 6);
        script::Set(c, var::collectibles_count, 9, 4);
        script::Set(c, var::col_boss, 3, script::Element(1, 6));
        SetCounter(c, "char_played_9", 0);
        script::Builtin(c, c, r, game::builtin::ini_open, path.c_str());
        script::Script(c, c, r, game::row::LoadCollectibles);
        script::Builtin(c, c, r, game::builtin::ini_close);
        run.harness.Report("boss 6 kills " + Num(script::Get(c, var::col_boss, script::Element(1, 6))) +
                           ", character 9 " + Num(script::Get(c, var::col_char, 9)));
        script::Set(c, var::col_boss, 3, script::Element(1, 6));
        SaveNow(c);
        const std::string after = ReadFile(SavePath(c));
        run.harness.Report(std::string(after.find("char_played_9=\"NA==\"") != std::string::npos ? "kept" : "lost") +
                           " char_played_9, boss_kills_6 " +
                           (after.find("boss_kills_6=\"Mw==\"") != std::string::npos ? "written" : "missing"));
        script::Set(c, var::collectibles_count, 6, 6);
        script::Set(c, var::collectibles_count, 10, 4);
    };
    EXPECT_EQ(run.Go(), "after the reset none\nkeys 397 zeros 397\nboss 6 kills 0, character 9 0\n"
                        "kept char_played_9, boss_kills_6 written\n");
}

// --- Weapon log numbers and pictures -------------------------------------

struct WeaponCase {
    const char* name;
    std::function<void(script::Value&)> argument;
    double logNumber, sprite;
};

TEST(WeaponLogNumber, ThreeGunsMoveAndAnythingElseIsThePistolOrNoPicture) {
    const auto id = [](double d) { return [d](script::Value& v) { v.SetReal(d); }; };
    const std::vector<WeaponCase> cases = {
        {"pistol", id(0), 0, game::sprite::s_pistol_20x8},
        {"zip", id(24), 24, game::sprite::s_zip_20x8},
        {"toaster", id(25), 27, game::sprite::s_toaster_20x8},
        {"swift", id(26), 25, game::sprite::s_swift_20x8},
        {"drizzler", id(27), 26, game::sprite::s_drizzler_20x8},
        {"harpoon", id(28), 28, game::sprite::s_harpoon_20x8},
        {"spear bomb", id(56), 56, game::sprite::s_spear_bomb_20x8},
        {"near 3", id(3.000001), 3, game::sprite::s_crystal_s_gun_20x8},
        {"near 25 below", id(24.999995), 27, game::sprite::s_toaster_20x8},
        {"3.5", id(3.5), 0, -4},
        {"the spear", id(100), 0, -4},
        {"-1", id(-1), 0, -4},
        {"57", id(57), 0, -4},
        {"a text", [](script::Value& v) { v->SetString("25"); }, 0, -4},
    };
    LogRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        for (const WeaponCase& k : cases) {
            script::Value arg, number, sprite;
            k.argument(arg);
            script::Script(c, c, number, game::row::WeaponLogNumber, arg);
            script::Script(c, c, sprite, game::row::GetLogWeaponSprite, arg);
            if (number.Real() != k.logNumber || sprite.Real() != k.sprite)
                run.harness.Report(std::string(k.name) + ": " + Num(number.Real()) + " " + Num(sprite.Real()));
        }
        // Each id names its own entry and picture; the entries are 0 to 56 once each.
        std::vector<int32_t> entries(57, 0);
        std::vector<double> pictures;
        for (int32_t w = 0; w <= 56; ++w) {
            const double n = script::ScriptReal(c, c, game::row::WeaponLogNumber, w);
            const double s = script::ScriptReal(c, c, game::row::GetLogWeaponSprite, w);
            if (n >= 0 && n <= 56) ++entries[size_t(n)];
            for (double p : pictures)
                if (p == s) run.harness.Report("picture " + Num(s) + " twice");
            pictures.push_back(s);
        }
        for (int32_t e = 0; e <= 56; ++e)
            if (entries[size_t(e)] != 1) run.harness.Report("entry " + std::to_string(e) + " named " +
                                                            std::to_string(entries[size_t(e)]) + " times");
        run.harness.Report("checked");
    };
    EXPECT_EQ(run.Go(), "checked\n");
}

// The log's gun pictures: 20 x 8, one frame each, held at the middle of
// their foot, so that a hero page's gun stands beside its name and above the
// description in every layout.
TEST(WeaponLogNumber, ThePicturesAreGunsHeldAtTheMiddleOfTheirFoot) {
    LogRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        std::vector<std::string> wrong;
        for (int32_t w = 0; w <= 56; ++w) {
            const double s = script::ScriptReal(c, c, game::row::GetLogWeaponSprite, w);
            std::string look;
            for (const auto* f : {&game::builtin::sprite_get_width, &game::builtin::sprite_get_height,
                                  &game::builtin::sprite_get_number})
                look += " " + Num(script::BuiltinReal(c, c, *f, s));
            const CSprite* sprite = Sprite_Get(int32_t(s));
            if (sprite) look += " " + std::to_string(sprite->xOrigin) + " " + std::to_string(sprite->yOrigin);
            if (look != " 20 8 1 10 7") wrong.push_back(Num(s) + look);
        }
        run.harness.Report(wrong.empty() ? "all 20 x 8 at 10, 7" : wrong[0] + " and " + std::to_string(wrong.size() - 1) + " more");
    };
    EXPECT_EQ(run.Go(), "all 20 x 8 at 10, 7\n");
}

// --- Word wrap -------------------------------------------------------------

// Widths in font_menu: "W" wider than "i"; the cases give the width
// as a sum of character widths, so each break lands where the table says.
struct WrapCase {
    const char* name;
    const char* text;
    std::vector<const char*> fits;  // the width: the sum of these texts' widths
    double extra;                   // added to that sum
    const char* expected;
};

TEST(WrapText, BreaksBeforeTheCharacterThatWouldOverflowAndAtEveryHash) {
    const std::vector<WrapCase> cases = {
        {"empty", "", {"abc"}, 0, ""},
        {"fits whole", "abc", {"a", "b", "c"}, 0, "abc"},
        {"a hash is a break", "ab#cd", {"a", "b", "c", "d"}, 0, "ab\ncd"},
        {"two hashes", "a##b", {"a", "b"}, 0, "a\n\nb"},
        {"a hash first", "#ab", {"a", "b"}, 0, "\nab"},
        {"overflow mid word", "abcde", {"a", "b", "c"}, 0, "abc\nde"},
        {"exactly the width fits", "abcd", {"a", "b"}, 0, "ab\ncd"},
        {"just below breaks earlier", "aaaa", {"a", "a"}, -0.5, "a\na\na\na"},
        {"a space opens the next line", "ab cd", {"a", "b"}, 0, "ab\n c\nd"},
        {"too wide alone", "iWi", {"i"}, 0, "i\nW\ni"},
        {"too wide first", "Wi", {"i"}, 0, "\nW\ni"},
        {"width 0", "ab", {}, 0, "\na\nb"},
        {"the count starts again after a hash", "aa#aaa", {"a", "a", "a"}, 0, "aa\naaa"},
    };
    LogRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        script::Value r;
        script::Builtin(c, c, r, game::builtin::draw_set_font, 1);  // font_menu, whose letters differ in width
        const auto width = [&](const char* t) { return script::BuiltinReal(c, c, game::builtin::string_width, t); };
        if (!(width("W") > width("i") && width("i") > 0)) run.harness.Report("widths W " + Num(width("W")) + " i " + Num(width("i")));
        for (const WrapCase& k : cases) {
            double w = k.extra;
            for (const char* f : k.fits) w += width(f);
            script::Value out;
            script::Script(c, c, out, game::row::WrapText, k.text, w);
            const std::string seen = out->Kind() == kKindString ? out->GetStringText() : "(not a text)";
            if (seen != k.expected) run.harness.Report(std::string(k.name) + ": \"" + seen + "\"");
        }
        // A newline already in the text is copied and does not empty the line:
        // the line's width is then that of its widest part, so the next
        // character no longer fits.
        script::Value out;
        script::Script(c, c, out, game::row::WrapText, "aaa\na", 3 * width("a"));
        run.harness.Report(std::string("newline kept: ") + (std::string(out->GetStringText()) == "aaa\n\na" ? "yes" : out->GetStringText()));
        run.harness.Report("wrapped");
    };
    EXPECT_EQ(run.Go(), "newline kept: yes\nwrapped\n");
}

// --- Statistics ------------------------------------------------------------

struct StatsCase {
    const char* name;
    std::function<void(CInstance*)> setUp;
    const VariableRefEntry* array;
    const char* expected;  // the elements joined by "|"
};

double Grid() { return script::GlobalReal(var::log_locked.slot); }
void Lock(int32_t c, int32_t e, double v) {
    script::Value cell(v);
    DsGrid_SetDirect(Grid(), c, e, cell.Get());
}

TEST(LogStats, FiguresFavouritesAndNemesesPerCategory) {
    const auto none = [](CInstance*) {};
    const auto counts = [](std::vector<std::pair<const char*, double>> set) {
        return [set](CInstance* c) {
            for (const auto& k : set) SetCounter(c, k.first, k.second);
        };
    };
    const std::vector<StatsCase> cases = {
        // A fresh first start: every lockable entry locked, ability 0 and the heroes' open guns had.
        {"fresh items", none, &var::items_stats, "0 / 77|0| |0 / 5"},
        {"fresh abilities", none, &var::abilities_stats, "1 / 14|0| |0 / 5"},
        {"fresh weapons", none, &var::weapons_stats, "5 / 57|0| |0 / 14"},
        {"fresh characters", none, &var::char_stats, "0 / 5"},
        {"fresh enemies", none, &var::enmies_stats, "0 / 34|0| "},
        {"fresh bosses", none, &var::bosses_stats, "0 / 6|0| "},
        {"a tie goes to the lower entry", counts({{"item_count_3", 4}, {"item_count_1", 4}, {"item_count_2", 2}}),
         &var::items_stats, "3 / 77|10|Red juice|0 / 5"},
        {"a locked favourite adds but is not had",
         counts({{"item_count_57", 9}, {"item_count_0", 1}}), &var::items_stats, "1 / 77|10|item_name_57?|0 / 5"},
        {"ability 0 locked and uncounted still had", [](CInstance*) { Lock(2, 0, 1); }, &var::abilities_stats,
         "1 / 14|0| |-1 / 5"},
        {"ability 0 locked and counted is not", [](CInstance* c) { Lock(2, 0, 1), SetCounter(c, "ability_count_0", 2); },
         &var::abilities_stats, "0 / 14|2|Feather?|-1 / 5"},
        {"gun 27 open and uncounted is had, gun 1 never",
         [](CInstance*) { Lock(3, 27, 0), Lock(3, 1, 0); }, &var::weapons_stats, "6 / 57|0| |1 / 14"},
        {"a cell of 2 is neither open nor locked",
         [](CInstance* c) { Lock(0, 4, 2), SetCounter(c, "item_count_4", 1); }, &var::items_stats, "0 / 77|1|Item 4?|0 / 5"},
        {"characters, one open", [](CInstance*) { Lock(4, 5, 0); }, &var::char_stats, "1 / 5"},
        {"a nemesis never killed",
         counts({{"enm_deaths_2", 3}, {"enm_deaths_0", 3}, {"enm_kills_5", 7}, {"enm_kills_6", 1}}),
         &var::enmies_stats, "2 / 34|8|Enemy 0?"},
        {"a boss nemesis", counts({{"boss_deaths_1", 2}, {"boss_kills_0", 1}}), &var::bosses_stats, "1 / 6|1|Bone king"},
        {"a missing name", [](CInstance* c) {
             // Language texts without any name: an empty map in lan_map's place for this case.
             SetCounter(c, "weapon_count_56", 1);
             script::Value empty;
             script::Builtin(c, c, empty, game::builtin::ds_map_create);
             script::WriteGlobal(var::lan_map.slot, *empty);
         }, &var::weapons_stats, "6 / 57|1|undefined|0 / 14"},
        {"no entries", [](CInstance* c) { script::Set(c, var::collectibles_count, 0, 0); }, &var::items_stats,
         "0 / 0|0| |5 / 5"},
    };
    LogRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        // The names the expectations use, from the language texts (a "?" marks one looked up here).
        script::Value texts;
        script::ReadGlobal(var::lan_map.slot, *texts);
        const auto text = [&](const char* key) {
            script::Value v;
            script::Builtin(c, c, v, game::builtin::ds_map_find_value, texts, key);
            return v->Kind() == kKindString ? std::string(v->GetStringText()) : std::string("undefined");
        };
        const std::pair<const char*, const char*> looked[] = {
            {"item_name_57?", "item_name_57"}, {"Feather?", "ability_name_0"}, {"Item 4?", "item_name_4"},
            {"Enemy 0?", "enemy_name_0"}};
        std::vector<double> grid;
        for (int32_t k = 0; k < 7; ++k)
            for (int32_t e = 0; e < 300; ++e) {
                script::Value v;
                DsGrid_GetDirect(*v, Grid(), k, e);
                grid.push_back(v.Real());
            }
        for (const StatsCase& k : cases) {
            script::Value r;
            script::Script(c, c, r, game::row::ResetCollectibles);
            script::Set(c, var::collectibles_count, 77, 0);
            for (int32_t i = 0; i < 7 * 300; ++i) Lock(i / 300, i % 300, grid[size_t(i)]);
            script::WriteGlobal(var::lan_map.slot, *texts);
            k.setUp(c);
            script::Script(c, c, r, game::row::GetLogStats);
            const int32_t n = k.array == &var::char_stats ? 1 : (k.array == &var::enmies_stats || k.array == &var::bosses_stats) ? 3 : 4;
            std::string seen;
            for (int32_t i = 0; i < n; ++i) {
                script::Value v;
                script::Read(c, k.array->slot, *v, i);
                seen += (i ? "|" : "") + std::string(v->Kind() == kKindString ? v->GetStringText() : "(" + Num(v.Real()) + ")");
            }
            std::string expected = k.expected;
            for (const auto& l : looked) {
                const size_t at = expected.find(l.first);
                if (at != std::string::npos) expected.replace(at, std::string(l.first).size(), text(l.second));
            }
            if (seen != expected) run.harness.Report(std::string(k.name) + ": " + seen + " for " + expected);
        }
        run.harness.Report("stats done");
    };
    EXPECT_EQ(run.Go(), "stats done\n");
}

}  // namespace logcounterstest
