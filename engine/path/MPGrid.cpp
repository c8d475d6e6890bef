// Motion-planning grids, their table and the shared search queue.
#include "engine/path/MPGrid.h"

#include <algorithm>
#include <cstring>

#include "engine/code/ErrorReport.h"
#include "engine/function/DsGrid.h"
#include "engine/graphics/Primitives.h"
#include "engine/object/Instance.h"
#include "engine/path/PathResource.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Every point that FindPath and WalkBack add to a route carries this same value.
constexpr float kRouteSpeed = 100.0f;

// Integer division truncating towards zero, as the cell arithmetic wants
// (a point just left of the grid still falls in column 0).
int64_t CellOf(int64_t offset, int32_t size) { return offset / size; }

// ---------------------------------------------------------------------------
// The grid table

CGrid** g_grids = nullptr;
// Length of g_grids, counting slots emptied by MPGrid_Destroy. A grid's id is its index here, so
// live grids are never moved to other slots.
int32_t g_gridSlots = 0;

}  // namespace

// ---------------------------------------------------------------------------
// The shared queue

namespace grid_queue {
namespace {
constexpr int32_t kFirstCapacity = 4096;
int32_t* g_buffer = nullptr;
// The power of two matters because positions wrap with `& (g_capacity - 1)` instead of a division.
int32_t g_capacity = 0;  // a power of two, or 0 before the first push
int32_t g_read = 0;
int32_t g_write = 0;
int32_t g_count = 0;

// On the first call g_count is 0, so the copy loop never touches the null buffer or uses a mask
// made from capacity 0. Later calls unwrap the ring: with read position 4000 in a ring of 4096,
// the cell at 4000 moves to 0 and the one that had wrapped to 0 moves to 96.
void Grow() {
    const int32_t capacity = g_capacity == 0 ? kFirstCapacity : g_capacity * 2;
    auto* buffer = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * static_cast<size_t>(capacity), false));
    // The queued cells move, in order, to the front of the new ring.
    for (int32_t i = 0; i < g_count; ++i) buffer[i] = g_buffer[(g_read + i) & (g_capacity - 1)];
    MM_FREE(g_buffer);
    g_buffer = buffer;
    g_capacity = capacity;
    g_read = 0;
    g_write = g_count;
}
}  // namespace

// Keeps the buffer and its capacity, so later searches reuse the memory the largest one needed.
// Only Free gives it back.
void Clear() {
    g_read = 0;
    g_write = 0;
    g_count = 0;
}

void Push(int32_t cell) {
    // One slot stays empty so that equal read and write positions can't also mean a full ring. A
    // ring of 4096 therefore holds 4095 cells, and the push after that doubles it. The mask test
    // is skipped at capacity 0, where Grow makes the first buffer.
    if (g_capacity == 0 || ((g_write + 1) & (g_capacity - 1)) == g_read) Grow();
    g_buffer[g_write] = cell;
    g_write = (g_write + 1) & (g_capacity - 1);
    ++g_count;
}

int32_t Pop() {
    // Cell indices are never negative, so -1 is free to mean empty. Search ends on it.
    if (g_count == 0) return -1;
    const int32_t cell = g_buffer[g_read];
    g_read = (g_read + 1) & (g_capacity - 1);
    --g_count;
    return cell;
}

int32_t Count() { return g_count; }
int32_t Capacity() { return g_capacity; }

// Capacity must return to 0 along with the null buffer, since that is what makes the next Push
// allocate again.
void Free() {
    MM_FREE(g_buffer);
    g_buffer = nullptr;
    g_capacity = 0;
    Clear();
}
}  // namespace grid_queue

// ---------------------------------------------------------------------------
// CGrid

void* CGrid::operator new(size_t size) { return MM_ALLOC(size, true); }
void CGrid::operator delete(void* block) { MM_FREE(block); }

CGrid* CGrid::Make(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                   int32_t cellHeight) {
    // Positive cell sizes are what let CellRange and CellAt divide without checking for zero.
    if (cellWidth <= 0 || cellHeight <= 0 || columns <= 0 || rows <= 0) return nullptr;
    // Multiplied in 64 bits so the limit test sees the true product: 65536 by 65536 would wrap to
    // 0 in 32 bits. The limit also keeps every cell index within the int32_t the queue stores.
    const int64_t count = static_cast<int64_t>(columns) * rows;
    if (count > INT32_MAX) return nullptr;
    CGrid* grid = new CGrid();
    grid->m_left = left;
    grid->m_top = top;
    grid->m_cellWidth = cellWidth;
    grid->m_cellHeight = cellHeight;
    grid->m_columns = columns;
    grid->m_rows = rows;
    grid->m_cellCount = static_cast<int32_t>(count);
    grid->m_cells = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * static_cast<size_t>(count), true));
    return grid;
}

