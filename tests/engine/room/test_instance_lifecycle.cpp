// Instance creation with its Pre-Create and Create events, the two-phase
// destruction, change of object, sprites, and the purge with its rebuild of
// the spatial index above 250 destructions.
#include "tests/engine/room/LifecycleTestSupport.h"

namespace instance_lifecycle {

using namespace roomtest;

// Drives the instance commands and room functions against a fake object table, sprite set, layer
// list and event recorder, then checks what they leave behind. The tests follow an instance from
// creation through change or destruction to the purge, comparing recorded events with the room's
// lists, the id lookup, the global counters and, in the purge tests, the spatial index. Destroying
// marks an instance and counts it as pending; the lists and the lookup keep it until
// Room_PurgeDestroyed runs. Index contents are compared after SpatialIndex_RefreshMoved, because
// new instances and the survivors of a big purge wait for that call.
class InstanceLifecycleTest : public RoomTest {};

// ---------------------------------------------------------------------------
// Creation

TEST_F(InstanceLifecycleTest, CreateAtDepthRunsPreCreateThenCreateAndFlagsCreatedAfterwards) {
    // The object's own depth is 50, so the 7 expected below can only come from the command's
    // argument.
    objects.Add(3, 50);
    // The counter holds the last id given out, not the next one: from 100200 the new instance gets
    // 100201, and the counter then reads 100201 as well.
    InstanceIdCounter = 100200;
    std::vector<bool> createdFlagDuring;
    // Samples the flag while the events run. Looking at it only after the command returns could
    // not tell a flag set before the events from one set after them.
    events.onEvent = [&](CInstance* self, int32_t, int32_t) {
        createdFlagDuring.push_back((self->instanceFlags & kInstanceCreated) != 0);
    };
    CInstance* inst = Command_CreateInstanceDepth(3, 10.0f, 20.0f, 7);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->id, 100201);
    EXPECT_EQ(InstanceIdCounter, 100201);
    EXPECT_EQ(inst->depth, 7.0f);
    EXPECT_EQ(inst->x, 10.0f);
    // Self and other are both the new instance in the two creation events.
    EXPECT_EQ(events.calls, (std::vector<EventCall>{{100201, 100201, kEventPreCreate, 0}, {100201, 100201, kEventCreate, 0}}));
    EXPECT_EQ(createdFlagDuring, (std::vector<bool>{false, false}));
    EXPECT_TRUE(inst->instanceFlags & kInstanceCreated);
    EXPECT_EQ(InstanceHash::Find(inst->id), inst);
    EXPECT_EQ(objects.Own(3), std::vector<CInstance*>{inst});
    EXPECT_EQ(services.log.back(), "by depth: 100201");
}

// The list runs from the lowest depth to the highest, and equal depths keep creation order. Depths
// 10, -10, 10 therefore give b, a, c: b goes ahead of a, while c lands behind a.
TEST_F(InstanceLifecycleTest, CreateTakesTheObjectsDepthAndKeepsTheListInDepthOrder) {
    objects.Add(0, 10);
    objects.Add(1, -10);
    CInstance* a = Command_CreateInstance(0, 0, 0);
    CInstance* b = Command_CreateInstance(1, 0, 0);
    CInstance* c = Command_CreateInstance(0, 0, 0);
    EXPECT_EQ(a->depth, 10.0f);
    EXPECT_EQ(b->depth, -10.0f);
    EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{b->id, a->id, c->id}));
}

TEST_F(InstanceLifecycleTest, CreationInsideACreateEventNests) {
    objects.Add(0);
    objects.Add(1);
    std::vector<std::string> order;
    events.onEvent = [&](CInstance* self, int32_t type, int32_t) {
        // PreCreate is skipped so that the order shows the Create events alone.
        if (type != kEventCreate) return;
        order.push_back("begin " + std::to_string(self->objectIndex));
        // Only object 0 creates another instance. Object 1 does not, which ends the nesting after
        // one level.
        if (self->objectIndex == 0) Command_CreateInstance(1, 0, 0);
        order.push_back("end " + std::to_string(self->objectIndex));
    };
    Command_CreateInstance(0, 0, 0);
    // The inner creation finishes its own Create event before the outer handler goes on; nothing
    // is queued for later.
    EXPECT_EQ(order, (std::vector<std::string>{"begin 0", "begin 1", "end 1", "end 0"}));
    EXPECT_EQ(room->activeInstances.count, 2);
}

