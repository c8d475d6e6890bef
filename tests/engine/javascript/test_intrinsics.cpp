// The reserved built-ins bytecode calls: their registration, typeof, new,
// instanceof, delete, the literal makers, accessor pairs, script references
// and for-in iteration, with their exact error texts.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/javascript/Intrinsics.h"
#include "engine/javascript/TypeConversions.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"

namespace intrinsicstest {

using jstest::Num;
using jstest::Obj;
using jstest::Str;
using jstest::Value;

// Builds a value straight from its fields instead of through the setters, so a test can pass kinds
// that have no payload, or a kind number with no name such as 42. With the default bits of 0 the
// payload is zero, and the value owns nothing that would need freeing.
ScriptValue Raw(uint32_t kind, uint64_t bits = 0) {
    ScriptValue v;
    v.bits = bits;
    v.flags = 0;
    v.kind = kind;
    return v;
}

// What an intrinsic threw: the error's prototype and message.
struct Thrown {
    // Taken from the pending flag, while the two fields below come from the exception value
    // itself. They keep their defaults when that value is not an object, so a test should check
    // this flag as well as the text.
    bool pending = false;
    // Borrowed and meant for comparison by identity, for instance with TypeErrorPrototype. It is
    // read before the state is reset, and nothing here keeps it alive.
    ZNObjectBase* prototype = nullptr;
    std::string message;
};

// Fixture that runs the intrinsics as bytecode would: through a plain routine pointer with a
// result cell, self, other and an argument array. It keeps the argument array between calls and
// turns a thrown error into a Thrown that can be compared.
class IntrinsicsTest : public jstest::ObjectRuntimeTest {
protected:
    // The argument copies are released before the base class tears the runtime down, because they
    // may still refer to strings or arrays that belong to it.
    void TearDown() override {
        for (ScriptValue& v : m_args) v.Free();
        m_args.clear();
        jstest::ObjectRuntimeTest::TearDown();
    }

    // Calls the routine with copies of the values (released at tear-down, so
    // a routine that rewrites its arguments is seen) into result.
    void Call(BuiltinRoutine routine, ScriptValue& result, std::vector<ScriptValue> values,
              CInstance* self = nullptr, CInstance* other = nullptr) {
        // The previous call's arguments live until this point, so a test may inspect m_args after
        // one Call but must do so before the next.
        for (ScriptValue& v : m_args) v.Free();
        m_args.assign(values.size(), ScriptValue{});
        // Each argument gets a reference of its own through CopyFrom, while the entries of the
        // passed vector are plain copies that own nothing. The caller's value therefore has to
        // stay alive until this line has run.
        for (size_t i = 0; i < values.size(); ++i) m_args[i].CopyFrom(values[i]);
        // Starts the result from undefined, so a routine that writes nothing reads as undefined
        // and not as the last call's value. It comes after the arguments are copied, so an old
        // result may also be passed as an argument.
        result.Free();
        result.InitUnset();
        result.SetUndefined();
        // An empty list is passed as a count of 0 with a null array, so a routine has to check the
        // count before it reads an argument.
        routine(result, self, other, static_cast<int>(m_args.size()), m_args.empty() ? nullptr : m_args.data());
    }

    // Takes the pending exception (and the uncaught report it made) off the state.
    static Thrown TakeThrown() {
        Thrown t;
        t.pending = JS_ExceptionPending != 0;
        // Checks both the kind and the pointer, since an object value may hold no object. The text
        // is copied into the string here, because the reset below may release the error.
        if (JS_PendingException.Kind() == kKindObject && JS_PendingException.obj) {
            t.prototype = JS_PendingException.obj->prototype;
            t.message = jstest::GetText(JS_PendingException.obj, "message");
        }
        // Clearing the flag and the collected reports together lets a loop over cases start its
        // next turn without an error left from the last one.
        JS_ResetExceptionState();
        jstest::g_fatal.clear();
        return t;
    }

    // The own cell of a named property (null when absent).
    static const ScriptValue* OwnCell(ZNObjectBase* object, const char* name) {
        // The lookup can hand back a cell whose kind is unset. Such a cell counts as absent here,
        // so callers have to test for null alone.
        const ScriptValue* cell = object->FindSlotByName(name);
        return (cell && cell->Kind() != kKindUnset) ? cell : nullptr;
    }

    // Every name a for-in over the value lists (through the three for-in routines).
    std::vector<std::string> ForIn(const ScriptValue& subject) {
        std::vector<std::string> names;
        Value iterator;
        Call(JS_Intrinsic_ForInIterator, iterator, {subject});
        // Null and undefined make no iterator, which gives an empty list. The stepping routines
        // are not called then, because GetNext reports a fatal error when its argument is no
        // iterator.
        if (iterator.v.Kind() != kKindIterator) return names;
        Value next;
        // Limits the loop to 100 steps, so an iterator that fails to finish ends in a failed check
        // and not in a hang. An object with 100 or more names would trip this limit too.
        for (int guard = 0; guard < 100; ++guard) {
            Call(JS_Intrinsic_ForInIteratorGetNext, next, {iterator.v});
            // A name arrives as a string, so the first value of another kind ends the list.
            if (next.v.Kind() != kKindString) break;
            names.emplace_back(next.v.GetStringText() ? next.v.GetStringText() : "");
        }
        // Tells a normal end from the other ways out. After 100 steps the last value is still a
        // string, and a wrong kind would have stopped the loop early; both fail here.
        EXPECT_EQ(next.v.Kind(), kKindUndefined);
        Value none;
        Call(JS_Intrinsic_ForInIteratorDelete, none, {iterator.v});
        return names;
    }

