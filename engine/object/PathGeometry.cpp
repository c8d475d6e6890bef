// Path geometry: the installed path lookup and the node polyline.
#include "engine/object/PathGeometry.h"

#include <cmath>

#include "engine/platform/MemoryManager.h"

namespace {

PathGeometryLookup s_lookup = nullptr;

// Subdivision stops splitting a piece once its control legs are this short
// (squared pixels).
constexpr float kSmoothLegSquared = 16.0f;

PathPolyline::Node Mid(const PathPolyline::Node& a, const PathPolyline::Node& b) {
    return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.speed + b.speed) / 2.0f, 0.0f};
}

float LegSquared(const PathPolyline::Node& a, const PathPolyline::Node& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

PathPolyline::Node FromPoint(const PathControlPoint& p) { return {p.x, p.y, p.speed, 0.0f}; }

}  // namespace

PathGeometryLookup Path_SetGeometryLookup(PathGeometryLookup lookup) {
    const PathGeometryLookup previous = s_lookup;
    s_lookup = lookup;
    return previous;
}

const PathGeometry* Path_FindGeometry(int32_t pathIndex) { return s_lookup ? s_lookup(pathIndex) : nullptr; }

// ---------------------------------------------------------------------------
// PathPolyline

void* PathPolyline::operator new(size_t size) noexcept { return MM_ALLOC(size, true); }
void PathPolyline::operator delete(void* block) noexcept { MM_FREE(block); }

PathPolyline::~PathPolyline() { Clear(); }

void PathPolyline::Clear() {
    if (m_nodes) MM_FREE(m_nodes);
    m_nodes = nullptr;
    m_nodeCount = 0;
    m_nodeCapacity = 0;
    m_length = 0.0f;
    m_time = 0.0f;
}

bool PathPolyline::AddNode(float x, float y, float speed) {
    if (m_failed) return false;
    if (m_nodeCount == m_nodeCapacity) {
        const int32_t capacity = m_nodeCapacity + 10;
        void* grown = MM_REALLOC(m_nodes, static_cast<size_t>(capacity) * sizeof(Node));
        if (!grown) {
            m_failed = true;
            return false;
        }
        m_nodes = static_cast<Node*>(grown);
        m_nodeCapacity = capacity;
    }
    m_nodes[m_nodeCount++] = {x, y, speed, 0.0f};
    return true;
}

// One rounded corner: the quadratic piece from s through control q to e. The
// piece's own ends are not added, so neighbouring pieces join by straight lines.
bool PathPolyline::Subdivide(int32_t depth, Node s, Node q, Node e) {
    while (depth > 0) {
        const Node m = {(s.x + 2.0f * q.x + e.x) / 4.0f, (s.y + 2.0f * q.y + e.y) / 4.0f,
                        (s.speed + 2.0f * q.speed + e.speed) / 4.0f, 0.0f};
        if (LegSquared(q, s) > kSmoothLegSquared && !Subdivide(depth - 1, s, Mid(s, q), m)) return false;
        if (!AddNode(m.x, m.y, m.speed)) return false;
        if (LegSquared(q, e) <= kSmoothLegSquared) break;
        s = m;
        q = Mid(q, e);
        --depth;
    }
    return true;
}

bool PathPolyline::Build(const PathControlPoint* points, int32_t count, int32_t kind, bool closed,
                         int32_t precision) {
    Clear();
    m_failed = false;
    if (!points || count <= 0) return true;
    // Deeper subdivision only multiplies nodes (2^depth per corner) without a
    // visible difference, so the depth is held to the documented range.
    if (precision < 0) precision = 0;
    if (precision > kMaxPrecision) precision = kMaxPrecision;

    if (kind == kKindSmooth) {
        if (!closed) AddNode(points[0].x, points[0].y, points[0].speed);
        const int32_t lastCorner = closed ? count : count - 2;
        for (int32_t i = 1; i <= lastCorner && !m_failed; ++i) {
            const Node cur = FromPoint(points[i % count]);
            const Node prev = FromPoint(points[(i - 1) % count]);
            const Node next = FromPoint(points[(i + 1) % count]);
            Subdivide(precision, Mid(prev, cur), cur, Mid(cur, next));
        }
        if (closed) {
            // Without subdivision a closed smooth path has no node to repeat.
            if (m_nodeCount > 0) {
                const Node first = m_nodes[0];
                AddNode(first.x, first.y, first.speed);
            }
        } else {
            const PathControlPoint& last = points[count - 1];
            AddNode(last.x, last.y, last.speed);
        }
    } else {
        for (int32_t i = 0; i < count; ++i) AddNode(points[i].x, points[i].y, points[i].speed);
        if (closed) AddNode(points[0].x, points[0].y, points[0].speed);
    }

    if (m_failed) {
        Clear();
        return false;
    }
    ComputeLength();
    return true;
}

void PathPolyline::ComputeLength() {
    m_length = 0.0f;
    m_time = 0.0f;
    if (m_nodeCount == 0) return;
    m_nodes[0].distance = 0.0f;
    for (int32_t i = 1; i < m_nodeCount; ++i) {
        const float dx = m_nodes[i].x - m_nodes[i - 1].x;
        const float dy = m_nodes[i].y - m_nodes[i - 1].y;
        const float d = std::sqrt(dx * dx + dy * dy);
        m_length += d;
        m_nodes[i].distance = m_length;
        // A zero-length piece takes no time, whatever its speed factor.
        if (d != 0.0f) m_time += d / (((m_nodes[i - 1].speed + m_nodes[i].speed) / 2.0f) / 100.0f);
    }
}

PathSample PathPolyline::Position(float t) const {
    PathSample result;
    if (m_nodeCount == 0) return result;
    if (std::isnan(t)) t = 0.0f;
    const Node* node = m_nodes;
    if (m_nodeCount == 1 || !(m_length > 0.0f) || t <= 0.0f) {
        result = {node->x, node->y, node->speed};
        return result;
    }
    if (t >= 1.0f) {
        node = &m_nodes[m_nodeCount - 1];
        result = {node->x, node->y, node->speed};
        return result;
    }
    const float d = m_length * t;
    // The first piece whose far end lies beyond d (distances never decrease).
    int32_t lo = 0;
    int32_t hi = m_nodeCount - 2;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (d < m_nodes[mid + 1].distance)
            hi = mid;
        else
            lo = mid + 1;
    }
    const Node& a = m_nodes[lo];
    const Node& b = m_nodes[lo + 1];
    const float span = b.distance - a.distance;
    if (span == 0.0f) {
        result = {a.x, a.y, a.speed};
        return result;
    }
    const float f = (d - a.distance) / span;
    result.x = a.x + (b.x - a.x) * f;
    result.y = a.y + (b.y - a.y) * f;
    result.speed = a.speed + (b.speed - a.speed) * f;
    return result;
}
