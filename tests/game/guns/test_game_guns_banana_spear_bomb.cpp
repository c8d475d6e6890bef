// Bullets: the spear bomb and the banana. The bomb's life from its firing to
// its blast (stuck in a wall at one and two times the frame time, and held
// by a pause), struck bombs that blow on their next step, the blast's ring
// hurting in the shooter's name; the banana hurting each target once through
// walls, its hearts, its tournament strikes and its pause.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_banana_spear_bomb {

using namespace framebullet::shorthand;
using bullettest::Find;

constexpr int32_t kBomb = game::object::o_bullet_spear_bomb;
constexpr int32_t kBombShadow = game::object::o_bullet_spear_bomb_shadow;
constexpr int32_t kBanana = game::object::o_bullet_banana;
constexpr int32_t kHeart = game::object::o_hearth;
constexpr double kHitSound = 583, kStickSound = 584, kFuseSound = 589, kBlastSound = 467;
constexpr double kBananaSound = 569;

using ShotRun = framebullet::BulletRun<game::event::o_bullet_spear_bomb_Step_0, game::event::o_bullet_banana_Step_0>;

// The spear bomb gun's values as the scenes fire them: size, damages and
// knock-back that show in the ring.
inline bullettest::Gun BombGun(double dir = 0) {
    return {.speed = 5,
            .dir = dir,
            .distance = 9999,
            .spread = 45,
            .knockoff = 2.5,
            .knockoffFade = 0.15,
            .hitpointsStatic = 7,
            .hitpoints = 3,
            .sound = kHitSound,
            .environmentSound = kStickSound};
}

// What the bomb shows of its phase (what tells a phase from the next), and
// where its counts stand.
inline std::string Phase(CInstance* b) {
    return framebullet::Fields(b, {&var::stop_now, &var::can_explode, &var::exploding, &var::sprite_index,
                                    &var::delta_image_speed, &var::pause_started});
}
inline std::string Counts(CInstance* b) {
    return " wait_time=" + R(Get(b, var::wait_time)) + " image_index=" + R(Get(b, var::image_index));
}

// The ring as the blast left it.
inline std::string Ring(const Names& names) {
    std::string text;
    for (int32_t r : gameharness::LiveInstances(object::kExplosionRing)) {
        CInstance* i = InstanceHash::Find(r);
        text += "ring at " + V(i, var::x) + " " + V(i, var::y) + " attacker=" + names(Get(i, var::attacker_id));
        for (const VariableRefEntry* v : {&var::circle_size_start, &var::no_attacker, &var::bomb_damage,
                                          &var::bomb_damage_p, &var::bomb_knockoff, &var::bomb_knockoff_fade})
            text += " " + std::string(v->name) + "=" + V(i, *v);
        text += "\n";
    }
    return text;
}

// How often `line` stands in `text`.
inline int32_t Occurrences(const std::string& text, const std::string& line) {
    int32_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

// ---------------------------------------------------------------------------
// The Create, the first step and the shadow

// A new bomb holds the shot's defaults, hidden, with nothing stopped, a wait
// of 60 and no animation, its range start where it was made, and a hidden
// shadow of its own made where it stands at depth 0. Its first step shows
// it and its shadow, turned back along its way, and sorts it by its y, but
// neither moves it nor places the shadow; the end of each later flight step
// puts the shadow 2 below it at its angle, a strike's step too.
TEST(BulletsSpearBomb, ItsCreateMakesAHiddenShadowItsFirstStepShowsBothAndItsFlightCarriesTheShadow) {
    ShotRun run;
    double id = -1, shadow = -1;
    auto tell = [&](const char* when) {
        CInstance* b = Find(id);
        CInstance* s = Find(shadow);
        run.harness.Report(std::string(when) + ": bomb " + V(b, var::x) + " " + V(b, var::y) + " " +
                           framebullet::Fields(b, {&var::visible, &var::image_angle, &var::depth, &var::first_time}) +
                           " | shadow " + V(s, var::x) + " " + V(s, var::y) + " " +
                           framebullet::Fields(s, {&var::visible, &var::image_angle, &var::depth}));
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            Set(p, var::x, 60);
            Set(p, var::y, 60);
            CInstance* made = Find(Made(c, kBomb, 100, 120, 7));
            run.harness.Report(
                "made: " +
                framebullet::Fields(made, {&var::pause_started, &var::bullet_id, &var::bullet_spread,
                                            &var::bullet_hitpoints, &var::bullet_hitpoints_static, &var::bullet_sound,
                                            &var::bullet_environment_sound, &var::first_time, &var::distance,
                                            &var::dist_start_x, &var::dist_start_y, &var::visible, &var::stop_now,
                                            &var::can_explode, &var::wait_time, &var::exploding,
                                            &var::delta_image_speed}));
            CInstance* s = Find(Get(made, var::shadow));
            run.harness.Report("its shadow: " + std::string(s && s->objectIndex == kBombShadow ? "made" : "none") +
                               " at " + V(s, var::x) + " " + V(s, var::y) + " " +
                               framebullet::Fields(s, {&var::visible, &var::depth}));
            Sweep(c, {kBomb, kBombShadow});
            framebullet::Enemy(c, 170, 150, 5, 0);
            id = bullettest::Fire(p, kBomb, 150, 150, BombGun(0));
            shadow = Get(Find(id), var::shadow);
        }
        if (frame >= 5 && frame <= 8 && Find(id)) tell(("after step " + std::to_string(frame - 4)).c_str());
    };
    EXPECT_EQ(run.Run(10),
              "made: pause_started=0 bullet_id=0 bullet_spread=0 bullet_hitpoints=0 bullet_hitpoints_static=0 "
              "bullet_sound=-1 bullet_environment_sound=-1 first_time=1 distance=0 dist_start_x=100 dist_start_y=120 "
              "visible=0 stop_now=0 can_explode=0 wait_time=60 exploding=0 delta_image_speed=0\n"
              "its shadow: made at 100 120 visible=0 depth=0\n"
              "after step 1: bomb 150 150 visible=1 image_angle=180 depth=-154 first_time=0 | shadow 150 150 "
              "visible=1 image_angle=0 depth=0\n"
              "after step 2: bomb 155 150 visible=1 image_angle=180 depth=-154 first_time=0 | shadow 155 152 "
              "visible=1 image_angle=180 depth=0\n"
              "after step 3: bomb 160 150 visible=1 image_angle=180 depth=-154 first_time=0 | shadow 160 152 "
              "visible=1 image_angle=180 depth=0\n"
              "after step 4: bomb 162 150 visible=1 image_angle=180 depth=-154 first_time=0 | shadow 162 152 "
              "visible=1 image_angle=180 depth=0\n");
}

