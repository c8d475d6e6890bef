// Bullets: the snowball cannon's snowball and its snow. The Create, the first step's turn, the trail and its
// chunks' drift, spin, slowing and shrink, what a part meets in which order and what the snowball leaves
// where it stops, tournament hits, the pause, the frame time, and a real player's shot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_snowball {

using framebullet::g_draws;
using namespace framebullet::shorthand;

constexpr int32_t kSnowball = game::object::o_bullet_snowball_cannon;
constexpr int32_t kGround = game::object::o_bullet_snowball_cannon_hit_ground;
constexpr int32_t kWall = game::object::o_bullet_snowball_cannon_hit_wall;
constexpr int32_t kChunk = game::object::o_snowball_cannon_part;
constexpr double kHitSound = game::sound::snd_snowball_cannon_hit, kWallSound = game::sound::snd_snowball_cannon_wall;
constexpr double kSnowballCannon = 29;
constexpr double kEffectSpeed = 0.3;

using SnowRun =
    framebullet::BulletRun<game::event::o_bullet_snowball_cannon_Step_0, game::event::o_snowball_cannon_part_Step_0>;

using gametest::Rad;
inline std::string Bullet(double id) { return framebullet::Flown(id); }

// The effects alive now, each with its place, depth, animation speed and angle.
inline std::string Marks() { return framebullet::Effects({{kWall, "wall effect"}, {kGround, "ground effect"}}); }

// The gun values the scenes fire with: damage and knock-back that show in
// every hit.
const bullettest::Gun kGun = {
    .knockoff = 2, .knockoffFade = 0.1, .hitpoints = 0.7, .sound = kHitSound, .environmentSound = kWallSound};
inline bullettest::Gun Shot(double speed, double range, double dir = 0) {
    return framebullet::Aim(kGun, speed, range, dir);
}

// Each chunk as it starts its first step, what the snowball set on it and
// the draws of its Create: its place, sprite, speed, direction and spin.
inline void WatchChunkStarts(bullettest::BulletRun& run, std::function<void(CInstance*)> seen) {
    auto started = std::make_shared<std::set<int32_t>>();
    run.harness.WatchEvent(game::event::o_snowball_cannon_part_Step_0, [started, seen](CInstance* self, CInstance*) {
        if (started->insert(self->id).second) seen(self);
    });
}

// From here on every chunk a snowball makes is handed to `made` as it is
// made (what the snowball makes besides is left out), with its note line.
inline void NoteChunks(bullettest::BulletRun& run,
                       std::function<void(const framebullet::Creation&, const std::string&)> made) {
    framebullet::WatchMade(run, kSnowball, kChunk, "chunk", std::move(made));
}
inline void CountChunks(bullettest::BulletRun& run, int32_t& count) {
    NoteChunks(run, [&count](const framebullet::Creation&, const std::string&) { ++count; });
}

// ---------------------------------------------------------------------------
// The Create

// A new snowball holds the shot's defaults, nothing flown, its range and its
// trail both starting where it is made, the first chunk 10 pixels away; it
// is hidden and has no hit flag, bounce or split of its own.
TEST(BulletsSnowball, TheCreateSetsTheShotDefaultsAndStartsTheRangeAndTheTrailWhereTheSnowballIsMade) {
    const framebullet::FieldList fields = framebullet::ShotDefaultsThen(
        {&var::distance, &var::dist_start_x, &var::dist_start_y, &var::visible, &var::part_dist, &var::part_last_x,
         &var::part_last_y, &var::hit_once, &var::dist_bounce, &var::take_hit, &var::can_clone});
    SnowRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4)
            framebullet::MadeAtTwoPlaces(run, c, kSnowball,
                                          [&](CInstance* b) { return framebullet::Fields(b, fields); });
    };
    EXPECT_EQ(run.Run(5), framebullet::MadeAtTwoPlacesText([](const std::string& x, const std::string& y) {
                  return framebullet::kShotDefaultsMade + " distance=0 dist_start_x=" + x + " dist_start_y=" + y +
                         " visible=0 part_dist=10 part_last_x=" + x + " part_last_y=" + y +
                         " hit_once=unset dist_bounce=unset take_hit=unset can_clone=unset";
              }));
}

// A new chunk draws, in turn, one of the four snow chunk sprites, a whole
// direction from 0 to 359, a sign and a spin from 2 to 4; it stands still,
// shrinks 0.05 a step, at its full size, with no pause under way.
TEST(BulletsSnowball, ANewChunkDrawsItsSpriteDirectionAndSpinAndStandsStillAtItsFullSize) {
    struct ChunkCase {
        double sprite, dir, sign, spin;
    };
    const ChunkCase cases[] = {{game::sprite::s_snowball_cannon_chunk_0, 0, 1, 2},
                               {game::sprite::s_snowball_cannon_chunk_2, 17, -1, 2.5},
                               {game::sprite::s_snowball_cannon_chunk_3, 359, 1, 3.99},
                               {game::sprite::s_snowball_cannon_chunk_1, 200, -1, 3}};
    const framebullet::FieldList fields = {&var::pause_started, &var::sprite_index, &var::spd,
                                            &var::dir,           &var::rot_spd,      &var::s_spd,
                                            &var::image_xscale,  &var::image_yscale, &var::image_angle};
    SnowRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        framebullet::ForceDraws({framebullet::kChoose, framebullet::kIrandom, framebullet::kRandomRange});
        for (const ChunkCase& k : cases) {
            g_draws.forced = {k.sprite, k.dir, k.sign, k.spin};
            g_draws.calls.clear();
            CInstance* chunk = bullettest::Find(Made(c, kChunk, 50, 60));
            run.harness.Report(g_draws.Calls() + " " + framebullet::Fields(chunk, fields));
        }
        Sweep(c, {kChunk});
    };
    std::string expected;
    for (const ChunkCase& k : cases)
        expected +=
            "[choose 5280 5281 5282 5283][irandom 359][choose 1 -1][random_range 2 4] pause_started=0 "
            "sprite_index=" +
            N(k.sprite) + " spd=0 dir=" + N(k.dir) + " rot_spd=" + N(k.sign * k.spin) +
            " s_spd=0.05 image_xscale=1 image_yscale=1 image_angle=0\n";
    EXPECT_EQ(run.Run(5), expected);
}

