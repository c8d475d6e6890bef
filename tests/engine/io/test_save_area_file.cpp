// Whole-file writes into the save area: folders are made, the bytes land
// exactly, and no path, link or existing file leads a write outside the area.
#include "engine/io/SaveAreaFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "engine/io/NoReplaceMove.h"
#include "tests/engine/io/FileTestSupport.h"

namespace save_area_file {

using filetest::Exists;
using filetest::ReadFile;

class SaveAreaFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
        area_ = dir_ + "/data/game";
        outside_ = dir_ + "/outside";
        ASSERT_EQ(::mkdir(outside_.c_str(), 0700), 0);
    }
    void TearDown() override { EXPECT_TRUE(folder_.Remove()) << dir_; }

    bool Write(const std::string& path, const std::string& bytes) {
        return LoadSave_WriteSaveFile((area_ + "/").c_str(), path.c_str(), bytes.data(), bytes.size());
    }

    filetest::TempFolder folder_{"save_area_file"};
    std::string dir_, area_, outside_;
};

TEST_F(SaveAreaFileTest, TheMissingFoldersAreMadeAndTheBytesLandExactly) {
    const std::string bytes("one\0two\xff\n", 9);
    struct Case {
        std::string path;
        std::string landsAt;  // below the save area
    };
    const Case cases[] = {
        {"top.bin", "top.bin"},
        {"a/b/c/deep.bin", "a/b/c/deep.bin"},
        {"./x//y/./z.bin", "x/y/z.bin"},
        {area_ + "/given/with/area.bin", "given/with/area.bin"},
        {"empty.bin", "empty.bin"},
        {std::string(250, 'n'), std::string(250, 'n')},  // the longest names a folder takes
    };
    ASSERT_FALSE(Exists(dir_ + "/data"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string content = c.landsAt == "empty.bin" ? std::string() : bytes;
        ASSERT_TRUE(Write(c.path, content));
        struct stat st;
        ASSERT_EQ(::lstat((area_ + "/" + c.landsAt).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(ReadFile(area_ + "/" + c.landsAt), content);
    }

    // Without a save area an absolute path is taken as it stands.
    const std::string absolute = outside_ + "/made/here.bin";
    EXPECT_TRUE(LoadSave_WriteSaveFile("", absolute.c_str(), bytes.data(), bytes.size()));
    EXPECT_EQ(ReadFile(absolute), bytes);
}

TEST_F(SaveAreaFileTest, PathsAndLinksThatLeadOutsideAreRefused) {
    ASSERT_TRUE(Write("inner/keep.txt", "kept"));
    std::ofstream(outside_ + "/victim.txt") << "untouched";
    ASSERT_EQ(::symlink(outside_.c_str(), (area_ + "/linked").c_str()), 0);
    ASSERT_EQ(::symlink(outside_.c_str(), (area_ + "/inner/linked").c_str()), 0);
    ASSERT_EQ(::symlink((outside_ + "/victim.txt").c_str(), (area_ + "/victim.txt").c_str()), 0);
    ASSERT_EQ(::mkdir((area_ + "/folder.txt").c_str(), 0700), 0);

    const char* const paths[] = {
        "..",
        "../escape.txt",
        "../../outside/escape.txt",
        "inner/../../escape.txt",
        "linked/escape.txt",         // a folder of the path is a link
        "inner/linked/escape.txt",   // a deeper folder is a link
        "victim.txt",                // the file is a link
        "folder.txt",                // a folder stands where the file goes
        "inner/keep.txt/escape.txt", // a file stands where a folder goes
        "",
        "/",
        "./",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Write(path, "hostile"));
        EXPECT_FALSE(Exists(outside_ + "/escape.txt"));
        EXPECT_FALSE(Exists(dir_ + "/escape.txt"));
        EXPECT_FALSE(Exists(dir_ + "/data/escape.txt"));
        EXPECT_EQ(ReadFile(outside_ + "/victim.txt"), "untouched");
    }
    EXPECT_EQ(ReadFile(area_ + "/inner/keep.txt"), "kept");
    EXPECT_FALSE(LoadSave_WriteSaveFile(area_.c_str(), nullptr, "x", 1));
    EXPECT_FALSE(LoadSave_WriteSaveFile(area_.c_str(), "null.bin", nullptr, 4));
    EXPECT_FALSE(Exists(area_ + "/null.bin"));
}

TEST_F(SaveAreaFileTest, AnExistingFileIsReplacedNotWrittenThrough) {
    ASSERT_TRUE(Write("file.txt", "first version, longer"));
    // A hard link outside shares the old file; the new bytes must not reach it.
    ASSERT_EQ(::link((area_ + "/file.txt").c_str(), (outside_ + "/hard.txt").c_str()), 0);
    ASSERT_TRUE(Write("file.txt", "second"));
    EXPECT_EQ(ReadFile(area_ + "/file.txt"), "second");
    EXPECT_EQ(ReadFile(outside_ + "/hard.txt"), "first version, longer");
    struct stat inArea, outsideFile;
    ASSERT_EQ(::stat((area_ + "/file.txt").c_str(), &inArea), 0);
    ASSERT_EQ(::stat((outside_ + "/hard.txt").c_str(), &outsideFile), 0);
    EXPECT_NE(inArea.st_ino, outsideFile.st_ino);
    EXPECT_EQ(outsideFile.st_nlink, 1u);
}

// The names in a folder other than "." and "..".
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.emplace_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

bool FailTheWrite() { return false; }
bool KillTheWriter() {
    ::raise(SIGKILL);
    return true;
}

TEST_F(SaveAreaFileTest, AFailedSaveKeepsTheOldFile) {
    ASSERT_TRUE(Write("gamedata.sav", "old and whole"));
    const SaveWriteStepHook oldHook = LoadSave_SetBeforeCommitHook(FailTheWrite);
    const bool written = Write("gamedata.sav", "new");
    const bool writtenNew = Write("fresh.sav", "new");
    LoadSave_SetBeforeCommitHook(oldHook);

    EXPECT_FALSE(written);
    EXPECT_FALSE(writtenNew);
    EXPECT_EQ(ReadFile(area_ + "/gamedata.sav"), "old and whole");
    EXPECT_FALSE(Exists(area_ + "/fresh.sav"));
    // No temporary file is left beside them.
    EXPECT_EQ(Names(area_), std::vector<std::string>{"gamedata.sav"});

    // The next save works again.
    ASSERT_TRUE(Write("gamedata.sav", "new"));
    EXPECT_EQ(ReadFile(area_ + "/gamedata.sav"), "new");
    EXPECT_EQ(Names(area_), std::vector<std::string>{"gamedata.sav"});
}

// Where the hook below makes a file while a new file's bytes are written.
std::string g_takenMeanwhile;
bool TakeTheNameMeanwhile() {
    std::ofstream(g_takenMeanwhile) << "taken meanwhile";
    return true;
}

// A file that must never replace another takes its name only where nothing
// stands: a file, a folder or a link there (one that points nowhere too), or
// a file made there while its bytes were written, fails the write with
// EEXIST and stays as it was, and no temporary file is left; a free name
// takes the bytes. A staged file placed where nothing may stand does the
// same. So on a file system that takes the rename's flag and on one that
// refuses it.
TEST_F(SaveAreaFileTest, ANewFileNeverReplacesWhatStandsAtItsName) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "a file system that refuses the flag" : "a file system that takes it");
        const filetest::ScopedHook<FileRenameWithFlags> flag(File_SetRenameWithFlags,
                                                             refused ? filetest::RefuseTheRenameFlag : nullptr);
        const std::string area = area_ + (refused ? "/refused" : "/takes");
        const std::string base = area + "/";
        ASSERT_TRUE(LoadSave_WriteSaveFile(base.c_str(), "file.sav", "there", 5));
        ASSERT_EQ(::mkdir((area + "/folder.sav").c_str(), 0700), 0);
        ASSERT_EQ(::symlink((outside_ + "/nowhere").c_str(), (area + "/dangling.sav").c_str()), 0);
        ASSERT_EQ(::symlink((area + "/file.sav").c_str(), (area + "/link.sav").c_str()), 0);
        const auto writeNew = [&](const std::string& name) {
            errno = 0;
            const bool written = LoadSave_WriteNewSaveFile(base.c_str(), name.c_str(), "copy", 4);
            return std::string(written ? "written" : errno == EEXIST ? "taken" : "failed");
        };
        const auto place = [&](const std::string& name) {
            SaveStagedFile staged;
            if (!staged.Write(base.c_str(), name.c_str(), "staged", 6)) return std::string("not staged");
            errno = 0;
            const bool placed = staged.Place(SaveStagedOver::kNothing);
            return std::string(placed ? "placed" : errno == EEXIST ? "taken" : "failed");
        };
        for (const char* name : {"file.sav", "folder.sav", "dangling.sav", "link.sav"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(writeNew(name), "taken");
            EXPECT_EQ(place(name), "taken");
        }
        EXPECT_EQ(ReadFile(area + "/file.sav"), "there");
        struct stat st;
        ASSERT_EQ(::lstat((area + "/dangling.sav").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_FALSE(Exists(outside_ + "/nowhere"));
        ASSERT_EQ(::lstat((area + "/folder.sav").c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));

        g_takenMeanwhile = area + "/raced.sav";
        {
            const filetest::ScopedHook<SaveWriteStepHook> race(LoadSave_SetBeforeCommitHook, TakeTheNameMeanwhile);
            EXPECT_EQ(writeNew("raced.sav"), "taken");
        }
        EXPECT_EQ(ReadFile(area + "/raced.sav"), "taken meanwhile");

        EXPECT_EQ(writeNew("free.sav"), "written");
        EXPECT_EQ(ReadFile(area + "/free.sav"), "copy");
        EXPECT_EQ(place("placed.sav"), "placed");
        EXPECT_EQ(ReadFile(area + "/placed.sav"), "staged");
        ASSERT_EQ(::lstat((area + "/placed.sav").c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);
        std::vector<std::string> names = Names(area);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"dangling.sav", "file.sav", "folder.sav", "free.sav", "link.sav",
                                                   "placed.sav", "raced.sav"}));
    }
}

