// Variable access by id: the one road by which script code reads and writes
// variables off the compiled fast path. Built-in variables (ids 0 to 9999)
// through their getters and setters, instance variables (100000 + slot) of
// one instance or of every instance an instance selector chooses, the global
// variables (slots of the global instance) with their save-game section, and
// the scope chain the bytecode walks.
#pragma once

#include <cstdint>

#include "engine/code/BuiltinVariables.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/VariableNames.h"
#include "engine/object/Instance.h"

class ObjectDef;
class ValueStream;

// ---------------------------------------------------------------------------
// Ids and selectors

// Ids below this name built-in variables (only those below the table's count exist).
inline constexpr int32_t kBuiltinVariableIdLimit = 10000;

// Instance selectors. -1 and -2 are resolved by the caller; the selector
// operations below treat every negative selector except -3 as choosing nothing.
inline constexpr int32_t kSelectorSelf = -1;
inline constexpr int32_t kSelectorOther = -2;
inline constexpr int32_t kSelectorAll = -3;
inline constexpr int32_t kSelectorFirstInstanceId = 100000;  // object indices lie below

// Flag word a global slot gets on its first store.
inline constexpr uint32_t kGlobalSlotNewFlags = 7;
// Flag bit of a scope-chain variable that may be deleted.
inline constexpr uint32_t kSlotFlagDeletable = 2;

// ---------------------------------------------------------------------------
// Selectors by object read the object table (ObjectDef.h) and walk the
// instances of the object and its descendants in the order they joined
// (ObjectInstances.h), both this module's own; an index without a definition
// chooses only what the pending lists of changed and activated instances hold.

// ---------------------------------------------------------------------------
// Set-up

// Installs this module's variable read (and what it knows of its failures)
// into the calls module, so Variable_GetValue_OrError reads through it.
void VariableAccess_Init();

// The self instance of the running script frame, for the error text of a
// failed read on selector -1. Installed by the interpreter; null: no frame.
using CurrentSelfHook = CInstance* (*)();
CurrentSelfHook Variable_SetCurrentSelfHook(CurrentSelfHook hook);  // returns the previous one

// ---------------------------------------------------------------------------
// Lookups

// The instance with that id, or null (null for a negative id). A destroyed
// instance is returned: callers test its flag.
inline CInstance* Instance_FindById(int32_t id) { return InstanceHash::Find(id); }
// The definition of the object index through the installed objects, or null.
ObjectDef* Object_Lookup(int32_t objectIndex);

// Set when the last selector read chose no instance (see Variable_GetValue_Id
// and Selector_GetObjectName); error paths read it to word their message.
inline bool Variable_NoInstanceFlag = false;

// ---------------------------------------------------------------------------
// One instance

// The compiled code's own road: whole-value reads and writes of a slot that
// exists are inline (a range test, the flat array or one slot-map probe, and
// the value copy); everything else goes to the routines below.

// Reads variable `id` of the instance (element arrayIndex, or NoArrayIndex for
// the whole value) into result. The result is taken as storage the caller has
// released: its kind is first set unset. False when there is no such variable
// (an id that names no built-in, a missing slot, no instance for a slot).
inline bool Variable_GetValue_Direct(CInstance* instance, int32_t id, int32_t arrayIndex, ScriptValue& result);

// Writes variable `id` of the instance. A built-in without setter, or an id
// that names no built-in, is refused with false. An instance without variable
// storage (capacity 0) takes no write and answers true. A negative array index
// raises the index error and writes nothing.
inline bool Variable_SetValue_Direct(CInstance* instance, int32_t id, int32_t arrayIndex, const ScriptValue& value);

// The complete forms of the two operations above.
bool Variable_GetValue_DirectSlow(CInstance* instance, int32_t id, int32_t arrayIndex, ScriptValue& result);
bool Variable_SetValue_DirectSlow(CInstance* instance, int32_t id, int32_t arrayIndex, const ScriptValue& value);

