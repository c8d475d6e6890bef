// Attack type 18: charge.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void Charge(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
