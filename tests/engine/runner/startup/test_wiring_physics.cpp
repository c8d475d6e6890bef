// Physics through the real start-up: the runner answers the module's
// questions (the world's update speed), an object's first instance that
// joints by object index take is in the object's list, the physics_* names are registered, writer-made physics
// rooms get worlds whose bodies move their instances and raise collision
// events, binding and removing fixtures over an object go in list order, a parked persistent room keeps its world still, a restart starts
// physics afresh, the step is profiled, a fractional game speed steps the
// world at its whole rate, and debug mode reports what the module refuses as
// non-fatal errors.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectInstances.h"
#include "engine/physics/PhysicsBuiltins.h"
#include "engine/physics/PhysicsObject.h"
#include "engine/physics/PhysicsServices.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/room/Room.h"
#include "engine/runner/PhysicsRunnerServices.h"

namespace wiring_physics {

constexpr int32_t kEventCollisionType = 4;

enum Ref {
    kGameSetSpeed,
    kRoomGotoNext,
    kRoomGotoPrevious,
    kGameRestart,
    kWorldGravity,
    kFixtureCreate,
    kFixtureBox,
    kFixtureDensity,
    kFixtureBind,
    kFixtureBindExt,
    kRemoveFixture,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"game_set_speed", -7},
    {"room_goto_next", -7},
    {"room_goto_previous", -7},
    {"game_restart", -7},
    {"physics_world_gravity", -7},
    {"physics_fixture_create", -7},
    {"physics_fixture_set_box_shape", -7},
    {"physics_fixture_set_density", -7},
    {"physics_fixture_bind", -7},
    {"physics_fixture_bind_ext", -7},
    {"physics_remove_fixture", -7},
};

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

// A physics object of a 16 x 16 sprite: a box over the sprite, or a circle
// centred on it (centre, then a point on the rim).
ObjectDesc& MakePhysical(ObjectDesc& object, bool box, float density) {
    object.sprite = ResourceRef("s_block");
    object.usesPhysics = true;
    object.shapeKind = box ? 1 : 0;
    object.density = density;
    object.restitution = 0.0f;
    object.linearDamping = object.angularDamping = 0.0f;
    if (box)
        object.shapePoints = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    else
        object.shapePoints = {{8, 8}, {16, 8}};
    return object;
}

class PhysicsWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        rungame::BindBuiltinRefs(g_refs);
        AddSprite("s_block", 16, 16);
    }
    // A room with a world: gravity strong enough that 1 ms frames show a fall.
    RoomDesc& AddPhysicsRoom(const std::string& name, float gravityY = 400.0f) {
        RoomDesc& room = AddRoom(name, 320, 240);
        room.physicsWorld = true;
        room.gravityY = gravityY;
        room.pixelsToMetres = 0.1f;
        return room;
    }
    void OnCollision(ObjectDesc& object, const std::string& other, EventFunction fn) {
        ObjectEventDesc event;
        event.type = kEventCollisionType;
        event.other = other;
        event.code = CodeRef(Event("tsl_Object_" + object.name + "_Collision_" + other, fn));
        object.events.push_back(event);
    }
};

// ---------------------------------------------------------------------------
// The runner's answers and the registration.

struct Answers {
    bool installed = false;
    CInstance* first = nullptr;
    CInstance* expectedFirst = nullptr;
    int32_t speed = -1, speedAfterSet = -1, hugeSpeed = -1;
    int32_t physicsNames = 0, distinctPhysicsNames = 0;
    std::vector<std::string> names;
};
Answers g_answers;

