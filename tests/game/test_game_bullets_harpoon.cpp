// Bullets: the harpoon and its rope. Its Create, its first step, the order of
// its tests, what it meets and leaves (effects 4 pixels ahead, a fixed depth,
// a random ground angle), hits that point from its launch point to the target,
// tournament hits, the pause, the frame time, the rope between the harpoon
// and its shooter's gun, and a real player's shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/game/BulletFamilySupport.h"

namespace bullets_harpoon {

namespace var = game::var;
namespace object = bulletfamily::object;
using bulletfamily::Made;
using bulletfamily::Names;
using bulletfamily::Sweep;
using namespace bulletfamily::shorthand;

constexpr int32_t kHarpoon = 435;    // o_bullet_harpoon
constexpr int32_t kHitGround = 436;  // o_bullet_harpoon_hit_ground
constexpr int32_t kHitWall = 437;    // o_bullet_harpoon_hit_wall
constexpr double kHitSound = 505, kWallSound = 506;
constexpr double kHarpoonGun = 28;
// make_colour_rgb(165, 124, 80), red in the low byte.
const std::string kBrown = N(165 + 124 * 256 + 80 * 65536);

using HarpoonRun = bulletfamily::BulletRun<game::event::o_bullet_harpoon_Step_0>;
using bulletfamily::g_draws;

inline double Rad(double degrees) { return degrees * M_PI / 180; }

// A harpoon as its gun fires it: the gun's damage, knock-back and sounds.
inline bullettest::Gun Shot(double speed, double range, double dir = 0) {
    return {.speed = speed,
            .dir = dir,
            .distance = range,
            .knockoff = 3,
            .knockoffFade = 0.1,
            .hitpointsStatic = 1,
            .hitpoints = 1,
            .sound = kHitSound,
            .environmentSound = kWallSound};
}

inline std::string Harpoon(double id) {
    CInstance* b = bullettest::Find(id);
    if (!b) return "gone";
    return "at " + N(std::round(Get(b, var::x) * 1000) / 1000) + " " + N(std::round(Get(b, var::y) * 1000) / 1000) +
           " depth " + V(b, var::depth) + " visible " + V(b, var::visible) + " dir " + V(b, var::bullet_dir);
}

// From here on every creation of a harpoon is noted and told as it happens.
inline void NoteMade(bullettest::BulletRun& run) {
    bulletfamily::NoteCreations(run, kHarpoon, {{kHitWall, "wall effect"}, {kHitGround, "ground effect"}});
}
// What the harpoons set on the effects they made; then the list starts again.
inline std::string Left() {
    std::string text;
    for (const bulletfamily::Creation& m : bulletfamily::g_creations.made) {
        CInstance* i = bullettest::Find(m.id);
        text += bulletfamily::g_creations.What(m.object) +
                (i ? " speed " + V(i, var::delta_image_speed) + " angle " + V(i, var::image_angle) : " gone") + "\n";
    }
    bulletfamily::g_creations.made.clear();
    return text;
}

// ---------------------------------------------------------------------------
// The Create

// A new harpoon has the shot's defaults, its range starting where it is made,
// is hidden, has both rope ends there and ten rope points at 0 with a side
// drawn for each by choose(1, -1), in order; its depth is -500. It keeps
// none of the frame's hit flag, bounce or animation fields.
TEST(BulletsHarpoon, ANewHarpoonIsHiddenAtDepthMinus500WithBothRopeEndsWhereItIsMadeAndASideForEachPoint) {
    const bulletfamily::FieldList fields = bulletfamily::ShotDefaultsThen(
        {&var::distance, &var::dist_start_x, &var::dist_start_y, &var::visible, &var::harp_x, &var::harp_y,
         &var::harp_end_x, &var::harp_end_y, &var::depth, &var::hit_once, &var::dist_bounce, &var::take_hit,
         &var::delta_image_speed});
    const double sides[] = {1, -1, -1, 1, 1, -1, 1, -1, -1, 1};
    HarpoonRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        bulletfamily::ForceDraws({bulletfamily::kChoose});
        g_draws.forced.assign(std::begin(sides), std::end(sides));
        CInstance* b = bullettest::Find(Made(c, kHarpoon, 123, 45, 7));
        run.harness.Report(bulletfamily::Fields(b, fields));
        std::string rows;
        for (int32_t i = 0; i < 10; ++i)
            rows += " [" + V(b, var::harp_line, script::Element(i, 0)) + " " +
                    V(b, var::harp_line, script::Element(i, 1)) + " " + V(b, var::harp_line, script::Element(i, 2)) +
                    "]";
        run.harness.Report("harp_line" + rows);
        run.harness.Report("draws " + g_draws.Calls());
        bulletfamily::UnforceDraws();
        Sweep(c, {kHarpoon});
    };
    std::string points;
    for (double s : sides) points += " [0 0 " + N(s) + "]";
    std::string draws;
    for (size_t k = 0; k < std::size(sides); ++k) draws += "[choose 1 -1]";
    EXPECT_EQ(run.Run(5),
              "pause_started=0 bullet_id=0 bullet_speed=0 bullet_dir=0 bullet_distance=0 bullet_spread=0 "
              "bullet_count=0 bullet_number=0 player_hit_knockoff=0 player_hit_knockoff_fade=0 bullet_hitpoints=0 "
              "bullet_hitpoints_static=0 bullet_sound=-1 bullet_environment_sound=-1 first_time=1 distance=0 "
              "dist_start_x=123 dist_start_y=45 visible=0 harp_x=123 harp_y=45 harp_end_x=123 harp_end_y=45 "
              "depth=-500 hit_once=unset dist_bounce=unset take_hit=unset delta_image_speed=0\n"
              "harp_line" +
                  points + "\ndraws " + draws + "\n");
}

