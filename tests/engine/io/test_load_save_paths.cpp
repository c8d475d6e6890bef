// The file mapping on real folders: names map into the bundle for reading and
// into the save area for writing, folder prefixes count only at '/'
// boundaries, names outside both are refused unless allowed or the sandbox is
// off, and whole files read save area first and write the save area only.
#include "engine/io/LoadSavePaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>

#include "engine/io/SaveAreaFile.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"

namespace load_save_paths {

using filetest::Exists;
using filetest::ReadFile;

// What the sources give, set by the fixture.
std::string g_game, g_working, g_root;
bool g_sandboxOff = false;
const char* Game() { return g_game.c_str(); }
const char* Working() { return g_working.c_str(); }
const char* Root() { return g_root.c_str(); }
bool SandboxOff() { return g_sandboxOff; }

class LoadSavePathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
        for (const char* sub : {"/game", "/game2", "/cwd", "/save", "/save/g", "/other", "/parent"})
            ASSERT_EQ(::mkdir((dir_ + sub).c_str(), 0700), 0);
        char cwd[PATH_MAX];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        oldCwd_ = cwd;
        g_game = dir_ + "/game/";
        g_working = g_game;
        g_root = dir_ + "/save/g/";
        g_sandboxOff = false;
        LoadSavePathSources sources;
        sources.gameDirectory = Game;
        sources.workingDirectory = Working;
        sources.saveRoot = Root;
        sources.sandboxOff = SandboxOff;
        oldSources_ = LoadSave_SetPathSources(sources);
        oldDebug_ = Console_SetDebug(&console_);
        ChangeTo("/game");
    }
    void TearDown() override {
        ASSERT_EQ(::chdir(oldCwd_.c_str()), 0);
        Console_SetDebug(oldDebug_);
        LoadSave_SetPathSources(oldSources_);
        LoadSave_SetParentAppWorkingDir(nullptr);
        StringFilterList_Clear(BundleAllowList);
        StringFilterList_Clear(SaveAllowList);
        EXPECT_TRUE(folder_.Remove()) << dir_;
    }
    void ChangeTo(const char* sub) { ASSERT_EQ(::chdir((dir_ + sub).c_str()), 0); }

    static std::string Bundle(const std::string& name) {
        char out[2048];
        EXPECT_EQ(LoadSave_ResolveBundlePath(out, sizeof out, name.c_str()), 0);
        return out;
    }
    static std::string Save(const std::string& name) {
        char out[2048];
        EXPECT_EQ(LoadSave_ResolveSavePath(out, sizeof out, name.c_str()), 0);
        return out;
    }
    // "<D>" in a case stands for the test's folder.
    std::string Expand(const std::string& text) const {
        std::string out = text;
        for (size_t at; (at = out.find("<D>")) != std::string::npos;) out.replace(at, 3, dir_);
        return out;
    }

    filetest::TempFolder folder_{"load_save_paths"};
    std::string dir_, oldCwd_;
    LoadSavePathSources oldSources_;
    tagIConsole* oldDebug_ = nullptr;
    consoletest::CaptureConsole console_;
};

