// Data-structure handle tables: slot allocation and reuse, ds_exists,
// ds_set_precision, destruction rules, shut-down, ownership cycles, the
// collector's walk and the lock. Also home of the helpers the other
// data-structure test files share (namespace dstest).
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsTables.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/object/ObjectTestSupport.h"
#include "tests/engine/function/DsTestSupport.h"

// ---------------------------------------------------------------------------
// Shared helpers (declared again in the other ds test files)

namespace dstest {

namespace {

// Formats each output call and keeps it as one line, so tests can check what was reported. Lines
// gather until a Take function or Begin removes them.
class RecordingConsole final : public tagIConsole {
public:
    bool Query(int, int) override { return true; }
    void OutputV(const char* fmt, va_list args) override {
        // A longer message is cut to 8191 characters and still ends with a zero.
        char text[8192];
        std::vsnprintf(text, sizeof text, fmt, args);
        lines.emplace_back(text);
    }
    std::vector<std::string> lines;
};

// Shared by all data-structure tests of the program, so Begin empties the records and tests must
// not overlap.
RecordingConsole g_output;
std::vector<std::string> g_fatals;
std::vector<std::string> g_debug;
// There is room for one set of earlier handlers. Begin and End must therefore alternate: a second
// Begin would store the recorders here and the real handlers would be lost.
tagIConsole* g_previousOutput = nullptr;
FatalHandler g_previousFatal = nullptr;
DebugOutputHook g_previousDebug = nullptr;

// Notes the text and returns, so a fatal error becomes something a test can assert on.
void RecordFatal(const char* text) { g_fatals.emplace_back(text); }
void RecordDebug(const char* text) { g_debug.emplace_back(text); }

}  // namespace

void Begin() {
    // Registration appends to a table that outlives each test, so repeating it for every test
    // would fill the table with duplicates.
    static bool registered = false;
    if (!registered) {
        Function_DsShared_Register();
        Function_DsList_Register();
        Function_DsMap_Register();
        registered = true;
    }
    g_output.lines.clear();
    g_fatals.clear();
    g_debug.clear();
    g_previousOutput = Console_SetOutput(&g_output);
    g_previousFatal = Fatal_SetHandler(&RecordFatal);
    g_previousDebug = DebugOutput_SetHook(&RecordDebug);
    Error_ResetState();
    // Clears away structures an earlier test left, so that handles start at 0 again. The recorders
    // are already in place by now, and the second clearing of the lines drops whatever this step
    // printed.
    DataStructures_DestroyAll();
    DsPrecision = 1e-8;
    g_output.lines.clear();
}

void End() {
    // Runs while the recorders are still installed, so anything the destruction reports does not
    // reach the console being put back below.
    DataStructures_DestroyAll();
    DsPrecision = 1e-8;
    Console_SetOutput(g_previousOutput);
    Fatal_SetHandler(g_previousFatal);
    DebugOutput_SetHook(g_previousDebug);
    Error_ResetState();
}

ScriptValue Real(double d) {
    ScriptValue v{};
    v.SetReal(d);
    return v;
}

// The value holds a string that must be given up. Passing it to Call does that; otherwise the
// caller has to free it.
ScriptValue Text(const char* text) {
    ScriptValue v{};
    v.SetNewString(text);
    return v;
}

// Finds the built-in by name and runs its routine directly. The arguments belong to this function
// and are freed on both paths, while the result passes to the caller, who frees it.
ScriptValue Call(const char* name, std::vector<ScriptValue> args) {
    int index = -1;
    ScriptValue result{};
    // Lets a routine that never touches its result be seen as giving undefined.
    result.SetUndefined();
    if (!Function_FindIndex(name, &index)) {
        // An unknown name fails the test but does not stop it, so the caller still receives a
        // value it can use.
        ADD_FAILURE() << "no built-in " << name;
        for (ScriptValue& a : args) a.Free();
        return result;
    }
    g_BuiltinTable.entries[index].routine(result, nullptr, nullptr, static_cast<int>(args.size()),
                                          args.empty() ? nullptr : args.data());
    for (ScriptValue& a : args) a.Free();
    // A runtime error leaves the report path aborting; later reports must still show.
    Error_ResetState();
    return result;
}

double CallReal(const char* name, std::vector<ScriptValue> args) {
    ScriptValue r = Call(name, std::move(args));
    // The number is read before the value is freed. A result of another kind gives -12345 as well
    // as a failure, so a comparison with the expected number can't pass by chance.
    const double d = r.Kind() == kKindReal ? r.real : -12345.0;
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindReal)) << name;
    r.Free();
    return d;
}

