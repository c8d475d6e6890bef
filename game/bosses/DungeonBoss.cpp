// The dungeon boss itself: its creation (lives, names, the seeded generator,
// the silent suck loop), its step (pause, state, hit flash and death start,
// suck-sound fades, needle cool-down, life bar, facing, touches), its entry
// and idle states, its draw with the hit flash and its destroy.
#include <algorithm>
#include <cmath>

#include "game/CombatCalls.h"
#include "game/RunCalls.h"
#include "game/SettingsCalls.h"
#include "game/bosses/BossBar.h"
#include "game/bosses/DungeonBossCommon.h"
#include "game/common/GameText.h"
#include "game/common/NeedleRest.h"
#include "game/common/StateScript.h"

namespace dungeon_boss {
namespace {

// Sets the boss up and then runs it one step at a time, with flags on the instance linking the
// scripts. The step runs the current state first, then reacts to hits, fades the sound, updates
// the life bar, turns the boss and finally handles players touching it. Hits are only flagged
// elsewhere: HitFlash picks the flags up, starts the flash that the draw shows and, for a fatal
// hit, calls StartDeath once. The can_take_damage flag decides whether touching does anything, so
// it is off at creation and again from the death on.
constexpr double kLethalDamage = 999;
constexpr double kFadeStep = 0.05;

// Any level other than 1 or 2 gets 210; the multipliers are applied at creation.
double BaseLives(double level) {
    if (script::Eq(level, 1)) return 260;
    if (script::Eq(level, 2)) return 310;
    return 210;
}

// The killing blow has landed: the cycle stops, the boss dies over its hole,
// the lumps on the floor go off within a second and the suck loop fades.
void StartDeath(CInstance* self, CInstance* other) {
    using namespace script;
    // Marks the death as handled, so HitFlash does not start it a second time.
    Set(self, var::boss_died_hit, 1);
    // Stops these alarms so that no attack step fires during the death. Alarm 3 is left out
    // because HitFlash sets it right afterwards to time the flash.
    for (int32_t alarm : {1, 2, 4, 5}) Set(self, var::delta_alarm, -1, alarm);
    Set(self, var::state, kIdleState);
    Anim(self, kDeathSprite, 0.07);
    Set(self, var::can_take_damage, 0);
    OnHoles(var::push, 1);
    OnHoles(var::boss_died, 1);
    if (effect_common::Exists(self, other, kProjectile)) {
        CInstance* in = self;
        CInstance* by = other;
        // Each lump draws its own delay between 0 and 1 second, so they do not all burst at once.
        With(in, by, kProjectile, [&] {
            Set(in, var::delta_alarm, Seconds(effect_common::RandomRange(in, by, 0, 1)), 0);
        });
    }
    // The fade-in has to be off first: with both flags set, each step would add and take away the
    // same amount and the volume would stand still.
    Set(self, var::suck_sound_fade_in, 0);
    Set(self, var::suck_sound_fade_out, 1);
    NewSound(self, other, kDeathCry, 15);
}

// Starts one flash for a hit or for a death not handled yet. While start_hit is still 1 it does
// nothing; a death arriving then is not lost, because boss_died_hit stays 0 and a later call picks
// it up.
void HitFlash(CInstance* self, CInstance* other) {
    using namespace script;
    const bool deathUnseen = Eq(Get(self, var::boss_died), 1) && Eq(Get(self, var::boss_died_hit), 0);
    if (!(Eq(Get(self, var::hit_on_attack), 1) || deathUnseen) || !Eq(Get(self, var::start_hit), 0)) return;
    Set(self, var::start_hit, 1);
    if (deathUnseen) StartDeath(self, other);
    Set(self, var::delta_alarm, Seconds(0.1), 3);
}

// Moves the volume by 0.05 * d a call, so a full fade takes about 20 calls at d = 1. The volume is
// kept on the boss and copied to the sound while a fade runs.
void SuckSoundFades(CInstance* self, double d) {
    using namespace script;
    const int32_t sound = int32_t(Get(self, var::suck_sound));
    const double step = kFadeStep * d;
    if (Eq(Get(self, var::suck_sound_fade_in), 1)) {
        const double v = Get(self, var::suck_sound_volume);
        if (Lt(v + step, 1)) {
            Set(self, var::suck_sound_volume, v + step);
        } else {
            Set(self, var::suck_sound_volume, 1);
            // The flag is cleared next, which makes the copy at the end skip this call, so the
            // final volume has to be written here. The fade-out does the same with 0.
            SetOf(sound, var::loop_volume, 1);
            Set(self, var::suck_sound_fade_in, 0);
        }
    }
    if (Eq(Get(self, var::suck_sound_fade_out), 1)) {
        const double v = Get(self, var::suck_sound_volume);
        if (Gt(v - step, 0)) {
            Set(self, var::suck_sound_volume, v - step);
        } else {
            Set(self, var::suck_sound_volume, 0);
            SetOf(sound, var::loop_volume, 0);
            Set(self, var::suck_sound_fade_out, 0);
        }
    }
    if (Eq(Get(self, var::suck_sound_fade_in), 1) || Eq(Get(self, var::suck_sound_fade_out), 1))
        SetOf(sound, var::loop_volume, Get(self, var::suck_sound_volume));
}

void LifeBar(CInstance* self, CInstance* other, double d) {
    using namespace script;
    // The bar is a share from 0 to 1: 130 of 260 lives give 0.5. Lives at or below 0 give 0, and
    // more than full is cut to 1.
    const double lives = Get(self, var::boss_lives), full = Get(self, var::boss_lives_full);
    // No full lives to measure against shows an empty bar.
    Set(self, var::boss_life_bar, Gt(lives, 0) && Ne(full, 0) ? std::min((1 / full) * lives, 1.0) : 0);
    boss_bar::SlideIn(self, other, d);
    boss_bar::SlideOut(self, d);
}

// Turns `dir` to a living player when there is one to see; with nobody (or
// nobody alive) the boss keeps looking where it looked.
void Face(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    auto aimAt = [&](double id) {
        if (!effect_common::Live(self, other, id) || !Gt(GetOf(int32_t(id), var::player_lives), 0)) return false;
        Set(self, var::dir,
            BuiltinReal(self, other, builtin::point_direction, x, y, GetOf(int32_t(id), var::x),
                        GetOf(int32_t(id), var::y)));
        return true;
    };
    // With several players the nearest is tried first, and the furthest only if the nearest is
    // missing or has no lives left.
    if (Gt(GetGlobal(var::players), 1)) {
        if (!aimAt(BuiltinReal(self, other, builtin::instance_nearest, x, y, kPlayer)))
            aimAt(BuiltinReal(self, other, builtin::instance_furthest, x, y, kPlayer));
    } else {
        aimAt(BuiltinReal(self, other, builtin::instance_find, kPlayer, 0));
    }
    const double dir = Get(self, var::dir);
    // Mirrors the sprite for headings to the left: 180 gives -1, while 90 still gives 1 and 270
    // already gives -1. It also runs when no player was found, using the old dir.
    Set(self, var::image_xscale, Gt(dir, 90) && Le(dir, 270) ? -1 : 1);
}

// One player the boss overlaps, the player as self: hurt while it can be,
// else pushed off; then its needle, at most once per cool-down.
void Touch(CInstance* player, CInstance* boss) {
    using namespace script;
    Value r;
    const double px = Get(player, var::x), py = Get(player, var::y);
    const double toward =
        BuiltinReal(player, boss, builtin::point_direction, px, py, Get(boss, var::x), Get(boss, var::y));
    const int32_t number = int32_t(Get(player, var::player_number));
    const bool alive = Gt(Get(player, var::player_lives), 0);
    // Needs a player with lives, in the move state and not invincible; otherwise only the
    // knock-off values are set.
    if (alive && Eq(Get(player, var::state), game::row::PlayerMoveState) && Eq(Get(player, var::invincible), 0)) {
        // Either the artefact flag of this player's number or the player's own insta_death turns
        // the touch into 999 damage; otherwise it is the enemies' damage multiplier.
        const bool deadly = Ne(GetGlobal(var::artefact_death, number), 0) || Ne(Get(player, var::insta_death), 0);
        const double damage = deadly ? kLethalDamage : 1 * GetGlobal(var::mp_enemies_damage);
        // Copied as raw values because the name is text, which the numeric Get could not carry.
        Value name, sprite;
        Read(boss, var::show_name.slot, *name);
        Read(boss, var::show_sprite.slot, *sprite);
        combat::HitPlayer(player, boss, r,
                          {.target = double(player->id), .damage = damage, .knock = 2, .fade = 0.1, .direction = toward,
                           .cause = double(boss->id), .killed_by_name = name, .killed_by_sprite = sprite,
                           .attacker = GetGlobal(var::boss_id)});
        Shake(3, 0.2);
    } else {
        Set(player, var::knockoff_dir, toward);
        Set(player, var::knockoff, 2);
        Set(player, var::knockoff_fade, 0.1);
    }
    const double needle = GetGlobal(var::inv_needle, number);
    // The lives are read again rather than taken from alive, because the hit above may just have
    // used up the last one. The boss has to be vulnerable and have lives left too.
    if (Gt(Get(player, var::player_lives), 0) && Gt(needle, 0) && Gt(Get(boss, var::boss_lives), 0) &&
        Eq(Get(boss, var::can_take_damage), 1) && Eq(Get(boss, var::damage_alarm_on), 0)) {
        combat::HitBoss(player, boss, r, {.boss = double(boss->id), .damage = needle, .attacker = double(player->id)});
        // The cool-down flag sits on the boss, so it is shared: when two players with needles
        // touch it in the same step, only the first one's needle counts.
        Set(boss, var::damage_alarm_on, 1);
    }
}

// Does nothing before the boss becomes vulnerable or once it has died. The boss pointer is kept
// aside because With makes each player the current instance, and the overlap test is then run from
// the player against this one boss.
void Contact(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Eq(Get(self, var::can_take_damage), 1) || !Eq(Get(self, var::boss_died), 0)) return;
    CInstance* boss = self;
    CInstance* in = self;
    CInstance* by = other;
    With(in, by, kPlayer, [&] {
        if (Truth(BuiltinReal(in, boss, builtin::place_meeting, Get(in, var::x), Get(in, var::y), double(boss->id))))
            Touch(in, boss);
    });
}

}  // namespace
}  // namespace dungeon_boss

