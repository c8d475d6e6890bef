// Which instances of a target meet a shape in the current room: the cores of
// collision_*, instance_place, instance_position, place_*, position_*,
// instance_nearest, instance_furthest and instance_number. Queries on an
// object or on all instances use the spatial index when it is on; queries on
// one instance id, and the point, ellipse and position queries, walk the
// candidates.
//
// Targets: kQueryTargetAll, 0..99999 an object with its descendants, 100000
// and above an instance id (self and other are resolved by the built-ins).
// Only live instances (neither destroyed nor deactivated) count. Given a
// list, a query appends every hit to it (in the order found) and returns
// null; without one the first hit ends the query and is returned.
#pragma once

#include <cstdint>

#include "engine/object/Instance.h"

inline constexpr int32_t kQueryTargetAll = -3;

inline constexpr int32_t kQueryUseTree = 1;
inline constexpr int32_t kQueryWalk = 2;
inline constexpr int32_t kQueryNothing = -1;

// Decides how a query on the target runs, indexing what the tree still lacks
// for it. definition receives the target object's definition (null for the
// other targets).
int32_t SpatialIndex_PrepareQuery(int32_t target, ObjectDef** definition);

CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notMe, CInstanceArray* list);
CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                 bool precise, bool notMe, CInstanceArray* list);
CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int32_t target, bool precise, bool notMe,
                                  CInstanceArray* list);
// The ellipse inscribed in the rectangle (x1, y1)-(x2, y2).
CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notMe, CInstanceArray* list);

// Self placed at (x, y) for the test; its position and box are as before afterwards.
CInstance* Command_InstancePlace(CInstance* self, float x, float y, int32_t target, CInstanceArray* list);
// The instances whose shape contains the point (precise).
CInstance* Command_InstancePosition(float x, float y, int32_t target, CInstanceArray* list);
bool Command_PlaceMeeting(CInstance* self, float x, float y, int32_t target);
bool Command_PositionOccupied(float x, float y, int32_t target);
// No instance of the target meets self placed at (x, y).
bool Command_PlaceEmpty(CInstance* self, float x, float y, int32_t target);
// No solid instance meets self placed at (x, y).
bool Command_PlaceFree(CInstance* self, float x, float y);

// By squared distance from (x, y) to the instances' positions; ties go to the
// earlier instance of the list. Targets all and object only.
CInstance* Command_InstanceNearest(float x, float y, int32_t target);
CInstance* Command_InstanceFurthest(float x, float y, int32_t target);
// Live instances of the target (an object's count includes its descendants
// and the instances changed into it or reactivated during this step).
int32_t Command_InstanceNumber(int32_t target);
