// The go-to-player and run-away states, on enemies made by the creation
// protocol in a running level, chasing the level's player. Most cases run the
// state's row once on a scene of their own (one frame each) and report what
// it left; random draws are predicted by seeding the engine's generator and
// drawing the same numbers first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace enemies_chase {

namespace var = game::var;
namespace builtin = game::builtin;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kWall = game::object::o_swamp_solid_rock_00;          // an o_LevelObject
constexpr double kWallSprite = game::sprite::s_swamp_solid_rock_00;  // its 16 x 16 block, from its top-left corner
constexpr int32_t kMarker = game::object::o_foofoo_target;
constexpr int32_t kStaticEnemy = game::object::o_EnemyStatic;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr int32_t kDirt = game::object::o_snapper_dirt_part;
constexpr double kRoam = game::row::EnemyRoamState, kGoTo = game::row::EnemyGoToPlayerState,
                 kRunaway = game::row::EnemyRunawayState, kAttack = game::row::EnemyAttackState;
constexpr double kEX = 240, kEY = 135;  // where each case's enemy stands

// Three decimals, trailing zeros cut: engine and test may differ far below that.
inline std::string F(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", std::fabs(v) < 0.0005 ? 0.0 : v);
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

inline double Rad(double deg) { return deg * std::acos(-1.0) / 180.0; }

using gametest::Seed;
inline double Irandom(CInstance* c, double n) { return script::BuiltinReal(c, c, builtin::irandom, n); }

// What one case builds and takes down again within its frame.
struct Scene {
    CInstance* c;
    std::vector<double> made;
    explicit Scene(CInstance* controller) : c(controller) {}
    ~Scene() {
        for (double id : made) script::BuiltinReal(c, c, builtin::instance_destroy, id);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // An enemy of `kind` at (x, y) with every value these states read set
    // here: creation may draw or set them otherwise per kind.
    CInstance* Enemy(double kind, double x = kEX, double y = kEY) {
        const double id = enemytest::Make(c, kind, x, y);
        CInstance* e = enemytest::Find(id);
        if (!e) return nullptr;
        made.push_back(id);
        struct Preset {
            const VariableRefEntry* v;
            double value;
        };
        const Preset values[] = {
            {&var::dir, 0}, {&var::walking, 0}, {&var::image_index, 0}, {&var::enemy_spd, 2},
            {&var::slow_down_mp, 1}, {&var::mud_mp, 1}, {&var::enemy_stop_dist, 30}, {&var::enemy_max_dist, 150},
            {&var::use_path, 1}, {&var::attack, 1}, {&var::have_gun, 0}, {&var::shot_delay, 0},
            {&var::dont_use_los, 0}, {&var::choose_where_to_go, 1}, {&var::go_path, 1}, {&var::runaway, 0},
            {&var::dir_set, 0}, {&var::dont_go_to_player, 0}, {&var::dont_roll, -1}, {&var::enemy_dest, -1},
            {&var::move_check_x, 0}, {&var::move_check_y, 0}, {&var::dirt_last_part_x, x},
            {&var::dirt_last_part_y, y}, {&var::dirt_part_dist, 10}, {&var::state, kGoTo},
        };
        for (const Preset& v : values) Set(e, *v.v, v.value);
        for (int32_t n = 0; n < 10; ++n) Set(e, var::delta_alarm, 0, n);
        return e;
    }
    // A wall block whose top-left corner is (left, top).
    double Wall(double left, double top) {
        const double id = script::BuiltinReal(c, c, builtin::instance_create_depth, left, top, 0, kWall);
        if (CInstance* w = enemytest::Find(id)) Set(w, var::sprite_index, kWallSprite);
        made.push_back(id);
        return id;
    }
    double Make(int32_t object, double x, double y) {
        const double id = script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, 0, object);
        made.push_back(id);
        return id;
    }
};

// Where walls go around an enemy: beside its mask on the right (blocking a
// step right) and below it (blocking a step down), each shifted off the
// enemy's middle so that a line from its middle down and to the right passes
// them; or straight across its right side, hiding what lies right of it.
enum Walls { kNone = 0, kRight = 1, kBelow = 2, kAcross = 4 };

inline void PlaceWalls(Scene& scene, CInstance* e, int walls) {
    const double left = Get(e, var::bbox_left), top = Get(e, var::bbox_top);
    const double right = Get(e, var::bbox_right), bottom = Get(e, var::bbox_bottom);
    if (walls & kRight) scene.Wall(right + 1, top - 10);
    if (walls & kBelow) scene.Wall(left - 10, bottom + 1);
    if (walls & kAcross) {
        scene.Wall(right + 1, top - 8);
        scene.Wall(right + 1, top + 8);
    }
}

constexpr double kAlive = game::row::PlayerMoveState, kDying = game::row::PlayerDieState;

// The player in slot 0, alive, put where the case wants its target.
inline CInstance* Target(enemytest::EnemyRun& run, CInstance* e, double dx, double dy) {
    CInstance* p = run.PlayerIn(0);
    if (!p) return nullptr;
    Set(p, var::state, kAlive);
    Set(p, var::x, Get(e, var::x) + dx);
    Set(p, var::y, Get(e, var::y) + dy);
    Set(e, var::enemy_dest, double(p->id));
    return p;
}

// Runs one of the two states on the enemy at frame time `dtr`.
inline void RunState(CInstance* e, double row, double dtr, double restoreDtr) {
    SetGlobal(var::dtr, dtr);
    script::Value r;
    script::Script(e, e, r, int32_t(row));
    SetGlobal(var::dtr, restoreDtr);
}

// What a state leaves on its enemy: the state, how far it moved, its heading
// and the flags and alarms the two states write.
inline std::string Outcome(CInstance* e, double x0, double y0) {
    return "state " + F(Get(e, var::state)) + " moved " + F(Get(e, var::x) - x0) + "," + F(Get(e, var::y) - y0) +
           " dir " + F(Get(e, var::dir)) + " los " + F(Get(e, var::dont_use_los)) + " a3 " +
           F(Get(e, var::delta_alarm, 3)) + " a5 " + F(Get(e, var::delta_alarm, 5)) + " a6 " +
           F(Get(e, var::delta_alarm, 6)) + " dontgo " + F(Get(e, var::dont_go_to_player)) + " runaway " +
           F(Get(e, var::runaway)) + " walking " + F(Get(e, var::walking)) + " roll " + F(Get(e, var::dont_roll));
}

inline std::string Expect(double state, double mx, double my, double dir, double los, double a3, double a5,
                          double a6, double dontGo, double runaway, double walking, double roll) {
    return "state " + F(state) + " moved " + F(mx) + "," + F(my) + " dir " + F(dir) + " los " + F(los) + " a3 " +
           F(a3) + " a5 " + F(a5) + " a6 " + F(a6) + " dontgo " + F(dontGo) + " runaway " + F(runaway) +
           " walking " + F(walking) + " roll " + F(roll);
}

// The values a run starts from, with the heading the caller left.
inline void StartRun(CInstance* e, double dir, double dirSet, double runaway = 1) {
    Set(e, var::x, kEX);
    Set(e, var::y, kEY);
    Set(e, var::state, kRunaway);
    Set(e, var::runaway, runaway);
    Set(e, var::dir_set, dirSet);
    Set(e, var::dir, dir);
    Set(e, var::walking, 0);
    Set(e, var::dont_go_to_player, 0);
    Set(e, var::delta_alarm, 0, 6);
}

inline std::string RunOutcome(CInstance* e) {
    return "state " + F(Get(e, var::state)) + " moved " + F(Get(e, var::x) - kEX) + "," + F(Get(e, var::y) - kEY) +
           " dir " + F(Get(e, var::dir)) + " dir_set " + F(Get(e, var::dir_set)) + " runaway " +
           F(Get(e, var::runaway)) + " walking " + F(Get(e, var::walking)) + " dest " +
           (Get(e, var::enemy_dest) == -1 ? "none" : "kept") + " dontgo " + F(Get(e, var::dont_go_to_player)) +
           " a6 " + F(Get(e, var::delta_alarm, 6));
}

inline std::string RunExpect(double state, double step, double walkDir, double dir, double dirSet, double runaway,
                             double walking, bool dest, double dontGo, double a6) {
    return "state " + F(state) + " moved " + F(step * std::cos(Rad(walkDir))) + "," +
           F(-step * std::sin(Rad(walkDir))) + " dir " + F(dir) + " dir_set " + F(dirSet) + " runaway " +
           F(runaway) + " walking " + F(walking) + " dest " + (dest ? "kept" : "none") + " dontgo " + F(dontGo) +
           " a6 " + F(a6);
}

// ---------------------------------------------------------------------------
// Go-to-player, the decisions that draw nothing.

struct GoCase {
    const char* name;
    double kind, usePath, attack, haveGun, shotDelay;
    double tdx, tdy;  // the target, from the enemy
    int walls;
    double targetState;
    double dontUseLos, spd, dtr;
    std::string expected;
    double slowDown = 1, mud = 1;  // the two step multipliers
};

// round(60 x 0.33) steps: a third of a second at the game's speed.
inline const double kLosWait = std::round(60 * 0.33);

inline std::vector<GoCase> GoCases() {
    const double d45 = 2 * std::cos(Rad(45));           // a 2-unit step at 45 degrees, per axis
    const double steep = std::atan2(90.0, 30.0);         // toward (30, 90)
    const double steepDir = 360 - steep * 180 / std::acos(-1.0);
    const double flat = std::atan2(30.0, 90.0);
    const double flatDir = 360 - flat * 180 / std::acos(-1.0);
    const double arriveDir = std::atan2(24.0, 18.0) * 180 / std::acos(-1.0);  // toward (18, -24), 30 away
    // A give-up: roaming, not to choose a player for a second.
    const auto giveUp = [](double dir) { return Expect(kRoam, 0, 0, dir, 0, 0, 0, 60, 1, 0, 0, -1); };
    const auto walked = [](double state, double mx, double my, double dir, double los, double a3, double roll) {
        return Expect(state, mx, my, dir, los, a3, 0, 0, 0, 0, 0, roll);
    };
    return {
        // walkers: when to give up
        {"no target", 0, 1, 1, 0, 0, 0, 0, kNone, kAlive, 0, 2, 1, giveUp(0)},
        {"beyond the chase distance", 0, 1, 1, 0, 0, 150.5, 0, kNone, kAlive, 0, 2, 1, giveUp(0)},
        {"dying target close by", 0, 1, 1, 0, 0, 60, 0, kNone, kDying, 0, 2, 1, giveUp(0)},
        // walkers: straight steps in sight
        {"at the chase distance still chases", 0, 1, 1, 0, 0, 150, 0, kNone, kAlive, 0, 2, 1, walked(kGoTo, 2, 0, 0, 0, 0, -1)},
        {"diagonal step", 0, 1, 1, 0, 0, 60, 60, kNone, kAlive, 0, 2, 1, walked(kGoTo, d45, d45, 315, 0, 0, -1)},
        {"diagonal step at dtr 2", 0, 1, 1, 0, 0, 60, 60, kNone, kAlive, 0, 2, 2, walked(kGoTo, 2 * d45, 2 * d45, 315, 0, 0, -1)},
        // a quarter of the 2-unit step, straight up
        {"slowed by mud and slow-down", 0, 1, 1, 0, 0, 0, -60, kNone, kAlive, 0, 2, 1,
         walked(kGoTo, 0, -0.5, 90, 0, 0, -1), 0.5, 0.5},
        {"wall on the right: slides down", 0, 1, 1, 0, 0, 30, 90, kRight, kAlive, 0, 4, 1,
         walked(kGoTo, 0, 4 * std::sin(steep), steepDir, 0, 0, -1)},
        {"wall below: slides right", 0, 1, 1, 0, 0, 90, 30, kBelow, kAlive, 0, 4, 1,
         walked(kGoTo, 4 * std::cos(flat), 0, flatDir, 0, 0, -1)},
        {"walled in on both axes", 0, 1, 1, 0, 0, 60, 60, kRight | kBelow, kAlive, 0, 4, 1,
         walked(kGoTo, 0, 0, 315, 1, kLosWait, -1)},
        {"armed: attacks after its first step", 0, 1, 1, 1, 0, 100, 0, kNone, kAlive, 0, 2, 1, walked(kAttack, 2, 0, 0, 0, 0, -1)},
        {"armed, cannot attack: walks on", 0, 1, 0, 1, 0, 100, 0, kNone, kAlive, 0, 2, 1, walked(kGoTo, 2, 0, 0, 0, 0, -1)},
        {"unarmed attacker walks on", 0, 1, 1, 0, 0, 100, 0, kNone, kAlive, 0, 2, 1, walked(kGoTo, 2, 0, 0, 0, 0, -1)},
        {"kind 13 armed, still far after the step", 13, 1, 1, 1, 0, 33, 0, kNone, kAlive, 0, 2, 1, walked(kAttack, 2, 0, 0, 0, 0, 0)},
        {"kind 13 armed, within reach after the step", 13, 1, 1, 1, 0, 31, 0, kNone, kAlive, 0, 2, 1, walked(kAttack, 2, 0, 0, 0, 0, 1)},
        // walkers: arrival
        {"no attack: runs at the target from the stop distance", 0, 1, 0, 0, 0, 18, -24, kNone, kAlive, 0, 2, 1,
         Expect(kRunaway, 0, 0, arriveDir, 0, 0, 60, 0, 0, 1, 0, -1)},
        {"kind 8 in sight", 8, 1, 1, 0, 0, 20, 0, kNone, kAlive, 0, 2, 1, walked(kAttack, 0, 0, 0, 0, 0, -1)},
        {"kind 8 out of sight", 8, 1, 1, 0, 0, 28, 0, kAcross, kAlive, 0, 2, 1, giveUp(0)},
        {"kind 16 out of sight", 16, 1, 1, 0, 0, 28, 0, kAcross, kAlive, 0, 2, 1, giveUp(0)},
        {"kind 23 out of sight", 23, 1, 1, 0, 0, 28, 0, kAcross, kAlive, 0, 2, 1, giveUp(0)},
        {"kind 24 in sight", 24, 1, 1, 0, 0, 28, 0, kNone, kAlive, 0, 2, 1, walked(kAttack, 0, 0, 0, 0, 0, -1)},
        {"kind 24 out of sight", 24, 1, 1, 0, 0, 28, 0, kAcross, kAlive, 0, 2, 1, giveUp(0)},
        {"kind 13 in sight", 13, 1, 1, 0, 0, 30, 0, kNone, kAlive, 0, 2, 1, walked(kAttack, 0, 0, 0, 0, 0, 1)},
        {"other kinds attack out of sight", 0, 1, 1, 0, 0, 28, 0, kAcross, kAlive, 0, 2, 1, walked(kAttack, 0, 0, 0, 0, 0, -1)},
        // other kinds: attack from where they stand, or roam
        {"standing kind, in sight, unarmed", 4, 0, 1, 0, 0, 400, 0, kNone, kAlive, 0, 2, 1, walked(kAttack, 0, 0, 0, 0, 0, -1)},
        {"standing kind, gun ready", 4, 0, 1, 1, 0, 60, 0, kNone, kAlive, 0, 2, 1, walked(kAttack, 0, 0, 0, 0, 0, -1)},
        {"standing kind, gun not ready", 4, 0, 1, 1, 5, 60, 0, kNone, kAlive, 0, 2, 1, giveUp(0)},
        {"standing kind, out of sight", 4, 0, 1, 0, 0, 28, 0, kAcross, kAlive, 0, 2, 1, giveUp(0)},
        {"standing kind, dying target", 4, 0, 1, 0, 0, 60, 0, kNone, kDying, 0, 2, 1, giveUp(0)},
        {"standing kind, no target", 4, 0, 1, 0, 0, 0, 0, kNone, kAlive, 0, 2, 1, giveUp(0)},
    };
}

// Each case in a frame of its own: the enemy, its walls and its target, one
// run of the state's row, the outcome, then the scene taken down. A case
// without an offset has no target.
TEST(EnemyGoToPlayer, DecidesAndStepsTowardItsTarget) {
    enemytest::EnemyRun run;
    const std::vector<GoCase> cases = GoCases();
    const int32_t first = 4;
    run.beforeStep = [&run, &cases](int32_t frame, CInstance* c) {
        const int32_t k = frame - first;
        if (k < 0 || k >= int32_t(cases.size())) return;
        const GoCase& gc = cases[size_t(k)];
        Scene scene(c);
        CInstance* e = scene.Enemy(gc.kind);
        if (!e) return run.harness.Report(std::string(gc.name) + ": no enemy");
        Set(e, var::use_path, gc.usePath);
        Set(e, var::attack, gc.attack);
        Set(e, var::have_gun, gc.haveGun);
        Set(e, var::shot_delay, gc.shotDelay);
        Set(e, var::dont_use_los, gc.dontUseLos);
        Set(e, var::enemy_spd, gc.spd);
        Set(e, var::slow_down_mp, gc.slowDown);
        Set(e, var::mud_mp, gc.mud);
        PlaceWalls(scene, e, gc.walls);
        CInstance* p = (gc.tdx != 0 || gc.tdy != 0) ? Target(run, e, gc.tdx, gc.tdy) : nullptr;
        const double held = p ? Get(p, var::state) : 0;
        if (p) Set(p, var::state, gc.targetState);
        RunState(e, kGoTo, gc.dtr, 1);
        run.harness.Report(std::string(gc.name) + ": " + Outcome(e, kEX, kEY));
        if (p) Set(p, var::state, held);
    };
    std::string expected;
    for (const GoCase& gc : cases) expected += std::string(gc.name) + ": " + gc.expected + "\n";
    EXPECT_EQ(run.Run(first + int32_t(cases.size()) + 1), expected);
}

// A standing kind 18 attacks once and is gone in the same run. A target
// that has gone meanwhile counts as none, for both states: walkers and
// standing kinds give up, a run keeps its heading and draws nothing.
TEST(EnemyGoToPlayer, KindEighteenGoesAndAVanishedTargetCountsAsNone) {
    enemytest::EnemyRun run;
    run.beforeStep = [&run](int32_t frame, CInstance* c) {
        if (frame == 4) {
            Scene scene(c);
            CInstance* e = scene.Enemy(18);
            if (!e) return run.harness.Report("no enemy");
            Set(e, var::use_path, 0);
            Target(run, e, 60, 0);
            const double id = e->id;
            RunState(e, kGoTo, 1, 1);
            run.harness.Report("kind 18: state " + F(Get(e, var::state)) + " exists " +
                               F(script::BuiltinReal(c, c, builtin::instance_exists, id)));
        }
        if (frame == 5) {
            Scene scene(c);
            const double gone = scene.Make(kMarker, kEX + 40, kEY);
            script::BuiltinReal(c, c, builtin::instance_destroy, gone);
            for (double usePath : {1.0, 0.0}) {
                CInstance* e = scene.Enemy(0);
                if (!e) return run.harness.Report("no enemy");
                Set(e, var::use_path, usePath);
                Set(e, var::enemy_dest, gone);
                RunState(e, kGoTo, 1, 1);
                run.harness.Report("use_path " + F(usePath) + ": " + Outcome(e, kEX, kEY));
                script::BuiltinReal(c, c, builtin::instance_destroy, double(e->id));
            }
            CInstance* e = scene.Enemy(0);
            if (!e) return run.harness.Report("no enemy");
            StartRun(e, 77, 0);
            Set(e, var::enemy_dest, gone);
            Seed(c, 3);
            const double next = Irandom(c, 1000000);
            Seed(c, 3);
            RunState(e, kRunaway, 1, 1);
            run.harness.Report("run: " + RunOutcome(e) + (Irandom(c, 1000000) == next ? "" : " drew"));
        }
    };
    const std::string giveUp = Expect(kRoam, 0, 0, 0, 0, 0, 0, 60, 1, 0, 0, -1);
    EXPECT_EQ(run.Run(6), "kind 18: state 619 exists 0\nuse_path 1: " + giveUp + "\nuse_path 0: " + giveUp +
                              "\nrun: " + RunExpect(kRunaway, 2, 77, 77, 1, 1, 1, true, 0, 0) + "\n");
}

// Path steps: over a thousand seeds of the engine's generator the state
// draws irandom(99) exactly where the same seed's first draw says, gives up
// on the 11 outcomes below 11 and otherwise steps around walls; it draws at
// most once until Alarm 4 asks again, and always shows the walk.
TEST(EnemyGoToPlayer, PathStepsDrawTheirGiveUpOncePerSecond) {
    enemytest::EnemyRun run;
    constexpr int32_t kSeeds = 1000;
    run.beforeStep = [&run](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        Scene scene(c);
        CInstance* e = scene.Enemy(0);
        if (!e) return run.harness.Report("no enemy");
        CInstance* p = Target(run, e, 60, 0);
        int32_t wrong = 0, gaveUp = 0;
        for (int32_t seed = 1; seed <= kSeeds; ++seed) {
            Seed(c, seed);
            const bool keep = !(Irandom(c, 99) < 11);
            Seed(c, seed);
            Set(e, var::x, kEX);
            Set(e, var::y, kEY);
            for (const VariableRefEntry* v : {&var::walking, &var::dont_go_to_player, &var::go_path})
                Set(e, *v, 0);
            Set(e, var::go_path, 1 - (seed % 2));  // what the last draw left must not matter
            Set(e, var::choose_where_to_go, 1);
            Set(e, var::dont_use_los, 1);  // in sight, but the straight step is barred
            Set(e, var::state, kGoTo);
            Set(e, var::delta_alarm, 0, 4);
            Set(e, var::delta_alarm, 0, 6);
            RunState(e, kGoTo, 1, 1);
            const bool steppedOn = Get(e, var::state) == kGoTo && std::fabs(Get(e, var::x) - (kEX + 2)) < 1e-6 &&
                                   Get(e, var::dont_go_to_player) == 0;
            const bool gaveUpHere = Get(e, var::state) == kRoam && Get(e, var::x) == kEX &&
                                    Get(e, var::dont_go_to_player) == 1 && Get(e, var::delta_alarm, 6) == 60;
            const bool ok = Get(e, var::go_path) == (keep ? 1 : 0) && Get(e, var::choose_where_to_go) == 0 &&
                            Get(e, var::delta_alarm, 4) == 60 && Get(e, var::walking) == 1 &&
                            (keep ? steppedOn : gaveUpHere);
            wrong += ok ? 0 : 1;
            gaveUp += keep ? 0 : 1;
        }
        run.harness.Report("wrong " + std::to_string(wrong));
        run.harness.Report("gave up " + std::to_string(gaveUp));
        // Without a fresh draw the last one holds, and nothing is drawn.
        for (double held : {0.0, 1.0}) {
            Seed(c, 7);
            const double next = Irandom(c, 1000000);
            Seed(c, 7);
            Set(e, var::x, kEX);
            Set(e, var::state, kGoTo);
            Set(e, var::go_path, held);
            Set(e, var::choose_where_to_go, 0);
            Set(e, var::delta_alarm, 0, 4);
            RunState(e, kGoTo, 1, 1);
            const bool drewNothing = Irandom(c, 1000000) == next;
            run.harness.Report("held " + F(held) + ": state " + F(Get(e, var::state)) + " moved " +
                               F(Get(e, var::x) - kEX) + " a4 " + F(Get(e, var::delta_alarm, 4)) + " drew " +
                               (drewNothing ? "nothing" : "something"));
        }
        // Kind 20 takes path steps in plain sight; every walker does when the target is hidden.
        for (double kind : {20.0, 0.0}) {
            Scene inner(c);
            CInstance* w = inner.Enemy(kind, kEX, kEY + 60);
            if (!w) continue;
            if (kind == 0) PlaceWalls(inner, w, kAcross);
            Set(p, var::x, Get(w, var::x) + 60);
            Set(p, var::y, Get(w, var::y));
            Set(w, var::enemy_dest, double(p->id));
            RunState(w, kGoTo, 1, 1);
            run.harness.Report("kind " + F(kind) + ": walking " + F(Get(w, var::walking)) + " choose " +
                               F(Get(w, var::choose_where_to_go)) + " los " + F(Get(w, var::dont_use_los)));
        }
    };
    const std::string report = run.Run(6);
    EXPECT_EQ(report.substr(0, report.find("gave up")), "wrong 0\n");
    const size_t at = report.find("gave up ");
    ASSERT_NE(at, std::string::npos) << report;
    const int gaveUp = std::stoi(report.substr(at + 8));
    // 11 in 100 of a thousand: 110, three deviations either way.
    EXPECT_GE(gaveUp, 80);
    EXPECT_LE(gaveUp, 140);
    EXPECT_EQ(report.substr(report.find('\n', at) + 1),
              "held 0: state 616 moved 0 a4 0 drew nothing\n"
              "held 1: state 617 moved 2 a4 0 drew nothing\n"
              "kind 20: walking 1 choose 0 los 0\n"
              "kind 0: walking 1 choose 0 los 0\n");
}

// Kind 13 reaching a hidden target roams for round(60 x random_range(0.5,
// 1.5)) steps before it may choose a player again; the kinds 8, 16, 23 and
// 24 for one second (their table case above).
TEST(EnemyGoToPlayer, KindThirteenWaitsARandomTimeAfterLosingSight) {
    enemytest::EnemyRun run;
    run.beforeStep = [&run](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        Scene scene(c);
        CInstance* e = scene.Enemy(13);
        if (!e) return run.harness.Report("no enemy");
        PlaceWalls(scene, e, kAcross);
        Target(run, e, 28, 0);
        int32_t wrong = 0;
        double low = 1e9, high = -1e9;
        for (int32_t seed = 1; seed <= 200; ++seed) {
            Seed(c, seed);
            const double wait = std::nearbyint(60 * script::BuiltinReal(c, c, builtin::random_range, 0.5, 1.5));
            Seed(c, seed);
            Set(e, var::state, kGoTo);
            Set(e, var::dont_go_to_player, 0);
            Set(e, var::delta_alarm, 0, 6);
            RunState(e, kGoTo, 1, 1);
            const double got = Get(e, var::delta_alarm, 6);
            if (!(Get(e, var::state) == kRoam && Get(e, var::dont_go_to_player) == 1 && got == wait)) ++wrong;
            low = std::min(low, got);
            high = std::max(high, got);
        }
        run.harness.Report("wrong " + std::to_string(wrong) + " within 30-90 " +
                           (low >= 30 && high <= 90 ? "yes" : "no") + " spread " + (high - low >= 30 ? "yes" : "no"));
    };
    EXPECT_EQ(run.Run(6), "wrong 0 within 30-90 yes spread yes\n");
}

// Kind 14 drops a clod of dirt where it stands after each approach step
// that takes it more than its spacing from the last clod, straight or around
// walls, also on the step that gives up; none on arrival.
TEST(EnemyGoToPlayer, KindFourteenLaysDirtWhileItApproaches) {
    enemytest::EnemyRun run;
    struct DirtCase {
        const char* name;
        double lastDx, tdx;  // the last clod, the target, from the enemy
        double dontUseLos, goPath, choose;
    };
    static const DirtCase cases[] = {
        {"straight, far from the last clod", -9, 60, 0, 1, 1},
        {"straight, close to the last clod", -7, 60, 0, 1, 1},
        {"giving up on the path", -20, 60, 1, 0, 0},
        {"arrived", -20, 20, 0, 1, 1},
    };
    run.beforeStep = [&run](int32_t frame, CInstance* c) {
        const int32_t k = frame - 4;
        if (k < 0 || k >= int32_t(std::size(cases))) return;
        const DirtCase& dc = cases[k];
        Scene scene(c);
        CInstance* e = scene.Enemy(14);
        if (!e) return run.harness.Report("no enemy");
        Set(e, var::dirt_last_part_x, kEX + dc.lastDx);
        Set(e, var::dont_use_los, dc.dontUseLos);
        Set(e, var::go_path, dc.goPath);
        Set(e, var::choose_where_to_go, dc.choose);
        Target(run, e, dc.tdx, 0);
        const size_t before = gameharness::LiveInstances(kDirt).size();
        RunState(e, kGoTo, 1, 1);
        std::string clods;
        for (int32_t id : gameharness::LiveInstances(kDirt)) {
            CInstance* d = InstanceHash::Find(id);
            if (d) clods += " at " + F(Get(d, var::xstart) - kEX) + "," + F(Get(d, var::ystart) - kEY) + " depth " +
                            F(Get(d, var::depth) - Get(e, var::depth));
            scene.made.push_back(id);
        }
        run.harness.Report(std::string(dc.name) + ": " +
                           std::to_string(gameharness::LiveInstances(kDirt).size() - before) + clods +
                           " last " + F(Get(e, var::dirt_last_part_x) - kEX));
    };
    EXPECT_EQ(run.Run(9),
              "straight, far from the last clod: 1 at 2,0 depth 0 last 2\n"
              "straight, close to the last clod: 0 last -7\n"
              "giving up on the path: 1 at 0,0 depth 0 last 0\n"
              "arrived: 0 last -20\n");
}

// Through the enemy's own step: a walker closes in one step length a frame
// and attacks on the first step that finds it at its stop distance, at dtr 1
// and 2 alike.
TEST(EnemyGoToPlayer, AWalkerClosesInOverItsOwnSteps) {
    for (double dtr : {1.0, 2.0}) {
        enemytest::EnemyRun run(dtr);
        auto enemy = std::make_shared<double>(-1);
        auto arrived = std::make_shared<bool>(false);
        run.setUp = [&run, enemy](int32_t, CInstance* c) {
            SetGlobal(var::free_enemies, 1);
            Scene scene(c);
            CInstance* e = scene.Enemy(0);
            scene.made.clear();  // it stays
            if (!e) return;
            *enemy = e->id;
            Set(e, var::enemy_spd, 1);
            Set(e, var::enemy_stop_dist, 40);
            Set(e, var::enemy_max_dist, 300);
            Target(run, e, 100, 0);
        };
        run.beforeStep = [&run, enemy, arrived](int32_t frame, CInstance*) {
            CInstance* e = enemytest::Find(*enemy);
            if (!e || *arrived) return;
            if (frame == 13) run.harness.Report("frame 13 x " + F(Get(e, var::x) - kEX));
            if (Get(e, var::state) != kGoTo) {
                *arrived = true;
                run.harness.Report("frame " + std::to_string(frame) + " state " + F(Get(e, var::state)) + " x " +
                                   F(Get(e, var::x) - kEX));
            }
        };
        // Its steps run from frame 3 on: 60 / dtr of them cover the 60 units
        // to the stop distance, the next one arrives.
        const int32_t steps = int32_t(60 / dtr);
        EXPECT_EQ(run.Run(80), "frame 13 x " + F(10 * dtr) + "\nframe " + std::to_string(3 + steps + 1) +
                                   " state 619 x 60\n")
            << "dtr " << dtr;
    }
}

// ---------------------------------------------------------------------------
// Run-away.

struct RunCase {
    const char* name;
    double kind, runaway, dirSet, dir, freeEnemies, dtr;
    bool target;
    std::string expected;
};

// The runs that draw nothing: each on an enemy of its own, in its own frame.
TEST(EnemyRunaway, RunsAlongItsHeadingAndHandsOver) {
    enemytest::EnemyRun run;
    static const RunCase cases[] = {
        {"first run alone keeps its heading", 0, 1, 0, 123, 1, 1, false,
         RunExpect(kRunaway, 2, 123, 123, 1, 1, 1, false, 0, 0)},
        {"first run alone at dtr 2", 0, 1, 0, 123, 1, 2, false, RunExpect(kRunaway, 4, 123, 123, 1, 1, 1, false, 0, 0)},
        {"a preset heading stands, target or not", 0, 1, 1, 200, 1, 1, true,
         RunExpect(kRunaway, 2, 200, 200, 1, 1, 0, true, 0, 0)},
        {"kind 12 drops its target and attacks", 12, 1, 0, 30, 1, 1, true,
         RunExpect(kAttack, 0, 0, 30, 0, 0, 0, false, 0, 0)},
        {"kind 11 with its heading set attacks in place", 11, 1, 1, 30, 1, 1, true,
         RunExpect(kAttack, 0, 0, 30, 1, 1, 0, false, 0, 0)},
        {"over with enemies held: roams", 0, 0, 0, 45, 0, 1, true, RunExpect(kRoam, 0, 0, 45, 0, 0, 0, true, 1, 60)},
        {"over with its heading still set: roams after one more step", 0, 0, 1, 45, 0, 1, true,
         RunExpect(kRoam, 2, 45, 45, 1, 0, 0, true, 1, 60)},
    };
    auto marker = std::make_shared<double>(-1);
    run.beforeStep = [&run, marker](int32_t frame, CInstance* c) {
        const int32_t k = frame - 4;
        if (k < 0 || k >= int32_t(std::size(cases))) return;
        const RunCase& rc = cases[k];
        Scene scene(c);
        CInstance* e = scene.Enemy(rc.kind);
        if (!e) return run.harness.Report("no enemy");
        StartRun(e, rc.dir, rc.dirSet, rc.runaway);
        SetGlobal(var::free_enemies, rc.freeEnemies);
        if (rc.target) Target(run, e, 50, -30);
        const double m = scene.Make(kMarker, 0, 0);
        if (CInstance* mi = enemytest::Find(m)) Set(mi, var::new_x, 777);
        Set(e, var::target, m);
        RunState(e, kRunaway, rc.dtr, 1);
        CInstance* mi = enemytest::Find(m);
        run.harness.Report(std::string(rc.name) + ": " + RunOutcome(e) +
                           (mi && Get(mi, var::new_x) == 777 ? "" : " marker moved"));
    };
    std::string expected;
    for (const RunCase& rc : cases) expected += std::string(rc.name) + ": " + rc.expected + "\n";
    EXPECT_EQ(run.Run(4 + int32_t(std::size(cases)) + 1), expected);
}

// The draws of a run, predicted seed by seed: the after-run choice (69 in
// 100 chase while enemies are free), the heading at an unarmed enemy's
// target (31 in 100 stray by up to 40 degrees), an armed one's or a crowded
// one's random heading, and the new heading after a wall.
TEST(EnemyRunaway, DrawsItsChoicesAndHeadings) {
    enemytest::EnemyRun run;
    constexpr int32_t kSeeds = 1000;
    run.beforeStep = [&run](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        Scene scene(c);
        CInstance* e = scene.Enemy(0);
        if (!e) return run.harness.Report("no enemy");
        CInstance* p = Target(run, e, 50, -30);
        const double toTarget = std::atan2(30.0, 50.0) * 180 / std::acos(-1.0);
        const auto walkedAlong = [e](double dir, double step) {
            return std::fabs(Get(e, var::x) - kEX - step * std::cos(Rad(dir))) < 1e-3 &&
                   std::fabs(Get(e, var::y) - kEY + step * std::sin(Rad(dir))) < 1e-3;
        };
        // The choice after a run.
        SetGlobal(var::free_enemies, 1);
        int32_t wrong = 0, chased = 0;
        for (int32_t seed = 1; seed <= kSeeds; ++seed) {
            Seed(c, seed);
            const bool chase = Irandom(c, 99) >= 31;
            Seed(c, seed);
            StartRun(e, 45, 1, 0);
            RunState(e, kRunaway, 1, 1);
            const bool ok = chase ? Get(e, var::state) == kGoTo && Get(e, var::dir_set) == 0 && walkedAlong(45, 0) &&
                                        Get(e, var::dont_go_to_player) == 0
                                  : Get(e, var::state) == kRoam && Get(e, var::dir_set) == 1 &&
                                        walkedAlong(45, 2) && Get(e, var::dont_go_to_player) == 1 &&
                                        Get(e, var::delta_alarm, 6) == 60;
            wrong += ok ? 0 : 1;
            chased += chase ? 1 : 0;
        }
        run.harness.Report("after the run: wrong " + std::to_string(wrong) + " chased " + std::to_string(chased));
        SetGlobal(var::free_enemies, 0);
        wrong = 0;
        for (int32_t seed = 1; seed <= 100; ++seed) {
            Seed(c, seed);
            StartRun(e, 45, 0, 0);
            RunState(e, kRunaway, 1, 1);
            wrong += Get(e, var::state) == kRoam ? 0 : 1;
        }
        run.harness.Report("enemies held: not roaming " + std::to_string(wrong));
        SetGlobal(var::free_enemies, 1);
        // The heading at an unarmed enemy's target.
        wrong = 0;
        int32_t strayed = 0;
        for (int32_t seed = 1; seed <= kSeeds; ++seed) {
            Seed(c, seed);
            double dir = toTarget;
            if (Irandom(c, 99) < 31) {
                dir += script::BuiltinReal(c, c, builtin::irandom_range, -40, 40);
                ++strayed;
            }
            Seed(c, seed);
            StartRun(e, 0, 0);
            RunState(e, kRunaway, 1, 1);
            const bool ok = std::fabs(Get(e, var::dir) - dir) < 1e-6 && walkedAlong(dir, 2) &&
                            Get(e, var::dir_set) == 1 && Get(e, var::walking) == 1 &&
                            std::fabs(dir - toTarget) <= 40 + 1e-9;
            wrong += ok ? 0 : 1;
        }
        run.harness.Report("at the target: wrong " + std::to_string(wrong) + " strayed " + std::to_string(strayed));
        // A random heading: armed with a target, crowded without one, crowded
        // by a static enemy, and crowded and unarmed with a target (the
        // target's heading then wins, after the crowded draw).
        CInstance* otherEnemy = scene.Enemy(0, 0, 0);
        const double other = otherEnemy ? otherEnemy->id : -1;
        CInstance* crowd = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 0, 0, 0, kStaticEnemy);
        if (crowd) {
            Set(crowd, var::sprite_index, kWallSprite);
            scene.made.push_back(crowd->id);
        }
        struct HeadingCase {
            const char* name;
            double haveGun;
            bool target;
            int32_t crowdedBy;  // 0 nobody, 1 an enemy, 2 a static enemy
        };
        const HeadingCase headings[] = {
            {"armed with a target", 1, true, 0},
            {"crowded without a target", 0, false, 1},
            {"crowded by a static enemy", 0, false, 2},
            {"crowded, unarmed with a target", 0, true, 1},
        };
        for (const HeadingCase& h : headings) {
            wrong = 0;
            for (int32_t seed = 1; seed <= 50; ++seed) {
                Seed(c, seed);
                double dir = h.crowdedBy ? Irandom(c, 360) : 0;
                if (h.target) {
                    if (h.haveGun == 1) {
                        dir = Irandom(c, 360);
                    } else {
                        dir = toTarget;
                        if (Irandom(c, 99) < 31) dir += script::BuiltinReal(c, c, builtin::irandom_range, -40, 40);
                    }
                }
                const double next = Irandom(c, 1000000);
                Seed(c, seed);
                StartRun(e, 0, 0);
                Set(e, var::have_gun, h.haveGun);
                Set(e, var::enemy_dest, h.target ? double(p->id) : -1);
                if (CInstance* o = enemytest::Find(other)) {
                    Set(o, var::x, h.crowdedBy == 1 ? kEX + 3 : 0);
                    Set(o, var::y, h.crowdedBy == 1 ? kEY : 0);
                }
                if (crowd) {
                    Set(crowd, var::x, h.crowdedBy == 2 ? kEX - 3 : 0);
                    Set(crowd, var::y, h.crowdedBy == 2 ? kEY : 0);
                }
                RunState(e, kRunaway, 1, 1);
                const bool ok = std::fabs(Get(e, var::dir) - dir) < 1e-6 && walkedAlong(dir, 2) &&
                                Irandom(c, 1000000) == next;
                wrong += ok ? 0 : 1;
            }
            run.harness.Report(std::string(h.name) + ": wrong " + std::to_string(wrong));
        }
        Set(e, var::have_gun, 0);
        Set(e, var::enemy_dest, -1);
        if (CInstance* o = enemytest::Find(other)) Set(o, var::x, 0);
        if (crowd) Set(crowd, var::x, 0);
        // Walls: an axis that does not move keeps the other's step and takes
        // a new heading; a free run draws nothing.
        struct WallCase {
            const char* name;
            int walls;
            double dir;
            bool movesX, movesY;
        };
        const WallCase wallCases[] = {
            {"free", kNone, 315, true, true},
            {"wall on the right", kRight, 315, false, true},
            {"wall below", kBelow, 315, true, false},
            {"walled in", kRight | kBelow, 315, false, false},
        };
        for (const WallCase& wc : wallCases) {
            Scene walls(c);
            StartRun(e, wc.dir, 1);
            PlaceWalls(walls, e, wc.walls);
            wrong = 0;
            for (int32_t seed = 1; seed <= 20; ++seed) {
                Seed(c, seed);
                const double turn = (wc.movesX && wc.movesY) ? wc.dir : Irandom(c, 360);
                const double next = Irandom(c, 1000000);
                Seed(c, seed);
                StartRun(e, wc.dir, 1);
                RunState(e, kRunaway, 1, 1);
                const double mx = wc.movesX ? 2 * std::cos(Rad(wc.dir)) : 0;
                const double my = wc.movesY ? -2 * std::sin(Rad(wc.dir)) : 0;
                const bool ok = std::fabs(Get(e, var::x) - kEX - mx) < 1e-3 &&
                                std::fabs(Get(e, var::y) - kEY - my) < 1e-3 &&
                                std::fabs(Get(e, var::dir) - turn) < 1e-6 && Irandom(c, 1000000) == next;
                wrong += ok ? 0 : 1;
            }
            run.harness.Report(std::string(wc.name) + ": wrong " + std::to_string(wrong));
        }
    };
    const std::string report = run.Run(6);
    const auto count = [&report](const std::string& label) {
        const size_t at = report.find(label);
        return at == std::string::npos ? -1 : std::stoi(report.substr(at + label.size()));
    };
    EXPECT_EQ(count("after the run: wrong "), 0) << report;
    EXPECT_EQ(count("at the target: wrong "), 0) << report;
    // 69 and 31 in 100 of a thousand, three deviations either way.
    EXPECT_GE(count(" chased "), 645);
    EXPECT_LE(count(" chased "), 735);
    EXPECT_GE(count(" strayed "), 265);
    EXPECT_LE(count(" strayed "), 355);
    EXPECT_NE(report.find("enemies held: not roaming 0\n"), std::string::npos) << report;
    EXPECT_EQ(report.substr(report.find("armed with")),
              "armed with a target: wrong 0\n"
              "crowded without a target: wrong 0\n"
              "crowded by a static enemy: wrong 0\n"
              "crowded, unarmed with a target: wrong 0\n"
              "free: wrong 0\n"
              "wall on the right: wrong 0\n"
              "wall below: wrong 0\n"
              "walled in: wrong 0\n");
}

