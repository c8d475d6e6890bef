// The order of the engine generator's draws where a sequence of them once
// hung on the compiler: two draws, or an instance whose Create draws and a
// draw, that stood in one expression (the dungeon boss's thrown stones, the
// rift boss knocking an enemy aside, the red forest boss's smoke, the
// ability spark's spin, the roller's smoke and the snow chunk's spin); where
// a creator gives the new instance values it draws, which come after the
// instance's own Create (the roller's smoke and dust, the dungeon boss's
// lumps and tail, the graveyard boss's roll, the escape's arrival); where
// pieces that share a Create keep each their own order (the debris of the
// rift bush and of the swamp roots); and where no draw is made (the rift
// boss's loot at the portal). Each case drives the game's own script in a
// running level and reads the draws it made, in turn, with their arguments,
// against the order the game draws them in; then replays the generator from
// the case's seed to show that the records hold every draw made, with what
// it drew.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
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

// A run of draws: `times` over, or as many times as the draw `timesBack`
// places before the run drew, or over and over while its first draw (a
// chance that comes to nothing) drew at most `whileAtMost`.
struct Block {
    std::vector<std::string> draws;
    int32_t times = 1;
    int32_t timesBack = 0;
    double whileAtMost = NAN;
};

// The most a chance draw can draw and fail to beat `bar`: the game's
// comparisons let 0.00001 pass.
constexpr double kNoChance(double bar) { return bar + 0.00001; }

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

// A roller at (x, y) in its attack on the player, who stands at (px, py),
// heading `dir`, to roll before it shoots; none without a player.
CInstance* AttackingRoller(runstatetest::LevelRun& run, CInstance* c, double x, double y, double px, double py,
                           double dir) {
    CInstance* p = run.PlayerIn(0);
    if (!p) return nullptr;
    CInstance* e = gametest::Find(enemytest::Make(c, 13, x, y));
    if (!e) return nullptr;
    enemytest::HoldStill(e);
    runstatetest::AtRestInMoveState(p, px, py);
    Set(e, var::dir, dir);
    Set(e, var::dont_roll, 0);
    Set(e, var::state, game::row::EnemyAttackState);
    Set(e, var::enemy_dest, p->id);
    return e;
}

// A roller starting its attack on a player beside it: its smoke as it curls
// up, and no roll (the target is within reach).
Drive RollerSmoke(runstatetest::LevelRun& run, CInstance* c) {
    CInstance* e = AttackingRoller(run, c, 40, 60, 40, 60, 90);
    if (!e) return nullptr;
    Set(e, var::attack_wait, 1);
    return RunScript(e, game::row::EnemyAttackState);
}

inline double Count(CInstance* c, int32_t object) {
    return script::BuiltinReal(c, c, game::builtin::instance_number, object);
}
// The call run again, up to `most` times, until an instance of `object` is
// made or `going` says the scene is over.
inline Drive UntilMade(CInstance* c, int32_t object, Drive step, std::function<bool()> going, int32_t most) {
    if (!step) return nullptr;
    return [c, object, step, going, most] {
        const double before = Count(c, object);
        for (int32_t n = 0; n < most && Count(c, object) == before && going(); ++n) step();
    };
}

// A roller curled up at (60, 140) and rolling east at a player 360 px away
// in the open: its steps until the first puff of dust. The step's time
// factor is 1, so each step's chance of dust is the draw above 0.95.
Drive RollerDust(runstatetest::LevelRun& run, CInstance* c) {
    CInstance* e = AttackingRoller(run, c, 60, 140, 420, 140, 0);
    if (!e) return nullptr;
    SetGlobal(var::dtr, 1);
    Set(e, var::a_roll_multi, 0.05);
    Set(e, var::attack_wait, 0);
    Set(e, var::attack_now, 1);
    return UntilMade(c, object::o_smoke_small, RunScript(e, game::row::EnemyAttackState),
                     [e] { return script::Eq(script::Get(e, var::dont_roll), 0); }, 400);
}

// The dungeon boss's lump flying east with a wall cell just ahead, not yet
// explosive: it bounces off.
Drive LumpBounce(runstatetest::LevelRun& run, CInstance* c) {
    SetGlobal(var::world_number, 4);
    if (CInstance* p = run.PlayerIn(0)) runstatetest::AtRestInMoveState(p, 420, 40);
    Made(c, object::o_swamp_wall_00, 112, 112);
    CInstance* lump = Made(c, object::o_dungeon_boss_projectile, 108, 120);
    if (!lump) return nullptr;
    Set(lump, var::dir, 0);
    Set(lump, var::can_explode, 0);
    return RunScript(lump, game::row::DungeonBossProjectile);
}

