#include "engine/javascript/Arrays.h"

#include "engine/javascript/ObjectModel.h"

bool JS_IsIndexName(const char*, uint32_t*) { return false; }
ZNObjectBase* JS_ElementStoreOf(const ZNObjectBase*) { return nullptr; }
void JS_ArrayCreate(ScriptValue& destination, int64_t) { destination.bits = 0; destination.flags = 0; destination.kind = kKindUndefined; }
bool ElementStore_Set(ZNObjectBase*, uint32_t, const ScriptValue&) { return false; }
bool JS_GetIndexed(const ScriptValue&, const ScriptValue&, ScriptValue&) { return false; }
bool JS_PutIndexed(const ScriptValue&, const ScriptValue&, const ScriptValue&) { return false; }
void Array_GetOwnProperty(ZNObjectBase*, ScriptValue&, const char*) {}
int Array_DefineOwnProperty(ZNObjectBase*, const char*, const ScriptValue&, bool) { return 0; }
int Array_PutByName(ZNObjectBase*, const ScriptValue&, const char*) { return 0; }
void Arguments_GetOwnProperty(ZNObjectBase*, ScriptValue&, const char*) {}
int Arguments_PutByName(ZNObjectBase*, const ScriptValue&, const char*) { return 0; }
void JS_ArrayConstructor(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void Array_LengthGetter(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void Array_LengthSetter(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void Array_isArray(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void JS_Array_Init() {}
