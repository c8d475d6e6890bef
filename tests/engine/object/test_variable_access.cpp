// Variable access by id: built-in variables, instance slots, the selector
// rules over a parent object and its child, the pending changed-object and
// activated lists, globals with their save-game section, and the scope chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/BuiltinVariables.h"
#include "engine/code/Calls.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptTable.h"
#include "engine/code/ValueConvert.h"
#include "engine/code/VariableNames.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/VariableAccess.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/object/WithObjectTable.h"

namespace variable_access {

// Number of instance variables the name tables and the test world are set up with. The tests use
// instance slots 0 to 6, so a test that needs slot 8 or above has to raise this first.
constexpr int32_t kVariables = 8;
using withtable::kChild;
using withtable::kLoner;
using withtable::kParent;
// An object index with no object behind it: the error texts below show its name as '(null)', and
// Selector_GetObjectName gives "<undefined>" for it.
constexpr int32_t kMissingObject = 7;

// Turns a slot number into a variable id. The error texts below show the base as 100000, so slot 5
// has the id 100005. Functions differ in which of the two they take: Variable_GetValue_Id and
// Variable_SetValue want the id, Variable_GetValue and Variable_SetSlotValue the bare slot.
inline int32_t VarId(int32_t slot) { return kVariableIdBase + slot; }

// ---------------------------------------------------------------------------
// Test built-in variables: a plain one (its value kept per instance), a
// read-only one, and one that counts the writes it takes.

std::map<const CInstance*, double> g_plainValues;
// One entry per getter call, so a test can check both which instance and index arrived and that a
// refused id reached no getter at all.
std::vector<std::pair<const CInstance*, int32_t>> g_plainReads;
// Kept as a list in call order, with repeats, because one test depends on seeing the same instance
// written twice.
std::vector<const CInstance*> g_countedWrites;
// The kind the result had on entry to the getter; it shows whether the caller cleared the result
// before the call.
uint32_t g_kindSeenByGetter = 0;

// The kind has to be noted before SetReal replaces it. An instance that was never given a value
// reads as 0.0, since the map's operator[] inserts a zero entry.
bool PlainGet(CInstance* self, int32_t index, ScriptValue& result) {
    g_kindSeenByGetter = result.kind;
    g_plainReads.emplace_back(self, index);
    result.SetReal(g_plainValues[self]);
    return true;
}
// Takes the real field without looking at the kind, so tests must write this variable with a real
// value.
bool PlainSet(CInstance* self, int32_t, const ScriptValue& value) {
    g_plainValues[self] = value.real;
    return true;
}
bool ReadOnlyGet(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(42.0);
    return true;
}
// Drops the value and records only the instance. The variable is registered with ReadOnlyGet, so
// reading it gives 42 whatever was written.
bool CountedSet(CInstance* self, int32_t, const ScriptValue&) {
    g_countedWrites.push_back(self);
    return true;
}

std::vector<std::string> g_errors;
// Stands in as the fatal handler and returns, so the engine call that raised the error runs on and
// the test can check its return value as well as the text.
void RecordFatal(const char* text) { g_errors.emplace_back(text); }

// The fixed 7.0 lets a test tell a call of this routine from a call of HelperScript, whose results
// start at 40.
void TestRoutine(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(7.0); }

// ---------------------------------------------------------------------------

class VariableAccessTest : public ::testing::Test {
protected:
    // Runs before each test. The memory manager comes up first, then the name tables, then the
    // world whose instances use them. The live object count is taken before the test makes
    // anything, as the baseline for the leak check in TearDown.
    void SetUp() override {
        MemoryManager::Init();
        Variable_InitTables(0, kVariables);
        world.Install(kVariables);
        m_liveAtStart = GC_LiveCount();
        g_errors.clear();
        m_oldFatal = Fatal_SetHandler(RecordFatal);
        m_oldConsole = Console_SetOutput(&m_quiet);
        Error_ResetState();
        g_Headless = true;
        Version2Mode = 0;
        ArrayIndexFailure.failed = 0;

        // The table is rebuilt for every test, so the order of these calls fixes the ids: the
        // tests use 0 for "plain" and 1 for "readonly" as literals. Add new built-ins after these.
        Variable_BuiltIn_ResetTable();
        Variable_BuiltIn_Add("plain", PlainGet, PlainSet);
        Variable_BuiltIn_Add("readonly", ReadOnlyGet, nullptr);
        Variable_BuiltIn_Add("counted", ReadOnlyGet, CountedSet);
        g_plainValues.clear();
        g_plainReads.clear();
        g_countedWrites.clear();
    }

    // Undoes the global state a test may have touched: the hooks, the scope head, the format
    // version, the tables and the handlers. State set outside this list has to be put back by the
    // test that sets it.
    void TearDown() override {
        world.Remove();
        // Each object is freed once here, so a test must add an object it received from a read
        // exactly once and must not free it itself.
        for (ZNObjectBase* o : m_objects) GC_FreeObject(o, false);
        m_objects.clear();
        Variable_Global_SetInstance(nullptr);
        Variable_Global_SetCount(0);
        Variable_Global_FreeFlags();
        Variable_Scope_SetGlobal(nullptr);
        Variable_SetAccessorCalls(VariableAccessorCalls{});
        Variable_SetCurrentSelfHook(nullptr);
        Variable_SetFormatVersion(0);
        Calls_SetVariableReadHooks(VariableReadHooks{});
        Variable_BuiltIn_FreeTable();
        Function_FreeTable();
        Console_SetOutput(m_oldConsole);
        Fatal_SetHandler(m_oldFatal);
        Error_ResetState();
        g_Headless = false;
        Variable_NoInstanceFlag = false;
        // Comes last, after the world and the listed objects are gone. A method object that a test
        // read but did not add to m_objects would still be counted here and fail the test.
        EXPECT_EQ(GC_LiveCount(), m_liveAtStart);
    }

    // An instance in the room's active list and the id hash.
    CInstance* Make(int32_t object, bool joinObjectList = true) { return world.Make(object, joinObjectList); }
    // The fixture owns the result through m_objects. A capacity of 0 gives an object without
    // storage, and flat selects the plain slot array instead of the slot map.
    ZNObjectBase* MakeObject(int32_t capacity, bool flat) {
        ZNObjectBase* o = ZNObjectBase_Alloc(capacity, kKindUnset, flat);
        m_objects.push_back(o);
        return o;
    }

    // Folds the outcome into one number: -1 when the read fails, -2 when the slot holds something
    // other than a real. Tests therefore store values that are neither, or a stored value could be
    // mistaken for a failure.
    static double SlotReal(CInstance* i, int32_t slot) {
        ScriptValue v;
        v.InitUnset();
        if (!Variable_GetValue_Direct(i, VarId(slot), NoArrayIndex, v)) return -1.0;
        return v.Kind() == kKindReal ? v.real : -2.0;
    }
    static ScriptValue Real(double d) {
        ScriptValue v;
        v.InitUnset();
        v.SetReal(d);
        return v;
    }
    // Hands over the errors so far and leaves the list empty, with the error state reset, so each
    // round of a loop can expect exactly one error. ArrayIndexFailure is not touched.
    std::vector<std::string> TakeErrors() {
        std::vector<std::string> e;
        e.swap(g_errors);
        Error_ResetState();
        return e;
    }

