// The physics_* built-ins: their registration, the existence checks with
// their messages and results, the target and instance arguments, and the
// conversions of pixels and degrees on the way to the world.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/function/DsList.h"
#include "engine/object/Instance.h"
#include "engine/physics/PhysicsBuiltins.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace test_physics_builtins {

using builtincall::Arg;

// No expected result: the call leaves it undefined.
constexpr double kUndefined = -12345.0;

// One row of a check table. The message is a piece of text that must occur in the last error, and
// an empty one demands that no error was reported. A result of kUndefined asks for an undefined
// value, so a row can't expect the real number -12345.
struct FailureCase {
    const char* name;
    std::vector<Arg> args;
    std::string message;
    double result;
};

// Gives each test a caller without a body and a record of the instances put in the id hash. The
// room, the world, the object list and the ownership of instances come from the base class, so its
// set-up must run first and its tear-down last.
class PhysicsBuiltinsTest : public physicstest::PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // SetUp runs before each test, but a static local is initialised only once per process, so
        // the built-ins are registered a single time however many tests run.
        static const bool registered = [] {
            Function_Physics_Init();
            return true;
        }();
        (void)registered;
        // This calls the member function below, not a constructor, so self is both owned and
        // findable by id. It has no body, which the tests for missing bodies depend on; a test
        // that needs one makes it with BodyInstance or binds a fixture.
        self = Instance(100.0f, 100.0f);
    }
    // The ids leave the hash before the base class tears down. The hash holds plain pointers, so
    // an entry left behind would lead a later lookup to a deleted instance.
    void TearDown() override {
        for (int32_t id : hashed) InstanceHash::Remove(id);
        hashed.clear();
        PhysicsTest::TearDown();
    }

    // An instance without a body, findable by id; deleted at tear-down.
    CInstance* Instance(float x, float y, int32_t objectIndex = 0) {
        // Own takes over the deletion, so callers keep the pointer only for the length of the
        // test. The object index matters where a test targets an object: instances made with the
        // same index are found together.
        CInstance* instance = Own(new CInstance(x, y, Instance_NextId(), objectIndex, true));
        Hash(instance);
        return instance;
    }
    // The counterpart of Instance for tests that need a body from the start. Coordinates are in
    // pixels while the shape is in metres, so at the scale of 0.1 a Box(1, 1) is 20 px wide.
    CInstance* BodyInstance(float x, float y, const physicstest::BodyShape& shape, int32_t objectIndex = 0) {
        CInstance* instance = Body(x, y, shape, objectIndex);
        Hash(instance);
        return instance;
    }
    // Insertion and record go together, because TearDown removes only the ids listed in hashed. An
    // instance put in the hash by another way would stay there after the test.
    void Hash(CInstance* instance) {
        InstanceHash::Insert(instance->id, instance);
        hashed.push_back(instance->id);
    }
    // The pointer must be cleared after the world is destroyed, since the built-ins tell a room
    // without a world by it. Fixture definitions are not part of the world and keep their ids, so
    // a test may create one first and still use it afterwards.
    void DropWorld() {
        PhysicsRoom_DestroyWorld(room->physicsWorld);
        room->physicsWorld = nullptr;
    }

    // The error text can be a null pointer, and constructing a std::string from null is undefined
    // behaviour. Turning it into an empty string also lets the tests compare with "" to say that
    // nothing was reported.
    static std::string LastError() { return error_last.GetStringText() ? error_last.GetStringText() : ""; }

    // Runs the case; the message must be the last error and the result as given.
    void Expect(const FailureCase& c, CInstance* caller) {
        // Without the reset, a message left by the previous row could satisfy this one, or break a
        // row that expects silence.
        Error_ResetState();
        // The caller is passed both as self and as other, so in these tables the targets -1 and -2
        // lead to the same instance.
        ScriptValue r = builtincall::Call(c.name, c.args, caller, caller);
        // The exact comparison of doubles is fine here, because the constant is copied into the
        // row unchanged and never computed.
        if (c.result == kUndefined) {
            EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined)) << c.name;
            r.Free();
        } else {
            EXPECT_DOUBLE_EQ(builtincall::TakeReal(r, c.name), c.result) << c.name;
        }
        // An empty message needs its own branch: find("") succeeds on any text, so the substring
        // check would accept every error.
        if (c.message.empty())
            EXPECT_EQ(LastError(), "") << c.name;
        else
            EXPECT_NE(LastError().find(c.message), std::string::npos) << c.name << ": " << LastError();
        // The failures in the tables are ordinary reported errors. A built-in that raised a fatal
        // error would fail here even if its text and result matched.
        EXPECT_TRUE(fatalErrors.empty()) << c.name;
    }

    // The usual calling instance, made anew for each test and owned by the base class.
    CInstance* self = nullptr;
    // Ids inserted by Hash and still to be removed by TearDown.
    std::vector<int32_t> hashed;
};

// ---------------------------------------------------------------------------
// Registration

