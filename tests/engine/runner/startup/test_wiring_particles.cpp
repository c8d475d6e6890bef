// The effect particles through the real start-up: the part_* and effect_*
// names registered (the layer ones only in layered games), the update pass
// after the End Step events, the systems of a room going at a room change
// while persistent ones carry on, the effect systems' depths, and the counts
// debug_event prints, and the limit of a system whose types spawn each other.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/RunState.h"
#include "engine/object/RoomInstances.h"
#include "engine/particle/ParticleEffects.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/room/Layers.h"
#include "tools/datafile/WriteResources.h"

namespace wiring_particles {

enum Ref {
    kTypeCreate,
    kTypeLife,
    kTypeStep,
    kSystemCreate,
    kSystemExists,
    kParticlesCreate,
    kParticlesCount,
    kEmitterCreate,
    kEmitterRegion,
    kEmitterStream,
    kEffectAbove,
    kEffectBelow,
    kRoomGotoNext,
    kDebugEvent,
    kCreateLayer,
    kGetLayer,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"part_type_create", -7},      {"part_type_life", -7},         {"part_type_step", -7},
    {"part_system_create", -7},
    {"part_system_exists", -7},    {"part_particles_create", -7},  {"part_particles_count", -7},
    {"part_emitter_create", -7},   {"part_emitter_region", -7},    {"part_emitter_stream", -7},
    {"effect_create_above", -7},   {"effect_create_below", -7},    {"room_goto_next", -7},
    {"debug_event", -7},           {"part_system_create_layer", -7}, {"part_system_get_layer", -7},
};
// The game without layers binds every name but the layer ones.
BuiltinRefEntry g_legacyRefs[kCreateLayer] = {};
BuiltinRefEntry* g_active = g_refs;

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_active[ref], self, args);
}

bool RegisteredLayerNames() {
    int index = -1;
    return Function_FindIndex("part_system_create_layer", &index) && Function_FindIndex("part_system_layer", &index) &&
           Function_FindIndex("part_system_get_layer", &index);
}

struct Seen {
    bool made = false;
    double type = -2, persistent = -2, roomOwned = -2, named = -2;
    std::vector<int32_t> stepAges, endStepAges, stepCounts;
    double roomOwnedAfter = -2, persistentAfter = -2, namedLayerAfter = -2, effectsLayerId = -2;
    float belowDepth = 0, aboveDepth = 0;
    bool layerNamesRegistered = false;
};
Seen g_seen;

int32_t PersistentAge() {
    const ParticleSystem* s = ParticleSystem_Get(int32_t(g_seen.persistent));
    return s != nullptr && s->particleCount > 0 ? s->particles[0].age : -1;
}

void Create(CInstance* self, CInstance*) {
    if (g_seen.made) return;  // the probe stands in both rooms
    g_seen.made = true;
    g_seen.layerNamesRegistered = RegisteredLayerNames();
    g_seen.type = Call(kTypeCreate, self, {});
    Call(kTypeLife, self, {g_seen.type, 1000, 1000});
    g_seen.persistent = Call(kSystemCreate, self, {});
    Call(kParticlesCreate, self, {g_seen.persistent, 10, 20, g_seen.type, 4});
    const double emitter = Call(kEmitterCreate, self, {g_seen.persistent});
    Call(kEmitterRegion, self, {g_seen.persistent, emitter, 0, 10, 0, 10, 0, 0});
    Call(kEmitterStream, self, {g_seen.persistent, emitter, g_seen.type, 1});
    if (Version2Mode) {
        g_seen.roomOwned = Call(kCreateLayer, self, {"Effects"});
        g_seen.named = Call(kCreateLayer, self, {"Effects", 1});
    }
    Call(kEffectAbove, self, {6, 50, 50, 0, 0xFFFFFF});
    Call(kEffectBelow, self, {1, 50, 50, 0, 0xFFFFFF});
}

