#include "engine/javascript/Exceptions.h"

#include "engine/javascript/ExecContext.h"

void JS_ResetExceptionState() {
    JS_PendingException.Free();
    JS_PendingException.SetUndefined();
    JS_ExceptionPending = 0;
    JS_Unwinding = 0;
    JS_HandlerContext = nullptr;
    JS_UnwoundStackTop = nullptr;
}

void JS_MakeError(const char*, ZNObjectBase*, ScriptValue& out, int, ScriptValue*) { out.SetUndefined(); }
void JS_Error(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void JS_EvalError(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void JS_RangeError(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void JS_ReferenceError(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void JS_SyntaxError(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void JS_TypeError(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void JS_URIError(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
ZNObjectBase* JS_MakeErrorPrototype(const char*, BuiltinRoutine, ZNObjectBase**, ZNObjectBase*) { return nullptr; }
void JS_InitErrors() {}
void JS_Error_toString(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void JS_ThrowRangeError(const char*) {}
void JS_ThrowReferenceError(const char*) {}
void JS_ThrowSyntaxError(const char*) {}
void JS_ThrowTypeError(const char*) {}
void JS_Throw(const ScriptValue&) {}
void JS_FindExceptionHandler() {}
void JS_ThrowRoutine(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void JS_TryHookRoutine(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void JS_TryUnhookRoutine(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void JS_FinishCatch() {}
void JS_FinishCatchRoutine(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void JS_FinishFinally(ScriptValue&) {}
void JS_FinishFinallyRoutine(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
