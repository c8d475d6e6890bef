// gamedata.sav through the real start-up in a save area of the test's own:
// the bytes a save writes (against a golden file), values that survive a
// restart, the reader's cases one by one on the controller of a running
// game, damaged files copied aside, and every prefix of a valid file and
// seeded garbage loading to saved or default values.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/ValueConvert.h"
#include "engine/function/DsGrid.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/io/SaveAreaFile.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/CollectibleKeys.h"
#include "game/common/GameFiles.h"
#include "game/common/GameScript.h"
#include "game/controller/ControllerCreateLate.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/FixtureFileSupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/TranscriptFields.h"

namespace savefiletest {

using gameharness::GameHarness;
namespace var = game::var;
namespace fs = std::filesystem;

constexpr const char* kDamaged = "gamedata.sav.damaged-";

using gametest::EnvSetting;

// The collection log's counter rows, watched: how often each ran in this
// start-up (the child's own copy).
struct CollectiblesSeen {
    int32_t creates = 0;
    int32_t loads = 0;
    int32_t saves = 0;
};
CollectiblesSeen g_collectibles;

// A scratch save area: in memory where the system has such a folder, since
// every save and copy is synced to the disk.
std::string ScratchFolder() { return gameharness::NewScratchFolder("save_file", true); }

struct SaveRun {
    std::string folder = ScratchFolder();
    EnvSetting dataHome{"XDG_DATA_HOME", folder};
    EnvSetting locale{"LC_ALL", "C"};
    GameHarness harness;

    SaveRun() {
        EXPECT_FALSE(folder.empty());
        gametest::UseGameTable(harness);
        harness.WatchScript(game::row::SaveCollectibles, [](CInstance*, CInstance*, int, ScriptValue**) {
            ++g_collectibles.saves;
        });
        harness.WatchScript(game::row::LoadCollectibles, [](CInstance*, CInstance*, int, ScriptValue**) {
            ++g_collectibles.loads;
        });
        harness.WatchScript(game::row::CreateCollectibles, [](CInstance*, CInstance*, int, ScriptValue**) {
            ++g_collectibles.creates;
        });
    }
    ~SaveRun() {
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
    SaveRun(const SaveRun&) = delete;
    SaveRun& operator=(const SaveRun&) = delete;

    // Runs one start-up of `frames` frames in a child; its report. An error
    // the engine reports fails the run.
    std::string Run(int32_t frames = 1) {
        harness.report.clear();
        const int code = harness.RunInChild(gametest::GeneratedDataFile(), frames);
        EXPECT_EQ(code, 0) << harness.output;
        EXPECT_EQ(harness.output.find("Trying to"), std::string::npos) << harness.output;
        return harness.report;
    }
    // The files below the save area, by their names.
    std::vector<fs::path> Files(const std::string& prefix) const {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& e : fs::recursive_directory_iterator(folder, error))
            if (e.is_regular_file() && e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
        return found;
    }
};

using gametest::FixturePath;
using gametest::ReadFile;

std::string Num(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", d);
    return text;
}

std::string Show(const ScriptValue& v) {
    switch (v.Kind()) {
        case kKindReal:
        case kKindInt32:
        case kKindInt64:
        case kKindBool:
            return Num(ScriptValue_ToReal(v));
        case kKindString:
            return std::string("\"") + (v.GetStringText() ? v.GetStringText() : "") + "\"";
        case kKindUndefined:
            return "undefined";
        default:
            return "unset";
    }
}

using gametest::Controller;

// --- In the child ----------------------------------------------------------

std::string SaveName(CInstance* self) {
    script::Value folder;
    script::Read(self, var::working_directory.slot, *folder);
    return std::string(folder->GetStringText() ? folder->GetStringText() : "") + "gamedata.sav";
}
std::string SavePath(CInstance* self) {
    char path[4096];
    LoadSave_ResolveSavePath(path, sizeof path, SaveName(self).c_str());
    return path;
}
void WriteSave(CInstance* self, const std::string& bytes) {
    if (!LoadSave_WriteSaveFile(SaveName(self).c_str(), bytes.data(), bytes.size()))
        ADD_FAILURE() << "could not write the save file";
}
void RemoveSave(CInstance* self) { std::remove(SavePath(self).c_str()); }
std::vector<fs::path> DamagedCopies(CInstance* self) {
    std::vector<fs::path> found;
    const fs::path folder = fs::path(SavePath(self)).parent_path();
    std::error_code error;
    for (const auto& e : fs::directory_iterator(folder, error))
        if (e.path().filename().string().rfind(kDamaged, 0) == 0) found.push_back(e.path());
    return found;
}
void RemoveCopies(CInstance* self) {
    for (const fs::path& p : DamagedCopies(self)) fs::remove(p);
}

std::string Branch() {
    const auto& seen = g_collectibles;
    return seen.loads == 1 && seen.creates == 0 ? "file" : seen.creates == 1 && seen.loads == 0 ? "none" : "both?";
}
// The damaged copies: how many, and whether the one there holds `bytes`.
std::string CopyLine(CInstance* c, const std::string& bytes) {
    const std::vector<fs::path> copies = DamagedCopies(c);
    std::string t = "copies " + std::to_string(copies.size());
    if (copies.size() == 1) t += ReadFile(copies[0]) == bytes ? " same" : " different";
    return t;
}

// Lines of an ini text, each ended by CR LF.
std::string Ini(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* l : lines) text += std::string(l) + "\r\n";
    return text;
}

// The bytes with the first `text` in them replaced by `with`.
std::string Replaced(const std::string& bytes, const std::string& text, const std::string& with) {
    std::string out = bytes;
    const size_t at = out.find(text);
    if (at != std::string::npos) out.replace(at, text.size(), with);
    return out;
}

int32_t Handle(const VariableRefEntry& v) { return int32_t(script::GetGlobal(v)); }

std::string ListText(const VariableRefEntry& v) {
    const CDS_List* list = DsList_Find(Handle(v));
    if (!list) return "no list";
    std::string text = "[";
    for (int32_t i = 0; i < list->Size(); ++i) text += (i ? "," : "") + Show(*list->GetItem(i));
    return text + "]";
}
void ClearList(CInstance* self, const VariableRefEntry& v) {
    script::Value list, r;
    script::ReadGlobal(v.slot, *list);
    script::Builtin(self, self, r, game::builtin::ds_list_clear, list);
}
void FillList(CInstance* self, const VariableRefEntry& v, std::initializer_list<double> numbers) {
    ClearList(self, v);
    script::Value list, r;
    script::ReadGlobal(v.slot, *list);
    for (double n : numbers) script::Builtin(self, self, r, game::builtin::ds_list_add, list, n);
}
std::string MapValue(const VariableRefEntry& map, const char* key) {
    script::Value handle, value;
    script::ReadGlobal(map.slot, *handle);
    script::Builtin(nullptr, nullptr, value, game::builtin::ds_map_find_value, handle, key);
    return Show(value.Get());
}
void SetMapValue(CInstance* self, const VariableRefEntry& map, const char* key, double value) {
    script::Value handle, r;
    script::ReadGlobal(map.slot, *handle);
    script::Builtin(self, self, r, game::builtin::ds_map_set, handle, key, value);
}
std::string Cell(int32_t x, int32_t y) {
    script::Value v;
    DsGrid_GetDirect(*v, Handle(var::log_locked), x, y);
    return Show(v.Get());
}
void SetCell(int32_t x, int32_t y, double d) {
    script::Value v(d);
    DsGrid_SetDirect(Handle(var::log_locked), x, y, *v);
}
std::string Global(const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    script::Value value;
    script::ReadGlobal(v.slot, *value, element);
    return Show(value.Get());
}
std::string Own(CInstance* self, const VariableRefEntry& v) {
    script::Value value;
    script::Read(self, v.slot, *value);
    return Show(value.Get());
}
void SetOwnText(CInstance* self, const VariableRefEntry& v, const char* text) {
    script::Value t(text);
    script::Write(self, v.slot, *t);
}

// The eleven binding variables, and their names in key_map ("bind_key_" and
// the key of section keys), in the order of that section.
const VariableRefEntry* const kBindings[] = {
    &var::bind_key_up,       &var::bind_key_down,      &var::bind_key_left,      &var::bind_key_right,
    &var::bind_key_action,   &var::bind_key_aim_up,    &var::bind_key_aim_down,  &var::bind_key_aim_left,
    &var::bind_key_aim_right, &var::bind_key_nmm_fire, &var::bind_key_nmm_ability};
constexpr const char* kBindNames[] = {"bind_key_up",        "bind_key_down",      "bind_key_left",
                                      "bind_key_right",     "bind_key_action",    "bind_key_aim_up",
                                      "bind_key_aim_down",  "bind_key_aim_left",  "bind_key_aim_right",
                                      "bind_key_nmm_fire",  "bind_key_nmm_ability"};

// The binding variables as the next save writes them.
void SetBindings(std::initializer_list<double> codes) {
    size_t i = 0;
    for (double c : codes) script::SetGlobal(*kBindings[i++], c);
}

const char kFortyChars[] = "Bird_of_the_marsh_who_sings_at_dawn_1234";  // 40 characters

// Settings and progress unlike every default, as the golden file holds them.
void SetSavedValues(CInstance* self) {
    const double general[] = {3, 0, 2, 7, 15};
    for (int32_t i = 0; i < 5; ++i) script::SetGlobal(var::menu_general_index, general[i], i);
    const double controls[] = {1, 0, 5};
    for (int32_t i = 0; i < 3; ++i) script::SetGlobal(var::menu_controls_index, controls[i], i);
    script::SetGlobal(var::lan_number, 4);
    const double aim[] = {1, 2.5, 7, 10};
    for (int32_t i = 0; i < 4; ++i) script::SetGlobal(var::autoaim, aim[i], i);
    script::SetGlobal(var::items_effect, 4);
    script::SetGlobal(var::settings_hearts, 5);
    script::SetGlobal(var::settings_rounds, 2);
    script::SetGlobal(var::settings_area, 2);
    const double skins[] = {0, 3, -1, 8};
    for (int32_t i = 0; i < 4; ++i) script::SetGlobal(var::menu_p_skin, skins[i], i);
    {
        ClearList(self, var::maps_list);
        script::Value list, r;
        script::ReadGlobal(var::maps_list.slot, *list);
        script::Builtin(self, self, r, game::builtin::ds_list_add, list, "A");
        script::Builtin(self, self, r, game::builtin::ds_list_add, list, "C");
    }
    FillList(self, var::log_unlocked_items, {1, 2});
    FillList(self, var::log_unlocked_artefacts, {});
    FillList(self, var::log_unlocked_abilities, {4, 7});
    FillList(self, var::log_unlocked_weapons, {0});
    FillList(self, var::log_unlocked_characters, {299});
    script::SetGlobal(var::tutorial, 0);
    script::Set(self, var::create_custom_mod, 0);
    {
        script::Value seed;
        seed->SetInt64(999999999);
        script::WriteGlobal(var::seed_use.slot, *seed);
    }
    script::Set(self, var::difficulty_menu, 2);
    script::SetGlobal(var::challenge, 3);
    SetMapValue(self, var::challenges_completed, "0_0", 1);
    SetOwnText(self, var::user_name, kFortyChars);
    SetOwnText(self, var::df_user_id, "user-42");
    SetBindings({81, 83, 65, 68, 69, 73, 75, 74, 76, 32, 16});  // Q for up
    script::Set(self, var::col_count, 7, script::Element(0, 0));  // the first item's count
}

// The first item's count on the controller, the counter the saved values carry.
std::string ItemCount(CInstance* c) { return Num(script::Get(c, var::col_count, script::Element(0, 0))); }

// Every counter of the collection log and every general statistic of the
// controller in file order: visit(key, array, element).
template <typename Visit>
void EachLogValue(CInstance* c, Visit&& visit) {
    const auto noLine = [](int32_t) {};
    collectible_keys::EachCounter(c, noLine, [&](const collectible_keys::Family& f, int32_t entry) {
        visit(collectible_keys::Key(f.prefix, entry), *f.array, script::Element(f.row, entry));
    });
    collectible_keys::EachStat(c, noLine, [&](int32_t i) {
        visit(collectible_keys::Key(collectible_keys::kStatPrefix, i), var::other_stat, i);
    });
}

// Gives the n-th of them (from 0) the value n + 1, so that every line of the
// sections log and other holds a value of its own, none the default.
void SetCounters(CInstance* c) {
    double n = 0;
    EachLogValue(c, [&](const std::string&, const VariableRefEntry& v, int32_t element) {
        script::Set(c, v, ++n, element);
    });
}
// Whether they hold what SetCounters gave them; the first that does not.
std::string CountersAsSet(CInstance* c) {
    double n = 0;
    std::string unlike;
    EachLogValue(c, [&](const std::string& key, const VariableRefEntry& v, int32_t element) {
        const double seen = script::Get(c, v, element);
        if (seen != ++n && unlike.empty()) unlike = key + " " + Num(seen) + " (saved " + Num(n) + ")";
    });
    return unlike.empty() ? "every counter as saved" : unlike;
}

// The run seed a save writes, as the completion of creation sets it.
void SetSeedUse(CInstance*) {
    script::Value seed;
    seed->SetInt64(123456789);
    script::WriteGlobal(var::seed_use.slot, *seed);
}

// What the completion of creation takes from the load into the values a save
// writes: the run seed and the eleven bindings.
void CompleteCreation(CInstance*) {
    script::Value seed;
    script::ReadGlobal(var::seed.slot, *seed);
    script::WriteGlobal(var::seed_use.slot, *seed);
    for (size_t i = 0; i < std::size(kBindings); ++i) {
        script::Value handle, code;
        script::ReadGlobal(var::key_map.slot, *handle);
        script::Builtin(nullptr, nullptr, code, game::builtin::ds_map_find_value, handle, kBindNames[i]);
        script::WriteGlobal(kBindings[i]->slot, *code);
    }
}

void SaveNow(CInstance* self) {
    script::Value r;
    script::Script(self, self, r, game::row::SaveNow);
}

// The save file's bytes as they are now, copied to `to`: the game end saves
// again when the run closes, so what one save wrote is kept aside in the child.
void KeepBytes(CInstance* self, const std::string& to) {
    std::ofstream(to, std::ios::binary | std::ios::trunc) << ReadFile(SavePath(self));
}

double Load(CInstance* self) {
    script::Frame frame("test");
    return controller::LoadSaveFile(self, self, frame);
}

// Calls `atStart` on the controller in the first frame of the run's start-up.
void AtFirstFrame(SaveRun& run, const std::function<void(CInstance*)>& atStart) {
    run.harness.beforeFrame = [&run, atStart](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        atStart(c);
    };
}

// --- Bytes -----------------------------------------------------------------

// The first save on an empty save area writes exactly the golden file: every
// number with six decimals, the seed as digits, lists and the map as base64,
// the user name whole, the sections and keys in the order the engine keeps.
// The bytes are taken right after that save, before the game end's own save
// reads them back and writes them again.
TEST(SaveFile, TheFirstSaveWritesTheGoldenBytes) {
    SaveRun run;
    const std::string firstSave = run.folder + "/first_save_bytes";
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        run.harness.Report(fs::exists(SavePath(c)) ? "a save file before the first save" : "no save file");
        SetSavedValues(c);
        SaveNow(c);
        KeepBytes(c, firstSave);
        run.harness.Report("saves " + std::to_string(g_collectibles.saves));
    };
    EXPECT_EQ(run.Run(), "no save file\nsaves 1\n");
    EXPECT_EQ(run.Files("gamedata.sav").size(), 1u);
    const std::string golden = ReadFile(FixturePath("gamedata_golden.sav"));
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ReadFile(firstSave), golden);
}

// A save keeps what it does not write (the daily runs' list, a key of its
// own), replaces the file whole (no temporary file stays) and changes no
// variable.
TEST(SaveFile, ASaveKeepsTheDailyListAndOtherKeysAndLeavesNoTemporaryFile) {
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        // A whole save, with the daily runs' list and a section of another's.
        SaveNow(c);
        std::string whole = ReadFile(SavePath(c));
        const size_t name = whole.find("\r\nusername=\"");
        if (name == std::string::npos) return run.harness.Report("no username");
        whole.replace(name + 2, whole.find("\r\n", name + 2) - name - 2, "username=\"old\"");
        WriteSave(c, Replaced(whole, "[game]\r\n", "[game]\r\nlist=\"kept-list\"\r\n") + "[extra]\r\nmine=\"1\"\r\n");
        SetSavedValues(c);
        const std::string before = Own(c, var::user_name) + " " + ListText(var::maps_list);
        SaveNow(c);
        const std::string after = Own(c, var::user_name) + " " + ListText(var::maps_list);
        run.harness.Report(before == after ? "unchanged" : "changed: " + before + " -> " + after);
        script::Value r, list, mine, user;
        script::Builtin(c, c, r, game::builtin::ini_open, SaveName(c).c_str());
        script::Builtin(c, c, list, game::builtin::ini_read_string, "game", "list", "");
        script::Builtin(c, c, mine, game::builtin::ini_read_string, "extra", "mine", "");
        script::Builtin(c, c, user, game::builtin::ini_read_string, "game", "username", "");
        script::Builtin(c, c, r, game::builtin::ini_close);
        run.harness.Report("list " + Show(list.Get()) + ", mine " + Show(mine.Get()) + ", username " + Show(user.Get()));
    };
    EXPECT_EQ(run.Run(), std::string("unchanged\nlist \"kept-list\", mine \"1\", username \"") + kFortyChars + "\"\n");
    std::vector<std::string> names;
    for (const fs::path& p : run.Files("")) names.push_back(p.filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"gamedata.sav"});
}

// A save that fails before its new file takes the old one's name leaves the
// old file whole and no temporary file beside it (the engine's ini writer
// replaces the file in one step), and the console says so.
TEST(SaveFile, ASaveThatFailsHalfWayLeavesTheOldFileWhole) {
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        script::SetGlobal(var::settings_hearts, 2);
        SaveNow(c);
        const std::string old = ReadFile(SavePath(c));
        if (old.find("hearts=\"2.000000\"") == std::string::npos) return run.harness.Report("no hearts 2");
        SetSavedValues(c);
        const SaveWriteStepHook before = LoadSave_SetBeforeCommitHook([] { return false; });
        SaveNow(c);
        LoadSave_SetBeforeCommitHook(before);
        run.harness.Report(ReadFile(SavePath(c)) == old ? "old file kept" : "old file changed");
        SaveNow(c);
        run.harness.Report(ReadFile(SavePath(c)).find("hearts=\"5.000000\"") != std::string::npos ? "saved" : "not saved");
    };
    EXPECT_EQ(run.Run(), "old file kept\nsaved\n");
    std::vector<std::string> names;
    for (const fs::path& p : run.Files("")) names.push_back(p.filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"gamedata.sav"});
    // The failed save, and it alone, is named on the console.
    const std::string told = "Unable to save the game to " + run.Files("gamedata.sav")[0].string() +
                             ": the file there stays as it was\n";
    const size_t first = run.harness.output.find(told);
    EXPECT_NE(first, std::string::npos) << run.harness.output;
    EXPECT_EQ(run.harness.output.find("Unable to save", first + 1), std::string::npos) << run.harness.output;
}

// --- A restart -------------------------------------------------------------

// What the reader left, one line per group.
std::string Loaded(CInstance* c, const std::string& count) {
    std::string t;
    t += "general " + Global(var::menu_general_index, 0);
    for (int32_t i = 1; i < 5; ++i) t += "," + Global(var::menu_general_index, i);
    t += " controls " + Global(var::menu_controls_index, 0);
    for (int32_t i = 1; i < 3; ++i) t += "," + Global(var::menu_controls_index, i);
    t += " language " + Global(var::lan_number) + " aim " + Global(var::autoaim, 0);
    for (int32_t i = 1; i < 4; ++i) t += "," + Global(var::autoaim, i);
    t += " items_effect " + Global(var::items_effect) + "\n";
    t += "hearts " + Global(var::settings_hearts) + " rounds " + Global(var::settings_rounds) + " area " +
         Global(var::settings_area) + " skins " + Global(var::menu_p_skin, 0);
    for (int32_t i = 1; i < 4; ++i) t += "," + Global(var::menu_p_skin, i);
    t += "\n";
    t += "maps " + ListText(var::maps_list) + count + " locked " + Global(var::map_locked, 0);
    for (int32_t i = 1; i < 6; ++i) t += "," + Global(var::map_locked, i);
    t += "\n";
    t += "log " + ListText(var::log_unlocked_items) + ListText(var::log_unlocked_artefacts) +
         ListText(var::log_unlocked_abilities) + ListText(var::log_unlocked_weapons) +
         ListText(var::log_unlocked_characters) + " cells " + Cell(0, 1) + Cell(0, 2) + Cell(2, 4) + Cell(2, 7) +
         Cell(3, 0) + Cell(4, 299) + " daily " + ListText(var::daily_played_list) + "\n";
    t += "tutorial " + Global(var::tutorial) + "," + Global(var::tutorial_level) + "," + Global(var::tutorial_shop) +
         " custom " + Own(c, var::create_custom_mod) + " seed " + Global(var::seed) + " difficulty " +
         Global(var::difficulty) + "," + Own(c, var::difficulty_menu) + " challenge " + Global(var::challenge) +
         " 0_0 " + MapValue(var::challenges_completed, "0_0") + "\n";
    t += "user " + Own(c, var::user_name) + " id " + Own(c, var::df_user_id) + "\n";
    t += "keys";
    for (const char* k : {"bind_key_up", "bind_key_down", "bind_key_left", "bind_key_right", "bind_key_action",
                          "bind_key_aim_up", "bind_key_aim_down", "bind_key_aim_left", "bind_key_aim_right",
                          "bind_key_nmm_fire", "bind_key_nmm_ability"})
        t += " " + MapValue(var::key_map, k);
    t += "\n";
    return t;
}

// Two real start-ups on one save area: the first (no file) saves, the second
// reads back every value, the user name cut to 35 characters, the
// screen-shake 2 kept, the seed whole, the collection log's counter through
// its own sections.
TEST(SaveFile, ValuesSurviveARestart) {
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        run.harness.Report("creates " + std::to_string(g_collectibles.creates) + " loads " +
                           std::to_string(g_collectibles.loads));
        SetSavedValues(c);
        script::Set(c, var::col_count, 12, script::Element(0, 0));
        SaveNow(c);
    };
    EXPECT_EQ(run.Run(), "creates 1 loads 0\n");

    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        run.harness.Report("creates " + std::to_string(g_collectibles.creates) + " loaded " + ItemCount(c));
        run.harness.Report(Loaded(c, ""));
        // The creation does not keep the count; the same file read again gives it.
        run.harness.Report(Loaded(c, " count " + Num(Load(c))));
    };
    const std::string expected =
        "general 3,0,2,7,15 controls 1,0,5 language 4 aim 1,2.5,7,10 items_effect 4\n"
        "hearts 5 rounds 2 area 2 skins 0,3,-1,8\n"
        "maps [\"A\",\"C\"]%s locked 0,1,0,1,1,1\n"
        "log [1,2][][4,7][0][299] cells 000000 daily []\n"
        "tutorial 0,0,0 custom 0 seed 999999999 difficulty 2,2 challenge 3 0_0 1\n"
        "user \"Bird_of_the_marsh_who_sings_at_dawn\" id \"user-42\"\n"
        "keys 81 83 65 68 69 73 75 74 76 32 16\n";
    const auto with = [&](const std::string& count) {
        std::string e = expected;
        return e.replace(e.find("%s"), 2, count);
    };
    EXPECT_EQ(run.Run(), "creates 0 loaded 12\n" + with("") + "\n" + with(" count 2") + "\n");
}

