// Bullets: the swarm gun's bullet. Its Create, the fan of a shot with its
// random turn and speed on the first step (forced and on a seeded
// generator), its picture mirrored to face its flight on the first step and
// in every part after, what a part meets and in which order (the door shown
// after the hit effect and the sound), every hit heard, bullets made in
// walls and targets, tournament hits, the pause, its effect's animation, and
// a real player's shot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_swarm {

using framebullet::Flown;
using namespace framebullet::shorthand;

constexpr int32_t kSwarm = game::object::o_bullet_swarm_gun;
constexpr int32_t kHit = game::object::o_bullet_swarm_gun_hit;
constexpr double kHitSound = game::sound::snd_swarm_gun_hit, kEnvSound = game::sound::snd_swarm_gun_wall;
constexpr double kSwarmGun = 42;

using SwarmRun = framebullet::BulletRun<game::event::o_bullet_swarm_gun_Step_0>;

// The hit effects alive now, each with its place, depth, animation speed,
// angle and facing.
inline std::string Effects() {
    std::string text;
    for (int32_t id : gameharness::LiveInstances(kHit)) {
        CInstance* m = InstanceHash::Find(id);
        text += " hit effect at " + R(Get(m, var::x)) + " " + R(Get(m, var::y)) + " depth " + V(m, var::depth) +
                " speed " + V(m, var::delta_image_speed) + " angle " + V(m, var::image_angle) + " xscale " +
                V(m, var::image_xscale);
    }
    return text.empty() ? " no effect" : text;
}
// The gun values the scenes fire with: a lone bullet, damage and knock-back
// that show in every hit.
const bullettest::Gun kGun = {
    .knockoff = 2.2, .knockoffFade = 0.1, .hitpoints = 0.7, .sound = kHitSound, .environmentSound = kEnvSound};
inline bullettest::Gun Swarm(double speed, double range, double dir = 0) {
    return framebullet::Aim(kGun, speed, range, dir);
}
const std::string kHeard = "sound=537 priority=12 loop=0 pitch=-1\n";
const std::string kEnv = "sound=538 priority=12 loop=0 pitch=-1\n";

// The bullets' draws answered from the forced list in turn.
inline void ForceSwarmDraws() {
    framebullet::ForceDrawsOf({kSwarm}, {framebullet::kIrandomRange, framebullet::kRandomRange});
}

// ---------------------------------------------------------------------------
// The Create

// A new bullet holds the shot's defaults, an unworked fan, nothing flown and
// its start where it was made; it is hidden, animates at 0.3 and faces as
// drawn; it keeps no hit flag.
TEST(BulletsSwarm, TheCreateSetsTheShotsDefaultsAnUnworkedFanHidesTheBulletAndSetsItsAnimation) {
    const framebullet::FieldList fields = framebullet::ShotDefaultsThen(
        {&var::angle_gap, &var::angle_half, &var::half_dir, &var::distance, &var::dist_start_x, &var::dist_start_y,
         &var::visible, &var::delta_image_speed, &var::image_xscale, &var::hit_once});
    SwarmRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4)
            framebullet::MadeAtTwoPlaces(run, c, kSwarm,
                                          [&](CInstance* b) { return framebullet::Fields(b, fields); });
    };
    EXPECT_EQ(run.Run(5), framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                  return framebullet::kShotDefaultsMade +
                         " angle_gap=0 angle_half=0 half_dir=0 distance=0 dist_start_x=" + x + " dist_start_y=" + y +
                         " visible=0 delta_image_speed=0.3 image_xscale=1 hit_once=unset";
              }));
}

// ---------------------------------------------------------------------------
// The first step

struct FanCase {
    double count, spread, aim;
    std::vector<double> turns;  // of bullets 1, 2 ... off the aim, before the random turn
    double gap, half;
};

