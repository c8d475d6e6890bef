// Breakpoints, stepping and liveness for the remote debugger.
#include "engine/vm/VMDebug.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/code/CodeEntry.h"
#include "engine/platform/MemoryManager.h"
#include "engine/vm/Disassembly.h"
#include "engine/vm/Instruction.h"

namespace {
VMDebuggerHooks g_hooks;

// A step asks for the line before every instruction, and counting lines reads
// the source from its start: the last answer is kept. Forgotten whenever a
// step begins or is cleared and when the game starts, as texts may then be
// freed and replaced.
struct LineCache {
    const DebugLineRecord* record = nullptr;
    const char* source = nullptr;
    int32_t position = -1;
    int32_t line = -1;
};
LineCache g_lineCache;

inline void WriteWord(uint8_t* at, uint32_t word) {
    at[0] = static_cast<uint8_t>(word);
    at[1] = static_cast<uint8_t>(word >> 8);
    at[2] = static_cast<uint8_t>(word >> 16);
    at[3] = static_cast<uint8_t>(word >> 24);
}

// The code is not touched: its entry may be gone (a restart). Callers clear
// while the code holds its own words (the debugger's service restores first).
void FreeRecord(VMBreakpoint& record) {
    if (record.condition) MM_FREE(record.condition);
    record = VMBreakpoint{};
}
}  // namespace

void Debug_AddBreakpoint(uint8_t* address, uint32_t conditionLength, uint8_t* condition) {
    if (address && !VM_Breakpoint_Find(address)) {
        for (int32_t i = 0; i < kVMBreakpointSearch; ++i) {
            VMBreakpoint& record = g_VMBreakpoints[i];
            if (record.codeAddress) continue;
            record.codeAddress = address;
            record.savedWord = VM_ReadU32(address);
            record.conditionLength = condition ? conditionLength : 0;
            record.condition = condition;
            return;
        }
    }
    if (condition) MM_FREE(condition);
}

void VM_Breakpoint_Clear(const uint8_t* address) {
    if (VMBreakpoint* record = VM_Breakpoint_Find(address)) FreeRecord(*record);
}

VMBreakpoint* VM_Breakpoint_Find(const uint8_t* address) {
    if (!address) return nullptr;
    for (int32_t i = 0; i < kVMBreakpointSearch; ++i)
        if (g_VMBreakpoints[i].codeAddress == address) return &g_VMBreakpoints[i];
    return nullptr;
}

void Debug_ClearBreakpoints() {
    for (VMBreakpoint& record : g_VMBreakpoints) FreeRecord(record);
}

void VM_Breakpoints_Reset() {
    Debug_ClearBreakpoints();
    g_lineCache = LineCache{};
    g_VMLivenessCounter = 0;
}

void Debug_ArmBreakpoints() {
    if (g_VMBreakpointsDisabled) return;
    for (VMBreakpoint& record : g_VMBreakpoints)
        if (record.codeAddress) WriteWord(record.codeAddress, VM_BreakWord);
}

void VM_Breakpoints_RestoreCode() {
    for (int32_t i = kVMBreakpointRecords - 1; i >= 0; --i) {
        const VMBreakpoint& record = g_VMBreakpoints[i];
        if (record.codeAddress) WriteWord(record.codeAddress, record.savedWord);
    }
}

int32_t VM_BreakpointCount() {
    int32_t count = 0;
    for (const VMBreakpoint& record : g_VMBreakpoints)
        if (record.codeAddress) ++count;
    return count;
}

bool VM_IsInstructionStart(const uint8_t* address) {
    if (!address) return false;
    const auto wanted = reinterpret_cast<uintptr_t>(address);
    for (const CCode* code = Code_LiveHead(); code; code = code->next) {
        const VMBuffer* buffer = code->bytecode;
        if (!buffer || !buffer->code || buffer->size < 4) continue;
        const auto start = reinterpret_cast<uintptr_t>(buffer->code);
        if (wanted < start || wanted - start >= static_cast<uintptr_t>(buffer->size)) continue;
        const auto offset = static_cast<int64_t>(wanted - start);
        int64_t at = 0;
        while (at < offset && at + 4 <= buffer->size) {
            uint32_t word = VM_ReadU32(buffer->code + at);
            // An armed break word stands for the instruction it replaced.
            if (word == VM_BreakWord)
                if (const VMBreakpoint* record = VM_Breakpoint_Find(buffer->code + at)) word = record->savedWord;
            at += VM_InstructionLength(word);
        }
        return at == offset && at + 4 <= buffer->size;
    }
    return false;
}

int32_t VM_CallDepth(const VMFrame* frame) {
    int32_t depth = 0;
    for (; frame; frame = frame->outer()) depth += frame->callDepth + 1;
    return depth;
}

int32_t VM_FrameLine(const VMFrame* frame) {
    if (!frame || !frame->codeEntry || !frame->source) return -1;
    const DebugLineRecord* record = DebugInfo_FindLine(frame->codeEntry->lineTable, frame->currentOffset);
    if (!record) return -1;
    int32_t position;
    std::memcpy(&position, reinterpret_cast<const uint8_t*>(record) + offsetof(DebugLineRecord, sourcePos),
                sizeof position);
    LineCache& cache = g_lineCache;
    if (record != cache.record || frame->source != cache.source || position != cache.position) {
        cache.line = DebugInfo_LineNumber(record, frame->source, nullptr);
        cache.record = record;
        cache.source = frame->source;
        cache.position = position;
    }
    return cache.line;
}

void VM_BeginStep(int32_t mode) {
    g_lineCache = LineCache{};
    const VMFrame* frame = g_VMCurrentFrame;
    g_VMStepState.startLine = frame ? VM_FrameLine(frame) : -1;
    g_VMStepState.startCode = frame ? frame->source : nullptr;
    g_VMStepState.startDepth = frame ? VM_CallDepth(frame) : 0;
    // Only the three modes stop; anything else would make every instruction
    // look up its line for nothing.
    g_VMStepState.stepMode = mode >= kVMStepInto && mode <= kVMStepOut ? mode : kVMStepNone;
}

void VM_ClearStep() {
    g_VMStepState = VMStepState{};
    g_lineCache = LineCache{};
}

VMDebuggerHooks VM_SetDebuggerHooks(const VMDebuggerHooks& hooks) {
    const VMDebuggerHooks previous = g_hooks;
    g_hooks = hooks;
    return previous;
}
const VMDebuggerHooks& VM_DebuggerHooks() { return g_hooks; }
