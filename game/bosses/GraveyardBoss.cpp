// The graveyard boss itself: its creation (the mound that crawls to it, the
// shadow, the rolling sound, lives and names), its step (pause, state, hit
// reaction, needle timer, life bar, touches of players and hearts) and the
// animation end that strings its throws, eats, closes and death together.
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/RunCalls.h"
#include "game/SettingsCalls.h"
#include "game/bosses/BossBar.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameText.h"
#include "game/common/NeedleRest.h"
#include "game/common/StateScript.h"

namespace graveyard_boss {

namespace var = game::var;
namespace builtin = game::builtin;
using effect_common::kBoss;
using effect_common::kPlayer;

constexpr int32_t kShadow = game::object::o_graveyard_boss_shadow;
constexpr int32_t kBump = game::object::o_graveyard_boss_bump;
constexpr int32_t kBumpShadow = game::object::o_graveyard_boss_bump_shadow;
constexpr int32_t kBone = game::object::o_graveyard_boss_bone;
constexpr int32_t kHearth = game::object::o_hearth;
constexpr double kAppearState = game::row::GraveyardBossAppearState, kIdleState = game::row::GraveyardBossIdleState,
                 kAttackState = game::row::GraveyardBossAttackState, kDieState = game::row::GraveyardBossDieState;
constexpr double kIdleSprite = game::sprite::s_graveyard_boss_idle,
                 kSetUpSprite = game::sprite::s_graveyard_boss_set_up,
                 kThrowSprite = game::sprite::s_graveyard_boss_throw, kEatSprite = game::sprite::s_graveyard_boss_eat;
constexpr double kCloseSprite = game::sprite::s_graveyard_boss_close, kWaitSprite = game::sprite::s_graveyard_boss_wait,
                 kDeathSprite = game::sprite::s_graveyard_boss_death, kHitSprite = game::sprite::s_graveyard_boss_hit;
constexpr double kKillerSprite = game::sprite::s_killedby_graveyard_boss;
constexpr double kBumpSound = game::sound::snd_graveyard_boss_bump, kRollSound = game::sound::snd_graveyard_boss_roll,
                 kRollHitSound = game::sound::snd_graveyard_boss_roll_hit,
                 kCloseSound = game::sound::snd_graveyard_boss_close,
                 kDeathSound = game::sound::snd_graveyard_boss_death;
// Stands in for mp_enemies_damage when the touched player is marked for instant death.
constexpr double kInstantDeathDamage = 999;

// The animation end picks its next step from sprite_index, so a call here also decides what
// happens when the strip runs out. The frame is written with the sprite, so a new strip never goes
// on from the old strip's frame.
inline void Anim(CInstance* self, double sprite, double speed, double frame = 0) {
    using namespace script;
    Set(self, var::sprite_index, sprite);
    Set(self, var::delta_image_speed, speed);
    Set(self, var::image_index, frame);
}

inline void NewSound(CInstance* self, CInstance* other, double sound, double priority) {
    script::Value r;
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = priority, .pitch = -1});
}

inline void Shake(double amp, double fade) {
    script::SetGlobal(var::ss_amp, amp);
    script::SetGlobal(var::ss_f, fade);
}

// The bar's fill: none when the full lives give no scale to measure by.
inline double BarFill(double lives, double full) {
    // Full lives are a rounded product, so small multipliers can bring them to 0, and the division
    // below needs this guard.
    if (script::Eq(full, 0)) return 0;
    // With 53 full lives and 26 left the fill is about 0.49.
    return (1 / full) * lives;
}

inline bool AnyBone(CInstance* self, CInstance* other) { return effect_common::Exists(self, other, kBone); }

inline double Lives(CInstance* self, CInstance* other, double level) {
    using namespace script;
    // Base lives are 53 at level 1, 62 at level 2 and 44 at any other level. Both multipliers
    // apply before the one rounding, so level 1 with multipliers 1.2 and 1 gives 63.6, rounded to
    // 64.
    const double k = Eq(level, 1) ? 53 : Eq(level, 2) ? 62 : 44;
    return Round(self, other, k * GetGlobal(var::mp_enemies_lives) * GetGlobal(var::artefact_mp_enemies_lives));
}

// The combat rules hurt the player in the boss's name.
inline void HitPlayer(CInstance* player, CInstance* boss, double damage, double knock, double direction) {
    using namespace script;
    // The name is text, so it is read from its slot as a Value and not through Get, which is used
    // for numbers here.
    Value name, sprite, r;
    Read(boss, var::show_name.slot, *name);
    Read(boss, var::show_sprite.slot, *sprite);
    combat::HitPlayer(player, boss, r,
                      {.target = double(player->id), .damage = damage, .knock = knock, .fade = 0.1,
                       .direction = direction, .cause = double(boss->id), .killed_by_name = name,
                       .killed_by_sprite = sprite, .attacker = GetGlobal(var::boss_id)});
}

