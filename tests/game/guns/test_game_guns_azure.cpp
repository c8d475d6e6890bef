// Bullets: the azure's shot. Its Create, a first step that turns it within its
// spread and keeps its damage as fired, the fall-off past each rounded quarter
// of its range (a share of that damage, a sprite and a flash each), what a
// part meets and in which order, its effects 4 pixels ahead (the wall's turned
// 45 degrees, a boss's at its own depth), range ties, tournament hits, the
// pause, the frame time, its effects' animation, and a real player's shot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_azure {

using framebullet::Flown;
using namespace framebullet::shorthand;

constexpr int32_t kAzure = game::object::o_bullet_azure;
constexpr int32_t kGround = game::object::o_bullet_azure_ground;
constexpr int32_t kReduce = game::object::o_bullet_azure_reduce;
constexpr int32_t kWall = game::object::o_bullet_azure_wall;
constexpr double kHitSound = game::sound::snd_azure_hit, kWallSound = game::sound::snd_azure_wall;
constexpr double kAzureGun = 17;

using AzureRun = framebullet::BulletRun<game::event::o_bullet_azure_Step_0>;

// The wall and ground effects alive now, each with its place, depth,
// animation speed and angle.
inline std::string Effects() { return framebullet::Effects({{kWall, "wall effect"}, {kGround, "ground effect"}}); }
// The reduce flashes alive now, likewise.
inline std::string Flashes() { return framebullet::Effects({{kReduce, "flash"}}, " no flash"); }
// The fall-off's state of a shot.
inline std::string Band(double id) {
    CInstance* b = bullettest::Find(id);
    if (!b) return "gone";
    return "stage " + V(b, var::stage) + " damage " + V(b, var::bullet_hitpoints) + " of " +
           V(b, var::start_hitpoints) + " sprite " + V(b, var::sprite_index);
}
// The gun values the scenes fire with: damage and knock-back that show in
// every hit.
inline bullettest::Gun Azure(double speed, double range, double dir = 0, double hitpoints = 9) {
    return {.speed = speed,
            .dir = dir,
            .distance = range,
            .knockoff = 1.8,
            .knockoffFade = 0.1,
            .hitpoints = hitpoints,
            .sound = kHitSound,
            .environmentSound = kWallSound};
}
const std::string kHit = "sound=478 priority=12 loop=0 pitch=-1\n";
const std::string kEnv = "sound=479 priority=12 loop=0 pitch=-1\n";
// The draws of the azure's shots answered from the forced list in turn.
inline void ForceAzureDraws() { framebullet::ForceDrawsOf({kAzure}, {framebullet::kIrandom, framebullet::kChoose}); }

// ---------------------------------------------------------------------------
// The Create

// A new shot holds every frame default, its start where it was made, nothing
// flown and no hit, is hidden, at stage 0, and keeps as its damage as fired
// the damage it has then: none yet, the gun's comes after.
TEST(BulletsAzure, TheCreateSetsEveryFrameDefaultHidesTheShotAndStartsItsFallOffAtStageZero) {
    const framebullet::FieldList fields =
        framebullet::FrameDefaults({}, {&var::visible, &var::stage, &var::start_hitpoints});
    AzureRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        framebullet::MadeAtTwoPlaces(run, c, kAzure, [&](CInstance* b) {
            return framebullet::Fields(b, fields) + " delta_alarm[11]=" + V(b, var::delta_alarm, 11);
        });
    };
    EXPECT_EQ(run.Run(5), framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                  return framebullet::kShotDefaultsMade + " distance=0 dist_start_x=" + x + " dist_start_y=" + y +
                         " hit_once=0 visible=0 stage=0 start_hitpoints=0 delta_alarm[11]=0";
              }));
}

// ---------------------------------------------------------------------------
// The first step

struct TurnCase {
    double dir, spread, most, side;
};