// ---------------------------------------------------------------------------
// The bomb's life

struct LifeCase {
    const char* name;
    double dtr;
    int32_t pauseFrom, pauseSteps;  // steps of the bomb's own held by a pause
};

// A bomb fired at (150, 150) along 0 at a wall whose face is at 162: what
// it shows after each step of its own where its phase changes (the pause,
// where the case has one, held from the start of its step `pauseFrom`), its
// animations' ends, what an armed bomb shows as its step starts, the sounds
// of its life and the blast it leaves; the transcript.
inline std::string Life(const LifeCase& k) {
    ShotRun run;
    *run.dtr = k.dtr;
    Names names;
    double id = -1, shadow = -1;
    int32_t steps = 0;
    std::string last;
    framebullet::WatchSounds(run, {kHitSound, kStickSound, kFuseSound, kBlastSound});
    run.harness.WatchEvent(game::event::o_bullet_spear_bomb_Step_0, [&](CInstance* b, CInstance*) {
        ++steps;
        SetGlobal(var::paused, steps >= k.pauseFrom && steps < k.pauseFrom + k.pauseSteps ? 1 : 0);
        if (Get(b, var::can_explode) == 1)
            run.harness.Report("step " + std::to_string(steps) + " starts armed:" + Counts(b) + " " +
                               framebullet::Fields(b, {&var::delta_image_speed}));
    });
    run.harness.WatchEvent(game::event::o_bullet_spear_bomb_Other_7, [&](CInstance* b, CInstance*) {
        run.harness.Report("animation end at step " + std::to_string(steps) + " on sprite " + V(b, var::sprite_index));
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            names.of[p->id] = "the shooter";
            Made(c, object::kWall, 162, 142);
            id = bullettest::Fire(p, kBomb, 150, 150, BombGun());
            shadow = Get(Find(id), var::shadow);
            return;
        }
        if (id < 0) return;
        CInstance* b = Find(id);
        if (!b) {
            std::string ring = Ring(names);
            if (!ring.empty()) ring.pop_back();
            run.harness.Report("after step " + std::to_string(steps) + ": bomb gone, shadow " +
                               (Find(shadow) ? "left" : "gone") + "\n" + ring);
            run.harness.FinishAfterThisFrame();
            id = -1;
            return;
        }
        const std::string now = Phase(b);
        if (now != last)
            run.harness.Report("after step " + std::to_string(steps) + ": at " + V(b, var::x) + " depth " +
                               V(b, var::depth) + " " + now + Counts(b));
        last = now;
    };
    return run.Run(200);
}

// Flying at 5 a step it sticks in the first part past x 158 (its 8-pixel
// box meets the wall's face at 162): the environment sound, frames from 1 at
// 0.35. From the next step its wait runs down by dtr, its sticking animation
// ending in between turns it to the still fuse; once the wait is no longer
// above 0 the fuse is lit (sprite 1604 from frame 0 at 0.2, sound 589), in
// the 61st step after sticking at dtr 1; the fuse's end shows frame 5 and
// arms it, and its next step blows: the ring gets the gun's spread, both
// damages and the knock-back, the sound is 467, and the bomb and its shadow
// go. A pause holds every count where it stands.
TEST(BulletsSpearBomb, StuckInAWallItWaitsLightsItsFuseAndBlowsAtOneAndTwiceTheFrameTimeAndThroughAPause) {
    struct Timeline {
        LifeCase life;
        int32_t stuck;  // dtr 1 flies 152, 154, 155 in step 2, then 157, 159; dtr 2 flies 152 to 160 in step 2
        double at;
        // The fuse's 6 frames at 0.2 x dtr: 0.2 thirty times falls just short
        // of 6 in the engine's single precision and passes it at the next
        // advance; 0.4 fifteen times reaches it.
        int32_t fuseAdvances;
    };
    const Timeline cases[] = {{{"dtr 1", 1, 0, 0}, 3, 159, 31},
                              {{"dtr 2", 2, 0, 0}, 2, 160, 15},
                              {{"dtr 1, paused 10 steps", 1, 20, 10}, 3, 159, 31}};
    for (const Timeline& t : cases) {
        const LifeCase& k = t.life;
        auto after = [&](int32_t s, const std::string& phase, double wait, double frame) {
            return "after step " + std::to_string(s) + ": at " + N(s == 1 ? 150 : t.at) + " depth -154 " + phase +
                   " wait_time=" + N(wait) + " image_index=" + N(frame) + "\n";
        };
        const std::string stuck = "stop_now=1 can_explode=0 exploding=0 ";
        // The sticking animation runs frames 1 to 5 at 0.35 x dtr, its first
        // advance in the step of sticking.
        const int32_t stickEnd = t.stuck + int32_t(std::ceil(4 / (0.35 * k.dtr))) - 1;
        const int32_t still = stickEnd + 1;
        const double waitThen = 60 - (still - t.stuck) * k.dtr;
        const int32_t lit = t.stuck + int32_t(std::ceil(60 / k.dtr)) + 1 + k.pauseSteps;
        const int32_t fuseEnd = lit + t.fuseAdvances - 1;
        std::string expected =
            after(1, "stop_now=0 can_explode=0 exploding=0 sprite_index=1602 delta_image_speed=0 pause_started=0", 60,
                  1) +
            "sound=584 priority=12 loop=0 pitch=-1\n" +
            after(t.stuck, stuck + "sprite_index=1602 delta_image_speed=0.35 pause_started=0", 60, 1) +
            "animation end at step " + std::to_string(stickEnd) + " on sprite 1602\n" +
            after(still, stuck + "sprite_index=1604 delta_image_speed=0 pause_started=0", waitThen, 0);
        if (k.pauseSteps > 0) {
            // Held from the start of its step 20 to the end of its step 29:
            // the wait stands at what step 19 left.
            const double held = 60 - (k.pauseFrom - 1 - t.stuck) * k.dtr;
            expected += after(k.pauseFrom, stuck + "sprite_index=1604 delta_image_speed=0 pause_started=1", held, 0) +
                        after(k.pauseFrom + k.pauseSteps,
                              stuck + "sprite_index=1604 delta_image_speed=0 pause_started=0", held - k.dtr, 0);
        }
        expected += "sound=589 priority=12 loop=0 pitch=-1\n" +
                    after(lit,
                          "stop_now=1 can_explode=0 exploding=1 sprite_index=1604 delta_image_speed=0.2 "
                          "pause_started=0",
                          0, 0) +
                    "animation end at step " + std::to_string(fuseEnd) + " on sprite 1604\n" + "step " +
                    std::to_string(fuseEnd + 1) +
                    " starts armed: wait_time=0 image_index=5 delta_image_speed=0\n"
                    "sound=467 priority=12 loop=0 pitch=-1\n"
                    "after step " +
                    std::to_string(fuseEnd + 1) + ": bomb gone, shadow gone\nring at " + N(t.at) +
                    " 150 attacker=the shooter circle_size_start=45 no_attacker=0 bomb_damage=3 bomb_damage_p=7 "
                    "bomb_knockoff=2.5 bomb_knockoff_fade=0.15\n";
        EXPECT_EQ(Life(k), expected) << k.name;
    }
}

