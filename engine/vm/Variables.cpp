// Variable reads and stores of the interpreter: push.l, push.g, push.b and
// push.i, and pop, which stores into every kind of variable (instances,
// globals, locals, the scope chain, arguments, members of objects and
// arrays on the stack), deletes, declares locals and, in its .e form,
// rearranges the top of the stack.
#include <cstdio>

#include "engine/code/BuiltinVariables.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/RunState.h"
#include "engine/code/VariableNames.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/OwnPropertyCells.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/VariableAccess.h"
#include "engine/vm/VMHandlers.h"

namespace {

// Instance selectors of a store.
constexpr int32_t kSelAll = -3;
constexpr int32_t kSelGlobal = -5;
constexpr int32_t kSelEither = -6;
constexpr int32_t kSelLocal = -7;
constexpr int32_t kSelEither2 = -8;
constexpr int32_t kSelStackTop = -9;
constexpr int32_t kSelKeyed = -10;
constexpr int32_t kSelScope = -11;
constexpr int32_t kSelLocalChain = -12;
constexpr int32_t kSelArgument = -13;

// The flag bit a scope variable needs to be deleted; the attribute word of a
// member created by a store.
constexpr uint32_t kFlagDeletable = 2;
constexpr uint32_t kFlagWritable = 4;
constexpr uint32_t kNewMemberFlags = 7;

const char* const kIllegalArgument = "illegal access of argument, argument is not provided to script";

inline ScriptValue MakeBool(bool b) {
    ScriptValue v;
    v.real = b ? 1.0 : 0.0;
    v.flags = 0;
    v.kind = kKindBool;
    return v;
}

inline ScriptValue MakeReal(double d) {
    ScriptValue v;
    v.real = d;
    v.flags = 0;
    v.kind = kKindReal;
    return v;
}

// Takes a 16-byte value off the stack: the caller owns its references now.
// An array that named the stack slot as its writer loses that link, since the
// slot is about to be reused.
inline ScriptValue TakeValueAt(const uint8_t* at) {
    ScriptValue v = VM_LoadValue(at);
    if (v.Kind() == kKindArray && v.arr && v.arr->owner == reinterpret_cast<const ScriptValue*>(at))
        v.arr->owner = nullptr;
    return v;
}

inline int32_t Used(const uint8_t* sp, const VMFrame* frame) {
    return static_cast<int32_t>(reinterpret_cast<const uint8_t*>(frame->frameBase) - sp);
}

// The cell of a slot when the object holds one; creates nothing.
inline ScriptValue* ExistingCell(ZNObjectBase* object, int32_t slot) { return JS_FindOwnCell(object, slot); }

inline bool IsAccessorCell(const ScriptValue& v) {
    return v.Kind() == kKindObject && v.obj && v.obj->objectKind == kObjectKindAccessor;
}

// A ptr value names an object only when the collector tracks it (game
// instances included); any other native pointer is no object.
ZNObjectBase* ObjectOfPtr(void* pointer) {
    return GC_IsTrackedObject(pointer) ? static_cast<ZNObjectBase*>(pointer) : nullptr;
}

// Records a refused element index as the array code does, for the error text.
void RecordIndexFailure(const ScriptValue& cell, int32_t arrayIndex) {
    int32_t i, j;
    ArrayIndex_Split(arrayIndex, i, j);
    const ScriptArray* a = cell.Kind() == kKindArray ? cell.arr : nullptr;
    ArrayIndexFailure.failed = 1;
    ArrayIndexFailure.first = i;
    ArrayIndexFailure.second = j;
    ArrayIndexFailure.rowCount = a ? a->rowCount : 0;
    ArrayIndexFailure.rowLength = (a && i >= 0 && i < a->rowCount) ? a->rows[i].length : -1;
}

// Stores into a cell of `owner` (the collector's write owner meanwhile). A
// negative element index stores nothing and is recorded as out of range.
bool StoreIntoCell(ZNObjectBase* owner, ScriptValue& cell, const ScriptValue& value, int32_t arrayIndex) {
    if (arrayIndex < 0 && arrayIndex != NoArrayIndex) {
        RecordIndexFailure(cell, arrayIndex);
        return false;
    }
    GC_PushOwner(owner);
    cell.SetVariable(value, arrayIndex);
    GC_PopOwner();
    return true;
}

// Stores into slot (id - 100000) of a locals object; a slot past the
// object's capacity lives in its map.
bool StoreLocal(ZNObjectBase* locals, int32_t id, int32_t arrayIndex, const ScriptValue& value) {
    const int32_t slot = id - kVariableIdBase;
    if (!locals || slot < 0) return false;
    ScriptValue* cell = locals->VarSlot(slot);
    return cell && StoreIntoCell(locals, *cell, value, arrayIndex);
}

// The first object of the locals chain whose slot is set, with the cell.
ZNObjectBase* FindInLocalChain(ZNObjectBase* locals, int32_t id, ScriptValue** cellOut) {
    const int32_t slot = id - kVariableIdBase;
    if (slot < 0) return nullptr;
    for (ZNObjectBase* object = locals; object; object = object->scope) {
        ScriptValue* cell = ExistingCell(object, slot);
        if (cell && cell->Kind() != kKindUnset) {
            *cellOut = cell;
            return object;
        }
    }
    return nullptr;
}

// The arguments object `depth` scopes up from the locals and its element
// store. False (after the error) when the scope is missing; *store null when
// an object on the way is missing.
bool ArgumentStore(VMFrame* frame, int32_t number, int32_t depth, ZNObjectBase** arguments, ZNObjectBase** store) {
    *arguments = nullptr;
    *store = nullptr;
    ZNObjectBase* scope = frame->locals;
    for (int32_t k = 0; k < depth && scope; ++k) scope = scope->scope;
    if (!scope) {
        VM_Error(frame, "Unable to find any instance for argument scope '%d / %d'", number, depth);
        return false;
    }
    const ScriptValue* argumentsCell = ExistingCell(scope, 0);
    if (!argumentsCell || argumentsCell->Kind() != kKindObject || !argumentsCell->obj) return true;
    *arguments = argumentsCell->obj;
    const ScriptValue& elements = argumentsCell->obj->reservedSlots[kReservedElementSlot];
    if (elements.Kind() == kKindObject && elements.obj) *store = elements.obj;
    return true;
}

// An outer call's argument is an element of its arguments object, so a
// closure's write of it is an element write: refused (the value dropped, as a
// refused assignment drops it) where a read-only element or an object taking
// no new element refuses one, through the setter of an accessor element, and
// keeping the element's attributes (a new element gets them all). True when
// the write is done with (refused or made by the setter); false when it is
// to be stored, *attributes then the bits the element keeps.
bool ArgumentElementWrite(ZNObjectBase* arguments, int32_t number, int32_t arrayIndex, const ScriptValue& value,
                          uint32_t* attributes) {
    char name[16];
    std::snprintf(name, sizeof name, "%d", number);
    if (!JS_CanPut(arguments, name)) return true;
    ScriptValue own;
    own.InitUnset();
    JS_GetOwnProperty(arguments, own, name);
    const bool absent = own.Kind() == kKindUnset || own.Kind() == kKindUndefined;
    *attributes = absent ? kNewMemberFlags : own.flags & kAttrMask;
    ScriptValue accessor;
    accessor.InitUnset();
    if (IsAccessorCell(own))
        accessor.CopyFrom(own);
    else if (own.Kind() == kKindUnset)
        JS_GetProperty(arguments, accessor, name);  // a setter up the chain takes the write, as an assignment's
    own.Free();
    if (!IsAccessorCell(accessor)) {
        accessor.Free();
        return false;
    }
    // An element of what an accessor holds has nowhere to go.
    if (arrayIndex == NoArrayIndex) JS_CallCppBuiltin2(arguments, value, accessor);
    accessor.Free();
    return true;
}

// Stores into an argument of the running code (the value replaces the
// argument, or an element of it). Argument slots on the VM stack are only
// 4-aligned: the value is worked on in a copy.
bool StoreArgument(VMFrame* frame, int32_t id, int32_t arrayIndex, const ScriptValue& value) {
    const int32_t number = id & 0xFF;
    const int32_t depth = (id >> 8) & 0xFF;
    if (depth != 0) {
        ZNObjectBase* arguments = nullptr;
        ZNObjectBase* store = nullptr;
        if (!ArgumentStore(frame, number, depth, &arguments, &store)) return true;  // reported
        if (!store) return false;
        uint32_t attributes = kNewMemberFlags;
        if (arrayIndex >= 0 || arrayIndex == NoArrayIndex) {
            if (ArgumentElementWrite(arguments, number, arrayIndex, value, &attributes)) return true;
            // At or past the store's length the write makes the element as an
            // element write does, raising the length; else arguments[n] would not
            // read what the call's own closures read.
            if (ElementStore_UsesMap(store) && number >= ElementStore_Length(store)) {
                ScriptValue undefined;
                undefined.bits = 0;
                undefined.flags = 0;
                undefined.kind = kKindUndefined;
                if (!ArgumentsStore_Put(store, static_cast<uint32_t>(number), undefined)) return false;
            }
        }
        ScriptValue* cell = store->FindOrAllocSlot(number);
        if (!cell || !StoreIntoCell(store, *cell, value, arrayIndex)) return false;
        cell->flags = (cell->flags & ~static_cast<uint32_t>(kAttrMask)) | attributes;
        return true;
    }
    if (number >= g_VMArgCount || !g_VMArgPtr) {
        VM_Error(frame, "%s", kIllegalArgument);
        return true;  // reported
    }
    auto* at = reinterpret_cast<uint8_t*>(g_VMArgPtr + number);
    ScriptValue argument = VM_LoadValue(at);
    if (arrayIndex < 0 && arrayIndex != NoArrayIndex) {
        RecordIndexFailure(argument, arrayIndex);
        return false;
    }
    argument.SetVariable(value, arrayIndex);
    // The copy is about to move back onto the stack: no array may name it as writer.
    if (argument.Kind() == kKindArray && argument.arr && argument.arr->owner == &argument) argument.arr->owner = nullptr;
    VM_StoreValue(at, argument);
    return true;
}

// The object name an error shows for a selector (self's object for -1).
const char* SelectorName(VMFrame* frame, int32_t selector) {
    // Self may be any runtime object travelling as an instance pointer.
    const auto* base = reinterpret_cast<const ZNObjectBase*>(frame->self);
    if (selector == kSelectorSelf && base && base->objectKind == kObjectKindInstance)
        return Selector_GetObjectName(frame->self->objectIndex);
    return Selector_GetObjectName(selector);
}

// The text of a key for an error message.
void KeyText(const ScriptValue& key, char* out, size_t size) {
    ScriptValue text;
    text.InitUnset();
    if (JS_ToString(text, key) == ConversionStatus_Done && text.GetStringText())
        std::snprintf(out, size, "%s", text.GetStringText());
    else
        std::snprintf(out, size, "?");
    text.Free();
}

// Selector -9: a member of an object value. Unresolvable targets throw (or,
// with VMBadRefsIgnore, drop the value); a refused write drops it as the
// object runtime's assignment does.
void StoreMember(VMFrame* frame, int32_t selector, int32_t id, int32_t arrayIndex, const ScriptValue& target,
                 const ScriptValue& value) {
    ZNObjectBase* object = nullptr;
    const uint32_t kind = target.Kind();
    if (kind == kKindObject) {
        object = target.obj;
        if (!object) return;
    } else if (kind == kKindPtr) {
        if (!target.ptr) return;
        object = ObjectOfPtr(target.ptr);
    }
    if (!object) {
        if (g_VMBadRefsIgnore) return;
        char text[1024];
        std::snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.", SelectorName(frame, selector),
                      Variable_GetName(frame->name, selector, id), id, arrayIndex);
        JS_ThrowTypeError(text);
        return;
    }
    const int32_t slot = id - kVariableIdBase;
    GC_PushOwner(object);
    ScriptValue* cell = slot >= 0 ? ExistingCell(object, slot) : nullptr;
    if (!cell || cell->Kind() == kKindUnset) {
        // Only an accessor is taken from a prototype; a data member there is
        // shadowed by a new own member.
        for (ZNObjectBase* p = object->prototype; p && slot >= 0; p = p->prototype) {
            ScriptValue* inherited = ExistingCell(p, slot);
            if (!inherited || inherited->Kind() == kKindUnset) continue;
            if (IsAccessorCell(*inherited)) cell = inherited;
            break;
        }
    }
    const char* name = Variable_GetName("", kSelStackTop, id);
    if (!cell || cell->Kind() == kKindUnset) cell = object->GetSlotByName(name);
    if (cell && IsAccessorCell(*cell)) {
        const ScriptValue accessor = *cell;  // an object value: nothing counted
        JS_CallCppBuiltin2(object, value, accessor);
    } else if (cell && JS_CanPut(object, name)) {
        const bool set = cell->Kind() != kKindUnset;
        const uint32_t attributes = cell->flags & kAttrMask;
        if ((set && (attributes & kFlagWritable)) || (!set && object->IsExtensible())) {
            ScriptValue copy;
            copy.CopyFrom(value);  // the value may live inside what the cell releases
            cell->Free();
            *cell = copy;
            // The member keeps its attributes; a new member gets all three.
            cell->flags = (copy.flags & ~kAttrMask) | (set ? attributes : kNewMemberFlags);
        }
    }
    GC_PopOwner();
}

