// Deferred depth changes. A change of an instance's depth never reorders the
// room at once: the instance is queued on DepthChangeList (RoomInstances.h,
// each instance once), and after each phase of the frame the runner applies
// the queue here. In the layer model instances move between layers; otherwise
// the current room's active list is re-sorted.
#pragma once

// Applies and empties the queue against the current room. Without layers:
// every queued, active instance is first unlinked, then all are inserted again
// by depth in queue order, so queued instances that end at one depth come out
// in queue order after the unqueued instances of that depth. Deactivated
// instances are dropped from the queue untouched.
void Runner_ApplyDepthChanges();
