// Steam start-up, the per-frame Steam step and shut-down, and the steam_*
// built-ins. The client library is optional: without it (no library is
// installed with the engine) the game runs on and every steam_* built-in
// answers its "not initialised" value.
#pragma once

#include <cstddef>
#include <cstdint>

class IDynamicLibraries;

// Start-up, run by the Steam registrar before it adds the built-ins; the
// outcome is Steam_Initialised(). Takes the app id from the game header.
void Steam_Init();
bool Steam_Initialised();
// True once a start-up saw a non-zero app id.
bool Steam_Wanted();
// The per-frame Steam step (after the network poll).
void Steam_Process();
// Shut-down, once at exit; its lines go to the normal console.
void Steam_Shutdown();

// The app id start-up uses: the header's, unless a test set one (0 = none set).
void Steam_SetAppIdOverride(int32_t appId);
// The id file goes beside the executable; tests running side by side give
// each run a folder of its own (null or "": beside the executable again).
void Steam_SetIdFileFolder(const char* folder);
// The id file's full path.
void Steam_IdFilePath(char* out, size_t size);
// The id in use after start-up (the absolute value of the header's id).
int32_t Steam_AppId();

// Where the client library comes from: a back-end and a full path. Nothing is
// set in production, so the load fails as a missing library does; tests may
// hand in a library of their own. Null path: none.
void Steam_SetLibrary(IDynamicLibraries* libraries, const char* path);

// The client library's entry points, resolved by name at load.
struct SteamApi {
    bool (*init)();
    bool (*initSafe)();
    void* (*client)();
    void (*runCallbacks)();
    void (*shutdown)();
    int32_t (*getHSteamUser)();
    int32_t (*getHSteamPipe)();
    void (*registerCallback)(void* callback, int32_t id);
    void (*unregisterCallback)(void* callback);
    void (*registerCallResult)(void* callback, uint64_t call);
    void (*unregisterCallResult)(void* callback, uint64_t call);
};
// The resolved entry points while the library is loaded, else null.
const SteamApi* Steam_Api();

// The interface record start-up fills: 20 pointers in this order.
struct SteamInterfaces {
    void* user;
    void* friends;
    void* utils;
    void* matchmaking;
    void* userStats;
    void* apps;
    void* matchmakingServers;
    void* networking;
    void* remoteStorage;
    void* screenshots;
    void* http;
    void* unifiedMessages;
    void* controller;
    void* ugc;
    void* appList;
    void* music;
    void* musicRemote;
    void* htmlSurface;
    void* inventory;
    void* video;
};
// The record, once a start-up got that far (kept until exit), else null.
SteamInterfaces* Steam_Interfaces();

// The Steam subsystems plug in here: interface acquisition over the client,
// the warning hook, and each subsystem's start and stop. Each may be null
// (then nothing is done in its place); storeStats answers whether a store was
// accepted, and is called only while statsReady says stats have arrived and
// a store is pending.
struct SteamSubsystemHooks {
    bool (*acquire)(SteamInterfaces* interfaces, void* client, int32_t user, int32_t pipe) = nullptr;
    void (*installWarningHook)(void* client, void (*hook)(int32_t severity, const char* text)) = nullptr;
    void (*userStatsInit)() = nullptr;
    void (*remoteStorageInit)() = nullptr;
    void (*screenshotsInit)() = nullptr;
    void (*friendsInit)() = nullptr;
    void (*ugcInit)() = nullptr;
    void (*userStatsShutdown)() = nullptr;
    void (*remoteStorageShutdown)() = nullptr;
    void (*screenshotsShutdown)() = nullptr;
    void (*friendsShutdown)() = nullptr;
    void (*ugcShutdown)() = nullptr;
    bool (*statsReady)() = nullptr;
    bool (*storeStats)() = nullptr;
    void (*process)() = nullptr;  // each frame step, after the callbacks ran
};
SteamSubsystemHooks Steam_SetSubsystemHooks(const SteamSubsystemHooks& hooks);  // returns the old set

// A store of the stats is wanted; Steam_Process tries it once per frame
// until one is accepted.
void Steam_SetStorePending(bool pending);
bool Steam_StorePending();

// The warning hook handed to the library: the text goes to the debug console unchanged.
void Steam_WarningHook(int32_t severity, const char* text);

// Forgets every start-up outcome (tests; a process starts Steam at most once).
void Steam_Reset();

// The Steam registrar: Steam_Init first, whatever its outcome, then the 82
// steam_* built-ins in their fixed order.
void Function_Steam_Init();

// The built-in rows in registration order (name, argument count).
struct SteamBuiltinInfo {
    const char* name;
    int32_t argCount;
};
int32_t Steam_BuiltinCount();
SteamBuiltinInfo Steam_BuiltinAt(int32_t index);
