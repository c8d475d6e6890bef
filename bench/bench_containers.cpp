// Lookups in the engine's hash tables against std::unordered_map on the same
// keys: integer keys (slot maps), text keys (name tables) and the chained table
// (instance and object ids). Mostly hits, a quarter misses.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/platform/Hash.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/ProbeHashMap.h"

namespace {

// Builds one fixed set of keys and probes, fills each table from it outside the timed loop, then
// times whole passes over the probe list. GetData shares that set, so a std run and its engine
// counterpart meet the same keys in the same order. What a pass finds goes into a sum handed to
// DoNotOptimize, which keeps the lookups from being optimized away.
constexpr int kKeys = 1000;
constexpr int kLookups = 4096;

struct Data {
    std::vector<int32_t> keys;      // stored
    std::vector<int32_t> probes;    // looked up
    std::vector<std::string> names;
    std::vector<std::string> nameProbes;  // separate copies: lookups by text, not pointer
    Data() {
        uint32_t x = 987654321;
        // A fixed seed and wrapping 32-bit unsigned arithmetic repeat the same sequence in every
        // run. Each call advances x, so adding, dropping or reordering a draw changes the data
        // drawn after it.
        auto next = [&x] { return x = x * 1664525u + 1013904223u; };
        for (int i = 0; i < kKeys; ++i) {
            keys.push_back(static_cast<int32_t>(next() % 50000));
            names.push_back("variable_" + std::to_string(next() % 100000));
        }
        for (int i = 0; i < kLookups; ++i) {
            const bool miss = next() % 4 == 0;
            const uint32_t pick = next() % kKeys;
            // Absent keys start at 60000, above the largest possible stored key, 49999, so they
            // cannot match by chance; absent names rely on a prefix no stored name has.
            probes.push_back(miss ? static_cast<int32_t>(60000 + next() % 1000) : keys[pick]);
            nameProbes.push_back(miss ? "missing_" + std::to_string(pick) : names[pick]);
        }
    }
};

const Data& GetData() {
    static Data d;
    return d;
}

void BM_IntStd(benchmark::State& state) {
    const Data& d = GetData();
    std::unordered_map<int32_t, void*> m;
    for (int32_t k : d.keys) m[k] = &m;
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (int32_t k : d.probes) {
            auto it = m.find(k);
            if (it != m.end()) sum += reinterpret_cast<uintptr_t>(it->second);
        }
        benchmark::DoNotOptimize(sum);
    }
    // An iteration is a whole pass, so 10 iterations count as 40960 lookups.
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_IntProbe(benchmark::State& state) {
    const Data& d = GetData();
    ProbeHashMap<void*> m(8);
    for (int32_t k : d.keys) m.Insert(k, &m);
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (int32_t k : d.probes) {
            if (auto* s = m.Find(k)) sum += reinterpret_cast<uintptr_t>(s->value);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_IntChained(benchmark::State& state) {
    const Data& d = GetData();
    Hash<int> m(1024);
    static int value = 1;
    for (int32_t k : d.keys) m.Insert(k, &value);
    for (auto _ : state) {
        uintptr_t sum = 0;
        // The returned pointer itself is summed, with no null test and no read through it.
        for (int32_t k : d.probes) sum += reinterpret_cast<uintptr_t>(m.Find(k));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_TextStd(benchmark::State& state) {
    const Data& d = GetData();
    std::unordered_map<std::string_view, int> m;
    // The views point into strings owned by the static Data, so they outlive the map; a repeated
    // name keeps its last index.
    for (int i = 0; i < kKeys; ++i) m[d.names[static_cast<size_t>(i)]] = i;
    for (auto _ : state) {
        // Indexes stop at 999, so a pass adds at most 4096 * 999 = 4091904, which fits an int.
        int sum = 0;
        for (const std::string& t : d.nameProbes) {
            auto it = m.find(std::string_view(t));
            if (it != m.end()) sum += it->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_TextProbe(benchmark::State& state) {
    const Data& d = GetData();
    StringHash<int> m(128);
    for (int i = 0; i < kKeys; ++i) m.Insert(d.names[static_cast<size_t>(i)].c_str(), i);
    for (auto _ : state) {
        int sum = 0;
        for (const std::string& t : d.nameProbes) {
            if (auto* s = m.Find(t.c_str())) sum += s->value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}

// Each benchmark is registered under its function's name, and main asks for ratios by those names
// as strings, so a rename must be made in both places.
BENCHMARK(BM_IntStd);
BENCHMARK(BM_IntProbe);
BENCHMARK(BM_IntChained);
BENCHMARK(BM_TextStd);
BENCHMARK(BM_TextProbe);

}  // namespace

// Prints each engine table's time over std::unordered_map's; at most 1.0 is the goal.
int main(int argc, char** argv) {
    // Runs before the benchmarks because their bodies construct the engine tables.
    MemoryManager::Init();
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("ProbeHashMap/unordered_map (int keys)", "BM_IntProbe", "BM_IntStd", 1.0);
        r.PrintRatio("Hash/unordered_map (int keys)", "BM_IntChained", "BM_IntStd", 1.0);
        r.PrintRatio("StringHash/unordered_map (text keys)", "BM_TextProbe", "BM_TextStd", 1.0);
    });
}
