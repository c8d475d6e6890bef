// The standard library's set-up steps, replaceable one by one, run in their
// order.
#include "engine/code/GCHooks.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/ObjectModel.h"

namespace {

JSLibraryInit g_steps[static_cast<int>(JSLibraryStep::kCount)] = {};

// Until the Object constructor's own step exists, the chain still needs its
// root: a bare extensible ordinary object without a prototype.
void MakeBareObjectPrototype() {
    if (JS_ObjectPrototype) return;
    ZNObjectBase* proto = ZNObjectBase_Alloc(0, kKindUnset, false);
    if (!proto) return;
    proto->className = "Object";
    JS_SetHooks(proto, JS_OrdinaryGetOwnProperty, JS_OrdinaryDelete, JS_OrdinaryDefineOwnProperty);
    JS_ObjectPrototype = proto;
    if (JS_FunctionPrototype && !JS_FunctionPrototype->prototype) {
        JS_FunctionPrototype->prototype = proto;
        GC_WriteBarrier(JS_FunctionPrototype, proto);
    }
}

void DefaultSteps() {
    static bool done = false;
    if (done) return;
    done = true;
    static constexpr JSLibraryInit kDefaults[static_cast<int>(JSLibraryStep::kCount)] = {
        JS_InitFunction, JS_InitGlobal, JS_InitObject, JS_Array_Init, JS_String_Init,  JS_InitMath,
        JS_InitBoolean,  JS_InitErrors, JS_InitNumber, JS_InitDate,   JS_RegExp_Init, JS_InitJSON,
    };
    for (int i = 0; i < static_cast<int>(JSLibraryStep::kCount); ++i)
        if (!g_steps[i]) g_steps[i] = kDefaults[i];
}

}  // namespace

JSLibraryInit JS_SetLibraryStep(JSLibraryStep step, JSLibraryInit init) {
    DefaultSteps();
    const int i = static_cast<int>(step);
    if (i < 0 || i >= static_cast<int>(JSLibraryStep::kCount)) return nullptr;
    const JSLibraryInit previous = g_steps[i];
    g_steps[i] = init;
    return previous;
}

void JS_InitStandardLibrary() {
    DefaultSteps();
    for (int i = 0; i < static_cast<int>(JSLibraryStep::kCount); ++i) {
        if (g_steps[i]) g_steps[i]();
        if (i == static_cast<int>(JSLibraryStep::kObject)) MakeBareObjectPrototype();
    }
}

void JS_ClearLibraryObjects() {
    JS_ObjectPrototype = nullptr;
    JS_FunctionPrototype = nullptr;
    JS_ArrayPrototype = nullptr;
    JS_BooleanPrototype = nullptr;
    JS_NumberPrototype = nullptr;
    ObjectConstructorValue.InitUnset();
    JS_StringPrototype = nullptr;
    JS_DatePrototype = nullptr;
    JS_RegExpPrototype = nullptr;
    JS_TkObject = nullptr;
    ErrorPrototype = EvalErrorPrototype = RangeErrorPrototype = ReferenceErrorPrototype = nullptr;
    SyntaxErrorPrototype = TypeErrorPrototype = URIErrorPrototype = nullptr;
    // The global instance goes with the game, and a value still pending from
    // an exception would outlive it.
    JS_GlobalObject = nullptr;
    JS_ResetExceptionState();
}
