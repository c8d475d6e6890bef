#include "engine/vm/VMHandlers.h"

// Not built yet: every handler here ends the run.
VM_HANDLER(DoPush) {
    (void)word; (void)operand;
    VM_Error(frame, "DoPush: not available");
    return sp;
}
VM_HANDLER(DoDup) {
    (void)word; (void)operand;
    VM_Error(frame, "DoDup: not available");
    return sp;
}
VM_HANDLER(DoPopNull) {
    (void)word; (void)operand;
    VM_Error(frame, "DoPopNull: not available");
    return sp;
}
