// Function objects: calls with `this` and padded arguments, Arguments
// objects, accessor calls, construction and the has-instance test.
#include "engine/javascript/FunctionObjects.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinVariables.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/GCHooks.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/ExecContext.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/ScriptObject.h"

namespace {

JSScriptSource g_scriptSource;
int32_t g_callDepth = 0;

// A script call in progress: a function made while it runs captures its
// locals, which then outlive the call.
struct ActiveCall {
    ActiveCall* previous;
    ZNObjectBase* locals;
    bool captured;
};
ActiveCall* g_activeCalls = nullptr;

// Argument cells padded with undefined up to a count; small counts stay on the stack.
class PaddedArguments {
public:
    PaddedArguments(int argc, ScriptValue* args, int padded) : cells_(args) {
        if (padded <= argc) return;
        ScriptValue* cells = padded <= kInline ? inline_ : (heap_ = std::make_unique<ScriptValue[]>(padded)).get();
        // Views of the caller's values: nothing here takes or drops a reference.
        for (int i = 0; i < argc; ++i) cells[i] = args[i];
        for (int i = argc; i < padded; ++i) {
            cells[i].bits = 0;
            cells[i].flags = 0;
            cells[i].kind = kKindUndefined;
        }
        cells_ = cells;
    }
    ScriptValue* cells() const { return cells_; }

private:
    static constexpr int kInline = 8;
    ScriptValue inline_[kInline];
    std::unique_ptr<ScriptValue[]> heap_;
    ScriptValue* cells_;
};

// The whole count the function's own "length" asks for, or argc when it asks for no more.
int PaddedCount(CScriptRef* function, int argc) {
    const ScriptValue* length = function->slotMap ? function->FindSlotByName("length") : nullptr;
    if (!length || length->Kind() != kKindReal) return argc;
    const double l = length->real;
    if (!(l > argc)) return argc;
    const double whole = std::floor(l);
    // A huge "length" must not turn into a huge buffer: no call passes more than the store limit.
    if (whole > 65536.0) return argc;
    const int n = static_cast<int>(whole);
    return n > argc ? n : argc;
}

// The elements of the bound arguments Array of a bound function, or none.
int BoundArguments(CScriptRef* function, ScriptValue& array) {
    array.InitUnset();
    if (!function->slotMap) return 0;
    const ScriptValue* cell = function->FindSlotByName("[[BoundArgs]]");
    if (!cell || cell->Kind() != kKindObject || !cell->obj || !JS_ElementStoreOf(cell->obj)) return 0;
    array = *cell;
    ScriptValue length;
    length.InitUnset();
    if (JS_Get(array.obj, length, "length") != 0) {
        length.Free();
        return 0;
    }
    int count = 0;
    if (length.Kind() == kKindReal && length.real > 0 && length.real <= 65536.0) count = static_cast<int>(length.real);
    length.Free();
    return count;
}

bool IsScriptFunction(const CScriptRef* function) { return function->script != nullptr || function->code != nullptr; }

ZNObjectBase* MakeLocals(CScriptRef* function) {
    ZNObjectBase* locals = ZNObjectBase_CreateLocals(8);
    if (locals && function->capturedScope.Kind() == kKindObject) locals->scope = function->capturedScope.obj;
    return locals;
}

// Releases a call's locals at once unless the code or a closure keeps them.
void ReleaseLocals(ZNObjectBase* locals, int32_t codeFlags, bool captured) {
    if (!locals || captured) return;
    if (codeFlags & (kCodeFlagUsesArguments | kCodeFlagKeepsLocals)) return;
    GC_ForgetObject(locals);
    GC_FreeObject(locals, false);
}

// Runs a script function's code with `self` as this; the call's record stays
// active so that closures made inside keep the locals.
void RunScript(CScriptRef* function, ZNObjectBase* self, ScriptValue& out, int argc, ScriptValue* args,
               bool makeArguments) {
    CCode* code = static_cast<CCode*>(function->code);
    if (!code) {
        // A script without compiled code has nothing to run.
        out.SetUndefined();
        return;
    }
    const int32_t flags = JS_CodeFlags(code);
    ZNObjectBase* locals = MakeLocals(function);
    ScriptValue arguments;
    arguments.InitUnset();
    if (makeArguments && (flags & kCodeFlagUsesArguments)) JS_CreateArguments(arguments, function, argc, args);
    ZNObjectBase* argumentsObject = arguments.Kind() == kKindObject ? arguments.obj : nullptr;

    ActiveCall call{g_activeCalls, locals, false};
    g_activeCalls = &call;
    Code_ProfileEnter(code);
    VM_ExecScript(code, JS_AsSelf(self), JS_AsSelf(self), out, locals, argc, args, 0, argumentsObject);
    Code_ProfileLeave();
    g_activeCalls = call.previous;
    ReleaseLocals(locals, flags, call.captured);
}

// The function object in an accessor pair's slot, or null.
CScriptRef* AccessorFunction(const ScriptValue& accessor, int slot) {
    if (accessor.Kind() != kKindObject && accessor.Kind() != kKindAccessor) return nullptr;
    ZNObjectBase* pair = accessor.obj;
    if (!pair || pair->objectKind != kObjectKindAccessor) return nullptr;
    const ScriptValue* cell = nullptr;
    if (pair->slots && slot < pair->ArrayLength()) cell = &pair->slots[slot];
    if (!cell || cell->Kind() == kKindUnset) return nullptr;
    if (cell->Kind() != kKindAccessor && cell->Kind() != kKindObject) return nullptr;
    if (!cell->obj || cell->obj->objectKind != kObjectKindFunction) return nullptr;
    return static_cast<CScriptRef*>(cell->obj);
}

// The self and other a built-in routine is called with: `this` for both,
// but an engine built-in (from `tk`) runs with the running code's instance,
// never with `this` (the global instance where none runs).
void RoutineSelfOther(const CScriptRef* function, ZNObjectBase* thisObject, CInstance** self, CInstance** other) {
    *self = JS_AsSelf(thisObject);
    *other = *self;
    if (function->flags & kObjectFlagEngineBuiltin) JS_EngineBuiltinSelfOther(self, other);
}

}  // namespace

