// The red forest boss itself: its creation (shadow, forty crystals, the
// indicator, the spinning sound, lives and names), its step (pause, depth,
// state, hurt flash, the spinning sound's fades, needle lock, life bar,
// touches of players, enemies and hearts) and the animation end that strings
// its rise, attacks and death together.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/RunCalls.h"
#include "game/SettingsCalls.h"
#include "game/bosses/BossBar.h"
#include "game/bosses/RedForestBossCommon.h"
#include "game/common/GameText.h"
#include "game/common/NeedleRest.h"
#include "game/common/StateScript.h"

namespace red_forest_boss {
namespace {

using effect_common::kEnemy;
using effect_common::kPlayer;
// Runs the boss from creation to its dying pose through three scripts that share its instance
// variables. Creation leaves it waiting in the appear state; alarms start the rise and later
// switch idle to attack. Each step runs the state script first, then reacts to the hit and death
// flags, fades the sound, updates the bar and handles touches. When an animation ends, the current
// state and sprite decide what follows, and closing an attack either arms the next one or enters
// the death state. The variables attack_cycle, start_hit and boss_died tie these paths together.
constexpr int32_t kHearth = game::object::o_hearth;
constexpr double kKillerSprite = game::sprite::s_killedby_red_forest_boss;
constexpr double kSpinSound = game::sound::snd_redforest_boss_spin,
                 kCrystalsOutSound = game::sound::snd_redforest_boss_crystals_out,
                 kDeathSound = game::sound::snd_redforest_boss_death;
constexpr double kInstantDeathDamage = 999;
constexpr double kBarSlide = 20;
constexpr double kFadeStep = 0.05;

inline double Lives(CInstance* self, CInstance* other, double level) {
    using namespace script;
    const double k = Eq(level, 1) ? 140 : Eq(level, 2) ? 160 : 120;
    return Round(self, other, k * GetGlobal(var::mp_enemies_lives) * GetGlobal(var::artefact_mp_enemies_lives));
}

// The bar's fill: none when the full lives give no scale to measure by.
inline double BarFill(double lives, double full) {
    if (script::Eq(full, 0)) return 0;
    // Not limited to 1 here; LifeBar does that for lives above the full amount.
    return (1 / full) * lives;
}

// Called with the player as the acting instance and the boss as the other one. Name and sprite are
// read as whole values and passed on to the hit as the cause of death.
void HitPlayer(CInstance* player, CInstance* boss, double damage, double toward) {
    using namespace script;
    Value name, sprite, r;
    Read(boss, var::show_name.slot, *name);
    Read(boss, var::show_sprite.slot, *sprite);
    combat::HitPlayer(player, boss, r,
                      {.target = double(player->id), .damage = damage, .knock = 2, .fade = 0.1, .direction = toward,
                       .cause = double(boss->id), .killed_by_name = name, .killed_by_sprite = sprite,
                       .attacker = GetGlobal(var::boss_id)});
}

// Tests the instance at its present position against this one boss by id, not against the boss's
// object.
inline bool Touching(CInstance* in, CInstance* boss) {
    using namespace script;
    return Truth(BuiltinReal(in, boss, builtin::place_meeting, Get(in, var::x), Get(in, var::y), double(boss->id)));
}

// The angle runs from the touching instance to the boss; PushHearts needs the opposite one and
// works it out itself.
inline double Toward(CInstance* in, CInstance* boss) {
    using namespace script;
    return BuiltinReal(in, boss, builtin::point_direction, Get(in, var::x), Get(in, var::y), Get(boss, var::x),
                       Get(boss, var::y));
}

// The values are set, not added, so touching for several steps renews the push without building it
// up.
inline void Push(CInstance* in, double toward, double strength) {
    using namespace script;
    Set(in, var::knockoff_dir, toward);
    Set(in, var::knockoff, strength);
    Set(in, var::knockoff_fade, 0.1);
}

// Every touching player: hurt while it walks free, pushed otherwise; then
// its needle tried while the boss can be hurt and the lock is open.
void TouchPlayers(CInstance* self, CInstance* other) {
    using namespace script;
    // With changes the pointers it is given as it visits instances. Separate copies keep boss
    // pointing at the boss inside the loop.
    CInstance* boss = self;
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] {
        if (!Touching(in, boss)) return;
        const double toward = Toward(in, boss);
        // Index into the per-player globals read below, artefact_death and inv_needle.
        const int32_t number = int32_t(Get(in, var::player_number));
        // A player failing any one of these tests, including one without lives, is pushed instead
        // of hurt.
        if (Gt(Get(in, var::player_lives), 0) && Eq(Get(in, var::state), game::row::PlayerMoveState) &&
            Eq(Get(in, var::invincible), 0)) {
            // Either the player's artefact or its own insta_death flag is enough to raise the
            // damage to 999.
            const bool deadly = Ne(GetGlobal(var::artefact_death, number), 0) || Ne(Get(in, var::insta_death), 0);
            HitPlayer(in, boss, deadly ? kInstantDeathDamage : GetGlobal(var::mp_enemies_damage), toward);
            Shake(3, 0.2);
        } else {
            Push(in, toward, 2);
        }
        const double needle = GetGlobal(var::inv_needle, number);
        // The lives are read afresh after the possible hit above. The needle does not depend on
        // which branch ran, so a player who was merely pushed can still use it.
        if (Gt(Get(in, var::player_lives), 0) && Gt(needle, 0) && Gt(Get(boss, var::boss_lives), 0) &&
            Eq(Get(boss, var::can_take_damage), 1) && Eq(Get(boss, var::damage_alarm_on), 0)) {
            Value r;
            combat::HitBoss(boss, in, r, {.boss = double(boss->id), .damage = needle, .attacker = double(in->id)});
            // Closes the lock at once, so a second player touching the boss in this same loop does
            // not land a needle hit too.
            Set(boss, var::damage_alarm_on, 1);
        }
    });
}

