// Bullets: the knife arbalest's knife. Its fan on the first step, its ends
// (each mark 5 pixels ahead of it with one or two small puffs, a hit leaving
// nothing), the order of its tests, tournament hits, the pause, the frame
// time, its marks' animation, and a real player's burst.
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

namespace bullets_knife {

namespace var = game::var;
using namespace framebullet::shorthand;

constexpr int32_t kKnife = game::object::o_bullet_knife_arbalest;
constexpr int32_t kKnifeGround = game::object::o_bullet_knife_arbalest_ground;
constexpr int32_t kKnifeWall = game::object::o_bullet_knife_arbalest_wall;
constexpr int32_t kSmokeSmall = framebullet::object::kSmokeSmall;
constexpr double kHitSound = game::sound::snd_knife_arbalest_hit, kWallSound = game::sound::snd_knife_arbalest_wall;
constexpr double kKnifeArbalest = 20;

using gametest::Rad;

// ---------------------------------------------------------------------------
// What the knives make

// From here on every creation of a knife is noted; with `tell`, a made line
// is reported as it happens.
inline void NoteMade(bullettest::BulletRun& run, bool tell = true) {
    framebullet::NoteCreations(
        run, kKnife, {{kKnifeWall, "wall effect"}, {kKnifeGround, "ground effect"}, {kSmokeSmall, "smoke"}}, tell);
}

// What the creator set on the things the knives made, once it is done with
// them; then the list starts again.
inline std::string Left() {
    std::string text;
    for (const framebullet::Creation& m : framebullet::g_creations.made) {
        CInstance* i = bullettest::Find(m.id);
        text += framebullet::g_creations.What(m.object);
        if (!i)
            text += " gone";
        else if (m.object == kSmokeSmall)
            text += " dir " + V(i, var::smoke_dir) + " speed " + V(i, var::smoke_spd);
        else
            text += " speed " + V(i, var::delta_image_speed) + " angle " + V(i, var::image_angle);
        text += "\n";
    }
    framebullet::g_creations.made.clear();
    return text;
}

// The draws of the knives and of their puffs answered from `forced` in turn
// (the engine's own once it is used up), each noted with its bounds; every
// other instance draws as ever.
inline void ForceKnifeDraws() { framebullet::ForceDrawsOf({kKnife, kSmokeSmall}); }
using framebullet::g_draws;

// A knife as its gun fires it, with the gun's damage, knock-back and sounds.
const bullettest::Gun kGun = {.spread = 0.15,  // the gun's, which the fan does not read
                              .count = 3,      // the gun's middle knife, which keeps the aim
                              .number = 2,
                              .knockoff = 3,
                              .knockoffFade = 0.1,
                              .hitpointsStatic = 3,
                              .hitpoints = 3,
                              .sound = kHitSound,
                              .environmentSound = kWallSound};
inline bullettest::Gun Knives(double speed, double range, double dir = 0) {
    return framebullet::Aim(kGun, speed, range, dir);
}

inline std::string Knife(double id) {
    CInstance* b = bullettest::Find(id);
    if (!b) return "gone";
    return "at " + V(b, var::x) + " " + V(b, var::y) + " depth " + V(b, var::depth) + " visible " + V(b, var::visible);
}

// ---------------------------------------------------------------------------
// The Create

// A new knife has the frame's defaults, its fan not yet worked out over the
// fixed 20 degrees, its start where it was made, and is hidden.
TEST(BulletsKnife, ANewKnifeHasTheFrameDefaultsAFanOfTwentyDegreesToComeAndIsHidden) {
    const framebullet::FieldList fields =
        framebullet::FrameDefaults({&var::angle_gap, &var::angle_half, &var::half_dir, &var::spread}, {&var::visible});
    bullettest::BulletRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        CInstance* b = bullettest::Find(framebullet::Made(c, kKnife, 123, 45));
        run.harness.Report(framebullet::Fields(b, fields) + " ");
        framebullet::Sweep(c, {kKnife});
    };
    EXPECT_EQ(run.Run(5),
              "pause_started=0 bullet_id=0 bullet_speed=0 bullet_dir=0 bullet_distance=0 bullet_spread=0 "
              "bullet_count=0 bullet_number=0 player_hit_knockoff=0 player_hit_knockoff_fade=0 bullet_hitpoints=0 "
              "bullet_hitpoints_static=0 bullet_sound=-1 bullet_environment_sound=-1 first_time=1 angle_gap=0 "
              "angle_half=0 half_dir=0 spread=20 distance=0 dist_start_x=123 dist_start_y=45 hit_once=0 visible=0 \n");
}