// Prepares every variable the later scripts read. The boss starts out frozen on frame 0 and
// invulnerable, in the first state, which waits for can_appear.
ScriptValue* tsl_Script_DungeonBossCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss;
    result->SetReal(0);
    Frame frame(__func__);
    Value r;
    StartPausable(self, other, frame, 7);
    frame.Line(3);
    // The seed depends on loop and world alone: loop 2, world 3 gives 20300, so the same place
    // starts the generator the same way each time.
    run::InitiateGenerator(self, other, r,
                           {.seed = 10000 * GetGlobal(var::loop_number) + 100 * GetGlobal(var::world_number)});
    frame.Line(4);
    // Touch reads this global when it names the attacker of a hit.
    SetGlobal(var::boss_id, double(self->id));
    frame.Line(5);
    Set(self, var::depth, -Get(self, var::y) - 15);
    frame.Line(6);
    Set(self, var::state, kFirstState);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, 0);
    Set(self, var::mask_index, kMaskSprite);
    Set(self, var::delta_alarm, Seconds(2), 0);
    frame.Line(7);
    for (const VariableRefEntry* v :
         {&var::play_rumble, &var::before_appear, &var::can_appear, &var::attack_type, &var::attack_type_selected,
          &var::attack_cycle, &var::zit_attacks, &var::can_suck, &var::can_spit, &var::spit_times,
          &var::tail_current, &var::dir})
        Set(self, *v, 0);
    Set(self, var::attack_first_time, 1);
    Set(self, var::tails_max, 3);
    Set(self, var::tails_line_w, 25);
    Set(self, var::tails_start_x, 110);
    // A ds_list is not freed together with the instance; the destroy script has to do it.
    Set(self, var::tails_list, BuiltinReal(self, other, builtin::ds_list_create));
    frame.Line(8);
    {
        Value name, plain;
        // Only the first name varies with the language number; show_name2 keeps the plain text.
        // Touch passes show_name on as the killer's name.
        LanguageText(self, other, Eq(GetGlobal(var::lan_number), 1) ? "boss_name_4b" : "boss_name_4", name);
        Write(self, var::show_name.slot, *name);
        LanguageText(self, other, "boss_name_4", plain);
        Write(self, var::show_name2.slot, *plain);
    }
    Set(self, var::show_sprite, kKillerSprite);
    frame.Line(9);
    const double level = GetGlobal(var::current_boss_level);
    Set(self, var::boss_level, level);
    frame.Line(10);
    // With 260 base lives and multipliers of 1.5 and 1 the boss gets 390. The current and the full
    // lives start equal, and the bar measures one against the other.
    const double lives = BuiltinReal(self, other, builtin::round,
                                     BaseLives(level) * GetGlobal(var::mp_enemies_lives) *
                                         GetGlobal(var::artefact_mp_enemies_lives));
    Set(self, var::boss_lives, lives);
    frame.Line(11);
    Set(self, var::boss_lives_full, lives);
    frame.Line(12);
    // Three points a life, so 390 lives are worth 1170; at one life or fewer the reward stays at
    // 3.
    Set(self, var::enemy_points, Gt(lives, 1) ? BuiltinReal(self, other, builtin::round, lives * 3) : 3);
    frame.Line(13);
    for (const VariableRefEntry* v :
         {&var::hitpoints, &var::hit_on_attack, &var::start_hit, &var::boss_died, &var::boss_died_hit,
          &var::life_bar_invisible, &var::life_bar_appeared, &var::can_take_damage, &var::can_crystal_hit,
          &var::damage_alarm_on, &var::damage_alarm_start, &var::damage_alarm_timer})
        Set(self, *v, 0);
    // A fight without lives to measure against starts with an empty bar.
    Set(self, var::boss_life_bar, Ne(lives, 0) ? (1 / lives) * lives : 0);
    Set(self, var::life_bar_y, 20);
    Set(self, var::killed_by, -1);
    Set(self, var::spawn_air_smoke, 10);
    frame.Line(14);
    settings::PlayNewSound(self, other, r, {.sound = kSuckLoop, .priority = 13, .pitch = -1});
    // A result that is not a number is stored as kNoOne, so suck_sound holds a number in every
    // case.
    const double sound = IsNumber(*r) ? r.Real() : effect_common::kNoOne;
    Set(self, var::suck_sound, sound);
    SetOf(int32_t(sound), var::loop, 1);
    frame.Line(15);
    for (const VariableRefEntry* v : {&var::suck_sound_volume, &var::suck_sound_fade_in, &var::suck_sound_fade_out})
        Set(self, *v, 0);
    return result;
}

