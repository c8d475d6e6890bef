// Call-result objects, callback registration, posted Steam answers, the
// interface record's acquisition and the subsystem set start-up runs.
#include "engine/steam/SteamCallbacks.h"

#include <cstdio>

#include "engine/io/LoadSavePaths.h"
#include "engine/steam/Steam.h"
#include "engine/steam/SteamServices.h"
#include "engine/system/AsyncEvents.h"

namespace {

// Head of the list of non-persistent call results, newest first. The head has a null m_prev, which
// is how the destructor knows to move this pointer.
SteamCallResultBase* g_waiting = nullptr;
int32_t g_waitingCount = 0;

// The cast from void* is unchecked, so T must be the interface type stored in that field. Null
// comes back when there is no record, no loaded library, or the field was not obtained.
template <class T>
T* Interface(void* SteamInterfaces::*field) {
    // The record outlives the library: only a loaded library's pointers count.
    SteamInterfaces* record = Steam_Interfaces();
    return record && Steam_Api() ? static_cast<T*>(record->*field) : nullptr;
}

// The record's fields in the order they are asked for, with their versions.
struct InterfaceRow {
    void* SteamInterfaces::*field;
    const char* version;
    // True for an interface that is asked for with the pipe alone; user 0 is then passed instead
    // of the real one.
    bool pipeOnly;
};
const InterfaceRow kInterfaceRows[] = {
    {&SteamInterfaces::user, "SteamUser018", false},
    {&SteamInterfaces::friends, "SteamFriends015", false},
    {&SteamInterfaces::utils, "SteamUtils007", true},
    {&SteamInterfaces::matchmaking, "SteamMatchMaking009", false},
    {&SteamInterfaces::matchmakingServers, "SteamMatchMakingServers002", false},
    {&SteamInterfaces::userStats, "STEAMUSERSTATS_INTERFACE_VERSION011", false},
    {&SteamInterfaces::apps, "STEAMAPPS_INTERFACE_VERSION007", false},
    {&SteamInterfaces::networking, "SteamNetworking005", false},
    {&SteamInterfaces::remoteStorage, "STEAMREMOTESTORAGE_INTERFACE_VERSION013", false},
    {&SteamInterfaces::screenshots, "STEAMSCREENSHOTS_INTERFACE_VERSION002", false},
    {&SteamInterfaces::http, "STEAMHTTP_INTERFACE_VERSION002", false},
    {&SteamInterfaces::unifiedMessages, "STEAMUNIFIEDMESSAGES_INTERFACE_VERSION001", false},
    {&SteamInterfaces::controller, "SteamController003", false},
    {&SteamInterfaces::ugc, "STEAMUGC_INTERFACE_VERSION007", false},
    {&SteamInterfaces::appList, "STEAMAPPLIST_INTERFACE_VERSION001", false},
    {&SteamInterfaces::music, "STEAMMUSIC_INTERFACE_VERSION001", false},
    {&SteamInterfaces::musicRemote, "STEAMMUSICREMOTE_INTERFACE_VERSION001", false},
    {&SteamInterfaces::htmlSurface, "STEAMHTMLSURFACE_INTERFACE_VERSION_003", false},
    {&SteamInterfaces::inventory, "STEAMINVENTORY_INTERFACE_V001", false},
    {&SteamInterfaces::video, "STEAMVIDEO_INTERFACE_V001", false},
};

// Fills the record row by row and fails at the first interface the client lacks. If the ugc row
// finds nothing, the 13 fields before it are set, it and the 6 after it are left as they were, and
// the result is false.
bool AcquireInterfaces(SteamInterfaces* record, void* client, int32_t user, int32_t pipe) {
    ISteamClient* steam = static_cast<ISteamClient*>(client);
    for (const InterfaceRow& row : kInterfaceRows) {
        void* found = steam->GetInterface(row.pipeOnly ? 0 : user, pipe, row.version);
        if (!found) return false;  // the walk stops; the rest stay null
        record->*row.field = found;
    }
    return true;
}

void InstallWarningHook(void* client, void (*hook)(int32_t, const char*)) {
    static_cast<ISteamClient*>(client)->SetWarningMessageHook(hook);
}

// The list is shared by all non-persistent call results, not just the UGC ones, so this also frees
// those that other subsystems left waiting.
void UgcShutdownAndFreeWaiting() {
    Steam_UGC_Shutdown();
    Steam_FreeWaitingCallResults();
}

}  // namespace

