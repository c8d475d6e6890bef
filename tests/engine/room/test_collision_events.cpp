// The collision-event pass (with the spatial index and over the pair table),
// solid push-back, and the per-event object lists with the collision pair
// table they build.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/room/CollisionTestSupport.h"
#include "engine/room/CollisionEvents.h"
#include "engine/room/EventObjectLists.h"

namespace collision_events {

using colltest::CollisionFixture;
using colltest::EventCall;
using colltest::kSprite16;
using colltest::kSpriteAnimated;

// Builds small scenes of instances, runs Collision_HandleEvents and compares the calls recorded in
// events.calls with the pairs that should have met. Most scenes go through the same steps: add
// objects and their events, rebuild the object lists, make instances, run the pass. The first
// group of tests runs once with the spatial index and once with the pair table, and expects the
// same events from both. The next group looks at the pairs and the queue behind the indexed pass,
// and ends by comparing both ways on one random scene. The last group checks the lists and pairs
// that ObjectLists_Rebuild derives from the object table, without running the pass.
constexpr int32_t kCollision = kEventCollision;

// The bool parameter is the value of FastCollision, so each TEST_P here has to hold for both ways
// of finding pairs. Where the two differ in what they keep, the test asks GetParam() first.
class CollisionEventsTest : public CollisionFixture, public ::testing::WithParamInterface<bool> {
protected:
    // The flag is set after the base set-up and before a test adds objects, because
    // ObjectLists_Rebuild reads it when it decides whether to build the pair table.
    void SetUp() override {
        CollisionFixture::SetUp();
        FastCollision = GetParam();
    }
    // The object lists and the collected pairs are global, so they are freed here or the next test
    // would start with them. The base class goes last, in the reverse of the set-up order.
    void TearDown() override {
        ObjectLists_Free();
        Collision_FreePairList();
        CollisionFixture::TearDown();
    }
    // Object `a` has a collision event with object `b`.
    void Event(int32_t a, int32_t b) { objects.Event(a, kCollision, b); }
    // After the objects are set up, as the game's start-up does.
    void Prepare() { ObjectLists_Rebuild(); }
};

INSTANTIATE_TEST_SUITE_P(IndexOnAndOff, CollisionEventsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Gives readable test names in place of the default /0 and /1. The
                             // names have to be unique and may hold only letters, digits and
                             // underscores.
                             return std::string(info.param ? "Index" : "PairTable");
                         });

// Both objects name each other, so the pair could be found from either side. It must still count
// once and give two calls, not four.
TEST_P(CollisionEventsTest, MutualEventsGiveOnePairAndOneEventEachPerFrame) {
    objects.Add(3, -1, kSprite16);
    objects.Add(5, -1, kSprite16);
    Event(3, 5);
    Event(5, 3);
    Prepare();
    CInstance* a = Make(3, 0.0f, 0.0f);
    CInstance* b = Make(5, 8.0f, 8.0f);
    // The second frame shows that nothing adds up over frames: the instances have not moved, and
    // the counts must be the same again.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        events.calls.clear();
        Collision_HandleEvents();
        EXPECT_EQ(EventsOn(a, b), 1);
        EXPECT_EQ(EventsOn(b, a), 1);
        ASSERT_EQ(events.calls.size(), 2u);
        // The subtype of a collision event is the object index of the other instance, so the call
        // on object 3 carries 5 and the call on object 5 carries 3.
        EXPECT_EQ(events.calls[0].subtype, events.calls[0].other->objectIndex);
        EXPECT_EQ(Collision_PairCounter, 1);
    }
    // The collected pair list is compared only with the index on; Collision_PairCounter above is
    // the count that holds for both ways.
    if (GetParam()) {
        EXPECT_EQ(Collision_PairCount(), 1);
    }
}

