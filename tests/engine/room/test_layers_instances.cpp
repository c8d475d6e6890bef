// Instances on layers: dynamic layers for depths, depth changes applied by the
// deferred pass, the two console texts, element reuse and binding, activation
// moves, room build and release, and the `layer` variable's room side.
#include "tests/engine/room/LayerTestSupport.h"

#include <cmath>

#include "engine/room/DepthChanges.h"
#include "engine/variable/VariableServices.h"

namespace test_layers_instances {

using namespace layertest;

// The tests work on the fixture's `room`, and these helpers set up states that `Make` alone does
// not give, since it puts an instance on a layer at once: a depth waiting for the deferred pass,
// an instance on no layer, and an element that only records an instance id.
class InstanceLayersTest : public LayersTest {
protected:
    // A depth written as the `depth` variable does: queued when it differs.
    static void SetDepth(CInstance* i, float depth) {
        // A write of the same depth queues nothing, so the pass has no entry to work on.
        if (i->depth == depth) return;
        i->depth = depth;
        // The Contains check keeps one entry per instance however often its depth is written
        // before the pass runs.
        if (!DepthChangeList.Contains(i)) DepthChangeList.Add(i);
    }
    // An instance linked into the room but on no layer.
    CInstance* Loose(float depth = 0.0f) {
        // The dynamic layer that `Make` used goes away with the removal if the instance was its
        // last element, so a test that counts layers does not see it.
        CInstance* i = Make(depth);
        Layer_RemoveInstance(room, i);
        return i;
    }
    // Null when layerId names no layer of `room`, for example -1 once the instance is off its
    // layer.
    RoomLayer* LayerOf(const CInstance* i) { return Room_FindLayerById(room, i->layerId); }
    // An instance element recording this id, unbound, added to the layer.
    InstanceElement* Record(RoomLayer* layer, int32_t instanceId) {
        // The last argument leaves the element unbuilt. It is bound later, by Layer_BuildElement,
        // Layer_AddInstanceToLayer or Room_BuildLayers, which match it to an instance by the
        // recorded id.
        InstanceElement* e = InstanceElement_Alloc();
        e->instanceId = instanceId;
        Layer_AddElement(room, layer, e, false);
        return e;
    }
};

// The fraction is cut towards zero, not rounded down: 12.7 and 12.2 share the layer at 12, and
// -3.9 goes to -3, not -4. The instance's own depth is rewritten to the whole value too.
TEST_F(InstanceLayersTest, AnInstanceAtAFractionalDepthGoesOnTheDynamicLayerOfItsWholeDepth) {
    CInstance* a = Make(12.7f);
    RoomLayer* layer = LayerOf(a);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->depth, 12);
    EXPECT_TRUE(layer->dynamic);
    EXPECT_EQ(a->depth, 12.0f);
    EXPECT_TRUE(a->instanceFlags & kInstanceOnLayer);
    CInstance* b = Make(12.2f);
    EXPECT_EQ(b->layerId, a->layerId);
    CInstance* c = Make(-3.9f);
    EXPECT_EQ(LayerOf(c)->depth, -3);
    EXPECT_EQ(room->layers.count, 2);
    ExpectLayersSound(room);
}

TEST_F(InstanceLayersTest, TheLastInstanceLeavingADynamicLayerDestroysItButNotAFixedOne) {
    CInstance* a = Make(40);
    CInstance* b = Make(40);
    // The id is kept rather than the pointer, because the layer itself is destroyed before the
    // check below.
    const int32_t dynamicId = a->layerId;
    RoomLayer* fixed = Layer_Create(room, 50, "fixed");
    // Taken off its dynamic layer first and then added to the fixed one, whose depth it takes
    // over: 0 becomes 50.
    CInstance* c = Make(0);
    Layer_RemoveInstance(room, c);
    Layer_AddInstanceToLayer(room, fixed, c);
    EXPECT_EQ(c->depth, 50.0f);

    Command_DestroyInstance(a);
    Command_DestroyInstance(b);
    Command_DestroyInstance(c);
    // The checks come after the purge, which is the step that takes the destroyed instances'
    // elements off their layers. Only then can the dynamic layer be empty and go.
    Room_PurgeDestroyed(room);
    EXPECT_EQ(Room_FindLayerById(room, dynamicId), nullptr);
    EXPECT_EQ(Room_FindLayerById(room, fixed->id), fixed);
    EXPECT_EQ(fixed->elements.count, 0);
    EXPECT_EQ(room->instanceElementMap.Count(), 0);
    ExpectLayersSound(room);
}

