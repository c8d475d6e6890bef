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

#include "tests/game/EnemySupport.h"
#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"
#include "tests/game/StaticEnemySupport.h"

namespace explosions_test {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kRing = 607, kGlow = 605, kBig = 602, kParticle = 407, kSpark = 771, kMark = 606, kFire = 603;
constexpr int32_t kBoss = 770, kDecor = 1 /* o_swamp_roots */, kStatue = 53, kDoor = 397, kWall = 5;
constexpr double kBoxSprite = 5079;  // s_swamp_wall_00: a 16 px box for the bare targets

inline CInstance* Find(double id) { return enemytest::Find(id); }
// Returns the new instance's id as a double, the form in which script code holds ids; Find turns
// it into a pointer. The built-in takes the depth before the object, so the argument order differs
// from this helper's.
inline double Make(CInstance* c, int32_t object, double x, double y, double depth = 0) {
    return script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, depth, object);
}
inline void Destroy(CInstance* c, double id) {
    script::Value r;
    script::Builtin(c, c, r, builtin::instance_destroy, id);
}
inline bool Exists(CInstance* c, double id) { return script::Truth(script::BuiltinReal(c, c, builtin::instance_exists, id)); }
inline void Clear(CInstance* c, std::initializer_list<int32_t> objects) {
    for (int32_t o : objects)
        for (int32_t id : gameharness::LiveInstances(o)) Destroy(c, id);
}
// A snapshot of the ids alive now. Take it before the event under test and hand it to MadeSince,
// which keeps the ids that are not in it.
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
// Fixes the runtime's random sequence, so that draws made after this call repeat from run to run.
inline void Seed(CInstance* c, double seed) {
    script::Value r;
    script::Builtin(c, c, r, builtin::random_set_seed, seed);
}

// A ring as every creator makes one: created, then configured at once.
inline CInstance* Ring(CInstance* c, double x, double y, double radius, double attacker = -1, double noAttacker = 1) {
    // The Create event runs inside Make, so the fields set below replace whatever it left there.
    // What the ring derives from them has to wait for its later events, while its glow and target
    // list can be read as soon as this returns.
    CInstance* ring = Find(Make(c, kRing, x, y));
    if (!ring) return nullptr;
    Set(ring, var::circle_size_start, radius);
    Set(ring, var::attacker_id, attacker);
    // With 1, the default, the ring hits with its own simple_ values and passes on no attacker.
    // With 0 it works from attacker_id, and the hit test below expects no hits when that id is -1,
    // negative or already gone.
    Set(ring, var::no_attacker, noAttacker);
    return ring;
}

// A running level whose explosions step at the run's frame-time factor.
struct ExplosionRun : enemytest::EnemyRun {
    // The handler captures the pointer to the factor, not the number, so a value changed during
    // the run reaches the next watched step.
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
    // Example for radius 8 at dtr 1: the shrink adds up to 0.01 x (1.35^n - 1) / 0.35, which is
    // about 6.3 after 18 steps and 8.5 after 19, so step 19 ends the disc. At dtr 2 the counts fit
    // a shrink of 0.02 x 1.8225^k, about 5.4 after 9 steps and 9.8 after 10.
    double radius, dtr;
    int32_t steps;
};
// Runs one ring per case side by side in a single level. Lines are reported as the rings end but
// compared in table order, so the cases must go from the shortest life to the longest, and their
// dtr must equal stepDtr.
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
            // The ids of the glow and the list are noted while the ring lives, because they cannot
            // be read from it once it is gone, which is when the check for leftovers needs them.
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
            // A ring made in enterFrame has finished n steps when frame enterFrame + n begins. The
            // first frame that fails to find it therefore gives its life in steps, the ending step
            // included.
            if (ring) {
                // Each step takes spd x dtr off the radius; the glow shows the
                // radius the step began with.
                const double now = Get(ring, var::circle_size), start = Get(ring, var::circle_size_start);
                if (t.steps == 1 && std::fabs(now - (start - 0.01 * stepDtr)) > 1e-9) t.notes += " first step " + Num(now);
                // t.radius still holds the reading of the frame before, which is the radius the
                // last step started from. For radius 40 after two steps the glow should stand at
                // 39.99 / 40 = 0.99975, not at the ratio of the new radius.
                if (CInstance* g = Find(t.glow); g && t.steps > 1 && std::fabs(Get(g, var::image_xscale) - t.radius / start) > 1e-6)
                    t.notes += " glow " + Num(Get(g, var::image_xscale)) + " at " + std::to_string(t.steps);
                // The opacity falls in line with the radius: 0.4 at full size, 0.2 at half.
                if (std::fabs(Get(ring, var::circle_alpha) - 0.4 * now / start) > 1e-9) t.notes += " alpha";
                // Must come after the glow check, which needs the previous radius.
                t.radius = now;
                continue;
            }
            // The ring stays missing in the frames that follow, so the flag keeps its line from
            // being reported again.
            if (t.reported) continue;
            t.reported = true;
            // The 2 asks for a ds_list. Such a list is not freed along with the instance that made
            // it, so the ring has to destroy it itself, and one still there shows up as a leak in
            // the report.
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

