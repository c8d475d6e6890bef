// The frustum plane store.
#include "engine/graphics/Frustum.h"

#include <cmath>

// Turns a view-projection matrix into six shared planes and tests spheres against them. A build
// overwrites the store and later tests read it, so build again whenever the matrix changes.
FrustumPlaneStore FrustumPlanes = {{
    {-99999.0f, -99999.0f, -99999.0f, 0.0f},
    {-99999.0f, -99999.0f, -99999.0f, 0.0f},
    {-99999.0f, -99999.0f, -99999.0f, 0.0f},
    {-99999.0f, -99999.0f, -99999.0f, 0.0f},
    {-99999.0f, -99999.0f, -99999.0f, 0.0f},
    {-99999.0f, -99999.0f, -99999.0f, 0.0f},
}};

namespace {

// Column j of m, rows 0..3.
void Column(const Matrix& m, int32_t j, float out[4]) {
    for (int32_t r = 0; r < 4; ++r) out[r] = m.m[4 * r + j];
}

}  // namespace

void Frustum_BuildPlanes(const Matrix& m) {
    float c0[4], c1[4], c2[4], c3[4];
    Column(m, 0, c0);
    Column(m, 1, c1);
    Column(m, 2, c2);
    Column(m, 3, c3);
    float (&p)[kFrustumPlaneCount][4] = FrustumPlanes.plane;
    // A row vector times m gives each clip coordinate as a dot product with one column, so each
    // clip inequality becomes a sum or difference of columns.
    for (int32_t k = 0; k < 4; ++k) {
        p[0][k] = c3[k] + c0[k];  // x >= -w
        p[1][k] = c3[k] - c0[k];  // x <= w
        p[2][k] = c3[k] - c1[k];  // y <= w
        p[3][k] = c3[k] + c1[k];  // y >= -w
        p[4][k] = c2[k];          // z >= 0
        p[5][k] = c3[k] - c2[k];  // z <= w
    }
    for (float(&plane)[4] : p) {
        const float s = plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2];
        const float length = static_cast<float>(std::sqrt(static_cast<double>(s)));
        const float r = 1.0f / length;
        // d is scaled too, keeping the plane in place: (0, 0, 2, 4) becomes (0, 0, 1, 2).
        for (float& v : plane) v *= r;
    }
}

// The test is conservative: a sphere outside near a corner can still pass.
bool Frustum_TestSphere(float x, float y, float z, float radius) {
    for (const float(&plane)[4] : FrustumPlanes.plane)
        if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] + radius < 0.0f) return false;
    return true;
}