const builtincall::Row kRows[] = {
    {"physics_world_create", 1},
    {"physics_world_gravity", 2},
    {"physics_world_update_speed", 1},
    {"physics_world_update_iterations", 1},
    {"physics_world_draw_debug", 1},
    {"physics_pause_enable", 1},
    {"physics_fixture_create", 0},
    {"physics_fixture_delete", 1},
    {"physics_fixture_set_circle_shape", 2},
    {"physics_fixture_set_box_shape", 3},
    {"physics_fixture_set_edge_shape", 5},
    {"physics_fixture_set_polygon_shape", 1},
    {"physics_fixture_set_chain_shape", 2},
    {"physics_fixture_add_point", 3},
    {"physics_fixture_set_density", 2},
    {"physics_fixture_set_restitution", 2},
    {"physics_fixture_set_friction", 2},
    {"physics_fixture_set_collision_group", 2},
    {"physics_fixture_set_sensor", 2},
    {"physics_fixture_set_linear_damping", 2},
    {"physics_fixture_set_angular_damping", 2},
    {"physics_fixture_set_awake", 2},
    {"physics_fixture_set_kinematic", 1},
    {"physics_fixture_bind", 2},
    {"physics_fixture_bind_ext", 4},
    {"physics_apply_force", 4},
    {"physics_apply_impulse", 4},
    {"physics_apply_local_force", 4},
    {"physics_apply_local_impulse", 4},
    {"physics_apply_angular_impulse", 1},
    {"physics_apply_torque", 1},
    {"physics_mass_properties", 4},
    {"physics_draw_debug", 0},
    {"physics_test_overlap", 4},
    {"physics_remove_fixture", 2},
    {"physics_get_density", 1},
    {"physics_get_friction", 1},
    {"physics_get_restitution", 1},
    {"physics_set_density", 2},
    {"physics_set_friction", 2},
    {"physics_set_restitution", 2},
    {"physics_joint_distance_create", 7},
    {"physics_joint_rope_create", 8},
    {"physics_joint_revolute_create", 11},
    {"physics_joint_prismatic_create", 13},
    {"physics_joint_pulley_create", 12},
    {"physics_joint_wheel_create", 12},
    {"physics_joint_weld_create", 8},
    {"physics_joint_friction_create", 7},
    {"physics_joint_gear_create", 5},
    {"physics_joint_enable_motor", 2},
    {"physics_joint_get_value", 2},
    {"physics_joint_set_value", 3},
    {"physics_joint_delete", 1},
    {"physics_particle_create", 8},
    {"physics_particle_delete", 1},
    {"physics_particle_delete_region_circle", 3},
    {"physics_particle_delete_region_box", 4},
    {"physics_particle_delete_region_poly", 1},
    {"physics_particle_set_flags", 2},
    {"physics_particle_set_category_flags", 2},
    {"physics_particle_draw", 4},
    {"physics_particle_draw_ext", 9},
    {"physics_particle_count", 0},
    {"physics_particle_get_data", 2},
    {"physics_particle_get_data_particle", 3},
    {"physics_particle_group_begin", 12},
    {"physics_particle_group_circle", 1},
    {"physics_particle_group_box", 2},
    {"physics_particle_group_polygon", 0},
    {"physics_particle_group_add_point", 2},
    {"physics_particle_group_end", 0},
    {"physics_particle_group_join", 2},
    {"physics_particle_group_delete", 1},
    {"physics_particle_group_count", 1},
    {"physics_particle_group_get_data", 3},
    {"physics_particle_group_get_mass", 1},
    {"physics_particle_group_get_inertia", 1},
    {"physics_particle_group_get_centre_x", 1},
    {"physics_particle_group_get_centre_y", 1},
    {"physics_particle_group_get_vel_x", 1},
    {"physics_particle_group_get_vel_y", 1},
    {"physics_particle_group_get_x", 1},
    {"physics_particle_group_get_y", 1},
    {"physics_particle_group_get_angle", 1},
    {"physics_particle_group_get_ang_vel", 1},
    {"physics_particle_set_group_flags", 2},
    {"physics_particle_get_group_flags", 1},
    {"physics_particle_get_max_count", 0},
    {"physics_particle_get_radius", 0},
    {"physics_particle_get_density", 0},
    {"physics_particle_get_damping", 0},
    {"physics_particle_get_gravity_scale", 0},
    {"physics_particle_set_max_count", 1},
    {"physics_particle_set_radius", 1},
    {"physics_particle_set_density", 1},
    {"physics_particle_set_damping", 1},
    {"physics_particle_set_gravity_scale", 1},
};

// Checks the table as one unbroken block: the place of the first name is looked up, the rows are
// compared from there on, and the entry behind the block must belong to something else.
TEST_F(PhysicsBuiltinsTest, RegistersTheNinetyEightNamesInOrderWithTheirCounts) {
    // Evaluated at compile time, so a changed count without a matching change in kRows stops the
    // build instead of failing a run.
    static_assert(sizeof kRows / sizeof kRows[0] == kPhysicsBuiltinCount);
    // The checks below are relative to this index, hence the ASSERT: with the lookup failed, first
    // would still be -1 and each row would be compared with the wrong entry.
    int first = -1;
    ASSERT_TRUE(Function_FindIndex("physics_world_create", &first));
    builtincall::ExpectRegisteredRows(kRows, first);
    // Starts as null, so that a table that ends right after the block can be told from one where
    // other built-ins follow.
    const char* after = nullptr;
    Function_GetEntry(first + kPhysicsBuiltinCount, &after, nullptr, nullptr);
    if (after != nullptr) {
        // rfind with position 0 looks only at the start of the name and returns 0 exactly when it
        // begins with the prefix. A physics_ name here would mean that a built-in was registered
        // without being counted.
        EXPECT_NE(std::string(after).rfind("physics_", 0), 0u) << after;
    }
}

// Needs no room, world or registration, so it is a plain TEST without the fixture class. Nine rows
// have a different shown name, and the last three check that other names come back unchanged.
TEST(PhysicsBuiltinNames, MessagesUseTheOlderNamesWhereTheyDiffer) {
    // Both drawing built-ins share one shown name, so a message can't tell which of the two was
    // called.
    const struct {
        const char* builtin;
        const char* shown;
    } cases[] = {
        {"physics_particle_get_damping", "physics_particle_damping"},
        {"physics_particle_get_density", "physics_particle_density"},
        {"physics_particle_get_gravity_scale", "physics_particle_gravity_scale"},
        {"physics_particle_get_max_count", "physics_particle_max_count"},
        {"physics_particle_get_radius", "physics_particle_radius"},
        {"physics_particle_get_data", "physics_particle_data"},
        {"physics_particle_draw", "physics_particles_draw"},
        {"physics_particle_draw_ext", "physics_particles_draw"},
        {"physics_joint_rope_create", "physics_rope_distance_create"},
        {"physics_particle_get_data_particle", "physics_particle_get_data_particle"},
        {"physics_particle_set_radius", "physics_particle_set_radius"},
        {"physics_joint_distance_create", "physics_joint_distance_create"},
    };
    // EXPECT_STREQ compares the characters; comparing the pointers would only ask whether both are
    // the same literal.
    for (const auto& c : cases) EXPECT_STREQ(PhysicsBuiltin_MessageName(c.builtin), c.shown);
}

// ---------------------------------------------------------------------------
// Checks and messages

TEST_F(PhysicsBuiltinsTest, WithoutARoomTheWorldBuiltinsSayThereIsNone) {
    // The room object and its world still exist; only the current room is taken away. This
    // separates the check for a room from the check for a world, which the next test covers.
    CurrentRoom = nullptr;
    // The first four ask for a room before anything else. The debug drawing and the particle
    // built-ins have no message of their own for a missing room and report the missing world
    // instead; the particle count also answers -1.
    const FailureCase cases[] = {
        {"physics_world_create", {0.1}, kPhysicsNoRoom, kUndefined},
        {"physics_world_gravity", {0, 10}, kPhysicsNoRoom, kUndefined},
        {"physics_world_update_speed", {30}, kPhysicsNoRoom, kUndefined},
        {"physics_world_update_iterations", {5}, kPhysicsNoRoom, kUndefined},
        {"physics_world_draw_debug", {1}, kPhysicsNoWorld, kUndefined},
        {"physics_particle_count", {}, std::string("physics_particle_count") + kPhysicsNoWorldNamedSuffix, -1},
    };
    for (const FailureCase& c : cases) Expect(c, self);
    // Put back by hand. Expect uses only checks that let the test go on, so a failing row does not
    // skip this line.
    CurrentRoom = room;
}

