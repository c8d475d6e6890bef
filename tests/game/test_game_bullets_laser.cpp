// Bullets: the teeny-tiny laser, and through it the frame every bullet of its
// family follows: the Create, the first step's turn, the flight in parts, what
// a part meets and in which order, tournament hits, the pause, the marks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/game/BulletFamilySupport.h"

namespace bullets_laser {

namespace var = game::var;
namespace object = bulletfamily::object;
using bulletfamily::Made;
using bulletfamily::Names;
using bulletfamily::Sweep;
using namespace bulletfamily::shorthand;

constexpr int32_t kLaser = 480;   // o_bullet_teeny_tiny_laser
constexpr int32_t kGround = 481;  // o_bullet_teeny_tiny_laser_ground
constexpr int32_t kWall = 482;    // o_bullet_teeny_tiny_laser_wall
constexpr double kHitSound = 457, kWallSound = 458;
constexpr double kWallSpeed = 0.5, kGroundSpeed = 0.3;
constexpr double kMarkFrames = 4;

using LaserRun = bulletfamily::BulletRun<game::event::o_bullet_teeny_tiny_laser_Step_0>;

// A value to a thousandth, as the report prints it.
inline std::string R(double v) { return N(std::round(v * 1000) / 1000); }

// The marks alive now, each with its place, depth, animation speed and angle.
inline std::string Marks() {
    std::string text;
    for (int32_t mark : {kWall, kGround})
        for (int32_t id : gameharness::LiveInstances(mark)) {
            CInstance* m = InstanceHash::Find(id);
            text += std::string(mark == kWall ? " wall mark" : " ground mark") + " at " + R(Get(m, var::x)) + " " +
                    R(Get(m, var::y)) + " depth " + V(m, var::depth) + " speed " + V(m, var::delta_image_speed) +
                    " angle " + V(m, var::image_angle);
        }
    return text.empty() ? " no mark" : text;
}
inline std::string Bullet(double id) {
    CInstance* b = bullettest::Find(id);
    if (!b) return "gone";
    return "at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " distance " + R(Get(b, var::distance));
}
// The gun values the scenes fire with: damage and knock-back that show in
// every hit.
inline bullettest::Gun Shot(double speed, double range, double dir = 0) {
    return {.speed = speed,
            .dir = dir,
            .distance = range,
            .knockoff = 1.6,
            .knockoffFade = 0.1,
            .hitpoints = 1.5,
            .sound = kHitSound,
            .environmentSound = kWallSound};
}

// ---------------------------------------------------------------------------
// The Create

// A new laser bullet holds every frame default, its start where it was made,
// nothing flown and no hit; it keeps its object's visibility, and its parent
// gives it the delta-time variables the pause saves.
TEST(BulletsLaser, TheCreateSetsEveryFrameDefaultAndStartsTheRangeWhereTheBulletIsMade) {
    const bulletfamily::FieldList fields = bulletfamily::FrameDefaults({}, {&var::visible, &var::delta_image_speed});
    LaserRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        for (auto [x, y] : {std::pair{123.0, 45.0}, {-7.5, 260.25}}) {
            CInstance* b = bullettest::Find(Made(c, kLaser, x, y, 7));
            run.harness.Report("made at " + N(x) + " " + N(y) + ": " + bulletfamily::Fields(b, fields) +
                               " delta_alarm[11]=" + V(b, var::delta_alarm, 11) +
                               " parts=" + V(b, var::bullet_spd_part, 0));
        }
        Sweep(c, {kLaser});
    };
    std::string expected;
    for (auto [x, y] : {std::pair{"123", "45"}, {"-7.5", "260.25"}})
        expected += std::string("made at ") + x + " " + y +
                    ": pause_started=0 bullet_id=0 bullet_speed=0 bullet_dir=0 bullet_distance=0 bullet_spread=0 "
                    "bullet_count=0 bullet_number=0 player_hit_knockoff=0 player_hit_knockoff_fade=0 "
                    "bullet_hitpoints=0 bullet_hitpoints_static=0 bullet_sound=-1 bullet_environment_sound=-1 "
                    "first_time=1 distance=0 dist_start_x=" +
                    x + " dist_start_y=" + y +
                    " hit_once=0 visible=1 delta_image_speed=0 delta_alarm[11]=0 parts=unset\n";
    EXPECT_EQ(run.Run(5), expected);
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
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            bulletfamily::ForceDraws();
            for (const TurnCase& k : cases) {
                bulletfamily::g_draws.forced.push_back(k.turn);
                ids.push_back(
                    bullettest::Fire(p, kLaser, 100, 100, bullettest::Gun{.speed = 3, .dir = k.dir, .distance = 1000}));
                CInstance* b = bullettest::Find(ids.back());
                // The firing code may move it after its Create: the start follows.
                Set(b, var::x, 120);
                Set(b, var::y, 200);
            }
        }
        if (frame == 5) run.harness.Report("draws " + bulletfamily::g_draws.Calls());
        if (frame == 5 || frame == 6) {
            for (double id : ids) {
                CInstance* b = bullettest::Find(id);
                run.harness.Report(std::to_string(frame - 4) + ": dir " + V(b, var::bullet_dir) + " angle " +
                                   V(b, var::image_angle) + " first " + V(b, var::first_time) + " start " +
                                   V(b, var::dist_start_x) + " " + V(b, var::dist_start_y) + " moved " +
                                   Moved(Get(b, var::x) - 120) + " " + Moved(Get(b, var::y) - 200) + " depth " +
                                   V(b, var::depth));
            }
            if (frame == 6) Sweep(c, {kLaser});
        }
    };
    std::string expected = "draws ";
    for (size_t k = 0; k < std::size(cases); ++k) expected += "[irandom_range -5 5]";
    expected += "\n";
    for (int step : {1, 2})
        for (const TurnCase& k : cases) {
            const double dir = k.dir + k.turn;
            const double dx = step == 1 ? 0 : 3 * std::cos(dir * M_PI / 180);
            const double dy = step == 1 ? 0 : -3 * std::sin(dir * M_PI / 180);
            expected += std::to_string(step) + ": dir " + N(dir) + " angle " + N(dir + 180) +
                        " first 0 start 120 200 moved " + Moved(dx) + " " + Moved(dy) + " depth -204\n";
        }
    EXPECT_EQ(run.Run(7), expected);
}

