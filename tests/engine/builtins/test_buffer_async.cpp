// Asynchronous buffer saves and loads: requests made by single calls and by
// groups, the files they write into and read from the save area and the
// bundle, the save/load event and its map, the runtime errors of misuse, the
// use counts of pending loads and the group options.
#include "engine/builtins/BufferAsync.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/Console.h"
#include "engine/code/RunState.h"
#include "engine/function/DsMap.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/io/SaveAreaFile.h"
#include "engine/io/StringFilterList.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/room/EventObjectLists.h"
#include "engine/runner/Events.h"
#include "engine/system/AsyncEvents.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/function/DsMapTestValues.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/system/AsyncTestSupport.h"

namespace test_buffer_async {

using builtincall::Call;
using builtincall::Real;

// What one save/load event saw.
struct Seen {
    // The map's id as read while the event ran. It stays a plain number, because the map itself
    // can no longer be looked up once the walk has returned.
    int32_t map;
    double id, status, error;
};
// One entry for each save/load event, in the order the events ran. It outlives a single test, so
// SetUp clears it, and tests that make several requests clear it again before expecting a size of
// 1.
std::vector<Seen> g_seen;

using dsmapvalues::MapReal;

// Copies the values out during the event, the time when the load map can be read. A test that
// looked them up after Async_ProcessRequests would find no map under that id.
void OnSaveLoad(CInstance*, CInstance*) {
    const int32_t map = Async_LoadMap();
    g_seen.push_back({map, MapReal(map, "id"), MapReal(map, "status"), MapReal(map, "error")});
}
const ScriptTableEntry kRows[] = {{"save_load", nullptr, OnSaveLoad}};

// These are references, so they show the folders that mapped_.Use sets up in SetUp. File names are
// appended directly, as in g_save + "default/slot.dat", so both strings have to end in a slash.
std::string& g_game = filetest::MappedFolders::game;
std::string& g_save = filetest::MappedFolders::save;

// At each commit of a save, which of the watched files already exist; a
// commit whose number is g_failCommit fails.
std::vector<std::string> g_watched;
// One string for each commit, holding the names of the watched files that were present just before
// it, each followed by a space. An empty string means that none existed yet.
std::vector<std::string> g_existing;
int g_commits = 0;
// Compared with a count that starts at 1, so -1 matches no commit and lets them all through.
int g_failCommit = -1;
// Takes its snapshot before the commit goes ahead, so a file does not show up in its own entry.
// Names come out in g_watched order, not in the order of writing: with a, b and c watched and c
// and b written, the string is "b.dat c.dat ".
bool BeforeCommit() {
    std::string present;
    for (const std::string& path : g_watched)
        if (filetest::Exists(path)) present += path.substr(path.rfind('/') + 1) + " ";
    g_existing.push_back(present);
    // The count goes up before the comparison, so the first commit is number 1. Returning false
    // makes that one commit fail, and the count moves on, so later commits pass.
    return ++g_commits != g_failCommit;
}

class BufferAsyncTest : public consoletest::QuietErrorsTest {
protected:
    // Each test starts from empty recordings and freshly registered built-ins. The previous
    // console and hook are kept here so that TearDown can put them back.
    void SetUp() override {
        QuietErrorsTest::SetUp();
        ASSERT_TRUE(folder_.Made());
        ASSERT_TRUE(mapped_.Use(folder_.Path(), false, true));
        oldDebug_ = Console_SetDebug(&debug_);
        oldHook_ = LoadSave_SetBeforeCommitHook(BeforeCommit);
        // The recordings are namespace globals, not members of the fixture, so a new fixture
        // object does not reset them. A g_failCommit left over from an earlier test would make a
        // save fail here.
        g_watched.clear();
        g_existing.clear();
        g_commits = 0;
        g_failCommit = -1;

        g_seen.clear();
        listener_.Begin(kRows, 1, {kAsyncEventSaveLoad});
        Buffer_Manager_Init();
        Function_BufferAsync_Init();
    }
    // The order matters: the open group and the queued requests refer to buffers and hold use
    // counts on them, so they are dropped while the buffers still exist. The function table, the
    // listener and the saved globals follow, and the mapped folders are restored after the hook
    // that looks into them is out of place.
    void TearDown() override {
        Buffer_AsyncReset();
        Async_FreeRequests();
        Buffer_FreeAll();
        Function_FreeTable();
        listener_.End();
        LoadSave_SetBeforeCommitHook(oldHook_);
        Console_SetDebug(oldDebug_);
        mapped_.Restore();
        QuietErrorsTest::TearDown();
    }

