// Bullets: the poison gun. Its bullet's Create and first step, its arc over
// the ground line and its range, what it hits and how every end bursts into
// fume clouds (which hurt in the shooter's name) and poison drops, the
// screen shakes, tournaments, the pause and the frame time; the drops'
// drift, shrinking and end; and a real player's poison shot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_poison {

namespace var = game::var;
using namespace framebullet::shorthand;

constexpr int32_t kPoison = game::object::o_bullet_poison_gun;
constexpr int32_t kDrop = game::object::o_bullet_poison_gun_particles;
constexpr int32_t kCloud = framebullet::object::kToxicCloud;
constexpr double kHitSound = game::sound::snd_poison_gun_hit,
                 kWallSound = game::sound::snd_poison_gun_wall;  // the poison gun's own
constexpr double kStartX = 150, kStartY = 150;

// The poison gun's shot as its weapon row gives it (speed 3, range 200,
// damage 2), with a static damage of its own that no hit may use.
inline bullettest::Gun Poison() {
    return {.speed = 3,
            .distance = 200,
            .knockoff = 1.5,
            .knockoffFade = 0.1,
            .hitpointsStatic = 7,
            .hitpoints = 2,
            .sound = kHitSound,
            .environmentSound = kWallSound};
}

// A bullet fired from the start along `dir`, its arc's vertical speed set
// as its Create's draw would have left it.
inline double Fire(CInstance* p, bullettest::Gun g, double spdY = 0.2) {
    const double id = bullettest::Fire(p, kPoison, kStartX, kStartY, g);
    Set(bullettest::Find(id), var::spd_y, spdY);
    return id;
}

// How high the bullet is drawn above its ground line.
inline double Height(CInstance* b) { return Get(b, var::real_y) - Get(b, var::y); }
// How far along its ground line it is from its start.
inline double Along(CInstance* b) {
    return std::hypot(Get(b, var::x) - Get(b, var::dist_start_x), Get(b, var::real_y) - Get(b, var::dist_start_y));
}
inline std::string Flight(double id) {
    CInstance* b = bullettest::Find(id);
    if (!b) return "gone";
    return "out " + Moved(Along(b)) + " high " + Moved(Height(b)) + " angle " + Moved(Get(b, var::image_angle)) +
           (script::Eq(Get(b, var::go_up), 1) ? " rising" : " falling");
}

// ---------------------------------------------------------------------------
// What an end leaves: the watches on the bullet's destruction and on the
// burst's creations.

struct Ending {
    bool seen = false;
    double x = 0, y = 0, along = 0, height = 0, rising = 0, amp = 0, fade = 0;
};
struct Made {
    int32_t id;
    double dx, dy, x, y, depth;
};
struct DropEnd {
    double x, xscale, yscale;
};
inline double g_bullet = -1;  // the bullet whose end the watches note
inline Ending g_end;
inline std::vector<Made> g_clouds, g_drops;
inline std::map<int32_t, DropEnd> g_dropEnds;  // drop -> where and how large it was when it went
inline BuiltinRoutine g_instanceDestroy = nullptr;

inline void NotedDestroy(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (self && argc == 0) {
        if (self->objectIndex == kPoison && double(self->id) == g_bullet && !g_end.seen)
            g_end = {true,         Get(self, var::x),     Get(self, var::y),      Along(self),
                     Height(self), Get(self, var::go_up), GetGlobal(var::ss_amp), GetGlobal(var::ss_f)};
        if (self->objectIndex == kDrop)
            g_dropEnds[self->id] = {Get(self, var::x), Get(self, var::image_xscale), Get(self, var::image_yscale)};
    }
    g_instanceDestroy(result, self, other, argc, args);
}

// Notes the bullet's end and what its burst makes (where, against the
// bullet's place), and reports the burst's start.
inline void WatchEnds(bullettest::BulletRun& run) {
    auto noted = [&run](std::vector<Made>& into, bool first) {
        return [&run, &into, first](CInstance* self, CInstance*) {
            CInstance* b = bullettest::Find(g_bullet);
            if (!b) return;
            const double x = Get(self, var::x), y = Get(self, var::y);
            if (first && g_clouds.empty()) run.harness.Report("poison bursts");
            into.push_back({self->id, x - Get(b, var::x), y - Get(b, var::y), x, y, Get(self, var::depth)});
        };
    };
    run.harness.WatchEvent(game::event::o_redforest_spore_smoke_Create_0, noted(g_clouds, true));
    run.harness.WatchEvent(game::event::o_bullet_poison_gun_particles_Create_0, noted(g_drops, false));
}
inline void StartWatching(double bullet) {
    g_bullet = bullet;
    g_end = {};
    g_clouds.clear();
    g_drops.clear();
    framebullet::g_props.ends.clear();
    SetGlobal(var::ss_amp, 0);
    SetGlobal(var::ss_f, 0);
}

inline std::string EndLine() {
    if (!g_end.seen) return "no end";
    std::string text = std::string("ended ") + (script::Eq(g_end.rising, 1) ? "rising" : "falling") + ", ";
    text += g_end.amp > 0 ? "shake " + N(g_end.amp) + " fade " + N(g_end.fade) : std::string("no shake");
    return text;
}

inline bool Whole(double v) { return std::fabs(v - std::round(v)) < 1e-3; }