    withtable::WithWorld world;
    std::vector<ZNObjectBase*> m_objects;
    int32_t m_liveAtStart = 0;
    FatalHandler m_oldFatal = nullptr;
    tagIConsole* m_oldConsole = nullptr;
    // The console is given a pointer to this member, so TearDown has to restore the old output
    // before the fixture is destroyed.
    DummyConsole m_quiet;
};

// ---------------------------------------------------------------------------
// One instance

TEST_F(VariableAccessTest, BuiltinReadGoesThroughTheGetterWithAnUnsetResult) {
    CInstance* a = Make(kLoner);
    g_plainValues[a] = 3.5;
    ScriptValue r;
    // The result starts out as a real on purpose. Seeing kKindUnset in the getter then proves that
    // the access code cleared it, rather than that it was unset all along.
    r.InitUnset().SetReal(99.0);
    // A packed index is row * 32000 + column, so row 0, column 4 is simply 4, and that is what the
    // getter must receive.
    ASSERT_TRUE(Variable_GetValue_Direct(a, 0, ArrayIndex_Pack(0, 4), r));
    EXPECT_EQ(g_kindSeenByGetter, kKindUnset);
    ASSERT_EQ(g_plainReads.size(), 1u);
    EXPECT_EQ(g_plainReads[0].first, a);
    EXPECT_EQ(g_plainReads[0].second, 4);
    EXPECT_EQ(r.real, 3.5);

    ASSERT_TRUE(Variable_SetValue_Direct(a, 0, NoArrayIndex, Real(8.0)));
    EXPECT_EQ(g_plainValues[a], 8.0);
}

TEST_F(VariableAccessTest, ReadOnlyBuiltinRefusesWrites) {
    CInstance* a = Make(kLoner);
    // The variable was registered with a null setter. The write is reported as false and raises no
    // error, so the return value is the only sign of the refusal.
    EXPECT_FALSE(Variable_SetValue_Direct(a, 1, NoArrayIndex, Real(1.0)));
    ScriptValue r;
    r.InitUnset();
    ASSERT_TRUE(Variable_GetValue_Direct(a, 1, NoArrayIndex, r));
    EXPECT_EQ(r.real, 42.0);
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(VariableAccessTest, IdsThatNameNoVariableAreRefusedWithoutACall) {
    CInstance* a = Make(kLoner);
    // The first id past the registered built-ins. Together with the ids on both sides of 500 and
    // 10000, and 99999 just below the slot base, it probes the edges where an id stops naming a
    // variable.
    const int32_t count = g_BuiltinVariableCount;
    for (int32_t id : {count, count + 1, 499, 500, 9999, -1, -100000, 10000, 99999}) {
        SCOPED_TRACE(id);
        ScriptValue r;
        r.InitUnset();
        EXPECT_FALSE(Variable_GetValue_Direct(a, id, NoArrayIndex, r));
        EXPECT_EQ(r.kind, kKindUnset);
        EXPECT_FALSE(Variable_SetValue_Direct(a, id, NoArrayIndex, Real(1.0)));
    }
    // Neither a getter call nor an error may result: a bad id has to be turned away before the
    // built-in table is used.
    EXPECT_TRUE(g_plainReads.empty());
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(VariableAccessTest, InstanceSlotsReadAndWrite) {
    CInstance* a = Make(kLoner);
    CInstance* b = Make(kLoner);
    ASSERT_TRUE(Variable_SetValue_Direct(a, VarId(3), NoArrayIndex, Real(5.0)));
    EXPECT_EQ(SlotReal(a, 3), 5.0);
    // The write to a created the slot in a alone, so the read from b fails and SlotReal gives -1,
    // not 0 or -2.
    EXPECT_EQ(SlotReal(b, 3), -1.0);  // b never wrote it

    ScriptValue text;
    text.InitUnset();
    text.SetString("hello");
    ASSERT_TRUE(Variable_SetValue_Direct(a, VarId(4), NoArrayIndex, text));
    ScriptValue r;
    r.InitUnset();
    ASSERT_TRUE(Variable_GetValue_Direct(a, VarId(4), NoArrayIndex, r));
    EXPECT_STREQ(r.GetStringText(), "hello");
    EXPECT_EQ(r.str, text.str);  // shared, not copied
    // The three references are text, the slot and r. Freeing r and text afterwards leaves the slot
    // as the only holder.
    EXPECT_EQ(text.str->refCount, 3);
    r.Free();
    text.Free();
}

// Every pairing of what a slot holds and what is written over it, numbers
// (also one whose kind word carries marks in its top byte) and a string: the
// read gives back exactly the value written, and a string the slot held is
// released when something else replaces it.
TEST_F(VariableAccessTest, OverwritesOfEveryPairingOfKindsReadBackWhatWasWritten) {
    // The test keeps its own reference throughout, so the string stays alive and its count can
    // still be read after the slot has let go of it.
    ScriptValue text;
    text.InitUnset();
    text.SetString("kept");
    // Builds a fresh value for each use. Case 5 adds a reference to the string, so every value
    // made here must be freed once by the caller or the counts checked below go wrong.
    auto make = [&](int which) {
        ScriptValue v;
        v.InitUnset();
        switch (which) {
            case 0: v.SetReal(2.5); break;
            case 1: v.SetReal(-7.0); v.kind |= 0x01000000u; break;  // marked real
            case 2: v.SetBool(true); break;
            case 3: v.SetInt64(1234567890123); break;
            case 4: v.SetUndefined(); break;
            case 5: v.CopyFrom(text); break;  // takes a reference
        }
        return v;
    };
    constexpr int kKinds = 6;
    CInstance* a = Make(kLoner);
    // Covers all 36 pairings on one slot without clearing it in between, so each first write also
    // overwrites whatever the previous round left there.
    for (int before = 0; before < kKinds; ++before) {
        for (int after = 0; after < kKinds; ++after) {
            SCOPED_TRACE(testing::Message() << "before " << before << ", after " << after);
            ScriptValue first = make(before);
            ASSERT_TRUE(Variable_SetValue_Direct(a, VarId(6), NoArrayIndex, first));
            first.Free();
            ScriptValue second = make(after);
            ASSERT_TRUE(Variable_SetValue_Direct(a, VarId(6), NoArrayIndex, second));
            ScriptValue r;
            r.InitUnset();
            ASSERT_TRUE(Variable_GetValue_Direct(a, VarId(6), NoArrayIndex, r));
            // Compares the raw kind word and the raw bits, not Kind() and a converted number, so a
            // lost mark on the marked real or a silent conversion of the int64 would show.
            EXPECT_EQ(r.kind, second.kind);
            EXPECT_EQ(r.bits, second.bits);
            // The text itself, the slot, and the read when the slot holds it.
            EXPECT_EQ(text.str->refCount, after == 5 ? 4 : 1);
            // With after == 5 the count above is 4 because text, second, the slot and r all hold
            // the string; first was freed earlier. In the other rounds it is 1 even if before was
            // 5, which proves that the overwrite released the slot's reference.
            r.Free();
            second.Free();
        }
    }
    // The last pairing left the string in the slot. Replacing it with a number must bring the
    // count back to the test's own reference.
    ASSERT_TRUE(Variable_SetValue_Direct(a, VarId(6), NoArrayIndex, Real(0.0)));
    EXPECT_EQ(text.str->refCount, 1);
    text.Free();
}

TEST_F(VariableAccessTest, MissingSlotReadsFalseAndCreatesNothing) {
    CInstance* a = Make(kLoner);
    ASSERT_TRUE(Variable_SetValue_Direct(a, VarId(0), NoArrayIndex, Real(1.0)));
    const int before = a->slotMap->Count();
    ScriptValue r;
    // Preset to a real, so the unset kind seen after the failed read shows that the direct read
    // clears its result even when it finds nothing.
    r.InitUnset().SetReal(3.0);
    EXPECT_FALSE(Variable_GetValue_Direct(a, VarId(5), NoArrayIndex, r));
    EXPECT_EQ(r.kind, kKindUnset);
    EXPECT_EQ(a->slotMap->Count(), before);

    // Through a selector the read creates the slot and gives its unset value.
    r.InitUnset();
    r.SetReal(3.0);
    // Unlike the direct read, this takes an instance id and a bare slot, succeeds, and adds an
    // entry to the slot map. Code that only wants to know whether a slot exists must not use it.
    EXPECT_TRUE(Variable_GetValue(a->id, 5, NoArrayIndex, r));
    EXPECT_EQ(r.Kind(), kKindUnset);
    EXPECT_EQ(a->slotMap->Count(), before + 1);
}

TEST_F(VariableAccessTest, InstanceWithoutStorageTakesNoWrite) {
    // The count is 0 only while the instance is made, which leaves it without storage; restoring
    // it straight away keeps the rest of the test on the normal setting.
    Object_SetInstanceVariableCount(0);
    CInstance* a = Make(kLoner);
    Object_SetInstanceVariableCount(kVariables);
    // The write reports true although nothing is stored, so true does not mean that the value can
    // be read back. Only the missing instance below gives false.
    EXPECT_TRUE(Variable_SetValue_Direct(a, VarId(1), NoArrayIndex, Real(2.0)));
    ScriptValue r;
    r.InitUnset();
    EXPECT_FALSE(Variable_GetValue_Direct(a, VarId(1), NoArrayIndex, r));
    EXPECT_TRUE(a->slotMap == nullptr || a->slotMap->Count() == 0);
    // A missing instance is refused rather than followed.
    EXPECT_FALSE(Variable_SetValue_Direct(nullptr, VarId(1), NoArrayIndex, Real(2.0)));
    EXPECT_FALSE(Variable_GetValue_Direct(nullptr, VarId(1), NoArrayIndex, r));
}

TEST_F(VariableAccessTest, ArrayElementsAndTheirErrors) {
    CInstance* a = Make(kLoner);
    // Writing element [1,2] to a slot that does not exist yet creates an array of two rows, with
    // row 1 grown to three elements.
    ASSERT_TRUE(Variable_SetValue_Direct(a, VarId(2), ArrayIndex_Pack(1, 2), Real(9.0)));
    ScriptValue r;
    r.InitUnset();
    ASSERT_TRUE(Variable_GetValue_Direct(a, VarId(2), ArrayIndex_Pack(1, 2), r));
    EXPECT_EQ(r.real, 9.0);
    r.InitUnset();
    ASSERT_TRUE(Variable_GetValue_Direct(a, VarId(2), ArrayIndex_Pack(1, 0), r));
    EXPECT_EQ(r.real, 0.0);  // grown elements read as real 0

    r.InitUnset();
    // Row 4 lies beyond the two existing rows. The failed read notes the requested row and the row
    // count in ArrayIndexFailure, from which an error can be worded later.
    EXPECT_FALSE(Variable_GetValue_Direct(a, VarId(2), ArrayIndex_Pack(4, 0), r));
    EXPECT_EQ(ArrayIndexFailure.failed, 1);
    EXPECT_EQ(ArrayIndexFailure.first, 4);
    EXPECT_EQ(ArrayIndexFailure.rowCount, 2);
}

TEST_F(VariableAccessTest, NegativeElementIndexOnWriteRaisesTheIndexError) {
    // The text reads: index asked for, then row count and row length, then instance id, variable
    // id and packed index. Pack(-2, 5) is -64000 + 5 = -63995, which splits with truncating
    // division into row -1 and column -31995, hence [-1,-31995]. A negative row has no length and
    // shows -1; row 0 is empty and shows 0.
    struct Case {
        int32_t index;
        const char* text;
    };
    const Case cases[] = {
        {-1, "Variable Index [0,-1] out of range [2,0] - 100000.100002(100002,-1)"},
        {ArrayIndex_Pack(-1, 0), "Variable Index [-1,0] out of range [2,-1] - 100000.100002(100002,-32000)"},
        {ArrayIndex_Pack(-2, 5), "Variable Index [-1,-31995] out of range [2,-1] - 100000.100002(100002,-63995)"},
    };
    CInstance* a = Make(kLoner);
    // Gives all cases the same array to fail on: two rows, of which row 0 is still empty. The
    // [2,0] and [2,-1] in the expected texts come from this.
    ASSERT_TRUE(Variable_SetValue_Direct(a, VarId(2), ArrayIndex_Pack(1, 2), Real(9.0)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_FALSE(Variable_SetValue_Direct(a, VarId(2), c.index, Real(1.0)));
        const auto errors = TakeErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.text);
        EXPECT_EQ(ArrayIndexFailure.failed, 1);
    }
    // Nothing was written: the array is as it was.
    ScriptValue* cell = a->slotMap->Lookup(2);
    ASSERT_EQ(cell->Kind(), kKindArray);
    EXPECT_EQ(cell->arr->rowCount, 2);
    EXPECT_EQ(cell->arr->rows[1].length, 3);
    // Row 0 exists only because row 1 was written, and the refused write to [0,-1] must not have
    // grown it.
    EXPECT_EQ(cell->arr->rows[0].length, 0);

    // A plain variable is not turned into an array by the refused write.
    ASSERT_TRUE(Variable_SetValue_Direct(a, VarId(3), NoArrayIndex, Real(4.0)));
    // -7 packs as row 0, column -7. The refusal has to come before the slot is converted, or the
    // real 4.0 stored there would be lost.
    EXPECT_FALSE(Variable_SetValue_Direct(a, VarId(3), -7, Real(1.0)));
    EXPECT_EQ(SlotReal(a, 3), 4.0);
    TakeErrors();
}

// ---------------------------------------------------------------------------
// Selectors over a parent and a child

class SelectorTest : public VariableAccessTest {
protected:
    // The order of creation matters: slot 0 becomes 1 for the parent, 2 and 3 for the children and
    // 4 for the loner, so the number a read returns tells which instance was chosen. It also makes
    // the parent first in the room.
    void SetUp() override {
        VariableAccessTest::SetUp();
        parent = Make(kParent);
        child1 = Make(kChild);
        child2 = Make(kChild);
        loner = Make(kLoner);
        double n = 1.0;
        for (CInstance* i : {parent, child1, child2, loner}) {
            ASSERT_TRUE(Variable_SetValue_Direct(i, VarId(0), NoArrayIndex, Real(n)));
            n += 1.0;
        }
    }
    // Reads slot 0 through a selector: its value, -1 when the read failed.
    static double ReadId(int32_t selector) {
        ScriptValue r;
        r.InitUnset();
        if (!Variable_GetValue_Id(selector, VarId(0), NoArrayIndex, r)) return -1.0;
        return r.real;
    }
    // The same read by bare slot. On a chosen instance that lacks the slot it would create it, so
    // the tests use it only on slot 0, which SetUp has filled.
    static double ReadSlot(int32_t selector) {
        ScriptValue r;
        r.InitUnset();
        if (!Variable_GetValue(selector, 0, NoArrayIndex, r)) return -1.0;
        return r.real;
    }
    // The instances whose slot 1 holds the value.
    std::vector<CInstance*> Holding(int32_t slot, double value) {
        // Reads each instance directly, bypassing the selector rules, so deactivated instances are
        // included. The result follows the order of creation, and the expected lists must be
        // written in that order.
        std::vector<CInstance*> out;
        for (CInstance* i : world.made)
            if (SlotReal(i, slot) == value) out.push_back(i);
        return out;
    }

    CInstance* parent = nullptr;
    CInstance* child1 = nullptr;
    CInstance* child2 = nullptr;
    CInstance* loner = nullptr;
};

TEST_F(SelectorTest, ReadsTakeTheFirstChosenInstance) {
    EXPECT_EQ(ReadId(kParent), 1.0);  // the parent's list holds its own and its children's instances
    EXPECT_EQ(ReadId(kChild), 2.0);
    EXPECT_EQ(ReadId(kLoner), 4.0);
    EXPECT_EQ(ReadId(-3), 1.0);  // the room's first usable instance
    EXPECT_EQ(ReadId(child2->id), 3.0);
    EXPECT_EQ(ReadSlot(kParent), 1.0);
    EXPECT_EQ(ReadSlot(kChild), 2.0);

    // Deactivation hides an instance from selection by object and by -3 but not by its id; the
    // destruction flag set further down hides it from all three.
    parent->instanceFlags |= kInstanceDeactivated;
    EXPECT_EQ(ReadId(kParent), 2.0);  // skipped when chosen by object
    EXPECT_EQ(ReadId(-3), 2.0);
    EXPECT_EQ(ReadId(parent->id), 1.0);  // still chosen by its id
    child1->instanceFlags |= kInstanceMarkedForDestruction;
    EXPECT_EQ(ReadId(kChild), 3.0);
    EXPECT_EQ(ReadId(child1->id), -1.0);  // a destroyed instance is never chosen
}

TEST_F(SelectorTest, SelectorsThatChooseNothing) {
    // A mix of negative selectors other than -3, an object index that does not exist, and 100999,
    // an instance id nobody has.
    for (int32_t selector : {-1, -2, -4, -5, -6, -100, kMissingObject, 100999}) {
        SCOPED_TRACE(selector);
        // Cleared in each round, so the flag seen afterwards was raised by this selector and not
        // left over from the one before.
        Variable_NoInstanceFlag = false;
        ScriptValue r;
        r.InitUnset().SetReal(55.0);
        EXPECT_FALSE(Variable_GetValue_Id(selector, VarId(0), NoArrayIndex, r));
        EXPECT_TRUE(Variable_NoInstanceFlag);
        // When no instance is chosen the result keeps its old value. This differs from a failed
        // direct read, which leaves it unset, so callers cannot rely on the kind alone to detect a
        // miss.
        EXPECT_EQ(r.real, 55.0);  // untouched
        EXPECT_FALSE(Variable_GetValue(selector, 0, NoArrayIndex, r));
        EXPECT_EQ(r.real, 55.0);
    }
    // A successful read clears the flag again.
    EXPECT_EQ(ReadId(kParent), 1.0);
    EXPECT_FALSE(Variable_NoInstanceFlag);

    // Writes with these selectors fail silently. An object index or instance id that finds nothing
    // raises an error when written by variable id, as a later test shows.
    for (int32_t selector : {-1, -2, -4, -7}) {
        EXPECT_FALSE(Variable_SetValue(selector, VarId(1), NoArrayIndex, Real(1.0)));
        EXPECT_FALSE(Variable_SetSlotValue(selector, 1, NoArrayIndex, Real(1.0)));
    }
    EXPECT_TRUE(g_errors.empty());
    EXPECT_TRUE(Holding(1, 1.0).empty());
}

TEST_F(SelectorTest, WritesReachEveryChosenInstance) {
    struct Case {
        int32_t selector;
        std::vector<int> expected;  // indices into {parent, child1, child2, loner}
    };
    const std::vector<Case> cases = {
        {kParent, {0, 1, 2}},
        {kChild, {1, 2}},
        {kLoner, {3}},
        {-3, {0, 1, 2, 3}},
    };
    const CInstance* all[] = {parent, child1, child2, loner};
    // Each write uses a value not used before (11 and 12 for the first case, 13 and 14 for the
    // second), so leftovers from earlier writes to the same slot cannot satisfy a later check.
    double value = 10.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        value += 1.0;
        EXPECT_TRUE(Variable_SetValue(c.selector, VarId(1), NoArrayIndex, Real(value)));
        std::vector<CInstance*> want;
        for (int k : c.expected) want.push_back(const_cast<CInstance*>(all[k]));
        EXPECT_EQ(Holding(1, value), want);

        value += 1.0;
        EXPECT_TRUE(Variable_SetSlotValue(c.selector, 1, NoArrayIndex, Real(value)));
        // By slot the object lists are the same; the pending lists are empty.
        EXPECT_EQ(Holding(1, value), want);
    }
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(SelectorTest, WritesSkipUnusableInstancesExceptById) {
    child1->instanceFlags |= kInstanceDeactivated;
    loner->instanceFlags |= kInstanceMarkedForDestruction;
    // -3 passes over both flagged instances. The writes by id then separate the two flags: a
    // deactivated instance still takes the value, one marked for destruction does not and is
    // reported as not found.
    EXPECT_TRUE(Variable_SetValue(-3, VarId(1), NoArrayIndex, Real(6.0)));
    EXPECT_EQ(Holding(1, 6.0), (std::vector<CInstance*>{parent, child2}));
    EXPECT_TRUE(Variable_SetValue(child1->id, VarId(1), NoArrayIndex, Real(7.0)));
    EXPECT_EQ(Holding(1, 7.0), (std::vector<CInstance*>{child1}));
    EXPECT_FALSE(Variable_SetValue(loner->id, VarId(1), NoArrayIndex, Real(8.0)));
    EXPECT_TRUE(Holding(1, 8.0).empty());
    const auto errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Unable to find any instance for object index '" + std::to_string(loner->id) + "'");
}

TEST_F(SelectorTest, WriteThatFindsNoInstanceNamesTheObject) {
    // An object index adds a name part to the message, '(null)' if there is no such object, while
    // an instance id such as 100999 gets no name part.
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {kLoner, "Unable to find any instance for object index '2' name 'o_loner'"},
        {kMissingObject, "Unable to find any instance for object index '7' name '(null)'"},
        {100999, "Unable to find any instance for object index '100999'"},
    };
    loner->instanceFlags |= kInstanceDeactivated;
    for (const auto& [selector, text] : cases) {
        SCOPED_TRACE(selector);
        EXPECT_FALSE(Variable_SetValue(selector, VarId(1), NoArrayIndex, Real(1.0)));
        const auto errors = TakeErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], text);
        // By slot a miss is silent.
        EXPECT_TRUE(Variable_SetSlotValue(selector, 1, NoArrayIndex, Real(1.0)));
        // The slot write above returned true although it reached nobody, so unlike the write by id
        // it gives the caller no sign of a miss.
        EXPECT_TRUE(g_errors.empty());
    }

