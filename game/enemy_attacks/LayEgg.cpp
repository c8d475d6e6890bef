// Attack type 5: lay egg.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void LayEgg(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
