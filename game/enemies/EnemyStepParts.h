// The enemy step's phases: the step (EnemyStep.cpp) runs them in its fixed
// order, each phase living in the file named beside it.
#pragma once

#include "game/common/GameScript.h"

namespace enemies {

// What the step keeps for the length of one call: the frame-time factor,
// read once at its start, scales every timer and distance of every phase.
struct StepLocals {
    double dtr = 0;
};

// EnemyStatus.cpp: timers and status effects.
void HitOnAttackAndDamageAlarm(CInstance* self, CInstance* other, StepLocals& s);
void FreezeAndThaw(CInstance* self, CInstance* other, StepLocals& s);
void SlowDown(CInstance* self, CInstance* other, StepLocals& s);
void Mud(CInstance* self, CInstance* other, StepLocals& s);
void BlingyLifetime(CInstance* self, CInstance* other, StepLocals& s);

// EnemyPresentation.cpp: what is drawn with the enemy keeps up with it.
void BubbleAndItemFollow(CInstance* self, CInstance* other, StepLocals& s);
void WalkOrIdleAnimation(CInstance* self, CInstance* other, StepLocals& s);
void FacingAndHitbox(CInstance* self, CInstance* other, StepLocals& s);
void GunAndFlash(CInstance* self, CInstance* other, StepLocals& s);
void Footprints(CInstance* self, CInstance* other, StepLocals& s);
void ShadowFollows(CInstance* self, CInstance* other, StepLocals& s);

// EnemyCrowding.cpp: spreading out, and being knocked back.
void Crowding(CInstance* self, CInstance* other, StepLocals& s);
void Knockback(CInstance* self, CInstance* other, StepLocals& s);

// EnemyContact.cpp: touching players.
void InstantDeathTouch(CInstance* self, CInstance* other, StepLocals& s);
void TouchAttack(CInstance* self, CInstance* other, StepLocals& s);
void NeedleItem(CInstance* self, CInstance* other, StepLocals& s);
void CorpseBurst(CInstance* self, CInstance* other, StepLocals& s);

}  // namespace enemies
