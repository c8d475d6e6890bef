// The layer store against baselines measured in the same run:
// (1) the id map (OpenHashMap) against std::unordered_map on the same keys:
//     look-ups of present and absent instance ids, and a churn of inserts and
//     removals;
// (2) one frame's deferred depth changes of 2,000 instances, each alone on a
//     dynamic layer and moving by 1 (depth = -y), against the same frame
//     without layers (the room's active list re-sorted).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <unordered_map>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/code/RunState.h"
#include "engine/code/VariableNames.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/OpenHashMap.h"
#include "engine/room/DepthChanges.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/room/LayerServices.h"
#include "engine/room/Layers.h"
#include "engine/room/Room.h"

namespace {

// ---------------------------------------------------------------------------
// Maps

constexpr int kKeys = 4096;

struct Record {
    int32_t n;
};

struct MapKeys {
    std::vector<int32_t> present;  // instance ids in a shuffled order
    std::vector<int32_t> absent;
    std::vector<Record> records;
    MapKeys() : records(kKeys) {
        std::mt19937 rng(7);
        std::vector<int32_t> ids;
        for (int32_t k = 0; k < 2 * kKeys; ++k) ids.push_back(kFirstInstanceId + k * 3);
        std::shuffle(ids.begin(), ids.end(), rng);
        present.assign(ids.begin(), ids.begin() + kKeys);
        absent.assign(ids.begin() + kKeys, ids.end());
    }
};

const MapKeys& Keys() {
    static const MapKeys keys;
    return keys;
}

void BM_OpenHashMapFind(benchmark::State& state) {
    const MapKeys& keys = Keys();
    OpenHashMap<Record> map;
    for (int i = 0; i < kKeys; ++i) map.Insert(keys.present[size_t(i)], const_cast<Record*>(&keys.records[size_t(i)]));
    for (auto _ : state) {
        int64_t hits = 0;
        for (int i = 0; i < kKeys; ++i) {
            hits += map.Find(keys.present[size_t(i)]) != nullptr;
            hits += map.Find(keys.absent[size_t(i)]) != nullptr;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_OpenHashMapFind);

void BM_UnorderedMapFind(benchmark::State& state) {
    const MapKeys& keys = Keys();
    std::unordered_map<int32_t, Record*> map;
    for (int i = 0; i < kKeys; ++i) map[keys.present[size_t(i)]] = const_cast<Record*>(&keys.records[size_t(i)]);
    for (auto _ : state) {
        int64_t hits = 0;
        for (int i = 0; i < kKeys; ++i) {
            hits += map.find(keys.present[size_t(i)]) != map.end();
            hits += map.find(keys.absent[size_t(i)]) != map.end();
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_UnorderedMapFind);

// Fill, remove every other key, fill again, empty: the pattern of elements
// coming and going in a room.
void BM_OpenHashMapChurn(benchmark::State& state) {
    const MapKeys& keys = Keys();
    OpenHashMap<Record> map;
    Record* v = const_cast<Record*>(&keys.records[0]);
    for (auto _ : state) {
        for (int i = 0; i < kKeys; ++i) map.Insert(keys.present[size_t(i)], v);
        for (int i = 0; i < kKeys; i += 2) map.Remove(keys.present[size_t(i)]);
        for (int i = 0; i < kKeys; ++i) map.Insert(keys.absent[size_t(i)], v);
        for (int i = 1; i < kKeys; i += 2) map.Remove(keys.present[size_t(i)]);
        for (int i = 0; i < kKeys; ++i) map.Remove(keys.absent[size_t(i)]);
        benchmark::DoNotOptimize(map.Count());
    }
}
BENCHMARK(BM_OpenHashMapChurn);

void BM_UnorderedMapChurn(benchmark::State& state) {
    const MapKeys& keys = Keys();
    std::unordered_map<int32_t, Record*> map;
    Record* v = const_cast<Record*>(&keys.records[0]);
    for (auto _ : state) {
        for (int i = 0; i < kKeys; ++i) map[keys.present[size_t(i)]] = v;
        for (int i = 0; i < kKeys; i += 2) map.erase(keys.present[size_t(i)]);
        for (int i = 0; i < kKeys; ++i) map[keys.absent[size_t(i)]] = v;
        for (int i = 1; i < kKeys; i += 2) map.erase(keys.present[size_t(i)]);
        for (int i = 0; i < kKeys; ++i) map.erase(keys.absent[size_t(i)]);
        benchmark::DoNotOptimize(map.size());
    }
}
BENCHMARK(BM_UnorderedMapChurn);

// ---------------------------------------------------------------------------
// Depth changes

constexpr int kMovers = 2000;
constexpr float kSpacing = 8.0f;  // y apart, so every instance keeps a layer of its own

// A room of instances at y = k x spacing, depth -y, on layers when `layered`.
class DepthRoom {
public:
    explicit DepthRoom(bool layered) : m_layered(layered) {
        Version2Mode = layered ? 1 : 0;
        m_old = Room_SetServices(&m_services);
        m_room = Room_Create();
        CurrentRoom = m_room;
        for (int k = 0; k < kMovers; ++k) {
            auto* i = new CInstance(0.0f, float(k) * kSpacing, Instance_NextId(), -1, false);
            i->depth = -i->y;
            Room_InsertInstance(m_room, i);
            m_instances.push_back(i);
        }
        // Queued in the room's list order (ascending depth): the list re-sort
        // then finds each place in one step, its best case.
        std::reverse(m_instances.begin(), m_instances.end());
    }
    ~DepthRoom() {
        Version2Mode = m_layered ? 1 : 0;
        CurrentRoom = m_room;
        Room_Destroy(m_room);
        CurrentRoom = nullptr;
        Room_SetServices(m_old);
        Version2Mode = 0;
    }
    // One frame: every instance moves by `dy`, its depth follows and is
    // queued as the depth variable queues it; then the deferred pass.
    void Frame(float dy) {
        Version2Mode = m_layered ? 1 : 0;
        CurrentRoom = m_room;
        for (CInstance* i : m_instances) {
            i->y += dy;
            i->depth = -i->y;
            DepthChangeList.Add(i);
        }
        Runner_ApplyDepthChanges();
    }
    Room* room() const { return m_room; }

private:
    bool m_layered;
    LayerRoomServices m_services;
    RoomServices* m_old = nullptr;
    Room* m_room = nullptr;
    std::vector<CInstance*> m_instances;
};

void BM_DepthFrameLayers(benchmark::State& state) {
    DepthRoom room(true);
    float dy = 1.0f;
    for (auto _ : state) {
        room.Frame(dy);
        dy = -dy;  // back and forth: every frame the same work
    }
    state.counters["layers"] = room.room()->layers.count;
}
BENCHMARK(BM_DepthFrameLayers);

void BM_DepthFrameNoLayers(benchmark::State& state) {
    DepthRoom room(false);
    float dy = 1.0f;
    for (auto _ : state) {
        room.Frame(dy);
        dy = -dy;
    }
}
BENCHMARK(BM_DepthFrameNoLayers);

}  // namespace

int main(int argc, char** argv) {
    MemoryManager::Init();
    Variable_InitTables(0, 0);
    Object_SetInstanceVariableCount(0);
    const int rc = RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("id map look-ups, OpenHashMap / std::unordered_map", "BM_OpenHashMapFind", "BM_UnorderedMapFind");
        r.PrintRatio("id map churn, OpenHashMap / std::unordered_map", "BM_OpenHashMapChurn", "BM_UnorderedMapChurn");
        r.PrintRatio("depth frame of 2,000, layers / no layers", "BM_DepthFrameLayers", "BM_DepthFrameNoLayers");
    });
    DeferredLists_Free();
    return rc;
}