// The wall covers x 0..15, the ball 10..25 and the bystander 5..20, so all three overlap and only
// the events tell the pairs apart.
TEST_P(CollisionEventsTest, OneSidedEventStillRunsBothSidesAndApartNothing) {
    objects.Add(0, -1, kSprite16);
    objects.Add(1, -1, kSprite16);
    objects.Add(2, -1, kSprite16);
    Event(1, 0);
    Prepare();
    CInstance* wall = Make(0, 0.0f, 0.0f);
    CInstance* ball = Make(1, 10.0f, 0.0f);
    // Has the same object as the ball, and so the same event, but overlaps nothing. This shows
    // that the event alone is not enough.
    CInstance* far = Make(1, 300.0f, 300.0f);
    CInstance* bystander = Make(2, 5.0f, 5.0f);  // overlaps both but has no event with either
    Collision_HandleEvents();
    // The dispatcher is asked on both sides; only the object with the event acts.
    EXPECT_EQ(EventsOn(ball, wall), 1);
    EXPECT_EQ(EventsOn(wall, ball), 1);
    EXPECT_EQ(events.CountFor(far, kCollision), 0);
    EXPECT_EQ(events.CountFor(bystander, kCollision), 0);
    // The total also rules out calls in which wall or ball meets the bystander, which the counts
    // above would not all show.
    EXPECT_EQ(events.calls.size(), 2u);
}

// Only the parent, object 0, is given the event. No instance of it is made, so the calls can come
// only through the child.
TEST_P(CollisionEventsTest, InheritedEventsCount) {
    objects.Add(0, -1, kSprite16);      // parent with the event
    objects.Add(1, 0, kSprite16);       // child
    objects.Add(2, -1, kSprite16);      // target
    Event(0, 2);
    // The data file loader merges inherited collision events into the child.
    Prepare();
    // Checked only with the index off, when the pass depends on this table to find its pairs.
    if (!GetParam()) {
        // The pair table holds what the child inherits.
        bool childPair = false;
        // Looks through all entries, since the parent's own pair with object 2 can stand beside
        // the child's and the order is not what is tested.
        for (int32_t i = 0; i < CollisionPairs_Count(); ++i)
            childPair |= CollisionPairs_Get()[i].objectA == 1 && CollisionPairs_Get()[i].objectB == 2;
        EXPECT_TRUE(childPair);
    }
    CInstance* child = Make(1, 0.0f, 0.0f);
    CInstance* target = Make(2, 4.0f, 4.0f);
    Collision_HandleEvents();
    EXPECT_EQ(EventsOn(child, target), 1);
    EXPECT_EQ(EventsOn(target, child), 1);
}

// The mover ends its step at x 20, covering 20..35 and so overlapping the wall at 32..47. The pass
// takes it back to 0 and tries its speed of 20 from there, which meets the wall again, so it stays
// at 0.
TEST_P(CollisionEventsTest, SolidPairStaysBackWhenStillCollidingAfterTheMove) {
    objects.Add(0, -1, kSprite16).flags |= kObjectFlagSolid;
    objects.Add(1, -1, kSprite16);
    Event(1, 0);
    Prepare();
    CInstance* wall = Make(0, 32.0f, 0.0f);
    CInstance* mover = Make(1, 0.0f, 0.0f);
    // The speed does not move the instance here; Move does that below. It is set because the pass
    // uses it for the second try after the push-back.
    mover->SetHspeed(20.0f);
    Move(mover, 20.0f, 0.0f);  // now overlapping the wall
    Collision_HandleEvents();
    EXPECT_EQ(EventsOn(mover, wall), 1);
    // Moving on by speed (to 20 from 0) still collides: both end where they were.
    EXPECT_FLOAT_EQ(mover->x, 0.0f);
    EXPECT_FLOAT_EQ(wall->x, 32.0f);
}

