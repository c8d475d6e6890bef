// A path resource: control points (position and speed factor) and the node
// polyline built from them (straight, or smoothed by subdivision), with its
// length, its time and the position at a fraction of the length. It is the
// geometry that instances follow and that draw_path draws.
#pragma once

#include <cstdint>

#include "engine/object/PathGeometry.h"

// A control point: position and speed factor (percent, 100 = normal speed).
struct PathPoint {
    float x;
    float y;
    float speed;
};

// A polyline node: a point plus the polyline length from the first node.
struct PathNode {
    float x;
    float y;
    float speed;
    float distance;
};

class PathResource : public PathGeometry {
public:
    static constexpr int32_t kKindStraight = 0;
    static constexpr int32_t kKindSmooth = 1;
    static constexpr int32_t kMaxPrecision = 8;

    // Closed, straight, precision 4, no points.
    PathResource() = default;
    ~PathResource() override;
    PathResource(const PathResource&) = delete;
    PathResource& operator=(const PathResource&) = delete;

    // Reads a PATH entry (kind, closed, precision, points) from `size` bytes at
    // `data`; the entry's first word (the name offset) is skipped. False, with
    // the path left empty, when the entry is cut short or its count is bad.
    bool LoadFromData(const uint8_t* data, uint64_t size);
    // Copies kind, closed, precision and points.
    void Assign(const PathResource& other);
    // Appends the other path's points (nothing for null or empty).
    void Append(const PathResource* other);

    // Point edits; indices outside their range change nothing.
    int32_t AddPoint(float x, float y, float speed);               // index of the new point
    void InsertPoint(int32_t n, float x, float y, float speed);    // 0 <= n <= count
    void ChangePoint(int32_t n, float x, float y, float speed);    // 0 <= n < count
    void DeletePoint(int32_t n);                                   // 0 <= n < count
    // Frees points and nodes.
    void Clear();
    // Clears and frees the path.
    static void Delete(PathResource* path);

    void SetKind(int32_t kind);            // 1 smooth, anything else straight
    void SetClosed(bool closed);
    void SetPrecision(int32_t precision);  // clamped to 0..8

    // Transforms; all but Shift act about the points' bounding-box centre.
    void Shift(float dx, float dy);
    void Rotate(float degrees);
    void Rescale(float xScale, float yScale);
    void Mirror();
    void Flip();
    void Reverse();

    // Point n, or the constant (0, 0, 1) outside 0..count-1.
    const PathPoint& GetPoint(int32_t n) const;
    // x, y and speed at fraction t (clamped to 0..1); (0, 0, 100) with no nodes.
    PathSample GetPosition(float t) const;
    float GetX(float t) const { return GetPosition(t).x; }
    float GetY(float t) const { return GetPosition(t).y; }
    float GetSpeed(float t) const { return GetPosition(t).speed; }

    float GetLength() const { return m_length; }
    float GetTime() const { return m_time; }
    int32_t GetNumber() const { return m_pointCount; }
    int32_t GetKind() const { return static_cast<int32_t>(m_kind); }
    bool GetClosed() const { return m_closed; }
    int32_t GetPrecision() const { return m_precision; }
    int32_t GetNodeCount() const { return m_nodeCount; }
    // Null outside 0..node count-1.
    const PathNode* GetNode(int32_t i) const { return (i >= 0 && i < m_nodeCount) ? &m_nodes[i] : nullptr; }

    // One line strip in the drawing colour, a vertex for about every 4 pixels:
    // where the path is when absolute, else moved to begin at (x, y).
    void Draw(float x, float y, bool absolute) const;

    // PathGeometry: what instance path motion reads.
    float Length() const override { return m_length; }
    PathSample Position(float t) const override { return GetPosition(t); }

    // Node builders; each edit runs one of the first two and then the length.
    void ComputeStraight();
    void ComputeSmooth();
    void SubdivideCurve(int32_t depth, PathNode s, PathNode q, PathNode e);
    void ComputeLength();

    static void* operator new(size_t size);
    static void operator delete(void* block);

private:
    void Recompute();
    bool ReservePoints(int32_t count);
    void AddNode(const PathNode& node);
    void FreeAll();
    void Centre(float* cx, float* cy) const;

    int32_t m_pointCapacity = 0;
    PathPoint* m_points = nullptr;
    int32_t m_nodeCapacity = 0;
    PathNode* m_nodes = nullptr;
    int32_t m_pointCount = 0;
    uint32_t m_kind = kKindStraight;
    bool m_closed = true;
    int32_t m_precision = 4;
    int32_t m_nodeCount = 0;
    float m_length = 0.0f;
    float m_time = 0.0f;
};
