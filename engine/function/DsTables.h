// Data-structure handles: the six per-kind handle tables that scripts reach
// lists, maps, grids, stacks, queues and priority queues through, the shared
// comparison tolerance, the ownership marks on stored values, the "DsMutex"
// lock, whole-module destruction and the collector's view of stored values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/code/ScriptValue.h"
#include "engine/platform/Mutex.h"

// ---------------------------------------------------------------------------
// Kinds: also the values of the ds_type_* script constants and the kind
// argument of ds_exists.

enum DsKind : int32_t {
    kDsTypeMap = 1,
    kDsTypeList = 2,
    kDsTypeStack = 3,
    kDsTypeQueue = 4,
    kDsTypeGrid = 5,
    kDsTypePriority = 6,
};
inline constexpr int32_t kDsKindFirst = kDsTypeMap;
inline constexpr int32_t kDsKindLast = kDsTypePriority;

// ---------------------------------------------------------------------------
// Ownership marks in the top byte of a stored value's kind word. A marked
// value holds the handle of a list or map that its container owns: clearing
// or destroying the container destroys the marked structure. When both bits
// are set the value counts as a map.

inline constexpr uint32_t kDsMarkList = 0x40000000u;
inline constexpr uint32_t kDsMarkMap = 0x80000000u;
inline constexpr uint32_t kDsTopByte = 0xff000000u;

// A copy of a stored value for a script, with the whole top byte cleared.
inline void DsValue_CopyPlain(ScriptValue& out, const ScriptValue& stored) {
    out.CopyFrom(stored);
    out.kind &= ~kDsTopByte;
}
// The same into a value that may hold something (released first).
inline void DsValue_AssignPlain(ScriptValue& out, const ScriptValue& stored) {
    out.Assign(stored);
    out.kind &= ~kDsTopByte;
}

// ---------------------------------------------------------------------------
// Shared state

// "DsMutex": re-entrant; guards the map table and every map's contents, list
// and map clearing (which may destroy nested structures), ds_exists and the
// collector's walks. Lists, grids, stacks, queues and priority queues are
// otherwise changed on the script thread only and take no lock.
extern Mutex DsMutex;

// Tolerance of every comparison between stored values (1e-8 at start); set by
// ds_set_precision, always non-negative.
extern double DsPrecision;

// ---------------------------------------------------------------------------
// Stored structures

// Receives one stored value (key, value, cell, entry, priority ...).
using DsValueVisitor = void (*)(const ScriptValue& value, void* context);

// Base of every structure a handle table holds. Allocated through the memory
// manager; deleting through the base runs the kind's destructor.
class DsStructure {
public:
    virtual ~DsStructure();

    // Calls visit for every stored value the collector must see (list and
    // stack entries [0, count), every grid cell, every queue slot, every
    // allocated slot of both priority-queue arrays, map keys and values).
    virtual void VisitValues(DsValueVisitor visit, void* context) const = 0;

    // Null when memory runs out (the new-expression then yields null).
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    // Set while the structure is being cleared or destroyed: a nested
    // destruction reached through an ownership cycle leaves it alone.
    bool IsBusy() const { return m_busy != 0; }

protected:
    DsStructure() = default;
    DsStructure(const DsStructure&) = delete;
    DsStructure& operator=(const DsStructure&) = delete;

    friend class DsBusyScope;
    uint32_t m_busy = 0;
};

// Marks a structure busy for the lifetime of the scope (nests).
class DsBusyScope {
public:
    explicit DsBusyScope(DsStructure& s) : m_s(s) { ++m_s.m_busy; }
    ~DsBusyScope() { --m_s.m_busy; }
    DsBusyScope(const DsBusyScope&) = delete;
    DsBusyScope& operator=(const DsBusyScope&) = delete;

private:
    DsStructure& m_s;
};

// ---------------------------------------------------------------------------
// Handle tables

// One per kind. A handle is a slot index; a null slot is a free handle. The
// count is one more than the highest handle ever given out and never falls;
// slots in [count, capacity) are null. A slot is freed only through Free, so
// the table knows where its lowest free slot can be.
struct DsHandleTable {
    int32_t capacity = 0;
    int32_t count = 0;
    DsStructure** slots = nullptr;
    int32_t firstFree = 0;  // no slot below it is null

