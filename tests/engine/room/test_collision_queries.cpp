// Collision and instance queries, each with the spatial index on and off:
// shape queries, placement tests, point and position queries, nearest and
// furthest, instance counts, and how the index is prepared for a query.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/room/CollisionTestSupport.h"
#include "engine/room/CollisionQueries.h"

namespace collision_queries {

using colltest::CollisionFixture;
using colltest::kSprite16;
using colltest::kSprite8;

using Ids = std::set<int32_t>;

// Compares the answers of the query commands, as sets of instance ids, with what the positions of
// the instances call for. The first group runs each scene with the spatial index and with a plain
// walk over the instances, and both must give the same result. A command that is given a list puts
// its hits there and returns null; without a list it returns one instance. The second group looks
// at SpatialIndex_PrepareQuery, which chooses between tree, walk and no search and brings objects
// into the tree when they are first asked for. The last test covers how a pair test refreshes a
// box with the index off.
Ids IdsOf(const CInstanceArray& list) {
    Ids out;
    for (int32_t i = 0; i < list.count; ++i) out.insert(list.items[i]->id);
    return out;
}

// The bool parameter is the value of FastCollision. Tests in this class may not expect anything
// that holds for only one of the two ways.
class QueryTest : public CollisionFixture, public ::testing::WithParamInterface<bool> {
protected:
    // The objects are the same for all tests here; each test makes its own instances. Sprite 8 on
    // the child against 16 on the parent lets a test tell their boxes apart.
    void SetUp() override {
        CollisionFixture::SetUp();
        FastCollision = GetParam();
        objects.Add(0, -1, kSprite16);         // wall (made solid per test)
        objects.Add(1, -1, kSprite16);         // parent
        objects.Add(2, 1, kSprite8);           // child of 1
        objects.Add(3, -1, kSprite16);         // unrelated
        objects.Add(4, -1, -1);                // no sprite
    }
    // The list owns an array that grows during the queries and has to be freed by hand.
    void TearDown() override {
        list.Free();
        CollisionFixture::TearDown();
    }

    // Sets the count back to 0 and keeps the array, so hits of an earlier query do not mix in. The
    // result must be null because the hits go to the list.
    Ids Rect(float x1, float y1, float x2, float y2, int32_t target, CInstance* self = nullptr, bool notMe = false) {
        list.count = 0;
        EXPECT_EQ(Command_CollisionRectangle(self, x1, y1, x2, y2, target, false, notMe, &list), nullptr);
        return IdsOf(list);
    }
    Ids Line(float x1, float y1, float x2, float y2, int32_t target) {
        list.count = 0;
        Command_CollisionLine(nullptr, x1, y1, x2, y2, target, false, false, &list);
        return IdsOf(list);
    }

    // Shared by the helpers and overwritten by each call. They return a separate set of ids, so
    // earlier results stay valid.
    CInstanceArray list;
};

INSTANTIATE_TEST_SUITE_P(IndexOnAndOff, QueryTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Index" : "Walk");
                         });

TEST_P(QueryTest, RectangleCornersInEitherOrderFindTheSameInstances) {
    CInstance* a = Make(1, 0.0f, 0.0f);
    CInstance* b = Make(3, 40.0f, 0.0f);
    Make(3, 200.0f, 200.0f);
    const Ids expected{a->id, b->id};
    // The rectangle spans x 10..45 and so reaches both a at 0..15 and b at 40..55. The next two
    // calls swap both axes and then x alone; a query that did not sort its corners would find
    // nothing there.
    EXPECT_EQ(Rect(10.0f, 5.0f, 45.0f, 6.0f, kQueryTargetAll), expected);
    EXPECT_EQ(Rect(45.0f, 6.0f, 10.0f, 5.0f, kQueryTargetAll), expected);
    EXPECT_EQ(Rect(45.0f, 5.0f, 10.0f, 6.0f, kQueryTargetAll), expected);
    // Touching the last pixel column counts; one past it does not.
    EXPECT_EQ(Rect(15.0f, 0.0f, 15.5f, 1.0f, kQueryTargetAll), Ids{a->id});
    EXPECT_EQ(Rect(16.0f, 0.0f, 30.0f, 1.0f, kQueryTargetAll), Ids{});
}

