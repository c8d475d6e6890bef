// The bytecode interpreter's shared state: the activation record (VMFrame),
// the saved state of a script call on the VM stack, the stack itself, the
// handler signature and table, the interpreter's globals and the helpers
// every handler uses to read and write typed values on the stack.
//
// The VM stack grows downward. Values on it are raw typed: 4 bytes for
// float, int32, bool and string handles, 8 for double and int64, 16 for a
// whole ScriptValue. Positions are only 4-byte aligned, so 16-byte values are
// moved with memcpy (VM_LoadValue / VM_StoreValue) unless the position is
// known to be 8-aligned.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/code/ScriptValue.h"
#include "engine/javascript/ExecContext.h"
#include "engine/vm/Instruction.h"

class CCode;
class CInstance;
class CScript;
class VMBuffer;
class ZNObjectBase;
struct SharedString;
struct VMFrame;
struct DebugLineRecord;

// ---------------------------------------------------------------------------
// Handlers

// (instruction word, stack pointer, operand after the word, frame) -> new stack pointer.
using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
// Indexed by the opcode's low 5 bits.
extern VMHandler VM_HandlerTable[32];

// ---------------------------------------------------------------------------
// Stack block sizes

inline constexpr int32_t kVMStackBlockSize = 32768;
inline constexpr int32_t kVMStackGrowth = 16384;
// A script call needs this much room below the stack pointer, else the block grows.
inline constexpr int32_t kVMStackCallMargin = 1024;
// Room every instruction may use without checking: the loops make sure it is
// there before each handler; a handler that pushes more (dup of many values,
// bound arguments, a with record) calls VM_EnsureStack first.
inline constexpr int32_t kVMStackInstructionRoom = 256;
// The block never grows past this; a deeper program ends with VM_Error.
inline constexpr int32_t kVMStackMaxBlockSize = 16 * 1024 * 1024;

// ---------------------------------------------------------------------------
// The saved state of a script call (below the call's arguments on the VM
// stack; the frame base points at the running code's record). Words are
// pointer-wide; "distance" words count bytes from the end of the stack
// block so they survive a block replaced by a larger one.
struct VMSavedState {
    intptr_t pc;                  // 0: caller's pc
    intptr_t unused1;             // 1
    intptr_t argCount;            // 2: caller's current argument count
    intptr_t frameBaseDistance;   // 3: caller's frame base from the block end; -1 none
    CInstance* self;              // 4: caller's self
    CInstance* other;             // 5: caller's other
    VMBuffer* codeBuffer;         // 6: caller's code buffer; null in an activation's record
    const DebugLineRecord* debugLines;  // 7: caller's debug lines
    const char* source;           // 8: caller's source
    const char* name;             // 9: caller's name
    TryHook* tryHooks;            // 10: the try statements of this record's code while it calls a script
    intptr_t localsBorrowed;      // 11: caller's locals-borrowed flag
    ZNObjectBase* locals;         // 12: caller's locals object
    intptr_t localsKeepCount;     // 13: caller's locals keep count (closures holding its locals)
    intptr_t argPtrDistance;      // 14: caller's current argument pointer from the block end
};
static_assert(sizeof(VMSavedState) == 15 * sizeof(intptr_t), "15 pointer-wide words");

