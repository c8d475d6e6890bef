// Bullets: the rocket launcher. The rocket's set-up and first step, its smoke
// trail, what sets it off and what it flies through, the blast it leaves (the
// smoke, the explosion, the damaging ring with the shot's values, the mark,
// the shake and the sound), the ring hurting through the combat rules, the
// tournament, the pause, and a real player's rocket.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/guns/FrameBulletSupport.h"

namespace bullets_rocket {

namespace var = game::var;
namespace object = framebullet::object;
using framebullet::Made;
using framebullet::Masked;
using framebullet::Names;
using framebullet::Sweep;
using namespace framebullet::shorthand;

constexpr int32_t kRocket = game::object::o_bullet_rocket_launcher;
constexpr int32_t kExplosionFire = game::object::o_explosion_fire;  // the mark's flames
constexpr double kBlastSound = game::sound::snd_rocket_launcher_blast;
// Sounds the firing code hands the rocket, which it must never play.
constexpr double kHitSound = game::sound::snd_pistol_hit, kWallSound = game::sound::snd_pistol_wall;
const std::string kBlast = "sound=470 priority=12 loop=0 pitch=-1\n";

using RocketRun = framebullet::BulletRun<game::event::o_bullet_rocket_launcher_Step_0>;

// The shot's values in these cases: distinct, so that each shows where it
// went.
inline bullettest::Gun RocketGun(double speed, double range, double dir = 0) {
    return {.speed = speed,
            .dir = dir,
            .distance = range,
            .spread = 12,
            .knockoff = 2.5,
            .knockoffFade = 0.15,
            .hitpointsStatic = 5,
            .hitpoints = 3,
            .sound = kHitSound,
            .environmentSound = kWallSound};
}

// An animation speed to a thousandth (the runtime keeps it in single
// precision).
inline std::string Speed(CInstance* i) { return i ? Moved(Get(i, var::image_speed)) : "gone"; }

// Everything a rocket leaves, swept between cases.
inline void SweepAll(CInstance* c) {
    Sweep(c, {kRocket, object::kSmoke, object::kSmokeSmall, object::kExplosionBig, object::kExplosionRing,
              object::kExplosionMark, kExplosionFire, object::kWall, object::kProp, object::kDoor, object::kStatue,
              object::kBoss, object::kEnemyStatic, enemytest::kEnemy});
}

// Each sound the rocket could play, as a report line; at the blast's sound
// (the explosion's last statement before the rocket goes) `atBlast` looks at
// what the explosion left.
inline void WatchSounds(bullettest::BulletRun& run, std::function<void()> atBlast = {}) {
    framebullet::WatchSounds(run, {kBlastSound, kHitSound, kWallSound}, [atBlast](double s) {
        if (s == kBlastSound && atBlast) atBlast();
    });
}

// Who calls each hit rule, by name: the blast ring (the `with` it runs the
// rule from, or the caller) or the rocket; and on whom.
inline void WatchCallers(bullettest::BulletRun& run, Names& names) {
    const std::pair<int32_t, const char*> rows[] = {{game::row::HitEnemy, "HitEnemy"},
                                                    {game::row::HitStaticEnemy, "HitStaticEnemy"},
                                                    {game::row::HitBoss, "HitBoss"},
                                                    {game::row::HitPlayer, "HitPlayer"}};
    for (const auto& entry : rows) {
        const char* rule = entry.second;
        run.harness.WatchScript(
            entry.first, [&run, &names, rule](CInstance* self, CInstance* other, int n, ScriptValue** a) {
                auto is = [](CInstance* i, int32_t object) { return i && i->objectIndex == object; };
                const char* caller = is(other, object::kExplosionRing) || is(self, object::kExplosionRing) ? "ring"
                                     : is(other, kRocket) || is(self, kRocket)                             ? "rocket"
                                                                                                           : "another";
                run.harness.Report(std::string(rule) + " from " + caller +
                                   " target=" + names(n > 0 ? ScriptValue_ToReal(*a[0]) : NAN));
            });
    }
}

// The ring's hits on enemies and static enemies with named fields; the
// direction as its turn off the line from the target to the blast's centre
// (the ring is `other` of the rule's `with`).
inline void WatchRingHits(bullettest::BulletRun& run, Names& names) {
    auto towardBlast = [](CInstance* target, CInstance* ring, double dir) {
        if (!target || !ring) return std::string("?");
        const double to = std::atan2(Get(target, var::y) - Get(ring, var::y), Get(ring, var::x) - Get(target, var::x));
        return "toward the blast" + std::string(" turned ") + Moved(std::remainder(dir - to * 180 / M_PI, 360));
    };
    run.harness.WatchScript(
        game::row::HitEnemy, [&run, &names, towardBlast](CInstance* self, CInstance* other, int n, ScriptValue** a) {
            auto arg = [&](int k) { return k < n ? ScriptValue_ToReal(*a[k]) : NAN; };
            run.harness.Report("HitEnemy target=" + names(arg(0)) + " damage=" + N(arg(1)) + " knockoff=" + N(arg(2)) +
                               " fade=" + N(arg(3)) + " dir=" + towardBlast(self, other, arg(4)) +
                               " alarm=" + N(arg(5)) + " by=" + names(arg(6)));
        });
    run.harness.WatchScript(game::row::HitStaticEnemy, [&run, &names, towardBlast](CInstance* self, CInstance* other,
                                                                                   int n, ScriptValue** a) {
        auto arg = [&](int k) { return k < n ? ScriptValue_ToReal(*a[k]) : NAN; };
        run.harness.Report("HitStaticEnemy target=" + names(arg(0)) + " damage=" + N(arg(1)) + " splat=" + N(arg(2)) +
                           " dir=" + towardBlast(self, other, arg(3)) + " alarm=" + N(arg(4)) + " by=" + names(arg(5)));
    });
}

// ---------------------------------------------------------------------------
// The Create and the first step

// A new rocket holds the frame's defaults, hidden, animating at 0.4, its
// first puff due 60 pixels from (0, 0); its first step takes its start where
// the firing code left it, turns it half round from its flight and shows it,
// and moves nothing; it flies from its second step on.
TEST(BulletsRocket, ANewRocketIsHiddenUntilItsFirstStepWhichShowsAndAimsItWithoutMovingIt) {
    const framebullet::FieldList fields =
        framebullet::FrameDefaults({}, {&var::visible, &var::delta_image_speed, &var::last_smoke_dist_x,
                                         &var::last_smoke_dist_y, &var::last_smoke_dist});
    RocketRun run;
    double id = -1;
    int32_t puffs = 0;
    run.harness.WatchEvent(game::event::o_smoke_small_Create_0, [&](CInstance*, CInstance*) { ++puffs; });
    auto show = [&](const std::string& when) {
        CInstance* b = bullettest::Find(id);
        run.harness.Report(when + ": visible " + V(b, var::visible) + " first " + V(b, var::first_time) + " dir " +
                           V(b, var::bullet_dir) + " angle " + V(b, var::image_angle) + " start " +
                           V(b, var::dist_start_x) + " " + V(b, var::dist_start_y) + " moved " +
                           Moved(Get(b, var::x) - 120) + " " + Moved(Get(b, var::y) - 200) + " depth " +
                           V(b, var::depth) + " puffs " + std::to_string(puffs) +
                           (when == "fired" ? std::string() : " animating " + Speed(b)));
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) {
            CInstance* b = bullettest::Find(Made(c, kRocket, 123, 45));
            run.harness.Report("made: " + framebullet::Fields(b, fields));
            Sweep(c, {kRocket});
            puffs = 0;
            id = bullettest::Fire(run.PlayerIn(0), kRocket, 100, 100, RocketGun(3, 500, 30));
            // The firing code may move it after its Create: the start follows.
            Set(bullettest::Find(id), var::x, 120);
            Set(bullettest::Find(id), var::y, 200);
            show("fired");
        }
        if (frame == 5) show("first step");
        if (frame == 6) show("second step");
    };
    EXPECT_EQ(run.Run(7),
              "made: pause_started=0 bullet_id=0 bullet_speed=0 bullet_dir=0 bullet_distance=0 bullet_spread=0 "
              "bullet_count=0 bullet_number=0 player_hit_knockoff=0 player_hit_knockoff_fade=0 bullet_hitpoints=0 "
              "bullet_hitpoints_static=0 bullet_sound=-1 bullet_environment_sound=-1 first_time=1 distance=0 "
              "dist_start_x=123 dist_start_y=45 hit_once=0 visible=0 delta_image_speed=0.4 last_smoke_dist_x=0 "
              "last_smoke_dist_y=0 last_smoke_dist=60\n"
              "fired: visible 0 first 1 dir 30 angle 0 start 100 100 moved 0.000 0.000 depth 0 puffs 0\n"
              "first step: visible 1 first 0 dir 30 angle 210 start 120 200 moved 0.000 0.000 depth -204 puffs 0 "
              "animating 0.400\n"
              "second step: visible 1 first 0 dir 30 angle 210 start 120 200 moved " +
                  Moved(3 * std::cos(M_PI / 6)) + " " + Moved(-3 * std::sin(M_PI / 6)) +
                  " depth -204 puffs 1 animating 0.400\n");
}

