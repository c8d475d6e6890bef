// Enemy attacks: the gun volley, the homing ram and the egg. Real enemies of
// the kinds, made by the creation protocol in a running level with players,
// put into their attack as the movement states put them there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"

namespace enemy_attacks_gun {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;

constexpr double kEgg = game::object::o_spawner_egg;
constexpr double kEggSound = game::sound::snd_lay_egg;

// Into the attack as a movement state enters it: aimed at `target`, a new
// attack due.
inline void EnterAttack(CInstance* e, double target) {
    using namespace script;
    // The state is set directly, so the first step of the attack runs in the enemy's next step.
    // The tests call this from beforeStep, which makes that same frame the first step they count.
    Set(e, var::state, game::row::EnemyAttackState);
    Set(e, var::enemy_dest, target);
    // The attack's first step takes this flag down: the egg and ram tests expect "wait 0" after
    // it. An enemy that leaves its attack has it back at 1, except for the ram, which dies with it
    // at 0.
    Set(e, var::attack_wait, 1);
}

using enemytest::StateName;

// --- Lay egg -------------------------------------------------------------------

// What one laying enemy did, gathered frame by frame in the child.
struct EggWatch {
    // Stays -1 until setUp has made the enemy, so the sound watch and the step hooks can tell
    // which watch belongs to which enemy.
    double id = -1;
    // Counts in blocks of 100, one block for each attack: the first attack runs from 1, and a hit
    // moves the count to 100 so that the next one runs from 101. The remainder by 100 is then the
    // step within the current attack, and 0 means that no attack is under way. This holds as long
    // as an attack stays under 100 steps, and the whole watch lasts 60.
    int32_t attackSteps = 0;  // steps seen in the attack state
    int32_t sounds = 0;
    std::string soundArgs;
    std::string firstStep;  // the enemy as the set-up step left it
    std::string eggsFirst;  // the eggs after the set-up step
    // Filled at counts 1 and 101. Eggs compares against all of these places, because an enemy that
    // was hit may attack again from somewhere else.
    std::vector<std::pair<double, double>> at;  // where each attack began
    std::string end;        // the state it was in when the attack was over
    bool done = false;
};

// One laying enemy of a run. The cases of a run share one level, and the index of a case is also
// the index of its EggWatch.
struct EggCase {
    const char* what;
    bool hitInAnimation;  // hit on the third step of the animation
};

// The eggs laid by enemy `id` so far, and whether each lies on depth 0
// where the enemy stood in one of its attacks' first steps.
inline std::string Eggs(gameharness::GameHarness& h, double id, const std::vector<std::pair<double, double>>& at) {
    int32_t n = 0, placed = 0;
    // Goes through the harness's record of creations and looks up each egg by id, so an egg that
    // has since disappeared is not counted. The owner check keeps apart the eggs of enemies that
    // share the level.
    for (const gameharness::InstanceRecord& r : h.created) {
        CInstance* egg = r.object == int32_t(kEgg) ? InstanceHash::Find(r.id) : nullptr;
        if (!egg || !script::Eq(script::Get(egg, var::owner), id)) continue;
        ++n;
        // An egg counts as placed if it matches one recorded place exactly. For an enemy at y 160
        // the egg must have depth -165, not the 0 it was laid at.
        for (const auto& [x, y] : at)
            // Laid at depth 0, the egg takes its own depth from where it lies.
            if (script::Eq(script::Get(egg, var::x), x) && script::Eq(script::Get(egg, var::y), y) &&
                script::Eq(script::Get(egg, var::depth), -y - 5)) {
                // Leaving the loop at the first match keeps an egg from being counted twice when
                // two attacks began on the same spot, which would make placed exceed n.
                ++placed;
                break;
            }
    }
    // Two eggs with one misplaced give "2 1 elsewhere"; two good ones give "2 at the enemy". No
    // eggs at all give "0 at the enemy", so the number must be read along with the words.
    return std::to_string(n) + (placed == n ? " at the enemy" : " " + std::to_string(n - placed) + " elsewhere");
}

// Runs all cases side by side in one level and returns the reported text. setUp makes the enemies,
// beforeStep starts their attacks one frame after the level is entered, and afterStep reads what
// each step left behind. A failed set-up also goes through Report, so it shows up as a text that
// differs from the expected one.
inline std::string RunEggs(double dtr, const std::vector<EggCase>& cases) {
    enemytest::EnemyRun run(dtr);
    // The hooks capture this vector by value. Shared pointers make all the copies refer to the
    // same watches, so what the sound hook counts is what afterStep reports.
    std::vector<std::shared_ptr<EggWatch>> watches;
    for (size_t i = 0; i < cases.size(); ++i) watches.push_back(std::make_shared<EggWatch>());
    run.harness.WatchScript(game::row::PlayNewSound, [watches](CInstance* self, CInstance*, int argc, ScriptValue** a) {
        for (const auto& w : watches) {
            if (!self || self->id != int32_t(w->id)) continue;
            // Only what the attack plays: the hit state has sounds of its own.
            if (!script::Eq(script::Get(self, var::state), game::row::EnemyAttackState)) continue;
            // The old count decides on the separator, so the first sound gets none and later ones
            // are preceded by a comma. Two sounds become "a 14 -1, a 14 -1", with a the sound's
            // number.
            w->soundArgs += w->sounds++ ? ", " : "";
            for (int i = 0; i < argc; ++i) w->soundArgs += (i ? " " : "") + Num(ScriptValue_ToReal(*a[i]));
        }
    });
    run.setUp = [&run, watches, cases](int32_t, CInstance* c) {
        CInstance* player = run.PlayerIn(0);
        if (!player) return run.harness.Report("no player");
        for (size_t i = 0; i < cases.size(); ++i) {
            // The enemies stand 60 apart, at x 200 and 260, so an egg laid at the wrong enemy does
            // not match a recorded place of the right one.
            CInstance* e = enemytest::Find(enemytest::Make(c, 9, 200 + 60 * double(i), 160));
            if (!e) return run.harness.Report("no enemy");
            enemytest::HoldStill(e);
            watches[i]->id = e->id;
        }
    };
    // A step after its creation, as a movement state would.
    run.beforeStep = [&run, watches](int32_t frame, CInstance*) {
        if (frame != run.enterFrame + 1) return;
        // The enemy is looked up by id again here and in afterStep instead of keeping its pointer
        // between frames, so one that no longer exists is simply passed over.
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
                // This must come before the call to Eggs below, which would otherwise have no
                // place to compare the first egg with and would report it as elsewhere.
                if (w.attackSteps % 100 == 1) w.at.emplace_back(Get(e, var::x), Get(e, var::y));
                // The set-up step is captured right away, because the later steps may change the
                // sprite and the flags. The egg is expected to exist already at this point, not at
                // the animation's end.
                if (w.attackSteps == 1) {
                    w.eggsFirst = Eggs(run.harness, w.id, w.at);
                    w.firstStep = std::string("wait ") + Num(Get(e, var::attack_wait)) + " now " +
                                  Num(Get(e, var::attack_now)) + " sprite " +
                                  (Eq(Get(e, var::sprite_index), Get(e, var::attack_go)) ? "attack_go" : "other") +
                                  " speed " +
                                  (Eq(Get(e, var::delta_image_speed), Get(e, var::enemy_img_attack_spd)) ? "attack"
                                                                                                         : "other");
                }
                // The third step comes after the egg was laid but before the animation ends. The
                // case shows that the interrupted attack does not finish later, and that the next
                // one lays a second egg with a second sound.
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
                // The steps needed are the frames divided by the frames advanced per step, rounded
                // up. For example, 10 frames at speed 0.5 and dtr 2 need 10 steps. The small
                // subtraction stops a quotient that should be whole, but came out a hair above,
                // from being rounded up to one step more.
                const double want = std::ceil(frames / (Get(e, var::enemy_img_attack_spd) * GetGlobal(var::dtr)) - 1e-9);
                const int32_t steps = w.attackSteps % 100;
                // The eggs are counted again at the end, so one laid after the first step would
                // show as a higher number than in eggsFirst. A difference of one step from the
                // computed length is accepted.
                w.end += "eggs " + Eggs(run.harness, w.id, w.at) + "; then " + StateName(state) + " wait " + Num(Get(e, var::attack_wait)) + ", " +
                         (std::abs(steps - want) <= 1 ? std::string("lasted its animation")
                                                      : "lasted " + std::to_string(steps) + " of " + Num(want));
                // The enemy is free to attack again after this. Without the flag, later attacks
                // would be counted into the same watch and a second ending added to the text.
                w.done = true;
            }
        }
        // All cases are reported together at a fixed frame, finished or not. An enemy that never
        // left its attack is written as "still attacking" with its count. Run goes on to one frame
        // beyond this, so the report is reached.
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
    // The egg sound's number followed by the other two arguments of the call, joined as the watch
    // joins them.
    const std::string sound = Num(kEggSound) + " 14 -1";
    // The same text is expected at both speeds, since the length is given as a comparison with the
    // animation and not as a number of steps.
    for (double dtr : {1.0, 2.0}) {
        // The rows already end in a newline and the reported text gets one more, which is why the
        // expected string ends in two.
        EXPECT_EQ(RunEggs(dtr, cases),
                  "plain: wait 0 now 0 sprite attack_go speed attack; eggs 1 at the enemy; sounds 1 (" + sound +
                      "); eggs 1 at the enemy; then runaway wait 1, lasted its animation\n"
                      "hit in the animation: wait 0 now 0 sprite attack_go speed attack; eggs 1 at the enemy; "
                      "sounds 2 (" + sound + ", " + sound +
                      "); eggs 2 at the enemy; then runaway wait 1, lasted its animation\n\n")
            << "dtr " << dtr;
    }
}

