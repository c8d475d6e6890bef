// The two cached instance lists the activation built-ins walk (the room's
// live instances, and its deactivated ones) and their stale flags. A cache is
// rebuilt from the room's lists only when it is asked for while stale, so
// repeated activation calls between changes do not walk the room again.
#pragma once

#include "engine/object/Instance.h"

struct InstanceCache {
    CInstanceArray list;
    bool stale = true;
};

inline InstanceCache ActiveInstanceCache;
inline InstanceCache DeactivatedInstanceCache;

// An activation flag changed or an instance was destroyed: both caches are
// rebuilt on their next use. The lists keep their entries, so a walk in
// progress goes on over them.
inline void InstanceCaches_MarkStale() {
    ActiveInstanceCache.stale = true;
    DeactivatedInstanceCache.stale = true;
}
// Instances are being freed (purge, room deletion, game load): both caches
// go stale and drop their entries, so no walk can reach a freed instance.
inline void InstanceCaches_Invalidate() {
    InstanceCaches_MarkStale();
    ActiveInstanceCache.list.count = 0;
    DeactivatedInstanceCache.list.count = 0;
}
// Shut-down: frees both lists; they start stale again.
void InstanceCaches_Free();
