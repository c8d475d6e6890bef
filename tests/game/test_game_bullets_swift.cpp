// Bullets: the swift's shot. Its Create, a first step that only aims it and
// keeps the start where it was made, what a part meets and in which order
// (the door shown after the wall's effect and sound), its effects 3 pixels
// ahead (a boss's above everything), range ties, tournament hits, the pause,
// the frame time, its effects' animation, and a real player's shot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/BulletFamilySupport.h"

namespace bullets_swift {

namespace var = game::var;
namespace object = bulletfamily::object;
using bulletfamily::Made;
using bulletfamily::Names;
using bulletfamily::Sweep;
using namespace bulletfamily::shorthand;

constexpr int32_t kSwift = 477;   // o_bullet_swift
constexpr int32_t kGround = 478;  // o_bullet_swift_hit_ground
constexpr int32_t kWall = 479;    // o_bullet_swift_hit_wall
constexpr double kHitSound = 497, kWallSound = 498;
constexpr double kSwiftGun = 26;

using SwiftRun = bulletfamily::BulletRun<game::event::o_bullet_swift_Step_0>;

// A value to a thousandth, as the report prints it.
inline std::string R(double v) { return N(std::round(v * 1000) / 1000); }

// The effects alive now, each with its place, depth, animation speed and angle.
inline std::string Effects() {
    std::string text;
    for (int32_t kind : {kWall, kGround})
        for (int32_t id : gameharness::LiveInstances(kind)) {
            CInstance* m = InstanceHash::Find(id);
            text += std::string(kind == kWall ? " wall effect" : " ground effect") + " at " + R(Get(m, var::x)) + " " +
                    R(Get(m, var::y)) + " depth " + V(m, var::depth) + " speed " + V(m, var::delta_image_speed) +
                    " angle " + V(m, var::image_angle);
        }
    return text.empty() ? " no effect" : text;
}
inline std::string Shot(double id) {
    CInstance* b = bullettest::Find(id);
    if (!b) return "gone";
    return "at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " distance " + R(Get(b, var::distance));
}
// The gun values the scenes fire with: damage and knock-back that show in
// every hit.
inline bullettest::Gun Swift(double speed, double range, double dir = 0) {
    return {.speed = speed,
            .dir = dir,
            .distance = range,
            .knockoff = 2,
            .knockoffFade = 0.1,
            .hitpoints = 1.5,
            .sound = kHitSound,
            .environmentSound = kWallSound};
}
const std::string kHit = "sound=497 priority=12 loop=0 pitch=-1\n";
const std::string kEnv = "sound=498 priority=12 loop=0 pitch=-1\n";

// ---------------------------------------------------------------------------
// The Create

// A new shot holds the shot's defaults, nothing flown and its start where it
// was made, and is hidden; it has no hit flag and leaves its animation speed
// as its parent's Create gave it.
TEST(BulletsSwift, TheCreateSetsTheShotsDefaultsItsStartAndHidesItWithoutAHitFlag) {
    const bulletfamily::FieldList fields =
        bulletfamily::ShotDefaultsThen({&var::distance, &var::dist_start_x, &var::dist_start_y, &var::visible,
                                        &var::hit_once, &var::delta_image_speed});
    SwiftRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        for (auto [x, y] : {std::pair{123.0, 45.0}, {-7.5, 260.25}}) {
            CInstance* b = bullettest::Find(Made(c, kSwift, x, y, 7));
            run.harness.Report("made at " + N(x) + " " + N(y) + ": " + bulletfamily::Fields(b, fields) +
                               " delta_alarm[11]=" + V(b, var::delta_alarm, 11));
        }
        Sweep(c, {kSwift});
    };
    std::string expected;
    for (auto [x, y] : {std::pair{"123", "45"}, {"-7.5", "260.25"}})
        expected += std::string("made at ") + x + " " + y +
                    ": pause_started=0 bullet_id=0 bullet_speed=0 bullet_dir=0 bullet_distance=0 bullet_spread=0 "
                    "bullet_count=0 bullet_number=0 player_hit_knockoff=0 player_hit_knockoff_fade=0 "
                    "bullet_hitpoints=0 bullet_hitpoints_static=0 bullet_sound=-1 bullet_environment_sound=-1 "
                    "first_time=1 distance=0 dist_start_x=" +
                    x + " dist_start_y=" + y + " visible=0 hit_once=unset delta_image_speed=0 delta_alarm[11]=0\n";
    EXPECT_EQ(run.Run(5), expected);
}

