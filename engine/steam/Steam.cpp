// Steam start-up, frame step and shut-down over an optional client library.
#include "engine/steam/Steam.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/code/Console.h"
#include "engine/datafile/GameHeader.h"
#include "engine/io/FileSupport.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/ServiceHookProbe.h"
#include "engine/platform/Timing.h"
#include "engine/system/DllCalls.h"
#include "engine/system/RunnerPaths.h"

namespace {

constexpr const char* kFailLoad = "Error loading steam_api.dll";
constexpr const char* kFailFunctions = "Failed to find steam api functions";
constexpr const char* kFailInitSafe = "Steam must be running to play this game (SteamAPI_InitSafe() failed)";
// The system error codes the load reports: module not found, entry point not found.
constexpr int32_t kErrorModuleNotFound = DLL_ErrorOpenFailed;
constexpr int32_t kErrorProcNotFound = 127;
constexpr int64_t kShutdownSleepMicroseconds = 1000000;

bool g_initialised = false;
bool g_wanted = false;
// Latched by a failed start; Steam_Init then refuses to try again until Steam_Reset clears it.
bool g_failed = false;
// Points at one of the fixed texts above, so it is never freed.
const char* g_failure = nullptr;
int32_t g_appIdOverride = 0;
char g_idFileFolder[1024] = "";  // empty: beside the executable
int32_t g_appId = 0;
bool g_storePending = false;

IDynamicLibraries* g_libraries = nullptr;
char g_libraryPath[4096] = "";
void* g_handle = nullptr;
SteamApi g_api{};
bool g_apiReady = false;

SteamInterfaces g_interfaceRecord{};
// Null until SteamInitWork points it at the record above.
SteamInterfaces* g_interfaces = nullptr;
SteamSubsystemHooks g_hooks;

// Clears the function table along with the handle, so no pointer into the closed library remains
// and Steam_Api gives null. With nothing loaded, the close is skipped and the call is harmless to
// repeat.
void Unload() {
    if (g_handle && g_libraries) g_libraries->Close(g_handle);
    g_handle = nullptr;
    g_api = SteamApi{};
    g_apiReady = false;
}

template <typename Fn>
bool Resolve(const char* name, Fn& slot) {
    void* entry = g_libraries->Symbol(g_handle, name);
    if (!entry) {
        DebugConsole_Output("ERROR: Failed to find function %s error %d\n", name, kErrorProcNotFound);
        slot = nullptr;
        return false;
    }
    slot = reinterpret_cast<Fn>(entry);
    return true;
}

// Loads the library and resolves every entry point; each missing one is
// named, and any missing fails the load (the caller unloads).
bool LoadSteamLib() {
    // No library object or an empty path leaves the handle null and is reported like a failed
    // open.
    if (g_libraries && g_libraryPath[0]) g_handle = g_libraries->Open(g_libraryPath);
    if (!g_handle) {
        DebugConsole_Output("ERROR: Failed to load steam_api.dll error %d\n", kErrorModuleNotFound);
        g_failure = kFailLoad;
        return false;
    }
    bool ok = true;
    // &= evaluates every call, where && would stop at the first missing name and leave the rest
    // out of the log.
    ok &= Resolve("SteamAPI_Init", g_api.init);
    ok &= Resolve("SteamAPI_InitSafe", g_api.initSafe);
    ok &= Resolve("SteamClient", g_api.client);
    ok &= Resolve("SteamAPI_RunCallbacks", g_api.runCallbacks);
    ok &= Resolve("SteamAPI_Shutdown", g_api.shutdown);
    ok &= Resolve("SteamAPI_GetHSteamUser", g_api.getHSteamUser);
    ok &= Resolve("SteamAPI_GetHSteamPipe", g_api.getHSteamPipe);
    ok &= Resolve("SteamAPI_RegisterCallback", g_api.registerCallback);
    ok &= Resolve("SteamAPI_UnregisterCallback", g_api.unregisterCallback);
    ok &= Resolve("SteamAPI_RegisterCallResult", g_api.registerCallResult);
    ok &= Resolve("SteamAPI_UnregisterCallResult", g_api.unregisterCallResult);
    if (!ok) {
        g_failure = kFailFunctions;
        return false;
    }
    // Set only once all entries are resolved, so a caller that gets the table from Steam_Api need
    // not test single entries.
    g_apiReady = true;
    return true;
}

bool AcquireInterfaces() {
    void* client = g_api.client();
    if (!client) return false;
    // Without an acquire hook the record stays as SteamInitWork left it, and start-up still goes
    // on.
    if (!g_hooks.acquire) return false;
    return g_hooks.acquire(g_interfaces, client, g_api.getHSteamUser(), g_api.getHSteamPipe());
}

void Announced(const char* line, void (*step)()) {
    // The line is logged before the step and also when the hook is null, so it does not prove that
    // anything ran.
    DebugConsole_Output("%s", line);
    if (step) step();
}

bool SteamInitWork() {
    DebugConsole_Output("Steam - SteamAPI_InitSafe\n");
    // Comes before any other Steam call: the client and its interfaces exist only after a
    // successful init.
    if (!g_api.initSafe()) {
        DebugConsole_Output("SteamAPI_InitSafe() failed\n");
        g_failure = kFailInitSafe;
        return false;
    }
    if (!g_interfaces) {
        g_interfaceRecord = SteamInterfaces{};
        g_interfaces = &g_interfaceRecord;
    }
    AcquireInterfaces();  // a partial record is allowed: the subsystems test what they need
    DebugConsole_Output("Steam - SteamClient()->SetWarningMessageHook()\n");
    if (g_hooks.installWarningHook) {
        if (void* client = g_api.client()) g_hooks.installWarningHook(client, Steam_WarningHook);
    }
    Announced("Steam - Steam_UserStats_Init()\n", g_hooks.userStatsInit);
    Announced("Steam - Steam_RemoteStorage_Init()\n", g_hooks.remoteStorageInit);
    Announced("Steam - Steam_Screenshots_Init()\n", g_hooks.screenshotsInit);
    Announced("Steam - Steam_Friends_Init()\n", g_hooks.friendsInit);
    Announced("Steam - Steam_UGC_Init()\n", g_hooks.ugcInit);
    // Set last, so Steam_Initialised stays false while the subsystem hooks run.
    g_initialised = true;
    DebugConsole_Output("g_bSteamInitialised being set to true\n");
    return true;
}

}  // namespace

