// Shared set-up for the spatial index, collision pass, query and motion
// tests: a small object table (parents, flags, events, instance lists), box
// sprites, an event recorder and a room with helpers that make instances the
// way the room code does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/VariableNames.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/ScriptObject.h"
#include "engine/object/SpriteMaskInterface.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/RoomEvents.h"
#include "engine/room/SpatialIndex.h"

namespace colltest {

struct FakeObject {
    int32_t index = 0;
    int32_t parent = -1;
    uint32_t flags = kObjectCollisionsEnabled;  // collision-side flags (0x8, 0x10, 0x20)
    bool solid = false;
    bool physics = false;
    int32_t sprite = -1;
    std::set<std::pair<int32_t, int32_t>> events;  // own (type, subtype)
    std::vector<CInstance*> own;
    std::vector<CInstance*> withDescendants;
};

// The object table as both the instance code and the collision code see it.
class FakeObjects final : public InstanceObjects, public CollisionObjects {
public:
    std::map<int32_t, std::unique_ptr<FakeObject>> objects;
    int32_t count = 0;  // object indices 0..count-1

    FakeObject& Add(int32_t index, int32_t parent = -1, int32_t sprite = -1) {
        auto& slot = objects[index];
        slot = std::make_unique<FakeObject>();
        slot->index = index;
        slot->parent = parent;
        slot->sprite = sprite;
        count = std::max(count, index + 1);
        return *slot;
    }
    FakeObject* Get(int32_t index) {
        auto it = objects.find(index);
        return it == objects.end() ? nullptr : it->second.get();
    }
    static FakeObject* Of(const ObjectDef* d) { return reinterpret_cast<FakeObject*>(const_cast<ObjectDef*>(d)); }
    static ObjectDef* Def(FakeObject* o) { return reinterpret_cast<ObjectDef*>(o); }

    // --- InstanceObjects
    ObjectDef* Find(int32_t index) override {
        FakeObject* o = Get(index);
        return o ? Def(o) : nullptr;
    }
    void Describe(const ObjectDef* d, InstanceObjectInfo& out) override {
        const FakeObject* o = Of(d);
        out = InstanceObjectInfo{};
        out.spriteIndex = o->sprite;
        out.flags = (o->solid ? kObjectDefSolid : 0) | kObjectDefVisible |
                    (o->flags & (kObjectCollisionEvents | kObjectIndexed));
    }
    void AddInstance(ObjectDef* d, CInstance* instance) override {
        FakeObject* o = Of(d);
        o->own.push_back(instance);
        for (FakeObject* a = o; a; a = a->parent >= 0 ? Get(a->parent) : nullptr) a->withDescendants.push_back(instance);
    }
    void RemoveInstance(ObjectDef* d, CInstance* instance) override {
        FakeObject* o = Of(d);
        auto drop = [instance](std::vector<CInstance*>& v) { v.erase(std::remove(v.begin(), v.end(), instance), v.end()); };
        drop(o->own);
        for (FakeObject* a = o; a; a = a->parent >= 0 ? Get(a->parent) : nullptr) drop(a->withDescendants);
    }

    // --- CollisionObjects
    int32_t Count() override { return count; }
    uint32_t Flags(const ObjectDef* d) override { return Of(d)->flags; }
    void SetFlags(ObjectDef* d, uint32_t flags) override { Of(d)->flags = flags; }
    bool HasEvent(const ObjectDef* d, int32_t type, int32_t subtype) override {
        for (const FakeObject* o = Of(d); o; o = o->parent >= 0 ? Get(o->parent) : nullptr)
            if (o->events.count({type, subtype})) return true;
        return false;
    }
    bool InheritsFrom(const ObjectDef* d, int32_t index) override {
        for (const FakeObject* o = Of(d); o; o = o->parent >= 0 ? Get(o->parent) : nullptr)
            if (o->index == index) return true;
        return false;
    }
    bool UsesPhysics(const ObjectDef* d) override { return Of(d)->physics; }
    int32_t InstanceCount(const ObjectDef* d, bool withDescendants) override {
        const FakeObject* o = Of(d);
        return static_cast<int32_t>(withDescendants ? o->withDescendants.size() : o->own.size());
    }
    CInstance* InstanceAt(const ObjectDef* d, bool withDescendants, int32_t i) override {
        FakeObject* o = Of(d);
        auto& v = withDescendants ? o->withDescendants : o->own;
        return i >= 0 && i < static_cast<int32_t>(v.size()) ? v[static_cast<size_t>(i)] : nullptr;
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
        m_oldInstanceObjects = Instance_SetObjects(&objects);
        m_oldCollisionObjects = Collision_SetObjects(&objects);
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
        Instance_SetObjects(m_oldInstanceObjects);
        Collision_SetObjects(m_oldCollisionObjects);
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

    FakeObjects objects;
    FakeSprites sprites;
    RecordingEvents events;
    Room room;
    std::vector<CInstance*> m_made;
    int32_t m_nextId = kFirstInstanceId;
    int32_t m_liveAtStart = 0;

private:
    InstanceObjects* m_oldInstanceObjects = nullptr;
    CollisionObjects* m_oldCollisionObjects = nullptr;
    InstanceSprites* m_oldSprites = nullptr;
    RoomEventDispatcher* m_oldEvents = nullptr;
};

}  // namespace colltest