// Called by JS_MakeScriptFunction: the innermost script call whose locals a new function captured.
void JS_NoteLocalsCaptured(ZNObjectBase* locals) {
    for (ActiveCall* call = g_activeCalls; call; call = call->previous) {
        if (call->locals == locals) {
            call->captured = true;
            return;
        }
    }
}

int JS_Call(ZNObjectBase* self, ScriptValue& out, const ScriptValue& function, int argc, ScriptValue* args) {
    if (!JS_IsObjectOfKind(function, kObjectKindFunction)) return 1;
    return JS_CallFunction(self, out, static_cast<CScriptRef*>(function.obj), argc, args);
}

int JS_CallFunction(ZNObjectBase* self, ScriptValue& out, CScriptRef* function, int argc, ScriptValue* args) {
    if (!function) return 0;
    if (argc < 0) argc = 0;
    if (g_callDepth >= kJSCallDepthLimit) {
        JS_ThrowRangeError("JS_CallFunction recursion depth failure - check for infinite recursion");
        return 2;
    }
    ++g_callDepth;
    ZNObjectBase* thisObject = self;
    const bool bound = function->boundSelf.Kind() == kKindObject && function->boundSelf.obj;
    if (bound) thisObject = function->boundSelf.obj;

    // A bound function's fixed arguments come first, on every call path.
    std::unique_ptr<ScriptValue[]> joined;
    int ownedCount = 0;
    if (bound) {
        ScriptValue array;
        const int boundCount = BoundArguments(function, array);
        if (boundCount > 0) {
            joined = std::make_unique<ScriptValue[]>(static_cast<size_t>(boundCount) + argc);
            for (int i = 0; i < boundCount; ++i) {
                char name[16];
                std::snprintf(name, sizeof name, "%d", i);
                joined[i].InitUnset();
                ownedCount = i + 1;
                if (JS_Get(array.obj, joined[i], name) != 0) {
                    for (int k = 0; k < ownedCount; ++k) joined[k].Free();
                    --g_callDepth;
                    return 2;
                }
                if (joined[i].Kind() == kKindUnset) joined[i].SetUndefined();
            }
            // Only the bound cells own references; the call's own are views.
            for (int i = 0; i < argc; ++i) joined[boundCount + i] = args[i];
            args = joined.get();
            argc += boundCount;
        }
    }

    {
        const int padded = PaddedCount(function, argc);
        PaddedArguments cells(argc, args, padded);
        if (IsScriptFunction(function)) {
            RunScript(function, thisObject, out, padded, cells.cells(), true);
        } else if (function->routine) {
            GC_PushOwner(thisObject);
            CInstance* routineSelf = nullptr;
            CInstance* routineOther = nullptr;
            RoutineSelfOther(function, thisObject, &routineSelf, &routineOther);
            // Natives get their declared count of cells but the count actually passed.
            function->routine(out, routineSelf, routineOther, argc, cells.cells());
            GC_PopOwner();
        }
    }
    for (int i = 0; i < ownedCount; ++i) joined[i].Free();
    --g_callDepth;
    return JS_Unwinding ? 2 : 0;
}

