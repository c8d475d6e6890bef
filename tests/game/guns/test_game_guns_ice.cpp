// Bullets: the ice gun's shot, its frost motes and the ice burst. The Create,
// the first step, the flight in parts, what a part meets and in which order
// (enemies by their exact overlap), the freeze written before every hit rule,
// the enemy's own ice afterwards, the motes' spacing, drift and end, the
// burst's splinters and smoke, tournament hits, the pause, the frame time, and
// a real player's shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_ice {

using namespace framebullet::shorthand;

constexpr int32_t kIce = game::object::o_bullet_ice_gun;
constexpr int32_t kMote = game::object::o_bullet_ice_gun_particle;
constexpr int32_t kIcePart = game::object::o_ice_soft_part;
constexpr int32_t kIceBlock = game::object::o_ice_melting;
constexpr int32_t kSmoke = object::kSmoke;
constexpr double kHitSound = game::sound::snd_ice_gun_hit, kWallSound = game::sound::snd_ice_gun_wall;
constexpr double kIceGun = 15;
constexpr double kDiscMask = game::sprite::s_guns_ice_disc_mask;  // an 8 x 8 round bullet picture with an exact mask

using IceRun =
    framebullet::BulletRun<game::event::o_bullet_ice_gun_Step_0, game::event::o_bullet_ice_gun_particle_Step_0>;
using framebullet::g_draws;

using gametest::Rad;

// The shot as its gun fires it: the gun's damage, knock-back and sounds.
const bullettest::Gun kGun = {.knockoff = 2,
                              .knockoffFade = 0.1,
                              .hitpointsStatic = 1,
                              .hitpoints = 1,
                              .sound = kHitSound,
                              .environmentSound = kWallSound};
inline bullettest::Gun Ice(double speed, double range, double dir = 0) {
    return framebullet::Aim(kGun, speed, range, dir);
}

inline std::string Shot(double id) { return framebullet::Stands(id); }

// From here on every creation by a shot is noted; with `tell`, a made line
// is reported as it happens.
inline void NoteMade(bullettest::BulletRun& run, bool tell = true) {
    framebullet::NoteCreations(run, kIce, {{kIcePart, "ice part"}, {kSmoke, "smoke"}, {kMote, "mote"}}, tell);
}

// What the shots set on the puffs and motes they made (a splinter's made
// line tells all its creator gave it); then the list starts again.
inline std::string Left() {
    std::string text;
    for (const framebullet::Creation& m : framebullet::g_creations.made) {
        CInstance* i = bullettest::Find(m.id);
        if (m.object == kSmoke)
            text += "smoke" + (i ? " sprite " + V(i, var::sprite_index) + " speed " + V(i, var::smoke_spd) : " gone");
        else if (m.object == kMote)
            text += "mote" + (i ? " dir " + V(i, var::dir) : " gone");
        else
            continue;
        text += "\n";
    }
    framebullet::g_creations.made.clear();
    return text;
}

// The four splinters of a burst as the made lines tell them.
inline std::string Splinters(const std::string& ahead, const std::string& depth) {
    std::string text;
    for (int k = 0; k < 4; ++k) text += "made ice part ahead " + ahead + " depth " + depth + "\n";
    return text;
}
inline std::string Puffs(int n) {
    std::string text;
    for (int k = 0; k < n; ++k) text += "made smoke ahead 0.000 0.000 depth -999.000\n";
    return text;
}

// The target's freeze as each enemy hit rule finds it when it is called.
inline void WatchFreezeAtHits(bullettest::BulletRun& run) {
    for (int32_t row : {game::row::HitEnemy, game::row::HitStaticEnemy})
        run.harness.WatchScript(row, [&run](CInstance*, CInstance*, int n, ScriptValue** a) {
            if (n > 0)
                run.harness.Report("  freeze_time at the call=" + V(ScriptValue_ToReal(*a[0]), var::freeze_time));
        });
}

// ---------------------------------------------------------------------------
// The Create

// A new shot has the frame's defaults (but no hit flag), its range starting
// where it is made, is hidden, takes its freeze from the game speed of the
// moment (3 seconds of it) and keeps it, and waits for its first mote until
// it is more than 5 pixels from where it was made.
TEST(BulletsIce, ANewShotHasTheFrameDefaultsItsFreezeFromTheGameSpeedAndItsFirstMotePoint) {
    const framebullet::FieldList fields = framebullet::ShotDefaultsThen(
        {&var::distance, &var::dist_start_x, &var::dist_start_y, &var::visible, &var::freeze_add, &var::dist_step,
         &var::last_dist_x, &var::last_dist_y, &var::hit_once});
    IceRun run;
    double normal = -1, slow = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            normal = Made(c, kIce, 123, 45, 7);
            const double speed = GetGlobal(var::qf_speed);
            SetGlobal(var::qf_speed, 30);
            slow = Made(c, kIce, -7.5, 260.25);
            SetGlobal(var::qf_speed, speed);
            for (double id : {normal, slow}) run.harness.Report(framebullet::Fields(bullettest::Find(id), fields));
        }
        if (frame == 7) {
            run.harness.Report("later: freeze_add " + V(normal, var::freeze_add) + " and " + V(slow, var::freeze_add));
            Sweep(c, {kIce});
        }
    };
    const std::string defaults =
        "pause_started=0 bullet_id=0 bullet_speed=0 bullet_dir=0 bullet_distance=0 bullet_spread=0 bullet_count=0 "
        "bullet_number=0 player_hit_knockoff=0 player_hit_knockoff_fade=0 bullet_hitpoints=0 "
        "bullet_hitpoints_static=0 bullet_sound=-1 bullet_environment_sound=-1 first_time=1 distance=0 ";
    EXPECT_EQ(run.Run(8), defaults +
                              "dist_start_x=123 dist_start_y=45 visible=0 freeze_add=180 dist_step=5 last_dist_x=123 "
                              "last_dist_y=45 hit_once=unset\n" +
                              defaults +
                              "dist_start_x=-7.5 dist_start_y=260.25 visible=0 freeze_add=90 dist_step=5 "
                              "last_dist_x=-7.5 last_dist_y=260.25 hit_once=unset\n"
                              "later: freeze_add 180 and 90\n");
}

// ---------------------------------------------------------------------------
// The first step

// The first step takes the start again where the firing code left the shot,
// turns its picture half a turn from its direction (no turn of its own) and
// shows it, moving nothing; the mote point stays where the shot was made. From
// the second step on it flies along its direction, and its first part, far
// from that point, sheds a mote.
TEST(BulletsIce, TheFirstStepTakesTheStartAgainTurnsThePictureShowsItAndMovesNothing) {
    const double dirs[] = {0, 90, 225, 358.5};
    constexpr double kSpeed = 3;
    IceRun run;
    // The firing code may move a shot after its Create: the start follows.
    framebullet::FirstSteps steps;
    steps.after = [](int32_t) { return "motes " + std::to_string(framebullet::g_creations.made.size()); };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) NoteMade(run, false);
        steps.Step(
            run, frame, c, std::size(dirs), {kIce, kMote},
            [&](CInstance* p, size_t k) { return bullettest::Fire(p, kIce, 100, 100, Ice(kSpeed, 1000, dirs[k])); },
            [](CInstance* b) {
                return "dir " + V(b, var::bullet_dir) + " angle " + V(b, var::image_angle) + " visible " +
                       V(b, var::visible) + " first " + V(b, var::first_time) + " start " + V(b, var::dist_start_x) +
                       " " + V(b, var::dist_start_y) + " moved " + framebullet::MovedFrom(b, 120, 200) + " depth " +
                       V(b, var::depth) + " mote point " + Moved(Get(b, var::last_dist_x) - 120) + " " +
                       Moved(Get(b, var::last_dist_y) - 200);
            });
    };
    std::string expected;
    for (double dir : dirs)
        expected += "1: dir " + N(dir) + " angle " + N(dir + 180) +
                    " visible 1 first 0 start 120 200 moved 0.000 0.000 depth -204 mote point -20.000 -100.000\n";
    expected += "motes 0\n";
    for (double dir : dirs) {
        // The parts 2 and 1; the mote point is where the first one ended.
        const double c = std::cos(Rad(dir)), s = std::sin(Rad(dir));
        expected += "2: dir " + N(dir) + " angle " + N(dir + 180) + " visible 1 first 0 start 120 200 moved " +
                    framebullet::MovedAlong(dir, kSpeed, 2) + " depth -204 mote point " + Moved(2 * c) + " " +
                    Moved(-2 * s) + "\n";
    }
    expected += "motes 4\n";
    EXPECT_EQ(run.Run(7), expected);
}