TEST_P(QueryTest, NegativeFractionalRectangleMeetsThePixelItCovers) {
    CInstance* a = Make(1, -16.0f, -16.0f);  // pixels -16..-1
    // Both corners lie in pixel -1, the last one of the instance. Cutting the fraction off toward
    // zero would give pixel 0, which is outside, so the coordinates have to be rounded down.
    EXPECT_EQ(Rect(-0.7f, -0.7f, -0.2f, -0.2f, kQueryTargetAll), Ids{a->id});
    // Asks again by object, as a query on all and a query on one object are prepared differently.
    EXPECT_EQ(Rect(-0.7f, -0.7f, -0.2f, -0.2f, 1), Ids{a->id});
}

// The three boxes all overlap the query rectangle, so only the target decides what is found.
// Object 2 is a child of 1: a query on 1 finds both, a query on 2 leaves the parent out.
TEST_P(QueryTest, ObjectTargetsIncludeDescendantsAndIdsOnlyThemselves) {
    CInstance* parent = Make(1, 0.0f, 0.0f);
    CInstance* child = Make(2, 4.0f, 4.0f);
    CInstance* other = Make(3, 2.0f, 2.0f);
    EXPECT_EQ(Rect(0.0f, 0.0f, 10.0f, 10.0f, 1), (Ids{parent->id, child->id}));
    EXPECT_EQ(Rect(0.0f, 0.0f, 10.0f, 10.0f, 2), Ids{child->id});
    EXPECT_EQ(Rect(0.0f, 0.0f, 10.0f, 10.0f, other->id), Ids{other->id});
    EXPECT_EQ(Rect(0.0f, 0.0f, 10.0f, 10.0f, 77), Ids{}) << "no such object";
    EXPECT_EQ(Rect(0.0f, 0.0f, 10.0f, 10.0f, 123456), Ids{}) << "no such instance";
    // Without a list the command returns the hit itself.
    EXPECT_EQ(Command_CollisionRectangle(nullptr, 0.0f, 0.0f, 10.0f, 10.0f, 3, false, false, nullptr), other);
}

TEST_P(QueryTest, NotMeLeavesTheCallerOut) {
    CInstance* self = Make(1, 0.0f, 0.0f);
    CInstance* b = Make(1, 4.0f, 0.0f);
    EXPECT_EQ(Rect(0.0f, 0.0f, 8.0f, 8.0f, 1, self, true), Ids{b->id});
    // Leaving the caller out wins even when the target is the caller's own id.
    EXPECT_EQ(Rect(0.0f, 0.0f, 8.0f, 8.0f, self->id, self, true), Ids{});
    EXPECT_EQ(Rect(0.0f, 0.0f, 8.0f, 8.0f, 1, self, false), (Ids{self->id, b->id}));
}

// All three instances share one spot and one object, so only their state can keep them out of the
// results.
TEST_P(QueryTest, DestroyedAndDeactivatedInstancesAreIgnored) {
    CInstance* dead = Make(1, 0.0f, 0.0f);
    CInstance* asleep = Make(1, 0.0f, 0.0f);
    CInstance* alive = Make(1, 0.0f, 0.0f);
    dead->instanceFlags |= kInstanceMarkedForDestruction;
    asleep->SetActivationFlag(true);
    EXPECT_EQ(Rect(0.0f, 0.0f, 4.0f, 4.0f, kQueryTargetAll), Ids{alive->id});
    EXPECT_EQ(Command_InstanceNumber(1), 1);
    // For an instance id the count is 1 or 0, and a marked instance already counts as gone.
    EXPECT_EQ(Command_InstanceNumber(dead->id), 0);
    EXPECT_EQ(Command_InstanceNumber(alive->id), 1);
}

