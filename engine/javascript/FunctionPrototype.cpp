// Function.prototype, the Function constructor and library function objects.
#include "engine/javascript/FunctionObjects.h"

void JS_MakeNativeFunction(ScriptValue&, BuiltinRoutine, int32_t) {}
void JS_AddNativeFunction(ZNObjectBase*, const char*, BuiltinRoutine, int32_t, uint32_t) {}
void JS_InitFunction() {}
void JS_Function_toString(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void JS_Function_apply(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void JS_Function_call(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void JS_Function_bind(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
bool JS_IsCallable(const ScriptValue&) { return false; }