// ---------------------------------------------------------------------------
// The first step

struct FanCase {
    double count, number;
    double turn, gap, half;  // after the first step: bullet_dir less the aim, angle_gap, angle_half
};

// The first step turns each knife to its place in a 20-degree fan around the
// aim (gap and half-width each rounded, a half to the even neighbour), the
// gun's spread left aside; a lone knife keeps the aim. The knife turns its
// picture with it and shows, where the firing code left it, without moving;
// it flies along its new direction from the next step.
TEST(BulletsKnife, TheFirstStepTurnsEachKnifeToItsPlaceInTheFanAndShowsItWithoutMovingIt) {
    const FanCase cases[] = {
        // alone: the aim
        {1, 1, 0, 0, 0},
        // two
        {2, 1, -10, 20, 10},
        {2, 2, 10, 20, 10},
        // the gun's three
        {3, 1, -10, 10, 10},
        {3, 2, 0, 10, 10},
        {3, 3, 10, 10, 10},
        // four: a gap of 20 / 3 rounded to 7, off centre
        {4, 1, -10, 7, 10},
        {4, 2, -3, 7, 10},
        {4, 3, 4, 7, 10},
        {4, 4, 11, 7, 10},
        // five
        {5, 1, -10, 5, 10},
        {5, 2, -5, 5, 10},
        {5, 3, 0, 5, 10},
        {5, 4, 5, 5, 10},
        {5, 5, 10, 5, 10},
        // nine: a gap of 2.5, to the even 2
        {9, 1, -10, 2, 10},
        {9, 2, -8, 2, 10},
        {9, 9, 6, 2, 10},
    };
    constexpr double kAim = 30, kSpeed = 3;
    bullettest::BulletRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            for (const FanCase& k : cases) {
                bullettest::Gun g = Knives(kSpeed, 1000, kAim);
                g.count = k.count;
                g.number = k.number;
                const double id = bullettest::Fire(p, kKnife, 100, 100, g);
                CInstance* b = bullettest::Find(id);
                // The firing code may move it after its Create: the start follows.
                Set(b, var::x, 120);
                Set(b, var::y, 200);
                ids.push_back(id);
            }
        }
        if (frame >= 4 && frame <= 6) {
            for (double id : ids) {
                CInstance* b = bullettest::Find(id);
                // The move measured along the knife's direction and across it.
                const double dir = Rad(Get(b, var::bullet_dir));
                const double dx = Get(b, var::x) - 120, dy = Get(b, var::y) - 200;
                std::string line = std::to_string(frame - 4) + ": turned " + N(Get(b, var::bullet_dir) - kAim) +
                                   " angle " + V(b, var::image_angle) + " visible " + V(b, var::visible) +
                                   " moved along " + Moved(dx * std::cos(dir) - dy * std::sin(dir)) + " across " +
                                   Moved(dx * std::sin(dir) + dy * std::cos(dir));
                if (frame == 5)
                    line += " gap " + V(b, var::angle_gap) + " half " + V(b, var::angle_half) + " half_dir " +
                            V(b, var::half_dir) + " start " + V(b, var::dist_start_x) + " " + V(b, var::dist_start_y);
                run.harness.Report(line);
            }
            if (frame == 6) framebullet::Sweep(c, {kKnife});
        }
    };
    std::string expected;
    for (size_t k = 0; k < std::size(cases); ++k)
        expected += "0: turned 0 angle 0 visible 0 moved along 0.000 across 0.000\n";
    for (const FanCase& k : cases) {
        const double dir = kAim + k.turn;
        // The lone knife works out no fan: its gap, half and first edge stay 0.
        const double halfDir = k.count == 1 ? 0 : kAim - k.half;
        expected += "1: turned " + N(k.turn) + " angle " + N(dir + 180) +
                    " visible 1 moved along 0.000 across 0.000 gap " + N(k.gap) + " half " + N(k.half) + " half_dir " +
                    N(halfDir) + " start 120 200\n";
    }
    for (const FanCase& k : cases) {
        const double dir = kAim + k.turn;
        expected += "2: turned " + N(k.turn) + " angle " + N(dir + 180) + " visible 1 moved along " + Moved(kSpeed) +
                    " across 0.000\n";
    }
    EXPECT_EQ(run.Run(7), expected);
}

