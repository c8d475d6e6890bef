// What the enemy's thrown shots share where they meet the level and players:
// the tests at their own position, the level's reactions to a hit wall, and
// the hit on a moving player.
#pragma once

#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/common/GameScript.h"
#include "game/common/ProjectileOwner.h"

namespace projectile_hits {

constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kShield = game::object::o_ability_shield;
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kPlayer = game::object::o_Player;

inline bool Meets(CInstance* self, CInstance* other, double target) {
    using namespace script;
    return Truth(BuiltinReal(self, other, game::builtin::place_meeting, Get(self, game::var::x),
                             Get(self, game::var::y), target));
}

inline int32_t Found(CInstance* self, CInstance* other, int32_t object) {
    using namespace script;
    return int32_t(BuiltinReal(self, other, game::builtin::instance_place, Get(self, game::var::x),
                               Get(self, game::var::y), object));
}

// A wall or a shield where the shot is: the shield shakes, a breakable breaks
// away along the flight and a hidden door that may be uncovered is. Whether
// there was one.
inline bool WallMet(CInstance* self, CInstance* other) {
    using namespace script;
    namespace var = game::var;
    if (!Meets(self, other, kLevelObject) && !Meets(self, other, kShield)) return false;
    if (Meets(self, other, kShield)) SetOf(Found(self, other, kShield), var::vibrate_on, 1);
    if (Meets(self, other, kDestruct)) {
        const int32_t breakable = Found(self, other, kDestruct);
        SetOf(breakable, var::destruct_dir, Get(self, var::dir));
        Value r;
        Builtin(self, other, r, game::builtin::instance_destroy, breakable);
    }
    if (Meets(self, other, kDoor)) {
        const int32_t door = Found(self, other, kDoor);
        if (Eq(GetOf(door, var::can_unhide), 1) && Eq(GetOf(door, var::hidden), 1)) SetOf(door, var::hidden, 0);
    }
    return true;
}

// Only the player the query finds is tested; one in another state than
// moving, or invincible, is flown through. A hit passes the shot's values,
// the reverse of its heading and its owner, and shakes the screen 3/0.2.
// Whether a player was hit.
inline bool MovingPlayerHit(CInstance* self, CInstance* other) {
    using namespace script;
    namespace var = game::var;
    if (!Meets(self, other, kPlayer)) return false;
    const int32_t player = Found(self, other, kPlayer);
    if (!Eq(GetOf(player, var::state), game::row::PlayerMoveState) || !Eq(GetOf(player, var::invincible), 0))
        return false;
    const double owner = Get(self, var::owner);
    Value name, sprite, r;
    projectile_owner::Look(self, other, owner, name, sprite);
    combat::HitPlayer(self, other, r,
                      {.target = double(player), .damage = Get(self, var::bullet_damage),
                       .knock = Get(self, var::bullet_hit_knockoff), .fade = Get(self, var::bullet_hit_knockoff_fade),
                       .direction = std::fmod(Get(self, var::dir) + 180, 360), .cause = owner, .killed_by_name = name,
                       .killed_by_sprite = sprite, .attacker = owner});
    SetGlobal(var::ss_amp, 3);
    SetGlobal(var::ss_f, 0.2);
    return true;
}

}  // namespace projectile_hits