void PushEnemies(CInstance* self, CInstance* other) {
    using namespace script;
    CInstance* boss = self;
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kEnemy, [&] {
        if (Touching(in, boss)) Push(in, Toward(in, boss), 1);
    });
}

void PushHearts(CInstance* self, CInstance* other) {
    using namespace script;
    // Leaves early when there are no hearts, before With is entered.
    if (!effect_common::Exists(self, other, kHearth)) return;
    CInstance* boss = self;
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kHearth, [&] {
        if (!Touching(in, boss)) return;
        Set(in, var::spd, 3);
        // Taken from the boss to the heart, so the heart travels away from it.
        Set(in, var::dir, BuiltinReal(in, boss, builtin::point_direction, Get(boss, var::x), Get(boss, var::y),
                                      Get(in, var::x), Get(in, var::y)));
    });
}

// The spinning sound's volume follows its factor while a fade runs.
void FadeSpin(CInstance* self, double d) {
    using namespace script;
    const int32_t sound = int32_t(Get(self, var::spinning_crystals_sound));
    double volume = Get(self, var::spin_sound_volume);
    if (Eq(Get(self, var::spinning_sound_fade_in), 1)) {
        if (Lt(volume + kFadeStep * d, 1)) {
            volume += kFadeStep * d;
        } else {
            volume = 1;
            // The end value is written here because clearing the flag below makes the shared write
            // at the end of the function skip it; the fade out does the same with 0.
            SetOf(sound, var::loop_volume, 1);
            Set(self, var::spinning_sound_fade_in, 0);
        }
    }
    if (Eq(Get(self, var::spinning_sound_fade_out), 1)) {
        if (Le(volume - kFadeStep * d, 0)) {
            volume = 0;
            SetOf(sound, var::loop_volume, 0);
            Set(self, var::spinning_sound_fade_out, 0);
        } else {
            volume -= kFadeStep * d;
        }
    }
    Set(self, var::spin_sound_volume, volume);
    if (Eq(Get(self, var::spinning_sound_fade_in), 1) || Eq(Get(self, var::spinning_sound_fade_out), 1))
        SetOf(sound, var::loop_volume, volume);
}

void LifeBar(CInstance* self, CInstance* other, double d) {
    using namespace script;
    const double lives = Get(self, var::boss_lives);
    // Lives at or below zero show an empty bar, and anything above the full amount is held at 1.
    // With 70 of 140 lives the fill is 0.5.
    Set(self, var::boss_life_bar,
        Le(lives, 0) ? 0.0 : std::min(BarFill(lives, Get(self, var::boss_lives_full)), 1.0));
    boss_bar::SlideIn(self, other, d);
    boss_bar::SlideOut(self, d);
}

// A share of the life left: the pause between throws shortens with it.
double LifeFactor(CInstance* self) {
    using namespace script;
    const double lives = Get(self, var::boss_lives), full = Get(self, var::boss_lives_full);
    // With 140 full lives the limits are 84 and 42: 85 gives 1, 84 gives 0.75 and 42 gives 0.5.
    if (Gt(lives, std::floor(full * 0.6))) return 1;
    if (Gt(lives, std::floor(full * 0.3))) return 0.75;
    return 0.5;
}

