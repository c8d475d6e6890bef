// Remote debugger request commands: the exact reply bytes each command lays
// down for small fixtures, the "not found" answers for references the peer
// invents, and requests whose counts run past their end.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/GameHeader.h"
#include "engine/debugger/DebugCommands.h"
#include "engine/debugger/DebugWriters.h"
#include "engine/debugger/Debugger.h"
#include "engine/function/DsGrid.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsTables.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/Profiler.h"
#include "engine/runner/RunLoop.h"
#include "engine/runner/RunnerServices.h"
#include "tests/engine/builtins/DeviceBuiltinsTestSupport.h"
#include "tests/engine/code/ValueTestSupport.h"
#include "tests/engine/datafile/ChunkTestSupport.h"
#include "tests/engine/debugger/DebugBytes.h"

namespace test_debug_commands {

// Bytes of a request or an expected reply, built by hand.
using Bytes = debugbytes::Bytes;

using valtest::MakeReal;
ScriptValue Real(double d) { return MakeReal(d); }

std::string* g_console = nullptr;
void CaptureConsole(const char* text) {
    if (g_console) *g_console += text;
}

class DebugCommands : public ::testing::Test {
protected:
    void SetUp() override {
        reply = new IBuffer(16, kBufferGrow, 1);
        ASSERT_NE(reply, nullptr);
        previousHook = DebugOutput_SetHook(CaptureConsole);
        g_console = &console;
        Runner_InstallCalls(true);
    }
    void TearDown() override {
        Runner_InstallCalls(false);
        g_console = nullptr;
        DebugOutput_SetHook(previousHook);
        delete request;
        delete reply;
        Debug_ForgetNamedArrays();
        DataStructures_DestroyAll();
        DebuggerState& state = Debugger_State();
        state.pickedInstance = -1;
        state.stopped = false;
        MM_FREE(state.capture);
        state.capture = nullptr;
        state.captureLength = 0;
        MM_FREE(state.pendingMessage);
        state.pendingMessage = nullptr;
        MM_FREE(state.frameTimes);
        state.frameTimes = nullptr;
        state.frameTimeCount = 0;
        for (int32_t i = 0; i < state.logCount; ++i) MM_FREE(state.log[i].text);
        MM_FREE(state.log);
        state.log = nullptr;
        state.logCount = state.logCapacity = 0;
        state.logOverflow = false;
        GameHeader_Reset();
    }
    // Runs the command over the request bytes into an empty reply.
    bool Run(int32_t command, const Bytes& fields) {
        requestBytes = fields.b;
        if (requestBytes.empty()) requestBytes.push_back(0);  // a block to point at; size 0 below
        delete request;
        request = new IBuffer(requestBytes.data(), static_cast<int32_t>(fields.b.size()), kBufferFixed, 1, false);
        reply->Seek(kBufferSeekStart, 0);
        return Debug_ReadCommand(command, reply, request);
    }
    std::vector<uint8_t> Written() const { return std::vector<uint8_t>(reply->data, reply->data + reply->position); }

    IBuffer* reply = nullptr;
    IBuffer* request = nullptr;
    std::vector<uint8_t> requestBytes;
    std::string console;
    DebugOutputHook previousHook = nullptr;
};

// An array value of rows, row r holding r + 1 numbers r * 100 + i.
ScriptValue MakeArray(int32_t rows) {
    ScriptValue array;
    array.InitUnset();
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t i = 0; i <= r % 3; ++i) array.ArrayElementForWrite(ArrayIndex_Pack(r, i))->SetReal(r * 100 + i);
    return array;
}

// ---------------------------------------------------------------------------
// Dispatch

TEST_F(DebugCommands, PickedInstanceAndUnknownCommands) {
    Debugger_State().pickedInstance = 100042;
    EXPECT_TRUE(Run(15, Bytes()));
    EXPECT_EQ(Written(), Bytes().u32(100042).b);

    for (int32_t command : {0, 2, 9, 14, 19, 99, -5}) {
        SCOPED_TRACE(command);
        console.clear();
        EXPECT_TRUE(Run(command, Bytes().u32(1)));
        EXPECT_TRUE(Written().empty());
        EXPECT_EQ(console, "Debug_ReadCommand: unknown command " + std::to_string(command) + "\n");
    }
}

