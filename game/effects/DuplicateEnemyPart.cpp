// A piece of the burst around a duplicated enemy: flies off, spins, brakes
// and shrinks until it is too small to see.
#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"

// Gives a piece a random picture, size, heading, speed and spin once, then lets the Step play
// these out with no further chance involved. Speed and size decay by powers of the step's time d,
// so the flight hardly depends on the frame rate. The size is also the lifetime: nothing else in
// the Step ends the piece.
ScriptValue* tsl_Script_DuplicateEnemyPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using effect_common::Irandom;
    using effect_common::RandomRange;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, game::builtin::choose, game::sprite::s_duplicate_enemy_part_bullet_green_1,
                    game::sprite::s_duplicate_enemy_part_bullet_cyan_2,
                    game::sprite::s_duplicate_enemy_part_bullet_blue_3));
    frame.Line(4);
    // 359 is the top because 360 would be the same angle as 0.
    Set(self, var::image_angle, Irandom(self, other, 359));
    frame.Line(5);
    const double scale = RandomRange(self, other, 0.7, 1);
    Set(self, var::image_xscale, scale);
    Set(self, var::image_yscale, scale);
    frame.Line(6);
    Set(self, var::dir, Irandom(self, other, 359));
    frame.Line(7);
    Set(self, var::spd, RandomRange(self, other, 1, 3));
    frame.Line(8);
    const double turn = RandomRange(self, other, 0.3, 0.9);
    // The amount and the sign are drawn separately, so a piece turns either way but by at least
    // 0.3 per unit of time; a single range from -0.9 to 0.9 would leave some almost still.
    Set(self, var::rot_spd, turn * BuiltinReal(self, other, game::builtin::choose, 1.0, -1.0));
    frame.Line(9);
    Set(self, var::slow_down_spd, RandomRange(self, other, 0.95, 0.97));
    return result;
}

ScriptValue* tsl_Script_DuplicateEnemyPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // Both are read once, before the braking, so x and y move by the same speed.
    const double spd = Get(self, var::spd), dir = Get(self, var::dir);
    Value r;
    Builtin(self, other, r, builtin::lengthdir_x, spd * d, dir);
    Set(self, var::x, Get(self, var::x) + r.Real());
    // The engine's y axis points down and lengthdir_y allows for it, so the result is added: dir
    // 90 at speed 2 and d 1 gives -2, which is up.
    Builtin(self, other, r, builtin::lengthdir_y, spd * d, dir);
    Set(self, var::y, Get(self, var::y) + r.Real());
    frame.Line(4);
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot_spd) * d);
    frame.Line(5);
    // The power keeps braking even across step lengths: with 0.96, two steps of d 1 and one step
    // of d 2 both leave 0.9216 of the speed.
    Set(self, var::spd, spd * CrMath_Pow(Get(self, var::slow_down_spd), d));
    frame.Line(6);
    // A piece that starts at 0.7 reaches the limit of 0.1 after about 64 units of d, one that
    // starts at 1 after about 76.
    Set(self, var::image_xscale, Get(self, var::image_xscale) * CrMath_Pow(0.97, d));
    Set(self, var::image_yscale, Get(self, var::image_xscale));
    frame.Line(7);
    // Tested after the shrink: a piece never shows a scale of 0.1 or less.
    if (Le(Get(self, var::image_xscale), 0.1)) effect_common::Destroy(self, other);
    return result;
}
