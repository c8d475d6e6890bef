// Reading and writing an instance variable by id (a slot that exists, and one
// that does not) against the same accesses on a std::unordered_map<int,
// ScriptValue> in the same run. Goal: at most half the map's time. Prints the
// ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/VariableNames.h"
#include "engine/object/Instance.h"
#include "engine/object/VariableAccess.h"
#include "engine/platform/Hash.h"
#include "engine/platform/MemoryManager.h"

namespace {

constexpr int kVariables = 32;  // variables an instance holds
constexpr int kAccesses = 1024;  // accesses per iteration

// Ids in a scattered order, so neither side gains from a predictable walk:
// present ones name slots 0..31, missing ones slots 32..63.
std::vector<int32_t> Ids(bool present) {
    std::vector<int32_t> ids(kAccesses);
    uint32_t x = 12345;
    for (int k = 0; k < kAccesses; ++k) {
        x = x * 1103515245u + 12345u;
        const int32_t slot = static_cast<int32_t>((x >> 16) % kVariables) + (present ? 0 : kVariables);
        ids[k] = kVariableIdBase + slot;
    }
    return ids;
}

ScriptValue Real(double d) {
    ScriptValue v;
    v.InitUnset();
    v.SetReal(d);
    return v;
}

// One instance whose variables hold numbers. Game instances keep their
// variables in the slot map; with `flat` the instance is given a slot array
// instead, as objects that keep one have (the flat-array road of the same call).
struct InstanceFixture {
    CInstance* instance;
    explicit InstanceFixture(bool flat = false) {
        MemoryManager::Init();
        Object_SetInstanceVariableCount(2 * kVariables);
        instance = new CInstance(0.0f, 0.0f, 100000, 0, false);
        if (flat) {
            auto* slots = static_cast<ScriptValue*>(MM_ALLOC(sizeof(ScriptValue) * kVariables, true));
            for (int s = 0; s < kVariables; ++s) slots[s].InitUnset();
            instance->slots = slots;
            instance->slotCount = kVariables;
            instance->capacity = kVariables;
        }
        for (int s = 0; s < kVariables; ++s) Variable_SetValue_Direct(instance, kVariableIdBase + s, NoArrayIndex, Real(s));
    }
    ~InstanceFixture() { delete instance; }
};

struct MapFixture {
    std::unordered_map<int, ScriptValue> map;
    MapFixture() {
        for (int s = 0; s < kVariables; ++s) map[kVariableIdBase + s] = Real(s);
    }
};

// Reads feed each value into a running check word, as code that uses them would.
void BM_MapReadHit(benchmark::State& state) {
    MapFixture f;
    const std::vector<int32_t> ids = Ids(true);
    ScriptValue result = Real(0);
    for (auto _ : state) {
        uint64_t check = 0;
        for (int32_t id : ids) {
            auto it = f.map.find(id);
            if (it != f.map.end()) result.Assign(it->second);
            check ^= result.bits;
        }
        benchmark::DoNotOptimize(check);
    }
    state.SetItemsProcessed(state.iterations() * kAccesses);
}

void BM_VariableReadHit(benchmark::State& state) {
    InstanceFixture f(state.range(0) != 0);
    const std::vector<int32_t> ids = Ids(true);
    ScriptValue result = Real(0);
    CInstance* instance = f.instance;
    benchmark::DoNotOptimize(instance);
    for (auto _ : state) {
        uint64_t check = 0;
        for (int32_t id : ids) {
            if (Variable_GetValue_Direct(instance, id, NoArrayIndex, result)) check ^= result.bits;
        }
        benchmark::DoNotOptimize(check);
    }
    state.SetItemsProcessed(state.iterations() * kAccesses);
}

void BM_MapReadMiss(benchmark::State& state) {
    MapFixture f;
    const std::vector<int32_t> ids = Ids(false);
    ScriptValue result = Real(0);
    for (auto _ : state) {
        for (int32_t id : ids) {
            auto it = f.map.find(id);
            benchmark::DoNotOptimize(it != f.map.end());
            if (it != f.map.end()) result.Assign(it->second);
        }
    }
    state.SetItemsProcessed(state.iterations() * kAccesses);
}

void BM_VariableReadMiss(benchmark::State& state) {
    InstanceFixture f(state.range(0) != 0);
    const std::vector<int32_t> ids = Ids(false);
    ScriptValue result = Real(0);
    for (auto _ : state) {
        for (int32_t id : ids) benchmark::DoNotOptimize(Variable_GetValue_Direct(f.instance, id, NoArrayIndex, result));
    }
    state.SetItemsProcessed(state.iterations() * kAccesses);
}

void BM_MapWriteHit(benchmark::State& state) {
    MapFixture f;
    const std::vector<int32_t> ids = Ids(true);
    const ScriptValue value = Real(3.0);
    for (auto _ : state) {
        for (int32_t id : ids) {
            auto it = f.map.find(id);
            if (it != f.map.end()) it->second.Assign(value);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAccesses);
}

void BM_VariableWriteHit(benchmark::State& state) {
    InstanceFixture f(state.range(0) != 0);
    const std::vector<int32_t> ids = Ids(true);
    const ScriptValue value = Real(3.0);
    for (auto _ : state) {
        for (int32_t id : ids) benchmark::DoNotOptimize(Variable_SetValue_Direct(f.instance, id, NoArrayIndex, value));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAccesses);
}

// A write to a variable the instance does not hold yet creates it: each
// iteration writes every missing slot once, then drops them again.
void BM_MapWriteMiss(benchmark::State& state) {
    MapFixture f;
    const ScriptValue value = Real(3.0);
    for (auto _ : state) {
        for (int s = kVariables; s < 2 * kVariables; ++s) f.map[kVariableIdBase + s].Assign(value);
        for (int s = kVariables; s < 2 * kVariables; ++s) f.map.erase(kVariableIdBase + s);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVariables);
}

void BM_VariableWriteMiss(benchmark::State& state) {
    InstanceFixture f;
    const ScriptValue value = Real(3.0);
    for (auto _ : state) {
        for (int s = kVariables; s < 2 * kVariables; ++s)
            benchmark::DoNotOptimize(Variable_SetValue_Direct(f.instance, kVariableIdBase + s, NoArrayIndex, value));
        SlotMap* map = f.instance->slotMap;
        for (int s = kVariables; s < 2 * kVariables; ++s) {
            const int i = map->FindSlot(s);
            ScriptValue* cell = map->m_slots[i].value;
            map->RemoveAt(i);
            ValueCellPool::Give(cell);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVariables);
}

// The floor of the slot-map road: only the chain of loads every access to an
// instance's slot map walks (the instance's map, its home slot, the cell the
// slot points at), with no test but the key. Not a working access (no id
// range, flat array, capacity or value kind is tested), but a bound on one:
// no lookup through these maps gets below it.
void BM_SlotChainReadHit(benchmark::State& state) {
    InstanceFixture f;
    const std::vector<int32_t> ids = Ids(true);
    CInstance* instance = f.instance;
    benchmark::DoNotOptimize(instance);
    for (auto _ : state) {
        uint64_t check = 0;
        for (int32_t id : ids) {
            const uint32_t slot = static_cast<uint32_t>(id - kVariableIdBase);
            const SlotMap* map = instance->slotMap;
            const SlotMap::Slot& home = map->m_slots[Hash_IntUnmasked(static_cast<int32_t>(slot)) &
                                                     static_cast<uint32_t>(map->m_mask)];
            if (home.key == static_cast<int32_t>(slot)) check ^= home.value->bits;
        }
        benchmark::DoNotOptimize(check);
    }
    state.SetItemsProcessed(state.iterations() * kAccesses);
}

void BM_SlotChainWriteHit(benchmark::State& state) {
    InstanceFixture f;
    const std::vector<int32_t> ids = Ids(true);
    const ScriptValue value = Real(3.0);
    CInstance* instance = f.instance;
    benchmark::DoNotOptimize(instance);
    for (auto _ : state) {
        for (int32_t id : ids) {
            const uint32_t slot = static_cast<uint32_t>(id - kVariableIdBase);
            const SlotMap* map = instance->slotMap;
            const SlotMap::Slot& home = map->m_slots[Hash_IntUnmasked(static_cast<int32_t>(slot)) &
                                                     static_cast<uint32_t>(map->m_mask)];
            if (home.key == static_cast<int32_t>(slot)) *home.value = value;
            benchmark::ClobberMemory();  // as the write rows' per-call DoNotOptimize does
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAccesses);
}

// Compiled game code names each variable by a literal id, so the id and its
// hash are constants at the call site. These rows make the same 1024 accesses
// per iteration with literal ids (a scattered order of the 32 slots), on both
// sides; memory is clobbered after every 32, so nothing is read once and kept.
constexpr int kOrder[kVariables] = {17, 3, 28, 9, 22, 0, 14, 31, 6, 19, 11, 25, 2, 30, 8, 21,
                                    13, 27, 4, 16, 24, 1, 10, 29, 7, 18, 26, 5, 15, 23, 12, 20};
constexpr int kRounds = kAccesses / kVariables;

// Inlined whole, as a compiled function's straight-line accesses would be.
template <int Offset, typename Access, size_t... K>
[[gnu::always_inline]] inline void EachLiteralId(Access&& access, std::index_sequence<K...>) {
    (access(std::integral_constant<int32_t, kVariableIdBase + Offset + kOrder[K]>{}), ...);
}
template <int Offset, typename Access>
[[gnu::always_inline]] inline void EachLiteralId(Access&& access) {
    EachLiteralId<Offset>(access, std::make_index_sequence<kVariables>{});
}

void BM_MapReadLiteral(benchmark::State& state) {
    MapFixture f;
    ScriptValue result = Real(0);
    const bool hit = state.range(0) != 0;
    for (auto _ : state) {
        uint64_t check = 0;
        for (int r = 0; r < kRounds; ++r) {
            auto read = [&](auto id) __attribute__((always_inline)) {
                auto it = f.map.find(id);
                if (it != f.map.end()) result.Assign(it->second);
                check ^= result.bits;
            };
            if (hit) EachLiteralId<0>(read); else EachLiteralId<kVariables>(read);
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(check);
    }
    state.SetItemsProcessed(state.iterations() * kAccesses);
}

void BM_VariableReadLiteral(benchmark::State& state) {
    InstanceFixture f;
    ScriptValue result = Real(0);
    CInstance* instance = f.instance;
    const bool hit = state.range(0) != 0;
    for (auto _ : state) {
        uint64_t check = 0;
        for (int r = 0; r < kRounds; ++r) {
            auto read = [&](auto id) __attribute__((always_inline)) {
                if (Variable_GetValue_Direct(instance, id, NoArrayIndex, result)) check ^= result.bits;
            };
            if (hit) EachLiteralId<0>(read); else EachLiteralId<kVariables>(read);
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(check);
    }
    state.SetItemsProcessed(state.iterations() * kAccesses);
}

void BM_MapWriteLiteral(benchmark::State& state) {
    MapFixture f;
    const ScriptValue value = Real(3.0);
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            EachLiteralId<0>([&](auto id) __attribute__((always_inline)) {
                auto it = f.map.find(id);
                if (it != f.map.end()) it->second.Assign(value);
            });
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kAccesses);
}

void BM_VariableWriteLiteral(benchmark::State& state) {
    InstanceFixture f;
    const ScriptValue value = Real(3.0);
    CInstance* instance = f.instance;
    for (auto _ : state) {
        for (int r = 0; r < kRounds; ++r) {
            EachLiteralId<0>([&](auto id) __attribute__((always_inline)) { Variable_SetValue_Direct(instance, id, NoArrayIndex, value); });
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kAccesses);
}

// Argument 0: the instance's slot map; 1: a flat slot array.
BENCHMARK(BM_MapReadHit);
BENCHMARK(BM_VariableReadHit)->Arg(0)->Arg(1);
BENCHMARK(BM_MapReadMiss);
BENCHMARK(BM_VariableReadMiss)->Arg(0)->Arg(1);
BENCHMARK(BM_MapWriteHit);
BENCHMARK(BM_VariableWriteHit)->Arg(0)->Arg(1);
BENCHMARK(BM_MapWriteMiss);
BENCHMARK(BM_VariableWriteMiss);
BENCHMARK(BM_SlotChainReadHit);
BENCHMARK(BM_SlotChainWriteHit);
// Argument 1: hits; 0: misses.
BENCHMARK(BM_MapReadLiteral)->Arg(1)->Arg(0);
BENCHMARK(BM_VariableReadLiteral)->Arg(1)->Arg(0);
BENCHMARK(BM_MapWriteLiteral);
BENCHMARK(BM_VariableWriteLiteral);

}  // namespace

int main(int argc, char** argv) {
    // Each pair makes the same accesses per iteration, so the time ratio is per access.
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        const char* pairs[][2] = {{"BM_VariableReadHit/0", "BM_MapReadHit"},
                                  {"BM_VariableReadMiss/0", "BM_MapReadMiss"},
                                  {"BM_VariableWriteHit/0", "BM_MapWriteHit"},
                                  {"BM_VariableWriteMiss", "BM_MapWriteMiss"},
                                  {"BM_VariableReadHit/1", "BM_MapReadHit"},
                                  {"BM_VariableReadMiss/1", "BM_MapReadMiss"},
                                  {"BM_VariableWriteHit/1", "BM_MapWriteHit"},
                                  {"BM_VariableReadLiteral/1", "BM_MapReadLiteral/1"},
                                  {"BM_VariableReadLiteral/0", "BM_MapReadLiteral/0"},
                                  {"BM_VariableWriteLiteral", "BM_MapWriteLiteral"}};
        for (const auto& p : pairs) r.PrintRatio(std::string(p[0]) + " / " + p[1], p[0], p[1], 0.5);
        // The slot-map road's floor against the same baseline, for reading the hit rows by.
        r.PrintRatio("BM_SlotChainReadHit / BM_MapReadHit", "BM_SlotChainReadHit", "BM_MapReadHit");
        r.PrintRatio("BM_SlotChainWriteHit / BM_MapWriteHit", "BM_SlotChainWriteHit", "BM_MapWriteHit");
    });
}