// ---------------------------------------------------------------------------
// What a knife meets, in order, and what it leaves

// A scene the knife flies into from (150, 150), along +x unless it says;
// what the case reports is what the knife made and what the scene shows
// once the knife is done.
using framebullet::Shows;
struct Scene {
    std::string name;
    double dir, speed, range;
    std::vector<double> draws;  // the puffs' count and speeds, in their order
    std::function<void(CInstance* c, framebullet::Names& names, Shows& shows)> build;
    std::string expected;
};

// In each part the knife tests the targets, then the level, then its range,
// and the first that holds ends it. A hit leaves nothing behind; every
// other end leaves its effect 5 pixels ahead of the knife, the wall effect
// (turned as the knife, at its depth or one in front of a boss) or the
// ground effect (its own angle), then one or two small puffs there (back
// along the flight, or onward at the range end), then the environment
// sound.
TEST(BulletsKnife, EachPartTestsTargetsThenWallsThenRangeAndEachStopLeavesItsEffectAndSmokeFiveAhead) {
    namespace object = framebullet::object;
    using framebullet::Names;
    const std::string hitSound = "sound=460 priority=12 loop=0 pitch=-1\n";
    const std::string wallSound = "sound=461 priority=12 loop=0 pitch=-1\n";
    const std::string twoPuffs =
        "[irandom_range 1 2][random_range 0.1 0.3][random_range 0.3 0.6]"
        "[random_range 0.1 0.3][random_range 0.3 0.6]\n";
    const std::string onePuff = "[irandom_range 1 2][random_range 0.1 0.3][random_range 0.3 0.6]\n";
    // The knife meets the wall at x 160 standing at 158 (its box reaches 2
    // ahead of it); its tip is at 163.
    const std::string atTheWall =
        "made wall effect ahead 5.000 0.000 depth -154.000\n"
        "made smoke ahead 5.000 0.000 depth -999.000\n"
        "made smoke ahead 5.000 0.000 depth -999.000\n" +
        wallSound + twoPuffs +
        "knife gone\nwall effect speed 0.4 angle 180\nsmoke dir 180 speed 0.45\n"
        "smoke dir 180 speed 0.55\n";
    const std::string upLeftTip = Moved(5 * std::cos(Rad(135))) + " " + Moved(-5 * std::sin(Rad(135)));
    const std::vector<double> two = {2, 0.2, 0.45, 0.2, 0.55};
    const std::vector<double> one = {1, 0.2, 0.35};
    // An enemy that cannot be hurt now on the line, a wall just past it.
    auto enemyBeforeWall = [](double lives, double invincible) {
        return [lives, invincible](CInstance* c, Names& n, Shows&) {
            n.of[int32_t(framebullet::Enemy(c, 164, 150, lives, invincible))] = "enemy";
            framebullet::Made(c, object::kWall, 160, 142);
        };
    };
    // A hidden door on the line, and whether it is hidden once the knife is done.
    auto door = [](double canUnhide) {
        return [canUnhide](CInstance* c, Names&, Shows& shows) {
            const double id = framebullet::Door(c, 160, 142, canUnhide, 1);
            shows.push_back([id] { return "door hidden " + V(id, var::hidden) + "\n"; });
        };
    };
    std::vector<Scene> scenes = {
        {"a wall", 0, 10, 200, two,
         [](CInstance* c, Names&, Shows&) { framebullet::Made(c, object::kWall, 160, 142); }, atTheWall},
        {"the range end", 0, 10, 15, one, [](CInstance*, Names&, Shows&) {},
         "made ground effect ahead 5.000 0.000 depth -154.000\nmade smoke ahead 5.000 0.000 depth -999.000\n" +
             wallSound + onePuff + "knife gone\nground effect speed 0.3 angle 0\nsmoke dir 0 speed 0.35\n"},
        {"the range end up and to the left", 135, 10, 15, one, [](CInstance*, Names&, Shows&) {},
         // It passes its range in its second step, whose depth is from where
         // the first left it.
         "made ground effect ahead " + upLeftTip + " depth " + Moved(-(150 - 10 * std::sin(Rad(135))) - 4) +
             "\nmade smoke ahead " + upLeftTip + " depth -999.000\n" + wallSound + onePuff +
             "knife gone\nground effect speed 0.3 angle 0\nsmoke dir 135 speed 0.35\n"},
        {"a wall up the screen", 90, 10, 200, one,
         [](CInstance* c, Names&, Shows&) { framebullet::Made(c, object::kWall, 142, 124); },
         "made wall effect ahead 0.000 -5.000 depth -154.000\nmade smoke ahead 0.000 -5.000 depth -999.000\n" +
             wallSound + onePuff + "knife gone\nwall effect speed 0.4 angle 270\nsmoke dir 270 speed 0.35\n"},
        {"an enemy before a wall in one part", 0, 10, 200, two,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(framebullet::Enemy(c, 166, 150, 5, 0))] = "enemy";
             framebullet::Made(c, object::kWall, 160, 142);
         },
         hitSound + "HitEnemy target=enemy damage=3 knockoff=3 fade=0.1 dir=180 alarm=0 by=shooter\nknife gone\n"},
        {"a wall before the range end in one part", 0, 10, 7, two,
         [](CInstance* c, Names&, Shows&) { framebullet::Made(c, object::kWall, 160, 142); }, atTheWall},
        {"a dead enemy before a wall", 0, 10, 200, two, enemyBeforeWall(0, 0), atTheWall},
        {"an invincible enemy before a wall", 0, 10, 200, two, enemyBeforeWall(5, 1), atTheWall},
        {"a knife made inside an enemy", 0, 10, 200, two,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(framebullet::Enemy(c, 150, 150, 5, 0, {-20, 20, -6, 6}))] = "enemy";
         },
         hitSound + "HitEnemy target=enemy damage=3 knockoff=3 fade=0.1 dir=0 alarm=0 by=shooter\nknife gone\n"},
        {"a static enemy", 0, 10, 200, two,
         [](CInstance* c, Names& n, Shows&) { n.of[int32_t(framebullet::StaticEnemy(c, 164, 150, 3, 0))] = "static"; },
         hitSound + "HitStaticEnemy target=static damage=3 splat=1 dir=180 alarm=0 by=shooter\nknife gone\n"},
        {"a boss that can be hurt", 0, 10, 200, two,
         [](CInstance* c, Names& n, Shows&) { n.of[int32_t(framebullet::Boss(c, 160, 142, 3, 1))] = "boss"; },
         "HitBoss target=boss damage=3 by=shooter\n" + hitSound + "knife gone\n"},
        {"a boss that takes no damage", 0, 10, 200, two,
         [](CInstance* c, Names& n, Shows& shows) {
             const double id = framebullet::Boss(c, 160, 142, 3, 0);
             Set(bullettest::Find(id), var::depth, 20);
             n.of[int32_t(id)] = "boss";
             shows.push_back([id] { return "boss lives " + V(id, var::boss_lives) + "\n"; });
         },
         "made wall effect ahead 5.000 0.000 depth 19.000\nmade smoke ahead 5.000 0.000 depth -999.000\n"
         "made smoke ahead 5.000 0.000 depth -999.000\n" +
             wallSound + twoPuffs +
             "knife gone\nwall effect speed 0.4 angle 180\nsmoke dir 180 speed 0.45\nsmoke dir 180 speed 0.55\n"
             "boss lives 3\n"},
        {"a boss out of lives", 0, 10, 200, one,
         [](CInstance* c, Names& n, Shows&) {
             const double id = framebullet::Boss(c, 160, 142, 0, 1);
             Set(bullettest::Find(id), var::depth, -300);
             n.of[int32_t(id)] = "boss";
         },
         "made wall effect ahead 5.000 0.000 depth -301.000\nmade smoke ahead 5.000 0.000 depth -999.000\n" +
             wallSound + onePuff + "knife gone\nwall effect speed 0.4 angle 180\nsmoke dir 180 speed 0.35\n"},
        {"a knife made inside a wall", 0, 10, 200, two,
         [](CInstance* c, Names&, Shows&) { framebullet::Made(c, object::kWall, 144, 142); },
         "made wall effect ahead 5.000 0.000 depth -154.000\nmade smoke ahead 5.000 0.000 depth -999.000\n"
         "made smoke ahead 5.000 0.000 depth -999.000\n" +
             wallSound + twoPuffs +
             "knife gone\nwall effect speed 0.4 angle 180\nsmoke dir 180 speed 0.45\nsmoke dir 180 speed 0.55\n"},
        {"a prop", 0, 10, 200, two,
         [](CInstance* c, Names&, Shows& shows) {
             const double id = framebullet::Made(c, object::kProp, 160, 142);
             // The prop breaks through its own Destroy; what it was told first is noted.
             framebullet::g_props.ends.clear();
             shows.push_back([id, c] {
                 std::string text = std::string("prop ") + (bullettest::Find(id) ? "stands" : "destroyed");
                 for (const framebullet::PropEnd& e : framebullet::g_props.ends)
                     for (double v : {e.dir, e.player})
                         text += " " + (v == Get(c, var::player0_id) ? std::string("the shooter") : N(v));
                 return text + "\n";
             });
         },
         atTheWall + "prop destroyed 0 the shooter\n"},
        {"a hidden door that may show", 0, 10, 200, two, door(1), atTheWall + "door hidden 0\n"},
        {"a hidden door that may not show", 0, 10, 200, two, door(0), atTheWall + "door hidden 1\n"},
    };
    // The statue's ghost: world, with_ghost, ghost_away -> released toward?
    struct StatueCase {
        double world, withGhost, ghostAway;
        std::string shows;
    };
    const StatueCase statues[] = {{1, 1, 0, "statue release 1 first_dir 180\n"},
                                  {1, 1, 1, "statue release 0 first_dir -1\n"},
                                  {1, 0, 0, "statue release 0 first_dir -1\n"},
                                  {2, 1, 0, "statue release 0 first_dir -1\n"}};
    for (const StatueCase& s : statues)
        scenes.push_back(
            {"statue", 0, 10, 200, one,
             [s](CInstance* c, Names&, Shows& shows) {
                 SetGlobal(var::world_number, s.world);
                 const double st = framebullet::Statue(c, 160, 142, s.withGhost, s.ghostAway);
                 shows.push_back([st] {
                     return "statue release " + V(st, var::release_ghost) + " first_dir " + V(st, var::first_dir) +
                            "\n";
                 });
             },
             "made wall effect ahead 5.000 0.000 depth -154.000\nmade smoke ahead 5.000 0.000 depth -999.000\n" +
                 wallSound + onePuff + "knife gone\nwall effect speed 0.4 angle 180\nsmoke dir 180 speed 0.35\n" +
                 s.shows});

    bullettest::BulletRun run;
    run.leaveMenuScene = true;
    framebullet::Stage stage;
    framebullet::WatchHits(run, stage.names, {kHitSound, kWallSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            NoteMade(run);
            framebullet::NotePropEnds();
            ForceKnifeDraws();
        }
        int32_t phase = 0;
        const Scene* scene = framebullet::CaseAt(frame, scenes, phase);
        if (!scene) return;
        if (phase == 0) {
            stage.Start(run, c, *scene);
            g_draws.forced = scene->draws;
            g_draws.calls.clear();
            id = bullettest::Fire(run.PlayerIn(0), kKnife, 150, 150, Knives(scene->speed, scene->range, scene->dir));
        } else if (phase == 1) {
            run.harness.Report("first step: " + Knife(id));
        } else if (phase == 3) {
            std::string text = g_draws.Calls();
            text += (text.empty() ? "" : "\n") + std::string("knife ") + Knife(id) + "\n" + Left();
            for (auto& show : stage.shows) text += show();
            run.harness.Report(text.substr(0, text.size() - 1));
            framebullet::Sweep(
                c, {kKnife, kKnifeWall, kKnifeGround, kSmokeSmall, object::kWall, object::kProp, object::kDoor,
                    object::kStatue, object::kBoss, object::kEnemyStatic, enemytest::kEnemy});
        }
    };
    // Whatever it was made in, a knife's first step only shows it.
    const std::string firstStep = "first step: at 150 150 depth -154 visible 1\n";
    std::string expected;
    for (const Scene& s : scenes) expected += s.name + ":\n" + firstStep + s.expected;
    EXPECT_EQ(run.Run(4 + 4 * int32_t(scenes.size())), expected);
}

