// Ini, CSV and secure map files through the real start-up: the game's code
// writes gamedata.sav with the ini built-ins and the direct entry points,
// closes it, opens it again and reads it back; reads an ini file of the
// game's folder; an ini file left open when the game ends is not saved.
// CSV files are found in the save area and in the game's folder, and a
// secure map file is written into the save area and found there again.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "engine/builtins/IniBuiltins.h"
#include "engine/io/CsvReader.h"

namespace wiring_ini_files {

// The values index g_refs, so the two lists must keep the same order: a name inserted in one only
// would make every later Ref call a different built-in. kRefCount stays last because it sizes the
// array.
enum Ref {
    kIniOpen,
    kIniClose,
    kIniReadString,
    kIniWriteString,
    kIniWriteReal,
    kIniKeyExists,
    kGridGet,
    kGridWidth,
    kGridHeight,
    kMapCreate,
    kMapAdd,
    kMapFindValue,
    kMapSecureSave,
    kMapSecureLoad,
    kRefCount
};
// The index starts at -7, a negative number, so the first test can tell a bound entry (0 or more)
// from one that binding never reached.
BuiltinRefEntry g_refs[kRefCount] = {
    {"ini_open", -7},         {"ini_close", -7},          {"ini_read_string", -7},   {"ini_write_string", -7},
    {"ini_write_real", -7},   {"ini_key_exists", -7},     {"ds_grid_get", -7},       {"ds_grid_width", -7},
    {"ds_grid_height", -7},   {"ds_map_create", -7},      {"ds_map_add", -7},        {"ds_map_find_value", -7},
    {"ds_map_secure_save", -7}, {"ds_map_secure_load", -7},
};

// The step functions run inside the game and only record here; the tests compare after the run has
// ended. Numbers start at -9 because -1 is a result the tests expect, for a missing file or as a
// fallback, so a field that was never filled in can't pass for one.
struct Seen {
    int32_t steps = 0;
    std::string firstClose, name, defaultName, fromGameFolder, secondClose;
    double level = -9, missingLevel = -9, scoreExists = -9;
    std::string saveCell, gameCell;
    double saveWidth = -9, saveHeight = -9, gameWidth = -9, missingGrid = -9;
    double map = -9, loaded = -9, loadedLevel = -9, missingSecure = -9, gameFolderSecure = -9;
    double copyLoaded = -9;
};
Seen g_seen;
// Step functions are plain functions and can't reach the fixture, so SetUp hands them the folders
// here. Both end in a slash, and file names are appended directly.
std::string g_gameFolder, g_saveArea;

// The temporary stream is closed at the end of the statement, so the copy is complete on disk
// before the caller's next load. Binary mode keeps the bytes as they are.
void CopyFile(const std::string& from, const std::string& to) {
    std::ofstream(to, std::ios::binary) << e2e::ReadFile(from);
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Takes over the value: the text is copied out before Free, and the caller must not use the value
// afterwards. A result of another kind becomes a marker text that matches no expected value.
std::string Text(ScriptValue r) {
    std::string s = r.Kind() == kKindString && r.GetStringText() ? r.GetStringText() : "<not a string>";
    r.Free();
    return s;
}
std::string CallText(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args = {}) {
    return Text(rungame::CallBound(g_refs[ref], self, args));
}
double CallReal(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args = {}) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}
// The result is freed even though nobody looks at it, as a built-in may hand back a value that
// owns memory.
void CallVoid(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args = {}) {
    rungame::CallBound(g_refs[ref], self, args).Free();
}
// The caller owns the new string and has to Free it, as IniStep does at its end.
ScriptValue TextValue(const char* text) {
    ScriptValue v{};
    v.SetNewString(text);
    return v;
}
ScriptValue RealValue(double d) {
    ScriptValue v{};
    v.SetReal(d);
    return v;
}

// Built-ins and direct entry points take turns on the same open ini, so the expected results come
// out only if both work on one shared state.
void IniStep(CInstance* self, CInstance*) {
    ++g_seen.steps;
    ScriptValue name = TextValue("gamedata.sav"), section = TextValue("game"), level = TextValue("level");
    ScriptValue seven = RealValue(7), fallback = RealValue(-1), missing = TextValue("missing");

    CallVoid(kIniOpen, self, {"gamedata.sav"});
    CallVoid(kIniWriteString, self, {"game", "name", "Ann"});
    Ini_WriteReal(section, level, seven);
    CallVoid(kIniWriteReal, self, {"game", "score", 2.5});
    g_seen.firstClose = CallText(kIniClose, self);

    Ini_Open(name);
    g_seen.name = CallText(kIniReadString, self, {"game", "name", ""});
    // Section names are case-sensitive: "Game" is not the "game" written above, so the default
    // comes back.
    g_seen.defaultName = CallText(kIniReadString, self, {"Game", "name", "case differs"});
    g_seen.level = Ini_ReadReal(section, level, fallback);
    g_seen.missingLevel = Ini_ReadReal(section, missing, fallback);
    g_seen.scoreExists = CallReal(kIniKeyExists, self, {"game", "score"});
    g_seen.secondClose = CallText(kIniClose, self);

    CallVoid(kIniOpen, self, {"defaults.ini"});
    g_seen.fromGameFolder = CallText(kIniReadString, self, {"options", "volume", ""});

    // Left open: the end of the game drops it.
    CallVoid(kIniOpen, self, {"left.ini"});
    // Something is written so that there would be content to save; without it a missing left.ini
    // would prove little.
    CallVoid(kIniWriteString, self, {"s", "k", "v"});
    for (ScriptValue* v : {&name, &section, &level, &seven, &fallback, &missing}) v->Free();
    rungame::EndGame(0);
}

void CsvStep(CInstance* self, CInstance*) {
    ++g_seen.steps;
    const int save = CSV_Load("scores.csv");
    const int game = CSV_Load("levels/one.csv");
    g_seen.missingGrid = CSV_Load("nowhere.csv");
    g_seen.saveWidth = CallReal(kGridWidth, self, {save});
    g_seen.saveHeight = CallReal(kGridHeight, self, {save});
    // Column 1, row 1, counted from 0: "12" in the save area's file but "0" in the game folder's
    // file of the same name, so the cell shows which one was read.
    g_seen.saveCell = CallText(kGridGet, self, {save, 1, 1});
    g_seen.gameWidth = CallReal(kGridWidth, self, {game});
    g_seen.gameCell = CallText(kGridGet, self, {game, 0, 0});
    rungame::EndGame(0);
}

void SecureStep(CInstance* self, CInstance*) {
    ++g_seen.steps;
    g_seen.map = CallReal(kMapCreate, self);
    CallVoid(kMapAdd, self, {g_seen.map, "level", 7});
    CallVoid(kMapSecureSave, self, {g_seen.map, "slots/secure.dat"});
    g_seen.loaded = CallReal(kMapSecureLoad, self, {"slots/secure.dat"});
    // Looked up only in a map that was really loaded; otherwise loadedLevel stays -9 and the test
    // fails on it.
    if (g_seen.loaded >= 0) g_seen.loadedLevel = CallReal(kMapFindValue, self, {g_seen.loaded, "level"});
    g_seen.missingSecure = CallReal(kMapSecureLoad, self, {"nowhere.dat"});
    // The same bytes in the game's folder are not looked for; in the save area they are.
    CopyFile(g_saveArea + "slots/secure.dat", g_gameFolder + "copied.dat");
    CopyFile(g_saveArea + "slots/secure.dat", g_saveArea + "copy.dat");
    g_seen.gameFolderSecure = CallReal(kMapSecureLoad, self, {"copied.dat"});
    g_seen.copyLoaded = CallReal(kMapSecureLoad, self, {"copy.dat"});
    rungame::EndGame(0);
}

class IniFilesWiring : public rungame::SaveAreaGameTest {
protected:
    void SetUp() override {
        SaveAreaGameTest::SetUp();
        // The record is global and outlives a test, so steps and old results must be cleared
        // before the next one.
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
        saveArea_ = dir_ + "/wiring/";  // XDG_DATA_HOME and the game's name
        g_saveArea = saveArea_;
        g_gameFolder = dir_ + "/";
    }
    // Expects exactly one step, so each step function has to end the game itself. Files the game
    // should find must be written before this call.
    void RunStep(EventFunction step) {
        AddObject("o_files", {{kEventStep, 0, step}});
        Place(AddRoom("r_files"), "o_files", 0, 0);
        desc.header.lastInstanceId += 1;
        ASSERT_EQ(Run(), 0) << output;
        ASSERT_EQ(g_seen.steps, 1);
    }
    void WriteSaveFile(const std::string& name, const std::string& bytes) {
        ::mkdir(saveArea_.c_str(), 0700);
        std::ofstream(saveArea_ + name, std::ios::binary) << bytes;
    }