// Every counted command stops at the first entry the request does not hold:
// the reply's count is the entries answered, and the command reports the cut.
TEST_F(DebugCommands, CountsPastTheEndOfTheRequest) {
    struct Case {
        const char* name;
        int32_t command;
        Bytes request;
        Bytes reply;
    };
    const Case cases[] = {
        {"7 no count", 7, Bytes().u16(1), Bytes()},
        {"7 two of five", 7, Bytes().u32(5).u32(7).u32(8).u16(0), Bytes().u32(2).u32(7).u32(0).u32(8).u32(0)},
        {"8 huge count", 8, Bytes().u32(0xFFFFFFFFu).u64(16), Bytes().u32(1).u64(16).u32(0)},
        {"12 half an entry", 12, Bytes().u32(1).u64(8), Bytes().u32(0)},
        {"13 half an entry", 13, Bytes().u32(2).u32(0).u32(0), Bytes().u32(0)},
        {"16 no page", 16, Bytes().s32(3).s32(-1), Bytes().u32(0)},
        {"17 no value", 17, Bytes().u32(0).u32(0).u32(0).u32(0).u32(0), Bytes()},
        {"17 text past the end", 17, Bytes().u32(0).u32(0).u32(0).u32(0).u32(1).u32(50).u32(0), Bytes()},
        {"18 half an entry", 18, Bytes().s32(1).u32(0), Bytes().u32(0)},
        {"1 no flags", 1, Bytes().u32(9), Bytes()},
        {"11 nothing", 11, Bytes(), Bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Run(c.command, c.request));
        EXPECT_EQ(Written(), c.reply.b);
    }
}

TEST_F(DebugCommands, NegativeCountsAnswerNothing) {
    EXPECT_TRUE(Run(16, Bytes().s32(-3)));
    EXPECT_EQ(Written(), Bytes().u32(0).b);
    EXPECT_TRUE(Run(18, Bytes().s32(-1)));
    EXPECT_EQ(Written(), Bytes().u32(0).b);
}

// ---------------------------------------------------------------------------
// References

TEST_F(DebugCommands, StaleObjectReferencesAreNotFound) {
    ZNObjectBase* object = new ZNObjectBase(0, kKindUnset);
    ASSERT_NE(object, nullptr);
    const uint64_t address = reinterpret_cast<uintptr_t>(object);
    // Never tracked: not trusted; freed addresses and made-up ones alike.
    EXPECT_TRUE(Run(8, Bytes().u32(3).u64(address).u64(0).u64(0xDEADBEEF00ull)));
    EXPECT_EQ(Written(), Bytes().u32(3).u64(address).u32(0).u64(0).u32(0).u64(0xDEADBEEF00ull).u32(0).b);

    GC_TrackObject(object);
    EXPECT_TRUE(Run(8, Bytes().u32(1).u64(address)));
    const std::vector<uint8_t> written = Written();
    ASSERT_GE(written.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + 16), Bytes().u32(1).u64(address).u32(1).b);
    GC_UntrackObject(object);
    delete object;
}

TEST_F(DebugCommands, InstanceIdsWithoutInstance) {
    EXPECT_TRUE(Run(7, Bytes().u32(2).u32(100001).u32(0xFFFFFFFFu)));
    EXPECT_EQ(Written(), Bytes().u32(2).u32(100001).u32(0).u32(0xFFFFFFFFu).u32(0).b);
}

TEST_F(DebugCommands, InstanceFoundByItsId) {
    CInstance* instance = new CInstance(0.0f, 0.0f, 100123, 0, false);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(InstanceHash::Insert(100123, instance));
    EXPECT_TRUE(Run(7, Bytes().u32(2).u32(100123).u32(100124)));
    const std::vector<uint8_t> w = Written();
    // The record follows the found marker; the missing one closes the reply.
    ASSERT_GT(w.size(), 12u + 8u);
    EXPECT_EQ(std::vector<uint8_t>(w.begin(), w.begin() + 12), Bytes().u32(2).u32(100123).u32(1).b);
    EXPECT_EQ(std::vector<uint8_t>(w.end() - 8, w.end()), Bytes().u32(100124).u32(0).b);
    ASSERT_TRUE(InstanceHash::Remove(100123));
    delete instance;
}

// ---------------------------------------------------------------------------
// Command 12: array rows

