// The push, dup and popz handlers called one instruction at a time: constant
// pushes, string constants, variable reads through every instance selector
// with their errors, copies and swaps of stack values, and the discard.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/code/VariableNames.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/object/Instance.h"
#include "engine/object/VariableAccess.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace test_push {

using jstest::g_fatal;
using jstest::Num;
using jstest::Obj;
using jstest::Str;
using jstest::Value;
using vmtest::HandlerFrame;

// Builds a one-word instruction whose second type is always 0. The cast keeps the low 16 bits of
// low16, so 0x8000 | 2 arrives as 0x8002 and a negative value arrives in two's complement.
constexpr uint32_t Word(uint8_t opcode, uint8_t type1, int32_t low16 = 0) {
    return VM_MakeWord(opcode, type1, 0, static_cast<uint16_t>(low16));
}
// push.v with a VariableRef operand whose selector is the word's immediate.
constexpr uint32_t kPushVar = VM_MakeWord(VMOp_Push, VMDataType_Variable, 0, 0);
// With both flags set the operand itself says that there is no index and that the selector is in
// the word, so the read pops neither from the stack.
constexpr uint32_t kNoIndexInWord = kVarRefNoIndex | kVarRefSelectorInWord;

// Turns a slot number into the id that operands carry. The base is 100000, which is why the id of
// slot 2 shows up as 100002 in the error texts below.
constexpr int32_t Var(int32_t slot) { return kVariableIdBase + slot; }

// Debugger strings for push.ds.
const char* DebuggerString(int32_t index) {
    // Index 0 gives a text, index 1 an entry without text and every other index, negative ones
    // included, a null pointer. The debugger string test needs all three outcomes.
    static const char* const kTable[] = {"watch", ""};
    return index >= 0 && index < 2 ? kTable[index] : nullptr;
}

// Gives each test a frame with an empty stack, a two-entry string table and a clean set of VM
// globals. Handlers are called on h directly, so a test lays out the stack and the operand itself
// and reads the result back from h.
class PushTest : public vmtest::VMTest {
protected:
    // The base class goes first, and the handle count is taken last, so that only handles made by
    // the test body count as a difference in TearDown.
    void SetUp() override {
        VMTest::SetUp();
        Object_SetInstanceVariableCount(8);
        vmtest::g_strings = {"hello", ""};
        g_VMArgPtr = nullptr;
        g_VMArgCount = 0;
        g_VMBadRefsIgnore = false;
        Variable_NoInstanceFlag = false;
        ArrayIndexFailure.failed = 0;
        m_handles = VM_StringHandleCount();
    }
    // Undoes the globals in the reverse spirit of SetUp, then compares the handle count before the
    // base class cleans up. Moving sp back releases nothing, so a string handle still on the stack
    // at the end of a test shows up as a count mismatch.
    void TearDown() override {
        h.sp = h.Base();  // error cases leave their unset result
        for (CInstance* i : m_instances) {
            // The id is read and the entry removed while the instance still exists; the other
            // order would leave the table with a dangling pointer.
            InstanceHash::Remove(i->id);
            delete i;
        }
        // The global object, its flags and the scope head were set through process-wide setters,
        // so a later test would see them if they were not cleared here.
        Variable_Global_SetInstance(nullptr);
        Variable_Global_FreeFlags();
        Variable_Scope_SetGlobal(nullptr);
        g_VMArgPtr = nullptr;
        g_VMArgCount = 0;
        g_VMBadRefsIgnore = false;
        Object_SetInstanceVariableCount(0);
        EXPECT_EQ(VM_StringHandleCount(), m_handles);
        VMTest::TearDown();
    }

    // The new instance is registered under its id, so selectors can find it, and is recorded for
    // TearDown, which deletes it. A test must not delete it as well.
    CInstance* MakeInstance(int32_t id, int32_t objectIndex = -1) {
        auto* i = new CInstance(0.0f, 0.0f, id, objectIndex, false);
        InstanceHash::Insert(id, i);
        m_instances.push_back(i);
        return i;
    }
    static void SetVar(CInstance* instance, int32_t id, const ScriptValue& v) {
        // A failed ASSERT returns from this helper only; the test body goes on, with the failure
        // recorded.
        ASSERT_TRUE(Variable_SetValue_Direct(instance, id, NoArrayIndex, v));
    }
    // A locals object of n slots (the collector owns it).
    static ZNObjectBase* Locals(int32_t n) { return ZNObjectBase_Alloc(n, kKindUnset, true); }
    // Writes a value straight into a slot, without going through a handler. The slot is requested
    // first, and when the object's slot array covers the index the write goes to that array's own
    // cell, the one a direct slot read sees.
    static void SetSlot(ZNObjectBase* object, int32_t slot, const ScriptValue& v) {
        ScriptValue* cell = object->FindOrAllocSlot(slot);
        if (object->slots && slot < object->ArrayLength()) cell = &object->slots[slot];
        cell->Assign(v);
    }