// --- Homing ram ----------------------------------------------------------------

constexpr double kRamKind = 5;
constexpr double kWall = game::object::o_swamp_wall_00;  // a solid level object with a mask
constexpr double kSplat = game::object::o_enemies_hit_splat;
// The ram starts at 260 and rolls left along y 160 to the player at 150. The obstacle at 205 is
// exactly half-way, 55 from either, so the x where the ram stops tells whether the obstacle
// stopped it.
constexpr double kPlayerX = 150, kRamY = 160, kRamX = 260, kObstacleX = 205;

// A wall and an ordinary enemy are expected to end the ram. An invincible enemy and a dying one
// are expected to be rolled past.
enum class Obstacle { kNone, kWall, kEnemy, kInvincibleEnemy, kDyingEnemy };

struct RamCase {
    const char* what;
    double dtr;
    double difficulty;
    Obstacle obstacle;
    bool flinch;  // hit by a player of the slowing skin in its fourth step
};

// One ram from the right at the player, with `obstacle` half-way; what it
// did, in one line.
inline std::string RunRam(const RamCase& k) {
    // The ram is made in the first frame after the level is entered and put into its attack in the
    // second. From then on afterStep adds to one line of text, which is reported in the step where
    // the ram leaves the attack state.
    enemytest::EnemyRun run(k.dtr);
    struct Seen {
        double id = -1, obstacle = -1;
        int32_t steps = 0;
        // The position after the previous step, from which the distance of a single step is worked
        // out. It means nothing in the first counted step, when it is still 0, 0.
        double lastX = 0, lastY = 0;
        std::string line;
        bool done = false;
        // Not a number of splats but the length of the harness's creation list just before the
        // flinch, used as the index where the search for new splats starts.
        size_t splatsBefore = 0;
    };
    auto seen = std::make_shared<Seen>();
    run.beforeStep = [&run, k, seen](int32_t frame, CInstance* c) {
        using namespace script;
        CInstance* player = run.PlayerIn(0);
        if (!player) return;
        if (frame == run.enterFrame + 1) {
            Set(player, var::state, game::row::PlayerMoveState);
            Set(player, var::x, kPlayerX);
            Set(player, var::y, kRamY);
            // Set before the ram is made, so the difficulty is in force during its creation as
            // well as during the attack.
            SetGlobal(var::difficulty, k.difficulty);
            CInstance* e = enemytest::Find(enemytest::Make(c, kRamKind, kRamX, kRamY));
            if (!e) return run.harness.Report("no enemy");
            enemytest::HoldStill(e);
            seen->id = e->id;
            if (k.obstacle == Obstacle::kWall) {
                // The wall is made as a plain instance and not through the enemy creation
                // protocol. It needs no pinning afterwards, so the block below leaves it out.
                seen->obstacle = BuiltinReal(c, c, builtin::instance_create_depth, kObstacleX, kRamY - 8, 0, kWall);
            } else if (k.obstacle != Obstacle::kNone) {
                CInstance* o = enemytest::Find(enemytest::Make(c, 0, kObstacleX, kRamY));
                if (!o) return run.harness.Report("no obstacle");
                enemytest::HoldStill(o);
                seen->obstacle = o->id;
                // The flag is set once, while the dying state is set again before each step, so
                // that the obstacle's own step cannot carry it out of that state before the ram
                // gets there.
                if (k.obstacle == Obstacle::kInvincibleEnemy) Set(o, var::invincible, 1);
                if (k.obstacle == Obstacle::kDyingEnemy) Set(o, var::state, game::row::EnemyDieState);
            }
        }
        if (frame == run.enterFrame + 2)
            if (CInstance* e = enemytest::Find(seen->id)) EnterAttack(e, player->id);
        // Keep the obstacle enemies where they were put and in their state.
        if (CInstance* o = k.obstacle == Obstacle::kWall ? nullptr : enemytest::Find(seen->obstacle)) {
            // The obstacle is an enemy that runs its own step. Putting it back each frame keeps it
            // half-way, without which "before" and "past" the obstacle would not mean anything.
            Set(o, var::x, kObstacleX);
            Set(o, var::y, kRamY);
            if (k.obstacle == Obstacle::kDyingEnemy) Set(o, var::state, game::row::EnemyDieState);
        }
    };
    run.afterStep = [&run, k, seen](int32_t frame, CInstance*) {
        using namespace script;
        CInstance* e = enemytest::Find(seen->id);
        CInstance* player = run.PlayerIn(0);
        // The first frame that gets through is the one in which EnterAttack was called, so step 1
        // is the ram's first step in the attack.
        if (frame <= run.enterFrame + 1 || !e || !player || seen->done) return;
        const double x = Get(e, var::x), y = Get(e, var::y);
        const double state = Get(e, var::state);
        ++seen->steps;
        // The heading must be 180 here because the player is straight to the left. A player that
        // is not in its moving state is noted in the text, since the ram chooses among living
        // players.
        if (seen->steps == 1) {
            if (!Eq(Get(player, var::state), game::row::PlayerMoveState)) seen->line += "player not moving; ";
            seen->line += std::string("sprite ") +
                          (Eq(Get(e, var::sprite_index), Get(e, var::attack_go)) ? "attack_go" : "other") + " wait " +
                          Num(Get(e, var::attack_wait)) + " now " + Num(Get(e, var::attack_now)) + " dir " +
                          Num(Get(e, var::dir)) + "; ";
        }
        if (seen->steps == 3) {
            // Dividing by dtr makes the speeds comparable: at dtr 2 the ram covers 2.3 in a step
            // and still reads 1.15. Rounding to thousandths removes the noise of the square root
            // and the division.
            const double moved = std::hypot(x - seen->lastX, y - seen->lastY);
            seen->line += "step " + Num(std::round(moved / k.dtr * 1000) / 1000) + " x dtr; ";
            // The hit is set after step 3, so the ram deals with it during step 4, and the block
            // for step 4 sees the result straight away.
            if (k.flinch) {
                Set(player, var::skin, 4);
                Set(e, var::hit_on_attack, 1);
                Set(e, var::hit_by, player->id);
                Set(e, var::knockoff_dir, 0);
                Set(e, var::knockoff, 0);
                seen->splatsBefore = run.harness.created.size();
            }
        }
        if (k.flinch && seen->steps == 4) {
            int32_t splats = 0;
            // Counts just the objects added during step 4. The number of splats may vary, so 2 to
            // 4 all read "2-4", and any other count is shown as it is.
            for (size_t i = seen->splatsBefore; i < run.harness.created.size(); ++i)
                splats += run.harness.created[i].object == int32_t(kSplat);
            const double qf = GetGlobal(var::qf_speed);
            // qf_speed turns timer units into seconds. The timer has already lost one step, so a
            // slow-down of 2 s at 60 per second reads 119 at dtr 1, or 1.98 s; rounding to tenths
            // gives the expected 2. At dtr 2 it reads 118, which also rounds to 2.
            seen->line += "flinch: splats " + std::string(splats >= 2 && splats <= 4 ? "2-4" : std::to_string(splats)) +
                          " sprite " + (Eq(Get(e, var::sprite_index), Get(e, var::attack_hit)) ? "attack_hit" : "other") +
                          // the step has counted the slow-down once already
                          " slowed " + Num(std::round(Get(e, var::slow_down_time) / qf * 10) / 10) + " s at " +
                          Num(Get(e, var::slow_down_mp)) + " hit_by " + Num(Get(e, var::hit_by)) + "; ";
        }
        // By now the slow-down is in force for the whole step: half of 1.15 is the expected 0.575.
        if (k.flinch && seen->steps == 6) {
            const double moved = std::hypot(x - seen->lastX, y - seen->lastY);
            seen->line += "slowed step " + Num(std::round(moved / k.dtr * 1000) / 1000) + " x dtr; ";
        }
        // The hit sprite lasts a tenth of a second, and this looks one step after that. At 60 per
        // second it is step 4 + 6 + 1 = 11 at dtr 1, and step 4 + 3 + 1 = 8 at dtr 2.
        if (k.flinch && seen->steps == 4 + int32_t(std::ceil(GetGlobal(var::qf_speed) * 0.1 / k.dtr)) + 1)
            seen->line += std::string("then sprite ") +
                          (Eq(Get(e, var::sprite_index), Get(e, var::attack_go)) ? "attack_go" : "other") + "; ";
        if (!Eq(state, game::row::EnemyAttackState)) {
            std::string where;
            // The ram moves towards smaller x, so an x above 205 means it has not reached the
            // obstacle's place yet.
            if (k.obstacle == Obstacle::kNone) where = "";
            else where = x > kObstacleX ? " before the obstacle" : " past the obstacle";
            // Within 16 of the player counts as contact. A ram stopped at the obstacle is still
            // more than 50 away, so the two endings cannot be confused.
            const bool touching = std::abs(x - Get(player, var::x)) < 16;
            seen->line += "ended " + StateName(state) + " lives " + Num(Get(e, var::enemy_lives)) + where +
                          (touching ? " at the player" : "") + " now " + Num(Get(e, var::attack_now)) + " wait " +
                          Num(Get(e, var::attack_wait));
            seen->done = true;
            run.harness.Report(std::string(k.what) + ": " + seen->line);
        }
        // Kept as the last use of the position, because the measurements above need the values
        // from the step before.
        seen->lastX = x;
        seen->lastY = y;
        // Reached only when the ram has not finished, since a finished one returns at the top. The
        // text collected so far and both positions are reported, to show where it got stuck.
        if (frame == run.enterFrame + 198)
            run.harness.Report(std::string(k.what) + ": " + seen->line + "still " + StateName(state) + " at " + Num(x) +
                               " " + Num(y) + " player " + Num(Get(player, var::x)) + " " + Num(Get(player, var::y)));
    };
    std::string got = run.Run(run.enterFrame + 200);
    // Nothing is reported if the ram disappears without being seen in another state, and an empty
    // text would not say which case it was.
    return got.empty() ? std::string(k.what) + ": no end\n" : got;
}