TEST_F(DebugCommands, ArrayRowsFromAStart) {
    ScriptValue array = MakeArray(25);
    const uint64_t address = reinterpret_cast<uintptr_t>(array.arr);
    Debug_WriteValue(reply, array);  // the client learns the address from a reply
    struct Case {
        int32_t start, first, n;
    };
    const Case cases[] = {{20, 20, 5}, {30, 30, 0}, {-1, 0, 10}, {0, 0, 10}, {24, 24, 1}, {25, 25, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_TRUE(Run(12, Bytes().u32(1).u64(address).s32(c.start)));
        Bytes expected;
        expected.u32(1).u64(address).u32(25).u32(static_cast<uint32_t>(c.first)).u32(static_cast<uint32_t>(c.n));
        for (int32_t r = c.first; r < c.first + c.n; ++r) {
            const int32_t length = r % 3 + 1;
            expected.u32(static_cast<uint32_t>(length));
            for (int32_t i = 0; i < length; ++i) expected.real(r * 100 + i);
        }
        EXPECT_EQ(Written(), expected.b);
    }
    array.Free();
}

TEST_F(DebugCommands, ArraysNotNamedByAReplyAreNotRead) {
    ScriptValue array = MakeArray(3);
    const uint64_t address = reinterpret_cast<uintptr_t>(array.arr);
    EXPECT_TRUE(Run(12, Bytes().u32(2).u64(address).s32(0).u64(8).s32(-4)));
    EXPECT_EQ(Written(), Bytes().u32(2).u64(address).u32(0).u32(0).u32(0).u64(8).u32(0).u32(0).u32(0).b);

    // Named, then forgotten by the next status: no longer trusted.
    Debug_WriteValue(reply, array);
    Debug_ForgetNamedArrays();
    EXPECT_TRUE(Run(12, Bytes().u32(1).u64(address).s32(0)));
    EXPECT_EQ(Written(), Bytes().u32(1).u64(address).u32(0).u32(0).u32(0).b);
    array.Free();
}

// ---------------------------------------------------------------------------
// Command 13: data structures

TEST_F(DebugCommands, StructuresByKind) {
    const int32_t list = DsList_Create();
    for (int i = 0; i < 3; ++i) DsList_Find(list)->Add(Real(i + 1));
    const int32_t grid = DsGrid_Create(2, 1);
    *DsGrid_Find(grid)->Cell(0, 0) = Real(5);
    *DsGrid_Find(grid)->Cell(1, 0) = Real(6);

    Bytes req;
    req.u32(6);
    req.u32(0).u32(static_cast<uint32_t>(list)).u32(1);            // list from entry 1
    req.u32(0).u32(static_cast<uint32_t>(list)).u32(0xFFFFFFFFu);  // first look: the whole list
    req.u32(5).u32(static_cast<uint32_t>(grid)).u32(0xFFFFFFFFu);  // first look: the whole grid
    req.u32(9).u32(static_cast<uint32_t>(list)).u32(0);            // unknown kind
    req.u32(2).u32(77).u32(0);                                     // no such stack
    req.u32(1).u32(static_cast<uint32_t>(list)).u32(0);            // a list handle is no map
    EXPECT_TRUE(Run(13, req));

    Bytes expected;
    expected.u32(6);
    expected.u32(0).u32(static_cast<uint32_t>(list)).u32(1).u32(3).u32(2).real(2).real(3);
    expected.u32(0).u32(static_cast<uint32_t>(list)).u32(0).u32(3).u32(3).real(1).real(2).real(3);
    expected.u32(5).u32(static_cast<uint32_t>(grid)).u32(0).u32(2).u32(1).u32(2).real(5).real(6);
    expected.u32(9).u32(static_cast<uint32_t>(list)).u32(0);
    expected.u32(2).u32(77).u32(0).u32(0xFFFFFFFFu);
    expected.u32(1).u32(static_cast<uint32_t>(list)).u32(0).u32(0xFFFFFFFFu);
    EXPECT_EQ(Written(), expected.b);
}

// ---------------------------------------------------------------------------
// Command 16: buffer pages

TEST_F(DebugCommands, BufferPages) {
    const int32_t id = Buffer_Create(2500, kBufferGrow, 4);
    ASSERT_GE(id, 0);
    IBuffer* buffer = Buffer_Get(id);
    for (int32_t i = 0; i < 2500; ++i) buffer->data[i] = static_cast<uint8_t>(i * 7);
    buffer->Seek(kBufferSeekStart, 12);

    struct Case {
        uint32_t page, offset, length;
    };
    const Case cases[] = {{0, 0, 1024}, {1, 1024, 1024}, {2, 2048, 452}, {5, 2048, 452}, {0xFFFFFFFFu, 2048, 452}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_TRUE(Run(16, Bytes().s32(1).s32(id).u32(c.page)));
        Bytes expected;
        expected.u32(1).u32(static_cast<uint32_t>(id)).u32(2500).u32(kBufferGrow).u32(4).u32(12);
        expected.u32(c.offset).u32(c.length);
        for (uint32_t i = c.offset; i < c.offset + c.length; ++i) expected.b.push_back(static_cast<uint8_t>(i * 7));
        EXPECT_EQ(Written(), expected.b);
    }
    Buffer_Free(id);
}

TEST_F(DebugCommands, BufferPagesNotFound) {
    const int32_t empty = Buffer_Create(0, kBufferGrow, 1);
    ASSERT_GE(empty, 0);
    const int32_t freed = Buffer_Create(8, kBufferFixed, 1);
    ASSERT_GE(freed, 0);
    Buffer_Free(freed);
    EXPECT_TRUE(Run(16, Bytes().s32(4).s32(freed).u32(0).s32(-1).u32(0).s32(1 << 29).u32(0).s32(empty).u32(3)));
    Bytes expected;
    expected.u32(4).u32(static_cast<uint32_t>(freed)).u32(0xFFFFFFFFu).u32(0xFFFFFFFFu).u32(0xFFFFFFFFu);
    expected.u32(1u << 29).u32(0xFFFFFFFFu);
    expected.u32(static_cast<uint32_t>(empty)).u32(0).u32(kBufferGrow).u32(1).u32(0).u32(0).u32(0);
    EXPECT_EQ(Written(), expected.b);
    Buffer_Free(empty);
}

TEST_F(DebugCommands, TheRequestsOwnBufferIsNotRead) {
    Bytes fields;
    fields.s32(1).s32(0).u32(0);
    auto* bytes = static_cast<uint8_t*>(MM_ALLOC(fields.b.size(), false));
    ASSERT_NE(bytes, nullptr);
    std::memcpy(bytes, fields.b.data(), fields.b.size());
    const int32_t id = Buffer_CreateFromData(bytes, static_cast<int32_t>(fields.b.size()), true);
    ASSERT_GE(id, 0);
    // Patch the id the request asks about to its own.
    IBuffer* own = Buffer_Get(id);
    own->Poke(4, kBufferS32, Real(id));
    own->Seek(kBufferSeekStart, 0);
    reply->Seek(kBufferSeekStart, 0);
    EXPECT_TRUE(Debug_ReadCommand(16, reply, own));
    EXPECT_EQ(Written(), Bytes().u32(1).u32(static_cast<uint32_t>(id)).u32(0xFFFFFFFFu).b);
    Buffer_Free(id);
}

// ---------------------------------------------------------------------------
// Command 17: set element

TEST_F(DebugCommands, SetElement) {
    const int32_t list = DsList_Create();
    DsList_Find(list)->Add(Real(1));
    DsList_Find(list)->Add(Real(2));
    const int32_t grid = DsGrid_Create(2, 2);
    const uint32_t l = static_cast<uint32_t>(list);
    const uint32_t g = static_cast<uint32_t>(grid);

    EXPECT_TRUE(Run(17, Bytes().u32(0).u32(l).u32(1).u32(0).u32(0).f64(9.5)));
    EXPECT_EQ(Written(), Bytes().u32(1).b);
    EXPECT_EQ(DsList_Find(list)->GetItem(1)->real, 9.5);

    EXPECT_TRUE(Run(17, Bytes().u32(0).u32(l).u32(0).u32(0).u32(1).text("hi")));
    EXPECT_EQ(Written(), Bytes().u32(1).b);
    ASSERT_EQ(DsList_Find(list)->GetItem(0)->Kind(), static_cast<uint32_t>(kKindString));
    EXPECT_STREQ(DsList_Find(list)->GetItem(0)->GetStringText(), "hi");

    // A text sent without its terminator ends at its length.
    EXPECT_TRUE(Run(17, Bytes().u32(0).u32(l).u32(0).u32(0).u32(1).u32(2).u16(0x6F6E)));
    EXPECT_STREQ(DsList_Find(list)->GetItem(0)->GetStringText(), "no");

    EXPECT_TRUE(Run(17, Bytes().u32(5).u32(g).u32(1).u32(0).u32(0).f64(4)));
    EXPECT_EQ(Written(), Bytes().u32(1).b);
    EXPECT_EQ(DsGrid_Find(grid)->Cell(1, 0)->real, 4.0);

    struct Refused {
        const char* name;
        uint32_t kind, index, position, row;
    };
    const Refused refused[] = {
        {"list index past the end", 0, l, 2, 0},
        {"grid row past the height", 5, g, 0, 2},
        {"unknown kind", 6, l, 0, 0},
        {"no such list", 0, 999, 0, 0},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(Run(17, Bytes().u32(r.kind).u32(r.index).u32(r.position).u32(r.row).u32(0).f64(1)));
        EXPECT_EQ(Written(), Bytes().u32(0).b);
    }
    EXPECT_EQ(DsList_Find(list)->Size(), 2);
}

// ---------------------------------------------------------------------------
// Command 18 without a graphics device

TEST_F(DebugCommands, ImagesWithoutADevice) {
    EXPECT_TRUE(Run(18, Bytes().s32(2).u32(0).u32(1).u32(3).u32(0)));
    EXPECT_EQ(Written(), Bytes().u32(2).s32(-1).s32(-1).b);
}

// ---------------------------------------------------------------------------
// Command 1 and the instance-reply sections

TEST_F(DebugCommands, StatusReplyOfAnOlderDataFile) {
    DebuggerState& state = Debugger_State();
    state.stopped = true;
    state.frameTimeTotal = 50.0;
    state.frameTimeSamples = 4;
    state.capture = static_cast<char*>(MM_ALLOC(kDebugCaptureBytes, true));
    ASSERT_NE(state.capture, nullptr);
    std::strcpy(state.capture, "line\n");
    state.captureLength = 5;

    EXPECT_TRUE(Run(1, Bytes().u32(0xABCD).s32(1)));
    const std::vector<uint8_t> w = Written();
    // stopped, tag, average frame time, memory, u64 0, console text, profile.
    Bytes expected;
    expected.u32(1).u32(0xABCD).s32(12);
    ASSERT_EQ(w.size(), expected.b.size() + 4 + 8 + 10 + 4);
    EXPECT_EQ(std::vector<uint8_t>(w.begin(), w.begin() + 12), expected.b);
    EXPECT_EQ(std::vector<uint8_t>(w.begin() + 16, w.end()), Bytes().u64(0).text("line\n").s32(0).b);
    EXPECT_EQ(state.frameTimeSamples, 0);
    EXPECT_EQ(state.frameTimeTotal, 0.0);
    EXPECT_EQ(state.captureLength, 0);
    EXPECT_TRUE(Profiler::Active());

    // Nothing new: an average of 0 and an empty text; bit 0 clear switches profiling off.
    EXPECT_TRUE(Run(1, Bytes().u32(1).s32(0)));
    const std::vector<uint8_t> again = Written();
    ASSERT_EQ(again.size(), 12u + 4 + 8 + 5 + 4);
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.begin() + 12), Bytes().u32(1).u32(1).s32(0).b);
    EXPECT_EQ(std::vector<uint8_t>(again.begin() + 16, again.end()), Bytes().u64(0).text("").s32(0).b);
    EXPECT_FALSE(Profiler::Active());
    Debug_SetPacerWaiting(true);
}