// ---------------------------------------------------------------------------
// The first step

// The first step turns the picture to the flight and half a turn, shows the
// shot and moves nothing; it draws nothing and keeps the start where the
// shot was made, even when the firing code moved it since. From its second
// step on the shot flies along the direction it was given, measured from
// that start.
TEST(BulletsSwift, TheFirstStepOnlyAimsAndShowsTheShotAndKeepsTheStartWhereItWasMade) {
    const double dirs[] = {0, 30, 358, 90};
    SwiftRun run;
    std::vector<double> ids;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            bulletfamily::ForceDraws({bulletfamily::kIrandomRange, bulletfamily::kRandomRange, bulletfamily::kIrandom,
                                      bulletfamily::kChoose});
            for (double dir : dirs) {
                ids.push_back(bullettest::Fire(p, kSwift, 100, 100, Swift(3, 1000, dir)));
                CInstance* b = bullettest::Find(ids.back());
                Set(b, var::x, 120);
                Set(b, var::y, 200);
            }
        }
        if (frame == 5) run.harness.Report("draws [" + bulletfamily::g_draws.Calls() + "]");
        if (frame == 5 || frame == 6) {
            for (double id : ids) {
                CInstance* b = bullettest::Find(id);
                run.harness.Report(std::to_string(frame - 4) + ": dir " + V(b, var::bullet_dir) + " angle " +
                                   V(b, var::image_angle) + " visible " + V(b, var::visible) + " first " +
                                   V(b, var::first_time) + " start " + V(b, var::dist_start_x) + " " +
                                   V(b, var::dist_start_y) + " moved " + Moved(Get(b, var::x) - 120) + " " +
                                   Moved(Get(b, var::y) - 200) + " depth " + V(b, var::depth));
            }
            if (frame == 6) Sweep(c, {kSwift});
        }
    };
    std::string expected = "draws []\n";
    for (int step : {1, 2})
        for (double dir : dirs) {
            const double dx = step == 1 ? 0 : 3 * std::cos(dir * M_PI / 180);
            const double dy = step == 1 ? 0 : -3 * std::sin(dir * M_PI / 180);
            expected += std::to_string(step) + ": dir " + N(dir) + " angle " + N(dir + 180) +
                        " visible 1 first 0 start 100 100 moved " + Moved(dx) + " " + Moved(dy) + " depth -204\n";
        }
    EXPECT_EQ(run.Run(7), expected);
}

