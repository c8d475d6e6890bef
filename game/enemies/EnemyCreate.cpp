// The enemy's Create: a bare o_Enemy becomes a ready enemy of the kind the
// level generator names. The steps run in a fixed order because later ones
// read what earlier ones set, and the enemy's seeded stream must be drawn in
// the same order for a run seed to repeat its enemies. Each kind's own
// working values and its collection-log entry are the two tables below.
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "game/EnemyKindsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/RunCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/EnemyRewards.h"
#include "game/common/GameScript.h"

namespace enemy_create {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kEnemyGun = game::object::o_Enemy_gun;
constexpr int32_t kEnemyGunFlash = game::object::o_Enemy_gun_flash;
constexpr int32_t kEnemyShadow = game::object::o_Enemy_shadow;
constexpr int32_t kAbilityBomb = game::object::o_ability_bomb;
constexpr int32_t kAbilityPlusItem = game::object::o_ability_plus_item;
constexpr int32_t kFoofooTarget = game::object::o_foofoo_target;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;

constexpr double kRift = 5, kBossLevel = 1;
constexpr double kPlusItemSprite = game::sprite::s_enemy_create_plus_item,
                 kPlusItemSpriteOther = game::sprite::s_enemy_create_plus_item_other;
// The tutorial's practice target plays as a swamp gunner but shows as a
// bullseye on a post that holds no gun, so that a newcomer sees what to shoot.
constexpr double kPracticeTarget = game::sprite::s_practice_target, kPracticeHit = game::sprite::s_practice_target_hit,
                 kPracticeDead = game::sprite::s_practice_target_dead, kPracticeGun = game::sprite::s_practice_target_gun;

// The collection log numbers the enemies apart from their kinds.
constexpr int32_t kKinds = 29;
// Indexed by kind, so a row's place matters: kind 4 gives entry 13 and kind 28 gives 33. Some
// entry numbers, such as 2 and 9, belong to no kind here. When a kind is added, raise kKinds and
// append its entry together, since an initializer left out would become 0, which is kind 0's
// entry.
constexpr double kLogEntry[kKinds] = {0,  6,  7,  3,  13, 8,  12, 1,  4,  5,  10, 11, 16, 15, 20,
                                      18, 17, 21, 22, 25, 24, 26, 27, 28, 29, 30, 31, 32, 33};

// Takes pointers because an initializer_list cannot hold references; the entries themselves are
// not copied.
inline void SetAll(CInstance* self, std::initializer_list<const VariableRefEntry*> vars, double value) {
    for (const VariableRefEntry* v : vars) script::Set(self, *v, value);
}

// The kind's collection-log entry; -1 for a number that is no kind (it
// counts nowhere, so no column past the log's is touched).
inline double LogEntry(double kind) {
    // Comparing the kind with its rounded self rejects fractions: 2.5 rounds to 3, is not equal to
    // it and gives -1. The range tests come before the cast, so the table index stays within 0 to
    // 28.
    const double whole = std::round(kind);
    if (!script::Eq(kind, whole) || whole < 0 || whole >= kKinds) return -1;
    return kLogEntry[static_cast<int32_t>(whole)];
}

// A looping sound that stays silent until its loop volume rises above 0.
inline double LoopingSound(CInstance* self, CInstance* other, double sound, double priority, double pitch) {
    using namespace script;
    // The returned number serves as an instance id, so the loop flag is written on the sound's own
    // instance and not on the enemy.
    const double id = settings::PlayNewSound(self, other, {.sound = sound, .priority = priority, .pitch = pitch});
    SetOf(static_cast<int32_t>(id), var::loop, 1);
    return id;
}

// The working values of the kinds whose attacks, hits or deaths keep their
// own, and the instances some of them own; at most one row applies.
inline void KindSetUp(CInstance* self, CInstance* other, double kind) {
    using namespace script;
    // A kind without a branch below keeps the defaults Create has already set. The branches
    // exclude one another, so their order does not matter, but several override those defaults or
    // read results of earlier steps, so this function has to run after them.
    const auto is = [kind](double k) { return Eq(kind, k); };
    if (is(7)) {
        Set(self, var::die_sound_limit, 2);
    } else if (is(10)) {
        // The angle between neighbouring shots of a full circle, in whole degrees: 8 shots give
        // 45, 7 give 51. shot_multi_count is read here and not set, so it must already hold a
        // nonzero count.
        Set(self, var::deg_diff, BuiltinReal(self, other, builtin::round, 360 / Get(self, var::shot_multi_count)));
        Set(self, var::deg_current, 0);
        Set(self, var::set_deg, 1);
        // A seeded draw that kind 10 alone makes. It comes after the run::irand draws in Create
        // itself, so it shifts none of them.
        Set(self, var::deg_dir, Eq(run::irand(self, other, {.n = 1}), 0) ? 1 : -1);
        Set(self, var::die_type, 0);
    } else if (is(11)) {
        SetAll(self, {&var::jump_start_x, &var::jump_start_y, &var::jump_end_x, &var::jump_end_y, &var::jump_loc,
                      &var::jump_spd, &var::jump_height, &var::jump_dist},
               0);
        Set(self, var::switch_attack_frame, 1);
        Set(self, var::jump_down_on, 0);
        // Enemy and target are linked both ways: the enemy keeps the target's id, and the target
        // gets the enemy's id as its owner.
        const double target = script::BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                                  Get(self, var::y), -999, kFoofooTarget);
        Set(self, var::target, target);
        SetOf(static_cast<int32_t>(target), var::owner, double(self->id));
    } else if (is(12)) {
        SetAll(self, {&var::a_start_x, &var::a_start_y, &var::a_end_x, &var::a_end_y, &var::a_dist}, 0);
        Set(self, var::stop_moving, 0);
        Set(self, var::attack_count, 3);
        Set(self, var::player_attacked, 0);
        Set(self, var::a_wait, 0);
        Set(self, var::a_wait_max, 4);
        Set(self, var::dont_attack_player, 0);
        const double sound =
            BuiltinReal(self, other, builtin::choose, game::sound::snd_enemy_create_kind_set_up_1,
                        game::sound::snd_enemy_create_kind_set_up_2, game::sound::snd_enemy_create_kind_set_up_3);
        // The sound's id is kept because DeathEffects uses it to bring the loop volume back to 0
        // when a kind 12 enemy dies.
        Set(self, var::creep_attack_sound, LoopingSound(self, other, sound, 15, -1));
        // Overrides the 1 that Create gave in step 16, and would be lost if the defaults were set
        // after this call. DeathEffects puts it back to 1 for this kind.
        Set(self, var::can_take_damage, 0);
    } else if (is(13)) {
        SetAll(self, {&var::a_start_x, &var::a_start_y, &var::a_dist}, 0);
        Set(self, var::dont_roll, 0);
        Set(self, var::a_roll_multi, 0.05);
    } else if (is(14)) {
        // Relies on the shadow made in step 6. The enemy's invincible flag, set next, replaces the
        // default 0 and also makes Crowding ignore this enemy as something to run away from.
        SetOf(static_cast<int32_t>(Get(self, var::enemy_shadow)), var::visible, 0);
        Set(self, var::invincible, 1);
        Set(self, var::attack_stage, 0);
        SetAll(self, {&var::a_start_x, &var::a_start_y}, 0);
        Set(self, var::attack_appear, 0);
        Set(self, var::dirt_part_dist, 4);
        // The trail of dirt is measured from the spot where the enemy is created, so the first
        // distance starts at 0 and not from an unset position.
        Set(self, var::dirt_last_part_x, Get(self, var::x));
        Set(self, var::dirt_last_part_y, Get(self, var::y));
    } else if (is(15)) {
        Set(self, var::show_guide, 0);
        SetAll(self, {&var::a_end_x, &var::a_end_y}, 0);
        Set(self, var::guide_w, 0);
        // -4 is GameMaker's noone: no sound is held yet. DeathEffects releases this hold for kinds
        // 15 and 21 after testing that the instance exists, so the variable needs a value even if
        // no charge ever begins.
        Set(self, var::fire_ready_sound, -4);
    } else if (is(21)) {
        Set(self, var::charge_time, 3);
        // Slot 7 gets the charge time stretched by a random factor of 1 to 2. With QfSpeed() at 60
        // and a charge time of 3, that is 180 to 360.
        Set(self, var::delta_alarm,
            QfSpeed() * Get(self, var::charge_time) * BuiltinReal(self, other, builtin::random_range, 1, 2), 7);
        Set(self, var::fire_ready_sound, -4);
    } else if (is(23)) {
        Set(self, var::tongue_id, -4);
        SetAll(self, {&var::tongue_back, &var::tongue_dir, &var::tongue_start_x, &var::tongue_start_y,
                      &var::tongue_dist, &var::tongue_parts},
               0);
        Set(self, var::tongue_spd, Eq(GetGlobal(var::difficulty), 2) ? 3 : 3.3);
    } else if (is(24)) {
        // Reads the lives after step 10 has multiplied them, so the maximum and the share below
        // follow the scaled value.
        Set(self, var::stack_lives_max, Get(self, var::enemy_lives));
        // One third of the maximum: 12 lives give parts of 4. The floor of 0.01 keeps the share
        // above 0 even when the enemy has no lives.
        Set(self, var::stack_part_lives,
            BuiltinReal(self, other, builtin::max, 0.01, Get(self, var::stack_lives_max)) / 3);
        SetAll(self, {&var::a_start_x, &var::a_start_y, &var::a_dist}, 0);
    } else if (is(25)) {
        Set(self, var::peep_attack_time, 1.1);
        Set(self, var::attack_current_time, 0);
        Set(self, var::angle_dir, 0);
        Set(self, var::peep_laser, -4);
        const double sound = BuiltinReal(self, other, builtin::choose, game::sound::snd_enemy_create_kind_set_up_1_2,
                                         game::sound::snd_enemy_create_kind_set_up_2_2);
        const double id = LoopingSound(self, other, sound, 11, 0);
        Set(self, var::laser_sound, id);
        SetOf(static_cast<int32_t>(id), var::loop_volume, 0);
    } else if (is(26)) {
        Set(self, var::moss_bullets_count, Eq(GetGlobal(var::difficulty), 2) ? 8 : 10);
        Set(self, var::moss_bullets_num, 0);
    } else if (is(27)) {
        // DeathEffects reads this timer: a death while it is above 0 drops no loot and plays a
        // different animation and sound from a death after it has run out.
        Set(self, var::blingy_timer, BuiltinReal(self, other, builtin::irandom_range, 710, 730));
    } else if (is(28)) {
        Set(self, var::invincible, 1);
    }
}