TEST_F(PhysicsBuiltinsTest, WithoutAWorldEachBuiltinReportsItsMessageAndResult) {
    // The definition is made while the world exists and its id is kept as a number. The rows below
    // then fail for the lack of a world and not for an unknown fixture, and the last two rows show
    // that the id is still good.
    PhysicsFixture* fixture = PhysicsFixture_Create();
    ASSERT_NE(fixture, nullptr);
    const double fid = fixture->Id();
    DropWorld();
    const std::string noWorld = kPhysicsNoWorld;
    // Three kinds of answer appear: the plain message, the message led by the name of the
    // built-in, and the one about binding. Built-ins that would return an id or a success code
    // answer -1, the others leave the result undefined.
    const FailureCase cases[] = {
        {"physics_world_gravity", {0, 10}, noWorld, kUndefined},
        {"physics_world_update_speed", {30}, noWorld, kUndefined},
        {"physics_world_update_iterations", {5}, noWorld, kUndefined},
        {"physics_world_draw_debug", {3}, noWorld, kUndefined},
        {"physics_pause_enable", {1}, std::string("physics_pause_enable") + kPhysicsNoWorldNamedSuffix, kUndefined},
        {"physics_fixture_set_circle_shape", {fid, 5}, noWorld, kUndefined},
        {"physics_fixture_set_box_shape", {fid, 5, 5}, noWorld, kUndefined},
        {"physics_fixture_set_edge_shape", {fid, 0, 0, 5, 5}, noWorld, kUndefined},
        {"physics_fixture_add_point", {fid, 5, 5}, noWorld, kUndefined},
        {"physics_fixture_bind", {fid, -1}, kPhysicsNoWorldToBind, -1},
        {"physics_fixture_bind_ext", {fid, -1, 3, 4}, kPhysicsNoWorldToBind, -1},
        {"physics_remove_fixture", {-1, 0}, kPhysicsNoWorldToBind, -1},
        {"physics_draw_debug", {}, noWorld, kUndefined},
        {"physics_joint_delete", {1}, noWorld, kUndefined},
        // Neither instance has a body and there is no world: the plain message.
        {"physics_joint_distance_create", {-1, -1, 0, 0, 1, 1, 0}, noWorld, -1},
        {"physics_joint_gear_create", {-1, -1, 1, 2, 1}, noWorld, -1},
        // Definition-only setters need no world.
        {"physics_fixture_set_polygon_shape", {fid}, "", kUndefined},
        {"physics_fixture_set_density", {fid, 0.5}, "", kUndefined},
    };
    for (const FailureCase& c : cases) Expect(c, self);
}

// Every particle built-in with its message name and its result.
TEST_F(PhysicsBuiltinsTest, ParticleBuiltinsNameThemselvesWithoutAWorld) {
    DropWorld();
    // Keeps the called name apart from the shown one, because the two differ for some built-ins.
    // The suffix is the same for all rows and is added in the loop.
    struct ParticleCase {
        const char* name;
        std::vector<Arg> args;
        const char* shown;
        double result;
    };
    // The pattern to keep: built-ins that answer with a value give -1 without a world, while those
    // that only act leave the result undefined. Group_begin belongs to the second kind, since the
    // slot comes from group_end.
    const ParticleCase cases[] = {
        {"physics_particle_create", {0, 1, 2, 0, 0, 255, 1, 0}, "physics_particle_create", -1},
        {"physics_particle_delete", {0}, "physics_particle_delete", kUndefined},
        {"physics_particle_delete_region_circle", {0, 0, 5}, "physics_particle_delete_region_circle", kUndefined},
        {"physics_particle_delete_region_box", {0, 0, 5, 5}, "physics_particle_delete_region_box", kUndefined},
        {"physics_particle_delete_region_poly", {0}, "physics_particle_delete_region_poly", kUndefined},
        {"physics_particle_set_flags", {0, 1}, "physics_particle_set_flags", kUndefined},
        {"physics_particle_set_category_flags", {0, 1}, "physics_particle_set_category_flags", kUndefined},
        {"physics_particle_draw", {0, 0, 0, 0}, "physics_particles_draw", kUndefined},
        {"physics_particle_draw_ext", {0, 0, 0, 0, 1, 1, 0, 0, 1}, "physics_particles_draw", kUndefined},
        {"physics_particle_count", {}, "physics_particle_count", -1},
        {"physics_particle_get_data", {0, 2}, "physics_particle_data", -1},
        {"physics_particle_get_data_particle", {0, 0, 2}, "physics_particle_get_data_particle", -1},
        {"physics_particle_group_begin", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0}, "physics_particle_group_begin",
         kUndefined},
        {"physics_particle_group_circle", {5}, "physics_particle_group_circle", kUndefined},
        {"physics_particle_group_box", {5, 5}, "physics_particle_group_box", kUndefined},
        {"physics_particle_group_polygon", {}, "physics_particle_group_polygon", kUndefined},
        {"physics_particle_group_add_point", {1, 1}, "physics_particle_group_add_point", kUndefined},
        {"physics_particle_group_end", {}, "physics_particle_group_end", -1},
        {"physics_particle_group_join", {0, 1}, "physics_particle_group_join", kUndefined},
        {"physics_particle_group_delete", {0}, "physics_particle_group_delete", kUndefined},
        {"physics_particle_group_count", {0}, "physics_particle_group_count", -1},
        {"physics_particle_group_get_data", {0, 0, 2}, "physics_particle_group_get_data", -1},
        {"physics_particle_group_get_mass", {0}, "physics_particle_group_get_mass", -1},
        {"physics_particle_group_get_inertia", {0}, "physics_particle_group_get_inertia", -1},
        {"physics_particle_group_get_centre_x", {0}, "physics_particle_group_get_centre_x", -1},
        {"physics_particle_group_get_centre_y", {0}, "physics_particle_group_get_centre_y", -1},
        {"physics_particle_group_get_vel_x", {0}, "physics_particle_group_get_vel_x", -1},
        {"physics_particle_group_get_vel_y", {0}, "physics_particle_group_get_vel_y", -1},
        {"physics_particle_group_get_x", {0}, "physics_particle_group_get_x", -1},
        {"physics_particle_group_get_y", {0}, "physics_particle_group_get_y", -1},
        {"physics_particle_group_get_angle", {0}, "physics_particle_group_get_angle", -1},
        {"physics_particle_group_get_ang_vel", {0}, "physics_particle_group_get_ang_vel", -1},
        {"physics_particle_set_group_flags", {0, 1}, "physics_particle_set_group_flags", kUndefined},
        {"physics_particle_get_group_flags", {0}, "physics_particle_get_group_flags", -1},
        {"physics_particle_get_max_count", {}, "physics_particle_max_count", -1},
        {"physics_particle_get_radius", {}, "physics_particle_radius", -1},
        {"physics_particle_get_density", {}, "physics_particle_density", -1},
        {"physics_particle_get_damping", {}, "physics_particle_damping", -1},
        {"physics_particle_get_gravity_scale", {}, "physics_particle_gravity_scale", -1},
        {"physics_particle_set_max_count", {10}, "physics_particle_set_max_count", kUndefined},
        {"physics_particle_set_radius", {4}, "physics_particle_set_radius", kUndefined},
        {"physics_particle_set_density", {2}, "physics_particle_set_density", kUndefined},
        {"physics_particle_set_damping", {2}, "physics_particle_set_damping", kUndefined},
        {"physics_particle_set_gravity_scale", {2}, "physics_particle_set_gravity_scale", kUndefined},
    };
    // A row dropped or repeated by accident would otherwise pass unnoticed, as the loop checks
    // only what is listed.
    EXPECT_EQ(sizeof cases / sizeof cases[0], 44u);
    for (const ParticleCase& c : cases)
        Expect(FailureCase{c.name, c.args, std::string(c.shown) + kPhysicsNoWorldNamedSuffix, c.result}, self);
}

