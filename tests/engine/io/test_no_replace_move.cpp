// Moves that never replace what stands at their new name, on a file system
// whose rename takes the flag and on one that refuses it, as network,
// encrypted and most user-space file systems do (a stand-in for the rename
// that fails with EINVAL): files, links, pipes and folders to a free name
// and to a taken one, another user's file under the kernel's rule on hard
// links, a file another writer puts at the old or the new name meanwhile,
// one put at the old name before the link, an old name another program
// removes meanwhile, and an old name that cannot go.
#include "engine/io/NoReplaceMove.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/io/SaveAreaWalk.h"
#include "tests/engine/io/FileTestSupport.h"

namespace no_replace_move {

using filetest::Exists;
using filetest::ReadFile;
using filetest::RefuseTheRenameFlag;
using filetest::ScopedHook;

// What stands at a path: its kind, its inode and, for a file, its bytes.
struct Standing {
    std::string kind = "nothing";
    ino_t inode = 0;
    std::string bytes;
    bool operator==(const Standing& o) const { return kind == o.kind && inode == o.inode && bytes == o.bytes; }
};
Standing At(const std::string& path) {
    Standing s;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return s;
    s.inode = st.st_ino;
    s.kind = S_ISREG(st.st_mode)    ? "a file"
             : S_ISDIR(st.st_mode)  ? "a folder"
             : S_ISLNK(st.st_mode)  ? "a link"
             : S_ISFIFO(st.st_mode) ? "a pipe"
                                    : "something else";
    if (S_ISREG(st.st_mode)) s.bytes = ReadFile(path);
    if (S_ISDIR(st.st_mode)) s.bytes = ReadFile(path + "/inside");
    return s;
}
std::string Shown(const Standing& s) { return s.kind + (s.bytes.empty() ? "" : " of \"" + s.bytes + "\""); }

class NoReplaceMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
    }
    void TearDown() override { EXPECT_TRUE(folder_.Remove()) << dir_; }

    bool Move(const std::string& from, const std::string& to) {
        return File_MoveNoReplace(AT_FDCWD, (dir_ + "/" + from).c_str(), AT_FDCWD, (dir_ + "/" + to).c_str());
    }

    filetest::TempFolder folder_{"no_replace_move"};
    std::string dir_;
};