// Unforced, the engine's draws turn every bullet a whole number of degrees
// from -5 to 5, each of the eleven turns coming up among bullets fired alike.
TEST(BulletsLaser, UnforcedTurnsAreWholeDegreesWithinFiveAndBulletsFiredAlikeSpreadApart) {
    constexpr int32_t kBullets = 200;
    LaserRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4)
            for (int32_t k = 0; k < kBullets; ++k)
                ids.push_back(bullettest::Fire(p, kLaser, 100, 100, bullettest::Gun{.speed = 3, .dir = 30}));
        if (frame == 5) {
            int32_t outside = 0, fractional = 0, angleOff = 0;
            std::set<double> turns;
            for (double id : ids) {
                CInstance* b = bullettest::Find(id);
                const double turn = Get(b, var::bullet_dir) - 30;
                if (turn < -5 || turn > 5) ++outside;
                if (turn != std::round(turn)) ++fractional;
                if (Get(b, var::image_angle) != Get(b, var::bullet_dir) + 180) ++angleOff;
                turns.insert(turn);
            }
            std::string seen;
            for (double t : turns) seen += " " + N(t);
            run.harness.Report("outside " + std::to_string(outside) + ", fractional " + std::to_string(fractional) +
                               ", angle off " + std::to_string(angleOff) + ", turns seen" + seen);
            Sweep(c, {kLaser});
        }
    };
    EXPECT_EQ(run.Run(6), "outside 0, fractional 0, angle off 0, turns seen -5 -4 -3 -2 -1 0 1 2 3 4 5\n");
}

