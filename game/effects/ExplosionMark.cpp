// The scorch mark a blast leaves on the floor, with a few flames around it;
// fewer flames when many already burn.
#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"

ScriptValue* tsl_Script_ExplosionMarkCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace effect_common;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, game::builtin::choose, game::sprite::s_explosion_mark_shadow_1,
                    game::sprite::s_explosion_mark_shadow_2, game::sprite::s_explosion_mark_shadow_3,
                    game::sprite::s_explosion_mark_shadow_4, game::sprite::s_explosion_mark_shadow_5,
                    game::sprite::s_explosion_mark_shadow_6));
    frame.Line(2);
    // Drawn before the crowd is looked at, so the random sequence moves on even when the value is
    // replaced below.
    double n = IrandomRange(self, other, 2, 4);
    frame.Line(3);
    // Counted before this mark adds its own flames.
    const double burning = Count(self, other, kExplosionFire);
    frame.Line(4);
    // The bounds are exclusive: 31 burning flames leave 1 or 0, 11 to 30 leave 0 or 1 by a plain
    // draw, and 10 keep the 2 to 4 drawn above.
    if (Gt(burning, 30))
        n = Eq(Irandom(self, other, 5), 0) ? 1 : 0;
    else if (Gt(burning, 10))
        n = IrandomRange(self, other, 0, 1);
    frame.Line(5);
    const double x = Get(self, var::x), y = Get(self, var::y);
    // The flames all start at the mark's own point, and an n of 0 makes none.
    for (int32_t k = 0; Lt(k, n); ++k) Create(self, other, x, y, 0, kExplosionFire);
    return result;
}
