// Path resources: point edits, node building, length and position lookup.
#include "engine/path/PathResource.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "engine/code/CrMath.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Subdivision stops splitting a piece once its control legs are this short
// (squared pixels).
constexpr float kSmoothLegSquared = 16.0f;
// Counted in points beyond those in use; nodes grow by more at a time because one smooth corner
// can add many.
constexpr int32_t kPointGrowth = 5;
constexpr int32_t kNodeGrowth = 10;
// A PATH entry: name offset, kind, closed, precision, point count, then points.
constexpr uint64_t kEntryHeader = 20;
// x, y and speed, four bytes each.
constexpr uint64_t kEntryPoint = 12;

// Speed is averaged like the coordinates, so it changes gradually round a corner. The distance
// stays 0 until ComputeLength fills it in.
PathNode Mid(const PathNode& a, const PathNode& b) {
    return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.speed + b.speed) / 2.0f, 0.0f};
}

float LegSquared(const PathNode& a, const PathNode& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

PathNode FromPoint(const PathPoint& p) { return {p.x, p.y, p.speed, 0.0f}; }

// Assembled byte by byte, lowest first, so the data needs no alignment and the host's byte order
// does not matter.
int32_t LoadI32(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                (uint32_t(p[3]) << 24));
}

float LoadF32(const uint8_t* p) {
    const int32_t bits = LoadI32(p);
    float value;
    // The bits are copied, not read through a cast pointer, which would break the aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int32_t ClampPrecision(int32_t p) { return p < 0 ? 0 : (p > PathResource::kMaxPrecision ? PathResource::kMaxPrecision : p); }

}  // namespace

void* PathResource::operator new(size_t size) { return MM_ALLOC(size, true); }
void PathResource::operator delete(void* block) { MM_FREE(block); }

PathResource::~PathResource() { FreeAll(); }

// Kind, closed flag and precision survive, so a cleared path keeps its settings. The pointers
// become null because the path may be filled again, or destroyed, afterwards.
void PathResource::FreeAll() {
    if (m_points) MM_FREE(m_points);
    if (m_nodes) MM_FREE(m_nodes);
    m_points = nullptr;
    m_nodes = nullptr;
    m_pointCount = m_pointCapacity = 0;
    m_nodeCount = m_nodeCapacity = 0;
    m_length = 0.0f;
    m_time = 0.0f;
}

// Must follow every change to points, kind, closed flag or precision: GetPosition and Draw read
// only what is built here. It rebuilds the whole path, so adding points one at a time costs more
// with each point. The length comes last because it measures the nodes.
void PathResource::Recompute() {
    if (m_kind == static_cast<uint32_t>(kKindSmooth))
        ComputeSmooth();
    else
        ComputeStraight();
    ComputeLength();
}

bool PathResource::LoadFromData(const uint8_t* data, uint64_t size) {
    // Clearing first means that refused data leaves an empty path, not the old one.
    Clear();
    if (!data || size < kEntryHeader) return false;
    const int32_t n = LoadI32(data + 16);
    // Dividing the space left avoids a product that could overflow. With 50 bytes there is room
    // for (50 - 20) / 12 = 2 points; bytes beyond the last point are ignored.
    if (n < 0 || uint64_t(n) > (size - kEntryHeader) / kEntryPoint) return false;
    if (n > 0 && !ReservePoints(n)) return false;
    // Stored as read; Recompute treats every value other than kKindSmooth as straight.
    m_kind = static_cast<uint32_t>(LoadI32(data + 4));
    m_closed = LoadI32(data + 8) != 0;
    // A huge depth with far or non-finite points would append nodes without end.
    m_precision = ClampPrecision(LoadI32(data + 12));
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* p = data + kEntryHeader + kEntryPoint * uint64_t(i);
        m_points[i] = {LoadF32(p), LoadF32(p + 4), LoadF32(p + 8)};
    }
    m_pointCount = n;
    Recompute();
    return true;
}

void PathResource::Assign(const PathResource& other) {
    // Without this the points would be freed before they were copied.
    if (&other == this) return;
    // Only the points are released. The node array is kept, and Recompute refills it from the
    // start.
    if (m_points) MM_FREE(m_points);
    m_points = nullptr;
    m_pointCount = m_pointCapacity = 0;
    m_kind = other.m_kind;
    m_closed = other.m_closed;
    m_precision = other.m_precision;
    if (other.m_pointCount > 0) {
        m_points = static_cast<PathPoint*>(MM_ALLOC(sizeof(PathPoint) * size_t(other.m_pointCount), false));
        // When the allocation fails the path has the other's settings but no points.
        if (m_points) {
            std::memcpy(m_points, other.m_points, sizeof(PathPoint) * size_t(other.m_pointCount));
            m_pointCount = m_pointCapacity = other.m_pointCount;
        }
    }
    Recompute();
}

