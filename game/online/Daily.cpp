// The daily run's submission: o_Daily posts the run to the score server with
// its check letter (and, with Steam, checks and uploads the day's board
// score); a build without Steam is done when its Create ends.
#include <cstdint>
#include <string>

#include "game/OnlineCalls.h"
#include "game/common/EventRows.h"
#include "game/common/FormValue.h"
#include "game/common/SaveFileKeys.h"
#include "game/online/OnlineSupport.h"

// The helpers have a namespace of their own: the folder is compiled in batches.
namespace daily_submit {

using namespace online;
namespace row = game::row;

// Carries a finished daily run from the controller to the score services. SubmitDailyScore creates
// the submission instance, whose Create copies the score and then either posts a form or, on a
// console, sees to the account login. Step does what has to wait: the Steam upload and download,
// each behind its own flag, or the console's board post. Request ids and errors are kept on
// kMainController, so they do not go with the instance, which destroys itself when its part is
// over.
constexpr double kDailyDepth = 10;
// The largest signed 32-bit number, which is the type of a Steam leaderboard score.
constexpr double kMaxSteamScore = 2147483647;
constexpr double kGameServerId = 185772595;
constexpr const char* kGameServerCode = "e7a04cf3";
constexpr const char* kSubmitPath = "/submit.php?";

std::string Base64(CInstance* self, CInstance* other, const std::string& text) {
    script::Value out;
    script::Builtin(self, other, out, builtin::base64_encode, text.c_str());
    return runtexts::TextOf(self, other, out.Get());
}

std::string Text(CInstance* self, CInstance* other, const script::Value& value) {
    return runtexts::TextOf(self, other, value.Get());
}

// Appends the value as it stands, so it suits only values without characters that mean something
// in a form; other texts go through TextField. The first field gets no '&' before it.
void Field(std::string& form, const char* key, const std::string& value) {
    if (!form.empty()) form += '&';
    form += key;
    form += '=';
    form += value;
}

// A text a player's run or a mod wrote: form-encoded.
void TextField(std::string& form, const char* key, const std::string& value) {
    // The empty value writes just "key=", and the encoded text then follows directly.
    Field(form, key, "");
    formvalue::AppendFormValue(form, value);
}

// Who the form names. The defaults stand for a build without Steam: no id, and build "1" as the
// first character of cid.
struct Player {
    std::string id, name, build = "1";
};

// The longer of the two players' run times: whole seconds written as text,
// so they compare as numbers ("120" beats "95"). A text that is no number (a
// player 2 who never ran leaves it empty) loses to one that is; two such
// texts compare as texts.
const std::string& LongerTime(const std::string& time0, const std::string& time1) {
    double t0 = 0, t1 = 0;
    const bool n0 = save_keys::IsNumberText(time0.c_str(), t0), n1 = save_keys::IsNumberText(time1.c_str(), t1);
    // Equal times return time0. The result refers to one of the arguments, so both must outlive
    // its use.
    if (n0 && n1) return t1 > t0 ? time1 : time0;
    if (n0 != n1) return n1 ? time1 : time0;
    return time1 > time0 ? time1 : time0;
}

// Sends the run as one form and does nothing without a server address. It reads daily_score from
// the instance, so Create must have copied the score there first.
void PostRun(CInstance* self, CInstance* other, const Player& p) {
    using namespace script;
    const std::string server = ScoreServer(self, other);
    if (server.empty()) return;
    const std::string time0 = ControllerText(self, other, var::an_time, 0);
    const std::string time1 = ControllerText(self, other, var::an_time, 1);
    Value score;
    Read(self, var::daily_score.slot, *score);
    Value letter;
    // The letter is worked out from the same value that goes out as "score", so the two must not
    // be read at different times.
    online::ServerDailyScoreCheck(self, other, letter, {.score = score});
    Value artefacts, players;
    ReadGlobal(var::artefacts_collected.slot, *artefacts);
    ReadGlobal(var::players.slot, *players);
    std::string form;
    Field(form, "date", ControllerText(self, other, var::server_seed_date));
    Field(form, "user_id", p.id);
    // The second pass sees only Base64 characters, and from those it yields letters, digits and
    // '=' but no '+' or '/'. A single pass could contain '+', which a form decodes as a space.
    Field(form, "name", Base64(self, other, Base64(self, other, p.name)));
    Field(form, "score", Text(self, other, score));
    TextField(form, "time_spent", LongerTime(time0, time1));
    TextField(form, "hero1", ControllerText(self, other, var::an_char_name, 0));
    TextField(form, "hero2", ControllerText(self, other, var::an_char_name, 1));
    TextField(form, "killed_by1", ControllerText(self, other, var::an_killed_by, 0));
    TextField(form, "killed_by2", ControllerText(self, other, var::an_killed_by, 1));
    Field(form, "artefacts_count", Text(self, other, artefacts));
    Field(form, "p_count", Text(self, other, players));
    // The build digit comes first and the check letter after it, as in "0" followed by the letter
    // for a Steam build.
    Field(form, "cid", p.build + Text(self, other, letter));
    form += "&bn=1&for_cheaters=please_do_not_cheat";
    const std::string url = server + kSubmitPath;
    SetOf(kMainController, var::lb_score_id, serversettings::PostToScoreServer(self, other, url, form));
}

// Acts only on a Switch whose last server attempt ended in an error; otherwise it returns at once
// and Step works with the login that exists. A user who is logged in and online gets a new server
// login, and any other outcome ends the submission.
void ConsoleAccount(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Eq(GetOf(kMainController, var::os_type), kSwitchConsole) ||
        !Eq(GetOf(kMainController, var::switch_server_error), 1))
        return;
    Value account, r;
    ReadOf(kMainController, var::switch_acc.slot, *account);
    SetOf(kMainController, var::switch_login_user, BuiltinReal(self, other, builtin::switch_accounts_login_user, account));
    if (Eq(GetOf(kMainController, var::switch_login_user), 1) &&
        Eq(BuiltinReal(self, other, builtin::switch_accounts_is_user_online, account), 1)) {
        // Clearing the connected flag before the new login keeps ConsoleStep waiting, since it
        // needs that flag at 1 and the state at 0.
        SetOf(kMainController, var::switch_server_connected, 0);
        SetOf(kMainController, var::switch_server_error, 0);
        SetOf(kMainController, var::switch_server_state, -4);
        SetOf(kMainController, var::switch_server_state,
              BuiltinReal(self, other, builtin::switch_gameserver_login_user, account, kGameServerId, kGameServerCode));
        return;
    }
    SetOf(kMainController, var::switch_results_error, 1);
    // Destroying an instance does not stop code already running, and ConsoleStep does nothing
    // while this flag is set.
    Set(self, var::switch_no_internet, 1);
    Builtin(self, other, r, builtin::instance_destroy);
}

