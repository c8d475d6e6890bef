// Joints: ids from the registry across worlds, each kind's creation with its
// conversions, the property table, the checks that keep Box2D's assertions
// from firing, and gears that go before the joints and bodies they link.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsObject.h"
#include "engine/physics/PhysicsServices.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace test_physics_joints {

// Bodies in these tests are placed in metres but joint anchors are given in pixels, so the anchor
// x of 30 used throughout is 30 * 0.1 = 3 m, the centre of a body made at x 3.
constexpr float kScale = 0.1f;  // metres per pixel
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The list is reached through a function because RecordMessage is a plain function with no fixture
// to write to. It outlives each test, so SetUp has to empty it.
std::vector<std::wstring>& Messages() {
    static std::vector<std::wstring> messages;
    return messages;
}
// A null message is stored as an empty string, since building a wstring from a null pointer is
// undefined. It still counts as a message for the tests that check whether the list is empty.
void RecordMessage(bool, const wchar_t* message) { Messages().emplace_back(message ? message : L""); }

// A world without gravity whose bodies are made straight in Box2D, each with
// a 1 m box so it can turn, wrapped in a physics object of no instance.
class JointTest : public consoletest::QuietErrorsTest {
protected:
    // The recorder is installed before the first world is made and after the list is emptied, so a
    // test sees just the messages of its own run.
    void SetUp() override {
        QuietErrorsTest::SetUp();
        Messages().clear();
        Physics_Init(RecordMessage);
        world = MakeWorld();
    }
    // Objects go before the worlds they point into, and both go newest first. A test that deletes
    // an object or a world itself must take it out of these lists beforehand, or it is deleted a
    // second time here.
    void TearDown() override {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) delete *it;
        objects.clear();
        for (auto it = worlds.rbegin(); it != worlds.rend(); ++it) {
            // With false the registry drops its records of the world's joints and leaves the Box2D
            // joints alone; they go with the world on the next line.
            PhysicsJoint_ForgetWorld(*it, false);
            delete *it;
        }
        worlds.clear();
        // The recorder is taken out again so that later tests in the same program do not write to
        // the list.
        Physics_Init(nullptr);
        QuietErrorsTest::TearDown();
    }

    // Gravity is zeroed so that what moves a body in these tests is a joint or a velocity the test
    // set. The new world is put on the list TearDown deletes from, so callers do not free it.
    PhysicsWorld* MakeWorld() {
        auto* w = new PhysicsWorld(kScale, 60);
        w->World()->SetGravity(b2Vec2(0.0f, 0.0f));
        worlds.push_back(w);
        return w;
    }
    // A body at (x, y) metres.
    PhysicsObject* Body(float x, float y, b2BodyType type = b2_dynamicBody, PhysicsWorld* in = nullptr) {
        // No world given means the fixture's own. A body for a second world must name that world,
        // as joints between bodies of another world are refused.
        PhysicsWorld* w = in ? in : world;
        b2BodyDef def;
        def.type = type;
        def.position.Set(x, y);
        b2Body* body = w->World()->CreateBody(&def);
        b2PolygonShape box;
        // SetAsBox takes half extents, so this is a 1 m square. At density 1 a dynamic body weighs
        // 1 kg and has a rotational inertia, which the weld springs and gears need; a static body
        // keeps zero mass.
        box.SetAsBox(0.5f, 0.5f);
        body->CreateFixture(&box, 1.0f);
        // The object has a null instance, so nothing but this fixture's list frees it. Linking it
        // to the world is a separate step after construction.
        auto* object = new PhysicsObject(w, nullptr, body, 0.0f, 0.0f, -1);
        w->LinkObject(object);
        objects.push_back(object);
        return object;
    }
    // The pointer leaves the list before the object is freed, so TearDown does not delete it
    // again.
    void Delete(PhysicsObject* object) {
        objects.erase(std::remove(objects.begin(), objects.end(), object), objects.end());
        delete object;
    }
    // Steps the fixture's first world and no other, at 60 steps a second: Steps(120) is two
    // simulated seconds.
    void Steps(int32_t n) {
        for (int32_t i = 0; i < n; ++i) world->World()->Step(1.0f / 60.0f, 8, 3);
    }
    // A plain pin at (x, y) pixels with its limit and motor off. The order of the bodies matters
    // to the gear tests, which pass the ground first.
    int32_t Revolute(PhysicsObject* a, PhysicsObject* b, float x, float y) {
        return world->CreateRevoluteJoint(a, b, {x, y, 0, 0, false, 0, 0, false, false});
    }
    // The stored text may be null when no error is set, and a std::string must not be built from
    // null, so that case reads as an empty string.
    static std::string LastError() { return error_last.GetStringText() ? error_last.GetStringText() : ""; }
    // Matches part of a message, so a test names one telling word and does not depend on the full
    // wording.
    static bool HasMessage(const std::wstring& part) {
        for (const std::wstring& m : Messages())
            if (m.find(part) != std::wstring::npos) return true;
        return false;
    }
    // Walks Box2D's own list on the body, so it shows what the library holds whatever the registry
    // says. A joint sits in the lists of both its bodies and counts once for each.
    static int32_t JointCount(const PhysicsObject* object) {
        int32_t n = 0;
        for (const b2JointEdge* e = object->Body()->GetJointList(); e; e = e->next) ++n;
        return n;
    }

    // Points to the first entry of worlds and owns nothing itself.
    PhysicsWorld* world = nullptr;
    std::vector<PhysicsWorld*> worlds;
    std::vector<PhysicsObject*> objects;
};

// ---- kinds and ids ----

