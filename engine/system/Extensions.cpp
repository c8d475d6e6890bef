// The extension packages: the EXTN loader, their definition in the external
// function table, lookup and dispatch, and the start and end functions.
#include "engine/system/Extensions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/DataReader.h"
#include "engine/object/Instance.h"
#include "engine/system/DllCalls.h"
#include "engine/system/ExtensionPackage.h"

namespace {

// A package of this name is never loaded: its functions are built-ins here.
constexpr const char* kDroppedPackage = "ZarnicGames";

constexpr int32_t kKindLibrary = 0;

std::vector<CExtensionPackage*> g_packages;

// One defined function. Sorted by id; ids come from the data file, so the
// table holds only the ids in use rather than one entry per possible id.
struct DefinedFunction {
    int32_t id;
    CExtensionFunction* function;
    int32_t definedIndex;  // in the external function table, -1 when the definition failed
    int32_t kind;
};
std::vector<DefinedFunction> g_defined;

bool g_startFunctionsRan = false;

bool IsDropped(const CExtensionPackage* package) {
    const char* name = package->GetName();
    return name && std::strcmp(name, kDroppedPackage) == 0;
}

const DefinedFunction* FindDefined(int32_t id) {
    auto at = std::lower_bound(g_defined.begin(), g_defined.end(), id,
                               [](const DefinedFunction& d, int32_t key) { return d.id < key; });
    return at != g_defined.end() && at->id == id ? &*at : nullptr;
}

int32_t LookupByName(const char* name) { return Extension_FindFunction(name); }

bool Dispatch(int32_t id, int argc, ScriptValue* args, ScriptValue& result) {
    return Extension_CallFunction(id, argc, args, result);
}

// ---------------------------------------------------------------------------
// Reading

bool ReadFunction(DataReader& file, uint64_t at, CExtensionFunction* function, CExtensionPackage* package) {
    function->SetName(file.StringRef(at, "extension function name"));
    const int32_t id = file.I32(at + 4, "extension function id");
    function->SetKind(file.I32(at + 8, "extension function call type"));
    function->SetReturnType(file.I32(at + 12, "extension function return type"));
    function->SetExternalName(file.StringRef(at + 16, "extension function external name"));
    const int32_t argCount = file.I32(at + 20, "extension function argument count");
    if (file.Failed()) return false;
    if (id < 0) {
        const char* name = function->GetName();
        return file.Fail("extension function %s has a negative id (%d)", name ? name : "", id);
    }
    function->SetId(id);
    function->SetArgCount(argCount);
    function->SetPackage(package);
    if (argCount > 0) {
        // Every stated type must lie in the file; only the first 16 are kept.
        if (!file.CheckArray(at + 24, static_cast<uint64_t>(argCount), 4, "extension function argument types"))
            return false;
        const int32_t kept = std::min(argCount, kExtensionMaxArguments);
        for (int32_t i = 0; i < kept; ++i) function->SetArgType(i, file.I32(at + 24 + 4 * uint64_t(i)));
    }
    return !file.Failed();
}

bool ReadFile(DataReader& file, uint64_t at, CExtensionFile* record, CExtensionPackage* package) {
    record->SetFileName(file.StringRef(at, "extension file name"));
    record->SetFinalFunction(file.StringRef(at + 4, "extension finalisation function"));
    record->SetInitFunction(file.StringRef(at + 8, "extension initialisation function"));
    record->SetKind(file.I32(at + 12, "extension file kind"));
    uint32_t count = 0;
    if (file.Failed() || !file.List(at + 16, &count, "extension function list")) return false;
    record->SetFunctionCount(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = file.ListEntry(at + 16, i);
        if (entry == 0) continue;  // an absent record keeps its defaults
        if (!ReadFunction(file, entry, record->GetFunction(static_cast<int32_t>(i)), package)) return false;
    }
    return true;
}

bool ReadPackage(DataReader& file, uint64_t at, CExtensionPackage* package) {
    package->SetName(file.StringRef(at, "extension package name"));
    package->SetSecondName(file.StringRef(at + 4, "extension package text"));
    package->SetThirdName(file.StringRef(at + 8, "extension package text"));
    uint32_t count = 0;
    if (file.Failed() || !file.List(at + 12, &count, "extension file list")) return false;
    package->SetFileCount(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = file.ListEntry(at + 12, i);
        if (entry == 0) continue;
        if (!ReadFile(file, entry, package->GetFile(static_cast<int32_t>(i)), package)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Start and end functions

bool RunFileFunctions(bool start) {
    for (CExtensionPackage* package : g_packages) {
        for (int32_t f = 0; f < package->GetFileCount(); ++f) {
            const CExtensionFile* file = package->GetFile(f);
            const char* name = start ? file->GetInitFunction() : file->GetFinalFunction();
            if (!name || !*name) continue;

            const int32_t script = Script_FindIndex(name);
            if (script >= 0) {
                CInstance* dummy = new CInstance(0.0f, 0.0f, 0, -1, false);
                ScriptValue result;
                result.InitUnset();
                const bool ran = Script_Run(script, dummy, dummy, 0, nullptr, &result);
                result.Free();
                delete dummy;
                if (!ran) {
                    g_ExitCode = 1;  // the game could not start or end as it should
                    Error_ShowMessage(Script_ErrorText(), true);
                    return false;
                }
                continue;
            }

            const CExtensionFunction* function = package->Find(name);
            if (!function) {
                char text[512];
                std::snprintf(text, sizeof text,
                              start ? "Could not locate initialization function %s"
                                    : "Could not locate finalization function %s",
                              name);
                g_ExitCode = 1;
                Error_ShowMessage(text, true);
                return false;
            }
            ScriptValue result;
            result.InitUnset();
            Extension_CallFunction(function->GetId(), 0, nullptr, result);
            result.Free();
        }
    }
    return true;
}

}  // namespace

void Extension_RegisterChunk() {
    DataFile_RegisterChunk("EXTN", Extension_ReadChunk, Extension_FreeAll);
    Function_SetExtensionLookup(LookupByName);
    Calls_SetExtensionDispatch(Dispatch);
}

bool Extension_ReadChunk(DataChunk& chunk) {
    Extension_FreeAll();
    if (chunk.length == 0) return true;  // no packages
    DataReader& file = chunk.file;
    uint32_t count = 0;
    if (!chunk.data.List(chunk.offset, &count, "extension package list")) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = chunk.data.ListEntry(chunk.offset, i);
        if (entry == 0) continue;  // an absent package
        CExtensionPackage* package = new CExtensionPackage();
        g_packages.push_back(package);
        if (!ReadPackage(file, entry, package)) {
            Extension_FreeAll();
            return false;
        }
    }
    return true;
}

void Extension_FreeAll() {
    for (CExtensionPackage* package : g_packages) delete package;
    g_packages.clear();
    g_defined.clear();
    g_startFunctionsRan = false;
}

bool Extension_Load() {
    for (auto it = g_packages.begin(); it != g_packages.end();) {
        if (IsDropped(*it)) {
            delete *it;
            it = g_packages.erase(it);
        } else {
            ++it;
        }
    }

    g_defined.clear();
    for (CExtensionPackage* package : g_packages) {
        for (int32_t f = 0; f < package->GetFileCount(); ++f) {
            const CExtensionFile* file = package->GetFile(f);
            for (int32_t i = 0; i < file->GetFunctionCount(); ++i) {
                CExtensionFunction* function = file->GetFunction(i);
                // An absent record (offset 0) was never read: nothing can name it.
                if (!function->GetName()) continue;
                bool kinds[kExtensionMaxArguments];
                for (int32_t k = 0; k < kExtensionMaxArguments; ++k)
                    kinds[k] = function->GetArgType(k) == kExtensionTypeString;
                const char* library = file->GetFileName();
                const char* external = function->GetExternalName();
                const int32_t index =
                    DLL_Define(library ? library : "", external ? external : "", function->GetKind(),
                               function->GetArgCount(), kinds, function->GetReturnType() == kExtensionTypeString);
                g_defined.push_back({function->GetId(), function, index, kKindLibrary});
            }
        }
    }
    // By id; a later function with an id already used takes its place.
    std::stable_sort(g_defined.begin(), g_defined.end(),
                     [](const DefinedFunction& a, const DefinedFunction& b) { return a.id < b.id; });
    std::vector<DefinedFunction> unique;
    unique.reserve(g_defined.size());
    for (const DefinedFunction& d : g_defined) {
        if (!unique.empty() && unique.back().id == d.id)
            unique.back() = d;
        else
            unique.push_back(d);
    }
    g_defined.swap(unique);
    return true;
}

bool Extension_RunInitFunctions() {
    g_startFunctionsRan = true;
    return RunFileFunctions(true);
}

bool Extension_RunFinalFunctions() {
    if (!g_startFunctionsRan) return true;  // this game never started
    g_startFunctionsRan = false;
    return RunFileFunctions(false);
}

int32_t Extension_FindFunction(const char* name) {
    if (!name) return -1;
    for (const CExtensionPackage* package : g_packages) {
        if (IsDropped(package)) continue;  // not loaded, also before Extension_Load drops it
        if (const CExtensionFunction* function = package->Find(name)) return function->GetId();
    }
    return -1;
}

bool Extension_CallFunction(int32_t id, int argc, ScriptValue* args, ScriptValue& result) {
    const DefinedFunction* d = FindDefined(id);
    if (!d || d->kind != kKindLibrary) return false;
    DLL_Call(d->definedIndex, argc, args, result);
    return true;
}

int32_t Extension_PackageCount() { return static_cast<int32_t>(g_packages.size()); }

CExtensionPackage* Extension_GetPackage(int32_t index) {
    return index >= 0 && index < Extension_PackageCount() ? g_packages[static_cast<size_t>(index)] : nullptr;
}

int32_t Extension_DefinedIndex(int32_t id) {
    const DefinedFunction* d = FindDefined(id);
    return d ? d->definedIndex : -1;
}