// Kind 11 choosing its own heading sends its marker to a random box row of
// the level generator (taken or not) and marks it taken, then attacks in
// place with no target; a level without box rows or without a generator
// leaves the marker where it is.
TEST(EnemyRunaway, KindElevenSendsItsMarkerToARandomBoxCell) {
    enemytest::EnemyRun run;
    struct Row {
        double column, row, taken;
    };
    static const Row rows[] = {{3, 4, 0}, {10, 2, 1}, {20, 12, 0}};
    // One run of kind 11 at `seed`: whether the outcome and the draws are
    // those predicted, `drawsRow` telling whether a box row is drawn.
    const auto check = [&run](CInstance* c, CInstance* e, double marker, CInstance* g, int32_t seed, bool drawsRow,
                              int32_t* chosen) {
        using script::Element;
        Seed(c, seed);
        // Its target's heading is drawn first (unarmed), then overridden.
        if (Irandom(c, 99) < 31) script::BuiltinReal(c, c, builtin::irandom_range, -40, 40);
        const double dir = Irandom(c, 360);
        const int32_t r = drawsRow ? int32_t(Irandom(c, 2)) : -1;
        const double next = Irandom(c, 1000000);
        Seed(c, seed);
        if (g)
            for (int32_t k = 0; k < 3; ++k) Set(g, var::array_box, rows[k].taken, Element(k, 2));
        CInstance* m = enemytest::Find(marker);
        if (!m) return false;
        Set(m, var::new_x, 777);
        Set(m, var::new_y, 777);
        StartRun(e, 0, 0);
        Target(run, e, 50, -30);
        RunState(e, kRunaway, 1, 1);
        bool ok = std::fabs(Get(e, var::dir) - dir) < 1e-6 && Get(e, var::state) == kAttack &&
                  Get(e, var::enemy_dest) == -1 && Get(e, var::x) == kEX && Get(e, var::y) == kEY &&
                  Irandom(c, 1000000) == next;
        if (r >= 0) {
            if (chosen) ++chosen[r];
            ok = ok && Get(m, var::new_x) == rows[r].column * 16 + 40 && Get(m, var::new_y) == rows[r].row * 16 + 40;
            for (int32_t k = 0; k < 3; ++k)
                ok = ok && Get(g, var::array_box, Element(k, 2)) == (k == r ? 1 : rows[k].taken);
        } else {
            ok = ok && Get(m, var::new_x) == 777 && Get(m, var::new_y) == 777;
        }
        return ok;
    };
    run.beforeStep = [&run, check](int32_t frame, CInstance* c) {
        if (frame == 4) {
            Scene scene(c);
            // A generator standing without its Create, taken away without its Destroy.
            CInstance* g = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 16, 16, 0, kLevelGenerator);
            if (!g) return run.harness.Report("no generator");
            for (int32_t k = 0; k < 3; ++k) {
                Set(g, var::array_box, rows[k].column, script::Element(k, 0));
                Set(g, var::array_box, rows[k].row, script::Element(k, 1));
            }
            CInstance* e = scene.Enemy(11);
            if (!e) return run.harness.Report("no enemy");
            const double marker = scene.Make(kMarker, 0, 0);
            Set(e, var::target, marker);
            SetGlobal(var::array_box_count, 2);
            int32_t wrong = 0, chosen[3] = {0, 0, 0};
            for (int32_t seed = 1; seed <= 60; ++seed) wrong += check(c, e, marker, g, seed, true, chosen) ? 0 : 1;
            run.harness.Report("box rows: wrong " + std::to_string(wrong) + " each row chosen " +
                               (chosen[0] && chosen[1] && chosen[2] ? "yes" : "no"));
            SetGlobal(var::array_box_count, -1);
            wrong = 0;
            for (int32_t seed = 1; seed <= 10; ++seed) wrong += check(c, e, marker, g, seed, false, nullptr) ? 0 : 1;
            run.harness.Report("no box rows: wrong " + std::to_string(wrong));
            Command_DestroyInstance(g, false);
        }
        if (frame == 5) {
            Scene scene(c);
            CInstance* e = scene.Enemy(11);
            if (!e) return run.harness.Report("no enemy");
            const double marker = scene.Make(kMarker, 0, 0);
            Set(e, var::target, marker);
            SetGlobal(var::array_box_count, 2);
            const double generators = script::BuiltinReal(c, c, builtin::instance_number, kLevelGenerator);
            int32_t wrong = 0;
            for (int32_t seed = 1; seed <= 10; ++seed)
                wrong += check(c, e, marker, nullptr, seed, false, nullptr) ? 0 : 1;
            run.harness.Report("no generator (" + F(generators) + "): wrong " + std::to_string(wrong));
        }
    };
    EXPECT_EQ(run.Run(6),
              "box rows: wrong 0 each row chosen yes\n"
              "no box rows: wrong 0\n"
              "no generator (0): wrong 0\n");
}

