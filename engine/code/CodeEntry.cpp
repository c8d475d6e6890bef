// Code entries, the code table and Code_Execute.
#include "engine/code/CodeEntry.h"

#include <utility>

#include "engine/code/RuntimeError.h"

namespace {

// Builds code entries from the installed code source, keeps them in a table addressed by position,
// and runs them. Code_SetSource has to come before Code_Add, because the CCode constructor binds
// to its row or bytecode at once from g_source. Code_Execute then chooses the event function,
// script function, interpreter or stored value from what the entry holds. Entries with an index of
// 0 or more are also chained in a live list that the constructor and destructor maintain. All of
// this state is file-wide, and Code_FreeTable deletes what Code_Add created.
const uint8_t* g_imageStart = nullptr;
size_t g_imageSize = 0;

CCode* g_liveHead = nullptr;
int32_t g_liveCount = 0;

CodeSource g_source = {CodeMode::kNone, nullptr, 0, 0, nullptr};

CCode** g_table = nullptr;
int32_t g_tableCount = 0;
int32_t g_tableCapacity = 0;

CodeInterpreterHook g_interpreter = nullptr;
CodeProfilerPush g_profilerPush = nullptr;
CodeProfilerPop g_profilerPop = nullptr;

// The range is half open: with a 100-byte image, start + 99 is inside and start + 100 is not. With
// no image set every pointer counts as outside.
bool InDataImage(const void* p) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return g_imageStart && b >= g_imageStart && b < g_imageStart + g_imageSize;
}

}  // namespace

// ---------------------------------------------------------------------------
// VMBuffer

void VMBuffer::SetDataImage(const void* start, size_t size) {
    g_imageStart = static_cast<const uint8_t*>(start);
    g_imageSize = start ? size : 0;
}

VMBuffer::~VMBuffer() {
    if (handlers) MM_FREE(handlers);
    if (ordinals) MM_FREE(ordinals);
    // Code inside the image is not a block of its own, so it must not reach MM_FREE. The image
    // range has to stay registered until the last buffer pointing into it is gone.
    if (code && !InDataImage(code)) MM_FREE(code);
}

// ---------------------------------------------------------------------------
// CCode

CCode::CCode(int32_t entryIndex, bool specialFlag) : index(entryIndex) {
    if (g_source.mode == CodeMode::kCompiled) {
        // Rows outside the table (including -1) bind to nothing rather than read past it.
        if (entryIndex >= 0 && entryIndex < g_source.rowCount && g_source.rows) {
            // The entry points into the source's table and borrows the row's name, so the rows
            // must outlive the entry.
            compiled = &g_source.rows[entryIndex];
            name = compiled->name;
        }
    } else if (g_source.mode == CodeMode::kBytecode && entryIndex >= 0 && entryIndex < g_source.codeListCount) {
        bytecode = new VMBuffer;
        // The callback sees index already set, while kind and useCount are assigned only after it
        // returns, so values it writes there are overwritten. Without a callback the buffer keeps
        // size 0 and Code_Execute runs nothing for it.
        if (g_source.readBytecodeEntry) g_source.readBytecodeEntry(entryIndex, *this);
    }
    kind = specialFlag ? kKindSpecialCode : kKindCode;
    useCount = 1;
    if (entryIndex >= 0) {
        next = g_liveHead;
        g_liveHead = this;
        ++g_liveCount;
    }
}

CCode::~CCode() {
    if (!detached) {
        // Walking the address of each link lets the head and an inner entry be unlinked by the
        // same assignment. An entry with a negative index was never linked, so the walk ends
        // without a match and the count stays.
        for (CCode** link = &g_liveHead; *link; link = &(*link)->next) {
            if (*link == this) {
                *link = next;
                --g_liveCount;
                break;
            }
        }
    }
    delete bytecode;
    delete lineTable;
    value.Free();
}

CCode* Code_LiveHead() { return g_liveHead; }
int32_t Code_LiveCount() { return g_liveCount; }

// Affects only entries built afterwards; existing ones keep the row or bytecode they were bound
// to.
void Code_SetSource(const CodeSource& source) { g_source = source; }
const CodeSource& Code_GetSource() { return g_source; }

// ---------------------------------------------------------------------------
// Code table

