// Elements keep their attributes through every method, on the interpreter:
// each row is the body of a script function f, assembled from the
// expressions below and called as f(the row's numbers). The row gives what
// f returns (or the exception it threw) and then the object it kept: its
// listed names, each own property's value and attributes, and its length.
// An Arguments object's name from 2^24 up is deleted as the property it is.
// Freezing and sealing never fail. unshift and sort move values among the
// indices and leave each index's attributes, and the store methods reach an
// accessor element through its getter and setter. A closure's write of the
// outer call's argument is an element write of its arguments object, and its
// read an element read, as the interpreter's read of a[i] is. Last, many
// random steps against a model of the rules.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/javascript/ExecContext.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/Intrinsics.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/javascript/ValueMakers.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace vmelementattributes {

using namespace vmtest;
using jstest::g_fatal;

// ---------------------------------------------------------------------------
// What the scripts call

// The built-ins, by index.
enum : int { kLib, kNewObject, kNewArray, kScriptRef, kKeep, kUndefined, kSelf, kFunction, kTryHook, kTryUnhook,
             kFinishCatch, kThrown, kMember, kStep, kValue };

ZNObjectBase* g_kept = nullptr;
ZNObjectBase* g_self = nullptr;
ScriptValue g_function;
std::vector<std::string> g_setterSaw;

// The text a script sees of a value.
std::string TextOf(const ScriptValue& value) {
    jstest::Value text;
    if (JS_ToString(text.Raw(), value) != ConversionStatus_Done || text.v.Kind() != kKindString) return "<no text>";
    return text.v.GetStringText() ? text.v.GetStringText() : "";
}

// lib("Object.defineProperty"): the value at the dotted path from the global
// object ("[]" standing for Array.prototype, which the constructor keeps in a
// slot of its own).
void Lib(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1 || args[0].Kind() != kKindString) return;
    std::string path = args[0].GetStringText();
    jstest::Value at;
    at.Raw() = jstest::Obj(JS_GlobalObject);
    if (path.rfind("[].", 0) == 0) {
        at.Raw() = jstest::Obj(JS_ArrayPrototype);
        path = path.substr(3);
    }
    for (size_t start = 0; start <= path.size();) {
        const size_t dot = std::min(path.find('.', start), path.size());
        jstest::Value next;
        const std::string part = path.substr(start, dot - start);
        if (at.v.Kind() == kKindObject && at.v.obj) JS_Get(at.v.obj, next.Raw(), part.c_str());
        at.Raw() = next.v;
        next.v.InitUnset();
        start = dot + 1;
    }
    result = at.v;
    at.v.InitUnset();
}
// keep(o): remembers the object whose state the row gives afterwards, and gives it back.
void Keep(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1 || args[0].Kind() != kKindObject) return;
    g_kept = args[0].obj;
    JS_GlobalObject->AddObject("kept", g_kept, 0);
    result = args[0];
}
void Undefined(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetUndefined(); }
void GetSelf(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result = jstest::Obj(g_self); }
void GetFunction(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result = g_function; }
// member(o, name): o.name, read as a script reads it (through a getter).
void Member(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2 || args[0].Kind() != kKindObject || !args[0].obj || args[1].Kind() != kKindString) return;
    JS_Get(args[0].obj, result, args[1].GetStringText());
}
// thrown(e): what a catch block received, as the row's result.
void Thrown(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetNewString(("throws " + (argc > 0 ? TextOf(args[0]) : std::string("<nothing>"))).c_str());
}

// step(): runs the random test's step; value(): the value its closure writes.
std::function<void(ScriptValue&)> g_step;
ScriptValue g_value;
void Step(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    if (g_step) g_step(result);
}
void Value(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result = g_value; }

// Functions the scripts find as globals: a getter, a setter that notes what
// it was given, and callbacks.
void Twenty(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(20); }
void Noting(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_setterSaw.push_back(argc > 0 ? TextOf(args[0]) : "<none>");
}
void Identity(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc > 0) result.CopyFrom(args[0]);
}
void Always(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetBool(true); }
void Sum(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(argc > 1 ? args[0].real + args[1].real : 0);
}
// Getters: whether `this` is the kept object; one that throws.
void IsKept(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    result.SetBool(g_kept && JS_This(self) == g_kept);
}
void Throwing(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { JS_ThrowTypeError("from the getter"); }

// ---------------------------------------------------------------------------
// The assembly a script's expressions compile to: each pushes one value.

using Code = std::string;

Code Call(int builtin, int argc) { return "call.i " + std::to_string(builtin) + "(" + std::to_string(argc) + ")\n"; }
Code Num(double d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", d);
    return std::string("push.d ") + text + "\nconv.d.v\n";
}
Code Text(const std::string& s) { return "push.s \"" + s + "\"\nconv.s.v\n"; }
Code Undefined() { return Call(kUndefined, 0); }
Code Lib(const std::string& path) { return Text(path) + Call(kLib, 1); }
Code Arguments() { return "push.v local.#100000\n"; }
Code Local() { return "push.v local.#100001\n"; }
// Statements: local = value; the value of an expression dropped.
Code SetLocal(const Code& value) { return value + "pop.v.v local.#100001\n"; }
Code Drop(const Code& value) { return value + "popz.v\n"; }
// function.call(self, args...): the arguments, last first, then self and the function.
Code CallValue(const Code& function, const Code& self, const std::vector<Code>& args) {
    Code code;
    for (auto it = args.rbegin(); it != args.rend(); ++it) code += *it;
    return code + self + function + "call.v " + std::to_string(args.size()) + "\n";
}
Code ObjectFunction(const std::string& name, const std::vector<Code>& args) {
    return CallValue(Lib("Object." + name), Lib("Object"), args);
}
// [].name.call(self, args...)
Code ArrayMethod(const std::string& name, const Code& self, const std::vector<Code>& args) {
    return CallValue(Lib("[]." + name), self, args);
}
// {name: value, ...} and [elements...]
Code Literal(const std::vector<std::pair<std::string, Code>>& fields) {
    Code code;
    for (auto it = fields.rbegin(); it != fields.rend(); ++it) code += it->second + Text(it->first);
    return code + Call(kNewObject, static_cast<int>(fields.size() * 2));
}
Code ArrayOf(const std::vector<Code>& elements) {
    Code code;
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) code += *it;
    return code + Call(kNewArray, static_cast<int>(elements.size()));
}
Code Keep(const Code& value) { return value + Call(kKeep, 1); }
Code Member(const Code& target, const std::string& name) { return Text(name) + target + Call(kMember, 2); }
// target[key] = value (a statement) and delete target[key] (its answer).
Code Assign(const Code& target, const Code& key, const Code& value) { return value + key + target + "popv.v.v -10\n"; }
Code Delete(const Code& target, const Code& key) { return key + target + "pop.v.~ -10.#0\n"; }
// target[key], read by the interpreter.
Code Index(const Code& target, const Code& key) { return key + target + "push.v -10.#0\n"; }
Code DefineProperty(const Code& target, const std::string& name,
                    const std::vector<std::pair<std::string, Code>>& descriptor) {
    return Drop(ObjectFunction("defineProperty", {target, Text(name), Literal(descriptor)}));
}

// ---------------------------------------------------------------------------

