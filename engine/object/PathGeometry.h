// The least path geometry that path following needs: a path's length and its
// point at a fraction of that length. The path table installs the lookup from
// path index to geometry; the path resource is what it hands out.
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