// Every touching player: hurt by the roll or the body, pushed when spared
// outside a roll, then its needle tried.
void Touches(CInstance* self, CInstance* other) {
    using namespace script;
    // AttackEnd returns to idle without clearing attack_type, so after a roll the type can still
    // be 1. The state has to be tested with it, or an idle boss would count as rolling.
    const bool rolling = Eq(Get(self, var::state), kAttackState) && Eq(Get(self, var::attack_type), 1);
    // With rebinds in and out to each player in turn, so boss keeps a fixed pointer to the
    // instance that made the call.
    CInstance* boss = self;
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] {
        const double px = Get(in, var::x), py = Get(in, var::y);
        // This return ends the turn of one player only; the loop goes on to the next.
        if (!Truth(BuiltinReal(in, boss, builtin::place_meeting, px, py, double(boss->id)))) return;
        const double bx = Get(boss, var::x), by = Get(boss, var::y);
        // The angle runs from the player to the boss, so it points at the source of the hit. The
        // bones keep the same sense by passing their flight direction plus 180.
        const double toward = BuiltinReal(in, boss, builtin::point_direction, px, py, bx, by);
        const int32_t number = int32_t(Get(in, var::player_number));
        if (Gt(Get(in, var::player_lives), 0) && Eq(Get(in, var::invincible), 0)) {
            // Either the artefact flag kept for this player number or the player's own insta_death
            // is enough. The deadly case is tested first, so it wins over a roll and passes 999
            // with knock 2.
            const bool deadly = Ne(GetGlobal(var::artefact_death, number), 0) || Ne(Get(in, var::insta_death), 0);
            // With a base damage of 1 the body passes 1 with knock 2, and the roll passes 2 with
            // knock 3.
            const double damage = GetGlobal(var::mp_enemies_damage);
            if (deadly)
                HitPlayer(in, boss, kInstantDeathDamage, 2, toward);
            else if (rolling)
                HitPlayer(in, boss, 2 * damage, 3, toward);
            else
                HitPlayer(in, boss, damage, 2, toward);
            Shake(3, 0.2);
            if (rolling) NewSound(boss, in, kRollHitSound, 15);
        } else if (!rolling) {
            // Reached by a touching player who is invincible or has no lives left. During a roll
            // such a player gets no push from here.
            Set(in, var::knockoff_dir, toward);
            Set(in, var::knockoff, 2);
            Set(in, var::knockoff_fade, 0.1);
        }
        // Lives are read again below and not reused from the test above, so a loss caused by the
        // hit just dealt counts. Outside a roll the needle also waits until hit_on_attack is back
        // to 0.
        const double needle = GetGlobal(var::inv_needle, number);
        if (Gt(Get(in, var::player_lives), 0) && Gt(needle, 0) && Gt(Get(boss, var::boss_lives), 0) &&
            Eq(Get(boss, var::can_take_damage), 1) && Eq(Get(boss, var::damage_alarm_on), 0) &&
            (rolling || Eq(Get(boss, var::hit_on_attack), 0))) {
            Value r;
            combat::HitBoss(boss, in, r, {.boss = double(boss->id), .damage = needle, .attacker = double(in->id)});
            // Raised inside the loop, so when two players with needles touch the boss in the same
            // step, only the first one's needle lands. The flag must be down again before another
            // needle can.
            Set(boss, var::damage_alarm_on, 1);
        }
    });
}

void PushHearts(CInstance* self, CInstance* other) {
    using namespace script;
    if (!effect_common::Exists(self, other, kHearth)) return;
    CInstance* boss = self;
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kHearth, [&] {
        const double hx = Get(in, var::x), hy = Get(in, var::y);
        if (!Truth(BuiltinReal(in, boss, builtin::place_meeting, hx, hy, double(boss->id)))) return;
        Set(in, var::spd, 3);
        // The angle runs from the boss to the heart, so the heart is sent straight away from the
        // body. It is set afresh in each step in which the two still overlap.
        Set(in, var::dir, BuiltinReal(in, boss, builtin::point_direction, Get(boss, var::x), Get(boss, var::y), hx, hy));
    });
}