    // Valid: 0 <= h < count and the slot holds a structure.
    bool IsValid(int32_t h) const { return static_cast<uint32_t>(h) < static_cast<uint32_t>(count) && slots[h]; }
    // The structure, or null for an invalid handle (no message).
    DsStructure* Get(int32_t h) const { return IsValid(h) ? slots[h] : nullptr; }

    // The first null slot below count, else count (the table grows by 16
    // slots when full and count rises by one). The slot stays null until
    // Store. -1 only when memory runs out. Amortised constant: the search
    // starts at firstFree, and the slot array's block grows with room to spare.
    int32_t NewSlot();
    // NewSlot then Store in one step; the structure is deleted and -1
    // returned when no slot can be had.
    int32_t Add(DsStructure* s);
    void Store(int32_t h, DsStructure* s) { slots[h] = s; }
    // Nulls slot h (a handle below count); the structure is the caller's.
    void Free(int32_t h) {
        slots[h] = nullptr;
        if (h < firstFree) firstFree = h;
    }
    // Non-null slots in [0, count).
    int32_t CountLive() const;
};

// The table of a kind (kDsTypeMap .. kDsTypePriority); callers pass a valid kind.
DsHandleTable& DsTable(int32_t kind);

// The typed structure behind a handle, or null. T must be the kind's class.
template <typename T>
inline T* DsTable_Get(int32_t kind, int32_t h) {
    return static_cast<T*>(DsTable(kind).Get(h));
}

// Destroys the structure: nulls the slot, then deletes it (which clears it
// and destroys what it owns). A structure already being cleared or destroyed
// further up (ownership cycle) is left alone. False when the handle is not valid.
bool DsTable_Destroy(int32_t kind, int32_t h);

// The handle a (marked) stored value names, read as a 32-bit integer: numbers
// and number texts; false for any other kind.
bool DsValue_HandleOf(const ScriptValue& value, int32_t* outHandle);
// When the value carries an ownership mark and names a live structure of that
// kind (bit 31 a map, else bit 30 a list), destroys it. Callers hold DsMutex.
void DsValue_DestroyOwned(const ScriptValue& value);

// Handle valid for the kind; an unknown kind gives false. Takes DsMutex.
bool Ds_Exists(int32_t h, int32_t kind);

// The non-fatal report of a built-in given a bad handle:
// "Data structure with index does not exist."
void Ds_ReportBadHandle();
// A non-fatal report with the given text (ds_* argument errors).
void Ds_Report(const char* text);

// ---------------------------------------------------------------------------
// Whole module

// Shut-down: under DsMutex destroys every map, then every list, stack, queue,
// grid and priority queue (null slots skipped), and sets the async_load and
// networking map handles to -1 through the hook below. Counts stay.
void DataStructures_DestroyAll();

// Called last by DataStructures_DestroyAll: the owners of async_load and of
// the networking event map set their handles to -1. Returns the previous hook.
using DsDestroyAllHook = void (*)();
DsDestroyAllHook DataStructures_SetDestroyAllHook(DsDestroyAllHook hook);

// Collector view: under DsMutex, every stored value of every live structure
// of every kind (maps, lists, stacks, queues, grids, priority queues).
void DataStructures_VisitValues(DsValueVisitor visit, void* context);
// Under DsMutex, every non-null object held by a stored value of kind 6
// (object) or 11 (accessor) of every live structure, once per stored value.
void DataStructures_VisitObjects(void (*visit)(ZNObjectBase* object, void* context), void* context);

// The count of live structures of each kind (the resource report).
int32_t DsList_CountLive();
int32_t DsMap_CountLive();
int32_t DsGrid_CountLive();
int32_t DsStack_CountLive();
int32_t DsQueue_CountLive();
int32_t DsPriority_CountLive();

// The slot array and count of a kind's table (the collector, shut-down and
// the remote debugger walk them).
DsStructure* const* DsTable_Slots(int32_t kind, int32_t* outCount);

// ---------------------------------------------------------------------------
// Registration

// The registrars of the ds_* families, in the order Function_Data_Structures_Init
// runs them: shared (ds_set_precision, ds_exists), stack, queue, list, map,
// priority queue, grid. The shared one also registers the collector roots.
void Function_DsShared_Register();
void Function_DsList_Register();
void Function_DsMap_Register();
// The module registrar: all 130 ds_* built-ins, in the order above.
void Function_Data_Structures_Init();
// Hands the collector the data structures' roots (lock, unlock, object walk).
void DataStructures_RegisterCollectorRoots();
