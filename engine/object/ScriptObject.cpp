// Script objects: construction, slot access, the named-property adders,
// contents release and the object pool.
#include "engine/object/ScriptObject.h"

#include <cstring>

#include "engine/code/Calls.h"
#include "engine/code/VariableNames.h"
#include "engine/object/GarbageCollector.h"
#include "engine/platform/MemoryManager.h"

namespace {

int32_t g_instanceVariableCount = 0;

ZNObjectBase* g_poolHead = nullptr;
int64_t g_poolCount = 0;

// Releases a value and leaves it undefined with a zero payload.
inline void ReleaseToUndefined(ScriptValue& v) {
    v.Free();
    v.bits = 0;
    v.flags = 0;
    v.kind = kKindUndefined;
}

// A fresh cell: the object's default kind, zero payload, no flags.
inline ScriptValue* NewCell(uint32_t kind) {
    ScriptValue* cell = ValueCellPool::Take();
    if (cell) {
        cell->bits = 0;
        cell->flags = 0;
        cell->kind = kind;
    }
    return cell;
}

// n cleared slots, each of kind k unless k is undefined (cleared memory reads as real 0).
ScriptValue* NewSlotArray(int32_t n, uint32_t kind) {
    if (n <= 0) return nullptr;
    auto* slots = static_cast<ScriptValue*>(MM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(n), true));
    if (slots && kind != kKindUndefined)
        for (int32_t i = 0; i < n; ++i) slots[i].kind = kind;
    return slots;
}

}  // namespace

// ---------------------------------------------------------------------------
// Allocation

void* CInstanceBase::operator new(size_t size) noexcept { return MM_ALLOC(size, false); }

void CInstanceBase::operator delete(void* block) noexcept { MM_FREE(block); }

ZNObjectBase::ZNObjectBase(int32_t n, uint32_t defaultKind)
    : slotCount(n), capacity(n), defaultSlotKind(defaultKind) {
    // One below the current epoch: a fresh object never counts as already
    // marked, even when it is made while a collection runs.
    const uint32_t epoch = GC_CurrentEpoch();
    markEpoch = epoch - 1;
    allocEpoch = epoch;    reservedSlots[0].InitUnset();
    reservedSlots[1].InitUnset();
}

ZNObjectBase::~ZNObjectBase() {
    GC_ObjectDestroyed(this);
    ReleaseMapCells();
    if (slots) {
        for (int32_t i = 0; i < capacity; ++i) slots[i].Free();
        MM_FREE(slots);
        slots = nullptr;
    }
    MM_FREE(aux[0]);
    MM_FREE(aux[1]);
    aux[0] = aux[1] = nullptr;
    reservedSlots[0].Free();
    reservedSlots[1].Free();
}

void ZNObjectBase::Reinitialise(int32_t n, uint32_t defaultKind) {
    // Everything but the (emptied) map goes back to what the constructor
    // gives: a reused object must not keep the hooks, flags or class of the
    // object it used to be.
    poolNext = nullptr;
    scope = nullptr;
    prototype = nullptr;
    className = nullptr;
    getPropertyHook = nullptr;
    hookWords[0] = hookWords[1] = nullptr;
    if (aux[0] || aux[1]) {
        MM_FREE(aux[0]);
        MM_FREE(aux[1]);
        aux[0] = aux[1] = nullptr;
    }
    if (slots) {
        for (int32_t i = 0; i < capacity; ++i) slots[i].Free();
        MM_FREE(slots);
        slots = nullptr;
    }
    ClearReservedSlots();
    slotCount = n;
    capacity = n;
    flags = kObjectFlagExtensible;
    spareWord = 0;
    objectKind = kObjectKindPlain;
    defaultSlotKind = defaultKind;
    markEpoch = GC_CurrentEpoch() - 1;
}

void ZNObjectBase::ClearReservedSlots() {
    for (ScriptValue& cell : reservedSlots) {
        cell.Free();
        cell.InitUnset();
    }
}

ZNObjectBase* ZNObjectBase_Alloc(int32_t n, uint32_t defaultKind, bool makeArray) {
    if (n < 0) n = 0;
    ZNObjectBase* object = g_poolHead;
    if (object) {
        g_poolHead = object->poolNext;
        --g_poolCount;
        object->Reinitialise(n, defaultKind);
    } else {
        object = new ZNObjectBase(n, defaultKind);
        if (!object) return nullptr;
    }
    if (makeArray && !object->slots) {
        object->slots = NewSlotArray(n, defaultKind);
        object->capacity = object->slots ? n : 0;
    }
    GC_TrackObject(object);
    return object;
}