// Unforced, a knife's end makes one or two puffs, both counts coming up,
// each at a speed from 0.3 to 0.6 (not all alike) and, at the range end,
// onward along the knife's flight.
TEST(BulletsKnife, AnEndsPuffsAreOneOrTwoAtSpeedsFromThreeToSixTenthsAlongTheFlight) {
    constexpr int32_t kKnives = 24;
    bullettest::BulletRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            NoteMade(run, false);
            for (int32_t k = 0; k < kKnives; ++k) bullettest::Fire(p, kKnife, 150, 150, Knives(4, 1, 15 * k));
        }
        if (frame != 7) return;
        std::map<int32_t, int32_t> puffs;  // knife -> its puffs
        std::set<std::string> speeds;
        int32_t outside = 0, astray = 0, grounds = 0;
        const std::vector<framebullet::Creation>& made = framebullet::g_creations.made;
        for (const framebullet::Creation& m : made) {
            if (m.object == kKnifeGround) ++grounds;
            if (m.object != kSmokeSmall) continue;
            ++puffs[m.by];
            CInstance* s = bullettest::Find(m.id);
            const double speed = Get(s, var::smoke_spd);
            if (speed < 0.3 || speed > 0.6) ++outside;
            if (!script::Eq(Get(s, var::smoke_dir), m.dir)) ++astray;
            speeds.insert(N(speed));
        }
        std::map<int32_t, int32_t> knivesWith;  // puffs -> knives
        for (auto [knife, n] : puffs) ++knivesWith[n];
        std::string line =
            "ground effects " + std::to_string(grounds) + ", knives with puffs " + std::to_string(puffs.size()) + ":";
        for (auto [n, knives] : knivesWith) line += " " + std::to_string(n) + (knives > 1 ? " for some" : " for one");
        run.harness.Report(line + "; speeds outside " + std::to_string(outside) + ", different " +
                           (speeds.size() > made.size() / 4 ? "many" : "few") + ", astray " + std::to_string(astray));
        framebullet::Sweep(c, {kKnife, kKnifeGround, kSmokeSmall});
    };
    EXPECT_EQ(
        run.Run(8),
        "ground effects 24, knives with puffs 24: 1 for some 2 for some; speeds outside 0, different many, astray "
        "0\n");
}

