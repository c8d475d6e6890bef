// The interpreter's loops, activations, script calls and returns, the VM
// stack and its growth, branches, the pre-decoded arrays with their fast
// forms, and the installation into the code and object runtimes.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptArguments.h"
#include "engine/code/GCHooks.h"
#include "engine/code/RunState.h"
#include "engine/javascript/Exceptions.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/Timing.h"
#include "engine/vm/Disassembly.h"
#include "engine/code/ValueConvert.h"
#include "engine/vm/VMDebug.h"
#include "engine/vm/VMHandlers.h"

namespace {

// The argument variables (argument0, argument_count ...) read the
// process-wide argument frame: keep it on the running code's arguments.
inline void SyncScriptArguments() {
    g_ScriptArguments.count = g_VMArgPtr && g_VMArgCount > 0 ? g_VMArgCount : 0;
    g_ScriptArguments.pointers = nullptr;
    g_ScriptArguments.values = g_VMArgPtr;
}


// ---------------------------------------------------------------------------
// Stack blocks: 32 KB blocks are kept for reuse; grown blocks are freed. A
// block the interpreter did not make (a test's own) is left to its owner.

std::vector<uint8_t*> g_freeBlocks;
std::unordered_set<uint8_t*> g_ownBlocks;

uint8_t* NewBlock(int64_t size) {
    auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<size_t>(size), true));
    if (block) g_ownBlocks.insert(block);
    return block;
}

uint8_t* TakeBlock() {
    if (!g_freeBlocks.empty()) {
        uint8_t* block = g_freeBlocks.back();
        g_freeBlocks.pop_back();
        return block;
    }
    return NewBlock(kVMStackBlockSize);
}

void ReleaseBlock(uint8_t* block, int32_t size) {
    if (!block) return;
    const auto own = g_ownBlocks.find(block);
    if (own == g_ownBlocks.end()) return;
    if (size == kVMStackBlockSize) {
        g_freeBlocks.push_back(block);
        return;
    }
    g_ownBlocks.erase(own);
    MM_FREE(block);
}

// A 16-byte real 0 (the result of a script that ends without ret).
uint8_t* PushRealZero(uint8_t* sp) {
    ScriptValue zero;
    zero.real = 0.0;
    zero.flags = 0;
    zero.kind = kKindReal;
    return VM_PushValue(sp, zero);
}

const DebugLineRecord* FirstLine(const CCode* code) {
    if (!code || !code->lineTable || !code->lineTable->code || code->lineTable->size < 8) return nullptr;
    return reinterpret_cast<const DebugLineRecord*>(code->lineTable->code);
}

// Slot 0 of a "Locals" object holds the arguments object (collector on).
void StoreArgumentsObject(ZNObjectBase* locals, ZNObjectBase* arguments) {
    if (!locals || !GC_IsEnabled()) return;
    GC_PushOwner(locals);
    if (ScriptValue* slot = locals->VarSlot(0)) {
        slot->Free();
        slot->obj = arguments;
        slot->flags = 5;
        slot->kind = kKindObject;
        if (arguments) GC_WriteBarrier(locals, arguments);
    }
    GC_PopOwner();
}

void FreeLocals(ZNObjectBase* locals, bool keepMap) {
    if (!locals) return;
    if (GC_IsEnabled()) GC_ForgetObject(locals);
    GC_FreeObject(locals, keepMap);
}

// The frame's running-code view for the object runtime.
void SyncCallRecord(VMFrame* frame) {
    frame->call.stackBase = reinterpret_cast<ScriptValue*>(frame->frameBase);
    frame->call.locals = frame->locals;
    frame->call.code = frame->codeEntry;
    frame->codeWords = reinterpret_cast<const uint32_t*>(frame->codeBytes);
    frame->frame = &frame->call;
}

void TakeArrays(VMFrame* frame) {
    VMBuffer* buffer = frame->codeBuffer;
    VM_BindBuffer(buffer);
    frame->handlers = static_cast<VMHandler*>(buffer->handlers);
    frame->ordinals = buffer->ordinals;
}

inline int32_t OrdinalAt(const VMFrame* frame, int32_t pc) {
    if (!frame->ordinals || pc < 0 || pc > frame->codeSize) return 0;
    return frame->ordinals[pc >> 2];
}

// Word 1 of a call's record: the caller's code entry, with bit 0 set when the
// arguments were moved down 4 bytes to an 8-byte boundary.
inline intptr_t PackCaller(CCode* code, bool padded) {
    return reinterpret_cast<intptr_t>(code) | (padded ? 1 : 0);
}

// Unwinds every open script call of the frame (an error or an exception
// leaving the activation).
uint8_t* ReturnFromAll(uint8_t* sp, VMFrame* frame) {
    while (frame->callDepth > 0 && frame->frameBase && frame->frameBase->codeBuffer)
        sp = VM_ReturnFromScript(sp, frame);
    return sp;
}