// A bullet made inside an enemy, a static enemy, a boss or a wall meets
// nothing in its first step; it meets them in its second, where it stands
// (speed 0: one part of 0).
TEST(BulletsLaser, ABulletMadeInsideATargetOrAWallMeetsNothingOnItsFirstStepAndMeetsItOnTheSecond) {
    struct Inside {
        const char* name;
        std::function<void(CInstance* c, Names& names)> build;
        std::string second;
    };
    const Inside cases[] = {
        {"an enemy in a wall",
         [](CInstance* c, Names& n) {
             n.of[int32_t(bulletfamily::Enemy(c, 150, 150, 5, 0))] = "enemy";
             Made(c, object::kWall, 144, 142);
         },
         "sound=457 priority=12 loop=0 pitch=-1\n"
         "HitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=0 alarm=0 by=shooter\nbullet gone; no mark\n"},
        {"a static enemy",
         [](CInstance* c, Names& n) { n.of[int32_t(bulletfamily::StaticEnemy(c, 150, 150, 3, 0))] = "static"; },
         "sound=457 priority=12 loop=0 pitch=-1\n"
         "HitStaticEnemy target=static damage=1.5 splat=1 dir=0 alarm=0 by=shooter\nbullet gone; no mark\n"},
        {"a boss",
         [](CInstance* c, Names& n) { n.of[int32_t(bulletfamily::Boss(c, 144, 142, 3, 1))] = "boss"; },
         "HitBoss target=boss damage=1.5 by=shooter\nsound=457 priority=12 loop=0 pitch=-1\nbullet gone; no mark\n"},
        {"a wall", [](CInstance* c, Names&) { Made(c, object::kWall, 144, 142); },
         "sound=458 priority=12 loop=0 pitch=-1\nbullet gone; wall mark at 150 150 depth -154 speed 0.5 angle 180\n"},
    };
    LaserRun run;
    Names names;
    bulletfamily::WatchHits(run, names, {kHitSound, kWallSound});
    double id = -1;
    const int32_t total = int32_t(std::size(cases));
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = (frame - 4) / 3, phase = (frame - 4) % 3;
        if (frame == 4) bulletfamily::ForceDraws();
        if (frame < 4 || k >= total) return;
        CInstance* p = run.PlayerIn(0);
        if (phase == 0) {
            names.of.clear();
            names.of[p->id] = "shooter";
            run.harness.Report(std::string(cases[k].name) + ":");
            cases[k].build(c, names);
            id = bullettest::Fire(p, kLaser, 150, 150, Shot(0, 200));
        } else if (phase == 1) {
            run.harness.Report("first step: bullet " + Bullet(id) + ";" + Marks());
        } else {
            run.harness.Report("bullet " + Bullet(id) + ";" + Marks());
            Sweep(c, {kLaser, kWall, kGround, object::kWall, object::kEnemyStatic, object::kBoss, enemytest::kEnemy});
        }
    };
    std::string expected;
    for (const Inside& k : cases)
        expected += std::string(k.name) + ":\nfirst step: bullet at 150 150 distance 0; no mark\n" + k.second;
    EXPECT_EQ(run.Run(4 + 3 * total), expected);
}

// ---------------------------------------------------------------------------
// Flight in parts

struct PartsCase {
    double speed, dtr;
    std::vector<double> at;  // x after each part
};