    // Owned copies of the latest call's arguments. They are members rather than locals so that
    // what a routine did to its arguments can be checked afterwards, as the delete test does.
    std::vector<ScriptValue> m_args;
};

// ---------------------------------------------------------------------------
// Registration

TEST_F(IntrinsicsTest, RegistersTheReservedNamesInOrderWithTheirCounts) {
    // One expected table entry. The position in the array matters as much as the fields, because
    // the entries are compared index by index.
    struct Row {
        const char* name;
        int count;
        BuiltinRoutine routine;
    };
    // The count is the number stored at registration, not a limit on what a routine accepts. The
    // entry for new says 1, yet the tests below pass it a constructor and two more values, and the
    // literal makers say 0 while taking whole lists.
    const Row rows[] = {
        {"$PRINT", 1, JS_Intrinsic_Print},
        {"$FAIL", 1, JS_Intrinsic_Fail},
        {"$ERROR", 1, JS_Intrinsic_Fail},
        {"ERROR", 1, JS_Intrinsic_Fail},
        {"testFailed", 1, JS_Intrinsic_Fail},
        {"@@typeof@@", 1, JS_Intrinsic_TypeOf},
        {"@@new@@", 1, JS_Intrinsic_New},
        {"@@delete@@", 1, JS_Intrinsic_Delete},
        {"@@try_hook@@", 2, JS_TryHookRoutine},
        {"@@try_unhook@@", 0, JS_TryUnhookRoutine},
        {"@@throw@@", 1, JS_ThrowRoutine},
        {"@@finish_catch@@", 0, JS_FinishCatchRoutine},
        {"@@finish_finally@@", 0, JS_FinishFinallyRoutine},
        {"@@script_ref@@", 0, JS_Intrinsic_ScriptRef},
        {"@@instanceof@@", 2, JS_Intrinsic_InstanceOf},
        {"@@This@@", 0, JS_Intrinsic_This},
        {"@@Null@@", 0, JS_Intrinsic_Null},
        {"@@Other@@", 0, JS_Intrinsic_Other},
        {"@@GlobalScope@@", 0, JS_Intrinsic_GlobalScope},
        {"@@NewTSLArray@@", 0, JS_Intrinsic_NewTSLArray},
        {"@@NewArray@@", 0, JS_Intrinsic_NewArray},
        {"@@NewObject@@", 0, JS_Intrinsic_NewObject},
        {"@@NewProperty@@", 0, JS_Intrinsic_NewProperty},
        {"@@ForInIterator@@", 0, JS_Intrinsic_ForInIterator},
        {"@@ForInIteratorGetNext@@", 0, JS_Intrinsic_ForInIteratorGetNext},
        {"@@ForInIteratorDelete@@", 0, JS_Intrinsic_ForInIteratorDelete},
    };
    // Empties the table first, so that "abs" lands at index 0 whatever was registered before this
    // test.
    Function_FreeTable();
    Function_Add("abs", nullptr, 1);  // what came before keeps its index
    VM_RegisterIntrinsics();
    // This has to be an assertion that stops the test: with 26 rows the table must hold 27
    // entries, and the loop below would read past its end if it held fewer.
    ASSERT_EQ(g_BuiltinTable.count, 1 + static_cast<int>(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Skips "abs" at index 0, so row 0 is compared with entry 1, and row 5, the typeof entry,
        // with entry 6.
        const BuiltinEntry& e = g_BuiltinTable.entries[i + 1];
        EXPECT_STREQ(e.name, rows[i].name) << i;
        EXPECT_EQ(e.argCount, rows[i].count) << rows[i].name;
        EXPECT_EQ(e.routine, rows[i].routine) << rows[i].name;
    }
    Function_FreeTable();
}

// Every routine called with no arguments at all (and a null argument array)
// reads them as unset and stays within its storage.
TEST_F(IntrinsicsTest, ArgumentlessCallsReadMissingArgumentsAsUnset) {
    Function_FreeTable();
    VM_RegisterIntrinsics();
    // Copies the entries out before the table is freed, as the loop below still needs their
    // routine pointers. The names are not used after that.
    std::vector<BuiltinEntry> entries(g_BuiltinTable.entries, g_BuiltinTable.entries + g_BuiltinTable.count);
    Function_FreeTable();
    for (const BuiltinEntry& e : entries) {
        Value result;
        result.v.SetUndefined();
        // Calls the routine directly with null for self, other and the arguments. The point is
        // that the call returns; what it answers is not checked here.
        e.routine(result, nullptr, nullptr, 0, nullptr);
        // Several of these routines throw when their argument is missing. Resetting after each
        // call keeps one routine's exception from affecting the next.
        JS_ResetExceptionState();
    }
    jstest::g_fatal.clear();

    // The missing arguments' readings, where they show.
    Value result;
    Call(JS_Intrinsic_TypeOf, result, {});
    EXPECT_STREQ(result.v.GetStringText(), "undefined");
    Call(JS_Intrinsic_InstanceOf, result, {});
    // Taking the exception also clears it, which the next call relies on. With no arguments both
    // operands are missing, and the left one is reported.
    EXPECT_EQ(TakeThrown().message, "lhs of instanceof does not exist");
    Call(JS_Intrinsic_New, result, {});
    EXPECT_EQ(TakeThrown().message, "Trying to construct something which isn't an object");
    Call(JS_Intrinsic_ScriptRef, result, {});
    EXPECT_EQ(result.v.Kind(), kKindUndefined);
    Call(JS_Intrinsic_ForInIterator, result, {});
    EXPECT_EQ(result.v.Kind(), kKindUndefined);
    // The two errors above were already taken off the state, so this covers the script reference
    // and the for-in start: both answer undefined without throwing.
    EXPECT_FALSE(JS_ExceptionPending);
}

// ---------------------------------------------------------------------------
// Print and failures

TEST_F(IntrinsicsTest, PrintWritesTheTextAsItIsAndFailuresBecomeRuntimeErrors) {
    // Static because the hook is a lambda without captures and can reach no local variable. It
    // outlives the test, so it is cleared before use.
    static std::string printed;
    printed.clear();
    const DebugOutputHook old = DebugOutput_SetHook([](const char* text) { printed += text; });
    Value result;
    Value text;
    // The percent signs are deliberate. If the text were used as a format string, "%d" would be
    // replaced or would read a missing argument, and the output would differ.
    text.v.SetNewString("100% %d done");
    Call(JS_Intrinsic_Print, result, {text.v});
    // Puts the old hook back before the checks, so their outcome cannot leave this one installed.
    DebugOutput_SetHook(old);
    EXPECT_EQ(printed, "100% %d done");
    EXPECT_EQ(result.v.Kind(), kKindUndefined);

    Call(JS_Intrinsic_Fail, result, {text.v});
    ASSERT_FALSE(jstest::g_fatal.empty());
    // Looks for the text inside the report instead of comparing the whole, because the report may
    // wrap it in wording of its own.
    EXPECT_NE(jstest::g_fatal.back().find("100% %d done"), std::string::npos) << jstest::g_fatal.back();
}

// ---------------------------------------------------------------------------
// typeof

TEST_F(IntrinsicsTest, TypeofNamesEveryKind) {
    CScriptRef* function = jstest::NativeFunction(JS_EmptyFunction, 0);
    ASSERT_NE(function, nullptr);
    ZNObjectBase* plain = jstest::NewObject();
    Value array;
    JS_ArrayCreate(array.Raw(), 0);
    Value scriptArray;
    scriptArray.v.bits = 0;
    scriptArray.v.flags = 0;
    // The value is filled in by hand, and its address goes to the array's creation before the kind
    // is set. The kind is written last, once the pointer is in place.
    scriptArray.v.arr = ScriptArray_Create(&scriptArray.v);
    scriptArray.v.kind = kKindArray;
    Value text;
    text.v.SetNewString("x");

    struct Case {
        ScriptValue value;
        const char* expected;
    };
    // The answer follows the kind, not the payload: an object value with a null pointer is still
    // "object". The three numeric kinds share "number", undefined and unset share a name, null
    // gives "object", and the kinds with no script type, including the unused number 42, give
    // "[[unknown]]".
    const Case cases[] = {
        {Num(1.5), "number"},
        {Raw(kKindInt32, 7), "number"},
        {Raw(kKindInt64, 7), "number"},
        {text.v, "string"},
        {jstest::Bool(true), "boolean"},
        {Raw(kKindUndefined), "undefined"},
        {Raw(kKindUnset), "undefined"},
        {Raw(kKindNull), "object"},
        {Obj(function), "function"},
        {Obj(plain), "object"},
        {array.v, "object"},
        {Obj(nullptr), "object"},
        {scriptArray.v, "[[unknown]]"},
        {Raw(kKindPtr, 16), "[[unknown]]"},
        {Raw(kKindVec3), "[[unknown]]"},
        {Raw(kKindVec4), "[[unknown]]"},
        {Raw(kKindVec44), "[[unknown]]"},
        {Raw(kKindAccessor), "[[unknown]]"},
        {Raw(kKindIterator), "[[unknown]]"},
        {Raw(42), "[[unknown]]"},
    };
    for (const Case& c : cases) {
        Value result;
        Call(JS_Intrinsic_TypeOf, result, {c.value});
        ASSERT_EQ(result.v.Kind(), kKindString) << c.expected;
        EXPECT_STREQ(result.v.GetStringText(), c.expected) << "kind " << c.value.Kind();
    }
}

TEST_F(IntrinsicsTest, TypeofOfAnArgumentsObjectIsObject) {
    CScriptRef* callee = jstest::NativeFunction(JS_EmptyFunction, 0);
    ASSERT_NE(callee, nullptr);
    Value arguments;
    // The arguments object is built from a count and a pointer, so a single local value serves as
    // an array of one.
    ScriptValue one = Num(1);
    JS_CreateArguments(arguments.Raw(), callee, 1, &one);
    ASSERT_EQ(arguments.v.Kind(), kKindObject);
    Value result;
    Call(JS_Intrinsic_TypeOf, result, {arguments.v});
    EXPECT_STREQ(result.v.GetStringText(), "object");
}

// ---------------------------------------------------------------------------
// new

namespace {
// A routine is a plain function pointer with no context parameter, so what the constructor sees is
// recorded in file-level variables.
std::vector<double> g_constructArgs;
ZNObjectBase* g_constructSelf = nullptr;
void RecordingConstructor(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    g_constructSelf = JS_This(self);
    g_constructArgs.clear();
    // Reads the number field without looking at the kind, so the constructor suits calls that pass
    // real numbers and nothing else.
    for (int i = 0; i < argc; ++i) g_constructArgs.push_back(args[i].real);
    result.SetReal(99);
}
}  // namespace

TEST_F(IntrinsicsTest, NewRunsTheConstructHookWithTheArgumentsAfterTheConstructor) {
    CScriptRef* function = jstest::NativeFunction(JS_EmptyFunction, 0);
    ASSERT_NE(function, nullptr);
    function->constructHook = RecordingConstructor;
    Value result;
    // The constructor is argument 0 and is removed from the list. Three values go in, and the hook
    // sees a count of 2 with 3 and 4.
    Call(JS_Intrinsic_New, result, {Obj(function), Num(3), Num(4)});
    EXPECT_FALSE(JS_ExceptionPending);
    // The hook's self is the constructor function, not a new object, so making the instance is the
    // hook's own work.
    EXPECT_EQ(g_constructSelf, function);
    EXPECT_EQ(g_constructArgs, (std::vector<double>{3, 4}));
    EXPECT_EQ(result.v.Kind(), kKindReal);
    // The hook's 99 comes back unchanged although it is not an object: the result of the hook is
    // the result of new.
    EXPECT_EQ(result.v.real, 99);
}

TEST_F(IntrinsicsTest, NewReportsWhatCannotBeConstructed) {
    CScriptRef* noHook = jstest::NativeFunction(JS_EmptyFunction, 0);
    ASSERT_NE(noHook, nullptr);
    noHook->constructHook = nullptr;
    ZNObjectBase* plain = jstest::NewObject();
    struct Case {
        std::vector<ScriptValue> args;
        bool reference;
        const char* message;
    };
    // No argument and an unset argument are different cases. An empty list gives a TypeError about
    // a non-object, while one unset value gives a ReferenceError about a missing constructor. The
    // later rows go a step further each time: a value that is no object, an object that is no
    // function, and a function without a construct hook.
    const Case cases[] = {
        {{}, false, "Trying to construct something which isn't an object"},
        {{Raw(kKindUnset)}, true, "Trying to find a constructor which does not exist"},
        {{Num(1)}, false, "Trying to construct something which isn't an object"},
        {{Raw(kKindNull)}, false, "Trying to construct something which isn't an object"},
        {{Raw(kKindUndefined)}, false, "Trying to construct something which isn't an object"},
        {{Obj(plain)}, false, "Trying to construct something that isn't a function"},
        {{Obj(nullptr)}, false, "Trying to construct something that isn't a function"},
        {{Obj(noHook), Num(1)}, false, "Trying to construct something that does not have a constructor"},
    };
    for (const Case& c : cases) {
        Value result;
        Call(JS_Intrinsic_New, result, c.args);
        const Thrown t = TakeThrown();
        EXPECT_TRUE(t.pending) << c.message;
        EXPECT_EQ(t.message, c.message);
        EXPECT_EQ(t.prototype, c.reference ? ReferenceErrorPrototype : TypeErrorPrototype) << c.message;
    }
}

// ---------------------------------------------------------------------------
// instanceof

namespace {
int g_hasInstanceAnswer = 0;
// Ignores both operands and returns the number chosen by the test, so the mapping of answers can
// be checked apart from the prototype walk.
int AnsweringHasInstance(CScriptRef*, const ScriptValue&) { return g_hasInstanceAnswer; }
}  // namespace

TEST_F(IntrinsicsTest, InstanceofFollowsThePrototypeChain) {
    CScriptRef* function = jstest::NativeFunction(JS_EmptyFunction, 0);
    ASSERT_NE(function, nullptr);
    function->hasInstanceHook = JS_HasInstance;
    ZNObjectBase* prototype = jstest::NewObject();
    // Instances are matched against the object in this reserved slot, not against the function's
    // own prototype pointer. The slot is written directly, so the collector has to be told of the
    // new reference by the barrier that follows.
    function->reservedSlots[kReservedPrototypeSlot] = Obj(prototype);
    GC_WriteBarrier(function, prototype);
    ZNObjectBase* instance = jstest::NewObject();
    instance->prototype = prototype;
    ZNObjectBase* stranger = jstest::NewObject();

    Value result;
    // The operands arrive right-hand side first: this call means "instance instanceof function".
    // Swapping them would ask a plain object for its instances, which is an error.
    Call(JS_Intrinsic_InstanceOf, result, {Obj(function), Obj(instance)});
    EXPECT_EQ(result.v.Kind(), kKindBool);
    // A boolean keeps its value in the number field, as 1.0 or 0.0, so the kind has to be checked
    // separately.
    EXPECT_EQ(result.v.real, 1.0);
    Call(JS_Intrinsic_InstanceOf, result, {Obj(function), Obj(stranger)});
    EXPECT_EQ(result.v.Kind(), kKindBool);
    EXPECT_EQ(result.v.real, 0.0);
    Call(JS_Intrinsic_InstanceOf, result, {Obj(function), Num(5)});
    EXPECT_EQ(result.v.real, 0.0);
    EXPECT_FALSE(JS_ExceptionPending);
}

TEST_F(IntrinsicsTest, APrimitiveIsNoInstanceEvenOfAFunctionWithoutAPrototypeObject) {
    // A library function carries no prototype object: only an object on the
    // left makes that an error.
    CScriptRef* function = jstest::NativeFunction(JS_EmptyFunction, 0);
    ASSERT_NE(function, nullptr);
    ASSERT_EQ(function->hasInstanceHook, JS_HasInstance);
    // The test depends on this slot holding no object. If library functions gained a prototype
    // object, the error at the end could no longer occur.
    ASSERT_NE(function->reservedSlots[kReservedPrototypeSlot].Kind(), kKindObject);
    Value text;
    text.Raw() = Str("text");
    for (const ScriptValue& lhs : {Num(5), text.v, Raw(kKindBool, 0), Raw(kKindNull), Raw(kKindUndefined)}) {
        Value result;
        Call(JS_Intrinsic_InstanceOf, result, {Obj(function), lhs});
        // Taken before the checks, so a stray exception is named in the failure message and does
        // not carry over to the next operand.
        const Thrown t = TakeThrown();
        EXPECT_FALSE(t.pending) << lhs.Kind() << ": " << t.message;
        EXPECT_EQ(result.v.Kind(), kKindBool) << lhs.Kind();
        EXPECT_EQ(result.v.real, 0.0) << lhs.Kind();
    }
    Value result;
    // The same function with an object on the left has to walk the prototype chain, and without a
    // prototype object to look for that becomes a TypeError. The message speaks of the left-hand
    // side even so.
    Call(JS_Intrinsic_InstanceOf, result, {Obj(function), Obj(jstest::NewObject())});
    const Thrown t = TakeThrown();
    EXPECT_TRUE(t.pending);
    EXPECT_EQ(t.message, "Left-hand side of instanceof is not an object");
    EXPECT_EQ(t.prototype, TypeErrorPrototype);
}

TEST_F(IntrinsicsTest, InstanceofMapsTheHasInstanceAnswer) {
    CScriptRef* function = jstest::NativeFunction(JS_EmptyFunction, 0);
    ASSERT_NE(function, nullptr);
    function->hasInstanceHook = AnsweringHasInstance;
    // The three answers the hook can give: 0 is false, 1 is true, and 2 is false together with a
    // pending TypeError. The result is a boolean even when the exception is set.
    for (int answer : {0, 1, 2}) {
        g_hasInstanceAnswer = answer;
        Value result;
        Call(JS_Intrinsic_InstanceOf, result, {Obj(function), Num(1)});
        const Thrown t = TakeThrown();
        EXPECT_EQ(result.v.Kind(), kKindBool) << answer;
        EXPECT_EQ(result.v.real, answer == 1 ? 1.0 : 0.0) << answer;
        EXPECT_EQ(t.pending, answer == 2) << answer;
        if (answer == 2) {
            EXPECT_EQ(t.message, "Left-hand side of instanceof is not an object");
            EXPECT_EQ(t.prototype, TypeErrorPrototype);
        }
    }
}

TEST_F(IntrinsicsTest, InstanceofReportsItsOperandsInOrder) {
    CScriptRef* noHook = jstest::NativeFunction(JS_EmptyFunction, 0);
    ASSERT_NE(noHook, nullptr);
    noHook->hasInstanceHook = nullptr;
    ZNObjectBase* plain = jstest::NewObject();
    struct Case {
        std::vector<ScriptValue> args;  // right-hand side, left-hand side
        bool reference;
        const char* message;
    };
    // The rows follow the order of the checks: left side unset, right side unset, right side no
    // object, no function, and last a function without the hook. A single argument leaves the left
    // side missing, so it gives the same error as an unset one.
    const Case cases[] = {
        // The left-hand side is looked at first, whatever the right-hand side is.
        {{Num(1), Raw(kKindUnset)}, true, "lhs of instanceof does not exist"},
        {{Raw(kKindUnset), Raw(kKindUnset)}, true, "lhs of instanceof does not exist"},
        {{Raw(kKindUnset)}, true, "lhs of instanceof does not exist"},
        {{Raw(kKindUnset), Num(1)}, true, "rhs of instanceof does not exist"},
        {{Num(1), Num(1)}, false, "Trying to look for instances of something which isn't an object"},
        {{Raw(kKindNull), Num(1)}, false, "Trying to look for instances of something which isn't an object"},
        {{Obj(plain), Num(1)}, false, "Trying to find instances of something which isn't a function (2)"},
        {{Obj(noHook), Num(1)}, false, "Trying to find instances of something which isn't a function (1)"},
    };
    for (const Case& c : cases) {
        Value result;
        Call(JS_Intrinsic_InstanceOf, result, c.args);
        const Thrown t = TakeThrown();
        EXPECT_TRUE(t.pending) << c.message;
        EXPECT_EQ(t.message, c.message);
        EXPECT_EQ(t.prototype, c.reference ? ReferenceErrorPrototype : TypeErrorPrototype) << c.message;
    }
    // An object value without an object answers false, no error.
    Value result;
    // Differs from new, which rejects an object value with a null pointer as not a function.
    Call(JS_Intrinsic_InstanceOf, result, {Obj(nullptr), Num(1)});
    EXPECT_FALSE(JS_ExceptionPending);
    EXPECT_EQ(result.v.Kind(), kKindBool);
    EXPECT_EQ(result.v.real, 0.0);
}

// ---------------------------------------------------------------------------
// delete, the scope values

TEST_F(IntrinsicsTest, DeleteReleasesTheArgumentAndLeavesItUndefined) {
    Value text;
    text.v.SetNewString("held");
    // A borrowed pointer to the shared record, so the count can be read after the call. It stays
    // valid because the local value still holds its reference.
    SharedString* record = text.v.str;
    ASSERT_EQ(record->refCount, 1);
    Value result;
    Call(JS_Intrinsic_Delete, result, {text.v});
    // The count goes from 1 to 2 when Call copies the argument, and back to 1 when the routine
    // releases that copy.
    EXPECT_EQ(record->refCount, 1);  // the argument's reference is gone again
    // Leaving undefined behind matters: the fixture frees its arguments later, and a cell that
    // still named the string would drop the reference twice.
    EXPECT_EQ(m_args[0].Kind(), kKindUndefined);
    EXPECT_EQ(result.v.Kind(), kKindUndefined);
}

TEST_F(IntrinsicsTest, ThisOtherGlobalScopeAndNull) {
    ZNObjectBase* self = jstest::NewObject();
    ZNObjectBase* other = jstest::NewObject();
    Value result;
    // The two objects are passed as the instances the routine runs for, and must come back as the
    // same pointers, not as copies.
    Call(JS_Intrinsic_This, result, {}, JS_AsSelf(self), JS_AsSelf(other));
    EXPECT_EQ(result.v.Kind(), kKindObject);
    EXPECT_EQ(result.v.obj, self);
    Call(JS_Intrinsic_Other, result, {}, JS_AsSelf(self), JS_AsSelf(other));
    EXPECT_EQ(result.v.Kind(), kKindObject);
    EXPECT_EQ(result.v.obj, other);
    // Called without self or other, so the global object has to come from the runtime and not from
    // the call.
    Call(JS_Intrinsic_GlobalScope, result, {});
    EXPECT_EQ(result.v.Kind(), kKindObject);
    EXPECT_EQ(result.v.obj, m_global);
    Call(JS_Intrinsic_Null, result, {});
    EXPECT_EQ(result.v.Kind(), kKindNull);
}

// ---------------------------------------------------------------------------
// Literals

TEST_F(IntrinsicsTest, NewTSLArrayStoresEachArgumentAtItsIndex) {
    Value text;
    text.v.SetNewString("two");
    Value result;
    Call(JS_Intrinsic_NewTSLArray, result, {Num(1), text.v, Num(3)});
    ASSERT_EQ(result.v.Kind(), kKindArray);
    ASSERT_NE(result.v.arr, nullptr);
    ASSERT_EQ(result.v.arr->rowCount, 1);
    // A reference into the result's storage. It must not be used after the next Call, which frees
    // the result first.
    const ScriptArrayRow& row = result.v.arr->rows[0];
    ASSERT_EQ(row.length, 3);
    EXPECT_EQ(row.values[0].real, 1);
    EXPECT_STREQ(row.values[1].GetStringText(), "two");
    EXPECT_EQ(row.values[2].real, 3);
    Call(JS_Intrinsic_NewTSLArray, result, {});
    ASSERT_EQ(result.v.Kind(), kKindArray);
    // With no arguments the array has no row at all, rather than one row of length 0.
    EXPECT_EQ(result.v.arr->rowCount, 0);
}

TEST_F(IntrinsicsTest, NewArrayHoldsCopiesWithLiteralAttributes) {
    struct Case {
        int count;
        int64_t capacity;
    };
    // The store has room for at least 8 elements, or for the element count when that is larger: 0
    // and 3 elements give 8, and 12 give 12.
    for (const Case c : {Case{0, 8}, Case{3, 8}, Case{12, 12}}) {
        std::vector<ScriptValue> values;
        for (int i = 0; i < c.count; ++i) values.push_back(Num(i * 10));
        Value result;
        Call(JS_Intrinsic_NewArray, result, values);
        ASSERT_EQ(result.v.Kind(), kKindObject);
        ASSERT_TRUE(JS_HasClass(result.v.obj, "Array"));
        // The elements live in a separate store object, so the count and capacity are read there,
        // while "length" is read as a property of the array.
        ZNObjectBase* store = JS_ElementStoreOf(result.v.obj);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->slotCount, c.count);
        EXPECT_GE(store->capacity, c.capacity);
        EXPECT_EQ(jstest::GetNumber(result.v.obj, "length"), c.count);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(store->slots[i].real, i * 10);
            // Masks off the other flag bits, so the check covers the attributes alone.
            EXPECT_EQ(store->slots[i].flags & kAttrMask, kAttrAll);
        }
    }
}

