// A kill counts for the player slot whose player caused it; anything else
// (an enemy, a trap, a player no longer in a slot) counts nothing.
#include "game/CombatCalls.h"
#include "game/common/GameScript.h"

namespace combat_kill_counter {

constexpr int32_t kController = game::object::o_MainController;

}  // namespace combat_kill_counter

ScriptValue* tsl_Script_AddToKillCounter(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                         ScriptValue** args) {
    const combat::AddToKillCounterParams params(argc, args);
    using namespace script;
    namespace var = game::var;
    (void)self;
    (void)other;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double causer = params.attacker(-1);
    const VariableRefEntry* slots[] = {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id};
    for (int32_t i = 0; i < 4; ++i) {
        frame.Line(i + 1);
        if (!Eq(causer, GetOf(combat_kill_counter::kController, *slots[i]))) continue;
        SetGlobal(var::killed_enemies_counter, GetGlobal(var::killed_enemies_counter, i) + 1, i);
        break;
    }
    return result;
}
