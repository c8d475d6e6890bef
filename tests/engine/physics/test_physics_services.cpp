// The seams between physics and the engine: instances' bodies through
// Instance_Physics, the phy_* variables' services, the room services' worlds,
// the runner's step hook, the message hook and shut-down.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "engine/physics/PhysicsFixture.h"
#include "engine/physics/PhysicsObject.h"
#include "engine/physics/PhysicsServices.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/variable/VariableServices.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace test_physics_services {

std::vector<std::wstring> g_messages;
void RecordMessage(bool, const wchar_t* message) { g_messages.emplace_back(message); }

class ServicesTest : public physicstest::PhysicsTest {
protected:
    void TearDown() override {
        Physics_Init(nullptr);
        g_messages.clear();
        PhysicsTest::TearDown();
    }
    CInstance* Instance(float x = 0.0f, float y = 0.0f) {
        return Own(new CInstance(x, y, Instance_NextId(), 0, true));
    }
};

// Installing puts physics' implementations in; removing puts back what was
// there before, and a second install or removal changes nothing.
TEST_F(ServicesTest, InstallAndRemoveTheSeams) {
    EXPECT_EQ(Instance_Physics(), &Physics_InstancePhysics());
    EXPECT_EQ(&VariableServices_Physics(), &Physics_VariableServices());
    Physics_InstallServices(true);
    Physics_InstallServices(false);
    EXPECT_EQ(Instance_Physics(), nullptr);
    EXPECT_NE(&VariableServices_Physics(), &Physics_VariableServices());
    Physics_InstallServices(false);
    EXPECT_EQ(Instance_Physics(), nullptr);
    Physics_InstallServices(true);
    EXPECT_EQ(Instance_Physics(), &Physics_InstancePhysics());
}

// An object's physics settings become a definition that binds through the
// seam; the definition is freed after the bind.
TEST_F(ServicesTest, InstanceSeamBindsAndFreesTheDefinition) {
    InstancePhysics& physics = *Instance_Physics();
    EXPECT_FLOAT_EQ(physics.WorldScale(World()), 0.1f);
    EXPECT_FLOAT_EQ(physics.WorldScale(nullptr), 0.0f);

    struct Case {
        bool circle;
        bool kinematic;
        float density;
        b2BodyType type;
    };
    const Case cases[] = {
        {true, false, 1.0f, b2_dynamicBody},
        {false, false, 0.0f, b2_staticBody},
        {false, true, 0.0f, b2_kinematicBody},
        {false, true, 1.0f, b2_dynamicBody},
    };
    for (const Case& c : cases) {
        CInstance* i = Instance(50.0f, 20.0f);
        PhysicsFixture* f = physics.CreateFixture();
        ASSERT_NE(f, nullptr);
        if (c.circle) {
            physics.SetCircleShape(f, 0.8f);
        } else {
            physics.SetPolygonShape(f);
            for (const b2Vec2 p : {b2Vec2(0, 0), b2Vec2(1, 0), b2Vec2(1, 1), b2Vec2(0, 1)}) physics.AddPolygonPoint(f, p.x, p.y);
        }
        PhysicsFixtureSettings settings;
        settings.density = c.density;
        settings.kinematic = c.kinematic;
        settings.friction = 0.4f;
        settings.linearDamping = 0.25f;
        settings.collisionGroup = -3;
        physics.ApplySettings(f, settings);
        EXPECT_EQ(f->CollisionGroup(), -3);
        physics.CreateBody(World(), f, i, 0.0f, 0.0f);
        physics.FreeFixture(f);
        EXPECT_EQ(PhysicsFixture_Count(), 0);
        ASSERT_NE(i->physicsObject, nullptr) << c.circle << c.kinematic;
        b2Body* body = i->physicsObject->Body();
        EXPECT_EQ(body->GetType(), c.type);
        EXPECT_FLOAT_EQ(body->GetFixtureList()->GetFriction(), 0.4f);
        EXPECT_FLOAT_EQ(body->GetLinearDamping(), 0.25f);
        EXPECT_FLOAT_EQ(body->GetPosition().x, 5.0f);
    }
    // Missing pieces do nothing.
    physics.CreateBody(nullptr, nullptr, nullptr, 0.0f, 0.0f);
    physics.FreeFixture(nullptr);
}

