// Single-precision shape tests. Every step is float arithmetic on purpose:
// results on edges and corners must match from build to build.
#include "engine/room/ShapeGeometry.h"

#include <algorithm>
#include <cmath>

bool PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3) {
    // The point's offset from vertex 1 is written as w2 times edge a plus w3 times edge b; the dot
    // products below form the two equations for these weights.
    const float ax = x2 - x1, ay = y2 - y1;
    const float bx = x3 - x1, by = y3 - y1;
    const float qx = px - x1, qy = py - y1;
    const float m11 = ax * ax + ay * ay;
    const float m12 = ax * bx + ay * by;
    const float m22 = bx * bx + by * by;
    const float q1 = qx * ax + qy * ay;
    const float q2 = qx * bx + qy * by;
    const float det = m11 * m22 - m12 * m12;
    if (det == 0.0f) return false;  // degenerate: no inside
    const float inv = 1.0f / det;
    const float w3 = (m11 * q2 - q1 * m12) * inv;
    const float w2 = (q1 * m22 - q2 * m12) * inv;
    // For the triangle (0,0), (4,0), (0,4) the point (1,1) gives w2 = w3 = 0.25 and is inside;
    // (2,2) gives 0.5 each, and the sum of 1 puts it outside.
    return w3 >= 0.0f && w2 >= 0.0f && w2 + w3 < 1.0f;
}

bool PointInRectangle(float px, float py, float x1, float y1, float x2, float y2) {
    return x1 <= px && px <= x2 && y1 <= py && py <= y2;
}

bool PointInCircle(float px, float py, float cx, float cy, float r) {
    const float dx = px - cx;
    const float dy = py - cy;
    const float sum = dx * dx + dy * dy;
    const float distance = static_cast<float>(std::sqrt(static_cast<double>(sum)));
    return r >= distance;
}

namespace {

bool Within(float v, float low, float high) { return low <= v && v <= high; }

}  // namespace

int32_t RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2) {
    if (sx1 > sx2) std::swap(sx1, sx2);
    if (sy1 > sy2) std::swap(sy1, sy2);
    if (dx1 > dx2) std::swap(dx1, dx2);
    if (dy1 > dy2) std::swap(dy1, dy2);

    const int sourceCorners = (Within(sx1, dx1, dx2) && Within(sy1, dy1, dy2) ? 1 : 0) +
                              (Within(sx2, dx1, dx2) && Within(sy1, dy1, dy2) ? 1 : 0) +
                              (Within(sx1, dx1, dx2) && Within(sy2, dy1, dy2) ? 1 : 0) +
                              (Within(sx2, dx1, dx2) && Within(sy2, dy1, dy2) ? 1 : 0);
    // Only the source can be reported as inside. A destination wholly within the source, such as
    // 2..4 in 0..10 on both axes, holds none of the source's corners and comes out as overlapping
    // in the destination corner test.
    if (sourceCorners == 4) return kShapeInside;
    if (sourceCorners > 0) return kShapeOverlap;

    const bool destinationCorner = (Within(dx1, sx1, sx2) || Within(dx2, sx1, sx2)) &&
                                   (Within(dy1, sy1, sy2) || Within(dy2, sy1, sy2));
    if (destinationCorner) return kShapeOverlap;
    // Crossing edges: a vertical edge of one over a horizontal edge of the other.
    const bool destinationVertical = Within(dx1, sx1, sx2) || Within(dx2, sx1, sx2);
    const bool sourceHorizontal = Within(sy1, dy1, dy2) || Within(sy2, dy1, dy2);
    const bool sourceVertical = Within(sx1, dx1, dx2) || Within(sx2, dx1, dx2);
    const bool destinationHorizontal = Within(dy1, sy1, sy2) || Within(dy2, sy1, sy2);
    // This catches a cross, where neither rectangle holds a corner of the other: source 0..10 by
    // 4..6 and destination 4..6 by 0..10.
    if ((destinationVertical && sourceHorizontal) || (sourceVertical && destinationHorizontal)) return kShapeOverlap;
    return kShapeApart;
}

int32_t RectangleInCircle(float x1, float y1, float x2, float y2, float cx, float cy, float r) {
    const float r2 = r * r;
    // Clamping the centre to the rectangle gives the rectangle's nearest point. For 0..10 on both
    // axes and centre (13,14) that is (10,10), at squared distance 25: radius 4 is apart, radius 5
    // goes on to the corners.
    const float nx = std::min(x2, std::max(x1, cx)) - cx;
    const float ny = std::min(y2, std::max(y1, cy)) - cy;
    if (r2 < nx * nx + ny * ny) return kShapeApart;
    // The point of a rectangle farthest from the centre is a corner, so four corners within the
    // radius mean that the whole rectangle is.
    const float xs[2] = {x1 - cx, x2 - cx};
    const float ys[2] = {y1 - cy, y2 - cy};
    for (float dx : xs)
        for (float dy : ys)
            if (r2 < dx * dx + dy * dy) return kShapeOverlap;
    return kShapeInside;
}

int32_t RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2, float y2,
                            float x3, float y3) {
    const float cornerX[4] = {sx1, sx2, sx1, sx2};
    const float cornerY[4] = {sy1, sy1, sy2, sy2};
    int inside = 0;
    for (int i = 0; i < 4; ++i)
        if (PointInTriangle(cornerX[i], cornerY[i], x1, y1, x2, y2, x3, y3)) ++inside;
    // A corner on the edge from vertex 2 to vertex 3 is not counted, so a rectangle that touches
    // that edge from within is overlapping, not inside.
    if (inside == 4) return kShapeInside;
    if (inside > 0) return kShapeOverlap;

    // Separating axes: the two rectangle axes, then the triangle's edge normals.
    const float axes[5][2] = {
        {0.0f, 1.0f}, {1.0f, 0.0f}, {-(y2 - y1), x2 - x1}, {-(y3 - y2), x3 - x2}, {-(y1 - y3), x1 - x3},
    };
    const float triX[3] = {x1, x2, x3};
    const float triY[3] = {y1, y2, y3};
    // The axes need no unit length: both shapes are projected on the same one, and only the order
    // of the results matters.
    for (const auto& axis : axes) {
        float rectMin = cornerX[0] * axis[0] + cornerY[0] * axis[1];
        float rectMax = rectMin;
        for (int i = 1; i < 4; ++i) {
            const float p = cornerX[i] * axis[0] + cornerY[i] * axis[1];
            rectMin = std::min(rectMin, p);
            rectMax = std::max(rectMax, p);
        }
        float triMin = triX[0] * axis[0] + triY[0] * axis[1];
        float triMax = triMin;
        for (int i = 1; i < 3; ++i) {
            const float p = triX[i] * axis[0] + triY[i] * axis[1];
            triMin = std::min(triMin, p);
            triMax = std::max(triMax, p);
        }
        if (rectMax <= triMin || rectMin >= triMax) return kShapeApart;
    }
    // No axis separates the two convex shapes, so they overlap although no rectangle corner is
    // inside: the triangle may lie within the rectangle, or their edges may cross.
    return kShapeOverlap;
}
