// Whole-file writes into the save area: folders are made, the bytes land
// exactly, and no path, link or existing file leads a write outside the area.
#include "engine/io/SaveAreaFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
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

std::vector<std::string> SortedNames(const std::string& folder) {
    std::vector<std::string> names = Names(folder);
    std::sort(names.begin(), names.end());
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
// again, so it is free and nothing is left, and the write says that; a
// staged file placed so stays staged for another try, and one placed over a
// file keeps the name and is staged no more. A file system that syncs no
// folder (EINVAL) keeps its names as it keeps them. A write after it, with a
// sync, goes through.
int SyncNoFolder(int) {
    errno = EINVAL;
    return -1;
}
TEST_F(SaveAreaFileTest, AWriteWhoseFolderCannotBeSyncedFails) {
    ASSERT_TRUE(Write("gamedata.sav", "old"));
    const std::string base = area_ + "/";
    {
        const filetest::ScopedHook<SaveFolderSync> fail(LoadSave_SetFolderSync, filetest::FailTheFolderSync);
        errno = 0;
        EXPECT_FALSE(Write("gamedata.sav", "new"));
        EXPECT_EQ(errno, EIO);
        EXPECT_EQ(LoadSave_LastWriteName(), SaveNameLeft::kUnsynced);
        EXPECT_EQ(ReadFile(area_ + "/gamedata.sav"), "new");

        EXPECT_FALSE(LoadSave_WriteNewSaveFile(base.c_str(), "copy.sav", "copy", 4));
        EXPECT_EQ(LoadSave_LastWriteName(), SaveNameLeft::kGivenBack);
        EXPECT_FALSE(Exists(area_ + "/copy.sav"));

        SaveStagedFile staged;
        ASSERT_TRUE(staged.Write(base.c_str(), "staged.sav", "staged", 6));
        EXPECT_EQ(LoadSave_LastWriteName(), SaveNameLeft::kUntaken);
        EXPECT_FALSE(staged.Place(SaveStagedOver::kNothing));
        EXPECT_EQ(LoadSave_LastWriteName(), SaveNameLeft::kGivenBack);
        EXPECT_FALSE(Exists(area_ + "/staged.sav"));
        EXPECT_TRUE(staged.Written());
        EXPECT_FALSE(staged.Place(SaveStagedOver::kPlainFileOrLink));
        EXPECT_EQ(LoadSave_LastWriteName(), SaveNameLeft::kUnsynced);
        EXPECT_FALSE(staged.Written());
        EXPECT_EQ(ReadFile(area_ + "/staged.sav"), "staged");
    }
    EXPECT_EQ(Names(area_).size(), 2u);  // no temporary file left
    {
        const filetest::ScopedHook<SaveFolderSync> none(LoadSave_SetFolderSync, SyncNoFolder);
        EXPECT_TRUE(Write("gamedata.sav", "unsynced and kept"));
        EXPECT_TRUE(LoadSave_WriteNewSaveFile(base.c_str(), "copy.sav", "copy", 4));
        EXPECT_EQ(LoadSave_LastWriteName(), SaveNameLeft::kUntaken);
        EXPECT_EQ(ReadFile(area_ + "/copy.sav"), "copy");
    }
    EXPECT_TRUE(Write("gamedata.sav", "newer"));
    EXPECT_EQ(LoadSave_LastWriteName(), SaveNameLeft::kUntaken);
    EXPECT_EQ(ReadFile(area_ + "/gamedata.sav"), "newer");
}

// Where the rename takes no flag, a file another writer puts at the new
// name once a copy or a staged file is linked there takes its place: the
// write fails (EEXIST), the other's file stays, and no temporary name is
// left for a start to remove as a save that did not finish. A staged file
// whose temporary name cannot go once it has its own (the folder turns
// read-only then) fails too, keeping both names (kTwoNames), and is staged
// no more: the next start removes the temporary name, and the file stays
// whole under its own. The superuser meets the permissions as any user does
// (in a child).
TEST_F(SaveAreaFileTest, AWriteWhoseMoveDidNotFinishFails) {
    const std::string base = area_ + "/";
    {
        const filetest::ScopedHook<FileRenameWithFlags> flag(File_SetRenameWithFlags, filetest::RefuseTheRenameFlag);
        const filetest::ScopedHook<FileMoveStepHook> meanwhile(File_SetAfterLinkHook,
                                                               filetest::AnotherWriterReplacesTheName);
        for (const char* name : {"copy.sav", "placed.sav"}) {
            SCOPED_TRACE(name);
            filetest::g_replacedName = area_ + "/" + name;
            errno = 0;
            if (std::string(name) == "copy.sav") {
                EXPECT_FALSE(LoadSave_WriteNewSaveFile(base.c_str(), name, "copy", 4));
            } else {
                SaveStagedFile staged;
                ASSERT_TRUE(staged.Write(base.c_str(), name, "staged", 6));
                EXPECT_FALSE(staged.Place(SaveStagedOver::kNothing));
                EXPECT_TRUE(staged.Written());
            }
            EXPECT_EQ(errno, EEXIST);
            EXPECT_EQ(LoadSave_LastWriteName(), SaveNameLeft::kUntaken);
            EXPECT_EQ(ReadFile(filetest::g_replacedName), "another writer's");
        }
    }
    std::vector<std::string> names = Names(area_);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"copy.sav", "placed.sav"}));
    EXPECT_TRUE(LoadSave_RemoveAbandonedStagedFiles(area_.c_str(), "placed.sav").empty());

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!filetest::MeetPermissions()) ::_exit(10);
        File_SetRenameWithFlags(filetest::RefuseTheRenameFlag);
        File_SetAfterLinkHook(filetest::TheFolderTurnsReadOnly);
        filetest::g_turnsReadOnly = area_;
        SaveStagedFile staged;
        if (!staged.Write(base.c_str(), "both.sav", "whole", 5)) ::_exit(11);
        if (staged.Place(SaveStagedOver::kNothing)) ::_exit(12);
        if (LoadSave_LastWriteName() != SaveNameLeft::kTwoNames) ::_exit(13);
        if (staged.Written()) ::_exit(14);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(area_.c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: the rights stay; 11: not staged; 12: called placed; 13: not kTwoNames; "
                                         "14: still staged";
    struct stat st;
    ASSERT_EQ(::lstat((area_ + "/both.sav").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
    const std::vector<std::string> removed = LoadSave_RemoveAbandonedStagedFiles(area_.c_str(), "both.sav");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].rfind(".both.sav.saving-", 0), 0u);
    EXPECT_EQ(ReadFile(area_ + "/both.sav"), "whole");
    ASSERT_EQ(::lstat((area_ + "/both.sav").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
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

// The copies' names this test's writer gives the save "gamedata.sav".
bool IsTestCopy(const char* name, const char* entry) {
    const std::string copy = std::string(name) + ".damaged-20260105_120000";
    return entry == copy || entry == copy + "-2";
}

// A lock on a file, of the kind given, held by this process while the
// descriptor is open: a record lock, or a flock (of its own open file, which
// another open file's flock meets as another process's).
enum class Lock { kWrite, kRead, kLockf, kOpenFileDescription, kSharedFlock, kExclusiveFlock };
int HoldALock(const std::string& path, Lock kind) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return -1;
    struct flock lock {};
    lock.l_whence = SEEK_SET;
    lock.l_type = kind == Lock::kRead ? F_RDLCK : F_WRLCK;
    const bool held = kind == Lock::kLockf                 ? ::lockf(fd, F_TLOCK, 0) == 0
                      : kind == Lock::kOpenFileDescription ? ::fcntl(fd, F_OFD_SETLK, &lock) == 0
                      : kind == Lock::kSharedFlock         ? ::flock(fd, LOCK_SH | LOCK_NB) == 0
                      : kind == Lock::kExclusiveFlock      ? ::flock(fd, LOCK_EX | LOCK_NB) == 0
                                                           : ::fcntl(fd, F_SETLK, &lock) == 0;
    if (held) return fd;
    ::close(fd);
    return -1;
}

// Another user than this process's, for the sweep to compare files with.
uid_t AnotherUser() { return ::geteuid() + 1; }

// A start removes only what a writer of this user's, killed between its
// write and its name, can have left for the save and for its copies, and
// only where no writer holds it: a dead writer's staged save and staged
// copy go, as does a staged file whose other name is the one it was written
// for (killed between the link and the removal of its staged name). A live
// writer's (waiting between its write and its name, in another process)
// stays and then takes its name. Whatever else has a staged file's form
// stays, unsaid: another user's file (given away where the test is the
// superuser; else the sweep is told its user is another, and then removes
// nothing of this one's), a file held by a lock of any kind (a shared or an
// exclusive flock, a record lock: fcntl, lockf, open file description), one
// with another name besides (a hard
// link), names wider than the writer makes (another stem, a copy's name the
// writer does not give, process ids and counts it does not write, a name cut
// to the part a staged name keeps), files of other names, a folder, a link
// (its target untouched) and a pipe.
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
    ASSERT_EQ(dead.size(), 2u);
    // Killed between the link that gave a staged file its name and the
    // removal of its staged name: the save's, and a copy's.
    const std::string copy2 = "gamedata.sav.damaged-20260105_120000-2";
    std::ofstream(area_ + "/" + copy2) << "a copy, whole";
    using Named = std::pair<std::string, std::string>;  // a staged name, and the name it was written for
    for (const auto& [staged, named] :
         {Named{".gamedata.sav.saving-4242-9", "gamedata.sav"}, Named{"." + copy2 + ".saving-4242-10", copy2}}) {
        ASSERT_EQ(::link((area_ + "/" + named).c_str(), (area_ + "/" + staged).c_str()), 0);
        dead.push_back(staged);
    }
    std::sort(dead.begin(), dead.end());

    struct Kept {
        std::string name;
        std::function<bool(const std::string& path)> make;  // false: not made (the case cannot be had here)
    };
    std::vector<int> locks;
    const auto plain = [](const std::string& path) {
        std::ofstream(path) << "another's";
        return true;
    };
    const auto linkedAt = [plain](const std::string& other) {
        return [plain, other](const std::string& path) {
            return plain(path) && ::link(path.c_str(), other.c_str()) == 0;
        };
    };
    const auto locked = [&](Lock kind) {
        return [&locks, plain, kind](const std::string& path) {
            plain(path);
            locks.push_back(HoldALock(path, kind));
            return locks.back() >= 0;
        };
    };
    const std::string cut = std::string(200, 'n');
    const Kept kept[] = {
        {".gamedata.sav.saving-4242-1",
         [&](const std::string& path) {
             plain(path);
             return ::geteuid() == 0 && ::chown(path.c_str(), 65534, 65534) == 0;
         }},
        {".gamedata.sav.saving-4242-2", locked(Lock::kWrite)},
        {".gamedata.sav.saving-4242-3", locked(Lock::kRead)},
        {".gamedata.sav.saving-4242-4", locked(Lock::kLockf)},
        {".gamedata.sav.saving-4242-5", locked(Lock::kOpenFileDescription)},
        {".gamedata.sav.saving-4242-11", locked(Lock::kSharedFlock)},
        {".gamedata.sav.saving-4242-12", locked(Lock::kExclusiveFlock)},
        {".gamedata.sav.saving-4242-6", linkedAt(outside_ + "/linked")},
        {".gamedata.sav.saving-4242-7", linkedAt(area_ + "/notes.txt")},
        {".gamedata.sav.x.saving-4242-1", plain},
        {".gamedata.sav.damaged-20260105_120000-1.saving-4242-1", plain},
        {".gamedata.sav.damaged-2026.saving-4242-1", plain},
        {".gamedata.sav.saving-04242-1", plain},
        {".gamedata.sav.saving-0-1", plain},
        {".gamedata.sav.saving-4242-01", plain},
        {".gamedata.sav.saving-99999999999-1", plain},
        {".gamedata.sav.saving-4242-1-1", plain},
        {".gamedata.sav.saving--1-1", plain},
        {"." + cut.substr(0, 160) + ".saving-4242-1", plain},
        {"gamedata.sav.saving-1-1", plain},
        {".gamedata.sav.saving-1", plain},
        {".gamedata.sav.saving-x-1", plain},
        {".gamedata.sav.saving-1-1.old", plain},
        {".gamedata.savings.saving-1-1", plain},
        {".notes.txt.saving-1-1", plain},
        {".gamedata.sav.saving-7-7",
         [](const std::string& path) {
             return ::mkdir(path.c_str(), 0700) == 0 && bool(std::ofstream(path + "/inside") << "kept");
         }},
        {".gamedata.sav.saving-8-8",
         [&](const std::string& path) {
             std::ofstream(outside_ + "/target") << "untouched";
             return ::symlink((outside_ + "/target").c_str(), path.c_str()) == 0;
         }},
        {".gamedata.sav.saving-9-9", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }},
    };
    for (const Kept& k : kept) {
        if (k.make(area_ + "/" + k.name)) continue;
        // Only the superuser can give a file to another user: that one is the seam's below.
        EXPECT_EQ(k.name, ".gamedata.sav.saving-4242-1");
        EXPECT_NE(::geteuid(), 0u);
        ::unlink((area_ + "/" + k.name).c_str());
    }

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

    EXPECT_TRUE(LoadSave_RemoveAbandonedStagedFiles(area_.c_str(), cut.c_str(), IsTestCopy).empty());
    std::vector<std::string> removed = LoadSave_RemoveAbandonedStagedFiles(area_.c_str(), "gamedata.sav", IsTestCopy);
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, dead);
    std::vector<std::string> after = Names(area_), stay = before;
    for (const std::string& n : dead) stay.erase(std::remove(stay.begin(), stay.end(), n), stay.end());
    stay.push_back(held[0]);
    std::sort(after.begin(), after.end());
    std::sort(stay.begin(), stay.end());
    EXPECT_EQ(after, stay);
    EXPECT_EQ(ReadFile(outside_ + "/target"), "untouched");
    EXPECT_EQ(ReadFile(area_ + "/.gamedata.sav.saving-7-7/inside"), "kept");
    EXPECT_EQ(ReadFile(area_ + "/" + copy2), "a copy, whole");
    for (const int fd : locks)
        if (fd >= 0) ::close(fd);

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
    // Once their locks are gone, the files they held go too, and nothing else.
    removed = LoadSave_RemoveAbandonedStagedFiles(area_.c_str(), "gamedata.sav", IsTestCopy);
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{".gamedata.sav.saving-4242-11", ".gamedata.sav.saving-4242-12",
                                                 ".gamedata.sav.saving-4242-2", ".gamedata.sav.saving-4242-3",
                                                 ".gamedata.sav.saving-4242-4", ".gamedata.sav.saving-4242-5"}));

    // Files of another user's stay, whoever that is: here the sweep's user is
    // told to be another, and this user's staged file stays, until it is not.
    std::ofstream(area_ + "/.gamedata.sav.saving-4242-30") << "cut off";
    {
        const filetest::ScopedHook<SaveOwnerCall> owner(LoadSave_SetStagedOwner, AnotherUser);
        EXPECT_TRUE(LoadSave_RemoveAbandonedStagedFiles(area_.c_str(), "gamedata.sav", IsTestCopy).empty());
    }
    EXPECT_EQ(LoadSave_RemoveAbandonedStagedFiles(area_.c_str(), "gamedata.sav", IsTestCopy),
              std::vector<std::string>{".gamedata.sav.saving-4242-30"});
}

