// The trails some shots leave (the void's, the blitz's, the zigzag's): a part
// made each time the shot has got a drawn gap away from the last one, and the
// part itself, which drifts on at a share of the shot's speed, spins and
// shrinks away.
#pragma once

#include <cstdint>

#include "game/common/GameScript.h"
#include "game/guns/PlayerBullet.h"

namespace bullet_trail {

// One gun's trail: the gap drawn after each part, how far a part may be made
// off the shot, its turn off the shot's way (0: none drawn), the share of the
// shot's speed it keeps; then the part's own spin, the turn of its way per
// step (0: it runs straight, none drawn), its shrink and the size it goes at;
// the sizes it is made at, and whether its spin's sign is drawn before its
// size.
struct Trail {
    int32_t object;
    double gapLo, gapHi;
    double offset;
    double turn;
    double speedLo, speedHi;
    double spinLo, spinHi;
    double curlLo, curlHi;
    double shrink;
    double gone;
    double scaleLo = 0.5, scaleHi = 1;
    bool signFirst = false;
};

// A signed random amount: its size drawn first, then its sign (or, with
// `signFirst`, the other way round).
inline double SignedAmount(CInstance* self, CInstance* other, double lo, double hi, bool signFirst = false) {
    using script::BuiltinReal;
    if (signFirst) {
        const double sign = BuiltinReal(self, other, game::builtin::choose, 1, -1);
        return sign * BuiltinReal(self, other, game::builtin::random_range, lo, hi);
    }
    const double size = BuiltinReal(self, other, game::builtin::random_range, lo, hi);
    return BuiltinReal(self, other, game::builtin::choose, 1, -1) * size;
}

// The shot's trail after a move: once it stands more than spawn_part_dist from
// the last part, a new part is made about here, just behind it, and sent on
// along the shot's way.
inline void LeaveTrail(CInstance* self, CInstance* other, const Trail& t) {
    namespace var = game::var;
    namespace builtin = game::builtin;
    using script::BuiltinReal;
    using script::Get;
    using script::Set;
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (!script::Gt(
            BuiltinReal(self, other, builtin::point_distance, x, y, Get(self, var::last_x), Get(self, var::last_y)),
            Get(self, var::spawn_part_dist)))
        return;
    Set(self, var::last_x, x);
    Set(self, var::last_y, y);
    Set(self, var::spawn_part_dist, BuiltinReal(self, other, builtin::irandom_range, t.gapLo, t.gapHi));
    const double px = x + BuiltinReal(self, other, builtin::irandom_range, -t.offset, t.offset);
    const double py = y + BuiltinReal(self, other, builtin::irandom_range, -t.offset, t.offset);
    const int32_t p =
        int32_t(BuiltinReal(self, other, builtin::instance_create_depth, px, py, Get(self, var::depth) + 1, t.object));
    double dir = Get(self, var::bullet_dir);
    if (t.turn != 0) dir += BuiltinReal(self, other, builtin::irandom_range, -t.turn, t.turn);
    script::SetOf(p, var::dir, dir);
    script::SetOf(p, var::spd,
                  Get(self, var::bullet_speed) * BuiltinReal(self, other, builtin::random_range, t.speedLo, t.speedHi));
}

inline void Resize(CInstance* self, double scale) {
    script::Set(self, game::var::scale, scale);
    script::Set(self, game::var::image_xscale, scale);
    script::Set(self, game::var::image_yscale, scale);
}

// A part's Create: still until the shot sends it, spinning, curling where the
// trail curls, at a random size.
inline void TrailPartCreate(CInstance* self, CInstance* other, script::Frame& frame, const Trail& t) {
    namespace var = game::var;
    script::StartPausable(self, other, frame);
    frame.Line(3);
    script::Set(self, var::spd, 0);
    script::Set(self, var::rot, SignedAmount(self, other, t.spinLo, t.spinHi, t.signFirst));
    script::Set(self, var::dir, 0);
    if (t.curlHi != 0) script::Set(self, var::dir_rot, SignedAmount(self, other, t.curlLo, t.curlHi));
    frame.Line(4);
    Resize(self, script::BuiltinReal(self, other, game::builtin::random_range, t.scaleLo, t.scaleHi));
    script::Set(self, var::scale_down, t.shrink);
}

// A part's step: held while paused; otherwise drawn behind what stands at its
// feet, it moves, curls, spins and shrinks, and goes once the next shrink
// would leave it no bigger than its last size.
inline void TrailPartStep(CInstance* self, CInstance* other, script::Frame& frame, const Trail& t) {
    namespace var = game::var;
    using script::Get;
    using script::Set;
    const double dtr = script::Dtr();
    if (script::HeldByPause(self, other, frame)) return;
    frame.Line(3);
    Set(self, var::depth, -Get(self, var::y) + 1);
    player_bullet::Move(self, other, Get(self, var::spd) * dtr, Get(self, var::dir));
    frame.Line(4);
    if (t.curlHi != 0) Set(self, var::dir, Get(self, var::dir) + Get(self, var::dir_rot) * dtr);
    Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot) * dtr);
    frame.Line(5);
    const double next = Get(self, var::scale) - Get(self, var::scale_down) * dtr;
    if (script::Gt(next, t.gone)) {
        Resize(self, next);
    } else {
        script::BuiltinReal(self, other, game::builtin::instance_destroy);
    }
}

}  // namespace bullet_trail
