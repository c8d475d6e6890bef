// Function objects: calls with `this` and padded arguments, bound functions,
// Arguments objects, accessor calls, construction, the has-instance test and
// the locals a closure keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/code/BuiltinVariables.h"
#include "engine/code/CodeEntry.h"
#include "engine/javascript/EngineBindings.h"
#include "engine/object/Instance.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"
#include "tests/engine/javascript/StandInInterpreter.h"

namespace function_objects_test {

using jstest::Num;
using jstest::Obj;
using jstest::Value;

// What the last call of the recording routine saw.
struct Seen {
    int calls = 0;
    ZNObjectBase* self = nullptr;
    int argc = -1;
    std::vector<uint32_t> kinds;  // kinds of the cells up to the padded count
    std::vector<double> numbers;
};
Seen g_seen;
int g_seenCells = 0;  // how many cells the recorder reads

void Record(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ++g_seen.calls;
    g_seen.self = JS_This(self);
    g_seen.argc = argc;
    g_seen.kinds.clear();
    g_seen.numbers.clear();
    for (int i = 0; i < g_seenCells; ++i) {
        g_seen.kinds.push_back(args[i].Kind());
        g_seen.numbers.push_back(args[i].Kind() == kKindReal ? args[i].real : NAN);
    }
    result.SetReal(42);
}

// Calls itself through JS_CallFunction until the depth limit stops it.
CScriptRef* g_recursive = nullptr;
int g_recursionCalls = 0;
void Recurse(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    ++g_recursionCalls;
    JS_CallFunction(JS_This(self), result, g_recursive, 0, nullptr);
}

class FunctionObjectTest : public jstest::ObjectRuntimeTest {
protected:
    void SetUp() override {
        ObjectRuntimeTest::SetUp();
        g_seen = Seen{};
        g_seenCells = 0;
    }
};

TEST_F(FunctionObjectTest, NativeCallPadsCellsUpToLengthButKeepsTheCount) {
    CScriptRef* f = jstest::NativeFunction(Record, 3);
    ASSERT_NE(f, nullptr);
    ZNObjectBase* self = jstest::NewObject();
    ScriptValue args[1] = {Num(7)};
    g_seenCells = 3;
    Value out;
    out.Raw().SetUndefined();
    EXPECT_EQ(JS_CallFunction(self, out, f, 1, args), 0);
    EXPECT_EQ(g_seen.self, self);
    EXPECT_EQ(g_seen.argc, 1);
    ASSERT_EQ(g_seen.kinds.size(), 3u);
    EXPECT_EQ(g_seen.kinds[0], kKindReal);
    EXPECT_EQ(g_seen.kinds[1], kKindUndefined);
    EXPECT_EQ(g_seen.kinds[2], kKindUndefined);
    EXPECT_EQ(out.v.Kind(), kKindReal);
    EXPECT_EQ(out.v.real, 42);
}

TEST_F(FunctionObjectTest, JSCallRejectsValuesThatAreNoFunctionObjects) {
    ZNObjectBase* plain = jstest::NewObject();
    const ScriptValue candidates[] = {Num(1), jstest::Undef(), Obj(plain), Obj(nullptr)};
    for (const ScriptValue& candidate : candidates) {
        Value out;
        out.Raw().SetReal(5);
        EXPECT_EQ(JS_Call(nullptr, out, candidate, 0, nullptr), 1);
        EXPECT_EQ(out.v.Kind(), kKindReal);
        EXPECT_EQ(out.v.real, 5);
    }
    CScriptRef* f = jstest::NativeFunction(Record, 0);
    Value out;
    out.Raw().SetUndefined();
    EXPECT_EQ(JS_Call(plain, out, Obj(f), 0, nullptr), 0);
    EXPECT_EQ(g_seen.calls, 1);
}

TEST_F(FunctionObjectTest, ScriptFunctionSeesPaddedArgumentsAndArgumentsLength) {
    standin::Interpreter vm;
    double argumentsLength = -1;
    std::vector<uint32_t> kinds;
    CCode* code = vm.MakeCode({standin::Do([&](standin::Run& r) {
                                   for (int i = 0; i < r.Argc(); ++i) kinds.push_back(r.Arg(i).Kind());
                                   if (r.Arguments()) argumentsLength = jstest::GetNumber(r.Arguments(), "length");
                               }),
                               standin::PushNumber(1), standin::Return()},
                              3, kCodeFlagUsesArguments);
    CScriptRef* f = vm.MakeFunction(code);
    ScriptValue args[1] = {Num(9)};
    Value out;
    out.Raw().SetUndefined();
    EXPECT_EQ(JS_CallFunction(jstest::NewObject(), out, f, 1, args), 0);
    EXPECT_EQ(kinds, (std::vector<uint32_t>{kKindReal, kKindUndefined, kKindUndefined}));
    EXPECT_EQ(argumentsLength, 3);
    EXPECT_EQ(out.v.real, 1);
}

std::vector<std::string> g_profileMarks;
void RecordProfileEnter(int32_t group, int32_t index) {
    g_profileMarks.push_back("enter " + std::to_string(group) + " " + std::to_string(index));
}
void RecordProfileLeave() { g_profileMarks.push_back("leave"); }

// With the profiler on, a script call is bracketed by its code's profile
// marks, and the callee's marks nest inside the caller's.
TEST_F(FunctionObjectTest, ProfilerMarksBracketScriptCalls) {
    standin::Interpreter vm;
    CCode* inner = vm.MakeCode({standin::PushNumber(2), standin::Return()});
    inner->index = 41;
    CScriptRef* innerFunction = vm.MakeFunction(inner);
    CCode* outer = vm.MakeCode({standin::Do([&](standin::Run&) {
                                    Value ignored;
                                    ignored.Raw().SetUndefined();
                                    JS_CallFunction(jstest::NewObject(), ignored, innerFunction, 0, nullptr);
                                }),
                                standin::PushNumber(1), standin::Return()});
    outer->index = 40;
    CScriptRef* outerFunction = vm.MakeFunction(outer);
    g_profileMarks.clear();
    Code_SetProfilerHooks(RecordProfileEnter, RecordProfileLeave);
    Value out;
    out.Raw().SetUndefined();
    EXPECT_EQ(JS_CallFunction(jstest::NewObject(), out, outerFunction, 0, nullptr), 0);
    Code_SetProfilerHooks(nullptr, nullptr);
    EXPECT_EQ(g_profileMarks, (std::vector<std::string>{"enter 1 40", "enter 1 41", "leave", "leave"}));
    EXPECT_EQ(out.v.real, 1);
}

TEST_F(FunctionObjectTest, FractionalLengthPadsNothing) {
    standin::Interpreter vm;
    int seenArgc = -1;
    CCode* code = vm.MakeCode({standin::Do([&](standin::Run& r) { seenArgc = r.Argc(); })}, 0);
    CScriptRef* f = vm.MakeFunction(code);
    f->AddReal("length", 2.5, 0);
    ScriptValue args[2] = {Num(1), Num(2)};
    Value out;
    out.Raw().SetUndefined();
    JS_CallFunction(nullptr, out, f, 2, args);
    EXPECT_EQ(seenArgc, 2);
}

TEST_F(FunctionObjectTest, ArgumentsObjectHoldsCopiesLengthAndCallee) {
    CScriptRef* callee = jstest::NativeFunction(Record, 4);
    ScriptValue args[2] = {Num(3), jstest::Str("two")};
    Value arguments;
    JS_CreateArguments(arguments.Raw(), callee, 2, args);
    args[1].Free();
    ASSERT_EQ(arguments.v.Kind(), kKindObject);
    ZNObjectBase* a = arguments.v.obj;
    EXPECT_TRUE(JS_HasClass(a, "Arguments"));
    EXPECT_EQ(jstest::GetNumber(a, "length"), 2);
    EXPECT_EQ(jstest::GetNumber(a, "0"), 3);
    EXPECT_EQ(jstest::GetText(a, "1"), "two");
    Value calleeValue;
    JS_Get(a, calleeValue.Raw(), "callee");
    ASSERT_EQ(calleeValue.v.Kind(), kKindObject);
    EXPECT_EQ(calleeValue.v.obj, callee);
    EXPECT_EQ(calleeValue.v.flags & kAttrMask, kAttrHidden);
    ZNObjectBase* store = JS_ElementStoreOf(a);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->slotCount, 4);  // the callee's "length" when larger than the count
    JS_GlobalObject->AddObject("kept", a, 0);
    Collect();
    EXPECT_EQ(jstest::GetText(a, "1"), "two");
}

