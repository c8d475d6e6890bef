// The hop that thrown tokens share (the machine's payment, the artefact
// traded to the crow, the crow's gift): once past its sideways move, a token
// rises by `spd_y`, which decays by 0.9 a step, until it passes the midpoint
// `half_dist_point_x`; then it falls with a growing speed clamped onto
// `dest_y`, landing the step it is already there; and it stretches
// vertically as it speeds up. Each token gives its own growth and landing.
#pragma once

#include <cmath>

#include "game/common/GameScript.h"

namespace thrown_token {

// Lines 5 to 8 of a token's step: rise or fall, then the stretch. `pastHalf`
// says whether the token has passed the midpoint; `land` runs when it stands
// on its landing point (the fall still finishes its step).
template <typename Land>
inline void Hop(CInstance* self, script::Frame& frame, double d, bool pastHalf, double growth, Land&& land) {
    using namespace script;
    namespace var = game::var;
    frame.Line(5);
    double spdY = Get(self, var::spd_y);
    if (Ne(Get(self, var::get_up), 0)) {
        if (pastHalf) {
            Set(self, var::get_up, 0);
        } else {
            Set(self, var::y, Get(self, var::y) - spdY * d);
            spdY *= CrMath_Pow(0.9, d);
            Set(self, var::spd_y, spdY);
        }
    } else {
        frame.Line(6);
        const double destY = Get(self, var::dest_y);
        const double y = Get(self, var::y);
        if (Ge(y, destY)) land();
        frame.Line(7);
        Set(self, var::y, Ge(y + spdY * d, destY) ? destY : y + spdY * d);
        spdY *= CrMath_Pow(growth, d);
        Set(self, var::spd_y, spdY);
    }
    frame.Line(8);
    const double s = spdY * 0.3;
    if (Gt(s, 1) && Lt(s, 1.6))
        Set(self, var::image_yscale, s);
    else if (Lt(s, 1))
        Set(self, var::image_yscale, 1);
    const double ys = Get(self, var::image_yscale);
    if (Gt(ys, 1)) Set(self, var::image_xscale, 2 - ys);
}

}  // namespace thrown_token