TEST_F(DebugCommands, StatusReplyOfALayeredDataFile) {
    chunktest::ReadEarlyHeader("GEN8", 7, {{chunktest::kHeaderMajorVersion, 2}});
    ASSERT_TRUE(GameData_MajorAbove1());
    DebuggerState& state = Debugger_State();
    state.frameTimes = static_cast<float*>(MM_ALLOC(sizeof(float) * kDebugFrameTimeSlots, true));
    ASSERT_NE(state.frameTimes, nullptr);
    state.frameTimes[0] = 16.5f;
    state.frameTimes[1] = 17.25f;
    state.frameTimeCount = 2;
    state.log = static_cast<DebugLogEntry*>(MM_ALLOC(sizeof(DebugLogEntry) * 4, true));
    ASSERT_NE(state.log, nullptr);
    state.logCapacity = 4;
    const char* lines[] = {"Room start", "surface_create 64x64"};
    for (int32_t i = 0; i < 2; ++i) {
        state.log[i].kind = static_cast<uint16_t>(i + 3);
        state.log[i].text = static_cast<char*>(MM_ALLOC(std::strlen(lines[i]) + 1, false));
        ASSERT_NE(state.log[i].text, nullptr);
        std::strcpy(state.log[i].text, lines[i]);
    }
    state.logCount = 2;
    state.logOverflow = true;

    EXPECT_TRUE(Run(1, Bytes().u32(7).s32(0)));
    const std::vector<uint8_t> w = Written();
    Bytes head;
    head.u32(0).u32(7).u32(2).f32(16.5f).f32(17.25f).s32(Runner_Pacer().fps);
    Bytes tail;
    tail.u64(0).u16(2).u16(3).text(lines[0]).u16(4).text(lines[1]).text("").s32(0);
    ASSERT_EQ(w.size(), head.b.size() + 4 + tail.b.size());
    EXPECT_EQ(std::vector<uint8_t>(w.begin(), w.begin() + static_cast<long>(head.b.size())), head.b);
    EXPECT_EQ(std::vector<uint8_t>(w.begin() + static_cast<long>(head.b.size()) + 4, w.end()), tail.b);
    EXPECT_EQ(state.frameTimeCount, 0);
    EXPECT_EQ(state.logCount, 0);
    EXPECT_FALSE(state.logOverflow);

    // Drained: no samples, no lines.
    EXPECT_TRUE(Run(1, Bytes().u32(8).s32(0)));
    const std::vector<uint8_t> again = Written();
    ASSERT_EQ(again.size(), 16u + 4 + 8 + 2 + 5 + 4);
    EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.begin() + 16),
              Bytes().u32(0).u32(8).u32(0).s32(Runner_Pacer().fps).b);
    EXPECT_EQ(std::vector<uint8_t>(again.begin() + 20, again.end()), Bytes().u64(0).u16(0).text("").s32(0).b);
    Debug_SetPacerWaiting(true);
}

