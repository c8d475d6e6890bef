// The least path geometry that path following needs: a path's length and its
// point at a fraction of that length. The path subsystem installs the lookup
// from path index to geometry; PathPolyline is a self-contained implementation
// (straight and smooth node polylines) that the lookup may hand out, and that
// tests use directly.
#pragma once

#include <cstddef>
#include <cstdint>

// A point on a path: position and speed factor (percent, 100 = normal speed).
struct PathSample {
    float x = 0.0f;
    float y = 0.0f;
    float speed = 100.0f;
};

// What path following asks of a path.
class PathGeometry {
public:
    virtual ~PathGeometry() = default;
    // Length in pixels at scale 1.
    virtual float Length() const = 0;
    // The point at fraction t of the length; t is clamped to 0..1.
    virtual PathSample Position(float t) const = 0;
};

// Path index to geometry; null when the index names no path.
using PathGeometryLookup = const PathGeometry* (*)(int32_t pathIndex);
// Installs the lookup (null: no path exists) and returns the previous one.
PathGeometryLookup Path_SetGeometryLookup(PathGeometryLookup lookup);
// The geometry of a path index, or null.
const PathGeometry* Path_FindGeometry(int32_t pathIndex);

// A control point as the path record holds it.
struct PathControlPoint {
    float x;
    float y;
    float speed;  // percent
};

// Nodes built from control points: straight (one node per point) or smooth
// (corners rounded by repeated subdivision), with the first point repeated at
// the end of a closed path. Lookups walk no allocation; only Build allocates.
class PathPolyline final : public PathGeometry {
public:
    struct Node {
        float x;
        float y;
        float speed;
        float distance;  // polyline length from the first node
    };

    static constexpr int32_t kKindStraight = 0;
    static constexpr int32_t kKindSmooth = 1;
    static constexpr int32_t kMaxPrecision = 8;

    PathPolyline() = default;
    ~PathPolyline() override;
    PathPolyline(const PathPolyline&) = delete;
    PathPolyline& operator=(const PathPolyline&) = delete;

    // Rebuilds nodes, length and time. Kind 1 is smooth, any other straight;
    // precision is held to 0..8. False only when memory ran out (the path is
    // then empty). A negative count counts as none.
    bool Build(const PathControlPoint* points, int32_t count, int32_t kind, bool closed, int32_t precision);
    void Clear();

    float Length() const override { return m_length; }
    PathSample Position(float t) const override;

    // Sum over the node pieces of length / (mean speed factor / 100).
    float Time() const { return m_time; }
    int32_t NodeCount() const { return m_nodeCount; }
    // Null outside 0..NodeCount()-1.
    const Node* NodeAt(int32_t i) const { return (i >= 0 && i < m_nodeCount) ? &m_nodes[i] : nullptr; }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

private:
    bool AddNode(float x, float y, float speed);
    bool Subdivide(int32_t depth, Node s, Node q, Node e);
    void ComputeLength();

    Node* m_nodes = nullptr;
    int32_t m_nodeCount = 0;
    int32_t m_nodeCapacity = 0;
    float m_length = 0.0f;
    float m_time = 0.0f;
    bool m_failed = false;  // an allocation failed during the current build
};
