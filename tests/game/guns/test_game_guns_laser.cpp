// Bullets: the teeny-tiny laser, and through it the bullet frame the later
// guns' bullets follow: the Create, the first step's turn, the flight in parts, what
// a part meets and in which order, tournament hits, the pause, the marks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_laser {

using namespace framebullet::shorthand;

constexpr int32_t kLaser = game::object::o_bullet_teeny_tiny_laser;
constexpr int32_t kGround = game::object::o_bullet_teeny_tiny_laser_ground;
constexpr int32_t kWall = game::object::o_bullet_teeny_tiny_laser_wall;
constexpr double kHitSound = game::sound::snd_teeny_tiny_laser_hit, kWallSound = game::sound::snd_teeny_tiny_laser_wall;
constexpr double kWallSpeed = 0.5, kGroundSpeed = 0.3;

using LaserRun = framebullet::BulletRun<game::event::o_bullet_teeny_tiny_laser_Step_0>;

// The marks alive now, each with its place, depth, animation speed and angle.
inline std::string Marks() {
    return framebullet::Effects({{kWall, "wall mark"}, {kGround, "ground mark"}}, " no mark");
}
inline std::string Bullet(double id) { return framebullet::Flown(id); }
// The gun values the scenes fire with: damage and knock-back that show in
// every hit.
const bullettest::Gun kGun = {
    .knockoff = 1.6, .knockoffFade = 0.1, .hitpoints = 1.5, .sound = kHitSound, .environmentSound = kWallSound};
inline bullettest::Gun Shot(double speed, double range, double dir = 0) {
    return framebullet::Aim(kGun, speed, range, dir);
}

// ---------------------------------------------------------------------------
// The Create

// A new laser bullet holds every frame default, its start where it was made,
// nothing flown and no hit; it keeps its object's visibility, and its parent
// gives it the delta-time variables the pause saves.
TEST(BulletsLaser, TheCreateSetsEveryFrameDefaultAndStartsTheRangeWhereTheBulletIsMade) {
    const framebullet::FieldList fields = framebullet::FrameDefaults({}, {&var::visible, &var::delta_image_speed});
    LaserRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        framebullet::MadeAtTwoPlaces(run, c, kLaser, [&](CInstance* b) {
            return framebullet::Fields(b, fields) + " delta_alarm[11]=" + V(b, var::delta_alarm, 11) +
                   " parts=" + V(b, var::bullet_spd_part, 0);
        });
    };
    EXPECT_EQ(run.Run(5), framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                  return framebullet::kShotDefaultsMade + " distance=0 dist_start_x=" + x + " dist_start_y=" + y +
                         " hit_once=0 visible=1 delta_image_speed=0 delta_alarm[11]=0 parts=unset";
              }));
}

// ---------------------------------------------------------------------------
// The first step

struct TurnCase {
    double dir, turn;
};

// The first step takes the start again where the firing code left the
// bullet, turns it by one draw of irandom_range(-5, 5), unwrapped, turns its
// sprite to the new direction and half a turn, and moves nothing; from its
// second step on it flies along the new direction.
TEST(BulletsLaser, TheFirstStepTakesTheStartAgainTurnsTheBulletByOneDrawAndMovesNothing) {
    const TurnCase cases[] = {{30, -5}, {30, 0}, {30, 5}, {0, -5}, {358, 5}};
    LaserRun run;
    // The firing code may move a bullet after its Create: the start follows.
    framebullet::FirstSteps steps;
    steps.before = [](int32_t frame) { return frame == 5 ? "draws " + framebullet::g_draws.Calls() : ""; };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) framebullet::ForceDraws();
        steps.Step(
            run, frame, c, std::size(cases), {kLaser},
            [&](CInstance* p, size_t k) {
                framebullet::g_draws.forced.push_back(cases[k].turn);
                return bullettest::Fire(p, kLaser, 100, 100,
                                        bullettest::Gun{.speed = 3, .dir = cases[k].dir, .distance = 1000});
            },
            [](CInstance* b) {
                return "dir " + V(b, var::bullet_dir) + " angle " + V(b, var::image_angle) + " first " +
                       V(b, var::first_time) + " start " + V(b, var::dist_start_x) + " " + V(b, var::dist_start_y) +
                       " moved " + framebullet::MovedFrom(b, 120, 200) + " depth " + V(b, var::depth);
            });
    };
    std::string expected = "draws ";
    for (size_t k = 0; k < std::size(cases); ++k) expected += "[irandom_range -5 5]";
    expected += "\n";
    for (int step : {1, 2})
        for (const TurnCase& k : cases) {
            const double dir = k.dir + k.turn;
            expected += std::to_string(step) + ": dir " + N(dir) + " angle " + N(dir + 180) +
                        " first 0 start 120 200 moved " + framebullet::MovedAlong(dir, 3, step) + " depth -204\n";
        }
    EXPECT_EQ(run.Run(7), expected);
}