// Listed by rising life, since the reports come in that order.
TEST(ExplosionRing, LivesByRadiusAtDtr1) { RingLives(1, {{8, 1, 19}, {40, 1, 25}, {100, 1, 28}}); }
TEST(ExplosionRing, LivesByRadiusAtDtr2) { RingLives(2, {{8, 2, 10}, {40, 2, 13}, {100, 2, 14}}); }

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
    // Writes the flag in both directions, so the game resumes by itself in frame 19. The window is
    // in absolute frames, not counted from enterFrame, so the ring must be alive before frame 9
    // for the pause to fall inside its life.
    run.beforeStep = [&](int32_t frame, CInstance*) {
        SetGlobal(var::paused, frame >= pauseFrom && frame <= pauseTo ? 1 : 0);
        if (CInstance* ring = Find(id)) radii.push_back(Get(ring, var::circle_size));
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame != 60) return;
        // A step held in frame f shows as an equal reading in frame f + 1. Held steps in frames 9
        // to 18 thus give equal pairs in frames 10 to 19, ten of them.
        int32_t held = 0, drawnWhilePaused = 0;
        for (size_t k = 1; k < radii.size(); ++k)
            if (radii[k] == radii[k - 1]) ++held;
        // The upper bound leaves out frame 18, so one draw in each of the frames 9 to 17 makes
        // nine.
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
        // Cleared after the destroy, which reads the glow's id from this same field. The value -4
        // is the runtime's "noone".
        Set(b, var::glow, -4);
        Set(b, var::ignore_alpha, 1);
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        // Looks back at the draws recorded in the frame the rings were made. That frame's step
        // runs before its drawing, so the lit disc has already shrunk from 40 to 39.99, and its
        // alpha of 0.3999 rounds to 0.4.
        if (frame != run.enterFrame + 2) return;
        std::string s;
        for (const gameharness::DrawCall& d : run.harness.draws) {
            if (d.frame != run.enterFrame) continue;
            // Any draw call at all by the ring without a glow ends up in the report and fails the
            // comparison, not just a circle.
            if (d.instance == int32_t(dark)) s += " dark ring drew " + d.function;
            if (d.instance != int32_t(lit) || d.function != "draw_circle_colour" || d.numbers.size() < 5) continue;
            s += " lit: x " + Num(d.numbers[0]) + " r " + Num(std::round(d.numbers[2] * 1000) / 1000) + " alpha " +
                 Num(std::round(d.alpha * 100) / 100) + " colours " + Num(d.numbers[3]) + " " + Num(d.numbers[4]);
        }
        run.harness.Report(s);
    };
    // make_colour_rgb packs blue, green, red from high to low.
    const double centre = 255 + 236 * 256 + 77 * 65536, rim = 220 + 133 * 256 + 21 * 65536;
    EXPECT_EQ(run.Run(8), " lit: x 100 r 39.99 alpha 0.4 colours " + Num(centre) + " " + Num(rim) + "\n");
}

// ---------------------------------------------------------------------------
// The ring's size

// The jars shrink the blast (x 0.75 each), then the minimum of 8, then the
// magma grows it (x 1 + 0.5 n).
TEST(ExplosionRing, RadiusByJarsAndMagma) {
    struct SizeCase {
        double start, jars, magma, expected;
    };
    // The rows fix the order of the three rules. 8 with one jar and two magma goes 6, then 8 by
    // the minimum, then 16; without the minimum in between it would be 12. 5 with one magma goes
    // 8, then 12; growing first would give 7.5 and end at 8.
    const SizeCase cases[] = {
        {40, 0, 0, 40}, {40, 1, 0, 30}, {40, 3, 0, 16.875}, {8, 1, 0, 8}, {5, 0, 0, 8},
        {5, 0, 1, 12},  {40, 0, 2, 80}, {40, 1, 2, 60},     {2, 3, 0, 8}, {8, 1, 2, 16},
    };
    ExplosionRun run;
    CInstance* last = nullptr;
    size_t next = 0;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame <= run.enterFrame) return;
        // Each frame first reports the ring made in the frame before, which has had its first step
        // by now, and only then sets the globals for the next one. The raw pointer may be kept
        // over that one frame because even the smallest radius, 8, lives 19 steps.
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
    // The last case is reported one frame after its ring is made, so the run has to go on past the
    // final creation.
    EXPECT_EQ(run.Run(int32_t(std::size(cases)) + 6), expected);
}