// The burst as it should be, or what differs: 2 clouds at most 5 whole
// pixels off each way, at depth -999, owned by `owner`; 5 or 6 drops each a
// whole 7 to 11 pixels out, drawn by their creation y (depths are kept
// whole), flying straight away, with one of the four drop sprites.
inline std::string Burst(const framebullet::Names& names, double owner) {
    std::string text = "burst:";
    bool clouds = g_clouds.size() == 2;
    for (const Made& m : g_clouds)
        clouds =
            clouds && std::fabs(m.dx) <= 5 && std::fabs(m.dy) <= 5 && Whole(m.dx) && Whole(m.dy) && m.depth == -999;
    std::vector<int32_t> live = gameharness::LiveInstances(kCloud);
    for (int32_t id : live) clouds = clouds && script::Eq(Get(InstanceHash::Find(id), var::owner), owner);
    text += clouds && live.size() == 2 ? " 2 clouds within 5 px at depth -999 owned by " + names(owner)
                                       : " clouds " + N(double(g_clouds.size())) + " made, " + N(double(live.size())) +
                                             " live, not as they should be";
    bool drops = g_drops.size() == 5 || g_drops.size() == 6;
    for (size_t k = 0; drops && k < g_drops.size(); ++k) {
        const Made& m = g_drops[k];
        const double len = std::hypot(m.dx, m.dy);
        CInstance* d = InstanceHash::Find(m.id);
        if (!d) {
            drops = false;
            break;
        }
        const double out = std::atan2(-m.dy, m.dx) * 180 / M_PI;
        const double sprite = Get(d, var::sprite_index);
        drops = Whole(len) && len > 6.5 && len < 11.5 && std::fabs(Get(d, var::depth) + m.y + 8) < 1 &&
                std::fabs(std::remainder(Get(d, var::smoke_dir) - out, 360)) < 0.01 &&
                    sprite >= game::sprite::s_poison_gun_bullet_particles_1 &&
                sprite <= game::sprite::s_poison_gun_bullet_particles_4 && Whole(sprite);
    }
    text += drops ? "; 5 or 6 drops 7 to 11 px out, flying outwards"
                  : "; drops " + N(double(g_drops.size())) + " not as they should be";
    return text;
}
const std::string kBurstByShooter =
    "burst: 2 clouds within 5 px at depth -999 owned by shooter; 5 or 6 drops 7 to 11 px out, flying outwards\n";

// A level whose bullets and drops step at the run's frame time, its ends watched.
struct PoisonRun : framebullet::BulletRun<game::event::o_bullet_poison_gun_Step_0,
                                           game::event::o_bullet_poison_gun_particles_Step_0> {
    PoisonRun() { WatchEnds(*this); }
};
// Every prop's end is noted too, as each bullet's own end.
inline void Hook() {
    framebullet::NotePropEnds();
    controllerstep::Replace("instance_destroy", NotedDestroy, &g_instanceDestroy);
}

// ---------------------------------------------------------------------------
// The Create

// A new bullet has the frame's defaults but no flown distance and no hit
// flag; its range starts where it was made, on its ground line, rising,
// spinning 15 a step once it moves, animating at 0.2, its arc's vertical
// speed drawn between 0.2 and 0.4.
TEST(BulletsPoison, TheCreateSetsTheDefaultsTheStartAndTheArcsStart) {
    // The shot's defaults and the arc's, then the two it leaves alone.
    const framebullet::FieldList created = framebullet::ShotDefaultsThen(
        {&var::half_dist, &var::dist_start_x, &var::dist_start_y, &var::rot_spd, &var::delta_image_speed, &var::spd_y,
         &var::go_up, &var::real_y, &var::offset_y, &var::image_angle, &var::distance, &var::hit_once});
    bullettest::BulletRun run;
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            framebullet::ForceDraws({framebullet::kRandomRange});
            framebullet::g_draws.forced = {0.3125};
            CInstance* b = bullettest::Find(framebullet::Made(p, kPoison, 140, 120, 5));
            framebullet::UnforceDraws();
            std::string text = "draws " + framebullet::g_draws.Calls() + "\n";
            text += framebullet::Fields(b, created) + " ";
            run.harness.Report(text);
            // The engine's own draws: always within the bounds, not all alike.
            std::set<double> speeds;
            bool within = true;
            for (int32_t k = 0; k < 12; ++k) {
                const double s = Get(bullettest::Find(framebullet::Made(p, kPoison, 140, 120)), var::spd_y);
                within = within && s >= 0.2 && s < 0.4;
                speeds.insert(s);
            }
            run.harness.Report(std::string("drawn ") + (within ? "within" : "outside") + " 0.2 to 0.4, " +
                               (speeds.size() > 1 ? "varied" : "all alike"));
        }
    };
    EXPECT_EQ(run.Run(5),
              "draws [random_range 0.2 0.4]\n"
              "pause_started=0 bullet_id=0 bullet_speed=0 bullet_dir=0 bullet_distance=0 bullet_spread=0 "
              "bullet_count=0 bullet_number=0 player_hit_knockoff=0 player_hit_knockoff_fade=0 bullet_hitpoints=0 "
              "bullet_hitpoints_static=0 bullet_sound=-1 bullet_environment_sound=-1 first_time=1 half_dist=0 "
              "dist_start_x=140 dist_start_y=120 rot_spd=15 delta_image_speed=0.2 spd_y=0.3125 go_up=1 real_y=120 "
              "offset_y=0 image_angle=0 distance=unset hit_once=unset \n"
              "drawn within 0.2 to 0.4, varied\n");
}

// ---------------------------------------------------------------------------
// The first step

