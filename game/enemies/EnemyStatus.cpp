// The enemy step's status phases (to be written).
#include "game/enemies/EnemyStepParts.h"

namespace enemies {

void HitOnAttackAndDamageAlarm(CInstance*, CInstance*, StepLocals&) {}
void FreezeAndThaw(CInstance*, CInstance*, StepLocals&) {}
void SlowDown(CInstance*, CInstance*, StepLocals&) {}
void Mud(CInstance*, CInstance*, StepLocals&) {}
void BlingyLifetime(CInstance*, CInstance*, StepLocals&) {}

}  // namespace enemies