void Steam_Init() {
    // A failed start ends up here too and gets the same message.
    if (g_initialised || g_failed) {
        DebugConsole_Output("Steam already initialised\n");
        return;
    }
    // An override of 0 counts as unset, and the game header's id is used. If that is also 0, the
    // function leaves without marking Steam as wanted.
    int32_t id = g_appIdOverride ? g_appIdOverride : GameHeader_Get().steamAppId;
    if (id == 0) return;

    char path[1100];
    Steam_IdFilePath(path, sizeof path);
    DebugConsole_Output("steamfile:%s\n", path);
    g_wanted = true;

    if (id < 0) {
        // The magnitude; the lowest id has none in 32 bits and stays as it is.
        id = static_cast<int32_t>(0u - static_cast<uint32_t>(id));
        DebugConsole_Output("Steam being initialised with appId %d\n", id);
    } else if (FILE* f = std::fopen(path, "wb")) {
        // Written before the library starts, because Steam reads steam_appid.txt during its init.
        // If the file cannot be opened, that is only logged and start-up continues.
        std::fprintf(f, "%d", id);
        std::fclose(f);
    } else {
        DebugConsole_Output("Failed to open %s\n", path);
    }
    g_appId = id;

    DebugConsole_Output("Steam_Init\n");
    if (!LoadSteamLib()) {
        DebugConsole_Output("Failed LoadSteamLib() call: %s\n", g_failure);
    } else {
        const bool ok = SteamInitWork();
        DebugConsole_Output("Steam_Init\n");
        if (ok) {
            DebugConsole_Output("LoadSteamLib and _steamInit both ok\n");
            return;
        }
    }
    // Reached when either the library load or the init fails. g_wanted stays true, so callers can
    // tell a failed start from a game that has no app id.
    g_failed = true;
    if (g_failure) {
        DebugConsole_Output("SteamInit failed: %s\n", g_failure);
    } else {
        DebugConsole_Output("SteamInit failed with no msg\n");
    }
    Unload();
}

bool Steam_Initialised() { return g_initialised; }
bool Steam_Wanted() { return g_wanted; }

