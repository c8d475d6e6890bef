// Function.prototype, the Function constructor and library function objects.
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/code/CodeEntry.h"
#include "engine/code/RuntimeError.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/EngineBindings.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"

namespace {

// Writes all three fields by hand, as the other cells built here do. The result refers to no
// object, so callers may copy it into a buffer or drop it without a Free.
ScriptValue UndefinedCell() {
    ScriptValue v;
    v.bits = 0;
    v.flags = 0;
    v.kind = kKindUndefined;
    return v;
}

// The routine of Function.prototype itself: calling it gives undefined.
void FunctionPrototypeRoutine(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetUndefined(); }

// The `this` of apply, call and bind from their first argument: an object as
// it is, a primitive wrapped (the global object when it cannot be), anything
// else the global object. Returns a holder the caller releases.
ZNObjectBase* ThisFromArgument(int argc, ScriptValue* args, ScriptValue& holder) {
    // Set before any return, because the callers free the holder on every path, also when nothing
    // was wrapped.
    holder.InitUnset();
    const ScriptValue first = argc > 0 ? args[0] : UndefinedCell();
    if (first.Kind() == kKindObject) return first.obj ? first.obj : JS_GlobalObject;
    if (JS_IsPrimitive(first)) {
        // The holder owns the wrapper, and the returned pointer is only a view of it. The caller
        // must therefore keep the holder until its call has finished or the object is stored
        // elsewhere.
        if (F_JS_ToObject(holder, first) == ConversionStatus_Done && holder.Kind() == kKindObject && holder.obj)
            return holder.obj;
        // A failed conversion may leave something in the holder, so it is emptied and reset before
        // the global object is used instead.
        holder.Free();
        holder.InitUnset();
    }
    return JS_GlobalObject;
}

CScriptRef* FunctionThis(CInstance* self) {
    ZNObjectBase* target = JS_This(self);
    // The kind test is what makes the cast below valid. Null tells apply, call and bind to raise
    // their TypeError.
    if (!target || target->objectKind != kObjectKindFunction) return nullptr;
    return static_cast<CScriptRef*>(target);
}

// The cell must already be initialised, since its old value is freed first. The container has to
// be the object that holds the cell, because the write barrier reports the new reference under
// that object.
void SetObjectCell(ScriptValue& cell, ZNObjectBase* container, ZNObjectBase* object, uint32_t attributes) {
    cell.Free();
    cell.bits = 0;
    cell.obj = object;
    cell.flags = attributes;
    cell.kind = kKindObject;
    if (object) GC_WriteBarrierStore(container, object);
}

// Largest array-like "length" apply accepts: every element read must fit the buffer.
constexpr double kApplyMaxArguments = 65536.0;

}  // namespace

// Shared by library and script functions. It reads the global JS_FunctionPrototype at the time of
// the call, so a function made before JS_InitFunction has set that global does not get the new
// prototype.
void JS_InitFunctionObject(CScriptRef* function, BuiltinRoutine routine) {
    function->prototype = JS_FunctionPrototype;
    if (JS_FunctionPrototype) GC_WriteBarrierStore(function, JS_FunctionPrototype);
    function->flags |= kObjectFlagExtensible;
    function->className = "Function";
    JS_SetHooks(function, JS_OrdinaryGetOwnProperty, JS_OrdinaryDelete, JS_OrdinaryDefineOwnProperty);
    function->routine = routine;
    function->hasInstanceHook = JS_HasInstance;
}

void JS_MakeNativeFunction(ScriptValue& out, BuiltinRoutine routine, int32_t length) {
    ScriptValue_SetNewScriptRef(out);
    // On failure out is left without an object; callers such as JS_AddNativeFunction test for that
    // before they use it.
    if (out.Kind() != kKindObject || !out.obj) return;
    auto* function = static_cast<CScriptRef*>(out.obj);
    GC_PushOwner(function);
    JS_InitFunctionObject(function, routine);
    // JS_CallFunction reads this number too, through PaddedCount. With a real "length" of 2 and
    // one argument passed, the routine gets two cells, the second undefined, while its argc stays
    // 1.
    function->AddInt("length", length, 0);
    GC_PopOwner();
}

void JS_AddNativeFunction(ZNObjectBase* owner, const char* name, BuiltinRoutine routine, int32_t length,
                          uint32_t attributes) {
    if (!owner || !name) return;
    ScriptValue function;
    JS_MakeNativeFunction(function, routine, length);
    if (function.Kind() != kKindObject || !function.obj) return;
    owner->AddObject(name, function.obj, attributes);
}

