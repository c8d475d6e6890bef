// The explosions in a running level: the blast ring's life, size and hits,
// its glow, the visible blast with its debris and sparks, the scorch mark
// and its flames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/enemy_kinds/StaticEnemySupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace explosions_test {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kRing = game::object::o_explosion_ring, kGlow = game::object::o_explosion_glow,
                  kBig = game::object::o_explosion_big, kParticle = game::object::o_box_particle,
                  kSpark = game::object::o_spark, kMark = game::object::o_explosion_mark,
                  kFire = game::object::o_explosion_fire;
constexpr int32_t kBoss = game::object::o_Boss, kDecor = game::object::o_swamp_roots,
                  kStatue = game::object::o_graveyard_statue_01, kDoor = game::object::o_door,
                  kWall = game::object::o_swamp_wall_00;
constexpr double kBoxSprite = game::sprite::s_swamp_wall_00;  // a 16 px box for the bare targets

using gametest::Find;
using gametest::Make;
using gametest::Destroy;
using gametest::Exists;
inline void Clear(CInstance* c, std::initializer_list<int32_t> objects) {
    for (int32_t o : objects)
        for (int32_t id : gameharness::LiveInstances(o)) Destroy(c, id);
}
inline std::set<int32_t> Live(int32_t object) {
    const std::vector<int32_t> ids = gameharness::LiveInstances(object);
    return {ids.begin(), ids.end()};
}
inline std::vector<CInstance*> MadeSince(const std::set<int32_t>& before, int32_t object) {
    std::vector<CInstance*> made;
    for (int32_t id : gameharness::LiveInstances(object))
        if (!before.count(id)) made.push_back(Find(id));
    return made;
}
using gametest::Seed;

// A ring as every creator makes one: created, then configured at once.
inline CInstance* Ring(CInstance* c, double x, double y, double radius, double attacker = -1, double noAttacker = 1) {
    CInstance* ring = Find(Make(c, kRing, x, y));
    if (!ring) return nullptr;
    Set(ring, var::circle_size_start, radius);
    Set(ring, var::attacker_id, attacker);
    Set(ring, var::no_attacker, noAttacker);
    return ring;
}

// A running level whose explosions step at the run's frame-time factor.
struct ExplosionRun : enemytest::EnemyRun {
    explicit ExplosionRun(double stepDtr = 1) : enemytest::EnemyRun(stepDtr) {
        for (int32_t row : {game::event::o_explosion_ring_Step_0, game::event::o_explosion_big_Step_0,
                            game::event::o_box_particle_Step_0})
            harness.WatchEvent(row, [held = dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
    }
};

// ---------------------------------------------------------------------------
// The ring's life

// Steps until the disc is gone, by radius and frame-time factor: 40, 8 and
// 100 at dtr 1 live 25, 19 and 28 steps; the counts at 2 follow the same
// shrink (0.01 x 1.35^k per step, scaled by dtr) taken two steps at a time.
struct LifeCase {
    double radius, dtr;
    int32_t steps;
};
inline void RingLives(double stepDtr, const std::vector<LifeCase>& cases) {
    ExplosionRun run(stepDtr);
    struct Tracked {
        double id = -1, glow = -4, targets = -1, radius = 0;
        int32_t steps = 0;
        std::string notes;
        bool reported = false;
    };
    std::vector<Tracked> rings(cases.size());
    run.setUp = [&](int32_t, CInstance* c) {
        for (size_t k = 0; k < cases.size(); ++k) {
            CInstance* ring = Ring(c, 60 + 120 * double(k), 60, cases[k].radius);
            if (!ring) return run.harness.Report("no ring");
            rings[k].id = ring->id;
            rings[k].glow = Get(ring, var::glow);
            rings[k].targets = Get(ring, var::targets);
            rings[k].radius = cases[k].radius;
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame <= run.enterFrame) return;
        for (size_t k = 0; k < rings.size(); ++k) {
            Tracked& t = rings[k];
            CInstance* ring = Find(t.id);
            // Steps made so far: one in each frame from the one it was made in.
            t.steps = frame - run.enterFrame;
            if (ring) {
                // Each step takes spd x dtr off the radius; the glow shows the
                // radius the step began with.
                const double now = Get(ring, var::circle_size), start = Get(ring, var::circle_size_start);
                if (t.steps == 1 && std::fabs(now - (start - 0.01 * stepDtr)) > 1e-9)
                    t.notes += " first step " + Num(now);
                if (CInstance* g = Find(t.glow);
                    g && t.steps > 1 && std::fabs(Get(g, var::image_xscale) - t.radius / start) > 1e-6)
                    t.notes += " glow " + Num(Get(g, var::image_xscale)) + " at " + std::to_string(t.steps);
                if (std::fabs(Get(ring, var::circle_alpha) - 0.4 * now / start) > 1e-9) t.notes += " alpha";
                t.radius = now;
                continue;
            }
            if (t.reported) continue;
            t.reported = true;
            const bool listLeft = script::Truth(script::BuiltinReal(c, c, builtin::ds_exists, t.targets, 2));
            run.harness.Report("radius " + Num(cases[k].radius) + " at dtr " + Num(stepDtr) + ": " +
                               std::to_string(t.steps) + " steps" + (Exists(c, t.glow) ? ", glow left" : "") +
                               (listLeft ? ", list left" : "") + t.notes);
        }
    };
    std::string expected;
    for (const LifeCase& k : cases)
        expected += "radius " + Num(k.radius) + " at dtr " + Num(k.dtr) + ": " + std::to_string(k.steps) + " steps\n";
    EXPECT_EQ(run.Run(40), expected);
}

TEST(ExplosionRing, LivesByRadiusAtDtr1) {
    RingLives(1, {{8, 1, 19}, {40, 1, 25}, {100, 1, 28}});
}
TEST(ExplosionRing, LivesByRadiusAtDtr2) {
    RingLives(2, {{8, 2, 10}, {40, 2, 13}, {100, 2, 14}});
}

// While the game is paused the disc keeps its size and is still drawn; it
// takes up its shrinking where it left off.
TEST(ExplosionRing, PausedKeepsSizeAndIsStillDrawn) {
    ExplosionRun run;
    double id = -1;
    const int32_t pauseFrom = 9, pauseTo = 18;  // paused in these frames
    std::vector<double> radii;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* ring = Ring(c, 100, 100, 40);
        if (ring) id = ring->id;
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        SetGlobal(var::paused, frame >= pauseFrom && frame <= pauseTo ? 1 : 0);
        if (CInstance* ring = Find(id)) radii.push_back(Get(ring, var::circle_size));
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame != 60) return;
        int32_t held = 0, drawnWhilePaused = 0;
        for (size_t k = 1; k < radii.size(); ++k)
            if (radii[k] == radii[k - 1]) ++held;
        for (const gameharness::DrawCall& d : run.harness.draws)
            if (d.function == "draw_circle_colour" && d.instance == int32_t(id) && d.frame >= pauseFrom &&
                d.frame < pauseTo)
                ++drawnWhilePaused;
        run.harness.Report("steps alive " + std::to_string(radii.size()) + ", radius held " + std::to_string(held) +
                           " times, drawn while paused " + std::to_string(drawnWhilePaused));
    };
    // 25 active steps, plus the ten paused frames (the size stays through
    // nine steps of them: the first paused frame keeps the last size).
    EXPECT_EQ(run.Run(62), "steps alive 35, radius held 10 times, drawn while paused 9\n");
}

