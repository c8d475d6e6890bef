// Confirm on the tournament setup, play mode, other and challenges pages: the
// run starts, and the daily entry with its leaderboard request.
//
// The score server's address is the setting QUILLFRAY_SCORE_SERVER; without
// it the build without Steam asks nothing.
#include <string>

#include "game/common/EngineParts.h"
#include "game/common/ServerSettings.h"
#include "game/main_menu/MainMenuStateParts.h"
#include "game/main_menu/MenuConfirmForms.h"

// The helpers have a namespace of their own: the folder is compiled in batches.
namespace menu_confirm_runs {

using namespace menu_confirm;
namespace builtin = game::builtin;

// Starts runs from the tournament, play mode and challenges pages, and serves the other page's
// popups. Normal, seeded, daily and challenge runs go through StartRun, which hands over seed, run
// kind and difficulty; tournaments set only the state and camera and then their own number. The
// daily entry either starts the day's run or opens its board, clears old rows where new ones will
// be asked for, and sends one request to the service that fits the build. Replies are not awaited
// here: the code keeps a request id or creates a wait object and returns.
constexpr const char* kScoreServerSetting = "QUILLFRAY_SCORE_SERVER";
constexpr double kSwitchConsole = 21;         // os_type whose boards are the console service's
constexpr int32_t kSwitchLeaderboardWait = game::object::o_SwitchLeaderboardWait;
// irandom includes its upper bound, so a random seed lies between 0 and 999999999.
constexpr double kRandomSeedTop = 999999999;

// The result is a copy, since the engine's text belongs to a local value that ends with this call.
// A missing text becomes an empty string, because a std::string must not be built from a null
// pointer.
std::string TextOf(CInstance* self, CInstance* other, const ScriptValue& v) {
    script::Value text;
    script::Builtin(self, other, text, builtin::string, v);
    const char* t = text->Kind() == kKindString ? text->GetStringText() : nullptr;
    return t ? t : "";
}

// A fresh seed from the engine's own generator, not the run's.
void StartRandomRun(CInstance* self, CInstance* other, double run) {
    using namespace script;
    Value pick, seed;
    Builtin(self, other, pick, builtin::irandom, kRandomSeedTop);
    SeedOf(self, other, *pick, seed);
    // The run kind comes from the caller, 0 for a normal run and 3 for a challenge; the difficulty
    // is the one set in the menu, unlike the daily run's fixed 1.
    StartRun(self, run, *seed, Get(self, var::difficulty_menu));
}

// The same state and camera values as StartRun, but without seed, run kind, difficulty or t_on.
// The caller sets which tournament it is afterwards.
void StartTournament(CInstance* self) {
    script::Set(self, var::state, row::SelectPlayersState);
    script::Set(self, var::cam_stops, 0);
    script::Set(self, var::cam_pos, kRunCamera);
    script::Set(self, var::cam_dir, 1);
}

// The next area that may be chosen; the last choice is never locked, so the
// search always ends.
void NextArea() {
    using namespace script;
    // The setting itself is the loop's counter, so each area tried is stored. From 3, with 4 and 5
    // locked, it passes through both and stops at 6; from 6 it goes on to 0 and stops there if
    // that is unlocked.
    for (;;) {
        double area = GetGlobal(var::settings_area) + 1;
        if (Gt(area, 6)) area = 0;
        SetGlobal(var::settings_area, area);
        if (Eq(area, 6)) return;
        // Area 6 has already returned, so map_locked is read only at 0 to 5.
        if (Eq(GetGlobal(var::map_locked, Real_ToInt32(area)), 0)) return;
    }
}

// The column picks the setting: hearts wrap from 6 to 0, rounds from 4 to 0, and areas skip locked
// ones. Any other column changes nothing.
void StepTournamentSetting() {
    using namespace script;
    const double column = GetGlobal(var::menu_row_index);
    if (Eq(column, 0)) {
        const double hearts = GetGlobal(var::settings_hearts) + 1;
        SetGlobal(var::settings_hearts, Gt(hearts, 6) ? 0 : hearts);
    } else if (Eq(column, 1)) {
        const double rounds = GetGlobal(var::settings_rounds) + 1;
        SetGlobal(var::settings_rounds, Gt(rounds, 4) ? 0 : rounds);
    } else if (Eq(column, 2)) {
        NextArea();
    }
}

// What the challenges page shows of the challenge: its ten icons from the
// saved map; a key the map lacks leaves its icon undefined.
void RefreshChallengeIcons(CInstance* self, CInstance* other) {
    using namespace script;
    Value map, challenge;
    ReadGlobal(var::challenges_completed.slot, *map);
    ReadGlobal(var::challenge.slot, *challenge);
    // The handle is tested before any lookup; if it is no number or names no existing map, all ten
    // icons are written as undefined.
    const bool isMap = IsNumber(*map) && Truth(BuiltinReal(self, other, builtin::ds_exists, map, 1.0));
    const std::string prefix = TextOf(self, other, *challenge) + "_";
    for (int32_t k = 0; k < 10; ++k) {
        Value icon;
        if (isMap) {
            // Keys join the challenge's text and the icon's place: challenge 3 reads "3_0" to
            // "3_9".
            const std::string key = prefix + std::to_string(k);
            Builtin(self, other, icon, builtin::ds_map_find_value, map, key.c_str());
        } else {
            icon->SetUndefined();
        }
        // All ten elements are written each time, so no icon of a challenge shown earlier remains.
        WriteTo(kMainMenuGenerator, var::challenge_icon.slot, *icon, k);
    }
}

// Empties three boards of ten rows, each with its size, and sets the player's own position to -1,
// since 0 is itself a row index. The ready and error flags fall with them, so old results are not
// taken for the answer to the next request.
void ClearDailyResults(CInstance* self) {
    using namespace script;
    Value empty("");
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t k = 0; k < 10; ++k) {
            Write(self, var::daily_name.slot, *empty, Element(i, k));
            Set(self, var::daily_points, 0, Element(i, k));
            Set(self, var::daily_rank, 0, Element(i, k));
        }
        Set(self, var::daily_size, 0, i);
        Set(self, var::daily_my_pos, -1, i);
    }
    Set(self, var::daily_results_ready, 0);
    Set(self, var::switch_results_error, 0);
    Set(self, var::steam_lb_submit_check, 0);
}

