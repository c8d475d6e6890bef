// The runner's paths: game folder, save-folder prefix, temporary folder, full
// data file path, and the start-up unflattening of '@' names.
#include "engine/system/RunnerPaths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/io/NoReplaceMove.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace runner_paths {

bool IsFile(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool IsFolder(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
void Touch(const std::string& path, const char* text = "x") { std::ofstream(path) << text; }
std::string Read(const std::string& path) {
    std::ifstream f(path);
    std::string s;
    std::getline(f, s);
    return s;
}

// Sets or clears an environment variable for the test's life.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvVar() {
        if (had_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

class RunnerPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        RunnerPaths_FreeAll();
        char tmpl[] = "/tmp/runner_paths_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        RunnerPaths_FreeAll();
        const std::string cmd = "chmod -R u+w '" + dir_ + "' && rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string dir_;
    runnertest::ConsoleCapture console_;
};

TEST_F(RunnerPathsTest, TheGameFolderIsTheDataFilesFolder) {
    struct Case {
        const char* path;
        const char* folder;
    };
    const Case cases[] = {
        {"/games/bird/data.win", "/games/bird/"},
        {"C:\\games\\bird\\data.win", "C:\\games\\bird\\"},
        {"data.win", "data.win"},  // neither separator: the whole path
        {"/data.win", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Runner_SetDataFilePath(c.path);
        EXPECT_STREQ(GetGameDirectory(), c.folder);
        EXPECT_STREQ(GetGameDirectory(), c.folder);  // cached
    }
    Runner_SetDataFilePath(nullptr);
    EXPECT_STREQ(GetGameDirectory(), "");
}

TEST_F(RunnerPathsTest, TheDataFilePathBecomesFull) {
    Touch(dir_ + "/game.win");
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
    Runner_SetDataFilePath("game.win");
    Runner_MakeDataFilePathFull();
    char real[4096];
    ASSERT_NE(::realpath(dir_.c_str(), real), nullptr);
    EXPECT_EQ(std::string(Runner_DataFilePath()), std::string(real) + "/game.win");
    Runner_SetDataFilePath("missing.win");  // absent: made absolute from the working folder
    Runner_MakeDataFilePathFull();
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(Runner_DataFilePath()), std::string(cwd) + "/missing.win");
    ASSERT_EQ(::chdir(previous), 0);
}

TEST_F(RunnerPathsTest, TheExecutablePathIsThisProgram) {
    const std::string exe = GetExecutablePath();
    EXPECT_NE(exe.find("test_system"), std::string::npos);
    EXPECT_EQ(exe[0], '/');
}

TEST_F(RunnerPathsTest, TheSavePrefixIsNamedAfterTheGame) {
    EnvVar xdg("XDG_DATA_HOME", "/data/home");
    EXPECT_STREQ(GetSavePrePend(), "");  // no game name yet
    Runner_SetGameName("Bird/../Game\x01");
    EXPECT_STREQ(GetSavePrePend(), "/data/home/BirdGame/");
    EXPECT_NE(console_.debug.text.find("SavePrePend = /data/home/BirdGame/\n"), std::string::npos);
    Runner_SetGameName("Other");
    EXPECT_STREQ(GetSavePrePend(), "/data/home/BirdGame/");  // kept once set

    Runner_SetSavePrePend(nullptr);
    EnvVar noXdg("XDG_DATA_HOME", nullptr);
    EnvVar home("HOME", "/home/player");
    EXPECT_STREQ(GetSavePrePend(), "/home/player/.local/share/Other/");

    Runner_SetSavePrePend(nullptr);
    Runner_SetGameName("..");
    EXPECT_STREQ(GetSavePrePend(), "");  // a name that names no folder
}

TEST_F(RunnerPathsTest, TheTemporaryFolderComesFromTheEnvironment) {
    {
        EnvVar tmp("TMPDIR", "/var/tmp/");
        RunnerPaths_FreeAll();
        EXPECT_STREQ(Platform_FindTempFolder(), "/var/tmp");
    }
    EnvVar none("TMPDIR", nullptr);
    RunnerPaths_FreeAll();
    EXPECT_STREQ(Platform_FindTempFolder(), "/tmp");
}

TEST_F(RunnerPathsTest, FlattenedNamesMoveIntoTheirFolders) {
    Touch(dir_ + "/sprites@hero.png", "hero");
    Touch(dir_ + "/a@b@c.txt", "deep");
    Touch(dir_ + "/plain.txt");
    Touch(dir_ + "/.hidden@file");
    Touch(dir_ + "/readonly@file");
    ASSERT_EQ(::chmod((dir_ + "/readonly@file").c_str(), 0444), 0);
    ASSERT_EQ(::mkdir((dir_ + "/folder@name").c_str(), 0700), 0);

    EXPECT_EQ(Runner_UnflattenFiles(dir_.c_str()), 2);
    EXPECT_EQ(Read(dir_ + "/sprites/hero.png"), "hero");
    EXPECT_EQ(Read(dir_ + "/a/b/c.txt"), "deep");
    EXPECT_FALSE(IsFile(dir_ + "/sprites@hero.png"));
    EXPECT_TRUE(IsFile(dir_ + "/plain.txt"));
    EXPECT_TRUE(IsFile(dir_ + "/.hidden@file"));    // hidden files stay
    EXPECT_TRUE(IsFile(dir_ + "/readonly@file"));   // so do read-only ones
    EXPECT_TRUE(IsFolder(dir_ + "/folder@name"));   // and folders
    EXPECT_FALSE(IsFolder(dir_ + "/readonly"));
}

TEST_F(RunnerPathsTest, UnflatteningNeverLeavesTheFolderNorFollowsLinks) {
    ASSERT_EQ(::mkdir((dir_ + "/game").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir_ + "/outside").c_str(), 0700), 0);
    const std::string game = dir_ + "/game";
    Touch(game + "/..@escape.txt");
    Touch(game + "/a@..@escape.txt");
    Touch(game + "/@rooted.txt");
    Touch(game + "/trailing@");
    Touch(game + "/dot@.@x");
    // A folder name that is a link to outside the game: never walked through.
    ASSERT_EQ(::symlink((dir_ + "/outside").c_str(), (game + "/link").c_str()), 0);
    Touch(game + "/link@through.txt");
    // A link whose own name is flattened is not moved either.
    Touch(dir_ + "/target.txt");
    ASSERT_EQ(::symlink((dir_ + "/target.txt").c_str(), (game + "/linked@file").c_str()), 0);
    // An existing file is never replaced.
    ASSERT_EQ(::mkdir((game + "/keep").c_str(), 0700), 0);
    Touch(game + "/keep/me.txt", "original");
    Touch(game + "/keep@me.txt", "intruder");

    EXPECT_EQ(Runner_UnflattenFiles(game.c_str()), 0);
    EXPECT_FALSE(IsFile(dir_ + "/escape.txt"));
    EXPECT_FALSE(IsFile(dir_ + "/outside/through.txt"));
    EXPECT_TRUE(IsFile(game + "/..@escape.txt"));
    EXPECT_TRUE(IsFile(game + "/a@..@escape.txt"));
    EXPECT_TRUE(IsFile(game + "/link@through.txt"));
    EXPECT_FALSE(IsFolder(game + "/dot"));
    struct stat st;
    EXPECT_EQ(::lstat((game + "/linked@file").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Read(game + "/keep/me.txt"), "original");
    EXPECT_TRUE(IsFile(game + "/keep@me.txt"));
    EXPECT_EQ(Runner_UnflattenFiles(nullptr), 0);
    EXPECT_EQ(Runner_UnflattenFiles((dir_ + "/absent").c_str()), 0);
}

// Where the game folder's file system takes no flag on a rename, flattened
// names still move into their folders, and still never over a file there.
TEST_F(RunnerPathsTest, FlattenedNamesMoveWhereTheRenameTakesNoFlag) {
    const FileRenameWithFlags old = File_SetRenameWithFlags(filetest::RefuseTheRenameFlag);
    Touch(dir_ + "/sprites@hero.png", "hero");
    ASSERT_EQ(::mkdir((dir_ + "/keep").c_str(), 0700), 0);
    Touch(dir_ + "/keep/me.txt", "original");
    Touch(dir_ + "/keep@me.txt", "intruder");
    const int moved = Runner_UnflattenFiles(dir_.c_str());
    File_SetRenameWithFlags(old);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(Read(dir_ + "/sprites/hero.png"), "hero");
    EXPECT_FALSE(IsFile(dir_ + "/sprites@hero.png"));
    EXPECT_EQ(Read(dir_ + "/keep/me.txt"), "original");
    EXPECT_EQ(Read(dir_ + "/keep@me.txt"), "intruder");
}

}  // namespace runner_paths