TEST_F(InstanceLifecycleTest, EveryCreateCommandRefusesAMissingObject) {
    // The layer exists under both its id and its name, so the two layer commands can fail on
    // nothing but the missing object 9.
    services.layers.push_back(FakeLayer{4, "fg", 100});
    const std::function<CInstance*()> commands[] = {
        [] { return Command_CreateInstance(9, 0, 0); },
        [] { return Command_CreateInstanceDepth(9, 0, 0, 1); },
        [] { return Command_CreateInstanceLayer(9, 0, 0, 4); },
        [] { return Command_CreateInstanceLayer(9, 0, 0, "fg"); },
    };
    for (const auto& command : commands) {
        // Cleared for each command, so a message left by the previous one cannot satisfy the
        // check.
        console.lines.clear();
        Error_ResetState();
        EXPECT_EQ(command(), nullptr);
        EXPECT_TRUE(console.Contains("Creating instance for non-existing object: 9")) << ::testing::PrintToString(console.lines);
        EXPECT_EQ(PendingRoom, kPendingRoomNone);  // not fatal
    }
    EXPECT_EQ(room->activeInstances.count, 0);
    EXPECT_TRUE(events.calls.empty());
    // The object is checked before an id is taken. Since the counter holds the last id used, the
    // next successful creation would still get kFirstInstanceId.
    EXPECT_EQ(InstanceIdCounter, kFirstInstanceId - 1);  // no id spent
}

TEST_F(InstanceLifecycleTest, CreateOnALayerTakesItsDepthAndAMissingLayerIsReported) {
    objects.Add(0, 5);
    services.layers.push_back(FakeLayer{4, "fg", -300});
    CInstance* inst = Command_CreateInstanceLayer(0, 1, 2, 4);
    ASSERT_NE(inst, nullptr);
    // The layer's depth wins over the object's own depth of 5.
    EXPECT_EQ(inst->depth, -300.0f);
    EXPECT_EQ(inst->layerId, 4);
    CInstance* byName = Command_CreateInstanceLayer(0, 1, 2, "fg");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->layerId, 4);

    // The two lookups report in different places: a missing id writes one debug line and is not
    // fatal, a missing name writes to the console.
    EXPECT_EQ(Command_CreateInstanceLayer(0, 1, 2, 77), nullptr);
    EXPECT_EQ(g_debugLines, std::vector<std::string>{"Specified layer does not exist\n"});
    EXPECT_TRUE(g_fatalTexts.empty());

    EXPECT_EQ(Command_CreateInstanceLayer(0, 1, 2, "bg"), nullptr);
    ASSERT_FALSE(console.lines.empty());
    EXPECT_TRUE(console.Contains("instance_create_layer :: specified layer \"bg\" does not exist"));
    EXPECT_EQ(room->activeInstances.count, 2);
}

TEST_F(InstanceLifecycleTest, AChildOfAnIndexedObjectIsMarkedIndexedOnCreation) {
    ObjectDef& parent = objects.Add(0);
    // The last argument makes object 0 the parent. The references taken here are used after
    // further Add calls, so the object table must not move its entries.
    ObjectDef& child = objects.Add(1, 0, kObjectDefVisible, -1, 0);
    ObjectDef& plain = objects.Add(2);
    // Set after the child was defined but before an instance of it exists. The mark therefore has
    // to be worked out from the parent's flags at creation, not when the object is added.
    parent.flags |= kObjectCollisionEvents;
    Command_CreateInstance(1, 0, 0);
    Command_CreateInstance(2, 0, 0);
    EXPECT_TRUE(child.flags & kObjectIndexed);
    EXPECT_FALSE(plain.flags & kObjectIndexed);
    EXPECT_FALSE(parent.flags & kObjectIndexed);  // marked for events already
}