TEST_F(DebugCommands, InstanceDataWhileRunning) {
    int32_t counts[7] = {};
    for (int32_t kind = kDsKindFirst; kind <= kDsKindLast; ++kind) DsTable_Slots(kind, &counts[kind]);
    EXPECT_TRUE(Run(11, Bytes().s32(0)));
    EXPECT_EQ(Written(), Bytes()
                             .u32(0)  // running
                             .u32(0)  // globals not asked
                             .u32(static_cast<uint32_t>(counts[kDsTypeList]))
                             .u32(static_cast<uint32_t>(counts[kDsTypeStack]))
                             .u32(static_cast<uint32_t>(counts[kDsTypeMap]))
                             .u32(static_cast<uint32_t>(counts[kDsTypeQueue]))
                             .u32(static_cast<uint32_t>(counts[kDsTypePriority]))
                             .u32(static_cast<uint32_t>(counts[kDsTypeGrid]))
                             .u32(0)  // instances not asked
                             .b);
}

TEST_F(DebugCommands, InstanceDataWhileStoppedLeadsWithMemory) {
    Debugger_State().stopped = true;
    EXPECT_TRUE(Run(11, Bytes().s32(0)));
    const std::vector<uint8_t> w = Written();
    ASSERT_GT(w.size(), 16u);
    EXPECT_EQ(std::vector<uint8_t>(w.begin(), w.begin() + 4), Bytes().u32(1).b);
    EXPECT_EQ(std::vector<uint8_t>(w.begin() + 8, w.begin() + 16), Bytes().u64(0).b);
}

