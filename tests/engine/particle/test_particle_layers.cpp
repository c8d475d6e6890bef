// Particle systems on room layers: the element a new system gets (depth 0,
// a named layer, another room's layer, a missing one), clearing, deferred
// depth moves, moving to a layer, one element per system whatever happens,
// and the room change that destroys the room's systems and carries the
// others over by layer name or depth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/particle/ParticleLayers.h"
#include "engine/particle/ParticleSystem.h"
#include "tests/engine/room/LayerTestSupport.h"

namespace test_particle_layers {

class ParticleLayersTest : public layertest::LayersTest {
protected:
    void TearDown() override {
        CurrentRoom = room;
        ParticleSystem_DestroyAll();
        ParticleType_DestroyAll();
        ParticleLayer_ForgetNames();
        layertest::LayersTest::TearDown();
    }

    // The particle-system elements of a room that name the system.
    static std::vector<ParticleElement*> ElementsOf(Room* r, int32_t system) {
        std::vector<ParticleElement*> found;
        for (RoomLayer* l = r->layers.first; l; l = l->next)
            for (LayerElement* e = l->elements.first; e; e = e->next)
                if (e->kind == kLayerElementParticleSystem && static_cast<ParticleElement*>(e)->systemId == system)
                    found.push_back(static_cast<ParticleElement*>(e));
        return found;
    }
    static int32_t ParticleElementCount(Room* r) {
        int32_t n = 0;
        for (RoomLayer* l = r->layers.first; l; l = l->next)
            for (LayerElement* e = l->elements.first; e; e = e->next) n += e->kind == kLayerElementParticleSystem;
        return n;
    }
    // The layer holding the system's one element in the current room (failing when it has not exactly one).
    RoomLayer* LayerOf(int32_t system) {
        const std::vector<ParticleElement*> elements = ElementsOf(CurrentRoom, system);
        EXPECT_EQ(elements.size(), 1u) << "system " << system;
        if (elements.size() != 1) return nullptr;
        EXPECT_EQ(elements[0]->id, ParticleSystem_Get(system)->layerElement);
        EXPECT_EQ(ParticleSystem_GetLayer(system), elements[0]->layer->id);
        return elements[0]->layer;
    }
};

TEST_F(ParticleLayersTest, ANewSystemWithoutALayerGoesToTheDepthZeroLayer) {
    const int32_t kept = ParticleSystem_Create(-1, true);
    const int32_t owned = ParticleSystem_Create(-1, false);
    ASSERT_GE(kept, 0);
    ASSERT_GE(owned, 0);
    RoomLayer* a = LayerOf(kept);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->depth, 0);
    EXPECT_TRUE(a->dynamic);
    EXPECT_EQ(LayerOf(owned), a) << "one layer at depth 0 serves both";
    EXPECT_FALSE(ParticleSystem_Get(kept)->destroyAtRoomChange);
    EXPECT_TRUE(ParticleSystem_Get(owned)->destroyAtRoomChange);
    ExpectLayersSound(room);
}

TEST_F(ParticleLayersTest, ANewSystemOnALayerTakesItsDepth) {
    RoomLayer* effects = Layer_Create(room, 250, "Effects");
    const int32_t system = ParticleSystem_Create(effects->id, false);
    ASSERT_GE(system, 0);
    EXPECT_EQ(LayerOf(system), effects);
    EXPECT_EQ(ParticleSystem_Get(system)->depth, 250.0f);
    EXPECT_TRUE(ParticleSystem_Get(system)->destroyAtRoomChange);
}

TEST_F(ParticleLayersTest, AMissingLayerMakesNoSystemAndLeavesNoElement) {
    const int32_t before = ParticleSystem_CountLive();
    EXPECT_EQ(ParticleSystem_Create(9999, true), -1);
    EXPECT_EQ(ParticleSystem_CountLive(), before);
    EXPECT_EQ(ParticleElementCount(room), 0);
    // Without a current room there is nowhere to put the element either.
    CurrentRoom = nullptr;
    EXPECT_EQ(ParticleSystem_Create(-1, true), -1);
    EXPECT_EQ(ParticleSystem_CountLive(), before);
}