// Same scene as the test before, but the way on is clear: from 20 back to 0, then by the new speed
// to -6, where the mover covers -6..9 and the wall starts at 32.
TEST_P(CollisionEventsTest, SolidPairMovesOnByItsSpeedWhenThatIsFree) {
    objects.Add(0, -1, kSprite16).flags |= kObjectFlagSolid;
    objects.Add(1, -1, kSprite16);
    Event(1, 0);
    Prepare();
    CInstance* wall = Make(0, 32.0f, 0.0f);
    CInstance* mover = Make(1, 0.0f, 0.0f);
    // The event turns the mover round; after going back it moves away by its speed.
    events.onPerform = [&](const EventCall& c) {
        // The hook runs for both sides of the pair, so it checks for the mover. The new speed has
        // to be the one used after the event, or the mover would end at 0.
        if (c.self == mover) mover->SetHspeed(-6.0f);
    };
    mover->SetHspeed(20.0f);
    Move(mover, 20.0f, 0.0f);
    Collision_HandleEvents();
    EXPECT_FLOAT_EQ(mover->x, -6.0f);
    EXPECT_FLOAT_EQ(wall->x, 32.0f);
}

// All four instances overlap near the origin, so only the state of each decides whether it gets an
// event.
TEST_P(CollisionEventsTest, DestroyedOrDeactivatedInstancesGetNoEvents) {
    objects.Add(0, -1, kSprite16);
    objects.Add(1, -1, kSprite16);
    Event(0, 1);
    Prepare();
    CInstance* a = Make(0, 0.0f, 0.0f);
    CInstance* dead = Make(1, 2.0f, 2.0f);
    CInstance* asleep = Make(1, 4.0f, 4.0f);
    CInstance* alive = Make(1, 6.0f, 6.0f);
    // The flags are set after the instances are made, so the pass has to look at them itself and
    // cannot count on such instances never having been there.
    dead->instanceFlags |= kInstanceMarkedForDestruction;
    asleep->SetActivationFlag(true);
    Collision_HandleEvents();
    EXPECT_EQ(EventsOn(a, alive), 1);
    EXPECT_EQ(EventsOn(a, dead), 0);
    EXPECT_EQ(EventsOn(a, asleep), 0);
}

// Instance b covers x 2..17 and overlaps both a1 at 0..15 and a2 at 4..19, so it belongs to two
// pairs in the same pass.
TEST_P(CollisionEventsTest, AnEventThatDestroysThePartnerEndsItsLaterPairs) {
    objects.Add(0, -1, kSprite16);
    objects.Add(1, -1, kSprite16);
    Event(0, 1);
    Prepare();
    CInstance* a1 = Make(0, 0.0f, 0.0f);
    CInstance* a2 = Make(0, 4.0f, 0.0f);
    CInstance* b = Make(1, 2.0f, 0.0f);
    events.onPerform = [&](const EventCall& c) {
        // Marks b in the first call that has it as the other side. The pass must look at the mark
        // again before each later pair, not only while it looks for pairs.
        if (c.other == b) b->instanceFlags |= kInstanceMarkedForDestruction;
    };
    Collision_HandleEvents();
    // The sum is compared because it does not matter which of the two pairs is handled first, only
    // that the other one is dropped.
    EXPECT_EQ(EventsOn(a1, b) + EventsOn(a2, b), 1);
}

// With the same object on both sides, each instance matches the event as self and as other.
// Handling the pair from each side would give four calls instead of two.
TEST_P(CollisionEventsTest, ObjectCollidingWithItselfGivesOneEventEachPerPair) {
    objects.Add(0, -1, kSprite16);
    Event(0, 0);
    Prepare();
    CInstance* a = Make(0, 0.0f, 0.0f);
    CInstance* b = Make(0, 8.0f, 0.0f);
    Collision_HandleEvents();
    EXPECT_EQ(EventsOn(a, b), 1);
    EXPECT_EQ(EventsOn(b, a), 1);
    EXPECT_EQ(events.calls.size(), 2u);
}

TEST_P(CollisionEventsTest, InstancesMadeByAnEventWaitForTheNextFrame) {
    objects.Add(0, -1, kSprite16);
    objects.Add(1, -1, kSprite16);
    Event(0, 1);
    Prepare();
    CInstance* a = Make(0, 0.0f, 0.0f);
    Make(1, 2.0f, 0.0f);
    CInstance* born = nullptr;
    events.onPerform = [&](const EventCall&) {
        // Makes a single instance: the hook runs for both sides and again in the second frame. The
        // new instance covers x 1..16 and so overlaps a at once, yet must not take part in the
        // running pass.
        if (!born) born = Make(1, 1.0f, 0.0f);
    };
    Collision_HandleEvents();
    ASSERT_NE(born, nullptr);
    EXPECT_EQ(EventsOn(a, born), 0);
    // Cleared so that the count below comes from the second frame alone.
    events.calls.clear();
    Collision_HandleEvents();
    EXPECT_EQ(EventsOn(a, born), 1);
}

