// The built-in function table and name-to-call-index lookup.
#include "engine/code/BuiltinTable.h"

#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/code/ScriptTable.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Keeps the built-ins in a growable array, where an entry's position is its call number, and
// resolves names to call indices. Function_Add appends and raises a version counter; FindBuiltin
// compares that counter, the entries pointer and the count with those its hash was built from, and
// rebuilds the hash when one differs. Function_FindIndex asks the scripts first, then the
// extension hook, then this hash, so a script hides a built-in of the same name.
int32_t NoSuchName(const char*) { return -1; }
FunctionNameLookup g_extensionLookup = NoSuchName;

// Linking a game looks up every built-in it names: an index by name, made
// again after the table changed (an entry added, the table freed), keeps the
// first entry of a name.
struct NameIndex {
    // Guards the index only. Function_Add and Function_FreeTable change the table and its version
    // without taking it, so they must not run at the same time as lookups.
    std::mutex lock;
    // Differs from the starting version 0, so the first lookup builds the index.
    uint64_t madeFor = ~uint64_t{0};
    // A table swapped in whole (a test's stand-in table) shows in these.
    const BuiltinEntry* entries = nullptr;
    int32_t count = -1;
    // The keys are views of the names inside the table's entries. They go stale when the array
    // moves or is freed, which is why such changes raise the version.
    std::unordered_map<std::string_view, int32_t> first;
};
uint64_t g_tableVersion = 0;
NameIndex& Index() {
    static NameIndex index;
    return index;
}

int32_t FindBuiltin(const char* name) {
    const BuiltinTable& t = g_BuiltinTable;
    NameIndex& index = Index();
    std::lock_guard<std::mutex> hold(index.lock);
    if (index.madeFor != g_tableVersion || index.entries != t.entries || index.count != t.count) {
        index.first.clear();
        index.first.reserve(static_cast<size_t>(t.count > 0 ? t.count : 0));
        // emplace leaves an existing key alone, so the lowest index of a repeated name wins.
        for (int32_t i = 0; i < t.count; ++i) index.first.emplace(std::string_view(t.entries[i].name), i);
        index.madeFor = g_tableVersion;
        index.entries = t.entries;
        index.count = t.count;
    }
    const auto found = index.first.find(std::string_view(name));
    return found == index.first.end() ? -1 : found->second;
}

}  // namespace

void Function_Add(const char* name, BuiltinRoutine routine, int argCount) {
    BuiltinTable& t = g_BuiltinTable;
    if (t.count >= t.capacity) {
        const int32_t capacity = t.capacity + kBuiltinTableGrowth;
        // The array may move, so entry and name pointers obtained earlier are invalid after an add
        // that grows it.
        t.entries = static_cast<BuiltinEntry*>(MM_REALLOC(t.entries, sizeof(BuiltinEntry) * static_cast<size_t>(capacity)));
        t.capacity = capacity;
    }
    BuiltinEntry& e = t.entries[t.count];
    const char* source = name ? name : "";
    // At most 64 bytes are copied, and the name field has 65, so the terminator written below
    // fits.
    const size_t length = strnlen(source, kBuiltinNameMax);
    std::memcpy(e.name, source, length);
    e.name[length] = '\0';
    e.routine = routine;
    e.argCount = argCount;
    e.spare = -1;
    ++t.count;
    ++g_tableVersion;
}

void Function_Replace(const char* name, BuiltinRoutine routine) {
    if (name == nullptr) return;
    BuiltinTable& t = g_BuiltinTable;
    for (int32_t i = 0; i < t.count; ++i) {
        if (std::strcmp(t.entries[i].name, name) == 0) {
            // The version stays as it is: the index maps names to positions, and neither has
            // changed.
            t.entries[i].routine = routine;
            return;
        }
    }
}

bool Function_FindIndex(const char* name, int* outIndex) {
    *outIndex = -1;
    if (name == nullptr || *name == '\0') return false;
    const int32_t script = Script_FindIndex(name);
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
    const int32_t builtin = FindBuiltin(name);
    if (builtin < 0) return false;
    *outIndex = builtin;
    return true;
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
    ++g_tableVersion;
}

FunctionNameLookup Function_SetExtensionLookup(FunctionNameLookup lookup) {
    return std::exchange(g_extensionLookup, lookup ? lookup : NoSuchName);
}
