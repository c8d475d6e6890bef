// A hit enemy's splat: flies off opposite its knock-back, brakes, spins, and
// once slow shrinks until it is gone. Pure decoration; nothing reads it.
#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"

// Prepares a splat at rest with a random spin, shrink rate and picture, then moves it by whatever
// dir and spd it has been given since. The Step runs in two phases told apart by speed alone: from
// 1 upwards the splat flies at full size, below 1 it also shrinks. The Step destroys it once its
// scale is down to 0.1.
ScriptValue* tsl_Script_EnemiesHitSplatCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    // The creator sets the flight right after the Create.
    Set(self, var::dir, 0);
    frame.Line(4);
    // A splat left at 0 stays in place and starts to shrink on its first step, since 0 is already
    // below 1.
    Set(self, var::spd, 0);
    frame.Line(5);
    // Scale lost per unit of d: going from 1 to 0.1 takes between 18 and 30 units.
    Set(self, var::dis_scale, effect_common::RandomRange(self, other, 0.03, 0.05));
    frame.Line(6);
    Set(self, var::rot_spd, effect_common::RandomRange(self, other, -15, 15));
    frame.Line(7);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, game::builtin::choose, game::sprite::s_enemies_hit_splat_bullet_red_1,
                    game::sprite::s_enemies_hit_splat_bullet_orange_2, game::sprite::s_enemies_hit_splat_bullet_pink_3,
                    game::sprite::s_enemies_hit_splat_bullet_purple_4));
    return result;
}

ScriptValue* tsl_Script_EnemiesHitSplat(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    double scale = Get(self, var::image_xscale);
    // Tests the scale left by the step before, so the last small size stays for one step before
    // the splat goes.
    if (Le(scale, 0.1)) {
        effect_common::Destroy(self, other);
        return result;
    }
    frame.Line(4);
    // Kept in a local that the braking below updates, so the shrink test sees the new speed while
    // the move still uses the old one.
    double spd = Get(self, var::spd);
    const double dir = Get(self, var::dir);
    Value r;
    Builtin(self, other, r, builtin::lengthdir_x, spd * d, dir);
    Set(self, var::x, Get(self, var::x) + r.Real());
    Builtin(self, other, r, builtin::lengthdir_y, spd * d, dir);
    Set(self, var::y, Get(self, var::y) + r.Real());
    frame.Line(5);
    // The braking stops at 0.1, so a slow splat creeps on while it shrinks.
    if (Gt(spd, 0.1)) {
        // At d 1, a splat that starts at speed 5 drops below 1 on its 16th step, at about 0.93.
        spd *= CrMath_Pow(0.9, d);
        Set(self, var::spd, spd);
    }
    frame.Line(6);
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot_spd) * d);
    frame.Line(7);
    // Shrinking can begin in the very step that crosses the limit: 1.05 brakes to 0.945 at d 1 and
    // already loses size.
    if (Lt(spd, 1)) {
        scale -= Get(self, var::dis_scale) * d;
        Set(self, var::image_xscale, scale);
        Set(self, var::image_yscale, Get(self, var::image_xscale));
    }
    return result;
}
