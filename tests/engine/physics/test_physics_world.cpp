// The world: settings at creation and on a room copy, the packed 32-bit
// filter, sub-steps, categories, gravity, paths, the pre-step, the sync and
// the world's teardown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/object/Instance.h"
#include "engine/object/PathGeometry.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/room/RoomEvents.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace test_physics_world {

TEST(PhysicsWorldTest, NewWorldTakesScaleAndSpeedWithDefaults) {
    PhysicsWorld world(0.05f, 45);
    EXPECT_FLOAT_EQ(world.Scale(), 0.05f);
    EXPECT_EQ(world.UpdateSpeed(), 45);
    EXPECT_EQ(world.Iterations(), kPhysicsDefaultIterations);
    EXPECT_FALSE(world.Paused());
    ASSERT_NE(world.World(), nullptr);
    EXPECT_FLOAT_EQ(world.Gravity().x, 0.0f);
    EXPECT_FLOAT_EQ(world.Gravity().y, 10.0f);
    for (int32_t slot = 0; slot < kPhysicsCategoryCount; ++slot) EXPECT_EQ(world.Category(slot).key, -1);
    EXPECT_EQ(world.CurrentCollision(), nullptr);
}

TEST(PhysicsWorldTest, RoomCopyKeepsSpeedIterationsScaleAndGravity) {
    PhysicsWorld source(0.2f, 60);
    source.SetIterations(4);
    source.World()->SetGravity(b2Vec2(1.5f, -3.0f));
    PhysicsWorld copy(source);
    EXPECT_FLOAT_EQ(copy.Scale(), 0.2f);
    EXPECT_EQ(copy.UpdateSpeed(), 60);
    EXPECT_EQ(copy.Iterations(), 4);
    EXPECT_FLOAT_EQ(copy.Gravity().x, 1.5f);
    EXPECT_FLOAT_EQ(copy.Gravity().y, -3.0f);
    EXPECT_NE(copy.World(), source.World());
}

TEST(PhysicsFilterTest, CategoryAndMaskSurviveThePackedWord) {
    struct Case {
        uint32_t category;
        uint32_t mask;
    };
    const Case cases[] = {{0u, 0u}, {1u, 0xFFFFFFFFu}, {0x80000000u, 0x00010000u}, {0x00010000u, 0x80000001u}};
    for (const Case& c : cases) {
        const uintptr_t packed = PhysicsFilter_Pack(c.category, c.mask);
        EXPECT_EQ(PhysicsFilter_Category(packed), c.category);
        EXPECT_EQ(PhysicsFilter_Mask(packed), c.mask);
    }
}

class WorldTest : public physicstest::PhysicsTest {
protected:
    // A body built by hand (not through the bind), so the world's own passes
    // are tested alone: a 1 x 1 m box, its instance linked both ways.
    PhysicsObject* Attach(CInstance* instance, b2BodyType type, float mx, float my, float angle = 0.0f,
                          float offsetX = 0.0f, float offsetY = 0.0f, int32_t slot = -1) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(mx, my);
        def.angle = angle;
        def.userData.pointer = reinterpret_cast<uintptr_t>(instance);
        b2Body* body = World()->World()->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f);
        body->CreateFixture(&box, 1.0f);
        PhysicsObject* object = new PhysicsObject(World(), instance, body, offsetX, offsetY, slot);
        instance->physicsObject = object;
        World()->LinkObject(object);
        World()->RefreshFilters();
        return object;
    }
    CInstance* Instance(float x = 0.0f, float y = 0.0f, int32_t objectIndex = 0) {
        return Own(new CInstance(x, y, Instance_NextId(), objectIndex, true));
    }
    static std::string LastError() { return error_last.GetStringText() ? error_last.GetStringText() : ""; }
};

// The shared fixture gives a current room with a world made through the seams.
TEST_F(WorldTest, FixtureRoomHasAWorld) {
    ASSERT_NE(World(), nullptr);
    EXPECT_FLOAT_EQ(World()->Scale(), 0.1f);
    EXPECT_EQ(World()->UpdateSpeed(), 60);
}

