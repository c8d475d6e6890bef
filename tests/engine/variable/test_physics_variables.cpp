// The phy_* built-in variables: unit conversions with the world's scale and
// the step rate, what is undefined without a body or a world, and the errors
// of the setters.
#include <map>

#include "tests/engine/variable/VariableTestSupport.h"
#include "engine/code/RuntimeError.h"

using namespace vartest;

namespace physics_variables {

// Bodies keyed by the instance's physics object; the world's scale is 0.1
// metres per pixel; one collision with two contact points for `colliding`.
class FakePhysics final : public VariablePhysicsServices {
public:
    float WorldScale(PhysicsWorld*) override { return scale; }
    // Leaves out untouched and returns false for an object it does not know. The caller gets a
    // copy, so a change to a body must go through one of the setters.
    bool GetBody(PhysicsObject* object, PhysicsBodyState& out) override {
        auto it = bodies.find(object);
        if (it == bodies.end()) return false;
        out = it->second;
        return true;
    }
    // The setters index the map directly, which would create an entry for an unknown object. A
    // test therefore calls them only for instances that came from WithBody.
    void SetActive(PhysicsObject* o, bool on) override { SetFlag(o, kPhysicsBodyActive, on); }
    void SetFixedRotation(PhysicsObject* o, bool on) override { SetFlag(o, kPhysicsBodyFixedRotation, on); }
    void SetBullet(PhysicsObject* o, bool on) override { SetFlag(o, kPhysicsBodyBullet, on); }
    // The body state holds radians while the setter is given degrees, so 90 is stored as about
    // 1.5708. SetAngularVelocity converts in the same way.
    void SetRotation(PhysicsObject* o, float degrees) override { bodies[o].angle = degrees * 3.1415927f / 180.0f; }
    void SetAngularVelocity(PhysicsObject* o, float degrees) override {
        bodies[o].angularVelocity = degrees * 3.1415927f / 180.0f;
    }
    void SetLinearDamping(PhysicsObject* o, float d) override { bodies[o].linearDamping = d; }
    void SetAngularDamping(PhysicsObject* o, float d) override { bodies[o].angularDamping = d; }
    // Both components arrive together, so a script write to one axis must pass the current value
    // of the other. SetPosition works the same way.
    void SetLinearVelocity(PhysicsObject* o, float vx, float vy) override {
        bodies[o].velocityX = vx;
        bodies[o].velocityY = vy;
    }
    void SetPosition(PhysicsObject* o, float x, float y) override {
        bodies[o].positionX = x;
        bodies[o].positionY = y;
    }
    int32_t ContactCount(PhysicsWorld*, CInstance* instance) override { return instance == colliding ? 2 : 0; }
    bool ContactPoint(PhysicsWorld*, CInstance* instance, int32_t n, float& x, float& y) override {
        if (instance != colliding || n < 0 || n >= 2) return false;
        // The coordinates contain the point number, so a read with the wrong index shows in the
        // result: point 1 lies at (101, 201).
        x = 100.0f + static_cast<float>(n);
        y = 200.0f + static_cast<float>(n);
        return true;
    }
    bool ContactNormal(PhysicsWorld*, CInstance* instance, int32_t n, float& x, float& y) override {
        if (instance != colliding || n < 0 || n >= 2) return false;
        x = 0.0f;
        y = -1.0f;
        return true;
    }

    void SetFlag(PhysicsObject* o, uint32_t bit, bool on) {
        if (on)
            bodies[o].flags |= bit;
        else
            bodies[o].flags &= ~bit;
    }

