// What the frost shots (the frostbite's, the icy's and the polar
// MG's) do alike: the freeze they carry from their Create, the ice burst they
// leave wherever they end, and their hits, which freeze an enemy before its
// hit rule runs so the rule already finds it frozen.
#pragma once

#include <cstdint>

#include "game/GunsCalls.h"
#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"
#include "game/guns/BulletFreeze.h"
#include "game/guns/PlayerBullet.h"

namespace frost {

namespace var = game::var;
using bullet_frame::Back;
using bullet_frame::Kind;
using bullet_frame::Target;
using script::Get;

using bullet_freeze::Freeze;

// The freeze a hit gives: three seconds of the game speed of the moment.
inline void CarryFreeze(CInstance* self) { bullet_freeze::Carry(self); }

// The ice burst on the shot's own point: splinters, and with `smoke` the icy
// puffs as well.
inline void Burst(CInstance* self, CInstance* other, bool smoke) {
    script::Value r;
    guns::IceSmokeAndParts(self, other, r, {.parts = 1, .smoke = smoke ? 1 : 0, .offset = 0});
}

// How a frost shot's hits differ: where they point from the target, and what
// a tournament player takes.
struct Hits {
    Back back;
    bool wholePoints;  // a player's damage rounded up to whole points
};

// The target a part found, if any, struck: a player hurt, an enemy or a static
// enemy frozen and hurt, a boss hurt when it can be and otherwise only heard
// hitting, then the ice burst; true when there was one, and the shot ends.
// Players and bosses are never frozen.
inline bool Struck(CInstance* self, CInstance* other, const Target& t, Hits hits) {
    const double sound = Get(self, var::bullet_sound);
    switch (t.kind) {
        case Kind::Player: {
            const double damage = Get(self, var::bullet_hitpoints);
            bullet_frame::StrikePlayer(
                self, other, t.id,
                hits.wholePoints ? script::BuiltinReal(self, other, game::builtin::ceil, damage) : damage, sound,
                hits.back);
            break;
        }
        case Kind::Enemy:
        case Kind::Static:
            bullet_frame::StrikeEnemy(self, other, t, sound, hits.back,
                                      [&](CInstance* s, CInstance* o) { Freeze(s, o, t.kind); });
            break;
        case Kind::Boss:
            if (player_bullet::BossHurtable(t.id))
                bullet_frame::StrikeBoss(self, other, t.id, sound);
            else
                player_bullet::Sound(self, other, Get(self, var::bullet_environment_sound));
            break;
        case Kind::None:
            return false;
    }
    Burst(self, other, false);
    return true;
}

}  // namespace frost
