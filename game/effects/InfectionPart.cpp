// A speck of infection: hidden on the step it is made, then drifts up,
// spins, slows and shrinks away. A part given an owner takes one of the
// infection pictures; one without keeps its own.
#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"

ScriptValue* tsl_Script_InfectionPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::owner, effect_common::kNoOne);
    frame.Line(4);
    Set(self, var::spd, 0.5);
    frame.Line(5);
    Set(self, var::dir, 90);
    frame.Line(6);
    const double turn = effect_common::RandomRange(self, other, 2, 4);
    Set(self, var::rot_spd, turn * BuiltinReal(self, other, game::builtin::choose, 1.0, -1.0));
    frame.Line(7);
    Set(self, var::s_spd, 0.02);
    frame.Line(8);
    // Its creator may still name the owner, so the first step decides.
    Set(self, var::first_time, 1);
    frame.Line(9);
    Set(self, var::visible, 0);
    return result;
}

ScriptValue* tsl_Script_InfectionPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        Set(self, var::visible, 1);
        if (Ne(Get(self, var::owner), effect_common::kNoOne))
            Set(self, var::sprite_index,
                BuiltinReal(self, other, builtin::choose, game::sprite::s_infection_part_bullet_yellow_1,
                            game::sprite::s_infection_part_bullet_2, game::sprite::s_infection_part_bullet_white_3,
                            game::sprite::s_infection_part_bullet_black_4));
        return result;
    }
    frame.Line(4);
    const double spd = Get(self, var::spd), dir = Get(self, var::dir);
    Value r;
    Builtin(self, other, r, builtin::lengthdir_x, spd * d, dir);
    Set(self, var::x, Get(self, var::x) + r.Real());
    Builtin(self, other, r, builtin::lengthdir_y, spd * d, dir);
    Set(self, var::y, Get(self, var::y) + r.Real());
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot_spd) * d);
    Set(self, var::spd, spd * CrMath_Pow(0.97, d));
    frame.Line(5);
    // The next scale decides: the speck ends before it would reach 0.3.
    const double next = Get(self, var::image_xscale) - Get(self, var::s_spd) * d;
    if (Le(next, 0.3)) {
        effect_common::Destroy(self, other);
        return result;
    }
    Set(self, var::image_xscale, next);
    Set(self, var::image_yscale, Get(self, var::image_xscale));
    return result;
}