TEST_F(IntrinsicsTest, NewObjectKeepsTheLastValueOfARepeatedName) {
    Value a, b, text;
    a.v.SetNewString("a");
    b.v.SetNewString("b");
    text.v.SetNewString("second");
    Value result;
    // The arguments are name and value in turn, stored from left to right: a = 1, b = 2, then a
    // again, which replaces the number with a string.
    Call(JS_Intrinsic_NewObject, result, {a.v, Num(1), b.v, Num(2), a.v, text.v});
    ASSERT_EQ(result.v.Kind(), kKindObject);
    ZNObjectBase* object = result.v.obj;
    EXPECT_EQ(object->prototype, JS_ObjectPrototype);
    EXPECT_EQ(jstest::GetText(object, "a"), "second");
    EXPECT_EQ(jstest::GetNumber(object, "b"), 2);
    for (const char* name : {"a", "b"}) {
        const ScriptValue* cell = OwnCell(object, name);
        ASSERT_NE(cell, nullptr) << name;
        // Writing a name a second time must leave its attributes as they were, so "a" has the same
        // ones as "b".
        EXPECT_EQ(cell->flags & kAttrMask, kAttrAll) << name;
    }
}

TEST_F(IntrinsicsTest, NewObjectNamesByTextAndPadsAnUnpairedName) {
    Value last;
    last.v.SetNewString("last");
    Value result;
    // Five values make two pairs and a name left over: 7 with 70, true with 1, and "last" with
    // nothing, which is stored as undefined. Names that are not strings are turned into their text
    // first.
    Call(JS_Intrinsic_NewObject, result, {Num(7), Num(70), jstest::Bool(true), Num(1), last.v});
    ASSERT_EQ(result.v.Kind(), kKindObject);
    EXPECT_FALSE(JS_ExceptionPending);
    EXPECT_EQ(jstest::GetNumber(result.v.obj, "7"), 70);
    EXPECT_EQ(jstest::GetNumber(result.v.obj, "true"), 1);
    EXPECT_EQ(jstest::GetText(result.v.obj, "last"), "<undefined>");
    // The text above could also come from a property that is missing. Finding the cell shows that
    // undefined was really stored.
    ASSERT_NE(OwnCell(result.v.obj, "last"), nullptr);
}

