// What the enemy tests share: enemies made by the creation protocol (the kind
// named on a level generator, then instance_create_depth with o_Enemy) in a
// running level with players, stepped frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/PlayerSupport.h"
#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace enemytest {

namespace var = game::var;

constexpr int32_t kEnemy = 652;        // o_Enemy
constexpr int32_t kEnemyShadow = 367;  // o_Enemy_shadow
constexpr int32_t kEnemyGun = 365;     // o_Enemy_gun
constexpr int32_t kEnemyGunFlash = 366;

// A new enemy of `kind` at (x, y), made as every creator makes one; its id,
// or -1. The creator may change its values as soon as this returns.
inline double Make(CInstance* creator, double kind, double x, double y, double depth = 0) {
    playertest::SpawnAsGenerator spawn;
    if (!spawn.generator) return -1;
    script::Set(spawn.generator, var::enemy_type, kind);
    return script::BuiltinReal(creator, creator, game::builtin::instance_create_depth, x, y, depth, kEnemy);
}

inline CInstance* Find(double id) { return id >= 0 ? InstanceHash::Find(int32_t(id)) : nullptr; }

// A running level with players (LevelRun) in which enemies are made by
// their own creation and step.
struct EnemyRun : runstatetest::LevelRun {};

}  // namespace enemytest