// --- the index side only -------------------------------------------------------------

class CollisionPassTest : public CollisionFixture {
protected:
    // Frees the lists and the collected pairs before the base class ends, as the tests of this
    // class fill both.
    void TearDown() override {
        ObjectLists_Free();
        Collision_FreePairList();
        CollisionFixture::TearDown();
    }
};

// Instances a and b overlap at x 0..15 and 8..23, while the other two stand alone. The animated
// one touches nothing, so it can be queued only for its changing mask.
TEST_F(CollisionPassTest, ThePartnerAndAnimatedMasksAreQueuedForTheNextFrame) {
    objects.Add(0, -1, kSprite16);
    objects.Event(0, kCollision, 1);
    objects.Add(1, -1, kSprite16);
    objects.Add(2, -1, kSpriteAnimated);
    objects.Event(2, kCollision, 1);
    ObjectLists_Rebuild();
    CInstance* a = Make(0, 0.0f, 0.0f);
    CInstance* b = Make(1, 8.0f, 0.0f);
    CInstance* lonely = Make(0, 400.0f, 400.0f);
    CInstance* animated = Make(2, 200.0f, 200.0f);
    Collision_HandleEvents();
    // Both objects take part in collision events, so both searched; the one
    // found by the other is queued to check again next frame.
    ASSERT_EQ(Collision_PairCount(), 1);
    CInstance* searcher = Collision_Pairs()[0].a;
    CInstance* partner = Collision_Pairs()[0].b;
    // Either instance may search first, so the test takes the roles from the stored pair and only
    // requires that the two are a and b.
    EXPECT_TRUE((searcher == a && partner == b) || (searcher == b && partner == a));
    EXPECT_TRUE(SpatialIndex_IsQueued(partner)) << "the partner of a collision checks again next frame";
    EXPECT_FALSE(SpatialIndex_IsQueued(searcher));
    EXPECT_TRUE(SpatialIndex_IsQueued(animated)) << "its mask changes with the image";
    EXPECT_FALSE(SpatialIndex_IsQueued(lonely));

    // A quiet frame: only the queued instances search, and the partner finds
    // the searcher again.
    events.calls.clear();
    Collision_HandleEvents();
    ASSERT_EQ(Collision_PairCount(), 1);
    // The roles are swapped: last frame's partner is now the searcher. If the partner were not
    // queued, two instances that overlap without moving would get no event in this frame.
    EXPECT_EQ(Collision_Pairs()[0].a, partner);
    EXPECT_EQ(EventsOn(partner, searcher), 1);
    EXPECT_EQ(EventsOn(searcher, partner), 1);
}

// All three instances lie on the same spot, so the boxes cannot explain a skipped pair. The
// callback is called directly, with the found instance first and the searcher second.
TEST_F(CollisionPassTest, PairCallbackSkipsSelfSearchedAndEventlessPairs) {
    objects.Add(0, -1, kSprite16);
    objects.Event(0, kCollision, 1);
    objects.Add(1, -1, kSprite16);
    objects.Add(2, -1, kSprite16);
    CInstance* a = Make(0, 0.0f, 0.0f);
    CInstance* b = Make(1, 0.0f, 0.0f);
    CInstance* c = Make(2, 0.0f, 0.0f);
    Collision_HandleEvents();  // settles the lists; the pair table is not built
    // The pass may already have stored pairs, so the checks compare with this count rather than
    // with zero.
    const int32_t before = Collision_PairCount();
    EXPECT_TRUE(Collision_PairCallback(a, a));
    // Objects 2 and 0 have no event with each other in either direction. The result is true for
    // skipped and stored pairs alike, so only the count shows which happened.
    EXPECT_TRUE(Collision_PairCallback(c, a));
    EXPECT_EQ(Collision_PairCount(), before);
    EXPECT_TRUE(Collision_PairCallback(b, a));
    ASSERT_EQ(Collision_PairCount(), before + 1);
    // The searcher, the second argument, is stored as a and the instance it found as b.
    EXPECT_EQ(Collision_Pairs()[before].a, a);
    EXPECT_EQ(Collision_Pairs()[before].b, b);
}