    // A buffer of the kind holding bytes first, first + 1, ...
    static int32_t Filled(int32_t size, int32_t kind, uint8_t first) {
        const int32_t id = Buffer_Create(size, kind, 1);
        IBuffer* b = Buffer_Get(id);
        // Writes straight into the buffer's memory rather than through a buffer call. Values wrap
        // at 256, so a first of 0xFF would be followed by 0x00.
        for (int32_t i = 0; i < size; ++i) b->data[i] = static_cast<uint8_t>(first + i);
        return id;
    }
    // The file contents expected from a buffer made by Filled with the same first value:
    // Bytes(0x14, 4) is what Filled(16, kind, 0x10) holds from offset 4. An n of 0 gives an empty
    // string, which stands for an empty file.
    static std::string Bytes(uint8_t first, int32_t n) {
        std::string s;
        for (int32_t i = 0; i < n; ++i) s.push_back(static_cast<char>(first + i));
        return s;
    }
    // Makes the missing folders first, since opening an output stream does not create them. The
    // path must contain a slash. The stream is a temporary, so the file is closed and complete
    // when the call returns.
    static void Write(const std::string& path, const std::string& bytes) {
        const size_t slash = path.rfind('/');
        std::filesystem::create_directories(path.substr(0, slash));
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Searches everything collected so far, not just the latest error. A test that checks several
    // errors in turn must clear fatalErrors in between, or an earlier message could satisfy a
    // later check.
    bool SawFatal(const std::string& text) const {
        for (const std::string& e : fatalErrors)
            if (e.find(text) != std::string::npos) return true;
        return false;
    }

    // Declared before mapped_, so it is destroyed after it, and the folder on disk outlasts the
    // object that maps it.
    filetest::TempFolder folder_{"buffer_async"};
    consoletest::CaptureConsole debug_;
    filetest::MappedFolders mapped_;
    tagIConsole* oldDebug_ = nullptr;
    SaveWriteStepHook oldHook_ = nullptr;
    asynctest::AsyncListener listener_;
};

TEST_F(BufferAsyncTest, TheFiveNamesCarryTheRoutines) {
    EXPECT_EQ(builtincall::RoutineOf("buffer_save_async"), &F_BufferSaveAsync);
    EXPECT_EQ(builtincall::RoutineOf("buffer_load_async"), &F_BufferLoadAsync);
    EXPECT_EQ(builtincall::RoutineOf("buffer_async_group_begin"), &F_BufferAsyncGroupBegin);
    EXPECT_EQ(builtincall::RoutineOf("buffer_async_group_end"), &F_BufferAsyncGroupEnd);
    EXPECT_EQ(builtincall::RoutineOf("buffer_async_group_option"), &F_BufferAsyncGroupOption);
}

TEST_F(BufferAsyncTest, AnUngroupedSaveWritesIntoDefaultAtTheNextWalkAndAnswersWithItsId) {
    const int32_t b = Filled(16, kBufferFixed, 0x40);
    // Has to be read before the save, because the request takes the next id as its own.
    const int32_t expectedId = Async_NextRequestId();
    const double id = Real("buffer_save_async", {b, "slot.dat", 0, 16});
    EXPECT_EQ(id, expectedId);
    Buffer_Get(b)->data[0] = 0;  // the bytes were copied at the call
    const std::string file = g_save + "default/slot.dat";
    // The call has only queued the work: there is no file and no event until the requests are
    // processed.
    EXPECT_FALSE(filetest::Exists(file));
    EXPECT_TRUE(g_seen.empty());
    Async_ProcessRequests();
    // The first byte is still 0x40 although the buffer now holds 0 there, which shows that the
    // request wrote its own copy.
    EXPECT_EQ(filetest::ReadFile(file), Bytes(0x40, 16));
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].id, id);
    EXPECT_EQ(g_seen[0].status, 1.0);
    EXPECT_EQ(g_seen[0].error, 0.0);
    // The event's map is gone after the walk, so a handler that needs its values later has to copy
    // them, as OnSaveLoad does.
    EXPECT_EQ(DsMap_Get(g_seen[0].map), nullptr);
    EXPECT_EQ(Async_RequestCount(), 0);
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(BufferAsyncTest, ThreeSavesOfAGroupAreOneRequestAndOneEventWrittenLastCallFirst) {
    const int32_t b = Filled(8, kBufferGrow, 1);
    Call("buffer_async_group_begin", {"slots"});
    EXPECT_STREQ(Buffer_AsyncGroupName(), "slots");
    for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
        g_watched.push_back(g_save + "slots/" + name);
        // Inside a group a call has no id of its own and answers -1. The id that the event will
        // carry comes from buffer_async_group_end.
        EXPECT_EQ(Real("buffer_save_async", {b, name, 0, 4}), -1.0) << name;
    }
    EXPECT_EQ(Async_RequestCount(), 0);
    const double id = Real("buffer_async_group_end", {});
    EXPECT_GE(id, 0.0);
    EXPECT_EQ(Buffer_AsyncGroupName(), nullptr);
    EXPECT_EQ(Async_RequestCount(), 1);
    Async_ProcessRequests();
    // Before the first commit nothing exists, before the second there is c.dat, and before the
    // third there are b.dat and c.dat. The files were therefore written c, b, a, the reverse of
    // the calls.
    EXPECT_EQ(g_existing, (std::vector<std::string>{"", "c.dat ", "b.dat c.dat "}));
    for (const std::string& path : g_watched) EXPECT_EQ(filetest::ReadFile(path), Bytes(1, 4)) << path;
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].id, id);
    EXPECT_EQ(g_seen[0].status, 1.0);
}

