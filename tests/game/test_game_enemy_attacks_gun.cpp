// Enemy attacks: the gun volley, the homing ram and the egg. Real enemies of
// the kinds, made by the creation protocol in a running level with players,
// put into their attack as the movement states put them there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/EnemySupport.h"

namespace enemy_attacks_gun {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;

constexpr double kEgg = 604;  // o_spawner_egg
constexpr double kEggSound = 846;

// Into the attack as a movement state enters it: aimed at `target`, a new
// attack due.
inline void EnterAttack(CInstance* e, double target) {
    using namespace script;
    Set(e, var::state, game::row::EnemyAttackState);
    Set(e, var::enemy_dest, target);
    Set(e, var::attack_wait, 1);
}

inline std::string StateName(double s) {
    if (script::Eq(s, game::row::EnemyAttackState)) return "attack";
    if (script::Eq(s, game::row::EnemyRunawayState)) return "runaway";
    if (script::Eq(s, game::row::EnemyRoamState)) return "roam";
    if (script::Eq(s, game::row::EnemyHitState)) return "hit";
    if (script::Eq(s, game::row::EnemyDieState)) return "die";
    return Num(s);
}

// --- Lay egg -------------------------------------------------------------------

// What one laying enemy did, gathered frame by frame in the child.
struct EggWatch {
    double id = -1;
    int32_t attackSteps = 0;  // steps seen in the attack state
    int32_t sounds = 0;
    std::string soundArgs;
    std::string firstStep;  // the enemy as the set-up step left it
    std::string eggsFirst;  // the eggs after the set-up step
    std::vector<std::pair<double, double>> at;  // where each attack began
    std::string end;        // the state it was in when the attack was over
    bool done = false;
};

struct EggCase {
    const char* what;
    bool hitInAnimation;  // hit on the third step of the animation
};

// The eggs laid by enemy `id` so far, and whether each lies on depth 0
// where the enemy stood in one of its attacks' first steps.
inline std::string Eggs(gameharness::GameHarness& h, double id, const std::vector<std::pair<double, double>>& at) {
    int32_t n = 0, placed = 0;
    for (const gameharness::InstanceRecord& r : h.created) {
        CInstance* egg = r.object == int32_t(kEgg) ? InstanceHash::Find(r.id) : nullptr;
        if (!egg || !script::Eq(script::Get(egg, var::owner), id)) continue;
        ++n;
        for (const auto& [x, y] : at)
            if (script::Eq(script::Get(egg, var::x), x) && script::Eq(script::Get(egg, var::y), y) &&
                script::Eq(script::Get(egg, var::depth), 0)) {
                ++placed;
                break;
            }
    }
    return std::to_string(n) + (placed == n ? " at the enemy" : " " + std::to_string(n - placed) + " elsewhere");
}

inline std::string RunEggs(double dtr, const std::vector<EggCase>& cases) {
    enemytest::EnemyRun run;
    *run.dtr = dtr;
    run.EnemiesAtRunDtr();
    std::vector<std::shared_ptr<EggWatch>> watches;
    for (size_t i = 0; i < cases.size(); ++i) watches.push_back(std::make_shared<EggWatch>());
    run.harness.WatchScript(game::row::PlayNewSound, [watches](CInstance* self, CInstance*, int argc, ScriptValue** a) {
        for (const auto& w : watches) {
            if (!self || self->id != int32_t(w->id)) continue;
            // Only what the attack plays: the hit state has sounds of its own.
            if (!script::Eq(script::Get(self, var::state), game::row::EnemyAttackState)) continue;
            w->soundArgs += w->sounds++ ? ", " : "";
            for (int i = 0; i < argc; ++i) w->soundArgs += (i ? " " : "") + Num(ScriptValue_ToReal(*a[i]));
        }
    });
    run.setUp = [&run, watches, cases](int32_t, CInstance* c) {
        CInstance* player = run.PlayerIn(0);
        if (!player) return run.harness.Report("no player");
        for (size_t i = 0; i < cases.size(); ++i) {
            CInstance* e = enemytest::Find(enemytest::Make(c, 9, 200 + 60 * double(i), 160));
            if (!e) return run.harness.Report("no enemy");
            enemytest::HoldStill(e);
            watches[i]->id = e->id;
        }
    };
    // A step after its creation, as a movement state would.
    run.beforeStep = [&run, watches](int32_t frame, CInstance*) {
        if (frame != run.enterFrame + 1) return;
        for (const auto& w : watches)
            if (CInstance* e = enemytest::Find(w->id); e && run.PlayerIn(0)) EnterAttack(e, run.PlayerIn(0)->id);
    };
    run.afterStep = [&run, watches, cases](int32_t frame, CInstance*) {
        using namespace script;
        if (frame <= run.enterFrame) return;
        for (size_t i = 0; i < cases.size(); ++i) {
            EggWatch& w = *watches[i];
            CInstance* e = enemytest::Find(w.id);
            if (!e || w.done) continue;
            const double state = Get(e, var::state);
            if (Eq(state, game::row::EnemyAttackState)) {
                ++w.attackSteps;
                if (w.attackSteps % 100 == 1) w.at.emplace_back(Get(e, var::x), Get(e, var::y));
                if (w.attackSteps == 1) {
                    w.eggsFirst = Eggs(run.harness, w.id, w.at);
                    w.firstStep = std::string("wait ") + Num(Get(e, var::attack_wait)) + " now " +
                                  Num(Get(e, var::attack_now)) + " sprite " +
                                  (Eq(Get(e, var::sprite_index), Get(e, var::attack_go)) ? "attack_go" : "other") +
                                  " speed " +
                                  (Eq(Get(e, var::delta_image_speed), Get(e, var::enemy_img_attack_spd)) ? "attack"
                                                                                                         : "other");
                }
                if (cases[i].hitInAnimation && w.attackSteps == 3) {
                    // As a hit switches an enemy that is not armoured.
                    Set(e, var::state, game::row::EnemyHitState);
                    Set(e, var::hit_frame_first, 1);
                    Set(e, var::hit_by, -1);
                }
            } else if (Eq(state, game::row::EnemyHitState)) {
                // Reeling; its own movement state attacks again afterwards,
                // counted from here.
                w.attackSteps = 100;
            } else if (w.attackSteps % 100 != 0) {
                // The animation's end: attack over. Its length in steps is the
                // sprite's frames at the attack speed.
                const double frames = BuiltinReal(e, e, builtin::sprite_get_number, Get(e, var::attack_go));
                const double want = std::ceil(frames / (Get(e, var::enemy_img_attack_spd) * GetGlobal(var::dtr)) - 1e-9);
                const int32_t steps = w.attackSteps % 100;
                w.end += "eggs " + Eggs(run.harness, w.id, w.at) + "; then " + StateName(state) + " wait " + Num(Get(e, var::attack_wait)) + ", " +
                         (std::abs(steps - want) <= 1 ? std::string("lasted its animation")
                                                      : "lasted " + std::to_string(steps) + " of " + Num(want));
                w.done = true;
            }
        }
        if (frame == run.enterFrame + 60) {
            std::string text;
            for (size_t i = 0; i < cases.size(); ++i) {
                const EggWatch& w = *watches[i];
                text += std::string(cases[i].what) + ": " + w.firstStep + "; eggs " + w.eggsFirst +
                        "; sounds " + std::to_string(w.sounds) +
                        " (" + w.soundArgs + "); " + (w.done ? w.end : "still attacking after " +
                                                                         std::to_string(w.attackSteps) + " steps") +
                        "\n";
            }
            run.harness.Report(text);
        }
    };
    return run.Run(run.enterFrame + 61);
}

TEST(EnemyAttacksGun, EggIsLaidOnceInTheFirstStepAndTheEnemyLeavesAtTheAnimationEnd) {
    const std::vector<EggCase> cases = {
        {"plain", false},
        {"hit in the animation", true},
    };
    const std::string sound = Num(kEggSound) + " 14 -1";
    for (double dtr : {1.0, 2.0}) {
        EXPECT_EQ(RunEggs(dtr, cases),
                  "plain: wait 0 now 0 sprite attack_go speed attack; eggs 1 at the enemy; sounds 1 (" + sound +
                      "); eggs 1 at the enemy; then runaway wait 1, lasted its animation\n"
                      "hit in the animation: wait 0 now 0 sprite attack_go speed attack; eggs 1 at the enemy; "
                      "sounds 2 (" + sound + ", " + sound +
                      "); eggs 2 at the enemy; then runaway wait 1, lasted its animation\n\n")
            << "dtr " << dtr;
    }
}

}  // namespace enemy_attacks_gun
