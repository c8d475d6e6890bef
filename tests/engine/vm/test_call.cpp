// The call instruction one handler at a time: built-ins by index (stack
// effect, argument order and release, aligned and padded argument blocks,
// the stack-trace record, errors), extension functions, and calls of
// function values (native routines, bound self and arguments, the errors of
// the object runtime).
#include <string>
#include <vector>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/RunState.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/vm/VMHandlers.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace vmcall {

using namespace vmtest;
using jstest::g_fatal;

// What the last routine saw.
struct Seen {
    int calls = 0;
    // Minus one marks that no routine ran, which a call with zero arguments could not be told from
    // if this began at 0.
    int argc = -1;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    std::vector<double> numbers;   // real arguments (NaN for others), padded cells included
    std::vector<uint32_t> kinds;   // kinds of the padded cells too
    bool aligned = false;
    std::string traceName;
    int32_t traceLine = 0;
    std::string builtinName;
};
// Shared by the routines below and the tests. SetUp clears it once per test, so a test that makes
// several calls and checks the call count assigns a new Seen before each one.
Seen g_seen;

// Reads the given number of cells, which may be more than argc: ReadThree passes 3 so that padding
// shows up in the lists. The caller must know that many cells are readable. The lists are replaced
// on each call, while the call count adds up.
void Record(int argc, ScriptValue* args, CInstance* self, CInstance* other, int cells) {
    ++g_seen.calls;
    g_seen.argc = argc;
    g_seen.self = self;
    g_seen.other = other;
    g_seen.aligned = (reinterpret_cast<uintptr_t>(args) & 7) == 0;
    g_seen.numbers.clear();
    g_seen.kinds.clear();
    for (int i = 0; i < cells; ++i) {
        g_seen.kinds.push_back(args[i].Kind());
        // NaN compares unequal to everything, itself included, so an argument that is not real
        // cannot pass a check for a number by accident.
        g_seen.numbers.push_back(args[i].Kind() == kKindReal ? args[i].real : __builtin_nan(""));
    }
    // The record is copied during the call because it is gone afterwards: the tests expect a null
    // head once the handler returns.
    const StackTraceRecord* head = StackTrace_Head();
    g_seen.traceName = head && head->name ? head->name : "";
    g_seen.traceLine = head ? head->line : 0;
    g_seen.builtinName = g_CurrentBuiltinName ? g_CurrentBuiltinName : "";
}

// Sums its real arguments into the result.
void SumRoutine(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    Record(argc, args, self, other, argc);
    double sum = 0;
    // Other kinds count as 0, so the routine can also be given a string when a test is about
    // releasing arguments and not about the sum.
    for (int i = 0; i < argc; ++i) sum += args[i].Kind() == kKindReal ? args[i].real : 0;
    result.SetReal(sum);
}
// Registered with 3 arguments: reads all three cells whatever it is given.
void ReadThree(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    Record(argc, args, self, other, 3);
    result.SetString("three");
}
// Leaves the result as the call gave it.
void KeepResult(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    Record(argc, args, self, other, argc);
    // The incoming result goes after the arguments in both lists, so in a call without arguments
    // it is entry 0.
    g_seen.kinds.push_back(result.Kind());
    g_seen.numbers.push_back(result.Kind() == kKindReal ? result.real : __builtin_nan(""));
}
// Marks an exception on its way out (as a throw that found a handler does).
void Unwinds(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    Record(argc, args, self, other, argc);
    // The result is given a string before the flag is raised, so the handler has a value in hand
    // that it must not push.
    result.SetString("dropped");
    JS_Unwinding = 1;
}

// These are table indices, so their order has to match the Function_Add calls in SetUp. The last
// one is 4, which makes 5 the first index that does not exist.
enum : int32_t { kSum, kReadThree, kKeep, kUnwinds, kNoRoutine };

