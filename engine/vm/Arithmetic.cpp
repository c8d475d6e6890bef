#include "engine/vm/VMHandlers.h"

// Not built yet: every handler here ends the run.
VM_HANDLER(DoMul) {
    (void)word; (void)operand;
    VM_Error(frame, "DoMul: not available");
    return sp;
}
VM_HANDLER(DoDiv) {
    (void)word; (void)operand;
    VM_Error(frame, "DoDiv: not available");
    return sp;
}
VM_HANDLER(DoRem) {
    (void)word; (void)operand;
    VM_Error(frame, "DoRem: not available");
    return sp;
}
VM_HANDLER(DoMod) {
    (void)word; (void)operand;
    VM_Error(frame, "DoMod: not available");
    return sp;
}
VM_HANDLER(DoAdd) {
    (void)word; (void)operand;
    VM_Error(frame, "DoAdd: not available");
    return sp;
}
VM_HANDLER(DoSub) {
    (void)word; (void)operand;
    VM_Error(frame, "DoSub: not available");
    return sp;
}
VM_HANDLER(DoAnd) {
    (void)word; (void)operand;
    VM_Error(frame, "DoAnd: not available");
    return sp;
}
VM_HANDLER(DoOr) {
    (void)word; (void)operand;
    VM_Error(frame, "DoOr: not available");
    return sp;
}
VM_HANDLER(DoXor) {
    (void)word; (void)operand;
    VM_Error(frame, "DoXor: not available");
    return sp;
}
VM_HANDLER(DoNeg) {
    (void)word; (void)operand;
    VM_Error(frame, "DoNeg: not available");
    return sp;
}
VM_HANDLER(DoNot) {
    (void)word; (void)operand;
    VM_Error(frame, "DoNot: not available");
    return sp;
}
VM_HANDLER(DoShl) {
    (void)word; (void)operand;
    VM_Error(frame, "DoShl: not available");
    return sp;
}
VM_HANDLER(DoShr) {
    (void)word; (void)operand;
    VM_Error(frame, "DoShr: not available");
    return sp;
}
