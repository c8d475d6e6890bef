// Bullets: the zigzag gun's shot and trail, the thistle's seed and its ring of
// second shots. The zigzag's paths by the shot's number, its ends, its trail
// on forced and on seeded draws and the parts' lives; the seed's rest and
// burst into its ring, its first step out of a wall, what it tells what it
// meets, what makes it burst and what only turns it; the second shot's tests
// before its move, its halts that still test on, its range; tournament hits
// and the pause.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_zigzag_thistle {

using framebullet::Flown;
using namespace framebullet::shorthand;

constexpr int32_t kZigzag = game::object::o_bullet_zigzag;
constexpr int32_t kPart = game::object::o_bullet_zigzag_part;
constexpr int32_t kZigzagWall = game::object::o_bullet_zigzag_hit_wall;
constexpr int32_t kThistle = game::object::o_bullet_thistle;
constexpr int32_t kShadow = game::object::o_bullet_thistle_shadow;
constexpr int32_t kSecond = game::object::o_bullet_2_thistle;
constexpr int32_t kNailWall = game::object::o_bullet_nail_gun_hit_wall;
constexpr int32_t kNailGround = game::object::o_bullet_nail_gun_hit_ground;
constexpr double kHitSound = game::sound::snd_duck_enter_through_door, kEndSound = game::sound::snd_duck_jumps_out_hatch;  // what the scenes' guns give
constexpr double kSecondHit = game::sound::snd_thistle_hit, kSecondWall = game::sound::snd_thistle_wall_2;
constexpr double kBurstSound = game::sound::snd_thistle_burst;

using ZigzagRun = framebullet::BulletRun<game::event::o_bullet_zigzag_Step_0, game::event::o_bullet_zigzag_part_Step_0,
                                          game::event::o_bullet_thistle_Step_0, game::event::o_bullet_2_thistle_Step_0>;

const bullettest::Gun kGun = {
    .knockoff = 1.5, .knockoffFade = 0.1, .hitpoints = 0.5, .sound = kHitSound, .environmentSound = kEndSound};
inline bullettest::Gun Shot(double speed, double range, double dir = 0, double number = 1) {
    bullettest::Gun g = framebullet::Aim(kGun, speed, range, dir);
    g.number = number;
    return g;
}
inline bullettest::Gun Seed(double speed, double range, double spread, double dir = 0) {
    bullettest::Gun g = framebullet::Aim(kGun, speed, range, dir);
    g.spread = spread;
    return g;
}
// A second shot made where a burst makes one, flying `dir`, for the shooter.
inline double Second(CInstance* shooter, double x, double y, double dir, double hitpoints = 0.5) {
    const double id = Made(shooter, kSecond, x, y);
    CInstance* b = bullettest::Find(id);
    Set(b, var::dir, dir);
    Set(b, var::bullet_id, shooter->id);
    Set(b, var::bullet_hitpoints, hitpoints);
    return id;
}

inline void SweepAll(CInstance* c) {
    framebullet::SweepScene(c, {kZigzag, kPart, kZigzagWall, kThistle, kShadow, kSecond, kNailWall, kNailGround,
                                 object::kSmoke, object::kSmokeSmall});
}

const std::map<int32_t, std::string> kMade = {{kZigzagWall, "wall effect"},
                                              {kPart, "part"},
                                              {kSecond, "second shot"},
                                              {kNailWall, "hit effect"},
                                              {kNailGround, "ground effect"},
                                              {object::kSmoke, "smoke"},
                                              {object::kSmokeSmall, "small smoke"}};

struct Watch : framebullet::WhoWatch {
    explicit Watch(bullettest::BulletRun& r)
        : WhoWatch(r, {kHitSound, kEndSound, kSecondHit, kSecondWall, kBurstSound}) {}
    // What the bullets of `bullet` make, but for the objects `quiet` (the
    // trail parts and the seed's shadow unless asked for).
    void Start(int32_t bullet, std::set<int32_t> quiet = {kPart, kShadow}) {
        WhoWatch::Start(bullet, kMade, [quiet](const framebullet::Creation& c) { return !quiet.count(c.object); });
    }
};

// Each burst told as it sounds: where the seed stands and the shake it set.
inline void WatchBursts(bullettest::BulletRun& run) {
    run.harness.WatchScript(game::row::PlaySound, [&run](CInstance* self, CInstance*, int n, ScriptValue** a) {
        if (n < 1 || ScriptValue_ToReal(*a[0]) != kBurstSound || !self) return;
        run.harness.Report("burst at " + R(Get(self, var::x)) + " " + R(Get(self, var::y)) + " shake " +
                           N(GetGlobal(var::ss_amp)) + " " + N(GetGlobal(var::ss_f)));
    });
}

// ---------------------------------------------------------------------------
// The zigzag's paths

// How a zigzag shot flew: its set-up, each swing's new way off the aim and
// the leg it ended, its sides of the aim line and its end.
struct Path {
    double id = -1, x0 = 0, y0 = 0, aim = 0, lastDir = 0, legX = 0, legY = 0;
    std::string text;
    bool legsOk = true;
    double least = 0, most = 0;
    int32_t steps = 0;
    void Look() {
        CInstance* b = bullettest::Find(id);
        if (!b) return;
        ++steps;
        const double dir = Get(b, var::bullet_dir);
        if (steps == 1) {
            text += "set off " + N(dir - aim) + " at " + R(Get(b, var::bullet_speed)) + ";";
        } else if (dir != lastDir) {
            const double sx = Get(b, var::swap_last_x), sy = Get(b, var::swap_last_y);
            const double leg = std::hypot(sx - legX, sy - legY);
            legsOk = legsOk && leg >= 40 - 1e-5 && leg < 42;
            text += " " + N(dir - aim);
            legX = sx;
            legY = sy;
        }
        lastDir = dir;
        // Off the aim line to the left (the turns' positive side), in pixels.
        const double a = aim * M_PI / 180;
        const double off = -(Get(b, var::x) - x0) * std::sin(a) - (Get(b, var::y) - y0) * std::cos(a);
        least = std::min(least, off);
        most = std::max(most, off);
    }
};