// Another program renames a file of its own onto a staged file's name in the
// instant after the sweep has checked that file (the sweep's hook stands in
// for that instant), one it holds by a shared flock: the sweep removes the
// file it checked, never the one the name holds by then, which stays at the
// name, its lock and bytes as they were, and the sweep names nothing; with
// nothing renamed meanwhile the checked file goes. Either way no name of the
// sweep's own is left, also where the rename takes no flag.
std::string g_renamedOnto;  // the file another program renames onto the checked name; empty: none
std::string g_sweptArea;
void AnotherProgramRenamesOntoIt(const char* entry) {
    if (g_renamedOnto.empty()) return;
    ASSERT_EQ(std::rename(g_renamedOnto.c_str(), (g_sweptArea + "/" + entry).c_str()), 0);
    g_renamedOnto.clear();
}

TEST_F(SaveAreaFileTest, AStartRemovesOnlyTheFileItChecked) {
    ASSERT_TRUE(Write("gamedata.sav", "old and whole"));
    g_sweptArea = area_;
    const filetest::ScopedHook<SaveSweepStepHook> meanwhile(LoadSave_SetBeforeSweepMovesHook,
                                                            AnotherProgramRenamesOntoIt);
    const std::string staged = ".gamedata.sav.saving-4242-1";
    for (const bool refused : {false, true}) {
        for (const bool renamed : {true, false}) {
            SCOPED_TRACE(std::string(refused ? "the rename's flag refused" : "the rename's flag taken") +
                         (renamed ? ", a file renamed onto the name" : ", nothing renamed"));
            const filetest::ScopedHook<FileRenameWithFlags> flag(File_SetRenameWithFlags,
                                                                 refused ? filetest::RefuseTheRenameFlag : nullptr);
            std::ofstream(area_ + "/" + staged) << "cut off";
            const std::string theirs = area_ + "/theirs";
            std::ofstream(theirs) << "another program's";
            const int lock = HoldALock(theirs, Lock::kSharedFlock);
            ASSERT_GE(lock, 0);
            struct stat held;
            ASSERT_EQ(::fstat(lock, &held), 0);
            g_renamedOnto = renamed ? theirs : "";
            const std::vector<std::string> removed =
                LoadSave_RemoveAbandonedStagedFiles(area_.c_str(), "gamedata.sav", IsTestCopy);
            EXPECT_TRUE(g_renamedOnto.empty());
            struct stat now {};
            if (renamed) {
                EXPECT_TRUE(removed.empty()) << "named as the game's: " << removed[0];
                EXPECT_EQ(ReadFile(area_ + "/" + staged), "another program's");
                ASSERT_EQ(::lstat((area_ + "/" + staged).c_str(), &now), 0);
                EXPECT_EQ(now.st_ino, held.st_ino);
                EXPECT_EQ(now.st_nlink, 1u);
                EXPECT_EQ(SortedNames(area_), (std::vector<std::string>{staged, "gamedata.sav"}));
                EXPECT_NE(::flock(lock, LOCK_UN), -1);
                ::close(lock);
                // Its lock gone, it is one of the player's own that a save can have left.
                EXPECT_EQ(LoadSave_RemoveAbandonedStagedFiles(area_.c_str(), "gamedata.sav", IsTestCopy),
                          std::vector<std::string>{staged});
            } else {
                EXPECT_EQ(removed, std::vector<std::string>{staged});
                EXPECT_EQ(SortedNames(area_), (std::vector<std::string>{"gamedata.sav", "theirs"}));
                ::close(lock);
                ::unlink(theirs.c_str());
            }
            EXPECT_EQ(SortedNames(area_), std::vector<std::string>{"gamedata.sav"});
            EXPECT_EQ(ReadFile(area_ + "/gamedata.sav"), "old and whole");
        }
    }
}