// Fourteen instances stand one pixel apart. The first covers x 0..15 and the last 13..28, so each
// overlaps all others: 14 * 13 / 2 = 91 pairs, and two calls for each pair give 182.
TEST_F(CollisionPassTest, PairListGrowsPastItsFirstCapacity) {
    objects.Add(0, -1, kSprite16);
    objects.Event(0, kCollision, 0);
    ObjectLists_Rebuild();
    for (int k = 0; k < 14; ++k) Make(0, float(k), 0.0f);  // 91 overlapping pairs
    Collision_HandleEvents();
    EXPECT_EQ(Collision_PairCount(), 91);
    EXPECT_EQ(Collision_PairCounter, 91);
    EXPECT_EQ(events.calls.size(), 182u);
}

// Global because the profiler hooks are plain functions, which have no way to reach a variable
// local to the test.
std::vector<std::string> g_markers;
void Push(int32_t group, int32_t id) { g_markers.push_back(std::to_string(group) + "/" + std::to_string(id)); }
void Pop() { g_markers.push_back("pop"); }

// The scene is empty, so the marker must be opened and closed even when there is nothing to
// collide.
TEST_F(CollisionPassTest, ThePassRunsInsideItsProfilerMarker) {
    g_markers.clear();
    CollisionPass_SetProfilerHooks(Push, Pop);
    Collision_HandleEvents();
    // Taken out before the check, since the hooks are global and would go on recording in later
    // tests.
    CollisionPass_SetProfilerHooks(nullptr, nullptr);
    EXPECT_EQ(g_markers, (std::vector<std::string>{"6/0", "pop"}));
}

// Gives 100 instances to each of three objects. Object 2 has no event and stands in the way as
// clutter: it overlaps others but must not appear in either result.
TEST_F(CollisionPassTest, IndexAndPairTableAgreeOnARandomScene) {
    objects.Add(0, -1, kSprite16);
    objects.Event(0, kCollision, 1);
    objects.Add(1, -1, colltest::kSprite8);
    objects.Add(2, -1, kSprite16);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(0.0f, 400.0f);
    for (int k = 0; k < 300; ++k) Make(k % 3, pos(rng), pos(rng));
    using Calls = std::set<std::pair<int32_t, int32_t>>;
    // Runs one frame in the chosen way and returns its calls as pairs of ids. The lists are
    // rebuilt each time because the pair table depends on FastCollision; a set is used because the
    // two ways may find pairs in a different order.
    auto frame = [&](bool index) {
        FastCollision = index;
        ObjectLists_Rebuild();
        events.calls.clear();
        if (index) {
            // Every instance checks, as in the first frame of a room.
            for (CInstance* i : m_made) SpatialIndex_QueueCollisionCheck(i);
        }
        Collision_HandleEvents();
        Calls calls;
        for (const EventCall& c : events.calls) {
            // insert reports false for a pair that is already there. Without this check the set
            // would hide an event performed twice.
            EXPECT_TRUE(calls.insert({c.self->id, c.other->id}).second) << "one event per side and frame";
        }
        return calls;
    };
    const Calls byIndex = frame(true);
    const Calls byTable = frame(false);
    // Two empty sets would also be equal, so the scene must give a fair number of events for the
    // comparison to mean something.
    EXPECT_GT(byIndex.size(), 20u);
    EXPECT_EQ(byIndex, byTable);
    // After everything moves (with the index on, as it stays for a game),
    // the index still agrees.
    FastCollision = true;
    std::uniform_real_distribution<float> step(-9.0f, 9.0f);
    for (CInstance* i : m_made) Move(i, i->x + step(rng), i->y + step(rng));
    const Calls movedByIndex = frame(true);
    const Calls movedByTable = frame(false);
    EXPECT_EQ(movedByIndex, movedByTable);
    // Shows that the moves changed which instances overlap, so the second comparison is not a
    // repeat of the first.
    EXPECT_NE(movedByIndex, byIndex);
}