// The first step takes the start again where the firing code left the shot,
// turns it by irandom(bullet_spread) times choose(1, -1) (drawn in that
// order), unwrapped, turns its picture to the new direction and half a turn,
// shows it and keeps the damage it was fired with; it moves nothing. From its
// second step on it flies along the new direction.
TEST(BulletsAzure, TheFirstStepTurnsTheShotWithinItsSpreadShowsItAndKeepsItsDamageAsFired) {
    const TurnCase cases[] = {{30, 3, 2, 1}, {30, 3, 3, -1}, {30, 3, 0, -1}, {0, 10, 7, -1}, {358, 3, 3, 1}};
    AzureRun run;
    // The firing code may move a shot after its Create: the start follows.
    framebullet::FirstSteps steps;
    steps.before = [](int32_t frame) { return frame == 5 ? "draws " + framebullet::g_draws.Calls() : ""; };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) ForceAzureDraws();
        steps.Step(
            run, frame, c, std::size(cases), {kAzure},
            [&](CInstance* p, size_t k) {
                framebullet::g_draws.forced.push_back(cases[k].most);
                framebullet::g_draws.forced.push_back(cases[k].side);
                bullettest::Gun g = Azure(3, 1000, cases[k].dir, 7.5);
                g.spread = cases[k].spread;
                return bullettest::Fire(p, kAzure, 100, 100, g);
            },
            [](CInstance* b) {
                return "dir " + V(b, var::bullet_dir) + " angle " + V(b, var::image_angle) + " visible " +
                       V(b, var::visible) + " start_hitpoints " + V(b, var::start_hitpoints) + " start " +
                       V(b, var::dist_start_x) + " " + V(b, var::dist_start_y) + " moved " +
                       framebullet::MovedFrom(b, 120, 200) + " depth " + V(b, var::depth);
            });
    };
    std::string expected = "draws ";
    for (const TurnCase& k : cases) expected += "[irandom " + N(k.spread) + "][choose 1 -1]";
    expected += "\n";
    for (int step : {1, 2})
        for (const TurnCase& k : cases) {
            const double dir = k.dir + k.most * k.side;
            expected += std::to_string(step) + ": dir " + N(dir) + " angle " + N(dir + 180) +
                        " visible 1 start_hitpoints 7.5 start 120 200 moved " + framebullet::MovedAlong(dir, 3, step) +
                        " depth -204\n";
        }
    EXPECT_EQ(run.Run(7), expected);
}

// Unforced, the engine's draws turn every shot a whole number of degrees up
// to its spread (3) to either side, each of the seven turns coming up among
// shots fired alike.
TEST(BulletsAzure, UnforcedTurnsAreWholeDegreesWithinTheSpreadAndShotsFiredAlikeSpreadApart) {
    AzureRun run;
    EXPECT_EQ(framebullet::TurnsOfMany(
                  run, 200, {kAzure},
                  [](CInstance* p) {
                      bullettest::Gun g = Azure(3, 1000, 30);
                      g.spread = 3;
                      return bullettest::Fire(p, kAzure, 100, 100, g);
                  },
                  30, 3),
              "outside 0, fractional 0, angle off 0, turns seen -3 -2 -1 0 1 2 3\n");
}

// A shot made inside an enemy, a static enemy, a boss, a wall or a prop meets
// nothing in its first step and does not turn out of the wall; it meets them
// in its second, where it stands (speed 0: one part of 0).
TEST(BulletsAzure, AShotMadeInsideATargetOrAWallMeetsNothingOnItsFirstStepAndMeetsItOnTheSecond) {
    const std::string walled = kEnv + "shot gone; wall effect at 154 150 depth -154 speed 0.3 angle 225\n";
    const std::vector<framebullet::Scene> cases = {
        {"an enemy in a wall", framebullet::InEnemyInAWall,
         kHit +
             "HitEnemy target=enemy damage=9 knockoff=1.8 fade=0.1 dir=0 alarm=0 by=shooter\nshot gone; no effect\n"},
        {"a static enemy", framebullet::InStaticEnemy,
         kHit + "HitStaticEnemy target=static damage=9 splat=1 dir=0 alarm=0 by=shooter\nshot gone; no effect\n"},
        {"a boss", framebullet::InBoss(30),
         "HitBoss target=boss damage=9 by=shooter\n" + kHit + "shot gone; no effect\n"},
        {"a wall", framebullet::InWall, walled},
        {"a prop", framebullet::InProp, walled + "prop gone, toward 0\n"},
    };
    AzureRun run;
    framebullet::SceneTable<framebullet::Scene> table{run, cases, {kAzure, kWall, kGround}, 3, NAN};
    framebullet::WatchHits(run, table.stage.names, {kHitSound, kWallSound});
    table.first = [](double id) {
        return "first step: shot " + Flown(id) + " dir " + V(id, var::bullet_dir) + ";" + Effects();
    };
    table.flying = nullptr;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceAzureDraws();
            framebullet::NotePropEnds();
        }
        table.Step(
            frame, c,
            [&](const framebullet::Scene&) {
                framebullet::g_props.ends.clear();
                return bullettest::Fire(run.PlayerIn(0), kAzure, 150, 150, Azure(0, 200));
            },
            [](double id) {
                std::string text = "shot " + Flown(id) + ";" + Effects();
                for (const framebullet::PropEnd& e : framebullet::g_props.ends)
                    text += "\nprop gone, toward " + N(e.dir);
                return text;
            });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected([](const framebullet::Scene&) {
        return "first step: shot at 150 150 distance 0 dir 0; no effect\n";
    }));
}

