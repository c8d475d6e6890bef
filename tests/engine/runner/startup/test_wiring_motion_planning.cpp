// Motion planning through the real start-up: the mp_* built-ins reach the
// grids and planners installed at start-up. An instance finds a route round
// a wall with mp_grid_path, follows it with path_start to its End of Path
// event, the resource counts include the grids, and shut-down destroys them.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "engine/object/InstanceMotion.h"
#include "engine/path/MPGrid.h"
#include "engine/path/PathResource.h"
#include "engine/path/PathTable.h"

namespace wiring_motion_planning {

constexpr int32_t kOtherEndOfPath = 8;

BuiltinRefEntry g_refs[] = {
    {"path_add", -7},              // 0
    {"mp_grid_create", -7},        // 1
    {"mp_grid_add_rectangle", -7}, // 2
    {"mp_grid_path", -7},          // 3
    {"path_start", -7},            // 4
    {"mp_grid_get_cell", -7},      // 5
    {"debug_event", -7},           // 6
    {"mp_linear_path", -7},        // 7
    {"mp_grid_add_instances", -7}, // 8
    {"mp_grid_destroy", -7},       // 9
    {"mp_potential_step_object", -7}, // 10
};

enum Ref { kPathAdd, kGridCreate, kGridAddRectangle, kGridPath, kPathStart, kGridGetCell, kDebugEvent,
           kLinearPath, kGridAddInstances, kGridDestroy, kPotentialStepObject };

struct Seen {
    double grid = -2, path = -2, found = -2, missingPath = -2, linear = -2;
    double wallCell = -2, freeCell = -2, crateCell = -2;
    std::vector<std::pair<float, float>> route;
    int liveGrids = -1;
    int steps = 0;
    int endEvents = 0;
    float endX = NAN, endY = NAN;
    float startX = NAN, startY = NAN;
    int linearPoints = -1;
    std::vector<double> badGrids;
    double badCell = -2;
    double potential = -2;
    float potentialX = NAN, potentialY = NAN;
};
Seen g_seen;

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

// Create: a 10 x 8 grid of 32-pixel cells with a wall down column 3 (rows
// 0 to 5), a route from (16, 16) to (208, 16) round it, and the walk.
void PlanOnCreate(CInstance* self, CInstance*) {
    g_seen.startX = self->x;
    g_seen.startY = self->y;
    g_seen.grid = Call(kGridCreate, self, {0, 0, 10, 8, 32, 32});
    g_seen.path = Call(kPathAdd, self, {});
    // Sizes that make no grid, as scripts may pass them.
    const double nan = std::nan("");
    const std::vector<std::vector<builtincall::Arg>> bad = {
        {0, 0, 1e20, 10, 32, 32}, {0, 0, 10, 10, 0, 32},    {0, 0, 10, 10, 32, -5},
        {0, 0, 70000, 70000, 1, 1}, {0, 0, nan, nan, nan, nan}, {0, 0, -10, 10, 32, 32}};
    for (const auto& args : bad) g_seen.badGrids.push_back(Call(kGridCreate, self, args));
    g_seen.badCell = Call(kGridGetCell, self, {7, nan, 1e30});  // no grid 7
    Call(kGridAddRectangle, self, {g_seen.grid, 96, 0, 127, 191});
    // The crates are marked coarsely: the cell under the one placed at (260, 200).
    Call(kGridAddInstances, self, {g_seen.grid, 1, 0});
    g_seen.wallCell = Call(kGridGetCell, self, {g_seen.grid, 3, 5});
    g_seen.freeCell = Call(kGridGetCell, self, {g_seen.grid, 3, 6});
    g_seen.crateCell = Call(kGridGetCell, self, {g_seen.grid, 8, 6});
    g_seen.missingPath = Call(kGridPath, self, {g_seen.grid, 999, 16, 16, 208, 16, 0});
    g_seen.found = Call(kGridPath, self, {g_seen.grid, g_seen.path, 16, 16, 208, 16, 0});
    if (const PathResource* path = Path_Get(static_cast<int32_t>(g_seen.path)))
        for (int32_t i = 0; i < path->GetNumber(); ++i) g_seen.route.emplace_back(path->GetPoint(i).x, path->GetPoint(i).y);
    Call(kDebugEvent, self, {"ResourceCounts"});
    g_seen.liveGrids = MPGrid_CountLive();
    // A planner through its built-in: a straight run in the open, instance put back.
    const double other = Call(kPathAdd, self, {});
    g_seen.linear = Call(kLinearPath, self, {other, 16, 300, 100, 0});
    if (const PathResource* line = Path_Get(static_cast<int32_t>(other))) g_seen.linearPoints = line->GetNumber();
    // One potential step down, testing only the crates.
    rungame::WriteBuiltIn(self, "direction", 270);
    g_seen.potential = Call(kPotentialStepObject, self, {16, 100, 4, 1});
    g_seen.potentialX = self->x;
    g_seen.potentialY = self->y;
    // The absolute path puts the walker back on its first point.
    Call(kPathStart, self, {g_seen.path, 8, 0, 1});
}

void CountSteps(CInstance*, CInstance*) {
    // Long enough for the route (about 520 pixels at 8 a step), then a margin.
    if (++g_seen.steps == 120) rungame::EndGame(0);
}

void RecordEndOfPath(CInstance* self, CInstance*) {
    if (g_seen.endEvents++ > 0) return;
    g_seen.endX = self->x;
    g_seen.endY = self->y;
}

class MotionPlanningWiring : public rungame::RunnerGameTest {};

TEST_F(MotionPlanningWiring, AnInstanceFollowsAGridRouteToItsEndOfPath) {
    g_seen = Seen{};
    rungame::BindBuiltinRefs(g_refs);
    AddSprite("s_crate", 16, 16);
    AddObject("o_walker", {{kEventCreate, 0, PlanOnCreate},
                           {kEventStep, 0, CountSteps},
                           {kEventOther, kOtherEndOfPath, RecordEndOfPath}});
    AddObject("o_crate").sprite = ResourceRef("s_crate");
    RoomDesc& room = AddRoom("r_grid", 320, 256);
    Place(room, "o_crate", 260, 200);
    Place(room, "o_walker", 16, 16);

    ASSERT_EQ(Run(), 0) << output;
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    EXPECT_EQ(g_seen.grid, 0.0);
    EXPECT_EQ(g_seen.badGrids, std::vector<double>(6, -1.0));
    EXPECT_EQ(g_seen.badCell, -1.0);
    EXPECT_EQ(g_seen.wallCell, -1.0);
    EXPECT_EQ(g_seen.freeCell, 0.0);
    EXPECT_EQ(g_seen.crateCell, -1.0);
    EXPECT_NE(output.find("Trying to assign to a non-existing path."), std::string::npos) << output;
    EXPECT_EQ(g_seen.found, 1.0);
    // Down column 0 to row 6, under the wall, up column 4 and on to the goal.
    const std::vector<std::pair<float, float>> want = {
        {16, 16},   {16, 48},   {16, 80},   {16, 112},  {16, 144},  {16, 176}, {16, 208},
        {48, 208},  {80, 208},  {112, 208}, {144, 208}, {144, 176}, {144, 144}, {144, 112},
        {144, 80},  {144, 48},  {144, 16},  {176, 16},  {208, 16}};
    EXPECT_EQ(g_seen.route, want);
    EXPECT_NE(debugLog.find("MP Grids: 1\n"), std::string::npos) << debugLog;
    EXPECT_EQ(g_seen.liveGrids, 1);
    EXPECT_EQ(g_seen.linear, 1.0);
    EXPECT_EQ(g_seen.linearPoints, 4);  // 16, 116, 216, 300
    EXPECT_EQ(g_seen.startX, 16.0f);
    EXPECT_EQ(g_seen.potential, 0.0);
    EXPECT_FLOAT_EQ(g_seen.potentialX, 16.0f);
    EXPECT_FLOAT_EQ(g_seen.potentialY, 20.0f);
    // The walk ends on the goal once.
    EXPECT_EQ(g_seen.endEvents, 1);
    EXPECT_FLOAT_EQ(g_seen.endX, 208.0f);
    EXPECT_FLOAT_EQ(g_seen.endY, 16.0f);
    // Shut-down destroyed the grid.
    EXPECT_EQ(MPGrid_CountLive(), 0);
}

}  // namespace wiring_motion_planning
