// Attack type 14: volley.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void Volley(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
