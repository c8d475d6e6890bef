// The shots that spin over a shadow of their own (the grenade launcher's
// grenade, the iceberg's block): made hidden with their shadow, they rebound
// off walls on the bullet frame, slow past most of their range until they
// stop, and go with their shadow. A shot gives what is its own as a type:
//
//     struct Shot {
//         static constexpr bool kSpinsAtRest;            // spins once stopped too
//         static void Launch(CInstance*, CInstance*);    // its first step, shadow shown
//         static bool Touched(CInstance*, CInstance*, script::Frame&);  // ends it where it flies
//         static void End(CInstance*, CInstance*, script::Frame&);      // its blast, then Gone
//         static double Slowdown(double speed);          // the speed's factor a step
//         static void Stopped(CInstance*, CInstance*);   // once slow enough: at rest now
//     };
#pragma once

#include <cstdint>

#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletBounce.h"
#include "game/guns/BulletFrame.h"

namespace shadowed_spin {

constexpr int32_t kShadow = game::object::o_bullet_granade_launcher_shadow;
constexpr double kSlowFrom = 0.9;  // of the range
constexpr double kStopAt = 0.2;
constexpr double kSpinMost = 5;
constexpr double kDepthBehind = 4;
constexpr double kUnchangedPitch = -1;

// The shot's own steps after the frame's, by number.
enum Line : int32_t {
    kLineEnd = 9,
    kLineSlow = 10,
    kLineSpin = 11,
};

inline double Shadow(CInstance* self) { return script::Get(self, game::var::shadow); }

inline bool ShadowThere(CInstance* self, CInstance* other) {
    return script::Truth(script::BuiltinReal(self, other, game::builtin::instance_exists, Shadow(self)));
}

// The Create after the bullet's defaults: no fan, its range from here with
// no leg flown yet, hidden, a spin of `spinLeast` to 5 either way, its ticks
// clear, and its shadow made beneath it, hidden and still.
inline void Create(CInstance* self, CInstance* other, script::Frame& frame, double spinLeast) {
    namespace var = game::var;
    namespace builtin = game::builtin;
    using script::BuiltinReal;
    using script::Set;
    using script::SetOf;
    frame.Line(6);
    for (const VariableRefEntry* v : {&var::angle_gap, &var::angle_half, &var::half_dir}) Set(self, *v, 0);
    frame.Line(7);
    bullet_frame::StartRange(self);
    Set(self, var::dist_bounce, 0);
    Set(self, var::hit_once, 0);
    frame.Line(8);
    Set(self, var::visible, 0);
    frame.Line(9);
    const double sign = BuiltinReal(self, other, builtin::choose, -1, 1);
    Set(self, var::rot_spd, sign * BuiltinReal(self, other, builtin::irandom_range, spinLeast, kSpinMost));
    frame.Line(10);
    Set(self, var::start_tick, 0);
    Set(self, var::end_tick, 0);
    Set(self, var::delta_image_speed, 0);
    frame.Line(11);
    const double shadow = BuiltinReal(self, other, builtin::instance_create_depth, bullet_frame::X(self),
                                      bullet_frame::Y(self), 0, kShadow);
    Set(self, var::shadow, shadow);
    SetOf(int32_t(shadow), var::delta_image_speed, 0);
    SetOf(int32_t(shadow), var::image_index, 0);
    SetOf(int32_t(shadow), var::visible, 0);
    frame.Line(12);
    Set(self, var::take_hit, 0);
}

// The shot and its shadow go.
inline void Gone(CInstance* self, CInstance* other) {
    CInstance* s = self;
    CInstance* o = other;
    script::With(s, o, int32_t(Shadow(self)), [&] { script::BuiltinReal(s, o, game::builtin::instance_destroy); });
    script::BuiltinReal(self, other, game::builtin::instance_destroy);
}

// The path flown: the finished legs and the one under way. Reaching the range
// does not end the flight; it only starts the slow-down.
inline void Flown(CInstance* self, CInstance* other, script::Frame& frame) {
    namespace var = game::var;
    frame.Line(bullet_frame::kLineRange);
    script::Set(self, var::distance, script::Get(self, var::dist_bounce) + bullet_frame::FromStart(self, other));
}

// Past most of its range, until it stops, it slows each step, and once slow
// enough it stops.
template <class Shot>
inline void SlowDown(CInstance* self, CInstance* other, script::Frame& frame, double dtr) {
    namespace var = game::var;
    using script::Get;
    frame.Line(kLineSlow);
    if (!script::Gt(Get(self, var::distance), Get(self, var::bullet_distance) * kSlowFrom) ||
        !script::Eq(Get(self, var::start_tick), 0))
        return;
    const double speed = Get(self, var::bullet_speed);
    if (script::Le(speed, kStopAt)) {
        script::Set(self, var::bullet_speed, 0);
        script::Set(self, var::start_tick, 1);
        Shot::Stopped(self, other);
        return;
    }
    script::Set(self, var::bullet_speed,
                speed * script::BuiltinReal(self, other, game::builtin::power, Shot::Slowdown(speed), dtr));
}

// While its shadow lasts (and, for a shot that does not spin at rest, while
// it moves) it spins and the shadow keeps under it.
template <class Shot>
inline void Spin(CInstance* self, CInstance* other, script::Frame& frame, double dtr) {
    namespace var = game::var;
    using script::Get;
    frame.Line(kLineSpin);
    if (!ShadowThere(self, other)) return;
    if (!Shot::kSpinsAtRest && script::Eq(Get(self, var::bullet_speed), 0)) return;
    script::Set(self, var::image_angle, Get(self, var::image_angle) + Get(self, var::rot_spd) * dtr);
    const int32_t shadow = int32_t(Shadow(self));
    script::SetOf(shadow, var::x, bullet_frame::X(self));
    script::SetOf(shadow, var::y, bullet_frame::Y(self));
}

// The shot's step: the frame's pause gate, the first step's launch, then the
// flight in parts, each tested for what the shot touches, then a rebound off
// the touched block's centre (a revealed door ends it too), then the path
// flown; at its end (or its fuse burnt) the shot's end, nothing after it;
// else the slow-down and the spin.
template <class Shot>
inline void Step(CInstance* self, CInstance* other, script::Frame& frame) {
    namespace var = game::var;
    frame.Line(bullet_frame::kLinePause);
    const double dtr = script::Dtr();
    if (!bullet_frame::Awake(self, other, frame, kDepthBehind)) return;
    frame.Line(bullet_frame::kLineFirstStep);
    if (script::Eq(script::Get(self, var::first_time), 1)) {
        player_bullet::StartHere(self);
        Shot::Launch(self, other);
        script::Set(self, var::first_time, 0);
        return;
    }
    const int32_t parts = bullet_frame::Parts(self, other, frame, dtr);
    for (int32_t i = 0; i < parts; ++i) {
        bullet_frame::MovePart(self, other, i);
        bool ends = Shot::Touched(self, other, frame);
        frame.Line(bullet_frame::kLineWall);
        if (bounce::OffBlockCentre(self, other, kUnchangedPitch)) ends = true;
        Flown(self, other, frame);
        if (ends || script::Eq(script::Get(self, var::end_tick), 1)) {
            Shot::End(self, other, frame);
            return;
        }
    }
    SlowDown<Shot>(self, other, frame, dtr);
    Spin<Shot>(self, other, frame, dtr);
}

}  // namespace shadowed_spin