void JS_InitFunction() {
    ScriptValue made;
    ScriptValue_SetNewScriptRef(made);
    if (made.Kind() != kKindObject || !made.obj) return;
    auto* prototype = static_cast<CScriptRef*>(made.obj);
    GC_PushOwner(prototype);
    // Its prototype is whatever the reference held; the Object step links Object.prototype.
    prototype->prototype = JS_FunctionPrototype;
    if (JS_FunctionPrototype) GC_WriteBarrierStore(prototype, JS_FunctionPrototype);
    prototype->flags |= kObjectFlagExtensible;
    prototype->className = "[[Function]]";
    JS_SetHooks(prototype, JS_OrdinaryGetOwnProperty, JS_OrdinaryDelete, JS_OrdinaryDefineOwnProperty);
    prototype->routine = FunctionPrototypeRoutine;
    // Has to come before the first JS_AddNativeFunction below: JS_InitFunctionObject links each
    // new function to this global, and toString, apply, call and bind must inherit from the object
    // made here.
    JS_FunctionPrototype = prototype;

    JS_AddNativeFunction(prototype, "toString", JS_Function_toString, 0, kAttrHidden);
    JS_AddNativeFunction(prototype, "apply", JS_Function_apply, 1, kAttrHidden);
    JS_AddNativeFunction(prototype, "call", JS_Function_call, 1, kAttrHidden);
    JS_AddNativeFunction(prototype, "bind", JS_Function_bind, 1, kAttrHidden);
    prototype->AddInt("length", 0, 0);

    ScriptValue constructor;
    JS_MakeNativeFunction(constructor, JS_EmptyFunction, 0);
    if (constructor.Kind() == kKindObject && constructor.obj) {
        auto* function = static_cast<CScriptRef*>(constructor.obj);
        // Construction runs the same empty routine as a plain call, so neither touches its result.
        function->constructHook = JS_EmptyFunction;
        // JS_HasInstance compares a value's prototype chain with this slot, so any object that
        // inherits from Function.prototype counts as an instance of Function.
        SetObjectCell(function->reservedSlots[kReservedPrototypeSlot], function, prototype, kAttrHidden);
        prototype->AddObject("constructor", function, 0);
        // The global object must exist before this step for the name "Function" to be defined;
        // otherwise the constructor is reachable only through the prototype's "constructor".
        if (JS_GlobalObject) JS_GlobalObject->AddObject("Function", function, 0);
    }
    GC_PopOwner();
}

void JS_Function_toString(ScriptValue& out, CInstance* self, CInstance*, int, ScriptValue*) {
    ZNObjectBase* target = JS_This(self);
    if (!target || !JS_HasClass(target, "Function") || target->objectKind != kObjectKindFunction) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    auto* function = static_cast<CScriptRef*>(target);
    char text[1024];
    // The same test by which a call chooses between code and routine. A bound function carries its
    // target's script and code, so it prints the target's name.
    if (function->script || function->code) {
        const char* name = JS_ScriptName(function->script);
        // Without a script table, the code record's own name.
        if (!name && function->code) name = static_cast<const CCode*>(function->code)->name;
        std::snprintf(text, sizeof text, "function %s() {}", name ? name : "");
    } else {
        // The routine's address as eight or more upper-case hexadecimal digits.
        const auto address = reinterpret_cast<uintptr_t>(reinterpret_cast<void*>(function->routine));
        // Shorter addresses are filled with zeros: 0x1A2B gives "function 00001A2B() {}".
        std::snprintf(text, sizeof text, "function %08llX() {}", static_cast<unsigned long long>(address));
    }
    out.SetString(text);
}

