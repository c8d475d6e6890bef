// The file system, process and archive built-ins on real files: a bundle and
// a save area in a fresh temporary folder, names mapped as a game's are.
#include "engine/builtins/FileSystemBuiltins.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/builtins/FileBuiltins.h"
#include "engine/io/FileFind.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/function/DsGrid.h"
#include "engine/function/DsTables.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/io/NoReplaceMove.h"
#include "engine/io/CsvReader.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/Mutex.h"
#include "engine/runner/CommandLine.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/RunnerPaths.h"
#include "engine/variable/VariableServices.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace file_system_builtins {

using builtincall::Arg;
using filetest::Exists;
using filetest::ReadFile;

// The path sources are bare functions with no state of their own, so the folders of the running
// test have to sit in globals. SetUp fills both before it installs Bundle and SaveRoot.
std::string g_bundle;    // the game's folder, ending in '/'
std::string g_saveRoot;  // the save area, ending in '/'
// The pointer reaches into the global string, so it holds only until the next test's SetUp assigns
// a new folder.
const char* Bundle() { return g_bundle.c_str(); }
const char* SaveRoot() { return g_saveRoot.c_str(); }

// RecordFatal copies the text and returns, so a test goes on after a fatal error and can look at
// what was reported. SetUp empties the list.
std::vector<std::string> g_fatals;
void RecordFatal(const char* text) { g_fatals.emplace_back(text); }

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the next line looks at it. An existing file is emptied first; missing folders are not
// made.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

double Real(const char* name, const std::vector<Arg>& args) { return builtincall::Real(name, args); }
std::string Text(const char* name, const std::vector<Arg>& args) { return builtincall::Text(name, args); }

// Waits (at most ten seconds, so a broken build cannot hang the run) until
// the check holds; true when it did.
template <typename Check>
bool Eventually(Check check) {
    // The steady clock keeps a change of the system time from stretching or cutting the wait. The
    // check runs before the deadline is looked at, so it is tried at least once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!check()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Each test gets its own temporary folder with "game" and "save" side by side in it. Things put
// straight into dir_ lie outside both areas, which is how tests show that a call left the outside
// alone. SetUp keeps every service it replaces and TearDown puts it back, so tests do not depend
// on their order.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here makes the framework skip the test body, so no test runs against
        // folders that were not made.
        ASSERT_TRUE(folder_.Made());
        dir_ = folder_.Path();
        bundle_ = dir_ + "/game";
        save_ = dir_ + "/save";
        ASSERT_EQ(::mkdir(bundle_.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(save_.c_str(), 0755), 0);
        // The strings must be assigned before the lines below: savePrefix keeps a pointer into
        // g_saveRoot, which a later assignment could leave dangling. The engine's folders end in
        // '/', unlike bundle_ and save_.
        g_bundle = bundle_ + "/";
        g_saveRoot = save_ + "/";
        runner_.savePrefix = g_saveRoot.c_str();
        previousRunner_ = VariableServices_SetRunner(&runner_);
        LoadSavePathSources sources;
        sources.gameDirectory = Bundle;
        sources.saveRoot = SaveRoot;
        previousSources_ = LoadSave_SetPathSources(sources);
        g_fatals.clear();
        previousFatal_ = Fatal_SetHandler(RecordFatal);
        shown_ = g_ErrorsShown;
        g_ErrorsShown = false;
        Error_ResetState();
        // The table is emptied before the rows are added, so this group's rows are the only ones
        // in it. The registration test relies on that when it compares the total count.
        Function_FreeTable();
        FileRows_System();
    }
    void TearDown() override {
        // A search lives on between built-in calls, so one that a test left open is closed before
        // its folder goes away.
        FileSystemBuiltins_CloseSearch();
        Function_FreeTable();
        Error_ResetState();
        g_ErrorsShown = shown_;
        PendingRoom = kPendingRoomNone;
        Fatal_SetHandler(previousFatal_);
        LoadSave_SetPathSources(previousSources_);
        // runner_ is a member of the fixture and dies with it, so the engine must be given its
        // earlier pointer back before then.
        VariableServices_SetRunner(previousRunner_);
        ScratchArena_Reset();
        // Read-only folders left by a test must not stop the clean-up.
        ::chmod(bundle_.c_str(), 0755);
        ::chmod(save_.c_str(), 0755);
        EXPECT_TRUE(folder_.Remove()) << dir_;
    }

    // These two build real paths by hand, without the engine's name mapping, so a check can tell
    // where the engine really put a file. The name is appended as it is: an empty one gives the
    // folder with a trailing '/'.
    std::string Save(const std::string& name) const { return save_ + "/" + name; }
    std::string InBundle(const std::string& name) const { return bundle_ + "/" + name; }

    // Declared first, so it is made before the other members and destroyed after them.
    filetest::TempFolder folder_{"fs_builtins"};
    std::string dir_, bundle_, save_;
    // Collects what the engine prints. The text piles up over a test, so loops that compare it
    // exactly clear debug.text before each case.
    runnertest::ConsoleCapture console_;

private:
    // The engine holds the address of this object from SetUp to TearDown, so it has to live as
    // long as the fixture.
    VariableRunnerServices runner_;
    VariableRunnerServices* previousRunner_ = nullptr;
    LoadSavePathSources previousSources_;
    FatalHandler previousFatal_ = nullptr;
    bool shown_ = true;
};

TEST_F(FileSystemTest, TheRowsAreRegisteredInOrderWithTheirArgumentCounts) {
    // Name and argument count of each row, in the order of registration. A new built-in in this
    // group needs a row here and a higher count below.
    static const builtincall::Row kRows[] = {
        {"file_exists", 1},         {"file_exists_nolink", 1}, {"file_delete", 1},       {"file_rename", 2},
        {"file_copy", 2},           {"directory_exists", 1},  {"directory_create", 1},
        {"directory_destroy", 1},   {"file_find_first", 2},   {"file_find_next", 0},
        {"file_find_close", 0},     {"file_attributes", 2},   {"filename_name", 1},
        {"filename_path", 1},       {"filename_dir", 1},      {"filename_drive", 1},
        {"filename_ext", 1},        {"filename_change_ext", 2}, {"execute_program", 3},
        {"execute_shell", 2},       {"environment_get_variable", 1}, {"parameter_count", 0},
        {"parameter_string", 1},    {"load_csv", 1},          {"zip_unzip", 2},
    };
    builtincall::ExpectRegisteredRows(kRows);
    // Catches a row added to the group but not to the list above.
    EXPECT_EQ(g_BuiltinTable.count, 25);
}