// Unforced, chunks made alike take each of the four sprites, whole
// directions from 0 to 359 spread round the circle, and spins of 2 up to 4
// degrees a step either way.
TEST(BulletsSnowball, UnforcedChunksTakeEveryChunkSpriteWholeDirectionsAndSpinsFromTwoToFourEitherWay) {
    constexpr int32_t kChunks = 400;
    SnowRun run;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        std::set<double> sprites;
        std::set<int32_t> quarters;
        int32_t fractional = 0, outside = 0, spinOutside = 0, left = 0, right = 0;
        for (int32_t k = 0; k < kChunks; ++k) {
            CInstance* chunk = bullettest::Find(Made(c, kChunk, 50, 60));
            sprites.insert(Get(chunk, var::sprite_index));
            const double dir = Get(chunk, var::dir), spin = Get(chunk, var::rot_spd);
            if (dir != std::round(dir)) ++fractional;
            if (dir < 0 || dir > 359) ++outside;
            quarters.insert(int32_t(dir) / 90);
            if (std::fabs(spin) < 2 || std::fabs(spin) >= 4) ++spinOutside;
            (spin < 0 ? left : right) += 1;
        }
        std::string seen;
        for (double s : sprites) seen += " " + N(s);
        run.harness.Report("sprites" + seen + "; directions fractional " + std::to_string(fractional) + ", outside " +
                           std::to_string(outside) + ", quarters " + std::to_string(quarters.size()) +
                           "; spins outside " + std::to_string(spinOutside) + ", both ways " +
                           (left > kChunks / 4 && right > kChunks / 4 ? "yes" : "no"));
        Sweep(c, {kChunk});
    };
    EXPECT_EQ(run.Run(5),
              "sprites 5280 5281 5282 5283; directions fractional 0, outside 0, quarters 4; spins outside 0, both "
              "ways yes\n");
}

// ---------------------------------------------------------------------------
// The first step

struct TurnCase {
    double dir, turn;
    bool movedAfterCreate;  // the firing code set it elsewhere after its Create
};

// The first step turns the snowball by one draw of irandom_range(-5, 5),
// unwrapped, turns its sprite to the new direction and half a turn, shows it
// and moves nothing; it keeps the start its Create took, even where the
// firing code moved it since, and sheds no snow. From its second step on it
// flies along the new direction.
TEST(BulletsSnowball, TheFirstStepTurnsTheSnowballByOneDrawShowsItAndMovesNothing) {
    const TurnCase cases[] = {{30, -5, false}, {30, 0, false},  {30, 5, false},
                              {0, -5, false},  {358, 5, false}, {90, 2, true}};
    SnowRun run;
    std::vector<double> ids;
    int32_t chunks = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            CountChunks(run, chunks);
            framebullet::ForceDrawsOf({kSnowball}, {framebullet::kIrandomRange});
            for (const TurnCase& k : cases) {
                g_draws.forced.push_back(k.turn);
                ids.push_back(bullettest::Fire(p, kSnowball, 120, 200,
                                               bullettest::Gun{.speed = 3, .dir = k.dir, .distance = 1000}));
                if (!k.movedAfterCreate) continue;
                Set(bullettest::Find(ids.back()), var::x, 140);
                Set(bullettest::Find(ids.back()), var::y, 180);
            }
        }
        if (frame == 5) run.harness.Report("draws " + g_draws.Calls());
        if (frame == 5 || frame == 6) {
            for (size_t k = 0; k < ids.size(); ++k) {
                CInstance* b = bullettest::Find(ids[k]);
                const double x0 = cases[k].movedAfterCreate ? 140 : 120, y0 = cases[k].movedAfterCreate ? 180 : 200;
                run.harness.Report(std::to_string(frame - 4) + ": dir " + V(b, var::bullet_dir) + " angle " +
                                   V(b, var::image_angle) + " visible " + V(b, var::visible) + " first " +
                                   V(b, var::first_time) + " start " + V(b, var::dist_start_x) + " " +
                                   V(b, var::dist_start_y) + " trail from " + V(b, var::part_last_x) + " " +
                                   V(b, var::part_last_y) + " moved " + framebullet::MovedFrom(b, x0, y0) + " depth " +
                                   V(b, var::depth));
            }
            run.harness.Report("chunks " + std::to_string(chunks));
            if (frame == 6) Sweep(c, {kSnowball, kChunk});
        }
    };
    std::string expected = "draws ";
    for (size_t k = 0; k < std::size(cases); ++k) expected += "[irandom_range -5 5]";
    expected += "\n";
    for (int step : {1, 2}) {
        for (const TurnCase& k : cases) {
            const double dir = k.dir + k.turn;
            // The depth is taken from where the step starts.
            const double depth = -(k.movedAfterCreate ? 180 : 200) - 4;
            // The moved snowball starts its second step 28 pixels from its
            // trail's start: its first chunk comes at once, from where it stands.
            const std::string trail = step == 2 && k.movedAfterCreate ? "140 180" : "120 200";
            expected += std::to_string(step) + ": dir " + N(dir) + " angle " + N(dir + 180) +
                        " visible 1 first 0 start 120 200 trail from " + trail + " moved " +
                        framebullet::MovedAlong(dir, 3, step) + " depth " + N(depth) + "\n";
        }
        expected += step == 1 ? "chunks 0\n" : "chunks 1\n";
    }
    EXPECT_EQ(run.Run(7), expected);
}

