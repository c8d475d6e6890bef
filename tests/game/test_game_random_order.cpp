// The order of the engine generator's draws where a sequence of them once
// hung on the compiler: two draws, or an instance whose Create draws and a
// draw, that stood in one expression (the dungeon boss's thrown stones, the
// rift boss knocking an enemy aside, the red forest boss's smoke, the
// ability spark's spin, the roller's smoke and the snow chunk's spin). Each
// case drives the game's own script in a running level and reads the draws
// it made, in turn, with their arguments, against the order the game draws
// them in; then replays the generator from the case's seed to show that the
// records hold every draw made, with what it drew.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/enemies/EnemySupport.h"

namespace random_draw_order {

namespace var = game::var;
namespace object = game::object;
namespace sprite = game::sprite;
using controllerstep::Num;
using gameharness::RandomDraw;
using script::Set;
using script::SetGlobal;

constexpr double kSeed = 1761;

// A draw as the records show it: who drew (the case's name for the
// instance's object), the built-in and its arguments.
std::string Draw(const std::string& who, const std::string& function, const std::vector<double>& args) {
    std::string line = who + " " + function + "(";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + Num(args[i]);
    return line + ")";
}

// A run of draws: `times` over, or as many times as the draw at `timesFrom`
// (its place in the whole sequence read) drew.
struct Block {
    std::vector<std::string> draws;
    int32_t times = 1;
    int32_t timesFrom = -1;
};

// The call whose draws are read.
using Drive = std::function<void()>;

struct OrderCase {
    const char* name;
    // The objects whose instances' draws are read, with the names the draws go by.
    std::vector<std::pair<int32_t, const char*>> whose;
    // Makes the scene in a running level and hands back the call to read
    // (none when the scene could not be made).
    std::function<Drive(runstatetest::LevelRun& run, CInstance* controller)> ready;
    std::vector<Block> expected;
    // Draws after the expected ones are not read: what follows hangs on what
    // was drawn, and no two of those stand in one expression.
    bool more = false;
};

inline CInstance* Made(CInstance* c, int32_t object, double x, double y, double depth = 0) {
    return gametest::Find(gametest::Make(c, object, x, y, depth));
}
inline Drive RunScript(CInstance* self, int32_t row) {
    if (!self) return nullptr;
    return [self, row] {
        script::Value r;
        script::Script(self, self, r, row);
    };
}

// The dungeon boss up and spitting: the step of its attack that throws the volley.
Drive Volley(runstatetest::LevelRun&, CInstance* c) {
    SetGlobal(var::world_number, 4);
    SetGlobal(var::loop_number, 0);
    SetGlobal(var::current_boss_level, 0);
    SetGlobal(var::mp_enemies_lives, 1);
    SetGlobal(var::artefact_mp_enemies_lives, 1);
    SetGlobal(var::mp_enemies_damage, 1);
    Made(c, object::o_dungeon_boss_hole, 272, 192);
    CInstance* boss = Made(c, object::o_dungeon_boss, 273, 192);
    if (!boss) return nullptr;
    Set(boss, var::state, game::row::DungeonBossAttackState);
    Set(boss, var::attack_type_selected, 1);
    Set(boss, var::attack_type, 0);
    Set(boss, var::attack_cycle, 2);
    Set(boss, var::can_spit, 1);
    Set(boss, var::sprite_index, sprite::s_dungeon_boss_common_out);
    Set(boss, var::delta_image_speed, 0);
    Set(boss, var::image_index, 1);
    return RunScript(boss, game::row::DungeonBossAttackState);
}

// The rift boss's run, one step, with an enemy 10 px straight ahead.
Drive KnockAside(runstatetest::LevelRun& run, CInstance* c) {
    SetGlobal(var::world_number, 5);
    SetGlobal(var::artefacts_collected, 0);
    SetGlobal(var::mp_enemies_lives, 1);
    SetGlobal(var::artefact_mp_enemies_lives, 1);
    SetGlobal(var::mp_enemies_damage, 1);
    SetGlobal(var::final_hit_scene, 0);
    if (CInstance* p = run.PlayerIn(0)) runstatetest::AtRestInMoveState(p, 520, 30);
    CInstance* boss = Made(c, object::o_evil_teal, 200, 190, -190);
    if (!boss) return nullptr;
    Set(boss, var::visible, 1);
    Set(boss, var::state, game::row::EvilTealAttackState);
    Set(boss, var::can_take_damage, 1);
    Set(boss, var::attack_type_selected, 1);
    Set(boss, var::attack_type, 0);
    Set(boss, var::dir, 0);
    Set(boss, var::spd_run, 0);
    CInstance* enemy = gametest::Find(enemytest::Make(c, 0, 210, 190));
    if (!enemy) return nullptr;
    Set(enemy, var::knockoff, 0);
    return RunScript(boss, game::row::EvilTealAttackState);
}

// The red forest boss's rise at its first frame: the music, its shards and
// its ring of smoke.
Drive RiseSmoke(runstatetest::LevelRun& run, CInstance* c) {
    SetGlobal(var::world_number, 3);
    SetGlobal(var::current_boss_level, 1);
    SetGlobal(var::mp_enemies_lives, 1);
    SetGlobal(var::artefact_mp_enemies_lives, 1);
    if (CInstance* p = run.PlayerIn(0)) runstatetest::AtRestInMoveState(p, 40, 40);
    CInstance* boss = Made(c, object::o_redforest_boss, 272, 182);
    if (!boss) return nullptr;
    Set(boss, var::delta_image_speed, 0);
    Set(boss, var::image_index, 1);
    Set(boss, var::boss_music_playing, 0);
    return RunScript(boss, game::row::RedForestBossAppearState);
}

// A roller starting its attack on a player beside it: its smoke as it curls
// up, and no roll (the target is within reach).
Drive RollerSmoke(runstatetest::LevelRun& run, CInstance* c) {
    CInstance* p = run.PlayerIn(0);
    if (!p) return nullptr;
    CInstance* e = gametest::Find(enemytest::Make(c, 13, 40, 60));
    if (!e) return nullptr;
    enemytest::HoldStill(e);
    runstatetest::AtRestInMoveState(p, 40, 60);
    Set(e, var::dir, 90);
    Set(e, var::dont_roll, 0);
    Set(e, var::state, game::row::EnemyAttackState);
    Set(e, var::enemy_dest, p->id);
    Set(e, var::attack_wait, 1);
    return RunScript(e, game::row::EnemyAttackState);
}

// A new instance of `Object`: its Create is what is read.
template <int32_t Object>
Drive Creation(runstatetest::LevelRun&, CInstance* c) {
    return [c] { gametest::Make(c, Object, 120, 100); };
}

const std::vector<OrderCase>& Cases() {
    static const std::vector<OrderCase> cases = {
        {"the dungeon boss's volley: each stone is made before its way is drawn",
         {{object::o_dungeon_boss, "boss"}, {object::o_dungeon_boss_small_stone, "stone"}},
         Volley,
         {// The lumps' own Creates are not read; each smoke's speed and way.
          {{Draw("boss", "random_range", {1, 2}), Draw("boss", "irandom_range", {-40, 70})}, 5},
          {{Draw("boss", "irandom_range", {-3, 3}), Draw("boss", "irandom_range", {-5, 5}),
            Draw("stone", "choose",
                 {sprite::s_dungeon_boss_projectile_part_6, sprite::s_dungeon_boss_projectile_part_7,
                  sprite::s_dungeon_boss_small_stone_2, sprite::s_dungeon_boss_small_stone_3}),
            Draw("stone", "random_range", {0.5, 3}), Draw("stone", "choose", {1, -1}),
            Draw("stone", "random_range", {3, 5}), Draw("stone", "random_range", {0.03, 0.05}),
            Draw("boss", "irandom_range", {-60, 90})},
           5}}},
        {"the rift boss's run: an enemy ahead is knocked to a side drawn before its angle",
         {{object::o_Enemy, "enemy"}},
         KnockAside,
         {{{Draw("enemy", "choose", {-1, 1}), Draw("enemy", "irandom_range", {60, 120})}}}},
        {"the red forest boss's rise: each puff's side before its distance, x before y",
         {{object::o_redforest_boss, "boss"}},
         RiseSmoke,
         {{{Draw("boss", "irandom_range", {13, 17})}},
          {{Draw("boss", "irandom_range", {10, 12})}},
          {{Draw("boss", "choose", {1, -1}), Draw("boss", "irandom_range", {6, 12}), Draw("boss", "choose", {1, -1}),
            Draw("boss", "irandom_range", {6, 12}), Draw("boss", "random_range", {0.5, 2}),
            Draw("boss", "irandom_range", {-90, 90}), Draw("boss", "random_range", {0.01, 0.02})},
           0,
           1}}},
        {"the ability spark's Create: the spin's size before its side",
         {{object::o_ability_spark, "spark"}},
         Creation<object::o_ability_spark>,
         {{{Draw("spark", "irandom", {359}), Draw("spark", "random_range", {0.5, 0.6}),
            Draw("spark", "random_range", {4, 8}), Draw("spark", "choose", {1, -1}), Draw("spark", "irandom", {359})}}},
         true},
        {"the roller's attack start: each smoke's distance before its side, x before y",
         {{object::o_Enemy, "roller"}},
         RollerSmoke,
         {{{Draw("roller", "irandom_range", {2, 4})}},
          {{Draw("roller", "irandom", {4}), Draw("roller", "choose", {1, -1}), Draw("roller", "irandom", {4}),
            Draw("roller", "choose", {1, -1}), Draw("roller", "random_range", {0.2, 0.4}),
            Draw("roller", "irandom_range", {-40, 40})},
           0,
           0}}},
        {"the snow chunk's Create: the spin's side before its size",
         {{object::o_snowball_cannon_part, "chunk"}},
         Creation<object::o_snowball_cannon_part>,
         {{{Draw("chunk", "choose",
                 {sprite::s_snowball_cannon_chunk_0, sprite::s_snowball_cannon_chunk_1, sprite::s_snowball_cannon_chunk_2,
                  sprite::s_snowball_cannon_chunk_3}),
            Draw("chunk", "irandom", {359}), Draw("chunk", "choose", {1, -1}), Draw("chunk", "random_range", {2, 4})}}}},
    };
    return cases;
}

// The draws of the case's objects, in turn, each with what it drew.
struct Seen {
    std::vector<std::string> draws;
    std::vector<double> drawn;
};
Seen Whose(const OrderCase& k, const std::vector<RandomDraw>& window) {
    Seen seen;
    for (const RandomDraw& d : window) {
        CInstance* by = d.instance >= 0 ? InstanceHash::Find(d.instance) : nullptr;
        const char* who = nullptr;
        for (const auto& [object, name] : k.whose)
            if (by && by->objectIndex == object) who = name;
        if (!who) continue;
        // None of these draws is given texts: one that were would show it.
        seen.draws.push_back(Draw(who, d.function, d.numbers) + (d.texts.empty() ? "" : " and texts"));
        seen.drawn.push_back(d.result);
    }
    return seen;
}

// The expected sequence, the repeats counted by what the counting draw drew.
std::vector<std::string> Expected(const OrderCase& k, const Seen& seen) {
    std::vector<std::string> want;
    for (const Block& b : k.expected) {
        const size_t from = size_t(b.timesFrom);
        const int32_t times = b.timesFrom < 0 ? b.times : from < seen.drawn.size() ? int32_t(seen.drawn[from]) : 0;
        for (int32_t t = 0; t < times; ++t) want.insert(want.end(), b.draws.begin(), b.draws.end());
    }
    return want;
}

// The generator from the case's seed again, drawing what the window drew
// (every instance's draws, in the order made): where a record's result
// differs, some draw went by the records, or the record is not what was drawn.
std::string Replay(CInstance* c, const std::vector<RandomDraw>& window) {
    gametest::Seed(c, kSeed);
    for (size_t i = 0; i < window.size(); ++i) {
        const RandomDraw& d = window[i];
        const double again = controllerstep::Call(c, d.function.c_str(), d.numbers);
        if (again != d.result)
            return "draw " + Num(double(i)) + " " + d.function + " drew " + Num(d.result) + ", the generator gives " +
                   Num(again);
    }
    return "the generator's own, " + Num(double(window.size())) + " draws";
}

// The lines the run reported under `key` ("<key>: <line>"), in turn.
std::string Lines(const std::string& report, const std::string& key) {
    std::istringstream in(report);
    std::string lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ": ", 0) == 0) lines += line.substr(key.size() + 2) + "\n";
    return lines;
}