// The lump's timed burst.
Drive LumpBurst(runstatetest::LevelRun&, CInstance* c) {
    SetGlobal(var::world_number, 4);
    return RunScript(Made(c, object::o_dungeon_boss_projectile, 200, 150), game::row::DungeonBossProjectileAlarm0);
}

// The dungeon boss's tail at the end of its first throw, at the first level.
Drive TailThrow(runstatetest::LevelRun& run, CInstance* c) {
    SetGlobal(var::world_number, 4);
    if (CInstance* p = run.PlayerIn(0)) runstatetest::AtRestInMoveState(p, 420, 40);
    CInstance* tail = Made(c, object::o_dungeon_boss_tail, 272, 192);
    if (!tail) return nullptr;
    Set(tail, var::boss_level, 1);
    Set(tail, var::boss_died, 0);
    Set(tail, var::spawn_times, 0);
    Set(tail, var::sprite_index, sprite::s_dungeon_boss_pieces_spawn);
    // The walkers it throws take their kind from the level's generator,
    // which a level keeps only while it is being built.
    auto generator = std::make_shared<playertest::SpawnAsGenerator>();
    const Drive end = RunScript(tail, game::row::DungeonBossTailEnd);
    return [generator, end] { end(); };
}

// The graveyard boss at the start of its roll, at (x, y), heading east.
CInstance* RollingBoss(CInstance* c, double x, double y) {
    SetGlobal(var::world_number, 1);
    SetGlobal(var::inv_rubber_gloves, 0);
    SetGlobal(var::artefact_deadly_plant, 0);
    SetGlobal(var::dtr, 1);
    CInstance* boss = Made(c, object::o_graveyard_boss, x, y, -y);
    if (!boss) return nullptr;
    for (const VariableRefEntry* v : {&var::attack_roll_count, &var::bone_emitted, &var::eat_bone, &var::hit_on_attack,
                                      &var::boss_died, &var::roll_to_center, &var::attack_first_time})
        Set(boss, *v, 0);
    Set(boss, var::state, game::row::GraveyardBossAttackState);
    Set(boss, var::attack_type_selected, 1);
    Set(boss, var::attack_type, 1);
    Set(boss, var::boss_level, 3);
    Set(boss, var::boss_lives, 100);
    Set(boss, var::boss_lives_full, 100);
    Set(boss, var::rolling_sound, -4);
    Set(boss, var::roll_bounce, 2);
    Set(boss, var::dir, 0);
    return boss;
}

// At full speed into a wall cell right ahead: the crash.
Drive GraveCrash(runstatetest::LevelRun& run, CInstance* c) {
    if (CInstance* p = run.PlayerIn(0)) runstatetest::AtRestInMoveState(p, 420, 40);
    CInstance* boss = RollingBoss(c, 100, 120);
    if (!boss) return nullptr;
    Made(c, object::o_swamp_wall_00, 112, 112);
    Set(boss, var::attack_cycle, 1);
    Set(boss, var::roll_spd, 4);
    Set(boss, var::roll_spd_max, 4);
    return RunScript(boss, game::row::GraveyardBossAttackState);
}

// Spinning up in the open: its steps until the first puffs.
Drive GraveSpinUp(runstatetest::LevelRun& run, CInstance* c) {
    if (CInstance* p = run.PlayerIn(0)) runstatetest::AtRestInMoveState(p, 420, 40);
    CInstance* boss = RollingBoss(c, 120, 192);
    if (!boss) return nullptr;
    Set(boss, var::attack_cycle, 0);
    Set(boss, var::roll_spd, 0.2);
    Set(boss, var::roll_spd_max, 3.4);
    Set(boss, var::delta_image_speed, 0.1);
    return UntilMade(c, object::o_smoke, RunScript(boss, game::row::GraveyardBossAttackState),
                     [boss] { return script::Eq(script::Get(boss, var::attack_cycle), 0); }, 100);
}