TEST_F(IntrinsicsTest, NewObjectHoldsObjectValuesAcrossACollection) {
    ZNObjectBase* inner = jstest::NewObject();
    Value key;
    key.v.SetNewString("inner");
    Value result;
    Call(JS_Intrinsic_NewObject, result, {key.v, Obj(inner)});
    ASSERT_EQ(result.v.Kind(), kKindObject);
    ZNObjectBase* outer = result.v.obj;
    // Makes the outer object reachable from the global object. The inner one has no such entry, so
    // its survival depends on the collector following the literal's own property.
    m_global->AddObject("keep", outer, 0);
    Collect();
    Value read;
    JS_Get(outer, read.Raw(), "inner");
    EXPECT_EQ(read.v.Kind(), kKindObject);
    EXPECT_EQ(read.v.obj, inner);
    // An object that is alive has an index of at least 0, and the collector's table holds that
    // same object there. Both parts are needed, since a negative index cannot be looked up.
    EXPECT_TRUE(inner->gcIndex >= 0 && GC_TableEntry(inner->gcIndex) == inner);
}

TEST_F(IntrinsicsTest, NewPropertyPairsGetterAndSetter) {
    CScriptRef* setter = jstest::NativeFunction(JS_EmptyFunction, 1);
    CScriptRef* getter = jstest::NativeFunction(JS_EmptyFunction, 0);
    ASSERT_TRUE(setter && getter);
    Value result;
    // The argument order is setter, then getter, but the pair stores the getter in slot 0 and the
    // setter in slot 1. Code that builds or reads a pair has to keep the two orders apart.
    Call(JS_Intrinsic_NewProperty, result, {Obj(setter), Obj(getter)});
    ASSERT_EQ(result.v.Kind(), kKindObject);
    ZNObjectBase* pair = result.v.obj;
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->objectKind, kObjectKindAccessor);
    ASSERT_GE(pair->ArrayLength(), 2);
    EXPECT_EQ(pair->slots[0].Kind(), kKindAccessor);
    EXPECT_EQ(pair->slots[0].obj, getter);
    EXPECT_EQ(pair->slots[1].Kind(), kKindAccessor);
    EXPECT_EQ(pair->slots[1].obj, setter);

    // A getter alone: the setter half stays absent.
    Call(JS_Intrinsic_NewProperty, result, {jstest::Undef(), Obj(getter)});
    ASSERT_EQ(result.v.Kind(), kKindObject);
    EXPECT_EQ(result.v.obj->slots[0].obj, getter);
    // The undefined argument is not stored as a value: the slot stays unset, which is how a
    // missing half is marked.
    EXPECT_EQ(result.v.obj->slots[1].Kind(), kKindUnset);
}

