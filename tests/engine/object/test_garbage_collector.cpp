// The generational collector with the collector switched on: write barrier,
// remembered sets, marking, sweep, promotion, compaction, "dispose", the
// scheduler, the worker hand-over, full marks, reset and shut-down.
#include <atomic>
#include <string>

#include "tests/engine/object/ObjectTestSupport.h"

namespace garbage_collector {

using objtest::CollectorTest;
using objtest::g_disposeCalls;
using objtest::g_onDispose;
using objtest::g_roomObjects;
using objtest::InPool;
using objtest::Tracked;

// Drives the collector directly and reads the outcome from the object table, the free pool, the
// remembered sets and the records kept per generation. A typical test builds a small object graph,
// makes part of it reachable through g_roomObjects or the global object, collects one generation
// under a frame number and checks which entries remain. The fixture supplies the fake room and
// "dispose" hooks those collections call. Its tear-down expects an empty table, so a test must
// delete the instances it makes and undo any damage it does to an entry.
class GarbageCollectorTest : public CollectorTest {};

// ---------------------------------------------------------------------------
// Switched off

TEST_F(GarbageCollectorTest, CollectorOffDoesNothingButTrackObjects) {
    GC_SetEnabled(false);
    ZNObjectBase* a = NewObject();
    ZNObjectBase* b = NewObject();
    EXPECT_EQ(GC_TableEntry(a->gcIndex), a);
    // Generation 2 storing generation 0 is a pair the barrier records when the collector is on, so
    // the empty sets below show that the switch stops it.
    a->generation = 2;

    // The push hands its argument back even when off, but nothing is stacked, so there is no
    // current owner.
    EXPECT_EQ(GC_PushOwner(a), a);
    EXPECT_EQ(GC_Owner(), nullptr);
    GC_WriteBarrierStore(a, b);
    for (int h = 0; h < 4; ++h) EXPECT_EQ(GC_Generation(h)->rememberedSet.Count(), 0);
    GC_FrameUpdate();
    EXPECT_EQ(GC_FrameCounter(), 0);
    EXPECT_FALSE(GC_MarkFromRoots(nullptr));
    // Nothing refers to b. With the collector on, this question about an unreachable object is
    // answered with true.
    EXPECT_FALSE(GC_MarkFromRoots(b));
    EXPECT_EQ(GC_TableEntry(b->gcIndex), b);
    GC_CollectGeneration(0, 0, true);
    EXPECT_EQ(GC_TableEntry(b->gcIndex), b);
}

// ---------------------------------------------------------------------------
// Write barrier

TEST_F(GarbageCollectorTest, WriteBarrierRecordsByGeneration) {
    // The stored object joins the set of its own generation when the container is older, and the
    // container joins the sets strictly between the two generations. For 3 storing 0, the stored
    // object enters set 0 and the container sets 1 and 2. For 2 storing 1 nothing lies between, so
    // only the stored object is recorded. A container of the same or a younger generation records
    // nothing.
    struct Case {
        int containerGen;
        int storedGen;
        bool storedIn[4];     // remembered sets that receive the stored object
        bool containerIn[4];  // remembered sets that receive the container
    } cases[] = {
        {0, 0, {}, {}},
        {1, 0, {true, false, false, false}, {}},
        {2, 0, {true, false, false, false}, {false, true, false, false}},
        {3, 0, {true, false, false, false}, {false, true, true, false}},
        {3, 1, {false, true, false, false}, {false, false, true, false}},
        {2, 1, {false, true, false, false}, {}},
        {1, 2, {}, {}},
        {2, 2, {}, {}},
    };
    for (const Case& c : cases) {
        // Empties the four sets, so that a row sees only the entries its own store makes.
        GC_Reset();
        ZNObjectBase* container = NewObject();
        ZNObjectBase* stored = NewObject();
        container->generation = c.containerGen;
        stored->generation = c.storedGen;
        GC_WriteBarrierStore(container, stored);
        for (int h = 0; h < 4; ++h) {
            EXPECT_EQ(GC_Generation(h)->rememberedSet.Contains(stored), c.storedIn[h])
                << c.containerGen << "<-" << c.storedGen << " set " << h;
            EXPECT_EQ(GC_Generation(h)->rememberedSet.Contains(container), c.containerIn[h])
                << c.containerGen << "<-" << c.storedGen << " set " << h;
        }
    }
    GC_Reset();
    ZNObjectBase* lone = NewObject();
    // A null on either side of the store must be accepted and must leave the sets empty.
    GC_WriteBarrierStore(nullptr, lone);
    GC_WriteBarrierStore(lone, nullptr);
    for (int h = 0; h < 4; ++h) EXPECT_EQ(GC_Generation(h)->rememberedSet.Count(), 0);
}

TEST_F(GarbageCollectorTest, ValueCopiesReportToTheBarrierThroughTheOwnerStack) {
    ZNObjectBase* container = NewObject();
    ZNObjectBase* stored = NewObject();
    // The container has to be older than the stored object, or the barrier would have nothing to
    // record.
    container->generation = 2;
    // The push must come before the copy: Assign receives a slot and a value, and neither tells it
    // which object holds the slot.
    EXPECT_EQ(GC_PushOwner(container), container);
    EXPECT_EQ(GC_Owner(), container);
    ScriptValue source;
    source.flags = 0;
    source.kind = kKindObject;
    source.obj = stored;
    ScriptValue* slot = container->GetVarSlot(1);
    slot->Assign(source);  // the value runtime asks for the current owner
    // The pop returns how many owners are left. The fixture's tear-down relies on this to empty
    // the stack in a loop.
    EXPECT_EQ(GC_PopOwner(), 0);
    EXPECT_EQ(GC_Owner(), nullptr);
    EXPECT_EQ(GC_PopOwner(), 0);  // never below zero
    // The same entries as for a direct store of generation 0 into generation 2: the stored object
    // in set 0, the container in set 1.
    EXPECT_TRUE(GC_Generation(0)->rememberedSet.Contains(stored));
    EXPECT_TRUE(GC_Generation(1)->rememberedSet.Contains(container));
}

// ---------------------------------------------------------------------------
// Survival and freeing

TEST_F(GarbageCollectorTest, ObjectStoredOnlyInTheGlobalObjectSurvivesYoungCollections) {
    ZNObjectBase* global = NewObject();
    // The global object goes straight to the oldest generation, so storing a new object in it
    // crosses generations and is recorded.
    GC_SetGlobalObject(global);
    EXPECT_EQ(global->generation, 3);
    EXPECT_TRUE(GC_Generation(3)->rememberedSet.Contains(global));

    ZNObjectBase* child = NewObject();
    ZNObjectBase* grandchild = NewObject();
    Store(global, "child", child);
    Store(child, "next", grandchild);  // same generation: no barrier entry, found by tracing
    EXPECT_TRUE(GC_Generation(0)->rememberedSet.Contains(child));
    EXPECT_FALSE(GC_Generation(0)->rememberedSet.Contains(grandchild));
    ZNObjectBase* garbage = NewObject();
    // Kept aside because a released object's gcIndex becomes -1. Tracked compares the table entry
    // with the pointer and does not read the object.
    const int32_t garbageIndex = garbage->gcIndex;

    // A generation 0 collection promotes nothing, so child and grandchild stay young and have to
    // be found again in all five runs.
    for (int frame = 0; frame < 5; ++frame) GC_CollectGeneration(0, frame, true);
    EXPECT_EQ(GC_TableEntry(child->gcIndex), child);
    EXPECT_EQ(GC_TableEntry(grandchild->gcIndex), grandchild);
    EXPECT_EQ(GC_TableEntry(global->gcIndex), global);
    EXPECT_FALSE(Tracked(garbage, garbageIndex));
    EXPECT_TRUE(InPool(garbage));
    EXPECT_EQ(GC_Generation(0)->lastFreed, 0);  // freed in the first collection only
}

TEST_F(GarbageCollectorTest, UnreachableObjectIsReleasedAndReused) {
    ZNObjectBase* dead = NewObject();
    ScriptValue text;
    text.SetNewString("held by a dead object");
    dead->GetVarSlot(4)->Assign(text);
    // One reference from text and one from the slot of the dead object.
    EXPECT_EQ(text.str->refCount, 2);
    GC_CollectGeneration(0, 0, true);
    EXPECT_TRUE(InPool(dead));
    // Index -1 marks an object that holds no table entry.
    EXPECT_EQ(dead->gcIndex, -1);
    // Releasing the object must also free its slots, which gives back the reference to the string.
    EXPECT_EQ(text.str->refCount, 1);
    EXPECT_EQ(GC_Generation(0)->lastFreed, 1);
    // No worker was started, so the object is already in the pool when the collection returns, and
    // the next allocation takes it from there.
    EXPECT_EQ(NewObject(), dead);
    text.Free();
}

TEST_F(GarbageCollectorTest, RootsComeFromRoomHoldersAndDataStructures) {
    // These are static because the root callbacks below are lambdas without captures, which cannot
    // reach ordinary locals of the test.
    static ZNObjectBase* s_layerHolder;
    static ZNObjectBase* s_cameraHolder;
    static ScriptValue s_dsValue;
    static int s_locks, s_unlocks;
    // Statics keep their values if the test is repeated in one process, so the counters start from
    // zero explicitly.
    s_locks = s_unlocks = 0;
    ZNObjectBase* inRoom = NewObject();
    s_layerHolder = NewObject();
    s_cameraHolder = NewObject();
    ZNObjectBase* inDs = NewObject();
    ZNObjectBase* heldByRoomObject = NewObject();
    // This object is in no root source; it can only be found by tracing from inRoom.
    Store(inRoom, "x", heldByRoomObject);
    s_dsValue.flags = 0;
    s_dsValue.kind = kKindObject;
    s_dsValue.obj = inDs;
    g_roomObjects = {inRoom};

    GCRoomRoots room;
    room.roomExists = [] { return objtest::g_roomExists; };
    room.instances = objtest::RoomInstances;
    room.layerScriptHolder = [] { return s_layerHolder; };
    room.cameraScriptHolder = [] { return s_cameraHolder; };
    GC_SetRoomRoots(room);
    GCDataStructureRoots ds;
    ds.lock = [] { ++s_locks; };
    ds.unlock = [] { ++s_unlocks; };
    ds.objects = [](GCObjectVisitor visit, void* context) { GC_VisitValueObject(s_dsValue, visit, context); };
    GC_SetDataStructureRoots(ds);

    GC_CollectGeneration(0, 0, true);
    for (ZNObjectBase* o : {inRoom, s_layerHolder, s_cameraHolder, inDs, heldByRoomObject})
        EXPECT_EQ(GC_TableEntry(o->gcIndex), o);
    EXPECT_EQ(s_locks, 1);
    EXPECT_EQ(s_unlocks, 1);
    // The four are inRoom, the two holders and inDs. heldByRoomObject is reached by tracing and
    // does not count as a root.
    EXPECT_EQ(GC_Generation(0)->rootCount, 4);

    // Without a room nothing is gathered.
    objtest::g_roomExists = false;
    GC_CollectGeneration(0, 1, true);
    EXPECT_TRUE(InPool(inRoom));
    EXPECT_TRUE(InPool(inDs));
    // The lock count stands still: without a room the data structures are not even visited, which
    // is why inDs died too.
    EXPECT_EQ(s_locks, 1);
}

TEST_F(GarbageCollectorTest, OlderDeadObjectsWaitForTheirGenerationsCollection) {
    ZNObjectBase* young = NewObject();
    ZNObjectBase* old = NewObject();
    old->generation = 1;
    GC_SetEnabled(false);  // the ranges are rebuilt from the generations on the next switch
    GC_SetEnabled(true);
    const int32_t oldIndex = old->gcIndex;
    // Both objects are unreachable, but old belongs to generation 1 and is not a candidate until
    // that generation is collected.
    GC_CollectGeneration(0, 0, true);
    EXPECT_TRUE(InPool(young));
    EXPECT_EQ(GC_TableEntry(oldIndex), old);
    GC_CollectGeneration(1, 1, true);
    EXPECT_TRUE(InPool(old));
}

TEST_F(GarbageCollectorTest, PrototypesAndFunctionObjectValuesAreTraced) {
    ZNObjectBase* root = NewObject();
    ZNObjectBase* proto = NewObject();
    root->prototype = proto;
    CScriptRef* fn = new CScriptRef(0, kKindUnset);
    Store(root, "method", fn);
    ZNObjectBase* scope = NewObject();
    ZNObjectBase* self = NewObject();
    // A function object holds two values outside its properties, and the marker has to follow
    // both. Nothing else refers to scope or self.
    fn->capturedScope.SetObject(scope);
    fn->boundSelf.SetObject(self);
    g_roomObjects = {root};
    GC_CollectGeneration(0, 0, true);
    for (ZNObjectBase* o : {root, proto, static_cast<ZNObjectBase*>(fn), scope, self})
        EXPECT_EQ(GC_TableEntry(o->gcIndex), o);
    // The five are root, proto, fn, scope and self.
    EXPECT_EQ(GC_MarkedCount(), 5);

    // A dead function object is deleted, never pooled.
    const int32_t fnIndex = fn->gcIndex;
    const int64_t pooled = ObjectPool_Count();
    // Overwriting the property cuts the only path to fn, and through it to scope and self, while
    // root and proto stay reachable.
    root->AddReal("method", 0.0, 0);
    GC_CollectGeneration(0, 1, true);
    EXPECT_FALSE(Tracked(fn, fnIndex));
    EXPECT_EQ(ObjectPool_Count(), pooled + 2);  // scope and self, not the function object
}

TEST_F(GarbageCollectorTest, DeepChainIsMarkedWithoutRecursion) {
    // Long enough that a marker using one nested call for each link would need 200000 stack
    // frames.
    constexpr int kLength = 200000;
    ZNObjectBase* head = NewObject();
    ZNObjectBase* at = head;
    for (int i = 1; i < kLength; ++i) {
        ZNObjectBase* next = NewObject();
        at->GetVarSlot(0)->SetObject(next);
        at = next;
    }
    g_roomObjects = {head};
    GC_CollectGeneration(0, 0, true);
    EXPECT_EQ(GC_MarkedCount(), kLength);
    EXPECT_EQ(GC_LiveCount(), kLength);
    EXPECT_EQ(GC_Generation(0)->lastFreed, 0);
    g_roomObjects.clear();
    // With the head no longer a root, a single collection must free the whole chain.
    GC_CollectGeneration(0, 1, true);
    EXPECT_EQ(GC_LiveCount(), 0);
}

TEST_F(GarbageCollectorTest, CyclesAreMarkedOnceAndFreedWhenUnreachable) {
    ZNObjectBase* a = NewObject();
    ZNObjectBase* b = NewObject();
    Store(a, "b", b);
    Store(b, "a", a);
    Store(a, "self", a);
    // b can now be reached as a root, as a property and as a prototype, and a refers to itself.
    // The count of 2 below shows that an object reached again is not marked a second time.
    a->prototype = b;
    g_roomObjects = {a, b};
    GC_CollectGeneration(0, 0, true);
    EXPECT_EQ(GC_MarkedCount(), 2);
    EXPECT_EQ(GC_TableEntry(a->gcIndex), a);
    g_roomObjects.clear();
    GC_CollectGeneration(0, 1, true);
    // The two still refer to each other, which must not keep them alive once no root leads to
    // them.
    EXPECT_TRUE(InPool(a));
    EXPECT_TRUE(InPool(b));
}

TEST_F(GarbageCollectorTest, InstancesAreNeverFreedAndKeepWhatTheyHold) {
    // Made with new and tracked by hand, because the test deletes it itself further down, as room
    // code would.
    ZNObjectBase* instance = new ZNObjectBase(0, kKindUnset);
    instance->objectKind = kObjectKindInstance;
    GC_TrackObject(instance);
    ZNObjectBase* held = NewObject();
    Store(instance, "weapon", held);
    GC_CollectGeneration(0, 0, true);  // in no room list, yet not freed
    EXPECT_EQ(GC_TableEntry(instance->gcIndex), instance);
    EXPECT_EQ(GC_TableEntry(held->gcIndex), held);
    // The full mark must spare the instance as well, together with what it holds.
    EXPECT_FALSE(GC_MarkFromRoots(nullptr));
    EXPECT_EQ(GC_TableEntry(instance->gcIndex), instance);
    EXPECT_EQ(GC_TableEntry(held->gcIndex), held);

    // The room code deletes it; it leaves the table and every remembered set.
    ZNObjectBase* global = NewObject();
    GC_SetGlobalObject(global);
    Store(global, "player", instance);
    EXPECT_TRUE(GC_Generation(0)->rememberedSet.Contains(instance));
    // The instance is put on the owner stack so that deleting it has to clear that reference too.
    GC_PushOwner(instance);
    delete instance;
    EXPECT_FALSE(GC_Generation(0)->rememberedSet.Contains(instance));
    EXPECT_EQ(GC_Owner(), nullptr);
    // The deletion blanked the owner but left its place on the stack, so the pop is still needed
    // to balance the push.
    GC_PopOwner();
    // The instance was the only holder of this object, so its deletion makes the object
    // collectable.
    GC_CollectGeneration(0, 1, true);
    EXPECT_TRUE(InPool(held));
}

TEST_F(GarbageCollectorTest, EntryInTheWrongSlotIsReportedAndLeftAlone) {
    ZNObjectBase* o = NewObject();
    const int32_t index = o->gcIndex;
    // Makes the object claim a slot five above the one it really occupies.
    o->gcIndex = index + 5;
    GC_CollectGeneration(0, 0, true);
    ASSERT_EQ(objtest::g_console.size(), 1u);
    // The message gives the claimed index first and the real one second. For an object in slot 0
    // it would read entry = 5, actual = 0.
    EXPECT_EQ(objtest::g_console[0],
              "Entry in wrong slot - entry = " + std::to_string(index + 5) + ", actual = " + std::to_string(index) + "\n");
    EXPECT_EQ(GC_TableEntry(index), o);
    // Puts the true index back, so that tear-down meets a consistent entry and can empty the
    // table.
    o->gcIndex = index;
}

// ---------------------------------------------------------------------------
// Promotion and compaction

TEST_F(GarbageCollectorTest, PromotionDependsOnTheCollectedGeneration) {
    // Collecting generation 0 or 1 leaves the ages alone. Collecting 2 moves generation 0 to 1,
    // and collecting 3 also moves 1 to 2. A survivor in generation 2 stays there in all four rows,
    // so 3 is not reached by promotion here.
    struct Case {
        int collected;
        int before[3];
        int after[3];
    } cases[] = {
        {0, {0, 1, 2}, {0, 1, 2}},
        {1, {0, 1, 2}, {0, 1, 2}},
        {2, {0, 1, 2}, {1, 1, 2}},
        {3, {0, 1, 2}, {1, 2, 2}},
    };
    for (const Case& c : cases) {
        GC_Reset();
        ZNObjectBase* global = NewObject();
        GC_SetGlobalObject(global);
        ZNObjectBase* objects[3];
        for (int k = 0; k < 3; ++k) {
            objects[k] = NewObject();
            objects[k]->generation = c.before[k];
        }
        // All three are made roots, since only survivors can show a promotion.
        g_roomObjects.assign(objects, objects + 3);
        GC_CollectGeneration(c.collected, 0, true);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(objects[k]->generation, c.after[k]) << "collected " << c.collected;
        EXPECT_EQ(global->generation, 3);
        g_roomObjects.clear();
        // With the room list empty, the full mark frees this row's three objects whatever
        // generation they reached, so the next row does not meet them.
        GC_MarkFromRoots(nullptr);
    }
}

TEST_F(GarbageCollectorTest, OldCollectionsCompactTheTableInOrder) {
    std::vector<ZNObjectBase*> all;
    for (int i = 0; i < 20; ++i) all.push_back(NewObject());
    std::vector<ZNObjectBase*> kept;
    // Keeps objects 0, 3, 6 and so on up to 18, which makes seven survivors with gaps between
    // them.
    for (int i = 0; i < 20; i += 3) kept.push_back(all[static_cast<size_t>(i)]);
    g_roomObjects = kept;
    GC_CollectGeneration(2, 0, true);
    ASSERT_EQ(GC_LiveCount(), static_cast<int32_t>(kept.size()));
    for (size_t k = 0; k < kept.size(); ++k) {
        // Compaction closes the gaps without changing the order: the object from slot 3 moves to
        // slot 1, the one from slot 18 to slot 6. Each gcIndex has to follow its entry.
        EXPECT_EQ(GC_TableEntry(static_cast<int32_t>(k)), kept[k]) << k;
        EXPECT_EQ(kept[k]->gcIndex, static_cast<int32_t>(k));
        EXPECT_EQ(kept[k]->generation, 1);
    }
    EXPECT_EQ(GC_Generation(1)->lowIndex, 0);
    EXPECT_EQ(GC_Generation(1)->highIndex, static_cast<int32_t>(kept.size()) - 1);
    // Every survivor moved up to generation 1, so generation 0 is left with an empty range.
    EXPECT_EQ(GC_Generation(0)->highIndex, -1);
    // New objects fill the table after the survivors.
    ZNObjectBase* fresh = NewObject();
    // With seven survivors in slots 0 to 6, the new object gets slot 7.
    EXPECT_EQ(fresh->gcIndex, static_cast<int32_t>(kept.size()));
}

TEST_F(GarbageCollectorTest, OldCollectionsMoveYoungRememberedSetsUp) {
    ZNObjectBase* global = NewObject();
    GC_SetGlobalObject(global);
    ZNObjectBase* child = NewObject();
    Store(global, "child", child);
    ASSERT_TRUE(GC_Generation(0)->rememberedSet.Contains(child));
    // Promotes child from generation 0 to 1, so its remembered entry has to move from set 0 to set
    // 1 with it.
    GC_CollectGeneration(2, 0, true);
    EXPECT_EQ(child->generation, 1);
    EXPECT_FALSE(GC_Generation(0)->rememberedSet.Contains(child));
    EXPECT_TRUE(GC_Generation(1)->rememberedSet.Contains(child));
    // Now child's own generation is collected, and it must survive although only the older global
    // object holds it.
    GC_CollectGeneration(1, 1, true);
    EXPECT_EQ(GC_TableEntry(child->gcIndex), child);
}

// ---------------------------------------------------------------------------
// Dispose

TEST_F(GarbageCollectorTest, DisposeIsCalledOnceAndTheObjectFreedLater) {
    // The same sequence has to hold whether dead objects are released on the main thread or by the
    // worker.
    for (bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "worker" : "main thread");
        GC_SetWorkerRequested(threaded);
        if (threaded) GC_StartThread();
        g_disposeCalls.clear();
        ZNObjectBase* d = NewObject();
        CScriptRef* fn = GiveDispose(d);  // reachable only through the dead object
        // Both indices are read now because the objects may be gone later, and a dead function
        // object is deleted outright.
        const int32_t dIndex = d->gcIndex;
        const int32_t fnIndex = fn->gcIndex;

        GC_CollectGeneration(0, 0, true);
        ASSERT_EQ(g_disposeCalls.size(), 1u);
        EXPECT_EQ(g_disposeCalls[0], d);
        EXPECT_TRUE(Tracked(d, dIndex));  // survives the collection that disposed it
        EXPECT_TRUE(Tracked(fn, fnIndex));
        // This flag is what keeps the next collection from calling "dispose" a second time.
        EXPECT_TRUE(d->flags & kObjectFlagDisposed);

        GC_CollectGeneration(0, 1, true);
        EXPECT_EQ(g_disposeCalls.size(), 1u);
        EXPECT_FALSE(Tracked(d, dIndex));
        EXPECT_FALSE(Tracked(fn, fnIndex));
        // With the worker on, a dead object leaves the table at once but reaches the pool only
        // when its batch is handed back.
        GC_WaitForWorker();
        EXPECT_TRUE(InPool(d));
        GC_StopThread();
    }
}

