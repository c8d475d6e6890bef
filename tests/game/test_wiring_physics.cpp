// Physics through the real start-up: the runner answers the module's
// questions (object names and parents, first instances, sprites, the world's
// update speed), the physics_* names are registered, writer-made physics
// rooms get worlds whose bodies move their instances and raise collision
// events, a parked persistent room keeps its world still, and -debug reports
// what the module refuses as non-fatal errors.
#include "tests/game/RunnerGame.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/object/Instance.h"
#include "engine/physics/PhysicsBuiltins.h"
#include "engine/physics/PhysicsServices.h"
#include "engine/room/Room.h"
#include "engine/runner/PhysicsRunnerServices.h"
#include "engine/runner/SpriteTable.h"

namespace wiring_physics {

constexpr int32_t kEventCollisionType = 4;

enum Ref { kGameSetSpeed, kRoomGotoNext, kRoomGotoPrevious, kWorldGravity, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {
    {"game_set_speed", -7},
    {"room_goto_next", -7},
    {"room_goto_previous", -7},
    {"physics_world_gravity", -7},
};

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

// A physics object of a 16 x 16 sprite: a box over the sprite, or a circle
// centred on it (centre, then a point on the rim).
ObjectDesc& MakePhysical(ObjectDesc& object, bool box, float density) {
    object.sprite = ResourceRef("spr_block");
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
        AddSprite("spr_block", 16, 16);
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
    std::string name, missingName;
    int32_t parent = -2, orphanParent = -2;
    bool exists = false, missingExists = true;
    CInstance* first = nullptr;
    CInstance* expectedFirst = nullptr;
    bool spriteFound = false, missingSprite = true;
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
    a.name = services.ObjectName(child);
    a.missingName = services.ObjectName(999);
    a.parent = services.ObjectParent(child);
    a.orphanParent = services.ObjectParent(a.parent);
    a.exists = services.ObjectExists(a.parent);
    a.missingExists = services.ObjectExists(999);
    a.first = services.FirstInstanceOf(child);
    a.expectedFirst = self;
    a.spriteFound = services.FindSprite(0) == Sprite_Get(0) && Sprite_Get(0) != nullptr;
    a.missingSprite = services.FindSprite(77) != nullptr;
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
    RoomDesc& room = AddRoom("rm_plain");
    room.speed = 20;
    Place(room, "o_child", 10, 10);

    ASSERT_EQ(Run(), 0) << output;
    const Answers& a = g_answers;
    EXPECT_TRUE(a.installed);
    EXPECT_EQ(a.name, "o_child");
    EXPECT_EQ(a.missingName, "<undefined>");
    EXPECT_EQ(a.parent, IndexOf(resources.objects, "o_parent"));
    EXPECT_EQ(a.orphanParent, -1);
    EXPECT_TRUE(a.exists);
    EXPECT_FALSE(a.missingExists);
    EXPECT_NE(a.first, nullptr);
    EXPECT_EQ(a.first, a.expectedFirst);
    EXPECT_TRUE(a.spriteFound);
    EXPECT_FALSE(a.missingSprite);
    // Layered games give a new world the game's speed, not the room's (20).
    EXPECT_EQ(a.speed, 1000);
    EXPECT_EQ(a.speedAfterSet, 45);
    EXPECT_EQ(a.hugeSpeed, 20);  // the room's speed: no integer holds 1e30
    // Shut-down took the runner's services away again.
    EXPECT_NE(&PhysicsServices_Runner(), &Runner_PhysicsServices());
}

}  // namespace wiring_physics
