// A big chip of soft ice from the iceberg shot: the small chip's hop and
// turn, thrown farther.
#include "game/EffectsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_IceSoftBigPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    Set(self, var::sprite_index, BuiltinReal(self, other, builtin::choose, 3098.0, 3099.0, 3096.0));
    frame.Line(3);
    const double turn = BuiltinReal(self, other, builtin::irandom_range, 4.0, 10.0);
    Set(self, var::rot_speed, turn * BuiltinReal(self, other, builtin::choose, -1.0, 1.0));
    frame.Line(4);
    effect_common::StartRandomBounce(self, other, {0.6, 1.0, 0.92, 0.94, 1.08, 1.12}, 1, 14, 1, 0.02);
    return result;
}
