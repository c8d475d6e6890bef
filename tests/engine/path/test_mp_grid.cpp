// Motion-planning grids through the installed table: creation and its size
// limits, cells and rectangles, instances marked coarsely and precisely, the
// breadth-first search with and without diagonal moves, the shared queue,
// the copy into a ds_grid with its two errors, drawing, and shut-down.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/function/DsGrid.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/path/MPGrid.h"
#include "engine/path/MotionPlanners.h"
#include "engine/path/PathResource.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/MotionPlanningRoutines.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"
#include "tests/engine/room/CollisionTestSupport.h"

namespace test_mp_grid {

struct Pt {
    float x, y;
};

// Speeds are dropped here, so ExpectPoints goes back to the path itself for them.
std::vector<Pt> PointsOf(const PathResource& path) {
    std::vector<Pt> points;
    for (int32_t i = 0; i < path.GetNumber(); ++i) points.push_back({path.GetPoint(i).x, path.GetPoint(i).y});
    return points;
}

// The size check is an ASSERT because the loop indexes `expected` by the path's own count and
// would read past its end if the path were longer. A failed ASSERT leaves only this helper, and
// the calling test runs on.
void ExpectPoints(const PathResource& path, const std::vector<Pt>& expected) {
    const std::vector<Pt> points = PointsOf(path);
    ASSERT_EQ(points.size(), expected.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_FLOAT_EQ(points[i].x, expected[i].x) << "point " << i;
        EXPECT_FLOAT_EQ(points[i].y, expected[i].y) << "point " << i;
        // The expected lists carry no speed, since a route from the search gives its points a
        // speed of 100, the start and goal included.
        EXPECT_FLOAT_EQ(path.GetPoint(static_cast<int32_t>(i)).speed, 100.0f) << "point " << i;
    }
}

// Every cell of the grid: only free and forbidden values.
void ExpectOnlyFreeOrForbidden(int32_t id, int32_t columns, int32_t rows) {
    // GetCell also answers -1 for an unknown id and for a cell outside the grid, so this check
    // passes without testing anything if the id or the size is wrong. Callers must pass the real
    // column and row counts. What it catches is a positive distance mark left over from a search.
    const MotionPlanningRoutines& mp = MotionPlanning();
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rows; ++r) {
            const int32_t v = mp.MPGrid_GetCell(id, c, r);
            EXPECT_TRUE(v == 0 || v == -1) << "cell " << c << "," << r << " holds " << v;
        }
}

class GridTest : public consoletest::QuietErrorsTest {
protected:
    // The base set-up runs first and the routines are installed last. TearDown goes the other way:
    // grids are destroyed while the routines are still in place, then the table is emptied. Tests
    // here expect the first grid to get id 0 and count the live grids, so a grid left over from
    // one test would shift the numbers in the next.
    void SetUp() override {
        QuietErrorsTest::SetUp();
        MemoryManager::Init();
        MotionPlan_Install();
    }
    void TearDown() override {
        MPGrid_DestroyAll();
        MotionPlanning_Install(nullptr);
        QuietErrorsTest::TearDown();
    }
    // The text pointer can be null when no error has been set, and building a std::string from
    // null is undefined, so null is turned into an empty string first.
    static std::string LastError() { return error_last.GetStringText() ? error_last.GetStringText() : ""; }
    // The reference is bound when the fixture object is built, before SetUp installs the routines.
    // It therefore relies on installation filling the same table object in place; a table replaced
    // by another object would leave this one stale.
    const MotionPlanningRoutines& mp = MotionPlanning();
};

// ---------------------------------------------------------------------------
// The table

TEST_F(GridTest, BadSizesMakeNoGrid) {
    // The last two rows aim at the cell count. 65536 * 65536 is 2^32, which is 0 in 32 bits, and
    // the largest int32 squared is 2^62 - 2^32 + 1, whose low 32 bits are 1. A 32-bit product
    // would thus take the second for a one-cell grid, so the count has to be formed in a wider
    // type before it is judged.
    struct Case {
        const char* name;
        int32_t columns, rows, cellWidth, cellHeight;
    } const cases[] = {
        {"cell width 0", 10, 10, 0, 32},
        {"cell height 0", 10, 10, 32, 0},
        {"negative cell width", 10, 10, -4, 32},
        {"no columns", 0, 10, 32, 32},
        {"no rows", 10, 0, 32, 32},
        {"negative rows", 10, -3, 32, 32},
        {"cell count past 32 bits", 65536, 65536, 1, 1},
        {"largest sizes", std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mp.MPGrid_Create(0, 0, c.columns, c.rows, c.cellWidth, c.cellHeight), -1) << c.name;
    }
    // Refusal is silent: the caller learns of it only from the -1, no slot is taken and no error
    // text is set.
    EXPECT_EQ(MPGrid_CountLive(), 0);
    EXPECT_TRUE(LastError().empty()) << LastError();
}

