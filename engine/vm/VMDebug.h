// What the interpreter does for the remote debugger: the table of breakpoints
// patched into bytecode as break words, the step state a step command leaves
// for the checking loop, the liveness counter that keeps the connection
// served during long scripts, and the hooks through which the interpreter
// reaches the debugger above it. Main thread only.
#pragma once

#include <cstdint>

#include "engine/vm/VMState.h"

// Opcode 0xFF with break code 0: a breakpoint (patched in) and a stop (made
// by the checking loop in place of the word it read).
inline constexpr uint32_t VM_BreakWord = 0xFFFF0000u;
inline constexpr uint32_t VM_StopWord = 0xFF0F0000u;

inline constexpr int32_t kVMBreakpointRecords = 256;
// Adding, clearing and finding look at this many records only.
inline constexpr int32_t kVMBreakpointSearch = 255;
// The checking loop looks at the clock once per this many instructions...
inline constexpr int32_t kVMLivenessInstructions = 20000;
// ...and serves the debugger when its last contact is older than this (microseconds).
inline constexpr int64_t kVMLivenessMicros = 500000;

enum VMStepMode : int32_t { kVMStepNone = -1, kVMStepInto = 0, kVMStepOver = 1, kVMStepOut = 2 };

// Set by the debugger's step command, read by the checking loop.
struct VMStepState {
    int32_t stepMode = kVMStepNone;
    int32_t startLine = -1;            // source line where the step began; -1 when no code ran
    const char* startCode = nullptr;   // source text of the code entry it began in
    int32_t startDepth = 0;            // call depth it began at
    uint8_t stopRequest = 0;           // stop at the next instruction
};
inline VMStepState g_VMStepState;

struct VMBreakpoint {
    uint32_t savedWord = 0;            // the instruction word the break word replaces
    uint8_t* codeAddress = nullptr;    // the instruction's first byte; null: a free record
    uint32_t conditionLength = 0;
    uint8_t* condition = nullptr;      // compiled condition (memory-manager block, owned), or null
};
inline VMBreakpoint g_VMBreakpoints[kVMBreakpointRecords];
inline bool g_VMBreakpointsDisabled = false;  // while the debugger restarts the game
inline int32_t g_VMLivenessCounter = 0;
inline int64_t g_VMDebuggerLastContact = 0;   // Timing_Time microseconds, written by the debugger's service

// Takes over the condition block: a record keeps it, or it is freed (address
// already held, table full, null address). The code is not patched here.
void Debug_AddBreakpoint(uint8_t* address, uint32_t conditionLength, uint8_t* condition);
void VM_Breakpoint_Clear(const uint8_t* address);
VMBreakpoint* VM_Breakpoint_Find(const uint8_t* address);
// Every record freed (conditions too).
void Debug_ClearBreakpoints();
// The same, and the liveness counter back to 0 (start-up).
void VM_Breakpoints_Reset();
// Writes the break word over every used record's instruction, unless disabled.
void Debug_ArmBreakpoints();
// Puts every used record's saved word back, last record first.
void VM_Breakpoints_RestoreCode();
int32_t VM_BreakpointCount();

// True when the address is the first byte of an instruction of a live code
// entry's bytecode: the only places a breakpoint may be patched.
bool VM_IsInstructionStart(const uint8_t* address);

// The step command: records line, source and call depth of the current frame
// (-1, null and 0 without one), then the mode.
void VM_BeginStep(int32_t mode);
// Step mode back to -1, start line -1, no code, depth 0, no stop request.
void VM_ClearStep();
// Sum over the frame and every outer frame of (its call depth + 1); 0 for null.
int32_t VM_CallDepth(const VMFrame* frame);
// The source line of the frame's current offset; -1 without line information.
int32_t VM_FrameLine(const VMFrame* frame);

// What the interpreter calls of the debugger (installed by the runner; null
// members do nothing).
struct VMDebuggerHooks {
    // Serves the connection (the liveness check).
    void (*service)() = nullptr;
    // The paused loop, entered at a stop; true when it ended for a step.
    bool (*update)() = nullptr;
    // Runs a compiled breakpoint condition into *out; an error sets
    // g_VMErrorSeen. Null: conditions are not evaluated (older data files).
    void (*evaluateCondition)(const uint8_t* bytes, uint32_t length, ScriptValue* out) = nullptr;
    // Suspends the profiler at a stop.
    void (*suspendProfiler)() = nullptr;
};
// Returns the previous hooks.
VMDebuggerHooks VM_SetDebuggerHooks(const VMDebuggerHooks& hooks);
const VMDebuggerHooks& VM_DebuggerHooks();