void AskTheRunner(CInstance* self, CInstance*) {
    Answers& a = g_answers;
    PhysicsRunnerServices& services = PhysicsServices_Runner();
    a.installed = &services == &Runner_PhysicsServices();
    const int32_t child = self->objectIndex;
    a.first = ObjectInstances_At(child, 0);
    a.expectedFirst = self;
    a.speed = services.WorldUpdateSpeed(CurrentRoom);
    Call(kGameSetSpeed, self, {45, 0});
    a.speedAfterSet = services.WorldUpdateSpeed(CurrentRoom);
    Call(kGameSetSpeed, self, {1e30, 0});
    a.hugeSpeed = services.WorldUpdateSpeed(CurrentRoom);
    Call(kGameSetSpeed, self, {1000, 0});
    for (int32_t i = 0; i < g_BuiltinTable.count; ++i) {
        const char* name = g_BuiltinTable.entries[i].name;
        if (std::strncmp(name, "physics_", 8) != 0) continue;
        ++a.physicsNames;
        bool seen = false;
        for (const std::string& n : a.names) seen = seen || n == name;
        if (!seen) a.names.push_back(name);
    }
    a.distinctPhysicsNames = static_cast<int32_t>(a.names.size());
    rungame::EndGame(0);
}

TEST_F(PhysicsWiring, TheRunnerAnswersThePhysicsModuleWhileAGameRuns) {
    g_answers = Answers{};
    AddObject("o_parent");
    ObjectDesc& child = AddObject("o_child", {{kEventCreate, 0, AskTheRunner}});
    child.parent = ResourceRef("o_parent");
    RoomDesc& room = AddRoom("r_plain");
    room.speed = 20;
    Place(room, "o_child", 10, 10);

    ASSERT_EQ(Run(), 0) << output;
    const Answers& a = g_answers;
    EXPECT_TRUE(a.installed);
    EXPECT_NE(a.first, nullptr);
    EXPECT_EQ(a.first, a.expectedFirst);
    // Layered games give a new world the game's speed, not the room's (20).
    EXPECT_EQ(a.speed, 1000);
    EXPECT_EQ(a.speedAfterSet, 45);
    EXPECT_EQ(a.hugeSpeed, 20);  // the room's speed: no integer holds 1e30
    // Shut-down took the runner's services away again.
    EXPECT_NE(&PhysicsServices_Runner(), &Runner_PhysicsServices());
}

// Games without layers give a new world the room's speed.
TEST_F(PhysicsWiring, AGameWithoutLayersGivesAWorldTheRoomSpeed) {
    g_answers = Answers{};
    desc.header.majorVersion = 1;
    AddObject("o_parent");
    ObjectDesc& child = AddObject("o_child", {{kEventCreate, 0, AskTheRunner}});
    child.parent = ResourceRef("o_parent");
    RoomDesc& room = AddRoom("r_plain");
    room.speed = 20;
    Place(room, "o_child", 10, 10);

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_TRUE(g_answers.installed);
    EXPECT_EQ(g_answers.speed, 20);
}

TEST_F(PhysicsWiring, StartUpRegistersEveryPhysicsName) {
    g_answers = Answers{};
    AddObject("o_parent");
    ObjectDesc& child = AddObject("o_child", {{kEventCreate, 0, AskTheRunner}});
    child.parent = ResourceRef("o_parent");
    Place(AddRoom("r_plain"), "o_child", 10, 10);

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_answers.physicsNames, kPhysicsBuiltinCount);
    EXPECT_EQ(g_answers.distinctPhysicsNames, kPhysicsBuiltinCount);
    EXPECT_NE(debugLog.find("Physics.."), std::string::npos) << debugLog;
}

// ---------------------------------------------------------------------------
// Writer-made physics rooms.

// A dynamic box dropped onto a static floor: its collision events run with
// contact points and the floor as other, and it comes to rest on the floor.
// A child that inherits the event lands too (it shares the parent's
// category); a box of an object without collision events falls through.
struct Fall {
    int32_t steps = 0;
    int32_t collisions = 0, childCollisions = 0;
    bool otherIsFloor = true;
    double maxPoints = 0;
    float startY = NAN, firstStepY = NAN, endY = NAN, childEndY = NAN, ghostEndY = NAN;
    bool hadWorld = false;
};
Fall g_fall;

