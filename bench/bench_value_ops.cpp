// Value operators, comparison and number text against the same work on plain
// C++ numbers: adding and comparing raw doubles (with the same tolerance test)
// and formatting with snprintf. The ratios show what the tagged values cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/ValueCompare.h"
#include "engine/code/ValueConvert.h"
#include "engine/code/ValueOperators.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Each operation is timed twice over the same 4096 numbers, once on plain C++ types and once on
// ScriptValue. GetData builds the shared inputs on its first call, and each benchmark fetches them
// ahead of its timed loop. The raw and value functions keep the same loop shape, so what differs
// is the operation itself. main then divides the paired timings by benchmark name.
constexpr int kCount = 4096;

// Parallel arrays: raw[i] and values[i] hold the same real, ints[i] and intValues[i] the same
// integer. A push to one without the other would make the pairs measure different work.
struct Data {
    std::vector<double> raw;
    std::vector<ScriptValue> values;
    std::vector<int32_t> ints;
    std::vector<ScriptValue> intValues;
    Data() {
        // A fixed seed and wrapping 32-bit arithmetic give the same sequence on each run. Each
        // pass of the loop draws twice, first for the real and then for the integer.
        uint32_t x = 12345;
        auto next = [&x] { return x = x * 1664525u + 1013904223u; };
        for (int i = 0; i < kCount; ++i) {
            // Dividing by 64 is exact in a double: 6400 gives 100 and 6432 gives 100.5, so both
            // whole and fractional numbers occur. Results stay below 1562.5.
            const double d = static_cast<double>(next() % 100000) / 64.0;
            raw.push_back(d);
            ScriptValue v{};
            v.real = d;
            values.push_back(v);
            const auto n = static_cast<int32_t>(next() % 100000);
            ints.push_back(n);
            ScriptValue iv{};
            iv.SetInt32(n);
            intValues.push_back(iv);
        }
    }
};

// The static is built once, on the first call, and the benchmarks only read it.
const Data& GetData() {
    static Data d;
    return d;
}

void BM_AddRaw(benchmark::State& state) {
    const Data& d = GetData();
    for (auto _ : state) {
        double sum = 0;
        for (double v : d.raw) {
            sum += v;
            // Forces the sum to exist after each addition, so the compiler can neither drop the
            // loop nor merge its steps.
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_AddValue(benchmark::State& state) {
    const Data& d = GetData();
    for (auto _ : state) {
        ScriptValue sum{};
        for (const ScriptValue& v : d.values) {
            ScriptValue_AddAssign(sum, v);
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_AddInt32Raw(benchmark::State& state) {
    const Data& d = GetData();
    for (auto _ : state) {
        // Unsigned, so wrapping would be well defined, though 4096 values of at most 99999 reach
        // no more than 409,595,904.
        uint32_t sum = 0;
        for (int32_t v : d.ints) {
            sum += static_cast<uint32_t>(v);
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_AddInt32Value(benchmark::State& state) {
    const Data& d = GetData();
    for (auto _ : state) {
        ScriptValue sum{};
        // Makes the sum an int32 before the first addition, so the loop adds int32 to int32 from
        // the start.
        sum.SetInt32(0);
        for (const ScriptValue& v : d.intValues) {
            ScriptValue_AddAssign(sum, v);
            benchmark::DoNotOptimize(sum);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_CompareRaw(benchmark::State& state) {
    const Data& d = GetData();
    for (auto _ : state) {
        int total = 0;
        for (int i = 1; i < kCount; ++i) {
            const double diff = d.raw[static_cast<size_t>(i - 1)] - d.raw[static_cast<size_t>(i)];
            // A three-way result: 100.5 followed by 100 gives 1, the reverse -1. The inputs are
            // multiples of 1/64, far coarser than the tolerance, so a 0 here means equal
            // neighbours.
            total += std::fabs(diff) <= 1e-05 ? 0 : (diff >= 0 ? 1 : -1);
            benchmark::DoNotOptimize(total);
        }
    }
    // Comparing neighbours gives one pair fewer than there are values, 4095.
    state.SetItemsProcessed(state.iterations() * (kCount - 1));
}

void BM_CompareValue(benchmark::State& state) {
    const Data& d = GetData();
    for (auto _ : state) {
        int total = 0;
        for (int i = 1; i < kCount; ++i) {
            total += Value_Compare(d.values[static_cast<size_t>(i - 1)], d.values[static_cast<size_t>(i)], 1e-05, false);
            benchmark::DoNotOptimize(total);
        }
    }
    state.SetItemsProcessed(state.iterations() * (kCount - 1));
}

void BM_TextRaw(benchmark::State& state) {
    const Data& d = GetData();
    char buf[512];
    for (auto _ : state) {
        for (double v : d.raw) {
            const double whole = std::trunc(v);
            // Whole numbers print without decimals, others with two: 100 becomes "100" and 100.5
            // becomes "100.50".
            int n = whole == v ? std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(whole))
                               : std::snprintf(buf, sizeof buf, "%.2f", v);
            benchmark::DoNotOptimize(n);
            benchmark::DoNotOptimize(buf);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_TextValue(benchmark::State& state) {
    const Data& d = GetData();
    size_t capacity = 512;
    // Allocated once outside the timed loop, so the ratio covers writing the text and not getting
    // the buffer.
    char* start = static_cast<char*>(MM_ALLOC(capacity, true));
    for (auto _ : state) {
        for (const ScriptValue& v : d.values) {
            // Starting again at the front lets each text overwrite the last, so 4096 of them don't
            // pile up in the buffer.
            char* cursor = start;
            ScriptValue_ToText(cursor, start, capacity, v);
            benchmark::DoNotOptimize(cursor);
        }
    }
    MM_FREE(start);
    state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(BM_AddRaw);
BENCHMARK(BM_AddValue);
BENCHMARK(BM_AddInt32Raw);
BENCHMARK(BM_AddInt32Value);
BENCHMARK(BM_CompareRaw);
BENCHMARK(BM_CompareValue);
BENCHMARK(BM_TextRaw);
BENCHMARK(BM_TextValue);

}  // namespace

// Prints each value operation's time over the plain-number baseline.
int main(int argc, char** argv) {
    // Needed before BM_TextValue calls MM_ALLOC.
    MemoryManager::Init();
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        // The strings must match the registered function names, the value version first and its
        // baseline second.
        r.PrintRatio("value/raw (real add)", "BM_AddValue", "BM_AddRaw");
        r.PrintRatio("value/raw (int32 add)", "BM_AddInt32Value", "BM_AddInt32Raw");
        r.PrintRatio("value/raw (compare)", "BM_CompareValue", "BM_CompareRaw");
        r.PrintRatio("value/snprintf (number text)", "BM_TextValue", "BM_TextRaw");
    });
}
