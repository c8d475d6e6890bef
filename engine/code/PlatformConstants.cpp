// The platform's constants, in registration order: operating systems,
// devices, browsers, the service event and filter codes, asset types,
// data-structure kinds and the virtual keyboard's settings.
#include <iterator>

#include "engine/code/Constants.h"
#include "engine/code/OperatingSystemConstants.h"

namespace {
constexpr BuiltinConstantCondition A = kConstAlways;
constexpr BuiltinConstantCondition V2 = kConstMajorVersion;
constexpr BuiltinConstantCondition V1 = kConstNotMajorVersion;
}  // namespace

// Registered after the built-in set, so where both name an operating system
// a lookup (newest first) finds this one; the values agree.
const BuiltinConstantDef kPlatformConstants[] = {
    // Operating systems (os_amazon 19 here; the built-in set has os_tvos 20).
    OPERATING_SYSTEM_CONSTANTS,
    {"os_amazon", 19, A},
    {"os_llvm_win32", 65536, A},
    {"os_llvm_macosx", 65537, A},
    {"os_llvm_psp", 65538, A},
    {"os_llvm_ios", 65539, A},
    {"os_llvm_android", 65540, A},
    {"os_llvm_symbian", 65541, A},
    {"os_llvm_linux", 65542, A},
    {"os_llvm_winphone", 65543, A},

    // Devices.
    {"device_ios_unknown", -1, A},
    {"device_ios_iphone", 0, A},
    {"device_ios_iphone_retina", 1, A},
    {"device_ios_ipad", 2, A},
    {"device_ios_ipad_retina", 3, A},
    {"device_ios_iphone5", 4, A},
    {"device_emulator", 256, A},
    {"device_tablet", 2, A},

    // Browsers.
    {"browser_not_a_browser", -1, A},
    {"browser_unknown", 0, A},
    {"browser_ie", 1, A},
    {"browser_firefox", 2, A},
    {"browser_chrome", 3, A},
    {"browser_safari", 4, A},
    {"browser_safari_mobile", 5, A},
    {"browser_opera", 6, A},
    {"browser_android_default", 7, A},
    {"browser_windows_store", 8, A},
    {"browser_tizen", 9, A},
    {"browser_ie_mobile", 10, A},

    // Challenges and leaderboards.
    {"of_challenge_win", 0, A},
    {"of_challenge_lose", 1, A},
    {"of_challenge_tie", 2, A},
    {"leaderboard_type_number", 0, A},
    {"leaderboard_type_time_mins_secs", 1, A},

    // Achievement events (no 1012 to 1014), filters and types.
    {"achievement_our_info", 1002, A},
    {"achievement_friends_info", 1003, A},
    {"achievement_leaderboard_info", 1004, A},
    {"achievement_achievement_info", 1005, A},
    {"achievement_pic_loaded", 1006, A},
    {"achievement_challenge_completed", 1007, A},
    {"achievement_challenge_completed_by_remote", 1008, A},
    {"achievement_challenge_received", 1009, A},
    {"achievement_challenge_list_received", 1010, A},
    {"achievement_challenge_launched", 1011, A},
    {"achievement_stat_event", 1015, A},
    {"achievement_filter_all_players", 0, A},
    {"achievement_filter_friends_only", 1, A},
    {"achievement_filter_favorites_only", 2, A},
    {"achievement_filter_friends_alt", 3, A},
    {"achievement_type_achievement_challenge", 0, A},
    {"achievement_type_achievement_score", 1, A},

    // Asset types (asset_get_type's codes; shaders, 10, have no constant).
    {"asset_unknown", -1, A},
    {"asset_object", 0, A},
    {"asset_sprite", 1, A},
    {"asset_sound", 2, A},
    {"asset_room", 3, A},
    {"asset_background", 4, A},
    {"asset_path", 5, A},
    {"asset_script", 6, A},
    {"asset_font", 7, A},
    {"asset_timeline", 8, A},

    // Data-structure kinds.
    {"ds_type_map", 1, A},
    {"ds_type_list", 2, A},
    {"ds_type_stack", 3, A},
    {"ds_type_queue", 4, A},
    {"ds_type_grid", 5, A},
    {"ds_type_priority", 6, A},

    // The virtual keyboard's kinds, return keys and capitalisation.
    {"kbv_type_default", 0, V2},
    {"kbv_type_ascii", 1, V2},
    {"kbv_type_url", 2, V2},
    {"kbv_type_email", 3, V2},
    {"kbv_type_numbers", 4, V2},
    {"kbv_type_phone", 5, V2},
    {"kbv_type_phone_name", 6, V2},
    {"kbv_returnkey_default", 0, V2},
    {"kbv_returnkey_go", 1, V2},
    {"kbv_returnkey_google", 2, V2},
    {"kbv_returnkey_join", 3, V2},
    {"kbv_returnkey_next", 4, V2},
    {"kbv_returnkey_route", 5, V2},
    {"kbv_returnkey_search", 6, V2},
    {"kbv_returnkey_send", 7, V2},
    {"kbv_returnkey_yahoo", 8, V2},
    {"kbv_returnkey_done", 9, V2},
    {"kbv_returnkey_continue", 10, V2},
    {"kbv_returnkey_emergency", 11, V2},
    {"kbv_autocapitalize_none", 0, V2},
    {"kbv_autocapitalize_words", 1, V2},
    {"kbv_autocapitalize_sentences", 2, V2},
    {"kbv_autocapitalize_characters", 3, V2},
};

const int32_t kPlatformConstantCount = static_cast<int32_t>(std::size(kPlatformConstants));