// Fired from one volley, the first shot sets off 20 degrees left of the aim
// and the second 20 right, each swinging 40 degrees back and forth every 40
// to 42 pixels of its path, so that it stays on its own side within 14
// pixels of the aim line; the third (and one not numbered, 0) keeps the aim
// at 0.9397 of the speed, so that the third, which never swings, ends past
// its 160 pixels in the same step as the first two; the unnumbered one
// swings right first and back to the aim, drifting off to the right.
TEST(BulletsZigzag, TheFirstTwoShotsZigzagInMirrorImageAndTheOthersFlyStraightAndSlower) {
    const double numbers[] = {1, 2, 3, 0};
    constexpr double kAim = 30;
    ZigzagRun run;
    std::vector<Path> paths(std::size(numbers));
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (frame == 4)
            for (size_t k = 0; k < paths.size(); ++k) {
                Path& p = paths[k];
                p.x0 = 60;
                p.y0 = 60 + 50 * double(k);
                p.aim = kAim;
                p.legX = p.x0;
                p.legY = p.y0;
                p.id = bullettest::Fire(run.PlayerIn(0), kZigzag, p.x0, p.y0, Shot(5, 160, kAim, numbers[k]));
            }
        if (frame > 4)
            for (Path& p : paths) p.Look();
        if (frame == 45)
            for (size_t k = 0; k < paths.size(); ++k) {
                const Path& p = paths[k];
                run.harness.Report(N(numbers[k]) + ": " + p.text + " legs " + (p.legsOk ? "40 to 42" : "off") +
                                   "; off the aim " + R(p.least) + " to " + R(p.most) + "; " + std::to_string(p.steps) +
                                   " steps");
            }
    };
    EXPECT_EQ(run.Run(46),
              "1: set off 20 at 5; -20 20 -20 20 legs 40 to 42; off the aim 0 to 13.681; 35 steps\n"
              "2: set off -20 at 5; 20 -20 20 -20 legs 40 to 42; off the aim -13.681 to 0; 35 steps\n"
              "3: set off 0 at 4.699; legs 40 to 42; off the aim 0 to 0; 35 steps\n"
              "0: set off 0 at 4.699; -40 0 -40 0 legs 40 to 42; off the aim -52.628 to 0; 37 steps\n");
}

// ---------------------------------------------------------------------------
// The zigzag's ends

