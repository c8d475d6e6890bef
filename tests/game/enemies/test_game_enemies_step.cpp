// The enemy's step: the pause, the depth, the state script and the phases
// around it (status timers, presentation, crowding, knockback, contact with
// players), on enemies made by the creation protocol in a running level.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace enemies_step {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Eq;
using script::Get;
using script::GetGlobal;
using script::Gt;
using script::Set;
using script::SetGlobal;

// A state that names no script: the step then runs its phases without any
// state script, so a case sees the phases alone whatever the states do.
constexpr double kNoState = -1;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kDestruct = game::object::o_Destruct;
constexpr int32_t kFrogFeet = game::object::o_inv_frog_feet;
constexpr int32_t kPuffusBubble = game::object::o_puffus_bubble;
constexpr int32_t kPuffusPuddle = game::object::o_puffus_puddle;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr double kBlock16 = game::sprite::s_swamp_trap_plates_3;  // a 16 x 16 sprite centred on its origin, whole mask

// Rounds for a report line: 4 decimals are enough to tell the cases apart.
inline std::string R4(double v) { return Num(std::round(v * 10000) / 10000); }

// An argument of a recorded call, as the report shows it.
inline std::string ArgText(const ScriptValue* v) {
    if (!v) return "-";
    if (const char* t = v->GetStringText()) return std::string("\"") + t + "\"";
    return R4(ScriptValue_ToReal(*v));
}

// The text an enemy shows as its killer's name.
inline std::string ShowName(CInstance* enemy) {
    script::Value name;
    script::Read(enemy, var::show_name.slot, *name);
    const char* text = name->GetStringText();
    return text ? text : "";
}

// The instance of an id while it lives (not destroyed in this frame).
inline CInstance* Alive(double id) {
    CInstance* i = enemytest::Find(id);
    return i && (i->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0 ? i : nullptr;
}

// A new instance of an object, with a sprite for its mask when one is named.
inline CInstance* Place(CInstance* creator, int32_t object, double x, double y, double sprite = -1) {
    const double id = script::BuiltinReal(creator, creator, builtin::instance_create_depth, x, y, 0, object);
    CInstance* i = enemytest::Find(id);
    if (i && sprite >= 0) Set(i, var::sprite_index, sprite);
    return i;
}

// An enemy for a case: whatever its creation drew or armed is put back to a
// known setting (facing 0, standing, no alarm running, a hitbox of 12 x 12
// about its position, touching nobody by accident), in no state script.
inline CInstance* MakeQuiet(CInstance* creator, double kind, double x, double y) {
    CInstance* e = enemytest::Find(enemytest::Make(creator, kind, x, y));
    if (!e) return nullptr;
    for (int32_t k = 0; k < script::kDeltaAlarmCount; ++k) Set(e, var::delta_alarm, 0, k);
    struct Value {
        const VariableRefEntry* v;
        double value;
    };
    const Value values[] = {
        {&var::state, kNoState},
        {&var::dir, 0},
        {&var::walking, 0},
        {&var::image_index, 0},
        {&var::invincible, 0},
        {&var::can_take_damage, 1},
        {&var::x1_left, -6},
        {&var::x1_right, -6},
        {&var::x2_left, 6},
        {&var::x2_right, 6},
        {&var::y1, -6},
        {&var::y2, 6},
        {&var::touch_attack, 0},
        {&var::knockoff, 0},
        {&var::freeze_time, 0},
        {&var::ice_base, -4},
        {&var::die_frame_first, 0},
        {&var::enemy_lives, 3},
        {&var::mumble_bubble, -1},
        {&var::pl_ability_item, -1},
        {&var::enemy_dest, -1},
        {&var::visible, 1},
        {&var::hit_on_attack_timer, 0},
        {&var::damage_alarm_on, 0},
        {&var::slow_down_time, 0},
    };
    for (const Value& v : values) Set(e, *v.v, v.value);
    return e;
}

// A player of the level put at (x, y), alive, unprotected and moving, marked
// for no instant death.
inline CInstance* PutPlayer(CInstance* p, double x, double y) {
    if (!p) return nullptr;
    Set(p, var::x, x);
    Set(p, var::y, y);
    Set(p, var::player_lives, 1);
    Set(p, var::invincible, 0);
    Set(p, var::insta_death, 0);
    Set(p, var::state, game::row::PlayerMoveState);
    SetGlobal(var::artefact_death, 0, int32_t(Get(p, var::player_number)));
    SetGlobal(var::inv_needle, 0, int32_t(Get(p, var::player_number)));
    return p;
}

// A running level in which each enemy steps at its own frame-time factor,
// with a look at every enemy right before its step and right after it (at
// its End Step, before the delta-time alarms count down), and the calls of
// the combat rules and the sound scripts written into the report.
struct PhaseRun : enemytest::EnemyRun {
    std::map<int32_t, double> dtrOf;       // by enemy id; the others step at 1
    std::map<int32_t, std::string> names;  // the cases' enemies, by id
    std::function<void(int32_t frame, CInstance* enemy)> beforeEnemy;
    std::function<void(int32_t frame, CInstance* enemy)> afterEnemy;

    PhaseRun() {
        harness.WatchEvent(game::event::o_Enemy_Step_0, [this](CInstance* self, CInstance*) {
            if (!self) return;
            auto it = dtrOf.find(self->id);
            SetGlobal(var::dtr, it == dtrOf.end() ? 1.0 : it->second);
            if (beforeEnemy) beforeEnemy(Frame(), self);
        });
        harness.WatchEvent(game::event::o_Delta_Step_2, [this](CInstance* self, CInstance*) {
            if (self && self->objectIndex == enemytest::kEnemy && afterEnemy) afterEnemy(Frame(), self);
        });
    }
    int32_t Frame() const { return harness.FramesStarted() - 1; }
    // The case an instance is, or its id.
    std::string Name(const CInstance* i) const {
        if (!i) return "none";
        auto it = names.find(i->id);
        return it == names.end() ? std::to_string(i->id) : it->second;
    }
    CInstance* Add(const std::string& name, CInstance* enemy, double dtr = 1) {
        if (!enemy) {
            harness.Report("no enemy for " + name);
            return nullptr;
        }
        names[enemy->id] = name;
        dtrOf[enemy->id] = dtr;
        return enemy;
    }
    // Writes each call of the row into the report: its name, the case that
    // made it (self, or other inside a visit of the players) and its arguments.
    void WatchCalls(int32_t row, const std::string& label) {
        harness.WatchScript(row, [this, label](CInstance* self, CInstance* other, int argc, ScriptValue** args) {
            // A burst's blast ring hits its neighbours on its own account.
            constexpr int32_t kExplosionRing = game::object::o_explosion_ring;
            if (other && other->objectIndex == kExplosionRing) return;
            CInstance* by = self && self->objectIndex == enemytest::kEnemy ? self : other;
            std::string line = label + " by " + Name(by) + ":";
            for (int k = 0; k < argc; ++k) {
                const ScriptValue* a = args ? args[k] : nullptr;
                // Ids of the case's instances read as the case's name.
                const double v = a && !a->GetStringText() ? ScriptValue_ToReal(*a) : -1;
                CInstance* named = v >= 100000 ? InstanceHash::Find(int32_t(v)) : nullptr;
                if (by && k == 6 && a && a->GetStringText() && ShowName(by) == a->GetStringText())
                    line += " its-name";
                else if (by && k == 7 && Eq(v, Get(by, var::show_sprite)))
                    line += " its-sprite";
                else if (named && named->objectIndex == enemytest::kEnemy)
                    line += " " + Name(named);
                else if (named && named->objectIndex == game::object::o_Player)
                    line += " player" + Num(Get(named, var::player_number));
                else
                    line += " " + ArgText(a);
            }
            harness.Report(line);
        });
    }
};

// --- The spine ------------------------------------------------------------

// One enemy of kind 0 stands in the level; its step runs its state script
// once a frame and sorts it by its depth while it lives.
TEST(EnemyStep, RunsItsStateOnceAFrameAndSortsByDepth) {
    enemytest::EnemyRun run;
    auto enemy = std::make_shared<double>(-1);
    auto roams = std::make_shared<int>(0);
    run.harness.WatchScript(game::row::EnemyRoamState, [enemy, roams](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self && self->id == int32_t(*enemy)) ++*roams;
    });
    run.setUp = [enemy](int32_t, CInstance* c) {
        *enemy = enemytest::Make(c, 0, 120, 90);
        enemytest::HoldStill(enemytest::Find(*enemy));
    };
    run.beforeStep = [&run, enemy, roams](int32_t frame, CInstance*) {
        if (frame != 9) return;
        CInstance* e = enemytest::Find(*enemy);
        if (!e) return run.harness.Report("no enemy");
        run.harness.Report("roam runs " + std::to_string(*roams) + " state " + Num(script::Get(e, var::state)) +
                           " depth " + Num(script::Get(e, var::depth) - (script::Get(e, var::enemy_depth) - 90)));
    };
    // Made before frame 3 runs, it steps in frames 3 to 8.
    EXPECT_EQ(run.Run(10), "roam runs 6 state 616 depth 0\n");
}

// What the state script finds when it is called: the depth by the depth rule
// (sorted by position, or -1 once dying unless the kind keeps sorting, and -1
// for any rule other than 0 and 1) and lives clamped to 0.
TEST(EnemyStep, TheStateScriptFindsTheDepthRuleAndLivesAtLeastZero) {
    PhaseRun run;
    struct Case {
        const char* name;
        double rule, state, lives;
    };
    static const Case cases[] = {
        {"keeps-roaming", 1, game::row::EnemyRoamState, 2},  {"keeps-dying", 1, game::row::EnemyDieState, 0},
        {"sorts-roaming", 0, game::row::EnemyRoamState, -3}, {"sorts-dying", 0, game::row::EnemyDieState, -0.5},
        {"rule2-roaming", 2, game::row::EnemyRoamState, 1},  {"rule-1-roaming", -1, game::row::EnemyRoamState, 1},
        {"rule0.5-dying", 0.5, game::row::EnemyDieState, 0},
    };
    auto seen = std::make_shared<std::map<int32_t, int>>();
    const auto look = [&run, seen](CInstance* self, CInstance*, int, ScriptValue**) {
        if (!self || !run.names.count(self->id) || (*seen)[self->id]++) return;
        const double sorted = Get(self, var::enemy_depth) - Get(self, var::y);
        const double depth = Get(self, var::depth);
        run.harness.Report(run.Name(self) + ": depth " + (Eq(depth, sorted) ? "sorted" : Num(depth)) + ", lives " +
                           Num(Get(self, var::enemy_lives)));
    };
    run.harness.WatchScript(game::row::EnemyRoamState, look);
    run.harness.WatchScript(game::row::EnemyDieState, look);
    run.setUp = [&run](int32_t, CInstance* c) {
        double x = 40;
        for (const Case& k : cases) {
            CInstance* e = run.Add(k.name, MakeQuiet(c, 0, x, 100 + x / 4));
            x += 40;
            if (!e) continue;
            Set(e, var::depth_after_death, k.rule);
            Set(e, var::state, k.state);
            Set(e, var::enemy_lives, k.lives);
            Set(e, var::depth, 12345);
        }
    };
    EXPECT_EQ(run.Run(5),
              "keeps-roaming: depth sorted, lives 2\n"
              "keeps-dying: depth sorted, lives 0\n"
              "sorts-roaming: depth sorted, lives 0\n"
              "sorts-dying: depth -1, lives 0\n"
              "rule2-roaming: depth -1, lives 1\n"
              "rule-1-roaming: depth -1, lives 1\n"
              "rule0.5-dying: depth -1, lives 0\n");
}