// ---------------------------------------------------------------------------
// The fall-off

// Fired with 9 at range 150 along +x, 4 pixels a step (parts 2, 2, 0), the
// shot passes the marks 38, 75 and 112 (37.5, 75 and 112.5 rounded, halves
// to the even neighbour) in the first parts beyond them, at 40, 76 and 114:
// each time its stage grows by one, its damage becomes 6, 3 and then 1.5 (a
// third of the fired twice, a third, a sixth), its sprite 1170, 1171 and
// 1172, and it leaves one flash where it is, at its depth, turned as it is,
// playing at 0.3. It ends in the first part beyond 150, at 152, with the
// ground effect 4 pixels ahead.
TEST(BulletsAzure, AtRange150TheShotWeakensAt38_75And112WithASpriteAndAFlashEachAndEndsPast150) {
    AzureRun run;
    double id = -1, lastStage = 0;
    run.harness.WatchEvent(game::event::o_bullet_azure_reduce_Create_0, [&](CInstance* f, CInstance*) {
        run.harness.Report("flash made at " + R(Get(f, var::x) - 100) + " from the start, the shot at distance " +
                           R(Get(bullettest::Find(id), var::distance)) + ": " + Band(id));
    });
    run.harness.WatchEvent(game::event::o_bullet_azure_ground_Create_0, [&](CInstance*, CInstance*) {
        run.harness.Report("ground effect made, the shot at distance " + R(Get(bullettest::Find(id), var::distance)) +
                           ": " + Band(id));
    });
    framebullet::WatchSounds(run, {kHitSound, kWallSound});
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (frame == 4) {
            ForceAzureDraws();
            id = bullettest::Fire(run.PlayerIn(0), kAzure, 100, 100, Azure(4, 150));
        }
        CInstance* b = bullettest::Find(id);
        if (frame == 5) run.harness.Report("aimed: " + Band(id));
        // The stage only grows.
        if (b && Get(b, var::stage) < lastStage) run.harness.Report("stage fell at " + V(b, var::distance));
        if (b) lastStage = Get(b, var::stage);
        if (frame == 50) run.harness.Report("shot " + Flown(id) + ";" + Effects() + ";" + Flashes());
    };
    EXPECT_EQ(run.Run(51),
              "aimed: stage 0 damage 9 of 9 sprite 4533\n"
              "flash made at 40 from the start, the shot at distance 40: stage 1 damage 6 of 9 sprite 1170\n"
              "flash made at 76 from the start, the shot at distance 76: stage 2 damage 3 of 9 sprite 1171\n"
              "flash made at 114 from the start, the shot at distance 114: stage 3 damage 1.5 of 9 sprite 1172\n"
              "ground effect made, the shot at distance 152: stage 3 damage 1.5 of 9 sprite 1172\n" +
                  kEnv + "shot gone; ground effect at 256 100 depth -104 speed 0.3 angle 0; no flash\n");
}

struct MarkCase {
    double d;  // the shot's distance from its start
    const char* shows;
};

