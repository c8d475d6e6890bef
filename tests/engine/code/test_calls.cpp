// Calls by index, extension calls, the stack-trace chain with
// debug_get_callstack, and the variable read that reports its failure.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/code/ScriptArguments.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace calls {

// Runs calls through CallBuiltinByIndex, CallScriptByIndex and CallExtensionFunction and compares
// how they pass arguments, prepare the result and report bad indices. The called routines are
// plain functions, so they record what they saw in g_seen, g_script and g_ext, which tests reset
// before use. Errors that would be fatal are collected as text in fatalErrors, and the test
// carries on after them. The stack-trace chain hangs from a head cell inside the fixture, so a
// test starts with an empty chain of its own.
class CallsTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        // Saved before the next line replaces it, so that TearDown can put the former cell back.
        m_oldCell = g_StackTraceCell;
        StackTrace_SetHeadCell(&m_head);
        Function_FreeTable();
    }
    void TearDown() override {
        // Tests install script tables that are local arrays; clearing the table keeps later calls
        // away from them.
        Calls_SetScriptTable(nullptr, 0);
        Function_FreeTable();
        // m_head goes away with the fixture, so the global must stop pointing at it.
        StackTrace_SetHeadCell(m_oldCell);
        QuietErrorsTest::TearDown();
    }

    StackTraceRecord** m_oldCell = nullptr;
    StackTraceRecord* m_head = nullptr;
};

// ---------------------------------------------------------------------------
// Built-ins by index

struct BuiltinCallSeen {
    int calls = 0;
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    // Starts at -1 because 0 is a valid argument count and would not show that the call took
    // place.
    int argc = -1;
    uint32_t resultKindOnEntry = 0;
    std::string name;
    // Copying a ScriptValue this way takes no reference, so a string in here is usable only while
    // the test still holds the original.
    std::vector<ScriptValue> args;
    bool contiguous = false;
};
BuiltinCallSeen g_seen;

// Copies the name as text during the call, since g_CurrentBuiltinName goes back to its former
// value afterwards. The result is set to the argument count, which lets the caller check the way
// back too.
void RecordingBuiltin(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    ++g_seen.calls;
    g_seen.self = self;
    g_seen.other = other;
    g_seen.argc = argc;
    g_seen.resultKindOnEntry = result.kind;
    g_seen.name = g_CurrentBuiltinName;
    g_seen.args.assign(args, args + argc);
    result.SetReal(argc);
}

// Reads arguments through Arg_GetReal, so the values must sit next to each other in one array.
void SumBuiltin(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    double sum = 0;
    for (int i = 0; i < argc; ++i) sum += Arg_GetReal(args, i);
    result.SetReal(sum);
}

// Calls "picky" (index 0) with a string, from inside itself.
void OuterBuiltin(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue*) {
    ScriptValue text{};
    // A string where PickyBuiltin wants a number, which provokes the argument error on purpose.
    text.SetNewString("abc");
    ScriptValue* args[] = {&text};
    ScriptValue inner{};
    // Index 0 must be PickyBuiltin, so the test has to register it before this routine.
    CallBuiltinByIndex(self, other, inner, 1, 0, args);
    // The call took nothing over: the string still belongs to this function and is released here.
    text.Free();
    // Compares after the inner call has returned: 1 means the name was set back to this built-in,
    // 0 that the inner name was left behind.
    result.SetReal(g_CurrentBuiltinName == std::string("outer") ? 1 : 0);
}

// The read reports an error for a string argument, and the message takes its function name from
// g_CurrentBuiltinName.
void PickyBuiltin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(Arg_GetReal(args, 0));
}