std::string CallText(const char* name, std::vector<ScriptValue> args) {
    ScriptValue r = Call(name, std::move(args));
    // Copies the characters out, because they belong to the result freed below. A null text, as a
    // result that is no string may give, becomes an empty string.
    std::string s = r.GetStringText() ? r.GetStringText() : "";
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindString)) << name;
    r.Free();
    return s;
}

// Non-fatal reports shown since the last call ("ERROR!!! :: " lines).
std::vector<std::string> TakeReports() {
    std::vector<std::string> reports;
    std::vector<std::string> rest;
    for (const std::string& line : g_output.lines) {
        // rfind with position 0 can match only at the start, so this asks whether the line begins
        // with the prefix.
        if (line.rfind("ERROR!!! :: ", 0) == 0) reports.push_back(line);
        else rest.push_back(line);
    }
    // Only the reports are taken. Other lines stay in order for TakeOutputLines, so the two
    // functions can be called in either order.
    g_output.lines = rest;
    return reports;
}

// Output console lines that are not error reports.
std::vector<std::string> TakeOutputLines() {
    std::vector<std::string> lines;
    std::vector<std::string> reports;
    for (const std::string& line : g_output.lines) {
        if (line.rfind("ERROR!!! :: ", 0) == 0) reports.push_back(line);
        else lines.push_back(line);
    }
    // The mirror image of TakeReports: the reports stay behind, so reading plain output does not
    // hide an error from a later check.
    g_output.lines = reports;
    return lines;
}

std::vector<std::string> TakeFatals() {
    // Copies before clearing, so each fatal text is handed out once.
    std::vector<std::string> f = g_fatals;
    g_fatals.clear();
    return f;
}

