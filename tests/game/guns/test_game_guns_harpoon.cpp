// Bullets: the harpoon and its rope. Its Create, its first step, the order of
// its tests, what it meets and leaves (effects 4 pixels ahead, a fixed depth,
// a random ground angle), hits that point from its launch point to the target,
// tournament hits, the pause, the frame time, the rope between the harpoon
// and its shooter's gun, and a real player's shot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_harpoon {

using namespace framebullet::shorthand;

constexpr int32_t kHarpoon = game::object::o_bullet_harpoon;
constexpr int32_t kHitGround = game::object::o_bullet_harpoon_hit_ground;
constexpr int32_t kHitWall = game::object::o_bullet_harpoon_hit_wall;
constexpr double kHitSound = game::sound::snd_harpoon_hit, kWallSound = game::sound::snd_harpoon_wall;
constexpr double kHarpoonGun = 28;
// make_colour_rgb(165, 124, 80), red in the low byte.
const std::string kBrown = N(165 + 124 * 256 + 80 * 65536);

using HarpoonRun = framebullet::BulletRun<game::event::o_bullet_harpoon_Step_0>;
using framebullet::g_draws;

using gametest::Rad;

// The direction from (x1, y1) to (x2, y2) as the runtime's point_direction
// works it out, in single precision: d = atan2(y2 - y1, x2 - x1) in degrees,
// then -d when d <= 0, else 360 - d.
inline double Direction(double x1, double y1, double x2, double y2) {
    const float d = std::atan2(float(y2 - y1), float(x2 - x1)) * 180.0f / 3.1415927f;
    return d <= 0 ? -d : 360.0f - d;
}

// A harpoon as its gun fires it: the gun's damage, knock-back and sounds.
const bullettest::Gun kGun = {.knockoff = 3,
                              .knockoffFade = 0.1,
                              .hitpointsStatic = 1,
                              .hitpoints = 1,
                              .sound = kHitSound,
                              .environmentSound = kWallSound};
inline bullettest::Gun Shot(double speed, double range, double dir = 0) {
    return framebullet::Aim(kGun, speed, range, dir);
}

inline std::string Harpoon(double id) {
    return bullettest::Find(id) ? framebullet::Stands(id) + " dir " + V(id, var::bullet_dir) : "gone";
}

// From here on every creation of a harpoon is noted and told as it happens.
inline void NoteMade(bullettest::BulletRun& run) {
    framebullet::NoteCreations(run, kHarpoon, {{kHitWall, "wall effect"}, {kHitGround, "ground effect"}});
}
// What the harpoons set on the effects they made; then the list starts again.
inline std::string Left() {
    std::string text;
    for (const framebullet::Creation& m : framebullet::g_creations.made) {
        CInstance* i = bullettest::Find(m.id);
        text += framebullet::g_creations.What(m.object) +
                (i ? " speed " + V(i, var::delta_image_speed) + " angle " + V(i, var::image_angle) : " gone") + "\n";
    }
    framebullet::g_creations.made.clear();
    return text;
}

// ---------------------------------------------------------------------------
// The Create

// A new harpoon has the shot's defaults, its range starting where it is made,
// is hidden, has both rope ends there and ten rope points at 0 with a side
// drawn for each by choose(1, -1), in order; its depth is -500. It sets
// none of the frame's hit flag or bounce fields, and its animation speed
// stays the 0 its parent gives it.
TEST(BulletsHarpoon, ANewHarpoonIsHiddenAtDepthMinus500WithBothRopeEndsWhereItIsMadeAndASideForEachPoint) {
    const framebullet::FieldList fields =
        framebullet::ShotDefaultsThen({&var::distance, &var::dist_start_x, &var::dist_start_y, &var::visible,
                                        &var::harp_x, &var::harp_y, &var::harp_end_x, &var::harp_end_y, &var::depth,
                                        &var::hit_once, &var::dist_bounce, &var::take_hit, &var::delta_image_speed});
    const double sides[] = {1, -1, -1, 1, 1, -1, 1, -1, -1, 1};
    HarpoonRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        framebullet::ForceDraws({framebullet::kChoose});
        g_draws.forced.assign(std::begin(sides), std::end(sides));
        CInstance* b = bullettest::Find(Made(c, kHarpoon, 123, 45, 7));
        run.harness.Report(framebullet::Fields(b, fields));
        std::string rows;
        for (int32_t i = 0; i < 10; ++i)
            rows += " [" + V(b, var::harp_line, script::Element(i, 0)) + " " +
                    V(b, var::harp_line, script::Element(i, 1)) + " " + V(b, var::harp_line, script::Element(i, 2)) +
                    "]";
        run.harness.Report("harp_line" + rows);
        run.harness.Report("draws " + g_draws.Calls());
        framebullet::UnforceDraws();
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
                               framebullet::MovedFrom(b, 120, 200) + " depth " + V(b, var::depth) + " start " +
                               V(b, var::dist_start_x) + " " + V(b, var::dist_start_y));
        }
        if (frame == 6) Sweep(c, {kHarpoon});
    };
    std::string expected;
    for (size_t k = 0; k < std::size(dirs); ++k)
        expected += "0: angle 0 visible 0 first 1 moved 0.000 0.000 depth -500 start 100 100\n";
    for (double dir : dirs)
        expected += "1: angle " + N(dir + 180) + " visible 1 first 0 moved 0.000 0.000 depth -500 start 100 100\n";
    for (double dir : dirs)
        expected += "2: angle " + N(dir + 180) + " visible 1 first 0 moved " +
                    framebullet::MovedAlong(dir, kSpeed, 2) + " depth -500 start 100 100\n";
    EXPECT_EQ(run.Run(7), expected);
}

