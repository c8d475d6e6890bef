// Linear and potential-field motion planning: moving an instance one step
// towards a goal (straight, or around obstacles by trying directions either
// side of the goal's), and whole paths found by stepping the instance forward
// and putting it back. Angles are degrees, 0 to the right and 90 up. Object
// -3 stands for every object; checkAll then tests every instance instead of
// the solid ones. Main thread only.
#pragma once

#include <cstdint>

class CInstance;
class PathResource;

inline constexpr int32_t kMotionPlanAllObjects = -3;

struct PotentialSettings {
    float maxRotation = 30.0f;   // degrees a step may turn away from the current direction
    float rotationStep = 10.0f;  // degrees between the directions tried
    float ahead = 3.0f;          // steps ahead a direction must be free
    bool onTheSpot = true;       // turn on the spot when no direction works
};

// The settings in use; MotionPlan_ResetSettings puts the start values back.
const PotentialSettings& MotionPlan_Settings();
void MotionPlan_ResetSettings();
// Each of the first three is raised to at least 1.
void MotionPlan_PotentialSettings(float maxRotation, float rotationStep, float ahead, bool onTheSpot);

// 0 right, 90 up on the screen, in [0, 360).
float MotionPlan_PointDirection(float x1, float y1, float x2, float y2);
// True when the instance placed at (x, y) meets no obstacle.
bool MotionPlan_PlaceFree(CInstance* self, float x, float y, int32_t object, bool checkAll);
// Turns and moves the instance one step in direction a when that turns no
// more than the max rotation and the look-ahead and step points are free.
bool MotionPlan_TryDirection(float a, CInstance* self, float stepSize, int32_t object, bool checkAll);

// True within one step of the goal (even when the goal place is blocked and
// the instance stayed).
bool MotionPlan_LinearStep(CInstance* self, float xGoal, float yGoal, float stepSize, int32_t object, bool checkAll);
bool MotionPlan_LinearPath(CInstance* self, PathResource* path, float xGoal, float yGoal, float stepSize,
                           int32_t object, bool checkAll);
bool MotionPlan_PotentialStep(CInstance* self, float xGoal, float yGoal, float stepSize, int32_t object,
                              bool checkAll);
// Gives up once the path grows past factor times the straight distance, or
// after more than 100 steps that did not lengthen it.
bool MotionPlan_PotentialPath(CInstance* self, PathResource* path, float xGoal, float yGoal, float stepSize,
                              float factor, int32_t object, bool checkAll);

// Puts the grids and the planners into the table the mp_* built-ins call.
void MotionPlan_Install();