namespace variable_access_detail {
// The cell of instance-variable slot `slot` (id - 100000) when the object
// holds it, else null. Creates nothing. The array holds the slots below its
// length; every other slot is looked up in the map, when the object has one
// and has variable storage at all (capacity not 0).
[[gnu::always_inline]] inline ScriptValue* InstanceSlot(ZNObjectBase* object, uint32_t slot) {
    if (ScriptValue* array = object->slots) {
        if (slot < static_cast<uint32_t>(object->ArrayLength())) return &array[slot];
    }
    const SlotMap* map = object->slotMap;
    if (!map || object->capacity == 0) return nullptr;
    return map->Lookup(static_cast<int32_t>(slot));
}

// The same for a variable id; ids below 100000 have no slot.
[[gnu::always_inline]] inline ScriptValue* ExistingSlot(ZNObjectBase* object, int32_t id) {
    if (id < kVariableIdBase) return nullptr;
    return InstanceSlot(object, static_cast<uint32_t>(id) - static_cast<uint32_t>(kVariableIdBase));
}
}  // namespace variable_access_detail

// Forced inline: compiled code calls these at every variable access with a
// literal id, and the fast path is a few instructions once the id is folded.
[[gnu::always_inline]] inline bool Variable_GetValue_Direct(CInstance* instance, int32_t id, int32_t arrayIndex,
                                                     ScriptValue& result) {
    if (arrayIndex == NoArrayIndex && id >= kVariableIdBase && instance) [[likely]] {
        const ScriptValue* cell = variable_access_detail::InstanceSlot(
            instance, static_cast<uint32_t>(id) - static_cast<uint32_t>(kVariableIdBase));
        if (!cell) [[unlikely]] {
            result.kind = kKindUnset;
            return false;
        }
        // A whole-value read into released storage is a copy with references.
        result.CopyFrom(*cell);
        return true;
    }
    return Variable_GetValue_DirectSlow(instance, id, arrayIndex, result);
}

[[gnu::always_inline]] inline bool Variable_SetValue_Direct(CInstance* instance, int32_t id, int32_t arrayIndex,
                                                     const ScriptValue& value) {
    // Only a plain value over a plain value stays inline. Anything with a
    // reference goes the long way, which names the instance to the collector's
    // write barrier as the container of what it stores. The value is tested
    // first: compiled code usually knows its kind, and then the test folds away.
    if (arrayIndex == NoArrayIndex && id >= kVariableIdBase && instance && ScriptValue_CopiesPlainFast(value.kind))
        [[likely]] {
        ScriptValue* cell = variable_access_detail::InstanceSlot(
            instance, static_cast<uint32_t>(id) - static_cast<uint32_t>(kVariableIdBase));
        if (cell && ScriptValue_HoldsNothingFast(cell->kind)) [[likely]] {
            *cell = value;
            return true;
        }
    }
    return Variable_SetValue_DirectSlow(instance, id, arrayIndex, value);
}

// ---------------------------------------------------------------------------
// By selector: -3 all usable instances of the current room; 0 to 99999 the
// usable instances of the object and its descendants, then matching instances
// of this step's changed-object and activated lists; 100000 and above one
// instance by id (a deactivated one counts, a destroyed one does not).

// Reads variable `id` of the first chosen instance. Clears
// Variable_NoInstanceFlag and the array-index failure record, and sets the
// flag (leaving the result untouched) when no instance is chosen.
bool Variable_GetValue_Id(int32_t selector, int32_t id, int32_t arrayIndex, ScriptValue& result);
// Reads slot `slot` (created unset when absent) of the first chosen instance,
// the pending lists matching by exact object index. False, result untouched,
// when no instance is chosen.
bool Variable_GetValue(int32_t selector, int32_t slot, int32_t arrayIndex, ScriptValue& result);
// Writes variable `id` of every chosen instance; the result of the last write.
// No instance chosen: "Unable to find any instance for object index ..." (false).
bool Variable_SetValue(int32_t selector, int32_t id, int32_t arrayIndex, const ScriptValue& value);
// Writes slot `slot` of every chosen instance (pending lists: the changed-object
// list only, matching by exact object index). False for a negative selector
// other than -3, else true, also when nothing was chosen.
bool Variable_SetSlotValue(int32_t selector, int32_t slot, int32_t arrayIndex, const ScriptValue& value);