// Another game's start sweeps the save area in the instant between the
// making of a write's temporary file and its lock (the write's hook stands
// in for that instant, once a write): it removes nothing of the write's and
// names nothing, the file having no name there yet, and the write takes its
// name whole: the save's own, a copy that must replace nothing, and a
// staged file placed later, with the rename's flag taken or refused. Where
// the file system makes no file without a name, the file is made under its
// name and locked the moment after: the sweep in that instant removes it
// and names it, and the write makes another and is done all the same.
std::string g_sweepArea;
bool g_sweepArmed = false;
std::vector<std::string> g_sweptMeanwhile;
void AnotherStartSweeps() {
    if (!g_sweepArmed) return;
    g_sweepArmed = false;
    for (const std::string& name :
         LoadSave_RemoveAbandonedStagedFiles(g_sweepArea.c_str(), "gamedata.sav", IsTestCopy))
        g_sweptMeanwhile.push_back(name);
}

TEST_F(SaveAreaFileTest, ASweepBetweenAStagedFilesMakingAndItsLockLeavesIt) {
    g_sweepArea = area_;
    const filetest::ScopedHook<SaveStagingHook> meanwhile(LoadSave_SetBeforeStagedLockHook, AnotherStartSweeps);
    const std::string base = area_ + "/", copy = "gamedata.sav.damaged-20260105_120000";
    for (const bool unnamed : {true, false})
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(std::string(unnamed ? "files without a name" : "no file without a name") +
                         (refused ? ", the rename's flag refused" : ", the rename's flag taken"));
            const filetest::ScopedHook<FileRenameWithFlags> flag(File_SetRenameWithFlags,
                                                                 refused ? filetest::RefuseTheRenameFlag : nullptr);
            const filetest::ScopedHook<SaveUnnamedOpen> open(LoadSave_SetUnnamedFileOpen,
                                                             unnamed ? nullptr : filetest::RefuseUnnamedFiles);
            ::unlink((area_ + "/" + copy).c_str());
            g_sweptMeanwhile.clear();
            std::vector<std::string> swept;  // each write's, in turn
            const auto sweptThisTime = [&] {
                swept.push_back(g_sweptMeanwhile.empty() ? "" : g_sweptMeanwhile.back());
                g_sweptMeanwhile.clear();
            };
            g_sweepArmed = true;
            EXPECT_TRUE(LoadSave_WriteSaveFile(base.c_str(), "gamedata.sav", "the save's", 10));
            sweptThisTime();
            g_sweepArmed = true;
            EXPECT_TRUE(LoadSave_WriteNewSaveFile(base.c_str(), copy.c_str(), "a copy", 6));
            sweptThisTime();
            {
                SaveStagedFile staged;
                g_sweepArmed = true;
                ASSERT_TRUE(staged.Write(base.c_str(), "gamedata.sav", "staged and placed", 17));
                sweptThisTime();
                EXPECT_TRUE(staged.Place(SaveStagedOver::kPlainFileOrLink));
            }
            EXPECT_FALSE(g_sweepArmed) << "no write met the instant";
            for (const std::string& name : swept) {
                if (unnamed) {
                    EXPECT_EQ(name, "") << "a live write's file swept";
                } else {
                    EXPECT_EQ(name.rfind(".gamedata.sav", 0), 0u) << "the instant's sweep removed nothing: " << name;
                }
            }
            EXPECT_EQ(ReadFile(area_ + "/gamedata.sav"), "staged and placed");
            EXPECT_EQ(ReadFile(area_ + "/" + copy), "a copy");
            EXPECT_EQ(SortedNames(area_), (std::vector<std::string>{"gamedata.sav", copy}));
        }
}

