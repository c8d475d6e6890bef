// Instance motion: the speed vector held as direction and speed and as
// horizontal and vertical speed (each setter recomputes the other form),
// friction and gravity, and following a path. The CInstance members are
// declared with the instance record; paths are reached through PathGeometry.
#pragma once

#include <cstdint>

#include "engine/object/Instance.h"
#include "engine/object/PathGeometry.h"

// A value this close to an integer is snapped to it, so that speeds and
// directions computed through sine and cosine land on whole numbers. The
// decimal 0.0001, compared in double: the float nearest it lies just below
// it, so a speed of 0.0001 snaps to 0.
inline constexpr double kMotionSnapEpsilon = 0.0001;
float Motion_Snap(float v);

// What a path does when the instance reaches one of its ends.
enum PathEndAction : int32_t {
    kPathEndStop = 0,
    kPathEndRestart = 1,
    kPathEndContinue = 2,  // start again from where it ended
    kPathEndReverse = 3,
};