// ---------------------------------------------------------------------------
// Per-event object lists and the pair table

class ObjectListsTest : public CollisionFixture {
protected:
    // Some tests clear feature bits. All of them are turned on again here, as the flags are
    // global.
    void TearDown() override {
        ObjectLists_Free();
        ObjectLists_FeatureFlags = ~uint64_t(0);
        CollisionFixture::TearDown();
    }
    // A type and subtype without a list gives a null pointer, which becomes an empty vector, so
    // the tests can compare contents without a check of their own.
    std::vector<int32_t> List(int32_t type, int32_t subtype) {
        const int32_t* p = ObjectLists_Objects(type, subtype);
        return p ? std::vector<int32_t>(p, p + ObjectLists_Count(type, subtype)) : std::vector<int32_t>{};
    }
    // Copies the table in its own order and keeps which object comes first, so a comparison also
    // checks both.
    std::vector<std::pair<int32_t, int32_t>> Pairs() {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t i = 0; i < CollisionPairs_Count(); ++i)
            out.emplace_back(CollisionPairs_Get()[i].objectA, CollisionPairs_Get()[i].objectB);
        return out;
    }
};

TEST_F(ObjectListsTest, ListsHoldObjectsWithTheEventIncludingInheritedOnes) {
    objects.Add(0);
    objects.Event(0, 3, 0);   // Step
    objects.Add(1, 0);        // inherits Step
    objects.Add(2);
    objects.Event(2, 8, 64);  // Draw GUI
    objects.Add(4);           // index 3 has no object
    objects.Event(4, 3, 0);
    objects.Event(4, 2, 12);  // the last alarm subtype built
    ObjectLists_Rebuild();
    // The objects come in ascending index order, the child 1 is listed through its parent, and the
    // gap at index 3 is passed over.
    EXPECT_EQ(List(3, 0), (std::vector<int32_t>{0, 1, 4}));
    EXPECT_EQ(List(8, 64), (std::vector<int32_t>{2}));
    EXPECT_EQ(List(2, 12), (std::vector<int32_t>{4}));
    EXPECT_TRUE(List(3, 1).empty());
    EXPECT_EQ(ObjectLists_Count(15, 0), 0) << "outside the table";
    EXPECT_EQ(ObjectLists_Count(3, -1), 0);
}

TEST_F(ObjectListsTest, SubtypesBeyondATypesRangeAreNotBuilt) {
    objects.Add(0);
    objects.Event(0, 3, 17);  // step subtypes stop at 16
    objects.Event(0, 8, 78);  // draw subtypes stop at 77
    objects.Event(0, kCollision, 0);
    // Counts lie in one flat array, at type * kObjectEventSubtypes + subtype. The 7 is a mark: a
    // rebuild that touched type 11 would overwrite it.
    ObjectEventCounts[11 * kObjectEventSubtypes] = 7;  // types 11 and 12 are left alone
    ObjectLists_Rebuild();
    EXPECT_EQ(ObjectLists_Count(3, 17), 0);
    EXPECT_EQ(ObjectLists_Count(8, 78), 0);
    EXPECT_EQ(ObjectLists_Count(kCollision, 0), 0) << "collision lists are always empty";
    EXPECT_EQ(ObjectEventCounts[11 * kObjectEventSubtypes], 7);
    // The test wrote a count without a list behind it, so it is taken back before the lists are
    // freed.
    ObjectEventCounts[11 * kObjectEventSubtypes] = 0;
}

