// The fanned shots of this family (the fracture gun's shards, the swarm gun's
// bullets): made hidden, fanned evenly over the gun's spread around the aim on
// their first step, then flown on the bullet frame to their first target, wall
// or range end, where they leave their gun's mark before a hidden door shows.
#pragma once

#include <cstdint>

#include "game/bullets_dominator_to_piranha/PlainShot.h"
#include "game/common/BulletFan.h"

namespace family4 {

// The Create: the shot's head, the fan not yet worked out, the range's
// start, hidden until its first step.
inline void FanCreate(CInstance* self, CInstance* other, script::Frame& frame) {
    namespace var = game::var;
    player_bullet::StartShot(self, other, frame);
    frame.Line(6);
    for (const VariableRefEntry* v : {&var::angle_gap, &var::angle_half, &var::half_dir}) script::Set(self, *v, 0);
    frame.Line(7);
    bullet_frame::StartRange(self);
    frame.Line(8);
    script::Set(self, var::visible, 0);
}

// One part's tests of a fanned shot, in the frame's order; true when it
// ends. A player takes the damage rounded up. The shot gives:
//   static void Heard(CInstance*, CInstance*, double sound)
//                       its hit sound at every hit, by its own rule;
//   static void Stopped(CInstance*, CInstance*, bullet_frame::Stop)
//                       its mark, and its sound, where it stops unhurt.
// At a wall the mark comes before a hidden door there shows.
template <typename Shot>
inline bool FanPart(CInstance* self, CInstance* other, script::Frame& frame) {
    using bullet_frame::Kind;
    using bullet_frame::Stop;
    const bullet_frame::Target t = bullet_frame::Found(self, other, frame);
    const double sound = script::Get(self, game::var::bullet_sound);
    auto hear = [sound](CInstance* s, CInstance* o) { Shot::Heard(s, o, sound); };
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
                Shot::Stopped(self, other, Stop::Boss);
            return true;
        case Kind::Player: {
            const double damage = script::BuiltinReal(self, other, game::builtin::ceil,
                                                      script::Get(self, game::var::bullet_hitpoints));
            bullet_frame::StrikePlayerHeard(self, other, t.id, damage, hear, bullet_frame::Back::ToStart);
            return true;
        }
        case Kind::None:
            break;
    }
    if (bullet_frame::TouchedWall(self, other, frame, false)) {
        Shot::Stopped(self, other, Stop::Wall);
        player_bullet::RevealDoorHere(self, other);
        return true;
    }
    if (bullet_frame::PastRange(self, other, frame)) {
        Shot::Stopped(self, other, Stop::Range);
        return true;
    }
    return false;
}

}  // namespace family4
