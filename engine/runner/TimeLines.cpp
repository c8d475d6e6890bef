// Stepping instances' time lines.
#include "engine/runner/TimeLines.h"

#include "engine/code/RunState.h"
#include "engine/code/ScriptTable.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/TimelineTable.h"
#include "engine/runner/Events.h"

void Instance_SetTimeLinePosition(CInstance* instance, float x) {
    if (InstancePathTimeline* record = instance->EnsurePathTimeline()) record->timeline_position = x;
}

void Instance_SetTimeLinePrevious(CInstance* instance, float x) {
    if (InstancePathTimeline* record = instance->EnsurePathTimeline()) record->timelinePositionPrevious = x;
}

double Instance_GetTimelinePosition(const CInstance* instance) {
    return instance->pathTimeline ? static_cast<double>(instance->pathTimeline->timeline_position) : -1.0;
}

double Instance_GetTimelineSpeed(const CInstance* instance) {
    return instance->pathTimeline ? static_cast<double>(instance->pathTimeline->timeline_speed) : -1.0;
}

void Event_PerformTimeLineMoment(CInstance* self, CInstance* other, int32_t timeLineIndex, int32_t momentIndex) {
    if (PendingRoom != kPendingRoomNone) return;
    const CTimeLine* line = TimeLine_Get(timeLineIndex);
    if (!line) return;
    const ObjectEvent* event = line->GetMomentEvent(momentIndex);
    const int32_t script = line->GetMomentScript(momentIndex);
    if (!event && script < 0) return;
    const EventContextRecord saved = EventContext;
    EventContext = EventContextRecord{timeLineIndex, kEventContextTimeLine, line->GetMomentTime(momentIndex)};
    if (event) {
        if (event->code) ObjectEvent_Run(event, self, other);
    } else {
        ScriptValue result;
        result.InitUnset();
        Script_Run(script, self, other, 0, nullptr, &result);
        result.Free();
    }
    EventContext = saved;
}

void Runner_TimeLineStep() {
    Room* room = CurrentRoom;
    if (!room) return;
    const int64_t pass = InstancePassCounter++;
    for (CInstance* instance = room->activeInstances.first; instance;) {
        CInstance* next = instance->next;
        InstancePathTimeline* record = instance->pathTimeline;
        if ((instance->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) != 0 ||
            instance->creationStamp > pass || !(instance->instanceFlags & kInstanceTimelineRunning) || !record) {
            instance = next;
            continue;
        }
        const int32_t index = record->timeline_index;
        const CTimeLine* line = TimeLine_Get(index);
        const int32_t n = line ? line->GetMomentCount() : 0;
        if (n == 0) {
            instance = next;
            continue;
        }
        const float p = record->timeline_position;
        const float s = record->timeline_speed;
        const bool loops = (instance->instanceFlags & kInstanceTimelineLoops) != 0;
        const float last = static_cast<float>(line->GetMomentTime(n - 1));
        if (s >= 0.0f) {
            // Speed 0 performs the moments a direct change of the position skipped.
            const float from = s == 0.0f ? record->timelinePositionPrevious : p;
            const int32_t begin = line->MomentAtOrAfter(from);
            const int32_t end = line->MomentAtOrAfter(static_cast<double>(p) + static_cast<double>(s));
            for (int32_t m = begin; m < end; ++m) {
                Event_PerformTimeLineMoment(instance, instance, index, m);
                // A moment may end the time line or free the record.
                record = instance->pathTimeline;
                if (!record) break;
            }
            if (record) {
                if (record->timeline_position == p) record->timeline_position = p + s;
                if (loops && record->timeline_position > last) record->timeline_position = 0.0f;
                // At speed 0 the step's own position is the mark, so the
                // moments a moment's jump stepped over run next step. A
                // moving line marks where the step left it instead: its
                // moments must not run again once it is stopped.
                record->timelinePositionPrevious = s == 0.0f ? p : record->timeline_position;
            }
        } else {
            // Times in (p + s, p]: the mirror of the forward range [p, p + s).
            const int32_t stop = line->MomentAtOrBefore(static_cast<double>(p) + static_cast<double>(s));
            for (int32_t m = line->MomentAtOrBefore(p); m > stop; --m) {
                Event_PerformTimeLineMoment(instance, instance, index, m);
                record = instance->pathTimeline;
                if (!record) break;
            }
            if (record) {
                if (record->timeline_position == p) record->timeline_position = p + s;
                if (loops && record->timeline_position < 0.0f) record->timeline_position = last;
                record->timelinePositionPrevious = record->timeline_position;
            }
        }
        instance = next;
    }
}