TEST_F(CallsTest, BuiltinGetsTheArgumentsAsOneArrayAndAnUndefinedResult) {
    Function_Add("recording", RecordingBuiltin, -1);
    ScriptValue a{}, b{}, c{};
    a.SetReal(1.5);
    b.SetNewString("text");
    c.SetInt32(-3);
    ScriptValue* args[] = {&a, &b, &c};
    ScriptValue result{};
    result.SetNewString("previous");  // released before the call
    auto* self = reinterpret_cast<CInstance*>(0x1000);
    auto* other = reinterpret_cast<CInstance*>(0x2000);
    g_seen = BuiltinCallSeen{};
    // Kept as a pointer because the check after the call wants the very same pointer back, not
    // just equal text.
    const char* outerName = g_CurrentBuiltinName;

    ScriptValue& returned = CallBuiltinByIndex(self, other, result, 3, 0, args);

    // The returned reference is the caller's own result, so calls can be nested in expressions
    // without a copy.
    EXPECT_EQ(&returned, &result);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.self, self);
    EXPECT_EQ(g_seen.other, other);
    EXPECT_EQ(g_seen.argc, 3);
    // The earlier string has already been replaced by undefined when the routine starts, so a
    // built-in that sets nothing returns undefined.
    EXPECT_EQ(g_seen.resultKindOnEntry, static_cast<uint32_t>(kKindUndefined));
    EXPECT_EQ(g_seen.name, "recording");
    EXPECT_EQ(g_CurrentBuiltinName, outerName);  // restored after the call
    ASSERT_EQ(g_seen.args.size(), 3u);
    EXPECT_EQ(g_seen.args[0].real, 1.5);
    EXPECT_EQ(g_seen.args[1].str, b.str);  // the same record, no new reference
    EXPECT_EQ(b.str->refCount, 1);
    EXPECT_EQ(g_seen.args[2].i32, -3);
    EXPECT_EQ(result.real, 3);
    // Only b owns anything; the real and the integer need no release.
    b.Free();
}

TEST_F(CallsTest, LongArgumentListsReachTheBuiltinWhole) {
    Function_Add("sum", SumBuiltin, -1);
    // Sized once before addresses are taken. Growing the vector in the loop would move the values
    // and leave earlier pointers dangling.
    std::vector<ScriptValue> values(100);
    std::vector<ScriptValue*> pointers;
    for (int i = 0; i < 100; ++i) {
        values[i].SetReal(i);
        pointers.push_back(&values[i]);
    }
    ScriptValue result{};
    CallBuiltinByIndex(nullptr, nullptr, result, 100, 0, pointers.data());
    // 0 + 1 + ... + 99 is 99 * 100 / 2 = 4950. Losing just the last argument would give 4851.
    EXPECT_EQ(result.real, 4950);
}

// Reads its first four argument slots whatever argc says.
void FourSlotBuiltin(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_seen.argc = argc;
    // Reading four slots is valid only because the routine is registered with a count of 4 and the
    // call fills the slots that were not given.
    g_seen.args.assign(args, args + 4);
    result.SetReal(argc);
}

TEST_F(CallsTest, ArgumentsNotGivenReadAsUndefinedUpToTheRegisteredCount) {
    Function_Add("four", FourSlotBuiltin, 4);
    ScriptValue a{};
    a.SetReal(7);
    ScriptValue* args[] = {&a};
    // The pointer array holds one value in both rounds. With 0 given, that value must not be
    // passed on and slot 0 has to read as undefined.
    for (int given : {0, 1}) {
        g_seen = BuiltinCallSeen{};
        ScriptValue result{};
        CallBuiltinByIndex(nullptr, nullptr, result, given, 0, args);
        // Filling up the slots doesn't change argc, so a built-in can still tell how many
        // arguments the caller wrote.
        EXPECT_EQ(g_seen.argc, given);
        ASSERT_EQ(g_seen.args.size(), 4u);
        if (given == 1) {
            EXPECT_EQ(g_seen.args[0].real, 7);
        }
        // With one argument given, this checks slots 1, 2 and 3.
        for (int i = given; i < 4; ++i) {
            EXPECT_EQ(g_seen.args[i].Kind(), static_cast<uint32_t>(kKindUndefined)) << given << " " << i;
        }
    }
}

TEST_F(CallsTest, ArgumentErrorNamesTheInnermostBuiltin) {
    // The order matters: picky gets index 0, which OuterBuiltin calls, and outer gets index 1,
    // which is called below.
    Function_Add("picky", PickyBuiltin, 1);
    Function_Add("outer", OuterBuiltin, 0);
    ScriptValue result{};
    CallBuiltinByIndex(nullptr, nullptr, result, 0, 1, nullptr);
    ASSERT_EQ(fatalErrors.size(), 1u);
    // The message counts arguments from 1, so slot 0 appears as argument 1.
    EXPECT_EQ(fatalErrors[0], "picky argument 1 incorrect type (string) expecting a Number (ZNGR)");
    EXPECT_EQ(result.real, 1);  // the outer name was back in place after the inner call
}

