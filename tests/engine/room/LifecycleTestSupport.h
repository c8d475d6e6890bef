// Shared set-up for the room life-cycle tests: real object definitions (depth,
// flags, sprite, parent) with their instance lists, box sprites, an event
// recorder that can act inside an event, room services with named layers, a
// compiled code table whose rows record their runs, and a fixture with a
// current room.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/VariableNames.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/room/Room.h"
#include "engine/room/RoomEvents.h"
#include "engine/room/RoomSwitch.h"
#include "engine/room/RoomTable.h"
#include "engine/room/RoomTiles.h"
#include "engine/room/SpatialIndex.h"
#include "tests/engine/object/TableObjects.h"

namespace roomtest {

// ---------------------------------------------------------------------------
// Objects: real definitions in the object table, which the fixture begins
// empty and frees after the last instance has gone; their instances join the
// object module's own lists.

class RoomObjects {
public:
    RoomObjects() = default;
    ~RoomObjects() { TableObjects::Free(); }
    RoomObjects(const RoomObjects&) = delete;
    RoomObjects& operator=(const RoomObjects&) = delete;

    static void Begin() { TableObjects::Begin(); }
    // A new definition under the index, linked under the parent (-1: none),
    // which is added first. The flags are the kObjectDef* bits; collisions
    // stay enabled, as the data file leaves them.
    static ObjectDef& Add(int32_t index, int32_t depth = 0, uint32_t flags = kObjectDefVisible, int32_t sprite = -1,
                          int32_t parent = -1) {
        ObjectDef& definition = TableObjects::Add(index, parent);
        definition.depth = depth;
        definition.flags = flags | kObjectCollisionsEnabled;
        definition.spriteIndex = sprite;
        return definition;
    }
    static ObjectDef* Get(int32_t index) { return Object_Get(index); }
    // The object's own instances, in the order they joined.
    static std::vector<CInstance*> Own(int32_t index) {
        std::vector<CInstance*> own;
        for (int32_t i = 0; i < ObjectInstances_Count(index); ++i) own.push_back(ObjectInstances_At(index, i));
        return own;
    }
    // The instance leaves its object's lists for those of another, keeping
    // what it took from its first definition (a test that wants one instance
    // with another object's events).
    static void MoveTo(CInstance* instance, int32_t index) {
        if (instance->objectDef) ObjectInstances_Leave(instance->objectDef, instance);
        instance->objectIndex = index;
        instance->objectDef = Object_Get(index);
        if (instance->objectDef) ObjectInstances_Join(instance->objectDef, instance);
    }
};

// Sprites: every registered sprite is a box of the given size, origin 0.
class BoxSprites final : public InstanceSprites {
public:
    std::map<int32_t, SpriteShape> shapes;
    void Add(int32_t index, int32_t width, int32_t height, int32_t frames = 1) {
        SpriteShape s;
        s.frameCount = frames;
        s.width = width;
        s.height = height;
        s.bbox = InstanceBBox{0, 0, width - 1, height - 1};
        shapes[index] = s;
    }
    const SpriteShape* Find(int32_t index) override {
        auto it = shapes.find(index);
        return it == shapes.end() ? nullptr : &it->second;
    }
};

// ---------------------------------------------------------------------------
// Events

struct EventCall {
    int32_t self;
    int32_t other;
    int32_t type;
    int32_t subtype;
    bool operator==(const EventCall& o) const {
        return self == o.self && other == o.other && type == o.type && subtype == o.subtype;
    }
};
inline std::ostream& operator<<(std::ostream& os, const EventCall& c) {
    return os << "{" << c.self << ", " << c.other << ", " << c.type << ", " << c.subtype << "}";
}

class RecordingEvents final : public RoomEventDispatcher {
public:
    std::vector<EventCall> calls;
    // Runs inside every event, after it is recorded.
    std::function<void(CInstance* self, int32_t type, int32_t subtype)> onEvent;

    void Perform(CInstance* self, CInstance* other, int32_t type, int32_t subtype) override {
        calls.push_back(EventCall{self->id, other ? other->id : -1, type, subtype});
        if (onEvent) onEvent(self, type, subtype);
    }
    bool HasEvent(CInstance*, int32_t, int32_t) override { return true; }

    // The calls of one event type (and subtype, when given), as instance ids.
    std::vector<int32_t> Selves(int32_t type, int32_t subtype = -1) const {
        std::vector<int32_t> ids;
        for (const EventCall& c : calls)
            if (c.type == type && (subtype < 0 || c.subtype == subtype)) ids.push_back(c.self);
        return ids;
    }
};

// ---------------------------------------------------------------------------
// Room services: named layers, background sizes, parents, and a log of the
// layer calls.

struct FakeLayer {
    int32_t id;
    std::string name;
    int32_t depth;
    bool dynamic = false;
};

class FakeRoomServices final : public RoomServices {
public:
    std::map<int32_t, std::pair<int32_t, int32_t>> backgroundSizes;
    std::vector<FakeLayer> layers;
    std::map<int32_t, int32_t> instanceLayer;  // placed instance id -> layer id (the room's instance elements)
    std::vector<std::string> log;
    std::vector<int32_t> existingCameras;
    int32_t nextCamera = 50;

