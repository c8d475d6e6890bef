// Script objects: the object record behind the global object, game instances,
// function objects and every object of the bytecode object runtime, with its
// two ways of holding variables (a dense slot array or a per-object slot map),
// the named-property adders and the pool that recycles dead objects.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/object/SlotMap.h"

enum ObjectKind : int32_t {
    kObjectKindPlain = 0,
    kObjectKindInstance = 1,   // a game instance: owned by the room code, never collected
    kObjectKindAccessor = 2,   // getter in slot 0, setter in slot 1 (kind-11 values)
    kObjectKindFunction = 3,   // a CScriptRef
};

enum ObjectFlags : uint32_t {
    kObjectFlagExtensible = 0x1,  // named properties may be added
    kObjectFlagDisposed = 0x2,    // "dispose" has been called; cleared whenever the object is marked
    kObjectFlagEngineBuiltin = 0x4,  // a function object of an engine built-in: runs with the running code's self and other
};

// An untyped routine word of the object runtime (property hooks); it casts them itself.
using ObjectRuntimeHook = void (*)();

// Root of the object classes. Compiled code reaches a variable of any object
// by one rule: element id of `slots` when the array exists, else GetVarSlot(id).
class CInstanceBase {
public:
    virtual ~CInstanceBase() = default;
    virtual ScriptValue* GetVarSlot(int32_t id) = 0;

    // Objects live in memory-manager blocks. A failed allocation yields null
    // (the memory manager has reported it) and no object is constructed.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

protected:
    CInstanceBase() = default;
    CInstanceBase(const CInstanceBase&) = default;
    CInstanceBase& operator=(const CInstanceBase&) = default;
};

class ZNObjectBase : public CInstanceBase {
public:
    // Slot count and capacity n (no array is made), default slot kind k,
    // extensible, generation 0, not yet in the collector's table.
    ZNObjectBase(int32_t slotCount, uint32_t defaultKind);
    ~ZNObjectBase() override;
    ZNObjectBase(const ZNObjectBase&) = delete;
    ZNObjectBase& operator=(const ZNObjectBase&) = delete;

    // The slot-map cell for id, created (default slot kind, zero payload) when
    // absent. Never looks at the slot array: callers use it when `slots` is null.
    ScriptValue* GetVarSlot(int32_t id) override;

    // The compiled-code rule: the array element when the array holds id, else the map cell.
    ScriptValue* VarSlot(int32_t id) {
        if (slots && static_cast<uint32_t>(id) < static_cast<uint32_t>(ArrayLength())) return &slots[id];
        return FindOrAllocSlot(id);
    }

    // As GetVarSlot, for the variable-access code (not through the virtual table).
    ScriptValue* FindOrAllocSlot(int32_t id);
    // The map cell for id, or null; never creates a cell (it does create an empty map).
    ScriptValue* FindSlot(int32_t id);

    // Registers or finds the name's slot id, then the slot (array element or map cell).
    ScriptValue* GetSlotByName(const char* name);
    // The slot of an already registered name; null for a name never registered.
    ScriptValue* FindSlotByName(const char* name);
    // True when the map holds a cell for the name whose kind is not unset.
    bool HasNamedSlot(const char* name);

    bool IsExtensible() const { return (flags & kObjectFlagExtensible) != 0; }

    // Gives the object an empty 8-slot map (releasing the cells of any map it had).
    void CreateSlotMap();
    // Gives the object a new map holding copies of the source's cells under
    // the same ids (value copy rules: references taken, objects reported to the
    // write barrier with this object as container).
    void CopySlotMap(const ZNObjectBase* source);

    // Named property adders: each does nothing on an object that is not
    // extensible; otherwise it releases the slot's old value, stores the new
    // one and writes the attribute word into the value's flags.
    void AddString(const char* name, const char* text, uint32_t attributes);
    void AddValue(const char* name, const ScriptValue& value, uint32_t attributes);
    void AddInt(const char* name, int64_t value, uint32_t attributes);
    void AddReal(const char* name, double value, uint32_t attributes);
    void AddObject(const char* name, ZNObjectBase* object, uint32_t attributes);
    void AddPtr(const char* name, void* pointer, uint32_t attributes);
    void AddBool(const char* name, bool value, uint32_t attributes);

    // Releases every value of the slot array (freed; count and capacity 0) and
    // of the map. Map cells go back to the cell pool, or, when cellHead is
    // given, onto that chain. With keepMap an emptied map of at most 8 slots
    // stays for reuse; otherwise the map is freed. Then the auxiliary blocks
    // are freed and the prototype cleared.
    void ReleaseContents(bool keepMap, ScriptValue** cellHead = nullptr, ScriptValue** cellTail = nullptr,
                         int64_t* cellCount = nullptr);

    // Elements of `slots` that may be addressed: the lesser of count and capacity.
    int32_t ArrayLength() const { return slotCount < capacity ? slotCount : capacity; }

