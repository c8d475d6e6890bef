// Path geometry: the installed path lookup.
#include "engine/object/PathGeometry.h"

namespace {

PathGeometryLookup s_lookup = nullptr;

}  // namespace

PathGeometryLookup Path_SetGeometryLookup(PathGeometryLookup lookup) {
    const PathGeometryLookup previous = s_lookup;
    s_lookup = lookup;
    return previous;
}

const PathGeometry* Path_FindGeometry(int32_t pathIndex) { return s_lookup ? s_lookup(pathIndex) : nullptr; }