// ---------------------------------------------------------------------------
// The first step

// The first step only arms the harpoon: its picture turned to its direction
// and half a turn, shown, first_time 0; it does not move, keeps depth -500
// and its launch point where its Create was, even when the firing code moved
// it afterwards. From its second step it flies along its direction, its
// depth still -500.
TEST(BulletsHarpoon, TheFirstStepOnlyArmsTheHarpoonWhereItIsAndItsLaunchPointStaysTheCreates) {
    const double dirs[] = {0, 30, 200};
    constexpr double kSpeed = 3;
    HarpoonRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            for (double dir : dirs) {
                ids.push_back(bullettest::Fire(p, kHarpoon, 100, 100, Shot(kSpeed, 1000, dir)));
                CInstance* b = bullettest::Find(ids.back());
                Set(b, var::x, 120);
                Set(b, var::y, 200);
            }
        }
        if (frame < 4 || frame > 6) return;
        for (double id : ids) {
            CInstance* b = bullettest::Find(id);
            run.harness.Report(std::to_string(frame - 4) + ": angle " + V(b, var::image_angle) + " visible " +
                               V(b, var::visible) + " first " + V(b, var::first_time) + " moved " +
                               Moved(Get(b, var::x) - 120) + " " + Moved(Get(b, var::y) - 200) + " depth " +
                               V(b, var::depth) + " start " + V(b, var::dist_start_x) + " " +
                               V(b, var::dist_start_y));
        }
        if (frame == 6) Sweep(c, {kHarpoon});
    };
    std::string expected;
    for (size_t k = 0; k < std::size(dirs); ++k)
        expected += "0: angle 0 visible 0 first 1 moved 0.000 0.000 depth -500 start 100 100\n";
    for (double dir : dirs)
        expected += "1: angle " + N(dir + 180) + " visible 1 first 0 moved 0.000 0.000 depth -500 start 100 100\n";
    for (double dir : dirs)
        expected += "2: angle " + N(dir + 180) + " visible 1 first 0 moved " + Moved(kSpeed * std::cos(Rad(dir))) +
                    " " + Moved(-kSpeed * std::sin(Rad(dir))) + " depth -500 start 100 100\n";
    EXPECT_EQ(run.Run(7), expected);
}

