// The motion-planning operations the mp_* built-ins call: grids of free and
// blocked cells, and the linear and potential-field planners. The paths and
// motion-planning module fills this table at start-up; until it does, every
// operation does nothing (no grid exists, no goal is reached).
#pragma once

#include <cstdint>

class CInstance;
class PathResource;

struct MotionPlanningRoutines {
    // A new grid, every cell free; its id (-1 when none was made).
    int32_t (*MPGrid_Create)(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                             int32_t cellHeight);
    void (*MPGrid_Destroy)(int32_t id);
    void (*MPGrid_ClearAll)(int32_t id);
    void (*MPGrid_ClearCell)(int32_t id, int32_t h, int32_t v);
    void (*MPGrid_ClearRectangle)(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void (*MPGrid_AddCell)(int32_t id, int32_t h, int32_t v);
    void (*MPGrid_AddRectangle)(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void (*MPGrid_AddInstance)(int32_t id, CInstance* instance, bool precise);
    // The cell's value; -1 for an id that names no grid.
    int32_t (*MPGrid_GetCell)(int32_t id, int32_t x, int32_t y);
    // Fills the path with a route through free cells; true when one was found.
    bool (*MPGrid_FindPath)(int32_t id, PathResource* path, int32_t xStart, int32_t yStart, int32_t xGoal,
                            int32_t yGoal, bool allowDiagonal);
    void (*MPGrid_Draw)(int32_t id);
    void (*MPGrid_ToDsGrid)(int32_t id, int32_t dsGrid);

    // The planners answer true when the goal is reached. Object -3 stands for
    // every object; checkAll tests every instance instead of the solid ones.
    bool (*MotionPlan_LinearStep)(CInstance* self, float xGoal, float yGoal, float stepSize, int32_t object,
                                  bool checkAll);
    bool (*MotionPlan_LinearPath)(CInstance* self, PathResource* path, float xGoal, float yGoal, float stepSize,
                                  int32_t object, bool checkAll);
    bool (*MotionPlan_PotentialStep)(CInstance* self, float xGoal, float yGoal, float stepSize, int32_t object,
                                     bool checkAll);
    bool (*MotionPlan_PotentialPath)(CInstance* self, PathResource* path, float xGoal, float yGoal, float stepSize,
                                     float factor, int32_t object, bool checkAll);
    void (*MotionPlan_PotentialSettings)(float maxRotation, float rotationStep, float ahead, bool onTheSpot);
};

// The operations in use (the do-nothing ones until some are installed).
const MotionPlanningRoutines& MotionPlanning();
// Installs a copy of the table; its null entries keep the do-nothing
// operation. Null puts every do-nothing operation back.
void MotionPlanning_Install(const MotionPlanningRoutines* routines);
// The do-nothing table (a start for a partial installation).
const MotionPlanningRoutines& MotionPlanning_Defaults();
