// The pop-up enemy step's sections: the step (StaticEnemyStep.cpp) runs them
// in its fixed order, each living in the file named beside it.
#pragma once

#include "game/common/GameScript.h"

namespace static_enemies {

// What the step keeps for the length of one call: the frame-time factor,
// read once at its start, scales every timer of every section.
struct StepLocals {
    double dtr = 0;
};

// StaticEnemyIce.cpp: the ice block follows a frozen enemy; the thaw breaks it.
void IceAndThaw(CInstance* self, CInstance* other, const StepLocals& s);

// StaticEnemyContact.cpp: touching players.
void DeadlyTouch(CInstance* self, CInstance* other);
void TouchDamage(CInstance* self, CInstance* other);
void Needles(CInstance* self, CInstance* other);

}  // namespace static_enemies