ScriptValue* tsl_Script_DungeonBoss(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss;
    result->SetReal(0);
    Frame frame(__func__);
    const double d = Dtr();
    // While the pause holds the boss, nothing below runs: fades, cool-down and touches stand still
    // as well.
    if (HeldByPauseAt(self, other, frame, 1)) return result;
    frame.Line(2);
    state_script::Run(self, other);
    frame.Line(3);
    // Comes after the state script and before the fades and touches: a death noticed here begins
    // its fade-out in this same step and has already switched off contact damage.
    HitFlash(self, other);
    frame.Line(4);
    SuckSoundFades(self, d);
    frame.Line(7);
    needle_rest::Step(self, d);
    frame.Line(8);
    LifeBar(self, other, d);
    frame.Line(11);
    // Read after the state script and HitFlash, so a change of state in this step counts at once.
    // During an attack the boss turns only while attack_cycle is from 2 up to, but not including,
    // 4.
    const double state = Get(self, var::state), cycle = Get(self, var::attack_cycle);
    if ((Ne(state, kAttackState) || (Ge(cycle, 2) && Lt(cycle, 4))) && Gt(Get(self, var::boss_lives), 0))
        Face(self, other);
    frame.Line(12);
    Contact(self, other);
    return result;
}

// Waits until can_appear is set from outside, then starts the fight and asks for the music change.
ScriptValue* tsl_Script_DungeonBossFirstState(CInstance* self, CInstance*, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    if (Eq(Get(self, var::can_appear), 0)) {
        // The ground shakes in the last moments before the boss shows itself.
        if (Eq(Get(self, var::before_appear), 1)) Shake(2, 0.2);
        return result;
    }
    frame.Line(2);
    // Used up even if the level has already ended; the boss then stays in this state and goes back
    // to waiting.
    Set(self, var::can_appear, 0);
    if (!Eq(GetGlobal(var::levelend), 0)) return result;
    Set(self, var::state, kAttackState);
    Shake(3, 0.1);
    SetGlobal(var::change_music, 1);
    return result;
}

