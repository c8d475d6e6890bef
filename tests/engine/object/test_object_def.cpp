// Object definitions: the event map, parent and collision merges, parent
// loops, and the object table's operations.
#include "engine/object/ObjectDef.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/code/Console.h"
#include "engine/platform/Fatal.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace object_def {

// Gathers everything sent to the debug console, appended call after call. SetUp empties it for
// each test, and a test that checks several cases has to empty it again between them.
std::string g_console;
void Capture(const char* text) { g_console += text; }

// The inverse of an odd number modulo 2^64 (Newton's iteration).
uint64_t InverseMod64(uint64_t a) {
    uint64_t x = a;  // correct to 3 bits
    // Needs an odd number: then a * a is 1 modulo 8, which gives the 3 correct bits of the start.
    // Each pass doubles them, 6, 12, 24, 48, 96, so 64 bits are exact after the fifth, and the
    // sixth leaves an exact inverse as it is. The unsigned arithmetic wraps, which is the modulo
    // 2^64.
    for (int i = 0; i < 6; ++i) x *= 2 - a * x;
    return x;
}

TEST(EventMapTest, InsertFindEraseAcrossGrowth) {
    EventMap map(8);
    std::vector<ObjectEvent> events(300);
    // i % 15 and i / 15 - 3 give 300 different keys, types 0 to 14 with subtypes -3 to 16. At 60
    // percent, 256 slots hold at most 153 entries, so the map has to reach 512. The vector has its
    // full size beforehand, so the stored addresses stay valid.
    for (int i = 0; i < 300; ++i) map.Insert(i % 15, i / 15 - 3, &events[size_t(i)]);
    EXPECT_EQ(map.Count(), 300);
    EXPECT_GE(map.Capacity(), 512);  // doubled whenever the count passed 60 percent
    for (int i = 0; i < 300; ++i) EXPECT_EQ(map.Find(i % 15, i / 15 - 3), &events[size_t(i)]) << i;
    EXPECT_EQ(map.Find(15, 0), nullptr);

    // Erasing every other key leaves the rest reachable (backward shift).
    for (int i = 0; i < 300; i += 2) EXPECT_TRUE(map.Erase(i % 15, i / 15 - 3));
    // Key (0, -3) belonged to i = 0 and went in the loop above. A second erase has to return false
    // and must not lower the count below 150.
    EXPECT_FALSE(map.Erase(0, -3));
    EXPECT_EQ(map.Count(), 150);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(map.Find(i % 15, i / 15 - 3), (i % 2) ? &events[size_t(i)] : nullptr) << i;

    // Iteration yields each remaining entry once, with its key.
    std::set<std::pair<int, int>> seen;
    // Next keeps its position in the cursor, so it starts at 0 and is left alone between calls.
    int cursor = 0;
    int32_t type, subtype;
    ObjectEvent* e;
    while (map.Next(cursor, &type, &subtype, &e)) {
        // A key yielded twice makes this insert fail, and an entry passed over shows up in the
        // size check after the loop.
        EXPECT_TRUE(seen.insert({type, subtype}).second);
        EXPECT_EQ(map.Find(type, subtype), e);
    }
    EXPECT_EQ(seen.size(), 150u);
}

TEST(EventMapTest, SameKeyReplacesInPlace) {
    EventMap map;
    // The map is given addresses of stack objects here, so it must not delete the events it
    // stores.
    ObjectEvent a, b;
    map.Insert(3, 0, &a);
    map.Insert(3, 0, &b);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.Find(3, 0), &b);
    // Unlike Insert, InsertIfMissing leaves a stored event in place and reports false; the next
    // check shows that &b survived.
    EXPECT_FALSE(map.InsertIfMissing(3, 0, &a));
    EXPECT_EQ(map.Find(3, 0), &b);
}

TEST(EventMapTest, NegativeSubtypesOfDifferentTypesAreDifferentEvents) {
    EventMap map;
    ObjectEvent step, draw;
    // The key holds the type in its upper 32 bits and the subtype in its lower 32. If -1 were
    // widened with its sign, it would fill the upper half too, and types 3 and 8 would both end up
    // with all 64 bits set.
    map.Insert(3, -1, &step);
    map.Insert(8, -1, &draw);
    EXPECT_EQ(map.Count(), 2);
    EXPECT_EQ(map.Find(3, -1), &step);
    EXPECT_EQ(map.Find(8, -1), &draw);
    EXPECT_NE(EventMap::Key(3, -1), EventMap::Key(8, -1));
}