// Unforced, the engine's draws turn every snowball a whole number of degrees
// from -5 to 5, each of the eleven turns coming up among snowballs fired alike.
TEST(BulletsSnowball, UnforcedTurnsAreWholeDegreesWithinFiveAndSnowballsFiredAlikeSpreadApart) {
    SnowRun run;
    EXPECT_EQ(framebullet::TurnsOfMany(
                  run, 200, {kSnowball},
                  [](CInstance* p) {
                      return bullettest::Fire(p, kSnowball, 100, 100, bullettest::Gun{.speed = 3, .dir = 30});
                  },
                  30, 5),
              "outside 0, fractional 0, angle off 0, turns seen -5 -4 -3 -2 -1 0 1 2 3 4 5\n");
}

// ---------------------------------------------------------------------------
// The trail

// At the start of every step after the first, before it flies, the snowball
// sheds one chunk once it stands more than part_dist from the last chunk's
// place (10 from where it was made at first, then each draw of 8 to 15; a
// tie is not enough): the chunk off the snowball by two whole draws of -3 to
// 3, on its depth, with 0.7 of its speed along its flight in place of what
// its Create drew; then the place is kept and the next part_dist drawn.
// Flying 4 a step to the right from x 100, step k starts at 100 + 4 (k - 2).
TEST(BulletsSnowball, ASnowballShedsAChunkEachStepItStartsBeyondPartDistFromTheLastAndDrawsTheNext) {
    struct ChunkDraws {
        double dx, dy, sprite, dir, sign, spin, next;
    };
    const ChunkDraws chunks[] = {{-3, 3, game::sprite::s_snowball_cannon_chunk_1, 90, -1, 2.5, 8},
                                 {0, -2, game::sprite::s_snowball_cannon_chunk_2, 180, 1, 3.5, 15},
                                 {3, 0, game::sprite::s_snowball_cannon_chunk_3, 0, 1, 2, 12},
                                 {1, 1, game::sprite::s_snowball_cannon_chunk_0, 359, -1, 3.9, 9}};
    SnowRun run;
    int32_t steps = 0;
    double id = -1;
    run.harness.WatchEvent(game::event::o_bullet_snowball_cannon_Step_0, [&](CInstance*, CInstance*) { ++steps; });
    WatchChunkStarts(run, [&](CInstance* chunk) {
        CInstance* b = bullettest::Find(id);
        run.harness.Report("  chunk sprite " + V(chunk, var::sprite_index) + " spd " + V(chunk, var::spd) + " dir " +
                           V(chunk, var::dir) + " rot_spd " + V(chunk, var::rot_spd) + "; trail from " +
                           V(b, var::part_last_x) + " " + V(b, var::part_last_y) + " part_dist " +
                           V(b, var::part_dist));
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            framebullet::ForceDrawsOf({kSnowball, kChunk}, {framebullet::kIrandomRange, framebullet::kRandomRange,
                                                             framebullet::kIrandom, framebullet::kChoose});
            NoteChunks(run, [&](const framebullet::Creation&, const std::string& line) {
                run.harness.Report("step " + std::to_string(steps) + ": " + line);
            });
            g_draws.forced = {0};
            for (const ChunkDraws& k : chunks)
                g_draws.forced.insert(g_draws.forced.end(), {k.dx, k.dy, k.sprite, k.dir, k.sign, k.spin, k.next});
            id = bullettest::Fire(run.PlayerIn(0), kSnowball, 100, 100, Shot(4, 1000));
        }
        // A chunk made in a step first steps in the next frame.
        if (frame == 21) {
            run.harness.Report("draws " + g_draws.Calls());
            Sweep(c, {kSnowball, kChunk});
        }
    };
    // 12 past 10 at 112 (step 5), 12 past 8 at 124 (step 8; 8 at 120 ties),
    // 16 past 15 at 140 (step 12), 16 past 12 at 156 (step 16; 12 ties).
    const int32_t at[] = {5, 8, 12, 16};
    std::string expected, draws = "[irandom_range -5 5]";
    for (size_t k = 0; k < std::size(chunks); ++k) {
        const ChunkDraws& d = chunks[k];
        const double x = 100 + 4 * (at[k] - 2);
        expected += "step " + std::to_string(at[k]) + ": made chunk ahead " + Moved(d.dx) + " " + Moved(d.dy) +
                    " depth -104.000\n  chunk sprite " + N(d.sprite) + " spd 2.8 dir 0 rot_spd " + N(d.sign * d.spin) +
                    "; trail from " + N(x) + " 100 part_dist " + N(d.next) + "\n";
        draws +=
            "[irandom_range -3 3][irandom_range -3 3][choose 5280 5281 5282 5283][irandom 359][choose 1 -1]"
            "[random_range 2 4][irandom_range 8 15]";
    }
    EXPECT_EQ(run.Run(22), expected + "draws " + draws + "\n");
}

