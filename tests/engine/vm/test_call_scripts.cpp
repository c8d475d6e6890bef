// Calls that run bytecode in the same activation, through assembled blocks:
// scripts by index and through script_execute, the value each return type
// hands back, exit, a missing script, and calls of bytecode function values
// (self, locals, "length" padding, bound arguments, an argument of the call
// around a closure written from inside it).
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/ExecContext.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/Intrinsics.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/object/ScriptObject.h"
#include "engine/vm/VMHandlers.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace vmcallscripts {

using namespace vmtest;
using jstest::g_fatal;

// What the probe built-in saw of the running code.
struct Probe {
    int calls = 0;
    int32_t argCount = -1;
    std::vector<uint32_t> kinds;
    std::vector<double> numbers;
    CInstance* self = nullptr;
    ZNObjectBase* locals = nullptr;
    ZNObjectBase* scope = nullptr;
    int32_t callDepth = -1;
};
Probe g_probe;
ScriptValue g_function;  // what get_function gives
ZNObjectBase* g_self = nullptr;

void ProbeRoutine(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ++g_probe.calls;
    g_probe.argCount = g_VMArgCount;
    g_probe.kinds.clear();
    g_probe.numbers.clear();
    for (int32_t i = 0; i < g_VMArgCount; ++i) {
        const ScriptValue v = VM_LoadValue(reinterpret_cast<uint8_t*>(g_VMArgPtr) + 16 * i);
        g_probe.kinds.push_back(v.Kind());
        g_probe.numbers.push_back(v.Kind() == kKindReal ? v.real : __builtin_nan(""));
    }
    if (VMFrame* frame = g_VMCurrentFrame) {
        g_probe.self = frame->self;
        g_probe.locals = frame->locals;
        g_probe.scope = frame->locals ? frame->locals->scope : nullptr;
        g_probe.callDepth = frame->callDepth;
    }
    result.SetReal(-1);
}
void GetFunction(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result = g_function; }
void GetSelf(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result = jstest::Obj(g_self); }
// array_method(name): Array.prototype's method of that name.
void ArrayMethod(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc > 0 && args[0].Kind() == kKindString) JS_Get(JS_ArrayPrototype, result, args[0].GetStringText());
}
// element_text(object, name): the text of what the object's property of that
// name reads ("undefined" for none), whatever its "length" says.
void ElementText(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2 || args[0].Kind() != kKindObject || !args[0].obj || args[1].Kind() != kKindString) return;
    ScriptValue element;
    element.InitUnset();
    JS_Get(args[0].obj, element, args[1].GetStringText());
    if (element.Kind() == kKindUnset) element.SetUndefined();
    JS_ToString(result, element);
    element.Free();
}

class CallScriptsTest : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        m_savedTable = g_BuiltinTable;
        g_BuiltinTable = {nullptr, 0, 0};
        Function_Add("probe", ProbeRoutine, -1);         // 0
        Function_Add("get_function", GetFunction, 0);    // 1
        Function_Add("get_self", GetSelf, 0);            // 2
        Function_Add("@@try_hook@@", JS_TryHookRoutine, 2);            // 3
        Function_Add("@@finish_catch@@", JS_FinishCatchRoutine, 0);    // 4
        Function_Add("@@script_ref@@", JS_Intrinsic_ScriptRef, 0);     // 5
        Function_Add("array_method", ArrayMethod, 1);                  // 6
        Function_Add("element_text", ElementText, 2);                  // 7
        UseCalledScripts();
        g_probe = Probe{};
        g_function.InitUnset();
        g_self = nullptr;
    }
    void TearDown() override {
        StopCalledScripts();
        Function_FreeTable();
        g_BuiltinTable = m_savedTable;
        VMTest::TearDown();
    }
    // Assembles a script and gives it the next script index.
    AsmCode* AddScript(const std::string& text) {
        m_codes.push_back(Assemble(text, 8, 0, "callee"));
        g_calledScripts.push_back(m_codes.back() ? m_codes.back()->code : nullptr);
        return m_codes.back().get();
    }
    bool FatalMentions(const std::string& text) const {
        for (const auto& f : g_fatal)
            if (f.find(text) != std::string::npos) return true;
        return false;
    }

    BuiltinTable m_savedTable{};
    std::vector<std::unique_ptr<AsmCode>> m_codes;
};

