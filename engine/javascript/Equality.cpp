// Equality and relational comparison of script values.
#include "engine/javascript/Equality.h"

int JS_AbstractEquals(ScriptValue& out, const ScriptValue&, const ScriptValue&) {
    out.real = 0.0;
    return 0;
}
bool JS_StrictEquals(const ScriptValue&, const ScriptValue&) { return false; }
int JS_RelationalCompare(ScriptValue& out, const ScriptValue&, const ScriptValue&, bool) {
    out.SetUndefined();
    return 0;
}