TEST_F(GridTest, IdsTakeTheFirstEmptySlotAndDestroyedIdsAreIgnored) {
    EXPECT_EQ(mp.MPGrid_Create(0, 0, 2, 2, 8, 8), 0);
    EXPECT_EQ(mp.MPGrid_Create(0, 0, 2, 2, 8, 8), 1);
    EXPECT_EQ(mp.MPGrid_Create(0, 0, 2, 2, 8, 8), 2);
    EXPECT_EQ(MPGrid_CountLive(), 3);
    mp.MPGrid_Destroy(1);
    mp.MPGrid_Destroy(1);  // twice: nothing more
    EXPECT_EQ(MPGrid_CountLive(), 2);
    // A destroyed id reads -1, the same value as a forbidden cell, so callers cannot tell the two
    // apart by GetCell alone.
    EXPECT_EQ(mp.MPGrid_GetCell(1, 0, 0), -1);
    EXPECT_EQ(mp.MPGrid_Create(0, 0, 3, 3, 8, 8), 1);
    // Slot 1 was freed and is handed out again. Its 3 columns show that the id now names the new
    // grid and not the old 2 x 2 one, which also means that an id kept after Destroy can come to
    // name a different grid.
    EXPECT_EQ(MPGrid_Get(1)->Columns(), 3);
    // Ids naming no grid change nothing and read -1.
    for (int32_t id : {-1, 3, 1000, std::numeric_limits<int32_t>::min()}) {
        mp.MPGrid_Destroy(id);
        mp.MPGrid_ClearAll(id);
        mp.MPGrid_AddCell(id, 0, 0);
        mp.MPGrid_ClearCell(id, 0, 0);
        mp.MPGrid_AddRectangle(id, 0, 0, 10, 10);
        mp.MPGrid_ClearRectangle(id, 0, 0, 10, 10);
        // The null instance goes with an id that names no grid, so the call has to give up on the
        // id before it reads anything from the instance.
        mp.MPGrid_AddInstance(id, nullptr, false);
        mp.MPGrid_Draw(id);
        EXPECT_EQ(mp.MPGrid_GetCell(id, 0, 0), -1) << id;
        PathResource path;
        EXPECT_FALSE(mp.MPGrid_FindPath(id, &path, 1, 1, 2, 2, true)) << id;
    }
    // Still ids 0, 1 and 2. The loop's id 3 is the first one past them, and the smallest int32
    // checks that a negative id is refused before it serves as an index.
    EXPECT_EQ(MPGrid_CountLive(), 3);
    MPGrid_DestroyAll();
    EXPECT_EQ(MPGrid_CountLive(), 0);
    EXPECT_EQ(mp.MPGrid_GetCell(0, 0, 0), -1);
    // DestroyAll releases the queue shared by the searches along with the grids, so its capacity
    // falls to 0 and not just its count.
    EXPECT_EQ(grid_queue::Capacity(), 0);
    // The table works again after shut-down.
    EXPECT_EQ(mp.MPGrid_Create(0, 0, 1, 1, 1, 1), 0);
}

TEST_F(GridTest, CellsOutsideTheGridAreIgnored) {
    const int32_t id = mp.MPGrid_Create(0, 0, 3, 2, 10, 10);
    mp.MPGrid_AddCell(id, 2, 1);
    EXPECT_EQ(mp.MPGrid_GetCell(id, 2, 1), -1);
    EXPECT_EQ(mp.MPGrid_GetCell(id, 1, 1), 0);
    // Each axis needs its own range check. With columns stored one after another, cell (0, 2) of a
    // grid with 2 rows has the same flat index as (1, 0), so a check of the index alone would let
    // it through. For the last pair, 2^30 columns times 2 rows is 2^31, already past int32, so the
    // check must come before the multiplication.
    const std::pair<int32_t, int32_t> outside[] = {{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {1 << 30, 1 << 30}};
    for (const auto& [c, r] : outside) {
        mp.MPGrid_AddCell(id, c, r);
        mp.MPGrid_ClearCell(id, c, r);
        EXPECT_EQ(mp.MPGrid_GetCell(id, c, r), -1);
    }
    // Reading an outside cell gives -1 whether or not something was written, so the loop above
    // cannot show a stray write. Counting the forbidden cells inside does: only (2, 1) may be
    // marked.
    int32_t forbidden = 0;
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t r = 0; r < 2; ++r) forbidden += mp.MPGrid_GetCell(id, c, r) == -1;
    EXPECT_EQ(forbidden, 1);
    mp.MPGrid_ClearCell(id, 2, 1);
    EXPECT_EQ(mp.MPGrid_GetCell(id, 2, 1), 0);
    // Corner (29, 19) divides to cell (2, 1), the last one, so the whole grid is forbidden before
    // ClearAll has to free it.
    mp.MPGrid_AddRectangle(id, 0, 0, 29, 19);
    mp.MPGrid_ClearAll(id);
    ExpectOnlyFreeOrForbidden(id, 3, 2);
    EXPECT_EQ(mp.MPGrid_GetCell(id, 0, 0), 0);
}

