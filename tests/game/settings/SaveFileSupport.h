// What the tests of gamedata.sav share: a save area of the test's own with
// the real start-up in a child (SaveRun), the values a save writes and the
// controller's view of them, the helpers that make, change and read the
// save's bytes, and the game's own runner program started on that area and
// told to quit once its start has read the save.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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
#include "engine/io/Base64.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/io/NoReplaceMove.h"
#include "engine/io/SaveAreaFile.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/CollectibleKeys.h"
#include "game/common/GameFiles.h"
#include "game/common/GameScript.h"
#include "game/controller/ControllerCreateLate.h"
#include "tests/engine/io/FileTestSupport.h"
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
inline CollectiblesSeen g_collectibles;

// A scratch save area: in memory where the system has such a folder, since
// every save and copy is synced to the disk.
inline std::string ScratchFolder() { return gameharness::NewScratchFolder("save_file", true); }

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

inline std::string Num(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", d);
    return text;
}

inline std::string Show(const ScriptValue& v) {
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

inline std::string SaveName(CInstance* self) {
    script::Value folder;
    script::Read(self, var::working_directory.slot, *folder);
    return std::string(folder->GetStringText() ? folder->GetStringText() : "") + "gamedata.sav";
}
inline std::string SavePath(CInstance* self) {
    char path[4096];
    LoadSave_ResolveSavePath(path, sizeof path, SaveName(self).c_str());
    return path;
}
inline void WriteSave(CInstance* self, const std::string& bytes) {
    if (!LoadSave_WriteSaveFile(SaveName(self).c_str(), bytes.data(), bytes.size()))
        ADD_FAILURE() << "could not write the save file";
}
inline void RemoveSave(CInstance* self) { std::remove(SavePath(self).c_str()); }
inline std::vector<fs::path> DamagedCopies(CInstance* self) {
    std::vector<fs::path> found;
    const fs::path folder = fs::path(SavePath(self)).parent_path();
    std::error_code error;
    for (const auto& e : fs::directory_iterator(folder, error))
        if (e.path().filename().string().rfind(kDamaged, 0) == 0) found.push_back(e.path());
    return found;
}
inline void RemoveCopies(CInstance* self) {
    for (const fs::path& p : DamagedCopies(self)) fs::remove(p);
}

inline std::string Branch() {
    const auto& seen = g_collectibles;
    return seen.loads == 1 && seen.creates == 0 ? "file" : seen.creates == 1 && seen.loads == 0 ? "none" : "both?";
}
// The damaged copies: how many, and whether the one there holds `bytes`.
inline std::string CopyLine(CInstance* c, const std::string& bytes) {
    const std::vector<fs::path> copies = DamagedCopies(c);
    std::string t = "copies " + std::to_string(copies.size());
    if (copies.size() == 1) t += ReadFile(copies[0]) == bytes ? " same" : " different";
    return t;
}

// Lines of an ini text, each ended by CR LF.
inline std::string Ini(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* l : lines) text += std::string(l) + "\r\n";
    return text;
}

// The bytes with the first `text` in them replaced by `with`.
inline std::string Replaced(const std::string& bytes, const std::string& text, const std::string& with) {
    std::string out = bytes;
    const size_t at = out.find(text);
    if (at != std::string::npos) out.replace(at, text.size(), with);
    return out;
}

inline int32_t Handle(const VariableRefEntry& v) { return int32_t(script::GetGlobal(v)); }

