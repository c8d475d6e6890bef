// Object events into game code: the dispatch of one event of an instance
// (found in its object's merged event map), the guard against runaway
// nesting, the running-event context, the filter that holds events back while
// a room change is pending, and event_inherited. Installing the events also
// hands the room code its event hook; the per-step passes walk the object
// module's per-object instance lists (object/ObjectInstances.h).
#pragma once

#include <cstdint>

#include "engine/object/ObjectInstances.h"

class CInstance;
struct ObjectEvent;

// Nesting count of running events and its limit.
inline int32_t EventDepth = 0;
inline constexpr int32_t kEventDepthLimit = 32;
inline constexpr const char* kEventRecursionText =
    "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting";

// Nothing for a null instance; else Event_PerformObject with its own object.
bool Event_Perform(CInstance* self, CInstance* other, int32_t type, int32_t subtype);
// The pending-room filter, then Event_Dispatch.
bool Event_PerformObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// Every live instance of the current room's active list (itself as other);
// nothing when a room change is pending at entry or there is no room.
void Event_PerformOnAll(int32_t type, int32_t subtype);
// Finds and runs the event: false when the object or its event does not exist.
bool Event_Dispatch(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
// event_inherited: the running event of the defining object's parent.
bool Event_InheritedDirect(CInstance* self, CInstance* other);
// Runs the record's code with (self, other).
bool ObjectEvent_Run(const ObjectEvent* event, CInstance* self, CInstance* other);
// True when an event of this type may run on the instance now.
bool Event_PassesFilter(const CInstance* instance, int32_t type);

// Installs the room code's event dispatcher; Events_Uninstall takes it away
// again.
void Events_Install();
void Events_Uninstall();
