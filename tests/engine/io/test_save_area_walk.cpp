// The walk below the save areas' roots: no file operation on a full path in
// a save area goes through a symbolic link, the last part included, whoever
// calls it, while the root itself may be reached through links and paths
// elsewhere are taken as the system takes them.
#include "engine/io/SaveAreaWalk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "engine/io/FileFind.h"
#include "engine/io/FileSupport.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"

namespace save_area_walk {

using filetest::Exists;
using filetest::ReadFile;
using filetest::Tree;

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class SaveAreaWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
        ASSERT_TRUE(mapped_.Use(dir_, true, false));
        save_ = filetest::MappedFolders::save;
        outside_ = dir_ + "/outside";
        MakeOutside();
        ASSERT_EQ(::symlink(outside_.c_str(), (save_ + "outlink").c_str()), 0);
        ASSERT_EQ(::symlink((outside_ + "/f.txt").c_str(), (save_ + "filelink.txt").c_str()), 0);
        ASSERT_EQ(::mkdir((save_ + "folder").c_str(), 0755), 0);
        Write(save_ + "plain.txt", "plain");
        oldDebug_ = Console_SetDebug(&debug_);
    }
    void TearDown() override {
        Console_SetDebug(oldDebug_);
        LoadSave_SetParentAppWorkingDir(nullptr);
        mapped_.Restore();
        EXPECT_TRUE(folder_.Remove()) << dir_;
    }

    // The folder the links point at, made anew: a canary file and folder.
    void MakeOutside() {
        std::filesystem::remove_all(outside_);
        ASSERT_EQ(::mkdir(outside_.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((outside_ + "/sub").c_str(), 0755), 0);
        Write(outside_ + "/f.txt", "canary");
        Write(outside_ + "/sub/inner.txt", "inner");
    }

    filetest::TempFolder folder_{"save_area_walk"};
    filetest::MappedFolders mapped_;
    std::string dir_, save_, outside_;
    consoletest::CaptureConsole debug_;

private:
    tagIConsole* oldDebug_ = nullptr;
};