// The first step only adds the spread (a whole number of degrees drawn
// between -bullet_spread and bullet_spread) and fixes half the range,
// rounded half to even; it keeps the start and the ground line of the
// Create even when the bullet was put elsewhere since, and neither moves,
// turns nor lifts the bullet. It moves from its second step on.
TEST(BulletsPoison, TheFirstStepAddsTheSpreadFixesHalfTheRangeAndKeepsTheStart) {
    struct Case {
        double spread, dir, range, turn;
        const char* expected;
    };
    const Case cases[] = {
        {3, 10, 200, 2,
         "draws [irandom_range -3 3]; dir 12 half 100; at 170 160 depth -170 start 150 150 ground 150 angle 0 "
         "high 0.000 first_time 0\nnext step: at 172.934 149.176\n"},
        {2.5, 350, 75, -2,
         "draws [irandom_range -2.5 2.5]; dir 348 half 38; at 170 160 depth -170 start 150 150 ground 150 angle 0 "
         "high 0.000 first_time 0\nnext step: at 172.934 150.424\n"},
        {0, 90, 225, 0,
         "draws [irandom_range 0 0]; dir 90 half 112; at 170 160 depth -170 start 150 150 ground 150 angle 0 "
         "high 0.000 first_time 0\nnext step: at 170.000 146.800\n"},
    };
    PoisonRun run;
    double id = -1;
    std::vector<double> spread;
    const int32_t total = int32_t(std::size(cases));
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        const int32_t k = (frame - 4) / 3, phase = (frame - 4) % 3;
        if (frame < 4) return;
        if (k < total) {
            const Case& t = cases[k];
            if (phase == 0) {
                bullettest::Gun g = Poison();
                g.spread = t.spread;
                g.dir = t.dir;
                g.distance = t.range;
                id = Fire(p, g);
                // Put elsewhere after its Create, as a creator may.
                Set(bullettest::Find(id), var::x, 170);
                Set(bullettest::Find(id), var::y, 160);
                framebullet::ForceDraws({framebullet::kIrandomRange});
                framebullet::g_draws.forced = {t.turn};
            } else if (phase == 1) {
                framebullet::UnforceDraws();
                CInstance* b = bullettest::Find(id);
                run.harness.Report("draws " + framebullet::g_draws.Calls() + "; dir " + V(b, var::bullet_dir) +
                                   " half " + V(b, var::half_dist) + "; at " + V(b, var::x) + " " + V(b, var::y) +
                                   " depth " + V(b, var::depth) + " start " + V(b, var::dist_start_x) + " " +
                                   V(b, var::dist_start_y) + " ground " + V(b, var::real_y) + " angle " +
                                   V(b, var::image_angle) + " high " + Moved(-Get(b, var::offset_y)) + " first_time " +
                                   V(b, var::first_time));
            } else {
                CInstance* b = bullettest::Find(id);
                run.harness.Report("next step: at " + Moved(Get(b, var::x)) + " " + Moved(Get(b, var::y)));
                framebullet::Sweep(c, {kPoison});
            }
            return;
        }
        // The engine's draws with a spread of 2.9: whole degrees from -2 to 2.
        if (k == total && phase == 0) {
            bullettest::Gun g = Poison();
            g.spread = 2.9;
            for (int32_t n = 0; n < 30; ++n) spread.push_back(Fire(p, g));
        } else if (k == total && phase == 1) {
            std::set<double> turns;
            bool whole = true;
            for (double b : spread) {
                const double turn = Get(bullettest::Find(b), var::bullet_dir);
                whole = whole && Whole(turn) && turn >= -2 && turn <= 2;
                turns.insert(turn);
            }
            run.harness.Report(std::string("spread 2.9: ") + (whole ? "whole degrees from -2 to 2" : "other turns") +
                               (turns.size() > 1 ? ", varied" : ", all alike"));
        }
    };
    std::string expected;
    for (const Case& t : cases) expected += t.expected;
    EXPECT_EQ(run.Run(4 + 3 * total + 2), expected + "spread 2.9: whole degrees from -2 to 2, varied\n");
}

// ---------------------------------------------------------------------------
// The arc

// At dtr 1 with the gun's speed 3 and range 200, flying along +x with a
// vertical speed of 0.2: 3 pixels a step from the second step on, in parts
// of 2 and 1, rising 0.2 (slowing by 0.96 a step) and turning 15 each step;
// in its 36th step, 102 pixels out and about 3.75 high, it stops rising
// and spinning; it then sinks (speeding by 1.04 a step) and spins again,
// and at the start of its 69th step, 201 pixels out and still about 0.6
// high, its range has run out: it bursts where it is without moving, plays
// its ground sound and shakes the screen by 1.5.
TEST(BulletsPoison, TheArcRisesToHalfTheRangeThenFallsAndTheRangeEndsItBeforeItMoves) {
    PoisonRun run;
    framebullet::Names names;
    framebullet::WatchHits(run, names, {kHitSound, kWallSound});
    double id = -1;
    const std::set<int32_t> told = {1, 2, 3, 34, 35, 36, 37, 68};
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            Hook();
            names.of[p->id] = "shooter";
            framebullet::ForceDraws({framebullet::kRandomRange});
            framebullet::g_draws.forced = {0.2};
            id = bullettest::Fire(p, kPoison, kStartX, kStartY, Poison());
            framebullet::UnforceDraws();
            StartWatching(id);
        }
        const int32_t steps = frame - 4;
        if (told.count(steps)) {
            CInstance* b = bullettest::Find(id);
            run.harness.Report(
                "after " + std::to_string(steps) + ": " + Flight(id) +
                (steps == 2 ? " parts " + V(b, var::bullet_spd_part, 0) + " " + V(b, var::bullet_spd_part, 1) : ""));
        }
        if (steps == 69) {
            run.harness.Report("ended at out " + Moved(std::hypot(g_end.x - kStartX, g_end.y - kStartY)) + " along " +
                               Moved(g_end.along) + " high " + Moved(g_end.height));
            run.harness.Report(EndLine());
            run.harness.Report(Burst(names, p->id));
            framebullet::Sweep(c, {kPoison, kDrop, kCloud});
        }
    };
    EXPECT_EQ(run.Run(4 + 70),
              "after 1: out 0.000 high 0.000 angle 0.000 rising\n"
              "after 2: out 3.000 high 0.200 angle -15.000 rising parts 2 1\n"
              "after 3: out 6.000 high 0.392 angle -30.000 rising\n"
              "after 34: out 99.000 high 3.700 angle -495.000 rising\n"
              "after 35: out 102.000 high 3.752 angle -510.000 rising\n"
              "after 36: out 105.000 high 3.752 angle -510.000 falling\n"
              "after 37: out 108.000 high 3.702 angle -525.000 falling\n"
              "after 68: out 201.000 high 0.622 angle -990.000 falling\n"
              "poison bursts\n"
              "sound=464 priority=12 loop=0 pitch=-1\n"
              "ended at out 201.001 along 201.000 high 0.622\n"
              "ended falling, shake 1.5 fade 0.2\n" +
                  kBurstByShooter);
}

// With a vertical speed of 0.4 the rise stops one rise short of the top:
// after 16 rises (about 4.8 high) the next would reach 5, so the bullet
// holds its height and spins no more until it falls.
TEST(BulletsPoison, AFastRiseStopsOneRiseShortOfTheTopAndStopsSpinning) {
    PoisonRun run;
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) id = Fire(p, Poison(), 0.4);
        const int32_t steps = frame - 4;
        if (steps == 17 || steps == 18 || steps == 30 || steps == 36 || steps == 37)
            run.harness.Report("after " + std::to_string(steps) + ": " + Flight(id));
    };
    EXPECT_EQ(run.Run(4 + 38),
              "after 17: out 48.000 high 4.796 angle -240.000 rising\n"
              "after 18: out 51.000 high 4.796 angle -240.000 rising\n"
              "after 30: out 87.000 high 4.796 angle -240.000 rising\n"
              "after 36: out 105.000 high 4.796 angle -240.000 falling\n"
              "after 37: out 108.000 high 4.588 angle -255.000 falling\n");
}