TEST(RandomDrawOrder, EachPlaceDrawsInTheOrderTheGameGivesWhateverTheCompiler) {
    for (const OrderCase& k : Cases()) {
        SCOPED_TRACE(k.name);
        runstatetest::LevelRun run;
        run.harness.recordRandomDraws = true;
        run.setUp = [&run, &k](int32_t, CInstance* c) {
            run.harness.FinishAfterThisFrame();
            const Drive drive = k.ready(run, c);
            if (!drive) return run.harness.Report("scene: not made");
            gametest::Seed(c, kSeed);
            const size_t from = run.harness.randomDraws.size();
            drive();
            const std::vector<RandomDraw> window(run.harness.randomDraws.begin() + std::ptrdiff_t(from),
                                                 run.harness.randomDraws.end());
            Seen seen = Whose(k, window);
            const std::vector<std::string> want = Expected(k, seen);
            if (k.more && seen.draws.size() > want.size()) seen.draws.resize(want.size());
            for (const std::string& d : seen.draws) run.harness.Report("drawn: " + d);
            for (const std::string& d : want) run.harness.Report("wanted: " + d);
            run.harness.Report("replay: " + Replay(c, window));
        };
        const std::string report = run.Run(run.enterFrame + 1);
        EXPECT_EQ(Lines(report, "scene"), "");
        EXPECT_NE(Lines(report, "wanted"), "");
        EXPECT_EQ(Lines(report, "drawn"), Lines(report, "wanted"));
        EXPECT_EQ(Lines(report, "replay").rfind("the generator's own", 0), 0u) << Lines(report, "replay");
    }
}

}  // namespace random_draw_order