    // At this scale 3 metres are 30 pixels.
    float scale = 0.1f;
    std::map<PhysicsObject*, PhysicsBodyState> bodies;
    // Null until a test chooses an instance; until then no instance of a test has contacts.
    CInstance* colliding = nullptr;
};

class PhysicsVariableTest : public VariableTest {
protected:
    void SetUp() override {
        // The base set-up comes first, as it installs the room services and the current room that
        // the lines below add to.
        VariableTest::SetUp();
        VariableServices_SetPhysics(&physics);
        // Only the address matters: the pointer says that the room has a world, and the fake never
        // looks behind it. The body tokens are used in the same way.
        room.physicsWorld = reinterpret_cast<PhysicsWorld*>(&worldToken);
        rooms.standInRoom.speed = 30;
    }
    void TearDown() override {
        // This must happen before the base tear-down, which deletes the instances while the
        // pointers would still lead into bodyTokens.
        for (CInstance* i : withBodies) i->physicsObject = nullptr;  // not ours to delete
        room.physicsWorld = nullptr;
        VariableTest::TearDown();
    }

    // An instance of object 0 ("o_Plain") with a body.
    CInstance* WithBody(const PhysicsBodyState& state) {
        CInstance* i = NewInstance();
        // The number of bodies made so far picks the next unused token, so the instance is added
        // to withBodies only afterwards. The array allows at most eight bodies in one test.
        auto* object = reinterpret_cast<PhysicsObject*>(&bodyTokens[withBodies.size()]);
        i->physicsObject = object;
        physics.bodies[object] = state;
        withBodies.push_back(i);
        return i;
    }
    // Gives the stored state itself, so tests can check it and also change it behind the setters.
    // The instance must have come from WithBody.
    PhysicsBodyState& BodyOf(CInstance* i) { return physics.bodies[i->physicsObject]; }