// A shot stops at the first target, wall or range end of a part, with the
// wall effect at 0.3 turned at random at a wall and past its range (drawn
// after the effect is made), turned like the shot one depth in front of a
// boss that takes no damage; the environment sound at those, the hit sound
// and the hit rule at a target.
TEST(BulletsZigzag, AShotStopsAtItsFirstTargetWallOrRangeEndWithItsEffectAndSound) {
    struct Case {
        const char* name;
        std::function<void(CInstance*, Names&)> build;
        double range;
        std::string expected;
    };
    const Case cases[] = {
        {"past its range", [](CInstance*, Names&) {}, 30,
         "shot: made wall effect ahead 0.000 0.000 depth -154.000\nshot: sound=81 priority=12 loop=0 pitch=-1\n"
         " wall effect angle 123 speed 0.3\n"},
        {"at a wall", [](CInstance* c, Names&) { Made(c, object::kWall, 170, 142); }, 1000,
         "shot: made wall effect ahead 0.000 0.000 depth -154.000\nshot: sound=81 priority=12 loop=0 pitch=-1\n"
         " wall effect angle 123 speed 0.3\n"},
        {"at a boss that takes no damage",
         [](CInstance* c, Names& n) { n.of[int32_t(framebullet::Boss(c, 170, 142, 3, 0))] = "boss"; }, 1000,
         "shot: made wall effect ahead 0.000 0.000 depth -1.000\nshot: sound=81 priority=12 loop=0 pitch=-1\n"
         " wall effect angle 180 speed 0.3\n"},
        {"at a boss", [](CInstance* c, Names& n) { n.of[int32_t(framebullet::Boss(c, 170, 142, 3, 1))] = "boss"; },
         1000, "HitBoss target=boss damage=0.5 by=shooter\nshot: sound=80 priority=12 loop=0 pitch=-1\n"},
        {"at an enemy", [](CInstance* c, Names& n) { n.of[int32_t(framebullet::Enemy(c, 176, 150, 5, 0))] = "enemy"; },
         1000,
         "enemy: sound=80 priority=12 loop=0 pitch=-1\n"
         "HitEnemy target=enemy damage=0.5 knockoff=1.5 fade=0.1 dir=180 alarm=0 by=shooter\n"},
    };
    ZigzagRun run;
    Watch watch(run);
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            framebullet::ForceDrawsOf({kZigzag}, {framebullet::kIrandom});
            watch.Start(kZigzag);
        }
        int32_t phase = 0;
        const Case* k = framebullet::CaseAt(frame, cases, phase, 12);
        if (!k) return;
        if (phase == 0) {
            watch.Clear(run.PlayerIn(0));
            run.harness.Report(std::string(k->name) + ":");
            k->build(c, watch.names);
            framebullet::g_draws.forced = {123};
            id = bullettest::Fire(run.PlayerIn(0), kZigzag, 150, 150, Shot(5, k->range, 0, 3));
            watch.names.of[int32_t(id)] = "shot";
        } else if (phase == 11) {
            std::string effects;
            for (int32_t e : gameharness::LiveInstances(kZigzagWall))
                effects += " wall effect angle " + V(e, var::image_angle) + " speed " + V(e, var::delta_image_speed);
            run.harness.Report(effects);
            SweepAll(c);
            Sweep(c, {object::kBoss, enemytest::kEnemy, object::kWall});
        }
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + ":\n" + k.expected;
    EXPECT_EQ(run.Run(4 + 12 * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// The zigzag's trail

// A part is made each time the shot stands more than its gap from the last
// trail point (20 for the first, then a whole 20 to 25 drawn), up to 2 whole
// pixels off on each axis, one depth behind; it drifts along the shot's way
// at 0.05 to 0.1 of its speed, spins 8 to 15 degrees a step either way (the
// sign drawn first) and is made 0.3 to 1 big, shrinking by 0.02 a step: one
// made at 0.3 goes in its 10th step, one at 1 in its 45th.
TEST(BulletsZigzag, TheTrailLeavesADriftingSpinningPartEveryGapAndEachShrinksAway) {
    ZigzagRun run;
    Watch watch(run);
    double id = -1;
    std::vector<double> parts;
    std::map<int32_t, int32_t> born;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            framebullet::ForceDrawsOf(
                {kZigzag, kPart}, {framebullet::kIrandomRange, framebullet::kRandomRange, framebullet::kChoose});
            // The first part: gap 25 next, off 2, -1; turning back, 12 a step, 0.3 big; 0.1 of the speed.
            // The second: gap 20 next, off -2, 0; turning on, 8 a step, 1 big; 0.05 of the speed.
            framebullet::g_draws.forced = {25, 2, -1, -1, 12, 0.3, 0.1, 20, -2, 0, 1, 8, 1, 0.05};
            watch.Start(kZigzag, {});
            watch.Clear(run.PlayerIn(0));
            id = bullettest::Fire(run.PlayerIn(0), kZigzag, 100, 150, Shot(5, 1000, 0, 3));
            watch.names.of[int32_t(id)] = "shot";
        }
        for (int32_t p : gameharness::LiveInstances(kPart))
            if (!born.count(p)) {
                born[p] = frame;
                parts.push_back(p);
                CInstance* q = bullettest::Find(p);
                run.harness.Report("part dir " + V(q, var::dir) + " spd " + R(Get(q, var::spd)) + " rot " +
                                   V(q, var::rot) + " scale " + V(q, var::scale) + " " + R(Get(q, var::image_xscale)) +
                                   " " + R(Get(q, var::image_yscale)) + " shrink " + V(q, var::scale_down) +
                                   "; shot gap " + V(id, var::spawn_part_dist));
            }
        if (parts.size() == 2) Sweep(c, {kZigzag});
        for (auto& [p, at] : born)
            if (at > 0 && !bullettest::Find(p)) {
                run.harness.Report("part gone in its step " + std::to_string(frame - at));
                at = -1;
            }
        if (frame == 80) SweepAll(c);
    };
    EXPECT_EQ(run.Run(81),
              "shot: made part ahead 2.000 -1.000 depth -153.000\n"
              "part dir 0 spd 0.47 rot -12 scale 0.3 0.3 0.3 shrink 0.02; shot gap 25\n"
              "shot: made part ahead -2.000 0.000 depth -153.000\n"
              "part dir 0 spd 0.235 rot 8 scale 1 1 1 shrink 0.02; shot gap 20\n"
              "part gone in its step 10\n"
              "part gone in its step 45\n");
}

// The trail of one seed, for a shot flown 300 pixels straight: whether every part
// lies within its spans (gap, offset, drift, spin, size) with both spins
// seen, and each part's values in turn.
inline std::string SeededTrail(double seed) {
    ZigzagRun run;
    double id = -1;
    std::string each, outside;
    bool left = false, right = false;
    double lastX = NAN;
    int32_t n = 0;
    std::set<int32_t> seen;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            controllerstep::Call(c, "random_set_seed", {seed});
            id = bullettest::Fire(run.PlayerIn(0), kZigzag, 60, 150, Shot(5, 300, 0, 3));
        }
        CInstance* b = bullettest::Find(id);
        if (b)
            for (int32_t p : gameharness::LiveInstances(kPart)) {
                CInstance* q = bullettest::Find(p);
                if (!seen.insert(p).second) continue;
                ++n;
                const double rot = Get(q, var::rot), scale = Get(q, var::scale);
                const double share = Get(q, var::spd) / (5 * 0.9397);
                const double dx = Get(q, var::x) - Get(b, var::last_x), dy = Get(q, var::y) - 150;
                const double gap = std::isnan(lastX) ? 20 : Get(b, var::last_x) - lastX;
                if (std::abs(rot) < 8 || std::abs(rot) > 15 || scale < 0.3 || scale > 1 || share < 0.05 - 1e-9 ||
                    share > 0.1 + 1e-9 || std::abs(dx) > 2 || std::abs(dy) > 2 || dx != std::round(dx) ||
                    gap <= 19.999 || gap > 27)
                    outside += " part " + std::to_string(n);
                left |= rot < 0;
                right |= rot > 0;
                lastX = Get(b, var::last_x);
                each += " " + R(rot) + "/" + R(scale) + "/" + R(share);
            }
        if (frame != 70) return;
        run.harness.Report(std::string("within ") + (outside.empty() ? "yes" : outside) + ", both spins " +
                           (left && right ? "yes" : "no") + ", parts " + (n >= 12 ? "12 or more" : std::to_string(n)));
        run.harness.Report("each" + each);
        SweepAll(c);
    };
    return run.Run(71);
}

