// What the piercing attacks (the drizzler's shot, the melee swings and the
// swipes like them) share: a Create that makes the list of what the attack
// has hurt, a step that scans every instance of each target kind after each
// part (the shared scan), hurting each one once, and passes through walls
// while what lies under it still reacts; and the swing itself.
#pragma once

// An attack gives its own first step and what else it does around the hits:
//   void First(CInstance* self, CInstance* other)      the first step, alone;
//   void Start()                                      before a later step's flight;
//   void Hurt(CInstance* target, CInstance* shot)     right after each hit rule;
//   void Scanned(CInstance* self, CInstance* other)   after every part's scan;
// and, if it marks what it hits before the hit rule runs,
//   void Mark(CInstance* target, CInstance* shot, bullet_frame::Kind kind).

#include <cstdint>

#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"
#include "game/guns/PierceScan.h"
#include "game/guns/PlayerBullet.h"

namespace pierce {

namespace var = game::var;
namespace builtin = game::builtin;
// ---------------------------------------------------------------------------
// Create and Destroy

// The shot's head (the pausable start, the gun's values cleared, no sounds,
// the first step to come), then its animation speed and depth, then an
// empty list of the instances it has hurt.
inline void Defaults(CInstance* self, CInstance* other, script::Frame& frame, double imageSpeed, double depth) {
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    script::Set(self, var::delta_image_speed, imageSpeed);
    frame.Line(7);
    script::Set(self, var::depth, depth);
    frame.Line(8);
    script::Set(self, var::targets, script::BuiltinReal(self, other, builtin::ds_list_create));
}

// The list goes with the attack, unless it is gone already.
inline void Destroy(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(1);
    player_bullet::FreeTargets(self, other);
}

// ---------------------------------------------------------------------------
// The Step

// A whole Step: the frame time and the pause gate (no depth); the first
// step does only the attack's own set-up; every later one flies
// bullet_speed x dtr in parts, and after each part hurts what it meets and
// lets a breakable, a ghost statue and a hidden door under it react to a
// level object it is over, then flies on: a wall never ends it, nor does a
// hit, nor a range.
template <typename Attack>
inline void Step(CInstance* self, CInstance* other, script::Frame& frame, Attack& a) {
    frame.Line(bullet_frame::kLinePause);
    const double dtr = script::Dtr();
    if (script::HeldByPauseAt(self, other, frame, 2)) return;
    frame.Line(bullet_frame::kLineFirstStep);
    if (script::Eq(script::Get(self, var::first_time), 1)) {
        a.First(self, other);
        return;
    }
    a.Start();
    const int32_t parts = bullet_frame::Parts(self, other, frame, dtr);
    for (int32_t i = 0; i < parts; ++i) {
        bullet_frame::MovePart(self, other, i);
        // Every hit is knocked back against the flight.
        pierce_scan::HurtEveryTargetMarked(
            self, other, frame,
            [](CInstance*, CInstance* shot) { return script::Get(shot, var::bullet_dir) + 180; },
            [&](CInstance* target, CInstance* shot, bullet_frame::Kind kind) {
                if constexpr (requires { a.Mark(target, shot, kind); }) a.Mark(target, shot, kind);
            },
            [&](CInstance* target, CInstance* shot) { a.Hurt(target, shot); });
        a.Scanned(self, other);
        bullet_frame::TouchedWall(self, other, frame);
    }
}

// ---------------------------------------------------------------------------
// The swing: a swipe of one animation run at a fixed depth

constexpr double kSwingImageSpeed = 0.45;  // the swing's life: one run of its frames from its making
constexpr double kSwingDepth = -500;       // in front of what it swings through, for good
// Directions of travel strictly within these are drawn unmirrored.
constexpr double kUnmirroredFrom = 91, kUnmirroredTo = 271;

inline void SwingDefaults(CInstance* self, CInstance* other, script::Frame& frame) {
    Defaults(self, other, frame, kSwingImageSpeed, kSwingDepth);
}

struct Swing {
    bool hit = false;  // whether this step's flight has hurt anyone yet

    // Shown and turned back along its way, mirrored on the far side of the
    // thresholds; no move and no test yet.
    static void First(CInstance* self, CInstance*) {
        script::Set(self, var::first_time, 0);
        script::Set(self, var::visible, 1);
        bullet_frame::Aim(self);
        const double dir = script::Get(self, var::bullet_dir);
        if (script::Lt(dir, kUnmirroredFrom) || script::Gt(dir, kUnmirroredTo))
            script::Set(self, var::image_yscale, -1);
    }
    void Start() { hit = false; }
    void Hurt(CInstance*, CInstance*) { hit = true; }
    // Once it has hurt anyone this step, the hit sound starts after each part
    // unless that sound is still playing, whoever started it.
    void Scanned(CInstance* self, CInstance* other) const {
        if (!hit) return;
        const double sound = script::Get(self, var::bullet_sound);
        if (!script::Truth(script::BuiltinReal(self, other, builtin::audio_is_playing, sound)))
            player_bullet::Sound(self, other, sound);
    }
};

}  // namespace pierce
