// Event dispatch, nesting guard, event context and the room code's dispatcher.
#include "engine/runner/Events.h"

#include "engine/code/CodeEntry.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/RuntimeError.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/RoomInstances.h"
#include "engine/room/RoomEvents.h"
#include "engine/variable/VariableServices.h"

namespace {

// Takes an event request to the code stored for it in three steps: a filter on raised errors and
// pending room changes, a lookup by object index, type and subtype, and a run under a depth count
// with the event context set. The public functions differ in which steps they apply, and the
// dispatcher class performs the room code's requests through the same helpers. Depth and context
// are globals shared by nested events, so each run puts them back.
constexpr int32_t kTypeCreate = 0;
constexpr int32_t kTypeDestroy = 1;
constexpr int32_t kTypeAlarm = 2;
constexpr int32_t kTypeOther = 7;
constexpr int32_t kTypeCleanUp = 12;
constexpr int32_t kTypePreCreate = 14;

inline bool PassesFilter(const CInstance* instance, int32_t type) {
    // Clean Up is decided before the room check: a pending room change does not hold it back, only
    // a raised error does.
    if (type == kTypeCleanUp) return !g_ErrorRaised;
    if (PendingRoom == kPendingRoomNone) return true;
    // Instances that outlive the change (persistent ones, or all of a
    // persistent room) run every event; the others still get Create, Destroy,
    // Alarm, Other and Pre-Create.
    const bool persistent = (instance && instance->IsPersistent()) || (CurrentRoom && CurrentRoom->persistent);
    if (persistent) return true;
    // With a room pending, type 3 on a non-persistent instance in a non-persistent room gives
    // false and is dropped, while type 2 still runs.
    return type == kTypeCreate || type == kTypeDestroy || type == kTypeAlarm || type == kTypeOther ||
           type == kTypePreCreate;
}

inline bool RunEvent(const ObjectEvent* event, CInstance* self, CInstance* other) {
    VariableRunnerServices& services = VariableServices_Runner();
    const bool relative = services.actionRelative;
    // Each event starts with the flag false and the caller's value returns afterwards, so a nested
    // event cannot change how the outer one goes on.
    services.actionRelative = false;
    bool ran = true;
    if (Code_IsEventRow(event->code)) {
        // Nothing reads a result here: none to make and free.
        Code_ExecuteEventRow(self, other, event->code);
    } else {
        ScriptValue result;
        result.InitUnset();
        ran = Code_ExecuteWithReport(self, other, event->code, &result, 0);
        result.Free();
    }
    services.actionRelative = relative;
    return ran;
}

// The found event under the nesting guard and in its event context.
inline bool RunFound(const ObjectEvent* event, CInstance* self, CInstance* other, int32_t type, int32_t subtype) {
    // The increment comes before the test, so events nested exactly kEventDepthLimit deep still
    // run and the next one is reported instead. That path takes back its own increment and has not
    // touched the context.
    if (++EventDepth > kEventDepthLimit) {
        const int reported = Error_Report(kEventRecursionText, true);
        --EventDepth;
        return reported != 0;
    }
    // Copied by value, since events run from inside this one overwrite the global, and an
    // inherited call made after such a nested event still needs this event's context.
    const EventContextRecord saved = EventContext;
    EventContext = EventContextRecord{event->definingObject, type, subtype};
    const bool result = event->code ? RunEvent(event, self, other) : false;
    --EventDepth;
    EventContext = saved;
    return result;
}

inline const ObjectEvent* FindEvent(int32_t objectIndex, int32_t type, int32_t subtype) {
    const ObjectDef* definition = Object_Get(objectIndex);
    return definition ? definition->FindEvent(type, subtype) : nullptr;
}

inline bool DispatchTo(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    const ObjectEvent* event = FindEvent(objectIndex, type, subtype);
    return event ? RunFound(event, self, other, type, subtype) : false;
}

inline bool PerformOwn(CInstance* self, CInstance* other, int32_t type, int32_t subtype) {
    if (!self || !PassesFilter(self, type)) return false;
    return DispatchTo(self, other, self->objectIndex, type, subtype);
}

// The dispatch as the room code sees it.
class RunnerEventDispatcher final : public RoomEventDispatcher {
public:
    // RoomEventDispatcher
    void Perform(CInstance* self, CInstance* other, int32_t type, int32_t subtype) override {
        PerformOwn(self, other, type, subtype);
    }
    // One lookup serves both the question and the run.
    bool PerformIfHas(CInstance* self, CInstance* other, int32_t type, int32_t subtype) override {
        const ObjectEvent* event = FindEvent(self->objectIndex, type, subtype);
        if (!event) return false;
        if (PassesFilter(self, type)) RunFound(event, self, other, type, subtype);
        // Tells that the event exists, not that it ran: true comes back even when the filter held
        // it.
        return true;
    }
    bool HasEvent(CInstance* instance, int32_t type, int32_t subtype) override {
        const ObjectDef* d = Object_Get(instance->objectIndex);
        return d && d->HasEvent(type, subtype);
    }
    bool AnyHasEvent(int32_t type, int32_t subtype) override { return EventMap::AnyMapStores(type, subtype); }
    // Room Start, Room End, Game Start and Game End follow the dispatch's
    // rules for a pending room change.
    void PerformOnAll(int32_t type, int32_t subtype) override { Event_PerformOnAll(type, subtype); }
    void PerformObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) override {
        Event_PerformObject(self, other, objectIndex, type, subtype);
    }
    void PerformInherited(CInstance* self, CInstance* other) override { Event_InheritedDirect(self, other); }
    void Dispatch(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) override {
        Event_Dispatch(self, other, objectIndex, type, subtype);
    }
};