// ---------------------------------------------------------------------------
// Depth changes through the deferred pass

struct DepthCase {
    const char* what;
    float start;
    float otherDynamicAt;  // NaN: none
    bool otherHoldsAnotherElement;
    float to;
    // Selects the branch of checks in the test below. kTwoAtEqualDepth is the case where the moved
    // layer stops beside another of the same depth instead of merging with it.
    enum Outcome { kLayerMoves, kNewLayer, kMergedIntoOther, kJoinsOther, kNothing, kTwoAtEqualDepth } outcome;
};

// The limit is strict: 100 to 80.5 is a distance of 19.5 and moves the layer, while 100 to 80 is
// exactly 20 and changes layers. Whole depths decide whether there is a change at all, so 10 to
// 10.7 stays at 10 and -10 to -10.7 stays at -10.
TEST_F(InstanceLayersTest, ADepthChangeMovesALoneInstancesLayerWithin20AndOtherwiseChangesLayers) {
    // NaN marks the absence of a second instance because every ordinary number, 0 and negatives
    // included, is a valid depth. It has to be tested with isnan, as NaN compares unequal even to
    // itself.
    const float none = std::nanf("");
    const DepthCase cases[] = {
        {"100 to 110 takes the layer along", 100, none, false, 110, DepthCase::kLayerMoves},
        {"100 to 120 goes to a new layer", 100, none, false, 120, DepthCase::kNewLayer},
        {"100 to 80.5 takes the layer along", 100, none, false, 80.5f, DepthCase::kLayerMoves},
        {"100 to 80 goes to a new layer", 100, none, false, 80, DepthCase::kNewLayer},
        {"10 to 10.7 changes nothing", 10, none, false, 10.7f, DepthCase::kNothing},
        {"-10 to -10.7 changes nothing", -10, none, false, -10.7f, DepthCase::kNothing},
        {"deeper onto a dynamic layer merges", 100, 110, false, 110, DepthCase::kMergedIntoOther},
        {"shallower onto a dynamic layer keeps two layers", 100, 90, false, 90, DepthCase::kTwoAtEqualDepth},
        {"far onto a dynamic layer joins it", 100, 150, false, 150, DepthCase::kJoinsOther},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.what);
        Room* r = ExtraRoom();
        // The helpers read `room`, so the case's own room is swapped in and `r` holds the
        // fixture's room until the end of the pass through the loop. CurrentRoom has to follow
        // each swap.
        std::swap(room, r);
        CurrentRoom = room;
        // Made before the instance under test, so its dynamic layer already exists when the depth
        // change looks for one.
        CInstance* other = std::isnan(c.otherDynamicAt) ? nullptr : Make(c.otherDynamicAt);
        const int32_t otherLayer = other ? other->layerId : -1;
        CInstance* i = Make(c.start);
        const int32_t startLayer = i->layerId;
        SetDepth(i, c.to);
        Runner_ApplyDepthChanges();
        EXPECT_EQ(DepthChangeList.count, 0);
        RoomLayer* now = LayerOf(i);
        ASSERT_NE(now, nullptr);
        switch (c.outcome) {
        // The layer keeps its id and takes the whole depth, while the instance keeps the fraction:
        // after 100 to 80.5 the layer is at 80 and the instance at 80.5.
        case DepthCase::kLayerMoves:
            EXPECT_EQ(i->layerId, startLayer);
            EXPECT_EQ(now->depth, static_cast<int32_t>(c.to));
            EXPECT_EQ(i->depth, c.to);
            break;
        // The old layer was dynamic and held only this instance, so it is destroyed once the
        // instance has left.
        case DepthCase::kNewLayer:
            EXPECT_NE(i->layerId, startLayer);
            EXPECT_EQ(Room_FindLayerById(room, startLayer), nullptr);
            EXPECT_EQ(now->depth, static_cast<int32_t>(c.to));
            EXPECT_TRUE(now->dynamic);
            break;
        // Moving from 100 to 110 is within 20, but a dynamic layer is already at 110. The instance
        // ends up on that one, which then holds both elements, and its own layer is gone.
        case DepthCase::kMergedIntoOther:
            EXPECT_EQ(i->layerId, otherLayer);
            EXPECT_EQ(Room_FindLayerById(room, startLayer), nullptr);
            EXPECT_EQ(now->elements.count, 2);
            break;
        // At a distance of 50 the instance leaves its layer, and the dynamic layer already at 150
        // is used instead of a new one.
        case DepthCase::kJoinsOther:
            EXPECT_EQ(i->layerId, otherLayer);
            EXPECT_EQ(Room_FindLayerById(room, startLayer), nullptr);
            EXPECT_EQ(i->depth, c.to);
            break;
        // From 100 to 90 the layer itself moves and keeps its id. It lands in front of the layer
        // already at 90, so both remain, unlike the move to a greater depth, which merges.
        case DepthCase::kTwoAtEqualDepth:
            EXPECT_EQ(i->layerId, startLayer);
            EXPECT_EQ(now->depth, 90);
            EXPECT_NE(other->layerId, startLayer);
            EXPECT_EQ(room->layers.count, 2);
            EXPECT_EQ(room->layers.first, now);  // first among equals
            break;
        case DepthCase::kNothing:
            EXPECT_EQ(i->layerId, startLayer);
            EXPECT_EQ(now->depth, static_cast<int32_t>(c.start));
            break;
        }
        ExpectLayersSound(room);
        // The case's instances are deleted while its room is still the current one, before the
        // fixture's room is swapped back.
        Room_DeleteActiveInstances(room);
        std::swap(room, r);
        CurrentRoom = room;
    }
}