// The first step fans a shot evenly over bullet_spread, as the other fanned
// guns do (the gap and the half-width each rounded, a half to the even
// neighbour; a lone bullet keeps the aim), then turns each bullet by a draw
// of irandom_range(-2, 2) and scales its speed by a draw of random_range(0.7,
// 1.5), in that order. A bullet heading right is mirrored (image_xscale -1);
// one heading left keeps its picture as it is. It takes the start again
// where the firing code left it and shows itself without moving; from its
// second step it flies along the turned direction at the drawn speed. Its
// picture is never turned.
TEST(BulletsSwarm, TheFirstStepFansTheShotTurnsAndSpeedsEachBulletByTwoDrawsAndMirrorsItHeadingRight) {
    const FanCase cases[] = {
        {7, 10, 0, {-5, -3, -1, 1, 3, 5, 7}, 2, 5},
        {5, 10, 180, {-5, -3, -1, 1, 3}, 2, 5},
        {1, 30, 40, {0}, 0, 0},
        {2, 5, 120, {-2, 3}, 5, 2},
    };
    const double turns[] = {-2, 1, 2, 0, -1};
    SwarmRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            ForceSwarmDraws();
            size_t drawn = 0;
            for (const FanCase& k : cases)
                for (size_t n = 0; n < k.turns.size(); ++n, ++drawn) {
                    framebullet::g_draws.forced.push_back(turns[drawn % std::size(turns)]);
                    framebullet::g_draws.forced.push_back(1.25);
                    bullettest::Gun g = Swarm(2, 200, k.aim);
                    g.count = k.count;
                    g.spread = k.spread;
                    g.number = double(n + 1);
                    ids.push_back(bullettest::Fire(p, kSwarm, 100, 100, g));
                    CInstance* b = bullettest::Find(ids.back());
                    Set(b, var::x, 120);
                    Set(b, var::y, 200);
                }
        }
        if (frame == 5) run.harness.Report("draws " + framebullet::g_draws.Calls());
        if (frame == 5 || frame == 6) {
            size_t at = 0;
            for (const FanCase& k : cases) {
                std::string text = std::to_string(frame - 4) + ": " + N(k.count) + " over " + N(k.spread) + " at " +
                                   N(k.aim) + ":";
                for (size_t n = 0; n < k.turns.size(); ++n, ++at) {
                    CInstance* b = bullettest::Find(ids[at]);
                    text += " " + N(Get(b, var::bullet_dir) - k.aim) + " (xscale " + V(b, var::image_xscale) +
                            ", moved " + framebullet::MovedFrom(b, 120, 200) + ")";
                    if (n == 0)
                        text += " [gap " + V(b, var::angle_gap) + " half " + V(b, var::angle_half) + " speed " +
                                V(b, var::bullet_speed) + " range " + V(b, var::bullet_distance) + " angle " +
                                V(b, var::image_angle) + " shown " + V(b, var::visible) + " start " +
                                V(b, var::dist_start_x) + " " + V(b, var::dist_start_y) + "]";
                }
                run.harness.Report(text);
            }
            if (frame == 6) Sweep(c, {kSwarm});
        }
    };
    std::string draws;
    size_t bullets = 0;
    for (const FanCase& k : cases) bullets += k.turns.size();
    for (size_t n = 0; n < bullets; ++n) draws += "[irandom_range -2 2][random_range 0.7 1.5]";
    std::string expected = "draws " + draws + "\n";
    for (int step : {1, 2}) {
        size_t drawn = 0;
        for (const FanCase& k : cases) {
            expected += std::to_string(step) + ": " + N(k.count) + " over " + N(k.spread) + " at " + N(k.aim) + ":";
            for (size_t n = 0; n < k.turns.size(); ++n, ++drawn) {
                const double turn = k.turns[n] + turns[drawn % std::size(turns)], dir = k.aim + turn;
                const bool right = dir < 90 || dir >= 270;
                expected += " " + N(turn) + " (xscale " + (right ? "-1" : "1") + ", moved " +
                            framebullet::MovedAlong(dir, 2.5, step) + ")";
                if (n == 0)
                    expected += " [gap " + N(k.gap) + " half " + N(k.half) +
                                " speed 2.5 range 200 angle 0 shown 1 start 120 200]";
            }
            expected += "\n";
        }
    }
    EXPECT_EQ(run.Run(7), expected);
}

