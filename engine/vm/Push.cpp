// The push, dup and popz handlers: constants and variable reads of any
// instance onto the VM stack, copies and swaps of stack values, and the
// discard of the top value (the break instruction shares its slot).
#include <cstdio>
#include <cstring>

#include "engine/code/RunState.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/ValueConvert.h"
#include "engine/code/VariableNames.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/OwnPropertyCells.h"
#include "engine/javascript/RuntimeScopes.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/ScriptObject.h"
#include "engine/object/VariableAccess.h"
#include "engine/vm/VMHandlers.h"

namespace {

// Instance selectors a variable push reads through.
enum : int32_t {
    kSelNowhere = -4,
    kSelGlobal = -5,
    kSelGlobalOrSelf = -6,
    kSelLocals = -7,
    kSelLocalsOrSelf = -8,
    kSelMember = -9,
    kSelIndexed = -10,
    kSelScopeChain = -11,
    kSelLocalsChain = -12,
    kSelArgument = -13,
    kSelUnset = -14,
};

// Bytes one dup or popz item takes: types 7 and above take none.
constexpr int32_t ItemSize(uint32_t type) {
    switch (type) {
        case VMDataType_Double:
        case VMDataType_Int64: return 8;
        case VMDataType_Float:
        case VMDataType_Int32:
        case VMDataType_Bool:
        case VMDataType_String: return 4;
        case VMDataType_Variable: return 16;
        default: return 0;
    }
}

// Bytes of the running code's own values: between the stack pointer and the
// frame base. Nothing above the base belongs to the running code.
inline int64_t UsedBytes(const VMFrame* frame, const uint8_t* sp) {
    return reinterpret_cast<const uint8_t*>(frame->frameBase) - sp;
}

uint8_t* Underflow(VMFrame* frame, uint8_t* sp, const char* handler) {
    VM_Error(frame, "%s :: Execution Error - stack underflow", handler);
    return sp;
}

// A new string handle holding its own copy of the handle's text.
uint32_t CopyStringHandle(uint32_t handle) {
    const SharedString* source = VM_StringPeek(handle);
    if (!source) return 0;
    SharedString* copy = SharedString::Create();
    if (!copy) return 0;
    copy->Init(source->text);
    return VM_StringHandle(copy);
}

// Forgets an array ownership that a copy made a temporary (not a cell) take.
inline void DropTemporaryOwner(const ScriptValue& temporary) {
    if (temporary.Kind() == kKindArray && temporary.arr && temporary.arr->owner == &temporary)
        temporary.arr->owner = nullptr;
}

// Gives the raw bytes of a 16-byte value at `at` references of their own (a
// value copy: strings and arrays counted, objects through the write barrier).
void TakeValueReferences(uint8_t* at) {
    const ScriptValue source = VM_LoadValue(at);
    ScriptValue copy;
    copy.CopyFrom(source);
    DropTemporaryOwner(source);
    VM_StoreValue(at, copy);
}

// Gives a copied item at `at` its own references.
inline void TakeItemReferences(uint32_t type, uint8_t* at) {
    if (type == VMDataType_String)
        VM_Write(at, CopyStringHandle(VM_Read<uint32_t>(at)));
    else if (type == VMDataType_Variable)
        TakeValueReferences(at);
}

// ---------------------------------------------------------------------------
// Variable reads

// The cell of slot `slot` that the object already holds (array element or map
// cell), or null; never creates one.
ScriptValue* ExistingCell(ZNObjectBase* object, int32_t slot) {
    return object ? JS_FindOwnCell(object, slot) : nullptr;
}

// Reads a cell (a missing one reads as unset) at the array index.
bool ReadCell(ScriptValue* cell, int32_t arrayIndex, ScriptValue& result) {
    if (cell) return result.GetVariable(*cell, arrayIndex);
    ScriptValue empty;
    empty.InitUnset();
    return result.GetVariable(empty, arrayIndex);
}

// Reads a 16-byte value lying on the VM stack (4-aligned) at the array index.
bool ReadStackValue(const uint8_t* at, int32_t arrayIndex, ScriptValue& result) {
    ScriptValue held = VM_LoadValue(at);
    const bool read = result.GetVariable(held, arrayIndex);
    DropTemporaryOwner(held);
    return read;
}

bool IsAccessorValue(const ScriptValue& v) {
    return (v.Kind() == kKindObject || v.Kind() == kKindAccessor) && v.obj &&
           v.obj->objectKind == kObjectKindAccessor;
}

// Self's object index for error texts; -1 when self is no instance.
int32_t SelfObjectIndex(const VMFrame* frame) {
    // Self may be any runtime object travelling as an instance pointer.
    const auto* base = reinterpret_cast<const ZNObjectBase*>(frame->self);
    if (!base || base->objectKind != kObjectKindInstance) return -1;
    return frame->self->objectIndex;
}

const char* ObjectNameOf(const VMFrame* frame, int32_t selector) {
    if (selector == kSelectorSelf) {
        const int32_t index = SelfObjectIndex(frame);
        return index >= 0 ? Selector_GetObjectName(index) : "<unknown_object>";
    }
    return Selector_GetObjectName(selector);
}

inline const char* CodeName(const VMFrame* frame) { return frame->name ? frame->name : ""; }

// Keeps an empty owner on the collector's owner stack while the read runs, so
// that objects copied out are not taken as stored into an outer container.
struct EmptyOwnerScope {
    const bool pushed = GC_IsEnabled();
    EmptyOwnerScope() {
        if (pushed) GC_PushOwner(nullptr);
    }
    ~EmptyOwnerScope() {
        if (pushed) GC_PopOwner();
    }
    EmptyOwnerScope(const EmptyOwnerScope&) = delete;
    EmptyOwnerScope& operator=(const EmptyOwnerScope&) = delete;
};

// The variable push's operands, popped.
struct VariableRead {
    int32_t selector = 0;
    int32_t id = -1;
    int32_t arrayIndex = NoArrayIndex;
    ScriptValue target;  // -9 and -10: the object or container
    ScriptValue key;     // -10
};

// Outcome of a member read: the result is written, or an exception was thrown.
enum class MemberRead { Done, Thrown };

// Throws the unresolved-reference error of a member read on undefined or unset.
MemberRead ThrowUnresolved(const VMFrame* frame, const VariableRead& read, bool unset) {
    char text[512];
    std::snprintf(text, sizeof text, "Variable %s.%s(%d, %d) cannot be resolved.", ObjectNameOf(frame, read.selector),
                  Variable_GetName(CodeName(frame), read.selector, read.id), read.id, read.arrayIndex);
    if (unset)
        JS_ThrowReferenceError(text);
    else
        JS_ThrowTypeError(text);
    return MemberRead::Thrown;
}

// A result holding an accessor pair becomes what the pair's getter gives with
// the object as this (undefined without a getter): a property's value, never
// the pair itself.
MemberRead ThroughGetter(ZNObjectBase* object, ScriptValue& result) {
    if (!IsAccessorValue(result)) return MemberRead::Done;
    const ScriptValue accessor = result;  // objects are not counted: a plain copy
    result.InitUnset();
    if (JS_CallCppBuiltin(object, result, accessor) == ConversionStatus_Thrown) return MemberRead::Thrown;
    if (result.Kind() == kKindUnset) result.SetUndefined();
    return MemberRead::Done;
}

// Member `id` of the object: its own cell, then each prototype's, until set;
// an accessor gives its getter's result with the object as this.
MemberRead ReadMember(ZNObjectBase* object, const VariableRead& read, ScriptValue& result) {
    const int32_t slot = read.id - kVariableIdBase;
    for (ZNObjectBase* p = object; p; p = p->prototype) {
        ScriptValue* cell = ExistingCell(p, slot);
        if (!cell || cell->Kind() == kKindUnset) continue;
        result.GetVariable(*cell, read.arrayIndex);
        break;
    }
    return ThroughGetter(object, result);
}

// Element or property `key` of the container object.
MemberRead ReadIndexed(const ScriptValue& container, const ScriptValue& key, ScriptValue& result) {
    ZNObjectBase* object = container.obj;
    if (JS_HasClass(object, "Array")) {
        // The entry as the store holds it: an accessor element reads through its getter.
        JS_GetIndexed(container, key, result);
        if (JS_Unwinding) return MemberRead::Thrown;
        return ThroughGetter(object, result);
    }
    jsrt::OwnedValue name;
    if (JS_ToString(name.v, key) == ConversionStatus_Thrown) return MemberRead::Thrown;
    const char* text = name.v.GetStringText();
    if (JS_Get(object, result, text ? text : "") == ConversionStatus_Thrown) return MemberRead::Thrown;
    return MemberRead::Done;
}

// Selectors -9 and -10: reads through the popped object or container.
MemberRead ReadThroughValue(const VMFrame* frame, const VariableRead& read, ScriptValue& result) {
    const ScriptValue& target = read.target;
    if (read.selector == kSelIndexed && target.Kind() == kKindArray) {
        // The read counts as found even past the array's end (it gives 0).
        ScriptValue held = target;
        result.GetVariable(held, ScriptValue_ToInt32(read.key));
        DropTemporaryOwner(held);
        return MemberRead::Done;
    }
    ScriptValue object;  // an object value whose object is not null
    object.InitUnset();
    int32_t tempRoot = -1;
    switch (target.Kind()) {
        case kKindObject:
            if (target.obj) object = target;
            break;
        case kKindPtr:
            if (!target.ptr) break;
            // Any other native address is no object to read from.
            if (!GC_IsTrackedObject(target.ptr)) {
                JS_ThrowTypeError("unable to convert to object");
                return MemberRead::Thrown;
            }
            object.kind = kKindObject;
            object.flags = 0;
            object.obj = static_cast<ZNObjectBase*>(target.ptr);
            break;
        case kKindUndefined:
        case kKindUnset:
            if (g_VMBadRefsIgnore) {
                result.SetUndefined();
                return MemberRead::Done;
            }
            return ThrowUnresolved(frame, read, target.Kind() == kKindUnset);
        default:
            // A primitive reads through its wrapper object.
            if (F_JS_ToObject(object, target) != ConversionStatus_Done || object.Kind() != kKindObject ||
                !object.obj) {
                if (!JS_Unwinding) JS_ThrowTypeError("unable to convert to object");
                return MemberRead::Thrown;
            }
            // Only this read holds the wrapper while getters run.
            tempRoot = GC_PushTempRoot(object.obj);
            break;
    }
    MemberRead outcome = MemberRead::Done;
    if (object.Kind() == kKindObject) {
        if (read.selector == kSelMember)
            outcome = ReadMember(object.obj, read, result);
        else
            outcome = ReadIndexed(object, read.key, result);
    }
    if (tempRoot >= 0) GC_PopTempRoots(tempRoot);
    if (outcome == MemberRead::Done && result.Kind() == kKindUnset) result.SetUndefined();
    return outcome;
}

// Argument `id & 255` of the running code (level 0) or of the arguments
// object `level` scopes up, whose element it is: an accessor element gives
// its getter's value (then indexed), as arguments[n] reads. False when there
// is no such argument area, or the getter threw (`thrown` set).
bool ReadArgument(VMFrame* frame, const VariableRead& read, ScriptValue& result, bool& outOfRange, bool& thrown) {
    const int32_t number = read.id & 255;
    const int32_t level = (read.id >> 8) & 255;
    if (level == 0) {
        if (number >= g_VMArgCount || !g_VMArgPtr) {
            outOfRange = true;
            return false;
        }
        const auto* at = reinterpret_cast<const uint8_t*>(g_VMArgPtr) + 16 * number;
        return ReadStackValue(at, read.arrayIndex, result);
    }
    ZNObjectBase* scope = frame->locals;
    for (int32_t k = 0; k < level && scope; ++k) scope = scope->scope;
    if (!scope) return false;
    const ScriptValue* arguments = ExistingCell(scope, 0);
    if (!arguments || arguments->Kind() != kKindObject || !arguments->obj) return false;
    const ScriptValue& store = arguments->obj->reservedSlots[kReservedElementSlot];
    if (store.Kind() != kKindObject || !store.obj) return false;
    ScriptValue* cell = ExistingCell(store.obj, number);
    if (!cell || !IsAccessorValue(*cell)) return ReadCell(cell, read.arrayIndex, result);
    ScriptValue value = *cell;  // objects are not counted: a plain copy
    thrown = ThroughGetter(arguments->obj, value) == MemberRead::Thrown;
    if (thrown) {
        value.Free();
        return false;
    }
    const bool found = ReadCell(&value, read.arrayIndex, result);
    DropTemporaryOwner(value);
    value.Free();
    return found;
}

// Reads by selector into result (unset storage). False when the read failed;
// a thrown exception sets `thrown`, a missing argument `outOfRange`.
bool ReadBySelector(VMFrame* frame, const VariableRead& read, ScriptValue& result, bool& thrown,
                    bool& outOfRange) {
    const int32_t selector = read.selector;
    const int32_t id = read.id;
    const int32_t slot = id - kVariableIdBase;
    switch (selector) {
        case kSelectorSelf: return Variable_GetValue_Direct(frame->self, id, read.arrayIndex, result);
        case kSelectorOther: return Variable_GetValue_Direct(frame->other, id, read.arrayIndex, result);
        case kSelNowhere:
            Variable_NoInstanceFlag = true;
            return false;
        case kSelGlobal: return Variable_Global_Get(id, read.arrayIndex, result);
        case kSelGlobalOrSelf:
            if (Variable_Global_IsFlagged(id)) return Variable_Global_Get(id, read.arrayIndex, result);
            return Variable_GetValue_Direct(frame->self, id, read.arrayIndex, result);
        case kSelLocals:
            if (!frame->locals || slot < 0) return false;
            return ReadCell(ExistingCell(frame->locals, slot), read.arrayIndex, result);
        case kSelLocalsOrSelf:
            if (frame->locals && slot >= 0 &&
                ReadCell(ExistingCell(frame->locals, slot), read.arrayIndex, result) &&
                result.Kind() != kKindUnset)
                return true;
            result.Free();
            result.InitUnset();
            return Variable_GetValue_Direct(frame->self, id, read.arrayIndex, result);
        case kSelMember:
        case kSelIndexed:
            thrown = ReadThroughValue(frame, read, result) == MemberRead::Thrown;
            return !thrown;
        case kSelScopeChain: {
            // A getter that threw leaves the exception to unwind to the catch.
            const bool found = Variable_Scope_Get(id, read.arrayIndex, result);
            thrown = !found && JS_Unwinding;
            return found;
        }
        case kSelLocalsChain:
            if (slot < 0) return false;
            // Locals past their capacity live in the slot map: the chain reads
            // every scope's cell, as the store finds it.
            for (ZNObjectBase* scope = frame->locals; scope; scope = scope->scope) {
                ReadCell(ExistingCell(scope, slot), read.arrayIndex, result);
                if (result.Kind() != kKindUnset) return true;
            }
            return false;
        case kSelArgument: return ReadArgument(frame, read, result, outOfRange, thrown);
        case kSelUnset: return true;
        default:
            if (selector == kSelectorAll || selector >= 0)
                return Variable_GetValue_Id(selector, id, read.arrayIndex, result);
            return false;
    }
}

// push.v / pushv.v: the read of one variable through an instance selector.
[[gnu::noinline]] uint8_t* PushVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    VariableRead read;
    read.selector = VM_Immediate(word);
    read.target.InitUnset();
    read.key.InitUnset();
    if (VM_HasOperand(word)) {
        const uint32_t ref = VM_Read<uint32_t>(operand);
        const int64_t needed = ((ref & kVarRefNoIndex) ? 0 : 4) + ((ref & kVarRefSelectorInWord) ? 0 : 4);
        if (UsedBytes(frame, sp) < needed) return Underflow(frame, sp, "Push");
        if (!(ref & kVarRefNoIndex)) {
            read.arrayIndex = VM_Read<int32_t>(sp);
            sp += 4;
        }
        if (!(ref & kVarRefSelectorInWord)) {
            read.selector = VM_Read<int32_t>(sp);
            sp += 4;
        }
        read.id = static_cast<int32_t>(ref & kVarRefIdMask);
        if (ref & kVarRefSelectorPlus100000)
            read.selector = static_cast<int32_t>(static_cast<uint32_t>(read.selector) + uint32_t{kVariableIdBase});
    }
    const int32_t popped = read.selector == kSelMember ? 16 : read.selector == kSelIndexed ? 32 : 0;
    if (popped) {
        if (UsedBytes(frame, sp) < popped) return Underflow(frame, sp, "Push");
        read.target = VM_LoadValue(sp);
        if (popped == 32) read.key = VM_LoadValue(sp + 16);
        sp += popped;
    }