TEST_F(BufferAsyncTest, AFailedFileSetsStatusZeroAndTheOthersAreStillWritten) {
    const int32_t b = Filled(4, kBufferFixed, 9);
    Call("buffer_async_group_begin", {"g"});
    for (const char* name : {"one", "two", "three"}) Call("buffer_save_async", {b, name, 0, 4});
    // Commits run in reverse call order: "three" is number 1, "two" is number 2 and "one" is
    // number 3. The file written after the failure shows that the group carries on past it.
    g_failCommit = 2;  // "two" fails
    Call("buffer_async_group_end", {});
    Async_ProcessRequests();
    EXPECT_TRUE(filetest::Exists(g_save + "g/one"));
    EXPECT_FALSE(filetest::Exists(g_save + "g/two"));
    EXPECT_TRUE(filetest::Exists(g_save + "g/three"));
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].status, 0.0);
    // A failure shows in the status alone; the error value stays 0, so a handler cannot tell
    // failure from success by it.
    EXPECT_EQ(g_seen[0].error, 0.0);
    // A name that leaves the save area is refused: status 0, nothing written outside.
    g_seen.clear();
    // From default/ inside the save root, two steps up lead to the folder that holds the root,
    // which is where the check below looks. The commit count has already gone past 2, so the hook
    // is not what stops this save.
    Call("buffer_save_async", {b, "../../outside.dat", 0, 4});
    Async_ProcessRequests();
    EXPECT_FALSE(filetest::Exists(folder_.Path() + "/outside.dat"));
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].status, 0.0);
}

