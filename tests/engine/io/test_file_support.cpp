// Thin file operations: existence tests (folders are no files), folder trees
// made and removed without going through symbolic links, and name splitting.
#include "engine/io/FileSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>

#include "engine/platform/MemoryManager.h"
#include "tests/engine/io/FileTestSupport.h"

namespace file_support {

using filetest::Exists;
using filetest::ReadFile;

// The new text, freed.
std::string Take(char* text) {
    // Copies before freeing. `text` must be a non-null string from the memory manager and is gone
    // after the call, so a test uses just the returned copy.
    std::string out = text;
    MM_FREE(text);
    return out;
}

TEST(FileSupport, NamesSplitByTheirLastSeparator) {
    // A name and its three expected parts. `path` leaves out the separator it ends at, `file`
    // keeps its extension and `extension` keeps its dot. A name without a separator has an empty
    // path, one without a dot an empty extension.
    struct Case {
        const char* name;
        const char* path;
        const char* file;
        const char* extension;
    };
    const Case cases[] = {
        {"file.txt", "", "file.txt", ".txt"},
        {"/file.txt", "", "file.txt", ".txt"},  // the only separator is the first character
        {"a/b/file.tar.gz", "a/b", "file.tar.gz", ".gz"},
        {"a\\b\\file", "a\\b", "file", ""},
        {"dir.d/file", "dir.d", "file", ".d/file"},  // the dot search does not stop at separators
        {"a/b/", "a/b", "", ""},
        {"\xc3\xa9t\xc3\xa9/n\xc3\xa4me.\xc3\xa4", "\xc3\xa9t\xc3\xa9", "n\xc3\xa4me.\xc3\xa4", ".\xc3\xa4"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Take(File_GetPath(c.name)), c.path);
        EXPECT_EQ(Take(File_GetName(c.name)), c.file);
        EXPECT_EQ(Take(File_GetExtension(c.name)), c.extension);
    }
    // Arrays rather than literals, because the strip edits the text in place. One separator goes
    // per call, so "a//" becomes "a/", and a lone "/" is kept because it names the root.
    char one[] = "/", two[] = "a/", both[] = "a//", back[] = "a\\";
    File_StripTrailingSeparator(one);
    File_StripTrailingSeparator(two);
    File_StripTrailingSeparator(both);
    File_StripTrailingSeparator(back);
    EXPECT_STREQ(one, "/");
    EXPECT_STREQ(two, "a");
    EXPECT_STREQ(both, "a/");
    EXPECT_STREQ(back, "a");
    char cwd[PATH_MAX];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(Take(File_GetCurrentDirectory()), cwd);
}

class FileSupportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to create or
        // delete things without its own folder.
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
        std::ofstream(dir_ + "/file.txt") << "x";
        ASSERT_EQ(::mkdir((dir_ + "/folder").c_str(), 0700), 0);
        // The target for the symbolic links made in the tests. If an operation went through a
        // link, `keep.txt` would vanish or something new would appear beside it.
        ASSERT_EQ(::mkdir((dir_ + "/outside").c_str(), 0700), 0);
        std::ofstream(dir_ + "/outside/keep.txt") << "kept";
    }
    void TearDown() override { EXPECT_TRUE(folder_.Remove()) << dir_; }

    filetest::TempFolder folder_{"file_support"};
    std::string dir_;
};

TEST_F(FileSupportTest, ExistenceTellsFilesFromFolders) {
    // The existence tests do follow links: this one counts as a folder because its target is one.
    ASSERT_EQ(::symlink((dir_ + "/folder").c_str(), (dir_ + "/folder-link").c_str()), 0);
    struct Case {
        std::string name;
        bool file, folder;
    };
    const Case cases[] = {
        {dir_ + "/file.txt", true, false},
        {dir_ + "/folder", false, true},
        {dir_ + "/folder-link", false, true},
        {dir_ + "/missing", false, false},
        {"/dev/null", false, false},  // a device
        {"", false, false},
    };
    // Each name is put to both tests, since a false from one does not mean a true from the other:
    // the device and the missing name fail both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(File_Exists(c.name.c_str()), c.file);
        EXPECT_EQ(File_DirectoryExists(c.name.c_str()), c.folder);
    }
    EXPECT_FALSE(File_Exists(nullptr));
    EXPECT_FALSE(File_DirectoryExists(nullptr));
}