// Holding one element is not enough for a layer to follow a depth change: that element has to
// belong to the instance. The move from 100 to 105 would otherwise qualify.
TEST_F(InstanceLayersTest, AMoveWithin20OnALayerWhoseOneElementIsNotTheInstancesChangesNothing) {
    CInstance* i = Make(100);
    RoomLayer* layer = LayerOf(i);
    // The instance's element is elsewhere; the layer holds one other element.
    RoomLayer* fixed = Layer_Create(room, 300, nullptr);
    Layer_MoveElement(room, ElementOf(i), fixed);
    Layer_AddElement(room, layer, SpriteElement_Alloc(), true);
    // Points the instance back at the first layer although its element now sits on `fixed`, so
    // layerId and element disagree on purpose.
    i->layerId = layer->id;
    SetDepth(i, 105);
    Runner_ApplyDepthChanges();
    EXPECT_EQ(layer->depth, 100);
    EXPECT_EQ(i->layerId, layer->id);
    // Layers are listed by rising depth, so the one still at 100 comes before the one at 300.
    EXPECT_EQ(LayerIds(room), (std::vector<int32_t>{layer->id, fixed->id}));
}

// The pass skips an instance without the on-layer flag. It does not make a layer at 60 for it,
// even though the change was queued.
TEST_F(InstanceLayersTest, AnInstanceOnNoLayerIsLeftAloneByTheDepthPass) {
    CInstance* i = Make(5);
    Layer_RemoveInstance(room, i);
    SetDepth(i, 60);
    Runner_ApplyDepthChanges();
    EXPECT_FALSE(i->instanceFlags & kInstanceOnLayer);
    EXPECT_EQ(room->layers.count, 0);
}

// ---------------------------------------------------------------------------
// Console texts

TEST_F(InstanceLayersTest, AddingAnInstanceWhoseElementIsBoundWritesTheAddedTwiceLine) {
    CInstance* i = Make(3);
    RoomLayer* layer = LayerOf(i);
    i->instanceFlags &= ~kInstanceOnLayer;  // the flag lost, the element still bound
    // The bound element alone is enough to refuse the add: one line is written and no second
    // element appears.
    Layer_AddInstanceToLayer(room, layer, i);
    EXPECT_EQ(debug.lines, std::vector<std::string>{"Attempting to add instance " + std::to_string(i->id) +
                                                    " multiple times to a layer\n"});
    EXPECT_EQ(layer->elements.count, 1);
    // Makes the flag agree with the bound element again before the fixture is torn down.
    i->instanceFlags |= kInstanceOnLayer;
}

