// Game instances: construction defaults, object definitions and change of
// object, the state setters, skeleton frame counts, physics bodies, the
// depth-ordered room list, the id hash and the instance arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/VariableNames.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/object/SpriteTestFakes.h"
#include "tests/engine/object/TableObjects.h"

namespace instance {

// The tests drive real instances and real object definitions, while fakes stand in for the
// sprites, the spatial index, the physics and the console. InstanceTest installs those fakes in
// global hooks before a test, and afterwards deletes the instances that Make recorded, unhooks the
// fakes and checks that the collector's live count is back where it started. The fakes log what
// the instance code asks of them, and the tests compare these logs with expected values. A test
// that deletes a recorded instance itself has to call Forget first, or the teardown would delete
// it a second time.
constexpr int32_t kVariables = 3;

// ---------------------------------------------------------------------------
// Real definitions in the object table, and fakes of the other neighbours

// A definition under the index with these fields and no physics, named
// "o_<index>". One already there is set anew in place: instances may still
// point at it.
ObjectDef& Define(int32_t index, int32_t sprite, int32_t mask, int32_t depth, uint32_t flags) {
    ObjectDef* existing = Object_Get(index);
    if (existing) existing->Reset();
    ObjectDef& definition = existing ? *existing : TableObjects::Add(index);
    definition.SetName(("o_" + std::to_string(index)).c_str());
    // These fields are written after the reset. Physics fields are left as the reset leaves them,
    // so a test that wants physics sets usesPhysics and the shape after calling Define.
    definition.spriteIndex = sprite;
    definition.maskIndex = mask;
    definition.depth = depth;
    definition.flags = flags;
    return definition;
}

// The definition's physics shape points, in a memory-manager block as the
// data file's reader leaves them (the definition frees it).
void SetShapePoints(ObjectDef& definition, const std::vector<ObjectPhysicsPoint>& points) {
    // The old block goes first, since the pointer is about to be overwritten. The pointer is then
    // nulled before the early return, so an empty list leaves a count of 0 and no pointer to freed
    // memory.
    if (definition.shapePoints) MM_FREE(definition.shapePoints);
    definition.shapePoints = nullptr;
    definition.shapePointCount = static_cast<int32_t>(points.size());
    if (points.empty()) return;
    // The block has to come from MM_ALLOC because it is released with MM_FREE; memory from new or
    // malloc would not match.
    definition.shapePoints =
        static_cast<ObjectPhysicsPoint*>(MM_ALLOC(sizeof(ObjectPhysicsPoint) * points.size(), true));
    std::copy(points.begin(), points.end(), definition.shapePoints);
}

// Logs each call by instance pointer and keeps the instance's kInstanceInSpatialIndex flag in step
// with the last add or remove. Bounding box updates are accepted but not recorded.
struct FakeIndex final : SpatialIndex {
    std::vector<CInstance*> moved, removed, added;
    void MarkMoved(CInstance* i) override { moved.push_back(i); }
    void RemoveInstance(CInstance* i) override {
        removed.push_back(i);
        i->instanceFlags &= ~kInstanceInSpatialIndex;
    }
    void AddInstance(CInstance* i) override {
        added.push_back(i);
        i->instanceFlags |= kInstanceInSpatialIndex;
    }
    void Update(CInstance*, const InstanceBBox&) override {}
    // Compares addresses only and never reads the instance, so a test may count entries for an
    // instance it has already deleted.
    int Count(const std::vector<CInstance*>& v, const CInstance* i) const {
        return static_cast<int>(std::count(v.begin(), v.end(), i));
    }
};

// Writes the shape and body calls to one ordered text log, so a single comparison checks values
// and call order together. Fixture creation, freeing and settings are not in that log: they go to
// the counter and to the settings copy.
struct FakePhysics final : InstancePhysics {
    std::vector<std::string> calls;
    // A factor other than 1 makes the world scale visible in results: a shape point (1, 2) at
    // image scale 1 is logged as "point 0.5 1".
    float scale = 0.5f;
    float bodyOffsetX = 0, bodyOffsetY = 0;
    PhysicsFixtureSettings settings;
    // Fixtures created minus fixtures freed. It must be 0 once a body has been made, which shows
    // that the temporary fixture was given back.
    int fixtures = 0;

