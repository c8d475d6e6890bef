// A blast ring's glow: an additive soft disc the ring scales and removes.
#include "game/common/EffectCommon.h"

ScriptValue* tsl_Script_ExplosionGlowCreate(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::glow_alpha, 0);
    return result;
}

ScriptValue* tsl_Script_ExplosionGlowDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    constexpr double kSrcAlpha = 5, kOne = 2, kNormal = 0;  // bm_src_alpha, bm_one, bm_normal
    Value r;
    frame.Line(1);
    // Source alpha with one adds the sprite's colour, weighted by its alpha, to what is already
    // drawn, so overlapping glows brighten each other.
    Builtin(self, other, r, game::builtin::gpu_set_blendmode_ext, kSrcAlpha, kOne);
    frame.Line(2);
    Builtin(self, other, r, game::builtin::draw_self);
    frame.Line(3);
    // The blend mode is shared draw state, not the instance's own, so without this reset whatever
    // is drawn next would be blended additively too.
    Builtin(self, other, r, game::builtin::gpu_set_blendmode, kNormal);
    return result;
}