// After each handler: an exception the object runtime threw. Gives false
// when the activation must end (another activation catches it).
inline bool TakeException(uint8_t*& sp, VMFrame* frame) {
    if (JS_HandlerContext != frame) return false;
    // The handler offset comes from the code's own values: it must name an
    // instruction start (non-start positions have ordinal 0, as has offset 0).
    const int32_t target = frame->pc;
    if ((target & 3) != 0 || (target != 0 && frame->ordinals && frame->ordinals[target >> 2] == 0)) {
        JS_Unwinding = 0;
        VM_Error(frame, "Exception handler offset %d is not an instruction of %s", target,
                 frame->name ? frame->name : "<unknown>");
        return true;
    }
    uint8_t* at = reinterpret_cast<uint8_t*>(JS_UnwoundStackTop) - 16;
    ScriptValue copy;
    copy.InitUnset();
    copy.CopyFrom(JS_PendingException);
    VM_StoreValue(at, copy);
    sp = at;
    JS_Unwinding = 0;
    frame->nextOrdinal = OrdinalAt(frame, frame->pc);
    return true;
}

// The end of the code: returns from a called script with real 0 (true: go
// on in the caller) or ends the activation (false).
inline bool EndOfCode(uint8_t*& sp, VMFrame* frame) {
    if (frame->aborted || frame->callDepth <= 0) return false;
    sp = VM_ReturnFromScript(sp, frame);
    sp = PushRealZero(sp);
    return true;
}

void FinishLoop(VMFrame* frame, uint8_t* sp, ScriptValue* result, int32_t savedArgCount) {
    sp = ReturnFromAll(sp, frame);
    g_VMArgCount = savedArgCount;
    uint8_t* base = reinterpret_cast<uint8_t*>(frame->frameBase);
    if (result && !frame->aborted && !JS_Unwinding && base && base - sp >= 16) {
        result->Free();
        *result = VM_LoadValue(sp);
    }
    JS_ReleaseTryHooks(&frame->call);
    // The activation's copies of its arguments.
    if (frame->argPtr && frame->stackBlock) {
        auto* args = reinterpret_cast<uint8_t*>(frame->argPtr);
        for (int32_t i = 0; i < frame->argCount; ++i) VM_ReleaseValueAt(args + int64_t{i} * 16);
    }
    // with-blocks left open by an error or an exception passing through.
    VM_ReleaseWithBlocks(frame, frame->BlockEnd());
    // The block may hold the argument pointer of this activation: the
    // caller's is restored by the activation's end.
    ReleaseBlock(frame->stackBlock, frame->blockSize);
    frame->stackBlock = nullptr;
    frame->frameBase = nullptr;
    frame->call.stackBase = nullptr;
}

// Locals that belong to the run and that no closure holds are freed at its end.
void FreeOwnLocals(VMFrame* frame, bool keepMap) {
    if (!frame->localsBorrowed && frame->locals && frame->localsKeepCount <= 0) FreeLocals(frame->locals, keepMap);
    if (!frame->localsBorrowed) frame->locals = nullptr;
    frame->call.locals = frame->locals;
}

inline uint8_t* EnsureRoom(uint8_t* sp, VMFrame* frame) {
    if (__builtin_expect(sp - frame->stackBlock < kVMStackInstructionRoom, 0))
        sp = VM_EnsureStack(sp, frame, kVMStackInstructionRoom);
    return sp;
}

// The collector's roots: the locals of every activation and of every call
// waiting in one, and the objects of the values on the stacks. Stack values
// are raw typed, so each block is scanned for 16-byte values of kind 6 or 11
// whose payload is an object of the collector's table; a stale match only
// keeps an object alive a little longer.
std::vector<ZNObjectBase*> g_tableScratch;

void VisitRoots(void (*visit)(ZNObjectBase* object, void* context), void* context) {
    if (!g_VMCurrentFrame || !visit) return;
    g_tableScratch.clear();
    const int32_t capacity = GC_TableCapacity();
    for (int32_t i = 0; i < capacity; ++i)
        if (ZNObjectBase* object = GC_TableEntry(i)) g_tableScratch.push_back(object);
    std::sort(g_tableScratch.begin(), g_tableScratch.end());
    // self and other may be objects of the object runtime (a method's this).
    auto visitIfObject = [&](const void* candidate) {
        auto* object = static_cast<ZNObjectBase*>(const_cast<void*>(candidate));
        if (object && std::binary_search(g_tableScratch.begin(), g_tableScratch.end(), object))
            visit(object, context);
    };
    for (VMFrame* frame = g_VMCurrentFrame; frame; frame = frame->outer()) {
        if (frame->locals) visit(frame->locals, context);
        visitIfObject(frame->self);
        visitIfObject(frame->other);
        if (!frame->stackBlock) continue;
        uint8_t* const start = frame->stackBlock;
        uint8_t* const end = frame->BlockEnd();
        for (VMSavedState* record = frame->frameBase; record;) {
            if (record->locals) visit(record->locals, context);
            visitIfObject(record->self);
            visitIfObject(record->other);
            const intptr_t distance = record->frameBaseDistance;
            if (distance <= 0 || distance > end - start) break;
            record = reinterpret_cast<VMSavedState*>(end - distance);
        }
        for (const uint8_t* at = start; at + 16 <= end; at += 4) {
            const uint32_t kind = VM_Read<uint32_t>(at + 12) & kKindMask;
            if (kind != kKindObject && kind != kKindAccessor) continue;
            visitIfObject(VM_Read<ZNObjectBase*>(at));
        }
    }
}

