// The global step's process-wide values and the global functions it installs.
#pragma once

#include "engine/code/ScriptValue.h"

class CInstance;

// Filled by JS_InitGlobal: undefined, NaN (pattern 0x7FFFFFFFFFFFFFFF) and +Infinity.
extern ScriptValue UndefinedValue;
extern ScriptValue NaNValue;
extern ScriptValue InfinityValue;

void JS_isNaN(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_isFinite(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_parseInt(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_parseFloat(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue* args);