// Half the range and the range are measured to where the bullet is drawn,
// its height included: flying up the screen the height adds to the
// distance, flying down it takes from it. With a range of 200.5 (half 100)
// the bullet turns to fall in step 35 up the screen, 36 across it, 37 down
// it, and ends in step 69, 69 and 70.
TEST(BulletsPoison, HalfTheRangeAndTheRangeCountTheHeight) {
    struct Case {
        const char* name;
        double dir;
    };
    const Case cases[] = {{"up", 90}, {"across", 0}, {"down", 270}};
    PoisonRun run;
    std::vector<double> ids;
    std::vector<int32_t> turned(3, 0), ended(3, 0);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            for (const Case& k : cases) {
                bullettest::Gun g = Poison();
                g.dir = k.dir;
                g.distance = 200.5;
                ids.push_back(Fire(p, g));
            }
        }
        if (frame <= 4) return;
        for (size_t k = 0; k < ids.size(); ++k) {
            CInstance* b = bullettest::Find(ids[k]);
            if (!turned[k] && b && script::Eq(Get(b, var::go_up), 0)) turned[k] = frame - 4;
            if (!ended[k] && !b) ended[k] = frame - 4;
        }
        if (frame == 4 + 72) {
            for (size_t k = 0; k < ids.size(); ++k)
                run.harness.Report(std::string(cases[k].name) + ": falls from step " + std::to_string(turned[k]) +
                                   ", ends in step " + std::to_string(ended[k]));
            framebullet::Sweep(c, {kPoison, kDrop, kCloud});
        }
    };
    EXPECT_EQ(run.Run(4 + 73),
              "up: falls from step 35, ends in step 69\n"
              "across: falls from step 36, ends in step 69\n"
              "down: falls from step 37, ends in step 70\n");
}

// ---------------------------------------------------------------------------
// What the bullet meets

// Every end bursts; each case runs until the bullet is gone, then reports
// what it left.
struct Scene {
    const char* name;
    double dir, range;
    std::function<void(CInstance* c, framebullet::Names& names, std::vector<std::function<std::string()>>& shows)>
        build;
    std::string expected;
};

