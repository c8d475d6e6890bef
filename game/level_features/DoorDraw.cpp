// A door's glow draws additively, its alpha scaling its light, and leaves
// the blend normal for what draws next.
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_DoorDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace builtin = game::builtin;
    constexpr double kSrcAlpha = 5, kOne = 2, kNormal = 0;  // bm_src_alpha, bm_one, bm_normal
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::gpu_set_blendmode_ext, kSrcAlpha, kOne);
    frame.Line(2);
    Builtin(self, other, r, builtin::draw_self);
    frame.Line(3);
    Builtin(self, other, r, builtin::gpu_set_blendmode, kNormal);
    return result;
}