TEST_F(DebugCommands, PendingMessageIsSentOnce) {
    DebuggerState& state = Debugger_State();
    const char* message = "ERROR in action";
    state.pendingMessage = static_cast<char*>(MM_ALLOC(std::strlen(message) + 1, false));
    ASSERT_NE(state.pendingMessage, nullptr);
    std::strcpy(state.pendingMessage, message);
    Debug_WritePendingMessage(reply);
    Debug_WritePendingMessage(reply);
    EXPECT_EQ(Written(), Bytes().text(message).text("").b);
    EXPECT_EQ(state.pendingMessage, nullptr);
}

TEST_F(DebugCommands, ConsoleTextWithoutACaptureBuffer) {
    Debug_WriteConsoleText(reply);
    EXPECT_EQ(Written(), Bytes().text("").b);
}

TEST_F(DebugCommands, SurfaceListNotAsked) {
    Debug_WriteSurfaceList(reply, false);
    EXPECT_EQ(Written(), Bytes().u32(0).b);
}

TEST_F(DebugCommands, MemoryInUseLeavesOutTheCaptureBuffer) {
    DebuggerState& state = Debugger_State();
    // The memory manager's first block of this size may set up its own
    // bookkeeping: take and give one back before measuring.
    MM_FREE(MM_ALLOC(kDebugCaptureBytes, true));
    const uint32_t before = Debug_MemoryInUse();
    state.capture = static_cast<char*>(MM_ALLOC(kDebugCaptureBytes, true));
    ASSERT_NE(state.capture, nullptr);
    const uint32_t with = Debug_MemoryInUse();
    // The block is in the heap, and taken out again: what is left is at most the allocator's headers.
    EXPECT_LE(with > before ? with - before : before - with, 256u);
}