// A harpoon made inside an enemy, a static enemy, a boss, a wall or a prop
// meets nothing in its first step and is not turned out of a wall; in its
// second it meets what it stands in (speed 0: one part of 0), an enemy with
// the direction from its launch point to the enemy (the same point: 0).
TEST(BulletsHarpoon, AHarpoonMadeInsideATargetOrAWallMeetsNothingOnItsFirstStepAndMeetsItOnTheSecond) {
    using namespace framebullet;
    const std::string env = "sound=506 priority=12 loop=0 pitch=-1\n";
    const std::string hit = "sound=505 priority=12 loop=0 pitch=-1\n";
    const std::string wall = "made wall effect ahead 4.000 0.000 depth -500.000\n" + env;
    const std::vector<Scene> cases = {
        {"an enemy in a wall", InEnemyInAWall,
         hit + "HitEnemy target=enemy damage=1 knockoff=3 fade=0.1 dir=0 alarm=0 by=shooter\nharpoon gone\n"},
        {"a static enemy", InStaticEnemy,
         hit + "HitStaticEnemy target=static damage=1 splat=1 dir=0 alarm=0 by=shooter\nharpoon gone\n"},
        {"a boss", InBoss(), "HitBoss target=boss damage=1 by=shooter\n" + hit + "harpoon gone\n"},
        {"a wall", InWall, wall + "harpoon gone\nwall effect speed 0.3 angle 180\n"},
        {"a prop",
         [](CInstance* c, Names&, Shows& s) {
             const double prop = Made(c, object::kProp, 144, 142);
             s.push_back([prop] { return std::string("prop ") + (bullettest::Find(prop) ? "stands" : "gone"); });
         },
         wall + "harpoon gone\nwall effect speed 0.3 angle 180\nprop gone\n"},
    };
    HarpoonRun run;
    SceneTable<Scene> table{run, cases, {kHarpoon, kHitWall, kHitGround}, 3};
    WatchHits(run, table.stage.names, {kHitSound, kWallSound});
    table.first = [&table](double id) {
        std::string text = "first step: harpoon " + Harpoon(id);
        for (auto& show : table.stage.shows) text += "; " + show();
        return text;
    };
    table.flying = nullptr;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) NoteMade(run);
        table.Step(
            frame, c, [&](const Scene&) { return bullettest::Fire(run.PlayerIn(0), kHarpoon, 150, 150, Shot(0, 200)); },
            [](double id) { return Lines("harpoon " + Harpoon(id) + "\n" + Left()); });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected([](const Scene& k) {
        return "first step: harpoon at 150 150 depth -500 visible 1 dir 0" +
               std::string(k.name == "a prop" ? "; prop stands" : "") + "\n";
    }));
}

// ---------------------------------------------------------------------------
// Flight in parts

// A step flies bullet_speed x dtr in parts of at most 2 pixels (the last the
// rest, 0 after a multiple of 2) and after every part runs the target test,
// then the wall test, then the range end, in that order.
TEST(BulletsHarpoon, AStepFliesInPartsOfAtMostTwoAndEachPartTestsTargetsThenWallsThenRange) {
    const framebullet::PartsCase cases[] = {
        {1, 1, {101}},           {2, 1, {102}},
        {4, 1, {102, 104, 104}}, {4, 2, {102, 104, 106, 108, 108}},
        {3, 0.5, {101.5}},       {5.5, 1, {102, 104, 105.5}},
        {0, 1, {100}},
    };
    HarpoonRun run;
    std::string ran;  // what the harpoon's Step ran, taken before its rope's End Step
    run.harness.WatchEvent(game::event::o_bullet_harpoon_Step_0,
                           [](CInstance*, CInstance*) { framebullet::g_parts.ran.clear(); });
    run.harness.WatchEvent(game::event::o_bullet_harpoon_Step_2,
                           [&](CInstance*, CInstance*) { ran = framebullet::g_parts.ran; });
    framebullet::PartsTable<> table{cases, {kHarpoon}};
    table.ran = [&] { return ran; };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) framebullet::NotePartTests(kHarpoon);
        table.Step(
            run, frame, c,
            [&](const framebullet::PartsCase& k) {
                return bullettest::Fire(run.PlayerIn(0), kHarpoon, 100, 100, Shot(k.speed, 1000));
            },
            Harpoon);
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Text(
                                           "", [](const framebullet::PartsCase&, double) { return "twr"; },
                                           [](const framebullet::PartsCase&, double x) {
                                               return "at " + N(x) + " 100 depth -500 visible 1 dir 0";
                                           }));
}

// ---------------------------------------------------------------------------
// What a part meets, in order, and what the harpoon leaves

