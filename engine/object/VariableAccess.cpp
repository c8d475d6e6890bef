// Variable access by id: built-ins, instance slots, selectors, globals and the
// scope chain.
#include "engine/object/VariableAccess.h"

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/ValueConvert.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Reads and writes script variables by id. Ids below kBuiltinVariableIdLimit go to the getters and
// setters of the built-in table; for the rest, the id less kVariableIdBase is a slot in an
// object's array or slot map. Calls that take a selector pick their instances through
// ForEachChosen and then work on each one, while globals and the scope chain use the same slot
// helpers on g_global and on the objects linked from g_scopeHead. Slot stores run between
// GC_PushOwner and GC_PopOwner, so the collector knows which object contains the stored value.
CurrentSelfHook g_currentSelf = nullptr;
VariableAccessorCalls g_accessors;

ZNObjectBase* g_global = nullptr;
int32_t g_globalCount = 0;
// Null exactly when g_globalFlagCount is 0, so a range test against the count is enough before
// indexing.
uint8_t* g_globalFlags = nullptr;
int32_t g_globalFlagCount = 0;
constexpr int32_t kGlobalFlagTableSize = 10000;

ZNObjectBase* g_scopeHead = nullptr;

// Selector shown in index errors of writes that have no selector of their own.
constexpr int32_t kShownGlobal = kVarKindGlobal;
constexpr int32_t kShownScope = kVarKindScopeChain;

// ---------------------------------------------------------------------------
// Slots