    static std::string Num(float v) {
        // The %g format drops trailing zeros, so 10.0f becomes "10", but it keeps the sign of a
        // negative zero. That is why some expected strings contain "-0".
        char b[32];
        std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
        return b;
    }
    float WorldScale(PhysicsWorld*) override { return scale; }
    PhysicsFixture* CreateFixture() override {
        ++fixtures;
        // The fake's own address serves as a non-null handle. It does not point at a real fixture,
        // and the fake methods that receive it never look through it.
        return reinterpret_cast<PhysicsFixture*>(this);
    }
    void SetCircleShape(PhysicsFixture*, float r) override { calls.push_back("circle " + Num(r)); }
    void SetPolygonShape(PhysicsFixture*) override { calls.push_back("polygon"); }
    void AddPolygonPoint(PhysicsFixture*, float px, float py) override {
        calls.push_back("point " + Num(px) + " " + Num(py));
    }
    void ApplySettings(PhysicsFixture*, const PhysicsFixtureSettings& s) override { settings = s; }
    void CreateBody(PhysicsWorld*, PhysicsFixture*, CInstance* i, float ox, float oy) override {
        calls.push_back("body " + Num(ox) + " " + Num(oy));
        // Leaves a fake handle on the instance. Tests that care about the log set it back to null,
        // so that the destructor finds no physics object to delete.
        i->physicsObject = reinterpret_cast<PhysicsObject*>(this);
    }
    void FreeFixture(PhysicsFixture*) override { --fixtures; }
    void DestroyBody(PhysicsWorld*, PhysicsObject*) override { calls.push_back("destroy"); }
    void DeleteObject(PhysicsObject*) override { calls.push_back("delete"); }
};

class RecordingConsole final : public tagIConsole {
public:
    std::vector<std::string> lines;
    bool Query(int, int) override { return true; }
    // Formats into a fixed buffer; text beyond 1023 characters is cut off by vsnprintf.
    void OutputV(const char* fmt, va_list args) override {
        char text[1024];
        std::vsnprintf(text, sizeof text, fmt, args);
        lines.emplace_back(text);
    }
};

class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Variable_InitTables(0, kVariables);
        Object_SetInstanceVariableCount(kVariables);
        // Taken before the object table is set up, so whatever the table and the test add to the
        // collector must be gone again by the end of TearDown.
        m_liveAtStart = GC_LiveCount();
        TableObjects::Begin();
        Instance_SetSprites(&sprites);
        Instance_SetPhysics(&physics);
        SpatialIndex_Set(&index);
        m_oldConsole = Console_SetOutput(&output);
        // These switches are globals and outlive the fixture object, which is new for each test.
        // Without the reset, a value set by one test would leak into the next.
        Version2Mode = 0;
        FastCollision = false;
        SpatialIndex_AllIndexed = false;
        Room_ActivationChanged[0] = Room_ActivationChanged[1] = false;
        InstancePassCounter = 0;
        CurrentRoom = &room;
        g_Headless = true;
    }

    void TearDown() override {
        // Instances go first, while the definitions, fakes and current room are still in place,
        // because the destructor leaves definition lists and calls the spatial index and the
        // physics.
        for (CInstance* i : m_made) delete i;
        m_made.clear();
        // Entries left in the hash point at instances deleted just above, so this clear must drop
        // the entries without deleting what they point at.
        InstanceHash::Table().Clear(kHashClearKeep);
        DeferredLists_Free();
        CurrentRoom = nullptr;
        Version2Mode = 0;
        Instance_SetAccessorSource(InstanceAccessorSource{});
        TableObjects::Free();
        Instance_SetSprites(nullptr);
        Instance_SetPhysics(nullptr);
        SpatialIndex_Set(nullptr);
        Console_SetOutput(m_oldConsole);
        g_Headless = false;
        Error_ResetState();
        // Checked last, after the table objects are freed, so that a collector object leaked by a
        // test shows up as a difference here.
        EXPECT_EQ(GC_LiveCount(), m_liveAtStart);
    }

    // Creates an instance that the fixture owns and deletes in TearDown. With join false the
    // instance takes its definition but does not enter the definition's instance list.
    CInstance* Make(float x, float y, int32_t object, bool join = true, int32_t id = -1) {
        // Default ids count up from 100000 by the number of recorded instances. Forget shortens
        // that list, so an instance made afterwards can repeat an id: with three made and one
        // forgotten, the next is 100002 again.
        if (id < 0) id = 100000 + static_cast<int32_t>(m_made.size());
        CInstance* i = new CInstance(x, y, id, object, join);
        m_made.push_back(i);
        return i;
    }
    // Ends the fixture's ownership without deleting. The instance must be in the list, since
    // erasing the end iterator is undefined.
    void Forget(CInstance* i) { m_made.erase(std::find(m_made.begin(), m_made.end(), i)); }

    FakeSprites sprites;
    FakePhysics physics;
    FakeIndex index;
    RecordingConsole output;
    Room room;
    // Owns the instances: each pointer here is deleted exactly once by TearDown unless Forget
    // takes it out.
    std::vector<CInstance*> m_made;
    int32_t m_liveAtStart = 0;
    tagIConsole* m_oldConsole = nullptr;
};

// ---------------------------------------------------------------------------
// Construction

TEST_F(InstanceTest, ConstructionWithoutDefinitionGivesTheDefaults) {
    // A value other than the 0 from SetUp, so the creation stamp below can only match if it was
    // read from this counter.
    InstancePassCounter = 41;
    CInstance* i = Make(12.5f, -3.0f, 7, true, 100123);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->objectKind, kObjectKindInstance);
    EXPECT_GE(i->gcIndex, 0);
    EXPECT_EQ(GC_TableEntry(i->gcIndex), i);
    EXPECT_EQ(i->slots, nullptr);
    EXPECT_EQ(i->slotMap, nullptr);
    // The variable count is known although the slot array is still null: a new instance records
    // how many variables it may hold without allocating room for them.
    EXPECT_EQ(i->slotCount, kVariables);
    EXPECT_EQ(i->defaultSlotKind, kKindUnset);
    EXPECT_EQ(i->creationStamp, 41);
    EXPECT_EQ(i->objectDef, nullptr);
    EXPECT_EQ(i->instanceFlags, 0u);
    EXPECT_EQ(i->id, 100123);
    EXPECT_EQ(i->objectIndex, 7);
    EXPECT_EQ(i->sprite_index, -1);
    EXPECT_EQ(i->mask_index, -1);
    EXPECT_EQ(i->image_index, 0.0f);
    EXPECT_EQ(i->image_speed, 1.0f);
    EXPECT_EQ(i->image_xscale, 1.0f);
    EXPECT_EQ(i->image_yscale, 1.0f);
    EXPECT_EQ(i->image_angle, 0.0f);
    EXPECT_EQ(i->image_alpha, 1.0f);
    EXPECT_EQ(i->image_blend, 0xFFFFFFu);
    EXPECT_EQ(i->x, 12.5f);
    EXPECT_EQ(i->y, -3.0f);
    EXPECT_EQ(i->xstart, 12.5f);
    EXPECT_EQ(i->ystart, -3.0f);
    EXPECT_EQ(i->xprevious, 12.5f);
    EXPECT_EQ(i->yprevious, -3.0f);
    EXPECT_EQ(i->direction, 0.0f);
    EXPECT_EQ(i->speed, 0.0f);
    EXPECT_EQ(i->gravity_direction, 270.0f);
    EXPECT_EQ(i->hspeed, 0.0f);
    EXPECT_EQ(i->vspeed, 0.0f);
    // The bitwise or of the four edges is 0 only when each of them is 0.
    EXPECT_EQ(i->bbox.left | i->bbox.top | i->bbox.right | i->bbox.bottom, 0);
    for (int32_t a = 0; a < kInstanceAlarmCount; ++a) EXPECT_EQ(i->alarms[a], -1) << a;
    EXPECT_EQ(i->pathTimeline, nullptr);
    EXPECT_EQ(i->layerId, -1);
    EXPECT_EQ(i->hoverWord, 2);
    EXPECT_EQ(i->roomInt, -1);
    EXPECT_EQ(i->frameCountSeen, -1.0f);
    EXPECT_EQ(i->next, nullptr);
    EXPECT_EQ(i->prev, nullptr);
    // An unlinked link is a ring of one, pointing at itself in both directions rather than at
    // null. Code that tests for membership has to use IsLinked, not a null check.
    for (const InstanceLink* link : {&i->spatialLinks[0], &i->spatialLinks[1], &i->withLink}) {
        EXPECT_EQ(link->next, link);
        EXPECT_EQ(link->prev, link);
        EXPECT_FALSE(link->IsLinked());
        EXPECT_EQ(link->instance, i);
    }
}

