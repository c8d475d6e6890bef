// The per-step instance passes of a frame.
#include "engine/runner/StepPasses.h"

#include "engine/code/RunState.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/room/DepthChanges.h"
#include "engine/room/EventObjectLists.h"
#include "engine/room/Room.h"
#include "engine/room/RoomEvents.h"
#include "engine/runner/Events.h"
#include "engine/runner/Profiler.h"
#include "engine/runner/RunnerHost.h"

namespace {

constexpr uint32_t kSkipFlags = kInstanceMarkedForDestruction | kInstanceDeactivated;

FrameDrawHook g_drawHook = nullptr;

// The common shape of a pass: the objects that define (type, subtype), each
// over its own live instances that are old enough. `visit` decides what runs.
template <typename Visit>
void ForEachWithEvent(int32_t type, int32_t subtype, Visit visit) {
    const int64_t pass = InstancePassCounter++;
    const int32_t objectCount = ObjectLists_Count(type, subtype);
    const int32_t* objects = ObjectLists_Objects(type, subtype);
    for (int32_t o = 0; o < objectCount; ++o) {
        const int32_t objectIndex = objects[o];
        for (int32_t i = 0; i < ObjectInstances_Count(objectIndex);) {
            CInstance* instance = ObjectInstances_At(objectIndex, i);
            if ((instance->instanceFlags & kSkipFlags) == 0 && instance->creationStamp <= pass) visit(instance);
            // An event may take instances off the list: go on from where this one now is.
            if (ObjectInstances_At(objectIndex, i) == instance) {
                ++i;
            } else {
                int32_t j = i < ObjectInstances_Count(objectIndex) ? i : ObjectInstances_Count(objectIndex) - 1;
                while (j >= 0 && ObjectInstances_At(objectIndex, j) != instance) --j;
                i = j >= 0 ? j + 1 : i;
            }
        }
    }
}

bool HasShape(const CInstance* instance) { return Instance_FindSprite(instance->CollisionSpriteIndex()) != nullptr; }

void RefreshBox(CInstance* instance) {
    if (instance->instanceFlags & kInstanceBBoxDirty) instance->ComputeBoundingBox(true);
}

}  // namespace

void Runner_StepAnimation(CInstance* instance) {
    // Sprites carry no speed of their own yet, so both file formats advance
    // by the image speed per frame.
    instance->image_index += instance->image_speed;
    const SpriteShape* sprite = Instance_FindSprite(instance->sprite_index);
    const float n = sprite ? static_cast<float>(sprite->frameCount) : 0.0f;
    if (instance->image_index >= n) {
        instance->image_index -= n;
    } else if (instance->image_index < 0.0f) {
        instance->image_index += n;
    } else {
        return;
    }
    if (ObjectLists_Count(kEventOther, kOtherAnimationEnd) > 0) Event_Perform(instance, instance, kEventOther, kOtherAnimationEnd);
}

FrameNotes Runner_StepPrevious() {
    FrameNotes notes;
    Room* room = CurrentRoom;
    if (!room) return notes;
    for (CInstance* instance = room->activeInstances.first; instance;) {
        CInstance* next = instance->next;
        instance->xprevious = instance->x;
        instance->yprevious = instance->y;
        if (InstancePathTimeline* record = instance->pathTimeline) {
            record->path_positionprevious = record->path_position;
            if (record->path_index >= 0) notes.anyPath = true;
        }
        if (instance->instanceFlags & kInstanceTimelineRunning) notes.anyTimeLine = true;
        Runner_StepAnimation(instance);
        instance = next;
    }
    return notes;
}

void Runner_StepEvents(int32_t subtype) {
    Profiler_PushIfActive(kProfilerGroupSection, kProfHandleStep);
    ForEachWithEvent(kEventStep, subtype,
                     [subtype](CInstance* instance) { Event_Perform(instance, instance, kEventStep, subtype); });
    Profiler_PopIfActive();
}

void Runner_AlarmEvents() {
    Profiler_PushIfActive(kProfilerGroupSection, kProfHandleAlarm);
    for (int32_t n = 0; n < kInstanceAlarmCount; ++n) {
        ForEachWithEvent(kEventAlarm, n, [n](CInstance* instance) {
            if (instance->alarms[n] < 0) return;
            // An alarm set to 0 by game code turns off without firing.
            if (--instance->alarms[n] == 0) Event_Perform(instance, instance, kEventAlarm, n);
        });
    }
    Profiler_PopIfActive();
}

