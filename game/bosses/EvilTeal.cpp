// The rift boss: its set-up (shadow, tier, lives, names and every value its
// states start from), its step (state, hit reaction with the fall and the
// final defeat, needle cooldown, life bar, facing, contact with players and
// the shadow), its drawing, and its first and idle states.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/OnlineCalls.h"
#include "game/RunCalls.h"
#include "game/SettingsCalls.h"
#include "game/bosses/BossBar.h"
#include "game/bosses/BossRewards.h"
#include "game/bosses/EvilTealAttack.h"
#include "game/common/EffectCommon.h"
#include "game/common/NeedleRest.h"

namespace evil_teal {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kShadow = game::object::o_evil_teal_shadow;
constexpr int32_t kExplosion = game::object::o_black_explosion;
// The value GameMaker uses for no instance.
constexpr double kNoOne = -4;
constexpr double kAloftMask = game::sprite::s_evil_teal_aloft_mask;
constexpr double kKillerPicture = game::sprite::s_killedby_rift_boss;
constexpr double kHitShader = 1;
constexpr int32_t kKillColumn = 5;

// The lives of a fight at this tier: 280 at 1, 330 at 2, 220 otherwise.
double BaseLives(double level) {
    if (script::Eq(level, 1)) return 280;
    if (script::Eq(level, 2)) return 330;
    return 220;
}

// The tier from the artefacts the run has found: one more every 12, at most 2.
double Tier(double artefacts) {
    // Whole artefacts are divided and the result is held between 0 and 2: 11 gives 0, 12 gives 1,
    // 24 gives 2, and 40 would give 3 but is held at 2. A negative count gives 0.
    const int64_t a = int64_t(std::trunc(artefacts));
    const int64_t t = a / 12;
    return double(t < 0 ? 0 : t > 2 ? 2 : t);
}

// Takes pointers to the variables so that one list can give many of them the same value.
void SetAll(CInstance* self, std::initializer_list<const VariableRefEntry*> vars, double value) {
    for (const VariableRefEntry* v : vars) script::Set(self, *v, value);
}

// Every value the states start from, as the data model lists them.
void StartValues(CInstance* self) {
    using script::Set;
    const double x = script::Get(self, var::x), y = script::Get(self, var::y);
    SetAll(self,
           {&var::hitpoints, &var::can_take_damage, &var::hit_on_attack, &var::start_hit, &var::boss_fall,
            &var::boss_fall_hit, &var::boss_died, &var::boss_died_hit, &var::damage_alarm_on,
            &var::damage_alarm_start, &var::damage_alarm_timer, &var::dead_stage, &var::boss_music_playing,
            &var::dir, &var::jump_start_x, &var::jump_start_y, &var::jump_dest_x, &var::jump_dest_y, &var::real_y,
            &var::dist_jump, &var::loc, &var::jump_now, &var::jump_times, &var::spawn_rocks, &var::pile_timer,
            &var::set_pile_start_x, &var::set_pile_start_y, &var::set_pile_dist, &var::eating_stage,
            &var::eating_time, &var::vomit_wait, &var::vomit_spawn_count, &var::vomit_times,
            &var::throw_ground_parts, &var::throw_pickup_parts, &var::throw_stage, &var::ground_proj_released,
            &var::start_angle_proj, &var::on_ground, &var::set_breathe, &var::breathe_count, &var::fall_push,
            &var::escape_dist, &var::escape_start_x, &var::escape_start_y, &var::escape_dir},
           0);
    // These hold instances, so they start at no instance; 0 would be read as an object's number.
    SetAll(self, {&var::target, &var::pile_hit, &var::set_pile}, kNoOne);
    Set(self, var::killed_by, -1);
    Set(self, var::can_crystal_hit, 1);
    Set(self, var::life_bar_y, 20);
    Set(self, var::life_bar_invisible, 1);
    Set(self, var::life_bar_appeared, 1);
    Set(self, var::spd_run, 1);
    Set(self, var::spd_run_max, 4);
    // The starting position is the first point from which the distance between dust puffs is
    // measured.
    Set(self, var::dust_last_x, x);
    Set(self, var::dust_last_y, y);
    Set(self, var::dust_dist, 10);
    Set(self, var::spd_jump, 100);
    Set(self, var::max_height, 100);
    Set(self, var::spd_walk, 0.8);
    Set(self, var::vomit_spawn_count_max, 4);
    // The waits are turned from seconds into the game's own time units here, once, and stored that
    // way.
    Set(self, var::vomit_spawn_wait, script::Seconds(0.1));
    Set(self, var::vomit_end_wait, script::Seconds(0.8));
    Set(self, var::vomit_times_max, 1);
    Set(self, var::ground_proj_count, 3);
    Set(self, var::ground_proj_diff, 26);
    Set(self, var::spd_fall, 0.5);
    Set(self, var::spd_portal_run, 1);
}

// The id as a live instance, else nothing: a killer that has left counts as none.
CInstance* LiveInstance(CInstance* self, CInstance* other, double id) {
    // The lookup is made after the instance is known to be live, so callers need to test for null
    // and nothing more.
    return effect_common::Live(self, other, id) ? InstanceHash::Find(int32_t(id)) : nullptr;
}

// The first lethal hit: the boss falls, toward the middle when a side wall
// is close, else away from its killer.
void Fall(CInstance* self, CInstance* other) {
    using namespace script;
    // Clearing this makes the fall happen once. boss_fall itself stays 1, and the life bar uses it
    // to slide out.
    Set(self, var::boss_fall_hit, 0);
    // An alarm of -1 is switched off, so whatever alarm 4 was going to do does not break into the
    // fall.
    Set(self, var::delta_alarm, -1, 4);
    Set(self, var::can_crystal_hit, 0);
    // The state script for this step has already run by now, so the dying state gets its first
    // turn on the next step.
    Set(self, var::state, game::row::EvilTealDieState);
    Set(self, var::sprite_index, game::sprite::s_evil_teal_fall);
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, 0.12);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double wall = BuiltinReal(self, other, builtin::instance_nearest, x + 8, y + 8, kLevelObject);
    // Two things must hold: the boss is in a side band, left of 99 or right of 446, and the wall
    // found is less than 43 away. The live check stands before the reads of the wall's position,
    // so a room without such an object is not read from.
    const bool nearSide =
        (Lt(x, 99) || Gt(x, 446)) && effect_common::Live(self, other, wall) &&
        Lt(BuiltinReal(self, other, builtin::point_distance, GetOf(int32_t(wall), var::x) + 8,
                       GetOf(int32_t(wall), var::y) + 8, x, y),
           43);
    if (nearSide) {
        // The point aimed at is fixed. A boss at x 90, y 167 gets direction 0 and falls to the
        // right, away from the left wall.
        Set(self, var::dir, BuiltinReal(self, other, builtin::point_direction, x, y, 272, 167));
    } else if (CInstance* killer = LiveInstance(self, other, Get(self, var::killed_by))) {
        // The angle runs from the killer to the boss, which makes it point away from the killer:
        // from x 100 to x 150 on the same height it is 0, to the right. With no live killer the
        // boss keeps the direction it had.
        Set(self, var::dir,
            BuiltinReal(self, other, builtin::point_direction, Get(killer, var::x), Get(killer, var::y), x, y));
    }
    settings::PlaySound(self, other,
                        {.sound = game::sound::snd_evil_teal_fall, .priority = 15, .loop = 0, .pitch = -1});
}