TEST_F(InstanceTest, InstancesStartOnACacheLineInBlocksOfTheMemoryManager) {
    for (int32_t n = 0; n < 8; ++n) {
        CInstance* i = Make(float(n), 0.0f, 7);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(i) % kInstanceLineBytes, 0u) << n;
        EXPECT_TRUE(MemoryManager::IsAllocated(i)) << n;
        EXPECT_GE(MemoryManager::Capacity(i), sizeof(CInstance)) << n;
    }
    // Freed like any block: the memory manager would report a block it does not know.
    CInstance* last = m_made.back();
    // Taken off the fixture's list before the delete, so TearDown does not free the block again.
    Forget(last);
    delete last;
    EXPECT_FALSE(MemoryManager::IsAllocated(last));
}

TEST_F(InstanceTest, ObjectIndexMinusOneIsStoredAsZeroAndNamesNoDefinition) {
    // Object 0 exists on purpose. If the lookup used the stored index 0 instead of the given -1,
    // the instance would pick up this definition and the checks would fail.
    Define(0, -1, -1, 5, 0);
    CInstance* i = Make(0, 0, -1);
    EXPECT_EQ(i->objectIndex, 0);
    EXPECT_EQ(i->objectDef, nullptr);  // looked up under -1, not 0
    EXPECT_TRUE(TableObjects::Own(0).empty());
}

TEST_F(InstanceTest, ConstructionTakesTheDefinitionsSpriteMaskDepthAndList) {
    sprites.Add(4, 2);
    ObjectDef& def = Define(3, 4, 9, -20, kObjectDefVisible | kObjectDefPersistent);
    CInstance* joined = Make(0, 0, 3, true);
    CInstance* apart = Make(0, 0, 3, false);
    EXPECT_EQ(joined->objectDef, &def);
    EXPECT_EQ(joined->sprite_index, 4);
    EXPECT_EQ(joined->mask_index, 9);
    EXPECT_EQ(joined->depth, -20.0f);
    // The solid bit is part of the mask, so the comparison also proves that it stays clear for a
    // definition without the solid flag.
    EXPECT_EQ(joined->instanceFlags & (kInstanceVisible | kInstancePersistent | kInstanceSolid),
              kInstanceVisible | kInstancePersistent);
    EXPECT_TRUE(joined->instanceFlags & kInstanceBBoxDirty);
    EXPECT_GE(index.Count(index.moved, joined), 1);
    // Two instances use this definition, but the one made with join false is not listed, which
    // leaves one entry.
    ASSERT_EQ(TableObjects::Own(def.Index()).size(), 1u);
    EXPECT_EQ(TableObjects::Own(def.Index())[0], joined);
    EXPECT_EQ(apart->objectDef, &def);
}

TEST_F(InstanceTest, SetObjectIndexInitMovesTheInstanceBetweenDefinitionLists) {
    ObjectDef& a = Define(1, -1, -1, 0, 0);
    ObjectDef& b = Define(2, -1, -1, 0, 0);
    CInstance* i = Make(0, 0, 1);
    // This call moves the instance between the lists at once, unlike ChangeObject, which leaves
    // that step to ApplyObjectChange.
    i->SetObjectIndexInit(2, true);
    EXPECT_TRUE(TableObjects::Own(a.Index()).empty());
    EXPECT_EQ(TableObjects::Own(b.Index()), std::vector<CInstance*>{i});
    i->SetObjectIndexInit(9, true);  // no such object: leaves b, joins nothing
    EXPECT_TRUE(TableObjects::Own(b.Index()).empty());
    EXPECT_EQ(i->objectIndex, 9);
    EXPECT_EQ(i->objectDef, nullptr);
}

TEST_F(InstanceTest, DefinitionFlagsDecideSolidityAndSpatialIndexRemoval) {
    struct Case {
        uint32_t defFlags;
        bool allIndexed;
        bool solid;
        bool removed;
    };
    // Removal from the index happens only in the second case, where the definition has no flags
    // and the all-indexed switch is off. Any one of the solid flag, 0x8, 0x20 or the switch keeps
    // the instance in.
    const Case cases[] = {
        {kObjectDefSolid, false, true, false},
        {0, false, false, true},
        {0x8, false, false, false},   // kept in the index by the definition
        {0x20, false, false, false},
        {0, true, false, false},      // every instance stays indexed
    };
    int32_t object = 10;
    for (const Case& c : cases) {
        // The increment gives each case its own definition, 11 to 15, so no case sees the
        // instances or flags of an earlier one.
        Define(++object, -1, -1, 0, c.defFlags);
        // Must be set before Make, because the decision is taken during construction.
        SpatialIndex_AllIndexed = c.allIndexed;
        index.removed.clear();
        CInstance* i = Make(0, 0, object);
        EXPECT_EQ(i->IsSolid(), c.solid) << c.defFlags;
        EXPECT_EQ(index.Count(index.removed, i) > 0, c.removed) << c.defFlags << " " << c.allIndexed;
    }
}

TEST_F(InstanceTest, CollectorOnGivesEachInstanceItsAccessorProperties) {
    // One entry has a getter and no setter, the other has a name that the source's callback
    // reports as reserved. The first must become a property on the instance, the second must be
    // left out.
    static const InstanceAccessorEntry entries[] = {
        {"x", [](ScriptValue& r, CInstance*, CInstance*, int, ScriptValue*) { r.SetReal(1); }, nullptr},
        {"reserved", [](ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}, nullptr},
    };
    InstanceAccessorSource source;
    source.entries = entries;
    source.count = 2;
    source.isReservedName = [](const char* n) { return std::string(n) == "reserved"; };
    Instance_SetAccessorSource(source);

    GC_SetEnabled(false);
    CInstance* off = Make(0, 0, 0);
    EXPECT_EQ(off->slotMap, nullptr);

    // The collector is on only while this instance is built; the accessor properties are added
    // during construction, so switching it off afterwards does not remove them.
    GC_SetEnabled(true);
    CInstance* on = Make(0, 0, 0);
    GC_SetEnabled(false);
    ScriptValue* x = on->FindSlotByName("x");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->Kind(), kKindObject);
    ZNObjectBase* accessor = x->obj;
    EXPECT_EQ(accessor->objectKind, kObjectKindAccessor);
    EXPECT_EQ(x->flags, 1u);
    // The accessor object holds its functions in two slots, getter first and setter second. A
    // missing setter leaves the second slot unset.
    ASSERT_NE(accessor->slots, nullptr);
    EXPECT_EQ(accessor->slots[0].Kind(), kKindAccessor);
    EXPECT_EQ(accessor->slots[1].Kind(), kKindUnset);  // no setter
    EXPECT_FALSE(on->HasNamedSlot("reserved"));
    EXPECT_EQ(on->objectKind, kObjectKindInstance);

    // The accessor objects and their function objects belong to the
    // collector; free them so the live count balances.
    delete static_cast<CScriptRef*>(accessor->slots[0].obj);
    // The slot still holds the address of the function object just deleted. It is unset before the
    // accessor is freed, so that freeing cannot follow the stale pointer.
    accessor->slots[0].InitUnset();
    GC_FreeObject(accessor, false);
    GC_DestroyFreePool();
}

