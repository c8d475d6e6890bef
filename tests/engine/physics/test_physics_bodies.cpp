// Bodies: binding fixture definitions to instances (body types, further
// fixtures, offsets and angles, refused shapes), the per-body setters and
// forces with the values the library would abort on, and the overlap test.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace test_physics_bodies {

using physicstest::Box;
using physicstest::BodyShape;
using physicstest::Circle;

// PhysicsTest::SetUp makes the room's world with the same 0.1f, so the two must change together.
// An instance at x = 100 pixels has its body at 10 metres.
constexpr float kScale = 0.1f;  // the support room's metres per pixel
// NaN compares unequal to itself, so tests that pass it check that the earlier finite value is
// still there.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Most tests start from an instance without a body and call BindShape themselves, because MakeBody
// drops the fixture id that they check. ObjectOf and BodyOf read through the instance on each
// call, so they show a link that was made or cleared since the last look.
class BodiesTest : public physicstest::PhysicsTest {
protected:
    // Runs before the base class deletes the instances and uninstalls the services. Deleting a
    // physics object clears its instance's link, so the later delete of the instance finds null.
    // The list is left filled because the base class still has to free the instances in it; an
    // instance without a body just deletes null.
    void TearDown() override {
        // The physics objects go in their own world whichever seams are installed.
        for (CInstance* instance : owned) delete instance->physicsObject;
        Physics_Init(nullptr);  // a test that listened for refusals stops
        PhysicsTest::TearDown();
    }
    PhysicsObject* ObjectOf(CInstance* instance) { return instance->physicsObject; }
    // Null when the bind was refused or the physics object is gone, so a test can assert on the
    // body before it reads from it.
    b2Body* BodyOf(CInstance* instance) { return instance->physicsObject ? instance->physicsObject->Body() : nullptr; }
    // The instance joins `owned` and is freed at tear-down, or earlier through Delete; a test must
    // not delete it directly.
    CInstance* Bare(float x, float y, int32_t objectIndex = 0) {
        return Own(new CInstance(x, y, Instance_NextId(), objectIndex, true));
    }
    // The text may be null, and building a std::string from a null pointer is undefined, hence the
    // check.
    std::string LastError() const { return error_last.GetStringText() ? error_last.GetStringText() : ""; }
};

TEST_F(BodiesTest, BodyTypeFollowsDensityAndKinematicFlag) {
    struct Case {
        float density;
        bool kinematic;
        b2BodyType type;
    };
    // Density decides first: 0.5 with the kinematic flag is still dynamic. The flag counts only at
    // density 0, where it picks kinematic over static.
    const Case cases[] = {
        {1.0f, false, b2_dynamicBody}, {0.5f, true, b2_dynamicBody}, {0.0f, true, b2_kinematicBody},
        {0.0f, false, b2_staticBody},
    };
    for (const Case& c : cases) {
        BodyShape shape = Box(1.0f, 1.0f, c.density);
        shape.kinematic = c.kinematic;
        CInstance* instance = Bare(10.0f, 20.0f);
        // Fixture ids count per physics object, so each new instance starts again at 0.
        EXPECT_EQ(physicstest::BindShape(World(), instance, shape), 0);
        ASSERT_NE(BodyOf(instance), nullptr);
        EXPECT_EQ(BodyOf(instance)->GetType(), c.type) << c.density << " " << c.kinematic;
        // The library keeps user data as an integer wide enough for a pointer, so the cast is
        // needed to compare it with the instance.
        EXPECT_EQ(reinterpret_cast<CInstance*>(BodyOf(instance)->GetUserData().pointer), instance);
        EXPECT_EQ(ObjectOf(instance)->World(), World());
    }
}