// A persistent object stays out of the list and the count, so its owner has to delete it.
SteamCallResultBase::SteamCallResultBase(int32_t id, bool persistent) : m_persistent(persistent) {
    callbackId = id;
    if (m_persistent) return;
    m_next = g_waiting;
    if (g_waiting) g_waiting->m_prev = this;
    g_waiting = this;
    ++g_waitingCount;
}

SteamCallResultBase::~SteamCallResultBase() {
    // Comes first, while m_call still holds the handle that unregistering needs.
    Disarm();
    if (m_persistent) return;
    if (m_prev) m_prev->m_next = m_next;
    else g_waiting = m_next;
    if (m_next) m_next->m_prev = m_prev;
    --g_waitingCount;
}

// Waits for one call at a time: arming again drops the earlier one. With handle 0 or no library
// the object is not registered, and a listed one then stays until it is deleted.
void SteamCallResultBase::Arm(SteamAPICall_t call) {
    Disarm();
    m_call = call;
    const SteamApi* api = Steam_Api();
    if (call == 0 || !api) return;
    // The library takes a void*, so the cast fixes which base address it receives. Disarm uses the
    // same cast to hand back the same pointer.
    api->registerCallResult(static_cast<CCallbackBase*>(this), call);
    registered = true;
}

void SteamCallResultBase::Disarm() {
    if (registered) {
        if (const SteamApi* api = Steam_Api()) api->unregisterCallResult(static_cast<CCallbackBase*>(this), m_call);
    }
    registered = false;
    m_call = 0;
}

void SteamCallResultBase::Run(void* param, bool ioFailure, SteamAPICall_t call) {
    // The test for 0 matters because an unarmed object holds 0, which would match a call of 0.
    if (call != m_call || m_call == 0) return;  // not the call this object waits for
    Answer(param, ioFailure);
    // If call 7 is answered and the handler arms 9, m_call is 9 and the object lives on. If it
    // arms 0, m_call is 0 and the object ends below. The handler must not delete the object
    // itself, since m_call is read here.
    if (m_call != 0 && m_call != call) return;  // re-armed for a new call
    if (m_persistent) {
        Disarm();
        return;
    }
    // Requires an object made with new. The destructor unregisters and unlinks it, and no member
    // may be touched afterwards.
    delete this;
}

// Each delete unlinks the head in the destructor, which moves g_waiting on and ends the loop.
void Steam_FreeWaitingCallResults() {
    while (g_waiting) delete g_waiting;
}

int32_t Steam_WaitingCallResults() { return g_waitingCount; }

// Without a library only the id is stored and registered stays false. Nothing here tries again
// later, so callback objects should be built once the library is loaded.
void Steam_RegisterCallback(CCallbackBase* callback, int32_t id) {
    callback->callbackId = id;
    const SteamApi* api = Steam_Api();
    if (!api) return;
    api->registerCallback(callback, id);
    callback->registered = true;
}

// Does nothing for a callback that was not registered, so a repeated call is harmless.
void Steam_UnregisterCallback(CCallbackBase* callback) {
    if (!callback->registered) return;
    if (const SteamApi* api = Steam_Api()) api->unregisterCallback(callback);
    callback->registered = false;
}

int32_t Steam_TakeRequestId() { return Async_TakeRequestId(); }
void Steam_PostMap(int32_t map) { Async_PostMapEvent(map, kSteamAsyncEvent); }

uint32_t Steam_UtilsAppId() {
    ISteamUtils* utils = Steam_Utils();
    return utils ? utils->GetAppID() : 0;
}

