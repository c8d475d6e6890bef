// Number text against the standard library: a million random finite doubles
// turned into their shortest round-trip text by JS_NumberToText and by
// std::to_chars in its shortest form, in the same run; and those texts read
// back by JS_ToNumber and by strtod_l in the "C" locale.
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdlib>
#include <locale.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/javascript/NumberText.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/platform/MemoryManager.h"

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

// The same doubles as the texts scripts hold: shortest round-trip texts, as
// plain C strings for strtod_l and as string values for JS_ToNumber.
const std::vector<std::string>& Texts() {
    static const std::vector<std::string>* texts = [] {
        auto* t = new std::vector<std::string>();
        t->reserve(kCount);
        char buffer[64];
        for (double d : Doubles()) t->emplace_back(buffer, std::to_chars(buffer, buffer + sizeof buffer, d).ptr);
        return t;
    }();
    return *texts;
}

const std::vector<ScriptValue>& TextValues() {
    static const std::vector<ScriptValue>* values = [] {
        auto* v = new std::vector<ScriptValue>(kCount);
        for (size_t i = 0; i < kCount; ++i) v->at(i).SetNewString(Texts()[i].c_str());
        return v;
    }();
    return *values;
}

void BM_TextNumber_Strtod(benchmark::State& state) {
    const std::vector<std::string>& texts = Texts();
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    for (auto _ : state) {
        double total = 0;
        for (const std::string& t : texts) total += strtod_l(t.c_str(), nullptr, c);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kCount));
}

void BM_TextNumber_Engine(benchmark::State& state) {
    const std::vector<ScriptValue>& values = TextValues();
    for (auto _ : state) {
        double total = 0;
        for (const ScriptValue& v : values) {
            ScriptValue out;
            out.InitUnset();
            JS_ToNumber(out, v);
            total += out.real;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kCount));
}

BENCHMARK(BM_TextNumber_Strtod)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextNumber_Engine)->Unit(benchmark::kMillisecond);

}  // namespace

// Prints the engine's time over the standard library's.
int main(int argc, char** argv) {
    MemoryManager::Init();
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("number to text 1M doubles, engine/to_chars", "BM_NumberText_Engine", "BM_NumberText_ToChars",
                     1.5);
        r.PrintRatio("text to number 1M texts, engine/strtod_l", "BM_TextNumber_Engine", "BM_TextNumber_Strtod", 1.5);
    });
}