// Runs each step but posts only when the server state is 0, the connection is up and Create found
// no login failure.
void ConsoleStep(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Eq(Get(self, var::os_type), kSwitchConsole) || !Eq(GetOf(kMainController, var::switch_server_state), 0) ||
        !Eq(GetOf(kMainController, var::switch_server_connected), 1) || !Eq(Get(self, var::switch_no_internet), 0))
        return;
    Value account, day, score, nickname, r;
    ReadOf(kMainController, var::switch_acc.slot, *account);
    ReadOf(kMainController, var::server_weekday.slot, *day);
    Read(self, var::daily_score.slot, *score);
    const double posted = BuiltinReal(self, other, builtin::switch_leaderboard_post_score, account, day, score);
    SetOf(kMainController, var::switch_lb_upload, posted);
    Builtin(self, other, nickname, builtin::switch_accounts_get_nickname, account);
    Builtin(self, other, r, builtin::switch_leaderboard_post_common_data, account, nickname);
    // A result of 1 or more leaves the instance alive, so the next step posts again while the
    // conditions hold. 0 asks for the board's scores, a negative result records an error, and both
    // then end the instance.
    if (!Lt(posted, 1)) return;
    if (Eq(posted, 0))
        Builtin(self, other, r, builtin::switch_leaderboard_get_scores, account, day, 1.0, 10.0);
    else
        SetOf(kMainController, var::switch_results_error, 1);
    Builtin(self, other, r, builtin::instance_destroy);
}

}  // namespace daily_submit