// Every kind of entry moves to a free name whole (the same inode, its old
// name gone) and never to a taken one: a file, a folder (empty or not), a
// link or one that points nowhere there fails the move with EEXIST, and both
// stay as they were. On either file system; on the one that refuses the
// flag the stand-in is met.
TEST_F(NoReplaceMoveTest, AMoveNeverReplacesWhatStandsAtItsNewName) {
    std::ofstream(dir_ + "/target.txt") << "the link's target";
    const std::function<void(const std::string&)> sources[] = {
        [](const std::string& p) { std::ofstream(p) << "moved"; },
        [](const std::string& p) {
            std::ofstream(p) << "no one may read it";
            ::chmod(p.c_str(), 0);
        },
        [](const std::string& p) {
            ::mkdir(p.c_str(), 0700);
            std::ofstream(p + "/inside") << "the folder's";
        },
        [&](const std::string& p) { ASSERT_EQ(::symlink((dir_ + "/target.txt").c_str(), p.c_str()), 0); },
        [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
    };
    const std::function<void(const std::string&)> taken[] = {
        [](const std::string& p) { std::ofstream(p) << "there"; },
        [](const std::string& p) { ::mkdir(p.c_str(), 0700); },
        [](const std::string& p) {
            ::mkdir(p.c_str(), 0700);
            std::ofstream(p + "/inside") << "another's folder";
        },
        [&](const std::string& p) { ASSERT_EQ(::symlink((dir_ + "/target.txt").c_str(), p.c_str()), 0); },
        [&](const std::string& p) { ASSERT_EQ(::symlink((dir_ + "/nowhere").c_str(), p.c_str()), 0); },
    };
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "a file system that refuses the flag" : "a file system that takes it");
        const ScopedHook<FileRenameWithFlags> flag(File_SetRenameWithFlags, refused ? RefuseTheRenameFlag : nullptr);
        filetest::g_flagRefused = 0;
        int n = 0;
        for (const auto& make : sources) {
            const std::string from = "from" + std::to_string(++n);
            make(dir_ + "/" + from);
            const Standing moving = At(dir_ + "/" + from);
            SCOPED_TRACE(Shown(moving));
            int t = 0;
            for (const auto& take : taken) {
                const std::string to = from + "-taken" + std::to_string(++t);
                take(dir_ + "/" + to);
                const Standing there = At(dir_ + "/" + to);
                SCOPED_TRACE("onto " + Shown(there));
                errno = 0;
                EXPECT_FALSE(Move(from, to));
                EXPECT_EQ(errno, EEXIST);
                EXPECT_TRUE(At(dir_ + "/" + from) == moving);
                EXPECT_TRUE(At(dir_ + "/" + to) == there);
            }
            ASSERT_TRUE(Move(from, from + "-free"));
            EXPECT_TRUE(At(dir_ + "/" + from + "-free") == moving);
            EXPECT_FALSE(Exists(dir_ + "/" + from));
        }
        EXPECT_EQ(ReadFile(dir_ + "/target.txt"), "the link's target");
        EXPECT_FALSE(Exists(dir_ + "/nowhere"));
        if (refused) {
            EXPECT_GT(filetest::g_flagRefused, 0);
        }
        std::vector<std::filesystem::path> made;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            if (e.path().filename() != "target.txt") made.push_back(e.path());
        for (const auto& p : made) std::filesystem::remove_all(p);
    }
}

// A folder takes its new name by a rename over an empty folder made there
// first; where that rename fails (here a folder moved into itself), the
// empty folder goes again and the one moved stays whole where it was. So
// on a file system that refuses the flag and on one that takes it.
TEST_F(NoReplaceMoveTest, AFolderWhoseRenameFailsLeavesNoEmptyFolderBehind) {
    ASSERT_EQ(::mkdir((dir_ + "/tree").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir_ + "/tree/inside").c_str(), 0700), 0);
    std::ofstream(dir_ + "/tree/inside/kept") << "kept";
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "a file system that refuses the flag" : "a file system that takes it");
        const ScopedHook<FileRenameWithFlags> flag(File_SetRenameWithFlags, refused ? RefuseTheRenameFlag : nullptr);
        errno = 0;
        EXPECT_FALSE(Move("tree", "tree/inside/moved"));
        EXPECT_EQ(errno, EINVAL);
        EXPECT_FALSE(Exists(dir_ + "/tree/inside/moved"));
        EXPECT_EQ(ReadFile(dir_ + "/tree/inside/kept"), "kept");
    }
}

// Another user's file that this user may not read, in a folder this user
// may write: the kernel's rule on hard links refuses a link of it (to anyone
// without the right to change other users' files), so on a file system that
// refuses the flag it takes its new name through an empty file of the
// move's own made there first. It moves whole, its owner kept, and never
// onto a taken name. Only the superuser can give a file to another user; it
// meets the rule as any user once that right is dropped (in a child).
TEST_F(NoReplaceMoveTest, AnotherUsersFileMovesWithoutALinkOfIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file to another user";
    std::ofstream(dir_ + "/theirs") << "another user's";
    std::ofstream(dir_ + "/taken") << "there";
    ASSERT_EQ(::chown((dir_ + "/theirs").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod((dir_ + "/theirs").c_str(), 0600), 0);
    const Standing theirs = At(dir_ + "/theirs");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!filetest::MeetPermissions()) ::_exit(10);
        // The rule holds here: no link of the file.
        if (::link((dir_ + "/theirs").c_str(), (dir_ + "/linked").c_str()) == 0 || errno != EPERM) ::_exit(12);
        File_SetRenameWithFlags(RefuseTheRenameFlag);
        errno = 0;
        if (Move("theirs", "taken") || errno != EEXIST) ::_exit(13);
        if (!Move("theirs", "moved")) ::_exit(14);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 12) GTEST_SKIP() << "this kernel links another user's file: no rule on hard links";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: the rights stay; 13: onto the taken name; 14: not moved";
    struct stat st;
    ASSERT_EQ(::lstat((dir_ + "/moved").c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, theirs.inode);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(ReadFile(dir_ + "/moved"), "another user's");
    EXPECT_EQ(ReadFile(dir_ + "/taken"), "there");
    EXPECT_FALSE(Exists(dir_ + "/theirs"));
    EXPECT_FALSE(Exists(dir_ + "/linked"));
}

