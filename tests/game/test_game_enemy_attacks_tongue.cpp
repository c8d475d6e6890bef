// Enemy attacks: the steered tongue and the volley.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "tests/game/EnemySupport.h"

namespace enemy_attacks_tongue {

namespace var = game::var;
using controllerstep::Num;
using script::Get;
using script::Set;

constexpr int32_t kMossProjectile = 658;  // o_moss_projectile
constexpr double kGoneId = 9999999;       // names no instance

// What one volley did, seen frame by frame from the enemy's attack start.
struct VolleySeen {
    double startX = 0, startY = 0;
    int32_t shots = 0, badAim = 0, spreadSeen = 0, moved = 0, endFrame = -1, firstShot = -1;
    double lastOffset = 1000;
    std::string end;
};

// The enemy of kind 26 made by its own creation beside the first player and
// put into its attack as the movement states do; `gone` names a target that
// has vanished by the frame given (-1: never).
inline std::string VolleyRun(double difficulty, double dtr, int32_t goneAt) {
    enemytest::EnemyRun run;
    *run.dtr = dtr;
    run.EnemiesAtRunDtr();
    auto id = std::make_shared<double>(-1);
    auto seen = std::make_shared<VolleySeen>();
    run.beforeStep = [&run, id, seen, difficulty, goneAt](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            if (!p) return run.harness.Report("no player");
            script::SetGlobal(var::difficulty, difficulty);
            *id = enemytest::Make(c, 26, Get(p, var::x) + 40, Get(p, var::y) - 30);
            CInstance* e = enemytest::Find(*id);
            if (!e) return run.harness.Report("no enemy");
            enemytest::HoldStill(e);
            Set(e, var::state, game::row::EnemyAttackState);
            Set(e, var::enemy_dest, goneAt == 4 ? kGoneId : double(p->id));
            Set(e, var::attack_wait, 1);
            seen->startX = Get(e, var::x);
            seen->startY = Get(e, var::y);
            return;
        }
        CInstance* e = enemytest::Find(*id);
        if (!e || frame < 5) return;
        if (frame == goneAt) Set(e, var::enemy_dest, kGoneId);
        // The shots made in the frame just stepped, each against the aim
        // at the player from where the enemy stands.
        for (const gameharness::InstanceRecord& r : run.harness.created) {
            if (r.frame != frame - 1 || r.object != kMossProjectile) continue;
            CInstance* b = enemytest::Find(r.id);
            if (!b || !p) continue;
            ++seen->shots;
            if (seen->firstShot < 0) seen->firstShot = frame - 5;
            const double aim = script::BuiltinReal(e, e, game::builtin::point_direction, Get(e, var::x),
                                                   Get(e, var::y), Get(p, var::x), Get(p, var::y));
            const double off = script::BuiltinReal(e, e, game::builtin::angle_difference, Get(b, var::dir), aim);
            if (std::fabs(off) > 15 + 1e-6) ++seen->badAim;
            if (seen->shots > 1 && std::fabs(off - seen->lastOffset) > 1e-6) ++seen->spreadSeen;
            seen->lastOffset = off;
            if (Get(b, var::owner) != *id || Get(b, var::bullet_damage) != Get(e, var::enemy_damage)) ++seen->badAim;
        }
        const bool attacking = Get(e, var::state) == game::row::EnemyAttackState;
        if (attacking && (Get(e, var::x) != seen->startX || Get(e, var::y) != seen->startY)) ++seen->moved;
        if (seen->endFrame < 0 && !attacking) {
            seen->endFrame = frame - 5;
            const auto row = [](double st) {
                return st == game::row::EnemyRunawayState ? std::string("runaway")
                       : st == game::row::EnemyRoamState  ? std::string("roam")
                                                          : Num(st);
            };
            seen->end = row(Get(e, var::state)) + " runaway=" + Num(Get(e, var::runaway)) +
                        " wait=" + Num(Get(e, var::attack_wait)) + " now=" + Num(Get(e, var::attack_now)) +
                        " walk=" + Num(Get(e, var::sprite_index) == Get(e, var::walk)) +
                        " speed=" + Num(Get(e, var::delta_image_speed)) +
                        " dest=" + Num(Get(e, var::enemy_dest)) + " alarm7=" + Num(Get(e, var::delta_alarm, 7));
        }
        if (frame == 399)
            run.harness.Report("shots " + std::to_string(seen->shots) + " bad " + std::to_string(seen->badAim) +
                               " spread " + std::to_string(seen->spreadSeen > 0) + " moved " +
                               std::to_string(seen->moved) + " first@" + std::to_string(seen->firstShot) +
                               " end@" + std::to_string(seen->endFrame) + " " + seen->end);
    };
    return run.Run(400);
}

TEST(EnemyAttackVolley, FiresOneShotLessThanItsCountAimedAtTheTargetThenRunsAway) {
    struct Case {
        const char* name;
        double difficulty, dtr;
        int32_t goneAt;
        const char* want;
    };
    // The wind-up is qf_speed x 0.4 steps; a firing cycle is the sprite's
    // frames at 0.2 a step; dtr 2 halves both.
    const Case cases[] = {
        {"difficulty 1", 1, 1, -1, "shots 9 bad 0 spread 1 moved 0 first@44 end@224"},
        {"difficulty 2", 2, 1, -1, "shots 7 bad 0 spread 1 moved 0 first@44 end@184"},
        {"dtr 2", 1, 2, -1, "shots 9 bad 0 spread 1 moved 0 first@22 end@112"},
    };
    for (const Case& k : cases) {
        const std::string got = VolleyRun(k.difficulty, k.dtr, k.goneAt);
        EXPECT_NE(got.find(k.want), std::string::npos) << k.name << ": " << got;
        EXPECT_NE(got.find("runaway runaway=1 wait=1 now=0 walk=1 speed=0.18"), std::string::npos) << k.name << ": " << got;
    }
}

// A target gone in the wind-up or between shots is not read: the attack
// ends there, the wind-up's alarm stopped, and the enemy roams with none.
TEST(EnemyAttackVolley, ATargetGoneEndsTheAttackAndTheEnemyRoams) {
    struct Case {
        const char* name;
        int32_t goneAt;
        const char* want;
    };
    // Only the start and the aim read the target: one gone in the wind-up
    // is found when alarm 7 has started the firing. The roam state has run
    // once by the time the end is seen, and chosen its own pose.
    const Case cases[] = {
        {"at the start", 4, "shots 0 bad 0 spread 0 moved 0 first@-1 end@0 roam runaway=0 wait=1 now=0"},
        {"in the wind-up", 15, "shots 0 bad 0 spread 0 moved 0 first@-1 end@24 roam runaway=0 wait=1 now=0"},
        {"after two shots", 5 + 70, "shots 2 bad 0 spread "},
    };
    for (const Case& k : cases) {
        const std::string got = VolleyRun(1, 1, k.goneAt);
        EXPECT_NE(got.find(k.want), std::string::npos) << k.name << ": " << got;
        EXPECT_NE(got.find("dest=-1 alarm7=-1"), std::string::npos) << k.name << ": " << got;
        if (k.goneAt == 75) {
            EXPECT_NE(got.find("moved 0 first@44 end@71 roam runaway=0 wait=1 now=0"), std::string::npos) << got;
        }
    }
}

}  // namespace enemy_attacks_tongue