    ScriptValue result;
    result.InitUnset();
    Variable_NoInstanceFlag = false;
    ArrayIndexFailure.failed = 0;
    bool thrown = false;
    bool outOfRange = false;
    bool ok;
    {
        EmptyOwnerScope owner;
        ok = ReadBySelector(frame, read, result, thrown, outOfRange);
    }
    read.target.Free();
    read.key.Free();

    sp -= 16;
    VM_StoreValue(sp, result);
    if (thrown) return sp;

    const char* codeName = CodeName(frame);
    const int32_t selector = read.selector;
    if (outOfRange) {
        VM_Error(frame, "illegal access of argument, argument is not provided to script");
        return sp;
    }
    const bool selectsInstances = selector == kSelectorAll || selector >= 0;
    if (!ok && selectsInstances && Variable_NoInstanceFlag && !ArrayIndexFailure.failed) {
        VM_Error(frame, "Unable to find any instance for object index '%d' name '%s'", selector,
                 Object_GetName(selector));
        return sp;
    }
    if (result.Kind() == kKindUnset && !GC_IsEnabled()) {
        VM_Error(frame, "Variable %s.%s(%d, %d) not set before reading it.", ObjectNameOf(frame, selector),
                 Variable_GetName(codeName, selector, read.id), read.id, read.arrayIndex);
        return sp;
    }
    if (!ok) {
        if (ArrayIndexFailure.failed) {
            VM_Error(frame, "Push :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)",
                     ArrayIndexFailure.first, ArrayIndexFailure.second, ArrayIndexFailure.rowCount,
                     ArrayIndexFailure.rowLength, selector, Variable_GetName(codeName, selector, read.id), read.id,
                     read.arrayIndex);
        } else if (Variable_NoInstanceFlag) {
            VM_Error(frame, "Unable to find any instance for object index '%d' name '%s'", selector,
                     Object_GetName(selector));
        } else {
            const int32_t shown = selector == kSelectorSelf ? SelfObjectIndex(frame) : selector;
            VM_Error(frame, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", shown,
                     Variable_GetName(codeName, selector, read.id), read.id, read.arrayIndex);
        }
    }
    return sp;
}

