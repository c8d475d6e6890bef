// Boolean and Number: the constructors' routines (the construct routines also
// box bools and numbers for the conversions) and the prototype methods.
#pragma once

#include "engine/code/ScriptValue.h"

// Declares the native routines behind Boolean and Number, which share a single signature. A
// routine leaves its result in out and reads argc values from args, the same shape that Date's
// routines have, so a pointer to one can serve as a native function or as a construct hook.
// CInstance appears only through pointers, so this forward declaration is enough.
class CInstance;

// A script's plain call comes here, while "new" goes to the construct routine below, so the two
// must stay separate.
void JS_Boolean_call(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Boolean_construct(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Boolean_toString(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Boolean_valueOf(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);

void JS_Number_call(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Number_construct(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Number_toString(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Number_toLocaleString(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Number_valueOf(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Number_toFixed(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Number_toExponential(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Number_toPrecision(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