    for (CInstance* i : world.made) i->instanceFlags |= kInstanceDeactivated;
    // -3 is the one negative selector here that raises an error when nothing is chosen; -1, -2, -4
    // and -7 stay silent.
    EXPECT_FALSE(Variable_SetValue(-3, VarId(1), NoArrayIndex, Real(1.0)));
    const auto errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Unable to find any instance for object index '-3'");
}

TEST_F(SelectorTest, ChangedObjectIsFoundThroughItsNewObject) {
    CInstance* changed = Make(kLoner);
    ASSERT_TRUE(Variable_SetValue_Direct(changed, VarId(0), NoArrayIndex, Real(20.0)));
    // From here until the change is carried through, the instance belongs to the child object but
    // sits only on the pending list, which is why selectors have to search that list too.
    changed->ChangeObject(kChild);
    ASSERT_EQ(ChangedObjectList.count, 1);
    // Not yet on the child's list: only the pending list can find it.
    for (CInstance* i : {parent, child1, child2}) i->instanceFlags |= kInstanceDeactivated;

    EXPECT_EQ(ReadId(kChild), 20.0);
    EXPECT_EQ(ReadSlot(kChild), 20.0);
    EXPECT_EQ(ReadId(kParent), 20.0);    // its new object descends from the parent
    EXPECT_EQ(ReadSlot(kParent), -1.0);  // by slot the object index must match exactly

    // Four writes with four values separate the two rules: by id the pending instance matches its
    // new object and that object's ancestors, by slot only the exact object. The last write
    // therefore returns true and changes nothing.
    EXPECT_TRUE(Variable_SetValue(kChild, VarId(1), NoArrayIndex, Real(1.0)));
    EXPECT_EQ(Holding(1, 1.0), (std::vector<CInstance*>{changed}));
    EXPECT_TRUE(Variable_SetSlotValue(kChild, 1, NoArrayIndex, Real(2.0)));
    EXPECT_EQ(Holding(1, 2.0), (std::vector<CInstance*>{changed}));
    EXPECT_TRUE(Variable_SetValue(kParent, VarId(1), NoArrayIndex, Real(3.0)));
    EXPECT_EQ(Holding(1, 3.0), (std::vector<CInstance*>{changed}));
    EXPECT_TRUE(Variable_SetSlotValue(kParent, 1, NoArrayIndex, Real(4.0)));
    EXPECT_TRUE(Holding(1, 4.0).empty());
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(SelectorTest, ActivatedInstanceIsNotWrittenBySlot) {
    // Leaving it out of the object's list imitates an instance that was activated but not yet
    // joined: it is in the room and the id hash, and only ActivatedList links it to a search by
    // object.
    CInstance* activated = Make(kChild, /*joinObjectList=*/false);
    ASSERT_TRUE(Variable_SetValue_Direct(activated, VarId(0), NoArrayIndex, Real(30.0)));
    ASSERT_TRUE(ActivatedList.Add(activated));
    for (CInstance* i : {child1, child2}) i->instanceFlags |= kInstanceDeactivated;

    EXPECT_EQ(ReadId(kChild), 30.0);
    EXPECT_EQ(ReadSlot(kChild), 30.0);
    EXPECT_TRUE(Variable_SetValue(kChild, VarId(1), NoArrayIndex, Real(1.0)));
    EXPECT_EQ(Holding(1, 1.0), (std::vector<CInstance*>{activated}));
    // Reads by slot do look at the activated list, writes by slot do not. The write returns true,
    // and the instance keeps the 1.0 stored by the write by id.
    EXPECT_TRUE(Variable_SetSlotValue(kChild, 1, NoArrayIndex, Real(2.0)));
    EXPECT_TRUE(Holding(1, 2.0).empty());
}

TEST_F(SelectorTest, InstanceOnTwoListsIsWrittenTwice) {
    // child1 is now on the child's object list and on the activated list. Nothing removes the
    // duplicate, so a setter with side effects runs twice for it.
    ASSERT_TRUE(ActivatedList.Add(child1));
    const int32_t counted = Variable_BuiltIn_Find("counted");
    ASSERT_GE(counted, 0);
    EXPECT_TRUE(Variable_SetValue(kChild, counted, NoArrayIndex, Real(1.0)));
    // The order shows the search: the object's own list first (child1, child2), then the activated
    // list (child1 again).
    EXPECT_EQ(g_countedWrites, (std::vector<const CInstance*>{child1, child2, child1}));
    // Built-in writes go through the setter of every chosen instance.
    g_countedWrites.clear();
    EXPECT_TRUE(Variable_SetValue(kParent, counted, NoArrayIndex, Real(1.0)));
    EXPECT_EQ(g_countedWrites, (std::vector<const CInstance*>{parent, child1, child2, child1}));
    // The result is the last write's: a read-only built-in gives false.
    EXPECT_FALSE(Variable_SetValue(kParent, Variable_BuiltIn_Find("readonly"), NoArrayIndex, Real(1.0)));
    EXPECT_TRUE(g_errors.empty());
}

TEST_F(SelectorTest, ObjectNameOfASelector) {
    EXPECT_STREQ(Selector_GetObjectName(kChild), "o_child");
    EXPECT_STREQ(Selector_GetObjectName(kMissingObject), "<undefined>");
    EXPECT_STREQ(Selector_GetObjectName(child2->id), "o_child");
    // -3 stands for the room's first usable instance, which is the parent as SetUp made it first.
    // Once all instances are deactivated, the same selector gives "<unknown_object>" and raises
    // the flag.
    EXPECT_STREQ(Selector_GetObjectName(-3), "o_parent");
    EXPECT_STREQ(Selector_GetObjectName(-1), "<unknown_object>");
    EXPECT_STREQ(Selector_GetObjectName(100999), "<unknown_object>");
    loner->instanceFlags |= kInstanceMarkedForDestruction;
    EXPECT_STREQ(Selector_GetObjectName(loner->id), "<unknown_object>");

    Variable_NoInstanceFlag = false;
    for (CInstance* i : world.made) i->instanceFlags |= kInstanceDeactivated;
    EXPECT_STREQ(Selector_GetObjectName(-3), "<unknown_object>");
    EXPECT_TRUE(Variable_NoInstanceFlag);
}

TEST_F(SelectorTest, ReadWithErrorWordsTheFailure) {
    VariableAccess_Init();
    // Static, so the hook below can reach it without capturing anything. It is assigned separately
    // because an initialiser would run only once even if the test were repeated in one process.
    static CInstance* s_self = nullptr;
    s_self = child2;
    Variable_SetCurrentSelfHook([]() { return s_self; });

    ScriptValue r;
    r.InitUnset();
    EXPECT_TRUE(Variable_GetValue_OrError(kChild, VarId(0), NoArrayIndex, r));
    EXPECT_EQ(r.real, 2.0);

    // A failure recorded by an earlier array access does not word this one.
    ArrayIndexFailure.failed = 1;
    r.InitUnset();
    EXPECT_FALSE(Variable_GetValue_OrError(-1, VarId(0), NoArrayIndex, r));
    auto errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    // No instance was chosen, so the message names the current self supplied by the hook. The
    // -2147483648 is how NoArrayIndex prints.
    EXPECT_EQ(errors[0], "Variable Get " + std::to_string(child2->id) + " (100000, -2147483648)");

    loner->instanceFlags |= kInstanceDeactivated;
    EXPECT_FALSE(Variable_GetValue_OrError(kLoner, VarId(0), NoArrayIndex, r));
    errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    // Checks only the beginning of the message, up to the opening quote of the object name.
    EXPECT_EQ(errors[0].rfind("Unable to find any instance for object index '2' name '", 0), 0u);

    // Writing [0,1] makes one row of two elements, so asking for [0,9] has to report the range as
    // [1,2].
    ASSERT_TRUE(Variable_SetValue_Direct(parent, VarId(5), ArrayIndex_Pack(0, 1), Real(1.0)));
    EXPECT_FALSE(Variable_GetValue_OrError(parent->id, VarId(5), ArrayIndex_Pack(0, 9), r));
    errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Variable Index [0,9] out of range [1,2] - " + std::to_string(parent->id) +
                             ".100005(100005,9)");
}

