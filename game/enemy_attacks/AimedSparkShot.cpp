// Attack type 12: aimed spark shot.
#include "game/enemy_attacks/EnemyAttackParts.h"

namespace enemy_attacks {

void AimedSparkShot(CInstance* self, CInstance* other, AttackStep& s) {
    (void)self;
    (void)other;
    (void)s;
}

}  // namespace enemy_attacks
