// Linear and potential-field motion planning, and the installation of the
// motion-planning table.
#include "engine/path/MotionPlanners.h"

#include <cmath>

#include "engine/code/CrMath.h"
#include "engine/object/Instance.h"
#include "engine/path/MPGrid.h"
#include "engine/path/PathResource.h"
#include "engine/room/CollisionQueries.h"
#include "engine/room/MotionPlanningRoutines.h"

namespace {

// Both conversions here share this value: seven decimals held in a double, so angles are good to
// float precision and no further.
constexpr double kPi = 3.1415927;
constexpr double kDegreesToRadians = kPi / 180.0;
// PathResource::ComputeLength divides speeds by 100, so routes built at this speed take as much
// time as they have length.
constexpr float kRouteSpeed = 100.0f;
constexpr int32_t kMostStalledSteps = 100;

// Shared by every instance: a change made between two steps affects whichever instance is stepped
// next.
PotentialSettings g_settings;

// Into [0, 360). fmod keeps a huge or infinite angle from looping for ever.
float Wrap360(float a) {
    // fmod keeps the sign of its input, so -30 stays -30 and becomes 330 below.
    float r = std::fmod(a, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // A tiny negative remainder plus 360 rounds to exactly 360 in float, which has to become 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

// The path planners walk the real instance, so they save its place first. There is no destructor
// to put it back: each way out after the walk has started must call Restore itself.
struct SavedPlace {
    float x, y, direction;
    explicit SavedPlace(const CInstance* self) : x(self->x), y(self->y), direction(self->direction) {}
    void Restore(CInstance* self) const {
        self->SetPosition(x, y);
        self->SetDirection(direction);
    }
};

// The differences are formed and squared in double, so far-apart float coordinates do not overflow
// when squared.
float Distance(const CInstance* self, float x, float y) {
    const double dx = static_cast<double>(x) - self->x;
    const double dy = static_cast<double>(y) - self->y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// Clear drops the points but keeps the kind and the closed flag of whatever the path held before,
// so both are set again here.
void StartRoute(PathResource* path, const CInstance* self) {
    path->Clear();
    path->SetKind(PathResource::kKindStraight);
    path->SetClosed(false);
    path->AddPoint(self->x, self->y, kRouteSpeed);
}

}  // namespace

const PotentialSettings& MotionPlan_Settings() { return g_settings; }

void MotionPlan_ResetSettings() { g_settings = PotentialSettings{}; }

void MotionPlan_PotentialSettings(float maxRotation, float rotationStep, float ahead, bool onTheSpot) {
    // At least 1 each (a not-a-number too): a rotation step of 0 would never end the probe loop.
    g_settings.maxRotation = maxRotation >= 1.0f ? maxRotation : 1.0f;
    g_settings.rotationStep = rotationStep >= 1.0f ? rotationStep : 1.0f;
    // With at least 1 the look-ahead place is never nearer than the step itself.
    g_settings.ahead = ahead >= 1.0f ? ahead : 1.0f;
    g_settings.onTheSpot = onTheSpot;
}

float MotionPlan_PointDirection(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    // Vertical directions are answered exactly, without rounding, and two equal points give 0.
    // Room y grows downwards, so a positive dy points down, which is 270.
    if (dx == 0.0f) {
        if (dy > 0.0f) return 270.0f;
        if (dy < 0.0f) return 90.0f;
        return 0.0f;
    }
    const float d = static_cast<float>(CrMath_Atan2(static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / kPi);
    // The sign flips because y grows downwards: dx 1, dy 1 gives d = 45 and the answer 315, while
    // dx 1, dy -1 gives -45 and the answer 45.
    return d <= 0.0f ? -d : 360.0f - d;
}

// checkAll matters only for kMotionPlanAllObjects; with a particular object it is ignored.
bool MotionPlan_PlaceFree(CInstance* self, float x, float y, int32_t object, bool checkAll) {
    if (object == kMotionPlanAllObjects)
        return checkAll ? Command_PlaceEmpty(self, x, y, kQueryTargetAll) : Command_PlaceFree(self, x, y);
    return !Command_PlaceMeeting(self, x, y, object);
}

bool MotionPlan_TryDirection(float a, CInstance* self, float stepSize, int32_t object, bool checkAll) {
    // Callers pass goal direction plus or minus an offset, which may be below 0 or above 360, so
    // both angles are wrapped before they are compared. Directions 350 and 10 differ by 340, which
    // the next line turns into 20.
    float turn = std::fabs(Wrap360(a) - Wrap360(self->direction));
    if (turn > 180.0f) turn = 360.0f - turn;
    if (turn > g_settings.maxRotation) return false;
    const double radians = static_cast<double>(a) * kDegreesToRadians;
    const float cx = static_cast<float>(CrMath_Cos(radians));
    const float sy = static_cast<float>(CrMath_Sin(radians));
    const float reach = g_settings.ahead * stepSize;
    // Only two places are tested, the look-ahead one and the step itself. With ahead 3 and a step
    // of 4 these lie 12 and 4 pixels away, and an obstacle between them goes unnoticed until a
    // later step.
    if (!MotionPlan_PlaceFree(self, self->x + cx * reach, self->y - sy * reach, object, checkAll)) return false;
    const float nx = self->x + cx * stepSize;
    const float ny = self->y - sy * stepSize;
    if (!MotionPlan_PlaceFree(self, nx, ny, object, checkAll)) return false;
    // Nothing on the instance changes before this point, so a refused direction leaves it ready
    // for the next try.
    self->SetDirection(a);
    self->SetPosition(nx, ny);
    return true;
}

bool MotionPlan_LinearStep(CInstance* self, float xGoal, float yGoal, float stepSize, int32_t object,
                           bool checkAll) {
    if (!self) return false;
    if (self->x == xGoal && self->y == yGoal) return true;
    const float d = Distance(self, xGoal, yGoal);
    // Decided before the move, so the result speaks of distance and not of whether the instance
    // could move.
    const bool reached = stepSize >= d;
    float tx = xGoal, ty = yGoal;
    if (!reached) {
        // From (0, 0) to (30, 40) with a step of 10, d is 50 and the target is (6, 8).
        tx = self->x + (xGoal - self->x) * stepSize / d;
        ty = self->y + (yGoal - self->y) * stepSize / d;
    }
    if (MotionPlan_PlaceFree(self, tx, ty, object, checkAll)) {
        // The direction is taken from the old position, so it must be set before the move. A
        // blocked step changes neither, which is how MotionPlan_LinearPath notices it.
        self->SetDirection(MotionPlan_PointDirection(self->x, self->y, tx, ty));
        self->SetPosition(tx, ty);
    }
    return reached;
}

bool MotionPlan_LinearPath(CInstance* self, PathResource* path, float xGoal, float yGoal, float stepSize,
                           int32_t object, bool checkAll) {
    // Written as a negation so that a not-a-number step is refused too. A negative step would walk
    // away from the goal for ever.
    if (!self || !path || !(stepSize > 0.0f)) return false;
    const SavedPlace saved(self);
    path->Clear();
    path->SetKind(PathResource::kKindStraight);
    path->SetClosed(false);
    for (;;) {
        // Each place is recorded before the step that leaves it. From (0, 0) to (25, 0) with a
        // step of 10 the path gets x = 0, 10, 20 and then the goal, 25.
        path->AddPoint(self->x, self->y, kRouteSpeed);
        const float px = self->x, py = self->y;
        if (MotionPlan_LinearStep(self, xGoal, yGoal, stepSize, object, checkAll)) {
            path->AddPoint(xGoal, yGoal, kRouteSpeed);
            saved.Restore(self);
            return true;
        }
        // An unmoved instance would meet the same obstacle next time, so the search ends. The
        // points gathered so far stay in the path.
        if (self->x == px && self->y == py) break;
    }
    saved.Restore(self);
    return false;
}

bool MotionPlan_PotentialStep(CInstance* self, float xGoal, float yGoal, float stepSize, int32_t object,
                              bool checkAll) {
    if (!self) return false;
    if (self->x == xGoal && self->y == yGoal) return true;
    if (stepSize >= Distance(self, xGoal, yGoal)) {
        if (MotionPlan_PlaceFree(self, xGoal, yGoal, object, checkAll)) {
            self->SetDirection(MotionPlan_PointDirection(self->x, self->y, xGoal, yGoal));
            self->SetPosition(xGoal, yGoal);
        }
        // As in the linear step, a blocked goal within reach still counts as arrival.
        return true;
    }
    const float g = MotionPlan_PointDirection(self->x, self->y, xGoal, yGoal);
    // Offsets grow from the goal's direction, the clockwise side first, and the first usable one
    // wins. Facing 0 with the goal at 90 and the start settings, offsets 0 to 50 turn too far; at
    // 60 the direction 30 is just allowed.
    for (float s = 0.0f; s < 180.0f; s += g_settings.rotationStep) {
        // False means the goal is not reached yet, whether or not the instance moved.
        if (MotionPlan_TryDirection(g - s, self, stepSize, object, checkAll)) return false;
        if (MotionPlan_TryDirection(g + s, self, stepSize, object, checkAll)) return false;
    }
    // Turning brings other directions within the rotation limit for the next call. With this off,
    // an instance with no usable direction stays as it is.
    if (g_settings.onTheSpot) self->SetDirection(self->direction + g_settings.maxRotation);
    return false;
}

bool MotionPlan_PotentialPath(CInstance* self, PathResource* path, float xGoal, float yGoal, float stepSize,
                              float factor, int32_t object, bool checkAll) {
    // A factor that is not a number is refused like one below 1: no limit could ever stop the walk.
    if (!self || !path || !(factor >= 1.0f) || !(stepSize > 0.0f)) return false;
    const SavedPlace saved(self);
    // Measured before the walk moves the instance. A goal 100 away with factor 2 gives up once the
    // path is longer than 200.
    const float limit = Distance(self, xGoal, yGoal) * factor;
    StartRoute(path, self);
    float previous = path->GetLength();
    int32_t stalled = 0;
    while (!MotionPlan_PotentialStep(self, xGoal, yGoal, stepSize, object, checkAll)) {
        // A turn on the spot adds a repeated point, which adds neither length nor time to the
        // path.
        path->AddPoint(self->x, self->y, kRouteSpeed);
        const float length = path->GetLength();
        if (length > limit) {
            saved.Restore(self);
            return false;
        }
        if (length == previous) {
            if (++stalled > kMostStalledSteps) {
                saved.Restore(self);
                return false;
            }
        } else {
            // Only stalls in a row count, so turning now and then along the way does not end the
            // search.
            stalled = 0;
        }
        previous = length;
    }
    // The limit is not checked again for this last piece. On the failing exits the path keeps the
    // points walked so far.
    path->AddPoint(xGoal, yGoal, kRouteSpeed);
    saved.Restore(self);
    return true;
}

// Only the functions scripts need are entered; MotionPlan_PlaceFree, MotionPlan_TryDirection and
// MotionPlan_ResetSettings are not. Changing the signature of a listed one means changing the
// table's member as well.
void MotionPlan_Install() {
    MotionPlanningRoutines routines{};
    routines.MPGrid_Create = MPGrid_Create;
    routines.MPGrid_Destroy = MPGrid_Destroy;
    routines.MPGrid_ClearAll = MPGrid_ClearAll;
    routines.MPGrid_ClearCell = MPGrid_ClearCell;
    routines.MPGrid_ClearRectangle = MPGrid_ClearRectangle;
    routines.MPGrid_AddCell = MPGrid_AddCell;
    routines.MPGrid_AddRectangle = MPGrid_AddRectangle;
    routines.MPGrid_AddInstance = MPGrid_AddInstance;
    routines.MPGrid_GetCell = MPGrid_GetCell;
    routines.MPGrid_FindPath = MPGrid_FindPath;
    routines.MPGrid_Draw = MPGrid_Draw;
    routines.MPGrid_ToDsGrid = MPGrid_ToDsGrid;
    routines.MotionPlan_LinearStep = MotionPlan_LinearStep;
    routines.MotionPlan_LinearPath = MotionPlan_LinearPath;
    routines.MotionPlan_PotentialStep = MotionPlan_PotentialStep;
    routines.MotionPlan_PotentialPath = MotionPlan_PotentialPath;
    routines.MotionPlan_PotentialSettings = MotionPlan_PotentialSettings;
    MotionPlanning_Install(&routines);
}