TEST(EventMapTest, KeyWhoseHashComesOutZeroIsStillFound) {
    // A key whose product has 0x7FFFFFFF in its top half: (that + 1) masked is
    // 0, the empty-slot mark. The map must still store and find it.
    const uint64_t key = 0x7FFFFFFF00000000ull * InverseMod64(0x9E3779B97F4A7C55ull);
    // Multiplying this key by the hash constant cancels the inverse and leaves 0x7FFFFFFF00000000.
    // Its top half plus 1 is 0x80000000, and the low 31 bits of that are 0. Splitting the key into
    // two halves turns it into a type and subtype the map accepts.
    const int32_t type = int32_t(uint32_t(key >> 32));
    const int32_t subtype = int32_t(uint32_t(key));
    // Stops the test if the halves do not join into the same key again, since the checks below
    // would then run on a key with an ordinary hash.
    ASSERT_EQ(EventMap::Key(type, subtype), key);
    EXPECT_NE(EventMap::HashOf(key), 0);
    EventMap map;
    ObjectEvent e;
    map.Insert(type, subtype, &e);
    EXPECT_EQ(map.Find(type, subtype), &e);
    EXPECT_TRUE(map.Erase(type, subtype));
    EXPECT_EQ(map.Count(), 0);
}

TEST(EventMapTest, AFindAfterEveryChangeSeesTheChange) {
    EventMap map(2);
    ObjectEvent a, b, c;
    std::vector<ObjectEvent> more(40);
    map.Insert(3, 0, &a);
    EXPECT_EQ(map.Find(3, 0), &a);
    // A map that remembers its last answer would do so by now. From here on, each replacement,
    // growth, erase and clear is followed by a lookup that an outdated answer would get wrong.
    EXPECT_EQ(map.Find(3, 0), &a);  // asked again, as a pass does
    map.Insert(3, 0, &b);
    EXPECT_EQ(map.Find(3, 0), &b);
    for (int i = 0; i < 40; ++i) map.Insert(7, i, &more[size_t(i)]);  // grows and moves the slots
    EXPECT_EQ(map.Find(3, 0), &b);
    EXPECT_EQ(map.Find(7, 39), &more[39]);
    EXPECT_TRUE(map.Erase(3, 0));
    EXPECT_EQ(map.Find(3, 0), nullptr);
    map.Insert(3, 0, &c);
    EXPECT_EQ(map.Find(3, 0), &c);
    EXPECT_TRUE(map.InsertIfMissing(3, 1, &a));
    EXPECT_EQ(map.Find(3, 1), &a);
    EXPECT_EQ(map.Find(3, 0), &c);
    map.Clear();
    EXPECT_EQ(map.Find(3, 0), nullptr);
    EXPECT_EQ(map.Find(7, 39), nullptr);
    map.Insert(3, 0, &a);
    EXPECT_EQ(map.Find(3, 0), &a);
}

TEST(EventMapTest, AnyMapStoresFollowsEveryMapThatHoldsTheKey) {
    // Keys of the counted range, unused by the other tests' objects.
    constexpr int32_t kType = 15, kSubtype = 127;
    ObjectEvent a, b;
    // The answer covers all maps in the process, so this check also shows that no map left over
    // from another test still holds the key.
    EXPECT_FALSE(EventMap::AnyMapStores(kType, kSubtype));
    {
        EventMap first, second;
        first.Insert(kType, kSubtype, &a);
        // If the replacement were counted as a second holder, the Erase and Clear below would
        // leave a count of one and the check after Clear would fail.
        first.Insert(kType, kSubtype, &b);  // replaced: still one map
        second.Insert(kType, kSubtype, &a);
        EXPECT_TRUE(EventMap::AnyMapStores(kType, kSubtype));
        EXPECT_FALSE(EventMap::AnyMapStores(kType, kSubtype - 1));
        EXPECT_TRUE(first.Erase(kType, kSubtype));
        EXPECT_TRUE(EventMap::AnyMapStores(kType, kSubtype));  // the second still holds it
        second.Clear();
        EXPECT_FALSE(EventMap::AnyMapStores(kType, kSubtype));
        EXPECT_EQ(second.Find(kType, kSubtype), nullptr);
        // Stored once more so that the map still holds the key when the block ends; the check
        // after the block then depends on the destructor giving it up.
        second.Insert(kType, kSubtype, &b);
        EXPECT_EQ(second.Find(kType, kSubtype), &b);
    }
    // A map that goes takes its keys with it.
    EXPECT_FALSE(EventMap::AnyMapStores(kType, kSubtype));
    // Outside the counted range nothing is known: a walk must ask.
    for (const auto& [type, subtype] : std::vector<std::pair<int32_t, int32_t>>{{16, 0}, {3, 128}, {3, -1}, {-1, 0}})
        EXPECT_TRUE(EventMap::AnyMapStores(type, subtype)) << type << "," << subtype;
}