    // Runs push.v with the operand; the word's immediate is the selector.
    void PushVariable(int32_t selector, uint32_t ref) {
        // The cast stops a negative selector from spreading its sign bits over the opcode and type
        // fields: -9 becomes 0xFFF7 in the low half and leaves the rest of the word alone. The
        // operand is the four bytes of ref.
        h.Call(DoPush, kPushVar | static_cast<uint16_t>(selector), &ref, 4);
    }
    // The kind check does not stop the test, so a wrong kind is reported here and then usually
    // once more by the caller's comparison.
    double PopReal() {
        Value v;
        v.v = h.PopValue();
        EXPECT_EQ(v.v.Kind(), kKindReal);
        return v.v.real;
    }
    // A value of the wrong kind or without text comes back as a marker string, so the caller's
    // comparison prints what was found, and no std::string is built from a null pointer.
    std::string PopText() {
        Value v;
        v.v = h.PopValue();
        if (v.v.Kind() != kKindString) return "<kind " + std::to_string(v.v.Kind()) + ">";
        return v.v.GetStringText() ? v.v.GetStringText() : "<null>";
    }
    // Searches all errors recorded so far, not just the latest. Tests that run several failing
    // cases therefore clear g_fatal between them, or an old message would satisfy a new check.
    bool FatalContains(const std::string& text) const {
        for (const std::string& f : g_fatal)
            if (f.find(text) != std::string::npos) return true;
        return false;
    }

    HandlerFrame h;
    std::vector<CInstance*> m_instances;
    int32_t m_handles = 0;
};

// ---------------------------------------------------------------------------
// Constants

struct ConstantCase {
    // Names the row in a failure message.
    const char* what;
    uint32_t word;
    // Eight bytes are offered for every row, whatever the type; how many are used is part of what
    // the row checks.
    uint64_t operand;
    int32_t bytes;     // pushed
    uint64_t expected; // the pushed bytes, little-endian
};

// Compares raw bytes, so no conversion can hide a wrong width or a wrong extension.
TEST_F(PushTest, ConstantsPushTheirOperandByType) {
    double d = 1.5;
    uint64_t dBits;
    // Copies the bit pattern, since a cast would convert 1.5 to the integer 1.
    std::memcpy(&dBits, &d, 8);
    float f = 2.25f;
    uint32_t fBits;
    std::memcpy(&fBits, &f, 4);
    // The int32 row puts different data in the upper half of the operand: only the low 0xCAFEF00D
    // may be pushed. Immediate 0xFFFF is sign-extended to 0xFFFFFFFF, that is -1. The pushv row
    // with a double type pushes eight zero bytes and ignores the operand, and the last three rows
    // push nothing.
    const ConstantCase cases[] = {
        {"double", Word(VMOp_Push, VMDataType_Double), dBits, 8, dBits},
        {"int64", Word(VMOp_Push, VMDataType_Int64), 0xFFFFFFFFFFFFFFFDull, 8, 0xFFFFFFFFFFFFFFFDull},
        {"float", Word(VMOp_Push, VMDataType_Float), fBits, 4, fBits},
        {"int32", Word(VMOp_Push, VMDataType_Int32), 0xDEADBEEFCAFEF00Dull, 4, 0xCAFEF00Du},
        {"bool", Word(VMOp_Push, VMDataType_Bool), 1, 4, 1},
        {"immediate 0xFFFF", Word(VMOp_Push, VMDataType_Error, 0xFFFF), 0, 4, 0xFFFFFFFFu},
        {"immediate 7", Word(VMOp_PushV, VMDataType_Error, 7), 0, 4, 7},
        {"pushv without operand", Word(VMOp_PushV, VMDataType_Double), dBits, 8, 0},
        {"delete marker", Word(VMOp_Push, VMDataType_Delete), dBits, 0, 0},
        {"undefined type", Word(VMOp_Push, VMDataType_Undefined), dBits, 0, 0},
        {"type 12", Word(VMOp_Push, 12), dBits, 0, 0},
    };
    for (const ConstantCase& c : cases) {
        SCOPED_TRACE(c.what);
        h.Call(DoPush, c.word, &c.operand, 8);
        ASSERT_EQ(h.Depth(), c.bytes);
        // Cleared first because four-byte rows fill only the low half; the upper half must be zero
        // for the comparison with the expected 64-bit number.
        uint64_t got = 0;
        std::memcpy(&got, h.sp, static_cast<size_t>(c.bytes));
        EXPECT_EQ(got, c.expected);
        // The stack grows downwards, so adding the size pops the item. Each row then starts at
        // depth 0, which the depth check relies on.
        h.sp += c.bytes;
    }
    EXPECT_TRUE(g_fatal.empty());
}

// Pushes the same table entry twice and expects two separate strings, down to their text buffers.
TEST_F(PushTest, EachStringPushMakesItsOwnString) {
    const uint32_t index = 0;
    const uint32_t word = Word(VMOp_Push, VMDataType_String);
    h.Call(DoPush, word, &index, 4);
    h.Call(DoPush, word, &index, 4);
    // The last push comes off first, hence the second handle before the first.
    const auto second = h.Pop<uint32_t>();
    const auto first = h.Pop<uint32_t>();
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    SharedString* a = VM_StringPeek(first);
    SharedString* b = VM_StringPeek(second);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_NE(a->text, b->text);
    EXPECT_STREQ(a->text, "hello");
    EXPECT_STREQ(b->text, "hello");
    // One reference means that the stack's handle is the sole owner, so a single release per
    // handle below brings the count back to where SetUp found it.
    EXPECT_EQ(a->refCount, 1);
    VM_StringRelease(first);
    VM_StringRelease(second);
}

// The push still takes four bytes, but they hold handle 0 and no string is made, so there is
// nothing to release.
TEST_F(PushTest, EmptyStringEntryPushesTheNullString) {
    const uint32_t index = 1;
    h.Call(DoPush, Word(VMOp_Push, VMDataType_String), &index, 4);
    ASSERT_EQ(h.Depth(), 4);
    EXPECT_EQ(h.Pop<uint32_t>(), 0u);
}