// The disc as drawn: precision 32, its alpha, radius and the two colours.
TEST(ExplosionRing, DrawsTheDiscOnlyWithAGlow) {
    ExplosionRun run;
    double lit = -1, dark = -1;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* a = Ring(c, 100, 100, 40);
        CInstance* b = Ring(c, 300, 100, 40);
        if (!a || !b) return;
        lit = a->id;
        dark = b->id;
        // As a crowded blast leaves it.
        Destroy(c, Get(b, var::glow));
        Set(b, var::glow, -4);
        Set(b, var::ignore_alpha, 1);
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame != run.enterFrame + 2) return;
        std::string s;
        // The glow: its sprite drawn between additive blending and back.
        const CInstance* ring = Find(lit);
        const int32_t glow = ring ? int32_t(Get(Find(lit), var::glow)) : -4;
        for (const gameharness::BuiltinCall& g : run.harness.gpuCalls)
            if (g.frame == run.enterFrame && g.instance == glow) {
                s += " glow " + g.function;
                for (double n : g.numbers) s += " " + Num(n);
            }
        for (const gameharness::DrawCall& d : run.harness.draws)
            if (d.frame == run.enterFrame && d.instance == glow)
                s += " glow " + d.function + " blend " + Num(d.blendMode);
        for (const gameharness::DrawCall& d : run.harness.draws) {
            if (d.frame != run.enterFrame) continue;
            if (d.instance == int32_t(dark)) s += " dark ring drew " + d.function;
            if (d.instance != int32_t(lit) || d.function != "draw_circle_colour" || d.numbers.size() < 5) continue;
            s += " lit: x " + Num(d.numbers[0]) + " r " + Num(std::round(d.numbers[2] * 1000) / 1000) + " alpha " +
                 Num(std::round(d.alpha * 100) / 100) + " colours " + Num(d.numbers[3]) + " " + Num(d.numbers[4]);
        }
        run.harness.Report(s);
    };
    // make_colour_rgb packs blue, green, red from high to low; the glow is
    // drawn additively (blend mode 1) and normal blending comes back after.
    const double centre = 255 + 236 * 256 + 77 * 65536, rim = 220 + 133 * 256 + 21 * 65536;
    EXPECT_EQ(run.Run(8),
              " glow gpu_set_blendmode_ext 5 2 glow gpu_set_blendmode 0 glow draw_self blend 1 lit: x 100 "
              "r 39.99 alpha 0.4 colours " +
                  Num(centre) + " " + Num(rim) + "\n");
}

// The glow's scale is max(0, max(0.01, radius) / start): a start radius of
// no number gives the built-in's 0 (its first argument), not no number.
TEST(ExplosionRing, AGlowScaleOfNoNumberTakesTheBuiltInsMaximum) {
    ExplosionRun run;
    double glow = -4;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* ring = Ring(c, 100, 100, std::nan(""));
        if (ring) glow = Get(ring, var::glow);
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame != run.enterFrame) return;
        CInstance* g = Find(glow);
        if (!g) return run.harness.Report("no glow");
        const auto shown = [](double d) { return std::isnan(d) ? std::string("NaN") : Num(d); };
        run.harness.Report("glow scale " + shown(Get(g, var::image_xscale)) + " " + shown(Get(g, var::image_yscale)));
        run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(run.Run(8), "glow scale 0 0\n");
}

// ---------------------------------------------------------------------------
// The ring's size

// The jars shrink the blast (x 0.75 each), then the minimum of 8, then the
// magma grows it (x 1 + 0.5 n).
TEST(ExplosionRing, RadiusByJarsAndMagma) {
    struct SizeCase {
        double start, jars, magma, expected;
    };
    const SizeCase cases[] = {
        {40, 0, 0, 40}, {40, 1, 0, 30}, {40, 3, 0, 16.875}, {8, 1, 0, 8}, {5, 0, 0, 8},
        {5, 0, 1, 12},  {40, 0, 2, 80}, {40, 1, 2, 60},     {2, 3, 0, 8}, {8, 1, 2, 16},
        // Within 1e-5 of the least size is that size: kept as it is; 2e-5
        // below it is below.
        {7.999995, 0, 0, 7.999995}, {10.66666, 1, 0, 7.999995}, {7.99998, 0, 0, 8},
    };
    ExplosionRun run;
    CInstance* last = nullptr;
    size_t next = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame <= run.enterFrame) return;
        if (last && next > 0) {
            const SizeCase& k = cases[next - 1];
            run.harness.Report(Num(k.start) + " jars " + Num(k.jars) + " magma " + Num(k.magma) + ": " +
                               Num(Get(last, var::circle_size_start)));
            Destroy(c, last->id);
            last = nullptr;
        }
        if (next >= std::size(cases)) return;
        SetGlobal(var::inv_jar_with_stardust, cases[next].jars);
        SetGlobal(var::artefact_magma, cases[next].magma);
        last = Ring(c, 100, 100, cases[next].start);
        ++next;
    };
    std::string expected;
    for (const SizeCase& k : cases)
        expected += Num(k.start) + " jars " + Num(k.jars) + " magma " + Num(k.magma) + ": " + Num(k.expected) + "\n";
    EXPECT_EQ(run.Run(int32_t(std::size(cases)) + 6), expected);
}

// ---------------------------------------------------------------------------
// Who the ring hits

enum class Mode { simple, player, enemy, enemyGoneLater, none, goneAtSetUp, negative, bareThing };

struct HitCase {
    const char* name;
    Mode mode;
    std::string expected;
};