// Unforced, the engine's draws turn every bullet a whole number of degrees
// from -5 to 5, each of the eleven turns coming up among bullets fired alike.
TEST(BulletsLaser, UnforcedTurnsAreWholeDegreesWithinFiveAndBulletsFiredAlikeSpreadApart) {
    LaserRun run;
    EXPECT_EQ(
        framebullet::TurnsOfMany(
            run, 200, {kLaser},
            [](CInstance* p) { return bullettest::Fire(p, kLaser, 100, 100, bullettest::Gun{.speed = 3, .dir = 30}); },
            30, 5),
        "outside 0, fractional 0, angle off 0, turns seen -5 -4 -3 -2 -1 0 1 2 3 4 5\n");
}

// A bullet made inside an enemy, a static enemy, a boss or a wall meets
// nothing in its first step; it meets them in its second, where it stands
// (speed 0: one part of 0).
TEST(BulletsLaser, ABulletMadeInsideATargetOrAWallMeetsNothingOnItsFirstStepAndMeetsItOnTheSecond) {
    using namespace framebullet;
    const std::vector<Scene> cases = {
        {"an enemy in a wall", InEnemyInAWall,
         "sound=457 priority=12 loop=0 pitch=-1\n"
         "HitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=0 alarm=0 by=shooter\nbullet gone; no mark\n"},
        {"a static enemy", InStaticEnemy,
         "sound=457 priority=12 loop=0 pitch=-1\n"
         "HitStaticEnemy target=static damage=1.5 splat=1 dir=0 alarm=0 by=shooter\nbullet gone; no mark\n"},
        {"a boss", InBoss(),
         "HitBoss target=boss damage=1.5 by=shooter\nsound=457 priority=12 loop=0 pitch=-1\nbullet gone; no mark\n"},
        {"a wall", InWall,
         "sound=458 priority=12 loop=0 pitch=-1\nbullet gone; wall mark at 150 150 depth -154 speed 0.5 angle 180\n"},
    };
    LaserRun run;
    SceneTable<Scene> table{run, cases, {kLaser, kWall, kGround}, 3, NAN};
    WatchHits(run, table.stage.names, {kHitSound, kWallSound});
    table.first = [](double id) { return "first step: bullet " + Bullet(id) + ";" + Marks(); };
    table.flying = nullptr;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) ForceDraws();
        table.Step(
            frame, c, [&](const Scene&) { return bullettest::Fire(run.PlayerIn(0), kLaser, 150, 150, Shot(0, 200)); },
            [](double id) { return "bullet " + Bullet(id) + ";" + Marks(); });
    };
    EXPECT_EQ(run.Run(table.Frames()),
              table.Expected([](const Scene&) { return "first step: bullet at 150 150 distance 0; no mark\n"; }));
}

// ---------------------------------------------------------------------------
// Flight in parts

// A step flies bullet_speed x dtr in parts of at most 2 pixels (the last one
// the rest, 0 when the distance is a multiple of 2, so its tests repeat where
// the part before left off) and runs the target test, the wall test and the
// range end after every part.
TEST(BulletsLaser, AStepFliesBulletSpeedTimesDtrInPartsOfAtMostTwoAndTestsAfterEveryPart) {
    const framebullet::PartsCase cases[] = {
        {1, 1, {101}},   {2, 1, {102}},     {4, 1, {102, 104, 104}},     {4, 2, {102, 104, 106, 108, 108}},
        {4, 0.5, {102}}, {3, 0.5, {101.5}}, {5.5, 1, {102, 104, 105.5}}, {0, 1, {100}},
    };
    LaserRun run;
    framebullet::PartsTable<> table{cases, {kLaser}};
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            framebullet::ForceDraws();
            framebullet::NotePartTests(kLaser);
        }
        table.Step(
            run, frame, c,
            [&](const framebullet::PartsCase& k) {
                return bullettest::Fire(run.PlayerIn(0), kLaser, 100, 100,
                                        bullettest::Gun{.speed = k.speed, .distance = 1000});
            },
            Bullet);
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Text(
                                           "", [](const framebullet::PartsCase&, double) { return "twr"; },
                                           [](const framebullet::PartsCase&, double x) {
                                               return "at " + N(x) + " 100 distance " + N(x - 100);
                                           }));
}