struct Scene {
    std::string name;
    double speed, range, dir;
    framebullet::Build build;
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
    const std::string atTheWall =
        "made wall effect ahead 4.000 0.000 depth -500.000\n" + env + "harpoon gone\nwall effect speed 0.3 angle 180\n";
    const std::string rangeAt4 =
        "after one step at 154 150 distance 4\nmade ground effect ahead 4.000 0.000 depth "
        "-500.000\n" +
        env + "[irandom 359]\nharpoon gone\nground effect speed 0.3 angle 123\n";
    using namespace framebullet;
    const std::string deflected =
        "made wall effect ahead 4.000 0.000 depth -998.000\n" + env + "harpoon gone\nwall effect speed 0.3 angle 180\n";
    const std::string groundAhead = "made ground effect ahead 4.000 0.000 depth -500.000\n" + env +
                                    "[irandom 359]\nharpoon gone\nground effect speed "
                                    "0.3 angle 123\n";
    std::vector<Scene> scenes = {
        {"an enemy and a wall in one part", 10, 200, 0,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(Enemy(c, 156, 150, 5, 0))] = "enemy";
             Made(c, object::kWall, 152, 142);
         },
         hit + "HitEnemy target=enemy damage=1 knockoff=3 fade=0.1 dir=0 alarm=0 by=shooter\nharpoon gone\n"},
        {"an enemy and a static enemy in one part", 10, 200, 0, EnemyAndStatic(152),
         hit + "HitEnemy target=enemy damage=1 knockoff=3 fade=0.1 dir=0 alarm=0 by=shooter\nharpoon gone\n"},
        {"a static enemy, a boss and a wall in one part", 10, 200, 0, StaticBossAndWall(152, 156, 152),
         hit + "HitStaticEnemy target=static damage=1 splat=1 dir=0 alarm=0 by=shooter\nharpoon gone\n"},
        {"a boss that can be hurt and a wall", 10, 200, 0, BossOf(152, 3, 1, 37, 152),
         "HitBoss target=boss damage=1 by=shooter\n" + hit + "harpoon gone\nboss_lives 2\n"},
        {"a boss that cannot be hurt now", 10, 200, 0, BossOf(152, 3, 0, 37), deflected + "boss_lives 3\n"},
        {"a boss out of lives", 10, 200, 0, BossOf(152, 0, 1, 37), deflected + "boss_lives 0\n"},
        {"a wall", 10, 200, 0, WallAt(160), atTheWall},
        {"a wall up and to the left", 20, 200, 135, WallAt(124, 124),
         "made wall effect ahead " + Moved(4 * std::cos(Rad(135))) + " " + Moved(-4 * std::sin(Rad(135))) +
             " depth -500.000\n" + env + "harpoon gone\nwall effect speed 0.3 angle 315\n"},
        {"a wall past the range", 10, 1, 0, WallAt(152),
         "made wall effect ahead 4.000 0.000 depth -500.000\n" + env +
             "harpoon gone\nwall effect speed 0.3 angle 180\n"},
        {"the range reached exactly", 4, 4, 0, Nothing, rangeAt4},
        {"the range passed by less than the epsilon", 4, 3.999995, 0, Nothing, rangeAt4},
        {"the range passed by more than the epsilon", 4, 3.9999, 0, Nothing, groundAhead},
        {"the range end flying up", 4, 3, 90, Nothing,
         "made ground effect ahead 0.000 -4.000 depth -500.000\n" + env +
             "[irandom 359]\nharpoon gone\nground effect speed 0.3 angle 123\n"},
        {"a dead enemy before a wall", 10, 200, 0, EnemyBeforeWall(164, 160, 0, 0), atTheWall},
        {"an invincible enemy before a wall", 10, 200, 0, EnemyBeforeWall(164, 160, 5, 1), atTheWall},
        {"the nearest enemy off the line, a farther one on it", 4, 5, 0, NearestOffTheLine,
         "after one step at 154 150 distance 4\n" + groundAhead},
        {"a prop", 10, 200, 0, PropAt(160, 142), atTheWall + "prop gone, destroyed toward 0 for shooter\n"},
        {"a hidden door that may show", 10, 200, 0, HiddenDoor(160, 142, 1), atTheWall + "door hidden 0\n"},
        {"a hidden door that may not show", 10, 200, 0, HiddenDoor(160, 142, 0), atTheWall + "door hidden 1\n"},
    };
    for (const StatueCase& st : kStatueCases)
        scenes.push_back(
            {StatueName(st), 10, 200, 0, StatueAt(160, 142, st),
             atTheWall + "statue release_ghost " + (st.released ? "1 first_dir 180" : "0 first_dir -1") + "\n"});

    HarpoonRun run;
    SceneTable<Scene> table{run, scenes, {kHarpoon, kHitWall, kHitGround}};
    WatchHits(run, table.stage.names, {kHitSound, kWallSound});
    table.first = [](double id) { return "first step: " + Harpoon(id); };
    table.flying = [](double id) {
        CInstance* b = bullettest::Find(id);
        return "at " + V(b, var::x) + " " + V(b, var::y) + " distance " + V(b, var::distance);
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            NoteMade(run);
            NotePropEnds();
            ForceDrawsOf({kHarpoon}, {kIrandom});
        }
        table.Step(
            frame, c,
            [&](const Scene& s) {
                g_draws.forced = {123};
                g_draws.calls.clear();
                return bullettest::Fire(run.PlayerIn(0), kHarpoon, 150, 150, Shot(s.speed, s.range, s.dir));
            },
            [](double id) {
                std::string text = g_draws.Calls();
                return Lines(text + (text.empty() ? "" : "\n") + "harpoon " + Harpoon(id) + "\n" + Left());
            });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected([](const Scene& s) {
        return "first step: at 150 150 depth -500 visible 1 dir " + N(s.dir) + "\n";
    }));
}

// ---------------------------------------------------------------------------
// The pull

struct PullCase {
    const char* name;
    double dir;             // the harpoon's flight from (150, 150)
    double enemyX, enemyY;  // where the enemy stands
    framebullet::Box box;
};