// A hit strikes back against the flight (bullet_dir + 180, not wrapped),
// in the rising phase as in the falling one; a static enemy takes the
// bullet's damage, not its static damage; a boss that cannot be hurt stops
// the bullet with the ground sound; a wall breaks a breakable, frees a
// statue's ghost in the graveyard and shows a hidden door. Every end bursts
// and shakes by 1, the range's end by 1.5.
TEST(BulletsPoison, EveryEndBurstsHitsStrikeBackAgainstTheFlightAndTheRangeShakesHarder) {
    using Shows = std::vector<std::function<std::string()>>;
    using framebullet::Names;
    const std::string hit = "sound=463 priority=12 loop=0 pitch=-1\n";
    const std::string ground = "sound=464 priority=12 loop=0 pitch=-1\n";
    const std::string bursts = "poison bursts\n";
    const std::string risingShake = "ended rising, shake 1 fade 0.2\n";
    const Scene scenes[] = {
        {"an enemy", 0, 200,
         [](CInstance* c, Names& n, Shows&) { n.of[int32_t(framebullet::Enemy(c, 165, 150, 5, 0))] = "enemy"; },
         hit + "HitEnemy target=enemy damage=2 knockoff=1.5 fade=0.1 dir=180 alarm=0 by=shooter\n" + bursts +
             risingShake + kBurstByShooter},
        {"an enemy down the screen", 270, 200,
         [](CInstance* c, Names& n, Shows&) { n.of[int32_t(framebullet::Enemy(c, 150, 165, 5, 0))] = "enemy"; },
         hit + "HitEnemy target=enemy damage=2 knockoff=1.5 fade=0.1 dir=450 alarm=0 by=shooter\n" + bursts +
             risingShake + kBurstByShooter},
        {"an enemy met falling", 30, 60,
         [](CInstance* c, Names& n, Shows&) {
             // 45 pixels out along 30 degrees.
             n.of[int32_t(framebullet::Enemy(c, 150 + 45 * std::cos(M_PI / 6), 150 - 45 * 0.5, 5, 0))] = "enemy";
         },
         hit + "HitEnemy target=enemy damage=2 knockoff=1.5 fade=0.1 dir=210 alarm=0 by=shooter\n" + bursts +
             "ended falling, shake 1 fade 0.2\n" + kBurstByShooter},
        {"a static enemy", 0, 200,
         [](CInstance* c, Names& n, Shows&) { n.of[int32_t(framebullet::StaticEnemy(c, 165, 150, 3, 0))] = "static"; },
         hit + "HitStaticEnemy target=static damage=2 splat=1 dir=180 alarm=0 by=shooter\n" + bursts + risingShake +
             kBurstByShooter},
        {"a boss that can be hurt", 0, 200,
         [](CInstance* c, Names& n, Shows& shows) {
             const double id = framebullet::Boss(c, 160, 142, 3, 1);
             n.of[int32_t(id)] = "boss";
             shows.push_back([id] { return "boss lives " + V(id, var::boss_lives); });
         },
         "HitBoss target=boss damage=2 by=shooter\n" + hit + bursts + risingShake + kBurstByShooter + "boss lives 1\n"},
        {"a boss that cannot be hurt", 0, 200,
         [](CInstance* c, Names& n, Shows& shows) {
             const double id = framebullet::Boss(c, 160, 142, 3, 0);
             n.of[int32_t(id)] = "boss";
             shows.push_back([id] { return "boss lives " + V(id, var::boss_lives); });
         },
         ground + bursts + risingShake + kBurstByShooter + "boss lives 3\n"},
        {"a boss out of lives", 0, 200,
         [](CInstance* c, Names& n, Shows&) { n.of[int32_t(framebullet::Boss(c, 160, 142, 0, 1))] = "boss"; },
         ground + bursts + risingShake + kBurstByShooter},
        {"a wall", 0, 200,
         [](CInstance* c, Names&, Shows&) { framebullet::Made(c, framebullet::object::kWall, 160, 142); },
         bursts + ground + risingShake + kBurstByShooter},
        {"a breakable", 0, 200,
         [](CInstance* c, Names& n, Shows& shows) {
             const double id = framebullet::Made(c, framebullet::object::kProp, 160, 142);
             shows.push_back([id, &n] {
                 std::string text = std::string("breakable ") + (bullettest::Find(id) ? "stands" : "destroyed");
                 const std::vector<framebullet::PropEnd>& ends = framebullet::g_props.ends;
                 if (ends.size() == 1) text += " toward " + N(ends[0].dir) + " for " + n(ends[0].player);
                 return text;
             });
         },
         bursts + ground + risingShake + kBurstByShooter + "breakable destroyed toward 0 for shooter\n"},
        {"a graveyard statue", 0, 200,
         [](CInstance* c, Names&, Shows& shows) {
             SetGlobal(var::world_number, 1);
             const double id = framebullet::Statue(c, 160, 142, 1, 0);
             shows.push_back([id] {
                 return "statue release " + V(id, var::release_ghost) + " first_dir " + V(id, var::first_dir);
             });
         },
         bursts + ground + risingShake + kBurstByShooter + "statue release 1 first_dir 180\n"},
        {"a hidden door", 0, 200,
         [](CInstance* c, Names&, Shows& shows) {
             const double id = framebullet::Door(c, 160, 142, 1, 1);
             shows.push_back([id] { return "door hidden " + V(id, var::hidden); });
         },
         bursts + ground + risingShake + kBurstByShooter + "door hidden 0\n"},
        {"the range's end", 0, 30, [](CInstance*, Names&, Shows&) {},
         bursts + ground + "ended falling, shake 1.5 fade 0.2\n" + kBurstByShooter},
    };
    PoisonRun run;
    framebullet::Stage stage;
    framebullet::WatchHits(run, stage.names, {kHitSound, kWallSound});
    int32_t k = -1, since = 0;
    double id = -1;
    const int32_t total = int32_t(std::size(scenes));
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame < 4 || k >= total) return;
        if (frame == 4) Hook();
        if (k >= 0 && bullettest::Find(id) && ++since < 100) return;
        if (k >= 0) {
            run.harness.Report(EndLine());
            run.harness.Report(Burst(stage.names, p->id));
            for (auto& show : stage.shows) run.harness.Report(show());
            framebullet::Sweep(
                c, {kPoison, kDrop, kCloud, framebullet::object::kWall, framebullet::object::kProp,
                    framebullet::object::kDoor, framebullet::object::kStatue, framebullet::object::kBoss,
                    framebullet::object::kEnemyStatic, enemytest::kEnemy});
        }
        if (++k >= total) return;
        const Scene& s = scenes[k];
        stage.Start(p);
        run.harness.Report(std::string(s.name) + ":");
        s.build(c, stage.names, stage.shows);
        bullettest::Gun g = Poison();
        g.dir = s.dir;
        g.distance = s.range;
        id = Fire(p, g);
        StartWatching(id);
        since = 0;
    };
    std::string expected;
    for (const Scene& s : scenes) expected += std::string(s.name) + ":\n" + s.expected;
    EXPECT_EQ(run.Run(4 + 30 * total), expected);
}

// The burst's draws in their order: each cloud's x offset before its y
// offset, the number of drops once, then for each drop its direction
// before its length; each drop is made that far out that way and flies on
// that way. (The clouds' and drops' own Creates draw in between; their
// answers are given where they fall.)
TEST(BulletsPoison, TheBurstDrawsEachCloudsXOffsetFirstAndEachDropsDirectionBeforeItsLength) {
    PoisonRun run;
    framebullet::Names names;
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            Hook();
            names.of[p->id] = "shooter";
            bullettest::Gun g = Poison();
            g.distance = 30;  // falls from its 7th step, ends in its 12th (30 out, raised)
            id = Fire(p, g);
            StartWatching(id);
        }
        if (frame == 4 + 11) {
            framebullet::ForceDraws({framebullet::kIrandomRange, framebullet::kIrandom});
            // cloud: x, y, its Create's direction and life; then the drops'
            // count; then each drop's direction, length and its Create's
            // direction.
            framebullet::g_draws.forced = {3, -2, 0,  350, 4,   5, 0, 350, 6,  90, 7,   0, 180, 8,
                                            0, 0,  11, 0,   270, 9, 0, 45,  10, 0,  300, 7, 0};
        }
        if (frame == 4 + 12) {
            framebullet::UnforceDraws();
            run.harness.Report(std::string("bullet ") + (bullettest::Find(id) ? "flying" : "gone"));
            for (const Made& m : g_clouds)
                run.harness.Report("cloud at " + Moved(m.dx) + " " + Moved(m.dy) + " owner " +
                                   names(Get(bullettest::Find(m.id), var::owner)));
            for (const Made& m : g_drops)
                run.harness.Report("drop at " + Moved(m.dx) + " " + Moved(m.dy) + " flying " +
                                   Moved(Get(bullettest::Find(m.id), var::smoke_dir)));
            framebullet::Sweep(c, {kPoison, kDrop, kCloud});
        }
    };
    EXPECT_EQ(run.Run(4 + 13),
              "poison bursts\n"
              "bullet gone\n"
              "cloud at 3.000 -2.000 owner shooter\n"
              "cloud at 4.000 5.000 owner shooter\n"
              "drop at 0.000 -7.000 flying 90.000\n"
              "drop at -8.000 0.000 flying 180.000\n"
              "drop at 11.000 0.000 flying 0.000\n"
              "drop at 0.000 9.000 flying 270.000\n"
              "drop at 7.071 -7.071 flying 45.000\n"
              "drop at 3.500 6.062 flying 300.000\n");
}