// ---------------------------------------------------------------------------
// Globals

class GlobalsTest : public VariableAccessTest {
protected:
    // The tables are set up a second time, now with room for the globals. The names take slots in
    // the order added: score 0, lives 1, helper 2, names 3. Several tests rely on "helper" being
    // slot 2.
    void SetUp() override {
        VariableAccessTest::SetUp();
        Variable_SetFormatVersion(17);
        Variable_InitTables(kGlobals, kVariables);
        for (const char* name : {"score", "lives", "helper", "names"}) Variable_AddGlobalName(name);
        global = MakeObject(kGlobals, false);
        Variable_Global_SetInstance(global);
        Variable_Global_SetCount(kGlobals);
        Variable_Global_AllocFlags();
    }
    // Uses the same codes as SlotReal: -1 for a failed read, -2 for a value that is not a real,
    // which includes an unset global.
    static double GlobalReal(int32_t slot) {
        ScriptValue r;
        r.InitUnset();
        if (!Variable_Global_Get(VarId(slot), NoArrayIndex, r)) return -1.0;
        return r.Kind() == kKindReal ? r.real : -2.0;
    }
    // Reads the global of the slot, which must be a method; the test frees it.
    void ReadMethod(int32_t slot, CScriptRef*& method) {
        method = nullptr;
        ScriptValue r;
        r.InitUnset();
        ASSERT_TRUE(Variable_Global_Get(VarId(slot), NoArrayIndex, r));
        ASSERT_EQ(r.Kind(), kKindObject);
        // Handed to the fixture before the kind of object is checked, so it is freed even if the
        // next assertion fails.
        m_objects.push_back(r.obj);
        ASSERT_EQ(r.obj->objectKind, kObjectKindFunction);
        method = static_cast<CScriptRef*>(r.obj);
    }

