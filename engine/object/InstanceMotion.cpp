// Instance motion: speed vector coupling, friction and gravity, path following.
#include "engine/object/InstanceMotion.h"

#include <cmath>

#include "engine/code/CrMath.h"
#include "engine/object/RoomInstances.h"

namespace {

// Degrees to radians with pi as a float, as everywhere in the instance code.
constexpr float kPi = 3.1415927f;
// The product is taken in double, but pi keeps its float value, so 90 degrees gives slightly more
// than half of pi and its cosine comes out near -4.4e-8 instead of 0. Motion_Snap removes such
// remainders.
double Radians(float degrees) { return static_cast<double>(degrees) * static_cast<double>(kPi) / 180.0; }

// Path positions live in 0..1; NaN counts as the start.
float ClampUnit(float v) {
    // Negated on purpose: NaN fails every ordered comparison, so a plain v <= 0 test would let it
    // through.
    if (!(v > 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

}  // namespace

float Motion_Snap(float v) {
    // 2.99995 becomes 3 while 2.9998 stays as it is. NaN and infinities fail the comparison and
    // come back unchanged.
    const double nearest = std::nearbyint(static_cast<double>(v));
    return std::fabs(static_cast<double>(v) - nearest) < kMotionSnapEpsilon ? static_cast<float>(nearest) : v;
}

// ---------------------------------------------------------------------------
// Speed vector

void CInstance::ComputeSpeedDirection() {
    // Rebuilds direction and speed from the two components. Room y grows downwards while angles
    // run counter-clockwise, so the arctangent's sign is turned: hspeed 3 with vspeed -3 gives -45
    // and is stored as 45, and vspeed 3 gives 45 and is stored as 315.
    if (hspeed != 0.0f) {
        const double a = CrMath_Atan2(static_cast<double>(vspeed), static_cast<double>(hspeed)) * 180.0 /
                         static_cast<double>(kPi);
        direction = static_cast<float>(a <= 0.0 ? -a : 360.0 - a);
    } else {
        // Without horizontal speed, down is 270 and up is 90. With both components 0 the direction
        // becomes 0, so a caller that wants to keep a heading must go through speed instead.
        direction = vspeed > 0.0f ? 270.0f : (vspeed < 0.0f ? 90.0f : 0.0f);
    }
    // Snapping comes first, so 359.99995 turns into 360 and then wraps to 0; the other order could
    // leave 360 in the field.
    direction = std::fmod(Motion_Snap(direction), 360.0f);
    const double h = hspeed;
    const double v = vspeed;
    speed = Motion_Snap(static_cast<float>(std::sqrt(h * h + v * v)));
    instanceFlags |= kInstanceBBoxDirty;
    SpatialIndex_MarkMoved(this);
}

// The inverse of ComputeSpeedDirection; direction and speed themselves stay untouched. Direction
// 90 with speed 4 gives hspeed 0, once the tiny cosine is snapped, and vspeed -4.
void CInstance::ComputeHspeedVspeed() {
    const double theta = Radians(direction);
    hspeed = Motion_Snap(static_cast<float>(CrMath_Cos(theta) * speed));
    vspeed = Motion_Snap(static_cast<float>(-(CrMath_Sin(theta) * speed)));
    instanceFlags |= kInstanceBBoxDirty;
    SpatialIndex_MarkMoved(this);
}

// An unchanged value returns early, which also preserves direction: writing 0 to an instance
// already at rest does not reset its heading to 0.
void CInstance::SetHspeed(float value) {
    if (value == hspeed) return;
    hspeed = value;
    ComputeSpeedDirection();
}

void CInstance::SetVspeed(float value) {
    if (value == vspeed) return;
    vspeed = value;
    ComputeSpeedDirection();
}

// Speed may be negative and keeps its sign: -2 at direction 0 gives hspeed -2. Setting 0 clears
// both components but leaves direction alone.
void CInstance::SetSpeed(float value) {
    if (value == speed) return;
    speed = value;
    ComputeHspeedVspeed();
}

void CInstance::SetDirection(float value) {
    // fmod keeps the sign of its argument: 450 is stored as 90, but -90 stays -90.
    direction = std::fmod(value, 360.0f);
    ComputeHspeedVspeed();
}

// Adds a vector to the current motion. With hspeed 3 and vspeed 0, adding 4 at direction 90 gives
// vspeed -4, speed 5 and a direction near 53.13.
void CInstance::AddMotion(float dir, float spd) {
    const double theta = Radians(dir);
    hspeed = static_cast<float>(hspeed + CrMath_Cos(theta) * spd);
    vspeed = static_cast<float>(vspeed - CrMath_Sin(theta) * spd);
    ComputeSpeedDirection();
}

void CInstance::SetPosition(float nx, float ny) {
    // A skeleton's box may depend on more than the position, so it is always refreshed.
    if (!skeleton && nx == x && ny == y) return;
    instanceFlags |= kInstanceBBoxDirty;
    x = nx;
    y = ny;
    SpatialIndex_MarkMoved(this);
}

// Friction runs before gravity, so gravity adds its full pull to the vector that has already been
// slowed.
void CInstance::ApplyFrictionGravity() {
    if (friction != 0.0f) {
        const float s = speed;
        float n;
        bool stop;
        if (s > 0.0f) {
            // A negative friction speeds the instance up: speed 2 with friction -1 gives 3.
            n = s - friction;
            stop = n < 0.0f;
        } else {
            // Handles backward motion and rest. Speed -3 with friction 1 gives -2, and -0.5 would
            // cross to 0.5, so it stops. At speed 0 neither branch below applies, so friction
            // cannot set a resting instance moving.
            n = s + friction;
            stop = s < 0.0f && n > 0.0f;
        }
        // Friction slows down to a stop; it never turns the motion round.
        if (stop) {
            // Stopping by way of speed keeps direction, which ComputeSpeedDirection would reset to
            // 0.
            speed = 0.0f;
            ComputeHspeedVspeed();
        } else if (s != 0.0f && n != s) {
            speed = n;
            ComputeHspeedVspeed();
        }
    }
    if (gravity != 0.0f) {
        const double theta = Radians(gravity_direction);
        // The components are stored unsnapped, so even a very small gravity adds up from step to
        // step.
        hspeed = static_cast<float>(hspeed + CrMath_Cos(theta) * gravity);
        vspeed = static_cast<float>(vspeed - CrMath_Sin(theta) * gravity);
        ComputeSpeedDirection();
    }
}

// ---------------------------------------------------------------------------
// Paths

bool CInstance::StepPath() {
    // Moves the instance one step along its path and returns true when the step finishes on an end
    // with a nonzero path_speed. Without a record, a path or a positive length nothing changes.
    InstancePathTimeline* record = pathTimeline;
    if (!record) return false;
    const PathGeometry* path = Path_FindGeometry(record->path_index);
    if (!path) return false;
    const float length = path->Length();
    if (!(length > 0.0f)) return false;

    const double theta = Radians(record->path_orientation);
    const float sinT = static_cast<float>(CrMath_Sin(theta));
    const float cosT = static_cast<float>(CrMath_Cos(theta));
    // The path's speed at the current place is a percentage that scales path_speed.
    const float factor = path->Position(record->path_position).speed;
    const float scale = record->path_scale;
    float position;
    if (scale == 0.0f) {
        // A path scaled to nothing is a single point: any motion along it
        // reaches the end it heads for at once.
        const float heading = record->path_speed * factor;
        position = heading > 0.0f ? 1.0f : (heading < 0.0f ? 0.0f : record->path_position);
    } else {
        // Dividing by scale keeps the pace constant in room pixels. With path_speed 4, factor 100,
        // scale 2 and length 200, delta is 2 and the position advances by 0.01.
        const float delta = record->path_speed * factor / (scale * 100.0f);
        position = record->path_position + delta / length;
    }
    // Any overshoot is dropped here, so in the end handling below the position is exactly 0 or 1.
    position = ClampUnit(position);
    record->path_position = position;

    bool ended = false;
    if (!(position > 0.0f && position < 1.0f)) {
        ended = record->path_speed != 0.0f;
        // Position 0 counts as an end only when heading backwards, so an instance resting on its
        // starting point is not taken for one that has arrived.
        const bool atStart = position < 0.0f || (position == 0.0f && record->path_speed < 0.0f);
        const bool atEnd = position > 1.0f || (position == 1.0f && record->path_speed > 0.0f);
        const int32_t action = record->path_endaction;
        if (action > kPathEndReverse) {
            record->path_position = 1.0f;
            // This changes only the index in the record. The local path pointer stays in use below
            // to place the instance.
            SetPathIndex(-1);
        } else if (action == kPathEndStop) {
            if (atStart) {
                record->path_position = 0.0f;
                SetPathIndex(-1);
            } else if (atEnd) {
                record->path_position = 1.0f;
                SetPathIndex(-1);
            }
        } else if (action == kPathEndRestart) {
            // The position jumps to the opposite end and the origin stays, so the instance returns
            // to where the path began.
            if (atStart)
                record->path_position += 1.0f;
            else if (atEnd)
                record->path_position -= 1.0f;
        } else if (action == kPathEndContinue) {
            if (atStart || atEnd) {
                // The path's own displacement from start to end, as placed.
                const PathSample first = path->Position(0.0f);
                const PathSample last = path->Position(1.0f);
                const float dx = last.x - first.x;
                const float dy = last.y - first.y;
                // Rotates and scales the displacement. A path from (0, 0) to (100, 0) at
                // orientation 90 and scale 1 yields ex 0 and ey -100. Moving the origin by that
                // much while the position wraps leaves the instance in place, with the next lap
                // starting there.
                const float ex = (sinT * dy + cosT * dx) * scale;
                const float ey = (cosT * dy - sinT * dx) * scale;
                if (atStart) {
                    record->path_position += 1.0f;
                    record->pathOriginX -= ex;
                    record->pathOriginY -= ey;
                } else {
                    record->path_position -= 1.0f;
                    record->pathOriginX += ex;
                    record->pathOriginY += ey;
                }
            }
        } else if (action == kPathEndReverse) {
            if (atStart) {
                record->path_position = -record->path_position;
                // The absolute value makes the speed point into the path whatever its sign was.
                record->path_speed = std::fabs(record->path_speed);
            } else if (atEnd) {
                record->path_position = 2.0f - record->path_position;
                record->path_speed = -std::fabs(record->path_speed);
            }
        }
    }

    // Place the instance (also after a stop, at the end it stopped on).
    const PathSample origin = path->Position(0.0f);
    const PathSample here = path->Position(record->path_position);
    // Offsets are taken from the path's first point, so pathOriginX and pathOriginY are where
    // position 0 lies in the room.
    const float px = here.x - origin.x;
    const float py = here.y - origin.y;
    const float nx = (sinT * py + cosT * px) * scale + record->pathOriginX;
    const float ny = (cosT * py - sinT * px) * scale + record->pathOriginY;
    if (hspeed != nx - x) {
        // The displacement is stored as speed for a moment so that ComputeSpeedDirection derives
        // the heading. An instance that did not move and had no speed keeps its direction.
        hspeed = nx - x;
        ComputeSpeedDirection();
    }
    if (vspeed != ny - y) {
        vspeed = ny - y;
        ComputeSpeedDirection();
    }
    // The speeds go back to 0 while direction keeps the path's heading.
    if (speed != 0.0f) {
        speed = 0.0f;
        ComputeHspeedVspeed();
    }
    // Must come last, because the displacement above is measured from the old x and y.
    SetPosition(nx, ny);
    return ended;
}

void CInstance::StartPath(int32_t path, float pathSpeed, float scale, float orientation, bool relative,
                          int32_t endAction) {
    // Setting the index first creates the record if needed. A negative path ends here and so stops
    // the current one.
    SetPathIndex(path);
    if (path < 0) return;
    const PathGeometry* geometry = Path_FindGeometry(path);
    if (!geometry || !(geometry->Length() > 0.0f)) {
        SetPathIndex(-1);
        return;
    }
    InstancePathTimeline* record = pathTimeline;
    if (!record) return;  // memory ran out in SetPathIndex
    record->path_speed = pathSpeed;
    // A backward run starts at the far end.
    record->path_position = pathSpeed >= 0.0f ? 0.0f : 1.0f;
    record->path_positionprevious = record->path_position;
    record->path_scale = scale;
    if (scale < 0.0f) {
        SetPathIndex(-1);
        return;
    }
    record->path_orientation = orientation;
    record->path_endaction = endAction;
    if (relative) {
        record->pathOriginX = x;
        record->pathOriginY = y;
    } else {
        const PathSample at = geometry->Position(pathSpeed >= 0.0f ? 0.0f : 1.0f);
        SetPosition(at.x, at.y);
        // The origin is the path's own first point even for a backward run, because StepPath
        // measures from position 0. At scale 1 and orientation 0 the path therefore keeps its own
        // room coordinates.
        const PathSample first = geometry->Position(0.0f);
        record->pathOriginX = first.x;
        record->pathOriginY = first.y;
    }
}

// Like the setters below, this creates the record on demand and drops the value if none can be
// had. Position and speed of an earlier path remain.
void CInstance::SetPathIndex(int32_t value) {
    if (InstancePathTimeline* record = EnsurePathTimeline()) record->path_index = value;
}

void CInstance::SetPathPosition(float value) {
    if (InstancePathTimeline* record = EnsurePathTimeline()) record->path_position = ClampUnit(value);
}

void CInstance::SetPathPositionPrevious(float value) {
    if (InstancePathTimeline* record = EnsurePathTimeline()) record->path_positionprevious = ClampUnit(value);
}

void CInstance::SetPathSpeed(float value) {
    if (InstancePathTimeline* record = EnsurePathTimeline()) record->path_speed = value;
}

void CInstance::SetPathScale(float value) {
    if (InstancePathTimeline* record = EnsurePathTimeline()) record->path_scale = value;
}

void CInstance::SetPathOrientation(float value) {
    if (InstancePathTimeline* record = EnsurePathTimeline()) record->path_orientation = value;
}

void CInstance::SetPathEndAction(int32_t value) {
    if (InstancePathTimeline* record = EnsurePathTimeline()) record->path_endaction = value;
}

void CInstance::SetPathOriginX(float value) {
    if (InstancePathTimeline* record = EnsurePathTimeline()) record->pathOriginX = value;
}

void CInstance::SetPathOriginY(float value) {
    if (InstancePathTimeline* record = EnsurePathTimeline()) record->pathOriginY = value;
}

void CInstance::SetTimelineIndex(int32_t value) {
    if (InstancePathTimeline* record = EnsurePathTimeline()) record->timeline_index = value;
}