// ---------------------------------------------------------------------------
// Tournament

// In a tournament a knife hurts only a player in the move state who is not
// invincible, and nobody while it still touches its own shooter, with its
// damage as it is (not rounded), leaving nothing; it passes enemies. A knife
// that hurts nobody ends at its range as ever.
TEST(BulletsKnife, ATournamentKnifeHurtsOnlyAMovingVulnerableOtherPlayerWithItsDamageAsItIs) {
    // Every knife is fired with damage 2.5.
    const std::vector<framebullet::DuelCase> cases = framebullet::DuelCases(
        {
            {"a player moving", 158, 150, 289, 0, 2.5, false, false, false, 2.5},
            {"a player above the line", 158, 146, 289, 0, 2.5, false, false, false, 2.5},
        },
        false);
    bullettest::BulletRun run;
    const framebullet::Duel duel(run);
    framebullet::Names names;
    framebullet::WatchHits(run, names, {kHitSound, kWallSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            NoteMade(run);
            ForceKnifeDraws();
        }
        duel.Play(
            frame, c, names, cases,
            [&](const framebullet::DuelCase&) {
                g_draws.forced = {1, 0.2, 0.35};
                bullettest::Gun g = Knives(10, 9);
                g.hitpoints = 2.5;
                id = bullettest::Fire(duel.Shooter(), kKnife, 150, 150, g);
            },
            [&] { return "knife " + Knife(id) + "\n" + Left() + "-"; }, {kKnife, kKnifeWall, kKnifeGround});
    };
    EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))),
              framebullet::DuelText(cases, "sound=460 priority=12 loop=0 pitch=-1\n", 3, "knife gone\n-\n",
                                     // Past its range of 9 at 160, its tip at 165.
                                     "made ground effect ahead 5.000 0.000 depth -154.000\nmade smoke ahead 5.000 "
                                     "0.000 depth -999.000\nsound=461 priority=12 loop=0 pitch=-1\nknife gone\n"
                                     "ground effect speed 0.3 angle 0\nsmoke dir 0 speed 0.35\n-\n"));
}