// ---------------------------------------------------------------------------
// The trail

struct TrailCase {
    const char* name;
    double x, y, dir, speed, dtr;
    int32_t steps;               // of flight
    std::vector<double> forced;  // the draws' answers, in turn
    std::vector<double> puffs;   // x, y, smoke_dir of each puff
};

// Once the rocket is farther from the last puff than the trail's distance (at
// first 60 pixels from (0, 0)), a small puff comes out 12 pixels behind it,
// turned up to 30 degrees off the rocket's flight; the next distance is drawn
// from 10 to 40. The test runs after every part, at either frame factor.
TEST(BulletsRocket, TheTrailPuffsTwelvePixelsBehindOnceTheRocketIsPastTheDrawnDistance) {
    // Parts 2, 2, 0 a step: puffs at 152, at 156 (4 > 3) and at 162 (6 > 5).
    const std::vector<double> threeDraws = {3, 0.2, -17, 5, 0.25, 30, 40, 0.1, -30};
    const std::vector<double> threePuffs = {140, 150, -17, 144, 150, 30, 150, 150, -30};
    const double at30x = 150 + 2 * std::cos(M_PI / 6) - 12 * std::cos(M_PI / 6), at30y = 149 + 6;
    const TrailCase cases[] = {
        {"far from (0, 0)", 150, 150, 0, 4, 1, 3, threeDraws, threePuffs},
        {"at twice the frame time", 150, 150, 0, 2, 2, 3, threeDraws, threePuffs},
        // 56 is 59.5 from (0, 0), 58 is 61.4.
        {"within 60 of (0, 0)", 50, 20, 0, 4, 1, 2, {3, 0.2, -17}, {46, 20, -17}},
        {"flying up", 150, 150, 90, 2, 1, 1, {25, 0.2, 12}, {150, 160, 12}},
        {"flying at 30 degrees", 150, 150, 30, 2, 1, 1, {25, 0.2, -30}, {at30x, at30y, -30}},
    };
    RocketRun run;
    std::vector<int32_t> made;
    std::map<int32_t, std::string> atFirstStep;
    bool fired = false;  // the level's own puffs before do not count
    run.harness.WatchEvent(game::event::o_smoke_small_Create_0, [&](CInstance* self, CInstance*) {
        if (!fired) return;
        made.push_back(self->id);
        run.harness.Report("puff made at " + Moved(Get(self, var::x)) + " " + Moved(Get(self, var::y)) + " depth " +
                           V(self, var::depth));
    });
    // What the puff holds when it first steps, before it drifts.
    run.harness.WatchEvent(game::event::o_smoke_small_Step_0, [&](CInstance* self, CInstance*) {
        if (atFirstStep.count(self->id)) return;
        atFirstStep[self->id] = "puff at " + Moved(Get(self, var::x)) + " " + Moved(Get(self, var::y)) + " depth " +
                                N(Get(self, var::depth)) + " smoke_dir " + V(self, var::smoke_dir);
    });
    double id = -1;
    size_t k = 0;
    int32_t start = 4;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) framebullet::ForceDraws();
        if (k >= std::size(cases) || frame < start) return;
        const TrailCase& t = cases[k];
        const int32_t phase = frame - start;
        if (phase == 0) {
            *run.dtr = t.dtr;
            run.harness.Report(std::string(t.name) + ":");
            made.clear();
            atFirstStep.clear();
            fired = true;
            id = bullettest::Fire(run.PlayerIn(0), kRocket, t.x, t.y, RocketGun(t.speed, 1000, t.dir));
            framebullet::g_draws.forced = t.forced;
            framebullet::g_draws.calls.clear();
        } else if (phase == t.steps + 1) {
            CInstance* b = bullettest::Find(id);
            run.harness.Report("draws " + framebullet::g_draws.Calls() + "; rocket at " + Moved(Get(b, var::x)) + " " +
                               Moved(Get(b, var::y)) + " next puff past " + V(b, var::last_smoke_dist));
            Sweep(c, {kRocket});
        } else if (phase == t.steps + 2) {
            // A puff first steps in the frame after it was made.
            for (int32_t puff : made) run.harness.Report(atFirstStep[puff]);
            SweepAll(c);
            ++k;
            start = frame + 1;
        }
    };
    std::string expected;
    for (const TrailCase& t : cases) {
        expected += std::string(t.name) + ":\n";
        const size_t n = t.puffs.size() / 3;
        std::string draws;
        for (size_t p = 0; p < n; ++p) {
            expected += "puff made at " + Moved(t.puffs[3 * p]) + " " + Moved(t.puffs[3 * p + 1]) + " depth -999\n";
            draws += "[irandom_range 10 40][random_range 0.1 0.3][irandom_range 30 -30]";
        }
        const double flown = t.speed * t.dtr * t.steps;
        expected += "draws " + draws + "; rocket at " + Moved(t.x + flown * std::cos(t.dir * M_PI / 180)) + " " +
                    Moved(t.y - flown * std::sin(t.dir * M_PI / 180)) + " next puff past " +
                    N(t.forced[t.forced.size() - 3]) + "\n";
        // The puff's own Create sorts it by its y.
        for (size_t p = 0; p < n; ++p)
            expected += "puff at " + Moved(t.puffs[3 * p]) + " " + Moved(t.puffs[3 * p + 1]) + " depth " +
                        N(-t.puffs[3 * p + 1] - 8) + " smoke_dir " + N(t.dir + t.puffs[3 * p + 2]) + "\n";
    }
    int32_t frames = 4;
    for (const TrailCase& t : cases) frames += t.steps + 3;
    EXPECT_EQ(run.Run(frames + 1), expected);
}

