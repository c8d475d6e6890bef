// The gesture module's registrar: each setter stores its one number (times
// given in seconds, kept in microseconds), each getter returns the setting.
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/ScriptValue.h"
#include "engine/input/Gestures.h"

namespace {

// The functions in the table share this signature; the bodies below rely on the parameter names
// result, argc and args, while the two instances go unnamed because no gesture setting uses them.
#define GESTURE_BUILTIN(name) void name(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args)

// A setter called with no argument stores 0 rather than leaving the setting alone.
double Number(int argc, ScriptValue* args) { return argc > 0 ? Arg_GetReal(args, 0) : 0.0; }
// A script's 0.25 seconds is kept as 250000 microseconds, the unit in which the recognisers
// compare times.
int64_t Micros(double seconds) { return Real_ToInt64(seconds * 1000000.0); }
double Seconds(int64_t micros) { return static_cast<double>(micros) / 1000000.0; }

// One use defines a setter and getter pair on the same field of the shared settings, so a script
// reads back seconds although the field holds microseconds.
#define GESTURE_TIME(setter, getter, field)                                          \
    GESTURE_BUILTIN(setter) { Gesture_Settings().field = Micros(Number(argc, args)); } \
    GESTURE_BUILTIN(getter) { result.SetReal(Seconds(Gesture_Settings().field)); }
// For fields held as the script gives them, with no conversion either way; the recognisers see a
// new value at their next step.
#define GESTURE_VALUE(setter, getter, field)                                 \
    GESTURE_BUILTIN(setter) { Gesture_Settings().field = Number(argc, args); } \
    GESTURE_BUILTIN(getter) { result.SetReal(Gesture_Settings().field); }

GESTURE_TIME(F_GestureDragTime, F_GestureGetDragTime, dragTime)
GESTURE_VALUE(F_GestureDragDistance, F_GestureGetDragDistance, dragDistance)
GESTURE_VALUE(F_GestureFlickSpeed, F_GestureGetFlickSpeed, flickSpeed)
GESTURE_TIME(F_GestureDoubleTapTime, F_GestureGetDoubleTapTime, doubleTapTime)
GESTURE_VALUE(F_GestureDoubleTapDistance, F_GestureGetDoubleTapDistance, doubleTapDistance)
GESTURE_VALUE(F_GesturePinchDistance, F_GestureGetPinchDistance, pinchDistance)
GESTURE_BUILTIN(F_GesturePinchAngleTowards) { Gesture_SetPinchAngleTowards(Number(argc, args)); }
// Reads the angle in degrees as it was set, not the cosine worked out from it.
GESTURE_BUILTIN(F_GestureGetPinchAngleTowards) { result.SetReal(Gesture_Settings().pinchAngleTowards); }
// Set through a function rather than the macro, so that the cosine used by the pinch test is
// renewed along with the angle.
GESTURE_BUILTIN(F_GesturePinchAngleAway) { Gesture_SetPinchAngleAway(Number(argc, args)); }
GESTURE_BUILTIN(F_GestureGetPinchAngleAway) { result.SetReal(Gesture_Settings().pinchAngleAway); }
GESTURE_VALUE(F_GestureRotateAngle, F_GestureGetRotateAngle, rotateAngle)
GESTURE_TIME(F_GestureRotateTime, F_GestureGetRotateTime, rotateTime)

GESTURE_BUILTIN(F_GestureTapCount) { Gesture_Settings().tapCount = argc > 0 && Arg_GetBool(args, 0); }
// The flag is a bool inside and a real to scripts, hence 1 or 0.
GESTURE_BUILTIN(F_GestureGetTapCount) { result.SetReal(Gesture_Settings().tapCount ? 1.0 : 0.0); }

}  // namespace

void Function_Gesture_Init() {
    // Each row ties a script name to its function; the number is 1 for setters, which read one
    // argument, and 0 for getters.
    static const BuiltinRow kRows[] = {
        {"gesture_drag_time", F_GestureDragTime, 1},
        {"gesture_drag_distance", F_GestureDragDistance, 1},
        {"gesture_flick_speed", F_GestureFlickSpeed, 1},
        {"gesture_double_tap_time", F_GestureDoubleTapTime, 1},
        {"gesture_double_tap_distance", F_GestureDoubleTapDistance, 1},
        {"gesture_pinch_distance", F_GesturePinchDistance, 1},
        {"gesture_pinch_angle_towards", F_GesturePinchAngleTowards, 1},
        {"gesture_pinch_angle_away", F_GesturePinchAngleAway, 1},
        {"gesture_rotate_time", F_GestureRotateTime, 1},
        {"gesture_rotate_angle", F_GestureRotateAngle, 1},
        {"gesture_tap_count", F_GestureTapCount, 1},
        {"gesture_get_drag_time", F_GestureGetDragTime, 0},
        {"gesture_get_drag_distance", F_GestureGetDragDistance, 0},
        {"gesture_get_flick_speed", F_GestureGetFlickSpeed, 0},
        {"gesture_get_double_tap_time", F_GestureGetDoubleTapTime, 0},
        {"gesture_get_double_tap_distance", F_GestureGetDoubleTapDistance, 0},
        {"gesture_get_pinch_distance", F_GestureGetPinchDistance, 0},
        {"gesture_get_pinch_angle_towards", F_GestureGetPinchAngleTowards, 0},
        {"gesture_get_pinch_angle_away", F_GestureGetPinchAngleAway, 0},
        {"gesture_get_rotate_time", F_GestureGetRotateTime, 0},
        {"gesture_get_rotate_angle", F_GestureGetRotateAngle, 0},
        {"gesture_get_tap_count", F_GestureGetTapCount, 0},
    };
    Function_AddRows(kRows);
}