// A step flies bullet_speed x dtr in parts of at most 2 pixels (the last one
// the rest, 0 when the distance is a multiple of 2, so its tests repeat where
// the part before left off) and runs the target test, the wall test and the
// range end after every part.
TEST(BulletsLaser, AStepFliesBulletSpeedTimesDtrInPartsOfAtMostTwoAndTestsAfterEveryPart) {
    const PartsCase cases[] = {
        {1, 1, {101}},           {2, 1, {102}},           {4, 1, {102, 104, 104}},
        {4, 2, {102, 104, 106, 108, 108}},                {4, 0.5, {102}},
        {3, 0.5, {101.5}},       {5.5, 1, {102, 104, 105.5}},
        {0, 1, {100}},
    };
    LaserRun run;
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            bulletfamily::ForceDraws();
            bulletfamily::NotePartTests(kLaser);
        }
        const int32_t k = (frame - 4) / 3, phase = (frame - 4) % 3;
        if (frame < 4 || k >= int32_t(std::size(cases))) return;
        const PartsCase& pc = cases[k];
        if (phase == 0) {
            *run.dtr = 1;
            id = bullettest::Fire(run.PlayerIn(0), kLaser, 100, 100,
                                  bullettest::Gun{.speed = pc.speed, .distance = 1000});
            bulletfamily::g_parts.ran.clear();
        } else if (phase == 1) {
            run.harness.Report("first step:" + bulletfamily::g_parts.ran);
            *run.dtr = pc.dtr;
            bulletfamily::g_parts.ran.clear();
        } else {
            run.harness.Report("speed " + N(pc.speed) + " dtr " + N(pc.dtr) + ":" + bulletfamily::g_parts.ran +
                               " then " + Bullet(id));
            Sweep(c, {kLaser});
        }
    };
    std::string expected;
    for (const PartsCase& pc : cases) {
        expected += "first step:\nspeed " + N(pc.speed) + " dtr " + N(pc.dtr) + ":";
        for (double x : pc.at) expected += " " + N(x) + " twr";
        expected += " then at " + N(pc.at.back()) + " 100 distance " + N(pc.at.back() - 100) + "\n";
    }
    EXPECT_EQ(run.Run(4 + 3 * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// What a part meets, in order

// A scene the bullet flies into from (150, 150): things placed on its line,
// the bullet's direction and forced turn; what the case reports is what its
// instances show once the bullet is done. Flying up, the bullet's mask stands
// upright and reaches the lower edge (146) of a block above from y 148.
using bulletfamily::Shows;
struct Scene {
    std::string name;
    double speed, range, dir, turn;
    std::function<void(CInstance* c, Names& names, Shows& shows)> build;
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
    auto lives = [](double id, const VariableRefEntry& v) {
        return [id, &v] { return std::string(v.name) + " " + V(id, v); };
    };
    // An enemy that cannot be hurt now on the line, a wall just past it.
    auto enemyBeforeWall = [](double enemyLives, double invincible) {
        return [enemyLives, invincible](CInstance* c, Names& n, Shows&) {
            n.of[int32_t(bulletfamily::Enemy(c, 152, 150, enemyLives, invincible))] = "enemy";
            Made(c, object::kWall, 152, 142);
        };
    };
    // A hidden door on the line, and whether it is hidden once the bullet is done.
    auto door = [](double canUnhide) {
        return [canUnhide](CInstance* c, Names&, Shows& s) {
            const double d = bulletfamily::Door(c, 152, 142, canUnhide, 1);
            s.push_back([d] { return "door hidden " + V(d, var::hidden); });
        };
    };
    std::vector<Scene> scenes = {
        {"an enemy and a wall in one part", 10, 200, 0, 0,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::Enemy(c, 156, 153, 5, 0))] = "enemy";
             Made(c, object::kWall, 152, 142);
         },
         hit + "HitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=" + N(back) +
             " alarm=0 by=shooter\nbullet gone; no mark\n"},
        {"an enemy and a static enemy in one part", 10, 200, 0, 0,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::StaticEnemy(c, 152, 150, 3, 0))] = "static";
             n.of[int32_t(bulletfamily::Enemy(c, 152, 150, 5, 0))] = "enemy";
         },
         hit + "HitEnemy target=enemy damage=1.5 knockoff=1.6 fade=0.1 dir=180 alarm=0 by=shooter\n"
               "bullet gone; no mark\n"},
        {"a static enemy, a boss and a wall in one part", 10, 200, 0, 0,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::Boss(c, 152, 142, 3, 1))] = "boss";
             n.of[int32_t(bulletfamily::StaticEnemy(c, 156, 150, 3, 0))] = "static";
             Made(c, object::kWall, 152, 142);
         },
         hit + "HitStaticEnemy target=static damage=1.5 splat=1 dir=180 alarm=0 by=shooter\nbullet gone; no mark\n"},
        {"a boss that can be hurt and a wall", 10, 200, 0, 0,
         [&](CInstance* c, Names& n, Shows& s) {
             const double b = bulletfamily::Boss(c, 152, 142, 3, 1);
             n.of[int32_t(b)] = "boss";
             Made(c, object::kWall, 152, 142);
             s.push_back(lives(b, var::boss_lives));
         },
         "HitBoss target=boss damage=1.5 by=shooter\n" + hit + "bullet gone; no mark\nboss_lives 1.5\n"},
        {"a boss that cannot be hurt now", 10, 200, 0, 0,
         [&](CInstance* c, Names& n, Shows& s) {
             const double b = bulletfamily::Boss(c, 152, 142, 3, 0);
             Set(bullettest::Find(b), var::depth, 37);
             n.of[int32_t(b)] = "boss";
             s.push_back(lives(b, var::boss_lives));
         },
         env + "bullet gone; wall mark at 152 150 depth 36 speed 0.5 angle 180\nboss_lives 3\n"},
        {"a boss out of lives", 10, 200, 0, 0,
         [](CInstance* c, Names& n, Shows&) {
             const double b = bulletfamily::Boss(c, 152, 142, 0, 1);
             Set(bullettest::Find(b), var::depth, -20);
             n.of[int32_t(b)] = "boss";
         },
         env + "bullet gone; wall mark at 152 150 depth -21 speed 0.5 angle 180\n"},
        {"a wall past the range", 10, 1, 0, 0, [](CInstance* c, Names&, Shows&) { Made(c, object::kWall, 152, 142); },
         env + wallAt152},
        {"the range reached exactly", 4, 4, 0, 0, [](CInstance*, Names&, Shows&) {}, groundAt156},
        {"the range passed by less than the epsilon", 4, 3.999995, 0, 0, [](CInstance*, Names&, Shows&) {},
         groundAt156},
        {"the range passed by more than the epsilon", 4, 3.9999, 0, 0, [](CInstance*, Names&, Shows&) {},
         env + "bullet gone; ground mark at 154 150 depth -154 speed 0.3 angle 0\n"},
        {"the range end of a turned bullet", 4, 3, 85, 5, [](CInstance*, Names&, Shows&) {},
         env + "bullet gone; ground mark at 150 146 depth -154 speed 0.3 angle 0\n"},
        {"a dead enemy before a wall", 10, 200, 0, 0, enemyBeforeWall(0, 0), env + wallAt152},
        {"an invincible enemy before a wall", 10, 200, 0, 0, enemyBeforeWall(5, 1), env + wallAt152},
        {"the nearest enemy off the line, a farther one on it", 4, 5, 0, 0,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::Enemy(c, 152, 150, 5, 0, {20, 30, -6, 6}))] = "near";
             n.of[int32_t(bulletfamily::Enemy(c, 164, 150, 5, 0, {-14, 14, -6, 6}))] = "far";
         },
         groundAt156},
        {"the nearest enemy invincible, a farther one on the line", 4, 5, 0, 0,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::Enemy(c, 152, 150, 5, 1))] = "near";
             n.of[int32_t(bulletfamily::Enemy(c, 164, 150, 5, 0, {-14, 14, -6, 6}))] = "far";
         },
         groundAt156},
        {"the nearest static enemy out of lives, a farther one on the line", 4, 5, 0, 0,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::StaticEnemy(c, 152, 150, 0, 0))] = "near";
             n.of[int32_t(bulletfamily::StaticEnemy(c, 164, 150, 3, 0, {-14, 14, -6, 6}))] = "far";
         },
         groundAt156},
        {"a prop, flying up", 10, 200, 85, 5,
         [](CInstance* c, Names& n, Shows& s) {
             const double prop = Made(c, object::kProp, 142, 130);
             bulletfamily::g_props.ends.clear();
             s.push_back([prop, &n] {
                 std::string text = std::string("prop ") + (bullettest::Find(prop) ? "stands" : "gone");
                 for (const bulletfamily::PropEnd& e : bulletfamily::g_props.ends)
                     text += ", destroyed toward " + N(e.dir) + " for " + n(e.player);
                 return text;
             });
         },
         env + "bullet gone; wall mark at 150 148 depth -154 speed 0.5 angle 270\nprop gone, destroyed toward 90 for "
               "shooter\n"},
        {"a hidden door that may show", 10, 200, 0, 0, door(1), env + wallAt152 + "door hidden 0\n"},
        {"a hidden door that may not show", 10, 200, 0, 0, door(0), env + wallAt152 + "door hidden 1\n"},
    };
    // The statue, hit flying up: world, with_ghost, ghost_away -> released?
    struct StatueCase {
        double world, withGhost, ghostAway;
        bool released;
    };
    const StatueCase statues[] = {{1, 1, 0, true}, {1, 1, 1, false}, {1, 0, 0, false}, {2, 1, 0, false}};
    for (const StatueCase& s : statues)
        scenes.push_back(
            {"a statue in world " + N(s.world) + " with_ghost " + N(s.withGhost) + " ghost_away " + N(s.ghostAway), 10,
             200, 85, 5,
             [s](CInstance* c, Names&, Shows& shows) {
                 SetGlobal(var::world_number, s.world);
                 const double st = bulletfamily::Statue(c, 142, 130, s.withGhost, s.ghostAway);
                 shows.push_back([st] {
                     return "statue release_ghost " + V(st, var::release_ghost) + " first_dir " + V(st, var::first_dir);
                 });
             },
             env + "bullet gone; wall mark at 150 148 depth -154 speed 0.5 angle 270\nstatue release_ghost " +
                 (s.released ? "1 first_dir 270" : "0 first_dir -1") + "\n"});

    LaserRun run;
    bulletfamily::Stage stage;
    bulletfamily::WatchHits(run, stage.names, {kHitSound, kWallSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            bulletfamily::ForceDraws();
            bulletfamily::NotePropEnds();
        }
        int32_t phase = 0;
        const Scene* scene = bulletfamily::CaseAt(frame, scenes, phase);
        if (!scene) return;
        if (phase == 0) {
            stage.Start(run, c, *scene);
            bulletfamily::g_draws.forced = {scene->turn};
            id = bullettest::Fire(run.PlayerIn(0), kLaser, 150, 150, Shot(scene->speed, scene->range, scene->dir));
        } else if (phase == 2) {
            if (bullettest::Find(id)) run.harness.Report("after one step " + Bullet(id));
        } else if (phase == 3) {
            run.harness.Report("bullet " + Bullet(id) + ";" + Marks());
            for (auto& show : stage.shows) run.harness.Report(show());
            Sweep(c, {kLaser, kWall, kGround, object::kWall, object::kProp, object::kDoor, object::kStatue,
                      object::kBoss, object::kEnemyStatic, enemytest::kEnemy});
        }
    };
    std::string expected;
    for (const Scene& s : scenes) expected += s.name + ":\n" + s.expected;
    EXPECT_EQ(run.Run(4 + 4 * int32_t(scenes.size())), expected);
}

