// Attack type 2: bullet fan.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void BulletFan(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
