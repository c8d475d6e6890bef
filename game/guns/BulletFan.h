// The fan of a gun that fires several bullets at once: each bullet of the
// volley turned to its own share of the gun's spread around the aim, and the
// plain flight such fanned bullets share.
#pragma once

#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"

namespace bullet_fan {

// The bullets spread evenly over the gun's spread around the aim, the gap and
// the half-width each rounded; a lone bullet keeps its aim and the fan's
// values as they were.
inline void Spread(CInstance* self, CInstance* other) {
    namespace var = game::var;
    using script::BuiltinReal;
    using script::Get;
    using script::Set;
    const double count = Get(self, var::bullet_count);
    if (!script::Gt(count, 1)) return;
    const double spread = Get(self, var::bullet_spread);
    Set(self, var::angle_gap, BuiltinReal(self, other, game::builtin::round, spread / (count - 1)));
    Set(self, var::angle_half, BuiltinReal(self, other, game::builtin::round, spread / 2));
    Set(self, var::half_dir, Get(self, var::bullet_dir) - Get(self, var::angle_half));
    Set(self, var::bullet_dir,
        Get(self, var::half_dir) + Get(self, var::angle_gap) * (Get(self, var::bullet_number) - 1));
}

// The Create of a fanned bullet: the shot's head, the fan not yet worked
// out, the range's start, hidden until its first step.
inline void Create(CInstance* self, CInstance* other, script::Frame& frame) {
    namespace var = game::var;
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    for (const VariableRefEntry* v : {&var::angle_gap, &var::angle_half, &var::half_dir}) script::Set(self, *v, 0);
    frame.Line(7);
    bullet_frame::StartRange(self);
    frame.Line(8);
    script::Set(self, var::visible, 0);
}

// What a tournament player takes: the bullet's damage as it is or rounded up
// to whole points.
enum class PlayerDamage { AsIs, Whole };

// One part's tests of a fanned bullet, in the frame's order; true when it
// ends. The bullet's `shot` gives:
//   void Heard(CInstance*, CInstance*, double sound)
//                       its hit sound at every hit, by its own rule;
//   void Stopped(CInstance*, CInstance*, bullet_frame::Stop)
//                       its mark, and its sound, where it stops unhurt.
// At a wall the mark comes before a hidden door there shows.
template <typename Shot>
inline bool Part(CInstance* self, CInstance* other, script::Frame& frame, const Shot& shot, PlayerDamage damage) {
    using bullet_frame::Kind;
    using bullet_frame::Stop;
    const bullet_frame::Target t = bullet_frame::Found(self, other, frame);
    const double sound = script::Get(self, game::var::bullet_sound);
    auto hear = [&shot, sound](CInstance* s, CInstance* o) { shot.Heard(s, o, sound); };
    switch (t.kind) {
        case Kind::Enemy:
        case Kind::Static:
            bullet_frame::StrikeEnemyHeard(self, other, t, hear, bullet_frame::Back::ToStart,
                                           [](CInstance*, CInstance*) {});
            return true;
        case Kind::Boss:
            if (player_bullet::BossHurtable(t.id))
                bullet_frame::StrikeBossHeard(self, other, t.id, hear);
            else
                shot.Stopped(self, other, Stop::Boss);
            return true;
        case Kind::Player: {
            const double hp = script::Get(self, game::var::bullet_hitpoints);
            bullet_frame::StrikePlayerHeard(
                self, other, t.id,
                damage == PlayerDamage::Whole ? script::BuiltinReal(self, other, game::builtin::ceil, hp) : hp, hear,
                bullet_frame::Back::ToStart);
            return true;
        }
        case Kind::None:
            break;
    }
    if (bullet_frame::TouchedWall(self, other, frame, false)) {
        shot.Stopped(self, other, Stop::Wall);
        player_bullet::RevealDoorHere(self, other);
        return true;
    }
    if (bullet_frame::PastRange(self, other, frame)) {
        shot.Stopped(self, other, Stop::Range);
        return true;
    }
    return false;
}

}  // namespace bullet_fan
