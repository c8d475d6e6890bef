// Attack type 9: roll and shoot.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void RollAndShoot(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
