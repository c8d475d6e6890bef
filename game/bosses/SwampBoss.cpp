// The swamp boss's spine: its Create (companions, timers, lives and names),
// its Step (state, facing, hit flash, needle cooldown, life bar, contact with
// players, enemies and hearts) and its Draw (the body and the bent tongue).
#include <algorithm>
#include <cmath>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/RunCalls.h"
#include "game/SettingsCalls.h"
#include "game/bosses/BossBar.h"
#include "game/bosses/SwampBossCommon.h"
#include "game/common/EffectCommon.h"
#include "game/common/NeedleRest.h"

namespace swamp_boss {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace swamp_boss_common;
using effect_common::Create;

constexpr double kHitFlash = game::sprite::spr_2053;
// The same push serves a touch that hurts, through HitPlayer, and one that doesn't, where
// TouchPlayer writes it to the player directly.
constexpr double kKnock = 2, kKnockFade = 0.1;
constexpr double kLethalDamage = 999;

// The lives of a fight at this strength: 35 at level 1, 40 at level 2, 30 otherwise.
double BaseLives(double level) {
    if (script::Eq(level, 1)) return 35;
    if (script::Eq(level, 2)) return 40;
    return 30;
}

// The boss's contact with one player it overlaps (the player as self).
void TouchPlayer(CInstance* player, CInstance* boss) {
    using namespace script;
    Value name, sprite, r;
    Read(boss, var::show_name.slot, *name);
    Read(boss, var::show_sprite.slot, *sprite);
    const double bossId = double(boss->id);
    const double playerId = double(player->id);
    const int32_t number = int32_t(Get(player, var::player_number));
    // Measured from the player to the boss, so a player straight to the left of it gets 0. Contact
    // gives enemies the same sense but hearts the opposite one.
    auto toward = [&] {
        return BuiltinReal(player, boss, builtin::point_direction, Get(player, var::x), Get(player, var::y),
                           Get(boss, var::x), Get(boss, var::y));
    };
    auto hit = [&](double damage) {
        combat::HitPlayer(player, boss, r,
                          {.target = playerId, .damage = damage, .knock = kKnock, .fade = kKnockFade,
                           .direction = toward(), .cause = bossId, .killed_by_name = name, .killed_by_sprite = sprite,
                           .attacker = GetGlobal(var::boss_id)});
    };
    // A lethal touch still respects invincibility, and needs either the artefact_death entry for
    // this player's number or the player's own insta_death flag.
    if (Gt(Get(player, var::player_lives), 0) && Eq(Get(player, var::invincible), 0) &&
        (Eq(GetGlobal(var::artefact_death, number), 1) || Eq(Get(player, var::insta_death), 1))) {
        hit(kLethalDamage);
        SetGlobal(var::ss_amp, 3);
        SetGlobal(var::ss_f, 0.2);
    }
    // Tested again on what the lethal touch left on the player.
    if (Gt(Get(player, var::player_lives), 0) && Eq(Get(player, var::state), game::row::PlayerMoveState) &&
        Eq(Get(player, var::invincible), 0)) {
        hit(1 * GetGlobal(var::mp_enemies_damage));
    } else {
        // This branch takes whoever the ordinary hit passes over: a player without lives, one
        // outside PlayerMoveState or an invincible one. They are pushed but lose nothing here.
        Set(player, var::knockoff_dir, toward());
        Set(player, var::knockoff, kKnock);
        Set(player, var::knockoff_fade, kKnockFade);
    }
    // The player's inv_needle entry is the damage dealt back to the boss. Lives are read once
    // more, so a player whom this touch has killed deals none. damage_alarm_on sits on the boss
    // and is shared: when two players touch it in one step, the first hit sets the flag and the
    // second is refused.
    const double needle = GetGlobal(var::inv_needle, number);
    if (Gt(Get(player, var::player_lives), 0) && Gt(needle, 0) && Gt(Get(boss, var::boss_lives), 0) &&
        Eq(Get(boss, var::can_take_damage), 1) && Eq(Get(boss, var::damage_alarm_on), 0)) {
        combat::HitBoss(player, boss, r, {.boss = bossId, .damage = needle, .attacker = playerId});
        Set(boss, var::damage_alarm_on, 1);
    }
}

// The living player the boss turns to: the nearest, else the furthest, else
// the nearest again; with no player at all the boss's own place stands in.
void TargetPosition(CInstance* self, CInstance* other, double& tx, double& ty) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    // The boss's own place is filled in first, so the early return below still leaves both outputs
    // set.
    tx = x;
    ty = y;
    double target = BuiltinReal(self, other, builtin::instance_nearest, x, y, kPlayer);
    if (!Live(self, other, target)) return;
    // With two players, the nearest and the furthest cover them both. If neither has lives left,
    // target keeps the nearest, so the boss still faces a player's place.
    if (Le(GetOf(int32_t(target), var::player_lives), 0)) {
        const double furthest = BuiltinReal(self, other, builtin::instance_furthest, x, y, kPlayer);
        if (Live(self, other, furthest) && Gt(GetOf(int32_t(furthest), var::player_lives), 0)) target = furthest;
    }
    tx = GetOf(int32_t(target), var::x);
    ty = GetOf(int32_t(target), var::y);
}

