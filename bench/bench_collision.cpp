// The spatial index against brute force, over 10,000 instances:
// (1) one frame of moving instances and the collision-event pass for one
//     pair of objects with collision events, against the same motion followed
//     by an all-pairs bounding-box test (boxes copied into one flat array
//     first, each pair tested once) that performs the same events;
// (2) instance_place-style queries, against the engine's own walk over the
//     target's instances and against a flat-array box scan.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/code/VariableNames.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/CollisionEvents.h"
#include "engine/room/CollisionQueries.h"
#include "engine/room/EventObjectLists.h"
#include "engine/room/RoomEvents.h"
#include "engine/room/SpatialIndex.h"
#include "tests/engine/object/TableObjects.h"

namespace {

constexpr int kInstances = 10000;
constexpr float kRoomSize = 6400.0f;
constexpr int32_t kObjectA = 0;  // has a collision event with B
constexpr int32_t kObjectB = 1;
constexpr int32_t kSprite = 0;   // 16 x 16
constexpr int kQueries = 256;

// --- a minimal object table and sprite set ------------------------------------------

// Objects A and B, real definitions drawn with the 16 x 16 sprite; only A has
// a collision event, with B.
void MakeObjects() {
    TableObjects::Begin(2);
    TableObjects::Add(kObjectA).spriteIndex = kSprite;
    TableObjects::Add(kObjectB).spriteIndex = kSprite;
    TableObjects::AddEvent(*Object_Get(kObjectA), kEventCollision, kObjectB);
}

class BenchSprites final : public InstanceSprites {
public:
    SpriteShape shape;
    BenchSprites() {
        shape.frameCount = 1;
        shape.width = 16;
        shape.height = 16;
        shape.bbox = {0, 0, 15, 15};
    }
    const SpriteShape* Find(int32_t index) override { return index == kSprite ? &shape : nullptr; }
};

class CountingEvents final : public RoomEventDispatcher {
public:
    int64_t performed = 0;
    void Perform(CInstance*, CInstance*, int32_t, int32_t) override { ++performed; }
    bool HasEvent(CInstance*, int32_t, int32_t) override { return true; }
};

// --- the room ---------------------------------------------------------------------------

struct World {
    BenchSprites sprites;
    CountingEvents events;
    Room room;
    std::vector<CInstance*> instances;
    std::vector<float> vx, vy;

    explicit World(bool index) {
        FastCollision = index;
        SpatialIndex_AllIndexed = false;
        MakeObjects();
        Instance_SetSprites(&sprites);
        RoomEvents_SetDispatcher(&events);
        CurrentRoom = &room;
        SpatialIndex_Reset();
        ObjectLists_FeatureFlags = 0;
        ObjectLists_Rebuild();
        std::mt19937 rng(2024);
        std::uniform_real_distribution<float> pos(0.0f, kRoomSize - 16.0f);
        std::uniform_real_distribution<float> speed(-3.0f, 3.0f);
        for (int k = 0; k < kInstances; ++k) {
            auto* i = new CInstance(pos(rng), pos(rng), kFirstInstanceId + k, k % 2 ? kObjectB : kObjectA, true);
            room.activeInstances.InsertByDepth(i);
            InstanceHash::Insert(i->id, i);
            SpatialIndex_AddInstance(i);
            i->ComputeBoundingBox(true);
            instances.push_back(i);
            vx.push_back(speed(rng));
            vy.push_back(speed(rng));
        }
        Collision_HandleEvents();  // settles the lists and the tree
    }
    ~World() {
        for (CInstance* i : instances) {
            room.activeInstances.Remove(i);
            InstanceHash::Remove(i->id);
            delete i;
        }
        SpatialIndex_Shutdown();
        ObjectLists_Free();
        Collision_FreePairList();
        CurrentRoom = nullptr;
        TableObjects::Free();
        Instance_SetSprites(nullptr);
        RoomEvents_SetDispatcher(nullptr);
        FastCollision = false;
    }

