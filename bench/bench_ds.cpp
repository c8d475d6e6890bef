// Data structures against the standard containers on the same values: map
// set, find and delete with number and text keys (16, 256 and 10,000 keys;
// the map keeps its 256 buckets and their order) against std::unordered_map,
// and list append and search against std::vector.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Lookups made per timed iteration at every map size, so the per-item times of 16 and 10,000 keys
// can be compared directly.
constexpr int kProbes = 4096;
// Must list the same sizes as the Arg calls in DS_BENCH: main builds the benchmark names it looks
// up from these numbers.
const int kSizes[] = {16, 256, 10000};

ScriptValue Real(double d) {
    ScriptValue v{};
    v.SetReal(d);
    return v;
}

// Keys and probes of one size: three probes in four hit.
struct Data {
    // Parallel arrays: index i is the same key in numbers, texts, numberKeys and textKeys, and the
    // same probe in the four probe arrays. Both sides of a comparison rely on this to do the same
    // work in the same order.
    std::vector<double> numbers;
    std::vector<std::string> texts;
    std::vector<double> numberProbes;
    std::vector<std::string> textProbes;
    // The same keys as script values (the texts as their own string records).
    std::vector<ScriptValue> numberKeys, textKeys, numberProbeValues, textProbeValues;

    explicit Data(int n) {
        // The seed depends only on n, so every run sees the same keys for a given size. For n = 16
        // it starts at 12361.
        uint32_t x = 12345u + static_cast<uint32_t>(n);
        // Steps x and returns the new value; the unsigned arithmetic wraps at 32 bits. Adding,
        // removing or reordering a call changes every key and probe drawn after it.
        auto next = [&x] { return x = x * 1664525u + 1013904223u; };
        for (int i = 0; i < n; ++i) {
            // Keys lie between 0.25 and 999999.25 and are never whole numbers. The same number can
            // be drawn twice, so a map may end up with fewer than n entries.
            numbers.push_back(static_cast<double>(next() % 1000000) + 0.25);
            // The trailing index makes each text unique even when the random part repeats.
            texts.push_back("item_" + std::to_string(next() % 1000000) + "_" + std::to_string(i));
        }
        for (int i = 0; i < kProbes; ++i) {
            const bool miss = next() % 4 == 0;
            // Drawn for hits and misses alike, and used for both kinds of probe, so number probe i
            // and text probe i refer to the same key index and hit or miss together. n must be
            // above zero, as it is the divisor here.
            const uint32_t pick = next() % static_cast<uint32_t>(n);
            // A miss is -1 or lower while every key is positive, so it cannot match by accident: a
            // pick of 5 gives -6.0. The text miss is "missing_5", which differs from every key's
            // "item_" prefix.
            numberProbes.push_back(miss ? -1.0 - pick : numbers[pick]);
            textProbes.push_back(miss ? "missing_" + std::to_string(pick) : texts[pick]);
        }
        for (double d : numbers) numberKeys.push_back(Real(d));
        for (double d : numberProbes) numberProbeValues.push_back(Real(d));
        for (const std::string& t : texts) {
            ScriptValue v{};
            v.SetNewString(t.c_str());
            textKeys.push_back(v);
        }
        // Probe texts get records of their own through separate SetNewString calls, so a probe
        // that hits does not reuse the value object made for the key.
        for (const std::string& t : textProbes) {
            ScriptValue v{};
            v.SetNewString(t.c_str());
            textProbeValues.push_back(v);
        }
    }
};

// Builds the data of a size on first request and keeps it until exit. The library may call a
// benchmark function several times to settle its iteration count, and both sides of a pair ask for
// the same size, so they share one set of keys.
const Data& GetData(int n) {
    static std::map<int, Data*> data;
    // A size not seen before gets a null pointer in the map; holding the slot by reference lets
    // the next line fill it in place.
    Data*& d = data[n];
    if (!d) d = new Data(n);
    return *d;
}

// ---------------------------------------------------------------------------
// Map find