// Adapters for the code and object runtimes.
void CodeInterpreterAdapter(CCode* code, CInstance* self, CInstance* other, ScriptValue* result, int32_t) {
    VM_RunScript(code, self, other, result, nullptr, 0, nullptr, nullptr);
}

void ExecScriptAdapter(CCode* code, CInstance* self, CInstance* other, ScriptValue& result, ZNObjectBase* locals,
                       int32_t argc, ScriptValue* args, int32_t, ZNObjectBase* arguments) {
    VM_RunScript(code, self, other, &result, locals, argc, args, arguments);
}

ScriptValue* ReturnFromFrameAdapter(VMCallRecord*, VMExecContext* context) {
    auto* frame = static_cast<VMFrame*>(context);
    if (!frame || !frame->frameBase) return nullptr;
    uint8_t* sp = VM_ReturnFromScript(reinterpret_cast<uint8_t*>(frame->frameBase), frame);
    return reinterpret_cast<ScriptValue*>(sp);
}

}  // namespace

// ---------------------------------------------------------------------------
// Activations

void VM_RunScript(CCode* code, CInstance* self, CInstance* other, ScriptValue* result, ZNObjectBase* locals,
                  int32_t argc, ScriptValue* args, ZNObjectBase* arguments) {
    if (!code || !code->bytecode || (!code->bytecode->code && code->bytecode->size > 0)) return;
    VMBuffer* buffer = code->bytecode;
    if (argc < 0 || !args) argc = 0;
    if (g_VMScriptTrace) DebugConsole_Output("script = %s\n", code->name ? code->name : "");

    // Arguments end 16 bytes before the block end; many arguments take a
    // larger block so that the usual room stays below them.
    const int64_t needed = int64_t{argc} * 16 + 16 + int64_t{sizeof(VMSavedState)} + kVMStackCallMargin;
    int32_t blockSize = kVMStackBlockSize;
    uint8_t* block = nullptr;
    if (needed > kVMStackBlockSize) {
        if (needed > kVMStackMaxBlockSize) {
            VM_Error(g_VMCurrentFrame, "too many arguments (%d) for %s", argc, code->name ? code->name : "");
            return;
        }
        const int64_t growths = (needed - kVMStackBlockSize + kVMStackGrowth - 1) / kVMStackGrowth;
        blockSize = static_cast<int32_t>(kVMStackBlockSize + growths * kVMStackGrowth);
        block = NewBlock(blockSize);
    } else {
        block = TakeBlock();
    }
    if (!block) return;

    auto* argStart = reinterpret_cast<ScriptValue*>(block + blockSize - 16 - int64_t{argc} * 16);
    for (int32_t i = 0; i < argc; ++i) {
        ScriptValue copy;
        copy.InitUnset();
        copy.CopyFrom(args[i]);
        argStart[i] = copy;
    }
    const int32_t savedArgCount = g_VMArgCount;
    ScriptValue* const savedArgPtr = g_VMArgPtr;
    const ScriptArgumentFrame savedArguments = g_ScriptArguments;
    g_VMArgCount = argc;
    g_VMArgPtr = argStart;
    SyncScriptArguments();

    auto* base = reinterpret_cast<VMSavedState*>(reinterpret_cast<uint8_t*>(argStart) - sizeof(VMSavedState));
    std::memset(base, 0, sizeof(VMSavedState));
    base->frameBaseDistance = -1;

    VMFrame frame;
    frame.stackBlock = block;
    frame.blockSize = blockSize;
    frame.self = self;
    frame.other = other;
    frame.argPtr = argStart;
    frame.argCount = argc;
    frame.codeBuffer = buffer;
    frame.codeBytes = buffer->code;
    frame.codeSize = buffer->size;
    frame.codeEntry = code;
    frame.name = code->name;
    frame.debugLines = FirstLine(code);
    frame.source = code->sourceText;
    frame.frameBase = base;
    frame.pc = 0;
    frame.callDepth = 0;

    VMFrame* const outerFrame = g_VMCurrentFrame;
    VMExecContext* const outerContext = g_VMCurrentContext;
    frame.previous = outerFrame;
    if (outerFrame) outerFrame->inner = &frame;

    TakeArrays(&frame);
    if (g_VMDisassemblyTrace) VM_Disassemble(code->name, buffer, Console_Debug());
    if (locals) {
        frame.locals = locals;
        frame.localsBorrowed = 1;
    } else {
        frame.locals = ZNObjectBase_CreateLocals(code->localsCount > 0 ? code->localsCount : buffer->localsCount);
        frame.localsBorrowed = 0;
    }
    SyncCallRecord(&frame);
    VM_MakeCurrent(&frame);
    StoreArgumentsObject(frame.locals, arguments);

    if (VM_DebuggerAttached()) VM_ExecLoop(&frame, result, false);
    else VM_ExecLoopFast(&frame, result);
    (void)savedArgCount;

    if (outerFrame) outerFrame->inner = nullptr;
    g_VMCurrentFrame = outerFrame;
    g_VMCurrentContext = outerContext;
    g_VMArgCount = savedArgCount;
    g_VMArgPtr = savedArgPtr;
    g_ScriptArguments = savedArguments;
    if (VM_ScratchResetAllowed(outerFrame)) ScratchArena_Reset();
    FreeOwnLocals(&frame, false);
}