TEST_F(InstanceTest, FullMarkNeverFreesAnInstance) {
    GC_SetEnabled(true);
    CInstance* i = Make(0, 0, 0);
    // Saved before the mark, so the table can be checked by position first, before the instance
    // itself is read again.
    const int32_t slot = i->gcIndex;
    GC_MarkFromRoots(nullptr);  // no room roots: the instance is unreachable
    EXPECT_EQ(GC_TableEntry(slot), i);
    EXPECT_EQ(i->objectKind, kObjectKindInstance);
    GC_SetEnabled(false);
}

// ---------------------------------------------------------------------------
// Destruction

TEST_F(InstanceTest, DestructorLeavesListsIndexAndCollectorTable) {
    ObjectDef& a = Define(1, -1, -1, 0, 0);
    ObjectDef& b = Define(2, -1, -1, 0, 0);
    CInstance* i = Make(0, 0, 1);
    i->EnsurePathTimeline();
    // Puts the instance on all three deferred lists by hand. An entry left behind by the
    // destructor would be a dangling pointer for whoever walks the list next.
    ChangedObjectList.Add(i);
    ActivatedList.Add(i);
    DepthChangeList.Add(i);
    // Read after the instance was made, so it includes it; deleting the instance must lower the
    // count by exactly one.
    const int32_t live = GC_LiveCount();
    Forget(i);
    delete i;
    EXPECT_EQ(GC_LiveCount(), live - 1);
    EXPECT_EQ(ChangedObjectList.count + ActivatedList.count + DepthChangeList.count, 0);
    EXPECT_GE(index.Count(index.removed, i), 1);
    EXPECT_TRUE(TableObjects::Own(a.Index()).empty());
    (void)b;
}

TEST_F(InstanceTest, DestructorWithPendingChangeLeavesThePreviousDefinitionsListToo) {
    ObjectDef& a = Define(1, -1, -1, 0, 0);
    ObjectDef& b = Define(2, -1, -1, 0, 0);
    CInstance* i = Make(0, 0, 1);
    ASSERT_EQ(TableObjects::Own(a.Index()).size(), 1u);
    // From here objectDef names b while the instance is still listed under a. A destructor that
    // left only the current definition's list would leave a deleted instance on a's list.
    i->ChangeObject(2);  // still on a's list until the change is applied
    Forget(i);
    delete i;
    EXPECT_TRUE(TableObjects::Own(a.Index()).empty());
    EXPECT_TRUE(TableObjects::Own(b.Index()).empty());
    EXPECT_EQ(ChangedObjectList.count, 0);
}

TEST_F(InstanceTest, DestructorDeletesThePhysicsObjectAndSkeleton) {
    sprites.Add(5, 1, kSpriteShapeSkeleton);
    Define(1, 5, -1, 0, 0);
    CInstance* i = Make(0, 0, 1);
    EXPECT_EQ(sprites.live.size(), 1u);
    i->physicsObject = reinterpret_cast<PhysicsObject*>(&physics);
    Forget(i);
    delete i;
    EXPECT_TRUE(sprites.live.empty());
    // Destruction uses DeleteObject alone. The "destroy" entry, which comes from DestroyBody,
    // appears when a body is remade on a change of object.
    EXPECT_EQ(physics.calls, std::vector<std::string>{"delete"});
}

// ---------------------------------------------------------------------------
// Change of object

TEST_F(InstanceTest, ChangeObjectDefersTheListsAndTakesTheNewDefinition) {
    sprites.Add(1, 1);
    sprites.Add(2, 8);
    ObjectDef& a = Define(1, 1, -1, 10, kObjectDefVisible);
    ObjectDef& b = Define(2, 2, 6, 30, kObjectDefSolid);
    CInstance* i = Make(0, 0, 1);
    room.activeInstances.InsertByDepth(i);
    i->ChangeObject(2);
    // The repeat checks two things: neither deferred list takes the instance twice, and
    // previousObjectDef still names a, the definition whose list the instance is on, instead of
    // being overwritten with b.
    i->ChangeObject(2);
    EXPECT_EQ(ChangedObjectList.count, 1);
    EXPECT_EQ(DepthChangeList.count, 1);
    EXPECT_EQ(i->objectIndex, 2);
    EXPECT_EQ(i->objectDef, &b);
    EXPECT_EQ(i->previousObjectDef, &a);
    EXPECT_EQ(i->sprite_index, 2);
    EXPECT_EQ(i->mask_index, 6);
    EXPECT_EQ(i->depth, 30.0f);
    EXPECT_TRUE(i->IsSolid());
    EXPECT_FALSE(i->IsVisible());
    // The lists change only when the change is applied.
    EXPECT_EQ(TableObjects::Own(a.Index()).size(), 1u);
    EXPECT_TRUE(TableObjects::Own(b.Index()).empty());

    i->ApplyObjectChange();
    EXPECT_TRUE(TableObjects::Own(a.Index()).empty());
    ASSERT_EQ(TableObjects::Own(b.Index()).size(), 1u);
    EXPECT_EQ(i->previousObjectDef, nullptr);
    // The depth was already 30 after ChangeObject; sortDepth, the depth the instance is filed
    // under in the room list, catches up when the change is applied.
    EXPECT_EQ(i->sortDepth, 30.0f);
    EXPECT_EQ(room.activeInstances.count, 1);
}