// Names for the ids a hit hands over, and how its direction relates to the
// straight line from the victim to the blast.
struct HitLog {
    bool on = false;
    std::map<double, std::string> names;
    double ringX = 0, ringY = 0;
    std::string calls;
    std::string Name(double id) const {
        auto it = names.find(id);
        return it != names.end() ? it->second : Num(id);
    }
    std::string Dir(CInstance* victim, double dir, double lo, double hi) const {
        const double d0 = script::BuiltinReal(victim, victim, builtin::point_direction, Get(victim, var::x),
                                              Get(victim, var::y), ringX, ringY);
        const double off = std::fabs(dir - d0);
        if (off < 1e-9) return "d0";
        if (off >= lo && off <= hi && off == std::floor(off)) return "d0+-" + Num(lo) + ".." + Num(hi);
        return "dir " + Num(dir - d0);
    }
};

using gametest::Arg;
inline std::string Text(int argc, ScriptValue** args, int i) {
    if (i >= argc || !args[i]) return "(none)";
    if (args[i]->Kind() == kKindString && args[i]->GetStringText())
        return std::string("'") + args[i]->GetStringText() + "'";
    return Num(ScriptValue_ToReal(*args[i]));
}

// Every kind of victim stands in the disc (radius 30) of one ring per mode;
// each is hit once over the ring's whole life, with the arguments of its row
// for the mode. Decor, the statue's ghost and the hidden door answer to
// every ring, even one that hurts no one.
TEST(ExplosionRing, HitsEachVictimOnceByMode) {
    const HitCase cases[] = {
        {"simple", Mode::simple,
         "HitPlayer(player 3 2 0.1 d0 -1 'boom' 77 -1) HitEnemy(enemy 3 2 0.1 d0 0 -1) HitStaticEnemy(static 3 1 d0 "
         "0 -1) HitBoss(boss 3 -1); decor broken, ghost freed, door shown"},
        {"player attacker", Mode::player,
         "HitPlayer(player 4 5 0.2 d0+-10..40 player 'Explosion' 3378 -1) HitEnemy(enemy 6 5 0.2 d0+-0..30 0 player) "
         "HitStaticEnemy(static 6 1 d0+-0..30 0 player) HitBoss(boss 6 player); decor broken, ghost freed, door shown"},
        {"enemy attacker", Mode::enemy,
         "HitPlayer(player 7 1.5 0.3 d0+-10..40 bomber 'Bomber' 1515 bomber) HitEnemy(enemy 7 1.5 0.3 d0+-0..30 0 -1) "
         "HitStaticEnemy(static 7 1 d0+-0..30 0 -1) HitBoss(boss 7 -1); decor broken, ghost freed, door shown"},
        {"enemy attacker gone after set-up", Mode::enemyGoneLater,
         "HitEnemy(enemy 7 1.5 0.3 d0+-0..30 0 -1) HitStaticEnemy(static 7 1 d0+-0..30 0 -1) HitBoss(boss 7 -1) "
         "HitPlayer(player 7 1.5 0.3 d0+-10..40 -1 'Bomber' 1515 -1); decor broken, ghost freed, door shown"},
        {"no attacker", Mode::none, "no hits; decor broken, ghost freed, door shown"},
        {"attacker gone at set-up", Mode::goneAtSetUp, "no hits; decor broken, ghost freed, door shown"},
        {"negative attacker", Mode::negative, "no hits; decor broken, ghost freed, door shown"},
        // An attacker with no enemy values of its own: nothing read fails.
        {"attacker without enemy values", Mode::bareThing,
         "HitPlayer(player 0 0 0 d0+-10..40 thing ' ' -1 thing) HitEnemy(enemy 0 0 0 d0+-0..30 0 -1) "
         "HitStaticEnemy(static 0 1 d0+-0..30 0 -1) HitBoss(boss 0 -1); decor broken, ghost freed, door shown"},
    };
    ExplosionRun run;
    HitLog log;
    const auto watch = [&](const char* name, int32_t row) {
        run.harness.WatchScript(row, [&log, name](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (!log.on || !self) return;
            const std::string who = log.Name(Arg(argc, args, 0));
            std::string s = std::string(" ") + name + "(" + who;
            if (std::string(name) == "HitPlayer") {
                s += " " + Num(Arg(argc, args, 1)) + " " + Num(Arg(argc, args, 2)) + " " + Num(Arg(argc, args, 3)) +
                     " " + log.Dir(self, Arg(argc, args, 4), 10, 40) + " " + log.Name(Arg(argc, args, 5)) + " " +
                     Text(argc, args, 6) + " " + Text(argc, args, 7) + " " + log.Name(Arg(argc, args, 8));
            } else if (std::string(name) == "HitEnemy") {
                s += " " + Num(Arg(argc, args, 1)) + " " + Num(Arg(argc, args, 2)) + " " + Num(Arg(argc, args, 3)) +
                     " " + log.Dir(self, Arg(argc, args, 4), 0, 30) + " " + Num(Arg(argc, args, 5)) + " " +
                     log.Name(Arg(argc, args, 6));
            } else if (std::string(name) == "HitStaticEnemy") {
                s += " " + Num(Arg(argc, args, 1)) + " " + Num(Arg(argc, args, 2)) + " " +
                     log.Dir(self, Arg(argc, args, 3), 0, 30) + " " + Num(Arg(argc, args, 4)) + " " +
                     log.Name(Arg(argc, args, 5));
            } else {
                s += " " + Num(Arg(argc, args, 1)) + " " + log.Name(Arg(argc, args, 2));
            }
            log.calls += s + ")";
        });
    };
    watch("HitPlayer", game::row::HitPlayer);
    watch("HitEnemy", game::row::HitEnemy);
    watch("HitStaticEnemy", game::row::HitStaticEnemy);
    watch("HitBoss", game::row::HitBoss);
    constexpr int32_t kSpan = 40;  // frames per case: a ring of 30 lives 24 steps
    struct Scene {
        double ring = -1, decor = -1, statue = -1, door = -1, bomber = -1;
    } scene;
    size_t current = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame <= run.enterFrame) return;
        const int32_t local = (frame - run.enterFrame - 1) % kSpan;
        const size_t k = size_t((frame - run.enterFrame - 1) / kSpan);
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (local == kSpan - 1 && k < std::size(cases)) {
            log.on = false;
            std::string end = "; decor " + std::string(Exists(c, scene.decor) ? "stands" : "broken");
            CInstance* statue = Find(scene.statue);
            end += statue && Get(statue, var::release_ghost) == 1 ? ", ghost freed" : ", ghost kept";
            CInstance* door = Find(scene.door);
            end += door && Get(door, var::hidden) == 0 ? ", door shown" : ", door hidden";
            run.harness.Report(std::string(cases[k].name) + ": " +
                               (log.calls.empty() ? "no hits" : log.calls.substr(1)) + end);
            log.calls.clear();
            Clear(c, {enemytest::kEnemy, staticenemytest::kEnemyStatic, kBoss, kDecor, kStatue, kDoor, kRing});
            return;
        }
        if (local != 0 || k >= std::size(cases)) return;
        current = k;
        const double x = 200, y = 150;
        SetGlobal(var::world_number, 1);
        // Out of the disc for the first round when the attacker is to leave after it.
        Set(p, var::x, cases[k].mode == Mode::enemyGoneLater ? 400 : x + 10);
        Set(p, var::y, y - 4);
        Set(p, var::player_lives, 99);
        Set(p, var::player_lives_max, 99);
        Set(p, var::invincible, 0);
        log.names.clear();
        log.names[p->id] = "player";
        CInstance* e = Find(enemytest::Make(c, 0, x - 12, y));
        enemytest::HoldStill(e);
        if (e) log.names[e->id] = "enemy";
        CInstance* s = Find(staticenemytest::Make(c, 0, x, y + 12));
        if (s) {
            log.names[s->id] = "static";
            Set(s, var::enemy_lives, 50);
            Set(s, var::invincible, 0);
        }
        CInstance* b = Find(Make(c, kBoss, x, y));
        if (b) {
            Set(b, var::sprite_index, kBoxSprite);
            Set(b, var::boss_lives, 50);
            Set(b, var::can_take_damage, 1);
            Set(b, var::boss_fall, 0);
            log.names[b->id] = "boss";
        }
        if (e) Set(e, var::enemy_lives, 50);
        scene.decor = Make(c, kDecor, x - 8, y - 16);
        scene.statue = Make(c, kStatue, x + 16, y + 8);
        if (CInstance* st = Find(scene.statue)) {
            Set(st, var::sprite_index, kBoxSprite);
            Set(st, var::with_ghost, 1);
            Set(st, var::alarm_ended, 0);  // cooling: the request waits to be read
            Set(st, var::ghost_away, 0);
            Set(st, var::release_ghost, 0);
        }
        {
            // A door reads the level's generator when it is made.
            playertest::SpawnAsGenerator generator;
            Set(generator.generator, var::d_type, 1);
            scene.door = Make(c, kDoor, x - 16, y + 8);
        }
        if (CInstance* d = Find(scene.door)) {
            Set(d, var::can_unhide, 1);
            Set(d, var::hidden, 1);
        }
        const Mode mode = cases[current].mode;
        double attacker = -1, noAttacker = 0;
        if (mode == Mode::simple) noAttacker = 1, attacker = 5;
        if (mode == Mode::player) attacker = p->id;
        if (mode == Mode::enemy || mode == Mode::enemyGoneLater || mode == Mode::goneAtSetUp) {
            CInstance* bomber = Find(enemytest::Make(c, 0, 420, 40));
            enemytest::HoldStill(bomber);
            if (!bomber) return run.harness.Report("no bomber");
            scene.bomber = bomber->id;
            log.names[bomber->id] = "bomber";
            Set(bomber, var::enemy_damage, 7);
            Set(bomber, var::enemy_knockoff, 1.5);
            Set(bomber, var::enemy_knockoff_fade, 0.3);
            script::Value name("Bomber");
            script::Write(bomber, var::show_name.slot, *name);
            Set(bomber, var::show_sprite, game::sprite::s_crag_shop);
            attacker = bomber->id;
            if (mode == Mode::goneAtSetUp) Destroy(c, bomber->id);
        }
        if (mode == Mode::negative) attacker = -4;
        if (mode == Mode::bareThing) {
            constexpr int32_t kInert = 2;  // an object with no events
            attacker = Make(c, kInert, 420, 40);
            log.names[attacker] = "thing";
        }
        CInstance* ring = Ring(c, x, y, 30, attacker, noAttacker);
        if (!ring) return run.harness.Report("no ring");
        scene.ring = ring->id;
        log.ringX = x, log.ringY = y;
        Set(ring, var::simple_damage, 3);
        Set(ring, var::simple_knockoff, 2);
        Set(ring, var::simple_knockoff_fade, 0.1);
        script::Value boom("boom");
        script::Write(ring, var::info_name.slot, *boom);
        Set(ring, var::info_sprite, game::sprite::s_swamp_roots_look_1);
        Set(ring, var::bomb_damage, 6);
        Set(ring, var::bomb_damage_p, 4);
        Set(ring, var::bomb_knockoff, 5);
        Set(ring, var::bomb_knockoff_fade, 0.2);
        log.on = true;
    };
    // The attacker that leaves after the set-up goes once the first round of
    // hits has been made; the player, kept out of that round, then walks in.
    run.afterStep = [&](int32_t frame, CInstance* c) {
        if (frame <= run.enterFrame || current >= std::size(cases)) return;
        const int32_t local = (frame - run.enterFrame - 1) % kSpan;
        if (cases[current].mode != Mode::enemyGoneLater || local != 0) return;
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        Destroy(c, scene.bomber);
        Set(p, var::x, 210);
        Set(p, var::y, 146);
    };
    std::string expected;
    for (const HitCase& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(run.enterFrame + 1 + kSpan * int32_t(std::size(cases)) + 2), expected);
}

