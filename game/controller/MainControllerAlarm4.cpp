// The level end: a tournament round reveals its winner and shows the scores;
// a story run works out its unlocks, shows them or the scores, saves, and
// then reports each of its first two players to the statistics server.
//
// The server's address is the setting QUILLFRAY_STATISTICS_SERVER; without
// it no report is sent.
#include <cstring>
#include <string>

#include "game/ControllerCalls.h"
#include "game/UnlocksCalls.h"
#include "game/common/FormValue.h"
#include "game/common/GameScript.h"
#include "game/common/ServerSettings.h"
#include "game/controller/ControllerAlarms.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kRunningLevel = game::row::GameState;
constexpr double kChallengeRun = 3;
constexpr int32_t kSlots = 4;
constexpr const char* kReportPath = "/qf/submit.php?";
constexpr const char* kVersion = "1.2.0.0";

// "&name=" and the value as the engine's string() writes it (a whole number
// without decimals, a text unchanged), escaped.
void AppendField(CInstance* self, CInstance* other, std::string& body, const char* name, const ScriptValue& value) {
    if (!body.empty()) body += '&';
    body += name;
    body += '=';
    script::Value text;
    script::Builtin(self, other, text, builtin::string, value);
    const char* chars = text->GetStringText();
    if (chars) formvalue::AppendFormValue(body, std::string_view(chars, size_t(text->str->length)));
}

void AppendNumber(CInstance* self, CInstance* other, std::string& body, const char* name, double number) {
    script::Value value(number);
    AppendField(self, other, body, name, value.Get());
}

void AppendGlobal(CInstance* self, CInstance* other, std::string& body, const char* name, const VariableRefEntry& v) {
    script::Value value;
    script::ReadGlobal(v.slot, *value);
    AppendField(self, other, body, name, value.Get());
}

// One player's texts from the die and win states (element pid of each array).
void AppendText(CInstance* self, CInstance* other, std::string& body, const char* name, const VariableRefEntry& v,
                int32_t pid) {
    script::Value value;
    script::Read(self, v.slot, *value, pid);
    AppendField(self, other, body, name, value.Get());
}

// The thirteen fields of player pid's report.
std::string ReportBody(CInstance* self, CInstance* other, int32_t pid, double runCode) {
    std::string body;
    AppendField(self, other, body, "v", script::Value(kVersion).Get());
    AppendGlobal(self, other, body, "pn", var::players);
    AppendNumber(self, other, body, "pid", pid);
    AppendText(self, other, body, "p", var::an_char_name, pid);
    AppendText(self, other, body, "l", var::an_loop, pid);
    AppendText(self, other, body, "a", var::an_area, pid);
    AppendText(self, other, body, "lvl", var::an_level, pid);
    AppendText(self, other, body, "loc", var::an_lvl_location, pid);
    AppendText(self, other, body, "k", var::an_killed_by, pid);
    AppendText(self, other, body, "t", var::an_time, pid);
    AppendGlobal(self, other, body, "s", var::seed);
    AppendGlobal(self, other, body, "d", var::difficulty);
    AppendNumber(self, other, body, "r", runCode);
    return body;
}

// Sent and forgotten: the request id is not kept and no reply is read.
void PostReport(CInstance* self, CInstance* other, const std::string& url, const std::string& body) {
    serversettings::PostToStatisticsServer(self, other, url, body);
}

void TournamentEnd(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(21);
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (Eq(Get(self, var::player_pos, slot), 1)) {
            Set(self, var::player_pos_show, 1, slot);
            Set(self, var::search_for_pos, Get(self, var::search_for_pos) + 1);
            break;
        }
    }
    frame.Line(22);
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * 0.4), 5);
    frame.Line(23);
    SetGlobal(var::show_scores, 1);
    frame.Line(24);
    controller::EndScreenCue(self, other);
}

void StoryEnd(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    Value r;
    frame.Line(31);
    unlocks::UnlockItems(self, other, r);
    frame.Line(32);
    Value unlocked;
    ReadGlobal(var::end_unlocked.slot, *unlocked);
    if (Ge(BuiltinReal(self, other, builtin::ds_list_size, unlocked), 1) || Eq(Get(self, var::daily_end_active), 1)) {
        Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * 0.1), 6);
        SetGlobal(var::show_unlocks, 1);
    } else {
        frame.Line(33);
        SetGlobal(var::show_scores, 1);
        controller::EndScreenCue(self, other);
    }
    frame.Line(34);
    controller::SaveNow(self, other, r);
    frame.Line(35);
    if (!Eq(GetGlobal(var::analytics), 1)) return;
    const std::string server = serversettings::ServerAddress(self, other, "QUILLFRAY_STATISTICS_SERVER");
    if (server.empty()) return;
    double runCode = GetGlobal(var::run);
    if (Eq(runCode, kChallengeRun)) runCode = 300 + GetGlobal(var::challenge);
    const std::string url = server + kReportPath;
    PostReport(self, other, url, ReportBody(self, other, 0, runCode));
    if (Gt(GetGlobal(var::players), 1)) PostReport(self, other, url, ReportBody(self, other, 1, runCode));
}

}  // namespace

// Lines: 1 the state check, 2 the kind of run, 21 to 24 a tournament round's
// end, 31 to 35 a story run's.
ScriptValue* tsl_Script_MainControllerAlarm4(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Ne(Get(self, var::state), kRunningLevel)) return result;
    frame.Line(2);
    if (Eq(GetGlobal(var::t_on), 1))
        TournamentEnd(self, other, frame);
    else
        StoryEnd(self, other, frame);
    return result;
}
