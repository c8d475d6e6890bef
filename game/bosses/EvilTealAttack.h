// What the rift boss's scripts share: where an aimed-at player stands, when
// the boss's body meets a player's and how it hurts one, and the start and
// per-step blocks of the vomit and the throw (the run and the jump live
// beside the attack state itself).
#pragma once

#include <cstdint>

#include "game/CombatCalls.h"
#include "game/common/GameScript.h"

namespace evil_teal_attack {

constexpr int32_t kPlayer = game::object::o_Player;
constexpr double kNoOne = -4;

// Where the aimed-at instance stands; once it is gone (no player to aim at,
// or the one picked has left) the boss aims at its own place.
inline void TargetPoint(CInstance* self, CInstance* other, double target, double& x, double& y) {
    using namespace script;
    if (target >= 100000 && Truth(BuiltinReal(self, other, game::builtin::instance_exists, target))) {
        x = GetOf(int32_t(target), game::var::x);
        y = GetOf(int32_t(target), game::var::y);
        return;
    }
    x = Get(self, game::var::x);
    y = Get(self, game::var::y);
}

// The boss's body (its top 20 px left out) meets the player's (its top 8 left out).
inline bool MeetsBody(CInstance* player, CInstance* boss) {
    using namespace script;
    namespace var = game::var;
    return Gt(BuiltinReal(player, boss, game::builtin::rectangle_in_rectangle, Get(boss, var::bbox_left),
                          Get(boss, var::bbox_top) + 20, Get(boss, var::bbox_right), Get(boss, var::bbox_bottom),
                          Get(player, var::bbox_left), Get(player, var::bbox_top) + 8, Get(player, var::bbox_right),
                          Get(player, var::bbox_bottom)),
              0);
}

// A hit of the boss's on a player through the damage rule, the boss named
// and pictured as the hitter.
inline void HitPlayer(CInstance* player, CInstance* boss, double damage, double knock, double fade, double dir) {
    using namespace script;
    namespace var = game::var;
    Value name, sprite, r;
    Read(boss, var::show_name.slot, *name);
    Read(boss, var::show_sprite.slot, *sprite);
    combat::HitPlayer(player, boss, r,
                      {.target = double(player->id), .damage = damage, .knock = knock, .fade = fade, .direction = dir,
                       .cause = double(boss->id), .killed_by_name = name, .killed_by_sprite = sprite,
                       .attacker = GetGlobal(var::boss_id)});
}

// The attacks by their attack_type. A start block runs once when its attack
// is chosen (these two always take it), the per-step block every step of the
// attack; `dt` is the frame-time factor the state read for this step and
// `frame` the state's own stack-trace record.
void StartVomit(CInstance* self, CInstance* other, script::Frame& frame, double dt);
void StepVomit(CInstance* self, CInstance* other, script::Frame& frame, double dt);
void StartThrow(CInstance* self, CInstance* other, script::Frame& frame, double dt);
void StepThrow(CInstance* self, CInstance* other, script::Frame& frame, double dt);

}  // namespace evil_teal_attack