// A distance exactly on a mark belongs to the band nearer the start, as does
// one past it by no more than the epsilon; a distance of exactly the range
// is in the last band and does not end the shot, one beyond it does. The
// band comes from the distance: a shot set straight into a far band takes
// that band's damage and sprite with one flash.
TEST(BulletsAzure, AMarkOrTheRangeReachedExactlyKeepsTheBandNearerTheStartAndTheBandComesFromTheDistance) {
    const MarkCase cases[] = {
        {38, "stage 0 damage 9 of 9 sprite 4533, 0 flashes"},
        {38.000005, "stage 0 damage 9 of 9 sprite 4533, 0 flashes"},
        {38.0001, "stage 1 damage 6 of 9 sprite 1170, 1 flash"},
        {75, "stage 1 damage 6 of 9 sprite 1170, 1 flash"},
        {75.5, "stage 2 damage 3 of 9 sprite 1171, 1 flash"},
        {112, "stage 2 damage 3 of 9 sprite 1171, 1 flash"},
        {112.5, "stage 3 damage 1.5 of 9 sprite 1172, 1 flash"},
        {150, "stage 3 damage 1.5 of 9 sprite 1172, 1 flash"},
        {150.000005, "stage 3 damage 1.5 of 9 sprite 1172, 1 flash"},
        {150.5, "gone, 0 flashes"},
    };
    AzureRun run;
    std::vector<double> ids;
    std::vector<int32_t> flashes(std::size(cases), 0);
    run.harness.WatchEvent(game::event::o_bullet_azure_reduce_Create_0, [&](CInstance* f, CInstance*) {
        // Each case's shot flies on a line of its own.
        ++flashes[size_t(std::lround((Get(f, var::y) - 10) / 10))];
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceAzureDraws();
            for (size_t k = 0; k < std::size(cases); ++k)
                ids.push_back(bullettest::Fire(run.PlayerIn(0), kAzure, 20, 10 + 10 * double(k), Azure(0, 150)));
        }
        if (frame == 5)
            for (size_t k = 0; k < std::size(cases); ++k) Set(bullettest::Find(ids[k]), var::x, 20 + cases[k].d);
        if (frame == 7) {
            for (size_t k = 0; k < std::size(cases); ++k)
                run.harness.Report("at " + N(cases[k].d) + ": " + Band(ids[k]) + ", " + std::to_string(flashes[k]) +
                                   (flashes[k] == 1 ? " flash" : " flashes"));
            Sweep(c, {kAzure, kGround, kReduce});
        }
    };
    std::string expected;
    for (const MarkCase& k : cases) expected += "at " + N(k.d) + ": " + k.shows + "\n";
    EXPECT_EQ(run.Run(8), expected);
}

struct SkipCase {
    double range;
    const char* shows;
};

// Marks less than 2 pixels apart can be passed in one part: with range 4
// (marks 1, 2, 3) the part that reaches 4 skips band 2, its damage, sprite
// and flash; with range 5 (marks 1, 2 from 2.5, 4 from 3.75) the same parts
// meet bands 1 and 2 in turn, and the range end at 6 comes before band 3.
TEST(BulletsAzure, APartPastTwoMarksSkipsTheBandBetweenThem) {
    const SkipCase cases[] = {
        {4, "stage 1 damage 6 sprite 1170 at 2; stage 3 damage 1.5 sprite 1172 at 4; ended at 6"},
        {5, "stage 1 damage 6 sprite 1170 at 2; stage 2 damage 3 sprite 1171 at 4; ended at 6"},
    };
    AzureRun run;
    double id = -1;
    std::string text;
    run.harness.WatchEvent(game::event::o_bullet_azure_reduce_Create_0, [&](CInstance*, CInstance*) {
        CInstance* b = bullettest::Find(id);
        text += "stage " + V(b, var::stage) + " damage " + V(b, var::bullet_hitpoints) + " sprite " +
                V(b, var::sprite_index) + " at " + V(b, var::distance) + "; ";
    });
    run.harness.WatchEvent(game::event::o_bullet_azure_ground_Create_0,
                           [&](CInstance*, CInstance*) { text += "ended at " + V(id, var::distance); });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) ForceAzureDraws();
        int32_t phase = 0;
        const SkipCase* k = framebullet::CaseAt(frame, cases, phase);
        if (!k) return;
        if (phase == 0) {
            text.clear();
            id = bullettest::Fire(run.PlayerIn(0), kAzure, 100, 100, Azure(4, k->range));
        } else if (phase == 3) {
            run.harness.Report("range " + N(k->range) + ": " + text);
            Sweep(c, {kAzure, kGround, kReduce});
        }
    };
    std::string expected;
    for (const SkipCase& k : cases) expected += "range " + N(k.range) + ": " + k.shows + "\n";
    EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))), expected);
}

struct HitCase {
    const char* name;
    int32_t kind;      // 0 an enemy, 1 a static enemy, 2 a boss
    double edge;       // where the target's box begins, from the start
    const char* hurt;  // the hit line's target and damage
    int32_t flashes;   // made before the hit
};

