// Motion-planning grids: a rectangle of the room cut into equal cells, each
// free (0) or forbidden (-1), with a breadth-first search that writes the
// shortest cell route between two points into a path. Scripts reach them by
// grid id through the mp_grid_* built-ins. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

class CInstance;
class PathResource;

inline constexpr int32_t kGridCellFree = 0;
inline constexpr int32_t kGridCellForbidden = -1;
inline constexpr uint32_t kGridColourForbidden = 0x0000FF;  // red
inline constexpr uint32_t kGridColourFree = 0x008000;       // green

class CGrid {
public:
    // A grid with every cell free, or null when the size makes no grid: a
    // cell size of 0 or less, no columns or rows, or more cells than 32 bits
    // count.
    static CGrid* Make(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                       int32_t cellHeight);
    virtual ~CGrid();
    CGrid(const CGrid&) = delete;
    CGrid& operator=(const CGrid&) = delete;

    void ClearAll();
    // Every cell under the rectangle (corners in any order) becomes free or forbidden.
    void ClearRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { SetRectangle(x1, y1, x2, y2, 0); }
    void AddRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { SetRectangle(x1, y1, x2, y2, -1); }
    // Forbids the cells under the instance's bounding box: all of them when
    // coarse, else those its shape meets.
    void AddInstance(CInstance* instance, bool precise);
    // Cells outside the grid are ignored (GetCell answers -1).
    void SetCell(int32_t column, int32_t row, int32_t value);
    int32_t GetCell(int32_t column, int32_t row) const;
    // True, with the path holding start, cell centres and goal, when a route
    // exists; a failed search leaves the path untouched. Cells end as they began.
    bool FindPath(PathResource* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal, bool diagonal);
    // Every cell as a filled rectangle, red when forbidden, else green.
    void Draw() const;

    int32_t Left() const { return m_left; }
    int32_t Top() const { return m_top; }
    int32_t Columns() const { return m_columns; }
    int32_t Rows() const { return m_rows; }
    int32_t CellWidth() const { return m_cellWidth; }
    int32_t CellHeight() const { return m_cellHeight; }

    static void* operator new(size_t size);
    static void operator delete(void* block);

private:
    CGrid() = default;
    int64_t Index(int32_t column, int32_t row) const { return row + static_cast<int64_t>(column) * m_rows; }
    bool Inside(int32_t column, int32_t row) const {
        return column >= 0 && column < m_columns && row >= 0 && row < m_rows;
    }
    // The clamped cell range under a rectangle; false when it is empty.
    bool CellRange(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t* c1, int32_t* r1, int32_t* c2,
                   int32_t* r2) const;
    void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
    // The cell of a room point; false outside the grid.
    bool CellAt(int32_t x, int32_t y, int32_t* column, int32_t* row) const;
    bool Search(int32_t startColumn, int32_t startRow, int32_t goalColumn, int32_t goalRow, bool diagonal);
    void WalkBack(PathResource* path, int32_t column, int32_t row, int32_t startColumn, int32_t startRow,
                  bool diagonal);
    void ResetVisited();

    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_cellWidth = 1;
    int32_t m_cellHeight = 1;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    int32_t* m_cells = nullptr;  // column-major: cell (c, r) at r + c * rows
    int32_t m_cellCount = 0;
};

// The grid table, indexed by grid id. Ids that name no grid are ignored.
int32_t MPGrid_Create(int32_t left, int32_t top, int32_t columns, int32_t rows, int32_t cellWidth,
                      int32_t cellHeight);  // -1 when no grid was made
void MPGrid_Destroy(int32_t id);
CGrid* MPGrid_Get(int32_t id);  // null when the id names no grid
void MPGrid_ClearAll(int32_t id);
void MPGrid_ClearCell(int32_t id, int32_t column, int32_t row);
void MPGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MPGrid_AddCell(int32_t id, int32_t column, int32_t row);
void MPGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MPGrid_AddInstance(int32_t id, CInstance* instance, bool precise);
int32_t MPGrid_GetCell(int32_t id, int32_t column, int32_t row);  // -1 outside or without a grid
bool MPGrid_FindPath(int32_t id, PathResource* path, int32_t xStart, int32_t yStart, int32_t xGoal, int32_t yGoal,
                     bool diagonal);
void MPGrid_Draw(int32_t id);
// Copies the cells into a ds_grid of the same size, reporting a missing grid
// or a size mismatch.
void MPGrid_ToDsGrid(int32_t id, int32_t dsGrid);
// Shut-down: every grid and the table go.
void MPGrid_DestroyAll();
int32_t MPGrid_CountLive();

// The queue of cell indices every search shares: a ring of a power-of-two
// capacity (4096 at the first push) that doubles when full and only grows.
namespace grid_queue {
void Clear();
void Push(int32_t cell);
int32_t Pop();  // -1 when empty
int32_t Count();
int32_t Capacity();
void Free();
}  // namespace grid_queue
