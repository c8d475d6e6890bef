// The controller's HTTP replies: the day's seed with the server's date and
// time (a day already in the played list stays played), one retry of a failed
// seed request at the second seed server, and the rows of the score server's
// board document. Each kind is answered only for the newest request of it,
// and only once it has finished: the maps that report a body still arriving
// change nothing.
#include <cstdint>
#include <string>

#include "game/MainMenuCalls.h"
#include "game/common/EventRows.h"
#include "game/online/OnlineSupport.h"

// The helpers have a namespace of their own: the folder is compiled in batches.
namespace async_http {

using namespace online;
using script::IsNumber;
using script::Value;
namespace row = game::row;

constexpr int32_t kMainMenuGenerator = game::object::o_MainMenuGenerator;
constexpr double kPlayPage = 7;
constexpr int32_t kMaxRows = 10;
constexpr size_t kMaxNameCharacters = 32;
constexpr size_t kMaxUidDigits = 20;
constexpr double kSecondsPerDay = 86400;
constexpr double kMicros = 1000000;

bool Digits(const std::string& t, size_t first, size_t count) {
    for (size_t i = first; i < first + count; ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

int32_t Number(const std::string& t, size_t first, size_t count) {
    int32_t n = 0;
    for (size_t i = first; i < first + count; ++i) n = n * 10 + (t[i] - '0');
    return n;
}

bool ValidDate(int32_t year, int32_t month, int32_t day) {
    static constexpr int32_t kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= (month == 2 && !leap ? 28 : kDays[month - 1]);
}

// The decoded seed text's fields (positions 1-based as the server writes
// them); false when the text is short or a field is no number, time or date
// it could be, which then counts as a failed reply.
struct SeedText {
    int32_t minutes = 0, hours = 0, seconds = 0;
    double seed = 0;
    std::string date;
};

bool ReadSeedText(const std::string& t, SeedText& out) {
    if (t.size() < 29) return false;
    if (!Digits(t, 0, 2) || !Digits(t, 4, 2) || !Digits(t, 7, 9) || !Digits(t, 19, 2) || !Digits(t, 21, 8)) return false;
    out.minutes = Number(t, 0, 2);
    out.hours = Number(t, 4, 2);
    out.seconds = Number(t, 19, 2);
    if (out.hours > 23 || out.minutes > 59 || out.seconds > 59) return false;
    out.seed = Number(t, 7, 9);
    out.date = t.substr(21, 8);
    return ValidDate(Number(out.date, 0, 4), Number(out.date, 4, 2), Number(out.date, 6, 2));
}

void SeedFailed(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::server_seed, Get(self, var::server_seed) - 1);
    if (!Eq(Get(self, var::server_seed), -2)) return;
    // The second seed server's address, made at start; none set, nothing is asked.
    Value url;
    ReadGlobal(var::seed_server_second_url.slot, *url);
    const char* text = url->Kind() == kKindString ? url->GetStringText() : nullptr;
    double id = -1;
    if (text && *text) id = serversettings::AskSeedServer(self, other, text);
    Set(self, var::server_seed_map, id);
    Set(self, var::server_seed_waiting, id >= 0 ? 1 : 0);
}

void SeedTaken(CInstance* self, CInstance* other, const SeedText& s) {
    using namespace script;
    Set(self, var::server_seed, s.seed);
    Set(self, var::server_seed_time_h, s.hours);
    Set(self, var::server_seed_time_m, s.minutes);
    Set(self, var::server_seed_time_s, s.seconds);
    WriteText(self, var::server_seed_date, s.date);
    WriteText(self, var::server_seed_date_text, s.date.substr(6, 2) + "-" + s.date.substr(4, 2) + "-" + s.date.substr(0, 4));
    Set(self, var::server_new_daily_in, (kSecondsPerDay - (s.hours * 3600.0 + s.minutes * 60.0 + s.seconds)) * kMicros);
    if (!Eq(Get(self, var::os_type), kSwitchConsole) || Eq(Get(self, var::switch_server_error), 0))
        Set(self, var::server_received, 1);
    Set(self, var::current_time_now, BuiltinReal(self, other, builtin::get_timer));
    Value when, r;
    Builtin(self, other, when, builtin::date_create_datetime, double(Number(s.date, 0, 4)), double(Number(s.date, 4, 2)),
            double(Number(s.date, 6, 2)), 5.0, 0.0, 0.0);
    Set(self, var::server_weekday, BuiltinReal(self, other, builtin::date_get_weekday, when));

    Value played;
    ReadGlobal(var::daily_played_list.slot, *played);
    const Value date(s.date.c_str());
    if (!Eq(BuiltinReal(self, other, builtin::ds_list_find_index, played, date), -1)) {
        Set(self, var::daily_played, 1);
        return;
    }
    Builtin(self, other, r, builtin::ds_list_clear, played);
    Set(self, var::daily_played, 0);
    if (Exists(self, other, kMainMenuGenerator) && Eq(GetGlobal(var::menu_content), kPlayPage))
        With(self, other, kMainMenuGenerator, [&] { main_menu::MainMenuContent(self, other, r); });
}

void SeedReply(CInstance* self, CInstance* other, const Value& reply) {
    using namespace script;
    Set(self, var::server_seed_waiting, 0);
    std::string body;
    SeedText seed;
    bool ok = Eq(FindNumber(self, other, reply, "status", -1), 0) &&
              Eq(FindNumber(self, other, reply, "http_status", 0), 200) && FindText(self, other, reply, "result", body);
    if (ok) {
        Value text;
        Builtin(self, other, text, builtin::base64_decode, body.c_str());
        const char* chars = text->Kind() == kKindString ? text->GetStringText() : nullptr;
        ok = chars && ReadSeedText(std::string(chars, size_t(text->str->length)), seed);
    }
    if (ok)
        SeedTaken(self, other, seed);
    else
        SeedFailed(self, other);
}

// At most 32 characters of a row's name (a longer one is cut at a
// character's start, never inside one); a structure nested there is 0.
std::string NameOf(CInstance* self, CInstance* other, double row) {
    Value v;
    if (HoldsStructure(row, "name"))
        v.SetReal(0);
    else
        Find(self, other, Value(row), "name", v);
    std::string name = runtexts::TextOf(self, other, v.Get());
    size_t characters = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
        if (++characters > kMaxNameCharacters) return name.substr(0, i);
    }
    return name;
}

// The document's uid as its digits (1 to 20); "" when it is none.
std::string UidOf(CInstance* self, CInstance* other, const Value& doc) {
    Value v;
    Find(self, other, doc, "uid", v);
    std::string uid;
    if (v->Kind() == kKindString) {
        uid = runtexts::TextOf(self, other, v.Get());
    } else if (IsNumber(*v) && v.Real() >= 0 && v.Real() == static_cast<double>(static_cast<int64_t>(v.Real()))) {
        uid = std::to_string(static_cast<int64_t>(v.Real()));
    }
    if (uid.empty() || uid.size() > kMaxUidDigits || !Digits(uid, 0, uid.size())) return "";
    return uid;
}

void TakeRows(CInstance* self, CInstance* other, double defaults) {
    using namespace script;
    const Value doc(defaults);
    Value success;
    Find(self, other, doc, "success", success);
    const bool succeeded = success->Kind() == kKindString ? runtexts::TextOf(self, other, success.Get()) == "1"
                                                          : IsNumber(*success) && Eq(success.Real(), 1);
    if (!succeeded) return;
    // A document whose rows are no list is no board.
    const double entries = NestedIn(defaults, "entries", Nest::kList);
    if (entries < 0) return;
    const Value list(entries);
    const double size = BuiltinReal(self, other, builtin::ds_list_size, list);
    const int32_t n = static_cast<int32_t>(size < kMaxRows ? size : kMaxRows);
    for (int32_t i = 0; i < n; ++i) {
        const double rowMap = MapItem(entries, i);
        WriteText(self, var::daily_name, rowMap >= 0 ? NameOf(self, other, rowMap) : "", i);
        // A score or rank is kept as it comes, a text as a text; the board
        // draws either as it stands.
        Value points, rank;
        RowValue(rowMap, "score", points);
        RowValue(rowMap, "rank", rank);
        Write(self, var::daily_points.slot, points.Get(), i);
        Write(self, var::daily_rank.slot, rank.Get(), i);
    }
    Set(self, var::daily_size, n, 0);
    Set(self, var::daily_results_ready, 1);
    const std::string uid = UidOf(self, other, doc);
    if (!uid.empty()) WriteText(self, var::df_user_id, uid);
    const double pos = FindNumber(self, other, doc, "pos", -1);
    Set(self, var::daily_my_pos, pos >= 0 && pos < n && pos == static_cast<double>(static_cast<int32_t>(pos)) ? pos : -1, 0);
}

void BoardReply(CInstance* self, CInstance* other, const Value& reply) {
    using namespace script;
    std::string body;
    if (!Eq(FindNumber(self, other, reply, "status", -1), 0) || !FindText(self, other, reply, "result", body)) return;
    const double doc = BuiltinReal(self, other, builtin::json_decode, body.c_str());
    if (Eq(doc, -1)) return;
    if (body[0] == '{') {
        const double defaults = NestedIn(doc, "default", Nest::kMap);
        if (defaults >= 0) TakeRows(self, other, defaults);
    }
    // The top map owns everything nested in it.
    Value r;
    Builtin(self, other, r, builtin::ds_map_destroy, doc);
}

}  // namespace async_http

ScriptValue* tsl_Script_MainControllerAsyncHTTP(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    using namespace async_http;
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value reply;
    Read(self, var::async_load.slot, *reply);
    Value id;
    Find(self, other, reply, "id", id);
    if (!IsNumber(*id) || id.Real() < 0) return result;
    // While a body arrives, a map with "status" 1 comes every frame; only the
    // finished reply counts, once.
    if (Eq(FindNumber(self, other, reply, "status", -1), 1)) return result;
    frame.Line(1);
    if (Eq(id.Real(), Get(self, var::server_seed_map))) SeedReply(self, other, reply);
    frame.Line(2);
    if (Eq(id.Real(), Get(self, var::lb_score_id))) BoardReply(self, other, reply);
    return result;
}

void tsl_Object_o_MainController_Other_62(CInstance* self, CInstance* other) {
    using namespace async_http;
    script::Frame frame(__func__);
    event_rows::Run(self, other, frame, game::row::MainControllerAsyncHTTP);
}
