// Attack type 1: gun volley.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void GunVolley(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
