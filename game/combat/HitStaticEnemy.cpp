// Damage to a pop-up enemy: the life taken and the shadow artefact's heal as
// for any enemy, always damageable, hurt or dead by its own two states, the
// splats only when the hit asks for them, and the dead bug's toll.
#include "game/CombatCalls.h"
#include "game/combat/HitEnemyParts.h"

ScriptValue* tsl_Script_HitStaticEnemy(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args) {
    const combat::HitStaticEnemyParams params(argc, args);
    using namespace script;
    using namespace combat_hit;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double damage = params.damage(), splat = params.splat(), dir = params.direction();
    const double alarm = params.alarm_on();
    const double causer = Causer(self, other, params.attacker());
    CInstance* player = PlayerCauser(causer);
    With(self, other, int32_t(params.enemy()), [&] {
        frame.Line(2);
        const double lives = Get(self, var::enemy_lives);
        const double taken = Taken(self, player, lives, damage);
        Set(self, var::hitpoints, taken);
        frame.Line(3);
        const double heart = ShadowHeal(self, other, player);
        Set(self, var::enemy_lives, heart >= 0 ? lives + taken : lives - taken);
        if (Le(Get(self, var::enemy_lives), 0)) {
            frame.Line(4);
            Set(self, var::state, kStaticDieState);
            CreditKill(self, other, causer);
        } else {
            frame.Line(5);
            Set(self, var::hit_frame_first, 1);
            Set(self, var::state, kStaticHitState);
        }
        Set(self, var::knockoff_dir, dir);
        Set(self, var::splat_on, splat);
        Set(self, var::damage_alarm_on, alarm);
        frame.Line(10);
        if (Eq(Get(self, var::splat_on), 1)) Splats(self, other, false);
        frame.Line(11);
        if (Le(Get(self, var::enemy_lives), 0)) DeadBugToll(self, other, causer);
    });
    return result;
}
