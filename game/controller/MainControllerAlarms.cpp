// The controller's timed jobs on its delta-time alarms 0 to 3, 5 and 6: the
// leaderboard retry, the display flag, the menus' repeat flags, the rank
// reveal of a tournament round and the chain of a run's end screens. Alarm 4,
// the level end, has a file of its own.
#include "game/GameMediaRefs.h"
#include "game/OnlineCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"
#include "game/controller/ControllerAlarms.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kDaily = game::object::o_Daily;
constexpr int32_t kUnlockLock = game::object::o_unlock_lock;
constexpr int32_t kThud = game::sound::snd_main_controller_alarms_thud;
constexpr int32_t kSlots = 4;
constexpr double kDailyRun = 2;
constexpr double kUploadRetries = 3;

bool Exists(CInstance* self, CInstance* other, int32_t object) {
    return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, object));
}

}  // namespace

namespace controller {

void EndScreenCue(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    settings::PlaySound(self, other, r, {.sound = kThud, .priority = 10, .loop = 0, .pitch = -1});
    SetGlobal(var::ss_amp, 4);
    SetGlobal(var::ss_f, 0.2);
}

}  // namespace controller

// A leaderboard upload that failed is tried again, at most three times; the
// expiry after that gives up and removes the daily-score object.
ScriptValue* tsl_Script_MainControllerAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double times = Get(self, var::steam_lb_upload_times);
    if (Lt(times, kUploadRetries)) {
        if (Exists(self, other, kDaily)) SetOf(kDaily, var::can_submit, 1);
        Set(self, var::steam_lb_upload_times, times + 1);
        return result;
    }
    frame.Line(2);
    // With no daily-score object left there is nothing to give up on: the
    // counter stays where it is.
    if (Exists(self, other, kDaily)) {
        Set(self, var::steam_lb_upload_times, 0);
        Value r;
        Builtin(self, other, r, builtin::instance_destroy, kDaily);
    }
    return result;
}

ScriptValue* tsl_Script_MainControllerAlarm1(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, var::show_fps, 1);
    return result;
}

// The next vertical menu move may happen.
ScriptValue* tsl_Script_MainControllerAlarm2(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, var::switch_menu_item, 1);
    return result;
}

// The next horizontal menu move and the next page of a popup dialog may happen.
ScriptValue* tsl_Script_MainControllerAlarm3(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, var::switch_menu_item_x, 1);
    script::Set(self, var::switch_log_page, 1);
    return result;
}

// Reveals the next rank of a tournament round, one every 0.4 seconds, until
// no slot holds the rank looked for. Of two slots with the same rank only the
// lower is shown: the rank looked for moves past it at the first match.
ScriptValue* tsl_Script_MainControllerAlarm5(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double before = Get(self, var::search_for_pos);
    frame.Line(2);
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (Eq(Get(self, var::player_pos, slot), Get(self, var::search_for_pos))) {
            Set(self, var::player_pos_show, 1, slot);
            Set(self, var::search_for_pos, Get(self, var::search_for_pos) + 1);
            break;
        }
    }
    frame.Line(3);
    if (Ne(Get(self, var::search_for_pos), before)) {
        Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * 0.4), 5);
        controller::EndScreenCue(self, other);
    }
    return result;
}

// The end of a run, one expiry per step: the daily score (daily runs with
// Steam or without it), then one unlock ceremony per entry of end_unlocked, then the scores.
ScriptValue* tsl_Script_MainControllerAlarm6(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    // A build without Steam posts its daily score to the score server too.
    if (Eq(GetGlobal(var::run), kDailyRun) && Eq(Get(self, var::daily_end_active), 1) &&
        (Eq(GetGlobal(var::drm_free), 1) || Truth(BuiltinReal(self, other, builtin::steam_initialised)))) {
        Set(self, var::daily_score_show, 1);
        Set(self, var::daily_end_active, 0);
        controller::EndScreenCue(self, other);
        online::SubmitDailyScore(self, other, r);
        return result;
    }
    frame.Line(2);
    Value unlocked;
    ReadGlobal(var::end_unlocked.slot, *unlocked);
    if (Ge(BuiltinReal(self, other, builtin::ds_list_size, unlocked), 1)) {
        const double lock = BuiltinReal(self, other, builtin::instance_create_depth, 272, 183, -14998, kUnlockLock);
        Value text;
        Builtin(self, other, text, builtin::ds_list_find_value, unlocked, 0);
        WriteTo(static_cast<int32_t>(lock), var::show_text.slot, *text);
        Builtin(self, other, r, builtin::ds_list_delete, unlocked, 0);
        return result;
    }
    frame.Line(3);
    SetGlobal(var::show_unlocks, 0);
    SetGlobal(var::show_scores, 1);
    controller::EndScreenCue(self, other);
    return result;
}
