// Attack type 0: armoured charge.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void ArmouredCharge(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