// A target takes the damage of the band the shot is in: one met in the part
// that passes a mark takes the damage of the band before it, and that part
// makes no flash (the fall-off comes after the part's target test).
TEST(BulletsAzure, ATargetTakesTheBandsDamageAndOneMetInThePartPastAMarkTakesTheBandBefore) {
    const HitCase cases[] = {
        {"an enemy met in the part that passes 38", 0, 42, "HitEnemy target=enemy damage=9", 0},
        {"an enemy in band 1", 0, 60, "HitEnemy target=enemy damage=6", 1},
        {"an enemy in band 2", 0, 100, "HitEnemy target=enemy damage=3", 2},
        {"an enemy in band 3", 0, 130, "HitEnemy target=enemy damage=1.5", 3},
        {"a static enemy in band 3", 1, 130, "HitStaticEnemy target=target damage=1.5", 3},
        {"a boss in band 3", 2, 130, "HitBoss target=boss damage=1.5", 3},
    };
    AzureRun run;
    Names names;
    std::string hits;
    int32_t flashes = 0;
    auto arg = [](int n, ScriptValue** a, int k) { return k < n ? ScriptValue_ToReal(*a[k]) : NAN; };
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance*, int n, ScriptValue** a) {
        hits += "HitEnemy target=" + names(arg(n, a, 0)) + " damage=" + N(arg(n, a, 1));
    });
    run.harness.WatchScript(game::row::HitStaticEnemy, [&](CInstance*, CInstance*, int n, ScriptValue** a) {
        hits += "HitStaticEnemy target=" + names(arg(n, a, 0)) + " damage=" + N(arg(n, a, 1));
    });
    run.harness.WatchScript(game::row::HitBoss, [&](CInstance*, CInstance*, int n, ScriptValue** a) {
        hits += "HitBoss target=" + names(arg(n, a, 0)) + " damage=" + N(arg(n, a, 1));
    });
    run.harness.WatchEvent(game::event::o_bullet_azure_reduce_Create_0, [&](CInstance*, CInstance*) { ++flashes; });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) ForceAzureDraws();
        int32_t phase = 0;
        const HitCase* k = framebullet::CaseAt(frame, cases, phase, 40);
        if (!k) return;
        if (phase == 0) {
            hits.clear();
            flashes = 0;
            names.of.clear();
            // The box reaches from `edge` on; its middle 8 further.
            const double x = 100 + k->edge + 8;
            if (k->kind == 0) names.of[int32_t(framebullet::Enemy(c, x, 100, 50, 0, {-8, 8, -6, 6}))] = "enemy";
            if (k->kind == 1) names.of[int32_t(framebullet::StaticEnemy(c, x, 100, 50, 0, {-8, 8, -6, 6}))] = "target";
            if (k->kind == 2) names.of[int32_t(framebullet::Boss(c, x - 8, 92, 50, 1))] = "boss";
            bullettest::Fire(run.PlayerIn(0), kAzure, 100, 100, Azure(4, 150));
        } else if (phase == 39) {
            run.harness.Report(std::string(k->name) + ": " + hits + ", " + std::to_string(flashes) + " flashes before");
            Sweep(c, {kAzure, kGround, kReduce, kWall, object::kEnemyStatic, object::kBoss, enemytest::kEnemy});
        }
    };
    std::string expected;
    for (const HitCase& k : cases)
        expected += std::string(k.name) + ": " + k.hurt + ", " + std::to_string(k.flashes) + " flashes before\n";
    EXPECT_EQ(run.Run(4 + 40 * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// What a part meets, in order

// A scene the shot flies into from (150, 150); what the case reports is what
// its instances show once the shot is done. Flying up, the shot's mask
// stands upright and reaches the lower edge of a block above from y 148.
struct Scene {
    std::string name;
    double speed, range, dir;
    framebullet::Build build;
    std::string expected;
};

// Each part runs the target test (enemy, static enemy, boss, each only its
// nearest), then the wall test, then the range end, then the fall-off; the
// first that holds ends the shot with its hit, or its effect 4 pixels ahead
// at the shot's depth and the environment sound: a wall effect turned to
// the shot's angle + 45 at a wall and at a boss that takes no damage (not in
// front of the boss), a ground effect past the range, strictly beyond it,
// keeping its own angle.
TEST(BulletsAzure, EachPartTestsTargetsThenWallsThenTheRangeAndEachStopLeavesItsEffectFourAhead) {
    const std::string wallAt152 = "shot gone; wall effect at 156 150 depth -154 speed 0.3 angle 225; no flash\n";
    const std::string flashes2and4 =
        " flash at 152 150 depth -154 speed 0.3 angle 180 flash at 154 150 depth -154 "
        "speed 0.3 angle 180\n";
    const std::string groundAt156 = "after one step at 154 150 distance 4\n" + kEnv +
                                    "shot gone; ground effect at 160 150 depth -154 speed 0.3 angle 0;" + flashes2and4;
    // From the enemy at (156, 153) back to the start (150, 150).
    const double back = std::atan2(3.0, -6.0) * 180 / M_PI;
    using namespace framebullet;
    std::vector<Scene> scenes = {
        {"an enemy and a wall in one part", 10, 200, 0, EnemyAndWall(152),
         kHit + "HitEnemy target=enemy damage=9 knockoff=1.8 fade=0.1 dir=" + N(back) +
             " alarm=0 by=shooter\nshot gone; no effect; no flash\n"},
        {"an enemy and a static enemy in one part", 10, 200, 0, EnemyAndStatic(152),
         kHit + "HitEnemy target=enemy damage=9 knockoff=1.8 fade=0.1 dir=180 alarm=0 by=shooter\n"
                "shot gone; no effect; no flash\n"},
        {"a static enemy, a boss and a wall in one part", 10, 200, 0, StaticBossAndWall(152, 156, 152, 30),
         kHit + "HitStaticEnemy target=static damage=9 splat=1 dir=180 alarm=0 by=shooter\n"
                "shot gone; no effect; no flash\n"},
        {"a boss that can be hurt and a wall", 10, 200, 0, BossOf(152, 30, 1, NAN, 152),
         "HitBoss target=boss damage=9 by=shooter\n" + kHit + "shot gone; no effect; no flash\nboss_lives 21\n"},
        {"a boss that cannot be hurt now", 10, 200, 0, BossOf(152, 30, 0, 37), kEnv + wallAt152 + "boss_lives 30\n"},
        {"a boss out of lives", 10, 200, 0, BossOf(152, 0, 1, -20, NAN, true), kEnv + wallAt152},
        {"a boss that cannot be hurt, flying up", 10, 200, 90,
         [](CInstance* c, Names& n, Shows&) { n.of[int32_t(Boss(c, 142, 130, 3, 0))] = "boss"; },
         kEnv + "shot gone; wall effect at 150 144 depth -154 speed 0.3 angle 315; no flash\n"},
        {"a wall past the range", 10, 1, 0, WallAt(152), kEnv + wallAt152},
        {"the range reached exactly", 4, 4, 0, Nothing, groundAt156},
        {"the range passed by less than the epsilon", 4, 3.999995, 0, Nothing, groundAt156},
        {"the range passed by more than the epsilon", 4, 3.9999, 0, Nothing,
         kEnv + "shot gone; ground effect at 158 150 depth -154 speed 0.3 angle 0; flash at 152 150 depth -154 "
                "speed 0.3 angle 180\n"},
        {"the range end flying up", 4, 3, 90, Nothing,
         kEnv + "shot gone; ground effect at 150 142 depth -154 speed 0.3 angle 0; flash at 150 148 depth -154 "
                "speed 0.3 angle 270\n"},
        {"a dead enemy before a wall", 10, 200, 0, EnemyBeforeWall(152, 152, 0, 0), kEnv + wallAt152},
        {"an invincible enemy before a wall", 10, 200, 0, EnemyBeforeWall(152, 152, 5, 1), kEnv + wallAt152},
        {"the nearest enemy off the line, a farther one on it", 4, 5, 0, NearestOffTheLine,
         "after one step at 154 150 distance 4\n" + kEnv +
             "shot gone; ground effect at 160 150 depth -154 speed 0.3 angle 0; flash at 152 150 depth -154 speed "
             "0.3 angle 180 flash at 154 150 depth -154 speed 0.3 angle 180\n"},
        {"a prop, flying up", 10, 200, 90, PropAt(142, 130),
         kEnv + "shot gone; wall effect at 150 144 depth -154 speed 0.3 angle 315; no flash\nprop gone, destroyed "
                "toward 90 for shooter\n"},
        {"a hidden door that may show", 10, 200, 0, HiddenDoor(152, 142, 1), kEnv + wallAt152 + "door hidden 0\n"},
        {"a hidden door that may not show", 10, 200, 0, HiddenDoor(152, 142, 0), kEnv + wallAt152 + "door hidden 1\n"},
    };
    for (const StatueCase& st : kStatueCases)
        scenes.push_back({StatueName(st), 10, 200, 90, StatueAt(142, 130, st),
                          kEnv +
                              "shot gone; wall effect at 150 144 depth -154 speed 0.3 angle 315; no flash\nstatue "
                              "release_ghost " +
                              (st.released ? "1 first_dir 270" : "0 first_dir -1") + "\n"});

    AzureRun run;
    SceneTable<Scene> table{run, scenes, {kAzure, kWall, kGround, kReduce}};
    WatchHits(run, table.stage.names, {kHitSound, kWallSound});
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceAzureDraws();
            NotePropEnds();
        }
        table.Step(
            frame, c,
            [&](const Scene& s) {
                return bullettest::Fire(run.PlayerIn(0), kAzure, 150, 150, Azure(s.speed, s.range, s.dir));
            },
            [](double id) { return "shot " + Flown(id) + ";" + Effects() + ";" + Flashes(); });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected());
}