    static constexpr int32_t kGlobals = 4;
    ZNObjectBase* global = nullptr;
};

TEST_F(GlobalsTest, FirstStoreSetsTheFlagWordLaterStoresKeepIt) {
    Variable_Global_SetBySlot(VarId(0), NoArrayIndex, Real(10.0));
    ScriptValue* cell = global->slotMap->Lookup(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->flags, kGlobalSlotNewFlags);
    EXPECT_EQ(GlobalReal(0), 10.0);

    // Changes the flag word to one no store would set by itself. After the next write it must
    // still be 3, neither the new-slot flags nor the 0x40 carried by the value.
    cell->flags = 3;
    ScriptValue flagged = Real(11.0);
    flagged.flags = 0x40;
    Variable_Global_SetBySlot(VarId(0), NoArrayIndex, flagged);
    EXPECT_EQ(cell->flags, 3u);
    EXPECT_EQ(GlobalReal(0), 11.0);

    Variable_Global_SetBySlot(VarId(1), ArrayIndex_Pack(0, 2), Real(5.0));
    ScriptValue r;
    r.InitUnset();
    ASSERT_TRUE(Variable_Global_Get(VarId(1), ArrayIndex_Pack(0, 2), r));
    EXPECT_EQ(r.real, 5.0);
    EXPECT_EQ(global->slotMap->Lookup(1)->flags, kGlobalSlotNewFlags);

    // The write owner is balanced.
    EXPECT_EQ(GC_Owner(), nullptr);
}

