// The glow of a duplicated enemy: swells to full size, then fades out by a
// tenth a step, drawn additively so that it brightens what lies beneath.
#include "game/common/EffectCommon.h"

ScriptValue* tsl_Script_DuplicateEnemyGlowCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::scale_up, 1);
    frame.Line(4);
    Set(self, var::image_xscale, 0.5);
    Set(self, var::image_yscale, 0.5);
    return result;
}

ScriptValue* tsl_Script_DuplicateEnemyGlow(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    const double scale = Get(self, var::image_xscale);
    frame.Line(3);
    if (Eq(Get(self, var::scale_up), 1)) {
        // Never past full size, however long the frame.
        const double grown = scale * CrMath_Pow(1.2, d);
        if (Lt(grown, 1)) {
            Set(self, var::image_xscale, grown);
        } else {
            Set(self, var::image_xscale, 1);
            Set(self, var::scale_up, 0);
        }
        Set(self, var::image_yscale, Get(self, var::image_xscale));
        return result;
    }
    frame.Line(4);
    // The next scale decides, so the glow never shows 0.1 or less.
    const double faded = scale * CrMath_Pow(0.9, d);
    if (Le(faded, 0.1)) {
        effect_common::Destroy(self, other);
        return result;
    }
    Set(self, var::image_xscale, faded);
    Set(self, var::image_yscale, Get(self, var::image_xscale));
    return result;
}

ScriptValue* tsl_Script_DuplicateEnemyGlowDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    constexpr double kSrcAlpha = 5, kOne = 2, kNormal = 0;  // bm_src_alpha, bm_one, bm_normal
    Value r;
    frame.Line(1);
    Builtin(self, other, r, game::builtin::gpu_set_blendmode_ext, kSrcAlpha, kOne);
    frame.Line(2);
    Builtin(self, other, r, game::builtin::draw_self);
    frame.Line(3);
    Builtin(self, other, r, game::builtin::gpu_set_blendmode, kNormal);
    return result;
}
