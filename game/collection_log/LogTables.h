// Lookups the collection log's fixed tables share: a script argument names a
// table entry when it is a number within the script comparison's tolerance
// of the entry's number, as a chain of case labels would match it.
#pragma once

#include <cmath>
#include <cstdint>

#include "game/common/ScriptSupport.h"

namespace collection_log {

// The entry 0 .. count-1 that the value names, or -1 when it names none
// (a value that is no number never matches a number).
inline int32_t EntryOf(const ScriptValue* v, int32_t count) {
    if (!v || !script::IsNumber(*v)) return -1;
    const double d = ScriptValue_ToReal(*v);
    if (!std::isfinite(d)) return -1;
    const double nearest = std::nearbyint(d);
    if (!script::Eq(d, nearest) || nearest < 0 || nearest >= count) return -1;
    return static_cast<int32_t>(nearest);
}

// True when the value is a number within the tolerance of n.
inline bool Is(const ScriptValue* v, double n) {
    return v && script::IsNumber(*v) && script::Eq(ScriptValue_ToReal(*v), n);
}

}  // namespace collection_log
