// The swamp boss's timers and its animation end, which string its entrance,
// its attacks and its death together.
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/bosses/SwampBossCommon.h"
#include "game/common/EffectCommon.h"

namespace swamp_boss_alarms {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace swamp_boss_common;

using script::Round;
using effect_common::RandomRange;

// Body sprite, its speed and the first frame.
void Show(CInstance* self, double sprite, double speed) {
    using script::Set;
    // The frame is reset along with the sprite because GameMaker keeps image_index across a change
    // of sprite_index, and a new animation would otherwise start partway through.
    Set(self, var::sprite_index, sprite);
    Set(self, var::delta_image_speed, speed);
    Set(self, var::image_index, 0);
}
// Goes through SetOn, so a shadow that no longer exists is passed over. Unlike Show it leaves the
// animation speed alone, and the shadow keeps whatever speed it had.
void ShowShadow(CInstance* self, CInstance* other, double sprite) {
    const double shadow = script::Get(self, var::shadow);
    SetOn(self, other, shadow, var::sprite_index, sprite);
    SetOn(self, other, shadow, var::image_index, 0);
}

// What the end of an attack clears, in its order.
constexpr const VariableRefEntry* kAttackCleared[] = {
    &var::attack,       &var::tongue_release, &var::tongue_go_back, &var::tongue_go_back_start, &var::close_mouth,
    &var::tongue_visible, &var::tongue_hit_log, &var::tongue_lenght, &var::tongue_lenght_max,  &var::attack_cycle,
    &var::tongue_hook,  &var::hurt,           &var::tongue_simple_back};

// The end of the mouth closing: the attack is over; the boss dies, or idles
// or walks and waits for the next attack, the sooner the fewer lives it has.
void AttackOver(CInstance* self, CInstance* other) {
    using namespace script;
    // Each entry goes to 0 except tongue_release, which rests at 1. With attack_cycle back at 0
    // the attack state can make a new Choice, and with close_mouth at 0 Closing can run again. A
    // flag added to the attack that must not outlive it belongs in this list.
    for (const VariableRefEntry* v : kAttackCleared) Set(self, *v, v == &var::tongue_release ? 1 : 0);
    // LogSearch looks for a log only while this is kNoOne. An id left from this attack would make
    // the next tongue attack skip its search.
    Set(self, var::targeting_log, kNoOne);
    Set(self, var::attack_type_0_first_time, 1);
    Set(self, var::hit_on_attack, 0);
    Set(self, var::start_hit, 0);
    // Death is settled here, once the mouth has closed and the attack flags are clear. The early
    // return leaves alarm 0 unset, so this path schedules no further attack; the end of the dying
    // sprite leads on to alarm 4.
    if (Ne(Get(self, var::boss_died), 0)) {
        Set(self, var::state, game::row::SwampBossDieState);
        Set(self, var::sprite_index, game::sprite::s_swamp_boss_dying);
        Set(self, var::image_index, 0);
        Set(self, var::delta_image_speed, 0.1);
        return;
    }
    const double x = Get(self, var::x), y = Get(self, var::y), dir = Get(self, var::dir);
    const double stride = Get(self, var::walk_spd);
    // r is the distance from the leash point now, next the distance after one more stride along
    // dir. Comparing the two tells whether the boss is heading outward or back in.
    const double r = BuiltinReal(self, other, builtin::point_distance, kLeashX, kLeashY, x, y);
    const double next = BuiltinReal(self, other, builtin::point_distance, kLeashX, kLeashY,
                                    x + BuiltinReal(self, other, builtin::lengthdir_x, stride, dir),
                                    y + BuiltinReal(self, other, builtin::lengthdir_y, stride, dir));
    // With max_dist 100 and the boss at 100, a stride that takes it to 101 forces idling, while
    // one that takes it to 99 still allows walking. So a boss beyond the leash can walk back but
    // not further out, and an equal distance counts as outward.
    if (Ge(r, Get(self, var::max_dist)) && Le(r, next))
        Set(self, var::state, game::row::SwampBossIdleState);
    else
        Set(self, var::state,
            BuiltinReal(self, other, builtin::choose, game::row::SwampBossIdleState, game::row::SwampBossMoveState));
    // The wait shrinks in three bands. With 50 full lives the limits are 30 and 15: 31 or more
    // gives 1, 16 to 30 gives 0.75, and 15 or fewer gives 0.5.
    const double lives = Get(self, var::boss_lives), full = Get(self, var::boss_lives_full);
    const double f6 = std::floor(full * 0.6), f3 = std::floor(full * 0.3);
    const double f = Gt(lives, f6) ? 1 : (Gt(lives, f3) ? 0.75 : 0.5);
    // Alarm 0 starts the next attack. Were QfSpeed() 60, a healthy boss would wait 60 to 72 and
    // one in the lowest band 30 to 36.
    Set(self, var::delta_alarm, Round(self, other, QfSpeed() * RandomRange(self, other, 1, 1.2) * f), 0);
}

}  // namespace swamp_boss_alarms

