// Attack type 11: straight dash.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void StraightDash(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
