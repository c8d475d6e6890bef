// The visible area of the view being drawn, in room units, which drawers
// that cover the view (tiled backgrounds) read, and the culling box sprite
// draws test against: the same area seen through the inverse of the world
// matrix, so a draw under a moved, scaled or turned world culls right. Main
// thread only.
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

// Marks the culling box stale: every change of the view bounds, of a matrix
// or of the render target calls it.
void Graphics_InvalidateViewBounds();
// The culling box (left, top, right, bottom = min x, min y, max x, max y),
// recomputed first when stale: the four corners of the view bounds through
// the inverse of the world matrix. A world matrix without an inverse gives a
// box that culls nothing.
const ViewBounds& Graphics_UpdateViewBounds();
bool Graphics_ViewBoundsStale();