// The table from SetUp has two entries, so 2 is the first index past its end. The handler stops
// the frame and leaves the stack as it was.
TEST_F(PushTest, StringIndexOutsideTheTableIsAnError) {
    const uint32_t index = 2;
    h.Call(DoPush, Word(VMOp_Push, VMDataType_String), &index, 4);
    EXPECT_TRUE(h.frame.aborted);
    EXPECT_TRUE(FatalContains("string index 2 outside the string table"));
    EXPECT_EQ(h.Depth(), 0);
}

TEST_F(PushTest, DebuggerStringsComeFromTheDebuggerTable) {
    const uint32_t word = Word(VMOp_Push, VMDataType_DebugString);
    const uint32_t zero = 0;
    h.Call(DoPush, word, &zero, 4);  // no debugger table installed: nothing to read
    EXPECT_EQ(h.Pop<uint32_t>(), 0u);

    // The current services are copied and one member is replaced, so the other services stay in
    // force.
    VMServices services = VM_Services();
    services.debuggerString = DebuggerString;
    VM_SetServices(services);
    const uint32_t indices[] = {0, 1, 5};
    // Pushed in the order 0, 1, 5, so the pops below meet them as 5, 1, 0. An index past the
    // debugger table yields handle 0 and no error, unlike the script string table.
    for (uint32_t index : indices) h.Call(DoPush, word, &index, 4);
    EXPECT_EQ(h.Pop<uint32_t>(), 0u);  // past the table
    EXPECT_EQ(h.Pop<uint32_t>(), 0u);  // empty entry
    const uint32_t handle = h.Pop<uint32_t>();
    ASSERT_NE(VM_StringPeek(handle), nullptr);
    EXPECT_STREQ(VM_StringPeek(handle)->text, "watch");
    VM_StringRelease(handle);
    EXPECT_TRUE(g_fatal.empty());
}

// ---------------------------------------------------------------------------
// Variable reads by selector

TEST_F(PushTest, SelectorsReadTheirVariables) {
    CInstance* self = MakeInstance(100001);
    CInstance* other = MakeInstance(100002);
    CInstance* byId = MakeInstance(100003);
    SetVar(self, Var(1), Num(11));
    SetVar(other, Var(1), Num(22));
    SetVar(byId, Var(1), Num(33));
    h.frame.self = self;
    h.frame.other = other;

    ZNObjectBase* global = ZNObjectBase_Alloc(8, kKindUnset, true);
    Variable_Global_SetInstance(global);
    Variable_Global_SetBySlot(Var(1), NoArrayIndex, Num(44));
    Variable_Global_AllocFlags();
    // Flags slot 1 as a global. Selector -6 then takes 44 from the global object for that slot,
    // while the unflagged slot 0 is read from self.
    Variable_Global_SetFlag(1, 1);

    ZNObjectBase* locals = Locals(4);
    SetSlot(locals, 1, Num(55));
    h.frame.locals = locals;

    ZNObjectBase* scopeHead = ZNObjectBase_Alloc(4, kKindUnset, true);
    ZNObjectBase* scopeOuter = ZNObjectBase_Alloc(4, kKindUnset, true);
    // Slot 2 is left unset in the head and set in the outer object, so selector -11 finds 66 only
    // if it follows the scope link.
    scopeHead->scope = scopeOuter;
    SetSlot(scopeOuter, 2, Num(66));
    Variable_Scope_SetGlobal(scopeHead);

    ScriptValue args[2] = {Num(77), Num(88)};
    // For selector -13 the id is a plain argument number, not a slot id: 1 picks 88 from this
    // array.
    g_VMArgPtr = args;
    g_VMArgCount = 2;

    struct Case {
        int32_t selector;
        int32_t id;
        double expected;
        // Flags added to the operand for this row. An id such as 100003 does not fit the 16-bit
        // immediate, so the word carries 3 and the flag adds 100000.
        uint32_t extra = 0;
    } const cases[] = {
        {-1, Var(1), 11},                             // self
        {-2, Var(1), 22},                             // other
        {3, Var(1), 33, kVarRefSelectorPlus100000},  // instance id 100003
        {-5, Var(1), 44},                             // global
        {-6, Var(1), 44},                             // flagged: the global
        {-6, Var(0), -1},                             // not flagged: self (set below)
        {-7, Var(1), 55},                             // local
        {-8, Var(1), 55},                             // a set local
        {-8, Var(2), 12},                             // no such local: self
        {-11, Var(2), 66},                            // the scope chain
        {-13, 1, 88},                                 // argument 1
        {-13, 0, 77},                                 // argument 0
    };
    // Self needs slot 0 for the unflagged -6 row and slot 2 for the -8 row, where slot 2 of the
    // locals is unset and the read falls back to self.
    SetVar(self, Var(0), Num(-1));
    SetVar(self, Var(2), Num(12));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selector " << c.selector << " id " << c.id);
        PushVariable(c.selector, static_cast<uint32_t>(c.id) | kNoIndexInWord | c.extra);
        // One script value takes 16 bytes, and nothing else may remain on the stack.
        ASSERT_EQ(h.Depth(), 16);
        EXPECT_EQ(PopReal(), c.expected);
    }
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(PushTest, IndexAndSelectorComeFromTheStack) {
    CInstance* a = MakeInstance(100001);
    ScriptValue arrayValue;
    arrayValue.InitUnset();
    // Writing through an index turns the unset value into an array, here with 5 at [0,0] and 6 at
    // [0,1].
    arrayValue.SetVariable(Num(5), ArrayIndex_Pack(0, 0));
    arrayValue.SetVariable(Num(6), ArrayIndex_Pack(0, 1));
    SetVar(a, Var(3), arrayValue);
    // The instance keeps the array, as the reads below show, so the local gives up its own hold.
    arrayValue.Free();

    // Selector 1 on the stack plus 100000 from bit 30 names instance 100001; index [0,1] on top.
    h.Push<int32_t>(1);
    // The index must be pushed after the selector, because the read expects it on top.
    h.Push<int32_t>(ArrayIndex_Pack(0, 1));
    // Without the selector-in-word flag the immediate 0 is not used, and the selector 1 comes from
    // the stack.
    PushVariable(0, static_cast<uint32_t>(Var(3)) | kVarRefSelectorPlus100000);
    ASSERT_EQ(h.Depth(), 16);
    EXPECT_EQ(PopReal(), 6);

    // Selector in the word, index from the stack.
    h.Push<int32_t>(ArrayIndex_Pack(0, 0));
    PushVariable(1, static_cast<uint32_t>(Var(3)) | kVarRefSelectorInWord | kVarRefSelectorPlus100000);
    EXPECT_EQ(PopReal(), 5);
    // Zero depth shows that the reads consumed the index and selector pushed for them.
    EXPECT_EQ(h.Depth(), 0);
}

