// The global instance and code run once.
#include "engine/runner/RunnerCode.h"

#include "engine/code/CodeEntry.h"
#include "engine/code/ScriptTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/VariableNames.h"
#include "engine/datafile/CodeLink.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/ScriptObject.h"
#include "engine/object/VariableAccess.h"
#include "engine/runner/CollectorServices.h"

namespace {
// Owns the pointer to the global instance and runs code entries with it as self and other.
// Creation hands the same pointer to the variable, script and collector modules, so release and
// forget must withdraw it from them again. When no global instance exists, code still runs, on a
// temporary instance that lasts for one entry.
ZNObjectBase* g_global = nullptr;
}

void Runner_CreateGlobalInstance(int32_t slotCapacity, bool newRuntime) {
    // A second call changes nothing: the first instance stays, and the new capacity and runtime
    // flag are ignored.
    if (g_global) return;
    g_global = ZNObjectBase_Alloc(slotCapacity, kKindUnset, false);
    if (!g_global) return;
    g_global->generation = 3;
    g_global->poolNext = nullptr;
    Variable_SetGlobalInstance(g_global);
    Variable_Global_SetInstance(g_global);
    Variable_Scope_SetGlobal(g_global);
    // Reads g_global through the helper, so it has to follow the allocation.
    Script_SetGlobalInstance(Runner_GlobalInstanceAsSelf());
    // Method values are typed whether the collector runs or not.
    GC_InstallHooks();
    Runner_InstallCollectorServices();
    // Either branch tells the collector about the global object, but only the new runtime enables
    // and starts it.
    if (newRuntime) {
        GC_SetEnabled(true);
        GC_Startup(g_global);
    } else {
        GC_SetGlobalObject(g_global);
    }
}

bool Runner_GlobalInstanceExists() { return g_global != nullptr; }
ZNObjectBase* Runner_GlobalInstance() { return g_global; }

// Frees nothing and only clears the pointers, so that no module keeps the address of an object
// that is gone.
void Runner_ForgetGlobalInstance() {
    g_global = nullptr;
    Script_SetGlobalInstance(nullptr);
    Variable_SetGlobalInstance(nullptr);
    Variable_Global_SetInstance(nullptr);
    Variable_Scope_SetGlobal(nullptr);
}

void Runner_ReleaseGlobalInstance() {
    if (!g_global) return;
    // The collector lets go of the object before it is freed, and the other modules' pointers are
    // cleared straight after.
    GC_SetGlobalObject(nullptr);
    GC_FreeObject(g_global, false);
    Runner_ForgetGlobalInstance();
}

// CInstance derives from ZNObjectBase alone, so both share one address; a
// checked downcast would claim the global instance is a game instance.
CInstance* Runner_GlobalInstanceAsSelf() { return reinterpret_cast<CInstance*>(g_global); }

CInstance* Runner_RoomCreationCodeSelf() { return GC_IsEnabled() ? Runner_GlobalInstanceAsSelf() : nullptr; }

void Runner_RunCodeOnce(int32_t codeIndex) {
    if (codeIndex < 0) return;
    // Made only without a global instance; otherwise it stays null and the delete at the end does
    // nothing.
    CInstance* temporary = g_global ? nullptr : new CInstance(0.0f, 0.0f, 0, -1, false);
    CInstance* self = g_global ? Runner_GlobalInstanceAsSelf() : temporary;
    CCode* code = new CCode(codeIndex, false);
    ScriptValue result;
    // The result must hold a valid unset value before the call; whatever the code returns is
    // released unread.
    result.InitUnset();
    Code_ExecuteWithReport(self, self, code, &result, 0);
    result.Free();
    delete code;
    delete temporary;
}

void Runner_RunCodeList(const CodeList& list) {
    // A negative entry is skipped by Runner_RunCodeOnce and the loop goes on with the next one.
    for (uint32_t i = 0; i < list.count; ++i) Runner_RunCodeOnce(list.Get(i));
}

void Runner_DeleteAllInstances() {
    Instances_DeleteAll();
    DeferredLists_Free();
}

void Runner_InitVariableAccess() { VariableAccess_Init(); }
void Runner_AllocGlobalFlags() { Variable_Global_AllocFlags(); }
void Runner_FreeGlobalFlags() { Variable_Global_FreeFlags(); }