// A save's lines by section, sorted: what a reader finds in it, the order
// apart (each save turns the order of the file it read around).
std::string SortedLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string section;
    for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string line = bytes.substr(at, end - at);
        if (line[0] == '[')
            section = line;
        else
            lines.push_back(section + line);
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// A save the game wrote at its end, after a run of frames, with progress in
// every section, loads exactly at the next start: it is read whole and every
// counter is the saved one; read again on that start's controller (before
// the unlock rules unlock what the counters earn), every key of it is what a
// save then writes, the user name cut to 35 characters.
TEST(SaveFile, ASaveTheGameWroteLoadsEveryKeyAfterARunAndARestart) {
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        SetSavedValues(c);
        SetCounters(c);
        SaveNow(c);
    };
    EXPECT_EQ(run.Run(120), "");
    const std::vector<fs::path> saves = run.Files("gamedata.sav");
    ASSERT_EQ(saves.size(), 1u);
    const std::string ended = ReadFile(saves[0]);
    ASSERT_EQ(ended.find("stat_0=\"MA==\""), std::string::npos);  // base64 of "0"
    const std::string again = run.folder + "/the_first_save_after_the_restart";
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        run.harness.Report(Branch() + " " + CopyLine(c, "") + ", " + CountersAsSet(c));
        Load(c);
        CompleteCreation(c);
        SaveNow(c);
        KeepBytes(c, again);
    };
    EXPECT_EQ(run.Run(), "file copies 0, every counter as saved\n");
    EXPECT_EQ(SortedLines(ReadFile(again)),
              SortedLines(Replaced(ended, kFortyChars, std::string(kFortyChars).substr(0, 35))));
}

// --- The reader's cases ----------------------------------------------------

// The values the reader may change, as creation left them, put back before
// each case so that what a case shows comes from its own file.
struct Creation {
    std::vector<double> numbers;
    std::string userName;
    std::string dfUserId;
    double firstChallenge = 0;
    std::vector<double> cells;
};
struct Number {
    const VariableRefEntry* v;
    int32_t element;
    bool own;         // on the controller
    const char* key;  // the save's key it is read from
};
const std::vector<Number>& Numbers() {
    static const std::vector<Number> numbers = [] {
        std::vector<Number> n;
        const char* general[] = {"display", "fixed_fps", "screenshake", "sound", "music"};
        for (int32_t i = 0; i < 5; ++i) n.push_back({&var::menu_general_index, i, false, general[i]});
        const char* controls[] = {"nomouse", "vibrate", "crosshair"};
        for (int32_t i = 0; i < 3; ++i) n.push_back({&var::menu_controls_index, i, false, controls[i]});
        n.push_back({&var::lan_number, NoArrayIndex, false, "language"});
        const char* aim[] = {"p1_aim_assist", "p2_aim_assist", "p3_aim_assist", "p4_aim_assist"};
        for (int32_t i = 0; i < 4; ++i) n.push_back({&var::autoaim, i, false, aim[i]});
        n.push_back({&var::items_effect, NoArrayIndex, false, "items_effect"});
        n.push_back({&var::settings_hearts, NoArrayIndex, false, "hearts"});
        n.push_back({&var::settings_rounds, NoArrayIndex, false, "rounds"});
        n.push_back({&var::settings_area, NoArrayIndex, false, "area"});
        const char* skins[] = {"player1_type", "player2_type", "player3_type", "player4_type"};
        for (int32_t i = 0; i < 4; ++i) n.push_back({&var::menu_p_skin, i, false, skins[i]});
        for (int32_t i = 0; i < 6; ++i) n.push_back({&var::map_locked, i, false, "tournament_maps"});
        n.push_back({&var::tutorial, NoArrayIndex, false, "artefact_t"});
        n.push_back({&var::tutorial_level, NoArrayIndex, false, "artefact_t"});
        n.push_back({&var::tutorial_shop, NoArrayIndex, false, "artefact_t"});
        n.push_back({&var::create_custom_mod, NoArrayIndex, true, "create_custom_mod"});
        n.push_back({&var::difficulty, NoArrayIndex, false, "difficulty"});
        n.push_back({&var::difficulty_menu, NoArrayIndex, true, "difficulty"});
        n.push_back({&var::challenge, NoArrayIndex, false, "challenge"});
        return n;
    }();
    return numbers;
}
// The lock cells the saved lists unlock, and one of a dropped id; each
// (column, entry id), the column that of the list `unlocked_<column>`.
const int32_t kCells[][2] = {{0, 1}, {0, 2}, {2, 4}, {2, 7}, {3, 0}, {4, 299}, {1, 5}};
// The lists the reader fills, with their keys.
const std::pair<const char*, const VariableRefEntry*> kLists[] = {
    {"tournament_maps", &var::maps_list},         {"unlocked_0", &var::log_unlocked_items},
    {"unlocked_1", &var::log_unlocked_artefacts}, {"unlocked_2", &var::log_unlocked_abilities},
    {"unlocked_3", &var::log_unlocked_weapons},   {"unlocked_4", &var::log_unlocked_characters},
    {"list", &var::daily_played_list}};

Creation Capture(CInstance* c) {
    Creation k;
    for (const Number& n : Numbers())
        k.numbers.push_back(n.own ? script::Get(c, *n.v, n.element) : script::GetGlobal(*n.v, n.element));
    script::Value user, id;
    script::Read(c, var::user_name.slot, *user);
    k.userName = user->GetStringText() ? user->GetStringText() : "";
    k.dfUserId = Own(c, var::df_user_id);
    script::Value handle, first;
    script::ReadGlobal(var::challenges_completed.slot, *handle);
    script::Builtin(c, c, first, game::builtin::ds_map_find_value, handle, "0_0");
    k.firstChallenge = first.Real();
    for (const auto& cell : kCells) {
        script::Value v;
        DsGrid_GetDirect(*v, Handle(var::log_locked), cell[0], cell[1]);
        k.cells.push_back(v.Real());
    }
    return k;
}
void Restore(CInstance* c, const Creation& k) {
    for (size_t i = 0; i < Numbers().size(); ++i) {
        const Number& n = Numbers()[i];
        if (n.own)
            script::Set(c, *n.v, k.numbers[i], n.element);
        else
            script::SetGlobal(*n.v, k.numbers[i], n.element);
    }
    SetOwnText(c, var::user_name, k.userName.c_str());
    script::Set(c, var::df_user_id, 0);  // creation's number
    SetMapValue(c, var::challenges_completed, "0_0", k.firstChallenge);
    for (size_t i = 0; i < std::size(kCells); ++i) SetCell(kCells[i][0], kCells[i][1], k.cells[i]);
    for (const auto& list : kLists) ClearList(c, *list.second);
    g_collectibles = CollectiblesSeen{};
    // Creation's counters and statistics.
    EachLogValue(c, [&](const std::string&, const VariableRefEntry& v, int32_t element) {
        script::Set(c, v, 0, element);
    });
}

// The base64 of a list's text form: texts quoted with ', the rest numbers.
std::string EncodedList(CInstance* c, std::initializer_list<const char*> entries) {
    script::Value list, r, text, out;
    script::Builtin(c, c, list, game::builtin::ds_list_create);
    for (const char* e : entries) {
        if (e[0] == '\'')
            script::Builtin(c, c, r, game::builtin::ds_list_add, list, e + 1);
        else
            script::Builtin(c, c, r, game::builtin::ds_list_add, list, std::strtod(e, nullptr));
    }
    script::Builtin(c, c, text, game::builtin::ds_list_write, list);
    script::Builtin(c, c, r, game::builtin::ds_list_destroy, list);
    script::Builtin(c, c, out, game::builtin::base64_encode, text);
    return out->GetStringText();
}
std::string EncodedMap(CInstance* c, const char* key, double value) {
    script::Value map, r, text, out;
    script::Builtin(c, c, map, game::builtin::ds_map_create);
    script::Builtin(c, c, r, game::builtin::ds_map_set, map, key, value);
    script::Builtin(c, c, text, game::builtin::ds_map_write, map);
    script::Builtin(c, c, r, game::builtin::ds_map_destroy, map);
    script::Builtin(c, c, out, game::builtin::base64_encode, text);
    return out->GetStringText();
}

// The base64 of a text, as the game encodes it.
std::string Encoded(CInstance* c, const std::string& text) {
    script::Value out;
    script::Builtin(c, c, out, game::builtin::base64_encode, text.c_str());
    return out->GetStringText();
}

// The key map's entries by their names less the "bind_key_" they all start with.
std::string Keys(std::initializer_list<const char*> names) {
    std::string t;
    for (const char* k : names) gametest::AddField(t, k + std::strlen("bind_key_"), MapValue(var::key_map, k));
    return t;
}
std::string MapsLine(double count) {
    std::string t = ListText(var::maps_list) + " count " + Num(count) + " locked " + Global(var::map_locked, 0);
    for (int32_t i = 1; i < 6; ++i) t += "," + Global(var::map_locked, i);
    return t;
}
std::string SeedLine() {
    script::Value seed;
    script::ReadGlobal(var::seed.slot, *seed);
    const double d = ScriptValue_ToReal(*seed);
    const bool fresh = seed->Kind() == kKindInt64 && d >= 0 && d <= 999999999 && d == std::floor(d);
    return fresh ? "int64 " + Num(d) : "not a seed: " + Show(seed.Get());
}

struct Case {
    const char* name;
    std::function<std::string(CInstance*)> file;  // null: no file
    std::function<std::string(CInstance*, double count)> probe;
    std::string expected;
};

const std::string k50 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx";  // 50 characters

std::vector<Case> Cases() {
    const auto text = [](std::string t) { return [t](CInstance*) { return t; }; };
    return {
        {"only options", text(Ini({"[options]", "display=\"4.000000\"", "sound=\"5.000000\""})),
         [](CInstance* c, double count) {
             using gametest::Fields;
             const auto global = [](const VariableRefEntry& v) { return gametest::Named(v, Global(v)); };
             return Fields({{"display", Global(var::menu_general_index, 0)},
                            {"sound", Global(var::menu_general_index, 3)}}) +
                    " | " +
                    Fields({global(var::settings_hearts), global(var::settings_rounds), global(var::settings_area),
                            {"menu_p_skin[0]", Global(var::menu_p_skin, 0)}}) +
                    " | " + MapsLine(count) + " | " +
                    Fields({global(var::tutorial),
                            gametest::Named(var::create_custom_mod, Own(c, var::create_custom_mod)),
                            global(var::difficulty), global(var::challenge)}) +
                    " | " + Own(c, var::user_name) + " | " + Keys({"bind_key_up", "bind_key_nmm_ability"}) +
                    " | loads " + std::to_string(g_collectibles.loads) + " | " + SeedLine().substr(0, 5);
         },
         "display=4 sound=5 | settings_hearts=3 settings_rounds=0 settings_area=0 menu_p_skin[0]=-1"
         " | [\"A\"] count 1 locked 0,1,1,1,1,1 | tutorial=1 create_custom_mod=1 difficulty=1 challenge=0"
         " | \"Anonymous\" | up=87 nmm_ability=16 | loads 1 | int64"},
        {"no tournament_maps", text(Ini({"[game]", "hearts=\"2.000000\""})),
         [](CInstance*, double count) { return Global(var::settings_hearts) + " " + MapsLine(count); },
         "2 [\"A\"] count 1 locked 0,1,1,1,1,1"},
        {"maps C A X",
         [](CInstance* c) {
             return Ini({"[game]", ("tournament_maps=\"" + EncodedList(c, {"'C", "'A", "'X"}) + "\"").c_str()});
         },
         [](CInstance*, double count) { return MapsLine(count); },
         "[\"A\",\"C\",\"X\"] count 2 locked 0,1,0,1,1,1"},
        {"a letter twice counts twice",
         [](CInstance* c) {
             return Ini({"[game]", ("tournament_maps=\"" + EncodedList(c, {"'B", "'A", "'B"}) + "\"").c_str()});
         },
         [](CInstance*, double count) { return MapsLine(count); },
         "[\"A\",\"B\",\"B\"] count 3 locked 0,0,1,1,1,1"},
        {"maps without A get it",
         [](CInstance* c) {
             return Ini({"[game]", ("tournament_maps=\"" + EncodedList(c, {"'F", "3"}) + "\"").c_str()});
         },
         [](CInstance*, double count) { return MapsLine(count); },
         "[\"A\",3,\"F\"] count 2 locked 0,1,1,1,1,0"},
        {"area 3 while D is locked", text(Ini({"[game]", "area=\"3.000000\""})),
         [](CInstance*, double count) { return Global(var::settings_area) + " " + MapsLine(count); },
         "3 [\"A\"] count 1 locked 0,1,1,1,1,1"},
        {"log lists",
         [](CInstance* c) {
             return Ini({"[game]", ("unlocked_0=\"" + EncodedList(c, {"-1"}) + "\"").c_str(),
                         ("unlocked_1=\"" + EncodedList(c, {"-1", "5", "2.5", "300", "'x", "-0.5"}) + "\"").c_str(),
                         ("unlocked_2=\"" + EncodedList(c, {"4", "7"}) + "\"").c_str(), "unlocked_3=\"not a list\""});
         },
         [](CInstance*, double) {
             return ListText(var::log_unlocked_items) + ListText(var::log_unlocked_artefacts) +
                    ListText(var::log_unlocked_abilities) + ListText(var::log_unlocked_weapons) + " cells " +
                    Cell(2, 4) + Cell(2, 7) + Cell(1, 5);
         },
         "[][5][4,7][] cells 000"},
        {"screen shake 1", text(Ini({"[options]", "screenshake=\"1.000000\""})),
         [](CInstance*, double) { return Global(var::menu_general_index, 2); }, "0"},
        {"screen shake 2", text(Ini({"[options]", "screenshake=\"2.000000\""})),
         [](CInstance*, double) { return Global(var::menu_general_index, 2); }, "2"},
        {"user name of 50", text(Ini({"[game]", ("username=\"" + k50 + "\"").c_str()})),
         [](CInstance* c, double) { return Own(c, var::user_name); }, "\"" + k50.substr(0, 35) + "\""},
        {"iddf missing", text(Ini({"[game]", "hearts=\"3.000000\""})),
         [](CInstance* c, double) { return Own(c, var::df_user_id); }, "0"},
        {"iddf 0", text(Ini({"[game]", "iddf=\"0\""})), [](CInstance* c, double) { return Own(c, var::df_user_id); },
         "0"},
        {"iddf", text(Ini({"[game]", "iddf=\"dXNlci00Mg==\""})),
         [](CInstance* c, double) { return Own(c, var::df_user_id); }, "\"user-42\""},
        {"keys with only up", text(Ini({"[keys]", "up=\"Q\""})),
         [](CInstance*, double) {
             return Keys({"bind_key_up", "bind_key_down", "bind_key_left", "bind_key_right", "bind_key_action",
                          "bind_key_aim_up", "bind_key_aim_down", "bind_key_aim_left", "bind_key_aim_right",
                          "bind_key_nmm_fire", "bind_key_nmm_ability"});
         },
         "up=81 down=83 left=65 right=68 action=69 aim_up=73 aim_down=75 aim_left=74 aim_right=76"
         " nmm_fire=32 nmm_ability=16"},
        {"an unknown key name", text(Ini({"[keys]", "action=\"NOPE\""})),
         [](CInstance*, double) { return Keys({"bind_key_action"}); }, "action=69"},
        {"an unknown key name whose default another binding holds",
         text(Ini({"[keys]", "action=\"NOPE\"", "up=\"E\""})),
         [](CInstance*, double) { return Keys({"bind_key_up", "bind_key_action"}); }, "up=69 action=-1"},
        {"the name of no key a save writes", text(Ini({"[keys]", "action=\":(\""})),
         [](CInstance*, double) { return Keys({"bind_key_action"}); }, "action=-1"},
        {"artefact_t 0", text(Ini({"[game]", "artefact_t=\"0.000000\""})),
         [](CInstance*, double) {
             return Global(var::tutorial) + Global(var::tutorial_level) + Global(var::tutorial_shop);
         },
         "000"},
        {"difficulty copied", text(Ini({"[game]", "difficulty=\"0.000000\""})),
         [](CInstance* c, double) { return Global(var::difficulty) + Own(c, var::difficulty_menu); }, "00"},
        {"seed of nine nines", text(Ini({"[game]", "seed=\"999999999\""})),
         [](CInstance*, double) { return SeedLine(); }, "int64 999999999"},
        {"a map without 0_0", [](CInstance* c) { return Ini({"[game]", ("challenges=\"" + EncodedMap(c, "x", 5) + "\"").c_str()}); },
         [](CInstance*, double) { return MapValue(var::challenges_completed, "0_0") + " " + MapValue(var::challenges_completed, "x"); },
         "0 undefined"},
        {"a map with 0_0", [](CInstance* c) { return Ini({"[game]", ("challenges=\"" + EncodedMap(c, "0_0", 1) + "\"").c_str()}); },
         [](CInstance*, double) { return MapValue(var::challenges_completed, "0_0"); }, "1"},
        {"a challenges text that is no map", text(Ini({"[game]", "challenges=\"!!!!\""})),
         [](CInstance*, double) { return MapValue(var::challenges_completed, "0_0"); }, "0"},
        {"no file", nullptr,
         [](CInstance*, double count) {
             return MapsLine(count) + " | creates " + std::to_string(g_collectibles.creates) + " loads " +
                    std::to_string(g_collectibles.loads) + " | " +
                    Keys({"bind_key_up", "bind_key_down", "bind_key_left", "bind_key_right", "bind_key_action",
                          "bind_key_aim_up", "bind_key_aim_down", "bind_key_aim_left", "bind_key_aim_right",
                          "bind_key_nmm_fire", "bind_key_nmm_ability"}) +
                    " | " + SeedLine().substr(0, 5);
         },
         "[\"A\"] count 1 locked 0,1,1,1,1,1 | creates 1 loads 0 | "
         "up=87 down=83 left=65 right=68 action=69 aim_up=73 aim_down=75 aim_left=74 aim_right=76"
         " nmm_fire=32 nmm_ability=16 | int64"},
    };
}

// Each case of the format and of the reader on the controller of a running
// game: its own file, creation's values put back before it. Each file lacks
// keys that every save writes, as a save cut at a line end does, so each is
// also kept as a copy.
TEST(SaveFile, TheReadersCases) {
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        const Creation creation = Capture(c);
        for (const Case& k : Cases()) {
            Restore(c, creation);
            RemoveCopies(c);
            std::string bytes;
            if (k.file) {
                bytes = k.file(c);
                WriteSave(c, bytes);
            } else {
                RemoveSave(c);
            }
            const double count = Load(c);
            const std::string seen = k.probe(c, count);
            if (seen != k.expected) run.harness.Report(std::string(k.name) + ": " + seen);
            const std::string copies = CopyLine(c, bytes);
            if (copies != (k.file ? "copies 1 same" : "copies 0")) run.harness.Report(std::string(k.name) + ": " + copies);
        }
        RemoveCopies(c);
        run.harness.Report("cases done");
    };
    EXPECT_EQ(run.Run(), "cases done\n");
}

// A user name is shown after a save as the next start loads it. One that
// holds both quote kinds stands without quotes where it reads back so, and
// is kept whole; one that no form of the file carries (both quote kinds and
// a comment mark, a blank or a quote at its start, or a line end) is saved,
// and shown from that save on, up to its first line end and with its double
// quotes as single quotes. The file the save wrote is whole.
TEST(SaveFile, AUserNameIsShownAfterASaveAsTheNextStartLoadsIt) {
    SaveRun run;
    AtFirstFrame(run, [&](CInstance* c) {
        const Creation creation = Capture(c);
        const std::pair<const char*, const char*> names[] = {
            {"it's \"me\"", "it's \"me\""},       {"say \"hi\"", "say \"hi\""},
            {"it's", "it's"},                     {"it's \"me\"; ok", "it's 'me'; ok"},
            {"it's \"me\" #1", "it's 'me' #1"},    {" it's \"me\"", " it's 'me'"},
            {"\"me\" it's", "'me' it's"},          {"it's \"me\" ", "it's 'me' "},
            {"it's\r\"me\"", "it's"},              {"two\nlines", "two"},
        };
        for (const auto& [name, kept] : names) {
            Restore(c, creation);
            RemoveCopies(c);
            SetOwnText(c, var::user_name, name);
            SaveNow(c);
            const std::string shown = Own(c, var::user_name);
            Restore(c, creation);
            Load(c);
            const std::string loaded = Own(c, var::user_name), expected = "\"" + std::string(kept) + "\"";
            if (shown != expected || loaded != expected || CopyLine(c, "") != "copies 0")
                run.harness.Report(std::string(name) + ": shown " + shown + ", loaded " + loaded + ", " +
                                   CopyLine(c, ""));
        }
        RemoveCopies(c);
        run.harness.Report("names done");
    });
    EXPECT_EQ(run.Run(), "names done\n");
}