// Gives each test a built-in table holding just the routines above, and builds the instruction
// words and stack layouts that the call handlers take.
class CallTest : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        m_savedTable = g_BuiltinTable;
        // Starting from an empty table makes the first routine added index 0, as the enum assumes.
        // The previous table is kept aside by value and is not added to.
        g_BuiltinTable = {nullptr, 0, 0};
        Function_Add("sum", SumRoutine, -1);
        Function_Add("read_three", ReadThree, 3);
        Function_Add("keep_result", KeepResult, -1);
        Function_Add("unwinds", Unwinds, -1);
        Function_Add("no_routine", nullptr, 0);
        g_seen = Seen{};
    }
    void TearDown() override {
        // Cleared here as well as in the test that raises it, so that a test that stops early does
        // not leave the next one with an exception on its way.
        JS_Unwinding = 0;
        // The test's table has to be freed while it is still the global one; after the next line
        // the call would free the saved table instead.
        Function_FreeTable();
        g_BuiltinTable = m_savedTable;
        VMTest::TearDown();
    }
    // The argument count travels in 16 bits of the word, so 65535 is the largest a call can state.
    // The index of the function is not in the word; CallIndex passes it as a 4-byte operand.
    static uint32_t CallWord(int argc) { return VM_MakeWord(VMOp_Call, VMDataType_Int32, 0, static_cast<uint16_t>(argc)); }
    // This form has no operand: the function comes from the top of the stack, with the self value
    // under it and the arguments under that.
    static uint32_t CallValueWord(int argc) {
        return VM_MakeWord(VMOp_CallV, VMDataType_Variable, 0, static_cast<uint16_t>(argc));
    }
    // Pushes the arguments so that argument 0 ends on top.
    static void PushArgs(HandlerFrame& f, const std::vector<ScriptValue>& args) {
        // Testing before decrementing lets the unsigned index reach 0 without wrapping, and an
        // empty list pushes nothing. For {4, 5} it pushes 5 and then 4, so argument 0 is at the
        // lowest address, where the routine's args pointer begins.
        for (size_t i = args.size(); i-- > 0;) f.PushValue(args[i]);
    }
    static void CallIndex(HandlerFrame& f, int32_t index, int argc, VMHandler handler = DoCall) {
        f.Call(handler, CallWord(argc), &index, 4);
    }
    // Looks for the text inside every message gathered so far. Messages pile up, so tests that
    // loop over rows clear the list before each row.
    bool FatalMentions(const std::string& text) const {
        for (const auto& f : g_fatal)
            if (f.find(text) != std::string::npos) return true;
        return false;
    }

    BuiltinTable m_savedTable{};
};

// ---------------------------------------------------------------------------
// Built-ins by index

TEST_F(CallTest, BuiltinReplacesItsArgumentsByOneResult) {
    struct Row {
        int argc;
        VMHandler handler;
    };
    // The last two rows make the same call through the general handler and the fast one, which
    // must agree on everything checked below.
    for (const Row row : {Row{0, DoCall}, Row{1, DoCall}, Row{3, DoCall}, Row{3, DoCallBuiltinFast}}) {
        SCOPED_TRACE(row.argc);
        HandlerFrame f;
        // Invented addresses are enough, since the routine records them and never reads through
        // them.
        auto* self = reinterpret_cast<CInstance*>(0x1000);
        auto* other = reinterpret_cast<CInstance*>(0x2000);
        f.frame.self = self;
        f.frame.other = other;
        // Its 4 bytes also leave the arguments off an 8-byte boundary, so the alignment check
        // below needs the handler to move them.
        f.Push<int32_t>(77);  // a value below the call stays
        std::vector<ScriptValue> args;
        for (int i = 0; i < row.argc; ++i) args.push_back(jstest::Num(10.0 * (i + 1)));
        PushArgs(f, args);
        const ptrdiff_t before = f.Depth();
        CallIndex(f, kSum, row.argc, row.handler);
        // Each value takes 16 bytes. With three arguments the depth goes from 4 + 48 = 52 to 52 -
        // 48 + 16 = 20; with none it grows by 16, as a result is pushed all the same.
        EXPECT_EQ(f.Depth(), before - 16 * row.argc + 16);
        EXPECT_EQ(g_seen.argc, row.argc);
        EXPECT_EQ(g_seen.self, self);
        EXPECT_EQ(g_seen.other, other);
        EXPECT_TRUE(g_seen.aligned);
        for (int i = 0; i < row.argc; ++i) EXPECT_EQ(g_seen.numbers[size_t(i)], 10.0 * (i + 1));
        EXPECT_EQ(g_seen.traceName, "sum");
        EXPECT_EQ(g_seen.traceLine, -1);
        EXPECT_EQ(g_seen.builtinName, "sum");
        const ScriptValue result = f.PopValue();
        EXPECT_EQ(result.Kind(), kKindReal);
        // The arguments are 10, 20, 30 and so on, so n of them add up to 10 * n * (n + 1) / 2,
        // which is 60 for three.
        EXPECT_EQ(result.real, 10.0 * row.argc * (row.argc + 1) / 2);
        EXPECT_EQ(f.Pop<int32_t>(), 77);
        EXPECT_EQ(StackTrace_Head(), nullptr);
        EXPECT_STREQ(g_CurrentBuiltinName, "");
        EXPECT_TRUE(g_fatal.empty());
    }
}