int JS_CallCppBuiltin(ZNObjectBase* thisObject, ScriptValue& out, const ScriptValue& accessor) {
    if (accessor.Kind() != kKindObject && accessor.Kind() != kKindAccessor) return 0;
    ZNObjectBase* pair = accessor.obj;
    if (!pair || pair->objectKind != kObjectKindAccessor) return 0;
    const bool hasGetter = pair->slots && pair->ArrayLength() > 0 && pair->slots[0].Kind() != kKindUnset;
    if (!hasGetter) {
        out.SetUndefined();
        return 0;
    }
    CScriptRef* getter = AccessorFunction(accessor, 0);
    if (!getter) return 0;
    if (IsScriptFunction(getter)) {
        GC_PushOwner(thisObject);
        RunScript(getter, thisObject, out, 0, nullptr, true);
        GC_PopOwner();
    } else if (getter->routine) {
        ScriptValue none;
        none.bits = 0;
        none.flags = 0;
        none.kind = kKindUndefined;
        CInstance* routineSelf = nullptr;
        CInstance* routineOther = nullptr;
        RoutineSelfOther(getter, thisObject, &routineSelf, &routineOther);
        GC_PushOwner(thisObject);
        getter->routine(out, routineSelf, routineOther, 0, &none);
        GC_PopOwner();
    } else if (getter->accessorRoutine) {
        // A built-in variable's getter, stored in the routine word. As in the
        // variable access, an object that is no game instance (one that
        // inherits the accessor, or has it copied) is read as no instance.
        const auto read = reinterpret_cast<BuiltinVariableGetter>(reinterpret_cast<void (*)()>(getter->accessorRoutine));
        ScriptValue value;
        value.InitUnset();
        GC_PushOwner(thisObject);
        const bool got = read(Instance_GameOrNull(JS_AsSelf(thisObject)), 0, value);
        GC_PopOwner();
        if (got) {
            out.Free();
            out = value;
        } else {
            value.Free();
        }
    }
    return JS_Unwinding ? 2 : 0;
}