void Step(CInstance* self, CInstance*) {
    g_seen.stepAges.push_back(PersistentAge());
    g_seen.stepCounts.push_back(int32_t(Call(kParticlesCount, self, {g_seen.persistent})));
    if (g_seen.stepAges.size() == 3) {
        Call(kRoomGotoNext, self, {});
        return;
    }
    if (g_seen.stepAges.size() < 4) return;
    g_seen.roomOwnedAfter = Call(kSystemExists, self, {g_seen.roomOwned});
    g_seen.persistentAfter = Call(kSystemExists, self, {g_seen.persistent});
    if (Version2Mode) {
        g_seen.namedLayerAfter = Call(kGetLayer, self, {g_seen.named});
        const RoomLayer* effects = Room_FindLayerByName(CurrentRoom, "Effects");
        g_seen.effectsLayerId = effects ? effects->id : -1;
    }
    g_seen.belowDepth = ParticleSystem_Get(Effect_BelowSystem())->depth;
    g_seen.aboveDepth = ParticleSystem_Get(Effect_AboveSystem())->depth;
    Call(kDebugEvent, self, {"ResourceCounts"});
    rungame::EndGame(0);
}

void EndStep(CInstance*, CInstance*) { g_seen.endStepAges.push_back(PersistentAge()); }

class ParticleWiring : public rungame::RunnerGameTest {
protected:
    static size_t Occurrences(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
    }
    // Two rooms, each with the probe; in a layered game each also has an
    // empty instance layer named "Effects" (ids differ between the rooms).
    void MakeGame(bool layered, EventFunction step = Step, EventFunction endStep = EndStep) {
        desc.header.majorVersion = layered ? 2 : 1;
        AddObject("o_probe", {{kEventCreate, 0, Create}, {kEventStep, 0, step}, {kEventStep, 2, endStep}});
        for (int32_t r = 0; r < 2; ++r) {
            RoomDesc& room = AddRoom(r == 0 ? "r_one" : "r_two");
            const int32_t id = Place(room, "o_probe", 0, 0).id;
            if (!layered) continue;
            room.roomFormat = 2;
            RoomLayerDesc instances;
            instances.name = "Instances";
            instances.id = 1;
            instances.depth = 0;
            instances.instanceIds = {id};
            RoomLayerDesc effects;
            effects.name = "Effects";
            effects.id = 5 + r;
            effects.depth = 200 + r;
            room.layers = {instances, effects};
        }
        desc.header.lastInstanceId += 2;
    }
};