// The instance seam's DestroyBody acts on the object's own world even when
// handed another, and the record goes with it.
TEST_F(ServicesTest, DestroyBodyActsOnTheObjectsOwnWorld) {
    PhysicsWorld* other = PhysicsRoom_CreateWorld(0.1f, 60);
    CInstance* there = Own(physicstest::MakeBody(other, 0.0f, 0.0f, physicstest::Box(0.5f, 0.5f)));
    CInstance* here = Body(0.0f, 0.0f, physicstest::Box(0.5f, 0.5f));
    ASSERT_NE(there->physicsObject, nullptr);
    Instance_Physics()->DestroyBody(World(), there->physicsObject);
    there->physicsObject = nullptr;
    EXPECT_EQ(other->World()->GetBodyCount(), 0);
    EXPECT_EQ(other->FirstObject(), nullptr);
    EXPECT_EQ(World()->World()->GetBodyCount(), 1);
    ASSERT_NE(here->physicsObject, nullptr);
    Instance_Physics()->DeleteObject(here->physicsObject);
    EXPECT_EQ(here->physicsObject, nullptr);
    EXPECT_EQ(World()->World()->GetBodyCount(), 0);
    PhysicsRoom_DestroyWorld(other);
}

// The variables' services read a body's state in metres and radians, with
// the previous position the pre-step kept.
TEST_F(ServicesTest, GetBodyFillsTheState) {
    VariablePhysicsServices& vars = VariableServices_Physics();
    PhysicsBodyState state;
    EXPECT_FALSE(vars.GetBody(nullptr, state));
    EXPECT_FLOAT_EQ(vars.WorldScale(World()), 0.1f);

    CInstance* i = Body(100.0f, 50.0f, physicstest::Box(0.5f, 0.5f, 2.0f), 0, 5.0f, 0.0f);
    ASSERT_NE(i->physicsObject, nullptr);
    Frames(2);
    const b2Body* body = i->physicsObject->Body();
    ASSERT_TRUE(vars.GetBody(i->physicsObject, state));
    EXPECT_FLOAT_EQ(state.positionX, body->GetPosition().x);
    EXPECT_FLOAT_EQ(state.positionY, body->GetPosition().y);
    EXPECT_LT(state.previousY, state.positionY);
    EXPECT_FLOAT_EQ(state.previousY, i->physicsObject->PreviousY());
    EXPECT_FLOAT_EQ(state.mass, 2.0f);  // 1 x 1 m at density 2
    EXPECT_NEAR(state.inertia, 2.0f * (1.0f + 1.0f) / 12.0f, 1e-5f);
    EXPECT_GT(state.velocityY, 0.0f);
    EXPECT_EQ(state.type, kPhysicsBodyDynamic);
    EXPECT_EQ(state.flags & (kPhysicsBodyAwake | kPhysicsBodyActive), kPhysicsBodyAwake | kPhysicsBodyActive);
    EXPECT_EQ(state.flags & (kPhysicsBodyBullet | kPhysicsBodyFixedRotation), 0u);
}

// The setters reach the body; damping is clamped at 0 and a non-finite one
// refused with a message in debug mode.
TEST_F(ServicesTest, SettersReachTheBody) {
    Physics_Init(RecordMessage);
    VariablePhysicsServices& vars = VariableServices_Physics();
    CInstance* i = Body(0.0f, 0.0f, physicstest::Box(0.5f, 0.5f));
    PhysicsObject* o = i->physicsObject;
    ASSERT_NE(o, nullptr);
    b2Body* body = o->Body();

    vars.SetBullet(o, true);
    vars.SetFixedRotation(o, true);
    vars.SetActive(o, false);
    PhysicsBodyState state;
    ASSERT_TRUE(vars.GetBody(o, state));
    EXPECT_EQ(state.flags & (kPhysicsBodyBullet | kPhysicsBodyFixedRotation | kPhysicsBodyActive),
              kPhysicsBodyBullet | kPhysicsBodyFixedRotation);
    vars.SetActive(o, true);
    EXPECT_TRUE(body->IsEnabled());

    struct Case {
        float value;
        float linear;
        bool message;
    };
    const Case cases[] = {{0.5f, 0.5f, false}, {-2.0f, 0.0f, false}, {std::numeric_limits<float>::quiet_NaN(), 0.0f, true}};
    for (const Case& c : cases) {
        g_messages.clear();
        vars.SetLinearDamping(o, c.value);
        vars.SetAngularDamping(o, c.value);
        EXPECT_FLOAT_EQ(body->GetLinearDamping(), c.linear) << c.value;
        EXPECT_FLOAT_EQ(body->GetAngularDamping(), c.linear) << c.value;
        EXPECT_EQ(g_messages.size(), c.message ? 2u : 0u) << c.value;
    }

    vars.SetPosition(o, 3.0f, 4.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().y, 4.0f);
    vars.SetLinearVelocity(o, 1.0f, -2.0f);
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().y, -2.0f);
    vars.SetRotation(o, 90.0f);
    EXPECT_NEAR(body->GetAngle(), kPhysicsPi / 2.0f, 1e-5f);
    // No body: nothing happens.
    vars.SetPosition(nullptr, 1.0f, 1.0f);
    vars.SetActive(nullptr, false);
    EXPECT_EQ(vars.ContactCount(nullptr, i), 0);
    EXPECT_EQ(vars.ContactCount(World(), i), 0);  // outside a collision event
    float x = 0.0f, y = 0.0f;
    EXPECT_FALSE(vars.ContactPoint(World(), i, 0, x, y));
    EXPECT_FALSE(vars.ContactNormal(World(), i, 0, x, y));
}