int JS_CallCppBuiltin2(ZNObjectBase* thisObject, const ScriptValue& newValue, const ScriptValue& accessor) {
    CScriptRef* setter = AccessorFunction(accessor, 1);
    if (!setter) return 0;
    if (IsScriptFunction(setter)) {
        ScriptValue argument = newValue;  // a view: the call takes its own copies
        ScriptValue dropped;
        dropped.bits = 0;
        dropped.flags = 0;
        dropped.kind = kKindUndefined;
        GC_PushOwner(thisObject);
        RunScript(setter, thisObject, dropped, 1, &argument, true);
        GC_PopOwner();
        dropped.Free();
    } else if (setter->routine) {
        ScriptValue argument = newValue;
        ScriptValue dropped;
        dropped.bits = 0;
        dropped.flags = 0;
        dropped.kind = kKindUndefined;
        CInstance* routineSelf = nullptr;
        CInstance* routineOther = nullptr;
        RoutineSelfOther(setter, thisObject, &routineSelf, &routineOther);
        GC_PushOwner(thisObject);
        setter->routine(dropped, routineSelf, routineOther, 1, &argument);
        GC_PopOwner();
        dropped.Free();
    } else if (setter->accessorRoutine) {
        const auto write = reinterpret_cast<BuiltinVariableSetter>(reinterpret_cast<void (*)()>(setter->accessorRoutine));
        GC_PushOwner(thisObject);
        write(Instance_GameOrNull(JS_AsSelf(thisObject)), 0, newValue);
        GC_PopOwner();
    }
    return JS_Unwinding ? 2 : 0;
}

void JS_CreateArguments(ScriptValue& out, CScriptRef* callee, int argc, ScriptValue* args) {
    JS_InitOrdinaryObject(out);
    if (out.Kind() != kKindObject || !out.obj) return;
    ZNObjectBase* arguments = out.obj;
    if (argc < 0) argc = 0;
    GC_PushOwner(arguments);
    // Elements are defined where they are read: in the element store.
    JS_SetHooks(arguments, Arguments_GetOwnProperty, JS_DeleteHookOf(arguments), Arguments_DefineOwnProperty);
    arguments->className = "Arguments";
    arguments->AddInt("length", argc, kAttrHidden);

    int32_t capacity = argc;
    if (callee) {
        ScriptValue length;
        length.InitUnset();
        JS_GetProperty(callee, length, "length");
        if (length.Kind() == kKindReal && length.real > capacity && length.real <= 65536.0)
            capacity = static_cast<int32_t>(length.real);
        length.Free();
    }
    ZNObjectBase* store = ZNObjectBase_Alloc(capacity, kKindUndefined, false);
    if (store) {
        // Marked even when empty: a closure's write to an argument of this
        // call goes to a map cell, so no method may give the store a slot array.
        ElementStore_UseMapLayout(store);
        arguments->reservedSlots[kReservedElementSlot].Free();
        arguments->reservedSlots[kReservedElementSlot].bits = 0;
        arguments->reservedSlots[kReservedElementSlot].obj = store;
        arguments->reservedSlots[kReservedElementSlot].flags = 0;
        arguments->reservedSlots[kReservedElementSlot].kind = kKindObject;
        GC_WriteBarrierStore(arguments, store);
        GC_PushOwner(store);
        for (int i = argc - 1; i >= 0; --i) {
            ScriptValue* cell = store->FindOrAllocSlot(i);
            if (!cell) continue;
            cell->Free();
            cell->CopyFrom(args[i]);
            if (cell->Kind() == kKindObject && cell->obj) GC_WriteBarrierStore(store, cell->obj);
            cell->flags = kAttrAll;
        }
        GC_PopOwner();
    }
    if (callee) {
        ScriptValue descriptor;
        descriptor.bits = 0;
        descriptor.obj = callee;
        descriptor.flags = kAttrHidden;
        descriptor.kind = kKindObject;
        JS_DefineOwnProperty(arguments, "callee", descriptor, false);
    }
    GC_PopOwner();
}

