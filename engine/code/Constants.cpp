// Constant registry: the append-only table, its lookups, the game's option
// constants and the asset lookup by name.
#include "engine/code/Constants.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/code/GCHooks.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Two parallel arrays: names (owned copies) and values (owning their references).
struct ConstantTable {
    char** names = nullptr;
    ScriptValue* values = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
ConstantTable g_constants;

bool g_sandboxFlag = false;

AssetNameLookup g_assetLookups[kAssetLookupKindCount] = {};

struct OptionConstants {
    const char* const* names = nullptr;
    const char* const* values = nullptr;
    int32_t count = 0;
};
OptionConstants g_optionConstants;

void MessageBoxToConsole(const char* text) { DebugConsole_Output("%s\n", text); }
RegistryMessageBoxHook g_messageBox = MessageBoxToConsole;

// Room for one more entry. The arrays grow geometrically so that the several
// hundred registrations at start-up do not each move the whole table.
bool ReserveOne() {
    if (g_constants.count < g_constants.capacity) return true;
    if (g_constants.capacity >= (1 << 28)) return false;
    const int32_t capacity = g_constants.capacity < 64 ? 64 : g_constants.capacity * 2;
    auto* names = static_cast<char**>(MM_REALLOC(g_constants.names, sizeof(char*) * static_cast<size_t>(capacity)));
    if (!names) return false;
    g_constants.names = names;
    // Values move bytewise: no constant is an array's owner, so nothing points into this block.
    auto* values =
        static_cast<ScriptValue*>(MM_REALLOC(g_constants.values, sizeof(ScriptValue) * static_cast<size_t>(capacity)));
    if (!values) return false;
    g_constants.values = values;
    for (int32_t i = g_constants.capacity; i < capacity; ++i) {
        g_constants.names[i] = nullptr;
        g_constants.values[i].InitUnset();
    }
    g_constants.capacity = capacity;
    return true;
}

// Copies a value into storage whose old content is released first, with no
// object as the collector's write owner. An array gains a reference but never
// an owner here: table slots move when the table grows, so none may be an
// array's owner, and a copy out of the table leaves ownership as it stands.
void CopyValueOwnerless(ScriptValue& dst, const ScriptValue& src) {
    const uint32_t kind = src.Kind();
    if (kind == kKindObject || kind == kKindArray) {
        ScriptValue copy = src;
        if (kind == kKindArray && copy.arr) RefCount_Increment(copy.arr->refCount);  // before dst lets go of the same array
        dst.Free();
        dst = copy;
        if (kind == kKindObject && dst.obj) GC_WriteBarrier(nullptr, dst.obj);
        return;
    }
    dst.Assign(src);
}

inline unsigned char LowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

bool EqualsIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const unsigned char ca = LowerAscii(static_cast<unsigned char>(*a));
        if (ca != LowerAscii(static_cast<unsigned char>(*b))) return false;
        if (ca == 0) return true;
    }
}

bool IsNameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

}  // namespace

void Constant_Add(const char* name, const ScriptValue& value) {
    if (!name) return;
    // The value may live in the table itself: take the counted copy before the
    // arrays move, then hand it to the new slot as it stands.
    ScriptValue held;
    held.InitUnset();
    CopyValueOwnerless(held, value);
    char* copy = String_Duplicate(name);
    if (!copy || !ReserveOne()) {
        if (copy) MM_FREE(copy);
        held.Free();
        return;
    }
    const int32_t i = g_constants.count++;
    if (g_constants.names[i]) MM_FREE(g_constants.names[i]);
    g_constants.names[i] = copy;
    g_constants.values[i].Free();
    g_constants.values[i] = held;
}

void Constant_AddReal(const char* name, double value) {
    ScriptValue v;
    v.InitUnset();
    v.SetReal(value);
    Constant_Add(name, v);
}

bool Constant_IsValidName(const char* text) {
    if (!text || !IsNameStart(static_cast<unsigned char>(text[0]))) return false;
    for (const char* p = text + 1; *p; ++p) {
        if (!IsNameChar(static_cast<unsigned char>(*p))) return false;
    }
    return true;
}

