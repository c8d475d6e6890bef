// The steam_* built-ins. Each tests whether Steam started; when it did not,
// no argument is read, nothing is printed and the built-in answers its
// "not initialised" value. The Steam workers behind them come with the Steam
// subsystems; until then a started Steam answers the same values, except
// steam_initialised.
#include <array>
#include <cstddef>
#include <utility>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/runner/Steam.h"

namespace {

// The "not initialised" answer of a built-in.
enum class Absent : uint8_t {
    kReal,   // the real -1
    kInt64,  // the int64 -1
    kText,   // the empty string
    kZero,   // the real 0
    kNone,   // no result: it stays as the call path left it
};

struct SteamRow {
    const char* name;
    int32_t argCount;
    Absent absent;
};

// Registration order is the call numbering of compiled code: keep it.
constexpr SteamRow kRows[] = {
    {"steam_activate_overlay", 1, Absent::kReal},
    {"steam_is_overlay_enabled", 0, Absent::kReal},
    {"steam_is_overlay_activated", 0, Absent::kReal},
    {"steam_get_persona_name", 0, Absent::kText},
    {"steam_initialised", 0, Absent::kZero},
    {"steam_is_cloud_enabled_for_app", 0, Absent::kReal},
    {"steam_is_cloud_enabled_for_account", 0, Absent::kReal},
    {"steam_file_persisted", 1, Absent::kReal},
    {"steam_get_quota_total", 0, Absent::kReal},
    {"steam_get_quota_free", 0, Absent::kReal},
    {"steam_file_write", 3, Absent::kReal},
    {"steam_file_write_file", 2, Absent::kReal},
    {"steam_file_read", 1, Absent::kText},
    {"steam_file_delete", 1, Absent::kReal},
    {"steam_file_exists", 1, Absent::kReal},
    {"steam_file_size", 1, Absent::kReal},
    {"steam_file_share", 1, Absent::kReal},
    {"steam_publish_workshop_file", 4, Absent::kReal},
    {"steam_is_screenshot_requested", 0, Absent::kReal},
    {"steam_send_screenshot", 3, Absent::kReal},
    {"steam_is_user_logged_on", 0, Absent::kReal},
    {"steam_get_user_steam_id", 0, Absent::kInt64},
    {"steam_current_game_language", 1, Absent::kText},
    {"steam_available_languages", 1, Absent::kText},
    {"steam_activate_overlay_browser", 1, Absent::kZero},
    {"steam_activate_overlay_user", 2, Absent::kZero},
    {"steam_activate_overlay_store", 1, Absent::kZero},
    {"steam_get_user_persona_name", 1, Absent::kZero},
    {"steam_set_achievement", 1, Absent::kReal},
    {"steam_get_achievement", 1, Absent::kReal},
    {"steam_clear_achievement", 1, Absent::kReal},
    {"steam_set_stat_int", 2, Absent::kReal},
    {"steam_set_stat_float", 2, Absent::kReal},
    {"steam_set_stat_avg_rate", 3, Absent::kReal},
    {"steam_get_stat_int", 1, Absent::kReal},
    {"steam_get_stat_float", 1, Absent::kReal},
    {"steam_get_stat_avg_rate", 1, Absent::kReal},
    {"steam_reset_all_stats", 0, Absent::kNone},
    {"steam_reset_all_stats_achievements", 0, Absent::kNone},
    {"steam_stats_ready", 0, Absent::kReal},
    {"steam_create_leaderboard", 3, Absent::kReal},
    {"steam_upload_score", 2, Absent::kReal},
    {"steam_download_scores_around_user", 3, Absent::kReal},
    {"steam_download_scores", 3, Absent::kReal},
    {"steam_download_friends_scores", 1, Absent::kReal},
    {"steam_upload_score_buffer", 3, Absent::kReal},
    {"steam_upload_score_ext", 3, Absent::kReal},
    {"steam_upload_score_buffer_ext", 4, Absent::kReal},
    {"steam_get_app_id", 0, Absent::kReal},
    {"steam_get_user_account_id", 0, Absent::kReal},
    {"steam_ugc_download", 2, Absent::kReal},
    {"steam_ugc_create_item", 2, Absent::kReal},
    {"steam_ugc_start_item_update", 2, Absent::kNone},
    {"steam_ugc_set_item_title", 2, Absent::kReal},
    {"steam_ugc_set_item_description", 2, Absent::kReal},
    {"steam_ugc_set_item_visibility", 2, Absent::kReal},
    {"steam_ugc_set_item_tags", 2, Absent::kReal},
    {"steam_ugc_set_item_content", 2, Absent::kReal},
    {"steam_ugc_set_item_preview", 2, Absent::kReal},
    {"steam_ugc_submit_item_update", 2, Absent::kReal},
    {"steam_ugc_get_item_update_progress", 2, Absent::kReal},
    {"steam_ugc_subscribe_item", 1, Absent::kReal},
    {"steam_ugc_unsubscribe_item", 1, Absent::kReal},
    {"steam_ugc_num_subscribed_items", 0, Absent::kReal},
    {"steam_ugc_get_subscribed_items", 1, Absent::kReal},
    {"steam_ugc_get_item_install_info", 2, Absent::kReal},
    {"steam_ugc_get_item_update_info", 2, Absent::kReal},
    {"steam_ugc_request_item_details", 2, Absent::kReal},
    {"steam_ugc_create_query_user", 4, Absent::kInt64},
    {"steam_ugc_create_query_user_ex", 7, Absent::kInt64},
    {"steam_ugc_create_query_all", 3, Absent::kInt64},
    {"steam_ugc_create_query_all_ex", 5, Absent::kInt64},
    {"steam_ugc_query_set_cloud_filename_filter", 2, Absent::kReal},
    {"steam_ugc_query_set_match_any_tag", 2, Absent::kReal},
    {"steam_ugc_query_set_search_text", 2, Absent::kReal},
    {"steam_ugc_query_set_ranked_by_trend_days", 2, Absent::kReal},
    {"steam_ugc_query_add_required_tag", 2, Absent::kReal},
    {"steam_ugc_query_add_excluded_tag", 2, Absent::kReal},
    {"steam_ugc_query_set_return_long_description", 2, Absent::kReal},
    {"steam_ugc_query_set_return_total_only", 2, Absent::kReal},
    {"steam_ugc_query_set_allow_cached_response", 2, Absent::kReal},
    {"steam_ugc_send_query", 1, Absent::kReal},
};
constexpr int32_t kRowCount = static_cast<int32_t>(sizeof kRows / sizeof kRows[0]);
static_assert(kRowCount == 82);

void AnswerAbsent(ScriptValue& result, Absent absent) {
    switch (absent) {
        case Absent::kReal: result.SetReal(-1.0); break;
        case Absent::kInt64: result.SetInt64(-1); break;
        case Absent::kText: result.SetString(""); break;
        case Absent::kZero: result.SetReal(0.0); break;
        case Absent::kNone: break;
    }
}

template <std::size_t I>
void SteamBuiltin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    AnswerAbsent(result, kRows[I].absent);
}

// steam_initialised answers 1 once Steam started.
void SteamInitialisedBuiltin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(Steam_Initialised() ? 1.0 : 0.0);
}

template <std::size_t... I>
constexpr auto MakeRoutines(std::index_sequence<I...>) {
    return std::array<BuiltinRoutine, sizeof...(I)>{&SteamBuiltin<I>...};
}
constexpr auto kRoutines = MakeRoutines(std::make_index_sequence<kRowCount>{});

bool IsName(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

}  // namespace

void Function_Steam_Init() {
    Steam_Init();  // whatever its outcome, the built-ins follow
    for (int32_t i = 0; i < kRowCount; ++i) {
        const BuiltinRoutine routine =
            IsName(kRows[i].name, "steam_initialised") ? SteamInitialisedBuiltin : kRoutines[static_cast<std::size_t>(i)];
        Function_Add(kRows[i].name, routine, kRows[i].argCount);
    }
}

int32_t Steam_BuiltinCount() { return kRowCount; }

SteamBuiltinInfo Steam_BuiltinAt(int32_t index) {
    if (index < 0 || index >= kRowCount) return {nullptr, -1};
    return {kRows[index].name, kRows[index].argCount};
}
