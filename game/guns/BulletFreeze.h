// The freeze a frost attack carries from its Create and gives what it hits:
// an enemy is frozen only while hits hurt it, a static enemy always, players
// and bosses never.
#pragma once

#include "game/common/GameScript.h"
#include "game/guns/BulletFrame.h"

namespace bullet_freeze {

constexpr double kFreezeSeconds = 3;

// Three seconds of the game speed of the moment.
inline void Carry(CInstance* self) { script::Set(self, game::var::freeze_add, script::Seconds(kFreezeSeconds)); }

// The freeze replaces whatever the target had left; it is given before the
// hit rule runs, so the rule already finds the target frozen.
inline void Freeze(CInstance* target, CInstance* shot, bullet_frame::Kind kind) {
    namespace var = game::var;
    if (kind == bullet_frame::Kind::Static ||
        (kind == bullet_frame::Kind::Enemy && script::Eq(script::Get(target, var::can_take_damage), 1)))
        script::Set(target, var::freeze_time, script::Get(shot, var::freeze_add));
}

}  // namespace bullet_freeze