TEST_F(InstanceLayersTest, RemovingFromALayerThatDoesNotHoldTheElementWritesTheIntegrityLine) {
    CInstance* i = Make(3);
    RoomLayer* holder = LayerOf(i);
    RoomLayer* other = Layer_Create(room, 9, nullptr);
    // The instance sits on `holder`, so asking for its removal from `other` writes the line and
    // changes nothing: the element and the flag both stay.
    Layer_RemoveInstanceElement(room, other, i);
    EXPECT_EQ(debug.lines, std::vector<std::string>{"Layer system integrity compromised, instance " +
                                                    std::to_string(i->id) + " not on layer " +
                                                    std::to_string(other->id) + "\n"});
    EXPECT_EQ(holder->elements.count, 1);
    EXPECT_TRUE(i->instanceFlags & kInstanceOnLayer);

    debug.lines.clear();
    // Removal by id reaches the same check and writes one line as well, whereas the id -1 below is
    // ignored silently.
    Room_RemoveInstanceIdFromLayer(room, other, i->id);
    EXPECT_EQ(debug.lines.size(), 1u);
    Room_RemoveInstanceIdFromLayer(room, other, -1);  // nothing
    EXPECT_EQ(debug.lines.size(), 1u);
}

TEST_F(InstanceLayersTest, AnInstanceIdIsTakenOffALayerOfARoomThatIsNotRunning) {
    RoomLayer* layer = Layer_CreateDynamic(room, 0);
    // No instance with this id was created. The lookup and the removal work from the id recorded
    // in the element alone.
    Record(layer, 123456);
    EXPECT_EQ(Room_FindInstanceLayerId(room, 123456), layer->id);
    Room_RemoveInstanceIdFromLayer(room, layer, 123456);
    EXPECT_EQ(Room_FindInstanceLayerId(room, 123456), -1);
    EXPECT_EQ(Room_FindLayerById(room, layer->id), nullptr);  // dynamic and empty
}

// ---------------------------------------------------------------------------
// Element reuse and binding

TEST_F(InstanceLayersTest, AReusedElementFollowsTheInstanceToTheLayerNamedAndNeverOutlivesIt) {
    RoomLayer* recorded = Layer_Create(room, 10, "recorded");
    RoomLayer* named = Layer_Create(room, 20, "named");
    SpriteElement* sprite = SpriteElement_Alloc();
    Layer_AddElement(room, recorded, sprite, true);
    CInstance* i = Loose();
    // Recorded on one layer while the add below names another, so the test can tell whether the
    // existing element is moved or a second one is made.
    InstanceElement* e = Record(recorded, i->id);

    // The element is found through the instance's id, bound, and moved to the layer named in the
    // call. The instance takes that layer's depth, and the sprite left behind is not disturbed.
    Layer_AddInstanceToLayer(room, named, i);
    EXPECT_EQ(e->instance, i);
    EXPECT_EQ(e->layer, named);
    EXPECT_EQ(i->layerId, named->id);
    EXPECT_EQ(i->depth, 20.0f);
    EXPECT_EQ(ElementIds(recorded), std::vector<int32_t>{sprite->id});
    EXPECT_EQ(Room_FindInstanceLayerId(room, i->id), named->id);

    // Destroying and purging the instance takes its element off cleanly: no
    // integrity line, and no element left bound to the freed instance.
    Command_DestroyInstance(i);
    Room_PurgeDestroyed(room);
    EXPECT_TRUE(debug.lines.empty());
    EXPECT_EQ(named->elements.count, 0);
    Layer_SortDeactivatedToEnd(recorded);  // walks the instance elements left
    Layer_SortDeactivatedToEnd(named);
    ExpectLayersSound(room);
}

TEST_F(InstanceLayersTest, AReusedElementOfADeactivatedInstanceGoesToTheEndOfItsLayer) {
    RoomLayer* layer = Layer_Create(room, 10, nullptr);
    CInstance* i = Loose();
    InstanceElement* e = Record(layer, i->id);
    SpriteElement* s = SpriteElement_Alloc();
    // A sprite goes behind the active instances but ahead of other instance elements. The recorded
    // element has no instance bound yet, so it counts among the others and ends up last.
    Layer_AddElement(room, layer, s, true);
    EXPECT_EQ(ElementIds(layer), (std::vector<int32_t>{s->id, e->id}));  // unbound: not an active instance
    // True means deactivated here, so the add below binds the element but leaves it at the end.
    i->SetActivationFlag(true);
    Layer_AddInstanceToLayer(room, layer, i);
    EXPECT_EQ(ElementIds(layer), (std::vector<int32_t>{s->id, e->id}));
    i->SetActivationFlag(false);
    // Clearing the flag does not reorder the list by itself. This call moves the element to the
    // front, where active instances stand.
    Layer_UpdateInstanceActivation(room, i);
    EXPECT_EQ(ElementIds(layer), (std::vector<int32_t>{e->id, s->id}));
}