TEST(EnemyAttacksGun, RamRollsAtThePlayerUntilItTouchesSomethingThenDies) {
    // The line holds just the part that differs between cases. The start of the attack and the
    // flags at its end are the same for all of them and are added in the comparison.
    struct Want {
        RamCase k;
        const char* line;
    };
    const std::vector<Want> cases = {
        {{"open floor", 1, 0, Obstacle::kNone, false}, "step 1.15 x dtr; ended die lives 0 at the player"},
        {{"open floor at dtr 2", 2, 0, Obstacle::kNone, false}, "step 1.15 x dtr; ended die lives 0 at the player"},
        {{"difficulty 2", 1, 2, Obstacle::kNone, false}, "step 1.35 x dtr; ended die lives 0 at the player"},
        {{"a wall", 1, 0, Obstacle::kWall, false}, "step 1.15 x dtr; ended die lives 0 before the obstacle"},
        {{"an enemy", 1, 0, Obstacle::kEnemy, false}, "step 1.15 x dtr; ended die lives 0 before the obstacle"},
        {{"an invincible enemy", 1, 0, Obstacle::kInvincibleEnemy, false},
         "step 1.15 x dtr; ended die lives 0 past the obstacle at the player"},
        {{"a dying enemy", 2, 0, Obstacle::kDyingEnemy, false},
         "step 1.15 x dtr; ended die lives 0 past the obstacle at the player"},
        {{"a flinch", 1, 0, Obstacle::kNone, true},
         "step 1.15 x dtr; flinch: splats 2-4 sprite attack_hit slowed 2 s at 0.5 hit_by -1; slowed step 0.575 x "
         "dtr; then sprite attack_go; ended die lives 0 at the player"},
        {{"a flinch at dtr 2", 2, 0, Obstacle::kNone, true},
         "step 1.15 x dtr; flinch: splats 2-4 sprite attack_hit slowed 2 s at 0.5 hit_by -1; slowed step 0.575 x "
         "dtr; then sprite attack_go; ended die lives 0 at the player"},
    };
    // The flags "now 1 wait 0" at the end are those of the first step: dying does not reset them.
    for (const Want& w : cases)
        EXPECT_EQ(RunRam(w.k), std::string(w.k.what) + ": sprite attack_go wait 0 now 1 dir 180; " + w.line +
                                   " now 1 wait 0\n");
}

