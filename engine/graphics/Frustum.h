// The view frustum's six planes, built from a view x projection matrix, and
// the sphere test against them. Main thread only; the store has no lock.
#pragma once

#include <cstdint>

#include "engine/graphics/Matrix.h"

constexpr int32_t kFrustumPlaneCount = 6;

// Planes (a, b, c, d) in the order left, right, top, bottom, near, far. A
// point is on a plane's inner side when a*x + b*y + c*z + d >= 0; after a
// build that value is its distance from the plane. Until the first build
// every plane is (-99999, -99999, -99999, 0).
struct FrustumPlaneStore {
    float plane[kFrustumPlaneCount][4];
};
extern FrustumPlaneStore FrustumPlanes;

// Overwrites every plane from m (columns summed so that a comes from row 0
// ... d from row 3), each normalised by the length of its (a, b, c). A plane
// with a = b = c = 0 gets non-finite values, unreported.
void Frustum_BuildPlanes(const Matrix& m);
// False as soon as a*x + b*y + c*z + d + radius < 0 for some plane: a sphere
// touching a plane from outside (exactly 0) still counts as inside.
bool Frustum_TestSphere(float x, float y, float z, float radius);