// A file another program renames onto a killed save's staged name in the
// instant after the sweep has checked it (its hook), held by that program's
// lock, is moved aside with the name; and where yet another file takes the
// name in the instant after the move aside (the sweep's second hook), the
// file moved aside cannot go back: it is kept under the name with ".kept"
// (with "-2" where that is taken too), the same file (inode, one link,
// bytes), told once as kept, and no later sweep removes it, its lock gone
// or not. The file that took the name stays as it is. So with the rename's
// flag taken and refused.
struct Meanwhile {
    std::string area, entry;
    std::string renamedOnto;  // the file renamed onto the checked name; empty once done
    std::string retaking;     // the file that takes the name again after the move aside
};
Meanwhile g_meanwhile;
void TheirFileTakesTheName(const char* entry) {
    if (g_meanwhile.renamedOnto.empty()) return;
    g_meanwhile.entry = entry;
    ASSERT_EQ(std::rename(g_meanwhile.renamedOnto.c_str(), (g_meanwhile.area + "/" + entry).c_str()), 0);
    g_meanwhile.renamedOnto.clear();
}
void AThirdFileTakesTheNameAgain(const char* entry) {
    if (g_meanwhile.retaking.empty()) return;
    ASSERT_EQ(std::rename(g_meanwhile.retaking.c_str(), (g_meanwhile.area + "/" + entry).c_str()), 0);
    g_meanwhile.retaking.clear();
}

