#include "engine/javascript/ObjectModel.h"

void JS_InitOrdinaryObject(ScriptValue& value) { value.kind = kKindUndefined; }
bool JS_HasClass(const ZNObjectBase*, const char*) { return false; }
void JS_GetProperty(ZNObjectBase*, ScriptValue& out, const char*) { out.kind = kKindUnset; }
void JS_GetOwnProperty(ZNObjectBase*, ScriptValue& out, const char*) { out.kind = kKindUnset; }
int JS_Get(ZNObjectBase*, ScriptValue& out, const char*) {
    out.kind = kKindUnset;
    return 0;
}
int JS_Object_DefaultValue(ZNObjectBase*, ScriptValue&, int) { return 1; }
bool JS_IsPrimitive(const ScriptValue&) { return false; }
void JS_FromPropertyDescriptor(ScriptValue& out, const ScriptValue&) { out.kind = kKindUndefined; }
JS_PropertyIterator::~JS_PropertyIterator() {}
void JS_PropertyIterator::Start(ZNObjectBase*) {}
void JS_PropertyIterator::Start(ZNObjectBase*, bool) {}
bool JS_PropertyIterator::Next(ScriptValue&) { return false; }
json_object* JS_ObjectToJson(const ScriptValue&) { return nullptr; }