// Unforced but for their turns (none), snowballs flying a pixel a step
// along the axes, so that every distance is whole: each one's first chunk
// comes in the step that starts 11 pixels out (10 ties), each later one 9 to
// 16 pixels after the last (a part_dist of 8 to 15 passed), every gap coming
// up; each chunk stands off the snowball by whole pixels from -3 to 3 on
// each axis, every offset coming up, and starts at 0.7 of the snowball's
// speed along its flight.
TEST(BulletsSnowball, UnforcedChunksComeFirstPastTenThenEightToFifteenApartScatteredWithinThree) {
    constexpr int32_t kBullets = 32;
    SnowRun run;
    std::map<int32_t, double> lastAt;  // snowball -> distance flown at its last chunk
    std::set<double> firsts, gaps, offsets;
    int32_t fractional = 0, wide = 0, chunks = 0, astray = 0;
    std::map<int32_t, double> given;  // chunk -> the snowball's direction
    WatchChunkStarts(run, [&](CInstance* chunk) {
        if (!script::Eq(Get(chunk, var::spd), 0.7) || !script::Eq(Get(chunk, var::dir), given[chunk->id])) ++astray;
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            NoteChunks(run, [&](const framebullet::Creation& m, const std::string& line) {
                CInstance* b = bullettest::Find(m.by);
                double dx = 0, dy = 0;
                std::sscanf(line.c_str(), "made chunk ahead %lf %lf", &dx, &dy);
                for (double d : {dx, dy}) {
                    if (d != std::round(d)) ++fractional;
                    if (std::fabs(d) > 3) ++wide;
                    offsets.insert(d);
                }
                const double flown =
                    std::hypot(Get(b, var::x) - Get(b, var::dist_start_x), Get(b, var::y) - Get(b, var::dist_start_y));
                auto it = lastAt.find(b->id);
                (it == lastAt.end() ? firsts : gaps).insert(it == lastAt.end() ? flown : flown - it->second);
                lastAt[b->id] = flown;
                given[int32_t(m.id)] = m.dir;
                ++chunks;
            });
            framebullet::ForceDrawsOf({kSnowball}, {framebullet::kIrandomRange});
            g_draws.forced.assign(kBullets, 0);  // the turns; the trail's draws are the engine's
            for (int32_t k = 0; k < kBullets; ++k)
                bullettest::Fire(p, kSnowball, 240, 135,
                                 bullettest::Gun{.speed = 1, .dir = 90.0 * (k % 4), .distance = 100});
        }
        if (frame == 110) {
            std::string text = "chunks " + std::string(chunks > kBullets * 6 ? "many" : "few") + "; first at";
            for (double f : firsts) text += " " + N(f);
            text += "; gaps";
            for (double g : gaps) text += " " + N(g);
            text += "; offsets";
            for (double o : offsets) text += " " + N(o);
            run.harness.Report(text + "; fractional " + std::to_string(fractional) + ", wide " + std::to_string(wide) +
                               ", astray " + std::to_string(astray));
            Sweep(c, {kSnowball, kChunk, kGround});
        }
    };
    EXPECT_EQ(run.Run(111),
              "chunks many; first at 11; gaps 9 10 11 12 13 14 15 16; offsets -3 -2 -1 0 1 2 3; fractional 0, wide "
              "0, astray 0\n");
}

// The trail runs once a step, ahead of the flight: a snowball flying 40 a
// step sheds one chunk a step however far it flies, none in its first step
// or while the game is paused, and one in the step in which it ends, where
// it started that step beyond part_dist.
TEST(BulletsSnowball, TheTrailMakesOneChunkAStepAtMostNoneWhilePausedAndOneInTheStepTheSnowballEnds) {
    SnowRun run;
    int32_t made = 0;
    double fast = -1, ending = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            CountChunks(run, made);
            framebullet::ForceDrawsOf({kSnowball}, {framebullet::kIrandomRange});
            g_draws.forced = {0};  // no turn
            fast = bullettest::Fire(run.PlayerIn(0), kSnowball, 20, 135, Shot(40, 1000));
        }
        if (frame >= 5 && frame <= 11) {
            run.harness.Report("fast " + std::to_string(frame - 4) + ": chunks " + std::to_string(made) + ", " +
                               Bullet(fast));
            made = 0;
        }
        if (frame == 7) SetGlobal(var::paused, 1);
        if (frame == 9) SetGlobal(var::paused, 0);
        if (frame == 11) {
            Sweep(c, {kSnowball, kChunk});
            // Flying 4 a step with a range of 13: its fifth step starts 12
            // out, sheds a chunk, and ends past the range.
            g_draws.forced = {0};
            ending = bullettest::Fire(run.PlayerIn(0), kSnowball, 100, 100, Shot(4, 13));
        }
        if (frame >= 12 && frame <= 16) {
            run.harness.Report("ending " + std::to_string(frame - 11) + ": chunks " + std::to_string(made) + ", " +
                               Bullet(ending) + ";" + Marks());
            made = 0;
        }
    };
    EXPECT_EQ(run.Run(17),
              "fast 1: chunks 0, at 20 135 distance 0\n"
              "fast 2: chunks 0, at 60 135 distance 40\n"
              "fast 3: chunks 1, at 100 135 distance 80\n"
              "fast 4: chunks 0, at 100 135 distance 80\n"
              "fast 5: chunks 0, at 100 135 distance 80\n"
              "fast 6: chunks 1, at 140 135 distance 120\n"
              "fast 7: chunks 1, at 180 135 distance 160\n"
              "ending 1: chunks 0, at 100 100 distance 0; no effect\n"
              "ending 2: chunks 0, at 104 100 distance 4; no effect\n"
              "ending 3: chunks 0, at 108 100 distance 8; no effect\n"
              "ending 4: chunks 0, at 112 100 distance 12; no effect\n"
              "ending 5: chunks 1, gone; ground effect at 114 100 depth -104 speed 0.3 angle 0\n");
}

// ---------------------------------------------------------------------------
// The chunks