// The folder's sync once a write's file has taken its name is checked: a
// write whose folder could not be synced fails. A file that replaces another
// (a save) keeps its name, and the write says so (the old file is gone
// already); a new file that must replace nothing (a copy) gives its name up
// again, so it is free and nothing is left; a staged file placed so stays
// staged for another try, and one placed over a file keeps the name and is
// staged no more. A write after it, with a sync, goes through.
TEST_F(SaveAreaFileTest, AWriteWhoseFolderCannotBeSyncedFails) {
    ASSERT_TRUE(Write("gamedata.sav", "old"));
    const std::string base = area_ + "/";
    {
        const filetest::ScopedHook<SaveWriteStepHook> fail(LoadSave_SetBeforeFolderSyncHook,
                                                           filetest::FailTheFolderSync);
        errno = 0;
        EXPECT_FALSE(Write("gamedata.sav", "new"));
        EXPECT_EQ(errno, EIO);
        EXPECT_TRUE(LoadSave_LastWriteNameUnsynced());
        EXPECT_EQ(ReadFile(area_ + "/gamedata.sav"), "new");

        EXPECT_FALSE(LoadSave_WriteNewSaveFile(base.c_str(), "copy.sav", "copy", 4));
        EXPECT_FALSE(LoadSave_LastWriteNameUnsynced());
        EXPECT_FALSE(Exists(area_ + "/copy.sav"));

        SaveStagedFile staged;
        ASSERT_TRUE(staged.Write(base.c_str(), "staged.sav", "staged", 6));
        EXPECT_FALSE(staged.Place(SaveStagedOver::kNothing));
        EXPECT_FALSE(LoadSave_LastWriteNameUnsynced());
        EXPECT_FALSE(Exists(area_ + "/staged.sav"));
        EXPECT_TRUE(staged.Written());
        EXPECT_FALSE(staged.Place(SaveStagedOver::kPlainFileOrLink));
        EXPECT_TRUE(LoadSave_LastWriteNameUnsynced());
        EXPECT_FALSE(staged.Written());
        EXPECT_EQ(ReadFile(area_ + "/staged.sav"), "staged");
    }
    EXPECT_EQ(Names(area_).size(), 2u);  // no temporary file left
    EXPECT_TRUE(Write("gamedata.sav", "newer"));
    EXPECT_FALSE(LoadSave_LastWriteNameUnsynced());
    EXPECT_EQ(ReadFile(area_ + "/gamedata.sav"), "newer");
}

