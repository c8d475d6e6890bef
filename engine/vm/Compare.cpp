#include "engine/vm/VMHandlers.h"

// Not built yet: every handler here ends the run.
VM_HANDLER(DoSet) {
    (void)word; (void)operand;
    VM_Error(frame, "DoSet: not available");
    return sp;
}
