// Built-in variable table: registration and lookups by name and by index.
#include "engine/code/BuiltinVariables.h"

#include <cstring>

#include "engine/code/Constants.h"
#include "engine/code/ScriptValue.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/ProbeHashMap.h"

// Holds the built-in variables in a fixed array, where a variable's position is its id, with a
// hash from name to id beside it. Variable_BuiltIn_Add copies the name into the entry and uses
// that copy as the hash key, so the array and the hash are cleared together when the table is
// reset or freed.
BuiltinVariableEntry g_BuiltinVariables[kMaxBuiltinVariables];
int32_t g_BuiltinVariableCount = 0;

namespace {

constexpr int kNameHashSlots = 128;

// Name -> index of its first registration. Keys are the entries' own names.
StringHash<int32_t> g_names{kNameHashSlots};

bool NoValue(CInstance*, int32_t, ScriptValue&) { return false; }

void FreeEntries() {
    // Walks every slot, not just those below the count. Slots never filled have a null name, since
    // the array starts zeroed and the memset below zeroes it again.
    for (BuiltinVariableEntry& e : g_BuiltinVariables) {
        if (e.name) MM_FREE(e.name);
    }
    std::memset(static_cast<void*>(g_BuiltinVariables), 0, sizeof(g_BuiltinVariables));
    g_BuiltinVariableCount = 0;
}

}  // namespace

void Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter) {
    if (!name) return;
    if (g_BuiltinVariableCount >= kMaxBuiltinVariables) {
        Registry_ShowMessageBox("INTERNAL ERROR: Adding too many variables");
        return;
    }
    // Copied before anything is changed, so a failed copy leaves the table and the count as they
    // were.
    char* copy = String_Duplicate(name);
    if (!copy) return;
    const int32_t index = g_BuiltinVariableCount;
    BuiltinVariableEntry& e = g_BuiltinVariables[index];
    if (e.name) MM_FREE(e.name);
    e.name = copy;
    e.getter = getter ? getter : NoValue;
    e.setter = setter;
    e.settable = setter != nullptr ? 1 : 0;
    // A second registration of a name gets its own entry; lookups keep the first.
    if (g_names.FindSlot(copy) < 0) g_names.Insert(copy, index);
    g_BuiltinVariableCount = index + 1;
}

int32_t Variable_BuiltIn_Find(const char* name) {
    const auto* slot = g_names.Find(name);
    return slot ? slot->value : -1;
}

const char* Variable_BuiltIn_GetName(int32_t index) {
    if (index < 0 || index >= g_BuiltinVariableCount) return "<unknown built-in variable>";
    return g_BuiltinVariables[index].name;
}

void Variable_BuiltIn_ResetTable() {
    FreeEntries();
    // FreeEntries has just released the strings that serve as keys, so no lookup may come between
    // the two steps.
    g_names.Init(kNameHashSlots);
}

void Variable_BuiltIn_FreeTable() {
    FreeEntries();
    g_names.Free();
}