// ---------------------------------------------------------------------------
// Tournament

struct DuelCase {
    const char* name;
    double targetX, targetY, state, invincible, hitpoints;
    bool shooterOnTheLine, enemyOnTheLine, bossOnTheLine;
    double damage;  // handed to the hit rule; 0: no hit
};

// In a tournament the bullet hurts only a player in the move state who is
// not invincible, and nobody while it touches its own shooter; enemies and
// bosses are not tested. The damage is bullet_hitpoints rounded up, the
// direction from the start to the player half a turn round, unwrapped.
TEST(BulletsLaser, ATournamentLaserHurtsOnlyAMovingVulnerableOtherPlayerWithItsDamageRoundedUp) {
    const DuelCase cases[] = {
        {"a player moving, damage 0.5", 158, 150, 289, 0, 0.5, false, false, false, 1},
        {"a player above the line, damage 2", 158, 146, 289, 0, 2, false, false, false, 2},
        {"a player below the line, damage 1.2", 158, 154, 289, 0, 1.2, false, false, false, 2},
        {"a player moving, damage 0.35", 158, 150, 289, 0, 0.35, false, false, false, 1},
        {"an invincible player", 158, 150, 289, 1, 1, false, false, false, 0},
        {"a player in the ability state", 158, 150, 290, 0, 1, false, false, false, 0},
        {"a player in the hit state", 158, 150, 291, 0, 1, false, false, false, 0},
        {"a player where the shooter stands", 150, 150, 289, 0, 1, true, false, false, 0},
        {"an enemy", 400, 150, 289, 0, 1, false, true, false, 0},
        {"a boss", 400, 150, 289, 0, 1, false, false, true, 0},
    };
    LaserRun run;
    const bulletfamily::Duel duel(run);
    Names names;
    bulletfamily::WatchHits(run, names, {kHitSound, kWallSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) bulletfamily::ForceDraws();
        int32_t phase = 0;
        const DuelCase* d = duel.Held(frame, cases, phase);
        if (!d) return;
        if (phase == 0) {
            duel.Start(c, names, d->name, d->enemyOnTheLine);
            if (d->bossOnTheLine) names.of[int32_t(bulletfamily::Boss(c, 152, 142, 3, 1))] = "boss";
            bullettest::Gun g = Shot(10, 9);
            g.hitpoints = d->hitpoints;
            id = bullettest::Fire(duel.Shooter(), kLaser, 150, 150, g);
        } else if (phase == 3) {
            run.harness.Report("bullet " + Bullet(id) + ";" + Marks());
            Sweep(c, {kLaser, kWall, kGround, object::kBoss, enemytest::kEnemy});
            duel.Free();
        }
    };
    std::string expected;
    for (const DuelCase& d : cases) {
        expected += std::string(d.name) + ":\n";
        if (d.damage > 0) {
            // From the start (150, 150) to the target, in [0, 360), then half a
            // turn added (in single precision) and left unwrapped.
            double toTarget = std::atan2(150 - d.targetY, d.targetX - 150) * 180 / M_PI;
            if (toTarget < 0) toTarget += 360;
            expected += "sound=457 priority=12 loop=0 pitch=-1\nHitPlayer target=the target damage=" + N(d.damage) +
                        " knockoff=1.6 fade=0.1 dir=" + N(double(float(toTarget) + 180.0f)) +
                        " by=the shooter name=-1 sprite=-1 enemy=-1\nbullet gone; no mark\n";
        } else {
            expected += "sound=458 priority=12 loop=0 pitch=-1\nbullet gone; ground mark at 160 150 depth -154 speed "
                        "0.3 angle 0\n";
        }
    }
    EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// The pause

// While the game is paused a bullet keeps its place and its depth, held by
// the pause script; one made during the pause is set up (start, turn, depth)
// only once it ends; then both fly a whole step of bullet_speed x dtr.
TEST(BulletsLaser, APausedBulletKeepsItsPlaceAndDepthAndOneMadeInThePauseIsSetUpAfterIt) {
    LaserRun run;
    double flying = -1, late = -1;
    auto show = [&](double id) {
        CInstance* b = bullettest::Find(id);
        if (!b) return std::string("none");
        return R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " depth " + V(b, var::depth) + " first " +
               V(b, var::first_time) + " held " + V(b, var::pause_started);
    };
    constexpr int32_t kStarts[] = {4, 20};
    constexpr double kDtrs[] = {1, 2};
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) bulletfamily::ForceDraws();
        CInstance* p = run.PlayerIn(0);
        for (size_t k = 0; k < std::size(kStarts); ++k) {
            const int32_t t = frame - kStarts[k];
            if (t < 0 || t > 9) continue;
            const bullettest::Gun g{.speed = 2, .dir = 270, .distance = 1000};  // down the screen
            if (t == 0) {
                *run.dtr = kDtrs[k];
                run.harness.Report("dtr " + N(kDtrs[k]) + ":");
                flying = bullettest::Fire(p, kLaser, 150, 100, g);
                late = -1;
            }
            if (t >= 1 && t <= 8) run.harness.Report(std::to_string(t) + ": " + show(flying) + " | " + show(late));
            if (t == 2) SetGlobal(var::paused, 1);
            if (t == 3) late = bullettest::Fire(p, kLaser, 200, 100, g);
            if (t == 5) SetGlobal(var::paused, 0);
            if (t == 9) Sweep(c, {kLaser});
        }
    };
    std::string expected;
    for (double dtr : kDtrs) {
        const double s = 2 * dtr;
        auto at = [](double x, double y, double depth, int first, int held) {
            return N(x) + " " + N(y) + " depth " + N(depth) + " first " + std::to_string(first) + " held " +
                   std::to_string(held);
        };
        expected += "dtr " + N(dtr) + ":\n";
        expected += "1: " + at(150, 100, -104, 0, 0) + " | none\n";
        expected += "2: " + at(150, 100 + s, -104, 0, 0) + " | none\n";
        expected += "3: " + at(150, 100 + s, -104, 0, 1) + " | none\n";
        expected += "4: " + at(150, 100 + s, -104, 0, 1) + " | " + at(200, 100, 0, 1, 1) + "\n";
        expected += "5: " + at(150, 100 + s, -104, 0, 1) + " | " + at(200, 100, 0, 1, 1) + "\n";
        expected += "6: " + at(150, 100 + 2 * s, -104 - s, 0, 0) + " | " + at(200, 100, -104, 0, 0) + "\n";
        expected += "7: " + at(150, 100 + 3 * s, -104 - 2 * s, 0, 0) + " | " + at(200, 100 + s, -104, 0, 0) + "\n";
        expected += "8: " + at(150, 100 + 4 * s, -104 - 3 * s, 0, 0) + " | " + at(200, 100 + 2 * s, -104 - s, 0, 0) +
                    "\n";
    }
    EXPECT_EQ(run.Run(30), expected);
}