// Slot 3 is unset in inner and beyond the end of middle, so the read goes on to outer and gives 3.
// Slot 1 is set in both middle and outer, and the nearer one wins with 1.
TEST_F(PushTest, LocalsChainReadsTheFirstSetSlot) {
    ZNObjectBase* inner = Locals(4);
    ZNObjectBase* middle = Locals(2);  // too few slots for slot 3: skipped
    ZNObjectBase* outer = Locals(5);
    inner->scope = middle;
    middle->scope = outer;
    SetSlot(middle, 1, Num(1));
    SetSlot(outer, 1, Num(2));
    SetSlot(outer, 3, Num(3));
    h.frame.locals = inner;
    PushVariable(-12, static_cast<uint32_t>(Var(3)) | kNoIndexInWord);
    EXPECT_EQ(PopReal(), 3);
    PushVariable(-12, static_cast<uint32_t>(Var(1)) | kNoIndexInWord);
    EXPECT_EQ(PopReal(), 1);
}

// Covers an argument that belongs to an enclosing scope. SetUp left the argument pointer null, so
// the value has to come from the arguments object held in slot 0 of the outer locals.
TEST_F(PushTest, ArgumentOfAnOuterScopeReadsItsArgumentsObject) {
    ScriptValue given[3] = {Num(10), Num(20), Num(30)};
    Value arguments;
    JS_CreateArguments(arguments.Raw(), nullptr, 3, given);
    ASSERT_EQ(arguments.v.Kind(), kKindObject);
    ZNObjectBase* outer = Locals(2);
    SetSlot(outer, 0, arguments.v);
    ZNObjectBase* inner = Locals(2);
    inner->scope = outer;
    h.frame.locals = inner;

    // The id packs the number of scope links to follow above bit 8 and the argument number below
    // it: 0x102 follows one link from inner to outer and takes argument 2, which is 30.
    PushVariable(-13, (1u << 8) | 2u | kNoIndexInWord);  // level 1, argument 2
    EXPECT_EQ(PopReal(), 30);

    // Two levels up there is no scope: the read fails.
    PushVariable(-13, (2u << 8) | 0u | kNoIndexInWord);
    EXPECT_TRUE(h.frame.aborted);
    EXPECT_TRUE(FatalContains("Push :: Execution Error - Variable Get -13."));
}

// One argument is given, so number 1 is the first one missing. Exactly one error may be recorded.
TEST_F(PushTest, ArgumentPastTheCountIsRefused) {
    ScriptValue args[1] = {Num(1)};
    g_VMArgPtr = args;
    g_VMArgCount = 1;
    PushVariable(-13, 1u | kNoIndexInWord);
    EXPECT_TRUE(h.frame.aborted);
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_NE(g_fatal[0].find("illegal access of argument, argument is not provided to script"), std::string::npos);
}

// The same read of an unset local runs twice. With the collector on it pushes the unset value
// quietly; with it off the frame stops with an error that names the variable.
TEST_F(PushTest, UnsetLocalIsAnErrorOnlyWithTheCollectorOff) {
    h.frame.locals = Locals(4);
    h.frame.name = "tsl_Script_probe";
    PushVariable(-7, static_cast<uint32_t>(Var(2)) | kNoIndexInWord);
    ASSERT_EQ(h.Depth(), 16);
    EXPECT_EQ(h.PopValue().Kind(), kKindUnset);
    EXPECT_TRUE(g_fatal.empty());

    GC_SetEnabled(false);
    PushVariable(-7, static_cast<uint32_t>(Var(2)) | kNoIndexInWord);
    // Switched back on right after the call, before any check can leave the test, so the setting
    // does not leak into other tests.
    GC_SetEnabled(true);
    EXPECT_TRUE(h.frame.aborted);
    // The name is obtained from Variable_GetName with the same script name, selector and id, so
    // the check does not depend on how names are formed. The number -2147483648 stands where the
    // index would be, as the read has none.
    const std::string expected = std::string("Variable <unknown_object>.") +
                                 Variable_GetName("tsl_Script_probe", -7, Var(2)) + "(100002, -2147483648) not set before reading it.";
    EXPECT_TRUE(FatalContains(expected)) << (g_fatal.empty() ? "" : g_fatal[0]);
}

