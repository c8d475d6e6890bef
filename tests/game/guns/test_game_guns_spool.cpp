// Bullets: the spool's shot. Its Create, its life at dtr 0.5, 1 and 2 (the
// creep out at a third of its speed, the spin-up begun at the start of the
// first step that finds it more than 20 pixels out, Alarm 0 after 0.35
// seconds with the flight picture and the full speed), a pause in the
// spin-up, the spin picture held on its last frame, what a part meets and in
// which order (its wall mark 2 and then 5 pixels ahead, in front of an
// unhurt boss), a range too short to spin up, shots made in walls and
// targets, tournament hits, the pause, its effects' animation, and a real
// player's shot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_spool {

using framebullet::Flown;
using namespace framebullet::shorthand;

constexpr int32_t kSpool = game::object::o_bullet_spool;
constexpr int32_t kGround = game::object::o_bullet_spool_hit_ground;
constexpr int32_t kWall = game::object::o_bullet_spool_hit_wall;
constexpr double kFireSound = game::sound::snd_spool_shot;  // the gun's, played by the player as it fires
constexpr double kHitSound = game::sound::snd_spool_hit, kWallSound = game::sound::snd_spool_wall;
constexpr double kSpinSound = game::sound::snd_spool_spin;
constexpr double kFlight = game::sprite::s_spool_flight;
constexpr double kOwnSprite = game::sprite::s_bullet_spool;
constexpr double kSpoolGun = 41;

using SpoolRun = framebullet::BulletRun<game::event::o_bullet_spool_Step_0>;

// The effects alive now, each with its place, depth, animation speed and angle.
inline std::string Effects() { return framebullet::Effects({{kWall, "wall effect"}, {kGround, "ground effect"}}); }
// The gun values the scenes fire with: damage and knock-back that show in
// every hit.
const bullettest::Gun kGun = {
    .knockoff = 2, .knockoffFade = 0.1, .hitpoints = 0.5, .sound = kHitSound, .environmentSound = kWallSound};
inline bullettest::Gun Spool(double speed, double range, double dir = 0) {
    return framebullet::Aim(kGun, speed, range, dir);
}
const std::string kHit = "sound=533 priority=12 loop=0 pitch=-1\n";
const std::string kEnv = "sound=534 priority=12 loop=0 pitch=-1\n";
// The spin-up's sound as the life cases tell it, the step and place following.
const std::string kSpinHeard = "sound=535 priority=11 loop=0 pitch=-1";

// The spin-up's state of a shot: its speed, whether it spins up or is done
// with it, its picture (its own or the flight's), animation speed and angle,
// and how far ahead its wall mark goes.
inline std::string Spin(CInstance* b) {
    const double sprite = Get(b, var::sprite_index);
    return "speed " + R(Get(b, var::bullet_speed)) + " up " + V(b, var::spool_up) + " over " +
           V(b, var::spool_over) + " " +
           (sprite == kOwnSprite ? "own picture" : sprite == kFlight ? "flight picture" : "picture " + N(sprite)) +
           " animating " + V(b, var::delta_image_speed) + " angle " +
           V(b, var::image_angle) + " offset " + V(b, var::s_offset);
}

// ---------------------------------------------------------------------------
// The Create

// A new shot holds the shot's defaults, nothing flown and its start where it
// was made, its spin-up not begun, 20 pixels to go before it, the full speed
// not kept yet and its wall mark 2 pixels ahead; its picture stands still on
// its first frame, and it counts down one delta alarm, not yet set. It is
// not hidden and keeps no hit flag.
TEST(BulletsSpool, TheCreateSetsTheShotsDefaultsAndTheSpinUpsStartValues) {
    const framebullet::FieldList fields = framebullet::ShotDefaultsThen(
        {&var::distance, &var::dist_start_x, &var::dist_start_y, &var::spool_over, &var::spool_up, &var::spool_dist,
         &var::old_bullet_speed, &var::s_offset, &var::delta_image_speed, &var::image_index, &var::delta_alarms,
         &var::visible, &var::hit_once});
    SpoolRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        framebullet::MadeAtTwoPlaces(run, c, kSpool, [&](CInstance* b) {
            return framebullet::Fields(b, fields) + " delta_alarm[0]=" + V(b, var::delta_alarm, 0);
        });
    };
    EXPECT_EQ(run.Run(5), framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                  return framebullet::kShotDefaultsMade + " distance=0 dist_start_x=" + x + " dist_start_y=" + y +
                         " spool_over=0 spool_up=0 spool_dist=20 old_bullet_speed=0 s_offset=2 delta_image_speed=0 "
                         "image_index=0 delta_alarms=1 visible=1 hit_once=unset delta_alarm[0]=0";
              }));
}

