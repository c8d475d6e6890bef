// Instance bounding boxes and the geometry behind the collision tests: the
// rounding rule of the options, oriented (rotated) boxes tested by separating
// axes, and the integer ellipse test. The CInstance members that use them
// (ComputeBoundingBox, the Collide* tests and the Box* forms) are declared
// with the instance record.
#pragma once

#include <cstdint>

#include "engine/object/Instance.h"

// ---------------------------------------------------------------------------
// Rounding of box edges and of the positions handed to per-pixel tests: to
// nearest (ties to even) unless FastCollision is on without its compatibility
// switch, in which case box edges truncate and positions pass exactly.

bool Collision_RoundsToNearest();
// Nearest integer, ties to even; NaN and values out of int32 range give INT32_MIN.
int32_t Collision_RoundNearest(float v);
// Toward zero; NaN and values out of int32 range give INT32_MIN.
int32_t Collision_Truncate(float v);
// The box-edge rounding rule R.
int32_t Collision_RoundEdge(float v);

// ---------------------------------------------------------------------------
// Oriented boxes

struct OrientedBoxCorner {
    double x;
    double y;
};

// Four corners in order around the box.
struct OrientedBox {
    OrientedBoxCorner corner[4];
};

// A unit normal of a box edge. A zero-length edge gives (0, 0), on which
// every projection is 0, so a collapsed box meets nothing.
struct OrientedBoxAxis {
    double x;
    double y;
};

struct OrientedBoxAxes {
    OrientedBoxAxis axis[2];  // normals of the edges corner 0->1 and corner 1->2
};

// The collision sprite's box under the instance's scales, angle and position,
// shifted half a pixel to the pixel corners. All zero without a collision sprite.
OrientedBox OrientedBox_FromInstance(const CInstance* instance);
// The box of an axis-aligned rectangle with corners (x1, y1), (x2, y1), (x2, y2), (x1, y2).
OrientedBox OrientedBox_FromRect(double x1, double y1, double x2, double y2);
OrientedBoxAxes OrientedBox_Axes(const OrientedBox& box);
// Touching boxes (sharing only an edge or a corner) do not overlap.
bool OrientedBox_Overlap(const OrientedBox& a, const OrientedBox& b);
// Strictly inside: a point on an edge is outside.
bool OrientedBox_ContainsPoint(const OrientedBox& box, double x, double y);
bool OrientedBox_CrossesLine(const OrientedBox& box, double x1, double y1, double x2, double y2);
// The ellipse of centre (cx, cy) and radii (rx, ry), tested on the box's own
// axes after scaling x so that the ellipse becomes a circle. An ellipse with
// a zero radius is tested as the line segment it has collapsed to.
bool OrientedBox_MeetsEllipse(OrientedBox box, double cx, double cy, double rx, double ry);

// The ellipse inscribed in the integer rectangle r (edges in any order)
// contains (x, y). Centre and half sizes use integer halving toward zero; a
// half size of 0 (a rectangle one or two pixels across) counts the points
// between the rectangle's edges on that axis as on the centre line.
bool Ellipse_ContainsPoint(const InstanceBBox& r, int32_t x, int32_t y);

// ---------------------------------------------------------------------------
// Profiler markers around the instance-pair test, the box computation and the
// per-pixel pair test (group 6, sections 1, 2 and 3). Null hooks: no markers.

inline constexpr int32_t kProfilerGroupEngine = 6;
inline constexpr int32_t kProfilerSectionCollisionInstance = 1;
inline constexpr int32_t kProfilerSectionBoundingBox = 2;
inline constexpr int32_t kProfilerSectionPreciseCollision = 3;

using CollisionProfilerPush = void (*)(int32_t group, int32_t id);
using CollisionProfilerPop = void (*)();
void Collision_SetProfilerHooks(CollisionProfilerPush push, CollisionProfilerPop pop);