TEST_P(QueryTest, LineFromEitherEndFindsTheSameInstances) {
    CInstance* a = Make(1, 0.0f, 0.0f);
    CInstance* b = Make(3, 40.0f, 30.0f);
    Make(3, 0.0f, 100.0f);
    const Ids expected{a->id, b->id};
    // The line rises from (5, 5) and is at y of about 32 when it reaches x 40, inside b, which
    // covers y 30..45. Queried from the far end, both coordinates run backwards and the result
    // must not change.
    EXPECT_EQ(Line(5.0f, 5.0f, 50.0f, 40.0f, kQueryTargetAll), expected);
    EXPECT_EQ(Line(50.0f, 40.0f, 5.0f, 5.0f, kQueryTargetAll), expected);
    // Passes below b, which ends at y 45, and above the third instance, which starts at y 100.
    EXPECT_EQ(Line(0.0f, 60.0f, 100.0f, 60.0f, kQueryTargetAll), Ids{});
}

TEST_P(QueryTest, TreeAndWalkAgreeOnRandomLinesAndRectangles) {
    // A scattered room queried with random shapes: every answer must match a
    // plain test of every instance (which is what the walk does).
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> pos(-50.0f, 650.0f);
    std::vector<CInstance*> all;
    // Instances stand on whole pixels while the shapes below keep their fractions, so edges are
    // met at many different offsets.
    for (int k = 0; k < 150; ++k) all.push_back(Make(k % 2 ? 1 : 3, std::floor(pos(rng)), std::floor(pos(rng))));
    for (int q = 0; q < 400; ++q) {
        const float x1 = pos(rng), y1 = pos(rng);
        // Steep, shallow, short and long segments alike.
        const float x2 = q % 4 == 0 ? x1 + 0.9f : pos(rng);
        const float y2 = q % 4 == 1 ? y1 + 0.5f : pos(rng);
        Ids lineExpected, rectExpected;
        for (CInstance* i : all) {
            // Asks each instance directly, with no search in front. A difference then comes from
            // how the candidates were found and not from the shape test.
            if (i->CollideLine(x1, y1, x2, y2, false)) lineExpected.insert(i->id);
            if (i->CollideRectangle(x1, y1, x2, y2, false)) rectExpected.insert(i->id);
        }
        // Prints the coordinates with a failure, so that a single query out of the 400 can be
        // repeated.
        SCOPED_TRACE(std::to_string(x1) + "," + std::to_string(y1) + " - " + std::to_string(x2) + "," +
                     std::to_string(y2));
        // ASSERT ends the test at the first difference instead of reporting one for every query
        // that follows.
        ASSERT_EQ(Line(x1, y1, x2, y2, kQueryTargetAll), lineExpected);
        ASSERT_EQ(Rect(x1, y1, x2, y2, kQueryTargetAll), rectExpected);
    }
}

// Instance a covers x 0..15 and b, with the smaller sprite, 30..37. The point at x 20 falls in the
// gap between them.
TEST_P(QueryTest, PointEllipseAndPositionQueries) {
    CInstance* a = Make(1, 0.0f, 0.0f);
    CInstance* b = Make(2, 30.0f, 0.0f);
    EXPECT_EQ(Command_CollisionPoint(nullptr, 5.0f, 5.0f, kQueryTargetAll, false, false, nullptr), a);
    EXPECT_EQ(Command_CollisionPoint(a, 5.0f, 5.0f, kQueryTargetAll, false, true, nullptr), nullptr);
    EXPECT_EQ(Command_CollisionPoint(nullptr, 20.0f, 5.0f, kQueryTargetAll, false, false, nullptr), nullptr);
    // The ellipse is given by its bounding rectangle. This one is centred on (30, 2.5), at the
    // left edge of b, and starts to the right of a.
    EXPECT_EQ(Command_CollisionEllipse(nullptr, 20.0f, -5.0f, 40.0f, 10.0f, 1, false, false, nullptr), b);
    list.count = 0;
    Command_CollisionEllipse(nullptr, 0.0f, 0.0f, 40.0f, 10.0f, 1, false, false, &list);
    EXPECT_EQ(IdsOf(list), (Ids{a->id, b->id}));
    EXPECT_EQ(Command_InstancePosition(32.0f, 3.0f, 2, nullptr), b);
    // The point is inside b, but b is of object 2, so asking for object 3 finds nothing.
    EXPECT_EQ(Command_InstancePosition(32.0f, 3.0f, 3, nullptr), nullptr);
    EXPECT_TRUE(Command_PositionOccupied(1.0f, 1.0f, a->id));
    EXPECT_FALSE(Command_PositionOccupied(100.0f, 1.0f, kQueryTargetAll));
}

