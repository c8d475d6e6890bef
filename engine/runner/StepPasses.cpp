// The per-step instance passes of a frame.
#include "engine/runner/StepPasses.h"

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/code/CrMath.h"
#include "engine/code/RunState.h"
#include "engine/datafile/ListedPass.h"
#include "engine/draw/FrameDraw.h"
#include "engine/object/Instance.h"
#include "engine/object/InstanceTrail.h"
#include "engine/object/RoomInstances.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/room/DepthChanges.h"
#include "engine/room/EventObjectLists.h"
#include "engine/room/Room.h"
#include "engine/room/RoomEvents.h"
#include "engine/runner/Events.h"
#include "engine/runner/PhysicsRunnerServices.h"
#include "engine/runner/Profiler.h"
#include "engine/runstate/GameSpeed.h"
#include "engine/runstate/RunnerHost.h"

namespace {

// Runs the parts of a game frame that touch instances in bulk: it saves previous positions,
// advances animation, fires step, alarm and boundary events, moves instances, and applies changes
// queued while events ran. Each pass works on CurrentRoom or through ForEachWithEvent, and the two
// direct walks follow the room's active list from its first instance. The boundary pass turns
// views into rotated areas and instances into probes of one or four points, then compares the two.
// Two replaceable hooks supply the view rectangles and the physics step.
constexpr uint32_t kSkipFlags = kInstanceMarkedForDestruction | kInstanceDeactivated;

ViewRectsHook g_viewRects = Runner_RoomViewRects;
PhysicsStepHook g_physicsStep = nullptr;

// Chooses between the two kinds of boundary test: with a collision sprite the bounding box is
// used, without one only the instance's position.
bool HasShape(const CInstance* instance) { return Instance_FindSprite(instance->CollisionSpriteIndex()) != nullptr; }

// The box is recomputed only when its dirty flag is set. Code here that reads bbox calls this
// first, since the box could otherwise still describe an earlier position.
void RefreshBox(CInstance* instance) {
    if (instance->instanceFlags & kInstanceBBoxDirty) instance->ComputeBoundingBox(true);
}

// A view's area in room coordinates: its four corners in order round the
// edge, their axis-aligned bounds and its centre (inside every edge).
struct ViewArea {
    float cornerX[4], cornerY[4];
    float left, top, right, bottom;
    float centreX, centreY;
};

// Turns the half-size offsets about the centre. A 100 by 50 view at (0, 0) with angle 90 has its
// centre at (50, 25), and corner 0 with offset (-50, -25) lands at (75, -25). The bounds become 25
// to 75 across and -25 to 75 down.
ViewArea MakeViewArea(const BoundaryViewRect& view) {
    ViewArea a{};
    a.centreX = view.x + view.width * 0.5f;
    a.centreY = view.y + view.height * 0.5f;
    const float dx[4] = {-0.5f, 0.5f, 0.5f, -0.5f};
    const float dy[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    float c = 1.0f, s = 0.0f;
    // Angles this close to zero keep cosine 1 and sine 0, so an unturned view needs no
    // trigonometry.
    if (std::fabs(view.angle) > 0.0001f) {
        const double radians = static_cast<double>(view.angle) * 3.14159265358979323846 / 180.0;
        c = static_cast<float>(CrMath_Cos(radians));
        s = static_cast<float>(CrMath_Sin(radians));
    }
    for (int k = 0; k < 4; ++k) {
        const float ox = dx[k] * view.width, oy = dy[k] * view.height;
        a.cornerX[k] = a.centreX + ox * c - oy * s;
        a.cornerY[k] = a.centreY + ox * s + oy * c;
    }
    // The bounds start from a real corner rather than from zero, which would stretch them to the
    // room origin for a view far away from it.
    a.left = a.right = a.cornerX[0];
    a.top = a.bottom = a.cornerY[0];
    for (int k = 1; k < 4; ++k) {
        a.left = std::fmin(a.left, a.cornerX[k]);
        a.right = std::fmax(a.right, a.cornerX[k]);
        a.top = std::fmin(a.top, a.cornerY[k]);
        a.bottom = std::fmax(a.bottom, a.cornerY[k]);
    }
    return a;
}

// True when (px, py) lies strictly on the far side of edge k (away from the centre).
bool BeyondEdge(const ViewArea& a, int k, float px, float py) {
    // The mask wraps the last edge round, from corner 3 back to corner 0.
    const int n = (k + 1) & 3;
    const float ex = a.cornerX[n] - a.cornerX[k], ey = a.cornerY[n] - a.cornerY[k];
    const float side = ex * (py - a.cornerY[k]) - ey * (px - a.cornerX[k]);
    const float centreSide = ex * (a.centreY - a.cornerY[k]) - ey * (a.centreX - a.cornerX[k]);
    return centreSide > 0.0f ? side < 0.0f : side > 0.0f;
}

// The points the view tests look at: the bounding box's four corners, or the
// position alone for an instance without a sprite or mask.
struct ViewProbe {
    float x[4], y[4];
    float left, top, right, bottom;
    int count;
};

// Brings the box up to date itself, so callers need not. The points and the bounds describe the
// same shape, and only the first count entries of x and y are meaningful.
ViewProbe MakeProbe(CInstance* instance, bool shaped) {
    ViewProbe p{};
    if (shaped) {
        RefreshBox(instance);
        const InstanceBBox& b = instance->bbox;
        p.left = static_cast<float>(b.left);
        p.top = static_cast<float>(b.top);
        p.right = static_cast<float>(b.right);
        p.bottom = static_cast<float>(b.bottom);
        const float xs[4] = {p.left, p.right, p.right, p.left};
        const float ys[4] = {p.top, p.top, p.bottom, p.bottom};
        for (int k = 0; k < 4; ++k) {
            p.x[k] = xs[k];
            p.y[k] = ys[k];
        }
        p.count = 4;
    } else {
        // With a single point the four bounds collapse onto the position, so the bounds comparison
        // in WhollyOutside works unchanged.
        p.left = p.right = p.x[0] = instance->x;
        p.top = p.bottom = p.y[0] = instance->y;
        p.count = 1;
    }
    return p;
}

// Wholly outside: beyond the area's bounds, or every point behind one edge.
bool WhollyOutside(const ViewArea& a, const ViewProbe& p) {
    if (p.right < a.left || p.left > a.right || p.bottom < a.top || p.top > a.bottom) return true;
    for (int k = 0; k < 4; ++k) {
        bool all = true;
        for (int i = 0; i < p.count && all; ++i) all = BeyondEdge(a, k, p.x[i], p.y[i]);
        if (all) return true;
    }
    return false;
}

// Wholly inside: no point beyond any edge.
bool WhollyInside(const ViewArea& a, const ViewProbe& p) {
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < p.count; ++i)
            if (BeyondEdge(a, k, p.x[i], p.y[i])) return false;
    return true;
}

// The area is built once for both events, but instances are probed again for the second one,
// because handlers of the first may have moved them. No flag is kept between frames, so an
// instance that stays outside gets the event on every pass. View 2 uses subtypes 42 and 52.
void ViewEvents(int32_t view, const BoundaryViewRect& rect) {
    const ViewArea area = MakeViewArea(rect);
    const int32_t outside = kOtherOutsideView0 + view;
    ForEachWithEvent(kEventOther, outside, [&](CInstance* instance) {
        if (WhollyOutside(area, MakeProbe(instance, HasShape(instance))))
            Event_Perform(instance, instance, kEventOther, outside);
    });
    const int32_t boundary = kOtherBoundaryView0 + view;
    ForEachWithEvent(kEventOther, boundary, [&](CInstance* instance) {
        // A lone point cannot straddle an edge, so instances without a shape get no boundary
        // event.
        if (!HasShape(instance)) return;
        const ViewProbe probe = MakeProbe(instance, true);
        if (!WhollyOutside(area, probe) && !WhollyInside(area, probe))
            Event_Perform(instance, instance, kEventOther, boundary);
    });
}

}  // namespace