TEST_F(CallsTest, BuiltinIndexOutsideTheTableIsAnErrorNotACall) {
    Function_Add("recording", RecordingBuiltin, 0);
    g_seen = BuiltinCallSeen{};
    // One function is registered, so 1 is the first index past the end.
    for (int index : {-1, 1, 500}) {
        fatalErrors.clear();
        ScriptValue result{};
        // A value from before the call, to show that a failed call still resets the result to
        // undefined.
        result.SetReal(9);
        CallBuiltinByIndex(nullptr, nullptr, result, 0, index, nullptr);
        EXPECT_EQ(result.Kind(), static_cast<uint32_t>(kKindUndefined));
        ASSERT_EQ(fatalErrors.size(), 1u);
        EXPECT_EQ(fatalErrors[0], "CallBuiltinByIndex: built-in function index " + std::to_string(index) +
                                   " does not exist (1 registered)");
    }
    EXPECT_EQ(g_seen.calls, 0);

    // An entry without a routine can be registered. Calling it is a different error, which can
    // give the name because the index itself is valid.
    Function_Add("empty", nullptr, 0);
    fatalErrors.clear();
    ScriptValue result{};
    CallBuiltinByIndex(nullptr, nullptr, result, 0, 1, nullptr);
    ASSERT_EQ(fatalErrors.size(), 1u);
    EXPECT_EQ(fatalErrors[0], "CallBuiltinByIndex: built-in function empty has no routine");
}

// ---------------------------------------------------------------------------
// Scripts by index

struct ScriptCallSeen {
    int calls = 0;
    int argc = -1;
    // Holds the pointer and not a copy, so a test can check that the script got the caller's own
    // array.
    ScriptValue** args = nullptr;
    uint32_t resultKindOnEntry = 0;
    // Starts at -1 so that the expected 0 can only come from the call.
    double resultOnEntry = -1;
    CInstance* self = nullptr;
    ScriptArgumentFrame frame;  // what the argument variables saw during the call
};
ScriptCallSeen g_script;

ScriptValue* ScriptReturningSeven(CInstance* self, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    ++g_script.calls;
    g_script.argc = argc;
    g_script.args = args;
    g_script.resultKindOnEntry = result->kind;
    g_script.resultOnEntry = result->real;
    g_script.self = self;
    // A copy taken while the script runs, because the frame in g_ScriptArguments is the caller's
    // again once the call returns.
    g_script.frame = g_ScriptArguments;
    result->SetReal(7);
    return result;
}