TEST_F(FunctionObjectTest, BoundThisWinsOverTheCallersSelf) {
    CScriptRef* f = jstest::NativeFunction(Record, 0);
    ZNObjectBase* boundTo = jstest::NewObject();
    ScriptValue bindArgs[1] = {Obj(boundTo)};
    Value bound;
    bound.Raw().SetUndefined();
    JS_Function_bind(bound, JS_AsSelf(f), nullptr, 1, bindArgs);
    ASSERT_TRUE(JS_IsObjectOfKind(bound.v, kObjectKindFunction));
    Value out;
    out.Raw().SetUndefined();
    JS_CallFunction(jstest::NewObject(), out, static_cast<CScriptRef*>(bound.v.obj), 0, nullptr);
    EXPECT_EQ(g_seen.self, boundTo);
}

TEST_F(FunctionObjectTest, BoundArgumentsComeFirstOnDirectCalls) {
    CScriptRef* f = jstest::NativeFunction(Record, 0);
    ScriptValue bindArgs[3] = {jstest::Undef(), Num(10), Num(20)};
    Value bound;
    bound.Raw().SetUndefined();
    JS_Function_bind(bound, JS_AsSelf(f), nullptr, 3, bindArgs);
    ASSERT_TRUE(JS_IsObjectOfKind(bound.v, kObjectKindFunction));
    g_seenCells = 3;
    ScriptValue callArgs[1] = {Num(30)};
    Value out;
    out.Raw().SetUndefined();
    JS_CallFunction(nullptr, out, static_cast<CScriptRef*>(bound.v.obj), 1, callArgs);
    EXPECT_EQ(g_seen.argc, 3);
    EXPECT_EQ(g_seen.numbers, (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(g_seen.self, JS_GlobalObject);  // undefined binds the global object
}

TEST_F(FunctionObjectTest, ConstructionAlwaysYieldsTheNewObject) {
    standin::Interpreter vm;
    ZNObjectBase* other = jstest::NewObject();
    ZNObjectBase* seenThis = nullptr;
    CCode* code = vm.MakeCode({standin::Do([&](standin::Run& r) {
                                   seenThis = r.SelfObject();
                                   r.SelfObject()->AddReal("made", 1, kAttrAll);
                               }),
                               standin::PushObject(other), standin::Return()});
    CScriptRef* f = vm.MakeFunction(code);
    Value result;
    result.Raw().SetUndefined();
    JS_ConstructScriptFunction(result, JS_AsSelf(f), nullptr, 0, nullptr);
    ASSERT_EQ(result.v.Kind(), kKindObject);
    EXPECT_NE(result.v.obj, other);
    EXPECT_EQ(result.v.obj, seenThis);
    EXPECT_EQ(jstest::GetNumber(result.v.obj, "made"), 1);
    EXPECT_EQ(result.v.obj->prototype, f->reservedSlots[kReservedPrototypeSlot].obj);
    EXPECT_EQ(JS_HasInstance(f, result.v), 1);
}

TEST_F(FunctionObjectTest, NonObjectPrototypeSlotGivesNullPrototypeAndNoInstanceTest) {
    standin::Interpreter vm;
    CScriptRef* f = vm.MakeFunction(vm.MakeCode({}));
    f->reservedSlots[kReservedPrototypeSlot].Free();
    f->reservedSlots[kReservedPrototypeSlot] = Num(3);
    Value result;
    result.Raw().SetUndefined();
    JS_ConstructScriptFunction(result, JS_AsSelf(f), nullptr, 0, nullptr);
    ASSERT_EQ(result.v.Kind(), kKindObject);
    EXPECT_EQ(result.v.obj->prototype, nullptr);
    EXPECT_EQ(JS_HasInstance(f, result.v), 2);
    // The value is asked first: no object on the left is no instance.
    EXPECT_EQ(JS_HasInstance(f, Num(1)), 0);
}

TEST_F(FunctionObjectTest, HasInstanceWalksTheWholeChain) {
    standin::Interpreter vm;
    CScriptRef* f = vm.MakeFunction(vm.MakeCode({}));
    ZNObjectBase* prototype = f->reservedSlots[kReservedPrototypeSlot].obj;
    ASSERT_NE(prototype, nullptr);
    EXPECT_TRUE(JS_HasClass(prototype, "FunctionPrototype"));
    ZNObjectBase* middle = jstest::NewObject();
    middle->prototype = prototype;
    ZNObjectBase* leaf = jstest::NewObject();
    leaf->prototype = middle;
    EXPECT_EQ(JS_HasInstance(f, Obj(leaf)), 1);
    EXPECT_EQ(JS_HasInstance(f, Obj(jstest::NewObject())), 0);
    EXPECT_EQ(JS_HasInstance(f, Num(1)), 0);
    EXPECT_EQ(JS_HasInstance(f, Obj(prototype)), 0);  // an object is not an instance of itself
}

TEST_F(FunctionObjectTest, ScriptFunctionRecordMatchesTheScript) {
    standin::Interpreter vm;
    CCode* code = vm.MakeCode({}, 2, 0, "f");
    CScriptRef* f = vm.MakeFunction(code);
    EXPECT_EQ(f->code, code);
    EXPECT_TRUE(JS_HasClass(f, "Function"));
    EXPECT_EQ(f->prototype, JS_FunctionPrototype);
    EXPECT_EQ(f->constructHook, JS_ConstructScriptFunction);
    EXPECT_EQ(f->hasInstanceHook, JS_HasInstance);
    EXPECT_EQ(jstest::GetNumber(f, "length"), 2);
    ZNObjectBase* prototype = f->reservedSlots[kReservedPrototypeSlot].obj;
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->prototype, JS_ObjectPrototype);
    Value constructor;
    JS_Get(prototype, constructor.Raw(), "constructor");
    EXPECT_EQ(constructor.v.obj, f);
    // Made outside any bytecode call: an object value without an object.
    EXPECT_EQ(f->capturedScope.Kind(), kKindObject);
    EXPECT_EQ(f->capturedScope.obj, nullptr);
}

TEST_F(FunctionObjectTest, ScriptReferenceNamingNoScriptLeavesTheResult) {
    standin::Interpreter vm;
    Value out;
    out.Raw().SetReal(-1);
    JS_MakeScriptFunction(out, Num(100000 + 57));
    EXPECT_EQ(out.v.Kind(), kKindReal);
    EXPECT_EQ(out.v.real, -1);
}

TEST_F(FunctionObjectTest, ClosureKeepsTheLocalsOfItsCallAlive) {
    standin::Interpreter vm;
    CCode* inner = vm.MakeCode({standin::PushLocal("captured"), standin::Return()});
    CCode* outer = vm.MakeCode({standin::PushNumber(77), standin::SetLocal("captured"),
                                standin::Do([&](standin::Run& r) {
                                    CScriptRef* closure = vm.MakeFunction(inner);
                                    r.Push(Obj(closure));
                                }),
                                standin::Return()});
    CScriptRef* f = vm.MakeFunction(outer);
    Value closure;
    closure.Raw().SetUndefined();
    ASSERT_EQ(JS_CallFunction(nullptr, closure, f, 0, nullptr), 0);
    ASSERT_TRUE(JS_IsObjectOfKind(closure.v, kObjectKindFunction));
    auto* made = static_cast<CScriptRef*>(closure.v.obj);
    ASSERT_EQ(made->capturedScope.Kind(), kKindObject);
    ASSERT_NE(made->capturedScope.obj, nullptr);
    EXPECT_TRUE(JS_HasClass(made->capturedScope.obj, "Locals"));
    Collect();
    Value result;
    result.Raw().SetUndefined();
    ASSERT_EQ(JS_CallFunction(nullptr, result, made, 0, nullptr), 0);
    EXPECT_EQ(result.v.Kind(), kKindReal);
    EXPECT_EQ(result.v.real, 77);
}

TEST_F(FunctionObjectTest, ScriptWithoutCodeGivesUndefined) {
    standin::Interpreter vm;
    CScriptRef* f = vm.MakeFunction(vm.MakeCode({}));
    f->code = nullptr;
    Value out;
    out.Raw().SetReal(3);
    EXPECT_EQ(JS_CallFunction(nullptr, out, f, 0, nullptr), 0);
    EXPECT_EQ(out.v.Kind(), kKindUndefined);
}

TEST_F(FunctionObjectTest, ThrowInsideTheCallReportsThrownToTheCaller) {
    standin::Interpreter vm;
    CScriptRef* thrower = vm.MakeFunction(vm.MakeCode({standin::PushString("boom"), standin::Throw()}));
    bool caughtHere = false;
    int status = -1;
    // A script that calls the thrower from a native routine and catches outside it.
    CCode* outer = vm.MakeCode({standin::TryHook(3, -1), standin::Do([&](standin::Run& r) {
                                    Value out;
                                    out.Raw().SetUndefined();
                                    status = JS_CallFunction(r.SelfObject(), out, thrower, 0, nullptr);
                                }),
                                standin::Return(),
                                standin::Do([&](standin::Run& r) {
                                    caughtHere = true;
                                    r.Drop();
                                }),
                                standin::FinishCatch(), standin::PushNumber(5), standin::Return()});
    Value result;
    result.Raw().SetUndefined();
    vm.Run(outer, result);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(caughtHere);
    EXPECT_EQ(result.v.real, 5);
    EXPECT_TRUE(jstest::g_fatal.empty());
}

TEST_F(FunctionObjectTest, RunawayRecursionStopsWithARangeError) {
    standin::Interpreter vm;
    g_recursive = jstest::NativeFunction(Recurse, 0);
    vm.Pin(g_recursive);
    g_recursionCalls = 0;
    int status = -1;
    std::string message;
    CCode* code = vm.MakeCode({standin::TryHook(3, -1), standin::Do([&](standin::Run&) {
                                   Value out;
                                   out.Raw().SetUndefined();
                                   status = JS_CallFunction(nullptr, out, g_recursive, 0, nullptr);
                               }),
                               standin::Return(),
                               standin::Do([&](standin::Run& r) {
                                   ScriptValue e = r.Pop();
                                   if (e.Kind() == kKindObject && e.obj) message = jstest::GetText(e.obj, "message");
                                   e.Free();
                               }),
                               standin::FinishCatch()});
    Value result;
    result.Raw().SetUndefined();
    vm.Run(code, result);
    EXPECT_EQ(g_recursionCalls, kJSCallDepthLimit);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(message, "JS_CallFunction recursion depth failure - check for infinite recursion");
    EXPECT_TRUE(jstest::g_fatal.empty());
    // The depth is back to zero: a new call runs.
    CScriptRef* f = jstest::NativeFunction(Record, 0);
    Value out;
    out.Raw().SetUndefined();
    EXPECT_EQ(JS_CallFunction(nullptr, out, f, 0, nullptr), 0);
    EXPECT_EQ(g_seen.calls, 1);
}

// --- getter and setter calls ---

ZNObjectBase* g_variableSelf = nullptr;
double g_variableValue = 0;
bool ReadVariable(CInstance* self, int32_t index, ScriptValue& result) {
    g_variableSelf = JS_This(self);
    result.SetReal(g_variableValue + index);
    return true;
}
bool WriteVariable(CInstance* self, int32_t, const ScriptValue& value) {
    g_variableSelf = JS_This(self);
    g_variableValue = value.real;
    return true;
}

TEST_F(FunctionObjectTest, GetterThroughAPrototypeRunsWithTheObjectReadFrom) {
    CScriptRef* getter = jstest::NativeFunction(Record, 0);
    ZNObjectBase* base = jstest::NewObject();
    jstest::PutCell(base, "p", jstest::AccessorPair(getter, nullptr, kAttrAll), kAttrAll);
    ZNObjectBase* derived = jstest::NewObject();
    derived->prototype = base;
    EXPECT_EQ(jstest::GetNumber(derived, "p"), 42);
    EXPECT_EQ(g_seen.self, derived);
}

// A built-in variable's getter and setter run on the game instance read
// from; on any other object they see no instance, as the variable access
// hands them none.
TEST_F(FunctionObjectTest, AccessorCallsOfBuiltInVariables) {
    ZNObjectBase* pair = JS_MakeVariableAccessor(ReadVariable, WriteVariable);
    ASSERT_NE(pair, nullptr);
    CInstance* instance = new CInstance(0.0f, 0.0f, kFirstInstanceId, -1, false);
    ZNObjectBase* plain = jstest::NewObject();
    struct Case {
        const char* what;
        ZNObjectBase* receiver;
        ZNObjectBase* seen;
    };
    const Case cases[] = {{"a game instance", instance, instance}, {"a plain object", plain, nullptr}};
    for (const Case& c : cases) {
        g_variableValue = 12;
        g_variableSelf = plain;
        Value out;
        out.Raw().SetUndefined();
        EXPECT_EQ(JS_CallCppBuiltin(c.receiver, out, Obj(pair)), 0) << c.what;
        EXPECT_EQ(out.v.real, 12) << c.what;
        EXPECT_EQ(g_variableSelf, c.seen) << c.what;
        g_variableSelf = plain;
        EXPECT_EQ(JS_CallCppBuiltin2(c.receiver, Num(30), Obj(pair)), 0) << c.what;
        EXPECT_EQ(g_variableValue, 30) << c.what;
        EXPECT_EQ(g_variableSelf, c.seen) << c.what;
    }
    delete instance;
}

TEST_F(FunctionObjectTest, MissingHalvesOfAnAccessorPair) {
    ZNObjectBase* getterOnly = JS_MakeVariableAccessor(ReadVariable, nullptr);
    ZNObjectBase* setterOnly = JS_MakeVariableAccessor(nullptr, WriteVariable);
    g_variableValue = 4;
    Value out;
    out.Raw().SetReal(99);
    JS_CallCppBuiltin(nullptr, out, Obj(setterOnly));
    EXPECT_EQ(out.v.Kind(), kKindUndefined);
    EXPECT_EQ(JS_CallCppBuiltin2(nullptr, Num(8), Obj(getterOnly)), 0);
    EXPECT_EQ(g_variableValue, 4);
    // Not an accessor pair at all: nothing happens.
    out.Raw().SetReal(1);
    JS_CallCppBuiltin(nullptr, out, Obj(jstest::NewObject()));
    EXPECT_EQ(out.v.real, 1);
}

TEST_F(FunctionObjectTest, ScriptSetterGetsTheNewValueAndThis) {
    standin::Interpreter vm;
    ZNObjectBase* seenThis = nullptr;
    double seenValue = 0;
    CScriptRef* setter = vm.MakeFunction(vm.MakeCode({standin::Do([&](standin::Run& r) {
        seenThis = r.SelfObject();
        seenValue = r.Arg(0).real;
    })}));
    ZNObjectBase* target = jstest::NewObject();
    jstest::Value pair;
    pair.v = jstest::AccessorPair(nullptr, setter, kAttrAll);
    EXPECT_EQ(JS_CallCppBuiltin2(target, Num(6.5), pair), 0);
    EXPECT_EQ(seenThis, target);
    EXPECT_EQ(seenValue, 6.5);
}

TEST_F(FunctionObjectTest, EmptyAndThrowingFixedRoutines) {
    Value out;
    out.Raw().SetReal(2);
    JS_EmptyFunction(out, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(out.v.real, 2);
    standin::Interpreter vm;
    std::string message;
    CCode* code = vm.MakeCode({standin::TryHook(2, -1), standin::Builtin(JS_ThrowTypeErrorFunction, 0),
                               standin::Do([&](standin::Run& r) {
                                   ScriptValue e = r.Pop();
                                   if (e.Kind() == kKindObject) message = jstest::GetText(e.obj, "message");
                                   e.Free();
                               }),
                               standin::FinishCatch()});
    Value result;
    result.Raw().SetUndefined();
    vm.Run(code, result);
    EXPECT_EQ(message, "NoMessage");
}

}  // namespace function_objects_test