// ---------------------------------------------------------------------------
// The spin-up

// A shot's life as the life cases tell it: fired along 0 from (100, 150) at
// the gun's speed 10 with a long range, at the case's dtr, the game paused
// once its unpaused step pausedFrom is over, for pausedFor frames; each
// change of its spin-up state told after the step that made it ("step s: at
// x", Spin and its frame), and its place after the step that follows Alarm
// 0; its
// sounds, its Alarm 0 and its animation's end told with the unpaused step
// they come in (Alarm 0 with the frames since it was fired too).
struct LifeCase {
    double dtr;
    int32_t pausedFrom = 0, pausedFor = 0;
    double imageAt = -1;  // where the spin picture is put as the spin-up sounds; below 0 left as it is
};
inline std::string Lives(std::span<const LifeCase> cases, int32_t each) {
    SpoolRun run;
    double id = -1;
    int32_t steps = 0, fired = 0, overAt = -1, pausedAt = -1;
    const LifeCase* now = nullptr;
    std::string last;
    run.harness.WatchEvent(game::event::o_bullet_spool_Step_0, [&](CInstance* self, CInstance*) {
        if (self->id == int32_t(id) && !script::Paused()) ++steps;
    });
    run.harness.WatchEvent(game::event::o_bullet_spool_Alarm_0, [&](CInstance* self, CInstance*) {
        if (self->id == int32_t(id))
            run.harness.Report("Alarm 0 in step " + std::to_string(steps) + ", frame " +
                               std::to_string(run.harness.FramesStarted() - 1 - fired) + " since fired");
    });
    run.harness.WatchEvent(game::event::o_bullet_spool_Other_7, [&](CInstance* self, CInstance*) {
        if (self->id == int32_t(id)) run.harness.Report("animation end in step " + std::to_string(steps));
    });
    framebullet::WatchSoundsBy(run, {kSpinSound, kHitSound, kWallSound}, {}, [&](CInstance* self) {
        if (now && now->imageAt >= 0) Set(self, var::image_index, now->imageAt);
        return " in step " + std::to_string(steps) + " from " + R(Get(self, var::x));
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        int32_t phase = 0;
        const LifeCase* k = framebullet::CaseAt(frame, cases, phase, each);
        if (!k) return;
        now = k;
        if (phase == 0) {
            *run.dtr = k->dtr;
            std::string paused;
            if (k->pausedFor > 0)
                paused = ", paused " + std::to_string(k->pausedFor) + " frames after step " +
                         std::to_string(k->pausedFrom);
            run.harness.Report("dtr " + N(k->dtr) + paused + ":");
            steps = 0;
            overAt = pausedAt = -1;
            last.clear();
            fired = frame;
            id = framebullet::FireAnimated(run.PlayerIn(0), kSpool, 100, 150, Spool(10, 5000), 0);
            return;
        }
        if (k->pausedFor > 0 && pausedAt < 0 && steps == k->pausedFrom) {
            pausedAt = frame;
            SetGlobal(var::paused, 1);
        }
        if (pausedAt >= 0 && frame == pausedAt + k->pausedFor) SetGlobal(var::paused, 0);
        if (CInstance* b = bullettest::Find(id)) {
            const std::string state = Spin(b);
            if (state != last) {
                run.harness.Report("step " + std::to_string(steps) + ": at " + R(Get(b, var::x)) + " " + state +
                                   " frame " + R(Get(b, var::image_index)));
                last = state;
                if (script::Eq(Get(b, var::spool_over), 1)) overAt = steps;
            } else if (overAt >= 0 && steps == overAt + 1) {
                run.harness.Report("step " + std::to_string(steps) + ": at " + R(Get(b, var::x)));
            }
        }
        if (phase == each - 1) framebullet::Sweep(c, {kSpool});
    };
    return run.Run(4 + each * int32_t(cases.size()));
}

// The life a case expects, flying 10 a step in full: at a third of that, 3
// a step, from its second step, the spin-up in the first step that starts
// strictly more than 20 out (where the sound plays, before the step's
// flight), at 0.3 a step from that step on for the 21 delta steps of 0.35
// seconds, counted down from that step's End Step on and held by a pause,
// then Alarm 0 and the full speed. The spin picture turns 0.2 a frame from
// the frame after the spin-up's step, a pause holding it once it has taken
// its first frame. Each value a step takes is that x dtr.
inline std::string LifeText(const LifeCase& k) {
    const double d = k.dtr;
    int32_t moves = 1;
    while (!(moves * 3 * d > 20 + 1e-5)) ++moves;
    const int32_t spin = moves + 2;                                      // the step that spins up
    const int32_t alarm = spin + int32_t(std::ceil(21 / d - 1e-9)) - 1;  // the step whose End Step ends it
    const double out = 100 + moves * 3 * d;
    auto at = [&](int32_t step) { return framebullet::R(out + (step - spin + 1) * 0.3 * d); };
    auto spinning = [&](int32_t step, const char* animating, double frame) {
        return "step " + std::to_string(step) + ": at " + at(step) + " speed 0.3 up 1 over 0 own picture animating " +
               animating + " angle 0 offset 2 frame " + framebullet::R(frame) + "\n";
    };
    std::string text = "dtr " + N(d);
    if (k.pausedFor)
        text += ", paused " + std::to_string(k.pausedFor) + " frames after step " + std::to_string(k.pausedFrom);
    text += ":\nstep 1: at 100 speed 3 up 0 over 0 own picture animating 0 angle 0 offset 2 frame 0\n";
    text += kSpinHeard + " in step " + std::to_string(spin) + " from " + R(out) + "\n";
    text += spinning(spin, "0.2", 0);
    if (k.pausedFor) {
        const double frame = (k.pausedFrom - spin + 1) * 0.2 * d;
        text += spinning(k.pausedFrom, "0", frame) + spinning(k.pausedFrom + 1, "0.2", frame);
    }
    text += "Alarm 0 in step " + std::to_string(alarm) + ", frame " + std::to_string(alarm - 1 + k.pausedFor) +
            " since fired\n";
    text += "step " + std::to_string(alarm) + ": at " + at(alarm) +
            " speed 10 up 1 over 1 flight picture animating 0 angle 180 offset 5 frame 0\n";
    text += "step " + std::to_string(alarm + 1) + ": at " + R(out + (alarm - spin + 1) * 0.3 * d + 10 * d) + "\n";
    return text;
}

// At dtr 0.5, 1 and 2 the shot takes the full speed aside on its first step
// and creeps out at 0.3 of it; the step that starts more than 20 pixels out
// spins it up (a shot passing 20 within a step's parts creeps on to the end
// of that step): it plays sound 535 at priority 11, slows to 0.3 a step and
// animates at 0.2, its own picture; 0.35 seconds later (21 delta steps,
// whatever the dtr) Alarm 0 gives it back its full speed in the flight
// picture on frame 0, turned half a turn from its flight, its wall mark 5
// pixels ahead. A pause in the spin-up holds the alarm and the picture: the
// spin-up lasts as many unpaused steps.
TEST(BulletsSpool, TheShotCreepsOutSpinsUpPast20AtAStepsStartAndFliesOnAtFullSpeedAfterTheAlarm) {
    const LifeCase cases[] = {{0.5}, {1}, {2}, {1, 12, 10}};
    std::string expected;
    for (const LifeCase& k : cases) expected += LifeText(k);
    EXPECT_EQ(Lives(cases, 100), expected);
}

// Where the spin picture reaches its last frame before Alarm 0 (put on
// frame 3.5 as the spin-up begins), its animation end stops it on frame 4,
// held until Alarm 0 puts the flight picture's frame 0 in its place.
TEST(BulletsSpool, TheSpinPictureEndingBeforeTheAlarmHoldsFrameFourUntilIt) {
    const LifeCase cases[] = {{1, 0, 0, 3.5}};
    // At 0.2 a frame from 3.5 the picture passes its fifth frame as the
    // eighth frame after the spin-up's step begins.
    EXPECT_EQ(Lives(cases, 60),
              "dtr 1:\nstep 1: at 100 speed 3 up 0 over 0 own picture animating 0 angle 0 offset 2 frame 0\n" +
                  kSpinHeard + " in step 9 from 121\n"
                  "step 9: at 121.3 speed 0.3 up 1 over 0 own picture animating 0.2 angle 0 offset 2 frame 3.5\n"
                  "animation end in step 16\n"
                  "step 17: at 123.7 speed 0.3 up 1 over 0 own picture animating 0 angle 0 offset 2 frame 4\n"
                  "Alarm 0 in step 29, frame 28 since fired\n"
                  "step 29: at 127.3 speed 10 up 1 over 1 flight picture animating 0 angle 180 offset 5 frame 0\n"
                  "step 30: at 137.3\n");
}

// ---------------------------------------------------------------------------
// What a part meets, in order

// A scene the shot flies into from (150, 150), creeping at 3 a step in parts
// of 2 and 1; what the case reports is what its instances show once the shot
// is done.
struct Scene {
    std::string name;
    double range, dir;
    framebullet::Build build;
    std::string expected;
};

// Each part runs the target test (enemy, static enemy, boss, each only its
// nearest), then the wall test, then the range end; the first that holds
// ends the shot: a hit with the hit sound and no effect; a wall with its
// breakable, ghost and door handled, then the wall effect 2 pixels ahead at
// the shot's depth, turned half a turn from the flight, and the environment
// sound; a boss that takes no damage the same wall effect one depth in
// front of the boss; past the range, strictly beyond it, the ground effect
// where the shot is, at its depth, then the environment sound.
TEST(BulletsSpool, EachPartTestsTargetsThenWallsThenTheRangeAndEachStopLeavesItsMark) {
    const std::string wallAt152 = "shot gone; wall effect at 154 150 depth -154 speed 0.5 angle 180\n";
    const std::string upWall = "shot gone; wall effect at 150 146 depth -154 speed 0.5 angle 270\n";
    const std::string groundAt155 = "after one step at 153 150 distance 3\n" + kEnv +
                                    "shot gone; ground effect at 155 150 depth -154 speed 0.3 angle 0\n";
    const double back = std::atan2(3.0, -6.0) * 180 / M_PI;
    using namespace framebullet;
    std::vector<Scene> scenes = {
        {"an enemy and a wall in one part", 200, 0, EnemyAndWall(152),
         kHit + "HitEnemy target=enemy damage=0.5 knockoff=2 fade=0.1 dir=" + N(back) +
             " alarm=0 by=shooter\nshot gone; no effect\n"},
        {"an enemy and a static enemy in one part", 200, 0, EnemyAndStatic(152),
         kHit + "HitEnemy target=enemy damage=0.5 knockoff=2 fade=0.1 dir=180 alarm=0 by=shooter\n"
                "shot gone; no effect\n"},
        {"a static enemy, a boss and a wall in one part", 200, 0, StaticBossAndWall(152, 156, 152),
         kHit + "HitStaticEnemy target=static damage=0.5 splat=1 dir=180 alarm=0 by=shooter\nshot gone; no effect\n"},
        {"a boss that can be hurt and a wall", 200, 0, BossOf(152, 3, 1, NAN, 152),
         "HitBoss target=boss damage=0.5 by=shooter\n" + kHit + "shot gone; no effect\nboss_lives 2.5\n"},
        {"a boss that cannot be hurt now", 200, 0, BossOf(152, 3, 0, 37),
         kEnv + "shot gone; wall effect at 154 150 depth 36 speed 0.5 angle 180\nboss_lives 3\n"},
        {"a boss out of lives", 200, 0, BossOf(152, 0, 1, -20, NAN, true),
         kEnv + "shot gone; wall effect at 154 150 depth -21 speed 0.5 angle 180\n"},
        {"a wall past the range", 1, 0, WallAt(152), kEnv + wallAt152},
        {"the range reached exactly", 3, 0, Nothing, groundAt155},
        {"the range passed by less than the epsilon", 2.999995, 0, Nothing, groundAt155},
        {"the range passed by more than the epsilon", 2.9999, 0, Nothing,
         kEnv + "shot gone; ground effect at 153 150 depth -154 speed 0.3 angle 0\n"},
        {"the range end flying up", 2, 90, Nothing,
         kEnv + "shot gone; ground effect at 150 147 depth -154 speed 0.3 angle 0\n"},
        {"a dead enemy before a wall", 200, 0, EnemyBeforeWall(152, 152, 0, 0), kEnv + wallAt152},
        {"an invincible enemy before a wall", 200, 0, EnemyBeforeWall(152, 152, 5, 1), kEnv + wallAt152},
        {"the nearest enemy off the line, a farther one on it", 3, 0, NearestOffTheLine, groundAt155},
        {"a prop, flying up", 200, 90, PropAt(142, 130),
         kEnv + upWall + "prop gone, destroyed toward 90 for shooter\n"},
        {"a hidden door that may show", 200, 0, HiddenDoor(152, 142, 1), kEnv + wallAt152 + "door hidden 0\n"},
        {"a hidden door that may not show", 200, 0, HiddenDoor(152, 142, 0), kEnv + wallAt152 + "door hidden 1\n"},
    };
    for (const StatueCase& st : kStatueCases)
        scenes.push_back({StatueName(st), 200, 90, StatueAt(142, 130, st),
                          kEnv + upWall + "statue release_ghost " +
                              (st.released ? "1 first_dir 270" : "0 first_dir -1") + "\n"});

    SpoolRun run;
    SceneTable<Scene> table{run, scenes, {kSpool, kWall, kGround}};
    WatchHits(run, table.stage.names, {kHitSound, kWallSound, kSpinSound});
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) NotePropEnds();
        table.Step(
            frame, c,
            [&](const Scene& s) {
                return bullettest::Fire(run.PlayerIn(0), kSpool, 150, 150, Spool(10, s.range, s.dir));
            },
            [](double id) { return "shot " + Flown(id) + ";" + Effects(); });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected());
}

