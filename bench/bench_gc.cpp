// Collector pauses: a generation-0 collection and a full collection over
// 100,000 live objects with 10 percent garbage made before each collection.
// The counter pause_us_per_1k_live is the pause in microseconds per 1,000
// live objects; the argument selects freeing on the main thread (0) or
// handing the dead to the "GC Thread" (1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/code/ScriptValue.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/MemoryManager.h"

namespace {

constexpr int kHolders = 1000;
constexpr int kChildrenPerHolder = 99;  // holders + children = 100,000 live objects
constexpr int kLive = kHolders * (kChildrenPerHolder + 1);
constexpr int kGarbage = kLive / 10;

std::vector<ZNObjectBase*> g_holders;

void Holders(GCObjectVisitor visit, void* context) {
    for (ZNObjectBase* h : g_holders) visit(h, context);
}

// Builds the live set: each holder keeps its children in map cells; every
// object also carries a number, as script objects do.
void BuildLiveSet() {
    MemoryManager::Init();
    GC_SetEnabled(true);
    GCRoomRoots roots;
    roots.instances = Holders;
    GC_SetRoomRoots(roots);
    g_holders.clear();
    for (int h = 0; h < kHolders; ++h) {
        ZNObjectBase* holder = ZNObjectBase_Alloc(0, kKindUnset, false);
        for (int c = 0; c < kChildrenPerHolder; ++c) {
            ZNObjectBase* child = ZNObjectBase_Alloc(0, kKindUnset, false);
            child->GetVarSlot(0)->SetReal(c);
            holder->GetVarSlot(c)->SetObject(child);
        }
        g_holders.push_back(holder);
    }
}

void TearDownLiveSet() {
    g_holders.clear();
    GC_Shutdown();
    GC_Reset();
    GC_DestroyFreePool();
    GC_SetRoomRoots(GCRoomRoots{});
    GC_SetEnabled(false);
}

void MakeGarbage() {
    for (int i = 0; i < kGarbage; ++i) {
        ZNObjectBase* o = ZNObjectBase_Alloc(0, kKindUnset, false);
        o->GetVarSlot(0)->SetReal(i);
        o->GetVarSlot(1)->SetReal(-i);
    }
}

template <typename Collect>
void RunPauses(benchmark::State& state, Collect collect) {
    BuildLiveSet();
    const bool threaded = state.range(0) != 0;
    GC_SetWorkerRequested(threaded);
    if (threaded) GC_StartThread();
    int32_t frame = 0;
    double totalMicroseconds = 0.0;
    for (auto _ : state) {
        MakeGarbage();
        const auto start = std::chrono::steady_clock::now();
        collect(frame++);
        const auto stop = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(stop - start).count();
        state.SetIterationTime(seconds);
        totalMicroseconds += seconds * 1e6;
        if (GC_LiveCount() != kLive) state.SkipWithError("the live set changed size");
    }
    const double perPause = state.iterations() ? totalMicroseconds / static_cast<double>(state.iterations()) : 0.0;
    state.counters["pause_us_per_1k_live"] = perPause / (kLive / 1000.0);
    state.counters["live"] = kLive;
    state.counters["garbage"] = kGarbage;
    GC_StopThread();
    TearDownLiveSet();
}

void BM_CollectGeneration0(benchmark::State& state) {
    RunPauses(state, [](int32_t frame) { GC_CollectGeneration(0, frame, true); });
}

void BM_CollectAllGenerations(benchmark::State& state) {
    RunPauses(state, [](int32_t frame) { GC_CollectGeneration(3, frame, true); });
}

void BM_FullMarkFromRoots(benchmark::State& state) {
    RunPauses(state, [](int32_t) { GC_MarkFromRoots(nullptr); });
}

}  // namespace

BENCHMARK(BM_CollectGeneration0)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollectAllGenerations)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullMarkFromRoots)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