// Entries beyond the smaller of the two view counts are left as the caller set them. When it
// returns false, nothing has been written.
bool Runner_RoomViewRects(BoundaryViewRect (&views)[kBoundaryViewCount]) {
    const Room* room = CurrentRoom;
    if (!room || !room->viewsEnabled) return false;
    for (int32_t n = 0; n < kBoundaryViewCount && n < kRoomViews; ++n) {
        const RoomView& v = room->views[n];
        views[n] = BoundaryViewRect{v.visible != 0, v.xview, v.yview, v.wview, v.hview, v.angle};
    }
    return true;
}

// Null is replaced by the default here, which lets Runner_BoundaryEvents call the hook without a
// check. The previous hook is returned so that a caller can put it back.
ViewRectsHook Runner_SetViewRectsHook(ViewRectsHook hook) {
    return std::exchange(g_viewRects, hook ? hook : Runner_RoomViewRects);
}

// Unlike the view hook, null is stored as it is, and Runner_StepMotion tests for it before
// calling.
PhysicsStepHook Runner_SetPhysicsStepHook(PhysicsStepHook hook) {
    return std::exchange(g_physicsStep, hook);
}

namespace {

// The animation step of one instance; true when its index went round the
// sprite's frames (past either end).
bool AdvanceAnimation(CInstance* instance) {
    // Files of the newer tool play a sprite at its own speed: frames per game
    // frame, or frames per second over the game speed.
    const SpriteShape* sprite = Instance_FindSprite(instance->sprite_index);
    // In this branch image_speed alone is the number of frames to advance per step.
    if (!Version2Mode || !sprite) {
        instance->image_index += instance->image_speed;
    } else if (sprite->playbackSpeedType == kSpritePlaybackPerGameFrame) {
        instance->image_index += sprite->playbackSpeed * instance->image_speed;
    } else {
        // A sprite speed of 15 at 60 game frames per second advances 0.25 frames per step, scaled
        // by image_speed. At a rate of zero the index stays put instead of dividing by zero.
        const double fps = GameSpeed_Get().GetFPS();
        if (fps != 0.0) instance->image_index += static_cast<float>(sprite->playbackSpeed / fps) * instance->image_speed;
    }
    // Without a sprite the length is 0, so either branch below leaves the index as it is and the
    // result is true.
    const float n = sprite ? static_cast<float>(sprite->frameCount) : 0.0f;
    if (instance->image_index >= n) {
        instance->image_index -= n;
    } else if (instance->image_index < 0.0f) {
        instance->image_index += n;
    } else {
        return false;
    }
    return true;
}

// Asks the event lists rather than the instance, so it tells whether an Animation End event needs
// performing at all.
bool AnyAnimationEnd() { return ObjectLists_Count(kEventOther, kOtherAnimationEnd) > 0; }

}  // namespace

