// Calls by index, extension calls, the stack-trace chain, the variable read
// with its error, and the call-stack listing built-in.
#include "engine/code/Calls.h"

#include "engine/code/ScriptArguments.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RuntimeError.h"
#include "engine/platform/MemoryManager.h"

// ---------------------------------------------------------------------------
// Stack trace

void StackTrace_SetHeadCell(StackTraceRecord** cell) { g_StackTraceCell = cell; }

void StackTrace_Restore(StackTraceRecord* record) {
    // The head becomes this record's predecessor whatever it was before, so records pushed later
    // are dropped with it.
    if (g_StackTraceCell && record) *g_StackTraceCell = record->previous;
}

// ---------------------------------------------------------------------------
// Calls by index

namespace {

const ScriptFunction* g_scriptFunctions = nullptr;
int32_t g_scriptCount = 0;

bool NoExtension(int32_t, int, ScriptValue*, ScriptValue&) { return false; }
ExtensionDispatchHook g_extensionDispatch = NoExtension;

// Arguments of most calls fit on the stack; longer lists borrow a block.
constexpr int kStackArguments = 32;

}  // namespace

void Calls_SetScriptTable(const ScriptFunction* functions, int32_t count) {
    g_scriptFunctions = functions;
    // A null table gets count 0, so the range test in CallScriptByIndex refuses every index before
    // the table is read.
    g_scriptCount = functions ? count : 0;
}

ScriptValue& CallScriptByIndex(CInstance* self, CInstance* other, ScriptValue& result, int argc, int scriptIndex,
                               ScriptValue** args) {
    // The old contents are overwritten without being released, unlike in CallBuiltinByIndex, so
    // the caller must pass a result that owns nothing. Real 0 is also the answer for a bad index
    // or an empty slot.
    result.real = 0;
    result.kind = kKindReal;
    // The unsigned comparison covers negative indices too: -1 becomes 4294967295, which is not
    // below the count.
    if (static_cast<uint32_t>(scriptIndex) >= static_cast<uint32_t>(g_scriptCount)) {
        Error_Runtime("CallScriptByIndex: script index %d does not exist (%d scripts)", scriptIndex, g_scriptCount);
        return result;
    }
    if (ScriptFunction function = g_scriptFunctions[scriptIndex]) {
        // Has to stay alive for the whole call; it ends with this block, once the function has
        // returned.
        ScriptArgumentsScope arguments(argc, args);  // what argument0.. and argument_count read
        function(self, other, &result, argc, args);
    }
    return result;
}

ScriptValue& CallBuiltinByIndex(CInstance* self, CInstance* other, ScriptValue& result, int argc, int builtinIndex,
                                ScriptValue** args) {
    // Must come before the fields are overwritten, because releasing depends on the old contents.
    // The result therefore has to be initialised on entry, and must not be one of the arguments,
    // which are copied only later.
    result.Free();
    result.bits = 0;
    result.flags = 0;
    result.kind = kKindUndefined;
    const BuiltinTable& table = g_BuiltinTable;
    if (static_cast<uint32_t>(builtinIndex) >= static_cast<uint32_t>(table.count)) {
        Error_Runtime("CallBuiltinByIndex: built-in function index %d does not exist (%d registered)", builtinIndex,
                      table.count);
        return result;
    }
    // Refers into the table, and the running name set below points there too, so a routine must
    // not add built-ins while it runs: growth could move the entries.
    const BuiltinEntry& entry = table.entries[builtinIndex];
    if (entry.routine == nullptr) {
        Error_Runtime("CallBuiltinByIndex: built-in function %s has no routine", entry.name);
        return result;
    }
    if (argc < 0) argc = 0;
    // Compiled code may pass fewer arguments than the built-in reads: the
    // block is filled up to the registered count with undefined, so no
    // routine reads past it. The routine still sees the count it was given.
    const int slots = entry.argCount > argc ? entry.argCount : argc;

    // For a built-in registered with 3 arguments and called with 1, slots is 3: values[1] and
    // values[2] become undefined and the routine still receives argc 1. A registered count of -1
    // leaves slots equal to argc.
    ScriptValue local[kStackArguments];
    ScriptValue* values = slots <= kStackArguments
                              ? local
                              : static_cast<ScriptValue*>(MM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(slots), false));
    // Byte copies: the callee reads the caller's values without owning them.
    for (int i = 0; i < argc; ++i) std::memcpy(static_cast<void*>(&values[i]), args[i], sizeof(ScriptValue));
    for (int i = argc; i < slots; ++i) {
        values[i].bits = 0;
        values[i].flags = 0;
        values[i].kind = kKindUndefined;
    }

    // Built-ins can call one another; without the restore, an error raised after a nested call
    // would name the inner one.
    const char* savedName = g_CurrentBuiltinName;
    g_CurrentBuiltinName = entry.name;
    entry.routine(result, self, other, argc, values);
    g_CurrentBuiltinName = savedName;

    // Only the block is given back. The values in it are byte copies that share what the caller's
    // arguments own, so freeing them here would release it twice.
    if (values != local) MM_FREE(values);
    return result;
}

