#include "engine/javascript/Arrays.h"

int JS_QuickSort(ScriptValue*, int64_t, int64_t, const ScriptValue*, JS_SortCompare) { return 0; }
int JS_SortCompareDefault(const ScriptValue*, const ScriptValue&, const ScriptValue&) { return 0; }
int JS_SortCompareUser(const ScriptValue*, const ScriptValue&, const ScriptValue&) { return 0; }