// A paused frame only holds the enemy: no state script, no timer, no slide,
// no touch; its alarms and animation are saved and come back in the first
// unpaused step, before anything else runs. The cases stand in the attack
// state, whose script comes with a later issue: watching its call counts the
// state script's runs, and nothing it does moves the enemy.
TEST(EnemyStep, APausedFrameOnlyHoldsTheEnemy) {
    PhaseRun run;
    run.WatchCalls(game::row::HitPlayer, "HitPlayer");
    auto enemy = std::make_shared<int32_t>(-1);
    auto stateRuns = std::make_shared<int>(0);
    run.harness.WatchScript(
        game::row::EnemyAttackState, [&run, enemy, stateRuns](CInstance* self, CInstance*, int, ScriptValue**) {
            if (!self || self->id != *enemy) return;
            ++*stateRuns;
            // What the first unpaused step gives back is there before its state runs.
            run.harness.Report("  state runs with alarm 3 at " + Num(Get(self, var::delta_alarm, 3)) +
                               ", pause_started " + Num(Get(self, var::pause_started)));
        });
    run.setUp = [&run, enemy](int32_t, CInstance* c) {
        CInstance* e = run.Add("enemy", MakeQuiet(c, 0, 100, 100));
        if (!e) return;
        *enemy = e->id;
        Set(e, var::state, game::row::EnemyAttackState);
        Set(e, var::hit_on_attack_timer, 50);
        Set(e, var::delta_alarm, 40, 3);
        Set(e, var::knockoff, 1);
        Set(e, var::knockoff_fade, 0);
        Set(e, var::knockoff_dir, 0);
        PutPlayer(run.PlayerIn(0), 100, 100);
        if (CInstance* p = run.PlayerIn(0)) Set(p, var::insta_death, 1);
    };
    run.beforeStep = [&run, enemy, stateRuns](int32_t frame, CInstance*) {
        SetGlobal(var::paused, frame == 5 ? 1 : 0);
        CInstance* e = enemytest::Find(*enemy);
        if (frame < 4 || frame > 7 || !e) return;
        if (CInstance* p = PutPlayer(run.PlayerIn(0), Get(e, var::x), Get(e, var::y))) Set(p, var::insta_death, 1);
        run.harness.Report("frame " + std::to_string(frame) + ": state runs " + std::to_string(*stateRuns) +
                           ", timer " + Num(Get(e, var::hit_on_attack_timer)) + ", x " + Num(Get(e, var::x)) +
                           ", alarm 3 " + Num(Get(e, var::delta_alarm, 3)) + ", image speed " +
                           (Eq(Get(e, var::delta_image_speed), 0) ? "0" : "running"));
    };
    EXPECT_EQ(run.Run(8),
              "  state runs with alarm 3 at 40, pause_started 0\n"
              "HitPlayer by enemy: player0 999 2 0.1 0 enemy its-name its-sprite enemy\n"
              "frame 4: state runs 1, timer 49, x 99, alarm 3 39, image speed running\n"
              "  state runs with alarm 3 at 39, pause_started 0\n"
              "HitPlayer by enemy: player0 999 2 0.1 0 enemy its-name its-sprite enemy\n"
              "frame 5: state runs 2, timer 48, x 98, alarm 3 38, image speed running\n"
              "frame 6: state runs 2, timer 48, x 98, alarm 3 -1, image speed 0\n"
              "  state runs with alarm 3 at 38, pause_started 0\n"
              "HitPlayer by enemy: player0 999 2 0.1 0 enemy its-name its-sprite enemy\n"
              "frame 7: state runs 3, timer 47, x 97, alarm 3 37, image speed running\n"
              "  state runs with alarm 3 at 37, pause_started 0\n"
              "HitPlayer by enemy: player0 999 2 0.1 0 enemy its-name its-sprite enemy\n");
}

// Killed by its own state script (lives 0 after it ran), an enemy skips the
// living phases of that step (its timers stand) but still slides, touches and
// keeps its shadow; the enemy beside it, left alive, runs them all. The
// killing stands in the attack state's call (its script comes later).
TEST(EnemyStep, DeathInItsStateScriptSkipsTheLivingPhasesOnly) {
    PhaseRun run;
    run.level.players = 2;
    run.WatchCalls(game::row::HitPlayer, "HitPlayer");
    run.harness.WatchScript(game::row::EnemyAttackState, [&run](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self && run.Name(self) == "killed") Set(self, var::enemy_lives, 0);
    });
    run.setUp = [&run](int32_t, CInstance* c) {
        int32_t slot = 0;
        for (const char* name : {"killed", "living"}) {
            const double x = 100 + 60 * slot;
            CInstance* e = run.Add(name, MakeQuiet(c, 0, x, 100));
            if (!e) return;
            Set(e, var::state, game::row::EnemyAttackState);
            Set(e, var::hit_on_attack_timer, 10);
            Set(e, var::slow_down_time, 10);
            Set(e, var::damage_alarm_on, 1);
            Set(e, var::knockoff, 2);
            Set(e, var::knockoff_fade, 0.5);
            if (CInstance* p = PutPlayer(run.PlayerIn(slot), x, 100)) Set(p, var::insta_death, 1);
            ++slot;
        }
    };
    run.afterEnemy = [&run](int32_t frame, CInstance* e) {
        if (frame != 3) return;
        CInstance* shadow = enemytest::Find(Get(e, var::enemy_shadow));
        const bool under = shadow && Eq(Get(shadow, var::x), Get(e, var::x)) &&
                           Eq(Get(shadow, var::y), Get(e, var::y) + Get(e, var::shadow_y));
        run.harness.Report(run.Name(e) + ": lives " + Num(Get(e, var::enemy_lives)) + ", timer " +
                           Num(Get(e, var::hit_on_attack_timer)) + ", slow " + Num(Get(e, var::slow_down_time)) +
                           ", cooldown started " + Num(Get(e, var::damage_alarm_start)) + ", knockoff " +
                           Num(Get(e, var::knockoff)) + ", shadow " + (under ? "under it" : "elsewhere"));
    };
    EXPECT_EQ(run.Run(4),
              "HitPlayer by killed: player0 999 2 0.1 0 killed its-name its-sprite killed\n"
              "HitPlayer by living: player1 999 2 0.1 0 living its-name its-sprite living\n"
              "killed: lives 0, timer 10, slow 10, cooldown started 0, knockoff 1.5, shadow under it\n"
              "living: lives 3, timer 9, slow 9, cooldown started 1, knockoff 1.5, shadow under it\n");
}

// The step takes the frame-time factor once, at its start: every phase of
// that step scales by it, even when the global changes while the step runs.
TEST(EnemyStep, EveryPhaseScalesByTheFactorTakenAtTheStart) {
    PhaseRun run;
    run.harness.WatchScript(game::row::UnpauseGame, [](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self && self->objectIndex == enemytest::kEnemy) SetGlobal(var::dtr, 3);
    });
    run.setUp = [&run](int32_t, CInstance* c) {
        double x = 100;
        for (double kind : {0.0, 27.0}) {
            CInstance* e = run.Add("kind " + Num(kind), MakeQuiet(c, kind, x, 100), 2);
            x += 60;
            if (!e) continue;
            Set(e, var::hit_on_attack_timer, 10);
            Set(e, var::slow_down_time, 10);
            Set(e, var::damage_alarm_on, 1);
            Set(e, var::freeze_time, 100);
            Set(e, var::blingy_timer, 10);
            Set(e, var::knockoff, 1);
            Set(e, var::knockoff_fade, 0.25);
            Set(e, var::knockoff_dir, 180);
        }
    };
    auto startX = std::make_shared<std::map<int32_t, double>>();
    run.beforeEnemy = [startX](int32_t frame, CInstance* e) {
        if (frame == 3) (*startX)[e->id] = Get(e, var::x);
    };
    run.afterEnemy = [&run, startX](int32_t frame, CInstance* e) {
        if (frame != 3) return;
        run.harness.Report(run.Name(e) + ": timer " + Num(Get(e, var::hit_on_attack_timer)) + ", slow " +
                           Num(Get(e, var::slow_down_time)) + ", cooldown " + Num(Get(e, var::damage_alarm_timer)) +
                           ", freeze " + Num(Get(e, var::freeze_time)) + ", lifetime " +
                           Num(Get(e, var::blingy_timer)) + ", slid " + R4(Get(e, var::x) - (*startX)[e->id]) +
                           ", knockoff " + Num(Get(e, var::knockoff)));
    };
    // Kind 27's lifetime alone counts down; the other kind keeps its value.
    EXPECT_EQ(run.Run(4),
              "kind 0: timer 8, slow 8, cooldown 82, freeze 98, lifetime 10, slid 2, knockoff 0.5\n"
              "kind 27: timer 8, slow 8, cooldown 82, freeze 98, lifetime 8, slid 2, knockoff 0.5\n");
}

// --- Status timers and effects ----------------------------------------------

// A grid of places far enough apart that the cases' enemies never meet.
inline double GridX(size_t i) { return 20 + 32 * double(i % 14); }
inline double GridY(size_t i) { return 30 + 40 * double(i / 14); }

// The hit-on-attack timer, the slow-down, the damage cooldown and kind 27's
// lifetime after one step at a frame-time factor of 1 and of 2; the damage
// cooldown's whole length; the mud factor while a puddle lies under the
// enemy, beside it, or nowhere.
TEST(EnemyStatus, TimersFallByTheStepsFactor) {
    PhaseRun run;
    using Show = std::function<std::string(CInstance*, double shadowBefore)>;
    const Show attack = [](CInstance* e, double) { return Num(Get(e, var::hit_on_attack_timer)); };
    const Show slow = [](CInstance* e, double) {
        return Num(Get(e, var::slow_down_time)) + " x" + Num(Get(e, var::slow_down_mp));
    };
    const Show cooldown = [](CInstance* e, double) {
        return "on " + Num(Get(e, var::damage_alarm_on)) + " started " + Num(Get(e, var::damage_alarm_start)) +
               " left " + Num(Get(e, var::damage_alarm_timer));
    };
    const Show life = [](CInstance* e, double shadowBefore) {
        CInstance* shadow = enemytest::Find(Get(e, var::enemy_shadow));
        const double sprite = shadow ? Get(shadow, var::sprite_index) : -99;
        return Num(Get(e, var::blingy_timer)) + " lives " + Num(Get(e, var::enemy_lives)) + " state " +
               Num(Get(e, var::state)) + " shadow " + (Eq(sprite, shadowBefore) ? "kept" : Num(sprite));
    };
    struct Case {
        const char* name;
        double kind;
        std::vector<std::pair<const VariableRefEntry*, double>> values;
        Show show;
        const char* atOne;
        const char* atTwo;
    };
    const std::vector<Case> cases = {
        {"attack timer 10", 0, {{&var::hit_on_attack_timer, 10}}, attack, "9", "8"},
        {"attack timer 0.5", 0, {{&var::hit_on_attack_timer, 0.5}}, attack, "-0.5", "-1.5"},
        {"attack timer 0", 0, {{&var::hit_on_attack_timer, 0}}, attack, "0", "0"},
        {"slow 10", 0, {{&var::slow_down_time, 10}, {&var::slow_down_mp, 0.5}}, slow, "9 x0.5", "8 x0.5"},
        {"slow 1.5", 0, {{&var::slow_down_time, 1.5}, {&var::slow_down_mp, 0.5}}, slow, "0.5 x0.5", "0 x1"},
        {"slow 1", 0, {{&var::slow_down_time, 1}, {&var::slow_down_mp, 0.5}}, slow, "0 x1", "0 x1"},
        {"slow 0", 0, {{&var::slow_down_time, 0}, {&var::slow_down_mp, 0.5}}, slow, "0 x0.5", "0 x0.5"},
        {"cooldown asked",
         0,
         {{&var::damage_alarm_on, 1}, {&var::damage_alarm_start, 0}, {&var::damage_alarm_timer, 0}},
         cooldown,
         "on 1 started 1 left 83",
         "on 1 started 1 left 82"},
        {"cooldown asked again",
         0,
         {{&var::damage_alarm_on, 1}, {&var::damage_alarm_start, 1}, {&var::damage_alarm_timer, 50}},
         cooldown,
         "on 1 started 1 left 49",
         "on 1 started 1 left 48"},
        {"cooldown nearly out",
         0,
         {{&var::damage_alarm_on, 1}, {&var::damage_alarm_start, 1}, {&var::damage_alarm_timer, 0.5}},
         cooldown,
         "on 1 started 1 left -0.5",
         "on 1 started 1 left -1.5"},
        {"cooldown out",
         0,
         {{&var::damage_alarm_on, 1}, {&var::damage_alarm_start, 1}, {&var::damage_alarm_timer, 0}},
         cooldown,
         "on 0 started 0 left 0",
         "on 0 started 0 left 0"},
        {"kind 27 life 10",
         27,
         {{&var::blingy_timer, 10}},
         life,
         "9 lives 3 state -1 shadow kept",
         "8 lives 3 state -1 shadow kept"},
        {"kind 27 life 2",
         27,
         {{&var::blingy_timer, 2}},
         life,
         "1 lives 3 state -1 shadow kept",
         "0 lives 0 state 621 shadow 1881"},
        {"kind 27 life 1",
         27,
         {{&var::blingy_timer, 1}},
         life,
         "0 lives 0 state 621 shadow 1881",
         "0 lives 0 state 621 shadow 1881"},
        {"kind 0 life 1",
         0,
         {{&var::blingy_timer, 1}},
         life,
         "1 lives 3 state -1 shadow kept",
         "1 lives 3 state -1 shadow kept"},
    };
    auto shadowSprite = std::make_shared<std::map<int32_t, double>>();
    auto expected = std::make_shared<std::string>();
    auto at = std::make_shared<std::map<int32_t, const Case*>>();
    auto lengthOf = std::make_shared<std::map<int32_t, int32_t>>();  // cooldown enemies: steps run
    for (double dtr : {1.0, 2.0})
        for (const Case& k : cases)
            *expected += k.name + std::string(" at ") + Num(dtr) + ": " + (dtr == 1 ? k.atOne : k.atTwo) + "\n";
    run.setUp = [&run, &cases, shadowSprite, at, lengthOf](int32_t, CInstance* c) {
        size_t i = 0;
        for (double dtr : {1.0, 2.0})
            for (const Case& k : cases) {
                CInstance* e =
                    run.Add(k.name + std::string(" at ") + Num(dtr), MakeQuiet(c, k.kind, GridX(i), GridY(i)), dtr);
                ++i;
                if (!e) continue;
                for (const auto& v : k.values) Set(e, *v.first, v.second);
                (*at)[e->id] = &k;
                if (CInstance* sh = enemytest::Find(Get(e, var::enemy_shadow)))
                    (*shadowSprite)[e->id] = Get(sh, var::sprite_index);
            }
        for (double dtr : {1.0, 2.0}) {
            CInstance* e = run.Add("cooldown at " + Num(dtr), MakeQuiet(c, 0, GridX(i), GridY(i)), dtr);
            ++i;
            if (!e) continue;
            Set(e, var::damage_alarm_on, 1);
            (*lengthOf)[e->id] = 0;
        }
        // Mud under one enemy, none under the other.
        Place(c, game::object::o_mud_puddle, 300, 240);
        for (const char* name : {"in mud", "beside mud"}) {
            CInstance* e = run.Add(name, MakeQuiet(c, 0, name[0] == 'i' ? 300 : 380, 240));
            if (e) Set(e, var::mud_mp, 0.5);
        }
    };
    run.beforeStep = [](int32_t frame, CInstance*) {
        if (frame != 6) return;
        script::Value r;
        for (int32_t id : gameharness::LiveInstances(game::object::o_mud_puddle))
            if (CInstance* m = InstanceHash::Find(id)) script::Builtin(m, m, r, builtin::instance_destroy);
    };
    run.afterEnemy = [&run, shadowSprite, at, lengthOf](int32_t frame, CInstance* e) {
        const std::string name = run.Name(e);
        if (name == "in mud" || name == "beside mud") {
            if (frame == 3 || frame == 6)
                run.harness.Report(name + " frame " + std::to_string(frame) + ": x" + Num(Get(e, var::mud_mp)));
            return;
        }
        auto length = lengthOf->find(e->id);
        if (length != lengthOf->end()) {
            if (length->second < 0) return;
            ++length->second;
            if (Eq(Get(e, var::damage_alarm_on), 0)) {
                run.harness.Report(name + ": cooldown off in its step " + std::to_string(length->second));
                length->second = -1;
            }
            return;
        }
        auto k = at->find(e->id);
        if (frame != 3 || k == at->end()) return;
        run.harness.Report(name + ": " + k->second->show(e, (*shadowSprite)[e->id]));
    };
    const std::string report = run.Run(100);
    // The cooldown lasts round(1.4 s) = 84 frames: it ends in the first step
    // that starts with nothing left.
    EXPECT_EQ(report, *expected +
                          "in mud frame 3: x0.5\nbeside mud frame 3: x1\n"
                          "in mud frame 6: x1\nbeside mud frame 6: x1\n"
                          "cooldown at 2: cooldown off in its step 43\n"
                          "cooldown at 1: cooldown off in its step 85\n");
}

