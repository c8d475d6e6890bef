// Enemy attacks entered as the game enters them: every walking kind with an
// attack, left to its own movement states beside a living player, goes into
// its attack, strikes and leaves it again. The two kinds that never attack
// from roaming do so once the player has hit them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/enemies/EnemySupport.h"

namespace enemy_attacks_entry {

namespace var = game::var;
using controllerstep::Num;
using script::Get;
using script::Set;

constexpr double kAttack = game::row::EnemyAttackState;
constexpr int32_t kWall = game::object::o_swamp_wall_00;         // a plain o_LevelObject, 16 by 16 about its centre
constexpr int32_t kSpawnerEgg = game::object::o_spawner_egg;
constexpr int32_t kSparkSlug = game::object::o_spark_slug_bullet;

// Every walking kind that has an attack: its attack type as the kind table
// gives it, and what the attack leaves it doing.
struct Kind {
    double kind, type;
    const char* ends;
};
constexpr Kind kAttackers[] = {
    {1, 0, "strikes, leaves for hit"},       // stunned by the wall
    {2, 1, "strikes, leaves for runaway"},   {3, 1, "strikes, leaves for runaway"},
    {4, 2, "strikes, leaves for runaway"},   {5, 3, "strikes, leaves for die"},  // the ram dies on contact
    {6, 2, "strikes, leaves for runaway"},   {8, 4, "strikes, leaves for runaway"},
    {9, 5, "strikes, leaves for runaway"},   {10, 6, "strikes, leaves for runaway"},
    {11, 7, "strikes, leaves for roam"},     {12, 8, "strikes, leaves for roam"},
    {13, 9, "strikes, leaves for runaway"},  {14, 10, "strikes, leaves for runaway"},
    {15, 1, "strikes, leaves for roam"},     {16, 1, "strikes, leaves for runaway"},
    {19, 11, "strikes, leaves for roam"},    {20, 1, "strikes, leaves for runaway"},
    {21, 12, "strikes, leaves for roam"},    {23, 13, "strikes, leaves for runaway"},
    {24, 15, "strikes, leaves for runaway"}, {25, 16, "strikes, leaves for runaway"},
    {26, 14, "strikes, leaves for runaway"},
    {27, 17, "leaves for runaway"},  // the flight is no strike
    {28, 18, "strikes, leaves for runaway"},
};

// How the player meets a kind: at 90 px, at `near` px where the kind attacks
// only that close, and hit by the player first where it never attacks from
// roaming (its hit's end sends it into its attack).
struct Meeting {
    double near = 90;
    bool hit = false;
};
inline Meeting MeetingOf(double kind) {
    if (kind == 27) return {15, false};
    if (kind == 5 || kind == 6) return {90, true};
    return {};
}

struct Seen {
    double id = -1;
    int32_t entered = -1, struck = -1, left = -1;
    double type = -1, after = -1;
};

// One enemy of the kind near a living player in the fight, a wall beyond the
// player; what it did within thirty seconds (a kind that roams may take a
// while to come round to the player).
inline std::string LeftAlone(const Kind& k) {
    enemytest::EnemyRun run;
    auto seen = std::make_shared<Seen>();
    run.setUp = [&run, k, seen](int32_t, CInstance* c) {
        script::SetGlobal(var::free_enemies, 1);
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        const Meeting m = MeetingOf(k.kind);
        Set(p, var::x, 200 + m.near);
        Set(p, var::y, 150);
        Set(p, var::state, game::row::PlayerMoveState);
        Set(p, var::player_lives, 90);
        Set(p, var::player_ready_to_fight, 1);
        // The tutorial's pacing kind would not fight.
        script::SetGlobal(var::tutorial, 0);
        seen->id = enemytest::Make(c, k.kind, 200, 150);
        // The room's far wall, which ends the dashes.
        for (double y = 0; y <= 320; y += 16) script::BuiltinReal(c, c, game::builtin::instance_create_depth, 420, y, 0, kWall);
    };
    constexpr int32_t kFrames = 1800;
    run.beforeStep = [&run, k, seen](int32_t frame, CInstance* c) {
        CInstance* e = enemytest::Find(seen->id);
        const int32_t step = frame - run.enterFrame;
        if (e && step == 30 && MeetingOf(k.kind).hit) {
            script::Value r;
            script::Script(c, c, r, game::row::HitEnemy, seen->id, 0, 0, 0.1, 0, 0, Get(run.PlayerIn(0), var::id));
        }
        if (e) {
            const bool attacking = Get(e, var::state) == kAttack;
            if (attacking && seen->entered < 0) {
                seen->entered = step;
                seen->type = Get(e, var::attack_type);
            }
            if (attacking && seen->struck < 0 && Get(e, var::attack_now) == 1) seen->struck = step;
            // A shot or an egg leaves within the step that aims it.
            if (seen->entered >= 0 && seen->struck < 0)
                for (const gameharness::InstanceRecord& made : run.harness.created)
                    if (made.object == int32_t(Get(e, var::enemy_bullet)) || made.object == kSpawnerEgg ||
                        made.object == kSparkSlug)
                        seen->struck = step;
            if (!attacking && seen->entered >= 0 && seen->left < 0) {
                seen->left = step;
                seen->after = Get(e, var::state);
            }
        }
        // Done when the attack is over, or at the end of the thirty seconds.
        if (seen->left < 0 && frame != kFrames - 1) return;
        const std::string line = std::string(e ? "" : "gone, ") + "type " + Num(seen->type) +
                                 (seen->entered >= 0 ? " enters" : " never enters") + (seen->struck >= 0 ? ", strikes" : "") +
                                 (seen->left >= 0 ? ", leaves for " + enemytest::StateName(seen->after) : "");
        run.harness.Report(line);
        run.harness.FinishAfterThisFrame();
    };
    return run.Run(kFrames);
}

TEST(EnemyAttacksOwnEntry, EveryKindWithAnAttackEntersItFromItsMovementStatesStrikesAndLeaves) {
    std::string got, want;
    for (const Kind& k : kAttackers) {
        got += "kind " + Num(k.kind) + ": " + LeftAlone(k);
        want += "kind " + Num(k.kind) + ": type " + Num(k.type) + " enters, " + k.ends + "\n";
    }
    EXPECT_EQ(got, want);
}

}  // namespace enemy_attacks_entry