// The crystals out: shown with their shadows, a shake, smoke, their sound,
// and the spinning sound fading in.
void CrystalsOut(CInstance* self, CInstance* other) {
    using namespace script;
    Anim(self, kCrystalsLoopSprite, 0.17);
    // Marks the attack as past its opening; the step raises this to 3 on the killing hit, and the
    // boss's alarm 2 sets the same 3.
    Set(self, var::attack_cycle, 1);
    Set(self, var::can_take_damage, 1);
    SetOf(kCrystal, var::visible, 1);
    SetOf(kCrystalShadow, var::visible, 1);
    Shake(4, 0.15);
    SmokeRing(self, other, effect_common::IrandomRange(self, other, 10, 20), 0, [&](CInstance* s) {
        Set(s, var::smoke_spd, effect_common::RandomRange(self, other, 0.3, 1.8));
        Set(s, var::smoke_dir, AwayFromBoss(self, other, s));
    });
    NewSound(self, other, kCrystalsOutSound);
    Set(self, var::spinning_sound_fade_in, 1);
    // Clears the opposite fade, as with both flags set each step would add and subtract the same
    // amount.
    Set(self, var::spinning_sound_fade_out, 0);
}

// An attack closed: back to idle and the next attack's timer, or, after the
// killing hit, the death; then the attack's bookkeeping starts afresh.
void CloseAttack(CInstance* self, CInstance* other, bool afterThrow) {
    using namespace script;
    // Idle is the default that the death branch below overwrites. Alarm 1, armed for the living
    // boss, later turns idle into attack, or tries again while its conditions are not met.
    Set(self, var::state, kIdleState);
    Anim(self, kIdleSprite, 0.1);
    if (afterThrow) {
        const double wait = effect_common::RandomRange(self, other, 1.9, 2.2);
        // If QfSpeed() is 60, a drawn wait of 2 gives 120 at high life and 60 at the lowest factor
        // of 0.5.
        Set(self, var::delta_alarm, Round(self, other, QfSpeed() * wait * LifeFactor(self)), 1);
    } else if (Eq(Get(self, var::boss_died), 1)) {
        // No alarm 1 is armed on this path, so closing the last attack does not schedule another.
        Set(self, var::state, kDieState);
        Anim(self, kDyingSprite, 0.1);
        NewSound(self, other, kDeathSound);
    } else {
        Set(self, var::delta_alarm, Round(self, other, QfSpeed() * 0.3), 1);
    }
    // Clearing start_hit and hit_on_attack lets the next attack show a hurt animation again. The
    // flag boss_died_hit is left out, so the death hit is not shown twice.
    for (const VariableRefEntry* v : {&var::attack_cycle, &var::start_hit, &var::hit_on_attack, &var::attack_end,
                                      &var::attack_type_selected, &var::start_rotate, &var::crystal_get_back})
        Set(self, *v, 0);
    Set(self, var::crystal_spd, 1);
    Set(self, var::crystal_angle_spd, 0.1);
    Set(self, var::throw_rock, 1);
    Set(self, var::throw_count, 3);
}

// Chooses the next animation from the one that has just ended. A sprite without a branch, such as
// the crystals' loop, simply plays on.
void AttackEnd(CInstance* self, CInstance* other) {
    using namespace script;
    // Read once, so an animation started in one branch is not taken for a finished one in the same
    // call.
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, kCrystalsOpenSprite)) {
        CrystalsOut(self, other);
    } else if (Eq(sprite, kThrowCloseSprite)) {
        CloseAttack(self, other, true);
    } else if (Eq(sprite, kCloseSprite)) {
        CloseAttack(self, other, false);
    } else if (Eq(sprite, kThrowOpenSprite)) {
        Anim(self, kThrowSprite, 0.15);
        Set(self, var::attack_cycle, 1);
    } else if (Eq(sprite, kThrowSprite)) {
        // The count is only tested here, not lowered. While it is above zero the sprite stays and
        // throw_rock asks for another throw.
        if (Le(Get(self, var::throw_count), 0))
            Anim(self, kThrowCloseSprite, 0.15);
        else
            Set(self, var::throw_rock, 1);
    } else if (Eq(sprite, kHurtSprite)) {
        // The end of the hurt animation either closes the attack or returns to the loop, depending
        // on whether attack_end was set in the meantime.
        if (Eq(Get(self, var::attack_end), 1))
            Anim(self, kCloseSprite, 0.15);
        else
            Anim(self, kCrystalsLoopSprite, 0.17);
        Set(self, var::can_take_damage, 1);
        // Reopens the step's hurt check, which starts nothing while start_hit is 1.
        Set(self, var::start_hit, 0);
        Set(self, var::hit_on_attack, 0);
    }
}

}  // namespace
}  // namespace red_forest_boss