TEST_F(CallScriptsTest, CalledScriptReturnsEveryTypeAsAWholeValue) {
    struct Row {
        const char* body;
        uint32_t kind;
        double number;      // real and bool payloads
        int64_t integer;    // int64 payload
        const char* text;   // string payload
    };
    const Row rows[] = {
        {"push.d 2.5\nret.d", kKindReal, 2.5, 0, nullptr},
        {"push.f 1.5\nret.f", kKindReal, 1.5, 0, nullptr},
        {"push.i 7\nret.i", kKindReal, 7, 0, nullptr},
        {"push.l -9\nret.l", kKindInt64, 0, -9, nullptr},
        {"push.b true\nret.b", kKindBool, 1, 0, nullptr},
        {"push.s \"abc\"\nret.s", kKindString, 0, 0, "abc"},
        {"push.d 4\nconv.d.v\nret.v", kKindReal, 4, 0, nullptr},
        {"ret.e", kKindUndefined, 0, 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        g_calledScripts.clear();
        AddScript(row.body);
        // Called: the caller gets the value, and what lay below the call stays.
        auto caller = Assemble("push.i 11\ncall.i 100000(0)\nret.v");
        ASSERT_TRUE(caller);
        jstest::Value called;
        Run(*caller, called.Raw());
        // Directly: the activation's result is the same value.
        auto direct = Assemble(row.body);
        ASSERT_TRUE(direct);
        jstest::Value own;
        Run(*direct, own.Raw());
        for (const ScriptValue* v : {&called.v, &own.v}) {
            EXPECT_EQ(v->Kind(), row.kind);
            if (row.kind == kKindReal || row.kind == kKindBool) {
                EXPECT_EQ(v->real, row.number);
            }
            if (row.kind == kKindInt64) {
                EXPECT_EQ(v->i64, row.integer);
            }
            if (row.text) {
                EXPECT_STREQ(v->GetStringText(), row.text);
            }
        }
        EXPECT_TRUE(g_fatal.empty());
    }
    EXPECT_EQ(VM_StringHandleCount(), 0);
}

TEST_F(CallScriptsTest, CallPopsItsArgumentsAndKeepsWhatLiesBelow) {
    AddScript("call.i 0(0)\npopz.v\npush.d 3\nret.d");
    // The result is dropped; the marker below the arguments comes back.
    auto caller = Assemble(
        "push.i 42\n"
        "push.d 2\nconv.d.v\n"
        "push.d 1\nconv.d.v\n"
        "call.i 100000(2)\n"
        "popz.v\n"
        "conv.i.v\n"
        "ret.v");
    ASSERT_TRUE(caller);
    jstest::Value result;
    Run(*caller, result.Raw());
    EXPECT_EQ(g_probe.argCount, 2);
    EXPECT_EQ(g_probe.numbers, (std::vector<double>{1, 2}));
    EXPECT_EQ(g_probe.callDepth, 1);
    EXPECT_EQ(result.v.Kind(), kKindReal);
    EXPECT_EQ(result.v.real, 42.0);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(CallScriptsTest, ScriptExecuteTakesTheScriptFromTheFirstArgument) {
    AddScript("push.d 0\nret.d");
    AddScript("call.i 0(0)\npopz.v\npush.d 9\nret.d");
    auto caller = Assemble(
        "push.d 30\nconv.d.v\n"
        "push.d 20\nconv.d.v\n"
        "push.d 1\nconv.d.v\n"
        "call.i 499999(3)\n"
        "ret.v");
    ASSERT_TRUE(caller);
    jstest::Value result;
    Run(*caller, result.Raw());
    EXPECT_EQ(g_probe.argCount, 2);
    EXPECT_EQ(g_probe.numbers, (std::vector<double>{20, 30}));
    EXPECT_EQ(result.v.real, 9.0);
}

TEST_F(CallScriptsTest, ExitGivesTheCallerRealZero) {
    AddScript("push.d 5\nexit.i");
    auto caller = Assemble("call.i 100000(0)\nret.v");
    ASSERT_TRUE(caller);
    jstest::Value result;
    result.v = jstest::Num(123);
    Run(*caller, result.v);
    EXPECT_EQ(result.v.Kind(), kKindReal);
    EXPECT_EQ(result.v.real, 0.0);

    // At the top the code just ends: no result is written.
    auto top = Assemble("push.d 5\nexit.i\npush.d 6\nret.d");
    ASSERT_TRUE(top);
    jstest::Value untouched;
    untouched.v = jstest::Num(123);
    Run(*top, untouched.v);
    EXPECT_EQ(untouched.v.real, 123.0);
}

TEST_F(CallScriptsTest, ScriptWithoutCodeConsumesItsArgumentsAndGivesZero) {
    CCode* empty = new CCode(-1, false);
    empty->kind = CCode::kKindCode;
    empty->name = "empty";
    g_calledScripts.push_back(empty);
    auto caller = Assemble(
        "push.i 42\n"
        "push.d 2\nconv.d.v\n"
        "push.d 1\nconv.d.v\n"
        "call.i 100000(2)\n"
        "ret.v");
    auto marker = Assemble(
        "push.i 42\n"
        "push.d 1\nconv.d.v\n"
        "call.i 100000(1)\n"
        "popz.v\n"
        "conv.i.v\n"
        "ret.v");
    ASSERT_TRUE(caller && marker);
    jstest::Value result;
    Run(*caller, result.Raw());
    EXPECT_EQ(result.v.Kind(), kKindReal);
    EXPECT_EQ(result.v.real, 0.0);
    Run(*marker, result.Raw());
    EXPECT_EQ(result.v.real, 42.0);
    EXPECT_TRUE(g_fatal.empty());
    empty->detached = true;
    delete empty;
}

TEST_F(CallScriptsTest, MissingScriptIsAnError) {
    auto caller = Assemble("call.i 100005(0)\nret.v");
    ASSERT_TRUE(caller);
    jstest::Value result;
    Run(*caller, result.Raw());
    EXPECT_TRUE(FatalMentions("call to non-existent script"));
}

TEST_F(CallScriptsTest, FunctionValueRunsItsCodeWithSelfLocalsAndPaddedArguments) {
    AsmCode* body = AddScript("call.i 0(0)\npopz.v\npush.d 5\nret.d");
    ZNObjectBase* scope = jstest::NewObject();
    g_function = BytecodeFunction(body->code, 3, scope);
    g_self = jstest::NewObject();
    auto* instance = reinterpret_cast<CInstance*>(0x4000);
    auto caller = Assemble(
        "push.d 1\nconv.d.v\n"
        "call.i 2(0)\n"  // self
        "call.i 1(0)\n"  // the function
        "call.v 1\n"
        "ret.v");
    ASSERT_TRUE(caller);
    jstest::Value result;
    Run(*caller, result.Raw(), instance, instance);
    ASSERT_TRUE(g_fatal.empty()) << g_fatal.front();
    EXPECT_EQ(g_probe.argCount, 3);
    EXPECT_EQ(g_probe.kinds, (std::vector<uint32_t>{kKindReal, kKindUndefined, kKindUndefined}));
    EXPECT_EQ(g_probe.numbers[0], 1.0);
    EXPECT_EQ(g_probe.self, reinterpret_cast<CInstance*>(g_self));
    EXPECT_NE(g_probe.locals, nullptr);
    EXPECT_EQ(g_probe.scope, scope);
    EXPECT_EQ(result.v.real, 5.0);
}

TEST_F(CallScriptsTest, BoundBytecodeFunctionSeesBoundArgumentsFirst) {
    AsmCode* body = AddScript("call.i 0(0)\npopz.v\npush.d 6\nret.d");
    ScriptValue target = BytecodeFunction(body->code, 0, nullptr);
    ZNObjectBase* boundSelf = jstest::NewObject();
    ScriptValue bindArgs[] = {jstest::Obj(boundSelf), jstest::Num(1), jstest::Num(2)};
    JS_Function_bind(g_function, reinterpret_cast<CInstance*>(target.obj), nullptr, 3, bindArgs);
    ASSERT_EQ(g_function.Kind(), kKindObject);
    g_self = jstest::NewObject();
    auto caller = Assemble(
        "push.i 77\n"
        "push.d 3\nconv.d.v\n"
        "call.i 2(0)\n"
        "call.i 1(0)\n"
        "call.v 1\n"
        "popz.v\n"
        "conv.i.v\n"
        "ret.v");
    ASSERT_TRUE(caller);
    jstest::Value result;
    Run(*caller, result.Raw());
    ASSERT_TRUE(g_fatal.empty()) << g_fatal.front();
    EXPECT_EQ(g_probe.numbers, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(g_probe.self, reinterpret_cast<CInstance*>(boundSelf));
    EXPECT_EQ(result.v.real, 77.0);
}

// An argument of a call written from a closure made in it (argument 0, one
// scope up) is what the call's arguments object then reads, whatever the
// library did to its elements first: the write and the reads find one place.
TEST_F(CallScriptsTest, AClosuresWriteToTheOuterCallsArgumentIsWhatItsArgumentsObjectReads) {
    // g = function () { argument 0 of the call around it = 5 }
    AddScript("push.d 5\nconv.d.v\npop.v.v -13.#256\npush.d 0\nret.d");
    // [].name.call(arguments, the values pushed before)
    auto onArguments = [](const char* name, int argc) {
        return "push.v local.#100000\npush.s \"" + std::string(name) + "\"\nconv.s.v\ncall.i 6(1)\ncall.v " +
               std::to_string(argc) + "\n";
    };
    const std::string nine = "push.d 9\nconv.d.v\n";
    struct Row {
        const char* body;   // what f does before it calls g
        std::string steps;  // the same as code
        int argc;           // f() or f(1)
        const char* expected;
        const char* element = nullptr;  // read arguments[element] instead of the joined elements
    };
    const Row rows[] = {
        {"[].unshift.call(arguments, 9);", nine + onArguments("unshift", 1) + "popz.v\n", 0, "5"},
        {"[].unshift.call(arguments, 9, 8);", "push.d 8\nconv.d.v\n" + nine + onArguments("unshift", 2) + "popz.v\n", 0,
         "5,8"},
        {"[].unshift.call(arguments, 9);", nine + onArguments("unshift", 1) + "popz.v\n", 1, "5,1"},
        {"[].push.call(arguments, 9);", nine + onArguments("push", 1) + "popz.v\n", 0, "5"},
        {"", "", 1, "5"},
        // No argument passed: the write past the store's length is still the element.
        {"", "", 0, "5", "0"},
    };
    for (const Row& row : rows) {
        const std::string read = row.element ? "arguments[" + std::string(row.element) + "]" : "[].join.call(arguments)";
        SCOPED_TRACE("function f() { " + std::string(row.body) + " g(); return " + read + "; } f(" +
                     (row.argc > 0 ? "1" : "") + ")");
        g_fatal.clear();
        // f, of length 0, makes g in its call, calls it, and gives its elements joined
        // (or the one element the row names).
        const std::string readSteps =
            row.element ? "push.s \"" + std::string(row.element) + "\"\nconv.s.v\npush.v local.#100000\ncall.i 7(2)\n"
                        : onArguments("join", 0);
        m_codes.push_back(Assemble(row.steps +
                                   "call.i 2(0)\n"                                 // self
                                   "push.i 100000\nconv.i.v\ncall.i 5(1)\n"        // g, closing over f's call
                                   "call.v 0\npopz.v\n" +
                                   readSteps + "ret.v"));
        ASSERT_TRUE(m_codes.back());
        m_codes.back()->code->argFlags = kCodeFlagUsesArguments;
        g_function = BytecodeFunction(m_codes.back()->code, 0, nullptr);
        g_self = jstest::NewObject();
        const std::string passed = row.argc > 0 ? "push.d 1\nconv.d.v\n" : "";
        auto caller = Assemble(passed + "call.i 2(0)\ncall.i 1(0)\ncall.v " + std::to_string(row.argc) + "\nret.v");
        ASSERT_TRUE(caller);
        jstest::Value result;
        Run(*caller, result.Raw());
        ASSERT_TRUE(g_fatal.empty()) << g_fatal.front();
        EXPECT_FALSE(JS_ExceptionPending);
        ASSERT_EQ(result.v.Kind(), kKindString);
        EXPECT_STREQ(result.v.GetStringText(), row.expected);
    }
}

TEST_F(CallScriptsTest, CallOfUndefinedThrowsIntoTheCatchBlock) {
    // try { undefined() } catch (e) { return e }
    auto code = Assemble(
        "push.d -1\nconv.d.v\n"      // 0: no finally
        "push.d 88\nconv.d.v\n"      // 16: the catch block's offset
        "call.i 3(2)\npopz.v\n"      // 32: try_hook
        "push.d 0\nconv.d.v\n"       // 44: self
        "call.i 1(0)\n"               // 60: the (unset) function
        "call.v 0\n"                  // 68
        "push.d 1\nret.d\n"          // 72: not reached
        "call.i 4(0)\npopz.v\n"      // 88: finish_catch
        "ret.v");
    ASSERT_TRUE(code);
    jstest::Value result;
    Run(*code, result.Raw());
    ASSERT_TRUE(g_fatal.empty()) << g_fatal.front();
    ASSERT_EQ(result.v.Kind(), kKindObject);
    EXPECT_EQ(jstest::GetText(result.v.obj, "message"), "Invalid callv target");
    EXPECT_FALSE(JS_ExceptionPending);
}

}  // namespace vmcallscripts
