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

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_swift {

using framebullet::Flown;
using namespace framebullet::shorthand;

constexpr int32_t kSwift = game::object::o_bullet_swift;
constexpr int32_t kGround = game::object::o_bullet_swift_hit_ground;
constexpr int32_t kWall = game::object::o_bullet_swift_hit_wall;
constexpr double kHitSound = game::sound::snd_swift_hit, kWallSound = game::sound::snd_swift_wall;
constexpr double kSwiftGun = 26;

using SwiftRun = framebullet::BulletRun<game::event::o_bullet_swift_Step_0>;

// The effects alive now, each with its place, depth, animation speed and angle.
inline std::string Effects() { return framebullet::Effects({{kWall, "wall effect"}, {kGround, "ground effect"}}); }
// The gun values the scenes fire with: damage and knock-back that show in
// every hit.
const bullettest::Gun kGun = {
    .knockoff = 2, .knockoffFade = 0.1, .hitpoints = 1.5, .sound = kHitSound, .environmentSound = kWallSound};
inline bullettest::Gun Swift(double speed, double range, double dir = 0) {
    return framebullet::Aim(kGun, speed, range, dir);
}
const std::string kHit = "sound=497 priority=12 loop=0 pitch=-1\n";
const std::string kEnv = "sound=498 priority=12 loop=0 pitch=-1\n";

// ---------------------------------------------------------------------------
// The Create

// A new shot holds the shot's defaults, nothing flown and its start where it
// was made, and is hidden; it has no hit flag and leaves its animation speed
// as its parent's Create gave it.
TEST(BulletsSwift, TheCreateSetsTheShotsDefaultsItsStartAndHidesItWithoutAHitFlag) {
    const framebullet::FieldList fields =
        framebullet::ShotDefaultsThen({&var::distance, &var::dist_start_x, &var::dist_start_y, &var::visible,
                                        &var::hit_once, &var::delta_image_speed});
    SwiftRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        framebullet::MadeAtTwoPlaces(run, c, kSwift, [&](CInstance* b) {
            return framebullet::Fields(b, fields) + " delta_alarm[11]=" + V(b, var::delta_alarm, 11);
        });
    };
    EXPECT_EQ(run.Run(5), framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                  return framebullet::kShotDefaultsMade + " distance=0 dist_start_x=" + x + " dist_start_y=" + y +
                         " visible=0 hit_once=unset delta_image_speed=0 delta_alarm[11]=0";
              }));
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
    framebullet::FirstSteps steps;
    steps.before = [](int32_t frame) { return frame == 5 ? "draws [" + framebullet::g_draws.Calls() + "]" : ""; };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4)
            framebullet::ForceDraws({framebullet::kIrandomRange, framebullet::kRandomRange, framebullet::kIrandom,
                                      framebullet::kChoose});
        steps.Step(
            run, frame, c, std::size(dirs), {kSwift},
            [&](CInstance* p, size_t k) { return bullettest::Fire(p, kSwift, 100, 100, Swift(3, 1000, dirs[k])); },
            [](CInstance* b) {
                return "dir " + V(b, var::bullet_dir) + " angle " + V(b, var::image_angle) + " visible " +
                       V(b, var::visible) + " first " + V(b, var::first_time) + " start " + V(b, var::dist_start_x) +
                       " " + V(b, var::dist_start_y) + " moved " + framebullet::MovedFrom(b, 120, 200) + " depth " +
                       V(b, var::depth);
            });
    };
    std::string expected = "draws []\n";
    for (int step : {1, 2})
        for (double dir : dirs)
            expected += std::to_string(step) + ": dir " + N(dir) + " angle " + N(dir + 180) +
                        " visible 1 first 0 start 100 100 moved " + framebullet::MovedAlong(dir, 3, step) +
                        " depth -204\n";
    EXPECT_EQ(run.Run(7), expected);
}

