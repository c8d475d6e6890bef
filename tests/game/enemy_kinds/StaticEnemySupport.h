// What the static enemy tests share: pop-up enemies made as the room-layout
// interpreter makes them (the type named on the level generator, then
// instance_create_depth of o_EnemyStatic at depth 0) in a running level with
// players, stepped frame by frame.
#pragma once

#include <cstdint>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/enemies/EnemySupport.h"

namespace staticenemytest {

namespace var = game::var;

constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kEnemyStaticShadow = game::object::o_EnemyStatic_shadow;

// A new static enemy of `type` (0 to 4) at (x, y); its id, or -1. The
// creator may change its values as soon as this returns.
inline double Make(CInstance* creator, double type, double x, double y) {
    playertest::SpawnAsGenerator spawn;
    if (!spawn.generator) return -1;
    script::Set(spawn.generator, var::enemy_type, type);
    return script::BuiltinReal(creator, creator, game::builtin::instance_create_depth, x, y, 0, kEnemyStatic);
}

using enemytest::Find;

// A running level with players in which static enemies step by their own
// events, at the frame-time factor the run's controller takes.
using StaticRun = enemytest::EnemyRun;

}  // namespace staticenemytest
