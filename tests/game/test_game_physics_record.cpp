// A physics world of rotating bodies and joints in the running game: at its
// first frame a world is made in the game's room through the physics
// built-ins, as a script makes one (a floor, spinning boxes falling on it, a
// pendulum chain on revolute joints, a motor-driven wheel geared to another,
// a box on a prismatic rail, two boxes welded, two circles at a distance, a
// cart on wheel joints, a pulley, a box held by a friction joint), and the
// frame loop steps it 600 frames. After each frame every body's position,
// angle and velocities, and its instance's x, y and image_angle, go into a
// hash; every 60th frame's hash and the last frame's values go into a record
// that the test command compares across compilers and under a C library
// whose float sine, cosine, sincos, exp and atan2 are moved one unit up
// (the physics library calls them for every rotation it builds). Here: the
// bodies turned, the motor's wheel turned its geared one, and the joints held.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "engine/physics/PhysicsObject.h"
#include "engine/room/Room.h"
#include "game/GameCodeRefs.h"
#include "tests/game/RunDigest.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/controller/ControllerStepSupport.h"

namespace game_physics_record_test {

using controllerstep::Call;

constexpr int32_t kSteps = 600;
constexpr int32_t kEvery = 60;
// An object of the game without events: its instances only carry the bodies.
constexpr double kCarrier = game::object::o_swamp_boss_floor_rocks;
constexpr double kPixelsToMetres = 0.1;
// cos and sin of 30 degrees (no C library routine feeds the world).
constexpr double kCos30 = 0.86602540378443865, kSin30 = 0.5;

// The bodies' instances, in the order they are hashed, and the joints the
// test reads.
struct Scene {
    std::vector<int32_t> bodies;
    int32_t pendulumEnd = -1, pendulumAnchor = -1;
    int32_t motorWheel = -1, gearedWheel = -1;
    int32_t distanceA = -1, distanceB = -1;
    int32_t weldA = -1, weldB = -1;
};

class Builder {
public:
    explicit Builder(CInstance* self) : self_(self) {}

    // A body of a fresh fixture: a box of half sizes (w, h) or, with h 0, a
    // circle of radius w, in pixels; density 0 makes it static.
    int32_t Body(double x, double y, double w, double h, double density, double restitution = 0.2) {
        const double id = Call(self_, "instance_create_depth", {x, y, 0, kCarrier});
        const double fixture = Call(self_, "physics_fixture_create", {});
        if (h > 0) Call(self_, "physics_fixture_set_box_shape", {fixture, w, h});
        else Call(self_, "physics_fixture_set_circle_shape", {fixture, w});
        Call(self_, "physics_fixture_set_density", {fixture, density});
        Call(self_, "physics_fixture_set_restitution", {fixture, restitution});
        Call(self_, "physics_fixture_set_friction", {fixture, 0.4});
        // One collision group for all: the bodies collide with one another
        // without collision events (the object has none).
        Call(self_, "physics_fixture_set_collision_group", {fixture, 1});
        Call(self_, "physics_fixture_bind", {fixture, id});
        Call(self_, "physics_fixture_delete", {fixture});
        scene.bodies.push_back(int32_t(id));
        return int32_t(id);
    }
    double Joint(const char* kind, const std::vector<double>& args) {
        const double joint = Call(self_, kind, args);
        EXPECT_GE(joint, 0) << kind;
        return joint;
    }
    // An impulse of angular momentum on a body, turning it.
    void Spin(int32_t id, double impulse) {
        if (CInstance* body = InstanceHash::Find(id)) Call(body, "physics_apply_angular_impulse", {impulse});
    }