// ---------------------------------------------------------------------------
// Flight in parts

// Which of a part's tests ran: the part tests' notes, with "m" for the mote
// test (a distance from the shot to its mote point) in place of their "r",
// and "+mote" for a mote made.
inline BuiltinRoutine g_rangeTest = nullptr;
inline void NotedMoteTest(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    auto arg = [args](int k) { return ScriptValue_ToReal(args[k]); };
    if (framebullet::ByTheBullet(self) && argc == 4 && arg(0) == Get(self, var::x) && arg(1) == Get(self, var::y) &&
        arg(2) == Get(self, var::last_dist_x) && arg(3) == Get(self, var::last_dist_y)) {
        framebullet::g_parts.ran += "m";
        framebullet::g_parts.distance(result, self, other, argc, args);
        return;
    }
    g_rangeTest(result, self, other, argc, args);
}

struct PartsCase {
    double speed, dtr;
    std::vector<double> at;  // x after each part
    double moteAt;           // where the mote comes, or 0
};

// A step flies bullet_speed x dtr in parts of at most 2 pixels and after each
// part tests the targets, the level, the range and then the mote point, in
// this order; the first mote comes in the first part that is more than 5
// pixels from where the shot was made.
TEST(BulletsIce, AStepFliesInPartsOfAtMostTwoAndEachPartTestsTargetsWallsRangeThenTheMotePoint) {
    const PartsCase cases[] = {
        {1, 1, {101}, 0},
        {2, 1, {102}, 0},
        {4, 1, {102, 104, 104}, 0},
        {5, 1, {102, 104, 105}, 0},  // 5 is not more than 5
        {5.5, 1, {102, 104, 105.5}, 105.5},
        {4, 2, {102, 104, 106, 108, 108}, 106},
        {3, 0.5, {101.5}, 0},
    };
    IceRun run;
    framebullet::PartsTable<PartsCase> table{cases, {kIce, kMote}};
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            framebullet::NotePartTests(kIce);
            controllerstep::Replace("point_distance", NotedMoteTest, &g_rangeTest);
            NoteMade(run, false);
            framebullet::g_creations.tell = [](const std::string&) { framebullet::g_parts.ran += " +mote"; };
        }
        table.Step(
            run, frame, c,
            [&](const PartsCase& k) {
                return bullettest::Fire(run.PlayerIn(0), kIce, 100, 100,
                                        bullettest::Gun{.speed = k.speed, .distance = 1000});
            },
            Shot);
    };
    EXPECT_EQ(run.Run(table.Frames()),
              table.Text(
                  "", [](const PartsCase& k, double x) { return "twrm" + std::string(x == k.moteAt ? " +mote" : ""); },
                  [](const PartsCase&, double x) { return "at " + N(x) + " 100 depth -104 visible 1"; }));
}

// ---------------------------------------------------------------------------
// Made inside a target or a wall

// A shot made inside an enemy, a static enemy, a boss or a wall meets nothing
// in its first step; it meets them in its second, where it stands (speed 0:
// one part of 0), and bursts there.
TEST(BulletsIce, AShotMadeInsideATargetOrAWallMeetsNothingOnItsFirstStepAndBurstsOnTheSecond) {
    using namespace framebullet;
    const std::string hit = "sound=490 priority=12 loop=0 pitch=-1\n";
    const std::string burst = Splinters("3.000 0.000", "-154.000");
    const std::vector<Scene> cases = {
        {"an enemy in a wall", InEnemyInAWall,
         hit +
             "HitEnemy target=enemy damage=1 knockoff=2 fade=0.1 dir=0 alarm=0 by=shooter\n"
             "  freeze_time at the call=180\n" +
             burst},
        {"a static enemy", InStaticEnemy,
         hit +
             "HitStaticEnemy target=static damage=1 splat=1 dir=0 alarm=0 by=shooter\n"
             "  freeze_time at the call=180\n" +
             burst},
        {"a boss", InBoss(), "HitBoss target=boss damage=1 by=shooter\n" + hit + burst},
        {"a wall", InWall, burst + "sound=491 priority=12 loop=0 pitch=-1\n"},
    };
    IceRun run;
    SceneTable<Scene> table{run, cases, {kIce, kIcePart, kSmoke, kMote}, 3, NAN};
    WatchFreezeAtHits(run);
    WatchHits(run, table.stage.names, {kHitSound, kWallSound});
    table.first = [](double id) { return "first step: shot " + Shot(id); };
    table.flying = nullptr;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) NoteMade(run);
        table.Step(
            frame, c, [&](const Scene&) { return bullettest::Fire(run.PlayerIn(0), kIce, 150, 150, Ice(0, 200)); },
            [](double id) {
                g_creations.made.clear();
                return "shot " + Shot(id);
            });
    };
    EXPECT_EQ(run.Run(table.Frames()),
              table.Expected([](const Scene&) { return "first step: shot at 150 150 depth -154 visible 1\n"; },
                             "shot gone\n"));
}

// ---------------------------------------------------------------------------
// What a part meets, in order, and what each end leaves

// A scene the shot flies into from (150, 150) at 4 a step, along +x unless
// it says; what the case reports is what the shot made and what the scene
// shows once the shot is done.
struct Scene {
    std::string name;
    double dir, range;
    std::vector<double> draws;  // the puffs' count, then each one's sprite and speed
    framebullet::Build build;
    std::string expected;
};