TEST_F(LoadSavePathsTest, FullPathsFoldStepsAndTakeBackslashesAsSlashes) {
    struct Case {
        const char* name;
        const char* full;
    };
    const Case cases[] = {
        {"a.txt", "<D>/game/a.txt"},
        {"sub\\dir\\a.txt", "<D>/game/sub/dir/a.txt"},
        {"sub/dir/a.txt", "<D>/game/sub/dir/a.txt"},
        {"./sub//x/../a.txt", "<D>/game/sub/a.txt"},
        {".", "<D>/game"},
        {"..", "<D>"},
        {"sub/", "<D>/game/sub/"},
        {"/x/../../../y", "/y"},
        {"\\abs\\path", "/abs/path"},
        {"/", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char out[2048];
        ASSERT_TRUE(LoadSave_FullPath(out, sizeof out, c.name));
        EXPECT_EQ(out, Expand(c.full));
    }
    char out[8] = "junk";
    EXPECT_FALSE(LoadSave_FullPath(out, sizeof out, ""));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(LoadSave_FullPath(out, sizeof out, nullptr));
    EXPECT_FALSE(LoadSave_FullPath(out, sizeof out, "a-name-too-long-for-eight"));
    EXPECT_STREQ(out, "");
}

TEST_F(LoadSavePathsTest, NamesMapIntoTheBundleAndTheSaveArea) {
    struct Case {
        const char* cwd;     // the current folder for the case
        const char* name;
        const char* bundle;  // "" when refused
        const char* save;    // "" when refused (with the refusal line)
    };
    const Case cases[] = {
        // The current folder is the game folder.
        {"/game", "gamedata.sav", "<D>/game/gamedata.sav", "<D>/save/g/gamedata.sav"},
        {"/game", "sub\\file.txt", "<D>/game/sub/file.txt", "<D>/save/g/sub/file.txt"},
        {"/game", "sub/./x/../file.txt", "<D>/game/sub/file.txt", "<D>/save/g/sub/file.txt"},
        {"/game", ".", "<D>/game", "<D>/save/g/"},
        {"/game", "<D>/game/abs.txt", "<D>/game/abs.txt", "<D>/save/g/abs.txt"},
        {"/game", "<D>/save/g/in.txt", "", "<D>/save/g/in.txt"},
        {"/game", "../save/g/up.txt", "", "<D>/save/g/up.txt"},  // judged after folding
        // Folder boundaries: a sibling whose name starts the same is outside.
        {"/game", "<D>/game2/x.txt", "", ""},
        {"/game", "<D>/save/g2/x.txt", "", ""},
        {"/game", "../outside.txt", "", ""},
        {"/game", "/etc/passwd", "", ""},
        {"/game", "<D>/Game/a.txt", "", ""},  // case counts
        // The current folder differs from the game folder.
        {"/cwd", "a.txt", "<D>/game/a.txt", "<D>/save/g/a.txt"},
        {"/cwd", ".", "<D>/game/", "<D>/save/g/"},
        {"/cwd", "<D>/game/b.txt", "<D>/game/b.txt", "<D>/save/g/b.txt"},
        {"/cwd", "<D>/game2/b.txt", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cwd) + " " + c.name);
        ChangeTo(c.cwd);
        console_.text.clear();
        EXPECT_EQ(Bundle(Expand(c.name)), Expand(c.bundle));
        EXPECT_EQ(console_.text, "");  // the bundle mapping never speaks
        const std::string save = Save(Expand(c.name));
        EXPECT_EQ(save, Expand(c.save));
        if (save.empty()) {
            char full[2048];
            ASSERT_TRUE(LoadSave_FullPath(full, sizeof full, Expand(c.name).c_str()));
            EXPECT_EQ(console_.text,
                      std::string("Error! not allowing file operation with filename '") + full + "'.\n");
        } else {
            EXPECT_EQ(console_.text, "");  // a redirect is silent unless allowed
        }
    }
}

TEST_F(LoadSavePathsTest, AllowListsSandboxParentAndEmptyRoot) {
    const std::string other = dir_ + "/other/file.txt";
    // Exact entries match without case; prefix entries keep it.
    StringFilterList_Add(SaveAllowList, (dir_ + "/OTHER/FILE.TXT").c_str(), false);
    StringFilterList_Add(SaveAllowList, (dir_ + "/other/Pre").c_str(), true);
    StringFilterList_Add(BundleAllowList, other.c_str(), false);
    EXPECT_EQ(Save(other), other);
    EXPECT_EQ(Bundle(other), other);
    EXPECT_EQ(Save(dir_ + "/other/Prefixed/x"), dir_ + "/other/Prefixed/x");
    EXPECT_EQ(Save(dir_ + "/other/prefixed/x"), "");
    EXPECT_EQ(Bundle(dir_ + "/other/Prefixed/x"), "");
    console_.text.clear();

    // An allowed name under the current folder is still redirected, with the warning.
    StringFilterList_Add(SaveAllowList, (dir_ + "/game/allowed.txt").c_str(), false);
    EXPECT_EQ(Save("allowed.txt"), dir_ + "/save/g/allowed.txt");
    EXPECT_EQ(console_.text, "Warning! Save location - redirected to: '" + dir_ + "/save/g/allowed.txt'\n");

    // The parent game's save area.
    LoadSave_SetParentAppWorkingDir((dir_ + "/parent/").c_str());
    console_.text.clear();
    EXPECT_EQ(Save(dir_ + "/parent/p.txt"), dir_ + "/parent/p.txt");
    EXPECT_EQ(Save(dir_ + "/parent2/p.txt"), "");
    EXPECT_EQ(console_.text, "Error! not allowing file operation with filename '" + dir_ + "/parent2/p.txt'.\n");
    StringFilterList_Add(SaveAllowList, (dir_ + "/parent/").c_str(), true);
    console_.text.clear();
    EXPECT_EQ(Save(dir_ + "/parent/q.txt"), dir_ + "/parent/q.txt");
    EXPECT_EQ(console_.text,
              "Warning! Save location - redirected to  parent app working dir: '" + dir_ + "/parent/q.txt'\n");

    // With the sandbox off names outside pass unchanged, silently.
    g_sandboxOff = true;
    console_.text.clear();
    EXPECT_EQ(Save("/elsewhere/x.txt"), "/elsewhere/x.txt");
    EXPECT_EQ(Bundle("/elsewhere/x.txt"), "/elsewhere/x.txt");
    EXPECT_EQ(Save("a.txt"), dir_ + "/save/g/a.txt");
    EXPECT_EQ(console_.text, "");
    g_sandboxOff = false;

    // Without a save-area root a name under the current folder maps to its
    // relative path; other full paths are refused as outside, not let through.
    g_root.clear();
    EXPECT_EQ(Save("sub/a.txt"), "sub/a.txt");
    EXPECT_EQ(Save("."), "");
    console_.text.clear();
    EXPECT_EQ(Save("/elsewhere/x.txt"), "");
    EXPECT_EQ(console_.text, "Error! not allowing file operation with filename '/elsewhere/x.txt'.\n");
    g_sandboxOff = true;
    EXPECT_EQ(Save("/elsewhere/x.txt"), "/elsewhere/x.txt");
    g_sandboxOff = false;
}