TEST_F(FileSupportTest, FolderTreesAreMadeWithTheirParents) {
    // None of the three levels exists yet, and the trailing separator must not be taken for a
    // fourth, nameless one.
    EXPECT_TRUE(File_CreateDirectoryTree((dir_ + "/a/b/c/").c_str()));
    EXPECT_TRUE(File_DirectoryExists((dir_ + "/a/b/c").c_str()));
    EXPECT_TRUE(File_CreateDirectoryTree((dir_ + "/a/b").c_str()));  // already there
    EXPECT_TRUE(File_CreateDirectoryTree("/"));                       // the root
    // A bare relative name is refused, and the next line checks that nothing was left in the
    // current folder.
    EXPECT_FALSE(File_CreateDirectoryTree("relative-without-parent"));
    EXPECT_FALSE(Exists("relative-without-parent"));
    EXPECT_FALSE(File_CreateDirectoryTree(""));
    EXPECT_FALSE(File_CreateDirectoryTree(nullptr));
    EXPECT_FALSE(File_CreateDirectoryTree((dir_ + "/file.txt/sub").c_str()));  // a file in the way
    // A link on the way is not gone through.
    ASSERT_EQ(::symlink((dir_ + "/outside").c_str(), (dir_ + "/link").c_str()), 0);
    // The link leads to an existing folder, so an ordinary path lookup would succeed and make
    // `outside/made`. Both the result and the target are checked.
    EXPECT_FALSE(File_CreateDirectoryTree((dir_ + "/link/made").c_str()));
    EXPECT_FALSE(Exists(dir_ + "/outside/made"));
    EXPECT_TRUE(File_CreateDirectory((dir_ + "/one").c_str()));
    // Making a single folder fails when it is already there, unlike the tree call above, which
    // counts an existing folder as success.
    EXPECT_FALSE(File_CreateDirectory((dir_ + "/one").c_str()));
}

TEST_F(FileSupportTest, FolderTreesAreRemovedWithoutFollowingLinks) {
    ASSERT_TRUE(File_CreateDirectoryTree((dir_ + "/tree/a/b").c_str()));
    std::ofstream(dir_ + "/tree/a/b/deep.txt") << "d";
    std::ofstream(dir_ + "/tree/top.txt") << "t";
    // On POSIX systems unlinking a file needs write permission on its folder, not on the file.
    ASSERT_EQ(::chmod((dir_ + "/tree/top.txt").c_str(), 0400), 0);  // read-only files go too
    // One link to a folder deep in the tree and one to a file at its top. The removal has to
    // unlink them as entries; descending into the first would delete `keep.txt`.
    ASSERT_EQ(::symlink((dir_ + "/outside").c_str(), (dir_ + "/tree/a/to-outside").c_str()), 0);
    ASSERT_EQ(::symlink((dir_ + "/outside/keep.txt").c_str(), (dir_ + "/tree/to-file").c_str()), 0);

    EXPECT_TRUE(File_DeleteDirectoryTree((dir_ + "/tree").c_str()));
    EXPECT_FALSE(Exists(dir_ + "/tree"));
    EXPECT_EQ(ReadFile(dir_ + "/outside/keep.txt"), "kept");

    // A link named as the folder is refused, its target untouched.
    ASSERT_EQ(::symlink((dir_ + "/outside").c_str(), (dir_ + "/link").c_str()), 0);
    EXPECT_FALSE(File_DeleteDirectoryTree((dir_ + "/link").c_str()));
    EXPECT_EQ(ReadFile(dir_ + "/outside/keep.txt"), "kept");
    // A plain file is not a tree: the call refuses it and leaves it in place, as the last check
    // shows.
    EXPECT_FALSE(File_DeleteDirectoryTree((dir_ + "/file.txt").c_str()));
    EXPECT_FALSE(File_DeleteDirectoryTree((dir_ + "/missing").c_str()));
    EXPECT_FALSE(File_DeleteDirectoryTree(nullptr));
    EXPECT_TRUE(Exists(dir_ + "/file.txt"));
}

}  // namespace file_support
