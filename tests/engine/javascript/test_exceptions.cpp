// Error types and the exception machinery: error objects and their
// prototypes and constructors, Error.prototype.toString, throws caught in
// the same frame, in a caller frame and across a native call's nested run,
// finally blocks, and the report of an exception nobody catches.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/code/ScriptValue.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/ExecContext.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/TypeConversions.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"
#include "tests/engine/javascript/StandInInterpreter.h"

namespace exceptions_test {

using jstest::g_fatal;
using jstest::Num;
using jstest::Obj;
using jstest::Str;
using jstest::Value;
namespace si = standin;

struct ErrorType {
    const char* name;
    BuiltinRoutine routine;
    ZNObjectBase** prototype;
    bool childOfError;
};
// The prototypes are held by the address of their variable, so a test reads the current object
// through it while it runs. Two tests pick rows by index, 2 for RangeError and 5 for TypeError, so
// the order of the rows matters.
const ErrorType kTypes[] = {
    {"Error", JS_Error, &ErrorPrototype, false},
    {"EvalError", JS_EvalError, &EvalErrorPrototype, true},
    {"RangeError", JS_RangeError, &RangeErrorPrototype, true},
    {"ReferenceError", JS_ReferenceError, &ReferenceErrorPrototype, true},
    {"SyntaxError", JS_SyntaxError, &SyntaxErrorPrototype, true},
    {"TypeError", JS_TypeError, &TypeErrorPrototype, true},
    {"URIError", JS_URIError, &URIErrorPrototype, true},
};

// The own cell of a property (value and attribute bits), unset when absent.
ScriptValue OwnCell(ZNObjectBase* object, const char* name) {
    ScriptValue out;
    // An absent property leaves the cell unset, which is how callers tell that it is missing. The
    // caller frees the cell.
    out.InitUnset();
    JS_GetOwnProperty(object, out, name);
    return out;
}
// Gives 0xFF for an absent property, which keeps it apart from a present one without attribute
// bits, whose result is 0.
uint32_t Attributes(ZNObjectBase* object, const char* name) {
    ScriptValue cell = OwnCell(object, name);
    const uint32_t attributes = cell.Kind() == kKindUnset ? 0xFFu : (cell.flags & kAttrMask);
    cell.Free();
    return attributes;
}

std::string TextOf(const ScriptValue& v) {
    // A null text reads as "", since a std::string must not be built from a null pointer.
    if (v.Kind() == kKindString) return v.GetStringText() ? v.GetStringText() : "";
    if (v.Kind() == kKindReal) {
        char buffer[64];
        // %g drops trailing zeros, so the number 5 gives "5", the form that the tests compare
        // with.
        std::snprintf(buffer, sizeof buffer, "%g", v.real);
        return buffer;
    }
    return "<kind " + std::to_string(v.Kind()) + ">";
}

// A native routine that calls its first argument (a function) with the
// second, as a library routine calls a callback; records what the call gave.
std::vector<int> g_callbackStatuses;
// Stays false when the native routine stops at its callback's throw, as it must.
bool g_continuedAfterThrow = false;
// Stands for a library routine with a callback: args[0] is the function and the remaining argc - 1
// values are passed to it.
void CallBack(ScriptValue& out, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    ScriptValue result;
    result.InitUnset();
    result.SetUndefined();
    const int status = JS_Call(JS_This(self), result, args[0], argc - 1, args + 1);
    g_callbackStatuses.push_back(status);
    // After a throw the routine has to return at once and leave its own result alone, because the
    // script goes on at its handler and not after this call.
    if (status == ConversionStatus_Thrown) {
        result.Free();
        return;
    }
    g_continuedAfterThrow = true;
    out.Assign(result);
    result.Free();
}

// Raises a TypeError from a native routine.
void ThrowsTypeError(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { JS_ThrowTypeError("from native"); }

class ExceptionsTest : public jstest::ObjectRuntimeTest {
protected:
    void SetUp() override {
        jstest::ObjectRuntimeTest::SetUp();
        // These globals outlive a single test, so values left by an earlier one would be counted
        // again.
        g_callbackStatuses.clear();
        g_continuedAfterThrow = false;
    }

    // A new error of the type through its constructor routine.
    static ZNObjectBase* MakeError(const ErrorType& type, ScriptValue* message) {
        ScriptValue out;
        out.InitUnset();
        out.SetUndefined();
        // A null message becomes an argument count of 0, which is not the same as passing
        // undefined: the constructors report an undefined argument as an error.
        type.routine(out, nullptr, nullptr, message ? 1 : 0, message);
        return out.Kind() == kKindObject ? out.obj : nullptr;
    }

    static std::string ErrorText(ZNObjectBase* error) {
        // Calls the toString routine directly with the error as self, so no property lookup or
        // interpreter run is involved.
        Value out;
        out.v.SetUndefined();
        JS_Error_toString(out, JS_AsSelf(error), JS_AsSelf(error), 0, nullptr);
        return TextOf(out.v);
    }

    // Runs code in a fresh run and gives the result.
    ScriptValue RunCode(CCode* code) {
        // The result starts as undefined, and the caller frees what comes back.
        ScriptValue result;
        result.InitUnset();
        result.SetUndefined();
        vm.Run(code, result, m_global);
        return result;
    }

    // The test framework makes a new fixture for each test, so the counters of runs and deliveries
    // start afresh every time.
    si::Interpreter vm;
};

// ---------------------------------------------------------------------------
// Error objects

TEST_F(ExceptionsTest, EveryTypeMakesErrorObjectsWithItsNameMessageAndPrototype) {
    for (const ErrorType& type : kTypes) {
        SCOPED_TRACE(type.name);
        ASSERT_NE(*type.prototype, nullptr);
        ScriptValue message = Str("x");
        ZNObjectBase* error = MakeError(type, &message);
        // The test lets go of its text before the error is read, so the error must keep the
        // message alive by itself.
        message.Free();
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(JS_HasClass(error, "Error"));
        EXPECT_EQ(error->prototype, *type.prototype);
        EXPECT_TRUE(error->IsExtensible());
        EXPECT_EQ(jstest::GetText(error, "message"), "x");
        EXPECT_EQ(jstest::GetText(error, "name"), type.name);
        EXPECT_EQ(jstest::GetText(error, "callstack"), "");
        // A mask of 0 means that the three properties can be neither changed, deleted nor listed.
        // A later test tries the first two.
        for (const char* name : {"message", "name", "callstack"}) EXPECT_EQ(Attributes(error, name), 0u) << name;

        // Reserved slot 0: an object whose "constructor" is the error.
        const ScriptValue& back = error->reservedSlots[kReservedPrototypeSlot];
        ASSERT_EQ(back.Kind(), kKindObject);
        EXPECT_EQ(back.flags & kAttrMask, kAttrHidden);
        ASSERT_NE(back.obj, nullptr);
        EXPECT_EQ(back.obj->prototype, JS_ObjectPrototype);
        Value constructor;
        JS_Get(back.obj, constructor.Raw(), "constructor");
        ASSERT_EQ(constructor.v.Kind(), kKindObject);
        // The link closes a circle: the error holds this object in its slot, and the object's
        // "constructor" leads back to the same error.
        EXPECT_EQ(constructor.v.obj, error);
    }
}

TEST_F(ExceptionsTest, PrototypesAndConstructorsAreLinkedAndOnTheGlobalObject) {
    for (const ErrorType& type : kTypes) {
        SCOPED_TRACE(type.name);
        ZNObjectBase* proto = *type.prototype;
        ASSERT_NE(proto, nullptr);
        // Prototypes have the class "[[Error]]" while instances have "Error".
        // Error.prototype.toString accepts the second alone, so it refuses the prototypes.
        EXPECT_TRUE(JS_HasClass(proto, "[[Error]]"));
        EXPECT_EQ(proto->prototype, type.childOfError ? ErrorPrototype : JS_ObjectPrototype);
        EXPECT_EQ(jstest::GetText(proto, "name"), type.name);
        EXPECT_EQ(jstest::GetText(proto, "message"), "");
        // Hidden properties stay out of enumerations but can still be changed and deleted, as a
        // later test does with name and message. The constructor link has no attribute bits at
        // all.
        EXPECT_EQ(Attributes(proto, "name"), kAttrHidden);
        EXPECT_EQ(Attributes(proto, "message"), kAttrHidden);
        EXPECT_EQ(Attributes(proto, "toString"), kAttrHidden);
        EXPECT_EQ(Attributes(proto, "constructor"), 0u);

        Value toString;
        JS_Get(proto, toString.Raw(), "toString");
        ASSERT_TRUE(JS_IsObjectOfKind(toString.v, kObjectKindFunction));
        EXPECT_EQ(static_cast<CScriptRef*>(toString.v.obj)->routine, JS_Error_toString);

        Value global;
        JS_Get(m_global, global.Raw(), type.name);
        ASSERT_TRUE(JS_IsObjectOfKind(global.v, kObjectKindFunction));
        EXPECT_EQ(Attributes(m_global, type.name), 0u);
        auto* ctor = static_cast<CScriptRef*>(global.v.obj);
        EXPECT_EQ(ctor->routine, type.routine);
        // Calling and constructing share one routine, which is why TypeError(x) without new makes
        // an error too.
        EXPECT_EQ(ctor->constructHook, type.routine);
        EXPECT_TRUE(JS_HasClass(ctor, "Function"));
        EXPECT_EQ(ctor->prototype, JS_FunctionPrototype);
        EXPECT_EQ(jstest::GetNumber(ctor, "length"), 0.0);
        ASSERT_EQ(ctor->reservedSlots[kReservedPrototypeSlot].Kind(), kKindObject);
        EXPECT_EQ(ctor->reservedSlots[kReservedPrototypeSlot].obj, proto);

        Value constructor;
        JS_Get(proto, constructor.Raw(), "constructor");
        ASSERT_EQ(constructor.v.Kind(), kKindObject);
        EXPECT_EQ(constructor.v.obj, ctor);
    }
    // Each prototype has its own toString function object.
    Value a, b;
    JS_Get(ErrorPrototype, a.Raw(), "toString");
    JS_Get(TypeErrorPrototype, b.Raw(), "toString");
    ASSERT_EQ(a.v.Kind(), kKindObject);
    ASSERT_EQ(b.v.Kind(), kKindObject);
    // A shared function object would let a property set on one prototype's toString show up on the
    // others.
    EXPECT_NE(a.v.obj, b.v.obj);
}

TEST_F(ExceptionsTest, ConstructingAndCallingGiveTheSameKindOfErrorAndInstanceofHolds) {
    Value global;
    JS_Get(m_global, global.Raw(), "TypeError");
    ASSERT_TRUE(JS_IsObjectOfKind(global.v, kObjectKindFunction));
    auto* ctor = static_cast<CScriptRef*>(global.v.obj);
    Value errorCtorValue;
    JS_Get(m_global, errorCtorValue.Raw(), "Error");
    ASSERT_TRUE(JS_IsObjectOfKind(errorCtorValue.v, kObjectKindFunction));
    auto* errorCtor = static_cast<CScriptRef*>(errorCtorValue.v.obj);

    // The first pass goes through the construct hook with the constructor as self, the second
    // through an ordinary call with the global object as this.
    for (bool construct : {true, false}) {
        SCOPED_TRACE(construct ? "new TypeError(x)" : "TypeError(x)");
        Value message;
        message.v = Str("x");
        Value made;
        made.v.SetUndefined();
        if (construct) ctor->constructHook(made, JS_AsSelf(ctor), nullptr, 1, &message.v);
        else JS_CallFunction(m_global, made, ctor, 1, &message.v);
        ASSERT_EQ(made.v.Kind(), kKindObject);
        EXPECT_TRUE(JS_HasClass(made.v.obj, "Error"));
        EXPECT_EQ(jstest::GetText(made.v.obj, "message"), "x");
        EXPECT_EQ(jstest::GetText(made.v.obj, "name"), "TypeError");
        EXPECT_EQ(jstest::GetText(made.v.obj, "callstack"), "");
        EXPECT_EQ(JS_HasInstance(ctor, made.v), 1);
        // The instance test follows the prototype chain: the error leads to TypeErrorPrototype and
        // from there to ErrorPrototype, so both constructors claim it.
        EXPECT_EQ(JS_HasInstance(errorCtor, made.v), 1);
    }
}

TEST_F(ExceptionsTest, MessageIsTheFirstArgumentsText) {
    struct Case {
        ScriptValue argument;
        int argc;
        const char* message;
    };
    Case cases[] = {
        {Num(42), 1, "42"},
        {Num(1.5), 1, "1.50"},  // the value runtime's own number text
        {Str("two"), 2, "two"},  // only the first argument is read
        {jstest::Undef(), 0, ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The 7 in second place would show in the message if the routine looked past the first
        // argument. In the last row the count is 0, so not even the first is to be read.
        ScriptValue args[2] = {c.argument, Num(7)};
        Value out;
        out.v.SetUndefined();
        JS_RangeError(out, nullptr, nullptr, c.argc, args);
        ASSERT_EQ(out.v.Kind(), kKindObject);
        EXPECT_EQ(jstest::GetText(out.v.obj, "message"), c.message);
        c.argument.Free();
    }
    // Numbers become text without an argument error, unlike the undefined value in the next test.
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(ExceptionsTest, AMessageOfAnotherKindIsAnArgumentTypeError) {
    ScriptValue argument = jstest::Undef();
    Value out;
    out.v.SetUndefined();
    // With a count of 1 the undefined value is a real argument and is reported. The same value
    // with a count of 0 gave an empty message above.
    JS_Error(out, nullptr, nullptr, 1, &argument);
    // Asserted first, because the next line reads element 0.
    ASSERT_FALSE(g_fatal.empty());
    EXPECT_NE(g_fatal[0].find("expecting a String (ZNGS)"), std::string::npos) << g_fatal[0];
}

TEST_F(ExceptionsTest, ErrorPropertiesAreFixedWhilePrototypePropertiesChange) {
    ScriptValue message = Str("m");
    // Row 5 is TypeError, which matches the TypeErrorPrototype used in the second half.
    ZNObjectBase* error = MakeError(kTypes[5], &message);
    message.Free();
    ASSERT_NE(error, nullptr);
    for (const char* name : {"message", "name", "callstack"}) {
        SCOPED_TRACE(name);
        // The text is kept from before the attempts, so the check holds for each of the three
        // names without listing their values.
        const std::string before = jstest::GetText(error, name);
        ScriptValue replacement = Str("changed");
        JS_PutProperty(error, replacement, name, false);
        replacement.Free();
        Value deleted;
        JS_OrdinaryDelete(error, deleted.Raw(), name, false);
        EXPECT_EQ(jstest::GetText(error, name), before);
    }
    for (const char* name : {"message", "name"}) {
        SCOPED_TRACE(name);
        ScriptValue replacement = Str("changed");
        JS_PutProperty(TypeErrorPrototype, replacement, name, false);
        replacement.Free();
        // The same write that left the error unchanged takes effect on the prototype, because its
        // name and message are hidden properties and not fixed ones.
        EXPECT_EQ(jstest::GetText(TypeErrorPrototype, name), "changed");
        Value deleted;
        JS_OrdinaryDelete(TypeErrorPrototype, deleted.Raw(), name, false);
        EXPECT_EQ(Attributes(TypeErrorPrototype, name), 0xFFu) << "deleted";
    }
}

// ---------------------------------------------------------------------------
// Error.prototype.toString

TEST_F(ExceptionsTest, ToStringJoinsNameAndMessage) {
    struct Case {
        const char* name;     // replaces the own "name" when not null
        const char* message;  // the error's message
        const char* text;
    };
    // The separator ": " appears when both parts have text. With an empty message the name stands
    // alone, with an empty name the message does, and with both empty the result is empty.
    const Case cases[] = {
        {nullptr, "r", "RangeError: r"},
        {nullptr, "", "RangeError"},
        {"", "only the message", "only the message"},
        {"", "", ""},
        {"Custom", "m", "Custom: m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ScriptValue message = Str(c.message);
        // Row 2 is RangeError, so a null name in the table stands for the text "RangeError".
        ZNObjectBase* error = MakeError(kTypes[2], &message);
        message.Free();
        ASSERT_NE(error, nullptr);
        // The name of a real error cannot be changed, so rows with a name of their own need
        // another object.
        if (c.name) {
            // A fresh error-class object whose name is an ordinary property.
            ZNObjectBase* custom = jstest::NewObject();
            // Without this class name toString would throw a TypeError instead of joining the two
            // texts.
            custom->className = "Error";
            ScriptValue n = Str(c.name), m = Str(c.message);
            jstest::PutCell(custom, "name", n, kAttrAll);
            jstest::PutCell(custom, "message", m, kAttrAll);
            n.Free();
            m.Free();
            error = custom;
        }
        EXPECT_EQ(ErrorText(error), c.text);
    }
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(ExceptionsTest, ToStringReadsAbsentPropertiesAsUndefined) {
    ZNObjectBase* bare = jstest::NewObject();
    bare->className = "Error";
    // Without a prototype nothing can be inherited, so both lookups end with undefined, which is
    // then used as text.
    bare->prototype = nullptr;
    EXPECT_EQ(ErrorText(bare), "undefined: undefined");
}

TEST_F(ExceptionsTest, ToStringOnAnObjectOfAnotherClassThrowsTypeError) {
    ZNObjectBase* plain = jstest::NewObject();
    // The prototype belongs here although it has a name and a message, since its class is
    // "[[Error]]" and not "Error".
    for (ZNObjectBase* self : {plain, TypeErrorPrototype}) {
        // The pass before leaves its exception pending, which would satisfy the checks even if
        // this call threw nothing.
        JS_ResetExceptionState();
        Value out;
        out.v.SetUndefined();
        JS_Error_toString(out, JS_AsSelf(self), JS_AsSelf(self), 0, nullptr);
        // The result keeps the undefined that was set before the call, so a refused call writes no
        // text.
        EXPECT_EQ(out.v.Kind(), kKindUndefined);
        EXPECT_EQ(JS_ExceptionPending, 1);
        ASSERT_EQ(JS_PendingException.Kind(), kKindObject);
        EXPECT_EQ(JS_PendingException.obj->prototype, TypeErrorPrototype);
        EXPECT_EQ(jstest::GetText(JS_PendingException.obj, "message"), "NoMessage");
    }
}

// ---------------------------------------------------------------------------
// Throw routines, outside any run

TEST_F(ExceptionsTest, ThrowRoutinesMakeTheirTypeAndReportWhenNothingCatches) {
    struct Case {
        void (*thrower)(const char*);
        ZNObjectBase** prototype;
        const char* report;
    };
    // Each report ends in two line breaks: one closes the line with type and message, the other
    // follows the error's empty callstack text. A value without a callstack property gets the
    // words NO CALLSTACK instead.
    const Case cases[] = {
        {JS_ThrowTypeError, &TypeErrorPrototype, "Unable to find a handler for exception TypeError: bad\n\n"},
        {JS_ThrowRangeError, &RangeErrorPrototype, "Unable to find a handler for exception RangeError: bad\n\n"},
        {JS_ThrowReferenceError, &ReferenceErrorPrototype,
         "Unable to find a handler for exception ReferenceError: bad\n\n"},
        {JS_ThrowSyntaxError, &SyntaxErrorPrototype, "Unable to find a handler for exception SyntaxError: bad\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        JS_ResetExceptionState();
        // Emptied so that the count of one report below belongs to this row.
        g_fatal.clear();
        c.thrower("bad");
        ASSERT_EQ(JS_PendingException.Kind(), kKindObject);
        EXPECT_EQ(JS_PendingException.obj->prototype, *c.prototype);
        EXPECT_EQ(jstest::GetText(JS_PendingException.obj, "message"), "bad");
        EXPECT_EQ(JS_ExceptionPending, 1);
        // Outside a run there are no frames to leave, so unwinding is already over while the
        // exception itself stays pending.
        EXPECT_EQ(JS_Unwinding, 0);
        ASSERT_EQ(g_fatal.size(), 1u);
        // The text is searched for and not compared whole, which allows for other text around it.
        EXPECT_NE(g_fatal[0].find(c.report), std::string::npos) << g_fatal[0];
    }
}

TEST_F(ExceptionsTest, ANewThrowReplacesThePendingValueAndHoldsItsOwnReference) {
    ScriptValue first = Str("first");
    JS_Throw(first);
    ScriptValue second = Str("second");
    JS_Throw(second);
    first.Free();
    second.Free();
    ASSERT_EQ(JS_PendingException.Kind(), kKindString);
    EXPECT_STREQ(JS_PendingException.GetStringText(), "second");
    // One reference is left after the test has freed its own, so the pending value holds exactly
    // one and lives on without the caller.
    EXPECT_EQ(JS_PendingException.str->refCount, 1);
}

// ---------------------------------------------------------------------------
// Handlers inside runs

TEST_F(ExceptionsTest, ACatchInTheSameFrameGetsTheValueOnTopOfTheStack) {
    // The 100 pushed before the try is gone when the catch block starts: a throw in the same frame
    // empties that frame's stack and then puts the thrown value on top, so the depth is 1.
    // Instructions 2 and 3 throw 5, instruction 4 is passed over, and the catch keeps the value in
    // a local so that it can be returned after FinishCatch.
    CCode* code = vm.MakeCode({
        si::PushNumber(100),  // 0: a value the try block leaves on the stack
        si::TryHook(5, -1),   // 1
        si::PushNumber(5),    // 2
        si::Throw(),          // 3
        si::PushNumber(-1),   // 4: skipped
        si::Do([](si::Run& r) {  // 5: the catch block
            EXPECT_EQ(r.Depth(), 1) << "the frame's stack holds only the thrown value";
            EXPECT_EQ(JS_ExceptionPending, 1);
            EXPECT_EQ(JS_Unwinding, 0);
        }),
        si::TryUnhook(),       // 6
        si::SetLocal("e"),     // 7
        si::FinishCatch(),     // 8
        si::PushLocal("e"),    // 9
        si::Return(),          // 10
    });
    ScriptValue result = RunCode(code);
    EXPECT_EQ(TextOf(result), "5");
    result.Free();
    EXPECT_EQ(vm.deliveries, 1);
    // FinishCatch has ended the exception, so neither the pending flag nor a handler context is
    // left for the next run.
    EXPECT_EQ(JS_ExceptionPending, 0);
    EXPECT_EQ(JS_Unwinding, 0);
    EXPECT_EQ(JS_HandlerContext, nullptr);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(ExceptionsTest, AThrowInACalledFrameReturnsToTheCallersCatch) {
    // The values 1 and 2 are left in the called frame on purpose. They must vanish with it and not
    // reach the caller's stack.
    CCode* inner = vm.MakeCode({
        si::PushNumber(1),
        si::PushNumber(2),
        si::PushString("deep"),
        si::Throw(),
        si::PushNumber(-1),
        si::Return(),
    });
    CScriptRef* innerFunction = vm.MakeFunction(inner);
    ASSERT_NE(innerFunction, nullptr);
    // Starts at -1, so the 0 expected at the end also proves that the catch block ran.
    int depthAtThrow = -1;
    // Here the 100 survives, unlike in the same-frame test, because it lies below the call in the
    // caller's part of the stack. The catch block therefore sees a depth of 2: the 100 and the
    // text "deep".
    CCode* outer = vm.MakeCode({
        si::PushNumber(100),           // 0: stays below the call
        si::TryHook(6, -1),            // 1
        si::PushObject(innerFunction), // 2
        si::PushUndefined(),           // 3
        si::Call(0),                   // 4
        si::PushNumber(-1),            // 5: skipped
        si::Do([&](si::Run& r) {       // 6
            depthAtThrow = r.context.callDepth;
            EXPECT_EQ(r.Depth(), 2) << "the value below the call and the thrown value";
        }),
        si::TryUnhook(),   // 7
        si::FinishCatch(), // 8
        si::Return(),      // 9
    });
    ScriptValue result = RunCode(outer);
    EXPECT_EQ(TextOf(result), "deep");
    result.Free();
    EXPECT_EQ(depthAtThrow, 0);
    // A script function called from a script runs as another frame of the same run, so no second
    // run is started.
    EXPECT_EQ(vm.runsStarted, 1);
    EXPECT_TRUE(g_fatal.empty());
}

// The throw crosses native code: the outer script calls CallBack, which starts a nested run
// through JS_Call. The nested run finds no handler of its own and ends, JS_Call returns the Thrown
// status, CallBack returns, and the outer script goes on at instruction 6.
TEST_F(ExceptionsTest, ACallbacksThrowEndsTheNestedRunAndIsCaughtOutside) {
    CCode* callback = vm.MakeCode({
        si::PushString("from callback"),
        si::Throw(),
        si::PushNumber(-1),
        si::Return(),
    });
    CScriptRef* callbackFunction = vm.MakeFunction(callback);
    ScriptValue native;
    native.InitUnset();
    JS_MakeNativeFunction(native, CallBack, 1);
    ASSERT_TRUE(JS_IsObjectOfKind(native, kObjectKindFunction));
    vm.Pin(native.obj);
    ZNObjectBase* nativeObject = native.obj;
    int handlerRuns = 0;
    CCode* outer = vm.MakeCode({
        si::TryHook(6, -1),              // 0
        si::PushObject(nativeObject),    // 1
        si::PushUndefined(),             // 2
        si::PushObject(callbackFunction),// 3
        si::Call(1),                     // 4
        si::Return(),                    // 5: skipped
        si::Do([&](si::Run&) {           // 6
            ++handlerRuns;
            // The handler belongs to the outer run, so by the time its catch block starts that run
            // must be the current one again.
            EXPECT_EQ(JS_HandlerContext, g_VMCurrentContext);
        }),
        si::TryUnhook(),   // 7
        si::FinishCatch(), // 8
        si::Return(),      // 9
    });
    ScriptValue result = RunCode(outer);
    EXPECT_EQ(TextOf(result), "from callback");
    result.Free();
    EXPECT_EQ(handlerRuns, 1);
    // One run is the outer script and the other is the callback's; just the second is ended by the
    // unwinding.
    EXPECT_EQ(vm.runsStarted, 2);
    EXPECT_EQ(vm.runsEndedByUnwinding, 1);
    ASSERT_EQ(g_callbackStatuses.size(), 1u);
    EXPECT_EQ(g_callbackStatuses[0], ConversionStatus_Thrown);
    EXPECT_FALSE(g_continuedAfterThrow);
    // Both contexts have been taken off, so nothing still points at a run that is over.
    EXPECT_EQ(g_VMCurrentContext, nullptr);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(ExceptionsTest, AForEachCallbacksThrowStopsTheLoopAndIsCaughtAroundTheCall) {
    ScriptValue array;
    array.InitUnset();
    JS_ArrayCreate(array, 3);
    ASSERT_EQ(array.Kind(), kKindObject);
    // Pinned before the run, because the callback forces a collection while the library loop is
    // still using the array.
    vm.Pin(array.obj);
    for (int i = 0; i < 3; ++i) {
        ScriptValue key = Num(i), value = Num(i + 1);
        // The elements are 1, 2 and 3, each one more than its index, so a recorded text names the
        // element and not the position.
        ASSERT_TRUE(JS_PutIndexed(array, key, value));
    }
    Value forEach;
    JS_Get(array.obj, forEach.Raw(), "forEach");
    ASSERT_TRUE(JS_IsObjectOfKind(forEach.v, kObjectKindFunction));

    std::vector<std::string> seen;
    CCode* callback = vm.MakeCode(
        {
            si::Do([&](si::Run& r) {
                seen.push_back(TextOf(r.Arg(0)));
                Collect();  // a collection in the middle of the library call
                if (r.Arg(0).Kind() == kKindReal && r.Arg(0).real == 2) {
                    // The throw comes from inside the callback on the second element. JS_Throw
                    // returns normally, so the local text can be freed before the step ends.
                    ScriptValue message = Str("stop at 2");
                    JS_Throw(message);
                    message.Free();
                }
            }),
            si::Return(),
        },
        1);
    CScriptRef* callbackFunction = vm.MakeFunction(callback);
    CCode* outer = vm.MakeCode({
        si::TryHook(6, -1),               // 0
        si::PushObject(forEach.v.obj),    // 1
        si::PushObject(array.obj),        // 2
        si::PushObject(callbackFunction), // 3
        si::Call(1),                      // 4
        si::Return(),                     // 5: skipped
        si::TryUnhook(),                  // 6
        si::FinishCatch(),                // 7
        si::Return(),                     // 8
    });
    ScriptValue result = RunCode(outer);
    EXPECT_EQ(TextOf(result), "stop at 2");
    result.Free();
    // The missing "3" shows that forEach stopped at the throw and did not go on to the last
    // element.
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(vm.runsEndedByUnwinding, 1);
    EXPECT_EQ(JS_ExceptionPending, 0);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(ExceptionsTest, ANativeRoutinesThrowIsCaughtByTheScriptThatCalledIt) {
    ScriptValue native;
    native.InitUnset();
    // Here the native routine throws by itself without a nested run. JS_ThrowTypeError returns to
    // it, it returns to the interpreter, and the script then goes on at its catch block instead of
    // after the call.
    JS_MakeNativeFunction(native, ThrowsTypeError, 0);
    ASSERT_TRUE(JS_IsObjectOfKind(native, kObjectKindFunction));
    vm.Pin(native.obj);
    CCode* code = vm.MakeCode({
        si::TryHook(5, -1),           // 0
        si::PushObject(native.obj),   // 1
        si::PushUndefined(),          // 2
        si::Call(0),                  // 3
        si::Return(),                 // 4: skipped
        si::TryUnhook(),              // 5
        si::FinishCatch(),            // 6
        si::Return(),                 // 7
    });
    ScriptValue result = RunCode(code);
    ASSERT_EQ(result.Kind(), kKindObject);
    EXPECT_EQ(result.obj->prototype, TypeErrorPrototype);
    EXPECT_EQ(jstest::GetText(result.obj, "message"), "from native");
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(ExceptionsTest, AFinallyOnlyTryRunsTheFinallyThenGoesOnOutward) {
    std::vector<std::string> seen;
    // The hook has no catch block, so the throw enters the finally block at instruction 4 with the
    // value on top of the stack. Popping that value does not end the exception: it is also kept as
    // the pending value, and FinishFinally sends it on to the caller.
    CCode* inner = vm.MakeCode({
        si::TryHook(-1, 4),    // 0
        si::PushNumber(7),     // 1
        si::Throw(),           // 2
        si::Return(),          // 3: skipped
        si::Do([&](si::Run& r) {  // 4: finally, entered by the throw
            seen.push_back("finally " + TextOf(r.Top()));
        }),
        si::TryUnhook(),       // 5
        si::Pop(),             // 6
        si::FinishFinally(),   // 7: the exception goes on to the caller
        si::Do([&](si::Run&) { seen.push_back("after finally"); }),  // 8: skipped
        si::Return(),          // 9
    });
    CScriptRef* innerFunction = vm.MakeFunction(inner);
    CCode* outer = vm.MakeCode({
        si::TryHook(5, -1),             // 0
        si::PushObject(innerFunction),  // 1
        si::PushUndefined(),            // 2
        si::Call(0),                    // 3
        si::Return(),                   // 4: skipped
        si::Do([&](si::Run& r) { seen.push_back("catch " + TextOf(r.Top())); }),  // 5
        si::TryUnhook(),                // 6
        si::FinishCatch(),              // 7
        si::Return(),                   // 8
    });
    ScriptValue result = RunCode(outer);
    EXPECT_EQ(TextOf(result), "7");
    result.Free();
    // The order shows the finally block running before the outer catch, and the missing "after
    // finally" shows that instruction 8 was passed over.
    EXPECT_EQ(seen, (std::vector<std::string>{"finally 7", "catch 7"}));
    EXPECT_EQ(JS_ExceptionPending, 0);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(ExceptionsTest, FinishFinallyDoesNothingAfterNormalCompletionOrAFinishedCatch) {
    // No exception at all.
    Value out;
    out.v.SetUndefined();
    // Called without any exception, it must leave the result and the unwinding state as they are.
    JS_FinishFinally(out);
    EXPECT_EQ(out.v.Kind(), kKindUndefined);
    EXPECT_EQ(JS_Unwinding, 0);

    // A catch finished, then its finally block ends.
    std::vector<std::string> seen;
    // The throw goes to the catch at 4, not to the finally at 7, because the hook has both.
    // FinishCatch ends the exception at 6, so the code runs on into the finally block, where
    // FinishFinally finds nothing pending and lets instruction 8 follow.
    CCode* code = vm.MakeCode({
        si::TryHook(4, 7),     // 0
        si::PushNumber(3),     // 1
        si::Throw(),           // 2
        si::Return(),          // 3: skipped
        si::TryUnhook(),       // 4: catch
        si::Pop(),             // 5
        si::FinishCatch(),     // 6
        si::FinishFinally(),   // 7: finally (nothing pending)
        si::Do([&](si::Run&) { seen.push_back("after finally"); }),  // 8
        si::PushString("done"),  // 9
        si::Return(),          // 10
    });
    ScriptValue result = RunCode(code);
    EXPECT_EQ(TextOf(result), "done");
    result.Free();
    EXPECT_EQ(seen, std::vector<std::string>{"after finally"});
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(ExceptionsTest, AHookWithoutBlocksGivesNoTargetAndTheSearchGoesToTheOuterRun) {
    // With -1 for both blocks the hook offers nowhere to go, so it must be treated as no handler,
    // and -1 must not be used as a place to jump to.
    CCode* callback = vm.MakeCode({
        si::TryHook(-1, -1),
        si::PushNumber(9),
        si::Throw(),
        si::Return(),
    });
    CScriptRef* callbackFunction = vm.MakeFunction(callback);
    ScriptValue native;
    native.InitUnset();
    JS_MakeNativeFunction(native, CallBack, 1);
    ASSERT_TRUE(JS_IsObjectOfKind(native, kObjectKindFunction));
    vm.Pin(native.obj);
    CCode* outer = vm.MakeCode({
        si::TryHook(6, -1),               // 0
        si::PushObject(native.obj),       // 1
        si::PushUndefined(),              // 2
        si::PushObject(callbackFunction), // 3
        si::Call(1),                      // 4
        si::Return(),                     // 5: skipped
        si::TryUnhook(),                  // 6
        si::FinishCatch(),                // 7
        si::Return(),                     // 8
    });
    ScriptValue result = RunCode(outer);
    EXPECT_EQ(TextOf(result), "9");
    result.Free();
    // The callback's run ends although its frame had a hook, and the catch of the outer run
    // receives the 9.
    EXPECT_EQ(vm.runsEndedByUnwinding, 1);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(ExceptionsTest, AThrowInsideACatchBlockGoesToTheNextHandlerOut) {
    // Instruction 5 takes off the inner hook before the second throw, which leaves the outer hook,
    // set first, as the nearest one. The 1 thrown first is popped, and "again" takes its place as
    // the pending value that reaches instruction 9.
    CCode* code = vm.MakeCode({
        si::TryHook(9, -1),     // 0: outer try
        si::TryHook(5, -1),     // 1: inner try
        si::PushNumber(1),      // 2
        si::Throw(),            // 3
        si::Return(),           // 4
        si::TryUnhook(),        // 5: inner catch: drop its hook, throw again
        si::Pop(),              // 6
        si::PushString("again"),// 7
        si::Throw(),            // 8
        si::TryUnhook(),        // 9: outer catch
        si::FinishCatch(),      // 10
        si::Return(),           // 11
    });
    ScriptValue result = RunCode(code);
    EXPECT_EQ(TextOf(result), "again");
    result.Free();
    EXPECT_EQ(JS_ExceptionPending, 0);
    EXPECT_TRUE(g_fatal.empty());
}

// ---------------------------------------------------------------------------
// Uncaught exceptions

TEST_F(ExceptionsTest, AnUncaughtNumberReportsItsTextAndNoCallstack) {
    // No hook is set, so the search fails at once. A number has no properties, which is why the
    // report says NO CALLSTACK.
    CCode* code = vm.MakeCode({si::PushNumber(5), si::Throw(), si::PushNumber(-1), si::Return()});
    ScriptValue result = RunCode(code);
    result.Free();
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_NE(g_fatal[0].find("Unable to find a handler for exception 5\nNO CALLSTACK\n"), std::string::npos)
        << g_fatal[0];
    // A report does not end the exception: it stays pending, while the unwinding is over.
    EXPECT_EQ(JS_ExceptionPending, 1);
    EXPECT_EQ(JS_Unwinding, 0);
}

TEST_F(ExceptionsTest, AnUncaughtRuntimeErrorReportsTypeMessageAndAnEmptyCallstack) {
    CCode* code = vm.MakeCode({
        si::Do([](si::Run&) { JS_ThrowTypeError("wrong"); }),
        si::Return(),
    });
    ScriptValue result = RunCode(code);
    result.Free();
    ASSERT_EQ(g_fatal.size(), 1u);
    // The blank line in place of NO CALLSTACK comes from the error's own callstack property, which
    // is present but empty.
    EXPECT_NE(g_fatal[0].find("Unable to find a handler for exception TypeError: wrong\n\n"), std::string::npos)
        << g_fatal[0];
}

// An object whose default value throws: its toString and valueOf are natives raising TypeError.
void ThrowingConversion(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { JS_ThrowTypeError("no text"); }

TEST_F(ExceptionsTest, AnUncaughtObjectWithoutTextIsNamedByItsClassOnce) {
    ZNObjectBase* thing = jstest::NewObject();
    ASSERT_NE(thing, nullptr);
    thing->className = "Thing";
    vm.Pin(thing);
    // Both conversions throw, so the report gets no text from the object whichever one is asked
    // first.
    for (const char* name : {"toString", "valueOf"}) {
        ScriptValue f;
        f.InitUnset();
        JS_MakeNativeFunction(f, ThrowingConversion, 0);
        ASSERT_EQ(f.Kind(), kKindObject);
        jstest::PutCell(thing, name, f, kAttrHidden);
    }
    CCode* code = vm.MakeCode({si::PushObject(thing), si::Throw(), si::Return()});
    ScriptValue result = RunCode(code);
    result.Free();
    // The TypeErrors thrown during the conversion must not be reported as uncaught exceptions of
    // their own.
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_NE(g_fatal[0].find("Unable to find a handler for exception [object Thing]\nNO CALLSTACK\n"),
              std::string::npos)
        << g_fatal[0];
    // The thrown object stays the pending value.
    ASSERT_EQ(JS_PendingException.Kind(), kKindObject);
    // The value from the script must still be there, and not the TypeError that the failed
    // conversion threw meanwhile.
    EXPECT_EQ(JS_PendingException.obj, thing);
    EXPECT_EQ(JS_ExceptionPending, 1);
    EXPECT_EQ(JS_Unwinding, 0);
}

TEST_F(ExceptionsTest, AnUncaughtObjectsScriptToStringMayCatchItsOwnThrow) {
    // The conversion for the report runs script code; a throw it catches
    // itself is handled inside it, and the report uses the text it returns.
    CCode* toStringCode = vm.MakeCode({
        si::TryHook(3, -1),              // 0
        si::PushNumber(1),               // 1
        si::Throw(),                     // 2
        si::TryUnhook(),                 // 3
        si::Pop(),                       // 4
        si::FinishCatch(),               // 5
        si::PushString("caught inside"), // 6
        si::Return(),                    // 7
    });
    ZNObjectBase* thing = jstest::NewObject();
    vm.Pin(thing);
    // The script function is set as toString, so making the report starts interpreter code while
    // the first exception is still pending.
    ScriptValue f = Obj(vm.MakeFunction(toStringCode));
    jstest::PutCell(thing, "toString", f, kAttrHidden);
    CCode* code = vm.MakeCode({si::PushObject(thing), si::Throw(), si::Return()});
    ScriptValue result = RunCode(code);
    result.Free();
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_NE(g_fatal[0].find("Unable to find a handler for exception caught inside\nNO CALLSTACK\n"),
              std::string::npos)
        << g_fatal[0];
    ASSERT_EQ(JS_PendingException.Kind(), kKindObject);
    // The inner throw of 1 had its own pending value for a while. Once it is caught, the object
    // thrown first has to be back in place.
    EXPECT_EQ(JS_PendingException.obj, thing);
    EXPECT_EQ(JS_ExceptionPending, 1);
    EXPECT_EQ(JS_Unwinding, 0);
}

TEST_F(ExceptionsTest, AnUncaughtObjectsScriptToStringThatThrowsGivesItsClassName) {
    // Nothing in this code catches "inner", and the text "never" would appear in the report if the
    // run went on after its throw.
    CCode* toStringCode = vm.MakeCode({si::PushString("inner"), si::Throw(), si::PushString("never"), si::Return()});
    ZNObjectBase* thing = jstest::NewObject();
    thing->className = "Widget";
    vm.Pin(thing);
    ScriptValue f = Obj(vm.MakeFunction(toStringCode));
    jstest::PutCell(thing, "toString", f, kAttrHidden);
    // The same throwing function serves as valueOf, so falling back to the other conversion gives
    // no text either.
    jstest::PutCell(thing, "valueOf", f, kAttrHidden);
    CCode* code = vm.MakeCode({si::PushObject(thing), si::Throw(), si::Return()});
    ScriptValue result = RunCode(code);
    result.Free();
    ASSERT_EQ(g_fatal.size(), 1u) << "one report, never a second";
    EXPECT_NE(g_fatal[0].find("Unable to find a handler for exception [object Widget]\nNO CALLSTACK\n"),
              std::string::npos)
        << g_fatal[0];
    EXPECT_EQ(JS_PendingException.obj, thing);
    // The run started for the conversion has to be taken off as well as the script's own run.
    EXPECT_EQ(g_VMCurrentContext, nullptr);
}

TEST_F(ExceptionsTest, AnObjectsOwnCallstackStringIsReported) {
    ZNObjectBase* thing = jstest::NewObject();
    vm.Pin(thing);
    // An ordinary text property is enough: the report takes it from an object that is not an
    // error, in place of the words NO CALLSTACK.
    thing->AddString("callstack", "line 3 of somewhere", kAttrAll);
    ScriptValue f;
    f.InitUnset();
    JS_MakeNativeFunction(f, [](ScriptValue& out, CInstance*, CInstance*, int, ScriptValue*) { out.SetString("T"); },
                          0);
    ASSERT_EQ(f.Kind(), kKindObject);
    jstest::PutCell(thing, "toString", f, kAttrHidden);
    // Thrown without a run, so the report is made inside this call and can be checked directly
    // after it.
    JS_Throw(Obj(thing));
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_NE(g_fatal[0].find("Unable to find a handler for exception T\nline 3 of somewhere\n"), std::string::npos)
        << g_fatal[0];
}

TEST_F(ExceptionsTest, AHandlerOffsetOutsideTheCodeBlockIsARuntimeError) {
    // 4000 lies beyond the end of the short code block, and -8 is negative without being the -1
    // that stands for no block.
    for (int32_t offset : {4000, -8}) {
        SCOPED_TRACE(offset);
        g_fatal.clear();
        JS_ResetExceptionState();
        CCode* code = vm.MakeCode({
            si::TryHookBytes(offset, -1),
            si::PushNumber(1),
            si::Throw(),
            si::PushString("went on"),
            si::Return(),
        });
        ScriptValue result = RunCode(code);
        result.Free();
        ASSERT_EQ(g_fatal.size(), 1u);
        // The single report is about the bad offset, so the jump is refused before any code is
        // read from there.
        EXPECT_NE(g_fatal[0].find("outside the code block"), std::string::npos) << g_fatal[0];
        EXPECT_EQ(JS_Unwinding, 0);
    }
}

// ---------------------------------------------------------------------------
// Try hooks

TEST_F(ExceptionsTest, TryHooksStackOnTheCurrentFrameAndIgnoreMissingFrames) {
    // No run: nothing to hook, nothing to unhook.
    Value out;
    out.v.SetUndefined();
    ScriptValue offsets[2] = {Num(8), Num(-1)};
    // Without a running frame there is nothing to hold the hook, and the call has to do nothing.
    JS_TryHookRoutine(out, nullptr, nullptr, 2, offsets);
    JS_TryUnhookRoutine(out, nullptr, nullptr, 0, nullptr);

    std::vector<std::pair<int32_t, int32_t>> hooks;
    CCode* code = vm.MakeCode({
        si::TryHook(1, -1),
        si::TryHookBytes(12, 20),
        si::Do([&](si::Run& r) {
            // The list starts with the newest hook and goes back through previous, so the hook set
            // last is read first.
            for (TryHook* h = r.CurrentFrame()->tryHooks; h; h = h->previous)
                hooks.emplace_back(h->catchOffset, h->finallyOffset);
        }),
        si::TryUnhook(),
        si::TryUnhook(),
        si::TryUnhook(),  // one more than there are: nothing
        si::Do([&](si::Run& r) { EXPECT_EQ(r.CurrentFrame()->tryHooks, nullptr); }),
        si::Return(),
    });
    ScriptValue result = RunCode(code);
    result.Free();
    // TryHookBytes passes its offsets on unchanged, so {12, 20} comes first. TryHook(1, -1) names
    // instruction 1, which is byte offset 4 in this code, while -1 is kept as it is.
    EXPECT_EQ(hooks, (std::vector<std::pair<int32_t, int32_t>>{{12, 20}, {4, -1}}));
}

TEST_F(ExceptionsTest, TryHookReadsOnlyTheArgumentsPassed) {
    // Missing offsets read as unset values (an argument error each, offsets 0).
    int32_t catchOffset = 99, finallyOffset = 99;
    CCode* code = vm.MakeCode({
        si::Do([](si::Run& r) {
            ScriptValue out;
            out.InitUnset();
            out.SetUndefined();
            // With a count of 0 the argument pointer is null, so reading either offset directly
            // would fail. The hook is still added to the frame.
            JS_TryHookRoutine(out, r.Self(), r.Self(), 0, nullptr);
        }),
        si::Do([&](si::Run& r) {
            TryHook* h = r.CurrentFrame()->tryHooks;
            ASSERT_NE(h, nullptr);
            catchOffset = h->catchOffset;
            finallyOffset = h->finallyOffset;
        }),
        si::Return(),  // the frame ends with the hook still on it: released with the frame
    });
    ScriptValue result = RunCode(code);
    result.Free();
    EXPECT_EQ(catchOffset, 0);
    EXPECT_EQ(finallyOffset, 0);
}

// ---------------------------------------------------------------------------
// The stand-in itself: closures outlive their call

TEST_F(ExceptionsTest, AClosureKeepsItsCallsLocalsAfterTheReturnAndACollection) {
    // This function does not set x itself, so it can find the value just in the locals of the call
    // that made it.
    CCode* inner = vm.MakeCode({si::PushLocal("x"), si::Return()});
    CCode* outer = vm.MakeCode({
        si::PushNumber(41),
        si::SetLocal("x"),
        si::Do([&](si::Run& r) {
            // The function is made while the outer code is running, which ties it to the locals of
            // that call, where x is 41.
            CScriptRef* f = r.Vm().MakeFunction(inner);
            r.Push(Obj(f));
        }),
        si::Return(),
    });
    ScriptValue made = RunCode(outer);
    ASSERT_TRUE(JS_IsObjectOfKind(made, kObjectKindFunction));
    EXPECT_TRUE(vm.localsFreed.empty()) << "captured locals stay";
    Collect();
    // The closure is called from a separate run, after the call that set x has returned and a
    // collection has passed.
    CCode* caller = vm.MakeCode({si::PushObject(made.obj), si::PushUndefined(), si::Call(0), si::Return()});
    ScriptValue result = RunCode(caller);
    EXPECT_EQ(TextOf(result), "41");
    result.Free();
    // The uncaptured locals of the caller were released at its return.
    EXPECT_FALSE(vm.localsFreed.empty());
}

}  // namespace exceptions_test