void FallStep(CInstance* self, CInstance*) {
    Fall& f = g_fall;
    if (f.steps == 0) {
        f.startY = self->y;
        f.hadWorld = CurrentRoom && CurrentRoom->physicsWorld;
    }
    if (f.steps == 2) f.firstStepY = self->y;
    if (++f.steps == 400) {
        f.endY = self->y;
        rungame::EndGame(0);
    }
}
void ChildStep(CInstance* self, CInstance*) { g_fall.childEndY = self->y; }
void GhostStep(CInstance* self, CInstance*) { g_fall.ghostEndY = self->y; }
void FallCollision(CInstance* self, CInstance* other) {
    Fall& f = g_fall;
    if (self->objectIndex == 2) {
        ++f.collisions;
    } else {
        ++f.childCollisions;
    }
    f.otherIsFloor = f.otherIsFloor && other && other->objectIndex == 0;
    f.maxPoints = std::max(f.maxPoints, rungame::ReadBuiltIn(self, "phy_collision_points"));
}

TEST_F(PhysicsWiring, ADynamicBoxFallsOntoAStaticFloorAndCollides) {
    g_fall = Fall{};
    ObjectDesc& floor = MakePhysical(AddObject("o_floor"), true, 0.0f);  // object 0
    floor.shapePoints = {{0, 0}, {320, 0}, {320, 16}, {0, 16}};
    MakePhysical(AddObject("o_ghost", {{kEventStep, 0, GhostStep}}), true, 0.5f);  // object 1
    ObjectDesc& box = MakePhysical(AddObject("o_box", {{kEventStep, 0, FallStep}}), true, 0.5f);  // object 2
    OnCollision(box, "o_floor", FallCollision);
    ObjectDesc& child = MakePhysical(AddObject("o_child", {{kEventStep, 0, ChildStep}}), true, 0.5f);
    child.parent = ResourceRef("o_box");
    RoomDesc& room = AddPhysicsRoom("r_fall");
    Place(room, "o_floor", 0, 200);
    Place(room, "o_box", 100, 100);
    Place(room, "o_child", 150, 100);
    Place(room, "o_ghost", 200, 100);

    ASSERT_EQ(Run(), 0) << output;
    const Fall& f = g_fall;
    EXPECT_TRUE(f.hadWorld);
    EXPECT_EQ(f.steps, 400);
    EXPECT_FLOAT_EQ(f.startY, 100.0f);
    EXPECT_GT(f.firstStepY, f.startY);  // gravity pulls it down from the first frames
    EXPECT_GT(f.collisions, 0);
    EXPECT_GT(f.childCollisions, 0);
    EXPECT_TRUE(f.otherIsFloor);
    EXPECT_GT(f.maxPoints, 0.0);
    // Both rest with their bottoms on the floor's top (200), give or take the
    // library's contact slop.
    EXPECT_NEAR(f.endY, 184.0f, 1.0f);
    EXPECT_NEAR(f.childEndY, 184.0f, 1.0f);
    EXPECT_GT(f.ghostEndY, 216.0f);
}

// A game speed of 62.5 frames a second: the world's update speed is the
// whole 62, and each frame steps it at that whole rate, so a body covers
// exactly one step's worth, 1/62 s of its velocity, a frame.
struct Drift {
    int32_t steps = 0;
    std::vector<float> xs;
    float rate = 0;
};
Drift g_drift;

void DriftStep(CInstance* self, CInstance*) {
    Drift& d = g_drift;
    if (d.steps == 0) {
        rungame::WriteBuiltIn(self, "phy_linear_velocity_x", 620);  // pixels a second
        d.rate = static_cast<float>(Runner_PhysicsRate(CurrentRoom));
    }
    d.xs.push_back(self->x);
    if (++d.steps == 4) rungame::EndGame(0);
}

TEST_F(PhysicsWiring, AFractionalGameSpeedStepsTheWorldAtItsWholeRate) {
    g_drift = Drift{};
    desc.header.gameSpeed = 62.5f;
    MakePhysical(AddObject("o_drift", {{kEventStep, 0, DriftStep}}), true, 0.5f);
    Place(AddPhysicsRoom("r_drift", 0.0f), "o_drift", 100, 100);

    ASSERT_EQ(Run(), 0) << output;
    const Drift& d = g_drift;
    ASSERT_EQ(d.xs.size(), 4u);
    EXPECT_EQ(d.rate, 62.0f);
    // Frames 2 to 4 each see one more frame of motion: 620 / 62 pixels.
    for (size_t i = 2; i < d.xs.size(); ++i) EXPECT_NEAR(d.xs[i] - d.xs[i - 1], 10.0f, 0.01f) << i;
}