// A shot made inside an enemy, a static enemy, a boss, a wall or a prop
// meets nothing in its first step, and does not turn out of the wall; it
// meets them in its second, where it stands (speed 0: one part of 0).
TEST(BulletsSwift, AShotMadeInsideATargetOrAWallMeetsNothingOnItsFirstStepAndMeetsItOnTheSecond) {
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
         kHit +
             "HitEnemy target=enemy damage=1.5 knockoff=2 fade=0.1 dir=0 alarm=0 by=shooter\nshot gone; no effect\n"},
        {"a static enemy",
         [](CInstance* c, Names& n) { n.of[int32_t(bulletfamily::StaticEnemy(c, 150, 150, 3, 0))] = "static"; },
         kHit + "HitStaticEnemy target=static damage=1.5 splat=1 dir=0 alarm=0 by=shooter\nshot gone; no effect\n"},
        {"a boss", [](CInstance* c, Names& n) { n.of[int32_t(bulletfamily::Boss(c, 144, 142, 3, 1))] = "boss"; },
         "HitBoss target=boss damage=1.5 by=shooter\n" + kHit + "shot gone; no effect\n"},
        {"a wall", [](CInstance* c, Names&) { Made(c, object::kWall, 144, 142); },
         kEnv + "shot gone; wall effect at 153 150 depth -154 speed 0.3 angle 180\n"},
        {"a prop", [](CInstance* c, Names&) { Made(c, object::kProp, 144, 142); },
         kEnv + "shot gone; wall effect at 153 150 depth -154 speed 0.3 angle 180\nprop gone, toward 0\n"},
    };
    SwiftRun run;
    Names names;
    bulletfamily::WatchHits(run, names, {kHitSound, kWallSound});
    double id = -1;
    const int32_t total = int32_t(std::size(cases));
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) bulletfamily::NotePropEnds();
        const int32_t k = (frame - 4) / 3, phase = (frame - 4) % 3;
        if (frame < 4 || k >= total) return;
        CInstance* p = run.PlayerIn(0);
        if (phase == 0) {
            names.of.clear();
            names.of[p->id] = "shooter";
            bulletfamily::g_props.ends.clear();
            run.harness.Report(std::string(cases[k].name) + ":");
            cases[k].build(c, names);
            id = bullettest::Fire(p, kSwift, 150, 150, Swift(0, 200));
        } else if (phase == 1) {
            run.harness.Report("first step: shot " + Shot(id) + " dir " + V(id, var::bullet_dir) + ";" + Effects());
        } else {
            run.harness.Report("shot " + Shot(id) + ";" + Effects());
            for (const bulletfamily::PropEnd& e : bulletfamily::g_props.ends)
                run.harness.Report("prop gone, toward " + N(e.dir));
            Sweep(c, {kSwift, kWall, kGround, object::kWall, object::kProp, object::kEnemyStatic, object::kBoss,
                      enemytest::kEnemy});
        }
    };
    std::string expected;
    for (const Inside& k : cases)
        expected += std::string(k.name) + ":\nfirst step: shot at 150 150 distance 0 dir 0; no effect\n" + k.second;
    EXPECT_EQ(run.Run(4 + 3 * total), expected);
}

// ---------------------------------------------------------------------------
// What a part meets, in order

// A scene the shot flies into from (150, 150); what the case reports is what
// its instances show once the shot is done. Flying up, the shot's mask
// stands upright and reaches the lower edge of a block above from y 148.
using bulletfamily::Shows;
struct Scene {
    std::string name;
    double speed, range, dir;
    std::function<void(CInstance* c, Names& names, Shows& shows)> build;
    std::string expected;
};

