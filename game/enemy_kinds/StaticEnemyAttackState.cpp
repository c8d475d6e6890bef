// The pop-up enemies' attacking state: the ground emerger's throw, the
// lightning caster's creeping strike and the spike caster's line; the burster
// and the spawner never attack from here.
#include "game/enemy_kinds/StaticEnemyStates.h"

ScriptValue* tsl_Script_EnemyStaticAttackState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const static_enemy_states::Step s{self, other, GetGlobal(game::var::dtr)};
    frame.Line(2);
    const double type = Get(self, game::var::enemy_type);
    if (Eq(type, 1))
        static_enemy_states::AttackThrow(s);
    else if (Eq(type, 2))
        static_enemy_states::AttackStrike(s);
    else if (Eq(type, 3))
        static_enemy_states::AttackSpikeLine(s);
    return result;
}