// Here the world exists and self has no body, so the check for a world passes and the one for a
// body must answer.
TEST_F(PhysicsBuiltinsTest, BodyBuiltinsWithoutABodySayTheInstanceHasNone) {
    const std::string noBody = kPhysicsNoBody;
    // The results differ by kind: the getters give -1, the overlap test gives 0 as if nothing was
    // touched, and the appliers and setters leave the result undefined.
    const FailureCase cases[] = {
        {"physics_apply_force", {0, 0, 1, 1}, noBody, kUndefined},
        {"physics_apply_impulse", {0, 0, 1, 1}, noBody, kUndefined},
        {"physics_apply_local_force", {0, 0, 1, 1}, noBody, kUndefined},
        {"physics_apply_local_impulse", {0, 0, 1, 1}, noBody, kUndefined},
        {"physics_apply_angular_impulse", {1}, noBody, kUndefined},
        {"physics_apply_torque", {1}, noBody, kUndefined},
        {"physics_mass_properties", {1, 0, 0, 1}, noBody, kUndefined},
        {"physics_test_overlap", {0, 0, 0, -1}, noBody, 0},
        {"physics_get_density", {0}, noBody, -1},
        {"physics_get_friction", {0}, noBody, -1},
        {"physics_get_restitution", {0}, noBody, -1},
        {"physics_set_density", {0, 1}, noBody, kUndefined},
        {"physics_set_friction", {0, 1}, noBody, kUndefined},
        {"physics_set_restitution", {0, 1}, noBody, kUndefined},
        // Self without a body draws nothing and says nothing.
        {"physics_draw_debug", {}, "", kUndefined},
    };
    for (const FailureCase& c : cases) Expect(c, self);
}

TEST_F(PhysicsBuiltinsTest, MissingFixtureDefinitionsAndJointsAreReported) {
    const std::string noFixture = kPhysicsNoFixture;
    const std::string noJoint = kPhysicsNoJoint;
    // No definition or joint has the id 999 in this test. Deleting a missing one is silent, while
    // using one is reported. Binding answers -1, but the joint getter leaves its result undefined
    // instead of returning a number.
    const FailureCase cases[] = {
        {"physics_fixture_set_circle_shape", {999, 5}, noFixture, kUndefined},
        {"physics_fixture_set_box_shape", {999, 5, 5}, noFixture, kUndefined},
        {"physics_fixture_set_edge_shape", {999, 0, 0, 5, 5}, noFixture, kUndefined},
        {"physics_fixture_set_polygon_shape", {999}, noFixture, kUndefined},
        {"physics_fixture_set_chain_shape", {999, 1}, noFixture, kUndefined},
        {"physics_fixture_add_point", {999, 1, 1}, noFixture, kUndefined},
        {"physics_fixture_set_density", {999, 1}, noFixture, kUndefined},
        {"physics_fixture_set_restitution", {999, 1}, noFixture, kUndefined},
        {"physics_fixture_set_friction", {999, 1}, noFixture, kUndefined},
        {"physics_fixture_set_collision_group", {999, 1}, noFixture, kUndefined},
        {"physics_fixture_set_sensor", {999, 1}, noFixture, kUndefined},
        {"physics_fixture_set_linear_damping", {999, 1}, noFixture, kUndefined},
        {"physics_fixture_set_angular_damping", {999, 1}, noFixture, kUndefined},
        {"physics_fixture_set_awake", {999, 1}, noFixture, kUndefined},
        {"physics_fixture_set_kinematic", {999}, noFixture, kUndefined},
        {"physics_fixture_bind", {999, -1}, noFixture, -1},
        {"physics_fixture_bind_ext", {999, -1, 0, 0}, noFixture, -1},
        {"physics_fixture_delete", {999}, "", kUndefined},
        {"physics_joint_enable_motor", {999, 1}, noJoint, kUndefined},
        {"physics_joint_get_value", {999, 0}, noJoint, kUndefined},
        {"physics_joint_set_value", {999, 0, 1}, noJoint, kUndefined},
        {"physics_joint_delete", {999}, "", kUndefined},
    };
    for (const FailureCase& c : cases) Expect(c, self);
}

TEST_F(PhysicsBuiltinsTest, JointInstancesResolveAsSelfOtherObjectOrId) {
    // Makes object 3 exist, so that the target 3 is taken as an object index. The number 7 has no
    // object here and is therefore reported as an instance that can't be found.
    objects.Add(3);
    // Serves two rows: it is the first instance of object 3 and is also addressed by its own id.
    // It has no body, so both ways end in the message about bodies.
    CInstance* plain = Instance(10.0f, 10.0f, 3);
    const std::string named = std::string("physics_joint_distance_create") + kPhysicsJointInstanceSuffix;
    // The rope joint reports under a name different from the one it is called by, so its expected
    // text can't be built from the called name.
    const std::string rope = std::string("physics_rope_distance_create") + kPhysicsJointInstanceSuffix;
    // The order of the checks shows in the rows. Both instances are looked up before bodies are
    // considered, the first before the second: with 123456 and 654321 both missing, 123456 is
    // named. The gear row names joints 1 and 2, which were never made, yet the message is about
    // the bodies, so the instances are checked before the joints.
    const FailureCase cases[] = {
        // The first missing instance is named by its own argument.
        {"physics_joint_distance_create", {123456, 654321, 0, 0, 1, 1, 0}, "Unable to find instance: 123456", -1},
        {"physics_joint_distance_create", {-1, 654321, 0, 0, 1, 1, 0}, "Unable to find instance: 654321", -1},
        {"physics_joint_distance_create", {7, -1, 0, 0, 1, 1, 0}, "Unable to find instance: 7", -1},
        // Found (object 3's first instance, an id, self, other) but bodiless.
        {"physics_joint_distance_create", {3, -1, 0, 0, 1, 1, 0}, named, -1},
        {"physics_joint_distance_create", {plain->id, -2, 0, 0, 1, 1, 0}, named, -1},
        {"physics_joint_rope_create", {-1, -2, 0, 0, 1, 1, 5, 0}, rope, -1},
        {"physics_joint_gear_create", {3, -1, 1, 2, 1},
         std::string("physics_joint_gear_create") + kPhysicsJointInstanceSuffix, -1},
    };
    for (const FailureCase& c : cases) Expect(c, self);
}