// ---------------------------------------------------------------------------
// What sets it off

using framebullet::Shows;
struct Scene {
    const char* name;
    double range;
    std::function<void(CInstance* c, Names& names, Shows& atBlast, Shows& atEnd)> build;
    std::string expected;
    double world = 3;
};

// A rocket from (150, 150) along +x, 10 pixels a step in parts of 2, sets
// off at the first part in which it meets a hurtable enemy or static enemy,
// a boss with lives (hurtable now or not), a level object, or passes its
// range; it flies through the rest. Its own tests hurt nothing and play
// nothing but the blast: the ring it leaves does the hurting. A wall it
// touches breaks the breakable and frees the graveyard statue's ghost first;
// a hidden door stays hidden (the blast itself then uncovers it). Several
// reasons in one part give one blast; nothing sets it off in its first step.
TEST(BulletsRocket, ARocketSetsOffAtTheFirstTargetWallOrRangeEndItMeetsAndFliesThroughTheRest) {
    auto blast = [](double x, int32_t step) {
        return "blast at " + N(x) + " 150 in flight step " + std::to_string(step) + "\n" + kBlast;
    };
    const std::string once = "bullet gone; blasts 1\n";
    auto wall = [](CInstance* c, int32_t object) { return Masked(c, object, 160, 142); };
    auto destroyedProp = [] {
        const std::vector<framebullet::PropEnd>& ends = framebullet::g_props.ends;
        std::string text = "prop " + std::string(ends.empty() ? "stands" : "broke");
        for (const framebullet::PropEnd& e : ends)
            text +=
                " toward " + N(e.dir) + " for " +
                (script::Eq(e.player, Get(controllerstep::Controller(), var::player0_id)) ? std::string("the shooter")
                                                                                          : N(e.player));
        return text;
    };
    // A statue holding its ghost, in the world the case gives.
    auto statue = [](CInstance* c, Names&, Shows& atBlast, Shows&) {
        const double s = framebullet::Statue(c, 160, 142, 1, 0);
        atBlast.push_back(
            [s] { return "statue release " + V(s, var::release_ghost) + " first_dir " + V(s, var::first_dir); });
    };
    // An enemy, a static enemy or a boss on the line, with its lives and
    // whether it can be hurt now.
    auto enemy = [](double lives, double invincible) {
        return [lives, invincible](CInstance* c, Names& n, Shows&, Shows&) {
            n.of[int32_t(framebullet::Enemy(c, 166, 150, lives, invincible))] = "enemy";
        };
    };
    auto staticEnemy = [](double lives, double invincible) {
        return [lives, invincible](CInstance* c, Names& n, Shows&, Shows&) {
            n.of[int32_t(framebullet::StaticEnemy(c, 166, 150, lives, invincible))] = "static";
        };
    };
    auto boss = [](double lives, double canTakeDamage) {
        return [lives, canTakeDamage](CInstance* c, Names& n, Shows&, Shows&) {
            n.of[int32_t(framebullet::Boss(c, 160, 142, lives, canTakeDamage))] = "boss";
        };
    };
    const Scene scenes[] = {
        {"an enemy", 200, enemy(5, 0), blast(158, 1) + "HitEnemy from ring target=enemy\n" + once},
        {"an invincible enemy", 15, enemy(5, 1), blast(166, 2) + once},
        {"an enemy with no lives", 15, enemy(0, 0), blast(166, 2) + once},
        {"a static enemy", 200, staticEnemy(5, 0), blast(158, 1) + "HitStaticEnemy from ring target=static\n" + once},
        {"an invincible static enemy", 15, staticEnemy(5, 1), blast(166, 2) + once},
        {"a boss that can be hurt", 200, boss(3, 1), blast(158, 1) + "HitBoss from ring target=boss\n" + once},
        {"a boss with lives that cannot be hurt now", 200,
         [](CInstance* c, Names& n, Shows&, Shows& atEnd) {
             const double id = framebullet::Boss(c, 160, 142, 3, 0);
             n.of[int32_t(id)] = "boss";
             atEnd.push_back([id] { return "boss lives " + V(id, var::boss_lives); });
         },
         blast(158, 1) + once + "boss lives 3\n"},
        {"a boss with no lives", 15, boss(0, 1), blast(166, 2) + once},
        {"a wall", 200, [wall](CInstance* c, Names&, Shows&, Shows&) { wall(c, object::kWall); }, blast(158, 1) + once},
        {"a prop", 200,
         [destroyedProp](CInstance* c, Names&, Shows& atBlast, Shows&) {
             framebullet::g_props.ends.clear();
             Made(c, object::kProp, 160, 142);
             atBlast.push_back(destroyedProp);
         },
         blast(158, 1) + "prop broke toward 0 for the shooter\n" + once},
        {"a graveyard statue holding its ghost", 200, statue, blast(158, 1) + "statue release 1 first_dir 180\n" + once,
         1},
        {"a statue outside the graveyard", 200, statue, blast(158, 1) + "statue release 0 first_dir -1\n" + once},
        {"a hidden door that may show", 200,
         [](CInstance* c, Names&, Shows& atBlast, Shows& atEnd) {
             const double d = framebullet::Door(c, 160, 142, 1, 1);
             atBlast.push_back([d] { return "door hidden " + V(d, var::hidden); });
             atEnd.push_back([d] { return "after the blast door hidden " + V(d, var::hidden); });
         },
         blast(158, 1) + "door hidden 1\n" + once + "after the blast door hidden 0\n"},
        {"the range passed", 15, [](CInstance*, Names&, Shows&, Shows&) {}, blast(166, 2) + once},
        {"the range reached exactly", 16, [](CInstance*, Names&, Shows&, Shows&) {}, blast(168, 2) + once},
        {"an enemy and a wall in one part", 200,
         [wall, enemy](CInstance* c, Names& n, Shows& atBlast, Shows& atEnd) {
             enemy(5, 0)(c, n, atBlast, atEnd);
             wall(c, object::kWall);
         },
         blast(158, 1) + "HitEnemy from ring target=enemy\n" + once},
        {"a wall and the range in one part", 7,
         [wall](CInstance* c, Names&, Shows&, Shows&) { wall(c, object::kWall); }, blast(158, 1) + once},
        {"made inside a wall", 200, [](CInstance* c, Names&, Shows&, Shows&) { Masked(c, object::kWall, 144, 142); },
         blast(152, 1) + once},
        {"made inside an enemy", 200,
         [](CInstance* c, Names& n, Shows&, Shows&) {
             n.of[int32_t(framebullet::Enemy(c, 150, 150, 5, 0))] = "enemy";
         },
         blast(152, 1) + "HitEnemy from ring target=enemy\n" + once},
    };
    constexpr int32_t kPhases = 5;  // made and its first step, three steps of flight, report
    RocketRun run;
    framebullet::Stage stage;  // what it shows is told at the blast
    WatchCallers(run, stage.names);
    Shows atEnd;
    int32_t phase = 0, rings = 0;
    std::set<size_t> smokeCounts;
    bool speedsWithin = true;
    run.harness.WatchEvent(game::event::o_explosion_ring_Create_0, [&](CInstance* self, CInstance*) {
        ++rings;
        run.harness.Report("blast at " + N(Get(self, var::x)) + " " + N(Get(self, var::y)) + " in flight step " +
                           std::to_string(phase));
    });
    WatchSounds(run, [&] {
        for (auto& show : stage.shows) run.harness.Report(show());
        const std::vector<int32_t> smokes = gameharness::LiveInstances(object::kSmoke);
        smokeCounts.insert(smokes.size());
        for (int32_t s : smokes) {
            const double spd = Get(InstanceHash::Find(s), var::smoke_spd);
            speedsWithin = speedsWithin && spd >= 0.3 && spd < 0.6;
        }
    });
    double id = -1;
    const int32_t total = int32_t(std::size(scenes));
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame == 4) framebullet::NotePropEnds();
        const int32_t k = (frame - 4) / kPhases;
        phase = (frame - 4) % kPhases;
        if (k == total && phase == 0) {
            std::string counts;
            for (size_t n : smokeCounts) counts += " " + std::to_string(n);
            run.harness.Report("smoke puffs a blast:" + counts +
                               "; speeds from 0.3 to 0.6: " + (speedsWithin ? "yes" : "no"));
        }
        if (frame < 4 || k >= total) return;
        const Scene& s = scenes[k];
        CInstance* p = run.PlayerIn(0);
        if (phase == 0) {
            stage.Start(p, "the shooter", s.world);
            atEnd.clear();
            rings = 0;
            s.build(c, stage.names, stage.shows, atEnd);
            run.harness.Report(std::string(s.name) + ":");
            id = bullettest::Fire(p, kRocket, 150, 150, RocketGun(10, s.range));
        } else if (phase == kPhases - 1) {
            run.harness.Report(std::string("bullet ") + (bullettest::Find(id) ? "flies" : "gone") + "; blasts " +
                               std::to_string(rings));
            for (auto& show : atEnd) run.harness.Report(show());
            SweepAll(c);
        }
    };
    std::string expected;
    for (const Scene& s : scenes) expected += std::string(s.name) + ":\n" + s.expected;
    // The engine's own draws: each of 5, 6 and 7 turns up over the cases.
    // (12: a blast that broke the crate prop, with the crate's own smoke.)
    EXPECT_EQ(run.Run(5 + kPhases * total), expected + "smoke puffs a blast: 5 6 7 12; speeds from 0.3 to 0.6: yes\n");
}