// ---------------------------------------------------------------------------
// What a part meets, in order

// A scene the bullet flies into from (150, 150): things placed on its line,
// the bullet's direction and forced turn; what the case reports is what its
// instances show once the bullet is done. Flying up, the bullet's mask stands
// upright and reaches the lower edge (146) of a block above from y 148.
struct Scene {
    std::string name;
    double speed, range, dir, turn;
    framebullet::Build build;
    std::string expected;
};

// Each part runs the target test (enemy, static enemy, boss, each only its
// nearest), then the wall test, then the range end, and the first that holds
// ends the bullet with its hit, or its mark and the environment sound.
TEST(BulletsLaser, EachPartTestsTargetsThenWallsThenTheRangeAndTheFirstThatHoldsEndsTheBullet) {
    const std::string hit = "sound=457 priority=12 loop=0 pitch=-1\n";
    const std::string env = "sound=458 priority=12 loop=0 pitch=-1\n";
    const std::string wallAt152 = "bullet gone; wall mark at 152 150 depth -154 speed 0.5 angle 180\n";
    const std::string groundAt156 = "after one step at 154 150 distance 4\n" + env +
                                    "bullet gone; ground mark at 156 150 depth -154 speed 0.3 angle 0\n";
    // From the enemy at (156, 153) back to the start (150, 150).
    const double back = std::atan2(3.0, -6.0) * 180 / M_PI;
    using namespace framebullet;
    std::vector<Scene> scenes = {
        {"an enemy and a wall in one part", 10, 200, 0, 0, EnemyAndWall(152),
         hit + "HitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=" + N(back) +
             " alarm=0 by=shooter\nbullet gone; no mark\n"},
        {"an enemy and a static enemy in one part", 10, 200, 0, 0, EnemyAndStatic(152),
         hit + "HitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=180 alarm=0 by=shooter\n"
               "bullet gone; no mark\n"},
        {"a static enemy, a boss and a wall in one part", 10, 200, 0, 0, StaticBossAndWall(152, 156, 152),
         hit + "HitStaticEnemy target=static damage=1.5 splat=1 dir=180 alarm=0 by=shooter\nbullet gone; no mark\n"},
        {"a boss that can be hurt and a wall", 10, 200, 0, 0, BossOf(152, 3, 1, NAN, 152),
         "HitBoss target=boss damage=1.5 by=shooter\n" + hit + "bullet gone; no mark\nboss_lives 1.5\n"},
        {"a boss that cannot be hurt now", 10, 200, 0, 0, BossOf(152, 3, 0, 37),
         env + "bullet gone; wall mark at 152 150 depth 36 speed 0.5 angle 180\nboss_lives 3\n"},
        {"a boss out of lives", 10, 200, 0, 0, BossOf(152, 0, 1, -20, NAN, true),
         env + "bullet gone; wall mark at 152 150 depth -21 speed 0.5 angle 180\n"},
        {"a wall past the range", 10, 1, 0, 0, WallAt(152), env + wallAt152},
        {"the range reached exactly", 4, 4, 0, 0, Nothing, groundAt156},
        {"the range passed by less than the epsilon", 4, 3.999995, 0, 0, Nothing, groundAt156},
        {"the range passed by more than the epsilon", 4, 3.9999, 0, 0, Nothing,
         env + "bullet gone; ground mark at 154 150 depth -154 speed 0.3 angle 0\n"},
        {"the range end of a turned bullet", 4, 3, 85, 5, Nothing,
         env + "bullet gone; ground mark at 150 146 depth -154 speed 0.3 angle 0\n"},
        // An enemy that cannot be hurt now on the line, a wall just past it.
        {"a dead enemy before a wall", 10, 200, 0, 0, EnemyBeforeWall(152, 152, 0, 0), env + wallAt152},
        {"an invincible enemy before a wall", 10, 200, 0, 0, EnemyBeforeWall(152, 152, 5, 1), env + wallAt152},
        {"the nearest enemy off the line, a farther one on it", 4, 5, 0, 0, NearestOffTheLine, groundAt156},
        {"the nearest enemy invincible, a farther one on the line", 4, 5, 0, 0,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(Enemy(c, 152, 150, 5, 1))] = "near";
             n.of[int32_t(Enemy(c, 164, 150, 5, 0, {-14, 14, -6, 6}))] = "far";
         },
         groundAt156},
        {"the nearest static enemy out of lives, a farther one on the line", 4, 5, 0, 0, NearestStaticOutOfLives,
         groundAt156},
        {"a prop, flying up", 10, 200, 85, 5, PropAt(142, 130),
         env + "bullet gone; wall mark at 150 148 depth -154 speed 0.5 angle 270\nprop gone, destroyed toward 90 for "
               "shooter\n"},
        // A hidden door on the line, and whether it is hidden once the bullet is done.
        {"a hidden door that may show", 10, 200, 0, 0, HiddenDoor(152, 142, 1), env + wallAt152 + "door hidden 0\n"},
        {"a hidden door that may not show", 10, 200, 0, 0, HiddenDoor(152, 142, 0),
         env + wallAt152 + "door hidden 1\n"},
    };
    // The statue, hit flying up.
    for (const StatueCase& s : kStatueCases)
        scenes.push_back(
            {StatueName(s), 10, 200, 85, 5, StatueAt(142, 130, s),
             env + "bullet gone; wall mark at 150 148 depth -154 speed 0.5 angle 270\nstatue release_ghost " +
                 (s.released ? "1 first_dir 270" : "0 first_dir -1") + "\n"});

    LaserRun run;
    SceneTable<Scene> table{run, scenes, {kLaser, kWall, kGround}};
    WatchHits(run, table.stage.names, {kHitSound, kWallSound});
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceDraws();
            NotePropEnds();
        }
        table.Step(
            frame, c,
            [&](const Scene& s) {
                g_draws.forced = {s.turn};
                return bullettest::Fire(run.PlayerIn(0), kLaser, 150, 150, Shot(s.speed, s.range, s.dir));
            },
            [](double id) { return "bullet " + Bullet(id) + ";" + Marks(); });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected());
}