namespace {
// The checking loop's look at the clock: a long script must not leave the
// debugger's connection unserved. True when the debugger was served.
bool CheckLiveness() {
    if (!RunState) return false;
    if (++g_VMLivenessCounter <= kVMLivenessInstructions) return false;
    g_VMLivenessCounter = 0;
    const auto now = static_cast<int64_t>(Timing_Time());
    if (now >= g_VMDebuggerLastContact && now - g_VMDebuggerLastContact <= kVMLivenessMicros) return false;
    if (const auto service = VM_DebuggerHooks().service) {
        service();
        return true;
    }
    return false;
}

// Whether the step command in force wants a stop before the frame's current
// instruction.
bool StepStopDue(const VMFrame* frame) {
    const VMStepState& step = g_VMStepState;
    if (step.stepMode < 0 || !frame->source || !frame->source[0]) return false;
    const int32_t line = VM_FrameLine(frame);
    const bool sameCode = frame->source == step.startCode;
    if (sameCode && line == step.startLine) return false;
    const int32_t depth = VM_CallDepth(frame);
    switch (step.stepMode) {
        case kVMStepInto: return true;
        case kVMStepOver: return depth <= step.startDepth;
        case kVMStepOut: return depth <= step.startDepth && !sameCode;
        default: return false;
    }
}
}  // namespace

void VM_ExecLoop(VMFrame* frame, ScriptValue* result, bool freeLocals) {
    uint8_t* sp = reinterpret_cast<uint8_t*>(frame->frameBase);
    const int32_t savedArgCount = g_VMArgCount;
    frame->aborted = false;
    for (;;) {
        while (frame->pc < frame->codeSize) {
            sp = EnsureRoom(sp, frame);
            if (frame->aborted) break;
            const int32_t pc = frame->pc;
            frame->currentOffset = pc;
            const uint8_t* at = frame->codeBytes + pc;
            uint32_t word = VM_ReadU32(at);
            if (VM_DebuggerAttached()) {
                // The service may have restored or re-armed the code under us.
                if (CheckLiveness()) word = VM_ReadU32(at);
                if (StepStopDue(frame) || g_VMStepState.stopRequest) {
                    word = VM_StopWord;
                    g_VMStepState.stopRequest = 0;
                    g_VMStepState.stepMode = kVMStepNone;
                }
            }
            frame->pc = pc + VM_InstructionLength(word);
            frame->nextOrdinal = OrdinalAt(frame, frame->pc);
            VM_MakeCurrent(frame);
            sp = VM_HandlerTable[VM_Slot(word)](word, sp, at + 4, frame);
            VM_MakeCurrent(frame);
            if (__builtin_expect(JS_Unwinding, 0) && !TakeException(sp, frame)) goto done;
        }
        if (!EndOfCode(sp, frame)) break;
    }
done:
    FinishLoop(frame, sp, result, savedArgCount);
    if (freeLocals) FreeOwnLocals(frame, false);
}

void VM_ExecLoopFast(VMFrame* frame, ScriptValue* result) {
    uint8_t* sp = reinterpret_cast<uint8_t*>(frame->frameBase);
    const int32_t savedArgCount = g_VMArgCount;
    frame->aborted = false;
    for (;;) {
        VM_MakeCurrent(frame);
        const int32_t first = OrdinalAt(frame, frame->pc);
        VMHandler handler = frame->handlers[first];
        frame->nextOrdinal = first + 1;
        while (frame->pc < frame->codeSize) {
            sp = EnsureRoom(sp, frame);
            if (__builtin_expect(frame->aborted, 0)) break;
            const int32_t pc = frame->pc;
            frame->currentOffset = pc;
            const uint8_t* at = frame->codeBytes + pc;
            const uint32_t word = VM_ReadU32(at);
            frame->pc = pc + VM_InstructionLength(word);
            // A break word armed by a nested checking loop: the pre-decoded
            // handler belongs to the instruction it covers.
            if (__builtin_expect(word >= 0xFF000000u, 0)) handler = VM_Break;
            sp = handler(word, sp, at + 4, frame);
            if (__builtin_expect(JS_Unwinding, 0)) {
                VM_MakeCurrent(frame);
                if (!TakeException(sp, frame)) goto done;
            }
            handler = frame->handlers[frame->nextOrdinal++];
        }
        if (!EndOfCode(sp, frame)) break;
    }
done:
    VM_MakeCurrent(frame);
    FinishLoop(frame, sp, result, savedArgCount);
    FreeOwnLocals(frame, true);
}

