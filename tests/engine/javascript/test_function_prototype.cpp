// Function.prototype: apply, call, bind and toString, the Function
// constructor, library function objects and the callable test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/javascript/EngineBindings.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"
#include "tests/engine/javascript/StandInInterpreter.h"

namespace function_prototype_test {

using jstest::Num;
using jstest::Obj;
using jstest::Value;

// The record of calls to Record: calls adds up over a test, while the other fields describe the
// latest call. argc starts at -1, so a routine that was never called can't be mistaken for one
// called with no arguments.
struct Seen {
    int calls = 0;
    ZNObjectBase* self = nullptr;
    int argc = -1;
    std::vector<double> numbers;  // numbers of the passed cells; NaN for others
    // Runs parallel to numbers, index by index. It is needed because numbers holds NaN both for a
    // real NaN and for a cell of another kind.
    std::vector<uint32_t> kinds;
};
// Global because Record is handed over as a plain routine pointer and has nowhere else to leave
// what it saw. SetUp resets it.
Seen g_seen;

// The target routine for most tests here. It empties both vectors before filling them, so a second
// call replaces the arguments of the first instead of appending to them.
void Record(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ++g_seen.calls;
    g_seen.self = JS_This(self);
    g_seen.argc = argc;
    g_seen.numbers.clear();
    g_seen.kinds.clear();
    for (int i = 0; i < argc; ++i) {
        g_seen.kinds.push_back(args[i].Kind());
        g_seen.numbers.push_back(args[i].Kind() == kKindReal ? args[i].real : NAN);
    }
    // Returning the argument count lets a caller check that the target's result travels back out:
    // three spread arguments must give 3.
    result.SetReal(argc);
}

class FunctionPrototypeTest : public jstest::ObjectRuntimeTest {
protected:
    void SetUp() override {
        ObjectRuntimeTest::SetUp();
        // Checks such as calls being 2 or 0 hold only if the counts start afresh in this test.
        g_seen = Seen{};
    }
    // Runs a routine inside a script with a catch block; the caught error's message, "" when none was thrown.
    std::string CaughtMessage(BuiltinRoutine routine, ZNObjectBase* self, std::vector<ScriptValue> args) {
        standin::Interpreter vm;
        std::string message;
        // The first Do calls the routine inside the try; the second runs when something was thrown
        // and takes the error off the run's stack. Both lambdas capture locals by reference, so
        // the code must be run before this function returns.
        CCode* code = vm.MakeCode({standin::TryHook(2, -1), standin::Do([&](standin::Run&) {
                                       Value out;
                                       out.Raw().SetUndefined();
                                       routine(out, JS_AsSelf(self), JS_AsSelf(self), static_cast<int>(args.size()),
                                               args.data());
                                   }),
                                   standin::Do([&](standin::Run& r) {
                                       ScriptValue e = r.Pop();
                                       // An error that is not an object, or has a null pointer,
                                       // leaves message empty, which reads the same as no throw.
                                       // The text goes into a std::string before the error is
                                       // freed.
                                       if (e.Kind() == kKindObject && e.obj) message = jstest::GetText(e.obj, "message");
                                       e.Free();
                                   }),
                                   standin::FinishCatch()});
        Value result;
        result.Raw().SetUndefined();
        vm.Run(code, result);
        return message;
    }
    // Out of apply/call/bind with the routine's own arguments.
    static void Invoke(BuiltinRoutine routine, CScriptRef* function, Value& out, std::vector<ScriptValue> args) {
        // A test may pass the same Value to several calls, so the result is set back to undefined
        // before the routine runs.
        out.Raw().SetUndefined();
        // The function being applied, called or bound travels as the routine's self. The script's
        // this value, if there is one, is the first entry of args.
        routine(out, JS_AsSelf(function), nullptr, static_cast<int>(args.size()), args.data());
    }
};

TEST_F(FunctionPrototypeTest, PrototypeHoldsItsMethodsAndTheConstructor) {
    ZNObjectBase* proto = JS_FunctionPrototype;
    ASSERT_NE(proto, nullptr);
    // The prototype object carries the bracketed class name, while the methods checked below carry
    // plain "Function".
    EXPECT_TRUE(JS_HasClass(proto, "[[Function]]"));
    // The third column is the method's own length property. It isn't an upper limit: apply reports
    // 1 but is called with a this value and a list.
    const struct {
        const char* name;
        BuiltinRoutine routine;
        double length;
    } methods[] = {{"toString", JS_Function_toString, 0},
                   {"apply", JS_Function_apply, 1},
                   {"call", JS_Function_call, 1},
                   {"bind", JS_Function_bind, 1}};
    for (const auto& m : methods) {
        Value cell;
        JS_GetOwnProperty(proto, cell.Raw(), m.name);
        ASSERT_TRUE(JS_IsObjectOfKind(cell.v, kObjectKindFunction)) << m.name;
        // Masking with kAttrMask keeps the other bits of flags out of the comparison.
        EXPECT_EQ(cell.v.flags & kAttrMask, kAttrHidden) << m.name;
        auto* f = static_cast<CScriptRef*>(cell.v.obj);
        EXPECT_EQ(f->routine, m.routine) << m.name;
        EXPECT_EQ(f->prototype, proto) << m.name;
        EXPECT_TRUE(JS_HasClass(f, "Function")) << m.name;
        EXPECT_EQ(jstest::GetNumber(f, "length"), m.length) << m.name;
    }
    EXPECT_EQ(jstest::GetNumber(proto, "length"), 0);
    Value constructor;
    JS_GetOwnProperty(JS_GlobalObject, constructor.Raw(), "Function");
    ASSERT_TRUE(JS_IsObjectOfKind(constructor.v, kObjectKindFunction));
    EXPECT_EQ(constructor.v.flags & kAttrMask, 0u);
    auto* ctor = static_cast<CScriptRef*>(constructor.v.obj);
    // Calling Function and constructing with it lead to the same empty routine.
    EXPECT_EQ(ctor->routine, JS_EmptyFunction);
    EXPECT_EQ(ctor->constructHook, JS_EmptyFunction);
    // The link runs both ways: the constructor's reserved slot points at the prototype, and the
    // prototype's own "constructor" property must point back at the same object.
    EXPECT_EQ(ctor->reservedSlots[kReservedPrototypeSlot].obj, proto);
    Value back;
    JS_GetOwnProperty(proto, back.Raw(), "constructor");
    EXPECT_EQ(back.v.obj, ctor);
    // This completes the chain: a method's prototype is Function.prototype, whose prototype is
    // Object.prototype.
    EXPECT_EQ(proto->prototype, JS_ObjectPrototype);
}

TEST_F(FunctionPrototypeTest, CallingFunctionPrototypeGivesUndefined) {
    Value out;
    // Starting from the real 1 shows that the call itself wrote undefined. The prototype is an
    // object of function type, so it can be cast and called like any function.
    out.Raw().SetReal(1);
    EXPECT_EQ(JS_CallFunction(nullptr, out, static_cast<CScriptRef*>(JS_FunctionPrototype), 0, nullptr), 0);
    EXPECT_EQ(out.v.Kind(), kKindUndefined);
}

TEST_F(FunctionPrototypeTest, ApplyWithoutAnArgumentListCallsWithNone) {
    CScriptRef* f = jstest::NativeFunction(Record, 0);
    for (ScriptValue list : {jstest::Undef(), Obj(nullptr)}) {
        // Obj(nullptr) is a cell of object kind with a null pointer. Changing its kind turns it
        // into script null, so the loop covers undefined and null as the list.
        if (list.Kind() == kKindObject) {
            list.kind = kKindNull;
        }
        Value out;
        Invoke(JS_Function_apply, f, out, {jstest::Undef(), list});
        EXPECT_EQ(g_seen.argc, 0);
        // The this value passed was undefined, and the target receives the global object in its
        // place.
        EXPECT_EQ(g_seen.self, JS_GlobalObject);
    }
    EXPECT_EQ(g_seen.calls, 2);
}

TEST_F(FunctionPrototypeTest, ApplySpreadsAnArrayLikeObject) {
    CScriptRef* f = jstest::NativeFunction(Record, 0);
    ZNObjectBase* list = jstest::NewObject();
    // The length promises three elements but only indexes 0 and 1 exist. The count comes from
    // length, so the missing third one must arrive as undefined rather than shorten the call.
    jstest::PutCell(list, "length", Num(3), kAttrAll);
    jstest::PutCell(list, "0", Num(5), kAttrAll);
    jstest::PutCell(list, "1", Num(6), kAttrAll);
    ZNObjectBase* thisObject = jstest::NewObject();
    Value out;
    Invoke(JS_Function_apply, f, out, {Obj(thisObject), Obj(list)});
    EXPECT_EQ(g_seen.self, thisObject);
    ASSERT_EQ(g_seen.argc, 3);
    EXPECT_EQ(g_seen.numbers[0], 5);
    EXPECT_EQ(g_seen.numbers[1], 6);
    EXPECT_EQ(g_seen.kinds[2], kKindUndefined);
    // Record returned its argument count, so 3 here shows that apply hands on the target's result.
    EXPECT_EQ(out.v.real, 3);
}

TEST_F(FunctionPrototypeTest, ApplySpreadsAnArray) {
    CScriptRef* f = jstest::NativeFunction(Record, 0);
    Value array;
    JS_ArrayCreate(array.Raw(), 2);
    ASSERT_EQ(array.v.Kind(), kKindObject);
    // Fills index 0 with 10 and index 1 with 11. Comparing the whole vector afterwards checks
    // count, order and values together.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(JS_PutIndexed(array, Num(i), Num(10 + i)));
    Value out;
    Invoke(JS_Function_apply, f, out, {jstest::Undef(), array.v});
    EXPECT_EQ(g_seen.numbers, (std::vector<double>{10, 11}));
}

TEST_F(FunctionPrototypeTest, ApplyWithOddLengthsPassesItsWholePartOrNothing) {
    CScriptRef* f = jstest::NativeFunction(Record, 0);
    const struct {
        double length;
        int expected;
    } cases[] = {{2.7, 2}, {-1, 0}, {NAN, 0}, {0, 0}};
    for (const auto& c : cases) {
        ZNObjectBase* list = jstest::NewObject();
        jstest::PutCell(list, "length", Num(c.length), kAttrAll);
        Value out;
        Invoke(JS_Function_apply, f, out, {jstest::Undef(), Obj(list)});
        EXPECT_EQ(g_seen.argc, c.expected) << c.length;
    }
}

TEST_F(FunctionPrototypeTest, ApplyCallAndBindRejectWhatTheyCannotUse) {
    ZNObjectBase* plain = jstest::NewObject();
    // The argument list is empty here, so the complaint about the non-callable self must not
    // depend on having arguments.
    EXPECT_EQ(CaughtMessage(JS_Function_apply, plain, {}), "Using Function.prototype.apply on a non-callable object");
    EXPECT_EQ(CaughtMessage(JS_Function_call, plain, {}), "Using Function.prototype.call on a non-callable object");
    EXPECT_EQ(CaughtMessage(JS_Function_bind, plain, {}), "Using Function.prototype.bind on a non-callable object");
    CScriptRef* f = jstest::NativeFunction(Record, 0);
    // Undefined and null stand for an empty list, but another value that is not an object, such as
    // the number 4, is refused.
    EXPECT_EQ(CaughtMessage(JS_Function_apply, f, {jstest::Undef(), Num(4)}),
              "Second argument to Function.prototype.apply is not an object");
    // The target was never entered, so the list is checked before the call is made.
    EXPECT_EQ(g_seen.calls, 0);
}

TEST_F(FunctionPrototypeTest, CallPassesTheRestAndDefaultsThisToTheGlobalObject) {
    CScriptRef* f = jstest::NativeFunction(Record, 0);
    Value out;
    // With no arguments at all there is no this value to read, and the routine must fall back to
    // the global object.
    Invoke(JS_Function_call, f, out, {});
    EXPECT_EQ(g_seen.argc, 0);
    EXPECT_EQ(g_seen.self, JS_GlobalObject);
    ZNObjectBase* thisObject = jstest::NewObject();
    // The first argument becomes this and is taken off the list: three go into call, two reach the
    // target.
    Invoke(JS_Function_call, f, out, {Obj(thisObject), Num(1), Num(2)});
    EXPECT_EQ(g_seen.self, thisObject);
    EXPECT_EQ(g_seen.numbers, (std::vector<double>{1, 2}));
    // A script null built by hand. Like a missing this value, it is replaced by the global object.
    ScriptValue null;
    null.InitUnset();
    null.kind = kKindNull;
    null.bits = 0;
    Invoke(JS_Function_call, f, out, {null});
    EXPECT_EQ(g_seen.self, JS_GlobalObject);
}

TEST_F(FunctionPrototypeTest, BoundLengthCountsWhatIsLeft) {
    const struct {
        int argc;
        double expected;
    } cases[] = {{4, 0}, {2, 2}, {1, 3}, {6, 0}};
    for (const auto& c : cases) {
        CScriptRef* f = jstest::NativeFunction(Record, 3);
        std::vector<ScriptValue> args(static_cast<size_t>(c.argc), Num(1));
        Value bound;
        Invoke(JS_Function_bind, f, bound, args);
        ASSERT_TRUE(JS_IsObjectOfKind(bound.v, kObjectKindFunction));
        EXPECT_EQ(jstest::GetNumber(bound.v.obj, "length"), c.expected) << c.argc;
    }
}

TEST_F(FunctionPrototypeTest, BoundFunctionIsAWholeFunctionObject) {
    CScriptRef* f = jstest::NativeFunction(Record, 1);
    // A property added to the target itself, to check that bind carries such properties over to
    // the new function.
    f->AddReal("extra", 9, kAttrEnumerable);
    Value bound;
    Invoke(JS_Function_bind, f, bound, {jstest::Undef(), Num(5)});
    ASSERT_TRUE(JS_IsObjectOfKind(bound.v, kObjectKindFunction));
    auto* b = static_cast<CScriptRef*>(bound.v.obj);
    // Hangs the bound function on the global object so that it is still reachable when Collect
    // runs below.
    JS_GlobalObject->AddObject("kept", b, 0);
    EXPECT_EQ(b->prototype, JS_FunctionPrototype);
    EXPECT_TRUE(JS_HasClass(b, "Function"));
    // The bound function has the target's own routine, so calling it ends in Record, with the
    // bound arguments put in front.
    EXPECT_EQ(b->routine, f->routine);
    EXPECT_EQ(b->hasInstanceHook, JS_HasInstance);
    EXPECT_EQ(jstest::GetNumber(b, "extra"), 9);
    // One bound number stays an argument: it is no array length.
    Value out;
    out.Raw().SetUndefined();
    JS_CallFunction(nullptr, out, b, 0, nullptr);
    EXPECT_EQ(g_seen.argc, 1);
    EXPECT_EQ(g_seen.numbers, (std::vector<double>{5}));
    // Calling again after a collection checks that the bound arguments are kept alive through the
    // bound function.
    Collect();
    JS_CallFunction(nullptr, out, b, 0, nullptr);
    EXPECT_EQ(g_seen.numbers, (std::vector<double>{5}));
}

TEST_F(FunctionPrototypeTest, BoundScriptFunctionRunsTheTargetsCode) {
    standin::Interpreter vm;
    ZNObjectBase* seenThis = nullptr;
    std::vector<double> seenArgs;
    // The script's single step notes its this value and arguments in the locals above, which must
    // outlive the run.
    CCode* code = vm.MakeCode({standin::Do([&](standin::Run& r) {
        seenThis = r.SelfObject();
        for (int i = 0; i < r.Argc(); ++i) seenArgs.push_back(r.Arg(i).real);
    })});
    CScriptRef* f = vm.MakeFunction(code);
    ZNObjectBase* target = jstest::NewObject();
    Value bound;
    Invoke(JS_Function_bind, f, bound, {Obj(target), Num(1)});
    ASSERT_TRUE(JS_IsObjectOfKind(bound.v, kObjectKindFunction));
    vm.Pin(bound.v.obj);
    ScriptValue args[1] = {Num(2)};
    Value out;
    out.Raw().SetUndefined();
    // The caller offers a fresh object as this, but the bound target wins. The bound 1 comes
    // before the caller's 2, giving 1, 2.
    JS_CallFunction(jstest::NewObject(), out, static_cast<CScriptRef*>(bound.v.obj), 1, args);
    EXPECT_EQ(seenThis, target);
    EXPECT_EQ(seenArgs, (std::vector<double>{1, 2}));
}

TEST_F(FunctionPrototypeTest, CallerAndArgumentsOfABoundFunctionThrow) {
    CScriptRef* f = jstest::NativeFunction(Record, 0);
    Value bound;
    Invoke(JS_Function_bind, f, bound, {});
    ASSERT_TRUE(JS_IsObjectOfKind(bound.v, kObjectKindFunction));
    ZNObjectBase* b = bound.v.obj;
    for (const char* name : {"caller", "arguments"}) {
        Value cell;
        // Reads the own cell as stored, which yields the accessor object itself and not the
        // outcome of running it.
        JS_GetOwnProperty(b, cell.Raw(), name);
        ASSERT_EQ(cell.v.Kind(), kKindObject) << name;
        EXPECT_EQ(cell.v.obj->objectKind, kObjectKindAccessor) << name;
        EXPECT_EQ(cell.v.flags & kAttrMask, 0u) << name;
        // The lambdas below are passed as plain routine pointers and can't capture anything, so
        // the accessor cell reaches them as args[0].
        const ScriptValue pair = cell.v;
        EXPECT_EQ(CaughtMessage(
                      [](ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
                          Value out;
                          out.Raw().SetUndefined();
                          JS_CallCppBuiltin(JS_This(self), out, args[0]);
                      },
                      b, {pair}),
                  "NoMessage")
            << name;
        // The same accessor again, this time in the form that takes a second value and gives no
        // result. It must throw as well; an empty message would mean nothing was thrown.
        EXPECT_EQ(CaughtMessage(
                      [](ScriptValue&, CInstance* self, CInstance*, int, ScriptValue* args) {
                          JS_CallCppBuiltin2(JS_This(self), args[0], args[0]);
                      },
                      b, {pair}),
                  "NoMessage")
            << name;
    }
}

TEST_F(FunctionPrototypeTest, ToStringNamesScriptsAndRoutines) {
    standin::Interpreter vm;
    // The name "f" given to the code is what toString must print.
    CScriptRef* script = vm.MakeFunction(vm.MakeCode({}, 0, 0, "f"));
    Value text;
    text.Raw().SetUndefined();
    JS_Function_toString(text, JS_AsSelf(script), nullptr, 0, nullptr);
    ASSERT_EQ(text.v.Kind(), kKindString);
    EXPECT_STREQ(text.v.GetStringText(), "function f() {}");

    CScriptRef* native = jstest::NativeFunction(Record, 0);
    JS_Function_toString(text, JS_AsSelf(native), nullptr, 0, nullptr);
    ASSERT_EQ(text.v.Kind(), kKindString);
    const std::string written = text.v.GetStringText();
    char expected[64];
    // A native routine has no script name, so its address is printed in upper-case hex, padded
    // with zeros to at least eight digits: address 0x1A2B would give "function 00001A2B() {}".
    std::snprintf(expected, sizeof expected, "function %08llX() {}",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(reinterpret_cast<void*>(Record))));
    EXPECT_EQ(written, expected);