void Face(CInstance* self, CInstance* other) {
    using namespace script;
    double tx = 0, ty = 0;
    TargetPosition(self, other, tx, ty);
    const double dir = BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y), tx, ty);
    Set(self, var::dir, dir);
    // Directions from 90 up to but not including 270 point left, and a scale of 1 is the
    // left-facing look: 200 gives 1, 300 gives -1. Straight up counts as left, straight down as
    // right.
    const double scale = Ge(dir, 90) && Lt(dir, 270) ? 1 : -1;
    Set(self, var::image_xscale, scale);
    SetOn(self, other, Get(self, var::shadow), var::image_xscale, scale);
}

// Starts a flash for a hit, or for a death that has not been answered yet. start_hit blocks a new
// flash until it is 0 again. A death that falls within a running flash is not lost: boss_died_hit
// stays 0, so the sound and flash come on the first step that finds start_hit cleared, and the
// sound plays once.
void HitReaction(CInstance* self, CInstance* other) {
    using namespace script;
    const bool died = Eq(Get(self, var::boss_died), 1);
    const bool deathUnheard = died && Eq(Get(self, var::boss_died_hit), 0);
    if (!(Eq(Get(self, var::hit_on_attack), 1) || deathUnheard) || !Eq(Get(self, var::start_hit), 0)) return;
    Set(self, var::start_hit, 1);
    if (deathUnheard) {
        Set(self, var::boss_died_hit, 1);
        Value r;
        settings::PlayNewSound(self, other, r, {.sound = game::sound::snd_230, .priority = 14, .pitch = -1});
    }
    Set(self, var::sprite_index, kHitFlash);
    // Alarm 3 is armed for a tenth of QfSpeed(): 6 if that returns 60.
    Set(self, var::delta_alarm, QfSpeed() * 0.1, 3);
    // The tongue and its tip are instances of their own, so the body's sprite change does not
    // reach them and each needs its own swap.
    SwapSprite(self, other, Get(self, var::tongue), kTongueToHit);
    SwapSprite(self, other, Get(self, var::tongue_tip), kTipToHit);
}

// The bar's fill, and its slide in (not while a level loads) and out.
void LifeBar(CInstance* self, CInstance* other, double d) {
    using namespace script;
    const double lives = Get(self, var::boss_lives), full = Get(self, var::boss_lives_full);
    if (Gt(lives, 0)) {
        // No full health to measure against shows an empty bar.
        Set(self, var::boss_life_bar, Gt(full, 0) ? std::min((1 / full) * lives, 1.0) : 0);
    } else {
        Set(self, var::boss_life_bar, 0);
        // Lives driven below zero are written back as 0, so later readers see no negative count.
        Set(self, var::boss_lives, 0);
    }
    boss_bar::SlideIn(self, other, d);
    boss_bar::SlideOut(self, d);
}

void Contact(CInstance* self, CInstance* other) {
    using namespace script;
    // With binds in and out to each instance it visits, so the boss is kept under a separate name.
    // Each visited instance tests its own collision mask, at its own place, against the boss.
    CInstance* boss = self;
    const double bossId = double(boss->id);
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] {
        if (Truth(BuiltinReal(in, boss, builtin::place_meeting, Get(in, var::x), Get(in, var::y), bossId)))
            TouchPlayer(in, boss);
    });
    With(in, out, kEnemy, [&] {
        if (!Truth(BuiltinReal(in, boss, builtin::place_meeting, Get(in, var::x), Get(in, var::y), bossId))) return;
        // Enemies are pushed with half the player's knock and take no damage here.
        Set(in, var::knockoff_dir, BuiltinReal(in, boss, builtin::point_direction, Get(in, var::x), Get(in, var::y),
                                               Get(boss, var::x), Get(boss, var::y)));
        Set(in, var::knockoff, 1);
        Set(in, var::knockoff_fade, 0.1);
    });
    if (!effect_common::Exists(self, other, kHearth)) return;
    With(in, out, kHearth, [&] {
        if (!Truth(BuiltinReal(in, boss, builtin::place_meeting, Get(in, var::x), Get(in, var::y), bossId))) return;
        // The direction runs from the boss to the heart, so the heart moves away, and its speed is
        // set to 3 again on each step they still overlap.
        Set(in, var::spd, 3);
        Set(in, var::dir, BuiltinReal(in, boss, builtin::point_direction, Get(boss, var::x), Get(boss, var::y),
                                      Get(in, var::x), Get(in, var::y)));
    });
}

}  // namespace swamp_boss