// ---------------------------------------------------------------------------
// Files and folders

TEST_F(FileSystemTest, FileExistsFindsFilesInEitherPlaceButNeverFolders) {
    WriteFile(InBundle("bundled.txt"), "b");
    WriteFile(Save("saved.txt"), "s");
    ASSERT_EQ(::mkdir(InBundle("bundle_folder").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(Save("save_folder").c_str(), 0755), 0);
    // The target is an existing plain file, so the 0 expected for link.txt comes from the link
    // itself and not from a dangling target.
    ASSERT_EQ(::symlink(InBundle("bundled.txt").c_str(), Save("link.txt").c_str()), 0);
    const struct {
        const char* name;
        double exists;
    } cases[] = {
        {"bundled.txt", 1}, {"saved.txt", 1}, {"missing.txt", 0}, {"bundle_folder", 0}, {"save_folder", 0}, {"", 0},
        {"link.txt", 0},  // a link in the save area is not followed, not even to the bundle's file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Real("file_exists", {c.name}), c.exists);
    }
}

TEST_F(FileSystemTest, FileDeleteRemovesOnlySaveAreaFilesAndNeverFollowsLinks) {
    WriteFile(InBundle("bundled.txt"), "stays");
    WriteFile(Save("saved.txt"), "goes");
    ASSERT_EQ(::mkdir(Save("folder").c_str(), 0755), 0);
    WriteFile(dir_ + "/outside.txt", "target");
    ASSERT_EQ(::symlink((dir_ + "/outside.txt").c_str(), Save("link.txt").c_str()), 0);

    // A name found only in the bundle is answered with 0, like a missing one, and the file stays.
    EXPECT_EQ(Real("file_delete", {"bundled.txt"}), 0);
    EXPECT_EQ(ReadFile(InBundle("bundled.txt")), "stays");
    EXPECT_EQ(Real("file_delete", {"saved.txt"}), 1);
    EXPECT_FALSE(Exists(Save("saved.txt")));
    // The second try finds nothing left to delete, which is a plain 0 and not an error.
    EXPECT_EQ(Real("file_delete", {"saved.txt"}), 0);
    EXPECT_EQ(Real("file_delete", {"folder"}), 0);
    EXPECT_TRUE(Exists(Save("folder")));
    // The link goes, what it points at stays.
    EXPECT_EQ(Real("file_delete", {"link.txt"}), 1);
    // The target still exists at this point, so a link left behind would show up here.
    EXPECT_FALSE(Exists(Save("link.txt")));
    EXPECT_EQ(ReadFile(dir_ + "/outside.txt"), "target");
}

// So on a file system that takes the rename's flag and on one that refuses
// it.
TEST_F(FileSystemTest, FileRenameNeverReplacesAFile) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "a file system that refuses the flag" : "a file system that takes it");
        // The hook lasts for one round of the loop and is undone at its end. The first round
        // passes null, the second a function that refuses the flag; both must give the same
        // results, so the way round a refusal may not replace files either.
        const filetest::ScopedHook<FileRenameWithFlags> flag(File_SetRenameWithFlags,
                                                             refused ? filetest::RefuseTheRenameFlag : nullptr);
        WriteFile(Save("old.txt"), "old");
        WriteFile(Save("taken.txt"), "taken");
        WriteFile(InBundle("bundled.txt"), "bundle");
        ASSERT_EQ(::mkdir(Save("empty").c_str(), 0700), 0);
        // The cases share their files and run in order. Every refused rename must leave old.txt
        // where it is, or the last case, the only one that succeeds, would have nothing to move.
        const struct {
            const char* from;
            const char* to;
            double result;
        } cases[] = {
            {"old.txt", "taken.txt", 0},      // onto a file: refused, both kept
            {"bundled.txt", "copy.txt", 0},   // only in the bundle
            {"missing.txt", "new.txt", 0},
            {"old.txt", "no/such/folder.txt", 0},
            {"old.txt", "empty", 0},          // onto an empty folder: refused too
            {"old.txt", "new.txt", 1},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
            EXPECT_EQ(Real("file_rename", {c.from, c.to}), c.result);
        }
        // A plain POSIX rename would replace the target without a word, and this would then read
        // "old".
        EXPECT_EQ(ReadFile(Save("taken.txt")), "taken");
        EXPECT_EQ(ReadFile(Save("new.txt")), "old");
        EXPECT_FALSE(Exists(Save("old.txt")));
        EXPECT_EQ(ReadFile(InBundle("bundled.txt")), "bundle");
        EXPECT_FALSE(Exists(Save("copy.txt")));
        EXPECT_TRUE(Exists(Save("empty")));
        // The second round starts from the same state: mkdir of "empty" would fail if the folder
        // were still there, and a leftover new.txt would block the last case. On POSIX,
        // std::remove takes empty folders as well as files.
        for (const char* made : {"new.txt", "taken.txt", "empty"}) std::remove(Save(made).c_str());
        std::remove(InBundle("bundled.txt").c_str());
    }
}

TEST_F(FileSystemTest, FileCopyTakesTheSaveAreaFirstAndMakesTheDestinationFolders) {
    std::string big(300000, '\0');
    // i * 7 alone repeats every 256 bytes, so all 4096-byte blocks would look alike. Adding i /
    // 4096 shifts each block by one: byte 0 is 0, byte 4096 is 1 (28672 + 1, modulo 256). A block
    // copied twice, dropped or swapped therefore changes the result.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
    WriteFile(InBundle("big.bin"), big);
    WriteFile(InBundle("both.txt"), "bundle copy");
    WriteFile(Save("both.txt"), "save copy");
    // The sources cover a file only in the bundle and one in both places, where the save area's
    // wins. In the last case source and destination are the same file, so opening the destination
    // for writing too early would empty it before it was read.
    const struct {
        const char* from;
        const char* to;
        std::string bytes;
    } cases[] = {
        {"big.bin", "a/b/c/big.bin", big},  // folders made; more than one block
        {"both.txt", "out.txt", "save copy"},
        {"both.txt", "both.txt", "save copy"},  // onto itself: nothing lost
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        console_.debug.text.clear();
        // Success is 0 and failure -1 here, unlike file_rename and file_delete, which answer 1 and
        // 0.
        EXPECT_EQ(Real("file_copy", {c.from, c.to}), 0);
        // Comparing inside EXPECT_TRUE keeps a failure from printing 300000 bytes.
        EXPECT_TRUE(ReadFile(Save(c.to)) == c.bytes);
        EXPECT_EQ(console_.debug.text, "");
    }
    // The copy of both.txt onto itself went to the save area; the bundle's file of that name was
    // not written.
    EXPECT_EQ(ReadFile(InBundle("both.txt")), "bundle copy");
}