// A placement test answers for a position where the caller is not. Afterwards its position, box,
// flags and tree entry must all be as before.
TEST_P(QueryTest, InstancePlaceLeavesTheCallerExactlyAsItWas) {
    CInstance* self = Make(1, 3.5f, 7.25f);
    CInstance* other = Make(3, 40.0f, 0.0f);
    // Brings the box up to date first, so that the copy taken below is a valid one to compare
    // with.
    self->ComputeBoundingBox(true);
    // A first query on all may take the caller into the tree; that is the
    // index's doing, not the placement's.
    Command_PlaceMeeting(self, 500.0f, 500.0f, kQueryTargetAll);
    // Copied after the warm-up query, because entering the tree may itself change the flags.
    const InstanceBBox box = self->bbox;
    const uint32_t flags = self->instanceFlags;
    // At x 30 the caller would cover 30..45 and meet the other instance at 40..55. At x 0 it would
    // end at 15 and miss it.
    EXPECT_EQ(Command_InstancePlace(self, 30.0f, 0.0f, 3, nullptr), other);
    EXPECT_EQ(Command_InstancePlace(self, 0.0f, 0.0f, 3, nullptr), nullptr);
    EXPECT_TRUE(Command_PlaceMeeting(self, 30.0f, 0.0f, kQueryTargetAll));
    EXPECT_FALSE(Command_PlaceMeeting(self, 30.0f, 0.0f, 1)) << "self is never its own hit";
    EXPECT_FLOAT_EQ(self->x, 3.5f);
    EXPECT_FLOAT_EQ(self->y, 7.25f);
    EXPECT_EQ(self->bbox.left, box.left);
    EXPECT_EQ(self->bbox.top, box.top);
    EXPECT_EQ(self->bbox.right, box.right);
    EXPECT_EQ(self->bbox.bottom, box.bottom);
    EXPECT_EQ(self->instanceFlags, flags);
    // Its tree entry still answers for where it really is.
    EXPECT_EQ(Rect(4.0f, 8.0f, 5.0f, 9.0f, 1), Ids{self->id});
    // Looks at the place that was only tried out. A tree entry moved there and left behind would
    // show up here.
    EXPECT_EQ(Rect(30.0f, 0.0f, 31.0f, 1.0f, 1), Ids{});
}

// Placed at 100, the caller covers 100..115 on both axes, which takes in a on the same spot and
// the smaller b at 108..115. The caller itself is not listed, although the target is all.
TEST_P(QueryTest, InstancePlaceListCollectsEveryHit) {
    CInstance* self = Make(1, 0.0f, 0.0f);
    CInstance* a = Make(3, 100.0f, 100.0f);
    CInstance* b = Make(2, 108.0f, 108.0f);
    Make(3, 300.0f, 300.0f);
    EXPECT_EQ(Command_InstancePlace(self, 100.0f, 100.0f, kQueryTargetAll, &list), nullptr);
    EXPECT_EQ(IdsOf(list), (Ids{a->id, b->id}));
}