TEST_F(GarbageCollectorTest, MarkingAgainClearsDisposedSoDisposeRunsAtTheNextDeath) {
    ZNObjectBase* d = NewObject();
    GiveDispose(d);
    GC_CollectGeneration(0, 0, true);
    ASSERT_EQ(g_disposeCalls.size(), 1u);
    // Makes the disposed object reachable again before the collection that would have freed it.
    g_roomObjects = {d};
    GC_CollectGeneration(0, 1, true);
    EXPECT_FALSE(d->flags & kObjectFlagDisposed);
    g_roomObjects.clear();
    // Marking cleared the flag, so this death counts as a new one: "dispose" runs a second time
    // and the object is kept for one more collection, then freed by the one after.
    GC_CollectGeneration(0, 2, true);
    EXPECT_EQ(g_disposeCalls.size(), 2u);
    GC_CollectGeneration(0, 3, true);
    EXPECT_TRUE(InPool(d));
}

TEST_F(GarbageCollectorTest, ObjectsMadeByDisposeAreNotFreedInTheSameSweep) {
    static ZNObjectBase* s_made;
    s_made = nullptr;
    ZNObjectBase* d = NewObject();
    GiveDispose(d);
    // Allocates while the collection is still running. No root leads to the new object, so only a
    // rule about objects made during the sweep can keep it.
    g_onDispose = [](ZNObjectBase*) { s_made = ZNObjectBase_Alloc(0, kKindUnset, false); };
    GC_CollectGeneration(0, 0, true);
    ASSERT_NE(s_made, nullptr);
    const int32_t index = s_made->gcIndex;
    EXPECT_TRUE(Tracked(s_made, index));
    g_onDispose = nullptr;
    // The protection lasts for one collection: in the next one the object is ordinary garbage.
    GC_CollectGeneration(0, 1, true);
    EXPECT_FALSE(Tracked(s_made, index));
}