TEST_F(BodiesTest, FurtherBindsAddFixturesToTheSameBody) {
    CInstance* instance = Bare(0.0f, 0.0f);
    ASSERT_EQ(physicstest::BindShape(World(), instance, Box(1.0f, 1.0f, 0.0f)), 0);
    // Kept to show that later binds reuse this body, even after its last fixture is removed.
    b2Body* body = BodyOf(instance);
    // A dynamic definition on a body that still has a fixture keeps its type.
    EXPECT_EQ(physicstest::BindShape(World(), instance, Circle(0.5f, 2.0f)), 1);
    EXPECT_EQ(BodyOf(instance), body);
    EXPECT_EQ(body->GetType(), b2_staticBody);
    EXPECT_EQ(ObjectOf(instance)->FixtureCount(), 2);
    // The static body has no mass, yet the fixture keeps the density it was bound with.
    EXPECT_DOUBLE_EQ(ObjectOf(instance)->GetDensity(1), 2.0);

    // With every fixture removed the next bind sets the type; ids are not reused.
    EXPECT_TRUE(ObjectOf(instance)->RemoveFixture(0));
    EXPECT_TRUE(ObjectOf(instance)->RemoveFixture(1));
    // Removing an id a second time reports false and changes nothing.
    EXPECT_FALSE(ObjectOf(instance)->RemoveFixture(1));
    EXPECT_EQ(body->GetFixtureList(), nullptr);
    // Ids 0 and 1 were handed out before, so this bind gives 2 although the fixture list is empty.
    EXPECT_EQ(physicstest::BindShape(World(), instance, Circle(0.5f, 2.0f)), 2);
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    // A static body has mass 0, so a positive mass shows that it was computed again after the
    // change of type.
    EXPECT_GT(body->GetMass(), 0.0f);
}

TEST_F(BodiesTest, OffsetIsRotatedByTheImageAngleAndSubtracted) {
    struct Case {
        float angle;  // image_angle, degrees
        float ox, oy;
        float bodyX, bodyY;  // pixels
    };
    // The body sits at the instance's position minus the turned offset, with y pointing down and
    // the angle counter-clockwise. At 90 degrees the offset (10, 0) turns to (0, -10), so (100,
    // 50) becomes (100, 60). At -90 degrees (0, 8) turns to (-8, 0), which gives (108, 50).
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 100.0f, 50.0f},  {0.0f, 10.0f, 0.0f, 90.0f, 50.0f},
        {90.0f, 10.0f, 0.0f, 100.0f, 60.0f}, {180.0f, 0.0f, 5.0f, 100.0f, 55.0f},
        {-90.0f, 0.0f, 8.0f, 108.0f, 50.0f},
    };
    for (const Case& c : cases) {
        CInstance* instance = Bare(100.0f, 50.0f);
        // Must be set before the bind, which reads the angle to turn the offset and to set the
        // body's own angle.
        instance->image_angle = c.angle;
        ASSERT_EQ(physicstest::BindShape(World(), instance, Box(1.0f, 1.0f), c.ox, c.oy), 0);
        const b2Body* body = BodyOf(instance);
        EXPECT_NEAR(body->GetPosition().x, c.bodyX * kScale, 1e-4f) << c.angle << " " << c.ox << "," << c.oy;
        EXPECT_NEAR(body->GetPosition().y, c.bodyY * kScale, 1e-4f) << c.angle << " " << c.ox << "," << c.oy;
        // The body's angle has the opposite sign and is in radians: an image angle of 90 gives
        // -pi/2.
        EXPECT_NEAR(body->GetAngle(), -c.angle * kPhysicsPi / 180.0f, 1e-6f);
        EXPECT_FLOAT_EQ(ObjectOf(instance)->OffsetX(), c.ox);
        EXPECT_FLOAT_EQ(ObjectOf(instance)->OffsetY(), c.oy);
        // The previous position starts at the body's own, in metres, whereas the offsets above are
        // kept in pixels as given.
        EXPECT_FLOAT_EQ(ObjectOf(instance)->PreviousX(), body->GetPosition().x);
        EXPECT_FLOAT_EQ(ObjectOf(instance)->PreviousY(), body->GetPosition().y);
    }
}

