// The attack's target as the types read it: -1 is the runtime's self, so
// its position is the enemy's own; any other id may have gone since the
// movement state chose it, and is then not read.
#pragma once

#include <cstdint>

#include "game/common/GameScript.h"

namespace attack_target {

// The target can be read: -1, or a live instance.
inline bool Live(CInstance* self, CInstance* other, double dest) {
    using namespace script;
    if (Eq(dest, -1)) return true;
    return !Lt(dest, 0) && Ne(dest, -4) && Truth(BuiltinReal(self, other, game::builtin::instance_exists, dest));
}

// Where the target stands (the enemy itself for -1).
inline double X(CInstance* self, double dest) {
    using namespace script;
    return Eq(dest, -1) ? Get(self, game::var::x) : GetOf(static_cast<int32_t>(dest), game::var::x);
}
inline double Y(CInstance* self, double dest) {
    using namespace script;
    return Eq(dest, -1) ? Get(self, game::var::y) : GetOf(static_cast<int32_t>(dest), game::var::y);
}

// A target gone before its position is read: the attack is dropped as the
// hit state drops it (a gun kind's gun hidden), and the enemy roams without
// a target. `beforeRoam` undoes what the kind's attack has running.
template <typename Extra>
inline void DropAttack(CInstance* self, Extra beforeRoam) {
    using namespace script;
    namespace var = game::var;
    Set(self, var::attack_now, 0);
    Set(self, var::attack_wait, 1);
    if (Eq(Get(self, var::have_gun), 1)) SetOf(static_cast<int32_t>(Get(self, var::enemy_gun)), var::visible, 0);
    beforeRoam();
    Set(self, var::state, game::row::EnemyRoamState);
    Set(self, var::enemy_dest, -1);
}
inline void DropAttack(CInstance* self) {
    DropAttack(self, [] {});
}

}  // namespace attack_target
