// The fan of a gun that fires several bullets at once: each bullet of the
// volley turned to its own share of the gun's spread around the aim.
#pragma once

#include "game/common/GameScript.h"

namespace bullet_fan {

// The bullets spread evenly over the gun's spread around the aim, the gap and
// the half-width each rounded; a lone bullet keeps its aim and the fan's
// values as they were.
inline void Spread(CInstance* self, CInstance* other) {
    namespace var = game::var;
    using script::BuiltinReal;
    using script::Get;
    using script::Set;
    const double count = Get(self, var::bullet_count);
    if (!script::Gt(count, 1)) return;
    const double spread = Get(self, var::bullet_spread);
    Set(self, var::angle_gap, BuiltinReal(self, other, game::builtin::round, spread / (count - 1)));
    Set(self, var::angle_half, BuiltinReal(self, other, game::builtin::round, spread / 2));
    Set(self, var::half_dir, Get(self, var::bullet_dir) - Get(self, var::angle_half));
    Set(self, var::bullet_dir,
        Get(self, var::half_dir) + Get(self, var::angle_gap) * (Get(self, var::bullet_number) - 1));
}

}  // namespace bullet_fan