// ---------------------------------------------------------------------------
// Script calls

uint8_t* VM_CallScript(CScript* script, CCode* code, int32_t argc, uint8_t* sp, VMFrame* frame,
                       ZNObjectBase* locals, ZNObjectBase* arguments) {
    if (!script) {
        VM_Error(frame, "call to non-existent script\n");
        return sp;
    }
    if (argc < 0) argc = 0;
    if (!code || !code->bytecode || (!code->bytecode->code && code->bytecode->size > 0)) {
        // Nothing to run: the call's arguments go and real 0 takes their place,
        // so the caller's stack stays balanced.
        for (int32_t i = 0; i < argc; ++i) VM_ReleaseValueAt(sp + int64_t{i} * 16);
        return PushRealZero(sp + int64_t{argc} * 16);
    }
    if (g_VMScriptTrace) DebugConsole_Output("script call = %s\n", code->name ? code->name : "");

    sp = VM_GrowStack(sp, frame);
    if (frame->aborted) return sp;
    // Built-ins read the arguments as values in place: keep them 8-aligned.
    const bool padded = (reinterpret_cast<uintptr_t>(sp) & 7) != 0;
    if (padded) {
        std::memmove(sp - 4, sp, static_cast<size_t>(argc) * 16);
        sp -= 4;
    }
    uint8_t* const blockEnd = frame->BlockEnd();
    auto* record = reinterpret_cast<VMSavedState*>(sp - sizeof(VMSavedState));
    record->pc = frame->pc;
    record->unused1 = PackCaller(frame->codeEntry, padded);
    record->argCount = g_VMArgCount;
    record->frameBaseDistance =
        frame->frameBase ? blockEnd - reinterpret_cast<uint8_t*>(frame->frameBase) : intptr_t{-1};
    record->self = frame->self;
    record->other = frame->other;
    record->codeBuffer = frame->codeBuffer;
    record->debugLines = frame->debugLines;
    record->source = frame->source;
    record->name = frame->name;
    record->tryHooks = nullptr;
    record->localsBorrowed = frame->localsBorrowed;
    record->locals = frame->locals;
    record->localsKeepCount = frame->localsKeepCount;
    record->argPtrDistance = blockEnd - reinterpret_cast<uint8_t*>(g_VMArgPtr);
    // The caller's try statements wait in its own record while the callee runs.
    if (frame->frameBase) frame->frameBase->tryHooks = frame->call.tryHooks;
    frame->call.tryHooks = nullptr;
    g_VMArgPtr = reinterpret_cast<ScriptValue*>(sp);

    VMBuffer* buffer = code->bytecode;
    frame->pc = 0;
    frame->codeBuffer = buffer;
    frame->codeBytes = buffer->code;
    frame->codeSize = buffer->size;
    frame->codeEntry = code;
    frame->debugLines = FirstLine(code);
    frame->source = code->sourceText;
    frame->name = code->name;
    frame->frameBase = record;
    TakeArrays(frame);
    frame->nextOrdinal = OrdinalAt(frame, 0);
    g_VMArgCount = argc;
    SyncScriptArguments();

    if (JS_CodeFlags(code) & 4) {
        frame->locals = nullptr;
        frame->localsBorrowed = 1;
    } else if (locals) {
        frame->locals = locals;
        frame->localsBorrowed = 1;
    } else {
        frame->locals = ZNObjectBase_CreateLocals(code->localsCount > 0 ? code->localsCount : buffer->localsCount);
        frame->localsBorrowed = 0;
    }
    frame->localsKeepCount = 0;
    if (locals) StoreArgumentsObject(locals, arguments);
    SyncCallRecord(frame);
    ++frame->callDepth;
    Code_ProfileEnter(code);
    return reinterpret_cast<uint8_t*>(record);
}