// Each part runs the target test (enemy, static enemy, boss, each only its
// nearest), then the wall test, then the range end; the first that holds
// ends the shot with its hit, or its effect 3 pixels ahead and the
// environment sound: a wall effect at its depth turned as the shot, at a
// boss that takes no damage one at depth -998, a ground effect past the
// range, strictly beyond it, keeping its own angle.
TEST(BulletsSwift, EachPartTestsTargetsThenWallsThenTheRangeAndEachStopLeavesItsEffectThreeAhead) {
    const std::string wallAt152 = "shot gone; wall effect at 155 150 depth -154 speed 0.3 angle 180\n";
    const std::string groundAt156 = "after one step at 154 150 distance 4\n" + kEnv +
                                    "shot gone; ground effect at 159 150 depth -154 speed 0.3 angle 0\n";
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
    auto door = [](double canUnhide) {
        return [canUnhide](CInstance* c, Names&, Shows& s) {
            const double d = bulletfamily::Door(c, 152, 142, canUnhide, 1);
            s.push_back([d] { return "door hidden " + V(d, var::hidden); });
        };
    };
    std::vector<Scene> scenes = {
        {"an enemy and a wall in one part", 10, 200, 0,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::Enemy(c, 156, 153, 5, 0))] = "enemy";
             Made(c, object::kWall, 152, 142);
         },
         kHit + "HitEnemy target=enemy damage=1.5 knockoff=2 fade=0.1 dir=" + N(back) +
             " alarm=0 by=shooter\nshot gone; no effect\n"},
        {"an enemy and a static enemy in one part", 10, 200, 0,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::StaticEnemy(c, 152, 150, 3, 0))] = "static";
             n.of[int32_t(bulletfamily::Enemy(c, 152, 150, 5, 0))] = "enemy";
         },
         kHit + "HitEnemy target=enemy damage=1.5 knockoff=2 fade=0.1 dir=180 alarm=0 by=shooter\n"
                "shot gone; no effect\n"},
        {"a static enemy, a boss and a wall in one part", 10, 200, 0,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::Boss(c, 152, 142, 3, 1))] = "boss";
             n.of[int32_t(bulletfamily::StaticEnemy(c, 156, 150, 3, 0))] = "static";
             Made(c, object::kWall, 152, 142);
         },
         kHit + "HitStaticEnemy target=static damage=1.5 splat=1 dir=180 alarm=0 by=shooter\nshot gone; no effect\n"},
        {"a boss that can be hurt and a wall", 10, 200, 0,
         [&](CInstance* c, Names& n, Shows& s) {
             const double b = bulletfamily::Boss(c, 152, 142, 3, 1);
             n.of[int32_t(b)] = "boss";
             Made(c, object::kWall, 152, 142);
             s.push_back(lives(b, var::boss_lives));
         },
         "HitBoss target=boss damage=1.5 by=shooter\n" + kHit + "shot gone; no effect\nboss_lives 1.5\n"},
        {"a boss that cannot be hurt now", 10, 200, 0,
         [&](CInstance* c, Names& n, Shows& s) {
             const double b = bulletfamily::Boss(c, 152, 142, 3, 0);
             Set(bullettest::Find(b), var::depth, 37);
             n.of[int32_t(b)] = "boss";
             s.push_back(lives(b, var::boss_lives));
         },
         kEnv + "shot gone; wall effect at 155 150 depth -998 speed 0.3 angle 180\nboss_lives 3\n"},
        {"a boss out of lives", 10, 200, 0,
         [](CInstance* c, Names& n, Shows&) {
             const double b = bulletfamily::Boss(c, 152, 142, 0, 1);
             Set(bullettest::Find(b), var::depth, -20);
             n.of[int32_t(b)] = "boss";
         },
         kEnv + "shot gone; wall effect at 155 150 depth -998 speed 0.3 angle 180\n"},
        {"a boss that cannot be hurt, flying up", 10, 200, 90,
         [](CInstance* c, Names& n, Shows&) { n.of[int32_t(bulletfamily::Boss(c, 142, 130, 3, 0))] = "boss"; },
         kEnv + "shot gone; wall effect at 150 145 depth -998 speed 0.3 angle 270\n"},
        {"a wall past the range", 10, 1, 0, [](CInstance* c, Names&, Shows&) { Made(c, object::kWall, 152, 142); },
         kEnv + wallAt152},
        {"the range reached exactly", 4, 4, 0, [](CInstance*, Names&, Shows&) {}, groundAt156},
        {"the range passed by less than the epsilon", 4, 3.999995, 0, [](CInstance*, Names&, Shows&) {}, groundAt156},
        {"the range passed by more than the epsilon", 4, 3.9999, 0, [](CInstance*, Names&, Shows&) {},
         kEnv + "shot gone; ground effect at 157 150 depth -154 speed 0.3 angle 0\n"},
        {"the range end flying up", 4, 3, 90, [](CInstance*, Names&, Shows&) {},
         kEnv + "shot gone; ground effect at 150 143 depth -154 speed 0.3 angle 0\n"},
        {"a dead enemy before a wall", 10, 200, 0, enemyBeforeWall(0, 0), kEnv + wallAt152},
        {"an invincible enemy before a wall", 10, 200, 0, enemyBeforeWall(5, 1), kEnv + wallAt152},
        {"the nearest enemy off the line, a farther one on it", 4, 5, 0,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::Enemy(c, 152, 150, 5, 0, {20, 30, -6, 6}))] = "near";
             n.of[int32_t(bulletfamily::Enemy(c, 164, 150, 5, 0, {-14, 14, -6, 6}))] = "far";
         },
         groundAt156},
        {"the nearest static enemy out of lives, a farther one on the line", 4, 5, 0,
         [](CInstance* c, Names& n, Shows&) {
             n.of[int32_t(bulletfamily::StaticEnemy(c, 152, 150, 0, 0))] = "near";
             n.of[int32_t(bulletfamily::StaticEnemy(c, 164, 150, 3, 0, {-14, 14, -6, 6}))] = "far";
         },
         groundAt156},
        {"a prop, flying up", 10, 200, 90,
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
         kEnv + "shot gone; wall effect at 150 145 depth -154 speed 0.3 angle 270\nprop gone, destroyed toward 90 for "
                "shooter\n"},
        {"a hidden door that may show", 10, 200, 0, door(1), kEnv + wallAt152 + "door hidden 0\n"},
        {"a hidden door that may not show", 10, 200, 0, door(0), kEnv + wallAt152 + "door hidden 1\n"},
    };
    // The statue, hit flying up: world, with_ghost, ghost_away -> released?
    struct StatueCase {
        double world, withGhost, ghostAway;
        bool released;
    };
    const StatueCase statues[] = {{1, 1, 0, true}, {1, 1, 1, false}, {1, 0, 0, false}, {2, 1, 0, false}};
    for (const StatueCase& st : statues)
        scenes.push_back(
            {"a statue in world " + N(st.world) + " with_ghost " + N(st.withGhost) + " ghost_away " + N(st.ghostAway),
             10, 200, 90,
             [st](CInstance* c, Names&, Shows& shows) {
                 SetGlobal(var::world_number, st.world);
                 const double statue = bulletfamily::Statue(c, 142, 130, st.withGhost, st.ghostAway);
                 shows.push_back([statue] {
                     return "statue release_ghost " + V(statue, var::release_ghost) + " first_dir " +
                            V(statue, var::first_dir);
                 });
             },
             kEnv + "shot gone; wall effect at 150 145 depth -154 speed 0.3 angle 270\nstatue release_ghost " +
                 (st.released ? "1 first_dir 270" : "0 first_dir -1") + "\n"});

    SwiftRun run;
    bulletfamily::Stage stage;
    bulletfamily::WatchHits(run, stage.names, {kHitSound, kWallSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) bulletfamily::NotePropEnds();
        int32_t phase = 0;
        const Scene* scene = bulletfamily::CaseAt(frame, scenes, phase);
        if (!scene) return;
        if (phase == 0) {
            stage.Start(run, c, *scene);
            id = bullettest::Fire(run.PlayerIn(0), kSwift, 150, 150, Swift(scene->speed, scene->range, scene->dir));
        } else if (phase == 2) {
            if (bullettest::Find(id)) run.harness.Report("after one step " + Shot(id));
        } else if (phase == 3) {
            run.harness.Report("shot " + Shot(id) + ";" + Effects());
            for (auto& show : stage.shows) run.harness.Report(show());
            Sweep(c, {kSwift, kWall, kGround, object::kWall, object::kProp, object::kDoor, object::kStatue,
                      object::kBoss, object::kEnemyStatic, enemytest::kEnemy});
        }
    };
    std::string expected;
    for (const Scene& s : scenes) expected += s.name + ":\n" + s.expected;
    EXPECT_EQ(run.Run(4 + 4 * int32_t(scenes.size())), expected);
}