// With the save area inside the current folder, a saved file lands once in
// the save area (never in a copy of its path below it) and a load finds it.
TEST_F(BufferAsyncTest, ASaveAreaInsideTheCurrentFolderGetsTheFileWhereTheLoadLooks) {
    ASSERT_EQ(::chdir(folder_.Path().c_str()), 0);
    const int32_t b = Filled(4, kBufferFixed, 'w');
    Call("buffer_save_async", {b, "nested.bin", 0, 4});
    Async_ProcessRequests();
    EXPECT_EQ(filetest::ReadFile(g_save + "default/nested.bin"), "wxyz");
    const int32_t into = Buffer_Create(4, kBufferFixed, 1);
    // A size of -1 asks for the whole file, here 4 bytes into a buffer of 4. The name is the same
    // as for the save, since both use the default folder when no group is open.
    Call("buffer_load_async", {into, "nested.bin", 0, -1});
    Async_ProcessRequests();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(into)->data), 4), "wxyz");
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].status, 1.0);
    EXPECT_EQ(g_seen[1].status, 1.0);
}

TEST_F(BufferAsyncTest, SaveRangesAreClampedIntoTheBuffer) {
    struct Case {
        int32_t offset, size;
        uint8_t first;
        int32_t bytes;
    };
    // A negative offset becomes 0 and the size is cut to what is left: {-5, 100} saves all 16
    // bytes, and {10, 100} saves 16 - 10 = 6 bytes starting with 0x1A. An offset at or past the
    // end, or a size of 0 or less, still writes a file, but an empty one, and the status is 1.
    const Case cases[] = {
        {0, 16, 0x10, 16}, {4, 4, 0x14, 4}, {-5, 100, 0x10, 16}, {10, 100, 0x1A, 6},
        {16, 4, 0, 0},     {40, 4, 0, 0},   {0, -1, 0, 0},       {3, 0, 0, 0},
    };
    const int32_t b = Filled(16, kBufferFixed, 0x10);
    for (const Case& c : cases) {
        g_seen.clear();
        // The same name is used for each case, so a save must replace the old contents entirely.
        // The first empty case comes right after one that left 6 bytes in the file.
        Call("buffer_save_async", {b, "range.bin", c.offset, c.size});
        Async_ProcessRequests();
        EXPECT_EQ(filetest::ReadFile(g_save + "default/range.bin"), Bytes(c.first, c.bytes))
            << c.offset << " " << c.size;
        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(g_seen[0].status, 1.0);
    }
}

TEST_F(BufferAsyncTest, ALoadGrowsAnEmptyGrowBufferAndHoldsItUntilTheEvent) {
    Write(g_save + "default/lang.txt", "hello, world");
    const int32_t b = Buffer_Create(0, kBufferGrow, 1);
    const double id = Real("buffer_load_async", {b, "lang.txt", 0, -1});
    EXPECT_GE(id, 0.0);
    // The load takes its hold on the buffer at the call, not when the file is read, so the buffer
    // cannot be deleted while the request waits.
    EXPECT_EQ(Buffer_Get(b)->useCount, 1);
    Call("buffer_delete", {b});
    ASSERT_EQ(fatalErrors.size(), 1u);
    EXPECT_TRUE(SawFatal("Cannot delete buffer, it's in use by 1 others"));
    ASSERT_NE(Buffer_Get(b), nullptr);
    Async_ProcessRequests();
    IBuffer* buffer = Buffer_Get(b);
    // The buffer began with 0 bytes and now has exactly the 12 of the text. The pointer is fetched
    // again by id after the walk, and the data is read through it, since growing may move the
    // memory.
    ASSERT_EQ(buffer->size, 12);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer->data), 12), "hello, world");
    EXPECT_EQ(buffer->useCount, 0);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].id, id);
    EXPECT_EQ(g_seen[0].status, 1.0);
    // With the count back at 0 the same call succeeds. The error list still has the single entry
    // from the refused attempt.
    Call("buffer_delete", {b});
    EXPECT_EQ(Buffer_Get(b), nullptr);
    EXPECT_EQ(fatalErrors.size(), 1u);
}

