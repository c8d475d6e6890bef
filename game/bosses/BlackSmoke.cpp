// The black smoke the vortex leaves: each puff swells, hangs turning for a
// while, then speeds off along its way and fades out.
#include "game/GameMediaRefs.h"
#include "game/bosses/BlackExplosionFamily.h"

// Drives one puff from its making to its removal through flags kept on the instance. The create
// script sets `scale_up` and `hold` and starts alarm 0, whose script does nothing but clear
// `hold`. The step script tests `scale_up` first, then `scale_down`, then `hold`, so a puff that
// is still growing does not speed up even if the alarm has already gone off. Gaining speed ends by
// setting `scale_down`, and that last stage destroys the puff.
ScriptValue* tsl_Script_BlackSmokeCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    using namespace black_explosion;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame, 1);
    Set(self, var::first_time, 1);
    frame.Line(3);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::s_black_smoke_dark_puff_1,
                    game::sprite::s_black_smoke_dark_puff_2, game::sprite::s_black_smoke_dark_puff_3));
    Set(self, var::spd, RandomRange(self, other, 0.02, 0.04));
    Set(self, var::dir, 0);
    frame.Line(4);
    Set(self, var::rot, 0.3);
    Set(self, var::rot_sign, Sign(self, other));
    frame.Line(5);
    Set(self, var::size, 0.1);
    // One draw sets both rates of the ending: size falls by this much and alpha by twice as much.
    Set(self, var::size_down, RandomRange(self, other, 0.002, 0.004));
    Set(self, var::scale_down, 0);
    Set(self, var::scale_up, 1);
    frame.Line(6);
    Set(self, var::image_angle, Irandom(self, other, 359));
    Scale(self, 0.1);
    frame.Line(7);
    Set(self, var::delta_alarm, Seconds(3.2), 0);
    frame.Line(8);
    Set(self, var::hold, 1);
    return result;
}

ScriptValue* tsl_Script_BlackSmokeAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace black_explosion;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::hold, 0);
    return result;
}

ScriptValue* tsl_Script_BlackSmoke(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace black_explosion;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (Reveal(self)) return result;
    frame.Line(4);
    // Read before the branches, which work out the new speed from it, so a gain in speed moves the
    // puff from the next step on.
    double spd = Get(self, var::spd);
    Move(self, other, spd * d, Get(self, var::dir));
    Set(self, var::image_angle,
        Get(self, var::image_angle) + Get(self, var::rot) * d * Get(self, var::rot_sign));
    double size = Get(self, var::size);
    if (Eq(Get(self, var::scale_up), 1)) {
        frame.Line(5);
        // From the starting 0.1 at d = 1 the size goes 0.3, 0.5, 0.7, 0.9 and then to exactly 1,
        // which ends the growth.
        if (Lt(size + 0.2 * d, 1)) {
            size += 0.2 * d;
        } else {
            size = 1;
            Set(self, var::scale_up, 0);
        }
        Set(self, var::size, size);
        Scale(self, size);
    } else if (Eq(Get(self, var::scale_down), 1)) {
        frame.Line(6);
        const double down = Get(self, var::size_down);
        // It never shrinks below half; the fade ends it.
        if (Gt(size - down * d, 0.5)) {
            size -= down * d;
            Set(self, var::size, size);
            Scale(self, size);
        }
        // With `size_down` at 0.004 and d = 1, alpha loses 0.008 a step, so a fade from 1 takes
        // about 125 steps, as long as the shrink from 1 to 0.5.
        const double alpha = Get(self, var::image_alpha);
        if (Gt(alpha - down * 2 * d, 0))
            Set(self, var::image_alpha, alpha - down * 2 * d);
        else
            effect_common::Destroy(self, other);
        Set(self, var::spd, spd + 0.0005 * d);
    } else if (Eq(Get(self, var::hold), 0)) {
        frame.Line(7);
        // At d = 1 a puff that began at 0.02 needs about 80 steps to reach 0.1, and one that began
        // at 0.04 about 60.
        if (Lt(spd + 0.001 * d, 0.1))
            Set(self, var::spd, spd + 0.001 * d);
        else
            Set(self, var::scale_down, 1);
    }
    return result;
}