TEST_F(GarbageCollectorTest, DisposeThatRevivesObjectsKeepsThemAlive) {
    static ZNObjectBase* s_global;
    s_global = NewObject();
    ZNObjectBase* young = NewObject();  // same generation as what it revives
    g_roomObjects = {young};
    GC_SetGlobalObject(s_global);
    ZNObjectBase* d = NewObject();
    ZNObjectBase* part = NewObject();
    ZNObjectBase* other = NewObject();
    Store(d, "part", part);
    GiveDispose(d);
    static ZNObjectBase* s_young;
    static ZNObjectBase* s_other;
    s_young = young;
    s_other = other;
    // Revives three unreachable objects by three routes: d through the older global object, its
    // part through a live object of the same generation, and other through a raw slot.
    g_onDispose = [](ZNObjectBase* self) {
        Store(s_global, "revived", self);                                   // into an older object
        Store(s_young, "kept", self->FindSlotByName("part")->obj);          // into a live young one
        // The slot write names no container, so the owner has to be pushed around it, as for other
        // value copies.
        GC_PushOwner(s_young);
        s_young->GetVarSlot(99)->SetObject(s_other);                       // through a value copy
        GC_PopOwner();
    };
    GC_CollectGeneration(0, 0, true);
    g_onDispose = nullptr;
    // Further collections show that the revived objects are held by ordinary references now, and
    // not just spared by the sweep that disposed d.
    for (int frame = 1; frame < 4; ++frame) GC_CollectGeneration(0, frame, true);
    for (ZNObjectBase* o : {d, part, other}) EXPECT_EQ(GC_TableEntry(o->gcIndex), o);
    // d stayed reachable after its revival, so it did not die again and got no second call.
    EXPECT_EQ(g_disposeCalls.size(), 1u);
}