uint8_t* VM_ReturnFromScript(uint8_t* sp, VMFrame* frame) {
    VMSavedState* record = frame->frameBase;
    if (!record) return sp;
    if (!record->codeBuffer || frame->callDepth <= 0) return reinterpret_cast<uint8_t*>(record + 1);
    Code_ProfileLeave();
    --frame->callDepth;

    // What the callee held: its try statements, its locals, its arguments.
    JS_ReleaseTryHooks(&frame->call);
    if (!frame->localsBorrowed && frame->locals && frame->localsKeepCount <= 0) FreeLocals(frame->locals, false);
    const int32_t argc = g_VMArgCount;
    auto* args = reinterpret_cast<uint8_t*>(g_VMArgPtr);
    for (int32_t i = 0; i < argc; ++i) VM_ReleaseValueAt(args + int64_t{i} * 16);

    uint8_t* const blockEnd = frame->BlockEnd();
    const intptr_t caller = record->unused1;
    const bool padded = (caller & 1) != 0;
    frame->codeEntry = reinterpret_cast<CCode*>(caller & ~intptr_t{1});
    frame->self = record->self;
    frame->other = record->other;
    frame->pc = static_cast<int32_t>(record->pc);
    frame->codeBuffer = record->codeBuffer;
    frame->debugLines = record->debugLines;
    frame->source = record->source;
    frame->name = record->name;
    frame->frameBase = record->frameBaseDistance < 0
                           ? nullptr
                           : reinterpret_cast<VMSavedState*>(blockEnd - record->frameBaseDistance);
    frame->codeBytes = frame->codeBuffer->code;
    frame->codeSize = frame->codeBuffer->size;
    frame->locals = record->locals;
    frame->localsBorrowed = static_cast<int32_t>(record->localsBorrowed);
    frame->localsKeepCount = static_cast<int32_t>(record->localsKeepCount);
    TakeArrays(frame);
    frame->nextOrdinal = OrdinalAt(frame, frame->pc);
    if (frame->frameBase) {
        frame->call.tryHooks = frame->frameBase->tryHooks;
        frame->frameBase->tryHooks = nullptr;
    }
    g_VMArgPtr = reinterpret_cast<ScriptValue*>(blockEnd - record->argPtrDistance);
    g_VMArgCount = static_cast<int32_t>(record->argCount);
    SyncScriptArguments();
    SyncCallRecord(frame);
    return reinterpret_cast<uint8_t*>(record + 1) + int64_t{argc} * 16 + (padded ? 4 : 0);
}

// ---------------------------------------------------------------------------
// Stack growth

namespace {
// Arrays owned by a value in the block being replaced lose that owner link:
// the address is gone. Only the argument areas are known to hold whole
// values (the rest of the stack is raw typed): the current call's and those
// saved in every record.
void DropOwnersIn(ScriptValue* args, intptr_t count, const uint8_t* oldBlock, const uint8_t* oldEnd) {
    auto* bytes = reinterpret_cast<uint8_t*>(args);
    if (!args || count <= 0 || bytes < oldBlock || bytes + count * 16 > oldEnd) return;
    for (intptr_t i = 0; i < count; ++i) {
        uint8_t* at = bytes + i * 16;
        const ScriptValue value = VM_LoadValue(at);
        if (value.Kind() == kKindArray && value.arr &&
            reinterpret_cast<const uint8_t*>(value.arr->owner) == at)
            value.arr->owner = nullptr;
    }
}

void DropArrayOwners(VMFrame* frame, const uint8_t* oldBlock, const uint8_t* oldEnd) {
    DropOwnersIn(g_VMArgPtr, g_VMArgCount, oldBlock, oldEnd);
    for (VMSavedState* record = frame->frameBase; record;) {
        auto* args = const_cast<uint8_t*>(oldEnd) - record->argPtrDistance;
        DropOwnersIn(reinterpret_cast<ScriptValue*>(args), record->argCount, oldBlock, oldEnd);
        const intptr_t distance = record->frameBaseDistance;
        if (!record->codeBuffer || distance <= 0 || distance > oldEnd - oldBlock) break;
        record = reinterpret_cast<VMSavedState*>(const_cast<uint8_t*>(oldEnd) - distance);
    }
}
}  // namespace

uint8_t* VM_EnsureStack(uint8_t* sp, VMFrame* frame, int32_t needed) {
    if (!frame || !frame->stackBlock || sp - frame->stackBlock >= needed) return sp;
    const int32_t oldSize = frame->blockSize;
    int64_t newSize = oldSize;
    while (sp - frame->stackBlock + (newSize - oldSize) < needed) newSize += kVMStackGrowth;
    if (newSize > kVMStackMaxBlockSize) {
        VM_Error(frame, "VM stack overflow in %s", frame->name ? frame->name : "<unknown>");
        return sp;
    }
    uint8_t* const block = NewBlock(newSize);
    if (!block) {
        VM_Error(frame, "VM stack overflow in %s", frame->name ? frame->name : "<unknown>");
        return sp;
    }
    uint8_t* const oldBlock = frame->stackBlock;
    uint8_t* const oldEnd = oldBlock + oldSize;
    const ptrdiff_t delta = (block + newSize) - oldEnd;
    std::memcpy(block + (newSize - oldSize), oldBlock, static_cast<size_t>(oldSize));
    auto moved = [&](auto* p) -> decltype(p) {
        auto* bytes = reinterpret_cast<uint8_t*>(p);
        if (bytes < oldBlock || bytes > oldEnd) return p;
        return reinterpret_cast<decltype(p)>(bytes + delta);
    };
    DropArrayOwners(frame, oldBlock, oldEnd);
    frame->frameBase = moved(frame->frameBase);
    frame->argPtr = moved(frame->argPtr);
    g_VMArgPtr = moved(g_VMArgPtr);
    SyncScriptArguments();
    frame->call.stackBase = reinterpret_cast<ScriptValue*>(frame->frameBase);
    frame->stackBlock = block;
    frame->blockSize = static_cast<int32_t>(newSize);
    ReleaseBlock(oldBlock, oldSize);
    return sp + delta;
}