class ElementAttributesTest : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        m_savedTable = g_BuiltinTable;
        g_BuiltinTable = {nullptr, 0, 0};
        Function_Add("lib", Lib, 1);                              // kLib
        Function_Add("@@NewObject@@", JS_Intrinsic_NewObject, 0);  // kNewObject
        Function_Add("@@NewArray@@", JS_Intrinsic_NewArray, 0);    // kNewArray
        Function_Add("@@script_ref@@", JS_Intrinsic_ScriptRef, 0); // kScriptRef
        Function_Add("keep", Keep, 1);                            // kKeep
        Function_Add("undefined_value", Undefined, 0);            // kUndefined
        Function_Add("get_self", GetSelf, 0);                     // kSelf
        Function_Add("get_function", GetFunction, 0);             // kFunction
        Function_Add("@@try_hook@@", JS_TryHookRoutine, 2);        // kTryHook
        Function_Add("@@try_unhook@@", JS_TryUnhookRoutine, 0);    // kTryUnhook
        Function_Add("@@finish_catch@@", JS_FinishCatchRoutine, 0);// kFinishCatch
        Function_Add("thrown", Thrown, 1);                        // kThrown
        Function_Add("member", Member, 2);                        // kMember
        Function_Add("step", Step, 0);                            // kStep
        Function_Add("value", Value, 0);                          // kValue
        UseCalledScripts();
        const std::pair<const char*, BuiltinRoutine> globals[] = {
            {"twenty", Twenty}, {"noting", Noting},  {"identity", Identity}, {"always", Always},
            {"sum", Sum},       {"isKept", IsKept}, {"throwing", Throwing}};
        for (const auto& [name, routine] : globals) JS_AddNativeFunction(JS_GlobalObject, name, routine, 1, kAttrAll);
        // g: a closure that writes 5 into argument 0 of the call it is made in.
        m_codes.push_back(Assemble("push.d 5\nconv.d.v\npop.v.v -13.#256\npush.d 0\nret.d", 8, 0, "g"));
        g_calledScripts.push_back(m_codes.back() ? m_codes.back()->code : nullptr);
        // h: a closure that gives argument 0 of the call it is made in.
        m_codes.push_back(Assemble("push.v -13.#256\nret.v", 8, 0, "h"));
        g_calledScripts.push_back(m_codes.back() ? m_codes.back()->code : nullptr);
        g_self = jstest::NewObject();
        JS_GlobalObject->AddObject("self", g_self, 0);
    }
    void TearDown() override {
        StopCalledScripts();
        g_kept = nullptr;
        g_self = nullptr;
        g_function.InitUnset();
        g_step = nullptr;
        Function_FreeTable();
        g_BuiltinTable = m_savedTable;
        VMTest::TearDown();
    }

    // g(), made in the running call (a statement); h(), likewise (its value).
    static Code CallClosure() {
        return Drop(CallValue("push.i 100000\nconv.i.v\n" + Call(kScriptRef, 1), Call(kSelf, 0), {}));
    }
    static Code CallReader() {
        return CallValue("push.i 100001\nconv.i.v\n" + Call(kScriptRef, 1), Call(kSelf, 0), {});
    }

    // Runs function f() { try { return body; } catch (e) { return thrown(e); } }
    // as f(numbers): what it returned, as text.
    std::string Run(const Code& body, const std::vector<double>& numbers) {
        g_kept = nullptr;
        g_setterSaw.clear();
        Code passed;
        for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) passed += Num(*it);
        std::unique_ptr<Prepared>& prepared = m_prepared[passed + "/" + body];
        if (!prepared) {
            prepared = std::make_unique<Prepared>();
            // The catch block's offset: past the hook (44 bytes), the body and its return.
            const Code tail = Call(kTryUnhook, 0) + "popz.v\nret.v\n";
            auto measured = Assemble(body + tail);
            if (!measured) return "<no code>";
            const Code hooked = Num(-1) + Num(44.0 + static_cast<double>(measured->assembled.code.size())) +
                                Call(kTryHook, 2) + "popz.v\n" + body + tail + Call(kFinishCatch, 0) + "popz.v\n" +
                                Call(kThrown, 1) + "ret.v\n";
            prepared->f = Assemble(hooked, 8, 0, "f");
            if (!prepared->f) return "<no code>";
            prepared->f->code->argFlags = kCodeFlagUsesArguments;
            prepared->function = BytecodeFunction(prepared->f->code, 0, nullptr);
            JS_GlobalObject->AddObject(("f" + std::to_string(m_prepared.size())).c_str(), prepared->function.obj, 0);
            prepared->caller = Assemble(passed + Call(kSelf, 0) + Call(kFunction, 0) + "call.v " +
                                        std::to_string(numbers.size()) + "\nret.v");
            if (!prepared->caller) return "<no caller>";
        }
        g_function = prepared->function;
        jstest::Value result;
        VMTest::Run(*prepared->caller, result.Raw());
        EXPECT_TRUE(g_fatal.empty()) << g_fatal.front();
        EXPECT_FALSE(JS_ExceptionPending);
        g_fatal.clear();
        JS_ResetExceptionState();
        return TextOf(result.v);
    }

    // The kept object: its listed names; each own property (but "length"
    // and "callee") as name=value and its attributes (w writable, e
    // enumerable, c configurable, '-' for each one clear; an accessor's
    // value is "get/set", "get" or "set"); its length.
    static std::string State(ZNObjectBase* o) {
        if (!o) return "<nothing kept>";
        std::string keys;
        std::string own;
        for (bool enumerableOnly : {true, false}) {
            JS_PropertyIterator it;
            it.Start(o, enumerableOnly);
            for (jstest::Value name; it.Next(name.Raw());) {
                const std::string text = name.v.GetStringText();
                if (enumerableOnly) {
                    keys += (keys.empty() ? "" : ",") + text;
                    continue;
                }
                if (text == "length" || text == "callee") continue;
                jstest::Value cell;
                JS_GetOwnProperty(o, cell.Raw(), text.c_str());
                std::string value = TextOf(cell.v);
                if (JS_IsObjectOfKind(cell.v, kObjectKindAccessor)) {
                    auto half = [&cell](int i) {
                        const ScriptValue* h = cell.v.obj->slots ? &cell.v.obj->slots[i] : nullptr;
                        return h && (h->Kind() == kKindAccessor || h->Kind() == kKindObject) && h->obj;
                    };
                    value = half(0) && half(1) ? "get/set" : (half(0) ? "get" : (half(1) ? "set" : "none"));
                }
                const uint32_t bits = cell.v.flags;
                own += (own.empty() ? "" : ", ") + text + "=" + value + " " + ((bits & kAttrWritable) ? "w" : "-") +
                       ((bits & kAttrEnumerable) ? "e" : "-") + ((bits & kAttrConfigurable) ? "c" : "-");
            }
        }
        jstest::Value length;
        JS_Get(o, length.Raw(), "length");
        return "keys " + keys + "; " + own + "; length " + (length.v.Kind() == kKindUnset ? "none" : TextOf(length.v));
    }

    struct Row {
        const char* script;
        Code body;
        std::vector<double> numbers;  // f is called with these
        const char* result;
        const char* after;  // the State of the kept object
        const char* setterSaw = "";  // what the noting setter was given, in order
    };
    void RunRows(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            EXPECT_EQ(Run(row.body, row.numbers), row.result) << row.script;
            EXPECT_EQ(State(g_kept), row.after) << row.script << " afterwards";
            std::string saw;
            for (const std::string& s : g_setterSaw) saw += (saw.empty() ? "" : ",") + s;
            EXPECT_EQ(saw, row.setterSaw) << row.script << ": what the setter was given";
        }
    }

    // A row's function and its caller, assembled once.
    struct Prepared {
        std::unique_ptr<AsmCode> f;
        ScriptValue function;
        std::unique_ptr<AsmCode> caller;
    };

    BuiltinTable m_savedTable{};
    std::vector<std::unique_ptr<AsmCode>> m_codes;
    std::map<std::string, std::unique_ptr<Prepared>> m_prepared;
    // The random test's closures and readers, assembled once, by their text.
    CCode* StepCode(const Code& text) {
        std::unique_ptr<AsmCode>& code = m_stepCodes[text];
        if (!code) code = Assemble(text, 8, 0, "g");
        return code ? code->code : nullptr;
    }
    std::map<Code, std::unique_ptr<AsmCode>> m_stepCodes;
};

// ---------------------------------------------------------------------------
// The rows' pieces

// a = keep([numbers]) (undefined for a NaN), as a statement.
Code KeptArray(const std::vector<double>& numbers) {
    std::vector<Code> elements;
    for (double d : numbers) elements.push_back(d == d ? Num(d) : Undefined());
    return SetLocal(Keep(ArrayOf(elements)));
}
Code KeptArguments() { return Drop(Keep(Arguments())); }
const double kU = __builtin_nan("");  // undefined in an array literal
// {get: twenty, set: noting, enumerable: true, configurable: true}
const std::vector<std::pair<std::string, Code>> kAccessor = {
    {"get", Lib("twenty")}, {"set", Lib("noting")}, {"enumerable", Num(1)}, {"configurable", Num(1)}};
Code Join(const Code& self) { return ArrayMethod("join", self, {}); }

// ---------------------------------------------------------------------------
// unshift: each index keeps its attributes; a write that would be refused
// refuses the method before anything changes; an accessor element is read
// through its getter and written through its setter