CGrid::~CGrid() { MM_FREE(m_cells); }

void CGrid::ClearAll() { std::memset(m_cells, 0, sizeof(int32_t) * static_cast<size_t>(m_cellCount)); }

void CGrid::SetCell(int32_t column, int32_t row, int32_t value) {
    if (Inside(column, row)) m_cells[Index(column, row)] = value;
}

// Outside the grid reads as forbidden, which lets Search probe the neighbours of border cells
// without bounds checks of its own: column -1 is simply never free.
int32_t CGrid::GetCell(int32_t column, int32_t row) const {
    return Inside(column, row) ? m_cells[Index(column, row)] : kGridCellForbidden;
}

// Turns two corners, given in any order, into an inclusive block of cells clipped to the grid.
// With left 0 and cells 32 wide, x from 40 to 100 gives columns 1 to 3. A span from -100 to -40
// gives first column 0 and last column -1, so the result is false and the outputs stay unset.
bool CGrid::CellRange(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t* c1, int32_t* r1, int32_t* c2,
                      int32_t* r2) const {
    const int64_t firstColumn = std::max<int64_t>(CellOf(std::min(x1, x2) - m_left, m_cellWidth), 0);
    const int64_t lastColumn = std::min<int64_t>(CellOf(std::max(x1, x2) - m_left, m_cellWidth), m_columns - 1);
    const int64_t firstRow = std::max<int64_t>(CellOf(std::min(y1, y2) - m_top, m_cellHeight), 0);
    const int64_t lastRow = std::min<int64_t>(CellOf(std::max(y1, y2) - m_top, m_cellHeight), m_rows - 1);
    if (firstColumn > lastColumn || firstRow > lastRow) return false;
    *c1 = static_cast<int32_t>(firstColumn);
    *c2 = static_cast<int32_t>(lastColumn);
    *r1 = static_cast<int32_t>(firstRow);
    *r2 = static_cast<int32_t>(lastRow);
    return true;
}

void CGrid::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value) {
    int32_t c1, r1, c2, r2;
    if (!CellRange(x1, y1, x2, y2, &c1, &r1, &c2, &r2)) return;
    for (int32_t c = c1; c <= c2; ++c)
        for (int32_t r = r1; r <= r2; ++r) m_cells[Index(c, r)] = value;
}

void CGrid::AddInstance(CInstance* instance, bool precise) {
    if (!instance) return;
    // The cell range below comes from the stored box, so a stale one has to be recomputed first.
    if (instance->instanceFlags & kInstanceBBoxDirty) instance->ComputeBoundingBox(true);
    int32_t c1, r1, c2, r2;
    const InstanceBBox& box = instance->bbox;
    if (!CellRange(box.left, box.top, box.right, box.bottom, &c1, &r1, &c2, &r2)) return;
    // A skeleton sprite's tests always look at its shape, so it is never marked coarsely.
    bool coarse = !precise;
    // The sprite's kind matters only while no separate mask is set.
    if (coarse && instance->mask_index < 0) {
        const SpriteShape* shape = Instance_FindSprite(instance->sprite_index);
        if (shape && shape->kind == kSpriteShapeSkeleton) coarse = false;
    }
    for (int32_t c = c1; c <= c2; ++c) {
        for (int32_t r = r1; r <= r2; ++r) {
            int32_t& cell = m_cells[Index(c, r)];
            // Coarse marking forbids each cell the bounding box reaches, without testing the
            // instance's shape.
            if (coarse) {
                cell = kGridCellForbidden;
                continue;
            }
            // An already forbidden cell can't change, so the costly collision test is skipped.
            if (cell == kGridCellForbidden) continue;
            const int64_t x1 = m_left + static_cast<int64_t>(c) * m_cellWidth;
            const int64_t y1 = m_top + static_cast<int64_t>(r) * m_cellHeight;
            // The far edges are one less than the next cell's origin, so neighbouring cells don't
            // overlap: a 32 wide cell at 0 is tested from 0 to 31, the next from 32 to 63.
            if (instance->CollideRectangle(static_cast<float>(x1), static_cast<float>(y1),
                                           static_cast<float>(x1 + m_cellWidth - 1),
                                           static_cast<float>(y1 + m_cellHeight - 1), true))
                cell = kGridCellForbidden;
        }
    }
}