TEST_F(CallsTest, ScriptCallPassesArgumentsThroughAndStartsFromRealZero) {
    // The script sits at index 1 behind an empty slot, so a call that ignored the index would not
    // reach it.
    const ScriptFunction table[] = {nullptr, ScriptReturningSeven};
    Calls_SetScriptTable(table, 2);
    ScriptValue a{};
    a.SetReal(4);
    ScriptValue* args[] = {&a};
    ScriptValue result{};
    // An integer 99 as the old content: the script must see real 0 instead, so neither kind nor
    // value may leak through.
    result.SetInt32(99);
    result.flags = 0x40;
    g_script = ScriptCallSeen{};
    auto* self = reinterpret_cast<CInstance*>(0x10);

    CallScriptByIndex(self, nullptr, result, 1, 1, args);

    EXPECT_EQ(g_script.calls, 1);
    EXPECT_EQ(g_script.argc, 1);
    EXPECT_EQ(g_script.args, args);  // the caller's pointer array itself
    EXPECT_EQ(g_script.resultKindOnEntry, static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(g_script.resultOnEntry, 0);
    EXPECT_EQ(g_script.self, self);
    EXPECT_EQ(g_script.frame.count, 1);
    // The argument frame refers to the caller's value itself, so its address equals that of a.
    EXPECT_EQ(g_script.frame.At(0), &a);
    EXPECT_EQ(g_ScriptArguments.count, 0) << "the caller's frame comes back";
    EXPECT_EQ(result.real, 7);
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(CallsTest, ScriptWithoutCompiledCodeGivesRealZero) {
    const ScriptFunction table[] = {nullptr, ScriptReturningSeven};
    Calls_SetScriptTable(table, 2);
    ScriptValue result{};
    result.SetInt32(99);
    result.flags = 0x40;
    g_script = ScriptCallSeen{};
    // Index 0 is inside the table but holds null. Nothing runs and no error is raised, whereas a
    // built-in without a routine is reported as an error.
    CallScriptByIndex(nullptr, nullptr, result, 0, 0, nullptr);
    EXPECT_EQ(g_script.calls, 0);
    EXPECT_EQ(result.Kind(), static_cast<uint32_t>(kKindReal));
    EXPECT_EQ(result.real, 0);
    EXPECT_EQ(result.flags, 0x40u);  // flags are left as they were
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(CallsTest, ScriptIndexOutsideTheTableIsAnErrorAndGivesRealZero) {
    const ScriptFunction table[] = {ScriptReturningSeven};
    Calls_SetScriptTable(table, 1);
    g_script = ScriptCallSeen{};
    // The table has one script, so index 1 is already outside it.
    for (int index : {-1, 1, 100000}) {
        fatalErrors.clear();
        ScriptValue result{};
        result.SetInt32(5);
        CallScriptByIndex(nullptr, nullptr, result, 0, index, nullptr);
        // A failed script call leaves real 0, where a failed built-in call leaves undefined.
        EXPECT_EQ(result.Kind(), static_cast<uint32_t>(kKindReal));
        EXPECT_EQ(result.real, 0);
        ASSERT_EQ(fatalErrors.size(), 1u);
        EXPECT_EQ(fatalErrors[0], "CallScriptByIndex: script index " + std::to_string(index) + " does not exist (1 scripts)");
    }
    EXPECT_EQ(g_script.calls, 0);
}

// ---------------------------------------------------------------------------
// Extension functions

struct ExtensionSeen {
    int calls = 0;
    int32_t number = -99;
    int argc = -1;
    int32_t refCountDuringCall = 0;
    const ScriptValue* arrayOwner = nullptr;
    ScriptValue* copies = nullptr;
};
ExtensionSeen g_ext;

// Expects a string first and an array second, as it reads the reference count and the owner
// straight from those members. They have to be noted here because the copies exist only during the
// call.
bool RecordingDispatch(int32_t number, int argc, ScriptValue* args, ScriptValue& result) {
    ++g_ext.calls;
    g_ext.number = number;
    g_ext.argc = argc;
    g_ext.refCountDuringCall = args[0].str->refCount;
    g_ext.arrayOwner = args[1].arr->owner;
    g_ext.copies = args;
    result.SetReal(number);
    return true;
}

TEST_F(CallsTest, ExtensionCallCopiesWithReferencesAndReleasesAfterwards) {
    ExtensionDispatchHook old = Calls_SetExtensionDispatch(RecordingDispatch);
    ScriptValue text{}, array{};
    text.SetNewString("ext");
    // Assembled by hand so that the array starts without an owner. The reference from creation
    // belongs to this value, and the Free at the end gives it up.
    array.kind = kKindArray;
    array.arr = ScriptArray_Create(nullptr);  // no owner yet: copying makes the source its owner
    ScriptValue* args[] = {&text, &array};
    ScriptValue result{};
    g_ext = ExtensionSeen{};

    CallExtensionFunction(nullptr, nullptr, result, 2, kCallIndexExtensionBase + 4, args);

    EXPECT_EQ(g_ext.calls, 1);
    // The dispatcher gets the number within the extension range: the base is subtracted, which
    // leaves 4.
    EXPECT_EQ(g_ext.number, 4);
    EXPECT_EQ(g_ext.argc, 2);
    // One reference is the caller's and one belongs to the copy that was passed.
    EXPECT_EQ(g_ext.refCountDuringCall, 2);
    // The owner is the caller's value and not the temporary copy, which is gone after the call.
    EXPECT_EQ(g_ext.arrayOwner, &array);
    EXPECT_EQ(text.str->refCount, 1);   // the copy's reference is gone again
    EXPECT_EQ(array.arr->refCount, 1);
    EXPECT_EQ(result.real, 4);
    text.Free();
    array.Free();
    // TearDown doesn't restore this hook, so the test must do it.
    Calls_SetExtensionDispatch(old);
}

TEST_F(CallsTest, ExtensionThatDoesNotExistLeavesTheResultUntouched) {
    ScriptValue text{};
    text.SetNewString("x");
    ScriptValue* args[] = {&text};
    ScriptValue result{};
    result.SetReal(12);
    CallExtensionFunction(nullptr, nullptr, result, 1, kCallIndexExtensionBase + 1, args);
    // The old 12 survives: this path prepares no result beforehand, unlike calls to built-ins and
    // scripts.
    EXPECT_EQ(result.real, 12);
    // No reference may be left behind when the call fails either.
    EXPECT_EQ(text.str->refCount, 1);
    text.Free();
}

// ---------------------------------------------------------------------------
// Stack trace and debug_get_callstack

std::vector<std::string> CallstackTexts(const ScriptValue& array) {
    std::vector<std::string> out;
    // Reads row 0 only, as the call stack is a one-dimensional array.
    const ScriptArrayRow& row = array.arr->rows[0];
    for (int i = 0; i < row.length; ++i) {
        const ScriptValue& e = row.values[i];
        // Elements that aren't strings are printed as "real" and a whole number, so the closing 0
        // of the list becomes "real 0".
        out.push_back(e.Kind() == kKindString ? e.GetStringText() : "real " + std::to_string(static_cast<int>(e.real)));
    }
    return out;
}

TEST_F(CallsTest, CallstackListsTheChainInnermostFirstWithOneBasedLines) {
    // The records are local variables linked into the chain, so they must be unlinked before the
    // test returns.
    StackTraceRecord outer, inner, builtin;
    StackTrace_Push(outer, "tsl_Script_A");
    // Lines are stored counting from 0 and listed counting from 1: 3 appears as 4, and 9 as 10.
    // The line is set after the push, as it changes while a function runs.
    outer.line = 3;
    StackTrace_Push(inner, "tsl_Script_B");
    inner.line = 9;
    ScriptValue result{};
    debug_get_callstack(result, nullptr, nullptr, 0, nullptr);
    ASSERT_EQ(result.Kind(), static_cast<uint32_t>(kKindArray));
    EXPECT_EQ(result.arr->rowCount, 1);
    // The new array is owned by the value it was returned in.
    EXPECT_EQ(result.arr->owner, &result);
    EXPECT_EQ(CallstackTexts(result), (std::vector<std::string>{"tsl_Script_B:10", "tsl_Script_A:4", "real 0"}));

    StackTrace_Push(builtin, "instance_create_depth");
    // A negative line stands for no line at all, so the entry is listed by name without a number.
    builtin.line = -1;
    debug_get_callstack(result, nullptr, nullptr, 0, nullptr);  // the old array is released first
    EXPECT_EQ(CallstackTexts(result),
              (std::vector<std::string>{"instance_create_depth", "tsl_Script_B:10", "tsl_Script_A:4", "real 0"}));
    result.Free();

    // Restoring a record makes the one before it the head again, so the chain has to be undone
    // from the innermost outwards.
    StackTrace_Restore(&builtin);
    StackTrace_Restore(&inner);
    EXPECT_EQ(StackTrace_Head(), &outer);
    StackTrace_Restore(&outer);
    EXPECT_EQ(StackTrace_Head(), nullptr);
}

TEST_F(CallsTest, CallstackOfAnEmptyOrMissingChainHoldsOnlyZero) {
    ScriptValue result{};
    debug_get_callstack(result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(CallstackTexts(result), (std::vector<std::string>{"real 0"}));

    // Now there is no cell at all, as opposed to a cell that holds an empty chain.
    StackTrace_SetHeadCell(nullptr);
    StackTraceRecord record;
    StackTrace_Push(record, "unlinked");  // no cell: nothing to link into
    EXPECT_EQ(record.previous, nullptr);
    debug_get_callstack(result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(CallstackTexts(result), (std::vector<std::string>{"real 0"}));
    // Restoring has to cope with the missing cell too, because callers pair it with the push
    // regardless.
    StackTrace_Restore(&record);
    result.Free();
}

TEST_F(CallsTest, CallstackIsCallableByIndex) {
    Function_Add("debug_get_callstack", debug_get_callstack, 0);
    int index = -1;
    ASSERT_TRUE(Function_FindIndex("debug_get_callstack", &index));
    StackTraceRecord record;
    StackTrace_Push(record, "tsl_Object_o_Boss_Step_0");
    record.line = 0;
    ScriptValue result{};
    CallBuiltinByIndex(nullptr, nullptr, result, 0, index, nullptr);
    EXPECT_EQ(CallstackTexts(result), (std::vector<std::string>{"tsl_Object_o_Boss_Step_0:1", "real 0"}));
    result.Free();
    StackTrace_Restore(&record);
}

// ---------------------------------------------------------------------------
// Variable read with its error

bool g_readSucceeds = false;
bool g_noInstance = false;
// Ignores which variable is asked for and writes the result only on success, so the test chooses
// the outcome through g_readSucceeds.
bool FakeRead(int32_t, int32_t, int32_t, ScriptValue& result) {
    if (g_readSucceeds) result.SetReal(5);
    return g_readSucceeds;
}
bool FakeNoInstance() { return g_noInstance; }
// The id that should replace -1, meaning the current instance, in the general error text.
int32_t FakeSelfId() { return 100123; }

class NamingServices final : public ErrorReportServices {
public:
    // Only index 12 has a name, so finding o_Enemy in a message shows that the object index was
    // passed through.
    const char* ObjectName(int32_t index) override { return index == 12 ? "o_Enemy" : "<undefined>"; }
};

TEST_F(CallsTest, VariableReadFailureSaysWhy) {
    Calls_SetVariableReadHooks({FakeRead, FakeNoInstance, FakeSelfId});
    NamingServices names;
    ErrorReportServices* oldServices = ErrorReport_SetServices(&names);
    ScriptValue result{};

    g_readSucceeds = true;
    EXPECT_TRUE(Variable_GetValue_OrError(-1, 100004, NoArrayIndex, result));
    EXPECT_EQ(result.real, 5);
    EXPECT_TRUE(fatalErrors.empty());

    g_readSucceeds = false;
    // Set by hand to what a failed array access leaves behind: a flag, then the indices 2 and 7,
    // then the limits 3 and 5.
    ArrayIndexFailure = {1, 2, 7, 3, 5};
    // The packed index is 2 * 32000 + 7 = 64007, which the message shows beside the separate
    // indices.
    EXPECT_FALSE(Variable_GetValue_OrError(-1, 100004, ArrayIndex_Pack(2, 7), result));
    // Cleared so that the following failures are reported with their own reasons and not as a
    // range error.
    ArrayIndexFailure = {0, 0, 0, 0, 0};
    g_noInstance = true;
    EXPECT_FALSE(Variable_GetValue_OrError(12, 100004, NoArrayIndex, result));
    g_noInstance = false;
    // With neither special reason present the general message is used. It names the instance by
    // its id, 100123, in place of -1, and NoArrayIndex prints as -2147483648.
    EXPECT_FALSE(Variable_GetValue_OrError(-1, 100004, NoArrayIndex, result));
    // Only -1 is translated to an id; -2 is printed as it was given.
    EXPECT_FALSE(Variable_GetValue_OrError(-2, 17, 3, result));

    const std::vector<std::string> expected = {
        "Variable Index [2,7] out of range [3,5] - -1.100004(100004,64007)",
        "Unable to find any instance for object index '12' name 'o_Enemy'",
        "Variable Get 100123 (100004, -2147483648)",
        "Variable Get -2 (17, 3)",
    };
    EXPECT_EQ(fatalErrors, expected);
    // The services object is a local variable, so the former one must be back before the test
    // returns.
    ErrorReport_SetServices(oldServices);
    Calls_SetVariableReadHooks({nullptr, nullptr, nullptr});
}

}  // namespace calls