// A hit hands the hit rule the direction from the harpoon's launch point to
// the enemy, whatever the harpoon's own flight: not its flight reversed nor
// the way back to the launch point. The enemy's knock-back runs against that
// direction, so the enemy is pulled toward the launch point and does not
// stray across the line from it.
TEST(BulletsHarpoon, AHitPointsFromTheLaunchPointToTheEnemySoItsKnockBackPullsItTowardTheShooter) {
    const PullCase cases[] = {
        {"on the line ahead", 0, 170, 150, {-6, 6, -6, 6}},
        {"below the line", 0, 170, 156, {-6, 6, -10, 10}},
        {"flying up, right of the line", 90, 154, 120, {-8, 8, -6, 6}},
        {"flying down and left", 225, 130, 168, {-10, 10, -10, 10}},
    };
    HarpoonRun run;
    Names names;
    double hitX = 0, hitY = 0;
    std::string hitDir;
    framebullet::WatchEnemyHits(run, [&](const framebullet::EnemyHit& h) {
        CInstance* e = bullettest::Find(h.target);
        hitX = Get(e, var::x);
        hitY = Get(e, var::y);
        hitDir = Moved(h.dir);
        run.harness.Report("HitEnemy " + names(h.target) + " damage " + N(h.damage) + " knock-back " + N(h.knockoff) +
                           " " + N(h.fade) + " dir " + Moved(h.dir) + " by " + names(h.by));
    });
    double id = -1, enemy = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        int32_t phase = 0;
        const PullCase* k = framebullet::CaseAt(frame, cases, phase, 8);
        if (!k) return;
        CInstance* p = run.PlayerIn(0);
        if (phase == 0) {
            run.harness.Report(std::string(k->name) + ":");
            names.of.clear();
            names.of[p->id] = "the shooter";
            enemy = framebullet::Enemy(c, k->enemyX, k->enemyY, 5, 0, k->box);
            names.of[int32_t(enemy)] = "the enemy";
            id = bullettest::Fire(p, kHarpoon, 150, 150, Shot(10, 200, k->dir));
        } else if (phase == 7) {
            CInstance* e = bullettest::Find(enemy);
            // The enemy's move since the hit, along the way to the launch
            // point and across it.
            const double toward = std::atan2(150 - hitY, 150 - hitX);
            const double dx = Get(e, var::x) - hitX, dy = Get(e, var::y) - hitY;
            const double along = dx * std::cos(toward) + dy * std::sin(toward);
            const double across = -dx * std::sin(toward) + dy * std::cos(toward);
            run.harness.Report("harpoon " + Harpoon(id) + "; enemy knockoff_dir " + Moved(Get(e, var::knockoff_dir)) +
                               (along > 0.5 ? ", pulled toward the launch point" : ", not pulled: " + Moved(along)) +
                               ", across " + Moved(across));
            Sweep(c, {kHarpoon, enemytest::kEnemy});
        }
    };
    std::string expected;
    for (const PullCase& k : cases) {
        // From the launch point (150, 150) to the enemy, y down the screen.
        double toEnemy = std::atan2(150 - k.enemyY, k.enemyX - 150) * 180 / M_PI;
        if (toEnemy < 0) toEnemy += 360;
        expected += std::string(k.name) + ":\nHitEnemy the enemy damage 1 knock-back 3 0.1 dir " + Moved(toEnemy) +
                    " by the shooter\nharpoon gone; enemy knockoff_dir " + Moved(toEnemy) +
                    ", pulled toward the launch point, across 0.000\n";
    }
    EXPECT_EQ(run.Run(4 + 8 * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// Tournament

// In a tournament the harpoon hurts only a player in the move state who is
// not invincible, and nobody while it still touches its own shooter, with
// the direction from its launch point to the player; enemies and bosses are
// not tested. A harpoon that hurts nobody ends past its range as ever.
TEST(BulletsHarpoon, ATournamentHarpoonHurtsOnlyAMovingVulnerableOtherPlayerFromItsLaunchPointToThem) {
    // Every harpoon is fired with damage 2.5.
    const std::vector<framebullet::DuelCase> cases = framebullet::DuelCases({
        {"a player moving", 158, 150, 289, 0, 2.5, false, false, false, 2.5},
        {"a player above the line", 158, 146, 289, 0, 2.5, false, false, false, 2.5},
        {"a player below the line", 158, 154, 289, 0, 2.5, false, false, false, 2.5},
    });
    HarpoonRun run;
    const framebullet::Duel duel(run);
    Names names;
    framebullet::WatchHits(run, names, {kHitSound, kWallSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            NoteMade(run);
            framebullet::ForceDrawsOf({kHarpoon}, {framebullet::kIrandom});
        }
        duel.Play(
            frame, c, names, cases,
            [&](const framebullet::DuelCase& d) {
                if (d.bossOnTheLine) names.of[int32_t(framebullet::Boss(c, 152, 142, 3, 1))] = "boss";
                g_draws.forced = {7};
                bullettest::Gun g = Shot(10, 9);
                g.hitpoints = 2.5;
                id = bullettest::Fire(duel.Shooter(), kHarpoon, 150, 150, g);
            },
            [&] { return "harpoon " + Harpoon(id) + "\n" + Left() + "-"; }, {kHarpoon, kHitWall, kHitGround});
    };
    EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))),
              framebullet::DuelText(
                  cases,
                  [](const framebullet::DuelCase& d) {
                      return "sound=505 priority=12 loop=0 pitch=-1\n" +
                             framebullet::HitPlayerLine(d, 3, N(Direction(150, 150, d.targetX, d.targetY))) +
                             "harpoon gone\n-\n";
                  },
                  // Past its range of 9 at 160, its tip at 164.
                  [](const framebullet::DuelCase&) {
                      return "made ground effect ahead 4.000 0.000 depth -500.000\nsound=506 priority=12 loop=0 "
                             "pitch=-1\nharpoon gone\nground effect speed 0.3 angle 7\n-\n";
                  }));
}