TEST_P(QueryTest, PlaceFreeIgnoresNonSolidsAndSelfPlaceEmptyCountsAll) {
    // Makes the object solid for this test only, before its instances are made.
    objects.Get(0)->flags |= kObjectFlagSolid;
    CInstance* self = Make(0, 0.0f, 0.0f);  // solid itself
    CInstance* wall = Make(0, 100.0f, 0.0f);
    Make(3, 0.0f, 100.0f);  // not solid
    EXPECT_TRUE(Command_PlaceFree(self, 0.0f, 0.0f)) << "its own place";
    // At y 95 the caller covers 95..110 and overlaps the instance at y 100. That one is not solid,
    // so the place is free here, while the same place is not empty in the check on all below.
    EXPECT_TRUE(Command_PlaceFree(self, 0.0f, 95.0f)) << "a non-solid instance";
    // At x 90 the caller covers 90..105 and meets the solid wall that starts at 100.
    EXPECT_FALSE(Command_PlaceFree(self, 90.0f, 0.0f));
    EXPECT_TRUE(Command_PlaceEmpty(self, 0.0f, 0.0f, kQueryTargetAll));
    EXPECT_FALSE(Command_PlaceEmpty(self, 0.0f, 95.0f, kQueryTargetAll));
    // Asked for object 0 only, the instance of object 3 in that place does not count.
    EXPECT_TRUE(Command_PlaceEmpty(self, 0.0f, 95.0f, 0));
    EXPECT_FALSE(Command_PlaceEmpty(self, 0.0f, 95.0f, 3));
    EXPECT_TRUE(Command_PlaceEmpty(self, 90.0f, 0.0f, 77)) << "a missing object is empty";
    EXPECT_FALSE(Command_PlaceEmpty(self, 90.0f, 0.0f, wall->id));
    // The position has to be back where it was after all the trial placements.
    EXPECT_FLOAT_EQ(self->x, 0.0f);
    EXPECT_FLOAT_EQ(self->y, 0.0f);
}

// Distance goes to the position and not to the box: the box of second covers x -10..5 and contains
// the origin, so by box it would win outright instead of tying at 10.
TEST_P(QueryTest, NearestAndFurthestBreakTiesByListOrder) {
    CInstance* first = Make(1, 10.0f, 0.0f);
    CInstance* second = Make(3, -10.0f, 0.0f);  // same distance from the origin
    CInstance* far = Make(3, 0.0f, 50.0f);
    CInstance* alsoFar = Make(1, 50.0f, 0.0f);
    // The active list keeps creation order at equal depth.
    EXPECT_EQ(Command_InstanceNearest(0.0f, 0.0f, kQueryTargetAll), first);
    // Both candidates are 50 away and the one made first is kept, so an equal distance must not
    // replace an earlier find.
    EXPECT_EQ(Command_InstanceFurthest(0.0f, 0.0f, kQueryTargetAll), far);
    EXPECT_EQ(Command_InstanceNearest(0.0f, 0.0f, 3), second);
    EXPECT_EQ(Command_InstanceFurthest(0.0f, 0.0f, 1), alsoFar);
    EXPECT_EQ(Command_InstanceNearest(0.0f, 0.0f, first->id), nullptr) << "ids are not searched";
    EXPECT_EQ(Command_InstanceNearest(0.0f, 0.0f, 77), nullptr);
    EXPECT_EQ(Command_InstanceNearest(0.0f, 0.0f, -1), nullptr);
}

TEST_P(QueryTest, InstanceNumberCountsChildrenAndPendingChanges) {
    Make(1, 0.0f, 0.0f);
    Make(2, 0.0f, 0.0f);
    Make(2, 0.0f, 0.0f);
    CInstance* changing = Make(3, 0.0f, 0.0f);
    // One instance of the parent and two of its child.
    EXPECT_EQ(Command_InstanceNumber(1), 3);
    EXPECT_EQ(Command_InstanceNumber(2), 2);
    EXPECT_EQ(Command_InstanceNumber(kQueryTargetAll), 4);
    EXPECT_EQ(Command_InstanceNumber(77), 0);
    EXPECT_EQ(Command_InstanceNumber(-1), 0);
    // Changed into object 2 this step: not on its list yet, but counted.
    changing->ChangeObject(2);
    // Two instances on the list of object 2 and the one whose change is still pending.
    EXPECT_EQ(Command_InstanceNumber(2), 3);
    changing->ApplyObjectChange();
    // Emptied by hand once the change is applied. The instance is now on the list of object 2, and
    // a leftover pending entry could count it a second time.
    ChangedObjectList.count = 0;
    EXPECT_EQ(Command_InstanceNumber(2), 3);
    EXPECT_EQ(Command_InstanceNumber(3), 0);
}

// --- the index side --------------------------------------------------------------------