// Selector -10: an element of an array or a named member of an object.
// False when the element index was refused (recorded for the error text).
bool StoreKeyed(VMFrame* frame, int32_t selector, int32_t id, int32_t arrayIndex, ScriptValue& target,
                const ScriptValue& key, const ScriptValue& value) {
    const uint32_t kind = target.Kind();
    if (kind == kKindArray) {
        // The element goes into the array the value refers to (a store into the
        // popped copy alone would be lost with it).
        int32_t index = 0;
        switch (key.Kind()) {
            case kKindReal:
            case kKindBool: index = Real_ToInt32(key.real); break;
            case kKindInt32: index = key.i32; break;
            case kKindInt64: index = Int64_Low32(key.i64); break;
            default: {
                ScriptValue number;
                number.InitUnset();
                if (JS_ToNumber(number, key) == ConversionStatus_Thrown) return true;
                index = number.Kind() == kKindReal ? Real_ToInt32(number.real) : -1;
                break;
            }
        }
        if (index < 0 || !target.arr) {
            RecordIndexFailure(target, index < 0 ? index : 0);
            return false;
        }
        ScriptArray_SetElement(target, value, index);
        return ArrayIndexFailure.failed == 0;
    }
    if (kind == kKindObject && target.obj) {
        ZNObjectBase* object = target.obj;
        ScriptValue name;
        name.InitUnset();
        const int status = JS_ToString(name, key);
        if (status == ConversionStatus_Thrown) return true;
        if (status != ConversionStatus_Done || !name.GetStringText()) {
            name.Free();
            JS_ThrowTypeError("could not convert array-style access key to a string");
            return true;
        }
        const char* text = name.GetStringText();
        GC_PushOwner(object);
        ScriptValue found;
        found.InitUnset();
        JS_GetProperty(object, found, text);
        if (IsAccessorCell(found))
            JS_CallCppBuiltin2(object, value, found);
        else
            JS_PutProperty(object, value, text, false);
        found.Free();
        GC_PopOwner();
        name.Free();
        return true;
    }
    if (g_VMBadRefsIgnore) return true;
    char keyText[256];
    KeyText(key, keyText, sizeof keyText);
    char text[1024];
    std::snprintf(text, sizeof text, "Variable %s[%s](%d, %d) cannot be resolved.", SelectorName(frame, selector),
                  keyText, id, arrayIndex);
    JS_ThrowTypeError(text);
    return true;
}