// The hit that ends the fight: the explosion, the kill counted, and the
// players' guns and the HUD put away.
void FinalDefeat(CInstance* self, CInstance* other) {
    using namespace script;
    // Set first, as it is what stops the next steps from running the defeat again.
    Set(self, var::boss_died_hit, 1);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::can_take_damage, 0);
    SetGlobal(var::can_use_weapon, 0);
    SetGlobal(var::hide_ingame_ui, 1);
    const double y = Get(self, var::y);
    // In GameMaker a larger depth is drawn further back, so the body lies 20 behind what stands at
    // the same height.
    Set(self, var::depth, -y + 20);
    // image_xscale is -1 for a boss heading right, so the explosion is moved 3 to the right then
    // and 3 to the left otherwise, toward the side it faces.
    effect_common::Create(self, other, Get(self, var::x) - Get(self, var::image_xscale) * 3, y, -y, kExplosion);
    boss_rewards::RecordKill(self, other, boss_rewards::Take(self), kKillColumn);
    // One player whose no_damage_with_boss is 0 is enough to lose the achievement for the run's
    // whole group.
    bool flawless = true;
    for (int32_t i = 0; i < int32_t(effect_common::Count(self, other, kPlayer)); ++i) {
        const double p = BuiltinReal(self, other, builtin::instance_find, kPlayer, i);
        if (Eq(GetOf(int32_t(p), var::no_damage_with_boss), 0)) flawless = false;
    }
    if (flawless) online::AchievementSetAce(self, other);
}