class PrepareQueryTest : public CollisionFixture {
protected:
    // The objects differ in what decides on entry to the tree: a parent, the child that comes with
    // it, one without a shape, one with collisions off, and a plain one for comparison.
    void SetUp() override {
        CollisionFixture::SetUp();
        objects.Add(0, -1, kSprite16);
        objects.Add(1, 0, kSprite16);  // child of 0
        objects.Add(2, -1, -1);        // no sprite
        objects.Add(3, -1, kSprite16).flags &= ~kObjectCollisionsEnabled;  // collisions off
        objects.Add(4, -1, kSprite16);  // never queried
    }
};

TEST_F(PrepareQueryTest, TargetsThatCannotUseTheTree) {
    ObjectDef* def = nullptr;
    // A single instance is quicker to test directly, so an instance id asks for the walk even when
    // the index is on.
    EXPECT_EQ(SpatialIndex_PrepareQuery(123456, &def), kQueryWalk);
    EXPECT_EQ(SpatialIndex_PrepareQuery(77, &def), kQueryNothing);
    EXPECT_EQ(SpatialIndex_PrepareQuery(4, &def), kQueryNothing) << "no instances";
    // The object is handed back even when there is nothing to search.
    EXPECT_EQ(def, objects.Get(4));
    FastCollision = false;
    // Object 0 has no instances either, yet the answer is now a walk: the flag is looked at before
    // the instances are counted.
    EXPECT_EQ(SpatialIndex_PrepareQuery(0, &def), kQueryWalk);
    EXPECT_EQ(SpatialIndex_PrepareQuery(kQueryTargetAll, &def), kQueryWalk);
}

TEST_F(PrepareQueryTest, AnObjectQueryIndexesTheObjectAndItsDescendants) {
    CInstance* parent = Make(0, 0.0f, 0.0f);
    CInstance* child = Make(1, 50.0f, 0.0f);
    CInstance* bystander = Make(4, 0.0f, 0.0f);
    // Making an instance does not put it in the tree. That waits until a query first asks for its
    // object.
    EXPECT_FALSE(InTree(parent));
    EXPECT_FALSE(InTree(child));
    ObjectDef* def = nullptr;
    EXPECT_EQ(SpatialIndex_PrepareQuery(0, &def), kQueryUseTree);
    EXPECT_EQ(def, objects.Get(0));
    EXPECT_TRUE(InTree(parent));
    EXPECT_TRUE(InTree(child));
    // Stands on the same spot as the parent. It stays out because the query goes by object and not
    // by place.
    EXPECT_FALSE(InTree(bystander));
    EXPECT_TRUE(objects.Get(0)->flags & kObjectIndexed);
    EXPECT_TRUE(objects.Get(1)->flags & kObjectIndexed);
    EXPECT_FALSE(objects.Get(4)->flags & kObjectIndexed);
    // From now on the child follows its moves in the tree.
    Move(child, 200.0f, 200.0f);
    CInstanceArray list;
    Command_CollisionRectangle(nullptr, 200.0f, 200.0f, 201.0f, 201.0f, 0, false, false, &list);
    EXPECT_EQ(IdsOf(list), Ids{child->id});
    list.Free();
}

TEST_F(PrepareQueryTest, TheFirstQueryOnAllIndexesEveryInstanceWithAShape) {
    CInstance* a = Make(0, 0.0f, 0.0f);
    CInstance* b = Make(4, 0.0f, 0.0f);
    CInstance* shapeless = Make(2, 0.0f, 0.0f);
    CInstance* off = Make(3, 0.0f, 0.0f);
    EXPECT_FALSE(SpatialIndex_AllIndexed);
    // A query on one object comes first, so the later query on all has to work with a tree that
    // already holds some instances.
    EXPECT_EQ(Command_CollisionRectangle(nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 4, false, false, nullptr), b);
    EXPECT_EQ(SpatialIndex_PrepareQuery(kQueryTargetAll, nullptr), kQueryUseTree);
    EXPECT_TRUE(SpatialIndex_AllIndexed);
    EXPECT_TRUE(InTree(a));
    EXPECT_TRUE(InTree(b));
    EXPECT_FALSE(InTree(shapeless));
    EXPECT_FALSE(InTree(off)) << "collisions off keeps it out";
    // Accepts either mark on each object, including those whose instances stay out of the tree for
    // lack of a shape or with collisions off.
    for (int32_t i = 0; i <= 4; ++i) EXPECT_TRUE(objects.Get(i)->flags & (kObjectIndexed | kObjectCollisionEvents));
    // Instances made later take part too.
    CInstance* late = Make(4, 300.0f, 300.0f);
    // Enters when it is made, with no query in between.
    EXPECT_TRUE(InTree(late));
}

