// The roam state in sections: the spine (EnemyRoamState.cpp) runs the player
// check, the roaming choice and the walk or stand in that order, each in a
// file of its own, so one section of the state is found by name.
#pragma once

#include "game/common/GameScript.h"

namespace enemies {

// What one run of the roam state shares between its sections.
struct RoamLocals {
    explicit RoamLocals(script::Frame& f) : frame(f) {}
    script::Frame& frame;  // the state's own record: sections mark their statements on it
    double dtr = 0;        // global dtr, taken once at the start of the run
};

// EnemyRoamPlayerCheck.cpp: whether to leave roaming for a player (statements 11-14).
void RoamPlayerCheck(CInstance* self, CInstance* other, RoamLocals& s);

// EnemyRoamWandering.cpp: the roaming choice with its mumble (statements
// 21-24), then one walking step or the stack's regrowth (31-36).
void RoamChoice(CInstance* self, CInstance* other, RoamLocals& s);
void RoamWalkOrStand(CInstance* self, CInstance* other, RoamLocals& s);

}  // namespace enemies