bool PathResource::ReservePoints(int32_t count) {
    if (count <= m_pointCapacity) return true;
    // One more point grows the array to the count + 5; a larger addition to
    // exactly what it needs.
    const int32_t stepped = m_pointCount <= INT32_MAX - kPointGrowth ? m_pointCount + kPointGrowth : INT32_MAX;
    // With 5 points in a full array, one more asks for 6 and gets 10, while 20 more ask for 25 and
    // get exactly 25.
    const int32_t capacity = count > stepped ? count : stepped;
    void* grown = MM_REALLOC(m_points, sizeof(PathPoint) * size_t(capacity));
    // The result is held apart from m_points, so a failure leaves the old array and its capacity
    // in use.
    if (!grown) return false;
    m_points = static_cast<PathPoint*>(grown);
    m_pointCapacity = capacity;
    return true;
}

void PathResource::Append(const PathResource* other) {
    if (!other) return;
    // Taken before anything grows, so a path of 3 points appended to itself ends with 6. Only
    // points are taken over; the other path's kind and closed flag play no part.
    const int32_t added = other->m_pointCount;
    if (added <= 0 || m_pointCount > INT32_MAX - added || !ReservePoints(m_pointCount + added)) return;
    // Read the source after the growth: appending a path to itself moves it.
    std::memcpy(m_points + m_pointCount, other->m_points, sizeof(PathPoint) * size_t(added));
    m_pointCount += added;
    Recompute();
}

int32_t PathResource::AddPoint(float x, float y, float speed) {
    const int32_t n = m_pointCount;
    InsertPoint(n, x, y, speed);
    // InsertPoint reports nothing, so success is read from the count having grown.
    return m_pointCount > n ? n : -1;
}

void PathResource::InsertPoint(int32_t n, float x, float y, float speed) {
    // n equal to the count is allowed and appends. Space is secured before anything moves, so a
    // failure changes no point.
    if (n < 0 || n > m_pointCount || m_pointCount == INT32_MAX || !ReservePoints(m_pointCount + 1)) return;
    std::memmove(m_points + n + 1, m_points + n, sizeof(PathPoint) * size_t(m_pointCount - n));
    m_points[n] = {x, y, speed};
    ++m_pointCount;
    Recompute();
}

void PathResource::ChangePoint(int32_t n, float x, float y, float speed) {
    if (n < 0 || n >= m_pointCount) return;
    m_points[n] = {x, y, speed};
    Recompute();
}

void PathResource::DeletePoint(int32_t n) {
    if (n < 0 || n >= m_pointCount) return;
    // The ranges overlap, hence memmove. For the last point it moves nothing, and the capacity is
    // kept.
    std::memmove(m_points + n, m_points + n + 1, sizeof(PathPoint) * size_t(m_pointCount - n - 1));
    --m_pointCount;
    Recompute();
}

void PathResource::Clear() { FreeAll(); }

void PathResource::Delete(PathResource* path) {
    if (!path) return;
    // The destructor frees again but finds only null pointers.
    path->Clear();
    delete path;
}

void PathResource::SetKind(int32_t kind) {
    // Anything but smooth becomes straight here, so an unknown kind is not kept as it is when
    // loading.
    m_kind = static_cast<uint32_t>(kind == kKindSmooth ? kKindSmooth : kKindStraight);
    Recompute();
}

void PathResource::SetClosed(bool closed) {
    m_closed = closed;
    Recompute();
}

void PathResource::SetPrecision(int32_t precision) {
    m_precision = ClampPrecision(precision);
    Recompute();
}

void PathResource::Shift(float dx, float dy) {
    for (int32_t i = 0; i < m_pointCount; ++i) {
        m_points[i].x += dx;
        m_points[i].y += dy;
    }
    Recompute();
}

