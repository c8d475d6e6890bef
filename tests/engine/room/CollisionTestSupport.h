// Shared set-up for the spatial index, collision pass, query and motion
// tests: a small table of real object definitions (parents, flags, events;
// their instances join the object module's lists), box sprites, an event
// recorder and a room with helpers that make instances the way the room code
// does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/code/VariableNames.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/ScriptObject.h"
#include "engine/object/SpriteMaskInterface.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/RoomEvents.h"
#include "engine/room/SpatialIndex.h"
#include "tests/engine/object/TableObjects.h"

namespace colltest {

// The fixture's object table: real definitions under their indices, each as
// the data file leaves one unless a test changes it (visible, collisions on,
// not solid).
struct TestObjects {
    // The collision code's bits of a definition's flags.
    static constexpr uint32_t kCollisionFlags = kObjectCollisionEvents | kObjectCollisionsEnabled | kObjectIndexed;

    // A definition drawn with the sprite, under its parent (-1: none), which
    // must be in the table already.
    static ObjectDef& Add(int32_t index, int32_t parent = -1, int32_t sprite = -1) {
        ObjectDef& definition = TableObjects::Add(index, parent);
        definition.spriteIndex = sprite;
        return definition;
    }
    static ObjectDef* Get(int32_t index) { return Object_Get(index); }
    // An event the object defines; its descendants inherit it.
    static void Event(int32_t index, int32_t type, int32_t subtype) { TableObjects::AddEvent(*Get(index), type, subtype); }
    // Replaces the collision code's bits of the flags, keeping the others.
    static void SetCollisionFlags(ObjectDef& definition, uint32_t flags) {
        definition.flags = (definition.flags & ~kCollisionFlags) | (flags & kCollisionFlags);
    }
};

// Box sprites; a precise sprite without built masks counts every pixel of its
// frame as solid, so the pair test behaves as a box test through the
// per-pixel path.
class FakeSprites : public MaskedSprites {
public:
    std::map<int32_t, SpriteShape> shapes;

    void Add(int32_t index, int32_t w, int32_t h, int32_t xOrigin = 0, int32_t yOrigin = 0, int32_t frames = 1,
             bool precise = false) {
        SpriteShape s;
        s.frameCount = frames;
        s.width = w;
        s.height = h;
        s.bbox = {0, 0, w - 1, h - 1};
        s.xOrigin = xOrigin;
        s.yOrigin = yOrigin;
        s.precise = precise;
        shapes[index] = s;
    }
    const SpriteShape* Find(int32_t index) override {
        auto it = shapes.find(index);
        return it == shapes.end() ? nullptr : &it->second;
    }
    bool FrameMask(int32_t, int32_t, SpriteFrameMask&) override { return false; }
};

// Box sprites with skeletons: a skeleton sprite's instance gets a skeleton
// whose box is the instance's whole position widened by `margin` each way.
class SkeletonSprites final : public FakeSprites {
public:
    explicit SkeletonSprites(int32_t margin) : m_margin(margin) {}
    CSkeletonAnimation* CreateSkeleton(int32_t) override { return reinterpret_cast<CSkeletonAnimation*>(&m_token); }
    bool SkeletonBoundingBox(CSkeletonAnimation*, CInstance*, const SpritePlacement& at, InstanceBBox& out) override {
        out = {int32_t(at.x) - m_margin, int32_t(at.y) - m_margin, int32_t(at.x) + m_margin, int32_t(at.y) + m_margin};
        return true;
    }

private:
    int32_t m_margin;
    int m_token = 0;
};

struct EventCall {
    CInstance* self;
    CInstance* other;
    int32_t type;
    int32_t subtype;
};

class RecordingEvents final : public RoomEventDispatcher {
public:
    std::vector<EventCall> calls;
    std::function<void(const EventCall&)> onPerform;

    void Perform(CInstance* self, CInstance* other, int32_t type, int32_t subtype) override {
        calls.push_back({self, other, type, subtype});
        if (onPerform) onPerform(calls.back());
    }
    bool HasEvent(CInstance*, int32_t, int32_t) override { return true; }
    int CountFor(const CInstance* self, int32_t type) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const EventCall& c) {
            return c.self == self && c.type == type;
        }));
    }
};

