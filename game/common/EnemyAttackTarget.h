// The attack's target as the types read it: -1 is the runtime's self, so
// its position is the enemy's own; any other id may have gone since the
// movement state chose it, and is then not read.
#pragma once

#include <cstdint>

#include "game/common/GameScript.h"

namespace attack_target {

// An id that names a live instance (the runtime's negative keywords never do).
inline bool Exists(CInstance* self, CInstance* other, double id) {
    using namespace script;
    return Ge(id, 0) && Truth(BuiltinReal(self, other, game::builtin::instance_exists, id));
}

// The target can be read: -1, or a live instance.
inline bool Live(CInstance* self, CInstance* other, double dest) {
    return script::Eq(dest, -1) || Exists(self, other, dest);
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

// The heading from the enemy to the target.
inline double Heading(CInstance* self, CInstance* other, double dest) {
    using namespace script;
    namespace var = game::var;
    return BuiltinReal(self, other, game::builtin::point_direction, Get(self, var::x), Get(self, var::y), X(self, dest),
                       Y(self, dest));
}

// The enemy's current target cannot be read any more.
inline bool Gone(CInstance* self, CInstance* other) {
    return !Live(self, other, script::Get(self, game::var::enemy_dest));
}

// Shows an animation from its first frame.
inline void Animate(CInstance* self, double sprite, double speed) {
    using namespace script;
    namespace var = game::var;
    Set(self, var::sprite_index, sprite);
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, speed);
}

// A target gone before its position is read: the attack is dropped as the
// hit state drops it, and the enemy roams without a target. No hit's end
// follows to show a gun kind's gun again, so it is left shown here.
// `beforeRoam` undoes what the kind's attack has running.
template <typename Extra>
inline void DropAttack(CInstance* self, Extra beforeRoam) {
    using namespace script;
    namespace var = game::var;
    Set(self, var::attack_now, 0);
    Set(self, var::attack_wait, 1);
    if (Eq(Get(self, var::have_gun), 1)) SetOf(static_cast<int32_t>(Get(self, var::enemy_gun)), var::visible, 1);
    beforeRoam();
    Set(self, var::state, game::row::EnemyRoamState);
    Set(self, var::enemy_dest, -1);
}
inline void DropAttack(CInstance* self) {
    DropAttack(self, [] {});
}

// The same when the target has gone; whether it had.
template <typename Extra>
inline bool DropIfGone(CInstance* self, CInstance* other, Extra beforeRoam) {
    if (!Gone(self, other)) return false;
    DropAttack(self, beforeRoam);
    return true;
}
inline bool DropIfGone(CInstance* self, CInstance* other) {
    return DropIfGone(self, other, [] {});
}

}  // namespace attack_target