TEST_F(SaveAreaFileTest, AFileThatCannotGoBackToItsNameIsKeptUnderANameNoSweepRemoves) {
    ASSERT_TRUE(Write("gamedata.sav", "old and whole"));
    g_meanwhile.area = area_;
    const filetest::ScopedHook<SaveSweepStepHook> before(LoadSave_SetBeforeSweepMovesHook, TheirFileTakesTheName);
    const filetest::ScopedHook<SaveSweepStepHook> after(LoadSave_SetAfterSweepMovesAsideHook,
                                                        AThirdFileTakesTheNameAgain);
    const std::string staged = ".gamedata.sav.saving-4242-1";
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the rename's flag refused" : "the rename's flag taken");
        const filetest::ScopedHook<FileRenameWithFlags> flag(File_SetRenameWithFlags,
                                                             refused ? filetest::RefuseTheRenameFlag : nullptr);
        std::vector<int> locks;
        std::vector<struct stat> theirs;
        for (const char* kept : {".kept", ".kept-2"}) {
            SCOPED_TRACE(kept);
            std::ofstream(area_ + "/" + staged) << "cut off";
            const std::string theirsPath = area_ + "/theirs", third = area_ + "/third";
            std::ofstream(theirsPath) << "another program's";
            std::ofstream(third) << "a third program's";
            locks.push_back(HoldALock(theirsPath, Lock::kSharedFlock));
            locks.push_back(HoldALock(third, Lock::kExclusiveFlock));
            ASSERT_GE(locks[locks.size() - 2], 0);
            ASSERT_GE(locks.back(), 0);
            theirs.emplace_back();
            ASSERT_EQ(::fstat(locks[locks.size() - 2], &theirs.back()), 0);
            g_meanwhile.renamedOnto = theirsPath;
            g_meanwhile.retaking = third;
            std::vector<SaveKeptFile> keptFiles;
            const std::vector<std::string> removed =
                LoadSave_RemoveAbandonedStagedFiles(area_.c_str(), "gamedata.sav", IsTestCopy, &keptFiles);
            EXPECT_TRUE(g_meanwhile.renamedOnto.empty() && g_meanwhile.retaking.empty());
            EXPECT_TRUE(removed.empty()) << "named as the game's: " << removed[0];
            ASSERT_EQ(keptFiles.size(), 1u);
            EXPECT_EQ(keptFiles[0].entry, staged);
            EXPECT_EQ(keptFiles[0].kept, staged + kept);
            EXPECT_EQ(ReadFile(area_ + "/" + staged), "a third program's");
            ::close(locks.back());  // the third program's file is its own business
            ::unlink((area_ + "/" + staged).c_str());
        }
        // Their locks gone, later sweeps remove neither kept file, and say nothing.
        for (const int fd : locks) ::close(fd);
        std::vector<SaveKeptFile> keptFiles;
        EXPECT_TRUE(LoadSave_RemoveAbandonedStagedFiles(area_.c_str(), "gamedata.sav", IsTestCopy, &keptFiles).empty());
        EXPECT_TRUE(keptFiles.empty());
        size_t n = 0;
        for (const char* kept : {".kept", ".kept-2"}) {
            struct stat now {};
            ASSERT_EQ(::lstat((area_ + "/" + staged + kept).c_str(), &now), 0) << kept;
            EXPECT_EQ(now.st_ino, theirs[n++].st_ino) << kept;
            EXPECT_EQ(now.st_nlink, 1u) << kept;
            EXPECT_EQ(ReadFile(area_ + "/" + staged + kept), "another program's");
        }
        EXPECT_EQ(SortedNames(area_), (std::vector<std::string>{staged + ".kept", staged + ".kept-2", "gamedata.sav"}));
        ::unlink((area_ + "/" + staged + ".kept").c_str());
        ::unlink((area_ + "/" + staged + ".kept-2").c_str());
    }
    EXPECT_EQ(ReadFile(area_ + "/gamedata.sav"), "old and whole");
}