// A frozen enemy counts its freeze down and carries its ice block, whose
// frame melts from 0 to 6 over three seconds (below 0 for a longer freeze);
// the first step with no freeze left and the animation standing breaks the
// block into 4 to 6 puffs once, restarts the animation, and starts the thaw
// sound for at most two enemies of the frame.
TEST(EnemyStatus, FreezeCarriesTheIceAndTheThawBreaksItOnce) {
    PhaseRun run;
    run.WatchCalls(game::row::PlayNewSound, "PlayNewSound");
    struct Case {
        const char* name;
        double dtr, freeze, imageSpeed;
        bool block;
    };
    static const Case cases[] = {
        {"frozen 180", 1, 180, 0, true}, {"frozen 180", 2, 180, 0, true}, {"frozen 30", 1, 30, 0, true},
        {"frozen 30", 2, 30, 0, true},   {"frozen 20", 1, 20, 0, true},   {"frozen 20", 2, 20, 0, true},
        {"frozen 300", 1, 300, 0, true}, {"frozen 300", 2, 300, 0, true}, {"frozen bare", 1, 180, 0, false},
        {"thaws a", 1, 0, 0, true},      {"thaws b", 1, 0, 0, true},      {"thaws c", 1, 0, 0, true},
        {"thaw waits", 1, 0, 0.2, true}, {"thaws bare", 1, 0, 0, false},
    };
    auto blockOf = std::make_shared<std::map<int32_t, double>>();
    run.setUp = [&run, blockOf](int32_t, CInstance* c) {
        size_t i = 0;
        for (const Case& k : cases) {
            const double x = 30 + 60 * double(i % 7), y = 60 + 80 * double(i / 7);
            ++i;
            CInstance* e = run.Add(k.name + std::string(" at ") + Num(k.dtr), MakeQuiet(c, 0, x, y), k.dtr);
            if (!e) continue;
            Set(e, var::freeze_time, k.freeze);
            Set(e, var::delta_image_speed, k.imageSpeed);
            Set(e, var::ice_offest_y, -4);
            CInstance* b = k.block ? Place(c, game::object::o_ice_melting, 0, 0) : nullptr;
            (*blockOf)[e->id] = b ? b->id : -4;
            Set(e, var::ice_base, b ? b->id : -4);
        }
    };
    run.afterEnemy = [&run, blockOf](int32_t frame, CInstance* e) {
        if (frame != 3 && frame != 4) return;
        const std::string name = run.Name(e);
        std::string line = name + " frame " + std::to_string(frame) + ": freeze " + Num(Get(e, var::freeze_time));
        CInstance* block = Alive((*blockOf)[e->id]);
        const double base = Get(e, var::ice_base);
        line += ", ice_base " + std::string(Eq(base, -4)                  ? "-4"
                                            : Eq(base, (*blockOf)[e->id]) ? "its block"
                                                                          : Num(base));
        if (block && !Gt(Get(e, var::freeze_time), 0))
            line += ", block stays at " + Num(Get(block, var::x)) + " " + Num(Get(block, var::y));
        else if (block)
            line += ", block at " + Num(Get(block, var::x) - Get(e, var::x)) + " " +
                    Num(Get(block, var::y) - Get(e, var::y)) + " depth " +
                    Num(Get(block, var::depth) - Get(e, var::depth)) + " frame " + R4(Get(block, var::image_index));
        else
            line += ", no block";
        line += ", image speed " + Num(Get(e, var::delta_image_speed));
        // The puffs made this frame about the enemy: how many, and whether
        // each is one of the two ice puffs drifting away from the enemy.
        // Each is judged from where it was made (a puff drifts off as it
        // steps), its depth the one its place gives it.
        int32_t puffs = 0, good = 0;
        for (const gameharness::InstanceRecord& r : run.harness.created) {
            CInstance* p = r.object == kSmoke && r.frame == frame ? InstanceHash::Find(r.id) : nullptr;
            if (!p) continue;
            const double px = Get(p, var::xstart), py = Get(p, var::ystart);
            const double dx = px - Get(e, var::x), dy = py - Get(e, var::y);
            if (std::fabs(dx) > 10 || std::fabs(dy) > 10) continue;
            ++puffs;
            const double away =
                script::BuiltinReal(e, e, builtin::point_direction, Get(e, var::x), Get(e, var::y), px, py);
            const double sprite = Get(p, var::sprite_index), speed = Get(p, var::smoke_spd);
            if ((Eq(sprite, game::sprite::s_enemy_death_end_snow_smoke_a) ||
                 Eq(sprite, game::sprite::s_enemy_death_end_snow_smoke_b)) &&
                Eq(Get(p, var::smoke_dir), away) && speed >= 0.3 && speed <= 0.6 && Eq(Get(p, var::depth), -py - 8))
                ++good;
        }
        if (puffs > 0)
            line += ", " + std::string(puffs >= 4 && puffs <= 6 ? "4-6" : std::to_string(puffs)) + " puffs" +
                    (good == puffs ? "" : ", " + std::to_string(puffs - good) + " wrong");
        run.harness.Report(line);
    };
    EXPECT_EQ(
        run.Run(5),
        "PlayNewSound by thaws a at 1: 392 14 -1\n"
        "PlayNewSound by thaws b at 1: 392 14 -1\n"
        "frozen 180 at 1 frame 3: freeze 179, ice_base its block, block at 0 -4 depth -1 frame 0.0389, image speed 0\n"
        "frozen 180 at 2 frame 3: freeze 178, ice_base its block, block at 0 -4 depth -1 frame 0.0778, image speed 0\n"
        "frozen 30 at 1 frame 3: freeze 29, ice_base its block, block at 0 -4 depth -1 frame 5.8722, image speed 0\n"
        "frozen 30 at 2 frame 3: freeze 28, ice_base its block, block at 0 -4 depth -1 frame 5.9111, image speed 0\n"
        "frozen 20 at 1 frame 3: freeze 19, ice_base its block, block at 0 -4 depth -1 frame 6, image speed 0\n"
        "frozen 20 at 2 frame 3: freeze 18, ice_base its block, block at 0 -4 depth -1 frame 6, image speed 0\n"
        "frozen 300 at 1 frame 3: freeze 299, ice_base its block, block at 0 -4 depth -1 frame -4.6278, image speed 0\n"
        "frozen 300 at 2 frame 3: freeze 298, ice_base its block, block at 0 -4 depth -1 frame -4.5889, image speed 0\n"
        "frozen bare at 1 frame 3: freeze 179, ice_base -4, no block, image speed 0\n"
        "thaws a at 1 frame 3: freeze 0, ice_base -4, no block, image speed 0.15, 4-6 puffs\n"
        "thaws b at 1 frame 3: freeze 0, ice_base -4, no block, image speed 0.15, 4-6 puffs\n"
        "thaws c at 1 frame 3: freeze 0, ice_base -4, no block, image speed 0.15, 4-6 puffs\n"
        "thaw waits at 1 frame 3: freeze 0, ice_base its block, block stays at 0 0, image speed 0.2\n"
        "thaws bare at 1 frame 3: freeze 0, ice_base -4, no block, image speed 0.15\n"
        "frozen 180 at 1 frame 4: freeze 178, ice_base its block, block at 0 -4 depth -1 frame 0.0778, image speed 0\n"
        "frozen 180 at 2 frame 4: freeze 176, ice_base its block, block at 0 -4 depth -1 frame 0.1556, image speed 0\n"
        "frozen 30 at 1 frame 4: freeze 28, ice_base its block, block at 0 -4 depth -1 frame 5.9111, image speed 0\n"
        "frozen 30 at 2 frame 4: freeze 26, ice_base its block, block at 0 -4 depth -1 frame 5.9889, image speed 0\n"
        "frozen 20 at 1 frame 4: freeze 18, ice_base its block, block at 0 -4 depth -1 frame 6, image speed 0\n"
        "frozen 20 at 2 frame 4: freeze 16, ice_base its block, block at 0 -4 depth -1 frame 6, image speed 0\n"
        "frozen 300 at 1 frame 4: freeze 298, ice_base its block, block at 0 -4 depth -1 frame -4.5889, image speed 0\n"
        "frozen 300 at 2 frame 4: freeze 296, ice_base its block, block at 0 -4 depth -1 frame -4.5111, image speed 0\n"
        "frozen bare at 1 frame 4: freeze 178, ice_base -4, no block, image speed 0\n"
        "thaws a at 1 frame 4: freeze 0, ice_base -4, no block, image speed 0.15\n"
        "thaws b at 1 frame 4: freeze 0, ice_base -4, no block, image speed 0.15\n"
        "thaws c at 1 frame 4: freeze 0, ice_base -4, no block, image speed 0.15\n"
        "thaw waits at 1 frame 4: freeze 0, ice_base its block, block stays at 0 0, image speed 0.2\n"
        "thaws bare at 1 frame 4: freeze 0, ice_base -4, no block, image speed 0.15\n");
}

// --- Crowding and knockback -------------------------------------------------

