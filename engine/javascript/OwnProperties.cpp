#include "engine/javascript/ObjectModel.h"

void JS_OrdinaryGetOwnProperty(ZNObjectBase*, ScriptValue& out, const char*) { out.kind = kKindUnset; }
int JS_OrdinaryDefineOwnProperty(ZNObjectBase*, const char*, const ScriptValue&, bool) { return 0; }
void JS_OrdinaryDelete(ZNObjectBase*, ScriptValue&, const char*, bool) {}
int JS_DefineOwnProperty(ZNObjectBase*, const char*, const ScriptValue&, bool) { return 0; }
int JS_DefineOwnPropertyByRef(ZNObjectBase*, const char* const&, const ScriptValue&, bool) { return 0; }
bool JS_CanPut(ZNObjectBase*, const char*) { return false; }
int JS_PutProperty(ZNObjectBase*, const ScriptValue&, const char*, bool) { return 0; }
bool JS_SameValue(const ScriptValue&, const ScriptValue&) { return false; }
bool JS_IsDataDescriptor(const ScriptValue&) { return false; }
bool JS_IsEmptyDescriptor(const ScriptValue&) { return false; }
