// The call instruction: built-ins, scripts and extension functions by call
// index, and calls of function values of the object runtime. A bytecode
// script runs in the same activation (VM_CallScript switches the frame);
// everything else runs to its end here and leaves one 16-byte result in
// place of its arguments.
#include <cmath>
#include <cstdio>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/RunState.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/ExecContext.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/MemoryManager.h"
#include "engine/vm/VMHandlers.h"

namespace {

// Code flag: the code runs without a "Locals" object.
constexpr int32_t kCodeFlagNoLocals = 0x4;
// Capacity of the locals object a function value call makes.
constexpr int32_t kFunctionLocalsCapacity = 8;
// A "length" or bound-argument count beyond this is not honoured: no call
// passes more values than the stack cap could hold anyway.
constexpr int32_t kMaxExtraArguments = 65536;
// Argument blocks up to this many values are copied on the native stack.
constexpr int32_t kInlineArguments = 16;

// Routines get their arguments as one 8-aligned array. Stack positions are
// only 4-aligned, and a routine may read up to its registered count: when
// the stack block cannot be handed over as it is, the values are byte-copied
// (views, no references) into an aligned block padded with undefined.
class ArgumentBlock {
public:
    ArgumentBlock(uint8_t* at, int32_t argc, int32_t slots) {
        if (slots < argc) slots = argc;
        if ((reinterpret_cast<uintptr_t>(at) & 7) == 0 && slots == argc) {
            values_ = reinterpret_cast<ScriptValue*>(at);
            return;
        }
        values_ = slots <= kInlineArguments
                      ? inline_
                      : static_cast<ScriptValue*>(MM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(slots), false));
        heap_ = values_ != inline_;
        if (argc > 0) std::memcpy(static_cast<void*>(values_), at, sizeof(ScriptValue) * static_cast<size_t>(argc));
        for (int32_t i = argc; i < slots; ++i) {
            values_[i].bits = 0;
            values_[i].flags = 0;
            values_[i].kind = kKindUndefined;
        }
    }
    ~ArgumentBlock() {
        if (heap_) MM_FREE(values_);
    }
    ArgumentBlock(const ArgumentBlock&) = delete;
    ArgumentBlock& operator=(const ArgumentBlock&) = delete;
    ScriptValue* values() const { return values_; }

private:
    ScriptValue inline_[kInlineArguments];
    ScriptValue* values_ = nullptr;
    bool heap_ = false;
};

inline uint8_t* FrameBase(const VMFrame* frame) { return reinterpret_cast<uint8_t*>(frame->frameBase); }

// True when `bytes` bytes from sp lie inside the running code's used stack.
inline bool InsideUsedStack(const uint8_t* sp, const VMFrame* frame, int64_t bytes) {
    return bytes >= 0 && bytes <= FrameBase(frame) - sp;
}

// Releases argc values from sp and gives the position of the result slot
// that replaces them.
inline uint8_t* DropArguments(uint8_t* sp, int32_t argc) {
    for (int32_t i = 0; i < argc; ++i) VM_ReleaseValueAt(sp + 16 * i);
    return sp + 16 * argc - 16;
}

inline ScriptValue RealZero() {
    ScriptValue v;
    v.bits = 0;
    v.flags = 0;
    v.kind = kKindReal;
    return v;
}

uint8_t* CallBuiltin(int32_t index, int32_t argc, uint8_t* sp, VMFrame* frame) {
    const BuiltinTable& table = g_BuiltinTable;
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(table.count)) {
        VM_Error(frame, "DoCall :: built-in function %d does not exist (%d registered)", index, table.count);
        return sp;
    }
    const BuiltinEntry& entry = table.entries[index];
    if (!entry.routine) {
        VM_Error(frame, "DoCall :: built-in function %s has no routine", entry.name);
        return sp;
    }

    Code_ProfileBuiltinEnter(index);
    const char* savedName = g_CurrentBuiltinName;
    g_CurrentBuiltinName = entry.name;
    StackTraceRecord trace;
    StackTrace_Push(trace, entry.name);
    trace.line = -1;

    ScriptValue result = RealZero();
    {
        ArgumentBlock args(sp, argc, entry.argCount);
        entry.routine(result, frame->self, frame->other, argc, args.values());
    }

    g_CurrentBuiltinName = savedName;
    VM_MakeCurrent(frame);
    // The built-in around this one (if any) may still hold arena texts.
    if (VM_ScratchResetAllowed(frame->outer()) && (!savedName || !*savedName)) ScratchArena_Reset();
    Code_ProfileLeave();

    // An exception on its way out: the loop moves the stack to the handler,
    // so the arguments are abandoned here; release what they hold.
    uint8_t* at = DropArguments(sp, argc);
    StackTrace_Restore(&trace);
    if (JS_Unwinding) {
        result.Free();
        return sp;
    }
    VM_StoreValue(at, result);
    return at;
}