// A value outside what the game uses takes its key's default; the ends of
// each range are kept.
struct Range {
    const char* section;
    const char* key;
    const char* stored;
    const VariableRefEntry* v;
    int32_t element;
    double expected;
};
const Range kRanges[] = {
    {"options", "display", "6", &var::menu_general_index, 0, 0},
    {"options", "display", "5", &var::menu_general_index, 0, 5},
    {"options", "fixed_fps", "2", &var::menu_general_index, 1, 1},
    {"options", "fixed_fps", "0", &var::menu_general_index, 1, 0},
    {"options", "screenshake", "-1", &var::menu_general_index, 2, 0},
    {"options", "screenshake", "3", &var::menu_general_index, 2, 0},
    {"options", "sound", "21", &var::menu_general_index, 3, 20},
    {"options", "sound", "0", &var::menu_general_index, 3, 0},
    {"options", "music", "-0.5", &var::menu_general_index, 4, 12},
    {"options", "music", "20", &var::menu_general_index, 4, 20},
    {"options", "nomouse", "2", &var::menu_controls_index, 0, 0},
    {"options", "nomouse", "1", &var::menu_controls_index, 0, 1},
    {"options", "vibrate", "5", &var::menu_controls_index, 1, 1},
    {"options", "vibrate", "0", &var::menu_controls_index, 1, 0},
    {"options", "crosshair", "8", &var::menu_controls_index, 2, 3},
    {"options", "crosshair", "7", &var::menu_controls_index, 2, 7},
    {"options", "language", "11", &var::lan_number, NoArrayIndex, 0},
    {"options", "language", "10", &var::lan_number, NoArrayIndex, 10},
    {"options", "p1_aim_assist", "11", &var::autoaim, 0, 0},
    {"options", "p4_aim_assist", "10", &var::autoaim, 3, 10},
    {"options", "p2_aim_assist", "-1", &var::autoaim, 1, 0},
    {"options", "items_effect", "5", &var::items_effect, NoArrayIndex, 2},
    {"options", "items_effect", "0", &var::items_effect, NoArrayIndex, 0},
    {"game", "hearts", "7", &var::settings_hearts, NoArrayIndex, 3},
    {"game", "hearts", "6", &var::settings_hearts, NoArrayIndex, 6},
    {"game", "hearts", "nan", &var::settings_hearts, NoArrayIndex, 3},
    {"game", "hearts", "words", &var::settings_hearts, NoArrayIndex, 3},
    // A value is a number only when its whole text reads as one, blanks around it aside.
    {"game", "hearts", "", &var::settings_hearts, NoArrayIndex, 3},
    {"game", "hearts", " ", &var::settings_hearts, NoArrayIndex, 3},
    {"game", "hearts", "5x", &var::settings_hearts, NoArrayIndex, 3},
    {"game", "hearts", "0 5", &var::settings_hearts, NoArrayIndex, 3},
    {"game", "hearts", "inf", &var::settings_hearts, NoArrayIndex, 3},
    {"game", "hearts", " 5 ", &var::settings_hearts, NoArrayIndex, 5},
    {"game", "hearts", "\t4.000000\t", &var::settings_hearts, NoArrayIndex, 4},
    {"game", "hearts", "+2", &var::settings_hearts, NoArrayIndex, 2},
    {"game", "player2_type", "1e3", &var::menu_p_skin, 1, 1000},
    {"game", "player2_type", "-1", &var::menu_p_skin, 1, -1},
    {"game", "player2_type", "abc", &var::menu_p_skin, 1, -1},
    {"game", "player2_type", "1e3x", &var::menu_p_skin, 1, -1},
    {"game", "rounds", "5", &var::settings_rounds, NoArrayIndex, 0},
    {"game", "rounds", "4", &var::settings_rounds, NoArrayIndex, 4},
    {"game", "area", "7", &var::settings_area, NoArrayIndex, 0},
    {"game", "area", "-2", &var::settings_area, NoArrayIndex, 0},
    {"game", "area", "6", &var::settings_area, NoArrayIndex, 6},
    {"game", "player1_type", "-2", &var::menu_p_skin, 0, -1},
    {"game", "player2_type", "20", &var::menu_p_skin, 1, 20},
    {"game", "artefact_t", "2", &var::tutorial, NoArrayIndex, 1},
    {"game", "difficulty", "3", &var::difficulty, NoArrayIndex, 1},
    {"game", "difficulty", "2", &var::difficulty, NoArrayIndex, 2},
    {"game", "challenge", "5", &var::challenge, NoArrayIndex, 0},
    {"game", "challenge", "4", &var::challenge, NoArrayIndex, 4},
};

TEST(SaveFile, ValuesOutsideTheirRangeTakeTheDefault) {
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        const Creation creation = Capture(c);
        int32_t n = 0;
        for (const Range& k : kRanges) {
            Restore(c, creation);
            WriteSave(c, Ini({(std::string("[") + k.section + "]").c_str(),
                              (std::string(k.key) + "=\"" + k.stored + "\"").c_str()}));
            Load(c);
            const double seen = script::GetGlobal(*k.v, k.element);
            if (seen != k.expected) run.harness.Report(std::string(k.key) + " " + k.stored + ": " + Num(seen));
            ++n;
        }
        // The custom-mod flag is the controller's; a seed that is no run seed gets a fresh one.
        Restore(c, creation);
        WriteSave(c, Ini({"[game]", "create_custom_mod=\"-1\""}));
        Load(c);
        run.harness.Report("create_custom_mod -1: " + Own(c, var::create_custom_mod));
        // Each seed with the run seed it gives, or none for a fresh one: a
        // fresh draw at each load, so two loads give two seeds.
        const std::pair<const char*, const char*> seeds[] = {
            {"1000000000", nullptr}, {"12.5", nullptr}, {"-3", nullptr}, {"x", nullptr},
            {"", nullptr},           {"0x", nullptr},   {"1e3", "1000"}, {" 42 ", "42"},
        };
        for (const auto& [seed, kept] : seeds) {
            WriteSave(c, Ini({"[game]", (std::string("seed=\"") + seed + "\"").c_str()}));
            Load(c);
            const std::string line = SeedLine();
            Load(c);
            const std::string again = SeedLine();
            const bool fresh = !kept && line.rfind("int64 ", 0) == 0 && again.rfind("int64 ", 0) == 0 && line != again;
            if (!fresh && line != "int64 " + std::string(kept ? kept : "a fresh seed"))
                run.harness.Report(std::string("seed \"") + seed + "\": " + line + ", then " + again);
        }
        run.harness.Report("ranges " + std::to_string(n));
    };
    EXPECT_EQ(run.Run(), "create_custom_mod -1: 1\nranges " + std::to_string(std::size(kRanges)) + "\n");
}

// --- Damaged files ---------------------------------------------------------

struct Damage {
    const char* name;
    std::function<std::string(const std::string& valid)> bytes;
    std::string expected;  // branch, display, sound, hearts, the first item's count, copies
};

// The saved file with the byte at `at` (the offset of `text` plus `into`) a NUL.
std::string WithNul(const std::string& valid, const char* text, size_t into) {
    std::string bytes = valid;
    const size_t at = bytes.find(text);
    if (at != std::string::npos) bytes[at + into] = '\0';
    return bytes;
}
// The saved file without its last line (cut at a line end).
std::string WithoutLastLine(const std::string& valid) {
    const size_t end = valid.rfind('\n', valid.size() - 2);
    return valid.substr(0, end == std::string::npos ? 0 : end + 1);
}

// A damaged file is copied aside with its bytes and what can be trusted of it
// is read: the lines before and after a NUL's line (and a section's, when the
// NUL took the line that opened it), every whole line of a cut file, the last
// one too when only its line feed is lost (or its whole line end, after the
// closing quote of its value). A file that lacks a key every save
// writes was cut at a line end; one with no line of a key of the game's (a
// head alone too) is taken as no file, and one with only the collection
// log's is a save with its log. A whole save, and the daily runs'
// list written before any save, are read as they are. The next save keeps
// the copy as it was and writes a file the next start reads whole. The saved
// file puts display last (the first save on an empty save area).
TEST(SaveFile, ADamagedFileIsCopiedAsideBeforeItIsReadOrPassedOver) {
    const std::vector<Damage> damages = {
        {"whole", [](const std::string& v) { return v; }, "file 3 7 5 count 7 copies 0"},
        {"the daily runs' list alone", [](const std::string&) { return Ini({"[game]", "list=\"kept\""}); },
         "file 0 20 3 count 0 copies 0"},
        {"empty", [](const std::string&) { return std::string(); }, "none 0 20 3 count 0 copies 1 same"},
        {"a NUL in a value", [](const std::string& v) { return WithNul(v, "sound=\"7", 8); },
         "file 3 20 5 count 7 copies 1 same"},
        {"a NUL in a key's name", [](const std::string& v) { return WithNul(v, "sound=\"7", 2); },
         "file 3 20 5 count 7 copies 1 same"},
        {"a NUL in the line that opens a section", [](const std::string& v) { return WithNul(v, "[options]", 0); },
         "file 3 7 5 count 7 copies 1 same"},
        {"a NUL in the line that opens game", [](const std::string& v) { return WithNul(v, "[game]", 3); },
         "file 3 7 5 count 7 copies 1 same"},
        {"no key of the game's", [](const std::string&) { return std::string("[log]\r\nY291bnRz=\"Nw==\"\r\n"); },
         "none 0 20 3 count 0 copies 1 same"},
        {"a head alone", [](const std::string&) { return std::string("[options]\r\n"); },
         "none 0 20 3 count 0 copies 1 same"},
        {"the collection log's section alone",
         [](const std::string&) { return std::string("[log]\r\nitem_count_0=\"Nw==\"\r\n"); },
         "file 0 20 3 count 7 copies 1 same"},
        {"plain text", [](const std::string&) { return std::string("hello\r\nworld\r\n"); },
         "none 0 20 3 count 0 copies 1 same"},
        {"one cut line", [](const std::string&) { return std::string("[options]"); },
         "none 0 20 3 count 0 copies 1 same"},
        {"cut in the last line", [](const std::string& v) { return v.substr(0, v.size() - 7); },
         "file 0 7 5 count 7 copies 1 same"},
        {"cut in a line end", [](const std::string& v) { return v.substr(0, v.size() - 1); },
         "file 3 7 5 count 7 copies 1 same"},
        {"cut at a line end", WithoutLastLine, "file 0 7 5 count 7 copies 1 same"},
        {"cut in a header", [](const std::string& v) { return v + "[ga"; }, "file 3 7 5 count 7 copies 1 same"},
    };
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        const Creation creation = Capture(c);
        SetSavedValues(c);
        RemoveSave(c);
        SaveNow(c);
        const std::string valid = ReadFile(SavePath(c));
        if (valid.size() < 20 || valid.substr(valid.size() - 20) != "display=\"3.000000\"\r\n")
            return run.harness.Report("the first save does not end with display");
        for (const Damage& d : damages) {
            const std::string bytes = d.bytes(valid);
            Restore(c, creation);
            RemoveCopies(c);
            WriteSave(c, bytes);
            Load(c);
            const auto seen = [&]() {
                return Branch() + " " + Global(var::menu_general_index, 0) + " " + Global(var::menu_general_index, 3) +
                       " " + Global(var::settings_hearts) + " count " + ItemCount(c) + " " + CopyLine(c, bytes);
            };
            const std::string loaded = seen();
            if (loaded != d.expected) run.harness.Report(std::string(d.name) + ": " + loaded);
            SetSeedUse(c);
            SaveNow(c);
            const std::string afterSave = CopyLine(c, bytes);
            Restore(c, creation);
            Load(c);
            const std::string reread = seen();
            const std::string copies = d.expected.substr(d.expected.find("copies"));
            if (afterSave != copies || reread.substr(0, reread.find("copies")) !=
                                           "file " + loaded.substr(5, loaded.find("copies") - 5) ||
                reread.substr(reread.find("copies")) != copies)
                run.harness.Report(std::string(d.name) + " after a save: " + afterSave + ", then " + reread);
        }
        RemoveCopies(c);
        run.harness.Report("damages done");
    };
    EXPECT_EQ(run.Run(), "damages done\n");
}

// The local time of a moment at full width, "YYYYMMDD_HHMMSS".
std::string Stamp(time_t t) {
    tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &local);
    return text;
}

// The copy's name carries the moment it was made with every part at its full
// width (17:13:03 as 171303, never 17133), whatever the moment.
TEST(SaveFile, TheCopyOfADamagedFileIsNamedWithTheFullDateAndTime) {
    struct Moment {
        double year, month, day, hour, minute, second;
        const char* stamp;
    };
    const Moment moments[] = {
        {2026, 12, 29, 17, 13, 3, "20261229_171303"},  {2026, 12, 29, 17, 1, 33, "20261229_170133"},
        {2026, 1, 2, 3, 4, 5, "20260102_030405"},      {2027, 1, 1, 0, 0, 0, "20270101_000000"},
        {2024, 2, 29, 23, 59, 59, "20240229_235959"},
    };
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        for (const Moment& m : moments) {
            script::Value date;
            script::Builtin(c, c, date, game::builtin::date_create_datetime, m.year, m.month, m.day, m.hour, m.minute,
                            m.second);
            const std::string stamp = gamefiles::DamagedCopyStamp(c, c, date.Real());
            if (stamp != m.stamp) run.harness.Report(std::string(m.stamp) + " came out as " + stamp);
        }
        RemoveCopies(c);
        WriteSave(c, "cut");
        const time_t before = std::time(nullptr);
        Load(c);
        const time_t after = std::time(nullptr);
        const std::vector<fs::path> copies = DamagedCopies(c);
        if (copies.size() != 1) return run.harness.Report("copies " + std::to_string(copies.size()));
        const std::string name = copies[0].filename().string();
        bool matched = false;
        for (time_t t = before; t <= after; ++t) matched = matched || name == kDamaged + Stamp(t);
        const std::string stamp = name.substr(std::strlen(kDamaged));
        const bool digits = stamp.size() == 15 && stamp[8] == '_' &&
                            std::all_of(stamp.begin(), stamp.end(), [](char ch) { return ch == '_' || std::isdigit(ch); });
        run.harness.Report(std::string(matched ? "the moment" : "not the moment: " + name) +
                           (digits ? ", full width" : ", not full width"));
        RemoveCopies(c);
    };
    EXPECT_EQ(run.Run(), "the moment, full width\n");
}

// The copy never replaces anything: names already taken for this second (by
// a file, a folder or a link, one that points nowhere too) are passed over,
// and what stands there stays.
TEST(SaveFile, TheCopyOfADamagedFileNeverReplacesAFile) {
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        // This second's names and the next one's, should the load fall there.
        const time_t now = std::time(nullptr);
        for (time_t t = now; t <= now + 1; ++t) {
            const std::string stem = SaveName(c) + ".damaged-" + Stamp(t);
            for (const std::string& name : {stem, stem + "-2"})
                if (!LoadSave_WriteSaveFile(name.c_str(), "older", 5)) run.harness.Report("could not write " + name);
            const fs::path folder = fs::path(SavePath(c)).parent_path();
            const std::string taken = fs::path(stem).filename().string();
            std::error_code error;
            fs::create_directory(folder / (taken + "-3"), error);
            fs::create_symlink(folder / "nowhere", folder / (taken + "-4"), error);
        }
        WriteSave(c, "cut");
        Load(c);
        int32_t older = 0, copies = 0, others = 0;
        std::string copyName;
        for (const fs::path& p : DamagedCopies(c)) {
            if (!fs::is_regular_file(fs::symlink_status(p))) {
                ++others;
                continue;
            }
            const std::string bytes = ReadFile(p);
            older += bytes == "older";
            copies += bytes == "cut";
            if (bytes == "cut") copyName = p.filename().string();
        }
        const bool fifth = copyName.size() > 2 && copyName.compare(copyName.size() - 2, 2, "-5") == 0;
        run.harness.Report("older " + std::to_string(older) + ", others " + std::to_string(others) + ", copies " +
                           std::to_string(copies) + (fifth ? ", the fifth name" : ", named " + copyName));
        for (const fs::path& p : DamagedCopies(c)) fs::remove_all(p);
    };
    EXPECT_EQ(run.Run(), "older 4, others 4, copies 1, the fifth name\n");
}

// Stands in for another game on the same save area: the first copy's name
// found free is taken by a file of its own just before the copy takes it.
int32_t g_namesSeen = 0;
void TakeTheFirstName(const std::string& path) {
    if (g_namesSeen++ == 0) std::ofstream(path, std::ios::binary) << "another game's";
}

// A copy takes its name so that a name taken since it was found free fails:
// a file made under it between the check and the copy's write (a damaged
// file's copy) or move (a file set aside) is not replaced, and the copy goes
// on to the next name. Both files stay, each with its own bytes.
TEST(SaveFile, ACopyNeverReplacesAFileMadeUnderItsNameAsItTakesIt) {
    SaveRun run;
    AtFirstFrame(run, [&](CInstance* c) {
        struct Row {
            const char* name;
            std::function<std::string()> copy;
        };
        const Row rows[] = {
            {"kept",
             [&] {
                 WriteSave(c, "kept bytes");
                 return gamefiles::KeepCopy(c, c, SaveName(c), "kept bytes");
             }},
            {"moved",
             [&] {
                 WriteSave(c, "moved bytes");
                 return gamefiles::MoveAside(c, c, SaveName(c));
             }},
        };
        for (const Row& row : rows) {
            RemoveCopies(c);
            g_namesSeen = 0;
            const gamefiles::CopyNameSeam before = gamefiles::SetBeforeCopyTakesName(TakeTheFirstName);
            const std::string copy = row.copy();
            gamefiles::SetBeforeCopyTakesName(before);
            std::vector<std::string> held;
            for (const fs::path& p : DamagedCopies(c)) held.push_back(ReadFile(p));
            std::sort(held.begin(), held.end());
            std::string files;
            for (const std::string& h : held) files += (files.empty() ? "" : " + ") + h;
            const bool next = copy.size() > 2 && copy.compare(copy.size() - 2, 2, "-2") == 0;
            run.harness.Report(std::string(row.name) + ": " + (next ? "the next name" : "named \"" + copy + "\"") +
                               ", " + files + (fs::exists(fs::symlink_status(SavePath(c))) ? ", a save" : ", no save"));
        }
        RemoveCopies(c);
    });
    EXPECT_EQ(run.Run(), "kept: the next name, another game's + kept bytes, a save\n"
                         "moved: the next name, another game's + moved bytes, no save\n");
}

// --- Every prefix and seeded garbage ---------------------------------------

// A value the reader leaves, with the save's key it comes from.
struct Seen {
    std::string key;
    std::string value;
};

// What the reader leaves, field by field: every value a save's key gives.
std::vector<Seen> State(CInstance* c, double count) {
    std::vector<Seen> s;
    for (const Number& n : Numbers())
        s.push_back({n.key, Num(n.own ? script::Get(c, *n.v, n.element) : script::GetGlobal(*n.v, n.element))});
    s.push_back({"username", Own(c, var::user_name)});
    s.push_back({"iddf", Own(c, var::df_user_id)});
    s.push_back({"challenges", MapValue(var::challenges_completed, "0_0")});
    for (const auto& cell : kCells) s.push_back({"unlocked_" + std::to_string(cell[0]), Cell(cell[0], cell[1])});
    for (const auto& [key, list] : kLists) s.push_back({key, ListText(*list)});
    for (const char* k : kBindNames) s.push_back({k + std::strlen("bind_key_"), MapValue(var::key_map, k)});
    s.push_back({"tournament_maps", Num(count)});
    EachLogValue(c, [&](const std::string& key, const VariableRefEntry& v, int32_t element) {
        s.push_back({key, Num(script::Get(c, v, element))});
    });
    s.push_back({"seed", SeedLine()});
    return s;
}

// A key's line in a save the game wrote: the key, where the line starts and
// where its CR stands.
struct KeyLine {
    std::string key;
    size_t from;
    size_t cr;
};
std::vector<KeyLine> KeyLines(const std::string& bytes) {
    std::vector<KeyLine> lines;
    for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const size_t equals = bytes.find('=', at);
        if (bytes[at] != '[' && equals < end) lines.push_back({bytes.substr(at, equals - at), at, end});
    }
    return lines;
}
// The keys of those lines that `whole` keeps whole.
std::set<std::string> WholeKeys(const std::vector<KeyLine>& lines, const std::function<bool(const KeyLine&)>& whole) {
    std::set<std::string> keys;
    for (const KeyLine& l : lines)
        if (whole(l)) keys.insert(l.key);
    return keys;
}

// Where what a load left differs from what a file whose lines of the keys
// `whole` are whole gives: each of those keys its saved value, every other
// key what `fallback` (a load of a file without it) left; a fresh seed for a
// seed that is not there. One line per field.
std::vector<std::string> Unlike(const std::vector<Seen>& seen, const std::vector<Seen>& saved,
                                const std::vector<Seen>& fallback, const std::set<std::string>& whole) {
    std::vector<std::string> wrong;
    for (size_t i = 0; i < seen.size(); ++i) {
        const bool kept = whole.count(saved[i].key) != 0;
        const std::string& expected = (kept ? saved : fallback)[i].value;
        if (seen[i].value == expected || (!kept && seen[i].key == "seed" && seen[i].value.rfind("int64 ", 0) == 0))
            continue;
        wrong.push_back(seen[i].key + " " + seen[i].value + " (" + (kept ? "saved " : "default ") + expected + ")");
    }
    return wrong;
}

// A save whose only key is the daily runs' list, empty: a load of it leaves
// every other key's default.
const char kDefaultsOnly[] = "[game]\r\nlist=\"\"\r\n";

// A save with progress in every section, as the game's first save on an
// empty save area writes it: the saved values, every counter and statistic
// set, the challenge map down to its first key (a small file).
std::string SaveWithProgress(CInstance* c) {
    SetSavedValues(c);
    SetCounters(c);
    script::Value map, r;
    script::ReadGlobal(var::challenges_completed.slot, *map);
    script::Builtin(c, c, r, game::builtin::ds_map_clear, map);
    SetMapValue(c, var::challenges_completed, "0_0", 1);
    RemoveSave(c);
    SaveNow(c);
    return ReadFile(SavePath(c));
}

// Loads through the creation's reader on the controller of a running game,
// creation's values put back and the copies removed first; what a load of
// the bytes (null: no file) leaves.
struct Loads {
    CInstance* c;
    Creation creation;
    std::vector<Seen> Of(const std::string* bytes) const {
        Restore(c, creation);
        RemoveCopies(c);
        if (bytes)
            WriteSave(c, *bytes);
        else
            RemoveSave(c);
        return State(c, Load(c));
    }
};

// What a load gives for no file, for a file with no key of its own and for
// the whole save.
struct Expected {
    std::vector<Seen> none, defaults, saved;
};
Expected ExpectedOf(const Loads& loads, const std::string& valid) {
    const std::string defaultsOnly = kDefaultsOnly;
    return {loads.Of(nullptr), loads.Of(&defaultsOnly), loads.Of(&valid)};
}

// What a load (just done) of bytes whose lines of the keys `whole` are whole
// got wrong: the branch (no file's when no key line is whole) and the values.
std::vector<std::string> Faults(const std::vector<Seen>& seen, const Expected& e, const std::set<std::string>& whole) {
    std::vector<std::string> wrong = Unlike(seen, e.saved, whole.empty() ? e.none : e.defaults, whole);
    const std::string branch = Branch(), expected = whole.empty() ? "none" : "file";
    if (branch != expected) wrong.insert(wrong.begin(), "the branch " + branch + ", not " + expected);
    return wrong;
}

// Whether the reader takes the bytes whole: the saved file itself. Every part
// of it cut off, a NUL or garbage in its place is damage; a garbage line put
// in may also leave every key readable (then either answer holds).
enum class Whole { kYes, kNo, kEither };