// Neither destroyed nor deactivated.
inline bool Usable(const CInstance* instance) {
    return (instance->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0;
}

// The selector a write's index error shows for the object written.
inline int32_t ShownSelector(const CInstance* instance) {
    if (instance->objectKind == kObjectKindInstance) return instance->id;
    return static_cast<const ZNObjectBase*>(instance) == g_global ? kShownGlobal : kSelectorSelf;
}

// The slot's cell when it exists; creates nothing, so a read of a missing
// variable allocates nothing.
inline ScriptValue* ExistingSlot(ZNObjectBase* object, int32_t slot) {
    // The array answers for the slots it covers and the map for those beyond it. No lower bound is
    // tested here: callers turn negative slots away first.
    if (object->slots && slot < object->ArrayLength()) return &object->slots[slot];
    if (const SlotMap* map = object->slotMap) return map->Lookup(slot);
    return nullptr;
}

// The slot's cell, made unset when absent. Null only when memory ran out.
inline ScriptValue* SlotForWrite(ZNObjectBase* object, int32_t slot) {
    // Looks in the same order as ExistingSlot, so a read and a write settle on the same cell; only
    // a slot found in neither place is allocated.
    if (object->slots && slot < object->ArrayLength()) return &object->slots[slot];
    if (const SlotMap* map = object->slotMap) {
        if (ScriptValue* cell = map->Lookup(slot)) return cell;
    }
    return object->FindOrAllocSlot(slot);
}

// A negative element index would store nothing (the array code refuses it);
// the write is an error of the script, reported as an index out of range.
[[gnu::cold]] void RaiseWriteIndexError(const ScriptValue& cell, int32_t arrayIndex, int32_t shownSelector,
                                        int32_t id) {
    int32_t i, j;
    ArrayIndex_Split(arrayIndex, i, j);
    const ScriptArray* a = (cell.Kind() == kKindArray) ? cell.arr : nullptr;
    ArrayIndexFailure.failed = 1;
    ArrayIndexFailure.first = i;
    ArrayIndexFailure.second = j;
    ArrayIndexFailure.rowCount = a ? a->rowCount : 0;
    // A cell that is no array reports 0 rows and length -1. In an array, -1 means that row i does
    // not exist, which also keeps rows[i] from being read out of bounds.
    ArrayIndexFailure.rowLength = (a && i >= 0 && i < a->rowCount) ? a->rows[i].length : -1;
    Error_Runtime("Variable Index [%d,%d] out of range [%d,%d] - %d.%d(%d,%d)", i, j, ArrayIndexFailure.rowCount,
                  ArrayIndexFailure.rowLength, shownSelector, id, id, arrayIndex);
}

// Stores the value into the cell (or its element). False, nothing stored,
// for a negative element index.
inline bool StoreInto(ScriptValue& cell, const ScriptValue& value, int32_t arrayIndex, int32_t shownSelector,
                      int32_t id) {
    // NoArrayIndex is let through because it marks a write with no element index, whatever its
    // sign.
    if (arrayIndex < 0 && arrayIndex != NoArrayIndex) {
        RaiseWriteIndexError(cell, arrayIndex, shownSelector, id);
        return false;
    }
    cell.SetVariable(value, arrayIndex);
    return true;
}

// A global-style store: the slot's flag word survives the store, and a slot
// that was never set gets the word of a new variable.
void StoreKeepingFlags(ScriptValue& cell, const ScriptValue& value, int32_t arrayIndex, int32_t shownSelector,
                       int32_t id) {
    // Both facts are taken before the store, which replaces the kind and may replace the flag
    // word.
    const uint32_t flags = cell.flags;
    const bool wasUnset = cell.Kind() == kKindUnset;
    // A refused store leaves the flag word as it was, even for an unset slot.
    if (StoreInto(cell, value, arrayIndex, shownSelector, id)) cell.flags = wasUnset ? kGlobalSlotNewFlags : flags;
}

// When the name is a function's (built-in, script or extension), the result
// becomes a new method value of it. The result holds nothing on entry.
bool MethodForName(const char* name, ScriptValue& result) {
    int index = -1;
    if (!name || !Function_FindIndex(name, &index)) return false;
    // Script functions occupy one band of call indices: kCallIndexScriptBase + 7 becomes
    // scriptIndex 7. An index outside the band is looked up in the function table below.
    if (index >= kCallIndexScriptBase && index < kCallIndexExtensionBase) {
        // A script has no entry in the built-in table: the method calls it by its index.
        ScriptValue_SetNewScriptRef(result);
        if (result.Kind() == kKindObject && result.obj)
            static_cast<CScriptRef*>(result.obj)->scriptIndex = index - kCallIndexScriptBase;
        return true;
    }
    const char* entryName = nullptr;
    BuiltinRoutine routine = nullptr;
    int argCount = 0;
    Function_GetEntry(index, &entryName, &routine, &argCount);
    ScriptValue_SetNewScriptRef(result);
    // The kind is tested again because the new reference may not have been made; only a real
    // object has a routine field to fill.
    if (result.Kind() == kKindObject && result.obj) static_cast<CScriptRef*>(result.obj)->routine = routine;
    return true;
}

inline bool IsAccessor(const ScriptValue& v) {
    return v.Kind() == kKindObject && v.obj && v.obj->objectKind == kObjectKindAccessor;
}

// ---------------------------------------------------------------------------
// Choosing instances for a selector

enum class PendingMatch {
    Ancestry,  // the instance's object is the selector or descends from it
    Exact,     // the instance's object index is the selector
};

inline bool MatchesObject(const CInstance* instance, int32_t objectIndex, PendingMatch match) {
    // An equal index matches in both modes and spares the walk up the object's ancestors.
    if (instance->objectIndex == objectIndex) return true;
    if (match == PendingMatch::Exact) return false;
    return instance->objectDef && instance->objectDef->InheritsFrom(objectIndex);
}

// Calls visit(instance) for each instance the selector chooses, in order, until
// visit returns false. The pending lists are read afresh at each step: a write
// may append to them.
template <typename Visit>
void ForEachChosen(int32_t selector, PendingMatch match, bool activatedToo, Visit&& visit) {
    // Instance ids lie above object indices, so this test must come before the selector is used as
    // an object index. At most one instance is visited, so what visit returns does not matter.
    if (selector >= kSelectorFirstInstanceId) {
        CInstance* instance = Instance_FindById(selector);
        if (instance && !instance->IsMarked()) visit(instance);
        return;
    }
    if (selector == kSelectorAll) {
        const Room* room = CurrentRoom;
        if (!room) return;
        for (CInstance* instance = room->activeInstances.first; instance;) {
            // The link is read before the visit, since a visit can run a setter that unlinks or
            // moves the instance.
            CInstance* next = instance->next;
            if (Usable(instance) && !visit(instance)) return;
            instance = next;
        }
        return;
    }
    // kSelectorAll has been dealt with above; any other negative selector chooses nothing, so a
    // caller has to resolve relative selectors such as self beforehand.
    if (selector < 0) return;

    // Asks for the list entry by position at each step and stops at the first null. For an unknown
    // object this part is skipped, but the pending lists are still searched.
    if (Object_Get(selector)) {
        for (int32_t i = 0; CInstance* instance = ObjectInstances_AllAt(selector, i); ++i)
            if (Usable(instance) && !visit(instance)) return;
    }
    // The count is tested again on each pass, so a matching instance that a visit appends is
    // visited in this same walk.
    for (int32_t k = 0; k < ChangedObjectList.count; ++k) {
        CInstance* instance = ChangedObjectList.items[k];
        if (Usable(instance) && MatchesObject(instance, selector, match) && !visit(instance)) return;
    }
    // Slot writes and object-name queries stop here; reads and writes by variable id go on to the
    // instances waiting in ActivatedList.
    if (!activatedToo) return;
    for (int32_t k = 0; k < ActivatedList.count; ++k) {
        CInstance* instance = ActivatedList.items[k];
        if (Usable(instance) && MatchesObject(instance, selector, match) && !visit(instance)) return;
    }
}

CInstance* FirstChosenInstance(int32_t selector, PendingMatch match) {
    CInstance* first = nullptr;
    // Returning false ends the walk at the first match. A read by object therefore prefers the
    // object's own list, then the changed instances, then the activated ones.
    ForEachChosen(selector, match, true, [&first](CInstance* instance) {
        first = instance;
        return false;
    });
    return first;
}

// ---------------------------------------------------------------------------
// Hooks of the calls module

bool ReadHook(int32_t selector, int32_t variableId, int32_t arrayIndex, ScriptValue& result) {
    return Variable_GetValue_Id(selector, variableId, arrayIndex, result);
}
bool NoInstanceHook() { return Variable_NoInstanceFlag; }
int32_t SelfIdHook() {
    // With no hook installed, or with a self that is not a game instance, the answer is -1.
    const CInstance* self = Instance_GameOrNull(g_currentSelf ? g_currentSelf() : nullptr);
    return self ? self->id : -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Set-up and lookups

void VariableAccess_Init() {
    // Value-initialised, so a hook that is not set below is null rather than garbage.
    VariableReadHooks hooks{};
    hooks.getValue = ReadHook;
    hooks.noInstanceForObject = NoInstanceHook;
    hooks.selfInstanceId = SelfIdHook;
    Calls_SetVariableReadHooks(hooks);
}

CurrentSelfHook Variable_SetCurrentSelfHook(CurrentSelfHook hook) {
    // Handed back so that a caller can install a hook for a while and then restore the earlier
    // one.
    CurrentSelfHook previous = g_currentSelf;
    g_currentSelf = hook;
    return previous;
}

ObjectDef* Object_Lookup(int32_t objectIndex) { return Object_Get(objectIndex); }

// ---------------------------------------------------------------------------
// One instance

bool Variable_GetValue_DirectSlow(CInstance* instance, int32_t id, int32_t arrayIndex, ScriptValue& result) {
    // Only the kind is written and nothing is released, so result must not hold a counted value on
    // entry. A false return from the checks below leaves it unset.
    result.kind = kKindUnset;
    if (id < kBuiltinVariableIdLimit) {
        // Only registered entries are called: an id past the count (or a
        // negative one) names nothing.
        if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(g_BuiltinVariableCount)) return false;
        // Only game instances have the per-instance built-ins: in the global
        // instance or a script object their getters see no instance at all.
        return g_BuiltinVariables[id].getter(Instance_GameOrNull(instance), arrayIndex, result);
    }
    const int32_t slot = id - kVariableIdBase;
    // An object of capacity 0 has no variables, so the read fails without looking at its storage.
    if (slot < 0 || !instance || instance->capacity == 0) return false;
    ScriptValue* cell = ExistingSlot(instance, slot);
    if (!cell) return false;
    return result.GetVariable(*cell, arrayIndex);
}

bool Variable_SetValue_DirectSlow(CInstance* instance, int32_t id, int32_t arrayIndex, const ScriptValue& value) {
    if (id < kBuiltinVariableIdLimit) {
        if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(g_BuiltinVariableCount)) return false;
        const BuiltinVariableSetter setter = g_BuiltinVariables[id].setter;
        // A null setter marks a read-only built-in, and writing to it reports false.
        return setter ? setter(Instance_GameOrNull(instance), arrayIndex, value) : false;
    }
    const int32_t slot = id - kVariableIdBase;
    if (slot < 0 || !instance) return false;
    // A write to an object of capacity 0 is dropped but reported as done, whereas a read from it
    // reports false.
    if (instance->capacity == 0) return true;
    // The instance is the container of whatever object the store puts in it.
    GC_PushOwner(instance);
    ScriptValue* cell = SlotForWrite(instance, slot);
    // The outcome is kept in a local so that the owner is popped whether the cell could not be
    // made, the index was refused or the value was stored.
    const bool stored = cell && StoreInto(*cell, value, arrayIndex, ShownSelector(instance), id);
    GC_PopOwner();
    return stored;
}