// How update speed / frames per second splits into sub-steps, and that the
// step really advances by their sum (a kinematic body at 3 m/s).
TEST_F(WorldTest, SubStepsSplitTheFrame) {
    struct Case {
        int32_t updateSpeed;
        float fps;
        std::vector<float> durations;
    };
    const Case cases[] = {
        {60, 60.0f, {1.0f / 60.0f}},
        {30, 60.0f, {0.5f / 30.0f}},
        {60, 30.0f, {1.0f / 60.0f, 1.0f / 60.0f}},
        {45, 30.0f, {1.0f / 45.0f, 0.5f / 45.0f}},
        {0, 60.0f, {}},
        {60, 0.0f, {}},
        {60, -30.0f, {}},
    };
    for (const Case& c : cases) {
        float durations[8] = {};
        const int32_t n = PhysicsWorld::SubSteps(c.updateSpeed, c.fps, durations, 8);
        ASSERT_EQ(n, static_cast<int32_t>(c.durations.size())) << c.updateSpeed << "/" << c.fps;
        float total = 0.0f;
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_FLOAT_EQ(durations[i], c.durations[size_t(i)]) << c.updateSpeed << "/" << c.fps << " #" << i;
            total += c.durations[size_t(i)];
        }

        PhysicsWorld world(0.1f, c.updateSpeed);
        b2BodyDef def;
        def.type = b2_kinematicBody;
        def.linearVelocity.Set(3.0f, 0.0f);
        b2Body* body = world.World()->CreateBody(&def);
        world.Step(room, c.fps, false);
        EXPECT_NEAR(body->GetPosition().x, 3.0f * total, 1e-5f) << c.updateSpeed << "/" << c.fps;
    }
}

// The iteration count goes to Box2D as it is; none or fewer still steps
// (gravity moves the body) without the library refusing it.
TEST_F(WorldTest, AnyIterationCountSteps) {
    for (const int32_t iterations : {10, 1, 0, -5}) {
        World()->SetIterations(iterations);
        CInstance* i = Body(0.0f, 0.0f, physicstest::Box(0.5f, 0.5f));
        Frames(2);
        EXPECT_GT(i->y, 0.0f) << iterations;
        Delete(i);
    }
}

// A path that runs (0, 0) -> (100, 0).
class StraightPath final : public PathGeometry {
public:
    float Length() const override { return 100.0f; }
    PathSample Position(float t) const override {
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        return PathSample{100.0f * t, 0.0f, 100.0f};
    }
};
const StraightPath g_straightPath;
const PathGeometry* FindStraightPath(int32_t index) { return index == 0 ? &g_straightPath : nullptr; }

class WorldPathTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        m_oldLookup = Path_SetGeometryLookup(FindStraightPath);
    }
    void TearDown() override {
        for (CInstance* i = room->activeInstances.first; i;) {
            CInstance* next = i->next;
            room->activeInstances.Remove(i);
            i = next;
        }
        Path_SetGeometryLookup(m_oldLookup);
        WorldTest::TearDown();
    }
    CInstance* OnPath(float speed) {
        CInstance* i = Instance();
        room->activeInstances.Append(i);
        i->StartPath(0, speed, 1.0f, 0.0f, false, 0);
        return i;
    }

private:
    PathGeometryLookup m_oldLookup = nullptr;
};

