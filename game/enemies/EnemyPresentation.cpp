// The enemy step's presentation phases (to be written).
#include "game/enemies/EnemyStepParts.h"

namespace enemies {

void BubbleAndItemFollow(CInstance*, CInstance*, StepLocals&) {}
void WalkOrIdleAnimation(CInstance*, CInstance*, StepLocals&) {}
void FacingAndHitbox(CInstance*, CInstance*, StepLocals&) {}
void GunAndFlash(CInstance*, CInstance*, StepLocals&) {}
void Footprints(CInstance*, CInstance*, StepLocals&) {}
void ShadowFollows(CInstance*, CInstance*, StepLocals&) {}

}  // namespace enemies