// ---------------------------------------------------------------------------
// The blast

// The blast, in the part that set it off, after that part's puff: 5 to 7
// smoke puffs at the rocket made at depth -999 (their own Create sorts them
// at -y - 8), each given a speed of 0.3 to 0.6 over its own; the big
// explosion at the rocket's -y - 4; the ring at depth 0 with the shot's size,
// attacker, damage values and knock-back; the mark at depth 3; a shake of 3
// fading by 0.1; and sound 470.
TEST(BulletsRocket, TheBlastMakesSmokeTheExplosionTheRingWithTheShotsValuesTheMarkAShakeAndItsSound) {
    RocketRun run;
    Names names;
    bool fired = false;  // the level's own puffs before do not count
    const std::pair<int32_t, const char*> kinds[] = {{game::event::o_smoke_small_Create_0, "o_smoke_small"},
                                                     {game::event::o_smoke_Create_0, "o_smoke"},
                                                     {game::event::o_explosion_big_Create_0, "o_explosion_big"},
                                                     {game::event::o_explosion_ring_Create_0, "o_explosion_ring"},
                                                     {game::event::o_explosion_mark_Create_0, "o_explosion_mark"}};
    for (const auto& kind : kinds) {
        const char* name = kind.second;
        run.harness.WatchEvent(kind.first, [&run, &fired, name](CInstance* self, CInstance*) {
            if (!fired) return;
            run.harness.Report(std::string("made ") + name + " at " + N(Get(self, var::x)) + " " +
                               N(Get(self, var::y)) + " depth " + V(self, var::depth));
        });
    }
    WatchSounds(run, [&] {
        std::string smokes = framebullet::Live(object::kSmoke, "smoke", {&var::smoke_spd});
        if (!smokes.empty()) smokes.pop_back();
        run.harness.Report(smokes);
        for (int32_t r : gameharness::LiveInstances(object::kExplosionRing)) {
            CInstance* i = InstanceHash::Find(r);
            std::string line = "ring attacker_id=" + names(Get(i, var::attacker_id));
            for (const VariableRefEntry* v : {&var::circle_size_start, &var::no_attacker, &var::bomb_damage,
                                              &var::bomb_damage_p, &var::bomb_knockoff, &var::bomb_knockoff_fade})
                line += " " + std::string(v->name) + "=" + V(i, *v);
            run.harness.Report(line);
        }
        run.harness.Report("shake ss_amp=" + N(script::GetGlobal(var::ss_amp)) +
                           " ss_f=" + N(script::GetGlobal(var::ss_f)));
    });
    double id = -1;
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            names.of[p->id] = "the shooter";
            framebullet::ForceDraws();
            // The first part's puff (the next due 1 pixel on); the second
            // part's puff; 5 smokes, each Create's speed 0.5 given over.
            framebullet::g_draws.forced = {1, 0.2, -17, 1, 0.25, 30, 5};
            for (double spd : {0.3, 0.35, 0.4, 0.45, 0.55})
                for (double v : {0.5, spd}) framebullet::g_draws.forced.push_back(v);
            SetGlobal(var::ss_amp, 0);
            SetGlobal(var::ss_f, 0);
            fired = true;
            id = bullettest::Fire(p, kRocket, 150, 150, RocketGun(4, 3));
        }
        if (frame == 7) run.harness.Report(std::string("bullet ") + (bullettest::Find(id) ? "flies" : "gone"));
    };
    EXPECT_EQ(run.Run(8),
              "made o_smoke_small at 140 150 depth -999\n"
              "made o_smoke_small at 142 150 depth -999\n"
              "made o_smoke at 154 150 depth -999\n"
              "made o_smoke at 154 150 depth -999\n"
              "made o_smoke at 154 150 depth -999\n"
              "made o_smoke at 154 150 depth -999\n"
              "made o_smoke at 154 150 depth -999\n"
              "made o_explosion_big at 154 150 depth -154\n"
              "made o_explosion_ring at 154 150 depth 0\n"
              "made o_explosion_mark at 154 150 depth 3\n"
              "sound=470 priority=12 loop=0 pitch=-1\n"
              "smoke x=154 y=150 depth=-158 smoke_spd=0.3\n"
              "smoke x=154 y=150 depth=-158 smoke_spd=0.35\n"
              "smoke x=154 y=150 depth=-158 smoke_spd=0.4\n"
              "smoke x=154 y=150 depth=-158 smoke_spd=0.45\n"
              "smoke x=154 y=150 depth=-158 smoke_spd=0.55\n"
              "ring attacker_id=the shooter circle_size_start=12 no_attacker=0 bomb_damage=3 bomb_damage_p=5 "
              "bomb_knockoff=2.5 bomb_knockoff_fade=0.15\n"
              "shake ss_amp=3 ss_f=0.1\n"
              "bullet gone\n");
}