// A shot made inside an enemy, a static enemy, a boss, a wall or a prop
// meets nothing in its first step, and does not turn out of the wall; it
// meets them in its second, where it stands (speed 0: one part of 0).
TEST(BulletsSwift, AShotMadeInsideATargetOrAWallMeetsNothingOnItsFirstStepAndMeetsItOnTheSecond) {
    using namespace framebullet;
    const std::vector<Scene> cases = {
        {"an enemy in a wall", InEnemyInAWall,
         kHit +
             "HitEnemy target=enemy damage=1.5 knockoff=2 fade=0.1 dir=0 alarm=0 by=shooter\nshot gone; no effect\n"},
        {"a static enemy", InStaticEnemy,
         kHit + "HitStaticEnemy target=static damage=1.5 splat=1 dir=0 alarm=0 by=shooter\nshot gone; no effect\n"},
        {"a boss", InBoss(), "HitBoss target=boss damage=1.5 by=shooter\n" + kHit + "shot gone; no effect\n"},
        {"a wall", InWall, kEnv + "shot gone; wall effect at 153 150 depth -154 speed 0.3 angle 180\n"},
        {"a prop", InProp,
         kEnv + "shot gone; wall effect at 153 150 depth -154 speed 0.3 angle 180\nprop gone, toward 0\n"},
    };
    SwiftRun run;
    SceneTable<Scene> table{run, cases, {kSwift, kWall, kGround}, 3, NAN};
    WatchHits(run, table.stage.names, {kHitSound, kWallSound});
    table.first = [](double id) {
        return "first step: shot " + Flown(id) + " dir " + V(id, var::bullet_dir) + ";" + Effects();
    };
    table.flying = nullptr;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) NotePropEnds();
        table.Step(
            frame, c,
            [&](const Scene&) {
                g_props.ends.clear();
                return bullettest::Fire(run.PlayerIn(0), kSwift, 150, 150, Swift(0, 200));
            },
            [](double id) {
                std::string text = "shot " + Flown(id) + ";" + Effects();
                for (const PropEnd& e : g_props.ends) text += "\nprop gone, toward " + N(e.dir);
                return text;
            });
    };
    EXPECT_EQ(run.Run(table.Frames()),
              table.Expected([](const Scene&) { return "first step: shot at 150 150 distance 0 dir 0; no effect\n"; }));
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
    using namespace framebullet;
    std::vector<Scene> scenes = {
        {"an enemy and a wall in one part", 10, 200, 0, EnemyAndWall(152),
         kHit + "HitEnemy target=enemy damage=1.5 knockoff=2 fade=0.1 dir=" + N(back) +
             " alarm=0 by=shooter\nshot gone; no effect\n"},
        {"an enemy and a static enemy in one part", 10, 200, 0, EnemyAndStatic(152),
         kHit + "HitEnemy target=enemy damage=1.5 knockoff=2 fade=0.1 dir=180 alarm=0 by=shooter\n"
                "shot gone; no effect\n"},
        {"a static enemy, a boss and a wall in one part", 10, 200, 0, StaticBossAndWall(152, 156, 152),
         kHit + "HitStaticEnemy target=static damage=1.5 splat=1 dir=180 alarm=0 by=shooter\nshot gone; no effect\n"},
        {"a boss that can be hurt and a wall", 10, 200, 0, BossOf(152, 3, 1, NAN, 152),
         "HitBoss target=boss damage=1.5 by=shooter\n" + kHit + "shot gone; no effect\nboss_lives 1.5\n"},
        {"a boss that cannot be hurt now", 10, 200, 0, BossOf(152, 3, 0, 37),
         kEnv + "shot gone; wall effect at 155 150 depth -998 speed 0.3 angle 180\nboss_lives 3\n"},
        {"a boss out of lives", 10, 200, 0, BossOf(152, 0, 1, -20, NAN, true),
         kEnv + "shot gone; wall effect at 155 150 depth -998 speed 0.3 angle 180\n"},
        {"a boss that cannot be hurt, flying up", 10, 200, 90,
         [](CInstance* c, Names& n, Shows&) { n.of[int32_t(Boss(c, 142, 130, 3, 0))] = "boss"; },
         kEnv + "shot gone; wall effect at 150 145 depth -998 speed 0.3 angle 270\n"},
        {"a wall past the range", 10, 1, 0, WallAt(152), kEnv + wallAt152},
        {"the range reached exactly", 4, 4, 0, Nothing, groundAt156},
        {"the range passed by less than the epsilon", 4, 3.999995, 0, Nothing, groundAt156},
        {"the range passed by more than the epsilon", 4, 3.9999, 0, Nothing,
         kEnv + "shot gone; ground effect at 157 150 depth -154 speed 0.3 angle 0\n"},
        {"the range end flying up", 4, 3, 90, Nothing,
         kEnv + "shot gone; ground effect at 150 143 depth -154 speed 0.3 angle 0\n"},
        // An enemy that cannot be hurt now on the line, a wall just past it.
        {"a dead enemy before a wall", 10, 200, 0, EnemyBeforeWall(152, 152, 0, 0), kEnv + wallAt152},
        {"an invincible enemy before a wall", 10, 200, 0, EnemyBeforeWall(152, 152, 5, 1), kEnv + wallAt152},
        {"the nearest enemy off the line, a farther one on it", 4, 5, 0, NearestOffTheLine, groundAt156},
        {"the nearest static enemy out of lives, a farther one on the line", 4, 5, 0, NearestStaticOutOfLives,
         groundAt156},
        {"a prop, flying up", 10, 200, 90, PropAt(142, 130),
         kEnv + "shot gone; wall effect at 150 145 depth -154 speed 0.3 angle 270\nprop gone, destroyed toward 90 for "
                "shooter\n"},
        {"a hidden door that may show", 10, 200, 0, HiddenDoor(152, 142, 1), kEnv + wallAt152 + "door hidden 0\n"},
        {"a hidden door that may not show", 10, 200, 0, HiddenDoor(152, 142, 0), kEnv + wallAt152 + "door hidden 1\n"},
    };
    // The statue, hit flying up.
    for (const StatueCase& st : kStatueCases)
        scenes.push_back(
            {StatueName(st), 10, 200, 90, StatueAt(142, 130, st),
             kEnv + "shot gone; wall effect at 150 145 depth -154 speed 0.3 angle 270\nstatue release_ghost " +
                 (st.released ? "1 first_dir 270" : "0 first_dir -1") + "\n"});

    SwiftRun run;
    SceneTable<Scene> table{run, scenes, {kSwift, kWall, kGround}};
    WatchHits(run, table.stage.names, {kHitSound, kWallSound});
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) NotePropEnds();
        table.Step(
            frame, c,
            [&](const Scene& s) {
                return bullettest::Fire(run.PlayerIn(0), kSwift, 150, 150, Swift(s.speed, s.range, s.dir));
            },
            [](double id) { return "shot " + Flown(id) + ";" + Effects(); });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected());
}