TEST_F(LoadSavePathsTest, NullEmptyAndOverlongNames) {
    char out[16] = "junk";
    EXPECT_EQ(LoadSave_ResolveSavePath(out, sizeof out, nullptr), -1);
    EXPECT_STREQ(out, "");
    std::strcpy(out, "junk");
    EXPECT_EQ(LoadSave_ResolveBundlePath(out, sizeof out, nullptr), -1);
    EXPECT_STREQ(out, "");
    std::strcpy(out, "junk");
    EXPECT_EQ(LoadSave_ResolveSavePath(out, sizeof out, ""), 0);
    EXPECT_STREQ(out, "");
    std::strcpy(out, "junk");
    EXPECT_EQ(LoadSave_ResolveBundlePath(out, sizeof out, "a.txt"), 0);  // longer than 16 bytes
    EXPECT_STREQ(out, "");
    EXPECT_EQ(LoadSave_ResolveSavePath(out, sizeof out, "a.txt"), 0);
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(LoadSave_WriteSaveFile(std::string(3000, 'n').c_str(), "x", 1));
}

TEST_F(LoadSavePathsTest, WholeFilesReadTheSaveAreaFirstAndWriteOnlyThere) {
    std::ofstream(dir_ + "/game/both.txt") << "from the bundle";
    std::ofstream(dir_ + "/game/bundle-only.txt") << "bundled";
    ASSERT_EQ(::mkdir((dir_ + "/game/folder").c_str(), 0700), 0);

    EXPECT_TRUE(LoadSave_BundleFileExists("both.txt"));
    EXPECT_FALSE(LoadSave_SaveFileExists("both.txt"));
    EXPECT_FALSE(LoadSave_BundleFileExists("folder"));  // a folder is no file
    EXPECT_EQ(LoadSave_ReadBundleFile("folder", nullptr), nullptr);
    EXPECT_FALSE(LoadSave_BundleFileExists("missing.txt"));

    const std::string bytes("saved\0bytes", 11);
    ASSERT_TRUE(LoadSave_WriteSaveFile("both.txt", bytes.data(), bytes.size()));
    ASSERT_TRUE(LoadSave_WriteSaveFile("deep/er/file.bin", "x", 1));
    EXPECT_EQ(ReadFile(dir_ + "/save/g/both.txt"), bytes);
    EXPECT_EQ(ReadFile(dir_ + "/save/g/deep/er/file.bin"), "x");
    EXPECT_EQ(ReadFile(dir_ + "/game/both.txt"), "from the bundle");  // the bundle is never written
    EXPECT_FALSE(LoadSave_WriteSaveFile("../outside.txt", "x", 1));
    EXPECT_FALSE(Exists(dir_ + "/outside.txt"));

    size_t length = 99;
    char* data = LoadSave_ReadSaveFile("both.txt", &length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, length), bytes);
    EXPECT_EQ(data[length], '\0');
    MM_FREE(data);

    char path[2048];
    LoadSave_ResolveReadPath(path, sizeof path, "both.txt");
    EXPECT_EQ(std::string(path), dir_ + "/save/g/both.txt");
    LoadSave_ResolveReadPath(path, sizeof path, "bundle-only.txt");
    EXPECT_EQ(std::string(path), dir_ + "/game/bundle-only.txt");

    data = LoadSave_ReadBundleFile("bundle-only.txt", &length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, length), "bundled");
    MM_FREE(data);
    length = 99;
    EXPECT_EQ(LoadSave_ReadSaveFile("bundle-only.txt", &length), nullptr);
    EXPECT_EQ(length, 0u);

    // Deleting removes the save-area file only; a link goes, not its target.
    ASSERT_EQ(::symlink((dir_ + "/game/bundle-only.txt").c_str(), (dir_ + "/save/g/link.txt").c_str()), 0);
    EXPECT_TRUE(LoadSave_DeleteSaveFile("link.txt"));
    EXPECT_EQ(ReadFile(dir_ + "/game/bundle-only.txt"), "bundled");
    EXPECT_TRUE(LoadSave_DeleteSaveFile("both.txt"));
    EXPECT_FALSE(LoadSave_DeleteSaveFile("both.txt"));
    EXPECT_FALSE(LoadSave_DeleteSaveFile("deep"));  // a folder stays
    EXPECT_TRUE(Exists(dir_ + "/save/g/deep/er/file.bin"));
    EXPECT_EQ(ReadFile(dir_ + "/game/both.txt"), "from the bundle");
}