// ---------------------------------------------------------------------------
// Rectangles

// The forbidden cells of a 6 x 4 grid of 10-pixel cells at (20, 30) after one rectangle.
std::vector<std::pair<int32_t, int32_t>> MarkedBy(const MotionPlanningRoutines& mp, int32_t x1, int32_t y1,
                                                  int32_t x2, int32_t y2) {
    const int32_t id = mp.MPGrid_Create(20, 30, 6, 4, 10, 10);
    mp.MPGrid_AddRectangle(id, x1, y1, x2, y2);
    std::vector<std::pair<int32_t, int32_t>> marked;
    // Columns run in the outer loop, so the pairs come out sorted by column and then row. The
    // expected lists are compared as vectors and must be written in that order.
    for (int32_t c = 0; c < 6; ++c)
        for (int32_t r = 0; r < 4; ++r)
            if (mp.MPGrid_GetCell(id, c, r) == -1) marked.emplace_back(c, r);
    // Each call uses a grid of its own and gives it back, so that marks from one case cannot show
    // up in the next.
    mp.MPGrid_Destroy(id);
    return marked;
}

TEST_F(GridTest, RectanglesMarkTheCellsUnderThemWhateverTheCornerOrder) {
    using Cells = std::vector<std::pair<int32_t, int32_t>>;
    // With the origin at (20, 30), x 30..49 gives columns (30 - 20) / 10 = 1 to (49 - 20) / 10 =
    // 2, and y 40..59 gives rows 1 to 2. Both corners are inclusive, which is why the two-pixel
    // "cell edge" rectangle from 39 to 40 reaches the same two columns.
    const Cells middle = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
    struct Case {
        const char* name;
        // For "just left", (11 - 20) / 10 and (15 - 20) / 10 both truncate to 0, so column 0 is
        // marked though the rectangle lies outside. For "a cell and more left", (9 - 20) / 10 is
        // -1, so the right-hand column is still outside and nothing is marked.
        int32_t x1, y1, x2, y2;
        Cells cells;
    } const cases[] = {
        {"in order", 30, 40, 49, 59, middle},
        {"reversed", 49, 59, 30, 40, middle},
        {"x reversed", 49, 40, 30, 59, middle},
        {"y reversed", 30, 59, 49, 40, middle},
        {"one pixel", 35, 45, 35, 45, {{1, 1}}},
        {"cell edge", 39, 49, 40, 50, middle},
        {"clipped to the grid", -500, -500, 25, 35, {{0, 0}}},
        {"beyond the right", 200, 30, 300, 60, {}},
        {"far above", 20, -300, 80, -100, {}},
        // Within one cell left of the grid: the division truncates towards zero.
        {"just left", 11, 30, 15, 35, {{0, 0}}},
        {"a cell and more left", 0, 30, 9, 35, {}},
        {"huge", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min(),
         std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), {}},
    };
    for (const Case& c : cases) {
        const Cells marked = MarkedBy(mp, c.x1, c.y1, c.x2, c.y2);
        // This row's cell list is left empty, and the count of all 6 * 4 = 24 cells is checked
        // instead. Subtracting the origin 20 from the smallest int32 does not fit 32 bits, so a
        // wrapped difference would mark too few cells.
        if (std::string(c.name) == "huge") {
            EXPECT_EQ(marked.size(), 24u) << c.name;
            continue;
        }
        EXPECT_EQ(marked, c.cells) << c.name;
    }
    // Clearing a rectangle frees the same cells.
    const int32_t id = mp.MPGrid_Create(20, 30, 6, 4, 10, 10);
    // The whole grid is forbidden first, so that freeing too many cells shows as well as freeing
    // too few. The clearing call passes its corners reversed, and (3, 2), right beside the cleared
    // block, must stay forbidden.
    mp.MPGrid_AddRectangle(id, 0, 0, 1000, 1000);
    mp.MPGrid_ClearRectangle(id, 49, 59, 30, 40);
    EXPECT_EQ(mp.MPGrid_GetCell(id, 1, 1), 0);
    EXPECT_EQ(mp.MPGrid_GetCell(id, 2, 2), 0);
    EXPECT_EQ(mp.MPGrid_GetCell(id, 3, 2), -1);
    EXPECT_EQ(mp.MPGrid_GetCell(id, 0, 0), -1);
}

// ---------------------------------------------------------------------------
// The search

