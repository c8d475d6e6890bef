// The controller's Steam and console results: the daily score's upload (a
// failure retried by alarm 0), the submission's check of the player's own
// score today, the rows of a Steam board download, and on the console the
// three boards fetched one after another and the game-server login.
#include <cstdint>
#include <string>

#include "game/common/EventRows.h"
#include "game/online/OnlineSupport.h"

// The helpers have a namespace of their own: the folder is compiled in batches.
namespace async_steam {

using namespace online;

// Caps the rows taken from a Steam download. The console boards are bounded by kArrayRowStride
// instead.
constexpr int32_t kMaxRows = 10;
constexpr int32_t kConsoleBoardsId = 2002;
constexpr int32_t kConsoleLoginId = 7001;

void DestroyDaily(CInstance* self, CInstance* other) {
    script::Value r;
    if (Exists(self, other, kDaily)) script::Builtin(self, other, r, builtin::instance_destroy, kDaily);
}

// Both Steam handlers get the same event, so this one filters by event type and then by post_id. A
// missing event_type reads as "" and ends here.
void UploadResult(CInstance* self, CInstance* other, const script::Value& event) {
    using namespace script;
    std::string type;
    FindText(self, other, event, "event_type", type);
    if (type != "leaderboard_upload") return;
    Value post;
    Find(self, other, event, "post_id", post);
    // A result for an earlier upload carries another post_id and changes nothing.
    if (!IsNumber(*post) || !Eq(post.Real(), Get(self, var::steam_lb_upload_id))) return;
    if (Truth(FindNumber(self, other, event, "success", 0))) {
        Set(self, var::steam_lb_upload_id, 0);
        Set(self, var::steam_lb_upload_times, 0);
        if (Exists(self, other, kDaily)) SetOf(kDaily, var::get_results, 1);
    } else {
        // The upload id and the times counter keep their values on a failure; success is what
        // resets them.
        Set(self, var::delta_alarm, QfSpeed(), 0);
    }
}

// One download request serves two purposes, told apart by steam_lb_submit_check: finding out
// whether the player already has a score today, or filling board 0. Either way the decoded
// document has to be destroyed before returning.
void DownloadResult(CInstance* self, CInstance* other, const script::Value& event) {
    using namespace script;
    Value id;
    Find(self, other, event, "id", id);
    if (!IsNumber(*id) || !Eq(id.Real(), Get(self, var::steam_lb_score_id))) return;
    std::string entries;
    FindText(self, other, event, "entries", entries);
    const double doc = BuiltinReal(self, other, builtin::json_decode, entries.c_str());
    // A failed decode gives -1, which NestedIn turns into -1 as well, so unreadable text and a
    // document without an entries list share the branch below.
    const double rows = NestedIn(doc, "entries", Nest::kList);
    Value r;
    if (rows < 0) {
        // With -1 there is no map to destroy; a document that merely lacks the list still has one.
        if (!Eq(doc, -1)) Builtin(self, other, r, builtin::ds_map_destroy, doc);
        DestroyDaily(self, other);
        return;
    }
    const Value list(rows);
    const double size = BuiltinReal(self, other, builtin::ds_list_size, list);
    if (Eq(Get(self, var::steam_lb_submit_check), 1)) {
        // The flag is used up by this reply, so the next download fills the board unless the flag
        // is set again.
        Set(self, var::steam_lb_submit_check, 0);
        // No rows means no score yet today, so the submission may go ahead. Otherwise the stored
        // score is taken from the first row and the results are asked for.
        if (Eq(size, 0)) {
            if (Exists(self, other, kDaily)) SetOf(kDaily, var::can_submit, 1);
        } else if (Exists(self, other, kDaily)) {
            SetOf(kDaily, var::get_results, 1);
            const Value first(MapItem(rows, 0));
            Set(self, var::daily_score, FindNumber(self, other, first, "score", 0));
        }
    } else {
        Value persona;
        Builtin(self, other, persona, builtin::steam_get_persona_name);
        const std::string me = runtexts::TextOf(self, other, persona.Get());
        // Stays -1 when no row carries the player's persona name.
        Set(self, var::daily_my_pos, -1, 0);
        // A list of 25 gives n = 10, a list of 3 gives n = 3.
        const int32_t n = static_cast<int32_t>(size < kMaxRows ? size : kMaxRows);
        for (int32_t i = 0; i < n; ++i) {
            const Value row(MapItem(rows, i));
            Value name;
            Find(self, other, row, "name", name);
            const std::string text = runtexts::TextOf(self, other, name.Get());
            WriteText(self, var::daily_name, text, i);
            Set(self, var::daily_points, FindNumber(self, other, row, "score", 0), i);
            Set(self, var::daily_rank, FindNumber(self, other, row, "rank", 0), i);
            if (text == me) Set(self, var::daily_my_pos, i, 0);
        }
        Set(self, var::daily_size, n, 0);
        Set(self, var::daily_results_ready, 1);
    }
    // Frees the nested list and row maps too, so rows and list must not be read after this.
    Builtin(self, other, r, builtin::ds_map_destroy, doc);
}

// Handles one step of a chain: the reply is stored under board switch_lb_current, the next board
// is requested, and the index moves on. An error ends the chain with the index unchanged.
void ConsoleBoard(CInstance* self, CInstance* other, const script::Value& event) {
    using namespace script;
    // A reply without an error number reads as -1 and counts as failed.
    if (!Eq(FindNumber(self, other, event, "error", -1), 0)) {
        Set(self, var::switch_results_error, 1);
        return;
    }
    const double b = Get(self, var::switch_lb_current);
    const auto board = static_cast<int32_t>(b);
    Value mine;
    Read(self, var::switch_online_user_id.slot, *mine);
    const std::string me = runtexts::TextOf(self, other, mine.Get());
    Set(self, var::daily_my_pos, -1, board);
    // Every row the reply counts, as many as its size says; past the entries
    // a board's row of the two-index arrays holds, a row would land on the
    // next board's.
    const double count = FindNumber(self, other, event, "numentries", 0);
    for (int32_t i = 0; Lt(i, count) && i < kArrayRowStride; ++i) {
        // The reply is flat, with the row number in each key: row 3 is player3, score3, rank3 and
        // playerid3.
        const std::string n = std::to_string(i);
        Value v;
        Find(self, other, event, ("player" + n).c_str(), v);
        // Has to be written before v is reused for the player id below.
        Write(self, var::daily_name.slot, v.Get(), Element(board, i));
        Set(self, var::daily_points, FindNumber(self, other, event, ("score" + n).c_str(), 0), Element(board, i));
        Set(self, var::daily_rank, FindNumber(self, other, event, ("rank" + n).c_str(), 0), Element(board, i));
        Find(self, other, event, ("playerid" + n).c_str(), v);
        // The own row is found by user id, which ConsoleLogin stored, and not by name as on Steam.
        if (runtexts::TextOf(self, other, v.Get()) == me) Set(self, var::daily_my_pos, i, board);
    }
    Set(self, var::daily_size, count, board);
    Value r, account, day;
    // Board 0's reply requests with 2.0, board 1's with 3.0, and board 2's marks the results
    // ready.
    if (Ge(b, 2)) {
        Set(self, var::daily_results_ready, 1);
    } else {
        Read(self, var::switch_acc.slot, *account);
        Read(self, var::server_weekday.slot, *day);
        Builtin(self, other, r, builtin::switch_leaderboard_get_scores, account, day, Eq(b, 0) ? 2.0 : 3.0, 10.0);
    }
    // Advanced after this board's rows are written, so the next reply lands one board further.
    Set(self, var::switch_lb_current, b + 1);
}

// A failed login withdraws server_received and sets switch_server_error. SeedTaken checks that
// flag on the console, so a seed arriving later does not set server_received again.
void ConsoleLogin(CInstance* self, CInstance* other, const script::Value& event) {
    using namespace script;
    const double error = FindNumber(self, other, event, "error", -1);
    if (!Eq(error, 0)) {
        Set(self, var::server_received, 0);
        Set(self, var::switch_server_error, 1);
        Value r;
        Builtin(self, other, r, builtin::switch_error_show_os_code, error);
        return;
    }
    Value user;
    Find(self, other, event, "userid", user);
    Write(self, var::switch_online_user_id.slot, user.Get());
    Set(self, var::switch_server_connected, 1);
}

}  // namespace async_steam