// Over an object's placed instances, binding and removing go in the
// object's list order (placing order) and the last instance answers: the
// first crate, bound once by id, gets its second fixture (1) when the object
// is bound, the second crate its first (0); fixture 1 then goes from the
// first crate only, and the second crate answers 0.
struct Crates {
    double byId = -9, byObject = -9, removeSecondFixture = -9, removeFirstFixture = -9;
    int32_t firstFixtures = -1, secondFixtures = -1, afterRemoveFirst = -1, afterRemoveSecond = -1;
};
Crates g_crates;
std::vector<CInstance*> g_crateInstances;

int32_t FixtureCount(const CInstance* instance) {
    return instance->physicsObject ? instance->physicsObject->FixtureCount() : 0;
}

void CrateCreate(CInstance* self, CInstance*) { g_crateInstances.push_back(self); }

void BindCrates(CInstance* self, CInstance*) {
    Crates& c = g_crates;
    if (g_crateInstances.size() != 2) {
        rungame::EndGame(7);
        return;
    }
    const int32_t crate = g_crateInstances[0]->objectIndex;
    const double fixture = Call(kFixtureCreate, self, {});
    Call(kFixtureBox, self, {fixture, 4, 4});
    Call(kFixtureDensity, self, {fixture, 1});
    c.byId = Call(kFixtureBindExt, self, {fixture, g_crateInstances[0]->id, 0, 0});
    c.byObject = Call(kFixtureBindExt, self, {fixture, crate, 0, 0});
    c.firstFixtures = FixtureCount(g_crateInstances[0]);
    c.secondFixtures = FixtureCount(g_crateInstances[1]);
    c.removeSecondFixture = Call(kRemoveFixture, self, {crate, 1});
    c.afterRemoveFirst = FixtureCount(g_crateInstances[0]);
    c.afterRemoveSecond = FixtureCount(g_crateInstances[1]);
    c.removeFirstFixture = Call(kRemoveFixture, self, {crate, 0});
    rungame::EndGame(0);
}

TEST_F(PhysicsWiring, OverAnObjectBindAndRemoveGoInListOrderAndTheLastInstanceAnswers) {
    g_crates = Crates{};
    g_crateInstances.clear();
    AddObject("o_crate", {{kEventCreate, 0, CrateCreate}});
    AddObject("o_binder", {{kEventStep, 0, BindCrates}});
    RoomDesc& room = AddPhysicsRoom("r_crates", 0.0f);
    Place(room, "o_crate", 40, 40);
    Place(room, "o_crate", 120, 40);
    Place(room, "o_binder", 0, 0);

    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_crateInstances.size(), 2u);
    const Crates& c = g_crates;
    EXPECT_EQ(c.byId, 0.0);
    EXPECT_EQ(c.byObject, 0.0) << "the second crate's first fixture";
    EXPECT_EQ(c.firstFixtures, 2);
    EXPECT_EQ(c.secondFixtures, 1);
    EXPECT_EQ(c.removeSecondFixture, 0.0) << "the second crate has no fixture 1";
    EXPECT_EQ(c.afterRemoveFirst, 1);
    EXPECT_EQ(c.afterRemoveSecond, 1);
    EXPECT_EQ(c.removeFirstFixture, 1.0);
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
}

// A circle centred on its sprite binds with the offset (-8, -8); turned by
// 90 degrees the instance sits at the body's position plus the offset turned
// with it.
struct Turn {
    int32_t steps = 0;
    float x = NAN, y = NAN, angle = NAN;
    double bodyX = NAN, bodyY = NAN;
};
Turn g_turn;

