// The flight and hit pass the plain shots of the zigzag, the bit, the wane and
// the others on it share (FlightPass.h), told through the bit gun's shot: what each part meets and in which order (a target before a wall in
// the same part, the range only strictly beyond it, the wall and ground
// effects left); and through the wane's, which hands a tournament player the
// damage as it stands, the players it hurts and the shooter it never does.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace guns_flight_pass {

using namespace framebullet::shorthand;

constexpr int32_t kBit = game::object::o_bullet_bit;
constexpr int32_t kWallEffect = game::object::o_bullet_bit_hit_wall;
constexpr int32_t kGroundEffect = game::object::o_bullet_bit_hit_ground;
constexpr int32_t kWane = game::object::o_bullet_wane;
constexpr double kHitSound = game::sound::snd_bit_shot, kEndSound = game::sound::snd_bit_wall;

using PassRun = framebullet::BulletRun<game::event::o_bullet_bit_Step_0, game::event::o_bullet_wane_Step_0>;

const bullettest::Gun kGun = {.knockoff = 2,
                              .knockoffFade = 0.1,
                              .hitpointsStatic = 0.7,
                              .hitpoints = 2,
                              .sound = kHitSound,
                              .environmentSound = kEndSound};

struct Scene {
    std::string name;
    double range;
    framebullet::Build build;
    std::string expected;
};

// Each part tests the nearest targets, then the level, then the range: an
// enemy and a wall met in one part hurt the enemy alone and leave nothing; a
// boss is hurt when it can be, else it is a wall whose effect the bit leaves
// at its own depth; a wall or a breakable leaves the wall effect turned like
// the shot; the range
// ends the flight only once the shot is strictly beyond it (within the
// epsilon counts as on it), leaving the ground effect unturned.
TEST(GunsFlightPass, EachPartTestsTargetsThenWallsThenTheRangeStrictlyBeyond) {
    using namespace framebullet;
    const std::string hit = "sound=563 priority=12 loop=0 pitch=-1\n";
    const std::string env = "sound=565 priority=12 loop=0 pitch=-1\n";
    const std::string gone = "shot gone\n";
    const std::string back = N(std::atan2(3.0, -6.0) * 180 / M_PI);
    const std::string wallMark = "wall effect x=154 y=150 depth=-154 delta_image_speed=0.3 image_angle=180\n";
    const auto ground = [](int x) {
        return "ground effect x=" + std::to_string(x) + " y=150 depth=-154 delta_image_speed=0.25 image_angle=0\n";
    };
    const std::string stillAt154 = "after one step at 154 150 distance 4\n";
    const std::vector<Scene> scenes = {
        {"an enemy and a wall in one part", 200, EnemyAndWall(154),
         hit + "HitEnemy target=enemy damage=2 knockoff=2 fade=0.1 dir=" + back + " alarm=0 by=shooter\n" + gone},
        {"a boss that can be hurt", 200, BossOf(152, 3, 1, -50),
         "HitBoss target=boss damage=2 by=shooter\n" + hit + gone + "boss_lives 1\n"},
        {"a boss that takes no damage", 200, BossOf(152, 3, 0, -50),
         env + gone + "wall effect x=152 y=150 depth=-154 delta_image_speed=0.3 image_angle=180\nboss_lives 3\n"},
        {"a wall", 200, WallAt(154), env + gone + wallMark},
        {"a prop", 200, PropAt(154, 142), env + gone + wallMark + "prop gone, destroyed toward 0 for shooter\n"},
        {"the range passed", 3, Nothing, env + gone + ground(154)},
        {"the range reached exactly", 4, Nothing,
         stillAt154 + env + gone + ground(156)},
        {"the range missed by less than the epsilon", 4.000005, Nothing,
         stillAt154 + env + gone + ground(156)},
    };
    PassRun run;
    SceneTable<Scene> table{run, scenes, {kBit, kWallEffect, kGroundEffect}};
    WatchHits(run, table.stage.names, {kHitSound, kEndSound});
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) NotePropEnds();
        table.Step(
            frame, c,
            [&](const Scene& s) {
                return bullettest::Fire(run.PlayerIn(0), kBit, 150, 150, Aim(kGun, 4, s.range));
            },
            [](double id) {
                return Lines((bullettest::Find(id) ? Flown(id) + "\n" : std::string("shot gone\n")) +
                             Live(kWallEffect, "wall effect", {&var::delta_image_speed, &var::image_angle}) +
                             Live(kGroundEffect, "ground effect", {&var::delta_image_speed, &var::image_angle}));
            });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected());
}

// In a tournament the shot hurts only another player in the move state who
// is not invincible, back toward the shot's start with the gun's damage,
// and nobody while it still touches its shooter; enemies and bosses on its
// line are passed. A shot that hurts nobody ends past its range.
TEST(GunsFlightPass, ATournamentShotHurtsOnlyAMovingVulnerableOtherPlayerAndNeverItsShooter) {
    using framebullet::DuelCase;
    const std::vector<DuelCase> cases = framebullet::DuelCases({
        {"a player moving", 158, 150, 289, 0, 2, false, false, false, 2},
        {"a player above the line, damage 0.35", 158, 146, 289, 0, 0.35, false, false, false, 0.35},
    });
    PassRun run;
    const framebullet::Duel duel(run);
    Names names;
    framebullet::WatchHits(run, names, {kHitSound, kEndSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        duel.Play(
            frame, c, names, cases,
            [&](const DuelCase& d) { id = duel.Fire(c, names, d, kWane, framebullet::Aim(kGun, 10, 9)); },
            [&] { return "shot " + framebullet::Flown(id); },
            {kWane, game::object::o_bullet_wane_hit_wall, game::object::o_bullet_wane_hit_ground});
    };
    EXPECT_EQ(run.Run(4 + 4 * int32_t(cases.size())),
              framebullet::DuelText(cases, "sound=563 priority=12 loop=0 pitch=-1\n", 2, "shot gone\n",
                                     "sound=565 priority=12 loop=0 pitch=-1\nshot gone\n"));
}

}  // namespace guns_flight_pass