// ---------------------------------------------------------------------------
// By selector

bool Variable_GetValue_Id(int32_t selector, int32_t id, int32_t arrayIndex, ScriptValue& result) {
    // Cleared on entry and set only when no instance is found, so after a false return the caller
    // can tell a missing instance from a missing variable.
    Variable_NoInstanceFlag = false;
    // The error path words a failure from this record: one left by an earlier
    // access must not be taken for this read's.
    ArrayIndexFailure.failed = 0;
    CInstance* instance = FirstChosenInstance(selector, PendingMatch::Ancestry);
    if (!instance) {
        Variable_NoInstanceFlag = true;
        return false;
    }
    return Variable_GetValue_Direct(instance, id, arrayIndex, result);
}

bool Variable_GetValue(int32_t selector, int32_t slot, int32_t arrayIndex, ScriptValue& result) {
    if (slot < 0) return false;
    // Exact matching: from the pending lists, only instances whose own object index equals the
    // selector are taken, not those of descendants.
    CInstance* instance = FirstChosenInstance(selector, PendingMatch::Exact);
    if (!instance) return false;
    // Unlike Variable_GetValue_Id, this makes the slot when it is absent, so a missing variable
    // reads as unset.
    ScriptValue* cell = SlotForWrite(instance, slot);
    if (!cell) return false;
    result.GetVariable(*cell, arrayIndex);
    // True says that an instance and a cell were found; the outcome of the element read is not
    // passed on.
    return true;
}

