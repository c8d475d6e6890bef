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
