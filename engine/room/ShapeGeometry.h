// Pure geometry tests in single precision that touch no instance: points in
// rectangles, circles and triangles, and how a rectangle lies against a
// rectangle, circle or triangle (0 apart, 1 wholly inside, 2 overlapping).
#pragma once

#include <cstdint>

inline constexpr int32_t kShapeApart = 0;
inline constexpr int32_t kShapeInside = 1;
inline constexpr int32_t kShapeOverlap = 2;

// Barycentric test: points on the two edges through vertex 1 are inside,
// points on the edge from vertex 2 to vertex 3 are not; a degenerate triangle
// holds no point.
bool PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3);
// Inclusive; the corners are not reordered (x1 > x2 holds no point).
bool PointInRectangle(float px, float py, float x1, float y1, float x2, float y2);
// Inclusive: a point at distance r is inside.
bool PointInCircle(float px, float py, float cx, float cy, float r);

// Each rectangle's corners are put in order first; edges count as shared.
int32_t RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2);
// The corners as given (x1 <= x2, y1 <= y2 expected).
int32_t RectangleInCircle(float x1, float y1, float x2, float y2, float cx, float cy, float r);
// Shapes whose projections only touch on some axis count as apart.
int32_t RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2, float y2,
                            float x3, float y3);