TEST_F(GarbageCollectorTest, FullMarkDisposesThenFreesEverythingUnreachable) {
    ZNObjectBase* global = NewObject();
    GC_SetGlobalObject(global);
    ZNObjectBase* live = NewObject();
    Store(global, "live", live);
    ZNObjectBase* d = NewObject();
    CScriptRef* fn = GiveDispose(d);
    const int32_t fnIndex = fn->gcIndex;
    ZNObjectBase* plain = NewObject();

    // Asked about one object, the full mark answers true when no root reaches it. It frees nothing
    // and calls no "dispose", as the empty call list below confirms.
    EXPECT_TRUE(GC_MarkFromRoots(plain));
    EXPECT_FALSE(GC_MarkFromRoots(live));
    EXPECT_TRUE(GC_MarkFromRoots(d));
    EXPECT_TRUE(g_disposeCalls.empty());

    // With null it does the whole job in a single call: d is disposed and freed at once, where
    // GC_CollectGeneration needs a second collection. The return value is false even though
    // objects were freed.
    EXPECT_FALSE(GC_MarkFromRoots(nullptr));
    EXPECT_EQ(g_disposeCalls.size(), 1u);
    EXPECT_TRUE(InPool(d));
    EXPECT_TRUE(InPool(plain));
    EXPECT_FALSE(Tracked(fn, fnIndex));
    EXPECT_EQ(GC_TableEntry(live->gcIndex), live);
    EXPECT_EQ(GC_TableEntry(global->gcIndex), global);
    // Only the global object and live are left.
    EXPECT_EQ(GC_LiveCount(), 2);
}

