// Bounding polygons of a pose and clipping by a clip polygon.
#include <algorithm>
#include <cmath>

#include "engine/skeleton/Skeleton.h"

namespace skel {

// ---------------------------------------------------------------------------
// Bounds

void SkeletonBounds::Update(const Skeleton& skeleton) {
    // count, not polygons.size(), says how many polygons belong to this pose. The vector never
    // shrinks, so point buffers are reused, and entries from count on may hold an older pose.
    count = 0;
    // The box starts inverted so that the first point replaces both ends. If no bounding box
    // yields a point, minX stays above maxX and the check after the loop turns the box into zeros.
    minX = minY = 1e30f;
    maxX = maxY = -1e30f;
    for (size_t i = 0; i < skeleton.slots.size(); ++i) {
        const Slot& slot = skeleton.slots[i];
        const Attachment* a = slot.attachment;
        if (!a || a->type != AttachmentType::BoundingBox) continue;
        if (size_t(count) >= polygons.size()) polygons.emplace_back();
        BoundsPolygon& p = polygons[size_t(count++)];
        p.attachment = a;
        p.slot = int32_t(i);
        p.points.resize(size_t(a->worldLength));
        if (a->worldLength > 0) ComputeWorldVertices(skeleton, slot, *a, p.points.data());
        for (size_t k = 0; k + 1 < p.points.size(); k += 2) {
            minX = std::min(minX, p.points[k]);
            maxX = std::max(maxX, p.points[k]);
            minY = std::min(minY, p.points[k + 1]);
            maxY = std::max(maxY, p.points[k + 1]);
        }
    }
    if (minX > maxX) minX = minY = maxX = maxY = 0.0f;
}

bool SkeletonBounds::AabbContainsPoint(float x, float y) const {
    // Without the count test the zeroed box of an empty pose would contain the origin.
    return count > 0 && x >= minX && x <= maxX && y >= minY && y <= maxY;
}

bool SkeletonBounds::AabbIntersectsSegment(float x1, float y1, float x2, float y2) const {
    if (count == 0) return false;
    // Both ends beyond the same side means no crossing. Equality counts as beyond, so a segment
    // running along the border is a miss. What passes this and has no end inside can only hit by
    // crossing a side.
    if ((x1 <= minX && x2 <= minX) || (y1 <= minY && y2 <= minY) || (x1 >= maxX && x2 >= maxX) ||
        (y1 >= maxY && y2 >= maxY))
        return false;
    if (AabbContainsPoint(x1, y1) || AabbContainsPoint(x2, y2)) return true;
    return Segments_Intersect(x1, y1, x2, y2, minX, minY, minX, maxY) ||
           Segments_Intersect(x1, y1, x2, y2, minX, maxY, maxX, maxY) ||
           Segments_Intersect(x1, y1, x2, y2, maxX, maxY, maxX, minY) ||
           Segments_Intersect(x1, y1, x2, y2, maxX, minY, minX, minY);
}

// Even-odd rule: each edge crossed by a ray towards greater x flips the result. For the square
// (0,0) (4,0) (4,4) (0,4) and the point (1,2), only the edge at x = 4 lies to the right, so one
// flip gives true.
bool SkeletonBounds::PolygonContains(const float* points, int32_t pointCount, float x, float y) {
    bool inside = false;
    for (int32_t i = 0, j = pointCount - 1; i < pointCount; j = i++) {
        const float xi = points[i * 2], yi = points[i * 2 + 1], xj = points[j * 2], yj = points[j * 2 + 1];
        // The two comparisons differ only when the edge spans y, so yj - yi is never zero here.
        // Level edges are skipped, and a vertex exactly at y is not counted twice by an outline
        // passing through it.
        if ((yi < y) != (yj < y) && x < xi + (y - yi) / (yj - yi) * (xj - xi)) inside = !inside;
    }
    return inside;
}

bool SkeletonBounds::PolygonIntersectsSegment(const float* points, int32_t pointCount, float x1, float y1, float x2,
                                              float y2) {
    // j starts at the last point so that the closing edge is tested too. Only the outline counts:
    // a segment lying wholly inside the polygon gives false.
    for (int32_t i = 0, j = pointCount - 1; i < pointCount; j = i++)
        if (Segments_Intersect(x1, y1, x2, y2, points[j * 2], points[j * 2 + 1], points[i * 2], points[i * 2 + 1]))
            return true;
    return false;
}

// Returns the index of the first hit in slot order, or -1. The index refers to polygons and holds
// until the next Update.
int32_t SkeletonBounds::ContainsPoint(float x, float y) const {
    for (int32_t i = 0; i < count; ++i) {
        const BoundsPolygon& p = polygons[size_t(i)];
        if (PolygonContains(p.points.data(), int32_t(p.points.size() / 2), x, y)) return i;
    }
    return -1;
}

int32_t SkeletonBounds::IntersectsSegment(float x1, float y1, float x2, float y2) const {
    for (int32_t i = 0; i < count; ++i) {
        const BoundsPolygon& p = polygons[size_t(i)];
        if (PolygonIntersectsSegment(p.points.data(), int32_t(p.points.size() / 2), x1, y1, x2, y2)) return i;
    }
    return -1;
}

// Solves a + t*r = c + u*s by cross products. The segments meet when both t and u lie in 0..1, so
// touching ends count as a hit.
bool Segments_Intersect(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy) {
    const float rX = bx - ax, rY = by - ay, sX = dx - cx, sY = dy - cy;
    const float denominator = rX * sY - rY * sX;
    const float qX = cx - ax, qY = cy - ay;
    if (denominator == 0.0f) {
        // Parallel: they meet only when collinear and overlapping.
        if (qX * rY - qY * rX != 0.0f) return false;
        const float length = rX * rX + rY * rY;
        if (length == 0.0f) return (ax == cx && ay == cy) || (ax == dx && ay == dy);
        // Projects c and d on a..b as fractions of its length. For a=(0,0), b=(4,0), c=(2,0),
        // d=(6,0), t0 is 0.5 and t1 is 1.5, which overlaps 0..1.
        const float t0 = (qX * rX + qY * rY) / length;
        const float t1 = t0 + (sX * rX + sY * rY) / length;
        return std::max(t0, t1) >= 0.0f && std::min(t0, t1) <= 1.0f;
    }
    const float t = (qX * sY - qY * sX) / denominator;
    const float u = (qX * rY - qY * rX) / denominator;
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}

// ---------------------------------------------------------------------------
// Clipping

namespace {

// Positive when c lies left of the line from a to b, zero when it lies on it; the size is twice
// the triangle's area.
float Cross(float ax, float ay, float bx, float by, float cx, float cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

float SignedArea(const std::vector<float>& p) {
    float area = 0.0f;
    const size_t n = p.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) area += p[j * 2] * p[i * 2 + 1] - p[i * 2] * p[j * 2 + 1];
    return area / 2.0f;
}

// Needs a, b, c counter-clockwise. Points on an edge count as inside.
bool PointInTriangle(float px, float py, const float* a, const float* b, const float* c) {
    return Cross(a[0], a[1], b[0], b[1], px, py) >= 0.0f && Cross(b[0], b[1], c[0], c[1], px, py) >= 0.0f &&
           Cross(c[0], c[1], a[0], a[1], px, py) >= 0.0f;
}

}  // namespace

void SkeletonClipping::Start(const Skeleton& skeleton, const Slot& slot, const Attachment& clip) {
    // One clip at a time: a Start during an active clip changes nothing. Six floats are three
    // points, the least that encloses an area.
    if (m_active || clip.worldLength < 6) return;
    m_active = true;
    m_endSlot = clip.endSlot;
    m_polygon.resize(size_t(clip.worldLength));
    ComputeWorldVertices(skeleton, slot, clip, m_polygon.data());
    if (SignedArea(m_polygon) < 0.0f) {
        // Counter-clockwise in the coordinates' own sense, so "inside" is left of every edge.
        const size_t n = m_polygon.size() / 2;
        for (size_t i = 0; i < n / 2; ++i) {
            std::swap(m_polygon[i * 2], m_polygon[(n - 1 - i) * 2]);
            std::swap(m_polygon[i * 2 + 1], m_polygon[(n - 1 - i) * 2 + 1]);
        }
    }
    // Ear clipping: each ear is a convex piece.
    m_pieceCount = 0;
    // m_input is borrowed as the shrinking ring. ClipTriangles overwrites it later, which does no
    // harm because the pieces hold copies.
    std::vector<float>& ring = m_input;
    ring = m_polygon;
    size_t guard = ring.size() * ring.size();
    while (ring.size() >= 6 && guard-- > 0) {
        const size_t n = ring.size() / 2;
        bool cut = false;
        for (size_t i = 0; i < n && !cut; ++i) {
            const float* a = &ring[((i + n - 1) % n) * 2];
            const float* b = &ring[i * 2];
            const float* c = &ring[((i + 1) % n) * 2];
            // A reflex or flat corner is no ear. The last three points are taken as they are, so a
            // simple polygon of n points ends as n - 2 triangles.
            if (Cross(a[0], a[1], b[0], b[1], c[0], c[1]) <= 0.0f && n > 3) continue;
            bool empty = true;
            for (size_t k = 0; k < n && empty; ++k) {
                if (k == i || k == (i + n - 1) % n || k == (i + 1) % n) continue;
                if (PointInTriangle(ring[k * 2], ring[k * 2 + 1], a, b, c)) empty = false;
            }
            if (!empty && n > 3) continue;
            if (size_t(m_pieceCount) >= m_pieces.size()) m_pieces.emplace_back();
            std::vector<float>& piece = m_pieces[size_t(m_pieceCount++)];
            // Must come before the erase, because a, b and c point into ring.
            piece.assign({a[0], a[1], b[0], b[1], c[0], c[1]});
            ring.erase(ring.begin() + std::ptrdiff_t(i * 2), ring.begin() + std::ptrdiff_t(i * 2 + 2));
            cut = true;
        }
        if (!cut) break;  // not a simple polygon: clip by what was cut
    }
}

void SkeletonClipping::EndAfter(int32_t slotIndex) {
    // An end slot of -1 matches no slot index, so such a clip lasts until End is called.
    if (m_active && m_endSlot == slotIndex) End();
}

void SkeletonClipping::End() {
    m_active = false;
    m_endSlot = -1;
    m_pieceCount = 0;
}

// Cuts each triangle by each convex piece in turn, one piece edge at a time, and appends what is
// left. With no pieces the output is empty. The indices are not range-checked here.
void SkeletonClipping::ClipTriangles(const float* worldVertices, const float* vertexUVs, const uint16_t* indices,
                                     int32_t indexCount) {
    vertices.clear();
    uvs.clear();
    triangles.clear();
    for (int32_t t = 0; t + 2 < indexCount; t += 3) {
        const float* p[3];
        const float* q[3];
        for (int32_t k = 0; k < 3; ++k) {
            p[k] = &worldVertices[size_t(indices[t + k]) * 2];
            q[k] = &vertexUVs[size_t(indices[t + k]) * 2];
        }
        const float det = (p[1][1] - p[2][1]) * (p[0][0] - p[2][0]) + (p[2][0] - p[1][0]) * (p[0][1] - p[2][1]);
        if (det == 0.0f) continue;
        for (int32_t piece = 0; piece < m_pieceCount; ++piece) {
            const std::vector<float>& clip = m_pieces[size_t(piece)];
            m_output.assign({p[0][0], p[0][1], p[1][0], p[1][1], p[2][0], p[2][1]});
            const size_t edges = clip.size() / 2;
            for (size_t e = 0; e < edges && !m_output.empty(); ++e) {
                const float ex = clip[e * 2], ey = clip[e * 2 + 1];
                const float fx = clip[((e + 1) % edges) * 2], fy = clip[((e + 1) % edges) * 2 + 1];
                m_input.swap(m_output);
                m_output.clear();
                const size_t n = m_input.size() / 2;
                for (size_t i = 0; i < n; ++i) {
                    const float sx = m_input[i * 2], sy = m_input[i * 2 + 1];
                    const float tx = m_input[((i + 1) % n) * 2], ty = m_input[((i + 1) % n) * 2 + 1];
                    const float ds = Cross(ex, ey, fx, fy, sx, sy), dt = Cross(ex, ey, fx, fy, tx, ty);
                    if (ds >= 0.0f) m_output.insert(m_output.end(), {sx, sy});
                    if ((ds >= 0.0f) != (dt >= 0.0f)) {
                        // The signs differ, so ds - dt is not zero. With ds = 3 and dt = -1 the
                        // crossing lies at 0.75 of the way from s to t.
                        const float share = ds / (ds - dt);
                        m_output.insert(m_output.end(), {sx + (tx - sx) * share, sy + (ty - sy) * share});
                    }
                }
            }
            const size_t n = m_output.size() / 2;
            if (n < 3) continue;
            const size_t base = vertices.size() / 2;
            // Indices are 16-bit. Stopping before anything of this polygon is appended keeps the
            // three output lists consistent, though the remaining triangles are dropped.
            if (base + n > 65535) return;
            for (size_t i = 0; i < n; ++i) {
                const float x = m_output[i * 2], y = m_output[i * 2 + 1];
                // a, b and c are the point's barycentric weights in the source triangle. They sum
                // to 1 and blend the corner UVs, so the texture stays in place on the cut shape.
                const float a = ((p[1][1] - p[2][1]) * (x - p[2][0]) + (p[2][0] - p[1][0]) * (y - p[2][1])) / det;
                const float b = ((p[2][1] - p[0][1]) * (x - p[2][0]) + (p[0][0] - p[2][0]) * (y - p[2][1])) / det;
                const float c = 1.0f - a - b;
                vertices.insert(vertices.end(), {x, y});
                uvs.insert(uvs.end(), {q[0][0] * a + q[1][0] * b + q[2][0] * c, q[0][1] * a + q[1][1] * b + q[2][1] * c});
            }
            // The cut shape is convex, so a fan from its first point covers it: five points give
            // (0,1,2), (0,2,3), (0,3,4).
            for (size_t i = 1; i + 1 < n; ++i)
                triangles.insert(triangles.end(), {uint16_t(base), uint16_t(base + i), uint16_t(base + i + 1)});
        }
    }
}

}  // namespace skel