// Every prefix of a saved file, that file with garbage lines put in or a NUL,
// and plain garbage: each loads without an error; every key whose line is
// whole in it loads its saved value and every other key its default, from
// the save-file branch when one key line is whole, else from no file's; a
// damaged one is copied with its bytes and the copy is still those bytes
// after the next save. In one start-up, loading through the creation's
// reader.
TEST(SaveFile, EveryPrefixAndSeededGarbageLoadTheSavedValueOfEveryWholeLine) {
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        GameHarness& h = run.harness;
        const Loads loads{c, Capture(c)};
        const std::string valid = SaveWithProgress(c);
        const Expected expected = ExpectedOf(loads, valid);
        const std::vector<KeyLine> lines = KeyLines(valid);
        int32_t reported = 0, tried = 0;
        const auto fail = [&](const std::string& what, const std::string& line) {
            if (++reported <= 12) h.Report(what + ": " + line);
        };
        // `whole`: the keys whose lines are whole in the bytes; null for
        // garbage, whose keys are not known (each takes a default).
        const auto tryBytes = [&](const std::string& what, const std::string& bytes, Whole whole,
                                  const std::set<std::string>* wholeKeys) {
            ++tried;
            const std::vector<Seen> seen = loads.Of(&bytes);
            if (wholeKeys) {
                for (const std::string& w : Faults(seen, expected, *wholeKeys)) fail(what, w);
            } else {
                const std::set<std::string> noKey;
                const std::vector<std::string> wrong = Unlike(seen, expected.saved, expected.defaults, noKey);
                if (!wrong.empty() && !Unlike(seen, expected.saved, expected.none, noKey).empty()) fail(what, wrong[0]);
            }
            const std::string copies = CopyLine(c, bytes);
            const std::string kept =
                whole == Whole::kYes || (whole == Whole::kEither && copies == "copies 0") ? "copies 0" : "copies 1 same";
            if (copies != kept) fail(what, copies);
            if (kept == "copies 0") return;
            SaveNow(c);
            if (CopyLine(c, bytes) != kept) fail(what, "after the next save " + CopyLine(c, bytes));
        };
        // Every prefix up to the collection log's sections; within their few
        // hundred lines of one shape, the cuts at and beside each line end. A
        // line is whole with its closing quote, the CR before which it stands.
        const size_t logFrom = valid.find("[log]");
        const auto nearLineEnd = [&valid](size_t n) {
            for (size_t k = n >= 2 ? n - 2 : 0; k <= n + 1 && k < valid.size(); ++k)
                if (valid[k] == '\n') return true;
            return n == valid.size();
        };
        for (size_t n = 0; n <= valid.size(); ++n)
            if (logFrom == std::string::npos || n <= logFrom + 1 || nearLineEnd(n)) {
                const std::set<std::string> whole = WholeKeys(lines, [n](const KeyLine& l) { return l.cr <= n; });
                tryBytes("prefix " + std::to_string(n), valid.substr(0, n),
                         n == valid.size() ? Whole::kYes : Whole::kNo, &whole);
            }

        std::mt19937 random(66);
        const auto below = [&](uint32_t n) { return uint32_t(random() % n); };
        std::vector<size_t> lineStarts = {0};
        for (size_t i = 0; i + 1 < valid.size(); ++i)
            if (valid[i] == '\n') lineStarts.push_back(i + 1);
        for (int32_t k = 0; k < 30; ++k) {
            std::string bytes(below(400) + 1, '\0');
            for (char& b : bytes) b = char(below(256));
            tryBytes("garbage " + std::to_string(k), bytes, Whole::kNo, nullptr);
        }
        const std::set<std::string> every = WholeKeys(lines, [](const KeyLine&) { return true; });
        for (int32_t k = 0; k < 30; ++k) {
            std::string bytes = valid;
            // Put in from the last place to the first, so each lands at a line start of the saved file.
            std::vector<size_t> at;
            for (uint32_t n = below(3) + 1; n > 0; --n) at.push_back(lineStarts[below(uint32_t(lineStarts.size()))]);
            std::sort(at.rbegin(), at.rend());
            for (size_t place : at) {
                std::string line(below(40) + 1, ' ');
                for (char& b : line) b = char(below(255) + 1);
                for (char& b : line)
                    if (b == '\n') b = 'x';
                if (line[0] == '[') line[0] = 'y';
                bytes.insert(place, line + "\r\n");
            }
            tryBytes("garbage lines " + std::to_string(k), bytes,
                     bytes.find('\0') != std::string::npos ? Whole::kNo : Whole::kEither, &every);
        }
        for (int32_t k = 0; k < 20; ++k) {
            std::string bytes = valid;
            const size_t place = below(uint32_t(bytes.size()));
            bytes.insert(place, 1, '\0');
            // The line the NUL lands in, its line end's CR included, is no longer whole.
            const std::set<std::string> whole =
                WholeKeys(lines, [place](const KeyLine& l) { return place < l.from || place > l.cr; });
            tryBytes("a NUL " + std::to_string(k), bytes, Whole::kNo, &whole);
        }
        RemoveCopies(c);
        h.Report("tried " + std::to_string(tried) + ", " + std::to_string(reported) + " wrong");
    };
    const std::string report = run.Run();
    EXPECT_NE(report.find(", 0 wrong\n"), std::string::npos) << report;
    EXPECT_EQ(report.substr(0, 6), "tried ") << report;
}

// --- Damaged files through the start-up ------------------------------------

// A start-up that saves the saved values once (with what `more` sets on the
// controller); the bytes of that save, which puts display last, kept at
// `keepAs` before the game end saves them again in the other order.
std::string FirstSave(SaveRun& run, const std::string& keepAs, const std::function<void(CInstance*)>& more = {}) {
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        SetSavedValues(c);
        if (more) more(c);
        SaveNow(c);
        KeepBytes(c, keepAs);
    };
    EXPECT_EQ(run.Run(), "");
    return ReadFile(keepAs);
}

// Whether the start-up reads the file as a whole save: no copy of it is made.
bool ReadWhole(SaveRun& run) {
    for (const fs::path& p : run.Files(kDamaged)) fs::remove(p);
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame == 0) run.harness.Report(Controller() ? CopyLine(Controller(), "") : "no controller");
    };
    return run.Run() == "copies 0\n";
}

// The progress a save holds beyond the settings, as the controller has it.
std::string Progress(CInstance* c) {
    return "log " + ListText(var::log_unlocked_items) + ListText(var::log_unlocked_artefacts) +
           ListText(var::log_unlocked_abilities) + ListText(var::log_unlocked_weapons) +
           ListText(var::log_unlocked_characters) + " seed " + Global(var::seed) + " user " + Own(c, var::user_name) +
           " tutorial " + Global(var::tutorial) + " count " + ItemCount(c);
}
constexpr const char* kSavedProgress =
    "log [1,2][][4,7][0][299] seed 999999999 user \"Bird_of_the_marsh_who_sings_at_dawn\" tutorial 0 count 7";

// The head of the section each key of the game's stands under, as the
// golden file (a whole save) and the daily runs' record have them.
const std::map<std::string, std::string>& HomeSections() {
    static const std::map<std::string, std::string> homes = [] {
        std::map<std::string, std::string> h = {{"list", "[game]"}};
        const std::string golden = ReadFile(FixturePath("gamedata_golden.sav"));
        std::string section;
        for (size_t at = 0, end; (end = golden.find("\r\n", at)) != std::string::npos; at = end + 2) {
            const std::string line = golden.substr(at, end - at);
            if (line[0] == '[')
                section = line;
            else
                h[line.substr(0, line.find('='))] = section;
        }
        return h;
    }();
    return homes;
}

// What in a save's bytes is not a save's own: a NUL, a line not ended by CR
// LF (or a CR within one), a section that is none of the game's or that opens
// twice, a key with no name, the key `mine` (which no save writes), a key of
// the game's away from its own section or a key twice in its section;
// "clean" when there is none of it.
std::string NotASavesOwn(const std::string& bytes) {
    if (bytes.find('\0') != std::string::npos) return "a NUL";
    const std::vector<std::string> sections = {"[options]", "[game]", "[keys]", "[log]", "[other]"};
    std::vector<std::string> seen;  // heads, and keys with their section
    std::string section;
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) return "a line not ended: " + bytes.substr(at);
        const std::string line = bytes.substr(at, end - at);
        at = end + 2;
        if (line.find('\r') != std::string::npos) return "a CR in the line " + line;
        const bool head = std::find(sections.begin(), sections.end(), line) != sections.end();
        const size_t equals = line.find("=\"");
        if (!head && (equals == std::string::npos || equals == 0 || line.back() != '"' || line.rfind("mine=", 0) == 0))
            return "the line " + line;
        if (head) section = line;
        const auto home = HomeSections().find(line.substr(0, equals));
        if (!head && home != HomeSections().end() && home->second != section)
            return "away from " + home->second + ": " + section + line;
        const std::string entry = head ? line : section + line.substr(0, equals);
        if (std::find(seen.begin(), seen.end(), entry) != seen.end()) return "twice: " + entry;
        seen.push_back(entry);
    }
    return "clean";
}

// The bytes with every CR LF a CR alone, as an old editor writes line ends.
std::string CrLineEnds(const std::string& bytes) {
    std::string out;
    for (char ch : bytes)
        if (ch != '\n') out += ch;
    return out;
}

// The one save file below the save area; none, with a failure, when there
// is not exactly one.
fs::path OnlySave(SaveRun& run) {
    const std::vector<fs::path> saves = run.Files("gamedata.sav");
    EXPECT_EQ(saves.size(), 1u);
    return saves.size() == 1 ? saves[0] : fs::path();
}

// Puts `bytes` at the save `save` with no copy beside it, for a start-up that
// calls `atStart` on the controller in its first frame.
void StartFrom(SaveRun& run, const fs::path& save, const std::string& bytes,
               const std::function<void(CInstance*)>& atStart) {
    for (const fs::path& p : run.Files(kDamaged)) fs::remove(p);
    { std::ofstream(save, std::ios::binary | std::ios::trunc) << bytes; }
    AtFirstFrame(run, atStart);
}

// A saved file met by a real start-up, damaged each way a player's file was
// found: cut in its last line (display, the last key written), cut at a line
// end (its last line gone whole), with a NUL in the middle (in a counter of
// the collection log's), at the start of a key of the log's, in the line
// that opens section game (under which a key that is no key of the game's
// stands) or section log, or in the line end before or after a section's
// head; and each way an edited file may be: a key or a section twice (the
// later value wins, as the reader reads it), a line that is no key, a key
// with no name, a section head that lost its ']' or has more after it, a CR
// alone inside a line or ending every line (the last too), a number that is
// no number (which takes its default). Each is copied aside with its
// bytes, what can be trusted of it is loaded (the whole lines of a section
// whose head was lost in the sections their keys belong to, but the key that
// is not the game's), the console names the file and the copy, and the copy
// stays as it is after the next save, which writes what was loaded and
// nothing of the damage, each section and key once: a file read whole.
TEST(SaveFile, TheStartUpCopiesADamagedFileAsideAndReadsWhatItCan) {
    SaveRun run;
    const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
    const fs::path save = OnlySave(run);
    ASSERT_FALSE(save.empty());
    ASSERT_EQ(whole.substr(whole.size() - 20), "display=\"3.000000\"\r\n");
    std::string withNul = whole;
    withNul[withNul.size() / 2] = '\0';
    const size_t nulLine = whole.rfind('\n', whole.size() / 2) + 1;
    ASSERT_EQ(whole.compare(whole.rfind("\n[", nulLine) + 1, 6, "[log]\r"), 0) << whole.substr(nulLine, 40);
    std::string withMine = whole;
    ASSERT_NE(withMine.find("[game]\r\n"), std::string::npos);
    withMine.insert(withMine.find("[game]\r\n") + 8, "mine=\"1\"\r\n");
    const std::string settings = "display 3 sound 7 hearts 5 maps [\"A\",\"C\"] ";
    struct Case {
        const char* name;
        std::string bytes;
        std::string loaded;
    };
    const Case cases[] = {
        {"cut in its last line", whole.substr(0, whole.size() - 3),
         "display 0 sound 7 hearts 5 maps [\"A\",\"C\"] " + std::string(kSavedProgress)},
        {"cut at a line end", WithoutLastLine(whole),
         "display 0 sound 7 hearts 5 maps [\"A\",\"C\"] " + std::string(kSavedProgress)},
        {"a NUL", withNul, settings + kSavedProgress},
        {"a NUL that leaves a key of the log's no name", WithNul(whole, "boss_hits_5=", 0), settings + kSavedProgress},
        {"a NUL in the line that opens game", WithNul(withMine, "[game]", 3), settings + kSavedProgress},
        {"a NUL in the line that opens log", WithNul(whole, "[log]", 2), settings + kSavedProgress},
        {"a NUL in the line end before the line that opens game", WithNul(whole, "\r\n[game]", 1),
         settings + kSavedProgress},
        {"a NUL in the line end after the line that opens game", WithNul(withMine, "[game]\r\n", 7),
         settings + kSavedProgress},
        {"a key twice, the earlier value first", Replaced(whole, "[options]\r\n", "[options]\r\ndisplay=\"1.000000\"\r\n"),
         settings + kSavedProgress},
        {"a section twice", whole + "[options]\r\ndisplay=\"1.000000\"\r\n",
         "display 1 sound 7 hearts 5 maps [\"A\",\"C\"] " + std::string(kSavedProgress)},
        {"a line that is no key", Replaced(whole, "[game]\r\n", "[game]\r\nnot a key\r\n"), settings + kSavedProgress},
        {"a key with no name", Replaced(whole, "[log]\r\n", "[log]\r\n=\"MA==\"\r\n"), settings + kSavedProgress},
        {"a section head that lost its ]", Replaced(whole, "[game]\r\n", "[game\r\n"), settings + kSavedProgress},
        {"more after a section head", Replaced(whole, "[game]\r\n", "[game] hearts\r\n"), settings + kSavedProgress},
        {"a CR alone in a line", Replaced(whole, "hearts=\"5.000000\"\r\n", "hearts=\"5.000000\"\rnot a key\r\n"),
         settings + kSavedProgress},
        {"a number that is no number", Replaced(whole, "hearts=\"5.000000\"", "hearts=\"five\""),
         "display 3 sound 7 hearts 3 maps [\"A\",\"C\"] " + std::string(kSavedProgress)},
        {"line ends of a CR alone", CrLineEnds(whole), settings + kSavedProgress},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StartFrom(run, save, k.bytes, [&](CInstance* c) {
            run.harness.Report(Branch() + " display " + Global(var::menu_general_index, 0) + " sound " +
                               Global(var::menu_general_index, 3) + " hearts " + Global(var::settings_hearts) +
                               " maps " + ListText(var::maps_list) + " " + Progress(c) + " " + CopyLine(c, k.bytes));
            SetSeedUse(c);
            SaveNow(c);
            run.harness.Report("after the save " + CopyLine(c, k.bytes) + ", " + NotASavesOwn(ReadFile(SavePath(c))));
        });
        EXPECT_EQ(run.Run(), "file " + k.loaded + " copies 1 same\nafter the save copies 1 same, clean\n");
        const std::vector<fs::path> copies = run.Files(kDamaged);
        EXPECT_EQ(copies.size(), 1u);
        if (copies.size() != 1) continue;
        const std::string told = "The save file " + save.string() + " is damaged: a copy of it is kept as " +
                                 copies[0].string() + ", and what could be read of it is loaded\n";
        EXPECT_NE(run.harness.output.find(told), std::string::npos) << run.harness.output;
        EXPECT_TRUE(ReadWhole(run)) << ReadFile(save);
    }
}

// A binding whose name is none of the key table's, met by a real start-up:
// the file is damaged, so it is copied aside and the console names the
// binding; the binding takes its default key where no other binding holds
// it (the player sees its name), else it stays unbound. The name the game
// writes for an unbound key is its own and no damage. The next save writes
// what was loaded.
TEST(SaveFile, ABindingThatNamesNoKeyIsDamageAndTakesItsDefault) {
    SaveRun run;
    const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
    const fs::path save = OnlySave(run);
    ASSERT_FALSE(save.empty());
    ASSERT_NE(whole.find("\r\nup=\"Q\"\r\n"), std::string::npos);
    ASSERT_NE(whole.find("\r\ndown=\"S\"\r\n"), std::string::npos);
    const std::string lower = Replaced(whole, "\r\nup=\"Q\"", "\r\nup=\"q\"");
    struct Case {
        const char* name;
        std::string bytes;
        std::string seen;  // the binding's code and text, the copies, and up's line in the next save
        const char* told;  // the console's line on the binding, or none
    };
    const Case cases[] = {
        {"a lower-case name", lower, "up 87 \"W\" hearts 5 copies 1 same, next up=\"W\"",
         "The key binding up in the save file is \"q\", which names no key: it takes its default, W\n"},
        {"an empty name", Replaced(whole, "\r\nup=\"Q\"", "\r\nup=\"\""),
         "up 87 \"W\" hearts 5 copies 1 same, next up=\"W\"",
         "The key binding up in the save file is \"\", which names no key: it takes its default, W\n"},
        {"a name of no key whose default is another binding's", Replaced(lower, "\r\ndown=\"S\"", "\r\ndown=\"W\""),
         "up -1 \":(\" hearts 5 copies 1 same, next up=\":(\"",
         "The key binding up in the save file is \"q\", which names no key, and its default W is another "
         "binding's: it is left without a key\n"},
        {"the name the game writes for no key", Replaced(whole, "\r\nup=\"Q\"", "\r\nup=\":(\""),
         "up -1 \":(\" hearts 5 copies 0, next up=\":(\"", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StartFrom(run, save, k.bytes, [&](CInstance* c) {
            const std::string seen = "up " + Global(var::bind_key_up) + " " + Own(c, var::bind_text_up) + " hearts " +
                                     Global(var::settings_hearts) + " " + CopyLine(c, k.bytes);
            SaveNow(c);
            const std::string next = ReadFile(SavePath(c));
            const size_t at = next.find("\r\nup=");
            const std::string up =
                at == std::string::npos ? "no up" : next.substr(at + 2, next.find("\r\n", at + 2) - at - 2);
            run.harness.Report(seen + ", next " + up);
        });
        EXPECT_EQ(run.Run(), k.seen + "\n");
        const size_t told = run.harness.output.find("The key binding ");
        if (k.told)
            EXPECT_NE(run.harness.output.find(k.told), std::string::npos) << run.harness.output;
        else
            EXPECT_EQ(told, std::string::npos) << run.harness.output;
    }
}

// The bytes with the line of `key` (at a line start) moved to just after the
// head `head`.
std::string MovedUnder(const std::string& bytes, const std::string& key, const std::string& head) {
    std::string out = bytes;
    const size_t at = out.find("\r\n" + key + "=");
    if (at == std::string::npos) return out;
    const size_t end = out.find("\r\n", at + 2);
    const std::string line = out.substr(at + 2, end - at);
    out.erase(at + 2, end - at);
    return Replaced(out, head + "\r\n", head + "\r\n" + line);
}

// A line under a head, as a save holds it.
using HeadLine = std::pair<std::string, std::string>;

// The bytes with the value of the line of `key` (at a line start) `value`.
std::string WithValue(const std::string& bytes, const std::string& key, const std::string& value) {
    const size_t at = bytes.find("\r\n" + key + "=\"");
    if (at == std::string::npos) return bytes;
    const size_t from = at + 2 + key.size() + 2;
    return bytes.substr(0, from) + value + bytes.substr(bytes.find("\"\r\n", from));
}

// The bytes with a second line of `key` right after its own, holding `value`.
std::string WithLater(const std::string& bytes, const std::string& key, const std::string& value) {
    const size_t at = bytes.find("\r\n" + key + "=");
    if (at == std::string::npos) return bytes;
    const size_t end = bytes.find("\r\n", at + 2) + 2;
    return bytes.substr(0, end) + key + "=\"" + value + "\"\r\n" + bytes.substr(end);
}

// The keys without `less`.
std::set<std::string> Less(std::set<std::string> keys, std::initializer_list<std::string> less) {
    for (const std::string& k : less) keys.erase(k);
    return keys;
}

// The bytes of a save without the lines `lines`, and without a head left
// with none; `missing` gets those of them that are not there.
std::string WithoutLines(const std::string& bytes, const std::vector<HeadLine>& lines, std::vector<HeadLine>& missing) {
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
    for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string line = bytes.substr(at, end - at);
        if (line[0] == '[' || sections.empty())
            sections.push_back({line[0] == '[' ? line : "", {}});
        if (line[0] != '[') sections.back().second.push_back(line);
    }
    missing.clear();
    for (const HeadLine& l : lines) {
        bool found = false;
        for (auto& [head, under] : sections) {
            const auto place = std::find(under.begin(), under.end(), l.second);
            if (head != l.first || place == under.end()) continue;
            under.erase(place);
            found = true;
            break;
        }
        if (!found) missing.push_back(l);
    }
    std::string out;
    for (const auto& [head, under] : sections) {
        if (under.empty()) continue;
        if (!head.empty()) out += head + "\r\n";
        for (const std::string& l : under) out += l + "\r\n";
    }
    return out;
}

// A table's report: no row wrong, and what each "told " line says on the
// console.
void ExpectRowsAndTold(const std::string& report, const std::string& output) {
    EXPECT_NE(report.find(" rows, 0 wrong\n"), std::string::npos) << report;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("told ", 0) != 0) continue;
        EXPECT_NE(output.find(line.substr(5)), std::string::npos) << line << "\n" << output;
    }
}

