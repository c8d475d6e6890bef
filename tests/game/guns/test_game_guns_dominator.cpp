// Bullets: the dominator's beam and its sparks. Its Create and its flares,
// the beam laid on its first step (the turn within the spread, the length to
// the first wall or the reach, the flares, the sparks), every target under it
// hurt once with one sound a step and knocked aside, one breakable a step,
// the tournament, its thinning life at three frame times and through a
// pause, and the sparks' draws, flight, end and disc.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_dominator {

using namespace framebullet::shorthand;
using framebullet::During;
using framebullet::Shows;

constexpr int32_t kBeam = game::object::o_bullet_dominator;
constexpr int32_t kBeginning = game::object::o_bullet_daminator_beginning;
constexpr int32_t kEnd = game::object::o_bullet_daminator_end;
constexpr int32_t kSpark = game::object::o_bullet_dominator_part;
constexpr double kSound = game::sound::snd_dominator_shot;  // the dominator's hit sound
constexpr int32_t kStepRow = game::event::o_bullet_dominator_Step_0;
constexpr int32_t kSparkStepRow = game::event::o_bullet_dominator_part_Step_0;

using BeamRun = framebullet::BulletRun<kStepRow, kSparkStepRow>;

// The gun values the scenes fire with: a reach, a direction and a spread,
// with damage, knock-back and a sound that show in every hit.
inline bullettest::Gun Beam(double distance, double dir = 0, double spread = 0) {
    return {.speed = 0,
            .dir = dir,
            .distance = distance,
            .spread = spread,
            .knockoff = 1.6,
            .knockoffFade = 0.1,
            .hitpoints = 1.5,
            .sound = kSound,
            .environmentSound = 519};
}
inline double Fire(CInstance* shooter, double x, double y, const bullettest::Gun& g) {
    return bullettest::Fire(shooter, kBeam, x, y, g);
}

// The draws a beam makes as it is laid, forced: no turn, five sparks, each
// straight back; then the knock-backs of its hits in turn, each a side and
// a turn.
struct Knock {
    double side, turn;
};
constexpr Knock kKnocks[] = {{-1, 70}, {1, 120}, {-1, 95}, {1, 71}, {-1, 119}, {1, 100}};
inline void ForceLayThenKnocks() {
    framebullet::g_draws.forced = {0, 1, 5, 180, 180, 180, 180, 180};
    for (const Knock& k : kKnocks) {
        framebullet::g_draws.forced.push_back(k.side);
        framebullet::g_draws.forced.push_back(k.turn);
    }
}
// A far end to a hundredth (the runtime's lengths along a direction are
// single precision).
inline std::string R2(double v) { return N(std::round(v * 100) / 100); }

// The direction the k-th hit of a beam along 0 hands over.
inline std::string KnockDir(size_t k) { return N(kKnocks[k].side * kKnocks[k].turn); }

// ---------------------------------------------------------------------------
// The Create

// A new beam holds the shot's defaults with its length 0 before its first
// step, stands in front of its flares at -1001, owns a new empty list, has
// aged nothing at full thickness, and has made its two flares where it
// stands at -1002, each animating at 0.2.
TEST(BulletsDominator, ItsCreateSetsTheDefaultsAListAndMakesBothFlaresWhereItStands) {
    const framebullet::FieldList fields = {
        &var::pause_started, &var::bullet_id, &var::bullet_speed, &var::bullet_dir, &var::bullet_distance,
        &var::bullet_spread, &var::bullet_count, &var::bullet_number, &var::player_hit_knockoff,
        &var::player_hit_knockoff_fade, &var::bullet_hitpoints, &var::bullet_hitpoints_static, &var::bullet_sound,
        &var::bullet_environment_sound, &var::distance, &var::first_time, &var::depth, &var::frame, &var::size};
    auto flare = [](double id, int32_t object) {
        CInstance* f = bullettest::Find(id);
        if (!f || f->objectIndex != object) return std::string("missing");
        return "at " + V(f, var::x) + " " + V(f, var::y) + " depth " + V(f, var::depth) + " speed " +
               V(f, var::delta_image_speed) + " paused " + V(f, var::pause_started);
    };
    BeamRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        std::set<double> lists;
        framebullet::MadeAtTwoPlaces(run, c, kBeam, [&](CInstance* b) {
            lists.insert(Get(b, var::targets));
            return framebullet::Fields(b, fields) + framebullet::ListOf(c, Get(b, var::targets)) +
                   ", beginning " + flare(Get(b, var::laser_b), kBeginning) + ", end " +
                   flare(Get(b, var::laser_e), kEnd);
        });
        run.harness.Report("lists " + std::to_string(lists.size()));
        Sweep(c, {kBeginning, kEnd});
    };
    EXPECT_EQ(run.Run(5), framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                              const std::string at = "at " + x + " " + y + " depth -1002 speed 0.2 paused 0";
                              return "pause_started=0 bullet_id=0 bullet_speed=0 bullet_dir=0 bullet_distance=0 "
                                     "bullet_spread=0 bullet_count=0 bullet_number=0 player_hit_knockoff=0 "
                                     "player_hit_knockoff_fade=0 bullet_hitpoints=0 bullet_hitpoints_static=0 "
                                     "bullet_sound=-1 bullet_environment_sound=-1 distance=0 first_time=1 "
                                     "depth=-1001 frame=0 size=1 list 1 of 0, beginning " +
                                     at + ", end " + at;
                          }) + "lists 2\n");
}

// ---------------------------------------------------------------------------
// Laying the beam

