// View bounds.
#include "engine/graphics/ViewBounds.h"

#include <cmath>

#include "engine/code/CrMath.h"
#include "engine/graphics/Transform.h"

namespace {

ViewBounds g_bounds = {0, 0, 0, 0};
ViewBounds g_culling = {0, 0, 0, 0};
bool g_stale = true;

int32_t Truncate(double v) {
    if (!(v > -2147483648.0)) return INT32_MIN;  // NaN too
    if (!(v < 2147483647.0)) return INT32_MAX;
    return static_cast<int32_t>(v);
}

}  // namespace

void Graphics_SetViewBounds(float x, float y, float width, float height, float angle) {
    g_stale = true;
    if (std::fabs(angle) < 0.001f) {
        g_bounds = {Truncate(x - 0.999), Truncate(y - 0.999), Truncate(double(x) + width + 0.999),
                    Truncate(double(y) + height + 0.999)};
        return;
    }
    const double radians = double(angle) * 0.017453292;
    const double c = std::fabs(CrMath_Cos(radians)), s = std::fabs(CrMath_Sin(radians));
    const double boxW = c * width + s * height, boxH = s * width + c * height;
    const double cx = double(x) + width / 2.0, cy = double(y) + height / 2.0;
    g_bounds = {Truncate(cx - boxW / 2), Truncate(cy - boxH / 2), Truncate(cx + boxW / 2), Truncate(cy + boxH / 2)};
}

void Graphics_SetViewBoundsRect(const ViewBounds& bounds) {
    g_bounds = bounds;
    g_stale = true;
}

const ViewBounds& Graphics_GetViewBounds() { return g_bounds; }

void Graphics_InvalidateViewBounds() { g_stale = true; }

bool Graphics_ViewBoundsStale() { return g_stale; }

const ViewBounds& Graphics_UpdateViewBounds() {
    if (!g_stale) return g_culling;
    g_stale = false;
    Matrix inverse;
    GR_3D_GetMatrix(kMatrix_World, inverse);
    if (!Matrix_Invert(inverse)) {
        // Everything drawn collapses onto a point or a line: nothing can be
        // told off view, so nothing is culled.
        g_culling = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
        return g_culling;
    }
    const float xs[2] = {float(g_bounds.left), float(g_bounds.right)};
    const float ys[2] = {float(g_bounds.top), float(g_bounds.bottom)};
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int32_t i = 0; i < 4; ++i) {
        const float in[4] = {xs[i & 1], ys[i >> 1], 0.0f, 1.0f};
        float out[4];
        Matrix_TransformPoint(inverse, in, out);
        if (i == 0 || out[0] < minX) minX = out[0];
        if (i == 0 || out[0] > maxX) maxX = out[0];
        if (i == 0 || out[1] < minY) minY = out[1];
        if (i == 0 || out[1] > maxY) maxY = out[1];
    }
    g_culling = {Truncate(minX), Truncate(minY), Truncate(maxX), Truncate(maxY)};
    return g_culling;
}
