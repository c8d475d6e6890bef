// The small Steam services: screenshots the game takes itself and hands to
// Steam, the overlay, the player's and other players' names, ids, the app id
// and languages.
#include <cstdio>
#include <cstring>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsMap.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/steam/Steam.h"
#include "engine/steam/SteamCallbacks.h"
#include "engine/steam/SteamServices.h"

namespace {

constexpr size_t kPathBytes = 1024;
// The position in this table is the number scripts pass to F_SteamActivateOverlay: 0 opens
// "Friends", 5 opens "Achievements". Reordering the names would change what existing scripts open.
const char* const kOverlayDialogs[] = {"Friends",  "Community",         "Players",
                                       "Settings", "OfficialGameGroup", "Achievements"};
// Must equal the number of strings above, as it is the only upper bound checked before the table
// is indexed.
constexpr int32_t kOverlayDialogCount = 6;

class ScreenshotCallbacks {
public:
    ScreenshotCallbacks() : m_requested(this, &ScreenshotCallbacks::OnRequested) {}
    // Replaced together with delete, so that a block taken from MM_ALLOC goes back through
    // MM_FREE.
    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

    // Set by the callback and cleared when F_SteamIsScreenshotRequested reads it. Several requests
    // between two reads count as one.
    bool requested = false;

private:
    void OnRequested(const ScreenshotRequested_t&) { requested = true; }
    CCallback<ScreenshotCallbacks, ScreenshotRequested_t> m_requested;
};

class CSteamFriendsCallbacks {
public:
    CSteamFriendsCallbacks() : m_overlay(this, &CSteamFriendsCallbacks::OnOverlay) {}
    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

    // Keeps the last state Steam reported, since the overlay's opening and closing arrive as
    // separate events and scripts ask in between.
    bool overlayActive = false;

private:
    void OnOverlay(const GameOverlayActivated_t& c) {
        overlayActive = c.active != 0;
        DebugConsole_Output(overlayActive ? "Steam overlay now active\n" : "Steam overlay now inactive\n");
    }
    CCallback<CSteamFriendsCallbacks, GameOverlayActivated_t> m_overlay;
};

ScreenshotCallbacks* g_screenshots = nullptr;
CSteamFriendsCallbacks* g_friends = nullptr;

// Names asked for that Steam still had to fetch.
struct PendingName {
    // The request id already given to the script; the event must carry the same one so that the
    // script can match them.
    int32_t id;
    uint64_t steamId;
};
PendingName* g_pending = nullptr;
int32_t g_pendingCount = 0;
int32_t g_pendingCapacity = 0;

void PostPersonaName(int32_t id, uint64_t steamId) {
    ISteamFriends* friends = Steam_Friends();
    const char* name = Steam_Text(friends ? friends->GetFriendPersonaName(steamId) : nullptr);
    // Each key takes a number and a text. The id passes a null text because its value is the
    // number; the other two pass 0.0 because theirs is the text.
    const int32_t map = DsMap_CreateFromPairs(3, "id", static_cast<double>(id), static_cast<const char*>(nullptr),
                                              "event_type", 0.0, "user_persona_name", "persona_name", 0.0, name);
    // Added apart from the pairs because those carry numbers as doubles, exact only up to 2^53.
    // Steam ids are larger: 9007199254740993, for one, would turn into 9007199254740992.
    AsyncMap_AddInt64(map, "steamid", static_cast<int64_t>(steamId));
    Steam_PostMap(map);
}

bool AddPending(int32_t id, uint64_t steamId) {
    if (g_pendingCount >= g_pendingCapacity) {
        // Room grows from 0 to 8, then 16, 32 and so on.
        const int32_t capacity = g_pendingCapacity ? g_pendingCapacity * 2 : 8;
        void* grown = MM_REALLOC(g_pending, sizeof(PendingName) * static_cast<size_t>(capacity));
        // The new pointer is checked before g_pending is replaced, so after a failure the list,
        // its count and its capacity still agree.
        if (!grown) return false;
        g_pending = static_cast<PendingName*>(grown);
        g_pendingCapacity = capacity;
    }
    g_pending[g_pendingCount++] = {id, steamId};
    return true;
}

void FreePending() {
    if (g_pending) MM_FREE(g_pending);
    g_pending = nullptr;
    g_pendingCount = g_pendingCapacity = 0;
}

void Truth(ScriptValue& result, bool value) { result.SetReal(value ? 1.0 : 0.0); }

}  // namespace

void Steam_Screenshots_Init() {
    // Removing the old object first makes a repeated init start afresh, with one handler and no
    // request left over. Deleting null does nothing.
    delete g_screenshots;
    g_screenshots = new ScreenshotCallbacks;
    // The game takes its screenshots itself and hands them over.
    if (ISteamScreenshots* screenshots = Steam_Screenshots()) screenshots->HookScreenshots(true);
}

void Steam_Screenshots_Shutdown() {
    delete g_screenshots;
    g_screenshots = nullptr;
}

void Steam_Friends_Init() {
    delete g_friends;
    g_friends = new CSteamFriendsCallbacks;
    // Names still awaited from an earlier run are forgotten, and no event is posted for them.
    FreePending();
}

void Steam_Friends_Shutdown() {
    delete g_friends;
    g_friends = nullptr;
    FreePending();
}