// The store of step 5 onward. False when the store failed (reported by the caller).
bool StoreBySelector(VMFrame* frame, int32_t selector, int32_t id, int32_t arrayIndex, ScriptValue& value,
                     ScriptValue* target, const ScriptValue* key, bool* reported) {
    switch (selector) {
        case kSelectorSelf: return Variable_SetValue_Direct(frame->self, id, arrayIndex, value);
        case kSelectorOther: return Variable_SetValue_Direct(frame->other, id, arrayIndex, value);
        case kSelEither:
        case kSelEither2:
            if (!Variable_Global_IsFlagged(id)) return Variable_SetValue_Direct(frame->self, id, arrayIndex, value);
            [[fallthrough]];
        case kSelGlobal: {
            ZNObjectBase* global = Variable_Global_Instance();
            if (!global) return false;
            // Built-in variables have no global slot: they go through their setters.
            if (id < kVariableIdBase)
                return Variable_SetValue_Direct(reinterpret_cast<CInstance*>(global), id, arrayIndex, value);
            // A global object without variable storage takes nothing: say so.
            if (global->capacity == 0) return false;
            // A negative element index is reported by the global store itself.
            Variable_Global_SetBySlot(id, arrayIndex, value);
            return true;
        }
        case kSelLocal: return StoreLocal(frame->locals, id, arrayIndex, value);
        case kSelLocalChain: {
            ScriptValue* cell = nullptr;
            ZNObjectBase* holder = FindInLocalChain(frame->locals, id, &cell);
            return holder && StoreIntoCell(holder, *cell, value, arrayIndex);
        }
        case kSelScope:
            Variable_Scope_Set(id, arrayIndex, value);
            return true;
        case kSelArgument: return StoreArgument(frame, id, arrayIndex, value);
        case kSelStackTop:
            StoreMember(frame, selector, id, arrayIndex, *target, value);
            return true;
        case kSelKeyed: return StoreKeyed(frame, selector, id, arrayIndex, *target, *key, value);
        default: break;
    }
    if (selector >= 0 || selector == kSelAll) return Variable_SetValue(selector, id, arrayIndex, value);
    *reported = true;
    VM_Error(frame, "Pop :: Execution Error - Variable references invalid object (%d).%s", selector,
             Variable_GetName(frame->name, selector, id));
    return false;
}

