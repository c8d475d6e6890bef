// The steam_* built-ins. Each tests whether Steam started; when it did not,
// no argument is read (except by steam_activate_overlay, which reads its
// argument first), nothing is printed and the built-in answers its "not
// initialised" value. Otherwise the Steam subsystem's routine answers.
#include <array>
#include <cstddef>
#include <utility>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/steam/Steam.h"
#include "engine/steam/SteamServices.h"

namespace {

// The "not initialised" answer of a built-in.
enum class Absent : uint8_t {
    kReal,   // the real -1
    kInt64,  // the int64 -1
    kText,   // the empty string
    kZero,   // the real 0
    kNone,   // no result: it stays as the call path left it
};

// steam_initialised answers 1 once Steam started.
void SteamInitialisedBuiltin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Registered directly rather than through the wrapper, so it has to give an answer in both
    // states: 1 once Steam started, 0 before that or after a failed start.
    result.SetReal(Steam_Initialised() ? 1.0 : 0.0);
}

// One built-in. The rows are filled by position, so a field added or moved here changes the
// meaning of the values in each row of the table.
struct SteamRow {
    // Points at a string literal, so the pointer that Function_Add and Steam_BuiltinAt hand on
    // stays valid for the whole run.
    const char* name;
    // Handed to Function_Add at registration. The wrapper passes the argc of the actual call
    // through and does not compare it with this count.
    int32_t argCount;
    // Used by the wrapper only. For a routine that ChecksItself names, the answer comes from the
    // routine, so changing this value alone does not change what a script gets.
    Absent absent;
    // The wrapper calls this without a null test, so a row needs a real routine.
    BuiltinRoutine routine;  // run once Steam started
};