// The animation advances first, so the index moves even when no object has the event.
void Runner_StepAnimation(CInstance* instance) {
    if (AdvanceAnimation(instance) && AnyAnimationEnd()) Event_Perform(instance, instance, kEventOther, kOtherAnimationEnd);
}

// One walk over the active list does the bookkeeping for position, path and animation, and notes
// whether it met a running timeline or an assigned path. Without a current room both notes stay
// false.
FrameNotes Runner_StepPrevious() {
    FrameNotes notes;
    Room* room = CurrentRoom;
    if (!room) return notes;
    // The trail grows with the room, not every frame.
    InstanceTrail_Reserve(static_cast<size_t>(room->activeInstances.count > 0 ? room->activeInstances.count : 0));
    // Only an Animation End event runs code in this walk, so while no object
    // has one at the start none can come to have one before the end.
    const bool anyAnimationEnd = AnyAnimationEnd();
    size_t k = 0;
    for (CInstance* instance = room->activeInstances.first; instance; ++k) {
        // Taken before any event runs, so a handler that changes this instance's links does not
        // divert the walk.
        CInstance* next = instance->next;
        InstanceTrail_PrefetchAhead(k, true);
        InstanceTrail_Note(k, instance);
        // Saved before the animation event, so its handler already sees the previous position
        // equal to the current one.
        instance->xprevious = instance->x;
        instance->yprevious = instance->y;
        if (InstancePathTimeline* record = instance->pathTimeline) {
            record->path_positionprevious = record->path_position;
            if (record->path_index >= 0) notes.anyPath = true;
        }
        if (instance->instanceFlags & kInstanceTimelineRunning) notes.anyTimeLine = true;
        // AdvanceAnimation stands first because the index must move whatever the other tests say.
        // The live count is asked again since an earlier handler in this walk may have left no
        // object with the event.
        if (AdvanceAnimation(instance) && anyAnimationEnd && AnyAnimationEnd())
            Event_Perform(instance, instance, kEventOther, kOtherAnimationEnd);
        instance = next;
    }
    InstanceTrail_Finish(k);
    return notes;
}