// Stricter than CellRange: a point outside the grid is refused, not clipped. The sign test must
// come before the division, because -5 / 32 truncates to 0 and would pass as column 0. With ten
// columns of 32, offset 319 is column 9 and 320 is refused.
bool CGrid::CellAt(int32_t x, int32_t y, int32_t* column, int32_t* row) const {
    const int64_t dx = static_cast<int64_t>(x) - m_left;
    const int64_t dy = static_cast<int64_t>(y) - m_top;
    if (dx < 0 || dy < 0 || dx >= static_cast<int64_t>(m_columns) * m_cellWidth ||
        dy >= static_cast<int64_t>(m_rows) * m_cellHeight)
        return false;
    *column = static_cast<int32_t>(dx / m_cellWidth);
    *row = static_cast<int32_t>(dy / m_cellHeight);
    return true;
}

// Breadth-first flood from the start. The start cell gets 1 and each newly reached cell gets one
// more than the cell it was reached from, so the values count steps. Unvisited free cells must be
// 0 on entry. The numbers are left in the grid for WalkBack, and ResetVisited has to remove them
// before the next search.
bool CGrid::Search(int32_t startColumn, int32_t startRow, int32_t goalColumn, int32_t goalRow, bool diagonal) {
    grid_queue::Clear();
    m_cells[Index(startColumn, startRow)] = 1;
    grid_queue::Push(static_cast<int32_t>(Index(startColumn, startRow)));
    const int32_t goal = static_cast<int32_t>(Index(goalColumn, goalRow));
    for (;;) {
        const int32_t cell = grid_queue::Pop();
        if (cell < 0) return false;
        // A start that is also the goal succeeds here on the first pop, with value 1.
        if (cell == goal) return true;
        // Cells are stored column by column, so dividing by the row count gives the column and the
        // remainder gives the row. With 10 rows, index 23 is column 2, row 3.
        const int32_t v = cell / m_rows;
        const int32_t r = cell % m_rows;
        const int32_t w = m_cells[cell] + 1;
        // The neighbours as they were before this cell's expansion.
        const bool leftFree = GetCell(v - 1, r) == 0;
        const bool rightFree = GetCell(v + 1, r) == 0;
        const bool upFree = GetCell(v, r - 1) == 0;
        const bool downFree = GetCell(v, r + 1) == 0;
        // The cell is marked when queued, not when popped. That way it enters the queue only once,
        // even if several neighbours reach it.
        auto visit = [&](int32_t c, int32_t row) {
            const int32_t index = static_cast<int32_t>(Index(c, row));
            m_cells[index] = w;
            grid_queue::Push(index);
        };
        if (leftFree) visit(v - 1, r);
        if (rightFree) visit(v + 1, r);
        if (upFree) visit(v, r - 1);
        if (downFree) visit(v, r + 1);
        // The diagonal tests below must use the saved flags: the visits above have already
        // overwritten the straight neighbours, so reading them again would show none of them free.
        // A diagonal step costs 1, the same as a straight one.
        if (!diagonal) continue;
        // A diagonal move needs both cells beside it free and unvisited, so no corner is cut.
        if (downFree && leftFree && GetCell(v - 1, r + 1) == 0) visit(v - 1, r + 1);
        if (upFree && leftFree && GetCell(v - 1, r - 1) == 0) visit(v - 1, r - 1);
        if (downFree && rightFree && GetCell(v + 1, r + 1) == 0) visit(v + 1, r + 1);
        if (upFree && rightFree && GetCell(v + 1, r - 1) == 0) visit(v + 1, r - 1);
    }
}

