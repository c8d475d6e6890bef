// Bullets: the spear bomb. Its life from its firing to its blast (stuck in a
// wall at one and two times the frame time, and held by a pause), struck
// bombs that blow on their next step, the blast's ring hurting in the
// shooter's name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/bullets_laser_to_golden_gun/BulletFamilySupport.h"

namespace bullets_banana_spear_bomb {

using namespace bulletfamily::shorthand;
using bullettest::Find;

constexpr int32_t kBomb = game::object::o_bullet_spear_bomb;
constexpr int32_t kBombShadow = game::object::o_bullet_spear_bomb_shadow;
constexpr double kHitSound = 583, kStickSound = 584, kFuseSound = 589, kBlastSound = 467;

using ShotRun = bulletfamily::BulletRun<game::event::o_bullet_spear_bomb_Step_0>;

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
    return bulletfamily::Fields(b, {&var::stop_now, &var::can_explode, &var::exploding, &var::sprite_index,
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
    bulletfamily::WatchSounds(run, {kHitSound, kStickSound, kFuseSound, kBlastSound});
    run.harness.WatchEvent(game::event::o_bullet_spear_bomb_Step_0, [&](CInstance* b, CInstance*) {
        ++steps;
        SetGlobal(var::paused, steps >= k.pauseFrom && steps < k.pauseFrom + k.pauseSteps ? 1 : 0);
        if (Get(b, var::can_explode) == 1)
            run.harness.Report("step " + std::to_string(steps) + " starts armed:" + Counts(b) + " " +
                               bulletfamily::Fields(b, {&var::delta_image_speed}));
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
    bulletfamily::WatchSounds(run, {kHitSound, kStickSound, kBlastSound});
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
    using bulletfamily::Box;
    const Box wide = {-20, 20, -20, 20};
    const StruckCase cases[] = {
        {"an enemy whose box starts at 164",
         [](CInstance* c, Names&) { bulletfamily::Enemy(c, 170, 150, 5, 0); },
         // The 8-pixel bomb meets the box once its right edge (x + 3) is on
         // it: at the first part past 161.
         Path({155, 160}) + kHit + "step 4: 162 struck\n" + kBlast + "step 5: blown\n"},
        {"a static enemy whose box starts at 164",
         [](CInstance* c, Names&) { bulletfamily::StaticEnemy(c, 170, 150, 5, 0); },
         Path({155, 160}) + kHit + "step 4: 162 struck\n" + kBlast + "step 5: blown\n"},
        {"an enemy on the line while a nearer one stands off it",
         [&](CInstance* c, Names&) {
             bulletfamily::Enemy(c, 170, 150, 5, 0, wide);
             bulletfamily::Enemy(c, 160, 165, 5, 0, {-2, 2, -2, 2});
         },
         // The one on the line is nearer than the one off it only from x
         // 153.75 on: at 152, inside its box, the bomb flies on.
         kHit + "step 2: 154 struck\n" + kBlast + "step 3: blown\n"},
        {"the same enemy alone",
         [&](CInstance* c, Names&) { bulletfamily::Enemy(c, 170, 150, 5, 0, wide); },
         kHit + "step 2: 152 struck\n" + kBlast + "step 3: blown\n"},
        {"a dead enemy and an invincible static enemy",
         [](CInstance* c, Names&) {
             bulletfamily::Enemy(c, 170, 150, 0, 0);
             bulletfamily::StaticEnemy(c, 180, 150, 5, 1);
         },
         // On to the wall: it sticks once its edge is past 196.
         Path({155, 160, 165, 170, 175, 180, 185, 190, 195}) + kStick + "step 11: 197 stuck\n"},
        {"a boss with lives whose mask starts at 170",
         [](CInstance* c, Names&) { bulletfamily::Boss(c, 170, 142, 3, 0); },
         Path({155, 160, 165}) + kHit + "step 5: 167 struck\n" + kBlast + "step 6: blown\n"},
        {"a boss without lives whose mask runs from 170 to 185",
         [](CInstance* c, Names&) { bulletfamily::Boss(c, 170, 142, 0, 1); },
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
        {"an enemy on the line", [](CInstance* c, Names&) { bulletfamily::Enemy(c, 170, 150, 5, 0); }, toTheWall,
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
                    enemies = {bulletfamily::Enemy(c, 170, 150, 20, 0), bulletfamily::Enemy(c, 165, 165, 20, 0),
                               bulletfamily::StaticEnemy(c, 160, 135, 20, 0), bulletfamily::Enemy(c, 165, 230, 20, 0)};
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


}  // namespace bullets_banana_spear_bomb