bool FailTheWrite() { return false; }

TEST_F(LoadSavePathsTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
    ASSERT_TRUE(LoadSave_WriteSaveFile("gamedata.sav", "old", 3));
    const SaveWriteStepHook oldHook = LoadSave_SetBeforeCommitHook(FailTheWrite);
    console_.text.clear();
    const bool written = LoadSave_WriteSaveFile("gamedata.sav", "new", 3);
    LoadSave_SetBeforeCommitHook(oldHook);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(dir_ + "/save/g/gamedata.sav"), "old");
    EXPECT_EQ(console_.text, "Unable to save file " + dir_ + "/save/g/gamedata.sav\n");
    // A refused name says only that it is refused.
    console_.text.clear();
    EXPECT_FALSE(LoadSave_WriteSaveFile("/etc/x.sav", "new", 3));
    EXPECT_EQ(console_.text, "Error! not allowing file operation with filename '/etc/x.sav'.\n");
}

// A staged save goes where the name's save path is, in silence (its caller
// says what became of it), making the missing folders; a name the mapping
// refuses, or one that climbs out of the area, stages nothing.
TEST_F(LoadSavePathsTest, AStagedSaveLandsAtTheSavePathAndOnlyThere) {
    console_.text.clear();
    {
        SaveStagedFile staged;
        ASSERT_TRUE(LoadSave_StageSaveFile(staged, "deep/staged.sav", "staged", 6));
        EXPECT_FALSE(Exists(dir_ + "/save/g/deep/staged.sav"));
        ASSERT_TRUE(staged.Place(SaveStagedOver::kNothing));
    }
    EXPECT_EQ(ReadFile(dir_ + "/save/g/deep/staged.sav"), "staged");
    EXPECT_EQ(console_.text, "");
    for (const char* refused : {"../outside.sav", "/etc/x.sav"}) {
        SCOPED_TRACE(refused);
        SaveStagedFile staged;
        EXPECT_FALSE(LoadSave_StageSaveFile(staged, refused, "x", 1));
        EXPECT_FALSE(staged.Written());
    }
    EXPECT_FALSE(Exists(dir_ + "/save/outside.sav"));
    EXPECT_FALSE(Exists(dir_ + "/outside.sav"));
}

TEST_F(LoadSavePathsTest, WritesOutsideTheSaveAreaWhenAllowed) {
    const std::string target = dir_ + "/other/chosen.txt";
    EXPECT_FALSE(LoadSave_WriteSaveFile(target.c_str(), "x", 1));
    EXPECT_FALSE(Exists(target));
    StringFilterList_Add(SaveAllowList, target.c_str(), false);
    ASSERT_TRUE(LoadSave_WriteSaveFile(target.c_str(), "chosen", 6));
    EXPECT_EQ(ReadFile(target), "chosen");

    // Without a save-area root a relative name lands under the current folder.
    g_root.clear();
    ASSERT_TRUE(LoadSave_WriteSaveFile("rel/here.txt", "r", 1));
    EXPECT_EQ(ReadFile(dir_ + "/game/rel/here.txt"), "r");
}

}  // namespace load_save_paths