// ---------------------------------------------------------------------------
// The pause and the frame time

// A knife stands still while the game is paused and moves a whole step on
// the first step after; one made during the pause stays hidden where it was
// made until the pause ends, and shows there, unmoved, on its first step
// after it.
TEST(BulletsKnife, APausedKnifeStandsStillAndOneMadeInThePauseShowsOnlyAfterIt) {
    bullettest::BulletRun run;
    EXPECT_EQ(framebullet::PausedOnce(run, kKnife,
                                       [&](double x, double y) {
                                           return bullettest::Fire(run.PlayerIn(0), kKnife, x, y,
                                                                   Knives(2, 1000, 270));  // down the screen
                                       }),
              framebullet::PausedOnceText([](double y) { return -y - 4; }, 0));
}

// A knife flies bullet_speed x dtr a step: at dtr 2 twice as far as at
// dtr 1, and at neither does it move in its first step.
TEST(BulletsKnife, AKnifeFliesItsSpeedTimesDtrAStepFromItsSecondStep) {
    framebullet::BulletRun<game::event::o_bullet_knife_arbalest_Step_0> run;
    EXPECT_EQ(framebullet::FlownAtTwoDtrs(
                  run, {kKnife},
                  [&](CInstance*) { return bullettest::Fire(run.PlayerIn(0), kKnife, 100, 100, Knives(4, 1000)); },
                  [](double) { return std::string(); }),
              "dtr 1 step 1: moved 0.000\ndtr 1 step 2: moved 4.000\ndtr 1 step 3: moved 8.000\n"
              "dtr 2 step 1: moved 0.000\ndtr 2 step 2: moved 8.000\ndtr 2 step 3: moved 16.000\n");
}