// At a wall the shot breaks what breaks there, frees a ghost and shows a
// hidden door first, then makes its wall effect and plays its sound.
TEST(BulletsAzure, AtAWallTheDoorShowsBeforeTheWallEffectAndTheSound) {
    AzureRun run;
    double door = -1;
    framebullet::WatchTheDoor(run, game::event::o_bullet_azure_wall_Create_0, {kWallSound}, door);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceAzureDraws();
            door = framebullet::Door(c, 152, 142, 1, 1);
            bullettest::Fire(run.PlayerIn(0), kAzure, 150, 150, Azure(10, 200));
        }
    };
    EXPECT_EQ(run.Run(8), "wall effect made, door hidden 0\n" + kEnv + "door hidden 0\n");
}

// ---------------------------------------------------------------------------
// Tournament

// In a tournament the shot hurts only a player in the move state who is not
// invincible, and nobody while it touches its own shooter; enemies and
// bosses are not tested. The damage is the band's, rounded up (a shot fired
// with 9 hurts with 9, 6, 3 and then 2), the direction from the start to the
// player half a turn round, unwrapped.
TEST(BulletsAzure, ATournamentShotHurtsOnlyAMovingVulnerableOtherPlayerWithItsBandsDamageRoundedUp) {
    const std::vector<framebullet::DuelCase> cases = framebullet::DuelCases({
        {"a player near, damage 0.5", 158, 150, 289, 0, 0.5, false, false, false, 1},
        {"a player above the line, damage 1.2", 158, 146, 289, 0, 1.2, false, false, false, 2},
        {"a player in band 0, fired with 9", 180, 150, 289, 0, 9, false, false, false, 9},
        {"a player in band 1, fired with 9", 210, 150, 289, 0, 9, false, false, false, 6},
        {"a player in band 2, fired with 9", 245, 150, 289, 0, 9, false, false, false, 3},
        {"a player in band 3, fired with 9", 280, 150, 289, 0, 9, false, false, false, 2},
    });
    AzureRun run;
    const framebullet::Duel duel(run);
    Names names;
    framebullet::WatchHits(run, names, {kHitSound, kWallSound});
    double id = -1;
    bool told = false;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) ForceAzureDraws();
        // Once the shot is gone, what it left.
        if (frame > 4 && !told && id >= 0 && !bullettest::Find(id)) {
            run.harness.Report("shot gone;" + Effects());
            told = true;
        }
        duel.Play(
            frame, c, names, cases,
            [&](const framebullet::DuelCase& d) {
                // Past its range of 150 unless it hurts someone; a target in a
                // far band is further along.
                id = duel.Fire(c, names, d, kAzure, Azure(10, d.damage > 0 ? 150 : 9));
                told = false;
            },
            [] { return std::string(); }, {kAzure, kWall, kGround, kReduce}, 18);
    };
    EXPECT_EQ(run.Run(4 + 18 * int32_t(std::size(cases))),
              framebullet::DuelText(cases, kHit, 1.8, "shot gone; no effect\n",
                                     kEnv + "shot gone; ground effect at 164 150 depth -154 speed 0.3 angle 0\n"));
}