CScriptRef::CScriptRef(int32_t n, uint32_t defaultKind) : ZNObjectBase(n, defaultKind) {
    objectKind = kObjectKindFunction;
    capturedScope.InitUnset();
    boundSelf.InitUnset();
    GC_TrackObject(this);
}

CScriptRef::~CScriptRef() {
    capturedScope.Free();
    boundSelf.Free();
}

void Object_SetInstanceVariableCount(int32_t count) { g_instanceVariableCount = count < 0 ? 0 : count; }
int32_t Object_InstanceVariableCount() { return g_instanceVariableCount; }

void ScriptValue_SetNewObject(ScriptValue& raw) {
    ZNObjectBase* object = ZNObjectBase_Alloc(g_instanceVariableCount, kKindUnset, false);
    raw.flags = 0;
    if (!object) {
        raw.bits = 0;
        raw.kind = kKindUndefined;
        return;
    }
    raw.kind = kKindObject;
    raw.obj = object;
    // The value may already sit in an older container's slot.
    GC_WriteBarrierStore(GC_Owner(), object);
}

void ScriptValue_SetNewScriptRef(ScriptValue& raw) {
    CScriptRef* ref = new CScriptRef(g_instanceVariableCount, kKindUnset);
    raw.flags = 0;
    if (!ref) {
        raw.bits = 0;
        raw.kind = kKindUndefined;
        return;
    }
    raw.kind = kKindObject;
    raw.obj = ref;
    GC_WriteBarrierStore(GC_Owner(), ref);
}

ScriptValue& ScriptRef_Call(const CScriptRef* function, CInstance* self, CInstance* other, ScriptValue& result,
                            int argc, ScriptValue** args) {
    result.Free();
    result.bits = 0;
    result.flags = 0;
    result.kind = kKindUndefined;
    if (!function) return result;
    if (function->scriptIndex >= 0) return CallScriptByIndex(self, other, result, argc, function->scriptIndex, args);
    if (!function->routine) return result;
    if (argc < 0) argc = 0;
    constexpr int kLocal = 16;
    ScriptValue local[kLocal];
    ScriptValue* values =
        argc <= kLocal ? local : static_cast<ScriptValue*>(MM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(argc), false));
    if (!values) return result;
    // Byte copies: the routine reads the caller's values without owning them.
    for (int i = 0; i < argc; ++i) std::memcpy(static_cast<void*>(&values[i]), args[i], sizeof(ScriptValue));
    function->routine(result, self, other, argc, values);
    if (values != local) MM_FREE(values);
    return result;
}

// ---------------------------------------------------------------------------
// Slot access

ScriptValue* ZNObjectBase::GetVarSlot(int32_t id) { return FindOrAllocSlot(id); }

ScriptValue* ZNObjectBase::FindOrAllocSlot(int32_t id) {
    if (!slotMap) {
        CreateSlotMap();
        if (!slotMap) return nullptr;
    }
    if (ScriptValue* cell = slotMap->Lookup(id)) return cell;
    ScriptValue* cell = NewCell(defaultSlotKind);
    if (!cell) return nullptr;
    slotMap->Insert(id, cell);
    return cell;
}

ScriptValue* ZNObjectBase::FindSlot(int32_t id) {
    if (!slotMap) {
        CreateSlotMap();
        if (!slotMap) return nullptr;
    }
    return slotMap->Lookup(id);
}

ScriptValue* ZNObjectBase::GetSlotByName(const char* name) {
    if (!name) return nullptr;
    return SlotForId(Variable_GetSlotIndex(this, name));
}

ScriptValue* ZNObjectBase::FindSlotByName(const char* name) {
    if (!name) return nullptr;
    return SlotForId(Variable_FindSlotIndex(this, name));
}

bool ZNObjectBase::HasNamedSlot(const char* name) {
    if (!slotMap || !name) return false;
    const int32_t id = Variable_FindSlotIndex(this, name);
    if (id < 0) return false;
    const ScriptValue* cell = slotMap->Lookup(id);
    return cell && cell->Kind() != kKindUnset;
}

void ZNObjectBase::ReleaseMapCells() {
    if (!slotMap) return;
    int cursor = 0;
    while (ScriptValue* cell = slotMap->NextCell(cursor, nullptr)) {
        ReleaseToUndefined(*cell);
        ValueCellPool::Give(cell);
    }
    SlotMap::Destroy(slotMap);
    slotMap = nullptr;
}

void ZNObjectBase::CreateSlotMap() {
    ReleaseMapCells();
    mapWord = 0;
    slotMap = SlotMap::Create();
}