// Paths move non-dynamic bodies to the instance (less the rotated offset,
// so the sync puts the instance back where the path left it), raise End Of
// Path, and go on while the world is paused; a frame rate <= 0 does nothing.
TEST_F(WorldPathTest, PathsMoveNonDynamicBodies) {
    CInstance* walker = OnPath(50.0f);
    Attach(walker, b2_kinematicBody, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f);
    CInstance* faller = OnPath(50.0f);
    PhysicsObject* fallerBody = Attach(faller, b2_dynamicBody, 0.0f, 0.0f);
    World()->World()->SetGravity(b2Vec2(0.0f, 0.0f));

    for (const float fps : {0.0f, -1.0f}) World()->Step(room, fps, true);
    EXPECT_FLOAT_EQ(walker->pathTimeline->path_position, 0.0f);
    EXPECT_EQ(runner.profilerPushes, 2);
    EXPECT_EQ(runner.profilerPops, 2);

    World()->Step(room, 60.0f, true);
    EXPECT_FLOAT_EQ(walker->x, 50.0f);
    EXPECT_NEAR(walker->physicsObject->Body()->GetPosition().x, 4.0f, 1e-5f);  // (50 - 10) x 0.1
    EXPECT_FLOAT_EQ(fallerBody->Body()->GetPosition().x, 0.0f);               // dynamic: not moved
    EXPECT_FLOAT_EQ(faller->x, 0.0f);                                          // and synced back
    EXPECT_TRUE(runner.events.empty());

    World()->SetPaused(true);
    World()->Step(room, 60.0f, true);
    EXPECT_NEAR(walker->physicsObject->Body()->GetPosition().x, 9.0f, 1e-5f);
    const std::vector<physicstest::PhysicsEventCall> ends = runner.Of(kEventOther, kPhysicsOtherEndOfPath);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0], (physicstest::PhysicsEventCall{walker->id, walker->id, kEventOther, 8}));
    EXPECT_EQ(ends[1].self, faller->id);
}