// ---------------------------------------------------------------------------
// Branches

void VM_Jump(VMFrame* frame, int32_t offset) {
    frame->pc = offset;
    if (frame->ordinals && offset >= 0 && offset <= frame->codeSize) frame->nextOrdinal = frame->ordinals[offset >> 2];
}

namespace {
inline void CountBranch() {
    if ((++VM_BranchCounter & 4095u) == 0) ErrorReport_Services().ProcessMessages();
}
inline void TakeBranch(uint32_t word, VMFrame* frame) {
    VM_Jump(frame, frame->currentOffset + VM_BranchWords(word) * 4);
}
}  // namespace

VM_HANDLER(DoBranch) {
    (void)operand;
    CountBranch();
    TakeBranch(word, frame);
    return sp;
}

VM_HANDLER(DoBranchTrue) {
    (void)operand;
    CountBranch();
    const int32_t condition = VM_Read<int32_t>(sp);
    sp += 4;
    if (condition != 0) TakeBranch(word, frame);
    return sp;
}

VM_HANDLER(DoBranchFalse) {
    (void)operand;
    CountBranch();
    const int32_t condition = VM_Read<int32_t>(sp);
    sp += 4;
    if (condition == 0) TakeBranch(word, frame);
    return sp;
}

// ---------------------------------------------------------------------------
// Fast forms

VM_HANDLER(DoConvIntToValue) {
    (void)word;
    (void)operand;
    (void)frame;
    const int32_t number = VM_Read<int32_t>(sp);
    ScriptValue value;
    value.real = static_cast<double>(number);
    value.flags = 0;
    value.kind = kKindReal;
    sp -= 12;
    VM_StoreValue(sp, value);
    return sp;
}

VM_HANDLER(DoPopLocalValue) {
    const uint32_t ref = VM_ReadU32(operand);
    const int32_t indexBytes = (ref & kVarRefNoIndex) ? 0 : 4;
    uint8_t* valueAt = sp + indexBytes;
    ZNObjectBase* locals = frame->locals;
    const int32_t slotIndex = static_cast<int32_t>(ref & kVarRefIdMask) - kVMCallScriptBase;
    // Anything but a plain store into an existing slot goes through the
    // general store, so both loops report the same errors.
    if (!locals || slotIndex < 0 || valueAt + 16 > reinterpret_cast<uint8_t*>(frame->frameBase))
        return Pop(word, sp, operand, frame);
    const int32_t index = indexBytes ? VM_Read<int32_t>(sp) : static_cast<int32_t>(0x80000000u);
    if (indexBytes && index < 0) return Pop(word, sp, operand, frame);
    ScriptValue* slot = locals->VarSlot(slotIndex);
    if (!slot) return Pop(word, sp, operand, frame);
    // Aligned copy: the stack position is only 4-aligned.
    const ScriptValue value = VM_LoadValue(valueAt);
    if (value.Kind() == kKindUnset && GC_IsEnabled()) return Pop(word, sp, operand, frame);
    GC_PushOwner(locals);
    slot->SetVariable(value, index);
    // The copy dies here: it must not stay the array's owner.
    if (value.Kind() == kKindArray && value.arr && value.arr->owner == &value) value.arr->owner = nullptr;
    GC_PopOwner();
    VM_ReleaseValueAt(valueAt);
    return valueAt + 16;
}

// ---------------------------------------------------------------------------
// Pre-decoded arrays

namespace {
VMHandler PickHandler(uint32_t word, const uint8_t* operand, const uint8_t* end) {
    const uint8_t opcode = VM_Opcode(word);
    if (opcode == VMOp_Conv && VM_Mode(word) == 0 && ((word >> 16) & 0xFF) == 0x52) return DoConvIntToValue;
    if (opcode == VMOp_Pop && VM_Type1(word) == VMDataType_Variable && VM_Type2(word) == VMDataType_Variable &&
        operand + 4 <= end) {
        const uint32_t ref = VM_ReadU32(operand);
        // Only the plain local store: a selector taken from the stack or a
        // flag change goes through the general store.
        if ((ref & (kVarRefSelectorInWord | kVarRefSelectorPlus100000 | kVarRefClearFlag)) == kVarRefSelectorInWord &&
            VM_Immediate(word) == -7)
            return DoPopLocalValue;
    }
    if (opcode == VMOp_Call && VM_Type1(word) == VMDataType_Int32 && operand + 4 <= end) {
        const auto index = static_cast<int32_t>(VM_ReadU32(operand));
        if (index >= 0 && index < kVMCallScriptBase) return DoCallBuiltinFast;
        if (index >= kVMCallScriptBase && index <= kVMCallExtensionBase && index != kVMCallScriptExecute)
            return DoCallScriptFast;
    }
    return VM_HandlerTable[VM_Slot(word)];
}

// The word the code was written with: a block first run while the debugger
// has break words in it must still be cut at its own instructions.
uint32_t WrittenWord(const uint8_t* at) {
    const uint32_t word = VM_ReadU32(at);
    if (__builtin_expect(word == VM_BreakWord, 0))
        if (const VMBreakpoint* record = VM_Breakpoint_Find(at)) return record->savedWord;
    return word;
}
}  // namespace