RunnerEventDispatcher g_dispatcher;
RoomEventDispatcher* g_prevDispatcher = nullptr;
bool g_installed = false;

}  // namespace

void Events_Install() {
    // Without this guard a second install would overwrite the remembered dispatcher, and
    // uninstalling could no longer put the earlier one back.
    if (g_installed) return;
    g_installed = true;
    g_prevDispatcher = RoomEvents_SetDispatcher(&g_dispatcher);
}

void Events_Uninstall() {
    if (!g_installed) return;
    g_installed = false;
    RoomEvents_SetDispatcher(g_prevDispatcher);
}

bool Event_PassesFilter(const CInstance* instance, int32_t type) { return PassesFilter(instance, type); }

bool ObjectEvent_Run(const ObjectEvent* event, CInstance* self, CInstance* other) { return RunEvent(event, self, other); }

bool Event_Dispatch(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    // Skips the filter, unlike Event_PerformObject, so the event runs even while a room change is
    // pending.
    return DispatchTo(self, other, objectIndex, type, subtype);
}

bool Event_PerformObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t subtype) {
    if (!PassesFilter(self, type)) return false;
    return DispatchTo(self, other, objectIndex, type, subtype);
}

bool Event_Perform(CInstance* self, CInstance* other, int32_t type, int32_t subtype) {
    return PerformOwn(self, other, type, subtype);
}

void Event_PerformOnAll(int32_t type, int32_t subtype) {
    Room* room = CurrentRoom;
    if (PendingRoom != kPendingRoomNone || !room) return;
    for (CInstance* instance = room->activeInstances.first; instance;) {
        // Read before the event runs, because its code may take this instance out of the list.
        CInstance* next = instance->next;
        // Tested at each instance's turn, so one marked by an earlier event of this walk is passed
        // over. A room change requested midway does not end the walk; the filter then decides for
        // the rest.
        if ((instance->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0 &&
            PassesFilter(instance, type))
            DispatchTo(instance, instance, instance->objectIndex, type, subtype);
        instance = next;
    }
}

bool Event_InheritedDirect(CInstance* self, CInstance* other) {
    // Starts from the object in the context, not from self's own. If C inherits an event defined
    // in B, the context holds B and the search goes on at B's parent; starting from C would find
    // B's event again and recurse.
    const ObjectDef* definition = Object_Get(EventContext.objectIndex);
    if (!definition || !definition->parent) return false;
    return Event_PerformObject(self, other, definition->parent->Index(), EventContext.type, EventContext.subtype);
}
