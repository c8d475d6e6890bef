// Attack type 16: laser.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void Laser(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