struct LayCase {
    const char* name;
    double wallX;  // a wall block from (wallX, 142), or NAN for none
    double distance, dir, spread;
    double turn, side;  // the draws of the turn
    double length;
    double flareScale;
};

// The first step turns the beam by irandom(spread) to the side choose(-1,
// 1) gives, grows it 4 pixels at a time until the line to its end crosses a
// level object or it is as long as its reach (at most 1000), turns and
// stretches its picture over that length, puts a flare at each end, turned
// alike and shown (both squeezed by the beginning's width when it is wider
// than 0.8 of the beam), throws irandom_range(5, 7) sparks back from the
// far end, each turned irandom_range(150, 210) off the beam, and shows the
// beam. It hurts nothing yet and has not aged.
TEST(BulletsDominator, TheFirstStepLaysTheBeamToTheFirstWallOrItsReachWithItsFlaresAndSparks) {
    const LayCase cases[] = {
        {"a wall 2 pixels ahead", 152, 200, 0, 0, 0, 1, 4, 0.32},
        {"nothing within a reach of 170", NAN, 170, 0, 0, 0, 1, 172, 1},
        {"nothing within a reach of 5000", NAN, 5000, 0, 0, 0, 1, 1000, 1},
        {"a reach of 0", NAN, 0, 0, 0, 0, 1, 4, 0.32},
        {"a wall 40 out", 190, 200, 0, 0, 0, 1, 40, 1},
        {"a wall 41 out", 191, 200, 0, 0, 0, 1, 44, 1},
        {"a wall 11 out", 161, 200, 0, 0, 0, 1, 12, 0.96},
        {"a wall 15 out", 165, 200, 0, 0, 0, 1, 16, 1},
        {"turned down by the whole spread", NAN, 50, 30, 6.7, 6, -1, 52, 1},
        {"turned up by 2", NAN, 50, 30, 6.7, 2, 1, 52, 1},
    };
    constexpr int32_t kEach = 4;
    BeamRun run;
    double id = -1;
    std::map<int32_t, std::string> sparks;  // each spark as it first steps
    run.harness.WatchEvent(kSparkStepRow, [&](CInstance* self, CInstance*) {
        CInstance* b = bullettest::Find(id);
        if (sparks.count(self->id) || !b) return;
        const double length = Get(b, var::distance), dir = Get(b, var::bullet_dir);
        const double fx = Get(b, var::x) + length * std::cos(dir * M_PI / 180);
        const double fy = Get(b, var::y) - length * std::sin(dir * M_PI / 180);
        sparks[self->id] = "off the far end " + framebullet::Moved(Get(self, var::x) - fx) + " " +
                           framebullet::Moved(Get(self, var::y) - fy) + " depth " + V(self, var::depth) +
                           " heading back " + R(Get(self, var::dir) - dir);
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        int32_t phase = 0;
        const LayCase* k = framebullet::CaseAt(frame, cases, phase, kEach);
        if (!k) return;
        if (phase == 0) {
            run.harness.Report(std::string(k->name) + ":");
            if (!std::isnan(k->wallX)) Made(c, object::kWall, k->wallX, 142);
            framebullet::ForceDrawsOf({kBeam}, {framebullet::kIrandom, framebullet::kChoose,
                                                 framebullet::kIrandomRange});
            framebullet::g_draws.forced = {k->turn, k->side, 5, 150, 165, 180, 195, 210};
            sparks.clear();
            id = Fire(run.PlayerIn(0), 150, 150, Beam(k->distance, k->dir, k->spread));
            return;
        }
        if (phase == 2) {
            for (const auto& [spark, line] : sparks) run.harness.Report("spark " + line);
            framebullet::UnforceDraws();
            Sweep(c, {kBeam, kBeginning, kEnd, kSpark, object::kWall});
        }
        if (phase != 1) return;
        CInstance* b = bullettest::Find(id);
        const double dir = Get(b, var::bullet_dir);
        auto flare = [](double f) {
            return "at " + R2(Get(bullettest::Find(f), var::x)) + " " + R2(Get(bullettest::Find(f), var::y)) +
                   " angle " + V(f, var::image_angle) + " shown " + V(f, var::visible) + " xscale " +
                   R(Get(bullettest::Find(f), var::image_xscale));
        };
        run.harness.Report("draws " + framebullet::g_draws.Calls());
        run.harness.Report("dir " + N(dir) + " length " + V(b, var::distance) + " angle " + V(b, var::image_angle) +
                           " xscale " + R(Get(b, var::image_xscale)) + " shown " + V(b, var::visible) + " first " +
                           V(b, var::first_time) + " frame " + V(b, var::frame) + " size " + V(b, var::size) +
                           " at " + V(b, var::x) + " " + V(b, var::y));
        run.harness.Report("beginning " + flare(Get(b, var::laser_b)));
        run.harness.Report("end " + flare(Get(b, var::laser_e)));
    };
    std::string expected;
    for (const LayCase& k : cases) {
        const double dir = k.dir + k.side * k.turn;
        const double fx = 150 + k.length * std::cos(dir * M_PI / 180);
        const double fy = 150 - k.length * std::sin(dir * M_PI / 180);
        expected += std::string(k.name) + ":\ndraws [irandom " + N(k.spread) + "][choose -1 1][irandom_range 5 7]" +
                    "[irandom_range 150 210][irandom_range 150 210][irandom_range 150 210][irandom_range 150 210]"
                    "[irandom_range 150 210]\n";
        expected += "dir " + N(dir) + " length " + N(k.length) + " angle " + N(dir + 180) + " xscale " +
                    R(k.length / 16) + " shown 1 first 0 frame 0 size 1 at 150 150\n";
        expected += "beginning at 150 150 angle " + N(dir + 180) + " shown 1 xscale " + R(k.flareScale) + "\n";
        expected += "end at " + R2(fx) + " " + R2(fy) + " angle " + N(dir + 180) + " shown 1 xscale " +
                    R(k.flareScale) + "\n";
        for (double back : {150, 165, 180, 195, 210})
            expected += "spark off the far end 0.000 0.000 depth -1000 heading back " + N(back) + "\n";
    }
    EXPECT_EQ(run.Run(4 + kEach * int32_t(std::size(cases))), expected);
}

// Unforced, the engine's draws turn every beam a whole number of degrees
// within its spread cut toward zero, all 13 turns of a spread of 6.7 coming
// up, and throw 5 to 7 sparks, each number coming up.
TEST(BulletsDominator, UnforcedTheBeamTurnsWholeDegreesWithinTheSpreadAndThrowsFiveToSevenSparks) {
    BeamRun run;
    std::vector<double> ids;
    std::map<int32_t, int32_t> sparksOf;  // by beam, from g_creations
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            framebullet::NoteCreations(run, kBeam, {}, false);
            for (int32_t k = 0; k < 300; ++k) ids.push_back(Fire(run.PlayerIn(0), 100, 100, Beam(8, 30, 6.7)));
        }
        if (frame != 5) return;
        const framebullet::TurnTally tally(ids, 30, 6);
        for (const framebullet::Creation& m : framebullet::g_creations.made)
            if (m.object == kSpark) ++sparksOf[m.by];
        std::set<int32_t> counts;
        for (const auto& [beam, n] : sparksOf) counts.insert(n);
        std::string seen;
        for (int32_t n : counts) seen += " " + std::to_string(n);
        run.harness.Report(tally.Counts() + ", turns seen " + std::to_string(tally.turns.size()) +
                           ", beams with sparks " + std::to_string(sparksOf.size()) + ", sparks a beam" + seen);
        Sweep(c, {kBeam, kBeginning, kEnd, kSpark});
    };
    EXPECT_EQ(run.Run(6),
              "outside 0, fractional 0, angle off 0, turns seen 13, beams with sparks 300, sparks a beam 5 6 7\n");
}