uint8_t* PushString(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame, bool debugger) {
    uint32_t handle = 0;
    if (VM_HasOperand(word)) {
        const int32_t index = VM_Read<int32_t>(operand);
        const VMServices& services = VM_Services();
        if (debugger) {
            // Outside a watch evaluation the debugger's table is empty.
            const char* text = services.debuggerString ? services.debuggerString(index) : nullptr;
            if (text && *text) handle = VM_StringNew(text);
        } else {
            const char* text = services.gameString ? services.gameString(index) : nullptr;
            if (!text) {
                VM_Error(frame, "Push :: Execution Error - string index %d outside the string table", index);
                return sp;
            }
            if (*text) handle = VM_StringNew(text);
        }
    }
    return VM_Push(sp, handle);
}

}  // namespace

VM_HANDLER(DoPush) {
    const bool hasOperand = VM_HasOperand(word);
    switch (VM_Type1(word)) {
        case VMDataType_Double:
        case VMDataType_Int64:
            // Without an operand there is nothing to read: the value is 0.
            return VM_Push(sp, hasOperand ? VM_Read<uint64_t>(operand) : uint64_t{0});
        case VMDataType_Float:
        case VMDataType_Int32:
        case VMDataType_Bool: return VM_Push(sp, hasOperand ? VM_Read<uint32_t>(operand) : uint32_t{0});
        case VMDataType_String: return PushString(word, sp, operand, frame, false);
        case VMDataType_DebugString: return PushString(word, sp, operand, frame, true);
        case VMDataType_Error: return VM_Push(sp, static_cast<int32_t>(VM_Immediate(word)));
        case VMDataType_Variable: {
            // Loops read locals more than anything else: a whole local of a
            // plain kind is copied straight from its slot.
            if (hasOperand && VM_Immediate(word) == kSelLocals) {
                const uint32_t ref = VM_Read<uint32_t>(operand);
                const int32_t slot = static_cast<int32_t>(ref & kVarRefIdMask) - kVariableIdBase;
                if ((ref & (kVarRefNoIndex | kVarRefSelectorInWord | kVarRefSelectorPlus100000)) ==
                        (kVarRefNoIndex | kVarRefSelectorInWord) &&
                    frame->locals) {
                    const ScriptValue* cell = JS_FindOwnCell(frame->locals, slot);
                    if (cell && cell->Kind() != kKindUnset && ScriptValue_CopiesPlain(cell->kind))
                        return VM_PushValue(sp, *cell);
                }
            }
            return PushVariable(word, sp, operand, frame);
        }
        default: return sp;
    }
}

