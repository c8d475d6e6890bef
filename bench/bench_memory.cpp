// Allocation: the memory manager against glibc malloc/free on the same mixed
// patterns, freed out of order: small blocks (sizes 16-512, a working set of
// 1024 live blocks, the pools) and heap blocks (sizes 600-4000, 64K live
// blocks, the registry of live blocks at the size a running game keeps).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/platform/MemoryManager.h"

namespace {

constexpr size_t kLive = 1024;
constexpr size_t kSteps = 1 << 16;

constexpr size_t kLiveLarge = 1 << 16;

struct Pattern {
    std::vector<uint32_t> slot;
    std::vector<uint32_t> size;
    Pattern(size_t live, uint32_t smallest, uint32_t largest) {
        uint32_t x = 12345;
        for (size_t i = 0; i < std::max(kSteps, live); ++i) {
            x = x * 1664525u + 1013904223u;
            slot.push_back((x >> 8) % live);
            x = x * 1664525u + 1013904223u;
            size.push_back(smallest + (x >> 8) % (largest - smallest + 1));
        }
    }
};

const Pattern& Small() {
    static Pattern p(kLive, 16, 512);
    return p;
}
const Pattern& Large() {
    static Pattern p(kLiveLarge, 600, 4000);
    return p;
}

template <typename AllocFn, typename FreeFn>
void Run(benchmark::State& state, const Pattern& p, size_t liveCount, AllocFn alloc, FreeFn release) {
    std::vector<void*> live(liveCount, nullptr);
    for (size_t i = 0; i < liveCount; ++i) live[i] = alloc(p.size[i]);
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

void* GlibcAlloc(size_t n) { return std::malloc(n); }
void GlibcFree(void* b) { std::free(b); }
void* ManagerAlloc(size_t n) { return MemoryManager::Alloc(n, __FILE__, __LINE__, false); }
void ManagerFree(void* b) { MemoryManager::Free(b); }

void BM_Glibc(benchmark::State& state) { Run(state, Small(), kLive, GlibcAlloc, GlibcFree); }
void BM_MemoryManager(benchmark::State& state) {
    MemoryManager::Init();
    Run(state, Small(), kLive, ManagerAlloc, ManagerFree);
}
void BM_GlibcLarge(benchmark::State& state) { Run(state, Large(), kLiveLarge, GlibcAlloc, GlibcFree); }
void BM_MemoryManagerLarge(benchmark::State& state) {
    MemoryManager::Init();
    Run(state, Large(), kLiveLarge, ManagerAlloc, ManagerFree);
}

BENCHMARK(BM_Glibc);
BENCHMARK(BM_MemoryManager);
BENCHMARK(BM_GlibcLarge);
BENCHMARK(BM_MemoryManagerLarge);

}  // namespace

// Prints the ratios (memory manager time / glibc time): small blocks at most
// 1.0; heap blocks pay for their header and the registry of live blocks.
int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("memory_manager/glibc", "BM_MemoryManager", "BM_Glibc", 1.0);
        r.PrintRatio("memory_manager_large/glibc", "BM_MemoryManagerLarge", "BM_GlibcLarge", 1.5);
    });
}