// At a wall the shot first breaks what breaks there and frees a ghost, then
// makes its wall effect and plays its sound, and only then shows a hidden
// door it touches.
TEST(BulletsSwift, AtAWallTheDoorShowsOnlyAfterTheWallEffectAndTheSound) {
    SwiftRun run;
    double door = -1;
    run.harness.WatchEvent(game::event::o_bullet_swift_hit_wall_Create_0, [&](CInstance*, CInstance*) {
        run.harness.Report("wall effect made, door hidden " + V(door, var::hidden));
    });
    bulletfamily::WatchSounds(run, {kWallSound},
                              [&](double) { run.harness.Report("door hidden " + V(door, var::hidden)); });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            door = bulletfamily::Door(c, 152, 142, 1, 1);
            bullettest::Fire(run.PlayerIn(0), kSwift, 150, 150, Swift(10, 200));
        }
        if (frame == 7) run.harness.Report("then door hidden " + V(door, var::hidden) + ";" + Effects());
    };
    EXPECT_EQ(run.Run(8), "wall effect made, door hidden 1\n" + kEnv +
                              "door hidden 1\nthen door hidden 0; wall effect at 155 150 depth -154 speed 0.3 angle "
                              "180\n");
}

// ---------------------------------------------------------------------------
// Tournament