// A save with progress in every section (the settings, the tournament's and
// the run's values, the unlocks, seed, user name, tutorial flag, a rebound
// key, and every counter of the collection log and every general statistic
// unlike its default), the game's first save, damaged each way that loses or
// moves whole lines: cut at each of its line ends, a head of each of its five
// sections misspelt by one bit, a key under another of the game's sections,
// its final line feed or its whole last line end lost (the last line whole
// by its closing quote, but not with its value unquoted), every line end a
// CR alone, a key under both its own head and a foreign or another of the
// game's, before it and after it, a key given twice with a later value its
// check refuses (or both values taken, or neither), a binding that names no
// key (which loads its default), a number that is no number, alone or after
// a good one, a key again under a name the reader ends before blanks and
// comment marks; and keys that are not the game's beside such damage, after
// a line with a NUL or one that is no key, under a head of their own that
// also held a key of the game's, or under a misspelt head, with an empty or
// comment value, after a head that lost its '[', with both quote kinds in
// their value, or enough of them to fill a file up to the most a start reads.
// Each loads, on the controller of a running game, every key whose line is
// whole with its saved value and every other key with its default (from no
// file when no key line is whole), and is copied aside with its bytes; the
// next save keeps the copy, holds every key of the game's in its own
// section, each once, keys that are not the game's under the head they
// stood under (where that is known; but those it must leave out to stay
// within what a start reads, which the console names), and nothing of the
// damage, and loads the same again; the save after it still holds those
// keys. The console names each number that is no number.
TEST(SaveFile, ADamagedSaveLoadsTheSavedValueOfEveryKeyWhoseLineIsWhole) {
    SaveRun run;
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        const Loads loads{c, Capture(c)};
        const std::string valid = SaveWithProgress(c);
        const Expected expected = ExpectedOf(loads, valid);
        for (const Seen& s : expected.saved)
            if (s.key.rfind("stat_", 0) == 0 && s.value == "0") return run.harness.Report("no progress in other");
        const std::vector<KeyLine> lines = KeyLines(valid);
        const std::set<std::string> every = WholeKeys(lines, [](const KeyLine&) { return true; });
        struct Row {
            std::string name;
            std::string bytes;
            std::set<std::string> whole;  // the keys whose lines are whole
            std::vector<HeadLine> kept;   // lines of keys not the game's that the next save keeps
            std::vector<std::string> told = {};  // what the console says of it
            bool mayLack = false;                // the next save may leave out lines of `kept`, naming them
        };
        std::vector<Row> rows;
        for (size_t n = 0; n + 1 < valid.size(); ++n)
            if (valid[n] == '\n')
                rows.push_back({"cut after line " + std::to_string(rows.size() + 1), valid.substr(0, n + 1),
                                WholeKeys(lines, [n](const KeyLine& l) { return l.cr < n; }), {}});
        for (const char* head : {"[options]", "[game]", "[keys]", "[log]", "[other]"}) {
            std::string misspelt = head;
            misspelt[2] ^= 2;  // [game] as [gcme]
            rows.push_back(
                {std::string("the head ") + head + " as " + misspelt, Replaced(valid, head, misspelt), every, {}});
        }
        rows.push_back({"seed under [options]", MovedUnder(valid, "seed", "[options]"), every, {}});
        rows.push_back({"up under [game]", MovedUnder(valid, "up", "[game]"), every, {}});
        rows.push_back({"item_count_0 under [other]", MovedUnder(valid, "item_count_0", "[other]"), every, {}});
        const std::string lostFeed = valid.substr(0, valid.size() - 1);
        rows.push_back({"the final line feed lost", lostFeed, every, {}});
        rows.push_back({"every line end a CR alone", CrLineEnds(valid), every, {}});
        const std::string otherHearts = "hearts=\"2.000000\"\r\n";
        rows.push_back({"hearts under a foreign head after its own", valid + "[gcme]\r\n" + otherHearts, every, {}});
        rows.push_back({"hearts under a foreign head before its own", "[gcme]\r\n" + otherHearts + valid, every, {}});
        rows.push_back({"hearts under [options] after its own",
                        Replaced(valid, "[options]\r\n", "[options]\r\n" + otherHearts), every, {}});
        rows.push_back({"hearts under [keys] before its own", Replaced(valid, "[keys]\r\n", "[keys]\r\n" + otherHearts),
                        every, {}});
        const std::string mine = "mine=\"1\"";
        rows.push_back({"a section of another's beside the damage", "[extra]\r\n" + mine + "\r\n" + lostFeed, every,
                        {{"[extra]", mine}}});
        rows.push_back({"a key not the game's under [game] beside the damage",
                        Replaced(lostFeed, "[game]\r\n", "[game]\r\n" + mine + "\r\n"), every, {{"[game]", mine}}});
        rows.push_back({"a key not the game's under [game] as [gcme]",
                        Replaced(valid, "[game]\r\n", "[gcme]\r\n" + mine + "\r\n"), every, {{"[gcme]", mine}}});
        // The last line whole but for its line end: its quoted value is closed.
        rows.push_back({"the last line's line end lost", valid.substr(0, valid.size() - 2), every, {}});
        {
            const KeyLine& last = lines.back();
            const std::string unquoted = valid.substr(last.from, last.cr - last.from);
            rows.push_back({"an unquoted value ending the file",
                            valid.substr(0, last.from) + Replaced(Replaced(unquoted, "\"", ""), "\"", ""),
                            Less(every, {last.key}), {}});
        }
        // A key given twice: the later line's value one its key's check refuses.
        rows.push_back(
            {"hearts twice, the later out of its range", WithLater(valid, "hearts", "99.000000"), every, {}});
        rows.push_back({"seed twice, the later no run seed", WithLater(valid, "seed", "-5"), every, {}});
        rows.push_back({"up twice, the later empty", WithLater(valid, "up", ""), every, {}});
        rows.push_back({"a counter twice, the later no number", WithLater(valid, "item_count_0", "IQ=="), every, {}});
        rows.push_back(
            {"a list twice, the later no list", WithLater(valid, "unlocked_2", "bm90IGEgbGlzdA=="), every, {}});
        rows.push_back({"challenges twice, the later no map", WithLater(valid, "challenges", "ISEhIQ=="), every, {}});
        rows.push_back({"hearts twice, both usable",
                        WithLater(Replaced(valid, "hearts=\"5.", "hearts=\"2."), "hearts", "5.000000"), every, {}});
        rows.push_back({"hearts twice, neither usable",
                        WithLater(Replaced(valid, "hearts=\"5.", "hearts=\"7."), "hearts", "99.000000"),
                        Less(every, {"hearts"}), {}});
        // A binding that names no key of the key table's: damage, and the binding's default.
        rows.push_back(
            {"up a name of no key", Replaced(valid, "\r\nup=\"Q\"", "\r\nup=\"q\""), Less(every, {"up"}), {}});
        rows.push_back({"up empty", Replaced(valid, "\r\nup=\"Q\"", "\r\nup=\"\""), Less(every, {"up"}), {}});
        // Keys that are not the game's stay under the head they stood under.
        const std::string nulLine = std::string("x\0y", 3) + "\r\n";
        rows.push_back({"a key not the game's after a line with a NUL", "[extra]\r\n" + nulLine + mine + "\r\n" + valid,
                        every, {{"[extra]", mine}}});
        rows.push_back({"a key not the game's after a line that is no key",
                        "[extra]\r\nnot a key\r\n" + mine + "\r\n" + valid, every, {{"[extra]", mine}}});
        rows.push_back({"a key not the game's under [game] after a line with a NUL",
                        Replaced(valid, "[game]\r\n", "[game]\r\n" + nulLine + mine + "\r\n"), every,
                        {{"[game]", mine}}});
        rows.push_back({"a section of its own with a key named as one of the game's",
                        "[extra]\r\n" + mine + "\r\n" + otherHearts + valid, every, {{"[extra]", mine}}});
        rows.push_back({"a key not the game's after a head with a NUL",
                        "[ex" + std::string(1, '\0') + "ra]\r\n" + mine + "\r\n" + valid, every, {}});
        // A number key's value is used only when its whole text reads as a
        // number: a later one that does not loses to the earlier, and one
        // alone is damage and takes its key's default.
        rows.push_back({"hearts twice, the later empty", WithLater(valid, "hearts", ""), every, {}});
        rows.push_back({"display twice, the later a blank", WithLater(valid, "display", " "), every, {}});
        rows.push_back({"seed twice, the later no number", WithLater(valid, "seed", "abc"), every, {}});
        rows.push_back({"difficulty twice, the later a number and more", WithLater(valid, "difficulty", "1x"), every,
                        {}});
        const auto noNumber = [](const char* key, const char* text, const char* instead) {
            return std::string("The key ") + key + " in the save file holds \"" + text +
                   "\", which is no number: " + instead;
        };
        rows.push_back({"hearts empty", Replaced(valid, "hearts=\"5.000000\"", "hearts=\"\""), Less(every, {"hearts"}),
                        {}, {noNumber("hearts", "", "it takes its default, 3")}});
        rows.push_back({"sound a blank", Replaced(valid, "sound=\"7.000000\"", "sound=\" \""), Less(every, {"sound"}),
                        {}, {noNumber("sound", " ", "it takes its default, 20")}});
        rows.push_back({"seed no number", Replaced(valid, "seed=\"999999999\"", "seed=\"abc\""), Less(every, {"seed"}),
                        {}, {noNumber("seed", "abc", "it takes a fresh seed")}});
        rows.push_back({"difficulty a number and more", Replaced(valid, "difficulty=\"2.000000\"", "difficulty=\"5x\""),
                        Less(every, {"difficulty"}), {}, {noNumber("difficulty", "5x", "it takes its default, 1")}});
        // A key's name is the one the reader reads: blanks and comment marks
        // before its '=' are no part of it, so hearts stands twice.
        rows.push_back({"hearts again, its name ended by #",
                        Replaced(valid, "hearts=\"5.000000\"\r\n", "hearts=\"2.000000\"\r\nhearts#=\"5.000000\"\r\n"),
                        every, {}});
        rows.push_back({"hearts again, its name ended by a blank and ;",
                        Replaced(valid, "hearts=\"5.000000\"\r\n", "hearts=\"2.000000\"\r\nhearts ;=\"5.000000\"\r\n"),
                        every, {}});
        // What the reader drops or reads otherwise is damage, and only the
        // copy keeps it: a key with nothing but a blank or a comment after
        // its '=', or a key after a head that lost its '['.
        rows.push_back({"a key not the game's with an empty value",
                        Replaced(valid, "[game]\r\n", "[game]\r\nmine=\r\n"), every, {}});
        rows.push_back({"a key not the game's with a comment for its value",
                        Replaced(valid, "[game]\r\n", "[game]\r\nmine= ;c\r\n"), every, {}});
        rows.push_back({"a key not the game's after a head that lost its [",
                        Replaced(valid, "[game]\r\n", "[game]\r\nmods]\r\n" + mine + "\r\n"), every, {}});
        // A value with both quote kinds, which stands without quotes, is
        // written so and reads back the same.
        const std::string bothQuotes = "theirs=it's \"me\"";
        rows.push_back({"a value not the game's with both quote kinds", "[extra]\r\n" + bothQuotes + "\r\n" + lostFeed,
                        every, {{"[extra]", bothQuotes}}});
        // A file just under the most a start reads, of keys that are not the
        // game's and one of the game's: the next save, with every key of the
        // game's, leaves out what does not fit (here the last keys) and the
        // console names it; the copy keeps it.
        {
            const std::string filler(1000, 'x');
            const auto key = [](int32_t n) {
                char text[16];
                std::snprintf(text, sizeof text, "k%04d", n);
                return std::string(text);
            };
            const auto line = [&](int32_t n) { return key(n) + "=\"" + filler + "\""; };
            std::string big = "[game]\r\nhearts=\"5.000000\"\r\n[mods]\r\n";
            int32_t n = 0;
            while (big.size() + line(n).size() + 2 < 4u * 1024 * 1024 - 64) big += line(n++) + "\r\n";
            std::vector<HeadLine> all;
            for (int32_t k = 0; k < n; ++k) all.push_back({"[mods]", line(k)});
            rows.push_back({"just under the most a start reads, with one key of the game's", big, {"hearts"}, all,
                            {" bytes, more than the 4194304 a start reads: it is saved without the keys that are not "
                             "the game's [mods] k"},
                            true});
        }
        // A head with no name is damage: the keys of the game's after it go
        // to their own sections, and only the copy keeps the others.
        rows.push_back({"a head with no name", Replaced(valid, "[game]\r\n", "[]\r\n" + mine + "\r\n"), every, {}});
        // A number is decimal: a hexadecimal text is no number, alone (its
        // key's default) or after a good one (which wins).
        rows.push_back({"music hexadecimal", WithValue(valid, "music", "0x10"), Less(every, {"music"}), {},
                        {noNumber("music", "0x10", "it takes its default, 12")}});
        rows.push_back({"hearts a hexadecimal fraction", WithValue(valid, "hearts", "0x1p1"), Less(every, {"hearts"}),
                        {}, {noNumber("hearts", "0x1p1", "it takes its default, 3")}});
        rows.push_back({"seed twice, the later hexadecimal", WithLater(valid, "seed", "0x10"), every, {}});
        // A counter or statistic is used only when its decoded text is a
        // finite number (or "NaN"): any other takes its default, 0, and the
        // console names the key; of two lines, the later usable one wins.
        {
            const std::string digits(10000, '9');
            for (const std::string& text : {std::string("abc"), std::string(), std::string(" "), std::string("nan"),
                                            std::string("0x10"), std::string("5x"), std::string("1e999"), digits}) {
                const std::string stored = Encoded(c, text);
                const auto shown = [](const std::string& t) {
                    return t.size() <= 64 ? t : t.substr(0, 64) + "... (" + std::to_string(t.size()) + " bytes)";
                };
                rows.push_back({"stat_3 holding \"" + shown(text) + "\"", WithValue(valid, "stat_3", stored),
                                Less(every, {"stat_3"}),
                                {},
                                {"The key stat_3 in the save file holds \"" + shown(stored) + "\" (\"" + shown(text) +
                                 "\" decoded), which is no number: it takes its default, 0"}});
            }
            rows.push_back({"stat_3 twice, the later too large", WithLater(valid, "stat_3", Encoded(c, "1e999")),
                            every, {}});
            rows.push_back({"item_count_0 twice, the later a number and more",
                            WithLater(valid, "item_count_0", Encoded(c, "5x")), every, {}});
        }
        // Each row that goes wrong, with the first thing wrong and how many more.
        int32_t wrongRows = 0, faults = 0;
        std::string first;
        const auto fail = [&](const std::string& line) {
            if (faults++ == 0) first = line;
        };
        for (const Row& r : rows) {
            const std::vector<Seen> loaded = loads.Of(&r.bytes);
            for (const std::string& w : Faults(loaded, expected, r.whole)) fail(w);
            if (CopyLine(c, r.bytes) != "copies 1 same") fail(CopyLine(c, r.bytes));
            CompleteCreation(c);
            SaveNow(c);
            std::vector<HeadLine> missing, lacked;
            const std::string next = WithoutLines(ReadFile(SavePath(c)), r.kept, missing);
            for (const HeadLine& m : missing) {
                if (!r.mayLack) fail("the next save lacks " + m.first + m.second);
                // Each key left out is named on the console.
                if (r.mayLack) run.harness.Report("told " + m.first + " " + m.second.substr(0, m.second.find('=')));
            }
            if (r.mayLack && missing.empty()) fail("the next save left out nothing");
            if (NotASavesOwn(next) != "clean") fail("the next save holds " + NotASavesOwn(next));
            Restore(c, loads.creation);
            const std::vector<Seen> again = State(c, Load(c));
            if (Branch() != "file") fail("the next save read as " + Branch());
            if (CopyLine(c, r.bytes) != "copies 1 same") fail("the next save read: " + CopyLine(c, r.bytes));
            for (size_t i = 0; i < again.size(); ++i)
                if (again[i].value != loaded[i].value && !(again[i].key == "iddf" && loaded[i].value == "0"))
                    fail("the next save gives " + again[i].key + " " + again[i].value + " for " + loaded[i].value);
            // And the save after it.
            CompleteCreation(c);
            SaveNow(c);
            WithoutLines(ReadFile(SavePath(c)), r.kept, lacked);
            if (lacked != missing) fail("the save after the next lacks " + std::to_string(lacked.size()) + " lines");
            if (faults == 0) continue;
            ++wrongRows;
            run.harness.Report(r.name + ": " + first +
                               (faults > 1 ? " and " + std::to_string(faults - 1) + " more" : ""));
            faults = 0;
        }
        RemoveCopies(c);
        run.harness.Report(std::to_string(rows.size()) + " rows, " + std::to_string(wrongRows) + " wrong");
        // What the console must have said, for the test to look for in its output.
        for (const Row& r : rows)
            for (const std::string& t : r.told) run.harness.Report("told " + t);
    };
    ExpectRowsAndTold(run.Run(), run.harness.output);
}

// --- A file changed while the game runs ------------------------------------

// A save file that the start read whole, changed while the game runs (by an
// editor, a mod tool, a copy from elsewhere), met by a save, which reads it
// as a start does: lines appended that the reader would join into a head's
// or a key's name or cut, lines appended that are whole, a file cut at a line
// end, emptied or no save at all, a counter or a number that is no number, a
// head with no name, a symbolic link in its place, a file larger than any
// save. A damaged file is kept as a copy first, with its bytes, and the
// console names the file and the copy; a link is named and replaced, the
// large file set aside whole. The save holds every key of the game's in its
// own section, each once, and of the keys that are not the game's those
// whose lines were whole, under the head they stood under, and nothing of
// the damage; the next start reads it whole (no new copy) with the run's
// values.
TEST(SaveFile, ASaveReadsAFileChangedWhileTheGameRunsAsAStartReadsIt) {
    SaveRun run;
    AtFirstFrame(run, [&](CInstance* c) {
        const Loads loads{c, Capture(c)};
        const std::string valid = SaveWithProgress(c);
        const fs::path path = SavePath(c);
        const std::string target = path.parent_path().string() + "/elsewhere.sav";
        enum class Copy { kNone, kSame, kMoved };
        const std::string changed = " changed while the game ran and is damaged: a copy of it is kept as ";
        const std::string keeps = changed + "%c, and the save keeps what could be read of it";
        const std::string nothing =
            changed + "%c; nothing in it could be read, so the save writes only the game's values";
        constexpr uintmax_t kLarge = 4 * 1024 * 1024 + 1;
        struct Row {
            std::string name;
            std::string bytes;  // what the file holds after the change
            Copy copy;
            std::vector<HeadLine> kept;  // lines of keys not the game's the save keeps
            std::string told;            // what the console says after "The save file <path>" (%c the copy)
            std::function<void()> change = {};  // a change other than writing `bytes`
            std::string start = {};             // the file the start read, when not the whole save
        };
        const std::string cut = WithoutLastLine(valid);
        const std::vector<Row> rows = {
            {"a head and a key name that would span lines, appended",
             valid + "[mods2\r\nmine2=\"2\"\r\n[mods3]\r\nmine3=\"3\"\r\nempty=\r\nmine4=\"4", Copy::kSame,
             {{"[mods3]", "mine3=\"3\""}}, keeps},
            {"a line without = before a key, appended", valid + "[mods]\r\nnote without eq\r\nmine5=\"5\"\r\n",
             Copy::kSame, {{"[mods]", "mine5=\"5\""}}, keeps},
            {"a section of another's, appended whole", valid + "[mods]\r\nmine=\"1\"\r\n", Copy::kNone,
             {{"[mods]", "mine=\"1\""}}, ""},
            {"cut at a line end", cut, Copy::kSame, {}, keeps},
            {"a NUL in a line", WithNul(valid, "sound=\"7", 8), Copy::kSame, {}, keeps},
            {"emptied", "", Copy::kSame, {}, nothing},
            {"no save", "hello\r\nworld\r\n", Copy::kSame, {}, nothing},
            {"a statistic that is no number", WithValue(valid, "stat_3", Encoded(c, "abc")), Copy::kSame, {}, keeps},
            {"a number in hexadecimal", WithValue(valid, "music", "0x10"), Copy::kSame, {}, keeps},
            {"a head with no name, appended with a key", valid + "[]\r\nmine=\"1\"\r\n", Copy::kSame, {}, keeps},
            {"a symbolic link in its place", "", Copy::kNone, {},
             " is a symbolic link, which the game does not follow: what it points to was not read, and the save "
             "puts a file of its own in the link's place",
             [&] {
                 std::ofstream(target, std::ios::binary | std::ios::trunc) << valid;
                 fs::remove(path);
                 fs::create_symlink(target, path);
             }},
            {"larger than any save", "", Copy::kMoved, {},
             " is " + std::to_string(kLarge) + " bytes, more than any save holds: it is set aside as %c, and the save "
                                               "puts a file of its own in its place",
             [&] {
                 fs::resize_file(path, 0);
                 fs::resize_file(path, kLarge);
             }},
            // The start read a damaged file (and kept its copy): while the
            // file holds what the start read, the save starts from what was
            // loaded; a change to it is met as any other.
            {"a damaged start, the file left as it was", cut, Copy::kNone, {}, "", {}, cut},
            {"a damaged start, a section of another's appended", cut + "[mods]\r\nmine=\"1\"\r\n", Copy::kSame,
             {{"[mods]", "mine=\"1\""}}, keeps, {}, cut},
        };
        int32_t wrong = 0;
        for (const Row& r : rows) {
            std::vector<std::string> faults;
            const std::string& start = r.start.empty() ? valid : r.start;
            const std::vector<Seen> loaded = loads.Of(&start);
            const size_t atStart = r.start.empty() ? 0 : 1;
            if (Branch() != "file" || DamagedCopies(c).size() != atStart) faults.push_back("the start read " + Branch());
            const std::vector<fs::path> startCopies = DamagedCopies(c);
            CompleteCreation(c);
            if (r.change)
                r.change();
            else
                std::ofstream(path, std::ios::binary | std::ios::trunc) << r.bytes;
            SaveNow(c);
            // The copies this save made.
            std::vector<fs::path> copies;
            for (const fs::path& p : DamagedCopies(c))
                if (std::find(startCopies.begin(), startCopies.end(), p) == startCopies.end()) copies.push_back(p);
            const size_t count = atStart + (r.copy == Copy::kNone ? 0 : 1);
            if (copies.size() + atStart != count) faults.push_back(std::to_string(copies.size()) + " copies");
            if (r.copy == Copy::kSame && copies.size() == 1 && ReadFile(copies[0]) != r.bytes)
                faults.push_back("the copy is not the changed file");
            if (r.copy == Copy::kMoved && copies.size() == 1 && fs::file_size(copies[0]) != kLarge)
                faults.push_back("the copy is not the large file");
            if (r.change && fs::exists(target) && ReadFile(target) != valid) faults.push_back("the link's target changed");
            if (!fs::is_regular_file(fs::symlink_status(path))) faults.push_back("no file of the save's own");
            std::vector<HeadLine> missing;
            const std::string next = WithoutLines(ReadFile(path), r.kept, missing);
            for (const HeadLine& m : missing) faults.push_back("the save lacks " + m.first + m.second);
            if (NotASavesOwn(next) != "clean") faults.push_back("the save holds " + NotASavesOwn(next));
            if (!r.told.empty()) {
                std::string told = "The save file " + path.string() + r.told;
                if (const size_t at = told.find("%c"); at != std::string::npos)
                    told.replace(at, 2, copies.size() == 1 ? copies[0].string() : "?");
                run.harness.Report("told " + told);
            }
            // The next start: the file whole, with the run's values.
            Restore(c, loads.creation);
            const std::vector<Seen> again = State(c, Load(c));
            if (Branch() != "file") faults.push_back("the next start read " + Branch());
            if (DamagedCopies(c).size() != count) faults.push_back("the next start made a copy");
            for (size_t i = 0; i < again.size(); ++i)
                if (again[i].value != loaded[i].value)
                    faults.push_back("the next start gives " + again[i].key + " " + again[i].value + " for " +
                                     loaded[i].value);
            std::error_code ignored;
            fs::remove(target, ignored);
            if (faults.empty()) continue;
            ++wrong;
            run.harness.Report(r.name + ": " + faults[0] +
                               (faults.size() > 1 ? " and " + std::to_string(faults.size() - 1) + " more" : ""));
        }
        RemoveCopies(c);
        run.harness.Report(std::to_string(rows.size()) + " rows, " + std::to_string(wrong) + " wrong");
    });
    ExpectRowsAndTold(run.Run(), run.harness.output);
}

// A statistic and a counter whose stored texts are exactly "NaN" (what the
// game writes for no number) load as no number, and no number reaches an
// unlock's bound: the start's unlock rules open neither the weapon that
// statistic 3 earns at 20 nor the item 200 kills of enemy 1 earn, and the
// save lists nothing more.
TEST(SaveFile, ACountThatIsNoNumberUnlocksNothing) {
    SaveRun run;
    const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
    const fs::path save = OnlySave(run);
    ASSERT_FALSE(save.empty());
    const std::string bytes = WithValue(WithValue(whole, "stat_3", "TmFO"), "enm_kills_1", "TmFO");
    ASSERT_NE(bytes.find("\r\nenm_kills_1=\"TmFO\"\r\n"), std::string::npos);
    const auto line = [](const std::string& file, const std::string& key) {
        const size_t at = file.find("\r\n" + key + "=");
        return at == std::string::npos ? std::string() : file.substr(at + 2, file.find("\r\n", at + 2) - at - 2);
    };
    StartFrom(run, save, bytes, [&](CInstance* c) {
        run.harness.Report(CopyLine(c, "") + " stat " + Num(script::Get(c, var::other_stat, 3)) + " kills " +
                           Num(script::Get(c, var::col_enm, script::Element(1, 1))) + " weapons " +
                           ListText(var::log_unlocked_weapons) + " items " + ListText(var::log_unlocked_items) +
                           " locked " + Cell(3, 42) + " " + Cell(0, 57));
        SaveNow(c);
        const std::string saved = ReadFile(SavePath(c));
        for (const char* key : {"unlocked_0", "unlocked_3", "stat_3", "enm_kills_1"})
            if (line(saved, key) != line(bytes, key)) run.harness.Report(line(saved, key) + " saved for " + line(bytes, key));
    });
    EXPECT_EQ(run.Run(), "copies 0 stat nan kills nan weapons [0] items [1,2] locked 1 1\n");
}

