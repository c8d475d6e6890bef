// Variable pushes and stores of the interpreter: push.l, push.g, push.b,
// push.i and pop into every kind of variable, with delete, local
// declaration, the stack rearrangement form and their error texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/BuiltinVariables.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/VariableNames.h"
#include "engine/javascript/ExecContext.h"
#include "engine/javascript/OwnPropertyCells.h"
#include "engine/object/Instance.h"
#include "engine/object/VariableAccess.h"
#include "tests/engine/object/WithObjectTable.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace {

using jstest::g_fatal;
using vmtest::HandlerFrame;

// Capacity given to instances, globals and locals alike. The usual ids 100002 to 100005 fall in
// slots 2 to 5; tests that want to go past the capacity use slots 20 and 40.
constexpr int32_t kSlots = 8;

// Built-in variables: one that remembers what it was given, one read-only.
struct BuiltinLog {
    // One entry per getter call in both vectors, so their length also tells how often the getter
    // ran.
    std::vector<CInstance*> readSelves;
    std::vector<int32_t> readIndices;
    // Starts at a value no test stores, which keeps a setter that never ran from looking like one
    // that did.
    double stored = -1.0;
};
BuiltinLog g_builtin;

// Accepts any index and always answers 12.5; what matters to the tests is the instance and index
// it was called with.
bool LoggedGet(CInstance* self, int32_t index, ScriptValue& result) {
    g_builtin.readSelves.push_back(self);
    g_builtin.readIndices.push_back(index);
    result.SetReal(12.5);
    return true;
}
bool LoggedSet(CInstance*, int32_t, const ScriptValue& value) {
    g_builtin.stored = value.real;
    return true;
}
// Registered with a null setter, which is what makes the variable read-only for pop.
bool ConstantGet(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(3.0);
    return true;
}

// A setter that records its `this` and argument.
ZNObjectBase* g_setterThis = nullptr;
double g_setterValue = 0.0;
// The receiver is taken from JS_This and not from the self parameter directly. A recorded -1 means
// that no real argument arrived.
void RecordingSetter(ScriptValue&, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    g_setterThis = JS_This(self);
    g_setterValue = argc > 0 && args[0].Kind() == kKindReal ? args[0].real : -1.0;
}

// Instance ids do not fit the word's immediate: they travel as id - 100000
// with VariableRef bit 30 set.
uint16_t Immediate(int32_t selector) {
    // 100002 becomes 2, while a negative selector keeps its low 16 bits: -7 becomes 0xFFF9. An
    // immediate of 2 alone is ambiguous, so RefFor has to set the matching bit in the reference.
    return static_cast<uint16_t>(selector >= kVariableIdBase ? selector - kVariableIdBase : selector);
}
uint32_t PopWord(uint8_t type1, uint8_t type2, int32_t selector) {
    return VM_MakeWord(VMOp_Pop, type1, type2, Immediate(selector));
}
// Declared without defaults first, because RefFor passes all three arguments before the defaults
// are given in the redeclaration below.
uint32_t Ref(int32_t id, bool selectorInWord, bool noIndex);
// The reference for a selector carried in the word.
uint32_t RefFor(int32_t selector, int32_t id) {
    // For selector 100002 the added bit makes the handler compute 2 + 100000; for -7 it stays off
    // and the immediate is used as it is.
    return Ref(id, true, true) | (selector >= kVariableIdBase ? kVarRefSelectorPlus100000 : 0);
}
// A VariableRef: selector in the word and no index unless asked otherwise.
uint32_t Ref(int32_t id, bool selectorInWord = true, bool noIndex = true);
uint32_t Ref(int32_t id, bool selectorInWord, bool noIndex) {
    // Masking keeps the id out of the flag bits. A cleared flag means that the part it stands for
    // is taken from the stack, so the caller must have pushed it.
    uint32_t ref = static_cast<uint32_t>(id) & kVarRefIdMask;
    if (selectorInWord) ref |= kVarRefSelectorInWord;
    if (noIndex) ref |= kVarRefNoIndex;
    return ref;
}

ScriptValue Real(double d) { return jstest::Num(d); }

// The message of the error object last thrown (it stays pending when no
// handler caught it).
std::string ThrownMessage() {
    // The placeholder makes a missing exception show up as a readable mismatch in the caller's
    // comparison.
    if (JS_PendingException.Kind() != kKindObject || !JS_PendingException.obj) return "<nothing thrown>";
    return jstest::GetText(JS_PendingException.obj, "message");
}


// Calls single instruction handlers on a hand-made frame, without an interpreter loop. Tests push
// operands on f, call a handler with a word and its reference, then look at the stack depth, the
// target object's slot and g_fatal, where reported errors are collected. The fixture fills
// process-wide tables in SetUp, so TearDown has to empty every one of them for the next test.
class VariablesTest : public vmtest::VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        // The version and table sizes must be in place before names are resolved, as the ids of x,
        // y and g are handed out from these tables.
        Variable_SetFormatVersion(15);
        Variable_InitTables(kSlots, kSlots);
        Object_SetInstanceVariableCount(kSlots);
        // The last argument is the wanted slot, so x is 100003, y is 100004 and g is 100002. The
        // expected messages and the assembled blocks spell out these numbers.
        x = VARI_ResolveVariable("x", kVarKindSelf, 3);
        y = VARI_ResolveVariable("y", kVarKindSelf, 4);
        g = VARI_ResolveVariable("score", kVarKindGlobal, 2);
        // The table reset renumbered every name: the library's objects are built again under the new ids.
        JS_InitStandardLibrary();

        // Entries are numbered in the order they are added: logged is 0 and constant is 1. Tests
        // use these numbers as variable ids, so the order matters.
        Variable_BuiltIn_ResetTable();
        Variable_BuiltIn_Add("logged", LoggedGet, LoggedSet);
        Variable_BuiltIn_Add("constant", ConstantGet, nullptr);
        g_builtin = BuiltinLog{};

        // The global object is registered before its count and flags, and TearDown only
        // unregisters it without deleting it.
        global = ZNObjectBase_Alloc(kSlots, kKindUnset, false);
        Variable_Global_SetInstance(global);
        Variable_Global_SetCount(kSlots);
        Variable_Global_AllocFlags();

        locals = ZNObjectBase_CreateLocals(kSlots);
        // Both instances enter the instance table, so they can be reached as self and other and
        // also by the ids 100001 and 100002.
        self = NewInstance(100001);
        other = NewInstance(100002);
        f.frame.locals = locals;
        f.frame.self = self;
        f.frame.other = other;
        f.frame.name = "test_entry";
        // Failure state of array indexing is shared between tests, so it is cleared before a
        // handler runs.
        ArrayIndexFailure.failed = 0;
        g_VMBadRefsIgnore = false;
        g_setterThis = nullptr;
    }
    void TearDown() override {
        g_VMBadRefsIgnore = false;
        // ArgumentStoresReplaceTheRunningArgument points this at an array in its own stack frame,
        // which is gone by now.
        g_VMArgPtr = nullptr;
        g_VMArgCount = 0;
        for (CInstance* i : instances) {
            // Each instance leaves the table before it is deleted, so the table holds no pointer
            // to freed memory.
            InstanceHash::Remove(i->id);
            delete i;
        }
        // The object pointers, flags and built-in table go first; the variable tables are shrunk
        // to zero last, before the base fixture cleans up.
        Variable_Global_SetInstance(nullptr);
        Variable_Global_SetCount(0);
        Variable_Global_FreeFlags();
        Variable_Scope_SetGlobal(nullptr);
        Variable_BuiltIn_FreeTable();
        Object_SetInstanceVariableCount(0);
        Variable_SetFormatVersion(0);
        Variable_InitTables(0, 0);
        VMTest::TearDown();
    }

    // The fixture owns the instance: it is listed for TearDown, and a test must not delete it
    // itself.
    CInstance* NewInstance(int32_t id) {
        auto* i = new CInstance(0.0f, 0.0f, id, -1, false);
        InstanceHash::Insert(id, i);
        instances.push_back(i);
        return i;
    }
    // The value of a variable of an object (unset when it has none).
    static ScriptValue SlotOf(ZNObjectBase* object, int32_t id) {
        // The returned copy takes no reference of its own: the string test still counts 1 after
        // calling this. Callers must not free it, and it is good only while the slot keeps its
        // value.
        ScriptValue v;
        v.InitUnset();
        if (const ScriptValue* cell = JS_FindOwnCell(object, id - kVariableIdBase)) v = *cell;
        return v;
    }
    static double RealOf(ZNObjectBase* object, int32_t id) {
        const ScriptValue v = SlotOf(object, id);
        // -999 stands for a missing or non-real value. No test stores that number, so comparisons
        // with a stored value fail as they should.
        return v.Kind() == kKindReal ? v.real : -999.0;
    }
    void SetSlot(ZNObjectBase* object, int32_t id, const ScriptValue& value) {
        // The owner pushed here is the object whose slot is written, and the push and pop must
        // stay paired around the assignment.
        GC_PushOwner(object);
        object->VarSlot(id - kVariableIdBase)->Assign(value);
        GC_PopOwner();
    }
    // Stores a real through `pop.v.d` (value below) into (selector).id.
    void StoreReal(int32_t selector, int32_t id, double d) {
        // The value goes on the stack as a raw 8-byte double and not as a 16-byte ScriptValue,
        // which matches the Double type in the word. The selector is in the word and there is no
        // index, so nothing else is popped.
        f.Push(d);
        const uint32_t ref = RefFor(selector, id);
        f.Call(Pop, PopWord(VMDataType_Variable, VMDataType_Double, selector), &ref, 4);
    }

    // Handlers are called through this frame; replacing f.frame.locals in a test changes where
    // local stores go.
    HandlerFrame f;
    int32_t x = 0, y = 0, g = 0;
    ZNObjectBase* global = nullptr;
    ZNObjectBase* locals = nullptr;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    // Owning list, emptied by TearDown in order of creation.
    std::vector<CInstance*> instances;
};

