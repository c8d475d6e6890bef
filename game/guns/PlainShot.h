// The plain flight on the bullet frame of the shots of the frost guns, the
// fracture gun, the spool and the swarm gun: the frame's
// defaults, aimed and shown on the first step, then flown part by part until
// the first target, wall or range end, leaving the gun's mark where it stops.
// A shot whose own flight differs builds on the frame's pieces instead.
#pragma once

#include <cstdint>

#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"

namespace plain_shot {

constexpr int32_t kNoMark = -1;
constexpr double kMarkSpeed = 0.3;
constexpr double kDepthBehind = 4;

// What a plain shot leaves where it stops: its wall mark (at a wall, or in
// front of a boss that takes no damage) and its ground mark at the range
// end; kNoMark where it leaves none. The environment sound follows.
struct PlainShot {
    int32_t wall = kNoMark;
    int32_t ground = kNoMark;

    static double HitSound(CInstance* self) { return bullet_frame::PlainWeapon::HitSound(self); }
    static double PlayerDamage(CInstance* self) { return bullet_frame::PlainWeapon::PlayerDamage(self); }

    void Stopped(CInstance* self, CInstance* other, bullet_frame::Stop at, double depth) const {
        const int32_t mark = at == bullet_frame::Stop::Range ? ground : wall;
        if (mark != kNoMark)
            bullet_frame::Mark(self, other, {mark, kMarkSpeed, mark, kMarkSpeed}, at, depth, bullet_frame::X(self),
                               bullet_frame::Y(self));
        player_bullet::Sound(self, other, bullet_frame::PlainWeapon::StopSound(self));
    }
};

inline void Create(CInstance* self, CInstance* other, script::Frame& frame) {
    bullet_frame::HiddenShot(self, other, frame);
}

inline void Step(CInstance* self, CInstance* other, script::Frame& frame, const PlainShot& shot) {
    bullet_frame::Step(
        self, other, frame, kDepthBehind, [&] { bullet_frame::Show(self); },
        [&](int32_t) { return bullet_frame::PlainPart(self, other, frame, shot); });
}

// A piece that only pauses and goes on its first unpaused step: what a shot
// makes before its own behaviour is there can never outstay its maker.
inline void PieceCreate(CInstance* self, CInstance* other, script::Frame& frame) {
    script::StartPausable(self, other, frame);
}

inline void PieceStep(CInstance* self, CInstance* other, script::Frame& frame) {
    if (script::HeldByPause(self, other, frame)) return;
    script::BuiltinReal(self, other, game::builtin::instance_destroy);
}

}  // namespace plain_shot
