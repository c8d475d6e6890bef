#include "engine/vm/VMHandlers.h"

// Not built yet: every handler here ends the run.
VM_HANDLER(DoPushLocal) {
    (void)word; (void)operand;
    VM_Error(frame, "DoPushLocal: not available");
    return sp;
}
VM_HANDLER(DoPushGlobal) {
    (void)word; (void)operand;
    VM_Error(frame, "DoPushGlobal: not available");
    return sp;
}
VM_HANDLER(DoPushBuiltin) {
    (void)word; (void)operand;
    VM_Error(frame, "DoPushBuiltin: not available");
    return sp;
}
VM_HANDLER(DoPushI) {
    (void)word; (void)operand;
    VM_Error(frame, "DoPushI: not available");
    return sp;
}
VM_HANDLER(Pop) {
    (void)word; (void)operand;
    VM_Error(frame, "Pop: not available");
    return sp;
}