TEST_F(JointTest, EveryKindIsMadeWithRisingIdsAcrossWorlds) {
    PhysicsObject* a = Body(0, 0);
    PhysicsObject* b = Body(3, 0);
    struct Case {
        const char* name;
        PhysicsJointKind kind;
        // The Box2D type does not tell every kind apart: a rope is built as a distance joint too,
        // so the record's own kind is what separates the two.
        b2JointType library;
        // Creation is deferred to the loop, so the last id can be read just before each joint is
        // made.
        std::function<int32_t()> make;
    };
    // The revolute case fills revolute1 and the gear case reads it, so revolute must stay ahead of
    // gear in the table. The lambdas capture by reference and see the value set while the loop
    // runs.
    int32_t revolute1 = 0, revolute2 = 0;
    const std::vector<Case> cases = {
        {"distance", PhysicsJointKind::Distance, e_distanceJoint,
         [&] { return world->CreateDistanceJoint(a, b, {0, 0, 30, 0, false}); }},
        {"rope", PhysicsJointKind::Rope, e_distanceJoint,
         [&] { return world->CreateRopeJoint(a, b, {0, 0, 30, 0, 50, false}); }},
        {"revolute", PhysicsJointKind::Revolute, e_revoluteJoint, [&] { return revolute1 = Revolute(a, b, 15, 0); }},
        {"prismatic", PhysicsJointKind::Prismatic, e_prismaticJoint,
         [&] { return world->CreatePrismaticJoint(a, b, {15, 0, 1, 0, -10, 10, true, 5, 1, false, false}); }},
        {"pulley", PhysicsJointKind::Pulley, e_pulleyJoint,
         [&] { return world->CreatePulleyJoint(a, b, {0, -50, 30, -50, 0, 0, 0, 0, 1, false}); }},
        {"wheel", PhysicsJointKind::Wheel, e_wheelJoint,
         [&] { return world->CreateWheelJoint(a, b, {30, 0, 0, 1, false, 0, 0, 4, 0.5f, false}); }},
        {"weld", PhysicsJointKind::Weld, e_weldJoint,
         [&] { return world->CreateWeldJoint(a, b, {15, 0, 0, 0, 0, false}); }},
        {"friction", PhysicsJointKind::Friction, e_frictionJoint,
         [&] { return world->CreateFrictionJoint(a, b, {15, 0, 1, 1, false}); }},
        {"gear", PhysicsJointKind::Gear, e_gearJoint,
         [&] {
             // The gear gets a second revolute joint of its own to link, so this one case uses two
             // ids.
             revolute2 = Revolute(a, b, 20, 0);
             return world->CreateGearJoint(a, b, revolute1, revolute2, 2.0f);
         }},
    };
    for (const Case& c : cases) {
        const int32_t before = PhysicsJoint_LastId();
        const int32_t id = c.make();
        // Greater than, not one more than: the gear case makes a revolute joint first, so its id
        // is two past the value read before it.
        EXPECT_GT(id, before) << c.name;
        EXPECT_EQ(id, PhysicsJoint_LastId()) << c.name;
        PhysicsJoint* record = PhysicsJoint_Find(id);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->kind, c.kind) << c.name;
        EXPECT_EQ(record->world, world) << c.name;
        ASSERT_NE(record->joint, nullptr) << c.name;
        EXPECT_EQ(record->joint->GetType(), c.library) << c.name;
        // The lookup works both ways: id to record, and Box2D joint back to the same record.
        EXPECT_EQ(PhysicsJoint_FindByJoint(record->joint), record) << c.name;
    }
    // Another world's joints carry on from the same counter.
    PhysicsWorld* other = MakeWorld();
    // Making the two bodies inside the call uses no joint ids, so the new joint must take exactly
    // the next one.
    const int32_t last = PhysicsJoint_LastId();
    const int32_t id = other->CreateDistanceJoint(Body(0, 0, b2_dynamicBody, other), Body(2, 0, b2_dynamicBody, other),
                                                  {0, 0, 20, 0, false});
    EXPECT_EQ(id, last + 1);
    // The lookup takes no world: an id is unique across worlds, and the record says which world it
    // belongs to.
    EXPECT_EQ(PhysicsJoint_Find(id)->world, other);
    EXPECT_EQ(PhysicsJoint_Find(0), nullptr);
    // A refused creation returns -1, so passing such a result to the lookup finds nothing.
    EXPECT_EQ(PhysicsJoint_Find(-1), nullptr);
    EXPECT_EQ(PhysicsJoint_Find(id + 1), nullptr);
}

// An id held after its joint is gone must not come to name a newer joint. The counter therefore
// goes on past a destroyed joint and past an emptied registry.
TEST_F(JointTest, IdsAreNeverReusedEvenAfterEveryRecordIsFreed) {
    PhysicsObject* a = Body(0, 0);
    PhysicsObject* b = Body(3, 0);
    const int32_t first = Revolute(a, b, 15, 0);
    ASSERT_TRUE(PhysicsJoint_Destroy(world, first));
    const int32_t second = Revolute(a, b, 15, 0);
    EXPECT_EQ(second, first + 1);
    // Both ways of emptying the registry in bulk are run before the last creation. Starting from
    // id n, the three joints get n, n + 1 and n + 2.
    PhysicsJoint_ForgetWorld(world, true);
    PhysicsJoint_FreeAll();
    EXPECT_EQ(Revolute(a, b, 15, 0), second + 1);
}

TEST_F(JointTest, CreationConvertsPixelsAndDegrees) {
    PhysicsObject* a = Body(0, 0);
    PhysicsObject* b = Body(3, 0);
    // The anchors are (10, 20) and (30, 0) pixels, 20 apart on each axis, so the rest length is
    // about 28.28 pixels, or 2.828 m inside Box2D.
    const int32_t distance = world->CreateDistanceJoint(a, b, {10, 20, 30, 0, true});
    const int32_t rope = world->CreateRopeJoint(a, b, {0, 0, 30, 0, 50, false});
    const int32_t revolute = world->CreateRevoluteJoint(a, b, {15, 0, -45, 45, true, 7, 2.5f, true, false});
    const int32_t prismatic = world->CreatePrismaticJoint(a, b, {15, 0, 0, 2, -10, 20, true, 9, 1, true, false});
    const int32_t pulley = world->CreatePulleyJoint(a, b, {0, -50, 30, -50, 0, 0, 0, 0, 2, false});

    PhysicsJoint* d = PhysicsJoint_Find(distance);
    EXPECT_TRUE(d->joint->GetCollideConnected());
    // Anchors go in as pixels, are held by Box2D as metres and come back as pixels, hence the
    // tolerance instead of an exact match.
    EXPECT_NEAR(d->GetValue(kPhyJointAnchor1X), 10, 1e-3);
    EXPECT_NEAR(d->GetValue(kPhyJointAnchor1Y), 20, 1e-3);
    EXPECT_NEAR(d->GetValue(kPhyJointAnchor2X), 30, 1e-3);
    EXPECT_NEAR(d->GetValue(kPhyJointLength1), std::hypot(20.0, 20.0), 1e-3) << "rest length: the anchors' distance";

    auto* r = static_cast<b2DistanceJoint*>(PhysicsJoint_Find(rope)->joint);
    // The rope's 50 pixels become a maximum of 5 m.
    EXPECT_NEAR(r->GetMaxLength(), 5.0f, 1e-5);
    // Box2D does not let a distance joint's minimum fall below its linear slop, so a rope that may
    // go fully slack has that as its minimum and not zero.
    EXPECT_LE(r->GetMinLength(), b2_linearSlop);

    auto* rev = static_cast<b2RevoluteJoint*>(PhysicsJoint_Find(revolute)->joint);
    // Limits are given in degrees and held in radians, so -45 becomes -pi/4. The torque and motor
    // speed below pass through unconverted.
    EXPECT_NEAR(rev->GetLowerLimit(), -kPhysicsPi / 4, 1e-5);
    EXPECT_NEAR(rev->GetUpperLimit(), kPhysicsPi / 4, 1e-5);
    EXPECT_TRUE(rev->IsLimitEnabled());
    EXPECT_TRUE(rev->IsMotorEnabled());
    EXPECT_FLOAT_EQ(rev->GetMaxMotorTorque(), 7.0f);
    EXPECT_FLOAT_EQ(rev->GetMotorSpeed(), 2.5f);

    auto* pri = static_cast<b2PrismaticJoint*>(PhysicsJoint_Find(prismatic)->joint);
    // Translation limits are lengths, so -10 and 20 pixels become -1 and 2 m.
    EXPECT_NEAR(pri->GetLowerLimit(), -1.0f, 1e-5);
    EXPECT_NEAR(pri->GetUpperLimit(), 2.0f, 1e-5);
    // The axis went in as (0, 2). Left at that length it would scale every translation measured
    // along it.
    EXPECT_NEAR(pri->GetLocalAxisA().y, 1.0f, 1e-5) << "the axis is normalised";

    auto* pul = static_cast<b2PulleyJoint*>(PhysicsJoint_Find(pulley)->joint);
    // The first ground anchor is (0, -50) pixels, or (0, -5) m, and the body anchor is the centre
    // of a at the origin, so that side is 5 m long. The other side is the same, moved 3 m along x.
    EXPECT_NEAR(pul->GetLengthA(), 5.0f, 1e-4);
    EXPECT_NEAR(pul->GetLengthB(), 5.0f, 1e-4);
    EXPECT_FLOAT_EQ(pul->GetRatio(), 2.0f);
    // Pulley anchors are body-frame metres, unscaled.
    const int32_t offset = world->CreatePulleyJoint(a, b, {0, -50, 30, -50, 0, 1, 0, 0, 1, false});
    // The body anchor is now (0, 1) m and the ground anchor (0, -5) m, 6 m apart. Had the 1 been
    // scaled as pixels, the length would be 5.1.
    EXPECT_NEAR(static_cast<b2PulleyJoint*>(PhysicsJoint_Find(offset)->joint)->GetLengthA(), 6.0f, 1e-4);
}

