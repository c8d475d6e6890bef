// Every way bytecode reaches an engine built-in of `tk` hands it the same self
// and other: the interpreter's own call of the function value, a call with
// no this from a library method (forEach), the sort's comparison, and the
// built-in as a getter or setter. The running code's self and other, or the
// global instance for both where the code has none: code run with no self,
// and a function called with no this.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/object/ScriptObject.h"
#include "tests/engine/vm/VMTestSupport.h"

namespace vmenginebuiltincalls {

using namespace vmtest;
using jstest::g_fatal;

// What a built-in was called with, each call.
std::vector<std::pair<CInstance*, CInstance*>> g_seen;
void Probe(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue*) {
    g_seen.emplace_back(self, other);
    result.SetReal(0);
}

// get(i): the test's value i, which the code cannot make itself.
std::vector<ScriptValue> g_values;
void GetValue(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const int i = argc > 0 ? static_cast<int>(args[0].real) : -1;
    if (i >= 0 && static_cast<size_t>(i) < g_values.size()) result = g_values[static_cast<size_t>(i)];
}

enum Held : int { kTk, kProbe, kArrayOne, kArrayTwo, kForEach, kSort, kJoin, kPush, kWithGetter, kWithSetter,
                  kThis, kLibraryProbe, kFunction, kHeldCount };

// The steps that push value i.
std::string Get(Held i) { return "push.d " + std::to_string(static_cast<int>(i)) + "\nconv.d.v\ncall.i 0(1)\n"; }

class EngineBuiltinCallTest : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        m_savedTable = g_BuiltinTable;
        g_BuiltinTable = {nullptr, 0, 0};
        Function_Add("get", GetValue, 1);            // 0
        Function_Add("test_probe", Probe, 0);        // 1: reached through tk
        JS_InitGlobal();                             // tk, with the probe
        g_seen.clear();
        g_values.assign(kHeldCount, jstest::Undef());
        m_a = jstest::NewObject();
        m_b = jstest::NewObject();
        Hold(kTk, JS_TkObject);
        jstest::Value probe;
        JS_Get(JS_TkObject, probe.Raw(), "test_probe");
        ASSERT_EQ(probe.v.Kind(), kKindObject);
        Hold(kProbe, probe.v.obj);
        Hold(kArrayOne, NewArray(1));
        Hold(kArrayTwo, NewArray(2));
        for (auto [held, name] : {std::pair{kForEach, "forEach"}, {kSort, "sort"}, {kJoin, "join"}, {kPush, "push"}}) {
            jstest::Value method;
            JS_Get(JS_ArrayPrototype, method.Raw(), name);
            Hold(held, method.v.obj);
        }
        // {length: 1, get 0() = tk.test_probe} and {length: 0, set 0() = tk.test_probe}
        auto* probeFunction = static_cast<CScriptRef*>(probe.v.obj);
        m_withGetter = jstest::NewObject();
        jstest::PutCell(m_withGetter, "length", jstest::Num(1), kAttrAll);
        jstest::PutCell(m_withGetter, "0", jstest::AccessorPair(probeFunction, nullptr, kAttrAll), kAttrAll);
        Hold(kWithGetter, m_withGetter);
        m_withSetter = jstest::NewObject();
        jstest::PutCell(m_withSetter, "length", jstest::Num(0), kAttrAll);
        jstest::PutCell(m_withSetter, "0", jstest::AccessorPair(nullptr, probeFunction, kAttrAll), kAttrAll);
        Hold(kWithSetter, m_withSetter);
        m_this = jstest::NewObject();
        Hold(kThis, m_this);
        Hold(kLibraryProbe, jstest::NativeFunction(Probe));
    }
    void TearDown() override {
        g_values.clear();
        g_seen.clear();
        Function_FreeTable();
        g_BuiltinTable = m_savedTable;
        VMTest::TearDown();
    }

    static void Hold(Held i, ZNObjectBase* object) { g_values[static_cast<size_t>(i)] = jstest::Obj(object); }
    static ZNObjectBase* NewArray(int count) {
        ScriptValue array;
        array.InitUnset();
        JS_ArrayCreate(array, count);
        ZNObjectBase* store = JS_ElementStoreOf(array.obj);
        for (int i = 0; i < count; ++i)
            ElementStore_Set(store, static_cast<uint32_t>(i), jstest::Cell(jstest::Num(i + 1), kAttrAll));
        return array.obj;
    }
    // A bytecode function running the code, as a function value.
    static ZNObjectBase* Function(CCode* code) { return vmtest::BytecodeFunction(code, 0, nullptr, nullptr).obj; }

    // Who each call saw, by name: "A B" for every call, or each distinct pair.
    std::string Seen() const {
        if (g_seen.empty()) return "no call";
        std::string all;
        for (const auto& [self, other] : g_seen) {
            const std::string pair = Name(self) + " " + Name(other);
            if (all.find(pair) == std::string::npos) all += (all.empty() ? "" : ", ") + pair;
        }
        return all;
    }
    std::string Name(CInstance* instance) const {
        ZNObjectBase* object = JS_This(instance);
        if (!object) return "none";
        if (object == m_a) return "A";
        if (object == m_b) return "B";
        if (object == m_global) return "global";
        if (object == m_this) return "T";
        if (object == m_withGetter || object == m_withSetter) return "o";
        if (object == JS_TkObject) return "tk";
        return "another";
    }

    BuiltinTable m_savedTable{};
    ZNObjectBase* m_a = nullptr;  // the instances running the code
    ZNObjectBase* m_b = nullptr;
    ZNObjectBase* m_this = nullptr;
    ZNObjectBase* m_withGetter = nullptr;
    ZNObjectBase* m_withSetter = nullptr;
};