ScriptValue* tsl_Script_DungeonBossIdleState(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    // The idle state also serves the death: the shake goes on for as long as the death sprite is
    // shown.
    if (Eq(Get(self, var::boss_died), 1) && Eq(Get(self, var::sprite_index), kDeathSprite)) Shake(1, 0.2);
    return result;
}

ScriptValue* tsl_Script_DungeonBossDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss;
    result->SetReal(0);
    Frame frame(__func__);
    Value r;
    frame.Line(1);
    if (Eq(Get(self, var::start_hit), 1)) {
        Builtin(self, other, r, builtin::shader_set, kFlashShader);
        Builtin(self, other, r, builtin::draw_self);
        // Without the reset the flash shader would stay active for whatever is drawn next.
        Builtin(self, other, r, builtin::shader_reset);
    } else {
        Builtin(self, other, r, builtin::draw_self);
    }
    return result;
}

ScriptValue* tsl_Script_DungeonBossDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss;
    result->SetReal(0);
    Frame frame(__func__);
    Value r;
    frame.Line(1);
    const double list = Get(self, var::tails_list);
    // Checked first because destroying a list that no longer exists is an error.
    if (Truth(BuiltinReal(self, other, builtin::ds_exists, list, 2))) Builtin(self, other, r, builtin::ds_list_destroy, list);
    return result;
}