// With the collector on, a read through -4 reports a missing instance; with it off, the not-set
// error appears in its place.
TEST_F(PushTest, SelectorNowhereReportsAMissingInstance) {
    PushVariable(-4, static_cast<uint32_t>(Var(0)) | kNoIndexInWord);
    EXPECT_TRUE(FatalContains("Unable to find any instance for object index '-4' name '"));

    g_fatal.clear();
    // The first read stopped the frame, so the flag is cleared along with the old messages before
    // the second one.
    h.frame.aborted = false;
    GC_SetEnabled(false);
    PushVariable(-4, static_cast<uint32_t>(Var(0)) | kNoIndexInWord);
    GC_SetEnabled(true);
    EXPECT_TRUE(FatalContains("not set before reading it."));
    EXPECT_FALSE(FatalContains("Unable to find any instance"));
}

TEST_F(PushTest, MissingInstanceIsReportedAtOnce) {
    GC_SetEnabled(false);
    // Without the flag that adds 100000, selector 0 is taken as instance id 0, and no such
    // instance was made.
    PushVariable(0, static_cast<uint32_t>(Var(0)) | kVarRefNoIndex | kVarRefSelectorInWord);
    GC_SetEnabled(true);
    // Even with the collector off the missing instance comes before the not-set error.
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_NE(g_fatal[0].find("Unable to find any instance for object index '0' name '"), std::string::npos);
}

TEST_F(PushTest, IndexPastTheArrayReportsTheBounds) {
    CInstance* a = MakeInstance(100001);
    h.frame.self = a;
    ScriptValue arrayValue;
    arrayValue.InitUnset();
    // Setting [0,1] makes one row of two elements, which is where the bounds [1,2] in the message
    // come from. Index 5 lies past them, and the final -1 in the message is the selector.
    arrayValue.SetVariable(Num(1), ArrayIndex_Pack(0, 1));
    SetVar(a, Var(4), arrayValue);
    arrayValue.Free();
    h.Push<int32_t>(ArrayIndex_Pack(0, 5));
    PushVariable(-1, static_cast<uint32_t>(Var(4)) | kVarRefSelectorInWord);
    EXPECT_TRUE(h.frame.aborted);
    EXPECT_TRUE(FatalContains("Push :: Execution Error - Variable Index [0,5] out of range [1,2] - -1."));
}

// Selector -14 needs no instance, locals or scope: it succeeds in a frame where none of them was
// set.
TEST_F(PushTest, UnsetSelectorPushesTheUnsetValue) {
    PushVariable(-14, static_cast<uint32_t>(Var(0)) | kNoIndexInWord);
    ASSERT_EQ(h.Depth(), 16);
    EXPECT_EQ(h.PopValue().Kind(), kKindUnset);
    EXPECT_TRUE(g_fatal.empty());
}

// ---------------------------------------------------------------------------
// Member reads (-9 and -10)

TEST_F(PushTest, MemberReadFindsOwnAndInheritedProperties) {
    ZNObjectBase* proto = jstest::NewObject();
    ZNObjectBase* object = jstest::NewObject();
    object->prototype = proto;
    jstest::PutCell(proto, "inherited", Num(2), kAttrAll);
    jstest::PutCell(object, "own", Num(1), kAttrAll);
    const int32_t own = Var(Variable_FindSlotIndex(object, "own"));
    // The name lives on the prototype only; its id is still used on the object, and the read has
    // to climb to find 2.
    const int32_t inherited = Var(Variable_FindSlotIndex(object, "inherited"));

    h.PushValue(Obj(object));
    PushVariable(-9, static_cast<uint32_t>(own) | kNoIndexInWord);
    EXPECT_EQ(PopReal(), 1);
    h.PushValue(Obj(object));
    PushVariable(-9, static_cast<uint32_t>(inherited) | kNoIndexInWord);
    EXPECT_EQ(PopReal(), 2);
    // Absent everywhere: undefined.
    const int32_t absent = Var(Variable_GetSlotIndex(object, "absent"));
    h.PushValue(Obj(object));
    PushVariable(-9, static_cast<uint32_t>(absent) | kNoIndexInWord);
    EXPECT_EQ(h.PopValue().Kind(), kKindUndefined);
    EXPECT_EQ(h.Depth(), 0);
    EXPECT_TRUE(g_fatal.empty());
}

// Returns the tag of whatever object it was called on, which lets the test tell the receiver from
// the object that holds the getter.
void GetterGivesThisTag(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    jstest::Value tag;
    JS_Get(JS_This(self), tag.Raw(), "tag");
    result.Assign(tag.v);
}

TEST_F(PushTest, MemberReadCallsAGetterWithTheObjectAsThis) {
    ZNObjectBase* proto = jstest::NewObject();
    ZNObjectBase* object = jstest::NewObject();
    object->prototype = proto;
    // The tag is on the object and not on the prototype. Calling the getter with the prototype as
    // this would find no tag, so 9 proves that the original target was passed.
    jstest::PutCell(object, "tag", Num(9), kAttrAll);
    jstest::PutCell(proto, "computed", jstest::AccessorPair(jstest::NativeFunction(GetterGivesThisTag), nullptr, 3),
                    kAttrAll);
    const int32_t id = Var(Variable_FindSlotIndex(object, "computed"));
    h.PushValue(Obj(object));
    PushVariable(-9, static_cast<uint32_t>(id) | kNoIndexInWord);
    EXPECT_EQ(PopReal(), 9);
}

// A Number wrapper of the test: an ordinary object whose "boxed" holds the number.
int WrapNumber(ScriptValue& out, const ScriptValue& primitive) {
    ZNObjectBase* wrapper = jstest::NewObject();
    if (!wrapper) return ConversionStatus_Failed;
    jstest::PutCell(wrapper, "boxed", primitive, kAttrAll);
    out = Obj(wrapper);
    return ConversionStatus_Done;
}