// Follows Search's numbers downhill from the goal, adding the centre of each cell strictly between
// goal and start. The two end cells are left out because FindPath adds the exact points there.
void CGrid::WalkBack(PathResource* path, int32_t column, int32_t row, int32_t startColumn, int32_t startRow,
                     bool diagonal) {
    struct Step {
        int32_t dc, dr;
    };
    // The four straight steps must stay first: without diagonals only those are tried, and with
    // them a straight step wins over a diagonal one of equal value.
    static constexpr Step kSteps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    const int32_t tries = diagonal ? 8 : 4;
    // Each step lowers the value by one, so the walk ends within the goal's value.
    for (int32_t guard = m_cells[Index(column, row)]; guard > 0; --guard) {
        // Needed when goal and start share a cell. Its value is 1, so the wanted value would be 0
        // and any free neighbour would match.
        if (column == startColumn && row == startRow) break;
        const int32_t wanted = m_cells[Index(column, row)] - 1;
        bool moved = false;
        for (int32_t i = 0; i < tries && !moved; ++i) {
            const int32_t c = column + kSteps[i].dc;
            const int32_t r = row + kSteps[i].dr;
            if (!Inside(c, r) || m_cells[Index(c, r)] != wanted) continue;
            // A diagonal step past a forbidden cell beside it would cut the corner.
            if (kSteps[i].dc != 0 && kSteps[i].dr != 0 &&
                (GetCell(column, r) == kGridCellForbidden || GetCell(c, row) == kGridCellForbidden))
                continue;
            column = c;
            row = r;
            moved = true;
        }
        if (!moved) break;
        if (column == startColumn && row == startRow) break;
        // Cell centre in room coordinates, rounded down for odd sizes: with left 0 and width 32,
        // column 2 gives 64 + 16 = 80.
        const int64_t cx = m_left + static_cast<int64_t>(column) * m_cellWidth + m_cellWidth / 2;
        const int64_t cy = m_top + static_cast<int64_t>(row) * m_cellHeight + m_cellHeight / 2;
        path->AddPoint(static_cast<float>(cx), static_cast<float>(cy), kRouteSpeed);
    }
}

// Only positive values are cleared, so forbidden cells survive as long as their marker is
// negative. The whole grid is scanned, whatever the length of the route.
void CGrid::ResetVisited() {
    for (int32_t i = 0; i < m_cellCount; ++i)
        if (m_cells[i] > 0) m_cells[i] = 0;
}

bool CGrid::FindPath(PathResource* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal,
                     bool diagonal) {
    if (!path) return false;
    int32_t sc, sr, gc, gr;
    // The start must be checked before Search, which writes 1 over it. ResetVisited would then
    // turn a forbidden start cell into a free one.
    if (!CellAt(xStart, yStart, &sc, &sr) || GetCell(sc, sr) == kGridCellForbidden) return false;
    if (!CellAt(xGoal, yGoal, &gc, &gr) || GetCell(gc, gr) == kGridCellForbidden) return false;
    const bool found = Search(sc, sr, gc, gr, diagonal);
    // The route is built from goal to start and then reversed. In one row of 32 wide cells from
    // left 0, going from x 5 to x 70 numbers the cells 1, 2, 3; the points are added as 70, 48, 5
    // and end up as 5, 48, 70. When no route exists the path keeps its old contents.
    if (found) {
        path->Clear();
        path->SetKind(PathResource::kKindStraight);
        path->SetClosed(false);
        path->AddPoint(static_cast<float>(xGoal), static_cast<float>(yGoal), kRouteSpeed);
        WalkBack(path, gc, gr, sc, sr, diagonal);
        path->AddPoint(static_cast<float>(xStart), static_cast<float>(yStart), kRouteSpeed);
        path->Reverse();
    }
    // Runs after failure too, since a failed flood has also numbered the cells it reached and they
    // would block the next search.
    ResetVisited();
    return found;
}

void CGrid::Draw() const {
    for (int32_t c = 0; c < m_columns; ++c) {
        for (int32_t r = 0; r < m_rows; ++r) {
            const uint32_t colour =
                m_cells[Index(c, r)] == kGridCellForbidden ? kGridColourForbidden : kGridColourFree;
            const int64_t x1 = m_left + static_cast<int64_t>(c) * m_cellWidth;
            const int64_t y1 = m_top + static_cast<int64_t>(r) * m_cellHeight;
            Draw_RectangleColour(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x1 + m_cellWidth),
                                 static_cast<float>(y1 + m_cellHeight), colour, colour, colour, colour, false);
        }
    }
}

// ---------------------------------------------------------------------------
// The table