// In each part the shot tests the targets (the nearest enemy, static enemy
// and boss), then the level, then its range, and the first that holds ends
// it with the ice burst: four splinters 3 pixels ahead at its own depth. A
// hit freezes an enemy or static enemy before its hit rule runs; a boss that
// takes no damage and a wall add the environment sound; only the range end,
// strictly past the range, adds two or three puffs of ice smoke on the
// shot's point. No part that ends the shot sheds a mote.
TEST(BulletsIce, EachPartTestsTargetsThenWallsThenRangeAndEveryEndBurstsIntoIce) {
    const std::string hit = "sound=490 priority=12 loop=0 pitch=-1\n";
    const std::string env = "sound=491 priority=12 loop=0 pitch=-1\n";
    const std::string frozen = "  freeze_time at the call=180\n";
    const std::string ahead = Splinters("3.000 0.000", "-154.000");
    const std::string atTheWall = ahead + env + "shot gone\n";
    const std::string twoPuffs =
        "[irandom_range 2 3][choose 3093 3094][random_range 0.1 0.3][choose 3093 3094][random_range 0.1 0.3]\n";
    const std::string atTheRange = ahead + Puffs(2) + env + twoPuffs + "shot gone\n" +
                                   "smoke sprite 3094 speed 0.15\nsmoke sprite 3093 speed 0.25\n";
    const std::vector<double> two = {2, 3094, 0.15, 3093, 0.25};
    const std::string stillAt154 = "after one step at 154 150 distance 4\n";
    // From the enemy at (156, 153) back to the start (150, 150).
    const double back = std::atan2(3.0, -6.0) * 180 / M_PI;
    using namespace framebullet;
    auto freezeOf = [](double id) { return ShowOf(id, var::freeze_time); };
    // An enemy that cannot be hurt now on the line, a wall just past it.
    auto enemyBeforeWall = [freezeOf](double lives, double invincible) {
        return [lives, invincible, freezeOf](CInstance* c, Names& n, Shows& s) {
            const double e = Enemy(c, 152, 150, lives, invincible);
            n.of[int32_t(e)] = "enemy";
            s.push_back(freezeOf(e));
            Made(c, object::kWall, 152, 142);
        };
    };
    std::vector<Scene> scenes = {
        {"an enemy", 0, 200, two,
         [](CInstance* c, Names& n, Shows&) { n.of[int32_t(Enemy(c, 156, 150, 5, 0))] = "enemy"; },
         hit + "HitEnemy target=enemy damage=1 knockoff=2 fade=0.1 dir=180 alarm=0 by=shooter\n" + frozen + ahead +
             "shot gone\n"},
        {"a static enemy", 0, 200, two,
         [](CInstance* c, Names& n, Shows&) { n.of[int32_t(StaticEnemy(c, 156, 150, 3, 0))] = "static"; },
         hit + "HitStaticEnemy target=static damage=1 splat=1 dir=180 alarm=0 by=shooter\n" + frozen + ahead +
             "shot gone\n"},
        {"a boss that can be hurt", 0, 200, two,
         [](CInstance* c, Names& n, Shows& s) {
             const double b = Boss(c, 152, 142, 3, 1);
             n.of[int32_t(b)] = "boss";
             s.push_back(
                 [b] { return "boss lives " + V(b, var::boss_lives) + " freeze_time " + V(b, var::freeze_time); });
         },
         "HitBoss target=boss damage=1 by=shooter\n" + hit + ahead + "shot gone\n" +
             "boss lives 2 freeze_time unset\n"},
        {"a boss that takes no damage", 0, 200, two,
         [](CInstance* c, Names& n, Shows& s) {
             const double b = Boss(c, 152, 142, 3, 0);
             Set(bullettest::Find(b), var::depth, 20);
             n.of[int32_t(b)] = "boss";
             s.push_back([b] { return "boss lives " + V(b, var::boss_lives); });
         },
         atTheWall + "boss lives 3\n"},
        {"a boss out of lives", 0, 200, two, BossOf(152, 0, 1, -300, NAN, true), atTheWall},
        {"a wall", 0, 200, two, WallAt(152), atTheWall},
        {"a wall up the screen", 90, 200, two, WallAt(142, 130),
         Splinters("0.000 -3.000", "-154.000") + env + "shot gone\n"},
        {"the range end", 0, 3, two, Nothing, atTheRange},
        {"the range reached exactly", 0, 4, two, Nothing, stillAt154 + atTheRange},
        {"the range passed by less than the epsilon", 0, 3.999995, two, Nothing, stillAt154 + atTheRange},
        {"the range passed by more than the epsilon", 0, 3.9999, two, Nothing, atTheRange},
        {"the range end up and to the left", 135, 1, two, Nothing,
         Splinters(Moved(3 * std::cos(Rad(135))) + " " + Moved(-3 * std::sin(Rad(135))), "-154.000") + Puffs(2) + env +
             twoPuffs + "shot gone\n" + "smoke sprite 3094 speed 0.15\nsmoke sprite 3093 speed 0.25\n"},
        {"an enemy and a wall in one part", 0, 200, two, EnemyAndWall(152),
         hit + "HitEnemy target=enemy damage=1 knockoff=2 fade=0.1 dir=" + N(back) + " alarm=0 by=shooter\n" + frozen +
             ahead + "shot gone\n"},
        {"an enemy and a static enemy in one part", 0, 200, two, EnemyAndStatic(152),
         hit + "HitEnemy target=enemy damage=1 knockoff=2 fade=0.1 dir=180 alarm=0 by=shooter\n" + frozen + ahead +
             "shot gone\n"},
        {"a static enemy, a boss and a wall in one part", 0, 200, two, StaticBossAndWall(152, 156, 152),
         hit + "HitStaticEnemy target=static damage=1 splat=1 dir=180 alarm=0 by=shooter\n" + frozen + ahead +
             "shot gone\n"},
        {"a wall before the range end in one part", 0, 1, two, WallAt(152), atTheWall},
        {"a dead enemy before a wall", 0, 200, two, enemyBeforeWall(0, 0), atTheWall + "freeze_time 0\n"},
        {"an invincible enemy before a wall", 0, 200, two, enemyBeforeWall(5, 1), atTheWall + "freeze_time 0\n"},
        {"the nearest enemy off the line, a farther one on it", 0, 5, two,
         [freezeOf](CInstance* c, Names& n, Shows& s) {
             n.of[int32_t(Enemy(c, 152, 150, 5, 0, {20, 30, -6, 6}))] = "near";
             const double far = Enemy(c, 164, 150, 5, 0, {-14, 14, -6, 6});
             n.of[int32_t(far)] = "far";
             s.push_back(freezeOf(far));
         },
         // Past its range of 5 at 156, with no mote at 156 either.
         stillAt154 + atTheRange + "freeze_time 0\n"},
        {"a prop, flying up", 90, 200, two, PropAt(142, 130),
         Splinters("0.000 -3.000", "-154.000") + env + "shot gone\n" + "prop gone, destroyed toward 90 for shooter\n"},
        {"a hidden door that may show", 0, 200, two, HiddenDoor(152, 142, 1), atTheWall + "door hidden 0\n"},
        {"a hidden door that may not show", 0, 200, two, HiddenDoor(152, 142, 0), atTheWall + "door hidden 1\n"},
    };
    // The statue, met flying up.
    for (const StatueCase& st : kStatueCases)
        scenes.push_back({StatueName(st), 90, 200, two, StatueAt(142, 130, st),
                          Splinters("0.000 -3.000", "-154.000") + env + "shot gone\n" + "statue release_ghost " +
                              (st.released ? "1 first_dir 270" : "0 first_dir -1") + "\n"});

    IceRun run;
    run.leaveMenuScene = true;
    SceneTable<Scene> table{run, scenes, {kIce, kIcePart, kSmoke, kMote}};
    table.flying = [](double id) {
        CInstance* b = bullettest::Find(id);
        return "at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " distance " + V(b, var::distance);
    };
    WatchFreezeAtHits(run);
    WatchHits(run, table.stage.names, {kHitSound, kWallSound});
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            NoteMade(run);
            NotePropEnds();
            ForceDrawsOf({kIce}, {kIrandomRange, kRandomRange, kChoose});
        }
        table.Step(
            frame, c,
            [&](const Scene& s) {
                g_draws.forced = s.draws;
                g_draws.calls.clear();
                return bullettest::Fire(run.PlayerIn(0), kIce, 150, 150, Ice(4, s.range, s.dir));
            },
            [](double id) {
                const std::string calls = g_draws.Calls();
                return Lines(calls + (calls.empty() ? "" : "\n") + "shot " + Shot(id) + "\n" + Left());
            });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected());
}

// ---------------------------------------------------------------------------
// Enemies met by their exact overlap