// The room services' worlds: made with scale and speed, gravity applied
// after, copied with the settings only, freed.
TEST_F(ServicesTest, RoomWorldsAreMadeCopiedAndFreed) {
    PhysicsWorld* made = PhysicsRoom_CreateWorld(0.05f, 45);
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->Scale(), 0.05f);
    EXPECT_EQ(made->UpdateSpeed(), 45);
    PhysicsRoom_SetGravity(made, 2.0f, -4.0f);
    EXPECT_FLOAT_EQ(made->Gravity().x, 2.0f);
    EXPECT_FLOAT_EQ(made->Gravity().y, -4.0f);
    PhysicsRoom_SetGravity(nullptr, 1.0f, 1.0f);

    CInstance* i = Own(physicstest::MakeBody(made, 0.0f, 0.0f, physicstest::Box(0.5f, 0.5f)));
    ASSERT_NE(i->physicsObject, nullptr);
    PhysicsWorld* copy = PhysicsRoom_CopyWorld(made);
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->Scale(), 0.05f);
    EXPECT_EQ(copy->UpdateSpeed(), 45);
    EXPECT_FLOAT_EQ(copy->Gravity().y, -4.0f);
    EXPECT_EQ(copy->World()->GetBodyCount(), 0);
    EXPECT_EQ(PhysicsRoom_CopyWorld(nullptr), nullptr);
    PhysicsRoom_DestroyWorld(copy);
    PhysicsRoom_DestroyWorld(made);
    EXPECT_EQ(i->physicsObject, nullptr);
    PhysicsRoom_DestroyWorld(nullptr);
}

// The step hook steps the current room's world at the given rate.
TEST_F(ServicesTest, StepHookStepsTheCurrentRoom) {
    CInstance* i = Body(0.0f, 0.0f, physicstest::Box(0.5f, 0.5f));
    Physics_StepHook(World(), 0.0f, false);
    EXPECT_FLOAT_EQ(i->y, 0.0f);
    Physics_StepHook(World(), 60.0f, false);
    EXPECT_GT(i->y, 0.0f);
    EXPECT_EQ(runner.profilerPushes, 2);
    EXPECT_EQ(runner.profilerPops, 2);
    Physics_StepHook(nullptr, 60.0f, false);
}

// Messages reach the hook only once Physics_Init installed it; Physics_Init
// empties the context; shut-down frees the definitions left.
TEST_F(ServicesTest, MessagesAndShutdown) {
    Physics_Message(L"dropped");
    EXPECT_TRUE(g_messages.empty());
    runner.context = "stale";
    Physics_Init(RecordMessage);
    EXPECT_EQ(runner.context, "");
    Physics_Message(L"kept");
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], L"kept");

    PhysicsFixture_Create();
    PhysicsFixture_Create();
    EXPECT_EQ(PhysicsFixture_Count(), 2);
    Physics_Shutdown();
    EXPECT_EQ(PhysicsFixture_Count(), 0);
    Physics_Message(L"after");
    EXPECT_EQ(g_messages.size(), 1u);
}

}  // namespace test_physics_services