ScriptValue* tsl_Script_SwampBossAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace swamp_boss_alarms;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    // An attack begins only while enemies are free to act and the level has not ended. Otherwise
    // the state is left as it is and the alarm is put off.
    if (Eq(GetGlobal(var::free_enemies), 1) && Eq(GetGlobal(var::levelend), 0)) {
        Set(self, var::state, game::row::SwampBossAttackState);
        Set(self, var::idle, 0);
        Set(self, var::walk, 0);
        // The mouth positions are taken from where the boss stands as the attack starts. WindUp
        // reads them for the spray's origin and aim, so they must be set before the attack state
        // gets that far.
        SetTongueOrigins(self, Get(self, var::x), Get(self, var::y));
        return result;
    }
    frame.Line(2);
    // Setting the alarm again keeps the attack loop alive: without it, a check that failed once
    // would leave the boss with no attack scheduled from here.
    Set(self, var::delta_alarm, Round(self, other, RandomRange(self, other, 2, 3) * QfSpeed()), 0);
    return result;
}

ScriptValue* tsl_Script_SwampBossAlarm1(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    script::Frame frame(__func__);
    frame.Line(1);
    // Choice sets this alarm as the pose begins, one QfSpeed() ahead for the spray and 1.5 for the
    // tongue. Until the flag is up WindUp stays at attack_cycle 1 and uses the time to look for a
    // log. ZitSpray lowers it again, since Choice needs it at 0.
    script::Set(self, game::var::can_open_mouth, 1);
    return result;
}

ScriptValue* tsl_Script_SwampBossAlarm2(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    script::Frame frame(__func__);
    frame.Line(1);
    // The attack state sets this alarm once after the boss is killed, behind boss_died_hurt_lock,
    // so that a tongue still out is called back. The flag also keeps alarm 3 from restoring the
    // stuck look on a returning tongue.
    script::Set(self, game::var::tongue_go_back, 1);
    return result;
}

ScriptValue* tsl_Script_SwampBossAlarm3(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace swamp_boss_alarms;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    // Only a tongue still out goes back to its stuck look.
    if (Eq(Get(self, var::attack_cycle), 2) && Eq(Get(self, var::tongue_go_back), 0)) {
        Set(self, var::sprite_index, game::sprite::s_swamp_boss_alarms_alarm3);
        // Takes the hit flash off tongue and tip. SwapSprite changes only sprites found in the
        // flash column, so a part that is not flashing, or is already gone, stays as it is.
        SwapSprite(self, other, Get(self, var::tongue), kHitToTongue);
        SwapSprite(self, other, Get(self, var::tongue_tip), kHitToTip);
    }
    frame.Line(2);
    // Cleared outside the test above, so the hit ends even when the tongue is on its way back and
    // the sprites are left alone.
    Set(self, var::hit_on_attack, 0);
    Set(self, var::start_hit, 0);
    return result;
}

ScriptValue* tsl_Script_SwampBossAlarm5(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    script::Frame frame(__func__);
    frame.Line(1);
    script::Set(self, game::var::can_appear, 1);
    return result;
}

ScriptValue* tsl_Script_SwampBossAlarm6(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace swamp_boss_alarms;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    // The end of this sprite brings SwampBossEnd to its idle branch, which finishes the entrance.
    Show(self, game::sprite::s_swamp_boss_entrance_finale, 0.12);
    frame.Line(2);
    ShowShadow(self, other, game::sprite::s_swamp_boss_shadow_entrance_finale);
    frame.Line(3);
    // The music and the shake come with the first finale only.
    if (Eq(Get(self, var::boss_music_playing), 0)) {
        Set(self, var::boss_music_playing, 1);
        SetGlobal(var::change_music, 1);
        SetGlobal(var::ss_amp, 3);
        SetGlobal(var::ss_f, 0.1);
    }
    return result;
}

