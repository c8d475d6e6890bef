// Attack type 13: steered tongue.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void SteeredTongue(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