// A file changed while the game runs into a damaged one, whose copy cannot
// be written when a save meets it: that save writes nothing, so the file
// stays as it is, and the console says why; the next save, which can keep
// the copy, saves the game.
TEST(SaveFile, ASaveThatCannotCopyAFileChangedWhileTheGameRunsLeavesItAsItIs) {
    SaveRun run;
    const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
    const fs::path save = OnlySave(run);
    ASSERT_FALSE(save.empty());
    const std::string cut = WithoutLastLine(whole);
    StartFrom(run, save, whole, [&](CInstance* c) {
        std::ofstream(SavePath(c), std::ios::binary | std::ios::trunc) << cut;
        // Every file the save area would take fails as it is written: the copy first.
        const SaveWriteStepHook before = LoadSave_SetBeforeCommitHook([] { return false; });
        SaveNow(c);
        LoadSave_SetBeforeCommitHook(before);
        run.harness.Report(std::string(ReadFile(SavePath(c)) == cut ? "the file as it was" : "the file changed") +
                           ", " + CopyLine(c, cut));
        SaveNow(c);
        run.harness.Report(CopyLine(c, cut) + ", " + NotASavesOwn(ReadFile(SavePath(c))));
    });
    EXPECT_EQ(run.Run(), "the file as it was, copies 0\ncopies 1 same, clean\n");
    const std::string told = "The save file " + save.string() +
                             " changed while the game ran and is damaged, and no copy of it could be kept in " +
                             save.parent_path().string() + "/: this save does not replace it\nUnable to save the game to " +
                             save.string() + ": the file there stays as it was\n";
    EXPECT_NE(run.harness.output.find(told), std::string::npos) << run.harness.output;
}

// The game's own runner program of the build, beside its data file.
std::string RunnerProgram() {
    const std::string data = gametest::GeneratedDataFile();
    return data.substr(0, data.rfind('/')) + "/runner";
}

// Waits for an event of the inotify queue `queue` with `mask`, at most
// `seconds` (a bound, so a runner that never gets there fails the test).
bool AwaitEvent(int queue, uint32_t mask, int seconds) {
    alignas(inotify_event) char buffer[4096];
    for (int waited = 0; waited < seconds * 10;) {
        pollfd p{queue, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            ++waited;
            continue;
        }
        const ssize_t n = ::read(queue, buffer, sizeof buffer);
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->mask & mask) return true;
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    return false;
}

// The exit status of `pid` once it ends, at most `seconds` from now; it is
// killed after that (-1).
int AwaitExit(pid_t pid, int seconds) {
    int status = 0;
    for (int i = 0; i < seconds * 100; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

// Makes this process (a run's child) meet the files' permissions as any user
// does: the superuser's overrides of them are dropped, so a file it may not
// read does not open. False when they could not be dropped.
bool MeetPermissions() {
    if (::geteuid() != 0) return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    // From the permitted set too, which the permission checks of access() use.
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        data[cap / 32].effective &= ~(1u << (cap % 32));
        data[cap / 32].permitted &= ~(1u << (cap % 32));
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Starts the game's own runner on the generated game, headless, its console
// in `out`. With `asAnyUser` it meets the files' permissions as any user does:
// a superuser's overrides of them are dropped for good (from the bounding set
// too, so its exec does not give them back); it exits with 126 at once when
// they could not be.
pid_t StartRunner(const std::string& out, bool asAnyUser) {
    const std::string runner = RunnerProgram(), game = gametest::GeneratedDataFile();
    char* argv[] = {const_cast<char*>(runner.c_str()), const_cast<char*>("-game"), const_cast<char*>(game.c_str()),
                    const_cast<char*>("-headless"), nullptr};
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) ::_exit(127);
    if (asAnyUser && ::geteuid() == 0) {
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) ::_exit(126);
        if (!MeetPermissions()) ::_exit(126);
    }
    ::execve(runner.c_str(), argv, environ);
    ::_exit(127);
}

// How a run of the runner ended.
struct RunnerEnd {
    bool read = false;  // the start read its save
    int code = -1;      // the exit status; -1 when it did not end by itself
    std::string output;
};

// The case as a player meets it, through the game's own runner program: the
// game starts on the save `save`; once it has read it (it closes the file it
// only read: an inotify event, no fixed time), `change` is made to the save
// area, as an editor, a mod tool or another program might; then the game is
// told to quit (TERM), and its end saves.
RunnerEnd ChangeWhileTheRunnerRuns(SaveRun& run, const fs::path& save, const std::function<void()>& change,
                                   bool asAnyUser = false) {
    RunnerEnd end;
    const int queue = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (queue < 0 || ::inotify_add_watch(queue, save.c_str(), IN_CLOSE_NOWRITE) < 0) {
        ADD_FAILURE() << "no inotify watch on " << save;
        return end;
    }
    const std::string out = run.folder + "/out.txt";
    const pid_t pid = StartRunner(out, asAnyUser);
    if (pid < 0) {
        ::close(queue);
        ADD_FAILURE() << "the runner did not start";
        return end;
    }
    end.read = AwaitEvent(queue, IN_CLOSE_NOWRITE, 120);
    ::close(queue);
    if (end.read) change();
    ::kill(pid, SIGTERM);
    end.code = AwaitExit(pid, 120);
    end.output = ReadFile(out);
    if (end.code == 126) end.output = "the permissions' overrides stay\n" + end.output;
    return end;
}

// The runner, as above: the start read the save, and the end's save ran.
void ExpectSavedAtTheEnd(const RunnerEnd& end) {
    EXPECT_TRUE(end.read) << "the runner never read its save\n" << end.output;
    EXPECT_EQ(end.code, 128 + SIGTERM) << end.output;
}

// Lines that the reader would join into a head's name and a key's, or cut,
// appended to the save while the runner runs. The console names the damaged
// file and its copy, which holds the changed bytes; the save holds the whole
// lines' key that is not the game's under its head and nothing of the damage;
// the next start reads it whole, with the saved values, and makes no copy.
TEST(SaveFile, AFileChangedWhileTheRunnerRunsIsKeptAsACopyAndSavedWhole) {
    SaveRun run;
    FirstSave(run, run.folder + "/first_save_bytes");
    const fs::path save = OnlySave(run);
    ASSERT_FALSE(save.empty());
    const std::string before = ReadFile(save);
    const std::string appended = "[mods2\r\nmine2=\"2\"\r\n[mods3]\r\nmine3=\"3\"\r\nempty=\r\nmine4=\"4";
    const RunnerEnd end =
        ChangeWhileTheRunnerRuns(run, save, [&] { std::ofstream(save, std::ios::binary | std::ios::app) << appended; });
    ASSERT_TRUE(end.read) << "the runner never read its save\n" << end.output;
    ExpectSavedAtTheEnd(end);
    const std::string& output = end.output;
    const std::vector<fs::path> copies = run.Files(kDamaged);
    ASSERT_EQ(copies.size(), 1u) << output;
    EXPECT_EQ(ReadFile(copies[0]), before + appended);
    EXPECT_NE(output.find("The save file " + save.string() + " changed while the game ran and is damaged: a copy of it "
                          "is kept as " + copies[0].string() + ", and the save keeps what could be read of it\n"),
              std::string::npos)
        << output;
    std::vector<HeadLine> missing;
    const std::string saved = ReadFile(save);
    EXPECT_EQ(NotASavesOwn(WithoutLines(saved, {{"[mods3]", "mine3=\"3\""}}, missing)), "clean") << saved;
    EXPECT_TRUE(missing.empty()) << saved;
    // The next start.
    AtFirstFrame(run, [&](CInstance* c) {
        run.harness.Report(CopyLine(c, before + appended) + " " + Branch() + " hearts " +
                           Global(var::settings_hearts) + " " + Progress(c));
    });
    EXPECT_EQ(run.Run(), "copies 1 same file hearts 5 " + std::string(kSavedProgress) + "\n");
    EXPECT_EQ(run.harness.output.find("is damaged"), std::string::npos) << run.harness.output;
}

// The days played that the daily runs' record keeps, as a daily run and a
// save leave them, and the list a start loads of them.
const char* const kDaysPlayed[] = {"2026-01-05", "2026-01-06"};
constexpr const char* kDaysPlayedList = "[\"2026-01-05\",\"2026-01-06\"]";

// The save emptied while the runner runs (a tool that truncated it and
// stopped): the end's save keeps a copy of it and, starting from nothing,
// writes the game's values with the days played that the game holds, as the
// daily runs' record writes them, so the next start reads the file whole and
// offers none of those days' seeds again.
TEST(SaveFile, ASaveOfAFileEmptiedWhileTheRunnerRunsKeepsTheDaysPlayed) {
    SaveRun run;
    AtFirstFrame(run, [&](CInstance* c) {
        SetSavedValues(c);
        ClearList(c, var::daily_played_list);
        script::Value list, r;
        script::ReadGlobal(var::daily_played_list.slot, *list);
        for (const char* day : kDaysPlayed) script::Builtin(c, c, r, game::builtin::ds_list_add, list, day);
        script::Script(c, c, r, game::row::SaveDailyRun);
        SaveNow(c);
    });
    EXPECT_EQ(run.Run(), "");
    const fs::path save = OnlySave(run);
    ASSERT_FALSE(save.empty());
    ASSERT_NE(ReadFile(save).find("\r\nlist=\""), std::string::npos);
    const RunnerEnd end = ChangeWhileTheRunnerRuns(run, save, [&] { fs::resize_file(save, 0); });
    ExpectSavedAtTheEnd(end);
    const std::vector<fs::path> copies = run.Files(kDamaged);
    ASSERT_EQ(copies.size(), 1u) << end.output;
    EXPECT_EQ(ReadFile(copies[0]), "");
    EXPECT_NE(end.output.find("The save file " + save.string() +
                              " changed while the game ran and is damaged: a copy of it is kept as " +
                              copies[0].string() + "; nothing in it could be read, so the save writes only the "
                                                   "game's values\n"),
              std::string::npos)
        << end.output;
    const std::string saved = ReadFile(save);
    EXPECT_EQ(NotASavesOwn(saved), "clean") << saved;
    AtFirstFrame(run, [&](CInstance* c) {
        run.harness.Report(CopyLine(c, "") + " " + Branch() + " days " + ListText(var::daily_played_list) +
                           " hearts " + Global(var::settings_hearts) + " " + Progress(c));
    });
    EXPECT_EQ(run.Run(), "copies 1 same file days " + std::string(kDaysPlayedList) + " hearts 5 " + kSavedProgress +
                             "\n");
    EXPECT_EQ(run.harness.output.find("is damaged"), std::string::npos) << run.harness.output;
}

// A value that is no number written into the save while the runner runs: a
// statistic's (the base64 of a text that is no number) and an option's. The
// end's save keeps a copy of the file and names the key as a start names it;
// the game keeps its own value, which the save writes and the next start
// loads.
TEST(SaveFile, ASaveNamesEachKeyWhoseValueIsNoNumberInAFileChangedWhileTheRunnerRuns) {
    struct Case {
        const char* key;
        const char* value;
        const char* told;  // after "The key <key> in the save file holds "
    };
    const Case cases[] = {
        {"stat_3", "YWJj", "\"YWJj\" (\"abc\" decoded), which is no number: the game keeps its own value\n"},
        {"music", "0x10", "\"0x10\", which is no number: the game keeps its own value\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        SaveRun run;
        FirstSave(run, run.folder + "/first_save_bytes", [](CInstance* c) { script::Set(c, var::other_stat, 4, 3); });
        const fs::path save = OnlySave(run);
        ASSERT_FALSE(save.empty());
        const std::string changed = WithValue(ReadFile(save), k.key, k.value);
        ASSERT_NE(changed, ReadFile(save));
        const RunnerEnd end = ChangeWhileTheRunnerRuns(
            run, save, [&] { std::ofstream(save, std::ios::binary | std::ios::trunc) << changed; });
        ExpectSavedAtTheEnd(end);
        EXPECT_NE(end.output.find("The key " + std::string(k.key) + " in the save file holds " + k.told),
                  std::string::npos)
            << end.output;
        const std::vector<fs::path> copies = run.Files(kDamaged);
        ASSERT_EQ(copies.size(), 1u) << end.output;
        EXPECT_EQ(ReadFile(copies[0]), changed);
        for (const fs::path& p : copies) fs::remove(p);
        AtFirstFrame(run, [&](CInstance* c) {
            run.harness.Report(CopyLine(c, "") + " " + Branch() + " stat " +
                               Num(script::Get(c, var::other_stat, 3)) + " music " +
                               Global(var::menu_general_index, 4));
        });
        EXPECT_EQ(run.Run(), "copies 0 file stat 4 music 15\n");
    }
}

// A save that is a symbolic link is taken as no file: it is not read and
// nothing it points at is copied into the save area; the next save puts a
// file of its own in its place and leaves the target as it was.
TEST(SaveFile, ASaveThatIsASymbolicLinkIsTakenAsNoFile) {
    SaveRun run;
    const std::string target = run.folder + "/target";
    const std::string targetBytes = FirstSave(run, target);
    const std::vector<fs::path> saves = run.Files("gamedata.sav");
    ASSERT_EQ(saves.size(), 1u);
    fs::remove(saves[0]);
    fs::create_symlink(target, saves[0]);
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        run.harness.Report(Branch() + " display " + Global(var::menu_general_index, 0) + " " + CopyLine(c, ""));
        SaveNow(c);
    };
    EXPECT_EQ(run.Run(), "none display 0 copies 0\n");
    const std::string told = "The save file " + saves[0].string() +
                             " is a symbolic link, which the game does not follow: what it points to was not read, the "
                             "game starts from its defaults, and the next save puts a file of its own in the link's place\n";
    EXPECT_NE(run.harness.output.find(told), std::string::npos) << run.harness.output;
    EXPECT_EQ(ReadFile(target), targetBytes);
    EXPECT_FALSE(fs::is_symlink(saves[0]));
    EXPECT_TRUE(fs::is_regular_file(saves[0]));
    EXPECT_EQ(ReadFile(saves[0]).find("display=\"3.000000\""), std::string::npos);
}

// A save area that cannot be written (a file stands where its folder would
// be made, or a link that points nowhere is its folder) is named on the
// console at start, and every save that does not reach the file says so,
// naming the file.
TEST(SaveFile, AnUnwritableSaveAreaAndAFailedSaveAreNamedOnTheConsole) {
    struct Case {
        const char* name;
        bool dangling;  // else a file where the data folder would be
    };
    for (const Case k : {Case{"a file in the way", false}, Case{"a link that points nowhere", true}}) {
        SCOPED_TRACE(k.name);
        SaveRun run;
        const std::string blocked = run.folder + "/blocked";
        if (k.dangling) {
            fs::create_directory(blocked);
            fs::create_symlink(run.folder + "/nowhere", blocked + "/game");
        } else {
            std::ofstream(blocked) << "a file, not a folder";
        }
        EnvSetting dataHome{"XDG_DATA_HOME", blocked};
        run.harness.beforeFrame = [&](int32_t frame) {
            if (frame != 0) return;
            CInstance* c = Controller();
            if (!c) return run.harness.Report("no controller");
            run.harness.Report(SavePath(c));
            SaveNow(c);
            SaveNow(c);
        };
        const std::string report = run.Run();
        const std::string savePath = report.substr(0, report.find('\n'));
        ASSERT_EQ(savePath.rfind(blocked + "/", 0), 0u) << report;
        const std::string area = savePath.substr(0, savePath.rfind('/') + 1);
        EXPECT_NE(run.harness.output.find("The save area " + area + " cannot be written: nothing the game saves will be kept\n"),
                  std::string::npos)
            << run.harness.output;
        // Said once, though the game's end saves again.
        const std::string failed = "Unable to save the game to " + savePath + ": no save file is there\n";
        const size_t first = run.harness.output.find(failed);
        EXPECT_NE(first, std::string::npos) << run.harness.output;
        EXPECT_EQ(run.harness.output.find("Unable to save", first + 1), std::string::npos) << run.harness.output;
        EXPECT_FALSE(fs::exists(run.folder + "/nowhere"));
    }
}

// --- Saves that cannot be read ---------------------------------------------

// What stands in a folder under names that begin with `prefix`: "f" a plain
// file with its size, "d" a folder with its own entries, "p" a pipe, "l" a
// link.
std::string Entries(const fs::path& folder, const std::string& prefix = "") {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(folder, error)) {
        const fs::path p = e.path();
        if (p.filename().string().rfind(prefix, 0) != 0) continue;
        const fs::file_status st = fs::symlink_status(p);
        std::string t = p.filename().string() + ":";
        if (fs::is_symlink(st))
            t += "l";
        else if (fs::is_directory(st))
            t += "d(" + Entries(p) + ")";
        else if (fs::is_fifo(st))
            t += "p";
        else
            t += "f " + std::to_string(ReadFile(p).size());
        names.push_back(t);
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : " ") + n;
    return text;
}

// The save files and copies of a save area, the copies' stamps left out.
std::string Area(const fs::path& folder) {
    std::string text = Entries(folder, "gamedata.sav");
    for (size_t at; (at = text.find(kDamaged)) != std::string::npos;) {
        const size_t end = text.find(':', at);
        text.replace(at, end - at, "copy");
    }
    return text;
}

// At the first frame: the branch the load took and the hearts it left, then
// one save.
void ReportLoadThenSave(SaveRun& run) {
    run.harness.beforeFrame = [&run](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        run.harness.Report(Branch() + " hearts " + Global(var::settings_hearts));
        SaveNow(c);
    };
}

// The copy that stands beside a save; "" when there is none.
std::string CopyBeside(const fs::path& save) {
    std::string copy;
    for (const auto& e : fs::directory_iterator(save.parent_path()))
        if (e.path().filename().string().rfind(kDamaged, 0) == 0) copy = e.path().string();
    return copy;
}