// ---------------------------------------------------------------------------
// Struck bombs

struct StruckCase {
    const char* name;
    std::function<void(CInstance* c, Names& names)> build;
    std::string expected;
    // In a tournament: the other player held at (otherX, 150) in `state`,
    // invincible or not, the shooter at (shooterX, 150).
    bool tournament = false;
    double otherX = 0, state = 289, invincible = 0, shooterX = 60;
    std::function<std::string()> shows = {};  // what the scene shows once the bomb stopped
};

// A bomb fired at (150, 150) along 0 at 5 a step into a scene (a wall's
// face at 200 behind it all): where it stands after each step of its own,
// its sounds, and where and when it blows; each scene in a run of its own.
inline std::string Struck(const StruckCase& k) {
    ShotRun run;
    if (k.tournament) {
        run.level.players = 2;
        run.level.tOn = 1;
    }
    Names names;
    double id = -1;
    int32_t steps = 0;
    framebullet::WatchSounds(run, {kHitSound, kStickSound, kBlastSound});
    run.harness.WatchEvent(game::event::o_bullet_spear_bomb_Step_0, [&](CInstance*, CInstance*) { ++steps; });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (k.tournament && frame >= 4) {
            CInstance* q = run.PlayerIn(1);
            for (auto [who, x] : {std::pair{p, k.shooterX}, {q, k.otherX}}) {
                Set(who, var::x, x);
                Set(who, var::y, 150);
                Set(who, var::xprevious, x);
                Set(who, var::yprevious, 150);
            }
            Set(q, var::state, k.state);
            Set(q, var::invincible, k.invincible);
            Set(q, var::player_lives, 5);
        } else if (frame == 4) {
            Set(p, var::x, 60);
            Set(p, var::y, 60);
        }
        if (frame == 4) {
            names.of[p->id] = "the shooter";
            Made(c, object::kWall, 200, 142);
            k.build(c, names);
            id = bullettest::Fire(p, kBomb, 150, 150, BombGun());
            return;
        }
        if (id < 0) return;
        CInstance* b = Find(id);
        if (!b) {
            run.harness.Report("step " + std::to_string(steps) + ": blown");
            run.harness.FinishAfterThisFrame();
            id = -1;
            return;
        }
        const bool stopped = Get(b, var::stop_now) == 1, armed = Get(b, var::can_explode) == 1;
        if (steps >= 2)
            run.harness.Report("step " + std::to_string(steps) + ": " + V(b, var::x) +
                               (stopped ? armed ? " struck" : " stuck" : ""));
        if (stopped && !armed) {
            if (k.shows) run.harness.Report(k.shows());
            run.harness.FinishAfterThisFrame();
            id = -1;
        }
    };
    return run.Run(60);
}

// The flight at 5 a step, in parts of 2, 2 and 1, from 150.
inline std::string Path(std::initializer_list<double> xs, int32_t from = 2) {
    std::string text;
    int32_t step = from;
    for (double x : xs) text += "step " + std::to_string(step++) + ": " + N(x) + "\n";
    return text;
}
const std::string kHit = "sound=583 priority=12 loop=0 pitch=-1\n";
const std::string kStick = "sound=584 priority=12 loop=0 pitch=-1\n";
const std::string kBlast = "sound=467 priority=12 loop=0 pitch=-1\n";