namespace {
void ReturnsFortyTwo(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(42); }
}  // namespace

TEST_F(IntrinsicsTest, APropertyMadeFromNewPropertyRunsItsGetter) {
    CScriptRef* getter = jstest::NativeFunction(ReturnsFortyTwo, 0);
    ASSERT_NE(getter, nullptr);
    Value pair;
    Call(JS_Intrinsic_NewProperty, pair, {jstest::Undef(), Obj(getter)});
    ASSERT_EQ(pair.v.Kind(), kKindObject);
    ZNObjectBase* object = jstest::NewObject();
    // The pair is stored like an ordinary value. Reading the property then runs the getter and
    // gives 42, not the pair object.
    jstest::PutCell(object, "answer", pair.v, kAttrAll);
    EXPECT_EQ(jstest::GetNumber(object, "answer"), 42);
}

// ---------------------------------------------------------------------------
// Script references

namespace {
// Its address alone is used: the lookup hands it out as the script pointer, and the test checks
// that the same pointer reaches the function object.
int g_scriptMarker = 0;
bool LookupScript(int32_t index, CScript** script, CCode** code, const char** name) {
    // Knows index 3 and nothing else. On failure the three outputs stay untouched, so a caller
    // must check the return value before using them.
    if (index != 3) return false;
    *script = reinterpret_cast<CScript*>(&g_scriptMarker);
    *code = nullptr;
    *name = "Three";
    return true;
}
}  // namespace