inline std::string ListText(const VariableRefEntry& v) {
    const CDS_List* list = DsList_Find(Handle(v));
    if (!list) return "no list";
    std::string text = "[";
    for (int32_t i = 0; i < list->Size(); ++i) text += (i ? "," : "") + Show(*list->GetItem(i));
    return text + "]";
}
inline void ClearList(CInstance* self, const VariableRefEntry& v) {
    script::Value list, r;
    script::ReadGlobal(v.slot, *list);
    script::Builtin(self, self, r, game::builtin::ds_list_clear, list);
}
inline void FillList(CInstance* self, const VariableRefEntry& v, std::initializer_list<double> numbers) {
    ClearList(self, v);
    script::Value list, r;
    script::ReadGlobal(v.slot, *list);
    for (double n : numbers) script::Builtin(self, self, r, game::builtin::ds_list_add, list, n);
}
inline std::string MapValue(const VariableRefEntry& map, const char* key) {
    script::Value handle, value;
    script::ReadGlobal(map.slot, *handle);
    script::Builtin(nullptr, nullptr, value, game::builtin::ds_map_find_value, handle, key);
    return Show(value.Get());
}
inline void SetMapValue(CInstance* self, const VariableRefEntry& map, const char* key, double value) {
    script::Value handle, r;
    script::ReadGlobal(map.slot, *handle);
    script::Builtin(self, self, r, game::builtin::ds_map_set, handle, key, value);
}
inline std::string Cell(int32_t x, int32_t y) {
    script::Value v;
    DsGrid_GetDirect(*v, Handle(var::log_locked), x, y);
    return Show(v.Get());
}
inline void SetCell(int32_t x, int32_t y, double d) {
    script::Value v(d);
    DsGrid_SetDirect(Handle(var::log_locked), x, y, *v);
}
inline std::string Global(const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    script::Value value;
    script::ReadGlobal(v.slot, *value, element);
    return Show(value.Get());
}
inline std::string Own(CInstance* self, const VariableRefEntry& v) {
    script::Value value;
    script::Read(self, v.slot, *value);
    return Show(value.Get());
}
inline void SetOwnText(CInstance* self, const VariableRefEntry& v, const char* text) {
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
inline void SetBindings(std::initializer_list<double> codes) {
    size_t i = 0;
    for (double c : codes) script::SetGlobal(*kBindings[i++], c);
}

const char kFortyChars[] = "Bird_of_the_marsh_who_sings_at_dawn_1234";  // 40 characters

// Settings and progress unlike every default, as the golden file holds them.
inline void SetSavedValues(CInstance* self) {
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
inline std::string ItemCount(CInstance* c) { return Num(script::Get(c, var::col_count, script::Element(0, 0))); }

// Every counter of the collection log and every general statistic of the
// controller in file order: visit(key, array, element).
template <typename Visit>
inline void EachLogValue(CInstance* c, Visit&& visit) {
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
inline void SetCounters(CInstance* c) {
    double n = 0;
    EachLogValue(c, [&](const std::string&, const VariableRefEntry& v, int32_t element) {
        script::Set(c, v, ++n, element);
    });
}
// Whether they hold what SetCounters gave them; the first that does not.
inline std::string CountersAsSet(CInstance* c) {
    double n = 0;
    std::string unlike;
    EachLogValue(c, [&](const std::string& key, const VariableRefEntry& v, int32_t element) {
        const double seen = script::Get(c, v, element);
        if (seen != ++n && unlike.empty()) unlike = key + " " + Num(seen) + " (saved " + Num(n) + ")";
    });
    return unlike.empty() ? "every counter as saved" : unlike;
}

// The run seed a save writes, as the completion of creation sets it.
inline void SetSeedUse(CInstance*) {
    script::Value seed;
    seed->SetInt64(123456789);
    script::WriteGlobal(var::seed_use.slot, *seed);
}

// What the completion of creation takes from the load into the values a save
// writes: the run seed and the eleven bindings.
inline void CompleteCreation(CInstance*) {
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

inline void SaveNow(CInstance* self) {
    script::Value r;
    script::Script(self, self, r, game::row::SaveNow);
}

// The save file's bytes as they are now, copied to `to`: the game end saves
// again when the run closes, so what one save wrote is kept aside in the child.
inline void KeepBytes(CInstance* self, const std::string& to) {
    std::ofstream(to, std::ios::binary | std::ios::trunc) << ReadFile(SavePath(self));
}

inline double Load(CInstance* self) {
    script::Frame frame("test");
    return controller::LoadSaveFile(self, self, frame);
}

// Calls `atStart` on the controller in the first frame of the run's start-up.
inline void AtFirstFrame(SaveRun& run, const std::function<void(CInstance*)>& atStart) {
    run.harness.beforeFrame = [&run, atStart](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        atStart(c);
    };
}
// The saved file without its last line (cut at a line end).
inline std::string WithoutLastLine(const std::string& valid) {
    const size_t end = valid.rfind('\n', valid.size() - 2);
    return valid.substr(0, end == std::string::npos ? 0 : end + 1);
}

// The local time of a moment at full width, "YYYYMMDD_HHMMSS".
inline std::string Stamp(time_t t) {
    tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &local);
    return text;
}

// A start-up that saves the saved values once (with what `more` sets on the
// controller); the bytes of that save, which puts display last, kept at
// `keepAs` before the game end saves them again in the other order.
inline std::string FirstSave(SaveRun& run, const std::string& keepAs,
                             const std::function<void(CInstance*)>& more = {}) {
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

// The progress a save holds beyond the settings, as the controller has it.
inline std::string Progress(CInstance* c) {
    return "log " + ListText(var::log_unlocked_items) + ListText(var::log_unlocked_artefacts) +
           ListText(var::log_unlocked_abilities) + ListText(var::log_unlocked_weapons) +
           ListText(var::log_unlocked_characters) + " seed " + Global(var::seed) + " user " + Own(c, var::user_name) +
           " tutorial " + Global(var::tutorial) + " count " + ItemCount(c);
}
constexpr const char* kSavedProgress =
    "log [1,2][][4,7][0][299] seed 999999999 user \"Bird_of_the_marsh_who_sings_at_dawn\" tutorial 0 count 7";

// The head of the section each key of the game's stands under, as the
// golden file (a whole save) and the daily runs' record have them.
inline const std::map<std::string, std::string>& HomeSections() {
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
inline std::string NotASavesOwn(const std::string& bytes) {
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

// The one save file below the save area; none, with a failure, when there
// is not exactly one.
inline fs::path OnlySave(SaveRun& run) {
    const std::vector<fs::path> saves = run.Files("gamedata.sav");
    EXPECT_EQ(saves.size(), 1u);
    return saves.size() == 1 ? saves[0] : fs::path();
}

// The save a first start writes (FirstSave, its bytes kept as the run
// folder's first_save_bytes): its path, as OnlySave gives it.
inline fs::path FirstSavePath(SaveRun& run) {
    FirstSave(run, run.folder + "/first_save_bytes");
    return OnlySave(run);
}

// What the console says of a symbolic link at the save's path `save`, which
// the game never follows; a start's line goes on with what it does then.
inline std::string LinkNotFollowed(const fs::path& save) {
    return "The save file " + save.string() +
           " is a symbolic link, which the game does not follow: what it points to was not read";
}

// Puts `bytes` at the save `save` with no copy beside it, for a start-up that
// calls `atStart` on the controller in its first frame.
inline void StartFrom(SaveRun& run, const fs::path& save, const std::string& bytes,
               const std::function<void(CInstance*)>& atStart) {
    for (const fs::path& p : run.Files(kDamaged)) fs::remove(p);
    { std::ofstream(save, std::ios::binary | std::ios::trunc) << bytes; }
    AtFirstFrame(run, atStart);
}

// The bytes with the value of the line of `key` (at a line start) `value`.
inline std::string WithValue(const std::string& bytes, const std::string& key, const std::string& value) {
    const size_t at = bytes.find("\r\n" + key + "=\"");
    if (at == std::string::npos) return bytes;
    const size_t from = at + 2 + key.size() + 2;
    return bytes.substr(0, from) + value + bytes.substr(bytes.find("\"\r\n", from));
}

// The game's own runner program of the build, beside its data file.
inline std::string RunnerProgram() {
    const std::string data = gametest::GeneratedDataFile();
    return data.substr(0, data.rfind('/')) + "/runner";
}

// Waits for an event of the inotify queue `queue` with `mask`, at most
// `seconds` (a bound, so a runner that never gets there fails the test).
inline bool AwaitEvent(int queue, uint32_t mask, int seconds) {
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
inline int AwaitExit(pid_t pid, int seconds) {
    int status = 0;
    for (int i = 0; i < seconds * 100; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

using filetest::kOverrides;
using filetest::MeetPermissions;

// Starts the game's own runner on the generated game, headless, its console
// in `out`. With `asAnyUser` it meets the files' permissions as any user does:
// a superuser's overrides of them are dropped for good (from the bounding set
// too, so its exec does not give them back); it exits with 126 at once when
// they could not be.
inline pid_t StartRunner(const std::string& out, bool asAnyUser) {
    const std::string runner = RunnerProgram(), game = gametest::GeneratedDataFile();
    char* argv[] = {const_cast<char*>(runner.c_str()), const_cast<char*>("-game"), const_cast<char*>(game.c_str()),
                    const_cast<char*>("-headless"), nullptr};
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) ::_exit(127);
    if (asAnyUser && ::geteuid() == 0) {
        for (const int cap : kOverrides)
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
inline RunnerEnd ChangeWhileTheRunnerRuns(SaveRun& run, const fs::path& save, const std::function<void()>& change,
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
inline void ExpectSavedAtTheEnd(const RunnerEnd& end) {
    EXPECT_TRUE(end.read) << "the runner never read its save\n" << end.output;
    EXPECT_EQ(end.code, 128 + SIGTERM) << end.output;
}

// The stand-in for a file system whose rename takes no flag, counted, so a
// run shows the start-up met it.
using filetest::g_flagRefused;
inline constexpr auto RefuseTheFlag = filetest::RefuseTheRenameFlag;

// The days played that the daily runs' record keeps, as a daily run and a
// save leave them, and the list a start loads of them.
const char* const kDaysPlayed[] = {"2026-01-05", "2026-01-06"};
constexpr const char* kDaysPlayedList = "[\"2026-01-05\",\"2026-01-06\"]";

}  // namespace savefiletest