// Which player the ram turns to: the players stand where the case puts
// them (relative to the ram, in its first step), each dying or not.
struct TargetCase {
    const char* what;
    // Offsets from the ram, with y growing downwards: {-60, 0} is to the left, heading 180, and
    // {0, -40} is above, heading 90.
    std::vector<std::pair<double, double>> at;  // by slot
    std::vector<bool> dying;
    // With no living player to turn to, the ram goes on along oldDir. An oldDir of 0 stands for no
    // heading yet, and then knockoffDir is taken.
    double oldDir, knockoffDir;
    double dir;          // the heading it takes
    double oldDirAfter;  // the last heading at a living player, after the step
};

inline std::string RunTarget(const TargetCase& k) {
    enemytest::EnemyRun run;
    // The number of players belongs to the level's set-up, so it has to be given before Run.
    run.level.players = int32_t(k.at.size());
    auto id = std::make_shared<double>(-1);
    run.beforeStep = [&run, k, id](int32_t frame, CInstance* c) {
        using namespace script;
        if (frame <= run.enterFrame) return;
        for (size_t i = 0; i < k.at.size(); ++i)
            if (CInstance* p = run.PlayerIn(int32_t(i))) {
                // Placed again before each step, so the distances in the attack's first step are
                // exactly those of the case, whatever the players did in between.
                Set(p, var::x, kRamX + k.at[i].first);
                Set(p, var::y, kRamY + k.at[i].second);
                Set(p, var::state, k.dying[i] ? game::row::PlayerDieState : game::row::PlayerMoveState);
            }
        if (frame == run.enterFrame + 1) {
            CInstance* e = enemytest::Find(enemytest::Make(c, kRamKind, kRamX, kRamY));
            if (!e) return run.harness.Report("no enemy");
            enemytest::HoldStill(e);
            *id = e->id;
        }
        if (frame == run.enterFrame + 2)
            if (CInstance* e = enemytest::Find(*id); e && run.PlayerIn(0)) {
                // The target given is always the player in slot 0, yet some cases expect a heading
                // to slot 1. That shows the ram makes its own choice and does not just follow
                // enemy_dest.
                EnterAttack(e, run.PlayerIn(0)->id);
                Set(e, var::old_dir, k.oldDir);
                Set(e, var::knockoff_dir, k.knockoffDir);
                Set(e, var::move_check_x, 0);
                Set(e, var::move_check_y, 0);
            }
    };
    run.afterStep = [&run, k, id](int32_t frame, CInstance*) {
        using namespace script;
        // One look, right after the attack's first step, is enough: the heading is chosen there.
        if (frame != run.enterFrame + 2) return;
        CInstance* e = enemytest::Find(*id);
        if (!e) return run.harness.Report("no enemy");
        std::string rows;
        // For each player, column 0 of player_near holds the id and column 1 the distance. The
        // table is left out of the text for a single player.
        for (size_t i = 0; i < k.at.size() && k.at.size() >= 2; ++i) {
            const double p = Get(e, var::player_near, Element(int32_t(i), 0));
            size_t slot = 0;
            while (slot < k.at.size() && !(run.PlayerIn(int32_t(slot)) && Eq(run.PlayerIn(int32_t(slot))->id, p))) ++slot;
            rows += " [" + (slot < k.at.size() ? "slot " + std::to_string(slot) : Num(p)) + " " +
                    Num(std::round(Get(e, var::player_near, Element(int32_t(i), 1)))) + "]";
        }
        run.harness.Report(std::string(k.what) + ": dir " + Num(std::round(Get(e, var::dir))) + " old_dir " +
                           Num(std::round(Get(e, var::old_dir))) + rows);
    };
    return run.Run(run.enterFrame + 3);
}

