// The order in which the room's active list last led, for walks that want
// records some places ahead of where the links have reached.
//
// A walk over the room's list spends its time mostly waiting for records,
// and a walk along the links learns of a record only one place ahead. So the
// walk over previous positions notes where the list led, and the walks after
// it (the next frame's included, and the draw walk from the other end) ask
// for the records some places ahead from that trail. A trail gone stale
// (instances made, moved or gone since) only asks for the wrong memory:
// every walk still follows the links.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/object/Instance.h"

namespace instance_trail {

inline std::vector<CInstance*> places;
inline size_t count = 0;
inline constexpr size_t kAhead = 8;

// What the walks read lies on the record's first two lines from the flags
// (see the record's order). They are reached by byte offsets, not through
// the record: a stale trail can name an instance destroyed since, which must
// not be read as one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
inline constexpr size_t kWalkLine = offsetof(CInstance, instanceFlags);
inline constexpr size_t kSecondLine = offsetof(CInstance, xprevious);
#pragma GCC diagnostic pop

inline void Prefetch(const CInstance* instance, bool both) {
    const char* base = reinterpret_cast<const char*>(instance);
    __builtin_prefetch(base + kWalkLine);
    if (both) __builtin_prefetch(base + kSecondLine);
}

}  // namespace instance_trail

// Room for a list of `listed` instances; grows with the room, not every frame.
inline void InstanceTrail_Reserve(size_t listed) {
    if (instance_trail::places.size() < listed) instance_trail::places.resize(listed + listed / 2);
}

// Notes that place k of the walk from the list's first instance holds `instance`.
inline void InstanceTrail_Note(size_t k, CInstance* instance) {
    if (k < instance_trail::places.size()) instance_trail::places[k] = instance;
}

// Ends a noting walk that passed `walked` instances.
inline void InstanceTrail_Finish(size_t walked) {
    instance_trail::count = walked < instance_trail::places.size() ? walked : instance_trail::places.size();
}

// A walk from the first instance at place k asks for the record kAhead
// places on: its walks' line, and the line after when `both`.
inline void InstanceTrail_PrefetchAhead(size_t k, bool both) {
    if (k + instance_trail::kAhead < instance_trail::count)
        instance_trail::Prefetch(instance_trail::places[k + instance_trail::kAhead], both);
}

// The same for a walk from the last instance, k places from the end.
inline void InstanceTrail_PrefetchBehind(size_t k) {
    const size_t n = instance_trail::count;
    if (k + instance_trail::kAhead < n) instance_trail::Prefetch(instance_trail::places[n - 1 - k - instance_trail::kAhead], false);
}
