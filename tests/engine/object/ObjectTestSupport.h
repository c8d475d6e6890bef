// Shared set-up for the object-model tests: a clean collector per test, a
// small stand-in for the object runtime ("dispose" lookup and calls) and a
// room-root source holding a list of objects.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/code/GCHooks.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/VariableNames.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"

namespace objtest {

// Objects the fake room keeps alive.
inline std::vector<ZNObjectBase*> g_roomObjects;
inline bool g_roomExists = true;

// Dispose calls seen by the fake object runtime, and what each call runs.
inline std::vector<ZNObjectBase*> g_disposeCalls;
inline std::function<void(ZNObjectBase*)> g_onDispose;
inline int g_cacheClears = 0;

inline void RoomInstances(GCObjectVisitor visit, void* context) {
    for (ZNObjectBase* o : g_roomObjects) visit(o, context);
}

// "dispose" and other properties: the object's own map cell of that name.
inline void GetProperty(ZNObjectBase* object, ScriptValue* out, const char* name) {
    out->InitUnset();
    const int32_t id = Variable_FindSlotIndex(object, name);
    if (id < 0 || !object->slotMap) return;
    if (const ScriptValue* cell = object->slotMap->Lookup(id)) out->CopyFrom(*cell);
}
inline bool IsCallable(const ScriptValue& v) {
    return v.Kind() == kKindObject && v.obj && v.obj->objectKind == kObjectKindFunction;
}
inline void Call(ZNObjectBase* self, ZNObjectBase*, const ScriptValue&, int32_t, ScriptValue*, ScriptValue* result) {
    g_disposeCalls.push_back(self);
    if (g_onDispose) g_onDispose(self);
    result->SetReal(1.0);
}
inline void ClearCaches() { ++g_cacheClears; }

inline bool InPool(const ZNObjectBase* object) {
    for (ZNObjectBase* p = ObjectPool_Head(); p; p = p->poolNext)
        if (p == object) return true;
    return false;
}

// True while the object holds its table entry (no dereference of a freed object).
inline bool Tracked(const ZNObjectBase* object, int32_t index) { return GC_TableEntry(index) == object; }

inline std::vector<std::string> g_console;
inline void RecordConsole(const char* text) { g_console.emplace_back(text); }
inline std::vector<std::string> g_fatal;
inline void RecordFatal(const char* text) { g_fatal.emplace_back(text); }

class CollectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Variable_InitTables(0, 0);
        m_oldFatal = Fatal_SetHandler(RecordFatal);
        m_oldConsole = DebugOutput_SetHook(RecordConsole);
        g_fatal.clear();
        g_console.clear();
        g_roomObjects.clear();
        g_roomExists = true;
        g_disposeCalls.clear();
        g_onDispose = nullptr;
        g_cacheClears = 0;
        GC_SetEnabled(true);
        GCRoomRoots room;
        room.roomExists = [] { return g_roomExists; };
        room.instances = RoomInstances;
        GC_SetRoomRoots(room);
        GCObjectRuntime rt;
        rt.getProperty = GetProperty;
        rt.isCallable = IsCallable;
        rt.call = Call;
        rt.clearCachedObjects = ClearCaches;
        GC_SetObjectRuntime(rt);
        GC_SetWorkerRequested(true);
    }

    void TearDown() override {
        g_onDispose = nullptr;
        g_roomObjects.clear();
        while (GC_PopOwner() > 0) {}
        GC_SetEnabled(true);
        GC_Shutdown();
        GC_Reset();
        GC_DestroyFreePool();
        GC_SetEnabled(false);
        GC_SetRoomRoots(GCRoomRoots{});
        GC_SetDataStructureRoots(GCDataStructureRoots{});
        GC_SetObjectRuntime(GCObjectRuntime{});
        GC_SetWorkerRequested(true);
        DebugOutput_SetHook(m_oldConsole);
        Fatal_SetHandler(m_oldFatal);
        EXPECT_EQ(GC_LiveCount(), 0);
    }

    static ZNObjectBase* NewObject() { return ZNObjectBase_Alloc(0, kKindUnset, false); }

    // Stores `stored` in a map cell of `container` as a compiled store would.
    static void Store(ZNObjectBase* container, const char* name, ZNObjectBase* stored) {
        container->AddObject(name, stored, 0);
    }

    // A function object put into the object's "dispose" property.
    static CScriptRef* GiveDispose(ZNObjectBase* object) {
        CScriptRef* fn = new CScriptRef(0, kKindUnset);
        object->AddObject("dispose", fn, 0);
        return fn;
    }

    FatalHandler m_oldFatal = nullptr;
    DebugOutputHook m_oldConsole = nullptr;
};

}  // namespace objtest