// The ring, not the rocket, hurts: once, through the combat rules, each
// enemy and static enemy within the blast's size of its centre, with the
// shot's damage and knock-back, back toward the blast, in the shooter's
// name; one out of reach is not touched.
TEST(BulletsRocket, TheBlastRingHurtsWhatIsInReachThroughTheCombatRulesInTheShootersName) {
    RocketRun run;
    Names names;
    WatchRingHits(run, names);
    WatchCallers(run, names);
    // From the blast on the ring's deviations draw 0: its hits point straight
    // back toward the blast.
    WatchSounds(run, [] { framebullet::ForceDraws(); });
    std::vector<double> enemies;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            names.of[p->id] = "the shooter";
            // The rocket sets off at (158, 150) on the target's box; the others
            // stand 10, 8 and 30 pixels from there, off its line.
            enemies = {framebullet::Enemy(c, 166, 150, 5, 0), framebullet::Enemy(c, 158, 140, 5, 0, {-2, 2, -2, 2}),
                       framebullet::StaticEnemy(c, 158, 158, 5, 0, {-2, 2, -2, 2}),
                       framebullet::Enemy(c, 158, 120, 5, 0)};
            const char* roles[] = {"target", "beside", "static", "out of reach"};
            for (size_t k = 0; k < enemies.size(); ++k) names.of[int32_t(enemies[k])] = roles[k];
            bullettest::Fire(p, kRocket, 150, 150, RocketGun(10, 200));
        }
        if (frame == 9) {
            std::string line = "lives:";
            for (double e : enemies) line += " " + names(e) + " " + V(e, var::enemy_lives);
            run.harness.Report(line);
        }
    };
    const std::string fields =
        " damage=3 knockoff=2.5 fade=0.15 dir=toward the blast turned 0.000 alarm=0 by=the shooter\n";
    const std::string got = run.Run(10);
    // The ring goes through the enemies in its own order: each once.
    for (const char* role : {"target", "beside"})
        EXPECT_NE(got.find(std::string("HitEnemy from ring target=") + role + "\nHitEnemy target=" + role + fields),
                  std::string::npos)
            << role << "\n"
            << got;
    EXPECT_EQ(got.substr(0, kBlast.size()), kBlast);
    EXPECT_NE(got.find("HitStaticEnemy from ring target=static\nHitStaticEnemy target=static damage=3 splat=1 "
                       "dir=toward the blast turned 0.000 alarm=0 by=the shooter\n"),
              std::string::npos)
        << got;
    EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 8) << got;  // the sound, three hits of two lines, lives
    EXPECT_NE(got.find("lives: target 2 beside 2 static 2 out of reach 5\n"), std::string::npos) << got;
}

