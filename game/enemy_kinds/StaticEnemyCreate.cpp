// The pop-up enemy's Create: a bare o_EnemyStatic becomes a ready enemy of
// the type the level generator names, with its shadow and, by type, its
// ground piece, lightning or pin hole. The steps run in a fixed order since
// later ones read what earlier ones set, and the run's seeded stream is
// seeded here so that what the enemy hatches repeats with the run's seed.
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "game/EnemyKindsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/RunCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EnemyRewards.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace static_enemy_create {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kEnemyStaticShadow = game::object::o_EnemyStatic_shadow;
constexpr int32_t kJutLightning = game::object::o_jut_lightning;
constexpr int32_t kPinGround = game::object::o_pin_ground;
constexpr int32_t kWormGround = game::object::o_worm_ground;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;

constexpr double kWormGroundResting =
    game::sprite::s_static_enemy_create_worm_ground_resting;  // the ground piece as it lies before the worm comes up
constexpr double kAlarmCount = 3;
constexpr double kLightningSoundLimit = 3;

// The collection log numbers the pop-up types among all enemies.
constexpr int32_t kTypes = 5;
constexpr double kLogEntry[kTypes] = {2, 9, 14, 19, 23};

using script::Round;

using effect_common::RandomRange;

// The type's collection-log entry; -1 for a number that is no type (it
// counts nowhere, so no column of another enemy is touched).
inline double LogEntry(double type) {
    const double whole = std::round(type);
    if (!script::Eq(type, whole) || whole < 0 || whole >= kTypes) return -1;
    return kLogEntry[static_cast<int32_t>(whole)];
}


inline void SetAll(CInstance* self, std::initializer_list<const VariableRefEntry*> vars, double value) {
    for (const VariableRefEntry* v : vars) script::Set(self, *v, value);
}

// What each type keeps of its own, and the instances it brings along.
inline void TypeSetUp(CInstance* self, CInstance* other, double type) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (Eq(type, 1)) {
        const double ground = script::BuiltinReal(self, other, builtin::instance_create_depth, x, y, -1, kWormGround);
        Set(self, var::addition_ground, ground);
        SetOf(Real_ToInt32(ground), var::sprite_index, kWormGroundResting);
        Set(self, var::delta_alarm, Round(self, other, RandomRange(self, other, 3, 6) * QfSpeed()), 0);
        SetAll(self, {&var::make_appear, &var::make_disappear}, 0);
        Set(self, var::invincible, 1);
    } else if (Eq(type, 2)) {
        Set(self, var::image_index, BuiltinReal(self, other, builtin::irandom, 3));
        Set(self, var::can_attack, 1);
        Set(self, var::attack_x, x);
        Set(self, var::attack_y, y);
        const double lightning =
            script::BuiltinReal(self, other, builtin::instance_create_depth, x, y - 12, -999, kJutLightning);
        Set(self, var::lightning, lightning);
        Set(self, var::lightning_sound_limit, kLightningSoundLimit);
        SetOf(Real_ToInt32(lightning), var::lightning_sound_limit, kLightningSoundLimit);
    } else if (Eq(type, 3)) {
        script::BuiltinReal(self, other, builtin::instance_create_depth, x, y, -1, kPinGround);
        // It waits hidden on the first frame of its coming up until the
        // idle state lets it rise.
        Set(self, var::sprite_index, Get(self, var::appear));
        Set(self, var::image_index, 0);
        Set(self, var::delta_image_speed, 0);
        SetAll(self, {&var::make_appear, &var::make_disappear}, 0);
        Set(self, var::invincible, 1);
        SetAll(self, {&var::attack_wait, &var::a_dest_x, &var::a_dest_y}, 0);
        Set(self, var::spikes_end_x, x);
        Set(self, var::spikes_end_y, y);
        SetAll(self, {&var::attack_in_progress, &var::a_dir}, 0);
        Set(self, var::attack_dist, 15);
        Set(self, var::depth, -2);
    } else if (Eq(type, 4)) {
        Set(self, var::can_attack, 0);
        Set(self, var::spawn_time, 3);
        Set(self, var::delta_alarm, QfSpeed() * Get(self, var::spawn_time) * RandomRange(self, other, 1, 2), 0);
    }
}

}  // namespace static_enemy_create