// The lifecycle observer: each instance made is told before its events run,
// each destruction before its Destroy event, once; neither the change of
// object nor the purge is either.
std::vector<std::string>* g_lifecycle = nullptr;
// Reaches the running test's log through g_lifecycle, as it has no captures of its own. With a
// null pointer it records nothing.
void NoteLifecycle(const CInstance* instance, InstanceChange change) {
    if (g_lifecycle)
        g_lifecycle->push_back(std::string(change == InstanceChange::kCreated ? "made" : "destroyed") + "@" +
                               std::to_string(instance->id));
}

TEST_F(InstanceLifecycleTest, TheLifecycleObserverHearsOfEachInstanceMadeAndDestroyedBeforeItsEvents) {
    objects.Add(0);
    objects.Add(1);
    services.layers.push_back(FakeLayer{4, "fg", 100});
    std::vector<std::string> log;
    // Event names go into the same log as the observer's notes, which is what makes their relative
    // order checkable.
    events.onEvent = [&log](CInstance* self, int32_t type, int32_t) {
        const char* name = type == kEventPreCreate  ? "precreate"
                           : type == kEventCreate   ? "create"
                           : type == kEventDestroy  ? "destroy"
                           : type == kEventCleanUp  ? "cleanup"
                                                    : "event";
        log.push_back(std::string(name) + "@" + std::to_string(self->id));
    };
    g_lifecycle = &log;
    Instance_SetLifecycleObserver(NoteLifecycle);
    // The events field says whether this way of making an instance runs PreCreate and Create.
    // Inserting through the room does not, yet the observer still hears of it.
    struct Maker {
        const char* name;
        std::function<CInstance*()> make;
        bool events;
    };
    const Maker makers[] = {
        {"create", [] { return Command_CreateInstance(0, 0, 0); }, true},
        {"create at depth", [] { return Command_CreateInstanceDepth(0, 0, 0, 3); }, true},
        {"create on a layer", [] { return Command_CreateInstanceLayer(0, 0, 0, 4); }, true},
        {"create on a named layer", [] { return Command_CreateInstanceLayer(0, 0, 0, "fg"); }, true},
        {"room insertion", [this] { return Room_AddInstance(room, 0, 0, 0); }, false},
    };
    std::vector<CInstance*> made;
    for (const Maker& m : makers) {
        SCOPED_TRACE(m.name);
        log.clear();
        CInstance* inst = m.make();
        ASSERT_NE(inst, nullptr);
        made.push_back(inst);
        const std::string id = std::to_string(inst->id);
        // The observer's note must be the first entry, ahead of PreCreate, even where no events
        // follow.
        std::vector<std::string> expected = {"made@" + id};
        if (m.events) expected.insert(expected.end(), {"precreate@" + id, "create@" + id});
        EXPECT_EQ(log, expected);
    }
    log.clear();
    EXPECT_EQ(Command_CreateInstance(9, 0, 0), nullptr);  // no such object: nothing made
    // Changed with events off, so an entry in the log could only come from the observer.
    Command_ChangeInstance(made[0], 1, false);
    EXPECT_TRUE(log.empty());

    CInstance* inst = made[1];
    const std::string id = std::to_string(inst->id);
    // Four calls, one set of entries: the second destroy finds the instance already destroyed, the
    // purge tells the observer nothing, and removing made[2] directly counts neither as a
    // destruction nor as a reason to run CleanUp.
    Command_DestroyInstance(inst);
    Command_DestroyInstance(inst);
    Room_PurgeDestroyed(room);
    Room_RemoveInstance(room, made[2]);
    // The log is local while the observer and the pointer are global, so both are unhooked here,
    // before the vector goes out of scope.
    Instance_SetLifecycleObserver(nullptr);
    g_lifecycle = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"destroyed@" + id, "destroy@" + id, "cleanup@" + id}));
}

