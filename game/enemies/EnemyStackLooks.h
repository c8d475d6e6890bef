// The stacked kind 24 (the dash slammer) as its stack of parts shrinks with
// its lives and grows back: what each height looks like and hits with.
#pragma once

#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"

namespace enemies {

struct StackLook {
    double damage, knockoff;
    game::SpriteIndex idle, walk, hit, attackGo, attackNr;
    double y1, mumbleDist;
};

namespace stack = game::sprite;
inline constexpr StackLook kThreeParts = {3, 3, stack::s_dash_slammer_idle, stack::s_dash_slammer_walk,
                                          stack::s_dash_slammer_hit, stack::s_dash_slammer_attack,
                                          stack::s_dash_slammer_attack, -18, 24};
inline constexpr StackLook kTwoParts = {2, 2.5, stack::s_dash_slammer_two_parts_idle,
                                        stack::s_dash_slammer_two_parts_walk, stack::s_dash_slammer_two_parts_hit,
                                        stack::s_dash_slammer_two_parts_attack,
                                        stack::s_dash_slammer_two_parts_attack, -12, 18};
inline constexpr StackLook kOnePart = {1, 2, stack::s_dash_slammer_one_part_idle,
                                       stack::s_dash_slammer_one_part_walk, stack::s_dash_slammer_one_part_hit,
                                       stack::s_dash_slammer_one_part_attack, stack::s_dash_slammer_one_part_attack,
                                       -7, 13};

// Writes a height's look and hits; the caller sets the sprite it shows now.
inline void WearStack(CInstance* self, const StackLook& look) {
    namespace var = game::var;
    script::Set(self, var::enemy_damage, look.damage);
    script::Set(self, var::enemy_knockoff, look.knockoff);
    script::Set(self, var::idle, look.idle);
    script::Set(self, var::walk, look.walk);
    script::Set(self, var::hit, look.hit);
    script::Set(self, var::attack_go, look.attackGo);
    script::Set(self, var::attack_nr, look.attackNr);
    script::Set(self, var::y1, look.y1);
    script::Set(self, var::mumble_dist, look.mumbleDist);
}

}  // namespace enemies
