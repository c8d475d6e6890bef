// The flight and hit pass the zigzag's, the thistle's, the crag's, the
// vengeance gun's, the iceberg's and the fanned shots share, on the bullet frame: the
// pause gate, depth from y, a first step that only aims and shows the shot,
// then the flight in parts of at most 2 pixels, each part tested for a target
// (players in a tournament, else the nearest enemy, static enemy and boss),
// then a wall, then the range; each stop leaves the gun's effect and sound.
// A gun whose flight differs takes the frame's pieces and orders them itself.
#pragma once

#include <cstdint>

#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"

namespace flight_pass {

constexpr int32_t kNoEffect = -1;
constexpr double kDepthBehind = 4;

// How an effect is turned where a shot stops: left as its own Create made it,
// like the shot, or at random.
enum class Turn { Keep, Bullet, Random };

// An effect a shot leaves: its object (kNoEffect for none), its animation
// speed and its turn.
struct Effect {
    int32_t object = kNoEffect;
    double speed = 0.3;
    Turn turn = Turn::Bullet;
};

// The effects of a shot at a wall, at a boss that takes no damage (one depth
// nearer than the boss, or at the shot's own depth where `bossWallAtBoss` is
// false) and at its range end.
struct Effects {
    Effect wall;
    Effect bossWall;
    Effect range;
    bool bossWallAtBoss = true;
};

// The effect `e` at the shot's place and `depth`, animating and turned as
// it says; nothing for kNoEffect.
inline void Leave(CInstance* self, CInstance* other, const Effect& e, double depth) {
    if (e.object == kNoEffect) return;
    const double id = player_bullet::Effect(self, other, bullet_frame::X(self), bullet_frame::Y(self), depth,
                                            e.object, e.speed);
    if (e.turn == Turn::Keep) return;
    const double angle = e.turn == Turn::Bullet
                             ? script::Get(self, game::var::image_angle)
                             : script::BuiltinReal(self, other, game::builtin::irandom, 359);
    script::SetOf(int32_t(id), game::var::image_angle, angle);
}

// The frame's weapon of a plain shot on the pass: the gun's hit sound and
// damage as they are; where it stops, its effect, then the environment sound.
struct Pass {
    Effects effects;

    static double HitSound(CInstance* self) { return bullet_frame::PlainWeapon::HitSound(self); }
    static double PlayerDamage(CInstance* self) { return bullet_frame::PlainWeapon::PlayerDamage(self); }

    void Stopped(CInstance* self, CInstance* other, bullet_frame::Stop at, double depth) const {
        const Effect& e = at == bullet_frame::Stop::Wall   ? effects.wall
                          : at == bullet_frame::Stop::Boss ? effects.bossWall
                                                           : effects.range;
        const bool ownDepth = at == bullet_frame::Stop::Boss && !effects.bossWallAtBoss;
        Leave(self, other, e, ownDepth ? script::Get(self, game::var::depth) : depth);
        player_bullet::Sound(self, other, bullet_frame::PlainWeapon::StopSound(self));
    }
};

// The shot's Create: the bullet defaults, hidden until its first step.
inline void Create(CInstance* self, CInstance* other, script::Frame& frame) {
    bullet_frame::HiddenShot(self, other, frame);
}

// One part's tests in the pass's order; true when the shot has stopped.
inline bool Part(CInstance* self, CInstance* other, script::Frame& frame, const Pass& pass) {
    return bullet_frame::PlainPart(self, other, frame, pass);
}

// A whole Step of a plain shot.
inline void Step(CInstance* self, CInstance* other, script::Frame& frame, const Pass& pass) {
    bullet_frame::Step(
        self, other, frame, kDepthBehind, [&] { bullet_frame::Show(self); },
        [&](int32_t) { return Part(self, other, frame, pass); });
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

// Whether a live target outside a tournament touches the shot: the nearest
// enemy, the nearest static enemy and the nearest boss with lives, hurtable
// or not; each is looked at, for the shots that burst rather than hit.
inline bool TouchesTarget(CInstance* self, CInstance* other) {
    using player_bullet::kNoone;
    bool touched = !script::Eq(player_bullet::HurtableEnemy(self, other, bullet_frame::object::kEnemy), kNoone);
    touched |= !script::Eq(player_bullet::HurtableEnemy(self, other, bullet_frame::object::kEnemyStatic), kNoone);
    const double boss = player_bullet::BossMet(self, other);
    if (!script::Eq(boss, kNoone) && script::Gt(script::GetOf(int32_t(boss), game::var::boss_lives), 0)) touched = true;
    return touched;
}

}  // namespace flight_pass