// The bullets of one seed, fired alike in one step: how their turns and
// speeds lie (a line), then each one's turn and speed in firing order (a
// second line).
inline std::string SeededBullets(double seed) {
    constexpr int32_t kBullets = 200;
    SwarmRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            controllerstep::Call(c, "random_set_seed", {seed});
            for (int32_t k = 0; k < kBullets; ++k)
                ids.push_back(bullettest::Fire(run.PlayerIn(0), kSwarm, 100, 100, Swarm(2.5, 500, 30)));
        }
        if (frame != 5) return;
        int32_t outside = 0, fractional = 0;
        std::set<double> turns, speeds;
        bool slow = false, fast = false;
        std::string each;
        for (double id : ids) {
            const double turn = Get(bullettest::Find(id), var::bullet_dir) - 30;
            const double speed = Get(bullettest::Find(id), var::bullet_speed);
            if (turn < -2 || turn > 2 || speed < 1.75 || speed >= 3.75) ++outside;
            if (turn != std::round(turn)) ++fractional;
            slow = slow || speed < 1.8;
            fast = fast || speed > 3.7;
            turns.insert(turn);
            speeds.insert(speed);
            each += " " + N(turn) + "/" + N(speed);
        }
        std::string seen;
        for (double t : turns) seen += " " + N(t);
        run.harness.Report(std::to_string(outside) + " outside, " + std::to_string(fractional) +
                           " fractional, turns seen" + seen + ", speeds apart " +
                           (speeds.size() > 150 ? "yes" : std::to_string(speeds.size())) + ", both ends " +
                           (slow && fast ? "yes" : "no"));
        run.harness.Report("each" + each);
        Sweep(c, {kSwarm});
    };
    return run.Run(6);
}

// On a seeded generator a lone bullet's turn is a whole number of degrees
// from -2 to 2, every one of them coming up, and its speed 0.7 up to 1.5 of
// the gun's 2.5 (1.75 up to 3.75), bullets fired alike coming out apart over
// the whole span; the same seed gives the same bullets again, another seed
// others.
TEST(BulletsSwarm, OnASeededGeneratorTurnsAndSpeedsLieWithinTheirSpansAndTheSeedRepeatsThem) {
    const std::string first = SeededBullets(1234), again = SeededBullets(1234), other = SeededBullets(99);
    const std::string lies = "0 outside, 0 fractional, turns seen -2 -1 0 1 2, speeds apart yes, both ends yes\n";
    EXPECT_EQ(first.substr(0, first.find('\n') + 1), lies);
    EXPECT_EQ(other.substr(0, other.find('\n') + 1), lies);
    EXPECT_EQ(first, again);
    EXPECT_NE(first.substr(first.find('\n')), other.substr(other.find('\n')));
}

// ---------------------------------------------------------------------------
// Facing

// A bullet heads right below 90 degrees and from 270 on (also below 0 or
// from 360 on), left from 90 up to 270, each bound within the runtime's
// tolerance. Its first step mirrors one heading right and leaves one heading
// left as it is (here given 7 by hand); every part after sets the facing
// again, whatever it was made (here 5 by hand after the first step).
TEST(BulletsSwarm, ABulletFacesItsFlightOnItsFirstStepOnlyWhenHeadingRightAndInEveryPartAfter) {
    const double dirs[] = {0, 89.99, 89.999995, 90, 180, 269.99, 269.999995, 270, 359, -2, 360, 450};
    SwarmRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceSwarmDraws();
            for (double dir : dirs) {
                framebullet::g_draws.forced.insert(framebullet::g_draws.forced.end(), {0, 1});
                ids.push_back(bullettest::Fire(run.PlayerIn(0), kSwarm, 150, 150, Swarm(3, 1000, dir)));
                Set(bullettest::Find(ids.back()), var::image_xscale, 7);
            }
        }
        if (frame == 5 || frame == 6) {
            std::string text = frame == 5 ? "first step:" : "second step:";
            for (double id : ids) {
                CInstance* b = bullettest::Find(id);
                char dir[32];  // to the millionth the cases are told in
                std::snprintf(dir, sizeof dir, "%.10g", Get(b, var::bullet_dir));
                text += std::string(" ") + dir + " " + V(b, var::image_xscale);
                if (frame == 5) Set(b, var::image_xscale, 5);
            }
            run.harness.Report(text);
            if (frame == 6) Sweep(c, {kSwarm});
        }
    };
    EXPECT_EQ(run.Run(7),
              "first step: 0 -1 89.99 -1 89.999995 7 90 7 180 7 269.99 7 269.999995 -1 270 -1 359 -1 -2 -1 360 -1 "
              "450 -1\nsecond step: 0 -1 89.99 -1 89.999995 1 90 1 180 1 269.99 1 269.999995 -1 270 -1 359 -1 -2 "
              "-1 360 -1 450 -1\n");
}