struct SearchCase {
    // The name also becomes the test's suffix once spaces and punctuation are stripped, so two
    // names must not differ in those alone.
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> walls;  // cells
    // Start and goal are in pixels while the walls are in cells. With 32-pixel cells, x = 300 lies
    // in column 9 and x = 320 in column 10, just outside the ten columns.
    int32_t xs, ys, xg, yg;
    bool diagonal;
    bool found;
    // A route opens with the exact start and ends with the exact goal; only the cells between them
    // give centres. So the row ends at 300 and not at 304, the centre of column 9, and a search
    // within one cell yields just two points. Where several routes are equally short, the list
    // also fixes which one is chosen.
    std::vector<Pt> points;  // when found
};

// A 10 x 10 grid of 32-pixel cells at (0, 0).
const SearchCase kTenByTen[] = {
    {"a row without diagonals", {}, 16, 16, 300, 16, false, true,
     {{16, 16}, {48, 16}, {80, 16}, {112, 16}, {144, 16}, {176, 16}, {208, 16}, {240, 16}, {272, 16}, {300, 16}}},
    {"a row with diagonals", {}, 16, 16, 300, 16, true, true,
     {{16, 16}, {48, 16}, {80, 16}, {112, 16}, {144, 16}, {176, 16}, {208, 16}, {240, 16}, {272, 16}, {300, 16}}},
    {"the same cell", {}, 3, 4, 30, 31, false, true, {{3, 4}, {30, 31}}},
    {"a diagonal line", {}, 16, 16, 100, 100, true, true, {{16, 16}, {48, 48}, {80, 80}, {100, 100}}},
    {"a corner without diagonals", {}, 16, 16, 80, 48, false, true, {{16, 16}, {16, 48}, {48, 48}, {80, 48}}},
    {"around a wall", {{1, 0}, {1, 1}}, 16, 16, 80, 16, false, true,
     {{16, 16}, {16, 48}, {16, 80}, {48, 80}, {80, 80}, {80, 48}, {80, 16}}},
    {"a forbidden goal", {{9, 0}}, 16, 16, 300, 16, false, false, {}},
    {"a forbidden start", {{0, 0}}, 16, 16, 300, 16, false, false, {}},
    {"a goal outside", {}, 16, 16, 320, 16, false, false, {}},
    {"a start left of the grid", {}, -1, 16, 300, 16, false, false, {}},
    {"a goal below the grid", {}, 16, 16, 16, 320, true, false, {}},
    {"a walled-in goal", {{8, 0}, {8, 1}, {9, 1}}, 16, 16, 300, 16, true, false, {}},
    {"no corner cut to a walled-in goal", {{8, 0}, {9, 1}}, 16, 16, 300, 16, true, false, {}},
};

class GridSearchTest : public GridTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(GridSearchTest, FindsTheShortestRouteOrLeavesThePathAlone) {
    const SearchCase& c = GetParam();
    const int32_t id = mp.MPGrid_Create(0, 0, 10, 10, 32, 32);
    for (const auto& [column, row] : c.walls) mp.MPGrid_AddCell(id, column, row);
    PathResource path;
    // The path starts out closed and smooth with one odd point, the opposite of what a search
    // leaves. Success must therefore replace the point and reset both settings, and failure must
    // leave all three as they were.
    path.SetClosed(true);
    path.SetKind(PathResource::kKindSmooth);
    path.AddPoint(-7, -8, 55);
    EXPECT_EQ(mp.MPGrid_FindPath(id, &path, c.xs, c.ys, c.xg, c.yg, c.diagonal), c.found);
    if (c.found) {
        ExpectPoints(path, c.points);
        EXPECT_FALSE(path.GetClosed());
        EXPECT_EQ(path.GetKind(), PathResource::kKindStraight);
    } else {
        ASSERT_EQ(path.GetNumber(), 1);
        EXPECT_EQ(path.GetPoint(0).x, -7.0f);
        EXPECT_EQ(path.GetPoint(0).speed, 55.0f);
        EXPECT_TRUE(path.GetClosed());
        EXPECT_EQ(path.GetKind(), PathResource::kKindSmooth);
    }
    // Searches leave no distance marks behind, and the walls stay.
    ExpectOnlyFreeOrForbidden(id, 10, 10);
    for (const auto& [column, row] : c.walls) EXPECT_EQ(mp.MPGrid_GetCell(id, column, row), -1);
}

