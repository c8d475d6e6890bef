// Function objects: calls with `this` and padded arguments, Arguments
// objects, accessor calls, construction and the has-instance test.
#include "engine/javascript/FunctionObjects.h"

#include "engine/object/ScriptObject.h"

int JS_Call(ZNObjectBase*, ScriptValue&, const ScriptValue&, int, ScriptValue*) { return 1; }
int JS_CallFunction(ZNObjectBase*, ScriptValue&, CScriptRef*, int, ScriptValue*) { return 0; }
int JS_CallCppBuiltin(ZNObjectBase*, ScriptValue&, const ScriptValue&) { return 0; }
int JS_CallCppBuiltin2(ZNObjectBase*, const ScriptValue&, const ScriptValue&) { return 0; }
void JS_CreateArguments(ScriptValue&, CScriptRef*, int, ScriptValue*) {}
void JS_MakeScriptFunction(ScriptValue&, const ScriptValue&) {}
void JS_ConstructScriptFunction(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
int JS_HasInstance(CScriptRef*, const ScriptValue&) { return 0; }
void JS_EmptyFunction(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void JS_ThrowTypeErrorFunction(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void JS_SetScriptSource(const JSScriptSource&) {}