ExtensionDispatchHook Calls_SetExtensionDispatch(ExtensionDispatchHook hook) {
    return std::exchange(g_extensionDispatch, hook ? hook : NoExtension);
}

ScriptValue& CallExtensionFunction(CInstance* self, CInstance* other, ScriptValue& result, int argc, int extensionId,
                                   ScriptValue** args) {
    if (argc < 0) argc = 0;
    ScriptValue local[kStackArguments];
    ScriptValue* values = argc <= kStackArguments
                              ? local
                              : static_cast<ScriptValue*>(MM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(argc), false));
    // Unlike the byte copies for built-ins, these are made with CopyFrom and are released one by
    // one after the call.
    for (int i = 0; i < argc; ++i) values[i].CopyFrom(*args[i]);

    // The hook gets the id without its base: call index 500007 arrives as 7. Its return value is
    // not used, so when nothing handles the call, `result` stays as the caller passed it.
    g_extensionDispatch(extensionId - kCallIndexExtensionBase, argc, values, result);

    for (int i = 0; i < argc; ++i) {
        values[i].Free();
        // Marked undefined after the release, so that nothing can release the same contents again.
        values[i].bits = 0;
        values[i].flags = 0;
        values[i].kind = kKindUndefined;
    }
    if (values != local) MM_FREE(values);
    return result;
}

// ---------------------------------------------------------------------------
// Variable read with its error

namespace {

bool NoVariable(int32_t, int32_t, int32_t, ScriptValue&) { return false; }
bool NoObjectDetail() { return false; }
int32_t NoSelfId() { return -1; }

VariableReadHooks g_variableHooks = {NoVariable, NoObjectDetail, NoSelfId};

}  // namespace

void Calls_SetVariableReadHooks(const VariableReadHooks& hooks) {
    // Each null member falls back on its own, so the read below can call all three without testing
    // them.
    g_variableHooks.getValue = hooks.getValue ? hooks.getValue : NoVariable;
    g_variableHooks.noInstanceForObject = hooks.noInstanceForObject ? hooks.noInstanceForObject : NoObjectDetail;
    g_variableHooks.selfInstanceId = hooks.selfInstanceId ? hooks.selfInstanceId : NoSelfId;
}

bool Variable_GetValue_OrError(int32_t selector, int32_t variableId, int32_t arrayIndex, ScriptValue& result) {
    if (g_variableHooks.getValue(selector, variableId, arrayIndex, result)) return true;
    // The causes are tried from the most specific to the most general: an array index out of
    // range, an object without instances, then any other failed read.
    const ArrayIndexFailureRecord& f = ArrayIndexFailure;
    if (f.failed) {
        Error_Runtime("Variable Index [%d,%d] out of range [%d,%d] - %d.%d(%d,%d)", f.first, f.second, f.rowCount,
                      f.rowLength, selector, variableId, variableId, arrayIndex);
    } else if (selector >= 0 && selector < 100000 && g_variableHooks.noInstanceForObject()) {
        Error_Runtime("Unable to find any instance for object index '%d' name '%s'", selector,
                      ErrorReport_Services().ObjectName(selector));
    } else {
        // Selector -1 stands for the current instance, so its id is printed instead. With the
        // default hook the message still shows -1.
        const int32_t shown = selector == -1 ? g_variableHooks.selfInstanceId() : selector;
        Error_Runtime("Variable Get %d (%d, %d)", shown, variableId, arrayIndex);
    }
    return false;
}

// ---------------------------------------------------------------------------
// debug_get_callstack

void debug_get_callstack(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Counted in a pass of its own, so that the array can be grown to its full size once.
    int32_t count = 0;
    for (const StackTraceRecord* r = StackTrace_Head(); r; r = r->previous) ++count;

    result.Free();
    result.flags = 0;
    result.kind = kKindArray;
    result.arr = ScriptArray_Create(&result);
    // One row of count + 1 elements, all real 0; the last stays 0.
    if (ScriptArray_GrowTo(result.arr, 0, count) == nullptr) return;
    ScriptValue* row = result.arr->rows[0].values;

    size_t capacity = 0;
    char* work = nullptr;
    int32_t i = 0;
    for (const StackTraceRecord* r = StackTrace_Head(); r && i < count; r = r->previous, ++i) {
        const char* name = r->name ? r->name : "";
        // A negative line means that no line is known; the name then stands alone, without a
        // colon.
        if (r->line < 0) {
            row[i].SetNewString(name);
            continue;
        }
        // The 16 covers the colon, up to ten digits and the terminator. A name of 20 characters
        // needs 36, and the buffer is then made 54 so that somewhat longer names can reuse it.
        const size_t needed = std::strlen(name) + 16;  // ":" and a 32-bit number
        if (needed > capacity) {
            if (work) MM_FREE(work);
            capacity = needed + needed / 2;
            work = static_cast<char*>(MM_ALLOC(capacity, false));
        }
        // Lines are stored from 0 and shown from 1, so 41 prints as 42. Widening before the
        // addition keeps 2147483647 from overflowing.
        std::snprintf(work, capacity, "%s:%lld", name, static_cast<long long>(r->line) + 1);
        row[i].SetNewString(work);
    }
    if (work) MM_FREE(work);
}

