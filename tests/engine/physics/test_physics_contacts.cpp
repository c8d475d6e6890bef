// Contacts: the stack and its pair index, manifolds recorded per pair with
// the cap, and the dispatch into collision events (last recorded first,
// sensors on begin only, destroyed instances, fixtures removed meanwhile)
// with the getters read inside the events.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "engine/platform/Fatal.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace test_physics_contacts {

using physicstest::Box;
using physicstest::BodyShape;

constexpr float kScale = 0.1f;

std::vector<std::string> g_console;
void CaptureConsole(const char* text) { g_console.push_back(text ? text : ""); }

// The world's own listener, and the library's plain 16-bit filter so the
// pairs here do not hang on collision categories.
class ContactsTest : public physicstest::PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        listener = new CRunnerContactListener(World());
        World()->World()->SetContactListener(listener);
        World()->World()->SetContactFilter(&plainFilter);
        g_console.clear();
        m_oldHook = DebugOutput_SetHook(CaptureConsole);
    }
    void TearDown() override {
        DebugOutput_SetHook(m_oldHook);
        for (CInstance* instance : owned) delete instance->physicsObject;
        if (World()) World()->World()->SetContactListener(nullptr);
        delete listener;
        PhysicsTest::TearDown();
    }
    // One library step of 1/60 s (recording), without the dispatch.
    void SubStep() { World()->World()->Step(1.0f / 60.0f, 8, 3); }
    // A frame: sub-steps then the collision events.
    void Frame(int32_t subSteps = 1) {
        for (int32_t i = 0; i < subSteps; ++i) SubStep();
        World()->DispatchCollisions();
    }
    CInstance* Thing(float x, float y, const BodyShape& shape, int32_t objectIndex) {
        if (!objects.Get(objectIndex)) objects.Add(objectIndex);
        CInstance* instance = Body(x, y, shape, objectIndex);
        EXPECT_NE(instance->physicsObject, nullptr);
        return instance;
    }
    // A static floor 40 m wide with its top at y = 10 m.
    CInstance* Floor(int32_t objectIndex = 9) { return Thing(200.0f, 105.0f, Box(20.0f, 0.5f, 0.0f), objectIndex); }
    std::vector<physicstest::PhysicsEventCall> Collisions() const { return runner.Of(kEventCollision); }
    int32_t Warnings() const {
        int32_t n = 0;
        for (const std::string& line : g_console) n += line == kPhysicsTooManyManifolds;
        return n;
    }

    CRunnerContactListener* listener = nullptr;
    b2ContactFilter plainFilter;

private:
    DebugOutputHook m_oldHook = nullptr;
};

// ---------------------------------------------------------------------------
// The stack

// Fixtures are only compared as keys here, so distinct addresses suffice.
std::vector<b2Fixture*> FakeFixtures(int32_t count) {
    static std::vector<char> storage(4096);
    std::vector<b2Fixture*> out;
    for (int32_t i = 0; i < count; ++i) out.push_back(reinterpret_cast<b2Fixture*>(storage.data() + 8 * i));
    return out;
}

TEST(PhysicsContactStackTest, PairsAreFoundBothWaysRoundAndPoppedLastFirst) {
    PhysicsContactStack stack;
    const std::vector<b2Fixture*> f = FakeFixtures(400);
    // 300 pairs: the stack grows by 10 and the index keeps finding each.
    for (int32_t i = 0; i < 300; ++i) {
        ASSERT_EQ(stack.Find(f[i], f[i + 1]), nullptr);
        ASSERT_NE(stack.Push(f[i], f[i + 1]), nullptr);
        EXPECT_EQ(stack.Capacity(), (i / kPhysicsContactGrowth + 1) * kPhysicsContactGrowth);
    }
    EXPECT_EQ(stack.Count(), 300);
    for (int32_t i = 0; i < 300; ++i) {
        EXPECT_EQ(stack.Find(f[i], f[i + 1]), stack.At(i));
        EXPECT_EQ(stack.Find(f[i + 1], f[i]), stack.At(i));
    }
    EXPECT_EQ(stack.Find(f[0], f[2]), nullptr);
    for (int32_t i = 299; i >= 0; --i) {
        PhysicsContactEntry* e = stack.Pop();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->fixtureA, f[i]);
    }
    EXPECT_EQ(stack.Pop(), nullptr);
    // Emptied: nothing is found and the capacity stays.
    EXPECT_EQ(stack.Find(f[0], f[1]), nullptr);
    EXPECT_EQ(stack.Capacity(), 300);
}