void Steam_Friends_Process() {
    ISteamFriends* friends = Steam_Friends();
    // Leaves the list as it is, so the names can still be asked for at a later step.
    if (!friends) return;
    // Closes the gaps in place: entries still waiting move down to kept, which never passes i, so
    // nothing unread is overwritten. With A, B and C pending and only B known, B is posted and A
    // and C remain, in order.
    int32_t kept = 0;
    for (int32_t i = 0; i < g_pendingCount; ++i) {
        const PendingName pending = g_pending[i];
        if (friends->RequestUserInformation(pending.steamId, true)) g_pending[kept++] = pending;
        else PostPersonaName(pending.id, pending.steamId);
    }
    g_pendingCount = kept;
}

int32_t Steam_PendingPersonaNames() { return g_pendingCount; }

void F_SteamGetPersonaName(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ISteamFriends* friends = Steam_Friends();
    result.SetString(friends ? Steam_Text(friends->GetPersonaName()) : "Unknown");
}

void F_SteamGetUserSteamId(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ISteamUser* user = Steam_User();
    // The cast keeps all 64 bits, which a real would not; 0 stands for having no user interface.
    result.SetInt64(user ? static_cast<int64_t>(user->GetSteamID()) : 0);
}

void F_SteamGetUserAccountId(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ISteamUser* user = Steam_User();
    // The account id is the low 32 bits of the Steam id: 0x0110000100000005 gives 5. Any 32-bit
    // value fits a double exactly, so a real is enough here.
    result.SetReal(user ? static_cast<double>(static_cast<uint32_t>(user->GetSteamID())) : 0.0);
}

void F_SteamIsUserLoggedOn(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Truth(result, Steam_LoggedOn());
}

void F_SteamGetAppId(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(static_cast<double>(Steam_UtilsAppId()));
}

void F_SteamCurrentGameLanguage(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ISteamApps* apps = Steam_Apps();
    result.SetString(apps ? Steam_Text(apps->GetCurrentGameLanguage()) : "");
}

void F_SteamAvailableLanguages(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ISteamApps* apps = Steam_Apps();
    result.SetString(apps ? Steam_Text(apps->GetAvailableGameLanguages()) : "");
}

void F_SteamIsScreenshotRequested(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    const bool requested = g_screenshots && g_screenshots->requested;
    // Cleared on reading, so each request is reported true once and a script that polls every step
    // does not take the same screenshot again.
    if (g_screenshots) g_screenshots->requested = false;
    Truth(result, requested);
}

void F_SteamSendScreenshot(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    const int32_t width = Arg_GetInt32(args, 1);
    const int32_t height = Arg_GetInt32(args, 2);
    // Set before the checks, so both early returns below answer -1.
    result.SetReal(-1.0);
    char path[kPathBytes];
    if (!Steam_ResolveLocalFile(path, sizeof path, name)) {
        DebugConsole_Output("steam_send_screenshot: failed to find file %s\n", name);
        return;
    }
    ISteamScreenshots* screenshots = Steam_Screenshots();
    if (!screenshots) return;
    result.SetReal(static_cast<double>(screenshots->AddScreenshotToLibrary(path, nullptr, width, height)));
}

void F_SteamIsOverlayEnabled(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ISteamUtils* utils = Steam_Utils();
    Truth(result, utils && utils->IsOverlayEnabled());
}

void F_SteamIsOverlayActivated(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    Truth(result, g_friends && g_friends->overlayActive);
}

void F_SteamActivateOverlay(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t index = Arg_GetInt32(args, 0);
    // Checked first so that scripts can tell the cases apart: -1 when Steam is not running, 0 for
    // a bad index such as 6 or a missing interface, 1 when the dialog was asked for.
    if (!Steam_Initialised()) {
        result.SetReal(-1.0);
        return;
    }
    ISteamFriends* friends = Steam_Friends();
    if (!friends || index < 0 || index >= kOverlayDialogCount) {
        result.SetReal(0.0);
        return;
    }
    friends->ActivateGameOverlay(kOverlayDialogs[index]);
    result.SetReal(1.0);
}

void F_SteamActivateOverlayBrowser(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* url = Arg_GetString(args, 0);
    ISteamFriends* friends = Steam_Friends();
    if (friends) friends->ActivateGameOverlayToWebPage(url);
    // True says only that the request was passed on; the overlay call returns nothing, so whether
    // a page opened is not known here.
    Truth(result, friends != nullptr);
}

void F_SteamActivateOverlayStore(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const uint32_t app = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    ISteamFriends* friends = Steam_Friends();
    if (friends) friends->ActivateGameOverlayToStore(app, 0);
    Truth(result, friends != nullptr);
}

void F_SteamActivateOverlayUser(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* dialog = Arg_GetString(args, 0);
    // The script's signed value is turned back into the unsigned id with the same bits, the
    // reverse of F_SteamGetUserSteamId.
    const uint64_t steamId = static_cast<uint64_t>(Arg_GetInt64(args, 1));
    ISteamFriends* friends = Steam_Friends();
    if (friends) friends->ActivateGameOverlayToUser(dialog, steamId);
    Truth(result, friends != nullptr);
}

// A name Steam must fetch first is asked for again at each Steam step and
// answered once known, so every id this returns gets its event.
void F_SteamGetUserPersonaName(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const uint64_t steamId = static_cast<uint64_t>(Arg_GetInt64(args, 0));
    ISteamFriends* friends = Steam_Friends();
    const int32_t id = Steam_TakeRequestId();
    result.SetReal(static_cast<double>(id));
    if (!friends) return;
    // A true answer means the name is still on its way, so the id joins the list that
    // Steam_Friends_Process works through. Otherwise the event is posted now, without waiting for
    // a step.
    if (friends->RequestUserInformation(steamId, true)) AddPending(id, steamId);
    else PostPersonaName(id, steamId);
}