TEST_F(InstanceTest, ChangeObjectWithLayersKeepsTheDepth) {
    Define(1, -1, -1, 10, 0);
    Define(2, -1, -1, 30, 0);
    CInstance* i = Make(0, 0, 1);
    // Switched on after construction, so the instance has already taken depth 10 from its first
    // definition. The change to object 2 must then leave 10 in place and queue no depth change.
    Version2Mode = 1;
    i->ChangeObject(2);
    EXPECT_EQ(i->depth, 10.0f);
    EXPECT_EQ(DepthChangeList.count, 0);
    EXPECT_EQ(ChangedObjectList.count, 1);
}

TEST_F(InstanceTest, ChangeToAMissingObjectKeepsSpriteMaskAndFlags) {
    sprites.Add(1, 1);
    Define(1, 1, 4, 10, kObjectDefSolid | kObjectDefVisible);
    CInstance* i = Make(0, 0, 1);
    // With no new definition there is nothing to copy from, so sprite, mask and flags must stay.
    // The change is still queued, since the instance has to leave the old definition's list.
    const uint32_t flags = i->instanceFlags;
    i->ChangeObject(77);
    EXPECT_EQ(i->objectIndex, 77);
    EXPECT_EQ(i->objectDef, nullptr);
    EXPECT_EQ(i->sprite_index, 1);
    EXPECT_EQ(i->mask_index, 4);
    EXPECT_EQ(i->instanceFlags, flags);
    EXPECT_EQ(ChangedObjectList.count, 1);
}

TEST_F(InstanceTest, ApplyObjectChangeMovesTheInstanceToItsNewDepthPlace) {
    Define(1, -1, -1, 0, 0);
    Define(2, -1, -1, 50, 0);
    CInstance* a = Make(0, 0, 1);
    CInstance* b = Make(0, 0, 1);
    // Overrides the definition's depth of 0, so the list starts as a (10), b (20). Changing a to
    // object 2 gives it depth 50 and puts it behind b.
    a->depth = 10;
    b->depth = 20;
    room.activeInstances.InsertByDepth(a);
    room.activeInstances.InsertByDepth(b);
    a->ChangeObject(2);
    a->ApplyObjectChange();
    EXPECT_EQ(room.activeInstances.first, b);
    EXPECT_EQ(room.activeInstances.last, a);
    EXPECT_EQ(room.activeInstances.count, 2);

    // A deactivated instance keeps its place.
    b->SetActivationFlag(true);
    b->ChangeObject(2);
    b->ApplyObjectChange();
    EXPECT_EQ(room.activeInstances.first, b);
}

TEST_F(InstanceTest, ChangeObjectRemakesThePhysicsBody) {
    sprites.Add(1, 1);
    ObjectDef& d = Define(1, 1, -1, 0, 0);
    d.usesPhysics = true;
    d.shapeKind = 1;
    SetShapePoints(d, {{1, 2}});
    room.physicsWorld = reinterpret_cast<PhysicsWorld*>(&physics);
    CInstance* i = Make(0, 0, 1);
    i->physicsObject = reinterpret_cast<PhysicsObject*>(&physics);
    // A change to the same object still remakes the body. The old one is destroyed first, then the
    // point (1, 2) goes in as (0.5, 1) at image scale 1 and world scale 0.5.
    i->ChangeObject(1);
    const std::vector<std::string> expected = {"destroy", "polygon", "point 0.5 1", "body 0 0"};
    EXPECT_EQ(physics.calls, expected);
    EXPECT_EQ(physics.fixtures, 0);
    // CreateBody stored the fake's address here; clearing it keeps the destructor from treating it
    // as a physics object.
    i->physicsObject = nullptr;
}

// ---------------------------------------------------------------------------
// Setters

TEST_F(InstanceTest, AlarmsOutsideZeroToElevenReadMinusOneAndIgnoreWrites) {
    CInstance* i = Make(0, 0, 0);
    for (int32_t a = 0; a < kInstanceAlarmCount; ++a) i->SetAlarm(a, a * 10);
    const int32_t outside[] = {-1, 12, 13, INT32_MIN, INT32_MAX};
    for (int32_t a : outside) {
        i->SetAlarm(a, 999);
        EXPECT_EQ(i->GetAlarm(a), -1) << a;
    }
    // Read again after the rejected writes, to show that 999 did not land in a valid alarm.
    for (int32_t a = 0; a < kInstanceAlarmCount; ++a) EXPECT_EQ(i->GetAlarm(a), a * 10) << a;
}

TEST_F(InstanceTest, IdentityTransformFollowsTheFiveTransformFields) {
    struct Case {
        const char* what;
        float xscale, yscale, angle;
        uint32_t blend;
        float alpha;
        bool identity;
    };
    const Case cases[] = {
        {"defaults", 1, 1, 0, 0xFFFFFF, 1, true},
        {"mirrored", -1, 1, 0, 0xFFFFFF, 1, false},
        {"tall", 1, 2, 0, 0xFFFFFF, 1, false},
        {"turned", 1, 1, 90, 0xFFFFFF, 1, false},
        {"tinted", 1, 1, 0, 0xFF0000, 1, false},
        {"faded", 1, 1, 0, 0xFFFFFF, 0.5f, false},
    };
    for (const Case& c : cases) {
        CInstance* i = Make(0, 0, 0);
        // Blend and alpha are written directly, which does not refresh the identity flag. They
        // must be in place before the scale and angle setters run, since those recompute the flag
        // from all five fields.
        i->image_blend = c.blend;
        i->image_alpha = c.alpha;
        // Move each field away and back so every setter runs.
        i->SetImageXscale(3);
        i->SetImageYscale(3);
        i->SetImageAngle(3);
        // Cleared after the first round of setters, so the dirty bit checked below must come from
        // the second round.
        i->instanceFlags &= ~kInstanceBBoxDirty;
        i->SetImageXscale(c.xscale);
        i->SetImageYscale(c.yscale);
        i->SetImageAngle(c.angle);
        EXPECT_EQ((i->instanceFlags & kInstanceIdentityTransform) != 0, c.identity) << c.what;
        EXPECT_TRUE(i->instanceFlags & kInstanceBBoxDirty) << c.what;
    }
}