// The enemy tests ask whether the shot's exact mask meets the hit box: with
// a round mask, a box in a corner of the shot's bounding box, off the disc,
// is passed by; a box on the disc is hit.
TEST(BulletsIce, AnEnemysHitBoxMustMeetTheShotsExactMaskNotJustItsBoundingBox) {
    struct PreciseCase {
        const char* name;
        bool statics;
        framebullet::Box box;  // around a target at (160, 160)
        bool hit;
    };
    const PreciseCase cases[] = {
        {"an enemy's box in the corner", false, {-7, -7, -7, -7}, false},
        {"an enemy's box on the disc", false, {-10, -10, -10, -10}, true},
        {"a static enemy's box in the corner", true, {-7, -7, -7, -7}, false},
        {"a static enemy's box on the disc", true, {-10, -10, -10, -10}, true},
    };
    IceRun run;
    Names names;
    framebullet::WatchHits(run, names, {kHitSound});
    double id = -1, target = -1;
    const int32_t total = int32_t(std::size(cases));
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = (frame - 4) / 3, phase = (frame - 4) % 3;
        if (frame < 4 || k >= total) return;
        const PreciseCase& pc = cases[k];
        CInstance* p = run.PlayerIn(0);
        if (phase == 0) {
            names.of.clear();
            names.of[p->id] = "shooter";
            run.harness.Report(std::string(pc.name) + ":");
            target = pc.statics ? framebullet::StaticEnemy(c, 160, 160, 3, 0, pc.box)
                                : framebullet::Enemy(c, 160, 160, 5, 0, pc.box);
            names.of[int32_t(target)] = "target";
            id = bullettest::Fire(p, kIce, 150, 150, Ice(0, 200));
            Set(bullettest::Find(id), var::mask_index, kDiscMask);
        } else if (phase == 1) {
            // What the box meets of the shot as it stands for its second step.
            CInstance* t = bullettest::Find(target);
            const double x1 = Get(t, var::x) + Get(t, var::x1), y1 = Get(t, var::y) + Get(t, var::y1);
            const double x2 = Get(t, var::x) + Get(t, var::x2), y2 = Get(t, var::y) + Get(t, var::y2);
            auto meets = [&](double precise) {
                return controllerstep::Call(c, "collision_rectangle", {x1, y1, x2, y2, id, precise, 0}) == id;
            };
            run.harness.Report(std::string("bounding box met ") + (meets(0) ? "yes" : "no") + ", mask met " +
                               (meets(1) ? "yes" : "no"));
        } else {
            run.harness.Report("shot " + Shot(id));
            Sweep(c, {kIce, kIcePart, kSmoke, kMote, object::kEnemyStatic, enemytest::kEnemy});
        }
    };
    std::string expected;
    for (const PreciseCase& pc : cases) {
        expected += std::string(pc.name) + ":\nbounding box met yes, mask met " + (pc.hit ? "yes" : "no") + "\n";
        if (pc.hit)
            expected +=
                "sound=490 priority=12 loop=0 pitch=-1\n" +
                std::string(pc.statics ? "HitStaticEnemy target=target damage=1 splat=1 dir=135 alarm=0"
                                       : "HitEnemy target=target damage=1 knockoff=2 fade=0.1 dir=135 alarm=0") +
                " by=shooter\nshot gone\n";
        else
            expected += "shot at 150 150 depth -154 visible 1\n";
    }
    EXPECT_EQ(run.Run(4 + 3 * total), expected);
}

// ---------------------------------------------------------------------------
// The freeze

struct FreezeCase {
    const char* name;
    bool statics;
    double canTakeDamage;  // NAN: left as the target has it
    double before;         // its freeze_time before the shot
    double gameSpeed;      // at the shot's Create
    double atTheCall;      // the freeze the hit rule finds
};

// The freeze is written into the target before its hit rule is called, so
// the rule finds it frozen: an enemy only while its can_take_damage is 1
// (within the epsilon), a static enemy whatever it has; it replaces what
// freeze the target had, and is the shot's own, taken at its Create.
TEST(BulletsIce, TheFreezeIsWrittenBeforeTheHitRuleOnEnemiesThatTakeDamageAndOnEveryStaticEnemy) {
    const FreezeCase cases[] = {
        {"an enemy that takes damage", false, 1, 0, 60, 180},
        {"an enemy that takes damage, within the epsilon", false, 1.000005, 0, 60, 180},
        {"an enemy that takes no damage", false, 0, 0, 60, 0},
        {"an enemy that takes no damage, frozen a while", false, 0, 25, 60, 25},
        {"an enemy of can_take_damage 2", false, 2, 0, 60, 0},
        {"an enemy already frozen: replaced, not added", false, 1, 50, 60, 180},
        {"an enemy, the shot made at game speed 30", false, 1, 0, 30, 90},
        {"a static enemy", true, NAN, 0, 60, 180},
        {"a static enemy with can_take_damage 0", true, 0, 0, 60, 180},
        {"a static enemy already frozen", true, NAN, 50, 60, 180},
    };
    IceRun run;
    double target = -1;
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance*, int n, ScriptValue** a) {
        if (n > 0) run.harness.Report("HitEnemy finds freeze_time " + V(ScriptValue_ToReal(*a[0]), var::freeze_time));
    });
    run.harness.WatchScript(game::row::HitStaticEnemy, [&](CInstance*, CInstance*, int n, ScriptValue** a) {
        if (n > 0)
            run.harness.Report("HitStaticEnemy finds freeze_time " + V(ScriptValue_ToReal(*a[0]), var::freeze_time));
    });
    const int32_t total = int32_t(std::size(cases));
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = (frame - 4) / 4, phase = (frame - 4) % 4;
        if (frame < 4 || k >= total) return;
        const FreezeCase& fc = cases[k];
        if (phase == 0) {
            run.harness.Report(std::string(fc.name) + ":");
            const double speed = GetGlobal(var::qf_speed);
            SetGlobal(var::qf_speed, fc.gameSpeed);
            bullettest::Fire(run.PlayerIn(0), kIce, 150, 150, Ice(4, 200));
            SetGlobal(var::qf_speed, speed);
            // Made after the shot, the target steps after it: the shot's
            // second step, which hits, comes before the target counts its
            // freeze down.
            target = fc.statics ? framebullet::StaticEnemy(c, 156, 150, 3, 0) : framebullet::Enemy(c, 156, 150, 5, 0);
            CInstance* t = bullettest::Find(target);
            if (!std::isnan(fc.canTakeDamage)) Set(t, var::can_take_damage, fc.canTakeDamage);
        } else if (phase == 1) {
            Set(bullettest::Find(target), var::freeze_time, fc.before);
        } else if (phase == 3) {
            Sweep(c, {kIce, kIcePart, kSmoke, kMote, object::kEnemyStatic, enemytest::kEnemy});
        }
    };
    std::string expected;
    for (const FreezeCase& fc : cases)
        expected += std::string(fc.name) + ":\n" + (fc.statics ? "HitStaticEnemy" : "HitEnemy") +
                    " finds freeze_time " + N(fc.atTheCall) + "\n";
    EXPECT_EQ(run.Run(4 + 4 * total), expected);
}

// Once hit, an enemy is frozen by its own code: its hit state puts its ice
// block on it, one depth in front, and its step counts the freeze down by dtr
// while the block melts through its frames; when the freeze has run out the
// block breaks into ice smoke and is forgotten. The shot is long gone.
TEST(BulletsIce, AnEnemyHitStaysFrozenByItsOwnIceBlockAndCountdownUntilTheBlockBreaks) {
    framebullet::BulletRun<game::event::o_bullet_ice_gun_Step_0, game::event::o_Enemy_Step_0> run;
    double enemy = -1, shot = -1;
    int32_t now = -1, hitAt = -1, brokeAt = -1;
    size_t smokesBefore = 0;
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance*, int, ScriptValue**) {
        if (hitAt < 0) hitAt = now;
    });
    auto block = [&]() -> std::string {
        CInstance* e = bullettest::Find(enemy);
        const double b = Get(e, var::ice_base);
        CInstance* i = bullettest::Find(b);
        if (!i) return "block " + N(b);
        return "block at " + Moved(Get(i, var::x) - Get(e, var::x)) + " " +
               Moved(Get(i, var::y) - Get(e, var::y) - Get(e, var::ice_offest_y)) + " depth " +
               N(Get(i, var::depth) - Get(e, var::depth)) + " frame " + R(Get(i, var::image_index)) + " sprite " +
               (Get(i, var::sprite_index) == Get(e, var::ice_sprite) ? "the enemy's" : V(i, var::sprite_index));
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        now = frame;
        if (frame == 4) {
            enemy = framebullet::Enemy(c, 156, 150, 5, 0);
            bullettest::Gun g = Ice(4, 200);
            g.knockoff = 0;  // the enemy stays where the block is put
            shot = bullettest::Fire(run.PlayerIn(0), kIce, 150, 150, g);
        }
        if (hitAt < 0 || brokeAt >= 0) return;
        CInstance* e = bullettest::Find(enemy);
        const int32_t after = frame - hitAt;
        if (after == 1 || after == 2 || after == 91 || after == 170)
            run.harness.Report(std::to_string(after) + " steps after the hit: shot " + Shot(shot) + ", freeze_time " +
                               V(e, var::freeze_time) + ", " + block());
        if (after == 1) smokesBefore = gameharness::LiveInstances(kSmoke).size();
        if (after > 1 && Get(e, var::ice_base) == -4) {
            brokeAt = frame;
            std::set<double> sprites;
            for (int32_t id : gameharness::LiveInstances(kSmoke))
                sprites.insert(Get(bullettest::Find(id), var::sprite_index));
            const size_t puffs = gameharness::LiveInstances(kSmoke).size() - smokesBefore;
            std::string seen;
            for (double s : sprites) seen += " " + N(s);
            run.harness.Report(
                "block gone " + std::to_string(after) + " steps after the hit, freeze_time " + V(e, var::freeze_time) +
                ", ice blocks " + std::to_string(gameharness::LiveInstances(kIceBlock).size()) + ", ice smoke " +
                (puffs >= 4 && puffs <= 6 ? "4 to 6 puffs" : std::to_string(puffs) + " puffs") + " of sprites" + seen);
        }
    };
    // The block on the enemy (one depth in front) melts through its frames,
    // min(6, 7 / 180 x (180 - freeze_time)), as the freeze counts down by 1 a
    // step from 180; the step after it has run out breaks it.
    auto at = [](int32_t after) {
        const double freeze = 180 - after;
        return std::to_string(after) + " steps after the hit: shot gone, freeze_time " + N(freeze) +
               ", block at 0.000 0.000 depth -1 frame " + R(std::min(6.0, 7.0 / 180 * (180 - freeze))) +
               " sprite the enemy's\n";
    };
    const std::string puffs =
        "block gone 181 steps after the hit, freeze_time 0, ice blocks 0, ice smoke 4 to 6 puffs of sprites";
    const std::string got = run.Run(200);
    EXPECT_EQ(got.substr(0, got.find(" of sprites") + 11), at(1) + at(2) + at(91) + at(170) + puffs);
    // Both ice smokes may come up, or only one of them.
    const std::string sprites = got.substr(std::min(got.size(), got.find(" of sprites") + 11));
    EXPECT_TRUE(sprites == " 3093\n" || sprites == " 3094\n" || sprites == " 3093 3094\n") << sprites;
}