// A chunk moves spd x dtr along dir with the speed it starts the step with,
// spins rot_spd x dtr, then slows by 0.95 to the power dtr and shrinks by
// 0.05 x dtr while that leaves it above 0.2, its two scales alike; the step
// whose shrink would not is its last. At dtr 1 it is gone in its 16th step,
// after S (1 - 0.95^15) / 0.05 pixels; at dtr 2 in its 8th.
TEST(BulletsSnowball, AChunkDriftsSpinsSlowsAndShrinksByElapsedTimeAndIsGoneInStepSixteenAtDtrOne) {
    const double dtrs[] = {1, 2};
    constexpr double kSpeed = 2, kDir = 30, kSpin = -3;
    SnowRun run;
    double id = -1;
    int32_t made = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = (frame - 4) / 20, t = (frame - 4) % 20;
        if (frame == 4)
            framebullet::ForceDrawsOf({kChunk},
                                       {framebullet::kChoose, framebullet::kIrandom, framebullet::kRandomRange});
        if (frame < 4 || k >= int32_t(std::size(dtrs))) return;
        if (t == 0) {
            *run.dtr = dtrs[k];
            run.harness.Report("dtr " + N(dtrs[k]) + ":");
            g_draws.forced = {5283, 45, -1, 3};
            id = Made(c, kChunk, 200, 100);
            made = frame;
            // As the snowball sets them after the Create.
            Set(bullettest::Find(id), var::spd, kSpeed);
            Set(bullettest::Find(id), var::dir, kDir);
            return;
        }
        CInstance* chunk = bullettest::Find(id);
        if (!chunk) {
            if (id >= 0) run.harness.Report("gone in step " + std::to_string(frame - made));
            id = -1;
            return;
        }
        const double dx = Get(chunk, var::x) - 200, dy = Get(chunk, var::y) - 100;
        run.harness.Report(std::to_string(frame - made) + ": along " +
                           Moved(dx * std::cos(Rad(kDir)) - dy * std::sin(Rad(kDir))) + " across " +
                           Moved(dx * std::sin(Rad(kDir)) + dy * std::cos(Rad(kDir))) + " angle " +
                           R(Get(chunk, var::image_angle)) + " spd " + R(Get(chunk, var::spd)) + " scale " +
                           R(Get(chunk, var::image_xscale)) + " " + R(Get(chunk, var::image_yscale)));
    };
    std::string expected;
    for (double dtr : dtrs) {
        expected += "dtr " + N(dtr) + ":\n";
        double along = 0, spd = kSpeed, scale = 1, angle = 0;
        int32_t step = 1;
        for (;; ++step) {
            along += spd * dtr;
            angle += kSpin * dtr;
            spd *= std::pow(0.95, dtr);
            if (scale - 0.05 * dtr <= 0.2 + 1e-5) break;
            scale -= 0.05 * dtr;
            expected += std::to_string(step) + ": along " + Moved(along) + " across 0.000 angle " + R(angle) + " spd " +
                        R(spd) + " scale " + R(scale) + " " + R(scale) + "\n";
        }
        expected += "gone in step " + std::to_string(step) + "\n";
    }
    EXPECT_EQ(run.Run(44), expected);
}

// A paused chunk keeps its place, spin, speed and size, held by the pause
// script, and goes on where it stopped once the pause ends.
TEST(BulletsSnowball, APausedChunkKeepsItsPlaceSpinSpeedAndSizeAndGoesOnAfterThePause) {
    SnowRun run;
    double id = -1;
    int32_t pauses = 0;
    framebullet::CountPauses(run, kChunk, pauses);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            framebullet::ForceDrawsOf({kChunk},
                                       {framebullet::kChoose, framebullet::kIrandom, framebullet::kRandomRange});
            g_draws.forced = {5280, 0, 1, 2};
            id = Made(c, kChunk, 100, 100);
            Set(bullettest::Find(id), var::spd, 2);
            Set(bullettest::Find(id), var::dir, 0);
        }
        if (frame >= 5 && frame <= 9) {
            CInstance* chunk = bullettest::Find(id);
            run.harness.Report(std::to_string(frame) + ": at " + R(Get(chunk, var::x)) + " angle " +
                               R(Get(chunk, var::image_angle)) + " spd " + R(Get(chunk, var::spd)) + " scale " +
                               R(Get(chunk, var::image_xscale)) + " held " + V(chunk, var::pause_started) + " pauses " +
                               std::to_string(pauses));
        }
        if (frame == 5) SetGlobal(var::paused, 1);
        if (frame == 8) SetGlobal(var::paused, 0);
    };
    EXPECT_EQ(run.Run(10),
              "5: at 102 angle 2 spd 1.9 scale 0.95 held 0 pauses 0\n"
              "6: at 102 angle 2 spd 1.9 scale 0.95 held 1 pauses 1\n"
              "7: at 102 angle 2 spd 1.9 scale 0.95 held 1 pauses 2\n"
              "8: at 102 angle 2 spd 1.9 scale 0.95 held 1 pauses 3\n"
              "9: at 103.9 angle 4 spd 1.805 scale 0.9 held 0 pauses 3\n");
}

// ---------------------------------------------------------------------------
// What a part meets, in order

// A scene the snowball flies into from (150, 150), with its speed, range,
// direction and forced turn; what it reports is what its instances show once
// the snowball is done. Flying right, the snowball meets a block whose left
// edge is at 160 from x 158; flying up, one whose lower edge is at 145 from
// y 148.
struct Scene {
    std::string name;
    double speed, range, dir, turn;
    framebullet::Build build;
    std::string expected;
};

// The door of a scene, told at each sound: a door shows itself only after
// the wall effect and its sound.
inline double g_door = -1;

