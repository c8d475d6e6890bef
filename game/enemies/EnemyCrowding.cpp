// The enemy step's crowding phases (to be written).
#include "game/enemies/EnemyStepParts.h"

namespace enemies {

void Crowding(CInstance*, CInstance*, StepLocals&) {}
void Knockback(CInstance*, CInstance*, StepLocals&) {}

}  // namespace enemies