TEST_F(PushTest, MemberReadOfAPrimitiveGoesThroughItsWrapper) {
    // The id comes from a throwaway object and is used on the wrapper made later, so it goes with
    // the name and not with one object.
    const int32_t boxed = Var(Variable_GetSlotIndex(jstest::NewObject(), "boxed"));
    // The old hook is kept and put back at the end, since hooks outlive the test. Only
    // non-stopping checks run in between, so the restoring line is reached.
    const JS_WrapperHook previous = JS_SetWrapperHook(JS_WrapNumber, WrapNumber);
    h.PushValue(Num(12));
    PushVariable(-9, static_cast<uint32_t>(boxed) | kNoIndexInWord);
    EXPECT_EQ(PopReal(), 12);
    EXPECT_TRUE(g_fatal.empty());

    // Without a wrapper the read throws.
    JS_SetWrapperHook(JS_WrapNumber, nullptr);
    h.PushValue(Num(12));
    PushVariable(-9, static_cast<uint32_t>(boxed) | kNoIndexInWord);
    // A thrown read still leaves a value on the stack; it is popped and not examined.
    h.PopValue();
    EXPECT_TRUE(FatalContains("TypeError: unable to convert to object"));
    JS_SetWrapperHook(JS_WrapNumber, previous);
}

// A pointer value works as a target when it refers to an object the collector knows, and is
// refused like any other unconvertible value when it does not.
TEST_F(PushTest, MemberReadThroughAPointerOnlyOfAKnownObject) {
    ZNObjectBase* object = jstest::NewObject();
    jstest::PutCell(object, "p", Num(5), kAttrAll);
    const int32_t id = Var(Variable_FindSlotIndex(object, "p"));
    ScriptValue pointer;
    pointer.InitUnset();
    pointer.SetPtr(object);
    h.PushValue(pointer);
    PushVariable(-9, static_cast<uint32_t>(id) | kNoIndexInWord);
    EXPECT_EQ(PopReal(), 5);
    EXPECT_TRUE(g_fatal.empty());

    // A native address that is no object of the collector is never read through.
    int32_t native[8] = {};
    pointer.SetPtr(native);
    h.PushValue(pointer);
    PushVariable(-9, static_cast<uint32_t>(id) | kNoIndexInWord);
    h.PopValue();
    EXPECT_TRUE(FatalContains("TypeError: unable to convert to object"));
}