// What it meets in flight: the nearest enemy, the nearest static enemy and
// the nearest boss with lives set it off where their box (the boss: its
// mask) first meets it, with the hit sound, and it blows there on its next
// step without moving again; an enemy whose box it is in does not while
// another is nearer; a dead or invincible enemy lets it fly; a boss without
// lives holds it to one part of its flight a step while they touch, and it
// flies on; a level object holds it stuck with the environment sound.
TEST(BulletsSpearBomb, TheNearestLivingTargetSetsItOffToBlowOnItsNextStepWhereItWasStruck) {
    using framebullet::Box;
    const Box wide = {-20, 20, -20, 20};
    const StruckCase cases[] = {
        {"an enemy whose box starts at 164",
         [](CInstance* c, Names&) { framebullet::Enemy(c, 170, 150, 5, 0); },
         // The 8-pixel bomb meets the box once its right edge (x + 3) is on
         // it: at the first part past 161.
         Path({155, 160}) + kHit + "step 4: 162 struck\n" + kBlast + "step 5: blown\n"},
        {"a static enemy whose box starts at 164",
         [](CInstance* c, Names&) { framebullet::StaticEnemy(c, 170, 150, 5, 0); },
         Path({155, 160}) + kHit + "step 4: 162 struck\n" + kBlast + "step 5: blown\n"},
        {"an enemy on the line while a nearer one stands off it",
         [&](CInstance* c, Names&) {
             framebullet::Enemy(c, 170, 150, 5, 0, wide);
             framebullet::Enemy(c, 160, 165, 5, 0, {-2, 2, -2, 2});
         },
         // The one on the line is nearer than the one off it only from x
         // 153.75 on: at 152, inside its box, the bomb flies on.
         kHit + "step 2: 154 struck\n" + kBlast + "step 3: blown\n"},
        {"the same enemy alone",
         [&](CInstance* c, Names&) { framebullet::Enemy(c, 170, 150, 5, 0, wide); },
         kHit + "step 2: 152 struck\n" + kBlast + "step 3: blown\n"},
        {"a dead enemy and an invincible static enemy",
         [](CInstance* c, Names&) {
             framebullet::Enemy(c, 170, 150, 0, 0);
             framebullet::StaticEnemy(c, 180, 150, 5, 1);
         },
         // On to the wall: it sticks once its edge is past 196.
         Path({155, 160, 165, 170, 175, 180, 185, 190, 195}) + kStick + "step 11: 197 stuck\n"},
        {"a boss with lives whose mask starts at 170",
         [](CInstance* c, Names&) { framebullet::Boss(c, 170, 142, 3, 0); },
         Path({155, 160, 165}) + kHit + "step 5: 167 struck\n" + kBlast + "step 6: blown\n"},
        {"a boss without lives whose mask runs from 170 to 185",
         [](CInstance* c, Names&) { framebullet::Boss(c, 170, 142, 0, 1); },
         // Touching it from 167 (the first part past 166) to 189, one part a
         // step; then on to the wall.
         Path({155, 160, 165, 167, 169, 171, 173, 175, 177, 179, 181, 183, 185, 187, 189, 194}) + kStick +
             "step 18: 198 stuck\n"},
    };
    for (const StruckCase& k : cases) EXPECT_EQ(Struck(k), k.expected) << k.name;
}

// In a tournament only another player sets it off: one in the move state
// and not invincible that it touches while it does not touch its shooter.
// Its shooter, a player in another state, an invincible one and enemies let
// it fly on to the wall.
TEST(BulletsSpearBomb, InATournamentOnlyAnotherMovingVulnerablePlayerItTouchesSetsItOff) {
    const std::string toTheWall = Path({155, 160, 165, 170, 175, 180, 185, 190, 195}) + kStick + "step 11: 197 stuck\n";
    auto none = [](CInstance*, Names&) {};
    StruckCase cases[] = {
        {"another player moving", none, "", true, 180},
        {"its shooter on the line", none, toTheWall, true, 60, 289, 0, 180},
        {"another player in the hit state", none, toTheWall, true, 180, 291},
        {"another player invincible", none, toTheWall, true, 180, 289, 1},
        {"an enemy on the line", [](CInstance* c, Names&) { framebullet::Enemy(c, 170, 150, 5, 0); }, toTheWall,
         true, 60},
    };
    const std::string moving = Struck(cases[0]);
    // It strikes the moving player where their masks first meet, before the
    // wall, and blows on its next step.
    EXPECT_NE(moving.find(kHit), std::string::npos) << moving;
    EXPECT_NE(moving.find(" struck\n" + kBlast), std::string::npos) << moving;
    EXPECT_EQ(moving.find("stuck"), std::string::npos) << moving;
    for (size_t k = 1; k < std::size(cases); ++k) EXPECT_EQ(Struck(cases[k]), cases[k].expected) << cases[k].name;
}

