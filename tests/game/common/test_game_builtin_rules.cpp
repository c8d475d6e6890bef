// The game's arithmetic that its scripts give as built-in calls runs by the
// built-ins' own rules, not by C++'s: round takes a half to the even whole
// number; sin, cos, lengthdir_x, lengthdir_y and point_distance work in
// single precision, lengthdir snapping a result within 0.0001 of a whole
// number to it. Each case puts a real instance where the two rules part (a
// half; a length a hair over a whole pixel; an angle whose sine or cosine
// differs in single precision), runs the game's script once through the real
// start-up and compares every digit of what it wrote with the built-in's
// answer, and checks that C++'s own routine would have written another.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "engine/code/BuiltinVariables.h"
#include "game/GameCodeRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/enemies/EnemySupport.h"

namespace builtin_rules {

namespace var = game::var;
namespace object = game::object;
using gametest::Digits;
using script::Get;
using script::Set;
using script::SetGlobal;

// What a case saw: the game's number, the built-in rule's and C++'s.
struct Seen {
    double game, rule, cpp;
};

struct RuleCase {
    const char* name;
    // Sets the scene up in a running level, runs the game's script and says
    // what it saw; false when the scene could not be made.
    std::function<bool(CInstance* controller, Seen& seen)> run;
};

inline double Builtin(CInstance* c, const char* name, const std::vector<double>& numbers) {
    return controllerstep::Call(c, name, numbers);
}
inline CInstance* Made(CInstance* c, int32_t object, double x, double y) {
    return gametest::Find(gametest::Make(c, object, x, y));
}
// An instance's place as the engine keeps it, in single precision.
inline double Stored(double place) { return double(float(place)); }
inline void Step(CInstance* self, int32_t row) {
    script::Value r;
    script::Script(self, self, r, row);
}

// The engine clock as the test sets it.
double g_now = 0;
bool FixedClock(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(g_now);
    return true;
}

// A piece that moves along its way each step, one step of it at a length a
// hair over a whole pixel, straight up: it moves by exactly one pixel.
bool Climbs(CInstance* c, int32_t objectIndex, int32_t row, const std::function<void(CInstance*)>& ready, Seen& seen) {
    CInstance* piece = Made(c, objectIndex, 100, 100);
    if (!piece) return false;
    Set(piece, var::spd, 1.00005);
    Set(piece, var::dir, 90);
    if (ready) ready(piece);
    const double y = Get(piece, var::y);
    Step(piece, row);
    seen = {Get(piece, var::y) - y, -1, -1.00005 * std::sin(M_PI / 2)};
    return true;
}

// The graveyard boss made at its first level with half the enemies' lives:
// 53 x 0.5 lives, a half.
CInstance* BossOfHalfLives(CInstance* c) {
    SetGlobal(var::world_number, 1);
    SetGlobal(var::current_boss_level, 1);
    SetGlobal(var::mp_enemies_lives, 0.5);
    SetGlobal(var::artefact_mp_enemies_lives, 1);
    return Made(c, object::o_graveyard_boss, 272, 192);
}

// A dead player's skull on the panel sways by the sine of the engine clock
// over `period`, `amplitude` pixels: one offset of it at a clock the test sets.
bool PanelSkull(CInstance* c, const VariableRefEntry& offset, double period, double amplitude, Seen& seen) {
    const int32_t clock = Variable_BuiltIn_Find("current_time");
    if (clock < 0) return false;
    g_BuiltinVariables[clock].getter = FixedClock;
    g_now = 123456;
    Step(c, game::row::UISkullCalculate);
    seen = {Get(c, offset), Builtin(c, "sin", {g_now / period}) * amplitude, std::sin(g_now / period) * amplitude};
    return true;
}

const std::vector<RuleCase>& Cases() {
    static const std::vector<RuleCase> cases = {
        {"the graveyard boss's lives, 53 x 0.5 rounded",
         [](CInstance* c, Seen& seen) {
             CInstance* boss = BossOfHalfLives(c);
             if (!boss) return false;
             seen = {Get(boss, var::boss_lives), Builtin(c, "round", {26.5}), std::round(26.5)};
             return true;
         }},
        {"the graveyard boss's points, three times its lives rounded",
         [](CInstance* c, Seen& seen) {
             CInstance* boss = BossOfHalfLives(c);
             if (!boss) return false;
             seen = {Get(boss, var::enemy_points), 3 * Builtin(c, "round", {26.5}), 3 * std::round(26.5)};
             return true;
         }},
        {"the graveyard boss's wait for an attack, half a second rounded",
         [](CInstance* c, Seen& seen) {
             SetGlobal(var::world_number, 1);
             CInstance* boss = Made(c, object::o_graveyard_boss, 272, 192);
             if (!boss) return false;
             SetGlobal(var::free_enemies, 0);
             SetGlobal(var::qf_speed, 5);
             Step(boss, game::row::GraveyardBossAlarm0);
             SetGlobal(var::qf_speed, 60);
             seen = {Get(boss, var::delta_alarm, 0), Builtin(c, "round", {2.5}), std::round(2.5)};
             return true;
         }},
        {"the puffer's wait between attacks, a fifth of a second rounded",
         [](CInstance* c, Seen& seen) {
             SetGlobal(var::qf_speed, 12.5);
             CInstance* puffer = gametest::Find(enemytest::Make(c, 10, 100, 100));
             SetGlobal(var::qf_speed, 60);
             if (!puffer) return false;
             seen = {Get(puffer, var::attack_wait_time), Builtin(c, "round", {2.5}), std::round(2.5)};
             return true;
         }},
        {"the skull's sway, the cosine of its age",
         [](CInstance* c, Seen& seen) {
             CInstance* skull = Made(c, object::o_skull, 100, 100);
             if (!skull) return false;
             // Old enough that its turn is far from a single-precision number.
             Set(skull, var::frame, 100000);
             Step(skull, game::row::Skull);
             const double turn = 100001 * 0.0833;
             seen = {Get(skull, var::x), Stored(100 - Builtin(c, "cos", {turn}) * 0.4),
                     Stored(100 - std::cos(turn) * 0.4)};
             return true;
         }},
        {"the dead player's skull on the panel, the sine of the clock across",
         [](CInstance* c, Seen& seen) { return PanelSkull(c, var::ui_skull_x, 450, 5, seen); }},
        {"the dead player's skull on the panel, the sine of the clock up and down",
         [](CInstance* c, Seen& seen) { return PanelSkull(c, var::ui_skull_y, 650, 1.5, seen); }},
        {"the artefact's fumes, swaying by the sine of their rise, snapped",
         [](CInstance* c, Seen& seen) {
             // Risen so far that the sine's angle lies a hair from pi.
             CInstance* fumes = Made(c, object::o_artefact_fumes, 0, 182.275461491);
             if (!fumes) return false;
             Set(fumes, var::start_x, 0);
             Set(fumes, var::start_y, 200);
             const double d = Builtin(c, "point_distance", {0, Get(fumes, var::y), 0, 200});
             Step(fumes, game::row::ArtefactFumes);
             seen = {Get(fumes, var::x), Stored(Builtin(c, "sin", {d * d * 0.01}) * 5),
                     Stored(std::sin(d * d * 0.01) * 5)};
             return true;
         }},
        {"the swamp boss's spit flying up a hair over a pixel",
         [](CInstance* c, Seen& seen) {
             return Climbs(c, object::o_swamp_boss_zit_ball, game::row::SwampBossZitBall,
                           [](CInstance* ball) {
                               // Far from its landing point and still rising.
                               Set(ball, var::first_time, 1);
                               Set(ball, var::dist, 1000);
                               Set(ball, var::dist_x, 5000);
                               Set(ball, var::dist_y, 5000);
                               Set(ball, var::dist_spd, 0);
                               Set(ball, var::start_x, 100);
                               Set(ball, var::start_y, 100);
                               Set(ball, var::real_y, 100);
                               Set(ball, var::y, 100);
                               Set(ball, var::up_y, 0);
                               Set(ball, var::up_spd, 0);
                           },
                           seen);
         }},
        {"the swamp boss's spit planning the length of its step",
         [](CInstance* c, Seen& seen) {
             CInstance* ball = Made(c, object::o_swamp_boss_zit_ball, 270, 190);
             if (!ball) return false;
             Set(ball, var::dir, 33);
             Step(ball, game::row::SwampBossZitBall);
             const double x = Get(ball, var::x), realY = Get(ball, var::real_y), y = Get(ball, var::y);
             const double spd = Get(ball, var::spd);
             const double rule = Builtin(c, "point_distance",
                                         {x, realY, x + Builtin(c, "lengthdir_x", {spd, 33}),
                                          y + 15 + Builtin(c, "lengthdir_y", {spd, 33})});
             const double ax = spd * std::cos(33 * M_PI / 180), ay = -spd * std::sin(33 * M_PI / 180);
             seen = {Get(ball, var::dist_spd), rule, std::hypot(x + ax - x, y + 15 + ay - realY)};
             return true;
         }},
        {"the graveyard boss's body part sliding up a hair over a pixel",
         [](CInstance* c, Seen& seen) {
             return Climbs(c, object::o_graveyard_boss_part, game::row::GraveyardBossPart,
                           [](CInstance* part) {
                               Set(part, var::stop, 0);
                               Set(part, var::spd_down, 0.001);
                           },
                           seen);
         }},
        {"the dungeon boss's pebble flying up a hair over a pixel",
         [](CInstance* c, Seen& seen) {
             return Climbs(c, object::o_dungeon_boss_small_stone, game::row::DungeonBossSmallStone,
                           [](CInstance* stone) {
                               Set(stone, var::image_xscale, 1);
                               Set(stone, var::scale_down, 0);
                           },
                           seen);
         }},
        {"the dungeon boss's larva crawling up a hair over a pixel",
         [](CInstance* c, Seen& seen) {
             // Its hole, far off.
             if (!Made(c, object::o_dungeon_boss_hole, 400, 250)) return false;
             return Climbs(c, object::o_dungeon_boss_small_larva, game::row::DungeonBossSmallLarva,
                           [](CInstance* larva) { Set(larva, var::drop, 0); }, seen);
         }},
    };
    return cases;
}

TEST(GameBuiltinRules, TheGamesArithmeticTakesTheBuiltInsOwnRules) {
    for (const RuleCase& k : Cases()) {
        SCOPED_TRACE(k.name);
        runstatetest::LevelRun run;
        run.setUp = [&run, &k](int32_t, CInstance* c) {
            run.harness.FinishAfterThisFrame();
            Seen seen{};
            if (!k.run(c, seen)) return run.harness.Report("scene = not made");
            run.harness.Report("game = " + Digits(seen.game));
            run.harness.Report("rule = " + Digits(seen.rule));
            run.harness.Report("c++ = " + Digits(seen.cpp));
        };
        const auto lines = controllerstep::Lines(run.Run(run.enterFrame + 1));
        EXPECT_EQ(gametest::Text(lines, "scene"), "missing");
        EXPECT_EQ(gametest::Text(lines, "game"), gametest::Text(lines, "rule"));
        // The case tells the two rules apart.
        EXPECT_NE(gametest::Text(lines, "rule"), gametest::Text(lines, "c++"));
    }
}

}  // namespace builtin_rules