// Kind 14 lays its dirt on the run as on the chase.
TEST(EnemyRunaway, KindFourteenLaysDirtOnTheRun) {
    enemytest::EnemyRun run;
    run.beforeStep = [&run](int32_t frame, CInstance* c) {
        if (frame != 4 && frame != 5) return;
        Scene scene(c);
        CInstance* e = scene.Enemy(14);
        if (!e) return run.harness.Report("no enemy");
        StartRun(e, 0, 1);
        Set(e, var::dirt_last_part_x, kEX - (frame == 4 ? 9 : 7));
        const size_t before = gameharness::LiveInstances(kDirt).size();
        RunState(e, kRunaway, 1, 1);
        const std::vector<int32_t> clods = gameharness::LiveInstances(kDirt);
        for (int32_t id : clods) scene.made.push_back(id);
        run.harness.Report("last clod " + F(frame == 4 ? 9 : 7) + " behind: " +
                           std::to_string(clods.size() - before) + " new, last " +
                           F(Get(e, var::dirt_last_part_x) - kEX));
    };
    EXPECT_EQ(run.Run(6), "last clod 9 behind: 1 new, last 2\nlast clod 7 behind: 0 new, last -7\n");
}

// Through the enemy's own steps: an unarmed walker that reaches its stop
// distance runs at its target (within 40 degrees) one step length a frame
// for as long as its run lasts, at dtr 1 and 2.
TEST(EnemyRunaway, AnUnarmedWalkerRunsAtItsTargetAfterArriving) {
    for (double dtr : {1.0, 2.0}) {
        enemytest::EnemyRun run(dtr);
        auto enemy = std::make_shared<double>(-1);
        auto arrivedAt = std::make_shared<int32_t>(-1);
        auto from = std::make_shared<std::pair<double, double>>(0, 0);
        run.setUp = [&run, enemy, dtr](int32_t, CInstance* c) {
            Scene scene(c);
            CInstance* e = scene.Enemy(0);
            scene.made.clear();  // it stays
            if (!e) return;
            *enemy = e->id;
            Set(e, var::attack, 0);
            Set(e, var::enemy_spd, 1);
            Set(e, var::enemy_stop_dist, 40);
            Target(run, e, 40 + 6 * dtr, 0);
        };
        run.beforeStep = [&run, enemy, arrivedAt, from](int32_t frame, CInstance*) {
            CInstance* e = enemytest::Find(*enemy);
            if (!e) return;
            if (*arrivedAt < 0 && Get(e, var::state) == kRunaway) {
                *arrivedAt = frame;
                *from = {Get(e, var::x), Get(e, var::y)};
                run.harness.Report("arrived after " + std::to_string(frame - 3) + " steps, moved " +
                                   F(Get(e, var::x) - kEX) + ", runaway " + F(Get(e, var::runaway)));
            }
            if (*arrivedAt >= 0 && frame == *arrivedAt + 10) {
                const double dx = Get(e, var::x) - from->first, dy = Get(e, var::y) - from->second;
                const double heading = std::atan2(-dy, dx) * 180 / std::acos(-1.0);
                run.harness.Report("ten steps on: state " + F(Get(e, var::state)) + " went " +
                                   F(std::hypot(dx, dy)) + " within 40 degrees " +
                                   (std::fabs(heading) <= 40 + 1e-6 ? "yes" : "no") + " dir_set " +
                                   F(Get(e, var::dir_set)));
            }
        };
        EXPECT_EQ(run.Run(30), "arrived after 7 steps, moved " + F(6 * dtr) + ", runaway 1\nten steps on: state 618 went " +
                                   F(10 * dtr) + " within 40 degrees yes dir_set 1\n")
            << "dtr " << dtr;
    }
}