void Runner_StepEvents(int32_t subtype) {
    Profiler_PushIfActive(kProfilerGroupSection, kProfHandleStep);
    ForEachWithEvent(kEventStep, subtype,
                     [subtype](CInstance* instance) { Event_Perform(instance, instance, kEventStep, subtype); });
    Profiler_PopIfActive();
}

// The outer loop is over alarm numbers, so alarm 0 is handled for all visited instances before
// alarm 1 begins. The countdown happens inside the visit, so an alarm ticks only for instances
// that ForEachWithEvent hands over.
void Runner_AlarmEvents() {
    Profiler_PushIfActive(kProfilerGroupSection, kProfHandleAlarm);
    for (int32_t n = 0; n < kInstanceAlarmCount; ++n) {
        ForEachWithEvent(kEventAlarm, n, [n](CInstance* instance) {
            // A negative value means the alarm is off. An alarm set to 2 drops to 1 on the first
            // pass and fires on the second; the 0 is stored before the event, so the handler can
            // set the alarm again.
            if (instance->alarms[n] < 0) return;
            // An alarm set to 0 by game code turns off without firing.
            if (--instance->alarms[n] == 0) Event_Perform(instance, instance, kEventAlarm, n);
        });
    }
    Profiler_PopIfActive();
}

// The passes run one after another, so a later one sees positions changed by handlers of an
// earlier one.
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
            // Touching the room's edge still counts as inside: a box whose right side is exactly 0
            // has not left.
            inside = b.right >= 0 && b.left <= room->width && b.bottom >= 0 && b.top <= room->height;
        } else {
            inside = instance->x >= 0.0f && instance->x <= width && instance->y >= 0.0f && instance->y <= height;
        }
        // Coming back in clears the flag, which arms the event for the next time the instance
        // leaves.
        if (inside) {
            instance->instanceFlags &= ~kInstanceWasOutsideRoom;
            return;
        }
        // The flag limits the event to once per exit. It is set after the handler returns, even if
        // the handler moved the instance back inside; the next pass then clears it.
        if (!(instance->instanceFlags & kInstanceWasOutsideRoom))
            Event_Perform(instance, instance, kEventOther, kOtherOutsideRoom);
        instance->instanceFlags |= kInstanceWasOutsideRoom;
    });
    // This event keeps no flag and repeats while any side sticks out. In a room 640 wide, a box
    // from 630 to 650 crosses but is not outside, while one from 700 to 720 is both.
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
    BoundaryViewRect views[kBoundaryViewCount];
    if (!g_viewRects(views)) return;
    for (int32_t n = 0; n < kBoundaryViewCount; ++n) {
        if (views[n].visible) ViewEvents(n, views[n]);
    }
}

