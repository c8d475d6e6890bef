// Attack type 7: arc jump.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void ArcJump(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