// Enemies standing on another living enemy, a static enemy or a boss run
// away: for a second in an ordinary area, half a second in the rift (where a
// chaser keeps chasing), straight away from the hatch for 1 to 2 seconds
// while the level still holds its enemies near it (with no hatch the area's
// rule holds), straight away from a boss. A dead or invincible one, or one
// already busy, sends nobody away. One case a frame, each with its globals.
TEST(EnemyCrowding, AnEnemyOnAnotherRunsAway) {
    PhaseRun run;
    struct Member {
        double state, lives, invincible, dirSet;
    };
    const Member idle{kNoState, 3, 0, 0};
    struct Case {
        const char* name;
        int32_t frame;
        double x, y;
        std::vector<Member> members;
        int32_t object;  // an o_EnemyStatic or o_Boss the member stands on, or -1
        double objectLives, objectInvincible;
    };
    const double kGo = game::row::EnemyGoToPlayerState, kAttack = game::row::EnemyAttackState;
    const std::vector<Case> cases = {
        {"ordinary", 4, 40, 60, {idle, idle}, -1, 0, 0},
        {"dead partner", 4, 100, 60, {idle, {kNoState, 0, 0, 0}}, -1, 0, 0},
        {"invincible partner", 4, 160, 60, {idle, {kNoState, 3, 1, 0}}, -1, 0, 0},
        {"busy partner", 4, 220, 60, {idle, {kAttack, 3, 0, 0}}, -1, 0, 0},
        {"rift", 5, 40, 120, {idle, {kGo, 3, 0, 1}}, -1, 0, 0},
        {"held, no hatch", 6, 40, 180, {idle, idle}, -1, 0, 0},
        {"by the hatch", 7, 270, 160, {idle, idle}, -1, 0, 0},
        {"100 from the hatch", 7, 340, 200, {idle, idle}, -1, 0, 0},
        {"static", 8, 40, 100, {idle}, game::object::o_EnemyStatic, 1, 0},
        {"dead static", 8, 100, 100, {idle}, game::object::o_EnemyStatic, 0, 0},
        {"invincible static", 8, 160, 100, {idle}, game::object::o_EnemyStatic, 1, 1},
        {"boss", 8, 220, 100, {idle}, game::object::o_Boss, 5, 0},
        {"dead boss", 8, 280, 100, {idle}, game::object::o_Boss, 0, 0},
    };
    auto members = std::make_shared<std::map<int32_t, std::pair<const Case*, size_t>>>();
    run.setUp = [&run, &cases, members](int32_t, CInstance* c) {
        double park = 12;
        for (const Case& k : cases)
            for (size_t m = 0; m < k.members.size(); ++m) {
                const std::string name = k.name + std::string(k.members.size() > 1 ? (m ? " b" : " a") : "");
                CInstance* e = run.Add(name, MakeQuiet(c, 0, park, 250));
                park += 22;
                if (!e) continue;
                // Parked out of every state script until its frame: a chaser
                // left chasing meanwhile would give up for want of a target
                // and roam off.
                Set(e, var::state, kNoState);
                Set(e, var::enemy_lives, k.members[m].lives);
                Set(e, var::invincible, k.members[m].invincible);
                Set(e, var::dir_set, k.members[m].dirSet);
                Set(e, var::dir, 33);
                (*members)[e->id] = {&k, m};
            }
    };
    run.beforeStep = [&run, &cases, members](int32_t frame, CInstance* c) {
        if (frame < 4 || frame > 8) return;
        SetGlobal(var::world_number, frame == 5 ? 5 : 0);
        SetGlobal(var::free_enemies, frame == 6 || frame == 7 ? 0 : 1);
        if (frame == 7) Place(c, game::object::o_hatch, 240, 200);
        for (const Case& k : cases) {
            if (k.frame != frame) continue;
            if (k.object >= 0)
                if (CInstance* o = Place(c, k.object, k.x, k.y, kBlock16)) {
                    Set(o, k.object == game::object::o_Boss ? var::boss_lives : var::enemy_lives, k.objectLives);
                    Set(o, var::invincible, k.objectInvincible);
                }
            for (const auto& [id, at] : *members) {
                CInstance* e = at.first == &k ? enemytest::Find(id) : nullptr;
                if (!e) continue;
                const double offset = k.object >= 0 ? 5 : 4 * double(at.second);
                Set(e, var::x, k.x + offset);
                Set(e, var::y, k.y + offset / 2);
                const Member& member = k.members[at.second];
                Set(e, var::state, member.state);
                // A chaser chases a player standing 60 straight above it (in
                // its reach, beyond its stopping distance), so its own state
                // keeps it chasing and turns it up to face the player.
                if (Eq(member.state, game::row::EnemyGoToPlayerState))
                    if (CInstance* p = PutPlayer(run.PlayerIn(0), k.x + offset, k.y + offset / 2 - 60))
                        Set(e, var::enemy_dest, double(p->id));
            }
        }
    };
    run.afterEnemy = [&run, members](int32_t frame, CInstance* e) {
        auto at = members->find(e->id);
        if (at == members->end() || at->second.first->frame != frame) return;
        const double alarm = Get(e, var::delta_alarm, 5);
        const bool held = std::string(at->second.first->name) == "by the hatch";
        const std::string alarmText =
            held && alarm >= 60 && alarm <= 120 && alarm == std::floor(alarm) ? "whole 60-120" : Num(alarm);
        run.harness.Report(run.Name(e) + ": state " + Num(Get(e, var::state)) + ", alarm 5 " + alarmText +
                           ", runaway " + Num(Get(e, var::runaway)) + ", dir " + R4(Get(e, var::dir)) + ", dir_set " +
                           Num(Get(e, var::dir_set)));
    };
    EXPECT_EQ(run.Run(9),
              "ordinary a: state 618, alarm 5 60, runaway 1, dir 33, dir_set 0\n"
              "ordinary b: state 618, alarm 5 60, runaway 1, dir 33, dir_set 0\n"
              "dead partner a: state -1, alarm 5 0, runaway 0, dir 33, dir_set 0\n"
              "dead partner b: state -1, alarm 5 0, runaway 0, dir 33, dir_set 0\n"
              "invincible partner a: state -1, alarm 5 0, runaway 0, dir 33, dir_set 0\n"
              "invincible partner b: state 618, alarm 5 60, runaway 1, dir 33, dir_set 0\n"
              "busy partner a: state 618, alarm 5 60, runaway 1, dir 33, dir_set 0\n"
              "busy partner b: state 619, alarm 5 0, runaway 0, dir 33, dir_set 0\n"
              "rift a: state 618, alarm 5 30, runaway 1, dir 33, dir_set 0\n"
              "rift b: state 617, alarm 5 0, runaway 0, dir 90, dir_set 0\n"
              "held, no hatch a: state 618, alarm 5 60, runaway 1, dir 33, dir_set 0\n"
              "held, no hatch b: state 618, alarm 5 60, runaway 1, dir 33, dir_set 0\n"
              "by the hatch a: state 618, alarm 5 whole 60-120, runaway 1, dir 53.1301, dir_set 1\n"
              "by the hatch b: state 618, alarm 5 whole 60-120, runaway 1, dir 48.1798, dir_set 1\n"
              "100 from the hatch a: state 618, alarm 5 60, runaway 1, dir 33, dir_set 0\n"
              "100 from the hatch b: state 618, alarm 5 60, runaway 1, dir 33, dir_set 0\n"
              "static: state 618, alarm 5 60, runaway 1, dir 33, dir_set 0\n"
              "dead static: state -1, alarm 5 0, runaway 0, dir 33, dir_set 0\n"
              "invincible static: state -1, alarm 5 0, runaway 0, dir 33, dir_set 0\n"
              "boss: state 618, alarm 5 60, runaway 1, dir 333.4349, dir_set 1\n"
              "dead boss: state -1, alarm 5 0, runaway 0, dir 33, dir_set 0\n");
}

// Knocked back, an enemy slides against the blow by its speed times the
// step's factor, and the speed fades: a wall at the destination keeps it
// where it is and turns the blow to a whole direction from 0 to 360; a
// breakable there is broken (told the blow's direction) and no longer stops
// it; kinds 23 and 25 do not slide while they attack; a dying enemy slides.
TEST(EnemyCrowding, KnockbackSlidesBreaksAndTurnsAtWalls) {
    PhaseRun run;
    struct Case {
        const char* name;
        double kind, dtr, knockoff, blow, state, lives;
        bool wall, breakable;
    };
    const double kAttack = game::row::EnemyAttackState, kDie = game::row::EnemyDieState;
    static const Case cases[] = {
        {"open floor", 0, 1, 3, 0, kNoState, 3, false, false},
        {"open floor", 0, 2, 3, 0, kNoState, 3, false, false},
        {"blow from below right", 0, 1, 2, 135, kNoState, 3, false, false},
        {"into a wall", 0, 1, 10, 0, kNoState, 3, true, false},
        {"through a breakable", 0, 1, 10, 0, kNoState, 3, false, true},
        {"breakable in a wall", 0, 1, 10, 0, kNoState, 3, true, true},
        {"kind 23 attacking", 23, 1, 3, 0, kAttack, 3, false, false},
        {"kind 25 attacking", 25, 1, 3, 0, kAttack, 3, false, false},
        {"kind 23 standing", 23, 1, 3, 0, kNoState, 3, false, false},
        {"dying", 0, 1, 3, 0, kDie, 0, false, false},
        {"fading out", 0, 1, 0.3, 0, kNoState, 3, false, false},
        {"at rest", 0, 1, 0, 0, kNoState, 3, false, false},
    };
    auto start = std::make_shared<std::map<int32_t, std::pair<double, double>>>();
    auto breakableOf = std::make_shared<std::map<int32_t, int32_t>>();
    run.setUp = [&run, start, breakableOf](int32_t, CInstance* c) {
        size_t i = 0;
        for (const Case& k : cases) {
            const double x = 60 + 70 * double(i % 6), y = 60 + 90 * double(i / 6);
            ++i;
            CInstance* e = run.Add(k.name + std::string(" at ") + Num(k.dtr), MakeQuiet(c, k.kind, x, y), k.dtr);
            if (!e) continue;
            (*start)[e->id] = {x, y};
            Set(e, var::knockoff, k.knockoff);
            Set(e, var::knockoff_dir, k.blow);
            Set(e, var::knockoff_fade, 0.5);
            Set(e, var::state, k.state);
            Set(e, var::enemy_lives, k.lives);
            // Clear of the enemy where it stands, in its way once it slides 10 to the left.
            if (k.wall) Place(c, kLevelObject, x - 20, y, kBlock16);
            if (k.breakable)
                if (CInstance* b = Place(c, kDestruct, x - 20, y, kBlock16)) (*breakableOf)[e->id] = b->id;
        }
    };
    run.afterEnemy = [&run, start, breakableOf](int32_t frame, CInstance* e) {
        if (frame != 3) return;
        const auto [x0, y0] = (*start)[e->id];
        std::string line = run.Name(e) + ": slid " + R4(Get(e, var::x) - x0) + " " + R4(Get(e, var::y) - y0) +
                           ", knockoff " + R4(Get(e, var::knockoff));
        const double blow = Get(e, var::knockoff_dir);
        line += ", blow " + (std::string(run.Name(e)).find("wall") != std::string::npos && blow >= 0 && blow <= 360 &&
                                     blow == std::floor(blow)
                                 ? std::string("turned whole 0-360")
                                 : R4(blow));
        auto b = breakableOf->find(e->id);
        if (b != breakableOf->end()) {
            CInstance* i = enemytest::Find(b->second);
            line += std::string(", breakable ") + (Alive(b->second) ? "stands" : "broken") +
                    (i ? " told " + R4(Get(i, var::destruct_dir)) : "");
        }
        run.harness.Report(line);
    };
    EXPECT_EQ(run.Run(4),
              "open floor at 1: slid -3 0, knockoff 2.5, blow 0\n"
              "open floor at 2: slid -6 0, knockoff 2, blow 0\n"
              "blow from below right at 1: slid 1.4142 1.4142, knockoff 1.5, blow 135\n"
              "into a wall at 1: slid 0 0, knockoff 9.5, blow turned whole 0-360\n"
              "through a breakable at 1: slid -10 0, knockoff 9.5, blow 0, breakable broken told 0\n"
              "breakable in a wall at 1: slid 0 0, knockoff 9.5, blow turned whole 0-360, breakable broken told 0\n"
              "kind 23 attacking at 1: slid 0 0, knockoff 0, blow 0\n"
              "kind 25 attacking at 1: slid 0 0, knockoff 0, blow 0\n"
              "kind 23 standing at 1: slid -3 0, knockoff 2.5, blow 0\n"
              "dying at 1: slid -3 0, knockoff 2.5, blow 0\n"
              "fading out at 1: slid -0.3 0, knockoff 0, blow 0\n"
              "at rest at 1: slid 0 0, knockoff 0, blow 0\n");
}

