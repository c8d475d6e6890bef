// What the object runtime knows of the bytecode interpreter: the record of
// one interpreter run, its frames with their stacks of try statements, and
// the two entry points the runtime calls (run a code block, return from a
// frame). The interpreter installs them; until it does, running a script
// function does nothing and gives undefined.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"

class CCode;
class CInstance;
class ZNObjectBase;

// One try statement on a frame: offsets of its catch and finally blocks in
// bytes, -1 for none.
struct TryHook {
    TryHook* previous = nullptr;  // the enclosing try statement of the frame
    int32_t catchOffset = -1;
    int32_t finallyOffset = -1;
};

// What the runtime sees of the running call of a run: its try statements,
// where its part of the value stack starts, its code record. The interpreter
// keeps one per run up to date as calls are entered and left.
struct VMCallRecord {
    VMCallRecord* caller = nullptr;    // the frame below, null for the run's first frame
    TryHook* tryHooks = nullptr;  // innermost try statement
    ScriptValue* stackBase = nullptr;  // the value-stack position of the frame
    CCode* code = nullptr;
    ZNObjectBase* locals = nullptr;
    int32_t returnPc = 0;         // where the caller goes on
};

// One run of the interpreter loop; a native routine that calls a script
// function starts a nested run.
struct VMExecContext {
    VMExecContext* previous = nullptr;  // the enclosing run
    VMCallRecord* frame = nullptr;           // current frame
    int32_t callDepth = 0;              // frames above the run's first
    int32_t pc = 0;                     // byte offset into the code block
    uint32_t instruction = 0;           // the current instruction word
    const uint32_t* codeWords = nullptr;  // word at byte offset o is codeWords[o / 4]
    ZNObjectBase* locals = nullptr;     // the current call's "Locals" object
    int32_t localsKeepCount = 0;        // above 0: the locals outlive the call (a closure holds them)
    ScriptValue* stackTop = nullptr;
};

// The innermost run, or null when no bytecode runs.
inline VMExecContext* g_VMCurrentContext = nullptr;

struct VMInterpreterHooks {
    // Runs one code block in a new run (see VM_ExecScript).
    void (*execScript)(CCode* code, CInstance* self, CInstance* other, ScriptValue& result, ZNObjectBase* locals,
                       int32_t argc, ScriptValue* args, int32_t flags, ZNObjectBase* arguments) = nullptr;
    // Returns from the context's current frame as a return instruction does;
    // gives the caller's stack position.
    ScriptValue* (*returnFromFrame)(VMCallRecord* frame, VMExecContext* context) = nullptr;
    // Visits the objects the running interpreter holds (locals, values on its stacks).
    void (*visitRoots)(void (*visit)(ZNObjectBase* object, void* context), void* context) = nullptr;
    // The self and other of the running code of the innermost run; false when none runs.
    bool (*runningSelfOther)(CInstance** self, CInstance** other) = nullptr;
};
// Installs the interpreter (null members: nothing); returns the previous hooks.
VMInterpreterHooks VM_SetInterpreterHooks(const VMInterpreterHooks& hooks);

// Runs code with (self, other) into result; a null locals makes a new
// "Locals" object. Returns when the code returns or an exception leaves it.
void VM_ExecScript(CCode* code, CInstance* self, CInstance* other, ScriptValue& result, ZNObjectBase* locals,
                   int32_t argc, ScriptValue* args, int32_t flags, ZNObjectBase* arguments);
// Null without an interpreter (nothing returned from).
ScriptValue* VM_ReturnFromFrame(VMCallRecord* frame, VMExecContext* context);
// The running bytecode call's self and other; false (both untouched) when no
// bytecode runs or there is no interpreter.
bool VM_RunningSelfOther(CInstance** self, CInstance** other);
// The collector's roots held by the interpreter (nothing without one).
void VM_VisitInterpreterRoots(void (*visit)(ZNObjectBase* object, void* context), void* context);

// A new "Locals" object for one bytecode call (outer scope null).
ZNObjectBase* ZNObjectBase_CreateLocals(int32_t capacity);

// Code flags of a code record that the object runtime reads.
inline constexpr int32_t kCodeFlagUsesArguments = 0x1;
inline constexpr int32_t kCodeFlagKeepsLocals = 0x2;
// The flag byte of a code record (its argFlags).
int32_t JS_CodeFlags(const CCode* code);