ScriptValue* tsl_Script_SwampBossCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace swamp_boss;
    result->SetReal(0);
    Frame frame(__func__);
    Value r;
    script::StartPausable(self, other, frame, 7);
    frame.Line(3);
    // The seed depends on the loop and the world alone, so the same pair gives the same seed: loop
    // 2, world 3 gives 20300. Worlds below 100 cannot run into the next loop's range.
    run::InitiateGenerator(self, other, r,
                           {.seed = GetGlobal(var::loop_number) * 10000 + GetGlobal(var::world_number) * 100});
    frame.Line(4);
    SetGlobal(var::boss_id, double(self->id));
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::depth, -y - 7);
    frame.Line(5);
    // The boss keeps the handles of its three companions because later steps reach them through
    // these fields: Face mirrors the shadow, HitReaction recolours the tongue and its tip. The
    // tongue's depth of -1000 draws it in front of the other two.
    const int32_t shadow = Create(self, other, x, y, 0, kShadow);
    Set(self, var::shadow, shadow);
    Set(self, var::tongue, Create(self, other, x, y, -1000, kTongue));
    Set(self, var::tongue_tip, Create(self, other, x, y, 0, kTongueTip));
    SetOf(shadow, var::sprite_index, game::sprite::spr_2059);
    SetOf(shadow, var::delta_image_speed, 0);
    SetOf(shadow, var::image_index, 0);
    frame.Line(6);
    Set(self, var::state, game::row::SwampBossAppearState);
    // Alarm 5 is armed for two to three times QfSpeed(), rounded to a whole number: a draw of 2.5
    // with a speed of 60 gives 150.
    Set(self, var::delta_alarm,
        BuiltinReal(self, other, builtin::round, effect_common::RandomRange(self, other, 2, 3) * QfSpeed()), 5);
    Set(self, var::sprite_index, game::sprite::spr_2058);
    Set(self, var::delta_image_speed, 0.08);
    Set(self, var::image_index, 0);
    frame.Line(7);
    Set(self, var::dir, 0);
    SetTongueOrigins(self, x, y);
    // GameMaker treats reading an instance variable that was never set as an error, so the fields
    // the state scripts and the draw may read first get a value here. A show_tongue_bend of 0
    // makes the draw stop after the body.
    for (const VariableRefEntry* v :
         {&var::appear_sprite_on, &var::can_appear, &var::attack_type, &var::tongue_bend, &var::show_tongue_bend,
          &var::attack_tongue_count, &var::attack_zit_count, &var::attack_cycle, &var::can_open_mouth, &var::attack,
          &var::t_sprite, &var::tongue_visible, &var::tongue_lenght, &var::tongue_lenght_max, &var::tongue_tip_x,
          &var::tongue_tip_y, &var::tongue_scale, &var::tongue_hit_log, &var::tongue_near_log, &var::tongue_hook,
          &var::attack_dir, &var::bend_hooked_x, &var::bend_hooked_y, &var::hurt, &var::tongue_go_back,
          &var::tongue_go_back_start, &var::close_mouth, &var::tongue_simple_back, &var::boss_died_hurt_lock,
          &var::walk})
        Set(self, *v, 0);
    Set(self, var::idle, 1);
    Set(self, var::attack_first_time, 1);
    Set(self, var::tongue_spd, 8);
    Set(self, var::tongue_release, 1);
    // Left is the side the boss faces at an image_xscale of 1, the default scale of a new
    // instance.
    const double left = Get(self, var::tongue_start_x_left), normal = Get(self, var::tongue_start_y_normal);
    Set(self, var::tongue_start_x, left);
    Set(self, var::tongue_start_y, normal);
    Set(self, var::tongue_start_hurt_x, left);
    Set(self, var::tongue_start_hurt_y, normal);
    Set(self, var::walk_spd, 0.1);
    Set(self, var::max_dist, 40);
    frame.Line(8);
    {
        // show_name, which TouchPlayer passes on as the killer's name, takes a different entry
        // when lan_number is 1; show_name2 uses the plain entry either way.
        const double map = GetGlobal(var::lan_map);
        Value name, hudName;
        Builtin(self, other, name, builtin::ds_map_find_value, map,
                Eq(GetGlobal(var::lan_number), 1) ? "boss_name_0b" : "boss_name_0");
        Write(self, var::show_name.slot, *name);
        Builtin(self, other, hudName, builtin::ds_map_find_value, map, "boss_name_0");
        Write(self, var::show_name2.slot, *hudName);
        Set(self, var::show_sprite, 3361);
    }
    frame.Line(9);
    const double level = GetGlobal(var::current_boss_level);
    Set(self, var::boss_level, level);
    // Both multipliers apply before rounding, and GameMaker rounds halves to the even number:
    // level 1 with factors 1.5 and 1 gives 52.5, so 52 lives. The same rounded number becomes the
    // full count, so the two start equal.
    const double lives = BuiltinReal(self, other, builtin::round,
                                     BaseLives(level) * GetGlobal(var::mp_enemies_lives) *
                                         GetGlobal(var::artefact_mp_enemies_lives));
    Set(self, var::boss_lives, lives);
    Set(self, var::boss_lives_full, lives);
    frame.Line(10);
    // Three points for each life, so 40 lives are worth 120; a boss with one life or fewer is
    // still worth 3.
    Set(self, var::enemy_points, Le(lives, 1) ? 3 : BuiltinReal(self, other, builtin::round, lives * 3));
    frame.Line(11);
    // can_take_damage starts at 0, so the needle in TouchPlayer does nothing until that flag is
    // raised.
    for (const VariableRefEntry* v :
         {&var::hitpoints, &var::hit_on_attack, &var::start_hit, &var::boss_died, &var::boss_died_hit,
          &var::life_bar_invisible, &var::life_bar_appeared, &var::can_take_damage, &var::damage_alarm_on,
          &var::damage_alarm_start, &var::damage_alarm_timer, &var::boss_music_playing})
        Set(self, *v, 0);
    // A fight without full health to measure against starts with an empty bar.
    Set(self, var::boss_life_bar, Gt(lives, 0) ? (1 / lives) * lives : 0);
    Set(self, var::life_bar_y, 20);
    Set(self, var::can_crystal_hit, 1);
    Set(self, var::killed_by, -1);
    Set(self, var::hit_by_explosion, -1);
    // The step compares this field with kNoOne before it lets an attacking boss turn, so it needs
    // that marker and not the 0 of the lists above.
    Set(self, var::targeting_log, kNoOne);
    Set(self, var::attack_type_0_first_time, 1);
    return result;
}