// Another program renames a file of its own onto a write's staged name
// while the write holds it, in the instant before the write gives its file
// its name (the seam before the staged name is taken aside stands in for
// it): the file that takes the name is the write's, never the other's,
// which goes back to the staged name alone (its inode, one link, bytes);
// the write's bytes, whose staged name it replaced, are staged anew and take
// the name whole. Where yet another file takes the staged name in the
// instant after it was taken aside, the other file is kept as that name
// with ".kept", told once. So for the save's own file, a copy, and a staged
// file placed over a file or where nothing stands, with the rename's flag
// taken and refused.
struct OntoTheStagedName {
    std::string area;
    std::string onto;      // the other program's file; empty once renamed
    std::string retaking;  // a third file that takes the staged name again; empty: none
    std::string staged;    // the staged name the other's file was renamed onto
};
OntoTheStagedName g_ontoStaged;
bool IsStagedName(const char* name) {
    const std::string n = name;
    return n.find(".saving-") != std::string::npos && File_NameOwnNameIsBeside(name).empty();
}
void TheirFileRenamedOntoTheStagedName(const char* name) {
    if (g_ontoStaged.onto.empty() || !IsStagedName(name)) return;
    g_ontoStaged.staged = name;
    ASSERT_EQ(std::rename(g_ontoStaged.onto.c_str(), (g_ontoStaged.area + "/" + name).c_str()), 0);
    g_ontoStaged.onto.clear();
}
void AThirdFileTakesTheStagedNameAgain(const char* name) {
    if (g_ontoStaged.retaking.empty() || g_ontoStaged.staged != name) return;
    ASSERT_EQ(std::rename(g_ontoStaged.retaking.c_str(), (g_ontoStaged.area + "/" + name).c_str()), 0);
    g_ontoStaged.retaking.clear();
}