void HitReaction(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    // Both causes are worked out before anything is handled, because Fall and FinalDefeat change
    // the very flags they are read from.
    const bool falls = Eq(Get(self, var::boss_fall), 1) && Eq(Get(self, var::boss_fall_hit), 1);
    const bool dies = Eq(Get(self, var::boss_died), 1) && Eq(Get(self, var::boss_died_hit), 0);
    // A running flash holds back everything, the fall and the defeat included. Their flags stay
    // set meanwhile, so they are handled on the first step after the flash and are not lost.
    if (!(Eq(Get(self, var::hit_on_attack), 1) || dies || falls) || !Eq(Get(self, var::start_hit), 0)) return;
    frame.Line(31);
    Set(self, var::start_hit, 1);
    frame.Line(32);
    if (falls) Fall(self, other);
    frame.Line(33);
    if (dies) FinalDefeat(self, other);
    frame.Line(34);
    // In the final-hit scene the flash stays on, and no other reaction comes.
    if (Eq(GetGlobal(var::final_hit_scene), 0)) Set(self, var::delta_alarm, Seconds(0.1), 5);
}

// The bar's fill, its slide in (not while a level loads) and, once the boss
// has fallen, out.
void LifeBar(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    const double lives = Get(self, var::boss_lives), full = Get(self, var::boss_lives_full);
    // The test for no lives comes first, so the division is not reached when lives and full are
    // both 0. 110 of 220 lives fill half the bar, and the cap keeps it at 1 if the lives exceed
    // the full count.
    Set(self, var::boss_life_bar, Le(lives, 0) ? 0 : std::min((1 / full) * lives, 1.0));
    boss_bar::SlideIn(self, other, dt);
    // The slide out follows boss_fall, so the bar leaves when the boss falls and does not wait for
    // the final defeat.
    boss_bar::SlideOut(self, dt, var::boss_fall);
}

// A player touching the standing boss (the player as self): killed only
// with the death artefact or insta-death; a needle stings the boss.
void Touch(CInstance* player, CInstance* boss) {
    using namespace script;
    // The body test needs the player as its first argument; a player without lives neither gets
    // hurt nor stings.
    if (!Gt(Get(player, var::player_lives), 0) || !evil_teal_attack::MeetsBody(player, boss)) return;
    const int32_t number = int32_t(Get(player, var::player_number));
    // A plain touch does nothing to the player. Even a deadly one needs the player in the normal
    // moving state and not invincible, so a player busy with another state is spared.
    if ((Eq(GetGlobal(var::artefact_death, number), 1) || Eq(Get(player, var::insta_death), 1)) &&
        Eq(Get(player, var::state), game::row::PlayerMoveState) && Eq(Get(player, var::invincible), 0)) {
        const double toward = BuiltinReal(player, boss, builtin::point_direction, Get(player, var::x),
                                          Get(player, var::y), Get(boss, var::x), Get(boss, var::y));
        evil_teal_attack::HitPlayer(player, boss, 999, 2, 0.1, toward);
        SetGlobal(var::ss_amp, 3);
        SetGlobal(var::ss_f, 0.2);
    }
    const double needle = GetGlobal(var::inv_needle, number);
    // The needle works apart from the deadly touch, so an invincible player still stings. It needs
    // a boss with lives left, open to damage and not resting from the last sting.
    if (Gt(needle, 0) && Gt(Get(boss, var::boss_lives), 0) && Eq(Get(boss, var::can_take_damage), 1) &&
        Eq(Get(boss, var::damage_alarm_on), 0)) {
        Value r;
        combat::HitBoss(player, boss, r, {.boss = double(boss->id), .damage = needle, .attacker = double(player->id)});
        // Set on the boss, so of several players touching it in one step one sting counts. The
        // step runs the rest through needle_rest::Step.
        Set(boss, var::damage_alarm_on, 1);
    }
}

