#include "engine/vm/VMHandlers.h"

// Not built yet: every handler here ends the run.
VM_HANDLER(DoPushEnv) {
    (void)word; (void)operand;
    VM_Error(frame, "DoPushEnv: not available");
    return sp;
}
VM_HANDLER(DoPopEnv) {
    (void)word; (void)operand;
    VM_Error(frame, "DoPopEnv: not available");
    return sp;
}
VM_HANDLER(DoRet) {
    (void)word; (void)operand;
    VM_Error(frame, "DoRet: not available");
    return sp;
}
VM_HANDLER(DoExit) {
    (void)word; (void)operand;
    VM_Error(frame, "DoExit: not available");
    return sp;
}