// ---------------------------------------------------------------------------
// What a part meets, in order

// A scene the bullet flies into from (150, 150), its turn and speed share
// forced to 0 and 1; its picture is never turned, so its mask lies along x.
struct Scene {
    std::string name;
    double speed, range, dir;
    framebullet::Build build;
    std::string expected;
};

// Each part runs the target test (enemy, static enemy, boss, each only its
// nearest), then the wall test, then the range end; the first that holds
// ends the bullet. A hit plays the hit sound (before the hit rule, after it
// for a boss) and leaves no effect. A wall, a boss that takes no damage and
// the range end, strictly passed, each leave the hit effect where the
// bullet is, at its depth, facing as the bullet, then the environment
// sound.
TEST(BulletsSwarm, EachPartTestsTargetsThenWallsThenTheRangeAndEachStopLeavesItsHitFacingAsTheBullet) {
    const std::string wallAt152 = kEnv + "bullet gone; hit effect at 152 150 depth -154 speed 0.3 angle 0 xscale -1\n";
    const std::string upWall = kEnv + "bullet gone; hit effect at 150 146 depth -154 speed 0.3 angle 0 xscale 1\n";
    const std::string groundAt156 = "after one step at 154 150 distance 4\n" + kEnv +
                                    "bullet gone; hit effect at 156 150 depth -154 speed 0.3 angle 0 xscale -1\n";
    const double back = std::atan2(3.0, -6.0) * 180 / M_PI;
    using namespace framebullet;
    std::vector<Scene> scenes = {
        {"an enemy and a wall in one part", 10, 200, 0, EnemyAndWall(152),
         kHeard + "HitEnemy target=enemy damage=0.7 knockoff=2.2 fade=0.1 dir=" + N(back) +
             " alarm=0 by=shooter\nbullet gone; no effect\n"},
        {"an enemy and a static enemy in one part", 10, 200, 0, EnemyAndStatic(152),
         kHeard + "HitEnemy target=enemy damage=0.7 knockoff=2.2 fade=0.1 dir=180 alarm=0 by=shooter\n"
                  "bullet gone; no effect\n"},
        {"a static enemy, a boss and a wall in one part", 10, 200, 0, StaticBossAndWall(152, 156, 152),
         kHeard +
             "HitStaticEnemy target=static damage=0.7 splat=1 dir=180 alarm=0 by=shooter\nbullet gone; no effect\n"},
        {"a boss that can be hurt and a wall", 10, 200, 0, BossOf(152, 3, 1, NAN, 152),
         "HitBoss target=boss damage=0.7 by=shooter\n" + kHeard + "bullet gone; no effect\nboss_lives 2.3\n"},
        {"a boss that cannot be hurt now", 10, 200, 0, BossOf(152, 3, 0, 37), wallAt152 + "boss_lives 3\n"},
        {"a boss out of lives", 10, 200, 0, BossOf(152, 0, 1, -20, NAN, true), wallAt152},
        {"a wall past the range", 10, 1, 0, WallAt(152), wallAt152},
        {"the range reached exactly", 4, 4, 0, Nothing, groundAt156},
        {"the range passed by less than the epsilon", 4, 3.999995, 0, Nothing, groundAt156},
        {"the range passed by more than the epsilon", 4, 3.9999, 0, Nothing,
         kEnv + "bullet gone; hit effect at 154 150 depth -154 speed 0.3 angle 0 xscale -1\n"},
        {"the range end flying left", 4, 3, 180, Nothing,
         kEnv + "bullet gone; hit effect at 146 150 depth -154 speed 0.3 angle 0 xscale 1\n"},
        {"a dead enemy before a wall", 10, 200, 0, EnemyBeforeWall(152, 152, 0, 0), wallAt152},
        {"an invincible enemy before a wall", 10, 200, 0, EnemyBeforeWall(152, 152, 5, 1), wallAt152},
        {"the nearest enemy off the line, a farther one on it", 4, 5, 0, NearestOffTheLine, groundAt156},
        {"the nearest static enemy out of lives, a farther one on the line", 4, 5, 0, NearestStaticOutOfLives,
         groundAt156},
        {"a prop, flying up", 10, 200, 90, PropAt(142, 130), upWall + "prop gone, destroyed toward 90 for shooter\n"},
        {"a hidden door that may show", 10, 200, 0, HiddenDoor(152, 142, 1), wallAt152 + "door hidden 0\n"},
        {"a hidden door that may not show", 10, 200, 0, HiddenDoor(152, 142, 0), wallAt152 + "door hidden 1\n"},
    };
    for (const StatueCase& st : kStatueCases)
        scenes.push_back({StatueName(st), 10, 200, 90, StatueAt(142, 130, st),
                          upWall + "statue release_ghost " + (st.released ? "1 first_dir 270" : "0 first_dir -1") +
                              "\n"});

    SwarmRun run;
    SceneTable<Scene> table{run, scenes, {kSwarm, kHit}};
    WatchHits(run, table.stage.names, {kHitSound, kEnvSound});
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceSwarmDraws();
            NotePropEnds();
        }
        table.Step(
            frame, c,
            [&](const Scene& s) {
                g_draws.forced = {0, 1};
                return bullettest::Fire(run.PlayerIn(0), kSwarm, 150, 150, Swarm(s.speed, s.range, s.dir));
            },
            [](double id) { return "bullet " + Flown(id) + ";" + Effects(); });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected());
}