TEST_F(ElementAttributesTest, UnshiftMovesValuesAndLeavesEachIndexItsAttributes) {
    std::vector<Row> rows = {
        {"function f() { keep(arguments); Object.defineProperty(arguments, 0, {value: 7}); "
         "return [].unshift.call(arguments, 9); } f(1, 2, 3)",
         KeptArguments() + DefineProperty(Arguments(), "0", {{"value", Num(7)}}) +
             ArrayMethod("unshift", Arguments(), {Num(9)}),
         {1, 2, 3}, "throws TypeError: NoMessage", "keys 1,2; 0=7 ---, 1=2 wec, 2=3 wec; length 3"},
        {"a = keep([1, 2, 3]); Object.defineProperty(a, 1, {value: 7}); a.unshift(9)",
         KeptArray({1, 2, 3}) + DefineProperty(Local(), "1", {{"value", Num(7)}}) +
             ArrayMethod("unshift", Local(), {Num(9)}),
         {}, "throws TypeError: NoMessage", "keys 0,2; 0=1 wec, 1=7 ---, 2=3 wec; length 3"},
        // Writable but fixed: the value moves on, the bits stay at index 1.
        {"a = keep([1, 2, 3]); Object.defineProperty(a, 1, {value: 7, writable: true}); a.unshift(9)",
         KeptArray({1, 2, 3}) + DefineProperty(Local(), "1", {{"value", Num(7)}, {"writable", Num(1)}}) +
             ArrayMethod("unshift", Local(), {Num(9)}),
         {}, "4", "keys 0,2,3; 0=9 wec, 1=1 w--, 2=7 wec, 3=3 wec; length 4"},
        // The hole at 0 would move onto the fixed element at 1, which may not go.
        {"a = keep([1, 2, 3]); delete a[0]; Object.defineProperty(a, 1, {value: 2, writable: true}); a.unshift(9)",
         KeptArray({1, 2, 3}) + Drop(Delete(Local(), Num(0))) +
             DefineProperty(Local(), "1", {{"value", Num(2)}, {"writable", Num(1)}}) +
             ArrayMethod("unshift", Local(), {Num(9)}),
         {}, "throws TypeError: NoMessage", "keys 2; 1=2 w--, 2=3 wec; length 3"},
        // The getter's value moves up; the value arriving goes to the setter.
        {"a = keep([1, 2, 3]); Object.defineProperty(a, 1, {get: twenty, set: noting, enumerable: true, "
         "configurable: true}); a.unshift(9)",
         KeptArray({1, 2, 3}) + DefineProperty(Local(), "1", kAccessor) + ArrayMethod("unshift", Local(), {Num(9)}),
         {}, "4", "keys 0,1,2,3; 0=9 wec, 1=get/set -ec, 2=20 wec, 3=3 wec; length 4", "1"},
        {"a = keep([1, 2, 3]); Object.defineProperty(a, 1, {get: twenty, configurable: true}); a.unshift(9)",
         KeptArray({1, 2, 3}) + DefineProperty(Local(), "1", {{"get", Lib("twenty")}, {"configurable", Num(1)}}) +
             ArrayMethod("unshift", Local(), {Num(9)}),
         {}, "throws TypeError: NoMessage", "keys 0,2; 0=1 wec, 1=get --c, 2=3 wec; length 3"},
        // As before.
        {"a = keep([1, 2]); a.unshift(9, 8)", KeptArray({1, 2}) + ArrayMethod("unshift", Local(), {Num(9), Num(8)}),
         {}, "4", "keys 0,1,2,3; 0=9 wec, 1=8 wec, 2=1 wec, 3=2 wec; length 4"},
        {"function f() { keep(arguments); return [].unshift.call(arguments, 9); } f(1, 2)",
         KeptArguments() + ArrayMethod("unshift", Arguments(), {Num(9)}), {1, 2}, "3",
         "keys 0,1,2; 0=9 wec, 1=1 wec, 2=2 wec; length 3"},
    };
    RunRows(rows);
}

// ---------------------------------------------------------------------------
// sort: the values are sorted and each index keeps its attributes, so a
// sealed Array stays sealed and the undefined values placed last stay
// elements; an accessor element gives its getter's value and takes its new
// one through its setter

TEST_F(ElementAttributesTest, SortOrdersTheValuesAndLeavesEachIndexItsAttributes) {
    std::vector<Row> rows = {
        {"a = keep([3, undefined, 1]); Object.seal(a); a.sort(); a.length = 0; [a.length, a.join(), delete a[2]]",
         KeptArray({3, kU, 1}) + Drop(ObjectFunction("seal", {Local()})) + Drop(ArrayMethod("sort", Local(), {})) +
             Assign(Local(), Text("length"), Num(0)) +
             ArrayOf({Member(Local(), "length"), Join(Local()), Delete(Local(), Num(2))}),
         {}, "3,1,3,,false", "keys 0,1,2; 0=1 we-, 1=3 we-, 2=undefined we-; length 3"},
        {"a = keep([3, undefined, 1]); a.sort()", KeptArray({3, kU, 1}) + ArrayMethod("sort", Local(), {}), {}, "1,3,",
         "keys 0,1,2; 0=1 wec, 1=3 wec, 2=undefined wec; length 3"},
        {"function f() { keep(arguments); arguments[1] = undefined; Object.seal(arguments); "
         "[].sort.call(arguments); return [].join.call(arguments); } f(3, 2, 1)",
         KeptArguments() + Assign(Arguments(), Num(1), Undefined()) + Drop(ObjectFunction("seal", {Arguments()})) +
             Drop(ArrayMethod("sort", Arguments(), {})) + Join(Arguments()),
         {3, 2, 1}, "1,3,", "keys 0,1,2; 0=1 we-, 1=3 we-, 2=undefined we-; length 3"},
        // Writable but fixed: the bits stay at index 0.
        {"a = keep([3, 1, 2]); Object.defineProperty(a, 0, {value: 3, writable: true}); a.sort()",
         KeptArray({3, 1, 2}) + DefineProperty(Local(), "0", {{"value", Num(3)}, {"writable", Num(1)}}) +
             ArrayMethod("sort", Local(), {}),
         {}, "1,2,3", "keys 1,2; 0=1 w--, 1=2 wec, 2=3 wec; length 3"},
        // The hole sorts last, onto the fixed element at 2, which may not go.
        {"a = keep([3, 1, 2]); delete a[1]; Object.defineProperty(a, 2, {value: 2, writable: true}); a.sort()",
         KeptArray({3, 1, 2}) + Drop(Delete(Local(), Num(1))) +
             DefineProperty(Local(), "2", {{"value", Num(2)}, {"writable", Num(1)}}) + ArrayMethod("sort", Local(), {}),
         {}, "throws TypeError: NoMessage", "keys 0; 0=3 wec, 2=2 w--; length 3"},
        // 20 (the getter's) sorts first by its text; the 3 that lands at 1 goes to the setter.
        {"a = keep([3, 1, 5]); Object.defineProperty(a, 1, {get: twenty, set: noting, enumerable: true, "
         "configurable: true}); a.sort()",
         KeptArray({3, 1, 5}) + DefineProperty(Local(), "1", kAccessor) + ArrayMethod("sort", Local(), {}), {},
         "20,20,5", "keys 0,1,2; 0=20 wec, 1=get/set -ec, 2=5 wec; length 3", "3"},
        // As before: a length write and a frozen Array, which refuses.
        {"a = keep([3, 1]); a.length = 0; a.sort()",
         KeptArray({3, 1}) + Assign(Local(), Text("length"), Num(0)) + ArrayMethod("sort", Local(), {}), {}, "",
         "keys ; ; length 0"},
        {"a = keep([3, 1]); Object.freeze(a); a.sort()",
         KeptArray({3, 1}) + Drop(ObjectFunction("freeze", {Local()})) + ArrayMethod("sort", Local(), {}), {},
         "throws TypeError: NoMessage", "keys 0,1; 0=3 -e-, 1=1 -e-; length 2"},
    };
    RunRows(rows);
}

// ---------------------------------------------------------------------------
// Freezing and sealing an object never fails: twice, after preventExtensions,
// a property that holds undefined