// Registration order is the call numbering of compiled code: keep it.
constexpr SteamRow kRows[] = {
    {"steam_activate_overlay", 1, Absent::kReal, F_SteamActivateOverlay},
    {"steam_is_overlay_enabled", 0, Absent::kReal, F_SteamIsOverlayEnabled},
    {"steam_is_overlay_activated", 0, Absent::kReal, F_SteamIsOverlayActivated},
    {"steam_get_persona_name", 0, Absent::kText, F_SteamGetPersonaName},
    {"steam_initialised", 0, Absent::kZero, SteamInitialisedBuiltin},
    {"steam_is_cloud_enabled_for_app", 0, Absent::kReal, F_SteamIsCloudEnabledForApp},
    {"steam_is_cloud_enabled_for_account", 0, Absent::kReal, F_SteamIsCloudEnabledForAccount},
    {"steam_file_persisted", 1, Absent::kReal, F_SteamFilePersisted},
    {"steam_get_quota_total", 0, Absent::kReal, F_SteamGetQuotaTotal},
    {"steam_get_quota_free", 0, Absent::kReal, F_SteamGetQuotaFree},
    {"steam_file_write", 3, Absent::kReal, F_SteamFileWrite},
    {"steam_file_write_file", 2, Absent::kReal, F_SteamFileWriteFile},
    {"steam_file_read", 1, Absent::kText, F_SteamFileRead},
    {"steam_file_delete", 1, Absent::kReal, F_SteamFileDelete},
    {"steam_file_exists", 1, Absent::kReal, F_SteamFileExists},
    {"steam_file_size", 1, Absent::kReal, F_SteamFileSize},
    {"steam_file_share", 1, Absent::kReal, F_SteamFileShare},
    {"steam_publish_workshop_file", 4, Absent::kReal, F_SteamPublishWorkshopFile},
    {"steam_is_screenshot_requested", 0, Absent::kReal, F_SteamIsScreenshotRequested},
    {"steam_send_screenshot", 3, Absent::kReal, F_SteamSendScreenshot},
    {"steam_is_user_logged_on", 0, Absent::kReal, F_SteamIsUserLoggedOn},
    {"steam_get_user_steam_id", 0, Absent::kInt64, F_SteamGetUserSteamId},
    {"steam_current_game_language", 1, Absent::kText, F_SteamCurrentGameLanguage},
    {"steam_available_languages", 1, Absent::kText, F_SteamAvailableLanguages},
    {"steam_activate_overlay_browser", 1, Absent::kZero, F_SteamActivateOverlayBrowser},
    {"steam_activate_overlay_user", 2, Absent::kZero, F_SteamActivateOverlayUser},
    {"steam_activate_overlay_store", 1, Absent::kZero, F_SteamActivateOverlayStore},
    {"steam_get_user_persona_name", 1, Absent::kZero, F_SteamGetUserPersonaName},
    {"steam_set_achievement", 1, Absent::kReal, F_SteamSetAchievement},
    {"steam_get_achievement", 1, Absent::kReal, F_SteamGetAchievement},
    {"steam_clear_achievement", 1, Absent::kReal, F_SteamClearAchievement},
    {"steam_set_stat_int", 2, Absent::kReal, F_SteamSetStatInt},
    {"steam_set_stat_float", 2, Absent::kReal, F_SteamSetStatFloat},
    {"steam_set_stat_avg_rate", 3, Absent::kReal, F_SteamSetStatAvgRate},
    {"steam_get_stat_int", 1, Absent::kReal, F_SteamGetStatInt},
    {"steam_get_stat_float", 1, Absent::kReal, F_SteamGetStatFloat},
    {"steam_get_stat_avg_rate", 1, Absent::kReal, F_SteamGetStatFloat},
    {"steam_reset_all_stats", 0, Absent::kNone, F_SteamResetAllStats},
    {"steam_reset_all_stats_achievements", 0, Absent::kNone, F_SteamResetAllStatsAchievements},
    {"steam_stats_ready", 0, Absent::kReal, F_SteamStatsReady},
    {"steam_create_leaderboard", 3, Absent::kReal, F_SteamCreateLeaderboard},
    {"steam_upload_score", 2, Absent::kReal, F_SteamUploadScore},
    {"steam_download_scores_around_user", 3, Absent::kReal, F_SteamDownloadScoresAroundUser},
    {"steam_download_scores", 3, Absent::kReal, F_SteamDownloadScores},
    {"steam_download_friends_scores", 1, Absent::kReal, F_SteamDownloadFriendsScores},
    {"steam_upload_score_buffer", 3, Absent::kReal, F_SteamUploadScoreBuffer},
    {"steam_upload_score_ext", 3, Absent::kReal, F_SteamUploadScoreExt},
    {"steam_upload_score_buffer_ext", 4, Absent::kReal, F_SteamUploadScoreBufferExt},
    {"steam_get_app_id", 0, Absent::kReal, F_SteamGetAppId},
    {"steam_get_user_account_id", 0, Absent::kReal, F_SteamGetUserAccountId},
    {"steam_ugc_download", 2, Absent::kReal, F_SteamUgcDownload},
    {"steam_ugc_create_item", 2, Absent::kReal, F_SteamUgcCreateItem},
    {"steam_ugc_start_item_update", 2, Absent::kNone, F_SteamUgcStartItemUpdate},
    {"steam_ugc_set_item_title", 2, Absent::kReal, F_SteamUgcSetItemTitle},
    {"steam_ugc_set_item_description", 2, Absent::kReal, F_SteamUgcSetItemDescription},
    {"steam_ugc_set_item_visibility", 2, Absent::kReal, F_SteamUgcSetItemVisibility},
    {"steam_ugc_set_item_tags", 2, Absent::kReal, F_SteamUgcSetItemTags},
    {"steam_ugc_set_item_content", 2, Absent::kReal, F_SteamUgcSetItemContent},
    {"steam_ugc_set_item_preview", 2, Absent::kReal, F_SteamUgcSetItemPreview},
    {"steam_ugc_submit_item_update", 2, Absent::kReal, F_SteamUgcSubmitItemUpdate},
    {"steam_ugc_get_item_update_progress", 2, Absent::kReal, F_SteamUgcGetItemUpdateProgress},
    {"steam_ugc_subscribe_item", 1, Absent::kReal, F_SteamUgcSubscribeItem},
    {"steam_ugc_unsubscribe_item", 1, Absent::kReal, F_SteamUgcUnsubscribeItem},
    {"steam_ugc_num_subscribed_items", 0, Absent::kReal, F_SteamUgcNumSubscribedItems},
    {"steam_ugc_get_subscribed_items", 1, Absent::kReal, F_SteamUgcGetSubscribedItems},
    {"steam_ugc_get_item_install_info", 2, Absent::kReal, F_SteamUgcGetItemInstallInfo},
    {"steam_ugc_get_item_update_info", 2, Absent::kReal, F_SteamUgcGetItemUpdateInfo},
    {"steam_ugc_request_item_details", 2, Absent::kReal, F_SteamUgcRequestItemDetails},
    {"steam_ugc_create_query_user", 4, Absent::kInt64, F_SteamUgcCreateQueryUser},
    {"steam_ugc_create_query_user_ex", 7, Absent::kInt64, F_SteamUgcCreateQueryUserEx},
    {"steam_ugc_create_query_all", 3, Absent::kInt64, F_SteamUgcCreateQueryAll},
    {"steam_ugc_create_query_all_ex", 5, Absent::kInt64, F_SteamUgcCreateQueryAllEx},
    {"steam_ugc_query_set_cloud_filename_filter", 2, Absent::kReal, F_SteamUgcQuerySetCloudFilenameFilter},
    {"steam_ugc_query_set_match_any_tag", 2, Absent::kReal, F_SteamUgcQuerySetMatchAnyTag},
    {"steam_ugc_query_set_search_text", 2, Absent::kReal, F_SteamUgcQuerySetSearchText},
    {"steam_ugc_query_set_ranked_by_trend_days", 2, Absent::kReal, F_SteamUgcQuerySetRankedByTrendDays},
    {"steam_ugc_query_add_required_tag", 2, Absent::kReal, F_SteamUgcQueryAddRequiredTag},
    {"steam_ugc_query_add_excluded_tag", 2, Absent::kReal, F_SteamUgcQueryAddExcludedTag},
    {"steam_ugc_query_set_return_long_description", 2, Absent::kReal, F_SteamUgcQuerySetReturnLongDescription},
    {"steam_ugc_query_set_return_total_only", 2, Absent::kReal, F_SteamUgcQuerySetReturnTotalOnly},
    {"steam_ugc_query_set_allow_cached_response", 2, Absent::kReal, F_SteamUgcQuerySetAllowCachedResponse},
    {"steam_ugc_send_query", 1, Absent::kReal, F_SteamUgcSendQuery},
};
// Counted from the table itself, so the wrapper array, the registration loop and the bounds check
// below follow the rows.
constexpr int32_t kRowCount = static_cast<int32_t>(sizeof kRows / sizeof kRows[0]);
// Adding or dropping a row stops the build until this number is changed too, a reminder that the
// call numbering moves. Two rows that swap places keep the count at 82 and are not caught here.
static_assert(kRowCount == 82);

