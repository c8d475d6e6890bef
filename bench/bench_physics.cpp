// The physics world against the bare physics library:
// (1) one frame of PhysicsWorld::Step over a pile of 300 boxes on a floor
//     (sub-step, contacts recorded into the stack through its pair index,
//     sync into the instances, collision dispatch) against b2World::Step of
//     the same pile with nothing around it; goal: at most 1.3 times;
// (2) one step of 10,000 water particles resting in a box against 10,000
//     library circles of the same size in the same box; goal: at most 0.3 times.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <vector>

#include "bench/RatioReporter.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/physics/PhysicsFixture.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/room/EventObjectLists.h"
#include "engine/room/Room.h"
#include "engine/room/SpatialIndex.h"
#include "tests/engine/object/TableObjects.h"

namespace {

constexpr int kPileBodies = 300;
constexpr int kPileColumns = 15;
constexpr float kBoxHalf = 0.25f;  // metres
constexpr float kScale = 0.05f;    // metres per pixel
constexpr int32_t kIterations = 10;
constexpr int kSettleFrames = 120;
constexpr int kWaterSettleFrames = 20;
constexpr int kParticles = 10000;
constexpr float kParticleRadius = 0.05f;
constexpr float kDt = 1.0f / 60.0f;

// --- one object whose instances collide with each other ---------------------------------

constexpr int32_t kPileObject = 0;

// The object table: the pile's object alone, using physics, with a collision
// event with itself.
void PileObjectTable() {
    TableObjects::Begin(1);
    ObjectDef& pile = TableObjects::Add(kPileObject, -1, "o_pile");
    pile.usesPhysics = true;
    TableObjects::AddEvent(pile, kEventCollision, kPileObject);
}

// Where the pile's boxes start, metres: columns over a floor at y = 20.
b2Vec2 PileSpot(int k) {
    const int column = k % kPileColumns, row = k / kPileColumns;
    return b2Vec2(2.0f + float(column) * (kBoxHalf * 2.0f + 0.02f) + (row % 2 ? 0.1f : 0.0f),
                  19.0f - float(row) * (kBoxHalf * 2.0f + 0.02f));
}

void StaticFloor(b2World* world) {
    b2BodyDef def;
    def.position.Set(6.0f, 20.5f);
    b2Body* floor = world->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(10.0f, 0.5f);
    floor->CreateFixture(&box, 0.0f);
}

// --- (1) the pile --------------------------------------------------------------------------

struct EnginePile {
    Room room;
    PhysicsWorld* world = nullptr;
    std::vector<CInstance*> instances;

    EnginePile() {
        PileObjectTable();
        CurrentRoom = &room;
        SpatialIndex_Reset();
        ObjectLists_BuildCollisionPairs();
        world = new PhysicsWorld(kScale, 60);
        world->SetIterations(kIterations);
        world->World()->SetAllowSleeping(false);  // the pile keeps its contacts every frame
        // The floor is an instance's static body too, so our contact filter lets the pile rest on it.
        PhysicsFixture* floor = PhysicsFixture_Create();
        floor->SetBoxShape(10.0f, 0.5f);
        floor->SetDensity(0.0f);
        auto* floorInstance = new CInstance(6.0f / kScale, 20.5f / kScale, kFirstInstanceId + kPileBodies, kPileObject, true);
        world->CreateBody(floor, floorInstance, 0.0f, 0.0f);
        instances.push_back(floorInstance);
        PhysicsFixture_Delete(floor->Id());
        PhysicsFixture* box = PhysicsFixture_Create();
        box->SetBoxShape(kBoxHalf, kBoxHalf);  // metres, as the built-ins hand it over
        box->SetDensity(1.0f);
        for (int k = 0; k < kPileBodies; ++k) {
            const b2Vec2 at = PileSpot(k);
            auto* i = new CInstance(at.x / kScale, at.y / kScale, kFirstInstanceId + k, kPileObject, true);
            world->CreateBody(box, i, 0.0f, 0.0f);
            instances.push_back(i);
        }
        PhysicsFixture_Delete(box->Id());
        for (int f = 0; f < kSettleFrames; ++f) world->Step(&room, 60.0f, false);
    }
    ~EnginePile() {
        delete world;  // frees the physics objects and clears the links
        for (CInstance* i : instances) delete i;
        SpatialIndex_Shutdown();
        ObjectLists_Free();
        CurrentRoom = nullptr;
        TableObjects::Free();
    }
};

struct BarePile {
    b2World world{b2Vec2(0.0f, 10.0f)};

