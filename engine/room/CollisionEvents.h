// The frame's collision-event pass: every pair of overlapping instances in
// which at least one object has a collision event with the other's object
// gets one event on each side, once per frame; solid pairs are pushed back to
// where they were. With the spatial index on, the pairs come from tree
// searches by the instances on the collision-check list; without it, from
// the object pair table of EventObjectLists.h.
#pragma once

#include <cstdint>

#include "engine/object/Instance.h"
#include "engine/object/InstanceBounds.h"

struct CollisionInstancePair {
    CInstance* a;  // the instance that searched
    CInstance* b;  // the instance it found
};

// Once per frame, after motion.
void Collision_HandleEvents();

// The tree-search callback: appends (searching, found) unless found is the
// searching instance, has already searched this pass, or neither object has a
// collision event with the other. Always goes on searching.
bool Collision_PairCallback(CInstance* found, void* searching);
// Appends a pair to the frame's pair list (capacity doubles, at least 64).
void Collision_AddPair(CInstance* a, CInstance* b);
// The precise test; on a hit, the solid push-back, both Collision events and
// the solid re-check after the move by speed.
void Collision_ProcessPair(CInstance* a, CInstance* b);

// The pair list of the last pass (valid until the next pass).
int32_t Collision_PairCount();
const CollisionInstancePair* Collision_Pairs();
void Collision_FreePairList();

// Diagnostics: the pass stamp (raised once per pass with the index on), the
// tree hits of the last pass and the pairs that collided.
inline int32_t Collision_PassStamp = 0;
inline int32_t Collision_HitCounter = 0;
inline int32_t Collision_PairCounter = 0;

// Profiler marker (group 6, section 0) around the pass; null hooks: none.
inline constexpr int32_t kProfilerSectionCollisionPass = 0;
void CollisionPass_SetProfilerHooks(CollisionProfilerPush push, CollisionProfilerPop pop);