// ---------------------------------------------------------------------------
// The ground effect's angle

// Unforced, each harpoon that ends at its range turns its one ground effect
// to a whole number of degrees from 0 to 359, drawn anew for each harpoon:
// harpoons fired alike get many different angles.
TEST(BulletsHarpoon, UnforcedEachGroundEffectTakesItsOwnWholeAngleFrom0To359) {
    constexpr int32_t kHarpoons = 60;
    HarpoonRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            NoteMade(run);
            framebullet::g_creations.tell = nullptr;
            for (int32_t k = 0; k < kHarpoons; ++k) bullettest::Fire(p, kHarpoon, 150, 150, Shot(4, 1));
        }
        if (frame != 7) return;
        std::map<int32_t, int32_t> made;  // harpoon -> effects
        std::set<double> angles;
        int32_t outside = 0, fractional = 0, grounds = 0;
        for (const framebullet::Creation& m : framebullet::g_creations.made) {
            ++made[m.by];
            if (m.object != kHitGround) continue;
            ++grounds;
            const double a = Get(bullettest::Find(m.id), var::image_angle);
            if (a < 0 || a > 359) ++outside;
            if (a != std::round(a)) ++fractional;
            angles.insert(a);
        }
        int32_t single = 0;
        for (auto [harpoon, n] : made) single += n == 1 ? 1 : 0;
        run.harness.Report("ground effects " + std::to_string(grounds) + ", harpoons with one effect " +
                           std::to_string(single) + ", angles outside " + std::to_string(outside) + ", fractional " +
                           std::to_string(fractional) + ", different " +
                           (angles.size() > size_t(kHarpoons) * 3 / 4 ? "many" : "few"));
        Sweep(c, {kHarpoon, kHitGround});
    };
    EXPECT_EQ(run.Run(8),
              "ground effects 60, harpoons with one effect 60, angles outside 0, fractional 0, different many\n");
}

// ---------------------------------------------------------------------------
// The pause and the frame time

// A harpoon stands still at depth -500 while the game is paused and moves a
// whole step on the first step after; one made during the pause stays hidden
// where it was made until the pause ends, and shows there, unmoved, on its
// first step after it.
TEST(BulletsHarpoon, APausedHarpoonStandsStillAndOneMadeInThePauseShowsOnlyAfterIt) {
    HarpoonRun run;
    EXPECT_EQ(framebullet::PausedOnce(run, kHarpoon,
                                       [&](double x, double y) {
                                           return bullettest::Fire(run.PlayerIn(0), kHarpoon, x, y,
                                                                   Shot(2, 1000, 270));  // down the screen
                                       }),
              framebullet::PausedOnceText([](double) { return -500.0; }, -500));
}

// The harpoon sets no animation speed of its own: its picture is one frame,
// so a paused harpoon (and a flying one) shows the same frame throughout.
TEST(BulletsHarpoon, AHarpoonShowsOneFrameInFlightAndWhilePaused) {
    HarpoonRun run;
    run.beforeStep = [&run, harpoon = -1.0](int32_t frame, CInstance*) mutable {
        if (frame == 4) harpoon = bullettest::Fire(run.PlayerIn(0), kHarpoon, 150, 100, Shot(2, 1000, 270));
        if (frame == 6) script::SetGlobal(var::paused, 1);
        if (frame >= 5 && frame % 2 == 1) {
            CInstance* b = bullettest::Find(harpoon);
            if (!b) return;
            script::Value frames;
            script::Builtin(b, b, frames, game::builtin::sprite_get_number, Get(b, var::sprite_index));
            run.harness.Report(std::to_string(frame) + ": frames " + framebullet::N(frames.Real()) + " image " +
                               framebullet::N(std::floor(Get(b, var::image_index))) + " paused " +
                               framebullet::N(script::GetGlobal(var::paused)));
        }
    };
    EXPECT_EQ(run.Run(16), "5: frames 1 image 0 paused 0\n7: frames 1 image 0 paused 1\n9: frames 1 image 0 paused 1\n"
                           "11: frames 1 image 0 paused 1\n13: frames 1 image 0 paused 1\n15: frames 1 image 0 paused 1\n");
}

// A harpoon flies bullet_speed x dtr a step: at dtr 2 twice as far as at
// dtr 1, and at neither does it move in its first step.
TEST(BulletsHarpoon, AHarpoonFliesItsSpeedTimesDtrAStepFromItsSecondStep) {
    HarpoonRun run;
    EXPECT_EQ(framebullet::FlownAtTwoDtrs(
                  run, {kHarpoon},
                  [&](CInstance*) { return bullettest::Fire(run.PlayerIn(0), kHarpoon, 100, 100, Shot(4.5, 1000)); },
                  [](double) { return std::string(); }),
              "dtr 1 step 1: moved 0.000\ndtr 1 step 2: moved 4.500\ndtr 1 step 3: moved 9.000\n"
              "dtr 2 step 1: moved 0.000\ndtr 2 step 2: moved 9.000\ndtr 2 step 3: moved 18.000\n");
}

// ---------------------------------------------------------------------------
// The rope

// The player's held gun.
inline CInstance* GunOf(CInstance* p) { return p ? bullettest::Find(Get(p, var::player_gun)) : nullptr; }