// Only the pillow and invincibility keep a player out of a blast; a dead or
// invincible enemy and a boss that takes no damage are passed over; a victim
// that walks into the shrinking disc later is hit then. One piece of decor
// breaks per step; outside the graveyard no ghost is freed; a door that
// cannot unhide stays hidden.
TEST(ExplosionRing, ExemptionsLateComersAndOneDecorAStep) {
    ExplosionRun run;
    run.level.players = 3;
    HitLog log;
    int32_t step = 0;
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        log.calls += " player " + log.Name(Arg(argc, args, 0)) + " at step " + std::to_string(step);
    });
    run.harness.WatchScript(game::row::HitEnemy, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        log.calls += " enemy " + log.Name(Arg(argc, args, 0)) + " at step " + std::to_string(step);
    });
    run.harness.WatchScript(game::row::HitBoss, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        log.calls += " boss " + log.Name(Arg(argc, args, 0)) + " at step " + std::to_string(step);
    });
    double decor[2] = {-1, -1}, statue = -1, door = -1, ring = -1;
    int32_t broken[2] = {0, 0};
    const double x = 200, y = 150;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p0 = run.PlayerIn(0);
        CInstance* p1 = run.PlayerIn(1);
        CInstance* p2 = run.PlayerIn(2);
        if (!p0 || !p1 || !p2) return run.harness.Report("no players");
        SetGlobal(var::world_number, 2);
        SetGlobal(var::inv_pillow, 1, 0);
        const std::pair<CInstance*, const char*> players[] = {{p0, "pillow"}, {p1, "late"}, {p2, "invincible"}};
        for (const auto& [p, name] : players) {
            log.names[p->id] = name;
            Set(p, var::x, x);
            Set(p, var::y, y - 4);
            Set(p, var::player_lives, 99);
            Set(p, var::player_lives_max, 99);
        }
        Set(p1, var::x, x + 100);
        const struct {
            double dx, lives, invincible;
            const char* name;
        } enemies[] = {{-10, 0, 0, "dead"}, {10, 5, 1, "invincible enemy"}, {45, 5, 0, "far"}, {0, 5, 0, "near"}};
        for (const auto& k : enemies) {
            CInstance* e = Find(enemytest::Make(c, 0, x + k.dx, y));
            enemytest::HoldStill(e);
            if (!e) continue;
            Set(e, var::enemy_lives, k.lives);
            Set(e, var::invincible, k.invincible);
            log.names[e->id] = k.name;
        }
        CInstance* b = Find(Make(c, kBoss, x, y));
        if (b) {
            Set(b, var::sprite_index, kBoxSprite);
            Set(b, var::boss_lives, 50);
            Set(b, var::can_take_damage, 0);
        }
        decor[0] = Make(c, kDecor, x - 8, y - 8);
        decor[1] = Make(c, kDecor, x + 8, y - 8);
        statue = Make(c, kStatue, x, y + 10);
        if (CInstance* st = Find(statue)) {
            Set(st, var::sprite_index, kBoxSprite);
            Set(st, var::with_ghost, 1);
            Set(st, var::alarm_ended, 0);  // cooling: the request waits to be read
            Set(st, var::ghost_away, 0);
            Set(st, var::release_ghost, 0);
        }
        {
            playertest::SpawnAsGenerator generator;
            Set(generator.generator, var::d_type, 1);
            door = Make(c, kDoor, x, y - 12);
        }
        if (CInstance* d = Find(door)) {
            Set(d, var::can_unhide, 0);
            Set(d, var::hidden, 1);
        }
        CInstance* r = Ring(c, x, y, 30, p0->id, 0);
        if (!r) return run.harness.Report("no ring");
        ring = r->id;
        Set(r, var::bomb_damage, 1);
        Set(r, var::bomb_damage_p, 1);
        log.on = true;
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame < run.enterFrame) return;
        step = frame - run.enterFrame + 1;
        // Only the third is invincible (the first holds the pillow).
        for (int32_t slot = 0; slot < 3; ++slot)
            if (CInstance* p = run.PlayerIn(slot)) Set(p, var::invincible, slot == 2 ? 1 : 0);
        // The late one walks into the disc before the ring's sixth step.
        if (CInstance* p1 = run.PlayerIn(1); p1 && step == 6) Set(p1, var::x, x + 5);
        for (int32_t k = 0; k < 2; ++k)
            if (!broken[k] && !Exists(c, decor[k]) && frame > run.enterFrame) broken[k] = step - 1;
        if (step != 30) return;
        CInstance* st = Find(statue);
        CInstance* d = Find(door);
        run.harness.Report(
            "hits:" + log.calls + "; decor broken at steps " + std::to_string(std::min(broken[0], broken[1])) +
            " and " + std::to_string(std::max(broken[0], broken[1])) + "; ghost " +
            (st && Get(st, var::release_ghost) == 0 ? "kept" : "freed") + "; door " +
            (d && Get(d, var::hidden) == 1 ? "hidden" : "shown") + "; ring " + (Exists(c, ring) ? "left" : "gone"));
    };
    EXPECT_EQ(run.Run(40),
              "hits: enemy near at step 1 player late at step 6; decor broken at steps 1 and 2; ghost kept; "
              "door hidden; ring gone\n");
}