void ZNObjectBase::CopySlotMap(const ZNObjectBase* source) {
    if (source == this) return;  // the copy would release its own source first
    CreateSlotMap();
    if (!slotMap || !source || !source->slotMap) return;
    // This object is the container of every object value copied in.
    GC_PushOwner(this);
    int cursor = 0;
    int32_t id = 0;
    while (const ScriptValue* from = source->slotMap->NextCell(cursor, &id)) {
        ScriptValue* cell = ValueCellPool::Take();
        if (!cell) break;
        cell->CopyFrom(*from);
        slotMap->Insert(id, cell);
    }
    GC_PopOwner();
}

// ---------------------------------------------------------------------------
// Named property adders

ScriptValue* ZNObjectBase::PrepareAdd(const char* name) {
    if (!IsExtensible() || !name) return nullptr;
    return SlotForId(Variable_GetSlotIndex(this, name));
}

void ZNObjectBase::AddString(const char* name, const char* text, uint32_t attributes) {
    ScriptValue* slot = PrepareAdd(name);
    if (!slot) return;
    // Copy the text before the old value goes: it may be the text being stored.
    ScriptValue fresh;
    fresh.SetNewString(text);
    slot->Free();
    *slot = fresh;
    slot->flags = attributes;
}

void ZNObjectBase::AddValue(const char* name, const ScriptValue& value, uint32_t attributes) {
    ScriptValue* slot = PrepareAdd(name);
    if (!slot) return;
    GC_PushOwner(this);
    slot->Assign(value);  // safe when the value lives inside what the slot releases
    GC_PopOwner();
    slot->flags = attributes;
}

void ZNObjectBase::AddInt(const char* name, int64_t value, uint32_t attributes) {
    AddReal(name, static_cast<double>(value), attributes);
}

void ZNObjectBase::AddReal(const char* name, double value, uint32_t attributes) {
    ScriptValue* slot = PrepareAdd(name);
    if (!slot) return;
    slot->SetReal(value);
    slot->flags = attributes;
}

void ZNObjectBase::AddObject(const char* name, ZNObjectBase* object, uint32_t attributes) {
    ScriptValue* slot = PrepareAdd(name);
    if (!slot) return;
    slot->Free();
    slot->obj = object;
    slot->kind = kKindObject;
    slot->flags = attributes;
    GC_WriteBarrierStore(this, object);
}

void ZNObjectBase::AddPtr(const char* name, void* pointer, uint32_t attributes) {
    ScriptValue* slot = PrepareAdd(name);
    if (!slot) return;
    slot->SetPtr(pointer);
    // An added pointer is never owned: an attribute word must not make its
    // release delete an object that is not ours.
    slot->flags = attributes & ~static_cast<uint32_t>(kValueFlagOwnsNative);
}

void ZNObjectBase::AddBool(const char* name, bool value, uint32_t attributes) {
    ScriptValue* slot = PrepareAdd(name);
    if (!slot) return;
    slot->SetBool(value);
    slot->flags = attributes;
}

// ---------------------------------------------------------------------------
// Release

void ZNObjectBase::ReleaseContents(bool keepMap, ScriptValue** cellHead, ScriptValue** cellTail, int64_t* cellCount) {
    if (slots) {
        for (int32_t i = 0; i < capacity; ++i) ReleaseToUndefined(slots[i]);
        MM_FREE(slots);
        slots = nullptr;
    }
    slotCount = 0;
    capacity = 0;
    if (slotMap) {
        int cursor = 0;
        while (ScriptValue* cell = slotMap->NextCell(cursor, nullptr)) {
            ReleaseToUndefined(*cell);
            if (cellHead) {
                ValueCellPool::ChainCell(cell, cellHead, cellTail);
                if (cellCount) ++*cellCount;
            } else {
                ValueCellPool::Give(cell);
            }
        }
        if (keepMap && slotMap->Capacity() <= SlotMap::kInitialCapacity) {
            slotMap->Clear();
        } else {
            SlotMap::Destroy(slotMap);
            slotMap = nullptr;
        }
    }
    MM_FREE(aux[0]);
    MM_FREE(aux[1]);
    aux[0] = aux[1] = nullptr;
    ClearReservedSlots();
    prototype = nullptr;
}

// ---------------------------------------------------------------------------
// Object pool

ZNObjectBase* ObjectPool_Head() { return g_poolHead; }
int64_t ObjectPool_Count() { return g_poolCount; }

void ObjectPool_Push(ZNObjectBase* object) {
    object->scope = nullptr;
    object->poolNext = g_poolHead;
    g_poolHead = object;
    ++g_poolCount;
}

void ObjectPool_PushChain(ZNObjectBase* head, ZNObjectBase* tail, int64_t count) {
    if (!head) return;
    tail->poolNext = g_poolHead;
    g_poolHead = head;
    g_poolCount += count;
}

ZNObjectBase* ObjectPool_TakeAll() {
    ZNObjectBase* head = g_poolHead;
    g_poolHead = nullptr;
    g_poolCount = 0;
    return head;
}
