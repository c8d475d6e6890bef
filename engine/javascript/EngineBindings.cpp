// Engine data as object-runtime properties.
#include "engine/javascript/EngineBindings.h"

bool JS_IsGlobalBuiltinVariable(const char*) { return false; }
CScriptRef* JS_MakeCallCppBuiltin(BuiltinRoutine, int32_t) { return nullptr; }
ZNObjectBase* JS_MakeBuiltinAccessor(BuiltinRoutine, BuiltinRoutine) { return nullptr; }
ZNObjectBase* JS_MakeRoutineAccessor(BuiltinRoutine, BuiltinRoutine) { return nullptr; }
void JS_ConstructPlainObject(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void JS_MakeResourceObject(const JSResourceKind*, int32_t) {}
