// The enemy step's contact phases (to be written).
#include "game/enemies/EnemyStepParts.h"

namespace enemies {

void InstantDeathTouch(CInstance*, CInstance*, StepLocals&) {}
void TouchAttack(CInstance*, CInstance*, StepLocals&) {}
void NeedleItem(CInstance*, CInstance*, StepLocals&) {}
void CorpseBurst(CInstance*, CInstance*, StepLocals&) {}

}  // namespace enemies