TEST_F(GarbageCollectorTest, FreeObjectCallsDisposeAndLeavesTheRememberedSets) {
    ZNObjectBase* global = NewObject();
    GC_SetGlobalObject(global);
    ZNObjectBase* o = NewObject();
    Store(global, "o", o);
    GiveDispose(o);
    ASSERT_TRUE(GC_Generation(0)->rememberedSet.Contains(o));
    // Freeing on demand does not ask about reachability: the global object's property still refers
    // to o at this point.
    GC_FreeObject(o, false);
    EXPECT_FALSE(GC_Generation(0)->rememberedSet.Contains(o));
    EXPECT_EQ(g_disposeCalls.size(), 1u);
    EXPECT_TRUE(InPool(o));
    // The pooled object must not carry its old prototype or class name into its next use.
    EXPECT_EQ(o->prototype, nullptr);
    EXPECT_EQ(o->className, nullptr);
}

TEST_F(GarbageCollectorTest, DisposeLookupOnlyForPlainObjectsWithoutArrays) {
    ZNObjectBase* plain = NewObject();
    GiveDispose(plain);
    EXPECT_EQ(GC_GetDisposeMethod(plain).Kind(), kKindObject);
    // The property is still there, so the empty result comes from the flag alone.
    plain->flags |= kObjectFlagDisposed;
    EXPECT_EQ(GC_GetDisposeMethod(plain).Kind(), kKindUnset);

    ZNObjectBase* withArray = ZNObjectBase_Alloc(2, kKindUnset, true);
    GiveDispose(withArray);
    EXPECT_EQ(GC_GetDisposeMethod(withArray).Kind(), kKindUnset);

    ZNObjectBase* accessor = NewObject();
    GiveDispose(accessor);
    // The kind is changed only after the property was stored, so that nothing but the kind can
    // explain the empty result.
    accessor->objectKind = kObjectKindAccessor;
    EXPECT_EQ(GC_GetDisposeMethod(accessor).Kind(), kKindUnset);

    // A "dispose" that is not an object is not callable; no question is asked.
    ZNObjectBase* data = NewObject();
    data->AddString("dispose", "not a method", 0);
    EXPECT_EQ(GC_GetDisposeMethod(data).Kind(), kKindUnset);
    ZNObjectBase* nonFunction = NewObject();
    // This "dispose" is an object but not a function, so the lookup has to ask the runtime's
    // isCallable hook, which refuses it.
    Store(nonFunction, "dispose", NewObject());
    EXPECT_EQ(GC_GetDisposeMethod(nonFunction).Kind(), kKindUnset);
    // None of these refusals may go through the fatal error handler.
    EXPECT_TRUE(objtest::g_fatal.empty());
}