// At a wall the bullet first breaks what breaks there and frees a ghost,
// then makes its hit effect and plays the environment sound, and only then
// shows a hidden door it touches.
TEST(BulletsSwarm, AtAWallTheDoorShowsOnlyAfterTheHitEffectAndTheSound) {
    SwarmRun run;
    double door = -1;
    framebullet::WatchTheDoor(run, game::event::o_bullet_swarm_gun_hit_Create_0, {kEnvSound}, door);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceSwarmDraws();
            framebullet::g_draws.forced = {0, 1};
            door = framebullet::Door(c, 152, 142, 1, 1);
            bullettest::Fire(run.PlayerIn(0), kSwarm, 150, 150, Swarm(10, 200));
        }
        if (frame == 7) run.harness.Report("then door hidden " + V(door, var::hidden));
    };
    EXPECT_EQ(run.Run(8), "wall effect made, door hidden 1\n" + kEnv + "door hidden 1\nthen door hidden 0\n");
}

// The bullets of a shot that hit together are each heard, and so are those
// that end together: the swarm gun holds no sound back while it plays.
TEST(BulletsSwarm, EveryBulletThatHitsOrEndsIsHeardEvenWhenOthersAreAlready) {
    SwarmRun run;
    std::map<double, int32_t> heard;
    int32_t hits = 0;
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int n, ScriptValue** a) {
        if (n > 0 && self) ++heard[ScriptValue_ToReal(*a[0])];
    });
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance*, int, ScriptValue**) { ++hits; });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceSwarmDraws();
            for (int32_t k = 0; k < 7; ++k) {
                const double y = 40 + 20 * double(k);
                if (k < 4) framebullet::Enemy(c, 154, y, 5, 0, {-2, 2, -2, 2});
                framebullet::g_draws.forced.insert(framebullet::g_draws.forced.end(), {0, 1});
                bullettest::Fire(run.PlayerIn(0), kSwarm, 150, y, Swarm(10, k < 4 ? 200 : 3));
            }
        }
        if (frame == 6) {
            run.harness.Report(std::to_string(hits) + " hits, heard " + N(heard[kHitSound]) + " hits and " +
                               N(heard[kEnvSound]) + " ends, bullets left " +
                               std::to_string(gameharness::LiveInstances(kSwarm).size()) + ", hit effects " +
                               std::to_string(gameharness::LiveInstances(kHit).size()));
            Sweep(c, {kSwarm, kHit, enemytest::kEnemy});
        }
    };
    EXPECT_EQ(run.Run(7), "4 hits, heard 4 hits and 3 ends, bullets left 0, hit effects 3\n");
}