TEST_F(PushTest, MemberReadOnUndefinedOrUnsetThrows) {
    struct Case {
        uint32_t kind;
        const char* type;
    } const cases[] = {{kKindUndefined, "TypeError"}, {kKindUnset, "ReferenceError"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        g_fatal.clear();
        // The first case leaves an exception behind, which would otherwise carry over into the
        // second.
        JS_ResetExceptionState();
        ScriptValue target;
        target.InitUnset();
        // Sets the kind alone; undefined and unset values need no payload.
        target.kind = c.kind;
        h.PushValue(target);
        PushVariable(-9, static_cast<uint32_t>(Var(0)) | kNoIndexInWord);
        // Even on failure the target is replaced by one value, so the stack keeps its shape.
        ASSERT_EQ(h.Depth(), 16);
        h.PopValue();
        EXPECT_TRUE(FatalContains(c.type));
        EXPECT_TRUE(FatalContains("Variable <unknown_object>."));
        // 100000 is the id of slot 0, and the second number again stands for no index.
        EXPECT_TRUE(FatalContains("(100000, -2147483648) cannot be resolved."));
    }
}

// Repeats the undefined target of the test above with the ignore flag set: the result is
// undefined, with no error recorded and no exception pending. TearDown clears the flag.
TEST_F(PushTest, BadReferencesIgnoredGiveUndefined) {
    g_VMBadRefsIgnore = true;
    h.PushValue(jstest::Undef());
    PushVariable(-9, static_cast<uint32_t>(Var(0)) | kNoIndexInWord);
    EXPECT_EQ(h.PopValue().Kind(), kKindUndefined);
    EXPECT_TRUE(g_fatal.empty());
    EXPECT_EQ(JS_ExceptionPending, 0);
}

// Selector -10 takes a container from the top and a key below it. All three reads use the same id,
// so the element is chosen by the key alone.
TEST_F(PushTest, IndexedReadOfEngineArrayArrayObjectAndObject) {
    // An engine array: the key truncated to an integer.
    ScriptValue engineArray;
    engineArray.InitUnset();
    engineArray.SetVariable(Num(7), ArrayIndex_Pack(0, 2));
    engineArray.arr->owner = nullptr;
    // 2.9 is cut to 2, not rounded to 3, and so reaches the 7 stored at [0,2].
    h.PushValue(Num(2.9));         // key
    h.PushValue(engineArray);      // container on top; the stack takes the reference
    PushVariable(-10, static_cast<uint32_t>(Var(0)) | kNoIndexInWord);
    EXPECT_EQ(PopReal(), 7);

    // An Array of the object runtime.
    Value array;
    JS_ArrayCreate(array.Raw(), 4);
    ASSERT_EQ(array.v.Kind(), kKindObject);
    ASSERT_TRUE(JS_PutIndexed(array.v, Num(1), Num(42)));
    h.PushValue(Num(1));
    h.PushValue(array.v);
    PushVariable(-10, static_cast<uint32_t>(Var(0)) | kNoIndexInWord);
    EXPECT_EQ(PopReal(), 42);

    // An ordinary object: the key converted to a name.
    ZNObjectBase* object = jstest::NewObject();
    Value property;
    property.v = Str("v");
    jstest::PutCell(object, "name", property.v, kAttrAll);
    Value key;
    key.v = Str("name");
    h.PushValue(key.v);
    // The stack now holds the string reference, so the local is reset and no longer refers to it.
    key.v.InitUnset();
    h.PushValue(Obj(object));
    PushVariable(-10, static_cast<uint32_t>(Var(0)) | kNoIndexInWord);
    EXPECT_EQ(PopText(), "v");
    EXPECT_EQ(h.Depth(), 0);
    EXPECT_TRUE(g_fatal.empty());
}

// ---------------------------------------------------------------------------
// dup

TEST_F(PushTest, DupCopiesTheTopItemsInOrder) {
    h.Push<int32_t>(1);
    h.Push<int32_t>(2);
    h.Push<int32_t>(3);
    // The immediate is the item count less one: 1 copies two ints, and the depth goes from 12 to
    // 20 bytes.
    h.Call(DoDup, Word(VMOp_Dup, VMDataType_Int32, 1));
    ASSERT_EQ(h.Depth(), 20);
    const int32_t expected[] = {3, 2, 3, 2, 1};  // top first
    for (int32_t e : expected) EXPECT_EQ(h.Pop<int32_t>(), e);
}

TEST_F(PushTest, DupWithBit15CopiesOneItemFromDepth) {
    h.Push<double>(1);
    h.Push<double>(2);
    h.Push<double>(3);
    // Bit 15 selects a single copy, and the low bits count down from the top starting at 0. With
    // 3, 2, 1 from the top, depth 2 is the value 1.
    h.Call(DoDup, Word(VMOp_Dup, VMDataType_Double, 0x8000 | 2));
    ASSERT_EQ(h.Depth(), 32);
    const double expected[] = {1, 3, 2, 1};
    for (double e : expected) EXPECT_EQ(h.Pop<double>(), e);
}

TEST_F(PushTest, DupOfItemSizesByType) {
    struct Case {
        uint8_t type;
        int32_t bytes;
    } const cases[] = {{VMDataType_Float, 4}, {VMDataType_Bool, 4}, {VMDataType_Int64, 8},
                       {VMDataType_DebugString, 0}, {VMDataType_Error, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Four different patterns fill 16 bytes, enough for the largest item here and distinct
        // enough to expose a copy taken from the wrong place.
        for (int k = 0; k < 4; ++k) h.Push<int32_t>(0x11111111 * (k + 1));
        h.Call(DoDup, Word(VMOp_Dup, c.type, 0));
        EXPECT_EQ(h.Depth(), 16 + c.bytes);
        // The copy lies at sp and its original directly after it. For types of size zero nothing
        // is compared and the depth check does the work.
        EXPECT_EQ(std::memcmp(h.sp, h.sp + c.bytes, static_cast<size_t>(c.bytes)), 0);
        h.sp = h.Base();
    }
}

// Copying two values must add one reference to the array and one to the string, and share both
// rather than clone them.
TEST_F(PushTest, DupOfAVariableCountsReferences) {
    ScriptValue arrayValue;
    arrayValue.InitUnset();
    arrayValue.SetVariable(Num(1), ArrayIndex_Pack(0, 0));
    ScriptArray* array = arrayValue.arr;
    array->owner = nullptr;  // the local that made it does not go onto the stack
    ASSERT_EQ(array->refCount, 1);
    h.PushValue(arrayValue);  // the stack takes the reference
    Value text;
    text.v = Str("t");
    SharedString* shared = text.v.str;
    h.PushValue(text.v);
    text.v.InitUnset();
    h.Call(DoDup, Word(VMOp_Dup, VMDataType_Variable, 1));
    // Two values of 16 bytes became four.
    ASSERT_EQ(h.Depth(), 64);
    EXPECT_EQ(array->refCount, 2);
    EXPECT_EQ(shared->refCount, 2);
    EXPECT_EQ(array->owner, nullptr);  // no stack copy owns the array
    // Releasing the copies leaves the originals.
    h.sp = VM_Discard(h.sp, VMDataType_Variable);
    h.sp = VM_Discard(h.sp, VMDataType_Variable);
    EXPECT_EQ(array->refCount, 1);
    EXPECT_EQ(shared->refCount, 1);
    // These two discards drop the last references, so neither array nor shared may be read after
    // them.
    h.sp = VM_Discard(h.sp, VMDataType_Variable);
    h.sp = VM_Discard(h.sp, VMDataType_Variable);
}

// Unlike a string inside a script value, a string handle is not shared by dup: the copy gets a new
// handle and its own text, and each of the two must be released.
TEST_F(PushTest, DupOfAStringHandleCopiesTheText) {
    const uint32_t handle = VM_StringNew("abc");
    h.Push(handle);
    h.Call(DoDup, Word(VMOp_Dup, VMDataType_String, 0));
    const uint32_t copy = h.Pop<uint32_t>();
    ASSERT_NE(copy, handle);
    ASSERT_NE(VM_StringPeek(copy), VM_StringPeek(handle));
    EXPECT_STREQ(VM_StringPeek(copy)->text, "abc");
    EXPECT_EQ(VM_StringPeek(copy)->refCount, 1);
    VM_StringRelease(copy);
    VM_StringRelease(h.Pop<uint32_t>());
}

TEST_F(PushTest, DupOfManyItemsCopiesThemAll) {
    for (int k = 0; k < 256; ++k) h.Push<int32_t>(k);
    h.Call(DoDup, Word(VMOp_Dup, VMDataType_Int32, 255));  // 256 items, 1024 bytes
    ASSERT_EQ(h.Depth(), 2048);
    // The first loop reads the copies and the second the originals, both from 255 down to 0, which
    // checks that a large copy keeps its order and leaves its source intact.
    for (int k = 255; k >= 0; --k) EXPECT_EQ(h.Pop<int32_t>(), k);
    for (int k = 255; k >= 0; --k) EXPECT_EQ(h.Pop<int32_t>(), k);
}

// The frame holds 8 bytes in every case. Count 2 asks for three ints or 12 bytes, depth 2 points
// at the third int, and the swap needs two values of 16 bytes each.
TEST_F(PushTest, DupReachingAboveTheFrameBaseIsAnError) {
    struct Case {
        const char* what;
        uint32_t word;
    } const cases[] = {
        {"count", Word(VMOp_Dup, VMDataType_Int32, 2)},
        {"depth", Word(VMOp_Dup, VMDataType_Int32, 0x8000 | 2)},
        {"swap", Word(VMOp_Dup, VMDataType_Variable, 0x0100 | 0x11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_fatal.clear();
        h.frame.aborted = false;
        h.Push<int32_t>(1);
        h.Push<int32_t>(2);
        h.Call(DoDup, c.word);
        EXPECT_TRUE(h.frame.aborted);
        EXPECT_TRUE(FatalContains("DoDup :: Execution Error - stack underflow"));
        // The range is checked before anything moves, so both ints are still there.
        EXPECT_EQ(h.Depth(), 8);
        h.sp = h.Base();
    }
}

TEST_F(PushTest, SwapMovesTheTopValuesBelowTheNext) {
    // Top first: A1, A2, B1 becomes B1, A1, A2 (e = 1, f = 2).
    h.PushValue(Num(-1));  // below the swapped values: untouched
    h.PushValue(Num(100));  // B1
    h.PushValue(Num(2));    // A2
    h.PushValue(Num(1));    // A1
    // The immediate is 0x121: 0x0100 selects the swap, the next four bits give the two values to
    // move down, and the low four bits the one value they move below.
    h.Call(DoDup, Word(VMOp_Dup, VMDataType_Variable, 0x0100 | (2 << 4) | 1));
    const double expected[] = {100, 1, 2, -1};
    for (double e : expected) EXPECT_EQ(PopReal(), e);
    EXPECT_TRUE(g_fatal.empty());
}

// An int swap is refused with an error, and a swap with the delete type does nothing and reports
// nothing. Both leave the ints in place, as the final pops show.
TEST_F(PushTest, SwapOfOtherTypes) {
    h.Push<int32_t>(1);
    h.Push<int32_t>(2);
    h.Call(DoDup, Word(VMOp_Dup, VMDataType_Int32, 0x0100 | 0x11));
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_NE(g_fatal[0].find("Argument type 2 currently unhandled by DoDup swap mode"), std::string::npos);
    g_fatal.clear();
    h.Call(DoDup, Word(VMOp_Dup, VMDataType_Delete, 0x0100 | 0x11));
    EXPECT_TRUE(g_fatal.empty());
    EXPECT_EQ(h.Pop<int32_t>(), 2);
    EXPECT_EQ(h.Pop<int32_t>(), 1);
}

// ---------------------------------------------------------------------------
// popz

TEST_F(PushTest, PopzDiscardsByType) {
    const uint32_t handle = VM_StringNew("gone");
    ScriptValue arrayValue;
    arrayValue.InitUnset();
    arrayValue.SetVariable(Num(1), ArrayIndex_Pack(0, 0));
    ScriptArray* array = arrayValue.arr;
    array->owner = nullptr;  // the local that made it does not go onto the stack
    Value keeper;
    keeper.v.CopyFrom(arrayValue);  // keeps the array alive to watch its count
    h.PushValue(arrayValue);
    h.Push(handle);
    h.Push<double>(1);
    h.Push<int32_t>(1);
    struct Case {
        uint8_t type;
        // The stack starts with 16 + 4 + 8 + 4 = 32 bytes. The rows then take 4, 8, 0, 4 and 16,
        // so their order must mirror the pushes above.
        int32_t depthAfter;
    } const cases[] = {{VMDataType_Int32, 28}, {VMDataType_Double, 20}, {VMDataType_Undefined, 20},
                       {VMDataType_String, 16}, {VMDataType_Variable, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        h.Call(DoPopNull, Word(VMOp_PopZ, c.type));
        EXPECT_EQ(h.Depth(), c.depthAfter);
    }
    EXPECT_EQ(h.Depth(), 0);
    // Only keeper's reference is left, and the handle below no longer resolves: popz released what
    // the items owned instead of just moving sp.
    EXPECT_EQ(array->refCount, 1);
    EXPECT_EQ(VM_StringPeek(handle), nullptr);
    EXPECT_TRUE(g_fatal.empty());
}

// The value is removed even though the discard throws, so the stack ends empty.
TEST_F(PushTest, PopzOfAnUnsetValueThrowsAndReleases) {
    ScriptValue unset;
    unset.InitUnset();
    h.PushValue(unset);
    h.Call(DoPopNull, Word(VMOp_PopZ, VMDataType_Variable));
    EXPECT_EQ(h.Depth(), 0);
    EXPECT_TRUE(FatalContains("ReferenceError"));
    EXPECT_TRUE(FatalContains("DoPopNull : Could not find variable"));
}

// Only 4 bytes are in the frame and a value needs 16. The discard is refused and the int stays.
TEST_F(PushTest, PopzPastTheFrameBaseIsAnError) {
    h.Push<int32_t>(1);
    h.Call(DoPopNull, Word(VMOp_PopZ, VMDataType_Variable));
    EXPECT_TRUE(h.frame.aborted);
    EXPECT_TRUE(FatalContains("DoPopNull :: Execution Error - stack underflow"));
    EXPECT_EQ(h.Depth(), 4);
}

}  // namespace test_push