TEST_F(FileSystemTest, FileCopyFailuresSayWhichSideFailed) {
    WriteFile(Save("source.txt"), "bytes");
    ASSERT_EQ(::mkdir(Save("folder").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(Save("taken").c_str(), 0755), 0);
    // A folder fails on either side just as a missing file does. The /proc name is refused by the
    // name check first, so that case prints two lines: the refusal, then the usual message for the
    // destination.
    const struct {
        const char* from;
        const char* to;
        std::string console;
    } cases[] = {
        {"missing.txt", "out.txt", "Unable to open source file missing.txt\n"},
        {"folder", "out.txt", "Unable to open source file folder\n"},
        {"source.txt", "taken", "Unable to open destination file taken\n"},
        {"source.txt", "/proc/nowhere/out.txt",
         "Error! not allowing file operation with filename '/proc/nowhere/out.txt'.\n"
         "Unable to open destination file /proc/nowhere/out.txt\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        console_.debug.text.clear();
        EXPECT_EQ(Real("file_copy", {c.from, c.to}), -1);
        EXPECT_EQ(console_.debug.text, c.console);
    }
    // When the source cannot be opened, no empty destination may be left behind.
    EXPECT_FALSE(Exists(Save("out.txt")));
    EXPECT_FALSE(Exists("/proc/nowhere"));
}

TEST_F(FileSystemTest, DirectoriesAreMadeAndTestedInTheSaveAreaAndSeenInTheBundle) {
    ASSERT_EQ(::mkdir(InBundle("levels").c_str(), 0755), 0);
    WriteFile(Save("plain.txt"), "x");
    EXPECT_EQ(Real("directory_exists", {"levels"}), 1);       // the bundle's
    EXPECT_EQ(Real("directory_exists", {"mods/a/b"}), 0);
    EXPECT_EQ(Real("directory_exists", {"plain.txt"}), 0);
    // Makes all three levels in one call; neither mods nor mods/a existed before.
    EXPECT_EQ(Real("directory_create", {"mods/a/b"}), 1);
    EXPECT_TRUE(Exists(Save("mods/a/b")));
    EXPECT_EQ(Real("directory_exists", {"mods/a/b"}), 1);
    EXPECT_EQ(Real("directory_create", {"mods/a/b"}), 1);     // already there
    // plain.txt is a file, so no folder can be made below it and the call answers 0.
    EXPECT_EQ(Real("directory_create", {"plain.txt/sub"}), 0);
    // The built-in returns undefined whether or not it removed anything, so only the disk tells
    // the outcome. mods still holds a/b here, so the removal has to go down the tree.
    builtincall::ExpectUndefined("directory_destroy", {"mods"});
    EXPECT_FALSE(Exists(Save("mods")));
    EXPECT_EQ(Real("directory_exists", {"mods"}), 0);
    builtincall::ExpectUndefined("directory_destroy", {"levels"});  // never the bundle's
    EXPECT_TRUE(Exists(InBundle("levels")));
}

TEST_F(FileSystemTest, DirectoryDestroyRemovesLinksButNeverWhatTheyPointAt) {
    // The outside folder is the target of every folder link below. A removal that walked through a
    // link would delete keep.txt, which the last check reads after both calls.
    const std::string outside = dir_ + "/outside";
    ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
    WriteFile(outside + "/keep.txt", "keep");
    ASSERT_EQ(::mkdir(Save("tree").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(Save("tree/sub").c_str(), 0755), 0);
    WriteFile(Save("tree/sub/file.txt"), "x");
    // Links sit at two depths, one to a folder and one to a file, so both kinds are met while the
    // tree is being removed.
    ASSERT_EQ(::symlink(outside.c_str(), Save("tree/sub/folder_link").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/keep.txt").c_str(), Save("tree/file_link").c_str()), 0);
    ASSERT_EQ(::symlink(outside.c_str(), Save("linked_tree").c_str()), 0);

    builtincall::ExpectUndefined("directory_destroy", {"tree"});
    EXPECT_FALSE(Exists(Save("tree")));
    // A link named as the folder itself is refused.
    builtincall::ExpectUndefined("directory_destroy", {"linked_tree"});
    // The refusal keeps the link as well as its target, whereas links inside a removed tree go
    // with it.
    EXPECT_TRUE(Exists(Save("linked_tree")));
    EXPECT_EQ(ReadFile(outside + "/keep.txt"), "keep");
}

// ---------------------------------------------------------------------------
// Searches and attributes

TEST(FileFindWildcard, MasksMatchAsGamesExpect) {
    // A final ".*" also takes a name without a dot: "save.*" matches "save" but not "saved", and
    // "*.*" matches "noext". Letter case counts. "*a" against "aba" needs a second try: stopping
    // the star at the first 'a' leaves "ba" over, so it has to stretch to the last one.
    const struct {
        const char* mask;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "a.txt", true},       {"*.*", "noext", true},       {"*.*", ".hidden", true},
        {"*", "anything.at.all", true}, {"*.txt", "a.txt", true},   {"*.txt", "a.txt.bak", false},
        {"*.txt", "txt", false},      {"?.txt", "a.txt", true},     {"?.txt", "ab.txt", false},
        {"a?c", "abc", true},         {"a?c", "ac", false},         {"a*b*c", "aXXbYYc", true},
        {"a*b", "ab", true},          {"*a", "aba", true},          {"*a", "bac", false},
        {"save.*", "save", true},     {"save.*", "save.dat", true}, {"save.*", "saved", false},
        {"*.TXT", "a.txt", false},    {"A.txt", "a.txt", false},    {"exact", "exact", true},
        {"", "", true},               {"", "a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " ~ " + c.name);
        EXPECT_EQ(FileFind_MatchWildcard(c.mask, c.name), c.match);
    }
}

TEST(FileFindFilter, FoldersNeedTheDirectoryBitOtherEntriesShareOne) {
    // A folder passes only if the request has the directory bit, whatever other bits match: a
    // hidden folder is not taken for a request of hidden alone. Any other entry passes when
    // nothing but the directory bit is asked for, or when it shares one of the remaining bits. A
    // request of 0x40 is not an empty one, yet that bit never counts as shared, so nothing passes.
    const struct {
        int32_t entry;
        int32_t request;
        bool taken;
    } cases[] = {
        {kFileAttrArchive, 0, true},
        {kFileAttrArchive, kFileAttrDirectory, true},
        {kFileAttrDirectory, 0, false},
        {kFileAttrDirectory, kFileAttrDirectory, true},
        {kFileAttrDirectory | kFileAttrHidden, kFileAttrHidden, false},
        {kFileAttrArchive, kFileAttrHidden, false},
        {kFileAttrArchive | kFileAttrHidden, kFileAttrHidden, true},
        {kFileAttrArchive | kFileAttrReadOnly, kFileAttrReadOnly | kFileAttrDirectory, true},
        {kFileAttrArchive, kFileAttrReadOnly | kFileAttrDirectory, false},
        {kFileAttrArchive | 0x40, 0x40, false},  // bits outside the mask never count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.entry) + " / " + std::to_string(c.request));
        EXPECT_EQ(FileFind_PassesFilter(c.entry, c.request), c.taken);
    }
}

TEST_F(FileSystemTest, FileFindListsBothPlacesEachNameOnce) {
    // a.txt exists in both places and must be listed once. The other names exist in one place
    // each, so a search that skipped the save area or the bundle would lose some of them.
    WriteFile(Save("a.txt"), "save");
    WriteFile(Save("b.dat"), "");
    WriteFile(Save(".hidden"), "");
    WriteFile(Save("noext"), "");
    ASSERT_EQ(::mkdir(Save("sub").c_str(), 0755), 0);
    WriteFile(InBundle("a.txt"), "bundle");
    WriteFile(InBundle("c.txt"), "");
    // Without write permission the file counts as read-only, which the kFileAttrReadOnly case
    // below looks for.
    ASSERT_EQ(::chmod(InBundle("c.txt").c_str(), 0444), 0);
    ASSERT_EQ(::mkdir(InBundle("levels").c_str(), 0755), 0);

    using Names = std::multiset<std::string>;
    // A multiset ignores the order of the listing but keeps duplicates, so a.txt reported from
    // both places would make the comparison fail.
    const struct {
        const char* mask;
        int attributes;
        Names names;
    } cases[] = {
        {"*.*", 0, {"a.txt", "b.dat", ".hidden", "noext", "c.txt"}},
        {"*.*", kFileAttrDirectory, {"a.txt", "b.dat", ".hidden", "noext", "c.txt", "sub", "levels"}},
        {"*.txt", 0, {"a.txt", "c.txt"}},
        {"?.dat", 0, {"b.dat"}},
        {"*", kFileAttrHidden, {".hidden"}},
        {"*", kFileAttrReadOnly, {"c.txt"}},
        {"a.txt", 0, {"a.txt"}},
        {"*.TXT", 0, {}},
        {"nothing*", 0, {}},
        {"sub/*", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " / " + std::to_string(c.attributes));
        Names found;
        std::string name = Text("file_find_first", {c.mask, c.attributes});
        // An empty name marks the end of a search. The guard stops after 100 names, so a search
        // that never ends fails the comparison instead of hanging the run.
        for (int guard = 0; !name.empty() && guard < 100; ++guard) {
            found.insert(name);
            name = Text("file_find_next", {});
        }
        EXPECT_EQ(found, c.names);
        EXPECT_EQ(Text("file_find_next", {}), "");  // stays at the end
        builtincall::ExpectUndefined("file_find_close", {});
        // After the close there is no search to continue, and the answer is the same empty text as
        // at the end of one.
        EXPECT_EQ(Text("file_find_next", {}), "");
    }
}

TEST_F(FileSystemTest, ANewSearchOrACloseForgetsTheLastOne) {
    WriteFile(Save("one.txt"), "");
    WriteFile(Save("two.txt"), "");
    const std::string first = Text("file_find_first", {"*.txt", 0});
    // The order in which a folder lists its files is not fixed, so either name may come first.
    EXPECT_TRUE(first == "one.txt" || first == "two.txt");
    // The first search still had one file to give. A new search without any match must drop it, or
    // the next call would return that leftover name.
    EXPECT_EQ(Text("file_find_first", {"*.none", 0}), "");
    EXPECT_EQ(Text("file_find_next", {}), "");
    // This time a name is left over when the search is closed, so the empty answer afterwards
    // comes from the close and not from reaching the end.
    EXPECT_NE(Text("file_find_first", {"*.txt", 0}), "");
    builtincall::ExpectUndefined("file_find_close", {});
    EXPECT_EQ(Text("file_find_next", {}), "");
}

TEST_F(FileSystemTest, AttributesTellReadOnlyHiddenFoldersAndPlainFiles) {
    WriteFile(Save("plain.txt"), "");
    WriteFile(Save("locked.txt"), "");
    ASSERT_EQ(::chmod(Save("locked.txt").c_str(), 0444), 0);
    WriteFile(Save(".secret"), "");
    WriteFile(Save(".locked"), "");
    ASSERT_EQ(::chmod(Save(".locked").c_str(), 0400), 0);
    WriteFile(InBundle("bundled.txt"), "");
    ASSERT_EQ(::mkdir(Save("folder").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(Save(".folder").c_str(), 0755), 0);
    // The result is a sum of bits: 32 for a plain file, 1 more when it is read-only and 2 more
    // when its name starts with a dot. So .locked, which is both, gives 32 + 1 + 2 = 35. A missing
    // file gives 0.
    const struct {
        const char* name;
        double bits;
    } cases[] = {
        {"plain.txt", 32}, {"locked.txt", 33}, {".secret", 34}, {".locked", 35},
        {"bundled.txt", 32}, {"missing.txt", 0},
        {"folder", 0},  // file_attributes looks for files, as file_exists does
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Real("file_attributes", {c.name, 0}), c.bits);
    }
    // File_GetAttributes takes a real path, not a game's name, and does see folders. Its last part
    // may be a mask: "locked.*" finds locked.txt. No match, or a path that ends in '/', gives 0.
    const struct {
        std::string path;
        int32_t bits;
    } paths[] = {
        {Save("folder"), kFileAttrDirectory},
        {Save(".folder"), kFileAttrDirectory | kFileAttrHidden},
        {Save("locked.*"), kFileAttrArchive | kFileAttrReadOnly},
        {Save("nothing*"), 0},
        {Save("missing"), 0},
        {Save(""), 0},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.path);
        EXPECT_EQ(File_GetAttributes(p.path.c_str()), p.bits);
    }
}

// ---------------------------------------------------------------------------
// File names

TEST_F(FileSystemTest, FileNamesSplitAtEitherSeparator) {
    WriteFile(Save("saved.txt"), "");
    WriteFile(InBundle("bundled.txt"), "");
    const std::string area = save_;
    // Both '/' and '\' split a name. filename_path ends in '/' whichever separator the text had,
    // while the part before it stays as given: "C:\a\b.txt" becomes "C:\a/". A bare name is looked
    // up: a file in the save area or the bundle gives that folder, a missing one gives "". The
    // extension starts at the last dot of the whole text, so "a.b/c" gives ".b/c".
    const struct {
        const char* text;
        std::string name, path, dir, drive, ext;
    } cases[] = {
        {"C:\\a\\b.txt", "b.txt", "C:\\a/", "C:\\a", "C:", ".txt"},
        {"/x/y/z.tar.gz", "z.tar.gz", "/x/y/", "/x/y", "", ".gz"},
        {"dir/sub\\", "", "dir/sub/", "dir/sub", "", ""},
        {"a.b/c", "c", "a.b/", "a.b", "", ".b/c"},
        {"saved.txt", "saved.txt", area + "/", area, "", ".txt"},
        {"bundled.txt", "bundled.txt", bundle_ + "/", bundle_, "", ".txt"},
        {"missing", "missing", "", "", "", ""},
        {"", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text("filename_name", {c.text}), c.name);
        EXPECT_EQ(Text("filename_path", {c.text}), c.path);
        EXPECT_EQ(Text("filename_dir", {c.text}), c.dir);
        EXPECT_EQ(Text("filename_drive", {c.text}), c.drive);
        EXPECT_EQ(Text("filename_ext", {c.text}), c.ext);
    }
    // The empty text among the cases is still a text, so it must not set off the null string
    // error.
    EXPECT_TRUE(g_fatals.empty());
}

TEST_F(FileSystemTest, FilenameChangeExtReplacesFromTheLastDot) {
    // Everything from the last dot on is replaced by the extension exactly as given, so "b.txt"
    // with "png" becomes "bpng". Only a path without any dot gets one added, and only if the
    // extension is not empty and brings none: "b" with "png" gives "b.png". Folder names are not
    // treated apart, so "a.b/c" is cut at the dot in "a.b".
    const struct {
        const char* path;
        const char* extension;
        const char* result;
    } cases[] = {
        {"b.txt", ".png", "b.png"}, {"b", "png", "b.png"},   {"b.txt", "png", "bpng"},
        {"b", ".png", "b.png"},     {"b", "", "b"},          {"b.txt", "", "b"},
        {"a.b/c", ".x", "a.x"},     {"dir/file", "ini", "dir/file.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " + " + c.extension);
        EXPECT_EQ(Text("filename_change_ext", {c.path, c.extension}), c.result);
    }
}

TEST_F(FileSystemTest, AMissingTextIsFatalOnlyForTheFolderNames) {
    const struct {
        const char* name;
        const char* fatal;  // null: none
    } cases[] = {
        {"filename_path", "null string passed to filename_path"},
        {"filename_dir", "null string passed to filename_dir"},
        {"filename_name", nullptr},
        {"filename_ext", nullptr},
        {"filename_drive", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_fatals.clear();
        // An undefined value carries no text, which is how a null string reaches these routines.
        // The routine is called directly with it as its one argument.
        ScriptValue undefined{};
        undefined.SetUndefined();
        ScriptValue result{};
        result.SetUndefined();
        builtincall::RoutineOf(c.name)(result, nullptr, nullptr, 1, &undefined);
        // The result is an empty string in every case, also after a fatal error, because the
        // recording handler lets the routine carry on.
        EXPECT_STREQ(result.GetStringText(), "");
        result.Free();
        if (c.fatal) {
            ASSERT_EQ(g_fatals.size(), 1u);
            // Looks for the words inside the message, so other text around them does not matter.
            EXPECT_NE(g_fatals[0].find(c.fatal), std::string::npos) << g_fatals[0];
        } else {
            EXPECT_TRUE(g_fatals.empty());
        }
        // Clears what this case's error left behind before the next case runs.
        Error_ResetState();
    }
}

// ---------------------------------------------------------------------------
// Environment and parameters

TEST_F(FileSystemTest, ParametersAreTheRunnersTokens) {
    // The program's own name is token 0 and is counted, so this line gives three. Quotes hold "two
    // words" together and are not part of the token.
    Runner_ParseCommandLine("runner \"two words\" third");
    EXPECT_EQ(Real("parameter_count", {}), 3);
    // Valid indexes are 0 to 2. Index 3 is just past the end, -1 lies before the start, and 1e12
    // does not fit into 32 bits; all of these give an empty text.
    const struct {
        double index;
        const char* text;
    } cases[] = {{0, "runner"}, {1, "two words"}, {2, "third"}, {3, ""}, {-1, ""}, {1e12, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Text("parameter_string", {c.index}), c.text);
    }
    // The tokens are global to the runner, so they are cleared for later tests too. With none
    // left, even index 0 gives an empty text.
    Runner_ClearArguments();
    EXPECT_EQ(Real("parameter_count", {}), 0);
    EXPECT_EQ(Text("parameter_string", {0}), "");
}

TEST_F(FileSystemTest, EnvironmentVariablesReadAsText) {
    // The two bytes c3 a9 are one letter in UTF-8 and must come back unchanged.
    ASSERT_EQ(::setenv("FS_BUILTINS_TEST_VALUE", "caf\xc3\xa9 au lait", 1), 0);
    ::unsetenv("FS_BUILTINS_TEST_UNSET");
    EXPECT_EQ(Text("environment_get_variable", {"FS_BUILTINS_TEST_VALUE"}), "caf\xc3\xa9 au lait");
    // An unset variable reads as an empty text, so a game cannot tell it from one set to nothing.
    EXPECT_EQ(Text("environment_get_variable", {"FS_BUILTINS_TEST_UNSET"}), "");
    EXPECT_EQ(Text("environment_get_variable", {""}), "");
    ::unsetenv("FS_BUILTINS_TEST_VALUE");
}

// ---------------------------------------------------------------------------
// Processes

TEST_F(FileSystemTest, ExecuteProgramRunsWithoutAShellAndWaitsWhenAsked) {
    // The script and its output lie in dir_, outside the save area: the program's name and
    // arguments are real paths here.
    const std::string out = dir_ + "/out.txt";
    const std::string marker = dir_ + "/marker";
    const std::string script = dir_ + "/args.sh";
    // Writes its arguments one per '|'; the file is complete before it is named.
    WriteFile(script, "#!/bin/sh\nsleep 0.2\nprintf '%s|' \"$@\" > " + out + ".part && mv " + out + ".part " + out +
                          "\n");
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    // Quoted tokens stay whole; a shell's ';' and '$' are plain arguments.
    EXPECT_EQ(Real("execute_program", {script, "\"a b\" c ; touch " + marker + " $HOME \"\"", 1}), 0);
    // Each argument is followed by '|', so the empty one at the end shows as the second bar of
    // "||". The script sleeps 0.2 seconds before writing, so a call that did not wait would find
    // no file yet.
    EXPECT_EQ(ReadFile(out), "a b|c|;|touch|" + marker + "|$HOME||");  // there at once: it was waited for
    EXPECT_FALSE(Exists(marker));
    EXPECT_EQ(Real("execute_program", {"true", "", 1}), 0);  // found on PATH
    EXPECT_EQ(console_.debug.text, "");
}

// Counts the message pumps a wait makes.
class CountingWindow : public IRunnerWindow {
public:
    bool PumpMessages() override {
        ++pumps;
        return true;
    }
    int pumps = 0;
};

TEST_F(FileSystemTest, AWaitedProgramKeepsTheWindowsMessagesFlowing) {
    Thread_MarkMainThread();
    CountingWindow window;
    // The window lives on this function's stack, so the earlier one is put back before any check
    // can end the test.
    IRunnerWindow* previous = RunnerHost_SetWindow(&window);
    EXPECT_EQ(Real("execute_program", {"/bin/sleep", "0.3", 1}), 0);
    RunnerHost_SetWindow(previous);
    // How often a wait of 0.3 seconds pumps depends on timing; one pump is enough to show that it
    // does.
    EXPECT_GE(window.pumps, 1);
    EXPECT_EQ(console_.debug.text, "");
}

TEST_F(FileSystemTest, AProgramThatCannotStartIsReported) {
    // The last program exists and would succeed, so its failure can only come from the argument,
    // which is one character longer than kCommandLineTokenMax.
    const struct {
        std::string program;
        std::string arguments;
    } cases[] = {
        {dir_ + "/no_such_program", ""},
        {"no_such_program_on_the_path_either", "x"},
        {"", ""},
        {"/bin/true", std::string(kCommandLineTokenMax + 1, 'x')},  // a token too long is refused, not cut
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        console_.debug.text.clear();
        EXPECT_EQ(Real("execute_program", {c.program, c.arguments, 1}), -1);
        // The message names the program without its arguments. For an empty program it ends right
        // after the space.
        EXPECT_EQ(console_.debug.text, "Cannot execute " + c.program + "\n");
    }
}

// True once the process is gone from the process table (a zombie is not).
bool Gone(pid_t pid) {
    // An ended child keeps its /proc entry until its parent collects it, so the entry's absence
    // shows that the child was reaped and not merely that it ended.
    return !Exists("/proc/" + std::to_string(pid));
}

TEST_F(FileSystemTest, UnwaitedChildrenAreReaped) {
    const std::string out = dir_ + "/done";
    pid_t pid = 0;
    // Started through Process_Spawn because execute_program does not hand out the process id. The
    // false means that the call does not wait.
    ASSERT_TRUE(Process_Spawn(("/bin/sh -c \"echo done > " + out + "\"").c_str(), false, &pid));
    ASSERT_GT(pid, 0);
    // Nothing in this test waits for the child, so the entry goes only if the engine collects it.
    EXPECT_TRUE(Eventually([&] { return Gone(pid); }));
    EXPECT_EQ(ReadFile(out), "done\n");
    // Without waiting, 0 says only that the program was started.
    EXPECT_EQ(Real("execute_program", {"/bin/true", "", 0}), 0);
    EXPECT_EQ(console_.debug.text, "");
}

// Runs the test body with a stand-in opener first on PATH.
class ExecuteShellTest : public FileSystemTest {
protected:
    // The base SetUp goes first because it makes dir_. The folder for the opener starts empty;
    // each test fills it and sets PATH as it needs.
    void SetUp() override {
        FileSystemTest::SetUp();
        const char* path = std::getenv("PATH");
        // getenv gives null for an unset variable, and a string cannot be built from null.
        oldPath_ = path ? path : "";
        bin_ = dir_ + "/bin";
        ASSERT_EQ(::mkdir(bin_.c_str(), 0755), 0);
    }
    void TearDown() override {
        ::setenv("PATH", oldPath_.c_str(), 1);
        FileSystemTest::TearDown();
    }
    std::string oldPath_, bin_;
};

TEST_F(ExecuteShellTest, TheNameGoesToTheOpenerAsOneArgument) {
    const std::string out = dir_ + "/opened";
    WriteFile(bin_ + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > " + out + ".part && mv " + out +
                                      ".part " + out + "\n");
    ASSERT_EQ(::chmod((bin_ + "/xdg-open").c_str(), 0755), 0);
    ASSERT_EQ(::setenv("PATH", (bin_ + ":" + oldPath_).c_str(), 1), 0);
    // A shell would split this name at the spaces and the ';' and run $(id). Arriving in one piece
    // shows that no shell had a hand in it.
    const std::string name = "my file; rm -rf \"x\" $(id)";
    EXPECT_EQ(Real("execute_shell", {name, "--ignored arguments"}), 0);
    // execute_shell returns without waiting for the opener, so the test polls for its output.
    EXPECT_TRUE(Eventually([&] { return Exists(out); }));
    // The count of 1 also shows that the second argument of execute_shell is not passed on.
    EXPECT_EQ(ReadFile(out), "1\n" + name + "\n");
    EXPECT_EQ(Real("execute_shell", {"", ""}), 0);  // nothing to open: nothing done
    EXPECT_EQ(console_.debug.text, "");
}

TEST_F(ExecuteShellTest, WithoutAnOpenerItFails) {
    // PATH now holds only the empty folder, so an opener installed on the machine is not found
    // either.
    ASSERT_EQ(::setenv("PATH", bin_.c_str(), 1), 0);
    EXPECT_EQ(Real("execute_shell", {"page.html", ""}), -1);
    EXPECT_EQ(console_.debug.text, "Cannot execute page.html\n");
}

// ---------------------------------------------------------------------------
// CSV files

class LoadCsvTest : public FileSystemTest {
protected:
    // Grids left from earlier tests are dropped first. Then the CSV reader gets its two ends:
    // where files are read from and what the cells are written into.
    void SetUp() override {
        FileSystemTest::SetUp();
        DataStructures_DestroyAll();
        DsGrid_InstallCsvTarget();
        CSV_SetFileSource(&kSource);
    }
    // Both ends are unhooked before the grids and the fixture's paths go away.
    void TearDown() override {
        CSV_SetFileSource(nullptr);
        CSV_SetGridTarget(nullptr);
        DataStructures_DestroyAll();
        FileSystemTest::TearDown();
    }
    // Static, because the CSV reader is given its address and not a copy made here. The four
    // functions are, in order, exists and read for the save area, then the same for the bundle.
    static inline const CsvFileSource kSource{LoadSave_SaveFileExists, LoadSave_ReadSaveFile,
                                              LoadSave_BundleFileExists, LoadSave_ReadBundleFile};
};

std::string Cell(int grid, int x, int y) {
    const CDS_Grid2D* g = DsGrid_Find(grid);
    const ScriptValue* v = g ? g->Cell(x, y) : nullptr;
    return v && v->GetStringText() ? v->GetStringText() : "<none>";
}

TEST_F(LoadCsvTest, AFileBecomesAGridTheSaveAreaFirst) {
    WriteFile(InBundle("table.csv"), "a,b\nc,d");
    WriteFile(InBundle("both.csv"), "bundle");
    WriteFile(Save("both.csv"), "save,x");
    // The result is the new grid's id, and 0 can be a valid one; only a negative result means
    // failure.
    const double grid = Real("load_csv", {"table.csv"});
    ASSERT_GE(grid, 0);
    const CDS_Grid2D* g = DsGrid_Find(static_cast<int>(grid));
    ASSERT_NE(g, nullptr);
    // "a,b\nc,d" makes two columns and two rows. The last row counts although no line end follows
    // it.
    EXPECT_EQ(g->Width(), 2);
    EXPECT_EQ(g->Height(), 2);
    EXPECT_EQ(Cell(int(grid), 0, 0), "a");
    EXPECT_EQ(Cell(int(grid), 1, 1), "d");
    const double other = Real("load_csv", {"both.csv"});
    ASSERT_GE(other, 0);
    EXPECT_EQ(Cell(int(other), 0, 0), "save");
    EXPECT_EQ(Real("load_csv", {"missing.csv"}), -1);
}

TEST_F(LoadCsvTest, ANameMustBeAString) {
    // A number gives -1 like a missing file, but also an error text on the console's output. It is
    // not a fatal error, so the game keeps running.
    const double result = Real("load_csv", {3});
    EXPECT_EQ(result, -1);
    EXPECT_NE(console_.output.text.find("load_csv - parameter should be a filename"), std::string::npos)
        << console_.output.text;
    EXPECT_TRUE(g_fatals.empty());
}

// ---------------------------------------------------------------------------
// Archives

struct Entry {
    std::string name;
    std::string data;
};

// A zip archive of the entries (deflated), names as given.
::testing::AssertionResult MakeZip(const std::string& path, const std::vector<Entry>& entries) {
    int error = 0;
    // ZIP_TRUNCATE starts from an empty archive even when the file exists, which lets a test build
    // the same path again in a loop.
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return ::testing::AssertionFailure() << "zip_open " << error;
    for (const Entry& e : entries) {
        zip_int64_t index = -1;
        if (!e.name.empty() && e.name.back() == '/') {
            // With ZIP_FL_ENC_RAW libzip stores the name's bytes without interpreting their
            // encoding.
            index = zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_RAW);
        } else {
            // The final 0 leaves the buffer with the caller. libzip reads it only when the archive
            // is closed, so the entries must live until zip_close returns.
            zip_source_t* source = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
            index = source ? zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_RAW) : -1;
            // Adding the file hands the source over to the archive only on success; after a
            // failure it still has to be freed here.
            if (index < 0 && source) zip_source_free(source);
            if (index >= 0) zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        }
        if (index < 0) {
            // Drops the archive without writing it, so a half-built one never reaches the disk.
            zip_discard(archive);
            return ::testing::AssertionFailure() << "add " << e.name;
        }
    }
    if (zip_close(archive) != 0) return ::testing::AssertionFailure() << "zip_close " << path;
    return ::testing::AssertionSuccess();
}

// Rewrites the declared (uncompressed) size of the entry `name` in its local
// and central headers, as a hostile archive would.
::testing::AssertionResult DeclareSize(const std::string& path, const std::string& name, uint32_t size) {
    std::string bytes = ReadFile(path);
    int patched = 0;
    // Writes the size low byte first, as zip headers store numbers: (1 << 20) + 1 becomes 01 00 10
    // 00.
    auto put = [&](size_t at) {
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
        ++patched;
    };
    // Reads two bytes, low byte first. The casts matter: where char is signed, a byte of 80 or
    // more would otherwise widen to a huge value.
    auto u16 = [&](size_t at) {
        return size_t(static_cast<unsigned char>(bytes[at])) | size_t(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    // 46 is the fixed length of a central header, the longer of the two, so every offset used
    // below stays inside the file. A local header has its size at 22, the name's length at 26 and
    // the name at 30; a central one has them at 24, 28 and 46. Checking the length keeps out an
    // entry whose name only begins with the one wanted.
    for (size_t at = 0; at + 46 <= bytes.size(); ++at) {
        if (bytes.compare(at, 4, "PK\x03\x04") == 0 && bytes.compare(at + 30, name.size(), name) == 0 &&
            u16(at + 26) == name.size())
            put(at + 22);
        if (bytes.compare(at, 4, "PK\x01\x02") == 0 && bytes.compare(at + 46, name.size(), name) == 0 &&
            u16(at + 28) == name.size())
            put(at + 24);
    }
    // One local and one central header must have been found. Any other number means a missing
    // entry or a chance match in the data, and the file is then left unwritten.
    if (patched != 2) return ::testing::AssertionFailure() << "headers patched: " << patched;
    WriteFile(path, bytes);
    return ::testing::AssertionSuccess();
}

long PeakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // This is the highest use so far, in kilobytes on Linux, and it never falls. The difference
    // between two readings therefore shows only growth beyond the earlier peak.
    return usage.ru_maxrss;
}

TEST_F(FileSystemTest, ZipUnzipWritesFilesSkipsFoldersAndCountsEveryEntry) {
    ASSERT_TRUE(MakeZip(InBundle("pack.zip"), {{"docs/", ""}, {"docs/readme.txt", "read me"}, {"top.bin", "top"}}));
    // The folder entry adds to the count of 3 although it writes no file itself. The docs folder
    // is there because readme.txt needs it.
    EXPECT_EQ(Real("zip_unzip", {"pack.zip", "unpacked"}), 3);
    EXPECT_EQ(ReadFile(Save("unpacked/docs/readme.txt")), "read me");
    EXPECT_EQ(ReadFile(Save("unpacked/top.bin")), "top");
    EXPECT_EQ(console_.debug.text, "");
    // A copy in the save area is read before the bundle's.
    ASSERT_TRUE(MakeZip(Save("pack.zip"), {{"saved.txt", "from the save area"}}));
    // An empty destination unpacks straight into the save area. The 1 shows that the bundle's
    // archive of three entries was not the one read.
    EXPECT_EQ(Real("zip_unzip", {"pack.zip", ""}), 1);
    EXPECT_EQ(ReadFile(Save("saved.txt")), "from the save area");
}

TEST_F(FileSystemTest, ZipUnzipNeverWritesOutsideItsFolder) {
    // From "out", the first and fourth names climb to the save area and the second to dir_. The
    // third is absolute and must not be written to /tmp, nor to out/tmp with its leading '/'
    // dropped. good.txt comes last, to show that a refused entry does not stop the rest.
    ASSERT_TRUE(MakeZip(Save("evil.zip"), {{"../escape.txt", "x"},
                                           {"../../escape.txt", "x"},
                                           {"/tmp/fs_builtins_absolute.txt", "x"},
                                           {"a/../../escape.txt", "x"},
                                           {"good.txt", "fine"}}));
    // Refused entries are counted too, so the result does not tell how many files were written.
    EXPECT_EQ(Real("zip_unzip", {"evil.zip", "out"}), 5);
    EXPECT_EQ(ReadFile(Save("out/good.txt")), "fine");
    EXPECT_FALSE(Exists(Save("escape.txt")));
    EXPECT_FALSE(Exists(dir_ + "/escape.txt"));
    EXPECT_FALSE(Exists("/tmp/fs_builtins_absolute.txt"));
    EXPECT_FALSE(Exists(Save("out/tmp")));
}

TEST_F(FileSystemTest, ZipUnzipOfAMissingArchiveSaysSo) {
    EXPECT_EQ(Real("zip_unzip", {"missing.zip", "out"}), 0);
    // When neither place has the archive, the message names the path in the save area.
    EXPECT_EQ(console_.debug.text, "Unable to open " + Save("missing.zip") + " for decompression\n");
    EXPECT_FALSE(Exists(Save("out")));
}

TEST_F(FileSystemTest, AnEntryThatLiesAboutItsSizeIsNeitherAllocatedNorWritten) {
    // A megabyte of zeros deflates to a few hundred bytes; each entry then
    // claims a size its data does not have.
    const std::string zeros(1 << 20, '\0');
    // The real size is 1048576 bytes. The first case would show in memory use if the declared size
    // were allocated. The second is only one byte off, so it shows only by noticing that the data
    // ends early.
    const struct {
        const char* title;
        uint32_t declared;
    } cases[] = {
        {"nearly 4 GB", 0xFFFFFFF0u},
        {"one byte more than there is", (1u << 20) + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string archive = Save("lying.zip");
        ASSERT_TRUE(MakeZip(archive, {{"big.bin", zeros}, {"after.txt", "after"}}));
        ASSERT_TRUE(DeclareSize(archive, "big.bin", c.declared));
        console_.debug.text.clear();
        // Taken after the archive has been built, so the memory used for that is already part of
        // the peak.
        const long before = PeakKilobytes();
        // The underflow message goes to standard output and not to the engine's console, so it
        // needs a capture of its own.
        testing::internal::CaptureStdout();
        EXPECT_EQ(Real("zip_unzip", {"lying.zip", "out"}), 2);
        const std::string printed = testing::internal::GetCapturedStdout();
        // 256 MB leaves plenty of room for the megabyte of real data and lies far below the 4 GB
        // declared in the first case.
        EXPECT_LT(PeakKilobytes() - before, 256 * 1024);  // never the declared size
        EXPECT_FALSE(Exists(Save("out/big.bin")));
        // The bad entry is dropped alone; the one after it is still unpacked.
        EXPECT_EQ(ReadFile(Save("out/after.txt")), "after");
        EXPECT_EQ(console_.debug.text, "UNZIP: Failed to write compressed file entry :o\n");
        EXPECT_EQ(printed, "read underflow detected\n");
        // The next case must find no "out" folder, or the after.txt of this one would satisfy its
        // check.
        ASSERT_EQ(::system(("rm -rf '" + Save("out") + "'").c_str()), 0);
    }
}

// ---------------------------------------------------------------------------
// Start-up's move of flattened names

TEST_F(FileSystemTest, ExpandAtPathMovesOneFileIntoTheFoldersItsNameSpells) {
    WriteFile(save_ + "/a@b@c.txt", "moved");
    WriteFile(save_ + "/plain.txt", "stays");
    ASSERT_EQ(::mkdir((save_ + "/x@y").c_str(), 0755), 0);
    WriteFile(save_ + "/taken@f.txt", "new");
    ASSERT_EQ(::mkdir((save_ + "/taken").c_str(), 0755), 0);
    WriteFile(save_ + "/taken/f.txt", "old");
    const struct {
        std::string name;
        bool moved;
    } cases[] = {
        {save_ + "/a@b@c.txt", true}, {save_ + "/plain.txt", false},  {save_ + "/x@y", false},
        {save_ + "/taken@f.txt", false}, {save_ + "/missing@z", false}, {save_ + "/..@up.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(File_ExpandAtPath(c.name.c_str()), c.moved);
    }
    EXPECT_EQ(ReadFile(save_ + "/a/b/c.txt"), "moved");
    // The flattened name is gone, so the file was moved and not copied.
    EXPECT_FALSE(Exists(save_ + "/a@b@c.txt"));
    EXPECT_EQ(ReadFile(save_ + "/plain.txt"), "stays");
    // With the target taken, both files keep their bytes: the old one is not replaced and the new
    // one stays under its flattened name.
    EXPECT_EQ(ReadFile(save_ + "/taken/f.txt"), "old");
    EXPECT_EQ(ReadFile(save_ + "/taken@f.txt"), "new");
}

}  // namespace file_system_builtins
