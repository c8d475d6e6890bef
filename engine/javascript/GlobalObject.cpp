#include "engine/javascript/Library.h"

#include "engine/javascript/Exceptions.h"

void JS_InitGlobal() {}

void JS_Unimplemented(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    JS_ThrowReferenceError("unimplemented function");
}
