// The black explosion's spikes: thrust out of the ground in a fan, they
// tremble at full length until called back, then sink away.
#include <cmath>

#include "game/bosses/BlackExplosionFamily.h"

// Thrusts a spike out along dir, makes its length flicker while it stands, and shrinks it away
// once move_back is set. The create script leaves it tiny with dir 0, and the first unpaused step
// turns, places and proportions it from dir, so a creator has to write dir before then. Later
// steps only work on size and the two scales: growth runs up to size_max, start_glitch then hands
// over to the flicker, and move_back overrides both.
ScriptValue* tsl_Script_BlackExplosionSpikeCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    using namespace script;
    using namespace black_explosion;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    Set(self, var::first_time, 1);
    Set(self, var::dir, 0);
    frame.Line(3);
    Set(self, var::size, 0.1);
    Set(self, var::size_max, 1);
    Set(self, var::size_y, 0.1);
    Set(self, var::size_glitch, 1);
    frame.Line(4);
    for (const VariableRefEntry* v : {&var::move_back, &var::scale_up_time, &var::start_glitch}) Set(self, *v, 0);
    frame.Line(5);
    Scale(self, 0.1);
    return result;
}

ScriptValue* tsl_Script_BlackExplosionSpike(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace black_explosion;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    if (Eq(Get(self, var::first_time), 1)) {
        frame.Line(3);
        Set(self, var::first_time, 0);
        Set(self, var::visible, 1);
        // dir also sets the length: at 90 size_max stays within 0.6 to 1, while at 0 or 180 it
        // loses 0.3 and lies within 0.3 to 0.7.
        const double dir = Get(self, var::dir);
        Set(self, var::image_angle, dir);
        // The base steps sideways only.
        Set(self, var::x, Get(self, var::x) + LengthX(self, other, 10, dir));
        // Those leaning to the sides are shorter.
        Set(self, var::size_max, RandomRange(self, other, 0.6, 1) - std::fabs(LengthX(self, other, 0.3, dir)));
        Set(self, var::size_y, RandomRange(self, other, 0.6, 1));
        // The sideways ones stand in front of the upright ones.
        const double y = Get(self, var::y);
        // The two depth ranges do not overlap. At y 200 an upright spike gets -200 to -207 and a
        // leaning one -209 to -216, and the lower depth is in front.
        if (Ge(dir, 60) && Le(dir, 120))
            Set(self, var::depth, -y - IrandomRange(self, other, 0, 7));
        else
            Set(self, var::depth, -y - IrandomRange(self, other, 9, 16));
        return result;
    }
    frame.Line(4);
    double size = Get(self, var::size);
    double length = 1;
    if (!Eq(Get(self, var::move_back), 0)) {
        if (Gt(size - 0.04 * d, 0.05))
            size -= 0.04 * d;
        else
            effect_common::Destroy(self, other);
    } else if (Eq(Get(self, var::start_glitch), 0)) {
        const double most = Get(self, var::size_max);
        // With size_max 0.8 and d = 1 the spike grows 0.1, 0.3, 0.5, 0.7 and is then held at
        // exactly 0.8, which starts the flicker.
        if (Lt(size + 0.2 * d, most)) {
            size += 0.2 * d;
        } else {
            size = most;
            Set(self, var::start_glitch, 1);
        }
    } else {
        // This slow growth is not limited by size_max.
        size += 0.0005 * d;
        const double timer = Get(self, var::scale_up_time);
        // At d = 1 the timer counts to 3 and a new factor is drawn on the fourth step, so each
        // length is held for a few steps.
        if (Lt(timer, 3)) {
            Set(self, var::scale_up_time, timer + d);
        } else {
            Set(self, var::size_glitch, RandomRange(self, other, 0.9, 1.05));
            Set(self, var::scale_up_time, 0);
        }
        length = Get(self, var::size_glitch);
    }
    Set(self, var::size, size);
    // The flicker touches only the scale along the spike. Keeping it out of size stops the random
    // factors from piling up.
    Set(self, var::image_xscale, size * length);
    Set(self, var::image_yscale, size * Get(self, var::size_y));
    return result;
}
