// The motion-planning table and its do-nothing operations.
#include "engine/room/MotionPlanningRoutines.h"

namespace {

// Keeps one table of function pointers that starts as a copy of kDefaults, so a caller of
// MotionPlanning() finds something callable in every slot. MotionPlanning_Install writes the table
// slot by slot through Take, which puts the matching do-nothing function wherever the given table
// has null. The defaults share functions where signature and answer agree: -1 for ids and cell
// values, false for steps and path searches.
int32_t NoGridMade(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; }
void NoGrid(int32_t) {}
void NoGridCell(int32_t, int32_t, int32_t) {}
void NoGridRectangle(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void NoGridInstance(int32_t, CInstance*, bool) {}
int32_t NoGridValue(int32_t, int32_t, int32_t) { return -1; }
bool NoGridPath(int32_t, PathResource*, int32_t, int32_t, int32_t, int32_t, bool) { return false; }
void NoGridCopy(int32_t, int32_t) {}
bool NoStep(CInstance*, float, float, float, int32_t, bool) { return false; }
bool NoLinearPath(CInstance*, PathResource*, float, float, float, int32_t, bool) { return false; }
bool NoPotentialPath(CInstance*, PathResource*, float, float, float, float, int32_t, bool) { return false; }
void NoSettings(float, float, float, bool) {}

// Every member needs an entry here: one left out would be null, and Take would then hand that null
// on as the fallback.
constexpr MotionPlanningRoutines kDefaults = {
    .MPGrid_Create = NoGridMade,
    .MPGrid_Destroy = NoGrid,
    .MPGrid_ClearAll = NoGrid,
    .MPGrid_ClearCell = NoGridCell,
    .MPGrid_ClearRectangle = NoGridRectangle,
    .MPGrid_AddCell = NoGridCell,
    .MPGrid_AddRectangle = NoGridRectangle,
    .MPGrid_AddInstance = NoGridInstance,
    .MPGrid_GetCell = NoGridValue,
    .MPGrid_FindPath = NoGridPath,
    .MPGrid_Draw = NoGrid,
    .MPGrid_ToDsGrid = NoGridCopy,
    .MotionPlan_LinearStep = NoStep,
    .MotionPlan_LinearPath = NoLinearPath,
    .MotionPlan_PotentialStep = NoStep,
    .MotionPlan_PotentialPath = NoPotentialPath,
    .MotionPlan_PotentialSettings = NoSettings,
};

// The table is held by value, so installing never alters kDefaults, and a reference got earlier
// from MotionPlanning() sees the newly installed operations.
MotionPlanningRoutines g_routines = kDefaults;

// All three arguments must share one function type, so slots of different signatures cannot be
// mixed up. Slots of equal signature, such as MPGrid_AddCell and MPGrid_ClearCell, compile even
// when swapped.
template <typename Fn>
void Take(Fn& into, Fn given, Fn fallback) {
    into = given ? given : fallback;
}

}  // namespace

const MotionPlanningRoutines& MotionPlanning() { return g_routines; }

const MotionPlanningRoutines& MotionPlanning_Defaults() { return kDefaults; }

void MotionPlanning_Install(const MotionPlanningRoutines* routines) {
    if (!routines) {
        g_routines = kDefaults;
        return;
    }
    const MotionPlanningRoutines& r = *routines;
    const MotionPlanningRoutines& d = kDefaults;
    MotionPlanningRoutines& g = g_routines;
    // Each slot depends on the given table and the defaults, not on what was installed before.
    // Installing a table with only MPGrid_Draw, then one with only MPGrid_FindPath, leaves
    // MPGrid_Draw doing nothing.
    Take(g.MPGrid_Create, r.MPGrid_Create, d.MPGrid_Create);
    Take(g.MPGrid_Destroy, r.MPGrid_Destroy, d.MPGrid_Destroy);
    Take(g.MPGrid_ClearAll, r.MPGrid_ClearAll, d.MPGrid_ClearAll);
    Take(g.MPGrid_ClearCell, r.MPGrid_ClearCell, d.MPGrid_ClearCell);
    Take(g.MPGrid_ClearRectangle, r.MPGrid_ClearRectangle, d.MPGrid_ClearRectangle);
    Take(g.MPGrid_AddCell, r.MPGrid_AddCell, d.MPGrid_AddCell);
    Take(g.MPGrid_AddRectangle, r.MPGrid_AddRectangle, d.MPGrid_AddRectangle);
    Take(g.MPGrid_AddInstance, r.MPGrid_AddInstance, d.MPGrid_AddInstance);
    Take(g.MPGrid_GetCell, r.MPGrid_GetCell, d.MPGrid_GetCell);
    Take(g.MPGrid_FindPath, r.MPGrid_FindPath, d.MPGrid_FindPath);
    Take(g.MPGrid_Draw, r.MPGrid_Draw, d.MPGrid_Draw);
    Take(g.MPGrid_ToDsGrid, r.MPGrid_ToDsGrid, d.MPGrid_ToDsGrid);
    Take(g.MotionPlan_LinearStep, r.MotionPlan_LinearStep, d.MotionPlan_LinearStep);
    Take(g.MotionPlan_LinearPath, r.MotionPlan_LinearPath, d.MotionPlan_LinearPath);
    Take(g.MotionPlan_PotentialStep, r.MotionPlan_PotentialStep, d.MotionPlan_PotentialStep);
    Take(g.MotionPlan_PotentialPath, r.MotionPlan_PotentialPath, d.MotionPlan_PotentialPath);
    Take(g.MotionPlan_PotentialSettings, r.MotionPlan_PotentialSettings, d.MotionPlan_PotentialSettings);
}
