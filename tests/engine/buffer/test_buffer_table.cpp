// The buffer table (ids, reuse, growth, lock-free lookups while it grows) and
// the buffer built-ins called by name: results, defaults and error texts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferBuiltins.h"
#include "engine/buffer/BufferTable.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace test_buffer_table {

using builtincall::Arg;
using builtincall::Call;
using builtincall::Real;
using builtincall::Text;

// The built-ins take buffer kinds and value types as plain numbers, so the tests pass these. The
// bare 13 used further down writes text without a terminator.
constexpr int kFixed = 0;
constexpr int kGrow = 1;
constexpr int kWrap = 2;
constexpr int kFast = 3;
constexpr int kU8 = 1;
constexpr int kU32 = 5;
constexpr int kS32 = 6;
constexpr int kString = 11;

// Calls a built-in with ready values (freed after); the result is the caller's.
ScriptValue CallValues(const char* name, std::vector<ScriptValue> values) {
    // Starts as undefined, so a routine that leaves its result alone can be told from one that
    // stores something.
    ScriptValue result{};
    result.SetUndefined();
    BuiltinRoutine routine = builtincall::RoutineOf(name);
    if (!routine) {
        ADD_FAILURE() << "no built-in " << name;
        return result;
    }
    // The routine works on the caller's array directly, so the values stay valid until it returns
    // and are freed just after. Each call therefore needs newly made values.
    routine(result, nullptr, nullptr, static_cast<int>(values.size()), values.data());
    for (ScriptValue& v : values) v.Free();
    return result;
}

ScriptValue Number(double d) {
    ScriptValue v{};
    v.SetReal(d);
    return v;
}
ScriptValue Undefined() {
    ScriptValue v{};
    v.SetUndefined();
    return v;
}
ScriptValue Int64(int64_t i) {
    ScriptValue v{};
    v.SetInt64(i);
    return v;
}

// Begins each test with an empty function table, the buffer built-ins registered and no live
// buffers, so ids start at 0. Consoles, vertex lookup and surface hooks are process-wide, so they
// are saved in SetUp and put back in TearDown.
class BufferTableTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        // Emptied before Buffer_Manager_Init registers its names, so the first of them gets index
        // 0; the registration test compares the table by index.
        Function_FreeTable();
        Buffer_Manager_Init();
        oldOutput_ = Console_SetOutput(&output_);
        oldDebug_ = Console_SetDebug(&debug_);
        // No lookup is installed by default. Tests that need vertex buffers set their own, and
        // TearDown brings back the one saved here.
        oldVertex_ = Buffer_SetVertexLookup(nullptr);
        // Has to be read before the next line clears the hooks, or there would be nothing to
        // restore.
        oldSurfaces_ = Buffer_SurfaceAccessInstalled();
        Buffer_SetSurfaceAccess(nullptr);
    }
    void TearDown() override {
        Buffer_SetSurfaceAccess(&oldSurfaces_);
        Buffer_SetVertexLookup(oldVertex_);
        Console_SetDebug(oldDebug_);
        Console_SetOutput(oldOutput_);
        // Ends the buffers of this test, so the next one starts with id 0 and a table capacity of
        // 0, as the id tests expect.
        Buffer_FreeAll();
        Function_FreeTable();
        QuietErrorsTest::TearDown();
    }

    // A new buffer through buffer_create; a failure when it gives no id.
    int Create(int size, int type, int alignment = 1) {
        const double id = Real("buffer_create", {size, type, alignment});
        // An expectation and not an assertion: the test goes on with -1 after recording the
        // failure, along with the arguments that caused it.
        EXPECT_GE(id, 0) << size << " " << type << " " << alignment;
        return static_cast<int>(id);
    }

    consoletest::CaptureConsole output_;
    consoletest::CaptureConsole debug_;
    tagIConsole* oldOutput_ = nullptr;
    tagIConsole* oldDebug_ = nullptr;
    BufferVertexLookup oldVertex_ = nullptr;
    BufferSurfaceAccess oldSurfaces_{};
};

// ---------------------------------------------------------------------------
// Registration

TEST_F(BufferTableTest, RegistersTheThirtyNineNamesInOrderWithTheirCounts) {
    struct Row {
        const char* name;
        int argCount;
        bool routine;  // the asynchronous names get theirs from the asynchronous module
    };
    static const Row kRows[] = {
        {"buffer_create", 3, true},
        {"buffer_delete", 1, true},
        {"buffer_write", 3, true},
        {"buffer_read", 2, true},
        {"buffer_poke", 4, true},
        {"buffer_peek", 3, true},
        {"buffer_seek", 3, true},
        {"buffer_save", 2, true},
        {"buffer_save_ext", 4, true},
        {"buffer_load", 1, true},
        {"buffer_load_ext", 3, true},
        {"buffer_load_partial", 5, true},
        {"buffer_save_async", 4, false},
        {"buffer_load_async", 4, false},
        {"buffer_async_group_begin", 1, false},
        {"buffer_async_group_end", 0, false},
        {"buffer_async_group_option", 2, false},
        {"buffer_copy", 5, true},
        {"buffer_exists", 1, true},
        {"buffer_get_type", 1, true},
        {"buffer_get_alignment", 1, true},
        {"buffer_fill", 5, true},
        {"buffer_get_size", 1, true},
        {"buffer_tell", 1, true},
        {"buffer_resize", 2, true},
        {"buffer_md5", 3, true},
        {"buffer_sha1", 3, true},
        {"buffer_base64_encode", 3, true},
        {"buffer_base64_decode", 1, true},
        {"buffer_base64_decode_ext", 3, true},
        {"buffer_sizeof", 1, true},
        {"buffer_get_address", 1, true},
        {"buffer_get_surface", 5, true},
        {"buffer_set_surface", 5, true},
        {"buffer_create_from_vertex_buffer", 3, true},
        {"buffer_create_from_vertex_buffer_ext", 5, true},
        {"buffer_copy_from_vertex_buffer", 5, true},
        {"buffer_compress", 3, true},
        {"buffer_decompress", 1, true},
    };
    // Has to hold before the loop runs, since the loop goes up to the table's count and indexes
    // kRows with it.
    ASSERT_EQ(g_BuiltinTable.count, static_cast<int32_t>(std::size(kRows)));
    for (int i = 0; i < g_BuiltinTable.count; ++i) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        // 0 is a real count, that of buffer_async_group_end, so a value outside the possible ones
        // shows an entry that was not filled in.
        int argCount = -99;
        Function_GetEntry(i, &name, &routine, &argCount);
        EXPECT_STREQ(name, kRows[i].name) << i;
        EXPECT_EQ(argCount, kRows[i].argCount) << kRows[i].name;
        // The five asynchronous names are registered without a routine. They still take their
        // places, so the indexes of the names after them do not shift.
        EXPECT_EQ(routine != nullptr, kRows[i].routine) << kRows[i].name;
    }
}

// ---------------------------------------------------------------------------
// Ids