// Reads the array-like into a buffer of its own and calls the function with that. The holder and
// each filled cell own references, so every exit after their set-up has to release them.
void JS_Function_apply(ScriptValue& out, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    CScriptRef* function = FunctionThis(self);
    if (!function) {
        JS_ThrowTypeError("Using Function.prototype.apply on a non-callable object");
        return;
    }
    ScriptValue holder;
    ZNObjectBase* thisObject = ThisFromArgument(argc, args, holder);
    const ScriptValue list = argc > 1 ? args[1] : UndefinedCell();
    // A missing, undefined or null list means a call without arguments, not an error.
    if (list.Kind() == kKindUndefined || list.Kind() == kKindNull) {
        JS_CallFunction(thisObject, out, function, 0, nullptr);
        holder.Free();
        return;
    }
    if (list.Kind() != kKindObject || !list.obj) {
        holder.Free();
        JS_ThrowTypeError("Second argument to Function.prototype.apply is not an object");
        return;
    }
    ScriptValue length;
    length.InitUnset();
    // Reading "length" can run a getter that throws. The exception is then already on its way, so
    // only the clean-up is left to do.
    if (JS_Get(list.obj, length, "length") == ConversionStatus_Thrown) {
        length.Free();
        holder.Free();
        return;
    }
    // A length that is no whole non-negative number counts its whole part; NaN and negatives pass nothing.
    int count = 0;
    if (length.Kind() == kKindReal && length.real > 0) {
        const double whole = std::floor(length.real);
        // The limit is applied while the value is still a double, as converting an infinite or
        // huge one to int is undefined. A length of 2.9 gives 2, and 1e12 gives 65536.
        count = static_cast<int>(whole < kApplyMaxArguments ? whole : kApplyMaxArguments);
    }
    length.Free();
    std::unique_ptr<ScriptValue[]> values = std::make_unique<ScriptValue[]>(static_cast<size_t>(count) + 1);
    int filled = 0;
    for (; filled < count; ++filled) {
        char name[16];
        std::snprintf(name, sizeof name, "%d", filled);
        // JS_Get needs an initialised cell, and the cell must be fit to free even if the read
        // throws before storing anything.
        values[filled].InitUnset();
        if (JS_Get(list.obj, values[filled], name) == ConversionStatus_Thrown) {
            // Counts the cell whose read failed, so that it is freed as well: a throw at index 2
            // frees cells 0 to 2.
            ++filled;
            for (int i = 0; i < filled; ++i) values[i].Free();
            holder.Free();
            return;
        }
        // A missing element reaches the function as undefined, never as an unset cell.
        if (values[filled].Kind() == kKindUnset) values[filled] = UndefinedCell();
    }
    // The status is not needed here: the cells and the holder are released whether or not the call
    // threw, and a pending exception stays pending for the caller.
    JS_CallFunction(thisObject, out, function, count, values.get());
    for (int i = 0; i < filled; ++i) values[i].Free();
    holder.Free();
}

void JS_Function_call(ScriptValue& out, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    CScriptRef* function = FunctionThis(self);
    if (!function) {
        JS_ThrowTypeError("Using Function.prototype.call on a non-callable object");
        return;
    }
    ScriptValue holder;
    ZNObjectBase* thisObject = ThisFromArgument(argc, args, holder);
    // The first argument is `this`, so the rest move down by one: with (obj, 1, 2) argc is 3 and
    // the function gets 1 and 2 with a count of 2. They stay the caller's cells, so nothing is
    // freed here.
    if (argc > 1)
        JS_CallFunction(thisObject, out, function, argc - 1, args + 1);
    else
        JS_CallFunction(thisObject, out, function, 0, nullptr);
    holder.Free();
}