// ---- the property table ----

TEST_F(JointTest, PropertyTablePerKind) {
    PhysicsObject* a = Body(0, 0);
    PhysicsObject* b = Body(3, 0);
    const int32_t distance = world->CreateDistanceJoint(a, b, {0, 0, 30, 0, false});
    const int32_t rope = world->CreateRopeJoint(a, b, {0, 0, 30, 0, 50, false});
    const int32_t revolute = world->CreateRevoluteJoint(a, b, {15, 0, -45, 45, true, 7, 2.5f, false, false});
    const int32_t prismatic = world->CreatePrismaticJoint(a, b, {15, 0, 1, 0, -10, 10, true, 9, 1.5f, false, false});
    // The second ground anchor is 60 pixels up instead of 50, so a mix-up of the two length
    // properties shows in the table below.
    const int32_t pulley = world->CreatePulleyJoint(a, b, {0, -50, 30, -60, 0, 0, 0, 0, 1, false});
    const int32_t wheel = world->CreateWheelJoint(a, b, {30, 0, 0, 1, false, 3, 0.75f, 4, 0.5f, false});
    // The weld takes a reference angle of 90 degrees, a frequency of 2 and a damping ratio of
    // 0.25. The angle property reads it back in radians with the sign turned, -pi/2.
    const int32_t weld = world->CreateWeldJoint(a, b, {15, 0, 90, 2, 0.25f, false});
    const int32_t friction = world->CreateFrictionJoint(a, b, {15, 0, 6, 8, false});

    struct Case {
        const char* name;
        int32_t id;
        int32_t property;
        double want;
    };
    // Degrees per radian, for checking a limit inside Box2D directly: 3 degrees is 3 / 57.296,
    // about 0.0524 radians.
    const double deg = 180.0 / kPhysicsPi;
    // Read before anything is set, so the wanted values are those given at creation. A property
    // that a kind does not have, or a number outside the table, reads as 0 and raises nothing.
    const std::vector<Case> gets = {
        {"motor speed is 7", revolute, kPhyJointMotorSpeed, 2.5},
        {"angle is 8", revolute, kPhyJointAngle, 0.0},
        {"distance has no angle", distance, kPhyJointAngle, 0.0},
        {"weld angle: the reference", weld, kPhyJointAngle, -kPhysicsPi / 2},
        {"revolute max torque", revolute, kPhyJointMaxMotorTorque, 7.0},
        {"wheel max torque", wheel, kPhyJointMaxMotorTorque, 3.0},
        {"wheel motor speed", wheel, kPhyJointMotorSpeed, 0.75},
        {"prismatic motor speed", prismatic, kPhyJointMotorSpeed, 1.5},
        {"prismatic max force", prismatic, kPhyJointMaxMotorForce, 9.0},
        {"prismatic translation", prismatic, kPhyJointTranslation, 0.0},
        {"pulley length 1 in px", pulley, kPhyJointLength1, 50.0},
        {"pulley length 2 in px", pulley, kPhyJointLength2, 60.0},
        {"rope has no length 1", rope, kPhyJointLength1, 0.0},
        {"rope max length in px", rope, kPhyJointMaxLength, 50.0},
        {"wheel frequency", wheel, kPhyJointFrequency, 4.0},
        {"wheel damping ratio", wheel, kPhyJointDampingRatio, 0.5},
        {"weld frequency", weld, kPhyJointFrequency, 2.0},
        {"weld damping ratio", weld, kPhyJointDampingRatio, 0.25},
        {"distance frequency", distance, kPhyJointFrequency, 0.0},
        {"lower limit in degrees", revolute, kPhyJointLowerAngleLimit, -45.0},
        {"upper limit in degrees", revolute, kPhyJointUpperAngleLimit, 45.0},
        {"limit on", revolute, kPhyJointAngleLimits, 1.0},
        {"friction max torque", friction, kPhyJointMaxTorque, 8.0},
        {"friction max force", friction, kPhyJointMaxForce, 6.0},
        {"friction has no motor", friction, kPhyJointMotorSpeed, 0.0},
        {"revolute has no max length", revolute, kPhyJointMaxLength, 0.0},
        {"prismatic has no angle limits", prismatic, kPhyJointLowerAngleLimit, 0.0},
        {"property out of the table", revolute, 25, 0.0},
        {"negative property", revolute, -1, 0.0},
    };
    for (const Case& c : gets) EXPECT_NEAR(PhysicsJoint_Find(c.id)->GetValue(c.property), c.want, 1e-4) << c.name;

    struct SetCase {
        const char* name;
        int32_t id;
        int32_t property;
        double value;
        double want;
    };
    // These run in order on the same joints, so earlier rows shape later ones: the lower limit
    // goes to 3 while the upper is still 45, and the friction torque of 3 is read again further
    // down. The length properties are not symmetric: they are set in metres and read in pixels, so
    // 3 comes back as 30.
    const std::vector<SetCase> sets = {
        {"distance length, unconverted in, px out", distance, kPhyJointLength1, 3.0, 3.0 / kScale},
        {"rope max length", rope, kPhyJointMaxLength, 3.0, 3.0 / kScale},
        {"revolute motor speed", revolute, kPhyJointMotorSpeed, 3.0, 3.0},
        {"wheel motor speed", wheel, kPhyJointMotorSpeed, 3.0, 3.0},
        {"prismatic motor speed", prismatic, kPhyJointMotorSpeed, 3.0, 3.0},
        {"prismatic max force", prismatic, kPhyJointMaxMotorForce, 3.0, 3.0},
        {"wheel max torque", wheel, kPhyJointMaxMotorTorque, 3.0, 3.0},
        {"revolute max torque", revolute, kPhyJointMaxMotorTorque, 3.0, 3.0},
        {"weld frequency", weld, kPhyJointFrequency, 3.0, 3.0},
        {"wheel damping ratio", wheel, kPhyJointDampingRatio, 3.0, 3.0},
        {"distance damping ratio", distance, kPhyJointDampingRatio, 3.0, 3.0},
        {"lower limit from degrees", revolute, kPhyJointLowerAngleLimit, 3.0, 3.0},
        {"upper limit from degrees", revolute, kPhyJointUpperAngleLimit, 60.0, 60.0},
        {"friction max torque", friction, kPhyJointMaxTorque, 3.0, 3.0},
        {"friction max force", friction, kPhyJointMaxForce, 3.0, 3.0},
    };
    for (const SetCase& c : sets) {
        PhysicsJoint* joint = PhysicsJoint_Find(c.id);
        joint->SetValue(c.property, c.value);
        EXPECT_NEAR(joint->GetValue(c.property), c.want, 1e-3) << c.name;
    }
    // The upper limit was set after the lower one. Both go to Box2D as a pair, so setting one must
    // pass the other on unchanged.
    EXPECT_NEAR(PhysicsJoint_Find(revolute)->GetValue(kPhyJointLowerAngleLimit), 3.0, 1e-3) << "lower kept";
    EXPECT_NEAR(static_cast<b2RevoluteJoint*>(PhysicsJoint_Find(revolute)->joint)->GetLowerLimit(), 3.0 / deg, 1e-5);

    // Setters of kinds a property does not list change nothing.
    PhysicsJoint* f = PhysicsJoint_Find(friction);
    // A friction joint has neither a motor nor a length. Both calls must pass without effect, and
    // the torque set above must still be there.
    f->SetValue(kPhyJointMotorSpeed, 9.0);
    f->SetValue(kPhyJointLength1, 9.0);
    EXPECT_EQ(f->GetValue(kPhyJointMotorSpeed), 0.0);
    EXPECT_NEAR(f->GetValue(kPhyJointMaxTorque), 3.0, 1e-6);

    // The limit switch: on above 0.5.
    PhysicsJoint* rev = PhysicsJoint_Find(revolute);
    // The joint was made with its limit on, and each value turns over the state left by the one
    // before: off, on, off, on. No row can pass through a setter that does nothing. Exactly 0.5
    // counts as off.
    for (const auto& [value, on] : std::vector<std::pair<double, double>>{{0.5, 0}, {0.51, 1}, {0.2, 0}, {1, 1}}) {
        rev->SetValue(kPhyJointAngleLimits, value);
        EXPECT_EQ(rev->GetValue(kPhyJointAngleLimits), on) << value;
    }
}