// The escape from the vortex with its way already flown: its first step
// leaves one trail mote and arrives.
Drive EscapeArrives(runstatetest::LevelRun&, CInstance* c) {
    SetGlobal(var::world_number, 5);
    CInstance* escape = Made(c, object::o_nix_escape, 272, 150);
    if (!escape) return nullptr;
    Set(escape, var::dist, 0);
    return RunScript(escape, game::row::NixEscape);
}

// What a puff's own Create draws: its speed, way, turn and look.
std::vector<std::string> SmallPuffCreate() {
    return {Draw("puff", "random_range", {0.1, 0.3}), Draw("puff", "irandom", {360}),
            Draw("puff", "choose", {-3, -2, -1, 1, 2, 3}),
            Draw("puff", "choose", {sprite::s_smoke_4, sprite::s_smoke_5, sprite::s_smoke_6})};
}
std::vector<std::string> PuffCreate() {
    return {Draw("puff", "random_range", {0.4, 0.9}), Draw("puff", "irandom", {360}),
            Draw("puff", "choose", {-5, -4, -3, 3, 4, 5}),
            Draw("puff", "choose",
                 {sprite::s_smoke_1, sprite::s_smoke_2, sprite::s_smoke_3, sprite::s_smoke_4, sprite::s_smoke_5,
                  sprite::s_smoke_6})};
}
// The escape's smoke mote's own Create: its look, speed, size, turn and angle.
std::vector<std::string> MoteCreate() {
    return {Draw("mote", "choose", {sprite::s_nix_escape_smoke_part_1, sprite::s_nix_escape_smoke_part_2}),
            Draw("mote", "random_range", {1, 4}), Draw("mote", "random_range", {0.8, 1.3}),
            Draw("mote", "random_range", {0.5, 3}), Draw("mote", "choose", {-1, 1}), Draw("mote", "irandom", {359})};
}
// `made` and then `then`.
std::vector<std::string> Then(std::vector<std::string> made, const std::vector<std::string>& then) {
    made.insert(made.end(), then.begin(), then.end());
    return made;
}