    const FakeLayer* LayerById(int32_t id) const {
        for (const FakeLayer& l : layers)
            if (l.id == id) return &l;
        return nullptr;
    }

    bool BackgroundSize(int32_t background, int32_t& width, int32_t& height) override {
        auto it = backgroundSizes.find(background);
        if (it == backgroundSizes.end()) return false;
        width = it->second.first;
        height = it->second.second;
        return true;
    }
    int32_t CreateViewCamera(const RoomView&) override {
        existingCameras.push_back(nextCamera);
        return nextCamera++;
    }
    bool CameraExists(int32_t id) override {
        return std::find(existingCameras.begin(), existingCameras.end(), id) != existingCameras.end();
    }
    int32_t FindInstanceLayerId(Room*, int32_t instanceId) override {
        auto it = instanceLayer.find(instanceId);
        return it == instanceLayer.end() ? -1 : it->second;
    }
    bool FindLayerById(Room*, int32_t layerId, RoomLayerInfo& out) override {
        const FakeLayer* l = LayerById(layerId);
        if (!l) return false;
        out = RoomLayerInfo{l->id, l->depth, l->dynamic};
        return true;
    }
    bool FindLayerByName(Room*, const char* name, RoomLayerInfo& out) override {
        for (const FakeLayer& l : layers)
            if (l.name == name) {
                out = RoomLayerInfo{l.id, l.depth, l.dynamic};
                return true;
            }
        return false;
    }
    void AddInstanceToLayer(Room*, CInstance* instance, int32_t layerId) override {
        instance->layerId = layerId;
        instance->instanceFlags |= kInstanceOnLayer;
        log.push_back("to layer " + std::to_string(layerId) + ": " + std::to_string(instance->id));
    }
    void AddInstance(Room*, CInstance* instance) override {
        log.push_back("by depth: " + std::to_string(instance->id));
    }
    void RemoveInstance(Room*, CInstance* instance) override {
        instance->layerId = -1;
        instance->instanceFlags &= ~kInstanceOnLayer;
        log.push_back("off layer: " + std::to_string(instance->id));
    }
    void MoveInstanceToDepth(Room*, CInstance* instance) override {
        log.push_back("move to depth: " + std::to_string(instance->id));
    }
    const char* InstanceLayerName(Room*, CInstance* instance) override {
        const FakeLayer* l = LayerById(instance->layerId);
        return l && !l->dynamic ? l->name.c_str() : nullptr;
    }
    void PlaceCarriedInstance(Room*, CInstance* instance, const char* layerName) override {
        log.push_back(std::string("carried to ") + (layerName ? layerName : "<dynamic>") + ": " +
                      std::to_string(instance->id));
    }
    void ClearLayers(Room*) override { log.push_back("clear layers"); }
    void CopyLayers(Room*, const Room*) override { log.push_back("copy layers"); }
};

// ---------------------------------------------------------------------------
// Output

class RecordingConsole final : public tagIConsole {
public:
    bool Query(int, int) override { return true; }
    void OutputV(const char* fmt, va_list args) override {
        char text[16384];
        std::vsnprintf(text, sizeof text, fmt, args);
        lines.emplace_back(text);
    }
    bool Contains(const std::string& part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
};

inline std::vector<std::string> g_debugLines;
inline std::vector<std::string> g_fatalTexts;
inline void RecordDebug(const char* text) { g_debugLines.emplace_back(text); }
inline void RecordFatal(const char* text) { g_fatalTexts.emplace_back(text); }

// ---------------------------------------------------------------------------
// Compiled code whose rows record their runs: code index n runs row n.

inline std::vector<std::string> g_codeRuns;
template <int N>
void CodeRow(CInstance* self, CInstance*) {
    g_codeRuns.push_back("code" + std::to_string(N) + "@" + std::to_string(self ? self->id : -1));
}
inline const ScriptTableEntry g_codeRows[] = {
    {"code0", nullptr, CodeRow<0>}, {"code1", nullptr, CodeRow<1>}, {"code2", nullptr, CodeRow<2>},
    {"code3", nullptr, CodeRow<3>}, {"code4", nullptr, CodeRow<4>}, {"code5", nullptr, CodeRow<5>},
};
inline constexpr int32_t kCodeRows = 6;

// ---------------------------------------------------------------------------
// Fixture: a current room, the fakes installed, errors recorded.

class RoomTest : public ::testing::Test {
protected:
    static constexpr int32_t kVariables = 2;