// ---------------------------------------------------------------------------
// Who the ring hits

enum class Mode { simple, player, enemy, enemyGoneLater, none, goneAtSetUp, negative };

// The expected text holds the calls in the order they happen, so a change in the order of the
// victims fails the test as well as a change in the arguments.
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
    // Instance ids differ between runs, so known ones are written as names. An id without a name
    // stays a number, which is how the -1 for "no attacker" appears in the expected text.
    std::string Name(double id) const {
        auto it = names.find(id);
        return it != names.end() ? it->second : Num(id);
    }
    // The ring may turn the push by a random whole number of degrees. An offset of 25 with limits
    // 10 and 40 reads as "d0+-10..40", whichever side it is on; one outside the limits or with a
    // fraction prints its real difference and so fails the comparison.
    std::string Dir(CInstance* victim, double dir, double lo, double hi) const {
        const double d0 = script::BuiltinReal(victim, victim, builtin::point_direction, Get(victim, var::x),
                                              Get(victim, var::y), ringX, ringY);
        const double off = std::fabs(dir - d0);
        if (off < 1e-9) return "d0";
        if (off >= lo && off <= hi && off == std::floor(off)) return "d0+-" + Num(lo) + ".." + Num(hi);
        return "dir " + Num(dir - d0);
    }
};

// A missing argument becomes a number no case expects, so a call that is too short shows up as a
// readable mismatch.
inline double Arg(int argc, ScriptValue** args, int i) {
    return i < argc && args[i] ? ScriptValue_ToReal(*args[i]) : -99999;
}
// Strings are quoted, which keeps a text argument apart from a number with the same digits.
inline std::string Text(int argc, ScriptValue** args, int i) {
    if (i >= argc || !args[i]) return "(none)";
    if (args[i]->Kind() == kKindString && args[i]->GetStringText()) return std::string("'") + args[i]->GetStringText() + "'";
    return Num(ScriptValue_ToReal(*args[i]));
}

