// The script table.
#include "engine/code/ScriptTable.h"

#include <cstdio>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "engine/code/CodeEntry.h"
#include "engine/code/CodeList.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ResourceTable.h"
#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/VariableNames.h"

namespace {

ResourceTable<CScript> g_scripts("script");
ScriptArguments g_arguments;
char g_errorText[1024] = "";
CInstance* g_globalInstance = nullptr;
CodeList g_globalInit;
ScriptStartHooks g_startHooks;
// Script index -> compiled function, handed to the calls by index.
ScriptFunction* g_functions = nullptr;
int32_t g_functionCount = 0;

// Linking a game looks up every name it calls among the scripts first: an
// index by name (the highest index of a name wins), made again after the
// table changed.
struct NameIndex {
    std::mutex lock;  // the debugger's thread looks names up too
    uint64_t madeFor = ~uint64_t{0};
    std::unordered_map<std::string_view, int32_t> last;
};
NameIndex g_nameIndex;

int32_t FindByName(const char* name) {
    if (!name) return -1;
    std::lock_guard<std::mutex> hold(g_nameIndex.lock);
    if (g_nameIndex.madeFor != g_scripts.Version()) {
        g_nameIndex.last.clear();
        g_nameIndex.last.reserve(static_cast<size_t>(g_scripts.Count()));
        for (int32_t i = 0; i < g_scripts.Count(); ++i)
            if (g_scripts.Get(i) && g_scripts.NameOf(i)) g_nameIndex.last[std::string_view(g_scripts.NameOf(i))] = i;
        g_nameIndex.madeFor = g_scripts.Version();
    }
    const auto found = g_nameIndex.last.find(std::string_view(name));
    return found == g_nameIndex.last.end() ? -1 : found->second;
}

void FreeFunctionTable() {
    Calls_SetScriptTable(nullptr, 0);
    if (g_functions) MM_FREE(g_functions);
    g_functions = nullptr;
    g_functionCount = 0;
}

}  // namespace

ScriptArguments& Script_CurrentArguments() { return g_arguments; }
const char* Script_ErrorText() { return g_errorText; }
void Script_SetErrorText(const char* text) {
    // Cut to the buffer; a long error text keeps its beginning.
    size_t n = 0;
    if (text)
        for (; n + 1 < sizeof g_errorText && text[n]; ++n) g_errorText[n] = text[n];
    g_errorText[n] = 0;
}
void Script_SetGlobalInstance(CInstance* global) { g_globalInstance = global; }

CScript* Script_Get(int32_t index) { return g_scripts.Get(index); }
bool Script_IsValid(int32_t index) { return g_scripts.IsValid(index); }
const char* Script_GetName(int32_t index) { return g_scripts.GetName(index); }
int32_t Script_Count() { return g_scripts.Count(); }
int32_t Script_FindIndex(const char* name) { return FindByName(name); }

CScript* Script_FindSameCode(const char* name) {
    const int32_t found = Script_FindIndex(name);
    CScript* named = g_scripts.Get(found);
    const CCode* code = named ? named->GetCode() : nullptr;
    if (!code || !code->bytecode || code->blockIndex < 0) return nullptr;
    // Every entry holds its own copy of its words: "the same bytecode" is
    // the same block of the data file, and only top-level code owns one.
    for (int32_t i = g_scripts.Count() - 1; i >= 0; --i) {
        CScript* s = g_scripts.Get(i);
        const CCode* c = s ? s->GetCode() : nullptr;
        if (c && c->bytecode && !c->childFunction && c->blockIndex == code->blockIndex) return s;
    }
    return nullptr;
}

bool Script_BeginLoad(int32_t count) {
    FreeFunctionTable();
    return g_scripts.SetCount(count);
}

void Script_Put(int32_t index, CScript* script) { g_scripts.Set(index, script, script ? script->name : nullptr); }

void Script_SetGlobalInitList(const CodeList& list) { g_globalInit = list; }

void Script_SetStartHooks(const ScriptStartHooks& hooks) { g_startHooks = hooks; }

int32_t Script_New() { return g_scripts.Append(new CScript(nullptr)); }

bool Script_Delete(int32_t index) {
    if (!g_scripts.Delete(index)) return false;
    if (g_functions && index < g_functionCount) g_functions[index] = nullptr;
    return true;
}