TEST_F(BodiesTest, DefinitionWithoutShapeReportsTheObjectAndMakesNoBody) {
    // The error text takes the object's name from the object table, so index 3 needs a definition
    // there before the bind fails.
    objects.Add(3, "o_Crate");
    CInstance* instance = Bare(0.0f, 0.0f, 3);
    // The definition stays in the registry after the failed bind; PhysicsFixture_FreeAll at
    // tear-down removes it.
    PhysicsFixture* definition = PhysicsFixture_Create();
    // Counted before the call, so the check shows that a refused bind leaves no empty body behind
    // in the world.
    const int32_t bodies = World()->World()->GetBodyCount();
    EXPECT_EQ(World()->CreateBody(definition, instance, 0.0f, 0.0f), -1);
    EXPECT_EQ(ObjectOf(instance), nullptr);
    EXPECT_EQ(World()->World()->GetBodyCount(), bodies);
    EXPECT_NE(LastError().find("No fixture shape data present for o_Crate"), std::string::npos) << LastError();
}

// Shapes the library would assert on give -1 and never reach it (an abort
// would end the test program).
TEST_F(BodiesTest, UnusableShapesGiveNoFixtureAndNoBody) {
    struct Case {
        const char* name;
        int kind;  // 0 polygon, 1 chain, 2 box
        float points[8];
        int32_t count;
    };
    // For polygons and chains `points` holds x, y pairs; for the box its first two values are the
    // half sizes and count 0 skips the point loop. Points 0.001 apart are closer than the
    // library's slop of 0.005: the polygon's three weld into one, and the chain's two are too near
    // to form an edge. The collinear points enclose no area.
    const Case cases[] = {
        {"collinear polygon", 0, {0, 0, 1, 0, 2, 0}, 3},
        {"welded polygon", 0, {0, 0, 0.001f, 0, 0, 0.001f}, 3},
        {"one-point chain", 1, {0, 0}, 1},
        {"near-equal chain", 1, {0, 0, 0.001f, 0}, 2},
        {"zero-area box", 2, {0, 1}, 0},
    };
    for (const Case& c : cases) {
        CInstance* instance = Bare(0.0f, 0.0f);
        PhysicsFixture* definition = PhysicsFixture_Create();
        if (c.kind == 0) definition->SetPolygonShape();
        if (c.kind == 1) definition->SetChainShape(false);
        if (c.kind == 2) definition->SetBoxShape(c.points[0], c.points[1]);
        for (int32_t i = 0; i < c.count; ++i) definition->AddPoint(c.points[2 * i], c.points[2 * i + 1]);
        definition->SetDensity(1.0f);
        const int32_t bodies = World()->World()->GetBodyCount();
        EXPECT_EQ(World()->CreateBody(definition, instance, 0.0f, 0.0f), -1) << c.name;
        EXPECT_EQ(ObjectOf(instance), nullptr) << c.name;
        EXPECT_EQ(World()->World()->GetBodyCount(), bodies) << c.name;
    }
}

// What the module refuses, as debug mode's hook would receive it.
std::vector<std::wstring> g_refusals;
// The hook carries no context argument, so the messages go into a global list that each check must
// clear first. A null message is stored as an empty string, so the refusal still counts.
void RecordRefusal(bool, const wchar_t* message) { g_refusals.emplace_back(message ? message : L""); }