// ---------------------------------------------------------------------------
// Every target under it, each once

// In every step after its first the beam scans every enemy, every static
// enemy and every boss (each in the engine's `with` order, the last made
// first) and hurts each one it overlaps that has lives, is not invincible
// (a boss: can take damage) and is not listed yet: its hit rule, knocked
// 70 to 120 degrees to a side of the beam (drawn afresh for each hit), its
// id appended. Whatever it hurt in a step, it asks once whether its sound
// still sounds and plays it only if not. Nothing that failed a test is
// listed, so it can be hurt later; a pause holds the beam.
TEST(BulletsDominator, EveryTargetUnderTheBeamIsHurtOnceKnockedAsideWithOneSoundAStep) {
    const std::string sound = "sound=518 priority=12 loop=0 pitch=-1\n";
    const std::string quiet = "asked whether 518 sounds: no\n";
    auto enemyHit = [&](const char* who, size_t k) {
        return std::string("HitEnemy target=") + who + " damage=1.5 knockoff=1.6 fade=0.1 dir=" + KnockDir(k) +
               " alarm=1 by=shooter\n";
    };
    // An enemy held with lives and vulnerable before every step of the beam,
    // whatever its hit did, so that only the list keeps it from a second hit.
    auto held = [](double id) {
        return [id](int32_t) {
            if (CInstance* e = bullettest::Find(id)) {
                Set(e, var::enemy_lives, 5);
                Set(e, var::invincible, 0);
            }
        };
    };
    bool sounding = false;
    const std::vector<framebullet::LifeScene> scenes = {
        {"an enemy under the beam all its life",
         [&](CInstance* c, Names& n, Shows&, During& during) {
             const double e = framebullet::Enemy(c, 200, 150, 5, 0);
             n.of[int32_t(e)] = "enemy";
             during = held(e);
         },
         "step 2:\n" + enemyHit("enemy", 0) + quiet + sound + "listed: enemy\n"},
        {"three enemies, a static enemy and a boss in one step",
         [&](CInstance* c, Names& n, Shows&, During&) {
             n.of[int32_t(framebullet::Enemy(c, 170, 150, 5, 0))] = "first";
             n.of[int32_t(framebullet::Enemy(c, 200, 150, 5, 0))] = "second";
             n.of[int32_t(framebullet::Enemy(c, 230, 150, 5, 0))] = "third";
             n.of[int32_t(framebullet::StaticEnemy(c, 210, 150, 3, 0))] = "static";
             n.of[int32_t(framebullet::Boss(c, 236, 142, 3, 1))] = "boss";
         },
         "step 2:\n" + enemyHit("third", 0) + enemyHit("second", 1) + enemyHit("first", 2) +
             "HitStaticEnemy target=static damage=1.5 splat=1 dir=" + KnockDir(3) + " alarm=1 by=shooter\n" +
             "HitBoss target=boss damage=1.5 by=shooter\n" + quiet + sound +
             "listed: third, second, first, static, boss\n"},
        {"three enemies while the sound still sounds",
         [&](CInstance* c, Names& n, Shows&, During& during) {
             sounding = true;
             n.of[int32_t(framebullet::Enemy(c, 170, 150, 5, 0))] = "first";
             n.of[int32_t(framebullet::Enemy(c, 200, 150, 5, 0))] = "second";
             n.of[int32_t(framebullet::Enemy(c, 230, 150, 5, 0))] = "third";
             during = [&](int32_t step) {
                 if (step == 3) sounding = false;
             };
         },
         "step 2:\n" + enemyHit("third", 0) + enemyHit("second", 1) + enemyHit("first", 2) +
             "asked whether 518 sounds: yes\nlisted: third, second, first\n"},
        {"an enemy that walks into the beam on its sixth step",
         [&](CInstance* c, Names& n, Shows&, During& during) {
             const double e = framebullet::Enemy(c, 200, 200, 5, 0);
             n.of[int32_t(e)] = "enemy";
             during = [e](int32_t step) {
                 if (step == 6) Set(bullettest::Find(e), var::y, 150);
             };
         },
         "step 6:\n" + enemyHit("enemy", 0) + quiet + sound + "listed: enemy\n"},
        {"an invincible enemy, vulnerable from the fifth step",
         [&](CInstance* c, Names& n, Shows&, During& during) {
             const double e = framebullet::Enemy(c, 200, 150, 5, 1);
             n.of[int32_t(e)] = "enemy";
             during = [e](int32_t step) {
                 if (step == 5) Set(bullettest::Find(e), var::invincible, 0);
             };
         },
         "step 5:\n" + enemyHit("enemy", 0) + quiet + sound + "listed: enemy\n"},
        {"an enemy and a static enemy without lives, an invincible static enemy",
         [&](CInstance* c, Names&, Shows&, During&) {
             framebullet::Enemy(c, 200, 150, 0, 0);
             framebullet::StaticEnemy(c, 210, 150, 0, 0);
             framebullet::StaticEnemy(c, 220, 150, 3, 1);
         },
         "listed: nobody\n"},
        {"enemies beside the beam and past its far end",
         [&](CInstance* c, Names&, Shows&, During&) {
             framebullet::Enemy(c, 200, 170, 5, 0);
             framebullet::Enemy(c, 200, 130, 5, 0);
             framebullet::Enemy(c, 262, 150, 5, 0);
             framebullet::Enemy(c, 138, 150, 5, 0);
         },
         "listed: nobody\n"},
        {"a wall 40 out, an enemy before it and one past it",
         [&](CInstance* c, Names& n, Shows&, During&) {
             Made(c, object::kWall, 190, 142);
             n.of[int32_t(framebullet::Enemy(c, 184, 150, 5, 0, {-2, 2, -2, 2}))] = "before";
             n.of[int32_t(framebullet::Enemy(c, 220, 150, 5, 0))] = "past";
         },
         "step 2:\n" + enemyHit("before", 0) + quiet + sound + "listed: before\n"},
        {"a boss that takes no damage, then does from the seventh step",
         [](CInstance* c, Names& n, Shows& s, During& during) {
             const double b = framebullet::Boss(c, 200, 142, 3, 0);
             n.of[int32_t(b)] = "boss";
             during = [b](int32_t step) {
                 if (step == 7) Set(bullettest::Find(b), var::can_take_damage, 1);
             };
             s.push_back([b] { return "boss_lives " + V(b, var::boss_lives); });
         },
         "step 7:\nHitBoss target=boss damage=1.5 by=shooter\n" + quiet + sound + "listed: boss\nboss_lives 1.5\n"},
        {"a boss without lives",
         [](CInstance* c, Names& n, Shows&, During&) { n.of[int32_t(framebullet::Boss(c, 200, 142, 0, 1))] = "boss"; },
         "listed: nobody\n"},
        {"an enemy under the beam, the game paused from its second step to its fifth",
         [&](CInstance* c, Names& n, Shows&, During& during) {
             n.of[int32_t(framebullet::Enemy(c, 200, 150, 5, 0))] = "enemy";
             during = [](int32_t step) {
                 if (step == 2) SetGlobal(var::paused, 1);
                 if (step == 6) SetGlobal(var::paused, 0);
             };
         },
         "step 6:\n" + enemyHit("enemy", 0) + quiet + sound + "listed: enemy\n"},
        {"two props, a statue and a hidden door under the beam from its second step",
         [](CInstance* c, Names& n, Shows& s, During& during) {
             SetGlobal(var::world_number, 1);
             auto broken = std::make_shared<std::string>();
             auto statue = std::make_shared<double>(-1);
             auto door = std::make_shared<double>(-1);
             during = [c, broken, statue, door](int32_t step) {
                 if (step == 2) {
                     Made(c, object::kProp, 170, 142);
                     Made(c, object::kProp, 200, 142);
                     *statue = framebullet::Statue(c, 215, 142, 1, 0);
                     *door = framebullet::Door(c, 225, 142, 1, 1);
                     framebullet::g_props.ends.clear();
                 }
                 if (step >= 3 && step <= 5)
                     *broken += " " + std::to_string(framebullet::g_props.ends.size());
             };
             s.push_back([broken, &n] {
                 std::string text = "props broken after steps 2 to 4:" + *broken;
                 for (const framebullet::PropEnd& e : framebullet::g_props.ends)
                     text += ", toward " + N(e.dir) + " for " + n(e.player);
                 return text;
             });
             s.push_back([statue] {
                 return "statue release_ghost " + V(*statue, var::release_ghost) + " first_dir " +
                        V(*statue, var::first_dir);
             });
             s.push_back([door] { return "door hidden " + V(*door, var::hidden); });
         },
         "listed: nobody\nprops broken after steps 2 to 4: 1 2 2, toward 0 for shooter, toward 0 for shooter\n"
         "statue release_ghost 1 first_dir 180\ndoor hidden 0\n"},
    };

    BeamRun run;
    framebullet::LifeScenes table{run, scenes, 30, "the beam still stands"};
    framebullet::WatchHits(run, table.stage.names, {kSound, 519});
    table.WatchSteps();
    run.harness.WatchEvent(game::event::o_bullet_dominator_Destroy_0, [&](CInstance* self, CInstance*) {
        run.harness.Report("listed: " + framebullet::Listed(controllerstep::Controller(), Get(self, var::targets),
                                                             table.stage.names));
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            framebullet::NotePropEnds();
            framebullet::ForceDrawsOf({kBeam}, {framebullet::kIrandom, framebullet::kChoose,
                                                 framebullet::kIrandomRange});
            framebullet::ScriptAudio({kBeam}, [&](CInstance*, double) { return sounding; },
                                      [&](CInstance*, double s, bool playing) {
                                          run.harness.Report("asked whether " + N(s) + " sounds: " +
                                                             (playing ? "yes" : "no"));
                                      });
        }
        table.Step(
            frame, c, [] {},
            [&](const framebullet::LifeScene&) {
                ForceLayThenKnocks();
                return Fire(run.PlayerIn(0), 150, 150, Beam(100));
            });
        if (frame == 3 + 30 * int32_t(scenes.size())) Sweep(c, {kSpark});
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected());
}

