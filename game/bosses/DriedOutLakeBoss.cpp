// The dried-out lake boss's spine: its Create (shadow, timers, lives, names,
// the silent charge loop) and its Step (state, loop fade, facing, shadow,
// hit reaction, needle cooldown, life bar, splashes and touch).
#include <algorithm>
#include <cmath>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/RunCalls.h"
#include "game/SettingsCalls.h"
#include "game/bosses/BossBar.h"
#include "game/bosses/DriedOutLakeBossCommon.h"
#include "game/common/NeedleRest.h"

namespace lake_boss {
namespace {

// Runs the boss's body on fields kept on its instance: the create script lays them out and the
// step script works through them in a fixed order. Each step first runs the script whose index is
// in `state`, so the helpers after it see the direction, position, sprite and mask which that
// state has just left. The sound, facing, shadow and life bar follow from those fields, and the
// touch on players and enemies comes last. The shadow and the loop sound are separate instances
// held by id, so they are checked to be live before they are written.
constexpr double kTouchSound = game::sound::snd_driedoutlake_boss_touch,
                 kEnemyTouchSound = game::sound::snd_driedoutlake_boss_enemy_touch,
                 kLoopSound = game::sound::snd_driedoutlake_boss_loop;

// The lives of a fight at this strength: 110 at level 1, 130 at level 2, 90 otherwise.
double BaseLives(double level) {
    if (script::Eq(level, 1)) return 110;
    if (script::Eq(level, 2)) return 130;
    return 90;
}

// Does nothing until `attack_sound_fade` is 1, then lowers the loop's volume by 0.05 a step at d =
// 1, about 20 steps from full volume, and clears the flag at silence.
void FadeLoop(CInstance* self, CInstance* other, double d) {
    using namespace script;
    if (!Eq(Get(self, var::attack_sound_fade), 1)) return;
    const double sound = Get(self, var::attack_loop_sound);
    // A loop that is gone has nothing left to fade.
    const double v = (effect_common::Live(self, other, sound) ? GetOf(int32_t(sound), var::loop_volume) : 0) - 0.05 * d;
    if (Le(v, 0)) {
        if (effect_common::Live(self, other, sound)) SetOf(int32_t(sound), var::loop_volume, 0);
        Set(self, var::attack_sound_fade, 0);
    } else {
        SetOf(int32_t(sound), var::loop_volume, v);
    }
}

void Face(CInstance* self) {
    using namespace script;
    const double dir = Get(self, var::dir);
    // `right` only means a scale of 1. At `dir` 45 that holds in the first state and not in the
    // others, at 200 it is the other way round, and at 120 it holds in both. A `dir` outside 0 to
    // 360 is not wrapped: -10 gives -1 in any state.
    const bool right = Eq(Get(self, var::state), kFirstState) ? Ge(dir, 0) && Lt(dir, 180)
                                                              : Ge(dir, 90) && Lt(dir, 270);
    Set(self, var::image_xscale, right ? 1 : -1);
}

// Runs after the state script, so the shadow gets the position of this same step.
void FollowShadow(CInstance* self, CInstance* other) {
    using namespace script;
    const double shadow = Get(self, var::shadow);
    if (!effect_common::Live(self, other, shadow)) return;
    SetOf(int32_t(shadow), var::x, Get(self, var::x));
    SetOf(int32_t(shadow), var::y, Get(self, var::y));
}

void SetShadowVisible(CInstance* self, CInstance* other, double visible) {
    const double shadow = script::Get(self, var::shadow);
    if (effect_common::Live(self, other, shadow)) script::SetOf(int32_t(shadow), var::visible, visible);
}

void LifeBar(CInstance* self, CInstance* other, double d) {
    using namespace script;
    const double lives = Get(self, var::boss_lives), full = Get(self, var::boss_lives_full);
    // No full health to measure against shows an empty bar.
    Set(self, var::boss_life_bar, Le(lives, 0) || Le(full, 0) ? 0 : std::min((1 / full) * lives, 1.0));
    boss_bar::SlideIn(self, other, d);
    boss_bar::SlideOut(self, d);
}

// The dive splashes mud and covers the pool; the rise shows the shadow again.
void Splash(CInstance* self, CInstance* other) {
    using namespace script;
    // With the animation standing still no splash is started, whatever frame is showing.
    if (!Gt(Get(self, var::delta_image_speed), 0)) return;
    const bool idle = Eq(Get(self, var::state), kIdleState);
    // `splash` makes this happen once: `image_index` stays above 3 for many steps, and clearing
    // the flag stops the later ones from repeating it. The rise below uses the same flag, so it
    // has to be set to 1 again between the two.
    if (idle && Eq(Get(self, var::sprite_index), kDive) && Eq(Get(self, var::splash), 1) &&
        Gt(Get(self, var::image_index), 3)) {
        Set(self, var::splash, 0);
        SetOf(kMud, var::cover, 1);
        SetOf(kMud, var::cover_up, 1);
        SetShadowVisible(self, other, 0);
        const double x = Get(self, var::x), y = Get(self, var::y);
        for (int32_t k = 0; k < 12; ++k) {
            // The two draws are separate statements so that x is drawn before y; as arguments of
            // one call, C++ would leave their order open.
            const double px = x + effect_common::IrandomRange(self, other, -8, 8);
            const double py = y + effect_common::IrandomRange(self, other, -8, 8);
            effect_common::Create(self, other, px, py, 0, kMudPart);
        }
        Shake(2, 0.1);
    }
    if (Eq(Get(self, var::state), kIdleState) && Eq(Get(self, var::sprite_index), kRise) &&
        Eq(Get(self, var::splash), 1) && Gt(Get(self, var::image_index), 3)) {
        Set(self, var::splash, 0);
        SetShadowVisible(self, other, 1);
        Shake(1, 0.1);
    }
}

// The boss's touch on one player it overlaps (the player as self): twice the
// enemies' damage, or the lethal touch; then a needle the player holds.
void TouchPlayer(CInstance* player, CInstance* boss) {
    using namespace script;
    // These are read as whole Values because `Get` yields only a number; the hit passes them on as
    // the killer's name and picture.
    Value name, sprite, r;
    Read(boss, var::show_name.slot, *name);
    Read(boss, var::show_sprite.slot, *sprite);
    const double bossId = double(boss->id), playerId = double(player->id);
    const int32_t number = int32_t(Get(player, var::player_number));
    // The hit needs a player who is alive, in the move state and not invincible. The needle below
    // has its own test, so an invincible player's needle still works.
    if (Gt(Get(player, var::player_lives), 0) && Eq(Get(player, var::state), game::row::PlayerMoveState) &&
        Eq(Get(player, var::invincible), 0)) {
        const double dir =
            Direction(player, boss, Get(player, var::x), Get(player, var::y), Get(boss, var::x), Get(boss, var::y));
        // Either the player's `artefact_death` or `insta_death` is enough. With
        // `mp_enemies_damage` at 1, an ordinary touch does 2 damage with a knock of 3, and a
        // lethal one knocks only by 2.
        const bool lethal =
            !Eq(GetGlobal(var::artefact_death, number), 0) || !Eq(Get(player, var::insta_death), 0);
        combat::HitPlayer(player, boss, r,
                          {.target = playerId, .damage = lethal ? kLethal : 2 * GetGlobal(var::mp_enemies_damage),
                           .knock = lethal ? 2 : 3, .fade = 0.1, .direction = dir, .cause = bossId,
                           .killed_by_name = name, .killed_by_sprite = sprite, .attacker = GetGlobal(var::boss_id)});
        Shake(3, 0.2);
        NewSound(player, boss, kTouchSound, 14);
    }
    const double needle = GetGlobal(var::inv_needle, number);
    // The player's lives are read again here, after the hit, so a player left with none deals no
    // needle damage.
    if (Gt(Get(player, var::player_lives), 0) && Gt(needle, 0) && Gt(Get(boss, var::boss_lives), 0) &&
        Eq(Get(boss, var::can_take_damage), 1) && Eq(Get(boss, var::damage_alarm_on), 0)) {
        combat::HitBoss(player, boss, r, {.boss = bossId, .damage = needle, .attacker = playerId});
        // Lets one needle through at a time: when two players touch the boss in the same step, the
        // second finds the flag set and deals nothing.
        Set(boss, var::damage_alarm_on, 1);
    }
}

void Touch(CInstance* self, CInstance* other) {
    using namespace script;
    // The create script puts on `kSmallMask`, so the boss touches nobody until `mask_index` is
    // changed to the body mask.
    if (!Eq(Get(self, var::mask_index), kBodyMask)) return;
    // Inside `With`, `in` is the player or enemy being visited, so the boss is kept under a name
    // of its own.
    CInstance* boss = self;
    const double bossId = double(boss->id);
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] {
        if (Truth(BuiltinReal(in, boss, builtin::place_meeting, Get(in, var::x), Get(in, var::y), bossId)))
            TouchPlayer(in, boss);
    });
    if (!effect_common::Exists(self, other, kEnemy)) return;
    With(in, out, kEnemy, [&] {
        if (!Truth(BuiltinReal(in, boss, builtin::place_meeting, Get(in, var::x), Get(in, var::y), bossId))) return;
        // Enemies without lives, already in their hit state or with their damage alarm on are
        // passed over, so an overlap lasting many steps does not hit them on every one.
        if (!Gt(Get(in, var::enemy_lives), 0) || Eq(Get(in, var::state), game::row::EnemyHitState) ||
            !Eq(Get(in, var::damage_alarm_on), 0))
            return;
        Value r;
        const double dir = Direction(in, boss, Get(in, var::x), Get(in, var::y), Get(boss, var::x), Get(boss, var::y));
        combat::HitEnemy(in, boss, r,
                         {.enemy = double(in->id), .damage = 2 * GetGlobal(var::mp_enemies_damage), .knock = 3,
                          .fade = 0.1, .direction = dir, .alarm_on = 0, .attacker = -1});
        NewSound(in, boss, kEnemyTouchSound, 14);
    });
}

}  // namespace
}  // namespace lake_boss