// ---------------------------------------------------------------------------
// Tournament

// In a tournament the bullet hurts only a player in the move state who is
// not invincible, and nobody while it touches its own shooter; enemies and
// bosses are not tested. The damage is bullet_hitpoints rounded up, the
// direction from the start to the player half a turn round, unwrapped.
TEST(BulletsLaser, ATournamentLaserHurtsOnlyAMovingVulnerableOtherPlayerWithItsDamageRoundedUp) {
    const std::vector<framebullet::DuelCase> cases = framebullet::DuelCases({
        {"a player moving, damage 0.5", 158, 150, 289, 0, 0.5, false, false, false, 1},
        {"a player above the line, damage 2", 158, 146, 289, 0, 2, false, false, false, 2},
        {"a player below the line, damage 1.2", 158, 154, 289, 0, 1.2, false, false, false, 2},
        {"a player moving, damage 0.35", 158, 150, 289, 0, 0.35, false, false, false, 1},
    });
    LaserRun run;
    const framebullet::Duel duel(run);
    Names names;
    framebullet::WatchHits(run, names, {kHitSound, kWallSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) framebullet::ForceDraws();
        duel.Play(
            frame, c, names, cases,
            [&](const framebullet::DuelCase& d) { id = duel.Fire(c, names, d, kLaser, Shot(10, 9)); },
            [&] { return "bullet " + Bullet(id) + ";" + Marks(); }, {kLaser, kWall, kGround});
    };
    EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))),
              framebullet::DuelText(cases, "sound=457 priority=12 loop=0 pitch=-1\n", 1.6, "bullet gone; no mark\n",
                                     "sound=458 priority=12 loop=0 pitch=-1\nbullet gone; ground mark at 160 150 depth "
                                     "-154 speed 0.3 angle 0\n"));
}

// ---------------------------------------------------------------------------
// The pause

// While the game is paused a bullet keeps its place and its depth, held by
// the pause script; one made during the pause is set up (start, turn, depth)
// only once it ends; then both fly a whole step of bullet_speed x dtr.
TEST(BulletsLaser, APausedBulletKeepsItsPlaceAndDepthAndOneMadeInThePauseIsSetUpAfterIt) {
    LaserRun run;
    framebullet::PauseCases pause;
    const std::string got = pause.Play(
        run, {kLaser},
        [&](double x, double y) {
            return bullettest::Fire(run.PlayerIn(0), kLaser, x, y,
                                    bullettest::Gun{.speed = 2, .dir = 270, .distance = 1000});  // down the screen
        },
        [](int32_t frame) {
            if (frame == 4) framebullet::ForceDraws();
        });
    EXPECT_EQ(got, framebullet::PauseCases::HeldText(2));
}