void AskScoreServer(CInstance* self, CInstance* other) {
    using namespace script;
    const std::string server = serversettings::ServerAddress(self, other, kScoreServerSetting);
    if (server.empty()) return;
    Value user;
    Read(self, var::df_user_id.slot, *user);
    const std::string url = server + "/getScore.php";
    const std::string body = "type=global&uid=" + TextOf(self, other, *user);
    // Only the request's id is kept here; the scores are not yet known when this returns.
    Set(self, var::lb_score_id, serversettings::PostToScoreServer(self, other, url, body));
}

void AskConsoleService(CInstance* self, CInstance* other) {
    using namespace script;
    SetGlobal(var::leaderboard_type, 0);
    Set(self, var::switch_lb_current, 0);
    // While the cool-down runs no new scores are requested. ConfirmDaily makes the same test and
    // then keeps the rows it has, so the two conditions must stay alike.
    if (!Gt(Get(self, var::switch_leaderboard_timer), 0)) {
        Value account, day, r;
        Read(self, var::switch_acc.slot, *account);
        Read(self, var::server_weekday.slot, *day);
        Builtin(self, other, r, builtin::switch_leaderboard_get_scores, account, day, 1.0, 10.0);
        // If QfSpeed() gives 60, the cool-down starts at 1200.
        Set(self, var::switch_leaderboard_timer, QfSpeed() * 20);
    }
    // The wait object counts the cool-down down; one at a time.
    Value r;
    // This part runs even when the request was skipped, so the count goes on with a new wait
    // object. The old one is destroyed first, as two would both count.
    if (Truth(BuiltinReal(self, other, builtin::instance_exists, kSwitchLeaderboardWait))) {
        With(self, other, kSwitchLeaderboardWait, [&] { Builtin(self, other, r, builtin::instance_destroy); });
    }
    Builtin(self, other, r, builtin::instance_create_depth, 0.0, 0.0, 0.0, kSwitchLeaderboardWait);
}

// The day's run when it has not been played, else its board.
void ConfirmDaily(CInstance* self, CInstance* other) {
    using namespace script;
    Sound(self, other, kConfirmSound);
    // Without the server's reply there is neither a seed nor a played flag to go by, so the entry
    // only sounds.
    if (!Eq(Get(self, var::server_received), 1)) return;
    if (Eq(Get(self, var::daily_played), 0)) {
        Value daily, seed;
        Read(self, var::server_seed.slot, *daily);
        // The server's seed is turned into a 64-bit integer whatever kind it arrived as. Run kind
        // 2 and difficulty 1 are fixed, so the menu's difficulty has no effect on the daily run.
        SeedOf(self, other, *daily, seed);
        StartRun(self, 2, *seed, 1);
        return;
    }
    OpenPopup(self, 6, 1);
    SetGlobal(var::popup_h_index, 0);
    SetGlobal(var::leaderboard_popup, 0);
    OpenPopupTexts(self, other);
    const bool console = Eq(Get(self, var::os_type), kSwitchConsole);
    // Old rows are kept only on the console during its cool-down, when no request would fill them
    // again. Clearing has to come before the requests below, as it also resets their flags.
    if (!(console && Gt(Get(self, var::switch_leaderboard_timer), 0))) ClearDailyResults(self);
    if (Eq(GetGlobal(var::drm_free), 1)) {
        AskScoreServer(self, other);
    } else if (Eq(GetGlobal(var::os_console), 0)) {
        // Without Steam running the popup stays open with the rows cleared above.
        if (!Truth(BuiltinReal(self, other, builtin::steam_initialised))) return;
        Value date;
        Read(self, var::server_seed_date.slot, *date);
        const std::string name = TextOf(self, other, *date) + "_daily";
        Value id;
        // The range -4 to 5 around the player makes ten places, as many as the rows of a board.
        Builtin(self, other, id, builtin::steam_download_scores_around_user, name.c_str(), -4.0, 5.0);
        Write(self, var::steam_lb_score_id.slot, *id);
    } else if (console) {
        AskConsoleService(self, other);
    }
}

}  // namespace menu_confirm_runs