// ---------------------------------------------------------------------------
// Tournament

// In a tournament the shot hurts only a player in the move state who is not
// invincible, and nobody while it still touches its shooter, with its damage
// as it is, back from its start, then bursts; a player is never frozen. It
// passes enemies, which it does not freeze either; a shot that hurts nobody
// ends past its range with smoke.
TEST(BulletsIce, ATournamentShotHurtsOnlyAMovingVulnerableOtherPlayerAndFreezesNobody) {
    const std::vector<framebullet::DuelCase> cases = framebullet::DuelCases(
        {
            {"a player moving", 158, 150, 289, 0, 1, false, false, false, 1},
            {"a player above the line, damage 0.35", 158, 146, 289, 0, 0.35, false, false, false, 0.35},
        },
        false);
    IceRun run;
    const framebullet::Duel duel(run);
    Names names;
    framebullet::WatchHits(run, names, {kHitSound, kWallSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            NoteMade(run, false);
            framebullet::ForceDrawsOf(
                {kIce}, {framebullet::kIrandomRange, framebullet::kRandomRange, framebullet::kChoose});
        }
        duel.Play(
            frame, c, names, cases,
            [&](const framebullet::DuelCase& d) {
                Set(duel.Target(), var::freeze_time, 0);
                bullettest::Gun g = Ice(10, 9);
                g.hitpoints = d.hitpoints;
                // A mote at 156 (its gap and turn), then the range's two puffs.
                g_draws.forced = {10, 0, 2, 3093, 0.2, 3094, 0.3};
                id = bullettest::Fire(duel.Shooter(), kIce, 150, 150, g);
            },
            [&] {
                std::map<std::string, int32_t> made;
                for (const framebullet::Creation& m : framebullet::g_creations.made)
                    ++made[framebullet::g_creations.What(m.object)];
                framebullet::g_creations.made.clear();
                std::string text = "shot " + Shot(id) + "; made";
                for (auto [what, n] : made) text += " " + std::to_string(n) + " " + what;
                text += "; the target's freeze_time " + V(duel.Target(), var::freeze_time);
                for (auto [who, name] : names.of)
                    if (name == "enemy") text += ", the enemy's " + V(who, var::freeze_time);
                return text;
            },
            {kIce, kIcePart, kSmoke, kMote});
    };
    EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))),
              framebullet::DuelText(
                  cases,
                  [](const framebullet::DuelCase& d) {
                      return "sound=490 priority=12 loop=0 pitch=-1\n" + framebullet::HitPlayerLine(d, 2) +
                             "shot gone; made 4 ice part; the target's freeze_time 0\n";
                  },
                  [](const framebullet::DuelCase& d) {
                      return "sound=491 priority=12 loop=0 pitch=-1\nshot gone; made 4 ice part 1 mote 2 smoke; the "
                             "target's freeze_time 0" +
                             std::string(d.enemyOnTheLine ? ", the enemy's 0" : "") + "\n";
                  }));
}

// ---------------------------------------------------------------------------
// The motes

// With its draws forced, a shot's motes come in the first part more than 5
// pixels from where it was made, then in the first part more than each newly
// drawn gap (10 to 25) from the last mote's point, never in a part just at
// the gap; each starts 4 pixels behind the shot at the shot's depth of that
// step and drifts along the shot's direction turned by its drawn 20 degrees
// at most. The gap is drawn before the mote is made, its turn after.
TEST(BulletsIce, ForcedMotesComePastFiveThenPastEachDrawnGapFourPixelsBehindTurnedByTheirDraw) {
    struct MoteCase {
        const char* name;
        double dir, speed, range;
        std::vector<double> draws;  // a gap and a turn a mote
        std::string expected;
    };
    const std::string up = Moved(0) + " " + Moved(4);
    const MoteCase cases[] = {
        {"along +x at 2 a step",
         0,
         2,
         60,
         {10, -20, 25, 20, 13, 0, 25, 7},
         "[irandom_range 10 25]\nat 106 100: made mote ahead -4.000 0.000 depth -104.000\n"
         "[irandom_range -20 20][irandom_range 10 25]\nat 118 100: made mote ahead -4.000 0.000 depth -104.000\n"
         "[irandom_range -20 20][irandom_range 10 25]\nat 144 100: made mote ahead -4.000 0.000 depth -104.000\n"
         "[irandom_range -20 20][irandom_range 10 25]\nat 158 100: made mote ahead -4.000 0.000 depth -104.000\n"
         "still flying at 160 (60 from its start), gone past its range the step after\n"
         "mote dir -20\nmote dir 20\nmote dir 0\nmote dir 7\n"},
        {"up the screen at 3 a step",
         90,
         3,
         9,
         {12, 7},
         "[irandom_range 10 25]\nat 100 94: made mote ahead 0.000 4.000 depth -101.000\n"
         "still flying at 100 91 (9 from its start), gone past its range the step after\nmote dir 97\n"},
    };
    IceRun run;
    double id = -1;
    std::string calls;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            NoteMade(run, false);
            framebullet::ForceDrawsOf({kIce}, {framebullet::kIrandomRange});
        }
        const int32_t k = (frame - 4) / 40, phase = (frame - 4) % 40;
        if (frame < 4 || k >= int32_t(std::size(cases))) return;
        const MoteCase& mc = cases[k];
        if (phase == 0) {
            run.harness.Report(std::string(mc.name) + ":");
            g_draws.forced = mc.draws;
            g_draws.calls.clear();
            framebullet::g_creations.made.clear();
            id = bullettest::Fire(run.PlayerIn(0), kIce, 100, 100, Ice(mc.speed, mc.range, mc.dir));
            // Each mote line after the draws so far, where the shot stands.
            framebullet::g_creations.tell = [&run, &id](const std::string& line) {
                if (line.rfind("made mote", 0) != 0) return;
                CInstance* b = bullettest::Find(id);
                run.harness.Report(g_draws.Calls() + "\nat " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + ": " +
                                   line);
                g_draws.calls.clear();
            };
        }
        if (phase >= 1 && bullettest::Find(id)) {
            CInstance* b = bullettest::Find(id);
            calls = R(Get(b, var::x)) + (mc.dir == 0 ? "" : " " + R(Get(b, var::y))) + " (" + R(Get(b, var::distance)) +
                    " from its start)";
        }
        if (phase >= 1 && !bullettest::Find(id) && id >= 0) {
            // The range's smoke draws are the engine's own: not told.
            std::string text = "still flying at " + calls + ", gone past its range the step after\n";
            for (const framebullet::Creation& m : framebullet::g_creations.made)
                if (m.object == kMote) text += "mote dir " + V(m.id, var::dir) + "\n";
            run.harness.Report(text.substr(0, text.size() - 1));
            id = -1;
            framebullet::g_creations.made.clear();
            Sweep(c, {kIce, kIcePart, kSmoke, kMote});
        }
    };
    std::string expected;
    for (const MoteCase& mc : cases) expected += std::string(mc.name) + ":\n" + mc.expected;
    EXPECT_EQ(run.Run(4 + 40 * int32_t(std::size(cases))), expected);
}