// Sprite indices of the fixture.
constexpr int32_t kSprite16 = 0;       // 16 x 16, origin (0, 0)
constexpr int32_t kSprite8 = 1;        // 8 x 8, origin (0, 0)
constexpr int32_t kSpriteAnimated = 2;  // 16 x 16 precise, 4 frames
constexpr int32_t kSpriteWide = 3;      // 32 x 8

class CollisionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Variable_InitTables(0, 0);
        Object_SetInstanceVariableCount(0);
        m_liveAtStart = GC_LiveCount();
        FastCollision = true;
        FastCollisionCompatibility = false;
        SpatialIndex_AllIndexed = false;
        InstancePassCounter = 0;
        TableObjects::Begin();
        m_oldSprites = Instance_SetSprites(&sprites);
        m_oldEvents = RoomEvents_SetDispatcher(&events);
        sprites.Add(kSprite16, 16, 16);
        sprites.Add(kSprite8, 8, 8);
        sprites.Add(kSpriteAnimated, 16, 16, 0, 0, 4, true);
        sprites.Add(kSpriteWide, 32, 8);
        room.width = 640;
        room.height = 480;
        CurrentRoom = &room;
        SpatialIndex_Reset();
    }

    void TearDown() override {
        for (CInstance* i : m_made) {
            if (room.activeInstances.Contains(i)) room.activeInstances.Remove(i);
            if (InstanceHash::Find(i->id) == i) InstanceHash::Remove(i->id);
            delete i;
        }
        m_made.clear();
        EXPECT_EQ(SpatialIndex_Tree() ? SpatialIndex_Tree()->Count() : 0, 0) << "the tree outlived its instances";
        SpatialIndex_Shutdown();
        DeferredLists_Free();
        CurrentRoom = nullptr;
        TableObjects::Free();
        Instance_SetSprites(m_oldSprites);
        RoomEvents_SetDispatcher(m_oldEvents);
        FastCollision = false;
        SpatialIndex_AllIndexed = false;
        EXPECT_EQ(GC_LiveCount(), m_liveAtStart);
    }

    // An instance made and linked as the room code does: active list, id
    // hash, spatial index. The object's sprite is used unless one is given.
    CInstance* Make(int32_t objectIndex, float x, float y, int32_t sprite = -2) {
        auto* i = new CInstance(x, y, m_nextId++, objectIndex, true);
        if (sprite != -2) i->SetSprite(sprite);
        m_made.push_back(i);
        room.activeInstances.InsertByDepth(i);
        InstanceHash::Insert(i->id, i);
        SpatialIndex_AddInstance(i);
        return i;
    }

    // Removes and deletes an instance as the purge does.
    void Delete(CInstance* i) {
        room.activeInstances.Remove(i);
        InstanceHash::Remove(i->id);
        m_made.erase(std::remove(m_made.begin(), m_made.end(), i), m_made.end());
        delete i;
    }

    // Moves an instance the way the frame's motion does.
    static void Move(CInstance* i, float x, float y) {
        i->xprevious = i->x;
        i->yprevious = i->y;
        i->SetPosition(x, y);
    }

    // Collision events run on self with other as the other instance.
    int EventsOn(const CInstance* self, const CInstance* other) const {
        int n = 0;
        for (const EventCall& c : events.calls)
            if (c.self == self && c.other == other && c.type == kEventCollision) ++n;
        return n;
    }

    bool InTree(const CInstance* i) const {
        struct Seek {
            const CInstance* wanted;
            bool found;
        } seek{i, false};
        if (const InstanceRTree* tree = SpatialIndex_Tree())
            tree->ForEach([](CInstance* d, void* c) {
                auto* s = static_cast<Seek*>(c);
                if (d == s->wanted) s->found = true;
            }, &seek);
        return seek.found;
    }

    TestObjects objects;
    FakeSprites sprites;
    RecordingEvents events;
    Room room;
    std::vector<CInstance*> m_made;
    int32_t m_nextId = kFirstInstanceId;
    int32_t m_liveAtStart = 0;

private:
    InstanceSprites* m_oldSprites = nullptr;
    RoomEventDispatcher* m_oldEvents = nullptr;
};

}  // namespace colltest
