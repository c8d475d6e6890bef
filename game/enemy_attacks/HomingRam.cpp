// Attack type 3: homing ram.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void HomingRam(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