// Bones for the next throw: one more when the fight is hard, one more again
// once the boss is down below 45 % of its lives.
double NextBones(CInstance* self) {
    using namespace script;
    // With 53 full lives the limit is floor(23.85), which is 23: at 24 lives the next throw has 3
    // bones, at 23 it has 4. At level 2 with 62 lives the limit is 27, and the counts are 4 and 5.
    const bool hard = Eq(Get(self, var::boss_level), 2);
    const bool low = Le(Get(self, var::boss_lives), std::floor(0.45 * Get(self, var::boss_lives_full)));
    if (low) return hard ? 5 : 4;
    return hard ? 4 : 3;
}

// Runs when a strip ends in the attack state and branches on the strip that has just ended. The
// wait strip has no branch, so its end changes nothing and the boss waits until another step picks
// a new strip.
void AttackEnd(CInstance* self, CInstance* other) {
    using namespace script;
    const double sprite = Get(self, var::sprite_index);
    const bool died = Eq(Get(self, var::boss_died), 1);
    // Shared by the hit and eat branches. It only starts the close strip and shuts off damage; the
    // choice between idle and death is made when that strip ends.
    auto close = [self, other] {
        Anim(self, kCloseSprite, 0.15);
        Set(self, var::attack_cycle, 0);
        Set(self, var::can_take_damage, 0);
        NewSound(self, other, kCloseSound, 13);
    };
    if (Eq(sprite, kHitSprite)) {
        // The boss closes when nothing is left to wait for: no bone in flight and the throwing
        // stage, cycle 1, not running. A dead boss closes even with bones still out.
        if ((!AnyBone(self, other) && Ne(Get(self, var::attack_cycle), 1)) || died) {
            close();
        } else if (Gt(Get(self, var::bones_count), 0)) {
            // The throw resumes at frame 2 because BoneThrow releases a bone once image_index is
            // past 1 and bone_emitted is 0. The next bone therefore leaves without the wind-up
            // being replayed.
            Anim(self, kThrowSprite, 0.2, 2);
            Set(self, var::bone_emitted, 0);
            Set(self, var::can_take_damage, 1);
        } else {
            // Every bone has been thrown but some are still out, so the boss waits for them to
            // come back.
            Anim(self, kWaitSprite, 0.12);
            Set(self, var::can_take_damage, 1);
        }
        // Both flags have to fall together. With hit_on_attack left at 1 the step would start the
        // hit strip again, and BoneThrow would keep returning early; with start_hit left at 1 no
        // later hit could start the strip.
        Set(self, var::start_hit, 0);
        Set(self, var::hit_on_attack, 0);
    } else if (Eq(sprite, kSetUpSprite)) {
        // Cycle 1 lets BoneThrow start throwing, and from here the boss can be hurt. Until the
        // set-up strip ends, BoneThrow finds cycle 0 and does nothing.
        Set(self, var::attack_cycle, 1);
        Set(self, var::can_take_damage, 1);
    } else if (Eq(sprite, kThrowSprite)) {
        Anim(self, kWaitSprite, 0.12);
        // If QfSpeed gives 60, this is 18. BoneThrow set attack to 0 when it began this strip and
        // begins no other until attack is 1 again.
        Set(self, var::delta_alarm, Round(self, other, 0.3 * QfSpeed()), 1);
    } else if (Eq(sprite, kEatSprite)) {
        // A bone destroys itself as it reports being eaten, so this finds only those still out.
        // While one remains the boss waits for it; after the last it closes.
        if (!AnyBone(self, other) || died)
            close();
        else
            Anim(self, kWaitSprite, 0.12);
    } else if (Eq(sprite, kCloseSprite)) {
        if (died) {
            Set(self, var::state, kDieState);
            Anim(self, kDeathSprite, 0.15);
            // Death closes the boss without waiting for its bones, so some may still be flying.
            // Each bone acts on this flag in its own step.
            SetOf(kBone, var::destroy_now, 1);
            NewSound(self, other, kDeathSound, 15);
        } else {
            Set(self, var::state, kIdleState);
            Anim(self, kIdleSprite, 0.12);
            // The pause before the next attack varies between 0.3 and 0.5 of QfSpeed, for example
            // 18 to 30 when that is 60.
            const double wait = effect_common::RandomRange(self, other, 0.3, 0.5);
            Set(self, var::delta_alarm, Round(self, other, wait * QfSpeed()), 0);
            Set(self, var::attack, 1);
            Set(self, var::bone_emitted, 0);
            // Clearing this makes the next attack visit choose again. attack_first_time and
            // attack_roll_count are left alone, because the alternation of rolls and throws rests
            // on them.
            Set(self, var::attack_type_selected, 0);
            // The count is fixed here for the whole next throw, so lives lost during that throw
            // add no bones to it.
            Set(self, var::bones_count, NextBones(self));
        }
    }
}

}  // namespace graveyard_boss