// At a wall the shot first breaks what breaks there and frees a ghost, then
// makes its wall effect and plays its sound, and only then shows a hidden
// door it touches.
TEST(BulletsSwift, AtAWallTheDoorShowsOnlyAfterTheWallEffectAndTheSound) {
    SwiftRun run;
    double door = -1;
    framebullet::WatchTheDoor(run, game::event::o_bullet_swift_hit_wall_Create_0, {kWallSound}, door);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            door = framebullet::Door(c, 152, 142, 1, 1);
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

// In a tournament the shot hurts only a player in the move state who is not
// invincible, and nobody while it touches its own shooter; enemies and
// bosses are not tested. The damage is bullet_hitpoints as it is, the
// direction from the start to the player half a turn round, unwrapped.
TEST(BulletsSwift, ATournamentShotHurtsOnlyAMovingVulnerableOtherPlayerWithItsDamageAsItIs) {
    const std::vector<framebullet::DuelCase> cases = framebullet::DuelCases({
        {"a player moving, damage 0.5", 158, 150, 289, 0, 0.5, false, false, false, 0.5},
        {"a player above the line, damage 2", 158, 146, 289, 0, 2, false, false, false, 2},
        {"a player below the line, damage 1.2", 158, 154, 289, 0, 1.2, false, false, false, 1.2},
    });
    SwiftRun run;
    const framebullet::Duel duel(run);
    Names names;
    framebullet::WatchHits(run, names, {kHitSound, kWallSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        duel.Play(
            frame, c, names, cases,
            [&](const framebullet::DuelCase& d) { id = duel.Fire(c, names, d, kSwift, Swift(10, 9)); },
            [&] { return "shot " + Flown(id) + ";" + Effects(); }, {kSwift, kWall, kGround});
    };
    EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))),
              framebullet::DuelText(cases, kHit, 2, "shot gone; no effect\n",
                                     kEnv + "shot gone; ground effect at 163 150 depth -154 speed 0.3 angle 0\n"));
}

