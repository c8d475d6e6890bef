// The visible area of the view being drawn, in room units, which drawers
// that cover the view (tiled backgrounds) read. Main thread only.
#pragma once

#include <cstdint>

struct ViewBounds {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The view rectangle (x, y, width, height) turned by angle degrees about its
// centre: below 0.001 degrees the rectangle widened by 0.999 on every side,
// else the axis-aligned box of the turned rectangle; each value truncated.
void Graphics_SetViewBounds(float x, float y, float width, float height, float angle);
void Graphics_SetViewBoundsRect(const ViewBounds& bounds);
const ViewBounds& Graphics_GetViewBounds();