TEST_F(ElementAttributesTest, FreezeAndSealClearTheBitsWhateverTheObjectHolds) {
    const auto keptObject = [](std::vector<std::string> steps) {
        Code code = SetLocal(Keep(Literal({{"x", Undefined()}})));
        for (const std::string& step : steps) code += Drop(ObjectFunction(step, {Local()}));
        return code;
    };
    std::vector<Row> rows = {
        {"o = keep({x: undefined}); Object.freeze(o); Object.freeze(o); Object.isFrozen(o)",
         keptObject({"freeze", "freeze"}) + ObjectFunction("isFrozen", {Local()}), {}, "true",
         "keys x; x=undefined -e-; length none"},
        {"o = keep({x: undefined}); Object.preventExtensions(o); Object.freeze(o); Object.isFrozen(o)",
         keptObject({"preventExtensions", "freeze"}) + ObjectFunction("isFrozen", {Local()}), {}, "true",
         "keys x; x=undefined -e-; length none"},
        {"o = keep({x: undefined}); Object.seal(o); Object.seal(o); Object.isSealed(o)",
         keptObject({"seal", "seal"}) + ObjectFunction("isSealed", {Local()}), {}, "true",
         "keys x; x=undefined we-; length none"},
        {"o = keep({x: undefined}); Object.seal(o); Object.freeze(o); Object.isFrozen(o)",
         keptObject({"seal", "freeze"}) + ObjectFunction("isFrozen", {Local()}), {}, "true",
         "keys x; x=undefined -e-; length none"},
        // An Arguments object's name from 2^24 up is a named property.
        {"function f() { keep(arguments); arguments[16777216] = undefined; Object.preventExtensions(arguments); "
         "Object.freeze(arguments); return Object.isFrozen(arguments); } f(1)",
         KeptArguments() + Assign(Arguments(), Num(16777216), Undefined()) +
             Drop(ObjectFunction("preventExtensions", {Arguments()})) + Drop(ObjectFunction("freeze", {Arguments()})) +
             ObjectFunction("isFrozen", {Arguments()}),
         {1}, "true", "keys 16777216,0; 16777216=undefined -e-, 0=1 -e-; length 1"},
        // As before.
        {"o = keep({x: undefined}); Object.freeze(o); Object.isFrozen(o)",
         keptObject({"freeze"}) + ObjectFunction("isFrozen", {Local()}), {}, "true",
         "keys x; x=undefined -e-; length none"},
        {"a = keep([undefined, 1]); Object.freeze(a); Object.freeze(a); Object.isFrozen(a)",
         KeptArray({kU, 1}) + Drop(ObjectFunction("freeze", {Local()})) + Drop(ObjectFunction("freeze", {Local()})) +
             ObjectFunction("isFrozen", {Local()}),
         {}, "true", "keys 0,1; 0=undefined -e-, 1=1 -e-; length 2"},
    };
    RunRows(rows);
}

// ---------------------------------------------------------------------------
// A closure's write of the outer call's argument is an element write of the
// call's arguments object, and its read an element read

TEST_F(ElementAttributesTest, AClosuresArgumentWriteAndReadAreElementAccesses) {
    // function f() { keep(arguments); (the steps); g(); return [].join.call(arguments); }
    // with g = function () { argument 0 of the call around it = 5 }
    const auto closure = [](const Code& steps) { return KeptArguments() + steps + CallClosure() + Join(Arguments()); };
    // function f() { keep(arguments); (the steps); return h(); }
    // with h = function () { return argument 0 of the call around it }
    const auto reading = [](const Code& steps) { return KeptArguments() + steps + CallReader(); };
    std::vector<Row> rows = {
        {"Object.freeze(arguments); g(); f(1)", closure(Drop(ObjectFunction("freeze", {Arguments()}))), {1}, "1",
         "keys 0; 0=1 -e-; length 1"},
        {"Object.defineProperty(arguments, \"0\", {value: 7}); g(); f(1)",
         closure(DefineProperty(Arguments(), "0", {{"value", Num(7)}})), {1}, "7", "keys ; 0=7 ---; length 1"},
        {"Object.preventExtensions(arguments); g(); f()",
         closure(Drop(ObjectFunction("preventExtensions", {Arguments()}))), {}, "", "keys ; ; length 0"},
        {"Object.seal(arguments); g(); f()", closure(Drop(ObjectFunction("seal", {Arguments()}))), {}, "",
         "keys ; ; length 0"},
        {"Object.freeze(arguments); g(); f()", closure(Drop(ObjectFunction("freeze", {Arguments()}))), {}, "",
         "keys ; ; length 0"},
        // The element keeps its attributes, or gets them all when new.
        {"g(); f(1)", closure(""), {1}, "5", "keys 0; 0=5 wec; length 1"},
        {"Object.defineProperty(arguments, \"0\", {value: 7, writable: true}); g(); f(1)",
         closure(DefineProperty(Arguments(), "0", {{"value", Num(7)}, {"writable", Num(1)}})), {1}, "5",
         "keys ; 0=5 w--; length 1"},
        {"g(); f()", closure(""), {}, "", "keys 0; 0=5 wec; length 0"},
        // An accessor element takes the write through its setter.
        {"Object.defineProperty(arguments, \"0\", {get: twenty, set: noting, enumerable: true, configurable: true}); "
         "g(); f(1)",
         closure(DefineProperty(Arguments(), "0", kAccessor)), {1}, "20", "keys 0; 0=get/set -ec; length 1", "5"},
        // Sealed, the element stays writable and keeps its bits.
        {"Object.seal(arguments); g(); f(1)", closure(Drop(ObjectFunction("seal", {Arguments()}))), {1}, "5",
         "keys 0; 0=5 we-; length 1"},
        // An accessor element gives its getter's value, with the arguments
        // object as this; without a getter, undefined.
        {"Object.defineProperty(arguments, \"0\", {get: twenty, set: noting, enumerable: true, configurable: true}); "
         "return h(); f(1)",
         reading(DefineProperty(Arguments(), "0", kAccessor)), {1}, "20", "keys 0; 0=get/set -ec; length 1"},
        {"Object.defineProperty(arguments, \"0\", {get: isKept}); return h(); f(1)",
         reading(DefineProperty(Arguments(), "0", {{"get", Lib("isKept")}})), {1}, "true", "keys ; 0=get ---; length 1"},
        {"Object.defineProperty(arguments, \"0\", {set: noting, configurable: true}); return h(); f(1)",
         reading(DefineProperty(Arguments(), "0", {{"set", Lib("noting")}, {"configurable", Num(1)}})), {1},
         "undefined", "keys ; 0=set --c; length 1"},
        {"Object.defineProperty(arguments, \"0\", {get: throwing}); return h(); f(1)",
         reading(DefineProperty(Arguments(), "0", {{"get", Lib("throwing")}})), {1}, "throws TypeError: from the getter",
         "keys ; 0=get ---; length 1"},
        // The setter takes g's write; h reads through the getter.
        {"Object.defineProperty(arguments, \"0\", {get: twenty, set: noting, enumerable: true, configurable: true}); "
         "g(); return h(); f(1)",
         reading(DefineProperty(Arguments(), "0", kAccessor) + CallClosure()), {1}, "20",
         "keys 0; 0=get/set -ec; length 1", "5"},
        // As before: the value, as a define or g's write left it.
        {"return h(); f(1)", reading(""), {1}, "1", "keys 0; 0=1 wec; length 1"},
        {"Object.defineProperty(arguments, \"0\", {value: 7}); return h(); f(1)",
         reading(DefineProperty(Arguments(), "0", {{"value", Num(7)}})), {1}, "7", "keys ; 0=7 ---; length 1"},
        {"g(); return h(); f()", reading(CallClosure()), {}, "5", "keys 0; 0=5 wec; length 0"},
    };
    RunRows(rows);
}

// ---------------------------------------------------------------------------
// A delete takes the names every read and write takes as elements there

TEST_F(ElementAttributesTest, ADeleteFindsThePropertyWhereWritesPutIt) {
    std::vector<Row> rows = {
        {"function f() { keep(arguments); arguments[16777216] = 6; return delete arguments[16777216]; } f(1)",
         KeptArguments() + Assign(Arguments(), Num(16777216), Num(6)) + Delete(Arguments(), Num(16777216)), {1},
         "true", "keys 0; 0=1 wec; length 1"},
        // The name with leading zeros reads and writes element 1.
        {"function f() { keep(arguments); return delete arguments[\"000000000000000000001\"]; } f(1, 2)",
         KeptArguments() + Delete(Arguments(), Text("000000000000000000001")), {1, 2}, "true",
         "keys 0; 0=1 wec; length 2"},
        {"a = keep([1, 2]); delete a[\"000000000000000000001\"]",
         KeptArray({1, 2}) + Delete(Local(), Text("000000000000000000001")), {}, "true", "keys 0; 0=1 wec; length 2"},
        // As before: an index past the elements answers false; a named property goes.
        {"function f() { keep(arguments); return delete arguments[5]; } f(1)",
         KeptArguments() + Delete(Arguments(), Num(5)), {1}, "false", "keys 0; 0=1 wec; length 1"},
        {"function f() { keep(arguments); arguments.x = 6; return delete arguments.x; } f(1)",
         KeptArguments() + Assign(Arguments(), Text("x"), Num(6)) + Delete(Arguments(), Text("x")), {1}, "true",
         "keys 0; 0=1 wec; length 1"},
    };
    RunRows(rows);
}