// The bodies start 3 m apart and the length is set to 2, which the setter takes as metres. With
// one body static and no gravity, the joint alone has to pull b in, and the limits must follow the
// new length or b would stay at 3.
TEST_F(JointTest, ADistanceLengthSetKeepsTheJointRigidAtIt) {
    PhysicsObject* a = Body(0, 0, b2_staticBody);
    PhysicsObject* b = Body(3, 0);
    PhysicsJoint* joint = PhysicsJoint_Find(world->CreateDistanceJoint(a, b, {0, 0, 30, 0, false}));
    joint->SetValue(kPhyJointLength1, 2.0);
    Steps(120);
    EXPECT_NEAR(b2Distance(a->Body()->GetPosition(), b->Body()->GetPosition()), 2.0f, 0.02f);
}

// Both bodies start at angle 0, so the joint itself must turn b to the reference. The sign is the
// point of the test: +90 given at creation holds b at -pi/2 relative to a. Frequency 0 makes the
// weld rigid.
TEST_F(JointTest, AWeldOfReference90HoldsBodyBAtMinusHalfPi) {
    PhysicsObject* a = Body(0, 0, b2_staticBody);
    PhysicsObject* b = Body(2, 0);
    ASSERT_GT(world->CreateWeldJoint(a, b, {10, 0, 90, 0, 0, false}), 0);
    Steps(180);
    EXPECT_NEAR(b->Body()->GetAngle() - a->Body()->GetAngle(), -kPhysicsPi / 2, 0.02f);
}