TEST_F(InstanceTest, TransformSetterWithTheSameValueDoesNothing) {
    CInstance* i = Make(0, 0, 0);
    index.moved.clear();
    // All flags are cleared so that anything a setter raises shows up. The values that follow are
    // the construction defaults, so each call is a change to the same value.
    i->instanceFlags = 0;
    i->SetImageXscale(1);
    i->SetImageYscale(1);
    i->SetImageAngle(0);
    i->SetMaskIndex(-1);
    EXPECT_EQ(i->instanceFlags, 0u);
    EXPECT_TRUE(index.moved.empty());
    i->SetMaskIndex(3);
    EXPECT_EQ(i->mask_index, 3);
    EXPECT_TRUE(i->instanceFlags & kInstanceBBoxDirty);
    EXPECT_EQ(index.Count(index.moved, i), 1);
}

TEST_F(InstanceTest, SetSpriteResetsAnImageIndexPastTheLastFrame) {
    sprites.Add(1, 4);
    struct Case {
        int32_t sprite;
        float before;
        float after;
    };
    // Sprite 1 has 4 frames: an index of 4 or more goes back to 0, while 3.5 and even -2 are kept.
    // A missing sprite counts as 0 frames, so 0.5 is already past the end.
    const Case cases[] = {
        {1, 6.0f, 0.0f},
        {1, 4.0f, 0.0f},
        {1, 3.5f, 3.5f},
        {1, -2.0f, -2.0f},
        {9, 0.5f, 0.0f},   // no sprite: no frames
        {-1, 2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        CInstance* i = Make(0, 0, 0);
        // Differs from the sprite in each case, so SetSprite always sees a real change and does
        // not return early.
        i->sprite_index = 2;
        i->image_index = c.before;
        i->frameCountSeen = 7;
        i->instanceFlags = 0;
        i->SetSprite(c.sprite);
        EXPECT_EQ(i->sprite_index, c.sprite);
        EXPECT_EQ(i->image_index, c.after) << c.sprite << " " << c.before;
        EXPECT_EQ(i->frameCountSeen, -1.0f);
        EXPECT_TRUE(i->instanceFlags & kInstanceBBoxDirty);
    }
    CInstance* same = Make(0, 0, 0);
    same->SetSprite(1);
    // Past the last of the 4 frames on purpose. Setting the same sprite again must not correct it,
    // because the call does nothing when the sprite is unchanged.
    same->image_index = 9;
    same->instanceFlags = 0;
    same->SetSprite(1);
    EXPECT_EQ(same->image_index, 9.0f);
    EXPECT_EQ(same->instanceFlags, 0u);
}

TEST_F(InstanceTest, SkeletonSpritesGetAStateThatFollowsTheSprite) {
    sprites.Add(1, 3, kSpriteShapeSkeleton);
    sprites.Add(2, 5);
    // The sprite itself has 3 frames, so an image number of 12 can only come from the skeleton
    // state.
    sprites.skeletonFrames[1] = 12;
    CInstance* i = Make(0, 0, 0);
    i->SetSprite(1);
    ASSERT_NE(i->skeleton, nullptr);
    EXPECT_EQ(i->GetSkeleton(), i->skeleton);
    EXPECT_EQ(i->GetImageNumber(), 12.0f);
    i->SetSprite(2);
    EXPECT_EQ(i->skeleton, nullptr);
    EXPECT_EQ(i->GetSkeleton(), nullptr);
    EXPECT_EQ(i->GetImageNumber(), 5.0f);
    EXPECT_EQ(sprites.created, 1);
    EXPECT_EQ(sprites.destroyed, 1);
    i->SetSprite(-1);
    EXPECT_EQ(i->GetImageNumber(), 0.0f);
}

TEST_F(InstanceTest, ImageIndexKeepsItsPlaceWhenTheAnimationLengthChanges) {
    sprites.Add(1, 1, kSpriteShapeSkeleton);
    sprites.skeletonFrames[1] = 10;
    CInstance* i = Make(0, 0, 0);
    i->SetSprite(1);
    FakeSkeleton* s = FakeSprites::Of(i->skeleton);
    i->image_index = 4;
    s->frame = 4;
    EXPECT_EQ(i->GetImageIndex(), 4.0f);  // first look: nothing to scale
    EXPECT_EQ(i->frameCountSeen, 10.0f);
    // The animation grows from 10 to 20 frames. Frame 4 of 10 is the same place as frame 8 of 20
    // (4 * 20 / 10), and the new index is written to the skeleton as well.
    s->frames = 20;
    EXPECT_EQ(i->GetImageIndex(), 8.0f);
    EXPECT_EQ(s->frame, 8.0f);
    EXPECT_EQ(i->frameCountSeen, 20.0f);
    s->frames = 0;  // an empty animation leaves the index alone
    EXPECT_EQ(i->GetImageIndex(), 8.0f);
}

TEST_F(InstanceTest, ActivationFlagRaisesTheRoomSwitchesOnlyOnChange) {
    CInstance* i = Make(0, 0, 0);
    // The instance is already active, so this is no change and neither room switch may go up.
    i->SetActivationFlag(false);
    EXPECT_FALSE(Room_ActivationChanged[0] || Room_ActivationChanged[1]);
    i->SetActivationFlag(true);
    EXPECT_TRUE(i->IsDeactivated());
    EXPECT_TRUE(Room_ActivationChanged[0] && Room_ActivationChanged[1]);

    index.moved.clear();
    // With fast collision on, a change of activation also marks the instance as moved in the
    // spatial index. Repeating the current state must not.
    FastCollision = true;
    i->SetActivationFlag(true);
    EXPECT_TRUE(index.moved.empty());
    i->SetActivationFlag(false);
    EXPECT_FALSE(i->IsDeactivated());
    EXPECT_EQ(index.Count(index.moved, i), 1);
    FastCollision = false;
}

TEST_F(InstanceTest, PathTimelineRecordIsMadeOnceWithItsStartValues) {
    CInstance* i = Make(0, 0, 0);
    InstancePathTimeline* p = i->EnsurePathTimeline();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(i->EnsurePathTimeline(), p);
    EXPECT_EQ(p->path_index, -1);
    EXPECT_EQ(p->timeline_index, -1);
    EXPECT_EQ(p->timeline_speed, 1.0f);
    EXPECT_EQ(p->path_position, 0.0f);
    EXPECT_EQ(p->path_endaction, 0);
}

// ---------------------------------------------------------------------------
// Physics fixtures

class PhysicsFixtureTest : public InstanceTest {
protected:
    // Builds object 1 with the given shape, makes an instance at the given scales and runs
    // CreatePhysicsFixture once. A second call in the same test resets that definition in place
    // and adds another instance.
    CInstance* MakeBody(int32_t shape, const std::vector<ObjectPhysicsPoint>& points, float xs, float ys) {
        sprites.Add(1, 1);
        ObjectDef& d = Define(1, 1, -1, 0, 0);
        d.usesPhysics = true;
        d.shapeKind = shape;
        SetShapePoints(d, points);
        d.density = 0.5f;
        d.collisionGroup = -3;
        d.kinematic = true;
        CInstance* i = Make(0, 0, 1);
        i->image_xscale = xs;
        i->image_yscale = ys;
        room.physicsWorld = reinterpret_cast<PhysicsWorld*>(&physics);
        // Drops earlier log entries, so the log afterwards holds only what CreatePhysicsFixture
        // asked for.
        physics.calls.clear();
        i->CreatePhysicsFixture(&room);
        i->physicsObject = nullptr;
        return i;
    }
    std::string LastError() const {
        // The text may be null when no error has been reported, and a std::string cannot be built
        // from null.
        const char* t = error_last.GetStringText();
        return t ? t : "";
    }
};

TEST_F(PhysicsFixtureTest, CircleWithEqualScalesUsesTheScale) {
    MakeBody(0, {{2, 4}, {10, 0}}, 2, 2);
    // The first point is the centre and the second point's x is the radius. The radius takes both
    // scales, 10 * 2 * 0.5 = 10, while the body offset is the negated centre times the image scale
    // only: -(2 * 2) and -(4 * 2).
    const std::vector<std::string> expected = {"circle 10", "body -4 -8"};
    EXPECT_EQ(physics.calls, expected);
    EXPECT_EQ(physics.settings.density, 0.5f);
    EXPECT_EQ(physics.settings.collisionGroup, -3);
    EXPECT_TRUE(physics.settings.kinematic);
    EXPECT_EQ(physics.fixtures, 0);
    EXPECT_TRUE(LastError().empty());
}

TEST_F(PhysicsFixtureTest, CircleWithUnequalScalesReportsAndUsesScaleOne) {
    MakeBody(0, {{2, 4}, {10, 0}}, 2, 1);
    // With scale 1 in place of the unequal pair, the radius is 10 * 1 * 0.5 = 5 and the offset is
    // the plain negated centre.
    const std::vector<std::string> expected = {"circle 5", "body -2 -4"};
    EXPECT_EQ(physics.calls, expected);
    EXPECT_EQ(LastError(), "Image scale for physics object using circle collision should not vary across axes: o_1\n");
}

TEST_F(PhysicsFixtureTest, CircleWithTooFewPointsReportsAndStillMakesABody) {
    MakeBody(0, {{2, 4}}, 1, 1);
    // Without a second point the radius is 0, but the first point still gives the offset.
    const std::vector<std::string> expected = {"circle 0", "body -2 -4"};
    EXPECT_EQ(physics.calls, expected);
    EXPECT_EQ(LastError(), "Corrupt shape data for o_1\n");
    physics.calls.clear();
    MakeBody(0, {}, 1, 1);
    // No centre means an offset of 0, and negating it gives -0, which the log keeps.
    const std::vector<std::string> none = {"circle 0", "body -0 -0"};
    EXPECT_EQ(physics.calls, none);
}

TEST_F(PhysicsFixtureTest, PolygonPointsFollowTheScalesAndMirroringReversesThem) {
    MakeBody(2, {{1, 0}, {0, 2}, {-2, -2}}, 2, 1);
    const std::vector<std::string> forward = {"polygon", "point 1 0", "point 0 1", "point -2 -1", "body 0 0"};
    EXPECT_EQ(physics.calls, forward);
    MakeBody(1, {{1, 0}, {0, 2}, {-2, -2}}, -2, 1);
    // Mirroring on one axis flips the winding of a polygon, and sending the points last to first
    // turns it back. So (-2, -2) comes first as (2, -1), and the 0 of the middle point times -2
    // becomes -0.
    const std::vector<std::string> reversed = {"polygon", "point 2 -1", "point -0 1", "point -1 0", "body 0 0"};
    EXPECT_EQ(physics.calls, reversed);
}

TEST_F(PhysicsFixtureTest, NoBodyWithoutWorldSpriteOrPhysicsDefinition) {
    sprites.Add(1, 1);
    ObjectDef& d = Define(1, 1, -1, 0, 0);
    d.usesPhysics = true;
    d.shapeKind = 1;
    // One valid instance is used throughout. Each call below breaks one condition and restores the
    // earlier ones, so that condition alone is what stops the body.
    CInstance* i = Make(0, 0, 1);
    i->CreatePhysicsFixture(&room);  // room without a world
    i->CreatePhysicsFixture(nullptr);
    room.physicsWorld = reinterpret_cast<PhysicsWorld*>(&physics);
    i->sprite_index = 8;  // no such sprite
    i->CreatePhysicsFixture(&room);
    i->sprite_index = 1;
    d.usesPhysics = false;
    i->CreatePhysicsFixture(&room);
    d.usesPhysics = true;
    d.shapeKind = 7;  // unknown shape
    i->CreatePhysicsFixture(&room);
    EXPECT_TRUE(physics.calls.empty());
    EXPECT_EQ(physics.fixtures, 0);
}

// ---------------------------------------------------------------------------
// Room list

TEST_F(InstanceTest, InsertByDepthOrdersByDepthAndKeepsInsertionOrderForEqualDepths) {
    const float depths[] = {0, 10, -5, 10, 10, -5, 3, 100, -100};
    std::vector<CInstance*> made;
    InstanceList list;
    for (float d : depths) {
        CInstance* i = Make(0, 0, 0);
        i->depth = d;
        list.InsertByDepth(i);
        made.push_back(i);
    }
    std::vector<CInstance*> expected = made;
    // A stable sort keeps equal elements in their original order, which is the rule the list has
    // to follow for equal depths; depth 10 occurs three times here and -5 twice.
    std::stable_sort(expected.begin(), expected.end(), [](CInstance* a, CInstance* b) { return a->depth < b->depth; });
    std::vector<CInstance*> walked;
    for (CInstance* i = list.first; i; i = i->next) walked.push_back(i);
    EXPECT_EQ(walked, expected);
    // Walking backwards checks the prev pointers on their own; a broken prev chain would not show
    // in the forward walk.
    std::vector<CInstance*> back;
    for (CInstance* i = list.last; i; i = i->prev) back.push_back(i);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, expected);
    EXPECT_EQ(list.count, 9);
    for (CInstance* i : made) EXPECT_EQ(i->sortDepth, i->depth);
}