// ---------------------------------------------------------------------------
// Effects

TEST_F(PhysicsBuiltinsTest, WorldCreateOnARoomWithAWorldChangesOnlyScaleAndSpeed) {
    PhysicsWorld* before = World();
    // Gravity and iterations get values that are easy to recognise, so that a world which was
    // rebuilt or reset would show in the checks below.
    before->World()->SetGravity(b2Vec2(1.0f, 2.0f));
    before->SetIterations(3);
    // The speed is not an argument of physics_world_create; it is taken from the runner at the
    // time of the call.
    runner.updateSpeed = 45;
    builtincall::ExpectUndefined("physics_world_create", {0.25}, self);
    // The same pointer proves that the world was changed in place. Bodies and joints hang on the
    // world, so replacing it here would lose them.
    ASSERT_EQ(World(), before);
    EXPECT_FLOAT_EQ(World()->Scale(), 0.25f);
    EXPECT_EQ(World()->UpdateSpeed(), 45);
    EXPECT_EQ(World()->Iterations(), 3);
    EXPECT_FLOAT_EQ(World()->Gravity().x, 1.0f);
    EXPECT_FLOAT_EQ(World()->Gravity().y, 2.0f);

    // The second half covers a room without a world, where the same call must make one, with the
    // scale from the argument and the speed from the runner.
    DropWorld();
    runner.updateSpeed = 30;
    builtincall::ExpectUndefined("physics_world_create", {0.5}, self);
    // An ASSERT, because the lines after it go through the pointer.
    ASSERT_NE(World(), nullptr);
    EXPECT_FLOAT_EQ(World()->Scale(), 0.5f);
    EXPECT_EQ(World()->UpdateSpeed(), 30);
}

TEST_F(PhysicsBuiltinsTest, WorldSettersReachTheWorld) {
    // Speed and iterations are set to different numbers, so that two setters swapped by mistake
    // would be noticed.
    builtincall::ExpectUndefined("physics_world_update_speed", {90}, self);
    builtincall::ExpectUndefined("physics_world_update_iterations", {7}, self);
    builtincall::ExpectUndefined("physics_pause_enable", {1}, self);
    EXPECT_EQ(World()->UpdateSpeed(), 90);
    EXPECT_EQ(World()->Iterations(), 7);
    EXPECT_TRUE(World()->Paused());
    // Switching back off shows that the argument is used, and that the call does not merely pause.
    builtincall::ExpectUndefined("physics_pause_enable", {0}, self);
    EXPECT_FALSE(World()->Paused());
    // One check at the end is enough for all the calls above, as none of them may report anything.
    EXPECT_EQ(LastError(), "");
}

TEST_F(PhysicsBuiltinsTest, FixtureSettersConvertPixelsAndClampFriction) {
    // Ids travel through scripts as real numbers, so the value is kept as a double for the calls
    // and cast to an integer for the direct lookup.
    const double id = builtincall::Real("physics_fixture_create", {});
    PhysicsFixture* f = PhysicsFixture_Find(static_cast<int32_t>(id));
    ASSERT_NE(f, nullptr);
    builtincall::ExpectUndefined("physics_fixture_set_circle_shape", {id, 20}, self);
    ASSERT_EQ(f->ShapeType(), b2Shape::e_circle);
    EXPECT_FLOAT_EQ(f->Shape()->m_radius, 2.0f);  // 20 px x 0.1
    // A negative friction is raised to 0 and not refused, so no error appears. The 0.75 that
    // follows shows that a value in range passes through unchanged.
    builtincall::ExpectUndefined("physics_fixture_set_friction", {id, -1}, self);
    EXPECT_FLOAT_EQ(f->Friction(), 0.0f);
    builtincall::ExpectUndefined("physics_fixture_set_friction", {id, 0.75}, self);
    EXPECT_FLOAT_EQ(f->Friction(), 0.75f);
    // The collision group must keep its sign: in Box2D, fixtures that share a negative group never
    // collide, so the clamp used for friction would be wrong here.
    builtincall::ExpectUndefined("physics_fixture_set_collision_group", {id, -3}, self);
    EXPECT_EQ(f->CollisionGroup(), -3);
    builtincall::ExpectUndefined("physics_fixture_set_sensor", {id, 1}, self);
    EXPECT_TRUE(f->Sensor());
    // From here on f must not be used, because the definition it points to is gone. The lookup by
    // id is the way to see that.
    builtincall::ExpectUndefined("physics_fixture_delete", {id}, self);
    EXPECT_EQ(PhysicsFixture_Find(static_cast<int32_t>(id)), nullptr);
    EXPECT_EQ(LastError(), "");
}

TEST_F(PhysicsBuiltinsTest, APointTheDefinitionRefusesIsReportedAsABadPoint) {
    const double circle = builtincall::Real("physics_fixture_create", {});
    // A circle is given by its radius and has no list of points, so the definition exists and the
    // world exists but the point is still refused.
    builtincall::ExpectUndefined("physics_fixture_set_circle_shape", {circle, 10}, self);
    builtincall::ExpectUndefined("physics_fixture_add_point", {circle, 1, 1}, self);
    EXPECT_NE(LastError().find(kPhysicsBadPoint), std::string::npos) << LastError();

    // A convex octagon takes its eight points; the ninth is refused.
    Error_ResetState();
    const double polygon = builtincall::Real("physics_fixture_create", {});
    builtincall::ExpectUndefined("physics_fixture_set_polygon_shape", {polygon}, self);
    // The points lie on a circle of 50 px, 45 degrees apart: k = 0 gives (50, 0) and k = 2 about
    // (0, 50). Going round in one direction keeps the outline convex after each step, so a refusal
    // can't come from the shape.
    for (int k = 0; k < 8; ++k) {
        const double a = k * 3.14159265358979 / 4.0;
        builtincall::ExpectUndefined("physics_fixture_add_point", {polygon, 50 * std::cos(a), 50 * std::sin(a)}, self);
        EXPECT_EQ(LastError(), "") << k;
    }
    // Eight is also the number of vertices Box2D allows for a polygon by default.
    EXPECT_EQ(PhysicsFixture_Find(static_cast<int32_t>(polygon))->PointCount(), 8);
    // The refusal must leave the definition usable: the first point is still there afterwards, 50
    // px x 0.1 = 5.
    builtincall::ExpectUndefined("physics_fixture_add_point", {polygon, 0, 0}, self);
    EXPECT_NE(LastError().find(kPhysicsBadPoint), std::string::npos) << LastError();
    // Points are pixels x scale.
    EXPECT_FLOAT_EQ(PhysicsFixture_Find(static_cast<int32_t>(polygon))->Points()[0].x, 5.0f);
    EXPECT_TRUE(fatalErrors.empty());
}