TEST_F(BufferTableTest, IdsStartAtZeroAndTheLowestFreeIdIsReused) {
    // The slot array does not exist until the first buffer is made, which then brings 32 slots at
    // once.
    EXPECT_EQ(Buffer_TableCapacity(), 0);
    EXPECT_EQ(Create(8, kFixed), 0);
    EXPECT_EQ(Buffer_TableCapacity(), 32);
    EXPECT_EQ(Create(8, kFixed), 1);
    EXPECT_EQ(Create(8, kFixed), 2);
    builtincall::ExpectUndefined("buffer_delete", {0});
    builtincall::ExpectUndefined("buffer_delete", {2});
    EXPECT_EQ(Buffer_Get(0), nullptr);
    // Three were made and two deleted. The count follows live buffers, not the highest id handed
    // out.
    EXPECT_EQ(Buffer_Count(), 1);
    // Ids 0 and 2 are free, so they come back in ascending order, and the first unused id, 3,
    // follows only when the holes are full.
    EXPECT_EQ(Create(8, kFixed), 0);
    EXPECT_EQ(Create(8, kFixed), 2);
    EXPECT_EQ(Create(8, kFixed), 3);
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(BufferTableTest, HolesAreFilledLowestFirstWhicheverOrderTheyWereMadeIn) {
    // Buffers with no data and size 0 are enough here, since the test is about ids 0 to 39 and not
    // about content.
    for (int i = 0; i < 40; ++i) Buffer_CreateFromData(nullptr, 0, false);
    // Freed out of order on purpose: a table that reused the last freed slot first would hand out
    // 0, 12, 33 and so on, instead of the ascending order expected below.
    for (int id : {37, 5, 33, 12, 0}) Buffer_Free(id);
    for (int want : {0, 5, 12, 33, 37, 40, 41}) EXPECT_EQ(Buffer_CreateFromData(nullptr, 0, false), want);
    // A reservation given back is free again.
    const int32_t reserved = Buffer_AllocSlot();
    EXPECT_EQ(reserved, 42);
    // Placing null gives the reserved slot back without a buffer having existed in it.
    Buffer_Place(reserved, nullptr);
    Buffer_Free(3);
    // Ids 3 and 42 are both free at this point, and the lower one is taken first, although 42 was
    // released earlier.
    EXPECT_EQ(Buffer_CreateFromData(nullptr, 0, false), 3);
    EXPECT_EQ(Buffer_CreateFromData(nullptr, 0, false), 42);
}

TEST_F(BufferTableTest, TheThirtyThirdLiveBufferDoublesTheTableAndEarlierBuffersStayPut) {
    std::vector<IBuffer*> first;
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(Create(4, kGrow), i);
        // Keeps the buffer pointers so they can be compared after the table has grown.
        first.push_back(Buffer_Get(i));
    }
    EXPECT_EQ(Buffer_TableCapacity(), 32);
    EXPECT_EQ(Create(4, kGrow), 32);
    EXPECT_EQ(Buffer_TableCapacity(), 64);
    // Growth may move the slots but not the buffers, so pointers obtained earlier remain usable.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(Buffer_Get(i), first[i]) << i;
    // Fills ids 33 to 64. Id 64 is the 65th buffer and no longer fits in 64 slots, so the capacity
    // doubles once more, to 128.
    for (int i = 33; i < 65; ++i) EXPECT_EQ(Create(4, kGrow), i);
    EXPECT_EQ(Buffer_TableCapacity(), 128);
    EXPECT_EQ(Buffer_Count(), 65);
    // Every id names its own buffer.
    std::set<IBuffer*> distinct;
    // A set drops duplicates, so 65 entries with no null among them mean 65 different live
    // buffers.
    for (int i = 0; i < 65; ++i) distinct.insert(Buffer_Get(i));
    EXPECT_EQ(distinct.size(), 65u);
    EXPECT_EQ(distinct.count(nullptr), 0u);
}

TEST_F(BufferTableTest, LookupsOutsideTheTableOrOfFreeSlotsFindNothing) {
    EXPECT_EQ(Buffer_Get(0), nullptr);  // no table yet
    Create(4, kFixed);
    // With one buffer and 32 slots, ids 1 and 31 are free slots, 32 is the first one past the
    // table, and the rest are negative or far outside. They all give null and raise no error.
    for (int id : {-1, 1, 31, 32, 1 << 20, INT32_MAX, INT32_MIN}) EXPECT_EQ(Buffer_Get(id), nullptr) << id;
    // A reserved slot is not a buffer until one is put there.
    const int32_t reserved = Buffer_AllocSlot();
    EXPECT_EQ(reserved, 1);
    EXPECT_EQ(Buffer_Get(reserved), nullptr);
    // The reservation is not counted; the number goes up when a buffer is placed.
    EXPECT_EQ(Buffer_Count(), 1);
    EXPECT_EQ(Create(4, kFixed), 2);  // the reservation holds its slot
    // Nothing in the test deletes this buffer, so from here on it belongs to the table.
    Buffer_Place(reserved, new Buffer_Standard(4, kFixed, 1));
    EXPECT_NE(Buffer_Get(reserved), nullptr);
    EXPECT_EQ(Buffer_Count(), 3);
}

TEST_F(BufferTableTest, BuffersMadeFromDataAreFixedOverThoseBytes) {
    // An array on the stack, passed with false as the last argument: the buffer works on these
    // bytes but must not free them.
    uint8_t kept[6] = {1, 2, 3, 4, 5, 6};
    const int32_t a = Buffer_CreateFromData(kept, 6, false);
    // This block is passed with true, so it has to come from the memory manager, which the buffer
    // will use to give it back.
    auto* owned = static_cast<uint8_t*>(MM_ALLOC(3, true));
    owned[2] = 9;
    const int32_t b = Buffer_CreateFromData(owned, 3, true);
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    IBuffer* buffer = Buffer_Get(a);
    EXPECT_EQ(buffer->data, kept);
    EXPECT_EQ(buffer->type, kFixed);
    EXPECT_EQ(buffer->alignment, 1);
    // The used size covers the whole block from the start, so the given bytes count as content
    // without a write.
    EXPECT_EQ(buffer->usedSize, 6);
    ScriptValue peek = Call("buffer_peek", {b, 2, kU8});
    EXPECT_EQ(peek.Kind(), static_cast<uint32_t>(kKindInt32));
    EXPECT_EQ(peek.i32, 9);
    EXPECT_EQ(Buffer_Get(b)->usedSize, 3);
    // After this kept must still be intact, which the check of kept[5] confirms.
    Buffer_Free(a);  // the caller's bytes stay the caller's
    Buffer_Free(b);  // the owned block goes with the buffer (a leak shows under the sanitizer)
    EXPECT_EQ(kept[5], 6);
    EXPECT_EQ(Buffer_Count(), 0);
    Buffer_Free(a);  // freeing an empty slot does nothing
    Buffer_Free(-3);
}

TEST_F(BufferTableTest, BufferCreateOfAnUnknownKindFailsAndLeavesTheSlotFree) {
    // The error is collected in fatalErrors by the fixture, so the test can go on and check that
    // the call returned -1 and took no slot.
    EXPECT_EQ(Buffer_Create(16, 7, 1), -1);
    ASSERT_EQ(fatalErrors.size(), 1u);
    EXPECT_EQ(fatalErrors[0],
              "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
              "buffer_vbuffer");
    EXPECT_EQ(Buffer_Count(), 0);
    // Id 0 shows that the slot looked up for the failed creation is free again.
    EXPECT_EQ(Buffer_Create(16, kWrap, 1), 0);
}

TEST_F(BufferTableTest, WriteBytesAndWriteValueByIdReportAnIdWithNoBuffer) {
    const int id = Create(8, kFixed);
    const uint8_t bytes[3] = {7, 8, 9};
    EXPECT_EQ(Buffer_WriteBytes(id, bytes, 3), 0);
    ScriptValue v = Number(0x01020304);
    EXPECT_EQ(Buffer_WriteValue(id, kU32, v), 0);
    EXPECT_EQ(Buffer_WriteValue(id, kU32, v), -2);  // 7 + 4 bytes do not fit in 8
    EXPECT_EQ(Buffer_Get(id)->data[2], 9);
    // The value is stored with its low byte first, so 0x01020304 right after the three bytes puts
    // 4 at index 3.
    EXPECT_EQ(Buffer_Get(id)->data[3], 4);
    EXPECT_TRUE(fatalErrors.empty());
    // Two kinds of failure: -1 with an error when the id has no buffer, against -2 without an
    // error when the value does not fit.
    EXPECT_EQ(Buffer_WriteBytes(5, bytes, 3), -1);
    EXPECT_EQ(Buffer_WriteValue(-1, kU32, v), -1);
    EXPECT_EQ(fatalErrors, (std::vector<std::string>{"Illegal Buffer Index 5", "Illegal Buffer Index -1"}));
}