// Each part runs the target test (enemy, static enemy, boss, each only its
// nearest), then the wall test, then the range end, and the first that holds
// ends the snowball. A hit leaves nothing; a hit's direction runs from the
// target back toward the start. A wall leaves the wall effect 3 pixels
// ahead, turned as the snowball, on its depth; a boss that takes no damage
// the same effect at depth -998; the range end, once strictly passed, the
// ground effect where the snowball is; each at 0.3 a step, with the
// environment sound. At a wall a breakable breaks and a statue frees its
// ghost first, and a hidden door shows last.
TEST(BulletsSnowball, EachPartTestsTargetsThenWallsThenTheRangeAndEachEndLeavesItsEffect) {
    const std::string hit = "sound=508 priority=12 loop=0 pitch=-1\n";
    const std::string env = "sound=509 priority=12 loop=0 pitch=-1\n";
    const std::string wallAt158 = env + "snowball gone; wall effect at 161 150 depth -154 speed 0.3 angle 180\n";
    const std::string groundAt156 = "after one step at 154 150 distance 4\n" + env +
                                    "snowball gone; ground effect at 156 150 depth -154 speed 0.3 angle 0\n";
    // A hidden door on the line, and whether it is hidden once the snowball is done.
    auto door = [](double canUnhide) {
        return [canUnhide](CInstance* c, Names&, framebullet::Shows& s) {
            const double d = framebullet::Door(c, 160, 142, canUnhide, 1);
            g_door = d;
            s.push_back([d] { return "door hidden " + V(d, var::hidden); });
        };
    };
    using namespace framebullet;
    std::vector<Scene> scenes = {
        {"an enemy and a wall in one part", 10, 200, 0, 0,
         [](CInstance* c, Names& n, Shows&) {
             // Below the line, its box reaching up to it: from the enemy back
             // to the start (150, 150) is up and to the left.
             n.of[int32_t(Enemy(c, 166, 166, 5, 0, {-6, 6, -19, 6}))] = "enemy";
             Made(c, object::kWall, 160, 142);
         },
         hit + "HitEnemy target=enemy damage=0.7 knockoff=2 fade=0.1 dir=135 alarm=0 by=shooter\n"
               "snowball gone; no effect\n"},
        {"an enemy and a static enemy in one part", 10, 200, 0, 0, EnemyAndStatic(166),
         hit + "HitEnemy target=enemy damage=0.7 knockoff=2 fade=0.1 dir=180 alarm=0 by=shooter\n"
               "snowball gone; no effect\n"},
        {"a static enemy, a boss and a wall in one part", 10, 200, 0, 0, StaticBossAndWall(160, 166, 160),
         hit + "HitStaticEnemy target=static damage=0.7 splat=1 dir=180 alarm=0 by=shooter\n"
               "snowball gone; no effect\n"},
        {"a boss that can be hurt and a wall", 10, 200, 0, 0, BossOf(160, 3, 1, NAN, 160),
         "HitBoss target=boss damage=0.7 by=shooter\n" + hit + "snowball gone; no effect\nboss_lives 2.3\n"},
        {"a boss that cannot be hurt now", 10, 200, 0, 0, BossOf(160, 3, 0, 37),
         env + "snowball gone; wall effect at 161 150 depth -998 speed 0.3 angle 180\nboss_lives 3\n"},
        {"a boss out of lives", 10, 200, 0, 0, BossOf(160, 0, 1, -1200),
         env + "snowball gone; wall effect at 161 150 depth -998 speed 0.3 angle 180\nboss_lives 0\n"},
        {"a boss that cannot be hurt, flying up", 10, 200, 85, 5,
         [](CInstance* c, Names& n, Shows& s) {
             const double b = Boss(c, 142, 130, 3, 0);
             Set(bullettest::Find(b), var::depth, 37);
             n.of[int32_t(b)] = "boss";
             s.push_back(ShowOf(b, var::boss_lives));
         },
         env + "snowball gone; wall effect at 150 145 depth -998 speed 0.3 angle 270\nboss_lives 3\n"},
        {"a wall", 10, 200, 0, 0, WallAt(160), wallAt158},
        {"a wall flying up", 10, 200, 85, 5, WallAt(142, 130),
         env + "snowball gone; wall effect at 150 145 depth -154 speed 0.3 angle 270\n"},
        {"a wall past the range", 10, 1, 0, 0, WallAt(160),
         env + "snowball gone; ground effect at 152 150 depth -154 speed 0.3 angle 0\n"},
        {"a wall before the range end in one part", 10, 7.5, 0, 0, WallAt(160), wallAt158},
        {"the range reached exactly", 4, 4, 0, 0, Nothing, groundAt156},
        {"the range passed by less than the epsilon", 4, 3.999995, 0, 0, Nothing, groundAt156},
        {"the range passed by more than the epsilon", 4, 3.9999, 0, 0, Nothing,
         env + "snowball gone; ground effect at 154 150 depth -154 speed 0.3 angle 0\n"},
        {"the range end of a turned snowball", 4, 3, 85, 5, Nothing,
         env + "snowball gone; ground effect at 150 146 depth -154 speed 0.3 angle 0\n"},
        // An enemy that cannot be hurt now on the line, a wall just past it.
        {"a dead enemy before a wall", 10, 200, 0, 0, EnemyBeforeWall(164, 160, 0, 0), wallAt158},
        {"an invincible enemy before a wall", 10, 200, 0, 0, EnemyBeforeWall(164, 160, 5, 1), wallAt158},
        {"the nearest enemy off the line, a farther one on it", 4, 5, 0, 0, NearestOffTheLine, groundAt156},
        {"the nearest static enemy out of lives, a farther one on the line", 4, 5, 0, 0, NearestStaticOutOfLives,
         groundAt156},
        {"a prop, flying up", 10, 200, 85, 5, PropAt(142, 130),
         env + "snowball gone; wall effect at 150 145 depth -154 speed 0.3 angle 270\nprop gone, destroyed toward 90 "
               "for shooter\n"},
        {"a hidden door that may show", 10, 200, 0, 0, door(1), "(door hidden 1) " + wallAt158 + "door hidden 0\n"},
        {"a hidden door that may not show", 10, 200, 0, 0, door(0), "(door hidden 1) " + wallAt158 + "door hidden 1\n"},
    };
    // The statue, hit flying up.
    for (const StatueCase& s : kStatueCases)
        scenes.push_back(
            {StatueName(s), 10, 200, 85, 5, StatueAt(142, 130, s),
             env + "snowball gone; wall effect at 150 145 depth -154 speed 0.3 angle 270\nstatue release_ghost " +
                 (s.released ? "1 first_dir 270" : "0 first_dir -1") + "\n"});

    SnowRun run;
    SceneTable<Scene> table{run, scenes, {kSnowball, kWall, kGround, kChunk}};
    WatchHits(run, table.stage.names, {});
    WatchSoundsBy(run, {kHitSound, kWallSound}, [](CInstance*) {
        return g_door >= 0 ? "(door hidden " + V(g_door, var::hidden) + ") " : std::string();
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ForceDrawsOf({kSnowball});
            NotePropEnds();
        }
        table.Step(
            frame, c,
            [&](const Scene& s) {
                g_draws.forced = {s.turn};
                return bullettest::Fire(run.PlayerIn(0), kSnowball, 150, 150, Shot(s.speed, s.range, s.dir));
            },
            [](double id) {
                g_door = -1;  // the scene's door is told at its sounds no more
                return "snowball " + Bullet(id) + ";" + Marks();
            });
    };
    EXPECT_EQ(run.Run(table.Frames()), table.Expected());
}