// Delete: the bool result for the selector. *handled turns false when the
// delete threw or reported an error instead.
bool DeleteBySelector(VMFrame* frame, int32_t selector, int32_t id, int32_t arrayIndex, ScriptValue* target,
                      const ScriptValue* key, bool* handled) {
    switch (selector) {
        case kSelLocal: {
            const int32_t slot = id - kVariableIdBase;
            const ScriptValue* cell = (frame->locals && slot >= 0) ? ExistingCell(frame->locals, slot) : nullptr;
            return cell && cell->Kind() == kKindUndefined;
        }
        case kSelScope: return Variable_Scope_Delete(id, arrayIndex);
        case kSelLocalChain: {
            if (!frame->locals) return false;
            ScriptValue* cell = nullptr;
            ZNObjectBase* holder = FindInLocalChain(frame->locals, id, &cell);
            if (!holder) return true;  // nothing holds it: nothing to refuse
            if ((cell->flags & kFlagDeletable) == 0) return false;
            GC_PushOwner(holder);
            cell->SetUndefined();
            GC_PopOwner();
            return true;
        }
        case kSelStackTop:
        case kSelKeyed: {
            if (target->Kind() == kKindUnset) {
                JS_ThrowReferenceError("Cannot find variable to delete");
                *handled = false;
                return false;
            }
            ZNObjectBase* object = nullptr;
            if (target->Kind() == kKindObject) object = target->obj;
            else if (target->Kind() == kKindPtr) object = ObjectOfPtr(target->ptr);
            // Only objects have members to delete; the engine's own kinds keep theirs.
            if (!object) return false;
            ScriptValue name;
            name.InitUnset();
            if (selector == kSelKeyed) {
                const int status = JS_ToString(name, *key);
                if (status != ConversionStatus_Done || !name.GetStringText()) {
                    name.Free();
                    if (status != ConversionStatus_Thrown)
                        JS_ThrowTypeError("could not convert array-style access key to a string");
                    *handled = false;
                    return false;
                }
            } else {
                name.SetNewString(Variable_GetName("", kSelStackTop, id));
            }
            ScriptValue out = MakeBool(false);
            JS_DeleteHook hook = JS_DeleteHookOf(object);
            (hook ? hook : JS_OrdinaryDelete)(object, out, name.GetStringText(), false);
            name.Free();
            bool result = false;
            switch (out.Kind()) {
                case kKindReal:
                case kKindBool: result = out.real != 0.0; break;
                case kKindInt32:
                case kKindInt64: result = out.i64 != 0; break;
                default: break;
            }
            out.Free();
            return result;
        }
        case kSelArgument: return false;
        default: break;
    }
    // Instance and global variables are not deletable.
    if (selector >= 0 || selector == kSelectorSelf || selector == kSelectorOther || selector == kSelGlobal ||
        selector == kSelEither || selector == kSelEither2 || selector == kSelAll)
        return false;
    *handled = false;
    VM_Error(frame, "Pop :: Execution Error - Variable references invalid object (%d).%s", selector,
             Variable_GetName(frame->name, selector, id));
    return false;
}