ScriptValue* tsl_Script_EnemyStaticCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace static_enemy_create;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;

    frame.Line(1);
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Set(self, var::delta_alarms, kAlarmCount);
    frame.Line(3);
    const double seed = GetGlobal(var::loop_number) * 10000 + GetGlobal(var::world_number) * 100 +
                        GetGlobal(var::level_number) + GetGlobal(var::enemy_number) * 995;
    run::InitiateGenerator(self, other, r, {.seed = seed});
    SetGlobal(var::enemy_number, GetGlobal(var::enemy_number) + 1);
    frame.Line(4);
    Set(self, var::pause_started, 0);
    frame.Line(5);
    // Only the level generator's layouts make pop-up enemies; one made with
    // no generator about keeps the type it has (reading a missing generator
    // would stop the game).
    if (Truth(BuiltinReal(self, other, builtin::instance_exists, kLevelGenerator)))
        Set(self, var::enemy_type, GetOf(kLevelGenerator, var::enemy_type));
    frame.Line(6);
    enemy_kinds::SwitchEnemyStatic(self, other, r);
    frame.Line(7);
    Set(self, var::sprite_index, Get(self, var::idle));
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_idle_spd));
    frame.Line(8);
    const double shadow = script::BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                              Get(self, var::y) + Get(self, var::shadow_y), 0, kEnemyStaticShadow);
    Set(self, var::enemy_shadow, shadow);
    SetOf(Real_ToInt32(shadow), var::sprite_index, Get(self, var::shadow));
    frame.Line(9);
    Write(self, var::state_string.slot, *Value(" "));
    Set(self, var::depth, Get(self, var::enemy_depth));
    Set(self, var::state, game::row::EnemyStaticIdleState);

    frame.Line(10);
    SetAll(self, {&var::alive, &var::hit_frame_first, &var::die_frame_first}, 1);
    Set(self, var::knockoff_dir, 0);
    Set(self, var::hit_by_enemy, -1);
    Set(self, var::hitpoints, 0);
    Set(self, var::splat_on, 1);
    SetAll(self, {&var::damage_alarm_on, &var::damage_alarm_start, &var::damage_alarm_timer, &var::critical}, 0);
    Set(self, var::killed_by, -1);
    SetAll(self, {&var::invincible, &var::attack_now, &var::attack_end}, 0);
    Set(self, var::enemy_dest, -1);
    Set(self, var::freeze_time, 0);
    Set(self, var::ice_base, -4);

    frame.Line(11);
    // The run's multipliers are taken as they come: lives stay unrounded.
    const double lives =
        Get(self, var::enemy_lives) * GetGlobal(var::mp_enemies_lives) * GetGlobal(var::artefact_mp_enemies_lives);
    Set(self, var::enemy_lives, lives);
    frame.Line(12);
    Set(self, var::enemy_points, Gt(lives, 1) ? Round(self, other, lives * 3) : 3);
    frame.Line(13);
    const double damageMp = GetGlobal(var::mp_enemies_damage);
    Set(self, var::enemy_damage, Round(self, other, Get(self, var::enemy_damage) * damageMp));
    Set(self, var::enemy_touch_damage, Round(self, other, Get(self, var::enemy_touch_damage) * damageMp));
    frame.Line(14);
    Set(self, var::pl_ability_item, -1);

    frame.Line(15);
    const double type = Get(self, var::enemy_type);
    // A chicken hero's critical marks: the emerger, mostly under ground, gets none.
    if (Eq(GetGlobal(var::level_with_chicken), 1) && !Eq(type, 1))
        Set(self, var::delta_alarm, Round(self, other, RandomRange(self, other, 0.1, 6) * QfSpeed()), 2);
    frame.Line(16);
    TypeSetUp(self, other, type);
    frame.Line(17);
    enemy_rewards::CountInLog(self, other, 0, LogEntry(type));
    return result;
}