TEST_F(InstanceLayersTest, BindingASecondElementDropsTheFirstAndTheMapNamesTheBoundOne) {
    RoomLayer* second = Layer_Create(room, 20, "second");
    RoomLayer* first = Layer_Create(room, 10, "first");
    CInstance* i = Loose();
    InstanceElement* later = Record(second, i->id);
    InstanceElement* earlier = Record(first, i->id);  // the map now names this one
    // Kept as a number because the element is gone after the second build and can then only be
    // looked up by id.
    const int32_t earlierId = earlier->id;
    Layer_BuildElement(room, first, earlier);
    ASSERT_EQ(i->layerId, first->id);

    // The instance is already bound to the element on `first`. Building this one removes that
    // element, points the instance at `second` and makes the map name the element that is now
    // bound.
    Layer_BuildElement(room, second, later);
    EXPECT_EQ(later->instance, i);
    EXPECT_EQ(i->layerId, second->id);
    EXPECT_EQ(first->elements.count, 0);
    EXPECT_EQ(Room_FindElementById(room, earlierId), nullptr);
    EXPECT_EQ(room->instanceElementMap.Find(i->id), later);
    EXPECT_EQ(Room_FindInstanceLayerId(room, i->id), second->id);

    // Leaving works through the bound element; nothing is left behind.
    Layer_RemoveInstance(room, i);
    EXPECT_TRUE(debug.lines.empty());
    EXPECT_FALSE(i->instanceFlags & kInstanceOnLayer);
    EXPECT_EQ(second->elements.count, 0);
    EXPECT_EQ(room->instanceElementMap.Count(), 0);
    EXPECT_EQ(room->elementMap.Count(), 0);
}

// With no instance to bind, the element stays on its layer with built at 0 and a null instance; it
// is not marked as done.
TEST_F(InstanceLayersTest, AnElementForAMissingInstanceStaysUnbuilt) {
    RoomLayer* layer = Layer_Create(room, 0, nullptr);
    InstanceElement* e = Record(layer, 987654);
    Layer_BuildElement(room, layer, e);
    EXPECT_EQ(e->built, 0);
    EXPECT_EQ(e->instance, nullptr);
}

// ---------------------------------------------------------------------------
// Activation

TEST_F(InstanceLayersTest, DeactivatingALayerSendsItsInstancesToTheEndAndActivatingBringsThemToTheFront) {
    RoomLayer* layer = Layer_Create(room, 0, nullptr);
    CInstance* a = Make(0);
    CInstance* b = Make(0);
    // Moves both from the dynamic layer at 0 to the fixed one. Active instances are added at the
    // front, so adding a and then b gives b, a.
    for (CInstance* i : {a, b}) {
        Layer_RemoveInstance(room, i);
        Layer_AddInstanceToLayer(room, layer, i);
    }
    SpriteElement* s = SpriteElement_Alloc();
    Layer_AddElement(room, layer, s, true);
    const int32_t ea = ElementOf(a)->id;
    const int32_t eb = ElementOf(b)->id;
    ASSERT_EQ(ElementIds(layer), (std::vector<int32_t>{eb, ea, s->id}));

    // This only sets the flags. The elements keep their places until Room_ApplyActivation runs,
    // which is why the order is checked both before and after it.
    Layer_DeactivateInstances(layer);
    EXPECT_TRUE(a->IsDeactivated());
    EXPECT_TRUE(b->IsDeactivated());
    EXPECT_EQ(ElementIds(layer), (std::vector<int32_t>{eb, ea, s->id}));  // moved when the room applies it
    Room_ApplyActivation(room);
    // Appended in the order the room moves them: its list order.
    EXPECT_EQ(ElementIds(layer), (std::vector<int32_t>{s->id, ea, eb}));
    EXPECT_EQ(InactiveIds(room).size(), 2u);

    Layer_ActivateInstances(layer);
    EXPECT_FALSE(a->IsDeactivated());
    EXPECT_FALSE(b->IsDeactivated());
    EXPECT_TRUE(ActivatedList.Contains(a));
    Room_ApplyActivation(room);
    // Only the sprite's place is checked: with three elements, the sprite in the last one means
    // both instances are back in front of it, in either order.
    EXPECT_EQ(ElementIds(layer)[2], s->id);
    EXPECT_EQ(ActiveIds(room).size(), 2u);
    ExpectListSound(layer);
}

