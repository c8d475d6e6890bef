// The end of the controller's creation: the loaded options and bindings put
// into effect, the seed of the next run, the daily-seed request, the daily
// run's and the leaderboards' starting state and the three service objects.
#include <string>

#include "game/RunCalls.h"
#include "game/SettingsCalls.h"
#include "game/UnlocksCalls.h"
#include "game/common/ServerSettings.h"
#include "game/controller/ControllerCreateLate.h"

namespace controller {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;
namespace row = game::row;

constexpr double kMainMenuGenerator = game::object::o_MainMenuGenerator;
constexpr double kMusic = game::object::o_music;
constexpr double kVibration = game::object::o_vibration;

// The seed servers are settings of the environment the game runs in: the
// first is asked at start, the second once after a failed reply. Unset, the
// game asks no server and the daily run waits for a seed that never comes.
constexpr const char* kSeedServerSetting = "QUILLFRAY_SEED_SERVER";
constexpr const char* kSecondSeedServerSetting = "QUILLFRAY_SEED_SERVER_SECOND";

std::string TextOf(const ScriptValue& v) {
    const char* text = v.Kind() == kKindString ? v.GetStringText() : nullptr;
    return text ? text : "";
}

// The URL of a seed server's /seed.php; empty when its setting is not set.
std::string SeedUrl(CInstance* self, CInstance* other, const char* setting) {
    const std::string address = serversettings::ServerAddress(self, other, setting);
    return address.empty() ? address : address + "/seed.php";
}

}  // namespace

void CompleteCreation(CInstance* self, CInstance* other, script::Frame& frame, double unlockedAreas) {
    using namespace script;
    Value r;

    // The online account's starting state; nothing in the save file touches it.
    frame.Line(1);
    Set(self, var::switch_login_user, 0);
    Set(self, var::switch_server_state, -4);
    Set(self, var::switch_server_error, 0);
    Set(self, var::switch_server_connected, 0);
    Set(self, var::switch_results_error, 0);
    Set(self, var::switch_online_user_id, -4);

    // A saved area whose map is still locked falls back to the first. The
    // game stores only 0 to 5; a value below 0 comes from a damaged file and
    // would name no map, so it falls back too. 6 and above stay.
    frame.Line(1);
    const double area = GetGlobal(var::settings_area);
    if (Lt(area, 0)) {
        SetGlobal(var::settings_area, 0);
    } else if (Lt(area, 6) && Eq(GetGlobal(var::map_locked, static_cast<int32_t>(area)), 1)) {
        SetGlobal(var::settings_area, 0);
    }

    frame.Line(2);
    Set(self, var::all_maps_unlocked, Eq(unlockedAreas, GetGlobal(var::maps_count)) ? 1 : 0);

    frame.Line(3);
    for (double option = 0; Le(option, 9); option += 1) settings::SwitchOptionsVars(self, other, r, {.option = option});

    frame.Line(4);
    unlocks::UnlockItems(self, other, r);

    frame.Line(5);
    settings::KeyBinding(self, other, r);
    settings::KeyBindingText(self, other, r);

    // The seed keeps its kind (a 64-bit integer) in the copy.
    frame.Line(6);
    {
        Value seed;
        ReadGlobal(var::seed.slot, *seed);
        WriteGlobal(var::seed_use.slot, *seed);
        Value seedUse;
        ReadGlobal(var::seed_use.slot, *seedUse);
        run::ConvertSeedToText(self, other, r, {.seed = seedUse});
        WriteGlobal(var::seed_text.slot, *r);
    }

    // The daily seed. The reply handler resends to the second server from
    // its URL here.
    frame.Line(7);
    {
        const std::string first = SeedUrl(self, other, kSeedServerSetting);
        const std::string second = SeedUrl(self, other, kSecondSeedServerSetting);
        late::SetGlobalText(var::seed_server_url, first.c_str());
        late::SetGlobalText(var::seed_server_second_url, second.c_str());
        double id = -1;
        if (!first.empty()) id = serversettings::AskSeedServer(self, other, first.c_str());
        Set(self, var::server_seed_map, id);
        Set(self, var::server_seed_waiting, id >= 0 ? 1 : 0);
    }

    frame.Line(8);
    Set(self, var::server_seed, -1);
    Set(self, var::server_seed_time_h, 0);
    Set(self, var::server_seed_time_m, 0);
    Set(self, var::server_seed_time_s, 0);
    late::SetText(self, var::server_seed_date, "");
    late::SetText(self, var::server_seed_date_text, "");
    Set(self, var::server_new_daily_in, 0);
    Set(self, var::server_received, 0);
    Set(self, var::server_received_first, 0);
    Set(self, var::current_time_now, 0);
    Set(self, var::server_weekday, 0);

    frame.Line(9);
    late::SetText(self, var::daily_time_text, "00:00:00");
    late::SetText(self, var::daily_score_text, " / 0");
    Set(self, var::daily_score, 0);
    for (int32_t i = 0; i < 4; ++i) Set(self, var::daily_mp, 1, i);
    Set(self, var::daily_end_active, 0);
    Set(self, var::daily_score_show, 0);
    Set(self, var::daily_win, 0);

    frame.Line(10);
    for (int32_t board = 0; board < 3; ++board) {
        for (int32_t place = 0; place < 10; ++place) {
            late::SetText(self, var::daily_name, "", Element(board, place));
            Set(self, var::daily_points, 0, Element(board, place));
            Set(self, var::daily_rank, 0, Element(board, place));
        }
        Set(self, var::daily_size, 0, board);
        Set(self, var::daily_my_pos, -1, board);
    }
    Set(self, var::daily_results_ready, 0);
    Set(self, var::daily_board_type, 0);
    {
        Value lanMap;
        ReadGlobal(var::lan_map.slot, *lanMap);
        Value label;
        Builtin(self, other, label, builtin::ds_map_find_value, lanMap, "global_leaderboard");
        // A language without the key shows the value as text rather than stopping the start.
        Value shown;
        if (label->Kind() == kKindString)
            shown->CopyFrom(label.Get());
        else
            Builtin(self, other, shown, builtin::string, label);
        late::SetText(self, var::daily_board_text, (" / " + TextOf(shown.Get())).c_str());
    }
    Set(self, var::daily_my_score, 0);

    frame.Line(11);
    Builtin(self, other, r, builtin::instance_create_depth, 32, 16, 0, kMainMenuGenerator);
    Builtin(self, other, r, builtin::instance_create_depth, 32, 32, 0, kMusic);
    Builtin(self, other, r, builtin::instance_create_depth, 32, 48, 0, kVibration);
}

}  // namespace controller