TEST(EnemyAttacksGun, RamTurnsToTheNearerOfTheFirstTwoLivingPlayers) {
    // In the case with three players the one in slot 2 is closest, at 20, but the expected heading
    // is 90, to slot 1 at 40. A dying player is passed over even when it is closer, and old_dir
    // changes only when a living player was found.
    const std::vector<TargetCase> cases = {
        {"one player", {{-60, 0}}, {false}, 0, 0, 180, 180},
        {"second nearer", {{-60, 0}, {0, -40}}, {false, false}, 0, 0, 90, 90},
        {"a tie goes to the first", {{-60, 0}, {60, 0}}, {false, false}, 0, 0, 180, 180},
        {"third nearest is never chosen", {{-60, 0}, {0, -40}, {0, 20}}, {false, false, false}, 0, 0, 90, 90},
        {"nearer one dying", {{-60, 0}, {0, -40}}, {false, true}, 0, 0, 180, 180},
        {"both dying keep the last heading", {{-60, 0}, {0, -40}}, {true, true}, 30, 45, 30, 30},
        {"both dying, no heading yet: along the knock-back", {{-60, 0}, {0, -40}}, {true, true}, 0, 45, 45, 0},
        {"the only player dying", {{-60, 0}}, {true}, 0, 45, 45, 0},
    };
    for (const TargetCase& k : cases) {
        // The expected table stays in slot order, unsorted, and includes dying players. For the
        // case with three players it is 60, 40, 20.
        std::string rows;
        if (k.at.size() >= 2)
            for (size_t i = 0; i < k.at.size(); ++i)
                rows += " [slot " + std::to_string(i) + " " +
                        Num(std::round(std::hypot(k.at[i].first, k.at[i].second))) + "]";
        EXPECT_EQ(RunTarget(k),
                  std::string(k.what) + ": dir " + Num(k.dir) + " old_dir " + Num(k.oldDirAfter) + rows + "\n");
    }
}

// --- Gun volley ----------------------------------------------------------------

