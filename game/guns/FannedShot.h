// The straight fanned shots (the bit's and the wane's): made
// hidden, fanned over the gun's spread on their first step, then flown to
// their first target, wall or range end, leaving their effects at their own
// depth, in front of a boss too.
#pragma once

#include "game/guns/BulletFan.h"
#include "game/guns/FlightPass.h"

namespace fanned {

// A fanned shot's hit sound as it is; where it stops unhurt, the pass's
// effect and the environment sound.
struct Shot {
    flight_pass::Pass pass;

    static void Heard(CInstance* self, CInstance* other, double sound) { player_bullet::Sound(self, other, sound); }
    void Stopped(CInstance* self, CInstance* other, bullet_frame::Stop at) const {
        pass.Stopped(self, other, at, script::Get(self, game::var::depth));
    }
};

// The Step: the fan worked out, aimed and shown on the first step, then the
// fanned flight with `damage` to a tournament player.
inline void Step(CInstance* self, CInstance* other, script::Frame& frame, const flight_pass::Effects& effects,
                 bullet_fan::PlayerDamage damage) {
    const Shot shot{{effects}};
    bullet_frame::Step(
        self, other, frame, flight_pass::kDepthBehind,
        [&] {
            bullet_fan::Spread(self, other);
            bullet_frame::Show(self);
        },
        [&](int32_t) { return bullet_fan::Part(self, other, frame, shot, damage); });
}

}  // namespace fanned