// Stuck in a level object, what lies there reacts: a breakable breaks
// toward its way for its shooter, a graveyard statue holding its ghost (in
// the graveyard only) lets it go away behind the bomb, and a hidden door
// that may show shows; the environment sound plays.
TEST(BulletsSpearBomb, WhatItSticksInReactsABreakableAStatueInTheGraveyardAndAHiddenDoor) {
    double thing = -1;
    const Names* names = nullptr;
    auto at = [&](std::function<double(CInstance*)> make) {
        return [&, make](CInstance* c, Names& n) {
            names = &n;
            thing = make(c);
        };
    };
    auto statue = [&](double world) {
        return at([world](CInstance* c) {
            SetGlobal(var::world_number, world);
            return framebullet::Statue(c, 180, 142, 1, 0);
        });
    };
    auto ghost = [&] { return "statue " + V(thing, var::release_ghost) + " " + V(thing, var::first_dir); };
    auto hidden = [&] { return "door hidden " + V(thing, var::hidden); };
    // It sticks at the first part past 176, its edge on the thing at 180.
    const std::string stuck = Path({155, 160, 165, 170, 175}) + kStick + "step 7: 177 stuck\n";
    const StruckCase cases[] = {
        {"a breakable",
         at([](CInstance* c) {
             framebullet::NotePropEnds();
             return Made(c, object::kProp, 180, 142);
         }),
         stuck + "prop gone, toward 0 for the shooter\n", false, 0, 289, 0, 60,
         [&] {
             const auto& ends = framebullet::g_props.ends;
             if (ends.empty()) return std::string("prop ") + (Find(thing) ? "stands" : "gone unnoted");
             return "prop gone, toward " + N(ends[0].dir) + " for " + (*names)(ends[0].player);
         }},
        {"a statue holding its ghost in the graveyard", statue(1), stuck + "statue 1 180\n", false, 0, 289, 0, 60,
         ghost},
        {"a statue holding its ghost elsewhere", statue(2), stuck + "statue 0 -1\n", false, 0, 289, 0, 60, ghost},
        {"a hidden door that may show", at([](CInstance* c) { return framebullet::Door(c, 180, 142, 1, 1); }),
         stuck + "door hidden 0\n", false, 0, 289, 0, 60, hidden},
        {"a hidden door that may not", at([](CInstance* c) { return framebullet::Door(c, 180, 142, 0, 1); }),
         stuck + "door hidden 1\n", false, 0, 289, 0, 60, hidden},
    };
    for (const StruckCase& k : cases) EXPECT_EQ(Struck(k), k.expected) << k.name;
}

// ---------------------------------------------------------------------------
// The blast hurts

// The bomb itself hurts nobody: its blast's ring hurts, once each and in
// the shooter's name, the enemies and static enemies in its reach with the
// gun's damage and knock-back, and one out of reach is not touched; in a
// tournament it hurts the other player with the gun's second damage.
TEST(BulletsSpearBomb, ItsBlastsRingHurtsWhatIsInReachWithTheGunsDamagesAndKnockBackInTheShootersName) {
    for (bool tournament : {false, true}) {
        ShotRun run;
        if (tournament) {
            run.level.players = 2;
            run.level.tOn = 1;
        }
        Names names;
        auto arg = [](int n, ScriptValue** a, int k) { return k < n ? ScriptValue_ToReal(*a[k]) : NAN; };
        run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance* other, int n, ScriptValue** a) {
            run.harness.Report("HitEnemy " + names(arg(n, a, 0)) + " by the " +
                               (other && other->objectIndex == kBomb ? "bomb" : "ring") + " damage=" +
                               N(arg(n, a, 1)) + " knockoff=" + N(arg(n, a, 2)) + " fade=" + N(arg(n, a, 3)) +
                               " for " + names(arg(n, a, 6)));
        });
        run.harness.WatchScript(game::row::HitStaticEnemy, [&](CInstance*, CInstance*, int n, ScriptValue** a) {
            run.harness.Report("HitStaticEnemy " + names(arg(n, a, 0)) + " damage=" + N(arg(n, a, 1)) + " for " +
                               names(arg(n, a, 5)));
        });
        run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance*, int n, ScriptValue** a) {
            run.harness.Report("HitPlayer " + names(arg(n, a, 0)) + " damage=" + N(arg(n, a, 1)) +
                               " knockoff=" + N(arg(n, a, 2)) + " fade=" + N(arg(n, a, 3)) + " for " +
                               names(arg(n, a, 5)));
        });
        std::vector<double> enemies;
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            if (tournament && frame >= 4) {
                CInstance* q = run.PlayerIn(1);
                for (auto [who, x, y] : {std::tuple{p, 60.0, 60.0}, {q, 180.0, 150.0}}) {
                    Set(who, var::x, x);
                    Set(who, var::y, y);
                    Set(who, var::xprevious, x);
                    Set(who, var::yprevious, y);
                }
                Set(q, var::state, 289);
                Set(q, var::invincible, 0);
                Set(q, var::player_lives, 20);
                names.of[q->id] = "the other player";
            }
            if (frame == 4) {
                names.of[p->id] = "the shooter";
                if (!tournament) {
                    Set(p, var::x, 60);
                    Set(p, var::y, 60);
                    enemies = {framebullet::Enemy(c, 170, 150, 20, 0), framebullet::Enemy(c, 165, 165, 20, 0),
                               framebullet::StaticEnemy(c, 160, 135, 20, 0), framebullet::Enemy(c, 165, 230, 20, 0)};
                    const char* roles[] = {"target", "beside", "static", "out of reach"};
                    for (size_t k = 0; k < enemies.size(); ++k) names.of[int32_t(enemies[k])] = roles[k];
                }
                bullettest::Fire(p, kBomb, 150, 150, BombGun());
            }
            if (frame == 30) run.harness.FinishAfterThisFrame();
        };
        const std::string got = run.Run(40);
        if (!tournament) {
            for (const char* role : {"target", "beside"})
                EXPECT_EQ(Occurrences(got, std::string("HitEnemy ") + role +
                                               " by the ring damage=3 knockoff=2.5 fade=0.15 for the shooter\n"),
                          1)
                    << role << "\n"
                    << got;
            EXPECT_EQ(Occurrences(got, "HitStaticEnemy static damage=3 for the shooter\n"), 1) << got;
            EXPECT_EQ(got.find("out of reach"), std::string::npos) << got;
            EXPECT_EQ(got.find("by the bomb"), std::string::npos) << got;
        } else {
            EXPECT_EQ(got, "HitPlayer the other player damage=7 knockoff=2.5 fade=0.15 for the shooter\n");
        }
    }
}


// ---------------------------------------------------------------------------
// The banana

// The banana gun's values as the scenes swing with: damage and knock-back
// that show in every hit, and a range it never reads.
inline bullettest::Gun BananaGun(double speed, double dir = 0) {
    return {.speed = speed,
            .dir = dir,
            .distance = 1,
            .knockoff = 1.6,
            .knockoffFade = 0.1,
            .hitpointsStatic = 9,
            .hitpoints = 2,
            .sound = kBananaSound,
            .environmentSound = 570};
}