// ---------------------------------------------------------------------------
// push.i, push.b

TEST_F(VariablesTest, PushIPushesTheSignExtendedImmediate) {
    // The immediate is 16 bits wide and signed, so 0x7FFF is the largest positive value and 0x8000
    // wraps to -32768.
    const struct {
        uint16_t immediate;
        int32_t expected;
    } rows[] = {{0, 0}, {7, 7}, {0x7FFF, 32767}, {0x8000, -32768}, {0xFFFF, -1}};
    for (const auto& row : rows) {
        f.Call(DoPushI, VM_MakeWord(VMOp_PushI, VMDataType_Int32, 0, row.immediate));
        // The result is a bare 4-byte integer; a conv is needed before it can be used as a
        // ScriptValue.
        ASSERT_EQ(f.Depth(), 4);
        EXPECT_EQ(f.Pop<int32_t>(), row.expected) << row.immediate;
    }
}

TEST_F(VariablesTest, PushBuiltinCallsTheGetterWithoutInstanceForTheWholeValue) {
    // The operand of this instruction is a plain index into the built-in table and not a variable
    // reference with flag bits.
    const uint32_t index = 0;
    f.Call(DoPushBuiltin, VM_MakeWord(VMOp_PushBuiltin, VMDataType_Variable, 0, 0), &index, 4);
    ASSERT_EQ(f.Depth(), 16);
    const ScriptValue v = f.PopValue();
    EXPECT_EQ(v.Kind(), kKindReal);
    EXPECT_EQ(v.real, 12.5);
    ASSERT_EQ(g_builtin.readSelves.size(), 1u);
    // The frame does have a self, but push.b passes null, and NoArrayIndex tells the getter that
    // the whole value is wanted.
    EXPECT_EQ(g_builtin.readSelves[0], nullptr);
    EXPECT_EQ(g_builtin.readIndices[0], NoArrayIndex);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(VariablesTest, PushBuiltinPastTheTableReportsBothNumbersAndPushesZero) {
    // Two variables are registered, so the count itself is the first index past the table.
    const uint32_t index = static_cast<uint32_t>(g_BuiltinVariableCount);
    f.Call(DoPushBuiltin, VM_MakeWord(VMOp_PushBuiltin, VMDataType_Variable, 0, 0), &index, 4);
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_EQ(g_fatal[0], "DoPushBuiltin :: variable index is out of range 2 max is 2");
    // A zero is pushed in spite of the error, so the stack has the depth that the following code
    // expects.
    ASSERT_EQ(f.Depth(), 16);
    const ScriptValue v = f.PopValue();
    EXPECT_EQ(v.Kind(), kKindReal);
    EXPECT_EQ(v.real, 0.0);
}

// ---------------------------------------------------------------------------
// push.l, push.g

TEST_F(VariablesTest, PushLocalCopiesTheSlotWithAReference) {
    jstest::Value text;
    text.v = jstest::Str("abc");
    SetSlot(locals, x, text.v);
    // Counted after the slot has its own share, so the push alone accounts for the one extra
    // reference.
    const int32_t before = text.v.str->refCount;
    const uint32_t ref = Ref(x);
    f.Call(DoPushLocal, VM_MakeWord(VMOp_PushLocal, VMDataType_Variable, 0, 0), &ref, 4);
    ASSERT_EQ(f.Depth(), 16);
    ScriptValue pushed = f.PopValue();
    EXPECT_EQ(pushed.Kind(), kKindString);
    EXPECT_EQ(pushed.str, text.v.str);
    EXPECT_EQ(text.v.str->refCount, before + 1);
    // The popped value owns the reference taken by the push, and the test has to give it back.
    pushed.Free();
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(VariablesTest, PushLocalOfAnUnsetLocalReportsAndLeavesTheUnsetValue) {
    // Nothing stores y in this test. The second number in the expected text is the marker for a
    // read without an index, not a real element number.
    const uint32_t ref = Ref(y);
    f.Call(DoPushLocal, VM_MakeWord(VMOp_PushLocal, VMDataType_Variable, 0, 0), &ref, 4);
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_EQ(g_fatal[0], "local variable <unknown variable>(100004, -2147483648) not set before reading it.");
    ASSERT_EQ(f.Depth(), 16);
    // The unset value stays on the stack after the report, so the depth is the same as for a
    // successful read.
    EXPECT_EQ(f.PopValue().Kind(), kKindUnset);
}

TEST_F(VariablesTest, LocalsPastTheCapacityAreStoredAndReadBack) {
    // Room for one variable only, while the store goes to slot 40. The store must make the slot
    // available instead of failing or writing past the capacity.
    ZNObjectBase* small = ZNObjectBase_CreateLocals(1);
    f.frame.locals = small;
    const int32_t far = kVariableIdBase + 40;
    StoreReal(-7, far, 6.5);
    EXPECT_TRUE(g_fatal.empty());
    const uint32_t ref = Ref(far);
    f.Call(DoPushLocal, VM_MakeWord(VMOp_PushLocal, VMDataType_Variable, 0, 0), &ref, 4);
    ASSERT_EQ(f.Depth(), 16);
    const ScriptValue v = f.PopValue();
    EXPECT_EQ(v.Kind(), kKindReal);
    EXPECT_EQ(v.real, 6.5);
}

TEST_F(VariablesTest, ALocalStoreIsNeverDroppedSilently) {
    // Locals without declared variables still take the store.
    ZNObjectBase* empty = ZNObjectBase_CreateLocals(0);
    f.frame.locals = empty;
    // Even a capacity of zero is enough, since the locals object exists and can take a new slot.
    StoreReal(-7, x, 2.0);
    EXPECT_EQ(RealOf(empty, x), 2.0);
    EXPECT_TRUE(g_fatal.empty());
    // Code running without a locals object has nowhere to store: it is told.
    f.frame.locals = nullptr;
    StoreReal(-7, x, 2.0);
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_EQ(g_fatal[0], "Pop :: Execution Error - Variable set failed <unknown variable> - read only variable?");
    // The value was popped although the store failed, so an error does not leave operands behind.
    EXPECT_EQ(f.Depth(), 0);
}

TEST_F(VariablesTest, PushGlobalReadsTheGlobalSlotOrReportsItUnset) {
    SetSlot(global, g, Real(4.0));
    uint32_t ref = Ref(g);
    f.Call(DoPushGlobal, VM_MakeWord(VMOp_PushGlobal, VMDataType_Variable, 0, 0), &ref, 4);
    ASSERT_EQ(f.Depth(), 16);
    EXPECT_EQ(f.PopValue().real, 4.0);
    EXPECT_TRUE(g_fatal.empty());

    // Slot 5 lies within the capacity but is never written, so this is an unset global and not one
    // out of range.
    const int32_t unsetId = kVariableIdBase + 5;
    ref = Ref(unsetId);
    f.Call(DoPushGlobal, VM_MakeWord(VMOp_PushGlobal, VMDataType_Variable, 0, 0), &ref, 4);
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_EQ(g_fatal[0], "global variable name '<unknown variable>' index (100005) not set before reading it.");
    EXPECT_EQ(f.PopValue().Kind(), kKindUnset);
}

// ---------------------------------------------------------------------------
// pop: value types and layout

TEST_F(VariablesTest, PopTurnsEachValueTypeIntoAScriptValue) {
    // Type 2 says what lies on the stack, and type 1 says how it is taken. The pair Int32/Int64
    // turns 2 to the power 40 into the real 1099511627776, while Variable/Int64 keeps it as a
    // 64-bit integer.
    struct Row {
        uint8_t type1, type2;
        uint32_t expectedKind;
        double expectedReal;
        int64_t expectedInt;
    };
    const Row rows[] = {
        {VMDataType_Int32, VMDataType_Double, kKindReal, 2.5, 0},
        {VMDataType_Int32, VMDataType_Int32, kKindReal, -3.0, 0},
        {VMDataType_Int32, VMDataType_Int64, kKindReal, 1099511627776.0, 0},
        {VMDataType_Variable, VMDataType_Int64, kKindInt64, 0, 1099511627776LL},
        {VMDataType_Int32, VMDataType_Bool, kKindBool, 1.0, 0},
        {VMDataType_Variable, VMDataType_Bool, kKindBool, 1.0, 0},
        {VMDataType_Variable, VMDataType_Variable, kKindReal, 9.0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "pop." << int(row.type1) << "." << int(row.type2));
        switch (row.type2) {
            case VMDataType_Double: f.Push(2.5); break;
            case VMDataType_Int32: f.Push(int32_t{-3}); break;
            case VMDataType_Int64: f.Push(int64_t{1} << 40); break;
            // Pushed as 5 to show that a bool is normalised: any nonzero integer is stored as 1.0
            // with kind bool.
            case VMDataType_Bool: f.Push(int32_t{5}); break;
            default: f.PushValue(Real(9.0)); break;
        }
        // All rows write the same slot, so each one also replaces a value of the kind stored
        // before it.
        const uint32_t ref = Ref(x);
        f.Call(Pop, PopWord(row.type1, row.type2, -7), &ref, 4);
        EXPECT_EQ(f.Depth(), 0);
        const ScriptValue v = SlotOf(locals, x);
        ASSERT_EQ(v.Kind(), row.expectedKind);
        // The integer kind keeps its payload in i64; the others, bool included, are read from
        // real.
        if (row.expectedKind == kKindInt64)
            EXPECT_EQ(v.i64, row.expectedInt);
        else
            EXPECT_EQ(v.real, row.expectedReal);
    }
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(VariablesTest, PopOfAStringMovesItsReference) {
    // On the stack a string is a 4-byte handle and not a pointer or a ScriptValue.
    const uint32_t handle = VM_StringNew("moved");
    f.Push(handle);
    const uint32_t ref = Ref(x);
    f.Call(Pop, PopWord(VMDataType_Int32, VMDataType_String, -7), &ref, 4);
    EXPECT_EQ(f.Depth(), 0);
    // The handle is gone and the text has exactly one reference, held by the slot. A copy would
    // leave a count of 2 or a live handle.
    EXPECT_EQ(VM_StringHandleCount(), 0);
    const ScriptValue v = SlotOf(locals, x);
    ASSERT_EQ(v.Kind(), kKindString);
    EXPECT_STREQ(v.GetStringText(), "moved");
    EXPECT_EQ(v.str->refCount, 1);
}

TEST_F(VariablesTest, IndexAndSelectorComeFromTheStackInBothLayouts) {
    // Type 1 = 5: index and selector on top, the value below them.
    f.PushValue(Real(1.5));
    // The stack is filled from the bottom, so the index pushed last is the first one popped, then
    // the selector, then the value.
    f.Push(int32_t{-1});  // selector: self
    f.Push(int32_t{2});   // index
    // With both flags off, the handler takes the selector and index from the stack, and the zero
    // selector in the word plays no part.
    uint32_t ref = Ref(x, false, false);
    f.Call(Pop, PopWord(VMDataType_Variable, VMDataType_Variable, 0), &ref, 4);
    EXPECT_EQ(f.Depth(), 0);
    // Type 1 = 2: the value on top, index and selector below it.
    f.Push(int32_t{-2});  // selector: other
    f.Push(int32_t{1});   // index
    // The value is pushed last here. The same reference is used for both layouts, so type 1 alone
    // decides the order in which the parts are popped.
    f.Push(7.0);
    f.Call(Pop, PopWord(VMDataType_Int32, VMDataType_Double, 0), &ref, 4);
    EXPECT_EQ(f.Depth(), 0);
    EXPECT_TRUE(g_fatal.empty());

    // The indexed stores turn the unset variables into arrays. Index 2 needs at least three
    // elements in row 0, and the store must have reached only the instance named by its own
    // selector.
    for (auto [instance, index, expected] : {std::tuple{self, 2, 1.5}, std::tuple{other, 1, 7.0}}) {
        const ScriptValue array = SlotOf(instance, x);
        ASSERT_EQ(array.Kind(), kKindArray);
        ASSERT_GE(array.arr->rowCount, 1);
        ASSERT_GT(array.arr->rows[0].length, index);
        EXPECT_EQ(array.arr->rows[0].values[index].real, expected);
    }
}

TEST_F(VariablesTest, SelectorBit30AddsTheInstanceBase) {
    f.Push(3.0);
    // The immediate is 2 and the added base makes it 100002. Without the bit, 2 would not name
    // this instance.
    const uint32_t ref = Ref(y) | kVarRefSelectorPlus100000;
    f.Call(Pop, PopWord(VMDataType_Int32, VMDataType_Double, 2), &ref, 4);  // 2 + 100000: other
    EXPECT_EQ(RealOf(other, y), 3.0);
    EXPECT_EQ(SlotOf(self, y).Kind(), kKindUnset);
    EXPECT_TRUE(g_fatal.empty());
}

// ---------------------------------------------------------------------------
// pop: targets by selector

TEST_F(VariablesTest, StoresReachTheVariableTheSelectorNames) {
    // The enumerators are used as indices into the objects array below, so both lists must keep
    // the same order.
    enum Target { kSelf, kOther, kGlobal, kLocals };
    const struct {
        const char* name;
        int32_t selector;
        uint8_t globalFlag;
        Target target;
    } rows[] = {
        {"self", -1, 0, kSelf},           {"other", -2, 0, kOther},         {"global", -5, 0, kGlobal},
        {"flagged -6", -6, 1, kGlobal},   {"unflagged -6", -6, 0, kSelf},   {"flagged -8", -8, 1, kGlobal},
        {"unflagged -8", -8, 0, kSelf},   {"local", -7, 0, kLocals},        {"instance id", 100002, 0, kOther},
    };
    ZNObjectBase* const objects[] = {self, other, global, locals};
    // Each row stores a new number, so a value left over from an earlier row can't pass for the
    // current store.
    double n = 1.0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Written in every row, also to clear the flag that the row before may have set. The flag
        // table is indexed by slot, so the id base is taken off.
        Variable_Global_SetFlag(g - kVariableIdBase, row.globalFlag);
        StoreReal(row.selector, g, n);
        // Checks all four objects, so a store that reached the right target and a wrong one as
        // well is also caught.
        for (int k = 0; k < 4; ++k) {
            if (k == row.target) {
                EXPECT_EQ(RealOf(objects[k], g), n);
            } else {
                EXPECT_NE(RealOf(objects[k], g), n) << k;
            }
        }
        n += 1.0;
    }
    EXPECT_TRUE(g_fatal.empty());
}

// A store through -3 (all) writes every usable instance of the room, in the
// room's order, as a store through an object index writes every instance of
// it; the push through -3 reads the first of them.
class AllInstancesStoreTest : public VariablesTest {
protected:
    void SetUp() override {
        // The world is installed on top of the fixture's tables and is removed before those tables
        // are emptied.
        VariablesTest::SetUp();
        world.Install(kSlots);
    }
    void TearDown() override {
        world.Remove();
        VariablesTest::TearDown();
    }
    withtable::WithWorld world;
};

TEST_F(AllInstancesStoreTest, AStoreThroughAllWritesEveryUsableInstanceOfTheRoom) {
    CInstance* loner = world.Make(withtable::kLoner);
    CInstance* parent = world.Make(withtable::kParent);
    CInstance* child = world.Make(withtable::kChild);
    CInstance* gone = world.Make(withtable::kChild);
    // Flags are set after creation, so these instances are still listed in the room and the store
    // itself has to skip them.
    gone->instanceFlags |= kInstanceMarkedForDestruction;
    CInstance* off = world.Make(withtable::kLoner);
    off->instanceFlags |= kInstanceDeactivated;
    StoreReal(-3, x, 7.0);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(g_fatal.empty()) << g_fatal.front();
    for (CInstance* i : {loner, parent, child}) EXPECT_EQ(RealOf(i, x), 7.0) << i->id;
    // Destroyed and deactivated instances, and those outside the room, keep theirs.
    for (CInstance* i : {gone, off, self, other}) EXPECT_NE(RealOf(i, x), 7.0) << i->id;

    // No usable instance left: the store's own error.
    for (CInstance* i : {loner, parent, child}) i->instanceFlags |= kInstanceDeactivated;
    StoreReal(-3, x, 8.0);
    ASSERT_FALSE(g_fatal.empty());
    EXPECT_EQ(g_fatal.front(), "Unable to find any instance for object index '-3'");
    // The failed store must leave the 7 of the first round in place.
    for (CInstance* i : {loner, parent, child}) EXPECT_EQ(RealOf(i, x), 7.0) << i->id;
}

TEST_F(VariablesTest, ABuiltinVariableIsStoredThroughItsSetterOrRefused) {
    // Ids 0 and 1 lie below the variable base, so they name entries of the built-in table: logged
    // with a setter, constant without one.
    StoreReal(-1, 0, 8.0);
    EXPECT_EQ(g_builtin.stored, 8.0);
    EXPECT_TRUE(g_fatal.empty());
    StoreReal(-1, 1, 8.0);
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_EQ(g_fatal[0], "Pop :: Execution Error - Variable set failed constant - read only variable?");
}

// The slot starts with a real so that a skipped store can be told from one that wrote an unset
// value. The operand is still popped, and the error is a thrown exception whose message is read
// from the pending error object.
TEST_F(VariablesTest, AnUnsetValueIsNotStoredWhileTheCollectorRuns) {
    SetSlot(locals, x, Real(5.0));
    ScriptValue unset;
    unset.InitUnset();
    f.PushValue(unset);
    const uint32_t ref = Ref(x);
    f.Call(Pop, PopWord(VMDataType_Variable, VMDataType_Variable, -7), &ref, 4);
    EXPECT_EQ(f.Depth(), 0);
    EXPECT_EQ(RealOf(locals, x), 5.0);
    EXPECT_EQ(ThrownMessage(), "Attempting to set variable <unknown variable> to an invalid value");
}

// With selector -12 the search starts at the frame's locals and follows scope outwards. Only outer
// has x, so it is overwritten there and no new x appears in the inner locals.
TEST_F(VariablesTest, LocalChainStoresIntoTheFirstScopeHoldingTheVariable) {
    ZNObjectBase* outer = ZNObjectBase_CreateLocals(kSlots);
    locals->scope = outer;
    SetSlot(outer, x, Real(1.0));
    StoreReal(-12, x, 2.0);
    EXPECT_EQ(RealOf(outer, x), 2.0);
    EXPECT_EQ(SlotOf(locals, x).Kind(), kKindUnset);
    EXPECT_TRUE(g_fatal.empty());

    // Nobody holds y: the store fails with its report.
    StoreReal(-12, y, 2.0);
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_EQ(g_fatal[0], "Pop :: Execution Error - Variable set failed <unknown variable> - read only variable?");
    locals->scope = nullptr;
}

TEST_F(VariablesTest, ScopeChainStoreGoesThroughTheChain) {
    // The head of the scope chain starts without x, so here the store itself creates the variable,
    // unlike the local chain.
    ZNObjectBase* head = ZNObjectBase_Alloc(kSlots, kKindUnset, false);
    Variable_Scope_SetGlobal(head);
    StoreReal(-11, x, 4.0);
    EXPECT_EQ(RealOf(head, x), 4.0);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(VariablesTest, ArgumentStoresReplaceTheRunningArgument) {
    // The id carries the argument number for this selector. With two arguments, 1 is the last
    // valid number and 2 is refused.
    ScriptValue args[2] = {Real(1.0), Real(2.0)};
    g_VMArgPtr = args;
    g_VMArgCount = 2;
    StoreReal(-13, 1, 9.0);
    // The store goes straight into the caller's array, so the running script would read the new
    // value from it.
    EXPECT_EQ(args[1].real, 9.0);
    EXPECT_EQ(args[0].real, 1.0);
    EXPECT_TRUE(g_fatal.empty());

    StoreReal(-13, 2, 9.0);
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_EQ(g_fatal[0], "illegal access of argument, argument is not provided to script");
    EXPECT_EQ(f.Depth(), 0);
}

// The id packs two numbers, the argument in the low byte and the scope depth above it: (1 << 8) |
// 1 is 257, argument 1 one scope out. The handler follows scope, takes the arguments object from
// slot 0 of that locals object and writes to the separate object that holds its elements.
TEST_F(VariablesTest, ArgumentStoresWithADepthReachTheArgumentsObjectOfThatScope) {
    ZNObjectBase* outer = ZNObjectBase_CreateLocals(kSlots);
    locals->scope = outer;
    ZNObjectBase* arguments = jstest::NewObject();
    ZNObjectBase* elements = ZNObjectBase_Alloc(2, kKindUndefined, false);
    arguments->reservedSlots[kReservedElementSlot] = jstest::Obj(elements);
    GC_PushOwner(outer);
    outer->VarSlot(0)->Assign(jstest::Obj(arguments));
    GC_PopOwner();

    StoreReal(-13, (1 << 8) | 1, 6.0);  // argument 1, one scope up
    const ScriptValue* cell = JS_FindOwnCell(elements, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->real, 6.0);
    EXPECT_TRUE(g_fatal.empty());

    // The chain has only locals and outer, so depth 3 runs off its end. The message lists the
    // argument number first and the depth second.
    StoreReal(-13, (3 << 8) | 0, 6.0);  // three scopes up: there is none
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_EQ(g_fatal[0], "Unable to find any instance for argument scope '0 / 3'");
    locals->scope = nullptr;
}

TEST_F(VariablesTest, InvalidSelectorsAndMalformedWordsReport) {
    // The first row has a well-formed word with a selector that names no object. The others have
    // type pairs that pop does not accept, and these are rejected although the selector is valid.
    const struct {
        uint32_t word;
        const char* text;
    } rows[] = {
        {PopWord(VMDataType_Variable, VMDataType_Double, -4),
         "Pop :: Execution Error - Variable references invalid object (-4).<unknown variable>"},
        {PopWord(VMDataType_Double, VMDataType_Double, -7), "Pop :: Execution Error - Instruction malformed"},
        {PopWord(VMDataType_Variable, VMDataType_Float, -7), "Pop :: Execution Engine"},
        {PopWord(VMDataType_Int32, VMDataType_Delete, -7), "Pop :: Execution Engine"},
        {PopWord(VMDataType_Variable, VMDataType_Undefined, -7), "Pop :: Execution Engine"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        g_fatal.clear();
        // Resets the stack, since a rejected word may have left the previous row's operand on it.
        f.sp = f.Base();
        f.Push(1.0);
        const uint32_t ref = Ref(x);
        f.Call(Pop, row.word, &ref, 4);
        ASSERT_EQ(g_fatal.size(), 1u);
        EXPECT_EQ(g_fatal[0], row.text);
    }
}

// The index is checked before anything is created, so x stays unset instead of becoming an empty
// array. The selector, index and value have all been popped by then.
TEST_F(VariablesTest, ANegativeElementIndexIsReportedAsOutOfRange) {
    f.PushValue(Real(1.0));
    f.Push(int32_t{-7});  // selector: locals
    f.Push(int32_t{-1});  // index
    const uint32_t ref = Ref(x, false, false);
    f.Call(Pop, PopWord(VMDataType_Variable, VMDataType_Variable, 0), &ref, 4);
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_EQ(g_fatal[0], "Pop :: Execution Error - Variable Index [0,-1] out of range [0,-1] - -7.<unknown variable>(100003,-1)");
    EXPECT_EQ(SlotOf(locals, x).Kind(), kKindUnset);
    EXPECT_EQ(f.Depth(), 0);
}

TEST_F(VariablesTest, PopsNeverReadAboveTheFrameBase) {
    const uint32_t ref = Ref(x, false, false);
    // The first form needs 24 bytes (value 16, index 4, selector 4) and the second 16 (double 8,
    // index 4, selector 4). Only 4 are pushed, and the depth check comes before anything is taken.
    for (uint32_t word : {PopWord(VMDataType_Variable, VMDataType_Variable, 0), PopWord(VMDataType_Int32, VMDataType_Double, 0)}) {
        g_fatal.clear();
        f.sp = f.Base();
        f.Push(int32_t{-7});  // only one of index, selector and value is there
        f.Call(Pop, word, &ref, 4);
        ASSERT_EQ(g_fatal.size(), 1u);
        EXPECT_EQ(g_fatal[0], "Pop :: Execution Error - stack underflow");
        EXPECT_EQ(f.Depth(), 4) << "nothing taken";
    }
}

// ---------------------------------------------------------------------------
// pop: members of values on the stack (-9, -10)

class MemberStoreTest : public VariablesTest {
protected:
    // The stack holds its own references: pushes take copies.
    void PushCopy(const ScriptValue& v) {
        // Pop releases what it takes off the stack. Without its own reference, that release would
        // use up the one held by the test's value.
        ScriptValue copy;
        copy.CopyFrom(v);
        f.PushValue(copy);
    }
    // Stores a real into target.x (selector -9).
    void StoreMember(const ScriptValue& target, int32_t id, double d) {
        // The value goes first and the target on top of it, so the handler finds the object before
        // the value to store.
        f.PushValue(Real(d));
        PushCopy(target);
        const uint32_t ref = Ref(id);
        f.Call(Pop, PopWord(VMDataType_Variable, VMDataType_Variable, -9), &ref, 4);
        EXPECT_EQ(f.Depth(), 0);
    }
    // Stores a value into target[key] (popv, selector -10).
    void StoreKeyed(const ScriptValue& target, const ScriptValue& key, double d) {
        // From the bottom up the order is value, key, target. No reference follows the word, so
        // the call passes no operand.
        f.PushValue(Real(d));
        PushCopy(key);
        PushCopy(target);
        f.Call(Pop, VM_MakeWord(VMOp_PopV, VMDataType_Variable, VMDataType_Variable, static_cast<uint16_t>(-10)));
        EXPECT_EQ(f.Depth(), 0);
    }
};

TEST_F(MemberStoreTest, ANewMemberGetsAllAttributesAndKeepsThemOnLaterStores) {
    ZNObjectBase* o = jstest::NewObject();
    StoreMember(jstest::Obj(o), x, 1.0);
    EXPECT_EQ(jstest::GetNumber(o, "x"), 1.0);
    ASSERT_NE(JS_FindOwnCellByName(o, "x"), nullptr);
    // A member created by a store is writable, enumerable and configurable, as an ordinary
    // property assignment makes it.
    EXPECT_EQ(JS_FindOwnCellByName(o, "x")->flags & kAttrMask, kAttrAll);
    StoreMember(jstest::Obj(o), x, 2.0);
    StoreMember(jstest::Obj(o), x, 3.0);
    EXPECT_EQ(jstest::GetNumber(o, "x"), 3.0);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(MemberStoreTest, RefusedWritesAreDroppedAsTheObjectRuntimeDoes) {
    ZNObjectBase* o = jstest::NewObject();
    // The attribute set leaves out the writable bit, so the cell exists but must keep its 1.
    jstest::PutCell(o, "x", Real(1.0), kAttrEnumerable | kAttrConfigurable);  // not writable
    StoreMember(jstest::Obj(o), x, 5.0);
    EXPECT_EQ(jstest::GetNumber(o, "x"), 1.0);

    ZNObjectBase* sealed = jstest::NewObject();
    // Clearing the flag stops new members from being added, so the store must not create x.
    sealed->flags &= ~kObjectFlagExtensible;
    StoreMember(jstest::Obj(sealed), x, 5.0);
    EXPECT_EQ(jstest::GetText(sealed, "x"), "<unset>");
    // A refused write is silent: it reports nothing and throws nothing, so the code after it goes
    // on.
    EXPECT_TRUE(g_fatal.empty());
    EXPECT_EQ(JS_Unwinding, 0);
}

// The setter lives on the prototype but has to be called with o as its receiver. The store must
// also not create a member on o that would hide the accessor on later accesses.
TEST_F(MemberStoreTest, AnAccessorOnThePrototypeTakesTheStore) {
    ZNObjectBase* proto = jstest::NewObject();
    CScriptRef* setter = jstest::NativeFunction(RecordingSetter, 1);
    jstest::PutCell(proto, "x", jstest::AccessorPair(nullptr, setter, kAttrEnumerable | kAttrConfigurable), 0);
    ZNObjectBase* o = jstest::NewObject();
    o->prototype = proto;
    StoreMember(jstest::Obj(o), x, 7.0);
    EXPECT_EQ(g_setterThis, o);
    EXPECT_EQ(g_setterValue, 7.0);
    // Both a missing cell and an unset one count as having no own member.
    EXPECT_EQ(JS_FindOwnCellByName(o, "x") ? JS_FindOwnCellByName(o, "x")->Kind() : kKindUnset, kKindUnset);
}

// A setter that runs a full collection before it looks at its argument. The
// stack bytes the store has popped are wiped first: the handler must not rely
// on stale copies there to keep what it took alive.
ZNObjectBase* g_collectedArgument = nullptr;
uint8_t* g_wipeFrom = nullptr;
size_t g_wipeSize = 0;
// The collection runs while the handler is in the middle of its store, when the popped target and
// value are no longer on the stack. Both are recorded only afterwards, for the test to compare.
void CollectingSetter(ScriptValue&, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    if (g_wipeFrom) std::memset(g_wipeFrom, 0, g_wipeSize);
    GC_CollectGeneration(3, GC_FrameCounter(), true);
    g_setterThis = JS_This(self);
    g_collectedArgument = argc > 0 && args[0].Kind() == kKindObject ? args[0].obj : nullptr;
}

bool StillTracked(ZNObjectBase* object) {
    // An object counts as alive when its own index leads back to it in the collector's table.
    return object->gcIndex >= 0 && GC_TableEntry(object->gcIndex) == object;
}

TEST_F(MemberStoreTest, ObjectsTakenOffTheStackSurviveACollectionInASetter) {
    ZNObjectBase* proto = jstest::NewObject();
    jstest::PutCell(proto, "x", jstest::AccessorPair(nullptr, jstest::NativeFunction(CollectingSetter, 1), 0), 0);
    // Rooting the prototype keeps the setter itself reachable, so the test depends only on how the
    // handler protects target and stored.
    GC_PushOwner(m_global);
    m_global->AddObject("keepProto", proto, kAttrAll);  // the prototype is reachable; the rest is not
    GC_PopOwner();
    ZNObjectBase* target = jstest::NewObject();
    target->prototype = proto;
    ZNObjectBase* stored = jstest::NewObject();

    f.PushValue(jstest::Obj(stored));
    f.PushValue(jstest::Obj(target));
    // The region reaches from the start of the block to the frame base, so it covers all the space
    // in which the operands had been pushed.
    g_wipeFrom = f.block.data();
    g_wipeSize = static_cast<size_t>(f.Base() - f.block.data());
    const uint32_t ref = Ref(x);
    f.Call(Pop, PopWord(VMDataType_Variable, VMDataType_Variable, -9), &ref, 4);
    // Cleared so that a later run of the setter does not write to this frame's block after it is
    // gone.
    g_wipeFrom = nullptr;
    EXPECT_EQ(g_setterThis, target);
    EXPECT_EQ(g_collectedArgument, stored);
    EXPECT_TRUE(StillTracked(target));
    EXPECT_TRUE(StillTracked(stored));
    // Temporary roots must be given back once the store is over, or the objects would stay alive
    // for good.
    EXPECT_EQ(GC_TempRootCount(), 0);
}

TEST_F(MemberStoreTest, UnresolvableTargetsThrowUnlessBadReferencesAreIgnored) {
    // A real has no members, so the target cannot be resolved and the handler throws instead of
    // reporting a fatal error.
    StoreMember(Real(4.0), x, 1.0);
    EXPECT_EQ(ThrownMessage(), "Variable <unknown_object>.x(100003, -2147483648) cannot be resolved.");

    g_fatal.clear();
    // The exception of the first part is still pending; without this reset, the check on
    // JS_Unwinding below would see the old one.
    JS_ResetExceptionState();
    g_VMBadRefsIgnore = true;
    StoreMember(Real(4.0), x, 1.0);
    EXPECT_TRUE(g_fatal.empty());
    EXPECT_EQ(JS_Unwinding, 0);

    // An object value without object drops the store whatever the switch says.
    g_VMBadRefsIgnore = false;
    // This value has kind object but a null pointer, which is a different case from a target of
    // the wrong kind.
    StoreMember(jstest::Obj(nullptr), x, 1.0);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(MemberStoreTest, AKeyedStoreWritesTheArrayTheValueRefersTo) {
    jstest::Value array;
    array.v.InitUnset();
    // Storing at index 0 makes a one-element array. Writing index 3 through the key must therefore
    // grow it to at least four.
    array.v.SetVariable(Real(0.0), 0);  // a one-element array
    StoreKeyed(array.v, Real(3.0), 8.0);
    ASSERT_GE(array.v.arr->rows[0].length, 4);
    EXPECT_EQ(array.v.arr->rows[0].values[3].real, 8.0);
    // The pushed copy shares the same array and raises the count to 2; after the release only the
    // test's value holds it. The store changed this shared array and not a private copy.
    EXPECT_EQ(array.v.arr->refCount, 1) << "the popped copy was released";
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(MemberStoreTest, AKeyedStoreNamesTheMemberOfAnObjectByTheKeyText) {
    ZNObjectBase* o = jstest::NewObject();
    jstest::Value key;
    key.v = jstest::Str("name");
    StoreKeyed(jstest::Obj(o), key.v, 2.0);
    // A numeric key is turned into text first, so 5.0 names the member "5" and not "5.0".
    StoreKeyed(jstest::Obj(o), Real(5.0), 3.0);
    EXPECT_EQ(jstest::GetNumber(o, "name"), 2.0);
    EXPECT_EQ(jstest::GetNumber(o, "5"), 3.0);
    EXPECT_TRUE(g_fatal.empty());

    // An undefined target throws as well. A keyed access has no variable id, so the message shows
    // the key in brackets and -1 for the id.
    StoreKeyed(jstest::Undef(), Real(5.0), 3.0);
    EXPECT_EQ(ThrownMessage(), "Variable <unknown_object>[5](-1, -2147483648) cannot be resolved.");
}

// ---------------------------------------------------------------------------
// delete, declare

class DeleteTest : public MemberStoreTest {
protected:
    // pop.v.~ of (selector).id; the bool left in place of the operands.
    bool Delete(int32_t selector, int32_t id) {
        // RefFor is used so that instance ids such as 100001 get the added base. With -9 or -10
        // the caller must push the target, and for -10 the key below it, before calling this.
        const uint32_t ref = RefFor(selector, id);
        f.Call(Pop, PopWord(VMDataType_Variable, VMDataType_Delete, selector), &ref, 4);
        // The operands are replaced by one 16-byte value, so the depth is 16 for every selector. A
        // delete that throws leaves nothing and can't go through this helper.
        EXPECT_EQ(f.Depth(), 16);
        const ScriptValue v = f.PopValue();
        EXPECT_EQ(v.Kind(), kKindBool);
        return v.real != 0.0;
    }
};

TEST_F(DeleteTest, LocalChainDeleteNeedsTheDeletableFlag) {
    // The flag bit 2 travels with the stored value; VariableRef bit 28 clears it.
    for (bool clearFlag : {false, true}) {
        SCOPED_TRACE(clearFlag ? "stored with bit 28" : "stored without");
        ScriptValue v = Real(1.0);
        // The flag is set by hand on the pushed value. The store copies it into the slot, where
        // the later delete looks for it.
        v.flags = kSlotFlagDeletable;
        f.PushValue(v);
        const uint32_t ref = Ref(x) | (clearFlag ? kVarRefClearFlag : 0);
        f.Call(Pop, PopWord(VMDataType_Variable, VMDataType_Variable, -7), &ref, 4);
        // When the delete is allowed the slot ends up undefined and not unset, so the local still
        // exists. When it is refused the real stays.
        EXPECT_EQ(Delete(-12, x), !clearFlag);
        EXPECT_EQ(SlotOf(locals, x).Kind(), clearFlag ? kKindReal : kKindUndefined);
    }
    f.frame.locals = nullptr;
    EXPECT_FALSE(Delete(-12, x)) << "no locals object";
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(DeleteTest, ResultsBySelector) {
    // For selector -7 the answer depends on the value and not on the deletable flag: undefined
    // counts as deleted, a real does not.
    SetSlot(locals, x, jstest::Undef());
    SetSlot(locals, y, Real(1.0));
    EXPECT_TRUE(Delete(-7, x)) << "an undefined local";
    EXPECT_FALSE(Delete(-7, y)) << "a local with a value";
    EXPECT_FALSE(Delete(-13, 0));
    for (int32_t selector : {-1, -2, -5, -6, -8, 100001}) EXPECT_FALSE(Delete(selector, x)) << selector;

    ZNObjectBase* head = ZNObjectBase_Alloc(kSlots, kKindUnset, false);
    Variable_Scope_SetGlobal(head);
    ScriptValue deletable = Real(1.0);
    deletable.flags = kSlotFlagDeletable;
    SetSlot(head, x, deletable);
    EXPECT_TRUE(Delete(-11, x));
    // A delete through the scope chain leaves the slot unset, while the local chain leaves it
    // undefined.
    EXPECT_EQ(SlotOf(head, x).Kind(), kKindUnset);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(DeleteTest, MemberDeletesCallTheObjectsDeleteOperation) {
    ZNObjectBase* o = jstest::NewObject();
    jstest::PutCell(o, "x", Real(1.0), kAttrAll);
    jstest::PutCell(o, "k", Real(1.0), kAttrAll);
    f.PushValue(jstest::Obj(o));
    EXPECT_TRUE(Delete(-9, x));
    EXPECT_EQ(jstest::GetText(o, "x"), "<unset>");

    jstest::Value key;
    key.v = jstest::Str("k");
    // The key lies below the object, as in a keyed store. A string is counted, so it is pushed as
    // a copy. The member is named by the key, and the x passed along has no effect on which one is
    // deleted.
    PushCopy(key.v);
    f.PushValue(jstest::Obj(o));
    EXPECT_TRUE(Delete(-10, x));
    EXPECT_EQ(jstest::GetText(o, "k"), "<unset>");
    EXPECT_TRUE(g_fatal.empty());

    ScriptValue unset;
    unset.InitUnset();
    // An unset target throws, so Pop is called directly here because Delete would expect a result
    // on the stack.
    f.PushValue(unset);
    const uint32_t ref = Ref(x);
    f.Call(Pop, PopWord(VMDataType_Variable, VMDataType_Delete, -9), &ref, 4);
    EXPECT_EQ(f.Depth(), 0) << "a thrown delete leaves no result";
    EXPECT_EQ(ThrownMessage(), "Cannot find variable to delete");
}

TEST_F(DeleteTest, DeclaringALocalMakesItUndefinedExceptSlotZero) {
    SetSlot(locals, x, Real(4.0));
    // Slot 0 is where stores with a scope depth look for the arguments object, so a declaration
    // must not wipe it.
    SetSlot(locals, kVariableIdBase, Real(4.0));
    for (int32_t id : {x, kVariableIdBase}) {
        const uint32_t ref = Ref(id);
        f.Call(Pop, PopWord(VMDataType_Variable, VMDataType_Undefined, -12), &ref, 4);
        EXPECT_EQ(f.Depth(), 0);
    }
    EXPECT_EQ(SlotOf(locals, x).Kind(), kKindUndefined);
    EXPECT_EQ(RealOf(locals, kVariableIdBase), 4.0);
    EXPECT_TRUE(g_fatal.empty());
}

// ---------------------------------------------------------------------------
// pop.e: stack rearrangement

TEST_F(VariablesTest, RearrangementRotatesTheTopValueDownAndMovesTheTop) {
    // n tells how far the top value moves down and m how much the stack then shrinks. In "rotate
    // then drop one", 1 2 3 first becomes 2 1 3, and dropping one word leaves 1 3. A negative m
    // grows the stack, and the new word must read as 0.
    struct Row {
        const char* name;
        uint8_t type2;
        int8_t n, m;                    // in 4-byte units
        std::vector<int32_t> before;    // words, top first
        std::vector<int32_t> after;
    };
    const Row rows[] = {
        {"swap two ints", VMDataType_Int32, 1, 0, {1, 2, 3}, {2, 1, 3}},
        {"int three deep", VMDataType_Int32, 2, 0, {1, 2, 3}, {2, 3, 1}},
        {"swap two doubles", VMDataType_Double, 2, 0, {1, 2, 3, 4}, {3, 4, 1, 2}},
        {"swap two values", VMDataType_Variable, 4, 0, {1, 2, 3, 4, 5, 6, 7, 8}, {5, 6, 7, 8, 1, 2, 3, 4}},
        {"rotate then drop one", VMDataType_Int32, 1, 1, {1, 2, 3}, {1, 3}},
        {"no move, grow by one", VMDataType_Int32, 0, -1, {1, 2}, {0, 1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        f.sp = f.Base();
        // Rows list the top first, so the words are pushed in reverse.
        for (auto it = row.before.rbegin(); it != row.before.rend(); ++it) f.Push(*it);
        // The low byte carries n and the high byte m. The casts to uint8_t keep a negative m from
        // spreading its sign bits: -1 with n = 0 gives 0xFF00.
        const uint16_t low = static_cast<uint16_t>((static_cast<uint8_t>(row.m) << 8) | static_cast<uint8_t>(row.n));
        f.Call(Pop, PopWord(VMDataType_Error, row.type2, 0) | low);
        ASSERT_EQ(f.Depth(), static_cast<ptrdiff_t>(row.after.size() * 4));
        for (int32_t expected : row.after) EXPECT_EQ(f.Pop<int32_t>(), expected);
    }
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(VariablesTest, RearrangementStaysInsideTheUsedStack) {
    const struct {
        // Two words are in use. Moving one word below two others would need three, and dropping
        // three is more than there is. 0xFF is refused too, and in each case the stack stays as it
        // was.
        uint8_t n, m;
    } rows[] = {{2, 0}, {0xFF, 0}, {0, 3}};
    for (const auto& row : rows) {
        g_fatal.clear();
        f.sp = f.Base();
        f.Push(int32_t{1});
        f.Push(int32_t{2});
        f.Call(Pop, PopWord(VMDataType_Error, VMDataType_Int32, 0) | static_cast<uint16_t>((row.m << 8) | row.n));
        ASSERT_EQ(g_fatal.size(), 1u) << int(row.n) << "," << int(row.m);
        EXPECT_EQ(g_fatal[0], "Pop :: Execution Error - stack underflow");
        EXPECT_EQ(f.Depth(), 8);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Whole blocks, through both loops

namespace {

// Answers the question by which the interpreter picks its loop, so a test can choose the loop
// without a real debugger.
struct LoopServices : ErrorReportServices {
    bool attached = false;
    bool DebuggerAttached() override { return attached; }
    void ProcessMessages() override {}
};

// Assembles text to bytecode and runs it from start to end, once in each interpreter loop. The
// bool parameter is the answer given for an attached debugger: false selects the fast loop and
// true the checking one.
class VariableBlocksTest : public VariablesTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        VariablesTest::SetUp();
        m_services.attached = GetParam();
        // The old services are kept and put back in TearDown, since m_services lives only as long
        // as this fixture.
        m_oldServices = ErrorReport_SetServices(&m_services);
    }
    void TearDown() override {
        ErrorReport_SetServices(m_oldServices);
        VariablesTest::TearDown();
    }
    // Runs the block with self and other and a fresh locals object; the value
    // it leaves, or unset.
    ScriptValue RunBlock(const std::string& text) {
        ScriptValue result;
        result.InitUnset();
        // A block that does not assemble gives an unset result, which the caller's check on the
        // kind then turns into a failure.
        auto code = vmtest::Assemble(text, kSlots);
        if (!code) return result;
        Run(*code, result, self, other);
        return result;
    }
    LoopServices m_services;
    ErrorReportServices* m_oldServices = nullptr;
};

TEST_P(VariableBlocksTest, StoresAndReadsAgreeInBothLoops) {
    // The instances and globals are shared by all rows, but the locals are new for each run. Rows
    // that read a local must therefore store it in the same block. In the pop.e row, 2 lies on top
    // of 1 until the swap, so the result is 1.
    const struct {
        const char* name;
        const char* text;
        uint32_t kind;
        double expected;
    } rows[] = {
        {"local by the value form", "push.d 2.5\npop.v.d local.#100003\npush.l.v local.#100003", kKindReal, 2.5},
        {"local by the fast form", "push.d 1.5\nconv.d.v\npop.v.v local.#100003\npush.l.v local.#100003", kKindReal, 1.5},
        {"global", "push.i.e 7\npop.v.i global.#100002\npush.g.v global.#100002", kKindReal, 7},
        // pop.i.d: its operand is the VariableRef as a number (id 100003, selector
        // from the stack, no index).
        {"value on top, selector below", "push.i.e -1\npush.d 4\npop.i.d 0x800186A3\npush.v self.#100003", kKindReal, 4},
        {"instance by id", "push.d 6\npop.v.d 100002.#100004\npush.v other.#100004", kKindReal, 6},
        {"delete of a set local", "push.d 1\npop.v.d local.#100003\npop.v.~ local.#100003", kKindBool, 0},
        {"declared local", "pop.v.u -12.#100003\npop.v.~ local.#100003", kKindBool, 1},
        {"local past capacity through the chain", "push.d 5\npop.v.d local.#100020\npush.v -12.#100020", kKindReal, 5},
        {"swap by pop.e", "push.i.e 1\npush.i.e 2\npop.e.i 1\nconv.i.v", kKindReal, 1},
        {"immediate", "push.i.e -2\nconv.i.v", kKindReal, -2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ScriptValue result = RunBlock(row.text);
        ASSERT_EQ(result.Kind(), row.kind);
        // This works for the bool rows as well, because a bool keeps its 0 or 1 in the same field.
        EXPECT_EQ(result.real, row.expected);
    }
    EXPECT_TRUE(g_fatal.empty()) << g_fatal.front();
}

TEST_P(VariableBlocksTest, ErrorsEndTheRunInBothLoops) {
    // Each block goes on to push 9 after the faulty instruction. A result of 9 would mean that the
    // loop ran on past the error.
    const struct {
        const char* text;
        const char* error;
    } rows[] = {
        {"push.d 1\npop.v.d -4.#100003\npush.d 9\nconv.d.v", "Pop :: Execution Error - Variable references invalid object (-4).<unknown variable>"},
        {"push.d 1\npop.v.d -13.#3\npush.d 9\nconv.d.v", "illegal access of argument, argument is not provided to script"},
        {"pop.e.v 1\npush.d 9\nconv.d.v", "Pop :: Execution Error - stack underflow"},
        {"push.l.v local.#100005\npush.d 9\nconv.d.v", "local variable <unknown variable>(100005, -2147483648) not set before reading it."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        g_fatal.clear();
        const ScriptValue result = RunBlock(row.text);
        ASSERT_FALSE(g_fatal.empty());
        // Only the first report is compared, so further messages after it would not fail the test.
        EXPECT_EQ(g_fatal.front(), row.error);
        EXPECT_FALSE(result.Kind() == kKindReal && result.real == 9.0) << "nothing runs after the error";
    }
}

// Runs every block test twice and names the runs after the loop, so a failure shows at once which
// of the two went wrong.
INSTANTIATE_TEST_SUITE_P(Loops, VariableBlocksTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Checking" : "Fast"; });

}  // namespace
