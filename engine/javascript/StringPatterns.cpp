#include "engine/javascript/Library.h"

void JS_String_match(ScriptValue& out, CInstance*, CInstance*, int, ScriptValue*) { out.SetUndefined(); }
void JS_String_replace(ScriptValue& out, CInstance*, CInstance*, int, ScriptValue*) { out.SetUndefined(); }
void JS_String_search(ScriptValue& out, CInstance*, CInstance*, int, ScriptValue*) { out.SetUndefined(); }
void JS_String_split(ScriptValue& out, CInstance*, CInstance*, int, ScriptValue*) { out.SetUndefined(); }