// ---------------------------------------------------------------------------
// Both states among the walls of a level the generator built.

// An enemy chasing the player across a built level, and one running about in
// it: six hundred steps each (the alarms that clear the sight and path flags
// stood in for by resetting them every 20 and 60 steps, a give-up by going
// back to the chase), never inside a wall and never more than one step
// length at a time. The run, straight but for the walls, has to turn.
TEST(EnemyChaseInALevel, StaysOutOfTheWallsOfABuiltLevel) {
    enemytest::EnemyRun run;
    run.beforeStep = [&run](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        if (!gentest::Build(c, gentest::Spec(11, 1, 0, 1))) return run.harness.Report("no level");
        Scene scene(c);
        CInstance* e = scene.Enemy(0);
        if (!e) return run.harness.Report("no enemy");
        Set(e, var::enemy_max_dist, 2000);
        // The free places of the level, as the enemy's mask meets them.
        std::vector<std::pair<double, double>> free;
        for (double y = 8; y < 270; y += 8)
            for (double x = 8; x < 480; x += 8)
                if (!script::Truth(
                        script::BuiltinReal(e, e, builtin::place_meeting, x, y, game::object::o_LevelObject)))
                    free.push_back({x, y});
        if (free.size() < 2) return run.harness.Report("no room");
        const double ax = free[free.size() / 3].first, ay = free[free.size() / 3].second;
        std::pair<double, double> far = free[0];
        for (const auto& f : free)
            if (std::hypot(f.first - ax, f.second - ay) > std::hypot(far.first - ax, far.second - ay)) far = f;
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        Set(p, var::state, kAlive);
        Set(p, var::x, far.first);
        Set(p, var::y, far.second);
        const auto walk = [&](double row, const char* name) {
            Set(e, var::x, ax);
            Set(e, var::y, ay);
            Set(e, var::enemy_dest, double(p->id));
            Set(e, var::state, row);
            Set(e, var::runaway, 1);
            Set(e, var::dir_set, 1);
            Set(e, var::dir, 0);
            int32_t inside = 0, turns = 0;
            double longest = 0, nearest = 1e9;
            const double start = std::hypot(far.first - ax, far.second - ay);
            for (int32_t k = 0; k < 600; ++k) {
                if (k % 20 == 0) Set(e, var::dont_use_los, 0);
                if (k % 60 == 0) Set(e, var::choose_where_to_go, 1);
                if (Get(e, var::state) != row) Set(e, var::state, row);
                const double x0 = Get(e, var::x), y0 = Get(e, var::y), dir0 = Get(e, var::dir);
                RunState(e, row, 1, 1);
                const double x = Get(e, var::x), y = Get(e, var::y);
                longest = std::max(longest, std::hypot(x - x0, y - y0));
                nearest = std::min(nearest, std::hypot(far.first - x, far.second - y));
                if (script::Truth(script::BuiltinReal(e, e, builtin::place_meeting, x, y, game::object::o_LevelObject)))
                    ++inside;
                if (row == kRunaway && Get(e, var::dir) != dir0) ++turns;
            }
            run.harness.Report(std::string(name) + ": inside " + std::to_string(inside) + ", steps within 2 " +
                               (longest <= 2 + 1e-3 ? "yes" : "no " + F(longest)) + ", moved " + (longest > 0 ? "yes" : "no") +
                               (row == kGoTo ? std::string(", got closer ") + (nearest < start ? "yes" : "no")
                                             : std::string(", turned ") + (turns > 0 ? "yes" : "no")));
        };
        walk(kGoTo, "chase");
        walk(kRunaway, "run");
    };
    EXPECT_EQ(run.Run(6),
              "chase: inside 0, steps within 2 yes, moved yes, got closer yes\n"
              "run: inside 0, steps within 2 yes, moved yes, turned yes\n");
}

}  // namespace enemies_chase