TEST_F(BufferAsyncTest, LoadsLookInTheGroupFolderThenUnderThePlainName) {
    struct Case {
        const char* what;
        const char* saveFile;    // below the save root, or null
        const char* bundleFile;  // below the game folder, or null
        std::string expected;    // the first bytes of the buffer after the walk
        double status;
    };
    // The first row puts a file in both places and expects the group folder to win over the plain
    // name. The third does the same with the plain name and expects the save area to win over the
    // bundle. The last finds nothing, so the buffer keeps its initial zeros and the status is 0.
    const Case cases[] = {
        {"group folder in the save area", "default/f.bin", "f.bin", "SAVE", 1.0},
        {"group folder in the bundle", nullptr, "default/f.bin", "BNDL", 1.0},
        {"plain name in the save area before the bundle", "f.bin", "f.bin", "SAVE", 1.0},
        {"plain name in the bundle", nullptr, "f.bin", "BNDL", 1.0},
        {"nowhere", nullptr, nullptr, std::string(4, '\0'), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case wrote, or its files would be found here and hide a lookup
        // that went to the wrong place.
        std::filesystem::remove_all(g_save);
        std::filesystem::remove_all(g_game + "default");
        std::filesystem::remove(g_game + "f.bin");
        if (c.saveFile) Write(g_save + c.saveFile, "SAVE");
        if (c.bundleFile) Write(g_game + c.bundleFile, "BNDL");
        const int32_t b = Buffer_Create(4, kBufferFixed, 1);
        g_seen.clear();
        Call("buffer_load_async", {b, "f.bin", 0, -1});
        Async_ProcessRequests();
        EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(b)->data), 4), c.expected);
        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(g_seen[0].status, c.status);
        Buffer_Free(b);
    }
}

TEST_F(BufferAsyncTest, ALoadTakesTheItemsSizeAndOffset) {
    Write(g_save + "default/d.bin", "abcdefgh");
    const int32_t b = Filled(8, kBufferFixed, '0');
    Call("buffer_load_async", {b, "d.bin", 2, 3});
    Async_ProcessRequests();
    // The offset counts in the buffer, not in the file. The buffer held "01234567"; the file's
    // first 3 bytes, "abc", land at positions 2 to 4, and the bytes around them are untouched.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(b)->data), 8), "01abc567");
}

TEST_F(BufferAsyncTest, ASaveThenALoadInOneGroupRaisesTheMixingErrorAndKeepsOnlyTheSave) {
    const int32_t saved = Filled(4, kBufferFixed, 7);
    const int32_t loaded = Buffer_Create(4, kBufferFixed, 1);
    Call("buffer_async_group_begin", {"mixed"});
    EXPECT_EQ(Real("buffer_save_async", {saved, "s.bin", 0, 4}), -1.0);
    EXPECT_EQ(Real("buffer_load_async", {loaded, "s.bin", 0, 4}), -1.0);
    ASSERT_EQ(fatalErrors.size(), 1u);
    EXPECT_TRUE(SawFatal("mixing async save and loads in the same group"));
    // The refused load left no hold behind, so the buffer can be deleted at once. The group stays
    // open with its save, and ending it still gives a valid id.
    EXPECT_EQ(Buffer_Get(loaded)->useCount, 0);
    EXPECT_GE(Real("buffer_async_group_end", {}), 0.0);
    Async_ProcessRequests();
    EXPECT_EQ(filetest::ReadFile(g_save + "mixed/s.bin"), Bytes(7, 4));
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].status, 1.0);
}