bool Variable_SetValue(int32_t selector, int32_t id, int32_t arrayIndex, const ScriptValue& value) {
    if (selector < 0 && selector != kSelectorAll) return false;
    bool written = false;
    bool last = false;
    // The visitor returns true each time, so the write reaches all chosen instances, and the
    // result is that of the last one. If three instances match and only the third refuses the
    // value, the call returns false although two were changed.
    ForEachChosen(selector, PendingMatch::Ancestry, true, [&](CInstance* instance) {
        written = true;
        last = Variable_SetValue_Direct(instance, id, arrayIndex, value);
        return true;
    });
    if (written) return last;
    // These selectors name no object, so the message leaves the name out.
    if (selector == kSelectorAll || selector >= kSelectorFirstInstanceId) {
        Error_Runtime("Unable to find any instance for object index '%d'", selector);
    } else {
        const char* name = nullptr;
        // The name is asked for only when the object exists; otherwise the message shows (null).
        if (Object_Get(selector)) name = Object_GetName(selector);
        Error_Runtime("Unable to find any instance for object index '%d' name '%s'", selector, name ? name : "(null)");
    }
    return false;
}

bool Variable_SetSlotValue(int32_t selector, int32_t slot, int32_t arrayIndex, const ScriptValue& value) {
    if (selector < 0 && selector != kSelectorAll) return false;
    // A negative slot is ignored without an error.
    if (slot < 0) return true;
    // Errors show variables by id, so the slot is turned back into one: slot 3 becomes
    // kVariableIdBase + 3.
    const int32_t id = slot + kVariableIdBase;
    // The pair of owner calls sits inside the visitor, because each instance is the container of
    // its own copy of the value.
    ForEachChosen(selector, PendingMatch::Exact, false, [&](CInstance* instance) {
        GC_PushOwner(instance);
        if (ScriptValue* cell = SlotForWrite(instance, slot)) StoreInto(*cell, value, arrayIndex, selector, id);
        GC_PopOwner();
        return true;
    });
    return true;
}