ScriptValue* tsl_Script_SwampBoss(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace swamp_boss;
    result->SetReal(0);
    Frame frame(__func__);
    // A pause leaves before anything else runs, so state, bar and contact all stand still
    // together.
    if (HeldByPause(self, other, frame)) return result;
    const double d = Dtr();
    frame.Line(3);
    Set(self, var::depth, -Get(self, var::y) - 7);
    frame.Line(4);
    {
        Value r;
        // state holds the index of a script, not a plain number to switch on: whatever is stored
        // there is called with the boss as self.
        Script(self, other, r, int32_t(Get(self, var::state)));
    }
    frame.Line(5);
    // Read again after the call, since the state script may have changed it; the facing follows
    // the new state. An attacking boss turns only between attacks, while alive and with no log
    // targeted.
    const double state = Get(self, var::state);
    if (Eq(state, game::row::SwampBossIdleState) || Eq(state, game::row::SwampBossMoveState) ||
        (Eq(state, game::row::SwampBossAttackState) && Eq(Get(self, var::attack), 0) &&
         Eq(Get(self, var::boss_died), 0) && Eq(Get(self, var::targeting_log), kNoOne)))
        Face(self, other);
    frame.Line(6);
    // Coming after the state script, the flash replaces any sprite that script chose for this
    // step. Contact runs last, so a needle hit it lands shows in the flash and the bar on the next
    // step at the earliest.
    HitReaction(self, other);
    frame.Line(7);
    needle_rest::Step(self, d);
    frame.Line(8);
    LifeBar(self, other, d);
    frame.Line(9);
    Contact(self, other);
    return result;
}

ScriptValue* tsl_Script_SwampBossDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace swamp_boss;
    result->SetReal(0);
    Frame frame(__func__);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::draw_self);
    frame.Line(2);
    if (!Eq(Get(self, var::show_tongue_bend), 1)) return result;
    // The bent piece has two looks, picked by the body's sprite so that it flashes together with
    // the body.
    const double piece = Eq(Get(self, var::sprite_index), kHitFlash) ? 2021 : 2020;
    const bool left = Eq(Get(self, var::image_xscale), 1);
    // The piece sits 30 to the facing side and 17 up. A boss at (200, 150) facing left, with both
    // hooked offsets 0, draws it at (170, 133). The hooked offsets are added as they are, not
    // mirrored with the facing.
    const double x = Get(self, var::x) + (left ? -30 : 30) + Get(self, var::bend_hooked_x);
    const double y = Get(self, var::y) - 17 + Get(self, var::bend_hooked_y);
    Builtin(self, other, r, builtin::draw_sprite_ext, piece, 0, x, y, left ? 1 : -1, 1, 0, kWhite, 1);
    return result;
}
