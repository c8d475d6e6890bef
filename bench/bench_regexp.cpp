// Regular expressions of the object runtime against PCRE called directly with
// the same limits: an ordinary exec, and hostile patterns that end in the
// limit error (each must end well within a second).
#include <benchmark/benchmark.h>
#include <pcre.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/code/Console.h"
#include "engine/code/GCHooks.h"
#include "engine/code/VariableNames.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/ObjectRuntimeInstall.h"
#include "engine/javascript/RegExp.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"

namespace {

void IgnoreFatal(const char*) {}

// Process-wide set-up that the benchmarks need before they touch a script value. The order
// matters: memory manager and variable tables come first, then the collector, then the global
// object, which must be in place before the object runtime and library are installed. Nothing is
// torn down here, so the state lasts for the whole run.
struct Runtime {
    Runtime() {
        MemoryManager::Init();
        Variable_InitTables(0, 0);
        // The limit errors are thrown with no script to catch them: keep the reports quiet.
        Fatal_SetHandler(IgnoreFatal);
        Console_SetDebug(&quiet);
        Console_SetOutput(&quiet);
        GC_SetEnabled(true);
        GC_Reset();
        global = ZNObjectBase_Alloc(0, kKindUnset, false);
        JS_SetHooks(global, JS_OrdinaryGetOwnProperty, JS_OrdinaryDelete, JS_OrdinaryDefineOwnProperty);
        // The global object is registered with the collector as well as with the JS library, so
        // what hangs on it survives the collections in the exec benchmark.
        GC_SetGlobalObject(global);
        JS_GlobalObject = global;
        JS_InstallObjectRuntime();
        JS_InitStandardLibrary();
    }
    // The console is given this member's address, so it must live as long as output can occur; the
    // static in TheRuntime sees to that.
    DummyConsole quiet;
    ZNObjectBase* global = nullptr;
    // Numbers the property names in MakeRegExp, so each RegExp gets its own name on the global
    // object.
    int kept = 0;
};

// Built on the first call and shared afterwards.
Runtime& TheRuntime() {
    static Runtime runtime;
    return runtime;
}

// The caller owns the returned string value and must Free it. The text is passed as a C string, so
// it must not contain a NUL.
ScriptValue Text(const std::string& text) {
    ScriptValue v;
    v.InitUnset();
    v.SetNewString(text.c_str());
    return v;
}

// new RegExp(pattern), kept alive by the global object.
ZNObjectBase* MakeRegExp(const char* pattern) {
    // Must come before Text: the first call starts the memory manager that the string needs.
    Runtime& rt = TheRuntime();
    ScriptValue args[1] = {Text(pattern)};
    ScriptValue result;
    result.InitUnset();
    result.SetUndefined();
    JS_RegExp_Construct(result, nullptr, nullptr, 1, args);
    args[0].Free();
    const std::string name = "regexp" + std::to_string(rt.kept++);
    rt.global->AddObject(name.c_str(), result.obj, kAttrAll);
    return result.obj;
}

// The pattern pointer is not owned; the cases below use string literals.
struct Hostile {
    const char* pattern;
    std::string subject;
};
// The index is the benchmark argument, so the number of cases must agree with DenseRange(0, 5) and
// with the loop in main. The last subject is 1,048,576 characters of "ab" without the "c" its
// pattern needs.
const std::vector<Hostile>& HostileCases() {
    static const std::vector<Hostile> cases = [] {
        std::string words;
        for (int i = 0; i < 12; ++i) words += "word ";
        std::string ab;
        while (ab.size() < (1u << 20)) ab += "ab";
        return std::vector<Hostile>{
            {"(a+)+$", std::string(26, 'a') + "!"},     {"(a|aa)+$", std::string(40, 'a') + "!"},
            {"(x+x+)+$", std::string(30, 'x') + "!"},   {"^(a|a?)+$", std::string(30, 'a') + "b"},
            {"^(\\w+\\s?)*$", words + "!"},            {"(a|b)*c", ab},
        };
    }();
    return cases;
}

// RegExp.prototype.test through the runtime (the limit error included).
void RunTest(benchmark::State& state, ZNObjectBase* regexp, const std::string& subject) {
    // Made once outside the loop, so building a long subject is not timed.
    ScriptValue arg = Text(subject);
    for (auto _ : state) {
        ScriptValue result;
        result.InitUnset();
        result.SetUndefined();
        JS_RegExp_test(result, JS_AsSelf(regexp), JS_AsSelf(regexp), 1, &arg);
        benchmark::DoNotOptimize(result);
        // A limit error leaves exception state behind; clearing it gives the next iteration a
        // fresh start.
        JS_ResetExceptionState();
    }
    arg.Free();
}

// pcre_exec itself with the pattern the RegExp holds and its limits.
void RunRaw(benchmark::State& state, ZNObjectBase* regexp, const std::string& subject) {
    // These casts rely on the RegExp keeping its compiled pattern in aux[0] and its pcre_extra,
    // which carries the limits, in aux[1]. A change to that layout must be followed here.
    const auto* code = static_cast<const pcre*>(regexp->aux[0]);
    const auto* extra = static_cast<const pcre_extra*>(regexp->aux[1]);
    // PCRE uses two thirds of this for offsets: 30 ints hold 10 pairs, enough for the whole match
    // and nine groups.
    int ovector[30];
    for (auto _ : state) {
        int rc = pcre_exec(code, extra, subject.c_str(), static_cast<int>(subject.size()), 0, 0, ovector, 30);
        benchmark::DoNotOptimize(rc);
    }
}

void BM_RegExpTest_Hostile(benchmark::State& state) {
    const Hostile& h = HostileCases()[static_cast<size_t>(state.range(0))];
    RunTest(state, MakeRegExp(h.pattern), h.subject);
}
void BM_RawPcre_Hostile(benchmark::State& state) {
    const Hostile& h = HostileCases()[static_cast<size_t>(state.range(0))];
    RunRaw(state, MakeRegExp(h.pattern), h.subject);
}
BENCHMARK(BM_RegExpTest_Hostile)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPcre_Hostile)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

