// Variable name tables: globals, instance variables (with a name map), the
// variable-id list of the compiled code, and per-code-entry local names.
#include "engine/code/VariableNames.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/code/BuiltinVariables.h"
#include "engine/code/ScriptValue.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/ProbeHashMap.h"

namespace {

constexpr const char* kUnknownVariable = "<unknown variable>";
constexpr int kMapSlots = 128;
// Highest slot whose id (slot + 100000) still fits an int32.
constexpr int32_t kMaxSlot = INT32_MAX - kVariableIdBase;

struct CodeLocals {
    char* codeName;
    int32_t localCount;
    char** localNames;
};

struct LocalNameTable {
    CodeLocals* entries = nullptr;
    int32_t count = 0;
    StringHash<int32_t> index{kMapSlots};  // code entry name -> its first entry
};

NameList g_globalNames;        // by global slot
// Every global slot below it holds a name: slots are only ever filled until
// the table is emptied, so the search for a free one resumes here.
int32_t g_globalFreeFrom = 0;
NameList g_instanceNames;      // by instance slot
NameList g_idList;             // by id - 100000; length == count
StringHash<int32_t> g_instanceMap{kMapSlots};  // name -> instance slot; keys owned
StringHash<int32_t> g_idIndex{kMapSlots};      // name -> first position in g_idList; keys borrowed
LocalNameTable g_locals;

int32_t g_formatVersion = 0;
bool g_newRuntime = false;
const ZNObjectBase* g_globalInstance = nullptr;

const char* NoSameCodeScript(const char*) { return nullptr; }
const char* NoRunningCode() { return nullptr; }
SameCodeScriptNameHook g_sameCodeScript = NoSameCodeScript;
RunningCodeNameHook g_runningCode = NoRunningCode;

void FreeMapKeys(StringHash<int32_t>& map) {
    int cursor = 0;
    const char* key = nullptr;
    while (map.Next(cursor, &key)) MM_FREE(const_cast<char*>(key));
}

// Stores a copy of the name at slot i (inside the allocated length), replacing
// any name there, and raises the count.
bool StoreName(NameList& list, int32_t i, const char* name) {
    char* copy = String_Duplicate(name);
    if (!copy) return false;
    if (list.items[i]) MM_FREE(list.items[i]);
    list.items[i] = copy;
    if (list.count < i + 1) list.count = i + 1;
    return true;
}

// Appends a copy of the name after the allocated length; its slot, or -1.
int32_t AppendName(NameList& list, const char* name) {
    const int32_t i = list.length;
    if (i >= kMaxSlot) return -1;
    NameList_SetLength(&list, i + 1);
    if (list.length != i + 1 || !StoreName(list, i, name)) return -1;
    return i;
}

// Maps the name to the slot unless the name is mapped already (the first
// mapping wins). Slots in the map are never negative.
void MapInstanceName(const char* name, int32_t slot) {
    if (g_instanceMap.FindSlot(name) >= 0) return;
    char* key = String_Duplicate(name);
    if (key) g_instanceMap.Insert(key, slot);
}

// Names are looked up again and again from the same few texts (the object
// runtime's literals, bytecode's constant names), so a small cache by the
// text's address skips the hash. A hit still compares the texts: a buffer
// reused for another name never gets a stale slot. Main thread only, like
// every name lookup; cleared whenever the table's keys are freed.
struct NameCacheEntry {
    const char* text;  // the caller's pointer
    const char* key;   // the table's own copy of the name
    int32_t slot;
};
constexpr uintptr_t kNameCacheSize = 64;
NameCacheEntry g_nameCache[kNameCacheSize] = {};

void ClearNameCache() {
    for (NameCacheEntry& e : g_nameCache) e = NameCacheEntry{nullptr, nullptr, -1};
}

int32_t InstanceMapSlot(const char* name) {
    if (!name) return -1;
    const uintptr_t address = reinterpret_cast<uintptr_t>(name);
    NameCacheEntry& e = g_nameCache[(address ^ (address >> 6)) % kNameCacheSize];
    if (e.text == name && std::strcmp(e.key, name) == 0) return e.slot;
    const auto* s = g_instanceMap.Find(name);
    if (!s) return -1;
    e = NameCacheEntry{name, s->key, s->value};
    return s->value;
}

int32_t NewInstanceSlot(const char* name) {
    const int32_t slot = AppendName(g_instanceNames, name);
    if (slot >= 0) MapInstanceName(name, slot);
    return slot;
}

void FreeLocals(LocalNameTable& t) {
    for (int32_t i = 0; i < t.count; ++i) {
        CodeLocals& e = t.entries[i];
        if (e.codeName) MM_FREE(e.codeName);
        for (int32_t j = 0; j < e.localCount; ++j)
            if (e.localNames[j]) MM_FREE(e.localNames[j]);
        if (e.localNames) MM_FREE(e.localNames);
    }
    if (t.entries) MM_FREE(t.entries);
    t.entries = nullptr;
    t.count = 0;
    t.index.Free();
}

const CodeLocals* FindLocals(const char* codeName) {
    const auto* s = g_locals.index.Find(codeName);
    return s ? &g_locals.entries[s->value] : nullptr;
}

// Local e of the code entry, with the retry under the name of the script that
// shares its bytecode; null when neither names it.
const char* LocalName(const char* codeName, int32_t e, bool* found) {
    *found = false;
    const CodeLocals* entry = codeName ? FindLocals(codeName) : nullptr;
    if (!entry && g_newRuntime && codeName) {
        if (const char* script = g_sameCodeScript(codeName)) {
            char retry[4096];
            std::snprintf(retry, sizeof(retry), "tsl_Script_%s", script);
            entry = FindLocals(retry);
        }
    }
    if (!entry || e >= entry->localCount) return nullptr;
    *found = true;
    return entry->localNames[e];
}

// ----- locals section reader

// The table's words lie in [pos, end); the names it points at may lie
// anywhere in the file.
struct Reader {
    const uint8_t* file;
    size_t size;
    size_t pos;
    size_t end;
    const char* error;