void BM_MapFindNumber_Std(benchmark::State& state) {
    const Data& d = GetData(static_cast<int>(state.range(0)));
    std::unordered_map<double, ScriptValue> m;
    // The map is filled before the timed loop, so only the finds are measured. emplace leaves an
    // existing entry alone, so a repeated number keeps the index of its first occurrence.
    for (size_t i = 0; i < d.numbers.size(); ++i) m.emplace(d.numbers[i], Real(static_cast<double>(i)));
    for (auto _ : state) {
        // Summing the found values makes each lookup's result needed; together with DoNotOptimize
        // it stops the compiler from dropping the finds.
        double sum = 0;
        for (double k : d.numberProbes) {
            auto it = m.find(k);
            if (it != m.end()) sum += it->second.real;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kProbes);
}

void BM_MapFindNumber_Ds(benchmark::State& state) {
    const Data& d = GetData(static_cast<int>(state.range(0)));
    CDS_HashMap m;
    for (size_t i = 0; i < d.numberKeys.size(); ++i) m.Add(d.numberKeys[i], Real(static_cast<double>(i)));
    for (auto _ : state) {
        double sum = 0;
        // Walks probes already converted to script values, so the conversion is not part of the
        // measured time.
        for (const ScriptValue& k : d.numberProbeValues)
            if (const DsMapEntry* e = m.Find(k)) sum += e->value.real;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kProbes);
}

void BM_MapFindText_Std(benchmark::State& state) {
    const Data& d = GetData(static_cast<int>(state.range(0)));
    std::unordered_map<std::string, ScriptValue> m;
    for (size_t i = 0; i < d.texts.size(); ++i) m.emplace(d.texts[i], Real(static_cast<double>(i)));
    for (auto _ : state) {
        double sum = 0;
        for (const std::string& k : d.textProbes) {
            auto it = m.find(k);
            if (it != m.end()) sum += it->second.real;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kProbes);
}

void BM_MapFindText_Ds(benchmark::State& state) {
    const Data& d = GetData(static_cast<int>(state.range(0)));
    CDS_HashMap m;
    for (size_t i = 0; i < d.textKeys.size(); ++i) m.Add(d.textKeys[i], Real(static_cast<double>(i)));
    for (auto _ : state) {
        double sum = 0;
        for (const ScriptValue& k : d.textProbeValues)
            if (const DsMapEntry* e = m.Find(k)) sum += e->value.real;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kProbes);
}

// ---------------------------------------------------------------------------
// Map set (every key into an empty map, then the map is dropped)

void BM_MapSetNumber_Std(benchmark::State& state) {
    const Data& d = GetData(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The map is created and destroyed inside the timed loop, so its allocations, growth and
        // teardown count as part of the cost of setting.
        std::unordered_map<double, ScriptValue> m;
        for (size_t i = 0; i < d.numbers.size(); ++i) m[d.numbers[i]] = Real(static_cast<double>(i));
        benchmark::DoNotOptimize(m.size());
    }
    // Counts n sets per iteration, including those that overwrite a repeated number.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MapSetNumber_Ds(benchmark::State& state) {
    const Data& d = GetData(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CDS_HashMap m;
        for (size_t i = 0; i < d.numberKeys.size(); ++i) m.Set(d.numberKeys[i], Real(static_cast<double>(i)), nullptr);
        benchmark::DoNotOptimize(m.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MapSetText_Std(benchmark::State& state) {
    const Data& d = GetData(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unordered_map<std::string, ScriptValue> m;
        // Inserting copies the std::string into the map, so this side's time includes the text
        // copies.
        for (size_t i = 0; i < d.texts.size(); ++i) m[d.texts[i]] = Real(static_cast<double>(i));
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MapSetText_Ds(benchmark::State& state) {
    const Data& d = GetData(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CDS_HashMap m;
        for (size_t i = 0; i < d.textKeys.size(); ++i) m.Set(d.textKeys[i], Real(static_cast<double>(i)), nullptr);
        benchmark::DoNotOptimize(m.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---------------------------------------------------------------------------
// Map delete (every key set, then every key deleted)

void BM_MapDeleteNumber_Std(benchmark::State& state) {
    const Data& d = GetData(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unordered_map<double, ScriptValue> m;
        for (size_t i = 0; i < d.numbers.size(); ++i) m[d.numbers[i]] = Real(static_cast<double>(i));
        // Deletes in insertion order. The second erase of a repeated number finds nothing and does
        // no harm, so the map ends empty.
        for (double k : d.numbers) m.erase(k);
        benchmark::DoNotOptimize(m.size());
    }
    // One item is a set plus a delete of one key, since filling the map is timed too. The ratio
    // therefore covers both operations, not the delete alone.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MapDeleteNumber_Ds(benchmark::State& state) {
    const Data& d = GetData(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CDS_HashMap m;
        for (size_t i = 0; i < d.numberKeys.size(); ++i) m.Set(d.numberKeys[i], Real(static_cast<double>(i)), nullptr);
        for (const ScriptValue& k : d.numberKeys) m.Delete(k);
        benchmark::DoNotOptimize(m.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MapDeleteText_Std(benchmark::State& state) {
    const Data& d = GetData(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::unordered_map<std::string, ScriptValue> m;
        for (size_t i = 0; i < d.texts.size(); ++i) m[d.texts[i]] = Real(static_cast<double>(i));
        for (const std::string& k : d.texts) m.erase(k);
        benchmark::DoNotOptimize(m.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MapDeleteText_Ds(benchmark::State& state) {
    const Data& d = GetData(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CDS_HashMap m;
        for (size_t i = 0; i < d.textKeys.size(); ++i) m.Set(d.textKeys[i], Real(static_cast<double>(i)), nullptr);
        for (const ScriptValue& k : d.textKeys) m.Delete(k);
        benchmark::DoNotOptimize(m.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---------------------------------------------------------------------------
// List append and search (numbers; the search compares within the precision)

void BM_ListAdd_Std(benchmark::State& state) {
    const Data& d = GetData(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // No reserve, so the reallocations made while growing are part of the measured append
        // cost.
        std::vector<ScriptValue> v;
        for (double x : d.numbers) v.push_back(Real(x));
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ListAdd_Ds(benchmark::State& state) {
    const Data& d = GetData(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CDS_List l;
        for (const ScriptValue& x : d.numberKeys) l.Add(x);
        benchmark::DoNotOptimize(l.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Far fewer probes than for the maps, as the search is linear: with 10,000 keys a miss compares
// every element, up to 640,000 comparisons for 64 probes. Must not exceed kProbes, because both
// searches index the probe arrays with it.
constexpr int kListProbes = 64;

void BM_ListFind_Std(benchmark::State& state) {
    const Data& d = GetData(static_cast<int>(state.range(0)));
    // Holds bare doubles rather than script values, so this baseline scans 8 bytes per element.
    std::vector<double> v(d.numbers.begin(), d.numbers.end());
    for (auto _ : state) {
        int64_t sum = 0;
        for (int p = 0; p < kListProbes; ++p) {
            const double k = d.numberProbes[static_cast<size_t>(p)];
            // Different keys are at least 1 apart, so the tolerance never joins two of them; 5.25
            // matches only 5.25. A repeated number yields its first position.
            auto it = std::find_if(v.begin(), v.end(), [k](double x) { return std::fabs(x - k) <= 1e-8; });
            // A miss adds -1 and a hit adds its index, so the result of every search is used.
            sum += it == v.end() ? -1 : it - v.begin();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kListProbes);
}

void BM_ListFind_Ds(benchmark::State& state) {
    const Data& d = GetData(static_cast<int>(state.range(0)));
    // Filled once outside the timed loop, in the same order as the vector of the other side.
    CDS_List l;
    for (const ScriptValue& x : d.numberKeys) l.Add(x);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int p = 0; p < kListProbes; ++p) sum += l.FindIndex(d.numberProbeValues[static_cast<size_t>(p)]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kListProbes);
}

// Each Arg registers one run, and the library appends its value to the name, as in
// BM_ListAdd_Ds/256. A size added here also belongs in kSizes, or its ratio is not printed.
#define DS_BENCH(name) BENCHMARK(name)->Arg(16)->Arg(256)->Arg(10000)
DS_BENCH(BM_MapFindNumber_Std);
DS_BENCH(BM_MapFindNumber_Ds);
DS_BENCH(BM_MapFindText_Std);
DS_BENCH(BM_MapFindText_Ds);
DS_BENCH(BM_MapSetNumber_Std);
DS_BENCH(BM_MapSetNumber_Ds);
DS_BENCH(BM_MapSetText_Std);
DS_BENCH(BM_MapSetText_Ds);
DS_BENCH(BM_MapDeleteNumber_Std);
DS_BENCH(BM_MapDeleteNumber_Ds);
DS_BENCH(BM_MapDeleteText_Std);
DS_BENCH(BM_MapDeleteText_Ds);
DS_BENCH(BM_ListAdd_Std);
DS_BENCH(BM_ListAdd_Ds);
DS_BENCH(BM_ListFind_Std);
DS_BENCH(BM_ListFind_Ds);

}  // namespace

// Prints each data structure's time over its standard container's; at most
// 1.0 is the goal for map finds up to 256 keys. With --benchmark_repetitions
// the fastest repetition of each side is compared, which steadies the ratio
// on a busy machine.
int main(int argc, char** argv) {
    // Runs before any benchmark, as they create script strings, maps and lists.
    MemoryManager::Init();
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        // Each entry must match the middle of a registered pair of names, between "BM_" and "_Ds"
        // or "_Std"; a new pair needs an entry here to be reported.
        const char* families[] = {"MapFindNumber", "MapFindText", "MapSetNumber", "MapSetText",
                                  "MapDeleteNumber", "MapDeleteText", "ListAdd", "ListFind"};
        for (const char* f : families) {
            for (int n : kSizes) {
                const std::string size = "/" + std::to_string(n);
                // For MapFindText and 256 this compares BM_MapFindText_Ds/256 with
                // BM_MapFindText_Std/256, the data structure first and its baseline second.
                r.PrintRatio(std::string(f) + " ds/std, " + std::to_string(n) + " keys",
                             std::string("BM_") + f + "_Ds" + size, std::string("BM_") + f + "_Std" + size);
            }
        }
    });
}