const char* Selector_GetObjectName(int32_t selector) {
    static const char* const kUnknown = "<unknown_object>";
    if (selector == kSelectorAll) {
        CInstance* first = nullptr;
        // The first usable instance of the current room stands for the whole selection.
        ForEachChosen(kSelectorAll, PendingMatch::Exact, false, [&first](CInstance* instance) {
            first = instance;
            return false;
        });
        if (!first) {
            // Only the all-selector raises this flag here; an unknown instance id or a negative
            // selector gives the placeholder name alone.
            Variable_NoInstanceFlag = true;
            return kUnknown;
        }
        // Both branches reduce the selector to an object index, so the last line can name it like
        // a plain one.
        selector = first->objectIndex;
    } else if (selector >= kSelectorFirstInstanceId) {
        const CInstance* instance = Instance_FindById(selector);
        if (!instance || instance->IsMarked()) return kUnknown;
        selector = instance->objectIndex;
    } else if (selector < 0) {
        return kUnknown;
    }
    return Object_GetName(selector);
}

// ---------------------------------------------------------------------------
// Globals

void Variable_Global_SetInstance(ZNObjectBase* global) { g_global = global; }
ZNObjectBase* Variable_Global_Instance() { return g_global; }
// Negative counts become 0, so the save and load loops can use the count without a test of their
// own.
void Variable_Global_SetCount(int32_t count) { g_globalCount = count > 0 ? count : 0; }
int32_t Variable_Global_Count() { return g_globalCount; }

bool Variable_Global_Get(int32_t id, int32_t arrayIndex, ScriptValue& result) {
    ZNObjectBase* global = g_global;
    const int32_t slot = id - kVariableIdBase;
    if (!global || global->capacity == 0 || slot < 0) return false;
    // Makes the slot when it is absent, so a first read of a global adds an unset cell to the
    // global object.
    ScriptValue* cell = SlotForWrite(global, slot);
    if (!cell) return false;
    const bool read = result.GetVariable(*cell, arrayIndex);
    // A global that was never set may still be the name of a function. Because result is unset at
    // this point, it meets MethodForName's condition of holding nothing.
    if (result.Kind() == kKindUnset) {
        // The new runtime names global slots in the instance name table.
        const int32_t kind = Variable_NewRuntime() ? kVarKindSelf : kVarKindGlobal;
        if (MethodForName(Variable_GetName("", kind, id), result)) return true;
    }
    return read;
}

void Variable_Global_SetBySlot(int32_t id, int32_t arrayIndex, const ScriptValue& value) {
    ZNObjectBase* global = g_global;
    if (!global) return;
    GC_PushOwner(global);
    const int32_t slot = id - kVariableIdBase;
    if (global->capacity != 0 && slot >= 0) {
        if (ScriptValue* cell = SlotForWrite(global, slot)) StoreKeepingFlags(*cell, value, arrayIndex, kShownGlobal, id);
    }
    // Outside the test, so the owner pushed above is popped even when nothing was stored.
    GC_PopOwner();
}

uint8_t Variable_Global_IsFlagged(int32_t id) {
    const int32_t slot = id - kVariableIdBase;
    // Without a table the count is 0, so each id reads as not flagged.
    if (slot < 0 || slot >= g_globalFlagCount) return 0;
    return g_globalFlags[slot];
}

void Variable_Global_SetFlag(int32_t slot, uint8_t value) {
    if (slot >= 0 && slot < g_globalFlagCount) g_globalFlags[slot] = value;
}

void Variable_Global_AllocFlags() {
    // Drops the earlier table first, so repeated calls do not leak it.
    Variable_Global_FreeFlags();
    g_globalFlags = static_cast<uint8_t*>(MM_ALLOC(kGlobalFlagTableSize, true));
    // A failed allocation leaves a count of 0, and the flag functions then read 0 and ignore
    // writes.
    g_globalFlagCount = g_globalFlags ? kGlobalFlagTableSize : 0;
}

void Variable_Global_FreeFlags() {
    if (g_globalFlags) MM_FREE(g_globalFlags);
    g_globalFlags = nullptr;
    g_globalFlagCount = 0;
}

int32_t Variable_Global_FlagCount() { return g_globalFlagCount; }

