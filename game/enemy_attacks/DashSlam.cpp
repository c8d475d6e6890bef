// Attack type 15: dash slam.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void DashSlam(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