ScriptValue* tsl_Script_GraveyardBossCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace graveyard_boss;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    script::StartPausable(self, other, frame, 3);
    frame.Line(3);
    // Loop 1 and world 3 give the seed 10300. The call stands before the random draws for the
    // mound's place further down.
    run::InitiateGenerator(self, other, r,
                           {.seed = 10000 * GetGlobal(var::loop_number) + 100 * GetGlobal(var::world_number)});
    frame.Line(4);
    // The boss's own hits and those of its bones pass this global as the attacker.
    SetGlobal(var::boss_id, double(self->id));
    const double x = Get(self, var::x), y = Get(self, var::y);
    // A lower depth is drawn in front, so a boss further down the room covers what stands above
    // it.
    Set(self, var::depth, -y - 4);
    frame.Line(5);
    Set(self, var::shadow, effect_common::Create(self, other, x, y - 3, 0, kShadow));
    frame.Line(6);
    Set(self, var::state, kAppearState);
    // With no image speed the appear strip is held on its first frame. Its end is what moves the
    // boss to idle, so that waits until a speed is set.
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, 0);
    frame.Line(7);
    // The mound starts at x 180 to 370 and y 115 to 125.
    const double bx = effect_common::IrandomRange(self, other, 180, 370);
    const double by = effect_common::Irandom(self, other, 10) + 115;
    const int32_t bump = effect_common::Create(self, other, bx, by, -by, kBump);
    Set(self, var::bump, bump);
    SetOf(bump, var::delta_image_speed, 0.2);
    Set(self, var::bump_shadow, effect_common::Create(self, other, bx, by + 1, 0, kBumpShadow));
    frame.Line(8);
    // The mound may have gone in its own creation; it would then have started where it was drawn.
    const bool bumpLive = effect_common::Live(self, other, bump);
    const double mx = bumpLive ? GetOf(bump, var::x) : bx, my = bumpLive ? GetOf(bump, var::y) : by;
    const double dir =
        BuiltinReal(self, other, builtin::point_direction, mx, my, GetOf(kBoss, var::x), GetOf(kBoss, var::y));
    Set(self, var::bump_dir, dir);
    // An angle of 180, crawling left, keeps the picture as drawn; an angle of 0 mirrors it.
    // Exactly 90 counts as left and exactly 270 as right.
    SetOf(bump, var::image_xscale, Ge(dir, 90) && Lt(dir, 270) ? 1 : -1);
    frame.Line(9);
    for (const VariableRefEntry* v : {&var::dir, &var::can_appear, &var::appear_action, &var::attack_type,
                                      &var::attack_cycle})
        Set(self, *v, 0);
    Set(self, var::attack, 1);
    Set(self, var::attack_type_selected, 0);
    // The first throw has 3 bones at every level, since NextBones is asked only after an attack
    // has closed.
    Set(self, var::bones_count, 3);
    Set(self, var::eat_bone, 0);
    Set(self, var::bone_emitted, 0);
    Set(self, var::roll_spd, 4);
    Set(self, var::roll_spd_max, 4);
    Set(self, var::roll_to_center, 0);
    Set(self, var::roll_bounce, 0);
    Set(self, var::attack_roll_count, 0);
    Set(self, var::attack_first_time, 1);
    frame.Line(10);
    {
        // show_name depends on the language number and is the name passed on when a player is hit;
        // show_name2 takes the plain key in every language.
        Value name;
        LanguageText(self, other, Eq(GetGlobal(var::lan_number), 1) ? "boss_name_1b" : "boss_name_1", name);
        Write(self, var::show_name.slot, *name);
        Value plain;
        LanguageText(self, other, "boss_name_1", plain);
        Write(self, var::show_name2.slot, *plain);
    }
    Set(self, var::show_sprite, kKillerSprite);
    const double level = GetGlobal(var::current_boss_level);
    Set(self, var::boss_level, level);
    const double lives = Lives(self, other, level);
    Set(self, var::boss_lives, lives);
    Set(self, var::boss_lives_full, lives);
    // 53 lives are worth 159 points. The floor of 3 also covers lives that were rounded down to 0.
    Set(self, var::enemy_points, Le(lives, 1) ? 3 : Round(self, other, 3 * lives));
    frame.Line(11);
    for (const VariableRefEntry* v : {&var::hitpoints, &var::hit_on_attack, &var::start_hit, &var::boss_died,
                                      &var::boss_died_hit})
        Set(self, *v, 0);
    Set(self, var::boss_life_bar, BarFill(lives, lives));
    Set(self, var::life_bar_y, 20);
    for (const VariableRefEntry* v : {&var::life_bar_invisible, &var::life_bar_appeared, &var::can_take_damage})
        Set(self, *v, 0);
    Set(self, var::can_crystal_hit, 1);
    for (const VariableRefEntry* v : {&var::damage_alarm_on, &var::damage_alarm_start, &var::damage_alarm_timer,
                                      &var::boss_music_playing})
        Set(self, *v, 0);
    frame.Line(12);
    // This field holds the sound asset itself, while rolling_sound below holds what the play call
    // returned.
    Set(self, var::bump_moving_sound, kBumpSound);
    settings::PlaySound(self, other, r, {.sound = kBumpSound, .priority = 14, .loop = 0, .pitch = -1});
    frame.Line(13);
    Set(self, var::killed_by, -1);
    Set(self, var::hit_by_explosion, -1);
    frame.Line(14);
    settings::PlayNewSound(self, other, r, {.sound = kRollSound, .priority = 14, .pitch = -1});
    // The loop flag is set on the sound that was started, so its returned number is needed; kNoOne
    // stands in if the call gives back no number.
    const double sound = IsNumber(*r) ? r.Real() : effect_common::kNoOne;
    Set(self, var::rolling_sound, sound);
    SetOf(int32_t(sound), var::loop, 1);
    return result;
}