// ---------------------------------------------------------------------------
// Made inside a target or a wall

// A bullet made inside an enemy in a wall, a static enemy, a boss, a wall or
// a prop meets nothing in its first step and meets it in its second, where
// it stands (speed 0: one part of 0).
TEST(BulletsSwarm, ABulletMadeInsideATargetOrAWallMeetsNothingOnItsFirstStepAndMeetsItOnTheSecond) {
    using namespace framebullet;
    const std::string wall = kEnv + "bullet gone; hit effect at 150 150 depth -154 speed 0.3 angle 0 xscale -1\n";
    const std::vector<Scene> cases = {
        {"an enemy in a wall", 0, 200, 0, InEnemyInAWall,
         kHeard + "HitEnemy target=enemy damage=0.7 knockoff=2.2 fade=0.1 dir=0 alarm=0 by=shooter\n"
                  "bullet gone; no effect\n"},
        {"a static enemy", 0, 200, 0, InStaticEnemy,
         kHeard + "HitStaticEnemy target=static damage=0.7 splat=1 dir=0 alarm=0 by=shooter\nbullet gone; no effect\n"},
        {"a boss", 0, 200, 0, InBoss(),
         "HitBoss target=boss damage=0.7 by=shooter\n" + kHeard + "bullet gone; no effect\n"},
        {"a wall", 0, 200, 0, InWall, wall},
        {"a prop", 0, 200, 0, InProp, wall + "prop gone, toward 0\n"},
    };
    SwarmRun run;
    SceneTable<Scene> table{run, cases, {kSwarm, kHit}, 3, NAN};
    WatchHits(run, table.stage.names, {kHitSound, kEnvSound});
    table.first = [](double id) {
        return "first step: bullet " + Flown(id) + " dir " + V(id, var::bullet_dir) + ";" + Effects();
    };
    table.flying = nullptr;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceSwarmDraws();
            NotePropEnds();
        }
        table.Step(
            frame, c,
            [&](const Scene& s) {
                g_draws.forced = {0, 1};
                g_props.ends.clear();
                return bullettest::Fire(run.PlayerIn(0), kSwarm, 150, 150, Swarm(s.speed, s.range, s.dir));
            },
            [](double id) {
                std::string text = "bullet " + Flown(id) + ";" + Effects();
                for (const PropEnd& e : g_props.ends) text += "\nprop gone, toward " + N(e.dir);
                return text;
            });
    };
    EXPECT_EQ(run.Run(table.Frames()),
              table.Expected(
                  [](const Scene&) { return "first step: bullet at 150 150 distance 0 dir 0; no effect\n"; }));
}

// ---------------------------------------------------------------------------
// Tournament