void Steam_Process() {
    ServiceHooks_Report("Steam_Process");
    if (!g_initialised) return;
    // Callbacks run first, so whatever they deliver this frame is visible to the process hook and
    // the stats check.
    g_api.runCallbacks();
    if (g_hooks.process) g_hooks.process();
    // A pending store waits until the stats are ready. Without a statsReady hook it simply stays
    // pending.
    if (g_storePending && g_hooks.statsReady && g_hooks.statsReady()) {
        DebugConsole_Output("StoreStats called\n");
        const bool accepted = g_hooks.storeStats && g_hooks.storeStats();
        g_storePending = !accepted;  // a refused store is tried again next frame
    }
}

void Steam_Shutdown() {
    ServiceHooks_Report("Steam_Shutdown");
    tagIConsole* out = Console_Output();
    if (!g_initialised) {
        out->Output("Not shutting down steam as it is not initialised\n");
        return;
    }
    out->Output("Steam_Shutdown1\n");
    // The subsystems stop before g_api.shutdown, while Steam calls still work. They go in the
    // order they were started, not in reverse.
    if (g_hooks.userStatsShutdown) g_hooks.userStatsShutdown();
    out->Output("Steam_Shutdown2\n");
    if (g_hooks.remoteStorageShutdown) g_hooks.remoteStorageShutdown();
    out->Output("Steam_Shutdown3\n");
    if (g_hooks.screenshotsShutdown) g_hooks.screenshotsShutdown();
    out->Output("Steam_Shutdown4\n");
    if (g_hooks.friendsShutdown) g_hooks.friendsShutdown();
    out->Output("Steam_Shutdown5\n");
    if (g_hooks.ugcShutdown) g_hooks.ugcShutdown();
    out->Output("Steam_Shutdown6\n");
    g_api.shutdown();
    out->Output("Steam_Shutdown7\n");
    g_initialised = false;
    out->Output("Steam_Shutdown8\n");
    // Has to follow the last g_api call, since it empties the table. g_failed is not set here, so
    // Steam_Init may start again later.
    Unload();
    out->Output("Steam_Shutdown9\n");
    // Blocks the calling thread for one second.
    Timing_SleepImpl(kShutdownSleepMicroseconds);
}

void Steam_SetAppIdOverride(int32_t appId) { g_appIdOverride = appId; }

void Steam_SetIdFileFolder(const char* folder) {
    // Null and an empty string both go back to the executable's folder. A path longer than 1023
    // characters is cut.
    std::snprintf(g_idFileFolder, sizeof g_idFileFolder, "%s", folder ? folder : "");
}

void Steam_IdFilePath(char* out, size_t size) {
    if (g_idFileFolder[0]) {
        std::snprintf(out, size, "%s/steam_appid.txt", g_idFileFolder);
        return;
    }
    char* folder = File_GetPath(GetExecutablePath());
    std::snprintf(out, size, "%s/steam_appid.txt", folder);
    // The path from File_GetPath is a memory-manager block that this function must release.
    MM_FREE(folder);
}
int32_t Steam_AppId() { return g_appId; }

void Steam_SetLibrary(IDynamicLibraries* libraries, const char* path) {
    // Only the pointer is kept, so the object must outlive its use here, up to the last Unload.
    // The path is copied, and both are next read by Steam_Init.
    g_libraries = libraries;
    std::snprintf(g_libraryPath, sizeof g_libraryPath, "%s", path ? path : "");
}

const SteamApi* Steam_Api() { return g_apiReady ? &g_api : nullptr; }
SteamInterfaces* Steam_Interfaces() { return g_interfaces; }

SteamSubsystemHooks Steam_SetSubsystemHooks(const SteamSubsystemHooks& hooks) {
    // Hands back the previous hooks, so a caller can put them back afterwards.
    return std::exchange(g_hooks, hooks);
}

void Steam_SetStorePending(bool pending) { g_storePending = pending; }
bool Steam_StorePending() { return g_storePending; }

void Steam_WarningHook(int32_t, const char* text) { DebugConsole_Output("%s", text ? text : ""); }

// Closes the library without running the shutdown hooks or g_api.shutdown. The library object, its
// path, the id file folder and the hooks are kept, so Steam_Init can be called again with the same
// setup.
void Steam_Reset() {
    Unload();
    g_initialised = false;
    g_wanted = false;
    g_failed = false;
    g_failure = nullptr;
    g_appIdOverride = 0;
    g_appId = 0;
    g_storePending = false;
    g_interfaces = nullptr;
}
