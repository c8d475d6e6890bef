// Shared set-up of the physics tests: a fake runner (records the events it is
// asked to run), objects put into the real object table (names and parents,
// which physics reads there) with the collision events that make the
// collision pairs, a current room whose world is made and freed through the
// physics seams, and MakeBody to give an instance a body through
// PhysicsWorld::CreateBody.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/physics/PhysicsFixture.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsObject.h"
#include "engine/physics/PhysicsServices.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/room/EventObjectLists.h"
#include "engine/room/Room.h"
#include "engine/room/SpatialIndex.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/object/TableObjects.h"

namespace physicstest {

// ---------------------------------------------------------------------------
// Objects: real definitions in the object table (emptied at set-up, counting
// kObjectCount indices, freed at tear-down), named "o_<index>" unless named,
// all using physics so their collision events make the pair table the
// world's categories read. Their instances join the object module's lists.

class PhysicsObjects {
public:
    static constexpr int32_t kObjectCount = 256;

    void Begin() { TableObjects::Begin(kObjectCount); }
    ObjectDef& Add(int32_t index, const std::string& name = "", int32_t parent = -1) {
        ObjectDef& definition =
            TableObjects::Add(index, parent, (name.empty() ? "o_" + std::to_string(index) : name).c_str());
        definition.usesPhysics = true;
        return definition;
    }
    ObjectDef* Get(int32_t index) { return Object_Get(index); }
    // A collision event of `a` with `b` (objects made when missing).
    void Collide(int32_t a, int32_t b) {
        if (!Get(a)) Add(a);
        if (!Get(b)) Add(b);
        TableObjects::AddEvent(*Get(a), kEventCollision, b);
    }
    // The pair table the world's categories read.
    void BuildPairs() { ObjectLists_BuildCollisionPairs(); }
};

// ---------------------------------------------------------------------------
// The runner as physics sees it.

struct PhysicsEventCall {
    int32_t self;
    int32_t other;
    int32_t type;
    int32_t subtype;
    bool operator==(const PhysicsEventCall& o) const {
        return self == o.self && other == o.other && type == o.type && subtype == o.subtype;
    }
};
inline std::ostream& operator<<(std::ostream& os, const PhysicsEventCall& c) {
    return os << "{" << c.self << ", " << c.other << ", " << c.type << ", " << c.subtype << "}";
}

class FakeRunner final : public PhysicsRunnerServices {
public:
    std::vector<PhysicsEventCall> events;
    // Runs inside every event, after it is recorded.
    std::function<void(CInstance* self, CInstance* other, int32_t type, int32_t subtype)> onEvent;
    int32_t updateSpeed = 60;
    int32_t profilerPushes = 0;
    int32_t profilerPops = 0;
    std::string context;

    void PerformEvent(CInstance* self, CInstance* other, int32_t type, int32_t subtype) override {
        events.push_back(PhysicsEventCall{self ? self->id : -1, other ? other->id : -1, type, subtype});
        if (onEvent) onEvent(self, other, type, subtype);
    }
    int32_t WorldUpdateSpeed(const Room*) override { return updateSpeed; }
    void ProfilerPush(int32_t, int32_t) override { ++profilerPushes; }
    void ProfilerPop() override { ++profilerPops; }
    void SetMessageContext(const char* text) override { context = text ? text : ""; }