// The clouds of a burst hurt an enemy standing in them over time, each hit
// in the shooter's name, while the bullet itself hit only the wall.
TEST(BulletsPoison, TheBurstsCloudsHurtAnEnemyStandingInThemOverTimeInTheShootersName) {
    PoisonRun run;
    int32_t byShooter = 0, others = 0;
    std::set<int32_t> steps;  // the frames in which the shooter's clouds hurt it
    double enemy = -1, shooter = -1;
    framebullet::WatchEnemyHits(run, [&](const framebullet::EnemyHit& h) {
        const bool fromCloud = h.target == enemy && h.damage == 1 && h.knockoff == -1 && h.alarm == 1;
        const bool byTheShooter = fromCloud && h.by == shooter;
        (byTheShooter ? byShooter : others) += 1;
        if (byTheShooter) steps.insert(run.harness.FramesStarted());
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            Hook();
            shooter = p->id;
            // Below the bullet's line, beside the wall it stops at.
            enemy = framebullet::Enemy(c, 166, 166, 50, 0);
            framebullet::Made(c, framebullet::object::kWall, 170, 142);
            StartWatching(Fire(p, Poison()));
        }
        if (frame == 4 + 8)
            run.harness.Report(std::string("bullet ") + (g_end.seen ? "gone" : "flying") + ", hits so far " +
                               std::to_string(byShooter + others));
        if (frame == 4 + 160) {
            run.harness.Report(std::string(steps.size() >= 2 ? "hurt in steps apart" : "not hurt over time") +
                               " by the shooter's clouds, " + std::to_string(others) + " other hits, lives " +
                               (script::Eq(Get(bullettest::Find(enemy), var::enemy_lives), 50 - byShooter)
                                    ? "down by each"
                                    : "not down by each"));
            framebullet::Sweep(c, {kPoison, kDrop, kCloud, enemytest::kEnemy});
        }
    };
    EXPECT_EQ(run.Run(4 + 161),
              "poison bursts\nbullet gone, hits so far 0\nhurt in steps apart by the shooter's clouds, 0 other hits, "
              "lives down by each\n");
}

// ---------------------------------------------------------------------------
// Tournament

// In a tournament the bullet hurts only another player in the move state
// who is not invincible, never while it still touches its shooter, and
// passes enemies; a player's hit bursts without a shake, and the clouds
// are the shooter's.
TEST(BulletsPoison, ATournamentBulletHurtsAMovingVulnerablePlayerAndBurstsWithoutAShake) {
    struct Duel {
        const char* name;
        double dir, targetX, targetY, state, invincible;
        bool shooterOnTheLine, enemy, hit;
        const char* hitLine;
    };
    const Duel duels[] = {
        {"a player in the move state", 0, 165, 150, 289, 0, false, false, true,
         "HitPlayer target=target damage=2 knockoff=1.5 fade=0.1 dir=180 by=shooter name=-1 sprite=-1 enemy=-1\n"},
        {"a player down the screen", 270, 150, 165, 289, 0, false, false, true,
         "HitPlayer target=target damage=2 knockoff=1.5 fade=0.1 dir=450 by=shooter name=-1 sprite=-1 enemy=-1\n"},
        {"an invincible player", 0, 165, 150, 289, 1, false, false, false, ""},
        {"a player in the ability state", 0, 165, 150, 290, 0, false, false, false, ""},
        {"a player where the shooter stands", 0, 150, 150, 289, 0, true, false, false, ""},
        {"an enemy", 0, 300, 60, 289, 0, false, true, false, ""},
    };
    PoisonRun run;
    const framebullet::Duel duel(run);
    framebullet::Names names;
    framebullet::WatchHits(run, names, {kHitSound, kWallSound});
    int32_t k = -1, since = 0;
    double id = -1;
    const int32_t total = int32_t(std::size(duels));
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame < 4 || k >= total) return;
        if (frame == 4) Hook();
        // Both stand where the case puts them, from its shot on.
        auto hold = [&duel](const Duel& d) {
            duel.Hold(d.targetX, d.targetY, d.state, d.invincible, d.shooterOnTheLine);
        };
        if (k >= 0) {
            hold(duels[k]);
            if (bullettest::Find(id) && ++since < 100) return;
            run.harness.Report(EndLine());
            run.harness.Report(Burst(names, duel.Shooter()->id));
            framebullet::Sweep(c, {kPoison, kDrop, kCloud, enemytest::kEnemy});
            duel.Free();
        }
        if (++k >= total) return;
        const Duel& d = duels[k];
        duel.Start(c, names, d.name, d.enemy, 165, "shooter", "target");
        hold(d);
        bullettest::Gun g = Poison();
        g.dir = d.dir;
        g.distance = 30;
        id = Fire(duel.Shooter(), g);
        StartWatching(id);
        since = 0;
    };
    std::string expected;
    for (const Duel& d : duels) {
        expected += std::string(d.name) + ":\n";
        if (d.hit)
            expected += "sound=463 priority=12 loop=0 pitch=-1\n" + std::string(d.hitLine) +
                        "poison bursts\nended rising, no shake\n" + kBurstByShooter;
        else
            expected += "poison bursts\nsound=464 priority=12 loop=0 pitch=-1\nended falling, shake 1.5 fade 0.2\n" +
                        kBurstByShooter;
    }
    EXPECT_EQ(run.Run(4 + 30 * total), expected);
}

// ---------------------------------------------------------------------------
// The pause and the frame time