// Objects that only this handler holds once they are off the stack, kept
// alive while code may run (setters, conversions, delete operations).
struct TempRoots {
    int32_t first = -1;
    void Add(const ScriptValue& v) {
        if (v.Kind() != kKindObject || !v.obj) return;
        const int32_t slot = GC_PushTempRoot(v.obj);
        if (first < 0) first = slot;
    }
    TempRoots() = default;
    TempRoots(const TempRoots&) = delete;
    TempRoots& operator=(const TempRoots&) = delete;
    ~TempRoots() {
        if (first >= 0) GC_PopTempRoots(first);
    }
};

[[gnu::cold]] uint8_t* Underflow(VMFrame* frame, uint8_t* sp) {
    VM_Error(frame, "Pop :: Execution Error - stack underflow");
    return sp;
}

// pop.e: rotates the top value n bytes down into the stack, then moves the
// stack top by m bytes (positive: towards the base).
uint8_t* Rearrange(uint32_t word, uint8_t* sp, VMFrame* frame) {
    const int32_t type2 = VM_Type2(word);
    const int32_t size = (type2 == VMDataType_Double || type2 == VMDataType_Int64) ? 8
                         : type2 == VMDataType_Variable                           ? 16
                                                                                  : 4;
    const int32_t n = static_cast<int8_t>(word & 0xFF) * 4;
    const int32_t m = static_cast<int8_t>((word >> 8) & 0xFF) * 4;
    if (n < 0 || size + n > Used(sp, frame) || m > Used(sp, frame)) return Underflow(frame, sp);
    if (n > 0) {
        uint8_t top[16];
        std::memcpy(top, sp, static_cast<size_t>(size));
        std::memmove(sp, sp + size, static_cast<size_t>(n));
        std::memcpy(sp + n, top, static_cast<size_t>(size));
    }
    if (m < 0) {
        sp = VM_EnsureStack(sp, frame, -m);
        if (sp - frame->stackBlock < -m) return sp;  // the stack could not grow (reported)
        // Bytes that become stack must not read as values someone still owns.
        std::memset(sp + m, 0, static_cast<size_t>(-m));
    }
    return sp + m;
}

}  // namespace

