// Breakpoints, stepping and liveness for the remote debugger.
#include "engine/vm/VMDebug.h"

namespace {
VMDebuggerHooks g_hooks;
}  // namespace

void Debug_AddBreakpoint(uint8_t*, uint32_t, uint8_t*) {}
void VM_Breakpoint_Clear(const uint8_t*) {}
VMBreakpoint* VM_Breakpoint_Find(const uint8_t*) { return nullptr; }
void Debug_ClearBreakpoints() {}
void VM_Breakpoints_Reset() {}
void Debug_ArmBreakpoints() {}
void VM_Breakpoints_RestoreCode() {}
int32_t VM_BreakpointCount() { return 0; }
bool VM_IsInstructionStart(const uint8_t*) { return false; }
void VM_BeginStep(int32_t) {}
void VM_ClearStep() {}
int32_t VM_CallDepth(const VMFrame*) { return 0; }
int32_t VM_FrameLine(const VMFrame*) { return -1; }

VMDebuggerHooks VM_SetDebuggerHooks(const VMDebuggerHooks& hooks) {
    const VMDebuggerHooks previous = g_hooks;
    g_hooks = hooks;
    return previous;
}
const VMDebuggerHooks& VM_DebuggerHooks() { return g_hooks; }