void TurnCreate(CInstance* self, CInstance*) { rungame::WriteBuiltIn(self, "phy_rotation", 90); }
void TurnStep(CInstance* self, CInstance*) {
    if (++g_turn.steps < 3) return;
    g_turn.x = self->x;
    g_turn.y = self->y;
    g_turn.angle = self->image_angle;
    g_turn.bodyX = rungame::ReadBuiltIn(self, "phy_position_x");
    g_turn.bodyY = rungame::ReadBuiltIn(self, "phy_position_y");
    rungame::EndGame(0);
}

TEST_F(PhysicsWiring, AnInstanceFollowsItsBodysRotatedOffset) {
    g_turn = Turn{};
    MakePhysical(AddObject("o_wheel", {{kEventCreate, 0, TurnCreate}, {kEventStep, 0, TurnStep}}), false, 0.0f);
    Place(AddPhysicsRoom("r_turn"), "o_wheel", 100, 50);

    ASSERT_EQ(Run(), 0) << output;
    const Turn& t = g_turn;
    EXPECT_NEAR(t.angle, -90.0f, 1e-3f);
    // The static body stays on the sprite's centre.
    EXPECT_NEAR(t.bodyX, 108.0, 1e-3);
    EXPECT_NEAR(t.bodyY, 58.0, 1e-3);
    // a = pi/2: (-8, -8) turns to (8, -8).
    EXPECT_NEAR(t.x, t.bodyX + 8.0, 1e-3);
    EXPECT_NEAR(t.y, t.bodyY - 8.0, 1e-3);
}

// A persistent room left for another physics room keeps its world parked:
// its falling box is where it was when the room comes back, and moves on
// from there.
struct Parked {
    int32_t stepsA = 0, stepsB = 0;
    float leaveY = NAN, backY = NAN, nextY = NAN;
    bool otherWorld = false;
};
Parked g_parked;

void ParkedFallerStep(CInstance* self, CInstance*) {
    Parked& p = g_parked;
    ++p.stepsA;
    if (p.stepsA == 30) {
        p.leaveY = self->y;
        Call(kRoomGotoNext, self, {});
    } else if (p.stepsA == 31) {
        p.backY = self->y;
    } else if (p.stepsA == 32) {
        p.nextY = self->y;
        rungame::EndGame(0);
    }
}
void ParkedOtherStep(CInstance* self, CInstance*) {
    Parked& p = g_parked;
    if (++p.stepsB == 1) p.otherWorld = CurrentRoom && CurrentRoom->physicsWorld;
    if (p.stepsB == 50) Call(kRoomGotoPrevious, self, {});
}

TEST_F(PhysicsWiring, AParkedPersistentRoomKeepsItsWorldStill) {
    g_parked = Parked{};
    MakePhysical(AddObject("o_faller", {{kEventStep, 0, ParkedFallerStep}}), true, 0.5f);
    MakePhysical(AddObject("o_other", {{kEventStep, 0, ParkedOtherStep}}), true, 0.5f);
    RoomDesc& a = AddPhysicsRoom("r_a");
    a.persistent = true;
    a.pixelsToMetres = 0.01f;  // 100 pixels a metre: a frame's fall shows
    Place(a, "o_faller", 100, 0);
    RoomDesc& b = AddPhysicsRoom("r_b");
    b.pixelsToMetres = 0.01f;
    Place(b, "o_other", 50, 0);

    ASSERT_EQ(Run(), 0) << output;
    const Parked& p = g_parked;
    EXPECT_EQ(p.stepsB, 50);
    EXPECT_TRUE(p.otherWorld);
    // After 30 frames the box falls about 1.2 pixels a frame; 50 frames more
    // of its own world would have taken it about 110 pixels further.
    EXPECT_GT(p.leaveY, 10.0f);
    EXPECT_NEAR(p.backY, p.leaveY, 5.0f);
    EXPECT_GT(p.nextY, p.backY);
    EXPECT_NEAR(p.nextY, p.backY, 5.0f);
}