// Every kind of victim stands in the disc (radius 30) of one ring per mode;
// each is hit once over the ring's whole life, with the arguments of its row
// for the mode. Decor, the statue's ghost and the hidden door answer to
// every ring, even one that hurts no one.
TEST(ExplosionRing, HitsEachVictimOnceByMode) {
    // The numbers tell where the ring took its values from. Simple mode uses the simple_ fields
    // and ignores the attacker id. With the player as attacker, the player takes bomb_damage_p (4)
    // and the others bomb_damage (6). With an enemy as attacker, they all take that enemy's own 7,
    // 1.5 and 0.3.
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
    };
    ExplosionRun run;
    HitLog log;
    // The handlers hold a reference to log and are called while the run goes on, so log must
    // outlive it. Self is the victim here: Dir measures the straight line from its position.
    const auto watch = [&](const char* name, int32_t row) {
        run.harness.WatchScript(row, [&log, name](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (!log.on || !self) return;
            const std::string who = log.Name(Arg(argc, args, 0));
            std::string s = std::string(" ") + name + "(" + who;
            // Each script has its own argument layout, so the direction and the attacker sit at
            // different indices in each branch. The limits of 10 to 40 degrees belong to the
            // player, 0 to 30 to the enemies; the boss gets no direction.
            if (std::string(name) == "HitPlayer") {
                s += " " + Num(Arg(argc, args, 1)) + " " + Num(Arg(argc, args, 2)) + " " + Num(Arg(argc, args, 3)) + " " +
                     log.Dir(self, Arg(argc, args, 4), 10, 40) + " " +
                     log.Name(Arg(argc, args, 5)) + " " + Text(argc, args, 6) + " " + Text(argc, args, 7) + " " +
                     log.Name(Arg(argc, args, 8));
            } else if (std::string(name) == "HitEnemy") {
                s += " " + Num(Arg(argc, args, 1)) + " " + Num(Arg(argc, args, 2)) + " " + Num(Arg(argc, args, 3)) + " " +
                     log.Dir(self, Arg(argc, args, 4), 0, 30) + " " + Num(Arg(argc, args, 5)) + " " +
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
        // Frame enterFrame + 1 is local 0 of case 0, enterFrame + 40 is its local 39, and
        // enterFrame + 41 starts case 1.
        const int32_t local = (frame - run.enterFrame - 1) % kSpan;
        const size_t k = size_t((frame - run.enterFrame - 1) / kSpan);
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        // The last frame of a span closes its case. With a life of 24 steps the ring is long gone
        // by then, so a second hit at any point of its life would already be in the log.
        if (local == kSpan - 1 && k < std::size(cases)) {
            log.on = false;
            std::string end = "; decor " + std::string(Exists(c, scene.decor) ? "stands" : "broken");
            CInstance* statue = Find(scene.statue);
            end += statue && Get(statue, var::release_ghost) == 1 ? ", ghost freed" : ", ghost kept";
            CInstance* door = Find(scene.door);
            end += door && Get(door, var::hidden) == 0 ? ", door shown" : ", door hidden";
            // Every logged call starts with a space; substr(1) drops the first one.
            run.harness.Report(std::string(cases[k].name) + ": " + (log.calls.empty() ? "no hits" : log.calls.substr(1)) + end);
            log.calls.clear();
            // Victims left standing would answer to the next case's ring and add calls to its
            // line.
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
        // The player is carried over from case to case, while the other victims are made anew.
        // Lives and invincibility are therefore set again, so that earlier hits can neither kill
        // the player nor shield them from this ring.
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
            // The boss gets a box sprite to be touched by, and the fields below open it to damage.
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
            // The statue starts with its ghost inside and not released, so a release_ghost of 1 at
            // the end of the span can be put down to the blast.
            Set(st, var::with_ghost, 1);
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
        // The comma puts both assignments under the if. The attacker of 5 is a decoy: simple mode
        // must still pass on -1.
        if (mode == Mode::simple) noAttacker = 1, attacker = 5;
        if (mode == Mode::player) attacker = p->id;
        if (mode == Mode::enemy || mode == Mode::enemyGoneLater || mode == Mode::goneAtSetUp) {
            // The bomber stands about 246 px from the blast's centre, far outside the radius of
            // 30, so it lends its values without being hit itself.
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
            Set(bomber, var::show_sprite, 1515);
            attacker = bomber->id;
            // Gone before the ring is even made, so the ring finds no attacker to take damage
            // values from and hurts no one.
            if (mode == Mode::goneAtSetUp) Destroy(c, bomber->id);
        }
        if (mode == Mode::negative) attacker = -4;
        // Made last, so that the victims are in place for its first round of hits.
        CInstance* ring = Ring(c, x, y, 30, attacker, noAttacker);
        if (!ring) return run.harness.Report("no ring");
        scene.ring = ring->id;
        log.ringX = x, log.ringY = y;
        // The simple_, bomb_ and bomber values all differ, so a logged number shows which set the
        // ring used.
        Set(ring, var::simple_damage, 3);
        Set(ring, var::simple_knockoff, 2);
        Set(ring, var::simple_knockoff_fade, 0.1);
        script::Value boom("boom");
        script::Write(ring, var::info_name.slot, *boom);
        Set(ring, var::info_sprite, 77);
        Set(ring, var::bomb_damage, 6);
        Set(ring, var::bomb_damage_p, 4);
        Set(ring, var::bomb_knockoff, 5);
        Set(ring, var::bomb_knockoff_fade, 0.2);
        log.on = true;
    };
    // The attacker that leaves after the set-up goes once the first round of
    // hits has been made; the player, kept out of that round, then walks in.
    run.afterStep = [&](int32_t frame, CInstance* c) {
        // Local 0 is the frame in which beforeStep built the scene, and its step has just run. The
        // ring must have noted the bomber's damage, name and sprite by now, as the player's later
        // hit still carries them, but with -1 as the attacker.
        if (frame <= run.enterFrame || current >= std::size(cases)) return;
        const int32_t local = (frame - run.enterFrame - 1) % kSpan;
        if (cases[current].mode != Mode::enemyGoneLater || local != 0) return;
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        Destroy(c, scene.bomber);
        // The same spot as in the other cases, about 11 px from the centre and well inside the
        // disc. This late entry is why HitPlayer comes last in this case's expected text.
        Set(p, var::x, 210);
        Set(p, var::y, 146);
    };
    std::string expected;
    for (const HitCase& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    // Seven spans of 40 frames put the last report in frame enterFrame + 280, and the run goes on
    // just past it.
    EXPECT_EQ(run.Run(run.enterFrame + 1 + kSpan * int32_t(std::size(cases)) + 2), expected);
}

}  // namespace explosions_test
