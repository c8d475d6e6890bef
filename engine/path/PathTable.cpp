// The path table and its run-time changes.
#include "engine/path/PathTable.h"

#include "engine/code/ErrorReport.h"
#include "engine/code/ResourceTable.h"

namespace {

// Holds the single table of paths and forwards the Path_ calls to it. The functions that create,
// copy or assign paths build PathResource objects here and hand them to the table, which then owns
// them.
ResourceTable<PathResource> g_paths("path");

}  // namespace

bool Path_Reset(int32_t count) {
    g_paths.FreeAll();
    return g_paths.SetCount(count);
}
void Path_Put(int32_t index, PathResource* path, const char* name) { g_paths.Set(index, path, name); }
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
    // The source is tested before the self-assignment check, so an empty slot assigned to itself
    // returns false with no message.
    if (!from || destination < 0 || destination >= g_paths.Count()) return false;
    if (destination == source) {
        Error_Report("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    PathResource* to = g_paths.Get(destination);
    // A slot within range can be empty. It gets a new path and is given back the name it already
    // has, because Set takes the path and the name together.
    if (!to) {
        to = new PathResource();
        g_paths.Set(destination, to, g_paths.NameOf(destination));
    }
    to->Assign(*from);
    return true;
}

bool Path_Delete(int32_t index) { return g_paths.Delete(index); }
void Path_FreeAll() { g_paths.FreeAll(); }