    // --- the record, in its fixed order ---
    ScriptValue* slots = nullptr;       // dense slot array, or null
    ZNObjectBase* poolNext = nullptr;   // next object in the object pool or a worker chain
    ZNObjectBase* scope = nullptr;      // enclosing scope of a call's locals (traced)
    ZNObjectBase* prototype = nullptr;  // traced
    void* aux[2] = {nullptr, nullptr};  // two blocks owned by the object runtime
    const char* className = nullptr;
    ObjectRuntimeHook getPropertyHook = nullptr;
    ObjectRuntimeHook hookWords[2] = {nullptr, nullptr};
    SlotMap* slotMap = nullptr;
    int32_t slotCount = 0;
    uint32_t flags = kObjectFlagExtensible;
    int32_t capacity = 0;
    uint32_t spareWord = 0;
    uint32_t markEpoch = 0;             // collector epoch of the last mark
    int32_t generation = 0;             // 0 to 3
    uint32_t allocEpoch = 0;            // collector epoch at construction or reuse
    int32_t gcIndex = -1;               // entry in the collector's object table, -1 when untracked
    int32_t objectKind = kObjectKindPlain;
    uint32_t defaultSlotKind = kKindUnset;
    uint32_t mapWord = 0;               // cleared when a map is made
    // The object runtime's two unnamed cells, kept apart from the slot ids of
    // names (ids 0 and 1 are also the first two variable names): 0 holds the
    // prototype object a function gives what it constructs, 1 an Array's or
    // Arguments object's element store. Both traced; unset when unused.
    ScriptValue reservedSlots[2];

protected:
    // Resets the record of a pooled object for reuse as a fresh object.
    void Reinitialise(int32_t slotCount, uint32_t defaultKind);
    friend ZNObjectBase* ZNObjectBase_Alloc(int32_t, uint32_t, bool);

private:
    // The slot for a name id: array element or map cell; null for a negative id.
    ScriptValue* SlotForId(int32_t id) { return id < 0 ? nullptr : VarSlot(id); }
    // The slot an adder writes, its old value released; null when nothing may be written.
    ScriptValue* PrepareAdd(const char* name);
    void ReleaseMapCells();
    void ClearReservedSlots();
};

class CScript;

// A function object: compiled bytecode or a built-in routine (of the built-in
// function table's shape), with the scope it captured and the self it is bound to.
class CScriptRef : public ZNObjectBase {
public:
    // Object kind 3; both values unset. Enters the collector's table.
    CScriptRef(int32_t slotCount, uint32_t defaultKind);
    ~CScriptRef() override;

    void* code = nullptr;              // code record of a compiled bytecode function
    BuiltinRoutine routine = nullptr;  // built-in routine
    int32_t scriptIndex = -1;          // a compiled game script, called by its index; -1 for none
    ScriptValue capturedScope;         // an object value: the scope link of a call's locals
    ScriptValue boundSelf;             // an object value: self of a call
    uint32_t spare[3] = {0, 0, 0};
    // Object runtime: the script record of a bytecode script function; the
    // has-instance test (0 no, 1 yes, 2 no prototype object) and the routine
    // `new` runs; for a built-in variable's accessor function, the variable's
    // getter or setter (called with (this, 0, value)).
    CScript* script = nullptr;
    int (*hasInstanceHook)(CScriptRef* function, const ScriptValue& value) = nullptr;
    BuiltinRoutine constructHook = nullptr;
    BuiltinRoutine accessorRoutine = nullptr;
};

// A plain object for the bytecode runtime and the object runtime: reused from
// the object pool when one is waiting, else new. With makeArray the object
// gets n slots (cleared, or of kind k when k is not undefined). Entered into
// the collector's table at generation 0. Null only when memory ran out.
ZNObjectBase* ZNObjectBase_Alloc(int32_t slotCount, uint32_t defaultKind, bool makeArray);

// The object pool: dead objects whose contents are released, waiting for reuse.
ZNObjectBase* ObjectPool_Head();
int64_t ObjectPool_Count();
void ObjectPool_Push(ZNObjectBase* object);
// Puts a chain linked through poolNext in front of the pool.
void ObjectPool_PushChain(ZNObjectBase* head, ZNObjectBase* tail, int64_t count);
// Takes the whole pool (for deletion at shut-down); the pool is then empty.
ZNObjectBase* ObjectPool_TakeAll();

// The number of instance variables of the game: the slot capacity of objects
// made by ScriptValue_SetNewObject and ScriptValue_SetNewScriptRef.
void Object_SetInstanceVariableCount(int32_t count);
int32_t Object_InstanceVariableCount();

// Builds a kind-6 value holding a new plain object (default slot kind unset)
// in storage that holds nothing. Out of memory: the value is undefined.
void ScriptValue_SetNewObject(ScriptValue& raw);
// The same with a new function object.
void ScriptValue_SetNewScriptRef(ScriptValue& raw);

class CInstance;
// Calls what a function object stands for with (self, other): a compiled game
// script through CallScriptByIndex, else its built-in routine with the
// arguments handed over as CallBuiltinByIndex hands them. The result is
// released first; a function object of neither kind leaves it undefined.
// Bound self and captured scope belong to the bytecode object runtime's call.
ScriptValue& ScriptRef_Call(const CScriptRef* function, CInstance* self, CInstance* other, ScriptValue& result,
                            int argc, ScriptValue** args);