TEST_F(InstanceTest, RemoveUnlinksAtEitherEndAndInTheMiddle) {
    InstanceList list;
    CInstance* a = Make(0, 0, 0);
    CInstance* b = Make(0, 0, 0);
    CInstance* c = Make(0, 0, 0);
    // Its next and prev are null, just like those of a sole list member, so Remove must tell the
    // two apart before it touches first, last or count.
    CInstance* stray = Make(0, 0, 0);
    for (CInstance* i : {a, b, c}) list.InsertByDepth(i);
    list.Remove(stray);  // not on the list: nothing changes
    EXPECT_EQ(list.count, 3);
    list.Remove(b);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->prev, a);
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(b->prev, nullptr);
    list.Remove(a);
    EXPECT_EQ(list.first, c);
    EXPECT_EQ(c->prev, nullptr);
    // The last member is both first and last, so both ends have to become null.
    list.Remove(c);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    EXPECT_EQ(list.count, 0);
    // A removed instance can be inserted again, which relies on Remove having cleared its links.
    list.InsertByDepth(b);
    EXPECT_EQ(list.first, b);
    EXPECT_EQ(list.last, b);
    EXPECT_TRUE(list.Contains(b));
    EXPECT_FALSE(list.Contains(a));
}

// ---------------------------------------------------------------------------
// Id hash and arrays