void Script_RebindCompiled() {
    // Scripts added since the table was made are not in it.
    const int32_t count = g_scripts.Count() < g_functionCount ? g_scripts.Count() : g_functionCount;
    for (int32_t i = 0; i < count; ++i) {
        CScript* s = g_scripts.Get(i);
        g_functions[i] = (s && s->compiledRow) ? s->compiledRow->script : nullptr;
    }
}

void Script_FreeAll() {
    FreeFunctionTable();
    g_scripts.FreeAll();
}

void Script_Shutdown() { Script_FreeAll(); }

bool Script_Prepare() {
    FreeFunctionTable();
    const int32_t count = g_scripts.Count();
    for (int32_t i = 0; i < count; ++i) {
        CScript* s = g_scripts.Get(i);
        if (s && !s->Prepare()) {
            char text[sizeof g_errorText + 256];
            std::snprintf(text, sizeof text, "COMPILATION ERROR in Script: %.200s\n%s", g_scripts.GetName(i),
                          g_errorText);
            Error_ShowMessage(text, true);
            return false;
        }
    }
    // Compiled code calls scripts by index; hand it the bound functions.
    if (count > 0) {
        g_functions = static_cast<ScriptFunction*>(MM_ALLOC(sizeof(ScriptFunction) * size_t(count), true));
        if (g_functions) {
            g_functionCount = count;
            Script_RebindCompiled();
            Calls_SetScriptTable(g_functions, count);
        }
    }

    for (uint32_t i = 0; i < g_globalInit.count; ++i) {
        CCode* code = new CCode(g_globalInit.Get(i), false);
        ScriptValue result;
        result.InitUnset();
        Code_ExecuteWithReport(g_globalInstance, g_globalInstance, code, &result, 0);
        result.Free();
        delete code;
    }

    // The new runtime's scripts are run once at start, so what their top
    // level defines exists before the first room. Compiled scripts have no
    // code entry of their own and are not run.
    if (Variable_NewRuntime()) {
        if (g_startHooks.debuggerHoldsGame && g_startHooks.serveDebugger)
            while (g_startHooks.debuggerHoldsGame()) g_startHooks.serveDebugger();
        for (int32_t i = 0; i < g_scripts.Count() && !g_ErrorAbortInProgress; ++i) {
            // After a fatal error nothing more of the run runs.
            CScript* s = g_scripts.Get(i);
            const CCode* code = s ? s->GetCode() : nullptr;
            if (!code || code->childFunction) continue;
            ScriptValue result;
            result.InitUnset();
            Script_Run(i, g_globalInstance, g_globalInstance, 0, nullptr, &result);
            result.Free();
        }
    }
    return true;
}

bool Script_Run(int32_t index, CInstance* self, CInstance* other, int32_t argCount, ScriptValue* args,
                ScriptValue* result) {
    CScript* s = g_scripts.Get(index);
    if (!s) return false;
    CCode* code = s->GetCode();
    if (code && (code->compiled || !code->bytecode || code->bytecode->size <= 0)) return true;
    if (argCount < 0 || !args) argCount = 0;

    const ScriptArguments saved = g_arguments;
    g_arguments.values = args;
    g_arguments.count = argCount;

    bool ok = true;
    if (code) {
        ok = Code_ExecuteToValue(self, other, code, result, 0);
        if (!ok) {
            char text[sizeof g_errorText + 256];
            std::snprintf(text, sizeof text, "In script %.200s:\n%s", g_scripts.GetName(index), g_errorText);
            Script_SetErrorText(text);
        }
    } else if (s->compiledRow && s->compiledRow->script) {
        constexpr int kInline = 16;
        ScriptValue* inlinePointers[kInline];
        ScriptValue** pointers = inlinePointers;
        if (argCount > kInline)
            pointers = static_cast<ScriptValue**>(MM_ALLOC(sizeof(ScriptValue*) * size_t(argCount), false));
        if (pointers) {
            for (int32_t i = 0; i < argCount; ++i) pointers[i] = &args[i];
            s->compiledRow->script(self, other, result, argCount, pointers);
            if (pointers != inlinePointers) MM_FREE(pointers);
        } else {
            ok = false;
        }
    }

    for (int32_t i = 0; i < argCount; ++i) args[i].SetUndefined();
    g_arguments = saved;
    return ok;
}