void Variable_Global_Serialise(ValueStream& out) {
    // The layout is the global count, one value for each slot, the flag count, then each flag as a
    // 32-bit number. Variable_Global_Deserialise reads in the same order, so the two must change
    // together.
    out.WriteS32(g_globalCount);
    ScriptValue unset;
    unset.InitUnset();
    for (int32_t slot = 0; slot < g_globalCount; ++slot) {
        // Looks without creating, so saving does not add cells. A missing slot is written as
        // unset, which keeps each value's position in the stream equal to its slot.
        const ScriptValue* cell = g_global ? ExistingSlot(g_global, slot) : nullptr;
        ScriptValue_Serialise(cell ? *cell : unset, out);
    }
    out.WriteS32(g_globalFlagCount);
    for (int32_t i = 0; i < g_globalFlagCount; ++i) out.WriteS32(g_globalFlags[i]);
}

bool Variable_Global_Deserialise(ValueStream& in) {
    // Everything is read into staging first, so a section that turns out to be
    // cut short or corrupt leaves the running globals as they were.
    int32_t count = 0;
    // Values are stored by position alone, so a save with a different number of globals cannot be
    // matched to the running ones.
    if (!in.ReadS32(count) || count != g_globalCount) {
        Error_Runtime("Save game format has changed");
        return false;
    }
    ScriptValue* staged = nullptr;
    if (count > 0) {
        staged = static_cast<ScriptValue*>(MM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(count), true));
        if (!staged) return false;
    }
    int32_t read = 0;
    bool ok = true;
    for (; read < count && ok; ++read) {
        // read also counts the value that failed, because the step runs before the test of ok.
        // With 5 values and a failure on the third, read ends at 3 and the cleanup frees entries 0
        // to 2, each of them initialised here.
        staged[read].InitUnset();
        ok = ScriptValue_Deserialise(staged[read], in);
    }

    int32_t flagCount = 0;
    uint8_t* flags = nullptr;
    // A flag count larger than what is left in the stream cannot be met, so it is refused before
    // it sizes an allocation.
    if (ok) ok = in.ReadS32(flagCount) && flagCount >= 0 && flagCount <= in.Remaining();
    if (ok && flagCount > 0) {
        flags = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(flagCount), true));
        ok = flags != nullptr;
        for (int32_t i = 0; ok && i < flagCount; ++i) {
            int32_t v = 0;
            ok = in.ReadS32(v);
            // Flags come back as 0 or 1 only: a saved 2 is restored as 1.
            flags[i] = v != 0 ? 1 : 0;
        }
    }

    // From here on nothing can turn ok false, so the running globals and their flags are replaced
    // together or not at all.
    if (ok) {
        ZNObjectBase* global = g_global;
        if (global) GC_PushOwner(global);
        for (int32_t slot = 0; slot < count; ++slot) {
            ScriptValue* cell = (global && global->capacity != 0) ? SlotForWrite(global, slot) : nullptr;
            if (cell) cell->Assign(staged[slot]);
        }
        if (global) GC_PopOwner();
        Variable_Global_FreeFlags();
        g_globalFlags = flags;
        g_globalFlagCount = flagCount;
        // The table now belongs to g_globalFlags; clearing the local keeps the cleanup below from
        // freeing it.
        flags = nullptr;
    }
    // Runs on success as well: the globals were assigned from the staged values, which still have
    // to release what they hold.
    for (int32_t k = 0; k < read; ++k) staged[k].Free();
    if (staged) MM_FREE(staged);
    if (flags) MM_FREE(flags);
    if (!ok) Error_Runtime("Save game format has changed");
    return ok;
}

// ---------------------------------------------------------------------------
// Scope chain

void Variable_Scope_SetGlobal(ZNObjectBase* head) { g_scopeHead = head; }
ZNObjectBase* Variable_Scope_Global() { return g_scopeHead; }

void Variable_SetAccessorCalls(const VariableAccessorCalls& calls) { g_accessors = calls; }