// Copies the target's parts into a new function object and keeps no link to the target itself.
// What makes it bound are boundSelf and "[[BoundArgs]]", both read by JS_CallFunction. Out is
// replaced only at the end, once the object is complete.
void JS_Function_bind(ScriptValue& out, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    CScriptRef* target = FunctionThis(self);
    if (!target) {
        JS_ThrowTypeError("Using Function.prototype.bind on a non-callable object");
        return;
    }
    ScriptValue made;
    ScriptValue_SetNewScriptRef(made);
    if (made.Kind() != kKindObject || !made.obj) return;
    auto* bound = static_cast<CScriptRef*>(made.obj);
    GC_PushOwner(bound);
    // A whole function object: it calls the target's code or routine with its scope.
    bound->prototype = target->prototype;
    if (bound->prototype) GC_WriteBarrierStore(bound, bound->prototype);
    bound->flags |= kObjectFlagExtensible;
    // An engine built-in bound stays one: it runs with the running code's
    // instance, never with the bound this taken for an instance.
    bound->flags |= target->flags & kObjectFlagEngineBuiltin;
    bound->className = target->className ? target->className : "Function";
    JS_SetHooks(bound, JS_GetOwnPropertyHookOf(target), JS_DeleteHookOf(target), JS_DefineOwnPropertyHookOf(target));
    bound->script = target->script;
    bound->code = target->code;
    bound->routine = target->routine;
    bound->accessorRoutine = target->accessorRoutine;
    bound->hasInstanceHook = target->hasInstanceHook;
    bound->constructHook = target->constructHook;
    bound->scriptIndex = target->scriptIndex;
    bound->capturedScope.Free();
    // MakeLocals makes this the outer scope of each call's locals, so the bound function's code
    // finds the same outer variables as the target's.
    bound->capturedScope.CopyFrom(target->capturedScope);
    if (bound->capturedScope.Kind() == kKindObject && bound->capturedScope.obj)
        GC_WriteBarrierStore(bound, bound->capturedScope.obj);
    {
        const ScriptValue& slot = target->reservedSlots[kReservedPrototypeSlot];
        // With the same prototype object in the slot, JS_HasInstance answers for the bound
        // function as it does for the target.
        if (slot.Kind() == kKindObject) SetObjectCell(bound->reservedSlots[kReservedPrototypeSlot], bound, slot.obj, slot.flags);
    }
    // Brings over the target's "length" among its other slots, so it must precede the step below
    // that lowers it.
    if (target->slotMap) bound->CopySlotMap(target);

    ZNObjectBase* poisoned = JS_MakeRoutineAccessor(JS_ThrowTypeErrorFunction, JS_ThrowTypeErrorFunction);
    if (poisoned) bound->AddObject("caller", poisoned, 0);
    poisoned = JS_MakeRoutineAccessor(JS_ThrowTypeErrorFunction, JS_ThrowTypeErrorFunction);
    if (poisoned) bound->AddObject("arguments", poisoned, 0);

    if (bound->slotMap) {
        ScriptValue* length = bound->FindSlotByName("length");
        if (length && length->Kind() != kKindUnset) {
            int32_t old = 0;
            switch (length->Kind()) {
                case kKindReal:
                case kKindBool: old = std::isfinite(length->real) ? static_cast<int32_t>(length->real) : 0; break;
                case kKindInt32: old = length->i32; break;
                case kKindInt64: old = static_cast<int32_t>(length->i64); break;
                default: break;
            }
            // The first argument is `this` and uses up no parameter, hence the 1. A length of 3
            // bound with (obj, a) has argc 2 and leaves 2; bound with four fixed arguments it
            // gives -1, stored as 0. The 64-bit sum cannot overflow at the largest int32.
            const int64_t remaining = static_cast<int64_t>(old) + 1 - argc;
            // Saved before the cell is freed and put back after, so only the number changes. The
            // kind always becomes real, the one kind PaddedCount accepts.
            const uint32_t attributes = length->flags;
            length->Free();
            length->real = static_cast<double>(remaining > 0 ? remaining : 0);
            length->flags = attributes;
            length->kind = kKindReal;
        }
    }

    ScriptValue holder;
    // A primitive is wrapped once, here, so all later calls of the bound function share one
    // wrapper object.
    ZNObjectBase* thisObject = ThisFromArgument(argc, args, holder);
    // JS_CallFunction takes a function as bound only when this cell holds a non-null object. It
    // then replaces whatever self the caller gave.
    SetObjectCell(bound->boundSelf, bound, thisObject, 0);

    ScriptValue boundArguments;
    JS_ArrayCreate(boundArguments, argc > 1 ? argc - 1 : 0);
    if (boundArguments.Kind() == kKindObject && boundArguments.obj) {
        // Starts at 1 to skip `this`: with (obj, a, b) the array has length 2, a under key 0 and b
        // under key 1.
        for (int i = 1; i < argc; ++i) {
            ScriptValue key;
            key.bits = 0;
            key.real = static_cast<double>(i - 1);
            key.flags = 0;
            key.kind = kKindReal;
            JS_PutIndexed(boundArguments, key, args[i]);
        }
        // BoundArguments looks the array up by this exact name, so the two must change together.
        // An empty array gives a count of 0, and the call's own arguments pass unchanged.
        bound->AddObject("[[BoundArgs]]", boundArguments.obj, 0);
    }
    // Only now may a wrapper lose its holder, since boundSelf refers to it.
    holder.Free();
    GC_PopOwner();
    out.Free();
    // Hands the reference over by a plain copy, so made must not be freed afterwards.
    out = made;
}

bool JS_IsCallable(const ScriptValue& value) {
    // Has to come first: a primitive kind that reached the switch would end in the fatal error of
    // the default case.
    if (JS_IsPrimitive(value)) return false;
    switch (value.Kind()) {
        case kKindUnset: return false;
        case kKindObject: return value.obj && value.obj->objectKind == kObjectKindFunction;
        default: Error_Runtime("unhandled type for JS_IsCallable %d", static_cast<int>(value.Kind())); return false;
    }
}