// A harpoon made inside an enemy, a static enemy, a boss, a wall or a prop
// meets nothing in its first step and is not turned out of a wall; in its
// second it meets what it stands in (speed 0: one part of 0), an enemy with
// the direction from its launch point to the enemy (the same point: 0).
TEST(BulletsHarpoon, AHarpoonMadeInsideATargetOrAWallMeetsNothingOnItsFirstStepAndMeetsItOnTheSecond) {
    struct Inside {
        const char* name;
        std::function<void(CInstance* c, Names& names, bulletfamily::Shows& shows)> build;
        std::string second;
    };
    const std::string env = "sound=506 priority=12 loop=0 pitch=-1\n";
    const std::string hit = "sound=505 priority=12 loop=0 pitch=-1\n";
    const std::string wall = "made wall effect ahead 4.000 0.000 depth -500.000\n" + env;
    const Inside cases[] = {
        {"an enemy in a wall",
         [](CInstance* c, Names& n, bulletfamily::Shows&) {
             n.of[int32_t(bulletfamily::Enemy(c, 150, 150, 5, 0))] = "enemy";
             Made(c, object::kWall, 144, 142);
         },
         hit + "HitEnemy target=enemy damage=1 knockoff=3 fade=0.1 dir=0 alarm=0 by=shooter\nharpoon gone\n"},
        {"a static enemy",
         [](CInstance* c, Names& n, bulletfamily::Shows&) {
             n.of[int32_t(bulletfamily::StaticEnemy(c, 150, 150, 3, 0))] = "static";
         },
         hit + "HitStaticEnemy target=static damage=1 splat=1 dir=0 alarm=0 by=shooter\nharpoon gone\n"},
        {"a boss",
         [](CInstance* c, Names& n, bulletfamily::Shows&) {
             n.of[int32_t(bulletfamily::Boss(c, 144, 142, 3, 1))] = "boss";
         },
         "HitBoss target=boss damage=1 by=shooter\n" + hit + "harpoon gone\n"},
        {"a wall", [](CInstance* c, Names&, bulletfamily::Shows&) { Made(c, object::kWall, 144, 142); },
         wall + "harpoon gone\nwall effect speed 0.3 angle 180\n"},
        {"a prop",
         [](CInstance* c, Names&, bulletfamily::Shows& s) {
             const double prop = Made(c, object::kProp, 144, 142);
             s.push_back([prop] { return std::string("prop ") + (bullettest::Find(prop) ? "stands" : "gone"); });
         },
         wall + "harpoon gone\nwall effect speed 0.3 angle 180\nprop gone\n"},
    };
    HarpoonRun run;
    bulletfamily::Stage stage;
    bulletfamily::WatchHits(run, stage.names, {kHitSound, kWallSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) NoteMade(run);
        int32_t phase = 0;
        const Inside* k = bulletfamily::CaseAt(frame, cases, phase, 3);
        if (!k) return;
        if (phase == 0) {
            stage.Start(run.PlayerIn(0));
            run.harness.Report(std::string(k->name) + ":");
            k->build(c, stage.names, stage.shows);
            id = bullettest::Fire(run.PlayerIn(0), kHarpoon, 150, 150, Shot(0, 200));
        } else if (phase == 1) {
            std::string text = "first step: harpoon " + Harpoon(id);
            for (auto& show : stage.shows) text += "; " + show();
            run.harness.Report(text);
        } else {
            std::string text = "harpoon " + Harpoon(id) + "\n" + Left();
            for (auto& show : stage.shows) text += show() + "\n";
            run.harness.Report(text.substr(0, text.size() - 1));
            Sweep(c, {kHarpoon, kHitWall, kHitGround, object::kWall, object::kProp, object::kEnemyStatic,
                      object::kBoss, enemytest::kEnemy});
        }
    };
    std::string expected;
    for (const Inside& k : cases) {
        const bool prop = std::string(k.name) == "a prop";
        expected += std::string(k.name) + ":\nfirst step: harpoon at 150 150 depth -500 visible 1 dir 0" +
                    (prop ? "; prop stands" : "") + "\n" + k.second;
    }
    EXPECT_EQ(run.Run(4 + 3 * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// Flight in parts

struct PartsCase {
    double speed, dtr;
    std::vector<double> at;  // x after each part
};

// A step flies bullet_speed x dtr in parts of at most 2 pixels (the last the
// rest, 0 after a multiple of 2) and after every part runs the target test,
// then the wall test, then the range end, in that order.
TEST(BulletsHarpoon, AStepFliesInPartsOfAtMostTwoAndEachPartTestsTargetsThenWallsThenRange) {
    const PartsCase cases[] = {
        {1, 1, {101}}, {2, 1, {102}}, {4, 1, {102, 104, 104}}, {4, 2, {102, 104, 106, 108, 108}},
        {3, 0.5, {101.5}}, {5.5, 1, {102, 104, 105.5}}, {0, 1, {100}},
    };
    HarpoonRun run;
    double id = -1;
    std::string ran;  // what the harpoon's Step ran, taken before its rope's End Step
    run.harness.WatchEvent(game::event::o_bullet_harpoon_Step_0,
                           [](CInstance*, CInstance*) { bulletfamily::g_parts.ran.clear(); });
    run.harness.WatchEvent(game::event::o_bullet_harpoon_Step_2,
                           [&](CInstance*, CInstance*) { ran = bulletfamily::g_parts.ran; });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) bulletfamily::NotePartTests(kHarpoon);
        int32_t phase = 0;
        const PartsCase* k = bulletfamily::CaseAt(frame, cases, phase, 3);
        if (!k) return;
        if (phase == 0) {
            *run.dtr = 1;
            id = bullettest::Fire(run.PlayerIn(0), kHarpoon, 100, 100, Shot(k->speed, 1000));
        } else if (phase == 1) {
            run.harness.Report("first step:" + ran);
            *run.dtr = k->dtr;
        } else {
            run.harness.Report("speed " + N(k->speed) + " dtr " + N(k->dtr) + ":" + ran + " then " + Harpoon(id));
            Sweep(c, {kHarpoon});
        }
    };
    std::string expected;
    for (const PartsCase& k : cases) {
        expected += "first step:\nspeed " + N(k.speed) + " dtr " + N(k.dtr) + ":";
        for (double x : k.at) expected += " " + N(x) + " twr";
        expected += " then at " + N(k.at.back()) + " 100 depth -500 visible 1 dir 0\n";
    }
    EXPECT_EQ(run.Run(4 + 3 * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// What a part meets, in order, and what the harpoon leaves

using bulletfamily::Shows;
struct Scene {
    std::string name;
    double speed, range, dir;
    std::function<void(CInstance* c, Names& names, Shows& shows)> build;
    std::string expected;
};

// Each part tests the targets (the nearest enemy, static enemy and boss),
// then the level, then the range, and the first that holds ends the harpoon.
// A hit leaves nothing, an enemy's pointing from the launch point to it; a
// boss that takes no damage gets a wall effect at depth -998; a wall breaks a
// prop, frees a statue's ghost, leaves the wall effect at the harpoon's depth,
// sounds and then shows a hidden door; the range ends only when passed, with
// the ground effect at an angle drawn by irandom(359). Every effect is 4
// pixels ahead along the flight, animating at 0.3; the wall effect turns as
// the harpoon.
TEST(BulletsHarpoon, EachPartTestsTargetsThenWallsThenRangeAndEachStopLeavesItsEffectFourPixelsAhead) {
    const std::string hit = "sound=505 priority=12 loop=0 pitch=-1\n";
    const std::string env = "sound=506 priority=12 loop=0 pitch=-1\n";
    // The harpoon meets a wall at x 160 standing at 158 (its box reaches 2
    // ahead of it).
    const std::string atTheWall = "made wall effect ahead 4.000 0.000 depth -500.000\n" + env +
                                  "harpoon gone\nwall effect speed 0.3 angle 180\n";
    const std::string rangeAt4 = "after one step at 154 150 distance 4\nmade ground effect ahead 4.000 0.000 depth "
                                 "-500.000\n" + env + "[irandom 359]\nharpoon gone\nground effect speed 0.3 angle 123\n";
    auto lives = [](double id) { return [id] { return "boss_lives " + V(id, var::boss_lives) + "\n"; }; };
    auto enemyBeforeWall = [](double enemyLives, double invincible) {
        return [enemyLives, invincible](CInstance* c, Names& n, Shows&) {
            n.of[int32_t(bulletfamily::Enemy(c, 164, 150, enemyLives, invincible))] = "enemy";
            Made(c, object::kWall, 160, 142);
        };
    };
    auto boss = [&](double bossLives, double canTakeDamage) {
        return [bossLives, canTakeDamage, lives](CInstance* c, Names& n, Shows& s) {
            const double b = bulletfamily::Boss(c, 152, 142, bossLives, canTakeDamage);
            Set(bullettest::Find(b), var::depth, 37);
            n.of[int32_t(b)] = "boss";
            s.push_back(lives(b));
        };
    };
    auto door = [](double canUnhide) {
        return [canUnhide](CInstance* c, Names&, Shows& s) {
            const double d = bulletfamily::Door(c, 160, 142, canUnhide, 1);
            s.push_back([d] { return "door hidden " + V(d, var::hidden) + "\n"; });
        };
    };
    const std::string deflected = "made wall effect ahead 4.000 0.000 depth -998.000\n" + env +
                                  "harpoon gone\nwall effect speed 0.3 angle 180\n";
    std::vector<Scene> scenes = {
        {"an enemy and a wall in one part", 10, 200, 0,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::Enemy(c, 156, 150, 5, 0))] = "enemy";
             Made(c, object::kWall, 152, 142);
         },
         hit + "HitEnemy target=enemy damage=1 knockoff=3 fade=0.1 dir=0 alarm=0 by=shooter\nharpoon gone\n"},
        {"an enemy and a static enemy in one part", 10, 200, 0,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::StaticEnemy(c, 152, 150, 3, 0))] = "static";
             n.of[int32_t(bulletfamily::Enemy(c, 152, 150, 5, 0))] = "enemy";
         },
         hit + "HitEnemy target=enemy damage=1 knockoff=3 fade=0.1 dir=0 alarm=0 by=shooter\nharpoon gone\n"},
        {"a static enemy, a boss and a wall in one part", 10, 200, 0,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::Boss(c, 152, 142, 3, 1))] = "boss";
             n.of[int32_t(bulletfamily::StaticEnemy(c, 156, 150, 3, 0))] = "static";
             Made(c, object::kWall, 152, 142);
         },
         hit + "HitStaticEnemy target=static damage=1 splat=1 dir=0 alarm=0 by=shooter\nharpoon gone\n"},
        {"a boss that can be hurt and a wall", 10, 200, 0,
         [&](CInstance* c, Names& n, Shows& s) {
             boss(3, 1)(c, n, s);
             Made(c, object::kWall, 152, 142);
         },
         "HitBoss target=boss damage=1 by=shooter\n" + hit + "harpoon gone\nboss_lives 2\n"},
        {"a boss that cannot be hurt now", 10, 200, 0, boss(3, 0), deflected + "boss_lives 3\n"},
        {"a boss out of lives", 10, 200, 0, boss(0, 1), deflected + "boss_lives 0\n"},
        {"a wall", 10, 200, 0, [](CInstance* c, Names&, Shows&) { Made(c, object::kWall, 160, 142); }, atTheWall},
        {"a wall up and to the left", 20, 200, 135,
         [](CInstance* c, Names&, Shows&) { Made(c, object::kWall, 124, 124); },
         "made wall effect ahead " + Moved(4 * std::cos(Rad(135))) + " " + Moved(-4 * std::sin(Rad(135))) +
             " depth -500.000\n" + env + "harpoon gone\nwall effect speed 0.3 angle 315\n"},
        {"a wall past the range", 10, 1, 0, [](CInstance* c, Names&, Shows&) { Made(c, object::kWall, 152, 142); },
         "made wall effect ahead 4.000 0.000 depth -500.000\n" + env + "harpoon gone\nwall effect speed 0.3 angle 180\n"},
        {"the range reached exactly", 4, 4, 0, [](CInstance*, Names&, Shows&) {}, rangeAt4},
        {"the range passed by less than the epsilon", 4, 3.999995, 0, [](CInstance*, Names&, Shows&) {}, rangeAt4},
        {"the range passed by more than the epsilon", 4, 3.9999, 0, [](CInstance*, Names&, Shows&) {},
         "made ground effect ahead 4.000 0.000 depth -500.000\n" + env +
             "[irandom 359]\nharpoon gone\nground effect speed 0.3 angle 123\n"},
        {"the range end flying up", 4, 3, 90, [](CInstance*, Names&, Shows&) {},
         "made ground effect ahead 0.000 -4.000 depth -500.000\n" + env +
             "[irandom 359]\nharpoon gone\nground effect speed 0.3 angle 123\n"},
        {"a dead enemy before a wall", 10, 200, 0, enemyBeforeWall(0, 0), atTheWall},
        {"an invincible enemy before a wall", 10, 200, 0, enemyBeforeWall(5, 1), atTheWall},
        {"the nearest enemy off the line, a farther one on it", 4, 5, 0,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::Enemy(c, 152, 150, 5, 0, {20, 30, -6, 6}))] = "near";
             n.of[int32_t(bulletfamily::Enemy(c, 164, 150, 5, 0, {-14, 14, -6, 6}))] = "far";
         },
         "after one step at 154 150 distance 4\nmade ground effect ahead 4.000 0.000 depth -500.000\n" + env +
             "[irandom 359]\nharpoon gone\nground effect speed 0.3 angle 123\n"},
        {"a prop", 10, 200, 0,
         [](CInstance* c, Names& n, Shows& s) {
             const double prop = Made(c, object::kProp, 160, 142);
             bulletfamily::g_props.ends.clear();
             s.push_back([prop, &n] {
                 std::string text = std::string("prop ") + (bullettest::Find(prop) ? "stands" : "gone");
                 for (const bulletfamily::PropEnd& e : bulletfamily::g_props.ends)
                     text += ", destroyed toward " + N(e.dir) + " for " + n(e.player);
                 return text + "\n";
             });
         },
         atTheWall + "prop gone, destroyed toward 0 for shooter\n"},
        {"a hidden door that may show", 10, 200, 0, door(1), atTheWall + "door hidden 0\n"},
        {"a hidden door that may not show", 10, 200, 0, door(0), atTheWall + "door hidden 1\n"},
    };
    struct StatueCase {
        double world, withGhost, ghostAway;
        std::string shows;
    };
    const StatueCase statues[] = {{1, 1, 0, "release_ghost 1 first_dir 180\n"},
                                  {1, 1, 1, "release_ghost 0 first_dir -1\n"},
                                  {1, 0, 0, "release_ghost 0 first_dir -1\n"},
                                  {2, 1, 0, "release_ghost 0 first_dir -1\n"}};
    for (const StatueCase& s : statues)
        scenes.push_back({"a statue in world " + N(s.world) + " with_ghost " + N(s.withGhost) + " ghost_away " +
                              N(s.ghostAway),
                          10, 200, 0,
                          [s](CInstance* c, Names&, Shows& shows) {
                              SetGlobal(var::world_number, s.world);
                              const double st = bulletfamily::Statue(c, 160, 142, s.withGhost, s.ghostAway);
                              shows.push_back([st] {
                                  return "statue release_ghost " + V(st, var::release_ghost) + " first_dir " +
                                         V(st, var::first_dir) + "\n";
                              });
                          },
                          atTheWall + "statue " + s.shows});

    HarpoonRun run;
    bulletfamily::Stage stage;
    bulletfamily::WatchHits(run, stage.names, {kHitSound, kWallSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            NoteMade(run);
            bulletfamily::NotePropEnds();
            bulletfamily::ForceDrawsOf({kHarpoon}, {bulletfamily::kIrandom});
        }
        int32_t phase = 0;
        const Scene* scene = bulletfamily::CaseAt(frame, scenes, phase);
        if (!scene) return;
        if (phase == 0) {
            stage.Start(run, c, *scene);
            g_draws.forced = {123};
            g_draws.calls.clear();
            id = bullettest::Fire(run.PlayerIn(0), kHarpoon, 150, 150, Shot(scene->speed, scene->range, scene->dir));
        } else if (phase == 1) {
            run.harness.Report("first step: " + Harpoon(id));
        } else if (phase == 2) {
            if (CInstance* b = bullettest::Find(id))
                run.harness.Report("after one step at " + V(b, var::x) + " " + V(b, var::y) + " distance " +
                                   V(b, var::distance));
        } else {
            std::string text = g_draws.Calls();
            text += (text.empty() ? "" : "\n") + std::string("harpoon ") + Harpoon(id) + "\n" + Left();
            for (auto& show : stage.shows) text += show();
            run.harness.Report(text.substr(0, text.size() - 1));
            Sweep(c, {kHarpoon, kHitWall, kHitGround, object::kWall, object::kProp, object::kDoor, object::kStatue,
                      object::kBoss, object::kEnemyStatic, enemytest::kEnemy});
        }
    };
    std::string expected;
    for (const Scene& s : scenes)
        expected += s.name + ":\nfirst step: at 150 150 depth -500 visible 1 dir " + N(s.dir) + "\n" + s.expected;
    EXPECT_EQ(run.Run(4 + 4 * int32_t(scenes.size())), expected);
}

}  // namespace bullets_harpoon