// ---------------------------------------------------------------------------
// The store methods read an accessor element through its getter, so its
// value, not the accessor, reaches a callback or a new Array

TEST_F(ElementAttributesTest, StoreMethodsReadAnAccessorElementsValue) {
    // a = [1, accessor reading 20, 3]
    const Code array = KeptArray({1, 2, 3}) + DefineProperty(Local(), "1", kAccessor);
    const char* const kCopied = "keys 0,1,2; 0=1 wec, 1=20 wec, 2=3 wec; length 3";
    const char* const kKept = "keys 0,1,2; 0=1 wec, 1=get/set -ec, 2=3 wec; length 3";
    std::vector<Row> rows = {
        {"keep(a.concat())", array + Keep(ArrayMethod("concat", Local(), {})), {}, "1,20,3", kCopied},
        {"keep(a.filter(always))", array + Keep(ArrayMethod("filter", Local(), {Lib("always")})), {}, "1,20,3",
         kCopied},
        {"keep(a.map(identity))", array + Keep(ArrayMethod("map", Local(), {Lib("identity")})), {}, "1,20,3", kCopied},
        {"a.indexOf(20)", array + ArrayMethod("indexOf", Local(), {Num(20)}), {}, "1", kKept},
        {"a.lastIndexOf(20)", array + ArrayMethod("lastIndexOf", Local(), {Num(20)}), {}, "1", kKept},
        {"a.reduce(sum)", array + ArrayMethod("reduce", Local(), {Lib("sum")}), {}, "24", kKept},
        {"a.reduceRight(sum)", array + ArrayMethod("reduceRight", Local(), {Lib("sum")}), {}, "24", kKept},
    };
    RunRows(rows);
}

// ---------------------------------------------------------------------------
// The interpreter's read of an element, a[i], gives an accessor element's
// value: its getter's, with the object as this

TEST_F(ElementAttributesTest, TheInterpretersElementReadGivesAnAccessorsValue) {
    // a = keep([1, 2, 3]) with element 1 defined by the descriptor
    const auto array = [](const std::vector<std::pair<std::string, Code>>& descriptor) {
        return KeptArray({1, 2, 3}) + DefineProperty(Local(), "1", descriptor);
    };
    const auto configurable = [](const char* half, const char* function) {
        return std::vector<std::pair<std::string, Code>>{{half, Lib(function)}, {"configurable", Num(1)}};
    };
    std::vector<Row> rows = {
        {"Object.defineProperty(a, 1, {get: twenty, set: noting, enumerable: true, configurable: true}); a[1]",
         array(kAccessor) + Index(Local(), Num(1)), {}, "20",
         "keys 0,1,2; 0=1 wec, 1=get/set -ec, 2=3 wec; length 3"},
        {"Object.defineProperty(a, 1, {get: isKept, configurable: true}); a[1]",
         array(configurable("get", "isKept")) + Index(Local(), Num(1)), {}, "true",
         "keys 0,2; 0=1 wec, 1=get --c, 2=3 wec; length 3"},
        {"Object.defineProperty(a, 1, {set: noting, configurable: true}); a[1]",
         array(configurable("set", "noting")) + Index(Local(), Num(1)), {}, "undefined",
         "keys 0,2; 0=1 wec, 1=set --c, 2=3 wec; length 3"},
        {"Object.defineProperty(a, 1, {get: throwing, configurable: true}); a[1]",
         array(configurable("get", "throwing")) + Index(Local(), Num(1)), {}, "throws TypeError: from the getter",
         "keys 0,2; 0=1 wec, 1=get --c, 2=3 wec; length 3"},
        // As before: an Arguments object's accessor element, a plain element,
        // one past the length and a hole.
        {"function f() { keep(arguments); Object.defineProperty(arguments, 0, {get: twenty, set: noting, "
         "enumerable: true, configurable: true}); return arguments[0]; } f(1)",
         KeptArguments() + DefineProperty(Arguments(), "0", kAccessor) + Index(Arguments(), Num(0)), {1}, "20",
         "keys 0; 0=get/set -ec; length 1"},
        {"a = keep([1, 2, 3]); a[0]", KeptArray({1, 2, 3}) + Index(Local(), Num(0)), {}, "1",
         "keys 0,1,2; 0=1 wec, 1=2 wec, 2=3 wec; length 3"},
        {"a = keep([1, 2, 3]); a[5]", KeptArray({1, 2, 3}) + Index(Local(), Num(5)), {}, "undefined",
         "keys 0,1,2; 0=1 wec, 1=2 wec, 2=3 wec; length 3"},
        {"a = keep([1, 2, 3]); delete a[1]; a[1]",
         KeptArray({1, 2, 3}) + Drop(Delete(Local(), Num(1))) + Index(Local(), Num(1)), {}, "undefined",
         "keys 0,2; 0=1 wec, 2=3 wec; length 3"},
    };
    RunRows(rows);
}

// ---------------------------------------------------------------------------
// Many random steps at once against a model of the elements as one map from
// index to value and attributes, beside the length and the extensible flag:
// assignments, defines with every attribute, with and without a value,
// deletes, push, pop, shift, reverse, unshift, sort, freeze, seal,
// preventExtensions and, on an arguments object, a closure's write of the
// outer call's argument (by the interpreter); in a second round also
// accessor defines, the interpreter's reads of a[i] and closures' reads of
// the outer call's arguments. The model holds the runtime's rules: an element
// holding undefined counts as absent for an assignment and a define (an
// object not extensible takes none there), the attribute rules of a define,
// and the store methods' element writes (each index keeping its attributes);
// every read of an accessor gives its getter's value, every write goes to its
// setter. After every step each index reads what the model holds, with its
// attributes, and the listed names, the length, the joined text and the
// frozen, sealed and extensible tests agree.

namespace model {

constexpr uint32_t kW = kAttrWritable, kE = kAttrEnumerable, kC = kAttrConfigurable;
constexpr uint32_t kNamed = 16777216;  // an Arguments object's first named index

// A property: a whole number or undefined, and its attribute bits; or the
// accessor {get: twenty, set: noting}, which reads 20 and takes every write
// without a change.
struct Cell {
    bool undefinedValue = false;
    double number = 0;
    uint32_t attributes = kAttrAll;
    bool accessor = false;
};
Cell Of(double d) { return Cell{false, d, kAttrAll}; }
Cell Undefined() { return Cell{true, 0, kAttrAll}; }
Cell Accessor(uint32_t bits) { return Cell{false, 0, bits, true}; }
constexpr double kGetterValue = 20;
bool SameValue(const Cell& a, const Cell& b) {
    return a.undefinedValue == b.undefinedValue && (a.undefinedValue || a.number == b.number);
}
std::string TextOf(const Cell& c) {
    if (c.accessor) return "get/set";
    if (c.undefinedValue) return "undefined";
    char text[32];
    std::snprintf(text, sizeof text, "%g", c.number);
    return text;
}

// What an own-property read gives: nothing (a hole, or no property), or a cell.
using Own = std::optional<Cell>;

// The TypeError a step raises, with its message.
struct Refused {
    const char* message = "NoMessage";
};
constexpr Refused kNotDeleted{"Trying to delete a non-configurable variable in a strict mode script."};

struct Elements {
    bool arguments = false;
    std::map<uint32_t, Cell> entries;  // below `stored`; the store's gap filler is undefined without bits
    uint32_t stored = 0;               // the store's length (an Array's length)
    double length = 0;                 // an Arguments object's "length"
    uint32_t lengthAttributes = kAttrHidden;
    Own named;  // an Arguments object's property kNamed
    bool extensible = true;

    static bool GapFiller(const Own& own) {
        return own && !own->accessor && own->undefinedValue && own->attributes == 0;
    }
    static bool Absent(const Own& own) { return !own || (!own->accessor && own->undefinedValue); }
    // What a read of the property gives: an accessor's getter's value.
    static Own ValueOf(const Own& own) { return own && own->accessor ? Own{Of(kGetterValue)} : own; }
    Own Entry(uint32_t i) const {
        const auto found = entries.find(i);
        return found == entries.end() ? Own{} : Own{found->second};
    }
    // The own property: past an Array's length it reads undefined.
    Own Read(uint32_t i) const {
        if (i == kNamed) return named;
        if (!arguments && i >= stored) return Cell{true, 0, 0};
        return Entry(i);
    }
    Own Get(uint32_t i) const { return ValueOf(Read(i)); }
    uint32_t ByNameLength() const { return arguments ? static_cast<uint32_t>(length) : stored; }
    bool Removable(const Own& own) const { return !own || GapFiller(own) || (own->attributes & kC); }