// A room keeps its physics gravity as whole numbers, truncated from the
// file's floats, and hands those to its world: (1.7, 9.8) is (1, 9), and
// (-2.5, 0.5) is (-2, 0).
struct RoomGravity {
    int32_t roomX = -99, roomY = -99;
    float worldX = -99, worldY = -99;
};
RoomGravity g_roomGravity;
void NoteRoomGravity(CInstance*, CInstance*) {
    Room* room = CurrentRoom;
    if (!room) return;
    g_roomGravity.roomX = room->gravityX;
    g_roomGravity.roomY = room->gravityY;
    if (room->physicsWorld) {
        g_roomGravity.worldX = room->physicsWorld->Gravity().x;
        g_roomGravity.worldY = room->physicsWorld->Gravity().y;
    }
    rungame::EndGame(0);
}

TEST_F(PhysicsWiring, ARoomsGravityIsTruncatedToWholeNumbers) {
    const struct {
        float x, y;
        int32_t roomX, roomY;
    } cases[] = {{1.7f, 9.8f, 1, 9}, {-2.5f, 0.5f, -2, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.y);
        StartNewGame();
        g_roomGravity = RoomGravity{};
        AddObject("o_probe", {{kEventStep, 0, NoteRoomGravity}});
        RoomDesc& room = AddPhysicsRoom("r_gravity", k.y);
        room.gravityX = k.x;
        Place(room, "o_probe", 10, 10);
        ASSERT_EQ(Run(), 0) << output;
        EXPECT_EQ(g_roomGravity.roomX, k.roomX);
        EXPECT_EQ(g_roomGravity.roomY, k.roomY);
        EXPECT_EQ(g_roomGravity.worldX, float(k.roomX));
        EXPECT_EQ(g_roomGravity.worldY, float(k.roomY));
    }
}

// What the module refuses reaches the game as a non-fatal error in debug
// mode only: the gravity a script asks that is not a number. A room whose
// file gravity is not a number truncates it (to the most negative whole
// number, a finite value the world takes). Debug mode comes from options.ini, since -debug
// after the game's file counts for nothing.
void BadGravityCreate(CInstance* self, CInstance*) { Call(kWorldGravity, self, {std::nan(""), 0}); }

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(PhysicsWiring, DebugModeReportsARefusedValue) {
    const char* kRefused = "physics world gravity must be finite";
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "Debug=1" : "plain");
        StartNewGame();  // with this fixture's sprite and bound names
        if (debug) WriteGameFile("options.ini", "[DEFAULT]\nDebug=1\n");
        g_turn = Turn{};
        MakePhysical(AddObject("o_wheel", {{kEventCreate, 0, TurnCreate}, {kEventStep, 0, TurnStep}}), false, 0.0f);
        AddObject("o_script", {{kEventCreate, 0, BadGravityCreate}});
        RoomDesc& room = AddPhysicsRoom("r_nan");
        room.gravityY = std::nanf("");
        Place(room, "o_wheel", 100, 50);
        Place(room, "o_script", 0, 0);
        // Non-fatal: the game runs its frames and ends normally.
        EXPECT_EQ(Run(), 0) << output;
        EXPECT_EQ(Occurrences(output, kRefused), debug ? 1u : 0u) << output;
        EXPECT_EQ(g_turn.steps, 3);
    }
}

// A dynamic box of half size 1e18 pixels has no finite mass: the bind gives
// -1 and the instance keeps its place, and debug mode says why.
struct HugeBox {
    double bound = -2;
    int32_t steps = 0;
    float x = NAN, y = NAN;
};
HugeBox g_huge;

void HugeBoxCreate(CInstance* self, CInstance*) {
    const double fixture = Call(kFixtureCreate, self, {});
    Call(kFixtureBox, self, {fixture, 1e18, 1e18});
    Call(kFixtureDensity, self, {fixture, 1});
    g_huge.bound = Call(kFixtureBind, self, {fixture, -1});
}
void HugeBoxStep(CInstance* self, CInstance*) {
    if (++g_huge.steps < 3) return;
    g_huge.x = self->x;
    g_huge.y = self->y;
    rungame::EndGame(0);
}

