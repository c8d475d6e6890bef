// The object runtime's property access against a plain string-keyed hash map
// holding the same values: reading and assigning an existing property of an
// object with 8 and with 64 properties; and the Array sort against the
// standard stable sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/code/GCHooks.h"
#include "engine/code/VariableNames.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Property names p0, p1, ...; the accesses cycle through all of them.
std::vector<std::string> Names(int64_t count) {
    // Names(8) gives prop0 to prop7. The readers and writers index this list modulo its length, so
    // it must not be empty; the registered arguments are 8 and 64.
    std::vector<std::string> names;
    for (int64_t i = 0; i < count; ++i) names.push_back("prop" + std::to_string(i));
    return names;
}

// Setup order matters to a maintainer here: memory manager, variable tables and collector come
// first, then the global object is allocated, given its property hooks and published through both
// GC_SetGlobalObject and JS_GlobalObject. JS_InitStandardLibrary runs last, when the global object
// is already in place.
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

// The static local is built on the first call and shared by every later one, so the setup runs
// once per process. MakeObject and MakeNumberArray call this before they touch any script object,
// which keeps the setup out of the timed loops.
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
    // Attached to the global object before the properties are filled in, so the object is already
    // reachable while JS_PutProperty runs.
    TheRuntime().global->AddObject("benchObject", object, kAttrAll);
    for (size_t i = 0; i < names.size(); ++i) {
        ScriptValue n;
        n.InitUnset();
        n.SetReal(static_cast<double>(i));
        JS_PutProperty(object, n, names[i].c_str(), false);
    }
    return object;
}

// Holds the same names and numbers as MakeObject, so prop5 is 5.0 on both sides and the two
// lookups do comparable work.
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
        // find takes a std::string key, so passing c_str() builds a temporary string on every
        // lookup. That cost is part of the baseline time; the object side is handed the same C
        // string.
        auto it = map.find(names[i].c_str());
        if (it != map.end())
            out.CopyFrom(it->second);
        else
            out.InitUnset();
        benchmark::DoNotOptimize(out.real);
        out.Free();
        // Wraps without a division: with 8 names the index runs 0 to 7 and then returns to 0.
        if (++i == names.size()) i = 0;
    }
}

// Mirrors BM_MapGet step for step, with JS_Get in place of find and copy; a change to one loop
// needs the same change in the other or the ratio loses its meaning.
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
        // Assigns through the iterator and never inserts, so the map keeps its size and only the
        // overwriting of an existing value is measured.
        if (it != map.end()) it->second.Assign(value);
        // Makes the compiler treat the stored value as observed, so the assignment cannot be
        // dropped or merged with a later one.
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
        // The names were all put by MakeObject, so this overwrites existing properties, as the map
        // side does. The result is consumed to keep the call's outcome in use.
        benchmark::DoNotOptimize(JS_PutProperty(object, value, names[i].c_str(), false));
        benchmark::ClobberMemory();
        if (++i == names.size()) i = 0;
    }
}

// The argument reaches the function as state.range(0) and also becomes part of the benchmark's
// name, as in BM_MapGet/8, which is the form main looks up.
BENCHMARK(BM_MapGet)->Arg(8)->Arg(64);
BENCHMARK(BM_ObjectGet)->Arg(8)->Arg(64);
BENCHMARK(BM_MapPut)->Arg(8)->Arg(64);
BENCHMARK(BM_ObjectPut)->Arg(8)->Arg(64);

// ---------------------------------------------------------------------------
// Sort: 100,000 random numbers in an Array, ordered by a native numeric
// comparison function and in the default (text) order, against the standard
// stable sort of the same numbers and of their texts. Each iteration starts
// from the same unsorted order; restoring it is not timed.

constexpr int64_t kSortCount = 100000;

// A xorshift generator with a fixed start, so every call returns the same sequence and all the
// sort benchmarks order the same numbers. The start must not be zero, because shifts and xors of
// zero stay zero. The remainder is at most 1000000006, giving values from 0 to 1000000.006 with
// three decimals: 1234567 becomes 1234.567.
std::vector<double> SortInput() {
    std::vector<double> values;
    uint64_t state = 0x9e3779b97f4a7c15ull;
    for (int64_t i = 0; i < kSortCount; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        values.push_back(static_cast<double>(state % 1000000007ull) / 1000.0);
    }
    return values;
}

// The sign of the difference gives the order: 5.5 against 2.0 yields 3.5, so the first argument
// goes after the second. It reads the real field directly without converting, so both arguments
// must already hold real numbers, as MakeNumberArray ensures. With fewer than two arguments the
// result is 0, meaning equal.
void NumericOrder(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(argc >= 2 ? args[0].real - args[1].real : 0.0);
}

