// The walking and flying enemies' kind table: one case per enemy_type writes
// the kind's statistics, sprites, sounds and display name on the enemy. It is
// plain data; the enemy's Create applies it. Times are seconds here and
// become steps at the game speed read on entry.
#include <cmath>
#include <limits>
#include <string>

#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"

namespace enemy_kinds {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

// A column a kind does not write.
constexpr double kNo = std::numeric_limits<double>::quiet_NaN();
// One more than the highest enemy_type the table serves, so the types run from 0 to 28. It sizes
// kTable and also bounds the search in tsl_Script_SwitchEnemy. A larger number without a new row
// would still compile and give a kind made of zeros, while a row beyond the number does not
// compile.
constexpr int kKinds = 29;

// One row of kTable. The rows are filled by position, so the order of these fields is the order of
// the columns: a field added or moved in the middle shifts the later values of all the rows, often
// without a compile error because nearly everything is a number. The fields that may hold kNo are
// nearBy and attackHit, and WriteKind passes just those two through SetIf.
struct Kind {
    // combat and attack
    double lives, damage, touchDamage, knockoff, knockoffFade, kickoff, attack, attackType, touchAttack, haveGun;
    // Goes to attack_wait_time multiplied by the game speed: 0.4 at a speed of 60 steps per second
    // becomes 24 steps.
    double waitSeconds;
    // Asks Steps for a whole number of steps. Only kind 10 sets it: its 0.2 s at a speed of 144 is
    // 28.8 and is rounded to 29, where other kinds would keep the fraction.
    bool waitRounded;
    // movement and behaviour
    double spd, roamSpd, attackSpd, maxDist, stopDist, usePath, gotoWalk, nearBy, destroyMumble, depthAfterDeath;
    // Number inside the language map's key, not the row's own index: kind 1 uses 6 and kind 7 uses
    // 1. The numbers have gaps (2, 9, 14, 19 and 23 are not used), so a new row needs a number
    // that the language map knows, not simply the next one.
    int nameKey;
    // state sprites (showSprite outside the rift; showRift in it)
    game::SpriteIndex idle, walk, dead, hit, attackGo, attackNr, attackHit, shadow, ice, showSprite, showRift;
    // animation speeds
    double imgIdle, imgWalk, imgRoam, imgAttack, imgAttackNr;
    // depth, offsets, hit box
    double depth, alphaY, shadowY, iceY, x1Left, x1Right, y1, x2Left, x2Right, y2;
    // speech bubble
    game::SoundIndex mumble[3];
    // Entry i belongs to the sound mumble[i]. Unlike waitSeconds, these times reach the enemy
    // exactly as written here, without the game speed factor, so whoever reads mumble_time has to
    // treat them as unscaled.
    double mumbleTime[3], mumbleDist;
};

// clang-format off
constexpr Kind kTable[kKinds] = {
    {1, 1, 1, 1.6, 0.15, 1.2, 0, -1, 1, 0, 0, false,   0.8, 0.4, -1, 150, 20, 1, 1, kNo, 0, 1,   0,
     game::sprite::s_walker_idle, game::sprite::s_walker_walk, game::sprite::s_walker_dead, game::sprite::s_walker_hit, -1, -1, kNo, game::sprite::s_walker_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_walker, game::sprite::s_killedby_walker,   0.15, 0.24, 0.15, 0, 0,
     -6, 2, 5, 4, -6, -6, -2, 6, 6, 6,   {game::sound::snd_walker_mumble_1, game::sound::snd_walker_mumble_2, game::sound::snd_walker_mumble_3}, {1.4, 0.8, 0.7}, 5},
    {7, 3, 0, 4, 0.15, 0.7, 1, 0, 0, 0, 0.4, false,   0.8, 0.4, 2, 150, 120, 0, 0, kNo, 0, 1,   6,
     game::sprite::s_armoured_charger_idle, game::sprite::s_armoured_charger_walk, game::sprite::s_armoured_charger_dead, game::sprite::s_armoured_charger_hit, game::sprite::s_armoured_charger_attack, game::sprite::s_armoured_charger_attack_wind_up, game::sprite::s_armoured_charger_attack_hit, game::sprite::s_armoured_charger_shadow, game::sprite::s_armoured_charger_ice, game::sprite::s_killedby_armoured_charger, game::sprite::s_killedby_armoured_charger,   0.15, 0.24, 0.15, 0.5, 0,
     -6, -5, 6, 3, -12, -8, -16, 8, 12, 6,   {game::sound::snd_armoured_charger_mumble_1, game::sound::snd_armoured_charger_mumble_2, game::sound::snd_armoured_charger_mumble_3}, {1.8, 1.8, 1.1}, 22},
    {5, 2, 0, 2, 0.15, 1, 1, 1, 0, 1, 0, false,   0.5, 0.4, 1, 500, 100, 1, 1, kNo, 1, 1,   7,
     game::sprite::s_grave_gunner_idle, game::sprite::s_grave_gunner_walk, game::sprite::s_grave_gunner_dead, game::sprite::s_grave_gunner_hit, game::sprite::s_grave_gunner_attack, game::sprite::s_grave_gunner_attack, kNo, game::sprite::s_grave_gunner_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_grave_gunner, game::sprite::s_killedby_rift_grave_gunner,   0.15, 0.18, 0.15, 0, 0,
     -4, -3, 3, 0, -5, -5, -14, 5, 5, 4,   {game::sound::snd_grave_gunner_mumble_1, game::sound::snd_grave_gunner_mumble_2, game::sound::snd_grave_gunner_mumble_3}, {0.8, 0.7, 0.9}, 18},
    {2, 1, 0, 2.3, 0.15, 0.8, 1, 1, 0, 1, 0.5, false,   0.65, 0.3, 1, 270, 50, 0, 0, kNo, 0, 1,   3,
     game::sprite::s_swamp_gunner_idle, game::sprite::s_swamp_gunner_walk, game::sprite::s_swamp_gunner_dead, game::sprite::s_swamp_gunner_hit, game::sprite::s_swamp_gunner_idle, game::sprite::s_swamp_gunner_idle, kNo, game::sprite::s_swamp_gunner_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_swamp_gunner, game::sprite::s_killedby_rift_swamp_gunner,   0.15, 0.21, 0.13, 0.15, 0.15,
     -3, -2, 2, 1, -7, -7, -9, 6, 6, 6,   {game::sound::snd_swamp_gunner_mumble_1, game::sound::snd_swamp_gunner_mumble_2, game::sound::snd_swamp_gunner_mumble_3}, {1.6, 1.9, 0.9}, 13},
    {6, 3, 0, 2.5, 0.15, 0.7, 0, 2, 0, 0, 0, false,   0.15, 0.15, 0, 1000, 80, 0, 0, 1, 1, 1,   13,
     game::sprite::s_fan_shooter_idle, game::sprite::s_fan_shooter_walk, game::sprite::s_fan_shooter_dead, game::sprite::s_fan_shooter_hit, game::sprite::s_fan_shooter_attack, game::sprite::s_fan_shooter_attack, kNo, game::sprite::s_fan_shooter_shadow, game::sprite::s_armoured_charger_ice, game::sprite::s_killedby_fan_shooter, game::sprite::s_killedby_fan_shooter,   0.05, 0.12, 0.12, 0.25, 0,
     -3, -4, 2, 3, -10, -10, -9, 9, 9, 4,   {game::sound::snd_fan_shooter_mumble_1, game::sound::snd_fan_shooter_mumble_2, game::sound::snd_fan_shooter_mumble_3}, {0.9, 1, 1.1}, 19},
    {6, 3, 1, 3.8, 0.15, 0.8, 0, 3, 1, 0, 0, false,   0.4, 0.3, 1.15, 1000, 0, 0, 0, 0, 1, 1,   8,
     game::sprite::s_homing_rammer_idle, game::sprite::s_homing_rammer_walk, game::sprite::s_homing_rammer_dead, game::sprite::s_homing_rammer_hit, game::sprite::s_homing_rammer_attack, game::sprite::s_homing_rammer_attack, game::sprite::s_homing_rammer_attack_hit, game::sprite::s_homing_rammer_shadow, game::sprite::s_armoured_charger_ice, game::sprite::s_killedby_homing_rammer, game::sprite::s_killedby_homing_rammer,   0.5, 0.8, 0.7, 0.9, 0,
     -3, 0, 3, 1, -11, -11, -16, 10, 10, 2,   {game::sound::snd_homing_rammer_mumble_1, game::sound::snd_homing_rammer_mumble_2, game::sound::snd_homing_rammer_mumble_3}, {1.2, 0.8, 0.7}, 22},
    {8, 2, 1, 2.5, 0.15, 0.7, 0, 2, 1, 0, 0, false,   0.3, 0.2, 0, 1000, 80, 0, 0, 0, 1, 1,   12,
     game::sprite::s_fan_spitter_idle, game::sprite::s_fan_spitter_walk, game::sprite::s_fan_spitter_dead, game::sprite::s_fan_spitter_hit, game::sprite::s_fan_spitter_attack, game::sprite::s_fan_spitter_attack, kNo, game::sprite::s_fan_spitter_shadow, game::sprite::s_armoured_charger_ice, game::sprite::s_killedby_fan_spitter, game::sprite::s_killedby_fan_spitter,   0.1, 0.3, 0.2, 0.25, 0,
     -3, -5, 2, 3, -10, -10, -10, 9, 9, 5,   {game::sound::snd_fan_spitter_mumble_1, game::sound::snd_fan_spitter_mumble_2, game::sound::snd_fan_spitter_mumble_3}, {1.6, 1.8, 1.3}, 16},
    {1, 1, 1, 1.6, 0.15, 1.2, 0, -1, 1, 0, 0, false,   0.8, 0.4, -1, 150, 20, 1, 1, kNo, 0, 0,   1,
     game::sprite::s_twin_walker_idle, game::sprite::s_twin_walker_walk, game::sprite::s_twin_walker_dead, game::sprite::s_twin_walker_hit, -1, -1, kNo, game::sprite::s_twin_walker_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_twin_walker, game::sprite::s_killedby_twin_walker,   0.15, 0.24, 0.15, 0, 0,
     -6, 2, 5, 4, -6, -6, -2, 6, 6, 6,   {game::sound::snd_walker_mumble_1, game::sound::snd_walker_mumble_2, game::sound::snd_walker_mumble_3}, {1.4, 0.8, 0.7}, 5},
    {3, 2, 0, 2, 0.15, 0.8, 1, 4, 0, 0, 1, false,   0.7, 0.2, 0, 500, 80, 1, 0, kNo, 0, 1,   4,
     game::sprite::s_surfacing_diver_idle, game::sprite::s_surfacing_diver_idle, game::sprite::s_surfacing_diver_dead, game::sprite::s_surfacing_diver_hit, game::sprite::s_surfacing_diver_attack, game::sprite::s_surfacing_diver_attack_wind_up, kNo, game::sprite::s_surfacing_diver_shadow, game::sprite::s_armoured_charger_ice, game::sprite::s_killedby_surfacing_diver, game::sprite::s_killedby_surfacing_diver,   0, 0.5, 0.5, 0.1, 0,
     -2, -3, 1, 3, -10, -10, -14, 9, 9, 3,   {game::sound::snd_surfacing_diver_mumble_1, game::sound::snd_surfacing_diver_mumble_2, game::sound::snd_surfacing_diver_mumble_3}, {1.5, 1.2, 1.1}, 18},
    {3, 2, 0, 3.5, 0.1, 0.7, 0, 5, 0, 0, 0, false,   0.8, 0.3, 0, 1000, 80, 0, 0, 1, 0, 1,   5,
     game::sprite::s_egg_layer_idle, game::sprite::s_egg_layer_walk, game::sprite::s_egg_layer_dead, game::sprite::s_egg_layer_hit, game::sprite::s_egg_layer_attack, game::sprite::s_egg_layer_attack, kNo, game::sprite::s_egg_layer_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_egg_layer, game::sprite::s_killedby_egg_layer,   0.1, 0.4, 0.2, 0.2, 0,
     0, -4, 1, -1, -7, -7, -13, 6, 6, 2,   {game::sound::snd_egg_layer_mumble_1, game::sound::snd_egg_layer_mumble_2, game::sound::snd_egg_layer_mumble_3}, {0.7, 0.5, 0.6}, 20},
    {3, 1, 1, 2.3, 0.15, 1, 1, 6, 0, 1, 0.2, true,   0.5, 0.25, 1, 170, 30, 0, 0, kNo, 0, 1,   10,
     game::sprite::s_ring_sprayer_idle, game::sprite::s_ring_sprayer_walk, game::sprite::s_ring_sprayer_dead, game::sprite::s_ring_sprayer_hit, game::sprite::s_ring_sprayer_attack, game::sprite::s_ring_sprayer_idle, kNo, game::sprite::s_ring_sprayer_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_ring_sprayer, game::sprite::s_killedby_ring_sprayer,   0.1, 0.2, 0.15, 0.22, 0.1,
     -3, -1, 2, 0, -7, -7, -15, 6, 6, 3,   {game::sound::snd_ring_sprayer_mumble_1, game::sound::snd_ring_sprayer_mumble_2, game::sound::snd_ring_sprayer_mumble_3}, {0.8, 0.8, 0.6}, 21},
    {4, 3, 2, 3.5, 0.15, 1.2, 1, 7, 1, 0, 0, false,   0, 0, -1, 1000, 0, 0, 0, kNo, 0, 1,   11,
     game::sprite::s_arc_jumper_idle, game::sprite::s_arc_jumper_idle, game::sprite::s_arc_jumper_dead, game::sprite::s_arc_jumper_hit, game::sprite::s_arc_jumper_attack, -1, kNo, game::sprite::s_arc_jumper_shadow, game::sprite::s_armoured_charger_ice, game::sprite::s_killedby_arc_jumper, game::sprite::s_killedby_arc_jumper,   0.15, 0.24, 0.15, 0.2, 0,
     -2, -3, 0, 4, -9, -9, -9, 8, 8, 3,   {game::sound::snd_arc_jumper_mumble_1, game::sound::snd_arc_jumper_mumble_2, game::sound::snd_arc_jumper_mumble_3}, {0.7, 0.7, 1.1}, 15},
    {5, 2, 1, 3, 0.15, 1.2, 1, 8, 0, 0, 0, false,   0, 0, 1.6, 100, 20, 0, 0, kNo, 0, 1,   16,
     game::sprite::s_creeping_lunger_idle, game::sprite::s_creeping_lunger_walk, game::sprite::s_creeping_lunger_dead, game::sprite::s_creeping_lunger_hit, game::sprite::s_creeping_lunger_attack, -1, kNo, game::sprite::s_creeping_lunger_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_creeping_lunger, game::sprite::s_killedby_creeping_lunger,   0, 0.24, 0.15, 0.4, 0.1,
     -5, -2, 3, 3, -7, -7, -8, 6, 6, 4,   {game::sound::snd_creeping_lunger_mumble_1, game::sound::snd_creeping_lunger_mumble_2, game::sound::snd_creeping_lunger_mumble_3}, {1.7, 1.3, 1.2}, 13},
    {5, 2, 0, 2, 0.15, 1, 1, 9, 0, 1, 0, false,   0.8, 0.5, 4, 500, 100, 1, 1, kNo, 0, 1,   15,
     game::sprite::s_rolling_shooter_idle, game::sprite::s_rolling_shooter_walk, game::sprite::s_rolling_shooter_dead, game::sprite::s_rolling_shooter_hit, game::sprite::s_rolling_shooter_idle, game::sprite::s_rolling_shooter_attack_wind_up, kNo, game::sprite::s_rolling_shooter_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_rolling_shooter, game::sprite::s_killedby_rolling_shooter,   0.15, 0.35, 0.25, 0.2, 0.2,
     -3, -4, 2, 0, -8, -8, -12, 7, 7, 4,   {game::sound::snd_rolling_shooter_mumble_1, game::sound::snd_rolling_shooter_mumble_2, game::sound::snd_rolling_shooter_mumble_3}, {1.2, 0.8, 0.8}, 18},
    {3, 2, 0, 3, 0.15, 0, 1, 10, 0, 0, 0, false,   1, 0.2, 1.4, 220, 60, 1, 1, kNo, 0, 0,   20,
     game::sprite::s_burrowing_snapper_idle, game::sprite::s_burrowing_snapper_idle, game::sprite::s_burrowing_snapper_dead, game::sprite::s_burrowing_snapper_hit, game::sprite::s_burrowing_snapper_attack, game::sprite::s_burrowing_snapper_attack_wind_up, kNo, game::sprite::s_burrowing_snapper_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_burrowing_snapper, game::sprite::s_killedby_burrowing_snapper,   0, 0.23, 0.1, 0.2, 0.2,
     0, -4, -1, 0, -8, -8, -15, 7, 7, 2,   {game::sound::snd_burrowing_snapper_mumble_1, game::sound::snd_burrowing_snapper_mumble_2, game::sound::snd_burrowing_snapper_mumble_3}, {0.9, 1, 0.8}, 12},
    {5, 2, 0, 2.3, 0.15, 0.8, 1, 1, 0, 1, 1.2, false,   0.6, 0.3, 1, 500, 50, 0, 0, kNo, 0, 1,   18,
     game::sprite::s_lake_volley_gunner_idle, game::sprite::s_lake_volley_gunner_walk, game::sprite::s_lake_volley_gunner_dead, game::sprite::s_lake_volley_gunner_hit, game::sprite::s_lake_volley_gunner_attack, game::sprite::s_lake_volley_gunner_attack, kNo, game::sprite::s_lake_volley_gunner_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_lake_volley_gunner, game::sprite::s_killedby_lake_volley_gunner,   0.1, 0.21, 0.13, 0.15, 0.15,
     -1, -2, 0, -2, -8, -8, -14, 7, 7, 3,   {game::sound::snd_lake_volley_gunner_mumble_1, game::sound::snd_lake_volley_gunner_mumble_2, game::sound::snd_lake_volley_gunner_mumble_3}, {0.8, 0.8, 0.7}, 21},
    {6, 2, 0, 3.5, 0.1, 0.75, 1, 1, 0, 1, 1.3, false,   0.25, 0.25, 0, 130, 50, 1, 1, kNo, 0, 1,   17,
     game::sprite::s_lake_gunner_idle, game::sprite::s_lake_gunner_walk, game::sprite::s_lake_gunner_dead, game::sprite::s_lake_gunner_hit, game::sprite::s_lake_gunner_attack, game::sprite::s_lake_gunner_attack, kNo, game::sprite::s_lake_gunner_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_lake_gunner, game::sprite::s_killedby_lake_gunner,   0.1, 0.15, 0.15, 0, 0,
     0, -3, 0, -1, -8, -8, -17, 7, 7, 3,   {game::sound::snd_lake_gunner_mumble_1, game::sound::snd_lake_gunner_mumble_2, game::sound::snd_lake_gunner_mumble_3}, {0.8, 0.8, 0.7}, 24},
    {3, 1, 1, 1.6, 0.15, 0.9, 0, -1, 1, 0, 0, false,   1, 0.5, -1, 200, 20, 1, 1, kNo, 0, 0,   21,
     game::sprite::s_lake_walker_idle, game::sprite::s_lake_walker_walk, game::sprite::s_lake_walker_dead, game::sprite::s_lake_walker_hit, -1, -1, kNo, game::sprite::s_lake_walker_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_lake_walker, game::sprite::s_killedby_lake_walker,   0.15, 0.3, 0.2, 0, 0,
     -6, 2, 5, 4, -6, -6, -2, 6, 6, 6,   {game::sound::snd_walker_mumble_1, game::sound::snd_walker_mumble_2, game::sound::snd_walker_mumble_3}, {1.4, 0.8, 0.7}, 8},
    {0.1, 1, 1, 1.6, 0.15, 1.2, 0, -1, 1, 0, 0, false,   0.85, 0.85, -1, 0, 0, 0, 0, 0, 0, 0,   22,
     game::sprite::s_silent_walker_idle, game::sprite::s_silent_walker_idle, game::sprite::s_silent_walker_dead, game::sprite::s_silent_walker_dead, -1, -1, kNo, game::sprite::s_silent_walker_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_silent_walker, game::sprite::s_killedby_silent_walker,   0.2, 0.4, 0.4, 0, 0,
     0, 2, 0, -2, -6, -6, -8, 5, 5, 2,   {-4, -4, -4}, {1, 1, 1}, 9},
    {10, 3, 1, 3, 0.15, 1, 1, 11, 0, 0, 0, false,   0.8, 0.8, 1.6, 130, 20, 0, 0, kNo, 0, 1,   25,
     game::sprite::s_dasher_idle, game::sprite::s_dasher_walk, game::sprite::s_dasher_dead, game::sprite::s_dasher_hit, game::sprite::s_dasher_attack, game::sprite::s_dasher_attack, kNo, game::sprite::s_dasher_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_dasher, game::sprite::s_killedby_dasher,   0.15, 0.24, 0.24, 0.3, 0.3,
     -6, 2, 4, 4, -8, -8, -8, 7, 7, 7,   {game::sound::snd_dasher_mumble_1, game::sound::snd_dasher_mumble_2, game::sound::snd_dasher_mumble_3}, {1.1, 1.1, 1.1}, 15},
    {9, 2, 0, 2, 0.15, 1, 1, 1, 0, 1, 0, false,   1, 0.5, 1, 230, 120, 1, 1, kNo, 0, 1,   24,
     game::sprite::s_dungeon_gunner_idle, game::sprite::s_dungeon_gunner_walk, game::sprite::s_dungeon_gunner_dead, game::sprite::s_dungeon_gunner_hit, game::sprite::s_dungeon_gunner_idle, game::sprite::s_dungeon_gunner_idle, kNo, game::sprite::s_dungeon_gunner_shadow, game::sprite::s_armoured_charger_ice, game::sprite::s_killedby_dungeon_gunner, game::sprite::s_killedby_dungeon_gunner,   0.15, 0.26, 0.15, 0, 0,
     -4, -3, 2, 3, -8, -8, -12, 7, 7, 5,   {game::sound::snd_dungeon_gunner_mumble_1, game::sound::snd_dungeon_gunner_mumble_2, game::sound::snd_dungeon_gunner_mumble_3}, {0.85, 1.25, 1.1}, 17},
    {9, 2, 1, 2.5, 0.15, 0.7, 0, 12, 0, 0, 0, false,   0.3, 0.2, 0, 1000, 80, 0, 0, 0, 0, 1,   26,
     game::sprite::s_spark_shooter_idle, game::sprite::s_spark_shooter_walk, game::sprite::s_spark_shooter_dead, game::sprite::s_spark_shooter_hit, game::sprite::s_spark_shooter_attack, game::sprite::s_spark_shooter_attack_wind_up, kNo, game::sprite::s_spark_shooter_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_spark_shooter, game::sprite::s_killedby_spark_shooter,   0.1, 0.3, 0.2, 0.2, 0,
     -3, -5, 1, 3, -8, -8, -6, 7, 7, 5,   {game::sound::snd_spark_shooter_mumble_1, game::sound::snd_spark_shooter_mumble_2, game::sound::snd_spark_shooter_mumble_3}, {0.55, 0.9, 0.7}, 10},
    {5, 1, 1, 2.5, 0.15, 0.9, 0, -1, 1, 0, 0, false,   0.5, 0.5, 0, 1000, 100, 0, 0, 0, 0, 1,   27,
     game::sprite::s_dungeon_walker_idle, game::sprite::s_dungeon_walker_walk, game::sprite::s_dungeon_walker_dead, game::sprite::s_dungeon_walker_hit, -1, -1, kNo, game::sprite::s_dungeon_walker_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_dungeon_walker, game::sprite::s_killedby_dungeon_walker,   0.1, 0.3, 0.2, 0.2, 0,
     -4, -5, 1, 3, -7, -7, -7, 6, 6, 5,   {game::sound::snd_dungeon_walker_mumble_1, game::sound::snd_dungeon_walker_mumble_2, game::sound::snd_dungeon_walker_mumble_3}, {1.55, 0.55, 1.1}, 11},
    {14, 3, 0, 2.5, 0.1, 1, 1, 13, 0, 0, 0.6, false,   1.2, 0.9, 0, 500, 150, 1, 1, kNo, 1, 1,   28,
     game::sprite::s_tongue_lasher_idle, game::sprite::s_tongue_lasher_walk, game::sprite::s_tongue_lasher_dead, game::sprite::s_tongue_lasher_hit, game::sprite::s_tongue_lasher_attack, game::sprite::s_tongue_lasher_attack_wind_up, game::sprite::s_tongue_lasher_attack_hit, game::sprite::s_tongue_lasher_shadow, game::sprite::s_armoured_charger_ice, game::sprite::s_killedby_tongue_lasher, game::sprite::s_killedby_tongue_lasher,   0.1, 0.25, 0.2, 0.05, 0.05,
     -2, -3, 0, 0, -9, -9, -16, 8, 8, 3,   {game::sound::snd_tongue_lasher_mumble_1, game::sound::snd_tongue_lasher_mumble_2, game::sound::snd_tongue_lasher_mumble_3}, {0.6, 0.6, 0.55}, 22},
    {9, 3, 0, 3, 0.1, 0.9, 1, 15, 0, 0, 0, false,   0.8, 0.8, 1.6, 500, 100, 1, 1, kNo, 1, 1,   29,
     game::sprite::s_dash_slammer_idle, game::sprite::s_dash_slammer_walk, game::sprite::s_dash_slammer_dead, game::sprite::s_dash_slammer_hit, game::sprite::s_dash_slammer_attack, game::sprite::s_dash_slammer_attack, kNo, game::sprite::s_dash_slammer_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_dash_slammer, game::sprite::s_killedby_dash_slammer,   0.1, 0.2, 0.2, 0.2, 0.3,
     0, -2, 0, -1, -7, -7, -18, 6, 6, 2,   {game::sound::snd_dash_slammer_mumble_1, game::sound::snd_dash_slammer_mumble_2, game::sound::snd_dash_slammer_mumble_3}, {1.05, 0.9, 1}, 24},
    {12, 3, 0, 2.5, 0.1, 1.2, 1, 16, 0, 0, 0.2, false,   0.5, 0.5, 0, 170, 80, 0, 0, kNo, 0, 1,   30,
     game::sprite::s_laser_shooter_idle, game::sprite::s_laser_shooter_walk, game::sprite::s_laser_shooter_dead, game::sprite::s_laser_shooter_hit, game::sprite::s_laser_shooter_attack, game::sprite::s_laser_shooter_attack_wind_up, kNo, game::sprite::s_laser_shooter_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_laser_shooter, game::sprite::s_killedby_laser_shooter,   0.1, 0.2, 0.2, 0.05, 0.05,
     -1, -2, 1, -2, -8, -8, -12, 7, 7, 3,   {game::sound::snd_laser_shooter_mumble_1, game::sound::snd_laser_shooter_mumble_2, game::sound::snd_laser_shooter_mumble_3}, {1.1, 1.1, 0.9}, 16},
    {12, 2, 0, 2, 0.1, 0.9, 1, 14, 0, 0, 0.4, false,   0.6, 0.6, 0, 200, 100, 0, 0, kNo, 1, 1,   31,
     game::sprite::s_rift_volley_shooter_idle, game::sprite::s_rift_volley_shooter_walk, game::sprite::s_rift_volley_shooter_dead, game::sprite::s_rift_volley_shooter_hit, game::sprite::s_rift_volley_shooter_attack, game::sprite::s_rift_volley_shooter_attack_wind_up, kNo, game::sprite::s_rift_volley_shooter_shadow, game::sprite::s_armoured_charger_ice, game::sprite::s_killedby_rift_volley_shooter, game::sprite::s_killedby_rift_volley_shooter,   0.1, 0.18, 0.18, 0.2, 0.05,
     -2, -3, 1, 1, -9, -8, -11, 7, 8, 4,   {game::sound::snd_rift_volley_shooter_mumble_1, game::sound::snd_rift_volley_shooter_mumble_2, game::sound::snd_rift_volley_shooter_mumble_3}, {0.35, 0.35, 0.35}, 18},
    {7, 1, 0, 1, 0.15, 1.2, 0, 17, 0, 0, 0, false,   1.8, 0.9, -1, 150, 20, 0, 0, 1, 0, 1,   32,
     game::sprite::s_frozen_mirror_idle, game::sprite::s_frozen_mirror_walk, game::sprite::s_frozen_mirror_dead, game::sprite::s_frozen_mirror_hit, -1, -1, kNo, game::sprite::s_frozen_mirror_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_frozen_mirror, game::sprite::s_killedby_frozen_mirror,   0.07, 0.35, 0.2, 0, 0,
     0, -3, 2, 1, -7, -7, -9, 6, 6, 4,   {game::sound::snd_frozen_mirror_mumble_1, game::sound::snd_frozen_mirror_mumble_2, game::sound::snd_frozen_mirror_mumble_3}, {1.4, 0.8, 0.7}, 14},
    {3, 2, 0, 4, 0.15, 1.2, 1, 18, 0, 0, 0, false,   0.3, 0.3, 2.4, 210, 120, 0, 0, kNo, 0, 1,   33,
     game::sprite::s_loop_charger_idle, game::sprite::s_loop_charger_idle, game::sprite::s_loop_charger_dead, game::sprite::s_loop_charger_hit, game::sprite::s_loop_charger_attack, game::sprite::s_loop_charger_attack, game::sprite::s_loop_charger_attack_hit, game::sprite::s_loop_charger_shadow, game::sprite::s_enemy_ice_block, game::sprite::s_killedby_loop_charger, game::sprite::s_killedby_loop_charger,   0.17, 0.17, 0.17, 0.25, 0,
     -1, -3, 0, 2, -7, -7, -16, 6, 6, 3,   {game::sound::snd_loop_charger_mumble_1, game::sound::snd_loop_charger_mumble_2, game::sound::snd_loop_charger_mumble_3}, {1.8, 1.8, 1.1}, 21},
};
// clang-format on

// The shooting kinds: their projectile and volley. Delay -2: a random 1-2 s.
constexpr double kRandomDelay = -2;
// A sparse companion to kTable: just the kinds with a row here get these variables, and for the
// others WriteShooting leaves them as they were. Like Kind, it is filled by position.
struct Shooter {
    // The enemy_type the row is for. It is matched by value and has nothing to do with the row's
    // position, so the rows may stand in any order.
    int kind;
    // Written without a kNo test, as is multiCount, so a row must give real values for both.
    game::ObjectIndex bullet;
    // Three meanings share this field: a plain number is a fixed delay, kRandomDelay asks for a
    // random one, and kNo leaves shot_delay_time alone.
    double delaySeconds;  // kNo: not written
    // Zero is a real value here and is written as such; kinds 2, 15, 16 and 20 have it.
    double multiCount;
    bool volley;  // shot_multi starts equal to shot_multi_count
    // Zero and kNo differ: kind 2 has shot_multi_delay_time set to 0, kind 4 keeps whatever the
    // variable held before.
    double multiDelaySeconds;  // kNo: not written
    // True for kinds 3 and 10. At a speed of 144, kind 10's 0.1 s is 14.4 and becomes 14, while
    // kind 13's unrounded 0.2 s stays 28.8.
    bool multiDelayRounded;
    // Used by kinds 4, 6 and 8, the same three that write no delay and do not start shot_multi.
    double angle;  // kNo: not written
};
// Covers the same ten kinds as kGuns. The array takes its size from its rows and is walked whole,
// so a new shooting kind needs no other count changed, but it usually needs a row in both tables.
constexpr Shooter kShooters[] = {
    {2, game::object::o_fake_penguin_bullet, 2, 0, true, 0, false, kNo},
    {3, game::object::o_turnip_bullet, 3, 3, true, 0.3, true, kNo},
    {4, game::object::o_crystal_snail_bullet, kNo, 8, false, kNo, false, 360},
    {6, game::object::o_scarlet_bullet, kNo, 3, false, kNo, false, 40},
    {8, game::object::o_inv_frog_projectile, kNo, 3, false, kNo, false, 40},
    {10, game::object::o_puffus_bullet, 2, 12, true, 0.1, true, kNo},
    {13, game::object::o_spur_bullet, kRandomDelay, 2, true, 0.2, false, kNo},
    {15, game::object::o_dart_bullet, 2, 0, true, 0, false, kNo},
    {16, game::object::o_pinky_bullet, 3, 0, true, 0, false, kNo},
    {20, game::object::o_rat_bullet, 3, 0, true, 0, false, kNo},
};

// Held guns and firing sounds (kNo: a sound or column not written).
struct Gun {
    // Matched against enemy_type, as in Shooter.
    int kind;
    // These hold kNo for a kind that fires without a held gun, so the index type has to be able to
    // carry a NaN; a plain integer type could not.
    game::SpriteIndex sprite, flash;
    double x, y, flashOffset;
    // The four entries go to four separate variables, not to one script array. Some rows repeat
    // one sound to fill the slots, as kind 2 does, and others stop early with kNo, as kind 20 does
    // after its first; a slot with kNo keeps its variable's earlier content.
    game::SoundIndex fire[4];
};
// A row gives a sprite exactly when the kind's haveGun in kTable is 1: kinds 2, 3, 10, 13, 15, 16
// and 20. Kinds 4, 6 and 8 have haveGun 0 and are listed for their sounds alone. Keep the two
// tables in step when a kind gains or loses its gun.
constexpr Gun kGuns[] = {
    {2,
     game::sprite::s_grave_gunner_gun,
     game::sprite::s_grave_gunner_gun_flash,
     2,
     -1,
     11,
     {game::sound::snd_grave_gunner_fire_1, game::sound::snd_grave_gunner_fire_1, game::sound::snd_grave_gunner_fire_1,
      game::sound::snd_grave_gunner_fire_1}},
    {3,
     game::sprite::s_swamp_gunner_gun,
     game::sprite::s_swamp_gunner_gun_flash,
     4,
     1,
     9,
     {game::sound::snd_swamp_gunner_fire_1, game::sound::snd_swamp_gunner_fire_2, game::sound::snd_swamp_gunner_fire_3,
      game::sound::snd_swamp_gunner_fire_4}},
    {4,
     kNo,
     kNo,
     kNo,
     kNo,
     kNo,
     {game::sound::snd_fan_shooter_fire_1, game::sound::snd_fan_shooter_fire_2, game::sound::snd_fan_shooter_fire_3,
      game::sound::snd_fan_shooter_fire_4}},
    {6,
     kNo,
     kNo,
     kNo,
     kNo,
     kNo,
     {game::sound::snd_fan_spitter_fire_1, game::sound::snd_fan_spitter_fire_2, game::sound::snd_fan_spitter_fire_3,
      game::sound::snd_fan_spitter_fire_4}},
    {8,
     kNo,
     kNo,
     kNo,
     kNo,
     kNo,
     {game::sound::snd_surfacing_diver_fire_1, game::sound::snd_surfacing_diver_fire_2, kNo, kNo}},
    {10,
     game::sprite::s_ring_sprayer_gun,
     game::sprite::s_ring_sprayer_gun_flash,
     4,
     0,
     9,
     {game::sound::snd_ring_sprayer_fire_1, game::sound::snd_ring_sprayer_fire_2, game::sound::snd_ring_sprayer_fire_3,
      game::sound::snd_ring_sprayer_fire_4}},
    {13,
     game::sprite::s_rolling_shooter_gun,
     game::sprite::s_rolling_shooter_gun_flash,
     5,
     0,
     14,
     {game::sound::snd_rolling_shooter_fire_1, game::sound::snd_rolling_shooter_fire_2, kNo, kNo}},
    {15,
     game::sprite::s_lake_volley_gunner_gun,
     game::sprite::s_lake_volley_gunner_gun_flash,
     4,
     -2,
     13,
     {game::sound::snd_lake_volley_gunner_fire_1, game::sound::snd_lake_volley_gunner_fire_1, kNo, kNo}},
    {16,
     game::sprite::s_lake_gunner_gun,
     game::sprite::s_lake_gunner_gun_flash,
     3,
     -3,
     11,
     {game::sound::snd_lake_gunner_fire_1, game::sound::snd_lake_gunner_fire_1, game::sound::snd_lake_gunner_fire_1,
      game::sound::snd_lake_gunner_fire_1}},
    {20,
     game::sprite::s_dungeon_gunner_gun,
     game::sprite::s_dungeon_gunner_gun_flash,
     4,
     1,
     11,
     {game::sound::snd_dungeon_gunner_fire_1, kNo, kNo, kNo}},
};

// The world_number in which show_sprite is taken from showRift. The two columns differ for kinds 2
// and 3 and are equal in the other rows, so for those the world makes no difference.
constexpr double kRift = 5;
constexpr int kShadowedKind = 8;  // starts hidden with its shadow

// Writes a column unless it is kNo. The test has to be isnan, because a NaN compares unequal even
// to itself and d == kNo would be false for every value. A skipped variable is not cleared: it
// keeps what the enemy had before the call.
void SetIf(CInstance* self, const VariableRefEntry& v, double d, int32_t element = NoArrayIndex) {
    if (!std::isnan(d)) script::Set(self, v, d, element);
}

// Turns seconds into game steps, where qf is the steps per second. Unrounded results may be
// fractional: 0.2 s at 144 gives 28.8, and rounded it gives 29. self and other are here merely to
// be handed on to Round.
double Steps(CInstance* self, CInstance* other, double seconds, bool rounded, double qf) {
    return rounded ? script::Round(self, other, qf * seconds) : qf * seconds;
}

// Adds the projectile, volley, gun and firing sounds from the two sparse tables. A kind found in
// neither, such as kind 0, passes through with nothing written. It has to run before WriteHard,
// which replaces some of the delays written here.
void WriteShooting(CInstance* self, CInstance* other, int kind, double qf) {
    using namespace script;
    // The search goes on after a match, so if a kind ever had two rows both would be applied and
    // the later one would win. As it stands each kind appears once.
    for (const Shooter& s : kShooters) {
        if (s.kind != kind) continue;
        Set(self, var::enemy_bullet, s.bullet);
        // This test must come before the general one. The marker is an ordinary number, not a NaN,
        // so the branch below would accept it and store a negative delay, -120 at a speed of 60.
        // Comparing doubles for equality works here because the row holds a copy of the same
        // constant.
        if (s.delaySeconds == kRandomDelay) {
            // Drawn anew at each call, so two enemies of kind 13 usually differ. At a speed of 60
            // the delay lies between 60 and 120 steps, and it is not rounded.
            Set(self, var::shot_delay_time, qf * BuiltinReal(self, other, builtin::random_range, 1, 2));
        } else if (!std::isnan(s.delaySeconds)) {
            Set(self, var::shot_delay_time, qf * s.delaySeconds);
        }
        // Has to precede the next line, which reads this variable back to start shot_multi.
        Set(self, var::shot_multi_count, s.multiCount);
        // Kind 3 thus starts with 3 in both variables, and kind 2 with 0 in both. For kinds 4, 6
        // and 8 shot_multi is not touched, though their count is written.
        if (s.volley) Set(self, var::shot_multi, Get(self, var::shot_multi_count));
        // Tested here and not left to SetIf so that Steps, and with it the script's Round, is not
        // called with a NaN.
        if (!std::isnan(s.multiDelaySeconds))
            Set(self, var::shot_multi_delay_time, Steps(self, other, s.multiDelaySeconds, s.multiDelayRounded, qf));
        SetIf(self, var::shot_angle, s.angle);
    }
    // Independent of the loop above: a kind with a gun row but no shooter row would still get its
    // sounds, and the other way round.
    for (const Gun& g : kGuns) {
        if (g.kind != kind) continue;
        // For kinds 4, 6 and 8 this and the next four writes are skipped, which leaves the gun
        // variables at their earlier values. Code that draws a gun should therefore go by have_gun
        // and not by gun_sprite.
        SetIf(self, var::gun_sprite, g.sprite);
        SetIf(self, var::enemy_flash, g.flash);
        SetIf(self, var::gun_x, g.x);
        SetIf(self, var::gun_y, g.y);
        SetIf(self, var::enemy_flash_offset, g.flashOffset);
        // Fills sound_fire to sound_fire4 from the start of the list. Kind 8 writes the first two,
        // kind 20 just the first.
        SetIf(self, var::sound_fire, g.fire[0]);
        SetIf(self, var::sound_fire2, g.fire[1]);
        SetIf(self, var::sound_fire3, g.fire[2]);
        SetIf(self, var::sound_fire4, g.fire[3]);
    }
}

// The replacements of the difficulty setting 2, written over the case.
void WriteHard(CInstance* self, CInstance* other, int kind, double qf) {
    using namespace script;
    // Replaces the speeds of a kind on foot. The animation speeds come first in the argument list
    // and the movement speeds second, the reverse of the column order in kTable. For kind 0 the
    // walk animation goes from 0.24 to 0.32, roaming from 0.15 to 0.2, the walking speed from 0.8
    // to 1 and the roaming speed from 0.4 to 0.6.
    const auto walkers = [&](double walk, double roam, double spd, double roamSpd) {
        Set(self, var::enemy_img_walk_spd, walk);
        Set(self, var::enemy_img_roam_spd, roam);
        Set(self, var::enemy_spd, spd);
        Set(self, var::enemy_roam_spd, roamSpd);
    };
    // Replaces the speeds of an attack, the animation first and the movement second. For kind 1
    // they go from 0.5 to 0.52 and from 2 to 2.3.
    const auto attacker = [&](double img, double spd) {
        Set(self, var::enemy_img_attack_spd, img);
        Set(self, var::enemy_attack_spd, spd);
    };
    // Each case gives final values, not factors on the table's, so a change to a kind's row in
    // kTable or kShooters does not carry over to the columns replaced here. Lives and damage are
    // not replaced for any kind. Times are again seconds multiplied by qf.
    switch (kind) {
        case 0: walkers(0.32, 0.2, 1, 0.6); break;
        case 1: attacker(0.52, 2.3); break;
        // Down from 2 s: at a speed of 60 the delay drops from 120 steps to 42.
        case 2: Set(self, var::shot_delay_time, qf * 0.7); break;
        // The wait before the attack falls from 0.5 s to 0.1 s and the shot delay from 3 s to 0.3
        // s. The volley of 3 and the delay inside it stay as WriteShooting set them.
        case 3:
            Set(self, var::attack_wait_time, qf * 0.1);
            Set(self, var::shot_delay_time, qf * 0.3);
            break;
        // Up from 80, so this kind stops farther away; its speeds stay the same.
        case 4: Set(self, var::enemy_stop_dist, 120); break;
        case 5: attacker(0.95, 1.35); break;
        case 7: walkers(0.32, 0.2, 1, 0.6); break;
        // Down from a full second, from 60 steps to 12 at a speed of 60.
        case 8: Set(self, var::attack_wait_time, qf * 0.2); break;
        case 9: walkers(0.45, 0.25, 1, 0.5); break;
        // Up from 170.
        case 10: Set(self, var::enemy_max_dist, 200); break;
        case 12: attacker(0.45, 1.8); break;
        // A second draw replaces the one WriteShooting made from 1 to 2 s. The two ranges overlap
        // between 1 and 1.2 s, so a single enemy here can still get a longer delay than one on
        // another setting.
        case 13:
            Set(self, var::shot_delay_time, qf * BuiltinReal(self, other, builtin::random_range, 0.7, 1.2));
            break;
        case 15: Set(self, var::shot_delay_time, qf * 1.1); break;
        // The wait goes from 1.3 s to 0.8 s and the shot delay from 3 s to 1.5 s.
        case 16:
            Set(self, var::attack_wait_time, qf * 0.8);
            Set(self, var::shot_delay_time, qf * 1.5);
            break;
        case 17: walkers(0.35, 0.25, 1.2, 0.7); break;
        // Walking and roaming stay equal to each other, as they are in this kind's table row.
        case 18: walkers(0.42, 0.42, 1.05, 1.05); break;
        // The one case that changes a distance and the attack speeds together: 130 to 160, then
        // 0.3 to 0.32 for the animation and 1.6 to 1.7 for the movement.
        case 19:
            Set(self, var::enemy_max_dist, 160);
            attacker(0.32, 1.7);
            break;
        case 20: Set(self, var::shot_delay_time, qf * 2.5); break;
        case 23: Set(self, var::attack_wait_time, qf * 0.45); break;
        case 28: attacker(0.3, 2.8); break;
        // Kinds 6, 11, 14, 21, 22, 24, 25, 26 and 27 have no case and play at setting 2 with their
        // table values.
        default: break;
    }
}

// Applies one row of kTable and then the shooting tables. kind is used as an index without a
// check, so the caller must pass 0 to 28. qf is the steps per second, suffix the ending of the
// language key, and world selects between the two show sprites. The shadow instance must already
// exist for kind 8, because its id is read from the enemy.
void WriteKind(CInstance* self, CInstance* other, int kind, const char* suffix, double qf, double world) {
    using namespace script;
    const Kind& k = kTable[kind];
    // The enemy and its shadow are separate instances, so both have to be hidden; hiding the enemy
    // alone would leave a shadow on the ground. Nothing in this table turns either of them visible
    // again.
    if (kind == kShadowedKind) {
        Set(self, var::visible, 0);
        SetOf(static_cast<int32_t>(Get(self, var::enemy_shadow)), var::visible, 0);
    }
    // Lives need not be whole: kind 18 starts with 0.1. Code that counts them has to compare with
    // zero and not expect steps of one.
    Set(self, var::enemy_lives, k.lives);
    Set(self, var::enemy_damage, k.damage);
    Set(self, var::enemy_touch_damage, k.touchDamage);
    Set(self, var::enemy_knockoff, k.knockoff);
    Set(self, var::enemy_knockoff_fade, k.knockoffFade);
    Set(self, var::kickoff_factor, k.kickoff);
    // Not a summary of attack_type: kinds 4, 5, 6, 9, 21 and 27 have 0 here and still carry a type
    // of their own, while kinds 0, 7, 17, 18 and 22 have 0 here and -1 as their type.
    Set(self, var::attack, k.attack);
    // Neither the row index nor unique to a kind: kinds 2, 3, 15, 16 and 20 share type 1, and
    // kinds 4 and 6 share type 2.
    Set(self, var::attack_type, k.attackType);
    Set(self, var::touch_attack, k.touchAttack);
    Set(self, var::have_gun, k.haveGun);
    // The one time in this row that is scaled to steps. WriteHard replaces it afterwards for kinds
    // 3, 8, 16 and 23.
    Set(self, var::attack_wait_time, Steps(self, other, k.waitSeconds, k.waitRounded, qf));
    Set(self, var::enemy_spd, k.spd);
    Set(self, var::enemy_roam_spd, k.roamSpd);
    Set(self, var::enemy_attack_spd, k.attackSpd);
    Set(self, var::enemy_max_dist, k.maxDist);
    Set(self, var::enemy_stop_dist, k.stopDist);
    Set(self, var::use_path, k.usePath);
    Set(self, var::enemy_gotoplayer_walk, k.gotoWalk);
    // Three states: 1, 0, or not written. Kind 4 sets 1, kind 5 sets 0, and a kind with kNo, such
    // as kind 0, keeps the value the enemy already had.
    SetIf(self, var::attack_near_by, k.nearBy);
    Set(self, var::destroy_mumble_on_attack, k.destroyMumble);
    Set(self, var::depth_after_death, k.depthAfterDeath);

    // The name is text, so it travels as a script value through Write and not as a number through
    // Set.
    Value map, name;
    ReadGlobal(var::lan_map.slot, *map);
    // Kind 1 looks up enemy_name_6, or enemy_name_6b with the suffix. The string is a named local
    // so that the pointer from c_str stays valid through the call below.
    const std::string key = "enemy_name_" + std::to_string(k.nameKey) + suffix;
    // GameMaker's ds_map_find_value gives undefined for a key that the map lacks. That result
    // would be stored in show_name as it is, so each nameKey needs an entry for both endings.
    Builtin(self, other, name, builtin::ds_map_find_value, map, key.c_str());
    Write(self, var::show_name.slot, *name);

    Set(self, var::idle, k.idle);
    Set(self, var::walk, k.walk);
    Set(self, var::dead, k.dead);
    Set(self, var::hit, k.hit);
    // The -1 in this column and the next is an ordinary value and overwrites the variable, unlike
    // kNo, which is skipped. Kinds 11 and 12 have a sprite here and -1 for attack_nr.
    Set(self, var::attack_go, k.attackGo);
    Set(self, var::attack_nr, k.attackNr);
    // Written for kinds 1, 5, 23 and 28; the others keep their earlier value.
    SetIf(self, var::attack_hit, k.attackHit);
    Set(self, var::shadow, k.shadow);
    Set(self, var::ice_sprite, k.ice);
    // Decided once, from the world the enemy is created in. In world 5 kind 2 takes its rift
    // sprite, and in any other world the ordinary one.
    Set(self, var::show_sprite, Eq(world, kRift) ? k.showRift : k.showSprite);
    // The animation speeds go over unscaled, with no game speed factor, as do the movement speeds
    // above.
    Set(self, var::enemy_img_idle_spd, k.imgIdle);
    Set(self, var::enemy_img_walk_spd, k.imgWalk);
    Set(self, var::enemy_img_roam_spd, k.imgRoam);
    Set(self, var::enemy_img_attack_spd, k.imgAttack);
    Set(self, var::enemy_img_attack_nr_spd, k.imgAttackNr);
    Set(self, var::enemy_depth, k.depth);
    Set(self, var::alpha_y, k.alphaY);
    Set(self, var::shadow_y, k.shadowY);
    Set(self, var::ice_offest_y, k.iceY);
    // The box comes in a left and a right version that share y1 and y2. For kind 1 the left one
    // runs from -12 to 8 and the right one from -8 to 12, mirror images of each other. Kind 26
    // also has two different versions; in the other rows they are equal.
    Set(self, var::x1_left, k.x1Left);
    Set(self, var::x1_right, k.x1Right);
    Set(self, var::y1, k.y1);
    Set(self, var::x2_left, k.x2Left);
    Set(self, var::x2_right, k.x2Right);
    Set(self, var::y2, k.y2);
    // Sound and time are written under the same index, so the pairs of the row stay together. The
    // bound must match the length of both arrays in Kind.
    for (int i = 0; i < 3; ++i) {
        Set(self, var::sound_mumble, k.mumble[i], i);
        Set(self, var::mumble_time, k.mumbleTime[i], i);
    }
    Set(self, var::mumble_dist, k.mumbleDist);

    // These sounds belong to single kinds and so have no columns in the table. For the rest the
    // variables are not written at all, not even to an empty value.
    if (kind == 1) {
        Set(self, var::sound_before_attack, game::sound::snd_switch_enemy_write_kind);
        Set(self, var::sound_before_attack2, game::sound::snd_switch_enemy_write_kind_2);
        Set(self, var::sound_before_attack3, game::sound::snd_switch_enemy_write_kind_3);
        Set(self, var::sound_hit_wall, game::sound::snd_switch_enemy_write_kind_4);
        Set(self, var::sound_hit_wall2, game::sound::snd_switch_enemy_write_kind_5);
        Set(self, var::sound_hit_wall3, game::sound::snd_switch_enemy_write_kind_6);
        Set(self, var::sound_hit, game::sound::snd_switch_enemy_write_kind_7);
    } else if (kind == 5) {
        Set(self, var::sound_attack, game::sound::snd_switch_enemy_write_kind_8);
        Set(self, var::sound_attack2, game::sound::snd_switch_enemy_write_kind_9);
        Set(self, var::sound_attack3, game::sound::snd_switch_enemy_write_kind_10);
    }
    // Comes within WriteKind so that the shot delays are in place before WriteHard replaces some
    // of them.
    WriteShooting(self, other, kind, qf);
}

}  // namespace
}  // namespace enemy_kinds