// A save that is there but does not open is not taken for a first start: it
// is set aside under a copy's name with all it holds, the console says so,
// the game starts from its defaults and the first save makes a file of its
// own beside the copy. Each way a save fails to open: no permission to read
// it (the superuser meets the permissions as a player does), another user's
// file (a game once started as the superuser), a folder and a pipe in its
// place.
TEST(SaveFile, ASaveThatDoesNotOpenIsSetAsideNeverSavedOver) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& save)> make;
        const char* copy;  // what the copy is, as Area shows it
        bool onlyAsSuperuser;
    };
    const Case cases[] = {
        {"no permission to read it", [](const fs::path& save) { ::chmod(save.c_str(), 0); }, "f 27", false},
        {"another user's",
         [](const fs::path& save) {
             if (::chown(save.c_str(), 65534, 65534) != 0 || ::chmod(save.c_str(), 0600) != 0) ADD_FAILURE() << "chown";
         },
         "f 27", true},
        {"a folder",
         [](const fs::path& save) {
             fs::remove(save);
             fs::create_directory(save);
             std::ofstream(save / "inside") << "kept";
         },
         "d(inside:f 4)", false},
        {"a pipe",
         [](const fs::path& save) {
             fs::remove(save);
             if (::mkfifo(save.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo";
         },
         "p", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.onlyAsSuperuser && ::geteuid() != 0) {
            std::printf("[ SKIPPED ] %s: only the superuser can give a file to another user\n", k.name);
            continue;
        }
        SaveRun run;
        FirstSave(run, run.folder + "/first");
        const std::vector<fs::path> saves = run.Files("gamedata.sav");
        ASSERT_EQ(saves.size(), 1u);
        const fs::path save = saves[0];
        const std::string bytes = Ini({"[game]", "hearts=\"5.000000\""});  // 27 bytes
        { std::ofstream(save, std::ios::binary | std::ios::trunc) << bytes; }
        fs::remove(run.folder + "/first");
        k.make(save);
        run.harness.beforeFirstRoom = [&] {
            if (!MeetPermissions()) run.harness.Report("the permissions' overrides stay");
        };
        ReportLoadThenSave(run);
        EXPECT_EQ(run.Run(), "none hearts 3\n");
        ::chmod(save.c_str(), 0600);
        for (const auto& e : fs::directory_iterator(save.parent_path())) ::chmod(e.path().c_str(), 0700);
        // The save a plain file (never opened as anything else here: a pipe would wait).
        if (!fs::is_regular_file(fs::symlink_status(save))) {
            ADD_FAILURE() << Area(save.parent_path());
            continue;
        }
        EXPECT_EQ(Area(save.parent_path()), "copy:" + std::string(k.copy) + " gamedata.sav:f " +
                                                std::to_string(ReadFile(save).size()));
        const std::string copy = CopyBeside(save);
        if (std::string(k.copy) == "f 27") {
            EXPECT_EQ(ReadFile(copy), bytes);
        }
        const std::string told = "The save file " + save.string() + " could not be read: it is set aside as " + copy +
                                 ", and the game starts from its defaults\n";
        EXPECT_NE(run.harness.output.find(told), std::string::npos) << run.harness.output;
    }
}

// A file far larger than any save (here a sparse one of NULs, as a broken
// disk or a prank leaves) is not read into memory nor copied: it is moved
// aside whole under a copy's name, the console says so, the game starts from
// its defaults and the first save makes a clean file of its own beside it.
TEST(SaveFile, AFileLargerThanAnySaveIsSetAsideUnread) {
    SaveRun run;
    FirstSave(run, run.folder + "/first");
    fs::remove(run.folder + "/first");
    const std::vector<fs::path> saves = run.Files("gamedata.sav");
    ASSERT_EQ(saves.size(), 1u);
    const fs::path save = saves[0];
    constexpr uintmax_t kSize = 4 * 1024 * 1024 + 1;
    fs::resize_file(save, 0);
    fs::resize_file(save, kSize);
    struct stat before {};
    ASSERT_EQ(::stat(save.c_str(), &before), 0);
    ReportLoadThenSave(run);
    EXPECT_EQ(run.Run(), "none hearts 3\n");
    const std::string copy = CopyBeside(save);
    ASSERT_FALSE(copy.empty()) << Area(save.parent_path());
    struct stat moved {};
    ASSERT_EQ(::stat(copy.c_str(), &moved), 0);
    EXPECT_EQ(moved.st_ino, before.st_ino);
    EXPECT_EQ(uintmax_t(moved.st_size), kSize);
    EXPECT_EQ(NotASavesOwn(ReadFile(save)), "clean");
    const std::string told = "The save file " + save.string() + " is " + std::to_string(kSize) +
                             " bytes, more than any save holds: it is set aside as " + copy +
                             ", and the game starts from its defaults\n";
    EXPECT_NE(run.harness.output.find(told), std::string::npos) << run.harness.output;
}

// A file just under the most a start reads, of a save and keys that are
// not the game's, met by a real start-up: whole, so the save's user id
// grows it; or cut at a line end, so the save adds the lost key. Each save
// writes no more than a start reads: it leaves out keys that are not the
// game's until the file fits, and the console names them; the copy keeps
// them (the damaged file's, or one of the file as it was before that save).
// The next start reads the file whole, with every setting and the progress.
TEST(SaveFile, ASaveNeverGrowsPastWhatAStartReads) {
    struct Case {
        const char* name;
        bool damaged;
    };
    for (const Case& k : {Case{"whole, its user id grown", false}, Case{"cut at a line end", true}}) {
        SCOPED_TRACE(k.name);
        SaveRun run;
        const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
        const fs::path save = OnlySave(run);
        ASSERT_FALSE(save.empty());
        std::string bytes = (k.damaged ? WithoutLastLine(whole) : whole) + "[mods]\r\n";
        const std::string filler(1000, 'x');
        // Up to 10 bytes below the most a start reads, less than either save adds.
        const size_t most = 4u * 1024 * 1024 - 10;
        for (int32_t n = 0;; ++n) {
            char line[32];
            std::snprintf(line, sizeof line, "k%04d=\"", n);
            const std::string l = line + filler + "\"\r\n";
            if (bytes.size() + l.size() > most) break;
            bytes += l;
        }
        bytes += "pad=\"" + std::string(most - bytes.size() - 8, 'p') + "\"\r\n";
        ASSERT_EQ(bytes.size(), most);
        const std::string id(120, 'i');
        StartFrom(run, save, bytes, [&](CInstance* c) {
            const std::string before = CopyLine(c, bytes);
            if (!k.damaged) SetOwnText(c, var::df_user_id, id.c_str());
            SaveNow(c);
            const std::string saved = ReadFile(SavePath(c));
            const size_t mods = saved.find("[mods]\r\n");
            run.harness.Report(before + ", after the save " + CopyLine(c, bytes) + ", " +
                               (saved.size() <= 4u * 1024 * 1024 ? "within" : "larger") + ", " +
                               (mods != std::string::npos && saved.find("=\"" + filler, mods) != std::string::npos
                                    ? "keys not the game's kept"
                                    : "none kept"));
        });
        EXPECT_EQ(run.Run(), std::string(k.damaged ? "copies 1 same" : "copies 0") +
                                 ", after the save copies 1 same, within, keys not the game's kept\n");
        const std::vector<fs::path> copies = run.Files(kDamaged);
        ASSERT_EQ(copies.size(), 1u);
        const std::string told = " bytes, more than the 4194304 a start reads: it is saved without the keys that are "
                                 "not the game's [mods] ";
        EXPECT_NE(run.harness.output.find("The save file " + save.string() + " would hold "), std::string::npos)
            << run.harness.output;
        EXPECT_NE(run.harness.output.find(told), std::string::npos) << run.harness.output;
        EXPECT_NE(run.harness.output.find(", which " + copies[0].string() + " keeps\n"), std::string::npos)
            << run.harness.output;
        // The next start: whole, with what was saved.
        for (const fs::path& p : copies) fs::remove(p);
        AtFirstFrame(run, [&](CInstance* c) {
            run.harness.Report(CopyLine(c, "") + " " + Branch() + " display " + Global(var::menu_general_index, 0) +
                               " hearts " + Global(var::settings_hearts) + " " + Progress(c) + " id " +
                               Own(c, var::df_user_id));
        });
        EXPECT_EQ(run.Run(), "copies 0 file display " + std::string(k.damaged ? "0" : "3") + " hearts 5 " +
                                 kSavedProgress + " id \"" + (k.damaged ? "user-42" : id) + "\"\n");
    }
}

// A save whose own keys alone would hold more than a start reads (here a
// user name of that size) writes nothing: the file there stays as it was,
// and the console says why.
TEST(SaveFile, ASaveLargerThanAStartReadsByItsOwnKeysWritesNothing) {
    SaveRun run;
    const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
    const fs::path save = OnlySave(run);
    ASSERT_FALSE(save.empty());
    StartFrom(run, save, whole, [&](CInstance* c) {
        const std::string before = ReadFile(SavePath(c));
        SetOwnText(c, var::user_name, std::string(4u * 1024 * 1024, 'n').c_str());
        SaveNow(c);
        run.harness.Report(ReadFile(SavePath(c)) == before ? "the file as it was" : "the file changed");
        SetOwnText(c, var::user_name, "Anonymous");
    });
    EXPECT_EQ(run.Run(), "the file as it was\n");
    EXPECT_NE(run.harness.output.find(" a start reads, and its keys of the game's alone hold "), std::string::npos)
        << run.harness.output;
    EXPECT_NE(
        run.harness.output.find("Unable to save the game to " + save.string() + ": the file there stays as it was"),
        std::string::npos)
        << run.harness.output;
}

// Where the save there can be neither read nor kept elsewhere, nothing is
// saved in the run, through either writer (the save and the daily runs'
// record): the file stays as it is, and the console says so once, at start.
// A save that does not open in a save area that cannot be written (the area's
// own line is said too), and a damaged save whose copy could not be written.
TEST(SaveFile, ASaveThatCannotBeKeptElsewhereIsNeverSavedOver) {
    struct Case {
        const char* name;
        bool unreadable;  // else damaged
        const char* told;
    };
    const Case cases[] = {
        {"unreadable, in an area that cannot be written", true,
         " could not be read, nor set aside: the game starts from its defaults and saves nothing in this run, so the "
         "file stays as it is\n"},
        {"damaged, with no copy written", false,
         " is damaged, and no copy of it could be kept in %s: what could be read of it is loaded; nothing is saved "
         "in this run, so the file stays as it is\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SaveRun run;
        const std::string whole = FirstSave(run, run.folder + "/first");
        fs::remove(run.folder + "/first");
        const std::vector<fs::path> saves = run.Files("gamedata.sav");
        ASSERT_EQ(saves.size(), 1u);
        const fs::path save = saves[0];
        const std::string folder = save.parent_path().string() + "/";
        const std::string bytes = k.unreadable ? whole : WithoutLastLine(whole);
        { std::ofstream(save, std::ios::binary | std::ios::trunc) << bytes; }
        if (k.unreadable) {
            ::chmod(save.c_str(), 0);
            ::chmod(folder.c_str(), 0500);
        }
        run.harness.beforeFirstRoom = [&] {
            if (!MeetPermissions()) run.harness.Report("the permissions' overrides stay");
            // The copy of the damaged file fails as it is written.
            if (!k.unreadable) LoadSave_SetBeforeCommitHook([] { return false; });
        };
        run.harness.beforeFrame = [&](int32_t frame) {
            if (frame != 0) return;
            CInstance* c = Controller();
            if (!c) return run.harness.Report("no controller");
            LoadSave_SetBeforeCommitHook(nullptr);
            run.harness.Report(Branch() + " hearts " + Global(var::settings_hearts));
            SaveNow(c);
            script::Value r;
            script::Script(c, c, r, game::row::SaveDailyRun);
            SaveNow(c);
        };
        EXPECT_EQ(run.Run(), k.unreadable ? "none hearts 3\n" : "file hearts 5\n");
        ::chmod(folder.c_str(), 0700);
        ::chmod(save.c_str(), 0600);
        EXPECT_EQ(ReadFile(save), bytes);
        EXPECT_EQ(Entries(folder, "gamedata.sav"), "gamedata.sav:f " + std::to_string(bytes.size()));
        std::string told = k.told;
        if (const size_t at = told.find("%s"); at != std::string::npos) told.replace(at, 2, folder);
        EXPECT_NE(run.harness.output.find("The save file " + save.string() + told), std::string::npos)
            << run.harness.output;
        if (k.unreadable) {
            EXPECT_NE(run.harness.output.find("The save area " + folder + " cannot be written"), std::string::npos)
                << run.harness.output;
        }
        EXPECT_EQ(run.harness.output.find("Unable to save"), std::string::npos) << run.harness.output;
    }
}

// A save file that can no longer be read when a save would replace it (its
// permissions taken away during the run) is not saved over: the save does
// what a start does with it, setting it aside whole under a copy's name, and
// writes the run's values in its place (without the keys that are not the
// game's, which the copy keeps), so the next start reads them whole. Where
// the save area cannot take the rename (read-only), the save writes
// nothing, the file stays as it was, and the console says the save did not
// reach it.
TEST(SaveFile, ASaveFileThatCannotBeReadWhenASaveReplacesItIsNotSavedOver) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "a read-only save area" : "a save area that takes the rename");
        SaveRun run;
        const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
        const fs::path save = OnlySave(run);
        ASSERT_FALSE(save.empty());
        const fs::path folder = save.parent_path();
        const std::string bytes = whole + "[mods]\r\nmine=\"1\"\r\n";
        StartFrom(run, save, bytes, [&](CInstance* c) {
            ::chmod(SavePath(c).c_str(), 0);
            if (readOnly) ::chmod(folder.c_str(), 0500);
            SaveNow(c);
            ::chmod(folder.c_str(), 0700);
            for (const fs::path& p : DamagedCopies(c)) ::chmod(p.c_str(), 0600);
            ::chmod(SavePath(c).c_str(), 0600);
            const std::vector<fs::path> copies = DamagedCopies(c);
            const std::string saved = ReadFile(SavePath(c));
            if (readOnly) {
                run.harness.Report(std::string(saved == bytes ? "the file as it was" : "the file changed") +
                                   ", copies " + std::to_string(copies.size()));
                return;
            }
            run.harness.Report(std::string(copies.size() == 1 && ReadFile(copies[0]) == bytes ? "set aside whole"
                                                                                                : "not set aside") +
                               ", the save " + NotASavesOwn(saved));
        });
        run.harness.beforeFirstRoom = [&] {
            if (!MeetPermissions()) run.harness.Report("the permissions' overrides stay");
        };
        EXPECT_EQ(run.Run(), readOnly ? "the file as it was, copies 0\n" : "set aside whole, the save clean\n");
        const std::string file = "The save file " + save.string();
        if (readOnly) {
            EXPECT_NE(run.harness.output.find(file + " could not be read, nor set aside: this save does not replace "
                                                     "it\nUnable to save the game to " +
                                              save.string() + ": the file there could not be read, and stays as it "
                                                              "was\n"),
                      std::string::npos)
                << run.harness.output;
            continue;
        }
        const std::string copy = CopyBeside(save);
        EXPECT_NE(run.harness.output.find(file + " could not be read: it is set aside as " + copy +
                                          ", and the save puts a file of its own in its place\n"),
                  std::string::npos)
            << run.harness.output;
        EXPECT_EQ(run.harness.output.find("Unable to save"), std::string::npos) << run.harness.output;
        // The next start: the run's values, read whole.
        fs::remove(copy);
        AtFirstFrame(run, [&](CInstance* c) {
            run.harness.Report(CopyLine(c, "") + " " + Branch() + " hearts " + Global(var::settings_hearts) + " " +
                               Progress(c));
        });
        EXPECT_EQ(run.Run(), "copies 0 file hearts 5 " + std::string(kSavedProgress) + "\n");
    }
}

