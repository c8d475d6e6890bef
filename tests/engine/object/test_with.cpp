// The `with` iterator: which instances each selector visits, in which order,
// what self and other are inside and after the block, and the temporary
// instance list that gathers an object's instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/code/VariableNames.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/VariableAccess.h"
#include "engine/object/WithIterator.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/object/WithObjectTable.h"

namespace with {

using namespace withtable;

// Drives the iterator through With_Begin, With_Next and With_End as a compiled block would, and
// checks the count, the order of visits and the values of self and other. Each test makes
// instances in a shared world and then either calls RunWith or steps the iterator by hand. Since
// visits run from the end of a list, the order of the Make calls decides the expected results.
// Self and other are the caller's own variables: the iterator overwrites them during the block and
// With_End puts them back.
class WithTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Variable_InitTables(0, 2);
        // Taken before the world is installed, so whatever Install adds to the live count has to
        // be gone again after Remove.
        m_liveAtStart = GC_LiveCount();
        Version2Mode = 0;
        world.Install();
    }
    void TearDown() override {
        // Must come before the comparison, or objects the world still holds could be counted as
        // left over.
        world.Remove();
        EXPECT_EQ(GC_LiveCount(), m_liveAtStart);
    }

    CInstance* Make(int32_t object, bool joinObjectList = true) { return world.Make(object, joinObjectList); }

    // The count is what With_Begin returned, not the number of passes, so a test that checks both
    // shows that they agree. The two vectors stay empty when the body never ran.
    struct Run {
        int32_t count = 0;
        std::vector<CInstance*> selves;   // self in each pass of the body
        std::vector<CInstance*> others;   // other in each pass
        CInstance* selfAfter = nullptr;
        CInstance* otherAfter = nullptr;
    };
    // Runs a block the way compiled code does and records what the body sees.
    static Run RunWith(int32_t selector, CInstance* self, CInstance* other) {
        Run run;
        WithIterator it;
        run.count = With_Begin(it, self, other, selector);
        // Both 0 (nothing to visit) and -1 (a selector that can't be iterated) skip the body.
        if (run.count > 0) {
            // With_Begin has already put the first instance into self, so the body runs before the
            // first With_Next; a plain while loop would miss that instance.
            do {
                run.selves.push_back(self);
                run.others.push_back(other);
            } while (With_Next(it, self));
        }
        // Runs after an empty block too, which lets the tests check that self is unchanged when
        // nothing was visited.
        With_End(it, self, other);
        run.selfAfter = self;
        run.otherAfter = other;
        return run;
    }

    WithWorld world;
    int32_t m_liveAtStart = 0;
};

using Instances = std::vector<CInstance*>;

TEST_F(WithTest, SelfAndOtherSelectorsRunTheBodyOnce) {
    CInstance* a = Make(kLoner);
    CInstance* b = Make(kLoner);
    struct Case {
        int32_t selector;
        CInstance* self;
        CInstance* other;
    };
    // The caller's pair is (a, b). Selectors -1 and -6 both run the body as (a, a), while -2 makes
    // b self and the caller's self a its other.
    for (const Case& c : {Case{-1, a, a}, Case{-6, a, a}, Case{-2, b, a}}) {
        SCOPED_TRACE(c.selector);
        const Run run = RunWith(c.selector, a, b);
        EXPECT_EQ(run.count, 1);
        EXPECT_EQ(run.selves, Instances{c.self});
        EXPECT_EQ(run.others, Instances{c.other});
        EXPECT_EQ(run.selfAfter, a);
        EXPECT_EQ(run.otherAfter, b);
    }
}

TEST_F(WithTest, AllVisitsUsableInstancesFromTheLast) {
    CInstance* first = Make(kLoner);
    CInstance* p = Make(kParent);
    CInstance* c = Make(kChild);
    CInstance* gone = Make(kChild);
    CInstance* last = Make(kLoner);
    // The room holds first, p, c, gone, last in that order. Flagging first and gone leaves p, c,
    // last, which are visited backwards as last, c, p.
    first->instanceFlags |= kInstanceDeactivated;
    gone->instanceFlags |= kInstanceMarkedForDestruction;

    const Run run = RunWith(-3, p, c);
    EXPECT_EQ(run.count, 3);
    EXPECT_EQ(run.selves, (Instances{last, c, p}));
    // Other is the caller's self in every pass, even in the one where p is visited and self and
    // other are the same instance.
    EXPECT_EQ(run.others, (Instances{p, p, p}));
    EXPECT_EQ(run.selfAfter, p);
    EXPECT_EQ(run.otherAfter, c);
}