    // The events of one type (and subtype when given).
    std::vector<PhysicsEventCall> Of(int32_t type, int32_t subtype = -1) const {
        std::vector<PhysicsEventCall> out;
        for (const PhysicsEventCall& c : events)
            if (c.type == type && (subtype < 0 || c.subtype == subtype)) out.push_back(c);
        return out;
    }
};

// Room services whose world members go through the physics seams, so
// Room_Destroy frees the world as the runner's services would.
class PhysicsRoomServices final : public RoomServices {
public:
    PhysicsWorld* CreatePhysicsWorld(float pixelsToMetres, int32_t framesPerSecond) override {
        return PhysicsRoom_CreateWorld(pixelsToMetres, framesPerSecond);
    }
    void SetPhysicsGravity(PhysicsWorld* world, float gravityX, float gravityY) override {
        PhysicsRoom_SetGravity(world, gravityX, gravityY);
    }
    PhysicsWorld* CopyPhysicsWorld(const PhysicsWorld* source) override { return PhysicsRoom_CopyWorld(source); }
    void DestroyPhysicsWorld(PhysicsWorld* world) override { PhysicsRoom_DestroyWorld(world); }
};

// ---------------------------------------------------------------------------
// Bodies

// A shape in metres: a box of half extents (a, b) or a circle of radius a.
struct BodyShape {
    enum Kind { kBox, kCircle } kind = kBox;
    float a = 1.0f;
    float b = 1.0f;
    float density = 1.0f;  // 0 makes a static body
    bool kinematic = false;
    bool sensor = false;
    int16_t group = 0;
};
inline BodyShape Box(float halfWidth, float halfHeight, float density = 1.0f) {
    return BodyShape{BodyShape::kBox, halfWidth, halfHeight, density};
}
inline BodyShape Circle(float radius, float density = 1.0f) {
    return BodyShape{BodyShape::kCircle, radius, radius, density};
}

// Binds the shape to `instance` in `world` at the pixel offset; the fixture
// id, or -1 as CreateBody gives it. The definition is deleted afterwards
// (the bind copies it).
inline int32_t BindShape(PhysicsWorld* world, CInstance* instance, const BodyShape& shape, float offsetX = 0.0f,
                         float offsetY = 0.0f) {
    PhysicsFixture* definition = PhysicsFixture_Create();
    if (!definition) return -1;
    if (shape.kind == BodyShape::kCircle)
        definition->SetCircleShape(shape.a);
    else
        definition->SetBoxShape(shape.a, shape.b);
    definition->SetDensity(shape.density);
    if (shape.kinematic) definition->SetKinematic();
    definition->SetSensor(shape.sensor);
    definition->SetCollisionGroup(shape.group);
    const int32_t id = world->CreateBody(definition, instance, offsetX, offsetY);
    PhysicsFixture_Delete(definition->Id());
    return id;
}

// A new instance of `objectIndex` at (x, y) pixels (joined to its object's
// list) with the shape bound in `world`. The caller deletes the instance.
inline CInstance* MakeBody(PhysicsWorld* world, float x, float y, const BodyShape& shape, int32_t objectIndex = 0,
                           float offsetX = 0.0f, float offsetY = 0.0f) {
    CInstance* instance = new CInstance(x, y, Instance_NextId(), objectIndex, true);
    BindShape(world, instance, shape, offsetX, offsetY);
    return instance;
}

// ---------------------------------------------------------------------------
// Fixture: objects and runner installed, the physics seams installed, and a
// current room with a world (scale 0.1 m/px, 60 steps a second).

class PhysicsTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        PhysicsFixture_FreeAll();
        objects.Begin();
        m_oldRunner = PhysicsServices_SetRunner(&runner);
        m_oldRoomServices = Room_SetServices(&roomServices);
        Physics_InstallServices(true);
        InstanceIdCounter = kFirstInstanceId - 1;
        room = Room_Create();
        room->physicsWorld = PhysicsRoom_CreateWorld(0.1f, 60);
        CurrentRoom = room;
    }
    void TearDown() override {
        // Instances first: each deletes its physics object in its own world.
        for (CInstance* instance : owned) delete instance;
        owned.clear();
        if (room) Room_Destroy(room);
        room = nullptr;
        CurrentRoom = nullptr;
        Physics_InstallServices(false);
        ObjectLists_Free();
        Room_SetServices(m_oldRoomServices);
        PhysicsServices_SetRunner(m_oldRunner);
        PhysicsJoint_FreeAll();
        PhysicsFixture_FreeAll();
        TableObjects::Free();
        QuietErrorsTest::TearDown();
    }

    PhysicsWorld* World() { return room->physicsWorld; }
    // MakeBody in the current room's world; the instance is deleted at tear-down.
    CInstance* Body(float x, float y, const BodyShape& shape, int32_t objectIndex = 0, float offsetX = 0.0f,
                    float offsetY = 0.0f) {
        return Own(MakeBody(World(), x, y, shape, objectIndex, offsetX, offsetY));
    }
    CInstance* Own(CInstance* instance) {
        owned.push_back(instance);
        return instance;
    }
    // Deletes an owned instance early (its physics object goes with it).
    void Delete(CInstance* instance) {
        owned.erase(std::remove(owned.begin(), owned.end(), instance), owned.end());
        delete instance;
    }
    // Runs the current room's world for `frames` frames at `fps`.
    void Frames(int32_t frames, float fps = 60.0f) {
        for (int32_t i = 0; i < frames; ++i) World()->Step(room, fps, false);
    }

    PhysicsObjects objects;
    FakeRunner runner;
    PhysicsRoomServices roomServices;
    Room* room = nullptr;
    std::vector<CInstance*> owned;

private:
    PhysicsRunnerServices* m_oldRunner = nullptr;
    RoomServices* m_oldRoomServices = nullptr;
};

}  // namespace physicstest