// Writes the answer a script gets while Steam is not running. The switch has no default, so a
// compiler that checks enum switches can point out a new Absent value that has no case.
void AnswerAbsent(ScriptValue& result, Absent absent) {
    switch (absent) {
        case Absent::kReal: result.SetReal(-1.0); break;
        // Set as an int64, not a real, so the result has the kind that its row asks for; kReal
        // also answers -1, but as a real.
        case Absent::kInt64: result.SetInt64(-1); break;
        case Absent::kText: result.SetString(""); break;
        case Absent::kZero: result.SetReal(0.0); break;
        // Nothing is written, so the caller sees whatever the result held before the call.
        case Absent::kNone: break;
    }
}

// Routines that decide for themselves whether Steam is there.
bool ChecksItself(BuiltinRoutine routine) {
    // Compares routine addresses. A routine named here is registered without the wrapper and runs
    // even when Steam did not start, so it must test Steam_Initialised() or cope in some other way
    // before it is added.
    return routine == SteamInitialisedBuiltin || routine == F_SteamActivateOverlay;
}

// The wrapper of row I. The routine signature has no parameter that says which built-in was
// called, so the row index is built into the function: SteamBuiltin<3> reads kRows[3], which is
// steam_get_persona_name, and answers its kText value without Steam.
template <std::size_t I>
void SteamBuiltin(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    // Tested at each call and not at registration, so a wrapper follows the current state although
    // the rows are added once.
    if (!Steam_Initialised()) {
        AnswerAbsent(result, kRows[I].absent);
        return;
    }
    // The arguments are passed on untouched. The subsystem's routine reads them and sets the
    // result.
    kRows[I].routine(result, self, other, argc, args);
}

// Turns the indices 0, 1, 2 and so on into one wrapper instance each. The pack expands in order,
// so element i of the array is the wrapper of row i; the registration loop relies on that when it
// uses one index for both arrays.
template <std::size_t... I>
constexpr auto MakeRoutines(std::index_sequence<I...>) {
    return std::array<BuiltinRoutine, sizeof...(I)>{&SteamBuiltin<I>...};
}
// Holds 82 routines for indices 0 to 81. It is a compile-time constant, so it is ready before any
// start-up code runs.
constexpr auto kRoutines = MakeRoutines(std::make_index_sequence<kRowCount>{});

}  // namespace

// Adds each row even when Steam did not start. Call numbers follow the order of registration, so
// leaving rows out on a machine without Steam would shift the numbers that compiled code uses. A
// second call would start Steam and add the rows again.
void Function_Steam_Init() {
    Steam_Init();  // whatever its outcome, the built-ins follow
    // Walks upwards from 0, because the order of the Function_Add calls is what sets the
    // numbering.
    for (int32_t i = 0; i < kRowCount; ++i) {
        // Picks the bare routine or the wrapper. Row 0 registers F_SteamActivateOverlay itself, so
        // that it can read its argument first; row 1 registers SteamBuiltin<1>; row 4 registers
        // SteamInitialisedBuiltin itself.
        const BuiltinRoutine routine =
            ChecksItself(kRows[i].routine) ? kRows[i].routine : kRoutines[static_cast<std::size_t>(i)];
        Function_Add(kRows[i].name, routine, kRows[i].argCount);
    }
}

int32_t Steam_BuiltinCount() { return kRowCount; }

// Reads the table only, so it works before registration and whether or not Steam started.
SteamBuiltinInfo Steam_BuiltinAt(int32_t index) {
    // With 82 rows, index 81 is the last one; -1 and 82 both give a null name. The count of -1
    // keeps this answer apart from a built-in that takes 0 arguments.
    if (index < 0 || index >= kRowCount) return {nullptr, -1};
    return {kRows[index].name, kRows[index].argCount};
}