VM_HANDLER(DoPushLocal) {
    (void)word;
    const int32_t id = static_cast<int32_t>(VM_Read<uint32_t>(operand) & kVarRefIdMask);
    const int32_t slot = id - kVariableIdBase;
    ScriptValue copy;
    copy.InitUnset();
    ZNObjectBase* locals = frame->locals;
    if (locals && slot >= 0) {
        if (const ScriptValue* cell = locals->VarSlot(slot)) copy.CopyFrom(*cell);
    }
    sp = VM_PushValue(sp, copy);
    if (copy.Kind() == kKindUnset)
        VM_Error(frame, "local variable %s(%d, %d) not set before reading it.",
                 Variable_GetName(frame->name, kSelLocal, id), id, NoArrayIndex);
    return sp;
}

VM_HANDLER(DoPushGlobal) {
    (void)word;
    const int32_t id = static_cast<int32_t>(VM_Read<uint32_t>(operand) & kVarRefIdMask);
    const int32_t slot = id - kVariableIdBase;
    ScriptValue copy;
    copy.InitUnset();
    ZNObjectBase* global = Variable_Global_Instance();
    if (global && slot >= 0) {
        if (const ScriptValue* cell = global->VarSlot(slot)) copy.CopyFrom(*cell);
    }
    sp = VM_PushValue(sp, copy);
    if (copy.Kind() == kKindUnset)
        VM_Error(frame, "global variable name '%s' index (%d) not set before reading it.",
                 Variable_GetName(frame->name, kSelGlobal, id), id);
    return sp;
}