// Categories from the collision pairs: none without a partner, one slot for
// a family whose parent has as many pairings, masks both ways.
TEST_F(WorldTest, CategoriesFollowTheCollisionPairs) {
    objects.Add(1);
    objects.Collide(2, 3);
    objects.Add(10, "o_Parent");
    objects.Add(11, "o_ChildA", 10);
    objects.Add(12, "o_ChildB", 10);
    for (const int32_t o : {10, 11, 12}) objects.Collide(o, 20);
    objects.BuildPairs();

    struct Case {
        int32_t object;
        int32_t slot;
        int32_t key;
    };
    const Case cases[] = {{1, -1, -1}, {3, 0, 3}, {2, 1, 2}, {11, 2, 10}, {12, 2, 10}, {20, 3, 20}, {3, 0, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(World()->AssignCategory(c.object), c.slot) << c.object;
        if (c.slot >= 0) {
            EXPECT_EQ(World()->Category(c.slot).key, c.key) << c.object;
            EXPECT_EQ(World()->Category(c.slot).categoryBits, 1u << c.slot) << c.object;
        }
    }
    // 2 and 3 see each other whichever came first.
    EXPECT_EQ(World()->Category(0).maskBits, 1u << 1);
    EXPECT_EQ(World()->Category(1).maskBits, 1u << 0);
    // 20 pairs with 10, 11 and 12; only 10 is a key, so the family slot meets 20 both ways.
    EXPECT_EQ(World()->Category(2).maskBits, 1u << 3);
    EXPECT_EQ(World()->Category(3).maskBits, 1u << 2);
    EXPECT_TRUE(LastError().empty()) << LastError();
}

// The 33rd category reports the full table with the key's name and gives
// -1: the body then collides with nothing.
TEST_F(WorldTest, ThirtyThirdCategoryIsReportedAndCollidesWithNothing) {
    for (int32_t o = 0; o < 33; ++o) objects.Collide(100 + o, 100 + o);
    objects.BuildPairs();
    for (int32_t o = 0; o < 32; ++o) ASSERT_EQ(World()->AssignCategory(100 + o), o);
    EXPECT_EQ(World()->Category(31).categoryBits, 0x80000000u);
    EXPECT_EQ(World()->AssignCategory(132), -1);
    EXPECT_NE(LastError().find("Unable to assign a collision category for object o_132.\n"
                               "Consider using parenting to reduce collision overheads where possible."),
              std::string::npos)
        << LastError();

    CInstance* a = Instance();
    CInstance* b = Instance();
    PhysicsObject* oa = Attach(a, b2_dynamicBody, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1);
    PhysicsObject* ob = Attach(b, b2_dynamicBody, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, -1);
    CRunnerContactFilter filter;
    EXPECT_FALSE(filter.ShouldCollide(oa->Body()->GetFixtureList(), ob->Body()->GetFixtureList()));
}

// Categories 17 to 32 keep bodies apart that 16-bit bits could not tell
// apart: an object's boxes rest on each other, another object's box falls
// through. Collision groups decide first.
TEST_F(WorldTest, ThirtyTwoBitFilterSeparatesHighCategories) {
    for (int32_t o = 0; o < 20; ++o) objects.Collide(o, o);
    objects.BuildPairs();
    for (int32_t o = 0; o < 20; ++o) ASSERT_EQ(World()->AssignCategory(o), o);

    CInstance* floor = Instance(0.0f, 0.0f, 17);
    Attach(floor, b2_staticBody, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f, 17);
    CInstance* same = Instance(0.0f, 0.0f, 17);
    PhysicsObject* sameBody = Attach(same, b2_dynamicBody, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 17);
    CInstance* other = Instance(0.0f, 0.0f, 18);
    PhysicsObject* otherBody = Attach(other, b2_dynamicBody, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f, 18);
    CInstance* otherFloor = Instance(0.0f, 0.0f, 17);
    Attach(otherFloor, b2_staticBody, 3.0f, 2.0f, 0.0f, 0.0f, 0.0f, 17);
    EXPECT_EQ(PhysicsFilter_Category(sameBody->Body()->GetFixtureList()->GetUserData().pointer), 1u << 17);

    Frames(120);
    EXPECT_NEAR(sameBody->Body()->GetPosition().y, 1.0f, 0.05f);  // resting on the floor's top at 1.5
    EXPECT_GT(otherBody->Body()->GetPosition().y, 5.0f);           // fell through

    CRunnerContactFilter filter;
    b2Fixture* fa = sameBody->Body()->GetFixtureList();
    b2Fixture* fb = otherBody->Body()->GetFixtureList();
    b2Filter group = fa->GetFilterData();
    group.groupIndex = 4;
    fa->SetFilterData(group);
    fb->SetFilterData(group);
    EXPECT_TRUE(filter.ShouldCollide(fa, fb));
    group.groupIndex = -4;
    fa->SetFilterData(group);
    fb->SetFilterData(group);
    EXPECT_FALSE(filter.ShouldCollide(fa, fa));
}

// The sync rotates the offset by the body angle and negates the angle into
// the image angle.
TEST_F(WorldTest, SyncPlacesTheInstanceByTheRotatedOffset) {
    struct Case {
        float bodyX, bodyY, angle, offsetX, offsetY;
        float x, y, imageAngle;
    };
    const float halfPi = kPhysicsPi / 2.0f;
    const Case cases[] = {
        {10.0f, 6.0f, -halfPi, 10.0f, 0.0f, 100.0f, 50.0f, 90.0f},
        {10.0f, 6.0f, 0.0f, 10.0f, 0.0f, 110.0f, 60.0f, 0.0f},
        {10.0f, 6.0f, halfPi, 0.0f, 5.0f, 95.0f, 60.0f, -90.0f},
        {0.0f, 0.0f, kPhysicsPi, 0.0f, 0.0f, 0.0f, 0.0f, -180.0f},
    };
    World()->World()->SetGravity(b2Vec2(0.0f, 0.0f));
    for (const Case& c : cases) {
        CInstance* i = Instance();
        Attach(i, b2_staticBody, c.bodyX, c.bodyY, c.angle, c.offsetX, c.offsetY);
        Frames(1);
        EXPECT_NEAR(i->x, c.x, 1e-3f) << c.angle;
        EXPECT_NEAR(i->y, c.y, 1e-3f) << c.angle;
        EXPECT_NEAR(std::remainder(i->image_angle - c.imageAngle, 360.0f), 0.0f, 1e-3f) << c.angle;
        EXPECT_NE(i->instanceFlags & kInstanceBBoxDirty, 0u);
        Delete(i);
    }
}

// Bound with offset (10, 0) at (100, 50) turned 90 degrees, the instance
// comes back to where it was.
TEST_F(WorldTest, BoundOffsetRoundTrips) {
    CInstance* i = Instance(100.0f, 50.0f);
    i->SetImageAngle(90.0f);
    ASSERT_EQ(physicstest::BindShape(World(), i, physicstest::Box(0.5f, 0.5f, 0.0f), 10.0f, 0.0f), 0);
    Frames(3);
    EXPECT_NEAR(i->x, 100.0f, 1e-3f);
    EXPECT_NEAR(i->y, 50.0f, 1e-3f);
    EXPECT_NEAR(i->image_angle, 90.0f, 1e-3f);
}

// A paused world keeps its bodies, and the instances the positions they
// last received; the previous position is kept by the pre-step.
TEST_F(WorldTest, PausedWorldKeepsPositions) {
    CInstance* i = Instance();
    PhysicsObject* o = Attach(i, b2_dynamicBody, 1.0f, 1.0f);
    Frames(5);
    const b2Vec2 before = o->Body()->GetPosition();
    const float x = i->x, y = i->y;
    EXPECT_GT(before.y, 1.0f);
    EXPECT_NEAR(o->PreviousY(), before.y - o->Body()->GetLinearVelocity().y / 60.0f, 1e-4f);
    World()->SetPaused(true);
    Frames(5);
    EXPECT_EQ(o->Body()->GetPosition().y, before.y);
    EXPECT_EQ(i->x, x);
    EXPECT_EQ(i->y, y);
    World()->SetPaused(false);
    Frames(1);
    EXPECT_GT(o->Body()->GetPosition().y, before.y);
}

// Any gravity but (0, 0) wakes sleeping dynamic bodies; non-finite gravity
// is refused.
TEST_F(WorldTest, GravityWakesSleepingDynamicBodies) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float gx, gy;
        bool wakes;
        bool stored;
    };
    const Case cases[] = {
        {0.0f, 0.0f, false, true}, {0.0f, 10.0f, true, true}, {-3.0f, 0.0f, true, true},
        {nan, 1.0f, false, false}, {0.0f, std::numeric_limits<float>::infinity(), false, false},
    };
    for (const Case& c : cases) {
        World()->World()->SetGravity(b2Vec2(7.0f, 7.0f));
        CInstance* dyn = Instance();
        PhysicsObject* d = Attach(dyn, b2_dynamicBody, 0.0f, 0.0f);
        CInstance* kin = Instance();
        PhysicsObject* k = Attach(kin, b2_kinematicBody, 5.0f, 0.0f);
        d->Body()->SetAwake(false);
        k->Body()->SetAwake(false);
        World()->SetGravity(c.gx, c.gy);
        EXPECT_EQ(d->Body()->IsAwake(), c.wakes) << c.gx << "," << c.gy;
        EXPECT_FALSE(k->Body()->IsAwake()) << c.gx << "," << c.gy;
        EXPECT_EQ(World()->Gravity().x == 7.0f, !c.stored) << c.gx << "," << c.gy;
        Delete(dyn);
        Delete(kin);
    }
}