// Enters a bytecode script. A script without code returns real 0 at once:
// its arguments are consumed like those of any other call.
uint8_t* CallScriptIndex(int32_t index, int32_t argc, uint8_t* sp, VMFrame* frame) {
    int32_t scriptIndex = index - kVMCallScriptBase;
    if (index == kVMCallScriptExecute) {
        // script_execute: the script is the first argument, the rest are its arguments.
        if (argc < 1) {
            VM_Error(frame, "DoCall :: script_execute needs the script as its first argument");
            return sp;
        }
        const ScriptValue first = VM_LoadValue(sp);
        const char* savedName = g_CurrentBuiltinName;
        g_CurrentBuiltinName = "script_execute";
        scriptIndex = Arg_GetInt32(&first, 0);
        g_CurrentBuiltinName = savedName;
        VM_ReleaseValueAt(sp);
        sp += 16;
        --argc;
        if (frame->aborted) return sp;
    }
    CScript* script = nullptr;
    CCode* code = nullptr;
    const char* name = nullptr;
    const VMServices& services = VM_Services();
    if (!services.lookupScript || !services.lookupScript(scriptIndex, &script, &code, &name)) {
        script = nullptr;
        code = nullptr;
    }
    return VM_CallScript(script, code, argc, sp, frame, nullptr, nullptr);
}

uint8_t* CallExtension(int32_t index, int32_t argc, uint8_t* sp, VMFrame* frame) {
    ScriptValue result = RealZero();
    const VMServices& services = VM_Services();
    if (services.callExtension) {
        ArgumentBlock args(sp, argc, argc);
        services.callExtension(index - kVMCallExtensionBase, argc, args.values(), result);
    }
    VM_MakeCurrent(frame);
    uint8_t* at = DropArguments(sp, argc);
    if (JS_Unwinding) {
        result.Free();
        return sp;
    }
    VM_StoreValue(at, result);
    return at;
}

// A call index checked against the stack: argc values must be there.
inline bool ArgumentsPresent(uint32_t word, uint8_t* sp, VMFrame* frame) {
    const int32_t argc = VM_ArgCount(word);
    if (InsideUsedStack(sp, frame, int64_t{argc} * 16)) return true;
    VM_Error(frame, "DoCall :: %d arguments but the stack holds %d bytes", argc,
             static_cast<int32_t>(FrameBase(frame) - sp));
    return false;
}

uint8_t* CallByIndex(int32_t index, uint32_t word, uint8_t* sp, VMFrame* frame) {
    if (!ArgumentsPresent(word, sp, frame)) return sp;
    const int32_t argc = VM_ArgCount(word);
    if (index < kVMCallScriptBase) return CallBuiltin(index, argc, sp, frame);
    if (index <= kVMCallExtensionBase) return CallScriptIndex(index, argc, sp, frame);
    return CallExtension(index, argc, sp, frame);
}

// The number of bound arguments of a bound function ("[[BoundArgs]]"), its
// array object in *array.
int32_t BoundArgumentCount(CScriptRef* function, ZNObjectBase** array) {
    *array = nullptr;
    if (!function->slotMap) return 0;
    const ScriptValue* cell = function->FindSlotByName("[[BoundArgs]]");
    if (!cell || cell->Kind() != kKindObject || !cell->obj || !JS_ElementStoreOf(cell->obj)) return 0;
    ScriptValue length;
    length.InitUnset();
    const int status = JS_Get(cell->obj, length, "length");
    int32_t count = 0;
    if (status == ConversionStatus_Done && length.Kind() == kKindReal && length.real > 0 &&
        length.real <= kMaxExtraArguments)
        count = static_cast<int32_t>(length.real);
    length.Free();
    if (count > 0) *array = cell->obj;
    return count;
}

// The whole argument count the function's "length" asks for, when above argc.
int32_t DeclaredLength(CScriptRef* function, int32_t argc) {
    const ScriptValue* length = function->slotMap ? function->FindSlotByName("length") : nullptr;
    if (!length || length->Kind() != kKindReal || !(length->real > argc)) return argc;
    const double whole = std::floor(length->real);
    if (whole > kMaxExtraArguments) return argc;
    const auto n = static_cast<int32_t>(whole);
    return n > argc ? n : argc;
}

