// The object runtime's error types, its throw routines and the search for a
// handler.
#include "engine/javascript/Exceptions.h"

#include <string>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/GCHooks.h"
#include "engine/code/RuntimeError.h"
#include "engine/javascript/ExecContext.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"

namespace {

// While an uncaught exception is being turned into text, its conversion may
// run script code that throws. Those throws search only the runs started by
// the conversion (inside the boundary); they never reach the report again.
bool g_reportingUncaught = false;
// Set together with the flag above to the context that was current when the report began. The
// handler search stops on reaching it, so only newer contexts can catch a throw from the
// conversion.
VMExecContext* g_reportBoundary = nullptr;

// Shared tail of the four JS_Throw... helpers. JS_Throw keeps its own reference to the error, so
// both local values are released here whether or not a handler was found. A null message becomes
// the empty text.
void MakeAndThrow(const char* name, ZNObjectBase* prototype, const char* message) {
    ScriptValue text;
    text.InitUnset();
    text.SetNewString(message ? message : "");
    ScriptValue error;
    error.InitUnset();
    JS_MakeError(name, prototype, error, 1, &text);
    JS_Throw(error);
    error.Free();
    text.Free();
}

// The code block size of a frame's code record in bytes; -1 when unknown.
int32_t CodeBlockSize(const VMCallRecord* frame) {
    // The -1 makes the range check in JS_FindExceptionHandler reject every target, since even
    // offset 0 is >= -1.
    if (!frame || !frame->code) return -1;
    const VMBuffer* buffer = frame->code->bytecode;
    return buffer ? buffer->size : -1;
}

// The exception text for the fatal report; false when there is none.
bool UncaughtText(std::string& text) {
    ScriptValue converted;
    converted.InitUnset();
    // May run script code and so re-enter JS_Throw. ReportUncaught must have set the report flag
    // and boundary before this call, or a throw in here would start a second report.
    const int status = JS_ToString(converted, JS_PendingException);
    if (status == ConversionStatus_Done && converted.Kind() == kKindString) {
        const char* t = converted.GetStringText();
        text = t ? t : "";
        converted.Free();
        return true;
    }
    // A conversion can succeed without giving a string; that value still has to be released before
    // the caller falls back to the class name.
    if (status == ConversionStatus_Done) converted.Free();
    return false;
}

// Last step of a search that found no handler. It turns the pending value into text, puts the
// exception state back as it was for that value, then raises the runtime error with the text and
// the callstack.
void ReportUncaught() {
    JS_Unwinding = 0;
    // Keep the thrown value: the conversion below may throw and replace it.
    ScriptValue thrown;
    thrown.InitUnset();
    thrown.CopyFrom(JS_PendingException);

    g_reportingUncaught = true;
    g_reportBoundary = g_VMCurrentContext;
    std::string text;
    bool haveText = UncaughtText(text);
    // Cleared before Error_Runtime runs, so a throw made during the report itself gets an ordinary
    // handler search.
    g_reportingUncaught = false;
    g_reportBoundary = nullptr;
    // A throw inside the conversion leaves this at 1 and may have replaced the pending value. A
    // catch block in there may have cleared the pending flag. All of it is therefore set again
    // from the saved copy.
    JS_Unwinding = 0;
    JS_HandlerContext = nullptr;
    JS_PendingException.Free();
    JS_PendingException = thrown;  // takes over the copy's reference
    JS_ExceptionPending = 1;

    if (!haveText) {
        // An object whose conversion gave no text (or threw) is named by its class.
        if (thrown.Kind() != kKindObject || !thrown.obj) return;
        // For example, an error built by JS_MakeError whose conversion throws is reported as
        // "[object Error]", because every error type shares that class name.
        const char* className = thrown.obj->className ? thrown.obj->className : "Object";
        text = std::string("[object ") + className + "]";
    }

    // Stays in place for thrown primitives and for objects with no string in "callstack". An error
    // from JS_MakeError has that slot from the start, so an unfilled one prints an empty line
    // instead.
    const char* callstack = "NO CALLSTACK";
    if (thrown.Kind() == kKindObject && thrown.obj && thrown.obj->HasNamedSlot("callstack")) {
        const ScriptValue* cell = thrown.obj->FindSlotByName("callstack");
        if (cell && cell->Kind() == kKindString) {
            const char* t = cell->GetStringText();
            callstack = t ? t : "";
        }
    }
    // Copied: the report may run while the error object is collected.
    const std::string stack = callstack;
    Error_Runtime("Unable to find a handler for exception %s\n%s\n", text.c_str(), stack.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------
// Exception state

void JS_ResetExceptionState() {
    // The old reference is released before InitUnset overwrites the cell. Try hooks belong to
    // frames and are left alone here; JS_ReleaseTryHooks frees those.
    JS_PendingException.Free();
    JS_PendingException.InitUnset();
    JS_PendingException.SetUndefined();
    JS_ExceptionPending = 0;
    JS_Unwinding = 0;
    JS_HandlerContext = nullptr;
    JS_UnwoundStackTop = nullptr;
    g_reportingUncaught = false;
    g_reportBoundary = nullptr;
}

// ---------------------------------------------------------------------------
// Error objects and types

void JS_MakeError(const char* name, ZNObjectBase* prototype, ScriptValue& out, int argc, ScriptValue* args) {
    // Copied into a native string before out is written. With no arguments the message is empty.
    std::string message;
    if (argc > 0 && args) message = Arg_GetString(args, 0);

    JS_InitOrdinaryObject(out);
    if (out.Kind() != kKindObject || !out.obj) return;
    ZNObjectBase* error = out.obj;
    // Keeps the new object alive while the properties and the second object below are allocated.
    // GC_PopOwner takes no argument, so pushes and pops must nest exactly.
    GC_PushOwner(error);
    error->prototype = prototype;
    // Needed after a direct store of an object pointer into a field, so that the collector learns
    // of the new reference.
    if (prototype) GC_WriteBarrier(error, prototype);
    error->flags |= kObjectFlagExtensible;
    // The class is the same for all seven types, which is what lets JS_Error_toString accept any
    // of them. The "name" property is what tells a RangeError from a TypeError.
    error->className = "Error";
    error->AddString("message", message.c_str(), 0);
    error->AddString("name", name ? name : "", 0);
    error->AddString("callstack", "", 0);

    // Gives the error a hidden object of its own in the reserved prototype slot, whose
    // "constructor" refers back to the error. This is separate from error->prototype, the link
    // used for inheritance. The two objects form a cycle.
    ScriptValue back;
    back.InitUnset();
    JS_InitOrdinaryObject(back);
    if (back.Kind() == kKindObject && back.obj) {
        ZNObjectBase* p = back.obj;
        GC_PushOwner(p);
        p->AddObject("constructor", error, kAttrHidden);
        p->prototype = JS_ObjectPrototype;
        if (JS_ObjectPrototype) GC_WriteBarrier(p, JS_ObjectPrototype);
        GC_PopOwner();
        JS_StoreObjectCell(error, error->reservedSlots[kReservedPrototypeSlot], p, kAttrHidden);
    }
    GC_PopOwner();
}

// JS_MakeError treats out as raw storage, so this routine and its six siblings release the old
// value first; otherwise its reference would be lost.
void JS_Error(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    out.Free();
    JS_MakeError("Error", ErrorPrototype, out, argc, args);
}
void JS_EvalError(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    out.Free();
    JS_MakeError("EvalError", EvalErrorPrototype, out, argc, args);
}
void JS_RangeError(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    out.Free();
    JS_MakeError("RangeError", RangeErrorPrototype, out, argc, args);
}
void JS_ReferenceError(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    out.Free();
    JS_MakeError("ReferenceError", ReferenceErrorPrototype, out, argc, args);
}
void JS_SyntaxError(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    out.Free();
    JS_MakeError("SyntaxError", SyntaxErrorPrototype, out, argc, args);
}
void JS_TypeError(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    out.Free();
    JS_MakeError("TypeError", TypeErrorPrototype, out, argc, args);
}
void JS_URIError(ScriptValue& out, CInstance*, CInstance*, int argc, ScriptValue* args) {
    out.Free();
    JS_MakeError("URIError", URIErrorPrototype, out, argc, args);
}

ZNObjectBase* JS_MakeErrorPrototype(const char* name, BuiltinRoutine routine, ZNObjectBase** prototypeRef,
                                    ZNObjectBase* parentPrototype) {
    ScriptValue protoValue;
    protoValue.InitUnset();
    JS_InitOrdinaryObject(protoValue);
    if (protoValue.Kind() != kKindObject || !protoValue.obj) return nullptr;
    ZNObjectBase* proto = protoValue.obj;
    // Published before anything else is allocated, so the global already points at the prototype
    // while the rest of it is being filled in.
    if (prototypeRef) *prototypeRef = proto;
    GC_PushOwner(proto);
    proto->className = "[[Error]]";
    proto->prototype = parentPrototype;
    if (parentPrototype) GC_WriteBarrier(proto, parentPrototype);
    proto->flags |= kObjectFlagExtensible;
    proto->AddString("name", name ? name : "", kAttrHidden);
    proto->AddString("message", "", kAttrHidden);

    ScriptValue toStringValue;
    toStringValue.InitUnset();
    JS_MakeNativeFunction(toStringValue, JS_Error_toString, 0);
    if (toStringValue.Kind() == kKindObject && toStringValue.obj)
        proto->AddObject("toString", toStringValue.obj, kAttrHidden);

    ScriptValue ctorValue;
    ctorValue.InitUnset();
    JS_MakeNativeFunction(ctorValue, routine, 0);
    ZNObjectBase* ctor = nullptr;
    // The kind check is what makes the cast to CScriptRef valid. If no function object was made,
    // the prototype stays usable without a "constructor" and the caller receives null.
    if (ctorValue.Kind() == kKindObject && ctorValue.obj && ctorValue.obj->objectKind == kObjectKindFunction) {
        ctor = ctorValue.obj;
        // The same routine serves a plain call and a construct, so both give a new error object.
        static_cast<CScriptRef*>(ctor)->constructHook = routine;
        proto->AddObject("constructor", ctor, 0);
        JS_StoreObjectCell(ctor, ctor->reservedSlots[kReservedPrototypeSlot], proto, kAttrHidden);
    }
    GC_PopOwner();
    return ctor;
}

void JS_InitErrors() {
    struct Type {
        const char* name;
        BuiltinRoutine routine;
        ZNObjectBase** prototype;
    };
    const Type types[] = {
        {"Error", JS_Error, &ErrorPrototype},
        {"EvalError", JS_EvalError, &EvalErrorPrototype},
        {"RangeError", JS_RangeError, &RangeErrorPrototype},
        {"ReferenceError", JS_ReferenceError, &ReferenceErrorPrototype},
        {"SyntaxError", JS_SyntaxError, &SyntaxErrorPrototype},
        {"TypeError", JS_TypeError, &TypeErrorPrototype},
        {"URIError", JS_URIError, &URIErrorPrototype},
    };
    ZNObjectBase* constructors[7] = {};
    for (int i = 0; i < 7; ++i) {
        // Error has to come first in the table: its pass sets ErrorPrototype, which the later
        // passes read as their parent. At i = 0 the parent is JS_ObjectPrototype, at i = 1
        // (EvalError) it is ErrorPrototype.
        ZNObjectBase* parent = i == 0 ? JS_ObjectPrototype : ErrorPrototype;
        constructors[i] = JS_MakeErrorPrototype(types[i].name, types[i].routine, types[i].prototype, parent);
        // Held until the global object refers to it.
        if (constructors[i]) GC_PushOwner(constructors[i]);
    }
    // One pop for each push made above. The same null test skips types that failed, which keeps
    // the owner stack balanced.
    for (int i = 6; i >= 0; --i)
        if (constructors[i]) GC_PopOwner();
    if (!JS_GlobalObject) return;
    for (int i = 0; i < 7; ++i)
        if (constructors[i]) JS_GlobalObject->AddObject(types[i].name, constructors[i], 0);
}

void JS_Error_toString(ScriptValue& out, CInstance* self, CInstance*, int, ScriptValue*) {
    ZNObjectBase* thisObject = JS_This(self);
    if (!thisObject || !JS_HasClass(thisObject, "Error")) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    std::string parts[2];
    const char* names[2] = {"name", "message"};
    for (int i = 0; i < 2; ++i) {
        ScriptValue value;
        value.InitUnset();
        // A getter may have thrown. The exception is then already pending, so the routine leaves
        // with out untouched and throws nothing of its own.
        if (JS_Get(thisObject, value, names[i]) == ConversionStatus_Thrown) {
            value.Free();
            return;
        }
        // An absent property reads as undefined.
        if (value.Kind() == kKindUnset) value.SetUndefined();
        ScriptValue text;
        text.InitUnset();
        const int status = JS_ToString(text, value);
        // Released before the status is examined, so none of the exits below has to do it.
        value.Free();
        if (status == ConversionStatus_Thrown) return;
        if (status != ConversionStatus_Done || text.Kind() != kKindString) {
            // No primitive for the property: as the conversion of an object without one.
            if (status == ConversionStatus_Done) text.Free();
            JS_ThrowTypeError("NoMessage");
            return;
        }
        const char* t = text.GetStringText();
        parts[i] = t ? t : "";
        text.Free();
    }
    const std::string& n = parts[0];
    const std::string& m = parts[1];
    // Name "TypeError" with message "bad" gives "TypeError: bad". An empty message gives
    // "TypeError", an empty name gives "bad", and the separator appears only when both are
    // present.
    std::string result;
    if (n.empty()) result = m;
    else if (m.empty()) result = n;
    else result = n + ": " + m;
    out.SetString(result.c_str());
}

void JS_ThrowRangeError(const char* message) { MakeAndThrow("RangeError", RangeErrorPrototype, message); }
void JS_ThrowReferenceError(const char* message) {
    MakeAndThrow("ReferenceError", ReferenceErrorPrototype, message);
}
void JS_ThrowSyntaxError(const char* message) { MakeAndThrow("SyntaxError", SyntaxErrorPrototype, message); }
void JS_ThrowTypeError(const char* message) { MakeAndThrow("TypeError", TypeErrorPrototype, message); }

// ---------------------------------------------------------------------------
// Throw and handlers

void JS_Throw(const ScriptValue& value) {
    ScriptValue copy;
    copy.InitUnset();
    copy.CopyFrom(value);  // before the release: the value may be the pending one
    JS_PendingException.Free();
    JS_PendingException = copy;
    JS_ExceptionPending = 1;
    JS_FindExceptionHandler();
}

// Walks from the innermost run outwards. In each run, frames without try hooks are returned from
// until one with a hook is on top or the run has no more calls; then the run's pc is redirected to
// the handler. Nothing is executed here: the interpreter continues at the new pc once the native
// calls have returned.
void JS_FindExceptionHandler() {
    for (VMExecContext* context = g_VMCurrentContext; context; context = context->previous) {
        if (g_reportingUncaught && context == g_reportBoundary) break;
        VMCallRecord* frame = context->frame;
        // Starting from the frame's stack base drops whatever the interrupted expression had left
        // on the stack.
        ScriptValue* position = frame ? frame->stackBase : context->stackTop;
        while (context->callDepth > 0 && frame && !frame->tryHooks) {
            const int32_t depth = context->callDepth;
            ScriptValue* left = VM_ReturnFromFrame(frame, context);
            // A drop in callDepth is the proof that a frame was really left. Without this test a
            // return hook that does nothing would keep the loop running forever.
            if (context->callDepth >= depth) break;  // no interpreter to return through
            position = left;
            frame = context->frame;
        }
        JS_UnwoundStackTop = position;
        JS_Unwinding = 1;

        const TryHook* hook = frame ? frame->tryHooks : nullptr;
        if (!hook) continue;
        // Catch wins over finally, and -1 means the block is absent: catch 40 with finally 80 goes
        // to 40, catch -1 with finally 80 goes to 80. The hook is only read, not popped, so
        // another throw before it is unhooked lands on the same target.
        const int32_t target = hook->catchOffset != -1 ? hook->catchOffset : hook->finallyOffset;
        if (target == -1) continue;
        const int32_t size = CodeBlockSize(frame);
        if (target < 0 || target >= size || !context->codeWords) {
            JS_Unwinding = 0;
            JS_HandlerContext = nullptr;
            Error_Runtime("Exception handler offset %d is outside the code block (%d bytes)", target, size);
            return;
        }
        context->pc = target;
        // Offsets are in bytes while codeWords holds four-byte words, so target 12 loads word 3.
        // The instruction is loaded along with pc so that the two agree when the interpreter
        // resumes.
        context->instruction = context->codeWords[target / 4];
        JS_HandlerContext = context;
        return;
    }
    if (g_reportingUncaught) {
        // A throw while the uncaught exception is converted: the runs of the
        // conversion unwind and the conversion reports it; nothing more here.
        JS_Unwinding = 1;
        JS_HandlerContext = nullptr;
        return;
    }
    JS_HandlerContext = nullptr;
    ReportUncaught();
}

void JS_ThrowRoutine(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue value;
    value.InitUnset();
    // A borrowed copy: JS_Throw takes its own reference, so value must not be freed here. Without
    // an argument an unset value is thrown.
    if (argc > 0 && args) value = args[0];
    JS_Throw(value);
}

void JS_TryHookRoutine(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Only the arguments passed are read; a missing one reads as unset.
    ScriptValue given[2];
    for (int i = 0; i < 2; ++i) {
        given[i].InitUnset();
        if (i < argc && args) given[i] = args[i];
    }
    const int32_t catchOffset = Arg_GetInt32(given, 0);
    const int32_t finallyOffset = Arg_GetInt32(given, 1);
    VMExecContext* context = g_VMCurrentContext;
    if (!context || !context->frame) return;
    TryHook* hook = new TryHook;
    // The newest hook becomes the head of the frame's list, so the innermost try statement is
    // found first. The frame owns the hook until JS_TryUnhookRoutine or JS_ReleaseTryHooks deletes
    // it.
    hook->previous = context->frame->tryHooks;
    hook->catchOffset = catchOffset;
    hook->finallyOffset = finallyOffset;
    context->frame->tryHooks = hook;
}

void JS_TryUnhookRoutine(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    VMExecContext* context = g_VMCurrentContext;
    if (!context || !context->frame) return;
    TryHook* hook = context->frame->tryHooks;
    if (!hook) return;
    context->frame->tryHooks = hook->previous;
    delete hook;
}

// Only the flags are cleared. The caught value keeps its reference in JS_PendingException until
// the next throw or a reset.
void JS_FinishCatch() {
    JS_ExceptionPending = 0;
    JS_HandlerContext = nullptr;
}

void JS_FinishCatchRoutine(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { JS_FinishCatch(); }

void JS_FinishFinally(ScriptValue& out) {
    // A finally block entered without an exception simply falls through, with out unchanged.
    // Otherwise the search resumes for the same value, so the block's own hook must already be
    // popped or the search would choose it again.
    if (!JS_ExceptionPending) return;
    JS_FindExceptionHandler();
    out.Assign(JS_PendingException);
}

void JS_FinishFinallyRoutine(ScriptValue& out, CInstance*, CInstance*, int, ScriptValue*) { JS_FinishFinally(out); }

void JS_ReleaseTryHooks(VMCallRecord* frame) {
    if (!frame) return;
    while (TryHook* hook = frame->tryHooks) {
        // The head moves on before the delete, so the list stays valid throughout and ends null; a
        // second call for the same frame does nothing.
        frame->tryHooks = hook->previous;
        delete hook;
    }
}
