// The built-in function table and name-to-call-index lookup.
#include "engine/code/BuiltinTable.h"

#include <cstring>

#include "engine/platform/MemoryManager.h"

namespace {

int32_t NoSuchName(const char*) { return -1; }
FunctionNameLookup g_scriptLookup = NoSuchName;
FunctionNameLookup g_extensionLookup = NoSuchName;

}  // namespace

void Function_Add(const char* name, BuiltinRoutine routine, int argCount) {
    BuiltinTable& t = g_BuiltinTable;
    if (t.count >= t.capacity) {
        const int32_t capacity = t.capacity + kBuiltinTableGrowth;
        t.entries = static_cast<BuiltinEntry*>(MM_REALLOC(t.entries, sizeof(BuiltinEntry) * static_cast<size_t>(capacity)));
        t.capacity = capacity;
    }
    BuiltinEntry& e = t.entries[t.count];
    const char* source = name ? name : "";
    const size_t length = strnlen(source, kBuiltinNameMax);
    std::memcpy(e.name, source, length);
    e.name[length] = '\0';
    e.routine = routine;
    e.argCount = argCount;
    e.spare = -1;
    ++t.count;
}

void Function_Replace(const char* name, BuiltinRoutine routine) {
    if (name == nullptr) return;
    BuiltinTable& t = g_BuiltinTable;
    for (int32_t i = 0; i < t.count; ++i) {
        if (std::strcmp(t.entries[i].name, name) == 0) {
            t.entries[i].routine = routine;
            return;
        }
    }
}

bool Function_FindIndex(const char* name, int* outIndex) {
    *outIndex = -1;
    if (name == nullptr || *name == '\0') return false;
    const int32_t script = g_scriptLookup(name);
    if (script >= 0) {
        *outIndex = kCallIndexScriptBase + script;
        return true;
    }
    const int32_t extension = g_extensionLookup(name);
    if (extension >= 0) {
        *outIndex = kCallIndexExtensionBase + extension;
        return true;
    }
    // A name longer than any stored one cannot match: the stored names are at most 64 characters.
    if (strnlen(name, kBuiltinNameMax + 1) > static_cast<size_t>(kBuiltinNameMax)) return false;
    const BuiltinTable& t = g_BuiltinTable;
    for (int32_t i = 0; i < t.count; ++i) {
        if (std::strcmp(t.entries[i].name, name) == 0) {
            *outIndex = i;
            return true;
        }
    }
    return false;
}

void Function_GetEntry(int index, const char** outName, BuiltinRoutine* outRoutine, int* outArgCount) {
    const BuiltinTable& t = g_BuiltinTable;
    if (index < 0 || index >= t.count) return;
    const BuiltinEntry& e = t.entries[index];
    if (outName) *outName = e.name;
    if (outRoutine) *outRoutine = e.routine;
    if (outArgCount) *outArgCount = e.argCount;
}

void Function_FreeTable() {
    BuiltinTable& t = g_BuiltinTable;
    if (t.entries) MM_FREE(t.entries);
    t = BuiltinTable{nullptr, 0, 0};
}

FunctionNameLookup Function_SetScriptLookup(FunctionNameLookup lookup) {
    FunctionNameLookup old = g_scriptLookup;
    g_scriptLookup = lookup ? lookup : NoSuchName;
    return old;
}

FunctionNameLookup Function_SetExtensionLookup(FunctionNameLookup lookup) {
    FunctionNameLookup old = g_extensionLookup;
    g_extensionLookup = lookup ? lookup : NoSuchName;
    return old;
}