TEST_F(PhysicsBuiltinsTest, BindingToATargetThatNamesNobodyGivesMinusOneSilently) {
    // The definition gets a valid shape first, so that the -1 below can only come from the target.
    const double id = builtincall::Real("physics_fixture_create", {});
    builtincall::ExpectUndefined("physics_fixture_set_box_shape", {id, 10, 10}, self);
    const int32_t missingObject = 42;  // no such object
    // Covers three ways of naming nobody: an instance id that is not in use, an object index
    // without an object, and a negative target that selects no instance. Each is wrapped in Arg,
    // as the elements of the list must have one type.
    for (const Arg& target : {Arg(123456), Arg(missingObject), Arg(-4)}) {
        Error_ResetState();
        EXPECT_EQ(builtincall::Real("physics_fixture_bind", {id, target}, self), -1.0) << target.number;
        EXPECT_EQ(LastError(), "");
        // A failed bind must not fall back to the caller and give it a body.
        EXPECT_EQ(self->physicsObject, nullptr);
    }
    // A destroyed instance is skipped.
    CInstance* doomed = Instance(50.0f, 50.0f);
    // The instance stays in the id hash, so the lookup still finds it; the flag alone must keep it
    // from being bound.
    doomed->instanceFlags |= kInstanceMarkedForDestruction;
    EXPECT_EQ(builtincall::Real("physics_fixture_bind", {id, doomed->id}, self), -1.0);
    EXPECT_EQ(doomed->physicsObject, nullptr);
}

TEST_F(PhysicsBuiltinsTest, ParticleGetDataReturnsMinusOneAfterWriting) {
    // No particle has been made in this test, so the calls have nothing to copy and only the
    // results and messages are of interest.
    const int32_t buffer = Buffer_Create(64, kBufferGrow, 1);
    ASSERT_GE(buffer, 0);
    // The result is -1 both here and in the failing call below, so a caller can't tell success
    // from failure by it. Only the error text differs.
    EXPECT_EQ(builtincall::Real("physics_particle_get_data", {buffer, 2}, self), -1.0);
    EXPECT_EQ(LastError(), "");
    EXPECT_EQ(builtincall::Real("physics_particle_get_data", {buffer + 1000, 2}, self), -1.0);
    EXPECT_NE(LastError().find(kPhysicsNoBuffer), std::string::npos) << LastError();
    // The missing buffer has just left a message, and the next check expects none.
    Error_ResetState();
    // The particle index is the largest 32-bit integer, far past any particle and a value where
    // index + 1 would overflow. An index out of range is passed over without a message, unlike a
    // missing buffer.
    EXPECT_EQ(builtincall::Real("physics_particle_get_data_particle", {2147483647, buffer, 2}, self), -1.0);
    EXPECT_EQ(LastError(), "");
    Buffer_Free(buffer);
}

TEST_F(PhysicsBuiltinsTest, DrawingWithAMissingSpriteDoesNothing) {
    // The world exists, so the call gets past the check that reports errors and reaches the sprite
    // 77, which does not exist. Drawing is then skipped silently.
    builtincall::ExpectUndefined("physics_particle_draw", {0, 0, 77, 0}, self);
    builtincall::ExpectUndefined("physics_particle_draw_ext", {0, 0, 77, 0, 1, 1, 0, 0xFFFFFF, 1}, self);
    EXPECT_EQ(LastError(), "");
}

TEST_F(PhysicsBuiltinsTest, BindGivesEachNamedInstanceABody) {
    const double id = builtincall::Real("physics_fixture_create", {});
    builtincall::ExpectUndefined("physics_fixture_set_box_shape", {id, 10, 10}, self);
    builtincall::ExpectUndefined("physics_fixture_set_density", {id, 1}, self);
    // On success the result is the id of the new fixture on its body. These ids start at 0, so 0
    // is a valid answer and must not be read as a failure; that is -1.
    EXPECT_EQ(builtincall::Real("physics_fixture_bind", {id, -1}, self), 0.0);
    ASSERT_NE(self->physicsObject, nullptr);
    // -2 names self too; the second fixture on the body has id 1.
    EXPECT_EQ(builtincall::Real("physics_fixture_bind_ext", {id, -2, 5, 0}, self), 1.0);
    // The second bind added to the body made by the first. A new body in its place would have a
    // count of 1.
    EXPECT_EQ(self->physicsObject->FixtureCount(), 2);
    // A second instance gets its own body, and its first fixture is 0 again: the ids count within
    // a body and not over the whole world.
    CInstance* other = Instance(300.0f, 100.0f);
    EXPECT_EQ(builtincall::Real("physics_fixture_bind", {id, other->id}, self), 0.0);
    EXPECT_NE(other->physicsObject, nullptr);
    EXPECT_EQ(LastError(), "");
}

TEST_F(PhysicsBuiltinsTest, BodyFrictionBelowZeroBecomesZero) {
    // The body is made before the call and is itself the caller, as these built-ins work on self
    // and take only the fixture id.
    CInstance* body = BodyInstance(100.0f, 100.0f, physicstest::Box(1.0f, 1.0f));
    ASSERT_NE(body->physicsObject, nullptr);
    // With a body present the setters answer 0, whereas without one they leave the result
    // undefined. The 0 is the sign that the call went through, not the friction that was set.
    EXPECT_EQ(builtincall::Real("physics_set_friction", {0, -1}, body), 0.0);
    EXPECT_DOUBLE_EQ(builtincall::Real("physics_get_friction", {0}, body), 0.0);
    EXPECT_EQ(builtincall::Real("physics_set_restitution", {0, 0.5}, body), 0.0);
    // The value makes a round trip through single precision, so it is compared with a small
    // tolerance.
    EXPECT_NEAR(builtincall::Real("physics_get_restitution", {0}, body), 0.5, 1e-6);
    EXPECT_EQ(LastError(), "");
}

TEST_F(PhysicsBuiltinsTest, TestOverlapWithMinusOneTestsSelfAgainstItsOwnBody) {
    // A 2 m box (20 px) at (100, 100).
    CInstance* body = BodyInstance(100.0f, 100.0f, physicstest::Box(1.0f, 1.0f));
    ASSERT_NE(body->physicsObject, nullptr);
    // The body covers 90 to 110 px in both directions. Placed at (105, 100) for the test, its
    // shape covers 95 to 115 in x and so overlaps the body where it really stands. The second call
    // puts it at (400, 400), turned by 45 degrees, where its corners reach about 14 px from the
    // centre and touch nothing.
    EXPECT_EQ(builtincall::Real("physics_test_overlap", {105, 100, 0, -1}, body), 1.0);
    EXPECT_EQ(builtincall::Real("physics_test_overlap", {400, 400, 45, -1}, body), 0.0);
    EXPECT_EQ(LastError(), "");
}

