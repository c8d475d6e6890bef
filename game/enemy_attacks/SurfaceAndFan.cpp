// Attack type 4: surface and fan.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void SurfaceAndFan(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