// In a tournament the bullet hurts only a player in the move state who is
// not invincible, and nobody while it touches its own shooter; enemies and
// bosses are not tested. The damage is bullet_hitpoints rounded up (the
// gun's 0.7 takes 1), the direction from the start to the player half a
// turn round, unwrapped.
TEST(BulletsSwarm, ATournamentBulletHurtsOnlyAMovingVulnerableOtherPlayerWithItsDamageRoundedUp) {
    const std::vector<framebullet::DuelCase> cases = framebullet::DuelCases({
        {"a player moving, damage 0.7", 158, 150, 289, 0, 0.7, false, false, false, 1},
        {"a player above the line, damage 2", 158, 146, 289, 0, 2, false, false, false, 2},
        {"a player below the line, damage 1.2", 158, 154, 289, 0, 1.2, false, false, false, 2},
    });
    SwarmRun run;
    const framebullet::Duel duel(run);
    Names names;
    framebullet::WatchHits(run, names, {kHitSound, kEnvSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) ForceSwarmDraws();
        duel.Play(
            frame, c, names, cases,
            [&](const framebullet::DuelCase& d) {
                framebullet::g_draws.forced = {0, 1};
                id = duel.Fire(c, names, d, kSwarm, Swarm(10, 9));
            },
            [&] { return "bullet " + Flown(id) + ";" + Effects(); }, {kSwarm, kHit});
    };
    EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))),
              framebullet::DuelText(cases, kHeard, 2.2, "bullet gone; no effect\n",
                                     kEnv + "bullet gone; hit effect at 160 150 depth -154 speed 0.3 angle 0 "
                                            "xscale -1\n"));
}

// ---------------------------------------------------------------------------
// The pause and the frame time

// While the game is paused a bullet keeps its place and its depth, held by
// the pause script; one made during the pause stays hidden where it was
// made until the pause ends and is fanned and shown there then; both fly a
// whole step of bullet_speed x dtr from the step after, at dtr 1 and at
// dtr 2.
TEST(BulletsSwarm, APausedBulletKeepsItsPlaceAndOneMadeInThePauseIsShownOnlyAfterIt) {
    SwarmRun run;
    framebullet::PauseCases pause;
    pause.Count(run, kSwarm);
    pause.start = [] { framebullet::g_draws.forced = {0, 1, 0, 1}; };  // both keep their aim and speed
    const std::string got = pause.Play(
        run, {kSwarm},
        [&](double x, double y) { return bullettest::Fire(run.PlayerIn(0), kSwarm, x, y, Swarm(2, 1000, 270)); },
        [](int32_t frame) {
            if (frame == 4) ForceSwarmDraws();
        });
    EXPECT_EQ(got, framebullet::PauseCases::ParkedText(2));
}

// ---------------------------------------------------------------------------
// The effect

// The hit effect plays its four frames once at the 0.3 a step the bullet
// gave it and is gone, at a wall and past the range alike; a pause holds it.
TEST(BulletsSwarm, TheHitEffectPlaysItsAnimationOnceAtItsSpeedAndAPauseHoldsIt) {
    using framebullet::EffectRounds;
    SwarmRun run;
    EffectRounds rounds;
    const std::string got =
        rounds.Play(run, EffectRounds::AtAWallAndPastTheRange(kSwarm, [](double range) { return Swarm(10, range); }),
                    {object::kWall}, {{kHit, "hit"}}, " effect seen at ", [](int32_t frame) {
                        if (frame == 4) ForceSwarmDraws();
                        if (frame == 4 || frame == 40) framebullet::g_draws.forced = {0, 1, 0, 1};
                    });
    const int32_t lived = EffectRounds::Lived(0.3);
    EXPECT_EQ(got, EffectRounds::Text(" effect seen at ", {{"hit", lived}, {"hit", lived}}));
}

// ---------------------------------------------------------------------------
// A real player's shot