// ---------------------------------------------------------------------------

constexpr int32_t kCreate = 0, kStep = 3, kDraw = 8, kCollision = kEventTypeCollision;

// Gives each test an empty object table and a code source of eight named rows, so code positions 0
// to 7 can be bound. Objects made by a test are freed in TearDown, and the former debug output
// hook is put back.
class ObjectTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_console.clear();
        previous_ = DebugOutput_SetHook(Capture);
        // Set before a test adds events, because AddEvent looks up the row for its code position
        // straight away.
        Code_SetSource({CodeMode::kCompiled, kRows, kRowCount, kRowCount, nullptr});
        Object_InitTable();
    }
    void TearDown() override {
        // The objects go first, while the code source their events were bound from is still set.
        // The hook is restored last, so output from the cleanup still lands in g_console.
        Object_FreeAll();
        Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
        DebugOutput_SetHook(previous_);
    }
    // Objects 0 .. n-1 with the given parents (-1 none).
    void Make(const std::vector<int32_t>& parents) {
        // Expects an empty table, because parents[i] is meant for object i and the indices must
        // start at 0. Only the parent index is stored; the parent pointers come with
        // Object_LinkAll. A failed ASSERT leaves this helper but not the calling test.
        for (size_t i = 0; i < parents.size(); ++i) {
            const int32_t index = Object_New();
            ASSERT_EQ(index, int32_t(i));
            Object_Get(index)->parentIndex = parents[i];
        }
    }
    ObjectDef* O(int32_t i) { return Object_Get(i); }

    static constexpr int32_t kRowCount = 8;
    static const ScriptTableEntry kRows[kRowCount];
    DebugOutputHook previous_ = nullptr;
};

// The tests compare only the address and the name of a row, so the other two members can stay
// null.
const ScriptTableEntry ObjectTableTest::kRows[kRowCount] = {
    {"row0", nullptr, nullptr}, {"row1", nullptr, nullptr}, {"row2", nullptr, nullptr}, {"row3", nullptr, nullptr},
    {"row4", nullptr, nullptr}, {"row5", nullptr, nullptr}, {"row6", nullptr, nullptr}, {"row7", nullptr, nullptr}};

TEST_F(ObjectTableTest, NewObjectsAreNamedByIndexAndFoundByName) {
    Make({-1, -1, -1});
    EXPECT_EQ(Object_Count(), 3);
    EXPECT_STREQ(Object_GetName(2), "__newobject2");
    EXPECT_EQ(Object_FindIndex("__newobject1"), 1);
    EXPECT_EQ(Object_FindIndex("nothing"), -1);
    // An index without an object gives a printable text and not a null pointer, so the result can
    // go straight into a message.
    EXPECT_STREQ(Object_GetName(7), "<undefined>");
    EXPECT_FALSE(Object_IsValid(-1));
    // Reset values of a new definition.
    EXPECT_EQ(O(0)->spriteIndex, -1);
    EXPECT_EQ(O(0)->maskIndex, -1);
    EXPECT_EQ(O(0)->flags, kObjectFlagVisible | kObjectFlagReset);
}

TEST_F(ObjectTableTest, EventsBindTheirCodeByPosition) {
    Make({-1});
    ObjectEvent* e = O(0)->AddEvent(kStep, 0, 5);
    ASSERT_NE(e->code, nullptr);
    EXPECT_EQ(e->code->compiled, &kRows[5]);
    EXPECT_STREQ(e->code->name, "row5");
    EXPECT_EQ(e->definingObject, 0);
    // A negative position still makes an event record; it just has no code, so code has to be
    // tested before use.
    EXPECT_EQ(O(0)->AddEvent(kDraw, 0, -1)->code, nullptr);  // no code
}