ScriptValue* tsl_Script_GraveyardBoss(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace graveyard_boss;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dtr = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    Set(self, var::depth, -Get(self, var::y) - 4);
    frame.Line(4);
    // The state runs before the shadow is placed, so the shadow lies under the spot the boss has
    // just moved to.
    state_script::Run(self, other);
    frame.Line(5);
    const int32_t shadow = int32_t(Get(self, var::shadow));
    SetOf(shadow, var::x, Get(self, var::x));
    SetOf(shadow, var::y, Get(self, var::y) - 3);
    frame.Line(6);
    // A boss that died gets the hit strip once even if hit_on_attack is not set. In the attack
    // state the end of that strip leads to the close strip and then to the death state, so dying
    // depends on it.
    const bool dyingUnhit = Eq(Get(self, var::boss_died), 1) && Eq(Get(self, var::boss_died_hit), 0);
    if ((Eq(Get(self, var::hit_on_attack), 1) || dyingUnhit) && Eq(Get(self, var::start_hit), 0)) {
        // Keeps the strip from being restarted in every step while the hit flag is still up;
        // AttackEnd lowers it when the strip ends.
        Set(self, var::start_hit, 1);
        if (dyingUnhit) Set(self, var::boss_died_hit, 1);
        Anim(self, kHitSprite, 0.15);
        NewSound(self, other,
                 BuiltinReal(self, other, builtin::choose, game::sound::snd_graveyard_boss_1,
                             game::sound::snd_graveyard_boss_2, game::sound::snd_graveyard_boss_3),
                 15);
    }
    frame.Line(7);
    needle_rest::Step(self, dtr);
    frame.Line(8);
    const double lives = Get(self, var::boss_lives);
    // The fill stays between 0 and 1: 60 lives of 53 still show a full bar, and zero or fewer show
    // an empty one.
    Set(self, var::boss_life_bar,
        Gt(lives, 0) ? std::min(BarFill(lives, Get(self, var::boss_lives_full)), 1.0) : 0.0);
    frame.Line(9);
    boss_bar::SlideIn(self, other, dtr);
    frame.Line(10);
    boss_bar::SlideOut(self, dtr);
    frame.Line(11);
    // Touches come after the hit reaction above, so whatever a needle changes on the boss is
    // answered in the next step.
    Touches(self, other);
    frame.Line(12);
    PushHearts(self, other);
    return result;
}

ScriptValue* tsl_Script_GraveyardBossEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace graveyard_boss;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double state = Get(self, var::state);
    if (Eq(state, kAppearState)) {
        Set(self, var::state, kIdleState);
        // Idle starts at frame 1 here, while the return from an attack starts it at frame 0.
        Anim(self, kIdleSprite, 0.12, 1);
        Set(self, var::delta_alarm, Round(self, other, 0.3 * QfSpeed()), 0);
    } else if (Eq(state, kAttackState)) {
        frame.Line(2);
        AttackEnd(self, other);
    } else if (Eq(state, kDieState)) {
        frame.Line(3);
        Set(self, var::delta_alarm, 0.2 * QfSpeed(), 2);
        // The death strip is held on frame 5. Without the stop it could end again and set the
        // alarm anew each time.
        Set(self, var::delta_image_speed, 0);
        Set(self, var::image_index, 5);
    }
    return result;
}
