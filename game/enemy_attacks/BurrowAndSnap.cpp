// Attack type 10: burrow and snap.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void BurrowAndSnap(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
