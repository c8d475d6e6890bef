// Value copies and assignments of strings and arrays, against the same number
// of std::shared_ptr<std::string> copies in the same run. Prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/code/ScriptValue.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Times assigning and copying script values that hold strings, arrays or plain numbers, next to
// the same loops over shared pointers to strings. Fixtures built outside the timed loops hold two
// source sets and a destination that starts out sharing the first source's payloads. The assign
// loops point the destination at the second source and then back at the first, so an iteration
// ends in the state it began in. The copy loops take one extra reference per element and drop it
// before the iteration ends. The callback in main then pairs the results by benchmark name.
constexpr int kCount = 1024;

// Two sources and one destination of script values that release what they hold.
struct ValueSets {
    std::vector<ScriptValue> a, b, dst;
    explicit ValueSets(bool arrays) : a(kCount), b(kCount), dst(kCount) {
        for (int k = 0; k < kCount; ++k) {
            a[k] = ScriptValue{};
            b[k] = ScriptValue{};
            dst[k] = ScriptValue{};
            if (arrays) {
                a[k].ArrayElementForWrite(0)->SetReal(k);
                b[k].ArrayElementForWrite(ArrayIndex_Pack(1, 2))->SetReal(k);
            } else {
                const std::string text = "string number " + std::to_string(k);
                a[k].SetNewString(text.c_str());
                b[k].SetNewString(text.c_str());
            }
            // Starting out with a's value gives the first timed assignment a reference to drop,
            // just as later ones have.
            dst[k].Assign(a[k]);
        }
    }
    // a[k] and dst[k] share a payload, so freeing only one of them would leave it held; all three
    // sets are freed.
    ~ValueSets() {
        for (auto* set : {&a, &b, &dst})
            for (ScriptValue& v : *set) v.Free();
    }
};

struct PtrSets {
    std::vector<std::shared_ptr<std::string>> a, b, dst;
    PtrSets() {
        for (int k = 0; k < kCount; ++k) {
            a.push_back(std::make_shared<std::string>("string number " + std::to_string(k)));
            b.push_back(std::make_shared<std::string>("string number " + std::to_string(k)));
        }
        // Copies the pointers, not the strings: each string of a now has a use count of 2, each of
        // b a count of 1.
        dst = a;
    }
};

// Assignment: each store drops the destination's reference and takes the source's.
void BM_SharedPtrAssign(benchmark::State& state) {
    PtrSets s;
    for (auto _ : state) {
        // This pass takes a's counts from 2 to 1 and b's from 1 to 2, and the next reverses it. No
        // count reaches zero, so no string is freed inside the timing.
        for (int k = 0; k < kCount; ++k) s.dst[k] = s.b[k];
        for (int k = 0; k < kCount; ++k) s.dst[k] = s.a[k];
        benchmark::DoNotOptimize(s.dst.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kCount);
}

void ValueAssign(benchmark::State& state, bool arrays) {
    // Comes before the values are built. The library may call a benchmark function several times
    // while settling its iteration count, so this call has to stand being repeated.
    MemoryManager::Init();
    ValueSets s(arrays);
    for (auto _ : state) {
        for (int k = 0; k < kCount; ++k) s.dst[k].Assign(s.b[k]);
        for (int k = 0; k < kCount; ++k) s.dst[k].Assign(s.a[k]);
        benchmark::DoNotOptimize(s.dst.data());
    }
    // Two passes of 1024 make 2048 assignments per iteration.
    state.SetItemsProcessed(state.iterations() * 2 * kCount);
}
void BM_ValueAssignString(benchmark::State& state) { ValueAssign(state, false); }
void BM_ValueAssignArray(benchmark::State& state) { ValueAssign(state, true); }

// Copy into raw storage and release: a new reference taken, then dropped.
void BM_SharedPtrCopy(benchmark::State& state) {
    PtrSets s;
    // Static storage outlives the call and runs no constructors or destructors for the pointers,
    // so each one built here must be destroyed by hand before its place is reused.
    alignas(std::shared_ptr<std::string>) static unsigned char raw[kCount * sizeof(std::shared_ptr<std::string>)];
    auto* copies = reinterpret_cast<std::shared_ptr<std::string>*>(raw);
    for (auto _ : state) {
        // Placement new has no old value to release, unlike assignment; a's counts go from 2 to 3,
        // and the destructor loop brings them back to 2.
        for (int k = 0; k < kCount; ++k) new (&copies[k]) std::shared_ptr<std::string>(s.a[k]);
        benchmark::DoNotOptimize(copies);
        for (int k = 0; k < kCount; ++k) copies[k].~shared_ptr();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void ValueCopy(benchmark::State& state, bool arrays) {
    MemoryManager::Init();
    ValueSets s(arrays);
    std::vector<ScriptValue> copies(kCount);
    for (auto _ : state) {
        for (int k = 0; k < kCount; ++k) copies[k].CopyFrom(s.a[k]);
        benchmark::DoNotOptimize(copies.data());
        // Gives back the references CopyFrom took; without it a's counts would grow with each
        // iteration.
        for (int k = 0; k < kCount; ++k) copies[k].Free();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
void BM_ValueCopyString(benchmark::State& state) { ValueCopy(state, false); }
void BM_ValueCopyArray(benchmark::State& state) { ValueCopy(state, true); }

// Numbers take the inline path: for scale against the reference-counted kinds.
void BM_ValueAssignNumber(benchmark::State& state) {
    std::vector<ScriptValue> a(kCount), b(kCount), dst(kCount);
    for (int k = 0; k < kCount; ++k) {
        a[k] = ScriptValue{};
        a[k].SetReal(k);
        b[k] = ScriptValue{};
        b[k].SetReal(-k);
        dst[k] = ScriptValue{};
    }
    for (auto _ : state) {
        for (int k = 0; k < kCount; ++k) dst[k].Assign(b[k]);
        // The second pass overwrites every element, so without this barrier the compiler could
        // drop the first pass as dead stores.
        benchmark::DoNotOptimize(dst.data());
        for (int k = 0; k < kCount; ++k) dst[k].Assign(a[k]);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * kCount);
}

BENCHMARK(BM_SharedPtrAssign);
BENCHMARK(BM_ValueAssignString);
BENCHMARK(BM_ValueAssignArray);
BENCHMARK(BM_ValueAssignNumber);
BENCHMARK(BM_SharedPtrCopy);
BENCHMARK(BM_ValueCopyString);
BENCHMARK(BM_ValueCopyArray);

}  // namespace

int main(int argc, char** argv) {
    // Same number of copies per iteration in each pair, so the time ratio is per copy.
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        // The last two arguments must match the registered function names. The script value is the
        // numerator, so a ratio below 1 means it took less time than the shared pointer.
        r.PrintRatio("BM_ValueAssignString / BM_SharedPtrAssign", "BM_ValueAssignString", "BM_SharedPtrAssign");
        r.PrintRatio("BM_ValueAssignArray / BM_SharedPtrAssign", "BM_ValueAssignArray", "BM_SharedPtrAssign");
        r.PrintRatio("BM_ValueAssignNumber / BM_SharedPtrAssign", "BM_ValueAssignNumber", "BM_SharedPtrAssign");
        r.PrintRatio("BM_ValueCopyString / BM_SharedPtrCopy", "BM_ValueCopyString", "BM_SharedPtrCopy");
        r.PrintRatio("BM_ValueCopyArray / BM_SharedPtrCopy", "BM_ValueCopyArray", "BM_SharedPtrCopy");
    });
}