TEST(PhysicsContactStackTest, ForgottenFixturesAndPartialPopsAreNotFound) {
    PhysicsContactStack stack;
    const std::vector<b2Fixture*> f = FakeFixtures(8);
    stack.Push(f[0], f[1]);
    stack.Push(f[2], f[1]);
    stack.Push(f[3], f[4]);
    stack.ForgetFixture(f[1]);
    EXPECT_EQ(stack.At(0)->fixtureB, nullptr);
    EXPECT_EQ(stack.At(1)->fixtureB, nullptr);
    EXPECT_EQ(stack.At(1)->fixtureA, f[2]);
    EXPECT_EQ(stack.Find(f[0], f[1]), nullptr);
    // A popped pair is gone even though its index slot may linger; pushing
    // after partial pops many times keeps the probes bounded.
    stack.Pop();
    EXPECT_EQ(stack.Find(f[3], f[4]), nullptr);
    for (int32_t round = 0; round < 1000; ++round) {
        ASSERT_NE(stack.Push(f[5 + round % 3], f[4]), nullptr);
        ASSERT_NE(stack.Find(f[4], f[5 + round % 3]), nullptr);
        stack.Pop();
    }
    EXPECT_EQ(stack.Count(), 2);
    stack.Clear();
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_EQ(stack.Pop(), nullptr);
}

// ---------------------------------------------------------------------------
// Recording and dispatch

TEST_F(ContactsTest, ManifoldsPerPairAreCappedWithOneWarningPerExtra) {
    struct Case {
        int32_t records;
        int32_t manifolds;
        int32_t warnings;
    };
    const Case cases[] = {{1, 1, 0}, {2, 2, 0}, {8, 8, 0}, {9, 8, 1}, {11, 8, 3}};
    CInstance* floor = Floor();
    CInstance* box = Thing(200.0f, 95.0f, Box(0.5f, 0.5f), 1);  // resting on the floor
    SubStep();
    World()->DispatchCollisions();  // the step's own records go
    b2Contact* contact = World()->World()->GetContactList();
    ASSERT_NE(contact, nullptr);
    ASSERT_TRUE(contact->IsTouching());
    for (const Case& c : cases) {
        g_console.clear();
        for (int32_t i = 0; i < c.records; ++i) World()->RecordContact(contact);
        ASSERT_EQ(World()->Contacts().Count(), 1);
        EXPECT_EQ(World()->Contacts().At(0)->manifoldCount, c.manifolds) << c.records;
        EXPECT_EQ(Warnings(), c.warnings) << c.records;
        runner.events.clear();
        int32_t points = -1;
        runner.onEvent = [&](CInstance* self, CInstance*, int32_t, int32_t) {
            if (self == box) points = World()->GetContactCount(box);
        };
        World()->DispatchCollisions();
        EXPECT_EQ(Collisions().size(), 2u);  // the pair's events still run once
        EXPECT_EQ(points, 2 * c.manifolds);
    }
    runner.onEvent = nullptr;
    (void)floor;
}

TEST_F(ContactsTest, EventsRunForBothInstancesWithTheOthersObject) {
    CInstance* floor = Floor(9);
    CInstance* box = Thing(200.0f, 95.0f, Box(0.5f, 0.5f), 1);
    Frame();
    const std::vector<physicstest::PhysicsEventCall> calls = Collisions();
    ASSERT_EQ(calls.size(), 2u);
    // Fixture A's instance first; whichever it is, each names the other's object.
    for (const physicstest::PhysicsEventCall& c : calls) {
        EXPECT_EQ(c.type, kEventCollision);
        if (c.self == box->id) {
            EXPECT_EQ(c.subtype, 9);
        }
        if (c.self == floor->id) {
            EXPECT_EQ(c.subtype, 1);
        }
        EXPECT_NE(c.self, c.other);
    }
    EXPECT_NE(calls[0].self, calls[1].self);
    EXPECT_EQ(World()->CurrentCollision(), nullptr);
    EXPECT_EQ(World()->Contacts().Count(), 0);
}