void VM_BindBuffer(VMBuffer* buffer) {
    if (!buffer || buffer->handlers) return;
    const int32_t size = buffer->size > 0 && buffer->code ? buffer->size : 0;
    const uint8_t* code = buffer->code;
    const uint8_t* end = code + size;
    int32_t count = 0;
    for (int32_t at = 0; at + 4 <= size; at += VM_InstructionLength(WrittenWord(code + at))) ++count;
    auto* handlers = static_cast<VMHandler*>(MM_ALLOC(sizeof(VMHandler) * static_cast<size_t>(count + 1), true));
    auto* ordinals = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * static_cast<size_t>(size / 4 + 1), true));
    int32_t ordinal = 0;
    for (int32_t at = 0; at + 4 <= size; ++ordinal) {
        const uint32_t word = WrittenWord(code + at);
        ordinals[at >> 2] = ordinal;
        handlers[ordinal] = PickHandler(word, code + at + 4, end);
        at += VM_InstructionLength(word);
    }
    // The position just past the last instruction (the end of the code).
    ordinals[size >> 2] = ordinal;
    buffer->handlers = handlers;
    buffer->ordinals = ordinals;
}

// ---------------------------------------------------------------------------
// The break instruction

VM_HANDLER(VM_Break) {
    (void)operand;
    const uint32_t code = word & 0xFFFF;
    if (code == 0xFFFF) {
        const int32_t index = VM_Read<int32_t>(sp);
        if (index < 0) VM_Error(frame, "Array index must be positive");
        else if (index >= 32000) VM_Error(frame, "Array index must be < %d", 32000);
        return sp;
    }
    if (code != 0) return sp;

    // A breakpoint (armed in the code) or a stop (made by the checking loop).
    const int32_t at = frame->pc - 4;
    if (!frame->codeBytes || at < 0 || at + 4 > frame->codeSize) return sp;
    uint8_t* const address = const_cast<uint8_t*>(frame->codeBytes) + at;
    // The code as written while the condition runs: code it calls may carry
    // breakpoints of its own, which must not fire inside the condition.
    VM_Breakpoints_RestoreCode();
    const VMDebuggerHooks& hooks = VM_DebuggerHooks();
    bool due = true;
    // A stop asked for by a step or a stop request is due whatever a
    // breakpoint's condition at the same place says.
    if (word != VM_StopWord && hooks.evaluateCondition) {
        const VMBreakpoint* record = VM_Breakpoint_Find(address);
        if (record && record->condition) {
            const bool wasDisabled = g_VMBreakpointsDisabled;
            g_VMBreakpointsDisabled = true;
            g_VMErrorSeen = false;
            ScriptValue value;
            value.InitUnset();
            hooks.evaluateCondition(record->condition, record->conditionLength, &value);
            due = g_VMErrorSeen || ScriptValue_NumberOrZero(value) > 0.5;
            value.Free();
            g_VMErrorSeen = false;
            g_VMBreakpointsDisabled = wasDisabled;
        }
    }
    if (due && hooks.suspendProfiler) hooks.suspendProfiler();
    frame->pc = at;
    VM_Breakpoints_RestoreCode();
    if (due && hooks.update && VM_DebuggerAttached()) {
        hooks.update();
        // The paused loop re-arms after talking to the debugger.
        VM_Breakpoints_RestoreCode();
    }

    // The instruction the break word covered, run once, as the loop runs it.
    const uint32_t real = VM_ReadU32(address);
    const int32_t length = VM_InstructionLength(real);
    frame->pc = at + length;
    frame->nextOrdinal = OrdinalAt(frame, frame->pc);
    // A break word written in the code itself has nothing under it.
    if (VM_Opcode(real) != VMOp_Break || (real & 0xFFFF) != 0) {
        VM_MakeCurrent(frame);
        sp = VM_HandlerTable[VM_Slot(real)](real, sp, address + 4, frame);
        VM_MakeCurrent(frame);
    }
    Debug_ArmBreakpoints();
    return sp;
}

// ---------------------------------------------------------------------------
// Installation

namespace {
bool RunningSelfOther(CInstance** self, CInstance** other) {
    const VMFrame* frame = g_VMCurrentFrame;
    if (!frame) return false;
    *self = frame->self;
    *other = frame->other;
    return true;
}
}  // namespace

bool VM_DebuggerAttached() { return ErrorReport_Services().DebuggerAttached(); }

void VM_Install() {
    Code_SetInterpreter(CodeInterpreterAdapter);
    VMInterpreterHooks hooks;
    hooks.execScript = ExecScriptAdapter;
    hooks.returnFromFrame = ReturnFromFrameAdapter;
    hooks.visitRoots = VisitRoots;
    hooks.runningSelfOther = RunningSelfOther;
    VM_SetInterpreterHooks(hooks);
}