// While the game is paused a bullet keeps its place, height, spin, speeds
// and depth, and a drop neither ages, drifts, spins nor shrinks; one fired
// during the pause has its first step only after it. All go on where they
// were once it ends.
TEST(BulletsPoison, APauseHoldsTheBulletAndItsDropsAndTheyGoOnAfterIt) {
    PoisonRun run;
    double flying = -1, late = -1, drop = -1;
    auto bullet = [](double id) {
        CInstance* b = bullettest::Find(id);
        if (!b) return std::string("none");
        return Flight(id) + " spd_y " + Moved(Get(b, var::spd_y)) + " depth " + Moved(Get(b, var::depth)) +
               " first_time " + V(b, var::first_time);
    };
    auto dropNow = [](double id) {
        CInstance* d = bullettest::Find(id);
        return "drop frame " + V(d, var::frame) + " x " + Moved(Get(d, var::x)) + " angle " + V(d, var::image_angle) +
               " scale " + Moved(Get(d, var::image_xscale));
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            flying = Fire(p, Poison());
            drop = framebullet::Made(p, kDrop, 100, 100);
            CInstance* d = bullettest::Find(drop);
            Set(d, var::smoke_dir, 0);
            Set(d, var::smoke_spd, 0.5);
            Set(d, var::smoke_rotation, 4);
            Set(d, var::frame, 19);  // shrinking from its second step
        }
        if (frame >= 7 && frame <= 11)
            run.harness.Report(std::to_string(frame) + ": " + bullet(flying) + " | " + bullet(late) + " | " +
                               dropNow(drop));
        if (frame == 7) SetGlobal(var::paused, 1);
        if (frame == 8) late = Fire(p, Poison());
        if (frame == 10) SetGlobal(var::paused, 0);
    };
    const std::string held = "out 6.000 high 0.392 angle -30.000 rising spd_y 0.184 depth -159.800 first_time 0";
    const std::string heldDrop = "drop frame 22 x 101.451 angle 12 scale 0.960";
    const std::string lateHeld = "out 0.000 high 0.000 angle 0.000 rising spd_y 0.200 depth 0.000 first_time 1";
    EXPECT_EQ(run.Run(12), "7: " + held + " | none | " + heldDrop + "\n8: " + held + " | none | " + heldDrop +
                               "\n9: " + held + " | " + lateHeld + " | " + heldDrop + "\n10: " + held + " | " +
                               lateHeld + " | " + heldDrop +
                               "\n11: out 9.000 high 0.576 angle -45.000 rising spd_y 0.177 depth -159.608 "
                               "first_time 0 | out 0.000 high 0.000 angle 0.000 rising spd_y 0.200 depth -160.000 "
                               "first_time 0 | drop frame 23 x 101.903 angle 16 scale 0.941\n");
}

// At dtr 2 a step flies 6 pixels in parts of 2, 2, 2 and 0, rises
// 2 x spd_y with the rise slowing by 0.96 squared, and turns 30; the bullet
// falls from its 19th step (102 pixels out, about 3.83 high) and its range
// ends at the start of its 36th (204 out, about 0.76 high).
TEST(BulletsPoison, AtDtr2TheBulletFliesRisesAndTurnsTwiceAsFarAStep) {
    PoisonRun run;
    *run.dtr = 2;
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            Hook();
            id = Fire(p, Poison());
            StartWatching(id);
        }
        const int32_t steps = frame - 4;
        CInstance* b = bullettest::Find(id);
        if (steps == 2)
            run.harness.Report("after 2: " + Flight(id) + " parts " + V(b, var::bullet_spd_part, 0) + " " +
                               V(b, var::bullet_spd_part, 1) + " " + V(b, var::bullet_spd_part, 2) + " " +
                               V(b, var::bullet_spd_part, 3));
        if (steps == 18 || steps == 19 || steps == 35)
            run.harness.Report("after " + std::to_string(steps) + ": " + Flight(id));
        if (steps == 36) {
            run.harness.Report("after 36: " + Flight(id) + ", ended at along " + Moved(g_end.along) + " high " +
                               Moved(g_end.height));
            run.harness.Report(EndLine());
            framebullet::Sweep(c, {kPoison, kDrop, kCloud});
        }
    };
    EXPECT_EQ(run.Run(4 + 37),
              "after 2: out 6.000 high 0.400 angle -30.000 rising parts 2 2 2 0\n"
              "after 18: out 102.000 high 3.829 angle -510.000 rising\n"
              "after 19: out 108.000 high 3.829 angle -510.000 falling\n"
              "after 35: out 204.000 high 0.760 angle -990.000 falling\n"
              "poison bursts\n"
              "after 36: gone, ended at along 204.000 high 0.760\n"
              "ended falling, shake 1.5 fade 0.2\n");
}

// ---------------------------------------------------------------------------
// The drops