// ---------------------------------------------------------------------------
// Images and the surface list on a started device

class DebugCommandImages : public devicebuiltinstest::DeviceBuiltinsTest {
protected:
    void SetUp() override {
        DeviceBuiltinsTest::SetUp();
        reply = new IBuffer(16, kBufferGrow, 1);
        ASSERT_NE(reply, nullptr);
    }
    void TearDown() override {
        delete request;
        delete reply;
        DeviceBuiltinsTest::TearDown();
    }
    bool Run(int32_t command, const Bytes& fields) {
        requestBytes = fields.b;
        delete request;
        request = new IBuffer(requestBytes.data(), static_cast<int32_t>(requestBytes.size()), kBufferFixed, 1, false);
        reply->Seek(kBufferSeekStart, 0);
        return Debug_ReadCommand(command, reply, request);
    }
    std::vector<uint8_t> Written() const { return std::vector<uint8_t>(reply->data, reply->data + reply->position); }
    // A w x h surface whose pixel (x, y) is the word 0xA0000000 | y << 8 | x.
    int32_t PatternSurface(int32_t w, int32_t h) {
        const int32_t id = Surface_Create(w, h, -1);
        EXPECT_GE(id, 0);
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) pixels.push_back(0xA0000000u | uint32_t(y) << 8 | uint32_t(x));
        Texture_WritePixels(pixels.data(), Texture_GetHandle(Surface_GetTexture(id)), 0, 0, w, h);
        return id;
    }
    static void Pattern(Bytes& out, int32_t w, int32_t h) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) out.u32(0xA0000000u | uint32_t(y) << 8 | uint32_t(x));
    }

    IBuffer* reply = nullptr;
    IBuffer* request = nullptr;
    std::vector<uint8_t> requestBytes;
};

TEST_F(DebugCommandImages, SurfacesAndTexturesReadBack) {
    const int32_t surface = PatternSurface(3, 2);
    const int32_t slot = Surface_GetTexture(surface);
    ASSERT_GE(slot, 0);
    Bytes req;
    req.s32(4);
    req.u32(static_cast<uint32_t>(surface)).u32(0);  // by surface id
    req.u32(static_cast<uint32_t>(slot)).u32(1);     // by texture slot
    req.u32(static_cast<uint32_t>(surface) + 50).u32(0);  // no such surface
    req.u32(0xFFFFFFF0u).u32(1);                     // no such slot
    EXPECT_TRUE(Run(18, req));

    Bytes expected;
    expected.u32(4);
    expected.s32(slot).s32(surface).u32(3).u32(2).u32(24);
    Pattern(expected, 3, 2);
    expected.s32(slot).s32(-1).u32(3).u32(2).u32(24);
    Pattern(expected, 3, 2);
    expected.s32(-1).s32(-1);
    EXPECT_EQ(Written(), expected.b);
    Surface_Free(surface, true);
}

TEST_F(DebugCommandImages, SurfaceListInTableOrder) {
    const int32_t a = Surface_Create(2, 2, -1);
    const int32_t b = Surface_Create(2, 2, -1);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    Surface_SetApplicationSurface(b);
    Debug_WriteSurfaceList(reply, true);
    Bytes expected;
    expected.s32(TextureSlot_Count()).s32(b).u32(2).u32(static_cast<uint32_t>(a)).u32(static_cast<uint32_t>(b));
    EXPECT_EQ(Written(), expected.b);
    Surface_Free(a, true);
    Surface_Free(b, true);
}

}  // namespace test_debug_commands
