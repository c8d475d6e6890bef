#include "engine/vm/VMHandlers.h"

// Not built yet: every handler here ends the run.
VM_HANDLER(DoBranch) {
    (void)word; (void)operand;
    VM_Error(frame, "DoBranch: not available");
    return sp;
}
VM_HANDLER(DoBranchTrue) {
    (void)word; (void)operand;
    VM_Error(frame, "DoBranchTrue: not available");
    return sp;
}
VM_HANDLER(DoBranchFalse) {
    (void)word; (void)operand;
    VM_Error(frame, "DoBranchFalse: not available");
    return sp;
}
VM_HANDLER(DoConvIntToValue) {
    (void)word; (void)operand;
    VM_Error(frame, "DoConvIntToValue: not available");
    return sp;
}
VM_HANDLER(DoPopLocalValue) {
    (void)word; (void)operand;
    VM_Error(frame, "DoPopLocalValue: not available");
    return sp;
}
VM_HANDLER(VM_Break) {
    (void)word; (void)operand;
    VM_Error(frame, "VM_Break: not available");
    return sp;
}

uint8_t* VM_EnsureStack(uint8_t* sp, VMFrame* frame, int32_t needed) {
    (void)frame;
    (void)needed;
    return sp;
}

void VM_Jump(VMFrame* frame, int32_t offset) { frame->pc = offset; }

void VM_Install() {}

void VM_RunScript(CCode*, CInstance*, CInstance*, ScriptValue*, ZNObjectBase*, int32_t, ScriptValue*, ZNObjectBase*) {}

uint8_t* VM_CallScript(CScript*, CCode*, int32_t, uint8_t* sp, VMFrame*, ZNObjectBase*, ZNObjectBase*) { return sp; }

uint8_t* VM_ReturnFromScript(uint8_t* sp, VMFrame*) { return sp; }
