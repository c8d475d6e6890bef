// The layer store: layer order and re-sorts, the dynamic merge, layer and
// element ids, element order, look-ups, deletion, the pools, old-style tile
// blocks, and the maps' slot blocks made again after a room reset.
#include "tests/engine/room/LayerTestSupport.h"

#include <functional>

namespace test_layers_store {

using namespace layertest;

using StoreTest = LayersTest;

// ---------------------------------------------------------------------------
// Layer order

struct OrderCase {
    // Shown through SCOPED_TRACE, so a failure names the row it came from.
    const char* what;
    // The one change made to the room once L1, L2 and L3 exist. It gets all three layers although
    // a row uses at most one.
    std::function<void(Room*, RoomLayer* l1, RoomLayer* l2, RoomLayer* l3)> act;
    std::vector<int> expected;  // 1, 2, 3 for L1, L2, L3
};

// The layer list is kept in ascending depth, and the direction of a move decides the place among
// equal depths. A layer whose depth falls lands before its equals, and one whose depth rises lands
// after them. A new depth that still fits between the neighbours leaves the order alone.
TEST_F(StoreTest, LayersStandInDepthOrderAndReSortAsTheirDepthsChange) {
    // Without a change the list is L2, L1, L3: depth 0 first, then the two at 100 in creation
    // order. L3 falling to 0 lands before L2 and gives 3, 2, 1; L2 rising to 100 lands after L3
    // and gives 1, 3, 2. Two rows pass true for merge, yet nothing merges, because layers from
    // Layer_Create are not dynamic.
    const OrderCase cases[] = {
        {"created at 100, 0, 100", [](Room*, RoomLayer*, RoomLayer*, RoomLayer*) {}, {2, 1, 3}},
        {"L3 to 0 comes first among equals", [](Room* r, RoomLayer*, RoomLayer*, RoomLayer* l3) { Layer_SetDepth(r, l3, 0, true); },
         {3, 2, 1}},
        {"L2 to 100 goes last among equals", [](Room* r, RoomLayer*, RoomLayer* l2, RoomLayer*) { Layer_SetDepth(r, l2, 100, true); },
         {1, 3, 2}},
        {"L1 to -5 goes to the front", [](Room* r, RoomLayer* l1, RoomLayer*, RoomLayer*) { Layer_SetDepth(r, l1, -5, false); },
         {1, 2, 3}},
        {"L2 to 50 stays where it is", [](Room* r, RoomLayer*, RoomLayer* l2, RoomLayer*) { Layer_SetDepth(r, l2, 50, false); },
         {2, 1, 3}},
        {"L1 to 99 stays where it is", [](Room* r, RoomLayer* l1, RoomLayer*, RoomLayer*) { Layer_SetDepth(r, l1, 99, false); },
         {2, 1, 3}},
        {"L1 to 500 goes to the end", [](Room* r, RoomLayer* l1, RoomLayer*, RoomLayer*) { Layer_SetDepth(r, l1, 500, false); },
         {2, 3, 1}},
        {"L3 to 100 changes nothing", [](Room* r, RoomLayer*, RoomLayer*, RoomLayer* l3) { Layer_SetDepth(r, l3, 100, false); },
         {2, 1, 3}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The id list must match exactly, so each row needs a room without layers from the row
        // before.
        Room* r = ExtraRoom();
        RoomLayer* l[3] = {Layer_Create(r, 100, "L1"), Layer_Create(r, 0, "L2"), Layer_Create(r, 100, "L3")};
        c.act(r, l[0], l[1], l[2]);
        std::vector<int32_t> expected;
        // The table counts layers from 1 and the array from 0, so {2, 1, 3} reads l[1], l[0],
        // l[2].
        for (int n : c.expected) expected.push_back(l[n - 1]->id);
        EXPECT_EQ(LayerIds(r), expected);
        ExpectLayersSound(r);
    }
}

// One row sets up a layer at depth 10 and one at depth 20, then moves one of them onto the other's
// depth.
struct MergeCase {
    const char* what;
    bool firstDynamic;
    bool secondDynamic;
    bool moveFirst;  // else the second moves to 10
    // Passed on as the last argument of Layer_SetDepth.
    bool merge;
    bool merged;
};

// A merge needs four things at once: both layers dynamic, the merge argument set, and a move to a
// greater depth. Each row after the first takes away just one of them and must leave two separate
// layers.
TEST_F(StoreTest, ADynamicLayerMovingDeeperOntoADynamicLayerMergesIntoItOnlyWithMerge) {
    const MergeCase cases[] = {
        {"first to 20 with merge", true, true, true, true, true},
        {"first to 20 without merge", true, true, true, false, false},
        {"second to 10 with merge", true, true, false, true, false},
        {"first not dynamic", false, true, true, true, false},
        {"second not dynamic", true, false, true, true, false},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Room* r = ExtraRoom();
        RoomLayer* first = c.firstDynamic ? Layer_CreateDynamic(r, 10) : Layer_Create(r, 10, nullptr);
        RoomLayer* second = c.secondDynamic ? Layer_CreateDynamic(r, 20) : Layer_Create(r, 20, nullptr);
        SpriteElement* a = SpriteElement_Alloc();
        SpriteElement* b = SpriteElement_Alloc();
        SpriteElement* own = SpriteElement_Alloc();
        // These are non-instance elements on a layer without active instances, so each one goes to
        // the front and the first layer reads b, a.
        Layer_AddElement(r, first, a, true);
        Layer_AddElement(r, first, b, true);  // b stands before a
        Layer_AddElement(r, second, own, true);
        // Both ids are read before the move, because a merge takes the first layer out of the room
        // and its record can no longer be asked.
        const int32_t firstId = first->id;
        const int32_t secondId = second->id;
        if (c.moveFirst)
            Layer_SetDepth(r, first, 20, c.merge);
        else
            Layer_SetDepth(r, second, 10, c.merge);
        if (c.merged) {
            EXPECT_EQ(LayerIds(r), std::vector<int32_t>{secondId});
            EXPECT_EQ(Room_FindLayerById(r, firstId), nullptr);
            // The incoming elements go behind the target's own and keep their order among
            // themselves: own, then b, a.
            EXPECT_EQ(ElementIds(second), (std::vector<int32_t>{own->id, b->id, a->id}));
            RoomLayer* found = nullptr;
            // The look-up must also report the new owner. If the merge moved the list but not the
            // owner, found would still be the layer that is gone.
            EXPECT_EQ(Room_FindElementById(r, a->id, &found), a);
            EXPECT_EQ(found, second);
        } else {
            // One order fits every row that does not merge. The first layer rising to 20 lands
            // after the second, and the second falling to 10 lands before the first.
            EXPECT_EQ(LayerIds(r), (std::vector<int32_t>{secondId, firstId}));
            EXPECT_EQ(first->elements.count, 2);
        }
        ExpectLayersSound(r);
    }
}

// Merging cannot simply append one list to the other, since active instances stand at the front
// and deactivated ones at the end. The target here holds a particle element and a deactivated
// instance, and an active instance arrives from the other layer.
TEST_F(StoreTest, AMergeHandsOverInstancesAndKeepsActiveOnesFirstAndDeactivatedOnesLast) {
    RoomLayer* target = Layer_CreateDynamic(room, 20);
    ParticleElement* particles = ParticleElement_Alloc();
    Layer_AddElement(room, target, particles, true);
    CInstance* sleeper = Make(20);
    // Make puts an instance on the dynamic layer already standing at its depth. The rest of the
    // test relies on that, so it is asserted first.
    ASSERT_EQ(sleeper->layerId, target->id);
    // The flag has to be set before Layer_UpdateInstanceActivation, which places the element by
    // it. The sleeper then stands behind the particles.
    sleeper->SetActivationFlag(true);
    Layer_UpdateInstanceActivation(room, sleeper);

    RoomLayer* moving = Layer_CreateDynamic(room, 10);
    CInstance* mover = Make(10);
    ASSERT_EQ(mover->layerId, moving->id);
    Layer_SetDepth(room, moving, 20, true);

    // The instance carries its layer's id itself, so the merge has to rewrite it along with the
    // element's place.
    EXPECT_EQ(mover->layerId, target->id);
    // The mover came from the merged layer but goes ahead of the particles, and the sleeper stays
    // last.
    EXPECT_EQ(ElementIds(target),
              (std::vector<int32_t>{ElementOf(mover)->id, particles->id, ElementOf(sleeper)->id}));
    ExpectLayersSound(room);
    sleeper->SetActivationFlag(false);
}

// With no elements to hand over, the merge still removes the moved layer from the room, while the
// target's single element stays as its whole list.
TEST_F(StoreTest, MergingAnEmptyLayerLeavesTheTargetListAsItWas) {
    RoomLayer* target = Layer_CreateDynamic(room, 20);
    SpriteElement* s = SpriteElement_Alloc();
    Layer_AddElement(room, target, s, true);
    RoomLayer* empty = Layer_CreateDynamic(room, 10);
    Layer_SetDepth(room, empty, 20, true);
    EXPECT_EQ(LayerIds(room), std::vector<int32_t>{target->id});
    EXPECT_EQ(ElementIds(target), std::vector<int32_t>{s->id});
    ExpectLayersSound(room);
}

// ---------------------------------------------------------------------------
// Ids

TEST_F(StoreTest, RunTimeLayerIdsFollowTheFilesHighestIdInEveryRoom) {
    // A new layer gets one more than the larger of these two counters. With 57 and 0 the first id
    // is 58.
    Layers_FileHighestId = 57;
    Layers_LastIssuedId = 0;
    EXPECT_EQ(Layer_Create(room, 0, "a")->id, 58);
    // The counters are shared by all rooms, so a layer in another room takes the next number
    // instead of starting over.
    EXPECT_EQ(Layer_CreateDynamic(ExtraRoom(), 3)->id, 59);
    // Issued ids above the file's go on from the last one.
    Layers_FileHighestId = 10;
    // The larger counter is now the last issued id: 59 against 10 gives 60.
    EXPECT_EQ(Layer_Create(room, 0, nullptr)->id, 60);
    Layers_FileHighestId = 100;
    // The file's highest id leads again: 100 against 60 gives 101, and the numbers between are
    // skipped.
    EXPECT_EQ(Layer_Create(room, 0, nullptr)->id, 101);
}

TEST_F(StoreTest, ElementIdsKeepCountingWhenARoomIsCleared) {
    // The counter holds the next id to hand out, so the first element added gets 40 itself.
    Layers_NextElementId = 40;
    RoomLayer* layer = Layer_Create(room, 0, nullptr);
    EXPECT_EQ(Layer_AddElement(room, layer, SpriteElement_Alloc(), false), 40);
    EXPECT_EQ(Layer_AddElement(room, layer, TileElement_Alloc(), false), 41);
    Room_ClearLayers(room);
    layer = Layer_Create(room, 0, nullptr);
    // Clearing the room does not rewind the counter. If it did, an id kept from before the clear
    // could name a different element afterwards.
    EXPECT_EQ(Layer_AddElement(room, layer, SpriteElement_Alloc(), false), 42);
    // Another room draws from the same counter, also when the element is added by depth instead of
    // by layer.
    EXPECT_EQ(Layer_AddElementAtDepth(ExtraRoom(), 5, TileElement_Alloc(), false, true), 43);
}

// ---------------------------------------------------------------------------
// Element order

TEST_F(StoreTest, OtherElementsGoAfterTheActiveInstancesNewestFirstAndInstancesGoFirst) {
    RoomLayer* layer = Layer_Create(room, 0, "main");
    BackgroundElement* background = BackgroundElement_Alloc();
    Layer_AddElement(room, layer, background, true);
    CInstance* a = Make(0);
    CInstance* b = Make(0);
    // "main" is not dynamic: the instances went on a dynamic layer of their own.
    Layer_RemoveInstance(room, a);
    // An instance is taken off its current layer before it is added to another, so it never has an
    // element on two layers.
    Layer_RemoveInstance(room, b);
    Layer_AddInstanceToLayer(room, layer, a);
    Layer_AddInstanceToLayer(room, layer, b);
    SpriteElement* sprite = SpriteElement_Alloc();
    Layer_AddElement(room, layer, sprite, true);
    // The second instance went in front of the first, and the sprite went behind both but ahead of
    // the older background: b, a, sprite, background.
    EXPECT_EQ(ElementIds(layer),
              (std::vector<int32_t>{ElementOf(b)->id, ElementOf(a)->id, sprite->id, background->id}));

    CInstance* c = Make(0);
    Layer_RemoveInstance(room, c);
    // The flag is set before the add, because the add reads it to choose between the front and the
    // end of the list.
    c->SetActivationFlag(true);
    Layer_AddInstanceToLayer(room, layer, c);  // deactivated: at the end
    CInstance* d = Make(0);
    Layer_RemoveInstance(room, d);
    Layer_AddInstanceToLayer(room, layer, d);  // instance: at the front
    TileElement* tile = TileElement_Alloc();
    // The tile goes right behind a, the last active instance, and so ahead of the older sprite.
    // The deactivated c at the end does not count as an active instance; otherwise the tile would
    // land behind it.
    Layer_AddElement(room, layer, tile, true);
    EXPECT_EQ(ElementIds(layer), (std::vector<int32_t>{ElementOf(d)->id, ElementOf(b)->id, ElementOf(a)->id, tile->id,
                                                       sprite->id, background->id, ElementOf(c)->id}));
    ExpectListSound(layer);
    c->SetActivationFlag(false);
}

// With no active instance to stand behind, the place after the active instances is the head of the
// list, so the newest element comes first.
TEST_F(StoreTest, AnElementJoiningALayerWithoutActiveInstancesGoesToTheFront) {
    RoomLayer* layer = Layer_Create(room, 0, nullptr);
    SpriteElement* older = SpriteElement_Alloc();
    SpriteElement* newer = SpriteElement_Alloc();
    Layer_AddElement(room, layer, older, false);
    Layer_AddElement(room, layer, newer, false);
    EXPECT_EQ(ElementIds(layer), (std::vector<int32_t>{newer->id, older->id}));
}

// ---------------------------------------------------------------------------
// Look-ups

TEST_F(StoreTest, LayersAreFoundByIdNameAndDepth) {
    // Two layers share depth 10, one of them dynamic, and depth 20 has a layer that is neither
    // dynamic nor named. The look-ups below have to tell these apart.
    RoomLayer* named = Layer_Create(room, 10, "Walls");
    RoomLayer* dynamic = Layer_CreateDynamic(room, 10);
    RoomLayer* unnamed = Layer_Create(room, 20, nullptr);
    EXPECT_EQ(Room_FindLayerById(room, dynamic->id), dynamic);
    EXPECT_EQ(Room_FindLayerById(room, 99999), nullptr);
    // Names are compared without regard to case but in full, so "wALLS" matches and the shorter
    // "Wall" does not.
    EXPECT_EQ(Room_FindLayerByName(room, "wALLS"), named);
    EXPECT_EQ(Room_FindLayerByName(room, "Wall"), nullptr);
    // A null name finds nothing, although the room has a layer created without a name.
    EXPECT_EQ(Room_FindLayerByName(room, nullptr), nullptr);
    EXPECT_EQ(Layer_FindAtDepth(room, 10, false), named);
    EXPECT_EQ(Layer_FindAtDepth(room, 10, true), dynamic);
    // With true as the last argument a layer must be dynamic to match. Depth 20 has a layer, but
    // not a dynamic one.
    EXPECT_EQ(Layer_FindAtDepth(room, 20, true), nullptr);
    EXPECT_EQ(Layer_FindAtDepth(room, 20, false), unnamed);
    EXPECT_EQ(Layer_FindAtDepth(room, 15, false), nullptr);

    // The name is a copy; renaming frees it.
    char text[] = "Floor";
    Layer_SetName(unnamed, text);
    // Had the layer kept the caller's pointer, its name would now read "Xloor" and the next
    // look-up would fail.
    text[0] = 'X';
    EXPECT_EQ(Room_FindLayerByName(room, "floor"), unnamed);
    Layer_SetName(unnamed, nullptr);
    EXPECT_EQ(Room_FindLayerByName(room, "floor"), nullptr);
}

TEST_F(StoreTest, ElementsAreFoundInTheRoomAndInOneLayer) {
    RoomLayer* a = Layer_Create(room, 0, nullptr);
    RoomLayer* b = Layer_Create(room, 1, nullptr);
    SpriteElement* s = SpriteElement_Alloc();
    s->name = "Tree";
    Layer_AddElement(room, b, s, false);
    // Added last, the tile stands ahead of the sprite, so a search by name meets its null name
    // before it reaches "Tree".
    Layer_AddElement(room, b, TileElement_Alloc(), false);  // no name: skipped
    RoomLayer* found = nullptr;
    EXPECT_EQ(Room_FindElementById(room, s->id, &found), s);
    EXPECT_EQ(found, b);
    // The room remembers the record its latest look-up by id returned.
    EXPECT_EQ(room->lastFoundElement, s);
    EXPECT_EQ(Layer_FindElementById(b, s->id), s);
    // The layer look-ups search a single layer: the element exists in the room, but not on a.
    EXPECT_EQ(Layer_FindElementById(a, s->id), nullptr);
    EXPECT_EQ(Layer_FindElementByName(b, "TREE"), s);
    EXPECT_EQ(Layer_FindElementByName(a, "Tree"), nullptr);
}

TEST_F(StoreTest, ADeletedElementIsNotFoundAgainThroughTheLastFoundElement) {
    RoomLayer* layer = Layer_Create(room, 0, nullptr);
    SpriteElement* s = SpriteElement_Alloc();
    const int32_t id = Layer_AddElement(room, layer, s, true);
    // This look-up makes the room remember the record. Without it the delete would have nothing to
    // forget and the checks below would prove little.
    ASSERT_EQ(Room_FindElementById(room, id), s);
    Room_DeleteElement(room, id, false, false);
    EXPECT_EQ(Room_FindElementById(room, id), nullptr);
    EXPECT_EQ(room->lastFoundElement, nullptr);
    // The pooled record comes back under a new id; the old one stays unknown.
    SpriteElement* again = SpriteElement_Alloc();
    // The pool hands out the same address again. A remembered pointer left over from before the
    // delete would therefore point at a live record that is now a different element.
    EXPECT_EQ(again, s);
    Layer_AddElement(room, layer, again, true);
    EXPECT_EQ(Room_FindElementById(room, id), nullptr);
}

// ---------------------------------------------------------------------------
// Deletion

TEST_F(StoreTest, DestroyingALayerRemovesItAndDestroysItsInstancesButNotWhileItIsBeingDestroyed) {
    RoomLayer* layer = Layer_Create(room, 5, "Things");
    CInstance* a = Make(0);
    Layer_RemoveInstance(room, a);
    Layer_AddInstanceToLayer(room, layer, a);
    Layer_AddElement(room, layer, SpriteElement_Alloc(), true);
    const int32_t id = layer->id;

    // The mark alone turns Layer_Destroy into a no-op: the layer stays findable and keeps both
    // elements, the instance and the sprite.
    layer->destroying = 1;
    Layer_Destroy(room, id);
    EXPECT_EQ(Room_FindLayerById(room, id), layer);
    EXPECT_EQ(layer->elements.count, 2);
    layer->destroying = 0;

    // A Destroy event that destroys the same layer again changes nothing more.
    events.onEvent = [&](CInstance*, int32_t type, int32_t) {
        // This call arrives while the outer Layer_Destroy is still running for the same id. The
        // mark set on the layer has to stop it, or the elements would be taken down twice.
        if (type == kEventDestroy) Layer_Destroy(room, id);
    };
    Layer_Destroy(room, id);
    // The handler holds references to locals of this test, so it is removed before they go out of
    // scope.
    events.onEvent = nullptr;
    EXPECT_EQ(Room_FindLayerById(room, id), nullptr);
    EXPECT_EQ(Room_FindLayerByName(room, "Things"), nullptr);
    // One Destroy event in all, so the nested call did not run the instance's event a second time.
    EXPECT_EQ(events.Selves(kEventDestroy), std::vector<int32_t>{a->id});
    EXPECT_FALSE(a->instanceFlags & kInstanceOnLayer);
    EXPECT_EQ(room->elementMap.Count(), 0);
    ExpectLayersSound(room);
}

// The first two fields are the inputs, and layerStays tells whether the layer outlives its last
// element.
struct DropCase {
    bool dynamic;
    bool drop;
    bool layerStays;
};

TEST_F(StoreTest, DeletingTheLastElementDropsOnlyAnEmptyDynamicLayerWhenAsked) {
    // Of the four combinations, only a dynamic layer with the drop argument set goes away.
    const DropCase cases[] = {{true, true, false}, {true, false, true}, {false, true, true}, {false, false, true}};
    for (const DropCase& c : cases) {
        SCOPED_TRACE(std::string(c.dynamic ? "dynamic" : "fixed") + (c.drop ? ", drop" : ", keep"));
        RoomLayer* layer = c.dynamic ? Layer_CreateDynamic(room, 7) : Layer_Create(room, 7, nullptr);
        // The id is kept apart because the layer's record may already be back in its pool when the
        // last check runs.
        const int32_t layerId = layer->id;
        const int32_t one = Layer_AddElement(room, layer, SpriteElement_Alloc(), true);
        const int32_t two = Layer_AddElement(room, layer, SpriteElement_Alloc(), true);
        Room_DeleteElement(room, one, c.drop, false);
        EXPECT_EQ(Room_FindLayerById(room, layerId), layer);  // not empty yet
        Room_DeleteElement(room, two, c.drop, false);
        EXPECT_EQ(Room_FindLayerById(room, layerId) != nullptr, c.layerStays);
        // The rows share one room, so a layer that stayed is removed before the next row adds its
        // own at depth 7.
        if (c.layerStays) Layer_Destroy(room, layerId);
        ExpectLayersSound(room);
    }
}

struct DestroyFlagCase {
    int32_t recordedId;  // 0: the instance's own id
    bool destroyInstance;
    bool destroyed;
};

// The instance is destroyed when the last argument asks for it and the element records the
// instance's own id. In the third row the element records -14, and no Destroy event runs even
// though it is asked for.
TEST_F(StoreTest, DeletingAnInstanceElementDestroysItsInstanceOnlyWhenAskedAndNeverForId14) {
    const DestroyFlagCase cases[] = {{0, true, true}, {0, false, false}, {-14, true, false}};
    for (const DestroyFlagCase& c : cases) {
        SCOPED_TRACE(c.recordedId);
        // Events pile up over the rows, and the count below is for this row alone.
        events.calls.clear();
        RoomLayer* layer = Layer_Create(room, 0, nullptr);
        CInstance* instance = Make(0);
        // Make already gave the instance an element. It is taken off so that the element built by
        // hand below is the only one that could lead to it.
        Layer_RemoveInstance(room, instance);
        InstanceElement* element = InstanceElement_Alloc();
        element->instanceId = c.recordedId ? c.recordedId : instance->id;
        const int32_t id = Layer_AddElement(room, layer, element, true);
        Room_DeleteElement(room, id, false, c.destroyInstance);
        EXPECT_EQ(events.Selves(kEventDestroy).size(), c.destroyed ? 1u : 0u);
        EXPECT_EQ(room->instanceElementMap.Find(element->instanceId), nullptr);
        EXPECT_EQ(layer->elements.count, 0);
        Layer_Destroy(room, layer->id);
    }
}

// A move changes the owning layer but neither the element's id nor the instance's depth. The
// emptied layer stays even though it is dynamic, unlike a delete that asks for the drop.
TEST_F(StoreTest, MovingAnElementKeepsItInTheMapsAndLeavesTheEmptiedLayer) {
    RoomLayer* from = Layer_CreateDynamic(room, 0);
    RoomLayer* to = Layer_Create(room, 9, nullptr);
    SpriteElement* s = SpriteElement_Alloc();
    Layer_AddElement(room, from, s, true);
    CInstance* i = Make(0);
    ASSERT_EQ(i->layerId, from->id);
    InstanceElement* ie = ElementOf(i);
    Layer_MoveElement(room, ie, to);
    Layer_MoveElement(room, s, to);
    EXPECT_EQ(i->layerId, to->id);
    // The new layer stands at depth 9, yet the instance keeps the 0 it was made with.
    EXPECT_EQ(i->depth, 0.0f);  // the depth stays
    EXPECT_EQ(Room_FindLayerById(room, from->id), from);
    EXPECT_EQ(from->elements.count, 0);
    // The sprite moved last but stands second, since it goes behind the active instance.
    EXPECT_EQ(ElementIds(to), (std::vector<int32_t>{ie->id, s->id}));
    EXPECT_EQ(Room_FindElementById(room, s->id), s);
    EXPECT_EQ(Room_FindInstanceLayerId(room, i->id), to->id);
    ExpectLayersSound(room);
}

// ---------------------------------------------------------------------------
// Pools

TEST_F(StoreTest, PoolsHandOutDefaultRecordsGrowByDoublingAndTakeBackResetRecords) {
    LayerPools& pools = Layers_Pools();
    // The pools exist from the first allocation on, so this comes before the checks of their
    // sizes.
    SpriteElement* s = SpriteElement_Alloc();
    ASSERT_TRUE(Layers_PoolsExist());
    EXPECT_EQ(pools.sprites.initialCount, kSpritePoolInitial);
    EXPECT_EQ(pools.tiles.initialCount, 1024);
    EXPECT_EQ(pools.instances.initialCount, 256);
    EXPECT_EQ(s->kind, kLayerElementSprite);
    EXPECT_EQ(s->id, -1);
    EXPECT_EQ(s->sprite, -1);
    EXPECT_EQ(s->imageSpeed, 1.0f);
    EXPECT_EQ(s->blend, 0xFFFFFFFFu);
    // These fields are changed so that the next allocation shows whether the same record comes
    // back with its defaults.
    s->sprite = 7;
    s->x = 3.0f;
    s->name = "kept";
    LayerElement_Free(s);
    SpriteElement* again = SpriteElement_Alloc();
    EXPECT_EQ(again, s);  // the front of the free list
    EXPECT_EQ(again->sprite, -1);
    EXPECT_EQ(again->x, 0.0f);
    EXPECT_EQ(again->name, nullptr);
    LayerElement_Free(again);

    // Empty the particle pool: it grows by its grow count, which doubles.
    std::vector<ParticleElement*> taken;
    const int32_t grow = pools.particleSystems.growCount;
    // The count falls with every allocation, so the loop below runs on this copy.
    const int32_t free = pools.particleSystems.freeCount;
    for (int32_t i = 0; i < free; ++i) taken.push_back(ParticleElement_Alloc());
    EXPECT_EQ(pools.particleSystems.freeCount, 0);
    taken.push_back(ParticleElement_Alloc());
    // The empty pool adds grow records and hands one out at once. With a grow count of 8, 7 stay
    // free and the next growth would add 16.
    EXPECT_EQ(pools.particleSystems.freeCount, grow - 1);
    EXPECT_EQ(pools.particleSystems.growCount, grow * 2);
    EXPECT_EQ(taken.back()->systemId, -1);
    for (ParticleElement* p : taken) LayerElement_Free(p);
    // The free + 1 records taken join the grow - 1 still free, which makes free + grow. A pool
    // that has grown keeps its extra records.
    EXPECT_EQ(pools.particleSystems.freeCount, free + grow);
}

TEST_F(StoreTest, LayersLeaveTheirPoolInTheirDefaultState) {
    RoomLayer* layer = Layer_Create(room, 3, "x");
    EXPECT_EQ(layer->visible, 1);
    EXPECT_EQ(layer->scriptBegin, -1);
    EXPECT_EQ(layer->scriptEnd, -1);
    EXPECT_EQ(layer->shader, -1);
    EXPECT_EQ(layer->dynamic, 0);
    // Changed on purpose: the same record must not carry the speed over to its next use.
    layer->hspeed = 4.0f;
    Layer_Destroy(room, layer->id);
    RoomLayer* again = RoomLayer_Alloc();
    EXPECT_EQ(again, layer);
    EXPECT_EQ(again->id, -1);
    EXPECT_EQ(again->hspeed, 0.0f);
    EXPECT_EQ(again->name, nullptr);
    // This record never joined a room, so no room would return it to the pool.
    RoomLayer_Free(again);
}

// ---------------------------------------------------------------------------
// Old-style tile layers

TEST_F(StoreTest, AnOldStyleTileLayerBuildsBlocksOf32AndReleasesThem) {
    LayerPools& pools = Layers_Pools();
    RoomLayer* layer = Layer_Create(room, 0, nullptr);
    OldTileLayerElement* e = OldTileLayerElement_Alloc();
    // One more than a block holds, so the build has to open a second block for a single tile.
    constexpr int32_t kTiles = 33;
    e->tiles = static_cast<RoomTemplateTile*>(MM_ALLOC(sizeof(RoomTemplateTile) * kTiles, true));
    for (int32_t i = 0; i < kTiles; ++i) {
        RoomTemplateTile& t = e->tiles[i];
        t = RoomTemplateTile{};
        t.x = i;
        t.y = -i;
        t.background = 4;
        t.id = 1000 + i;
        t.depth = 7;
        t.width = 16;
        // The top byte is the opacity and the lower three are the blend colour: 0x80 is 128, and
        // 0x112233 is left over.
        t.colour = 0x80112233u;
    }
    e->tableCount = kTiles;
    // Taken before the add, which builds the blocks, so that the two it uses can be counted.
    const int32_t freeBlocks = pools.tileBlocks.freeCount;
    Layer_AddElement(room, layer, e, true);
    ASSERT_EQ(e->built, 1);
    EXPECT_EQ(e->tileCount, kTiles);
    ASSERT_EQ(e->blocks.count, 2);
    EXPECT_EQ(e->blocks.first->used, 32);
    EXPECT_EQ(e->blocks.last->used, 1);
    // The tile with index 32 is the first one past the full block, which gives x 32, y -32 and id
    // 1000 + 32 = 1032.
    const TileSlot& last = e->blocks.last->slots[0];
    EXPECT_EQ(last.x, 32.0f);
    EXPECT_EQ(last.y, -32.0f);
    EXPECT_EQ(last.id, 1032);
    EXPECT_EQ(last.depth, 7.0f);
    EXPECT_EQ(last.blend, 0x112233);
    EXPECT_FLOAT_EQ(last.alpha, 128.0f / 255.0f);
    EXPECT_EQ(last.visible, 1);
    EXPECT_EQ(pools.tileBlocks.freeCount, freeBlocks - 2);

    LayerElement_Release(e);
    EXPECT_EQ(e->built, 0);
    EXPECT_EQ(e->blocks.count, 0);
    EXPECT_EQ(pools.tileBlocks.freeCount, freeBlocks);
    // A returned block stands at the front of the free list with its count back at 0, so its next
    // user starts filling at the first slot.
    EXPECT_EQ(pools.tileBlocks.freeFirst->used, 0);
    Layer_BuildElement(room, layer, e);  // built again for the delete
    Room_DeleteElement(room, e->id, false, false);
    // This time the blocks go back through the delete, without a separate release before it.
    EXPECT_EQ(pools.tileBlocks.freeCount, freeBlocks);
}

// ---------------------------------------------------------------------------
// Rooms

TEST_F(StoreTest, TheMapsAreMadeAgainOnTheFirstInsertAfterARoomReset) {
    // A layer, an element and an instance together put an entry into each of the three maps, so
    // all of them have slots to lose in the reset.
    RoomLayer* layer = Layer_Create(room, 0, "before");
    Layer_AddElement(room, layer, SpriteElement_Alloc(), true);
    Make(3);
    ASSERT_TRUE(room->layerMap.HasSlots());
    Room_Reset(room);  // clears the layers and frees the slot blocks
    EXPECT_FALSE(room->layerMap.HasSlots());
    EXPECT_FALSE(room->elementMap.HasSlots());
    EXPECT_FALSE(room->instanceElementMap.HasSlots());
    EXPECT_EQ(room->layers.count, 0);

    // What the room-data reader does next: insert into the maps at once.
    RoomLayer* again = Layer_Create(room, 1, "after");
    const int32_t id = Layer_AddElement(room, again, TileElement_Alloc(), true);
    CInstance* i = Make(4);
    // The three look-ups go through the layer, element and instance maps in turn, so each must
    // have made its slots again.
    EXPECT_EQ(Room_FindLayerById(room, again->id), again);
    EXPECT_NE(Room_FindElementById(room, id), nullptr);
    EXPECT_EQ(Room_FindInstanceLayerId(room, i->id), i->layerId);
    ExpectLayersSound(room);
}

TEST_F(StoreTest, ClearingARoomReturnsEveryRecordToItsPool) {
    LayerPools& pools = Layers_Pools();
    LayerElement_Free(SpriteElement_Alloc());  // the pools exist
    // Free counts are compared before and after the clear. They match only if every record comes
    // back and no pool had to grow, since growth would leave a higher count.
    const int32_t layersFree = pools.layers.freeCount;
    const int32_t spritesFree = pools.sprites.freeCount;
    const int32_t backgroundsFree = pools.backgrounds.freeCount;
    for (int32_t depth = 0; depth < 5; ++depth) {
        RoomLayer* layer = Layer_Create(room, depth, "n");
        Layer_AddElement(room, layer, SpriteElement_Alloc(), true);
        BackgroundElement* b = BackgroundElement_Alloc();
        // The background carries its own data block, so the clear also meets an element with
        // memory attached.
        b->data = static_cast<BackgroundElementData*>(MM_ALLOC(sizeof(BackgroundElementData), true));
        Layer_AddElement(room, layer, b, true);
    }
    Room_ClearLayers(room);
    EXPECT_EQ(pools.layers.freeCount, layersFree);
    EXPECT_EQ(pools.sprites.freeCount, spritesFree);
    EXPECT_EQ(pools.backgrounds.freeCount, backgroundsFree);
    EXPECT_EQ(room->layers.first, nullptr);
    EXPECT_EQ(room->lastFoundElement, nullptr);
}

TEST_F(StoreTest, LayersMoveByTheirSpeedsEachFrame) {
    RoomLayer* layer = Layer_Create(room, 0, nullptr);
    layer->hspeed = 2.0f;
    layer->vspeed = -1.5f;
    Room_UpdateLayers(room);
    Room_UpdateLayers(room);
    // Two updates add the speed twice: 2 × 2.0 = 4 and 2 × -1.5 = -3. These values are exact in a
    // float, so plain equality holds.
    EXPECT_EQ(layer->x, 4.0f);
    EXPECT_EQ(layer->y, -3.0f);
}

TEST_F(StoreTest, SpriteElementsAnimateWithTheLayerUpdate) {
    // Sprite 3 has four images, the length at which the image index wraps.
    sprites.Add(3, 16, 16, 4);
    RoomLayer* layer = Layer_Create(room, 0, nullptr);
    SpriteElement* s = SpriteElement_Alloc();
    s->sprite = 3;
    s->speedType = 1;  // frames per game frame
    Layer_AddElement(room, layer, s, true);
    CInstance* sleeper = Make(0);
    Layer_RemoveInstance(room, sleeper);
    // The instance joins while active and so stands ahead of the sprite. The activation update
    // below then moves it to the end.
    Layer_AddInstanceToLayer(room, layer, sleeper);
    sleeper->SetActivationFlag(true);
    Layer_UpdateInstanceActivation(room, sleeper);  // behind the sprite
    for (int frame = 0; frame < 5; ++frame) Room_UpdateLayers(room);
    // The default image speed of 1 moves the index by one image per update, so five updates reach
    // 5 and wrap to 5 - 4 = 1.
    EXPECT_EQ(s->imageIndex, 1.0f);  // 5 frames of 4 wrap to 1
    sleeper->SetActivationFlag(false);
}

TEST_F(StoreTest, TheTargetRoomIsTheCurrentRoomUnlessAnIndexNamesAnother) {
    TableRooms tableRooms;
    Room* other = Room_Create();
    // Index 0 has no room and index 1 has the other one, so only index 1 leads away from the
    // current room.
    tableRooms.Set({nullptr, other});
    EXPECT_EQ(Layer_TargetRoom(), room);
    Layers_TargetRoomIndex = 1;
    EXPECT_EQ(Layer_TargetRoom(), other);
    // The table has two entries, so 5 lies past its end and the current room is used.
    Layers_TargetRoomIndex = 5;
    EXPECT_EQ(Layer_TargetRoom(), room);
}

}  // namespace test_layers_store
