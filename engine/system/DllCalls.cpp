// The table of external library functions and the thunks that call them.
// Every call shape is a plain C function-pointer type (reals as doubles,
// texts as const char*), generated from the argument kinds, so the compiler
// follows the platform's own calling convention.
#include "engine/system/DllCalls.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/code/ScriptValue.h"
#include "engine/code/ValueConvert.h"
#include "engine/function/DsMap.h"
#include "engine/platform/Fatal.h"
#include "engine/runstate/RunnerSettings.h"
#include "engine/system/AsyncEvents.h"
#include "engine/system/RunnerPaths.h"

namespace {

constexpr int kMaxArgs = 16;
constexpr int kMaxTextArgs = 4;  // strings only in calls of at most this many arguments

using Thunk = void (*)(void* entry, const ScriptValue* args, ScriptValue& result);

struct DllFunction {
    std::string path;      // the library's real path
    void* handle;          // null once the library was freed
    std::string name;
    void* entry;
    bool decorated;
    int32_t argCount;
    bool kinds[kMaxArgs];  // true: a text
    bool returnsString;
    Thunk thunk;
};

IDynamicLibraries* g_libraries = nullptr;
std::vector<DllFunction> g_functions;

// ---------------------------------------------------------------------------
// Argument conversion

inline const char* AsText(const ScriptValue& v) {
    switch (v.Kind()) {
        case kKindPtr:
            return static_cast<const char*>(v.ptr);
        case kKindString: {
            const char* t = v.GetStringText();
            return t ? t : "";  // a string value without a record is the empty text
        }
        default:
            return nullptr;
    }
}

template <bool Text>
using ArgType = std::conditional_t<Text, const char*, double>;

template <bool Text>
inline ArgType<Text> Convert(const ScriptValue& v) {
    if constexpr (Text) return AsText(v);
    else return ScriptValue_NumberOrZero(v);
}

inline void Store(ScriptValue& result, double r) { result.SetReal(r); }
inline void Store(ScriptValue& result, const char* r) { result.SetString(r ? r : ""); }

// One call shape: bit i of Mask set means argument i is a text.
template <bool ReturnsText, unsigned Mask, size_t... I>
void ThunkImpl(void* entry, const ScriptValue* args, ScriptValue& result, std::index_sequence<I...>) {
    using R = std::conditional_t<ReturnsText, const char*, double>;
    using Fn = R (*)(ArgType<((Mask >> I) & 1u) != 0>...);
    const R r = reinterpret_cast<Fn>(entry)(Convert<((Mask >> I) & 1u) != 0>(args[I])...);
    Store(result, r);
}

template <size_t N, bool ReturnsText, unsigned Mask>
void ThunkEntry(void* entry, const ScriptValue* args, ScriptValue& result) {
    ThunkImpl<ReturnsText, Mask>(entry, args, result, std::make_index_sequence<N>{});
}

// Every kind pattern of N arguments (2^N shapes), for one return kind.
template <size_t N, bool ReturnsText, unsigned... M>
constexpr auto MixedTable(std::integer_sequence<unsigned, M...>) {
    return std::array<Thunk, sizeof...(M)>{&ThunkEntry<N, ReturnsText, M>...};
}
template <size_t N, bool ReturnsText>
constexpr auto MixedShapes = MixedTable<N, ReturnsText>(std::make_integer_sequence<unsigned, (1u << N)>{});

// All-real shapes by argument count 0..16, for one return kind.
template <bool ReturnsText, size_t... N>
constexpr auto RealTable(std::index_sequence<N...>) {
    return std::array<Thunk, sizeof...(N)>{&ThunkEntry<N, ReturnsText, 0u>...};
}
template <bool ReturnsText>
constexpr auto RealShapes = RealTable<ReturnsText>(std::make_index_sequence<kMaxArgs + 1>{});

template <bool ReturnsText>
Thunk MixedShape(int n, unsigned mask) {
    switch (n) {
        case 1: return MixedShapes<1, ReturnsText>[mask];
        case 2: return MixedShapes<2, ReturnsText>[mask];
        case 3: return MixedShapes<3, ReturnsText>[mask];
        case 4: return MixedShapes<4, ReturnsText>[mask];
        default: return RealShapes<ReturnsText>[0];
    }
}

// The shape for a definition (argument count already checked).
Thunk ChooseThunk(int n, const bool* kinds, bool returnsString) {
    unsigned mask = 0;
    for (int i = 0; i < n && i < kMaxTextArgs; ++i)
        if (kinds[i]) mask |= 1u << i;
    if (mask == 0) return returnsString ? RealShapes<true>[n] : RealShapes<false>[n];
    return returnsString ? MixedShape<true>(n, mask) : MixedShape<false>(n, mask);
}

// ---------------------------------------------------------------------------
// Library paths

// The real path of the game's folder, or "" when there is none.
std::string GameFolderReal() {
    const char* folder = GetGameDirectory();
    if (!folder || !*folder) return {};
    char* real = ::realpath(folder, nullptr);
    if (!real) return {};
    std::string s(real);
    std::free(real);
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

// Resolves a library name to the real path of a file inside the game's
// folder (a relative name is taken from that folder; symbolic links are
// followed before the check). 0 and the path, or the error code to report.
int32_t ResolveLibrary(const char* library, std::string& out) {
    const std::string root = GameFolderReal();
    if (root.empty()) return DLL_ErrorOutsideGameFolder;
    std::string candidate = library[0] == '/' ? std::string(library) : root + library;
    char* real = ::realpath(candidate.c_str(), nullptr);
    if (!real) return DLL_ErrorOpenFailed;
    out = real;
    std::free(real);
    if (out.size() <= root.size() || out.compare(0, root.size(), root) != 0) return DLL_ErrorOutsideGameFolder;
    return 0;
}

void* LiveHandleFor(const std::string& path) {
    for (const DllFunction& f : g_functions)
        if (f.handle && f.path == path) return f.handle;
    return nullptr;
}

// The "RegisterCallbacks" hand-over: the engine operations a library may call
// from any of its threads (each takes its own locks).
void RegisterCallbacks(void* entry) {
    using PostMapEvent = HttpRequestContext* (*)(int32_t, int32_t);
    using CreateFromPairs = int32_t (*)(int32_t, ...);
    using AddReal = bool (*)(int32_t, const char*, double);
    using AddString = bool (*)(int32_t, const char*, const char*);
    using Register = void (*)(void*, void*, void*, void*);
    const PostMapEvent post = &Async_PostMapEvent;
    const CreateFromPairs create = &DsMap_CreateFromPairs;
    const AddReal addReal = &DsMap_AddReal;
    const AddString addString = &DsMap_AddString;
    reinterpret_cast<Register>(entry)(reinterpret_cast<void*>(post), reinterpret_cast<void*>(create),
                                      reinterpret_cast<void*>(addReal), reinterpret_cast<void*>(addString));
}

}  // namespace

void DLL_SetLibraries(IDynamicLibraries* libraries) { g_libraries = libraries; }
IDynamicLibraries* DLL_GetLibraries() { return g_libraries; }

int32_t DLL_Define(const char* library, const char* function, int32_t callType, int32_t argCount,
                   const bool* stringKinds, bool returnsString) {
    (void)callType;  // the convention follows from how the entry was found
    if (!library || !function || argCount < 0) return -1;
    bool kinds[kMaxArgs] = {};
    bool anyText = false;
    for (int i = 0; stringKinds && i < kMaxArgs; ++i) {
        kinds[i] = i < argCount && stringKinds[i];
        anyText = anyText || kinds[i];
    }
    if (argCount > kMaxArgs) {
        DebugConsole_Output("ERROR :: DLL_Define :: function %s has too many parameters (limit 16) - has %d\n",
                            function, argCount);
        return -1;
    }
    if (argCount > kMaxTextArgs && anyText) {
        DebugConsole_Output(
            "ERROR :: DLL_Define :: function %s has more than 4 parameters and they are not all numbers\n", function);
        return -1;
    }

    std::string path;
    int32_t error = ResolveLibrary(library, path);
    void* handle = nullptr;
    bool opened = false;
    if (error == 0) {
        handle = LiveHandleFor(path);
        if (!handle) {
            handle = g_libraries ? g_libraries->Open(path.c_str()) : nullptr;
            if (!handle) error = DLL_ErrorOpenFailed;
            opened = handle != nullptr;
        }
    }
    if (!handle) {
        DebugConsole_Output("LoadLibraryA failed with error code %d\n", error);
        return -1;
    }

    bool decorated = false;
    void* entry = g_libraries->Symbol(handle, function);
    if (!entry) {
        int bytes = 0;
        for (int i = 0; i < argCount; ++i) bytes += kinds[i] ? 4 : 8;
        char name[512];
        std::snprintf(name, sizeof name, "_%s@%d", function, bytes);
        entry = g_libraries->Symbol(handle, name);
        decorated = entry != nullptr;
    }
    if (!entry) {
        if (opened) g_libraries->Close(handle);  // a failed definition keeps nothing
        return -1;
    }

    if (g_functions.size() == g_functions.capacity()) g_functions.reserve(g_functions.capacity() + 5);
    DllFunction f{};
    f.path = std::move(path);
    f.handle = handle;
    f.name = function;
    f.entry = entry;
    f.decorated = decorated;
    f.argCount = argCount;
    std::memcpy(f.kinds, kinds, sizeof kinds);
    f.returnsString = returnsString;
    f.thunk = ChooseThunk(argCount, kinds, returnsString);
    g_functions.push_back(std::move(f));
    const int32_t id = static_cast<int32_t>(g_functions.size() - 1);
    if (std::strstr(function, "RegisterCallbacks")) RegisterCallbacks(entry);
    return id;
}

void DLL_Call(int32_t id, int argc, ScriptValue* args, ScriptValue& result) {
    result.SetReal(0.0);
    if (id < 0 || static_cast<size_t>(id) >= g_functions.size()) return;
    const DllFunction& f = g_functions[static_cast<size_t>(id)];
    if (argc != f.argCount || !f.handle || Runner_Settings().externalCallsOff) return;
    f.thunk(f.entry, args, result);
}

void DLL_Free(const char* library) {
    if (!library) return;
    std::string path;
    if (ResolveLibrary(library, path) != 0) return;
    void* handle = LiveHandleFor(path);
    if (!handle) return;
    for (DllFunction& f : g_functions)
        if (f.handle == handle && f.path == path) f.handle = nullptr;
    if (g_libraries) g_libraries->Close(handle);
}

void DLL_Reset() {
    // Each live handle is closed once, however many functions share it.
    for (size_t i = 0; i < g_functions.size(); ++i) {
        void* handle = g_functions[i].handle;
        if (!handle) continue;
        for (size_t j = i + 1; j < g_functions.size(); ++j)
            if (g_functions[j].handle == handle && g_functions[j].path == g_functions[i].path)
                g_functions[j].handle = nullptr;
        g_functions[i].handle = nullptr;
        if (g_libraries) g_libraries->Close(handle);
    }
    g_functions.clear();
    g_functions.shrink_to_fit();
}

int32_t DLL_Count() { return static_cast<int32_t>(g_functions.size()); }

bool DLL_IsDecorated(int32_t id) {
    return id >= 0 && static_cast<size_t>(id) < g_functions.size() && g_functions[static_cast<size_t>(id)].decorated;
}