// Where the flag is refused, the file is linked under its new name and its
// old name goes only while it names the same file: a file another writer
// puts at the old name once the link is made (another game's save) stays,
// and the one moved keeps its new name.
TEST_F(NoReplaceMoveTest, AFileAnotherWriterPutsAtTheOldNameMeanwhileStays) {
    std::ofstream(dir_ + "/gamedata.sav") << "set aside";
    const ScopedHook<FileRenameWithFlags> flag(File_SetRenameWithFlags, RefuseTheRenameFlag);
    filetest::g_replacedName = dir_ + "/gamedata.sav";
    const ScopedHook<FileMoveStepHook> meanwhile(File_SetAfterLinkHook, filetest::AnotherWriterReplacesTheName);
    EXPECT_TRUE(Move("gamedata.sav", "gamedata.sav.aside"));
    EXPECT_EQ(ReadFile(dir_ + "/gamedata.sav.aside"), "set aside");
    EXPECT_EQ(ReadFile(dir_ + "/gamedata.sav"), "another writer's");
    struct stat st;
    ASSERT_EQ(::lstat((dir_ + "/gamedata.sav.aside").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
}

// Where the flag is refused, a file another writer puts at the new name once
// the link is made (another game's copy, or its save where a save's file
// takes a free name) takes the move's place: the move has not happened
// (EEXIST), the moved file keeps its old name alone, and the other's stays.
TEST_F(NoReplaceMoveTest, AFileAnotherWriterPutsAtTheNewNameMeanwhileFailsTheMove) {
    std::ofstream(dir_ + "/.gamedata.sav.saving-1-1") << "the save's own";
    const Standing moving = At(dir_ + "/.gamedata.sav.saving-1-1");
    const ScopedHook<FileRenameWithFlags> flag(File_SetRenameWithFlags, RefuseTheRenameFlag);
    filetest::g_replacedName = dir_ + "/gamedata.sav";
    const ScopedHook<FileMoveStepHook> meanwhile(File_SetAfterLinkHook, filetest::AnotherWriterReplacesTheName);
    errno = 0;
    EXPECT_FALSE(Move(".gamedata.sav.saving-1-1", "gamedata.sav"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(At(dir_ + "/.gamedata.sav.saving-1-1") == moving);
    EXPECT_EQ(ReadFile(dir_ + "/gamedata.sav"), "another writer's");
    struct stat st;
    ASSERT_EQ(::lstat((dir_ + "/.gamedata.sav.saving-1-1").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
}

// Where the flag is refused, an old name that another program removes in the
// instant between the check that it still names the moved file and its
// removal is gone as the move wanted: the move is done, and the file keeps
// its new name, its one name.
std::string g_removedMeanwhile;
void AnotherProgramRemovesTheOldName() { ::unlink(g_removedMeanwhile.c_str()); }

TEST_F(NoReplaceMoveTest, AnOldNameAnotherProgramRemovesMeanwhileIsAMoveDone) {
    std::ofstream(dir_ + "/gamedata.sav") << "set aside";
    const Standing moving = At(dir_ + "/gamedata.sav");
    const ScopedHook<FileRenameWithFlags> flag(File_SetRenameWithFlags, RefuseTheRenameFlag);
    g_removedMeanwhile = dir_ + "/gamedata.sav";
    const ScopedHook<FileMoveStepHook> meanwhile(File_SetBeforeOldNameGoesHook, AnotherProgramRemovesTheOldName);
    EXPECT_TRUE(Move("gamedata.sav", "gamedata.sav.aside"));
    EXPECT_TRUE(At(dir_ + "/gamedata.sav.aside") == moving) << Shown(At(dir_ + "/gamedata.sav.aside"));
    EXPECT_FALSE(Exists(dir_ + "/gamedata.sav"));
    struct stat st;
    ASSERT_EQ(::lstat((dir_ + "/gamedata.sav.aside").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
}

// The names a folder holds, sorted, and how many names a path's file has.
std::vector<std::string> NamesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
nlink_t Links(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_nlink : 0;
}

// Where the flag is refused, another program renames a file of its own onto
// the old name in the instant between the last check that it still names the
// moved file and its removal (the seam before the name is taken aside stands
// in for it), as a rename made while the move links lands more often than
// not. The old name goes
// only as the moved file, so the other file stays, back at the old name
// alone; where yet another file takes that name in the instant after the
// move took it aside (and, in a row, its ".kept" name too), the other file
// is kept as the old name with ".kept" ("-2"), told once. It keeps its
// inode, one link and bytes. The move is done either way: the moved file
// has its new name alone, and no name of the move's own is left.
struct OntoTheOldName {
    std::string dir;
    std::string onto;  // the other program's file, renamed onto the old name; empty once done
};
OntoTheOldName g_onto;
void TheirFileRenamedOntoTheOldName(const char* name) {
    if (g_onto.onto.empty() || std::string(name) != g_onto.dir + "/gamedata.sav") return;
    std::rename(g_onto.onto.c_str(), name);
    g_onto.onto.clear();
}
// A third file that takes the name `name` again once the move took it aside.
struct Retaking {
    std::string name;
    std::string file;  // empty: none, or once renamed
};
Retaking g_retaking;
void AThirdFileTakesTheNameAgain(const char* name) {
    if (g_retaking.file.empty() || g_retaking.name != name) return;
    std::rename(g_retaking.file.c_str(), name);
    g_retaking.file.clear();
}

TEST_F(NoReplaceMoveTest, AFileRenamedOntoTheOldNameAsItGoesGoesBackOrIsKept) {
    const ScopedHook<FileRenameWithFlags> flag(File_SetRenameWithFlags, RefuseTheRenameFlag);
    const ScopedHook<FileNameStepHook> before(File_SetBeforeTakeAsideHook, TheirFileRenamedOntoTheOldName);
    const ScopedHook<FileNameStepHook> after(File_SetAfterTakenAsideHook, AThirdFileTakesTheNameAgain);
    struct Row {
        const char* what;
        bool retaken;
        bool keptTaken;
        const char* theirsAt;  // after the old name
    };
    const Row rows[] = {
        {"nothing more", false, false, ""},
        {"the old name taken again", true, false, ".kept"},
        {"the old name and its .kept name taken", true, true, ".kept-2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::ofstream(dir_ + "/gamedata.sav") << "set aside";
        std::ofstream(dir_ + "/theirs") << "another program's";
        std::ofstream(dir_ + "/third") << "a third program's";
        if (row.keptTaken) std::ofstream(dir_ + "/gamedata.sav.kept") << "there before";
        const Standing moving = At(dir_ + "/gamedata.sav"), theirs = At(dir_ + "/theirs");
        g_onto = {dir_, dir_ + "/theirs"};
        g_retaking = {dir_ + "/gamedata.sav", row.retaken ? dir_ + "/third" : ""};
        File_TakeKeptFiles();
        EXPECT_TRUE(Move("gamedata.sav", "gamedata.sav.aside"));
        EXPECT_TRUE(g_onto.onto.empty() && g_retaking.file.empty()) << "an instant never met";
        EXPECT_TRUE(At(dir_ + "/gamedata.sav.aside") == moving);
        EXPECT_EQ(Links(dir_ + "/gamedata.sav.aside"), 1u);
        const std::string theirsAt = dir_ + "/gamedata.sav" + row.theirsAt;
        EXPECT_TRUE(At(theirsAt) == theirs) << Shown(At(theirsAt));
        EXPECT_EQ(Links(theirsAt), 1u);
        const std::vector<FileKeptFile> kept = File_TakeKeptFiles();
        std::vector<std::string> names = {"gamedata.sav", "gamedata.sav.aside"};
        if (row.retaken) {
            EXPECT_EQ(ReadFile(dir_ + "/gamedata.sav"), "a third program's");
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(kept[0].name, dir_ + "/gamedata.sav");
            EXPECT_EQ(kept[0].kept, theirsAt);
            names.push_back("gamedata.sav" + std::string(row.theirsAt));
        } else {
            EXPECT_TRUE(kept.empty());
            names.push_back("third");
        }
        if (row.keptTaken) {
            EXPECT_EQ(ReadFile(dir_ + "/gamedata.sav.kept"), "there before");
            names.push_back("gamedata.sav.kept");
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(NamesIn(dir_), names);
        for (const std::string& name : NamesIn(dir_)) std::filesystem::remove(dir_ + "/" + name);
    }
}

// Where the flag is refused and no hard link can be made (a folder here),
// another program puts a folder of its own at the old name in the instant
// between the move's reading of it and its rename over the empty folder the
// move made at the new name (the move's hook stands in for it), the folder
// read renamed elsewhere by then. The move takes the old name aside and
// looks at it before the rename, so it never moves the other's: that goes
// back to the old name whole, the move fails (ENOENT: the folder read is no
// longer there), the empty folder goes again, and the folder read stays
// whole where it was put. Where yet another file takes the old name once the
// move took it aside, the other folder is kept as the old name with
// ".kept", told once. With nothing put there, the folder moves.
struct OntoTheFolder {
    std::string dir;
    bool armed = false;
};
OntoTheFolder g_ontoFolder;
void AnotherProgramSwapsTheFolder() {
    if (!g_ontoFolder.armed) return;
    g_ontoFolder.armed = false;
    std::rename((g_ontoFolder.dir + "/tree").c_str(), (g_ontoFolder.dir + "/elsewhere").c_str());
    ::mkdir((g_ontoFolder.dir + "/theirs").c_str(), 0700);
    std::ofstream(g_ontoFolder.dir + "/theirs/inside") << "another program's";
    std::rename((g_ontoFolder.dir + "/theirs").c_str(), (g_ontoFolder.dir + "/tree").c_str());
}

TEST_F(NoReplaceMoveTest, AnEntryPutAtTheOldNameBeforeTheRenameOverTheEmptyOneGoesBack) {
    const ScopedHook<FileRenameWithFlags> flag(File_SetRenameWithFlags, RefuseTheRenameFlag);
    const ScopedHook<FileMoveStepHook> before(File_SetAfterPlaceholderHook, AnotherProgramSwapsTheFolder);
    const ScopedHook<FileNameStepHook> after(File_SetAfterTakenAsideHook, AThirdFileTakesTheNameAgain);
    for (const bool retaken : {false, true}) {
        SCOPED_TRACE(retaken ? "the old name taken again" : "nothing more");
        ASSERT_EQ(::mkdir((dir_ + "/tree").c_str(), 0700), 0);
        std::ofstream(dir_ + "/tree/inside") << "the folder's";
        std::ofstream(dir_ + "/third") << "a third program's";
        const Standing read = At(dir_ + "/tree");
        g_ontoFolder = {dir_, true};
        g_retaking = {dir_ + "/tree", retaken ? dir_ + "/third" : ""};
        File_TakeKeptFiles();
        errno = 0;
        EXPECT_FALSE(Move("tree", "moved"));
        EXPECT_EQ(errno, ENOENT);
        EXPECT_FALSE(g_ontoFolder.armed || !g_retaking.file.empty()) << "an instant never met";
        EXPECT_TRUE(At(dir_ + "/elsewhere") == read) << Shown(At(dir_ + "/elsewhere"));
        EXPECT_FALSE(Exists(dir_ + "/moved"));
        const std::string theirsAt = dir_ + (retaken ? "/tree.kept" : "/tree");
        EXPECT_EQ(At(theirsAt).kind, "a folder");
        EXPECT_EQ(ReadFile(theirsAt + "/inside"), "another program's");
        const std::vector<FileKeptFile> kept = File_TakeKeptFiles();
        if (retaken) {
            EXPECT_EQ(ReadFile(dir_ + "/tree"), "a third program's");
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(kept[0].name, dir_ + "/tree");
            EXPECT_EQ(kept[0].kept, theirsAt);
            EXPECT_EQ(NamesIn(dir_), (std::vector<std::string>{"elsewhere", "tree", "tree.kept"}));
        } else {
            EXPECT_TRUE(kept.empty());
            EXPECT_EQ(NamesIn(dir_), (std::vector<std::string>{"elsewhere", "third", "tree"}));
        }
        for (const std::string& name : NamesIn(dir_)) std::filesystem::remove_all(dir_ + "/" + name);
    }
    // Nothing put there: the folder moves whole, and nothing of the move's is left.
    ASSERT_EQ(::mkdir((dir_ + "/tree").c_str(), 0700), 0);
    std::ofstream(dir_ + "/tree/inside") << "the folder's";
    const Standing read = At(dir_ + "/tree");
    EXPECT_TRUE(Move("tree", "moved"));
    EXPECT_TRUE(At(dir_ + "/moved") == read);
    EXPECT_EQ(NamesIn(dir_), std::vector<std::string>{"moved"});
}

// Where the flag is refused, another program puts a file of its own at the
// old name in the instant between the move's reading of it and the link
// (the move's hook stands in for it): by a rename over the file read, or
// once it has renamed that one elsewhere. The link made of the other file
// is taken back, so it gains no name of the move's; the move fails (the
// file read is no longer there to move, ENOENT), the other file stands at
// the old name alone, and the one renamed elsewhere keeps that name alone.
struct Swap {
    std::string dir;
    bool movedAway = false;  // the file read renamed elsewhere first
    bool done = false;
};
Swap g_swap;
void AnotherProgramSwapsTheOldName() {
    if (g_swap.done) return;
    g_swap.done = true;
    if (g_swap.movedAway) std::rename((g_swap.dir + "/gamedata.sav").c_str(), (g_swap.dir + "/elsewhere").c_str());
    std::ofstream(g_swap.dir + "/theirs") << "another program's";
    std::rename((g_swap.dir + "/theirs").c_str(), (g_swap.dir + "/gamedata.sav").c_str());
}

TEST_F(NoReplaceMoveTest, AFileSwappedOntoTheOldNameBeforeTheLinkGainsNoLinkOfTheMoves) {
    const ScopedHook<FileRenameWithFlags> flag(File_SetRenameWithFlags, RefuseTheRenameFlag);
    const ScopedHook<FileMoveStepHook> meanwhile(File_SetBeforeLinkHook, AnotherProgramSwapsTheOldName);
    for (const bool movedAway : {false, true}) {
        SCOPED_TRACE(movedAway ? "the file read renamed elsewhere first" : "a rename over the file read");
        std::ofstream(dir_ + "/gamedata.sav") << "set aside";
        const Standing read = At(dir_ + "/gamedata.sav");
        g_swap = {dir_, movedAway, false};
        errno = 0;
        EXPECT_FALSE(Move("gamedata.sav", "gamedata.sav.aside"));
        EXPECT_EQ(errno, ENOENT);
        EXPECT_TRUE(g_swap.done);
        EXPECT_FALSE(Exists(dir_ + "/gamedata.sav.aside"));
        EXPECT_EQ(ReadFile(dir_ + "/gamedata.sav"), "another program's");
        struct stat st;
        ASSERT_EQ(::lstat((dir_ + "/gamedata.sav").c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u);
        if (movedAway) {
            EXPECT_TRUE(At(dir_ + "/elsewhere") == read);
            ASSERT_EQ(::lstat((dir_ + "/elsewhere").c_str(), &st), 0);
            EXPECT_EQ(st.st_nlink, 1u);
        } else {
            EXPECT_FALSE(Exists(dir_ + "/elsewhere"));
        }
        std::filesystem::remove(dir_ + "/gamedata.sav");
        std::filesystem::remove(dir_ + "/elsewhere");
    }
}

// Where the flag is refused and the old name cannot go once the file is
// linked under the new one (its folder made read-only then), the new name
// goes again and the move has not happened; where that cannot go either
// (both names in that folder), the move has not happened all the same, with
// the file under both names. The superuser meets the permissions as any user
// does (in a child).
TEST_F(NoReplaceMoveTest, AMoveWhoseOldNameCannotGoHasNotHappened) {
    ASSERT_EQ(::mkdir((dir_ + "/from").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir_ + "/to").c_str(), 0700), 0);
    std::ofstream(dir_ + "/from/apart") << "moved apart";
    std::ofstream(dir_ + "/from/beside") << "moved beside";
    const Standing apart = At(dir_ + "/from/apart"), beside = At(dir_ + "/from/beside");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!filetest::MeetPermissions()) ::_exit(10);
        File_SetRenameWithFlags(RefuseTheRenameFlag);
        File_SetAfterLinkHook(filetest::TheFolderTurnsReadOnly);
        filetest::g_turnsReadOnly = dir_ + "/from";
        errno = 0;
        if (Move("from/apart", "to/apart") || errno != EACCES) ::_exit(11);
        if (::chmod(filetest::g_turnsReadOnly.c_str(), 0700) != 0) ::_exit(13);
        errno = 0;
        if (Move("from/beside", "from/beside.new") || errno != EACCES) ::_exit(12);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod((dir_ + "/from").c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: the rights stay; 11, 12: called moved, or another error; 13: no chmod";
    EXPECT_TRUE(At(dir_ + "/from/apart") == apart);
    EXPECT_FALSE(Exists(dir_ + "/to/apart"));
    EXPECT_TRUE(At(dir_ + "/from/beside") == beside);
    EXPECT_TRUE(At(dir_ + "/from/beside.new") == beside);
}

// The save area's rename that never replaces goes through the same move:
// below a root, on a file system that refuses the flag, a file moves to a
// free name and never onto a taken one.
TEST_F(NoReplaceMoveTest, TheSaveAreasRenameNeverReplacesWhereTheFlagIsRefused) {
    const ScopedHook<FileRenameWithFlags> flag(File_SetRenameWithFlags, RefuseTheRenameFlag);
    std::ofstream(dir_ + "/a.txt") << "a";
    std::ofstream(dir_ + "/b.txt") << "b";
    const std::string a = dir_ + "/a.txt", b = dir_ + "/b.txt", c = dir_ + "/c.txt";
    errno = 0;
    EXPECT_FALSE(SaveArea_Rename(a.c_str(), b.c_str(), RENAME_NOREPLACE, true));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadFile(b), "b");
    EXPECT_TRUE(SaveArea_Rename(a.c_str(), c.c_str(), RENAME_NOREPLACE, true));
    EXPECT_EQ(ReadFile(c), "a");
    EXPECT_FALSE(Exists(a));
}

}  // namespace no_replace_move