// Both walks rely on active instances standing in front and deactivated ones at the back, and they
// stop at the first that is already in the wanted state. Setting b's flag without reordering
// breaks that arrangement and makes the early stop visible.
TEST_F(InstanceLayersTest, DeactivationStopsAtTheFirstInstanceThatIsAlreadyDeactivated) {
    RoomLayer* layer = Layer_Create(room, 0, nullptr);
    CInstance* a = Make(0);
    CInstance* b = Make(0);
    CInstance* c = Make(0);
    for (CInstance* i : {a, b, c}) {
        Layer_RemoveInstance(room, i);
        Layer_AddInstanceToLayer(room, layer, i);
    }
    // Order c, b, a; b deactivated: the walk from the front stops there.
    b->SetActivationFlag(true);
    Layer_DeactivateInstances(layer);
    EXPECT_TRUE(c->IsDeactivated());
    EXPECT_FALSE(a->IsDeactivated());
    // From the back: a is active, so nothing is activated.
    Layer_ActivateInstances(layer);
    EXPECT_TRUE(b->IsDeactivated());
    EXPECT_TRUE(c->IsDeactivated());
    // Room_ApplyActivation never ran here, so the flags are put back by hand before the fixture is
    // torn down.
    b->SetActivationFlag(false);
    c->SetActivationFlag(false);
}

TEST_F(InstanceLayersTest, SortingDeactivatedToTheEndReversesTheirOrder) {
    RoomLayer* layer = Layer_Create(room, 0, nullptr);
    std::vector<CInstance*> is;
    for (int n = 0; n < 4; ++n) {
        CInstance* i = Make(0);
        Layer_RemoveInstance(room, i);
        Layer_AddInstanceToLayer(room, layer, i);
        is.push_back(i);
    }
    // List: 3, 2, 1, 0. Deactivate 3 and 1.
    is[3]->SetActivationFlag(true);
    is[1]->SetActivationFlag(true);
    // The result matches a walk from the back that appends each deactivated element: 3, 2, 1, 0
    // becomes 3, 2, 0, 1 when 1 is moved, and then 2, 0, 1, 3 when 3 is moved. The active ones
    // keep their order.
    Layer_SortDeactivatedToEnd(layer);
    EXPECT_EQ(ElementIds(layer), (std::vector<int32_t>{ElementOf(is[2])->id, ElementOf(is[0])->id,
                                                       ElementOf(is[1])->id, ElementOf(is[3])->id}));
    ExpectListSound(layer);
    is[3]->SetActivationFlag(false);
    is[1]->SetActivationFlag(false);
}

// ---------------------------------------------------------------------------
// Room build and release

TEST_F(InstanceLayersTest, BuildingTheRoomBindsRecordedElementsAndPutsTheRestOnDynamicLayers) {
    RoomLayer* placed = Layer_Create(room, 30, "placed");
    // The first of three kinds of instance the build has to handle: one with a recorded but
    // unbound element, one with no element at all, and a deactivated one whose element was
    // released.
    CInstance* recorded = Loose(30);
    InstanceElement* e = Record(placed, recorded->id);
    CInstance* loose = Loose();
    loose->depth = 77.5f;
    CInstance* sleeper = Loose(30);
    Layer_AddInstanceToLayer(room, placed, sleeper);
    // The flag and the reordering come before the release, so the element already stands at the
    // back when the build binds it again.
    sleeper->SetActivationFlag(true);
    Layer_UpdateInstanceActivation(room, sleeper);
    LayerElement_Release(ElementOf(sleeper));  // as a left room leaves it
    SpriteElement* s = SpriteElement_Alloc();
    Layer_AddElement(room, placed, s, false);

    Room_BuildLayers(room);
    EXPECT_EQ(e->instance, recorded);
    EXPECT_EQ(recorded->layerId, placed->id);
    EXPECT_EQ(s->built, 1);
    EXPECT_EQ(LayerOf(loose)->depth, 77);
    EXPECT_TRUE(LayerOf(loose)->dynamic);
    // Binding a deactivated instance again must not bring it to the front; its element is still
    // the last on the layer.
    EXPECT_EQ(placed->elements.last, ElementOf(sleeper));
    EXPECT_EQ(ElementOf(sleeper)->instance, sleeper);

    // Release undoes the binding, not the record: the instance loses its flag and layerId, but the
    // element keeps the id and its place, so the layer can still be found from the instance id.
    Room_ReleaseLayers(room);
    EXPECT_EQ(e->instance, nullptr);
    EXPECT_EQ(e->built, 0);
    EXPECT_EQ(s->built, 0);
    EXPECT_FALSE(recorded->instanceFlags & kInstanceOnLayer);
    EXPECT_EQ(recorded->layerId, -1);
    EXPECT_EQ(Room_FindInstanceLayerId(room, recorded->id), placed->id);  // the layers stay
    sleeper->SetActivationFlag(false);
}