// The shadow follows the boss, except while the jump or the escape's last
// stage moves it.
void Shadow(CInstance* self, CInstance* other) {
    using namespace script;
    const double state = Get(self, var::state);
    // In these two cases the shadow's place is set elsewhere, and copying the boss's position
    // would undo that on every step.
    if ((Eq(state, game::row::EvilTealAttackState) && Eq(Get(self, var::attack_type), 1)) ||
        (Eq(state, game::row::EvilTealDieState) && Eq(Get(self, var::dead_stage), 3)))
        return;
    const double shadow = Get(self, var::shadow);
    // The id may outlast the shadow, so it is checked before anything is written through it.
    if (!effect_common::Live(self, other, shadow)) return;
    SetOf(int32_t(shadow), var::x, Get(self, var::x));
    SetOf(int32_t(shadow), var::y, Get(self, var::y));
}

}  // namespace
}  // namespace evil_teal

ScriptValue* tsl_Script_EvilTealCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace evil_teal;
    namespace var = game::var;
    result->SetReal(0);
    Frame frame(__func__);
    Value r;
    StartPausable(self, other, frame, 6);
    frame.Line(3);
    // The seed depends on the loop and the world alone, so the same place in a run gives the same
    // seed: loop 1, world 5 makes 10500.
    run::InitiateGenerator(self, other, r,
                           {.seed = GetGlobal(var::loop_number) * 10000 + GetGlobal(var::world_number) * 100});
    frame.Line(4);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, 0);
    // Other code finds the current boss through this id, so a later boss takes it over.
    SetGlobal(var::boss_id, double(self->id));
    Set(self, var::state, game::row::EvilTealFirstState);
    frame.Line(5);
    const int32_t shadow = effect_common::Create(self, other, Get(self, var::x), Get(self, var::y), 0, kShadow);
    Set(self, var::shadow, shadow);
    // The shadow does not animate by itself; the first state copies the boss's frame to it.
    SetOf(shadow, var::delta_image_speed, 0);
    SetOf(shadow, var::image_index, 0);
    frame.Line(6);
    Set(self, var::attack_type, -1);
    Set(self, var::attack_type_selected, 0);
    Set(self, var::attack_first_time, 1);
    Set(self, var::attack_times, 0);
    // Drawn once for the whole fight, between 6 and 10.
    Set(self, var::attack_times_max, effect_common::IrandomRange(self, other, 6, 10));
    Set(self, var::boss_last_xscale, 1);
    frame.Line(7);
    {
        const double map = GetGlobal(var::lan_map);
        Value name, hudName;
        // Two names are kept. show_name takes the "b" text when lan_number is 1, while show_name2
        // uses the plain entry for every language.
        Builtin(self, other, name, game::builtin::ds_map_find_value, map,
                Eq(GetGlobal(var::lan_number), 1) ? "boss_name_5b" : "boss_name_5");
        Write(self, var::show_name.slot, *name);
        Builtin(self, other, hudName, game::builtin::ds_map_find_value, map, "boss_name_5");
        Write(self, var::show_name2.slot, *hudName);
        Set(self, var::show_sprite, kKillerPicture);
    }
    frame.Line(8);
    const double level = Tier(GetGlobal(var::artefacts_collected));
    Set(self, var::boss_level, level);
    // The tier is made global as well, for code that needs the fight's level without holding the
    // boss.
    SetGlobal(var::current_boss_level, level);
    frame.Line(9);
    // At tier 1 with multipliers of 1.5 and 1 this is 280 * 1.5 = 420 lives.
    const double lives = BuiltinReal(self, other, game::builtin::round,
                                     BaseLives(level) * GetGlobal(var::mp_enemies_lives) *
                                         GetGlobal(var::artefact_mp_enemies_lives));
    Set(self, var::boss_lives, lives);
    Set(self, var::boss_lives_full, lives);
    frame.Line(10);
    // Three points for each life, with 3 as the least: 220 lives are worth 660 points.
    Set(self, var::enemy_points, Gt(lives, 1) ? BuiltinReal(self, other, game::builtin::round, lives * 3) : 3);
    frame.Line(11);
    // Without lives to measure against the bar is empty.
    Set(self, var::boss_life_bar, Gt(lives, 0) ? (1 / lives) * lives : 0);
    // None of the lives, names or attack counters set above are in its lists, so they survive this
    // call.
    StartValues(self);
    frame.Line(12);
    settings::PlaySound(self, other, r, {.sound = game::sound::snd_evil_teal, .priority = 13, .loop = 0, .pitch = -1});
    frame.Line(13);
    SetGlobal(var::dont_mumble, 1);
    return result;
}