TEST_F(ContactsTest, PairsAreDispatchedInReverseOrderOfFirstRecording) {
    Floor(9);
    std::vector<CInstance*> boxes;
    for (int32_t i = 0; i < 3; ++i) boxes.push_back(Thing(100.0f + 60.0f * i, 95.0f, Box(0.5f, 0.5f), 1 + i));
    SubStep();
    ASSERT_EQ(World()->Contacts().Count(), 3);
    std::vector<int32_t> recorded;
    for (int32_t i = 0; i < 3; ++i) {
        const PhysicsContactEntry* e = World()->Contacts().At(i);
        b2Body* body = e->fixtureA->GetBody()->GetType() == b2_dynamicBody ? e->fixtureA->GetBody()
                                                                            : e->fixtureB->GetBody();
        recorded.push_back(reinterpret_cast<CInstance*>(body->GetUserData().pointer)->id);
    }
    const int32_t firstManifolds = World()->Contacts().At(0)->manifoldCount;
    SubStep();  // entries stay across sub-steps, in their first order
    ASSERT_EQ(World()->Contacts().Count(), 3);
    EXPECT_GT(World()->Contacts().At(0)->manifoldCount, firstManifolds);
    World()->DispatchCollisions();
    std::vector<int32_t> dispatched;
    for (const physicstest::PhysicsEventCall& c : Collisions())
        if (c.subtype == 9) dispatched.push_back(c.self);
    ASSERT_EQ(dispatched.size(), 3u);
    EXPECT_EQ(dispatched, std::vector<int32_t>(recorded.rbegin(), recorded.rend()));
}

TEST_F(ContactsTest, RestingBoxesRaiseOneEventPairPerFrame) {
    Floor(9);
    Thing(200.0f, 95.0f, Box(0.5f, 0.5f), 1);
    Thing(200.0f, 85.0f, Box(0.5f, 0.5f), 2);  // resting on the first box
    for (int32_t frame = 0; frame < 5; ++frame) {
        runner.events.clear();
        Frame(3);
        // floor-box and box-box: two pairs, each once however many sub-steps.
        EXPECT_EQ(Collisions().size(), 4u) << "frame " << frame;
    }
}

TEST_F(ContactsTest, SensorRaisesEventsWhenTheOverlapBeginsOnly) {
    BodyShape sensor = Box(2.0f, 2.0f, 0.0f);
    sensor.sensor = true;
    Thing(200.0f, 50.0f, sensor, 5);
    CInstance* box = Thing(200.0f, 50.0f, Box(0.5f, 0.5f), 1);
    box->physicsObject->Body()->SetGravityScale(0.0f);  // stays inside the sensor
    int32_t points = -1;
    runner.onEvent = [&](CInstance* self, CInstance*, int32_t, int32_t) {
        if (self == box) points = World()->GetContactCount(box);
    };
    std::vector<size_t> perFrame;
    for (int32_t frame = 0; frame < 4; ++frame) {
        runner.events.clear();
        Frame();
        perFrame.push_back(Collisions().size());
    }
    runner.onEvent = nullptr;
    EXPECT_EQ(perFrame, (std::vector<size_t>{2u, 0u, 0u, 0u}));
    EXPECT_EQ(points, 0);  // a sensor pair has no contact points
}