// A coordinate to four places, where every point of the cases below ends.
inline std::string C(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.4f", std::fabs(v) < 0.00005 ? 0.0 : v);
    return text;
}
// Rope point i.
inline std::string Point(CInstance* b, int32_t i) {
    return C(Get(b, var::harp_line, script::Element(i, 0))) + " " + C(Get(b, var::harp_line, script::Element(i, 1)));
}
inline std::string Points(CInstance* b) {
    std::string text;
    for (int32_t i = 0; i < 10; ++i) text += (i ? ", " : "") + Point(b, i);
    return text;
}
// The harpoon's draws of one frame, a short line each.
inline std::string DrawsOf(bullettest::BulletRun& run, double id, int32_t frame) {
    std::string text;
    for (const gameharness::DrawCall& d : run.harness.draws) {
        if (d.instance != int32_t(id) || d.frame != frame) continue;
        text += (text.empty() ? "" : "; ") + d.function;
        for (size_t k = 0; k < d.numbers.size(); ++k) text += " " + (k < 4 ? C(d.numbers[k]) : N(d.numbers[k]));
    }
    return text.empty() ? "nothing" : text;
}

struct Pt {
    double x, y;
};
struct RopeCase {
    const char* name;
    double x, y, dir;                                 // the harpoon
    double gunX, gunY, aim;                           // the gun, and the shooter's aim
    std::function<Pt(int32_t i, double side)> point;  // rope point i of 1 to 8 with its side
    Pt gunEnd;
};

// Each End Step the rope's first point is 4 pixels behind the harpoon, its
// last 6 pixels out from the gun along the shooter's aim, and point i between
// is a tenth of i of the way from the point trailing 11 i per cent of the
// rope's length straight behind the harpoon to the point as far along the
// straight line to the gun, pushed i x slack to its side of that line: slack
// (60 - the length, or 0) x 0.0167. The Draw joins the points by nine lines,
// 2 pixels wide, rope brown at both ends, then draws the harpoon over them.
TEST(BulletsHarpoon, TheRopeRunsTenPointsFromBehindTheHarpoonToTheGunAndIsDrawnAsBrownLinesUnderIt) {
    const double sides[] = {1, -1, 1, 1, -1, -1, 1, -1, 1, -1};
    const RopeCase cases[] = {
        // Straight away from the gun end at (106, 100), the rope 60 long: taut.
        {"60 pixels from the gun",
         170,
         100,
         0,
         100,
         100,
         0,
         [](int32_t i, double) {
             return Pt{166 - 6.6 * i, 100};
         },
         {106, 100}},
        // 30 long: slack 0.501, each side's bulge i x 0.501 weighed by i / 10
        // (side 1 is down the screen, to the left of a rope running leftward).
        {"30 pixels from the gun",
         140,
         100,
         0,
         100,
         100,
         0,
         [](int32_t i, double side) {
             return Pt{136 - 3.3 * i, 100 + side * 0.1 * i * i * 0.501};
         },
         {106, 100}},
        // No length: the rope runs along 0 degrees, all its bulge, i x 1.002
        // weighed by i / 10, up for side 1.
        {"at the gun",
         110,
         100,
         0,
         100,
         100,
         0,
         [](int32_t i, double side) {
             return Pt{106, 100 - side * 0.1 * i * i * 1.002};
         },
         {106, 100}},
        // Flying up with the gun end 70 to the left: the rope trails down from
        // the harpoon and bends over to the straight line to the gun.
        {"flying up, the gun to the left aiming up",
         200,
         100,
         90,
         130,
         110,
         90,
         [](int32_t i, double) {
             return Pt{200 - 0.77 * i * i, 104 + 7.7 * i - 0.77 * i * i};
         },
         {130, 104}},
    };
    HarpoonRun run;
    const RopeCase* posed = nullptr;
    // The gun and the aim put where the case has them, just before the rope reads them.
    run.harness.WatchEvent(game::event::o_bullet_harpoon_Step_2, [&](CInstance*, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!posed || !GunOf(p)) return;
        Set(GunOf(p), var::x, posed->gunX);
        Set(GunOf(p), var::y, posed->gunY);
        Set(p, var::crosshair_dir, posed->aim);
    });
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) framebullet::ForceDrawsOf({kHarpoon}, {framebullet::kChoose});
        int32_t phase = 0;
        const RopeCase* k = framebullet::CaseAt(frame, cases, phase, 2);
        if (!k) return;
        if (phase == 0) {
            posed = k;
            g_draws.forced.assign(std::begin(sides), std::end(sides));
            id = bullettest::Fire(run.PlayerIn(0), kHarpoon, k->x, k->y, Shot(0, 1000, k->dir));
        } else {
            CInstance* b = bullettest::Find(id);
            run.harness.Report(std::string(k->name) + ": ends " + V(b, var::harp_x) + " " + V(b, var::harp_y) +
                               " and " + V(b, var::harp_end_x) + " " + V(b, var::harp_end_y) + "\n  points " +
                               Points(b) + "\n  drawn " + DrawsOf(run, id, frame - 1));
            Sweep(c, {kHarpoon});
            posed = nullptr;
        }
    };
    std::string expected;
    for (const RopeCase& k : cases) {
        std::vector<Pt> pts;
        pts.push_back(k.point(0, 0));
        for (int32_t i = 1; i <= 8; ++i) pts.push_back(k.point(i, sides[i]));
        pts.push_back(k.gunEnd);
        std::string points, drawn;
        for (size_t i = 0; i < pts.size(); ++i) {
            points += (i ? ", " : "") + C(pts[i].x) + " " + C(pts[i].y);
            if (i + 1 < pts.size())
                drawn += "draw_line_width_color " + C(pts[i].x) + " " + C(pts[i].y) + " " + C(pts[i + 1].x) + " " +
                         C(pts[i + 1].y) + " 2 " + kBrown + " " + kBrown + "; ";
        }
        expected += std::string(k.name) + ": ends " + N(pts[0].x) + " " + N(pts[0].y) + " and " + N(k.gunEnd.x) + " " +
                    N(k.gunEnd.y) + "\n  points " + points + "\n  drawn " + drawn + "draw_self\n";
    }
    EXPECT_EQ(run.Run(4 + 2 * int32_t(std::size(cases))), expected);
}