// Looks up the enemy's type and writes its row, then the harder values if the difficulty asks for
// them. A type without a row changes nothing on the enemy and raises no error, so a missing row
// shows up as an enemy with its earlier values.
ScriptValue* tsl_Script_SwitchEnemy(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    frame.Line(1);
    // Set at the start so that the script returns 0 whether or not a kind matches.
    result->SetReal(0.0);
    frame.Line(2);
    // Picks which of the two names the language map holds for a kind: with lan_number 1 the keys
    // end in b, with any other number they have no ending.
    const char* suffix = Eq(GetGlobal(var::lan_number), 1) ? "b" : "";
    // Read once, so all times of one enemy use the same speed. The products are stored on the
    // enemy, and a later change of qf_speed does not rescale them.
    const double qf = GetGlobal(var::qf_speed);
    const double world = GetGlobal(var::world_number);
    // Just the value 2 brings the replacements; any other setting, higher ones included, leaves
    // the table values.
    const bool hard = Eq(GetGlobal(var::difficulty), 2);
    frame.Line(3);
    const double type = Get(self, var::enemy_type);
    // Comparing with each index, and not using the type as an index directly, keeps the table
    // access in range: a type of -1 or 29 simply matches no row.
    for (int kind = 0; kind < enemy_kinds::kKinds; ++kind) {
        if (!Eq(type, kind)) continue;
        frame.Line(4);
        enemy_kinds::WriteKind(self, other, kind, suffix, qf, world);
        frame.Line(5);
        // Must follow WriteKind, since both write the same variables and the last write stays. In
        // the reverse order the table values would cover the harder ones.
        if (hard) enemy_kinds::WriteHard(self, other, kind, qf);
        // One type has one row, so the search ends here.
        break;
    }
    return result;
}