TEST_F(ContactsTest, PointsAreIndexedAcrossManifolds) {
    Floor(9);
    CInstance* box = Thing(200.0f, 95.0f, Box(0.5f, 0.5f), 1);
    CInstance* bystander = Thing(0.0f, 0.0f, Box(0.5f, 0.5f, 0.0f), 3);
    SubStep();
    World()->DispatchCollisions();
    runner.events.clear();
    // Two manifolds of two points, the second 0.5 m further right: recorded
    // by hand around a step the listener does not see.
    b2Body* body = box->physicsObject->Body();
    b2Contact* contact = World()->World()->GetContactList();
    ASSERT_NE(contact, nullptr);
    World()->RecordContact(contact);
    body->SetTransform(body->GetPosition() + b2Vec2(0.5f, 0.0f), 0.0f);
    World()->World()->SetContactListener(nullptr);
    SubStep();
    World()->World()->SetContactListener(listener);
    ASSERT_EQ(World()->World()->GetContactList(), contact);
    World()->RecordContact(contact);
    ASSERT_EQ(World()->Contacts().Count(), 1);
    const PhysicsContactEntry expected = *World()->Contacts().At(0);
    ASSERT_EQ(expected.manifoldCount, 2);
    ASSERT_EQ(expected.manifolds[0].pointCount, 2);
    ASSERT_EQ(expected.manifolds[1].pointCount, 2);

    struct Read {
        int32_t count = -1, bystanderCount = -1;
        bool got[5] = {};
        float x[5] = {}, y[5] = {}, nx[5] = {}, ny[5] = {};
        bool bystanderPoint = true;
    } read;
    runner.onEvent = [&](CInstance* self, CInstance*, int32_t, int32_t) {
        if (self != box) return;
        read.count = World()->GetContactCount(box);
        read.bystanderCount = World()->GetContactCount(bystander);
        float px, py;
        read.bystanderPoint = World()->GetContactPoint(bystander, 0, px, py);
        for (int32_t i = 0; i < 5; ++i) {
            read.got[i] = World()->GetContactPoint(box, i, read.x[i], read.y[i]);
            World()->GetContactNormal(box, i, read.nx[i], read.ny[i]);
        }
    };
    World()->DispatchCollisions();
    runner.onEvent = nullptr;

    EXPECT_EQ(read.count, 4);
    EXPECT_EQ(read.bystanderCount, 0);
    EXPECT_FALSE(read.bystanderPoint);
    const int32_t manifoldOf[4] = {0, 0, 1, 1};
    for (int32_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(read.got[i]) << i;
        const b2WorldManifold& wm = expected.worldManifolds[manifoldOf[i]];
        EXPECT_FLOAT_EQ(read.x[i], wm.points[i % 2].x / kScale) << i;
        EXPECT_FLOAT_EQ(read.y[i], wm.points[i % 2].y / kScale) << i;
        EXPECT_FLOAT_EQ(read.nx[i], wm.normal.x);
        EXPECT_FLOAT_EQ(read.ny[i], wm.normal.y);
    }
    EXPECT_NEAR(read.x[2] - read.x[0], 0.5f / kScale, 0.5f);  // the second manifold's first point
    EXPECT_FALSE(read.got[4]);
    // Outside an event: nothing.
    float x, y;
    EXPECT_EQ(World()->GetContactCount(box), 0);
    EXPECT_FALSE(World()->GetContactPoint(box, 0, x, y));
    EXPECT_FALSE(World()->GetContactNormal(box, 0, x, y));
}

// A collision event removes fixtures: its own (the getters keep working on
// the popped pair) and one of a pair not yet dispatched (that pair is dropped).
TEST_F(ContactsTest, FixtureRemovedByAnEventDropsLaterEntriesAndKeepsGettersSafe) {
    Floor(9);
    CInstance* left = Thing(100.0f, 95.0f, Box(0.5f, 0.5f), 1);
    CInstance* right = Thing(300.0f, 95.0f, Box(0.5f, 0.5f), 2);
    SubStep();
    ASSERT_EQ(World()->Contacts().Count(), 2);
    // The box of the last recorded pair is dispatched first.
    const PhysicsContactEntry* last = World()->Contacts().At(1);
    const b2Body* lastBox = last->fixtureA->GetBody()->GetType() == b2_dynamicBody ? last->fixtureA->GetBody()
                                                                                    : last->fixtureB->GetBody();
    CInstance* early = lastBox == left->physicsObject->Body() ? left : right;
    CInstance* late = early == left ? right : left;
    int32_t countAfterRemoval = -1;
    bool pointAfterRemoval = false;
    runner.onEvent = [&](CInstance* self, CInstance*, int32_t, int32_t) {
        if (self != early) return;
        EXPECT_TRUE(early->physicsObject->RemoveFixture(0));
        EXPECT_TRUE(late->physicsObject->RemoveFixture(0));
        countAfterRemoval = World()->GetContactCount(early);
        float x, y;
        pointAfterRemoval = World()->GetContactPoint(early, 0, x, y);
    };
    World()->DispatchCollisions();
    runner.onEvent = nullptr;
    EXPECT_GT(countAfterRemoval, 0);
    EXPECT_TRUE(pointAfterRemoval);
    // The early pair's two events ran; the late pair was dropped.
    const std::vector<physicstest::PhysicsEventCall> calls = Collisions();
    ASSERT_EQ(calls.size(), 2u);
    for (const physicstest::PhysicsEventCall& c : calls) EXPECT_TRUE(c.self == early->id || c.other == early->id);
}