std::vector<std::string> TakeDebugLines() {
    std::vector<std::string> d = g_debug;
    g_debug.clear();
    return d;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace dstest

using namespace dstest;

namespace ds_tables {

constexpr const char* kBadHandle = "Data structure with index does not exist.";

class DsTables : public ::testing::Test {
protected:
    void SetUp() override { Begin(); }
    void TearDown() override { End(); }
};

TEST_F(DsTables, FirstFreeSlotIsReusedAndCountNeverFalls) {
    const double a = CallReal("ds_list_create", {});
    const double b = CallReal("ds_list_create", {});
    const double c = CallReal("ds_list_create", {});
    // Counting from 0 relies on Begin having emptied the table. The count itself is kept from
    // earlier tests and may already be higher.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 2);
    const int32_t count = DsTable(kDsTypeList).count;
    // Opens a gap at 1 between live lists. The next list must take it instead of a fourth slot,
    // and the count, which covers empty slots too, must stay as it was.
    Call("ds_list_destroy", {Real(1)}).Free();
    EXPECT_EQ(CallReal("ds_list_create", {}), 1);
    EXPECT_EQ(DsTable(kDsTypeList).count, count);
    // Another kind has its own numbering.
    EXPECT_EQ(CallReal("ds_map_create", {}), 0);
    EXPECT_TRUE(TakeReports().empty());
}

// A table of our own, so the numbers do not depend on what ran before.
class Probe final : public DsStructure {
public:
    // A probe holds no values, so there is nothing to show a visitor. The table tests need only
    // its address.
    void VisitValues(DsValueVisitor, void*) const override {}
};

TEST_F(DsTables, TableGrowsBySixteenSlots) {
    DsHandleTable t;
    // Add gives back the slot it used. The 17th probe no longer fits the first 16 slots, so the
    // capacity becomes 32.
    for (int i = 0; i < 17; ++i) ASSERT_EQ(t.Add(new Probe()), i);
    EXPECT_EQ(t.capacity, 32);
    EXPECT_EQ(t.count, 17);
    EXPECT_EQ(t.CountLive(), 17);
    // The table does not delete what it points to: Free only gives up the slot. The object is
    // deleted first, while the slot still holds its address.
    delete t.slots[4];
    t.Free(4);
    delete t.slots[16];
    t.Free(16);
    EXPECT_EQ(t.CountLive(), 15);
    EXPECT_FALSE(t.IsValid(4));
    // 17 equals the count and is the first handle outside the table, although the capacity of 32
    // has room for it.
    EXPECT_FALSE(t.IsValid(17));
    EXPECT_FALSE(t.IsValid(-1));
    EXPECT_TRUE(t.IsValid(5));
    EXPECT_EQ(t.NewSlot(), 4);  // the first free one; nothing else changes
    EXPECT_EQ(t.count, 17);
    // Covers slot 16 again, which was freed above. That works because a freed slot is null and
    // deleting null does nothing.
    for (int i = 0; i < t.count; ++i) delete t.slots[i];
    // The slot array is separate from the objects in it and is released by the test, as the
    // allocator's own call requires.
    MM_FREE(t.slots);
}

// However large the table, a new handle is the lowest free slot, freed in
// any order, and the table still grows in steps of 16.
TEST_F(DsTables, TheLowestFreedSlotComesFirstInALargeTable) {
    DsHandleTable t;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(t.Add(new Probe()), i);
    // 63 steps of 16 make 1008, the first multiple of 16 that holds 1000 entries.
    EXPECT_EQ(t.capacity, 1008);
    // Freed out of order on purpose. Handing out the slot freed last would give 999 first, but the
    // lowest, 3, must come first.
    for (int h : {700, 3, 999}) {
        delete t.slots[h];
        t.Free(h);
    }
    // After the three gaps are filled, 1000 and 1001 extend the table. Both fit into 1008 slots,
    // so the capacity stays.
    for (int expected : {3, 700, 999, 1000, 1001}) EXPECT_EQ(t.Add(new Probe()), expected);
    EXPECT_EQ(t.count, 1002);
    EXPECT_EQ(t.capacity, 1008);
    EXPECT_EQ(t.CountLive(), 1002);
    for (int i = 0; i < t.count; ++i) delete t.slots[i];
    MM_FREE(t.slots);
}

TEST_F(DsTables, SlotsOfTheKindTables) {
    for (int i = 0; i < 3; ++i) DsList_Create();
    // Handles 0 to 2 are known because the table was empty. Slot 1 must read as null while the
    // count still covers it.
    DsList_Destroy(1);
    int32_t count = 0;
    DsStructure* const* slots = DsTable_Slots(kDsTypeList, &count);
    EXPECT_EQ(count, DsTable(kDsTypeList).count);
    EXPECT_NE(slots[0], nullptr);
    EXPECT_EQ(slots[1], nullptr);
    EXPECT_EQ(DsList_CountLive(), 2);
}

TEST_F(DsTables, ExistsByKindAndHandle) {
    const double list = CallReal("ds_list_create", {});
    const double gone = CallReal("ds_list_create", {});
    Call("ds_list_destroy", {Real(gone)}).Free();
    CallReal("ds_map_create", {});
    CallReal("ds_map_create", {});
    // The third map makes handle 2 live as a map and not as a list, so the cases below can tell
    // whether the kind is respected.
    CallReal("ds_map_create", {});

    struct Case {
        double handle;
        double kind;
        double expected;
    } cases[] = {
        {list, kDsTypeList, 1},  // live
        {gone, kDsTypeList, 0},  // destroyed
        {2, kDsTypeList, 0},     // = count (maps 0..2 exist: another kind does not count)
        {-1, kDsTypeList, 0},
        {2, kDsTypeMap, 1},
        {list, 0, 0},  // unknown kinds
        {list, 7, 0},
        {0, kDsTypeGrid, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallReal("ds_exists", {Real(c.handle), Real(c.kind)}), c.expected)
            << "handle " << c.handle << " kind " << c.kind;
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsTables, PrecisionIsStoredAsItsAbsoluteValue) {
    const double l = CallReal("ds_list_create", {});
    // 1.4 lies 0.4 from the number searched for. That is too far for 1e-8 but within 0.5, so the
    // same search goes from -1 to index 0.
    Call("ds_list_add", {Real(l), Real(1.4)}).Free();
    EXPECT_EQ(CallReal("ds_list_find_index", {Real(l), Real(1)}), -1);
    // Both signs must store 0.5. A negative precision kept as it is would match nothing, as no
    // distance is below zero.
    for (double p : {0.5, -0.5}) {
        ScriptValue r = Call("ds_set_precision", {Real(p)});
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined));  // the result is not set
        EXPECT_EQ(DsPrecision, 0.5);
        EXPECT_EQ(CallReal("ds_list_find_index", {Real(l), Real(1)}), 0) << p;
    }
}

TEST_F(DsTables, DestroyingAFreedListOrMapIsSilentButCountIsReported) {
    const double l = CallReal("ds_list_create", {});
    const double m = CallReal("ds_map_create", {});
    Call("ds_list_destroy", {Real(l)}).Free();
    Call("ds_map_destroy", {Real(m)}).Free();
    // The handles are still below the count and their slots are empty. Lists and maps accept that
    // quietly, unlike stacks, queues and priority queues.
    Call("ds_list_destroy", {Real(l)}).Free();
    Call("ds_map_destroy", {Real(m)}).Free();
    EXPECT_TRUE(TakeReports().empty());

    struct {
        const char* name;
        int32_t kind;
    } destroyers[] = {{"ds_list_destroy", kDsTypeList}, {"ds_map_destroy", kDsTypeMap}};
    for (const auto& [name, kind] : destroyers) {
        // The count is the first handle past the table. It is read at the time of the call because
        // earlier tests may have raised it.
        Call(name, {Real(DsTable(kind).count)}).Free();
        std::vector<std::string> reports = TakeReports();
        ASSERT_EQ(reports.size(), 1u) << name;
        EXPECT_TRUE(Contains(reports[0], kBadHandle)) << reports[0];
        Call(name, {Real(-1)}).Free();
        EXPECT_EQ(TakeReports().size(), 1u) << name;
    }
}

TEST_F(DsTables, BadHandlesInGetters) {
    // The two getters treat a missing structure differently: the list getter reports and gives
    // null, the map getter gives null in silence.
    EXPECT_EQ(DsList_Get(3), nullptr);
    std::vector<std::string> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(Contains(reports[0], kBadHandle));
    EXPECT_EQ(DsMap_Get(3), nullptr);
    EXPECT_EQ(DsMap_Get(-7), nullptr);
    EXPECT_TRUE(TakeReports().empty());
}

// A global, because the hook is a plain function without a context argument.
int g_hookCalls = 0;
void CountHook() { ++g_hookCalls; }

TEST_F(DsTables, DestroyAllEmptiesEveryTable) {
    for (int i = 0; i < 3; ++i) {
        DsList_Create();
        DsMap_Create();
    }
    // Owned structures inside others are destroyed once, by their owner.
    const int32_t outer = DsMap_Create();
    const int32_t inner = DsList_Create();
    // The outer map now owns the list, which also has a slot of its own in the list table. The
    // shut-down can reach it both ways.
    Call("ds_map_add_list", {Real(outer), Text("l"), Real(inner)}).Free();

    const int32_t listCount = DsTable(kDsTypeList).count;
    const int32_t mapCount = DsTable(kDsTypeMap).count;
    g_hookCalls = 0;
    DsDestroyAllHook previous = DataStructures_SetDestroyAllHook(&CountHook);
    DataStructures_DestroyAll();
    DataStructures_SetDestroyAllHook(previous);

    // The hook runs once for the whole shut-down, not once per table or structure.
    EXPECT_EQ(g_hookCalls, 1);
    for (int32_t kind = kDsKindFirst; kind <= kDsKindLast; ++kind)
        for (int32_t h = -1; h <= DsTable(kind).count; ++h) EXPECT_FALSE(Ds_Exists(h, kind)) << kind << " " << h;
    EXPECT_EQ(DsTable(kDsTypeList).count, listCount);  // counts are not reset
    EXPECT_EQ(DsTable(kDsTypeMap).count, mapCount);
    // The three lists of the loop and the inner one were live together, so the table must cover at
    // least 4 slots. It may cover more from earlier tests.
    EXPECT_GE(listCount, 4);
    EXPECT_EQ(DsList_CountLive(), 0);
    EXPECT_EQ(DsMap_CountLive(), 0);
    EXPECT_TRUE(TakeReports().empty());
}

// ---------------------------------------------------------------------------
// Ownership cycles end

TEST_F(DsTables, MapOwningItselfClearsAndDestroys) {
    const double m = CallReal("ds_map_create", {});
    EXPECT_EQ(CallReal("ds_map_add_map", {Real(m), Text("self"), Real(m)}), 1);
    // The walk over the values meets the very map being cleared. It must leave that one alone, or
    // the map would be destroyed in the middle of its own clearing.
    Call("ds_map_clear", {Real(m)}).Free();
    EXPECT_EQ(CallReal("ds_exists", {Real(m), Real(kDsTypeMap)}), 1);  // emptied, not destroyed
    EXPECT_EQ(CallReal("ds_map_size", {Real(m)}), 0);

    // Clearing removed the entry, so the cycle is made again for the destroy.
    Call("ds_map_add_map", {Real(m), Text("self"), Real(m)}).Free();
    Call("ds_map_destroy", {Real(m)}).Free();
    EXPECT_EQ(CallReal("ds_exists", {Real(m), Real(kDsTypeMap)}), 0);
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsTables, ListAndMapOwningEachOther) {
    // list a owns map b, and b owns a.
    const double a = CallReal("ds_list_create", {});
    const double b = CallReal("ds_map_create", {});
    Call("ds_list_add", {Real(a), Real(b)}).Free();
    // The list holds only a number until entry 0 is marked. The mark is what makes the list own
    // map b.
    Call("ds_list_mark_as_map", {Real(a), Real(0)}).Free();
    Call("ds_map_add_list", {Real(b), Text("back"), Real(a)}).Free();

    // Clearing a destroys b; b's own walk meets a, which is being cleared, and leaves it.
    Call("ds_list_clear", {Real(a)}).Free();
    EXPECT_EQ(CallReal("ds_exists", {Real(b), Real(kDsTypeMap)}), 0);
    EXPECT_EQ(CallReal("ds_exists", {Real(a), Real(kDsTypeList)}), 1);
    EXPECT_EQ(CallReal("ds_list_size", {Real(a)}), 0);

    // Again, destroying: both go.
    const double b2 = CallReal("ds_map_create", {});
    Call("ds_list_add", {Real(a), Real(b2)}).Free();
    Call("ds_list_mark_as_map", {Real(a), Real(0)}).Free();
    Call("ds_map_add_list", {Real(b2), Text("back"), Real(a)}).Free();
    // This time the walk starts at the map: destroying b2 destroys a, and a's walk meets b2, which
    // is already on its way out. Each is destroyed once, and nothing is reported.
    Call("ds_map_destroy", {Real(b2)}).Free();
    EXPECT_EQ(CallReal("ds_exists", {Real(b2), Real(kDsTypeMap)}), 0);
    EXPECT_EQ(CallReal("ds_exists", {Real(a), Real(kDsTypeList)}), 0);
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsTables, MarkedValuesNameTheirStructureByNumber) {
    struct Case {
        ScriptValue value;
        bool names;
        int32_t handle;
    };
    ScriptValue i32{};
    i32.SetInt32(7);
    ScriptValue i64{};
    i64.SetInt64(9);
    // A fraction is cut off, so 3.9 names 3, and a string counts if it reads as a number. "abc"
    // names nothing.
    Case cases[] = {
        {Real(3.9), true, 3}, {i32, true, 7}, {i64, true, 9}, {Text("12"), true, 12}, {Text("abc"), false, 0},
    };
    for (Case& c : cases) {
        int32_t h = -1;
        // The mark sits in the top byte of the kind, beside the value's own kind, so the function
        // has to look past it to tell a number from a string.
        c.value.kind |= kDsMarkList;
        EXPECT_EQ(DsValue_HandleOf(c.value, &h), c.names);
        // The handle is compared only when one was found; what is left in h otherwise is not
        // tested.
        if (c.names) {
            EXPECT_EQ(h, c.handle);
        }
        // Takes the mark off again so that Free meets the plain kind and releases the strings.
        c.value.kind &= ~kDsTopByte;
        c.value.Free();
    }
}

// ---------------------------------------------------------------------------
// Collector view

void CountObject(ZNObjectBase* object, void* context) {
    static_cast<std::vector<ZNObjectBase*>*>(context)->push_back(object);
}

TEST_F(DsTables, CollectorSeesObjectsInListsAndMapsOnly) {
    // Plain buffers give two distinct addresses. The visitor only collects pointers and never
    // looks into an object, so their contents don't matter.
    alignas(16) static char objectA[16];
    alignas(16) static char objectB[16];
    ScriptValue obj{};
    obj.kind = kKindObject;
    obj.ptr = objectA;
    ScriptValue accessor{};
    accessor.kind = kKindAccessor;
    accessor.ptr = objectB;
    // Has the kind of an object but a null pointer. The walk must pass over it, or the total below
    // would be 4.
    ScriptValue nullObject{};
    nullObject.kind = kKindObject;

    CDS_List* list = DsList_Find(DsList_Create());
    list->Add(obj);
    list->Add(nullObject);
    list->Add(Real(5));
    CDS_HashMap* map = DsMap_Get(DsMap_Create());
    ScriptValue key = Text("k");
    map->Add(key, accessor);
    map->Add(obj, Real(1));  // an object as a key is seen too
    key.Free();

    std::vector<ZNObjectBase*> seen;
    DataStructures_VisitObjects(&CountObject, &seen);
    // The three are the object in the list, the accessor held as a map value, and the same object
    // again as a map key. The numbers and the string key don't count.
    ASSERT_EQ(seen.size(), 3u);
    int a = 0, b = 0;
    for (ZNObjectBase* o : seen) {
        if (reinterpret_cast<char*>(o) == objectA) ++a;
        if (reinterpret_cast<char*>(o) == objectB) ++b;
    }
    // The object is held in two places and is shown once for each, so the visitor must cope with
    // repeats.
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

// The collector's full mark reaches objects held by lists and maps.
class DsCollector : public objtest::CollectorTest {
protected:
    void SetUp() override {
        // The base fixture goes first here and last in TearDown, so the collector is set up for as
        // long as the containers can hold objects.
        CollectorTest::SetUp();
        Begin();
        DataStructures_RegisterCollectorRoots();
    }
    void TearDown() override {
        End();
        CollectorTest::TearDown();
    }
    static ScriptValue Obj(ZNObjectBase* o) {
        ScriptValue v{};
        v.SetObject(o);
        return v;
    }
};

TEST_F(DsCollector, ValuesInListsAndMapsAreRoots) {
    ZNObjectBase* inList = NewObject();
    ZNObjectBase* asValue = NewObject();
    ZNObjectBase* asKey = NewObject();
    ZNObjectBase* loose = NewObject();
    CDS_List* list = DsList_Find(DsList_Create());
    list->Add(Obj(inList));
    CDS_HashMap* map = DsMap_Get(DsMap_Create());
    ScriptValue k = Text("k");
    map->Add(k, Obj(asValue));
    k.Free();
    map->Add(Obj(asKey), Real(1));

    // The answer is true for an object that the roots do not reach. An object held by a list or a
    // map, as value or key, therefore gives false, and the loose one true.
    EXPECT_FALSE(GC_MarkFromRoots(inList));
    EXPECT_FALSE(GC_MarkFromRoots(asValue));
    EXPECT_FALSE(GC_MarkFromRoots(asKey));
    EXPECT_TRUE(GC_MarkFromRoots(loose));

    // Taking the entry out ends the list's hold on its object at once, while the map goes on
    // holding its own.
    list->Delete(0);
    EXPECT_TRUE(GC_MarkFromRoots(inList));
    EXPECT_FALSE(GC_MarkFromRoots(asValue));
}

// ---------------------------------------------------------------------------
// Registration

TEST_F(DsTables, RegistrarAddsAllBuiltinsInFamilyOrder) {
    // Begin has already registered some families, so the table is not empty. All positions below
    // are counted from here.
    const int32_t before = g_BuiltinTable.count;
    Function_Data_Structures_Init();
    // An assertion that ends the test, since the lambdas below index the entries without checking.
    ASSERT_EQ(g_BuiltinTable.count - before, 130);
    auto name = [before](int i) { return std::string(g_BuiltinTable.entries[before + i].name); };
    auto args = [before](int i) { return g_BuiltinTable.entries[before + i].argCount; };
    EXPECT_EQ(name(0), "ds_set_precision");
    EXPECT_EQ(name(1), "ds_exists");
    EXPECT_EQ(name(2), "ds_stack_create");
    EXPECT_EQ(name(13), "ds_queue_create");
    // Lists, then maps, with their argument counts.
    const std::pair<const char*, int> lists[] = {
        {"ds_list_create", 0},       {"ds_list_destroy", 1},      {"ds_list_clear", 1},     {"ds_list_copy", 2},
        {"ds_list_size", 1},         {"ds_list_empty", 1},        {"ds_list_add", -1},      {"ds_list_insert", 3},
        {"ds_list_replace", 3},      {"ds_list_delete", 2},       {"ds_list_find_index", 2}, {"ds_list_find_value", 2},
        {"ds_list_mark_as_list", 2}, {"ds_list_mark_as_map", 2},  {"ds_list_sort", 2},      {"ds_list_shuffle", 1},
        {"ds_list_write", 1},        {"ds_list_read", 2},         {"ds_list_set", 3},       {"ds_list_set_post", 3},
        {"ds_list_set_pre", 3},
    };
    const std::pair<const char*, int> maps[] = {
        {"ds_map_create", 0},        {"ds_map_destroy", 1},        {"ds_map_clear", 1},
        {"ds_map_copy", 2},          {"ds_map_size", 1},           {"ds_map_empty", 1},
        {"ds_map_add", 3},           {"ds_map_set", 3},            {"ds_map_set_pre", 3},
        {"ds_map_set_post", 3},      {"ds_map_add_list", 3},       {"ds_map_add_map", 3},
        {"ds_map_replace", 3},       {"ds_map_replace_list", 3},   {"ds_map_replace_map", 3},
        {"ds_map_delete", 2},        {"ds_map_exists", 2},         {"ds_map_find_value", 2},
        {"ds_map_find_previous", 2}, {"ds_map_find_next", 2},      {"ds_map_find_first", 1},
        {"ds_map_find_last", 1},     {"ds_map_write", 1},          {"ds_map_read", 2},
        {"ds_map_secure_save", 2},   {"ds_map_secure_load", 1},    {"ds_map_secure_load_buffer", 1},
        {"ds_map_secure_save_buffer", 2},
    };
    int at = 25;  // after the shared 2, the stack 11 and the queue 12
    for (const auto& [n, a] : lists) {
        EXPECT_EQ(name(at), n);
        EXPECT_EQ(args(at), a) << n;
        ++at;
    }
    for (const auto& [n, a] : maps) {
        EXPECT_EQ(name(at), n);
        EXPECT_EQ(args(at), a) << n;
        ++at;
    }
    // 25 + 21 lists + 28 maps puts this at 74. The 16 priority built-ins take the grids to 90, and
    // 129 is the last of the 130.
    EXPECT_EQ(name(at), "ds_priority_create");
    EXPECT_EQ(name(at + 16), "ds_grid_create");
    EXPECT_EQ(name(129), "ds_grid_sort");
}

// ---------------------------------------------------------------------------
// Lock

TEST_F(DsTables, DsMutexIsReentrant) {
    DsMutex.Lock();
    // A lock that the same thread could not take twice would block here for good.
    DsMutex.Lock();
    const int32_t m = DsMap_Create();  // takes it again inside
    EXPECT_TRUE(Ds_Exists(m, kDsTypeMap));
    // One unlock for each lock; with one missing, the mutex would stay held for other threads.
    DsMutex.Unlock();
    DsMutex.Unlock();
}

TEST_F(DsTables, MapsFilledFromOtherThreads) {
    const int32_t m = DsMap_Create();
    constexpr int kPerThread = 500;
    // Each thread gets its own range of keys: 0 to 499, 500 to 999 and 1000 to 1499. No add
    // replaces another's entry, so any lost one shows in the size. The key buffer is local to the
    // call and not shared.
    auto fill = [m](int base) {
        char key[32];
        for (int i = 0; i < kPerThread; ++i) {
            std::snprintf(key, sizeof key, "k%d", base + i);
            DsMap_AddReal(m, key, base + i);
            const int32_t other = DsMap_Create();  // slot allocation from several threads
            DsMap_Destroy(other);
        }
    };
    std::thread t1(fill, 0);
    std::thread t2(fill, kPerThread);
    // The test's own thread is the third to fill the map, at the same time as the other two.
    fill(2 * kPerThread);
    // Both threads must have ended before the map is measured below, or the size could still be
    // growing.
    t1.join();
    t2.join();
    EXPECT_EQ(CallReal("ds_map_size", {Real(m)}), 3 * kPerThread);
    // Only the shared map is left. A slot given to two threads at once, or a destroy that hit the
    // wrong map, would upset this count.
    EXPECT_EQ(DsMap_CountLive(), 1);
}

}  // namespace ds_tables