TEST_F(BufferAsyncTest, ASaveAfterALoadStillQueuesButTheGroupMakesTheLoad) {
    Write(g_save + "mixed/l.bin", "LOAD");
    const int32_t saved = Filled(4, kBufferFixed, 7);
    const int32_t loaded = Buffer_Create(4, kBufferFixed, 1);
    Call("buffer_async_group_begin", {"mixed"});
    Call("buffer_load_async", {loaded, "l.bin", 0, -1});
    Call("buffer_save_async", {saved, "s.bin", 0, 4});
    EXPECT_TRUE(SawFatal("mixing async save and loads in the same group"));
    Call("buffer_async_group_end", {});
    Async_ProcessRequests();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(loaded)->data), 4), "LOAD");
    // In both mixing orders the group does what its first call asked for. Here that was a load, so
    // the save writes no file even though it was made while the group was open.
    EXPECT_FALSE(filetest::Exists(g_save + "mixed/s.bin"));
    EXPECT_EQ(Buffer_Get(loaded)->useCount, 0);
    EXPECT_EQ(g_seen.size(), 1u);
}

TEST_F(BufferAsyncTest, GroupMisuseRaisesItsErrors) {
    EXPECT_EQ(Real("buffer_async_group_end", {}), -1.0);
    ASSERT_EQ(fatalErrors.size(), 1u);
    EXPECT_TRUE(SawFatal("no matching buffer_group_begin"));

    fatalErrors.clear();
    Call("buffer_async_group_begin", {"first"});
    Call("buffer_async_group_begin", {"second"});
    EXPECT_TRUE(SawFatal("only one buffer group at a time"));
    // A refused second begin changes nothing: the first group is still the open one and still
    // needs its end.
    EXPECT_STREQ(Buffer_AsyncGroupName(), "first");

    fatalErrors.clear();
    // Ending an empty group is an error, but it closes the group, so a new one can be opened
    // afterwards.
    EXPECT_EQ(Real("buffer_async_group_end", {}), -1.0);
    EXPECT_TRUE(SawFatal("no content in group to save"));
    EXPECT_EQ(Buffer_AsyncGroupName(), nullptr);  // closed all the same
    EXPECT_EQ(Async_RequestCount(), 0);

    for (const char* bad : {"a b", "a\tb", "a\rb", "a\nb", "a/b", "a\\b", "/", " "}) {
        fatalErrors.clear();
        Call("buffer_async_group_begin", {bad});
        EXPECT_TRUE(SawFatal("Group name should not contain whitespace or slash characters.")) << bad;
        // A bad name must not leave a group open. If it did, the next begin in this loop would run
        // into the one-group-at-a-time error instead of the name check.
        EXPECT_EQ(Buffer_AsyncGroupName(), nullptr) << bad;
    }
}

TEST_F(BufferAsyncTest, InvalidBuffersRaiseTheIndexErrorAndQueueNothing) {
    Call("buffer_async_group_begin", {"g"});
    EXPECT_EQ(Real("buffer_save_async", {99, "x", 0, 4}), -1.0);
    EXPECT_TRUE(SawFatal("Illegal Buffer Index 99"));
    fatalErrors.clear();
    EXPECT_EQ(Real("buffer_load_async", {-3, "x", 0, 4}), -1.0);
    EXPECT_TRUE(SawFatal("Illegal Buffer Index -3"));
    fatalErrors.clear();
    // The group is still open after the two refusals, and the error for an empty group shows that
    // neither of them added anything to it.
    Call("buffer_async_group_end", {});
    EXPECT_TRUE(SawFatal("no content in group to save"));
}