TEST_F(InstanceTest, InstanceHashFindsRemovesAndKeepsDuplicatesInOrder) {
    CInstance* a = Make(0, 0, 0, true, 100001);
    CInstance* b = Make(0, 0, 0, true, 100001 + 4096);  // the same bucket
    CInstance* c = Make(0, 0, 0, true, 100001);
    EXPECT_TRUE(InstanceHash::Insert(a->id, a));
    EXPECT_TRUE(InstanceHash::Insert(b->id, b));
    EXPECT_TRUE(InstanceHash::Insert(c->id, c));
    EXPECT_EQ(InstanceHash::Count(), 3);
    // Two instances share this id; the one inserted first is found. Each Remove takes out one
    // entry, the oldest, so c is found next, and a third Remove has nothing left and returns
    // false.
    EXPECT_EQ(InstanceHash::Find(100001), a);
    EXPECT_EQ(InstanceHash::Find(100001 + 4096), b);
    EXPECT_EQ(InstanceHash::Find(100002), nullptr);
    EXPECT_EQ(InstanceHash::Find(-5), nullptr);
    EXPECT_TRUE(InstanceHash::Remove(100001));
    EXPECT_EQ(InstanceHash::Find(100001), c);
    EXPECT_TRUE(InstanceHash::Remove(100001));
    EXPECT_FALSE(InstanceHash::Remove(100001));
    EXPECT_EQ(InstanceHash::Count(), 1);
}

TEST_F(InstanceTest, DeleteAllDeletesEveryHashedInstanceOnce) {
    const int32_t live = GC_LiveCount();
    // Created with new instead of Make, because Instances_DeleteAll deletes these and TearDown
    // must not do so again.
    CInstance* a = new CInstance(0, 0, 100001, 0, false);
    CInstance* b = new CInstance(0, 0, 100002, 0, false);
    InstanceHash::Insert(a->id, a);
    InstanceHash::Insert(b->id, b);
    // Instance a is now reachable through two entries; deleting entry by entry would free it
    // twice.
    InstanceHash::Insert(777777, a);  // the same instance under a second id
    EXPECT_EQ(GC_LiveCount(), live + 2);
    Instances_DeleteAll();
    EXPECT_EQ(InstanceHash::Count(), 0);
    EXPECT_EQ(GC_LiveCount(), live);
}

TEST_F(InstanceTest, InstanceArrayGrowsFindsAndRemoves) {
    CInstanceArray array;
    std::vector<CInstance*> made;
    for (int k = 0; k < 20; ++k) {
        made.push_back(Make(0, 0, 0));
        EXPECT_TRUE(array.Add(made.back()));
    }
    // The array accepts duplicates, so the count goes to 21. RemoveAll then takes out both copies,
    // which leaves 19.
    array.Add(made[3]);
    EXPECT_EQ(array.count, 21);
    EXPECT_GE(array.capacity, 21);
    EXPECT_TRUE(array.Contains(made[19]));
    array.RemoveAll(made[3]);
    EXPECT_EQ(array.count, 19);
    EXPECT_FALSE(array.Contains(made[3]));
    EXPECT_EQ(array.items[3], made[4]);  // order kept
    // Releases the array's storage only. The instances still belong to the fixture, which deletes
    // them in TearDown.
    array.Free();
    EXPECT_EQ(array.count, 0);
    EXPECT_EQ(array.capacity, 0);
    EXPECT_EQ(array.items, nullptr);
}

TEST_F(InstanceTest, CopyIfArraySharesArraysAndUnsetsEverythingElse) {
    ScriptValue source;
    source.InitUnset();
    // Writing an element turns the unset value into an array, which the next check confirms.
    source.ArrayElementForWrite(ArrayIndex_Pack(0, 2))->SetReal(5);
    ASSERT_EQ(source.Kind(), kKindArray);
    ScriptArray* array = source.arr;
    const int32_t refs = array->refCount;

    ScriptValue copy;
    copy.InitUnset();
    // The copy points at the same array and adds one reference; the elements are not duplicated.
    ScriptValue_CopyIfArray(copy, source);
    EXPECT_EQ(copy.Kind(), kKindArray);
    EXPECT_EQ(copy.arr, array);
    EXPECT_EQ(array->refCount, refs + 1);

    ScriptValue number;
    number.InitUnset();
    number.SetReal(3);
    ScriptValue_CopyIfArray(copy, number);  // releases the array reference
    EXPECT_EQ(copy.Kind(), kKindUnset);
    EXPECT_EQ(array->refCount, refs);
    // Drops the reference still held by source. The copy gave up its own when the number was
    // assigned, so nothing else has to be released.
    source.Free();
}

}  // namespace instance
