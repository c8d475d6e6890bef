// Shared by the tests of asynchronous events: one object whose other-events
// run the test's compiled rows, and one instance of it to receive them.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/code/CodeEntry.h"
#include "engine/code/RunState.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/room/EventObjectLists.h"
#include "engine/runner/Events.h"

namespace asynctest {

class AsyncListener {
public:
    // Every event number given runs row 0 of `rows`.
    void Begin(const ScriptTableEntry* rows, int32_t rowCount, std::initializer_list<int32_t> eventNumbers) {
        MemoryManager::Init();
        Thread_MarkMainThread();
        Code_SetSource({CodeMode::kCompiled, rows, rowCount, rowCount, nullptr});
        Code_SetRuntimeActive(true);
        Object_InitTable();
        Events_Install();
        const int32_t o = Object_New();
        for (int32_t number : eventNumbers) Object_Get(o)->AddEvent(7, number, 0);
        instance = new CInstance(0.0f, 0.0f, kFirstInstanceId, o, true);
        ObjectLists_Rebuild();
    }
    void End() {
        delete instance;
        instance = nullptr;
        ObjectLists_Free();
        Object_FreeAll();
        ObjectInstances_Free();
        Events_Uninstall();
        Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
        Code_SetRuntimeActive(false);
    }

    CInstance* instance = nullptr;
};

}  // namespace asynctest
