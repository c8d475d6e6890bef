// The slots through which the object runtime runs code blocks on the
// interpreter that installs them.
#include "engine/javascript/ExecContext.h"

#include "engine/code/CodeEntry.h"
#include "engine/object/ScriptObject.h"

namespace {
VMInterpreterHooks g_hooks;
}  // namespace

// Returns the replaced table so that a caller can put it back later.
VMInterpreterHooks VM_SetInterpreterHooks(const VMInterpreterHooks& hooks) {
    const VMInterpreterHooks previous = g_hooks;
    g_hooks = hooks;
    return previous;
}

void VM_ExecScript(CCode* code, CInstance* self, CInstance* other, ScriptValue& result, ZNObjectBase* locals,
                   int32_t argc, ScriptValue* args, int32_t flags, ZNObjectBase* arguments) {
    // Without an installed hook nothing runs and result keeps what the caller stored in it.
    if (g_hooks.execScript) g_hooks.execScript(code, self, other, result, locals, argc, args, flags, arguments);
}

ScriptValue* VM_ReturnFromFrame(VMCallRecord* frame, VMExecContext* context) {
    // With no hook the frame stays and callDepth is unchanged, which JS_FindExceptionHandler takes
    // as its signal to stop returning through frames.
    return g_hooks.returnFromFrame ? g_hooks.returnFromFrame(frame, context) : nullptr;
}

bool VM_RunningSelfOther(CInstance** self, CInstance** other) {
    // When this is false for lack of a hook, neither self nor other has been written.
    return g_hooks.runningSelfOther ? g_hooks.runningSelfOther(self, other) : false;
}

void VM_VisitInterpreterRoots(void (*visit)(ZNObjectBase* object, void* context), void* context) {
    if (g_hooks.visitRoots) g_hooks.visitRoots(visit, context);
}

ZNObjectBase* ZNObjectBase_CreateLocals(int32_t capacity) {
    // The allocation may give null, which is passed on, so callers must check the result.
    ZNObjectBase* locals = ZNObjectBase_Alloc(capacity, kKindUnset, false);
    if (locals) {
        locals->className = "Locals";
        locals->scope = nullptr;
    }
    return locals;
}

int32_t JS_CodeFlags(const CCode* code) { return code ? code->argFlags : 0; }