INSTANTIATE_TEST_SUITE_P(TenByTen, GridSearchTest, ::testing::ValuesIn(kTenByTen),
                         [](const ::testing::TestParamInfo<SearchCase>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names. The cast matters because isalnum is undefined for a negative
                             // char.
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

TEST_F(GridTest, TheWalkBackNeverCutsABlockedCorner) {
    // 5 x 5 cells of 10 pixels:      . = free, W = wall, S start, G goal
    //   W . . W .
    //   . . . . .
    //   . G . W S
    //   W W . . .
    //   . W . . .
    // Both routes round the wall at (3, 2) are four moves long. The goal's
    // first neighbour one step nearer the start is (2, 3), down-right, but
    // the step from it would pass the wall at (1, 3).
    const int32_t id = mp.MPGrid_Create(0, 0, 5, 5, 10, 10);
    for (const auto& [c, r] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {3, 0}, {3, 2}, {0, 3}, {1, 3}, {1, 4}})
        mp.MPGrid_AddCell(id, c, r);
    PathResource path;
    ASSERT_TRUE(mp.MPGrid_FindPath(id, &path, 45, 25, 15, 25, true));
    // The start cannot go straight to (3, 1), because that diagonal passes the wall at (3, 2), so
    // it first moves up to (4, 1). The last step, from (2, 1) to (1, 2), may be diagonal because
    // (1, 1) and (2, 2) are both free.
    ExpectPoints(path, {{45, 25}, {45, 15}, {35, 15}, {25, 15}, {15, 25}});
    // No diagonal step of the route passes a forbidden cell.
    for (int32_t i = 1; i < path.GetNumber(); ++i) {
        const int32_t c0 = static_cast<int32_t>(path.GetPoint(i - 1).x) / 10;
        const int32_t r0 = static_cast<int32_t>(path.GetPoint(i - 1).y) / 10;
        const int32_t c1 = static_cast<int32_t>(path.GetPoint(i).x) / 10;
        const int32_t r1 = static_cast<int32_t>(path.GetPoint(i).y) / 10;
        EXPECT_LE(std::abs(c1 - c0) + std::abs(r1 - r0), 2);
        // A step is diagonal when both indices change. The two cells beside it then pair the
        // column of one end with the row of the other.
        if (c0 != c1 && r0 != r1) {
            EXPECT_EQ(mp.MPGrid_GetCell(id, c0, r1), 0) << "step " << i;
            EXPECT_EQ(mp.MPGrid_GetCell(id, c1, r0), 0) << "step " << i;
        }
    }
    ExpectOnlyFreeOrForbidden(id, 5, 5);
}

TEST_F(GridTest, ADiagonalMoveNeedsBothCellsBesideItFree) {
    // From (0, 0) to (1, 1) past one wall beside the diagonal: round the other side.
    const int32_t id = mp.MPGrid_Create(100, 200, 3, 3, 20, 10);
    mp.MPGrid_AddCell(id, 1, 0);
    PathResource path;
    // The start is in cell (0, 0) and the goal in (1, 1). The wall at (1, 0) touches the diagonal,
    // so the route goes through (0, 1), whose centre is (100 + 10, 200 + 15) = (110, 215).
    ASSERT_TRUE(mp.MPGrid_FindPath(id, &path, 100, 200, 130, 215, true));
    ExpectPoints(path, {{100, 200}, {110, 215}, {130, 215}});
    // Without the wall the diagonal is one move.
    mp.MPGrid_ClearCell(id, 1, 0);
    ASSERT_TRUE(mp.MPGrid_FindPath(id, &path, 100, 200, 130, 215, true));
    ExpectPoints(path, {{100, 200}, {130, 215}});
    // Cell centres use integer halves: cells of 5 x 3 pixels centre at +2, +1.
    const int32_t odd = mp.MPGrid_Create(0, 0, 4, 1, 5, 3);
    // Column 1 is centred at 5 + 5 / 2 = 7, column 2 at 10 + 2 = 12, and the row at 3 / 2 = 1.
    // Fractional halves would give 7.5, 12.5 and 1.5 instead.
    ASSERT_TRUE(mp.MPGrid_FindPath(odd, &path, 0, 0, 19, 2, false));
    ExpectPoints(path, {{0, 0}, {7, 1}, {12, 1}, {19, 2}});
}

TEST_F(GridTest, TheSharedQueueGrowsInOrderAndAWideSearchStillWorks) {
    EXPECT_EQ(grid_queue::Pop(), -1);
    grid_queue::Clear();
    // Wrap the ring, then grow it: the queued cells keep their order.
    for (int32_t i = 0; i < 4000; ++i) grid_queue::Push(i);
    for (int32_t i = 0; i < 4000; ++i) ASSERT_EQ(grid_queue::Pop(), i);
    EXPECT_EQ(grid_queue::Capacity(), 4096);
    // This needs more than 4096 slots, so the ring has to double while cells are waiting in it.
    // Tripled values differ from those of the first batch after the first entry, so a stale slot
    // read back would be noticed.
    for (int32_t i = 0; i < 5000; ++i) grid_queue::Push(i * 3);
    EXPECT_EQ(grid_queue::Capacity(), 8192);
    EXPECT_EQ(grid_queue::Count(), 5000);
    for (int32_t i = 0; i < 5000; ++i) ASSERT_EQ(grid_queue::Pop(), i * 3);
    EXPECT_EQ(grid_queue::Pop(), -1);
    // Freeing the queue makes the wide search below start from no storage and grow the ring by
    // itself.
    grid_queue::Free();

    // A 200 x 200 open grid floods far more cells than the first ring holds.
    const int32_t id = mp.MPGrid_Create(0, 0, 200, 200, 1, 1);
    PathResource path;
    ASSERT_TRUE(mp.MPGrid_FindPath(id, &path, 0, 0, 199, 199, false));
    // Without diagonals the far corner is 199 + 199 = 398 moves away, which visits 399 cells. The
    // centre offset 1 / 2 is 0 in cells of one pixel, so each move is exactly one pixel and the
    // length equals the number of moves. With diagonals, 199 moves visit 200 cells.
    EXPECT_EQ(path.GetNumber(), 399);  // start, 397 centres, goal
    EXPECT_FLOAT_EQ(path.GetLength(), 398.0f);
    ASSERT_TRUE(mp.MPGrid_FindPath(id, &path, 0, 0, 199, 199, true));
    EXPECT_EQ(path.GetNumber(), 200);
    ExpectOnlyFreeOrForbidden(id, 200, 200);
}

TEST_F(GridTest, FarCornersAndHugeCellsStayInSixtyFourBitArithmetic) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // Cells of a billion pixels from near the largest x: the grid reaches far past 32 bits.
    const int32_t id = mp.MPGrid_Create(kMax - 10, kMin, 3, 3, 1000000000, 1000000000);
    ASSERT_GE(id, 0);
    PathResource path;
    // Both ends lie in cell (0, 0): the goal is 10 pixels right of the origin and 5 below it.
    ASSERT_TRUE(mp.MPGrid_FindPath(id, &path, kMax - 10, kMin, kMax, kMin + 5, false));
    EXPECT_EQ(path.GetNumber(), 2);  // one cell
    // The right edge is 10 pixels past the origin and so falls in column 0. The left edge is about
    // -4.29 billion away, or column -4, and is clipped. Only column 0 is marked.
    mp.MPGrid_AddRectangle(id, kMin, kMin, kMax, kMax);
    EXPECT_EQ(mp.MPGrid_GetCell(id, 0, 0), -1);
    EXPECT_EQ(mp.MPGrid_GetCell(id, 1, 0), 0);  // starts past the largest int32
    mp.MPGrid_ClearAll(id);
    // The start must lie truly inside, so a difference is not simply truncated as it is for
    // rectangles: kMax - 11 is one pixel left of the origin and must fail. In the first row, kMin
    // - (kMax - 10) is -2^32 + 11, which would wrap to 11 in 32 bits and look like cell 0. In the
    // third, the start's y is over 4 billion below the top, in row 4 of a grid with 3 rows.
    struct Case {
        int32_t xs, ys, xg, yg;
    } const outside[] = {{kMin, kMin, kMax, kMin}, {kMax - 11, kMin, kMax, kMin}, {kMax, kMax, kMax, kMin}};
    for (const Case& c : outside) EXPECT_FALSE(mp.MPGrid_FindPath(id, &path, c.xs, c.ys, c.xg, c.yg, true));
    // Centres of cells past 32 bits go out as floats.
    const int32_t low = mp.MPGrid_Create(kMin, kMin, 3, 1, 1000000000, 10);
    // The goal is 2,100,000,000 pixels from the origin and so in column 2. The route has the
    // start, the centre of column 1 at 1,500,000,000 from the origin, and the goal.
    ASSERT_TRUE(mp.MPGrid_FindPath(low, &path, kMin, kMin, kMin + 2100000000, kMin + 5, false));
    ASSERT_EQ(path.GetNumber(), 3);
    EXPECT_FLOAT_EQ(path.GetPoint(1).x, static_cast<float>(static_cast<int64_t>(kMin) + 1500000000));
}