// At a wall the shot first breaks what breaks there, frees a ghost and shows
// a hidden door it touches, and only then makes its wall effect and plays
// its sound.
TEST(BulletsSpool, AtAWallTheDoorShowsBeforeTheWallEffectAndTheSound) {
    SpoolRun run;
    double door = -1;
    framebullet::WatchTheDoor(run, game::event::o_bullet_spool_hit_wall_Create_0, {kWallSound}, door);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            door = framebullet::Door(c, 152, 142, 1, 1);
            bullettest::Fire(run.PlayerIn(0), kSpool, 150, 150, Spool(10, 200));
        }
    };
    EXPECT_EQ(run.Run(8), "wall effect made, door hidden 0\n" + kEnv + "door hidden 0\n");
}

// Walls met while the shot creeps out (it stops at 108), while it spins up
// (at 122.5, 0.3 a step on from 121) and in flight (at 159.3, 2 a part on
// from 127.3): its wall effect lies 2 pixels ahead in the first two, 5 in
// flight. A range of 20 or less ends it on the ground before it ever spins
// up.
TEST(BulletsSpool, ItsWallMarkLiesTwoAheadUntilTheAlarmAndFiveAfterAndAShortRangeEndsItBeforeTheSpinUp) {
    struct Case {
        const char* name;
        double wallX, range;
    };
    const Case cases[] = {
        {"a wall while it creeps out", 110, 1000},
        {"a wall while it spins up", 125, 1000},
        {"a wall in flight", 160, 1000},
        {"a range of 20", 1000, 20},
    };
    SpoolRun run;
    framebullet::NoteSounds(run, {kSpinSound, kHitSound, kWallSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        int32_t phase = 0;
        const Case* k = framebullet::CaseAt(frame, cases, phase, 50);
        if (!k) return;
        if (phase == 0) {
            run.harness.Report(std::string(k->name) + ":");
            Made(c, object::kWall, k->wallX, 142);
            id = framebullet::FireAnimated(run.PlayerIn(0), kSpool, 100, 150, Spool(10, k->range), 0);
        } else if (id >= 0 && !bullettest::Find(id)) {
            // Told in the frame after the one it ended in.
            run.harness.Report("shot gone;" + Effects());
            id = -1;
        }
        if (phase == 49) framebullet::SweepScene(c, {kSpool, kWall, kGround});
    };
    EXPECT_EQ(run.Run(4 + 50 * int32_t(std::size(cases))),
              "a wall while it creeps out:\nsound 534\n"
              "shot gone; wall effect at 110 150 depth -154 speed 0.5 angle 180\n"
              "a wall while it spins up:\nsound 535\nsound 534\n"
              "shot gone; wall effect at 124.5 150 depth -154 speed 0.5 angle 180\n"
              "a wall in flight:\nsound 535\nsound 534\n"
              "shot gone; wall effect at 164.3 150 depth -154 speed 0.5 angle 180\n"
              "a range of 20:\nsound 534\nshot gone; ground effect at 121 150 depth -154 speed 0.3 angle 0\n");
}

// ---------------------------------------------------------------------------
// Made inside a target or a wall

// A shot made inside an enemy in a wall, a static enemy, a boss, a wall or a
// prop meets nothing in its first step and meets it in its second, where it
// stands (speed 0: one part of 0), its wall mark 2 pixels ahead.
TEST(BulletsSpool, AShotMadeInsideATargetOrAWallMeetsNothingOnItsFirstStepAndMeetsItOnTheSecond) {
    using namespace framebullet;
    const std::string wall = kEnv + "shot gone; wall effect at 152 150 depth -154 speed 0.5 angle 180\n";
    const std::vector<Scene> cases = {
        {"an enemy in a wall", 200, 0, InEnemyInAWall,
         kHit + "HitEnemy target=enemy damage=0.5 knockoff=2 fade=0.1 dir=0 alarm=0 by=shooter\n"
                "shot gone; no effect\n"},
        {"a static enemy", 200, 0, InStaticEnemy,
         kHit + "HitStaticEnemy target=static damage=0.5 splat=1 dir=0 alarm=0 by=shooter\nshot gone; no effect\n"},
        {"a boss", 200, 0, InBoss(), "HitBoss target=boss damage=0.5 by=shooter\n" + kHit + "shot gone; no effect\n"},
        {"a wall", 200, 0, InWall, wall},
        {"a prop", 200, 0, InProp, wall + "prop gone, toward 0\n"},
    };
    SpoolRun run;
    SceneTable<Scene> table{run, cases, {kSpool, kWall, kGround}, 3, NAN};
    WatchHits(run, table.stage.names, {kHitSound, kWallSound, kSpinSound});
    table.first = [](double id) {
        return "first step: shot " + Flown(id) + " speed " + V(id, var::bullet_speed) + ";" + Effects();
    };
    table.flying = nullptr;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) NotePropEnds();
        table.Step(
            frame, c,
            [&](const Scene& s) {
                g_props.ends.clear();
                return bullettest::Fire(run.PlayerIn(0), kSpool, 150, 150, Spool(0, s.range, s.dir));
            },
            [](double id) {
                std::string text = "shot " + Flown(id) + ";" + Effects();
                for (const PropEnd& e : g_props.ends) text += "\nprop gone, toward " + N(e.dir);
                return text;
            });
    };
    EXPECT_EQ(run.Run(table.Frames()),
              table.Expected(
                  [](const Scene&) { return "first step: shot at 150 150 distance 0 speed 0; no effect\n"; }));
}