// A dynamic shape whose mass, centre or inertia overflows would turn its
// instance's position into NaN at the first step: the bind refuses it and
// says why. Static shapes have no mass and bind.
TEST_F(BodiesTest, ShapesWhoseMassIsNotFiniteAreRefused) {
    // Compared as a whole, so a change to the module's wording has to be made here too.
    const std::wstring kNotFinite =
        L"physics: that fixture's mass is not finite (the shape or its density is too large)";
    struct Case {
        const char* name;
        BodyShape shape;
        bool bound;
    };
    // A float ends near 3.4e38. At density 1 a square box of half size h has mass 4h^2 and inertia
    // 8h^4/3: for 1e10 the mass 4e20 fits but the inertia, about 2.7e40, does not, while for 1e5
    // the inertia is about 2.7e20 and binds. The 2 by 2 box at density 1e38 already overflows in
    // its mass, 4e38.
    const Case cases[] = {
        {"box of half size 1e18 px", Box(1e17f, 1e17f), false},
        {"box whose inertia overflows", Box(1e10f, 1e10f), false},
        {"circle whose inertia overflows", Circle(1e17f), false},
        {"density whose mass overflows", Box(1.0f, 1.0f, 1e38f), false},
        {"large box", Box(1e5f, 1e5f), true},
        {"static box of half size 1e18 px", Box(1e17f, 1e17f, 0.0f), true},
    };
    // Stays installed for the whole test; TearDown takes it out again, also when an assertion ends
    // the test early.
    Physics_Init(RecordRefusal);
    for (const Case& c : cases) {
        g_refusals.clear();
        CInstance* instance = Bare(100.0f, 50.0f);
        const int32_t bodies = World()->World()->GetBodyCount();
        EXPECT_EQ(physicstest::BindShape(World(), instance, c.shape), c.bound ? 0 : -1) << c.name;
        EXPECT_EQ(ObjectOf(instance) != nullptr, c.bound) << c.name;
        EXPECT_EQ(World()->World()->GetBodyCount(), bodies + (c.bound ? 1 : 0)) << c.name;
        if (c.bound) {
            EXPECT_TRUE(g_refusals.empty()) << c.name;
        } else {
            ASSERT_EQ(g_refusals.size(), 1u) << c.name;
            EXPECT_EQ(g_refusals[0], kNotFinite) << c.name;
        }
        // Steps after refused binds too, since a bad mass would show in the instance's position
        // only once the world has run.
        Frames(3);
        EXPECT_TRUE(std::isfinite(instance->x) && std::isfinite(instance->y)) << c.name;
        // Takes the huge body out of the world, so the next case does not share its steps with it.
        if (c.bound) Delete(instance);
    }

    // A further fixture on a body is refused the same way; the body keeps its mass.
    CInstance* instance = Bare(100.0f, 50.0f);
    ASSERT_EQ(physicstest::BindShape(World(), instance, Box(1.0f, 1.0f)), 0);
    const float mass = BodyOf(instance)->GetMass();
    g_refusals.clear();
    // The id is -1 although the instance has a body, so callers cannot tell a failed bind by
    // looking for a null physics object.
    EXPECT_EQ(physicstest::BindShape(World(), instance, Box(1e17f, 1e17f)), -1);
    EXPECT_EQ(ObjectOf(instance)->FixtureCount(), 1);
    EXPECT_FLOAT_EQ(BodyOf(instance)->GetMass(), mass);
    ASSERT_EQ(g_refusals.size(), 1u);
    EXPECT_EQ(g_refusals[0], kNotFinite);

    // So is a density that would make the mass overflow.
    g_refusals.clear();
    // The box covers 4 square metres, so this density would give a mass of 4e38, past the float
    // range. The old density has to come back as well as the old mass.
    ObjectOf(instance)->SetDensity(0, 1e38f);
    EXPECT_DOUBLE_EQ(ObjectOf(instance)->GetDensity(0), 1.0);
    EXPECT_FLOAT_EQ(BodyOf(instance)->GetMass(), mass);
    ASSERT_EQ(g_refusals.size(), 1u);
    EXPECT_EQ(g_refusals[0], L"physics: that density makes the body's mass not finite");
    Frames(3);
    EXPECT_TRUE(std::isfinite(instance->x) && std::isfinite(instance->y));
}

TEST_F(BodiesTest, NonFinitePositionMakesNoBody) {
    // One bad coordinate is enough: y is a plain 0 here and the shape itself would bind.
    CInstance* instance = Bare(kNaN, 0.0f);
    EXPECT_EQ(physicstest::BindShape(World(), instance, Box(1.0f, 1.0f)), -1);
    EXPECT_EQ(ObjectOf(instance), nullptr);
}