struct DuelCase {
    const char* name;
    double targetX, targetY, state, invincible, hitpoints;
    bool shooterOnTheLine, enemyOnTheLine, bossOnTheLine;
    bool hit;
};

// In a tournament the shot hurts only a player in the move state who is not
// invincible, and nobody while it touches its own shooter; enemies and
// bosses are not tested. The damage is bullet_hitpoints as it is, the
// direction from the start to the player half a turn round, unwrapped.
TEST(BulletsSwift, ATournamentShotHurtsOnlyAMovingVulnerableOtherPlayerWithItsDamageAsItIs) {
    const DuelCase cases[] = {
        {"a player moving, damage 0.5", 158, 150, 289, 0, 0.5, false, false, false, true},
        {"a player above the line, damage 2", 158, 146, 289, 0, 2, false, false, false, true},
        {"a player below the line, damage 1.2", 158, 154, 289, 0, 1.2, false, false, false, true},
        {"an invincible player", 158, 150, 289, 1, 1, false, false, false, false},
        {"a player in the ability state", 158, 150, 290, 0, 1, false, false, false, false},
        {"a player in the hit state", 158, 150, 291, 0, 1, false, false, false, false},
        {"a player where the shooter stands", 150, 150, 289, 0, 1, true, false, false, false},
        {"an enemy", 400, 150, 289, 0, 1, false, true, false, false},
        {"a boss", 400, 150, 289, 0, 1, false, false, true, false},
    };
    SwiftRun run;
    const bulletfamily::Duel duel(run);
    Names names;
    bulletfamily::WatchHits(run, names, {kHitSound, kWallSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        int32_t phase = 0;
        const DuelCase* d = duel.Held(frame, cases, phase);
        if (!d) return;
        if (phase == 0) {
            duel.Start(c, names, d->name, d->enemyOnTheLine);
            if (d->bossOnTheLine) names.of[int32_t(bulletfamily::Boss(c, 152, 142, 3, 1))] = "boss";
            bullettest::Gun g = Swift(10, 9);
            g.hitpoints = d->hitpoints;
            id = bullettest::Fire(duel.Shooter(), kSwift, 150, 150, g);
        } else if (phase == 3) {
            run.harness.Report("shot " + Shot(id) + ";" + Effects());
            Sweep(c, {kSwift, kWall, kGround, object::kBoss, enemytest::kEnemy});
            duel.Free();
        }
    };
    std::string expected;
    for (const DuelCase& d : cases) {
        expected += std::string(d.name) + ":\n";
        if (d.hit) {
            double toTarget = std::atan2(150 - d.targetY, d.targetX - 150) * 180 / M_PI;
            if (toTarget < 0) toTarget += 360;
            expected += kHit + "HitPlayer target=the target damage=" + N(d.hitpoints) +
                        " knockoff=2 fade=0.1 dir=" + N(double(float(toTarget) + 180.0f)) +
                        " by=the shooter name=-1 sprite=-1 enemy=-1\nshot gone; no effect\n";
        } else {
            expected += kEnv + "shot gone; ground effect at 163 150 depth -154 speed 0.3 angle 0\n";
        }
    }
    EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// The pause and the frame time

// While the game is paused a shot keeps its place and its depth, held by the
// pause script; one made during the pause stays hidden where it was made
// until the pause ends and is aimed and shown there then; both fly a whole
// step of bullet_speed x dtr from the step after, at dtr 1 and at dtr 2.
TEST(BulletsSwift, APausedShotKeepsItsPlaceAndOneMadeInThePauseIsShownOnlyAfterIt) {
    SwiftRun run;
    double flying = -1, late = -1;
    int32_t pauses = 0;
    bulletfamily::CountPauses(run, kSwift, pauses);
    constexpr int32_t kStarts[] = {4, 20};
    constexpr double kDtrs[] = {1, 2};
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        for (size_t k = 0; k < std::size(kStarts); ++k) {
            const int32_t t = frame - kStarts[k];
            if (t < 0 || t > 9) continue;
            const bullettest::Gun g = Swift(2, 1000, 270);  // down the screen
            if (t == 0) {
                *run.dtr = kDtrs[k];
                run.harness.Report("dtr " + N(kDtrs[k]) + ":");
                flying = bullettest::Fire(p, kSwift, 150, 100, g);
                late = -1;
                pauses = 0;
            }
            if (t >= 1 && t <= 8)
                run.harness.Report(std::to_string(t) + ": " + bulletfamily::Parked(flying) + " | " +
                                   bulletfamily::Parked(late) + " | paused " + std::to_string(pauses));
            if (t == 2) SetGlobal(var::paused, 1);
            if (t == 3) late = bullettest::Fire(p, kSwift, 200, 100, g);
            if (t == 5) SetGlobal(var::paused, 0);
            if (t == 9) Sweep(c, {kSwift});
        }
    };
    std::string expected;
    for (double dtr : kDtrs) {
        const double s = 2 * dtr;
        auto at = [](double x, double y, double depth, int visible, int held) {
            return N(x) + " " + N(y) + " depth " + N(depth) + " visible " + std::to_string(visible) + " parked " +
                   std::to_string(held);
        };
        expected += "dtr " + N(dtr) + ":\n";
        expected += "1: " + at(150, 100, -104, 1, 0) + " | none | paused 0\n";
        expected += "2: " + at(150, 100 + s, -104, 1, 0) + " | none | paused 0\n";
        expected += "3: " + at(150, 100 + s, -104, 1, 1) + " | none | paused 1\n";
        expected += "4: " + at(150, 100 + s, -104, 1, 1) + " | " + at(200, 100, 0, 0, 1) + " | paused 3\n";
        expected += "5: " + at(150, 100 + s, -104, 1, 1) + " | " + at(200, 100, 0, 0, 1) + " | paused 5\n";
        expected += "6: " + at(150, 100 + 2 * s, -104 - s, 1, 0) + " | " + at(200, 100, -104, 1, 0) + " | paused 5\n";
        expected +=
            "7: " + at(150, 100 + 3 * s, -104 - 2 * s, 1, 0) + " | " + at(200, 100 + s, -104, 1, 0) + " | paused 5\n";
        expected += "8: " + at(150, 100 + 4 * s, -104 - 3 * s, 1, 0) + " | " + at(200, 100 + 2 * s, -104 - s, 1, 0) +
                    " | paused 5\n";
    }
    EXPECT_EQ(run.Run(30), expected);
}

// ---------------------------------------------------------------------------
// The effects

// An effect plays its four frames once at the 0.3 a step the shot gave it
// and is gone; a pause holds it.
TEST(BulletsSwift, AnEffectPlaysItsAnimationOnceAtItsSpeedAndAPauseHoldsIt) {
    constexpr int32_t kHeld = 10;
    SwiftRun run;
    bulletfamily::Lifetimes effects;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4 || frame == 40) {
            Made(c, object::kWall, 152, 142);
            bullettest::Fire(p, kSwift, 150, 150, Swift(10, 200));  // ends on the wall
            bullettest::Fire(p, kSwift, 150, 200, Swift(10, 3));    // ends past its range
        }
        if (frame == 43) Sweep(c, {object::kWall});
        if (frame == 44) SetGlobal(var::paused, 1);
        if (frame == 44 + kHeld) SetGlobal(var::paused, 0);
        effects.Look(
            frame, {kWall, kGround}, [](CInstance*, int32_t kind) { return kind == kWall ? "wall" : "ground"; },
            [&](const std::string& kind, int32_t seen, int32_t lived) {
                run.harness.Report(kind + " effect seen at " + std::to_string(seen) + " lived " +
                                   std::to_string(lived) + " steps");
            });
    };
    // Four frames at 0.3 a step: the animation ends in the step it passes 4.
    const int32_t lived = int32_t(std::ceil(4 / 0.3 - 1e-9));
    auto line = [](const char* k, int32_t seen, int32_t steps) {
        return std::string(k) + " effect seen at " + std::to_string(seen) + " lived " + std::to_string(steps) +
               " steps\n";
    };
    EXPECT_EQ(run.Run(80), line("wall", 6, lived) + line("ground", 6, lived) + line("wall", 42, lived + kHeld) +
                               line("ground", 42, lived + kHeld));
}