TEST_F(SaveAreaFileTest, AFileRenamedOntoAWritesStagedNameGoesBackAndTheWriteIsWhole) {
    ASSERT_TRUE(Write("gamedata.sav", "the save before"));
    const filetest::ScopedHook<FileNameStepHook> before(File_SetBeforeTakeAsideHook, TheirFileRenamedOntoTheStagedName);
    const filetest::ScopedHook<FileNameStepHook> after(File_SetAfterTakenAsideHook, AThirdFileTakesTheStagedNameAgain);
    const std::string base = area_ + "/";
    struct Writer {
        const char* what;
        const char* name;
        std::function<bool(const std::string& bytes)> write;
    };
    const Writer writers[] = {
        {"the save's own file", "gamedata.sav",
         [&](const std::string& b) { return Write("gamedata.sav", b); }},
        {"a copy", "copy.sav",
         [&](const std::string& b) { return LoadSave_WriteNewSaveFile(base.c_str(), "copy.sav", b.data(), b.size()); }},
        {"a staged file placed over a file", "gamedata.sav",
         [&](const std::string& b) {
             SaveStagedFile staged;
             return staged.Write(base.c_str(), "gamedata.sav", b.data(), b.size()) &&
                    staged.Place(SaveStagedOver::kPlainFileOrLink);
         }},
        {"a staged file placed where nothing stands", "placed.sav",
         [&](const std::string& b) {
             SaveStagedFile staged;
             return staged.Write(base.c_str(), "placed.sav", b.data(), b.size()) &&
                    staged.Place(SaveStagedOver::kNothing);
         }},
    };
    g_ontoStaged.area = area_;
    int round = 0;
    for (const bool refused : {false, true})
        for (const bool retaken : {false, true})
            for (const Writer& w : writers) {
                SCOPED_TRACE(std::string(w.what) + (refused ? ", the rename's flag refused" : ", the flag taken") +
                             (retaken ? ", the staged name taken again" : ""));
                const filetest::ScopedHook<FileRenameWithFlags> flag(
                    File_SetRenameWithFlags, refused ? filetest::RefuseTheRenameFlag : nullptr);
                ::unlink((area_ + "/copy.sav").c_str());
                ::unlink((area_ + "/placed.sav").c_str());
                std::ofstream(dir_ + "/theirs") << "another program's";
                std::ofstream(dir_ + "/third") << "a third program's";
                struct stat theirs;
                ASSERT_EQ(::lstat((dir_ + "/theirs").c_str(), &theirs), 0);
                g_ontoStaged.onto = dir_ + "/theirs";
                g_ontoStaged.retaking = retaken ? dir_ + "/third" : "";
                g_ontoStaged.staged.clear();
                File_TakeKeptFiles();
                const std::string bytes = "the write's " + std::to_string(++round);
                EXPECT_TRUE(w.write(bytes));
                EXPECT_TRUE(g_ontoStaged.onto.empty() && g_ontoStaged.retaking.empty()) << "an instant never met";
                EXPECT_EQ(ReadFile(area_ + "/" + w.name), bytes);
                const std::string staged = g_ontoStaged.staged;
                const std::string theirsAt = staged + (retaken ? ".kept" : "");
                struct stat now {};
                EXPECT_EQ(::lstat((area_ + "/" + theirsAt).c_str(), &now), 0) << theirsAt;
                EXPECT_EQ(now.st_ino, theirs.st_ino);
                EXPECT_EQ(now.st_nlink, 1u);
                EXPECT_EQ(ReadFile(area_ + "/" + theirsAt), "another program's");
                const std::vector<FileKeptFile> kept = File_TakeKeptFiles();
                std::vector<std::string> names = {"gamedata.sav", staged};
                if (std::string(w.name) != "gamedata.sav") names.push_back(w.name);
                if (retaken) {
                    EXPECT_EQ(ReadFile(area_ + "/" + staged), "a third program's");
                    ASSERT_EQ(kept.size(), 1u);
                    EXPECT_EQ(kept[0].name, area_ + "/" + staged);
                    EXPECT_EQ(kept[0].kept, area_ + "/" + theirsAt);
                    names.push_back(theirsAt);
                } else {
                    EXPECT_TRUE(kept.empty());
                    ::unlink((dir_ + "/third").c_str());
                }
                std::sort(names.begin(), names.end());
                EXPECT_EQ(SortedNames(area_), names);
                ::unlink((area_ + "/" + staged).c_str());
                ::unlink((area_ + "/" + staged + ".kept").c_str());
            }
}