TEST_F(BodiesTest, FixtureValuesByIdWithUnknownIdsIgnored) {
    CInstance* instance = Bare(0.0f, 0.0f);
    ASSERT_EQ(physicstest::BindShape(World(), instance, Box(1.0f, 1.0f, 1.0f)), 0);
    PhysicsObject* object = ObjectOf(instance);
    // The box is 2 by 2 metres at density 1, so the mass is 4 and tripling the density must give
    // 12.
    const float mass = BodyOf(instance)->GetMass();

    object->SetDensity(0, 3.0f);
    EXPECT_DOUBLE_EQ(object->GetDensity(0), 3.0);
    EXPECT_NEAR(BodyOf(instance)->GetMass(), mass * 3.0f, 1e-4f);  // recomputed
    object->SetDensity(0, -1.0f);                                   // refused
    object->SetDensity(0, kNaN);
    EXPECT_DOUBLE_EQ(object->GetDensity(0), 3.0);

    // Unlike density, where a negative value is refused and the old one stays, negative friction
    // is clamped to 0. NaN leaves both as they were.
    object->SetFriction(0, -1.0f);  // becomes 0
    EXPECT_DOUBLE_EQ(object->GetFriction(0), 0.0);
    object->SetFriction(0, 0.75f);
    object->SetFriction(0, kNaN);
    EXPECT_DOUBLE_EQ(object->GetFriction(0), 0.75f);
    object->SetRestitution(0, 0.5f);
    EXPECT_DOUBLE_EQ(object->GetRestitution(0), 0.5);

    // One id below the range, the next one not yet handed out, and one far past it; only 0 is
    // bound. The setters must do nothing and the getters give 0, so a 9 read back would mean that
    // an unknown id was stored.
    for (int32_t id : {-1, 1, 7}) {
        object->SetDensity(id, 9.0f);
        object->SetFriction(id, 9.0f);
        EXPECT_DOUBLE_EQ(object->GetDensity(id), 0.0);
        EXPECT_DOUBLE_EQ(object->GetFriction(id), 0.0);
        EXPECT_DOUBLE_EQ(object->GetRestitution(id), 0.0);
        EXPECT_FALSE(object->RemoveFixture(id));
    }
}

// Each operation on a static, a kinematic and a dynamic body: only the
// dynamic one moves.
TEST_F(BodiesTest, ForcesMoveDynamicBodiesOnly) {
    struct Op {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*apply)(PhysicsObject*);
        bool linear;  // else angular
    };
    // A force acts for a single step of 1/60 second, so 500 adds up to about 8.3, in the same
    // range as the impulses of 5.
    const Op ops[] = {
        {"force", [](PhysicsObject* o) { o->ApplyForce(o->Body()->GetPosition().x, 0.0f, 500.0f, 0.0f); }, true},
        {"impulse", [](PhysicsObject* o) { o->ApplyImpulse(0.0f, 0.0f, 5.0f, 0.0f); }, true},
        {"local force", [](PhysicsObject* o) { o->ApplyLocalForce(0.0f, 0.0f, 500.0f, 0.0f); }, true},
        {"local impulse", [](PhysicsObject* o) { o->ApplyLocalImpulse(0.0f, 0.0f, 5.0f, 0.0f); }, true},
        {"torque", [](PhysicsObject* o) { o->ApplyTorque(500.0f); }, false},
        {"torque impulse", [](PhysicsObject* o) { o->ApplyTorqueImpulse(5.0f); }, false},
    };
    for (const Op& op : ops) {
        for (b2BodyType type : {b2_staticBody, b2_kinematicBody, b2_dynamicBody}) {
            // The type is chosen through density and flag, by the rule that
            // BodyTypeFollowsDensityAndKinematicFlag checks.
            BodyShape shape = Box(1.0f, 1.0f, type == b2_dynamicBody ? 1.0f : 0.0f);
            shape.kinematic = type == b2_kinematicBody;
            CInstance* instance = Bare(0.0f, 0.0f);
            ASSERT_EQ(physicstest::BindShape(World(), instance, shape), 0);
            b2Body* body = BodyOf(instance);
            // The library's step skips sleeping bodies, so the dynamic one moves only if the
            // operation also wakes it.
            body->SetAwake(false);
            op.apply(ObjectOf(instance));
            // Steps the library's world directly, without the module's own step around it. The
            // step is needed because forces and torques turn into velocity only there.
            body->GetWorld()->Step(1.0f / 60.0f, 8, 3);
            const float moved = op.linear ? body->GetLinearVelocity().x : body->GetAngularVelocity();
            if (type == b2_dynamicBody)
                EXPECT_GT(moved, 0.0f) << op.name;
            else
                EXPECT_EQ(moved, 0.0f) << op.name << " type " << type;
            // Non-finite values are refused without touching the body.
            const b2Vec2 before = body->GetLinearVelocity();
            ObjectOf(instance)->ApplyImpulse(0.0f, 0.0f, kNaN, 0.0f);
            ObjectOf(instance)->ApplyTorque(kNaN);
            EXPECT_EQ(body->GetLinearVelocity().x, before.x);
            EXPECT_FALSE(std::isnan(body->GetAngularVelocity()));
            // Clears the origin for the next case. DetachBody has to follow, because the physics
            // object lives until tear-down and its deletion would otherwise reach for a body
            // already freed.
            body->GetWorld()->DestroyBody(body);
            ObjectOf(instance)->DetachBody();
        }
    }
}

