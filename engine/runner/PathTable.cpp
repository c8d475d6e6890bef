// The path table and the loader's PATH entry reader.
#include "engine/runner/PathTable.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "engine/code/ErrorReport.h"
#include "engine/runner/ResourceTables.h"

namespace {

// Keeps the paths in one table addressed by index and turns changes to their points into fresh
// geometry. Path_Load fills the table from the data file, and the Path_ functions look up, add,
// copy and delete records in it. Each record owns its point array. An edit that succeeds changes
// the points or settings first and then calls Recompute, which rebuilds the geometry from them.
ResourceTable<PathResource> g_paths("path");

}  // namespace

PathResource::~PathResource() { FreePoints(); }

// Leaves a null array and a zero count, so a second call does nothing. The geometry is not rebuilt
// here; callers that keep the record do that once the new points are in.
void PathResource::FreePoints() {
    if (points) MM_FREE(points);
    points = nullptr;
    pointCount = 0;
}

// The entry holds kind at +4, closed at +8, precision at +12, the count at +16 and then 12 bytes
// per point, so point 2 starts at entry + 44. The name at +0 is left to Path_Load.
bool PathResource::ReadEntry(DataReader& file, uint64_t entry) {
    FreePoints();
    kind = file.I32(entry + 4, "path entry");
    closed = file.I32(entry + 8) != 0;
    precision = file.I32(entry + 12);
    const int32_t n = file.I32(entry + 16);
    if (file.Failed()) return false;
    if (n < 0) return file.Fail("path: point count %d is negative", n);
    // Checked before the allocation, so a count that is rejected sizes no array.
    if (!file.CheckArray(entry + 20, uint32_t(n), 12, "path points")) return false;
    if (n > 0) {
        points = static_cast<PathPoint*>(MM_ALLOC(sizeof(PathPoint) * size_t(n), true));
        for (int32_t i = 0; i < n; ++i) {
            const uint64_t at = entry + 20 + 12 * uint64_t(i);
            points[i] = PathPoint{file.F32(at), file.F32(at + 4), file.F32(at + 8)};
        }
        pointCount = n;
    }
    Recompute();
    return true;
}

void PathResource::Assign(const PathResource& source) {
    // Without this, FreePoints would release the very points about to be copied.
    if (&source == this) return;
    FreePoints();
    kind = source.kind;
    closed = source.closed;
    precision = source.precision;
    if (source.pointCount > 0) {
        points = static_cast<PathPoint*>(MM_ALLOC(sizeof(PathPoint) * size_t(source.pointCount), false));
        std::memcpy(points, source.points, sizeof(PathPoint) * size_t(source.pointCount));
        pointCount = source.pointCount;
    }
    Recompute();
}

void PathResource::Recompute() { geometry.Build(points, pointCount, kind, closed, precision); }

// The argument is the total wanted, not the number to add, and pointCount stays as it was. On
// failure the old pointer is kept, so callers can simply give up.
bool PathResource::Reserve(int32_t count) {
    if (count <= 0) return true;
    void* grown = MM_REALLOC(points, sizeof(PathPoint) * size_t(count));
    if (!grown) return false;
    points = static_cast<PathPoint*>(grown);
    return true;
}

void PathResource::AddPoint(float x, float y, float speed) { InsertPoint(pointCount, x, y, speed); }

void PathResource::InsertPoint(int32_t n, float x, float y, float speed) {
    if (n < 0 || n > pointCount || !Reserve(pointCount + 1)) return;
    // Opens a gap by moving the tail up one place: with 4 points and n = 1, points 1 to 3 move to
    // 2 to 4. When n equals pointCount nothing moves and the point is appended.
    std::memmove(points + n + 1, points + n, sizeof(PathPoint) * size_t(pointCount - n));
    points[n] = PathPoint{x, y, speed};
    ++pointCount;
    Recompute();
}

void PathResource::ChangePoint(int32_t n, float x, float y, float speed) {
    if (n < 0 || n >= pointCount) return;
    points[n] = PathPoint{x, y, speed};
    Recompute();
}

void PathResource::DeletePoint(int32_t n) {
    if (n < 0 || n >= pointCount) return;
    // Closes the gap over point n; for the last point the size is zero. The array keeps its size,
    // unlike in ClearPoints.
    std::memmove(points + n, points + n + 1, sizeof(PathPoint) * size_t(pointCount - n - 1));
    --pointCount;
    Recompute();
}

void PathResource::ClearPoints() {
    FreePoints();
    Recompute();
}

void PathResource::Append(const PathResource* other) {
    if (!other) return;
    const int32_t added = other->pointCount;
    // The subtraction tests for overflow without causing it.
    if (added <= 0 || pointCount > INT32_MAX - added || !Reserve(pointCount + added)) return;
    // Read the source after the growth: appending a path to itself moves it.
    std::memcpy(points + pointCount, other->points, sizeof(PathPoint) * size_t(added));
    // Raised only after the copy, which uses the old count as its destination.
    pointCount += added;
    Recompute();
}

void PathResource::Reverse() {
    if (pointCount < 2) return;
    // Speeds travel with their points; with an odd count the middle one stays put.
    for (int32_t i = 0, j = pointCount - 1; i < j; ++i, --j) {
        const PathPoint t = points[i];
        points[i] = points[j];
        points[j] = t;
    }
    Recompute();
}