// --- Contact with players ---------------------------------------------------

// Puts a player on an enemy: level with it, its bounding box less the top 8
// pixels starting `gap` pixels below the enemy's position (the hitbox
// reaches 6 below it).
inline void PutOn(CInstance* p, CInstance* e, double gap) {
    PutPlayer(p, Get(e, var::x), Get(e, var::y));
    const double top = Get(p, var::bbox_top) + 8;
    Set(p, var::y, Get(p, var::y) + (Get(e, var::y) + gap - top));
}

// What a contact case sets on its enemy and its players.
struct Contact {
    const char* name;
    double kind, state, lives;
    double invincible = 0, touchAttack = 0, freeEnemies = 0;
    double sprite = -1, visible = 1, dieType = 0, cooling = 0;
    // Per player taking part (slot 0, then 1): instant death, death artefact,
    // needle, invincible, lives, state, gap below the enemy.
    struct Player {
        double insta = 0, artefact = 0, needle = 0, invincible = 0, lives = 1;
        double state = game::row::PlayerMoveState, gap = 0;
    };
    std::vector<Player> players = {Player{}};
    double lifetime = 1000;  // kind 27's blingy_timer
};

// A run in which each contact case has its own frame: its enemy, parked
// apart from the others until then, meets the case's players in that frame.
struct ContactRun : PhaseRun {
    std::vector<Contact> cases;
    std::map<int32_t, size_t> caseOf;        // enemy id -> case
    std::map<int32_t, double> spriteBefore;  // enemy id -> its sprite as its case's step starts
    explicit ContactRun(std::vector<Contact> table) : cases(std::move(table)) {
        level.players = 2;
        WatchCalls(game::row::HitPlayer, "HitPlayer");
        WatchCalls(game::row::HitEnemy, "HitEnemy");
        setUp = [this](int32_t, CInstance* c) {
            for (size_t i = 0; i < cases.size(); ++i) {
                CInstance* e = Add(cases[i].name, MakeQuiet(c, cases[i].kind, GridX(i), GridY(i)));
                if (e) caseOf[e->id] = i;
            }
        };
        beforeStep = [this](int32_t, CInstance*) { Park(); };
        harness.WatchEvent(game::event::o_MainController_Step_0, [this](CInstance*, CInstance*) {
            shake = GetGlobal(var::ss_amp);
            shakeFade = GetGlobal(var::ss_f);
        });
        beforeEnemy = [this](int32_t frame, CInstance* e) {
            auto at = caseOf.find(e->id);
            if (at == caseOf.end() || FrameOf(at->second) != frame) return;
            const Contact& k = cases[at->second];
            Set(e, var::state, k.state);
            Set(e, var::enemy_lives, k.lives);
            Set(e, var::invincible, k.invincible);
            Set(e, var::touch_attack, k.touchAttack);
            Set(e, var::visible, k.visible);
            Set(e, var::die_type, k.dieType);
            Set(e, var::damage_alarm_on, k.cooling);
            Set(e, var::damage_alarm_start, k.cooling);
            Set(e, var::damage_alarm_timer, k.cooling * 50);
            if (k.sprite >= 0) Set(e, var::sprite_index, k.sprite);
            spriteBefore[e->id] = Get(e, var::sprite_index);
            Set(e, var::blingy_timer, k.lifetime);
            Set(e, var::enemy_touch_damage, 2);
            Set(e, var::enemy_knockoff, 4);
            Set(e, var::enemy_knockoff_fade, 0.25);
            SetGlobal(var::free_enemies, k.freeEnemies);
            SetGlobal(var::ss_amp, 0);
            SetGlobal(var::ss_f, 0);
            for (int32_t slot = 0; slot < 2; ++slot) {
                CInstance* p = PlayerIn(slot);
                if (!p || size_t(slot) >= k.players.size()) continue;
                const Contact::Player& q = k.players[size_t(slot)];
                PutOn(p, e, q.gap);
                Set(p, var::insta_death, q.insta);
                Set(p, var::invincible, q.invincible);
                Set(p, var::player_lives, q.lives);
                Set(p, var::state, q.state);
                Set(p, var::puffus_dead, -1);
                SetGlobal(var::artefact_death, q.artefact, slot);
                SetGlobal(var::inv_needle, q.needle, slot);
            }
            // A needle's hit is checked by its call: the damage rule leaves
            // the enemy's life and state as the case set them.
            for (const Contact::Player& q : k.players)
                if (q.needle > 0) Set(e, var::can_take_damage, 0);
        };
    }
    // The shake as the enemies' steps leave it, before the controller's own
    // step fades it.
    double shake = 0, shakeFade = 0;
    void Park() {
        for (int32_t slot = 0; slot < 2; ++slot)
            if (CInstance* p = PutPlayer(PlayerIn(slot), 470, slot ? 10 : 260)) Set(p, var::puffus_dead, -1);
    }
    static int32_t FrameOf(size_t i) { return 4 + int32_t(i); }
    int32_t Frames() const { return FrameOf(cases.size()) + 1; }
};

// Who is hurt by a touch: players marked for instant death (or holding the
// death artefact) by any living enemy that shows itself, everyone moving by
// the touch attack once the level has let its enemies go (half the push for
// kinds 5 and 11; kind 7 is spent by it; kind 27 not once its time ran out
// in that step), and the enemy by a needle carrier; never through
// protection, and never by the top 8 pixels of the player.
TEST(EnemyContact, TouchGatesByKindReleaseAndProtection) {
    using P = Contact::Player;
    const double kDie = game::row::EnemyDieState, kHit = game::row::EnemyHitState;
    const double kAbility = game::row::PlayerAbilityState, kPlayerHit = 291;
    std::vector<Contact> table = {
        {"marked player", 0, kNoState, 3, 0, 0, 0, -1, 1, 0, 0, {P{1}}},
        {"death artefact", 0, kNoState, 3, 0, 0, 0, -1, 1, 0, 0, {P{0, 1}}},
        {"unmarked player", 0, kNoState, 3},
        {"invincible enemy", 0, kNoState, 3, 1, 0, 0, -1, 1, 0, 0, {P{1}}},
        {"invincible player", 0, kNoState, 3, 0, 0, 0, -1, 1, 0, 0, {P{1, 0, 0, 1}}},
        {"player without lives", 0, kNoState, 3, 0, 0, 0, -1, 1, 0, 0, {P{1, 0, 0, 0, 0}}},
        {"kind 5 dying on 1690", 5, kDie, 0, 0, 0, 0, game::sprite::s_enemy_contact_dying_ring, 1, 0, 0, {P{1}}},
        {"kind 5 dying on 1685", 5, kDie, 0, 0, 0, 0, game::sprite::s_homing_rammer_dead, 1, 0, 0, {P{1}}},
        {"kind 0 dying", 0, kDie, 0, 0, 0, 0, -1, 1, 0, 0, {P{1}}},
        {"kind 8 shown", 8, kNoState, 3, 0, 0, 0, game::sprite::s_fan_spitter_idle, 1, 0, 0, {P{1}}},
        {"kind 8 hidden", 8, kNoState, 3, 0, 0, 0, game::sprite::s_fan_spitter_idle, 0, 0, 0, {P{1}}},
        {"kind 8 on 1716", 8, kNoState, 3, 0, 0, 0, game::sprite::s_surface_and_fan_surfacing, 1, 0, 0, {P{1}}},
        {"kind 8 on 1717", 8, kNoState, 3, 0, 0, 0, game::sprite::s_surface_and_fan_burrowing, 1, 0, 0, {P{1}}},
        {"top 8 only", 0, kNoState, 3, 0, 0, 0, -1, 1, 0, 0, {P{1, 0, 0, 0, 1, 289, 7}}},
        {"touch", 1, kNoState, 3, 0, 1, 1},
        {"touch, held enemies", 1, kNoState, 3, 0, 1, 0},
        {"no touch attack", 1, kNoState, 3, 0, 0, 1},
        {"touch, reeling", 1, kHit, 3, 0, 1, 1},
        {"touch, dying", 1, kDie, 0, 0, 1, 1},
        {"touch, invincible", 1, kNoState, 3, 1, 1, 1},
        {"touch, player hit", 1, kNoState, 3, 0, 1, 1, -1, 1, 0, 0, {P{0, 0, 0, 0, 1, kPlayerHit}}},
        {"touch, player's ability", 1, kNoState, 3, 0, 1, 1, -1, 1, 0, 0, {P{0, 0, 0, 0, 1, kAbility}}},
        {"touch, player invincible", 1, kNoState, 3, 0, 1, 1, -1, 1, 0, 0, {P{0, 0, 0, 1}}},
        {"touch, top 8 only", 1, kNoState, 3, 0, 1, 1, -1, 1, 0, 0, {P{0, 0, 0, 0, 1, 289, 7}}},
        {"touch, kind 5", 5, kNoState, 3, 0, 1, 1},
        {"touch, kind 11", 11, kNoState, 3, 0, 1, 1},
        {"touch, kind 7", 7, kNoState, 3, 0, 1, 1, -1, 1, 0, 0, {P{}, P{}}},
        {"touch, kind 27 living", 27, kNoState, 3, 0, 1, 1},
        {"touch, kind 27 at its end", 27, kNoState, 3, 0, 1, 1, -1, 1, 0, 0, {P{}}, 1},
        {"needle", 0, kNoState, 3, 0, 0, 0, -1, 1, 0, 0, {P{0, 0, 3}}},
        {"needle, cooling down", 0, kNoState, 3, 0, 0, 0, -1, 1, 0, 1, {P{0, 0, 3}}},
        {"needle, invincible", 0, kNoState, 3, 1, 0, 0, -1, 1, 0, 0, {P{0, 0, 3}}},
        {"needle, dying", 0, kDie, 0, 0, 0, 0, -1, 1, 0, 0, {P{0, 0, 3}}},
        {"two needles", 0, kNoState, 3, 0, 0, 0, -1, 1, 0, 0, {P{0, 0, 3}, P{0, 0, 2}}},
    };
    ContactRun run(table);
    run.afterEnemy = [&run](int32_t frame, CInstance* e) {
        auto at = run.caseOf.find(e->id);
        if (at == run.caseOf.end() || ContactRun::FrameOf(at->second) != frame) return;
        std::string line =
            run.Name(e) + ": lives " + Num(Get(e, var::enemy_lives)) + " state " + Num(Get(e, var::state));
        if (!Eq(run.shake, 0)) line += ", shake " + Num(run.shake) + " " + Num(run.shakeFade);
        run.harness.Report(line);
    };
    EXPECT_EQ(run.Run(run.Frames()),
              "HitPlayer by marked player: player0 999 2 0.1 0 marked player its-name its-sprite marked player\n"
              "marked player: lives 3 state -1, shake 3 0.2\n"
              "HitPlayer by death artefact: player0 999 2 0.1 0 death artefact its-name its-sprite death artefact\n"
              "death artefact: lives 3 state -1, shake 3 0.2\n"
              "unmarked player: lives 3 state -1\n"
              "invincible enemy: lives 3 state -1\n"
              "invincible player: lives 3 state -1\n"
              "player without lives: lives 3 state -1\n"
              "HitPlayer by kind 5 dying on 1690: player0 999 2 0.1 0 kind 5 dying on 1690 its-name its-sprite kind 5 "
              "dying on 1690\n"
              "kind 5 dying on 1690: lives 0 state 621, shake 3 0.2\n"
              "kind 5 dying on 1685: lives 0 state 621\n"
              "kind 0 dying: lives 0 state 621\n"
              "HitPlayer by kind 8 shown: player0 999 2 0.1 0 kind 8 shown its-name its-sprite kind 8 shown\n"
              "kind 8 shown: lives 3 state -1, shake 3 0.2\n"
              "kind 8 hidden: lives 3 state -1\n"
              "kind 8 on 1716: lives 3 state -1\n"
              "kind 8 on 1717: lives 3 state -1\n"
              "top 8 only: lives 3 state -1\n"
              "HitPlayer by touch: player0 2 4 0.25 0 touch its-name its-sprite touch\n"
              "touch: lives 3 state -1, shake 3 0.2\n"
              "touch, held enemies: lives 3 state -1\n"
              "no touch attack: lives 3 state -1\n"
              "touch, reeling: lives 3 state 620\n"
              "touch, dying: lives 0 state 621\n"
              "touch, invincible: lives 3 state -1\n"
              "touch, player hit: lives 3 state -1\n"
              "HitPlayer by touch, player's ability: player0 2 4 0.25 0 touch, player's ability its-name its-sprite "
              "touch, player's ability\n"
              "touch, player's ability: lives 3 state -1, shake 3 0.2\n"
              "touch, player invincible: lives 3 state -1\n"
              "touch, top 8 only: lives 3 state -1\n"
              "HitPlayer by touch, kind 5: player0 2 2 0.25 0 touch, kind 5 its-name its-sprite touch, kind 5\n"
              "touch, kind 5: lives 3 state -1, shake 3 0.2\n"
              "HitPlayer by touch, kind 11: player0 2 2 0.25 0 touch, kind 11 its-name its-sprite touch, kind 11\n"
              "touch, kind 11: lives 3 state -1, shake 3 0.2\n"
              "HitPlayer by touch, kind 7: player1 2 4 0.25 0 touch, kind 7 its-name its-sprite touch, kind 7\n"
              "HitPlayer by touch, kind 7: player0 2 4 0.25 0 touch, kind 7 its-name its-sprite touch, kind 7\n"
              "touch, kind 7: lives 0 state 621, shake 3 0.2\n"
              "HitPlayer by touch, kind 27 living: player0 2 4 0.25 0 touch, kind 27 living its-name its-sprite "
              "touch, kind 27 living\n"
              "touch, kind 27 living: lives 3 state -1, shake 3 0.2\n"
              "touch, kind 27 at its end: lives 0 state 621\n"
              "HitEnemy by needle: needle 3 0 0.1 0 1 player0\n"
              "needle: lives 3 state -1\n"
              "needle, cooling down: lives 3 state -1\n"
              "needle, invincible: lives 3 state -1\n"
              "needle, dying: lives 0 state 621\n"
              "HitEnemy by two needles: two needles 2 0 0.1 0 1 player1\n"
              "HitEnemy by two needles: two needles 3 0 0.1 0 1 player0\n"
              "two needles: lives 3 state -1\n");
}