void Runner_BoundaryEvents() {
    Room* room = CurrentRoom;
    if (!room) return;
    const float width = static_cast<float>(room->width);
    const float height = static_cast<float>(room->height);
    ForEachWithEvent(kEventOther, kOtherOutsideRoom, [&](CInstance* instance) {
        bool inside;
        if (HasShape(instance)) {
            RefreshBox(instance);
            const InstanceBBox& b = instance->bbox;
            inside = b.right >= 0 && b.left <= room->width && b.bottom >= 0 && b.top <= room->height;
        } else {
            inside = instance->x >= 0.0f && instance->x <= width && instance->y >= 0.0f && instance->y <= height;
        }
        if (inside) {
            instance->instanceFlags &= ~kInstanceWasOutsideRoom;
            return;
        }
        if (!(instance->instanceFlags & kInstanceWasOutsideRoom))
            Event_Perform(instance, instance, kEventOther, kOtherOutsideRoom);
        instance->instanceFlags |= kInstanceWasOutsideRoom;
    });
    ForEachWithEvent(kEventOther, kOtherIntersectBoundary, [&](CInstance* instance) {
        bool crossing;
        if (HasShape(instance)) {
            RefreshBox(instance);
            const InstanceBBox& b = instance->bbox;
            crossing = b.left < 0 || b.right > room->width || b.top < 0 || b.bottom > room->height;
        } else {
            crossing = instance->x < 0.0f || instance->x > width || instance->y < 0.0f || instance->y > height;
        }
        if (crossing) Event_Perform(instance, instance, kEventOther, kOtherIntersectBoundary);
    });
}

bool Runner_StepMotion(bool anyPath) {
    (void)anyPath;  // paths are stepped per instance; the physics world would use it
    Room* room = CurrentRoom;
    if (!room) return false;
    Profiler_PushIfActive(kProfilerGroupSection, kProfHandleInstanceMovement);
    if (room->physicsWorld) {
        // Physics worlds step through their own subsystem; none exists yet.
        Profiler_PopIfActive();
        return true;
    }
    const int64_t pass = InstancePassCounter++;
    for (CInstance* instance = room->activeInstances.first; instance;) {
        CInstance* next = instance->next;
        if ((instance->instanceFlags & kSkipFlags) == 0) {
            if (instance->friction != 0.0f || instance->gravity != 0.0f) instance->ApplyFrictionGravity();
            if (instance->pathTimeline && instance->pathTimeline->path_index >= 0 && instance->StepPath() &&
                instance->creationStamp <= pass)
                Event_Perform(instance, instance, kEventOther, kOtherEndOfPath);
            if (instance->hspeed != 0.0f || instance->vspeed != 0.0f)
                instance->SetPosition(instance->x + instance->hspeed, instance->y + instance->vspeed);
        }
        instance = next;
    }
    Profiler_PopIfActive();
    return false;
}

void Runner_ApplyDeferred() {
    Room* room = CurrentRoom;
    if (ActivatedList.count == 0 && ChangedObjectList.count == 0 && DepthChangeList.count == 0 &&
        !Room_ActivationChanged[0] && !Room_ActivationChanged[1])
        return;
    Profiler_PushIfActive(kProfilerGroupSection, kProfUpdateActiveLists);
    if (room && (ActivatedList.count || Room_ActivationChanged[0] || Room_ActivationChanged[1]))
        Room_ApplyActivation(room);
    ActivatedList.count = 0;
    Room_ActivationChanged[0] = Room_ActivationChanged[1] = false;
    // Applying a change may queue nothing new here, but walk by index anyway.
    for (int32_t i = 0; i < ChangedObjectList.count; ++i) ChangedObjectList.items[i]->ApplyObjectChange();
    ChangedObjectList.count = 0;
    if (DepthChangeList.count) Runner_ApplyDepthChanges();
    Profiler_PopIfActive();
}

void Runner_ClearDeferred() {
    ActivatedList.count = 0;
    ChangedObjectList.count = 0;
    DepthChangeList.count = 0;
}

FrameDrawHook Runner_SetDrawHook(FrameDrawHook hook) {
    FrameDrawHook old = g_drawHook;
    g_drawHook = hook;
    return old;
}

void Runner_DrawFrame() {
    if (g_drawHook) {
        g_drawHook();
        return;
    }
    RunnerHost_Graphics().DrawFrame();
    Runner_DrawEventsStandIn();
}

void Runner_DrawEventsStandIn() {
    static constexpr int32_t kPhases[] = {76, 72, 0, 73, 77, 74, 64, 75};
    for (int32_t subtype : kPhases) {
        if (ObjectLists_Count(kEventDraw, subtype) == 0) continue;
        Room* room = CurrentRoom;
        if (!room) return;
        // Deeper instances first: the list runs from the lowest depth up.
        for (CInstance* instance = room->activeInstances.last; instance;) {
            CInstance* prev = instance->prev;
            if ((instance->instanceFlags & kSkipFlags) == 0 && instance->IsVisible())
                Event_Perform(instance, instance, kEventDraw, subtype);
            instance = prev;
        }
    }
}

void Runner_DispatchPass(int32_t type, int32_t subtype) {
    ForEachWithEvent(type, subtype, [type, subtype](CInstance* instance) {
        Event_Dispatch(instance, instance, instance->objectIndex, type, subtype);
    });
}