// A rope as a report tells it: the harpoon's place and whether it shows, the
// two ends, whether the first and last points are those ends, and what the
// harpoon drew in `frame`.
inline std::string Rope(bullettest::BulletRun& run, double id, int32_t frame) {
    CInstance* b = bullettest::Find(id);
    if (!b) return "gone";
    const bool first = Get(b, var::harp_line, script::Element(0, 0)) == Get(b, var::harp_x) &&
                       Get(b, var::harp_line, script::Element(0, 1)) == Get(b, var::harp_y);
    const bool last = Get(b, var::harp_line, script::Element(9, 0)) == Get(b, var::harp_end_x) &&
                      Get(b, var::harp_line, script::Element(9, 1)) == Get(b, var::harp_end_y);
    int32_t lines = 0, selves = 0;
    for (const gameharness::DrawCall& d : run.harness.draws) {
        if (d.instance != int32_t(id) || d.frame != frame) continue;
        lines += d.function == "draw_line_width_color" ? 1 : 0;
        selves += d.function == "draw_self" ? 1 : 0;
    }
    return "at " + V(b, var::x) + " visible " + V(b, var::visible) + ", ends " + V(b, var::harp_x) + " " +
           V(b, var::harp_y) + " and " + V(b, var::harp_end_x) + " " + V(b, var::harp_end_y) +
           (first && last ? "" : ", points off the ends") + ", drew " + std::to_string(lines) + " lines" +
           (selves ? " and the harpoon" : "");
}

// The rope is worked out in every End Step, also while the game is paused:
// a paused harpoon stands still while its gun end follows the gun; one made
// in the pause has its rope worked out from its unturned picture and draws
// nothing until its first step. A harpoon whose shooter is gone, or whose
// shooter's gun is gone, keeps the gun end it had last and goes on; one that
// no shooter fired keeps the gun end where it was made.
TEST(BulletsHarpoon, TheRopeFollowsTheGunWhilePausedAndKeepsItsLastGunEndWhenTheShooterOrTheGunIsGone) {
    HarpoonRun run;
    double gunY = 100;
    run.harness.WatchEvent(game::event::o_bullet_harpoon_Step_2, [&](CInstance*, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!GunOf(p)) return;
        Set(GunOf(p), var::x, 100);
        Set(GunOf(p), var::y, gunY);
        Set(p, var::crosshair_dir, 0);
    });
    double a = -1, late = -1, unfired = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) a = bullettest::Fire(p, kHarpoon, 150, 100, Shot(2, 1000));
        if (frame >= 5) {
            std::string line = std::to_string(frame) + ": " + Rope(run, a, frame - 1);
            if (late >= 0) line += " | " + Rope(run, late, frame - 1);
            if (unfired >= 0) line += " | " + Rope(run, unfired, frame - 1);
            run.harness.Report(line);
        }
        gunY = 100 + (frame - 4);
        if (frame == 6) SetGlobal(var::paused, 1);
        if (frame == 7) late = bullettest::Fire(p, kHarpoon, 200, 120, Shot(2, 1000));
        if (frame == 8) SetGlobal(var::paused, 0);
        if (frame == 9) {
            // The first harpoon's shooter gone; one made by nobody.
            const double gone = Made(c, object::kWall, 0, 0);
            controllerstep::Call(c, "instance_destroy", {gone});
            Set(bullettest::Find(a), var::bullet_id, gone);
            unfired = Made(c, kHarpoon, 250, 140);
        }
        if (frame == 10) {
            run.harness.Report("the gun destroyed");
            controllerstep::Call(c, "instance_destroy", {Get(p, var::player_gun)});
        }
    };
    EXPECT_EQ(run.Run(12),
              "5: at 150 visible 1, ends 146 100 and 106 100, drew 9 lines and the harpoon\n"
              "6: at 152 visible 1, ends 148 100 and 106 101, drew 9 lines and the harpoon\n"
              "7: at 152 visible 1, ends 148 100 and 106 102, drew 9 lines and the harpoon\n"
              "8: at 152 visible 1, ends 148 100 and 106 103, drew 9 lines and the harpoon | "
              "at 200 visible 0, ends 204 120 and 106 103, drew 0 lines\n"
              "9: at 154 visible 1, ends 150 100 and 106 104, drew 9 lines and the harpoon | "
              "at 200 visible 1, ends 196 120 and 106 104, drew 9 lines and the harpoon\n"
              "10: at 156 visible 1, ends 152 100 and 106 104, drew 9 lines and the harpoon | "
              "at 202 visible 1, ends 198 120 and 106 105, drew 9 lines and the harpoon | "
              "at 250 visible 1, ends 246 140 and 250 140, drew 9 lines and the harpoon\n"
              "the gun destroyed\n"
              "11: at 158 visible 1, ends 154 100 and 106 104, drew 9 lines and the harpoon | "
              "at 204 visible 1, ends 200 120 and 106 105, drew 9 lines and the harpoon | "
              "at 250 visible 1, ends 246 140 and 250 140, drew 9 lines and the harpoon\n"
              "12: at 160 visible 1, ends 156 100 and 106 104, drew 9 lines and the harpoon | "
              "at 206 visible 1, ends 202 120 and 106 105, drew 9 lines and the harpoon | "
              "at 250 visible 1, ends 246 140 and 250 140, drew 9 lines and the harpoon\n");
}

