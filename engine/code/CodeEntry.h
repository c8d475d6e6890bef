// Code entries: every piece of game code the engine can run (a script, an
// object event, room creation code, a constant) is one CCode in the code
// table. An entry runs its compiled function, its bytecode through the
// interpreter, or hands back its stored value; Code_Execute is the one entry
// point events, time lines and room code run an entry through.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/code/Calls.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/ScriptValue.h"
#include "engine/platform/MemoryManager.h"

class CInstance;  // game instances; defined by the object model

// The bytecode of one entry, with the arrays the interpreter derives from it.
class VMBuffer {
public:
    VMBuffer() = default;
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    int32_t size = 0;         // bytes of bytecode
    int32_t localsCount = 0;
    int32_t argCount = 0;
    uint8_t* code = nullptr;  // normally inside the game data image; else a memory-manager block owned here
    // Derived arrays (memory-manager blocks owned here), made on first run.
    void* handlers = nullptr;
    int32_t* ordinals = nullptr;

    // The loaded game data image: code inside it is not freed by the buffer.
    static void SetDataImage(const void* start, size_t size);

    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }
};

class CCode {
public:
    // Kinds of entry: code, code made with the special flag of Code_Add, a
    // stored constant; 0 or negative runs nothing.
    static constexpr int32_t kKindCode = 1;
    static constexpr int32_t kKindSpecialCode = 2;
    static constexpr int32_t kKindConstant = 3;

    // An entry for code index `index` bound by the running code source (see
    // Code_SetSource); an entry with an index of 0 or more joins the live list.
    CCode(int32_t index, bool specialFlag);
    // Leaves the live list (unless detached), deletes its buffers and
    // releases its stored value.
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    CCode* next = nullptr;               // live list link
    int32_t kind = 0;
    int32_t useCount = 0;
    const char* sourceText = "";         // the entry's text from the data file, or empty
    ScriptValue value{};                 // what a constant entry returns
    VMBuffer* bytecode = nullptr;
    VMBuffer* lineTable = nullptr;       // debug line data, or null
    const char* name = nullptr;
    int32_t index = -1;                  // position in the data file's code list
    const ScriptTableEntry* compiled = nullptr;  // its row of the compiled function table
    bool detached = false;               // the destructor leaves the live list alone
    int32_t localsCount = 0;
    int32_t argCount = 0;                // low 13 bits of the header's argument field
    int32_t argFlags = 0;                // its top 3 bits
    bool childFunction = false;          // a function inside its parent's bytecode
    // The data file's code entry whose block this code was cut from: its own
    // index for top-level code, its parent's for a child function; -1 none.
    int32_t blockIndex = -1;

    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }
};

// The live list of entries (head and count).
CCode* Code_LiveHead();
int32_t Code_LiveCount();

// Where entries take their code from.
enum class CodeMode : uint8_t {
    kNone,      // no game code: Code_Add stores null
    kCompiled,  // code index n is row n of the compiled function table
    kBytecode,  // code index n is entry n of the data file's code list
};
struct CodeSource {
    CodeMode mode;
    const ScriptTableEntry* rows;  // compiled function table
    int32_t rowCount;
    int32_t codeListCount;         // entries of the data file's code list
    // Bytecode: fills a new entry's name, buffers, counts and source text from
    // entry `index` of the data file's code chunk.
    void (*readBytecodeEntry)(int32_t index, CCode& code);
};
void Code_SetSource(const CodeSource& source);
const CodeSource& Code_GetSource();

// The code table.
int32_t Code_Add(int32_t index, bool specialFlag);  // position of the new entry
CCode* Code_GetByIndex(int32_t position);           // null outside the table
int32_t Code_Count();
// Deletes every entry of the table and frees it (shut-down, restart).
void Code_FreeTable();

// While the runtime is not active Code_Execute runs nothing.
void Code_SetRuntimeActive(bool active);
namespace code_detail {
inline bool runtimeActive = true;  // read inline by the event path, set only by Code_SetRuntimeActive
}

// The bytecode interpreter and the profiler, installed by the modules that
// provide them. Without an interpreter, running bytecode is a runtime error.
using CodeInterpreterHook = void (*)(CCode* code, CInstance* self, CInstance* other, ScriptValue* result,
                                     int32_t argument);
CodeInterpreterHook Code_SetInterpreter(CodeInterpreterHook hook);  // returns the previous one
using CodeProfilerPush = void (*)(int32_t group, int32_t index);
using CodeProfilerPop = void (*)();
void Code_SetProfilerHooks(CodeProfilerPush push, CodeProfilerPop pop);  // null: profiling off
// Marks the start and end of a code entry's profile record (profile group 1)
// when profiling is on; every path that runs bytecode brackets the run so.
void Code_ProfileEnter(const CCode* code);
void Code_ProfileLeave();
// The same for a built-in called from bytecode (profile group 0, its index).
void Code_ProfileBuiltinEnter(int32_t builtinIndex);

// The innermost entry Code_Execute is running, with the self it runs for;
// both null when no code runs. Error reports and the crash report name it.
struct RunningCodeRecord {
    CCode* code;
    CInstance* self;
};
inline RunningCodeRecord g_RunningCode = {nullptr, nullptr};

// Runs the entry with (self, other): its compiled function, its bytecode, or
// for a constant entry a copy of its value into the result. Always true:
// failures inside the code end the game through Error_Runtime.
bool Code_Execute(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int32_t argument);
bool Code_ExecuteWithReport(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int32_t argument);
bool Code_ExecuteToValue(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int32_t argument);

// True when the entry is code whose compiled row is an event function: such a
// run neither reads nor writes a result, so Code_ExecuteEventRow may stand in
// for Code_Execute with a result made and freed around it.
inline bool Code_IsEventRow(const CCode* code) {
    return code && (code->kind == CCode::kKindCode || code->kind == CCode::kKindSpecialCode) && code->compiled &&
           code->compiled->event;
}
// Code_Execute for an entry that Code_IsEventRow accepts, with the same
// effects (the runtime switch, the error flag, the running-code record).
inline void Code_ExecuteEventRow(CInstance* self, CInstance* other, CCode* code) {
    if (!code_detail::runtimeActive) return;
    g_ErrorRaised = false;
    const RunningCodeRecord outer = g_RunningCode;
    g_RunningCode = {code, self};
    code->compiled->event(self, other);
    g_RunningCode = outer;
}