    BarePile() {
        world.SetAllowSleeping(false);
        world.SetAutoClearForces(false);
        StaticFloor(&world);
        b2PolygonShape box;
        box.SetAsBox(kBoxHalf, kBoxHalf);
        for (int k = 0; k < kPileBodies; ++k) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = PileSpot(k);
            world.CreateBody(&def)->CreateFixture(&box, 1.0f);
        }
        for (int f = 0; f < kSettleFrames; ++f) Frame();
    }
    void Frame() {
        world.Step(kDt, kIterations, kIterations);
        world.ClearForces();
    }
};

void BM_PileEngineStep(benchmark::State& state) {
    EnginePile pile;
    for (auto _ : state) {
        pile.world->Step(&pile.room, 60.0f, false);
        benchmark::DoNotOptimize(pile.instances.front()->x);
    }
    state.counters["contacts"] = pile.world->World()->GetContactCount();
}
BENCHMARK(BM_PileEngineStep)->Unit(benchmark::kMicrosecond);

void BM_PileBareStep(benchmark::State& state) {
    BarePile pile;
    for (auto _ : state) {
        pile.Frame();
        benchmark::DoNotOptimize(pile.world.GetBodyList());
    }
    state.counters["contacts"] = pile.world.GetContactCount();
}
BENCHMARK(BM_PileBareStep)->Unit(benchmark::kMicrosecond);

// --- (2) water ---------------------------------------------------------------------------------

// A container of three static walls around x in [0, 20], floor at y = 20.
void Container(b2World* world) {
    b2BodyDef def;
    b2Body* body = world->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(10.5f, 0.5f, b2Vec2(10.0f, 20.5f), 0.0f);
    body->CreateFixture(&box, 0.0f);
    box.SetAsBox(0.5f, 10.0f, b2Vec2(-0.5f, 10.0f), 0.0f);
    body->CreateFixture(&box, 0.0f);
    box.SetAsBox(0.5f, 10.0f, b2Vec2(20.5f, 10.0f), 0.0f);
    body->CreateFixture(&box, 0.0f);
}

// Grid spots for the particles and circles: 100 columns, packed from the floor up.
b2Vec2 WaterSpot(int k) {
    const float d = kParticleRadius * 2.0f;
    return b2Vec2(0.1f + float(k % 100) * d * 1.9f, 19.9f - float(k / 100) * d);
}

void BM_WaterParticles(benchmark::State& state) {
    PhysicsWorld world(kScale, 60);
    Container(world.World());
    PhysicsParticleSystem& p = world.Particles();
    p.SetRadius(kParticleRadius);
    for (int k = 0; k < kParticles; ++k) {
        const b2Vec2 at = WaterSpot(k);
        p.Create(kParticleWater, at.x, at.y, 0.0f, 0.0f, {255, 255, 255, 255}, 0);
    }
    const b2Vec2 g = world.World()->GetGravity();
    for (int f = 0; f < kWaterSettleFrames; ++f) p.Step(world.World(), kDt, g.x, g.y);
    for (auto _ : state) {
        p.Step(world.World(), kDt, g.x, g.y);
        p.Compact();
        benchmark::DoNotOptimize(p.Y(0));
    }
    state.counters["particles"] = p.Count();
}
BENCHMARK(BM_WaterParticles)->Unit(benchmark::kMillisecond);

void BM_WaterCircles(benchmark::State& state) {
    b2World world(b2Vec2(0.0f, 10.0f));
    world.SetAllowSleeping(false);
    Container(&world);
    b2CircleShape circle;
    circle.m_radius = kParticleRadius;
    for (int k = 0; k < kParticles; ++k) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = WaterSpot(k);
        world.CreateBody(&def)->CreateFixture(&circle, 1.0f);
    }
    for (int f = 0; f < kWaterSettleFrames; ++f) world.Step(kDt, 8, 3);
    for (auto _ : state) {
        world.Step(kDt, 8, 3);
        benchmark::DoNotOptimize(world.GetBodyList());
    }
    state.counters["contacts"] = world.GetContactCount();
}
BENCHMARK(BM_WaterCircles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("pile: PhysicsWorld::Step / b2World::Step", "BM_PileEngineStep", "BM_PileBareStep", 1.3);
        r.PrintRatio("water: 10,000 particles / 10,000 circles", "BM_WaterParticles", "BM_WaterCircles", 0.3);
    });
}
