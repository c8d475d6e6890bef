// Steam stats and achievements: nothing changes until the player's stats
// have arrived; every accepted change marks a store pending, which the frame
// step sends (several changes of one frame go in one store).
#include <cstdio>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/ScriptValue.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/steam/Steam.h"
#include "engine/steam/SteamCallbacks.h"
#include "engine/steam/SteamServices.h"

namespace {

// Connects script built-ins to the Steam user stats interface. Steam_UserStats_Init registers the
// callback object and asks for the player's stats; when a good reply for this game comes in,
// OnReceived raises g_statsReceived, and from then on ReadyStats hands the interface to the
// built-ins. Setters pass Steam's yes or no to Accepted, which answers the script with 1 or 0,
// while getters read from Steam and keep no copy here. Steam_StoreStats sends the changes, and the
// outcome comes back through OnStored as a console line.
constexpr int32_t kResultOk = 1;
constexpr int32_t kResultInvalidParam = 8;

// Set only by a successful OnReceived and cleared by Init and Shutdown, so after a restart the
// built-ins answer 0 until a new reply has come.
bool g_statsReceived = false;

// The CCallback members are bound to this object, register with Steam when constructed and
// unregister when destroyed. Its lifetime is therefore the time in which replies can arrive, and
// it must not be copied or moved.
class UserStatCallbacks {
public:
    UserStatCallbacks()
        : m_received(this, &UserStatCallbacks::OnReceived),
          m_stored(this, &UserStatCallbacks::OnStored),
          m_achievementStored(this, &UserStatCallbacks::OnAchievementStored) {}

    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

private:
    void OnReceived(const UserStatsReceived_t& r) {
        if (!Steam_IsOurGame(r.gameId)) return;
        // A failed reply leaves the flag as it was, so stats received earlier stay usable.
        if (r.result == kResultOk) {
            DebugConsole_Output("Received stats and achievements from Steam\n");
            g_statsReceived = true;
        } else {
            DebugConsole_Output("RequestStats - failed: %d\n", r.result);
        }
    }
    void OnStored(const UserStatsStored_t& r) {
        if (!Steam_IsOurGame(r.gameId)) return;
        if (r.result == kResultOk) DebugConsole_Output("StoreStats - success\n");
        else if (r.result == kResultInvalidParam) DebugConsole_Output("StoreStats - some failed to validate\n");
        else DebugConsole_Output("Error storing stats\n");
    }
    void OnAchievementStored(const UserAchievementStored_t& r) {
        if (!Steam_IsOurGame(r.gameId)) return;
        DebugConsole_Output("achievement store SUCCESS\n");
    }

    CCallback<UserStatCallbacks, UserStatsReceived_t> m_received;
    CCallback<UserStatCallbacks, UserStatsStored_t> m_stored;
    CCallback<UserStatCallbacks, UserAchievementStored_t> m_achievementStored;
};

UserStatCallbacks* g_callbacks = nullptr;

// The interface once stats are here, else null (the built-ins then answer 0).
ISteamUserStats* ReadyStats() { return g_statsReceived ? Steam_UserStats() : nullptr; }

// Only ever raises the pending mark: a refused change after an accepted one in the same frame must
// not cancel the store the first one needs.
void Accepted(ScriptValue& result, bool accepted) {
    if (accepted) Steam_SetStorePending(true);
    result.SetReal(accepted ? 1.0 : 0.0);
}

}  // namespace

void Steam_UserStats_Init() {
    // Deleting the old object first lets Init run again without two objects answering the same
    // replies.
    delete g_callbacks;
    g_callbacks = new UserStatCallbacks;
    Leaderboard_TableCreate();
    g_statsReceived = false;
    Steam_SetStorePending(false);
    // Comes last because the callbacks must be registered and the flag cleared before a reply can
    // arrive. Without an interface the flag simply stays false.
    if (ISteamUserStats* stats = Steam_UserStats()) stats->RequestCurrentStats();
}

void Steam_UserStats_Shutdown() {
    delete g_callbacks;
    g_callbacks = nullptr;
    Leaderboard_TableFree();
    g_statsReceived = false;
}

bool Steam_StatsReceived() { return g_statsReceived; }

// Does not touch the pending mark; that is left to the caller. True means Steam took the request,
// not that the data is stored, which OnStored reports later.
bool Steam_StoreStats() {
    ISteamUserStats* stats = Steam_UserStats();
    return stats && stats->StoreStats();
}

void F_SteamStatsReady(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(g_statsReceived ? 1.0 : 0.0);
}

void F_SteamSetAchievement(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    ISteamUserStats* stats = ReadyStats();
    Accepted(result, stats && stats->SetAchievement(name));
}

void F_SteamClearAchievement(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    ISteamUserStats* stats = ReadyStats();
    Accepted(result, stats && stats->ClearAchievement(name));
}

void F_SteamGetAchievement(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    ISteamUserStats* stats = ReadyStats();
    bool achieved = false;
    // Needs both a successful call and an unlocked achievement, so an unknown name and a locked
    // achievement both give 0.
    result.SetReal(stats && stats->GetAchievement(name, &achieved) && achieved ? 1.0 : 0.0);
}

void F_SteamSetStatInt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    const int32_t value = Arg_GetInt32(args, 1);
    ISteamUserStats* stats = ReadyStats();
    // The int32_t argument picks Steam's integer overload; the float built-in below picks the
    // other one. Steam refuses a value whose type differs from the stat's, and the script then
    // gets 0.
    Accepted(result, stats && stats->SetStat(name, value));
}

void F_SteamSetStatFloat(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    // Script reals are doubles and lose precision here: 16777217 becomes 16777216.
    const float value = static_cast<float>(Arg_GetReal(args, 1));
    ISteamUserStats* stats = ReadyStats();
    Accepted(result, stats && stats->SetStat(name, value));
}

void F_SteamSetStatAvgRate(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    const float count = static_cast<float>(Arg_GetReal(args, 1));
    const double period = Arg_GetReal(args, 2);
    ISteamUserStats* stats = ReadyStats();
    Accepted(result, stats && stats->UpdateAvgRateStat(name, count, period));
}

void F_SteamGetStatInt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    ISteamUserStats* stats = ReadyStats();
    int32_t value = 0;
    // A failed read gives 0, the same answer as a stat that really is 0.
    result.SetReal(stats && stats->GetStat(name, &value) ? static_cast<double>(value) : 0.0);
}

// Also steam_get_stat_avg_rate: an average-rate stat reads as a float stat.
void F_SteamGetStatFloat(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    ISteamUserStats* stats = ReadyStats();
    float value = 0.0f;
    result.SetReal(stats && stats->GetStat(name, &value) ? static_cast<double>(value) : 0.0);
}

// The resets leave the result as the call path set it.
void F_SteamResetAllStats(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    if (ISteamUserStats* stats = ReadyStats()) {
        // False resets the stats and keeps the achievements; the built-in below passes true to
        // clear both.
        stats->ResetAllStats(false);
        Steam_SetStorePending(true);
    }
}

void F_SteamResetAllStatsAchievements(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    if (ISteamUserStats* stats = ReadyStats()) {
        stats->ResetAllStats(true);
        Steam_SetStorePending(true);
    }
}
