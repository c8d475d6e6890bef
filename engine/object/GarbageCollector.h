// The generational garbage collector of script objects: the object table,
// four generations with remembered sets filled by the write barrier, the
// owner stack, mark and sweep with promotion and compaction, the per-frame
// scheduler, "dispose" calls, and the optional "GC Thread" that releases the
// contents of dead objects while the main thread goes on.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"
#include "engine/platform/ProbeHashMap.h"

class ZNObjectBase;

// Remembered sets are keyed by object address.
template <>
struct ProbeKey<ZNObjectBase*> {
    static uint32_t HashOf(ZNObjectBase* key) {
        return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(key) >> 8) + 1) & 0x7fffffffu;
    }
    static bool Same(ZNObjectBase* a, ZNObjectBase* b) { return a == b; }
    static bool Valid(ZNObjectBase* key) { return key != nullptr; }
};

class RememberedSet : public ProbeMap<ZNObjectBase*, ZNObjectBase*> {
public:
    static constexpr int kInitialCapacity = 16;
    constexpr RememberedSet() : ProbeMap<ZNObjectBase*, ZNObjectBase*>(kInitialCapacity) {}
    void Add(ZNObjectBase* object) { Insert(object, object); }
    bool Contains(ZNObjectBase* object) const { return FindSlot(object) >= 0; }
};

// The collector's tuning constants.
struct GCPolicy {
    static constexpr int32_t kMinMarkedForPromotion = 200;
    static constexpr float kFreedPerMarkedCeiling = 4.0f;
    static constexpr float kReferenceRatioFraction = 0.5f;
    static constexpr float kReferenceRatioGrowth = 1.1f;
    static constexpr float kDurationRatio = 2.0f;
    static constexpr int32_t kAgeLimit = 30;
    static constexpr float kMarkedGrowthLimit = 2.0f;
};

// One generation: its remembered set, the roots gathered for its collection,
// the index range its objects occupy in the table and the statistics the
// scheduler reads.
struct GCGeneration {
    RememberedSet rememberedSet;
    ZNObjectBase** roots = nullptr;
    int32_t rootCount = 0;
    int32_t rootCapacity = 0;
    int32_t number = 0;
    int32_t lowIndex = 0x7fffffff;
    int32_t highIndex = -1;
    int32_t lastFrame = -1;            // frame of the last collection; -1 never
    int32_t baseline = 0;              // baseline marked count
    int32_t lastMarked = 0;            // marked count of the last collection
    int32_t lastFreed = 0;             // freed count of the last collection
    float referenceFreedRatio = 4096.0f;
    int32_t previousMaxAge = 0;
    int32_t maxAge = 0;
    int32_t highestGeneration = 0;     // highest generation collected since the baseline
    int64_t duration = 0;              // microseconds of the last collection

    constexpr GCGeneration() = default;
    ~GCGeneration();
    GCGeneration(const GCGeneration&) = delete;
    GCGeneration& operator=(const GCGeneration&) = delete;

    // Appends to the root list; without force only an object of this generation.
    void PushRoot(ZNObjectBase* object, bool force);
    void Forget(ZNObjectBase* object) { rememberedSet.Remove(object); }
    void Widen(int32_t index) {
        if (index < lowIndex) lowIndex = index;
        if (index > highIndex) highIndex = index;
    }
    // Root list emptied, remembered set emptied, range and statistics back to their start.
    void Reset();
};

// ---------------------------------------------------------------------------
// Switch and start-up

// Installs the collector's write barrier, owner query and function-object
// test into the value runtime. Safe to call more than once.
void GC_InstallHooks();
// The collector runs only when the game data file asks for it. Switching it on
// installs the hooks and recomputes the generation index ranges.
void GC_SetEnabled(bool on);
bool GC_IsEnabled();
// Start-up with the collector on: numbers the generations, puts the global
// object into generation 3 and its remembered set, and starts the worker.
void GC_Startup(ZNObjectBase* globalObject);
// The object that holds the global variables (a root of every full mark).
void GC_SetGlobalObject(ZNObjectBase* globalObject);
ZNObjectBase* GC_GlobalObject();

// ---------------------------------------------------------------------------
// Roots: rooms, layers, cameras and data structures register what they keep alive.

using GCObjectVisitor = void (*)(ZNObjectBase* object, void* context);
using GCRootEnumerator = void (*)(GCObjectVisitor visit, void* context);

struct GCRoomRoots {
    bool (*roomExists)() = nullptr;                   // null: treated as a room existing
    GCRootEnumerator instances = nullptr;             // the active list, then the inactive list
    ZNObjectBase* (*layerScriptHolder)() = nullptr;   // may answer null
    ZNObjectBase* (*cameraScriptHolder)() = nullptr;  // may answer null
};
struct GCDataStructureRoots {
    void (*lock)() = nullptr;            // "DsMutex", held while the structures are read
    void (*unlock)() = nullptr;
    GCRootEnumerator objects = nullptr;  // every object held by a value (use GC_VisitValueObject)
};
void GC_SetRoomRoots(const GCRoomRoots& roots);
void GC_SetDataStructureRoots(const GCDataStructureRoots& roots);
// Calls visit for the object of a value of kind 6 or 11 (not null).
void GC_VisitValueObject(const ScriptValue& value, GCObjectVisitor visit, void* context);