// ---------------------------------------------------------------------------
// The glow budget

// Every ring gets a glow below 10 live glows, about one in three from 10 to
// 29 and one in nine from 30 on; a ring without one is flagged to draw no
// disc, and a ring's end takes its glow with it.
TEST(ExplosionRing, GlowBudgetSeeded) {
    struct GlowCase {
        int32_t alive;
        const char* expected;
    };
    const GlowCase cases[] = {{0, "all"},      {9, "all"},      {10, "a third"},
                              {29, "a third"}, {30, "a ninth"}, {60, "a ninth"}};
    ExplosionRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        Seed(c, 84);
        for (const GlowCase& k : cases) {
            std::vector<double> standing;
            for (int32_t i = 0; i < k.alive; ++i) standing.push_back(Make(c, kGlow, 10, 10));
            constexpr int32_t kTries = 90;
            int32_t lit = 0;
            std::string bad;
            for (int32_t i = 0; i < kTries; ++i) {
                CInstance* ring = Ring(c, 100, 100, 20);
                if (!ring) continue;
                const double glow = Get(ring, var::glow);
                const bool has = glow != -4;
                lit += has;
                if (has != (Get(ring, var::ignore_alpha) == 0)) bad += " flag";
                if (has && (!Find(glow) || Get(Find(glow), var::depth) != -14000)) bad += " glow";
                Destroy(c, ring->id);
                if (has && Exists(c, glow)) bad += " kept";
            }
            std::string share = "none";
            if (lit == kTries)
                share = "all";
            else if (lit >= kTries / 3 - 15 && lit <= kTries / 3 + 15)
                share = "a third";
            else if (lit >= kTries / 9 - 7 && lit <= kTries / 9 + 10)
                share = "a ninth";
            run.harness.Report(std::to_string(k.alive) + " glows: " + share + bad);
            for (double g : standing) Destroy(c, g);
        }
    };
    std::string expected;
    for (const GlowCase& k : cases) expected += std::to_string(k.alive) + " glows: " + k.expected + "\n";
    EXPECT_EQ(run.Run(5), expected);
}

// ---------------------------------------------------------------------------
// The visible blast, its debris and sparks

// The height of a hop's first arc thrown at `dir`: higher up the screen,
// lower down it, as the hop's set-up reckons it from the height h asked.
double FirstHop(double h, double dir) {
    const bool up = dir >= 0 && dir < 180;
    const double difference = std::fmod((up ? 90 : 270) - dir + 540, 360) - 180;
    const double m = std::fabs(90 - std::fabs(difference)) * 0.0111;
    return up ? h + h * 0.7 * m : h - h * 0.7 * m;
}