// ---------------------------------------------------------------------------
// The pause and the frame time

// While the game is paused a shot keeps its place and its depth, held by the
// pause script; one made during the pause stays hidden where it was made
// until the pause ends and is aimed and shown there then; both fly a whole
// step of bullet_speed x dtr from the step after, at dtr 1 and at dtr 2.
TEST(BulletsSwift, APausedShotKeepsItsPlaceAndOneMadeInThePauseIsShownOnlyAfterIt) {
    SwiftRun run;
    framebullet::PauseCases pause;
    pause.Count(run, kSwift);
    EXPECT_EQ(pause.Play(run, {kSwift},
                         [&](double x, double y) {
                             return bullettest::Fire(run.PlayerIn(0), kSwift, x, y, Swift(2, 1000, 270));
                         }),
              framebullet::PauseCases::ParkedText(2));
}

// ---------------------------------------------------------------------------
// The effects

// An effect plays its four frames once at the 0.3 a step the shot gave it
// and is gone; a pause holds it.
TEST(BulletsSwift, AnEffectPlaysItsAnimationOnceAtItsSpeedAndAPauseHoldsIt) {
    using framebullet::EffectRounds;
    SwiftRun run;
    EffectRounds rounds;
    const int32_t lived = EffectRounds::Lived(0.3);
    EXPECT_EQ(
        rounds.Play(run, EffectRounds::AtAWallAndPastTheRange(kSwift, [](double range) { return Swift(10, range); }),
                    {object::kWall}, {{kWall, "wall"}, {kGround, "ground"}}, " effect seen at "),
        EffectRounds::Text(" effect seen at ", {{"wall", lived}, {"ground", lived}}));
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
    framebullet::WatchHitsBack(run, names, back);
    framebullet::NoteSounds(run, {kHitSound, kWallSound});
    framebullet::Shots shots(run, kSwift, game::event::o_bullet_swift_Step_0);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == kPress) {
            framebullet::ArmStanding(p, kSwiftGun);
            names.of[p->id] = "the player";
        }
        for (CInstance* b : shots.Aimed()) {
            run.harness.Report("shot turned " + N(Get(b, var::bullet_dir) - shots.given[b->id]) + ", speed " +
                               V(b, var::bullet_speed) + ", range " + V(b, var::bullet_distance) + ", shown " +
                               V(b, var::visible) + ", sounds " + V(b, var::bullet_sound) + " " +
                               V(b, var::bullet_environment_sound));
            framebullet::EnemyOnItsLine(c, b, names, back, 60, 5);
        }
        if (frame == kPress + 30) {
            run.harness.Report(
                "shots left " + std::to_string(gameharness::LiveInstances(kSwift).size()) + ", effects " +
                std::to_string(gameharness::LiveInstances(kWall).size() + gameharness::LiveInstances(kGround).size()));
            Sweep(c, {kSwift, enemytest::kEnemy});
        }
        framebullet::HoldFire(p, frame == kPress);
    };
    EXPECT_EQ(run.Run(kPress + 31),
              "shot turned 0, speed 8, range 500, shown 1, sounds 497 498\nsound 497\n"
              "HitEnemy the enemy damage 1 knock-back 2 0.1 back along the line 0.000 by the player\n"
              "shots left 0, effects 0\n");
}

}  // namespace bullets_swift
