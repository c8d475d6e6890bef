// How the room code runs object events. Events are performed by the frame's
// event dispatch, which sits above this module: it installs a dispatcher here
// (tests install one that records the calls). Without one, no event runs.
// The modules between this one and the dispatch (built-ins, input events,
// asynchronous results) run their events through it too.
#pragma once

#include <cstdint>

class CInstance;

// Event types and the subtypes of the "other" events the room code runs.
inline constexpr int32_t kEventCreate = 0;
inline constexpr int32_t kEventDestroy = 1;
inline constexpr int32_t kEventOther = 7;
inline constexpr int32_t kEventCleanUp = 12;
inline constexpr int32_t kEventPreCreate = 14;
inline constexpr int32_t kOtherGameStart = 2;
inline constexpr int32_t kOtherGameEnd = 3;
inline constexpr int32_t kOtherRoomStart = 4;
inline constexpr int32_t kOtherRoomEnd = 5;

class RoomEventDispatcher {
public:
    virtual ~RoomEventDispatcher() = default;
    // Performs the event of the instance's object (inherited ones included)
    // with `other` as the other instance; nothing when the object has none.
    virtual void Perform(CInstance* self, CInstance* other, int32_t type, int32_t subtype) = 0;
    // True when the instance's object has the event (inherited ones included).
    virtual bool HasEvent(CInstance* instance, int32_t type, int32_t subtype) = 0;
    // HasEvent, and when true Perform: true when the object has the event,
    // whether or not it ran. A dispatch may answer both with one lookup.
    virtual bool PerformIfHas(CInstance* self, CInstance* other, int32_t type, int32_t subtype) {
        if (!HasEvent(self, type, subtype)) return false;
        Perform(self, other, type, subtype);
        return true;
    }
    // False only when HasEvent is false for every instance whatever its
    // object, so that a walk over all instances asking it can be left out.
    // Default: true (ask each instance).
    virtual bool AnyHasEvent(int32_t type, int32_t subtype) { return true; }
    // Performs the event on every instance of the current room (Room Start,
    // Room End, Game Start, Game End). The runner's dispatch brings its rules
    // for a pending room change; this default walks the room's active list
    // as RoomEvents_PerformOnAll describes.
    virtual void PerformOnAll(int32_t type, int32_t subtype);
    // The event as `objectIndex` defines it (inherited ones included), held
    // back as the dispatch's filter for a pending room change says
    // (event_perform_object). Default: nothing.
    virtual void PerformObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {}
    // The running event of the defining object's parent (event_inherited).
    // Default: nothing.
    virtual void PerformInherited(CInstance* self, CInstance* other) {}
    // The event as `objectIndex` defines it, with no filter: what a pass over
    // the instances listed for an event performs. Default: nothing.
    virtual void Dispatch(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {}
};

// Returns the previous dispatcher; null removes it.
RoomEventDispatcher* RoomEvents_SetDispatcher(RoomEventDispatcher* dispatcher);
RoomEventDispatcher* RoomEvents_Dispatcher();

namespace room_events_detail {
inline RoomEventDispatcher* dispatcher = nullptr;  // the draw walks reach it for every instance
}

inline void RoomEvents_Perform(CInstance* self, CInstance* other, int32_t type, int32_t subtype) {
    if (RoomEventDispatcher* d = room_events_detail::dispatcher; d && self) d->Perform(self, other, type, subtype);
}
inline bool RoomEvents_HasEvent(CInstance* instance, int32_t type, int32_t subtype) {
    RoomEventDispatcher* d = room_events_detail::dispatcher;
    return d && instance && d->HasEvent(instance, type, subtype);
}
inline bool RoomEvents_PerformIfHas(CInstance* self, CInstance* other, int32_t type, int32_t subtype) {
    RoomEventDispatcher* d = room_events_detail::dispatcher;
    return d && self && d->PerformIfHas(self, other, type, subtype);
}
// The dispatcher's AnyHasEvent; false without a dispatcher (no instance has an event then).
bool RoomEvents_AnyHasEvent(int32_t type, int32_t subtype);
// Performs the event on all instances through the dispatcher. The default walk
// visits every live instance of the current room's active list (itself as
// other), in list order; instances made by these events are not visited, and
// the next instance is taken before each event runs.
void RoomEvents_PerformOnAll(int32_t type, int32_t subtype);
// The dispatcher's PerformObject, PerformInherited and Dispatch; nothing for
// a null self or without a dispatcher (PerformInherited: nor for a self that
// is no game instance).
void RoomEvents_PerformObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
void RoomEvents_PerformInherited(CInstance* self, CInstance* other);
void RoomEvents_Dispatch(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype);