// ---------------------------------------------------------------------------
// The pause and the frame time

// While the game is paused a shot keeps its place and its depth, held by the
// pause script; one made during the pause stays hidden where it was made
// until the pause ends and is aimed and shown there then; both fly a whole
// step of bullet_speed x dtr from the step after, at dtr 1 and at dtr 2.
TEST(BulletsAzure, APausedShotKeepsItsPlaceAndOneMadeInThePauseIsShownOnlyAfterIt) {
    AzureRun run;
    framebullet::PauseCases pause;
    pause.Count(run, kAzure);
    const std::string got = pause.Play(
        run, {kAzure},
        [&](double x, double y) { return bullettest::Fire(run.PlayerIn(0), kAzure, x, y, Azure(2, 1000, 270)); },
        [](int32_t frame) {
            if (frame == 4) ForceAzureDraws();
        });
    EXPECT_EQ(got, framebullet::PauseCases::ParkedText(2));
}

// ---------------------------------------------------------------------------
// The effects

// The wall effect, the ground effect and the flash each play their four
// frames once at the 0.3 a step the shot gave them and are gone; a pause
// holds them.
TEST(BulletsAzure, EachEffectPlaysItsAnimationOnceAtItsSpeedAndAPauseHoldsIt) {
    using framebullet::EffectRounds;
    AzureRun run;
    EffectRounds rounds;
    // The shot past its range flashes at 2 and ends at 4.
    const std::string got = rounds.Play(
        run, EffectRounds::AtAWallAndPastTheRange(kAzure, [](double range) { return Azure(10, range); }),
        {object::kWall}, {{kWall, "wall"}, {kGround, "ground"}, {kReduce, "flash"}}, " seen at ", [](int32_t frame) {
            if (frame == 4) ForceAzureDraws();
        });
    // Told in the order they were made: the wall effect, the flash, the ground effect.
    const int32_t lived = EffectRounds::Lived(0.3);
    EXPECT_EQ(got, EffectRounds::Text(" seen at ", {{"wall", lived}, {"flash", lived}, {"ground", lived}}));
}

