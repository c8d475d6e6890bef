// A rock piece's step: its hop, drawn just in front of its ground line, and
// its spin; a pause freezes it.
#include "game/EffectsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_DoorsHiddenRock(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    effect_common::Hop(self, other);
    Set(self, var::depth, Get(self, var::depth) - 5);
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot_speed) * GetGlobal(var::dtr));
    return result;
}