TEST_F(ParticleLayersTest, ALayerOfAnotherTargetRoomPutsTheSystemAtDepthZeroHere) {
    layertest::TableRooms tableRooms;
    Room* other = Room_Create();
    tableRooms.Set({nullptr, other});
    RoomLayer* there = Layer_Create(other, 300, "Far");
    Layer_Create(room, 300, "Near");
    Layers_TargetRoomIndex = 1;
    const int32_t system = ParticleSystem_Create(there->id, true);
    ASSERT_GE(system, 0);
    RoomLayer* here = LayerOf(system);
    ASSERT_NE(here, nullptr);
    EXPECT_EQ(here->depth, 0);
    EXPECT_EQ(ParticleSystem_Get(system)->depth, 0.0f) << "the depth of the element's layer";
    EXPECT_EQ(ParticleElementCount(other), 0);
    // Moving it to that layer keeps it here, on a layer at its depth.
    ParticleSystem_SetLayer(system, there->id);
    EXPECT_EQ(LayerOf(system)->depth, 0);
    Layers_TargetRoomIndex = -1;
    Room_ClearLayers(other);
}

TEST_F(ParticleLayersTest, ClearingTakesTheSystemOffItsLayerAndADepthPutsItBack) {
    RoomLayer* effects = Layer_Create(room, 250, "Effects");
    const int32_t system = ParticleSystem_Create(effects->id, false);
    ParticleSystem_Clear(system);
    EXPECT_EQ(ParticleSystem_GetLayer(system), -1);
    EXPECT_EQ(ParticleSystem_Get(system)->layerElement, -1);
    EXPECT_FALSE(ParticleSystem_Get(system)->destroyAtRoomChange);
    EXPECT_EQ(ParticleElementCount(room), 0);
    ParticleSystem_SetDepth(system, 40.7f);
    EXPECT_EQ(ParticleSystem_GetLayer(system), -1) << "only at the next deferred-change step";
    ParticleSystem_ApplyDepthMoves();
    RoomLayer* layer = LayerOf(system);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->depth, 40);
    EXPECT_TRUE(layer->dynamic);
    // A second move leaves the old element behind, not a copy.
    ParticleSystem_SetDepth(system, -12.0f);
    ParticleSystem_ApplyDepthMoves();
    EXPECT_EQ(LayerOf(system)->depth, -12);
    EXPECT_EQ(ParticleElementCount(room), 1);
    // The depth layer left empty goes; the named one it came from stays.
    EXPECT_EQ(Layer_FindAtDepth(room, 40, true), nullptr);
    EXPECT_EQ(Room_FindLayerById(room, effects->id), effects);
    for (int32_t step = 0; step < 100; ++step) {
        ParticleSystem_SetDepth(system, float(step));
        ParticleSystem_ApplyDepthMoves();
    }
    EXPECT_EQ(room->layers.count, 2) << "a system moved every step piles up no layers";
}

TEST_F(ParticleLayersTest, SetLayerMovesTheElementAndTheDepthOrFallsBackToTheDepth) {
    RoomLayer* front = Layer_Create(room, -500, "Front");
    const int32_t system = ParticleSystem_Create(-1, true);
    ParticleSystem_SetLayer(system, front->id);
    EXPECT_EQ(LayerOf(system), front);
    EXPECT_EQ(ParticleSystem_Get(system)->depth, -500.0f);
    // A layer id naming nothing: a layer at the system's depth, one element kept.
    ParticleSystem_SetLayer(system, 12345);
    RoomLayer* fallback = LayerOf(system);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->depth, -500);
    EXPECT_TRUE(fallback->dynamic);
    EXPECT_EQ(ParticleElementCount(room), 1);
    // A system index naming nothing does nothing.
    ParticleSystem_SetLayer(system + 5, front->id);
    ParticleSystem_MoveToDepthLayer(system + 5);
    EXPECT_EQ(ParticleSystem_GetLayer(system + 5), -1);
    EXPECT_EQ(ParticleElementCount(room), 1);
}

TEST_F(ParticleLayersTest, AnElementDeletedWithItsLayerLeavesNoLayerToReport) {
    RoomLayer* effects = Layer_Create(room, 80, "Effects");
    const int32_t id = effects->id;
    const int32_t system = ParticleSystem_Create(id, true);
    Layer_Destroy(room, id);
    EXPECT_EQ(ParticleSystem_GetLayer(system), -1);
    // The room change finds it without an element and puts it at its depth.
    ParticleSystem_BeforeRoomChange();
    ParticleSystem_AttachAfterRoomStart();
    EXPECT_EQ(LayerOf(system)->depth, 80);
}