// Unforced, the first mote comes in the first part past 5 pixels, each later
// one in the first part past the gap drawn at the mote before; the gaps are
// whole numbers from 10 to 25, the turns whole numbers within 20 degrees and
// the pictures the four mote sprites, each coming up among shots fired alike.
TEST(BulletsIce, UnforcedMoteGapsAreWholeFromTenToTwentyFiveTurnsWithinTwentyAndPicturesFromFour) {
    constexpr int32_t kShots = 30;
    constexpr double kX = 240, kY = 135;
    IceRun run;
    struct Track {
        double lastX = kX, lastY = kY, step = 5;
        int32_t motes = 0;
    };
    std::map<int32_t, Track> tracks;
    int32_t firstOff = 0, gapOff = 0, motes = 0, turnOff = 0;
    std::set<double> gaps, turns, sprites;
    size_t seen = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            NoteMade(run, false);
            for (int32_t k = 0; k < kShots; ++k) {
                const double id = bullettest::Fire(run.PlayerIn(0), kIce, kX, kY, Ice(3.5, 120, 12 * k));
                tracks[int32_t(id)] = {};
            }
        }
        for (auto& [id, t] : tracks) {
            CInstance* b = bullettest::Find(id);
            if (!b || (Get(b, var::last_dist_x) == t.lastX && Get(b, var::last_dist_y) == t.lastY)) continue;
            // A mote was shed this step where the mote point now is.
            const double x = Get(b, var::last_dist_x), y = Get(b, var::last_dist_y);
            const double gap = std::hypot(x - t.lastX, y - t.lastY);
            if (t.motes == 0 ? !(gap > 5 && gap <= 7.00001) : !(gap > t.step && gap <= t.step + 2.00001)) {
                if (t.motes == 0)
                    ++firstOff;
                else
                    ++gapOff;
            }
            t = {x, y, Get(b, var::dist_step), t.motes + 1};
            gaps.insert(t.step);
        }
        const auto& made = framebullet::g_creations.made;
        for (; seen < made.size(); ++seen) {
            const framebullet::Creation& m = made[seen];
            if (m.object != kMote) continue;
            ++motes;
            const double turn = Get(bullettest::Find(m.id), var::dir) - m.dir;
            if (turn != std::round(turn) || std::fabs(turn) > 20) ++turnOff;
            turns.insert(turn);
            sprites.insert(Get(bullettest::Find(m.id), var::sprite_index));
        }
        if (frame == 45) {
            int32_t outside = 0;
            for (double g : gaps)
                if (g != std::round(g) || g < 10 || g > 25) ++outside;
            std::string shown;
            for (double s : sprites) shown += " " + N(s);
            run.harness.Report("motes " + std::string(motes > 5 * kShots ? "many" : std::to_string(motes)) +
                               ", first off " + std::to_string(firstOff) + ", gaps off " + std::to_string(gapOff) +
                               ", gaps outside 10 to 25 " + std::to_string(outside) + ", gaps seen " +
                               (gaps.size() >= 12 ? "many" : std::to_string(gaps.size())) + ", turns off " +
                               std::to_string(turnOff) + ", turns seen " +
                               (turns.size() >= 25 ? "many" : std::to_string(turns.size())) + ", sprites" + shown);
            Sweep(c, {kIce, kIcePart, kSmoke, kMote});
        }
    };
    EXPECT_EQ(run.Run(46),
              "motes many, first off 0, gaps off 0, gaps outside 10 to 25 0, gaps seen many, turns off 0, "
              "turns seen many, sprites 1141 1142 1143 1144\n");
}

// A new mote waits at speed 2 with no drift direction yet, full size, its
// picture one of the four by one draw. It drifts spd x dtr a step along its
// direction; the speed falls by 0.95 a step (to the power dtr) while it is
// above 0.1, and once it is below 0.5 the mote shrinks by 0.9 a step, evenly;
// a step that begins at 0.1 or less still moves it and then ends it. At dtr
// 1 it shrinks from its 28th step, is gone in its 60th, about 38 pixels on,
// at a scale of about 0.034; at dtr 2 from its 14th, gone in its 31st.
// Where a mote was, and its size, as it ended itself.
struct MoteEnd {
    double x = 0, y = 0, scale = 0;
    BuiltinRoutine destroy = nullptr;
};
inline MoteEnd g_moteEnd;
inline void NotedMoteEnd(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (self && self->objectIndex == kMote && argc == 0) {
        g_moteEnd.x = Get(self, var::x);
        g_moteEnd.y = Get(self, var::y);
        g_moteEnd.scale = Get(self, var::image_xscale);
    }
    g_moteEnd.destroy(result, self, other, argc, args);
}

TEST(BulletsIce, AMoteDriftsSlowsShrinksOnceSlowAndIsGoneAtASpeedOfATenth) {
    const double dtrs[] = {1, 2};
    IceRun run;
    double id = -1;
    int32_t shrinkFrom = -1, born = -1;
    bool uneven = false;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) controllerstep::Replace("instance_destroy", NotedMoteEnd, &g_moteEnd.destroy);
        const int32_t k = (frame - 4) / 70, phase = (frame - 4) % 70;
        if (frame < 4 || k >= int32_t(std::size(dtrs))) return;
        if (phase == 0) {
            *run.dtr = dtrs[k];
            framebullet::ForceDraws({framebullet::kChoose});
            g_draws.forced = {1143};
            id = Made(c, kMote, 100, 100, -37);
            framebullet::UnforceDraws();
            CInstance* m = bullettest::Find(id);
            run.harness.Report("dtr " + N(dtrs[k]) + ": " + g_draws.Calls() + " " +
                               framebullet::Fields(m, {&var::pause_started, &var::dir, &var::spd, &var::sprite_index,
                                                        &var::image_xscale, &var::image_yscale, &var::depth}));
            Set(m, var::dir, 30);  // as the shot gives it
            born = frame;
            shrinkFrom = -1;
            uneven = false;
            return;
        }
        if (id < 0) return;
        CInstance* m = bullettest::Find(id);
        const int32_t steps = frame - born;  // the mote's steps so far
        if (!m) {
            const MoteEnd& e = g_moteEnd;
            run.harness.Report("gone in step " + std::to_string(steps) + ", " +
                               N(std::round(std::hypot(e.x - 100, e.y - 100) * 10) / 10) + " pixels on along " +
                               N(std::round(std::atan2(100 - e.y, e.x - 100) * 180 / M_PI)) + ", scale " + R(e.scale) +
                               (uneven ? ", unevenly" : ""));
            id = -1;
            return;
        }
        const double scale = Get(m, var::image_xscale);
        if (Get(m, var::image_yscale) != scale) uneven = true;
        if (shrinkFrom < 0 && scale < 1) {
            shrinkFrom = steps;
            run.harness.Report("shrinks from step " + std::to_string(steps) + " at speed " + R(Get(m, var::spd)));
        }
    };
    EXPECT_EQ(run.Run(4 + 70 * int32_t(std::size(dtrs))),
              "dtr 1: [choose 1141 1142 1143 1144] pause_started=0 dir=0 spd=2 sprite_index=1143 image_xscale=1 "
              "image_yscale=1 depth=-37\n"
              "shrinks from step 28 at speed 0.476\n"
              "gone in step 60, 38.2 pixels on along 30, scale 0.034\n"
              "dtr 2: [choose 1141 1142 1143 1144] pause_started=0 dir=0 spd=2 sprite_index=1143 image_xscale=1 "
              "image_yscale=1 depth=-37\n"
              "shrinks from step 14 at speed 0.476\n"
              "gone in step 31, 39.3 pixels on along 30, scale 0.028\n");
}