bool Constant_DefineFromData(const char* name, const char* /*valueText*/) {
    const char* text = name ? name : "";
    // Characters of code 32 and below (bytes as unsigned) are trimmed from both ends.
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = begin + std::strlen(text);
    while (begin < end && *begin <= 32) ++begin;
    while (end > begin && end[-1] <= 32) --end;
    const size_t length = static_cast<size_t>(end - begin);

    char* trimmed = static_cast<char*>(MM_ALLOC(length + 1, false));
    if (!trimmed) return false;
    std::memcpy(trimmed, begin, length);
    trimmed[length] = '\0';

    bool defined = false;
    if (Constant_IsValidName(trimmed)) {
        Constant_AddReal(trimmed, 0.0);
        defined = true;
    } else {
        char message[1024];
        std::snprintf(message, sizeof(message), "Constant name %s  is not valid.", trimmed);
        Registry_ShowMessageBox(message);
    }
    MM_FREE(trimmed);
    return defined;
}

void Constant_SetOptionConstants(const char* const* names, const char* const* values, int32_t count) {
    g_optionConstants.names = names;
    g_optionConstants.values = values;
    g_optionConstants.count = (names && count > 0) ? count : 0;
}

bool Code_Constant_Prepare() {
    const OptionConstants& list = g_optionConstants;
    for (int32_t i = 0; i < list.count; ++i) {
        const char* value = list.values ? list.values[i] : nullptr;
        if (!Constant_DefineFromData(list.names[i], value)) return false;
    }
    return true;
}

const ScriptValue* Constant_Find(const char* name) {
    if (!name) return nullptr;
    for (int32_t i = g_constants.count - 1; i >= 0; --i) {
        if (EqualsIgnoringCase(g_constants.names[i], name)) return &g_constants.values[i];
    }
    return nullptr;
}

namespace {

// Adds the constants of a list that the two switches let in, in order.
void RegisterList(const BuiltinConstantDef* list, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const BuiltinConstantDef& c = list[i];
        switch (c.when) {
            case kConstMajorVersion:
                if (!Version2Mode) continue;
                break;
            case kConstNotMajorVersion:
                if (Version2Mode) continue;
                break;
            case kConstNotSandbox:
                if (g_sandboxFlag) continue;
                break;
            default:
                break;
        }
        Constant_AddReal(c.name, c.value);
    }
}

}  // namespace

void Constant_RegisterBuiltins() {
    RegisterList(kBuiltinConstants, kBuiltinConstantCount);
    Constant_RegisterPlatform();
}

void Constant_RegisterPlatform() { RegisterList(kPlatformConstants, kPlatformConstantCount); }

void Constant_FreeAll() {
    for (int32_t i = 0; i < g_constants.capacity; ++i) {
        if (g_constants.names[i]) MM_FREE(g_constants.names[i]);
        g_constants.values[i].Free();
    }
    if (g_constants.names) MM_FREE(g_constants.names);
    if (g_constants.values) MM_FREE(g_constants.values);
    g_constants = ConstantTable{};
}

int32_t Constant_Count() { return g_constants.count; }

bool Constant_GetEntry(int32_t index, const char** name, const ScriptValue** value) {
    if (index < 0 || index >= g_constants.count) return false;
    if (name) *name = g_constants.names[index];
    if (value) *value = &g_constants.values[index];
    return true;
}

void Constant_SetSandboxFlag(bool on) { g_sandboxFlag = on; }

AssetNameLookup Asset_SetNameLookup(AssetLookupKind kind, AssetNameLookup lookup) {
    if (kind < 0 || kind >= kAssetLookupKindCount) return nullptr;
    AssetNameLookup old = g_assetLookups[kind];
    g_assetLookups[kind] = lookup;
    return old;
}

AssetNameLookup Asset_GetNameLookup(AssetLookupKind kind) {
    return (kind < 0 || kind >= kAssetLookupKindCount) ? nullptr : g_assetLookups[kind];
}

bool Asset_FindByName(const char* name, ScriptValue& result) {
    result.SetReal(-1.0);
    if (!name) return false;
    for (AssetNameLookup lookup : g_assetLookups) {
        if (!lookup) continue;
        const int32_t index = lookup(name);
        if (index >= 0) {
            result.SetReal(index);
            return true;
        }
    }
    for (int32_t i = g_constants.count - 1; i >= 0; --i) {
        if (std::strcmp(g_constants.names[i], name) == 0) {
            CopyValueOwnerless(result, g_constants.values[i]);
            return true;
        }
    }
    return false;
}

RegistryMessageBoxHook Registry_SetMessageBoxHook(RegistryMessageBoxHook hook) {
    return std::exchange(g_messageBox, hook ? hook : MessageBoxToConsole);
}

void Registry_ShowMessageBox(const char* text) { g_messageBox(text ? text : ""); }