    std::string saveArea_;
};

TEST_F(IniFilesWiring, TheGameWritesItsSaveFileClosesItAndReadsItBack) {
    WriteGameFile("defaults.ini", "[options]\nvolume=0.8\n");
    RunStep(IniStep);
    for (Ref r : {kIniOpen, kIniClose, kIniReadString, kIniWriteString, kIniWriteReal, kIniKeyExists})
        EXPECT_GE(g_refs[r].index, 0) << g_refs[r].name;

    // Keys come out in the reverse of the order they were written: name, level, score went in.
    // Reals are stored as quoted text with six decimals, so 2.5 becomes "2.500000".
    const std::string saved = "[game]\r\nscore=\"2.500000\"\r\nlevel=\"7.000000\"\r\nname=\"Ann\"\r\n";
    EXPECT_EQ(g_seen.firstClose, saved);
    EXPECT_EQ(e2e::ReadFile(saveArea_ + "gamedata.sav"), saved);
    EXPECT_EQ(g_seen.name, "Ann");
    EXPECT_EQ(g_seen.defaultName, "case differs");
    EXPECT_EQ(g_seen.level, 7.0);
    EXPECT_EQ(g_seen.missingLevel, -1.0);
    EXPECT_EQ(g_seen.scoreExists, 1.0);
    // Read only: the text in the order of the new reading, and the file not rewritten.
    EXPECT_EQ(g_seen.secondClose, "[game]\r\nname=\"Ann\"\r\nlevel=\"7.000000\"\r\nscore=\"2.500000\"\r\n");
    // Reading the file and closing it turns the key order round once more, so a rewrite would show
    // here as name, level, score.
    EXPECT_EQ(e2e::ReadFile(saveArea_ + "gamedata.sav"), saved);
    EXPECT_EQ(g_seen.fromGameFolder, "0.8");
    EXPECT_FALSE(Exists(saveArea_ + "defaults.ini")) << "a file only read was copied";
    EXPECT_FALSE(Ini_IsOpen());
    EXPECT_FALSE(Exists(saveArea_ + "left.ini")) << "a file left open was saved";
    EXPECT_EQ(output.find("INI file"), std::string::npos) << output;
}

TEST_F(IniFilesWiring, CsvFilesAreFoundInTheSaveAreaAndTheGamesFolder) {
    WriteSaveFile("scores.csv", "name,score\r\nAnn,12\r\nBob,7\r\n");
    WriteGameFile("scores.csv", "the game's copy,x\r\nAnn,0\r\n");  // the save area's copy comes first
    ASSERT_EQ(::mkdir((dir_ + "/levels").c_str(), 0700), 0);
    WriteGameFile("levels/one.csv", "wall,floor\n");
    RunStep(CsvStep);
    EXPECT_EQ(g_seen.saveWidth, 2.0);
    EXPECT_EQ(g_seen.saveHeight, 3.0);
    EXPECT_EQ(g_seen.saveCell, "12");
    EXPECT_EQ(g_seen.gameWidth, 2.0);
    EXPECT_EQ(g_seen.gameCell, "wall");
    EXPECT_EQ(g_seen.missingGrid, -1.0);
}

TEST_F(IniFilesWiring, ASecureMapFileIsWrittenIntoTheSaveAreaAndFoundThere) {
    RunStep(SecureStep);
    EXPECT_GE(g_seen.map, 0.0);
    // The test never creates slots/, so saving has to make the folder as well.
    const std::string file = e2e::ReadFile(saveArea_ + "slots/secure.dat");
    ASSERT_GT(file.size(), 80u) << "no secure file in the save area";
    // The file must open with 80 lowercase hex digits; npos means no other character was found
    // among them.
    EXPECT_EQ(file.substr(0, 80).find_first_not_of("0123456789abcdef"), std::string::npos) << file;
    EXPECT_GE(g_seen.loaded, 0.0);
    EXPECT_EQ(g_seen.loadedLevel, 7.0);
    EXPECT_EQ(g_seen.missingSecure, -1.0);
    EXPECT_EQ(g_seen.gameFolderSecure, -1.0);
    EXPECT_GE(g_seen.copyLoaded, 0.0);
    // Loading builds a new map each time, so the same content under another file name gets its own
    // id.
    EXPECT_NE(g_seen.copyLoaded, g_seen.loaded);
}

}  // namespace wiring_ini_files