ScriptValue* tsl_Script_RedForestBossCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace red_forest_boss;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    StartPausable(self, other, frame, 5);
    frame.Line(3);
    // Loop 1, world 2 gives 1 * 10000 + 2 * 100 = 10200. Seeds of different loops stay apart as
    // long as the world number is below 100.
    run::InitiateGenerator(self, other, r,
                           {.seed = GetGlobal(var::loop_number) * 10000 + GetGlobal(var::world_number) * 100});
    frame.Line(4);
    // HitPlayer reads this global as the attacker, so it has to be set before the boss can touch
    // anyone.
    SetGlobal(var::boss_id, double(self->id));
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::depth, -y - 15);
    frame.Line(5);
    Set(self, var::shadow, effect_common::Create(self, other, x, y + 1, 0, kShadow));
    frame.Line(6);
    Set(self, var::state, kAppearState);
    // Alarm 0 comes after one to two times QfSpeed(). It plays the rumble and arms alarm 4, which
    // sets can_appear and starts the animation.
    Set(self, var::delta_alarm, Round(self, other, effect_common::RandomRange(self, other, 1, 2) * QfSpeed()), 0);
    frame.Line(7);
    // Speed 0 holds the rise still until alarm 4 sets delta_image_speed to 0.1.
    Anim(self, kRiseSprite, 0);
    frame.Line(8);
    for (int32_t i = 0; i < kLines; ++i) {
        for (int32_t j = 0; j < kPerLine; ++j)
            Set(self, var::crystal, effect_common::Create(self, other, x, y, kTopDepth, kCrystal), Element(i, j));
        Set(self, var::line_angle, 0, i);
    }
    frame.Line(9);
    for (const VariableRefEntry* v : {&var::attack_type, &var::attack_type_selected, &var::attack_cycle,
                                      &var::attack_end, &var::start_angle, &var::start_rotate, &var::crystal_get_back,
                                      &var::attack_spit_count, &var::can_appear})
        Set(self, *v, 0);
    Set(self, var::idle, 1);
    Set(self, var::crystal_spd, 1);
    Set(self, var::crystal_angle_spd, 0.1);
    Set(self, var::crystal_angle_spd_max, 1);
    Set(self, var::throw_rock, 1);
    Set(self, var::throw_count, 3);
    Set(self, var::attack_first_time, 1);
    frame.Line(10);
    {
        Value name, plain;
        // The first name has a variant for language number 1; show_name2 takes the plain text
        // whatever the language.
        LanguageText(self, other, Eq(GetGlobal(var::lan_number), 1) ? "boss_name_2b" : "boss_name_2", name);
        Write(self, var::show_name.slot, *name);
        LanguageText(self, other, "boss_name_2", plain);
        Write(self, var::show_name2.slot, *plain);
    }
    Set(self, var::show_sprite, kKillerSprite);
    frame.Line(11);
    const double level = GetGlobal(var::current_boss_level);
    Set(self, var::boss_level, level);
    const double lives = Lives(self, other, level);
    Set(self, var::boss_lives, lives);
    // Kept beside boss_lives as the fixed measure for the bar and for LifeFactor.
    Set(self, var::boss_lives_full, lives);
    // Three points per life, so 120 lives give 360; with one life or less the value is a flat 3.
    Set(self, var::enemy_points, Gt(lives, 1) ? Round(self, other, lives * 3) : 3);
    frame.Line(12);
    for (const VariableRefEntry* v : {&var::hitpoints, &var::hit_on_attack, &var::start_hit, &var::boss_died,
                                      &var::boss_died_hit})
        Set(self, *v, 0);
    // Gives a full bar, or an empty one when the multipliers bring the lives to zero.
    Set(self, var::boss_life_bar, BarFill(lives, lives));
    Set(self, var::life_bar_y, kBarSlide);
    for (const VariableRefEntry* v : {&var::life_bar_invisible, &var::life_bar_appeared, &var::can_take_damage})
        Set(self, *v, 0);
    Set(self, var::can_crystal_hit, 1);
    for (const VariableRefEntry* v : {&var::damage_alarm_on, &var::damage_alarm_start, &var::damage_alarm_timer,
                                      &var::boss_music_playing})
        Set(self, *v, 0);
    Set(self, var::killed_by, -1);
    Set(self, var::hit_by_explosion, -1);
    frame.Line(13);
    settings::PlayNewSound(self, other, r, {.sound = kSpinSound, .priority = 15, .pitch = -1});
    // If the call returns something other than a number, the id becomes kNoOne instead of being
    // read as one.
    const double sound = IsNumber(*r) ? r.Real() : effect_common::kNoOne;
    Set(self, var::spinning_crystals_sound, sound);
    SetOf(int32_t(sound), var::loop, 1);
    for (const VariableRefEntry* v :
         {&var::spin_sound_volume, &var::spinning_sound_fade_in, &var::spinning_sound_fade_out})
        Set(self, *v, 0);
    frame.Line(14);
    Set(self, var::indicator, effect_common::Create(self, other, x, y, 1, kIndicator));
    return result;
}

