// Grids: the rectangular tables of script values behind the ds_grid_*
// built-ins (cells, rectangles, disks, copies between grids, statistics,
// searches, row sorting, the text form), the cell accessors that compiled
// game code calls directly, and the CSV reader's grid target.
#pragma once

#include <cstdint>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsTables.h"

// The operation of the set, add and multiply families; any other code changes nothing.
enum GridOp : int32_t {
    GridOp_Set = 1,
    GridOp_Add = 2,
    GridOp_Multiply = 3,
};

// The most cells one grid may have: its cell array stays below 2 GiB. A small
// CSV file or a hostile call can ask for far more; such sizes are refused
// with a report rather than ending in the fatal out-of-memory path.
inline constexpr int64_t kDsGridMaxCells = 0x7fffffff / static_cast<int64_t>(sizeof(ScriptValue));

// The runtime-check setting as grids see it: on at start; while on, the
// accessors check handle and bounds with messages and minimum and maximum
// warn about mixed cells. Changed through DsGrid_SelectAccessors.
inline bool g_DsGridRuntimeChecks = true;

// One cell step of the rectangle, disk and grid-region operations: set copies
// the value; add joins two strings, copies the value when exactly one of the
// two is a string, else stores the number a + b; multiply leaves strings
// alone, else stores the number a * b.
void DsGrid_ApplyOp(int32_t op, ScriptValue& cell, const ScriptValue& value);

class CDS_Grid2D final : public DsStructure {
public:
    // Callers check the size first (DsGrid_SizeAllowed); a negative size counts as 0.
    CDS_Grid2D(int32_t width, int32_t height);
    ~CDS_Grid2D() override;  // SetSize(0, 0)

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    // Cell (x, y), or null outside the grid (negative coordinates included).
    ScriptValue* Cell(int32_t x, int32_t y) {
        return Inside(x, y) ? &m_cells[Index(x, y)] : nullptr;
    }
    const ScriptValue* Cell(int32_t x, int32_t y) const {
        return Inside(x, y) ? &m_cells[Index(x, y)] : nullptr;
    }
    bool Inside(int32_t x, int32_t y) const {
        return static_cast<uint32_t>(x) < static_cast<uint32_t>(m_width) &&
               static_cast<uint32_t>(y) < static_cast<uint32_t>(m_height);
    }

    // Releases every value, then makes width x height cells, each the number
    // 0 (no array while either is 0). Negative sizes count as 0. False, and
    // an empty 0 x 0 grid, when the size is refused or memory runs out.
    bool SetSize(int32_t width, int32_t height);
    // Keeps the cells inside both sizes at the same (x, y), every other new
    // cell the number 0. False, the grid unchanged, when the size is refused.
    bool Resize(int32_t width, int32_t height);
    // The size of the source and a copy of every cell; a grid copied onto
    // itself stays as it is.
    void Assign(const CDS_Grid2D* source);
    // Every cell a copy of the value.
    void Clear(const ScriptValue& value);