// A mote whose step begins at a speed of 0.1, or above it by no more than the
// epsilon, moves and is gone; one above it by more moves and slows on.
TEST(BulletsIce, AMoteEndsAtASpeedOfATenthWithinTheEpsilon) {
    const double speeds[] = {0.1, 0.1000005, 0.09, 0.10002};
    IceRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4)
            for (double spd : speeds) {
                ids.push_back(Made(c, kMote, 100, 100));
                Set(bullettest::Find(ids.back()), var::spd, spd);
            }
        if (frame != 5) return;
        for (size_t k = 0; k < ids.size(); ++k)
            run.harness.Report(
                "speed " + N(speeds[k]) + ": " +
                (bullettest::Find(ids[k])
                     ? "moved " + Moved(Get(bullettest::Find(ids[k]), var::x) - 100) + ", speed " + V(ids[k], var::spd)
                     : std::string("gone")));
        Sweep(c, {kMote});
    };
    EXPECT_EQ(run.Run(6),
              "speed 0.1: gone\nspeed 0.1000005: gone\nspeed 0.09: gone\nspeed 0.10002: moved 0.100, speed " +
                  N(0.10002 * 0.95) + "\n");
}

// ---------------------------------------------------------------------------
// The ice burst

struct BurstCase {
    const char* name;
    std::vector<double> args;
    int32_t text;  // the argument given as the text "1" in place of its number, or -1
    double dir;
    std::string made;  // the made lines
};

// The burst called on `caller` with a case's arguments; its result.
inline double Burst(CInstance* caller, CInstance* c, const BurstCase& bc) {
    std::vector<std::unique_ptr<script::Value>> values;
    std::vector<ScriptValue*> args;
    for (size_t k = 0; k < bc.args.size(); ++k) {
        values.push_back(int32_t(k) == bc.text ? std::make_unique<script::Value>("1")
                                               : std::make_unique<script::Value>(bc.args[k]));
        args.push_back(values.back()->Ptr());
    }
    ScriptValue* none = nullptr;
    script::Value r;
    CallScriptByIndex(caller, c, *r, int(args.size()), game::row::IceSmokeAndParts, args.empty() ? &none : args.data());
    return r.Real();
}

// The burst makes, only when its parts flag is 1 (within the epsilon), four
// splinters at the offset along the caller's direction at the caller's depth
// and, only when its smoke flag is 1 as well, two or three puffs on the
// caller's point at depth -999, each given one of the two ice smoke sprites
// and a speed from 0.1 to 0.3. A missing argument counts as 0, and so does
// one that is no number. It answers 0 and leaves the caller as it was.
TEST(BulletsIce, TheBurstMakesFourSplintersAtTheOffsetAndSmokeOnlyWithBothFlags) {
    const std::string at3 = Splinters("3.000 0.000", "-50.000");
    const std::string at0 = Splinters("0.000 0.000", "-50.000");
    const BurstCase cases[] = {
        {"1, 0, 3", {1, 0, 3}, -1, 0, at3},
        {"1, 0, 3 up the screen", {1, 0, 3}, -1, 90, Splinters("0.000 -3.000", "-50.000")},
        {"1, 0, 5 up and to the left",
         {1, 0, 5},
         -1,
         135,
         Splinters(Moved(5 * std::cos(Rad(135))) + " " + Moved(-5 * std::sin(Rad(135))), "-50.000")},
        {"1, 0, 0", {1, 0, 0}, -1, 45, at0},
        {"1, 0, -3 (behind)", {1, 0, -3}, -1, 0, Splinters("-3.000 0.000", "-50.000")},
        {"1, 1, 3", {1, 1, 3}, -1, 0, at3 + Puffs(3)},
        {"1, 1, 3 with two puffs", {1, 1, 3}, -1, 0, at3 + Puffs(2)},
        {"1.000005, 0.999995, 3", {1.000005, 0.999995, 3}, -1, 0, at3 + Puffs(3)},
        {"1, 2, 3", {1, 2, 3}, -1, 0, at3},
        {"0, 1, 3", {0, 1, 3}, -1, 0, ""},
        {"2, 1, 3", {2, 1, 3}, -1, 0, ""},
        {"0.9999, 0, 3", {0.9999, 0, 3}, -1, 0, ""},
        {"no arguments", {}, -1, 0, ""},
        {"1 alone", {1}, -1, 30, at0},
        {"1, 1 alone", {1, 1}, -1, 30, at0 + Puffs(3)},
        {"a text, 1, 3", {1, 1, 3}, 0, 0, ""},
        {"1, a text, 3", {1, 1, 3}, 1, 0, at3},
        {"1, 1, a text", {1, 1, 3}, 2, 60, at0 + Puffs(3)},
    };
    IceRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        NoteMade(run);
        framebullet::ForceDrawsOf({kIce},
                                   {framebullet::kIrandomRange, framebullet::kRandomRange, framebullet::kChoose});
        CInstance* b = bullettest::Find(Made(c, kIce, 200, 100));
        for (const BurstCase& bc : cases) {
            Set(b, var::bullet_dir, bc.dir);
            Set(b, var::depth, -50);
            const bool twoPuffs = std::string(bc.name).find("two puffs") != std::string::npos;
            g_draws.forced = {twoPuffs ? 2.0 : 3.0, 3094, 0.1, 3093, 0.3, 3094, 0.2};
            g_draws.calls.clear();
            run.harness.Report(std::string(bc.name) + ":");
            const double result = Burst(b, c, bc);
            std::string text = g_draws.Calls();
            for (const framebullet::Creation& m : framebullet::g_creations.made)
                if (m.object == kSmoke) text += " puff " + V(m.id, var::sprite_index) + " " + V(m.id, var::smoke_spd);
            framebullet::g_creations.made.clear();
            run.harness.Report((text.empty() ? "" : text.substr(text[0] == ' ' ? 1 : 0) + "\n") + "result " +
                               N(result) + ", caller " +
                               framebullet::Fields(b, {&var::x, &var::y, &var::depth, &var::bullet_dir}));
        }
        Sweep(c, {kIce, kIcePart, kSmoke});
    };
    std::string expected;
    for (const BurstCase& bc : cases) {
        expected += std::string(bc.name) + ":\n" + bc.made;
        if (bc.made.find("made smoke") != std::string::npos) {
            const bool two = bc.made.find(Puffs(3)) == std::string::npos;
            expected +=
                "[irandom_range 2 3][choose 3093 3094][random_range 0.1 0.3][choose 3093 3094][random_range "
                "0.1 0.3]";
            expected += two ? " puff 3094 0.1 puff 3093 0.3\n"
                            : "[choose 3093 3094][random_range 0.1 0.3] puff 3094 0.1 puff 3093 0.3 puff 3094 0.2\n";
        }
        expected += "result 0, caller x=200 y=100 depth=-50 bullet_dir=" + N(bc.dir) + "\n";
    }
    EXPECT_EQ(run.Run(5), expected);
}