int32_t MPGrid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                      int32_t cellHeight) {
    CGrid* grid = CGrid::Make(left, top, columns, rows, cellWidth, cellHeight);
    if (!grid) return -1;
    // The lowest empty slot is taken, so ids are reused: after making 0, 1 and 2 and destroying 1,
    // the next grid is 1 again.
    int32_t slot = 0;
    while (slot < g_gridSlots && g_grids[slot]) ++slot;
    if (slot == g_gridSlots) {
        g_grids = static_cast<CGrid**>(MM_REALLOC(g_grids, sizeof(CGrid*) * static_cast<size_t>(g_gridSlots + 1)));
        ++g_gridSlots;
    }
    g_grids[slot] = grid;
    return slot;
}

// Gives null both for an id out of range and for an emptied slot. The functions below rely on that
// to ignore ids that name no grid.
CGrid* MPGrid_Get(int32_t id) { return id >= 0 && id < g_gridSlots ? g_grids[id] : nullptr; }

void MPGrid_Destroy(int32_t id) {
    CGrid* grid = MPGrid_Get(id);
    if (!grid) return;
    delete grid;
    // The slot is emptied, not removed, which keeps the other ids valid and lets MPGrid_Create
    // fill it again.
    g_grids[id] = nullptr;
}

void MPGrid_ClearAll(int32_t id) {
    if (CGrid* grid = MPGrid_Get(id)) grid->ClearAll();
}

void MPGrid_ClearCell(int32_t id, int32_t column, int32_t row) {
    if (CGrid* grid = MPGrid_Get(id)) grid->SetCell(column, row, kGridCellFree);
}

void MPGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* grid = MPGrid_Get(id)) grid->ClearRectangle(x1, y1, x2, y2);
}

void MPGrid_AddCell(int32_t id, int32_t column, int32_t row) {
    if (CGrid* grid = MPGrid_Get(id)) grid->SetCell(column, row, kGridCellForbidden);
}

void MPGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* grid = MPGrid_Get(id)) grid->AddRectangle(x1, y1, x2, y2);
}

void MPGrid_AddInstance(int32_t id, CInstance* instance, bool precise) {
    if (CGrid* grid = MPGrid_Get(id)) grid->AddInstance(instance, precise);
}

int32_t MPGrid_GetCell(int32_t id, int32_t column, int32_t row) {
    const CGrid* grid = MPGrid_Get(id);
    // An unknown grid reads the same as a cell outside a known one.
    return grid ? grid->GetCell(column, row) : kGridCellForbidden;
}

bool MPGrid_FindPath(int32_t id, PathResource* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal,
                     bool diagonal) {
    CGrid* grid = MPGrid_Get(id);
    return grid && grid->FindPath(path, xStart, yStart, xGoal, yGoal, diagonal);
}

void MPGrid_Draw(int32_t id) {
    if (const CGrid* grid = MPGrid_Get(id)) grid->Draw();
}

void MPGrid_ToDsGrid(int32_t id, int32_t dsGrid) {
    const CGrid* grid = MPGrid_Get(id);
    CDS_Grid2D* target = DsGrid_Find(dsGrid);
    if (!grid || !target) {
        Error_Report("Invalid source or destination grid", false);
        return;
    }
    // Both sizes must match exactly, so the copy below stays inside the target. A mismatch is
    // reported before any cell is written.
    if (target->Width() != grid->Columns() || target->Height() != grid->Rows()) {
        Error_Report("Error, grid sizes do not match (mp_grid_to_ds_grid) ", false);
        return;
    }
    for (int32_t c = 0; c < grid->Columns(); ++c)
        for (int32_t r = 0; r < grid->Rows(); ++r) target->Cell(c, r)->SetReal(grid->GetCell(c, r));
}

void MPGrid_DestroyAll() {
    // Emptied slots hold null, which delete accepts. With the slot count back at 0, the next grid
    // created gets id 0.
    for (int32_t i = 0; i < g_gridSlots; ++i) delete g_grids[i];
    MM_FREE(g_grids);
    g_grids = nullptr;
    g_gridSlots = 0;
    grid_queue::Free();
}

int32_t MPGrid_CountLive() {
    int32_t live = 0;
    for (int32_t i = 0; i < g_gridSlots; ++i)
        if (g_grids[i]) ++live;
    return live;
}