TEST_F(GlobalsTest, FlatSlotArrayHoldsTheGlobals) {
    ZNObjectBase* flat = MakeObject(kGlobals, true);
    Variable_Global_SetInstance(flat);
    Variable_Global_SetBySlot(VarId(2), NoArrayIndex, Real(4.0));
    // An object made flat keeps its values in the slots array, so the global code has to pick the
    // storage by object: the value is found there, and the slot map stays empty or absent.
    ASSERT_NE(flat->slots, nullptr);
    EXPECT_EQ(flat->slots[2].real, 4.0);
    EXPECT_EQ(GlobalReal(2), 4.0);
    EXPECT_EQ(flat->slotMap == nullptr ? 0 : flat->slotMap->Count(), 0);
}

TEST_F(GlobalsTest, UnsetGlobalNamedLikeAFunctionReadsAsAMethod) {
    Function_Add("helper", TestRoutine, 0);
    CScriptRef* method = nullptr;
    ASSERT_NO_FATAL_FAILURE(ReadMethod(2, method));
    EXPECT_EQ(method->routine, &TestRoutine);

    // A global of another name stays unset; once set it reads its value.
    ScriptValue r;
    r.InitUnset();
    EXPECT_TRUE(Variable_Global_Get(VarId(1), NoArrayIndex, r));
    EXPECT_EQ(r.Kind(), kKindUnset);
    // A stored value wins over the function of the same name: the method is produced only while
    // the global is unset.
    Variable_Global_SetBySlot(VarId(2), NoArrayIndex, Real(1.0));
    EXPECT_EQ(GlobalReal(2), 1.0);
}

TEST_F(GlobalsTest, UnderTheNewRuntimeAnUnsetGlobalFindsItsNameAmongTheInstanceNames) {
    // The new runtime names global slots in the instance name table.
    Variable_SetNewRuntime(true);
    Function_Add("launcher", TestRoutine, 0);
    // The new name is entered among the instance names, so a lookup in the global names would not
    // find "launcher" and the read would give no method.
    const int32_t slot = Variable_GetSlotIndex(global, "launcher");
    ASSERT_GE(slot, 0);
    CScriptRef* method = nullptr;
    ScriptValue r;
    r.InitUnset();
    const bool read = Variable_Global_Get(VarId(slot), NoArrayIndex, r);
    // Switched back before the result is checked: TearDown does not reset it, and a failing ASSERT
    // leaves the test at once.
    Variable_SetNewRuntime(false);
    ASSERT_TRUE(read);
    ASSERT_EQ(r.Kind(), kKindObject);
    m_objects.push_back(r.obj);
    ASSERT_EQ(r.obj->objectKind, kObjectKindFunction);
    method = static_cast<CScriptRef*>(r.obj);
    EXPECT_EQ(method->routine, &TestRoutine);
}

int g_scriptCalls = 0;
ScriptValue* HelperScript(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    ++g_scriptCalls;
    // Combines the argument count and the first argument, so one result checks both: a single
    // argument of 2.0 gives 40 + 1 + 2 = 43.
    result->SetReal(40.0 + argc + (argc > 0 ? args[0]->real : 0.0));
    return result;
}

TEST_F(GlobalsTest, UnsetGlobalNamedLikeAScriptReadsAsAMethodThatCallsTheScript) {
    Function_Add("helper", TestRoutine, 0);  // the script of that name hides it
    // Position 2 must match the index given to Script_Put, as the method stores only that index
    // and looks the function up when called. That the global is in slot 2 as well is a coincidence
    // of the test.
    const ScriptFunction scripts[3] = {nullptr, nullptr, HelperScript};
    // Script 2 of the script table is "helper".
    ASSERT_TRUE(Script_BeginLoad(3));
    Script_Put(2, new CScript("helper"));
    Calls_SetScriptTable(scripts, 3);
    g_scriptCalls = 0;
    CScriptRef* method = nullptr;
    ASSERT_NO_FATAL_FAILURE(ReadMethod(2, method));
    EXPECT_EQ(method->scriptIndex, 2);
    // The script index is set and the routine left null, although a built-in of the same name
    // exists: scripts are looked up first.
    EXPECT_EQ(method->routine, nullptr);

    ScriptValue argument = Real(2.0);
    ScriptValue* args[1] = {&argument};
    ScriptValue result;
    result.InitUnset();
    ScriptRef_Call(method, nullptr, nullptr, result, 1, args);
    EXPECT_EQ(g_scriptCalls, 1);
    ASSERT_EQ(result.Kind(), kKindReal);
    EXPECT_EQ(result.real, 43.0);

    // TearDown clears the function table but not the scripts, so the test has to do it, or later
    // tests would still find "helper" as a script.
    Script_FreeAll();
}

TEST_F(GlobalsTest, AMethodOfABuiltInCallsItsRoutine) {
    Function_Add("helper", TestRoutine, 0);
    CScriptRef* method = nullptr;
    ASSERT_NO_FATAL_FAILURE(ReadMethod(2, method));
    ScriptValue result;
    result.InitUnset();
    ScriptRef_Call(method, nullptr, nullptr, result, 0, nullptr);
    ASSERT_EQ(result.Kind(), kKindReal);
    EXPECT_EQ(result.real, 7.0);
}

TEST_F(GlobalsTest, GlobalInstanceWithoutStorage) {
    ZNObjectBase* empty = MakeObject(0, false);
    Variable_Global_SetInstance(empty);
    // A store into an object without storage, or with no global object at all, is dropped without
    // a crash; only the failing read afterwards reveals it.
    Variable_Global_SetBySlot(VarId(0), NoArrayIndex, Real(1.0));
    EXPECT_EQ(GlobalReal(0), -1.0);
    EXPECT_TRUE(empty->slotMap == nullptr || empty->slotMap->Count() == 0);
    Variable_Global_SetInstance(nullptr);
    Variable_Global_SetBySlot(VarId(0), NoArrayIndex, Real(1.0));
    EXPECT_EQ(GlobalReal(0), -1.0);
}

TEST_F(GlobalsTest, FlagTable) {
    EXPECT_EQ(Variable_Global_FlagCount(), 10000);
    Variable_Global_SetFlag(3, 1);
    // Flags are set by bare index, valid from 0 to 9999, but queried by variable id. That is why
    // the plain 5 in the list below counts as unflagged rather than as flag 5.
    Variable_Global_SetFlag(10000, 1);  // outside: ignored
    for (auto [id, want] : std::vector<std::pair<int32_t, int>>{
             {VarId(3), 1}, {VarId(2), 0}, {VarId(9999), 0}, {VarId(10000), 0}, {VarId(-1), 0}, {5, 0}}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Variable_Global_IsFlagged(id), want);
    }
    Variable_Global_FreeFlags();
    EXPECT_EQ(Variable_Global_IsFlagged(VarId(3)), 0);
}

// A typed stream that keeps each value with its buffer type, as the engine's
// buffers do, so the section's layout can be checked entry by entry.
class TypedStream final : public ValueStream {
public:
    // One written value with its type. Only the field that belongs to the type is used; the others
    // stay zero or empty.
    struct Entry {
        char type;  // 'i' s32, 'f' f64, 'u' u64, 's' string
        int64_t i = 0;
        double f = 0;
        std::string s;
    };
    std::vector<Entry> entries;
    // Read position, counted in entries. Writes append and leave it alone, so a section can be
    // read back from the start of the same stream, and a copy starts at the original's position.
    size_t at = 0;