TEST_F(BufferAsyncTest, ALoadGroupMayNotMixBundleAndSaveAreaFiles) {
    // The files lie under their plain names, not in folders named after the groups, so these loads
    // depend on the fallback from the group folder.
    Write(g_game + "one.bin", "1111");
    Write(g_game + "two.bin", "2222");
    Write(g_save + "three.bin", "3333");
    const int32_t a = Buffer_Create(4, kBufferFixed, 1);
    const int32_t b = Buffer_Create(4, kBufferFixed, 1);

    Call("buffer_async_group_begin", {"bundle"});
    Call("buffer_load_async", {a, "one.bin", 0, -1});
    Call("buffer_load_async", {b, "two.bin", 0, -1});
    EXPECT_GE(Real("buffer_async_group_end", {}), 0.0);
    // The files are checked last call first, two.bin before one.bin. Both come from the bundle, 2
    // of 2, so the group is accepted.
    EXPECT_NE(debug_.text.find("LOAD: checking file two.bin\nLOAD: checking file one.bin\n"
                               "LOAD: numFiles 2, numBundleFiles 2\n"),
              std::string::npos)
        << debug_.text;
    Async_ProcessRequests();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(a)->data), 4), "1111");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(b)->data), 4), "2222");
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].status, 1.0);
    EXPECT_TRUE(fatalErrors.empty());

    debug_.text.clear();
    Call("buffer_async_group_begin", {"mixed"});
    Call("buffer_load_async", {a, "one.bin", 0, -1});
    Call("buffer_load_async", {b, "three.bin", 0, -1});
    EXPECT_EQ(Buffer_Get(a)->useCount, 1);
    // The mix is found when the group ends, not at the load calls, which have already raised the
    // use counts. One bundle file out of 2 is neither none nor all, so no request is made and the
    // answer is -1.
    EXPECT_EQ(Real("buffer_async_group_end", {}), -1.0);
    EXPECT_TRUE(SawFatal("Do not mix buffer loads from bundle and savedata in one group."));
    EXPECT_NE(debug_.text.find("LOAD: numFiles 2, numBundleFiles 1\n"), std::string::npos) << debug_.text;
    EXPECT_EQ(Async_RequestCount(), 0);
    // The failed start gave the buffers back.
    EXPECT_EQ(Buffer_Get(a)->useCount, 0);
    EXPECT_EQ(Buffer_Get(b)->useCount, 0);
    EXPECT_EQ(Buffer_AsyncGroupName(), nullptr);
}