// 4 to 7 pieces of debris per blast, 2 or 3 with more than 30 alive, 0 or 1
// with more than 60; each within 5 pixels, drawn by its height, hopping with
// the settings of its kind.
TEST(ExplosionBig, DebrisBudgetSeeded) {
    struct DebrisCase {
        int32_t alive, least, most;
    };
    const DebrisCase cases[] = {{0, 4, 7}, {30, 4, 7}, {31, 2, 3}, {60, 2, 3}, {61, 0, 1}, {90, 0, 1}};
    ExplosionRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        Seed(c, 7);
        for (const DebrisCase& k : cases) {
            std::vector<double> standing;
            for (int32_t i = 0; i < k.alive; ++i) standing.push_back(Make(c, kParticle, 10, 10));
            int32_t least = 99, most = -1;
            std::string bad;
            for (int32_t i = 0; i < 40; ++i) {
                const std::set<int32_t> before = Live(kParticle);
                const double blast = Make(c, kBig, 200, 150, -160);
                const std::vector<CInstance*> made = MadeSince(before, kParticle);
                least = std::min(least, int32_t(made.size()));
                most = std::max(most, int32_t(made.size()));
                for (CInstance* p : made) {
                    const double dx = Get(p, var::x) - 200, dy = Get(p, var::y) - 150;
                    if (std::fabs(dx) > 5 || std::fabs(dy) > 5 || dx != std::floor(dx) || dy != std::floor(dy))
                        bad += " at " + Num(dx) + "," + Num(dy);
                    if (Get(p, var::depth) != -Get(p, var::y)) bad += " depth";
                    const double speed = Get(p, var::delta_image_speed), spd = Get(p, var::spd);
                    const double dir = Get(p, var::dir);
                    if (speed < 0.1 || speed > 0.15 || spd < 0.3 || spd > 0.5 || dir < 0 || dir > 360 ||
                        dir != std::floor(dir) || Get(p, var::bounce_max) != 3 ||
                        std::fabs(Get(p, var::part_y) - FirstHop(42, dir)) > 1e-9 ||
                        Get(p, var::spd_up) < 0.87 || Get(p, var::spd_up) > 0.9 || Get(p, var::spd_down) < 1.08 ||
                        Get(p, var::spd_down) > 1.12 || Get(p, var::inst_destroy) != 1 ||
                        Get(p, var::scale_down_spd) != 0 || Get(p, var::delta_alarms) != 1)
                        bad += " settings";
                    Destroy(c, p->id);
                }
                Destroy(c, blast);
            }
            run.harness.Report(std::to_string(k.alive) + " alive: " + std::to_string(least) + " to " +
                               std::to_string(most) + bad);
            for (double p : standing) Destroy(c, p);
        }
    };
    std::string expected;
    for (const DebrisCase& k : cases)
        expected +=
            std::to_string(k.alive) + " alive: " + std::to_string(k.least) + " to " + std::to_string(k.most) + "\n";
    EXPECT_EQ(run.Run(5), expected);
}

// One spark per step while the blast shows its first two frames (at dtr 1
// and 2 alike: the timer starts again from 0), every other step at dtr 0.5;
// none while paused, the timer then going on where it stopped; none from a
// blast born as the tenth alive.
struct SparkRun {
    double dtr;
    int32_t crowd = 1;                     // big blasts alive with this one, itself included
    int32_t pauseFrom = -1, pauseTo = -1;  // steps of the blast that are paused
    // Frame-time factors from the frame the blast is made in on (dtr after them).
    std::vector<double> frameDtr = {};
};
inline std::string Sparks(const SparkRun& k) {
    ExplosionRun run(k.dtr);
    double blast = -1;
    int32_t step = 0, early = 0;
    std::string bad;
    std::vector<int32_t> sparkSteps;
    run.harness.WatchEvent(game::event::o_explosion_big_Step_0, [&](CInstance* self, CInstance*) {
        if (double(self->id) != blast) return;
        ++step;
        if (!script::Paused() && script::Lt(Get(self, var::image_index), 2)) ++early;
    });
    run.harness.WatchEvent(game::event::o_spark_Create_0, [&](CInstance* self, CInstance*) {
        CInstance* b = Find(blast);
        // The crowd's sparks fly far from this one's.
        if (!b || std::fabs(Get(self, var::x) - 200) > 50) return;
        sparkSteps.push_back(step);
        const double dx = Get(self, var::x) - Get(b, var::x), dy = Get(self, var::y) - Get(b, var::y);
        if (std::fabs(dx) > 15 || std::fabs(dy) > 15 || dx != std::floor(dx) || dy != std::floor(dy)) bad += " at";
    });
    // Made in the controller's step, as the game's creators make blasts.
    run.harness.WatchEvent(game::event::o_MainController_Step_0, [&](CInstance* c, CInstance*) {
        if (blast >= 0 || run.harness.FramesStarted() - 1 != run.enterFrame) return;
        for (int32_t i = 1; i < k.crowd; ++i) Make(c, kBig, 20, 20, -10);
        blast = Make(c, kBig, 200, 150, -160);
    });
    run.beforeStep = [&](int32_t frame, CInstance*) {
        const int32_t next = frame - run.enterFrame + 1;
        SetGlobal(var::paused, next >= k.pauseFrom && next <= k.pauseTo ? 1 : 0);
        const size_t made = size_t(frame - run.enterFrame);
        if (frame >= run.enterFrame) *run.dtr = made < k.frameDtr.size() ? k.frameDtr[made] : k.dtr;
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame != 70) return;
        for (const gameharness::DrawCall& d : run.harness.draws)
            if (d.byEngine && d.numbers.size() > 0 && d.instance >= 0 && Find(d.instance) &&
                Find(d.instance)->objectIndex == kSpark && d.numbers[0] != Get(Find(d.instance), var::sprite_index))
                bad += " sprite";
        std::string steps;
        for (int32_t s : sparkSteps) steps += " " + std::to_string(s);
        run.harness.Report("early steps " + std::to_string(early) + ", sparks at" + (steps.empty() ? " none" : steps) +
                           bad);
    };
    run.Run(72);
    return run.harness.report;
}
inline std::string Steps(std::initializer_list<int32_t> steps) {
    std::string s;
    for (int32_t k : steps) s += " " + std::to_string(k);
    return s;
}