// An Array of the numbers, kept alive by the global object.
ZNObjectBase* MakeNumberArray(const std::vector<double>& values) {
    TheRuntime();
    ScriptValue v;
    v.InitUnset();
    JS_ArrayCreate(v, static_cast<int64_t>(values.size()));
    TheRuntime().global->AddObject("benchArray", v.obj, kAttrAll);
    ZNObjectBase* store = JS_ElementStoreOf(v.obj);
    for (size_t i = 0; i < values.size(); ++i) {
        ScriptValue n;
        n.InitUnset();
        n.SetReal(values[i]);
        n.flags = kAttrAll;  // as an array literal's elements
        ElementStore_Set(store, static_cast<uint32_t>(i), n);
    }
    return v.obj;
}

// Back to the unsorted order; the collection a frame would run frees the last sort's copy.
void RestoreNumbers(ZNObjectBase* array, const std::vector<double>& values) {
    ZNObjectBase* store = JS_ElementStoreOf(array);
    for (size_t i = 0; i < values.size(); ++i) {
        ScriptValue* entry = ElementStore_Entry(store, static_cast<int64_t>(i));
        entry->SetReal(values[i]);
        entry->flags = kAttrAll;
    }
    GC_CollectGeneration(3, GC_FrameCounter(), true);
}

void BM_StableSortNumbers(benchmark::State& state) {
    const std::vector<double> input = SortInput();
    std::vector<double> values;
    for (auto _ : state) {
        state.PauseTiming();
        // Without this copy the second pass would sort numbers that are already in order.
        values = input;
        state.ResumeTiming();
        std::stable_sort(values.begin(), values.end(), [](double a, double b) { return a < b; });
        benchmark::DoNotOptimize(values.data());
    }
}

void BM_ArraySortNumbersNativeComparison(benchmark::State& state) {
    const std::vector<double> input = SortInput();
    ZNObjectBase* array = MakeNumberArray(input);
    ScriptValue compare;
    compare.InitUnset();
    JS_MakeNativeFunction(compare, NumericOrder, 2);
    // RestoreNumbers runs a collection on every pass, so the comparison function is hung on the
    // global object just as the array is, instead of being held by the local variable alone.
    TheRuntime().global->AddObject("benchCompare", compare.obj, kAttrAll);
    for (auto _ : state) {
        state.PauseTiming();
        RestoreNumbers(array, input);
        state.ResumeTiming();
        benchmark::DoNotOptimize(JS_SortElements(array, &compare, JS_SortCompareUser));
    }
}

// The texts are made once, before the loop, so this baseline times only the sorting of finished
// strings. They order by character, not by value: "100.5" comes before "20.25".
void BM_StableSortTexts(benchmark::State& state) {
    const std::vector<double> input = SortInput();
    std::vector<std::string> texts;
    for (double d : input) {
        ScriptValue n;
        n.InitUnset();
        n.SetReal(d);
        ScriptValue t;
        t.InitUnset();
        JS_ToString(t, n);
        // The text is copied into the std::string before t.Free() gives up the value that holds
        // it; a null text becomes an empty string.
        texts.emplace_back(t.GetStringText() ? t.GetStringText() : "");
        t.Free();
    }
    std::vector<std::string> values;
    for (auto _ : state) {
        state.PauseTiming();
        values = texts;
        state.ResumeTiming();
        std::stable_sort(values.begin(), values.end());
        benchmark::DoNotOptimize(values.data());
    }
}

void BM_ArraySortNumbersDefaultOrder(benchmark::State& state) {
    const std::vector<double> input = SortInput();
    ZNObjectBase* array = MakeNumberArray(input);
    for (auto _ : state) {
        state.PauseTiming();
        RestoreNumbers(array, input);
        state.ResumeTiming();
        // No comparison function is passed here; the default comparison takes its place.
        benchmark::DoNotOptimize(JS_SortElements(array, nullptr, JS_SortCompareDefault));
    }
}

BENCHMARK(BM_StableSortNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArraySortNumbersNativeComparison)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArraySortNumbersDefaultOrder)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        // Property access: the same accesses per iteration on both sides.
        const struct {
            // Both strings must equal the registered names exactly, including the /8 or /64
            // suffix. The sort benchmarks take no argument and so have no suffix.
            const char* name;
            const char* baseline;
            double goal;
        } pairs[] = {
            {"BM_ObjectGet/8", "BM_MapGet/8", 1.0},
            {"BM_ObjectGet/64", "BM_MapGet/64", 1.0},
            {"BM_ObjectPut/8", "BM_MapPut/8", 1.5},
            {"BM_ObjectPut/64", "BM_MapPut/64", 1.5},
            // Sorting 100,000 numbers: by a built-in comparison function, and by their texts.
            {"BM_ArraySortNumbersNativeComparison", "BM_StableSortNumbers", 8.0},
            {"BM_ArraySortNumbersDefaultOrder", "BM_StableSortTexts", 2.0},
        };
        for (const auto& p : pairs) r.PrintRatio(std::string(p.name) + " / " + p.baseline, p.name, p.baseline, p.goal);
    });
}