// The object name a selector stands for; "<unknown_object>" when none (for
// -3 with no usable instance this also sets Variable_NoInstanceFlag).
const char* Selector_GetObjectName(int32_t selector);

// ---------------------------------------------------------------------------
// Globals: slots of the global instance.

// The global instance (made by the loader) and the game's number of globals.
void Variable_Global_SetInstance(ZNObjectBase* global);
ZNObjectBase* Variable_Global_Instance();
void Variable_Global_SetCount(int32_t count);
int32_t Variable_Global_Count();

// Reads global `id`. A global never set whose name is a function's reads as
// a new method value of that function.
bool Variable_Global_Get(int32_t id, int32_t arrayIndex, ScriptValue& result);
// Writes global `id` with the global instance as the collector's write owner.
// A slot's first store sets its flag word to 7; later stores keep the word.
void Variable_Global_SetBySlot(int32_t id, int32_t arrayIndex, const ScriptValue& value);

// The global flag table: byte i marks the global of slot i.
uint8_t Variable_Global_IsFlagged(int32_t id);  // 0 outside the table
void Variable_Global_SetFlag(int32_t slot, uint8_t value);  // ignored outside the table
void Variable_Global_AllocFlags();  // 10000 bytes, all 0
void Variable_Global_FreeFlags();   // count 0
int32_t Variable_Global_FlagCount();

// Save-game section: global count, each global's value (slot 0 upward), flag
// count, each flag (all counts and flags as 32-bit integers).
void Variable_Global_Serialise(ValueStream& out);
// Reads the section into the globals and the flag table. A section written for
// another set of globals, or one that is cut short or corrupt, raises "Save
// game format has changed" and is not applied further (false).
bool Variable_Global_Deserialise(ValueStream& in);

// ---------------------------------------------------------------------------
// Scope chain (bytecode): from the global scope object along each object's
// enclosing-scope link (ZNObjectBase::scope) to null.

void Variable_Scope_SetGlobal(ZNObjectBase* head);
ZNObjectBase* Variable_Scope_Global();

// The object runtime's accessor calls. Until installed, an accessor reads as
// undefined and a write to one is dropped.
struct VariableAccessorCalls {
    // Calls the accessor's getter with `self` and writes its result; false
    // when the getter threw (the exception then unwinds).
    bool (*callGetter)(ZNObjectBase* self, ScriptValue& result, const ScriptValue& accessor) = nullptr;
    // Calls the accessor's setter with `self` and the value.
    void (*callSetter)(ZNObjectBase* self, const ScriptValue& value, const ScriptValue& accessor) = nullptr;
};
void Variable_SetAccessorCalls(const VariableAccessorCalls& calls);

// Reads the first set slot along the chain (an accessor through its getter; a
// function's name as a method value) into result, taken as storage the caller
// has released. The result stays unset, and false comes back, when no object
// holds the variable, and when the getter threw (JS_Unwinding tells which).
bool Variable_Scope_Get(int32_t id, int32_t arrayIndex, ScriptValue& result);
// Writes the first set slot along the chain, else the head's slot.
void Variable_Scope_Set(int32_t id, int32_t arrayIndex, const ScriptValue& value);
// Unsets the first set slot along the chain when its flags allow (bit 2);
// false when they do not. True when no object holds the variable.
bool Variable_Scope_Delete(int32_t id, int32_t arrayIndex);
