// Deferred depth changes: the re-sort of the active list without layers and
// the hand-over to the layers in the layer model.
#include "tests/engine/room/LifecycleTestSupport.h"

#include "engine/room/DepthChanges.h"

namespace depth_changes {

using namespace roomtest;

class DepthChangesTest : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        // Object 0 is the only one the tests here use; their instances differ by depth alone.
        objects.Add(0, 10);
    }
    CInstance* Make(float depth) {
        // The cast drops a fraction, so Make(1.5f) would give depth 1. The tests pass whole depths
        // only.
        CInstance* i = Room_AddInstanceAtDepth(room, 0, 0, int32_t(depth), 0);
        return i;
    }
    // Stores a depth as the depth variable's setter does: queued when it differs.
    static void SetDepth(CInstance* i, float depth) {
        // Compares with the current depth, not the one at the last pass. Going from 4 to 9 and
        // back to 4 therefore queues the instance, since 4 differs from 9 by then.
        if (i->depth == depth) return;
        i->depth = depth;
        // An instance is queued once, at the place of its first change. Later changes alter only
        // the depth that the pass will read.
        if (!DepthChangeList.Contains(i)) DepthChangeList.Add(i);
    }
};

TEST_F(DepthChangesTest, NothingMovesUntilThePassAndThenTheListIsInDepthOrder) {
    CInstance* a = Make(1);
    CInstance* b = Make(2);
    CInstance* c = Make(3);
    SetDepth(a, 5);
    EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{a->id, b->id, c->id}));
    // Depths are now a 5, b 2 and c 3, so the sorted order is b, c, a.
    Runner_ApplyDepthChanges();
    EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{b->id, c->id, a->id}));
    EXPECT_EQ(a->sortDepth, 5.0f);
    EXPECT_EQ(DepthChangeList.count, 0);
    EXPECT_EQ(room->activeInstances.count, 3);
}

TEST_F(DepthChangesTest, SettingTheSameDepthQueuesNothing) {
    CInstance* a = Make(1);
    CInstance* b = Make(1);
    SetDepth(a, 1);
    EXPECT_EQ(DepthChangeList.count, 0);
    Runner_ApplyDepthChanges();
    EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{a->id, b->id}));
}

TEST_F(DepthChangesTest, ChangingADepthAndBackStillMovesTheInstanceBehindItsEquals) {
    CInstance* a = Make(4);
    CInstance* b = Make(4);
    CInstance* c = Make(4);
    SetDepth(a, 9);
    // The instance is already queued, and the pass does not cancel out the two changes: it is put
    // in again at depth 4, behind b and c, which never moved.
    SetDepth(a, 4);
    Runner_ApplyDepthChanges();
    EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{b->id, c->id, a->id}));
}

TEST_F(DepthChangesTest, QueuedInstancesEndingAtOneDepthComeOutInQueueOrderAfterTheOthers) {
    CInstance* early = Make(0);
    CInstance* x = Make(8);
    CInstance* a = Make(1);
    CInstance* b = Make(2);
    CInstance* late = Make(20);
    SetDepth(b, 8);  // queued first
    SetDepth(a, 8);
    Runner_ApplyDepthChanges();
    // Three instances end at depth 8. x was not queued, so it stays in front, then b and a follow
    // in queue order.
    EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{early->id, x->id, b->id, a->id, late->id}));
}

TEST_F(DepthChangesTest, ADeactivatedQueuedInstanceIsDroppedUntouched) {
    CInstance* a = Make(1);
    CInstance* b = Make(2);
    SetDepth(a, 50);
    a->SetActivationFlag(true);
    // This takes a off the active list, so the depth pass finds it elsewhere and must empty the
    // queue without linking it back in.
    Room_ApplyActivation(room);  // the activation pass runs first
    Runner_ApplyDepthChanges();
    EXPECT_EQ(ActiveIds(room), std::vector<int32_t>{b->id});
    EXPECT_EQ(InactiveIds(room), std::vector<int32_t>{a->id});
    EXPECT_EQ(DepthChangeList.count, 0);
    // Reactivation decides its place.
    a->SetActivationFlag(false);
    Room_ApplyActivation(room);
    EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{b->id, a->id}));
}

TEST_F(DepthChangesTest, AQueuedInstanceOutsideTheRoomIsNotPulledIntoIt) {
    CInstance* a = Make(1);
    // Built with the constructor alone, so no room list holds it and the test must delete it. That
    // waits until after the pass, because the queue stores plain pointers.
    CInstance* stray = new CInstance(0, 0, 100900, 0, false);
    SetDepth(stray, -5);
    SetDepth(a, 3);
    Runner_ApplyDepthChanges();
    EXPECT_EQ(ActiveIds(room), std::vector<int32_t>{a->id});
    EXPECT_EQ(room->activeInstances.count, 1);
    delete stray;
}

TEST_F(DepthChangesTest, TheQueueKeepsItsStorage) {
    CInstance* a = Make(1);
    SetDepth(a, 2);
    CInstance** storage = DepthChangeList.items;
    Runner_ApplyDepthChanges();
    // Emptying resets the count but keeps the array, so the pointer taken before the pass still
    // matches.
    EXPECT_EQ(DepthChangeList.items, storage);
    EXPECT_EQ(DepthChangeList.count, 0);
}

TEST_F(DepthChangesTest, TheLayerModelHandsEveryQueuedInstanceToTheLayersInQueueOrder) {
    Version2Mode = 1;
    CInstance* a = Make(1);
    CInstance* b = Make(2);
    SetDepth(b, 7);
    SetDepth(a, 7);
    b->SetActivationFlag(true);  // not looked at in this model
    // Cleared so that the comparison sees only the calls made by the pass.
    services.log.clear();
    Runner_ApplyDepthChanges();
    EXPECT_EQ(services.log, (std::vector<std::string>{"move to depth: " + std::to_string(b->id),
                                                      "move to depth: " + std::to_string(a->id)}));
    EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{a->id, b->id}));  // the list itself is not re-sorted
    EXPECT_EQ(DepthChangeList.count, 0);
    b->SetActivationFlag(false);
}

}  // namespace depth_changes