// ---------------------------------------------------------------------------
// Tournament

struct DuelCase {
    const char* name;
    double targetX, state, invincible;
    bool shooterOnTheLine, enemyOnTheLine;
    std::string expected;
};

// In a tournament the rocket sets off on another player in the move state
// who is not invincible, never while it touches its own shooter, and flies
// through enemies; the ring then hurts the players in reach.
TEST(BulletsRocket, ATournamentRocketSetsOffOnAMovingVulnerableOtherPlayerOnlyAndFliesThroughEnemies) {
    auto blast = [](double x) { return "blast at " + N(x) + "\n" + kBlast; };
    const DuelCase cases[] = {
        {"a player moving", 166, 289, 0, false, false, blast(158) + "HitPlayer from ring target=the target\n"},
        {"an invincible player", 166, 289, 1, false, false, blast(166)},
        {"a player in the hit state", 166, 291, 0, false, false,
         blast(166) + "HitPlayer from ring target=the target\n"},
        {"a player where the shooter stands", 150, 289, 0, true, false, blast(166)},
        {"an enemy", 400, 289, 0, false, true, blast(166)},
    };
    RocketRun run;
    const framebullet::Duel duel(run);
    Names names;
    WatchCallers(run, names);
    WatchSounds(run);
    run.harness.WatchEvent(game::event::o_explosion_ring_Create_0, [&](CInstance* self, CInstance*) {
        run.harness.Report("blast at " + N(Get(self, var::x)));
    });
    double id = -1;
    constexpr int32_t kPhases = 5;
    const int32_t total = int32_t(std::size(cases));
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = (frame - 4) / kPhases, phase = (frame - 4) % kPhases;
        if (frame < 4 || k >= total) return;
        const DuelCase& d = cases[k];
        duel.Hold(d.targetX, 150, d.state, d.invincible, d.shooterOnTheLine);
        if (phase == 0) {
            // An enemy's box holds the rocket's first parts, out of the blast's reach.
            duel.Start(c, names, d.name, d.enemyOnTheLine, 152);
            id = bullettest::Fire(duel.Shooter(), kRocket, 150, 150, RocketGun(10, 15));
        } else if (phase == kPhases - 1) {
            run.harness.Report(std::string("bullet ") + (bullettest::Find(id) ? "flies" : "gone"));
            SweepAll(c);
            duel.Free();
        }
    };
    std::string expected;
    for (const DuelCase& d : cases) expected += std::string(d.name) + ":\n" + d.expected + "bullet gone\n";
    EXPECT_EQ(run.Run(4 + kPhases * total), expected);
}