// With app id 1000, game id 1000 matches, but 4294968296 (2^32 + 1000) does not: the cast alone
// would cut it to 1000, so the high half is tested first.
bool Steam_IsOurGame(uint64_t gameId) {
    return (gameId >> 32) == 0 && static_cast<uint32_t>(gameId) == Steam_UtilsAppId();
}
bool Steam_IsOurApp(uint32_t appId) { return appId == Steam_UtilsAppId(); }

ISteamUser* Steam_User() { return Interface<ISteamUser>(&SteamInterfaces::user); }
ISteamFriends* Steam_Friends() { return Interface<ISteamFriends>(&SteamInterfaces::friends); }
ISteamUtils* Steam_Utils() { return Interface<ISteamUtils>(&SteamInterfaces::utils); }
ISteamUserStats* Steam_UserStats() { return Interface<ISteamUserStats>(&SteamInterfaces::userStats); }
ISteamApps* Steam_Apps() { return Interface<ISteamApps>(&SteamInterfaces::apps); }
ISteamRemoteStorage* Steam_RemoteStorage() {
    return Interface<ISteamRemoteStorage>(&SteamInterfaces::remoteStorage);
}
ISteamScreenshots* Steam_Screenshots() { return Interface<ISteamScreenshots>(&SteamInterfaces::screenshots); }
ISteamUGC* Steam_UGC() { return Interface<ISteamUGC>(&SteamInterfaces::ugc); }

bool Steam_LoggedOn() {
    ISteamUser* user = Steam_User();
    return user && user->BLoggedOn();
}

// strnlen stops at fieldSize, so a field without a terminator is not read past its end. With
// outSize 4 and a 6-byte field "abcdef", n drops from 6 to 3 and out holds "abc".
void Steam_CopyField(char* out, size_t outSize, const char* field, size_t fieldSize) {
    if (outSize == 0) return;
    size_t n = field ? strnlen(field, fieldSize) : 0;
    if (n > outSize - 1) n = outSize - 1;
    if (n) std::memcpy(out, field, n);
    out[n] = '\0';
}

void Steam_CopyText(char* out, size_t outSize, const char* text) {
    if (outSize == 0) return;
    // The text is passed as an argument and not as the format, so a percent sign in it is copied
    // as it stands.
    std::snprintf(out, outSize, "%s", Steam_Text(text));
}

bool Steam_ResolveLocalFile(char* path, size_t size, const char* name) {
    if (size > 0) path[0] = '\0';
    if (!LoadSave_SaveFileExists(name) && !LoadSave_BundleFileExists(name)) return false;
    LoadSave_ResolveReadPath(path, size, name);
    return path[0] != '\0';
}

// Hooks start out null, so one that is not set here is skipped. Install the set before Steam_Init,
// which runs it.
void Steam_InstallSubsystems() {
    SteamSubsystemHooks hooks;
    hooks.acquire = AcquireInterfaces;
    hooks.installWarningHook = InstallWarningHook;
    hooks.userStatsInit = Steam_UserStats_Init;
    hooks.remoteStorageInit = Steam_RemoteStorage_Init;
    hooks.screenshotsInit = Steam_Screenshots_Init;
    hooks.friendsInit = Steam_Friends_Init;
    hooks.ugcInit = Steam_UGC_Init;
    hooks.userStatsShutdown = Steam_UserStats_Shutdown;
    hooks.remoteStorageShutdown = Steam_RemoteStorage_Shutdown;
    hooks.screenshotsShutdown = Steam_Screenshots_Shutdown;
    hooks.friendsShutdown = Steam_Friends_Shutdown;
    hooks.ugcShutdown = UgcShutdownAndFreeWaiting;
    hooks.statsReady = Steam_StatsReceived;
    hooks.storeStats = Steam_StoreStats;
    hooks.process = Steam_Friends_Process;
    Steam_SetSubsystemHooks(hooks);
}
