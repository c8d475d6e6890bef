// gamedata.sav through the real start-up in a save area of the test's own:
// the bytes a save writes (against a golden file), values that survive a
// restart, the reader's cases one by one on the controller of a running
// game, damaged files copied aside, and every prefix of a valid file and
// seeded garbage loading to saved or default values.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/code/ValueConvert.h"
#include "engine/function/DsGrid.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/controller/ControllerCreateLate.h"
#include "tests/game/GameHarness.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/StandIns.h"

namespace savefiletest {

using gameharness::GameHarness;
namespace var = game::var;
namespace fs = std::filesystem;

// A name counts as a damaged copy when it starts with this text, so whatever follows the dash may
// differ from copy to copy.
constexpr const char* kDamaged = "gamedata.sav.damaged-";

// Holds an environment variable at a value for the object's lifetime. A variable that was unset
// before is unset again at the end rather than left as an empty text, since programs can tell the
// two apart.
class EnvSetting {
public:
    EnvSetting(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        // The old value is copied before setenv runs, because the pointer getenv returned may
        // point into storage that setenv changes.
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // A copy would put the old value back a second time, at the end of its own lifetime, so the
    // setting has one owner.
    EnvSetting(const EnvSetting&) = delete;
    EnvSetting& operator=(const EnvSetting&) = delete;
    ~EnvSetting() {
        if (hadOld_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // object, as a string literal does.
    const char* name_;
    bool hadOld_ = false;
    std::string old_;
};

// A scratch save area: in memory where the system has such a folder, since
// every save and copy is synced to the disk.
std::string ScratchFolder() {
    std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/save_file_XXXXXX");
    // mkdtemp replaces the six X in place, so after success the pattern itself is the folder's
    // path. A failure gives an empty string, which SaveRun's constructor and destructor both check
    // for.
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// One save area with the harness that runs on it. The order of the members matters: the folder is
// made first because the setting after it takes its path, and both settings stand before any child
// is started, which then inherits them. Several runs of one object share the folder, which is how
// a test makes a restart.
struct SaveRun {
    std::string folder = ScratchFolder();
    EnvSetting dataHome{"XDG_DATA_HOME", folder};
    EnvSetting locale{"LC_ALL", "C"};
    GameHarness harness;

    SaveRun() {
        // An ASSERT cannot be used in a constructor, as it returns from the function, so
        // construction goes on after this failure.
        EXPECT_FALSE(folder.empty());
        gametest::UseGameTable(harness);
        standins::Use(harness, "tsl_Script_ResetLogLockedGrid");
        standins::Use(harness, "tsl_Script_ItemsAvailable");
        standins::Use(harness, "tsl_Script_SaveCollectibles");
        standins::Use(harness, "tsl_Script_LoadCollectibles");
        standins::Use(harness, "tsl_Script_CreateCollectibles");
    }
    ~SaveRun() {
        // With an error code the removal reports nothing by exception, which would end the program
        // if it left a destructor. The folder goes while the settings are still in place, as
        // members are destroyed after this body.
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
    SaveRun(const SaveRun&) = delete;
    SaveRun& operator=(const SaveRun&) = delete;

    // Runs one start-up of `frames` frames in a child; its report. An error
    // the engine reports fails the run.
    std::string Run(int32_t frames = 1) {
        // The harness is used again for a second start-up, whose report must not begin with the
        // first one's lines.
        harness.report.clear();
        const int code = harness.RunInChild(gametest::GeneratedDataFile(), frames);
        EXPECT_EQ(code, 0) << harness.output;
        // An engine error may be printed without changing the exit code, so the output is searched
        // for the error's wording as well.
        EXPECT_EQ(harness.output.find("Trying to"), std::string::npos) << harness.output;
        return harness.report;
    }
    // The files below the save area, by their names.
    std::vector<fs::path> Files(const std::string& prefix) const {
        // The search goes below the folder because the save lies in a subfolder of the data home.
        // A folder that cannot be opened gives an empty result, and an empty prefix matches every
        // regular file.
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& e : fs::recursive_directory_iterator(folder, error))
            if (e.is_regular_file() && e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
        return found;
    }
};

std::string ReadFile(const fs::path& path) {
    // Binary mode keeps the bytes as they are, for comparison with the golden file. A file that
    // cannot be opened reads as an empty string, so a caller that needs the file must check for
    // that.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fixtures are found beside the test program, so the working directory does not matter: for a
// program /build/run and the name a.sav the result is /build/data/a.sav.
std::string FixturePath(const char* name) {
    char self[4096];
    // readlink writes no terminating zero, so the string is built from the length it returns.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string exe = n > 0 ? std::string(self, size_t(n)) : std::string();
    return exe.erase(exe.rfind('/')) + "/data/" + name;
}

// Fifteen significant digits without trailing zeros: 3 prints as 3, 2.5 as 2.5 and 999999999 in
// full, with no exponent.
std::string Num(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", d);
    return text;
}

// The number kinds print alike, so a seed held as a 64-bit integer and one held as a real give the
// same text. Strings get quotes, which keeps the text "1" apart from the number 1 in a report.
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

// Gives null unless exactly one controller is live. The tests turn null into a report line, which
// then fails the comparison in the parent.
CInstance* Controller() {
    const std::vector<int32_t> ids = gametest::LiveInstances("o_MainController");
    return ids.size() == 1 ? InstanceHash::Find(ids[0]) : nullptr;
}

// --- In the child ----------------------------------------------------------

std::string SaveName(CInstance* self) {
    script::Value folder;
    script::Read(self, var::working_directory.slot, *folder);
    // The file name is joined straight on to the folder's text, with no separator added here.
    return std::string(folder->GetStringText() ? folder->GetStringText() : "") + "gamedata.sav";
}
// The path on the disk that belongs to the game's own name for the save, for the calls below that
// go to the file system directly.
std::string SavePath(CInstance* self) {
    char path[4096];
    LoadSave_ResolveSavePath(path, sizeof path, SaveName(self).c_str());
    return path;
}
void WriteSave(CInstance* self, const std::string& bytes) {
    // The length is passed along, so the bytes may be anything, zeros included.
    if (!LoadSave_WriteSaveFile(SaveName(self).c_str(), bytes.data(), bytes.size()))
        ADD_FAILURE() << "could not write the save file";
}
void RemoveSave(CInstance* self) { std::remove(SavePath(self).c_str()); }
// Looks only in the folder that holds the save file, not below it.
std::vector<fs::path> DamagedCopies(CInstance* self) {
    std::vector<fs::path> found;
    const fs::path folder = fs::path(SavePath(self)).parent_path();
    std::error_code error;
    for (const auto& e : fs::directory_iterator(folder, error))
        if (e.path().filename().string().rfind(kDamaged, 0) == 0) found.push_back(e.path());
    return found;
}
void RemoveCopies(CInstance* self) {
    // The paths are gathered before the first removal, so no folder is changed while it is being
    // walked.
    for (const fs::path& p : DamagedCopies(self)) fs::remove(p);
}

// Lines of an ini text, each ended by CR LF.
std::string Ini(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* l : lines) text += std::string(l) + "\r\n";
    return text;
}

int32_t Handle(const VariableRefEntry& v) { return int32_t(script::GetGlobal(v)); }

// Tells a missing list from an empty one: "no list" against "[]". Numbers 1 and 2 give "[1,2]",
// and texts keep their quotes, as in ["A","C"].
std::string ListText(const VariableRefEntry& v) {
    const CDS_List* list = DsList_Find(Handle(v));
    if (!list) return "no list";
    std::string text = "[";
    for (int32_t i = 0; i < list->Size(); ++i) text += (i ? "," : "") + Show(*list->GetItem(i));
    return text + "]";
}
// Empties the list in place, so the global keeps its handle and other holders of that handle see
// the change.
void ClearList(CInstance* self, const VariableRefEntry& v) {
    script::Value list, r;
    script::ReadGlobal(v.slot, *list);
    script::Builtin(self, self, r, game::builtin::ds_list_clear, list);
}
// The old entries go first, so an empty set of numbers leaves an empty list. It takes numbers
// only; a list of texts has to be filled by hand.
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
// Without an element the variable is read as a whole; with one, that entry of the array it holds.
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

// The eleven binding variables as the next save writes them.
void SetBindings(std::initializer_list<double> codes) {
    // The codes are matched to this order by position, and Loaded prints its keys in the same
    // order, so the two must change together. At most eleven codes may be given; with fewer, the
    // remaining bindings keep their values.
    const VariableRefEntry* bindings[] = {&var::bind_key_up,        &var::bind_key_down,      &var::bind_key_left,
                                          &var::bind_key_right,     &var::bind_key_action,    &var::bind_key_aim_up,
                                          &var::bind_key_aim_down,  &var::bind_key_aim_left,  &var::bind_key_aim_right,
                                          &var::bind_key_nmm_fire,  &var::bind_key_nmm_ability};
    size_t i = 0;
    for (double c : codes) script::SetGlobal(*bindings[i++], c);
}

// The first 35 characters end exactly after "dawn", so a name cut at 35 loses "_1234", and a cut
// one place off would show.
const char kFortyChars[] = "Bird_of_the_marsh_who_sings_at_dawn_1234";  // 40 characters

// Settings and progress unlike every default, as the golden file holds them.
void SetSavedValues(CInstance* self) {
    const double general[] = {3, 0, 2, 7, 15};
    for (int32_t i = 0; i < 5; ++i) script::SetGlobal(var::menu_general_index, general[i], i);
    const double controls[] = {1, 0, 5};
    for (int32_t i = 0; i < 3; ++i) script::SetGlobal(var::menu_controls_index, controls[i], i);
    script::SetGlobal(var::lan_number, 4);
    // The 2.5 checks that a fraction survives the save, as the -1 among the skins below does for a
    // negative number.
    const double aim[] = {1, 2.5, 7, 10};
    for (int32_t i = 0; i < 4; ++i) script::SetGlobal(var::autoaim, aim[i], i);
    script::SetGlobal(var::items_effect, 4);
    script::SetGlobal(var::settings_hearts, 5);
    script::SetGlobal(var::settings_rounds, 2);
    script::SetGlobal(var::settings_area, 2);
    const double skins[] = {0, 3, -1, 8};
    for (int32_t i = 0; i < 4; ++i) script::SetGlobal(var::menu_p_skin, skins[i], i);
    {
        // Filled by hand because the entries are texts, which FillList does not take.
        ClearList(self, var::maps_list);
        script::Value list, r;
        script::ReadGlobal(var::maps_list.slot, *list);
        script::Builtin(self, self, r, game::builtin::ds_list_add, list, "A");
        script::Builtin(self, self, r, game::builtin::ds_list_add, list, "C");
    }
    // The five lists differ in length, from empty to two entries, and in their entries, so a list
    // saved under another's key would show.
    FillList(self, var::log_unlocked_items, {1, 2});
    FillList(self, var::log_unlocked_artefacts, {});
    FillList(self, var::log_unlocked_abilities, {4, 7});
    FillList(self, var::log_unlocked_weapons, {0});
    FillList(self, var::log_unlocked_characters, {299});
    script::SetGlobal(var::tutorial, 0);
    script::Set(self, var::create_custom_mod, 0);
    {
        script::Value seed;
        // SetGlobal takes a real, so the seed is written as a value of its own to give it the
        // 64-bit integer kind.
        seed->SetInt64(999999999);
        script::WriteGlobal(var::seed_use.slot, *seed);
    }
    script::Set(self, var::difficulty_menu, 2);
    script::SetGlobal(var::challenge, 3);
    SetMapValue(self, var::challenges_completed, "0_0", 1);
    SetOwnText(self, var::user_name, kFortyChars);
    SetOwnText(self, var::df_user_id, "user-42");
    SetBindings({81, 83, 65, 68, 69, 73, 75, 74, 76, 32, 16});  // Q for up
}

void SaveNow(CInstance* self) {
    script::Value r;
    script::Script(self, self, r, game::row::SaveNow);
}

// Calls the reader directly on the running controller, with a script frame of its own, and passes
// on the count it returns.
double Load(CInstance* self) {
    script::Frame frame("test");
    return controller::LoadSaveFile(self, self, frame);
}

// --- Bytes -----------------------------------------------------------------

// The first save on an empty save area writes exactly the golden file: every
// number with six decimals, the seed as digits, lists and the map as base64,
// the user name whole, the sections and keys in the order the engine keeps.
TEST(SaveFile, TheFirstSaveWritesTheGoldenBytes) {
    SaveRun run;
    // The hook runs in the child, so nothing it sets in memory comes back: the parent judges by
    // the report's lines and by the files left in the shared folder. At frame 0 the controller
    // already exists.
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        SetSavedValues(c);
        SaveNow(c);
        run.harness.Report("saves " + std::to_string(standins::g_collectibles.saves));
    };
    EXPECT_EQ(run.Run(), "saves 1\n");
    const std::vector<fs::path> saves = run.Files("gamedata.sav");
    // A damaged copy's name starts with the same prefix, so one match also means that no copy was
    // set aside.
    ASSERT_EQ(saves.size(), 1u);
    const std::string golden = ReadFile(FixturePath("gamedata_golden.sav"));
    // A missing fixture reads as empty, and without this check it would equal a save that was
    // empty too.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ReadFile(saves[0]), golden);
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
        SetSavedValues(c);
        // Planted after the start-up, so the game has not read it. The old user name is a key the
        // save writes and must replace; the other two must come through untouched.
        WriteSave(c, Ini({"[game]", "list=\"kept-list\"", "username=\"old\"", "[extra]", "mine=\"1\""}));
        // Taken just before the save. The name is longer than the reader's limit, so a save that
        // cut the variable itself would show here.
        const std::string before = Own(c, var::user_name) + " " + ListText(var::maps_list);
        SaveNow(c);
        const std::string after = Own(c, var::user_name) + " " + ListText(var::maps_list);
        run.harness.Report(before == after ? "unchanged" : "changed: " + before + " -> " + after);
        script::Value r, list, mine, user;
        // Read back through the engine's own ini functions within the same child, after the save
        // has finished.
        script::Builtin(c, c, r, game::builtin::ini_open, SaveName(c).c_str());
        script::Builtin(c, c, list, game::builtin::ini_read_string, "game", "list", "");
        script::Builtin(c, c, mine, game::builtin::ini_read_string, "extra", "mine", "");
        script::Builtin(c, c, user, game::builtin::ini_read_string, "game", "username", "");
        script::Builtin(c, c, r, game::builtin::ini_close);
        run.harness.Report("list " + Show(list.Get()) + ", mine " + Show(mine.Get()) + ", username " + Show(user.Get()));
    };
    EXPECT_EQ(run.Run(), std::string("unchanged\nlist \"kept-list\", mine \"1\", username \"") + kFortyChars + "\"\n");
    std::vector<std::string> names;
    // The empty prefix lists every file in the save area, so a leftover of any name would add a
    // second entry.
    for (const fs::path& p : run.Files("")) names.push_back(p.filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"gamedata.sav"});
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
    // The flags follow from the list: with "A" and "C" in it, entries 0 and 2 read 0 and the other
    // four 1.
    t += "maps " + ListText(var::maps_list) + count + " locked " + Global(var::map_locked, 0);
    for (int32_t i = 1; i < 6; ++i) t += "," + Global(var::map_locked, i);
    t += "\n";
    // The cells are those the saved lists name, with the column as the list's place and the row as
    // the entry: items 1 and 2 give (0,1) and (0,2), abilities 4 and 7 give (2,4) and (2,7),
    // weapon 0 gives (3,0) and character 299 gives (4,299). Each must read 0.
    t += "log " + ListText(var::log_unlocked_items) + ListText(var::log_unlocked_artefacts) +
         ListText(var::log_unlocked_abilities) + ListText(var::log_unlocked_weapons) +
         ListText(var::log_unlocked_characters) + " cells " + Cell(0, 1) + Cell(0, 2) + Cell(2, 4) + Cell(2, 7) +
         Cell(3, 0) + Cell(4, 299) + " daily " + ListText(var::daily_played_list) + "\n";
    // Some values come back under another name than the one set: the seed was set in seed_use and
    // is read from seed, and the menu's difficulty must also reach the global one.
    t += "tutorial " + Global(var::tutorial) + "," + Global(var::tutorial_level) + "," + Global(var::tutorial_shop) +
         " custom " + Own(c, var::create_custom_mod) + " seed " + Global(var::seed) + " difficulty " +
         Global(var::difficulty) + "," + Own(c, var::difficulty_menu) + " challenge " + Global(var::challenge) +
         " 0_0 " + MapValue(var::challenges_completed, "0_0") + "\n";
    t += "user " + Own(c, var::user_name) + " id " + Own(c, var::df_user_id) + "\n";
    t += "keys";
    // Read from the key map, though SetBindings wrote separate variables, so this shows that the
    // loaded codes reached the map.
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
        run.harness.Report("creates " + std::to_string(standins::g_collectibles.creates) + " loads " +
                           std::to_string(standins::g_collectibles.loads));
        SetSavedValues(c);
        // This counter lives in the first child's memory only. The second start-up can report 12
        // only if it came through the file.
        standins::g_collectibles.counter = "12";
        SaveNow(c);
    };
    EXPECT_EQ(run.Run(), "creates 1 loads 0\n");

    // Replaces the first hook on the same SaveRun, so the second child starts on the folder the
    // first one saved to.
    run.harness.beforeFrame = [&](int32_t frame) {
        if (frame != 0) return;
        CInstance* c = Controller();
        if (!c) return run.harness.Report("no controller");
        run.harness.Report("creates " + std::to_string(standins::g_collectibles.creates) + " loaded " +
                           standins::g_collectibles.loaded);
        run.harness.Report(Loaded(c, ""));
        // The creation does not keep the count; the same file read again gives it.
        run.harness.Report(Loaded(c, " count " + Num(Load(c))));
    };
    // The %s is a mark that the lambda below replaces, not a format for printf.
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
    // Loaded ends its text with a line break and the report adds another, hence the extra break
    // after each block.
    EXPECT_EQ(run.Run(), "creates 0 loaded 12\n" + with("") + "\n" + with(" count 2") + "\n");
}

}  // namespace savefiletest
