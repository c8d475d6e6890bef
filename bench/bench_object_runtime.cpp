// The object runtime's property access against a plain string-keyed hash map
// holding the same values: reading and assigning an existing property of an
// object with 8 and with 64 properties.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/code/GCHooks.h"
#include "engine/code/VariableNames.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Property names p0, p1, ...; the accesses cycle through all of them.
std::vector<std::string> Names(int64_t count) {
    std::vector<std::string> names;
    for (int64_t i = 0; i < count; ++i) names.push_back("prop" + std::to_string(i));
    return names;
}

struct Runtime {
    Runtime() {
        MemoryManager::Init();
        Variable_InitTables(0, 0);
        GC_SetEnabled(true);
        GC_Reset();
        global = ZNObjectBase_Alloc(0, kKindUnset, false);
        JS_SetHooks(global, JS_OrdinaryGetOwnProperty, JS_OrdinaryDelete, JS_OrdinaryDefineOwnProperty);
        GC_SetGlobalObject(global);
        JS_GlobalObject = global;
        JS_InitStandardLibrary();
    }
    ZNObjectBase* global = nullptr;
};

Runtime& TheRuntime() {
    static Runtime runtime;
    return runtime;
}

// An ordinary object holding the named numbers, kept alive by the global object.
ZNObjectBase* MakeObject(const std::vector<std::string>& names) {
    TheRuntime();
    ScriptValue v;
    v.InitUnset();
    JS_InitOrdinaryObject(v);
    ZNObjectBase* object = v.obj;
    TheRuntime().global->AddObject("benchObject", object, kAttrAll);
    for (size_t i = 0; i < names.size(); ++i) {
        ScriptValue n;
        n.InitUnset();
        n.SetReal(static_cast<double>(i));
        JS_PutProperty(object, n, names[i].c_str(), false);
    }
    return object;
}

std::unordered_map<std::string, ScriptValue> MakeMap(const std::vector<std::string>& names) {
    std::unordered_map<std::string, ScriptValue> map;
    for (size_t i = 0; i < names.size(); ++i) {
        ScriptValue n;
        n.InitUnset();
        n.SetReal(static_cast<double>(i));
        map.emplace(names[i], n);
    }
    return map;
}

void BM_MapGet(benchmark::State& state) {
    const std::vector<std::string> names = Names(state.range(0));
    auto map = MakeMap(names);
    size_t i = 0;
    for (auto _ : state) {
        ScriptValue out;
        auto it = map.find(names[i].c_str());
        if (it != map.end())
            out.CopyFrom(it->second);
        else
            out.InitUnset();
        benchmark::DoNotOptimize(out.real);
        out.Free();
        if (++i == names.size()) i = 0;
    }
}

void BM_ObjectGet(benchmark::State& state) {
    const std::vector<std::string> names = Names(state.range(0));
    ZNObjectBase* object = MakeObject(names);
    size_t i = 0;
    for (auto _ : state) {
        ScriptValue out;
        JS_Get(object, out, names[i].c_str());
        benchmark::DoNotOptimize(out.real);
        out.Free();
        if (++i == names.size()) i = 0;
    }
}

void BM_MapPut(benchmark::State& state) {
    const std::vector<std::string> names = Names(state.range(0));
    auto map = MakeMap(names);
    ScriptValue value;
    value.InitUnset();
    value.SetReal(1.0);
    size_t i = 0;
    for (auto _ : state) {
        auto it = map.find(names[i].c_str());
        if (it != map.end()) it->second.Assign(value);
        benchmark::ClobberMemory();
        if (++i == names.size()) i = 0;
    }
}

void BM_ObjectPut(benchmark::State& state) {
    const std::vector<std::string> names = Names(state.range(0));
    ZNObjectBase* object = MakeObject(names);
    ScriptValue value;
    value.InitUnset();
    value.SetReal(1.0);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(JS_PutProperty(object, value, names[i].c_str(), false));
        benchmark::ClobberMemory();
        if (++i == names.size()) i = 0;
    }
}

BENCHMARK(BM_MapGet)->Arg(8)->Arg(64);
BENCHMARK(BM_ObjectGet)->Arg(8)->Arg(64);
BENCHMARK(BM_MapPut)->Arg(8)->Arg(64);
BENCHMARK(BM_ObjectPut)->Arg(8)->Arg(64);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        // Property access: the same accesses per iteration on both sides.
        const struct {
            const char* name;
            const char* baseline;
            double goal;
        } pairs[] = {
            {"BM_ObjectGet/8", "BM_MapGet/8", 1.0},
            {"BM_ObjectGet/64", "BM_MapGet/64", 1.0},
            {"BM_ObjectPut/8", "BM_MapPut/8", 1.5},
            {"BM_ObjectPut/64", "BM_MapPut/64", 1.5},
        };
        for (const auto& p : pairs) r.PrintRatio(std::string(p.name) + " / " + p.baseline, p.name, p.baseline, p.goal);
    });
}
