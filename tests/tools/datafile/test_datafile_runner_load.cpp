// Finding and reading the game: the file, options.ini beside it, the debug side
// file, an image built into the program, and a missing game.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/datafile/GameHeader.h"
#include "engine/io/IniFile.h"
#include "engine/platform/MemoryManager.h"
#include "tests/tools/datafile/DataFileTestSupport.h"
#include "tools/datafile/DataWriter.h"

namespace datafile_runner_load {

using dftest::g_console;
using dftest::g_fatals;
using dftest::LoadTest;

// Puts game files into a temporary folder, points the configuration at one, runs RunnerLoadGame
// and then looks at the console, the host callbacks, the image in memory and the debug tables. The
// callbacks write to globals that SetUp resets. RunnerLoadGame returns false even when it
// succeeds, so success is judged by the fatal list, the image and the messages. Two tests go on to
// Code_Load and LoadGameData, which work on the image it leaves behind.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::string> g_queried;
// The path is noted before the check, so files that do not exist are recorded too. Only a regular
// file counts as existing; a folder of that name does not.
bool RecordingExists(const char* path) {
    g_queried.emplace_back(path);
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}
// Leaves the path as it is. snprintf cuts a path that is too long and still ends it with a null.
void AsGiven(const char* given, char* out, size_t size) { std::snprintf(out, size, "%s", given); }

bool g_debugMode = false, g_trace = false;
int g_orientation[4];
std::vector<std::string> g_order;
void SetDebug(bool on) { g_debugMode = on; }
void SetTrace(bool on) { g_trace = on; }
void Orient(int a, int b, int c, int d) {
    g_orientation[0] = a;
    g_orientation[1] = b;
    g_orientation[2] = c;
    g_orientation[3] = d;
}
void WindowsSection(IniFile*) { g_order.push_back("Windows"); }
void VirtualButtons(IniFile*) { g_order.push_back("buttons"); }

class RunnerLoadGameTest : public LoadTest {
protected:
    void SetUp() override {
        LoadTest::SetUp();
        // An array and not a pointer to a literal, because mkdtemp replaces the X characters in
        // place.
        char tmpl[] = "/tmp/datafile_load_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        g_queried.clear();
        g_order.clear();
        g_debugMode = g_trace = false;
        // The loader passes 0 or 1, so -1 shows that the orientation was not reported at all.
        for (int& o : g_orientation) o = -1;
        GameDataHost host{};
        host.fileExists = RecordingExists;
        host.resolveGamePath = AsGiven;
        host.setDebugMode = SetDebug;
        host.setTrace = SetTrace;
        host.setOrientation = Orient;
        host.readWindowsSection = WindowsSection;
        host.readVirtualButtons = VirtualButtons;
        GameData_SetHost(&host);
    }
    // The loaded data is released before its folder is deleted and the base fixture is torn down.
    void TearDown() override {
        GameData_Release();
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        LoadTest::TearDown();
    }
    std::string dir_;
};

// DBGI and INST hold a count followed by that many words, so DBGI is 3 * 4 = 12 bytes and INST is
// 8. ZZZZ lies between them, so INST is found only if the walk steps over it.
std::vector<uint8_t> SideFile() {
    DataWriter w;
    ChunkWriter& dbgi = w.AddChunk("DBGI");
    dbgi.U32(2);
    dbgi.U32(111);
    dbgi.U32(222);
    ChunkWriter& other = w.AddChunk("ZZZZ");
    other.U32(5);
    ChunkWriter& inst = w.AddChunk("INST");
    inst.U32(1);
    inst.U32(333);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(w.Finish(&bytes));
    return bytes;
}

TEST_F(RunnerLoadGameTest, ReadsTheGameTheOptionsAndTheSideFile) {
    GameDescription d;
    d.header.gameName = "FromDisk";
    const auto bytes = Write(d);
    const std::string game = dir_ + "/data.win";
    WriteBytes(game, bytes);
    // The side file's name is the game's with the extension replaced: data.win leads to
    // data.zndebug.
    WriteBytes(dir_ + "/data.zndebug", SideFile());
    std::ofstream(dir_ + "/options.ini") << "[DEFAULT]\nOrientLandscape=True\nOrientLandscapeFlipped=False\n"
                                            "OrientPortrait=2\nOrientPortraitFlipped=yes\nDebug=1\nTrace=0\n";
    GameData_Config().gamePath = game.c_str();

    EXPECT_FALSE(RunnerLoadGame());  // the result is always false
    EXPECT_TRUE(g_fatals.empty());
    const std::string ini = dir_ + "/options.ini";
    const std::string expected = "RunnerLoadGame: " + game + "\nRunnerLoadGame() - " + game +
                                 "\nDAD Game launching. Game file: " + game + "\nChecking if INIFile exists at " + ini +
                                 "\nINIFile " + ini + " Exists, loading....\n";
    // Only the start is compared, since more output follows these lines.
    EXPECT_EQ(g_console.substr(0, expected.size()), expected);
    EXPECT_TRUE(ConsoleHas("Process Chunk: DBGI   12\nProcess Chunk: ZZZZ   4\nProcess Chunk: INST   8\n"));
    EXPECT_TRUE(ConsoleHas("Reading File " + game + "\nLoaded File " + game + "(" + std::to_string(bytes.size()) +
                           ")\nIFF wad found\n"));

    // The order matters here: the virtual buttons are read before the Windows section.
    EXPECT_EQ(g_order, (std::vector<std::string>{"buttons", "Windows"}));
    // The word True gives 1. The number 2 given for portrait also arrives as 1, so a non-zero
    // number is reduced to a plain yes.
    EXPECT_EQ(g_orientation[0], 1);
    EXPECT_EQ(g_orientation[1], 0);
    EXPECT_EQ(g_orientation[2], 1);
    EXPECT_EQ(g_orientation[3], 0);  // "yes" is neither True nor a number
    EXPECT_TRUE(g_debugMode);
    EXPECT_FALSE(g_trace);
    ASSERT_NE(GameData_OptionsIni(), nullptr);

    EXPECT_EQ(DebugFile_DBGI().count, 2u);
    // Entries start after the count and are four bytes each, so + 4 is the second one.
    EXPECT_EQ(DataReader::LoadU32(DebugFile_DBGI().entries + 4), 222u);
    EXPECT_EQ(DebugFile_INST().count, 1u);
    EXPECT_EQ(DataReader::LoadU32(DebugFile_INST().entries), 333u);
    // The side file has no SCPT chunk, so that table stays empty.
    EXPECT_EQ(DebugFile_SCPT().count, 0u);
    EXPECT_EQ(std::string(GameData_DebugFilePath()), dir_ + "/data.zndebug");

    ASSERT_EQ(GameData_ImageSize(), bytes.size());
    // RunnerLoadGame has only read the bytes; the chunks are interpreted by LoadGameData, after
    // Code_Load has been given the image.
    Code_Load(GameData_Image(), GameData_ImageSize());
    EXPECT_TRUE(LoadGameData());
    EXPECT_STREQ(GameHeader_Get().gameName, "FromDisk");

    // TearDown releases again after this, so a second release with nothing loaded has to be
    // harmless.
    GameData_Release();
    EXPECT_EQ(GameData_Image(), nullptr);
    EXPECT_EQ(DebugFile_Image(), nullptr);
    EXPECT_EQ(DebugFile_DBGI().entries, nullptr);
    EXPECT_EQ(CodeLink_Get(), nullptr);
}

TEST_F(RunnerLoadGameTest, APathWithoutASeparatorReadsNoOptionsAndWithoutADotNoSideFile) {
    const auto bytes = Write(GameDescription{});
    const std::string game = dir_ + "/gamefile";
    WriteBytes(game, bytes);
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    // The game is named without a folder, so it can be found only from inside its own. The old
    // folder is restored right after the load, before a check can fail and before TearDown deletes
    // this one.
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    GameData_Config().gamePath = "gamefile";
    RunnerLoadGame();
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_FALSE(ConsoleHas("Checking if INIFile"));
    EXPECT_TRUE(g_queried.empty());  // neither options.ini nor a side file was looked for
    EXPECT_TRUE(g_order.empty());
    EXPECT_EQ(GameData_ImageSize(), bytes.size());
    EXPECT_TRUE(g_fatals.empty());
}

// Only a dot after the last separator starts an extension. Cutting at the dot in v1.2 would have
// asked for a side file named v1.zndebug, and that query would show up in the list.
TEST_F(RunnerLoadGameTest, ADotInAFolderNameIsNoExtension) {
    const std::string folder = dir_ + "/v1.2";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string game = folder + "/gamefile";
    WriteBytes(game, Write(GameDescription{}));
    GameData_Config().gamePath = game.c_str();
    RunnerLoadGame();
    EXPECT_EQ(g_queried, (std::vector<std::string>{folder + "/options.ini"}));
    EXPECT_STREQ(GameData_DebugFilePath(), "");
}

TEST_F(RunnerLoadGameTest, AMissingGameStopsWithItsMessage) {
    const std::string game = dir_ + "/absent.win";
    GameData_Config().gamePath = game.c_str();
    // Static so that the lambda below, used as a plain function pointer, can write to it.
    static std::string s_box;
    s_box.clear();
    // This table replaces the one from SetUp, so the recording callbacks are not in use here.
    GameDataHost host{};
    host.resolveGamePath = AsGiven;
    host.showMessageBox = [](const char* text) { s_box = text; };
    GameData_SetHost(&host);
    EXPECT_FALSE(RunnerLoadGame());
    EXPECT_TRUE(OutputHas("FAILED to load File " + game + "\n"));  // the normal console
    EXPECT_FALSE(ConsoleHas("FAILED to load File"));
    // The message box and the fatal error must carry the same text, which ends with the path that
    // was tried.
    const std::string told = std::string(kGameFileAdvice) + "\nUnable to find game!!: " + game;
    EXPECT_EQ(s_box, told);
    ASSERT_EQ(g_fatals.size(), 1u);
    EXPECT_EQ(g_fatals[0], told);
}

TEST_F(RunnerLoadGameTest, AMissingGameInARestartEndsTheGameWithExitCodeZero) {
    const std::string game = dir_ + "/absent.win";
    GameData_Config().gamePath = game.c_str();
    static int s_exit;
    // Starts at -1 so that the expected 0 can only come from a call to endGame.
    s_exit = -1;
    GameDataHost host{};
    host.resolveGamePath = AsGiven;
    host.endGame = [](int code) { s_exit = code; };
    GameData_SetHost(&host);
    g_LaunchedGame = true;
    RunnerLoadGame();
    // Reset before the checks, as the flag is global and would otherwise turn later loads into
    // restarts.
    g_LaunchedGame = false;
    EXPECT_EQ(s_exit, 0);
    EXPECT_TRUE(g_fatals.empty());
}

TEST_F(RunnerLoadGameTest, NoPathAndHeadlessStopsWithoutADialog) {
    static int s_dialogs;
    s_dialogs = 0;
    GameDataHost host{};
    host.pickGameFile = []() -> char* {
        ++s_dialogs;
        return nullptr;
    };
    GameData_SetHost(&host);
    g_Headless = true;
    RunnerLoadGame();
    g_Headless = false;
    EXPECT_EQ(s_dialogs, 0);
    EXPECT_EQ(g_fatals.size(), 1u);
    // The first run left one fatal error; clearing it lets the second run be counted by itself.
    g_fatals.clear();
    RunnerLoadGame();  // with a display the dialog is asked, and gives nothing
    EXPECT_EQ(s_dialogs, 1);
    EXPECT_EQ(g_fatals.size(), 1u);
}

// An image built into the program: the loader never touches the disk.
std::vector<uint8_t> g_embedded;
// The record gets a pointer to the bytes of g_embedded, so that vector must stay unchanged while
// the record is in use. The count of 2 matches the two code names in the test.
void FillEmbedded(CodeLinkRecord* r) {
    r->embeddedImage = g_embedded.data();
    r->embeddedLength = uint32_t(g_embedded.size());
    r->codeCount = 2;
    r->functions = dftest::g_rows;
}

TEST_F(RunnerLoadGameTest, AnEmbeddedImageIsLoadedFromTheLinkRecord) {
    GameDescription d;
    d.header.gameName = "Embedded";
    d.codeNames = {"a", "b"};
    d.globalInitCode = std::vector<std::string>{"b"};
    // Filled before the load, because FillEmbedded takes its address and length.
    g_embedded = Write(d);
    GameData_Config().linkFill = FillEmbedded;
    GameDataHost host{};
    host.executablePath = [](char* out, size_t size) { std::snprintf(out, size, "%s", "/opt/game/bin/quill"); };
    host.fileExists = RecordingExists;
    GameData_SetHost(&host);
    RunnerLoadGame();
    EXPECT_TRUE(ConsoleHas("Reading File /opt/game/bin/quill\n"));
    // With no file on disk, the program's own path stands as the path of the game.
    EXPECT_STREQ(GameData_Path(), "/opt/game/bin/quill");
    ASSERT_EQ(GameData_ImageSize(), g_embedded.size());
    EXPECT_NE(GameData_Image(), g_embedded.data());  // a copy: the loader patches its image
    Code_Load(GameData_Image(), GameData_ImageSize());
    ASSERT_TRUE(LoadGameData());
    EXPECT_STREQ(GameHeader_Get().gameName, "Embedded");
    ASSERT_EQ(CodeLink_GlobalInitList().count, 1u);
    // The list holds an index into the code names: b is the second name, so 1.
    EXPECT_EQ(CodeLink_GlobalInitList().Get(0), 1);
}

TEST_F(RunnerLoadGameTest, ADamagedSideFileCostsOnlyItsTables) {
    auto side = SideFile();
    // Eight bytes of file header and eight of chunk header come before the count. A count of 1000
    // would need 4000 bytes of entries, while the whole chunk holds 12.
    dftest::Put32(side, 8 + 8, 1000);  // DBGI count far beyond its chunk
    GameData_Config().gamePath = "";
    uint8_t* copy = static_cast<uint8_t*>(MM_ALLOC(side.size(), false));
    std::memcpy(copy, side.data(), side.size());
    // Parsing still reports success; the damage shows only in the empty tables.
    EXPECT_TRUE(DebugFile_Parse(copy, side.size()));
    EXPECT_EQ(DebugFile_DBGI().count, 0u);
    EXPECT_EQ(DebugFile_INST().count, 0u);  // the walk stops at the damage
}

}  // namespace datafile_runner_load