// ---------------------------------------------------------------------------
// Destruction

TEST_F(InstanceLifecycleTest, DestroyRunsDestroyAndCleanUpOnceAndCountsOnce) {
    objects.Add(0);
    CInstance* inst = Command_CreateInstance(0, 0, 0);
    events.calls.clear();
    // The first call does the work and the second must return early. Otherwise the events would
    // run twice and the pending count would reach 2 for one instance.
    Command_DestroyInstance(inst);
    Command_DestroyInstance(inst);
    EXPECT_EQ(events.calls, (std::vector<EventCall>{{inst->id, inst->id, kEventDestroy, 0},
                                                    {inst->id, inst->id, kEventCleanUp, 0}}));
    EXPECT_EQ(PendingDestroyedCount, 1);
    EXPECT_TRUE(inst->instanceFlags & kInstanceMarkedForDestruction);
    EXPECT_TRUE(inst->instanceFlags & kInstanceDestroying);
}

TEST_F(InstanceLifecycleTest, ADestroyEventThatDestroysItsOwnInstanceAgainChangesNothing) {
    objects.Add(0);
    CInstance* inst = Command_CreateInstance(0, 0, 0);
    events.calls.clear();
    // Calls back into the destruction from inside both of its events. The instance must be flagged
    // before the first event runs, or this handler would recurse without end.
    events.onEvent = [](CInstance* self, int32_t type, int32_t) {
        if (type == kEventDestroy || type == kEventCleanUp) Command_DestroyInstance(self);
    };
    Command_DestroyInstance(inst);
    EXPECT_EQ(events.Selves(kEventDestroy).size(), 1u);
    EXPECT_EQ(events.Selves(kEventCleanUp).size(), 1u);
    EXPECT_EQ(PendingDestroyedCount, 1);
}

TEST_F(InstanceLifecycleTest, TheCallerMayLeaveTheDestroyEventOut) {
    objects.Add(0);
    CInstance* inst = Command_CreateInstance(0, 0, 0);
    events.calls.clear();
    // False drops the Destroy event only; CleanUp still runs.
    Command_DestroyInstance(inst, false);
    EXPECT_EQ(events.calls, (std::vector<EventCall>{{inst->id, inst->id, kEventCleanUp, 0}}));
}

TEST_F(InstanceLifecycleTest, DestroyRaisesTheChangedFlagOfTheSetTheInstanceIsIn) {
    objects.Add(0);
    // Each pass expects exactly one of the two flags: the active set's for a normal instance, the
    // deactivated set's for one with kInstanceDeactivated.
    for (bool deactivated : {false, true}) {
        SCOPED_TRACE(deactivated);
        CInstance* inst = Command_CreateInstance(0, 0, 0);
        if (deactivated) inst->instanceFlags |= kInstanceDeactivated;
        Room_ActivationChanged[0] = Room_ActivationChanged[1] = false;
        Command_DestroyInstance(inst);
        EXPECT_EQ(Room_ActivationChanged[kActiveSetChanged], !deactivated);
        EXPECT_EQ(Room_ActivationChanged[kDeactivatedSetChanged], deactivated);
        // The flag was set by hand, without moving the instance to the other list, so it is taken
        // off again before anything else acts on it.
        inst->instanceFlags &= ~kInstanceDeactivated;
    }
}