void JS_MakeScriptFunction(ScriptValue& out, const ScriptValue& scriptReference) {
    if (!g_scriptSource.lookup) return;
    int32_t reference = 0;
    switch (scriptReference.Kind()) {
        case kKindReal:
        case kKindBool: reference = std::isfinite(scriptReference.real) ? static_cast<int32_t>(scriptReference.real) : 0; break;
        case kKindInt32: reference = scriptReference.i32; break;
        case kKindInt64: reference = static_cast<int32_t>(scriptReference.i64); break;
        default: return;
    }
    CScript* script = nullptr;
    CCode* code = nullptr;
    const char* name = nullptr;
    if (!g_scriptSource.lookup(reference - kCallIndexScriptBase, &script, &code, &name)) return;

    ScriptValue made;
    ScriptValue_SetNewScriptRef(made);
    if (made.Kind() != kKindObject || !made.obj) return;
    auto* function = static_cast<CScriptRef*>(made.obj);
    GC_PushOwner(function);
    JS_InitFunctionObject(function, nullptr);

    VMExecContext* context = g_VMCurrentContext;
    function->capturedScope.Free();
    function->capturedScope.bits = 0;
    function->capturedScope.flags = 0;
    function->capturedScope.kind = kKindObject;
    if (context && context->locals) {
        function->capturedScope.obj = context->locals;
        GC_WriteBarrierStore(function, context->locals);
        ++context->localsKeepCount;
        JS_NoteLocalsCaptured(context->locals);
    }

    function->code = code;
    function->script = script;
    function->AddInt("length", code ? code->argCount : 0, 0);
    function->constructHook = JS_ConstructScriptFunction;

    ZNObjectBase* prototype = ZNObjectBase_Alloc(Object_InstanceVariableCount(), kKindUnset, false);
    if (prototype) {
        GC_PushOwner(prototype);
        JS_SetHooks(prototype, JS_OrdinaryGetOwnProperty, JS_OrdinaryDelete, JS_OrdinaryDefineOwnProperty);
        prototype->AddObject("constructor", function, kAttrHidden);
        prototype->prototype = JS_ObjectPrototype;
        if (JS_ObjectPrototype) GC_WriteBarrierStore(prototype, JS_ObjectPrototype);
        prototype->className = "FunctionPrototype";
        GC_PopOwner();
        ScriptValue& slot = function->reservedSlots[kReservedPrototypeSlot];
        slot.Free();
        slot.bits = 0;
        slot.obj = prototype;
        slot.flags = kAttrHidden;
        slot.kind = kKindObject;
        GC_WriteBarrierStore(function, prototype);
    }
    GC_PopOwner();
    out.Free();
    out = made;
}

void JS_ConstructScriptFunction(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ScriptValue made;
    JS_InitOrdinaryObject(made);
    result.Free();
    result = made;
    ZNObjectBase* target = JS_This(self);
    if (!target || target->objectKind != kObjectKindFunction || made.Kind() != kKindObject || !made.obj) return;
    auto* function = static_cast<CScriptRef*>(target);
    const ScriptValue& slot = function->reservedSlots[kReservedPrototypeSlot];
    made.obj->prototype = (slot.Kind() == kKindObject) ? slot.obj : nullptr;
    if (made.obj->prototype) GC_WriteBarrierStore(made.obj, made.obj->prototype);
    if (!IsScriptFunction(function)) return;
    ScriptValue returned;
    returned.bits = 0;
    returned.flags = 0;
    returned.kind = kKindUndefined;
    GC_PushOwner(made.obj);
    JS_CallFunction(made.obj, returned, function, argc, args);
    GC_PopOwner();
    returned.Free();
}

int JS_HasInstance(CScriptRef* function, const ScriptValue& value) {
    // A value that is no object is nobody's instance, whatever the prototype.
    if (value.Kind() != kKindObject || !value.obj) return 0;
    if (!function) return 2;
    const ScriptValue& slot = function->reservedSlots[kReservedPrototypeSlot];
    if (slot.Kind() != kKindObject || !slot.obj) return 2;
    for (ZNObjectBase* p = value.obj->prototype; p; p = p->prototype) {
        if (p == slot.obj) return 1;
    }
    return 0;
}

void JS_EmptyFunction(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

void JS_ThrowTypeErrorFunction(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    JS_ThrowTypeError("NoMessage");
}

void JS_SetScriptSource(const JSScriptSource& source) { g_scriptSource = source; }

const char* JS_ScriptName(const CScript* script) {
    return (script && g_scriptSource.nameOf) ? g_scriptSource.nameOf(script) : nullptr;
}
