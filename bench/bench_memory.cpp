// Small-block allocation: the memory manager against glibc malloc/free on the
// same mixed pattern (sizes 16-512, a working set of live blocks freed out of order).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/platform/MemoryManager.h"

namespace {

constexpr size_t kLive = 1024;
constexpr size_t kSteps = 1 << 16;

struct Pattern {
    std::vector<uint32_t> slot;
    std::vector<uint32_t> size;
    Pattern() {
        uint32_t x = 12345;
        for (size_t i = 0; i < kSteps; ++i) {
            x = x * 1664525u + 1013904223u;
            slot.push_back((x >> 8) % kLive);
            x = x * 1664525u + 1013904223u;
            size.push_back(16 + (x >> 8) % (512 - 16 + 1));
        }
    }
};

const Pattern& GetPattern() {
    static Pattern p;
    return p;
}

template <typename AllocFn, typename FreeFn>
void Run(benchmark::State& state, AllocFn alloc, FreeFn release) {
    const Pattern& p = GetPattern();
    std::vector<void*> live(kLive, nullptr);
    for (size_t i = 0; i < kLive; ++i) live[i] = alloc(p.size[i]);
    for (auto _ : state) {
        for (size_t i = 0; i < kSteps; ++i) {
            void*& s = live[p.slot[i]];
            release(s);
            s = alloc(p.size[i]);
            *static_cast<char*>(s) = 1;
        }
        benchmark::ClobberMemory();
    }
    for (void* b : live) release(b);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSteps));
}

void BM_Glibc(benchmark::State& state) {
    Run(state, [](size_t n) { return std::malloc(n); }, [](void* b) { std::free(b); });
}

void BM_MemoryManager(benchmark::State& state) {
    MemoryManager::Init();
    Run(state, [](size_t n) { return MemoryManager::Alloc(n, __FILE__, __LINE__, false); },
        [](void* b) { MemoryManager::Free(b); });
}

BENCHMARK(BM_Glibc);
BENCHMARK(BM_MemoryManager);

}  // namespace

// Prints the ratio (memory manager time / glibc time); at most 1.0 is the goal.
int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("memory_manager/glibc", "BM_MemoryManager", "BM_Glibc", 1.0);
    });
}