// ---------------------------------------------------------------------------
// One activation (a VM_ExecScript run). The object runtime's view of the run
// (VMExecContext) is its base: previous is the outer activation, pc, call
// depth and the locals object live there, and frame points at `call`, which
// the interpreter keeps up to date for the running code.
struct VMFrame : VMExecContext {
    VMFrame* inner = nullptr;           // the activation started from within this one
    uint8_t* stackBlock = nullptr;      // lowest address of the block
    int32_t localsBorrowed = 1;         // 0: locals made here and freed here
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    ScriptValue* argPtr = nullptr;      // the activation's first argument
    int32_t argCount = 0;
    const uint8_t* codeBytes = nullptr;
    VMSavedState* frameBase = nullptr;  // the running code's record; the stack pointer starts here
    VMBuffer* codeBuffer = nullptr;
    CCode* codeEntry = nullptr;         // the running code entry (null when unknown)
    const char* name = nullptr;
    const DebugLineRecord* debugLines = nullptr;
    const char* source = nullptr;
    int32_t blockSize = 0;              // 32768, plus 16384 per growth
    int32_t nextOrdinal = 0;
    int32_t codeSize = 0;
    int32_t currentOffset = 0;
    VMHandler* handlers = nullptr;      // pre-decoded handler per instruction
    const int32_t* ordinals = nullptr;  // instruction ordinal per 4-byte position
    bool aborted = false;               // VM_Error ended the activation: the loop unwinds and stops
    VMCallRecord call;                  // the object runtime's view of the running code

    VMFrame* outer() const { return static_cast<VMFrame*>(previous); }
    uint8_t* BlockEnd() const { return stackBlock + blockSize; }
};

// ---------------------------------------------------------------------------
// Globals (main thread only)

inline VMFrame* g_VMCurrentFrame = nullptr;      // innermost activation
inline ScriptValue* g_VMArgPtr = nullptr;        // arguments of the running code (first at the lowest address)
inline int32_t g_VMArgCount = 0;
inline bool g_VMScriptTrace = false;             // "-trace" / options Trace: "script = %s", "script call = %s"
inline bool g_VMDisassemblyTrace = false;        // list each block before it runs (VM_SetDisassemblyTrace)
inline uint32_t VM_BranchCounter = 0;
// VMBadRefsIgnore lives in engine/code/RunState.h (g_VMBadRefsIgnore): debug_event switches it.
inline bool g_VMErrorSeen = false;               // read by breakpoint conditions

// Makes the frame the current one for the interpreter and for the object
// runtime alike.
inline void VM_MakeCurrent(VMFrame* frame) {
    g_VMCurrentFrame = frame;
    g_VMCurrentContext = frame;
}

// What the interpreter needs from modules above it; the runner installs them.
struct VMServices {
    // Script index -> record, its code entry and name; false when none.
    bool (*lookupScript)(int32_t scriptIndex, CScript** script, CCode** code, const char** name) = nullptr;
    // Extension function number (index - 500000); false when there is none.
    bool (*callExtension)(int32_t number, int argc, ScriptValue* args, ScriptValue& result) = nullptr;
    // Game data string table entry (push.s), or null.
    const char* (*gameString)(int32_t index) = nullptr;
    // String table of the code the remote debugger evaluates (push.ds), or null.
    const char* (*debuggerString)(int32_t index) = nullptr;
};
void VM_SetServices(const VMServices& services);
const VMServices& VM_Services();

// ---------------------------------------------------------------------------
// Entry points (the loop, frames and calls)

// Runs one activation (see the object runtime's VM_ExecScript, which this
// implements once VM_Install has run). result may be null.
void VM_RunScript(CCode* code, CInstance* self, CInstance* other, ScriptValue* result, ZNObjectBase* locals,
                  int32_t argc, ScriptValue* args, ZNObjectBase* arguments);
void VM_ExecLoop(VMFrame* frame, ScriptValue* result, bool freeLocals);
void VM_ExecLoopFast(VMFrame* frame, ScriptValue* result);
// Enters a bytecode script from a call handler; the arguments are on the
// stack, the first at sp. script null: "call to non-existent script".
uint8_t* VM_CallScript(CScript* script, CCode* code, int32_t argc, uint8_t* sp, VMFrame* frame,
                       ZNObjectBase* locals, ZNObjectBase* arguments);