// Picks the next step by the sprite that has just played through, so the sprite itself serves as
// the sequence's state. The entrance runs before_entrance, entrance, a pause until alarm 6,
// finale, idle. A sprite not named here falls through with no effect.
ScriptValue* tsl_Script_SwampBossEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace swamp_boss_alarms;
    result->SetReal(0);
    Frame frame(__func__);
    Value r;
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, game::sprite::s_swamp_boss_before_entrance)) {
        frame.Line(1);
        // Until the flag is up nothing changes: the boss keeps this sprite and the test is made
        // again at its next end.
        if (!Eq(Get(self, var::appear_sprite_on), 1)) return result;
        Show(self, game::sprite::s_swamp_boss_entrance, 0.08);
        ShowShadow(self, other, game::sprite::s_swamp_boss_shadow_entrance);
        settings::PlaySound(self, other, r,
                            {.sound = game::sound::snd_swamp_boss_alarms_end, .priority = 14, .loop = 0, .pitch = -1});
    } else if (Eq(sprite, game::sprite::s_swamp_boss_entrance)) {
        frame.Line(2);
        // Speed 0 freezes the boss on frame 2, so no further animation end moves it on; alarm 6
        // does that after half of QfSpeed().
        Set(self, var::delta_image_speed, 0);
        Set(self, var::image_index, 2);
        Set(self, var::delta_alarm, QfSpeed() * 0.5, 6);
    } else if (Eq(sprite, game::sprite::s_swamp_boss_entrance_finale)) {
        frame.Line(3);
        Set(self, var::state, game::row::SwampBossIdleState);
        Show(self, game::sprite::s_swamp_boss_idle, 0.08);
        ShowShadow(self, other, game::sprite::s_swamp_boss_fight_shadow);
        // The first setting of alarm 0, which starts the attack loop; from then on AttackOver sets
        // it after each attack.
        Set(self, var::delta_alarm, Round(self, other, QfSpeed() * 0.3), 0);
    } else if (Eq(sprite, game::sprite::s_swamp_boss_tongue_attack_mouth_open)) {
        frame.Line(4);
        // MouthOpen waits for this flag, so neither spray nor tongue starts before the mouth has
        // fully opened. Frame 3 is then held with the speed at 0.
        Set(self, var::attack, 1);
        Set(self, var::delta_image_speed, 0);
        Set(self, var::image_index, 3);
        settings::PlayNewSound(self, other, r,
                               {.sound = Eq(Get(self, var::attack_type), 0) ? game::sound::snd_swamp_boss_alarms_end_3
                                                                            : game::sound::snd_swamp_boss_alarms_end_2,
                                .priority = 14,
                                .pitch = -1});
    } else if (Eq(sprite, game::sprite::s_swamp_boss_alarms_alarm3) ||
               Eq(sprite, game::sprite::s_swamp_boss_hit_flash)) {
        frame.Line(5);
        // Only a sound, drawn from three; no state or sprite changes, so these sprites can end
        // repeatedly during one attack.
        settings::PlayNewSound(
            self, other, r,
            {.sound =
                 BuiltinReal(self, other, builtin::choose, game::sound::snd_swamp_boss_alarms_end_1,
                             game::sound::snd_swamp_boss_alarms_end_2_2, game::sound::snd_swamp_boss_alarms_end_3_2),
             .priority = 14,
             .pitch = -1});
    } else if (Eq(sprite, game::sprite::s_swamp_boss_tongue_attack_mouth_close)) {
        frame.Line(6);
        AttackOver(self, other);
    } else if (Eq(sprite, game::sprite::s_swamp_boss_dying)) {
        frame.Line(7);
        Set(self, var::delta_image_speed, 0);
        Set(self, var::image_index, 2);
        // The dying pose is held on frame 2 for a tenth of QfSpeed(), then alarm 4 removes the
        // boss and makes the burst.
        Set(self, var::delta_alarm, QfSpeed() * 0.1, 4);
        SetGlobal(var::music_fade_out, 1);
    }
    return result;
}