// ---------------------------------------------------------------------------
// The marks

// A mark plays its four frames once at the speed the bullet gave it (the
// wall mark 0.5 a step, the ground mark 0.3) and is gone; a pause holds it.
TEST(BulletsLaser, AMarkPlaysItsAnimationOnceAtItsSpeedAndAPauseHoldsIt) {
    using framebullet::EffectRounds;
    LaserRun run;
    EffectRounds rounds;
    const std::string got =
        rounds.Play(run, EffectRounds::AtAWallAndPastTheRange(kLaser, [](double range) { return Shot(10, range); }),
                    {object::kWall}, {{kWall, "wall"}, {kGround, "ground"}}, " mark seen at ", [](int32_t frame) {
                        if (frame == 4) framebullet::ForceDraws();
                    });
    EXPECT_EQ(got, EffectRounds::Text(" mark seen at ", {{"wall", EffectRounds::Lived(kWallSpeed)},
                                                         {"ground", EffectRounds::Lived(kGroundSpeed)}}));
}

// ---------------------------------------------------------------------------
// A real player's shots

// A player armed with the teeny-tiny laser fires through the move state: the
// bullet turns a whole number of degrees within 5 on its first step, flies,
// hurts an enemy standing on its line 40 pixels out through the hit rule with
// the gun's damage and hit sound, back toward its start, and ends; a second
// shot that meets nothing ends in the first part past the gun's range (120)
// with the gun's environment sound and a ground mark.
TEST(BulletsLaser, ARealPlayersLaserShotTurnsFliesHurtsAnEnemyOnItsLineAndEnds) {
    constexpr int32_t kPresses[] = {5, 60};
    LaserRun run;
    Names names;
    double back = 0;
    framebullet::WatchEnemyHits(run, [&](const framebullet::EnemyHit& h) {
        run.harness.Report("HitEnemy " + names(h.target) + " damage " + N(h.damage) + " back along the line " +
                           framebullet::TurnOff(h.dir, back) + " by " + names(h.by));
    });
    framebullet::NoteSounds(run, {kHitSound, kWallSound});
    // Each bullet's direction as the firing code gave it.
    framebullet::Shots shots(run, kLaser, game::event::o_bullet_teeny_tiny_laser_Step_0);
    double startX = 0, startY = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        for (int32_t press : kPresses) {
            if (frame == press)  // armed with the teeny-tiny laser
                framebullet::ArmThePlayer(run, p, 23, names, press == kPresses[0] ? "at an enemy:" : "at nothing:");
            if (frame == press + 50) {
                // Positions are single precision: the part that passes the
                // range may be the one that reaches 120 or the next.
                run.harness.Report("bullets left " + std::to_string(gameharness::LiveInstances(kLaser).size()) + ";" +
                                   framebullet::PastTheRange(kGround, "ground mark", startX, startY, 120, 122.01));
                Sweep(c, {kLaser, kWall, kGround, enemytest::kEnemy});
            }
        }
        for (CInstance* b : shots.Aimed()) {
            const double turn = Get(b, var::bullet_dir) - shots.given[b->id];
            const bool whole = turn == std::round(turn) && std::fabs(turn) <= 5;
            run.harness.Report(std::string("bullet turned ") + (whole ? "a whole number within 5" : N(turn)) +
                               ", sounds " + V(b, var::bullet_sound) + " " + V(b, var::bullet_environment_sound));
            startX = Get(b, var::dist_start_x);
            startY = Get(b, var::dist_start_y);
            if (frame < kPresses[1]) {
                framebullet::EnemyOnItsLine(c, b, names, back, 40, 5);
            }
        }
        framebullet::HoldFire(p, frame, kPresses);
    };
    EXPECT_EQ(run.Run(115),
              "at an enemy:\nbullet turned a whole number within 5, sounds 457 458\nsound 457\n"
              "HitEnemy the enemy damage 0.35 back along the line 0.000 by the player\n"
              "bullets left 0; no ground mark\n"
              "at nothing:\nbullet turned a whole number within 5, sounds 457 458\nsound 458\n"
              "bullets left 0; a ground mark past the range by at most a part\n");
}

}  // namespace bullets_laser