// A kind 10 corpse that a moving player steps on bursts once: it shows its
// burst frame, hurts every player on it who is not protected (noting whether
// the corpse had no lives left), and leaves smoke, puddles and bubbles for
// each of them, with a shake and a splash.
TEST(EnemyContact, AKind10CorpseBurstsUnderPlayersOnce) {
    using P = Contact::Player;
    const double kDie = game::row::EnemyDieState;
    std::vector<Contact> table = {
        {"corpse", 10, kDie, 0},
        {"burst corpse", 10, kDie, 0, 0, 0, 0, -1, 1, 1},
        {"corpse, player hit", 10, kDie, 0, 0, 0, 0, -1, 1, 0, 0, {P{0, 0, 0, 0, 1, 291}}},
        {"corpse, player invincible", 10, kDie, 0, 0, 0, 0, -1, 1, 0, 0, {P{0, 0, 0, 1}}},
        {"corpse, two players", 10, kDie, 0, 0, 0, 0, -1, 1, 0, 0, {P{}, P{}}},
        {"corpse with lives", 10, kDie, 1},
        {"kind 0 corpse", 0, kDie, 0},
        {"living kind 10", 10, kNoState, 3},
    };
    ContactRun run(table);
    run.harness.WatchScript(game::row::PlaySound, [&run](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (argc < 4 || !self || self->objectIndex != enemytest::kEnemy) return;
        const double sound = ScriptValue_ToReal(*args[0]);
        run.harness.Report("PlaySound by " + run.Name(self) + ": " +
                           (Eq(sound, game::sound::snd_enemy_contact_burst_debris_1) ||
                                    Eq(sound, game::sound::snd_enemy_contact_burst_debris_2)
                                ? std::string("splash")
                                : Num(sound)) +
                           " " + ArgText(args[1]) + " " + ArgText(args[2]) + " " + ArgText(args[3]));
    });
    run.afterEnemy = [&run](int32_t frame, CInstance* e) {
        auto at = run.caseOf.find(e->id);
        if (at == run.caseOf.end() || ContactRun::FrameOf(at->second) != frame) return;
        const double sprite = Get(e, var::sprite_index);
        std::string line = run.Name(e) + ": die_type " + Num(Get(e, var::die_type)) + ", sprite ";
        if (Eq(sprite, run.spriteBefore[e->id]))
            line += "unchanged";
        else
            line += Num(sprite) + " frame " + Num(Get(e, var::image_index)) + " speed " +
                    Num(Get(e, var::delta_image_speed));
        for (int32_t slot = 0; slot < 2; ++slot)
            if (CInstance* p = run.PlayerIn(slot)) line += ", puffus_dead " + Num(Get(p, var::puffus_dead));
        // The debris of this frame about the corpse, each piece where and as
        // the burst leaves it; a puff, which drifts off as it steps, where it
        // was made, with the depth its place gives it.
        int32_t smoke = 0, puddles = 0, bubbles = 0, wrong = 0;
        const double x = Get(e, var::x), y = Get(e, var::y);
        for (const gameharness::InstanceRecord& r : run.harness.created) {
            CInstance* d = r.frame == frame ? InstanceHash::Find(r.id) : nullptr;
            if (!d) continue;
            const bool puff = r.object == kSmoke;
            const double dx = std::fabs(Get(d, puff ? var::xstart : var::x) - x);
            const double dy = std::fabs(Get(d, puff ? var::ystart : var::y) - y);
            if (dx > 10 || dy > 10) continue;
            const double depth = Get(d, var::depth);
            if (puff) {
                ++smoke;
                const double speed = Get(d, var::smoke_spd);
                wrong += !(dx == 0 && dy == 0 && Eq(depth, -y - 8) && speed >= 0.2 && speed <= 0.7);
            } else if (r.object == kPuffusPuddle) {
                ++puddles;
                const double sprite = Get(d, var::sprite_index);
                wrong += !(Eq(depth, 1) && sprite >= game::sprite::s_enemy_contact_burst_debris_1 &&
                    sprite <= game::sprite::s_enemy_contact_burst_debris_3 && Eq(Get(d, var::delta_image_speed), 0));
            } else if (r.object == kPuffusBubble) {
                ++bubbles;
                // Made within a pixel of the corpse; the bubble then jitters itself.
                const double madeDx = std::fabs(Get(d, var::xstart) - x), madeDy = std::fabs(Get(d, var::ystart) - y);
                wrong += !(madeDx <= 1 && madeDy <= 1 && Eq(depth, 0));
            }
        }
        std::string debris = "none";
        for (int32_t n = 1; n <= 2; ++n)
            if (smoke >= 4 * n && smoke <= 6 * n && puddles >= 2 * n && puddles <= 3 * n && bubbles >= 3 * n &&
                bubbles <= 5 * n)
                debris = n == 1 ? "one burst's" : "two bursts'";
        if (debris == "none" && smoke + puddles + bubbles > 0)
            debris = std::to_string(smoke) + " " + std::to_string(puddles) + " " + std::to_string(bubbles);
        line += ", debris " + debris + (wrong ? " (" + std::to_string(wrong) + " misplaced)" : "");
        if (!Eq(run.shake, 0)) line += ", shake " + Num(run.shake) + " " + Num(run.shakeFade);
        run.harness.Report(line);
    };
    const std::string shown = ", sprite 1774 frame 1 speed 0";
    EXPECT_EQ(run.Run(run.Frames()),
              "HitPlayer by corpse: player0 2 2 0.1 0 corpse its-name its-sprite corpse\n"
              "PlaySound by corpse: splash 12 0 -1\n"
              "corpse: die_type 1" +
                  shown +
                  ", puffus_dead 1, puffus_dead -1, debris one burst's, shake 3 0.1\n"
                  "burst corpse: die_type 1, sprite unchanged, puffus_dead -1, puffus_dead -1, debris none\n"
                  "corpse, player hit: die_type 0, sprite unchanged, puffus_dead -1, puffus_dead -1, debris none\n"
                  "PlaySound by corpse, player invincible: splash 12 0 -1\n"
                  "corpse, player invincible: die_type 1" +
                  shown +
                  ", puffus_dead -1, puffus_dead -1, debris one burst's, shake 3 0.1\n"
                  "HitPlayer by corpse, two players: player1 2 2 0.1 0 corpse, two players its-name its-sprite corpse, "
                  "two players\n"
                  "PlaySound by corpse, two players: splash 12 0 -1\n"
                  "HitPlayer by corpse, two players: player0 2 2 0.1 0 corpse, two players its-name its-sprite corpse, "
                  "two players\n"
                  "PlaySound by corpse, two players: splash 12 0 -1\n"
                  "corpse, two players: die_type 1" +
                  shown +
                  ", puffus_dead 1, puffus_dead 1, debris two bursts', shake 3 0.1\n"
                  "HitPlayer by corpse with lives: player0 2 2 0.1 0 corpse with lives its-name its-sprite corpse with "
                  "lives\n"
                  "PlaySound by corpse with lives: splash 12 0 -1\n"
                  "corpse with lives: die_type 1" +
                  shown +
                  ", puffus_dead 0, puffus_dead -1, debris one burst's, shake 3 0.1\n"
                  "kind 0 corpse: die_type 0, sprite unchanged, puffus_dead -1, puffus_dead -1, debris none\n"
                  "living kind 10: die_type 0, sprite unchanged, puffus_dead -1, puffus_dead -1, debris none\n");
}

// After a touch attack that leaves it alive, a kind 0 or 5 enemy mumbles one
// of its three sounds about 60 times in 100; other kinds never do, nor does
// a kind 7 that spent itself on the touch.
TEST(EnemyContact, Kinds0And5MumbleAfterSomeTouches) {
    PhaseRun run;
    run.level.players = 4;
    constexpr int32_t kTouches = 60;
    static const double kinds[] = {0, 5, 1, 7};
    auto mumbles = std::make_shared<std::map<int32_t, int32_t>>();
    auto strangers = std::make_shared<int32_t>(0);  // sounds none of the kind's three
    run.harness.WatchScript(
        game::row::PlayNewSound, [mumbles, strangers](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (!self || self->objectIndex != enemytest::kEnemy || argc < 3) return;
            const double sound = ScriptValue_ToReal(*args[0]);
            bool known = false;
            for (int32_t k = 0; k < 3; ++k) known = known || Eq(sound, Get(self, var::sound_mumble, k));
            if (known && Eq(ScriptValue_ToReal(*args[1]), 12) && Eq(ScriptValue_ToReal(*args[2]), -1))
                ++(*mumbles)[self->id];
            else
                ++*strangers;
        });
    run.setUp = [&run](int32_t, CInstance* c) {
        for (int32_t slot = 0; slot < 4; ++slot) {
            CInstance* e = run.Add("kind " + Num(kinds[slot]), MakeQuiet(c, kinds[slot], 60 + 110 * slot, 120));
            if (!e) continue;
            Set(e, var::touch_attack, 1);
        }
    };
    run.beforeStep = [&run](int32_t frame, CInstance*) {
        SetGlobal(var::free_enemies, 1);
        for (int32_t slot = 0; slot < 4; ++slot)
            if (frame >= 4 && frame < 4 + kTouches)
                PutPlayer(run.PlayerIn(slot), 60 + 110 * slot, 120);
            else
                PutPlayer(run.PlayerIn(slot), 60 + 110 * slot, 250);
    };
    run.afterEnemy = [&run, mumbles, strangers](int32_t frame, CInstance* e) {
        if (frame != 4 + kTouches) return;
        const int32_t n = (*mumbles)[e->id];
        // 60 in 100 of 60 touches: 36 on average, below 20 or above 52 about
        // once in ten thousand runs.
        const std::string many = n == 0 ? "never" : n >= 20 && n <= 52 ? "about 60 in 100" : std::to_string(n);
        run.harness.Report(run.Name(e) + ": mumbles " + many + ", lives " + Num(Get(e, var::enemy_lives)) +
                           (*strangers ? ", other sounds " + std::to_string(*strangers) : ""));
    };
    EXPECT_EQ(run.Run(4 + kTouches + 1),
              "kind 0: mumbles about 60 in 100, lives 3\n"
              "kind 5: mumbles about 60 in 100, lives 3\n"
              "kind 1: mumbles never, lives 3\n"
              "kind 7: mumbles never, lives 0\n");
}

// --- Presentation and companions ---------------------------------------------

constexpr int32_t kMumbleBubble = game::object::o_enemy_mumble_bubble;

