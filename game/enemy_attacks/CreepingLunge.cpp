// Attack type 8: creeping lunge.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void CreepingLunge(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