TEST_F(PhysicsBuiltinsTest, RemoveFixtureAnswersForTheLastInstanceWithABody) {
    // The target comes from the first argument, so the caller of the following lines has no
    // influence on them. The three answers are -1 when no target has a body, 0 when the body lacks
    // the fixture and 1 when it was removed. None of them reports an error.
    CInstance* body = BodyInstance(100.0f, 100.0f, physicstest::Box(1.0f, 1.0f));
    EXPECT_EQ(builtincall::Real("physics_remove_fixture", {self->id, 0}, body), -1.0);  // no body
    EXPECT_EQ(builtincall::Real("physics_remove_fixture", {body->id, 5}, self), 0.0);   // no such fixture
    EXPECT_EQ(builtincall::Real("physics_remove_fixture", {body->id, 0}, self), 1.0);
    EXPECT_EQ(LastError(), "");
}

TEST_F(PhysicsBuiltinsTest, OverAnObjectBindAndRemoveGoInListOrderAndTheLastInstanceAnswers) {
    constexpr int32_t kCrate = 7;
    // The object must exist for the number 7 to be taken as an object index; otherwise it would be
    // looked up as an instance.
    objects.Add(kCrate);
    // The first crate already has a body of one fixture; the second has none.
    CInstance* first = BodyInstance(100.0f, 100.0f, physicstest::Box(1.0f, 1.0f), kCrate);
    // Created after the first crate, and so placed behind it in the list. The results below depend
    // on this order.
    CInstance* second = Instance(300.0f, 100.0f, kCrate);
    // The result of the next bind depends on this count: with one fixture already there, the new
    // one gets the id 1.
    ASSERT_EQ(first->physicsObject->FixtureCount(), 1);
    const double id = builtincall::Real("physics_fixture_create", {});
    builtincall::ExpectUndefined("physics_fixture_set_box_shape", {id, 10, 10}, self);
    builtincall::ExpectUndefined("physics_fixture_set_density", {id, 1}, self);
    // The first crate's new fixture is its second (1), the second crate's its first (0): the last bound answers.
    EXPECT_EQ(builtincall::Real("physics_fixture_bind_ext", {id, kCrate, 0, 0}, self), 0.0);
    // The answer 0 alone would not show that the first crate was bound as well. The counts prove
    // that both were reached: the first goes from 1 to 2, the second from 0 to 1.
    EXPECT_EQ(first->physicsObject->FixtureCount(), 2);
    ASSERT_NE(second->physicsObject, nullptr);
    EXPECT_EQ(second->physicsObject->FixtureCount(), 1);
    // A third crate without a body is skipped. Fixture 1 is the first crate's
    // only: it goes, and the second crate, the last with a body, answers 0.
    Instance(500.0f, 100.0f, kCrate);
    EXPECT_EQ(builtincall::Real("physics_remove_fixture", {kCrate, 1}, self), 0.0);
    // The first crate did lose its fixture although the call answered 0. Over several instances, a
    // 0 therefore does not mean that nothing was removed.
    EXPECT_EQ(first->physicsObject->FixtureCount(), 1);
    EXPECT_EQ(second->physicsObject->FixtureCount(), 1);
    // Fixture 0 is on both; the last with a body answers 1.
    EXPECT_EQ(builtincall::Real("physics_remove_fixture", {kCrate, 0}, self), 1.0);
    EXPECT_EQ(LastError(), "");
}

TEST_F(PhysicsBuiltinsTest, GearOverMissingJointsSaysTheJointDoesNotExist) {
    // Both instances need bodies, or the call would stop earlier with the message about instances
    // and never look at the joints.
    CInstance* a = BodyInstance(100.0f, 100.0f, physicstest::Box(1.0f, 1.0f));
    CInstance* b = BodyInstance(200.0f, 100.0f, physicstest::Box(1.0f, 1.0f));
    ASSERT_NE(a->physicsObject, nullptr);
    ASSERT_NE(b->physicsObject, nullptr);
    // The instances are valid, so the missing joints 998 and 999 are what is reported, this time
    // with the result -1.
    Expect(FailureCase{"physics_joint_gear_create", {a->id, b->id, 998, 999, 1}, kPhysicsNoJoint, -1}, self);
}

TEST_F(PhysicsBuiltinsTest, ParticleRadiusIsReadAndSetInPixels) {
    builtincall::ExpectUndefined("physics_particle_set_radius", {4}, self);
    // The world keeps metres: 4 px x 0.1 = 0.4. The getter divides by the scale again and gives 4,
    // with a small error from single precision, hence the tolerance.
    EXPECT_NEAR(World()->Particles().Radius(), 0.4f, 1e-6);
    EXPECT_NEAR(builtincall::Real("physics_particle_get_radius", {}, self), 4.0, 1e-5);
    EXPECT_EQ(builtincall::Real("physics_particle_group_count", {0}, self), 0.0);  // no group yet
}

TEST_F(PhysicsBuiltinsTest, ParticleDataIsWrittenInPixelsAndTheResultStaysMinusOne) {
    // Three different x values, so that the checks on the bytes can tell which particle was
    // written. The loop also shows that particles are numbered 0, 1 and 2 in the order of
    // creation.
    const double xs[] = {10, 30, 50};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(builtincall::Real("physics_particle_create", {0, xs[i], 20, 0, 0, 0xFF, 1, 0}, self), i);
    EXPECT_EQ(builtincall::Real("physics_particle_count", {}, self), 3.0);
    // The 16 bytes are fewer than the 36 the first call writes, so the buffer has to grow on the
    // way.
    const int32_t id = Buffer_Create(16, kBufferGrow, 1);
    ASSERT_GE(id, 0);
    IBuffer* buffer = Buffer_Get(id);
    // Position and colour: 3 x (4 + 4 + 4) bytes, the position left at 0.
    EXPECT_EQ(builtincall::Real("physics_particle_get_data", {id, 2 | 8}, self), -1.0);
    // This is 3 particles x 12 bytes. Since the position stays at 0, a script can read from the
    // start without a seek, but a second call writes over the same bytes.
    EXPECT_EQ(buffer->usedSize, 36);
    EXPECT_EQ(buffer->position, 0);
    float x = 0.0f;
    // The storage is raw bytes, so the float is copied out and not read through a cast pointer.
    // The address is taken from the buffer anew each time, because growing may move the storage.
    std::memcpy(&x, buffer->data, sizeof x);
    EXPECT_NEAR(x, 10.0f, 1e-3);
    // One particle: its x over the first bytes.
    EXPECT_EQ(builtincall::Real("physics_particle_get_data_particle", {1, id, 2}, self), -1.0);
    // Particle 1 was made at x = 30. Its data lands at the start of the buffer and replaces the 10
    // of particle 0, so the index chooses the source and not the place to write to.
    std::memcpy(&x, buffer->data, sizeof x);
    EXPECT_NEAR(x, 30.0f, 1e-3);
    EXPECT_EQ(buffer->position, 0);
    EXPECT_EQ(LastError(), "");
    Buffer_Free(id);
}

