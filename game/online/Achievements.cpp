// The two achievements granted from many places: berserk for a high enough
// most hearts, ace for a boss beaten; each only where Steam can take it.
#include "game/common/Achievement.h"

ScriptValue* tsl_Script_AchievementSetBerserk(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    achievement::SetGuarded(self, other, "ach_berserk");
    return result;
}

ScriptValue* tsl_Script_AchievementSetAce(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    achievement::SetGuarded(self, other, "ach_ace");
    return result;
}