TEST_F(ParticleWiring, ALayeredGameUpdatesAfterEndStepAndKeepsOnlyPersistentSystemsAcrossARoomChange) {
    g_active = g_refs;
    rungame::BindBuiltinRefs(g_refs);
    MakeGame(true);
    ASSERT_EQ(Run(), 0) << output;
    for (const BuiltinRefEntry& ref : g_refs) EXPECT_GE(ref.index, 0) << ref.name;
    EXPECT_TRUE(g_seen.layerNamesRegistered);

    // Frame 1 sees the particles unaged in Step and End Step: the update
    // comes after End Step. Frame 3 changes room in its Step, so it stops
    // before End Step and the update; frame 4 runs in the next room.
    EXPECT_EQ(g_seen.stepAges, (std::vector<int32_t>{0, 1, 2, 2}));
    EXPECT_EQ(g_seen.endStepAges, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(g_seen.stepCounts, (std::vector<int32_t>{4, 5, 6, 6})) << "one streamed per update";

    EXPECT_GE(g_seen.roomOwned, 0);
    EXPECT_EQ(g_seen.roomOwnedAfter, 0) << "made on a layer without the persistent argument";
    EXPECT_EQ(g_seen.persistentAfter, 1);
    EXPECT_EQ(g_seen.namedLayerAfter, g_seen.effectsLayerId) << "the same-named layer of the new room";
    EXPECT_EQ(g_seen.effectsLayerId, 6);
    EXPECT_FLOAT_EQ(g_seen.belowDepth, 50.0f);
    EXPECT_FLOAT_EQ(g_seen.aboveDepth, -15000.0f);
    // The persistent, the named and the two effect systems; one type of the
    // game and the 35 presets; the stream's emitter.
    EXPECT_NE(output.find("Particle Systems: 4\nParticle Types: 36\nParticle Emitters: 1\n"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
}

TEST_F(ParticleWiring, AGameWithoutLayersHasNoLayerNamesAndDeepEffectSystems) {
    for (int32_t i = 0; i < kCreateLayer; ++i) g_legacyRefs[i] = {g_refs[i].name, -7};
    g_active = g_legacyRefs;
    rungame::BindBuiltinRefs(g_legacyRefs);
    MakeGame(false);
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_FALSE(g_seen.layerNamesRegistered);
    EXPECT_EQ(g_seen.stepAges, (std::vector<int32_t>{0, 1, 2, 2}));
    EXPECT_EQ(g_seen.persistentAfter, 1);
    EXPECT_FLOAT_EQ(g_seen.belowDepth, 100000.0f);
    EXPECT_FLOAT_EQ(g_seen.aboveDepth, -100000.0f);
    EXPECT_NE(output.find("Particle Systems: 3\nParticle Types: 36\nParticle Emitters: 1\n"), std::string::npos)
        << output;
}

// A room change asked in End Step stops the frame before the particles'
// update: the next frame finds them as that End Step left them.
struct EndStepChange {
    std::vector<int32_t> stepAges, endStepAges;
};
EndStepChange g_endChange;

void EndChangeStep(CInstance*, CInstance*) {
    g_endChange.stepAges.push_back(PersistentAge());
    if (g_endChange.stepAges.size() == 4) rungame::EndGame(0);
}

void EndChangeEndStep(CInstance* self, CInstance*) {
    g_endChange.endStepAges.push_back(PersistentAge());
    if (g_endChange.endStepAges.size() == 2) Call(kRoomGotoNext, self, {});
}

TEST_F(ParticleWiring, ARoomChangeAskedInEndStepLeavesTheParticlesUnstepped) {
    g_endChange = EndStepChange{};
    g_active = g_refs;
    rungame::BindBuiltinRefs(g_refs);
    MakeGame(true, EndChangeStep, EndChangeEndStep);
    ASSERT_EQ(Run(), 0) << output;
    // Frame 1 updates after its End Step; frame 2 asks for the next room in
    // its End Step, so its particles stay at age 1 into frame 3.
    EXPECT_EQ(g_endChange.endStepAges, (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(g_endChange.stepAges, (std::vector<int32_t>{0, 1, 1, 2}));
}

// Two types that spawn each other: the system multiplies every frame until
// it reaches its limit, then holds it, and the run says so in one line.
struct Spawning {
    double system = -1;
    std::vector<int32_t> counts;
};
Spawning g_spawning;

void SpawningCreate(CInstance* self, CInstance*) {
    const double a = Call(kTypeCreate, self, {});
    const double b = Call(kTypeCreate, self, {});
    for (double type : {a, b}) Call(kTypeLife, self, {type, 1000, 1000});
    Call(kTypeStep, self, {a, 10, b});
    Call(kTypeStep, self, {b, 10, a});
    g_spawning.system = Call(kSystemCreate, self, {});
    Call(kParticlesCreate, self, {g_spawning.system, 10, 20, a, 1});
}

void SpawningStep(CInstance* self, CInstance*) {
    g_spawning.counts.push_back(int32_t(Call(kParticlesCount, self, {g_spawning.system})));
    if (g_spawning.counts.size() == 6) rungame::EndGame(0);
}

TEST_F(ParticleWiring, TypesSpawningEachOtherStopAtTheLimitAndSayItOnce) {
    g_spawning = Spawning{};
    g_active = g_refs;
    rungame::BindBuiltinRefs(g_refs);
    AddObject("o_spawner", {{kEventCreate, 0, SpawningCreate}, {kEventStep, 0, SpawningStep}});
    Place(AddRoom("r_spawn"), "o_spawner", 0, 0);
    ASSERT_EQ(Run(), 0) << output;
    // Step comes before the update: 1, then 1 + 10 + 100 per particle.
    const int32_t kMax = kParticleSystemMaxParticles;
    EXPECT_EQ(g_spawning.counts, (std::vector<int32_t>{1, 111, 12321, kMax, kMax, kMax}));
    char line[128];
    std::snprintf(line, sizeof line, "Particle system %d is full: it holds at most %d particles\n",
                  int32_t(g_spawning.system), kMax);
    // The debug console's file has it once; the echo on the output at most once.
    EXPECT_EQ(Occurrences(debugLog, line), 1u) << debugLog;
    EXPECT_LE(Occurrences(output, line), 1u) << output;
}

}  // namespace wiring_particles