TEST_F(JointTest, SpringsAreKeptAsFrequencyAndConvertedForTheBodies) {
    PhysicsObject* a = Body(0, 0);
    PhysicsObject* b = Body(3, 0);
    PhysicsJoint* wheel = PhysicsJoint_Find(world->CreateWheelJoint(a, b, {30, 0, 0, 1, false, 0, 0, 4, 0.5f, false}));
    float stiffness = 0, damping = 0;
    // Box2D's helper gives the expected values. Stiffness depends on the masses of both bodies as
    // well as the frequency, so the stored frequency cannot be handed to the library as it is.
    b2LinearStiffness(stiffness, damping, 4.0f, 0.5f, a->Body(), b->Body());
    auto* w = static_cast<b2WheelJoint*>(wheel->joint);
    EXPECT_GT(stiffness, 0.0f);
    EXPECT_FLOAT_EQ(w->GetStiffness(), stiffness);
    EXPECT_FLOAT_EQ(w->GetDamping(), damping);
    wheel->SetValue(kPhyJointFrequency, 0.0);
    // A frequency of 0 means no spring, so the stiffness must drop to 0 at once and not keep its
    // old value.
    EXPECT_EQ(w->GetStiffness(), 0.0f) << "recomputed on set";

    PhysicsJoint* weld = PhysicsJoint_Find(world->CreateWeldJoint(a, b, {15, 0, 0, 2, 0.25f, false}));
    // A weld's spring resists turning, so it is worked out from the rotational inertias, where the
    // wheel's uses the masses.
    b2AngularStiffness(stiffness, damping, 2.0f, 0.25f, a->Body(), b->Body());
    EXPECT_FLOAT_EQ(static_cast<b2WeldJoint*>(weld->joint)->GetStiffness(), stiffness);

    // New masses: the springs follow.
    wheel->SetValue(kPhyJointFrequency, 4.0);
    // The mass is changed straight on the Box2D body, which knows nothing of the stored
    // frequencies. The wheel's effective mass goes from 1 * 1 / 2 = 0.5 to 1 * 4 / 5 = 0.8, so its
    // stiffness has to grow by the same factor.
    b2MassData mass;
    b->Body()->GetMassData(&mass);
    mass.mass *= 4.0f;
    mass.I *= 4.0f;
    b->Body()->SetMassData(&mass);
    // Still the stiffness for the old masses, as nothing has refreshed it yet.
    const float before = static_cast<b2WeldJoint*>(weld->joint)->GetStiffness();
    PhysicsJoint_RefreshSprings(b->Body());
    b2AngularStiffness(stiffness, damping, 2.0f, 0.25f, a->Body(), b->Body());
    // Makes sure the new masses really call for another stiffness; without this, the next check
    // could pass on a stale value.
    EXPECT_NE(stiffness, before);
    EXPECT_FLOAT_EQ(static_cast<b2WeldJoint*>(weld->joint)->GetStiffness(), stiffness);
    // The one refresh call covers every spring checked on the body, the wheel's as well as the
    // weld's.
    b2LinearStiffness(stiffness, damping, 4.0f, 0.5f, a->Body(), b->Body());
    EXPECT_FLOAT_EQ(w->GetStiffness(), stiffness);
    // A null body is accepted and ignored.
    PhysicsJoint_RefreshSprings(nullptr);
    // The physics object's own mass setter refreshes them too.
    const float beforeSet = static_cast<b2WeldJoint*>(weld->joint)->GetStiffness();
    // Mass and inertia become 12 times the original ones. No refresh is called here, so the setter
    // has to do it.
    b->SetMassData(mass.mass * 3.0f, 0.0f, 0.0f, mass.I * 3.0f);
    b2AngularStiffness(stiffness, damping, 2.0f, 0.25f, a->Body(), b->Body());
    EXPECT_NE(stiffness, beforeSet);
    EXPECT_FLOAT_EQ(static_cast<b2WeldJoint*>(weld->joint)->GetStiffness(), stiffness);

    // A distance spring needs room between its limits to act.
    PhysicsJoint* distance = PhysicsJoint_Find(world->CreateDistanceJoint(a, b, {0, 0, 30, 0, false}));
    auto* d = static_cast<b2DistanceJoint*>(distance->joint);
    // Equal limits are what make a distance joint rigid in Box2D, which applies the spring just
    // when the minimum is below the maximum.
    EXPECT_EQ(d->GetMinLength(), d->GetMaxLength()) << "rigid without a spring";
    // Setting the frequency therefore has to do two things: give a stiffness and move the limits
    // apart. With the first alone the joint would stay rigid.
    distance->SetValue(kPhyJointFrequency, 3.0);
    EXPECT_GT(d->GetStiffness(), 0.0f);
    EXPECT_LT(d->GetMinLength(), d->GetMaxLength());
}

TEST_F(JointTest, MotorSwitchForMotorKindsOnly) {
    PhysicsObject* a = Body(0, 0);
    PhysicsObject* b = Body(3, 0);
    PhysicsJoint* revolute = PhysicsJoint_Find(Revolute(a, b, 15, 0));
    PhysicsJoint* prismatic =
        PhysicsJoint_Find(world->CreatePrismaticJoint(a, b, {15, 0, 1, 0, 0, 0, false, 0, 0, false, false}));
    PhysicsJoint* wheel = PhysicsJoint_Find(world->CreateWheelJoint(a, b, {30, 0, 0, 1, false, 0, 0, 0, 0, false}));
    PhysicsJoint* distance = PhysicsJoint_Find(world->CreateDistanceJoint(a, b, {0, 0, 30, 0, false}));
    // Put to sleep first, so the wake check below can tell that the motor switch did it. A
    // sleeping body would not feel a motor that was just turned on.
    b->Body()->SetAwake(false);
    revolute->EnableMotor(true);
    EXPECT_TRUE(static_cast<b2RevoluteJoint*>(revolute->joint)->IsMotorEnabled());
    EXPECT_TRUE(b->Body()->IsAwake()) << "the switch wakes the bodies";
    prismatic->EnableMotor(true);
    wheel->EnableMotor(true);
    EXPECT_TRUE(static_cast<b2PrismaticJoint*>(prismatic->joint)->IsMotorEnabled());
    EXPECT_TRUE(static_cast<b2WheelJoint*>(wheel->joint)->IsMotorEnabled());
    distance->EnableMotor(true);  // ignored
    revolute->EnableMotor(false);
    EXPECT_FALSE(static_cast<b2RevoluteJoint*>(revolute->joint)->IsMotorEnabled());
}

// ---- refusals and clamps: checked before Box2D could assert ----

