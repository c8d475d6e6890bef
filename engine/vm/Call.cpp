#include "engine/vm/VMHandlers.h"

// Not built yet: every handler here ends the run.
VM_HANDLER(DoCall) {
    (void)word; (void)operand;
    VM_Error(frame, "DoCall: not available");
    return sp;
}
VM_HANDLER(DoCallBuiltinFast) {
    (void)word; (void)operand;
    VM_Error(frame, "DoCallBuiltinFast: not available");
    return sp;
}
VM_HANDLER(DoCallScriptFast) {
    (void)word; (void)operand;
    VM_Error(frame, "DoCallScriptFast: not available");
    return sp;
}