    void WriteS32(int32_t v) override { entries.push_back({'i', v, 0, {}}); }
    void WriteF64(double v) override { entries.push_back({'f', 0, v, {}}); }
    void WriteU64(uint64_t v) override { entries.push_back({'u', static_cast<int64_t>(v), 0, {}}); }
    void WriteString(const char* t) override { entries.push_back({'s', 0, 0, t ? t : ""}); }
    bool ReadS32(int32_t& v) override {
        // A wrong type or the end of the data gives false and neither moves the position nor
        // touches v. The other readers behave the same, which is what the damaged sections below
        // rely on.
        if (!Next('i')) return false;
        v = static_cast<int32_t>(entries[at++].i);
        return true;
    }
    bool ReadF64(double& v) override {
        if (!Next('f')) return false;
        v = entries[at++].f;
        return true;
    }
    bool ReadU64(uint64_t& v) override {
        if (!Next('u')) return false;
        v = static_cast<uint64_t>(entries[at++].i);
        return true;
    }
    bool ReadString(char*& t) override {
        if (!Next('s')) return false;
        // The reader receives its own duplicate, so the text does not depend on the entry staying
        // alive.
        t = String_Duplicate(entries[at++].s.c_str());
        return true;
    }
    // Counts the unread data as 4 bytes for an s32 and 8 for anything else, so an s32 and an f64
    // left over give 12. A string counts as 8 whatever its length.
    int64_t Remaining() const override {
        int64_t n = 0;
        for (size_t k = at; k < entries.size(); ++k) n += entries[k].type == 'i' ? 4 : 8;
        return n;
    }

private:
    bool Next(char type) const { return at < entries.size() && entries[at].type == type; }
};

TEST_F(GlobalsTest, SaveSectionLayoutAndRoundTrip) {
    Variable_Global_SetBySlot(VarId(0), NoArrayIndex, Real(12.5));
    ScriptValue text;
    text.InitUnset();
    text.SetString("hero");
    Variable_Global_SetBySlot(VarId(1), NoArrayIndex, text);
    text.Free();
    Variable_Global_SetBySlot(VarId(3), ArrayIndex_Pack(0, 1), Real(2.0));
    Variable_Global_FreeFlags();
    // Freed and allocated again to start from a table with no flag set; only flag 1 is then turned
    // on.
    Variable_Global_AllocFlags();
    Variable_Global_SetFlag(1, 1);

    TypedStream s;
    Variable_Global_Serialise(s);
    ASSERT_GE(s.entries.size(), 12u);
    // count, slot 0 (real), slot 1 (string), slot 2 (unset: kind only), slot 3 (array of one row)
    const std::vector<std::pair<char, int64_t>> head = {
        {'i', 4}, {'i', kKindReal}, {'f', 0}, {'i', kKindString}, {'s', 0}, {'i', kKindUnset},
        {'i', kKindArray}, {'i', 1}, {'i', 2}, {'i', kKindReal}, {'f', 0}, {'i', kKindReal},
    };
    // For 'f' and 's' entries the list gives the type only, its 0 being a filler; their contents
    // are compared after the loop.
    for (size_t k = 0; k < head.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(s.entries[k].type, head[k].first);
        if (head[k].first == 'i') {
            EXPECT_EQ(s.entries[k].i, head[k].second);
        }
    }
    EXPECT_EQ(s.entries[2].f, 12.5);
    EXPECT_EQ(s.entries[4].s, "hero");
    EXPECT_EQ(s.entries[12].f, 2.0);
    // Entries 0 to 12 hold the count and the values and entry 13 the flag count, which makes 14,
    // followed by 10000 flags. Flag k is therefore entry 14 + k, so flag 1 is entry 15.
    ASSERT_EQ(s.entries.size(), 14u + 10000u);
    EXPECT_EQ(s.entries[13].i, 10000);  // flag count, then one integer per flag
    EXPECT_EQ(s.entries[14].i, 0);
    EXPECT_EQ(s.entries[15].i, 1);

    // Change everything, then load the section back.
    Variable_Global_SetBySlot(VarId(0), NoArrayIndex, Real(-1.0));
    Variable_Global_SetBySlot(VarId(1), NoArrayIndex, Real(-1.0));
    // The table is gone before the load, so finding 10000 flags afterwards shows that the load
    // allocated it from the saved count.
    Variable_Global_FreeFlags();
    ASSERT_TRUE(Variable_Global_Deserialise(s));
    EXPECT_TRUE(g_errors.empty());
    // The load has to consume the section exactly, or whatever follows it in a save would be read
    // from the wrong place.
    EXPECT_EQ(s.at, s.entries.size());
    EXPECT_EQ(GlobalReal(0), 12.5);
    ScriptValue r;
    r.InitUnset();
    ASSERT_TRUE(Variable_Global_Get(VarId(1), NoArrayIndex, r));
    EXPECT_STREQ(r.GetStringText(), "hero");
    r.Free();
    r.InitUnset();
    ASSERT_TRUE(Variable_Global_Get(VarId(3), ArrayIndex_Pack(0, 1), r));
    EXPECT_EQ(r.real, 2.0);
    EXPECT_EQ(Variable_Global_FlagCount(), 10000);
    EXPECT_EQ(Variable_Global_IsFlagged(VarId(1)), 1);
    EXPECT_EQ(Variable_Global_IsFlagged(VarId(0)), 0);
}

TEST_F(GlobalsTest, LoadOfAnotherSetOfGlobalsIsRefused) {
    Variable_Global_SetBySlot(VarId(0), NoArrayIndex, Real(1.0));
    TypedStream s;
    Variable_Global_Serialise(s);
    // The section was written with 4 globals and is now loaded with 5 expected. The mismatch must
    // be found before any value is stored, so slot 0 keeps its 5.0.
    Variable_Global_SetCount(kGlobals + 1);
    Variable_Global_SetBySlot(VarId(0), NoArrayIndex, Real(5.0));
    EXPECT_FALSE(Variable_Global_Deserialise(s));
    const auto errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Save game format has changed");
    EXPECT_EQ(GlobalReal(0), 5.0);
}

TEST_F(GlobalsTest, CorruptOrShortSectionChangesNothing) {
    Variable_Global_SetBySlot(VarId(0), NoArrayIndex, Real(1.0));
    Variable_Global_SetBySlot(VarId(2), NoArrayIndex, Real(3.0));
    Variable_Global_SetFlag(5, 1);
    TypedStream good;
    Variable_Global_Serialise(good);

    struct Case {
        const char* what;
        void (*spoil)(TypedStream&);
    };
    const Case cases[] = {
        {"empty", [](TypedStream& s) { s.entries.clear(); }},
        {"cut in the values", [](TypedStream& s) { s.entries.resize(3); }},
        {"cut in the flags", [](TypedStream& s) { s.entries.resize(s.entries.size() - 5); }},
        {"flag count beyond the data", [](TypedStream& s) { s.entries[7].i = 0x7fffffff; }},
        {"negative flag count", [](TypedStream& s) { s.entries[7].i = -4; }},
        {"wrong type for a value", [](TypedStream& s) { s.entries[2].type = 's'; }},
        {"array claiming too many rows",
         [](TypedStream& s) {
             // Turns slot 0 into an array whose next entry claims 1 << 30 rows. The count has to
             // be rejected against the data that is left instead of being used for an allocation.
             s.entries[1].i = kKindArray;
             s.entries[2] = {'i', 1 << 30, 0, {}};
         }},
    };
    // Layout check that the cases rely on: count, real, unset, real, unset, flag count.
    ASSERT_EQ(good.entries[7].type, 'i');
    ASSERT_EQ(good.entries[7].i, 10000);

    // Every piece of live state now differs from the saved one: 100 against 1, 300 against 3, flag
    // 5 off and flag 6 on. A load that stored anything before failing would show up, so the whole
    // section, flags included, has to be checked before the first store.
    Variable_Global_SetBySlot(VarId(0), NoArrayIndex, Real(100.0));
    Variable_Global_SetBySlot(VarId(2), NoArrayIndex, Real(300.0));
    Variable_Global_SetFlag(5, 0);
    Variable_Global_SetFlag(6, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so neither the damage nor the read position carries over.
        TypedStream s = good;
        c.spoil(s);
        EXPECT_FALSE(Variable_Global_Deserialise(s));
        const auto errors = TakeErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "Save game format has changed");
        EXPECT_EQ(GlobalReal(0), 100.0);
        EXPECT_EQ(GlobalReal(2), 300.0);
        EXPECT_EQ(Variable_Global_IsFlagged(VarId(5)), 0);
        EXPECT_EQ(Variable_Global_IsFlagged(VarId(6)), 1);
    }
}