// ---------------------------------------------------------------------------
// The pause

// While the game is paused the rocket holds its place and its animation,
// makes no puff, and its puffs hold still too; once the pause ends it flies
// on a whole step at once.
TEST(BulletsRocket, APausedRocketAndItsTrailStandStillAndFlyOnOnceThePauseEnds) {
    RocketRun run;
    double id = -1;
    std::vector<int32_t> puffs;  // the rocket's
    run.harness.WatchEvent(game::event::o_smoke_small_Create_0, [&](CInstance* self, CInstance*) {
        if (id >= 0) puffs.push_back(self->id);
    });
    double puffX = NAN, puffY = NAN;
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (frame == 4) id = bullettest::Fire(run.PlayerIn(0), kRocket, 150, 150, RocketGun(2, 1000));
        if (frame >= 6) {
            CInstance* b = bullettest::Find(id);
            std::string puff = "none";
            if (!puffs.empty()) {
                CInstance* s = InstanceHash::Find(puffs.front());
                const double x = Get(s, var::x), y = Get(s, var::y);
                puff = std::isnan(puffX) ? "new" : (x == puffX && y == puffY ? "still" : "drifting");
                puffX = x;
                puffY = y;
            }
            run.harness.Report(std::to_string(frame) + ": rocket at " + V(b, var::x) + " animating " + Speed(b) +
                               " parked " + V(b, var::pause_started) + "; puffs " + std::to_string(puffs.size()) +
                               ", the first " + puff);
        }
        if (frame == 8) SetGlobal(var::paused, 1);
        if (frame == 11) SetGlobal(var::paused, 0);
    };
    // The first puff at once (152 is far from (0, 0)); the next at least 10
    // pixels on, past 162.
    EXPECT_EQ(run.Run(12),
              "6: rocket at 152 animating 0.400 parked 0; puffs 1, the first new\n"
              "7: rocket at 154 animating 0.400 parked 0; puffs 1, the first drifting\n"
              "8: rocket at 156 animating 0.400 parked 0; puffs 1, the first drifting\n"
              "9: rocket at 156 animating 0.000 parked 1; puffs 1, the first still\n"
              "10: rocket at 156 animating 0.000 parked 1; puffs 1, the first still\n"
              "11: rocket at 156 animating 0.000 parked 1; puffs 1, the first still\n"
              "12: rocket at 158 animating 0.400 parked 0; puffs 1, the first drifting\n");
}