TEST(ExplosionBig, SparksOverTheFirstTwoFrames) {
    // The blast's animation first moves on at the end of the step it is made
    // in (0.25 x dtr a step), so its own steps see frames 0 and 1 for
    // 2 / (0.25 x dtr) - 1 steps: 7 at dtr 1, 3 at 2, 15 at 0.5.
    EXPECT_EQ(Sparks({.dtr = 1}), "early steps 7, sparks at" + Steps({1, 2, 3, 4, 5, 6, 7}) + "\n");
    EXPECT_EQ(Sparks({.dtr = 2}), "early steps 3, sparks at" + Steps({1, 2, 3}) + "\n");
    EXPECT_EQ(Sparks({.dtr = 0.5}), "early steps 15, sparks at" + Steps({2, 4, 6, 8, 10, 12, 14}) + "\n");
    // Its steps 2 to 11 paused.
    EXPECT_EQ(Sparks({.dtr = 1, .pauseFrom = 3, .pauseTo = 12}),
              "early steps 7, sparks at" + Steps({1, 12, 13, 14, 15, 16, 17}) + "\n");
    EXPECT_EQ(Sparks({.dtr = 1, .crowd = 9}), "early steps 7, sparks at" + Steps({1, 2, 3, 4, 5, 6, 7}) + "\n");
    EXPECT_EQ(Sparks({.dtr = 1, .crowd = 10}), "early steps 7, sparks at none\n");
}

// Numbers within 1e-5 are equal: frame times a hair short of 1/60 s leave
// the spark timer at 0.999998 of its interval (time for a spark) and, eight
// frames on, the animation at 1.999996 (past its first two frames). The
// blast makes the seven sparks of steps at dtr 1, not one on every other
// step and an eighth.
TEST(ExplosionBig, SparksCompareTimesAndFramesWithinTheGamesTolerance) {
    EXPECT_EQ(Sparks({.dtr = 0.999998}), "early steps 7, sparks at" + Steps({1, 2, 3, 4, 5, 6, 7}) + "\n");
    // At 60 Hz, frames of 16,666 and 16,667 microseconds (dtr 0.99996 and
    // 1.00002): three short frames and five long bring the animation to
    // 1.999995 in eight. A short frame's step leaves the timer short of a
    // spark (by 4e-5); the ninth frame's step is past the first two frames.
    const double shorter = 60 * 16666e-6, longer = 60 * 16667e-6;
    EXPECT_EQ(Sparks({.dtr = longer, .frameDtr = {shorter, longer, longer, longer, longer, longer, shorter, shorter}}),
              "early steps 7, sparks at" + Steps({1, 2, 3, 4, 5, 7}) + "\n");
}

// ---------------------------------------------------------------------------
// The scorch mark and its flames

// 2 to 4 flames with 10 or fewer burning, 0 or 1 with 11 to 30, and one in
// six chances of one beyond; each flame 10 to 20 pixels off the mark's point,
// drawn by its height, flaring up; the mark one of the six scorches.
TEST(ExplosionMark, FlamesByHowManyBurnSeeded) {
    struct FlameCase {
        int32_t burning;
        const char* expected;
    };
    const FlameCase cases[] = {{0, "2 to 4"},  {10, "2 to 4"},     {11, "0 to 1"},
                               {30, "0 to 1"}, {31, "one in six"}, {60, "one in six"}};
    ExplosionRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        Seed(c, 5);
        for (const FlameCase& k : cases) {
            std::vector<double> standing;
            while (int32_t(gameharness::LiveInstances(kFire).size()) < k.burning)
                standing.push_back(Make(c, kFire, 400, 60));
            int32_t least = 99, most = -1, ones = 0;
            std::string bad;
            constexpr int32_t kTries = 120;
            for (int32_t i = 0; i < kTries; ++i) {
                const std::set<int32_t> before = Live(kFire);
                const double mark = Make(c, kMark, 200, 150, 3);
                const double sprite = Find(mark) ? Get(Find(mark), var::sprite_index) : -1;
                if (sprite < game::sprite::s_explosion_mark_shadow_1 ||
                    sprite > game::sprite::s_explosion_mark_shadow_6 || sprite != std::floor(sprite)) bad += " mark " +
                        Num(sprite);
                const std::vector<CInstance*> made = MadeSince(before, kFire);
                least = std::min(least, int32_t(made.size()));
                most = std::max(most, int32_t(made.size()));
                ones += made.size() == 1;
                for (CInstance* f : made) {
                    const double dist = std::hypot(Get(f, var::x) - 200, Get(f, var::y) - 150);
                    if (dist < 10 - 1e-4 || dist > 20 + 1e-4) bad += " dist " + Num(dist);
                    if (Get(f, var::depth) != -Get(f, var::y) ||
                        Get(f, var::sprite_index) != game::sprite::s_explosion_fire_flare_up ||
                        Get(f, var::delta_image_speed) != 0.1)
                        bad += " flame";
                    Destroy(c, f->id);
                }
                Destroy(c, mark);
            }
            std::string seen = std::to_string(least) + " to " + std::to_string(most);
            if (k.burning > 30)
                seen = least == 0 && most == 1 && ones >= kTries / 6 - 12 && ones <= kTries / 6 + 12
                           ? "one in six"
                           : seen + " (" + std::to_string(ones) + " ones)";
            run.harness.Report(std::to_string(k.burning) + " burning: " + seen + bad);
            for (double f : standing) Destroy(c, f);
        }
    };
    std::string expected;
    for (const FlameCase& k : cases) expected += std::to_string(k.burning) + " burning: " + k.expected + "\n";
    EXPECT_EQ(run.Run(5), expected);
}

// A flame whose place falls on a wall is gone at once.
TEST(ExplosionMark, NoFlameInsideAWall) {
    ExplosionRun run;
    int32_t made = 0;
    run.harness.WatchEvent(game::event::o_explosion_fire_Create_0, [&](CInstance*, CInstance*) { ++made; });
    run.setUp = [&](int32_t, CInstance* c) {
        // A block of 16 px walls wide enough to take every flame.
        for (int32_t i = 0; i < 6; ++i)
            for (int32_t j = 0; j < 6; ++j) Make(c, kWall, 152 + 16 * i, 102 + 16 * j);
        Seed(c, 3);
        for (int32_t i = 0; i < 10; ++i) Make(c, kMark, 200, 150, 3);
        run.harness.Report("made " + std::string(made >= 20 ? "20 or more" : std::to_string(made)) + ", standing " +
                           std::to_string(gameharness::LiveInstances(kFire).size()));
    };
    EXPECT_EQ(run.Run(5), "made 20 or more, standing 0\n");
}