// The state script moves the boss first, and the rest of the step works from the result: hits,
// needle rest, bar, facing, touch and at last the shadow.
ScriptValue* tsl_Script_EvilTeal(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace evil_teal;
    namespace var = game::var;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    const double dt = Dtr();
    if (HeldByPauseAt(self, other, frame, 2)) return result;
    {
        Value r;
        // The state variable holds the script's own number, so changing state means storing
        // another script there.
        Script(self, other, r, int32_t(Get(self, var::state)));
    }
    frame.Line(3);
    HitReaction(self, other, frame);
    frame.Line(4);
    needle_rest::Step(self, dt);
    frame.Line(5);
    LifeBar(self, other, dt);
    frame.Line(8);
    if (Ne(Get(self, var::state), game::row::EvilTealFirstState)) {
        const double dir = Get(self, var::dir);
        // The sprite is mirrored for directions on the right half: 0 and 300 give -1, 180 gives 1.
        // Straight up, 90, counts as left and straight down, 270, as right. The first state is
        // left out, so its xscale is not changed here.
        Set(self, var::image_xscale, Lt(dir, 90) || Ge(dir, 270) ? -1 : 1);
    }
    frame.Line(9);
    // Players pass under the boss while it wears the aloft mask. A fallen boss can still be
    // touched until boss_died is set.
    if (Eq(Get(self, var::boss_died), 0) && Ne(Get(self, var::mask_index), kAloftMask)) {
        // With() changes the pointers it is given, so it gets copies and self remains the boss for
        // Touch.
        CInstance* in = self;
        CInstance* out = other;
        With(in, out, kPlayer, [&] { Touch(in, self); });
    }
    frame.Line(10);
    Shadow(self, other);
    return result;
}

// The flash lasts as long as start_hit is 1. The reset after drawing keeps the shader from
// reaching whatever is drawn next.
ScriptValue* tsl_Script_EvilTealDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace builtin = game::builtin;
    result->SetReal(0);
    Frame frame(__func__);
    Value r;
    frame.Line(1);
    if (Eq(Get(self, game::var::start_hit), 1)) {
        Builtin(self, other, r, builtin::shader_set, evil_teal::kHitShader);
        Builtin(self, other, r, builtin::draw_self);
        Builtin(self, other, r, builtin::shader_reset);
        return result;
    }
    Builtin(self, other, r, builtin::draw_self);
    return result;
}

ScriptValue* tsl_Script_EvilTealFirstState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    const double shadow = Get(self, game::var::shadow);
    // Copying the frame keeps the shadow in time with the boss's entrance. While the boss is
    // hidden the shadow holds the frame it has.
    if (Eq(Get(self, game::var::visible), 1) && effect_common::Live(self, other, shadow))
        SetOf(int32_t(shadow), game::var::image_index, Get(self, game::var::image_index));
    return result;
}

// It does nothing itself, yet the step needs a script to run here. Hits, the life bar, touch and
// the shadow go on around it.
ScriptValue* tsl_Script_EvilTealIdleState(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    return result;
}