TEST_F(InstanceLifecycleTest, ADestroyedInstanceStaysFindableUntilThePurge) {
    objects.Add(0);
    CInstance* keep = Command_CreateInstance(0, 0, 0);
    CInstance* gone = Command_CreateInstance(0, 0, 0);
    // Copied now because the instance must not be read through its pointer after the purge.
    const int32_t goneId = gone->id;
    // Puts a second reference to the instance in a global list. The purge has to drop it too, or
    // the list would keep a pointer to an instance that has left the room.
    DepthChangeList.Add(gone);
    Command_DestroyInstance(gone);
    // Destruction only marks: the lookup still finds the instance, and the room still counts 2.
    EXPECT_EQ(InstanceHash::Find(goneId), gone);
    EXPECT_EQ(room->activeInstances.count, 2);

    Room_PurgeDestroyed(room);
    EXPECT_EQ(InstanceHash::Find(goneId), nullptr);
    EXPECT_EQ(ActiveIds(room), std::vector<int32_t>{keep->id});
    EXPECT_EQ(objects.Own(0), std::vector<CInstance*>{keep});
    EXPECT_EQ(DepthChangeList.count, 0);
    EXPECT_EQ(PendingDestroyedCount, 0);
    EXPECT_EQ(services.log.back(), "off layer: " + std::to_string(goneId));
}

TEST_F(InstanceLifecycleTest, PositionDestroyTakesTheInstancesUnderThePoint) {
    sprites.Add(0, 16, 16);
    objects.Add(0, 0, kObjectDefVisible, 0);
    CInstance* hit = Command_CreateInstance(0, 0, 0);
    CInstance* edge = Command_CreateInstance(0, 10, 10);
    CInstance* miss = Command_CreateInstance(0, 100, 100);
    events.calls.clear();
    // Sprites reach 16 to the right and down from the position, so hit covers 0 to 16 and edge 10
    // to 26. The point (12, 12) lies in both, and they are destroyed in creation order.
    Command_PositionDestroy(12.0f, 12.0f);
    EXPECT_EQ(events.Selves(kEventDestroy), (std::vector<int32_t>{hit->id, edge->id}));
    EXPECT_FALSE(miss->instanceFlags & kInstanceMarkedForDestruction);
    EXPECT_EQ(PendingDestroyedCount, 2);
}

// ---------------------------------------------------------------------------
// The purge and the spatial index

class PurgeThresholdTest : public InstanceLifecycleTest, public ::testing::WithParamInterface<int32_t> {};

// Makes three instances more than it destroys, then checks that those three, the last ones made,
// are what the index holds after the purge.
TEST_P(PurgeThresholdTest, TheIndexHoldsExactlyTheSurvivors) {
    const int32_t destroyed = GetParam();
    // Switched on before the reset, so the index starts afresh with fast collision in force.
    FastCollision = true;
    SpatialIndex_Reset();
    sprites.Add(0, 8, 8);
    objects.Add(0, 0, kObjectDefVisible | kObjectDefSolid, 0);
    std::vector<CInstance*> all;
    for (int32_t i = 0; i < destroyed + 3; ++i) all.push_back(Command_CreateInstance(0, float(i * 10), 0));
    // New instances enter the tree here. The count is asserted before anything is destroyed, so
    // the final 3 is known to come from a full tree and not from one that was never filled.
    SpatialIndex_RefreshMoved();
    ASSERT_EQ(SpatialIndex_Tree()->Count(), destroyed + 3);
    for (int32_t i = 0; i < destroyed; ++i) Command_DestroyInstance(all[size_t(i)]);
    EXPECT_EQ(PendingDestroyedCount, destroyed);

    Room_PurgeDestroyed(room);
    EXPECT_EQ(room->activeInstances.count, 3);
    ASSERT_NE(SpatialIndex_Tree(), nullptr);
    // Above 250 destructions the purge leaves the survivors marked as moved, and this call deals
    // with them before they are counted.
    SpatialIndex_RefreshMoved();
    // Either way the tree ends holding exactly the survivors.
    EXPECT_EQ(SpatialIndex_Tree()->Count(), 3);
    for (size_t i = size_t(destroyed); i < all.size(); ++i) EXPECT_TRUE(all[i]->instanceFlags & kInstanceInSpatialIndex);
}
// 250 and 251 sit on the two sides of the threshold: 250 still takes the small path, 251 is the
// first to take the big one. 1 and 400 lie well inside each range.
INSTANTIATE_TEST_SUITE_P(Counts, PurgeThresholdTest, ::testing::Values(1, 250, 251, 400));

