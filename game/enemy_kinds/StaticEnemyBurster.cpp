// The burster at rest: now and then it looks for the nearest player, living
// or not, and bursts when one is close; the die state does the bursting.
#include "game/enemy_kinds/StaticEnemyStates.h"

namespace static_enemy_burster {

constexpr double kLookBase = 0.98;  // about one look in fifty steps
constexpr double kBurstReach = 50;

}  // namespace static_enemy_burster

namespace static_enemy_states {

void IdleBurster(const Step& s) {
    using namespace script;
    using namespace static_enemy_burster;
    namespace var = game::var;
    CInstance* self = s.self;
    if (!Chance(s, kLookBase)) return;
    const double nearest = Call(s, game::builtin::instance_nearest, Get(self, var::x), Get(self, var::y), kPlayer);
    // With no player in the room there is nobody to burst at.
    if (!Exists(s, nearest)) return;
    const double state = Get(self, var::state);
    if (Lt(DistanceTo(s, nearest), kBurstReach) && Gt(Get(self, var::enemy_lives), 0) &&
        !Eq(state, game::row::EnemyStaticHitState) && !Eq(state, game::row::EnemyStaticDieState)) {
        Set(self, var::enemy_lives, 0);
        Set(self, var::state, game::row::EnemyStaticDieState);
    }
}

}  // namespace static_enemy_states