// ---------------------------------------------------------------------------
// A real player's shot

// A player armed with the swift fires through the move state: the shot keeps
// the direction the firing code gave it, flies, hurts an enemy standing on
// its line 60 pixels out through the hit rule with the gun's damage and hit
// sound, back toward its start, and ends, leaving no effect.
TEST(BulletsSwift, ARealPlayersSwiftShotFliesHurtsAnEnemyOnItsLineAndEnds) {
    constexpr int32_t kPress = 5;
    SwiftRun run;
    Names names;
    double back = 0;
    bulletfamily::WatchEnemyHits(run, [&](const bulletfamily::EnemyHit& h) {
        run.harness.Report("HitEnemy " + names(h.target) + " damage " + N(h.damage) + " knock-back " + N(h.knockoff) +
                           " " + N(h.fade) + " back along the line " + bulletfamily::TurnOff(h.dir, back) + " by " +
                           names(h.by));
    });
    bulletfamily::NoteSounds(run, {kHitSound, kWallSound});
    bulletfamily::Shots shots(run, kSwift, game::event::o_bullet_swift_Step_0);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == kPress) {
            bulletfamily::ArmStanding(p, kSwiftGun);
            names.of[p->id] = "the player";
        }
        for (CInstance* b : shots.Aimed()) {
            run.harness.Report("shot turned " + N(Get(b, var::bullet_dir) - shots.given[b->id]) + ", speed " +
                               V(b, var::bullet_speed) + ", range " + V(b, var::bullet_distance) + ", shown " +
                               V(b, var::visible) + ", sounds " + V(b, var::bullet_sound) + " " +
                               V(b, var::bullet_environment_sound));
            names.of[int32_t(bulletfamily::EnemyAhead(c, b, 60, 5, {-1, 1, -1, 1}))] = "the enemy";
            back = Get(b, var::bullet_dir) + 180;
        }
        if (frame == kPress + 30) {
            run.harness.Report(
                "shots left " + std::to_string(gameharness::LiveInstances(kSwift).size()) + ", effects " +
                std::to_string(gameharness::LiveInstances(kWall).size() + gameharness::LiveInstances(kGround).size()));
            Sweep(c, {kSwift, enemytest::kEnemy});
        }
        bulletfamily::HoldFire(p, frame == kPress);
    };
    EXPECT_EQ(run.Run(kPress + 31),
              "shot turned 0, speed 8, range 500, shown 1, sounds 497 498\nsound 497\n"
              "HitEnemy the enemy damage 1 knock-back 2 0.1 back along the line 0.000 by the player\n"
              "shots left 0, effects 0\n");
}

}  // namespace bullets_swift