TEST_F(InstanceLifecycleTest, TheBigPurgeMarksTheSurvivorsMovedAndTheSmallOneDoesNot) {
    FastCollision = true;
    SpatialIndex_Reset();
    sprites.Add(0, 8, 8);
    objects.Add(0, 0, kObjectDefVisible | kObjectDefSolid, 0);
    for (int32_t destroyed : {250, 251}) {
        SCOPED_TRACE(destroyed);
        std::vector<CInstance*> made;
        // The bound is inclusive, so one instance more than will be destroyed is made: 251 in the
        // first pass, 252 in the second. The last one is the survivor.
        for (int32_t i = 0; i <= destroyed; ++i) made.push_back(Command_CreateInstance(0, 0, 0));
        // Clears the moved marks that come with creation. Without it the survivor would count as
        // moved after the small purge as well.
        SpatialIndex_RefreshMoved();
        for (int32_t i = 0; i < destroyed; ++i) Command_DestroyInstance(made[size_t(i)]);
        Room_PurgeDestroyed(room);
        // 250 gives false and 251 gives true, so the comparison is strict.
        EXPECT_EQ(SpatialIndex_IsMoved(made.back()), destroyed > 250);
        // Removes the survivor too, so the next pass starts with an empty room and a pending count
        // that holds only its own destructions.
        Command_DestroyInstance(made.back());
        Room_PurgeDestroyed(room);
        EXPECT_EQ(room->activeInstances.count, 0);
    }
}

TEST_F(InstanceLifecycleTest, RemovingAnInstanceFindsTheListThatReallyHoldsIt) {
    objects.Add(0);
    CInstance* a = Room_AddInstance(room, 0, 0, 0);
    CInstance* b = Room_AddInstance(room, 0, 0, 0);
    CInstance* c = Room_AddInstance(room, 0, 0, 0);
    // Deactivated this frame: the flag is set, the move to the other list not yet made.
    b->SetActivationFlag(true);
    // The flag says deactivated, but b is still linked in the active list. Going by the flag would
    // search the wrong list, so the counts of both lists are checked.
    Room_RemoveInstance(room, b);
    EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{a->id, c->id}));
    EXPECT_EQ(room->activeInstances.count, 2);
    EXPECT_EQ(room->inactiveInstances.count, 0);

    c->SetActivationFlag(true);
    // Carries out the pending move, so c is now really in the inactive list and is unlinked from
    // there.
    Room_ApplyActivation(room);
    Room_UnlinkInstance(room, c);
    EXPECT_EQ(room->inactiveInstances.count, 0);
    // An unlinked instance must not keep pointing at its former neighbours.
    EXPECT_EQ(c->next, nullptr);
    delete c;  // unlinked, so it is the test's
}

TEST_F(InstanceLifecycleTest, InsertLinksAnInstanceMadeElsewhere) {
    objects.Add(0, 4);
    // Built with its id already chosen, 100777, rather than one drawn from the counter. Unlike the
    // unlinked instance in the test above, it is not deleted here, since the room holds it once
    // inserted.
    CInstance* copy = new CInstance(3, 4, 100777, 0, true);
    Room_InsertInstance(room, copy);
    EXPECT_EQ(ActiveIds(room), std::vector<int32_t>{100777});
    EXPECT_EQ(InstanceHash::Find(100777), copy);
    // Inserting links the instance and makes it findable, but runs no creation events.
    EXPECT_TRUE(events.calls.empty());
}

// ---------------------------------------------------------------------------
// Change of object and sprite