TEST_F(ObjectListsTest, ListsGrowFiveEntriesAtATime) {
    for (int32_t i = 0; i < 7; ++i) {
        objects.Add(i);
        objects.Event(i, 0, 0);
    }
    ObjectLists_Rebuild();
    EXPECT_EQ(ObjectLists_Count(0, 0), 7);
    // Seven entries need two steps of five, hence 10. Entry 0 of the flat array is type 0, subtype
    // 0.
    EXPECT_EQ(ObjectEventLists[0].capacity, 10);
    // A rebuild reuses the arrays.
    ObjectLists_Rebuild();
    // Still seven entries: a rebuild starts each list from the beginning, and adding to the old
    // contents would give 14.
    EXPECT_EQ(List(0, 0), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(ObjectListsTest, WithTheIndexOnlyTheMarksAreSet) {
    FastCollision = true;
    // The feature bit for the pair table would keep the table even with the index on, so the bits
    // are cleared to see the index alone.
    ObjectLists_FeatureFlags = 0;
    objects.Add(3);
    objects.Event(3, kCollision, 5);
    objects.Add(5);
    objects.Add(6);
    ObjectLists_Rebuild();
    EXPECT_EQ(CollisionPairs_Count(), 0);
    EXPECT_TRUE(objects.Get(3)->flags & kObjectCollisionEvents);
    // Object 5 has no event of its own. It is marked because object 3 names it, as an instance on
    // either side can be the one that has to search.
    EXPECT_TRUE(objects.Get(5)->flags & kObjectCollisionEvents);
    EXPECT_FALSE(objects.Get(6)->flags & kObjectCollisionEvents);
}

// With an event on one side only, the object that has it comes first, so 5 on 3 is stored as {5,
// 3}. With events on both sides the smaller index comes first and the reverse pair is not added.
TEST_F(ObjectListsTest, PairTableHoldsEachUnorderedPairOnce) {
    struct Case {
        const char* name;
        bool threeOnFive;
        bool fiveOnThree;
        std::pair<int32_t, int32_t> expected;
    } cases[] = {
        {"both ways", true, true, {3, 5}},
        {"only the larger", false, true, {5, 3}},
        {"only the smaller", true, false, {3, 5}},
    };
    FastCollision = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins the object table anew, or the events of the case before would count in
        // this one.
        TableObjects::Begin();
        objects.Add(3);
        objects.Add(5);
        if (c.threeOnFive) objects.Event(3, kCollision, 5);
        if (c.fiveOnThree) objects.Event(5, kCollision, 3);
        ObjectLists_Rebuild();
        ASSERT_EQ(Pairs().size(), 1u);
        EXPECT_EQ(Pairs()[0], c.expected);
        EXPECT_EQ(CollisionPairs_Get()[0].enabled, 1);
        EXPECT_TRUE(objects.Get(3)->flags & kObjectCollisionEvents);
        EXPECT_TRUE(objects.Get(5)->flags & kObjectCollisionEvents);
    }
}

TEST_F(ObjectListsTest, PhysicsOrTheFeatureBitKeepThePairTableWithTheIndex) {
    FastCollision = true;
    objects.Add(0);
    objects.Event(0, kCollision, 1);
    objects.Add(1);
    ObjectLists_FeatureFlags = uint64_t(1) << kFeatureBitCollisionPairTable;
    ObjectLists_Rebuild();
    EXPECT_EQ(Pairs(), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
    ObjectLists_FeatureFlags = 0;
    // Physics on one object is enough, and here it is the target rather than the object with the
    // event.
    objects.Get(1)->usesPhysics = true;
    ObjectLists_Rebuild();
    EXPECT_EQ(Pairs(), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
    objects.Get(1)->usesPhysics = false;
    ObjectLists_Rebuild();
    // With both reasons gone the rebuild must also drop the pair it stored before, not merely stop
    // adding new ones.
    EXPECT_TRUE(Pairs().empty());
}

TEST_F(ObjectListsTest, AnEmptyTableGivesEmptyLists) {
    FastCollision = false;
    objects.Add(0);
    objects.Event(0, 0, 0);
    objects.Event(0, kCollision, 0);
    // The events are added first and the table is freed after that, so the rebuild has to go by
    // the table as it is now.
    TableObjects::Free();
    ObjectLists_Rebuild();
    EXPECT_EQ(ObjectLists_Count(0, 0), 0);
    EXPECT_EQ(CollisionPairs_Count(), 0);
}

}  // namespace collision_events