// A banana as the firing code makes one, its animation speed its Create's
// at the frame time.
inline double Swing(CInstance* shooter, double x, double y, const bullettest::Gun& g, double dtr = 1) {
    return framebullet::FireAnimated(shooter, kBanana, x, y, g, 0.45 * dtr);
}

// A new banana holds the shot's defaults, animates at 0.45, stands at depth
// -500 whatever it was made at, owns a new empty list and a heart chance of
// 5, and takes no start point. Its first step shows it turned back along
// its way, mirrored strictly below 91 and above 271, and neither moves nor
// hurts, even made over an enemy.
TEST(BulletsBanana, ItsCreateAndFirstStepTurnAndMirrorItWithoutMovingOrHurting) {
    const std::pair<double, bool> turns[] = {{90, true},   {91, false}, {180, false},
                                             {271, false}, {272, true}, {0, true}};
    ShotRun run;
    std::vector<double> ids;
    int32_t hits = 0;
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance*, int, ScriptValue**) { ++hits; });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            framebullet::Enemy(c, 150, 150, 5, 0, {-40, 40, -40, 40});
            for (auto [dir, mirrored] : turns) ids.push_back(Swing(p, 150, 150, BananaGun(2, dir)));
            CInstance* b = Find(Made(c, kBanana, 100, 100, 7));
            run.harness.Report("made: " + framebullet::Fields(b, {&var::delta_image_speed, &var::depth,
                                                                    &var::chance_drop_heart, &var::first_time,
                                                                    &var::dist_start_x, &var::distance}) +
                               framebullet::ListOf(c, Get(b, var::targets)));
            Sweep(c, {kBanana});
            ids.clear();
            for (auto [dir, mirrored] : turns) ids.push_back(Swing(p, 150, 150, BananaGun(2, dir)));
        }
        if (frame == 5) {
            for (double id : ids) {
                CInstance* b = Find(id);
                run.harness.Report("dir " + V(b, var::bullet_dir) + " angle " + V(b, var::image_angle) + " yscale " +
                                   V(b, var::image_yscale) + " visible " + V(b, var::visible) + " moved " +
                                   framebullet::MovedFrom(b, 150, 150));
            }
            run.harness.Report("hits " + std::to_string(hits));
            Sweep(c, {kBanana, enemytest::kEnemy});
        }
    };
    std::string expected =
        "made: delta_image_speed=0.45 depth=-500 chance_drop_heart=5 first_time=1 dist_start_x=unset "
        "distance=unset list 1 of 0\n";
    for (auto [dir, mirrored] : turns)
        expected += "dir " + N(dir) + " angle " + N(float(dir + 180)) + " yscale " + (mirrored ? "-1" : "1") +
                    " visible 1 moved 0.000 0.000\n";
    EXPECT_EQ(run.Run(6), expected + "hits 0\n");
}

// Whether the hit sound plays, as the bananas ask audio_is_playing: `on`.
inline bool g_playing = false;

// A banana flying along 0 at 3 a step (parts of 2 and 1) from (150, 150)
// into a scene, `playing` telling whether its sound plays; every hit rule's
// call and sound by step, and what the scene shows at its end.
inline std::string Strikes(std::function<void(CInstance* c, Names& names, framebullet::Shows& shows)> build,
                           bool playing = false, int32_t frames = 30) {
    ShotRun run;
    Names names;
    framebullet::Shows shows;
    int32_t steps = 0;
    run.harness.WatchEvent(game::event::o_bullet_banana_Step_0, [&](CInstance*, CInstance*) {
        ++steps;
        run.harness.Report("step " + std::to_string(steps));
    });
    framebullet::WatchHits(run, names, {kBananaSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            g_playing = playing;
            framebullet::ScriptAudio({kBanana}, [](CInstance*, double) { return g_playing; });
            names.of[p->id] = "the shooter";
            Set(p, var::x, 60);
            Set(p, var::y, 60);
            build(c, names, shows);
            id = Swing(p, 150, 150, BananaGun(3));
        }
        // Every enemy held with lives and vulnerable whatever its hits did,
        // so that only the list keeps it from a second hit.
        for (int32_t e : gameharness::LiveInstances(enemytest::kEnemy)) {
            Set(Find(e), var::enemy_lives, 5);
            Set(Find(e), var::invincible, 0);
        }
        if (frame > 4 && !Find(id)) {
            for (auto& show : shows) run.harness.Report(show());
            run.harness.FinishAfterThisFrame();
            id = -2;
        }
    };
    const std::string got = run.Run(frames);
    // Only the steps that struck or sounded.
    std::string kept, step;
    size_t at = 0;
    while (at < got.size()) {
        const size_t end = got.find('\n', at);
        const std::string line = got.substr(at, end - at + 1);
        at = end + 1;
        if (line.rfind("step ", 0) == 0) {
            step = line;
            continue;
        }
        if (line.rfind("Hit", 0) == 0 || line.rfind("sound=", 0) == 0) kept += step;
        step.clear();
        kept += line;
    }
    return kept;
}

