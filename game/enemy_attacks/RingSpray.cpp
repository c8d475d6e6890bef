// Attack type 6: ring spray.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void RingSpray(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
