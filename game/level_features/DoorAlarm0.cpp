// The door's opening check: a shut door opens once the level is cleared and
// it is neither locked nor covered; until then it looks again soon.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_DoorAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    if (Eq(Get(self, var::closed), 1) && Eq(GetGlobal(var::all_doors_open), 1) && Eq(Get(self, var::locked), 0) &&
        Eq(Get(self, var::hidden), 0)) {
        frame.Line(2);
        Set(self, var::closed, 0);
        Set(self, var::delta_image_speed, 0.4);
        if (Eq(Get(self, var::final_boss_level), 0)) {
            const double sound = BuiltinReal(self, other, builtin::choose, game::sound::snd_door_alarm0_1,
                                             game::sound::snd_door_alarm0_2, game::sound::snd_door_alarm0_3);
            settings::PlaySound(self, other, r, {.sound = sound, .priority = 12, .loop = 0, .pitch = -1});
        }
        return result;
    }
    frame.Line(3);
    const double wait = GetGlobal(var::qf_speed) * BuiltinReal(self, other, builtin::random_range, 0.1, 0.5);
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, wait), 0);
    return result;
}