// The body faces its direction (kept as the remainder of 360 with the sign of
// the turn) with the hitbox sides of that facing, kind 12's shadow mirrored
// against it; the animation follows the state (but for kind 12); the speech
// bubble and a carried item keep above the enemy, the bubble going when the
// enemy attacks if its kind says so or when told; the shadow keeps under a
// living or dying enemy but stays behind kind 11 while it attacks.
TEST(EnemyPresentation, FacingAnimationAndCompanionsFollowTheEnemy) {
    PhaseRun run;
    const double kRoam = game::row::EnemyRoamState, kGo = game::row::EnemyGoToPlayerState;
    const double kAway = game::row::EnemyRunawayState, kAttack = game::row::EnemyAttackState;
    const double kDie = game::row::EnemyDieState;
    enum Extra { kNothing, kShadowScale, kBubble, kItem };
    struct Case {
        const char* name;
        double kind, state, dir, walking, gotoWalk, lives;
        Extra extra;
        double extraValue;  // kind 12's shadow scale; the bubble's kind flag (2: told to go)
    };
    static const Case cases[] = {
        {"dir -30", 0, kNoState, -30, 0, 0, 3, kNothing, 0},
        {"dir 0", 0, kNoState, 0, 0, 0, 3, kNothing, 0},
        {"dir 90", 0, kNoState, 90, 0, 0, 3, kNothing, 0},
        {"dir 269.9", 0, kNoState, 269.9, 0, 0, 3, kNothing, 0},
        {"dir 270", 0, kNoState, 270, 0, 0, 3, kNothing, 0},
        {"dir 450", 0, kNoState, 450, 0, 0, 3, kNothing, 0},
        {"dir -90", 0, kNoState, -90, 0, 0, 3, kNothing, 0},
        {"dir -200", 0, kNoState, -200, 0, 0, 3, kNothing, 0},
        {"kind 12 left, shadow 1", 12, kNoState, 180, 0, 0, 3, kShadowScale, 1},
        {"kind 12 left, shadow -2", 12, kNoState, 180, 0, 0, 3, kShadowScale, -2},
        {"kind 12 right, shadow -1", 12, kNoState, 0, 0, 0, 3, kShadowScale, -1},
        {"kind 12 right, shadow 1", 12, kNoState, 0, 0, 0, 3, kShadowScale, 1},
        {"roaming, walking", 0, kRoam, 0, 1, 0, 3, kNothing, 0},
        {"roaming, standing", 0, kRoam, 0, 0, 0, 3, kNothing, 0},
        {"chasing on foot", 0, kGo, 0, 0, 1, 3, kNothing, 0},
        {"chasing otherwise", 0, kGo, 0, 0, 0, 3, kNothing, 0},
        {"running away", 0, kAway, 0, 0, 0, 3, kNothing, 0},
        {"no state", 0, kNoState, 0, 1, 1, 3, kNothing, 0},
        {"kind 12 running away", 12, kAway, 0, 0, 0, 3, kNothing, 0},
        {"bubble", 0, kNoState, 0, 0, 0, 3, kBubble, 0},
        {"bubble, attacking", 0, kAttack, 0, 0, 0, 3, kBubble, 0},
        {"bubble, kind drops it, attacking", 0, kAttack, 0, 0, 0, 3, kBubble, 1},
        {"bubble, kind drops it, roaming", 0, kNoState, 0, 0, 0, 3, kBubble, 1},
        {"bubble, told to go", 0, kNoState, 0, 0, 0, 3, kBubble, 2},
        {"carried item", 0, kNoState, 0, 0, 0, 3, kItem, 0},
        {"dying", 0, kDie, 0, 0, 0, 0, kNothing, 0},
        {"kind 11 attacking", 11, kAttack, 0, 0, 0, 3, kNothing, 0},
        {"kind 12 roaming, walking", 12, kRoam, 0, 1, 0, 3, kNothing, 0},
    };
    auto caseOf = std::make_shared<std::map<int32_t, const Case*>>();
    auto companion = std::make_shared<std::map<int32_t, int32_t>>();
    run.setUp = [&run, caseOf, companion](int32_t, CInstance* c) {
        size_t i = 0;
        std::vector<CInstance*> chasers;
        for (const Case& k : cases) {
            CInstance* e = run.Add(k.name, MakeQuiet(c, k.kind, GridX(i), GridY(i)));
            ++i;
            if (!e) continue;
            (*caseOf)[e->id] = &k;
            Set(e, var::state, k.state);
            Set(e, var::dir, k.dir);
            Set(e, var::walking, k.walking);
            Set(e, var::enemy_gotoplayer_walk, k.gotoWalk);
            Set(e, var::enemy_lives, k.lives);
            Set(e, var::have_gun, 0);
            Set(e, var::x1_left, -5);
            Set(e, var::x2_left, 7);
            Set(e, var::x1_right, -7);
            Set(e, var::x2_right, 5);
            Set(e, var::x1, 0);
            Set(e, var::x2, 0);
            Set(e, var::mumble_dist, 14);
            Set(e, var::enemy_img_roam_spd, 0.31);
            Set(e, var::enemy_img_idle_spd, 0.32);
            Set(e, var::enemy_img_walk_spd, 0.33);
            Set(e, var::delta_image_speed, 0.77);
            Set(e, var::sprite_index, Get(e, var::hit));
            Set(e, var::image_xscale, 5);
            // The state scripts run before the look follows the state: each
            // is set up to stay in its state through this step. A roamer
            // keeps the walking it was given (no new choice, no look for a
            // player); a runner runs on along its heading; a chaser goes for
            // a player in reach, straight (in sight, no wall about).
            if (Eq(k.state, game::row::EnemyRoamState)) {
                Set(e, var::roam_set, 0);
                Set(e, var::check_player, 0);
            } else if (Eq(k.state, game::row::EnemyRunawayState)) {
                Set(e, var::runaway, 1);
                Set(e, var::dir_set, 1);
            } else if (Eq(k.state, game::row::EnemyGoToPlayerState)) {
                Set(e, var::use_path, 1);
                Set(e, var::dont_use_los, 0);
                chasers.push_back(e);
            } else if (Eq(k.state, game::row::EnemyAttackState)) {
                // An attacker holds in its wind-up: set up, not yet taking off.
                Set(e, var::attack_wait, 0);
                Set(e, var::switch_attack_frame, 0);
            }
            if (CInstance* shadow = enemytest::Find(Get(e, var::enemy_shadow))) {
                Set(shadow, var::x, 0);
                Set(shadow, var::y, 0);
                if (k.extra == kShadowScale) Set(shadow, var::image_xscale, k.extraValue);
            }
            if (k.extra == kBubble)
                if (CInstance* b = Place(c, kMumbleBubble, 0, 0)) {
                    (*companion)[e->id] = b->id;
                    Set(e, var::mumble_bubble, b->id);
                    Set(e, var::destroy_mumble_on_attack, Eq(k.extraValue, 1) ? 1 : 0);
                    Set(b, var::destroy, Eq(k.extraValue, 2) ? 1 : 0);
                }
            // A puff stands in for the item; without drift it only turns,
            // so where it is shows where the enemy put it.
            if (k.extra == kItem)
                if (CInstance* item = Place(c, kSmoke, 0, 0)) {
                    Set(item, var::smoke_spd, 0);
                    (*companion)[e->id] = item->id;
                    Set(e, var::pl_ability_item, item->id);
                }
        }
        // One player 60 below the chasers' midpoint: beyond their stopping
        // distance, well within their reach, away from every other case.
        double mid = 0;
        for (CInstance* e : chasers) mid += Get(e, var::x) / double(chasers.size());
        CInstance* target =
            chasers.empty() ? nullptr : PutPlayer(run.PlayerIn(0), mid, Get(chasers.front(), var::y) + 60);
        if (!target && !chasers.empty()) run.harness.Report("no player for the chasers");
        for (CInstance* e : chasers)
            if (target) Set(e, var::enemy_dest, double(target->id));
    };
    run.afterEnemy = [&run, caseOf, companion](int32_t frame, CInstance* e) {
        auto at = caseOf->find(e->id);
        if (frame != 3 || at == caseOf->end()) return;
        const Case& k = *at->second;
        std::vector<std::string> parts;
        const double x = Get(e, var::x), y = Get(e, var::y), depth = Get(e, var::depth);
        const bool facing = std::string(k.name).rfind("dir ", 0) == 0;
        if (facing)
            parts.push_back("dir " + R4(Get(e, var::dir)) + ", xscale " + Num(Get(e, var::image_xscale)) + ", hitbox " +
                            Num(Get(e, var::x1)) + " " + Num(Get(e, var::x2)));
        CInstance* shadow = enemytest::Find(Get(e, var::enemy_shadow));
        if (k.extra == kShadowScale)
            parts.push_back("xscale " + Num(Get(e, var::image_xscale)) + ", shadow xscale " +
                            (shadow ? Num(Get(shadow, var::image_xscale)) : "none"));
        if (!facing && k.extra != kShadowScale && k.extra != kItem && !(k.extra == kBubble && k.state == kNoState)) {
            const double sprite = Get(e, var::sprite_index), speed = Get(e, var::delta_image_speed);
            const std::string shown = Eq(sprite, Get(e, var::walk))   ? "walk"
                                      : Eq(sprite, Get(e, var::idle)) ? "idle"
                                      : Eq(sprite, Get(e, var::hit))  ? "unchanged"
                                                                      : Num(sprite);
            const std::string pace = Eq(speed, 0.31)   ? "roam"
                                     : Eq(speed, 0.32) ? "idle"
                                     : Eq(speed, 0.33) ? "walk"
                                     : Eq(speed, 0.77) ? "unchanged"
                                                       : Num(speed);
            parts.push_back("sprite " + shown + ", speed " + pace + ", walking " + Num(Get(e, var::walking)));
        }
        if (k.extra == kBubble || k.extra == kItem) {
            const double held = Get(e, k.extra == kBubble ? var::mumble_bubble : var::pl_ability_item);
            CInstance* c = Alive((*companion)[e->id]);
            const std::string what = k.extra == kBubble ? "bubble " : "item ";
            if (!c)
                parts.push_back(what + "gone, id " + Num(held));
            else
                parts.push_back(what + "at " + Num(Get(c, var::x) - x) + " " + Num(Get(c, var::y) - y) + " depth " +
                                Num(Get(c, var::depth) - depth) + (Eq(held, c->id) ? ", held" : ", id " + Num(held)));
        }
        if (k.extra == kNothing && (k.lives == 0 || k.kind == 11))
            parts.push_back("shadow " + std::string(shadow && Eq(Get(shadow, var::x), x) &&
                                                            Eq(Get(shadow, var::y), y + Get(e, var::shadow_y))
                                                        ? "under it"
                                                        : "left behind"));
        std::string line = run.Name(e) + ":";
        for (size_t n = 0; n < parts.size(); ++n) line += (n ? ", " : " ") + parts[n];
        run.harness.Report(line);
    };
    EXPECT_EQ(run.Run(4),
              "dir -30: dir -30, xscale -1, hitbox -7 5\n"
              "dir 0: dir 0, xscale -1, hitbox -7 5\n"
              "dir 90: dir 90, xscale 1, hitbox -5 7\n"
              "dir 269.9: dir 269.9, xscale 1, hitbox -5 7\n"
              "dir 270: dir 270, xscale -1, hitbox -7 5\n"
              "dir 450: dir 90, xscale 1, hitbox -5 7\n"
              "dir -90: dir -90, xscale -1, hitbox -7 5\n"
              "dir -200: dir -200, xscale -1, hitbox -7 5\n"
              "kind 12 left, shadow 1: xscale 1, shadow xscale -1\n"
              "kind 12 left, shadow -2: xscale 1, shadow xscale -2\n"
              "kind 12 right, shadow -1: xscale -1, shadow xscale 1\n"
              "kind 12 right, shadow 1: xscale -1, shadow xscale 1\n"
              "roaming, walking: sprite walk, speed roam, walking 1\n"
              "roaming, standing: sprite idle, speed idle, walking 0\n"
              "chasing on foot: sprite walk, speed walk, walking 1\n"
              "chasing otherwise: sprite unchanged, speed unchanged, walking 0\n"
              "running away: sprite walk, speed walk, walking 0\n"
              "no state: sprite unchanged, speed unchanged, walking 1\n"
              "kind 12 running away: sprite unchanged, speed unchanged, walking 0\n"
              "bubble: bubble at 0 -14 depth -1, held\n"
              "bubble, attacking: sprite unchanged, speed unchanged, walking 0, bubble at 0 -14 depth -1, held\n"
              "bubble, kind drops it, attacking: sprite unchanged, speed unchanged, walking 0, bubble gone, id -1\n"
              "bubble, kind drops it, roaming: bubble at 0 -14 depth -1, held\n"
              "bubble, told to go: bubble gone, id -1\n"
              "carried item: item at 0 -15 depth 0, held\n"
              "dying: sprite unchanged, speed unchanged, walking 0, shadow under it\n"
              "kind 11 attacking: sprite unchanged, speed unchanged, walking 0, shadow left behind\n"
              "kind 12 roaming, walking: sprite unchanged, speed unchanged, walking 1\n");
}