// A snowball made inside an enemy, a static enemy, a boss, a wall or a prop
// meets nothing in its first step, is not turned out of the wall and breaks
// no prop there; it meets them in its second, where it stands (speed 0: one
// part of 0).
TEST(BulletsSnowball, ASnowballMadeInsideATargetOrAWallMeetsNothingOnItsFirstStepAndMeetsItOnTheSecond) {
    struct Inside {
        std::string name;
        framebullet::Build build;
        std::string expected;
        size_t props = 0;  // standing after the first step
    };
    using namespace framebullet;
    const std::string env = "sound=509 priority=12 loop=0 pitch=-1\n";
    const std::string wallAhead = env + "snowball gone; wall effect at 153 150 depth -154 speed 0.3 angle 180\n";
    const std::vector<Inside> cases = {
        {"an enemy in a wall", InEnemyInAWall,
         "sound=508 priority=12 loop=0 pitch=-1\n"
         "HitEnemy target=enemy damage=0.7 knockoff=2 fade=0.1 dir=0 alarm=0 by=shooter\nsnowball gone; no effect\n"},
        {"a static enemy", InStaticEnemy,
         "sound=508 priority=12 loop=0 pitch=-1\n"
         "HitStaticEnemy target=static damage=0.7 splat=1 dir=0 alarm=0 by=shooter\nsnowball gone; no effect\n"},
        {"a boss", InBoss(),
         "HitBoss target=boss damage=0.7 by=shooter\nsound=508 priority=12 loop=0 pitch=-1\nsnowball gone; no "
         "effect\n"},
        {"a wall", InWall, wallAhead},
        {"a prop", InProp, wallAhead, 1},
    };
    SnowRun run;
    SceneTable<Inside> table{run, cases, {kSnowball, kWall, kGround}, 3, NAN};
    WatchHits(run, table.stage.names, {kHitSound, kWallSound});
    auto props = [] { return "props " + std::to_string(gameharness::LiveInstances(object::kProp).size()); };
    table.first = [props](double id) {
        return "first step: snowball " + Bullet(id) + " dir " + V(id, var::bullet_dir) + ";" + Marks() + "; " + props();
    };
    table.flying = nullptr;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) ForceDrawsOf({kSnowball});
        table.Step(
            frame, c,
            [&](const Inside&) {
                g_draws.forced = {0};  // no turn
                return bullettest::Fire(run.PlayerIn(0), kSnowball, 150, 150, Shot(0, 200));
            },
            [props](double id) { return "snowball " + Bullet(id) + ";" + Marks() + "\n" + props(); });
    };
    EXPECT_EQ(run.Run(table.Frames()),
              table.Expected(
                  [](const Inside& k) {
                      return "first step: snowball at 150 150 distance 0 dir 0; no effect; props " +
                             std::to_string(k.props) + "\n";
                  },
                  "props 0\n"));
}

// ---------------------------------------------------------------------------
// Tournament

// In a tournament the snowball hurts only a player in the move state who is
// not invincible, and nobody while it touches its own shooter; enemies and
// bosses are not tested. The damage is bullet_hitpoints rounded up, the
// direction from the start to the player half a turn round, unwrapped.
TEST(BulletsSnowball, ATournamentSnowballHurtsOnlyAMovingVulnerableOtherPlayerWithItsDamageRoundedUp) {
    const std::vector<framebullet::DuelCase> cases = framebullet::DuelCases({
        {"a player moving, damage 2.5", 158, 150, 289, 0, 2.5, false, false, false, 3},
        {"a player above the line, damage 2", 158, 146, 289, 0, 2, false, false, false, 2},
        {"a player below the line, damage 0.7", 158, 154, 289, 0, 0.7, false, false, false, 1},
        {"a player moving, damage 1.2", 158, 150, 289, 0, 1.2, false, false, false, 2},
    });
    SnowRun run;
    const framebullet::Duel duel(run);
    Names names;
    framebullet::WatchHits(run, names, {kHitSound, kWallSound});
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) framebullet::ForceDrawsOf({kSnowball});
        duel.Play(
            frame, c, names, cases,
            [&](const framebullet::DuelCase& d) {
                g_draws.forced = {0};  // no turn
                id = duel.Fire(c, names, d, kSnowball, Shot(10, 9));
            },
            [&] { return "snowball " + Bullet(id) + ";" + Marks(); }, {kSnowball, kWall, kGround, kChunk});
    };
    EXPECT_EQ(run.Run(4 + 4 * int32_t(std::size(cases))),
              framebullet::DuelText(cases, "sound=508 priority=12 loop=0 pitch=-1\n", 2, "snowball gone; no effect\n",
                                     "sound=509 priority=12 loop=0 pitch=-1\nsnowball gone; ground effect at 160 150 "
                                     "depth -154 speed 0.3 angle 0\n"));
}

// ---------------------------------------------------------------------------
// The pause and the frame time

// While the game is paused a snowball keeps its place and its depth, held by
// the pause script, and sheds no snow; one made during the pause is set up
// only once it ends; then both fly bullet_speed x dtr a step, and the first
// sheds its first chunk in the step it starts more than 10 out.
TEST(BulletsSnowball, APausedSnowballKeepsItsPlaceAndDepthAndOneMadeInThePauseIsSetUpAfterIt) {
    SnowRun run;
    framebullet::PauseCases pause;
    int32_t chunks = 0;
    pause.start = [&] {
        g_draws.forced = {0, 0};
        chunks = 0;
    };
    pause.tell = [&] { return pause.Held() + " | chunks " + std::to_string(chunks); };
    const std::string got = pause.Play(
        run, {kSnowball, kChunk},
        [&](double x, double y) {
            return bullettest::Fire(run.PlayerIn(0), kSnowball, x, y,
                                    bullettest::Gun{.speed = 4, .dir = 270, .distance = 1000});  // down the screen
        },
        [&](int32_t frame) {
            if (frame != 4) return;
            CountChunks(run, chunks);
            framebullet::ForceDrawsOf({kSnowball}, {framebullet::kIrandomRange});
        });
    // The first chunk: in the first step that starts more than 10 below 100.
    EXPECT_EQ(got, framebullet::PauseCases::HeldText(4, [](double dtr, int32_t t) {
                  const int32_t flown = t - 5;  // the steps flown before the frame's, from the one after the pause
                  return std::string(flown >= 1 && flown * 4 * dtr > 10 ? " | chunks 1" : " | chunks 0");
              }));
}