    Scene scene;

private:
    CInstance* self_;
};

Scene Build(CInstance* self) {
    Call(self, "physics_world_create", {kPixelsToMetres});
    Call(self, "physics_world_gravity", {0, 10});
    Builder b(self);
    b.Body(240, 262, 236, 6, 0);  // the floor
    for (int i = 0; i < 6; ++i) {
        const int32_t box = b.Body(150 + 30 * i, 60 - 8 * i, 6 + i, 4 + (i % 3), 1.0, 0.3);
        b.Spin(box, (i % 2 ? 1.0 : -1.0) * (0.5 + 0.25 * i));
    }
    // A chain of four links from a static anchor, first held out level.
    const int32_t anchor = b.Body(60, 40, 3, 3, 0);
    int32_t previous = anchor;
    for (int i = 0; i < 4; ++i) {
        const int32_t link = b.Body(70 + 20 * i, 40, 10, 2, 1.0);
        b.Joint("physics_joint_revolute_create", {double(previous), double(link), 60.0 + 20 * i, 40, 0, 0, 0, 0, 0, 0, 0});
        previous = link;
    }
    b.scene.pendulumAnchor = anchor;
    b.scene.pendulumEnd = previous;
    // A wheel driven by a motor and a second one geared to it at 2:1.
    const int32_t hub1 = b.Body(330, 60, 2, 2, 0), hub2 = b.Body(380, 60, 2, 2, 0);
    const int32_t wheel1 = b.Body(330, 60, 14, 0, 1.0), wheel2 = b.Body(380, 60, 9, 0, 1.0);
    const double motor = b.Joint("physics_joint_revolute_create", {double(hub1), double(wheel1), 330, 60, 0, 0, 0, 5000, 3, 1, 0});
    const double free = b.Joint("physics_joint_revolute_create", {double(hub2), double(wheel2), 380, 60, 0, 0, 0, 0, 0, 0, 0});
    b.Joint("physics_joint_gear_create", {double(wheel1), double(wheel2), motor, free, 2});
    b.scene.motorWheel = wheel1;
    b.scene.gearedWheel = wheel2;
    // A box on a rail at 30 degrees, pushed by its motor between limits.
    const int32_t post = b.Body(420, 140, 2, 2, 0), slider = b.Body(420, 140, 8, 4, 1.0);
    b.Joint("physics_joint_prismatic_create", {double(post), double(slider), 420, 140, kCos30, kSin30,
                                               -40, 40, 1, 200, 2, 1, 0});
    // Two boxes welded at an angle, falling and turning.
    const int32_t weldA = b.Body(100, 120, 8, 3, 1.0), weldB = b.Body(114, 126, 3, 8, 1.0);
    b.Joint("physics_joint_weld_create", {double(weldA), double(weldB), 108, 122, 0, 0, 0, 0});
    b.Spin(weldA, 2.0);
    b.scene.weldA = weldA;
    b.scene.weldB = weldB;
    // Two circles held at their distance, thrown spinning.
    const int32_t dA = b.Body(200, 120, 5, 0, 1.0), dB = b.Body(240, 110, 5, 0, 1.0);
    b.Joint("physics_joint_distance_create", {double(dA), double(dB), 200, 120, 240, 110, 0});
    b.Spin(dA, 1.5);
    b.scene.distanceA = dA;
    b.scene.distanceB = dB;
    // A cart on two sprung wheels, its back wheel driven.
    const int32_t cart = b.Body(300, 200, 20, 4, 1.0);
    const int32_t back = b.Body(285, 212, 6, 0, 1.0), front = b.Body(315, 212, 6, 0, 1.0);
    b.Joint("physics_joint_wheel_create", {double(cart), double(back), 285, 212, 0, 1, 1, 500, -6, 4, 0.7, 0});
    b.Joint("physics_joint_wheel_create", {double(cart), double(front), 315, 212, 0, 1, 0, 0, 0, 4, 0.7, 0});
    // Two boxes over a pulley, one heavier.
    const int32_t left = b.Body(40, 150, 5, 5, 1.0), right = b.Body(90, 150, 7, 7, 1.0);
    b.Joint("physics_joint_pulley_create", {double(left), double(right), 40, 100, 90, 100, 0, 0, 0, 0, 1.5, 0});
    // A spinning box on the floor held back by a friction joint to the rail's post.
    const int32_t held = b.Body(440, 240, 6, 6, 1.0);
    b.Joint("physics_joint_friction_create", {double(post), double(held), 440, 240, 5, 3, 0});
    b.Spin(held, 3.0);
    return b.scene;
}

// FNV-1a over the bits of what the world showed after a frame.
class Hash {
public:
    template <typename T>
    void Add(T v) {
        unsigned char bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        for (unsigned char c : bytes) hash_ = (hash_ ^ c) * 1099511628211ull;
    }
    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
};

const b2Body* BodyOf(int32_t id) {
    const CInstance* instance = InstanceHash::Find(id);
    return instance && instance->physicsObject ? instance->physicsObject->Body() : nullptr;
}

TEST(PhysicsRecord, RotatingBodiesAndJointsStepAlikeWhateverTheCLibraryRounds) {
    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    h.recordDraws = false;
    Scene scene;
    int32_t built = -1;
    std::vector<float> firstAngles;
    h.beforeFrame = [&](int32_t frame) {
        CInstance* self = controllerstep::Controller();
        if (built < 0) {
            if (!self || !CurrentRoom) return;
            scene = Build(self);
            built = frame;
            for (int32_t id : scene.bodies) firstAngles.push_back(BodyOf(id) ? BodyOf(id)->GetAngle() : 0.0f);
            return;
        }
        const int32_t steps = frame - built;
        Hash hash;
        for (int32_t id : scene.bodies) {
            const b2Body* body = BodyOf(id);
            const CInstance* instance = InstanceHash::Find(id);
            if (!body || !instance) {
                h.Report("lost body " + std::to_string(id) + " at " + std::to_string(steps));
                continue;
            }
            hash.Add(body->GetPosition().x);
            hash.Add(body->GetPosition().y);
            hash.Add(body->GetAngle());
            hash.Add(body->GetLinearVelocity().x);
            hash.Add(body->GetLinearVelocity().y);
            hash.Add(body->GetAngularVelocity());
            hash.Add(instance->x);
            hash.Add(instance->y);
            hash.Add(instance->image_angle);
        }
        char line[256];
        if (steps % kEvery == 0) {
            std::snprintf(line, sizeof line, "step %d hash %016" PRIx64, steps, hash.Value());
            h.Report(line);
        }
        if (steps < kSteps) return;
        for (size_t k = 0; k < scene.bodies.size(); ++k) {
            const b2Body* body = BodyOf(scene.bodies[k]);
            if (!body) continue;
            std::snprintf(line, sizeof line, "body %zu at %a %a angle %a turned %a velocity %a %a spin %a", k,
                          double(body->GetPosition().x), double(body->GetPosition().y), double(body->GetAngle()),
                          double(body->GetAngle() - firstAngles[k]), double(body->GetLinearVelocity().x),
                          double(body->GetLinearVelocity().y), double(body->GetAngularVelocity()));
            h.Report(line);
        }
        const auto distance = [](int32_t a, int32_t b) {
            const b2Body* p = BodyOf(a);
            const b2Body* q = BodyOf(b);
            return p && q ? double((p->GetPosition() - q->GetPosition()).Length()) : -1.0;
        };
        const auto turned = [&](int32_t id) {
            for (size_t k = 0; k < scene.bodies.size(); ++k)
                if (scene.bodies[k] == id && BodyOf(id)) return double(BodyOf(id)->GetAngle() - firstAngles[k]);
            return 0.0;
        };
        std::snprintf(line, sizeof line, "checks %.17g %.17g %.17g %.17g %.17g", turned(scene.motorWheel),
                      turned(scene.gearedWheel), distance(scene.distanceA, scene.distanceB),
                      distance(scene.weldA, scene.weldB), distance(scene.pendulumAnchor, scene.pendulumEnd));
        h.Report(line);
        h.FinishAfterThisFrame();
    };
    const int code = h.RunInChild(gametest::GeneratedDataFile(), kSteps + 120);
    ASSERT_EQ(code, 0) << h.output;

    std::vector<std::string> steps, bodies;
    double motorTurned = 0, gearedTurned = 0, apart = -1, welded = -1, reach = -1;
    std::istringstream in(h.report);
    std::string line;
    while (std::getline(in, line)) {
        EXPECT_EQ(line.rfind("lost body", 0), std::string::npos) << line;
        if (line.rfind("step ", 0) == 0) steps.push_back(line);
        if (line.rfind("body ", 0) == 0) bodies.push_back(line);
        std::sscanf(line.c_str(), "checks %lf %lf %lf %lf %lf", &motorTurned, &gearedTurned, &apart, &welded, &reach);
    }
    ASSERT_EQ(steps.size(), size_t(kSteps / kEvery)) << h.report;
    ASSERT_EQ(bodies.size(), size_t(28)) << h.report;
    // The motor's 3 radians a second over 10 seconds, the gear's half of it
    // turning the other way round; the joints at their lengths (in metres).
    EXPECT_NEAR(motorTurned, 30.0, 1.0);
    EXPECT_NEAR(gearedTurned, -motorTurned / 2, 0.1);
    EXPECT_NEAR(apart, std::hypot(4.0, 1.0), 0.01);
    EXPECT_NEAR(welded, std::hypot(1.4, 0.6), 0.01);
    EXPECT_LT(reach, 7.0 + 0.05);
    for (const std::string& body : bodies) EXPECT_EQ(body.find("nan"), std::string::npos) << body;

    if (const std::unique_ptr<std::ofstream> record = rundigest::RecordFile("world")) {
        for (const std::string& s : steps) *record << s << "\n";
        for (const std::string& b : bodies) *record << b << "\n";
    }
}

}  // namespace game_physics_record_test