// Unforced, each hit's knock-back is a whole number of degrees from 70 to
// 120 to either side of the beam, both sides and many turns coming up.
TEST(BulletsDominator, UnforcedEachHitIsKnockedAWholeSeventyToHundredAndTwentyDegreesToEitherSide) {
    BeamRun run;
    std::vector<double> offs;
    framebullet::WatchEnemyHits(run, [&](const framebullet::EnemyHit& h) { offs.push_back(h.dir - 30); });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            for (int32_t k = 0; k < 120; ++k) framebullet::Enemy(c, 150 + 30 * std::cos(M_PI / 6), 120, 5, 0);
            Fire(run.PlayerIn(0), 150, 135, Beam(60, 30));
        }
        if (frame != 8) return;
        int32_t outside = 0, fractional = 0, left = 0, right = 0;
        std::set<double> turns;
        for (double off : offs) {
            const double turn = std::fabs(off);
            if (turn < 70 || turn > 120) ++outside;
            if (off != std::round(off)) ++fractional;
            (off < 0 ? right : left) += 1;
            turns.insert(turn);
        }
        run.harness.Report("hits " + std::to_string(offs.size()) + ", outside " + std::to_string(outside) +
                           ", fractional " + std::to_string(fractional) + ", both sides " +
                           std::to_string(int(left > 0 && right > 0)) + ", many turns " +
                           std::to_string(int(turns.size() > 30)));
        Sweep(c, {kBeam, kBeginning, kEnd, kSpark, enemytest::kEnemy});
    };
    EXPECT_EQ(run.Run(9), "hits 120, outside 0, fractional 0, both sides 1, many turns 1\n");
}