// The end of a daily run: the next Steam download is the check of the
// player's own score today, and the submission object does the rest.
ScriptValue* tsl_Script_SubmitDailyScore(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace daily_submit;
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Must come before the instance is created, because Create runs inside that call and may start
    // the download this flag is about.
    Set(self, var::steam_lb_submit_check, 1);
    frame.Line(2);
    Value r;
    Builtin(self, other, r, builtin::instance_create_depth, 0.0, 0.0, kDailyDepth, kDaily);
    return result;
}

ScriptValue* tsl_Script_DailyCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace daily_submit;
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Value score;
    ReadOf(kMainController, var::daily_score.slot, *score);
    // From here on PostRun and Step use this copy rather than the controller's value.
    Write(self, var::daily_score.slot, score.Get());
    const std::string board = ControllerText(self, other, var::server_seed_date) + "_daily";
    WriteText(self, var::daily_lb, board);
    frame.Line(3);
    // Both flags start lowered, so Step neither uploads nor downloads until one is raised.
    Set(self, var::can_submit, 0);
    Set(self, var::get_results, 0);
    Set(self, var::switch_no_internet, 0);
    SetGlobal(var::leaderboard_type, 0);
    frame.Line(4);
    Player player;
    frame.Line(5);
    const bool console = !Eq(GetGlobal(var::os_console), 0);
    // Tested before the console flag, so a DRM-free build takes its name from the controller and
    // keeps an empty id and build "1".
    if (Eq(GetGlobal(var::drm_free), 1)) {
        player.name = ControllerText(self, other, var::user_name);
    } else if (!console) {
        player.build = "0";
        if (Truth(BuiltinReal(self, other, builtin::steam_initialised))) {
            // The range 0 to 0 around the user asks for the player's own row alone. The answer
            // arrives later, so the request's id is kept on the controller to match it.
            const double check = BuiltinReal(self, other, builtin::steam_download_scores_around_user, board.c_str(), 0.0, 0.0);
            SetOf(kMainController, var::steam_lb_score_id, check);
            Value id, name;
            Builtin(self, other, id, builtin::steam_get_user_steam_id);
            Builtin(self, other, name, builtin::steam_get_persona_name);
            player.id = Text(self, other, id);
            player.name = Text(self, other, name);
        } else {
            Builtin(self, other, r, builtin::instance_destroy);
        }
    } else {
        ConsoleAccount(self, other);
    }
    frame.Line(6);
    // A console sends no form, as its score goes out through ConsoleStep.
    if (!console) PostRun(self, other, player);
    frame.Line(7);
    // Comes after the post, and leaves Step nothing to do, since the form is all this build sends.
    if (Eq(GetGlobal(var::drm_free), 1)) Builtin(self, other, r, builtin::instance_destroy);
    return result;
}

// Runs also while the game is paused.
ScriptValue* tsl_Script_DailyStep(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace daily_submit;
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // A console returns here, so the Steam flags below play no part on it.
    if (!Eq(GetGlobal(var::os_console), 0)) {
        frame.Line(2);
        ConsoleStep(self, other);
        return result;
    }
    Value board, r;
    Read(self, var::daily_lb.slot, *board);
    if (Eq(Get(self, var::can_submit), 1)) {
        // Lowered before the upload, so raising the flag once gives one upload and not one per
        // step.
        Set(self, var::can_submit, 0);
        const double score = Get(self, var::daily_score);
        // A score of 3000000000 goes up as 2147483647 instead of overflowing.
        SetOf(kMainController, var::steam_lb_upload_id,
              BuiltinReal(self, other, builtin::steam_upload_score, board, score < kMaxSteamScore ? score : kMaxSteamScore));
    }
    // If both flags are up in one step, the upload is requested before this download.
    if (Eq(Get(self, var::get_results), 1)) {
        Set(self, var::get_results, 0);
        SetOf(kMainController, var::steam_lb_score_id,
              BuiltinReal(self, other, builtin::steam_download_scores_around_user, board, -4.0, 5.0));
        // The results request is the last task, so the instance ends here; until get_results is
        // raised it stays and keeps checking.
        Builtin(self, other, r, builtin::instance_destroy);
    }
    return result;
}

void tsl_Object_o_Daily_Create_0(CInstance* self, CInstance* other) {
    using namespace daily_submit;
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::DailyCreate);
}

void tsl_Object_o_Daily_Step_0(CInstance* self, CInstance* other) {
    using namespace daily_submit;
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, row::DailyStep);
}