TEST_F(InstanceLifecycleTest, ChangeRunsTheEventsAroundTheChangeOfObject) {
    objects.Add(0);
    objects.Add(1, 20);
    CInstance* inst = Command_CreateInstance(0, 0, 0);
    events.calls.clear();
    std::vector<int32_t> objectDuring;
    // Records which object the instance has during each event: Destroy and CleanUp still see 0,
    // PreCreate and Create already see 1. The switch therefore falls between the two pairs.
    events.onEvent = [&](CInstance* self, int32_t, int32_t) { objectDuring.push_back(self->objectIndex); };
    Command_ChangeInstance(inst, 1, true);
    EXPECT_EQ(events.calls, (std::vector<EventCall>{{inst->id, inst->id, kEventDestroy, 0},
                                                    {inst->id, inst->id, kEventCleanUp, 0},
                                                    {inst->id, inst->id, kEventPreCreate, 0},
                                                    {inst->id, inst->id, kEventCreate, 0}}));
    EXPECT_EQ(objectDuring, (std::vector<int32_t>{0, 0, 1, 1}));
    EXPECT_EQ(inst->objectIndex, 1);
    // The same instance lives on. Running its Destroy event here must not mark it, or the next
    // purge would take it away.
    EXPECT_FALSE(inst->instanceFlags & kInstanceMarkedForDestruction);
}

TEST_F(InstanceLifecycleTest, ChangeWithoutEventsOrToTheSameObjectRunsNothing) {
    objects.Add(0);
    objects.Add(1);
    CInstance* inst = Command_CreateInstance(0, 0, 0);
    events.calls.clear();
    // Events are asked for, but the object is the same, so the command does nothing at all.
    Command_ChangeInstance(inst, 0, true);
    EXPECT_TRUE(events.calls.empty());
    EXPECT_EQ(inst->objectIndex, 0);
    Command_ChangeInstance(inst, 1, false);
    EXPECT_TRUE(events.calls.empty());
    EXPECT_EQ(inst->objectIndex, 1);
}

TEST_F(InstanceLifecycleTest, ChangeIntoAMissingObjectIsReported) {
    objects.Add(0);
    CInstance* inst = Command_CreateInstance(0, 0, 0);
    // The target is checked before anything changes, so the instance keeps object 0.
    Command_ChangeInstance(inst, 42, true);
    EXPECT_TRUE(console.Contains("Asking to change into non-existing object: 42"));
    EXPECT_EQ(inst->objectIndex, 0);
    console.lines.clear();
    // A different number, 43, tells this message apart from the one above.
    Command_PositionChange(0, 0, 43, true);
    EXPECT_TRUE(console.Contains("Asking to change into non-existing object: 43"));
}

TEST_F(InstanceLifecycleTest, PositionChangeChangesTheInstancesUnderThePoint) {
    sprites.Add(0, 16, 16);
    objects.Add(0, 0, kObjectDefVisible, 0);
    objects.Add(1, 0, kObjectDefVisible, 0);
    CInstance* hit = Command_CreateInstance(0, 0, 0);
    CInstance* miss = Command_CreateInstance(0, 50, 0);
    // With 16-wide sprites, hit covers x from 0 to 16 and miss starts at 50, so the point (4, 4)
    // reaches the first alone.
    Command_PositionChange(4, 4, 1, false);
    EXPECT_EQ(hit->objectIndex, 1);
    EXPECT_EQ(miss->objectIndex, 0);
}

TEST_F(InstanceLifecycleTest, SetSpriteNeedsAnExistingSprite) {
    sprites.Add(2, 4, 4);
    objects.Add(0);
    CInstance* inst = Command_CreateInstance(0, 0, 0);
    // Sprite 5 was never added. The refused call leaves the index at -1, the value of an instance
    // whose object has no sprite.
    Command_SetSprite(inst, 5);
    EXPECT_TRUE(console.Contains("Setting instance to non-existing sprite: 5"));
    EXPECT_EQ(inst->sprite_index, -1);
    Command_SetSprite(inst, 2);
    EXPECT_EQ(inst->sprite_index, 2);
}

}  // namespace instance_lifecycle