ScriptValue* tsl_Script_MainControllerAsyncSteam(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace async_steam;
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value event;
    Read(self, var::async_load.slot, *event);
    frame.Line(1);
    // Each handler checks the event against its own request id, so an event that belongs to
    // neither passes through without effect.
    UploadResult(self, other, event);
    frame.Line(2);
    DownloadResult(self, other, event);
    return result;
}

ScriptValue* tsl_Script_MainControllerAsyncSocial(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    using namespace async_steam;
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (!Eq(Get(self, var::os_type), kSwitchConsole)) return result;
    Value event;
    Read(self, var::async_load.slot, *event);
    // An event without a numeric id becomes -1 and matches neither handler.
    const double id = FindNumber(self, other, event, "id", -1);
    frame.Line(1);
    if (Eq(id, kConsoleBoardsId)) ConsoleBoard(self, other, event);
    frame.Line(2);
    if (Eq(id, kConsoleLoginId)) ConsoleLogin(self, other, event);
    return result;
}

void tsl_Object_o_MainController_Other_69(CInstance* self, CInstance* other) {
    using namespace async_steam;
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::MainControllerAsyncSteam);
}

void tsl_Object_o_MainController_Other_70(CInstance* self, CInstance* other) {
    using namespace async_steam;
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::MainControllerAsyncSocial);
}