// ---------------------------------------------------------------------------
// Tournament

// In a tournament the shot hurts only a player in the move state who is not
// invincible, and nobody while it touches its own shooter; enemies and
// bosses are not tested. The damage is bullet_hitpoints as it is, not
// rounded up, the direction from the start to the player half a turn round.
TEST(BulletsSpool, ATournamentShotHurtsOnlyAMovingVulnerableOtherPlayerWithItsDamageAsItIs) {
    const std::vector<framebullet::DuelCase> cases = framebullet::DuelCases({
        {"a player moving, damage 0.5", 158, 150, 289, 0, 0.5, false, false, false, 0.5},
        {"a player above the line, damage 2", 158, 146, 289, 0, 2, false, false, false, 2},
        {"a player below the line, damage 1.2", 158, 154, 289, 0, 1.2, false, false, false, 1.2},
    });
    SpoolRun run;
    const framebullet::Duel duel(run);
    Names names;
    framebullet::WatchHits(run, names, {kHitSound, kWallSound, kSpinSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        duel.Play(
            frame, c, names, cases,
            [&](const framebullet::DuelCase& d) { id = duel.Fire(c, names, d, kSpool, Spool(10, 9)); },
            [&] { return "shot " + Flown(id) + ";" + Effects(); }, {kSpool, kWall, kGround}, 8);
    };
    EXPECT_EQ(run.Run(4 + 8 * int32_t(std::size(cases))),
              framebullet::DuelText(cases, kHit, 2, "shot gone; no effect\n",
                                     kEnv + "shot gone; ground effect at 161 150 depth -154 speed 0.3 angle 0\n"));
}

// ---------------------------------------------------------------------------
// The pause

// While the game is paused a shot keeps its place and its depth, held by the
// pause script; one made during the pause waits where it was made until the
// pause ends and takes its first step then; both creep a whole step of 0.3
// x bullet_speed x dtr (fired at 20 / 3: 2 a step at dtr 1) from the step
// after, at dtr 1 and at dtr 2.
TEST(BulletsSpool, APausedShotKeepsItsPlaceAndOneMadeInThePauseTakesItsFirstStepOnlyAfterIt) {
    SpoolRun run;
    framebullet::PauseCases pause;
    const std::string got = pause.Play(run, {kSpool}, [&](double x, double y) {
        return bullettest::Fire(run.PlayerIn(0), kSpool, x, y, Spool(20.0 / 3, 1000, 270));
    });
    EXPECT_EQ(got, framebullet::PauseCases::HeldText(2));
}

// ---------------------------------------------------------------------------
// The effects

// The wall effect plays its four frames once at 0.5 a step, the ground
// effect at 0.3, and each is gone; a pause holds them.
TEST(BulletsSpool, EachEffectPlaysItsAnimationOnceAtItsSpeedAndAPauseHoldsIt) {
    using framebullet::EffectRounds;
    SpoolRun run;
    EffectRounds rounds;
    EXPECT_EQ(
        rounds.Play(run, EffectRounds::AtAWallAndPastTheRange(kSpool, [](double range) { return Spool(20, range); }),
                    {object::kWall}, {{kWall, "wall"}, {kGround, "ground"}}, " effect seen at "),
        EffectRounds::Text(" effect seen at ",
                           {{"wall", EffectRounds::Lived(0.5)}, {"ground", EffectRounds::Lived(0.3)}}));
}

// ---------------------------------------------------------------------------
// A real player's shot

// A player armed with the spool fires through the move state (the gun
// sounds as it fires): the shot
// keeps the direction the firing code gave it, creeps out at 3 a step (0.3
// of the gun's 10), spins up once it is clear of the muzzle (heard once),
// flies on at 10 and hurts an enemy standing on its line 60 pixels out
// through the hit rule with the gun's damage and hit sound, back toward its
// start, and ends, leaving no effect.
TEST(BulletsSpool, ARealPlayersShotCreepsSpinsUpFliesHurtsAnEnemyOnItsLineAndEnds) {
    constexpr int32_t kPress = 5;
    SpoolRun run;
    Names names;
    double back = 0;
    framebullet::WatchHitsBack(run, names, back);
    framebullet::NoteSounds(run, {kFireSound, kHitSound, kWallSound, kSpinSound});
    framebullet::Shots shots(run, kSpool, game::event::o_bullet_spool_Step_0);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == kPress) {
            framebullet::ArmStanding(p, kSpoolGun);
            names.of[p->id] = "the player";
        }
        for (CInstance* b : shots.Aimed()) {
            run.harness.Report("shot turned " + N(Get(b, var::bullet_dir) - shots.given[b->id]) + ", creeping at " +
                               V(b, var::bullet_speed) + " of " + V(b, var::old_bullet_speed) + ", range " +
                               V(b, var::bullet_distance) + ", sounds " + V(b, var::bullet_sound) + " " +
                               V(b, var::bullet_environment_sound));
            framebullet::EnemyOnItsLine(c, b, names, back, 60, 5);
        }
        if (frame == kPress + 60) {
            run.harness.Report(
                "shots left " + std::to_string(gameharness::LiveInstances(kSpool).size()) + ", effects " +
                std::to_string(gameharness::LiveInstances(kWall).size() + gameharness::LiveInstances(kGround).size()));
            Sweep(c, {kSpool, enemytest::kEnemy});
        }
        framebullet::HoldFire(p, frame == kPress);
    };
    EXPECT_EQ(run.Run(kPress + 61),
              "sound 532\nshot turned 0, creeping at 3 of 10, range 400, sounds 533 534\nsound 535\nsound 533\n"
              "HitEnemy the enemy damage 4 knock-back 3 0.1 back along the line 0.000 by the player\n"
              "shots left 0, effects 0\n");
}

}  // namespace bullets_spool