// ---------------------------------------------------------------------------
// Tournament

// In a tournament the beam hurts, once, every player under it but its
// shooter who has lives and is not invincible, in whatever state, knocked
// aside; enemies and bosses are not scanned.
TEST(BulletsDominator, ATournamentBeamHurtsEveryOtherLivingVulnerablePlayerOnceButNeverItsShooter) {
    const framebullet::ListDuelCase cases[] = {
        {"a player moving", 170, 150, 289, 0, 5, false, false, false, true},
        {"a player in the ability state", 170, 150, 290, 0, 5, false, false, false, true},
        {"a player in the hit state", 170, 150, 291, 0, 5, false, false, false, true},
        {"a player where the shooter stands", 152, 150, 289, 0, 5, true, false, false, true},
        {"an invincible player", 170, 150, 289, 1, 5, false, false, false, false},
        {"a player without lives", 170, 150, 289, 0, 0, false, false, false, false},
        {"a player beside the beam", 170, 190, 289, 0, 5, false, false, false, false},
        {"the shooter alone", 400, 150, 289, 0, 5, true, false, false, false},
        {"an enemy and a boss", 400, 150, 289, 0, 5, false, true, true, false},
    };
    constexpr int32_t kEach = 24;
    BeamRun run;
    const framebullet::Duel duel(run);
    Names names;
    framebullet::WatchHits(run, names, {kSound});
    framebullet::StepMarks marks(run);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            framebullet::ForceDrawsOf({kBeam}, {framebullet::kIrandom, framebullet::kChoose,
                                                 framebullet::kIrandomRange});
            framebullet::ScriptAudio({kBeam}, [](CInstance*, double) { return false; });
        }
        framebullet::PlayListDuel(duel, frame, c, names, marks, cases, kEach, "the shooter",
                                   [&](const framebullet::ListDuelCase& d) {
                                       if (d.bossOnTheLine)
                                           names.of[int32_t(framebullet::Boss(c, 160, 142, 3, 1))] = "boss";
                                       ForceLayThenKnocks();
                                       Fire(duel.Shooter(), 150, 150, Beam(60));
                                   });
        if (frame == 3 + kEach * int32_t(std::size(cases))) Sweep(c, {kSpark});
    };
    EXPECT_EQ(run.Run(4 + kEach * int32_t(std::size(cases))),
              framebullet::ListDuelText(cases, "step 2:\nHitPlayer target=the target damage=1.5 knockoff=1.6 fade=0.1 dir=" +
                                                    KnockDir(0) +
                                                    " by=the shooter name=-1 sprite=-1 enemy=-1\n"
                                                    "sound=518 priority=12 loop=0 pitch=-1\n"));
}

