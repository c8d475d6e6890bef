// What the bullet tests share: a bullet made as the player's firing code
// makes one (instance_create_depth, then the gun's values written in the
// firing order), in a running level with players stepped frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace bullettest {

namespace var = game::var;

// The values the firing code hands a new bullet. bullet_id is the shooter's id.
struct Gun {
    double speed = 4;
    double dir = 0;
    double distance = 200;
    double spread = 0;
    double count = 1;
    double number = 1;
    double knockoff = 0;
    double knockoffFade = 0;
    double hitpointsStatic = 0;
    double hitpoints = 1;
    double sound = -1;
    double environmentSound = -1;
};

// A new bullet of `object` at (x, y) fired by `shooter` (self of the
// creation, as in the firing code); its id, or -1.
inline double Fire(CInstance* shooter, int32_t object, double x, double y, const Gun& g, double depth = 0) {
    const double id = script::BuiltinReal(shooter, shooter, game::builtin::instance_create_depth, x, y, depth, object);
    CInstance* b = id >= 0 ? InstanceHash::Find(int32_t(id)) : nullptr;
    if (!b) return -1;
    script::Set(b, var::bullet_id, shooter ? double(shooter->id) : 0.0);
    script::Set(b, var::bullet_speed, g.speed);
    script::Set(b, var::bullet_dir, g.dir);
    script::Set(b, var::bullet_distance, g.distance);
    script::Set(b, var::bullet_spread, g.spread);
    script::Set(b, var::bullet_number, g.number);
    script::Set(b, var::bullet_count, g.count);
    script::Set(b, var::player_hit_knockoff, g.knockoff);
    script::Set(b, var::player_hit_knockoff_fade, g.knockoffFade);
    script::Set(b, var::bullet_hitpoints_static, g.hitpointsStatic);
    script::Set(b, var::bullet_hitpoints, g.hitpoints);
    script::Set(b, var::bullet_sound, g.sound);
    script::Set(b, var::bullet_environment_sound, g.environmentSound);
    return id;
}

using gametest::Find;

// A running level with players (LevelRun) in which bullets fly.
struct BulletRun : runstatetest::LevelRun {
    // Objects step before the controller takes the frame's time: from here on
    // the instances of the Step event row `stepRow` step at the run's
    // frame-time factor too.
    void AtRunDtr(int32_t stepRow) {
        harness.WatchEvent(stepRow, [held = dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
    }
};

}  // namespace bullettest