TEST_F(BodiesTest, LinearVelocityTurnsStaticBodiesKinematicOnlyWhenMoving) {
    CInstance* instance = Bare(0.0f, 0.0f);
    ASSERT_EQ(physicstest::BindShape(World(), instance, Box(1.0f, 1.0f, 0.0f)), 0);
    PhysicsObject* object = ObjectOf(instance);
    // A zero velocity must not change the type, or merely stopping a static body would make it
    // kinematic.
    object->SetLinearVelocity(0.0f, 0.0f);
    EXPECT_EQ(BodyOf(instance)->GetType(), b2_staticBody);
    object->SetAngularVelocity(90.0f);  // a static body does not turn
    EXPECT_EQ(BodyOf(instance)->GetAngularVelocity(), 0.0f);
    // The values are checked before the type changes, so a refused velocity leaves the body
    // static.
    object->SetLinearVelocity(kNaN, 1.0f);
    EXPECT_EQ(BodyOf(instance)->GetType(), b2_staticBody);
    // The library ignores a velocity set on a static body, so the type has to change before the
    // velocity can take hold.
    object->SetLinearVelocity(2.0f, -1.0f);
    EXPECT_EQ(BodyOf(instance)->GetType(), b2_kinematicBody);
    EXPECT_FLOAT_EQ(BodyOf(instance)->GetLinearVelocity().x, 2.0f);
    EXPECT_FLOAT_EQ(BodyOf(instance)->GetLinearVelocity().y, -1.0f);
    object->SetAngularVelocity(90.0f);  // degrees in, radians held, no sign flip
    EXPECT_NEAR(BodyOf(instance)->GetAngularVelocity(), kPhysicsPi / 2.0f, 1e-6f);
}

TEST_F(BodiesTest, PositionAndRotationKeepTheOtherAndWake) {
    CInstance* instance = Bare(0.0f, 0.0f);
    ASSERT_EQ(physicstest::BindShape(World(), instance, Box(1.0f, 1.0f)), 0);
    PhysicsObject* object = ObjectOf(instance);
    b2Body* body = BodyOf(instance);
    object->SetPosition(3.0f, 4.0f);
    // Put to sleep by hand before each setter, so that being awake afterwards can only come from
    // the setter.
    body->SetAwake(false);
    // Degrees go in and +pi/2 is held: this setter does not negate the angle as the bind does with
    // image_angle.
    object->SetRotation(90.0f);
    EXPECT_NEAR(body->GetAngle(), kPhysicsPi / 2.0f, 1e-6f);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(body->GetPosition().y, 4.0f);
    EXPECT_TRUE(body->IsAwake());
    body->SetAwake(false);
    object->SetPosition(5.0f, 6.0f);
    EXPECT_NEAR(body->GetAngle(), kPhysicsPi / 2.0f, 1e-6f);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 5.0f);
    EXPECT_TRUE(body->IsAwake());
    // A single NaN refuses the whole call; y is not applied on its own.
    object->SetPosition(kNaN, 1.0f);
    object->SetRotation(kNaN);
    EXPECT_FLOAT_EQ(body->GetPosition().x, 5.0f);
    EXPECT_NEAR(body->GetAngle(), kPhysicsPi / 2.0f, 1e-6f);
}