namespace main_menu_state {

// Rows 0 to 2 are tested as plain numbers and split by menu_row_index; only the back entry is
// looked up on the controller.
void ConfirmTournamentPage(CInstance* self, CInstance* other, StateLocals&) {
    using namespace script;
    using namespace menu_confirm_runs;
    const double at = Cursor();
    const double column = GetGlobal(var::menu_row_index);
    if (Eq(at, 0)) {
        Sound(self, other, kOptionSound);
        StepTournamentSetting();
    } else if (Eq(at, 1)) {
        Sound(self, other, kConfirmSound);
        StartTournament(self);
        if (Eq(column, 0)) SetGlobal(var::tournament, 0);
        else if (Eq(column, 1)) SetGlobal(var::tournament, 1);
        else if (Eq(column, 2)) SetGlobal(var::tournament, 2);
    } else if (Eq(at, 2)) {
        Sound(self, other, kConfirmSound);
        StartTournament(self);
        // The two rows number the tournaments onward: row 1 gives 0, 1 and 2 by column, row 2
        // gives 3 and 4. Its last column sets tournament_random on the controller and leaves the
        // global number as it was.
        if (Eq(column, 0)) SetGlobal(var::tournament, 3);
        else if (Eq(column, 1)) SetGlobal(var::tournament, 4);
        else if (Eq(column, 2)) Set(self, var::tournament_random, 1);
    } else if (OnEntry(self, var::menu_tournament_back, at)) {
        Sound(self, other, kConfirmSound);
        PageChange(self, other, 0, 1);
    }
}

void ConfirmPlayModePage(CInstance* self, CInstance* other, StateLocals& s) {
    using namespace script;
    using namespace menu_confirm_runs;
    const double at = Cursor();
    if (OnEntry(self, var::menu_story_settings, at)) {
        ConfirmSeedRow(self, other, s);
    } else if (OnEntry(self, var::menu_story_normal, at)) {
        Sound(self, other, kConfirmSound);
        StartRandomRun(self, other, 0);
    } else if (OnEntry(self, var::menu_story_seeded, at)) {
        Sound(self, other, kConfirmSound);
        Value seed;
        ReadGlobal(var::seed_use.slot, *seed);
        // The chosen seed is handed on as it is stored, without SeedOf's conversion.
        StartRun(self, 1, *seed, Get(self, var::difficulty_menu));
    } else if (OnEntry(self, var::menu_story_daily, at)) {
        // ConfirmDaily sounds by itself, so no sound is played in this branch.
        ConfirmDaily(self, other);
    } else if (OnEntry(self, var::menu_story_challenges, at)) {
        PageChange(self, other, 9, 0);
        Sound(self, other, kConfirmSound);
        RefreshChallengeIcons(self, other);
    } else if (OnEntry(self, var::menu_story_back, at)) {
        PageChange(self, other, 0, 0);
        Sound(self, other, kConfirmSound);
    }
}

void ConfirmOtherPage(CInstance* self, CInstance* other, StateLocals&) {
    using namespace script;
    using namespace menu_confirm_runs;
    const double at = Cursor();
    if (OnEntry(self, var::menu_other_rename, at)) {
        OpenPopup(self, 5, 1);
        SetGlobal(var::popup_h_index, 0);
        OpenPopupTexts(self, other);
    } else if (OnEntry(self, var::menu_other_reset_save, at)) {
        // The same popup and values as OpenResetSave uses for the options page.
        OpenPopup(self, 4, 1);
        SetGlobal(var::popup_h_index, 0);
        OpenPopupTexts(self, other);
    } else if (OnEntry(self, var::menu_other_back, at)) {
        PageChange(self, other, 1, 4);
        Sound(self, other, kConfirmSound);
    }
}

void ConfirmChallengesPage(CInstance* self, CInstance* other, StateLocals&) {
    using namespace script;
    using namespace menu_confirm_runs;
    const double at = Cursor();
    if (OnEntry(self, var::menu_challenges_challenge, at)) {
        Value play;
        Read(self, var::menu_challenges_play.slot, *play);
        // The first confirm only moves the cursor to the play entry, with the cursor sound; a
        // second one starts the run. The position is copied as it is, and an undefined one would
        // leave the cursor on no entry.
        WriteGlobal(var::menu_index.slot, *play);
        Sound(self, other, kCursorSound);
    } else if (OnEntry(self, var::menu_challenges_play, at)) {
        StartRandomRun(self, other, 3);
        Sound(self, other, kConfirmSound);
    } else if (OnEntry(self, var::menu_challenges_back, at)) {
        PageChange(self, other, 7, 4);
        Sound(self, other, kConfirmSound);
    }
}

}  // namespace main_menu_state
