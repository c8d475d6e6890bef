#include "engine/vm/VMHandlers.h"

// Not built yet: every handler here ends the run.
VM_HANDLER(DoConv) {
    (void)word; (void)operand;
    VM_Error(frame, "DoConv: not available");
    return sp;
}
