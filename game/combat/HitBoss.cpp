// Damage to a boss: the life taken, the rift's final boss falling once
// before it can die, and the kill; the boss's own code reacts to the rest.
#include "game/CombatCalls.h"
#include "game/combat/HitEnemyParts.h"

// Takes damage off a boss, capped at the life it has left, and records the amount in hitpoints. In
// world 5 a hit that would kill starts the fall instead, and once boss_fall is set the next hit
// kills whatever its damage. A survivor gets hit_on_attack; a dead boss gets boss_died and its
// causer the kill credit.
ScriptValue* tsl_Script_HitBoss(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                ScriptValue** args) {
    const combat::HitBossParams params(argc, args);
    using namespace script;
    using namespace combat_hit;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double damage = params.damage();
    const double causer = Causer(self, other, params.attacker());
    const double world = GetGlobal(var::world_number);
    With(self, other, int32_t(params.boss()), [&] {
        frame.Line(1);
        const double lives = Get(self, var::boss_lives);
        const double taken = Lt(lives - damage, 0) ? lives : damage;
        Set(self, var::hitpoints, taken);
        Set(self, var::boss_lives, lives - taken);
        frame.Line(2);
        if (Eq(world, 5)) {
            if (Ne(Get(self, var::boss_fall), 0)) {
                Set(self, var::boss_lives, 0);
            } else if (Le(Get(self, var::boss_lives), 0)) {
                // With 3 lives and 5 damage, 3 are taken and 0 are left; 0.01 lifts that above 0,
                // so the test below does not kill yet.
                Set(self, var::boss_lives, 0.01);
                Set(self, var::boss_fall, 1);
                Set(self, var::boss_fall_hit, 1);
                Set(self, var::can_take_damage, 0);
            }
        }
        frame.Line(3);
        if (Le(Get(self, var::boss_lives), 0)) {
            Set(self, var::boss_died, 1);
            CreditKill(self, other, causer);
        } else {
            Set(self, var::hit_on_attack, 1);
        }
    });
    return result;
}