// ---------------------------------------------------------------------------
// ds_grid copies

TEST_F(GridTest, CopiesIntoADsGridOfTheSameSizeAndReportsTheOthers) {
    const int32_t id = mp.MPGrid_Create(0, 0, 3, 2, 10, 10);
    // The two marked cells are not mirror images of each other, so a copy that swapped columns and
    // rows would fail below.
    mp.MPGrid_AddCell(id, 2, 0);
    mp.MPGrid_AddCell(id, 0, 1);
    const int32_t same = DsGrid_Create(3, 2);
    // Both shapes hold six cells, so comparing only the total would accept this one. The columns
    // and rows have to match separately.
    const int32_t other = DsGrid_Create(2, 3);
    ASSERT_GE(same, 0);
    ASSERT_GE(other, 0);
    ScriptValue seven;
    seven.InitUnset();
    seven.SetReal(7.0);
    // The value 7 is neither 0 nor -1, so a cell that the copy skipped is noticed, and so is one
    // that a refused copy wrote.
    DsGrid_Find(same)->Clear(seven);
    DsGrid_Find(other)->Clear(seven);

    mp.MPGrid_ToDsGrid(id, same);
    EXPECT_TRUE(LastError().empty()) << LastError();
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t r = 0; r < 2; ++r) {
            const ScriptValue* cell = DsGrid_Find(same)->Cell(c, r);
            ASSERT_EQ(cell->Kind(), kKindReal);
            EXPECT_EQ(cell->real, (c == 2 && r == 0) || (c == 0 && r == 1) ? -1.0 : 0.0) << c << "," << r;
        }

    struct Case {
        const char* name;
        int32_t grid, dsGrid;
        const char* message;
    } const cases[] = {
        {"sizes differ", id, other, "Error, grid sizes do not match (mp_grid_to_ds_grid) "},
        {"no grid", 9, same, "Invalid source or destination grid"},
        {"no ds_grid", id, 1000, "Invalid source or destination grid"},
        {"negative ds_grid", id, -1, "Invalid source or destination grid"},
    };
    for (const Case& c : cases) {
        // Without the reset, the message of the previous case could satisfy this one. The messages
        // are searched for as part of the text, so whatever surrounds them does not matter.
        Error_ResetState();
        DsGrid_Find(other)->Clear(seven);
        mp.MPGrid_ToDsGrid(c.grid, c.dsGrid);
        EXPECT_NE(LastError().find(c.message), std::string::npos) << c.name << ": " << LastError();
        EXPECT_TRUE(fatalErrors.empty()) << c.name;
        EXPECT_EQ(DsGrid_Find(other)->Cell(0, 0)->real, 7.0) << c.name << ": nothing copied";
    }
    // The fixture's own TearDown destroys the motion-planning grids only, so the ds_grids made
    // here are released by the test.
    DataStructures_DestroyAll();
}