TEST_F(BufferAsyncTest, UseCountsLoweredAtCompletionReportWhatTheyFind) {
    Write(g_save + "default/x", "x");
    struct Case {
        const char* what;
        // Run between the call and the walk, to disturb the buffer while its load is pending. The
        // lambdas capture nothing, which is what lets them convert to this plain function pointer.
        void (*spoil)(int32_t id);
        std::string line;
    };
    const Case cases[] = {
        {"deleted meanwhile", [](int32_t id) { Buffer_Free(id); },
         "Attempting to dec buffer ref count on buffer that doesn't exist index: "},
        {"count already 0", [](int32_t id) { Buffer_Get(id)->useCount = 0; },
         "Decrementing buffer ref count to less than zero\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        debug_.text.clear();
        g_seen.clear();
        const int32_t b = Buffer_Create(4, kBufferFixed, 1);
        Call("buffer_load_async", {b, "x", 0, -1});
        c.spoil(b);
        Async_ProcessRequests();
        EXPECT_NE(debug_.text.find(c.line), std::string::npos) << debug_.text;
        ASSERT_EQ(g_seen.size(), 1u);
        // The trouble with the use count goes to the debug console and does not touch the status:
        // the event still arrives once and reports success.
        EXPECT_EQ(g_seen[0].status, 1.0);
        Buffer_Free(b);
    }
}

TEST_F(BufferAsyncTest, GroupOptionsAreStoredAndAnswered) {
    struct Case {
        const char* name;
        builtincall::Arg value;
        double result;
    };
    // A result of 0 does not mean that the option was refused: savepadindex, saveslotsize,
    // vita_outofspace_msg and accountindex answer 0 and are stored all the same. Names are
    // case-sensitive, so "Subtitle" counts as unknown and leaves the stored subtitle at "Saving".
    const Case cases[] = {
        {"subtitle", "Saving", 1.0},      {"slottitle", "Slot 1", 1.0},  {"showdialog", 1, 1.0},
        {"savepadindex", 3, 0.0},         {"saveslotsize", 4096, 0.0},   {"vita_outofspace_msg", 7, 0.0},
        {"accountindex", 2, 0.0},         {"Subtitle", "x", 0.0},        {"bogus", 1, 0.0},
    };
    for (const Case& c : cases) EXPECT_EQ(Real("buffer_async_group_option", {c.name, c.value}), c.result) << c.name;
    // Held as a reference, so the checks after the group end read the current options and not a
    // copy taken here.
    const BufferAsyncOptions& o = Buffer_AsyncOptions();
    EXPECT_STREQ(o.subtitle, "Saving");
    EXPECT_STREQ(o.slotTitle, "Slot 1");
    EXPECT_TRUE(o.showDialog);
    EXPECT_EQ(o.savePadIndex, 3);
    EXPECT_EQ(o.saveSlotSize, 4096);
    EXPECT_EQ(o.outOfSpaceMessage, 7);
    EXPECT_EQ(o.accountIndex, 2);
    EXPECT_NE(debug_.text.find("unknown option Subtitle passed to F_BUFFER_Async_Group_Option\n"), std::string::npos);
    EXPECT_NE(debug_.text.find("unknown option bogus passed to F_BUFFER_Async_Group_Option\n"), std::string::npos);
    // Every group end forgets the account index.
    const int32_t b = Filled(1, kBufferFixed, 0);
    Call("buffer_async_group_begin", {"g"});
    Call("buffer_save_async", {b, "f", 0, 1});
    Call("buffer_async_group_end", {});
    // The end put back -1 in place of the 2 set above, so a script has to set the account index
    // again for its next group. The subtitle is kept.
    EXPECT_EQ(o.accountIndex, -1);
    EXPECT_STREQ(o.subtitle, "Saving");
}

TEST_F(BufferAsyncTest, TemprlocAllowsSavingUnderAnotherFolder) {
    const std::string elsewhere = folder_.Path() + "/elsewhere";
    // The folder is made beforehand, so the missing file below comes from the refusal and not from
    // a folder that does not exist.
    std::filesystem::create_directories(elsewhere);
    const int32_t b = Filled(3, kBufferFixed, 'a');
    // save/default/../../elsewhere is outside both areas: refused at first.
    Call("buffer_save_async", {b, "../../elsewhere/t.txt", 0, 3});
    Async_ProcessRequests();
    EXPECT_FALSE(filetest::Exists(elsewhere + "/t.txt"));
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].status, 0.0);

    // The answer is 0 even though the option takes effect: the folder goes into the save allow
    // list, and the same save that failed above then succeeds.
    EXPECT_EQ(Real("buffer_async_group_option", {"temprloc", elsewhere}), 0.0);
    EXPECT_TRUE(StringFilterList_Match(SaveAllowList, (elsewhere + "/t.txt").c_str()));  // a prefix entry
    g_seen.clear();
    Call("buffer_save_async", {b, "../../elsewhere/t.txt", 0, 3});
    Async_ProcessRequests();
    EXPECT_EQ(filetest::ReadFile(elsewhere + "/t.txt"), "abc");
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].status, 1.0);
    Buffer_AsyncReset();  // a next game starts without the location
    EXPECT_FALSE(StringFilterList_Match(SaveAllowList, (elsewhere + "/t.txt").c_str()));
}

TEST_F(BufferAsyncTest, ResetDropsAnOpenGroupAndGivesItsBuffersBack) {
    const int32_t b = Buffer_Create(4, kBufferFixed, 1);
    Call("buffer_async_group_begin", {"open"});
    // No file named x exists, and none is needed: the group is dropped before its end, so the
    // lookup is not reached. What counts is the hold the call takes on the buffer.
    Call("buffer_load_async", {b, "x", 0, -1});
    EXPECT_EQ(Buffer_Get(b)->useCount, 1);
    Buffer_AsyncReset();
    EXPECT_EQ(Buffer_Get(b)->useCount, 0);
    EXPECT_EQ(Buffer_AsyncGroupName(), nullptr);
    // After the reset, ending the group answers as if none had been opened, and nothing is queued.
    EXPECT_EQ(Real("buffer_async_group_end", {}), -1.0);
    EXPECT_EQ(Async_RequestCount(), 0);
}

}  // namespace test_buffer_async