TEST_F(PhysicsWiring, ABoxTooLargeForAFiniteMassIsNotBound) {
    const char* kRefused = "physics: that fixture's mass is not finite";
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "Debug=1" : "plain");
        StartNewGame();
        WriteGameFile("options.ini", debug ? "[DEFAULT]\nDebug=1\n" : "[DEFAULT]\nDebug=0\n");
        g_huge = HugeBox{};
        AddObject("o_huge", {{kEventCreate, 0, HugeBoxCreate}, {kEventStep, 0, HugeBoxStep}});
        Place(AddPhysicsRoom("r_huge"), "o_huge", 100, 50);
        EXPECT_EQ(Run(), 0) << output;
        EXPECT_EQ(g_huge.bound, -1.0);
        EXPECT_EQ(g_huge.steps, 3);
        EXPECT_FLOAT_EQ(g_huge.x, 100.0f);
        EXPECT_FLOAT_EQ(g_huge.y, 50.0f);
        EXPECT_EQ(Occurrences(output, kRefused), debug ? 1u : 0u) << output;
    }
}

// A restart shuts physics down and starts it again: the room gets a new
// world whose box falls anew, and the names are registered once, not twice.
struct Restart {
    int32_t creates = 0;
    int32_t steps = 0;
    bool secondWorld = false;
    float secondStartY = NAN, secondY = NAN;
    int32_t physicsNames = 0;
};
Restart g_restart;

void RestartCreate(CInstance*, CInstance*) { ++g_restart.creates; }
void RestartStep(CInstance* self, CInstance*) {
    Restart& r = g_restart;
    ++r.steps;
    if (r.creates == 1) {
        if (r.steps == 20) Call(kGameRestart, self, {});
        return;
    }
    if (r.steps == 21) {
        r.secondWorld = CurrentRoom && CurrentRoom->physicsWorld;
        r.secondStartY = self->y;
    } else if (r.steps == 60) {
        r.secondY = self->y;
        for (int32_t i = 0; i < g_BuiltinTable.count; ++i)
            if (std::strncmp(g_BuiltinTable.entries[i].name, "physics_", 8) == 0) ++r.physicsNames;
        rungame::EndGame(0);
    }
}

TEST_F(PhysicsWiring, ARestartedGameGetsAFreshWorld) {
    g_restart = Restart{};
    MakePhysical(AddObject("o_box", {{kEventCreate, 0, RestartCreate}, {kEventStep, 0, RestartStep}}), true, 0.5f);
    Place(AddPhysicsRoom("r_restart"), "o_box", 100, 20);

    ASSERT_EQ(Run(), 0) << output;
    const Restart& r = g_restart;
    EXPECT_EQ(r.creates, 2);
    EXPECT_TRUE(r.secondWorld);
    EXPECT_FLOAT_EQ(r.secondStartY, 20.0f);  // placed again, not where the first game left it
    EXPECT_GT(r.secondY, r.secondStartY);
    EXPECT_EQ(r.physicsNames, kPhysicsBuiltinCount);
}

// The world's step is a section of the profile, inside the motion pass.
TEST_F(PhysicsWiring, TheProfileRecordsTheWorldStep) {
    g_turn = Turn{};
    MakePhysical(AddObject("o_wheel", {{kEventCreate, 0, TurnCreate}, {kEventStep, 0, TurnStep}}), false, 0.0f);
    Place(AddPhysicsRoom("r_profile"), "o_wheel", 100, 50);
    desc.header.debugByte = 0;  // a game run for debugging keeps a profile
    const std::string dump = dir_ + "/profile.txt";

    ASSERT_EQ(Run({"-profiledump", dump}), 0) << output;
    EXPECT_EQ(g_turn.steps, 3);
    const std::string profile = e2e::ReadFile(dump);
    const size_t motion = profile.find("[HandleInstanceMovement]");
    const size_t step = profile.find("[PhysicsWorldUpdate]");
    ASSERT_NE(motion, std::string::npos) << profile;
    ASSERT_NE(step, std::string::npos) << profile;
    EXPECT_LT(motion, step);
}

}  // namespace wiring_physics
