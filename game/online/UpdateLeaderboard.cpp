// The leaderboard popup's tab asks for its rows: board 0 cleared, then the
// score server (a build without Steam), Steam's board of the day, or on the
// console only the choice of the board already fetched. o_SwitchLeaderboardWait
// counts down the console's cool-down between two fetches.
#include <cstdint>
#include <string>

#include "game/common/EventRows.h"
#include "game/common/FormValue.h"
#include "game/online/OnlineSupport.h"

// The helpers have a namespace of their own: the folder is compiled in batches.
namespace leaderboard_update {

using namespace online;

constexpr int32_t kRows = 10;

void ClearBoard(CInstance* self) {
    using namespace script;
    for (int32_t i = 0; i < kRows; ++i) {
        WriteText(self, var::daily_name, "", i);
        Set(self, var::daily_points, 0, i);
        Set(self, var::daily_rank, 0, i);
    }
    Set(self, var::daily_size, 0, 0);
    Set(self, var::daily_results_ready, 0);
}

// The score server's rows; a tab that sends nothing forgets the last request,
// so a late reply to it cannot fill the board just cleared.
void AskScoreServer(CInstance* self, CInstance* other, double tab) {
    using namespace script;
    double id = -1;
    const std::string server = ScoreServer(self, other);
    if (!Eq(tab, 2) && !server.empty()) {
        Value user;
        Read(self, var::df_user_id.slot, *user);
        std::string body = Eq(tab, 1) ? "type=top10&uid=" : "type=global&uid=";
        formvalue::AppendFormValue(body, runtexts::TextOf(self, other, user.Get()));
        const std::string url = server + "/getScore.php";
        id = serversettings::PostToScoreServer(self, other, url, body);
    }
    Set(self, var::lb_score_id, id);
}

void AskSteam(CInstance* self, CInstance* other, double tab, const std::string& name) {
    using namespace script;
    if (!Truth(BuiltinReal(self, other, builtin::steam_initialised))) return;
    double id;
    if (Eq(tab, 1))
        id = BuiltinReal(self, other, builtin::steam_download_scores, name.c_str(), 1.0, 10.0);
    else if (Eq(tab, 2))
        id = BuiltinReal(self, other, builtin::steam_download_friends_scores, name.c_str());
    else
        id = BuiltinReal(self, other, builtin::steam_download_scores_around_user, name.c_str(), -4.0, 5.0);
    Set(self, var::steam_lb_score_id, id);
}

}  // namespace leaderboard_update

ScriptValue* tsl_Script_UpdateLeaderboard(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace leaderboard_update;
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double os = Get(self, var::os_type);
    frame.Line(1);
    if (!Eq(os, kSwitchConsole)) ClearBoard(self);
    frame.Line(2);
    const std::string name = ControllerText(self, other, var::server_seed_date) + "_daily";
    frame.Line(3);
    const double tab = GetGlobal(var::leaderboard_popup);
    if (Truth(GetGlobal(var::drm_free))) {
        AskScoreServer(self, other, tab);
    } else if (!Truth(GetGlobal(var::os_console))) {
        AskSteam(self, other, tab, name);
    } else if (Eq(os, kSwitchConsole)) {
        SetGlobal(var::leaderboard_type, Eq(tab, 1) ? 1 : Eq(tab, 2) ? 2 : 0);
    }
    return result;
}

ScriptValue* tsl_Script_SwitchLeaderboardWaitCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**) {
    using namespace leaderboard_update;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    return result;
}

// Runs also while the game is paused.
ScriptValue* tsl_Script_SwitchLeaderboardWait(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace leaderboard_update;
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double d = Dtr();
    const double timer = GetOf(kMainController, var::switch_leaderboard_timer);
    frame.Line(2);
    if (Gt(timer - d, 0)) {
        SetOf(kMainController, var::switch_leaderboard_timer, timer - d);
        return result;
    }
    frame.Line(3);
    SetOf(kMainController, var::switch_leaderboard_timer, 0);
    Value r;
    Builtin(self, other, r, builtin::instance_destroy);
    return result;
}

void tsl_Object_o_SwitchLeaderboardWait_Create_0(CInstance* self, CInstance* other) {
    using namespace leaderboard_update;
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwitchLeaderboardWaitCreate);
}

void tsl_Object_o_SwitchLeaderboardWait_Step_0(CInstance* self, CInstance* other) {
    using namespace leaderboard_update;
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::SwitchLeaderboardWait);
}