// An instance marked destroyed loses its body before the simulation runs.
TEST_F(WorldTest, DestroyedInstanceLosesItsBodyBeforeTheStep) {
    CInstance* gone = Instance();
    Attach(gone, b2_dynamicBody, 0.0f, 0.0f);
    CInstance* kept = Instance();
    Attach(kept, b2_dynamicBody, 3.0f, 0.0f);
    gone->instanceFlags |= kInstanceMarkedForDestruction;
    Frames(1);
    EXPECT_EQ(gone->physicsObject, nullptr);
    ASSERT_NE(kept->physicsObject, nullptr);
    EXPECT_EQ(World()->World()->GetBodyCount(), 1);
    EXPECT_EQ(World()->FirstObject(), kept->physicsObject);
    EXPECT_EQ(World()->World()->GetBodyList()->GetUserData().pointer, reinterpret_cast<uintptr_t>(kept));
}

// A world freed while another room is current frees its own objects and
// clears their instances' links (the instances outlive it).
TEST_F(WorldTest, WorldFreedWhileAnotherRoomIsCurrent) {
    Room* parked = Room_Create();
    parked->physicsWorld = PhysicsRoom_CreateWorld(0.1f, 60);
    CInstance* a = physicstest::MakeBody(parked->physicsWorld, 10.0f, 10.0f, physicstest::Box(0.5f, 0.5f));
    CInstance* b = physicstest::MakeBody(parked->physicsWorld, 40.0f, 10.0f, physicstest::Circle(0.5f));
    CInstance* here = Body(10.0f, 10.0f, physicstest::Box(0.5f, 0.5f));
    Own(a);
    Own(b);
    ASSERT_NE(a->physicsObject, nullptr);
    ASSERT_NE(b->physicsObject, nullptr);
    ASSERT_NE(here->physicsObject, nullptr);
    EXPECT_EQ(CurrentRoom, room);
    Room_Destroy(parked);
    EXPECT_EQ(a->physicsObject, nullptr);
    EXPECT_EQ(b->physicsObject, nullptr);
    ASSERT_NE(here->physicsObject, nullptr);
    EXPECT_EQ(here->physicsObject->World(), World());
    Frames(2);
    EXPECT_GT(here->y, 10.0f);
}