// Lookups take no lock and may run on another thread (the remote debugger)
// while the table grows: they must never read a freed or moved slot array.
TEST_F(BufferTableTest, LookupsOnAnotherThreadStaySafeWhileTheTableGrows) {
    Create(4, kFixed);
    // Taken before the reader starts. Buffer 0 is not freed during the test, so a lookup of id 0
    // that gives something else is a miss.
    IBuffer* zero = Buffer_Get(0);
    std::atomic<bool> stop{false};
    std::atomic<int64_t> misses{0};
    std::thread reader([&] {
        while (!stop.load()) {
            if (Buffer_Get(0) != zero) ++misses;
            // Taken before the lookups, while the other thread may be growing the table. Ids below
            // this capacity have to be readable in whichever slot array a lookup then sees.
            const int32_t capacity = Buffer_TableCapacity();
            // Steps of 7 sample the whole range quickly. The results are dropped, because many of
            // these slots are still empty and it is the reading itself that matters.
            for (int32_t id = 0; id < capacity; id += 7) (void)Buffer_Get(id);
        }
    });
    // Makes 2999 more buffers, so the capacity doubles seven times, from 32 to 4096, while the
    // reader is running.
    for (int i = 1; i < 3000; ++i) Buffer_CreateFromData(nullptr, 0, false);
    // Must come before the join, since the reader loops until it sees the flag.
    stop = true;
    reader.join();
    EXPECT_EQ(misses.load(), 0);
    EXPECT_EQ(Buffer_Count(), 3000);
    EXPECT_EQ(Buffer_TableCapacity(), 4096);
}

TEST_F(BufferTableTest, TwoThreadsCreatingAndFreeingNeverShareAnId) {
    // One list per thread: each thread touches its own, so the lists need no lock and contention
    // is limited to the table.
    std::vector<int32_t> ids[2];
    auto work = [&](int t) {
        for (int i = 0; i < 400; ++i) {
            ids[t].push_back(Buffer_CreateFromData(nullptr, 0, false));
            // Frees 134 of the 400 buffers right away (i = 0, 3, ... 399) and leaves 266 per
            // thread. The freed slots can be taken by either thread at once.
            if (i % 3 == 0) {
                Buffer_Free(ids[t].back());
                ids[t].pop_back();
            }
        }
    };
    std::thread other(work, 1);
    work(0);
    other.join();
    std::set<int32_t> all(ids[0].begin(), ids[0].end());
    all.insert(ids[1].begin(), ids[1].end());
    // An id given to both threads would appear once in the set but twice in the sum.
    EXPECT_EQ(all.size(), ids[0].size() + ids[1].size());
    // -1 would mean that a creation failed, and it would otherwise pass as an ordinary id in the
    // set.
    EXPECT_EQ(all.count(-1), 0u);
    EXPECT_EQ(Buffer_Count(), static_cast<int32_t>(all.size()));
    for (int32_t id : all) EXPECT_NE(Buffer_Get(id), nullptr) << id;
    // No freed slot was lost: new buffers fill every hole below the highest id first.
    const int32_t highest = *all.rbegin();
    // Ids 0 to highest are highest + 1 slots, and those without a live buffer are holes. With 0,
    // 1, 3 and 4 live, that is 5 - 4 = 1 hole, id 2.
    const int32_t holes = highest + 1 - static_cast<int32_t>(all.size());
    for (int32_t i = 0; i < holes; ++i) EXPECT_LT(Buffer_CreateFromData(nullptr, 0, false), highest) << i;
    // With the holes filled, the next id has to follow the highest one. A slot that had been lost
    // would have shown up in the loop above as an id past the highest.
    EXPECT_EQ(Buffer_CreateFromData(nullptr, 0, false), highest + 1);
}

// ---------------------------------------------------------------------------
// buffer_create and buffer_delete

