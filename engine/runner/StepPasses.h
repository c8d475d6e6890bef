// The frame's instance passes: previous positions and animation, the step
// passes (Begin Step, Step, End Step), alarms, motion, the room boundary
// events, the frame's draw hook and the deferred instance changes applied
// between the phases.
#pragma once

#include <cstdint>

#include "engine/runstate/RunnerHooks.h"

class CInstance;

inline constexpr int32_t kEventStep = 3;
inline constexpr int32_t kStepNormal = 0;
inline constexpr int32_t kStepBegin = 1;
inline constexpr int32_t kStepEnd = 2;
inline constexpr int32_t kEventAlarm = 2;
inline constexpr int32_t kEventDraw = 8;
inline constexpr int32_t kOtherOutsideRoom = 0;
inline constexpr int32_t kOtherIntersectBoundary = 1;
inline constexpr int32_t kOtherAnimationEnd = 7;
inline constexpr int32_t kOtherEndOfPath = 8;
inline constexpr int32_t kOtherOutsideView0 = 40;   // Outside View n is 40 + n
inline constexpr int32_t kOtherBoundaryView0 = 50;  // Boundary View n is 50 + n
inline constexpr int32_t kBoundaryViewCount = 8;
// Instance flag owned by the boundary pass.
inline constexpr uint32_t kInstanceWasOutsideRoom = 0x2000;

// What the frame noted while it stepped previous positions and animation.
struct FrameNotes {
    bool anyTimeLine = false;
    bool anyPath = false;
};
// Previous positions and animation of every active instance.
FrameNotes Runner_StepPrevious();
void Runner_StepAnimation(CInstance* instance);
// Subtype 1 Begin Step, 0 Step, 2 End Step.
void Runner_StepEvents(int32_t subtype);
void Runner_AlarmEvents();
// Outside Room, Intersect Boundary, then Outside View and Boundary View of
// each visible view when the room uses views.
void Runner_BoundaryEvents();
// Friction, gravity, paths and speeds; true when a physics world stepped instead.
bool Runner_StepMotion(bool anyPath);

// A view as the boundary pass sees it: the rectangle it shows in room
// coordinates, turned about its centre by `angle` degrees when that exceeds
// 0.0001.
struct BoundaryViewRect {
    bool visible = false;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float angle = 0.0f;
};
// Fills the views; false when the room uses none (no view events then). The
// default reads the running room's own views; cameras install their own.
using ViewRectsHook = bool (*)(BoundaryViewRect (&views)[kBoundaryViewCount]);
ViewRectsHook Runner_SetViewRectsHook(ViewRectsHook hook);  // null restores the default
bool Runner_RoomViewRects(BoundaryViewRect (&views)[kBoundaryViewCount]);

// Steps the room's physics world at `rate` steps per second (the game speed
// in files with layers, the room speed otherwise); installed by the physics
// subsystem. Null (the default): a room with a world does not move at all.
class PhysicsWorld;
using PhysicsStepHook = void (*)(PhysicsWorld* world, float rate, bool anyPath);
PhysicsStepHook Runner_SetPhysicsStepHook(PhysicsStepHook hook);
// Re-activations, changes of object and of depth queued during events.
void Runner_ApplyDeferred();
// Empties the deferred lists without applying them (game end).
void Runner_ClearDeferred();


// The common pass shape for (type, subtype), each instance dispatched to
// directly (no pending-room filter): asynchronous events use it.
void Runner_DispatchPass(int32_t type, int32_t subtype);
