// The path table: path index to PathResource and name, filled from the PATH
// chunk and extended at run time.
//
// PathResource here is the loader's stand-in for the path subsystem's record:
// kind, closed flag, precision and control points, with the node polyline that
// instances follow, rebuilt whenever the points or settings change.
#pragma once

#include <cstdint>

#include "engine/object/PathGeometry.h"
#include "engine/platform/MemoryManager.h"

struct DataChunk;
class DataReader;

using PathPoint = PathControlPoint;

class PathResource {
public:
    PathResource() = default;  // no points, kind 0, closed, precision 4
    virtual ~PathResource();
    PathResource(const PathResource&) = delete;
    PathResource& operator=(const PathResource&) = delete;

    // Reads the PATH entry at file offset `entry`. False for a corrupt entry.
    bool ReadEntry(DataReader& file, uint64_t entry);
    // Copies kind, closed, precision and points.
    void Assign(const PathResource& source);
    // Rebuilds the geometry from the points and settings.
    void Recompute();

    // Run-time changes; each rebuilds the geometry. Point indices outside the
    // list change nothing.
    void AddPoint(float x, float y, float speed);
    void InsertPoint(int32_t n, float x, float y, float speed);  // before n, 0 <= n <= count
    void ChangePoint(int32_t n, float x, float y, float speed);
    void DeletePoint(int32_t n);  // later points move down
    void ClearPoints();
    // Adds the other path's points after this one's (the path itself included).
    void Append(const PathResource* other);
    void Reverse();
    void Shift(float dx, float dy);
    // About the middle of the points' bounding box.
    void Mirror();
    void Flip();
    void Rotate(float degrees);
    void Rescale(float xScale, float yScale);
    void SetKind(int32_t value);  // 0 or 1; anything else is 0
    void SetClosed(bool value);
    void SetPrecision(int32_t value);  // held to 0..8
    // The point, or an all-zero point outside the list.
    const PathPoint& GetPoint(int32_t n) const;
    float GetLength() const { return geometry.Length(); }
    float GetTime() const { return geometry.Time(); }
    // x, y and speed at a fraction 0..1 of the length; 0, 0, 100 without points.
    PathSample GetPosition(float t) const { return geometry.Position(t); }
    // draw_path: one line strip in the draw colour through a point for about
    // every 4 pixels of the path (and its start again when closed), at the
    // path's own place when absolute, else moved so that it starts at (x, y).
    void Draw(float x, float y, bool absolute) const;

    int32_t kind = 0;
    bool closed = true;
    int32_t precision = 4;
    PathPoint* points = nullptr;  // owned
    int32_t pointCount = 0;
    PathPolyline geometry;  // what path following reads

    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

private:
    void FreePoints();
    bool Reserve(int32_t count);  // room for count points
    void Centre(float* cx, float* cy) const;
};

// Start of every chunk pass.
void Path_Init();
bool Path_Load(DataChunk& chunk);
PathResource* Path_Get(int32_t index);
bool Path_IsValid(int32_t index);
const char* Path_GetName(int32_t index);
int32_t Path_FindIndex(const char* name);  // lowest index with that exact name
int32_t Path_Count();
int32_t Path_CountUsed();
// Appends an empty path named "__newpath" and its index.
int32_t Path_New();
// Appends a copy of a present path; -1 (nothing appended) otherwise.
int32_t Path_Duplicate(int32_t index);
// The destination copies the source. Refuses a path assigned to itself with
// "ERROR: Can not assign a path to itself!".
bool Path_Assign(int32_t destination, int32_t source);
bool Path_Delete(int32_t index);
void Path_FreeAll();