TEST_F(PrepareQueryTest, ASmallObjectIsWalkedOnceTheTreeIsDeep) {
    // Marked as indexed beforehand, so its instances go into the tree as they are made, with no
    // query needed.
    objects.Add(5, -1, kSprite8).flags |= kObjectIndexed;
    // A grid of 20 by 20 with a spacing of 10, enough entries to give the tree the depth this test
    // depends on. The next line checks that depth.
    for (int k = 0; k < 400; ++k) Make(5, float(k % 20) * 10.0f, float(k / 20) * 10.0f);
    ASSERT_GE(SpatialIndex_Tree()->RootLevel(), 2);
    CInstance* lone = Make(0, 0.0f, 0.0f);
    EXPECT_EQ(SpatialIndex_PrepareQuery(0, nullptr), kQueryWalk);
    // Choosing the walk must also leave the instance out of the tree, and the query below still
    // has to find it.
    EXPECT_FALSE(InTree(lone));
    EXPECT_EQ(Command_CollisionRectangle(nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 0, false, false, nullptr), lone);
}

// A skeleton instance with a mask sprite: the pair test refreshes a dirty box
// as the point test does, so the skeleton gives it and only the sprites then
// decide. Without the index the pair test is what refreshes it (the index
// computes the boxes it stores itself).
class PairRefreshTest : public CollisionFixture {};

TEST_F(PairRefreshTest, ASkeletonWithAMaskGivesThePairTestItsOwnBox) {
    FastCollision = false;
    colltest::SkeletonSprites skeletons(20);
    constexpr int32_t kSkeletonSprite = 9;
    skeletons.Add(kSprite8, 8, 8);
    skeletons.Add(kSkeletonSprite, 16, 16);
    skeletons.shapes[kSkeletonSprite].kind = kSpriteShapeSkeleton;
    // The sprite source is global. The old one is kept so that it can be put back at the end.
    InstanceSprites* old = Instance_SetSprites(&skeletons);
    objects.Add(1, -1, kSprite8);
    objects.Add(5, -1, kSkeletonSprite);
    CInstance* self = Make(1, 0.0f, 0.0f);
    CInstance* other = Make(5, 50.0f, 50.0f);
    // Without a skeleton the box would come from the mask alone, and the checks below would mean
    // nothing.
    ASSERT_NE(other->GetSkeleton(), nullptr);
    other->SetMaskIndex(kSprite8);  // mask box 100..107, skeleton box 80..120
    Move(other, 100.0f, 100.0f);

    // At x 115 the caller covers 115..122. That misses the mask box, which ends at 107, but meets
    // the skeleton box, which ends at 120, so a hit proves that the skeleton box was used.
    EXPECT_TRUE(Command_PlaceMeeting(self, 115.0f, 100.0f, 5));
    EXPECT_EQ(Command_InstancePlace(self, 115.0f, 100.0f, 5, nullptr), other);
    EXPECT_EQ(other->bbox.left, 80);
    EXPECT_EQ(other->bbox.right, 120);
    EXPECT_EQ(Command_CollisionPoint(nullptr, 115.0f, 101.0f, 5, false, false, nullptr), other);
    // At x 125 the caller starts beyond the skeleton box as well.
    EXPECT_FALSE(Command_PlaceMeeting(self, 125.0f, 100.0f, 5));
    // Both instances go while the skeleton sprites are still in place; the old source comes back
    // only after that.
    Delete(other);
    Delete(self);
    Instance_SetSprites(old);
}

}  // namespace collision_queries
