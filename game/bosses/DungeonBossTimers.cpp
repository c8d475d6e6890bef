// The dungeon boss's timers and its animation end, which string its intro,
// its spit and suck cycle, its rests between attacks, the end of its hit
// flash and the wait from its death to its defeat together.
#include "game/bosses/DungeonBossCommon.h"

namespace dungeon_boss {
namespace {

// Seconds of sucking by the fight's strength.
double SuckSeconds(double level) {
    // Higher levels suck for a shorter time, so the next attack follows sooner.
    if (script::Eq(level, 1)) return 2.2;
    if (script::Eq(level, 2)) return 1.5;
    return 3;
}

// Each finished sprite picks the next one and arms the alarm that moves the cycle on. One attack
// runs: come out, spit, suck, spit, suck, go down. Alarm 1 drives the spitting and sucking, alarm
// 2 the way down and alarm 4 the next attack.
void AttackEnd(CInstance* self, CInstance* other, double sprite) {
    using namespace script;
    if (Eq(sprite, kOutSprite)) {
        Anim(self, kIdleSprite, 0.1);
        // Cycle 2 is the value on which alarm 1 chooses to spit.
        Set(self, var::attack_cycle, 2);
        Set(self, var::delta_alarm, Seconds(RestSeconds(self, 1, 0.5, 0.1)), 1);
    } else if (Eq(sprite, kSpitSprite)) {
        Anim(self, kIdleSprite, 0.1);
        Set(self, var::delta_alarm, Seconds(RestSeconds(self, 0.5, 0.3, 0.1)), 1);
    } else if (Eq(sprite, kSuckStartSprite)) {
        Anim(self, kSuckSprite, 0.15);
        // A round is counted when its sucking begins, so the count is already right when alarm 1
        // and the end of the sucking compare it with 2.
        Set(self, var::spit_times, Get(self, var::spit_times) + 1);
        Set(self, var::delta_alarm, Seconds(SuckSeconds(Get(self, var::boss_level))), 1);
        Set(self, var::suck_sound_fade_in, 1);
    } else if (Eq(sprite, kSuckEndSprite)) {
        Anim(self, kIdleSprite, 0.1);
        // After the first suck spit_times is 1 and another round starts in 0.1 seconds; after the
        // second it is 2 and the boss goes down. A level that is ending cuts this short after
        // whichever suck is running.
        if (Lt(Get(self, var::spit_times), 2) && !Eq(GetGlobal(var::levelend), 1)) {
            Set(self, var::can_spit, 0);
            // can_suck has to go back to 0, or alarm 1 would take the coming suck for one already
            // under way and play its end.
            Set(self, var::can_suck, 0);
            Set(self, var::attack_cycle, 2);
            Set(self, var::delta_alarm, Seconds(0.1), 1);
        } else {
            Set(self, var::delta_alarm, Seconds(1), 2);
            // The lumps on the floor burst at their next wall.
            if (effect_common::Exists(self, other, kProjectile)) SetOf(kProjectile, var::can_explode, 1);
        }
    } else if (Eq(sprite, kDownSprite)) {
        // Underground the boss rests on the first frame of coming out.
        Anim(self, kOutSprite, 0);
        // Alarm 4 brings the boss back to the attack state. The zeroes below make that attack
        // start from its first round.
        Set(self, var::delta_alarm, Seconds(RestSeconds(self, 1, 0.5, 0.1)), 4);
        Set(self, var::state, kIdleState);
        for (const VariableRefEntry* v :
             {&var::attack_type_selected, &var::attack_cycle, &var::can_spit, &var::can_suck, &var::spit_times})
            Set(self, *v, 0);
    }
}

}  // namespace
}  // namespace dungeon_boss

