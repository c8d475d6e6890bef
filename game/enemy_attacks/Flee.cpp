// Attack type 17: flee.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void Flee(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