const std::string& Sentence() {
    // The match begins at offset 44, so the search has to move past the earlier words first.
    static const std::string text = "the quick brown fox jumps over the lazy dog 2026-12-18 and runs away";
    return text;
}
void BM_RegExpExec_Date(benchmark::State& state) {
    ZNObjectBase* regexp = MakeRegExp("(\\d{4})-(\\d{2})-(\\d{2})");
    ScriptValue arg = Text(Sentence());
    int64_t made = 0;
    for (auto _ : state) {
        ScriptValue result;
        result.InitUnset();
        result.SetUndefined();
        JS_RegExp_exec(result, JS_AsSelf(regexp), JS_AsSelf(regexp), 1, &arg);
        benchmark::DoNotOptimize(result);
        result.Free();
        // Each result is a new Array: let the collector take them now and then, untimed.
        if (++made % 4096 == 0) {
            // Runs once every 4096 iterations; the RegExp itself survives because the global
            // object holds it.
            state.PauseTiming();
            GC_CollectGeneration(3, GC_FrameCounter(), true);
            state.ResumeTiming();
        }
    }
    arg.Free();
}
void BM_RawPcre_Date(benchmark::State& state) {
    // Pattern and subject must stay the same as in BM_RegExpExec_Date, or the ratio compares
    // different work.
    RunRaw(state, MakeRegExp("(\\d{4})-(\\d{2})-(\\d{2})"), Sentence());
}
BENCHMARK(BM_RegExpExec_Date);
BENCHMARK(BM_RawPcre_Date);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        for (int i = 0; i < 6; ++i) {
            // The library appends the argument to the benchmark's name, so case 2 is looked up as
            // "BM_RegExpTest_Hostile/2".
            const std::string arg = "/" + std::to_string(i);
            r.PrintRatio(std::string("hostile ") + HostileCases()[static_cast<size_t>(i)].pattern + " test / raw",
                         "BM_RegExpTest_Hostile" + arg, "BM_RawPcre_Hostile" + arg);
            // Reported in milliseconds (the unit above): the goal is well under a second.
            const double ms = r.Time("BM_RegExpTest_Hostile" + arg);
            // Skips cases that have no result, such as those a command-line filter left out.
            if (r.Has("BM_RegExpTest_Hostile" + arg))
                std::printf("hostile %s: %.2f ms (goal < 1000 ms%s)\n", HostileCases()[static_cast<size_t>(i)].pattern,
                            ms, ms < 1000 ? "" : ", missed");
        }
        r.PrintRatio("exec with captures / raw", "BM_RegExpExec_Date", "BM_RawPcre_Date");
    });
}