// ---------------------------------------------------------------------------
// A real player's rocket

// The rocket launcher fired by a real player through the move state: the
// rocket flies along the aim, sets off on an enemy on its line, and the blast
// ring hurts that enemy with the gun's damage and knock-back, back toward the
// blast, in the player's name.
TEST(BulletsRocket, ARealPlayersRocketFliesExplodesOnAnEnemyOnItsLineAndItsBlastHurtsIt) {
    constexpr int32_t kPress = 5;
    bullettest::BulletRun run;
    Names names;
    WatchRingHits(run, names);
    WatchCallers(run, names);
    // Where the blast is made, along the rocket's line from its start and off it.
    run.harness.WatchEvent(game::event::o_explosion_ring_Create_0, [&](CInstance* self, CInstance*) {
        CInstance* b = bullettest::Find(gameharness::LiveInstances(kRocket).front());
        const double dir = Get(b, var::bullet_dir) * M_PI / 180;
        const double dx = Get(self, var::x) - Get(b, var::dist_start_x),
                     dy = Get(self, var::y) - Get(b, var::dist_start_y);
        const double along = dx * std::cos(dir) - dy * std::sin(dir), off = dx * std::sin(dir) + dy * std::cos(dir);
        run.harness.Report("blast " +
                           std::string(along > 58 && along < 70 ? "short of the enemy's centre" : "elsewhere") +
                           ", off the line " + Moved(off) + ", size " + V(b, var::bullet_spread));
    });
    // From the blast on the ring's deviations draw 0.
    WatchSounds(run, [] { framebullet::ForceDraws(); });
    double rocket = -1, enemy = -1;
    framebullet::Shots shots(kRocket);
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == kPress) {
            framebullet::ArmStanding(p, 22);
            names.of[p->id] = "the player";
        }
        for (CInstance* b : shots.Aimed()) {
            rocket = b->id;
            run.harness.Report("rocket shown " + V(b, var::visible) + " by " + names(Get(b, var::bullet_id)));
            enemy = framebullet::EnemyAhead(c, b, 70, 5);
            names.of[int32_t(enemy)] = "the enemy";
        }
        if (frame == kPress + 40)
            run.harness.Report(std::string("rocket ") + (bullettest::Find(rocket) ? "flies" : "gone") +
                               "; the enemy's lives " + V(enemy, var::enemy_lives));
        framebullet::HoldFire(p, frame == kPress);
    };
    // The rocket launcher's row: damage 3, knock-back 3 fading by 0.1, a
    // blast of size 30; the rocket (6 x 3) meets the enemy's 12-pixel box
    // within the last 12 pixels before its centre.
    EXPECT_EQ(run.Run(kPress + 41),
              "rocket shown 1 by the player\n"
              "blast short of the enemy's centre, off the line 0.000, size 30\n" +
                  kBlast +
                  "HitEnemy from ring target=the enemy\n"
                  "HitEnemy target=the enemy damage=3 knockoff=3 fade=0.1 dir=toward the blast turned 0.000 alarm=0 "
                  "by=the player\n"
                  "rocket gone; the enemy's lives 2\n");
}

}  // namespace bullets_rocket