TEST_F(BufferTableTest, BufferCreateRefusesBadSizesAlignmentsAndKinds) {
    struct Case {
        int size, type, alignment;
        const char* error;
    };
    // The limits seen here are alignments from 1 to 1024, sizes from 0 and kinds from 0 to 4. The
    // largest sizes fail because of the sum: 2147482624 + 1024 is one more than a signed 32-bit
    // number can hold.
    static const Case kCases[] = {
        {16, kGrow, 0, "buffer_create: Illegal alignment size 0"},
        {16, kGrow, 1025, "buffer_create: Illegal alignment size 1025"},
        {16, kGrow, -4, "buffer_create: Illegal alignment size -4"},
        {-1, kGrow, 1, "buffer_create: Illegal size -1"},
        {-1, kGrow, 0, "buffer_create: Illegal size -1"},  // the size is checked first
        // size + alignment must stay a 32-bit block size
        {INT32_MAX, kFixed, 1, "buffer_create: Illegal size 2147483647"},
        {INT32_MAX - 1023, kFixed, 1024, "buffer_create: Illegal size 2147482624"},
        {16, 5, 1,
         "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer"},
        {16, -1, 1,
         "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer"},
    };
    for (const Case& c : kCases) {
        // The list is compared as a whole for each row, so it must hold the one error of that row
        // and nothing from the row before.
        fatalErrors.clear();
        EXPECT_EQ(Real("buffer_create", {c.size, c.type, c.alignment}), -1.0) << c.error;
        EXPECT_EQ(fatalErrors, std::vector<std::string>{c.error});
        EXPECT_EQ(Buffer_Count(), 0) << c.error;
    }
    fatalErrors.clear();
    // A size of 0 is allowed. Getting id 0 after nine refusals shows that they all left the slot
    // free.
    EXPECT_EQ(Real("buffer_create", {0, kGrow, 1}), 0.0);  // no slot was lost to a refusal
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(BufferTableTest, BufferCreateMakesEachKindWithItsRoundedAlignment) {
    struct Case {
        int type, alignment, wantAlignment;
    };
    // Alignments are rounded up to a power of two: 3 becomes 4, 257 becomes 512 and 1000 becomes
    // 1024, while powers of two stay as they are.
    static const Case kCases[] = {
        {kFixed, 1, 1}, {kGrow, 2, 2}, {kWrap, 3, 4}, {kFast, 1, 1}, {4, 8, 8},
        {kGrow, 257, 512}, {kGrow, 512, 512}, {kFixed, 1000, 1024}, {kFixed, 1024, 1024},
    };
    for (const Case& c : kCases) {
        const int id = Create(10, c.type, c.alignment);
        EXPECT_EQ(Real("buffer_get_type", {id}), c.type) << c.type;
        EXPECT_EQ(Real("buffer_get_alignment", {id}), c.wantAlignment) << c.alignment;
        EXPECT_EQ(Real("buffer_get_size", {id}), 10.0);
        EXPECT_EQ(Real("buffer_tell", {id}), 0.0);
        ScriptValue address = Call("buffer_get_address", {id});
        ASSERT_EQ(address.Kind(), static_cast<uint32_t>(kKindPtr));
        EXPECT_EQ(address.ptr, Buffer_Get(id)->data);
        // Checks the real address of the data against the rounded alignment, not just the number
        // that the buffer reports.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(address.ptr) % c.wantAlignment, 0u) << c.alignment;
    }
    // The fast kind is the byte-only class.
    EXPECT_NE(dynamic_cast<Buffer_Fast*>(Buffer_Get(3)), nullptr);
    EXPECT_EQ(dynamic_cast<Buffer_Fast*>(Buffer_Get(0)), nullptr);
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(BufferTableTest, BufferDeleteIsSilentForNoBufferAndRefusesABufferInUse) {
    const int id = Create(4, kFixed);
    // Unlike the checked built-ins, deletion accepts an id without a buffer: no error and an
    // undefined result.
    for (int bad : {-1, 1, 99}) builtincall::ExpectUndefined("buffer_delete", {bad});
    EXPECT_TRUE(fatalErrors.empty());

    // Stands in for two users of the buffer. While the count is not zero, deletion reports it in
    // the error text and leaves the buffer in place.
    Buffer_Get(id)->useCount = 2;
    builtincall::ExpectUndefined("buffer_delete", {id});
    EXPECT_EQ(fatalErrors, std::vector<std::string>{"Cannot delete buffer, it's in use by 2 others"});
    EXPECT_NE(Buffer_Get(id), nullptr);
    // Once the count is back at 0, the same call deletes the buffer.
    Buffer_Get(id)->useCount = 0;
    builtincall::ExpectUndefined("buffer_delete", {id});
    EXPECT_EQ(Buffer_Get(id), nullptr);
}

// ---------------------------------------------------------------------------
// Checked built-ins: an id with no buffer raises the index error and keeps
// the default result.

TEST_F(BufferTableTest, CheckedBuiltinsReportAnIdWithNoBufferAndKeepTheirDefault) {
    Create(4, kGrow);  // id 0 exists; 3 does not
    struct Case {
        const char* name;
        std::vector<Arg> args;
        int defaultKind;  // kKindUndefined: left as the caller prepared it
        double defaultValue;
    };
    // In these rows buffer 3 does not exist, so the index error has to come before the call does
    // anything else. Four groups of default result appear: -1, 0 and undefined depending on the
    // built-in, as listed here.
    const Case kCases[] = {
        {"buffer_write", {3, kU8, 1}, kKindReal, -1},
        {"buffer_read", {3, kU8}, kKindReal, 0},
        {"buffer_poke", {3, 0, kU8, 1}, kKindUndefined, 0},
        {"buffer_peek", {3, 0, kU8}, kKindUndefined, 0},
        {"buffer_seek", {3, 0, 0}, kKindReal, -1},
        {"buffer_save", {3, "x.bin"}, kKindReal, 0},
        {"buffer_save_ext", {3, "x.bin", 0, 1}, kKindUndefined, 0},
        {"buffer_load_ext", {3, "x.bin", 0}, kKindUndefined, 0},
        {"buffer_load_partial", {3, "x.bin", 0, 1, 0}, kKindUndefined, 0},
        {"buffer_fill", {3, 0, kU8, 1, 4}, kKindUndefined, 0},
        {"buffer_get_size", {3}, kKindReal, -1},
        {"buffer_tell", {3}, kKindReal, -1},
        {"buffer_resize", {3, 8}, kKindUndefined, 0},
        {"buffer_md5", {3, 0, -1}, kKindUndefined, 0},
        {"buffer_sha1", {3, 0, -1}, kKindUndefined, 0},
        {"buffer_base64_encode", {3, 0, -1}, kKindUndefined, 0},
        {"buffer_base64_decode_ext", {3, "QUJD", 0}, kKindUndefined, 0},
        {"buffer_get_address", {3}, kKindUndefined, 0},
        {"buffer_get_surface", {3, 0, 0, 0, 0}, kKindUndefined, 0},
        {"buffer_set_surface", {3, 0, 0, 0, 0}, kKindUndefined, 0},
    };
    for (const Case& c : kCases) {
        fatalErrors.clear();
        // The call has to raise one error and nothing more, whatever the remaining arguments are.
        ScriptValue r = Call(c.name, c.args);
        EXPECT_EQ(fatalErrors, std::vector<std::string>{"Illegal Buffer Index 3"}) << c.name;
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(c.defaultKind)) << c.name;
        if (r.Kind() == kKindReal) {
            EXPECT_EQ(r.real, c.defaultValue) << c.name;
        }
        r.Free();
    }
    // Nothing reached buffer 0.
    EXPECT_EQ(Buffer_Get(0)->size, 4);
    EXPECT_EQ(Buffer_Get(0)->usedSize, 0);
}

// ---------------------------------------------------------------------------
// Values

TEST_F(BufferTableTest, WriteReadPeekPokeAndSeekGoThroughTheBuffer) {
    const int id = Create(8, kFixed);
    // An unknown type gives -1 without raising an error, and the position does not move, as the
    // following writes fill exactly 8 bytes.
    EXPECT_EQ(Real("buffer_write", {id, 99, 1}), -1.0);  // unknown type
    EXPECT_EQ(Real("buffer_write", {id, kU32, 4294967295.0}), 0.0);
    EXPECT_EQ(Real("buffer_write", {id, kS32, -1}), 0.0);
    // 4 + 4 bytes have filled the fixed buffer, so not even one more byte fits. The result is -2
    // and the position stays at 8.
    EXPECT_EQ(Real("buffer_write", {id, kU8, 1}), -2.0);  // full
    EXPECT_EQ(Real("buffer_tell", {id}), 8.0);
    EXPECT_EQ(Real("buffer_seek", {id, 0, 0}), 0.0);
    ScriptValue u32 = Call("buffer_read", {id, kU32});
    // A u32 can exceed the range of int32, so it is read back as a 64-bit integer; 4294967295
    // would otherwise turn into -1.
    EXPECT_EQ(u32.Kind(), static_cast<uint32_t>(kKindInt64));
    EXPECT_EQ(u32.i64, 4294967295LL);
    ScriptValue s32 = Call("buffer_read", {id, kS32});
    EXPECT_EQ(s32.Kind(), static_cast<uint32_t>(kKindInt32));
    EXPECT_EQ(s32.i32, -1);
    builtincall::ExpectUndefined("buffer_poke", {id, 0, kU8, 0x41});
    ScriptValue peek = Call("buffer_peek", {id, 0, kU8});
    EXPECT_EQ(peek.Kind(), static_cast<uint32_t>(kKindInt32));
    EXPECT_EQ(peek.i32, 0x41);
    // The second argument selects the base, here the end of the buffer, and the offset counts
    // backwards from it: 8 - 3 = 5.
    EXPECT_EQ(Real("buffer_seek", {id, 2, 3}), 5.0);  // from the end
    EXPECT_EQ(Real("buffer_sizeof", {kU32}), 4.0);
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(BufferTableTest, ReadingPastTheEndRaisesTheOutsideErrorAndGivesZero) {
    const int id = Create(2, kFixed);
    // Four bytes are asked of a buffer of two. The result is 0, and the error tells this 0 from
    // one that was stored.
    EXPECT_EQ(Real("buffer_read", {id, kU32}), 0.0);
    EXPECT_EQ(fatalErrors, std::vector<std::string>{"Attempting to read from outside the buffer, returning 0"});
    // An unknown type is a plain failure, no error.
    fatalErrors.clear();
    EXPECT_EQ(Real("buffer_read", {id, 99}), 0.0);
    EXPECT_TRUE(fatalErrors.empty());
    // A fast buffer reads nothing past its end without an error.
    const int fast = Create(1, kFast);
    EXPECT_EQ(Real("buffer_read", {fast, kU8}), 0.0);
    EXPECT_EQ(Real("buffer_read", {fast, kU8}), 0.0);
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(BufferTableTest, PeekOutsideAFixedBufferIsUndefinedAndTheResultIsMadeUndefinedFirst) {
    const int id = Create(4, kFixed);
    // Offset 4 is the first one past the end, 100 is far outside and -1 lies before the start.
    for (int offset : {4, 100, -1}) {
        // Starts as a number, so the check fails if peek returns without resetting the result it
        // was given. The routine is called directly here to control that starting value.
        ScriptValue prepared = Number(123);
        BuiltinRoutine peek = builtincall::RoutineOf("buffer_peek");
        std::vector<ScriptValue> args = {Number(id), Number(offset), Number(kU8)};
        peek(prepared, nullptr, nullptr, 3, args.data());
        EXPECT_EQ(prepared.Kind(), static_cast<uint32_t>(kKindUndefined)) << offset;
    }
    // Asking this zero-filled fixed buffer for a string gives the number 0, not a text and not
    // undefined.
    ScriptValue text = Call("buffer_peek", {id, 0, kString});
    EXPECT_EQ(text.Kind(), static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(text.real, 0.0);
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(BufferTableTest, ExistsTypeAndAlignmentConvertTheirArgumentQuietly) {
    // Kind 2 and alignment 4 differ from the -1 given for no buffer and from a plain 0, so the
    // checks below can tell a real answer from a default.
    const int id = Create(4, kWrap, 4);  // id 0
    struct Case {
        const char* label;
        // A function and not a ready value, because CallValues frees its arguments and each row
        // makes three calls.
        ScriptValue (*make)();
        bool exists;
    };
    // 0.7 is cut to 0, and the text "0" counts as a number, so both reach buffer 0. The low 32
    // bits of 2^32 are also 0, yet it must not find the buffer, so the value may not simply be cut
    // to 32 bits.
    static const Case kCases[] = {
        {"number 0", [] { return Number(0); }, true},
        {"number 0.7", [] { return Number(0.7); }, true},
        {"text 0", [] { ScriptValue v{}; v.SetNewString("0"); return v; }, true},
        {"int64 0", [] { return Int64(0); }, true},
        {"bool false", [] { ScriptValue v{}; v.SetBool(false); return v; }, true},
        {"int32 0", [] { ScriptValue v{}; v.SetInt32(0); return v; }, true},
        {"text abc", [] { ScriptValue v{}; v.SetNewString("abc"); return v; }, false},
        {"undefined", [] { return Undefined(); }, false},
        {"number 1", [] { return Number(1); }, false},
        {"number -5", [] { return Number(-5); }, false},
        {"int64 2^32", [] { return Int64(int64_t{1} << 32); }, false},
        {"pointer", [] { ScriptValue v{}; v.SetPtr(nullptr); return v; }, false},
    };
    for (const Case& c : kCases) {
        ScriptValue e = CallValues("buffer_exists", {c.make()});
        EXPECT_EQ(e.Kind(), static_cast<uint32_t>(kKindBool)) << c.label;
        // Even for the bool kind the truth value is held as a number in real.
        EXPECT_EQ(e.real != 0.0, c.exists) << c.label;
        ScriptValue t = CallValues("buffer_get_type", {c.make()});
        EXPECT_EQ(t.real, c.exists ? kWrap : -1) << c.label;
        ScriptValue a = CallValues("buffer_get_alignment", {c.make()});
        EXPECT_EQ(a.real, c.exists ? 4 : -1) << c.label;
    }
    // The whole table rests on this, since its rows that expect a buffer all convert to 0.
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(BufferTableTest, ResizeBelowZeroDoesNothing) {
    const int id = Create(8, kGrow);
    // Leaves a known first byte, so the two refused resizes can be checked for the content as well
    // as for the size.
    Real("buffer_write", {id, kU32, 77});
    builtincall::ExpectUndefined("buffer_resize", {id, -1});
    builtincall::ExpectUndefined("buffer_resize", {id, INT32_MIN});
    EXPECT_EQ(Real("buffer_get_size", {id}), 8.0);
    EXPECT_EQ(Buffer_Get(id)->data[0], 77);
    // Shrinking below the 4 bytes already written is accepted.
    builtincall::ExpectUndefined("buffer_resize", {id, 2});
    EXPECT_EQ(Real("buffer_get_size", {id}), 2.0);
    builtincall::ExpectUndefined("buffer_resize", {id, 16});
    EXPECT_EQ(Real("buffer_get_size", {id}), 16.0);
    EXPECT_TRUE(fatalErrors.empty());
}

// A buffer sound keeps a pointer into the bytes: the buffer still grows and
// resizes (the moved hook follows), but deletion is refused by the use count.
int g_tableMoves = 0;
void CountMove(IBuffer*, const uint8_t*, int32_t) { ++g_tableMoves; }

TEST_F(BufferTableTest, ABufferHeldByASoundGrowsAndResizesButIsNotDeleted) {
    g_tableMoves = 0;
    // The hook is process-wide, so the previous one is kept and put back at the end of the test.
    const BufferMovedHook previous = Buffer_SetMovedHook(CountMove);
    const int id = Create(4, kGrow);
    IBuffer* buffer = Buffer_Get(id);
    // Set by hand to the state of a buffer that one sound is using. The use count is what deletion
    // looks at.
    buffer->soundHolds = 1;
    buffer->useCount = 1;
    // Fits the 4 bytes exactly, so nothing moves. The second write makes the buffer grow and the
    // resize moves it once more, which gives the 2 moves expected below.
    EXPECT_EQ(Real("buffer_write", {id, kU32, 1}), 0.0);
    EXPECT_EQ(Real("buffer_write", {id, kU32, 2}), 0.0);
    builtincall::ExpectUndefined("buffer_resize", {id, 64});
    EXPECT_EQ(Real("buffer_get_size", {id}), 64.0);
    EXPECT_EQ(g_tableMoves, 2);
    builtincall::ExpectUndefined("buffer_delete", {id});
    EXPECT_EQ(fatalErrors, std::vector<std::string>{"Cannot delete buffer, it's in use by 1 others"});
    // Both go back to 0 so that the buffer is no longer held when TearDown frees the buffers.
    buffer->soundHolds = 0;
    buffer->useCount = 0;
    Buffer_SetMovedHook(previous);
}

// ---------------------------------------------------------------------------
// Copies, compression, Base64

TEST_F(BufferTableTest, BufferCopyNamesWhichBufferIsMissingAndRefusesOneBufferTwice) {
    const int a = Create(4, kFixed);
    const int b = Create(4, kFixed);
    struct Case {
        int source, destination;
        const char* error;
    };
    // The source is checked first, so with both ids wrong only the source is named. Copying within
    // one buffer is refused here, although the Copy method underneath can do it.
    static const Case kCases[] = {
        {7, b, "Illegal Source Buffer Index 7"},
        {7, 8, "Illegal Source Buffer Index 7"},
        {a, 8, "Illegal Destination Buffer Index 8"},
        {a, a, "Source and Destination buffers can't be the same"},
    };
    for (const Case& c : kCases) {
        fatalErrors.clear();
        // The result is 0 for refusals and successes alike, so the error text is what tells them
        // apart.
        EXPECT_EQ(Real("buffer_copy", {c.source, 0, -1, c.destination, 0}), 0.0) << c.error;
        EXPECT_EQ(fatalErrors, std::vector<std::string>{c.error});
    }
    fatalErrors.clear();
    // Stored low byte first, as 1 2 3 4. Copying 2 bytes from offset 1 to offset 1 gives 0 2 3 0
    // in the other buffer.
    Real("buffer_write", {a, kU32, 0x04030201});
    EXPECT_EQ(Real("buffer_copy", {a, 1, 2, b, 1}), 0.0);
    EXPECT_EQ(Buffer_Get(b)->data[0], 0);
    EXPECT_EQ(Buffer_Get(b)->data[1], 2);
    EXPECT_EQ(Buffer_Get(b)->data[2], 3);
    EXPECT_EQ(Buffer_Get(b)->data[3], 0);
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(BufferTableTest, CompressAndDecompressMakeNewBuffersAndReportBadIdsWithoutEndingTheRun) {
    const int empty = Create(8, kGrow);
    // With nothing used there is no stream to make, so no buffer is created. This gives -1 without
    // a message, unlike a bad id.
    EXPECT_EQ(Real("buffer_compress", {empty, 0, -1}), -1.0);
    EXPECT_TRUE(output_.text.empty()) << output_.text;

    const int data = Create(64, kGrow);
    // 40 of the 64 bytes are used, in a pattern that repeats every 5 bytes. The size of 40 after
    // the round trip shows that compression took the used part and not the whole size.
    for (int i = 0; i < 40; ++i) Real("buffer_write", {data, kU8, i % 5});
    const double packed = Real("buffer_compress", {data, 0, -1});
    // The result is an id, so 0 or more means success. The assertion stops the test before -1 is
    // used as an id.
    ASSERT_GE(packed, 0.0);
    EXPECT_EQ(Real("buffer_get_type", {packed}), kFixed);
    const double unpacked = Real("buffer_decompress", {packed});
    ASSERT_GE(unpacked, 0.0);
    ASSERT_EQ(Real("buffer_get_size", {unpacked}), 40.0);
    EXPECT_EQ(std::memcmp(Buffer_Get(static_cast<int>(unpacked))->data, Buffer_Get(data)->data, 40), 0);

    // Bytes that are no zlib stream: the inflate line and -1.
    const int junk = Create(8, kGrow);
    // Stored as 78 56 34 12. zlib wants the first two bytes, read as one number, to be a multiple
    // of 31; 0x7856 is 30806, which leaves 23, so inflating fails at the header.
    Real("buffer_write", {junk, kU32, 0x12345678});
    const int32_t before = Buffer_Count();
    EXPECT_EQ(Real("buffer_decompress", {junk}), -1.0);
    EXPECT_NE(debug_.text.find("inflate failed with error:"), std::string::npos) << debug_.text;
    // The failed decompression must not leave a buffer or a taken slot behind.
    EXPECT_EQ(Buffer_Count(), before);

    // These two built-ins print a bad id to the output console and return -1. Nothing is added to
    // fatalErrors, so a script would carry on.
    EXPECT_EQ(Real("buffer_compress", {50, 0, -1}), -1.0);
    EXPECT_EQ(Real("buffer_decompress", {-2}), -1.0);
    EXPECT_NE(output_.text.find("Error in buffer_compress(): Illegal Buffer Index"), std::string::npos)
        << output_.text;
    EXPECT_NE(output_.text.find("Error in buffer_decompress(): Illegal Buffer Index"), std::string::npos)
        << output_.text;
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(BufferTableTest, Base64DecodeMakesAGrowBufferOfTheDecodedBytesOrNothing) {
    const double id = Real("buffer_base64_decode", {"QUJD"});
    ASSERT_EQ(id, 0.0);
    IBuffer* buffer = Buffer_Get(0);
    EXPECT_EQ(buffer->type, kGrow);
    // Exactly the decoded length, without spare room, although the kind could grow.
    EXPECT_EQ(buffer->size, 3);
    EXPECT_EQ(buffer->position, 0);
    EXPECT_EQ(std::memcmp(buffer->data, "ABC", 3), 0);
    EXPECT_EQ(Text("buffer_base64_encode", {0, 0, -1}), "QUJD");
    // Texts that decode to no bytes give -1, and the count stays at 1, so no empty buffer is made
    // for them.
    for (const char* nothing : {"", "=", "!!!!"}) {
        EXPECT_EQ(Real("buffer_base64_decode", {nothing}), -1.0) << nothing;
        EXPECT_EQ(Buffer_Count(), 1) << nothing;
    }
    // "QUI=" is the two bytes "AB". At offset 1 they replace "BC", so "ABC" becomes "AAB" without
    // any growth.
    builtincall::ExpectUndefined("buffer_base64_decode_ext", {0, "QUI=", 1});
    EXPECT_EQ(std::memcmp(buffer->data, "AAB", 3), 0);
    EXPECT_TRUE(fatalErrors.empty());
    EXPECT_TRUE(output_.text.empty()) << output_.text;
}

TEST_F(BufferTableTest, DigestsAndFillGoThroughTheBuffer) {
    const int id = Create(12, kFixed, 4);
    // The size of -1 covers all 12 bytes. With alignment 4 the byte 7 lands at 0, 4 and 8, and the
    // built-in zeroes the bytes between.
    builtincall::ExpectUndefined("buffer_fill", {id, 0, kU8, 7, -1});
    const uint8_t want[12] = {7, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0};
    EXPECT_EQ(std::memcmp(Buffer_Get(id)->data, want, 12), 0);
    const int text = Create(3, kFixed);
    // Type 13 adds no terminator, so "abc" fills the 3 bytes exactly and the digests cover just
    // those letters.
    Real("buffer_write", {text, 13, "abc"});
    EXPECT_EQ(Text("buffer_md5", {text, 0, -1}), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Text("buffer_sha1", {text, 0, -1}), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_TRUE(fatalErrors.empty());
}

// ---------------------------------------------------------------------------
// Surfaces

namespace surfaces {
// Surface 3 exists: 2 x 1 pixels.
bool Size(int32_t surface, int32_t* w, int32_t* h) {
    if (surface != 3) return false;
    *w = 2;
    *h = 1;
    return true;
}
uint8_t* Read(int32_t, int32_t w, int32_t h) {
    auto* pixels = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(w) * h * 4, true));
    // Gives the 8 bytes 10 to 17, so a position in the buffer can be matched to the byte it came
    // from.
    for (int i = 0; i < w * h * 4; ++i) pixels[i] = static_cast<uint8_t>(10 + i);
    return pixels;
}
// Keeps the last upload. It outlives a test, so the test that reads it clears it first.
std::vector<uint8_t> g_written;
void Write(int32_t, const void* pixels, int32_t w, int32_t h) {
    const auto* p = static_cast<const uint8_t*>(pixels);
    g_written.assign(p, p + static_cast<size_t>(w) * h * 4);
}
}  // namespace surfaces

TEST_F(BufferTableTest, SurfaceCopiesNeedAnExistingSurface) {
    const int id = Create(16, kFixed);
    // SetUp removed the hooks, so at this point not even surface 3 exists and both directions
    // report the id they were given.
    builtincall::ExpectUndefined("buffer_get_surface", {id, 3, 0, 0, 0});
    builtincall::ExpectUndefined("buffer_set_surface", {id, 4, 0, 0, 0});
    EXPECT_EQ(fatalErrors, (std::vector<std::string>{"surface does not exist 3", "surface does not exist 4"}));

    fatalErrors.clear();
    surfaces::g_written.clear();
    const BufferSurfaceAccess access{surfaces::Size, surfaces::Read, surfaces::Write};
    Buffer_SetSurfaceAccess(&access);
    // The 4 is the offset in the buffer: the 8 bytes land at 4 to 11, so index 4 holds 10 and
    // index 11 holds 17.
    builtincall::ExpectUndefined("buffer_get_surface", {id, 3, 0, 4, 0});
    EXPECT_EQ(Buffer_Get(id)->data[4], 10);
    EXPECT_EQ(Buffer_Get(id)->data[11], 17);
    // Uploads the same 8 bytes from the same offset, which makes the written pixels equal to those
    // read before.
    builtincall::ExpectUndefined("buffer_set_surface", {id, 3, 0, 4, 0});
    ASSERT_EQ(surfaces::g_written.size(), 8u);
    EXPECT_EQ(surfaces::g_written[0], 10);
    builtincall::ExpectUndefined("buffer_get_surface", {id, 9, 0, 0, 0});
    EXPECT_EQ(fatalErrors, std::vector<std::string>{"surface does not exist 9"});
}

// ---------------------------------------------------------------------------
// Vertex buffers (through a lookup of the test's own)

namespace vertices {
// Vertex buffer 0: 4 vertices of 3 bytes; 1: frozen; 2: empty; 3: no format;
// 4: a format that has gone; 5: fewer bytes than its count says; 6: more
// vertices than a buffer can hold.
uint8_t g_bytes[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// A row gives the bytes, their number, the vertex count, the format, the bytes per vertex and
// whether it is frozen. Returning false means that there is no such vertex buffer. A format that
// is gone differs from none: it has an index, 9, but a vertex size of -1.
bool Lookup(int32_t index, BufferVertexData* out) {
    switch (index) {
        case 0: *out = {g_bytes, 12, 4, 1, 3, false}; return true;
        case 1: *out = {nullptr, 0, 4, 1, 3, true}; return true;
        case 2: *out = {g_bytes, 0, 0, 1, 3, false}; return true;
        case 3: *out = {g_bytes, 12, 4, -1, -1, false}; return true;
        case 4: *out = {g_bytes, 12, 4, 9, -1, false}; return true;
        case 5: *out = {g_bytes, 6, 4, 1, 3, false}; return true;
        case 6: *out = {g_bytes, 12, INT32_MAX, 1, 3, false}; return true;
        default: return false;
    }
}
}  // namespace vertices

TEST_F(BufferTableTest, BuffersFromVertexBuffersReportEachRefusal) {
    Buffer_SetVertexLookup(vertices::Lookup);
    struct Case {
        const char* name;
        std::vector<Arg> args;
        const char* error;
    };
    // No buffer exists here, so the destination 0 in the copy rows is missing as well. Those rows
    // still report the vertex side, which shows that the destination is checked last.
    const Case kCases[] = {
        {"buffer_create_from_vertex_buffer", {9, kFixed, 1}, "Specified vertex buffer doesn't exist."},
        {"buffer_create_from_vertex_buffer", {1, kFixed, 1}, "Can't create buffer from frozen vertex buffer."},
        {"buffer_create_from_vertex_buffer", {2, kFixed, 1}, "Can't create buffer from empty vertex buffer."},
        {"buffer_create_from_vertex_buffer", {3, kFixed, 1}, "Can't create buffer from empty vertex buffer."},
        {"buffer_create_from_vertex_buffer", {0, kFixed, 0}, "Illegal alignment size"},
        {"buffer_create_from_vertex_buffer", {0, kFixed, 2048}, "Illegal alignment size"},
        {"buffer_create_from_vertex_buffer_ext", {9, kFixed, 1, 0, 1}, "Specified vertex buffer doesn't exist."},
        {"buffer_create_from_vertex_buffer_ext", {1, kFixed, 1, 0, 1}, "Can't create buffer from frozen vertex buffer."},
        {"buffer_create_from_vertex_buffer_ext", {2, kFixed, 1, 0, 1}, "Can't create buffer from empty vertex buffer."},
        {"buffer_create_from_vertex_buffer_ext", {0, kFixed, 0, 0, 1}, "Illegal alignment size"},
        {"buffer_create_from_vertex_buffer_ext", {0, kFixed, 1, 0, 0}, "Specified number of verts invalid."},
        {"buffer_create_from_vertex_buffer_ext", {0, kFixed, 1, -1, 1}, "Specified start vertex out of range."},
        {"buffer_create_from_vertex_buffer_ext", {0, kFixed, 1, 4, 1}, "Specified start vertex out of range."},
        {"buffer_create_from_vertex_buffer_ext", {4, kFixed, 1, 0, 1}, "vertex format is invalid."},
        {"buffer_copy_from_vertex_buffer", {9, 0, 1, 0, 0}, "Illegal Vertex Buffer Index"},
        {"buffer_copy_from_vertex_buffer", {1, 0, 1, 0, 0}, "Can't copy from frozen vertex buffer."},
        {"buffer_copy_from_vertex_buffer", {2, 0, 1, 0, 0}, "Can't copy from empty vertex buffer."},
        {"buffer_copy_from_vertex_buffer", {0, 0, 0, 0, 0}, "Specified number of verts invalid."},
        {"buffer_copy_from_vertex_buffer", {0, 4, 1, 0, 0}, "Specified start vertex out of range."},
        {"buffer_copy_from_vertex_buffer", {4, 0, 1, 0, 0}, "vertex format is invalid."},
        {"buffer_copy_from_vertex_buffer", {0, 0, 1, 5, 0}, "Illegal Destination Buffer Index"},
    };
    for (const Case& c : kCases) {
        output_.text.clear();
        ScriptValue r = Call(c.name, c.args);
        const std::string want = std::string(c.name) + ": " + c.error;
        // Searches for the message inside the output, so other text around it does not matter. The
        // name of the built-in is part of what is looked for.
        EXPECT_NE(output_.text.find(want), std::string::npos) << want << "\n" << output_.text;
        // The two creating built-ins answer a refusal with -1, while the copy has no result and
        // leaves it undefined.
        if (std::strcmp(c.name, "buffer_copy_from_vertex_buffer") == 0) {
            EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined)) << want;
        } else {
            EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindReal)) << want;
            EXPECT_EQ(r.real, -1.0) << want;
        }
        r.Free();
    }
    // Refusals must not leave a half-made buffer in the table.
    EXPECT_EQ(Buffer_Count(), 0);
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(BufferTableTest, BuffersFromVertexBuffersCopyTheVertexBytes) {
    Buffer_SetVertexLookup(vertices::Lookup);
    const double whole = Real("buffer_create_from_vertex_buffer", {0, kGrow, 4});
    ASSERT_GE(whole, 0.0);
    IBuffer* w = Buffer_Get(static_cast<int>(whole));
    EXPECT_EQ(w->type, kGrow);
    EXPECT_EQ(w->alignment, 4);
    // 4 vertices of 3 bytes. The alignment of 4 applies to the address and does not pad the size.
    ASSERT_EQ(w->size, 12);
    EXPECT_EQ(std::memcmp(w->data, vertices::g_bytes, 12), 0);

    // From vertex 2, 5 asked: clamped to the 2 that remain.
    const double part = Real("buffer_create_from_vertex_buffer_ext", {0, kFixed, 1, 2, 5});
    ASSERT_GE(part, 0.0);
    IBuffer* p = Buffer_Get(static_cast<int>(part));
    ASSERT_EQ(p->size, 6);
    // Vertex 2 starts at byte 2 x 3 = 6, and the two vertices left give the 6 bytes up to the end.
    EXPECT_EQ(std::memcmp(p->data, vertices::g_bytes + 6, 6), 0);

    // A vertex buffer holding fewer bytes than its count: only those are read.
    const double short_ = Real("buffer_create_from_vertex_buffer", {5, kFixed, 1});
    ASSERT_GE(short_, 0.0);
    IBuffer* s = Buffer_Get(static_cast<int>(short_));
    // The size follows the vertex count, 4 x 3 = 12, although only 6 bytes are there. The rest
    // stays zero: source byte 6 holds a 6, so reading too far would show at index 6.
    ASSERT_EQ(s->size, 12);
    EXPECT_EQ(std::memcmp(s->data, vertices::g_bytes, 6), 0);
    EXPECT_EQ(s->data[6], 0);

    // More bytes than a buffer can hold: no buffer, and the creation failure.
    const int32_t count = Buffer_Count();
    for (const char* name : {"buffer_create_from_vertex_buffer", "buffer_create_from_vertex_buffer_ext"}) {
        output_.text.clear();
        std::vector<Arg> args = {6, kFixed, 1};
        // The longer form takes a start vertex and a count too. INT32_MAX vertices of 3 bytes are
        // more than a 32-bit size can express, so both forms have to notice this before
        // allocating.
        if (std::strcmp(name, "buffer_create_from_vertex_buffer_ext") == 0) args = {6, kFixed, 1, 0, INT32_MAX};
        EXPECT_EQ(Real(name, args), -1.0) << name;
        EXPECT_NE(output_.text.find(std::string(name) + ": Error occurred created buffer"), std::string::npos)
            << output_.text;
    }
    // Compared with the count before the loop, since the buffers made earlier in this test are
    // still alive.
    EXPECT_EQ(Buffer_Count(), count);
    EXPECT_TRUE(fatalErrors.empty());
    // An unknown kind: the table's error (which ends the run) and no buffer.
    EXPECT_EQ(Real("buffer_create_from_vertex_buffer", {0, 9, 1}), -1.0);
    EXPECT_EQ(fatalErrors.size(), 1u);
    EXPECT_EQ(Buffer_Count(), count);
}

TEST_F(BufferTableTest, CopyFromAVertexBufferGrowsGrowBuffersAndWrapsWrapBuffers) {
    Buffer_SetVertexLookup(vertices::Lookup);
    const int grow = Create(2, kGrow);
    // Arguments are vertex buffer, first vertex, vertex count, destination and offset. Vertices 1
    // and 2 are the 6 bytes from byte 3; at offset 1 they end at 7, so the buffer grows from 2 to
    // 7.
    builtincall::ExpectUndefined("buffer_copy_from_vertex_buffer", {0, 1, 2, grow, 1});
    ASSERT_EQ(Buffer_Get(grow)->size, 7);
    EXPECT_EQ(std::memcmp(Buffer_Get(grow)->data + 1, vertices::g_bytes + 3, 6), 0);

    const int wrap = Create(4, kWrap);
    // The wrap buffer keeps its size of 4, and later bytes overwrite earlier ones as the copy goes
    // round.
    builtincall::ExpectUndefined("buffer_copy_from_vertex_buffer", {0, 0, 2, wrap, 2});
    // Six bytes from offset 2 of four: 0 1 at 2 3, then 2 3 at 0 1, then 4 5 at 2 3.
    const uint8_t* d = Buffer_Get(wrap)->data;
    EXPECT_EQ(Buffer_Get(wrap)->size, 4);
    EXPECT_EQ(d[2], 4);
    EXPECT_EQ(d[3], 5);
    EXPECT_EQ(d[0], 2);
    EXPECT_EQ(d[1], 3);

    const int fixed = Create(4, kFixed);
    // Asks for 12 bytes at offset 1 of 4. A fixed buffer neither grows nor wraps, so the first 3
    // are kept and the rest is dropped.
    builtincall::ExpectUndefined("buffer_copy_from_vertex_buffer", {0, 0, 4, fixed, 1});
    EXPECT_EQ(Buffer_Get(fixed)->size, 4);
    EXPECT_EQ(std::memcmp(Buffer_Get(fixed)->data + 1, vertices::g_bytes, 3), 0);
    EXPECT_TRUE(fatalErrors.empty());
}

// ---------------------------------------------------------------------------
// Files

class BufferFilesTest : public BufferTableTest {
protected:
    void SetUp() override {
        BufferTableTest::SetUp();
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // created.
        char pattern[] = "/tmp/buffer_table_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The closing slash lets both the tests and the path sources put a file name directly
        // behind the folder.
        game_ = dir_ + "/game/";
        save_ = dir_ + "/save/";
        ASSERT_EQ(::mkdir(game_.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(save_.c_str(), 0700), 0);
        // The lambdas below capture nothing, so they read the folders from static strings. The
        // pointers they return stay valid as long as those strings are not changed.
        g_game = game_;
        g_save = save_;
        LoadSavePathSources sources;
        sources.gameDirectory = [] { return g_game.c_str(); };
        sources.workingDirectory = [] { return g_game.c_str(); };
        sources.saveRoot = [] { return g_save.c_str(); };
        oldSources_ = LoadSave_SetPathSources(sources);
    }
    void TearDown() override {
        // Put back before the folder is deleted, so the path lookup does not point at a directory
        // that is gone.
        LoadSave_SetPathSources(oldSources_);
        std::string command = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        BufferTableTest::TearDown();
    }
    // Takes a length instead of relying on a terminator, so content with a zero byte in it, such
    // as "hello\0tail", is written whole.
    void WriteFile(const std::string& path, const void* bytes, size_t n) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(::write(fd, bytes, n), static_cast<ssize_t>(n));
        ::close(fd);
    }
    std::string ReadFile(const std::string& path) {
        std::string s;
        const int fd = ::open(path.c_str(), O_RDONLY);
        // A marker and not "", so a file that was not written is not mistaken for an empty one.
        if (fd < 0) return "<missing>";
        char chunk[256];
        ssize_t n;
        while ((n = ::read(fd, chunk, sizeof chunk)) > 0) s.append(chunk, static_cast<size_t>(n));
        ::close(fd);
        return s;
    }

    static inline std::string g_game, g_save;
    std::string dir_, game_, save_;
    LoadSavePathSources oldSources_{};
};

TEST_F(BufferFilesTest, LoadingATenByteFileGivesAGrowBufferReadBackAsText) {
    // 5 letters, the zero and 4 letters make 10 bytes. The literal's own terminator is not
    // written, so the second text ends with the file.
    WriteFile(game_ + "lang.txt", "hello\0tail", 10);
    const double id = Real("buffer_load", {"lang.txt"});
    ASSERT_EQ(id, 0.0);
    IBuffer* b = Buffer_Get(0);
    EXPECT_EQ(b->type, kGrow);
    EXPECT_EQ(b->size, 10);
    EXPECT_EQ(b->usedSize, 10);
    EXPECT_EQ(b->position, 0);
    // Reading a string stops at the zero and steps over it, so the next read starts at offset 6.
    // There the end of the buffer closes the text in place of a zero, and no error is raised.
    EXPECT_EQ(Text("buffer_read", {0, kString}), "hello");
    EXPECT_EQ(Text("buffer_read", {0, kString}), "tail");
    EXPECT_TRUE(fatalErrors.empty());
    // The position is now at the end with nothing left, so this read gives the number 0 and the
    // error, not an empty text.
    EXPECT_EQ(Real("buffer_read", {0, kString}), 0.0);
    EXPECT_EQ(fatalErrors, std::vector<std::string>{"Attempting to read from outside the buffer, returning 0"});
}

TEST_F(BufferFilesTest, LoadingAMissingFileOrAWebAddressPrintsItsLineAndGivesMinusOne) {
    // Web addresses are treated like a file that is not there. The message goes to the debug
    // console and names the file as the script gave it.
    for (const char* name : {"missing.bin", "http://example.invalid/x", "https://example.invalid/y"}) {
        debug_.text.clear();
        EXPECT_EQ(Real("buffer_load", {name}), -1.0) << name;
        // Compared in full, so the text is cleared before each name.
        EXPECT_EQ(debug_.text, std::string("ERROR!!! :: Failed to open file: ") + name + " for buffer_load()\n");
    }
    EXPECT_EQ(Buffer_Count(), 0);
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(BufferFilesTest, SavingWritesTheUsedPartAndAlwaysGivesZero) {
    const int id = Create(100, kGrow);
    // Uses 10 of the 100 bytes. The file read back below has 10 bytes, so the unused 90 are not
    // saved.
    Real("buffer_write", {id, 13, "0123456789"});
    EXPECT_EQ(Real("buffer_save", {id, "out.bin"}), 0.0);
    EXPECT_EQ(ReadFile(save_ + "out.bin"), "0123456789");
    // Offset 2 and size 3 select "234" from the ten digits.
    builtincall::ExpectUndefined("buffer_save_ext", {id, "part.bin", 2, 3});
    EXPECT_EQ(ReadFile(save_ + "part.bin"), "234");
    // A save the save area refuses still gives 0.
    EXPECT_EQ(Real("buffer_save", {id, "/proc/never/out.bin"}), 0.0);
    EXPECT_EQ(ReadFile("/proc/never/out.bin"), "<missing>");

    // Loading into an existing buffer, whole or in part.
    WriteFile(game_ + "five.bin", "ABCDE", 5);
    const int fixed = Create(3, kFixed);
    // The last argument is the offset in the buffer: "A" and "B" go to 1 and 2, and the other
    // three bytes do not fit.
    builtincall::ExpectUndefined("buffer_load_ext", {fixed, "five.bin", 1});
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(fixed)->data), 3), std::string("\0AB", 3));
    // Skips 3 bytes of the file and takes 2, "DE", to the start of the buffer. The 'B' from the
    // load before stays at index 2.
    builtincall::ExpectUndefined("buffer_load_partial", {fixed, "five.bin", 3, 2, 0});
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(fixed)->data), 3), std::string("DEB", 3));
    EXPECT_TRUE(fatalErrors.empty());
}

}  // namespace test_buffer_table