// The middle of the points' bounding box, not their average: x values 0, 0 and 10 give 5. The
// rounded corners of a smooth path are not considered.
void PathResource::Centre(float* cx, float* cy) const {
    *cx = 0.0f;
    *cy = 0.0f;
    if (m_pointCount <= 0) return;
    float minX = m_points[0].x, maxX = m_points[0].x;
    float minY = m_points[0].y, maxY = m_points[0].y;
    for (int32_t i = 1; i < m_pointCount; ++i) {
        if (m_points[i].x < minX) minX = m_points[i].x;
        if (m_points[i].x > maxX) maxX = m_points[i].x;
        if (m_points[i].y < minY) minY = m_points[i].y;
        if (m_points[i].y > maxY) maxY = m_points[i].y;
    }
    *cx = (minX + maxX) / 2.0f;
    *cy = (minY + maxY) / 2.0f;
}

void PathResource::Rotate(float degrees) {
    float cx = 0.0f, cy = 0.0f;
    Centre(&cx, &cy);
    // The centre is moved to the origin so that the turn below needs no offset; the second Shift
    // puts it back.
    Shift(-cx, -cy);
    // The angle in radians is formed in float with pi to float precision, so a
    // quarter turn leaves the float cosine of 1.5707964 (-4.4e-8), not 0.
    const float r = degrees * 3.1415927f / 180.0f;
    const float c = static_cast<float>(CrMath_Cos(r));
    const float s = static_cast<float>(CrMath_Sin(r));
    for (int32_t i = 0; i < m_pointCount; ++i) {
        // Both old coordinates are needed for both results, so they are copied before x is
        // overwritten.
        const float x = m_points[i].x, y = m_points[i].y;
        m_points[i].x = c * x + s * y;
        // With y growing downwards a positive angle turns anticlockwise on the screen: at 90
        // degrees the point (1, 0) goes to about (0, -1), which is up.
        m_points[i].y = c * y - s * x;
    }
    Shift(cx, cy);
    Recompute();
}

// Scaling is about the centre of the bounding box: x from 0 to 10 with a scale of 2 becomes -5 to
// 15. A negative scale mirrors, which Mirror and Flip rely on.
void PathResource::Rescale(float xScale, float yScale) {
    float cx = 0.0f, cy = 0.0f;
    Centre(&cx, &cy);
    Shift(-cx, -cy);
    for (int32_t i = 0; i < m_pointCount; ++i) {
        m_points[i].x *= xScale;
        m_points[i].y *= yScale;
    }
    Shift(cx, cy);
    Recompute();
}

void PathResource::Mirror() { Rescale(-1.0f, 1.0f); }
void PathResource::Flip() { Rescale(1.0f, -1.0f); }

void PathResource::Reverse() {
    if (m_pointCount < 2) return;
    // Whole points are swapped, so each speed stays with its place. With an odd count the middle
    // one is left alone.
    for (int32_t i = 0, j = m_pointCount - 1; i < j; ++i, --j) {
        const PathPoint t = m_points[i];
        m_points[i] = m_points[j];
        m_points[j] = t;
    }
    Recompute();
}

const PathPoint& PathResource::GetPoint(int32_t n) const {
    static const PathPoint kOutside{0.0f, 0.0f, 1.0f};
    // The reference points into the array and goes stale when the array grows or is freed, so
    // callers must not hold it across an edit.
    return (n >= 0 && n < m_pointCount) ? m_points[n] : kOutside;
}

// ---------------------------------------------------------------------------
// Nodes

void PathResource::AddNode(const PathNode& node) {
    if (m_nodeCount == m_nodeCapacity) {
        if (m_nodeCapacity > INT32_MAX - kNodeGrowth) return;
        const int32_t capacity = m_nodeCapacity + kNodeGrowth;
        void* grown = MM_REALLOC(m_nodes, sizeof(PathNode) * size_t(capacity));
        // A node that finds no memory is dropped silently; the path is then built from those that
        // fit.
        if (!grown) return;
        m_nodes = static_cast<PathNode*>(grown);
        m_nodeCapacity = capacity;
    }
    m_nodes[m_nodeCount++] = node;
}

void PathResource::ComputeStraight() {
    // The count is reset but the array kept, so rebuilding reuses its memory.
    m_nodeCount = 0;
    for (int32_t i = 0; i < m_pointCount; ++i) AddNode(FromPoint(m_points[i]));
    // The repeated first point makes the closing piece an ordinary one for length and lookup.
    if (m_closed && m_pointCount > 0) AddNode(FromPoint(m_points[0]));
}