    // A plain object is refused, and so is Function.prototype, although it can be called.
    EXPECT_EQ(CaughtMessage(JS_Function_toString, jstest::NewObject(), {}), "NoMessage");
    EXPECT_EQ(CaughtMessage(JS_Function_toString, JS_FunctionPrototype, {}), "NoMessage");
}

TEST_F(FunctionPrototypeTest, FunctionConstructorDoesNothing) {
    Value constructor;
    JS_GetOwnProperty(JS_GlobalObject, constructor.Raw(), "Function");
    ASSERT_TRUE(JS_IsObjectOfKind(constructor.v, kObjectKindFunction));
    Value out;
    // The 8 must survive, since the empty routine writes no result. Calling Function.prototype
    // differs: there the result becomes undefined.
    out.Raw().SetReal(8);
    EXPECT_EQ(JS_CallFunction(nullptr, out, static_cast<CScriptRef*>(constructor.v.obj), 0, nullptr), 0);
    EXPECT_EQ(out.v.Kind(), kKindReal);
    EXPECT_EQ(out.v.real, 8);
}

TEST_F(FunctionPrototypeTest, CallableTestByKind) {
    EXPECT_FALSE(JS_IsCallable(jstest::Undef()));
    EXPECT_FALSE(JS_IsCallable(Num(1)));
    EXPECT_FALSE(JS_IsCallable(Obj(jstest::NewObject())));
    // An object cell with a null pointer is simply not callable; the test must not follow the
    // pointer.
    EXPECT_FALSE(JS_IsCallable(Obj(nullptr)));
    EXPECT_TRUE(JS_IsCallable(Obj(jstest::NativeFunction(Record, 0))));
    // Nothing so far may have been reported, so the count of one further down belongs to the array
    // alone.
    EXPECT_TRUE(jstest::g_fatal.empty());
    Value array;
    array.Raw().SetUndefined();
    // Writing an element turns the undefined value into the engine's own array kind, which is
    // different from a script array object.
    ScriptValue* element = array.v.ArrayElementForWrite(0);
    ASSERT_NE(element, nullptr);
    EXPECT_FALSE(JS_IsCallable(array));
    ASSERT_EQ(jstest::g_fatal.size(), 1u);
    EXPECT_NE(jstest::g_fatal[0].find("unhandled type for JS_IsCallable 2"), std::string::npos);
}

TEST_F(FunctionPrototypeTest, AddNativeFunctionUsesTheOwnersAttributes) {
    ZNObjectBase* owner = jstest::NewObject();
    // The attributes given here go on the property "m" in the owner. The function's own length
    // property gets none of them, as the last check shows.
    JS_AddNativeFunction(owner, "m", Record, 2, kAttrEnumerable);
    Value cell;
    JS_GetOwnProperty(owner, cell.Raw(), "m");
    ASSERT_TRUE(JS_IsObjectOfKind(cell.v, kObjectKindFunction));
    EXPECT_EQ(cell.v.flags & kAttrMask, kAttrEnumerable);
    EXPECT_EQ(jstest::GetNumber(cell.v.obj, "length"), 2);
    Value length;
    JS_GetOwnProperty(cell.v.obj, length.Raw(), "length");
    EXPECT_EQ(length.v.flags & kAttrMask, 0u);
}

}  // namespace function_prototype_test