// ---------------------------------------------------------------------------
// Its life

struct LifeCase {
    const char* name;
    double dtr;
    int32_t pausedFrom, pausedFor;
};

// The beam lays itself, then keeps its full thickness until it has aged
// past 10 (frame += dtr a step), then loses 0.1 x dtr of it a step; its
// flares show the same thickness in every step, the thickness of the step
// before, and when nothing is left the beam goes and its flares with it, its
// list freed: 21 steps at dtr 1, 41 at 0.5, 11 at 2, a pause adding its
// length while it holds the beam's age and thickness.
TEST(BulletsDominator, ItThinsAfterItsTenthFrameAndGoesWithItsFlaresInTwentyOneStepsAtDtrOne) {
    const LifeCase cases[] = {
        {"dtr 1", 1, 0, 0}, {"dtr 0.5", 0.5, 0, 0}, {"dtr 2", 2, 0, 0}, {"dtr 1, paused 10 steps", 1, 6, 10}};
    constexpr int32_t kEach = 50;
    BeamRun run;
    struct Life {
        double id = -1, list = -1, flares[2] = {-1, -1};
        int32_t steps = 0;
        std::vector<std::string> shown;
        bool alike = true, told = true;
        void See(CInstance* b) {
            if (Get(b, var::frame) == 0) return;  // laid, not yet burning
            const double y = Get(b, var::image_yscale);
            for (double f : flares)
                if (!bullettest::Find(f) || Get(bullettest::Find(f), var::image_yscale) != y) alike = false;
            shown.push_back(R(y));
        }
    };
    Life life;
    run.harness.WatchEvent(kStepRow, [&](CInstance* self, CInstance*) {
        if (self->id != int32_t(life.id)) return;
        if (life.steps > 0) life.See(self);  // what the last step left
        ++life.steps;
    });
    run.harness.WatchEvent(game::event::o_bullet_dominator_Destroy_0, [&](CInstance* self, CInstance*) {
        if (self->id == int32_t(life.id)) life.See(self);
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        int32_t phase = 0;
        const LifeCase* k = framebullet::CaseAt(frame, cases, phase, kEach);
        if (!k) return;
        if (phase == 0) {
            *run.dtr = k->dtr;
            life = Life{};
            life.id = Fire(run.PlayerIn(0), 150, 150, Beam(100));
            CInstance* b = bullettest::Find(life.id);
            life.list = Get(b, var::targets);
            life.flares[0] = Get(b, var::laser_b);
            life.flares[1] = Get(b, var::laser_e);
            life.told = false;
        }
        if (k->pausedFor > 0 && phase == k->pausedFrom) SetGlobal(var::paused, 1);
        if (k->pausedFor > 0 && phase == k->pausedFrom + k->pausedFor) SetGlobal(var::paused, 0);
        if (bullettest::Find(life.id) || life.told) return;
        life.told = true;
        // Runs of one thickness as "t xn".
        std::string shown;
        for (size_t i = 0; i < life.shown.size();) {
            size_t j = i;
            while (j < life.shown.size() && life.shown[j] == life.shown[i]) ++j;
            shown += " " + life.shown[i] + (j - i > 1 ? " x" + std::to_string(j - i) : "");
            i = j;
        }
        run.harness.Report(std::string(k->name) + ": ran " + std::to_string(life.steps) + " steps, shown" + shown +
                           ", flares " + (life.alike ? "alike" : "apart") + ", flares left " +
                           std::to_string(int(bool(bullettest::Find(life.flares[0]))) +
                                          int(bool(bullettest::Find(life.flares[1])))) +
                           ", list " + framebullet::KeptOrFreed(c, life.list));
        Sweep(c, {kSpark});
    };
    auto thinning = [](double from, double by, int32_t n) {
        std::string text;
        for (int32_t i = 1; i <= n; ++i) text += " " + R(from - by * i);
        return text;
    };
    EXPECT_EQ(run.Run(4 + kEach * int32_t(std::size(cases))),
              "dtr 1: ran 21 steps, shown 1 x11" + thinning(1, 0.1, 9) + ", flares alike, flares left 0, list freed\n" +
                  "dtr 0.5: ran 41 steps, shown 1 x21" + thinning(1, 0.05, 19) +
                  ", flares alike, flares left 0, list freed\n" + "dtr 2: ran 11 steps, shown 1 x6" +
                  thinning(1, 0.2, 4) + ", flares alike, flares left 0, list freed\n" +
                  "dtr 1, paused 10 steps: ran 31 steps, shown 1 x21" + thinning(1, 0.1, 9) +
                  ", flares alike, flares left 0, list freed\n");
}

// A beam made while the game is paused is not laid until the pause ends:
// it keeps its first step, its length 0 and its age; a laid beam paused
// keeps its age and thickness. The Destroy frees the list only while it is
// one.
TEST(BulletsDominator, APausedBeamIsNeitherLaidNorAgedAndItsDestroyFreesItsListOnlyWhileItIsOne) {
    BeamRun run;
    double late = -1, laid = -1;
    auto tell = [](double id) {
        CInstance* b = bullettest::Find(id);
        if (!b) return std::string("none");
        return "first " + V(b, var::first_time) + " length " + V(b, var::distance) + " frame " + V(b, var::frame) +
               " size " + R(Get(b, var::size)) + " held " + V(b, var::pause_started);
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) laid = Fire(run.PlayerIn(0), 150, 150, Beam(40));
        if (frame == 16) SetGlobal(var::paused, 1);
        if (frame == 17) late = Fire(run.PlayerIn(0), 150, 200, Beam(40));
        if (frame == 20) SetGlobal(var::paused, 0);
        if (frame >= 15 && frame <= 22)
            run.harness.Report(std::to_string(frame) + ": " + tell(laid) + " | " + tell(late));
        if (frame != 23) return;
        Sweep(c, {kBeam, kBeginning, kEnd, kSpark});
        framebullet::NoteListCalls(kBeam);
        framebullet::ListCalls& calls = framebullet::g_listCalls;
        for (bool gone : {false, true}) {
            const double id = Fire(run.PlayerIn(0), 150, 150, Beam(40));
            calls.list = Get(bullettest::Find(id), var::targets);
            if (gone) controllerstep::Call(c, "ds_list_destroy", {calls.list});
            calls.noted.clear();
            controllerstep::Call(c, "instance_destroy", {id});
            run.harness.Report(std::string(gone ? "its list gone first:" : "its list there:") + calls.noted);
        }
    };
    EXPECT_EQ(run.Run(24),
              "15: first 0 length 40 frame 10 size 1 held 0 | none\n"
              "16: first 0 length 40 frame 11 size 0.9 held 0 | none\n"
              "17: first 0 length 40 frame 11 size 0.9 held 1 | first 1 length 0 frame 0 size 1 held 0\n"
              "18: first 0 length 40 frame 11 size 0.9 held 1 | first 1 length 0 frame 0 size 1 held 1\n"
              "19: first 0 length 40 frame 11 size 0.9 held 1 | first 1 length 0 frame 0 size 1 held 1\n"
              "20: first 0 length 40 frame 11 size 0.9 held 1 | first 1 length 0 frame 0 size 1 held 1\n"
              "21: first 0 length 40 frame 12 size 0.8 held 0 | first 0 length 40 frame 0 size 1 held 0\n"
              "22: first 0 length 40 frame 13 size 0.7 held 0 | first 0 length 40 frame 1 size 1 held 0\n"
              "its list there: ds_exists(its list, 2) 1 ds_list_destroy(its list)\n"
              "its list gone first: ds_exists(its list, 2) 0\n");
    EXPECT_EQ(run.harness.output.find("ERROR"), std::string::npos) << run.harness.output;
}

