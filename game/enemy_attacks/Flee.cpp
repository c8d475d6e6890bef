// Attack type 17: flee. Not an attack at all: the enemy turns its back on the
// nearer of the first two players that is not dying and runs for two seconds.
#include "game/common/EnemyFleeFrom.h"
#include "game/common/EngineParts.h"
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks_flee {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kNoone = -4;



}  // namespace enemy_attacks_flee

namespace enemy_attacks {

void Flee(CInstance* self, CInstance* other, AttackStep& s) {
    using namespace script;
    using namespace enemy_attacks_flee;
    (void)s;  // the flight is timed in nominal steps; alarm 5 counts it by dtr
    Set(self, var::state, game::row::EnemyRunawayState);
    Set(self, var::delta_alarm, GetGlobal(var::qf_speed) * 2, 5);
    Set(self, var::runaway, 1);
    const double threat = enemies::FleeFrom(self, other);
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