TEST_F(ObjectTableTest, ParentEventsMergeNearestFirstAndOwnEventsStay) {
    // 0 grandparent, 1 parent, 2 child.
    Make({-1, 0, 1});
    // The step event exists on both ancestors and the create event only on the top one. That
    // separates taking the nearest handler from going on to the next ancestor when the nearer one
    // has none. All events are added before linking, which does the merge.
    ObjectEvent* gpStep = O(0)->AddEvent(kStep, 0, 1);
    ObjectEvent* gpCreate = O(0)->AddEvent(kCreate, 0, 2);
    ObjectEvent* pStep = O(1)->AddEvent(kStep, 0, 3);
    ObjectEvent* cDraw = O(2)->AddEvent(kDraw, 0, 4);
    Object_LinkAll();

    EXPECT_EQ(O(2)->parent, O(1));
    EXPECT_EQ(O(1)->parent, O(0));
    EXPECT_EQ(O(0)->Children().Find(1)->value, O(1));
    // The pointers themselves are compared: a merge shares the ancestor's record and does not copy
    // it.
    EXPECT_EQ(O(2)->FindEvent(kStep, 0), pStep);       // nearest ancestor wins
    EXPECT_EQ(O(2)->FindEvent(kCreate, 0), gpCreate);  // from the grandparent
    EXPECT_EQ(O(2)->FindEvent(kDraw, 0), cDraw);
    EXPECT_EQ(O(1)->FindEvent(kStep, 0), pStep);       // own kept
    EXPECT_EQ(O(0)->FindEvent(kStep, 0), gpStep);
    // The merged record tells where the handler came from.
    EXPECT_EQ(O(2)->FindEvent(kCreate, 0)->definingObject, 0);
    // FindOwnEvent passes over merged events, although FindEvent found this same one above.
    EXPECT_EQ(O(2)->FindOwnEvent(kCreate, 0), nullptr);
    EXPECT_EQ(O(2)->FindOwnEvent(kDraw, 0), cDraw);
    EXPECT_TRUE(O(2)->HasEvent(kStep, 0));
    EXPECT_TRUE(O(2)->InheritsFrom(0));
    EXPECT_TRUE(O(2)->InheritsFrom(1));
    EXPECT_FALSE(O(2)->InheritsFrom(2));
    EXPECT_FALSE(O(0)->InheritsFrom(2));

    O(2)->RemoveInheritedEvents();
    // Before the call the child held three events: its own draw, the step of object 1 and the
    // create of object 0. Only the first is its own.
    EXPECT_EQ(O(2)->Events().Count(), 1);
    EXPECT_EQ(O(2)->FindEvent(kDraw, 0), cDraw);
}

TEST_F(ObjectTableTest, ParentIndexOutsideTheRangeOrWithoutRecordLeavesNoParent) {
    // Only indices 0 to 3 exist, so 100000 and 7 name no object, and -5 is negative without being
    // the usual -1.
    Make({-1, 100000, 7, -5});
    Object_LinkAll();
    EXPECT_EQ(O(1)->parent, nullptr);
    EXPECT_EQ(O(2)->parent, nullptr);
    EXPECT_EQ(O(3)->parent, nullptr);
}

TEST_F(ObjectTableTest, CollisionWithAnObjectCoversItsDescendants) {
    // 0 player; 1 enemy with children 2 and 3; 3 has child 4; 5 is a child of the player.
    Make({-1, -1, 1, 1, 3, 0});
    // The subtype of a collision event is the index of the other object, here 1. Linking adds
    // entries for 2 and 3, and for 4 through 3, all pointing to this one record.
    ObjectEvent* hitEnemy = O(0)->AddEvent(kCollision, 1, 1);
    Object_LinkAll();
    for (int32_t other : {1, 2, 3, 4}) EXPECT_EQ(O(0)->FindEvent(kCollision, other), hitEnemy) << other;
    EXPECT_EQ(O(0)->FindEvent(kCollision, 0), nullptr);
    // The player's child inherits the whole set.
    for (int32_t other : {1, 2, 3, 4}) EXPECT_EQ(O(5)->FindEvent(kCollision, other), hitEnemy) << other;
    EXPECT_TRUE(O(0)->flags & kObjectFlagMerged);
}

TEST_F(ObjectTableTest, NearestExplicitCollisionEventWins) {
    Make({-1, -1, 1, 1, 3});
    ObjectEvent* hitEnemy = O(0)->AddEvent(kCollision, 1, 1);
    ObjectEvent* hitThree = O(0)->AddEvent(kCollision, 3, 2);
    Object_LinkAll();
    EXPECT_EQ(O(0)->FindEvent(kCollision, 2), hitEnemy);
    EXPECT_EQ(O(0)->FindEvent(kCollision, 3), hitThree);
    // Object 4 descends from both 3 and 1, and 3 is closer. Spreading the event for 1 must
    // therefore not take the entries that belong to the event for 3.
    EXPECT_EQ(O(0)->FindEvent(kCollision, 4), hitThree);
}