ScriptValue* tsl_Script_DriedOutLakeBossCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    using namespace lake_boss;
    result->SetReal(0);
    Frame frame(__func__);
    Value r;
    StartPausable(self, other, frame, 2);
    frame.Line(3);
    // The seed has to be set before the random draws below. Loop 1 and world 3 give 10300; world
    // numbers under 100 keep the seeds of different loops apart.
    run::InitiateGenerator(self, other, r,
                           {.seed = GetGlobal(var::loop_number) * 10000 + GetGlobal(var::world_number) * 100});
    frame.Line(4);
    SetGlobal(var::boss_id, double(self->id));
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::depth, -y);
    frame.Line(5);
    Set(self, var::shadow, effect_common::Create(self, other, x, y, 0, kShadow));
    frame.Line(6);
    Set(self, var::state, kFirstState);
    Set(self, var::delta_alarm, Round(self, other, QfSpeed() * effect_common::RandomRange(self, other, 2, 3)), 0);
    Set(self, var::delta_image_speed, 0.2);
    frame.Line(7);
    // The idle look from its first frame until a state sets one.
    Set(self, var::sprite_index, kIdle);
    Set(self, var::image_index, 0);
    Set(self, var::idle, kIdle);
    Set(self, var::attack, kAttack);
    Set(self, var::attack2, kAttack2);
    Set(self, var::mask_index, kSmallMask);
    frame.Line(8);
    Set(self, var::attack_wait, Round(self, other, 0.6 * QfSpeed()));
    Set(self, var::attack_dest, effect_common::kNoOne);
    Set(self, var::spd, 0.1);
    Set(self, var::dist, 1);
    Set(self, var::center_x, 272);
    Set(self, var::center_y, 188);
    Set(self, var::dir, effect_common::Irandom(self, other, 359));
    Set(self, var::idle_state, 0);
    Set(self, var::splash, 1);
    Set(self, var::slow_down, 0);
    Set(self, var::attacks, 6);
    Set(self, var::spd_max, 3);
    Set(self, var::attack_from_appear, 1);
    frame.Line(9);
    Names(self, other);
    frame.Line(10);
    const double level = GetGlobal(var::current_boss_level);
    Set(self, var::boss_level, level);
    // At level 2 with multipliers of 1.5 and 1 this is 130 * 1.5 = 195 lives, and so 585 points
    // below.
    const double lives = Round(self, other,
                               BaseLives(level) * GetGlobal(var::mp_enemies_lives) *
                                   GetGlobal(var::artefact_mp_enemies_lives));
    Set(self, var::boss_lives, lives);
    Set(self, var::boss_lives_full, lives);
    // Lives of 1 or less still give 3 points, so the boss is never worth nothing.
    Set(self, var::enemy_points, Le(lives, 1) ? 3 : Round(self, other, lives * 3));
    frame.Line(11);
    for (const VariableRefEntry* v : {&var::hitpoints, &var::hit_on_attack, &var::start_hit, &var::boss_died,
                                      &var::boss_died_hit})
        Set(self, *v, 0);
    // A fight without full health to measure against starts with an empty bar.
    Set(self, var::boss_life_bar, Gt(lives, 0) ? (1 / lives) * lives : 0);
    // The same 20 as `boss_bar::kHidden`. It must start above 0, since `SlideIn` moves the bar,
    // and marks it as appeared, only from there.
    Set(self, var::life_bar_y, 20);
    for (const VariableRefEntry* v : {&var::life_bar_invisible, &var::life_bar_appeared, &var::can_take_damage})
        Set(self, *v, 0);
    Set(self, var::can_crystal_hit, 1);
    for (const VariableRefEntry* v : {&var::damage_alarm_on, &var::damage_alarm_start, &var::damage_alarm_timer,
                                      &var::boss_music_playing})
        Set(self, *v, 0);
    // -1 is no instance's id, so `RecordKill` credits nobody unless a hit has stored its attacker
    // here.
    Set(self, var::killed_by, -1);
    Set(self, var::hit_by_explosion, -1);
    frame.Line(12);
    settings::PlayNewSound(self, other, r, {.sound = kLoopSound, .priority = 14, .pitch = -1});
    // A result that is not a number becomes `kNoOne`, so the field always holds an id that the
    // liveness checks can test.
    const double sound = IsNumber(*r) ? r.Real() : effect_common::kNoOne;
    Set(self, var::attack_loop_sound, sound);
    if (effect_common::Live(self, other, sound)) {
        // The loop is started once here at volume 0 and kept by its id, so an attack can be heard
        // by raising the volume rather than by starting a new sound.
        SetOf(int32_t(sound), var::loop, 1);
        SetOf(int32_t(sound), var::loop_volume, 0);
    }
    Set(self, var::attack_sound_fade, 0);
    return result;
}

ScriptValue* tsl_Script_DriedOutLakeBoss(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    using namespace lake_boss;
    result->SetReal(0);
    Frame frame(__func__);
    if (HeldByPauseAt(self, other, frame, 1)) return result;
    const double d = Dtr();
    frame.Line(2);
    // The engine draws smaller depths in front, so a boss at y 188, depth -188, covers something
    // at y 150, depth -150.
    Set(self, var::depth, -Get(self, var::y));
    frame.Line(3);
    {
        Value r;
        // `state` holds a script index, not a small enumerated value, so whatever is stored there
        // must be a script that can run with the boss as self.
        Script(self, other, r, int32_t(Get(self, var::state)));
    }
    frame.Line(4);
    FadeLoop(self, other, d);
    frame.Line(5);
    Face(self);
    frame.Line(6);
    FollowShadow(self, other);
    frame.Line(7);
    HitReaction(self, other, frame);
    frame.Line(8);
    // Comes before `Touch`, so a `damage_alarm_on` set by a needle there stays up at least until
    // the next step.
    needle_rest::Step(self, d);
    frame.Line(9);
    LifeBar(self, other, d);
    frame.Line(12);
    Splash(self, other);
    frame.Line(13);
    Touch(self, other);
    return result;
}