// Leaves the running called script; gives the stack just past its arguments.
uint8_t* VM_ReturnFromScript(uint8_t* sp, VMFrame* frame);
// Grows the block when fewer than `needed` bytes remain below sp; gives the
// moved sp. Past the size cap: VM_Error, and sp unchanged.
uint8_t* VM_EnsureStack(uint8_t* sp, VMFrame* frame, int32_t needed);
inline uint8_t* VM_GrowStack(uint8_t* sp, VMFrame* frame) { return VM_EnsureStack(sp, frame, kVMStackCallMargin); }
// Sets pc and next ordinal to a byte offset of the running block.
void VM_Jump(VMFrame* frame, int32_t offset);
// The interpreter's runtime error: fatal report (or, during a watch
// evaluation, only the flag), then the process ends with kVMErrorExitCode,
// or a game launched by another ends; when it returns the activation is ended.
inline constexpr int kVMErrorExitCode = -1;
void VM_Error(VMFrame* frame, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Texts of argument conversions live in the scratch arena until it is reset;
// a native routine further out may still hold some, so only an outermost run
// with no built-in around it resets.
bool VM_ScratchResetAllowed(const VMFrame* outer);
// Installs the interpreter: Code_SetInterpreter, VM_SetInterpreterHooks.
void VM_Install();
// The pre-decoded arrays of a block (made on its first run).
void VM_BindBuffer(VMBuffer* buffer);
// True while bytecode runs under the remote debugger's checking loop.
bool VM_DebuggerAttached();

// ---------------------------------------------------------------------------
// String handles: a string on the VM stack is a 4-byte handle of a
// SharedString holding one reference. Handle 0 is the null string.
uint32_t VM_StringHandle(SharedString* string);   // takes over the caller's reference
SharedString* VM_StringTake(uint32_t handle);     // gives the reference back and frees the handle
SharedString* VM_StringPeek(uint32_t handle);     // the string, handle kept
void VM_StringRelease(uint32_t handle);           // drops the reference and frees the handle
uint32_t VM_StringNew(const char* text);          // a new SharedString with one reference; null text -> 0
int32_t VM_StringHandleCount();                   // handles in use (tests)

// ---------------------------------------------------------------------------
// Typed stack access. sp points at the top value.

// Bytes a value of the type takes on the stack: 8 for double and int64, 16
// for a variable, 4 for float, int32, bool and string (and 15's immediate); 0
// for 7 to 14.
constexpr int32_t VM_StackSize(uint32_t type) {
    switch (type & 0xF) {
        case VMDataType_Double:
        case VMDataType_Int64: return 8;
        case VMDataType_Variable: return 16;
        case VMDataType_Float:
        case VMDataType_Int32:
        case VMDataType_Bool:
        case VMDataType_String:
        case VMDataType_Error: return 4;
        default: return 0;
    }
}

template <class T>
inline T VM_Read(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}
template <class T>
inline void VM_Write(uint8_t* at, const T& value) {
    std::memcpy(at, &value, sizeof(T));
}
template <class T>
inline uint8_t* VM_Push(uint8_t* sp, const T& value) {
    sp -= sizeof(T);
    std::memcpy(sp, &value, sizeof(T));
    return sp;
}
inline ScriptValue VM_LoadValue(const uint8_t* at) { return VM_Read<ScriptValue>(at); }
inline void VM_StoreValue(uint8_t* at, const ScriptValue& value) { VM_Write(at, value); }
inline uint8_t* VM_PushValue(uint8_t* sp, const ScriptValue& value) { return VM_Push(sp, value); }
// A stack operand of the type as a whole value, as the object runtime takes
// it: numbers as reals, bool as bool, strings and variables with their
// reference moved into the value, the types without payload as undefined.
ScriptValue VM_TakeAsValue(const uint8_t* at, uint32_t type);
// Releases a 16-byte value in place (by kind) and leaves it undefined.
void VM_ReleaseValueAt(uint8_t* at);
// Releases a value of the type at sp (strings drop their handle, variables
// by kind) and gives the stack pointer past it.
uint8_t* VM_Discard(uint8_t* sp, uint32_t type);