// ---------------------------------------------------------------------------
// The marks

// A mark plays its four frames once at the speed the bullet gave it (the
// wall mark 0.5 a step, the ground mark 0.3) and is gone; a pause holds it.
TEST(BulletsLaser, AMarkPlaysItsAnimationOnceAtItsSpeedAndAPauseHoldsIt) {
    constexpr int32_t kHeld = 10;
    LaserRun run;
    bulletfamily::Lifetimes marks;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) bulletfamily::ForceDraws();
        if (frame == 4 || frame == 40) {
            Made(c, object::kWall, 152, 142);
            bullettest::Fire(p, kLaser, 150, 150, Shot(10, 200));  // ends on the wall
            bullettest::Fire(p, kLaser, 150, 200, Shot(10, 3));    // ends past its range
        }
        if (frame == 43) Sweep(c, {object::kWall});
        if (frame == 44) SetGlobal(var::paused, 1);
        if (frame == 44 + kHeld) SetGlobal(var::paused, 0);
        marks.Look(
            frame, {kWall, kGround}, [](CInstance*, int32_t mark) { return mark == kWall ? "wall" : "ground"; },
            [&](const std::string& kind, int32_t seen, int32_t lived) {
                run.harness.Report(kind + " mark seen at " + std::to_string(seen) + " lived " + std::to_string(lived) +
                                   " steps");
            });
    };
    // Four frames at s a step: the animation ends in the step it passes 4.
    const int32_t wall = int32_t(std::ceil(kMarkFrames / kWallSpeed - 1e-9));
    const int32_t ground = int32_t(std::ceil(kMarkFrames / kGroundSpeed - 1e-9));
    auto line = [](const char* k, int32_t seen, int32_t lived) {
        return std::string(k) + " mark seen at " + std::to_string(seen) + " lived " + std::to_string(lived) +
               " steps\n";
    };
    EXPECT_EQ(run.Run(80), line("wall", 6, wall) + line("ground", 6, ground) + line("wall", 42, wall + kHeld) +
                               line("ground", 42, ground + kHeld));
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
    bulletfamily::WatchEnemyHits(run, [&](const bulletfamily::EnemyHit& h) {
        run.harness.Report("HitEnemy " + names(h.target) + " damage " + N(h.damage) + " back along the line " +
                           bulletfamily::TurnOff(h.dir, back) + " by " + names(h.by));
    });
    bulletfamily::NoteSounds(run, {kHitSound, kWallSound});
    // Each bullet's direction as the firing code gave it.
    bulletfamily::Shots shots(run, kLaser, game::event::o_bullet_teeny_tiny_laser_Step_0);
    double startX = 0, startY = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        for (int32_t press : kPresses) {
            if (frame == press) {
                run.harness.Report(press == kPresses[0] ? "at an enemy:" : "at nothing:");
                bulletfamily::ArmStanding(p, 23);  // teeny_tiny_laser
                names.of.clear();
                names.of[p->id] = "the player";
            }
            if (frame == press + 50) {
                std::string marks;
                for (int32_t id : gameharness::LiveInstances(kGround)) {
                    CInstance* m = InstanceHash::Find(id);
                    // Positions are single precision: the part that passes the
                    // range may be the one that reaches 120 or the next.
                    const double d = std::hypot(Get(m, var::x) - startX, Get(m, var::y) - startY);
                    marks += d > 120 && d <= 122.01 ? " a ground mark past the range by at most a part"
                                                    : " a ground mark at " + N(d);
                }
                run.harness.Report("bullets left " + std::to_string(gameharness::LiveInstances(kLaser).size()) + ";" +
                                   (marks.empty() ? std::string(" no ground mark") : marks));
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
                names.of[int32_t(bulletfamily::EnemyAhead(c, b, 40, 5, {-1, 1, -1, 1}))] = "the enemy";
                back = Get(b, var::bullet_dir) + 180;
            }
        }
        bool pressed = false;
        for (int32_t press : kPresses) pressed = pressed || frame == press;
        bulletfamily::HoldFire(p, pressed);
    };
    EXPECT_EQ(run.Run(115),
              "at an enemy:\nbullet turned a whole number within 5, sounds 457 458\nsound 457\n"
              "HitEnemy the enemy damage 0.35 back along the line 0.000 by the player\n"
              "bullets left 0; no ground mark\n"
              "at nothing:\nbullet turned a whole number within 5, sounds 457 458\nsound 458\n"
              "bullets left 0; a ground mark past the range by at most a part\n");
}

}  // namespace bullets_laser
