// The daily run's record and multiplier: the days already played written to
// the save file, so each day's seed is played once also across restarts, and
// a player's artefact weight turned into the daily score multiplier.
#include <cmath>
#include <string>

#include "game/OnlineCalls.h"
#include "game/common/GameFiles.h"
#include "game/common/SaveFileKeys.h"
#include "game/online/OnlineSupport.h"

ScriptValue* tsl_Script_SaveDailyRun(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace online;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value list, text, value, directory, r;
    frame.Line(1);
    ReadGlobal(var::daily_played_list.slot, *list);
    Builtin(self, other, text, builtin::ds_list_write, list);
    frame.Line(2);
    Builtin(self, other, value, builtin::base64_encode, text);
    frame.Line(3);
    Read(self, var::working_directory.slot, *directory);
    const std::string file = runtexts::TextOf(self, other, directory.Get()) + "gamedata.sav";
    gamefiles::OpenSave(self, other, file);
    Builtin(self, other, r, builtin::ini_write_string, save_keys::kDailyListKey.section, save_keys::kDailyListKey.key,
            value);
    gamefiles::CloseSave(self, other, file);
    frame.Line(4);
    if (Eq(Get(self, var::os_type), kSwitchConsole) && !Eq(Get(self, var::switch_acc), -4))
        Builtin(self, other, r, builtin::switch_save_data_commit);
    return result;
}

// The weight to tenths (halves to the even tenth), rounded up to a whole
// number, at least 1.
ScriptValue* tsl_Script_SetDailyMP(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                   ScriptValue** args) {
    const online::SetDailyMPParams params(argc, args);
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double w = params.weight();
    const double n = script::Round(self, other, w * 10);
    frame.Line(2);
    const double m = script::Ge(n, 1) ? 1 : 0;
    frame.Line(3);
    // The whole tenths' division drops its fraction toward zero.
    const double q = std::trunc((n - 1) / 10);
    frame.Line(4);
    result->SetReal(m + q > 1 ? m + q : 1);
    return result;
}