VM_HANDLER(DoDup) {
    (void)operand;
    const uint32_t type = VM_Type1(word);
    const uint32_t low = word & 0xFFFF;
    const int32_t size = ItemSize(type);

    if (low & 0x8000) {
        // One item from `depth` items down onto the top.
        if (size == 0) return sp;
        const int64_t depth = low & 0x7FFF;
        if (UsedBytes(frame, sp) < (depth + 1) * size) return Underflow(frame, sp, "DoDup");
        uint8_t* at = sp - size;
        std::memcpy(at, sp + depth * size, static_cast<size_t>(size));
        TakeItemReferences(type, at);
        return at;
    }

    if (low & 0x7F00) {
        // Swap: the top f values go below the next e values.
        if (type == VMDataType_Variable) {
            const int32_t e = static_cast<int32_t>(low & 0xF);
            const int32_t f = static_cast<int32_t>((low >> 4) & 0xF);
            if (UsedBytes(frame, sp) < int64_t{16} * (e + f)) return Underflow(frame, sp, "DoDup");
            uint8_t moved[16 * 15];
            std::memcpy(moved, sp, static_cast<size_t>(16 * f));
            std::memmove(sp, sp + 16 * f, static_cast<size_t>(16 * e));
            std::memcpy(sp + 16 * e, moved, static_cast<size_t>(16 * f));
        } else if (type < VMDataType_DebugString) {
            Error_Runtime("Argument type %d currently unhandled by DoDup swap mode", static_cast<int>(type));
        }
        return sp;
    }

    // The top count items copied above themselves, in their order.
    if (size == 0) return sp;
    const int32_t count = static_cast<int32_t>(low & 0x7FFF) + 1;
    const int32_t bytes = count * size;
    if (UsedBytes(frame, sp) < bytes) return Underflow(frame, sp, "DoDup");
    if (bytes > kVMStackInstructionRoom) {
        sp = VM_EnsureStack(sp, frame, bytes);
        if (frame->aborted) return sp;
    }
    uint8_t* top = sp - bytes;
    std::memcpy(top, sp, static_cast<size_t>(bytes));
    if (type == VMDataType_String || type == VMDataType_Variable)
        for (int32_t k = 0; k < count; ++k) TakeItemReferences(type, top + k * size);
    return top;
}

VM_HANDLER(DoPopNull) {
    if (VM_Opcode(word) == VMOp_Break) return VM_Break(word, sp, operand, frame);
    const uint32_t type = VM_Type1(word);
    const int32_t size = ItemSize(type);
    if (size == 0) return sp;
    if (UsedBytes(frame, sp) < size) return Underflow(frame, sp, "DoPopNull");
    if (type == VMDataType_Variable && (VM_Read<uint32_t>(sp + 12) & kKindMask) == kKindUnset)
        JS_ThrowReferenceError("DoPopNull : Could not find variable");
    return VM_Discard(sp, type);
}