ScriptValue* tsl_Script_RedForestBoss(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace red_forest_boss;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    // While this holds, the rest of the step is skipped, touches and fades included.
    if (HeldByPauseAt(self, other, frame, 1)) return result;
    frame.Line(2);
    const double sprite = Get(self, var::sprite_index);
    // Two sprites use the smaller offset: at y = 200 the depth is -203 for them and -215
    // otherwise, which puts them further back. The sprite was read before the state script could
    // change it.
    Set(self, var::depth, -Get(self, var::y) - (Eq(sprite, kHurtSprite) || Eq(sprite, kCrystalsLoopSprite) ? 3 : 15));
    frame.Line(3);
    state_script::Run(self, other);
    frame.Line(4);
    // True from the death until its hurt animation has been started once; boss_died_hit then keeps
    // it false.
    const bool dyingUnshown = Eq(Get(self, var::boss_died), 1) && Eq(Get(self, var::boss_died_hit), 0);
    // start_hit stops the animation from restarting each step. A death that comes during a running
    // hurt animation waits until AttackEnd clears the flag.
    if (Eq(Get(self, var::start_hit), 0) && (Eq(Get(self, var::hit_on_attack), 1) || dyingUnshown)) {
        Set(self, var::start_hit, 1);
        if (dyingUnshown) {
            Set(self, var::boss_died_hit, 1);
            // The killing hit moves the attack on to cycle 3 without waiting for alarm 2. A cycle
            // already at 3 or beyond is not set back.
            if (Lt(Get(self, var::attack_cycle), 3)) Set(self, var::attack_cycle, 3);
        }
        Anim(self, kHurtSprite, 0.15);
        NewSound(self, other, BuiltinReal(self, other, builtin::choose, game::sound::snd_redforest_boss_hurt_1,
                                       game::sound::snd_redforest_boss_hurt_2, game::sound::snd_redforest_boss_hurt_3));
    }
    frame.Line(5);
    FadeSpin(self, d);
    frame.Line(8);
    // Runs before TouchPlayers, so the needle test there sees the lock as this step has left it.
    needle_rest::Step(self, d);
    frame.Line(9);
    // The bar is worked out before the touches, so life taken by a needle in this step shows in
    // the next one.
    LifeBar(self, other, d);
    frame.Line(12);
    TouchPlayers(self, other);
    frame.Line(13);
    PushEnemies(self, other);
    frame.Line(14);
    PushHearts(self, other);
    return result;
}

ScriptValue* tsl_Script_RedForestBossEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    using namespace red_forest_boss;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Read once, so the change from appear to idle below does not fall into another branch. The
    // idle state has no branch here.
    const double state = Get(self, var::state);
    if (Eq(state, kAppearState)) {
        Set(self, var::state, kIdleState);
        Anim(self, kIdleSprite, 0.1);
        // The first attack is gated like the later ones: alarm 1 checks free_enemies and levelend
        // before it sets the attack state.
        Set(self, var::delta_alarm, Round(self, other, QfSpeed() * 0.3), 1);
    } else if (Eq(state, kAttackState)) {
        frame.Line(2);
        AttackEnd(self, other);
    } else if (Eq(state, kDieState)) {
        frame.Line(3);
        Set(self, var::delta_image_speed, 0);
        // Holds the dying animation on image 3 instead of letting it start over. Alarm 3 then
        // follows after half of QfSpeed() and removes the boss.
        Set(self, var::image_index, 3);
        Set(self, var::delta_alarm, Round(self, other, QfSpeed() * 0.5), 3);
    }
    return result;
}