// ---------------------------------------------------------------------------
// A real player's shot

// A player armed with the azure fires through the move state: the shot
// turns a whole number of degrees within the gun's spread of 3 on its first
// step, flies, hurts an enemy standing on its line 40 pixels out (short of
// the first mark of its range of 250) through the hit rule with the gun's
// damage 3 and hit sound, back toward its start, and ends; a second shot
// that meets nothing weakens to 2, 1 and 0.5 with three flashes and ends
// past its range with the environment sound and a ground effect.
TEST(BulletsAzure, ARealPlayersAzureShotTurnsFliesHurtsAnEnemyOnItsLineAndEnds) {
    constexpr int32_t kPresses[] = {5, 50};
    constexpr int32_t kLooks[] = {45, 125};  // once each shot is surely done
    AzureRun run;
    Names names;
    double back = 0, shot = -1;
    framebullet::WatchHitsBack(run, names, back);
    framebullet::NoteSounds(run, {kHitSound, kWallSound});
    run.harness.WatchEvent(game::event::o_bullet_azure_reduce_Create_0,
                           [&](CInstance*, CInstance*) { run.harness.Report("flash: " + Band(shot)); });
    framebullet::Shots shots(run, kAzure, game::event::o_bullet_azure_Step_0);
    double startX = 0, startY = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        for (int32_t k = 0; k < 2; ++k) {
            if (frame == kPresses[k])
                framebullet::ArmThePlayer(run, p, kAzureGun, names, k == 0 ? "at an enemy:" : "at nothing:");
            if (frame == kLooks[k]) {
                // Positions are single precision: the part that passes the
                // range may be the one that reaches 250 or the next; the
                // effect lies 4 further.
                run.harness.Report("shots left " + std::to_string(gameharness::LiveInstances(kAzure).size()) + ";" +
                                   framebullet::PastTheRange(kGround, "ground effect", startX, startY, 254, 256.01));
                Sweep(c, {kAzure, kWall, kGround, kReduce, enemytest::kEnemy});
            }
        }
        for (CInstance* b : shots.Aimed()) {
            const double turn = Get(b, var::bullet_dir) - shots.given[b->id];
            const bool whole = turn == std::round(turn) && std::fabs(turn) <= 3;
            run.harness.Report(std::string("shot turned ") + (whole ? "a whole number within 3" : N(turn)) +
                               ", range " + V(b, var::bullet_distance) + ", " + Band(b->id) + ", sounds " +
                               V(b, var::bullet_sound) + " " + V(b, var::bullet_environment_sound));
            shot = b->id;
            startX = Get(b, var::dist_start_x);
            startY = Get(b, var::dist_start_y);
            if (frame < kPresses[1]) {
                framebullet::EnemyOnItsLine(c, b, names, back, 40, 5);
            }
        }
        framebullet::HoldFire(p, frame, kPresses);
    };
    const std::string aimed =
        "shot turned a whole number within 3, range 250, stage 0 damage 3 of 3 sprite 4533, sounds 478 479\n";
    EXPECT_EQ(run.Run(kLooks[1] + 1),
              "at an enemy:\n" + aimed +
                  "sound 478\nHitEnemy the enemy damage 3 knock-back 1.8 0.1 back along the line 0.000 by the player\n"
                  "shots left 0; no ground effect\n"
                  "at nothing:\n" +
                  aimed +
                  "flash: stage 1 damage 2 of 3 sprite 1170\nflash: stage 2 damage 1 of 3 sprite 1171\n"
                  "flash: stage 3 damage 0.5 of 3 sprite 1172\nsound 479\n"
                  "shots left 0; a ground effect past the range by at most a part\n");
}

}  // namespace bullets_azure