TEST_F(IntrinsicsTest, ScriptRefMakesTheScriptsFunctionObject) {
    JSScriptSource source;
    source.lookup = LookupScript;
    JS_SetScriptSource(source);
    Value result;
    // The argument is a call index, not a script index: the base is taken off first, so base + 3
    // reaches the lookup as 3.
    Call(JS_Intrinsic_ScriptRef, result, {Num(kCallIndexScriptBase + 3)});
    // Removes the source before the assertions, because a failing ASSERT leaves the test at once
    // and would keep it installed.
    JS_SetScriptSource(JSScriptSource{});
    ASSERT_EQ(result.v.Kind(), kKindObject);
    ASSERT_EQ(result.v.obj->objectKind, kObjectKindFunction);
    EXPECT_EQ(static_cast<CScriptRef*>(result.v.obj)->script, reinterpret_cast<CScript*>(&g_scriptMarker));

    JS_SetScriptSource(source);
    Call(JS_Intrinsic_ScriptRef, result, {Num(kCallIndexScriptBase + 4)});
    // Base + 4 becomes index 4, which the lookup refuses. An unknown script answers undefined.
    EXPECT_EQ(result.v.Kind(), kKindUndefined);
    JS_SetScriptSource(JSScriptSource{});
}

// ---------------------------------------------------------------------------
// For-in