// How the code runs: by A with B as other, with no self (B as other), or in
// a function that [1].forEach calls with no this, in code run by A and B.
enum class Runner { kByA, kNoSelf, kCalledWithNoThis };

TEST_F(EngineBuiltinCallTest, EveryPathHandsTheBuiltInTheSameSelfAndOther) {
    struct Path {
        const char* script;
        std::string steps;
    };
    const std::vector<Path> paths = {
        {"tk.test_probe()", Get(kTk) + Get(kProbe) + "call.v 0\npopz.v\n"},
        {"[1].forEach(tk.test_probe)", Get(kProbe) + Get(kArrayOne) + Get(kForEach) + "call.v 1\npopz.v\n"},
        {"[1, 2].sort(tk.test_probe)", Get(kProbe) + Get(kArrayTwo) + Get(kSort) + "call.v 1\npopz.v\n"},
        {"[].join.call({length: 1, get 0: tk.test_probe})", Get(kWithGetter) + Get(kJoin) + "call.v 0\npopz.v\n"},
        {"[].push.call({length: 0, set 0: tk.test_probe}, 5)",
         "push.d 5\nconv.d.v\n" + Get(kWithSetter) + Get(kPush) + "call.v 1\npopz.v\n"},
    };
    struct RunnerRow {
        Runner runner;
        const char* what;
        const char* expected;
    };
    const RunnerRow runners[] = {
        {Runner::kByA, "run by A, other B", "A B"},
        {Runner::kNoSelf, "run with no self, other B", "global global"},
        {Runner::kCalledWithNoThis, "in a function called with no this", "global global"},
    };
    std::vector<std::unique_ptr<AsmCode>> codes;
    for (const RunnerRow& runner : runners) {
        for (const Path& path : paths) {
            SCOPED_TRACE(std::string(path.script) + ", " + runner.what);
            g_seen.clear();
            jstest::PutCell(m_withSetter, "length", jstest::Num(0), kAttrAll);  // push raised it
            codes.push_back(Assemble(path.steps + "push.d 0\nret.d"));
            ASSERT_TRUE(codes.back());
            jstest::Value result;
            switch (runner.runner) {
                case Runner::kByA:
                    Run(*codes.back(), result.Raw(), JS_AsSelf(m_a), JS_AsSelf(m_b));
                    break;
                case Runner::kNoSelf:
                    Run(*codes.back(), result.Raw(), nullptr, JS_AsSelf(m_b));
                    break;
                case Runner::kCalledWithNoThis: {
                    Hold(kFunction, Function(codes.back()->code));
                    codes.push_back(Assemble(Get(kFunction) + Get(kArrayOne) + Get(kForEach) +
                                             "call.v 1\npopz.v\npush.d 0\nret.d"));
                    ASSERT_TRUE(codes.back());
                    Run(*codes.back(), result.Raw(), JS_AsSelf(m_a), JS_AsSelf(m_b));
                    break;
                }
            }
            ASSERT_TRUE(g_fatal.empty()) << g_fatal.front();
            EXPECT_FALSE(JS_ExceptionPending);
            EXPECT_EQ(Seen(), runner.expected);
        }
    }
}

// A library routine called by the same instruction runs on `this`, with the
// running code's other, as before.
TEST_F(EngineBuiltinCallTest, ALibraryRoutineRunsOnThis) {
    auto code = Assemble(Get(kThis) + Get(kLibraryProbe) + "call.v 0\npopz.v\npush.d 0\nret.d");
    ASSERT_TRUE(code);
    jstest::Value result;
    Run(*code, result.Raw(), JS_AsSelf(m_a), JS_AsSelf(m_b));
    ASSERT_TRUE(g_fatal.empty()) << g_fatal.front();
    EXPECT_EQ(Seen(), "T B");
    g_seen.clear();
    Run(*code, result.Raw(), nullptr, JS_AsSelf(m_b));
    EXPECT_EQ(Seen(), "T B");
}

}  // namespace vmenginebuiltincalls