TEST_F(WithTest, AllInAnEmptyRoomOrWithoutRoom) {
    // Null self and other are accepted when there is nothing to visit.
    EXPECT_EQ(RunWith(-3, nullptr, nullptr).count, 0);
    CInstance* a = Make(kLoner);
    a->instanceFlags |= kInstanceDeactivated;
    const Run run = RunWith(-3, a, nullptr);
    EXPECT_EQ(run.count, 0);
    EXPECT_TRUE(run.selves.empty());
    EXPECT_EQ(run.selfAfter, a);
    CurrentRoom = nullptr;
    EXPECT_EQ(RunWith(-3, a, nullptr).count, 0);
}

TEST_F(WithTest, InstanceIdVisitsThatInstanceWhenUsable) {
    CInstance* self = Make(kLoner);
    CInstance* target = Make(kLoner);
    const Run run = RunWith(target->id, self, nullptr);
    EXPECT_EQ(run.count, 1);
    EXPECT_EQ(run.selves, Instances{target});
    EXPECT_EQ(run.others, Instances{self});
    EXPECT_EQ(run.selfAfter, self);
    EXPECT_EQ(run.otherAfter, nullptr);

    for (uint32_t flag : {kInstanceMarkedForDestruction, kInstanceDeactivated}) {
        SCOPED_TRACE(flag);
        // Assigned rather than or-ed in, so the second round tests deactivation alone, without the
        // destruction mark of the first.
        target->instanceFlags = flag;
        const Run none = RunWith(target->id, self, nullptr);
        EXPECT_EQ(none.count, 0);
        EXPECT_EQ(none.selfAfter, self);
    }
    // An id that no instance here has gives an empty block (0), not the -1 of a selector that
    // can't be iterated.
    EXPECT_EQ(RunWith(100777, self, nullptr).count, 0);
}

TEST_F(WithTest, ObjectVisitsItsInstancesAndItsDescendants) {
    CInstance* self = Make(kLoner);
    CInstance* p1 = Make(kParent);
    CInstance* c1 = Make(kChild);
    CInstance* p2 = Make(kParent);
    CInstance* c2 = Make(kChild);
    c2->instanceFlags |= kInstanceDeactivated;

    Run run = RunWith(kParent, self, nullptr);
    EXPECT_EQ(run.count, 3);
    EXPECT_EQ(run.selves, (Instances{p2, c1, p1}));  // list order p1, c1, p2, visited from the end
    EXPECT_EQ(run.others, (Instances{self, self, self}));
    EXPECT_EQ(run.selfAfter, self);

    // Descent goes downwards only: p1 and p2 are left out, and c2 is deactivated, so c1 remains.
    run = RunWith(kChild, self, nullptr);
    EXPECT_EQ(run.selves, Instances{c1});

    // An object without instances and an object index that doesn't exist give the same answer, 0.
    EXPECT_EQ(RunWith(kEmpty, self, nullptr).count, 0);
    EXPECT_EQ(RunWith(77, self, nullptr).count, 0);  // no such object
}

// The object's own list gives p1, c1; the changed instance follows, then the activated ones.
// Adding p1 a second time moves it, so the list ends as c1, changed, activated, p1 and is visited
// from the end. Five additions thus give a count of 4.
TEST_F(WithTest, ObjectTakesPendingInstancesOfExactlyThatObjectOnce) {
    CInstance* self = Make(kLoner);
    CInstance* p1 = Make(kParent);
    CInstance* c1 = Make(kChild);
    // Changed to the parent this step: still on the loner's list.
    CInstance* changed = Make(kLoner);
    changed->ChangeObject(kParent);
    // Changed to the child: descends from the parent, yet not taken for it.
    CInstance* changedChild = Make(kLoner);
    changedChild->ChangeObject(kChild);
    // Reactivated this step, not yet back on its object's list.
    CInstance* activated = Make(kParent, /*joinObjectList=*/false);
    // This instance was kept off its object's list, so it can be found only through ActivatedList.
    ASSERT_TRUE(ActivatedList.Add(activated));
    // Already on the list: listed once, moved to the end.
    ASSERT_TRUE(ActivatedList.Add(p1));

    const Run run = RunWith(kParent, self, nullptr);
    EXPECT_EQ(run.count, 4);
    EXPECT_EQ(run.selves, (Instances{p1, activated, changed, c1}));
    // The temporary list is left empty and every link is reset.
    EXPECT_EQ(TempInstanceList_Count(), 0);
    // Checks every instance made, including those never gathered; an instance still linked here
    // would carry stale list state into the next block.
    for (CInstance* i : world.made) EXPECT_FALSE(i->withLink.IsLinked());
    (void)changedChild;
}