TEST_F(IntrinsicsTest, ForInOverNullOrUndefinedMakesNoIterator) {
    // A loop over these values runs zero times and is not an error, unlike a loop over a number
    // that cannot be boxed, which throws.
    for (const ScriptValue& v : {Raw(kKindNull), Raw(kKindUndefined), Raw(kKindUnset)}) {
        Value result;
        Call(JS_Intrinsic_ForInIterator, result, {v});
        EXPECT_EQ(result.v.Kind(), kKindUndefined);
        EXPECT_FALSE(JS_ExceptionPending);
        EXPECT_TRUE(jstest::g_fatal.empty());
        // Ending a loop that never began does nothing.
        Call(JS_Intrinsic_ForInIteratorDelete, result, {jstest::Undef()});
        EXPECT_TRUE(jstest::g_fatal.empty());
    }
}

TEST_F(IntrinsicsTest, ForInListsOwnEnumerableNamesThenThePrototypes) {
    ZNObjectBase* base = jstest::NewObject();
    jstest::PutCell(base, "inherited", Num(1), kAttrAll);
    jstest::PutCell(base, "shadowed", Num(2), kAttrAll);
    // The names that must stay out are the two hidden ones and "[[Internal]]", which is dropped
    // for its bracketed name although its attributes are the enumerable ones.
    jstest::PutCell(base, "hiddenBase", Num(3), kAttrHidden);
    ZNObjectBase* object = jstest::NewObject();
    object->prototype = base;
    GC_WriteBarrier(object, base);
    jstest::PutCell(object, "first", Num(4), kAttrAll);
    jstest::PutCell(object, "shadowed", Num(5), kAttrAll);
    jstest::PutCell(object, "quiet", Num(6), kAttrHidden);
    jstest::PutCell(object, "[[Internal]]", Num(7), kAttrAll);
    const std::vector<std::string> names = ForIn(Obj(object));
    // Own names in the slot map's order, then what the prototype adds.
    ASSERT_EQ(names.size(), 3u);
    // The first two names are compared as a set, because the slot map does not promise their
    // order. "shadowed" exists on both objects but is listed once, as an own name.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.begin() + 2), (std::set<std::string>{"first", "shadowed"}));
    EXPECT_EQ(names[2], "inherited");
}

namespace {
// The visitor is a plain function, so the iterator has to be reachable from a file-level variable.
// This is a bare copy that holds no reference of its own.
ScriptValue g_liveIterator;
void VisitLibraryAndIterator(GCObjectVisitor visit, void* context) {
    // The visitor set by the test replaces the fixture's, so the library objects have to be
    // visited here as well or the collection could take them.
    jstest::VisitLibraryObjects(visit, context);
    JS_VisitForInIteratorObjects(g_liveIterator, visit, context);
}
}  // namespace

TEST_F(IntrinsicsTest, AnIteratorsObjectsSurviveACollectionWhenItsHolderVisitsThem) {
    ZNObjectBase* base = jstest::NewObject();
    jstest::PutCell(base, "fromBase", Num(1), kAttrAll);
    Value key;
    key.v.SetNewString("own");
    Value literal;
    Call(JS_Intrinsic_NewObject, literal, {key.v, Num(2)});
    ASSERT_EQ(literal.v.Kind(), kKindObject);
    ZNObjectBase* object = literal.v.obj;
    object->prototype = base;
    GC_WriteBarrier(object, base);

    Value iterator;
    Call(JS_Intrinsic_ForInIterator, iterator, {literal.v});
    ASSERT_EQ(iterator.v.Kind(), kKindIterator);
    Value name;
    // Takes one name before the collection, so the iterator is part way through and still has to
    // move on to the prototype afterwards.
    Call(JS_Intrinsic_ForInIteratorGetNext, name, {iterator.v});
    EXPECT_STREQ(name.v.GetStringText(), "own");

    // Only the iterator holds the literal now (and through it the base).
    g_liveIterator = iterator.v;
    GCDataStructureRoots roots;
    roots.objects = VisitLibraryAndIterator;
    GC_SetDataStructureRoots(roots);
    Collect();
    EXPECT_TRUE(object->gcIndex >= 0 && GC_TableEntry(object->gcIndex) == object);
    EXPECT_TRUE(base->gcIndex >= 0 && GC_TableEntry(base->gcIndex) == base);

    // Shows that the iterator is still usable: the own names are used up, and the next step reads
    // the base object.
    Call(JS_Intrinsic_ForInIteratorGetNext, name, {iterator.v});
    EXPECT_STREQ(name.v.GetStringText(), "fromBase");
    std::vector<ZNObjectBase*> visited;
    JS_VisitForInIteratorObjects(
        iterator.v, [](ZNObjectBase* o, void* c) { static_cast<std::vector<ZNObjectBase*>*>(c)->push_back(o); },
        &visited);
    // The visitor is given the object being listed and then its prototype, even though the
    // iterator has already moved on to the prototype.
    EXPECT_EQ(visited, (std::vector<ZNObjectBase*>{object, base}));
    Value none;
    Call(JS_Intrinsic_ForInIteratorDelete, none, {iterator.v});
    // The iterator is deleted, so the variable must stop naming it before another collection
    // visits it. It is reset and not freed, because the copy owned nothing.
    g_liveIterator.InitUnset();
}