// Unforced, a burst with smoke makes two or three puffs, both counts coming
// up, each with one of the two ice smoke sprites, both coming up, at a speed
// from 0.1 to 0.3, not all alike.
TEST(BulletsIce, UnforcedTheBurstsPuffsAreTwoOrThreeOfBothIceSmokesAtATenthToThreeTenths) {
    IceRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        NoteMade(run, false);
        CInstance* b = bullettest::Find(Made(c, kIce, 200, 100));
        std::set<size_t> counts;
        std::set<double> sprites, speeds;
        int32_t outside = 0;
        for (int32_t k = 0; k < 40; ++k) {
            framebullet::g_creations.made.clear();
            script::Value r;
            script::Script(b, c, r, game::row::IceSmokeAndParts, 1, 1, 3);
            size_t puffs = 0;
            for (const framebullet::Creation& m : framebullet::g_creations.made) {
                if (m.object != kSmoke) continue;
                ++puffs;
                CInstance* s = bullettest::Find(m.id);
                sprites.insert(Get(s, var::sprite_index));
                const double speed = Get(s, var::smoke_spd);
                if (speed < 0.1 || speed > 0.3) ++outside;
                speeds.insert(speed);
            }
            counts.insert(puffs);
            Sweep(c, {kIcePart, kSmoke});
        }
        std::string text = "puff counts";
        for (size_t n : counts) text += " " + std::to_string(n);
        text += ", sprites";
        for (double s : sprites) text += " " + N(s);
        run.harness.Report(text + ", speeds outside " + std::to_string(outside) + ", different " +
                           (speeds.size() > 40 ? "many" : "few"));
        Sweep(c, {kIce});
    };
    EXPECT_EQ(run.Run(5), "puff counts 2 3, sprites 3093 3094, speeds outside 0, different many\n");
}

// ---------------------------------------------------------------------------
// The pause and the frame time

// While the game is paused the shot and its motes keep their places, the
// shot its depth and the motes their speed and size; one made during the
// pause stays hidden where it was made until the pause ends; then they go on.
TEST(BulletsIce, APausedShotAndItsMotesStandStillAndOneMadeInThePauseShowsOnlyAfterIt) {
    IceRun run;
    double flying = -1, late = -1;
    int32_t pauses = 0;
    framebullet::CountPauses(run, kIce, pauses);
    auto mote = []() -> std::string {
        const std::vector<int32_t> motes = gameharness::LiveInstances(kMote);
        if (motes.empty()) return "no mote";
        CInstance* m = InstanceHash::Find(motes.front());
        return "mote " + R(Get(m, var::x)) + " " + R(Get(m, var::y)) + " spd " + R(Get(m, var::spd)) + " parked " +
               V(m, var::pause_started);
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        const bullettest::Gun g = Ice(3, 1000, 270);  // down the screen
        if (frame == 4) {
            flying = bullettest::Fire(p, kIce, 150, 100, g);
            framebullet::ForceDrawsOf({kIce}, {framebullet::kIrandomRange});
            g_draws.forced = {25, 0};  // one mote, straight down
        }
        if (frame >= 7 && frame <= 13)
            run.harness.Report(std::to_string(frame) + ": " + framebullet::Parked(flying) + " | " +
                               framebullet::Parked(late) + " | " + mote() + " | paused " + std::to_string(pauses));
        if (frame == 8) SetGlobal(var::paused, 1);
        if (frame == 9) late = bullettest::Fire(p, kIce, 200, 100, g);
        if (frame == 11) SetGlobal(var::paused, 0);
        if (frame == 13) Sweep(c, {kIce, kMote});
    };
    // The mote is made in the shot's third step, 4 behind it at 106, and
    // drifts from its next step on.
    EXPECT_EQ(run.Run(14),
              "7: 150 106 depth -107 visible 1 parked 0 | none | mote 150 102 spd 2 parked 0 | paused 0\n"
              "8: 150 109 depth -110 visible 1 parked 0 | none | mote 150 104 spd 1.9 parked 0 | paused 0\n"
              "9: 150 109 depth -110 visible 1 parked 1 | none | mote 150 104 spd 1.9 parked 1 | paused 1\n"
              "10: 150 109 depth -110 visible 1 parked 1 | 200 100 depth 0 visible 0 parked 1 | mote 150 104 spd 1.9 "
              "parked 1 | paused 3\n"
              "11: 150 109 depth -110 visible 1 parked 1 | 200 100 depth 0 visible 0 parked 1 | mote 150 104 spd 1.9 "
              "parked 1 | paused 5\n"
              "12: 150 112 depth -113 visible 1 parked 0 | 200 100 depth -104 visible 1 parked 0 | mote 150 105.9 spd "
              "1.805 parked 0 | paused 5\n"
              "13: 150 115 depth -116 visible 1 parked 0 | 200 103 depth -104 visible 1 parked 0 | mote 150 107.705 "
              "spd 1.715 parked 0 | paused 5\n");
}

// A shot flies bullet_speed x dtr a step: at dtr 2 twice as far as at dtr 1,
// and at neither does it move in its first step.
TEST(BulletsIce, AShotFliesItsSpeedTimesDtrAStepFromItsSecondStep) {
    IceRun run;
    EXPECT_EQ(framebullet::FlownAtTwoDtrs(
                  run, {kIce, kMote},
                  [&](CInstance*) { return bullettest::Fire(run.PlayerIn(0), kIce, 100, 100, Ice(3.5, 1000)); },
                  [](double) { return std::string(); }),
              "dtr 1 step 1: moved 0.000\ndtr 1 step 2: moved 3.500\ndtr 1 step 3: moved 7.000\n"
              "dtr 2 step 1: moved 0.000\ndtr 2 step 2: moved 7.000\ndtr 2 step 3: moved 14.000\n");
}

// ---------------------------------------------------------------------------
// A real player's shot

// The ice gun fired by a real player's move state: the shot flies from the
// gun, shedding motes, and freezes and hurts an enemy standing on its line
// 60 pixels out with the gun's damage, knock-back and hit sound, back toward
// its start; it bursts into four ice splinters there and is gone, and the
// enemy is held in its own ice.
TEST(BulletsIce, ARealPlayersIceShotFliesFreezesAndHurtsAnEnemyOnItsLineAndBurstsIntoIce) {
    constexpr int32_t kPress = 5;
    IceRun run;
    Names names;
    double back = 0, enemy = -1;
    framebullet::WatchHitsBack(run, names, back, [](const framebullet::EnemyHit& h) {
        return ", frozen for " + V(h.target, var::freeze_time);
    });
    framebullet::NoteSounds(run, {kHitSound, kWallSound});
    framebullet::Shots shots(run, kIce, game::event::o_bullet_ice_gun_Step_0);
    int32_t parts = 0, motes = 0;
    run.harness.WatchEvent(game::event::o_ice_soft_part_Create_0, [&](CInstance*, CInstance*) { ++parts; });
    run.harness.WatchEvent(game::event::o_bullet_ice_gun_particle_Create_0, [&](CInstance*, CInstance*) { ++motes; });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == kPress) {
            framebullet::ArmStanding(p, kIceGun);
            names.of[p->id] = "the player";
        }
        for (CInstance* b : shots.Aimed()) {
            run.harness.Report("shot aimed " + N(Get(b, var::bullet_dir) - shots.given[b->id]) +
                               " off the gun, range " + V(b, var::bullet_distance) + ", sounds " +
                               V(b, var::bullet_sound) + " " + V(b, var::bullet_environment_sound));
            enemy = framebullet::EnemyAhead(c, b, 60, 5, {-1, 1, -1, 1});
            names.of[int32_t(enemy)] = "the enemy";
            back = Get(b, var::bullet_dir) + 180;
        }
        if (frame == kPress + 40) {
            CInstance* e = bullettest::Find(enemy);
            run.harness.Report("shots left " + std::to_string(gameharness::LiveInstances(kIce).size()) +
                               ", ice parts " + std::to_string(parts) + ", motes " +
                               (motes >= 2 ? "some" : std::to_string(motes)) + ", the enemy " +
                               (Get(e, var::freeze_time) > 0 ? "frozen" : "thawed") + " with " +
                               (bullettest::Find(Get(e, var::ice_base)) ? "its ice block" : "no ice block") +
                               ", lives " + V(e, var::enemy_lives));
            Sweep(c, {kIce, kIcePart, kSmoke, kMote, enemytest::kEnemy});
        }
        framebullet::HoldFire(p, frame == kPress);
    };
    EXPECT_EQ(run.Run(kPress + 41),
              "shot aimed 0 off the gun, range 170, sounds 490 491\n"
              "sound 490\nHitEnemy the enemy damage 1 knock-back 2 0.1 back along the line 0.000 by the player, "
              "frozen for 180\n"
              "shots left 0, ice parts 4, motes some, the enemy frozen with its ice block, lives 4\n");
}

}  // namespace bullets_ice