    bool U32(uint32_t* out) {
        if (pos > end || end - pos < 4) {
            error = "The local variable table runs past the end of its section";
            return false;
        }
        const uint8_t* p = file + pos;
        *out = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
        pos += 4;
        return true;
    }
    size_t Remaining() const { return pos < end ? end - pos : 0; }
    // A copy of the name at a file offset; *out null for offset 0.
    bool Name(uint32_t offset, char** out) {
        *out = nullptr;
        if (offset == 0) return true;
        if (offset >= size || !std::memchr(file + offset, 0, size - offset)) {
            error = "A local variable name lies outside the data file";
            return false;
        }
        *out = String_Duplicate(reinterpret_cast<const char*>(file + offset));
        if (!*out) {
            error = "No memory for the local variable names";
            return false;
        }
        return true;
    }
};

bool ReadLocals(Reader& r, LocalNameTable& t) {
    uint32_t n = 0;
    if (!r.U32(&n)) return false;
    if (n > r.Remaining() / 8) {
        r.error = "The local variable table counts more code entries than its section holds";
        return false;
    }
    if (n == 0) return true;
    t.entries = static_cast<CodeLocals*>(MM_ALLOC(sizeof(CodeLocals) * n, true));
    if (!t.entries) {
        r.error = "No memory for the local variable names";
        return false;
    }
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t localCount = 0, nameOffset = 0;
        if (!r.U32(&localCount) || !r.U32(&nameOffset)) return false;
        if (localCount > r.Remaining() / 8) {
            r.error = "A code entry counts more local variables than the local variable table holds";
            return false;
        }
        CodeLocals& e = t.entries[t.count++];
        if (!r.Name(nameOffset, &e.codeName)) return false;
        if (localCount == 0) continue;
        e.localNames = static_cast<char**>(MM_ALLOC(sizeof(char*) * localCount, true));
        if (!e.localNames) {
            r.error = "No memory for the local variable names";
            return false;
        }
        for (uint32_t j = 0; j < localCount; ++j) {
            uint32_t unused = 0, localOffset = 0;
            if (!r.U32(&unused) || !r.U32(&localOffset)) return false;
            if (!r.Name(localOffset, &e.localNames[j])) return false;
            e.localCount = static_cast<int32_t>(j + 1);
        }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Name lists

const char* NameList_Get(const NameList* list, int32_t i) {
    return (list && i >= 0 && i < list->length) ? list->items[i] : nullptr;
}

void NameList_SetLength(NameList* list, int32_t n) {
    if (!list || n < 0) return;
    for (int32_t i = n; i < list->length; ++i) {
        if (list->items[i]) MM_FREE(list->items[i]);
        list->items[i] = nullptr;
    }
    if (n == 0) {
        if (list->items) MM_FREE(list->items);
        *list = NameList{};
        return;
    }
    if (n > list->capacity) {
        // Grown geometrically: names are appended one at a time.
        int64_t capacity = int64_t{list->capacity} + list->capacity / 2;
        if (capacity < n) capacity = n;
        if (capacity > kMaxSlot) capacity = kMaxSlot;
        auto* items = static_cast<char**>(MM_REALLOC(list->items, sizeof(char*) * static_cast<size_t>(capacity)));
        if (!items) return;
        // New slots are empty whether or not the allocator cleared them.
        std::memset(static_cast<void*>(items + list->capacity), 0,
                    sizeof(char*) * static_cast<size_t>(capacity - list->capacity));
        list->items = items;
        list->capacity = static_cast<int32_t>(capacity);
    }
    list->length = n;
    if (list->count > n) list->count = n;
}

// ---------------------------------------------------------------------------
// Loading

void Variable_InitTables(int32_t globalCount, int32_t instanceCount, int32_t /*localCount*/) {
    NameList_SetLength(&g_globalNames, 0);
    g_globalFreeFrom = 0;
    NameList_SetLength(&g_instanceNames, 0);
    NameList_SetLength(&g_globalNames, globalCount > 0 ? globalCount : 0);
    NameList_SetLength(&g_instanceNames, instanceCount > 0 ? instanceCount : 0);
    ClearNameCache();
    FreeMapKeys(g_instanceMap);
    g_instanceMap.Init(kMapSlots);
}

int32_t VARI_ResolveVariable(const char* name, int32_t kind, int32_t slot) {
    if (kind == kVarKindEither) {
        const int32_t global = Variable_FindGlobalIndex(name);
        if (global >= 0 && global <= kMaxSlot) return global + kVariableIdBase;
        const int32_t instance = InstanceMapSlot(name);
        if (instance >= 0 && instance <= kMaxSlot) return instance + kVariableIdBase;
        return Variable_BuiltIn_Find(name);
    }
    // A slot from the file that gives no valid id is refused rather than
    // turned into a built-in id or an overflow.
    if (slot < 0 || slot > kMaxSlot) return -1;
    if (name) {
        if (kind == kVarKindGlobal) {
            if (slot < g_globalNames.length) StoreName(g_globalNames, slot, name);
        } else if (kind == kVarKindSelf) {
            if (slot < g_instanceNames.length) StoreName(g_instanceNames, slot, name);
            MapInstanceName(name, slot);
        }
    }
    return slot + kVariableIdBase;
}

bool Variable_LoadLocalNames(const uint8_t* file, size_t fileSize, size_t offset, size_t length,
                             const char** error) {
    const size_t size = file ? fileSize : 0;
    if (offset > size || length > size - offset) {
        if (error) *error = "The local variable table runs past the end of the data file";
        return false;
    }
    Reader r{file, size, offset, offset + length, nullptr};
    LocalNameTable fresh;
    if (!ReadLocals(r, fresh)) {
        FreeLocals(fresh);
        if (error) *error = r.error;
        return false;
    }
    FreeLocals(g_locals);
    g_locals.entries = fresh.entries;
    g_locals.count = fresh.count;
    // The first entry of a name is the one lookups take.
    g_locals.index.Init(kMapSlots);
    for (int32_t i = 0; i < g_locals.count; ++i) {
        const char* name = g_locals.entries[i].codeName;
        if (name && g_locals.index.FindSlot(name) < 0) g_locals.index.Insert(name, i);
    }
    fresh.entries = nullptr;
    fresh.count = 0;
    if (error) *error = nullptr;
    return true;
}

int32_t Variable_AddGlobalName(const char* name) {
    if (!name) return -1;
    for (int32_t i = g_globalFreeFrom; i < g_globalNames.length; ++i) {
        if (g_globalNames.items[i]) continue;
        g_globalFreeFrom = i;
        return StoreName(g_globalNames, i, name) ? i : -1;
    }
    g_globalFreeFrom = g_globalNames.length;
    return AppendName(g_globalNames, name);
}

// ---------------------------------------------------------------------------
// Lookups

int32_t Variable_GlobalFind(const char* name) {
    if (!name) return -1;
    const int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    if (const auto* s = g_idIndex.Find(name)) return s->value + kVariableIdBase;
    const int32_t position = AppendName(g_idList, name);
    if (position < 0) return -1;
    g_idIndex.Insert(g_idList.items[position], position);
    return position + kVariableIdBase;
}

int32_t Variable_GetSlotIndex(const ZNObjectBase* object, const char* name) {
    if (!name) return -1;
    if (object && object == g_globalInstance && !g_newRuntime) {
        const int32_t slot = Variable_FindGlobalIndex(name);
        return slot >= 0 ? slot : AppendName(g_globalNames, name);
    }
    const int32_t slot = InstanceMapSlot(name);
    return slot >= 0 ? slot : NewInstanceSlot(name);
}

int32_t Variable_FindSlotIndex(const ZNObjectBase* object, const char* name) {
    if (!name) return -1;
    if (object && object == g_globalInstance && !g_newRuntime) return Variable_FindGlobalIndex(name);
    return InstanceMapSlot(name);
}

int32_t Variable_FindInstanceId(const char* name) { return InstanceMapSlot(name); }

int32_t Variable_FindGlobalIndex(const char* name) {
    if (!name) return -1;
    const int32_t end = g_globalNames.count < g_globalNames.length ? g_globalNames.count : g_globalNames.length;
    for (int32_t i = 0; i < end; ++i) {
        const char* n = g_globalNames.items[i];
        if (n && std::strcmp(n, name) == 0) return i;
    }
    return -1;
}

const char* Variable_GetName(const char* codeName, int32_t kind, int32_t id) {
    if (id < kVariableIdBase) return Variable_BuiltIn_GetName(id);
    const int32_t e = id - kVariableIdBase;
    if (g_formatVersion < 15) {
        const char* n = NameList_Get(&g_idList, e);
        return n ? n : kUnknownVariable;
    }
    switch (kind) {
        case kVarKindGlobal: {
            if (e >= g_globalNames.count) return kUnknownVariable;
            const char* n = NameList_Get(&g_globalNames, e);
            return n ? n : "";
        }
        case kVarKindLocal:
        case kVarKindLocalChain: {
            bool found = false;
            const char* n = LocalName(codeName, e, &found);
            if (!found) return kUnknownVariable;
            return n ? n : "";
        }
        default:
            break;
    }
    if (kind == kVarKindSelf || kind == kVarKindStackTop || kind == kVarKindScopeChain || kind >= kVariableIdBase) {
        if (e < g_instanceNames.count) {
            const char* n = NameList_Get(&g_instanceNames, e);
            return n ? n : "";
        }
        // Names mapped beyond the list (the slot lies past its length).
        const char* found = nullptr;
        int cursor = 0;
        const char* key = nullptr;
        while (const auto* s = g_instanceMap.Next(cursor, &key)) {
            if (s->value == e) found = key;
        }
        return found ? found : kUnknownVariable;
    }
    return kUnknownVariable;
}

int32_t Variable_FindForDebugger(const char* name, int32_t searchType) {
    if (!name) return -1;
    const int32_t builtin = Variable_BuiltIn_Find(name);
    if (builtin >= 0) return builtin;
    if (searchType == kVarSearchInstance || searchType == kVarSearchAny) {
        const int32_t slot = InstanceMapSlot(name);
        if (slot >= 0 && slot <= kMaxSlot) return slot + kVariableIdBase;
    }
    if (searchType == kVarSearchGlobal || searchType == kVarSearchAny) {
        const int32_t slot = Variable_FindGlobalIndex(name);
        if (slot >= 0) return slot + kVariableIdBase;
    }
    if (searchType == kVarSearchLocal || searchType == kVarSearchAny) {
        const char* running = g_runningCode();
        if (const CodeLocals* entry = running ? FindLocals(running) : nullptr) {
            for (int32_t i = 0; i < entry->localCount; ++i) {
                const char* n = entry->localNames[i];
                if (n && std::strcmp(n, name) == 0) return i + kVariableIdBase;
            }
        }
    }
    return -1;
}

void Variable_Shutdown() {}

void Variable_FreeNameTables() {
    NameList_SetLength(&g_globalNames, 0);
    g_globalFreeFrom = 0;
    NameList_SetLength(&g_instanceNames, 0);
    ClearNameCache();
    FreeMapKeys(g_instanceMap);
    g_instanceMap.Free();
    g_idIndex.Free();
    NameList_SetLength(&g_idList, 0);
    FreeLocals(g_locals);
}

const char* Variable_GlobalName(int32_t slot) { return NameList_Get(&g_globalNames, slot); }
int32_t Variable_GlobalNameCount() { return g_globalNames.count; }
int32_t Variable_LocalEntryCount() { return g_locals.count; }
const char* Variable_LocalEntryCodeName(int32_t entry) {
    return entry >= 0 && entry < g_locals.count ? g_locals.entries[entry].codeName : nullptr;
}
int32_t Variable_LocalEntryLocalCount(int32_t entry) {
    return entry >= 0 && entry < g_locals.count ? g_locals.entries[entry].localCount : 0;
}
const char* Variable_LocalEntryName(int32_t entry, int32_t local) {
    if (entry < 0 || entry >= g_locals.count || local < 0 || local >= g_locals.entries[entry].localCount) return nullptr;
    return g_locals.entries[entry].localNames[local];
}
const char* Variable_InstanceName(int32_t slot) {
    if (slot < 0) return nullptr;
    if (slot < g_instanceNames.count) return NameList_Get(&g_instanceNames, slot);
    const char* key = nullptr;
    int cursor = 0;
    while (const auto* s = g_instanceMap.Next(cursor, &key))
        if (s->value == slot) return key;
    return nullptr;
}
int32_t Variable_InstanceNameCount() { return g_instanceNames.count; }
int32_t Variable_IdListCount() { return g_idList.count; }

// ---------------------------------------------------------------------------
// Settings and hooks

void Variable_SetFormatVersion(int32_t version) { g_formatVersion = version; }
void Variable_SetNewRuntime(bool on) { g_newRuntime = on; }
bool Variable_NewRuntime() { return g_newRuntime; }
void Variable_SetGlobalInstance(const ZNObjectBase* global) { g_globalInstance = global; }
const ZNObjectBase* Variable_GlobalInstance() { return g_globalInstance; }

SameCodeScriptNameHook Variable_SetSameCodeScriptHook(SameCodeScriptNameHook hook) {
    return std::exchange(g_sameCodeScript, hook ? hook : NoSameCodeScript);
}

RunningCodeNameHook Variable_SetRunningCodeHook(RunningCodeNameHook hook) {
    return std::exchange(g_runningCode, hook ? hook : NoRunningCode);
}