void PathResource::ComputeSmooth() {
    m_nodeCount = 0;
    const int32_t n = m_pointCount;
    if (n <= 0) return;
    if (!m_closed) AddNode(FromPoint(m_points[0]));
    // Open paths round only the inner points, so with 4 points the corners are 1 and 2. Closed
    // ones round all of them: i runs from 1 to 4 and the remainder gives 1, 2, 3, 0.
    const int32_t lastCorner = m_closed ? n : n - 2;
    for (int32_t i = 1; i <= lastCorner; ++i) {
        const PathNode cur = FromPoint(m_points[i % n]);
        const PathNode prev = FromPoint(m_points[(i - 1) % n]);
        const PathNode next = FromPoint(m_points[(i + 1) % n]);
        // Each curve runs from the middle of one side to the middle of the next, pulled towards
        // the point between them. At precision 0 no corner adds a node, and an open path is one
        // line from first to last point.
        SubdivideCurve(m_precision, Mid(prev, cur), cur, Mid(cur, next));
    }
    if (m_closed) {
        // With no subdivision a closed smooth path has no first node to repeat.
        if (m_nodeCount > 0) {
            // AddNode takes a reference and may move the array before reading it, so the node is
            // copied first.
            const PathNode first = m_nodes[0];
            AddNode(first);
        }
    } else {
        AddNode(FromPoint(m_points[n - 1]));
    }
}

// One rounded corner: the quadratic piece from s through control q to e. The
// piece's own ends are not added, so neighbouring pieces join by straight lines.
void PathResource::SubdivideCurve(int32_t depth, PathNode s, PathNode q, PathNode e) {
    // The first half is handled by recursion and the second by going round the loop, so nodes are
    // added in order from s to e. One corner adds at most 2^depth - 1 of them.
    while (depth > 0) {
        // The curve's point halfway: s (0, 0), q (10, 0) and e (10, 10) give (7.5, 2.5).
        const PathNode m = {(s.x + 2.0f * q.x + e.x) / 4.0f, (s.y + 2.0f * q.y + e.y) / 4.0f,
                            (s.speed + 2.0f * q.speed + e.speed) / 4.0f, 0.0f};
        if (LegSquared(q, s) > kSmoothLegSquared) SubdivideCurve(depth - 1, s, Mid(s, q), m);
        AddNode(m);
        // Only the second half is given up here; m has already been added.
        if (LegSquared(q, e) <= kSmoothLegSquared) break;
        s = m;
        // The second half runs from m to the unchanged e, with its control midway between the old
        // one and e.
        q = Mid(q, e);
        --depth;
    }
}

void PathResource::ComputeLength() {
    m_length = 0.0f;
    m_time = 0.0f;
    if (m_nodeCount == 0) return;
    m_nodes[0].distance = 0.0f;
    // Each node keeps the running length up to itself, which GetPosition searches. Time uses the
    // mean speed of the two ends: 50 pixels between speeds 100 and 50 take 50 / 0.75, about 66.7.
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

// t is a fraction of the length, not of the time, and values outside 0 to 1 give the end points.
PathSample PathResource::GetPosition(float t) const {
    PathSample result;  // (0, 0, 100)
    if (m_nodeCount == 0) return result;
    // Not-a-number fails every comparison below and would reach the search, so it counts as the
    // start.
    if (std::isnan(t)) t = 0.0f;
    const PathNode* node = m_nodes;
    if (m_nodeCount == 1 || !(m_length > 0.0f) || t <= 0.0f) return {node->x, node->y, node->speed};
    if (t >= 1.0f) {
        node = &m_nodes[m_nodeCount - 1];
        return {node->x, node->y, node->speed};
    }
    const float d = m_length * t;
    // The first piece whose far end lies beyond d (distances never decrease).
    int32_t lo = 0;
    // Indices are those of pieces, one fewer than the nodes. With distances 0, 10, 30 and t 0.5, d
    // is 15: piece 0 ends too soon, so piece 1 is taken and f is (15 - 10) / 20 = 0.25.
    int32_t hi = m_nodeCount - 2;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (d < m_nodes[mid + 1].distance)
            hi = mid;
        else
            lo = mid + 1;
    }
    const PathNode& a = m_nodes[lo];
    const PathNode& b = m_nodes[lo + 1];
    const float span = b.distance - a.distance;
    // The search can settle on the last piece without testing its far end, so its length is
    // checked before dividing.
    if (span == 0.0f) return {a.x, a.y, a.speed};
    const float f = (d - a.distance) / span;
    result.x = a.x + (b.x - a.x) * f;
    result.y = a.y + (b.y - a.y) * f;
    result.speed = a.speed + (b.speed - a.speed) * f;
    return result;
}