constexpr double kGunEnemyX = 280, kGunY = 160, kGunPlayerX = 160;

// The cases fill this by position and rely on the defaults for the rest, so a new field belongs at
// the end; one put in between would shift the values of the existing cases.
struct GunCase {
    const char* what;
    double kind;
    double dtr = 1;
    double difficulty = 0;
    bool wall = false;       // a wall between the enemy and its target
    // Set up as shot_delay 1 with alarm 8 at two seconds, which is longer than the wind-up of the
    // kinds tried with it.
    bool reloading = false;  // the gun still reloads as the attack begins
    bool targetGone = false; // the target named is an instance gone since
    int32_t goneAt = 0;      // the target (a still enemy) goes in this step of the attack
    int32_t pausedFor = 0;   // the game is paused for this many steps as the attack begins
    bool noTarget = false;   // the attack begins with enemy_dest -1, the enemy itself
};

// One attack of a gun enemy at the player to its left: the steps in which
// it fired (counted from the attack's first step), each bullet's heading,
// how it left, and what it left set.
inline std::string RunGun(const GunCase& k) {
    // The enemy is made in the first frame after the level is entered and attacks in the third.
    // afterStep gathers shots until it leaves the attack state, then writes a single line with
    // what the attack left set.
    enemytest::EnemyRun run(k.dtr);
    struct Seen {
        double id = -1, target = -1;  // the enemy, and the target that is to go
        int32_t steps = 0;
        // Index into the creation list up to which bullets have been looked at. It moves on after
        // each step, so a bullet is put down to the step that made it.
        size_t createdBefore = 0;
        std::string shots, sounds, guide, line;
        bool done = false;
        // A width of 0 in firstGuideW means that no guide has been seen yet. The first values are
        // kept from then on, and the last ones are overwritten while the guide shows.
        double firstGuideW = 0, firstGuideA = 0, lastGuideW = 0, lastGuideA = 0;
    };
    auto seen = std::make_shared<Seen>();
    run.harness.WatchScript(game::row::PlayNewSound, [seen](CInstance* self, CInstance*, int argc, ScriptValue** a) {
        if (!self || self->id != int32_t(seen->id) || seen->done) return;
        std::string call;
        for (int i = 0; i < argc; ++i) call += (i ? " " : "") + Num(ScriptValue_ToReal(*a[i]));
        const double first = argc > 0 ? ScriptValue_ToReal(*a[0]) : -1;
        bool fire = false;
        // A shot's sound may be any of the enemy's four, so its number is replaced by "fire" and
        // the other arguments are kept: "fire 12 -1". This needs a second argument, because the
        // cut is made at the first space. Other sounds keep their number.
        for (const VariableRefEntry* v : {&var::sound_fire, &var::sound_fire2, &var::sound_fire3, &var::sound_fire4})
            fire = fire || script::Eq(script::Get(self, *v), first);
        seen->sounds += (seen->sounds.empty() ? "" : ", ") + (fire ? "fire" + call.substr(call.find(' ')) : call);
    });
    run.beforeStep = [&run, k, seen](int32_t frame, CInstance* c) {
        using namespace script;
        CInstance* player = run.PlayerIn(0);
        if (!player || frame <= run.enterFrame) return;
        // The player is put back before each step, so the headings of the bullets depend on the
        // enemy alone, even in the last shots of a long volley.
        Set(player, var::x, kGunPlayerX);
        Set(player, var::y, kGunY);
        Set(player, var::state, game::row::PlayerMoveState);
        if (frame == run.enterFrame + 1) {
            SetGlobal(var::difficulty, k.difficulty);
            SetGlobal(var::dont_mumble, 1);
            CInstance* e = enemytest::Find(enemytest::Make(c, k.kind, kGunEnemyX, kGunY));
            if (!e) return run.harness.Report("no enemy");
            enemytest::HoldStill(e);
            seen->id = e->id;
            // Half-way, at x 220. Kind 2 is expected to hold its fire behind it, while kind 16
            // shoots regardless.
            if (k.wall) BuiltinReal(c, c, builtin::instance_create_depth, (kGunEnemyX + kGunPlayerX) / 2, kGunY, 0, kWall);
        }
        if (frame == run.enterFrame + 3)
            if (CInstance* e = enemytest::Find(seen->id)) {
                double target = player->id;
                // The target is a separate enemy 40 below the player, because it has to be
                // destroyed during the attack while the player stays.
                if (k.goneAt > 0) {
                    CInstance* t = enemytest::Find(enemytest::Make(c, 0, kGunPlayerX, kGunY + 40));
                    enemytest::HoldStill(t);
                    target = t ? t->id : -1;
                    seen->target = target;
                }
                // The pause is on before the attack's first step and is lifted after step
                // pausedFor. With 10, steps 1 to 10 pass without effect and the shot comes in step
                // 11.
                if (k.pausedFor > 0) SetGlobal(var::paused, 1);
                if (k.targetGone) {
                    // Made and destroyed at once, which gives a real id that no longer belongs to
                    // an instance, as opposed to the -1 of noTarget.
                    target = enemytest::Make(c, 0, 20, 20);
                    Value r;
                    Builtin(c, c, r, builtin::instance_destroy, target);
                }
                if (k.noTarget) target = -1;
                EnterAttack(e, target);
                if (k.reloading) {
                    Set(e, var::shot_delay, 1);
                    // At 60 per second this is 120 units. The wind-up of kind 16 ends after 78
                    // steps, but its shot waits for the reload and comes in step 121; kind 2
                    // leaves in step 1 without firing.
                    Set(e, var::delta_alarm, GetGlobal(var::qf_speed) * 2, 8);
                }
                // Taken after the target was made, so the first look at the list starts with what
                // the attack itself creates.
                seen->createdBefore = run.harness.created.size();
            }
    };
    run.afterStep = [&run, k, seen](int32_t frame, CInstance*) {
        using namespace script;
        CInstance* e = enemytest::Find(seen->id);
        if (frame < run.enterFrame + 3 || !e || seen->done) return;
        ++seen->steps;
        if (k.pausedFor > 0 && seen->steps == k.pausedFor) SetGlobal(var::paused, 0);
        // Done after the step, so the enemy first meets the missing target in the next one: with
        // goneAt 20 it leaves in step 21.
        if (k.goneAt > 0 && seen->steps == k.goneAt) {
            Value r;
            Builtin(e, e, r, builtin::instance_destroy, seen->target);
        }
        const double bullet = Get(e, var::enemy_bullet);
        for (size_t i = seen->createdBefore; i < run.harness.created.size(); ++i) {
            const gameharness::InstanceRecord& rec = run.harness.created[i];
            if (rec.object != int32_t(bullet)) continue;
            CInstance* b = InstanceHash::Find(rec.id);
            if (!b) continue;
            // A bullet must carry its owner and the enemy's damage and knock-back values. One that
            // does not is marked "(values!)" in the text, which makes the comparison fail at that
            // very shot.
            const bool ok = Eq(Get(b, var::owner), e->id) && Eq(Get(b, var::bullet_damage), Get(e, var::enemy_damage)) &&
                            Eq(Get(b, var::bullet_hit_knockoff), Get(e, var::enemy_knockoff)) &&
                            Eq(Get(b, var::bullet_hit_knockoff_fade), Get(e, var::enemy_knockoff_fade));
            // Written as step:heading. Kind 20 fires three bullets in one step, 30 degrees apart:
            // "1:155 1:185 1:215".
            seen->shots += " " + std::to_string(seen->steps) + ":" + Num(std::round(Get(b, var::dir))) +
                           (ok ? "" : "(values!)");
        }
        seen->createdBefore = run.harness.created.size();
        if (Eq(k.kind, 15) && Eq(Get(e, var::show_guide), 1)) {
            if (seen->firstGuideW == 0) {
                seen->firstGuideW = Get(e, var::guide_w);
                seen->firstGuideA = Get(e, var::guide_a);
            }
            seen->lastGuideW = Get(e, var::guide_w);
            seen->lastGuideA = Get(e, var::guide_a);
        }
        const double state = Get(e, var::state);
        // The cap of 400 steps lets an enemy that never leaves still be reported, with its state.
        // Since the attack starts in the third frame, that comes before the run's limit of 420.
        if (Eq(state, game::row::EnemyAttackState) && seen->steps < 400) return;
        const double qf = GetGlobal(var::qf_speed);
        const auto r2 = [](double v) { return Num(std::round(v * 100) / 100); };
        // The timers set in the enemy's step have been counted down once since.
        const double counted = GetGlobal(var::dtr);
        std::string line = std::string(k.what) + ": shots" + seen->shots + "; sounds " + seen->sounds + "; " +
                           StateName(state) + " at step " + std::to_string(seen->steps) + " wait " +
                           Num(Get(e, var::attack_wait)) + " now " + Num(Get(e, var::attack_now)) + " dest " +
                           (Eq(Get(e, var::enemy_dest), -1) ? "-1" : "set");
        if (Eq(state, game::row::EnemyRunawayState))
            line += " runaway " + Num(Get(e, var::runaway)) + " for " + r2((Get(e, var::delta_alarm, 5) + counted) / qf) + " s";
        if (Gt(Get(e, var::shot_multi_count), 0)) line += " shot_multi " + Num(Get(e, var::shot_multi));
        if (!seen->shots.empty()) {
            // Given as a share of the enemy's own shot_delay_time. Kind 20 may take from 1 to 1.5
            // times that, so anything in this range gives the same text.
            const double reload = (Get(e, var::delta_alarm, 8) + counted) / Get(e, var::shot_delay_time);
            line += " reload " + (Eq(k.kind, 20) ? std::string(Ge(reload, 1) && Le(reload, 1.5) ? "1-1.5" : r2(reload))
                                                 : r2(reload)) + " of " + r2(Get(e, var::shot_delay_time) / qf) + " s";
        }
        if (Eq(k.kind, 20) && !seen->shots.empty())
            line += " dir " + Num(std::round(Get(e, var::dir))) + " dir_set " + Num(Get(e, var::dir_set)) + " walking " +
                    Num(Get(e, var::walking));
        // A target lost in the wind-up leaves a shorter reload, half of the full one, though no
        // shot was fired. The text also shows that the aiming sprite and sound were dropped.
        if (k.goneAt > 0)
            line += " sprite " + std::string(Eq(Get(e, var::sprite_index), Get(e, var::idle)) ? "idle" : "other") +
                    " shot_delay " + Num(Get(e, var::shot_delay)) + " reload " +
                    r2((Get(e, var::delta_alarm, 8) + counted) / Get(e, var::shot_delay_time)) + " aim sound " +
                    (Eq(Get(e, var::fire_ready_sound), -4) ? std::string("none") : "held");
        // The gun is an instance of its own, found through enemy_gun, and must be visible again
        // after an attack that was broken off.
        if (k.targetGone || k.goneAt > 0)
            line += " gun visible " + Num(script::GetOf(int32_t(Get(e, var::enemy_gun)), var::visible));
        if (Eq(k.kind, 15))
            line += " guide " + r2(seen->firstGuideW) + "/" + r2(seen->firstGuideA) + " to " + r2(seen->lastGuideW) +
                    "/" + r2(seen->lastGuideA) + " show " + Num(Get(e, var::show_guide));
        line += " wind-up " + r2(Get(e, var::attack_wait_time) / qf) + " s";
        seen->done = true;
        run.harness.Report(line);
    };
    std::string got = run.Run(run.enterFrame + 420);
    return got;
}

