// Number text against the standard library: a million random finite doubles
// turned into their shortest round-trip text by JS_NumberToText and by
// std::to_chars in its shortest form, in the same run.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/javascript/NumberText.h"

namespace {

constexpr size_t kCount = 1000000;

// Half spread over every exponent, half ordinary magnitudes scripts print.
const std::vector<double>& Doubles() {
    static const std::vector<double>* values = [] {
        auto* v = new std::vector<double>();
        v->reserve(kCount);
        std::mt19937_64 rng(1234);
        std::uniform_real_distribution<double> ordinary(-1e6, 1e6);
        while (v->size() < kCount) {
            const double d = v->size() % 2 ? ordinary(rng) : std::bit_cast<double>(rng());
            if (!JS_IsNonFinite(d) && d != 0) v->push_back(d);
        }
        return v;
    }();
    return *values;
}

void BM_NumberText_ToChars(benchmark::State& state) {
    const std::vector<double>& values = Doubles();
    char buffer[256];
    for (auto _ : state) {
        size_t total = 0;
        for (double d : values) total += static_cast<size_t>(std::to_chars(buffer, buffer + sizeof buffer, d).ptr - buffer);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kCount));
}

void BM_NumberText_Engine(benchmark::State& state) {
    const std::vector<double>& values = Doubles();
    char buffer[256];
    for (auto _ : state) {
        size_t total = 0;
        for (double d : values) total += static_cast<size_t>(JS_NumberToText(buffer, d, sizeof buffer) - buffer);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kCount));
}

BENCHMARK(BM_NumberText_ToChars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberText_Engine)->Unit(benchmark::kMillisecond);

// Text to number goes here once the string grammar lands: JS_ToNumber over a
// million number texts against strtod_l in the "C" locale, as its own pair.

}  // namespace

// Prints the engine's time over the standard library's.
int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("number to text 1M doubles, engine/to_chars", "BM_NumberText_Engine", "BM_NumberText_ToChars",
                     1.5);
    });
}