// ---------------------------------------------------------------------------
// Worker

TEST_F(GarbageCollectorTest, WorkerReleasesDeadObjectsAndHandsThemBack) {
    GC_StartThread();
    ASSERT_TRUE(GC_WorkerRunning());
    GC_StartThread();  // a second start does nothing
    ScriptValue text;
    text.SetNewString("shared with the dead");
    constexpr int kDead = 1000;
    for (int i = 0; i < kDead; ++i) {
        ZNObjectBase* o = NewObject();
        // All the dead objects share one string, so its count falls back to 1 only if the worker
        // releases this slot in every one of them.
        o->GetVarSlot(1)->Assign(text);
        o->GetVarSlot(2)->SetReal(i);
    }
    EXPECT_EQ(text.str->refCount, kDead + 1);
    const int64_t pooled = ObjectPool_Count();
    GC_CollectGeneration(0, 0, true);
    EXPECT_TRUE(GC_WorkerActive());
    EXPECT_EQ(GC_LiveCount(), 0);  // out of the table at once
    EXPECT_EQ(GC_Generation(0)->lastFreed, kDead);
    GC_WaitForWorker();
    // The pool grows only after the wait, when the finished batch has been handed back.
    EXPECT_EQ(ObjectPool_Count(), pooled + kDead);
    EXPECT_EQ(text.str->refCount, 1);
    if (MemoryManager::kPoolsEnabled) {
        // Each dead object used two slots, so at least 2000 value cells must have come back.
        EXPECT_GE(ValueCellPool::ReturnedCount(), 2 * kDead);
    }
    text.Free();
}