bool Variable_Scope_Get(int32_t id, int32_t arrayIndex, ScriptValue& result) {
    result.InitUnset();
    const int32_t slot = id - kVariableIdBase;
    if (slot < 0) return false;
    ZNObjectBase* holder = nullptr;
    for (ZNObjectBase* object = g_scopeHead; object; object = object->scope) {
        if (object->capacity == 0) continue;
        // Unset cells do not end the search, so the walk goes outward from the head until an
        // object gives a set value. Objects passed on the way gain an unset cell when they had
        // none.
        ScriptValue* cell = SlotForWrite(object, slot);
        if (!cell) continue;
        result.GetVariable(*cell, arrayIndex);
        if (result.Kind() != kKindUnset) {
            // Kept for the accessor call below, which needs the object the property was found in.
            holder = object;
            break;
        }
    }
    if (holder && IsAccessor(result)) {
        const ScriptValue accessor = result;  // an object value: nothing counted
        // The accessor is only the means of getting the value, so result is emptied for the getter
        // to fill.
        result.InitUnset();
        if (g_accessors.callGetter) {
            if (!g_accessors.callGetter(holder, result, accessor)) {
                // A thrown getter gives no value, not a method of the name.
                result.Free();
                result.InitUnset();
                return false;
            }
        } else {
            // Without a getter hook the script sees undefined rather than the accessor object
            // itself.
            result.SetUndefined();
        }
    }
    // Scope variables hide functions of the same name: the name is tried only when no value came
    // out of the chain. The return value is not needed, as the kind of result tells whether it
    // worked.
    if (result.Kind() == kKindUnset) MethodForName(Variable_GetName("", kVarKindScopeChain, id), result);
    return result.Kind() != kKindUnset;
}

void Variable_Scope_Set(int32_t id, int32_t arrayIndex, const ScriptValue& value) {
    ZNObjectBase* head = g_scopeHead;
    const int32_t slot = id - kVariableIdBase;
    if (!head || slot < 0) return;
    ScriptValue* target = nullptr;
    ZNObjectBase* owner = nullptr;
    for (ZNObjectBase* object = head; object; object = object->scope) {
        if (object->capacity == 0) continue;
        ScriptValue* cell = SlotForWrite(object, slot);
        // Only a set variable takes the write. With a head A whose scope is B, a variable set only
        // in B is changed in B, and one set in neither is created in A.
        if (cell && cell->Kind() != kKindUnset) {
            target = cell;
            owner = object;
            break;
        }
    }
    if (!target) {
        // An undeclared name goes into the head object, so a head of capacity 0 has nowhere to put
        // it and the write is dropped.
        if (head->capacity == 0) return;
        target = SlotForWrite(head, slot);
        owner = head;
        if (!target) return;
    }
    // A setter takes the place of the store, so the accessor stays in the cell for later writes.
    // The array index is not handed to it, and without a setter hook the write does nothing.
    if (IsAccessor(*target)) {
        if (g_accessors.callSetter) g_accessors.callSetter(owner, value, *target);
        return;
    }
    // The owner is the object where the cell was found, which need not be the head.
    GC_PushOwner(owner);
    StoreKeepingFlags(*target, value, arrayIndex, kShownScope, id);
    GC_PopOwner();
}

bool Variable_Scope_Delete(int32_t id, int32_t arrayIndex) {
    const int32_t slot = id - kVariableIdBase;
    if (slot < 0) return true;
    for (ZNObjectBase* object = g_scopeHead; object; object = object->scope) {
        if (object->capacity == 0) continue;
        ScriptValue* cell = SlotForWrite(object, slot);
        if (!cell) continue;
        ScriptValue seen;
        seen.InitUnset();
        // Reads through the array index, so for an element it is the element that decides whether
        // there is something to delete.
        seen.GetVariable(*cell, arrayIndex);
        const bool set = seen.Kind() != kKindUnset;
        // Copied out before Free gives up the value.
        const uint32_t flags = seen.flags;
        seen.Free();
        // Not set here, so the search moves on to the next scope.
        if (!set) continue;
        // The first set variable decides: when it may not be deleted, the call fails and outer
        // scopes are not tried.
        if ((flags & kSlotFlagDeletable) == 0) return false;
        ScriptValue unset;
        unset.InitUnset();
        GC_PushOwner(object);
        // Deleting means storing an unset value. The cell itself stays in the object, and later
        // lookups pass over it as if it were absent.
        StoreInto(*cell, unset, arrayIndex, kShownScope, id);
        GC_PopOwner();
        return true;
    }
    // Deleting a name that no scope holds counts as success.
    return true;
}