ScriptValue* tsl_Script_DungeonBossAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    if (Eq(Get(self, var::play_rumble), 0)) {
        Set(self, var::play_rumble, 1);
        Set(self, var::delta_alarm, Seconds(1.3), 0);
        NewSound(self, other, kRumble, 11);
        return result;
    }
    frame.Line(2);
    if (Eq(Get(self, var::before_appear), 0)) {
        Set(self, var::before_appear, 1);
        Set(self, var::delta_alarm, Seconds(0.7), 0);
        return result;
    }
    frame.Line(3);
    Set(self, var::before_appear, 0);
    Set(self, var::can_appear, 1);
    return result;
}

// One alarm serves three moments, told apart by the flags: cycle 2 spits, can_suck at 0 starts the
// sucking, and can_suck at 1 ends it. The order of the tests matters, since can_suck is also 0
// while the boss is still spitting.
ScriptValue* tsl_Script_DungeonBossAlarm1(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    if (Eq(Get(self, var::attack_cycle), 2)) {
        Anim(self, kSpitSprite, 0.2);
        Set(self, var::can_spit, 1);
        return result;
    }
    frame.Line(2);
    if (Eq(Get(self, var::can_suck), 0)) {
        Set(self, var::can_suck, 1);
        Anim(self, kSuckStartSprite, 0.15);
        return result;
    }
    frame.Line(3);
    Anim(self, kSuckEndSprite, 0.15);
    // After the second suck the cycle moves past the values that spit, so a late alarm 5 takes its
    // resetting branch.
    if (Ge(Get(self, var::spit_times), 2)) Set(self, var::attack_cycle, 4);
    Set(self, var::suck_sound_fade_in, 0);
    Set(self, var::suck_sound_fade_out, 1);
    return result;
}

ScriptValue* tsl_Script_DungeonBossAlarm2(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    Anim(self, kDownSprite, 0.15);
    NewSound(self, other, kDownSound, 13);
    return result;
}

// hit_on_attack is cleared with start_hit so that the hit that has just flashed is not taken for a
// new one.
ScriptValue* tsl_Script_DungeonBossAlarm3(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    Set(self, game::var::start_hit, 0);
    Set(self, game::var::hit_on_attack, 0);
    return result;
}

ScriptValue* tsl_Script_DungeonBossAlarm4(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    // When the level is ending the boss stays idle and no new attack begins.
    if (Eq(GetGlobal(var::levelend), 0)) Set(self, var::state, kAttackState);
    return result;
}

ScriptValue* tsl_Script_DungeonBossAlarm5(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    // Below 3 the attack is still in its spitting part and is put back to cycle 2, for alarm 1 to
    // spit. From 3 up the attack is dropped: the boss idles, and alarm 4 starts a fresh one after
    // a second.
    if (Lt(Get(self, var::attack_cycle), 3)) {
        Set(self, var::attack_cycle, 2);
        return result;
    }
    frame.Line(2);
    Set(self, var::delta_alarm, Seconds(1), 4);
    Set(self, var::state, kIdleState);
    Set(self, var::attack_type_selected, 0);
    Set(self, var::attack_cycle, 0);
    return result;
}

// Sprites are followed up by state: the attack chain runs in the attack state alone, and in the
// idle state just the death sprite has a follow-up.
ScriptValue* tsl_Script_DungeonBossEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace dungeon_boss;
    result->SetReal(0);
    Frame frame(__func__);
    frame.Line(1);
    const double state = Get(self, var::state), sprite = Get(self, var::sprite_index);
    if (Eq(state, kAttackState)) {
        AttackEnd(self, other, sprite);
    } else if (Eq(state, kIdleState) && Eq(sprite, kDeathSprite)) {
        frame.Line(2);
        // The body stays on its last burst frame until the defeat.
        Set(self, var::image_index, 3);
        // With the speed at 0 the animation cannot end again, so alarm 6 is armed once and not
        // pushed back each time round.
        Set(self, var::delta_image_speed, 0);
        Set(self, var::delta_alarm, Seconds(0.35), 6);
    }
    return result;
}