TEST_F(ObjectTableTest, ParentLoopsAreCutReportedAndDoNotHang) {
    struct Case {
        const char* name;
        std::vector<int32_t> parents;
        std::vector<std::pair<int32_t, int32_t>> expected;  // object, parent index after linking
    };
    // In each case the link removed is the one that leads back to the loop's lowest index. With
    // {-1, 3, 1, 2} the walk from 1 goes to 3, then to 2, whose parent would be 1 again, so 2
    // loses its parent while 1 and 3 keep theirs.
    const Case cases[] = {
        {"two objects", {1, 0}, {{0, 1}, {1, -1}}},
        {"self", {0}, {{0, -1}}},
        {"three with a tail", {-1, 3, 1, 2}, {{0, -1}, {1, 3}, {3, 2}, {2, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Make needs indices that start at 0, so the objects of the previous case have to go
        // first.
        Object_InitTable();
        g_console.clear();
        Make(c.parents);
        for (int32_t i = 0; i < Object_Count(); ++i) O(i)->AddEvent(kStep, i, i);
        Object_LinkAll();
        EXPECT_NE(g_console.find("leads back to it; parent link removed"), std::string::npos) << g_console;
        for (const auto& [object, parent] : c.expected) {
            EXPECT_EQ(O(object)->parentIndex, parent) << object;
            EXPECT_EQ(O(object)->parent, parent < 0 ? nullptr : O(parent)) << object;
        }
        // Every chain ends, and walks over it stop.
        for (int32_t i = 0; i < Object_Count(); ++i) {
            EXPECT_FALSE(O(i)->InheritsFrom(i)) << i;
            int steps = 0;
            // A chain without a loop among n objects has at most n - 1 parent steps. Reaching the
            // object count therefore proves a loop, and the ASSERT ends the test where the walk
            // would otherwise run forever.
            for (ObjectDef* p = O(i)->parent; p; p = p->parent) ASSERT_LT(++steps, Object_Count());
        }
    }
    // In the two-object loop, object 0 keeps its parent and inherits its events.
    Object_InitTable();
    Make({1, 0});
    ObjectEvent* oneStep = O(1)->AddEvent(kStep, 0, 1);
    Object_LinkAll();
    EXPECT_EQ(O(0)->FindEvent(kStep, 0), oneStep);
    // Object 1 lost its link to 0, so it has nothing but its own step event.
    EXPECT_EQ(O(1)->Events().Count(), 1);
}

// With a chain this long, a merge that recursed once per level would need nearly 20000 nested
// calls, and one that handled a child before its parent would lose events on the way down.
TEST_F(ObjectTableTest, DeepHierarchyMergesFromTheTopToTheBottom) {
    // Object 0 stands apart; 1 is the top of a chain 1 <- 2 <- ... <- n-1.
    constexpr int32_t n = 20000;
    std::vector<int32_t> parents(n);
    parents[0] = -1;
    parents[1] = -1;
    for (int32_t i = 2; i < n; ++i) parents[size_t(i)] = i - 1;
    Make(parents);
    ObjectEvent* topStep = O(1)->AddEvent(kStep, 0, 1);
    ObjectEvent* midDraw = O(n / 2)->AddEvent(kDraw, 0, 2);
    ObjectEvent* hitTop = O(0)->AddEvent(kCollision, 1, 3);
    Object_LinkAll();
    EXPECT_EQ(O(n - 1)->FindEvent(kStep, 0), topStep);
    EXPECT_EQ(O(n - 1)->FindEvent(kDraw, 0), midDraw);
    // Object n / 2 - 1 is the parent of the object that defines the draw event; events pass down
    // the chain and not up.
    EXPECT_EQ(O(n / 2 - 1)->FindEvent(kDraw, 0), nullptr);
    EXPECT_EQ(O(0)->FindEvent(kCollision, n - 1), hitTop);
    // The single collision event with object 1 becomes one entry for each of the objects 1 to n -
    // 1, which is 19999.
    EXPECT_EQ(O(0)->Events().Count(), n - 1);
    EXPECT_TRUE(O(n - 1)->InheritsFrom(1));
}

TEST_F(ObjectTableTest, LookupByIndexFollowsAddDeleteAndReset) {
    Make({-1, -1, -1});
    for (int32_t i = 0; i < 200; ++i) Object_New();  // past the first size of the index
    ASSERT_EQ(Object_Count(), 203);
    for (int32_t i = 0; i < 203; ++i) {
        ASSERT_NE(O(i), nullptr) << i;
        EXPECT_EQ(O(i)->Index(), i);
        // Object_Get has to agree with a search of the table itself, also for objects made after
        // its index had to grow.
        EXPECT_EQ(O(i), Object_Table().Find(i)) << i;
    }
    // Just below the range, just past the end, far past it and the lowest int: each has to give
    // null and not be used as an array position.
    for (int32_t index : {-1, 203, 1 << 20, INT32_MIN}) {
        EXPECT_EQ(O(index), nullptr) << index;
        EXPECT_FALSE(Object_IsValid(index)) << index;
    }
    Object_Delete(150);
    EXPECT_EQ(O(150), nullptr);
    EXPECT_NE(O(149), nullptr);
    EXPECT_NE(O(151), nullptr);
    // After the reset, numbering starts at 0 again, and the lookup must not return the former
    // object 0 before a new one exists.
    Object_InitTable();
    EXPECT_EQ(O(0), nullptr);
    EXPECT_EQ(Object_New(), 0);
    EXPECT_EQ(O(0), Object_Table().Find(0));
}

TEST_F(ObjectTableTest, DeletingAParentLeavesNoPointerBehind) {
    Make({-1, 0, 1});
    O(0)->AddEvent(kStep, 0, 1);
    // A collision of object 0 with its own kind; objects 1 and 2 inherit it along with the step
    // event.
    O(0)->AddEvent(kCollision, 0, 2);
    ObjectEvent* own = O(2)->AddEvent(kDraw, 0, 3);
    Object_LinkAll();
    ASSERT_NE(O(2)->FindEvent(kStep, 0), nullptr);
    // The events of object 0 had been merged into both its child and its grandchild. They have to
    // leave both maps with it, or lookups there would return records of a deleted object.
    Object_Delete(0);
    EXPECT_FALSE(Object_IsValid(0));
    // The count covers indices and not live objects, so a loop up to Object_Count can meet a null
    // from Object_Get.
    EXPECT_EQ(Object_Count(), 3);  // indices stay
    EXPECT_EQ(O(1)->parent, nullptr);
    EXPECT_EQ(O(1)->parentIndex, -1);
    EXPECT_EQ(O(2)->FindEvent(kStep, 0), nullptr);
    EXPECT_EQ(O(1)->FindEvent(kCollision, 0), nullptr);
    EXPECT_EQ(O(2)->FindEvent(kDraw, 0), own);
    Object_Delete(2);
    EXPECT_EQ(O(1)->Children().Count(), 0);
}

TEST_F(ObjectTableTest, MarkWithDescendantsSkipsMarkedObjects) {
    Make({-1, 0, 1, 0});
    Object_LinkAll();
    // Either spatial flag counts as a mark. Object 3 already has A, so the walk from 0 passes it
    // by and does not give it B, while 1 and 2 get it.
    O(3)->flags |= kObjectFlagSpatialA;
    O(0)->MarkWithDescendants();
    EXPECT_TRUE(O(0)->flags & kObjectFlagSpatialB);
    EXPECT_TRUE(O(1)->flags & kObjectFlagSpatialB);
    EXPECT_TRUE(O(2)->flags & kObjectFlagSpatialB);
    EXPECT_FALSE(O(3)->flags & kObjectFlagSpatialB);
}

TEST_F(ObjectTableTest, LinkReportsTheCollisionMergeTime) {
    Make({-1});
    consoletest::CaptureConsole output;
    tagIConsole* previous = Console_SetOutput(&output);
    Object_LinkAll();
    // The former output returns before the checks, so no failure below can leave the console
    // pointing at a local object that is gone.
    Console_SetOutput(previous);
    // The normal console says it, not the debug console.
    EXPECT_NE(output.text.find("Collision Event time(microsecs)="), std::string::npos);
    EXPECT_EQ(g_console.find("Collision Event time"), std::string::npos);
    EXPECT_TRUE(Object_Prepare());
    EXPECT_NE(g_console.find("Preparing 1 objects:\n"), std::string::npos);
}

}  // namespace object_def
