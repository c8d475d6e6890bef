// Gestures: once a frame the touching pointer devices (button 1 held on
// devices 0..9) are followed as tracks and fed to recognisers that turn them
// into tap, double tap, drag, flick, pinch and rotate events (event type 13,
// local subtype = kind, global subtype = 64 + kind), each performed with
// event_data naming a ds_map of the gesture's values. Main thread only.
#pragma once

#include <cstdint>

inline constexpr int32_t kEventGesture = 13;
inline constexpr int32_t kGestureGlobalSubtype = 64;  // + the kind

enum GestureEventKind : int32_t {
    kGestureTap = 0,
    kGestureDoubleTap,
    kGestureDragStart,
    kGestureDragging,
    kGestureDragEnd,
    kGestureFlick,
    kGesturePinchStart,
    kGesturePinchIn,
    kGesturePinchOut,
    kGesturePinchEnd,
    kGestureRotateStart,
    kGestureRotating,
    kGestureRotateEnd,
};

// Process-wide; times in microseconds, distances in inches, speeds in inches
// per second, angles in degrees.
struct GestureSettings {
    int64_t dragTime = 160000;
    double dragDistance = 0.1;
    double flickSpeed = 2.0;
    int64_t doubleTapTime = 100000;
    double doubleTapDistance = 0.1;
    double pinchDistance = 0.1;
    double pinchAngleTowards = 45.0;
    double pinchAngleAway = 45.0;
    double rotateAngle = 5.0;
    int64_t rotateTime = 160000;
    bool tapCount = true;
};
GestureSettings& Gesture_Settings();
// The pinch angles' setters, which also work out the cosines the pinch test
// compares with.
void Gesture_SetPinchAngleTowards(double degrees);
void Gesture_SetPinchAngleAway(double degrees);

// The frame's gesture work, called at the start of the mouse events; nothing
// for games whose header major version is below 2.
void Gesture_Update();
// The same work whatever the header says (the unit tests' entry).
void Gesture_Step();
// Every recogniser and track destroyed, every queued event freed with its map.
void Gesture_Shutdown();
// How many recognisers and tracks are alive (tests).
int32_t Gesture_RecogniserCount();
int32_t Gesture_TrackCount();
// This frame's queued events, in queue order (their maps live until the next
// update); false past the end.
bool Gesture_QueuedEvent(int32_t index, int32_t* kind, int32_t* map);

// The gesture_* built-ins.
void Function_Gesture_Init();