// How many writes took their names since the count was cleared.
int g_commits = 0;
void CountTheCommit() { ++g_commits; }

// A staged file is written whole before anything at its name is touched: a
// write that fails (a full disk) leaves nothing behind and what stands at
// the name as it was; a written one takes a free name, or the place of a
// plain file or a symbolic link (the link itself, its target untouched),
// never a folder's, and with kNothing never a name something stands at. One
// never placed is removed. The hook after a commit sees each write that took
// its name, and only those.
TEST_F(SaveAreaFileTest, AStagedFileTouchesItsNameOnlyOnceItIsWhole) {
    ASSERT_TRUE(Write("file.sav", "there"));
    ASSERT_EQ(::mkdir((area_ + "/folder.sav").c_str(), 0700), 0);
    std::ofstream(outside_ + "/victim.txt") << "untouched";
    ASSERT_EQ(::symlink((outside_ + "/victim.txt").c_str(), (area_ + "/link.sav").c_str()), 0);
    const filetest::ScopedHook<SaveWrittenHook> countCommits(LoadSave_SetAfterCommitHook, CountTheCommit);
    g_commits = 0;
    const std::string base = area_ + "/";
    std::vector<std::string> before = Names(area_);
    std::sort(before.begin(), before.end());
    const auto names = [&] {
        std::vector<std::string> n = Names(area_);
        std::sort(n.begin(), n.end());
        return n;
    };

    {
        SaveStagedFile staged;
        {
            const filetest::ScopedHook<SaveWriteStepHook> fail(LoadSave_SetBeforeCommitHook, FailTheWrite);
            EXPECT_FALSE(staged.Write(base.c_str(), "file.sav", "new", 3));
        }
        EXPECT_FALSE(staged.Written());
        EXPECT_EQ(names(), before);
        EXPECT_EQ(ReadFile(area_ + "/file.sav"), "there");
    }
    {
        SaveStagedFile staged;
        ASSERT_TRUE(staged.Write(base.c_str(), "free.sav", "new", 3));
        EXPECT_FALSE(Exists(area_ + "/free.sav"));  // beside it, under another name
        EXPECT_EQ(names().size(), before.size() + 1);
        EXPECT_TRUE(staged.Place(SaveStagedOver::kNothing));
        EXPECT_EQ(ReadFile(area_ + "/free.sav"), "new");
        EXPECT_FALSE(staged.Written());
    }
    EXPECT_EQ(names().size(), before.size() + 1);
    {
        SaveStagedFile staged;
        ASSERT_TRUE(staged.Write(base.c_str(), "file.sav", "replaced", 8));
        errno = 0;
        EXPECT_FALSE(staged.Place(SaveStagedOver::kNothing));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(ReadFile(area_ + "/file.sav"), "there");
        EXPECT_TRUE(staged.Written());  // kept for another try
        EXPECT_TRUE(staged.Place(SaveStagedOver::kPlainFileOrLink));
        EXPECT_EQ(ReadFile(area_ + "/file.sav"), "replaced");
    }
    {
        SaveStagedFile staged;
        ASSERT_TRUE(staged.Write(base.c_str(), "link.sav", "in the link's place", 19));
        EXPECT_TRUE(staged.Place(SaveStagedOver::kPlainFileOrLink));
        struct stat st;
        ASSERT_EQ(::lstat((area_ + "/link.sav").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(ReadFile(area_ + "/link.sav"), "in the link's place");
        EXPECT_EQ(ReadFile(outside_ + "/victim.txt"), "untouched");
    }
    {
        SaveStagedFile staged;
        ASSERT_TRUE(staged.Write(base.c_str(), "folder.sav", "never", 5));
        errno = 0;
        EXPECT_FALSE(staged.Place(SaveStagedOver::kPlainFileOrLink));
        EXPECT_EQ(errno, EEXIST);
        struct stat st;
        ASSERT_EQ(::lstat((area_ + "/folder.sav").c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
    }
    // The unplaced file went with its object.
    std::vector<std::string> after = before;
    after.push_back("free.sav");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(names(), after);
    EXPECT_EQ(g_commits, 3);
    ASSERT_TRUE(Write("file.sav", "whole-file write"));
    EXPECT_EQ(g_commits, 4);
}

TEST_F(SaveAreaFileTest, AWriterKilledMidSaveKeepsTheOldFileIntact) {
    ASSERT_TRUE(Write("gamedata.sav", "old and whole"));
    const std::string big(1 << 20, 'n');
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The bytes are all in the temporary file when the process dies.
        LoadSave_SetBeforeCommitHook(KillTheWriter);
        Write("gamedata.sav", big);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(ReadFile(area_ + "/gamedata.sav"), "old and whole");
    // The dead writer's temporary file is beside it, under another name.
    EXPECT_EQ(Names(area_).size(), 2u);

    // A later save replaces the file whole.
    ASSERT_TRUE(Write("gamedata.sav", big));
    EXPECT_EQ(ReadFile(area_ + "/gamedata.sav"), big);
}

// Where a live writer's hook (in a child) says it holds its staged file, and
// waits to be let go.
int g_ready[2] = {-1, -1};
int g_go[2] = {-1, -1};
bool HoldTheStagedFile() {
    char c = 'r';
    if (::write(g_ready[1], &c, 1) != 1 || ::read(g_go[0], &c, 1) != 1) return false;
    return true;
}

// A start removes the files that writers killed between their write and
// their name left for the save and for its copies, and only those no writer
// holds: a dead writer's staged save and staged copy go; a live writer's
// (waiting between its write and its name, in another process) stays and
// then takes its name; files of other names (not a staged file's form, or a
// staged file of another name), a folder, a link (its target untouched) and
// a pipe under a staged file's name stay.
TEST_F(SaveAreaFileTest, AStartRemovesOnlyTheStagedFilesNoWriterHolds) {
    ASSERT_TRUE(Write("gamedata.sav", "old and whole"));
    const std::string base = area_ + "/";
    // Two writers killed between their write and their name.
    for (const char* name : {"gamedata.sav", "gamedata.sav.damaged-20260105_120000"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            LoadSave_SetBeforeCommitHook(KillTheWriter);
            LoadSave_WriteSaveFile(base.c_str(), name, "cut off", 7);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    std::vector<std::string> dead = Names(area_);
    dead.erase(std::remove(dead.begin(), dead.end(), "gamedata.sav"), dead.end());
    std::sort(dead.begin(), dead.end());
    ASSERT_EQ(dead.size(), 2u);
    const char* const others[] = {"gamedata.sav.saving-1-1",      ".gamedata.sav.saving-1",
                                  ".gamedata.sav.saving-x-1",     ".gamedata.sav.saving-1-1.old",
                                  ".gamedata.savings.saving-1-1", ".notes.txt.saving-1-1"};
    for (const char* name : others) std::ofstream(area_ + "/" + name) << "another name's";
    ASSERT_EQ(::mkdir((area_ + "/.gamedata.sav.saving-7-7").c_str(), 0700), 0);
    std::ofstream(area_ + "/.gamedata.sav.saving-7-7/inside") << "kept";
    std::ofstream(outside_ + "/target") << "untouched";
    ASSERT_EQ(::symlink((outside_ + "/target").c_str(), (area_ + "/.gamedata.sav.saving-8-8").c_str()), 0);
    ASSERT_EQ(::mkfifo((area_ + "/.gamedata.sav.saving-9-9").c_str(), 0600), 0);

    // A live writer between its write and its name.
    ASSERT_EQ(::pipe(g_ready), 0);
    ASSERT_EQ(::pipe(g_go), 0);
    std::vector<std::string> before = Names(area_);
    const pid_t live = ::fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        LoadSave_SetBeforeCommitHook(HoldTheStagedFile);
        ::_exit(LoadSave_WriteSaveFile(base.c_str(), "gamedata.sav", "the live one's", 14) ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(g_ready[0], &c, 1), 1);
    std::vector<std::string> held = Names(area_);
    for (const std::string& n : before) held.erase(std::remove(held.begin(), held.end(), n), held.end());
    ASSERT_EQ(held.size(), 1u);

    std::vector<std::string> removed = LoadSave_RemoveAbandonedStagedFiles(area_.c_str(), "gamedata.sav");
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, dead);
    std::vector<std::string> after = Names(area_), kept = before;
    for (const std::string& n : dead) kept.erase(std::remove(kept.begin(), kept.end(), n), kept.end());
    kept.push_back(held[0]);
    std::sort(after.begin(), after.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(after, kept);
    EXPECT_EQ(ReadFile(outside_ + "/target"), "untouched");
    EXPECT_EQ(ReadFile(area_ + "/.gamedata.sav.saving-7-7/inside"), "kept");

    c = 'g';
    ASSERT_EQ(::write(g_go[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(live, &status, 0), live);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFile(area_ + "/gamedata.sav"), "the live one's");
    for (int* p : {g_ready, g_go}) {
        ::close(p[0]);
        ::close(p[1]);
    }
    // Nothing of the save's is left to remove now.
    EXPECT_TRUE(LoadSave_RemoveAbandonedStagedFiles(area_.c_str(), "gamedata.sav").empty());
}

}  // namespace save_area_file