// The save changed while the runner runs into what cannot be read: a folder,
// a pipe or a file of mode 000 put in its place (the runner meets the
// permissions as a player does, as the superuser too). The end's save does
// what a start does: it sets it aside under a copy's name, says so, and
// writes the run's values in its place, which the next start loads. Where
// the save area cannot take the rename (made read-only too), nothing is
// written, the file stays as it is, and the console says so.
TEST(SaveFile, AFileThatCannotBeReadWhenTheRunnerSavesIsSetAsideAndTheRunSaved) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& save)> make;
        std::string copy;  // what the copy is, as Area shows it ("f*": a file of the save's size); "": none
    };
    const Case cases[] = {
        {"a folder",
         [](const fs::path& save) {
             fs::remove(save);
             fs::create_directory(save);
             std::ofstream(save / "inside") << "kept";
         },
         "d(inside:f 4)"},
        {"a pipe",
         [](const fs::path& save) {
             fs::remove(save);
             if (::mkfifo(save.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo";
         },
         "p"},
        {"a file of mode 000", [](const fs::path& save) { ::chmod(save.c_str(), 0); }, "f*"},
        {"a file of mode 000 in a read-only save area",
         [](const fs::path& save) {
             ::chmod(save.c_str(), 0);
             ::chmod(save.parent_path().c_str(), 0500);
         },
         ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SaveRun run;
        FirstSave(run, run.folder + "/first_save_bytes");
        const fs::path save = OnlySave(run);
        ASSERT_FALSE(save.empty());
        const std::string before = ReadFile(save);
        const fs::path folder = save.parent_path();
        const RunnerEnd end = ChangeWhileTheRunnerRuns(run, save, [&] { k.make(save); }, true);
        ::chmod(folder.c_str(), 0700);
        for (const auto& e : fs::directory_iterator(folder))
            ::chmod(e.path().c_str(), fs::is_directory(fs::symlink_status(e.path())) ? 0700 : 0600);
        EXPECT_EQ(end.output.find("the permissions' overrides stay"), std::string::npos) << end.output;
        ExpectSavedAtTheEnd(end);
        const std::string file = "The save file " + save.string();
        if (k.copy.empty()) {
            EXPECT_EQ(Area(folder), "gamedata.sav:f " + std::to_string(before.size()));
            EXPECT_TRUE(ReadFile(save) == before);
            EXPECT_NE(end.output.find(file + " could not be read, nor set aside: this save does not replace it\n"),
                      std::string::npos)
                << end.output;
            EXPECT_NE(end.output.find("Unable to save the game to " + save.string() +
                                      ": the file there could not be read, and stays as it was\n"),
                      std::string::npos)
                << end.output;
            continue;
        }
        // The save a plain file (never opened as anything else here: a pipe would wait).
        if (!fs::is_regular_file(fs::symlink_status(save))) {
            ADD_FAILURE() << Area(folder) << "\n" << end.output;
            continue;
        }
        const std::string copyShown = k.copy == "f*" ? "f " + std::to_string(before.size()) : k.copy;
        EXPECT_EQ(Area(folder), "copy:" + copyShown + " gamedata.sav:f " + std::to_string(ReadFile(save).size()));
        const std::string copy = CopyBeside(save);
        if (k.copy == "f*") {
            EXPECT_TRUE(ReadFile(copy) == before);
        }
        EXPECT_NE(end.output.find(file + " could not be read: it is set aside as " + copy +
                                  ", and the save puts a file of its own in its place\n"),
                  std::string::npos)
            << end.output;
        EXPECT_EQ(NotASavesOwn(ReadFile(save)), "clean");
        // The next start: the run's values, and no copy of its own.
        AtFirstFrame(run, [&](CInstance* c) {
            run.harness.Report("copies " + std::to_string(DamagedCopies(c).size()) + " " + Branch() + " hearts " +
                               Global(var::settings_hearts) + " " + Progress(c));
        });
        EXPECT_EQ(run.Run(), "copies 1 file hearts 5 " + std::string(kSavedProgress) + "\n");
    }
}

// --- Saves the save area cannot take ---------------------------------------

// What stands at a path, read without opening it (a file of mode 000 reads
// as no one's): "nothing", "a folder of <entries>", "a file of mode <mode>,
// <size> bytes", "a link to <target>", with its inode in `inode`.
std::string Standing(const fs::path& path, ino_t* inode = nullptr) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "nothing";
    if (inode) *inode = st.st_ino;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", unsigned(st.st_mode & 0777));
    if (S_ISDIR(st.st_mode)) return "a folder of " + Entries(path);
    if (S_ISLNK(st.st_mode)) return "a link to " + fs::read_symlink(path).filename().string();
    if (S_ISREG(st.st_mode)) return "a file of mode " + std::string(mode) + ", " + std::to_string(st.st_size) + " bytes";
    return "something else";
}

// How often `text` stands in `output`.
size_t Occurrences(const std::string& output, const std::string& text) {
    size_t n = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
    return n;
}

// Stands in for a full disk: every file the save area would take fails as its
// bytes are written, with the error of a disk that has no room.
bool NoRoom() {
    errno = ENOSPC;
    return false;
}

// What a save meets in the save's place that it does not save over: what
// it is made of, what the console says of it after "The save file <path>"
// where the save's file cannot be written, and then after "Unable to save
// the game to <path>", and where it can.
struct InTheSavesPlace {
    const char* name;
    std::function<void(const fs::path& save, const fs::path& target)> make;
    const char* toldFull;
    const char* failed;
    const char* toldRoom;  // %c: the copy
    bool setAside;         // else replaced (a link)
};
const std::vector<InTheSavesPlace>& ThingsInTheSavesPlace() {
    static const std::vector<InTheSavesPlace> things = {
        {"a folder",
         [](const fs::path& save, const fs::path&) {
             fs::remove(save);
             fs::create_directory(save);
             std::ofstream(save / "inside") << "kept";
         },
         " could not be read, nor set aside: this save does not replace it\n",
         ": the file there could not be read, and stays as it was\n",
         " could not be read: it is set aside as %c, and the save puts a file of its own in its place\n", true},
        {"a file of mode 000", [](const fs::path& save, const fs::path&) { ::chmod(save.c_str(), 0); },
         " could not be read, nor set aside: this save does not replace it\n",
         ": the file there could not be read, and stays as it was\n",
         " could not be read: it is set aside as %c, and the save puts a file of its own in its place\n", true},
        {"a symbolic link",
         [](const fs::path& save, const fs::path& target) {
             fs::copy_file(save, target, fs::copy_options::overwrite_existing);
             fs::remove(save);
             fs::create_symlink(target, save);
         },
         " is a symbolic link, which the game does not follow: what it points to was not read\n",
         ": the symbolic link there stays as it was\n",
         " is a symbolic link, which the game does not follow: what it points to was not read, and the save puts a "
         "file of its own in the link's place\n",
         false},
        {"a file larger than any save",
         [](const fs::path& save, const fs::path&) {
             fs::resize_file(save, 0);
             fs::resize_file(save, 4 * 1024 * 1024 + 1);
         },
         " is 4194305 bytes, more than any save holds, nor set aside: this save does not replace it\n",
         ": the file there stays as it was\n",
         " is 4194305 bytes, more than any save holds: it is set aside as %c, and the save puts a file of its own in "
         "its place\n",
         true},
    };
    return things;
}

// A save on a full disk (every file the area would take fails for want of
// room) that meets a folder, a file it cannot read, a symbolic link or a
// file larger than any save in the save's place: its own file is written
// first, so it leaves what stands there as it was, never setting it aside
// or removing the link before its file is whole, and the console says only
// what happened. The next save, with room, sets it aside (or replaces the
// link, whose target stays as it was) and writes the run's values, which
// the next start loads.
TEST(SaveFile, ASaveOnAFullDiskLeavesWhatStandsInTheSavesPlace) {
    for (const InTheSavesPlace& k : ThingsInTheSavesPlace()) {
        SCOPED_TRACE(k.name);
        SaveRun run;
        const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
        const fs::path save = OnlySave(run);
        ASSERT_FALSE(save.empty());
        const fs::path target = run.folder + "/target";
        run.harness.beforeFirstRoom = [&] {
            if (!MeetPermissions()) run.harness.Report("the permissions' overrides stay");
        };
        StartFrom(run, save, whole, [&](CInstance* c) {
            k.make(save, target);
            ino_t before = 0, after = 0;
            const std::string made = Standing(save, &before);
            const SaveWriteStepHook hook = LoadSave_SetBeforeCommitHook(NoRoom);
            SaveNow(c);
            LoadSave_SetBeforeCommitHook(hook);
            const std::string full = Standing(save, &after);
            run.harness.Report("full: " + std::string(full == made && after == before ? "as it was" : full) +
                               ", copies " + std::to_string(DamagedCopies(c).size()));
            SaveNow(c);
            const std::vector<fs::path> copies = DamagedCopies(c);
            ino_t aside = 0;
            const std::string copy = copies.size() == 1 ? Standing(copies[0], &aside) : "none";
            run.harness.Report("room: " + (k.setAside ? (copy == made && aside == before ? "set aside whole" : copy)
                                                      : "copies " + std::to_string(copies.size())) +
                               ", the save " + (Standing(save).rfind("a file of mode 644", 0) == 0 ? "a file" : Standing(save)) +
                               " " + NotASavesOwn(ReadFile(save)));
            for (const fs::path& p : copies) ::chmod(p.c_str(), 0700);
        });
        EXPECT_EQ(run.Run(), std::string("full: as it was, copies 0\nroom: ") +
                                 (k.setAside ? "set aside whole" : "copies 0") + ", the save a file clean\n");
        const std::string& output = run.harness.output;
        const std::string file = "The save file " + save.string();
        EXPECT_NE(output.find(file + k.toldFull + "Unable to save the game to " + save.string() + k.failed),
                  std::string::npos)
            << output;
        std::string room = file + k.toldRoom;
        const std::string copy = CopyBeside(save);
        if (const size_t at = room.find("%c"); at != std::string::npos) room.replace(at, 2, copy);
        // Said once, by the save that did it.
        EXPECT_NE(output.find(room), std::string::npos) << output;
        EXPECT_EQ(Occurrences(output, "a file of its own in"), 1u) << output;
        if (!k.setAside) EXPECT_EQ(ReadFile(target), whole);
        // The next start: the run's values, read whole.
        for (const auto& e : fs::directory_iterator(save.parent_path()))
            if (e.path().filename().string().rfind(kDamaged, 0) == 0) fs::remove_all(e.path());
        AtFirstFrame(run, [&](CInstance* c) {
            run.harness.Report(CopyLine(c, "") + " " + Branch() + " hearts " + Global(var::settings_hearts) + " " +
                               Progress(c));
        });
        run.harness.beforeFirstRoom = nullptr;
        EXPECT_EQ(run.Run(), "copies 0 file hearts 5 " + std::string(kSavedProgress) + "\n");
    }
}

// The runner started on the save area as it stands, told to quit (TERM)
// once its console shows `marker`: the start has read its save (at most 120
// seconds; no fixed time).
RunnerEnd RunTheRunnerUntil(SaveRun& run, const std::string& marker, bool asAnyUser) {
    RunnerEnd end;
    const std::string out = run.folder + "/out.txt";
    std::remove(out.c_str());  // an earlier run's console is not this one's
    const pid_t pid = StartRunner(out, asAnyUser);
    if (pid < 0) {
        ADD_FAILURE() << "the runner did not start";
        return end;
    }
    for (int waited = 0; waited < 120 * 100 && !end.read; ++waited) {
        end.read = ReadFile(out).find(marker) != std::string::npos;
        if (!end.read) ::usleep(10000);
    }
    ::kill(pid, SIGTERM);
    end.code = AwaitExit(pid, 120);
    end.output = ReadFile(out);
    if (end.code == 126) end.output = "the permissions' overrides stay\n" + end.output;
    return end;
}

// Fills the file system that holds `folder` to its last byte, with a file
// of its own there; whether it is full.
bool FillUp(const fs::path& folder) {
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    static const char block[4096] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    while (::write(fd, block, 1) == 1) {
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

// Runs `inside` in a child process that has a file system of its own on
// `folder`, a tmpfs of `size` bytes that this child and the programs it
// starts alone see, holding the plain files the folder held; `report` gets
// what `inside` gives. False, with the reason in `why`, where this machine
// gives a process of this user no such file system (no user or mount
// namespaces: a container's filter may refuse them).
bool InASmallFileSystem(const fs::path& folder, size_t size, const std::function<std::string()>& inside,
                        std::string& report, std::string& why) {
    const fs::path reportPath = folder.parent_path() / "small_file_system_report.txt";
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        why = "no pipe";
        return false;
    }
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        const auto fail = [&](const std::string& what) {
            const std::string reason = what + ": " + std::strerror(errno);
            if (::write(ready[1], reason.data(), reason.size()) < 0) ::_exit(1);
            ::_exit(0);
        };
        const auto map = [](const char* file, const std::string& text) {
            const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
            const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
            if (fd >= 0) ::close(fd);
            return written;
        };
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
            if (!map("/proc/self/setgroups", "deny") ||
                !map("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
                !map("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
                fail("no map of the user's own ids");
        } else if (uid != 0 || ::unshare(CLONE_NEWNS) != 0) {
            fail("no mount namespace of its own");
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail("no private mounts");
        std::vector<std::pair<fs::path, std::string>> files;
        for (const auto& e : fs::directory_iterator(folder))
            if (fs::is_regular_file(fs::symlink_status(e.path()))) files.emplace_back(e.path(), ReadFile(e.path()));
        const std::string options = "size=" + std::to_string(size) + ",mode=0700";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
            fail("no tmpfs of its own");
        for (const auto& [path, bytes] : files) std::ofstream(path, std::ios::binary) << bytes;
        if (::write(ready[1], "y", 1) != 1) ::_exit(1);
        ::close(ready[1]);
        std::ofstream(reportPath, std::ios::binary) << inside();
        ::_exit(0);
    }
    ::close(ready[1]);
    char text[512];
    const ssize_t n = pid > 0 ? ::read(ready[0], text, sizeof text) : -1;
    ::close(ready[0]);
    const bool had = n == 1 && text[0] == 'y';
    if (!had) why = n > 0 ? std::string(text, size_t(n)) : "the child did not start";
    if (pid > 0 && AwaitExit(pid, 600) != 0 && had) why = "the child did not end";
    report = ReadFile(reportPath);
    return had;
}

// The same through the game's own runner on a real full file system: the
// save area is a small file system of its own, filled to its last byte; the
// save's place changes while the runner runs (the file system filled again
// after), and the end's save (TERM) cannot write its file. What stood there
// stays, and the console says the save did not reach its file. A second
// start and TERM on the full disk: the start sets aside what it cannot read
// (it says so), the end's save again writes nothing, and the console says
// only what happened, the start's line on a link too.
TEST(SaveFile, ASaveOnAFullFileSystemThroughTheRunnerLeavesWhatStandsInTheSavesPlace) {
    for (const InTheSavesPlace& k : ThingsInTheSavesPlace()) {
        SCOPED_TRACE(k.name);
        SaveRun run;
        FirstSave(run, run.folder + "/first_save_bytes");
        const fs::path save = OnlySave(run);
        ASSERT_FALSE(save.empty());
        const fs::path folder = save.parent_path(), target = run.folder + "/target";
        const std::string file = "The save file " + save.string(), before = ReadFile(save);
        std::string report, why;
        const bool had = InASmallFileSystem(folder, 256 * 1024, [&] {
            if (!FillUp(folder)) return std::string("the file system did not fill up\n");
            std::string made;
            const RunnerEnd first = ChangeWhileTheRunnerRuns(run, save, [&] {
                k.make(save, target);
                made = Standing(save);
                FillUp(folder);
            }, true);
            // What stands in the save's place and under copies' names ("as it
            // was": what the change made), the copies' names in copy.txt.
            const auto area = [&] {
                std::string copies, names;
                for (const auto& e : fs::directory_iterator(folder)) {
                    if (e.path().filename().string().rfind(kDamaged, 0) != 0) continue;
                    const std::string copy = Standing(e.path());
                    copies += ", a copy " + (copy == made ? std::string("as it was") : copy);
                    names += e.path().string();
                }
                std::ofstream(run.folder + "/copy.txt", std::ios::binary) << names;
                const std::string now = Standing(save);
                return (now == made ? std::string("as it was") : now) + copies;
            };
            std::string r = "first: " + std::to_string(first.code) + (first.read ? "" : " unread") + ", " + area() + "\n";
            std::ofstream(run.folder + "/first.txt", std::ios::binary) << first.output;
            const RunnerEnd second = RunTheRunnerUntil(run, file, true);
            r += "second: " + std::to_string(second.code) + (second.read ? "" : " unread") + ", " + area() + "\n";
            std::ofstream(run.folder + "/second.txt", std::ios::binary) << second.output;
            for (const auto& e : fs::directory_iterator(folder)) ::chmod(e.path().c_str(), 0700);
            return r;
        }, report, why);
        if (!had) GTEST_SKIP() << "no small file system of the test's own can be had here (" << why
                               << "): the full disk is tested through its stand-in alone";
        const std::string first = ReadFile(run.folder + "/first.txt"), second = ReadFile(run.folder + "/second.txt");
        // Set aside by the second start, which says so; a link stays.
        EXPECT_EQ(report, std::string("first: 143, as it was\nsecond: 143, ") +
                              (k.setAside ? "nothing, a copy as it was" : "as it was") + "\n")
            << first << second;
        const std::string copy = ReadFile(run.folder + "/copy.txt");
        EXPECT_NE(first.find(file + k.toldFull + "Unable to save the game to " + save.string() + k.failed),
                  std::string::npos)
            << first;
        EXPECT_EQ(Occurrences(first + second, "a file of its own in"), 0u) << first << second;
        if (k.setAside) {
            EXPECT_NE(second.find(file + std::string(k.toldRoom).substr(0, std::string(k.toldRoom).find(": it is")) +
                                  ": it is set aside as " + copy + ", and the game starts from its defaults\n"),
                      std::string::npos)
                << second;
            EXPECT_NE(second.find("Unable to save the game to " + save.string() + ": no save file is there\n"),
                      std::string::npos)
                << second;
        } else {
            EXPECT_NE(second.find(file + " is a symbolic link, which the game does not follow: what it points to was "
                                         "not read, the game starts from its defaults\n"),
                      std::string::npos)
                << second;
            EXPECT_NE(second.find(file + k.toldFull + "Unable to save the game to " + save.string() + k.failed),
                      std::string::npos)
                << second;
            EXPECT_EQ(ReadFile(target), before);
        }
    }
}

// A symbolic link put in the save's place while the runner runs, in a save
// area made read-only: the end's save cannot put its file there, so the link
// stays (its target as it was), and the console says the link was not
// followed and the save did not reach its file, never that a file took the
// link's place. A second start in the same area names the area and the
// link, and promises no save; its end says the same again.
TEST(SaveFile, ALinkInAReadOnlySaveAreaStaysAndTheConsoleSaysSo) {
    SaveRun run;
    FirstSave(run, run.folder + "/first_save_bytes");
    const fs::path save = OnlySave(run);
    ASSERT_FALSE(save.empty());
    const fs::path folder = save.parent_path(), target = run.folder + "/target";
    const std::string whole = ReadFile(save);
    const RunnerEnd first = ChangeWhileTheRunnerRuns(run, save, [&] {
        fs::copy_file(save, target);
        fs::remove(save);
        fs::create_symlink(target, save);
        ::chmod(folder.c_str(), 0500);
    }, true);
    ExpectSavedAtTheEnd(first);
    const RunnerEnd second = RunTheRunnerUntil(run, "The save file " + save.string(), true);
    ::chmod(folder.c_str(), 0700);
    ExpectSavedAtTheEnd(second);
    EXPECT_TRUE(fs::is_symlink(save));
    EXPECT_EQ(ReadFile(target), whole);
    EXPECT_EQ(Entries(folder), "gamedata.sav:l");
    const std::string link = "The save file " + save.string() +
                             " is a symbolic link, which the game does not follow: what it points to was not read";
    const std::string failed = "Unable to save the game to " + save.string() + ": the symbolic link there stays as it was\n";
    EXPECT_NE(first.output.find(link + "\n" + failed), std::string::npos) << first.output;
    EXPECT_NE(second.output.find("The save area " + folder.string() + "/ cannot be written: nothing the game saves will "
                                 "be kept\n"),
              std::string::npos)
        << second.output;
    EXPECT_NE(second.output.find(link + ", the game starts from its defaults\n"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find(link + "\n" + failed), std::string::npos) << second.output;
    EXPECT_EQ(Occurrences(first.output + second.output, "a file of its own"), 0u) << first.output << second.output;
    EXPECT_EQ(Occurrences(first.output + second.output, "no save file is there"), 0u) << first.output << second.output;
}

// The save replaced while the runner runs by one whose daily runs' list is
// no list of days (the base64 of "foo", or empty): a start loads no day of
// it, so the end's save takes it as no list and writes the days played that
// the game holds, as the daily runs' record writes them, and the console
// names the value. The file is no damaged one: no copy is made. The next
// start offers none of those days' seeds again, and its end's save keeps
// the list and says nothing of it.
TEST(SaveFile, ADaysListTheGameCannotReadIsTakenAsNone) {
    const std::pair<const char*, const char*> lists[] = {{"Zm9v", "foo"}, {"", ""}};
    for (const auto& [value, decoded] : lists) {
        SCOPED_TRACE(value);
        SaveRun run;
        AtFirstFrame(run, [&](CInstance* c) {
            SetSavedValues(c);
            ClearList(c, var::daily_played_list);
            script::Value list, r;
            script::ReadGlobal(var::daily_played_list.slot, *list);
            for (const char* day : kDaysPlayed) script::Builtin(c, c, r, game::builtin::ds_list_add, list, day);
            script::Script(c, c, r, game::row::SaveDailyRun);
            SaveNow(c);
        });
        EXPECT_EQ(run.Run(), "");
        const fs::path save = OnlySave(run);
        ASSERT_FALSE(save.empty());
        const std::string saved = ReadFile(save);
        const size_t at = saved.find("\r\nlist=\"");
        ASSERT_NE(at, std::string::npos);
        const std::string listLine = saved.substr(at + 2, saved.find("\r\n", at + 2) - at - 2);
        const std::string changed = WithValue(saved, "list", value);
        ASSERT_NE(changed, saved);
        const RunnerEnd end = ChangeWhileTheRunnerRuns(
            run, save, [&] { std::ofstream(save, std::ios::binary | std::ios::trunc) << changed; });
        ExpectSavedAtTheEnd(end);
        EXPECT_NE(end.output.find("The key list in the save file holds \"" + std::string(value) + "\" (\"" + decoded +
                                  "\" decoded), which is no list of days: the save writes the days played that the "
                                  "game holds\n"),
                  std::string::npos)
            << end.output;
        EXPECT_TRUE(run.Files(kDamaged).empty()) << end.output;
        EXPECT_NE(ReadFile(save).find("\r\n" + listLine + "\r\n"), std::string::npos) << ReadFile(save);
        EXPECT_EQ(NotASavesOwn(ReadFile(save)), "clean");
        AtFirstFrame(run, [&](CInstance* c) {
            run.harness.Report(CopyLine(c, "") + " " + Branch() + " days " + ListText(var::daily_played_list) +
                               " hearts " + Global(var::settings_hearts));
        });
        EXPECT_EQ(run.Run(), "copies 0 file days " + std::string(kDaysPlayedList) + " hearts 5\n");
        const RunnerEnd again = ChangeWhileTheRunnerRuns(run, save, [] {});
        ExpectSavedAtTheEnd(again);
        EXPECT_EQ(again.output.find("no list of days"), std::string::npos) << again.output;
        EXPECT_NE(ReadFile(save).find("\r\n" + listLine + "\r\n"), std::string::npos) << ReadFile(save);
    }
}

// The copies' names go on past any number taken: with the copy's name and
// "-2" to "-1000" taken in this second and the next (by other games' copies
// on the save area), a damaged file met by a start, and one met by a save,
// is kept as "-1001", and that save writes the run's values.
TEST(SaveFile, TheCopiesNamesGoOnPastAThousand) {
    SaveRun run;
    AtFirstFrame(run, [&](CInstance* c) {
        const fs::path folder = fs::path(SavePath(c)).parent_path();
        fs::create_directories(folder);
        struct Row {
            const char* name;
            const char* damaged;  // unlike what the start read, so the save meets it as a change
            std::function<void()> meet;
        };
        const Row rows[] = {
            {"a start", "cut", [&] { Load(c); }},
            {"a save", "cut too", [&] { SaveNow(c); }},
        };
        for (const Row& row : rows) {
            // The names of a second that has not ended before the copy is made.
            std::string outcome = "the clock ran past the names taken";
            for (int attempt = 0; attempt < 5 && outcome.rfind("the clock", 0) == 0; ++attempt) {
                RemoveCopies(c);
                const time_t from = std::time(nullptr);
                for (time_t t = from; t <= from + 1; ++t) {
                    const std::string stem = fs::path(SaveName(c)).filename().string() + ".damaged-" + Stamp(t);
                    for (int n = 1; n <= 1000; ++n)
                        std::ofstream(folder / (n == 1 ? stem : stem + "-" + std::to_string(n))) << "another game's";
                }
                std::ofstream(SavePath(c), std::ios::binary | std::ios::trunc) << row.damaged;
                row.meet();
                if (std::time(nullptr) > from + 1) continue;
                std::vector<std::string> ours;
                for (const fs::path& p : DamagedCopies(c))
                    if (ReadFile(p) != "another game's") ours.push_back(p.filename().string());
                const bool thousandAndOne =
                    ours.size() == 1 && ours[0].size() > 5 && ours[0].compare(ours[0].size() - 5, 5, "-1001") == 0;
                outcome = thousandAndOne ? "kept as -1001" : ours.empty() ? "no copy" : "kept as " + ours[0];
                outcome += ", the save " + std::string(ReadFile(SavePath(c)) == row.damaged ? "as it was" : "written");
            }
            run.harness.Report(std::string(row.name) + ": " + outcome);
        }
        RemoveCopies(c);
    });
    EXPECT_EQ(run.Run(), "a start: kept as -1001, the save as it was\na save: kept as -1001, the save written\n");
}

// Lets the first `g_roomFor` files the save area takes through, then stands
// in for a full disk.
int32_t g_roomFor = 0;
bool RoomForSome() {
    if (g_roomFor-- > 0) return true;
    errno = ENOSPC;
    return false;
}

// A save whose own file cannot be written after it read the file there (the
// disk filled up) says what it did and that it did not reach its file, never
// what it would have written: of a damaged file, that its copy is kept; of a
// daily runs' list it cannot read, the value; of keys that are not the
// game's that it left out to stay within what a start reads, that the copy
// keeps them. The file stays as it was.
TEST(SaveFile, ASaveThatCannotWriteItsFileSaysOnlyWhatItDid) {
    struct Case {
        const char* name;
        int32_t roomFor;  // files the area takes before the disk is full (a copy's)
        std::function<std::string(const std::string& whole)> bytes;
        const char* told;   // %f: "The save file <path>"; what follows %c (the copy) is not checked
        const char* then;   // said after it, before the save's line ("": nothing checked)
        const char* never;  // what it would have said of a save that reached its file
    };
    const std::string filler(1000, 'x');
    const Case cases[] = {
        {"a damaged file", 1, [](const std::string& whole) { return WithoutLastLine(whole); },
         "%f changed while the game ran and is damaged: a copy of it is kept as %c\n", "", "the save keeps what"},
        {"a daily runs' list it cannot read", 0,
         [](const std::string& whole) { return Replaced(whole, "[game]\r\n", "[game]\r\nlist=\"Zm9v\"\r\n"); },
         "The key list in the save file holds \"Zm9v\" (\"foo\" decoded), which is no list of days\n", "",
         "the save writes the days"},
        {"keys not the game's past what a start reads", 1,
         [&](const std::string& whole) {
             // 10 bytes below the most a start reads: the save's longer user id takes it past.
             const size_t most = 4u * 1024 * 1024 - 10;
             std::string bytes = whole + "[mods]\r\n";
             for (int32_t n = 0;; ++n) {
                 const std::string line = "k" + std::to_string(n) + "=\"" + filler + "\"\r\n";
                 if (bytes.size() + line.size() > most) break;
                 bytes += line;
             }
             return bytes + "pad=\"" + std::string(most - bytes.size() - 8, 'p') + "\"\r\n";
         },
         "%f would hold ", ": the save left out the keys that are not the game's [mods] ", "it is saved without"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SaveRun run;
        const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
        const fs::path save = OnlySave(run);
        ASSERT_FALSE(save.empty());
        const std::string bytes = k.bytes(whole);
        StartFrom(run, save, whole, [&](CInstance* c) {
            std::ofstream(SavePath(c), std::ios::binary | std::ios::trunc) << bytes;
            script::Value list, r;
            script::ReadGlobal(var::daily_played_list.slot, *list);
            for (const char* day : kDaysPlayed) script::Builtin(c, c, r, game::builtin::ds_list_add, list, day);
            SetOwnText(c, var::df_user_id, std::string(120, 'i').c_str());
            g_roomFor = k.roomFor;
            const SaveWriteStepHook hook = LoadSave_SetBeforeCommitHook(RoomForSome);
            SaveNow(c);
            LoadSave_SetBeforeCommitHook(hook);
            run.harness.Report(std::string(ReadFile(SavePath(c)) == bytes ? "the file as it was" : "the file changed") +
                               ", copies " + std::to_string(DamagedCopies(c).size()));
            RemoveCopies(c);
            ClearList(c, var::daily_played_list);
        });
        EXPECT_EQ(run.Run(), "the file as it was, copies " + std::to_string(k.roomFor) + "\n");
        const std::string& output = run.harness.output;
        const std::string failed = "Unable to save the game to " + save.string() + ": the file there stays as it was\n";
        std::string told = k.told;
        if (const size_t at = told.find("%f"); at != std::string::npos) told.replace(at, 2, "The save file " + save.string());
        const size_t said = output.find(told.substr(0, told.find("%c")));
        EXPECT_NE(said, std::string::npos) << output;
        if (*k.then) EXPECT_NE(output.find(k.then, said), std::string::npos) << output;
        const size_t unable = output.find(failed, said);
        EXPECT_NE(unable, std::string::npos) << output;
        // The game end's own save, with room, comes after.
        EXPECT_EQ(output.substr(0, unable).find(k.never), std::string::npos) << output;
    }
}

// Where the saved file is written at once by another game on the same save
// area (between this save's write and anything after it), the save went
// through all the same: the console says nothing of a failed save, and
// another game's file stays as it wrote it.
std::string g_anotherGamesSave;
void AnotherGameWrites() {
    const std::string temporary = g_anotherGamesSave + ".another";
    std::ofstream(temporary, std::ios::binary) << "[game]\r\nhearts=\"1.000000\"\r\n";
    std::rename(temporary.c_str(), g_anotherGamesSave.c_str());
}
TEST(SaveFile, ASaveIsJudgedByItsOwnWriteNotByWhatAnotherGameWroteAfter) {
    SaveRun run;
    const std::string whole = FirstSave(run, run.folder + "/first_save_bytes");
    const fs::path save = OnlySave(run);
    ASSERT_FALSE(save.empty());
    g_anotherGamesSave = save.string();
    StartFrom(run, save, whole, [&](CInstance* c) {
        const SaveWrittenHook hook = LoadSave_SetAfterCommitHook(AnotherGameWrites);
        SaveNow(c);
        LoadSave_SetAfterCommitHook(hook);
        run.harness.Report(ReadFile(SavePath(c)) == "[game]\r\nhearts=\"1.000000\"\r\n" ? "another game's file"
                                                                                      : "the save's file");
    });
    EXPECT_EQ(run.Run(), "another game's file\n");
    EXPECT_EQ(run.harness.output.find("Unable to save"), std::string::npos) << run.harness.output;
}

// --- A save left by a start from another folder ----------------------------

// A start from the project's root put the save three folders down in the
// save area (where the game's folder lies below that root). A start from the
// game's own folder moves such a save to the area's root when none is there,
// and reads it; with a save at both places, or one reached through a link,
// each stays where it is, the game reads the root's, and the console says so.
TEST(SaveFile, ASaveLeftByAStartFromTheProjectsRootMovesToTheAreasRoot) {
    struct Case {
        const char* name;
        bool atRoot;
        bool throughLink;
        const char* loaded;  // hearts
        const char* told;
    };
    const Case cases[] = {
        {"at the nested place alone", false, false, "file hearts 5", " is moved to %r, where the game reads it\n"},
        {"at both places", true, false, "file hearts 2",
         " is left where it is, since the save file %r is there too: the game reads that one\n"},
        {"reached through a link", false, true, "none hearts 3", " could not be moved to %r, and is left where it is\n"},
    };
    // The game moves only a save left by a start from the project's root
    // when the play script started it there, so its folder must be the
    // build folder that script uses.
    const std::string data = gametest::GeneratedDataFile();
    const std::string playFolder = "/build/release/game/data.win";
    if (data.size() < playFolder.size() || data.compare(data.size() - playFolder.size(), playFolder.size(), playFolder))
        GTEST_SKIP() << "the game's data file " << data << " lies outside build/release/game, the folder the play "
                     << "script starts the game in: only a save left below that folder is moved";
    const std::string nested = Ini({"[game]", "list=\"\"", "hearts=\"5.000000\""});
    const std::string rooted = Ini({"[game]", "list=\"\"", "hearts=\"2.000000\""});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SaveRun run;
        FirstSave(run, run.folder + "/first");
        fs::remove(run.folder + "/first");
        const std::vector<fs::path> saves = run.Files("gamedata.sav");
        ASSERT_EQ(saves.size(), 1u);
        const fs::path root = saves[0].parent_path();
        const fs::path save = saves[0];
        if (k.atRoot)
            std::ofstream(save, std::ios::binary | std::ios::trunc) << rooted;
        else
            fs::remove(save);
        const fs::path elsewhere = run.folder + "/elsewhere";
        const fs::path nestedFolder = (k.throughLink ? elsewhere : root) / "build/release/game";
        fs::create_directories(nestedFolder);
        { std::ofstream(nestedFolder / "gamedata.sav", std::ios::binary) << nested; }
        if (k.throughLink) fs::create_directory_symlink(elsewhere / "build", root / "build");
        const fs::path left = root / "build/release/game/gamedata.sav";
        run.harness.beforeFrame = [&](int32_t frame) {
            if (frame == 0) run.harness.Report(Branch() + " hearts " + Global(var::settings_hearts));
        };
        EXPECT_EQ(run.Run(), std::string(k.loaded) + "\n");
        std::string told = k.told;
        told.replace(told.find("%r"), 2, save.string());
        EXPECT_NE(run.harness.output.find("The save file " + left.string() + " of a start from another folder" + told),
                  std::string::npos)
            << run.harness.output;
        if (k.throughLink) {
            EXPECT_EQ(ReadFile(nestedFolder / "gamedata.sav"), nested);
            EXPECT_TRUE(fs::is_symlink(root / "build"));
        } else if (k.atRoot) {
            EXPECT_EQ(ReadFile(left), nested);
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(left)));
        }
    }
}

}  // namespace savefiletest