TEST(EnemyAttacksGun, GunEnemiesFireAtTheirTargetThenLeave) {
    struct Want {
        GunCase k;
        std::string line;
    };
    // A shot comes one step after the wind-up: 0.5 s is 30 units, so kind 3 fires in step 31, then
    // every 18 steps, at 49 and 67. At dtr 2 this is 15 + 1 = 16, then 25 and 34. At difficulty 2
    // the wind-up shrinks to 6 units and the shots come at 7, 25 and 43, with the same gap.
    const std::vector<Want> cases = {
        {{"kind 2", 2},
         "shots 1:185; sounds fire 12 -1; runaway at step 1 wait 1 now 0 dest set runaway 1 for 1 s "
         "reload 1 of 2 s wind-up 0 s"},
        {{"kind 2 at dtr 2", 2, 2},
         "shots 1:185; sounds fire 12 -1; runaway at step 1 wait 1 now 0 dest set runaway 1 for 1 s "
         "reload 1 of 2 s wind-up 0 s"},
        {{"kind 2 behind a wall", 2, 1, 0, true},
         "shots; sounds ; runaway at step 1 wait 1 now 0 dest set runaway 1 for 1 s wind-up 0 s"},
        {{"kind 2 reloading", 2, 1, 0, false, true},
         "shots; sounds ; runaway at step 1 wait 1 now 0 dest set runaway 1 for 1 s wind-up 0 s"},
        {{"kind 3", 3},
         "shots 31:180 49:180 67:180; sounds fire 12 -1, fire 12 -1, fire 12 -1; runaway at step 67 wait "
         "1 now 0 dest set runaway 1 for 1 s shot_multi 3 reload 1 of 3 s wind-up 0.5 s"},
        {{"kind 3 at dtr 2", 3, 2},
         "shots 16:180 25:180 34:180; sounds fire 12 -1, fire 12 -1, fire 12 -1; runaway at step 34 wait "
         "1 now 0 dest set runaway 1 for 1 s shot_multi 3 reload 1 of 3 s wind-up 0.5 s"},
        {{"kind 3 at difficulty 2", 3, 1, 2},
         "shots 7:180 25:180 43:180; sounds fire 12 -1, fire 12 -1, fire 12 -1; runaway at step 43 wait 1"
         " now 0 dest set runaway 1 for 1 s shot_multi 3 reload 1 of 0.3 s wind-up 0.1 s"},
        {{"kind 15", 15},
         "shots 73:180; sounds 768 12 0, fire 12 -1; roam at step 73 wait 1 now 0 dest set reload 1 of 2 "
         "s guide 3/0.2 to 1/0.99 show 0 wind-up 1.2 s"},
        {{"kind 16 behind a wall", 16, 1, 0, true},
         "shots 79:180; sounds fire 12 -1; runaway at step 79 wait 1 now 0 dest set runaway 1 for 1 s "
         "reload 1 of 3 s wind-up 1.3 s"},
        {{"kind 16 reloading", 16, 1, 0, false, true},
         "shots 121:180; sounds fire 12 -1; runaway at step 121 wait 1 now 0 dest set runaway 1 for 1 s "
         "reload 1 of 3 s wind-up 1.3 s"},
        {{"kind 20", 20},
         "shots 1:155 1:185 1:215; sounds fire 12 -1; runaway at step 1 wait 1 now 0 dest set runaway 1 "
         "for 1 s reload 1-1.5 of 3 s dir 0 dir_set 1 walking 1 wind-up 0 s"},
        {{"kind 16, target gone", 16, 1, 0, false, false, true},
         "shots; sounds ; roam at step 1 wait 1 now 0 dest -1 gun visible 1 wind-up 1.3 s"},
        {{"kind 16 aimed at itself", 16, 1, 0, false, false, false, 0, 0, true},
         "shots 79:180; sounds fire 12 -1; runaway at step 79 wait 1 now 0 dest -1 runaway 1 for 1 s "
         "reload 1 of 3 s wind-up 1.3 s"},
        {{"kind 15, target gone in the wind-up", 15, 1, 0, false, false, false, 20},
         "shots; sounds 768 12 0; roam at step 21 wait 1 now 0 dest -1 sprite idle shot_delay 1 reload 0.5 aim "
         "sound none gun visible 1 guide 3/0.2 to 2.21/0.41 show 0 wind-up 1.2 s"},
        {{"kind 2 paused for 10 steps", 2, 1, 0, false, false, false, 0, 10},
         "shots 11:185; sounds fire 12 -1; runaway at step 11 wait 1 now 0 dest set runaway 1 for 1 s reload 1 of 2 s "
         "wind-up 0 s"},
        {{"kind 2, target gone", 2, 1, 0, false, false, true},
         "shots; sounds ; roam at step 1 wait 1 now 0 dest -1 gun visible 1 wind-up 0 s"},
    };
    // All lines are joined and compared once, so a failure shows the differences of all the kinds
    // together.
    std::string got, want;
    for (const Want& w : cases) {
        got += RunGun(w.k);
        want += std::string(w.k.what) + ": " + w.line + "\n";
    }
    EXPECT_EQ(got, want);
}

}  // namespace enemy_attacks_gun