uint8_t* CallValue(uint32_t word, uint8_t* sp, VMFrame* frame) {
    int32_t argc = VM_ArgCount(word);
    if (!InsideUsedStack(sp, frame, 32 + int64_t{argc} * 16)) {
        VM_Error(frame, "DoCall :: %d arguments with function and self but the stack holds %d bytes", argc,
                 static_cast<int32_t>(FrameBase(frame) - sp));
        return sp;
    }
    const ScriptValue function = VM_LoadValue(sp);
    if (function.Kind() == kKindUndefined || function.Kind() == kKindUnset) {
        JS_ThrowReferenceError("Invalid callv target");
        return sp + 16;
    }
    if (!JS_IsObjectOfKind(function, kObjectKindFunction)) {
        if (!g_VMBadRefsIgnore) {
            JS_ThrowTypeError("Invalid callv target #2");
            VM_ReleaseValueAt(sp);
            return sp + 16;
        }
        // Ignored: the call gives undefined in place of self and arguments,
        // so the code after it finds the stack as after any call.
        for (int32_t i = 0; i < argc + 2; ++i) VM_ReleaseValueAt(sp + 16 * i);
        uint8_t* at = sp + 16 * (argc + 1);
        ScriptValue undefined;
        undefined.bits = 0;
        undefined.flags = 0;
        undefined.kind = kKindUndefined;
        VM_StoreValue(at, undefined);
        return at;
    }
    auto* callee = static_cast<CScriptRef*>(function.obj);
    CCode* code = static_cast<CCode*>(callee->code);
    const bool hasCode = code != nullptr || callee->script != nullptr;
    if (!hasCode && !callee->routine) {
        JS_ThrowTypeError("Invalid callv target #1");
        return sp + 16;
    }

    // Self: the bound self, else the value below the function as an object.
    ZNObjectBase* self = nullptr;
    bool selfIsObject = false;  // a script object (not a pointer value): rooted during the call
    ScriptValue converted;
    converted.InitUnset();
    const bool bound = callee->boundSelf.Kind() == kKindObject && callee->boundSelf.obj;
    if (bound) {
        self = callee->boundSelf.obj;
    } else {
        const ScriptValue selfValue = VM_LoadValue(sp + 16);
        if (selfValue.Kind() == kKindObject || selfValue.Kind() == kKindPtr) {
            self = static_cast<ZNObjectBase*>(selfValue.ptr);
            selfIsObject = selfValue.Kind() == kKindObject && self;
        } else if (F_JS_ToObject(converted, selfValue) == ConversionStatus_Done && converted.Kind() == kKindObject) {
            self = converted.obj;
            selfIsObject = self != nullptr;
        } else {
            converted.Free();
            if (JS_Unwinding) return sp;
            VM_Error(frame, "could not convert value of kind=%d to object", static_cast<int>(selfValue.Kind()));
            return sp;
        }
    }

    ZNObjectBase* boundArray = nullptr;
    const int32_t boundCount = bound ? BoundArgumentCount(callee, &boundArray) : 0;
    // Bytecode functions get the count their "length" asks for; natives get
    // the count passed (their block is padded to "length" all the same).
    const int32_t passed = argc + boundCount;
    const int32_t declared = DeclaredLength(callee, passed);
    const int32_t total = hasCode ? declared : passed;
    const int32_t padding = total - argc - boundCount;

    // The arguments end where the call's own end; the bound ones go in front
    // of them (over the function and self slots) and the padding behind.
    const int64_t extra = int64_t{total} * 16 - int64_t{argc} * 16 - 32;
    if (extra > 0) {
        sp = VM_EnsureStack(sp, frame, static_cast<int32_t>(extra) + kVMStackInstructionRoom);
        if (frame->aborted) {
            converted.Free();
            return sp;
        }
    }
    // Once its stack slot is gone, only this call holds the self object.
    const int32_t selfSlot = selfIsObject ? GC_PushTempRoot(self) : -1;

    uint8_t* end = sp + 32 + 16 * argc;
    uint8_t* args = end - 16 * total;
    VM_ReleaseValueAt(sp);
    VM_ReleaseValueAt(sp + 16);
    if (boundCount > 0 || padding > 0) std::memmove(args + 16 * boundCount, sp + 32, 16 * static_cast<size_t>(argc));
    for (int32_t i = 0; i < boundCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%d", i);
        ScriptValue element;
        element.InitUnset();
        if (JS_Get(boundArray, element, name) != ConversionStatus_Done || element.Kind() == kKindUnset) {
            element.Free();
            element.SetUndefined();
        }
        VM_StoreValue(args + 16 * i, element);
    }
    for (int32_t i = argc + boundCount; i < total; ++i) {
        ScriptValue undefined;
        undefined.bits = 0;
        undefined.flags = 0;
        undefined.kind = kKindUndefined;
        VM_StoreValue(args + 16 * i, undefined);
    }

    uint8_t* result;
    if (hasCode) {
        const int32_t flags = JS_CodeFlags(code);
        ZNObjectBase* locals = nullptr;
        if (!(flags & kCodeFlagNoLocals)) {
            locals = ZNObjectBase_CreateLocals(kFunctionLocalsCapacity);
            if (locals && callee->capturedScope.Kind() == kKindObject) locals->scope = callee->capturedScope.obj;
        }
        const int32_t localsSlot = locals ? GC_PushTempRoot(locals) : -1;
        ScriptValue arguments;
        arguments.InitUnset();
        if (flags & kCodeFlagUsesArguments) {
            ArgumentBlock values(args, total, total);
            JS_CreateArguments(arguments, callee, total, values.values());
        }
        ZNObjectBase* argumentsObject = arguments.Kind() == kKindObject ? arguments.obj : nullptr;
        const int32_t depth = frame->callDepth;
        result = VM_CallScript(callee->script, code, total, args, frame, locals, argumentsObject);
        if (localsSlot >= 0) GC_PopTempRoots(localsSlot);
        if (frame->callDepth > depth && !frame->aborted) {
            frame->self = JS_AsSelf(self);
            // The callee's frame owns the locals made here unless the code keeps them.
            if (locals && !(flags & kCodeFlagKeepsLocals)) frame->localsBorrowed = 0;
        } else if (locals && frame->locals != locals) {
            // The call did not take place: nothing else holds the locals.
            GC_ForgetObject(locals);
            GC_FreeObject(locals, false);
        }
    } else {
        ScriptValue out;
        out.bits = 0;
        out.flags = 0;
        out.kind = kKindUndefined;
        {
            ArgumentBlock values(args, total, declared);
            GC_PushOwner(nullptr);
            // An engine built-in (from `tk`) runs on the calling code's instance, never on `this`,
            // and on the global instance where that code has none, as every call of one does.
            CInstance* routineSelf = JS_AsSelf(self);
            CInstance* routineOther = frame->other;
            if (callee->flags & kObjectFlagEngineBuiltin)
                JS_EngineBuiltinSelfOtherOf(frame->self, frame->other, &routineSelf, &routineOther);
            callee->routine(out, routineSelf, routineOther, total, values.values());
            GC_PopOwner();
        }
        VM_MakeCurrent(frame);
        uint8_t* at = DropArguments(args, total);
        if (JS_Unwinding) {
            out.Free();
            result = args;
        } else {
            VM_StoreValue(at, out);
            result = at;
        }
    }
    if (selfSlot >= 0) GC_PopTempRoots(selfSlot);
    converted.Free();
    return result;
}

}  // namespace

VM_HANDLER(DoCall) {
    switch (VM_Type1(word)) {
        case VMDataType_Int32: return CallByIndex(VM_Read<int32_t>(operand), word, sp, frame);
        case VMDataType_Variable: return CallValue(word, sp, frame);
        default: VM_Error(frame, "DoCall :: Execution Engine type error"); return sp;
    }
}

VM_HANDLER(DoCallBuiltinFast) {
    if (!ArgumentsPresent(word, sp, frame)) return sp;
    return CallBuiltin(VM_Read<int32_t>(operand), VM_ArgCount(word), sp, frame);
}

VM_HANDLER(DoCallScriptFast) {
    if (!ArgumentsPresent(word, sp, frame)) return sp;
    CScript* script = nullptr;
    CCode* code = nullptr;
    const char* name = nullptr;
    const VMServices& services = VM_Services();
    const int32_t index = VM_Read<int32_t>(operand) - kVMCallScriptBase;
    if (!services.lookupScript || !services.lookupScript(index, &script, &code, &name)) {
        script = nullptr;
        code = nullptr;
    }
    return VM_CallScript(script, code, VM_ArgCount(word), sp, frame, nullptr, nullptr);
}