    void Place(uint32_t i, const Cell& cell) {
        if (i == kNamed) {
            named = cell;
            return;
        }
        if (!arguments)
            for (uint32_t k = stored; k < i; ++k) entries[k] = Cell{true, 0, 0};
        entries[i] = cell;
        if (i >= stored) stored = i + 1;
    }
    // An assignment: refused by a read-only property, or a new one (absent:
    // undefined counts) on an object not extensible; it keeps the
    // property's attributes, or gives a new one all.
    bool Put(uint32_t i, const Cell& value) {
        const Own own = Read(i);
        if (own && own->accessor) return true;  // the setter takes it
        if (Absent(own) ? !extensible : !(own->attributes & kW)) return false;
        Cell cell = value;
        cell.attributes = Absent(own) ? kAttrAll : own->attributes;
        Place(i, cell);
        return true;
    }
    void PutOrRefuse(uint32_t i, const Cell& value) {
        if (!Put(i, value)) throw Refused{};
    }
    // Object.defineProperty(a, i, {value?, writable, enumerable, configurable}),
    // or with accessor (bits e and c alone) {get: twenty, set: noting, ...}.
    // A define without a value keeps the current one, an accessor too.
    void Define(uint32_t i, const std::optional<Cell>& value, uint32_t bits, bool accessor = false) {
        const Own current = Read(i);
        Cell d = accessor ? Accessor(bits) : value ? *value : (current ? *current : Undefined());
        d.attributes = bits;
        if (Absent(current)) {
            if (!extensible) throw Refused{};
            Place(i, d);
            return;
        }
        const Cell& c = *current;
        if (c.accessor || d.accessor) {
            // Every pair made is a new object, so only the pair kept is the same one.
            if (c.accessor && d.accessor && !accessor && c.attributes == bits) return;
            if (!(c.attributes & kC) && ((bits & kC) || (bits & kE) != (c.attributes & kE))) throw Refused{};
            if (c.accessor != d.accessor) {
                // A change of kind: only a configurable property takes one, keeping
                // the enumerable and configurable bits both have.
                if (!(c.attributes & kC)) throw Refused{};
                d.attributes = (bits & kW) | (bits & c.attributes & (kE | kC));
            }
            Place(i, d);
            return;
        }
        if (c.attributes == bits && SameValue(c, d)) return;
        if (!(c.attributes & kC) && ((bits & kC) || (bits & kE) != (c.attributes & kE))) throw Refused{};
        if (!(c.attributes & kC) && !(c.attributes & kW) && ((bits & kW) || !SameValue(c, d))) throw Refused{};
        Place(i, d);
    }
    bool Delete(uint32_t i, bool strict) {
        if (i == kNamed) {
            if (!named) return true;
            if (!(named->attributes & kC)) {
                if (strict) throw kNotDeleted;
                return false;
            }
            named.reset();
            return true;
        }
        if (i >= stored) return false;
        const Own own = Entry(i);
        if (!Removable(own)) {
            if (strict) throw kNotDeleted;
            return false;
        }
        entries.erase(i);
        return true;
    }
    void PutLength(double value) {
        if (!(lengthAttributes & kW)) throw Refused{};
        if (arguments) {
            length = value;
            return;
        }
        // The length setter stops past the last element that may not go.
        uint32_t reached = static_cast<uint32_t>(value);
        for (uint32_t k = stored; k-- > reached;)
            if (!Removable(Entry(k))) {
                reached = k + 1;
                break;
            }
        for (auto it = entries.lower_bound(reached); it != entries.end();) it = entries.erase(it);
        stored = reached;
    }

    // What a store method's write of the index takes: a value onto an element
    // needs it writable, onto no element (a hole, the gap filler) an
    // extensible object; a hole needs the element removable.
    bool Takes(const Own& target, const Own& moved) const {
        if (!moved) return Removable(target);
        if (target && target->accessor) return true;  // its setter takes it
        if (!target || GapFiller(target)) return (GapFiller(target) && moved->undefinedValue) || extensible;
        return (target->attributes & kW) != 0;
    }
    // Writes the moved values (nothing: a hole) into the indices, each keeping its bits.
    void MoveInto(const std::vector<Own>& values) {
        for (uint32_t k = 0; k < values.size(); ++k)
            if (!Takes(Entry(k), values[k])) throw Refused{};
        std::map<uint32_t, Cell> after;
        for (uint32_t k = 0; k < values.size(); ++k) {
            if (!values[k]) continue;
            const Own target = Entry(k);
            Cell cell = *values[k];
            if (target && target->accessor) {
                cell = *target;
            } else if (GapFiller(target) && cell.undefinedValue) {
                cell = *target;
            } else {
                cell.attributes = !target || GapFiller(target) ? kAttrAll : target->attributes;
            }
            after[k] = cell;
        }
        entries = after;
        stored = static_cast<uint32_t>(values.size());
    }

    // The methods, as they are written: the by-name ones through Read, Put
    // (throwing) and Delete (strict), the store methods on the entries.
    std::string Push(const Cell& value) {
        if (!arguments) {
            if (!extensible || !(lengthAttributes & kW)) throw Refused{};
            entries[stored] = Cell{value.undefinedValue, value.number, kAttrAll};
            return std::to_string(++stored);
        }
        const uint32_t at = ByNameLength();
        PutOrRefuse(at, value);
        PutLength(at + 1.0);
        return std::to_string(at + 1);
    }
    std::string Pop() {
        const uint32_t n = ByNameLength();
        if (n == 0) return "undefined";
        const Own last = Get(n - 1);
        Delete(n - 1, true);
        PutLength(n - 1.0);
        return last ? TextOf(*last) : "undefined";
    }
    std::string Shift() {
        const uint32_t n = ByNameLength();
        if (n == 0) {
            PutLength(0);
            return "undefined";
        }
        const Own first = Get(0);
        for (uint32_t k = 1; k < n; ++k) {
            if (Read(k))
                PutOrRefuse(k - 1, *Get(k));
            else
                Delete(k - 1, true);
        }
        Delete(n - 1, true);
        PutLength(n - 1.0);
        return first ? TextOf(*first) : "undefined";
    }
    void Reverse() {
        const uint32_t n = ByNameLength();
        for (uint32_t lower = 0; lower < n / 2; ++lower) {
            const uint32_t upper = n - lower - 1;
            const Own lowerValue = Get(lower);
            const Own upperValue = Get(upper);
            if (lowerValue && upperValue) {
                PutOrRefuse(upper, *lowerValue);
                PutOrRefuse(lower, *upperValue);
            } else if (lowerValue) {
                PutOrRefuse(upper, *lowerValue);
                Delete(lower, true);
            } else if (upperValue) {
                PutOrRefuse(lower, *upperValue);
                Delete(upper, true);
            }
        }
    }
    std::string Unshift(const Cell& value) {
        if (!extensible || !(lengthAttributes & kW)) throw Refused{};
        std::vector<Own> values{value};
        for (uint32_t k = 0; k < stored; ++k) values.push_back(ValueOf(Entry(k)));
        MoveInto(values);
        if (arguments) PutLength(stored);
        return std::to_string(stored);
    }
    void Sort() {
        if (stored < 2) return;
        std::vector<Cell> defined;
        size_t undefinedCount = 0;
        for (uint32_t k = 0; k < stored; ++k) {
            const Own e = ValueOf(Entry(k));
            if (!e) continue;
            if (e->undefinedValue)
                ++undefinedCount;
            else
                defined.push_back(*e);
        }
        std::stable_sort(defined.begin(), defined.end(),
                         [](const Cell& a, const Cell& b) { return TextOf(a) < TextOf(b); });
        std::vector<Own> values(defined.begin(), defined.end());
        values.resize(defined.size() + undefinedCount, Undefined());
        values.resize(stored);
        MoveInto(values);
    }
    void Restrict(uint32_t clear) {
        for (auto& [index, cell] : entries) cell.attributes &= ~clear;
        if (named) named->attributes &= ~clear;
        lengthAttributes &= ~clear;
        extensible = false;
    }

