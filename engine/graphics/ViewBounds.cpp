// View bounds.
#include "engine/graphics/ViewBounds.h"

#include <cmath>

namespace {

ViewBounds g_bounds = {0, 0, 0, 0};

int32_t Truncate(double v) {
    if (!(v > -2147483648.0)) return INT32_MIN;  // NaN too
    if (!(v < 2147483647.0)) return INT32_MAX;
    return static_cast<int32_t>(v);
}

}  // namespace

void Graphics_SetViewBounds(float x, float y, float width, float height, float angle) {
    if (std::fabs(angle) < 0.001f) {
        g_bounds = {Truncate(x - 0.999), Truncate(y - 0.999), Truncate(double(x) + width + 0.999),
                    Truncate(double(y) + height + 0.999)};
        return;
    }
    const double radians = double(angle) * 0.017453292;
    const double c = std::fabs(std::cos(radians)), s = std::fabs(std::sin(radians));
    const double boxW = c * width + s * height, boxH = s * width + c * height;
    const double cx = double(x) + width / 2.0, cy = double(y) + height / 2.0;
    g_bounds = {Truncate(cx - boxW / 2), Truncate(cy - boxH / 2), Truncate(cx + boxW / 2), Truncate(cy + boxH / 2)};
}

void Graphics_SetViewBoundsRect(const ViewBounds& bounds) { g_bounds = bounds; }

const ViewBounds& Graphics_GetViewBounds() { return g_bounds; }