// ---------------------------------------------------------------------------
// The sparks

// A new spark is pausable, of one of the two golden colours, 0.3 to 2.5
// fast, 0.8 to 1.6 across, turning 1 or -1 a step and heading 0 until its
// beam turns it; its draws come in that order.
TEST(BulletsDominator, ASparksCreateDrawsItsColourSpeedSizeAndSpinInTurn) {
    BeamRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        framebullet::ForceDrawsOf({kSpark}, {framebullet::kRandomRange, framebullet::kChoose});
        framebullet::g_draws.forced = {7, 1.25, 0.9, -1};
        const double one = Made(c, kSpark, 100, 100, 3);
        run.harness.Report("draws " + framebullet::g_draws.Calls() + ": " +
                           framebullet::Fields(bullettest::Find(one), {&var::pause_started, &var::c_color, &var::spd,
                                                                        &var::dir, &var::scale, &var::spin}));
        framebullet::UnforceDraws();
        std::set<double> colours, spins;
        int32_t outside = 0;
        for (int32_t k = 0; k < 200; ++k) {
            CInstance* s = bullettest::Find(Made(c, kSpark, 100, 100, 3));
            colours.insert(Get(s, var::c_color));
            spins.insert(Get(s, var::spin));
            const double spd = Get(s, var::spd), scale = Get(s, var::scale);
            if (spd < 0.3 || spd > 2.5 || scale < 0.8 || scale > 1.6 || Get(s, var::dir) != 0) ++outside;
        }
        std::string seen;
        for (double v : colours) seen += " " + N(v);
        seen += " spins";
        for (double v : spins) seen += " " + N(v);
        run.harness.Report("unforced: outside " + std::to_string(outside) + ", colours" + seen);
        Sweep(c, {kSpark});
    };
    const double gold = 251 + 223 * 256 + 92 * 65536, amber = 230 + 159 * 256 + 36 * 65536;
    EXPECT_EQ(run.Run(5), "draws [choose " + N(gold) + " " + N(amber) +
                              "][random_range 0.3 2.5][random_range 0.8 1.6][choose 1 -1]: pause_started=0 c_color=7 "
                              "spd=1.25 dir=0 scale=0.9 spin=-1\n"
                              "unforced: outside 0, colours " +
                              N(std::min(gold, amber)) + " " + N(std::max(gold, amber)) + " spins -1 1\n");
}

struct SparkCase {
    const char* name;
    double dtr, scale;
    int32_t pausedFrom, pausedFor;
};