// On a seeded generator every part lies within its spans, spinning both
// ways; the same seed gives the same trail again, another seed another.
TEST(BulletsZigzag, OnASeededGeneratorTheTrailLiesWithinItsSpansAndTheSeedRepeatsIt) {
    const std::string first = SeededTrail(1234), again = SeededTrail(1234), other = SeededTrail(77);
    const std::string lies = "within yes, both spins yes, parts 12 or more\n";
    EXPECT_EQ(first.substr(0, first.find('\n') + 1), lies);
    EXPECT_EQ(other.substr(0, other.find('\n') + 1), lies);
    EXPECT_EQ(first, again);
    EXPECT_NE(first.substr(first.find('\n')), other.substr(other.find('\n')));
}

// ---------------------------------------------------------------------------
// The thistle's seed: rest and burst

// A seed that touches nothing flies the gun's 4 a step for its first 117
// pixels and more, then slows by 0.95 a step, 59 times, to about 0.194; the
// next step stops it and the one after bursts it, where it rests: 5 to 7
// smoke puffs, then the ring from a whole random base (drawn after the
// puffs), its first shot one gap past the base and its last a whole turn
// round, each 2 pixels out at depth 0 with the seed's shooter and damage; a
// shake of 1 at 0.1, the burst's sound, the shadow gone with the seed. It
// hurts nothing itself.
TEST(BulletsThistle, ASeedAtRestBurstsIntoItsRingAFullTurnFromOneGapPastTheBase) {
    ZigzagRun run;
    Watch watch(run);
    WatchBursts(run);
    double id = -1, shadow = -1, slowFrom = -1, lastSpeed = 4;
    int32_t slowed = 0, stopped = -1, frames = 0;
    std::vector<double> ring;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            framebullet::ForceDrawsOf(
                {kThistle}, {framebullet::kIrandomRange, framebullet::kRandomRange, framebullet::kIrandom});
            framebullet::g_draws.forced = {5, 0.3, 0.4, 0.5, 0.55, 0.6, 17};
            watch.Clear(run.PlayerIn(0));
            id = bullettest::Fire(run.PlayerIn(0), kThistle, 60, 150, Seed(4, 130, 10));
            watch.names.of[int32_t(id)] = "seed";
            shadow = Get(bullettest::Find(id), var::shadow);
            framebullet::WhoWatch& w = watch;
            w.Start(kThistle, kMade, [&](const framebullet::Creation& m) {
                if (m.object == kSecond) ring.push_back(m.id);
                return true;
            });
        }
        CInstance* b = bullettest::Find(id);
        if (frame > 5 && b) {
            ++frames;
            const double speed = Get(b, var::bullet_speed);
            if (speed < 4 && slowFrom < 0) slowFrom = Get(b, var::distance);
            if (speed < 4 && speed > 0) ++slowed;
            if (speed == 0 && stopped < 0) {
                stopped = frames;
                run.harness.Report("slowed from " + R(slowFrom) + " of path " + std::to_string(slowed) + " times to " +
                                   R(lastSpeed) + ", stopped " + V(b, var::end_tick) + " at " +
                                   R(Get(b, var::distance)) + "; shadow under it at " +
                                   R(Get(bullettest::Find(shadow), var::x) - Get(b, var::x)) + " " +
                                   R(Get(bullettest::Find(shadow), var::y) - Get(b, var::y)));
            }
            lastSpeed = speed;
        }
        if (frame > 5 && !b && frames > 0) {
            std::string shots;
            for (double r : ring)
                shots += " " + V(r, var::dir) + "/" + watch.names(Get(bullettest::Find(r), var::bullet_id)) + "/" +
                         V(r, var::bullet_hitpoints);
            run.harness.Report("burst " + std::to_string(frames + 1 - stopped) + " step after it stopped; shadow " +
                               (bullettest::Find(shadow) ? "left" : "gone") + "; ring" + shots);
            frames = 0;
            run.harness.FinishAfterThisFrame();
        }
    };
    std::string expected = "slowed from 120 of path 59 times to 0.194, stopped 1 at 192.314; shadow under it at 0 2\n";
    for (int32_t k = 0; k < 5; ++k) expected += "seed: made smoke ahead 0.000 0.000 depth -999.000\n";
    std::string shots;
    for (int32_t k = 1; k <= 10; ++k) {
        const double d = 17 + 36 * k;
        expected += "seed: made second shot ahead " + Moved(2 * std::cos(d * M_PI / 180)) + " " +
                    Moved(-2 * std::sin(d * M_PI / 180)) + " depth 0.000\n";
        shots += " " + N(d) + "/shooter/0.5";
    }
    expected += "burst at 252.314 150 shake 1 0.1\nseed: sound=562 priority=12 loop=0 pitch=-1\n";
    expected += "burst 1 step after it stopped; shadow gone; ring" + shots + "\n";
    EXPECT_EQ(run.Run(200), expected);
}