// ---------------------------------------------------------------------------
// Instances

using colltest::CollisionFixture;

constexpr int32_t kBlock = 0;
constexpr int32_t kSpriteDiamond = 10;  // 20 x 20, tested as an oriented box

class GridInstanceTest : public CollisionFixture {
protected:
    void SetUp() override {
        CollisionFixture::SetUp();
        MotionPlan_Install();
        objects.Add(kBlock, -1, colltest::kSprite16);
        sprites.Add(kSpriteDiamond, 20, 20, 10, 10);
        sprites.shapes[kSpriteDiamond].rotatedRect = true;
    }
    void TearDown() override {
        MPGrid_DestroyAll();
        MotionPlanning_Install(nullptr);
        CollisionFixture::TearDown();
    }
    std::vector<std::pair<int32_t, int32_t>> Marked(int32_t id, int32_t columns, int32_t rows) {
        std::vector<std::pair<int32_t, int32_t>> marked;
        for (int32_t c = 0; c < columns; ++c)
            for (int32_t r = 0; r < rows; ++r)
                if (MotionPlanning().MPGrid_GetCell(id, c, r) == -1) marked.emplace_back(c, r);
        return marked;
    }
    const MotionPlanningRoutines& mp = MotionPlanning();
};

TEST_F(GridInstanceTest, ABoxMarksTheCellsItCovers) {
    using Cells = std::vector<std::pair<int32_t, int32_t>>;
    // The sprite is 16 pixels wide, so x = 12 covers 12..27 and columns 0 to 1. At -18 it covers
    // -18..-3, and both ends truncate to column 0. At -40 it covers -40..-25, whose right end is
    // column -1, so nothing is marked.
    struct Case {
        const char* name;
        float x, y;
        Cells cells;
    } const cases[] = {
        {"inside one cell", 2, 2, {{0, 0}}},            // pixels 2..17 of 20-pixel cells
        {"across four cells", 12, 12, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        // Just left of the grid (within one cell): column 0 by truncation.
        {"just left", -18, 2, {{0, 0}}},
        {"far left", -40, 2, {}},
        {"below", 2, 200, {}},
    };
    for (const Case& c : cases) {
        const int32_t id = mp.MPGrid_Create(0, 0, 4, 4, 20, 20);
        CInstance* block = Make(kBlock, c.x, c.y);
        mp.MPGrid_AddInstance(id, block, false);
        EXPECT_EQ(Marked(id, 4, 4), c.cells) << c.name;
        mp.MPGrid_Destroy(id);
        Delete(block);
    }
}

TEST_F(GridInstanceTest, APreciseTestLeavesTheCornersAnOrientedShapeMisses) {
    // A 20 x 20 square turned 45 degrees about its centre (50, 50): its box
    // spans about 36..64, but the corner cells of 4-pixel cells miss the diamond.
    CInstance* diamond = Make(kBlock, 50, 50, kSpriteDiamond);
    diamond->SetImageAngle(45.0f);
    // The grid spans 32..68 on both axes, around the diamond's 35.9..64.1. Cell (1, 1) reaches
    // only to (40, 40), where the distances from the centre add up to 10 + 10 = 20, beyond the
    // half diagonal of 14.1. It is thus inside the box but outside the shape.
    const int32_t coarse = mp.MPGrid_Create(32, 32, 9, 9, 4, 4);
    const int32_t precise = mp.MPGrid_Create(32, 32, 9, 9, 4, 4);
    mp.MPGrid_AddInstance(coarse, diamond, false);
    mp.MPGrid_AddInstance(precise, diamond, true);
    const size_t coarseCount = Marked(coarse, 9, 9).size();
    const size_t preciseCount = Marked(precise, 9, 9).size();
    EXPECT_GT(preciseCount, 0u);
    EXPECT_LT(preciseCount, coarseCount);
    EXPECT_EQ(mp.MPGrid_GetCell(precise, 4, 4), -1);  // the centre
    EXPECT_EQ(mp.MPGrid_GetCell(coarse, 1, 1), -1);
    EXPECT_EQ(mp.MPGrid_GetCell(precise, 1, 1), 0);  // a corner of the box
    // A precise pass keeps cells already forbidden.
    mp.MPGrid_AddCell(precise, 0, 0);
    // The diamond does not touch cell (0, 0), so the precise test misses it there. A miss must
    // leave the cell alone and not write it free, or adding one instance would erase the marks of
    // others.
    mp.MPGrid_AddInstance(precise, diamond, true);
    EXPECT_EQ(mp.MPGrid_GetCell(precise, 0, 0), -1);
}

TEST_F(GridInstanceTest, TheBoxIsBroughtUpToDateFirst) {
    const int32_t id = mp.MPGrid_Create(0, 0, 4, 4, 20, 20);
    CInstance* block = Make(kBlock, 2, 2);
    block->SetPosition(62, 62);  // marks the box out of date
    // At 62 the block covers pixels 62..77, all in cell 3. Working from the old box at (2, 2)
    // would mark cell (0, 0) instead.
    mp.MPGrid_AddInstance(id, block, false);
    EXPECT_EQ(Marked(id, 4, 4), (std::vector<std::pair<int32_t, int32_t>>{{3, 3}}));
}

// ---------------------------------------------------------------------------
// Drawing

class GridDrawTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // An ASSERT that fails in the base set-up returns only from that function, so it has to be
        // checked here before the device is used.
        if (HasFatalFailure()) return;
        MemoryManager::Init();
        MotionPlan_Install();
        Draw_ResetState();
        dev->ClearRecords();
    }
    void TearDown() override {
        // Vertices still waiting in the batch are sent while the device exists, before the base
        // class takes it down.
        Batch_Flush();
        MPGrid_DestroyAll();
        MotionPlanning_Install(nullptr);
        Draw_ResetState();
        DeviceTest::TearDown();
    }
};

