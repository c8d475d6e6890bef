// Bullets: the teeny-tiny laser, and through it the frame every bullet of
// its family follows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/game/BulletFamilySupport.h"

namespace bullets_laser {

namespace var = game::var;
using bulletfamily::N;
using script::Get;

constexpr int32_t kLaser = 480;        // o_bullet_teeny_tiny_laser
constexpr int32_t kLaserGround = 481;  // o_bullet_teeny_tiny_laser_ground
constexpr int32_t kLaserWall = 482;    // o_bullet_teeny_tiny_laser_wall
constexpr double kHitSound = 457, kWallSound = 458;

// A laser shot at an enemy on its line hurts it once, back toward its start.
TEST(BulletsLaser, ALaserHurtsAnEnemyOnItsLine) {
    bullettest::BulletRun run;
    bulletfamily::Names names;
    bulletfamily::WatchHits(run, names, {kHitSound, kWallSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            names.of[p->id] = "shooter";
            names.of[int32_t(bulletfamily::Enemy(c, 160, 150, 5, 0))] = "enemy";
            bulletfamily::ForceDraws();
            bullettest::Gun g;
            g.speed = 3;
            g.sound = kHitSound;
            g.environmentSound = kWallSound;
            id = bullettest::Fire(p, kLaser, 150, 150, g);
        }
        if (frame == 10) run.harness.Report("bullet " + bulletfamily::V(id, var::x));
    };
    EXPECT_EQ(run.Run(11),
              "sound=457 priority=12 loop=0 pitch=-1\n"
              "HitEnemy target=enemy damage=1 knockoff=0 fade=0 dir=180 alarm=0 by=shooter\n"
              "bullet gone\n");
}

}  // namespace bullets_laser