TEST_F(ParticleLayersTest, WithoutLayersNothingGoesOnALayer) {
    const int32_t system = ParticleSystem_Create(-1, true);  // made while layered
    Version2Mode = 0;
    RoomLayer* front = Layer_Create(room, -500, "Front");
    ParticleSystem_SetLayer(system, front->id);
    ParticleSystem_MoveToDepthLayer(system);
    EXPECT_NE(LayerOf(system), front);
    const int32_t layers = room->layers.count;
    ParticleSystem_BeforeRoomChange();
    ParticleSystem_AttachAfterRoomStart();
    EXPECT_EQ(room->layers.count, layers);
    EXPECT_TRUE(ParticleSystem_Exists(system));
    EXPECT_EQ(ParticleElementCount(room), 1);
}

TEST_F(ParticleLayersTest, ARoomChangeDestroysTheRoomsSystemsAndCarriesTheOthersByNameOrDepth) {
    RoomLayer* effects = Layer_Create(room, 250, "Effects");
    RoomLayer* only = Layer_Create(room, 70, "OnlyHere");
    const int32_t named = ParticleSystem_Create(effects->id, true);
    const int32_t byDepth = ParticleSystem_Create(-1, true);
    ParticleSystem_SetDepth(byDepth, 30.0f);
    ParticleSystem_ApplyDepthMoves();
    const int32_t missing = ParticleSystem_Create(only->id, true);
    const int32_t owned = ParticleSystem_Create(-1, false);
    const int32_t ownedOnLayer = ParticleSystem_Create(effects->id, false);
    const int32_t cleared = ParticleSystem_Create(-1, true);
    ParticleSystem_SetDepth(cleared, -7.0f);
    ParticleSystem_ApplyDepthMoves();
    ParticleSystem_Clear(cleared);  // off its layer at the change, and back at the reset depth 0

    ParticleSystem_BeforeRoomChange();
    EXPECT_EQ(ParticleElementCount(room), 0) << "every system left the old room";
    EXPECT_FALSE(ParticleSystem_Exists(owned));
    EXPECT_FALSE(ParticleSystem_Exists(ownedOnLayer));
    for (int32_t s : {named, byDepth, missing, cleared}) {
        ASSERT_TRUE(ParticleSystem_Exists(s)) << s;
        EXPECT_EQ(ParticleSystem_Get(s)->layerElement, -1) << s;
    }

    // The new room has the named layer (in other letters) at another depth.
    Room* next = ExtraRoom();
    RoomLayer* nextEffects = Layer_Create(next, 10, "EFFECTS");
    Layer_Create(next, 30, "Thirty");  // a named layer at the depth is not a depth layer
    CurrentRoom = next;
    ParticleSystem_AttachAfterRoomStart();
    EXPECT_EQ(LayerOf(named), nextEffects);
    EXPECT_EQ(ParticleSystem_Get(named)->depth, 250.0f) << "the depth stays";
    RoomLayer* thirty = LayerOf(byDepth);
    ASSERT_NE(thirty, nullptr);
    EXPECT_EQ(thirty->depth, 30);
    EXPECT_TRUE(thirty->dynamic);
    RoomLayer* made = LayerOf(missing);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->name, nullptr);
    EXPECT_STREQ(made->name, "OnlyHere");
    EXPECT_EQ(made->depth, 70);
    EXPECT_FALSE(made->dynamic);
    EXPECT_EQ(LayerOf(cleared)->depth, 0);
    EXPECT_EQ(ParticleElementCount(next), 4);
    ExpectLayersSound(next);

    // The names went with the start: a second start changes nothing.
    ParticleSystem_AttachAfterRoomStart();
    EXPECT_EQ(ParticleElementCount(next), 4);
    // Back to the first room, the named one goes to its layer there again.
    ParticleSystem_BeforeRoomChange();
    CurrentRoom = room;
    ParticleSystem_AttachAfterRoomStart();
    EXPECT_EQ(LayerOf(named), effects);
    EXPECT_EQ(LayerOf(missing), only);
    Room_ClearLayers(next);
}

}  // namespace test_particle_layers