TEST_F(GridDrawTest, EveryCellIsAFilledRectangleRedWhenForbiddenElseGreen) {
    const MotionPlanningRoutines& mp = MotionPlanning();
    const int32_t id = mp.MPGrid_Create(10, 20, 2, 1, 30, 40);
    mp.MPGrid_AddCell(id, 1, 0);
    // White is neither of the expected colours, so the cells must bring their own and not take the
    // current drawing colour.
    Draw_SetColour(0xFFFFFF);
    mp.MPGrid_Draw(id);
    // Filled shapes go out as textured (white) vertices.
    const std::vector<BatchVertex> v = graphicstest::TakeDrawnVertices<BatchVertex>(*dev);
    ASSERT_FALSE(v.empty());
    ASSERT_EQ(v.size() % 2, 0u);
    // Both cells are the same shape and so give the same number of vertices, the left cell's
    // first. The loop below relies on that to tell them apart without knowing how a rectangle is
    // split up.
    const size_t half = v.size() / 2;
    struct Cell {
        // The lowest byte is red and the highest alpha, so 0xFF0000FF is opaque red for the
        // forbidden cell and 0xFF008000 a half-bright green for the free one. The cells meet at x
        // = 10 + 30 = 40.
        uint32_t colour;
        float left, right;
    } const cells[] = {{0xFF008000u, 10, 40}, {0xFF0000FFu, 40, 70}};
    for (size_t k = 0; k < 2; ++k) {
        float lo = 1e9f, hi = -1e9f, top = 1e9f, bottom = -1e9f;
        for (size_t i = k * half; i < (k + 1) * half; ++i) {
            EXPECT_EQ(v[i].colour, cells[k].colour) << "cell " << k << " vertex " << i;
            lo = std::min(lo, v[i].x);
            hi = std::max(hi, v[i].x);
            top = std::min(top, v[i].y);
            bottom = std::max(bottom, v[i].y);
        }
        // The bounds are taken over the cell's vertices and allow a pixel and a half, so the test
        // fixes where a cell lies but not how its edges are rounded.
        EXPECT_NEAR(lo, cells[k].left, 1.5f) << k;
        EXPECT_NEAR(hi, cells[k].right, 1.5f) << k;
        EXPECT_NEAR(top, 20.0f, 1.5f) << k;
        EXPECT_NEAR(bottom, 60.0f, 1.5f) << k;
    }
}

}  // namespace test_mp_grid