    FakePhysics physics;
    int worldToken = 0;
    int bodyTokens[8] = {};
    std::vector<CInstance*> withBodies;
};

// Takes a float, so the expected value is worked out in float arithmetic and then widened without
// loss.
constexpr double F(float f) { return static_cast<double>(f); }

TEST_F(PhysicsVariableTest, GettersConvertToScriptUnits) {
    PhysicsBodyState b;
    b.positionX = 3.0f;
    b.positionY = -1.5f;
    b.previousX = 2.0f;
    b.previousY = 1.0f;
    b.angle = 3.1415927f / 2.0f;
    b.angularVelocity = 3.1415927f;
    b.velocityX = 3.0f;
    b.velocityY = -6.0f;
    b.worldCentreX = 0.5f;
    b.worldCentreY = 0.25f;
    b.localCentreX = 1.0f;
    b.localCentreY = 2.0f;
    b.mass = 2.0f;
    b.inertia = 0.5f;
    b.linearDamping = 0.1f;
    b.angularDamping = 0.2f;
    b.type = kPhysicsBodyDynamic;
    b.flags = kPhysicsBodyBullet | kPhysicsBodyActive;
    CInstance* self = WithBody(b);

    // The scale and the room speed as floats. The expected values repeat the conversions in float
    // steps and are compared exactly, so even the order of two divisions matters.
    const float s = 0.1f;
    const float r = 30.0f;
    struct Case {
        const char* name;
        double value;
    };
    // Positions and linear velocities are divided by the scale, speeds also by the step rate: 3 /
    // 0.1 / 30 is about 1 pixel per step. The inertia is moved from the centre of mass to the
    // origin by adding mass times squared distance: 0.5 + 2 * (1 + 4) = 10.5.
    const Case cases[] = {
        {"phy_position_x", F(3.0f / s)},
        {"phy_position_y", F(-1.5f / s)},
        {"phy_position_xprevious", F(2.0f / s)},
        {"phy_position_yprevious", F(1.0f / s)},
        {"phy_rotation", F(b.angle * 180.0f / 3.1415927f)},
        {"phy_angular_velocity", F(3.1415927f * 180.0f / 3.1415927f)},
        {"phy_linear_velocity_x", F(3.0f / s)},
        {"phy_linear_velocity_y", F(-6.0f / s)},
        {"phy_speed_x", F(3.0f / s / r)},
        {"phy_speed_y", F(-6.0f / s / r)},
        {"phy_com_x", F(0.5f / s)},
        {"phy_com_y", F(0.25f / s)},
        {"phy_mass", 2},
        {"phy_inertia", F(0.5f + 2.0f * (1.0f + 4.0f))},
        {"phy_linear_damping", F(0.1f)},
        {"phy_angular_damping", F(0.2f)},
        {"phy_dynamic", 1},
        {"phy_kinematic", 0},
        {"phy_bullet", 1},
        {"phy_fixed_rotation", 0},
        {"phy_active", 1},
        {"phy_sleeping", 1},  // the awake bit is clear
    };
    for (const Case& c : cases) EXPECT_EQ(GetNumber(self, c.name), c.value) << c.name;

    const float vx = 3.0f / s / r, vy = -6.0f / s / r;
    // The speed is built from the components already in pixels per step, about 1 and -2, which
    // gives about 2.236. The squares are summed as floats and the root is taken as a double, then
    // narrowed.
    EXPECT_EQ(GetNumber(self, "phy_speed"), F(static_cast<float>(std::sqrt(static_cast<double>(vx * vx + vy * vy)))));

    // The state is changed in place to turn the remaining flags round. A body has one type, so
    // becoming kinematic ends being dynamic.
    BodyOf(self).flags |= kPhysicsBodyAwake;
    BodyOf(self).type = kPhysicsBodyKinematic;
    EXPECT_EQ(GetNumber(self, "phy_sleeping"), 0);
    EXPECT_EQ(GetNumber(self, "phy_kinematic"), 1);
    EXPECT_EQ(GetNumber(self, "phy_dynamic"), 0);
}

TEST_F(PhysicsVariableTest, ThreeMetresAtOneTenthIsThirtyPixels) {
    PhysicsBodyState b;
    b.positionX = 3.0f;
    b.velocityX = 3.0f;
    CInstance* self = WithBody(b);
    EXPECT_NEAR(GetNumber(self, "phy_position_x"), 30, 1e-5);
    EXPECT_NEAR(GetNumber(self, "phy_speed_x"), 1, 1e-6);  // room speed 30

    // The way back multiplies: 50 pixels times 0.1 are 5 metres. The y position must pass through
    // unchanged.
    EXPECT_TRUE(SetNumber(self, "phy_position_x", 50));
    EXPECT_NEAR(BodyOf(self).positionX, 5.0f, 1e-6);
    EXPECT_EQ(BodyOf(self).positionY, 0.0f);
}

// With Version2Mode set, the step rate comes from the runner's fps, here 60, and not from the
// room's speed of 30. A velocity of 6 then reads as about 1 pixel per step.
TEST_F(PhysicsVariableTest, StepRateIsTheGameSpeedInTheLayerFormat) {
    PhysicsBodyState b;
    b.velocityY = 6.0f;
    CInstance* self = WithBody(b);
    Version2Mode = 1;
    runner.fps = 60;
    EXPECT_EQ(GetNumber(self, "phy_speed_y"), F(6.0f / 0.1f / 60.0f));

    // Pixels per step back to metres per second, in this format's order.
    SetNumber(self, "phy_speed_x", 0.7);
    EXPECT_EQ(BodyOf(self).velocityX, 60.0f * (0.7f * 0.1f));
    EXPECT_EQ(BodyOf(self).velocityY, 6.0f);  // kept
    Version2Mode = 0;
    SetNumber(self, "phy_speed_x", 0.7);
    // The two formats multiply in a different order, which can change the last bits of a float, so
    // each exact comparison spells out its own order. The results are about 4.2 metres per second
    // at 60 steps and 2.1 at 30.
    EXPECT_EQ(BodyOf(self).velocityX, 0.7f * 0.1f * 30.0f);
}

// Each write changes one component and the checks show that the other keeps its value: y becomes 7
// metres while x stays at 1. One pixel per step on phy_speed_y gives 1 * 0.1 * 30, about 3 metres
// per second.
TEST_F(PhysicsVariableTest, SettersSteerTheBody) {
    PhysicsBodyState b;
    b.positionX = 1.0f;
    b.positionY = 2.0f;
    b.velocityX = 4.0f;
    b.velocityY = 5.0f;
    b.flags = kPhysicsBodyActive;
    CInstance* self = WithBody(b);

    SetNumber(self, "phy_position_y", 70);
    EXPECT_EQ(BodyOf(self).positionX, 1.0f);
    EXPECT_EQ(BodyOf(self).positionY, 70.0f * 0.1f);
    SetNumber(self, "phy_linear_velocity_x", 20);
    EXPECT_EQ(BodyOf(self).velocityX, 20.0f * 0.1f);
    EXPECT_EQ(BodyOf(self).velocityY, 5.0f);
    SetNumber(self, "phy_linear_velocity_y", -10);
    EXPECT_EQ(BodyOf(self).velocityY, -10.0f * 0.1f);
    SetNumber(self, "phy_speed_y", 1);
    EXPECT_EQ(BodyOf(self).velocityY, 1.0f * 0.1f * 30.0f);
    SetNumber(self, "phy_rotation", 90);
    // The angle goes to radians and back, so a small rounding error is allowed.
    EXPECT_NEAR(GetNumber(self, "phy_rotation"), 90, 1e-4);
    SetNumber(self, "phy_angular_velocity", -45);
    EXPECT_NEAR(GetNumber(self, "phy_angular_velocity"), -45, 1e-4);
    SetNumber(self, "phy_linear_damping", 0.3);
    EXPECT_EQ(BodyOf(self).linearDamping, 0.3f);
    SetNumber(self, "phy_angular_damping", 0.7);
    EXPECT_EQ(BodyOf(self).angularDamping, 0.7f);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(PhysicsVariableTest, BodyFlagsUseTheHalfRule) {
    PhysicsBodyState b;
    b.flags = kPhysicsBodyActive;
    CInstance* self = WithBody(b);
    struct Case {
        const char* name;
        uint32_t bit;
        double value;
        bool on;
    };
    // The rows share one body and run in order. Active starts on, is turned off by 0.5 and on
    // again by 0.51; the other two flags are turned on and then off, so every row makes a visible
    // change.
    const Case cases[] = {
        {"phy_active", kPhysicsBodyActive, 0.5, false},
        {"phy_active", kPhysicsBodyActive, 0.51, true},
        {"phy_bullet", kPhysicsBodyBullet, 1, true},
        {"phy_bullet", kPhysicsBodyBullet, -1, false},
        {"phy_fixed_rotation", kPhysicsBodyFixedRotation, 2, true},
        {"phy_fixed_rotation", kPhysicsBodyFixedRotation, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(SetNumber(self, c.name, c.value)) << c.name;
        // The bit is checked in the body first and then through the getter, so that two matching
        // mistakes in setter and getter cannot hide each other.
        EXPECT_EQ((BodyOf(self).flags & c.bit) != 0, c.on) << c.name << " " << c.value;
        EXPECT_EQ(GetNumber(self, c.name), c.on ? 1 : 0) << c.name;
    }
}

TEST_F(PhysicsVariableTest, WithoutABodyGettersAreUndefinedAndSettersRaise) {
    CInstance* self = NewInstance();  // object "o_Plain", no physics
    const char* const undefinedNames[] = {"phy_mass", "phy_rotation", "phy_position_x", "phy_speed",
                                          "phy_sleeping", "phy_com_y"};
    for (const char* name : undefinedNames) {
        Read r;
        Get(r, self, name);
        // An undefined value is still a successful read; only the kind tells the difference.
        EXPECT_TRUE(r.ok) << name;
        EXPECT_EQ(r.Kind(), kKindUndefined) << name;
    }
    EXPECT_FALSE(SetNumber(self, "phy_mass", 3));  // read-only: refused quietly
    EXPECT_TRUE(g_fatal.empty());

    EXPECT_FALSE(SetNumber(self, "phy_rotation", 3));
    // Stops the test before the index below if the error is missing. The earlier read-only write
    // must have added nothing, so the count is exactly one.
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_EQ(g_fatal[0],
              "Can not set the physics property for object \"o_Plain\", as physics have not been enabled for this "
              "object.");
    // A world setter in a room with a world also asks for the body.
    EXPECT_FALSE(SetNumber(self, "phy_position_x", 3));
    ASSERT_EQ(g_fatal.size(), 2u);
    EXPECT_EQ(g_fatal[1], g_fatal[0]);
}

TEST_F(PhysicsVariableTest, WithoutAWorldTheWorldVariablesAreUndefinedAndTheirSettersRaise) {
    PhysicsBodyState b;
    b.positionX = 1.0f;
    b.mass = 4.0f;
    CInstance* self = WithBody(b);
    // The body stays while the room loses its world, which separates the variables that need both
    // from those that need only the body.
    room.physicsWorld = nullptr;
    const char* const undefinedNames[] = {"phy_position_x", "phy_linear_velocity_y", "phy_speed",
                                          "phy_com_x", "phy_collision_points", "phy_collision_x"};
    for (const char* name : undefinedNames) {
        Read r;
        Get(r, self, name);
        EXPECT_EQ(r.Kind(), kKindUndefined) << name;
    }
    EXPECT_EQ(GetNumber(self, "phy_mass"), 4);  // needs only the body

    EXPECT_FALSE(SetNumber(self, "phy_position_x", 10));
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_EQ(g_fatal[0], "Can not set any physics properties as physics has not been in this room.");
    // The refused write must not have touched the body.
    EXPECT_EQ(BodyOf(self).positionX, 1.0f);

    // The world is checked before the body.
    CInstance* plain = NewInstance();
    EXPECT_FALSE(SetNumber(plain, "phy_speed_x", 10));
    EXPECT_EQ(g_fatal.back(), "Can not set any physics properties as physics has not been in this room.");

    // Body setters do not need the world.
    EXPECT_TRUE(SetNumber(self, "phy_rotation", 30));
    // The count still stands at the two errors raised above, so the body setter raised none.
    EXPECT_EQ(g_fatal.size(), 2u);
}

TEST_F(PhysicsVariableTest, ErrorDuringADebuggerEvaluationRefusesTheWrite) {
    CInstance* self = NewInstance();
    // While this is set, an error only marks g_ErrorRaised and does not reach the fatal handler,
    // yet the write is still refused.
    g_DebuggerEvaluating = true;
    EXPECT_FALSE(SetNumber(self, "phy_active", 1));
    // A global that the fixture does not reset itself, so the test puts it back at once.
    g_DebuggerEvaluating = false;
    EXPECT_TRUE(g_ErrorRaised);
    g_ErrorRaised = false;
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(PhysicsVariableTest, ContactPointsOfTheCollisionBeingHandled) {
    CInstance* self = WithBody(PhysicsBodyState{});
    // Has a body but is not the colliding instance, so it has no contact points although the world
    // exists.
    CInstance* other = WithBody(PhysicsBodyState{});
    physics.colliding = self;

    EXPECT_EQ(GetNumber(self, "phy_collision_points"), 2);
    EXPECT_EQ(GetNumber(other, "phy_collision_points"), 0);
    EXPECT_EQ(GetNumber(self, "phy_collision_x", 0), 100);
    EXPECT_EQ(GetNumber(self, "phy_collision_y", 1), 201);
    EXPECT_EQ(GetNumber(self, "phy_col_normal_x", 1), 0);
    EXPECT_EQ(GetNumber(self, "phy_col_normal_y", 0), -1);

    // No such point: undefined.
    struct Case {
        CInstance* instance;
        const char* name;
        int32_t index;
    };
    // With two points the valid indices are 0 and 1. The rows try one past the end, a negative
    // index, a read without an index, and an index that is valid but belongs to an instance
    // without contacts.
    const Case missing[] = {
        {self, "phy_collision_x", 2},  {self, "phy_col_normal_y", -1}, {self, "phy_collision_y", NoArrayIndex},
        {other, "phy_collision_x", 0}, {other, "phy_col_normal_x", 0},
    };
    for (const Case& c : missing) {
        Read r;
        Get(r, c.instance, c.name, c.index);
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_EQ(r.Kind(), kKindUndefined) << c.name << "[" << c.index << "]";
    }
}

}  // namespace physics_variables