// ---------------------------------------------------------------------------
// The effects

// An effect plays its four frames once at the 0.3 a step the snowball gave
// it and is gone; a pause holds it.
TEST(BulletsSnowball, AnEffectPlaysItsAnimationOnceAtItsSpeedAndAPauseHoldsIt) {
    using framebullet::EffectRounds;
    SnowRun run;
    EffectRounds rounds;
    const std::string got = rounds.Play(
        run,
        [](CInstance* c, CInstance* p) {
            Made(c, object::kWall, 152, 142);
            bullettest::Fire(p, kSnowball, 140, 150, Shot(10, 200));  // ends on the wall
            bullettest::Fire(p, kSnowball, 150, 200, Shot(10, 3));    // ends past its range
        },
        {object::kWall, kChunk}, {{kWall, "wall"}, {kGround, "ground"}}, " effect seen at ");
    const int32_t lived = EffectRounds::Lived(kEffectSpeed);
    EXPECT_EQ(got, EffectRounds::Text(" effect seen at ", {{"wall", lived}, {"ground", lived}}));
}

// ---------------------------------------------------------------------------
// A real player's shot

// A player armed with the snowball cannon fires through the move state: the
// first snowball turns a whole number of degrees within 5 on its first step,
// flies shedding snow at 0.7 of its speed along its flight, hurts an enemy
// standing on its line 50 pixels out through the hit rule with the gun's
// damage and hit sound, back toward its start, and ends; the rest of the
// burst flies on past where the enemy stood and ends at the gun's range.
TEST(BulletsSnowball, ARealPlayersSnowballTurnsShedsSnowHurtsAnEnemyOnItsLineAndEnds) {
    constexpr int32_t kPress = 5;
    SnowRun run;
    Names names;
    double back = 0, first = -1;
    bool hit = false;
    framebullet::WatchHitsBack(run, names, back, [&](const framebullet::EnemyHit& h) {
        hit = true;
        return std::string(h.other && h.other->id == first ? " from the first snowball" : "");
    });
    framebullet::NoteSounds(run, {kHitSound, kWallSound});
    std::map<int32_t, int32_t> shed;  // snowball -> chunks
    int32_t astray = 0;
    std::map<int32_t, std::pair<double, double>> given;  // chunk -> its snowball's speed and direction
    WatchChunkStarts(run, [&](CInstance* chunk) {
        const auto [speed, dir] = given[chunk->id];
        if (!script::Eq(Get(chunk, var::spd), speed * 0.7) || !script::Eq(Get(chunk, var::dir), dir)) ++astray;
    });
    framebullet::Shots shots(run, kSnowball, game::event::o_bullet_snowball_cannon_Step_0);
    int32_t grounds = 0;
    run.harness.WatchEvent(game::event::o_bullet_snowball_cannon_hit_ground_Create_0,
                           [&](CInstance*, CInstance*) { ++grounds; });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == 4)
            NoteChunks(run, [&](const framebullet::Creation& m, const std::string&) {
                ++shed[m.by];
                given[int32_t(m.id)] = {Get(bullettest::Find(m.by), var::bullet_speed), m.dir};
            });
        if (frame == kPress) {
            framebullet::ArmStanding(p, kSnowballCannon);
            names.of[p->id] = "the player";
        }
        for (CInstance* b : shots.Aimed()) {
            const double turn = Get(b, var::bullet_dir) - shots.given[b->id];
            const bool whole = turn == std::round(turn) && std::fabs(turn) <= 5;
            run.harness.Report(std::string("snowball turned ") + (whole ? "a whole number within 5" : N(turn)) +
                               ", speed " + V(b, var::bullet_speed) + ", range " + V(b, var::bullet_distance) +
                               ", sounds " + V(b, var::bullet_sound) + " " + V(b, var::bullet_environment_sound));
            if (first < 0) {
                first = b->id;
                framebullet::EnemyOnItsLine(c, b, names, back, 50, 5);
            }
        }
        // Once hurt, the enemy is taken away: the rest of the burst flies on.
        if (hit) {
            Sweep(c, {enemytest::kEnemy});
            hit = false;
        }
        if (frame == kPress + 90) {
            std::string counts;
            for (auto [snowball, n] : shed) counts += " " + std::string(n >= 2 ? "some" : std::to_string(n));
            run.harness.Report("chunks shed by each snowball:" + counts + ", astray " + std::to_string(astray) +
                               "; ground effects " + std::to_string(grounds) + ", snowballs left " +
                               std::to_string(gameharness::LiveInstances(kSnowball).size()));
            Sweep(c, {kChunk, kGround, kWall});
        }
        framebullet::HoldFire(p, frame == kPress);
    };
    const std::string aimed = "snowball turned a whole number within 5, speed 3.5, range 140, sounds 508 509\n";
    EXPECT_EQ(run.Run(kPress + 91),
              aimed + aimed + aimed +
                  "sound 508\nHitEnemy the enemy damage 0.7 knock-back 2 0.1 back along the line 0.000 by the "
                  "player from the first snowball\n"
                  "sound 509\nsound 509\n"
                  "chunks shed by each snowball: some some some, astray 0; ground effects 2, snowballs left 0\n");
}

}  // namespace bullets_snowball