// A debris piece's Create: its jitter, x before y, its spin's two draws in
// the order given, its picture, then its hop's way, speed, rise and fall.
Block DebrisCreate(const std::vector<std::string>& spin, const std::vector<double>& pictures) {
    return {Then(Then({Draw("piece", "irandom_range", {-6, 6}), Draw("piece", "irandom_range", {-6, 6})}, spin),
                 {Draw("piece", "choose", pictures), Draw("piece", "irandom", {360}),
                  Draw("piece", "random_range", {0.4, 0.8}), Draw("piece", "random_range", {0.87, 0.9}),
                  Draw("piece", "random_range", {1.08, 1.12})})};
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
        {"the roller's attack start: each smoke's distance before its side, x before y, then the smoke, then "
         "its speed and way",
         {{object::o_Enemy, "roller"}, {object::o_smoke_small, "puff"}},
         RollerSmoke,
         {{{Draw("roller", "irandom_range", {2, 4})}},
          {Then({Draw("roller", "irandom", {4}), Draw("roller", "choose", {1, -1}), Draw("roller", "irandom", {4}),
                 Draw("roller", "choose", {1, -1})},
                Then(SmallPuffCreate(),
                     {Draw("roller", "random_range", {0.2, 0.4}), Draw("roller", "irandom_range", {-40, 40})})),
           0,
           1}}},
        {"the roller's roll: its dust made before its speed and way",
         {{object::o_Enemy, "roller"}, {object::o_smoke_small, "puff"}},
         RollerDust,
         {{{Draw("roller", "random", {1})}, 0, 0, kNoChance(0.95)},
          {Then({Draw("roller", "random", {1})},
                Then(SmallPuffCreate(),
                     {Draw("roller", "random_range", {0.8, 1.5}), Draw("roller", "irandom_range", {-15, 15})}))}}},
        {"the dungeon boss's lump bouncing: each smoke made before its speed and way",
         {{object::o_dungeon_boss_projectile, "lump"}, {object::o_smoke, "puff"}},
         LumpBounce,
         {{{Draw("lump", "irandom_range", {-10, 10}), Draw("lump", "irandom_range", {120, 240}),
            Draw("lump", "random_range", {0.5, 1.5})},
           3},
          {{Draw("lump", "irandom_range", {2, 3})}},
          {Then(PuffCreate(), {Draw("lump", "random_range", {0.3, 0.6}), Draw("lump", "irandom_range", {120, 240})}),
           0,
           1},
          {{Draw("lump", "irandom_range", {-20, 20})}}},
         true},
        {"the dungeon boss's lump bursting: each smoke made before its speed",
         {{object::o_dungeon_boss_projectile, "lump"}, {object::o_smoke, "puff"}},
         LumpBurst,
         {{{Draw("lump", "irandom_range", {5, 7})}},
          {Then(PuffCreate(), {Draw("lump", "random_range", {0.3, 0.6})}), 0, 1},
          {{Draw("lump", "irandom_range", {7, 9})}}},
         true},
        {"the dungeon boss's tail throwing: each smoke made before its speed and way",
         {{object::o_dungeon_boss_tail, "tail"}, {object::o_smoke, "puff"}},
         TailThrow,
         {{{Draw("tail", "random_range", {2.5, 4})}},
          {{Draw("tail", "irandom", {359})}, 3},
          {{Draw("tail", "irandom_range", {3, 4})}},
          {Then(PuffCreate(), {Draw("tail", "random_range", {0.3, 0.8}), Draw("tail", "irandom_range", {135, 45})}),
           0,
           1}}},
        {"the graveyard boss's crash: each smoke's place, then the smoke, then its speed",
         {{object::o_graveyard_boss, "boss"}, {object::o_smoke, "puff"}},
         GraveCrash,
         {{{Draw("boss", "irandom_range", {-15, 15}), Draw("boss", "irandom_range", {-15, 15})}, 6},
          {{Draw("boss", "irandom_range", {10, 15})}},
          {Then({Draw("boss", "irandom_range", {-15, 15}), Draw("boss", "irandom_range", {-15, 15})},
                Then(PuffCreate(), {Draw("boss", "random_range", {0.3, 0.6})})),
           0,
           1}},
         true},
        {"the graveyard boss's spin-up: each smoke's place, then the smoke, then its speed",
         {{object::o_graveyard_boss, "boss"}, {object::o_smoke, "puff"}},
         GraveSpinUp,
         {{{Draw("boss", "random", {1})}, 0, 0, kNoChance(0.75)},
          {{Draw("boss", "random", {1}), Draw("boss", "irandom_range", {1, 3})}},
          {Then({Draw("boss", "irandom_range", {-15, 15}), Draw("boss", "irandom_range", {-15, 15})},
                Then(PuffCreate(), {Draw("boss", "random_range", {0.3, 0.6})})),
           0,
           1}}},
        {"the escape's arrival: each smoke mote made before its way, speed, shrink and size",
         {{object::o_nix_escape, "escape"}, {object::o_nix_escape_smoke_part, "mote"}},
         EscapeArrives,
         {{{Draw("escape", "irandom_range", {-3, 3}), Draw("escape", "irandom_range", {-3, 3}),
            Draw("escape", "irandom_range", {-10, 10})}},
          {Then(MoteCreate(),
                {Draw("escape", "irandom_range", {150, 210}), Draw("escape", "random_range", {0.013, 0.016}),
                 Draw("escape", "random_range", {0.8, 1.15})}),
           10},
          {Then(MoteCreate(),
                {Draw("escape", "irandom_range", {175, 185}), Draw("escape", "random_range", {4.5, 5}),
                 Draw("escape", "random_range", {0.013, 0.016}), Draw("escape", "random_range", {0.8, 1.15})}),
           4}},
         true},
        {"the rift bush's debris: the spin's way drawn before its speed",
         {{object::o_rift_bush_part, "piece"}},
         Creation<object::o_rift_bush_part>,
         {DebrisCreate({Draw("piece", "choose", {-1, 1}), Draw("piece", "irandom_range", {4, 10})},
                       {sprite::s_rift_bush_part_dust_1, sprite::s_rift_bush_part_dust_2,
                        sprite::s_rift_bush_part_dust_3, sprite::s_rift_bush_part_dust_4,
                        sprite::s_rift_bush_part_dust_5})}},
        {"the swamp roots' debris: the spin's speed drawn before its way",
         {{object::o_swamp_root_part, "piece"}},
         Creation<object::o_swamp_root_part>,
         {DebrisCreate({Draw("piece", "irandom_range", {4, 10}), Draw("piece", "choose", {-1, 1})},
                       {sprite::s_swamp_root_part_dust_1, sprite::s_swamp_root_part_dust_2,
                        sprite::s_swamp_root_part_dust_3, sprite::s_swamp_root_part_dust_4})}},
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
        int32_t times = b.times;
        if (b.timesBack > 0) {
            const size_t at = want.size() >= size_t(b.timesBack) ? want.size() - size_t(b.timesBack) : seen.drawn.size();
            times = at < seen.drawn.size() ? int32_t(seen.drawn[at]) : 0;
        } else if (!std::isnan(b.whileAtMost)) {
            times = 0;
            for (size_t at = want.size(); at < seen.draws.size() && seen.draws[at] == b.draws[0] &&
                                          seen.drawn[at] <= b.whileAtMost;
                 at += b.draws.size())
                ++times;
        }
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

// The rift boss's jump into the portal: its loot comes out at the portal
// itself, so no draw is made for the loot's place, only each piece's speed
// and way; the smoke's count and each puff's speed and way come next, from
// the generator as the loot left it.
TEST(RandomDrawOrder, TheRiftBossLootAtThePortalDrawsNothingForItsPlace) {
    runstatetest::LevelRun run;
    run.harness.recordRandomDraws = true;
    run.setUp = [&run](int32_t, CInstance* c) {
        run.harness.FinishAfterThisFrame();
        SetGlobal(var::world_number, 5);
        SetGlobal(var::current_boss_level, 0);
        SetGlobal(var::mp_enemies_lives, 1);
        SetGlobal(var::artefact_mp_enemies_lives, 1);
        CInstance* boss = Made(c, object::o_evil_teal, 200, 190, -190);
        if (!boss) return run.harness.Report("scene: not made");
        Set(boss, var::sprite_index, sprite::s_evil_teal_portal_jump);
        gametest::Seed(c, kSeed);
        const size_t from = run.harness.randomDraws.size();
        const size_t madeFrom = run.harness.created.size();
        RunScript(boss, game::row::EvilTealEnd)();
        const std::vector<RandomDraw> window(run.harness.randomDraws.begin() + std::ptrdiff_t(from),
                                             run.harness.randomDraws.end());
        // The loot's pieces, and where each came out.
        int32_t pieces = 0;
        for (size_t i = madeFrom; i < run.harness.created.size(); ++i) {
            const gameharness::InstanceRecord& made = run.harness.created[i];
            if (made.object != object::o_coin && made.object != object::o_key && made.object != object::o_hearth &&
                made.object != object::o_item)
                continue;
            ++pieces;
            CInstance* piece = InstanceHash::Find(made.id);
            run.harness.Report("piece: " + (piece ? Num(script::Get(piece, var::x)) + " " +
                                                        Num(script::Get(piece, var::y))
                                                  : std::string("gone")));
        }
        const OrderCase k{"", {{object::o_evil_teal, "boss"}, {object::o_smoke, "puff"}}, nullptr, {}};
        const Seen seen = Whose(k, window);
        std::vector<std::string> want;
        for (int32_t i = 0; i < pieces; ++i)
            want = Then(want, {Draw("boss", "random_range", {2.8, 4}), Draw("boss", "irandom_range", {-40, 40})});
        want.push_back(Draw("boss", "irandom_range", {5, 6}));
        const size_t count = size_t(pieces) * 2;
        const int32_t puffs = count < seen.drawn.size() ? int32_t(seen.drawn[count]) : 0;
        for (int32_t i = 0; i < puffs; ++i)
            want = Then(want, Then(PuffCreate(), {Draw("boss", "random_range", {0.5, 1.5}),
                                                  Draw("boss", "random_range", {230, 310})}));
        for (const std::string& d : seen.draws) run.harness.Report("drawn: " + d);
        for (const std::string& d : want) run.harness.Report("wanted: " + d);
        run.harness.Report("replay: " + Replay(c, window));
    };
    const std::string report = run.Run(run.enterFrame + 1);
    EXPECT_EQ(Lines(report, "scene"), "");
    EXPECT_NE(Lines(report, "piece"), "");
    std::istringstream pieces(Lines(report, "piece"));
    for (std::string line; std::getline(pieces, line);) EXPECT_EQ(line, "270 98");
    EXPECT_EQ(Lines(report, "drawn"), Lines(report, "wanted"));
    EXPECT_EQ(Lines(report, "replay").rfind("the generator's own", 0), 0u) << Lines(report, "replay");
}

}  // namespace random_draw_order