int32_t Code_Add(int32_t entryIndex, bool specialFlag) {
    if (g_tableCount >= g_tableCapacity) {
        // The first block is sized for the whole code list, later ones grow by half: 5 slots
        // become (15 + 1) / 2 = 8. With an empty code list the rule gives 0, and the fallback
        // makes it 16.
        int32_t capacity = g_tableCapacity == 0 ? g_source.codeListCount : (g_tableCapacity * 3 + 1) / 2;
        // The growth rule alone can stand still (an empty code list, or a
        // capacity of 1); the table must gain room for this entry.
        if (capacity <= g_tableCount) capacity = g_tableCount + 16;
        g_table = static_cast<CCode**>(MM_REALLOC(g_table, sizeof(CCode*) * static_cast<size_t>(capacity)));
        g_tableCapacity = capacity;
    }
    CCode* code = nullptr;
    if (g_source.mode != CodeMode::kNone && entryIndex != -1) code = new CCode(entryIndex, specialFlag);
    // A null entry still takes a position, so positions follow the order of the Code_Add calls.
    g_table[g_tableCount] = code;
    return g_tableCount++;
}

// Null may also come from a valid position whose entry was stored as null.
CCode* Code_GetByIndex(int32_t position) {
    if (position < 0 || position >= g_tableCount) return nullptr;
    return g_table[position];
}

int32_t Code_Count() { return g_tableCount; }

void Code_FreeTable() {
    // Newest first: each is then at the head of the live list.
    for (int32_t i = g_tableCount - 1; i >= 0; --i) delete g_table[i];
    if (g_table) MM_FREE(g_table);
    g_table = nullptr;
    g_tableCount = 0;
    g_tableCapacity = 0;
}

// ---------------------------------------------------------------------------
// Execution

void Code_SetRuntimeActive(bool active) { code_detail::runtimeActive = active; }

CodeInterpreterHook Code_SetInterpreter(CodeInterpreterHook hook) {
    return std::exchange(g_interpreter, hook);
}

void Code_SetProfilerHooks(CodeProfilerPush push, CodeProfilerPop pop) {
    g_profilerPush = push;
    g_profilerPop = pop;
}

void Code_ProfileEnter(const CCode* code) {
    if (g_profilerPush && code) g_profilerPush(1, code->index);
}

void Code_ProfileLeave() {
    if (g_profilerPop) g_profilerPop();
}

void Code_ProfileBuiltinEnter(int32_t builtinIndex) {
    if (g_profilerPush) g_profilerPush(0, builtinIndex);
}

bool Code_Execute(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int32_t argument) {
    // Event rows leave here with result untouched. The inline runner checks the runtime switch,
    // clears the error flag and keeps the running-code record itself.
    if (Code_IsEventRow(code)) {
        Code_ExecuteEventRow(self, other, code);
        return true;
    }
    if (!code_detail::runtimeActive || code == nullptr) return true;
    // Nested runs clear the flag too, so afterwards it reflects only what happened since the
    // latest run began.
    g_ErrorRaised = false;
    switch (code->kind) {
        case CCode::kKindCode:
        case CCode::kKindSpecialCode: {
            // Each run keeps the outer record in its own frame, which makes nesting work: when A
            // runs B, the record goes from A to B and back to A.
            const RunningCodeRecord outer = g_RunningCode;
            g_RunningCode = {code, self};
            if (const ScriptTableEntry* row = code->compiled) {
                if (row->script) {
                    // A script row run as code: no arguments, its result where the caller wants it.
                    ScriptValue scratch{};
                    // The script needs somewhere to write even when the caller wants no result.
                    // Freeing scratch then releases whatever the script left in it.
                    ScriptValue* target = result ? result : &scratch;
                    row->script(self, other, target, 0, nullptr);
                    scratch.Free();
                }
            } else if (code->bytecode && code->bytecode->size > 0) {
                if (g_interpreter == nullptr) {
                    Error_Runtime("Code_Execute: %s is bytecode and this runner has no bytecode interpreter",
                                  code->name ? code->name : "<unnamed code>");
                } else {
                    if (g_profilerPush) g_profilerPush(1, code->index);
                    g_interpreter(code, self, other, result, argument);
                    if (g_profilerPop) g_profilerPop();
                }
            }
            g_RunningCode = outer;
            break;
        }
        case CCode::kKindConstant:
            if (result) {
                // The old value is released before the copy, so result must already hold an
                // initialised value.
                result->Free();
                result->CopyFrom(code->value);
            }
            break;
        default: break;
    }
    return true;
}

bool Code_ExecuteWithReport(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int32_t argument) {
    return Code_Execute(self, other, code, result, argument);
}

bool Code_ExecuteToValue(CInstance* self, CInstance* other, CCode* code, ScriptValue* result, int32_t argument) {
    return Code_Execute(self, other, code, result, argument);
}