// Past nine tenths of its range the seed keeps 0.95 of its speed per unit of
// frame time: at dtr 2 it flies twice as far a step and keeps 0.9025.
TEST(BulletsThistle, TheSlowDownKeepsNinetyFivePerCentOfTheSpeedPerUnitOfFrameTime) {
    ZigzagRun run;
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        for (auto [start, dtr] : {std::pair{4, 1.0}, {12, 2.0}}) {
            const int32_t t = frame - start;
            if (t == 0) {
                *run.dtr = dtr;
                id = bullettest::Fire(run.PlayerIn(0), kThistle, 100, 150, Seed(4, 10, 0));
            }
            if (t >= 2 && t <= 5)
                run.harness.Report("dtr " + N(dtr) + " step " + std::to_string(t - 1) + ": path " +
                                   R(Get(bullettest::Find(id), var::distance)) + " speed " +
                                   R(Get(bullettest::Find(id), var::bullet_speed)));
            if (t == 6) SweepAll(c);
        }
    };
    EXPECT_EQ(run.Run(19),
              "dtr 1 step 1: path 4 speed 4\ndtr 1 step 2: path 8 speed 4\ndtr 1 step 3: path 12 speed 3.8\n"
              "dtr 1 step 4: path 15.8 speed 3.61\n"
              "dtr 2 step 1: path 8 speed 4\ndtr 2 step 2: path 16 speed 3.61\ndtr 2 step 3: path 23.22 speed 3.258\n"
              "dtr 2 step 4: path 29.736 speed 2.94\n");
}

// ---------------------------------------------------------------------------
// The seed's first step and its rebounds