TEST_F(SaveAreaWalkTest, NoOperationInTheSaveAreaGoesThroughALink) {
    const std::string in = save_ + "outlink/";
    struct Row {
        const char* what;
        std::function<bool()> call;
        bool expected;
    };
    const Row rows[] = {
        {"File_Exists", [&] { return File_Exists((in + "f.txt").c_str()); }, false},
        {"File_Exists of a file link", [&] { return File_Exists((save_ + "filelink.txt").c_str()); }, false},
        {"File_DirectoryExists of the link", [&] { return File_DirectoryExists((save_ + "outlink").c_str()); }, false},
        {"File_DirectoryExists behind it", [&] { return File_DirectoryExists((in + "sub").c_str()); }, false},
        {"LoadSave_FileExists", [&] { return LoadSave_FileExists((in + "f.txt").c_str()); }, false},
        {"LoadSave_SaveFileExists", [] { return LoadSave_SaveFileExists("outlink/f.txt"); }, false},
        {"LoadSave_ReadSaveFile",
         [] {
             size_t length = 0;
             char* bytes = LoadSave_ReadSaveFile("outlink/f.txt", &length);
             MM_FREE(bytes);
             return bytes != nullptr;
         },
         false},
        {"LoadSave_ReadWholeFile of a file link",
         [&] {
             size_t length = 0;
             char* bytes = LoadSave_ReadWholeFile((save_ + "filelink.txt").c_str(), &length);
             MM_FREE(bytes);
             return bytes != nullptr;
         },
         false},
        {"File_CreateDirectoryTree behind the link", [&] { return File_CreateDirectoryTree((in + "new/deeper").c_str()); },
         false},
        {"File_CreateDirectoryTree in a folder behind it",
         [&] { return File_CreateDirectoryTree((in + "sub/new").c_str()); }, false},
        {"File_CreatePathDirectories", [&] { return File_CreatePathDirectories((in + "sub/new/x.txt").c_str()); },
         false},
        {"File_CreateDirectory", [&] { return File_CreateDirectory((in + "made").c_str()); }, false},
        {"File_DeleteDirectoryTree", [&] { return File_DeleteDirectoryTree((in + "sub").c_str()); }, false},
        {"LoadSave_DeleteSaveFile", [] { return LoadSave_DeleteSaveFile("outlink/f.txt"); }, false},
        {"File_GetAttributes", [&] { return File_GetAttributes((in + "f.txt").c_str()) != 0; }, false},
        {"FileFind_Collect behind the link",
         [&] {
             FileFindList list;
             const int32_t found = FileFind_Collect(&list, (in + "*").c_str(), nullptr, kFileAttrDirectory);
             FileFind_ListClear(&list);
             return found != 0;
         },
         false},
        {"FileFind_Collect lists no link",
         [&] {
             FileFindList list;
             FileFind_Collect(&list, (save_ + "*").c_str(), nullptr, kFileAttrDirectory);
             bool plainOnly = list.count == 2;
             for (int32_t i = 0; i < list.count; ++i)
                 plainOnly = plainOnly && (std::string(list.names[i]) == "folder" || std::string(list.names[i]) == "plain.txt");
             FileFind_ListClear(&list);
             return plainOnly;
         },
         true},
        {"SaveArea_FOpen to write", [&] {
             FILE* f = SaveArea_FOpen((in + "planted.txt").c_str(), "w");
             if (f) std::fclose(f);
             return f != nullptr;
         },
         false},
        {"SaveArea_Rename out of the area",
         [&] { return SaveArea_Rename((save_ + "plain.txt").c_str(), (in + "planted.txt").c_str(), 0); }, false},
        {"SaveArea_Rename of a file link",
         [&] { return SaveArea_Rename((save_ + "filelink.txt").c_str(), (save_ + "moved.txt").c_str(), 0); }, false},
        {"SaveArea_Stat behind the link",
         [&] {
             struct stat st;
             return SaveArea_Stat((in + "f.txt").c_str(), &st);
         },
         false},
        {"SaveArea_LStat behind the link",
         [&] {
             struct stat st;
             return SaveArea_LStat((in + "f.txt").c_str(), &st);
         },
         false},
        // Beside the link the area works as before.
        {"a plain file", [&] { return File_Exists((save_ + "plain.txt").c_str()); }, true},
        {"a plain folder made", [&] { return File_CreateDirectoryTree((save_ + "folder/a/b").c_str()); }, true},
        {"a plain folder removed", [&] { return File_DeleteDirectoryTree((save_ + "folder/a").c_str()); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MakeOutside();
        const std::map<std::string, std::string> before = Tree(outside_);
        EXPECT_EQ(row.call(), row.expected);
        EXPECT_EQ(Tree(outside_), before);
    }
    EXPECT_EQ(ReadFile(save_ + "plain.txt"), "plain");
    EXPECT_FALSE(Exists(save_ + "folder/a"));
    struct stat st;
    EXPECT_TRUE(::lstat((save_ + "filelink.txt").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    EXPECT_FALSE(Exists(save_ + "moved.txt"));
    EXPECT_NE(debug_.text.find("Error! not allowing file operation through a symbolic link in '" + in + "f.txt'."),
              std::string::npos)
        << debug_.text;
}

TEST_F(SaveAreaWalkTest, TheWalkSaysWhyItStopped) {
    struct Row {
        const char* rest;
        int error;  // 0: reached, the leaf given
        const char* leaf;
    };
    const Row rows[] = {
        {"folder/x.txt", 0, "x.txt"}, {"//folder//x.txt", 0, "x.txt"}, {"x.txt", 0, "x.txt"},
        {"outlink/f.txt", ELOOP, ""}, {"missing/x.txt", ENOENT, ""}, {"plain.txt/x", ENOTDIR, ""},
        {"folder/../x", EINVAL, ""},  {"./x.txt", EINVAL, ""},       {"", EINVAL, ""},
        {"folder/.", EINVAL, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rest);
        char leaf[kSaveWalkPartMax];
        errno = 0;
        const int fd = SaveWalk_OpenParent(save_.c_str(), row.rest, false, leaf);
        EXPECT_EQ(fd >= 0 ? 0 : errno, row.error);
        EXPECT_STREQ(leaf, row.leaf);
        if (fd >= 0) ::close(fd);
    }
    // Making: the missing folders are made, a link on the way still stops it.
    char leaf[kSaveWalkPartMax];
    const int fd = SaveWalk_OpenParent(save_.c_str(), "new/deeper/x.txt", true, leaf);
    EXPECT_GE(fd, 0);
    if (fd >= 0) ::close(fd);
    EXPECT_TRUE(Exists(save_ + "new/deeper"));
    EXPECT_LT(SaveWalk_OpenParent(save_.c_str(), "outlink/sub/new/x.txt", true, leaf), 0);
    EXPECT_FALSE(Exists(outside_ + "/sub/new"));
}

// What stands at a path itself: a link there is told from a file that does
// not open (a mode-000 file, a folder), a link on the way stops the walk, and
// a quiet caller, which says what happened in its own words, gets no console
// line from the walk.
TEST_F(SaveAreaWalkTest, TheEntryItselfIsToldWithoutFollowingALink) {
    Write(save_ + "shut.txt", "shut");
    ASSERT_EQ(::chmod((save_ + "shut.txt").c_str(), 0), 0);
    struct Row {
        std::string path;
        int error;  // 0: found
        mode_t kind;
    };
    const Row rows[] = {
        {save_ + "plain.txt", 0, S_IFREG},   {save_ + "shut.txt", 0, S_IFREG},
        {save_ + "filelink.txt", 0, S_IFLNK}, {save_ + "outlink", 0, S_IFLNK},
        {save_ + "folder", 0, S_IFDIR},      {save_ + "outlink/f.txt", ELOOP, 0},
        {save_ + "missing", ENOENT, 0},      {save_ + "plain.txt/x", ENOTDIR, 0},
        {outside_ + "/f.txt", 0, S_IFREG},  // outside the area, as the system finds it
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        struct stat st;
        errno = 0;
        const bool found = SaveArea_LStat(row.path.c_str(), &st, true);
        EXPECT_EQ(found ? 0 : errno, row.error);
        if (found) {
            EXPECT_EQ(st.st_mode & S_IFMT, row.kind);
        }
    }
    // A no-replace rename moves a plain file, never over one, never a link.
    const std::string moved = save_ + "folder/moved.txt";
    EXPECT_TRUE(SaveArea_Rename((save_ + "plain.txt").c_str(), moved.c_str(), RENAME_NOREPLACE, true));
    Write(save_ + "plain.txt", "again");
    EXPECT_FALSE(SaveArea_Rename((save_ + "plain.txt").c_str(), moved.c_str(), RENAME_NOREPLACE, true));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadFile(moved), "plain");
    EXPECT_FALSE(SaveArea_Rename((save_ + "outlink").c_str(), (save_ + "folder/link").c_str(), 0, true));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_FALSE(Exists(save_ + "folder/link"));
    struct stat st;
    EXPECT_FALSE(SaveArea_Stat((save_ + "outlink/f.txt").c_str(), &st, true));
    EXPECT_EQ(debug_.text, "");
    // The same calls, not quiet, name the link.
    EXPECT_FALSE(SaveArea_LStat((save_ + "outlink/f.txt").c_str(), &st));
    EXPECT_FALSE(SaveArea_Rename((save_ + "outlink").c_str(), (save_ + "folder/link").c_str(), 0));
    EXPECT_EQ(debug_.text, "Error! not allowing file operation through a symbolic link in '" + save_ +
                               "outlink/f.txt'.\nError! not allowing file operation through a symbolic link in '" +
                               save_ + "outlink'.\n");
    ::chmod((save_ + "shut.txt").c_str(), 0600);
}

TEST_F(SaveAreaWalkTest, EveryRootIsReachedAsTheSystemFindsItAndWalkedBelow) {
    // The launching game's save area is a root too.
    const std::string parent = dir_ + "/parent/";
    ASSERT_EQ(::mkdir(parent.c_str(), 0755), 0);
    ASSERT_EQ(::symlink(outside_.c_str(), (parent + "outlink").c_str()), 0);
    LoadSave_SetParentAppWorkingDir(parent.c_str());
    // A root whose own folders are links, and that is not there yet.
    ASSERT_EQ(::symlink(dir_.c_str(), (dir_ + "/linked").c_str()), 0);
    filetest::MappedFolders::save = dir_ + "/linked/fresh/save/";
    const std::string fresh = filetest::MappedFolders::save;
    struct Row {
        std::string path;
        bool below, holds;
    };
    const Row rows[] = {
        {save_ + "x", false, false},  // the game's earlier area: now no root
        {parent + "x", true, true},   {parent, false, true},       {parent.substr(0, parent.size() - 1), false, true},
        {fresh + "a/b", true, true},  {dir_ + "/parent2/x", false, false}, {"relative/x", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(SaveArea_Holds(row.path.c_str()), row.below);
        EXPECT_EQ(SaveArea_Holds(row.path.c_str(), true), row.holds);
    }
    EXPECT_FALSE(File_Exists((parent + "outlink/f.txt").c_str()));
    EXPECT_TRUE(File_CreateDirectoryTree((fresh + "a/b").c_str()));
    EXPECT_TRUE(Exists(dir_ + "/fresh/save/a/b"));
    EXPECT_TRUE(File_CreateDirectoryTree(fresh.c_str()));  // the root itself, already there
    EXPECT_TRUE(File_DeleteDirectoryTree((fresh + "a").c_str()));
    EXPECT_FALSE(Exists(dir_ + "/fresh/save/a"));

    // A root that is itself a link (a game folder the user moved elsewhere).
    ASSERT_EQ(::symlink((dir_ + "/fresh/save").c_str(), (dir_ + "/moved").c_str()), 0);
    filetest::MappedFolders::save = dir_ + "/moved/";
    EXPECT_TRUE(File_CreateDirectoryTree((dir_ + "/moved/b").c_str()));
    Write(dir_ + "/moved/b/c.txt", "c");
    EXPECT_TRUE(File_Exists((dir_ + "/moved/b/c.txt").c_str()));
    EXPECT_TRUE(LoadSave_FileExists((dir_ + "/moved/b/c.txt").c_str()));
    EXPECT_TRUE(File_DeleteDirectoryTree((dir_ + "/moved/b").c_str()));
    EXPECT_FALSE(Exists(dir_ + "/fresh/save/b"));
}

// A root and a path below it are taken as full texts, doubled separators and
// "." and ".." steps folded: a root that the environment spells so, and any
// other spelling of a path below a root, is walked as the area's own, and
// the plain files there still work in every spelling.
TEST_F(SaveAreaWalkTest, EverySpellingOfAPathBelowARootIsWalked) {
    ASSERT_EQ(::mkdir((dir_ + "/spelled").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir_ + "/spelled/save").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(outside_.c_str(), (dir_ + "/spelled/save/outlink").c_str()), 0);
    Write(dir_ + "/spelled/save/plain.txt", "plain");
    filetest::MappedFolders::save = dir_ + "//spelled/./save/";
    const std::string spellings[] = {
        dir_ + "//spelled/./save/",       // the root's own spelling
        dir_ + "/spelled/save/",          // folded
        "/" + dir_ + "/spelled/save//",   // doubled
        dir_ + "/outside/../spelled/save/",
    };
    for (const std::string& root : spellings) {
        SCOPED_TRACE(root);
        MakeOutside();
        const std::map<std::string, std::string> before = Tree(outside_);
        EXPECT_FALSE(File_Exists((root + "outlink/f.txt").c_str()));
        FILE* f = SaveArea_FOpen((root + "outlink/planted.txt").c_str(), "w");
        if (f) std::fclose(f);
        EXPECT_EQ(f, nullptr);
        EXPECT_FALSE(SaveArea_Unlink((root + "outlink/f.txt").c_str()));
        EXPECT_FALSE(File_CreateDirectory((root + "outlink/made").c_str()));
        EXPECT_EQ(Tree(outside_), before);
        EXPECT_TRUE(File_Exists((root + "plain.txt").c_str()));
    }
    EXPECT_FALSE(LoadSave_SaveFileExists("outlink/f.txt"));
    EXPECT_TRUE(LoadSave_SaveFileExists("plain.txt"));
}

}  // namespace save_area_walk
