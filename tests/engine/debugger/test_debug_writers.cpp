// Debugger reply writers: the exact bytes of values, paging headers, the six
// data-structure sections, the structure counts, object and instance
// variable sections, and the registry that vouches for addresses the client
// sends back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/code/BuiltinVariables.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptArguments.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/VariableNames.h"
#include "engine/debugger/DebugWriters.h"
#include "engine/function/DsGrid.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsPriority.h"
#include "engine/function/DsQueue.h"
#include "engine/function/DsStack.h"
#include "engine/function/DsTables.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/Fatal.h"
#include "engine/variable/BuiltinVariablesRegister.h"
#include "engine/vm/VMState.h"
#include "tests/engine/code/ValueTestSupport.h"
#include "tests/engine/debugger/DebugBytes.h"

namespace test_debug_writers {

// Expected bytes, built by hand independently of the writers.
using Bytes = debugbytes::Bytes;

using valtest::MakeReal;
ScriptValue Real(double d) { return MakeReal(d); }
ScriptValue Text(const char* t) {
    ScriptValue v;
    v.InitUnset();
    v.SetNewString(t);
    return v;
}

class DebugWriters : public ::testing::Test {
protected:
    void SetUp() override {
        buffer = new IBuffer(16, kBufferGrow, 1);
        ASSERT_NE(buffer, nullptr);
    }
    void TearDown() override {
        Debug_ForgetNamedArrays();
        delete buffer;
        DataStructures_DestroyAll();
    }
    std::vector<uint8_t> Written() const {
        return std::vector<uint8_t>(buffer->data, buffer->data + buffer->position);
    }
    void Expect(const Bytes& expected) {
        EXPECT_EQ(Written(), expected.b);
        buffer->Seek(kBufferSeekStart, 0);
    }
    IBuffer* buffer = nullptr;
};

// ---------------------------------------------------------------------------
// Fields and values

TEST_F(DebugWriters, StringFieldCountsTheTerminator) {
    DebugBuffer_WriteString(buffer, "ab");
    EXPECT_EQ(Written(), (std::vector<uint8_t>{3, 0, 0, 0, 'a', 'b', 0}));
    buffer->Seek(kBufferSeekStart, 0);
    DebugBuffer_WriteString(buffer, "");
    EXPECT_EQ(Written(), (std::vector<uint8_t>{1, 0, 0, 0, 0}));
    buffer->Seek(kBufferSeekStart, 0);
    DebugBuffer_WriteString(buffer, nullptr);
    Expect(Bytes().text("<null>"));
}

TEST_F(DebugWriters, ValuesOfEachKind) {
    struct Case {
        const char* name;
        ScriptValue value;
        Bytes expected;
    };
    ScriptValue i32;
    i32.InitUnset();
    i32.SetInt32(-2);
    ScriptValue i64;
    i64.InitUnset();
    i64.SetInt64(0x123456789abLL);
    ScriptValue boolean;
    boolean.InitUnset();
    boolean.SetBool(true);
    ScriptValue undefined;
    undefined.InitUnset();
    undefined.SetUndefined();
    ScriptValue unset;
    unset.InitUnset();
    ScriptValue ptr;
    ptr.InitUnset();
    ptr.SetPtr(reinterpret_cast<void*>(uintptr_t{0xfedcba9876540000u}));
    ScriptValue object;
    object.InitUnset();
    object.kind = kKindObject;  // the address only: nothing is read through it
    object.obj = reinterpret_cast<ZNObjectBase*>(uintptr_t{0x00007f0012345670u});
    ScriptValue marked = Real(3);
    marked.kind |= kDsMarkList;
    std::vector<Case> cases = {
        {"number", Real(1.5), Bytes().u32(0).f64(1.5)},
        {"bool", boolean, Bytes().u32(13).f64(1.0)},
        {"string", Text("hi"), Bytes().u32(1).text("hi")},
        {"int32", i32, Bytes().u32(7).u32(0xfffffffeu)},
        {"int64", i64, Bytes().u32(10).u64(0x123456789abULL)},
        {"undefined", undefined, Bytes().u32(5)},
        {"unset", unset, Bytes().u32(0x00ffffffu)},
        {"pointer keeps all 64 bits", ptr, Bytes().u32(3).u64(0xfedcba9876540000ULL)},
        {"object address", object, Bytes().u32(6).u64(0x00007f0012345670ULL)},
        {"a marked number keeps its whole kind word", marked, Bytes().u32(0x40000000u).f64(3)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Debug_WriteValue(buffer, c.value);
        Expect(c.expected);
        c.value.Free();
    }
}

TEST_F(DebugWriters, SizesOfTheSmallestValues) {
    ScriptValue number = Real(2);
    Debug_WriteValue(buffer, number);
    EXPECT_EQ(buffer->position, 12);
    buffer->Seek(kBufferSeekStart, 0);
    ScriptValue two = Text("ok");
    Debug_WriteValue(buffer, two);
    EXPECT_EQ(buffer->position, 11);
    two.Free();
    buffer->Seek(kBufferSeekStart, 0);
    ScriptValue undefined;
    undefined.InitUnset();
    undefined.SetUndefined();
    Debug_WriteValue(buffer, undefined);
    EXPECT_EQ(buffer->position, 4);
}

TEST_F(DebugWriters, ArraysAreNamedAndKeptAliveUntilForgotten) {
    ScriptValue array;
    array.InitUnset();
    ScriptValue* element = array.ArrayElementForWrite(0);
    ASSERT_NE(element, nullptr);
    element->SetReal(7);
    ASSERT_EQ(array.Kind(), static_cast<uint32_t>(kKindArray));
    ScriptArray* raw = array.arr;
    const uint64_t address = reinterpret_cast<uintptr_t>(raw);
    EXPECT_FALSE(Debug_IsNamedArray(address));

    Debug_WriteValue(buffer, array);
    Expect(Bytes().u32(2).u64(address));
    EXPECT_TRUE(Debug_IsNamedArray(address));
    EXPECT_EQ(Debug_FindNamedArray(address), raw);
    const int32_t refs = raw->refCount;
    // Naming the same array twice takes one reference only.
    Debug_WriteValue(buffer, array);
    EXPECT_EQ(raw->refCount, refs);
    EXPECT_EQ(Debug_NamedArrayCount(), 1);

    // The script drops its value; the name still holds the array.
    array.Free();
    EXPECT_TRUE(Debug_IsNamedArray(address));
    EXPECT_EQ(raw->rows[0].values[0].real, 7.0);
    Debug_ForgetNamedArrays();
    EXPECT_FALSE(Debug_IsNamedArray(address));
    EXPECT_EQ(Debug_NamedArrayCount(), 0);
}

TEST_F(DebugWriters, UnknownAddressesAreNotTrusted) {
    EXPECT_EQ(Debug_FindNamedArray(0), nullptr);
    EXPECT_EQ(Debug_FindNamedArray(0x1000), nullptr);
    EXPECT_EQ(Debug_FindLiveObject(0), nullptr);
    EXPECT_EQ(Debug_FindLiveObject(0x1000), nullptr);
    EXPECT_EQ(Debug_FindLiveObject(~uint64_t{0}), nullptr);
    int local = 0;
    EXPECT_EQ(Debug_FindLiveObject(reinterpret_cast<uintptr_t>(&local)), nullptr);
}

TEST_F(DebugWriters, TrackedObjectsAreFoundUntracedOnesAreNot) {
    ZNObjectBase* object = new ZNObjectBase(0, kKindUnset);
    ASSERT_NE(object, nullptr);
    const uint64_t address = reinterpret_cast<uintptr_t>(object);
    EXPECT_EQ(Debug_FindLiveObject(address), nullptr);
    GC_TrackObject(object);
    EXPECT_EQ(Debug_FindLiveObject(address), object);
    GC_UntrackObject(object);
    EXPECT_EQ(Debug_FindLiveObject(address), nullptr);
    delete object;
}

// ---------------------------------------------------------------------------
// Paging

TEST_F(DebugWriters, PagingHeaderTable) {
    struct Case {
        int32_t size, start, n, startAfter;
    };
    const Case cases[] = {
        {60, -1, 0, 0},  {60, 0, 50, 0},   {60, 50, 10, 50}, {50, -1, 50, 0}, {0, -1, 0, 0},
        {3, 1, 2, 1},    {3, 3, 0, 3},     {3, 5, -2, 5},    {120, 10, 50, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " start " << c.start);
        int32_t start = c.start;
        EXPECT_EQ(Debug_WritePagingHeader(buffer, c.size, start), c.n);
        EXPECT_EQ(start, c.startAfter);
        Expect(Bytes().u32(static_cast<uint32_t>(c.size)).u32(static_cast<uint32_t>(c.n)));
    }
}

// ---------------------------------------------------------------------------
// Data structures

TEST_F(DebugWriters, ListPages) {
    const int32_t h = DsList_Create();
    CDS_List* list = DsList_Find(h);
    for (int i = 0; i < 60; ++i) list->Add(Real(i));

    Debug_WriteList(buffer, h, -1);
    Expect(Bytes().u32(60).u32(0));

    Debug_WriteList(buffer, h, 50);
    Bytes tail;
    tail.u32(60).u32(10);
    for (int i = 50; i < 60; ++i) tail.real(i);
    Expect(tail);

    Debug_WriteList(buffer, h, 0);
    EXPECT_EQ(buffer->position, 8 + 50 * 12);
    buffer->Seek(kBufferSeekStart, 0);

    // Past the end: a negative count and no entry.
    Debug_WriteList(buffer, h, 61);
    Expect(Bytes().u32(60).u32(0xffffffffu));
}

TEST_F(DebugWriters, BadHandlesGiveTheMarkerAlone) {
    const int32_t list = DsList_Create();
    const int32_t map = DsMap_Create();
    const int32_t stack = DsStack_Create();
    const int32_t queue = DsQueue_Create();
    const int32_t priority = DsPriority_Create();
    const int32_t grid = DsGrid_Create(2, 2);
    ASSERT_TRUE(DsMap_Destroy(map));
    using Writer = void (*)(IBuffer*, int32_t, int32_t);
    const Writer gridWriter = [](IBuffer* b, int32_t h, int32_t s) { Debug_WriteGrid(b, h, s); };
    struct Case {
        const char* name;
        Writer write;
        int32_t handle;
    };
    const Case cases[] = {
        {"freed map", Debug_WriteMap, map},
        {"negative list", Debug_WriteList, -1},
        {"list past the table", Debug_WriteList, list + 1000},
        {"stack past the table", Debug_WriteStack, stack + 1000},
        {"queue negative", Debug_WriteQueue, -5},
        {"priority past the table", Debug_WritePriority, priority + 1000},
        {"grid past the table", gridWriter, grid + 1000},
        {"map past the table", Debug_WriteMap, 1 << 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write(buffer, c.handle, 0);
        Expect(Bytes().u32(0xffffffffu));
    }
    (void)queue;
}

TEST_F(DebugWriters, ExtremeStartsSendNoEntries) {
    const int32_t list = DsList_Create();
    const int32_t map = DsMap_Create();
    const int32_t stack = DsStack_Create();
    const int32_t queue = DsQueue_Create();
    const int32_t priority = DsPriority_Create();
    DsList_Find(list)->Add(Real(1));
    DsMap_Get(map)->Add(Real(1), Real(2));
    DsStack_Find(stack)->Push(Real(1));
    DsQueue_Find(queue)->Enqueue(Real(1));
    DsPriority_Find(priority)->Add(Real(1), Real(1));
    using Writer = void (*)(IBuffer*, int32_t, int32_t);
    const std::pair<Writer, int32_t> writers[] = {
        {Debug_WriteList, list},   {Debug_WriteMap, map},           {Debug_WriteStack, stack},
        {Debug_WriteQueue, queue}, {Debug_WritePriority, priority},
    };
    for (int32_t start : {INT32_MAX, 2, 1 << 20}) {
        for (const auto& [write, handle] : writers) {
            SCOPED_TRACE(testing::Message() << "handle " << handle << " start " << start);
            write(buffer, handle, start);
            const int64_t n = 1 - static_cast<int64_t>(start);
            Expect(Bytes().u32(1).u32(static_cast<uint32_t>(n)));
        }
    }
    const int32_t grid = DsGrid_Create(2, 2);
    EXPECT_EQ(Debug_WriteGrid(buffer, grid, INT32_MAX), INT32_MAX);
    Expect(Bytes().u32(2).u32(2).u32(0));
}

TEST_F(DebugWriters, StackFromTheTop) {
    const int32_t h = DsStack_Create();
    CDS_Stack* stack = DsStack_Find(h);
    stack->Push(Real(1));
    stack->Push(Real(2));
    stack->Push(Real(3));
    Debug_WriteStack(buffer, h, 1);
    Expect(Bytes().u32(3).u32(2).real(2).real(1));
    Debug_WriteStack(buffer, h, -1);
    Expect(Bytes().u32(3).u32(3).real(3).real(2).real(1));
}

TEST_F(DebugWriters, QueueFromTheHeadAfterDequeues) {
    const int32_t h = DsQueue_Create();
    CDS_Queue* queue = DsQueue_Find(h);
    for (int i = 1; i <= 5; ++i) queue->Enqueue(Real(i));
    queue->Dequeue();
    queue->Dequeue();
    Debug_WriteQueue(buffer, h, 1);
    Expect(Bytes().u32(3).u32(2).real(4).real(5));
    Debug_WriteQueue(buffer, h, -1);
    Expect(Bytes().u32(3).u32(3).real(3).real(4).real(5));
}

TEST_F(DebugWriters, PriorityValuesWithTheirPriorities) {
    const int32_t h = DsPriority_Create();
    CDS_Priority* pq = DsPriority_Find(h);
    ScriptValue a = Text("a");
    pq->Add(a, Real(5));
    pq->Add(Real(9), Real(-1.5));
    a.Free();
    Debug_WritePriority(buffer, h, -1);
    Expect(Bytes().u32(2).u32(2).u32(1).text("a").f64(5).real(9).f64(-1.5));
    Debug_WritePriority(buffer, h, 1);
    Expect(Bytes().u32(2).u32(1).real(9).f64(-1.5));
}

TEST_F(DebugWriters, MapInIterationOrder) {
    const int32_t h = DsMap_Create(1);  // one bucket: iteration follows insertion
    CDS_HashMap* map = DsMap_Get(h);
    ScriptValue k = Text("k");
    map->Add(k, Real(1));
    map->Add(Real(2), Real(3));
    map->Add(Real(4), Real(5));
    k.Free();
    Debug_WriteMap(buffer, h, -1);
    Expect(Bytes().u32(3).u32(3).u32(1).text("k").real(1).real(2).real(3).real(4).real(5));
    Debug_WriteMap(buffer, h, 2);
    Expect(Bytes().u32(3).u32(1).real(4).real(5));
}

TEST_F(DebugWriters, GridColumnsTable) {
    struct Case {
        const char* name;
        int32_t width, height, start, columns, next;
    };
    const Case cases[] = {
        {"20 x 20 whole", 20, 20, -1, 20, 20},
        {"21 x 20 too large", 21, 20, -1, 0, 0},
        {"one column", 3, 2, 1, 1, 2},
        {"last column", 3, 2, 2, 1, 3},
        {"start at the width", 3, 2, 3, 0, 3},
        {"start past the width", 3, 2, 40, 0, 40},
        {"empty grid", 0, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t h = DsGrid_Create(c.width, c.height);
        CDS_Grid2D* grid = DsGrid_Find(h);
        for (int32_t x = 0; x < c.width; ++x)
            for (int32_t y = 0; y < c.height; ++y) *grid->Cell(x, y) = Real(x * 100 + y);
        EXPECT_EQ(Debug_WriteGrid(buffer, h, c.start), c.next);
        Bytes expected;
        expected.u32(static_cast<uint32_t>(c.width)).u32(static_cast<uint32_t>(c.height));
        expected.u32(static_cast<uint32_t>(c.columns));
        const int32_t first = c.start < 0 ? 0 : c.start;
        for (int32_t x = first; x < first + c.columns; ++x)
            for (int32_t y = 0; y < c.height; ++y) expected.real(x * 100 + y);
        Expect(expected);
        DsTable_Destroy(kDsTypeGrid, h);
    }
}

TEST_F(DebugWriters, StructureCountsFollowTheTables) {
    DsList_Create();
    DsList_Create();
    DsGrid_Create(1, 1);
    int32_t counts[7] = {};
    for (int32_t kind = kDsKindFirst; kind <= kDsKindLast; ++kind) DsTable_Slots(kind, &counts[kind]);
    Debug_WriteStructureCounts(buffer);
    Expect(Bytes()
               .u32(static_cast<uint32_t>(counts[kDsTypeList]))
               .u32(static_cast<uint32_t>(counts[kDsTypeStack]))
               .u32(static_cast<uint32_t>(counts[kDsTypeMap]))
               .u32(static_cast<uint32_t>(counts[kDsTypeQueue]))
               .u32(static_cast<uint32_t>(counts[kDsTypePriority]))
               .u32(static_cast<uint32_t>(counts[kDsTypeGrid])));
    EXPECT_GE(counts[kDsTypeList], 2);
}

// ---------------------------------------------------------------------------
// Variables

class DebugWriterSlots : public DebugWriters {
protected:
    void SetUp() override {
        DebugWriters::SetUp();
        object = new ZNObjectBase(0, kKindUnset);
        ASSERT_NE(object, nullptr);
        object->CreateSlotMap();
        object->FindOrAllocSlot(3)->SetReal(2.5);
        object->FindOrAllocSlot(9);  // left unset
    }
    void TearDown() override {
        object->ReleaseContents(false);
        delete object;
        DebugWriters::TearDown();
    }
    // The expected entries in the map's own order: (id, set?).
    std::vector<int32_t> Order() const {
        std::vector<int32_t> ids;
        int cursor = 0;
        int32_t id = 0;
        while (object->slotMap->NextCell(cursor, &id)) ids.push_back(id);
        return ids;
    }
    ZNObjectBase* object = nullptr;
};

TEST_F(DebugWriterSlots, ObjectSlotsIncludeUnsetOnes) {
    Debug_WriteObjectSlots(buffer, object, true);
    Bytes expected;
    expected.u32(2);
    for (int32_t id : Order()) {
        expected.u32(static_cast<uint32_t>(id));
        if (id == 3)
            expected.real(2.5);
        else
            expected.u32(0x00ffffffu);
    }
    Expect(expected);
}

TEST_F(DebugWriterSlots, InstanceVariablesSkipUnsetAndAddTheBase) {
    Debug_WriteInstanceVariables(buffer, object, true, 100000);
    Expect(Bytes().u32(1).u32(100003).real(2.5));
}

TEST_F(DebugWriterSlots, SectionsNotAskedForAreAnEmptyCount) {
    Debug_WriteObjectSlots(buffer, object, false);
    Expect(Bytes().u32(0));
    Debug_WriteInstanceVariables(buffer, object, false, 100000);
    Expect(Bytes().u32(0));
    Debug_WriteObjectSlots(buffer, nullptr, true);
    Expect(Bytes().u32(0));
}

TEST_F(DebugWriters, CountedListPatchesAndReturnsToTheEnd) {
    DebugBuffer_WriteU32(buffer, 0xabcdef01u);
    const int32_t at = DebugBuffer_BeginCount(buffer);
    DebugBuffer_WriteU32(buffer, 7);
    DebugBuffer_WriteU32(buffer, 8);
    DebugBuffer_EndCount(buffer, at, 2);
    DebugBuffer_WriteU32(buffer, 9);
    Expect(Bytes().u32(0xabcdef01u).u32(2).u32(7).u32(8).u32(9));
}

// ---------------------------------------------------------------------------
// Globals, instances and render state

std::string* g_consoleText = nullptr;
void CaptureConsole(const char* text) {
    if (g_consoleText) *g_consoleText += text;
}

class DebugWriterGlobals : public DebugWriters {
protected:
    void SetUp() override {
        DebugWriters::SetUp();
        // Other tests of the program may leave the layered mode on.
        previousVersion2 = Version2Mode;
        Version2Mode = 0;
        Variable_InitTables(0, 0);
        ASSERT_EQ(Variable_AddGlobalName("score"), 0);
        ASSERT_EQ(Variable_AddGlobalName("unused"), 1);
        global = new ZNObjectBase(0, kKindUnset);
        ASSERT_NE(global, nullptr);
        global->CreateSlotMap();
        global->FindOrAllocSlot(0)->SetReal(4);
        global->FindOrAllocSlot(1);  // declared, never set: not sent
        global->FindOrAllocSlot(7)->SetInt32(9);  // a slot without a name
        Variable_SetGlobalInstance(global);
        previousHook = DebugOutput_SetHook(CaptureConsole);
        g_consoleText = &console;
    }
    void TearDown() override {
        g_consoleText = nullptr;
        DebugOutput_SetHook(previousHook);
        Debug_SetNewGlobalQuery(nullptr);
        Version2Mode = previousVersion2;
        Variable_SetGlobalInstance(nullptr);
        global->ReleaseContents(false);
        delete global;
        Variable_FreeNameTables();
        DebugWriters::TearDown();
    }
    // Set slots in the map's own order.
    std::vector<int32_t> SetSlots() const {
        std::vector<int32_t> ids;
        int cursor = 0;
        int32_t id = 0;
        while (const ScriptValue* v = global->slotMap->NextCell(cursor, &id))
            if (v->Kind() != kKindUnset) ids.push_back(id);
        return ids;
    }
    void AppendValue(Bytes& b, int32_t slot) {
        if (slot == 0)
            b.real(4);
        else
            b.u32(7).u32(9);
    }
    ZNObjectBase* global = nullptr;
    uint8_t previousVersion2 = 0;
    std::string console;
    DebugOutputHook previousHook = nullptr;
};

TEST_F(DebugWriterGlobals, SlotAndValueOutsideLayeredGames) {
    Debug_WriteGlobals(buffer, true);
    Bytes expected;
    expected.u32(2);
    for (int32_t slot : SetSlots()) {
        expected.u32(static_cast<uint32_t>(slot));
        AppendValue(expected, slot);
    }
    Expect(expected);
    Debug_WriteGlobals(buffer, false);
    Expect(Bytes().u32(0));
    EXPECT_EQ(console, "");
}

// The client learns a name once: the first status carries it, later ones u32 0.
bool FirstTimeOnly(int32_t slot) {
    static std::vector<int32_t>* sent = nullptr;
    if (slot < 0) {  // reset
        delete sent;
        sent = new std::vector<int32_t>();
        return false;
    }
    for (int32_t s : *sent)
        if (s == slot) return false;
    sent->push_back(slot);
    return true;
}

TEST_F(DebugWriterGlobals, LayeredGamesSendEachNameOnce) {
    Version2Mode = 1;
    FirstTimeOnly(-1);
    Debug_SetNewGlobalQuery(FirstTimeOnly);
    Debug_WriteGlobals(buffer, true);
    Bytes first;
    first.u32(2);
    std::string lines;
    for (int32_t slot : SetSlots()) {
        first.u32(static_cast<uint32_t>(slot));
        first.text(slot == 0 ? "score" : "<null>");
        lines += "Sending global name: varind:" + std::to_string(slot) + " name:" + (slot == 0 ? "score" : "<null>") +
                 "\n";
        AppendValue(first, slot);
    }
    Expect(first);
    EXPECT_EQ(console, lines);

    console.clear();
    Debug_WriteGlobals(buffer, true);
    Bytes later;
    later.u32(2);
    for (int32_t slot : SetSlots()) {
        later.u32(static_cast<uint32_t>(slot)).u32(0);
        AppendValue(later, slot);
    }
    Expect(later);
    EXPECT_EQ(console, "");
    FirstTimeOnly(-1);
}

TEST_F(DebugWriterGlobals, CommonSectionsInOrder) {
    Room room;
    CInstance* a = new CInstance(0.0f, 0.0f, 100005, 3, false);
    CInstance* b = new CInstance(0.0f, 0.0f, 100002, 8, false);
    ASSERT_TRUE(a && b);
    room.activeInstances.Append(a);
    room.activeInstances.Append(b);
    Room* const previousRoom = CurrentRoom;
    CurrentRoom = &room;

    int32_t counts[7] = {};
    for (int32_t kind = kDsKindFirst; kind <= kDsKindLast; ++kind) DsTable_Slots(kind, &counts[kind]);
    Debug_WriteCommonSections(buffer, 0x1u);  // instance list only
    Expect(Bytes()
               .u32(0)
               .u32(static_cast<uint32_t>(counts[kDsTypeList]))
               .u32(static_cast<uint32_t>(counts[kDsTypeStack]))
               .u32(static_cast<uint32_t>(counts[kDsTypeMap]))
               .u32(static_cast<uint32_t>(counts[kDsTypeQueue]))
               .u32(static_cast<uint32_t>(counts[kDsTypePriority]))
               .u32(static_cast<uint32_t>(counts[kDsTypeGrid]))
               .u32(2)
               .u32(100005)
               .u32(3)
               .u32(100002)
               .u32(8));

    Debug_WriteInstanceList(buffer, false);
    Expect(Bytes().u32(0));
    CurrentRoom = nullptr;
    Debug_WriteInstanceList(buffer, true);
    Expect(Bytes().u32(0));

    CurrentRoom = previousRoom;
    room.activeInstances.Remove(a);
    room.activeInstances.Remove(b);
    delete a;
    delete b;
}

TEST_F(DebugWriterGlobals, ObjectPropertiesOwnThenPrototype) {
    ZNObjectBase* prototype = new ZNObjectBase(0, kKindUnset);
    ZNObjectBase* object = new ZNObjectBase(0, kKindUnset);
    ASSERT_TRUE(prototype && object);
    for (ZNObjectBase* o : {prototype, object})
        JS_SetHooks(o, JS_OrdinaryGetOwnProperty, JS_OrdinaryDelete, JS_OrdinaryDefineOwnProperty);
    prototype->AddString("b", "bee", 0);
    object->AddReal("a", 1.0, 0);
    object->prototype = prototype;
    Debug_WriteObjectProperties(buffer, object, true);
    Expect(Bytes().u32(2).text("a").real(1).text("b").u32(1).text("bee"));
    Debug_WriteObjectProperties(buffer, object, false);
    Expect(Bytes().u32(0));
    Debug_WriteObjectProperties(buffer, nullptr, true);
    Expect(Bytes().u32(0));
    object->prototype = nullptr;
    object->ReleaseContents(false);
    prototype->ReleaseContents(false);
    delete object;
    delete prototype;
}

// Getters of a few built-ins; every other field of the record reads 0.
bool GetX(CInstance*, int32_t, ScriptValue& r) {
    r.SetReal(1.5);
    return true;
}
bool GetId(CInstance* self, int32_t, ScriptValue& r) {
    r.SetReal(self->id);
    return true;
}
bool GetAlarm(CInstance*, int32_t index, ScriptValue& r) {
    r.SetReal(index == 0 ? -1.0 : index);
    return true;
}
bool GetBlend(CInstance*, int32_t, ScriptValue& r) {
    r.SetReal(4294967295.0);
    return true;
}
bool GetMinusTwo(CInstance*, int32_t, ScriptValue& r) {
    r.SetReal(-2);
    return true;
}
bool GetText(CInstance*, int32_t, ScriptValue& r) {
    r.SetString("not a number");
    return true;
}
bool GetLayer(CInstance*, int32_t, ScriptValue& r) {
    r.SetReal(12);
    return true;
}

TEST_F(DebugWriterGlobals, InstanceBuiltinsRecord) {
    Variable_BuiltIn_ResetTable();
    Variable_BuiltIn_Add("x", GetX, nullptr);
    Variable_BuiltIn_Add("id", GetId, nullptr);
    Variable_BuiltIn_Add("alarm", GetAlarm, nullptr);
    Variable_BuiltIn_Add("image_blend", GetBlend, nullptr);
    Variable_BuiltIn_Add("mask_index", GetMinusTwo, nullptr);
    Variable_BuiltIn_Add("phy_mass", GetMinusTwo, nullptr);
    Variable_BuiltIn_Add("timeline_speed", GetText, nullptr);
    Variable_BuiltIn_Add("layer", GetLayer, nullptr);
    CInstance* instance = new CInstance(0.0f, 0.0f, 100007, 0, false);
    ASSERT_NE(instance, nullptr);
    instance->CreateSlotMap();
    instance->FindOrAllocSlot(4)->SetReal(6);

    // The record's layout, field by field: 'U' u32, 'S' s32, 'F' f32.
    const std::string leading = std::string("UUFFFFFFFFFFFUFFUFUFFF") + std::string(12, 'U') + "UFFUFFF" + "FFUFUSU" +
                                "SSSS" + "FFFF";
    ASSERT_EQ(leading.size(), 56u);
    Bytes expected;
    for (size_t i = 0; i < leading.size(); ++i) {
        const size_t field = i + 1;
        if (field == 1)
            expected.u32(100007);
        else if (field == 3)
            expected.f32(1.5f);
        else if (field == 17)
            expected.u32(0xffffffffu);
        else if (field == 23)
            expected.u32(0xffffffffu);  // alarm 0 not running
        else if (field >= 24 && field <= 34)
            expected.u32(static_cast<uint32_t>(field - 23));
        else if (field == 47)
            expected.u32(0xfffffffeu);
        else
            expected.u32(0);  // 0 as u32, s32 and f32 alike
    }
    for (int i = 0; i < 18; ++i) expected.u32(0);  // no physics object: phy_mass is not asked
    expected.u32(0).u32(0).f32(0).f32(0).u32(0);    // a text from a getter reads as 0
    Bytes record = expected;
    record.u32(1).u32(100004).real(6);

    Debug_WriteInstanceBuiltins(buffer, instance);
    Expect(record);

    Version2Mode = 1;
    Debug_WriteInstanceBuiltins(buffer, instance);
    Bytes layered = expected;
    layered.f32(12).u32(1).u32(100004).real(6);
    Expect(layered);

    instance->ReleaseContents(false);
    delete instance;
    Variable_BuiltIn_FreeTable();
}

// The engine's own getters, for an instance with no path, time line or body.
TEST_F(DebugWriterGlobals, InstanceBuiltinsOfTheEngineGetters) {
    Variable_BuiltIn_ResetTable();
    Variable_BuiltIn_AddInstanceVariables();
    CInstance* instance = new CInstance(3.0f, 4.0f, 100009, 0, false);
    ASSERT_NE(instance, nullptr);
    Debug_WriteInstanceBuiltins(buffer, instance);
    const std::vector<uint8_t> bytes = Written();
    ASSERT_EQ(bytes.size(), 79u * 4u + 4u);
    auto word = [&](int field) {
        const size_t at = static_cast<size_t>(field - 1) * 4;
        return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     static_cast<uint32_t>(bytes[at + 3]) << 24);
    };
    auto bits = [](float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return v;
    };
    EXPECT_EQ(word(1), 100009u);
    EXPECT_EQ(word(3), bits(3.0f));
    EXPECT_EQ(word(4), bits(4.0f));
    EXPECT_EQ(word(35), 0xffffffffu);  // path_index: no path
    for (int field = 36; field <= 41; ++field) EXPECT_EQ(word(field), 0u) << field;
    for (int field = 57; field <= 74; ++field) EXPECT_EQ(word(field), 0u) << field;  // no body
    EXPECT_EQ(word(75), 0xffffffffu);  // timeline_index: no time line
    EXPECT_EQ(word(76), 0u);
    EXPECT_EQ(word(77), bits(-1.0f));
    EXPECT_EQ(word(78), bits(-1.0f));
    EXPECT_EQ(word(79), 0u);
    EXPECT_EQ(word(80), 0u);  // no variables
    buffer->Seek(kBufferSeekStart, 0);
    delete instance;
    Variable_BuiltIn_FreeTable();
}

TEST_F(DebugWriters, RenderStateSection) {
    Debug_WriteRenderState(buffer, false);
    Expect(Bytes().u32(0));

    Draw_SetColour(0x80123456u);
    Draw_SetAlpha(0.5f);
    Debug_WriteRenderState(buffer, true);
    Bytes expected;
    expected.u32(38);
    for (int32_t i = 1; i <= 35; ++i) expected.u32(GPUState_GetRenderState(i));
    expected.u32(Draw_GetColour()).u32(127).u32(Draw_GetCornerId() ? 1 : 0);
    EXPECT_EQ(expected.b.size(), 4u + 38u * 4u);
    Expect(expected);
    Draw_ResetState();
}

// ---------------------------------------------------------------------------
// Call stack and status

// Two activations by hand: the outer one runs its own code; the inner one
// has made one script call, whose saved record lies in the inner stack block.
class DebugWriterFrames : public DebugWriterSlots {
protected:
    void SetUp() override {
        DebugWriterSlots::SetUp();
        previousNewRuntime = Variable_NewRuntime();
        previousVersion2 = Version2Mode;
        Variable_SetNewRuntime(false);
        Version2Mode = 0;
        self = new CInstance(0.0f, 0.0f, 100001, 0, false);
        other = new CInstance(0.0f, 0.0f, 100002, 0, false);
        ASSERT_TRUE(self && other);
        savedArguments = g_ScriptArguments;
        argument = Real(9);
        g_ScriptArguments.count = 1;
        g_ScriptArguments.pointers = nullptr;
        g_ScriptArguments.values = &argument;

        outerArg = Real(5);
        outer.codeBytes = outerCode;
        outer.pc = 8;
        outer.self = self;
        outer.argCount = 1;
        outer.argPtr = &outerArg;

        callerCode.code = callerBytes;
        inner.previous = &outer;
        inner.codeBytes = innerCode;
        inner.pc = 12;
        inner.self = self;
        inner.other = other;
        inner.stackBlock = block;
        inner.blockSize = sizeof block;
        inner.callDepth = 1;
        auto* args = reinterpret_cast<ScriptValue*>(block + 1024);
        args[0] = Real(1);
        args[1] = Real(2);
        record = reinterpret_cast<VMSavedState*>(block + 512);
        std::memset(record, 0, sizeof *record);
        record->pc = 4;
        record->argCount = 2;
        record->frameBaseDistance = -1;
        record->self = self;
        record->other = other;
        record->codeBuffer = &callerCode;
        record->locals = object;
        record->argPtrDistance = static_cast<intptr_t>(sizeof block) - 1024;
        inner.frameBase = record;
    }
    void TearDown() override {
        g_VMCurrentFrame = nullptr;
        g_ScriptArguments = savedArguments;
        Variable_SetNewRuntime(previousNewRuntime);
        Version2Mode = previousVersion2;
        Debug_SetStatusServices(DebugStatusServices{});
        callerCode.code = nullptr;
        delete self;
        delete other;
        DebugWriterSlots::TearDown();
    }
    // The locals object's section as the test builds it (asked).
    void AppendLocals(Bytes& b) {
        b.u32(2);
        for (int32_t id : Order()) {
            b.u32(static_cast<uint32_t>(id));
            if (id == 3)
                b.real(2.5);
            else
                b.u32(0x00ffffffu);
        }
    }
    Bytes CallStack() {
        Bytes b;
        b.u32(1).real(9);  // the running script's arguments
        b.u32(2);          // two calls
        b.u64(reinterpret_cast<uintptr_t>(callerBytes)).u32(4).u32(100001).u32(100002).u32(2).real(1).real(2);
        AppendLocals(b);
        b.u64(reinterpret_cast<uintptr_t>(outerCode)).u32(8).u32(100001).u32(0).u32(1).real(5).u32(0);
        return b;
    }

    CInstance* self = nullptr;
    CInstance* other = nullptr;
    bool previousNewRuntime = false;
    uint8_t previousVersion2 = 0;
    ScriptArgumentFrame savedArguments;
    ScriptValue argument{};
    ScriptValue outerArg{};
    uint8_t outerCode[16] = {};
    uint8_t innerCode[16] = {};
    uint8_t callerBytes[16] = {};
    VMBuffer callerCode;
    alignas(16) uint8_t block[2048] = {};
    VMSavedState* record = nullptr;
    VMFrame outer;
    VMFrame inner;
};

TEST_F(DebugWriterFrames, CallStackWalksSavedCallsAndOuterActivations) {
    Debug_WriteCallStack(buffer, &inner, true);
    Expect(CallStack());
    Debug_WriteCallStack(buffer, &inner, false);
    Expect(Bytes().u32(0xffffffffu));
}

TEST_F(DebugWriterFrames, SavedCallsStopAtTheCallDepthAndAtEmptyRecords) {
    inner.callDepth = 0;
    Debug_WriteCallStack(buffer, &inner, true);
    Bytes none;
    none.u32(1).real(9).u32(1);
    none.u64(reinterpret_cast<uintptr_t>(outerCode)).u32(8).u32(100001).u32(0).u32(1).real(5).u32(0);
    Expect(none);
    inner.callDepth = 1;
    record->codeBuffer = nullptr;
    Debug_WriteCallStack(buffer, &inner, true);
    Expect(none);
}

TEST_F(DebugWriterFrames, ArgumentsOutsideTheBlockAreNotRead) {
    record->argPtrDistance = static_cast<intptr_t>(sizeof block) + 4096;  // before the block
    inner.outer()->previous = nullptr;
    Debug_WriteCallStack(buffer, &inner, true);
    Bytes b;
    b.u32(1).real(9).u32(2);
    b.u64(reinterpret_cast<uintptr_t>(callerBytes)).u32(4).u32(100001).u32(100002).u32(0);
    AppendLocals(b);
    b.u64(reinterpret_cast<uintptr_t>(outerCode)).u32(8).u32(100001).u32(0).u32(1).real(5).u32(0);
    Expect(b);
}

void WriteLog(IBuffer* b) { DebugBuffer_WriteString(b, "log"); }
void WriteError(IBuffer* b) { DebugBuffer_WriteString(b, "oops"); }
void WriteSurfaces(IBuffer* b, bool asked) {
    if (asked) {
        DebugBuffer_WriteS32(b, 1);
        DebugBuffer_WriteS32(b, 77);
        DebugBuffer_WriteU32(b, 1);
        DebugBuffer_WriteU32(b, 77);
    } else {
        DebugBuffer_WriteU32(b, 0);
    }
}

Bytes Counts() {
    int32_t counts[7] = {};
    for (int32_t kind = kDsKindFirst; kind <= kDsKindLast; ++kind) DsTable_Slots(kind, &counts[kind]);
    Bytes b;
    for (int32_t kind : {kDsTypeList, kDsTypeStack, kDsTypeMap, kDsTypeQueue, kDsTypePriority, kDsTypeGrid})
        b.u32(static_cast<uint32_t>(counts[kind]));
    return b;
}

Bytes& Append(Bytes& to, const Bytes& from) {
    to.b.insert(to.b.end(), from.b.begin(), from.b.end());
    return to;
}

TEST_F(DebugWriterFrames, StatusWithoutARunningFrame) {
    Room* const previousRoom = CurrentRoom;
    CurrentRoom = nullptr;
    Debug_WriteStatus(buffer, 0);
    Bytes expected;
    expected.u64(~uint64_t{0}).u32(0).text("");
    Append(expected, Counts()).u32(0).u32(0).u32(0).text("");
    Expect(expected);

    DebugStatusServices services;
    services.writeOutput = WriteLog;
    services.writeSurfaces = WriteSurfaces;
    services.writeLastError = WriteError;
    Debug_SetStatusServices(services);
    Debug_WriteStatus(buffer, kDebugStatusSurfaces);
    Bytes served;
    served.u64(~uint64_t{0}).u32(0).text("log");
    Append(served, Counts()).u32(0).u32(0).u32(1).u32(77).u32(1).u32(77).text("oops");
    Expect(served);
    CurrentRoom = previousRoom;
}

TEST_F(DebugWriterFrames, StatusOfTheRunningFrame) {
    Room* const previousRoom = CurrentRoom;
    CurrentRoom = nullptr;
    inner.locals = object;
    g_VMCurrentFrame = &inner;
    Debug_WriteStatus(buffer, kDebugStatusLocals | kDebugStatusCallStack);
    Bytes expected;
    expected.u64(reinterpret_cast<uintptr_t>(innerCode)).u32(12).u32(100001).u32(100002);
    AppendLocals(expected);
    expected.u32(0);  // self's built-ins not asked
    Append(expected, CallStack()).u32(0).text("");
    Append(expected, Counts()).u32(0).u32(0).u32(0).text("");
    Expect(expected);

    // With the collector's runtime, self and other go as object values.
    Variable_SetNewRuntime(true);
    Debug_WriteStatus(buffer, 0);
    Bytes objects;
    objects.u64(reinterpret_cast<uintptr_t>(innerCode)).u32(12);
    objects.u32(6).u64(reinterpret_cast<uintptr_t>(self)).u32(6).u64(reinterpret_cast<uintptr_t>(other));
    objects.u32(0).u32(0).u32(0xffffffffu).u32(0).text("");
    Append(objects, Counts()).u32(0).u32(0).u32(0).text("");
    Expect(objects);
    CurrentRoom = previousRoom;
}

TEST_F(DebugWriterFrames, StatusForgetsArraysNamedBeforeIt) {
    ScriptValue array;
    array.InitUnset();
    ASSERT_NE(array.ArrayElementForWrite(0), nullptr);
    Debug_WriteValue(buffer, array);
    const uint64_t address = reinterpret_cast<uintptr_t>(array.arr);
    ASSERT_TRUE(Debug_IsNamedArray(address));
    buffer->Seek(kBufferSeekStart, 0);
    Debug_WriteStatus(buffer, 0);
    EXPECT_FALSE(Debug_IsNamedArray(address));
    // An array the status itself sends is named for the requests after it.
    g_ScriptArguments.values = &array;
    inner.callDepth = 0;
    g_VMCurrentFrame = &inner;
    buffer->Seek(kBufferSeekStart, 0);
    Debug_WriteStatus(buffer, kDebugStatusCallStack);
    EXPECT_TRUE(Debug_IsNamedArray(address));
    g_VMCurrentFrame = nullptr;
    Debug_ForgetNamedArrays();
    array.Free();
}

}  // namespace test_debug_writers