// The destroyed marks are read once per pair: the other instance's event of
// the same pair still runs, later pairs of the destroyed instance do not.
TEST_F(ContactsTest, InstanceDestroyedByItsOwnEventMissesLaterPairs) {
    Floor(9);
    CInstance* a = Thing(200.0f, 95.0f, Box(0.5f, 0.5f), 1);
    Thing(210.0f, 85.0f, Box(0.5f, 0.5f), 2);  // on a: pairs floor-a, a-b (b may also touch the floor)
    SubStep();
    const int32_t pairs = World()->Contacts().Count();
    ASSERT_GE(pairs, 2);
    bool marked = false;
    runner.onEvent = [&](CInstance* self, CInstance*, int32_t, int32_t) {
        if (self == a && !marked) {
            a->instanceFlags |= kInstanceMarkedForDestruction;
            marked = true;
        }
    };
    World()->DispatchCollisions();
    runner.onEvent = nullptr;
    const std::vector<physicstest::PhysicsEventCall> calls = Collisions();
    // The first pair naming a ran both its events; no later pair names a.
    int32_t withA = 0;
    for (const physicstest::PhysicsEventCall& c : calls) withA += c.self == a->id || c.other == a->id;
    EXPECT_EQ(withA, 2);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].self == a->id || calls[0].other == a->id, true);
    EXPECT_EQ(calls[1].self, calls[0].other);
}

// Box2D destroys a body's fixtures with it: the destruction listener takes
// them off the stack and out of the physics object's table.
TEST_F(ContactsTest, DestructionListenerForgetsFixturesDyingWithTheirBody) {
    CRunnerDestructionListener goodbye(World());
    World()->World()->SetDestructionListener(&goodbye);
    Floor(9);
    CInstance* box = Thing(200.0f, 95.0f, Box(0.5f, 0.5f), 1);
    ASSERT_EQ(physicstest::BindShape(World(), box, Box(0.2f, 0.2f)), 1);
    SubStep();
    ASSERT_GE(World()->Contacts().Count(), 1);
    b2Body* body = box->physicsObject->Body();
    World()->World()->DestroyBody(body);
    box->physicsObject->DetachBody();
    EXPECT_EQ(box->physicsObject->FixtureCount(), 0);
    for (int32_t i = 0; i < World()->Contacts().Count(); ++i) {
        const PhysicsContactEntry* e = World()->Contacts().At(i);
        EXPECT_TRUE(e->fixtureA == nullptr || e->fixtureB == nullptr);
    }
    World()->DispatchCollisions();
    EXPECT_TRUE(Collisions().empty());
    World()->World()->SetDestructionListener(nullptr);
}

}  // namespace test_physics_contacts

namespace test_physics_contacts {

// Through the world's own step, listener and 32-bit filter: objects with
// collision events get categories and their pairs raise events each frame.
class SteppedContactsTest : public physicstest::PhysicsTest {
protected:
    void TearDown() override {
        for (CInstance* instance : owned) delete instance->physicsObject;
        PhysicsTest::TearDown();
    }
};

TEST_F(SteppedContactsTest, RestingPairsRaiseOneEventPairPerFrameOverSubSteps) {
    objects.Collide(1, 9);
    objects.Collide(2, 1);
    objects.BuildPairs();
    Body(200.0f, 105.0f, Box(20.0f, 0.5f, 0.0f), 9);
    CInstance* lower = Body(200.0f, 95.0f, Box(0.5f, 0.5f), 1);
    CInstance* upper = Body(200.0f, 85.0f, Box(0.5f, 0.5f), 2);
    for (float fps : {60.0f, 30.0f, 20.0f}) {  // 1, 2 and 3 sub-steps
        runner.events.clear();
        Frames(1, fps);
        const std::vector<physicstest::PhysicsEventCall> calls = runner.Of(kEventCollision);
        EXPECT_EQ(calls.size(), 4u) << fps;
        int32_t lowerEvents = 0, upperEvents = 0;
        for (const physicstest::PhysicsEventCall& c : calls) {
            lowerEvents += c.self == lower->id;
            upperEvents += c.self == upper->id;
        }
        EXPECT_EQ(lowerEvents, 2) << fps;
        EXPECT_EQ(upperEvents, 1) << fps;
        EXPECT_EQ(World()->Contacts().Count(), 0);
    }
    // A paused world neither records nor dispatches.
    World()->SetPaused(true);
    runner.events.clear();
    Frames(3);
    EXPECT_TRUE(runner.Of(kEventCollision).empty());
    EXPECT_EQ(World()->Contacts().Count(), 0);
}

TEST_F(SteppedContactsTest, RotationSetOnTheBodyComesBackAsTheNegatedImageAngle) {
    World()->SetGravity(0.0f, 0.0f);
    CInstance* instance = Body(100.0f, 50.0f, Box(1.0f, 1.0f));
    instance->physicsObject->SetRotation(90.0f);
    Frames(1);
    EXPECT_NEAR(instance->image_angle, -90.0f, 1e-3f);
    EXPECT_NEAR(instance->x, 100.0f, 1e-3f);
}

}  // namespace test_physics_contacts