TEST_F(GarbageCollectorTest, EveryCollectionWaitsForTheBatchBeforeIt) {
    GC_StartThread();
    constexpr int kPerFrame = 200;
    for (int frame = 0; frame < 50; ++frame) {
        for (int i = 0; i < kPerFrame; ++i) NewObject()->GetVarSlot(i)->SetString("garbage");
        // Read after this frame's allocations, which may themselves have taken objects from the
        // pool, so the difference below comes from the collection alone.
        const int64_t pooledBefore = ObjectPool_Count();
        GC_CollectGeneration(0, frame, true);
        // The whole previous batch was taken back at the start of this
        // collection, and nothing of this collection's batch is back yet.
        EXPECT_EQ(ObjectPool_Count(), pooledBefore + (frame > 0 ? kPerFrame : 0)) << frame;
        EXPECT_EQ(GC_LiveCount(), 0);
    }
    GC_StopThread();
    EXPECT_FALSE(GC_WorkerRunning());
}

TEST_F(GarbageCollectorTest, DebugEventSwitchesTheWorkerAtTheNextCollection) {
    GC_StartThread();
    // An unknown event name and a null one are both refused with false.
    EXPECT_FALSE(GC_DebugEvent("BreakOnError"));
    EXPECT_FALSE(GC_DebugEvent(nullptr));
    // The event is accepted now, but the worker is only switched when the next collection begins.
    EXPECT_TRUE(GC_DebugEvent("MultithreadGCOff"));
    ZNObjectBase* dead = NewObject();
    GC_CollectGeneration(0, 0, true);
    EXPECT_FALSE(GC_WorkerActive());
    // No wait is needed before this check, unlike after the threaded collection below.
    EXPECT_TRUE(InPool(dead));  // freed on the main thread

    EXPECT_TRUE(GC_DebugEvent("MultithreadGCOn"));
    dead = NewObject();
    GC_CollectGeneration(0, 1, true);
    EXPECT_TRUE(GC_WorkerActive());
    GC_WaitForWorker();
    EXPECT_TRUE(InPool(dead));
}

// ---------------------------------------------------------------------------
// Scheduler