// It strikes every target it overlaps once, whatever how long it stays in
// it: each enemy, static enemy and boss that can be hurt, back against its
// way with the damage alarm 1; walls do not stop it, while a breakable in
// its way breaks for its shooter. After a part of a step that struck it
// plays its sound unless that sound plays already; a step without a strike
// plays nothing.
TEST(BulletsBanana, ItStrikesEachTargetOnceThroughWallsAndSoundsOnlyWhenItsSoundIsSilent) {
    const framebullet::Box wide = {-30, 30, -30, 30};
    const std::string sound = "sound=569 priority=12 loop=0 pitch=-1\n";
    const std::string enemyHit =
        "HitEnemy target=enemy damage=2 knockoff=1.6 fade=0.1 dir=180 alarm=1 by=the shooter\n";
    auto three = [&](CInstance* c, Names& n, framebullet::Shows&) {
        n.of[int32_t(framebullet::Enemy(c, 152, 150, 5, 0, wide))] = "enemy";
        n.of[int32_t(framebullet::StaticEnemy(c, 152, 150, 5, 0, wide))] = "static";
        const double boss = framebullet::Boss(c, 140, 126, 3, 1);
        Set(Find(boss), var::image_xscale, 3);
        Set(Find(boss), var::image_yscale, 3);
        n.of[int32_t(boss)] = "boss";
    };
    const std::string struck = enemyHit +
                               "HitStaticEnemy target=static damage=2 splat=1 dir=180 alarm=1 by=the shooter\n"
                               "HitBoss target=boss damage=2 by=the shooter\n";
    // All three in its first moving step's first part; its second part asks
    // again, the step's flag still up.
    EXPECT_EQ(Strikes(three), "step 2\n" + struck + sound + sound);
    EXPECT_EQ(Strikes(three, true), "step 2\n" + struck);
    const std::string walls = Strikes([](CInstance* c, Names&, framebullet::Shows& shows) {
        Made(c, object::kWall, 154, 142);
        const double prop = Made(c, object::kProp, 160, 142);
        shows.push_back([prop] { return std::string("prop ") + (Find(prop) ? "stands" : "broken"); });
    });
    EXPECT_EQ(walls, "prop broken\n");
}

// The heart's draws, told by their arguments from whatever else draws
// (the enemies' own steps, the heart's own Create): each one noted and
// answered in turn from `forced`; every other draw is the engine's own.
namespace heart_draws {
std::vector<double> forced;
std::string calls;
BuiltinRoutine irandom = nullptr, irandomRange = nullptr, randomRange = nullptr;
inline bool Answer(ScriptValue& result, CInstance* self, const char* name, int argc, ScriptValue* args,
                   std::initializer_list<std::initializer_list<double>> heart) {
    if (self && self->objectIndex == kHeart) return false;
    for (std::initializer_list<double> h : heart) {
        if (argc != int(h.size())) continue;
        bool same = true;
        int k = 0;
        for (double v : h) same = same && ScriptValue_ToReal(args[k++]) == v;
        if (!same || forced.empty()) continue;
        calls += std::string("[") + name;
        for (int n = 0; n < argc; ++n) calls += " " + N(ScriptValue_ToReal(args[n]));
        calls += "]";
        result.SetReal(forced.front());
        forced.erase(forced.begin());
        return true;
    }
    return false;
}
inline void Irandom(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (!Answer(result, self, "irandom", argc, args, {{99}, {360}})) irandom(result, self, other, argc, args);
}
inline void IrandomRange(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (!Answer(result, self, "irandom_range", argc, args, {{-40, 40}})) irandomRange(result, self, other, argc, args);
}
inline void RandomRange(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (!Answer(result, self, "random_range", argc, args, {{3.8, 5}})) randomRange(result, self, other, argc, args);
}
inline void Force(std::vector<double> answers) {
    forced = std::move(answers);
    calls.clear();
    controllerstep::Replace("irandom", Irandom, &irandom);
    controllerstep::Replace("irandom_range", IrandomRange, &irandomRange);
    controllerstep::Replace("random_range", RandomRange, &randomRange);
}
}  // namespace heart_draws

// Heart draws, forced: the draw of 100, the turn, dir2 and the speed.
struct HeartCase {
    const char* name;
    double lives, livesMax, draw;
    bool isStatic, isBoss;
    std::string expected;
};

// At every strike on an enemy or a static enemy it draws one of 100; under
// its chance of 5, with its shooter alive and hurt, a heart flies out of
// the struck enemy within 40 degrees of its way (made into 0 to 360),
// turning by a draw of 360, at 3.8 to 5. Bosses draw nothing.
TEST(BulletsBanana, AStrikeOnAnEnemyThrowsAHeartUnderItsChanceForAShooterAliveAndHurt) {
    const std::string drawn = "draws [irandom 99]\n";
    const std::string thrown =
        "heart at 170 150 dir=10 dir2=123 spd=4.2\n"
        "draws [irandom 99][irandom_range -40 40][irandom 360][random_range 3.8 5]\n";
    const HeartCase cases[] = {
        {"hurt, draw 4", 2, 5, 4, false, false, thrown},
        {"hurt, draw 4, a static enemy", 2, 5, 4, true, false, thrown},
        {"hurt, draw 5", 2, 5, 5, false, false, drawn + "no heart\n"},
        {"at full lives", 5, 5, 0, false, false, drawn + "no heart\n"},
        {"without lives", 0, 5, 0, false, false, drawn + "no heart\n"},
        {"hurt, a boss", 2, 5, 0, false, true, "draws none\nno heart\n"},
    };
    for (const HeartCase& k : cases) {
        ShotRun run;
        // What the banana gave the heart, as its first step finds it.
        std::set<int32_t> told;
        run.harness.WatchEvent(game::event::o_hearth_Step_0, [&](CInstance* i, CInstance*) {
            if (!told.insert(i->id).second) return;
            run.harness.Report("heart at " + V(i, var::xstart) + " " + V(i, var::ystart) + " " +
                               framebullet::Fields(i, {&var::dir, &var::dir2, &var::spd}));
        });
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            Set(p, var::player_lives, k.lives);
            Set(p, var::player_lives_max, k.livesMax);
            if (frame == 4) {
                Set(p, var::x, 60);
                Set(p, var::y, 60);
                if (k.isBoss)
                    framebullet::Boss(c, 164, 142, 3, 1);
                else if (k.isStatic)
                    framebullet::StaticEnemy(c, 170, 150, 5, 0);
                else
                    framebullet::Enemy(c, 170, 150, 50, 0);
                // Along 350 so that a turn of 20 crosses 360.
                Swing(p, 172, 151.5, BananaGun(1, 350));
            }
            // The target made and the banana set up, before its first strike.
            if (frame == 5) heart_draws::Force({k.draw, 20, 123, 4.2});
            if (frame == 12) {
                run.harness.Report("draws " + (heart_draws::calls.empty() ? std::string("none") : heart_draws::calls));
                if (gameharness::LiveInstances(kHeart).empty()) run.harness.Report("no heart");
                run.harness.FinishAfterThisFrame();
            }
        };
        EXPECT_EQ(run.Run(14), k.expected) << k.name;
    }
}