    // The names an object lists, enumerable only or all, as the engine walks
    // them: named properties in the order made, then the elements.
    std::string Names(bool enumerableOnly) const {
        std::string text;
        const auto add = [&text](const std::string& name) { text += (text.empty() ? "" : ",") + name; };
        if (!enumerableOnly) add("length");
        if (named && (!enumerableOnly || (named->attributes & kE))) add(std::to_string(kNamed));
        for (const auto& [index, cell] : entries)
            if (!enumerableOnly || (cell.attributes & kE)) add(std::to_string(index));
        return text;
    }
    std::string Joined() const {
        std::string text;
        bool previousMissing = false;
        for (uint32_t k = 0; k < ByNameLength(); ++k) {
            if (k > 0 && !previousMissing) text += ",";
            const Own e = Get(k);
            previousMissing = !e;
            if (e && !e->undefinedValue) text += TextOf(*e);
        }
        return text;
    }
    // isFrozen and isSealed: an Array's "length" is an accessor, whose writable bit they do not ask.
    bool Fixed(bool frozen) const {
        std::vector<std::pair<Cell, bool>> all;  // a cell, and whether it is a data property
        all.push_back({Cell{false, 0, lengthAttributes}, arguments});
        if (named) all.push_back({*named, !named->accessor});
        for (const auto& [index, cell] : entries) all.push_back({cell, !cell.accessor});
        for (const auto& [cell, data] : all) {
            if (cell.attributes & kC) return false;
            if (frozen && data && (cell.attributes & kW)) return false;
        }
        return !extensible;
    }
};

}  // namespace model

// The engine's side of a step, run inside the interpreter's try statement:
// a call of a library function with `this` and the arguments.
std::string CallLibrary(ZNObjectBase* self, ZNObjectBase* owner, const char* name, std::vector<ScriptValue> args) {
    jstest::Value function;
    JS_Get(owner, function.Raw(), name);
    jstest::Value out;
    out.Raw().SetUndefined();
    JS_CallFunction(self, out.Raw(), static_cast<CScriptRef*>(function.v.obj), static_cast<int>(args.size()),
                    args.data());
    return out.v.Kind() == kKindObject && out.v.obj == self ? std::string("a") : TextOf(out.v);
}

// The object as a step leaves it, in the model's words: each index's value
// and attribute bits (or none), the names listed (enumerable ones, all), the
// length, the joined text and the three tests.
std::string EngineState(ZNObjectBase* a, const std::vector<uint32_t>& indices) {
    std::string text;
    for (uint32_t i : indices) {
        jstest::Value cell;
        JS_GetOwnProperty(a, cell.Raw(), std::to_string(i).c_str());
        const std::string bits = std::to_string(cell.v.flags & kAttrMask);
        const std::string value = JS_IsObjectOfKind(cell.v, kObjectKindAccessor) ? "get/set" : TextOf(cell.v);
        text += std::to_string(i) + "=" + (cell.v.Kind() == kKindUnset ? "none" : value + "/" + bits) + " ";
    }
    for (bool enumerableOnly : {true, false}) {
        std::string names;
        JS_PropertyIterator it;
        it.Start(a, enumerableOnly);
        for (jstest::Value name; it.Next(name.Raw());) names += (names.empty() ? "" : ",") + TextOf(name.v);
        text += (enumerableOnly ? "keys [" : "names [") + names + "] ";
    }
    jstest::Value length;
    JS_Get(a, length.Raw(), "length");
    jstest::Value joined;
    JS_Array_join(joined.Raw(), JS_AsSelf(a), nullptr, 0, nullptr);
    ZNObjectBase* object = ObjectConstructorValue.obj;
    return text + "length " + TextOf(length.v) + " join [" + TextOf(joined.v) + "] frozen " +
           CallLibrary(object, object, "isFrozen", {jstest::Obj(a)}) + " sealed " +
           CallLibrary(object, object, "isSealed", {jstest::Obj(a)}) + " extensible " +
           CallLibrary(object, object, "isExtensible", {jstest::Obj(a)});
}

std::string ModelState(const model::Elements& m, const std::vector<uint32_t>& indices) {
    std::string text;
    for (uint32_t i : indices) {
        const model::Own own = m.Read(i);
        const std::string bits = own ? std::to_string(own->attributes) : "";
        text += std::to_string(i) + "=" + (own ? model::TextOf(*own) + "/" + bits : "none") + " ";
    }
    char length[32];
    std::snprintf(length, sizeof length, "%g", m.arguments ? m.length : static_cast<double>(m.stored));
    const auto yes = [](bool b) { return std::string(b ? "true" : "false"); };
    return text + "keys [" + m.Names(true) + "] names [" + m.Names(false) + "] length " + length + " join [" +
           m.Joined() + "] frozen " + yes(m.Fixed(true)) + " sealed " + yes(m.Fixed(false)) + " extensible " +
           yes(m.extensible);
}