    void SetUp() override {
        MemoryManager::Init();
        Variable_InitTables(0, kVariables);
        Object_SetInstanceVariableCount(kVariables);
        m_liveAtStart = GC_LiveCount();
        objects.Begin();
        Instance_SetSprites(&sprites);
        RoomEvents_SetDispatcher(&events);
        Room_SetServices(&services);
        m_oldConsole = Console_SetOutput(&console);
        m_oldDebug = DebugOutput_SetHook(RecordDebug);
        m_oldFatal = Fatal_SetHandler(RecordFatal);
        g_debugLines.clear();
        g_fatalTexts.clear();
        g_codeRuns.clear();
        Code_SetSource({CodeMode::kCompiled, g_codeRows, kCodeRows, kCodeRows, nullptr});
        Code_SetRuntimeActive(true);
        g_Headless = true;
        Version2Mode = 0;
        FastCollision = false;
        PendingRoom = kPendingRoomNone;
        PendingDestroyedCount = 0;
        InstanceIdCounter = kFirstInstanceId - 1;
        TileIdCounter = 10000000;
        InstancePassCounter = 0;
        Room_ActivationChanged[0] = Room_ActivationChanged[1] = false;
        room = Room_Create();
        CurrentRoom = room;
        CurrentRoomIndex = 0;
    }

    void TearDown() override {
        RoomWorkingCopies_Free();
        RoomSwitch_FreeCarried();
        if (room) Room_Destroy(room);
        room = nullptr;
        CurrentRoom = nullptr;
        CurrentRoomIndex = -1;
        InstanceHash::Table().Clear(kHashClearKeep);
        DeferredLists_Free();
        SpatialIndex_Shutdown();
        FastCollision = false;
        Version2Mode = 0;
        Code_FreeTable();
        Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
        Code_SetRuntimeActive(false);
        Instance_SetSprites(nullptr);
        RoomEvents_SetDispatcher(nullptr);
        Room_SetServices(nullptr);
        Console_SetOutput(m_oldConsole);
        DebugOutput_SetHook(m_oldDebug);
        Fatal_SetHandler(m_oldFatal);
        g_Headless = false;
        PendingRoom = kPendingRoomNone;
        Error_ResetState();
        EXPECT_EQ(GC_LiveCount(), m_liveAtStart) << "instances leaked or freed twice";
    }

    // Ids of the room's active list, first to last.
    static std::vector<int32_t> ActiveIds(const Room* r) {
        std::vector<int32_t> ids;
        for (const CInstance* i = r->activeInstances.first; i; i = i->next) ids.push_back(i->id);
        return ids;
    }
    static std::vector<int32_t> InactiveIds(const Room* r) {
        std::vector<int32_t> ids;
        for (const CInstance* i = r->inactiveInstances.first; i; i = i->next) ids.push_back(i->id);
        return ids;
    }

    RoomObjects objects;  // freed last: a test's own rooms may still hold instances
    BoxSprites sprites;
    RecordingEvents events;
    FakeRoomServices services;
    RecordingConsole console;
    Room* room = nullptr;

private:
    int32_t m_liveAtStart = 0;
    tagIConsole* m_oldConsole = nullptr;
    DebugOutputHook m_oldDebug = nullptr;
    FatalHandler m_oldFatal = nullptr;
};

// Working-copy sources for the switch tests, put into the room table (which
// owns them) with the room order; both are emptied again at the end.
class TableRooms {
public:
    TableRooms() { Empty(); }
    ~TableRooms() { Empty(); }
    TableRooms(const TableRooms&) = delete;
    TableRooms& operator=(const TableRooms&) = delete;
    // Slot i holds rooms[i] (null: an empty slot); what the table held goes.
    void Set(const std::vector<Room*>& rooms) {
        RoomTable_Reset(int32_t(rooms.size()));
        for (size_t i = 0; i < rooms.size(); ++i) RoomTable_Put(int32_t(i), rooms[i], nullptr);
    }
    // Appends the room to the table and to the end of the order.
    void Add(Room* room) {
        std::vector<Room*> rooms;
        for (int32_t i = 0; i < Room_Count(); ++i) rooms.push_back(RoomTable_Take(i));
        rooms.push_back(room);
        Set(rooms);
        order.push_back(int32_t(rooms.size()) - 1);
        SetOrder(order);
    }
    void SetOrder(const std::vector<int32_t>& entries) {
        order = entries;
        Room_SetOrder(order.data(), uint32_t(order.size()));
    }
    // Takes the rooms back out, for rooms something else frees.
    void Release() {
        for (int32_t i = 0; i < Room_Count(); ++i) RoomTable_Take(i);
    }

private:
    static void Empty() {
        RoomTable_Reset(0);
        Room_SetOrder(nullptr, 0);
    }
    std::vector<int32_t> order;
};

}  // namespace roomtest