// The gun keeps at its place on the body and aims from a clear line at its
// target (kinds that wait first only while they attack; kind 10 along its
// direction while it fires), the body turning toward the target; otherwise it
// rests along the direction. It is drawn behind a body facing right and in
// front of one facing left, with its flash at the muzzle; a frozen gunner's
// gun stays as it was.
TEST(EnemyPresentation, TheGunAimsOverAClearLineOrRestsAlongTheWay) {
    PhaseRun run;
    const double kAttack = game::row::EnemyAttackState;
    struct Case {
        const char* name;
        double kind, state, dir, wait, attackNow, freeze;
        double targetDx, targetDy;  // from the enemy; no target when both are 0
        bool wall;
    };
    static const Case cases[] = {
        {"clear line, target left", 2, kNoState, 0, 0, 0, 0, -40, 0, false},
        {"clear line, target below", 2, kNoState, 0, 0, 0, 0, 0, 40, false},
        {"wall between", 2, kNoState, 0, 0, 0, 0, -40, 0, true},
        {"no target", 2, kNoState, 100, 0, 0, 0, 0, 0, false},
        {"waits, attacking behind a wall", 3, kAttack, 0, 0.5, 0, 0, -40, 0, true},
        {"waits, not attacking", 3, kNoState, 0, 0.5, 0, 0, -40, 0, false},
        {"kind 10 firing", 10, kNoState, 45, 0, 1, 0, -40, 0, false},
        {"kind 10 not firing", 10, kNoState, 45, 0, 0, 0, -40, 0, false},
        {"frozen", 2, kNoState, 0, 0, 0, 50, -40, 0, false},
        // A target of -1 is the enemy itself: the gun aims from where it
        // stands (a kind whose attack state does nothing of its own).
        {"waits, attacking, no target", 0, kAttack, 0, 0.5, 0, 0, 0, 0, false},
    };
    auto caseOf = std::make_shared<std::map<int32_t, const Case*>>();
    run.setUp = [&run, caseOf](int32_t, CInstance* c) {
        size_t i = 0;
        for (const Case& k : cases) {
            const double x = 60 + 100 * double(i % 4), y = 50 + 90 * double(i / 4);
            ++i;
            CInstance* e = run.Add(k.name, MakeQuiet(c, k.kind, x, y));
            if (!e) continue;
            (*caseOf)[e->id] = &k;
            Set(e, var::state, k.state);
            Set(e, var::dir, k.dir);
            Set(e, var::attack_wait_time, k.wait);
            Set(e, var::attack_now, k.attackNow);
            Set(e, var::freeze_time, k.freeze);
            Set(e, var::have_gun, 1);
            Set(e, var::gun_x, 3);
            Set(e, var::gun_y, 2);
            Set(e, var::enemy_flash_offset, 6);
            for (const VariableRefEntry* v : {&var::enemy_gun, &var::enemy_gun_flash}) {
                const int32_t object = v == &var::enemy_gun ? enemytest::kEnemyGun : enemytest::kEnemyGunFlash;
                CInstance* g = Alive(Get(e, *v));
                if (!g) g = Place(c, object, 0, 0);
                if (!g) continue;
                Set(e, *v, g->id);
                Set(g, var::x, 0);
                Set(g, var::y, 0);
                Set(g, var::image_angle, 77);
            }
            if (k.targetDx != 0 || k.targetDy != 0)
                if (CInstance* t = Place(c, kSmoke, x + k.targetDx, y + k.targetDy)) Set(e, var::enemy_dest, t->id);
            if (k.wall) Place(c, kLevelObject, x - 20, y, kBlock16);
        }
    };
    run.afterEnemy = [&run, caseOf](int32_t frame, CInstance* e) {
        if (frame != 3 || !caseOf->count(e->id)) return;
        CInstance* gun = enemytest::Find(Get(e, var::enemy_gun));
        CInstance* flash = enemytest::Find(Get(e, var::enemy_gun_flash));
        if (!gun || !flash) return run.harness.Report(run.Name(e) + ": no gun");
        const double gx = Get(gun, var::x), gy = Get(gun, var::y);
        std::string line = run.Name(e) + ": body " + Num(Get(e, var::image_xscale)) + ", gun ";
        if (Eq(gx, 0) && Eq(gy, 0))
            line += "unmoved";
        else
            line += "at " + Num(gx - Get(e, var::x)) + " " + Num(gy - Get(e, var::y)) + " depth " +
                    Num(Get(gun, var::depth) - Get(e, var::depth));
        line += " angle " + R4(Get(gun, var::image_angle)) + " yscale " + Num(Get(gun, var::image_yscale));
        line += ", flash at " + R4(Get(flash, var::x) - gx) + " " + R4(Get(flash, var::y) - gy) + " depth " +
                Num(Get(flash, var::depth) - Get(gun, var::depth)) + " angle " + R4(Get(flash, var::image_angle));
        run.harness.Report(line);
    };
    EXPECT_EQ(run.Run(4),
              "clear line, target left: body 1, gun at 3 2 depth -1 angle 0 yscale 1, flash at -6 0 depth -1 angle 0\n"
              "clear line, target below: body -1, gun at 3 2 depth 2 angle 90 yscale -1, flash at 0 6 depth -1 angle "
              "90\n"
              "wall between: body -1, gun at 3 2 depth 2 angle 180 yscale -1, flash at 6 0 depth -1 angle 180\n"
              "no target: body 1, gun at 3 2 depth -1 angle 280 yscale 1, flash at -1.0419 -5.9088 depth -1 angle "
              "280\n"
              "waits, attacking behind a wall: body 1, gun at 3 2 depth -1 angle 0 yscale 1, flash at -6 0 depth -1 "
              "angle 0\n"
              "waits, not attacking: body -1, gun at 3 2 depth 2 angle 180 yscale -1, flash at 6 0 depth -1 angle 180\n"
              "kind 10 firing: body -1, gun at 3 2 depth 2 angle 225 yscale -1, flash at 4.2426 -4.2426 depth -1 "
              "angle 225\n"
              "kind 10 not firing: body 1, gun at 3 2 depth -1 angle 0 yscale 1, flash at -6 0 depth -1 angle 0\n"
              "frozen: body -1, gun unmoved angle 77 yscale 1, flash at 0 0 depth 0 angle 77\n"
              "waits, attacking, no target: body 1, gun at 3 2 depth -1 angle 0 yscale 1, flash at -6 0 depth -1 "
              "angle 0\n");
}

// Kind 8 leaves a footprint where it stands each time it has come more than
// 8 pixels from the last one, turned along its direction, every second one
// mirrored; standing, shuffling 8 or less, or attacking leaves none.
TEST(EnemyPresentation, Kind8LeavesAlternatingFootprints) {
    PhaseRun run;
    struct Case {
        const char* name;
        double step, state;
    };
    static const Case cases[] = {
        {"walking 10 a frame", 10, kNoState},
        {"shuffling 4 a frame", 4, kNoState},
        {"standing", 0, kNoState},
        {"attacking 10 a frame", 10, game::row::EnemyAttackState},
    };
    auto caseOf = std::make_shared<std::map<int32_t, const Case*>>();
    run.setUp = [&run, caseOf](int32_t, CInstance* c) {
        double y = 40;
        for (const Case& k : cases) {
            CInstance* e = run.Add(k.name, MakeQuiet(c, 8, 40, y));
            y += 50;
            if (!e) continue;
            (*caseOf)[e->id] = &k;
            Set(e, var::state, k.state);
            Set(e, var::dir, 30);
            Set(e, var::feature_feet_old_x, 40);
            Set(e, var::feature_feet_old_y, Get(e, var::y));
            Set(e, var::feature_feet_left, 0);
        }
    };
    run.beforeEnemy = [caseOf](int32_t frame, CInstance* e) {
        auto at = caseOf->find(e->id);
        if (at != caseOf->end() && frame >= 3 && frame <= 6) Set(e, var::x, Get(e, var::x) + at->second->step);
    };
    run.afterEnemy = [&run, caseOf](int32_t frame, CInstance* e) {
        if (frame < 3 || frame > 6 || !caseOf->count(e->id)) return;
        for (const gameharness::InstanceRecord& r : run.harness.created) {
            CInstance* f = r.object == kFrogFeet && r.frame == frame ? InstanceHash::Find(r.id) : nullptr;
            if (!f || !Eq(Get(f, var::y), Get(e, var::y))) continue;
            run.harness.Report(run.Name(e) + " frame " + std::to_string(frame) + ": print at " +
                               Num(Get(f, var::x) - 40) + " angle " + Num(Get(f, var::image_angle)) + " yscale " +
                               Num(Get(f, var::image_yscale)) + " depth " + Num(Get(f, var::depth)));
        }
    };
    EXPECT_EQ(run.Run(7),
              "walking 10 a frame frame 3: print at 10 angle 30 yscale 1 depth 0\n"
              "walking 10 a frame frame 4: print at 20 angle 30 yscale -1 depth 0\n"
              "walking 10 a frame frame 5: print at 30 angle 30 yscale 1 depth 0\n"
              "shuffling 4 a frame frame 5: print at 12 angle 30 yscale 1 depth 0\n"
              "walking 10 a frame frame 6: print at 40 angle 30 yscale -1 depth 0\n");
}

// --- In a built level -------------------------------------------------------

// In levels the generator builds, with the enemies its placement makes,
// every enemy knocked hard in some direction slides, breaks what it meets,
// turns at the walls and never ends inside one.
TEST(EnemyCrowding, KnockedBackEnemiesOfABuiltLevelStayOutOfItsWalls) {
    gentest::GeneratorRun run;
    constexpr int32_t kFrames = 40;
    auto clear = std::make_shared<std::map<int32_t, std::pair<double, double>>>();  // enemies that start clear
    auto turned = std::make_shared<std::map<int32_t, bool>>();
    auto lastBlow = std::make_shared<std::map<int32_t, double>>();
    run.body = [clear](CInstance* c) {
        gentest::Build(c, gentest::Spec(417, 1, 0, 2));
        SetGlobal(var::free_enemies, 1);
        for (int32_t id : gameharness::LiveInstances(enemytest::kEnemy)) {
            CInstance* e = InstanceHash::Find(id);
            if (!e) continue;
            const double x = Get(e, var::x), y = Get(e, var::y);
            if (script::Truth(script::BuiltinReal(e, e, builtin::place_meeting, x, y, kLevelObject))) continue;
            (*clear)[id] = {x, y};
            Set(e, var::state, kNoState);
            Set(e, var::knockoff, 6);
            Set(e, var::knockoff_fade, 0.05);
            Set(e, var::knockoff_dir, script::BuiltinReal(e, e, builtin::irandom, 359));
        }
    };
    run.harness.WatchEvent(game::event::o_Delta_Step_2, [&run, clear, turned, lastBlow](CInstance* self, CInstance*) {
        if (!self || self->objectIndex != enemytest::kEnemy || !clear->count(self->id)) return;
        // A wall turns the blow to a whole direction; the first ones drawn
        // (irandom 359) are whole as well, so a turn shows as a change.
        const double blow = Get(self, var::knockoff_dir);
        auto it = lastBlow->find(self->id);
        if (it != lastBlow->end() && !Eq(it->second, blow)) (*turned)[self->id] = true;
        (*lastBlow)[self->id] = blow;
        if (run.harness.FramesStarted() - 1 != run.frame + kFrames) return;
        const auto [x0, y0] = (*clear)[self->id];
        const double x = Get(self, var::x), y = Get(self, var::y);
        const bool inside = script::Truth(script::BuiltinReal(self, self, builtin::place_meeting, x, y, kLevelObject));
        run.harness.Report(std::string(inside ? "inside a wall" : "clear") +
                           (Eq(x, x0) && Eq(y, y0) ? ", unmoved" : ", slid") + ((*turned)[self->id] ? ", turned" : ""));
    });
    const std::string report = run.Run(run.frame + kFrames + 1);
    const auto count = [&report](const std::string& what) {
        size_t n = 0;
        for (size_t at = report.find(what); at != std::string::npos; at = report.find(what, at + 1)) ++n;
        return n;
    };
    const size_t enemies = count("\n");
    EXPECT_GE(enemies, 3u) << report;
    EXPECT_EQ(count("inside a wall"), 0u) << report;
    EXPECT_EQ(count("slid"), enemies) << report;
    EXPECT_GE(count("turned"), 1u) << report;
}

}  // namespace enemies_step
