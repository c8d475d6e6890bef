// Whole values of the plain kinds the library routines hand back.
#pragma once

#include "engine/code/ScriptValue.h"

class ZNObjectBase;

inline ScriptValue JS_UndefinedValue() {
    ScriptValue v;
    v.bits = 0;
    v.flags = 0;
    v.kind = kKindUndefined;
    return v;
}

inline ScriptValue JS_NumberValue(double d) {
    ScriptValue v;
    v.bits = 0;
    v.real = d;
    v.flags = 0;
    v.kind = kKindReal;
    return v;
}

inline ScriptValue JS_ObjectValue(ZNObjectBase* object) {
    ScriptValue v;
    v.bits = 0;
    v.obj = object;
    v.flags = 0;
    v.kind = kKindObject;
    return v;
}