TEST_F(JointTest, RefusedCreationsMakeNoJoint) {
    PhysicsObject* a = Body(0, 0);
    PhysicsObject* b = Body(3, 0);
    PhysicsObject* ground = Body(0, 5, b2_staticBody);
    // Four good joints for the gear cases to refer to. The revolute ones are of a kind a gear can
    // link; the distance ones have valid ids but the wrong kind.
    const int32_t rev1 = Revolute(ground, a, 0, 0);
    const int32_t rev2 = Revolute(ground, b, 30, 0);
    const int32_t dist1 = world->CreateDistanceJoint(a, b, {0, 0, 30, 0, false});
    const int32_t dist2 = world->CreateDistanceJoint(ground, b, {0, 50, 30, 0, false});
    struct Case {
        const char* name;
        std::function<int32_t()> make;
        const char* error;  // nullptr: refused silently
        // A null here means the messages are not checked, unlike the error field, where null
        // demands that no error was set.
        const wchar_t* message;
    };
    const std::vector<Case> cases = {
        {"same body twice", [&] { return Revolute(a, a, 0, 0); }, kPhysicsJointSameBody, nullptr},
        {"same body, weld", [&] { return world->CreateWeldJoint(b, b, {0, 0, 0, 0, 0, false}); },
         kPhysicsJointSameBody, nullptr},
        {"pulley ratio 0", [&] { return world->CreatePulleyJoint(a, b, {0, -50, 30, -50, 0, 0, 0, 0, 0, false}); },
         kPhysicsJointPulleyRatio, nullptr},
        {"gear over distance joints", [&] { return world->CreateGearJoint(a, b, dist1, dist2, 1); }, nullptr,
         nullptr},
        {"gear over an unknown joint", [&] { return world->CreateGearJoint(a, b, rev1, 999999, 1); }, nullptr,
         nullptr},
        {"gear on a static body", [&] { return world->CreateGearJoint(ground, b, rev1, rev2, 1); },
         kPhysicsJointGearBodies, nullptr},
        {"prismatic zero axis",
         [&] { return world->CreatePrismaticJoint(a, b, {0, 0, 0, 0, 0, 1, true, 0, 0, false, false}); }, nullptr,
         L"axis"},
        {"wheel zero axis", [&] { return world->CreateWheelJoint(a, b, {0, 0, 0, 0, false, 0, 0, 0, 0, false}); },
         nullptr, L"axis"},
        {"non-finite anchor", [&] { return world->CreateDistanceJoint(a, b, {kNaN, 0, 30, 0, false}); }, nullptr,
         L"non-finite"},
        {"non-finite torque",
         [&] {
             // Infinity is refused like NaN, and in a field other than an anchor.
             return world->CreateRevoluteJoint(
                 a, b, {0, 0, 0, 0, false, std::numeric_limits<float>::infinity(), 0, false, false});
         },
         nullptr, L"non-finite"},
        {"non-finite gear ratio", [&] { return world->CreateGearJoint(a, b, rev1, rev2, kNaN); }, nullptr,
         L"non-finite"},
        {"no object", [&] { return world->CreateDistanceJoint(nullptr, b, {0, 0, 30, 0, false}); }, nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        // The last error and the messages outlive a case, so both are cleared; otherwise one
        // refusal's error would answer for the next.
        Error_ResetState();
        Messages().clear();
        const int32_t last = PhysicsJoint_LastId();
        // Both bodies are counted, since a half-made joint could hang on either. The earlier
        // joints stay, so the counts are compared and not expected to be zero.
        const int32_t jointsA = JointCount(a), jointsB = JointCount(b);
        EXPECT_EQ(c.make(), -1) << c.name;
        // A refusal uses up no id, so the checks have to come before the registry counts on.
        EXPECT_EQ(PhysicsJoint_LastId(), last) << c.name;
        EXPECT_EQ(JointCount(a), jointsA) << c.name;
        EXPECT_EQ(JointCount(b), jointsB) << c.name;
        if (c.error) {
            EXPECT_NE(LastError().find(c.error), std::string::npos) << c.name << ": " << LastError();
        } else {
            // A refusal reported as a debug message alone must leave the script-visible error text
            // empty.
            EXPECT_EQ(LastError(), "") << c.name;
        }
        if (c.message) {
            EXPECT_TRUE(HasMessage(c.message)) << c.name;
        }
    }
    // The refusals are ordinary errors: none of them went down the fatal path.
    EXPECT_TRUE(fatalErrors.empty());
    // A negative pulley ratio is the joint's own business, not a refusal.
    EXPECT_GT(world->CreatePulleyJoint(a, b, {0, -50, 30, -50, 0, 0, 0, 0, -1, false}), 0);
}

TEST_F(JointTest, OutOfRangeValuesAreClampedAndReported) {
    PhysicsObject* a = Body(0, 0);
    PhysicsObject* b = Body(3, 0);
    struct Case {
        const char* name;
        std::function<int32_t()> make;
        int32_t property;
        double want;
    };
    // In the first row the lower limit of 45 stands and the upper one is raised from -45 to meet
    // it. In the others a negative force, torque, frequency or damping ratio becomes 0.
    const std::vector<Case> cases = {
        {"revolute lower above upper: upper raised",
         [&] { return world->CreateRevoluteJoint(a, b, {15, 0, 45, -45, true, 0, 0, false, false}); },
         kPhyJointUpperAngleLimit, 45.0},
        {"negative motor torque",
         [&] { return world->CreateRevoluteJoint(a, b, {15, 0, 0, 0, false, -5, 0, false, false}); },
         kPhyJointMaxMotorTorque, 0.0},
        {"negative motor force",
         [&] { return world->CreatePrismaticJoint(a, b, {15, 0, 1, 0, 0, 0, false, -5, 0, false, false}); },
         kPhyJointMaxMotorForce, 0.0},
        {"negative friction force", [&] { return world->CreateFrictionJoint(a, b, {15, 0, -1, 2, false}); },
         kPhyJointMaxForce, 0.0},
        {"negative friction torque", [&] { return world->CreateFrictionJoint(a, b, {15, 0, 1, -2, false}); },
         kPhyJointMaxTorque, 0.0},
        {"negative wheel frequency",
         [&] { return world->CreateWheelJoint(a, b, {30, 0, 0, 1, false, 0, 0, -4, 0.5f, false}); },
         kPhyJointFrequency, 0.0},
        {"negative weld damping", [&] { return world->CreateWeldJoint(a, b, {15, 0, 0, 1, -1, false}); },
         kPhyJointDampingRatio, 0.0},
    };
    for (const Case& c : cases) {
        Messages().clear();
        const int32_t id = c.make();
        // A value out of range does not cost the caller the joint: it is made with the clamped
        // value, where the cases of the refusal test get -1.
        ASSERT_GT(id, 0) << c.name;
        EXPECT_NEAR(PhysicsJoint_Find(id)->GetValue(c.property), c.want, 1e-4) << c.name;
        EXPECT_FALSE(Messages().empty()) << c.name << ": reported in debug mode";
    }
    // Prismatic translation limits the same way.
    const int32_t prismatic = world->CreatePrismaticJoint(a, b, {15, 0, 1, 0, 20, -20, true, 0, 0, false, false});
    auto* p = static_cast<b2PrismaticJoint*>(PhysicsJoint_Find(prismatic)->joint);
    // Given 20 and -20 pixels, the limits must meet. Box2D asserts that the lower is not above the
    // upper, so equal is the nearest pair it accepts.
    EXPECT_FLOAT_EQ(p->GetUpperLimit(), p->GetLowerLimit());

    // Setters clamp as creation does; non-finite values are refused.
    PhysicsJoint* revolute = PhysicsJoint_Find(Revolute(a, b, 15, 0));
    revolute->SetValue(kPhyJointLowerAngleLimit, -10);
    // The limits start at 0 and 0, and the lower has just gone to -10. An upper of -20 would fall
    // below it, so it stops at -10.
    revolute->SetValue(kPhyJointUpperAngleLimit, -20);
    EXPECT_NEAR(revolute->GetValue(kPhyJointUpperAngleLimit), -10, 1e-3);
    // Setting the lower limit past the upper one pushes the upper along: from (-10, -10), a lower
    // of 30 gives (30, 30). The lower limit wins in both directions.
    revolute->SetValue(kPhyJointLowerAngleLimit, 30);
    EXPECT_NEAR(revolute->GetValue(kPhyJointLowerAngleLimit), 30, 1e-3);
    EXPECT_NEAR(revolute->GetValue(kPhyJointUpperAngleLimit), 30, 1e-3);
    revolute->SetValue(kPhyJointMaxMotorTorque, -3);
    EXPECT_EQ(revolute->GetValue(kPhyJointMaxMotorTorque), 0.0);
    revolute->SetValue(kPhyJointMotorSpeed, 4);
    // There is no nearest valid number to clamp NaN to, so the set is dropped and the speed of 4
    // stays.
    revolute->SetValue(kPhyJointMotorSpeed, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(revolute->GetValue(kPhyJointMotorSpeed), 4.0);
}

TEST_F(JointTest, WithoutDebugModeClampsAreSilent) {
    // Takes out the recorder that SetUp installed, which is how this test leaves debug mode.
    Physics_Init(nullptr);
    PhysicsObject* a = Body(0, 0);
    PhysicsObject* b = Body(3, 0);
    // Both the force and the torque are negative; the joint must still be made, so the clamps do
    // not depend on someone listening.
    EXPECT_GT(world->CreateFrictionJoint(a, b, {15, 0, -1, -2, false}), 0);
    EXPECT_TRUE(Messages().empty());
}

// ---- lifetimes ----

TEST_F(JointTest, DestroyWorksInTheJointsOwnWorldOnly) {
    PhysicsObject* a = Body(0, 0);
    PhysicsObject* b = Body(3, 0);
    PhysicsWorld* other = MakeWorld();
    const int32_t id = Revolute(a, b, 15, 0);
    // The id is valid but belongs to another world. The call must fail without touching either the
    // record or the Box2D joint, which the next two checks confirm.
    EXPECT_FALSE(PhysicsJoint_Destroy(other, id));
    EXPECT_NE(PhysicsJoint_Find(id), nullptr);
    EXPECT_EQ(JointCount(a), 1);
    EXPECT_TRUE(PhysicsJoint_Destroy(world, id));
    EXPECT_EQ(PhysicsJoint_Find(id), nullptr);
    EXPECT_EQ(JointCount(a), 0);
    // The second call finds no record and returns false, so a script may destroy the same id
    // twice.
    EXPECT_FALSE(PhysicsJoint_Destroy(world, id)) << "once only";
    // Bodies of another world are refused at creation.
    EXPECT_EQ(other->CreateDistanceJoint(a, b, {0, 0, 30, 0, false}), -1);
}

TEST_F(JointTest, DeletingAJointUnderAGearTakesTheGearFirst) {
    PhysicsObject* ground = Body(0, 0, b2_staticBody);
    PhysicsObject* a = Body(3, 0);
    PhysicsObject* b = Body(6, 0);
    // The ground is passed first because Box2D's gear drives the second body of each joint it
    // links, here a and b.
    const int32_t rev1 = Revolute(ground, a, 30, 0);
    const int32_t rev2 = Revolute(ground, b, 60, 0);
    const int32_t gear = world->CreateGearJoint(a, b, rev1, rev2, 2);
    ASSERT_GT(gear, 0);
    // Each linked joint counts the gears resting on it. The count has to return to 0 when a gear
    // goes.
    EXPECT_EQ(PhysicsJoint_Find(rev1)->gearCount, 1);
    EXPECT_EQ(PhysicsJoint_Find(rev2)->gearCount, 1);
    EXPECT_EQ(world->World()->GetJointCount(), 3);
    a->Body()->SetAngularVelocity(1.0f);
    Steps(5);
    // A gear keeps the first angle plus ratio times the second constant, so with ratio 2 the
    // speeds satisfy wa + 2 * wb = 0: b turns the other way at half the speed of a.
    EXPECT_NEAR(b->Body()->GetAngularVelocity() * 2.0f, -a->Body()->GetAngularVelocity(), 1e-2) << "the gear works";

    // Box2D's gear keeps pointers to the two joints it links, so it has to be destroyed before
    // either of them.
    ASSERT_TRUE(PhysicsJoint_Destroy(world, rev1));
    EXPECT_EQ(PhysicsJoint_Find(gear), nullptr);
    EXPECT_EQ(PhysicsJoint_Find(rev2)->gearCount, 0);
    // Of the three joints, the deleted one and its gear are gone and rev2 is left.
    EXPECT_EQ(world->World()->GetJointCount(), 1);
    Steps(5);  // the gear's pointer to the deleted joint is never used again
    // Deleting the gear itself unlinks it from both joints.
    const int32_t rev3 = Revolute(ground, a, 30, 0);
    // The surviving rev2 is used again, so losing its first gear must have left it fit for
    // another.
    const int32_t gear2 = world->CreateGearJoint(a, b, rev3, rev2, 1);
    ASSERT_TRUE(PhysicsJoint_Destroy(world, gear2));
    EXPECT_EQ(PhysicsJoint_Find(rev2)->gearCount, 0);
    EXPECT_EQ(PhysicsJoint_Find(rev3)->gearCount, 0);
}

TEST_F(JointTest, DeletingABodyUnderAGearTakesTheGearAndItsJoints) {
    PhysicsObject* ground = Body(0, 0, b2_staticBody);
    PhysicsObject* a = Body(3, 0);
    PhysicsObject* b = Body(6, 0);
    const int32_t rev1 = Revolute(ground, a, 30, 0);
    const int32_t rev2 = Revolute(ground, b, 60, 0);
    const int32_t gear = world->CreateGearJoint(a, b, rev1, rev2, 2);
    ASSERT_GT(gear, 0);
    // Goes through the object's destructor, not through a joint call. Box2D destroys a body's
    // joints along with it, and the registry has to let go of the same ones.
    Delete(a);
    EXPECT_EQ(PhysicsJoint_Find(rev1), nullptr) << "a deleted body's joint id is no longer found";
    EXPECT_EQ(PhysicsJoint_Find(gear), nullptr);
    // This joint ties b to the ground and has nothing to do with a, so it survives with its gear
    // count back at 0.
    ASSERT_NE(PhysicsJoint_Find(rev2), nullptr);
    EXPECT_EQ(PhysicsJoint_Find(rev2)->gearCount, 0);
    // Motion makes the steps solve what is left around b, which would touch freed memory if the
    // gear were still in the world.
    b->Body()->SetAngularVelocity(1.0f);
    Steps(5);
}

TEST_F(JointTest, GearsGoFirstWhenTheirJointsBodyIsDestroyed) {
    PhysicsObject* ground = Body(0, 0, b2_staticBody);
    PhysicsObject* a = Body(3, 0);
    PhysicsObject* b = Body(6, 0);
    const int32_t rev1 = Revolute(ground, a, 30, 0);
    const int32_t rev2 = Revolute(ground, b, 60, 0);
    const int32_t gear = world->CreateGearJoint(a, b, rev1, rev2, 2);
    // What the world does before it destroys a body: the gears over each of
    // its joints go, then Box2D forgets the joints with the body.
    for (b2JointEdge* e = b->Body()->GetJointList(); e; e = e->next) PhysicsJoint_DestroyGearsOf(e->joint);
    EXPECT_EQ(PhysicsJoint_Find(gear), nullptr);
    // The pointer is kept now, because once the record is forgotten the id no longer leads to the
    // joint.
    b2Joint* joint = PhysicsJoint_Find(rev2)->joint;
    PhysicsJoint_Forget(joint);
    EXPECT_EQ(PhysicsJoint_Find(rev2), nullptr);
    EXPECT_EQ(PhysicsJoint_FindByJoint(joint), nullptr) << "a forgotten joint finds no record";
    // The two revolute joints: the gear was really destroyed, while forgetting rev2 removed just
    // its record.
    EXPECT_EQ(world->World()->GetJointCount(), 2) << "Box2D untouched";
    // With its record gone, the joint can no longer be destroyed by id, so it is taken out of
    // Box2D directly.
    world->World()->DestroyJoint(joint);
    EXPECT_NE(PhysicsJoint_Find(rev1), nullptr);
    Steps(3);
}

TEST_F(JointTest, TheWorldDestroyingABodyTakesTheGearsOverItsJointsFirst) {
    PhysicsObject* ground = Body(0, 0);
    PhysicsObject* a = Body(3, 0);
    PhysicsObject* b = Body(6, 0);
    const int32_t rev1 = Revolute(ground, a, 30, 0);
    const int32_t rev2 = Revolute(ground, b, 60, 0);
    // The gear hangs on a and b only: Box2D would not take it with the ground.
    const int32_t gear = world->CreateGearJoint(a, b, rev1, rev2, 2);
    ASSERT_GT(gear, 0);
    // The ground is the first body of both revolute joints. The gear reads it through them without
    // being on its joint list, so the world has to find the gear by way of those joints.
    world->DestroyBody(ground);
    // The object outlives its body and holds null from here on. It is still on the fixture's list,
    // and TearDown deletes it in that state.
    EXPECT_EQ(ground->Body(), nullptr);
    for (int32_t id : {rev1, rev2, gear}) EXPECT_EQ(PhysicsJoint_Find(id), nullptr) << id;
    EXPECT_EQ(world->World()->GetJointCount(), 0);
    a->Body()->SetAngularVelocity(1.0f);
    Steps(3);
}

TEST_F(JointTest, AFreedWorldLeavesNoRecords) {
    PhysicsWorld* other = MakeWorld();
    const int32_t id = other->CreateRevoluteJoint(Body(0, 0, b2_dynamicBody, other), Body(2, 0, b2_dynamicBody, other),
                                                  {10, 0, 0, 0, false, 0, 0, false, false});
    ASSERT_NE(PhysicsJoint_Find(id), nullptr);
    // The world frees its objects itself.
    objects.erase(std::remove_if(objects.begin(), objects.end(), [&](PhysicsObject* o) { return o->World() == other; }),
                  objects.end());
    // The world also leaves the fixture's list, since it is deleted here and must not be deleted
    // again in TearDown.
    worlds.erase(std::remove(worlds.begin(), worlds.end(), other), worlds.end());
    // The registry is not told beforehand, unlike in TearDown, so the world's destructor has to
    // clear the records itself.
    delete other;
    EXPECT_EQ(PhysicsJoint_Find(id), nullptr);
}

TEST_F(JointTest, ForgettingAWorldLeavesOtherWorldsJoints) {
    PhysicsObject* ground = Body(0, 0, b2_staticBody);
    PhysicsObject* a = Body(3, 0);
    PhysicsObject* b = Body(6, 0);
    const int32_t rev1 = Revolute(ground, a, 30, 0);
    const int32_t rev2 = Revolute(ground, b, 60, 0);
    const int32_t gear = world->CreateGearJoint(a, b, rev1, rev2, 2);
    PhysicsWorld* other = MakeWorld();
    PhysicsObject* c = Body(0, 0, b2_dynamicBody, other);
    PhysicsObject* d = Body(2, 0, b2_dynamicBody, other);
    const int32_t kept = other->CreateDistanceJoint(c, d, {0, 0, 20, 0, false});
    // With true the Box2D joints are destroyed along with their records. The world holds a gear,
    // so this also has to respect the order of gear before linked joints.
    PhysicsJoint_ForgetWorld(world, true);
    for (int32_t id : {rev1, rev2, gear}) EXPECT_EQ(PhysicsJoint_Find(id), nullptr) << id;
    // The world itself is still alive and usable, just without joints.
    EXPECT_EQ(world->World()->GetJointCount(), 0);
    ASSERT_NE(PhysicsJoint_Find(kept), nullptr);
    PhysicsJoint_ForgetWorld(other, false);
    EXPECT_EQ(PhysicsJoint_Find(kept), nullptr);
    EXPECT_EQ(other->World()->GetJointCount(), 1) << "the world's own destructor takes its joints";
}

// ---- joints of instances in a room's world ----

class InstanceJointTest : public physicstest::PhysicsTest {};

TEST_F(InstanceJointTest, ADeletedInstancesJointIdIsNoLongerFound) {
    CInstance* ground = Body(100, 100, physicstest::Box(1, 1, 0.0f));
    CInstance* wheel = Body(150, 100, physicstest::Circle(0.5f));
    CInstance* other = Body(200, 100, physicstest::Circle(0.5f));
    ASSERT_NE(wheel->physicsObject, nullptr);
    PhysicsWorld* world = World();
    // This fixture places its instances in pixels, as the anchors are, so the pin sits on the
    // wheel's own position.
    const PhysicsRevoluteJointArgs pin{150, 100, 0, 0, false, 0, 0, false, false};
    const int32_t rev1 = world->CreateRevoluteJoint(ground->physicsObject, wheel->physicsObject, pin);
    const int32_t rev2 = world->CreateRevoluteJoint(ground->physicsObject, other->physicsObject,
                                                    {200, 100, 0, 0, false, 0, 0, false, false});
    const int32_t gear = world->CreateGearJoint(wheel->physicsObject, other->physicsObject, rev1, rev2, 1);
    ASSERT_GT(gear, 0);
    // A couple of frames run with the gear in place, so the joints have taken part in the
    // simulation before the ground goes.
    Frames(2);
    Delete(ground);  // under both joints the gear links
    for (int32_t id : {rev1, rev2, gear}) EXPECT_EQ(PhysicsJoint_Find(id), nullptr) << id;
    // The gear hung on the two wheels, which are both still there, so it had to be found through
    // the ground's joints.
    EXPECT_EQ(world->World()->GetJointCount(), 0);
    Frames(3);
    // Deleting the instances at either end takes the last joint with them.
    const int32_t kept =
        world->CreateDistanceJoint(wheel->physicsObject, other->physicsObject, {150, 100, 200, 100, false});
    ASSERT_NE(PhysicsJoint_Find(kept), nullptr);
    // Whichever end goes first takes the joint with it, and the other must then be deleted without
    // looking for it. The list is cleared right after because its pointers no longer lead
    // anywhere.
    for (CInstance* instance : owned) delete instance;
    owned.clear();
    EXPECT_EQ(PhysicsJoint_Find(kept), nullptr);
}

}  // namespace test_physics_joints