// The library asserts when the inertia left about the centre is not
// positive; such an inertia is dropped instead.
TEST_F(BodiesTest, MassDataKeepsTheLibrarysInertiaRule) {
    struct Case {
        float mass, cx, cy, inertia;
        float expectMass, expectInertiaAboutCentre;  // < 0: none (fixed inertia 0)
    };
    // The inertia is given about the body's origin, and the library takes off mass times the
    // squared distance to the centre. In the second row 3 - 2 x 1 leaves 1. In the last row the
    // mass -3 counts as 1, and with the centre at the origin 0.5 stays as it is.
    const Case cases[] = {
        {2.0f, 0.0f, 0.0f, 3.0f, 2.0f, 3.0f},
        {2.0f, 1.0f, 0.0f, 3.0f, 2.0f, 1.0f},
        {2.0f, 2.0f, 0.0f, 3.0f, 2.0f, -1.0f},   // 3 - 2 x 4 <= 0: dropped
        {0.0f, 1.0f, 1.0f, 1.5f, 1.0f, -1.0f},   // mass taken as 1: 1.5 - 2 <= 0
        {-3.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        CInstance* instance = Bare(0.0f, 0.0f);
        ASSERT_EQ(physicstest::BindShape(World(), instance, Box(1.0f, 1.0f)), 0);
        ObjectOf(instance)->SetMassData(c.mass, c.cx, c.cy, c.inertia);
        const b2Body* body = BodyOf(instance);
        EXPECT_FLOAT_EQ(body->GetMass(), c.expectMass);
        EXPECT_FLOAT_EQ(body->GetLocalCenter().x, c.cx);
        // GetInertia reports the value about the origin, so the centre's share is taken off again.
        // For the third row it gives 2 x 4 = 8, and 8 - 8 leaves 0: the inertia was dropped while
        // mass and centre were kept.
        const float about = body->GetInertia() - body->GetMass() * b2Dot(body->GetLocalCenter(), body->GetLocalCenter());
        if (c.expectInertiaAboutCentre < 0.0f)
            EXPECT_NEAR(about, 0.0f, 1e-5f) << c.mass << " " << c.cx << " " << c.inertia;
        else
            EXPECT_NEAR(about, c.expectInertiaAboutCentre, 1e-4f);
    }
    CInstance* instance = Bare(0.0f, 0.0f);
    ASSERT_EQ(physicstest::BindShape(World(), instance, Box(1.0f, 1.0f)), 0);
    const float mass = BodyOf(instance)->GetMass();
    // NaN differs from a zero or negative mass: those are replaced by 1, but this refuses the call
    // and the old mass stays.
    ObjectOf(instance)->SetMassData(kNaN, 0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(BodyOf(instance)->GetMass(), mass);
}

TEST_F(BodiesTest, OverlapPlacesSelfAgainstTheOtherWhereItIs) {
    CInstance* self = Bare(0.0f, 0.0f);
    CInstance* other = Bare(100.0f, 0.0f);  // 10 m
    CInstance* bodiless = Bare(0.0f, 0.0f);
    ASSERT_EQ(physicstest::BindShape(World(), self, Box(1.0f, 1.0f)), 0);
    ASSERT_EQ(physicstest::BindShape(World(), other, Box(1.0f, 1.0f)), 0);
    struct Case {
        CInstance* a;
        CInstance* b;
        float x, y, angle;
        bool overlap;
    };
    // Positions here are metres and angles radians, while Bare takes pixels. Both boxes have half
    // size 1, so unturned they meet within 2 metres of the other at 10: 8.5 is 1.5 away and
    // overlaps, 7.5 is 2.5 away and does not. Turned by 45 degrees self reaches about 1.41, so 2.3
    // away still overlaps, as 2.41 is the limit. A missing body on either side, or NaN, gives
    // false.
    const Case cases[] = {
        {self, other, 10.0f, 0.0f, 0.0f, true},
        {self, other, 8.5f, 0.0f, 0.0f, true},
        {self, other, 7.5f, 0.0f, 0.0f, false},
        {self, other, 7.7f, 0.0f, kPhysicsPi / 4.0f, true},  // the turned box's corner reaches
        {self, other, 0.0f, 0.0f, 0.0f, false},
        {self, bodiless, 0.0f, 0.0f, 0.0f, false},
        {bodiless, other, 10.0f, 0.0f, 0.0f, false},
        {self, other, kNaN, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(World()->TestOverlap(c.a, c.b, c.x, c.y, c.angle), c.overlap) << c.x << " " << c.angle;
}

TEST_F(BodiesTest, DeletingTheObjectClearsTheInstanceLink) {
    CInstance* instance = Bare(0.0f, 0.0f);
    ASSERT_EQ(physicstest::BindShape(World(), instance, Box(1.0f, 1.0f)), 0);
    // Deletes the physics object alone. The cleared link is what lets TearDown delete through the
    // same pointer again.
    delete instance->physicsObject;
    EXPECT_EQ(instance->physicsObject, nullptr);
}

}  // namespace test_physics_bodies

namespace test_physics_bodies {

// Deleting a physics object takes its joints from the registry, gears over
// them first, whatever world is current (the gear holds the joints it links).
TEST_F(BodiesTest, DeletingTheObjectTakesItsJointsGearsFirst) {
    // Static, because a gear couples two joints that each hold a moving wheel to a fixed body.
    CInstance* ground = Bare(0.0f, 0.0f);
    CInstance* wheelA = Bare(50.0f, 0.0f);
    CInstance* wheelB = Bare(100.0f, 0.0f);
    ASSERT_EQ(physicstest::BindShape(World(), ground, Box(0.5f, 0.5f, 0.0f)), 0);
    ASSERT_EQ(physicstest::BindShape(World(), wheelA, physicstest::Circle(1.0f)), 0);
    ASSERT_EQ(physicstest::BindShape(World(), wheelB, physicstest::Circle(1.0f)), 0);
    // Value-initialised, so the fields not set here are zero. Only anchorX changes between the two
    // joints, repeating the x its wheel was made with.
    PhysicsRevoluteJointArgs args{};
    args.anchorX = 50.0f;
    // The ground goes first and the wheel second, since the library's gear drives the second body
    // of each joint it links.
    const int32_t jointA = World()->CreateRevoluteJoint(ground->physicsObject, wheelA->physicsObject, args);
    args.anchorX = 100.0f;
    const int32_t jointB = World()->CreateRevoluteJoint(ground->physicsObject, wheelB->physicsObject, args);
    // The gear is built from both ids, so the test stops here if either joint was not made.
    ASSERT_GT(jointA, 0);
    ASSERT_GT(jointB, 0);
    const int32_t gear = World()->CreateGearJoint(wheelA->physicsObject, wheelB->physicsObject, jointA, jointB, 1.0f);
    ASSERT_GT(gear, 0);

    CurrentRoom = nullptr;  // the object acts on its own world
    // Wheel A carries joint A and the gear, so both must go. The library does not remove a gear
    // when a joint under it is destroyed, so the wrong order would leave the gear pointing at
    // freed memory.
    delete wheelA->physicsObject;
    CurrentRoom = room;
    EXPECT_EQ(wheelA->physicsObject, nullptr);
    EXPECT_EQ(PhysicsJoint_Find(gear), nullptr);
    EXPECT_EQ(PhysicsJoint_Find(jointA), nullptr);
    // Joint B was linked by the gear too, but it joins the ground and wheel B, which both still
    // exist.
    EXPECT_NE(PhysicsJoint_Find(jointB), nullptr);
    // Of the two revolute joints and the gear only joint B is left, and of the three bodies the
    // ground and wheel B. This shows that the library's world agrees with the registry.
    EXPECT_EQ(World()->World()->GetJointCount(), 1);
    EXPECT_EQ(World()->World()->GetBodyCount(), 2);

    // The ground goes with the joint left on it.
    delete ground->physicsObject;
    EXPECT_EQ(PhysicsJoint_Find(jointB), nullptr);
    EXPECT_EQ(World()->World()->GetJointCount(), 0);
    World()->Step(room, 60.0f, false);  // nothing dangles in the step
}

}  // namespace test_physics_bodies
