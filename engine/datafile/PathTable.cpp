// The path table and the loader's PATH entry reader.
#include "engine/datafile/PathTable.h"


#include "engine/code/ErrorReport.h"
#include "engine/code/ResourceTable.h"
#include "engine/datafile/DataReader.h"
#include "engine/datafile/ResourceTables.h"

namespace {

ResourceTable<PathResource> g_paths("path");

// Reads the entry's fixed words and points through the file's bounds checks,
// then hands the checked bytes to the path.
bool ReadPathEntry(DataReader& file, uint64_t entry, PathResource* path) {
    const int32_t n = file.I32(entry + 16, "path entry");
    if (file.Failed()) return false;
    if (n < 0) return file.Fail("path: point count %d is negative", n);
    if (!file.CheckArray(entry + 20, uint32_t(n), 12, "path points")) return false;
    const uint64_t size = 20 + 12 * uint64_t(n);
    const uint8_t* bytes = file.Bytes(entry, size, "path entry");
    return bytes && path->LoadFromData(bytes, size);
}

}  // namespace

bool Path_Load(DataChunk& chunk) {
    return Resource_ReadList(
        chunk, "path list",
        [](int32_t count) {
            g_paths.FreeAll();
            return g_paths.SetCount(count);
        },
        [&chunk](int32_t i, uint64_t entry) {
            PathResource* p = new PathResource();
            g_paths.Set(i, p, nullptr);
            if (!ReadPathEntry(chunk.file, entry, p)) return false;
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
    if (destination == source) {
        Error_Report("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    PathResource* to = g_paths.Get(destination);
    if (!to) {
        to = new PathResource();
        g_paths.Set(destination, to, g_paths.NameOf(destination));
    }
    to->Assign(*from);
    return true;
}

bool Path_Delete(int32_t index) { return g_paths.Delete(index); }
void Path_FreeAll() { g_paths.FreeAll(); }