// A drop's Create draws its drift speed (0.5 to 0.8), a direction the
// bullet then replaces, a spin of 3 to 5 degrees either way and one of the
// four sprites, and is drawn by its own y. At dtr 1 it keeps its size for
// 20 steps, shrinks first in its 21st, slowing as it shrinks, and is gone
// in its 88th at a scale of about 0.0098, y as x; it drifts about 23 pixels
// in all at 0.5 and about 37 at 0.8. At dtr 2 it lives 44 steps, ends at
// about 0.005 and drifts about as far.
TEST(BulletsPoison, ADropKeepsItsSizeTwentyStepsThenSlowsAndShrinksUntilItIsGone) {
    struct Life {
        double speed, dtr;
        int32_t born;
    };
    const Life lives[] = {{0.5, 1, 5}, {0.8, 1, 5}, {0.5, 2, 100}, {0.8, 2, 100}};
    constexpr size_t kLives = std::size(lives);
    PoisonRun run;
    std::vector<double> ids(kLives, -1);
    std::vector<int32_t> firstShrink(kLives, 0);
    std::vector<bool> alike(kLives, true), told(kLives, false);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) Hook();
        if (frame == 99) *run.dtr = 2;
        for (size_t k = 0; k < kLives; ++k) {
            const Life& l = lives[k];
            if (frame == l.born) {
                if (k == 0) {
                    framebullet::ForceDraws(
                        {framebullet::kRandomRange, framebullet::kIrandom, framebullet::kChoose});
                    framebullet::g_draws.forced = {0.5, 123, -4, 1216, 0.8, 321, 5, 1214};
                } else if (k == 2) {
                    framebullet::ForceDraws({framebullet::kRandomRange});
                    framebullet::g_draws.forced = {0.5, 0.8};
                }
                ids[k] = framebullet::Made(c, kDrop, 100, 150 + 20 * double(k), 0);
                CInstance* d = bullettest::Find(ids[k]);
                if (l.dtr == 1)
                    run.harness.Report("made: spd " + V(d, var::smoke_spd) + " dir " + V(d, var::smoke_dir) + " spin " +
                                       V(d, var::smoke_rotation) + " shrink " + V(d, var::smoke_s_spd) + " frame " +
                                       V(d, var::frame) + " add_depth " + V(d, var::add_depth) + " sprite " +
                                       V(d, var::sprite_index) + " depth " + V(d, var::depth) + " scale " +
                                       V(d, var::image_xscale) + " " + V(d, var::image_yscale) + " angle " +
                                       V(d, var::image_angle));
                Set(d, var::smoke_dir, 0);  // as the bullet sets it: away from the burst
                if (k == 1 || k == 3) {
                    if (k == 1) run.harness.Report("draws " + framebullet::g_draws.Calls());
                    framebullet::UnforceDraws();
                }
                continue;
            }
            if (frame <= l.born || told[k]) continue;
            CInstance* d = bullettest::Find(ids[k]);
            if (d) {
                if (!firstShrink[k] && Get(d, var::image_xscale) < 1) firstShrink[k] = frame - l.born;
                alike[k] = alike[k] && Get(d, var::image_xscale) == Get(d, var::image_yscale);
                continue;
            }
            told[k] = true;
            const DropEnd& e = g_dropEnds[int32_t(ids[k])];
            char scale[40];
            std::snprintf(scale, sizeof scale, "%.4f", e.xscale);
            char drift[40];
            std::snprintf(drift, sizeof drift, "%.1f", e.x - 100);
            run.harness.Report(N(l.speed) + " at dtr " + N(l.dtr) + ": first shrinks in step " +
                               std::to_string(firstShrink[k]) + ", gone in step " + std::to_string(frame - l.born) +
                               " at scale " + scale + (alike[k] && e.xscale == e.yscale ? " y alike" : " y apart") +
                               ", drifted " + drift);
        }
    };
    EXPECT_EQ(run.Run(160),
              "made: spd 0.5 dir 123 spin -4 shrink 0.02 frame 0 add_depth 0 sprite 1216 depth -158 scale 1 1 "
              "angle 0\n"
              "made: spd 0.8 dir 321 spin 5 shrink 0.02 frame 0 add_depth 0 sprite 1214 depth -178 scale 1 1 "
              "angle 0\n"
              "draws [random_range 0.5 0.8][irandom 360][choose -5 -4 -3 3 4 5][choose 1214 1215 1216 1217]"
              "[random_range 0.5 0.8][irandom 360][choose -5 -4 -3 3 4 5][choose 1214 1215 1216 1217]\n"
              "0.5 at dtr 1: first shrinks in step 21, gone in step 88 at scale 0.0098 y alike, drifted 23.2\n"
              "0.8 at dtr 1: first shrinks in step 21, gone in step 88 at scale 0.0098 y alike, drifted 37.0\n"
              "0.5 at dtr 2: first shrinks in step 11, gone in step 44 at scale 0.0048 y alike, drifted 22.9\n"
              "0.8 at dtr 2: first shrinks in step 11, gone in step 44 at scale 0.0048 y alike, drifted 36.7\n");
}

// ---------------------------------------------------------------------------
// A real player's shot

// The poison gun in a real player's hands (weapon 21), fired through the
// move state with one press: the shot arcs up off its line, hurts an enemy
// standing on its line with the gun's damage and sound, back against its
// flight, in the player's name, and bursts into its clouds and drops.
TEST(BulletsPoison, ARealPlayersPoisonShotArcsHurtsAnEnemyOnItsLineAndBursts) {
    constexpr int32_t kPress = 5;
    PoisonRun run;
    framebullet::Names names;
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int argc, ScriptValue** a) {
        if (argc > 0 && self && self->objectIndex == enemytest::kEnemy)
            run.harness.Report("sound " + N(ScriptValue_ToReal(*a[0])) + " in the enemy's scope");
    });
    framebullet::WatchEnemyHits(run, [&](const framebullet::EnemyHit& h) {
        if (!h.other || h.other->objectIndex != kPoison) return;
        const double back = std::remainder(h.dir - (Get(h.other, var::bullet_dir) + 180), 360);
        run.harness.Report("HitEnemy target=" + names(h.target) + " damage=" + N(h.damage) +
                           " knockoff=" + N(h.knockoff) + " fade=" + N(h.fade) + " dir=bullet_dir+180" +
                           (std::fabs(back) < 1e-6 ? "" : "+" + N(back)) + " alarm=" + N(h.alarm) +
                           " by=" + names(h.by));
    });
    double highest = 0;
    bool found = false;
    framebullet::Shots shots(kPoison);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == 4) Hook();
        if (frame == kPress) {
            framebullet::ArmStanding(p, 21);
            names.of[p->id] = "shooter";
        }
        for (int32_t id : gameharness::LiveInstances(kPoison))
            highest = std::max(highest, Height(InstanceHash::Find(id)));
        for (CInstance* b : shots.Aimed()) {
            if (found) continue;
            found = true;
            run.harness.Report("a poison bullet: speed " + V(b, var::bullet_speed) + " range " +
                               V(b, var::bullet_distance) + " damage " + V(b, var::bullet_hitpoints) + " sounds " +
                               V(b, var::bullet_sound) + " " + V(b, var::bullet_environment_sound));
            names.of[int32_t(framebullet::EnemyAhead(c, b, 60, 5))] = "enemy";
            StartWatching(b->id);
        }
        if (found && !bullettest::Find(g_bullet) && g_bullet >= 0) {
            run.harness.Report(highest > 1 ? "arced up off its line" : "flew flat");
            run.harness.Report(EndLine());
            run.harness.Report(Burst(names, p->id));
            framebullet::Sweep(c, {kDrop, kCloud, enemytest::kEnemy});
            g_bullet = -1;
        }
        framebullet::HoldFire(p, frame == kPress);
    };
    EXPECT_EQ(run.Run(kPress + 40),
              "a poison bullet: speed 3 range 200 damage 2 sounds 463 464\n"
              "sound 463 in the enemy's scope\n"
              "HitEnemy target=enemy damage=2 knockoff=1.5 fade=0.1 dir=bullet_dir+180 alarm=0 by=shooter\n"
              "poison bursts\n"
              "arced up off its line\n"
              "ended rising, shake 1 fade 0.2\n" +
                  kBurstByShooter);
}

}  // namespace bullets_poison