// The runtime roots every iterator that exists: no holder has to visit it.
// A copy of an iterator value used after its delete reads as finished.
TEST_F(IntrinsicsTest, LiveIteratorsAreRootsAndADeletedOneIsIgnored) {
    Value key;
    key.v.SetNewString("own");
    Value literal;
    Call(JS_Intrinsic_NewObject, literal, {key.v, Num(2)});
    ASSERT_EQ(literal.v.Kind(), kKindObject);
    ZNObjectBase* object = literal.v.obj;
    Value iterator;
    Call(JS_Intrinsic_ForInIterator, iterator, {literal.v});
    ASSERT_EQ(iterator.v.Kind(), kKindIterator);
    // No visitor for the iterator is installed in this test, so what the iterator needs has to be
    // kept alive by the runtime itself.
    Collect();
    EXPECT_TRUE(object->gcIndex >= 0 && GC_TableEntry(object->gcIndex) == object);
    Value name;
    Call(JS_Intrinsic_ForInIteratorGetNext, name, {iterator.v});
    EXPECT_STREQ(name.v.GetStringText(), "own");

    // A plain copy of the fields, taken before the delete. It goes on naming the same iterator
    // afterwards, like a stale value left on the bytecode stack.
    const ScriptValue copy = iterator.v;
    Value none;
    Call(JS_Intrinsic_ForInIteratorDelete, none, {iterator.v});
    Call(JS_Intrinsic_ForInIteratorDelete, none, {copy});  // no second delete
    Call(JS_Intrinsic_ForInIteratorGetNext, name, {copy});
    // The stale copy still has the iterator kind, so the step accepts it and answers undefined,
    // which a loop reads as its normal end.
    EXPECT_EQ(name.v.Kind(), kKindUndefined);
}

TEST_F(IntrinsicsTest, ForInOverAnArrayListsItsIndices) {
    Value array;
    Call(JS_Intrinsic_NewArray, array, {Num(5), Num(6)});
    ASSERT_EQ(array.v.Kind(), kKindObject);
    // The element indices come as text and in rising order. "length" is a property of the array
    // too, but it is not listed.
    EXPECT_EQ(ForIn(array.v), (std::vector<std::string>{"0", "1"}));
}

namespace {
ZNObjectBase* g_numberPrototype = nullptr;
// Ignores the number and returns an empty object with the test's prototype, so the names a loop
// finds can come from that prototype alone.
int BoxNumber(ScriptValue& out, const ScriptValue&) {
    ZNObjectBase* box = jstest::NewObject();
    // Failure is reported through the status. The output value is left unwritten then.
    if (!box) return ConversionStatus_Failed;
    box->prototype = g_numberPrototype;
    GC_WriteBarrier(box, g_numberPrototype);
    out = Obj(box);
    return ConversionStatus_Done;
}
}  // namespace

TEST_F(IntrinsicsTest, ForInOverANumberListsTheBoxedObjectsNames) {
    g_numberPrototype = jstest::NewObject();
    // The file-level pointer is not something the collector knows about. An entry in the global
    // object keeps the prototype alive while the boxes are made.
    m_global->AddObject("NumberPrototypeForTest", g_numberPrototype, 0);
    jstest::PutCell(g_numberPrototype, "fromNumber", Num(1), kAttrAll);
    jstest::PutCell(g_numberPrototype, "toFixedLike", Num(2), kAttrHidden);
    // Setting a hook returns the one it replaces. It is put back before the checks, so other tests
    // convert numbers as before.
    const JS_WrapperHook old = JS_SetWrapperHook(JS_WrapNumber, BoxNumber);
    const std::vector<std::string> names = ForIn(Num(12));
    JS_SetWrapperHook(JS_WrapNumber, old);
    EXPECT_EQ(names, (std::vector<std::string>{"fromNumber"}));
    EXPECT_FALSE(JS_ExceptionPending);
}

TEST_F(IntrinsicsTest, ForInOverAValueWithoutAnObjectThrows) {
    // No Number wrapper installed here: the conversion fails.
    const JS_WrapperHook old = JS_SetWrapperHook(JS_WrapNumber, nullptr);
    Value result;
    Call(JS_Intrinsic_ForInIterator, result, {Num(1)});
    JS_SetWrapperHook(JS_WrapNumber, old);
    const Thrown t = TakeThrown();
    EXPECT_TRUE(t.pending);
    EXPECT_EQ(t.message, "Cannot convert argument of for-in loop to an object");
    EXPECT_EQ(t.prototype, TypeErrorPrototype);
    EXPECT_NE(result.v.Kind(), kKindIterator);
}

TEST_F(IntrinsicsTest, ForInStepsWithoutAnIteratorStopWithTheInbalanceError) {
    const std::string expected =
        "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point";
    struct Case {
        BuiltinRoutine routine;
        ScriptValue top;
    };
    // Undefined is an error for GetNext but is not listed for Delete, which accepts it because a
    // loop over null or undefined leaves just that behind. Null gets no such treatment and is an
    // error for Delete.
    const Case cases[] = {
        {JS_Intrinsic_ForInIteratorGetNext, Num(3)},
        {JS_Intrinsic_ForInIteratorGetNext, Raw(kKindUndefined)},
        {JS_Intrinsic_ForInIteratorDelete, Num(3)},
        {JS_Intrinsic_ForInIteratorDelete, Raw(kKindNull)},
    };
    for (const Case& c : cases) {
        jstest::g_fatal.clear();
        Value result;
        Call(c.routine, result, {c.top});
        // Exactly one report is expected for a bad step. The list is emptied at the top of the
        // loop, so the count belongs to this case alone.
        ASSERT_EQ(jstest::g_fatal.size(), 1u);
        EXPECT_NE(jstest::g_fatal[0].find(expected), std::string::npos) << jstest::g_fatal[0];
    }
    jstest::g_fatal.clear();
}

}  // namespace intrinsicstest