TEST_F(PhysicsBuiltinsTest, ParticlePolygonRegionComesFromAList) {
    // Particle 0 is at (10, 10) and particle 1 at (200, 10), in pixels. The polygon below must
    // take the first and spare the second.
    for (double x : {10.0, 200.0}) builtincall::Real("physics_particle_create", {0, x, 10, 0, 0, 0, 1, 0}, self);
    const int32_t list = DsList_Create();
    ASSERT_GE(list, 0);
    CDS_List* points = DsList_Find(list);
    // A square around the first particle; the odd last value is not a point.
    for (double v : {0.0, 0.0, 20.0, 0.0, 20.0, 20.0, 0.0, 20.0, 99.0}) {
        // The list is flat, x and y in turn: nine values give the four corners (0, 0), (20, 0),
        // (20, 20) and (0, 20), and 99 is left without a partner.
        ScriptValue value{};
        value.SetReal(v);
        points->Add(value);
    }
    builtincall::ExpectUndefined("physics_particle_delete_region_poly", {list}, self);
    // Deleting only marks a particle; it keeps its index until the world clears it out. That is
    // why both flags can still be read by their old numbers here.
    EXPECT_NE(World()->Particles().Flags(0) & kParticleZombie, 0u);
    EXPECT_EQ(World()->Particles().Flags(1) & kParticleZombie, 0u);
    EXPECT_EQ(LastError(), "");
    // A list that does not exist is reported, unlike the odd value in an existing one, which is
    // ignored.
    builtincall::ExpectUndefined("physics_particle_delete_region_poly", {list + 100}, self);
    EXPECT_NE(LastError().find(kPhysicsNoList), std::string::npos) << LastError();
    DsList_Destroy(list);
}

TEST_F(PhysicsBuiltinsTest, ParticleGroupsAreMadeAndReadInPixels) {
    // The order of the calls matters: begin sets up the definition in pixels, a shape call fills
    // it, and only end makes the group and gives its slot.
    builtincall::ExpectUndefined("physics_particle_group_begin", {0, 0, 100, 60, 0, 0, 0, 0, 0xFF, 1, 1, 0}, self);
    builtincall::ExpectUndefined("physics_particle_group_box", {10, 10}, self);
    const double slot = builtincall::Real("physics_particle_group_end", {}, self);
    // Slot 0 is valid and a failure is negative, so the comparison must allow 0.
    ASSERT_GE(slot, 0.0);
    const PhysicsParticleGroup* group = World()->Particles().Group(static_cast<int32_t>(slot));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(builtincall::Real("physics_particle_group_count", {slot}, self), group->count);
    // Guards the check above, which would also hold if the group had been made without any
    // particles.
    EXPECT_GT(group->count, 0);
    // The group stores metres and the getter answers in pixels, so the expected value is the
    // stored one divided by the scale. Taking it from the group avoids assuming how the box was
    // filled.
    EXPECT_NEAR(builtincall::Real("physics_particle_group_get_x", {slot}, self), group->x / World()->Scale(), 1e-3);
    EXPECT_NEAR(builtincall::Real("physics_particle_group_get_centre_y", {slot}, self),
                group->centreY / World()->Scale(), 1e-3);
    // An empty slot reads 0 for every getter.
    for (const char* getter : {"physics_particle_group_count", "physics_particle_group_get_x",
                               "physics_particle_group_get_angle", "physics_particle_get_group_flags"})
        EXPECT_EQ(builtincall::Real(getter, {slot + 1}, self), 0.0) << getter;
    // The group is deleted by marking its particles. Particle 0 belongs to it, since no other
    // particles were made in this test.
    builtincall::ExpectUndefined("physics_particle_group_delete", {slot}, self);
    EXPECT_NE(World()->Particles().Flags(0) & kParticleZombie, 0u);
    EXPECT_EQ(LastError(), "");
}

TEST_F(PhysicsBuiltinsTest, JointsAreMadeBetweenResolvedBodiesAndDeletedById) {
    objects.Add(3);
    // The first of object 3, so the target 3 and the id of this instance mean the same body.
    CInstance* a = BodyInstance(100.0f, 100.0f, physicstest::Box(1.0f, 1.0f), 3);
    CInstance* b = BodyInstance(200.0f, 100.0f, physicstest::Box(1.0f, 1.0f));
    // Object 3's first instance and an instance id.
    const double distance =
        builtincall::Real("physics_joint_distance_create", {3, b->id, 100, 100, 200, 100, 0}, self);
    // The ids of joints start at 1, so -1 can't be mistaken for one.
    ASSERT_GE(distance, 1.0);
    PhysicsJoint* joint = PhysicsJoint_Find(static_cast<int32_t>(distance));
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->kind, PhysicsJointKind::Distance);
    // Self and other.
    const double revolute1 = builtincall::Real("physics_joint_revolute_create",
                                               {-1, -2, 150, 100, -30, 30, 1, 10, 0, 0, 0}, a, b);
    const double revolute2 = builtincall::Real("physics_joint_revolute_create",
                                               {-1, -2, 160, 100, 0, 0, 0, 0, 0, 0, 0}, a, b);
    // Each new joint gets a higher id than the ones before it; the gear joint below is checked by
    // the same rule.
    ASSERT_GT(revolute2, revolute1);
    ASSERT_GT(revolute1, distance);
    // The lower limit comes back in degrees.
    EXPECT_NEAR(builtincall::Real("physics_joint_get_value", {revolute1, kPhyJointLowerAngleLimit}, self), -30.0,
                1e-3);
    // The motor speed comes back as it was set, while the limit above is converted between degrees
    // and the radians of the world.
    builtincall::ExpectUndefined("physics_joint_set_value", {revolute1, kPhyJointMotorSpeed, 2}, self);
    EXPECT_NEAR(builtincall::Real("physics_joint_get_value", {revolute1, kPhyJointMotorSpeed}, self), 2.0, 1e-5);
    EXPECT_EQ(LastError(), "");
    // A gear over two revolute joints; over a distance joint it is -1.
    EXPECT_GT(builtincall::Real("physics_joint_gear_create", {a->id, b->id, revolute1, revolute2, 1}, self),
              revolute2);
    // The instances and both joints exist, so the -1 comes from the kind of the joint: a gear can
    // only couple revolute or prismatic joints in Box2D.
    EXPECT_EQ(builtincall::Real("physics_joint_gear_create", {a->id, b->id, revolute1, distance, 1}, self), -1.0);
    builtincall::ExpectUndefined("physics_joint_delete", {distance}, self);
    // The first deletion test by id with a real joint: the lookup must give null at once and not
    // keep the old pointer.
    EXPECT_EQ(PhysicsJoint_Find(static_cast<int32_t>(distance)), nullptr);
    // Cleared so that the message checked below can only come from the call that follows.
    Error_ResetState();
    // The id of a deleted joint is treated like one that was never given out, with the same
    // message and an undefined result.
    builtincall::ExpectUndefined("physics_joint_enable_motor", {distance, 1}, self);
    EXPECT_NE(LastError().find(kPhysicsNoJoint), std::string::npos) << LastError();
}

}  // namespace test_physics_builtins