TEST_F(InstanceLayersTest, WithoutLayeredRoomsInstancesStayOffLayers) {
    // Turned off before `Make`, which would otherwise put the instance on a dynamic layer straight
    // away.
    Version2Mode = 0;
    CInstance* i = Make(5);
    EXPECT_FALSE(i->instanceFlags & kInstanceOnLayer);
    EXPECT_EQ(room->layers.count, 0);
    // The build has to respect the mode as well: an instance that is on no layer gets no dynamic
    // layer here.
    Room_BuildLayers(room);
    EXPECT_EQ(room->layers.count, 0);
}

// ---------------------------------------------------------------------------
// The `layer` variable's room side and carried instances

TEST_F(InstanceLayersTest, TheLayerVariableSeesFixedLayersAndMovesTheInstance) {
    // Puts the room's functions behind the services used below; the call at the end takes them out
    // again so they do not stay installed after this test.
    Room_InstallVariableServices();
    VariableRoomServices& rooms = VariableServices_Rooms();
    RoomLayer* fixed = Layer_Create(room, 40, "fixed");
    CInstance* i = Make(5);
    RoomLayerInfo info;
    ASSERT_TRUE(rooms.FindLayer(i->layerId, info));
    EXPECT_TRUE(info.dynamic);  // reads as -1
    // A write: off the old layer, then onto the new one with its depth.
    rooms.LayerRemoveInstance(i);
    i->layerId = fixed->id;
    ASSERT_TRUE(rooms.FindLayer(fixed->id, info));
    EXPECT_FALSE(info.dynamic);
    EXPECT_EQ(info.depth, 40);
    rooms.LayerAddInstance(fixed->id, i);
    EXPECT_EQ(i->layerId, fixed->id);
    EXPECT_EQ(i->depth, 40.0f);
    EXPECT_EQ(room->layers.count, 1);  // the dynamic layer went
    Room_RemoveVariableServices();
}

TEST_F(InstanceLayersTest, ACarriedInstanceGoesOnTheLayerOfItsNameMadeWhenMissing) {
    // Built by hand instead of with `Make`, so that it arrives with the layer state of another
    // room: a layerId unknown here and the on-layer flag set without any element in this room.
    CInstance* i = new CInstance(0.0f, 0.0f, Instance_NextId(), 0, true);
    i->depth = 15.0f;
    i->layerId = 4242;  // of the room it came from
    i->instanceFlags |= kInstanceOnLayer;
    Room_InsertInstance(room, i);
    // The stale id and flag must not stop the placement. No layer has the name yet, so a fixed one
    // is made at the instance's depth, 15. Lookup ignores case, as "hud" finds it, while the
    // stored name stays "HUD".
    layerServices.PlaceCarriedInstance(room, i, "HUD");
    RoomLayer* hud = Room_FindLayerByName(room, "hud");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->depth, 15);
    EXPECT_FALSE(hud->dynamic);
    EXPECT_EQ(i->layerId, hud->id);
    EXPECT_STREQ(layerServices.InstanceLayerName(room, i), "HUD");

    // Without a name the instance goes to a dynamic layer, for which the name lookup gives null.
    // The named layer is fixed, so it remains even though it is now empty.
    layerServices.PlaceCarriedInstance(room, i, nullptr);
    EXPECT_TRUE(LayerOf(i)->dynamic);
    EXPECT_EQ(layerServices.InstanceLayerName(room, i), nullptr);
    EXPECT_EQ(hud->elements.count, 0);
    ExpectLayersSound(room);
}

}  // namespace test_layers_instances
