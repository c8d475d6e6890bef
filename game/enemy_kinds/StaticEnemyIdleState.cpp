// The pop-up enemies' resting state: nothing until the level lets its
// enemies loose, then each type watches for players in its own way.
#include <iterator>

#include "game/enemy_kinds/StaticEnemyStates.h"

namespace static_enemy_idle_state {

using Type = void (*)(const static_enemy_states::Step&);
constexpr Type kTypes[] = {
    static_enemy_states::IdleBurster, static_enemy_states::IdleEmerger, static_enemy_states::IdleCaster,
    static_enemy_states::IdleSpiker,  static_enemy_states::IdleSpawner,
};

}  // namespace static_enemy_idle_state

ScriptValue* tsl_Script_EnemyStaticIdleState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace static_enemy_idle_state;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Requests and permits wait, unserved, for the release.
    if (Eq(GetGlobal(game::var::free_enemies), 0)) return result;
    frame.Line(2);
    const static_enemy_states::Step s{self, other, GetGlobal(game::var::dtr)};
    const double type = Get(self, game::var::enemy_type);
    for (int t = 0; t < int(std::size(kTypes)); ++t)
        if (Eq(type, t)) {
            kTypes[t](s);
            break;
        }
    return result;
}