    // The operation on cell (x, y); outside the grid prints
    // "Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n".
    void OpCell(int32_t handle, int32_t op, int32_t x, int32_t y, const ScriptValue& value);
    // The operation over the clipped rectangle (corners in any order, silently clipped).
    void OpRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue& value);
    // The operation over the cells within distance r of (xm, ym).
    void OpDisk(int32_t op, double xm, double ym, double r, const ScriptValue& value);
    // Cell by cell from a rectangle of the source (which may be this grid) to
    // the rectangle of this grid whose corner is (xpos, ypos); overlapping
    // copies inside one grid read every source cell before it is written.
    void OpGridRegion(int32_t op, const CDS_Grid2D& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int32_t xpos, int32_t ypos);

    // Statistics over the clipped rectangle. The sum reads every cell as a
    // built-in number argument; the mean takes plain numbers only.
    void GetSum(ScriptValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMean(ScriptValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // A copy of the largest (smallest) cell, the first visited among equals;
    // the result is untouched when no cell is selected. With the runtime
    // checks on, cells mixing strings and other kinds print one warning
    // naming the built-in.
    void GetMax(ScriptValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMin(ScriptValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // The same over a disk; the sum and the mean take plain numbers only.
    void GetDiskSum(ScriptValue& result, double xm, double ym, double r) const;
    void GetDiskMean(ScriptValue& result, double xm, double ym, double r) const;
    void GetDiskMax(ScriptValue& result, double xm, double ym, double r) const;
    void GetDiskMin(ScriptValue& result, double xm, double ym, double r) const;

    // Searches: 1 or 0, or the x or y of the first matching cell (lowest x,
    // then lowest y), or -1.
    void ValueExists(ScriptValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue& value) const;
    void ValueX(ScriptValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue& value) const;
    void ValueY(ScriptValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue& value) const;
    void ValueDiskExists(ScriptValue& result, double xm, double ym, double r, const ScriptValue& value) const;
    void ValueDiskX(ScriptValue& result, double xm, double ym, double r, const ScriptValue& value) const;
    void ValueDiskY(ScriptValue& result, double xm, double ym, double r, const ScriptValue& value) const;

    // Reorders whole rows by the cells of one column (direction +1 ascending,
    // -1 descending); a column outside the grid changes nothing. Rows move
    // bytewise: no reference count changes.
    void Sort(int32_t column, int32_t direction);
    // 8 x width x height attempts to swap two random cells.
    void Shuffle();

    // The text form: a new memory-manager text (the caller frees it), or null
    // when a value cannot be stored (DsValue_Write) or memory runs out.
    char* WriteTo() const;
    // Reads a grid text (tag 602, or 601); false (grid untouched) for any other.
    bool ReadFrom(const char* text, bool legacy);

    void VisitValues(DsValueVisitor visit, void* context) const override;

    // The flat cell array (x + y * width), for the accessors and tests.
    ScriptValue* Cells() { return m_cells; }

private:
    size_t Index(int32_t x, int32_t y) const {
        return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_width);
    }
    ScriptValue* m_cells = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

// ---------------------------------------------------------------------------
// The grid table

// True when a grid of that size may be made (negative sizes count as 0).
bool DsGrid_SizeAllowed(int32_t width, int32_t height);
// A new grid of that size (negative sizes count as 0), every cell 0, in the
// first free grid slot; its handle. A size over kDsGridMaxCells is refused
// with the report "Grid size %d x %d is too large" and gives -1.
int32_t DsGrid_Create(int32_t width, int32_t height);
// Reports "Grid size %d x %d is too large" (a non-fatal error).
void DsGrid_ReportTooLarge(int32_t width, int32_t height);
// The grid, or null without a message.
inline CDS_Grid2D* DsGrid_Find(int32_t handle) { return DsTable_Get<CDS_Grid2D>(kDsTypeGrid, handle); }
// The slot array and count of the grid table.
DsStructure* const* DsGrid_Table(int32_t* outCount);

// ---------------------------------------------------------------------------
// Accessors of compiled code

// With the runtime checks on: a bad handle reports "Data structure with index
// does not exist." and makes the result undefined; a cell outside prints
// "Grid %d, index out of bounds reading [%d,%d] - size is [%d,%d]\n" and
// makes the result undefined; otherwise the result is a copy of the cell.
// With the checks off nothing is reported, but a bad handle or a cell outside
// still only makes the result undefined: no access ever leaves the grid.
void DsGrid_GetDirect(ScriptValue& result, int32_t handle, int32_t x, int32_t y);
// The same for storing: with the checks on, the bad-handle report or the
// writing message and nothing stored; with them off, silently nothing.
void DsGrid_SetDirect(int32_t handle, int32_t x, int32_t y, const ScriptValue& value);

// Re-binds "ds_grid_set" and "ds_grid_get" to the checking routines (checks
// on) or to DsGrid_SetUnchecked and DsGrid_GetUnchecked (off), and records
// the setting for the accessors and the min/max warnings.
void DsGrid_SelectAccessors(bool checks);
// The unchecked built-ins: no messages; a bad handle or a cell outside the
// grid does nothing (the get leaves its result undefined).
void DsGrid_SetUnchecked(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void DsGrid_GetUnchecked(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Installs the CSV reader's grid target: load_csv makes real grids whose
// cells hold new string values of the fields.
void DsGrid_InstallCsvTarget();

// Registers the 40 ds_grid_* built-ins (in their registration order) and
// installs the CSV grid target.
void Function_DsGrid_Register();