// What the collector asks of the object runtime: reading "dispose", the
// callable test, the call, dropping its cached objects at shut-down, and
// the roots it holds itself.
struct GCObjectRuntime {
    void (*getProperty)(ZNObjectBase* object, ScriptValue* out, const char* name) = nullptr;
    bool (*isCallable)(const ScriptValue& value) = nullptr;
    void (*call)(ZNObjectBase* self, ZNObjectBase* other, const ScriptValue& function, int32_t argumentCount,
                 ScriptValue* arguments, ScriptValue* result) = nullptr;
    void (*clearCachedObjects)() = nullptr;
    // Visits the objects the runtime holds outside any object (may be null).
    GCRootEnumerator roots = nullptr;
};
void GC_SetObjectRuntime(const GCObjectRuntime& runtime);

// ---------------------------------------------------------------------------
// The object table

// Enters an object: generation 0, allocation epoch now, generation 0's range
// widened when the collector is on. Does nothing for an object already in.
void GC_TrackObject(ZNObjectBase* object);
// Leaves the table (entry cleared, hint lowered, live count - 1, index -1).
void GC_UntrackObject(ZNObjectBase* object);
// Called by the object destructor: leaves the table and every remembered set.
void GC_ObjectDestroyed(ZNObjectBase* object);
int32_t GC_LiveCount();
int32_t GC_TableCapacity();
// True when the pointer is an object in the table: a raw pointer from a value
// (a ptr may hold any native address) is taken as an object only then.
bool GC_IsTrackedObject(const void* pointer);
ZNObjectBase* GC_TableEntry(int32_t index);
uint32_t GC_CurrentEpoch();

// ---------------------------------------------------------------------------
// Collection

// Once per frame: collects the scheduled generation with gathered roots, then schedules the next.
void GC_FrameUpdate();
// Collects generations 0 to g. Ignored when off, for g outside 0..3, or during a collection.
void GC_CollectGeneration(int32_t generation, int32_t frame, bool gatherRoots);
// Full mark from the roots. With an object: true when it is unreachable. With
// null: frees every unreachable object (instances excepted) and returns false.
bool GC_MarkFromRoots(ZNObjectBase* object);
// The scheduler's choice after collecting generation a (updates the ratios it tests).
int32_t GC_ChooseNextGeneration(int32_t collected);
int32_t GC_ScheduledGeneration();
int32_t GC_FrameCounter();
GCGeneration* GC_Generation(int32_t generation);
// Objects marked by the last collection or full mark.
int32_t GC_MarkedCount();

// Write barrier: container now references stored.
void GC_WriteBarrierStore(ZNObjectBase* container, ZNObjectBase* stored);
// Owner stack: the object whose slots are being written.
ZNObjectBase* GC_PushOwner(ZNObjectBase* object);
int32_t GC_PopOwner();
ZNObjectBase* GC_Owner();
// Temporary roots: objects that only a native frame holds while script code
// it calls may collect. Push gives the slot (-1 when memory ran out); Set
// replaces its object (null holds nothing); Pop drops that slot and all above.
int32_t GC_PushTempRoot(ZNObjectBase* object);
void GC_SetTempRoot(int32_t slot, ZNObjectBase* object);
void GC_PopTempRoots(int32_t slot);
int32_t GC_TempRootCount();

// Removes the object from the remembered sets of generations 0 to its own.
void GC_ForgetObject(ZNObjectBase* object);
// Frees one object now: a function object (or an instance) is deleted, any
// other object has "dispose" called when due, its contents released, and goes
// to the object pool.
void GC_FreeObject(ZNObjectBase* object, bool keepMap);
// The callable "dispose" of a plain object without slot array not yet disposed; unset otherwise.
ScriptValue GC_GetDisposeMethod(ZNObjectBase* object);

// Root-list and full-mark helpers for the data structures.
void GC_CollectValueObject(const ScriptValue& value, GCGeneration* record);
void GC_MarkValue(const ScriptValue& value);

// ---------------------------------------------------------------------------
// Worker, end of game, shut-down

// Starts the "GC Thread" once (again only after GC_StopThread).
void GC_StartThread();
// Waits for a batch in hand, then stops and joins the worker.
void GC_StopThread();
bool GC_WorkerRunning();
// The built-in debug_event's switch: "MultithreadGCOn" / "MultithreadGCOff";
// takes effect at the start of the next collection.
void GC_SetWorkerRequested(bool requested);
bool GC_WorkerRequested();
bool GC_WorkerActive();
// debug_event texts this module answers; false for any other text.
bool GC_DebugEvent(const char* text);
// Waits until the worker has processed every batch it was handed, then takes its results back.
void GC_WaitForWorker();
// Splices the worker's object and cell chains into the pools and empties its list.
void GC_ReleaseFreedObjects();

// Back to the start-of-game state of the scheduler and the generations.
void GC_Reset();
// Frees every tracked object but the instances, which their rooms delete (no
// "dispose"), drops the global object and the object runtime's cached
// objects, and stops the worker.
void GC_Shutdown();
// Deletes every object waiting in the object pool.
void GC_DestroyFreePool();
