// What the enemy tests share: enemies made by the creation protocol (the kind
// named on a level generator, then instance_create_depth with o_Enemy) in a
// running level with players, stepped frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/player/PlayerSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace enemytest {

namespace var = game::var;

constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyShadow = game::object::o_Enemy_shadow;
constexpr int32_t kEnemyGun = game::object::o_Enemy_gun;
constexpr int32_t kEnemyGunFlash = game::object::o_Enemy_gun_flash;

// A new enemy of `kind` at (x, y), made as every creator makes one; its id,
// or -1. The creator may change its values as soon as this returns.
inline double Make(CInstance* creator, double kind, double x, double y, double depth = 0) {
    playertest::SpawnAsGenerator spawn;
    if (!spawn.generator) return -1;
    script::Set(spawn.generator, var::enemy_type, kind);
    return script::BuiltinReal(creator, creator, game::builtin::instance_create_depth, x, y, depth, kEnemy);
}

using gametest::Find;
// The collection log's enemy table as it makes it: four rows (met or made,
// killed, hurt a player, killed a player) of the 34 enemy entries, all 0.
inline void MakeLogTable(CInstance* c) {
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t entry = 0; entry < 34; ++entry) script::Set(c, game::var::col_enm, 0, script::Element(row, entry));
}
// The number of each walking kind's (0 to 28) name key, which is also its
// collection-log entry; the pop-up enemies have 2, 9, 14, 19 and 23.
inline constexpr int32_t kKindEntry[29] = {0,  6,  7,  3,  13, 8,  12, 1,  4,  5,  10, 11, 16, 15, 20,
                                           18, 17, 21, 22, 25, 24, 26, 27, 28, 29, 30, 31, 32, 33};

// An enemy's state as the reports name it.
inline std::string StateName(double s) {
    if (script::Eq(s, game::row::EnemyAttackState)) return "attack";
    if (script::Eq(s, game::row::EnemyRunawayState)) return "runaway";
    if (script::Eq(s, game::row::EnemyRoamState)) return "roam";
    if (script::Eq(s, game::row::EnemyGoToPlayerState)) return "go to player";
    if (script::Eq(s, game::row::EnemyHitState)) return "hit";
    if (script::Eq(s, game::row::EnemyDieState)) return "die";
    return controllerstep::Num(s);
}

// Holds a new enemy where it stands: it neither walks, chooses a new roam nor
// looks for players, roams even where the tutorial flag would have it pace,
// and no alarm its creation armed runs.
inline void HoldStill(CInstance* e) {
    if (!e) return;
    for (const VariableRefEntry* v : {&var::walking, &var::roam_set, &var::check_player, &var::tutorial_mode})
        script::Set(e, *v, 0);
    script::Set(e, var::state, game::row::EnemyRoamState);
    for (int32_t n = 0; n < 12; ++n) script::Set(e, var::delta_alarm, 0, n);
}

// A running level with players (LevelRun) in which enemies are made by
// their own creation and step.
struct EnemyRun : runstatetest::LevelRun {
    EnemyRun() = default;
    // Enemies and controller stepping at the frame-time factor `stepDtr`.
    explicit EnemyRun(double stepDtr) {
        *dtr = stepDtr;
        EnemiesAtRunDtr();
    }
    // The enemies step before the controller takes the frame's time: from
    // here on they step at the run's frame-time factor too.
    void EnemiesAtRunDtr() {
        harness.WatchEvent(game::event::o_Enemy_Step_0,
                           [held = dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
    }
};

}  // namespace enemytest