// The result tells the caller whether the room has a physics world, and it is true even when no
// physics hook is installed. In the ordinary walk anyPath is not used.
bool Runner_StepMotion(bool anyPath) {
    Room* room = CurrentRoom;
    if (!room) return false;
    Profiler_PushIfActive(kProfilerGroupSection, kProfHandleInstanceMovement);
    if (room->physicsWorld) {
        // The world moves its instances; speeds and paths do not apply. It
        // steps at the whole rate its update speed was taken from, so a
        // fractional game speed runs whole steps.
        if (g_physicsStep)
            g_physicsStep(room->physicsWorld, static_cast<float>(Runner_PhysicsRate(room)), anyPath);
        // This early return needs its own pop to balance the push above.
        Profiler_PopIfActive();
        return true;
    }
    // The number marks this walk. An instance whose creationStamp is greater still steps its path
    // but gets no End Of Path event.
    const int64_t pass = InstancePassCounter++;
    size_t k = 0;
    for (CInstance* instance = room->activeInstances.first; instance; ++k) {
        CInstance* next = instance->next;
        InstanceTrail_PrefetchAhead(k, false);
        if ((instance->instanceFlags & kSkipFlags) == 0) {
            // Friction and gravity come first, so the speeds they change already count in this
            // step's movement.
            if (instance->friction != 0.0f || instance->gravity != 0.0f) instance->ApplyFrictionGravity();
            if (instance->pathTimeline && instance->pathTimeline->path_index >= 0 && instance->StepPath() &&
                instance->creationStamp <= pass)
                Event_Perform(instance, instance, kEventOther, kOtherEndOfPath);
            // Tested after the path event, so speeds set by its handler take effect at once. When
            // both speeds are zero, SetPosition is not called.
            if (instance->hspeed != 0.0f || instance->vspeed != 0.0f)
                instance->SetPosition(instance->x + instance->hspeed, instance->y + instance->vspeed);
        }
        instance = next;
    }
    Profiler_PopIfActive();
    return false;
}

// The order is fixed: activation first, then object changes, then depths, then particle systems.
// With nothing queued it returns before opening a profiler section.
void Runner_ApplyDeferred() {
    Room* room = CurrentRoom;
    if (ActivatedList.count == 0 && ChangedObjectList.count == 0 && DepthChangeList.count == 0 &&
        !Room_ActivationChanged[0] && !Room_ActivationChanged[1] && ParticleSystem_QueuedDepthMoves() == 0)
        return;
    Profiler_PushIfActive(kProfilerGroupSection, kProfUpdateActiveLists);
    if (room && (ActivatedList.count || Room_ActivationChanged[0] || Room_ActivationChanged[1]))
        Room_ApplyActivation(room);
    // Cleared even when there is no room, so stale entries do not carry over into a later call.
    ActivatedList.count = 0;
    Room_ActivationChanged[0] = Room_ActivationChanged[1] = false;
    // Applying a change may queue nothing new here, but walk by index anyway.
    for (int32_t i = 0; i < ChangedObjectList.count; ++i) ChangedObjectList.items[i]->ApplyObjectChange();
    ChangedObjectList.count = 0;
    if (DepthChangeList.count) Runner_ApplyDepthChanges();
    // Particle systems whose depth changed move to a layer at that depth.
    ParticleSystem_ApplyDepthMoves();
    Profiler_PopIfActive();
}

// Only the counts go to 0; the queued entries are dropped without being looked at.
void Runner_ClearDeferred() {
    ActivatedList.count = 0;
    ChangedObjectList.count = 0;
    DepthChangeList.count = 0;
}


// The object index is read at each visit, so an instance is dispatched as the object it is at that
// moment.
void Runner_DispatchPass(int32_t type, int32_t subtype) {
    ForEachWithEvent(type, subtype, [type, subtype](CInstance* instance) {
        Event_Dispatch(instance, instance, instance->objectIndex, type, subtype);
    });
}