TEST_F(GarbageCollectorTest, SchedulerChoosesTheNextGeneration) {
    // 200 marked gives generation 0 whatever the ages say. 700 marked against a baseline of 300 is
    // more than twice as many and steps up by one: 0 to 1, 2 to 3, and from 3 back to 0. A
    // duration of 30 against 10 sends generation 1 on to 2, but 20 against 10 does not. An age of
    // 31 also forces a step, and a higher highestGeneration makes that step larger.
    struct Case {
        const char* what;
        int collected;
        int baseline, marked, freed;
        float ratio;
        int maxAge, previousMaxAge, highest;
        int64_t duration0, duration1;
        int expected;
    } cases[] = {
        {"few marked", 0, 100, 200, 0, 4096.f, 99, 0, 3, 0, 0, 0},
        {"no baseline", 0, 0, 5000, 0, 4096.f, 0, 0, 0, 0, 0, 0},
        {"marked grew past twice the baseline", 0, 300, 700, 0, 0.f, 0, 0, 0, 0, 0, 1},
        {"few freed against the reference", 0, 1000, 1000, 100, 4096.f, 0, 0, 0, 0, 0, 1},
        {"freed as usual", 0, 1000, 1000, 100, 0.1f, 0, 0, 0, 0, 0, 0},
        {"many freed", 0, 1000, 1000, 5000, 4096.f, 0, 0, 0, 0, 0, 0},
        {"generation 1 slow against 0", 1, 1000, 1000, 100, 0.1f, 0, 0, 1, 10, 30, 2},
        {"generation 1 not slow enough", 1, 1000, 1000, 100, 0.1f, 0, 0, 1, 10, 20, 0},
        {"old survivors", 0, 1000, 1000, 100, 0.1f, 31, 40, 0, 0, 0, 1},
        {"old survivors, older collected", 0, 1000, 1000, 100, 0.1f, 31, 10, 2, 0, 0, 2},
        {"step capped at two", 1, 1000, 1000, 100, 0.1f, 31, 10, 3, 0, 0, 3},
        {"generation 2 steps to 3", 2, 300, 700, 0, 0.f, 0, 0, 0, 0, 0, 3},
        {"past generation 3 restarts", 3, 300, 700, 0, 0.f, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        GC_Reset();
        // The record is filled in by hand, so only the decision is tested and no collection has to
        // produce these numbers.
        GCGeneration& r = *GC_Generation(c.collected);
        r.baseline = c.baseline;
        r.lastMarked = c.marked;
        r.lastFreed = c.freed;
        r.referenceFreedRatio = c.ratio;
        r.maxAge = c.maxAge;
        r.previousMaxAge = c.previousMaxAge;
        r.highestGeneration = c.highest;
        GC_Generation(0)->duration = c.duration0;
        GC_Generation(1)->duration = c.duration1;
        // For the row that collects generation 3 this replaces the 700 written above. 777 is still
        // more than twice the baseline of 300, so that row steps and wraps as intended.
        GC_Generation(3)->lastMarked = 777;
        EXPECT_EQ(GC_ChooseNextGeneration(c.collected), c.expected) << c.what;
        // Wrapping round from generation 3 takes its last marked count as its new baseline.
        if (c.collected == 3 && c.expected == 0 && c.marked > 200) {
            EXPECT_EQ(GC_Generation(3)->baseline, 777) << c.what;
        }
    }
    // The reference ratio grows by a tenth each time it is tested.
    GC_Reset();
    GCGeneration& r = *GC_Generation(0);
    r.baseline = 1000;
    r.lastMarked = 1000;
    r.referenceFreedRatio = 2.0f;
    // 1000 marked is above the 200 limit but not more than twice the baseline, so the choice gets
    // as far as the ratio test, which raises 2.0 to 2.2.
    GC_ChooseNextGeneration(0);
    EXPECT_FLOAT_EQ(r.referenceFreedRatio, 2.2f);
}

TEST_F(GarbageCollectorTest, FrameUpdateCollectsRecordsAndSchedules) {
    std::vector<ZNObjectBase*> live;
    for (int i = 0; i < 50; ++i) live.push_back(NewObject());
    g_roomObjects = live;
    GC_FrameUpdate();
    // The counter goes up after the collection, so the first one ran as frame 0, which is what
    // lastFrame shows below.
    EXPECT_EQ(GC_FrameCounter(), 1);
    EXPECT_EQ(GC_ScheduledGeneration(), 0);  // never more than 200 marked
    const GCGeneration& r = *GC_Generation(0);
    EXPECT_EQ(r.lastFrame, 0);
    // The first collection sets the baseline from its own marked count.
    EXPECT_EQ(r.baseline, 50);
    EXPECT_EQ(r.lastMarked, 50);
    EXPECT_EQ(r.highestGeneration, 0);
    // A collection this small may measure as zero time, so only a negative duration would be
    // wrong.
    EXPECT_GE(r.duration, 0);
    for (int i = 0; i < 5; ++i) GC_FrameUpdate();
    EXPECT_EQ(GC_FrameCounter(), 6);
    EXPECT_EQ(GC_ScheduledGeneration(), 0);
    // Six updates in all used the frame numbers 0 to 5.
    EXPECT_EQ(r.lastFrame, 5);
}

TEST_F(GarbageCollectorTest, CollectionOfAnUnknownGenerationIsIgnored) {
    ZNObjectBase* dead = NewObject();
    GC_CollectGeneration(4, 0, true);
    GC_CollectGeneration(-1, 0, true);
    // The object is unreachable, so its entry would be gone if either call had collected anything.
    EXPECT_EQ(GC_TableEntry(dead->gcIndex), dead);
    EXPECT_EQ(GC_Generation(4), nullptr);
}

// ---------------------------------------------------------------------------
// Reset and shut-down

TEST_F(GarbageCollectorTest, ResetReturnsTheRecordsToTheirStart) {
    g_roomObjects = {NewObject()};
    GC_FrameUpdate();
    GC_FrameUpdate();
    // Added by hand, because no older object in this test stores a young one and the barrier would
    // leave the set empty.
    GC_Generation(0)->rememberedSet.Add(g_roomObjects[0]);
    GC_Reset();
    EXPECT_EQ(GC_FrameCounter(), 0);
    EXPECT_EQ(GC_ScheduledGeneration(), 0);
    for (int h = 0; h < 4; ++h) {
        const GCGeneration& r = *GC_Generation(h);
        EXPECT_EQ(r.number, h);
        EXPECT_EQ(r.rememberedSet.Count(), 0);
        EXPECT_EQ(r.rootCount, 0);
        // Frame 0 is a real frame number, so -1 stands for a generation that was not collected
        // yet.
        EXPECT_EQ(r.lastFrame, -1);
        EXPECT_EQ(r.baseline, 0);
        // The low end at the largest int and the high end at -1 form an empty range, which the
        // first index added can narrow from both sides.
        EXPECT_EQ(r.lowIndex, 0x7fffffff);
        EXPECT_EQ(r.highIndex, -1);
        EXPECT_FLOAT_EQ(r.referenceFreedRatio, 4096.0f);
    }
}

TEST_F(GarbageCollectorTest, ShutdownFreesEverythingWithoutDispose) {
    GC_StartThread();
    ZNObjectBase* global = NewObject();
    // Start-up also installs the global object, in generation 3 as GC_SetGlobalObject does.
    GC_Startup(global);
    EXPECT_EQ(GC_GlobalObject(), global);
    EXPECT_EQ(global->generation, 3);
    ZNObjectBase* d = NewObject();
    // d has a "dispose" and is reachable, so the empty call list below shows that shut-down skips
    // the call for live objects as well.
    GiveDispose(d);
    Store(global, "d", d);
    for (int i = 0; i < 10; ++i) NewObject();
    GC_Shutdown();
    EXPECT_EQ(GC_LiveCount(), 0);
    EXPECT_EQ(GC_GlobalObject(), nullptr);
    EXPECT_TRUE(g_disposeCalls.empty());
    EXPECT_EQ(objtest::g_cacheClears, 1);
    // Shut-down also stops the worker thread that was started above.
    EXPECT_FALSE(GC_WorkerRunning());
    // Plain objects are only moved to the pool by shut-down; their memory goes in a separate step
    // afterwards.
    EXPECT_GT(ObjectPool_Count(), 0);
    GC_DestroyFreePool();
    EXPECT_EQ(ObjectPool_Count(), 0);
    EXPECT_EQ(ObjectPool_Head(), nullptr);
}

TEST_F(GarbageCollectorTest, ShutdownLeavesInstancesToTheirRooms) {
    ZNObjectBase* global = NewObject();
    GC_Startup(global);
    ZNObjectBase* instance = new ZNObjectBase(0, kKindUnset);
    instance->objectKind = kObjectKindInstance;
    GC_TrackObject(instance);
    ZNObjectBase* held = NewObject();
    Store(instance, "weapon", held);
    GC_Shutdown();
    // The one entry left is the instance. The global object is gone, and so is held, although the
    // instance still refers to it.
    EXPECT_EQ(GC_LiveCount(), 1);
    EXPECT_EQ(GC_TableEntry(instance->gcIndex), instance);
    EXPECT_TRUE(InPool(held));
    delete instance;  // as the room code does afterwards: once
    // Deleting the instance takes it out of the table even after shut-down, which leaves the table
    // empty as tear-down expects.
    EXPECT_EQ(GC_LiveCount(), 0);
}

}  // namespace garbage_collector