// A spark flies by the speed and heading it had as its step began, keeps
// 0.96 of its speed a step (0.96 to the power dtr at other frame times),
// turns by its spin x dtr and shrinks by 0.03 x dtr until no more than 0.1
// would be left, when it goes: at dtr 1 one of 0.8 after 24 steps, one of
// 1.6 after 50, one of 0.13 at once; a pause holds it.
TEST(BulletsDominator, ASparkSlowsTurnsAndShrinksUntilItGoesAndAPauseHoldsIt) {
    const SparkCase cases[] = {{"0.8 across at dtr 1", 1, 0.8, 0, 0}, {"1.6 across at dtr 1", 1, 1.6, 0, 0},
                               {"0.13 across at dtr 1", 1, 0.13, 0, 0}, {"0.8 across at dtr 2", 2, 0.8, 0, 0},
                               {"0.8 across at dtr 1, paused 10 steps", 1, 0.8, 3, 10}};
    constexpr int32_t kEach = 64;
    BeamRun run;
    double id = -1, x = 0, y = 0;
    int32_t steps = 0, moved = 0;
    std::string tenth;
    run.harness.WatchEvent(kSparkStepRow, [&](CInstance* self, CInstance*) {
        if (self->id == int32_t(id)) ++steps;
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        int32_t phase = 0;
        const SparkCase* k = framebullet::CaseAt(frame, cases, phase, kEach);
        if (!k) return;
        CInstance* s = bullettest::Find(id);
        if (phase == 0) {
            *run.dtr = k->dtr;
            id = Made(c, kSpark, 100, 100, -1000);
            s = bullettest::Find(id);
            Set(s, var::spd, 2);
            Set(s, var::dir, 30);
            Set(s, var::spin, 1);
            Set(s, var::scale, k->scale);
            steps = moved = 0;
            x = 100;
            y = 100;
            tenth.clear();
        } else if (s) {
            // Each step's move, from the speed and heading before it.
            if (Get(s, var::x) != x) ++moved;
            x = Get(s, var::x);
            y = Get(s, var::y);
        }
        if (k->pausedFor > 0 && phase == k->pausedFrom) SetGlobal(var::paused, 1);
        if (k->pausedFor > 0 && phase == k->pausedFrom + k->pausedFor) SetGlobal(var::paused, 0);
        const int32_t tenAt = int32_t(10 / k->dtr) + (k->pausedFor > 0 ? k->pausedFor : 0);
        if (phase == tenAt && s)
            tenth = ", after " + std::to_string(int32_t(10 / k->dtr)) + " steps speed " + R(Get(s, var::spd) / 2) +
                    " of it, heading " + R(Get(s, var::dir)) + ", flown " +
                    framebullet::Moved(std::hypot(Get(s, var::x) - 100, Get(s, var::y) - 100));
        if (phase == kEach - 1)
            run.harness.Report(std::string(k->name) + ": ran " + std::to_string(steps) + " steps, moved in " +
                               std::to_string(moved) + (s ? ", still there" : ", gone") + tenth);
    };
    // Flown in ten steps at dtr 1, each 2 x 0.96^i along 30 + i; in five at
    // dtr 2, each 4 x 0.96^2i along 30 + 2i.
    auto flown = [](double dtr, int32_t steps) {
        double x = 0, y = 0;
        for (int32_t i = 0; i < steps; ++i) {
            const double length = 2 * dtr * std::pow(0.96, dtr * i), dir = (30 + dtr * i) * M_PI / 180;
            x += length * std::cos(dir);
            y -= length * std::sin(dir);
        }
        return std::hypot(x, y);
    };
    const double one = flown(1, 10), two = flown(2, 5);
    const std::string keep = R(std::pow(0.96, 10));
    EXPECT_EQ(run.Run(4 + kEach * int32_t(std::size(cases))),
              "0.8 across at dtr 1: ran 24 steps, moved in 23, gone, after 10 steps speed " + keep +
                  " of it, heading 40, flown " + framebullet::Moved(one) + "\n" +
                  "1.6 across at dtr 1: ran 50 steps, moved in 49, gone, after 10 steps speed " + keep +
                  " of it, heading 40, flown " + framebullet::Moved(one) + "\n" +
                  "0.13 across at dtr 1: ran 1 steps, moved in 0, gone\n" +
                  "0.8 across at dtr 2: ran 12 steps, moved in 11, gone, after 5 steps speed " + keep +
                  " of it, heading 40, flown " + framebullet::Moved(two) + "\n" +
                  "0.8 across at dtr 1, paused 10 steps: ran 34 steps, moved in 23, gone, after 10 steps speed " +
                  keep + " of it, heading 40, flown " + framebullet::Moved(one) + "\n");
}

// A spark is drawn as a filled disc of its radius in its one colour,
// centred on it, and its sprite is not drawn.
TEST(BulletsDominator, ASparkIsDrawnAsAFilledDiscOfItsColourAndSize) {
    BeamRun run;
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            id = Made(c, kSpark, 120, 80, -1000);
            CInstance* s = bullettest::Find(id);
            Set(s, var::spd, 0);
            Set(s, var::scale, 1.25);
            Set(s, var::c_color, 230 + 159 * 256 + 36 * 65536);
        }
        if (frame != 6) return;
        std::string drawn;
        for (const gameharness::DrawCall& d : run.harness.draws) {
            if (d.instance != int32_t(id) || d.frame != 5) continue;
            drawn += " " + d.function;
            for (double v : d.numbers) drawn += " " + R(v);
        }
        run.harness.Report("drawn" + drawn);
        Sweep(c, {kSpark});
    };
    // Drawn after its second step has shrunk it twice.
    EXPECT_EQ(run.Run(7), "drawn draw_circle_color 120 80 1.19 " + N(230 + 159 * 256 + 36 * 65536) + " " +
                              N(230 + 159 * 256 + 36 * 65536) + " 0\n");
}

}  // namespace bullets_dominator