TEST_F(GlobalsTest, FlagCountZeroFreesTheTable) {
    Variable_Global_FreeFlags();
    TypedStream s;
    // With no flag table the section carries a flag count of 0. Loading that has to remove the
    // table allocated in between, not merely clear it.
    Variable_Global_Serialise(s);
    Variable_Global_AllocFlags();
    ASSERT_TRUE(Variable_Global_Deserialise(s));
    EXPECT_EQ(Variable_Global_FlagCount(), 0);
}

// ---------------------------------------------------------------------------
// Scope chain

struct AccessorCallsSeen {
    // Records which object was passed as self: it must be the object holding the accessor, not the
    // head of the chain.
    std::vector<ZNObjectBase*> getterSelf;
    std::vector<ZNObjectBase*> setterSelf;
    std::vector<double> setterValues;
};
// A global, so the accessor callbacks can write to it without capturing the fixture; SetUp empties
// it for each test.
AccessorCallsSeen g_accessorCalls;

class ScopeTest : public GlobalsTest {
protected:
    void SetUp() override {
        GlobalsTest::SetUp();
        inner = MakeObject(kGlobals, false);
        outer = MakeObject(kGlobals, false);
        hollow = MakeObject(0, false);
        // The chain runs inner, hollow, outer. The middle object has no storage, so every search
        // that ends at outer also proves that an object without slots is passed over and does not
        // end the walk.
        inner->scope = hollow;
        hollow->scope = outer;
        Variable_Scope_SetGlobal(inner);
        g_accessorCalls = {};
        VariableAccessorCalls calls;
        calls.callGetter = [](ZNObjectBase* self, ScriptValue& result, const ScriptValue&) {
            g_accessorCalls.getterSelf.push_back(self);
            result.SetReal(77.0);
            return true;
        };
        calls.callSetter = [](ZNObjectBase* self, const ScriptValue& value, const ScriptValue&) {
            g_accessorCalls.setterSelf.push_back(self);
            g_accessorCalls.setterValues.push_back(value.real);
        };
        Variable_SetAccessorCalls(calls);
    }
    // Writes straight into one object, bypassing the chain. The flags are set explicitly so a test
    // can see whether a later scope write keeps them.
    static void Put(ZNObjectBase* o, int32_t slot, double v, uint32_t flags) {
        ScriptValue* cell = o->FindOrAllocSlot(slot);
        cell->SetReal(v);
        cell->flags = flags;
    }
    static double ScopeReal(int32_t slot) {
        ScriptValue r;
        r.InitUnset();
        // Preset to -5 to tell two failures apart: -1 means the read failed and cleared the
        // result, -3 that it failed and left the old value in place.
        r.SetReal(-5.0);
        if (!Variable_Scope_Get(VarId(slot), NoArrayIndex, r)) return r.Kind() == kKindUnset ? -1.0 : -3.0;
        return r.Kind() == kKindReal ? r.real : -2.0;
    }
    ZNObjectBase* inner = nullptr;
    ZNObjectBase* outer = nullptr;
    ZNObjectBase* hollow = nullptr;
};

TEST_F(ScopeTest, ReadFindsTheFirstSetSlotAlongTheChain) {
    Put(outer, 0, 1.0, 0);
    EXPECT_EQ(ScopeReal(0), 1.0);
    Put(inner, 0, 2.0, 0);
    EXPECT_EQ(ScopeReal(0), 2.0);
    EXPECT_EQ(ScopeReal(1), -1.0);  // held by no object: unset, false
}

TEST_F(ScopeTest, ReadCallsAnAccessorsGetterWithItsHolder) {
    ZNObjectBase* accessor = MakeObject(2, true);
    // The object kind alone makes a slot's content an accessor; the two slots stay empty because
    // the callbacks above stand in for real calls.
    accessor->objectKind = kObjectKindAccessor;
    outer->FindOrAllocSlot(1)->SetObject(accessor);
    EXPECT_EQ(ScopeReal(1), 77.0);
    EXPECT_EQ(g_accessorCalls.getterSelf, (std::vector<ZNObjectBase*>{outer}));

    Variable_Scope_Set(VarId(1), NoArrayIndex, Real(5.0));
    EXPECT_EQ(g_accessorCalls.setterSelf, (std::vector<ZNObjectBase*>{outer}));
    EXPECT_EQ(g_accessorCalls.setterValues, (std::vector<double>{5.0}));
    // The write went to the setter, so the slot must still hold the accessor; replacing it would
    // turn the variable into a plain value.
    EXPECT_EQ(outer->slotMap->Lookup(1)->obj, accessor);  // not overwritten
}

TEST_F(ScopeTest, UnsetNameOfAFunctionReadsAsAMethod) {
    Variable_InitTables(kGlobals, kVariables);
    Variable_GetSlotIndex(outer, "a");
    const int32_t slot = Variable_GetSlotIndex(outer, "helper");
    ASSERT_GE(slot, 0);
    Function_Add("helper", TestRoutine, 0);
    ScriptValue r;
    r.InitUnset();
    // No object on the chain has the slot set, so the name is looked up among the functions, as
    // for an unset global, and the read gives a method object that the test must hand to
    // m_objects.
    ASSERT_TRUE(Variable_Scope_Get(VarId(slot), NoArrayIndex, r));
    ASSERT_EQ(r.Kind(), kKindObject);
    EXPECT_EQ(static_cast<CScriptRef*>(r.obj)->routine, &TestRoutine);
    m_objects.push_back(r.obj);
}

TEST_F(ScopeTest, WriteGoesToTheFirstSetSlotElseTheHead) {
    Put(outer, 0, 1.0, 5);
    Variable_Scope_Set(VarId(0), NoArrayIndex, Real(9.0));
    // The first set slot wins even when it lies behind the head: outer is changed and keeps its
    // flags 5, while inner only gains an unset slot from the search.
    EXPECT_EQ(outer->slotMap->Lookup(0)->real, 9.0);
    EXPECT_EQ(outer->slotMap->Lookup(0)->flags, 5u);
    EXPECT_EQ(inner->slotMap->Lookup(0)->Kind(), kKindUnset);  // looked at, created unset

    Variable_Scope_Set(VarId(2), NoArrayIndex, Real(4.0));
    // With no set slot anywhere the value goes to the head, inner, as a new slot with the new-slot
    // flags. Outer was searched first and so also has an unset slot 2.
    EXPECT_EQ(inner->slotMap->Lookup(2)->real, 4.0);
    EXPECT_EQ(inner->slotMap->Lookup(2)->flags, kGlobalSlotNewFlags);
    EXPECT_EQ(outer->slotMap->Lookup(2)->Kind(), kKindUnset);

    // A head without storage takes nothing.
    Variable_Scope_SetGlobal(hollow);
    Variable_Scope_Set(VarId(3), NoArrayIndex, Real(4.0));
    EXPECT_EQ(outer->slotMap->Lookup(3)->Kind(), kKindUnset);
    EXPECT_EQ(GC_Owner(), nullptr);
}

TEST_F(ScopeTest, DeleteNeedsTheDeletableFlag) {
    // Flags are per slot: the one in outer may be deleted, the one in inner with flags 1 may not.
    // False is returned only for a set slot that lacks the flag; a variable nobody holds counts as
    // deleted.
    Put(outer, 0, 1.0, kSlotFlagDeletable);
    Put(inner, 1, 1.0, 1);
    EXPECT_TRUE(Variable_Scope_Delete(VarId(0), NoArrayIndex));
    // Deleting resets the slot to unset and keeps its entry in the map, so later reads walk past
    // it along the chain.
    EXPECT_EQ(outer->slotMap->Lookup(0)->Kind(), kKindUnset);
    EXPECT_FALSE(Variable_Scope_Delete(VarId(1), NoArrayIndex));
    EXPECT_EQ(inner->slotMap->Lookup(1)->real, 1.0);
    EXPECT_TRUE(Variable_Scope_Delete(VarId(3), NoArrayIndex));  // held by nobody
}

}  // namespace variable_access