// Gears go before the joints they link: destroying a body under a gear
// leaves no gear over a dead joint, and the world's teardown with joints and
// gears left frees everything once (ASan build).
TEST_F(WorldTest, DestroyBodyTakesGearsFirst) {
    const PhysicsRevoluteJointArgs pin{0.0f, 0.0f, 0.0f, 0.0f, false, 0.0f, 0.0f, false, false};
    for (const bool teardown : {false, true}) {
        PhysicsWorld* world = teardown ? PhysicsRoom_CreateWorld(0.1f, 60) : World();
        CInstance* ground = Own(physicstest::MakeBody(world, 0.0f, 0.0f, physicstest::Box(0.5f, 0.5f, 0.0f)));
        CInstance* a = Own(physicstest::MakeBody(world, 0.0f, 0.0f, physicstest::Circle(0.5f)));
        CInstance* b = Own(physicstest::MakeBody(world, 20.0f, 0.0f, physicstest::Circle(0.5f)));
        ASSERT_NE(a->physicsObject, nullptr);
        const int32_t j1 = world->CreateRevoluteJoint(ground->physicsObject, a->physicsObject, pin);
        const int32_t j2 = world->CreateRevoluteJoint(ground->physicsObject, b->physicsObject, pin);
        const int32_t gear = world->CreateGearJoint(a->physicsObject, b->physicsObject, j1, j2, 1.0f);
        ASSERT_GT(gear, 0);
        ASSERT_EQ(world->World()->GetJointCount(), 3);
        if (teardown) {
            PhysicsRoom_DestroyWorld(world);
            for (const int32_t id : {j1, j2, gear}) EXPECT_EQ(PhysicsJoint_Find(id), nullptr) << id;
            for (CInstance* i : {ground, a, b}) EXPECT_EQ(i->physicsObject, nullptr);
            continue;
        }
        // The gear hangs on a and b only: without gears-first it would keep
        // the dead pins and the next step would read freed joints.
        world->DestroyBody(ground->physicsObject);
        EXPECT_EQ(ground->physicsObject->Body(), nullptr);
        for (const int32_t id : {j1, j2, gear}) EXPECT_EQ(PhysicsJoint_Find(id), nullptr) << id;
        EXPECT_EQ(world->World()->GetJointCount(), 0);
        Frames(2);
        Delete(ground);
        // A marked instance under a joint loses body and joint before the step.
        const int32_t j3 = world->CreateRevoluteJoint(a->physicsObject, b->physicsObject, pin);
        ASSERT_GT(j3, 0);
        b->instanceFlags |= kInstanceMarkedForDestruction;
        Frames(1);
        EXPECT_EQ(b->physicsObject, nullptr);
        EXPECT_EQ(PhysicsJoint_Find(j3), nullptr);
        ASSERT_NE(a->physicsObject, nullptr);
        EXPECT_EQ(a->physicsObject->Body()->GetJointList(), nullptr);
        EXPECT_EQ(world->World()->GetJointCount(), 0);
    }
}

}  // namespace test_physics_world