// A write killed at the last instants of giving its file its name, or a
// move killed as it takes its old name aside where the rename takes no
// flag, leaves what only the game's own is removed of by the next start
// (each in a child killed there). A write's file under the name of its own
// it was taken aside to is removed and named, and nothing else is left but
// the file there before. Another program's file renamed onto the staged name
// and taken aside with it, held by its lock, stays whole. A file set aside
// whose old name was taken aside keeps its new name, and its second name
// there stays, as does another program's file taken aside from that old
// name: no start removes a name of that form, which holds no staged file.
std::string g_killAt;  // the name whose taking aside kills the child
struct OntoTheOldName {
    std::string name;  // the old name, as the move names it
    std::string onto;  // the other program's file renamed onto it just before it is taken aside; empty: none
};
OntoTheOldName g_onto;
void TheirFileRenamedOntoIt(const char* name) {
    if (g_onto.onto.empty() || g_onto.name != name) return;
    std::rename(g_onto.onto.c_str(), name);
    g_onto.onto.clear();
}
void KillAtTheTakenName(const char* name) {
    if (g_killAt == name) ::raise(SIGKILL);
}
void KillOnceAStagedNameIsTakenAside(const char* name) {
    if (IsStagedName(name)) ::raise(SIGKILL);
}

TEST_F(SaveAreaFileTest, AWriteOrAMoveKilledAsItTakesANameAsideLeavesOnlyTheGamesOwnToGo) {
    ASSERT_TRUE(Write("gamedata.sav", "the save before"));
    const std::string base = area_ + "/";
    const auto killed = [&](const std::function<void()>& child) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            child();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the instant never met";
    };
    const auto others = [&] {
        std::vector<std::string> names = SortedNames(area_);
        names.erase(std::remove(names.begin(), names.end(), "gamedata.sav"), names.end());
        return names;
    };
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the rename's flag refused" : "the rename's flag taken");
        // The write's own file, under the name of its own.
        killed([&] {
            if (refused) File_SetRenameWithFlags(filetest::RefuseTheRenameFlag);
            File_SetAfterTakenAsideHook(KillOnceAStagedNameIsTakenAside);
            Write("gamedata.sav", "killed");
        });
        std::vector<std::string> left = others();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_FALSE(File_NameOwnNameIsBeside(left[0].c_str()).empty()) << left[0];
        EXPECT_EQ(LoadSave_RemoveAbandonedStagedFiles(area_.c_str(), "gamedata.sav", IsTestCopy), left);
        EXPECT_EQ(SortedNames(area_), std::vector<std::string>{"gamedata.sav"});
        EXPECT_EQ(ReadFile(area_ + "/gamedata.sav"), "the save before");

        // Another program's file taken aside from the staged name, its lock held.
        std::ofstream(dir_ + "/theirs") << "another program's";
        const int lock = HoldALock(dir_ + "/theirs", Lock::kSharedFlock);
        ASSERT_GE(lock, 0);
        g_ontoStaged = {area_, dir_ + "/theirs", "", ""};
        killed([&] {
            if (refused) File_SetRenameWithFlags(filetest::RefuseTheRenameFlag);
            File_SetBeforeTakeAsideHook(TheirFileRenamedOntoTheStagedName);
            File_SetAfterTakenAsideHook(KillOnceAStagedNameIsTakenAside);
            Write("gamedata.sav", "killed");
        });
        left = others();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(LoadSave_RemoveAbandonedStagedFiles(area_.c_str(), "gamedata.sav", IsTestCopy).empty());
        EXPECT_EQ(others(), left);
        EXPECT_EQ(ReadFile(area_ + "/" + left[0]), "another program's");
        ::close(lock);
        ::unlink((area_ + "/" + left[0]).c_str());
    }

    // A move setting the save aside, its old name taken aside: where the
    // rename takes no flag.
    for (const bool theirs : {false, true}) {
        SCOPED_TRACE(theirs ? "another program's file taken aside from the old name" : "the file moved");
        std::ofstream(dir_ + "/theirs") << "another program's";
        g_killAt = area_ + "/gamedata.sav";
        g_onto = {area_ + "/gamedata.sav", theirs ? dir_ + "/theirs" : ""};
        killed([&] {
            File_SetRenameWithFlags(filetest::RefuseTheRenameFlag);
            File_SetBeforeTakeAsideHook(TheirFileRenamedOntoIt);
            File_SetAfterTakenAsideHook(KillAtTheTakenName);
            File_MoveNoReplace(AT_FDCWD, (area_ + "/gamedata.sav").c_str(), AT_FDCWD,
                               (area_ + "/gamedata.sav.damaged-20260105_120000").c_str());
        });
        const std::vector<std::string> left = SortedNames(area_);
        ASSERT_EQ(left.size(), 2u);
        EXPECT_EQ(left[1], "gamedata.sav.damaged-20260105_120000");
        EXPECT_EQ(File_NameOwnNameIsBeside(left[0].c_str()), ".gamedata.sav") << left[0];
        EXPECT_TRUE(LoadSave_RemoveAbandonedStagedFiles(area_.c_str(), "gamedata.sav", IsTestCopy).empty());
        EXPECT_EQ(SortedNames(area_), left);
        EXPECT_EQ(ReadFile(area_ + "/" + left[0]), theirs ? "another program's" : "the save before");
        EXPECT_EQ(ReadFile(area_ + "/" + left[1]), "the save before");
        ::unlink((area_ + "/" + left[0]).c_str());
        ASSERT_EQ(::rename((area_ + "/" + left[1]).c_str(), (area_ + "/gamedata.sav").c_str()), 0);
    }
}

}  // namespace save_area_file