// ---------------------------------------------------------------------------
// A real player's shot

// The harpoon gun fired by a real player's move state: the harpoon flies with
// its rope drawn in every frame of its flight (nine 2-pixel brown lines from
// 4 pixels behind it to 6 pixels out from the gun along the aim, then the
// harpoon), hurts an enemy standing on its line 40 pixels out through the
// hit rule with the gun's damage, knock-back and hit sound, pointing from its
// launch point to the enemy, and ends, leaving nothing.
TEST(BulletsHarpoon, ARealPlayersHarpoonFliesWithItsRopeDrawnHurtsAnEnemyOnItsLineAndEnds) {
    constexpr int32_t kPress = 5;
    HarpoonRun run;
    Names names;
    double aim = 0;
    framebullet::WatchEnemyHits(run, [&](const framebullet::EnemyHit& h) {
        run.harness.Report("HitEnemy " + names(h.target) + " damage " + N(h.damage) + " knock-back " + N(h.knockoff) +
                           " " + N(h.fade) + " off the aim " + framebullet::TurnOff(h.dir, aim) + " by " +
                           names(h.by));
    });
    framebullet::NoteSounds(run, {kHitSound, kWallSound});
    framebullet::Shots shots(run, kHarpoon, game::event::o_bullet_harpoon_Step_0);
    int32_t effects = 0;
    for (int32_t row :
         {game::event::o_bullet_harpoon_hit_wall_Create_0, game::event::o_bullet_harpoon_hit_ground_Create_0})
        run.harness.WatchEvent(row, [&](CInstance*, CInstance*) { ++effects; });
    double id = -1;
    int32_t flown = 0, drawnRight = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == kPress) {
            framebullet::ArmStanding(p, kHarpoonGun);
            names.of[p->id] = "the player";
        }
        for (CInstance* b : shots.Aimed()) {
            id = b->id;
            aim = Get(b, var::bullet_dir);
            run.harness.Report("harpoon armed: depth " + V(b, var::depth) + ", range " + V(b, var::bullet_distance) +
                               ", speed " + V(b, var::bullet_speed) + ", sounds " + V(b, var::bullet_sound) + " " +
                               V(b, var::bullet_environment_sound));
            names.of[int32_t(framebullet::EnemyAhead(c, b, 40, 5, {-1, 1, -1, 1}))] = "the enemy";
        }
        // The rope the harpoon drew in the frame before, against where its
        // ends are and where the gun and the aim were.
        if (CInstance* b = bullettest::Find(id)) {
            ++flown;
            std::vector<const gameharness::DrawCall*> drawn;
            for (const gameharness::DrawCall& d : run.harness.draws)
                if (d.instance == int32_t(id) && d.frame == frame - 1) drawn.push_back(&d);
            CInstance* gun = GunOf(p);
            const double a = Rad(Get(p, var::crosshair_dir));
            bool right = drawn.size() == 10 && drawn.back()->function == "draw_self" && gun &&
                         std::fabs(Get(b, var::harp_end_x) - (Get(gun, var::x) + 6 * std::cos(a))) < 0.001 &&
                         std::fabs(Get(b, var::harp_end_y) - (Get(gun, var::y) - 6 * std::sin(a))) < 0.001 &&
                         std::fabs(Get(b, var::harp_x) - (Get(b, var::x) - 4 * std::cos(Rad(aim)))) < 0.001 &&
                         std::fabs(Get(b, var::harp_y) - (Get(b, var::y) + 4 * std::sin(Rad(aim)))) < 0.001;
            for (size_t i = 0; right && i < 9; ++i) {
                const std::vector<double>& n = drawn[i]->numbers;
                right = drawn[i]->function == "draw_line_width_color" && n.size() == 7 && n[4] == 2 &&
                        N(n[5]) == kBrown && N(n[6]) == kBrown &&
                        n[0] == Get(b, var::harp_line, script::Element(int32_t(i), 0)) &&
                        n[1] == Get(b, var::harp_line, script::Element(int32_t(i), 1)) &&
                        n[2] == Get(b, var::harp_line, script::Element(int32_t(i) + 1, 0)) &&
                        n[3] == Get(b, var::harp_line, script::Element(int32_t(i) + 1, 1));
            }
            drawnRight += right ? 1 : 0;
        }
        if (frame == kPress + 40)
            run.harness.Report(
                "rope drawn right in " + std::string(flown > 5 && drawnRight == flown ? "every" : "not every") +
                " frame of the flight; harpoons left " + std::to_string(gameharness::LiveInstances(kHarpoon).size()) +
                ", effects " + std::to_string(effects));
        framebullet::HoldFire(p, frame == kPress);
    };
    EXPECT_EQ(run.Run(kPress + 41),
              "harpoon armed: depth -500, range 130, speed 4.5, sounds 505 506\n"
              "sound 505\nHitEnemy the enemy damage 1 knock-back 3 0.1 off the aim 0.000 by the player\n"
              "rope drawn right in every frame of the flight; harpoons left 0, effects 0\n");
}

}  // namespace bullets_harpoon