// The players' four speed shares added up. Before the artefact reset has
// made the shares there are none to add (reading an entry of a table that
// does not exist would end the game at its first enemy).
inline double SpeedBonus() {
    using namespace script;
    Value shares;
    // Reads the raw value first, since its type has to be known before an entry is indexed. With
    // an array, four shares of 0.1 add up to 0.4.
    ReadGlobal(var::artefact_mp_enemies_speed.slot, *shares);
    if (shares->Kind() != kKindArray) return 0;
    double sum = 0;
    for (int32_t i = 0; i < 4; ++i) sum += GetGlobal(var::artefact_mp_enemies_speed, i);
    return sum;
}

// A stat above 0 grows by the bonus; 0 or less stays as it is.
inline void Raise(CInstance* self, const VariableRefEntry& v, double bonus) {
    const double value = script::Get(self, v);
    if (script::Gt(value, 0)) script::Set(self, v, value + bonus);
}


}  // namespace enemy_create

ScriptValue* tsl_Script_EnemyCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace enemy_create;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;

    frame.Line(1);
    // Runs the parent object's Create event first, so that the values set below win over the ones
    // it gives.
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Set(self, var::delta_alarms, 10);
    frame.Line(3);
    // The seed combines the place in the run with the enemy's number. Loop 1, world 3, level 2 and
    // enemy number 4 give 10000 + 300 + 2 + 3980 = 14282. It must be in place before the first
    // run::irand below.
    const double creationSeed = GetGlobal(var::loop_number) * 10000 + GetGlobal(var::world_number) * 100 +
                                GetGlobal(var::level_number) + GetGlobal(var::enemy_number) * 995;
    run::InitiateGenerator(self, other, r, {.seed = creationSeed});
    // Raised after the seed is computed, so the next enemy on the same level gets a seed 995
    // higher and its own stream of draws.
    SetGlobal(var::enemy_number, GetGlobal(var::enemy_number) + 1);
    frame.Line(4);
    Set(self, var::pause_started, 0);
    frame.Line(5);
    Set(self, var::enemy_type, GetOf(kLevelGenerator, var::enemy_type));
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(6);
    // Made before the kind is applied, but its sprite has to wait for step 8, where the kind's
    // shadow sprite is read. The id is also needed later by KindSetUp and DeathEffects.
    const double shadow = script::BuiltinReal(self, other, builtin::instance_create_depth, x, y, 0, kEnemyShadow);
    Set(self, var::enemy_shadow, shadow);
    frame.Line(7);
    // The kind must be stored on the enemy by now. The steps that follow read the sprites, sizes,
    // gun, lives, damage and speeds that belong to it, so they cannot move above this call.
    enemy_kinds::SwitchEnemy(self, other, r);
    frame.Line(8);
    Set(self, var::sprite_index, Get(self, var::idle));
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_idle_spd));
    Set(self, var::image_index, run::irand(self, other, {.n = 3}));
    Set(self, var::x1, Get(self, var::x1_left));
    Set(self, var::x2, Get(self, var::x2_left));
    SetOf(static_cast<int32_t>(shadow), var::sprite_index, Get(self, var::shadow));
    // GameMaker draws a lower depth in front, so subtracting y puts an enemy further down the room
    // over one further up: with enemy_depth 0, y 200 gives -200. The carried pickup later takes
    // its depth from here.
    Set(self, var::depth, Get(self, var::enemy_depth) - y);

    frame.Line(9);
    // enemy_gun and enemy_gun_flash are filled in this branch alone, so code that uses them has to
    // test have_gun first, as the tutorial step does.
    if (Eq(Get(self, var::have_gun), 1)) {
        const double gun = script::BuiltinReal(self, other, builtin::instance_create_depth, x + Get(self, var::gun_x),
                                               y + Get(self, var::gun_y), 0, kEnemyGun);
        Set(self, var::enemy_gun, gun);
        SetOf(static_cast<int32_t>(gun), var::sprite_index, Get(self, var::gun_sprite));
        SetOf(static_cast<int32_t>(gun), var::owner, double(self->id));
        const double flash = script::BuiltinReal(self, other, builtin::instance_create_depth, x, y, 0, kEnemyGunFlash);
        Set(self, var::enemy_gun_flash, flash);
        SetOf(static_cast<int32_t>(flash), var::sprite_index, Get(self, var::enemy_flash));
        SetOf(static_cast<int32_t>(flash), var::image_index, 0);
        SetOf(static_cast<int32_t>(flash), var::delta_image_speed, 0.3);
    }

    frame.Line(10);
    const double lives =
        Get(self, var::enemy_lives) * GetGlobal(var::mp_enemies_lives) * GetGlobal(var::artefact_mp_enemies_lives);
    Set(self, var::enemy_lives, lives);
    // Uses the multiplied lives: 4 lives at factors 1.5 and 1 become 6 and are worth 18 points. A
    // result of 1 life or less is worth the minimum of 3.
    Set(self, var::enemy_points, Gt(lives, 1) ? BuiltinReal(self, other, builtin::round, lives * 3) : 3);
    const double damageMp = GetGlobal(var::mp_enemies_damage);
    // Both damages are scaled once and rounded to whole numbers: 3 at a factor of 1.2 is 3.6 and
    // becomes 4. The lives factors play no part here.
    Set(self, var::enemy_damage, BuiltinReal(self, other, builtin::round, Get(self, var::enemy_damage) * damageMp));
    Set(self, var::enemy_touch_damage,
        BuiltinReal(self, other, builtin::round, Get(self, var::enemy_touch_damage) * damageMp));

    frame.Line(11);
    SetAll(self, {&var::check_player, &var::choose_where_to_go, &var::go_path, &var::tutorial_up, &var::slow_down_mp,
                  &var::mud_mp, &var::roam_set},
           1);
    // tutorial_mode and walking start at 0 here and may be raised to 1 in steps 23 and 24, so
    // these defaults have to come before those steps.
    SetAll(self, {&var::move_check_x, &var::move_check_y, &var::dont_use_los, &var::dont_go_to_player, &var::runaway,
                  &var::dir_set, &var::hitpoints, &var::tutorial_mode, &var::slow_down_time, &var::walking,
                  &var::last_walking},
           0);
    Set(self, var::enemy_dest, -1);
    frame.Line(12);
    // Drawn even for the tutorial's target, whose direction is replaced by 90 later, so the draws
    // after it keep their places in the seeded stream.
    Set(self, var::dir, run::irand(self, other, {.n = 360}));
    frame.Line(13);
    const double kind = Get(self, var::enemy_type);
    Set(self, var::dir_offset, Eq(kind, 21) || Eq(kind, 22) ? 0.1 : 0.5);

    frame.Line(14);
    // A knockoff of 0 keeps Knockback idle until a blow sets it. seagull_bomb is cleared before
    // step 21, which may set it to 1.
    SetAll(self, {&var::enemy_spd_add_count, &var::knockoff, &var::knockoff_fade, &var::knockoff_dir,
                  &var::knockoff_dir_old, &var::hit_on_attack, &var::hit_on_attack_timer, &var::hit_on_attack_anim,
                  &var::damage_alarm_on, &var::damage_alarm_start, &var::damage_alarm_timer, &var::critical,
                  &var::freeze_time, &var::check_around, &var::seagull_bomb, &var::attack_now},
           0);
    SetAll(self, {&var::hit_frame_first, &var::die_frame_first, &var::attack_wait}, 1);
    SetAll(self, {&var::hit_by_enemy, &var::hit_by, &var::killed_by}, -1);
    Set(self, var::ice_base, -4);
    frame.Line(15);
    Set(self, var::attack_smoke, BuiltinReal(self, other, builtin::round, QfSpeed() * 0.1));
    frame.Line(16);
    // These defaults have exceptions further on: KindSetUp sets invincible to 1 for kinds 14 and
    // 28 and can_take_damage to 0 for kind 12, while DeathEffects clears now_drop_loot for some
    // deaths.
    SetAll(self, {&var::shot_delay, &var::shot_multi_delay, &var::old_dir, &var::can_disappear, &var::stage,
                  &var::invincible, &var::die_loot_droped},
           0);
    SetAll(self, {&var::can_take_damage, &var::now_drop_loot, &var::first_gen}, 1);
    Set(self, var::mumble_bubble, -1);

    frame.Line(17);
    const bool riftBossLevel = Eq(GetGlobal(var::world_number), kRift) && Eq(GetGlobal(var::level_location), kBossLevel);
    Set(self, var::destroy_self_in_boss_level, riftBossLevel && !Eq(kind, 18) ? 1 : 0);
    frame.Line(18);
    // Set whether or not the flag above is on. With QfSpeed() at 60 it lies between 48 and 72, so
    // enemies made together do not all share one time.
    Set(self, var::destroy_self_timer, QfSpeed() * BuiltinReal(self, other, builtin::random_range, 0.8, 1.2));
    Set(self, var::self_destroy_in_a_moment, 0);
    frame.Line(19);
    Set(self, var::feature_feet_old_x, x);
    Set(self, var::feature_feet_old_y, y);
    Set(self, var::feature_feet_left, BuiltinReal(self, other, builtin::choose, 0, 1));

    // The carried pickup floats above the speech bubble's height.
    const double itemY = y - Get(self, var::mumble_dist) - 1;
    frame.Line(20);
    // Both rolls are drawn before the condition is tested. Inside it, short-circuiting would skip
    // draws on some levels and shift rollC and whatever follows in the seeded stream.
    const double rollA = run::irand(self, other, {.n = 99});
    const double rollB = run::irand(self, other, {.n = 99});
    if (Eq(GetGlobal(var::level_with_platytpus), 1) && Eq(GetGlobal(var::level_with_platytpus_spawn), 1) &&
        Lt(rollA, 12) && !Eq(kind, 18) && !Eq(kind, 27) && Eq(GetGlobal(var::artefact_sand), 0)) {
        const double item = script::BuiltinReal(self, other, builtin::instance_create_depth, x, itemY,
                                                Get(self, var::depth), kAbilityPlusItem);
        Set(self, var::pl_ability_item, item);
        SetOf(static_cast<int32_t>(item), var::owner, double(self->id));
        // The sprite and the stored number come from the same roll and must agree: a rollB of 4
        // gives the first sprite and 0, a 5 gives the other sprite and 1.
        const bool first = Lt(rollB, 5);
        SetOf(static_cast<int32_t>(item), var::sprite_index, first ? kPlusItemSprite : kPlusItemSpriteOther);
        Set(self, var::pl_ability_item_obj, first ? 0 : 1);
    } else {
        // -1 means that nothing is carried. Steps 21 and 22 test for exactly this value, so an
        // enemy gets one pickup at most.
        Set(self, var::pl_ability_item, -1);
        Set(self, var::pl_ability_item_obj, 0);
    }
    frame.Line(21);
    // The upper bound grows with the loop while the threshold stays at 10, so bombs get rarer:
    // loop 1 rolls up to 99, loop 2 up to 198.
    const double rollC = run::irand(self, other, {.n = 99 * GetGlobal(var::loop_number)});
    // The count is taken before creation, so with one bomb present a second may still appear, but
    // with two present this adds no third.
    if (Eq(Get(self, var::pl_ability_item), -1) && Eq(GetGlobal(var::level_with_seagull), 1) &&
        Le(BuiltinReal(self, other, builtin::instance_number, kAbilityBomb), 1) && Lt(rollC, 10) && !Eq(kind, 5)) {
        Set(self, var::pl_ability_item,
            script::BuiltinReal(self, other, builtin::instance_create_depth, x, itemY, Get(self, var::depth),
                                kAbilityBomb));
        Set(self, var::seagull_bomb, 1);
    }
    frame.Line(22);
    // Tested after both pickup steps, so it applies to enemies that carry nothing. At a QfSpeed()
    // of 60, slot 2 gets a value from 6 to 360.
    if (Eq(Get(self, var::pl_ability_item), -1) && Eq(GetGlobal(var::level_with_chicken), 1))
        Set(self, var::delta_alarm,
            BuiltinReal(self, other, builtin::round, BuiltinReal(self, other, builtin::random_range, 0.1, 6) * QfSpeed()),
            2);

    frame.Line(23);
    // Comes after steps 7 to 9 because it replaces the look, animation speed and gun sprite they
    // set. The kind stays 3, so its lives, damage and log entry are unchanged.
    if (Eq(GetGlobal(var::tutorial), 1) && Eq(kind, 3)) {
        Set(self, var::state, game::row::EnemyTutorialState);
        Set(self, var::tutorial_mode, 1);
        for (const VariableRefEntry* look : {&var::idle, &var::walk}) Set(self, *look, kPracticeTarget);
        Set(self, var::hit, kPracticeHit);
        Set(self, var::dead, kPracticeDead);
        if (Eq(Get(self, var::have_gun), 1)) SetOf(static_cast<int32_t>(Get(self, var::enemy_gun)), var::sprite_index, kPracticeGun);
        Set(self, var::delta_image_speed, Get(self, var::enemy_img_roam_spd));
        Set(self, var::sprite_index, Get(self, var::walk));
        Set(self, var::image_index, BuiltinReal(self, other, builtin::irandom, 3));
        Set(self, var::dir, 90);
    } else {
        Set(self, var::state, game::row::EnemyRoamState);
    }
    frame.Line(24);
    if (Eq(BuiltinReal(self, other, builtin::irandom, 1), 1)) Set(self, var::walking, 1);
    frame.Line(25);
    // Has to follow the defaults, the shadow and the scaled lives, since the kinds' rows override
    // or read them.
    KindSetUp(self, other, kind);

    frame.Line(26);
    const double speedBonus = SpeedBonus();
    // A total of 0 or less changes nothing, so negative shares can cancel a bonus but cannot slow
    // an enemy.
    if (Gt(speedBonus, 0)) {
        Raise(self, var::enemy_spd, speedBonus);
        Raise(self, var::enemy_roam_spd, speedBonus);
        // Animation speeds take an eighth of the movement bonus: 0.4 gives 0.05. Kind 11 gets the
        // movement part but keeps its walk and roam animation speeds.
        const double animBonus = speedBonus * 0.125;
        if (!Eq(kind, 11)) {
            Raise(self, var::enemy_img_walk_spd, animBonus);
            Raise(self, var::enemy_img_roam_spd, animBonus);
        }
        if (Eq(kind, 1) || Eq(kind, 5) || Eq(kind, 12)) {
            Raise(self, var::enemy_attack_spd, speedBonus);
            Raise(self, var::enemy_img_attack_spd, animBonus);
        }
    }
    frame.Line(27);
    enemy_rewards::CountInLog(self, other, 0, LogEntry(kind));
    return result;
}