TEST_F(WithTest, SelectorsThatCannotBeIterated) {
    CInstance* a = Make(kLoner);
    for (int32_t selector : {-4, -5, -7}) {
        SCOPED_TRACE(selector);
        const Run run = RunWith(selector, a, nullptr);
        // Told apart from the 0 of an empty block, although RunWith skips the body for both.
        EXPECT_EQ(run.count, -1);
        EXPECT_TRUE(run.selves.empty());
        EXPECT_EQ(run.selfAfter, a);
    }
    for (int32_t selector : {-8, -9, -100, INT32_MIN}) {
        SCOPED_TRACE(selector);
        EXPECT_EQ(RunWith(selector, a, nullptr).count, 0);
    }
}

// Both iterators work on the same s and o, so each must keep its own saved pair. The inner
// With_End has to run before the outer With_Next, or the outer block would go on with the inner
// block's values.
TEST_F(WithTest, NestedBlocksRestoreTheOuterState) {
    CInstance* self = Make(kLoner);
    CInstance* p1 = Make(kParent);
    CInstance* p2 = Make(kParent);
    CInstance* l1 = Make(kLoner);

    CInstance* s = self;
    CInstance* o = nullptr;
    std::vector<std::pair<CInstance*, CInstance*>> seen;  // (self, other) in the inner body
    WithIterator outer;
    ASSERT_EQ(With_Begin(outer, s, o, kParent), 2);
    do {
        CInstance* outerSelf = s;
        WithIterator inner;
        // Inside the outer block other is the original self, so -2 turns the pair (p2, self) into
        // (self, p2), and in the next pass (p1, self) into (self, p1).
        ASSERT_EQ(With_Begin(inner, s, o, -2), 1);
        seen.emplace_back(s, o);
        EXPECT_FALSE(With_Next(inner, s));
        With_End(inner, s, o);
        EXPECT_EQ(s, outerSelf);
        EXPECT_EQ(o, self);
    } while (With_Next(outer, s));
    // Once every instance is visited, further steps stay at the end.
    EXPECT_FALSE(With_Next(outer, s));
    With_End(outer, s, o);
    EXPECT_EQ(s, self);
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(seen, (std::vector<std::pair<CInstance*, CInstance*>>{{self, p2}, {self, p1}}));
    (void)l1;
}

TEST_F(WithTest, TemporaryListMovesARepeatedInstanceToTheEnd) {
    CInstance* a = Make(kLoner);
    CInstance* b = Make(kLoner);
    CInstance* c = Make(kLoner);
    // After a, b, c the second a gives b, c, a, and the second b gives c, a, b. The count stays 3
    // because a repeat moves the instance instead of adding it again.
    for (CInstance* i : {a, b, c, a, b}) TempInstanceList_Append(i);
    EXPECT_EQ(TempInstanceList_Count(), 3);
    Instances order;
    for (CInstance* i = TempInstanceList_First(); i; i = TempInstanceList_Next(i)) order.push_back(i);
    EXPECT_EQ(order, (Instances{c, a, b}));
    TempInstanceList_Clear();
    EXPECT_EQ(TempInstanceList_Count(), 0);
    EXPECT_EQ(TempInstanceList_First(), nullptr);
    EXPECT_FALSE(a->withLink.IsLinked());
    // An instance that is on no list has no successor, so a walk that continues from it ends at
    // once.
    EXPECT_EQ(TempInstanceList_Next(a), nullptr);
}

}  // namespace with
