// The comparison operators of the object runtime: abstract equality (== and
// !=), strict equality (=== and !==, also the Array searches) and the
// relational comparison (<, >, <=, >=).
#pragma once

#include "engine/code/ScriptValue.h"

// Writes 1.0 or 0.0 into out's payload (its kind stays as the caller set it).
// 0 written; 1 a conversion failed (TypeError thrown); 2 a conversion threw.
int JS_AbstractEquals(ScriptValue& out, const ScriptValue& x, const ScriptValue& y);
bool JS_StrictEquals(const ScriptValue& x, const ScriptValue& y);
// Out (owned by the caller) becomes the number 1.0 (x < y) or 0.0, or
// undefined when a NaN took part. 0, or a failed conversion's status.
int JS_RelationalCompare(ScriptValue& out, const ScriptValue& x, const ScriptValue& y, bool leftFirst);