std::vector<std::pair<int32_t, int32_t>> g_marks;  // (group, index); (-1, -1) for a pop
TEST_F(CallTest, BuiltinCallIsAProfileMarkWhenProfiling) {
    g_marks.clear();
    Code_SetProfilerHooks([](int32_t group, int32_t index) { g_marks.emplace_back(group, index); },
                          [] { g_marks.emplace_back(-1, -1); });
    HandlerFrame f;
    CallIndex(f, kKeep, 0);
    // The hooks are global, so they come off before the check and later calls add no marks.
    Code_SetProfilerHooks(nullptr, nullptr);
    // One call gives one pair: a mark in group 0 with the table index of the built-in (2 for
    // kKeep), then the pop once it is over.
    EXPECT_EQ(g_marks, (std::vector<std::pair<int32_t, int32_t>>{{0, kKeep}, {-1, -1}}));
}

TEST_F(CallTest, BuiltinResultStartsAsRealZero) {
    HandlerFrame f;
    CallIndex(f, kKeep, 0);
    // No arguments were passed, so the single entry is the kind of the result as the routine
    // received it.
    ASSERT_EQ(g_seen.kinds.size(), 1u);
    EXPECT_EQ(g_seen.kinds[0], static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(g_seen.numbers[0], 0.0);
    const ScriptValue result = f.PopValue();
    EXPECT_EQ(result.Kind(), kKindReal);
    EXPECT_EQ(result.real, 0.0);
}

TEST_F(CallTest, BuiltinArgumentsAreReleased) {
    jstest::Value kept;
    kept.v = jstest::Str("held");
    SharedString* record = kept.v.str;
    ASSERT_EQ(record->refCount, 1);
    HandlerFrame f;
    ScriptValue copy;
    copy.InitUnset();
    // Copying takes a second reference, raising the count from 1 to 2. SumRoutine frees nothing,
    // so a count of 1 after the call shows that the handler dropped the stack's reference.
    copy.CopyFrom(kept.v);
    EXPECT_EQ(record->refCount, 2);
    f.PushValue(copy);  // the stack owns this reference now
    CallIndex(f, kSum, 1);
    EXPECT_EQ(record->refCount, 1);
    f.PopValue();
    EXPECT_EQ(f.Depth(), 0);
}

TEST_F(CallTest, MisalignedOrShortArgumentsGoThroughAnAlignedPaddedBlock) {
    // A 4-byte value below the arguments leaves them 4-aligned only.
    HandlerFrame f;
    f.Push<int32_t>(5);
    f.PushValue(jstest::Num(1.5));
    // Guards the premise of the test: 4 + 16 = 20 bytes are on the stack, and were they aligned
    // after all, the checks below would prove nothing about the copy.
    ASSERT_NE(reinterpret_cast<uintptr_t>(f.sp) & 7, 0u);
    // The routine is registered with 3 arguments and gets 1, so cells 1 and 2 have to be filled
    // with undefined while argc stays 1.
    CallIndex(f, kReadThree, 1);
    EXPECT_TRUE(g_seen.aligned);
    EXPECT_EQ(g_seen.argc, 1);
    ASSERT_EQ(g_seen.kinds.size(), 3u);
    EXPECT_EQ(g_seen.numbers[0], 1.5);
    EXPECT_EQ(g_seen.kinds[1], static_cast<uint32_t>(kKindUndefined));
    EXPECT_EQ(g_seen.kinds[2], static_cast<uint32_t>(kKindUndefined));
    jstest::Value result;
    result.v = f.PopValue();
    EXPECT_STREQ(result.v.GetStringText(), "three");
    EXPECT_EQ(f.Pop<int32_t>(), 5);
}

TEST_F(CallTest, BadBuiltinCallsAreErrorsAndTouchNothing) {
    struct Row {
        int32_t index;
        int argc;
        int pushed;
        const char* text;
    };
    // In order: the first index past the table, a negative index, an entry registered without a
    // routine, one argument fewer on the stack than the word states, and the largest count the
    // word can hold, which must be read as 65535 and not as a negative number.
    const Row rows[] = {
        {5, 0, 0, "built-in function 5 does not exist"},
        {-2, 0, 0, "built-in function -2 does not exist"},
        {kNoRoutine, 0, 0, "no_routine has no routine"},
        {kSum, 3, 2, "DoCall :: 3 arguments"},
        {kSum, 0xFFFF, 1, "DoCall :: 65535 arguments"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        g_fatal.clear();
        g_seen = Seen{};
        HandlerFrame f;
        for (int i = 0; i < row.pushed; ++i) f.PushValue(jstest::Num(i));
        const ptrdiff_t before = f.Depth();
        CallIndex(f, row.index, row.argc);
        EXPECT_TRUE(FatalMentions(row.text));
        EXPECT_EQ(g_seen.calls, 0);
        // The checks come before anything is popped, so a refused call leaves the pushed values
        // where they were and only marks the frame as aborted.
        EXPECT_EQ(f.Depth(), before);
        EXPECT_TRUE(f.frame.aborted);
    }
}

TEST_F(CallTest, UnknownCallTypeIsAnError) {
    HandlerFrame f;
    // The calls by index use the int32 type and the calls of function values use the variable
    // type; a double matches neither. No operand is needed, as the type is refused.
    f.Call(DoCall, VM_MakeWord(VMOp_Call, VMDataType_Double, 0, 0));
    EXPECT_TRUE(FatalMentions("DoCall :: Execution Engine type error"));
}

TEST_F(CallTest, PendingExceptionLeavesTheStackToTheHandOff) {
    HandlerFrame f;
    jstest::Value kept;
    kept.v = jstest::Str("arg");
    ScriptValue copy;
    copy.InitUnset();
    copy.CopyFrom(kept.v);
    f.PushValue(copy);
    const ptrdiff_t before = f.Depth();
    // The routine returns with the unwinding flag up. The handler then leaves the stack pointer
    // alone for whoever takes over the exception, yet still has to release the argument and unlink
    // the trace record.
    CallIndex(f, kUnwinds, 1);
    EXPECT_EQ(f.Depth(), before);            // nothing pushed
    EXPECT_EQ(kept.v.str->refCount, 1);      // the abandoned argument was released
    EXPECT_EQ(StackTrace_Head(), nullptr);
    JS_Unwinding = 0;
}

// ---------------------------------------------------------------------------
// Extension functions

struct ExtensionSeen {
    int32_t number = -1;
    int argc = -1;
    double first = 0;
};
ExtensionSeen g_extension;
bool FakeExtension(int32_t number, int argc, ScriptValue* args, ScriptValue& result) {
    g_extension.number = number;
    g_extension.argc = argc;
    // The first cell is read only when there is one, as the count may be 0.
    g_extension.first = argc > 0 ? args[0].real : 0;
    result.SetReal(number * 2.0);
    return true;
}

TEST_F(CallTest, ExtensionCallsGoThroughTheService) {
    // Starts from a copy of the current services so that replacing one entry leaves the others as
    // they were.
    VMServices services = VM_Services();
    services.callExtension = FakeExtension;
    VM_SetServices(services);
    HandlerFrame f;
    PushArgs(f, {jstest::Num(4), jstest::Num(5)});
    // Indices from the base upwards mean extension functions. The service gets the distance from
    // the base, here 7, and answers with twice that, 14.
    CallIndex(f, kVMCallExtensionBase + 7, 2);
    EXPECT_EQ(g_extension.number, 7);
    EXPECT_EQ(g_extension.argc, 2);
    EXPECT_EQ(g_extension.first, 4.0);
    EXPECT_EQ(f.Depth(), 16);
    EXPECT_EQ(f.PopValue().real, 14.0);

    // Without the service the call gives real 0.
    services.callExtension = nullptr;
    VM_SetServices(services);
    // The argument must be popped even with no service to take it: one value goes, the zero comes,
    // and the depth is 0 once that is popped.
    PushArgs(f, {jstest::Num(4)});
    CallIndex(f, kVMCallExtensionBase + 1, 1);
    const ScriptValue zero = f.PopValue();
    EXPECT_EQ(zero.Kind(), kKindReal);
    EXPECT_EQ(zero.real, 0.0);
    EXPECT_EQ(f.Depth(), 0);
}

// ---------------------------------------------------------------------------
// Function values

ScriptValue NativeFunction(BuiltinRoutine routine, int32_t length) {
    ScriptValue out;
    out.InitUnset();
    JS_MakeNativeFunction(out, routine, length);
    return out;
}

TEST_F(CallTest, NativeFunctionValueGetsSelfAndArguments) {
    const ScriptValue function = NativeFunction(SumRoutine, 3);
    ASSERT_EQ(function.Kind(), kKindObject);
    ZNObjectBase* self = jstest::NewObject();
    auto* other = reinterpret_cast<CInstance*>(0x3000);
    HandlerFrame f;
    f.frame.other = other;
    PushArgs(f, {jstest::Num(1), jstest::Num(2)});
    // Self goes above the arguments and the function on top of it. All four values, 64 bytes, give
    // way to one result of 16.
    f.PushValue(jstest::Obj(self));
    f.PushValue(function);
    f.Call(DoCall, CallValueWord(2));
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.argc, 2);  // natives get the count passed, not "length"
    EXPECT_EQ(g_seen.self, reinterpret_cast<CInstance*>(self));
    EXPECT_EQ(g_seen.other, other);
    EXPECT_TRUE(g_seen.aligned);
    EXPECT_EQ(f.Depth(), 16);
    EXPECT_EQ(f.PopValue().real, 3.0);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(CallTest, EngineBuiltinFunctionValueRunsOnTheCallingCodesSelf) {
    // A function of the tk namespace: an engine built-in never runs on `this`.
    ScriptValue function = NativeFunction(SumRoutine, 2);
    ASSERT_EQ(function.Kind(), kKindObject);
    // The flag is set by hand on an ordinary native function, so it alone decides that the self of
    // the frame is used in place of the object pushed below.
    function.obj->flags |= kObjectFlagEngineBuiltin;
    ZNObjectBase* thisObject = jstest::NewObject();
    auto* self = reinterpret_cast<CInstance*>(0x2000);
    auto* other = reinterpret_cast<CInstance*>(0x3000);
    HandlerFrame f;
    f.frame.self = self;
    f.frame.other = other;
    PushArgs(f, {jstest::Num(4), jstest::Num(5)});
    // Still pushed although the routine never sees it, because the call expects a self value in
    // this position.
    f.PushValue(jstest::Obj(thisObject));
    f.PushValue(function);
    f.Call(DoCall, CallValueWord(2));
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.self, self);
    EXPECT_EQ(g_seen.other, other);
    EXPECT_EQ(f.PopValue().real, 9.0);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(CallTest, BoundFunctionGetsBoundSelfAndArgumentsFirst) {
    struct Row {
        std::vector<double> bound;
        std::vector<double> given;
    };
    // Bound and given arguments are joined in that order: {1, 2} with {3} gives 1, 2, 3. The rows
    // also cover no bound arguments at all and more bound than given, where the joined list
    // outgrows what the caller pushed.
    const Row rows[] = {
        {{1, 2}, {3}},
        {{}, {3, 4}},
        {{1}, {2, 3}},
        {{1, 2, 3, 4}, {5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bound.size());
        g_seen = Seen{};
        ScriptValue target = NativeFunction(SumRoutine, 0);
        ZNObjectBase* boundSelf = jstest::NewObject();
        // Function.prototype.bind(boundSelf, ...bound) on the target.
        std::vector<ScriptValue> bindArgs{jstest::Obj(boundSelf)};
        for (double d : row.bound) bindArgs.push_back(jstest::Num(d));
        jstest::Value bound;
        // Called as a built-in: the function to bind arrives as self, and entry 0 of the arguments
        // is the self to bind. The count includes that entry, so two bound numbers make 3.
        JS_Function_bind(bound.Raw(), reinterpret_cast<CInstance*>(target.obj), nullptr,
                         static_cast<int>(bindArgs.size()), bindArgs.data());
        ASSERT_EQ(bound.v.Kind(), kKindObject);

        HandlerFrame f;
        f.Push<int32_t>(99);
        std::vector<ScriptValue> given;
        for (double d : row.given) given.push_back(jstest::Num(d));
        PushArgs(f, given);
        f.PushValue(jstest::Num(-1));  // the self value below the function is not used
        f.PushValue(bound.v);
        f.Call(DoCall, CallValueWord(static_cast<int>(row.given.size())));
        ASSERT_TRUE(g_fatal.empty()) << g_fatal.front();
        EXPECT_EQ(g_seen.self, reinterpret_cast<CInstance*>(boundSelf));
        std::vector<double> expected = row.bound;
        expected.insert(expected.end(), row.given.begin(), row.given.end());
        // Comparing whole lists checks the number of arguments along with their order; the sum
        // below would be the same in any order.
        EXPECT_EQ(g_seen.numbers, expected);
        EXPECT_EQ(f.Depth(), 4 + 16);
        double sum = 0;
        for (double d : expected) sum += d;
        EXPECT_EQ(f.PopValue().real, sum);
        EXPECT_EQ(f.Pop<int32_t>(), 99);
    }
}

// Keeps the object the hook made, so the test can check that the routine got that very object as
// self.
ZNObjectBase* g_wrapper = nullptr;
int WrapNumber(ScriptValue& out, const ScriptValue&) {
    g_wrapper = jstest::NewObject();
    out = jstest::Obj(g_wrapper);
    return ConversionStatus_Done;
}

TEST_F(CallTest, SelfValueIsConvertedToAnObject) {
    const ScriptValue function = NativeFunction(SumRoutine, 0);
    const JS_WrapperHook saved = JS_SetWrapperHook(JS_WrapNumber, WrapNumber);
    HandlerFrame f;
    f.PushValue(jstest::Num(42));
    f.PushValue(function);
    f.Call(DoCall, CallValueWord(0));
    // Put back straight after the call, ahead of the ASSERT, which would leave the test early and
    // skip it.
    JS_SetWrapperHook(JS_WrapNumber, saved);
    ASSERT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.self, reinterpret_cast<CInstance*>(g_wrapper));
    EXPECT_EQ(f.Depth(), 16);
    f.PopValue();

    // A pointer value is taken as the object itself.
    ZNObjectBase* object = jstest::NewObject();
    ScriptValue pointer;
    pointer.InitUnset();
    pointer.SetPtr(object);
    f.PushValue(pointer);
    f.PushValue(function);
    f.Call(DoCall, CallValueWord(0));
    EXPECT_EQ(g_seen.self, reinterpret_cast<CInstance*>(object));
    EXPECT_EQ(f.Depth(), 16);

    // Undefined has no object: the run ends.
    g_seen = Seen{};
    // A new frame, since the first still holds the last result and this call is meant to end its
    // run.
    HandlerFrame g;
    g.PushValue(jstest::Undef());
    g.PushValue(function);
    g.Call(DoCall, CallValueWord(0));
    EXPECT_EQ(g_seen.calls, 0);
    EXPECT_TRUE(FatalMentions("could not convert value of kind=5 to object"));
}

TEST_F(CallTest, InvalidFunctionValuesThrow) {
    struct Row {
        ScriptValue function;
        bool ignoreBadRefs;
        const char* thrown;  // null: nothing thrown
    };
    // Undefined has a message of its own, while a number and an object that is not a function
    // share the second one. The third row repeats the number with bad references ignored, where
    // nothing may be thrown.
    const Row rows[] = {
        {jstest::Undef(), false, "Invalid callv target"},
        {jstest::Num(5), false, "Invalid callv target #2"},
        {jstest::Num(5), true, nullptr},
        {jstest::Obj(jstest::NewObject()), false, "Invalid callv target #2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.thrown ? row.thrown : "ignored");
        g_fatal.clear();
        const bool saved = g_VMBadRefsIgnore;
        g_VMBadRefsIgnore = row.ignoreBadRefs;
        HandlerFrame f;
        f.PushValue(jstest::Num(0));
        f.PushValue(row.function);
        f.Call(DoCall, CallValueWord(0));
        // The setting is global, so it is restored before the checks and before the next row.
        g_VMBadRefsIgnore = saved;
        // Nothing catches here: the throw reaches the uncaught report.
        if (row.thrown) {
            EXPECT_TRUE(FatalMentions(row.thrown));
        } else {
            EXPECT_TRUE(g_fatal.empty());
        }
        // Thrown: the function value is popped. Ignored: undefined takes the
        // place of self and arguments, as a call's result.
        EXPECT_EQ(f.Depth(), 16);
        if (!row.thrown) {
            EXPECT_EQ(f.PopValue().Kind(), static_cast<uint32_t>(kKindUndefined));
        }
        EXPECT_EQ(g_seen.calls, 0);
        // A throw that nothing catches leaves exception state behind, which would carry over into
        // the next row.
        JS_ResetExceptionState();
    }
}

TEST_F(CallTest, IgnoredBadFunctionValueReplacesSelfAndArgumentsByUndefined) {
    const bool saved = g_VMBadRefsIgnore;
    g_VMBadRefsIgnore = true;
    jstest::Value kept;
    kept.v = jstest::Str("arg");
    ScriptValue copy;
    copy.InitUnset();
    copy.CopyFrom(kept.v);
    HandlerFrame f;
    f.Push<int32_t>(31);
    f.PushValue(jstest::Num(2));
    f.PushValue(copy);
    f.PushValue(jstest::Num(0));  // self
    f.PushValue(jstest::Num(5));  // not a function
    // The stack holds 4 + 4 * 16 = 68 bytes here. The four values are replaced by one undefined,
    // which leaves the marker directly under it.
    f.Call(DoCall, CallValueWord(2));
    g_VMBadRefsIgnore = saved;
    EXPECT_TRUE(g_fatal.empty());
    // Nobody was called to use the string argument, so the handler itself has to give up the
    // stack's reference.
    EXPECT_EQ(kept.v.str->refCount, 1);
    EXPECT_EQ(f.PopValue().Kind(), static_cast<uint32_t>(kKindUndefined));
    EXPECT_EQ(f.Pop<int32_t>(), 31);
}

TEST_F(CallTest, FunctionValueArgumentsBeyondTheStackAreAnError) {
    const ScriptValue function = NativeFunction(SumRoutine, 0);
    HandlerFrame f;
    f.PushValue(jstest::Num(0));
    f.PushValue(function);
    // The word states 3 arguments, but only self and the function are on the stack, so nothing
    // lies below them to pass.
    f.Call(DoCall, CallValueWord(3));
    EXPECT_TRUE(FatalMentions("DoCall :: 3 arguments"));
    EXPECT_EQ(g_seen.calls, 0);
    // Both values are still there, 2 * 16 bytes: the refused call popped neither the function nor
    // self.
    EXPECT_EQ(f.Depth(), 32);
}

}  // namespace vmcall