// A player armed with the swarm gun fires through the move state: one press
// fires the gun's seven bullets at once, and their first steps fan them 2
// apart from 5 to the right of the aim to 7 to the left (the gap round(10 /
// 6), the half-width 5). In the first shot the draws are forced (no turn,
// the gun's speed): all seven fly into an enemy standing 12 pixels out on
// the middle bullet's line and hurt it through the hit rule with the gun's
// damage, back toward their start, each heard. In the second, at nothing,
// the turns and speeds are the engine's draws (within 2 of the fan, 1.75 up
// to 3.75 a step) and every bullet ends with its hit effect and the
// environment sound, the slowest within the 286 steps its 500 pixels take.
TEST(BulletsSwarm, ARealPlayersShotFansOutHurtsAnEnemyOnItsLineAndEndsWithItsHits) {
    constexpr int32_t kPresses[] = {5, 45};
    SwarmRun run;
    Names names;
    double back = 0;
    int32_t hits = 0, heard = 0, ends = 0, effects = 0;
    std::set<std::string> hurt;
    framebullet::WatchEnemyHits(run, [&](const framebullet::EnemyHit& h) {
        ++hits;
        hurt.insert("HitEnemy " + names(h.target) + " damage " + N(h.damage) + " knock-back " + N(h.knockoff) + " " +
                    N(h.fade) + " back along the line " +
                    (std::fabs(std::remainder(h.dir - back, 360)) < 8 ? "yes" : "no") + " by " + names(h.by));
    });
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int n, ScriptValue** a) {
        if (n < 1 || !self) return;
        if (ScriptValue_ToReal(*a[0]) == kHitSound) ++heard;
        if (ScriptValue_ToReal(*a[0]) == kEnvSound) ++ends;
    });
    run.harness.WatchEvent(game::event::o_bullet_swarm_gun_hit_Create_0, [&](CInstance*, CInstance*) { ++effects; });
    framebullet::Shots shots(run, kSwarm, game::event::o_bullet_swarm_gun_Step_0);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == kPresses[0]) {
            ForceSwarmDraws();
            for (int32_t k = 0; k < 7; ++k)
                framebullet::g_draws.forced.insert(framebullet::g_draws.forced.end(), {0, 1});
        }
        for (int32_t press : kPresses)
            if (frame == press)
                framebullet::ArmThePlayer(run, p, kSwarmGun, names,
                                           press == kPresses[0] ? "at an enemy:" : "at nothing:");
        std::vector<CInstance*> aimed = shots.Aimed();
        if (!aimed.empty()) {
            std::map<double, double> turns;
            bool drawn = true;
            for (CInstance* b : aimed) {
                const double fan = 2 * (Get(b, var::bullet_number) - 1) - 5;
                const double turn = Get(b, var::bullet_dir) - shots.given[b->id];
                const double speed = Get(b, var::bullet_speed);
                turns[Get(b, var::bullet_number)] = turn;
                drawn = drawn && turn == std::round(turn) && std::fabs(turn - fan) <= 2 && speed >= 1.75 &&
                        speed < 3.75 && script::Eq(Get(b, var::visible), 1);
                if (frame < kPresses[1] && script::Eq(Get(b, var::bullet_number), 4))
                    framebullet::EnemyOnItsLine(c, b, names, back, 12, 50, {-2, 2, -2, 2});
            }
            std::string fan;
            if (frame < kPresses[1])
                for (auto [number, turn] : turns) fan += " " + N(turn);
            run.harness.Report(std::to_string(aimed.size()) + " bullets turned" + fan + ", turns and speeds " +
                               (drawn ? "within their spans" : "outside"));
        }
        if (frame == kPresses[0] + 30 || frame == kPresses[1] + 300) {
            std::string told;
            for (const std::string& line : hurt) told += line + "\n";
            run.harness.Report(told + std::to_string(hits) + " hits heard " + std::to_string(heard) +
                               " times, bullets left " + std::to_string(gameharness::LiveInstances(kSwarm).size()) +
                               ", hit effects " + std::to_string(effects) + ", environment sounds " +
                               std::to_string(ends));
            hits = heard = ends = effects = 0;
            hurt.clear();
            Sweep(c, {kSwarm, kHit, enemytest::kEnemy});
        }
        framebullet::HoldFire(p, frame, kPresses);
    };
    EXPECT_EQ(run.Run(kPresses[1] + 301),
              "at an enemy:\n7 bullets turned -5 -3 -1 1 3 5 7, turns and speeds within their spans\n"
              "HitEnemy the enemy damage 0.7 knock-back 2.2 0.1 back along the line yes by the player\n"
              "7 hits heard 7 times, bullets left 0, hit effects 0, environment sounds 0\n"
              "at nothing:\n7 bullets turned, turns and speeds within their spans\n"
              "0 hits heard 0 times, bullets left 0, hit effects 7, environment sounds 7\n");
}

}  // namespace bullets_swarm
