// Registration of the built-in variables in their fixed order (their ids),
// the working directory, and the directory form of folder values.
#include "engine/variable/BuiltinVariablesRegister.h"

#include <cstring>

#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/variable/BuiltinVariableDefs.h"

namespace {

// Looks each name up in the definition tables and registers it in list order. That order gives the
// ids, so inserting or moving a name in the middle of a list renumbers every variable after it.
void AddAll(const char* const* names, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const BuiltinVariableDef* def = BuiltinVariable_FindDef(names[i]);
        // Every name has a definition (the tests check it); a missing one
        // would still take its id, reading as nothing and refusing writes.
        Variable_BuiltIn_Add(names[i], def ? def->getter : nullptr, def ? def->setter : nullptr);
    }
}

// The working directory, a memory-manager text; null when none is set.
char* g_workingDirectory = nullptr;

}  // namespace

// Linear search through the four tables in the order written, so a name defined twice yields the
// earlier table's entry. The compare is exact and case-sensitive, and an unknown or null name
// gives null.
const BuiltinVariableDef* BuiltinVariable_FindDef(const char* name) {
    if (!name) return nullptr;
    const BuiltinVariableDefTable tables[] = {InstanceVariables_Defs(), PhysicsVariables_Defs(),
                                              ProcessVariables_Defs(), RoomVariables_Defs()};
    for (const BuiltinVariableDefTable& t : tables) {
        for (int32_t i = 0; i < t.count; ++i)
            if (std::strcmp(t.defs[i].name, name) == 0) return &t.defs[i];
    }
    return nullptr;
}

// The order is a requirement: the reset comes first, and the instance block must be in the table
// before the global step reads the count. With 87 instance names the first global id is 87.
void Variable_BuiltIn_Init() {
    Variable_BuiltIn_ResetTable();
    Variable_BuiltIn_AddInstanceVariables();
    Variable_BuiltIn_AddGlobalVariables();
}

void Variable_BuiltIn_AddInstanceVariables() {
    int32_t count = 0;
    const char* const* names = Variable_BuiltIn_InstanceNames(&count);
    AddAll(names, count);
}

void Variable_BuiltIn_AddGlobalVariables() {
    // Taken before any global is added, since this count is the lower bound that GlobalGet and
    // GlobalSet test ids against.
    Variable_BuiltIn_FirstGlobal = g_BuiltinVariableCount;
    int32_t count = 0;
    const char* const* names = Variable_BuiltIn_GlobalNames(&count);
    AddAll(names, count);
    Variable_BuiltIn_AddPlatformVariables();
}

void Variable_BuiltIn_AddPlatformVariables() {
    int32_t count = 0;
    const char* const* names = Variable_BuiltIn_PlatformNames(&count);
    AddAll(names, count);
}

bool Variable_BuiltIn_GlobalGet(CInstance* global, int32_t id, int32_t arrayIndex, ScriptValue& result) {
    // An id outside the global range still counts as a successful read: the result is undefined
    // and the return is true, whereas GlobalSet returns false for the same id.
    if (id < Variable_BuiltIn_FirstGlobal || id >= g_BuiltinVariableCount) {
        result.SetUndefined();
        return true;
    }
    // Whatever the result held is released first, so the getter starts from an unset value.
    result.Free();
    result.InitUnset();
    return g_BuiltinVariables[id].getter(global, arrayIndex, result);
}

bool Variable_BuiltIn_GlobalSet(CInstance* global, int32_t id, int32_t arrayIndex, const ScriptValue& value) {
    if (id < Variable_BuiltIn_FirstGlobal || id >= g_BuiltinVariableCount) return false;
    const BuiltinVariableEntry& e = g_BuiltinVariables[id];
    if (!e.settable || !e.setter) return false;
    return e.setter(global, arrayIndex, value);
}

// ---------------------------------------------------------------------------
// Working directory

void Variable_SetWorkingDirectory(const char* path) {
    // The first path wins; later calls change nothing until Variable_FreeWorkingDirectory clears
    // the pointer.
    if (g_workingDirectory || !path) return;
    const char* sep = std::strrchr(path, '/');
    // A backslash counts only when the path has no "/" at all: "a\b/c.dat" gives "a\b/".
    if (!sep) sep = std::strrchr(path, '\\');
    // Up to and including the separator. A path whose only separator is its
    // first character lies in the root folder, so that gives "/" (not empty).
    const size_t keep = sep ? static_cast<size_t>(sep - path) + 1 : 0;
    auto* dir = static_cast<char*>(MM_ALLOC(keep + 1, false));
    if (!dir) return;
    std::memcpy(dir, path, keep);
    dir[keep] = '\0';
    g_workingDirectory = dir;
    // The empty directory is stored, and so counts as set, but is not announced.
    if (keep == 0) return;
    static const char kRule[] = "#########################################################################";
    static_assert(sizeof kRule == 74, "73 characters");
    DebugConsole_Output("%s\n", kRule);
    DebugConsole_Output("####!!!!$$$$$$ pwd - %s\n", dir);
    DebugConsole_Output("%s\n", kRule);
}

const char* Variable_GetWorkingDirectory() { return g_workingDirectory; }

void Variable_FreeWorkingDirectory() {
    MM_FREE(g_workingDirectory);
    // The null lets the next Variable_SetWorkingDirectory call take effect.
    g_workingDirectory = nullptr;
}

void ScriptValue_SetDirectoryPart(ScriptValue& value, const char* text, size_t length) {
    if (!text) length = 0;
    // "save" (4 characters) needs 5 and becomes "save/"; "save/" stays at 5.
    const bool addSeparator = length > 0 && text[length - 1] != '/' && text[length - 1] != '\\';
    const size_t total = length + (addSeparator ? 1 : 0);
    SharedString* s = SharedString::Create();
    if (s) {
        s->InitWithLength(total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total));
        if (s->text && static_cast<size_t>(s->length) == total) {
            if (length) std::memcpy(s->text, text, length);
            if (addSeparator) s->text[length] = '/';
        }
    }
    // Released only after the copy is made, so the text may point into this value's own old
    // string.
    value.Free();
    value.flags = 0;
    value.kind = kKindString;
    value.str = s;
}

void ScriptValue_SetDirectory(ScriptValue& value, const char* text) {
    ScriptValue_SetDirectoryPart(value, text, text ? std::strlen(text) : 0);
}