// ---------------------------------------------------------------------------
// The marks

// A mark plays its animation once at the speed the knife gave it (the wall
// effect's four frames at 0.4 a step, the ground effect's at 0.3) and is
// gone; a pause holds it.
TEST(BulletsKnife, AMarkPlaysItsAnimationOnceAtItsSpeedAndAPauseHoldsIt) {
    bullettest::BulletRun run;
    framebullet::EffectRounds rounds;
    EXPECT_EQ(
        rounds.Play(
            run,
            framebullet::EffectRounds::AtAWallAndPastTheRange(kKnife, [](double range) { return Knives(10, range); }),
            {framebullet::object::kWall}, {{kKnifeWall, "wall"}, {kKnifeGround, "ground"}}, " effect made before "),
        "wall effect made before 6 lived 10 steps\n"
        "ground effect made before 6 lived 14 steps\n"
        "wall effect made before 42 lived 20 steps\n"
        "ground effect made before 42 lived 24 steps\n");
}

// ---------------------------------------------------------------------------
// A real player's burst

// The knife arbalest fired by a real player's move state: one press starts
// its burst of three knives, each turned on its first step to its place in
// the fan; the first hurts an enemy standing on its line 70 pixels out with
// the gun's damage and knock-back, back toward its start, and the other two
// end on the ground at their range.
TEST(BulletsKnife, ARealPlayersBurstOfThreeKnivesFansOutAndTheFirstHurtsAnEnemyOnItsLine) {
    constexpr int32_t kPress = 5;
    bullettest::BulletRun run;
    framebullet::Names names;
    double back = 0;
    framebullet::WatchHitsBack(run, names, back);
    framebullet::NoteSounds(run, {kHitSound, kWallSound});
    // Each knife's direction as the firing code gave it.
    framebullet::Shots shots(run, kKnife, game::event::o_bullet_knife_arbalest_Step_0);
    int32_t grounded = 0, walled = 0;
    run.harness.WatchEvent(game::event::o_bullet_knife_arbalest_ground_Create_0,
                           [&](CInstance*, CInstance*) { ++grounded; });
    run.harness.WatchEvent(game::event::o_bullet_knife_arbalest_wall_Create_0,
                           [&](CInstance*, CInstance*) { ++walled; });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == kPress) {
            framebullet::ArmStanding(p, kKnifeArbalest);
            names.of[p->id] = "the player";
        }
        for (CInstance* b : shots.Aimed()) {
            const double number = Get(b, var::bullet_number);
            run.harness.Report("knife " + N(number) + " of " + V(b, var::bullet_count) + " turned " +
                               N(Get(b, var::bullet_dir) - shots.given[b->id]) + ", range " +
                               V(b, var::bullet_distance));
            if (script::Eq(number, 1)) {
                framebullet::EnemyOnItsLine(c, b, names, back, 70, 5);
            }
        }
        if (frame == kPress + 90)
            run.harness.Report("ground effects " + std::to_string(grounded) + ", wall effects " +
                               std::to_string(walled) + ", knives left " +
                               std::to_string(gameharness::LiveInstances(kKnife).size()));
        framebullet::HoldFire(p, frame == kPress);
    };
    EXPECT_EQ(run.Run(kPress + 91),
              "knife 1 of 3 turned -10, range 200\n"
              "knife 2 of 3 turned 0, range 200\n"  // 9 steps after the first, which is still on its way
              "sound 460\nHitEnemy the enemy damage 3 knock-back 3 0.1 back along the line 0.000 by the player\n"
              "knife 3 of 3 turned 10, range 200\n"
              "sound 461\nsound 461\n"
              "ground effects 2, wall effects 0, knives left 0\n");
}

}  // namespace bullets_knife