// The first step takes the start again, works out the ring's gap (360 over
// the spread) and shows the seed and its shadow without moving it; inside a
// wall it turns from the block's origin plus (8, 8) to itself, a breakable
// there breaking the way the gun aimed, for its shooter (a wall it was made
// in is met as a contact in its second step). Later, a breakable it meets
// breaks the way it flew before its rebound, and a graveyard statue holding
// its ghost lets it go half a turn from that way; every part it stays inside
// walls turns it away again, but only the first smokes and sounds, and the
// path it counts runs over every leg.
TEST(BulletsThistle, TheFirstStepTurnsTheSeedOutOfAWallAndWhatItMeetsLaterIsToldTheWayItFlew) {
    struct Case {
        const char* name;
        double wallX, wallY;
        int32_t wall;
        double dir, x, y;
        int32_t steps;  // told after this many steps
        std::string expected;
    };
    const std::string contact =
        "seed: made small smoke ahead 0.000 0.000 depth -999.000\n"
        "seed: made small smoke ahead 0.000 0.000 depth -999.000\n"
        "seed: sound=81 priority=12 loop=0 pitch=0\n";
    const Case cases[] = {
        {"made in the open", NAN, NAN, object::kWall, 30, 150, 150, 1,
         "at 150 150 dir 30 angle 210 shown 1 shadow shown 1 gap 36 start 150 150\n"},
        {"made in a wall", 144, 140, object::kWall, 30, 150, 150, 1,
         "at 150 150 dir " + R(framebullet::AwayFrom(152, 148, 150, 150)) + " angle " +
             R(framebullet::AwayFrom(152, 148, 150, 150) + 180) +
             " shown 1 shadow shown 1 gap 36 start 150 150 broke nothing\n" + contact},
        {"made in a breakable", 140, 144, object::kProp, 30, 150, 150, 1,
         "at 150 150 dir " + R(framebullet::AwayFrom(148, 152, 150, 150)) + " angle " +
             R(framebullet::AwayFrom(148, 152, 150, 150) + 180) +
             " shown 1 shadow shown 1 gap 36 start 150 150 broke toward 30 for shooter\n"},
        {"at a breakable", 170, 142, object::kProp, 0, 150, 150, 6,
         contact + "at 166 150 dir 180 path 20 over legs of 18 broke toward 0 for shooter\n"},
        {"at a graveyard statue", 170, 142, object::kStatue, 0, 150, 150, 6,
         contact + "at 166 150 dir 180 path 20 over legs of 18 statue told 1 180\n"},
    };
    ZigzagRun run;
    Watch watch(run);
    double id = -1, statue = -1;
    int32_t fired = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            framebullet::ForceDrawsOf({kThistle}, {framebullet::kIrandomRange, framebullet::kRandomRange}, true);
            watch.Start(kThistle, {kShadow, object::kSmoke});
            framebullet::NotePropEnds();
        }
        int32_t phase = 0;
        const Case* k = framebullet::CaseAt(frame, cases, phase, 12);
        if (!k) return;
        if (phase == 0) {
            watch.Clear(run.PlayerIn(0));
            run.harness.Report(std::string(k->name) + ":");
            framebullet::g_props.ends.clear();
            SetGlobal(var::world_number, 1);
            statue = -1;
            if (k->wall == object::kStatue)
                statue = framebullet::Statue(c, k->wallX, k->wallY, 1, 0);
            else if (!std::isnan(k->wallX))
                Made(c, k->wall, k->wallX, k->wallY);
            framebullet::g_draws.forced = {2, 0.3, 0.3};
            id = bullettest::Fire(run.PlayerIn(0), kThistle, k->x, k->y, Seed(4, 1000, 10, k->dir));
            watch.names.of[int32_t(id)] = "seed";
            fired = frame;
        } else if (frame == fired + k->steps) {
            CInstance* b = bullettest::Find(id);
            std::string told;
            for (const framebullet::PropEnd& e : framebullet::g_props.ends)
                told += " broke toward " + N(e.dir) + " for " + watch.names(e.player);
            if (k->steps == 1 && told.empty())
                told = k->wall == object::kWall && !std::isnan(k->wallX) ? " broke nothing" : "";
            if (statue >= 0) told += " statue told " + V(statue, var::release_ghost) + " " + V(statue, var::first_dir);
            const CInstance* shadow = bullettest::Find(Get(b, var::shadow));
            if (k->steps == 1)
                run.harness.Report(
                    "at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " dir " + R(Get(b, var::bullet_dir)) +
                    " angle " + R(Get(b, var::image_angle)) + " shown " + V(b, var::visible) + " shadow shown " +
                    (shadow ? V(Get(b, var::shadow), var::visible) : "?") + " gap " + V(b, var::angle_gap) + " start " +
                    V(b, var::dist_start_x) + " " + V(b, var::dist_start_y) + told);
            else
                run.harness.Report("at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " dir " +
                                   R(Get(b, var::bullet_dir)) + " path " + R(Get(b, var::distance)) + " over legs of " +
                                   R(Get(b, var::dist_bounce)) + told);
        } else if (phase == 11) {
            SweepAll(c);
            Sweep(c, {object::kWall, object::kProp, object::kStatue});
            SetGlobal(var::world_number, 3);
        }
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + ":\n" + k.expected;
    EXPECT_EQ(run.Run(4 + 12 * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// What makes the seed burst

// A seed bursts in the part it touches a live enemy, static enemy or boss
// (one that takes no damage too), or shows a hidden door; it flies through
// a dead or invincible enemy and a boss out of lives, and a door it cannot
// show only turns it. Nothing is hurt by the seed itself, and with no ring to
// spread (a spread of 0) a burst makes no second shot. A wall turns it
// away from the block's origin plus (8, 8), with 2 or 3 small smokes and the
// environment sound at a random pitch once a contact.
TEST(BulletsThistle, ALiveTargetOrAShownDoorBurstsTheSeedAndAWallOrAShutDoorTurnsIt) {
    struct Case {
        const char* name;
        std::function<void(CInstance*, Names&)> build;
        std::string expected;
    };
    auto burst = [](const char* x) {
        return "burst at " + std::string(x) + " 150 shake 1 0.1\nseed: sound=562 priority=12 loop=0 pitch=-1\ngone";
    };
    const std::string turned =
        "seed: made small smoke ahead 0.000 0.000 depth -999.000\n"
        "seed: made small smoke ahead 0.000 0.000 depth -999.000\n"
        "seed: sound=81 priority=12 loop=0 pitch=0\n";
    const Case cases[] = {
        {"an enemy", [](CInstance* c, Names& n) { n.of[int32_t(framebullet::Enemy(c, 170, 150, 5, 0))] = "e"; },
         burst("162") + "\n"},
        {"a dead enemy", [](CInstance* c, Names&) { framebullet::Enemy(c, 170, 150, 0, 0); }, "at 170 150 dir 0\n"},
        {"an invincible enemy", [](CInstance* c, Names&) { framebullet::Enemy(c, 170, 150, 5, 1); },
         "at 170 150 dir 0\n"},
        {"a static enemy", [](CInstance* c, Names&) { framebullet::StaticEnemy(c, 170, 150, 5, 0); },
         burst("162") + "\n"},
        {"a boss that takes no damage", [](CInstance* c, Names&) { framebullet::Boss(c, 170, 142, 3, 0); },
         burst("168") + "\n"},
        {"a boss out of lives", [](CInstance* c, Names&) { framebullet::Boss(c, 170, 142, 0, 1); },
         "at 170 150 dir 0\n"},
        {"a hidden door", [](CInstance* c, Names&) { framebullet::Door(c, 170, 142, 1, 1); },
         turned + burst("168") + " door shown\n"},
        {"a door it cannot show", [](CInstance* c, Names&) { framebullet::Door(c, 170, 142, 0, 1); },
         turned + "at 166 150 dir 180 door hidden\n"},
        {"a wall", [](CInstance* c, Names&) { Made(c, object::kWall, 170, 142); }, turned + "at 166 150 dir 180\n"},
    };
    ZigzagRun run;
    Watch watch(run);
    WatchBursts(run);
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            framebullet::ForceDrawsOf(
                {kThistle}, {framebullet::kIrandomRange, framebullet::kRandomRange, framebullet::kIrandom}, true);
            watch.Start(kThistle, {kShadow, object::kSmoke});
        }
        int32_t phase = 0;
        const Case* k = framebullet::CaseAt(frame, cases, phase, 12);
        if (!k) return;
        if (phase == 0) {
            watch.Clear(run.PlayerIn(0));
            run.harness.Report(std::string(k->name) + ":");
            k->build(c, watch.names);
            framebullet::g_draws.forced = {2, 0.3, 0.3, 1, 0.3, 0};
            id = bullettest::Fire(run.PlayerIn(0), kThistle, 150, 150, Seed(4, 1000, 0));
            watch.names.of[int32_t(id)] = "seed";
        }
        if (phase == 6) {
            CInstance* b = bullettest::Find(id);
            std::string door;
            for (int32_t d : gameharness::LiveInstances(object::kDoor))
                door = Get(bullettest::Find(d), var::hidden) == 0 ? " door shown" : " door hidden";
            if (b)
                run.harness.Report("at " + R(Get(b, var::x)) + " " + R(Get(b, var::y)) + " dir " +
                                   R(Get(b, var::bullet_dir)) + door);
            else
                run.harness.Report("gone" + door);
        } else if (phase == 11) {
            SweepAll(c);
            Sweep(c, {object::kBoss, enemytest::kEnemy, object::kEnemyStatic, object::kWall, object::kDoor});
        }
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + ":\n" + k.expected;
    EXPECT_EQ(run.Run(4 + 12 * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// The second shot

// A second shot's first step only turns its picture along its flight. From
// its second it tests where it stands before each move: a hit stops it
// there (the hit rule first, then the hit sound and the hit effect turned
// like it) but the part goes on, so that an enemy and a static enemy under
// it are both hurt, and a wall there still makes its effect and sound; a
// boss that takes no damage gets the hit effect at the shot's own depth and
// the wall sound. Its range ends silently with the ground effect at the
// first place 70 pixels from where it was made, and the part left in that
// step still hurts what stands there.
TEST(BulletsSecondThistle, EachPartTestsBeforeItMovesAndAHaltStillTestsOnWhereTheShotStands) {
    struct Case {
        const char* name;
        std::function<void(CInstance*, Names&)> build;
        std::string expected;
    };
    const std::string effect = "shot: made hit effect ahead 0.000 0.000 depth -158.000\n";
    const std::string hit = "shot: sound=560 priority=12 loop=0 pitch=-1\n" + effect;
    const std::string wall = effect + "shot: sound=561 priority=12 loop=0 pitch=-1\n";
    const std::string enemyHit = "HitEnemy target=enemy damage=0.5 knockoff=2.3 fade=0.1 dir=180 alarm=0 by=shooter\n";
    const std::string staticHit = "HitStaticEnemy target=static damage=0.5 splat=1 dir=180 alarm=0 by=shooter\n";
    const Case cases[] = {
        {"an enemy and a static enemy",
         [](CInstance* c, Names& n) {
             n.of[int32_t(framebullet::Enemy(c, 150, 150, 5, 0))] = "enemy";
             n.of[int32_t(framebullet::StaticEnemy(c, 150, 150, 5, 0))] = "static";
         },
         enemyHit + hit + staticHit + hit + "gone after 150 150\n"},
        {"an enemy by a wall",
         [](CInstance* c, Names& n) {
             n.of[int32_t(framebullet::Enemy(c, 150, 150, 5, 0))] = "enemy";
             Made(c, object::kWall, 146, 140);
         },
         enemyHit + hit + wall + "gone after 150 150\n"},
        {"a wall", [](CInstance* c, Names&) { Made(c, object::kWall, 146, 140); }, wall + "gone after 150 150\n"},
        {"a boss", [](CInstance* c, Names& n) { n.of[int32_t(framebullet::Boss(c, 146, 144, 3, 1))] = "boss"; },
         "HitBoss target=boss damage=0.5 by=shooter\nshot: sound=560 priority=12 loop=0 pitch=-1\ngone after 150 "
         "150\n"},
        {"a boss that takes no damage",
         [](CInstance* c, Names& n) { n.of[int32_t(framebullet::Boss(c, 146, 144, 3, 0))] = "boss"; },
         wall + "gone after 150 150\n"},
        {"nothing", [](CInstance*, Names&) {},
         "shot: made ground effect ahead 0.000 0.000 depth -158.000\ngone after 218 150 in its step 19, ground effect "
         "at 220 150 speed 0.2\n"},
        {"an enemy where its range ends",
         [](CInstance* c, Names& n) {
             n.of[int32_t(framebullet::Enemy(c, 223.5, 150, 5, 0, {.x1 = -2, .x2 = 2}))] = "enemy";
         },
         "shot: made ground effect ahead 0.000 0.000 depth -158.000\n" +
             std::string("HitEnemy target=enemy damage=0.5 knockoff=2.3 fade=0.1 dir=180 alarm=0 by=shooter\n") + hit +
             "gone after 218 150 in its step 19, ground effect at 220 150 speed 0.2\n"},
    };
    ZigzagRun run;
    Watch watch(run);
    double id = -1, x = 0, y = 0;
    int32_t steps = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) watch.Start(kSecond);
        int32_t phase = 0;
        const Case* k = framebullet::CaseAt(frame, cases, phase, 24);
        if (!k) return;
        CInstance* b = bullettest::Find(id);
        if (phase == 0) {
            watch.Clear(run.PlayerIn(0));
            run.harness.Report(std::string(k->name) + ":");
            k->build(c, watch.names);
            id = Second(run.PlayerIn(0), 150, 150, 0);
            watch.names.of[int32_t(id)] = "shot";
            steps = 0;
        } else if (b) {
            ++steps;
            x = Get(b, var::x);
            y = Get(b, var::y);
            if (phase == 1)
                run.harness.Report("first step: at " + R(x) + " " + R(y) + " angle " + V(b, var::image_angle) +
                                   " depth " + V(b, var::depth) + " moving " + V(b, var::can_move));
        } else if (steps > 0) {
            std::string ground;
            for (int32_t g : gameharness::LiveInstances(kNailGround))
                ground += ", ground effect at " + V(g, var::x) + " " + V(g, var::y) + " speed " +
                          V(g, var::delta_image_speed);
            run.harness.Report("gone after " + R(x) + " " + R(y) +
                               (steps > 2 ? " in its step " + std::to_string(steps + 1) : std::string()) + ground);
            steps = 0;
        }
        if (phase == 23) {
            SweepAll(c);
            Sweep(c, {object::kBoss, enemytest::kEnemy, object::kEnemyStatic, object::kWall});
        }
    };
    std::string expected;
    for (const Case& k : cases)
        expected += std::string(k.name) + ":\nfirst step: at 150 150 angle 180 depth -158 moving 1\n" + k.expected;
    EXPECT_EQ(run.Run(4 + 24 * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// Tournaments

// In a tournament only another player in the move state who is not
// invincible counts: a seed bursts on one (not while it touches its
// shooter, not on an enemy), and a second shot hurts one by its damage
// rounded up, back along its flight, the hit sound first.
TEST(BulletsThistle, InATournamentASeedBurstsAndASecondShotHurtsOnlyAnotherVulnerableMovingPlayer) {
    struct Case {
        const char* name;
        double targetX, targetY, state, invincible;
        bool shooterOnTheLine, enemyOnTheLine;
        int32_t object;
        std::string expected;
    };
    const std::string burst = "the seed: sound=562 priority=12 loop=0 pitch=-1\n";
    const Case cases[] = {
        {"a seed at a player", 164, 150, 289, 0, false, false, kThistle, burst},
        {"a seed at an invincible player", 164, 150, 289, 1, false, false, kThistle, ""},
        {"a seed at a player in the hit state", 164, 150, 291, 0, false, false, kThistle, ""},
        {"a seed at a player where its shooter stands", 150, 150, 289, 0, true, false, kThistle, ""},
        {"a seed at an enemy", 400, 150, 289, 0, false, true, kThistle, ""},
        {"a second shot at a player", 160, 150, 289, 0, false, false, kSecond,
         "the seed: sound=560 priority=12 loop=0 pitch=-1\n"
         "HitPlayer target=the target damage=1 knockoff=2.3 fade=0.1 dir=180 by=the shooter name=-1 sprite=-1 "
         "enemy=-1\n"
         "the seed: made hit effect ahead 0.000 0.000 depth -158.000\n"},
        {"a second shot at an invincible player", 160, 150, 289, 1, false, false, kSecond, ""},
        {"a second shot at a player where its shooter stands", 150, 150, 289, 0, true, false, kSecond, ""},
        {"a second shot at an enemy", 400, 150, 289, 0, false, true, kSecond, ""},
    };
    ZigzagRun run;
    const framebullet::Duel duel(run);
    Watch watch(run);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            framebullet::ForceDrawsOf(
                {kThistle}, {framebullet::kIrandomRange, framebullet::kRandomRange, framebullet::kIrandom}, true);
            watch.Start(kThistle, {kShadow, kSecond, object::kSmoke});
        }
        int32_t phase = 0;
        const Case* k = framebullet::CaseAt(frame, cases, phase, 8);
        if (!k) return;
        duel.Hold(k->targetX, k->targetY, k->state, k->invincible, k->shooterOnTheLine);
        if (phase == 0) {
            duel.Start(c, watch.names, k->name, k->enemyOnTheLine, 160);
            framebullet::g_creations.bullet = k->object;
            const double id = k->object == kThistle
                                  ? bullettest::Fire(duel.Shooter(), kThistle, 150, 150, Seed(2, 1000, 0))
                                  : Second(duel.Shooter(), 150, 150, 0);
            watch.names.of[int32_t(id)] = "the seed";
        } else if (phase == 7) {
            SweepAll(c);
            Sweep(c, {object::kBoss, enemytest::kEnemy});
            duel.Free();
        }
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + ":\n" + k.expected;
    EXPECT_EQ(run.Run(4 + 8 * int32_t(std::size(cases))), expected);
}

// ---------------------------------------------------------------------------
// The pause

// While the game is paused a seed keeps its place, depth and shadow, held by
// the pause script; one made during the pause stays hidden where it was
// made until the pause ends and is shown there then; both fly a whole step
// of bullet_speed x dtr from the step after, at dtr 1 and at dtr 2.
TEST(BulletsThistle, APausedSeedKeepsItsPlaceAndOneMadeInThePauseIsShownOnlyAfterIt) {
    ZigzagRun run;
    framebullet::PauseCases pause;
    pause.Count(run, kThistle);
    const std::string got = pause.Play(run, {kThistle, kShadow}, [&](double x, double y) {
        return bullettest::Fire(run.PlayerIn(0), kThistle, x, y, Seed(2, 1000, 0, 270));
    });
    EXPECT_EQ(got, framebullet::PauseCases::ParkedText(2));
}

// A paused second shot keeps its place and depth, as does a trail part its
// size, turn and place.
TEST(BulletsSecondThistle, APausedSecondShotAndAPausedTrailPartKeepTheirPlaces) {
    ZigzagRun run;
    double shot = -1, part = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            shot = Second(run.PlayerIn(0), 150, 100, 270);
            part = Made(c, kPart, 200, 100);
            Set(bullettest::Find(part), var::spd, 1);
            Set(bullettest::Find(part), var::rot, 10);
            Set(bullettest::Find(part), var::scale, 0.8);
        }
        if (frame >= 6 && frame <= 12) {
            CInstance* p = bullettest::Find(part);
            run.harness.Report(std::to_string(frame) + ": shot " + framebullet::Stands(shot) + " | part at " +
                               R(Get(p, var::x)) + " angle " + R(Get(p, var::image_angle)) + " scale " +
                               R(Get(p, var::scale)));
        }
        if (frame == 7) SetGlobal(var::paused, 1);
        if (frame == 10) SetGlobal(var::paused, 0);
        if (frame == 12) SweepAll(c);
    };
    EXPECT_EQ(run.Run(13),
              "6: shot at 150 104 depth -108 visible 1 | part at 202 angle 20 scale 0.76\n"
              "7: shot at 150 108 depth -112 visible 1 | part at 203 angle 30 scale 0.74\n"
              "8: shot at 150 108 depth -112 visible 1 | part at 203 angle 30 scale 0.74\n"
              "9: shot at 150 108 depth -112 visible 1 | part at 203 angle 30 scale 0.74\n"
              "10: shot at 150 108 depth -112 visible 1 | part at 203 angle 30 scale 0.74\n"
              "11: shot at 150 112 depth -116 visible 1 | part at 204 angle 40 scale 0.72\n"
              "12: shot at 150 116 depth -120 visible 1 | part at 205 angle 50 scale 0.7\n");
}

}  // namespace bullets_zigzag_thistle