    // The frame's motion: every instance moves by its speed and turns at the walls.
    void Move() {
        for (size_t k = 0; k < instances.size(); ++k) {
            CInstance* i = instances[k];
            float nx = i->x + vx[k];
            float ny = i->y + vy[k];
            if (nx < 0.0f || nx > kRoomSize - 16.0f) {
                vx[k] = -vx[k];
                nx = i->x + vx[k];
            }
            if (ny < 0.0f || ny > kRoomSize - 16.0f) {
                vy[k] = -vy[k];
                ny = i->y + vy[k];
            }
            i->xprevious = i->x;
            i->yprevious = i->y;
            i->SetPosition(nx, ny);
        }
    }
};

struct FlatBox {
    int32_t left, top, right, bottom;
};

// The brute-force pass: fresh boxes, then every pair once, and for each
// overlapping pair with a collision event the same precise test and events.
void BruteForcePass(World& w, std::vector<FlatBox>& boxes) {
    const size_t n = w.instances.size();
    for (size_t k = 0; k < n; ++k) {
        CInstance* i = w.instances[k];
        if (i->instanceFlags & kInstanceBBoxDirty) i->ComputeBoundingBox(false);
        boxes[k] = {i->bbox.left, i->bbox.top, i->bbox.right, i->bbox.bottom};
    }
    for (size_t a = 0; a < n; ++a) {
        const FlatBox ba = boxes[a];
        for (size_t b = a + 1; b < n; ++b) {
            const FlatBox& bb = boxes[b];
            if (bb.left > ba.right || ba.left > bb.right || bb.top > ba.bottom || ba.top > bb.bottom) continue;
            CInstance* x = w.instances[a];
            CInstance* y = w.instances[b];
            if (x->objectIndex == y->objectIndex) continue;  // only A-B pairs have events
            Collision_ProcessPair(x, y);
        }
    }
}

// The events column counts the timed frames' events only: the world's
// settling pass at construction is left out, so both columns compare.
void BM_IndexCollisionFrame(benchmark::State& state) {
    World w(true);
    w.events.performed = 0;
    for (auto _ : state) {
        w.Move();
        Collision_HandleEvents();
    }
    state.counters["events"] = benchmark::Counter(static_cast<double>(w.events.performed), benchmark::Counter::kAvgIterations);
}

void BM_BruteCollisionFrame(benchmark::State& state) {
    World w(false);
    w.events.performed = 0;
    std::vector<FlatBox> boxes(w.instances.size());
    for (auto _ : state) {
        w.Move();
        BruteForcePass(w, boxes);
    }
    state.counters["events"] = benchmark::Counter(static_cast<double>(w.events.performed), benchmark::Counter::kAvgIterations);
}

// --- queries ------------------------------------------------------------------------------

std::vector<std::pair<float, float>> QueryPoints() {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> pos(0.0f, kRoomSize - 16.0f);
    std::vector<std::pair<float, float>> points;
    for (int q = 0; q < kQueries; ++q) points.emplace_back(pos(rng), pos(rng));
    return points;
}

void PlaceQueries(benchmark::State& state, bool index) {
    World w(index);
    const auto points = QueryPoints();
    CInstance* self = w.instances[0];
    int64_t found = 0;
    for (auto _ : state) {
        for (const auto& [x, y] : points)
            if (Command_InstancePlace(self, x, y, kObjectB, nullptr)) ++found;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_IndexInstancePlace(benchmark::State& state) { PlaceQueries(state, true); }
void BM_WalkInstancePlace(benchmark::State& state) { PlaceQueries(state, false); }

// A flat array of the target's boxes scanned for each query (the boxes do
// not move here), then the precise test on box hits.
void BM_BruteInstancePlace(benchmark::State& state) {
    World w(false);
    const auto points = QueryPoints();
    std::vector<FlatBox> boxes;
    std::vector<CInstance*> owners;
    for (int32_t k = 0; k < ObjectInstances_Count(kObjectB); ++k) {
        CInstance* i = ObjectInstances_At(kObjectB, k);
        boxes.push_back({i->bbox.left, i->bbox.top, i->bbox.right, i->bbox.bottom});
        owners.push_back(i);
    }
    CInstance* self = w.instances[0];
    int64_t found = 0;
    for (auto _ : state) {
        for (const auto& [x, y] : points) {
            const float ox = self->x, oy = self->y;
            const InstanceBBox saved = self->bbox;
            self->x = x;
            self->y = y;
            self->ComputeBoundingBox(false);
            const InstanceBBox q = self->bbox;
            for (size_t k = 0; k < boxes.size(); ++k) {
                const FlatBox& b = boxes[k];
                if (b.left > q.right || q.left > b.right || b.top > q.bottom || q.top > b.bottom) continue;
                if (self->CollideInstance(owners[k], true)) {
                    ++found;
                    break;
                }
            }
            self->x = ox;
            self->y = oy;
            self->bbox = saved;
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * kQueries);
}

BENCHMARK(BM_BruteCollisionFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexCollisionFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkInstancePlace)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteInstancePlace)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexInstancePlace)->Unit(benchmark::kMicrosecond);

}  // namespace

// Prints how many times faster the index is than each baseline.
int main(int argc, char** argv) {
    MemoryManager::Init();
    Variable_InitTables(0, 0);
    Object_SetInstanceVariableCount(0);
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        auto speedup = [&](const char* label, const char* index, const char* baseline, double goal) {
            if (!r.Has(index) || !r.Has(baseline)) return;
            const double x = r.Time(baseline) / r.Time(index);
            std::printf("speed-up %s = %.1fx (goal >= %.0fx%s)\n", label, x, goal, x >= goal ? "" : ", missed");
        };
        speedup("collision frame, index vs all-pairs boxes", "BM_IndexCollisionFrame", "BM_BruteCollisionFrame", 40.0);
        speedup("instance_place, index vs flat box scan", "BM_IndexInstancePlace", "BM_BruteInstancePlace", 20.0);
        speedup("instance_place, index vs walking the instances", "BM_IndexInstancePlace", "BM_WalkInstancePlace", 20.0);
    });
}