// A flame flares up (3311 at 0.1: four frames in 40 steps), burns (3309 at
// 0.2 from a frame 0 to 4) for its alarm of 1.5 to 6 seconds, dies out (3310
// at 0.2 from frame 0: 20 steps) and is gone; a pause holds it where it is.
inline std::string FlameLife(int32_t pauseSteps) {
    ExplosionRun run;
    double flame = -1;
    struct Phase {
        double sprite;
        int32_t steps;
    };
    std::vector<Phase> phases;
    double alarm = -1, firstFrame = -1, speed = -1;
    int32_t burnStep = 0, pausedAt = -1;
    // Made in the controller's step, as the game's marks make flames.
    run.harness.WatchEvent(game::event::o_MainController_Step_0, [&](CInstance* c, CInstance*) {
        if (flame < 0 && run.harness.FramesStarted() - 1 == run.enterFrame) flame = Make(c, kFire, 300, 150);
    });
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (frame <= run.enterFrame) return;
        CInstance* f = Find(flame);
        if (!f) return;
        const double sprite = Get(f, var::sprite_index);
        if (phases.empty() || phases.back().sprite != sprite) {
            phases.push_back({sprite, 0});
            if (sprite == game::sprite::s_explosion_fire_burning) {
                alarm = Get(f, var::delta_alarm, 0);
                firstFrame = Get(f, var::image_index);
                speed = Get(f, var::delta_image_speed);
            }
        }
        ++phases.back().steps;
        if (sprite == game::sprite::s_explosion_fire_burning) ++burnStep;
        // The pause falls in the burning phase.
        if (pauseSteps > 0 && sprite == game::sprite::s_explosion_fire_burning && burnStep == 10) pausedAt = frame;
        SetGlobal(var::paused, pausedAt >= 0 && frame >= pausedAt && frame < pausedAt + pauseSteps ? 1 : 0);
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame != 480) return;
        std::string s;
        for (const Phase& p : phases) {
            int32_t steps = p.steps;
            if (p.sprite == game::sprite::s_explosion_fire_burning)
                steps -= int32_t(alarm) + pauseSteps;  // against the alarm it was given
            s += " " + Num(p.sprite) +
                 (p.sprite == game::sprite::s_explosion_fire_burning
                      ? " alarm" + std::string(steps >= 0 ? "+" : "") + std::to_string(steps)
                      : " " + std::to_string(steps));
        }
        const bool alarmOk = alarm >= 90 && alarm <= 360 && alarm == std::floor(alarm);
        const bool frameOk = firstFrame >= 0 && firstFrame <= 4 && firstFrame == std::floor(firstFrame);
        run.harness.Report(std::string("phases") + s + (Find(flame) ? ", still there" : ", gone") +
                           (alarmOk ? "" : ", alarm " + Num(alarm)) + (frameOk ? "" : ", frame " + Num(firstFrame)) +
                           (speed == 0.2 ? "" : ", speed " + Num(speed)));
    };
    run.Run(482);
    return run.harness.report;
}

TEST(ExplosionMark, FlameTimeline) {
    // Seen before each step: the flare-up shows from the step after the one
    // it is made in, through its 40 steps of animation, and ends in the step
    // after them; the later phases start in an end step and show 20 steps.
    EXPECT_EQ(FlameLife(0), "phases 3311 41 3309 alarm+0 3310 20, gone\n");
    EXPECT_EQ(FlameLife(30), "phases 3311 41 3309 alarm+0 3310 20, gone\n");
}

// ---------------------------------------------------------------------------
// Through a blast of the game's own

// A spawner egg laid by an enemy bursts when its hatching ends: its blast
// ring hurts the player beside it once, with the layer's values; the blast
// throws debris and sparks and the mark starts its flames.
TEST(ExplosionRing, AnEggsBurstHurtsThePlayerOnceWithItsLayersValues) {
    constexpr int32_t kEgg = game::object::o_spawner_egg;
    constexpr double kHatchSprite = game::sprite::s_spawner_egg_hatch;
    ExplosionRun run;
    HitLog log;
    double egg = -1;
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
        log.calls += " HitPlayer(" + log.Name(Arg(argc, args, 0)) + " " + Num(Arg(argc, args, 1)) + " " +
                     Num(Arg(argc, args, 2)) + " " + Num(Arg(argc, args, 3)) + " " + log.Name(Arg(argc, args, 5)) +
                     " " + Text(argc, args, 6) + " " + Text(argc, args, 7) + " " + log.Name(Arg(argc, args, 8)) + ")";
    });
    std::set<int32_t> seen;
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        CInstance* layer = Find(enemytest::Make(c, 0, 420, 40));
        enemytest::HoldStill(layer);
        if (!p || !layer) return run.harness.Report("no player or layer");
        log.names[p->id] = "player";
        log.names[layer->id] = "layer";
        Set(layer, var::enemy_damage, 2);
        Set(layer, var::enemy_knockoff, 4);
        Set(layer, var::enemy_knockoff_fade, 0.25);
        script::Value name("Layer");
        script::Write(layer, var::show_name.slot, *name);
        Set(layer, var::show_sprite, game::sprite::s_spare_effect);
        Set(p, var::x, 230);
        Set(p, var::y, 146);
        Set(p, var::player_lives, 99);
        Set(p, var::player_lives_max, 99);
        CInstance* e = Find(Make(c, kEgg, 200, 150));
        if (!e) return run.harness.Report("no egg");
        egg = e->id;
        Set(e, var::owner, layer->id);
        // At the last picture of its hatching.
        Set(e, var::sprite_index, kHatchSprite);
        Set(e, var::image_index,
            std::max(0.0, script::BuiltinReal(c, c, builtin::sprite_get_number, kHatchSprite) - 0.5));
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (frame < run.enterFrame) return;
        if (CInstance* p = run.PlayerIn(0)) Set(p, var::invincible, 0);
        for (int32_t object : {kRing, kBig, kParticle, kSpark, kMark, kFire, kGlow})
            if (!gameharness::LiveInstances(object).empty()) seen.insert(object);
        if (frame != run.enterFrame + 60) return;
        std::string made;
        const std::pair<int32_t, const char*> names[] = {{kRing, "ring"},       {kGlow, "glow"},    {kBig, "blast"},
                                                         {kParticle, "debris"}, {kSpark, "sparks"}, {kMark, "mark"},
                                                         {kFire, "flames"}};
        for (const auto& [object, name] : names)
            if (seen.count(object)) made += std::string(" ") + name;
        run.harness.Report(std::string("egg ") + (Find(egg) ? "left" : "gone") + ";" + log.calls + ";" + made +
                           "; ring " + (gameharness::LiveInstances(kRing).empty() ? "gone" : "left"));
    };
    EXPECT_EQ(
        run.Run(run.enterFrame + 62),
        "egg gone; HitPlayer(player 2 4 0.25 layer 'Layer' 1234 layer); ring glow blast debris sparks mark flames; "
        "ring gone\n");
}

}  // namespace explosions_test