// With the engine's own draws from a seeded generator, the hearts of many
// strikes come out the same for the same seed, about one strike in twenty.
TEST(BulletsBanana, SeededItsHeartsComeOutTheSameAndAboutOneStrikeInTwenty) {
    auto hearts = [](double seed) {
        ShotRun run;
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            Set(p, var::player_lives, 1);
            Set(p, var::player_lives_max, 5);
            if (frame == 4) {
                Set(p, var::x, 60);
                Set(p, var::y, 60);
                controllerstep::Call(c, "random_set_seed", {seed});
                // 40 enemies under 10 bananas: 400 strikes in their first
                // moving step.
                for (int32_t k = 0; k < 40; ++k) framebullet::Enemy(c, 150, 150, 50, 0, {-30, 30, -30, 30});
                for (int32_t k = 0; k < 10; ++k) Swing(p, 150, 150, BananaGun(1));
            }
            if (frame == 8) {
                run.harness.Report(std::to_string(gameharness::LiveInstances(kHeart).size()));
                run.harness.FinishAfterThisFrame();
            }
        };
        return std::stoi(run.Run(10));
    };
    const int32_t first = hearts(7);
    EXPECT_EQ(hearts(7), first);
    // 400 strikes at 5 in 100: 20 expected, well within 5 to 45.
    EXPECT_GE(first, 5);
    EXPECT_LE(first, 45);
}

// In a tournament it strikes, once, every other player it overlaps who has
// lives and is not invincible, in whatever state, never its shooter, and
// throws no heart; enemies are not struck.
TEST(BulletsBanana, ATournamentBananaStrikesEveryOtherLivingVulnerablePlayerOnceInAnyState) {
    struct Duel {
        const char* name;
        double state, invincible, lives;
        bool struck;
    };
    const Duel cases[] = {{"moving", 289, 0, 5, true},
                          {"in the hit state", 291, 0, 5, true},
                          {"invincible", 289, 1, 5, false},
                          {"without lives", 289, 0, 0, false}};
    for (const Duel& d : cases) {
        ShotRun run;
        run.level.players = 2;
        run.level.tOn = 1;
        Names names;
        framebullet::WatchHits(run, names, {});
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            if (frame < 4) return;
            CInstance* p = run.PlayerIn(0);
            CInstance* q = run.PlayerIn(1);
            for (CInstance* who : {p, q}) {
                Set(who, var::x, 152);
                Set(who, var::y, 150);
                Set(who, var::xprevious, 152);
                Set(who, var::yprevious, 150);
            }
            Set(q, var::state, d.state);
            Set(q, var::invincible, d.invincible);
            Set(q, var::player_lives, d.lives);
            Set(p, var::player_lives, 1);
            Set(p, var::player_lives_max, 5);
            if (frame == 4) {
                names.of[p->id] = "the shooter";
                names.of[q->id] = "the other";
                names.of[int32_t(framebullet::Enemy(c, 152, 150, 5, 0, {-30, 30, -30, 30}))] = "enemy";
                Swing(p, 150, 150, BananaGun(1));
            }
            if (frame == 20) {
                run.harness.Report("hearts " + std::to_string(gameharness::LiveInstances(kHeart).size()));
                run.harness.FinishAfterThisFrame();
            }
        };
        EXPECT_EQ(run.Run(22),
                  std::string(d.struck ? "HitPlayer target=the other damage=2 knockoff=1.6 fade=0.1 dir=180 by=the "
                                         "shooter name=-1 sprite=-1 enemy=-1\n"
                                       : "") +
                      "hearts 0\n")
            << d.name;
    }
}

// While the game is paused a banana keeps its place and its stopped
// animation; once the pause ends it flies on and animates again.
TEST(BulletsBanana, APausedBananaKeepsItsPlaceAndItsAnimationStands) {
    ShotRun run;
    framebullet::PauseCases pause;
    pause.twoDtrs = false;
    auto show = [&](double id) {
        CInstance* b = Find(id);
        if (!b) return std::string("none");
        return V(b, var::x) + " " + V(b, var::y) + " depth " + V(b, var::depth) + " first " + V(b, var::first_time) +
               " animating " + V(b, var::delta_image_speed) + " held " + V(b, var::pause_started);
    };
    pause.tell = [&] { return show(pause.flying) + " | " + show(pause.late); };
    const std::string got = pause.Play(run, {kBanana}, [&](double x, double y) {
        return Swing(run.PlayerIn(0), x, y, BananaGun(2, 270));
    });
    const std::string moving = " depth -500 first 0 animating 0.45 held 0";
    const std::string held = " depth -500 first 0 animating 0 held 1";
    const std::string waiting = "200 100 depth -500 first 1 animating 0 held 1";
    EXPECT_EQ(got, "1: 150 100" + moving + " | none\n2: 150 102" + moving + " | none\n3: 150 102" + held +
                       " | none\n4: 150 102" + held + " | " + waiting + "\n5: 150 102" + held + " | " + waiting +
                       "\n6: 150 104" + moving + " | 200 100" + moving + "\n7: 150 106" + moving + " | 200 102" +
                       moving + "\n8: 150 108" + moving + " | 200 104" + moving + "\n");
}

}  // namespace bullets_banana_spear_bomb