void PathResource::Shift(float dx, float dy) {
    for (int32_t i = 0; i < pointCount; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    Recompute();
}

// The middle of the bounding box, not the average: x values 0, 0 and 10 give 5. With no points the
// starting limits cancel out to 0.
void PathResource::Centre(float* cx, float* cy) const {
    float minX = 100000000.0f, minY = 100000000.0f;
    float maxX = -100000000.0f, maxY = -100000000.0f;
    for (int32_t i = 0; i < pointCount; ++i) {
        // Separate tests rather than else branches, because the first point has to set both
        // limits.
        if (points[i].x > maxX) maxX = points[i].x;
        if (points[i].x < minX) minX = points[i].x;
        if (points[i].y > maxY) maxY = points[i].y;
        if (points[i].y < minY) minY = points[i].y;
    }
    *cx = (maxX + minX) / 2.0f;
    *cy = (maxY + minY) / 2.0f;
}

void PathResource::Mirror() { Rescale(-1.0f, 1.0f); }
void PathResource::Flip() { Rescale(1.0f, -1.0f); }

// Turns about the bounding box's middle: at 90 degrees a point 10 to the right of it ends 10
// above, where y grows downwards.
void PathResource::Rotate(float degrees) {
    float cx = 0.0f, cy = 0.0f;
    Centre(&cx, &cy);
    Shift(-cx, -cy);
    const float r = degrees * 3.1415927f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    for (int32_t i = 0; i < pointCount; ++i) {
        // Both old values are held because the new y still needs the old x.
        const float dx = points[i].x, dy = points[i].y;
        points[i].x = c * dx + s * dy;
        points[i].y = c * dy - s * dx;
    }
    Recompute();
    Shift(cx, cy);
}

// Scales about the middle, so Mirror turns x values 2, 6, 10 into 10, 6, 2 and the path keeps its
// place.
void PathResource::Rescale(float xScale, float yScale) {
    float cx = 0.0f, cy = 0.0f;
    Centre(&cx, &cy);
    Shift(-cx, -cy);
    for (int32_t i = 0; i < pointCount; ++i) {
        points[i].x *= xScale;
        points[i].y *= yScale;
    }
    Recompute();
    Shift(cx, cy);
}

void PathResource::SetKind(int32_t value) {
    kind = (value == 0 || value == 1) ? value : 0;
    Recompute();
}

void PathResource::SetClosed(bool value) {
    closed = value;
    Recompute();
}

void PathResource::SetPrecision(int32_t value) {
    precision = value < 0 ? 0 : (value > 8 ? 8 : value);
    Recompute();
}

// The reference points into the array, so do not hold it across an edit that may move or free the
// points. An index out of range gives a shared zero point.
const PathPoint& PathResource::GetPoint(int32_t n) const {
    static const PathPoint kNone{0.0f, 0.0f, 0.0f};
    return (n >= 0 && n < pointCount) ? points[n] : kNone;
}

bool Path_Load(DataChunk& chunk) {
    return Resource_ReadList(
        chunk, "path list",
        [](int32_t count) {
            // The old records go before the table takes its new size.
            g_paths.FreeAll();
            return g_paths.SetCount(count);
        },
        [&chunk](int32_t i, uint64_t entry) {
            PathResource* p = new PathResource();
            // Stored before it is read, so a record whose entry fails still belongs to the table.
            g_paths.Set(i, p, nullptr);
            if (!p->ReadEntry(chunk.file, entry)) return false;
            g_paths.SetName(i, chunk.file.StringRef(entry, "path name"));
            return !chunk.file.Failed();
        });
}

void Path_Init() { Path_FreeAll(); }
PathResource* Path_Get(int32_t index) { return g_paths.Get(index); }
bool Path_IsValid(int32_t index) { return g_paths.IsValid(index); }
const char* Path_GetName(int32_t index) { return g_paths.GetName(index); }
int32_t Path_FindIndex(const char* name) { return g_paths.FindFirst(name); }
int32_t Path_Count() { return g_paths.Count(); }
int32_t Path_CountUsed() { return g_paths.CountUsed(); }
int32_t Path_New() { return g_paths.Append(new PathResource()); }

int32_t Path_Duplicate(int32_t index) {
    const PathResource* source = g_paths.Get(index);
    if (!source) return -1;
    PathResource* copy = new PathResource();
    copy->Assign(*source);
    return g_paths.Append(copy);
}

bool Path_Assign(int32_t destination, int32_t source) {
    const PathResource* from = g_paths.Get(source);
    if (!from || destination < 0 || destination >= g_paths.Count()) return false;
    // Reached only when the index holds a path; an empty or invalid source has already failed
    // without a message.
    if (destination == source) {
        Error_Report("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    PathResource* to = g_paths.Get(destination);
    if (!to) {
        to = new PathResource();
        // An empty slot gets a new record under the name it already had. An occupied one is
        // overwritten in place, so its pointer stays good.
        g_paths.Set(destination, to, g_paths.NameOf(destination));
    }
    to->Assign(*from);
    return true;
}

bool Path_Delete(int32_t index) { return g_paths.Delete(index); }
void Path_FreeAll() { g_paths.FreeAll(); }