TEST_F(ElementAttributesTest, ManyStepsOnElementsAgreeWithTheModel) {
    std::mt19937 random;
    int programs = 0;
    int differing = 0;
    ZNObjectBase* const objectConstructor = ObjectConstructorValue.obj;
    jstest::Value getter;
    jstest::Value setter;
    JS_Get(JS_GlobalObject, getter.Raw(), "twenty");
    JS_Get(JS_GlobalObject, setter.Raw(), "noting");
    // The steps beyond the first 16 kinds.
    enum { kAccessorDefine = 100, kElementRead, kClosureWrite, kClosureRead };
    // Each round: the arguments objects' programs, then the Arrays', from one seed.
    struct Round {
        bool accessors;
        bool arguments;
        int programs;
    };
    for (const Round round : {Round{false, true, 300}, Round{false, false, 300}, Round{true, true, 150},
                              Round{true, false, 150}}) {
        const bool accessors = round.accessors;
        const bool arguments = round.arguments;
        if (arguments) random.seed(accessors ? 2470 : 247);
        std::vector<uint32_t> indices{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        if (arguments) indices.push_back(model::kNamed);
        for (int run = 0; run < round.programs; ++run, ++programs) {
            // The object: f(1, 2, 3)'s arguments object, or [1, 2, 3].
            jstest::Value made;
            ScriptValue passed[3] = {jstest::Num(1), jstest::Num(2), jstest::Num(3)};
            if (arguments)
                JS_CreateArguments(made.Raw(), nullptr, 3, passed);
            else
                JS_Intrinsic_NewArray(made.Raw(), nullptr, nullptr, 3, passed);
            ASSERT_EQ(made.v.Kind(), kKindObject);
            ZNObjectBase* a = made.v.obj;
            JS_GlobalObject->AddObject("subject", a, 0);
            model::Elements m;
            m.arguments = arguments;
            for (uint32_t i = 0; i < 3; ++i) m.entries[i] = model::Of(i + 1.0);
            m.stored = 3;
            m.length = 3;
            // The closures g0 ... g7 and h0 ... h7 made in the call whose arguments object a is:
            // function () { argument k of the call around it = value(); }
            // function () { return argument k of the call around it; }
            std::vector<CScriptRef*> closures;
            std::vector<CScriptRef*> readers;
            const auto madeIn = [this](const Code& text, ZNObjectBase* scope, const std::string& name) {
                const ScriptValue function = BytecodeFunction(StepCode(text), 0, scope);
                JS_GlobalObject->AddObject(name.c_str(), function.obj, 0);
                return static_cast<CScriptRef*>(function.obj);
            };
            if (arguments) {
                ZNObjectBase* locals = ZNObjectBase_CreateLocals(8);
                GC_PushOwner(locals);
                locals->VarSlot(0)->Assign(jstest::Obj(a));
                GC_PopOwner();
                JS_GlobalObject->AddObject("subjectLocals", locals, 0);
                for (int k = 0; k < 8; ++k) {
                    const std::string argument = "-13.#" + std::to_string(256 + k);
                    closures.push_back(madeIn(Call(kValue, 0) + "pop.v.v " + argument + "\npush.d 0\nret.d", locals,
                                               "g" + std::to_string(k)));
                    readers.push_back(madeIn("push.v " + argument + "\nret.v", locals, "h" + std::to_string(k)));
                }
            }
            std::string script = arguments ? "function f() { a = arguments;" : "a = [1, 2, 3];";
            for (int step = 0; step < 15; ++step) {
                const uint32_t index = arguments && random() % 12 == 0 ? model::kNamed : random() % 8;
                const std::string name = std::to_string(index);
                const bool undefinedValue = random() % 8 == 0;
                const double number = static_cast<double>(random() % 100);
                const model::Cell value = undefinedValue ? model::Undefined() : model::Of(number);
                const std::string valueText = model::TextOf(value);
                const ScriptValue engineValue = undefinedValue ? JS_UndefinedValue() : jstest::Num(number);
                const uint32_t bits = random() % 8;
                const bool namesValue = random() % 2 == 0;
                // Mostly writes; a lock (freeze, seal or preventExtensions) now and then.
                int kind = static_cast<int>(random() % (accessors ? (arguments ? 23 : 19) : (arguments ? 18 : 16)));
                if (kind >= 16 && !accessors) kind = kClosureWrite;
                if (kind >= 16 && accessors)
                    kind = kind < 18 ? kAccessorDefine : kind == 18 ? kElementRead : kind < 21 ? kClosureWrite
                                                                                               : kClosureRead;
                const int lock = static_cast<int>(random() % 3);
                // The model's answer (filled in as the model runs) and the engine's step.
                std::string expected = "undefined";
                std::function<std::string()> engineStep;
                const auto onA = [a](const char* method, std::vector<ScriptValue> args) {
                    return [a, method, args]() { return CallLibrary(a, JS_ArrayPrototype, method, args); };
                };
                // Object.defineProperty(a, name, {the fields}).
                using Fields = std::vector<std::pair<const char*, ScriptValue>>;
                const auto defining = [a, name, objectConstructor](const Fields& fields) {
                    return [a, name, objectConstructor, fields]() {
                        ZNObjectBase* descriptor = jstest::NewObject();
                        JS_GlobalObject->AddObject("descriptor", descriptor, 0);
                        for (const auto& [field, v] : fields) JS_PutProperty(descriptor, v, field, false);
                        jstest::Value key;
                        key.Raw() = jstest::Str(name.c_str());
                        CallLibrary(objectConstructor, objectConstructor, "defineProperty",
                                    {jstest::Obj(a), key.v, jstest::Obj(descriptor)});
                        return std::string("undefined");
                    };
                };
                // A read by a bytecode function: what it returns, and what the model reads.
                const auto reading = [](CScriptRef* function) {
                    return [function]() {
                        jstest::Value out;
                        out.Raw().SetUndefined();
                        JS_CallFunction(nullptr, out.Raw(), function, 0, nullptr);
                        return TextOf(out.v);
                    };
                };
                const auto readModel = [&m](uint32_t i, const char* missing) {
                    const model::Own read = m.Get(i);
                    return read ? model::TextOf(*read) : std::string(missing);
                };
                const auto onObject = [a, objectConstructor](const char* function) {
                    return [a, objectConstructor, function]() {
                        CallLibrary(objectConstructor, objectConstructor, function, {jstest::Obj(a)});
                        return std::string("undefined");
                    };
                };
                try {
                    switch (kind) {
                        case 0:
                        case 1:
                        case 2:
                            script += " a[" + name + "] = " + valueText + ";";
                            engineStep = [a, name, engineValue]() {
                                JS_PutProperty(a, engineValue, name.c_str(), false);
                                return std::string("undefined");
                            };
                            m.Put(index, value);
                            break;
                        case 3:
                        case 4:
                        case 5: {
                            std::string fields;
                            if (namesValue) fields = "value: " + valueText + ", ";
                            fields += std::string("writable: ") + ((bits & model::kW) ? "true" : "false") +
                                      ", enumerable: " + ((bits & model::kE) ? "true" : "false") +
                                      ", configurable: " + ((bits & model::kC) ? "true" : "false");
                            script += " Object.defineProperty(a, " + name + ", {" + fields + "});";
                            Fields descriptor;
                            if (namesValue) descriptor.push_back({"value", engineValue});
                            descriptor.push_back({"writable", jstest::Bool(bits & model::kW)});
                            descriptor.push_back({"enumerable", jstest::Bool(bits & model::kE)});
                            descriptor.push_back({"configurable", jstest::Bool(bits & model::kC)});
                            engineStep = defining(descriptor);
                            m.Define(index, namesValue ? std::optional<model::Cell>(value) : std::nullopt, bits);
                            break;
                        }
                        case 6:
                            script += " delete a[" + name + "];";
                            engineStep = [a, name]() {
                                jstest::Value answer;
                                JS_DeleteHook hook = JS_DeleteHookOf(a);
                                (hook ? hook : JS_OrdinaryDelete)(a, answer.Raw(), name.c_str(), false);
                                return TextOf(answer.v);
                            };
                            expected = m.Delete(index, false) ? "true" : "false";
                            break;
                        case 7:
                            script += " a.push(" + valueText + ");";
                            engineStep = onA("push", {engineValue});
                            expected = m.Push(value);
                            break;
                        case 8:
                            script += " a.pop();";
                            engineStep = onA("pop", {});
                            expected = m.Pop();
                            break;
                        case 9:
                            script += " a.shift();";
                            engineStep = onA("shift", {});
                            expected = m.Shift();
                            break;
                        case 10:
                            script += " a.reverse();";
                            engineStep = onA("reverse", {});
                            expected = "a";
                            m.Reverse();
                            break;
                        case 11:
                        case 12:
                            script += " a.unshift(" + valueText + ");";
                            engineStep = onA("unshift", {engineValue});
                            expected = m.Unshift(value);
                            break;
                        case 13:
                        case 14:
                            script += " a.sort();";
                            engineStep = onA("sort", {});
                            expected = "a";
                            m.Sort();
                            break;
                        case 15: {
                            const char* const locks[] = {"freeze", "seal", "preventExtensions"};
                            script += std::string(" Object.") + locks[lock] + "(a);";
                            engineStep = onObject(locks[lock]);
                            if (lock == 2)
                                m.extensible = false;
                            else
                                m.Restrict(lock == 0 ? model::kW | model::kC : model::kC);
                            break;
                        }
                        case kAccessorDefine: {
                            const uint32_t pairBits = bits & (model::kE | model::kC);
                            script += " Object.defineProperty(a, " + name + ", {get: twenty, set: noting, enumerable: " +
                                      ((bits & model::kE) ? "true" : "false") +
                                      ", configurable: " + ((bits & model::kC) ? "true" : "false") + "});";
                            engineStep = defining({{"get", getter.v},
                                                   {"set", setter.v},
                                                   {"enumerable", jstest::Bool(bits & model::kE)},
                                                   {"configurable", jstest::Bool(bits & model::kC)}});
                            m.Define(index, std::nullopt, pairBits, true);
                            break;
                        }
                        case kElementRead: {
                            // a[index], by the interpreter: an index past the elements, or a hole, reads undefined.
                            script += " a[" + name + "];";
                            engineStep = reading(
                                madeIn(Num(index) + Lib("subject") + "push.v -10.#0\nret.v", nullptr, "r"));
                            expected = readModel(index, "undefined");
                            break;
                        }
                        case kClosureRead: {
                            // (function () { return argumentk; })(): a missing argument reads unset.
                            const uint32_t k = index % 8;
                            script += " (function () { return argument" + std::to_string(k) + "; })();";
                            engineStep = reading(readers[k]);
                            expected = readModel(k, "[[unknown]]");
                            break;
                        }
                        case kClosureWrite: {
                            // A closure's write: argument index % 8 of the call = value.
                            const uint32_t k = index % 8;
                            script += " (function () { argument" + std::to_string(k) + " = " + valueText + "; })();";
                            CScriptRef* g = closures[k];
                            engineStep = [g, engineValue]() {
                                g_value = engineValue;
                                jstest::Value out;
                                out.Raw().SetUndefined();
                                JS_CallFunction(nullptr, out.Raw(), g, 0, nullptr);
                                return std::string("undefined");
                            };
                            m.Put(k, value);
                            break;
                        }
                    }
                } catch (const model::Refused& refused) {
                    expected = std::string("throws TypeError: ") + refused.message;
                }
                g_step = [&engineStep](ScriptValue& result) { result.SetNewString(engineStep().c_str()); };
                const std::string outcome = Run(Call(kStep, 0), {});
                const std::string engineState = EngineState(a, indices);
                const std::string modelState = ModelState(m, indices);
                if (outcome != expected || engineState != modelState) {
                    ADD_FAILURE() << script << (arguments ? " } f(1, 2, 3)" : "") << "\n  gives " << outcome
                                  << ", the model " << expected << "\n  engine: " << engineState
                                  << "\n  model:  " << modelState;
                    ++differing;
                    break;
                }
            }
        }
    }
    EXPECT_EQ(programs, 900);
    EXPECT_EQ(differing, 0);
}

}  // namespace vmelementattributes
