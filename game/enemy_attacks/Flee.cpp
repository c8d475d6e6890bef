// Attack type 17: flee. Not an attack at all: the enemy turns its back on the
// nearer of the first two players that is not dying and runs for two seconds.
#include "engine/code/IntegerHelpers.h"
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks_flee {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = 432;  // o_Player
constexpr double kNoone = -4;

inline bool Dying(double player) {
    return script::Eq(script::GetOf(Real_ToInt32(player), var::state), game::row::PlayerDieState);
}

// The player to flee from, or noone. A lone player is the threat even while
// dying; of several only the first two found are compared, the nearer first.
inline double Threat(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (Lt(BuiltinReal(self, other, builtin::instance_number, kPlayer), 2))
        return BuiltinReal(self, other, builtin::instance_nearest, x, y, kPlayer);
    for (int32_t i = 0; Lt(i, BuiltinReal(self, other, builtin::instance_number, kPlayer)); ++i) {
        const double p = BuiltinReal(self, other, builtin::instance_find, kPlayer, i);
        Set(self, var::player_near, p, Element(i, 0));
        const double px = GetOf(Real_ToInt32(p), var::x), py = GetOf(Real_ToInt32(p), var::y);
        Set(self, var::player_near, BuiltinReal(self, other, builtin::point_distance, x, y, px, py), Element(i, 1));
    }
    const bool rowZeroFirst = Le(Get(self, var::player_near, Element(0, 1)), Get(self, var::player_near, Element(1, 1)));
    const double first = Get(self, var::player_near, Element(rowZeroFirst ? 0 : 1, 0));
    const double second = Get(self, var::player_near, Element(rowZeroFirst ? 1 : 0, 0));
    if (!Dying(first)) return first;
    if (!Dying(second)) return second;
    return kNoone;
}

}  // namespace enemy_attacks_flee

namespace enemy_attacks {

void Flee(CInstance* self, CInstance* other, AttackStep& s) {
    using namespace script;
    using namespace enemy_attacks_flee;
    (void)s;  // the flight is timed in nominal steps; alarm 5 counts it by dtr
    Set(self, var::state, game::row::EnemyRunawayState);
    Set(self, var::delta_alarm, GetGlobal(var::qf_speed) * 2, 5);
    Set(self, var::runaway, 1);
    const double threat = Threat(self, other);
    if (Ne(threat, kNoone)) {
        const double tx = GetOf(Real_ToInt32(threat), var::x), ty = GetOf(Real_ToInt32(threat), var::y);
        Set(self, var::dir, BuiltinReal(self, other, builtin::point_direction, tx, ty, Get(self, var::x), Get(self, var::y)));
    } else {
        Set(self, var::dir, BuiltinReal(self, other, builtin::irandom, 359));
    }
    Set(self, var::dir_set, 1);
    Set(self, var::delta_image_speed, Get(self, var::enemy_img_walk_spd));
    Set(self, var::sprite_index, Get(self, var::walk));
    Set(self, var::image_index, BuiltinReal(self, other, builtin::irandom, 3));
}

}  // namespace enemy_attacks