VM_HANDLER(DoPushBuiltin) {
    (void)word;
    const int32_t index = static_cast<int32_t>(VM_Read<uint32_t>(operand) & kVarRefIdMask);
    ScriptValue result = MakeReal(0.0);
    if (index >= g_BuiltinVariableCount) {
        sp = VM_PushValue(sp, result);
        VM_Error(frame, "DoPushBuiltin :: variable index is out of range %d max is %d", index,
                 g_BuiltinVariableCount);
        return sp;
    }
    if (BuiltinVariableGetter getter = g_BuiltinVariables[index].getter) getter(nullptr, NoArrayIndex, result);
    return VM_PushValue(sp, result);
}

VM_HANDLER(DoPushI) {
    (void)operand;
    (void)frame;
    return VM_Push(sp, static_cast<int32_t>(VM_Immediate(word)));
}

VM_HANDLER(Pop) {
    const uint32_t type1 = VM_Type1(word);
    const uint32_t type2 = VM_Type2(word);
    if (type1 == VMDataType_Error) return Rearrange(word, sp, frame);
    if (type1 != VMDataType_Int32 && type1 != VMDataType_Variable) {
        VM_Error(frame, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    const bool valueBelow = type1 == VMDataType_Variable;
    const bool isDelete = valueBelow && type2 == VMDataType_Delete;
    const bool isDeclare = valueBelow && type2 == VMDataType_Undefined;
    switch (type2) {
        case VMDataType_Double:
        case VMDataType_Int32:
        case VMDataType_Int64:
        case VMDataType_Bool:
        case VMDataType_Variable:
        case VMDataType_String: break;
        default:
            if (isDelete || isDeclare) break;
            VM_Error(frame, "Pop :: Execution Engine");
            return sp;
    }
    const int32_t valueSize = VM_StackSize(type2);

    // Layout: the value on top (type 1 = 2) or below the reference (type 1 = 5).
    uint8_t* cursor = sp;
    const uint8_t* valueAt = nullptr;
    int32_t used = Used(sp, frame);
    if (!valueBelow) {
        if (valueSize > used) return Underflow(frame, sp);
        valueAt = cursor;
        cursor += valueSize;
        used -= valueSize;
    }
    int32_t selector = VM_Immediate(word);
    int32_t id = -1;
    int32_t arrayIndex = NoArrayIndex;
    uint32_t ref = 0;
    if (VM_HasOperand(word)) {
        ref = VM_Read<uint32_t>(operand);
        id = static_cast<int32_t>(ref & kVarRefIdMask);
        if (!(ref & kVarRefNoIndex)) {
            if (used < 4) return Underflow(frame, sp);
            arrayIndex = VM_Read<int32_t>(cursor);
            cursor += 4;
            used -= 4;
        }
        if (!(ref & kVarRefSelectorInWord)) {
            if (used < 4) return Underflow(frame, sp);
            selector = VM_Read<int32_t>(cursor);
            cursor += 4;
            used -= 4;
        }
        if (ref & kVarRefSelectorPlus100000) selector = static_cast<int32_t>(static_cast<uint32_t>(selector) + 100000u);
    }
    const int32_t targets = selector == kSelStackTop ? 1 : selector == kSelKeyed ? 2 : 0;
    if (targets * 16 > used) return Underflow(frame, sp);
    uint8_t* targetAt = cursor;
    cursor += targets * 16;
    used -= targets * 16;
    if (valueBelow) {
        if (valueSize > used) return Underflow(frame, sp);
        valueAt = cursor;
        cursor += valueSize;
    }
    if (isDeclare && selector != kSelLocalChain) {
        VM_Error(frame, "Pop :: Execution Engine");
        return sp;
    }

    // Everything is inside the used stack: take the operands over.
    ScriptValue target;
    ScriptValue key;
    target.InitUnset();
    key.InitUnset();
    if (targets >= 1) target = TakeValueAt(targetAt);
    if (targets >= 2) key = TakeValueAt(targetAt + 16);
    auto releaseTargets = [&] {
        if (targets >= 1) target.Free();
        if (targets >= 2) key.Free();
    };

    if (isDeclare) {
        const int32_t slot = id - kVariableIdBase;
        ZNObjectBase* locals = frame->locals;
        if (locals && slot > 0) {
            if (ScriptValue* cell = locals->VarSlot(slot)) {
                GC_PushOwner(locals);
                cell->SetUndefined();
                GC_PopOwner();
            }
        }
        return cursor;
    }
    if (isDelete) {
        TempRoots roots;
        roots.Add(target);
        roots.Add(key);
        bool handled = true;
        const bool result = DeleteBySelector(frame, selector, id, arrayIndex, &target, &key, &handled);
        releaseTargets();
        // The operands are consumed either way; a failed delete leaves no result.
        if (!handled) return cursor;
        return VM_PushValue(cursor, MakeBool(result));
    }

    ScriptValue value;
    switch (type2) {
        case VMDataType_Double: value = MakeReal(VM_Read<double>(valueAt)); break;
        case VMDataType_Int32: value = MakeReal(VM_Read<int32_t>(valueAt)); break;
        case VMDataType_Int64: {
            const int64_t v = VM_Read<int64_t>(valueAt);
            if (valueBelow) {
                value.i64 = v;
                value.flags = 0;
                value.kind = kKindInt64;
            } else {
                value = MakeReal(static_cast<double>(v));
            }
            break;
        }
        case VMDataType_Bool: value = MakeBool(VM_Read<int32_t>(valueAt) != 0); break;
        case VMDataType_String:
            value.str = VM_StringTake(VM_Read<uint32_t>(valueAt));
            value.flags = 0;
            value.kind = kKindString;
            break;
        default: value = TakeValueAt(valueAt); break;
    }
    if (ref & kVarRefClearFlag) value.flags &= ~kFlagDeletable;

    if (value.Kind() == kKindUnset && GC_IsEnabled()) {
        char text[1024];
        std::snprintf(text, sizeof text, "Attempting to set variable %s to an invalid value",
                      Variable_GetName(frame->name, selector, id));
        releaseTargets();
        JS_ThrowReferenceError(text);
        return cursor;
    }

    // Stores that may run code: accessors, built-in setters, key conversions.
    TempRoots roots;
    if (targets > 0 || selector == kSelScope || id < kBuiltinVariableIdLimit) {
        roots.Add(value);
        roots.Add(target);
        roots.Add(key);
    }
    ArrayIndexFailure.failed = 0;
    bool reported = false;
    const bool stored = StoreBySelector(frame, selector, id, arrayIndex, value, &target, &key, &reported);
    if (!stored && !reported) {
        if (ArrayIndexFailure.failed) {
            VM_Error(frame, "Pop :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                     ArrayIndexFailure.first, ArrayIndexFailure.second, ArrayIndexFailure.rowCount,
                     ArrayIndexFailure.rowLength, selector, Variable_GetName(frame->name, selector, id), id,
                     arrayIndex);
        } else {
            VM_Error(frame, "Pop :: Execution Error - Variable set failed %s - read only variable?",
                     Variable_GetName(frame->name, selector, id));
        }
    }
    value.Free();
    releaseTargets();
    return cursor;
}
