// The cached instance lists of the activation built-ins.
#include "engine/object/InstanceCaches.h"

void InstanceCaches_Free() {
    ActiveInstanceCache.list.Free();
    DeactivatedInstanceCache.list.Free();
    InstanceCaches_MarkStale();
}
