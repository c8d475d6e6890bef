// Grids: cell storage, sizing, the set/add/multiply families over cells,
// rectangles, disks and other grids, statistics, searches, row sorting,
// shuffling, the text form, the direct accessors and the CSV grid target.
#include "engine/function/DsGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ValueCompare.h"
#include "engine/code/ValueConvert.h"
#include "engine/function/DsList.h"
#include "engine/function/DsTextForm.h"
#include "engine/function/RandomSeed.h"
#include "engine/io/CsvReader.h"
#include "engine/platform/MemoryManager.h"

namespace {

// The grid table, looked up once: the accessors of compiled code reach a
// cell with one bounds test and one array read on the table.
DsHandleTable& GridTable() {
    // The reference is bound on the first call and kept, so later calls skip the lookup, and the
    // table is not needed before some grid function actually runs.
    static DsHandleTable& table = DsTable(kDsTypeGrid);
    return table;
}

inline int32_t NonNegative(int32_t n) { return n < 0 ? 0 : n; }

// Writes the number 0 straight over the cell without releasing what it held. It is only right
// where the old value has already moved elsewhere, as in Resize.
inline void SetZero(ScriptValue& v) {
    v.bits = 0;
    v.flags = 0;
    v.kind = kKindReal;
}

// Drops what the cells hold but does not reset them here, so a caller must clear or free the block
// straight afterwards, as SetSize and Resize do.
inline void ReleaseAll(ScriptValue* cells, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (cells[i].IsReleasable()) cells[i].Free();
}

// The value read as a number for add and multiply.
inline double OperandOf(const ScriptValue& v) { return v.kind == kKindReal ? v.real : ScriptValue_ToReal(v); }

// A selection: the box to scan (x outer, y inner) and, for a disk, the test.
struct Selection {
    // Both ends are inclusive, so a low bound above its high bound means that nothing is selected.
    // They are 64-bit, which lets a loop step past the last index without overflow.
    int64_t xlo, xhi, ylo, yhi;
    bool disk;
    // Centre and squared radius, read only when disk is set. Comparing squares spares a square
    // root per cell.
    double xm, ym, r2;

    bool Empty() const { return xlo > xhi || ylo > yhi; }
    // The rim counts as inside. With centre (2,2) and radius 1.5 the limit is 2.25: cell (1,1)
    // gives 1 + 1 = 2 and is taken, cell (0,2) gives 4 and is not.
    bool Takes(int64_t x, int64_t y) const {
        if (!disk) return true;
        const double dx = static_cast<double>(x) - xm;
        const double dy = static_cast<double>(y) - ym;
        return dx * dx + dy * dy <= r2;
    }
};

// The corners may come in either order and may lie outside the grid. In a 4 x 4 grid the corners
// (5,1) and (-2,3) select x 0..3 and y 1..3. A width or height of 0 gives a high bound of -1 and
// so an empty selection.
Selection RectSelection(int32_t width, int32_t height, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Selection s{};
    s.xlo = std::max<int64_t>(0, std::min(x1, x2));
    s.xhi = std::min<int64_t>(static_cast<int64_t>(width) - 1, std::max(x1, x2));
    s.ylo = std::max<int64_t>(0, std::min(y1, y2));
    s.yhi = std::min<int64_t>(static_cast<int64_t>(height) - 1, std::max(y1, y2));
    s.disk = false;
    return s;
}

// The box is rounded outward so that no cell of the disk is lost, and Takes then drops the
// corners. Centre 2 and radius 1.5 give the range 0..4 on that axis, of which only 1..3 can pass.
// A NaN centre or radius scans the full range but takes no cell, because its distance test is
// false.
Selection DiskSelection(int32_t width, int32_t height, double xm, double ym, double r) {
    Selection s{};
    // Bounds are worked out in double precision and clamped before they
    // become integers, so huge or NaN centres and radii stay inside the grid.
    auto lowBound = [](double v) { return v >= 0.0 ? v : 0.0; };  // NaN gives 0
    auto highBound = [](double v, int32_t size) {
        const double top = static_cast<double>(size) - 1.0;
        return v <= top ? v : top;  // NaN gives the last index
    };
    const double xlo = lowBound(std::floor(xm - r));
    const double xhi = highBound(std::ceil(xm + r), width);
    const double ylo = lowBound(std::floor(ym - r));
    const double yhi = highBound(std::ceil(ym + r), height);
    // Written with negations so that an unordered comparison would also count as empty. Only a box
    // that passes is converted to integers; by then each bound lies between 0 and the last index,
    // so the conversion cannot overflow.
    if (!(xlo <= xhi) || !(ylo <= yhi)) {
        s.xlo = s.ylo = 0;
        s.xhi = s.yhi = -1;
    } else {
        s.xlo = static_cast<int64_t>(xlo);
        s.xhi = static_cast<int64_t>(xhi);
        s.ylo = static_cast<int64_t>(ylo);
        s.yhi = static_cast<int64_t>(yhi);
    }
    s.disk = true;
    s.xm = xm;
    s.ym = ym;
    s.r2 = r * r;
    return s;
}

// Visits the selected cells, x outer and y inner; fn (cell, x, y) returns
// false to stop the scan.
template <typename Fn>
inline void Visit(ScriptValue* cells, int32_t width, const Selection& s, Fn&& fn) {
    // Cell (x, y) is stored at x + y * width, so this walks down one column before going to the
    // next. The order is visible to callers: it decides which match a search reports, which of
    // several equal values BestOf keeps and which cell becomes the owner of an array.
    if (s.Empty()) return;
    const size_t stride = static_cast<size_t>(width);
    for (int64_t x = s.xlo; x <= s.xhi; ++x) {
        ScriptValue* column = cells + x;
        for (int64_t y = s.ylo; y <= s.yhi; ++y) {
            if (!s.Takes(x, y)) continue;
            if (!fn(column[static_cast<size_t>(y) * stride], x, y)) return;
        }
    }
}

// Two 32-bit numbers take at most 11 characters each, so the message fits the buffer with room to
// spare.
void ReportTooLarge(int32_t width, int32_t height) {
    char text[96];
    std::snprintf(text, sizeof text, "Grid size %d x %d is too large", width, height);
    Ds_Report(text);
}

void ApplyOverBox(ScriptValue* cells, int32_t width, const Selection& s, int32_t op, const ScriptValue& value);

}  // namespace

// ---------------------------------------------------------------------------
// The cell operation

void DsGrid_ApplyOp(int32_t op, ScriptValue& cell, const ScriptValue& value) {
    switch (op) {
        case GridOp_Set:
            cell.Assign(value);
            return;
        // Two texts are joined, a text and a non-text leave the operand in the cell, and anything
        // else is added as numbers. So "a" plus "b" gives "ab", while 5 plus "b" gives "b".
        case GridOp_Add: {
            const bool cellText = cell.Kind() == kKindString;
            const bool valueText = value.Kind() == kKindString;
            if (cellText && valueText) {
                // The joined text is kept whole, however long.
                const char* a = cell.GetStringText();
                const char* b = value.GetStringText();
                const size_t la = a ? std::strlen(a) : 0;
                const size_t lb = b ? std::strlen(b) : 0;
                // The length is stored as a signed 32-bit number. A join that would not fit, like
                // one that finds no memory below, leaves the cell as it was.
                if (la + lb >= static_cast<size_t>(INT32_MAX)) return;
                // The text is built in a new block before the cell changes, because a points at
                // the cell's own text, and b does too when a cell is added to itself.
                auto* joined = static_cast<char*>(MM_ALLOC(la + lb + 1, false));
                if (!joined) return;
                if (la) std::memcpy(joined, a, la);
                if (lb) std::memcpy(joined + la, b, lb);
                joined[la + lb] = '\0';
                SharedString prepared{};
                prepared.text = joined;
                prepared.length = static_cast<int32_t>(la + lb);
                prepared.refCount = 1;
                cell.SetStringRecord(&prepared);
                return;
            }
            if (cellText || valueText) {
                cell.Assign(value);
                return;
            }
            // Both operands are read before the cell is written, so a cell may serve as its own
            // operand: 3 added to itself gives 6.
            const double a = OperandOf(cell);
            const double b = OperandOf(value);
            cell.SetReal(a + b);
            return;
        }
        case GridOp_Multiply: {
            // Text on either side leaves the cell unchanged, unlike adding, where a text operand
            // replaces a number.
            if (cell.Kind() == kKindString || value.Kind() == kKindString) return;
            const double a = OperandOf(cell);
            const double b = OperandOf(value);
            cell.SetReal(a * b);
            return;
        }
        default:
            return;
    }
}

namespace {

// The region loops below take four cells (a cache line's worth) at a time: when
// all four kind words are 0 (plain numbers, the usual content) they go
// without a test per cell, else each cell takes the general step. The test
// reads the line the change writes anyway, so the loop runs at the speed of
// the plain change.
constexpr int64_t kCellsPerLine = 4;
inline bool PlainLine(const ScriptValue* c) { return (c[0].kind | c[1].kind | c[2].kind | c[3].kind) == kKindReal; }

// Overwrites one cell with a value that copies plainly.
inline void SetPlain(ScriptValue& c, const ScriptValue& plain) {
    // The old value must be released before the plain copy hides it, or its reference would never
    // be given back.
    if (c.IsReleasable()) c.Free();
    c = plain;
}

void ApplyOverBox(ScriptValue* cells, int32_t width, const Selection& s, int32_t op, const ScriptValue& value) {
    if (s.Empty()) return;
    const size_t stride = static_cast<size_t>(width);
    if (!s.disk) {
        // Fast paths for the cases whose visiting order cannot be seen: they
        // walk the rectangle row by row, which the cache prefers. The bounds
        // and the operand are held in locals: a cell written through a
        // pointer could otherwise be them, and each would be read again per cell.
        const int64_t xlo = s.xlo, xhi = s.xhi, ylo = s.ylo, yhi = s.yhi;
        // A value that copies plainly has no reference to count, so whole groups of cells can be
        // overwritten by simple assignment once their old contents are known to be numbers.
        if (op == GridOp_Set && ScriptValue_CopiesPlain(value.kind)) {
            const ScriptValue plain = value;
            for (int64_t y = ylo; y <= yhi; ++y) {
                ScriptValue* row = cells + static_cast<size_t>(y) * stride;
                int64_t x = xlo;
                // A group is taken only if all four cells lie inside the row's range. For x from 1
                // to 10 the groups are 1..4 and 5..8, and the tail loop handles 9 and 10.
                for (; x + kCellsPerLine <= xhi + 1; x += kCellsPerLine) {
                    ScriptValue* c = row + x;
                    if (PlainLine(c)) {
                        for (int64_t k = 0; k < kCellsPerLine; ++k) c[k] = plain;
                    } else {
                        for (int64_t k = 0; k < kCellsPerLine; ++k) SetPlain(c[k], plain);
                    }
                }
                for (; x <= xhi; ++x) SetPlain(row[x], plain);
            }
            return;
        }
        // Values that do not copy plainly, such as strings, go through Assign for each cell. No
        // group test helps here, since every cell needs its own reference.
        if (op == GridOp_Set && value.Kind() != kKindArray) {
            // (An array takes its first cell as owner, which the order decides.)
            for (int64_t y = ylo; y <= yhi; ++y) {
                ScriptValue* row = cells + static_cast<size_t>(y) * stride;
                for (int64_t x = xlo; x <= xhi; ++x) row[x].Assign(value);
            }
            return;
        }
        if ((op == GridOp_Add || op == GridOp_Multiply) && value.kind == kKindReal) {
            // Plain numbers first, row by row; then every other cell in the
            // documented order, so any conversion errors come in that order.
            const double v = value.real;
            bool others = false;
            // Changes the plain numbers of a group and only notes that others exist. Converting
            // those here would report errors in row order instead of the column order that Visit
            // keeps.
            const auto change = [op, v, &others](ScriptValue* c, int64_t n) {
                for (int64_t k = 0; k < n; ++k) {
                    if (c[k].kind != kKindReal) others = true;
                    else if (op == GridOp_Add) c[k].real += v;
                    else c[k].real *= v;
                }
            };
            for (int64_t y = ylo; y <= yhi; ++y) {
                ScriptValue* row = cells + static_cast<size_t>(y) * stride;
                int64_t x = xlo;
                if (op == GridOp_Add) {
                    for (; x + kCellsPerLine <= xhi + 1; x += kCellsPerLine) {
                        ScriptValue* c = row + x;
                        if (!PlainLine(c)) change(c, kCellsPerLine);
                        else for (int64_t k = 0; k < kCellsPerLine; ++k) c[k].real += v;
                    }
                } else {
                    for (; x + kCellsPerLine <= xhi + 1; x += kCellsPerLine) {
                        ScriptValue* c = row + x;
                        if (!PlainLine(c)) change(c, kCellsPerLine);
                        else for (int64_t k = 0; k < kCellsPerLine; ++k) c[k].real *= v;
                    }
                }
                // Handles the 0 to 3 cells left over after the groups, which is the whole row when
                // the rectangle is narrower than four cells.
                change(row + x, xhi + 1 - x);
            }
            if (others) {
                // The cells that were not plain numbers are still not: each is
                // visited once, in order.
                Visit(cells, width, s, [&](ScriptValue& c, int64_t, int64_t) {
                    if (c.kind != kKindReal) DsGrid_ApplyOp(op, c, value);
                    return true;
                });
            }
            return;
        }
    }
    // What remains is disks, arrays being set, and add or multiply with an operand that is not a
    // plain number. These take the general step for every cell in column order.
    Visit(cells, width, s, [&](ScriptValue& c, int64_t, int64_t) {
        DsGrid_ApplyOp(op, c, value);
        return true;
    });
}

}  // namespace

// ---------------------------------------------------------------------------
// Storage

CDS_Grid2D::CDS_Grid2D(int32_t width, int32_t height) { SetSize(width, height); }

// Sizing to nothing releases each cell's value and then frees the block.
CDS_Grid2D::~CDS_Grid2D() { SetSize(0, 0); }

// The product is formed in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and pass.
// Negative sides count as 0, so such a size is allowed and holds no cells.
bool DsGrid_SizeAllowed(int32_t width, int32_t height) {
    return static_cast<int64_t>(NonNegative(width)) * NonNegative(height) <= kDsGridMaxCells;
}

// Gives the grid a new size with every cell at 0. The old contents are lost in every case, even
// when the new size is refused; Resize is the call that keeps them. On failure the grid is left as
// 0 x 0, which DsGrid_Create relies on to notice it.
bool CDS_Grid2D::SetSize(int32_t width, int32_t height) {
    width = NonNegative(width);
    height = NonNegative(height);
    // Taken before the sizes change: it says how many cells to release and whether the present
    // block can be reused.
    const size_t oldCount = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    if (m_cells) ReleaseAll(m_cells, oldCount);
    if (!DsGrid_SizeAllowed(width, height)) {
        MM_FREE(m_cells);
        m_cells = nullptr;
        m_width = m_height = 0;
        return false;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // A grid with one side 0 has no block but still keeps the other side, so 5 x 0 reports width
    // 5. Code that reads cells therefore tests m_cells rather than the sizes.
    if (count == 0) {
        MM_FREE(m_cells);
        m_cells = nullptr;
    } else if (m_cells && count == oldCount) {
        // The block is reused whenever the number of cells is equal, even if the shape differs, as
        // from 2 x 6 to 3 x 4. The clearing also wipes the values released above, which would
        // otherwise be released a second time later.
        std::memset(static_cast<void*>(m_cells), 0, count * sizeof(ScriptValue));  // every cell the number 0
    } else {
        MM_FREE(m_cells);
        m_cells = static_cast<ScriptValue*>(MM_ALLOC(count * sizeof(ScriptValue), true));
        if (!m_cells) {
            m_width = m_height = 0;
            return false;
        }
    }
    m_width = width;
    m_height = height;
    return true;
}

// Keeps the cells that lie in both the old and the new size. Everything that can fail happens
// before the first cell moves, so a false return leaves the grid exactly as it was.
bool CDS_Grid2D::Resize(int32_t width, int32_t height) {
    width = NonNegative(width);
    height = NonNegative(height);
    if (!DsGrid_SizeAllowed(width, height)) return false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    ScriptValue* fresh = nullptr;
    if (count) {
        fresh = static_cast<ScriptValue*>(MM_ALLOC(count * sizeof(ScriptValue), true));
        if (!fresh) return false;
    }
    ScriptValue* old = m_cells;
    const int32_t oldWidth = m_width;
    const int32_t oldHeight = m_height;
    const int32_t keepW = std::min(width, oldWidth);
    const int32_t keepH = std::min(height, oldHeight);
    // The kept values move bytewise (the same values end where a copy and a
    // release would put them); arrays they own follow them.
    for (int32_t y = 0; y < keepH; ++y) {
        for (int32_t x = 0; x < keepW; ++x) {
            // The two blocks have different row lengths, so a cell's index changes even though its
            // position does not. Going from width 3 to width 5, cell (1,2) moves from index 7 to
            // index 11.
            ScriptValue& from = old[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(oldWidth)];
            ScriptValue& to = fresh[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(width)];
            to = from;
            // Only the cell recorded as the array's owner passes the ownership on. Without this
            // step the array would name an address in the block freed below.
            if (to.Kind() == kKindArray && to.arr && to.arr->owner == &from) to.arr->owner = &to;
            // The value now belongs to the new block. Zeroing the old cell keeps ReleaseAll from
            // releasing it, so only the cells cut off by the new size are released.
            SetZero(from);
        }
    }
    if (old) ReleaseAll(old, static_cast<size_t>(oldWidth) * static_cast<size_t>(oldHeight));
    MM_FREE(old);
    m_cells = fresh;
    m_width = width;
    m_height = height;
    return true;
}

// Makes this grid a copy of the source; a null source empties it. After SetSize both grids have
// the same width, so one running index addresses the same position in each. If memory runs out the
// grid stays empty.
void CDS_Grid2D::Assign(const CDS_Grid2D* source) {
    if (!source) {
        SetSize(0, 0);
        return;
    }
    if (source == this) return;  // the copy would release each cell before reading it
    if (!SetSize(source->m_width, source->m_height)) return;
    const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    for (size_t i = 0; i < count; ++i) m_cells[i].CopyFrom(source->m_cells[i]);
}

// The corners are inclusive. An empty grid would give a corner of -1, but OpRegion returns early
// when there is no block.
void CDS_Grid2D::Clear(const ScriptValue& value) {
    OpRegion(GridOp_Set, 0, 0, m_width - 1, m_height - 1, value);
}

// Goes through the block in storage order, row by row, not in the column order of the region
// functions.
void CDS_Grid2D::VisitValues(DsValueVisitor visit, void* context) const {
    const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
    if (!m_cells) return;
    for (size_t i = 0; i < count; ++i) visit(m_cells[i], context);
}

// ---------------------------------------------------------------------------
// Operations

void CDS_Grid2D::OpCell(int32_t handle, int32_t op, int32_t x, int32_t y, const ScriptValue& value) {
    if (ScriptValue* c = Cell(x, y)) {
        DsGrid_ApplyOp(op, *c, value);
        return;
    }
    Console_Output()->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", handle, x, y, m_width,
                             m_height);
}

// Parts of the rectangle outside the grid are dropped without a message, whereas OpCell reports a
// position outside.
void CDS_Grid2D::OpRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ScriptValue& value) {
    if (!m_cells) return;
    ApplyOverBox(m_cells, m_width, RectSelection(m_width, m_height, x1, y1, x2, y2), op, value);
}

void CDS_Grid2D::OpDisk(int32_t op, double xm, double ym, double r, const ScriptValue& value) {
    if (!m_cells) return;
    ApplyOverBox(m_cells, m_width, DiskSelection(m_width, m_height, xm, ym, r), op, value);
}

// Applies the source rectangle cell by cell with its first corner at (xpos, ypos). The rectangle
// is clipped first to the source and then to the destination, always moving both sides together so
// that each cell keeps its offset.
void CDS_Grid2D::OpGridRegion(int32_t op, const CDS_Grid2D& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              int32_t xpos, int32_t ypos) {
    // 64-bit throughout: positions and corners may be any 32-bit numbers.
    int64_t sx0 = std::max<int64_t>(0, std::min(x1, x2));
    int64_t sx1 = std::min<int64_t>(static_cast<int64_t>(source.m_width) - 1, std::max(x1, x2));
    int64_t sy0 = std::max<int64_t>(0, std::min(y1, y2));
    int64_t sy1 = std::min<int64_t>(static_cast<int64_t>(source.m_height) - 1, std::max(y1, y2));
    int64_t px = xpos;
    int64_t py = ypos;
    // A start left of the grid skips the source columns that would land outside. With source
    // columns 1..6 and xpos -2 the copy starts at source column 3 and destination column 0.
    if (px < 0) {
        sx0 -= px;
        px = 0;
    }
    if (py < 0) {
        sy0 -= py;
        py = 0;
    }
    // Cuts the far end to what the destination can hold. Source columns 0..4 placed at 3 in a grid
    // 5 wide end at column 0 + 5 - 1 - 3 = 1, so two columns are written. A start beyond the grid
    // pushes the end below the start, and the test below returns.
    if (px + (sx1 - sx0) > static_cast<int64_t>(m_width) - 1) sx1 = sx0 + m_width - 1 - px;
    if (py + (sy1 - sy0) > static_cast<int64_t>(m_height) - 1) sy1 = sy0 + m_height - 1 - py;
    if (sx0 > sx1 || sy0 > sy1 || !m_cells || !source.m_cells) return;

    // Walking away from the destination reads every source cell before a
    // write can reach it when both are the same grid.
    const bool xDown = sx0 < px;
    const bool yDown = sy0 < py;
    const int64_t nx = sx1 - sx0 + 1;
    const int64_t ny = sy1 - sy0 + 1;
    ScriptValue* srcCells = source.m_cells;
    for (int64_t i = 0; i < nx; ++i) {
        const int64_t sx = xDown ? sx1 - i : sx0 + i;
        const int64_t dx = px + sx - sx0;
        if (sx < 0 || sx >= source.m_width || dx < 0 || dx >= m_width) continue;
        for (int64_t j = 0; j < ny; ++j) {
            const int64_t sy = yDown ? sy1 - j : sy0 + j;
            const int64_t dy = py + sy - sy0;
            if (sy < 0 || sy >= source.m_height || dy < 0 || dy >= m_height) continue;
            const ScriptValue& from = srcCells[static_cast<size_t>(sx) + static_cast<size_t>(sy) * source.m_width];
            ScriptValue& to = m_cells[static_cast<size_t>(dx) + static_cast<size_t>(dy) * m_width];
            DsGrid_ApplyOp(op, to, from);
        }
    }
}

// ---------------------------------------------------------------------------
// Statistics

void CDS_Grid2D::GetSum(ScriptValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    result.SetReal(0.0);
    if (!m_cells) return;
    double total = 0.0;
    Visit(m_cells, m_width, RectSelection(m_width, m_height, x1, y1, x2, y2), [&](ScriptValue& c, int64_t, int64_t) {
        // Cells that are not plain numbers are converted and included, unlike in GetMean and the
        // disk versions, which leave them out.
        total += c.kind == kKindReal ? c.real : Arg_GetReal(&c, 0);
        return true;
    });
    result.SetReal(total);
}

namespace {

// Sum and count of the plain numbers (kind word exactly 0) of a selection.
void PlainSum(ScriptValue* cells, int32_t width, const Selection& s, double& total, int64_t& count) {
    total = 0.0;
    count = 0;
    Visit(cells, width, s, [&](ScriptValue& c, int64_t, int64_t) {
        // Other kinds add nothing to the sum or to the count, so the cells 2, "x" and 4 have the
        // mean 6 / 2 = 3 and not 6 / 3.
        if (c.kind == kKindReal) {
            total += c.real;
            ++count;
        }
        return true;
    });
}

}  // namespace

void CDS_Grid2D::GetMean(ScriptValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    result.SetReal(0.0);
    if (!m_cells) return;
    double total;
    int64_t count;
    PlainSum(m_cells, m_width, RectSelection(m_width, m_height, x1, y1, x2, y2), total, count);
    // A selection without a plain number keeps the 0 set above, which also avoids a division by 0.
    if (count > 0) result.SetReal(total / static_cast<double>(count));
}

// Text in the disk is skipped, not converted as GetSum does, so both sums can differ over the same
// cells.
void CDS_Grid2D::GetDiskSum(ScriptValue& result, double xm, double ym, double r) const {
    result.SetReal(0.0);
    if (!m_cells) return;
    double total;
    int64_t count;
    PlainSum(m_cells, m_width, DiskSelection(m_width, m_height, xm, ym, r), total, count);
    result.SetReal(total);
}

void CDS_Grid2D::GetDiskMean(ScriptValue& result, double xm, double ym, double r) const {
    result.SetReal(0.0);
    if (!m_cells) return;
    double total;
    int64_t count;
    PlainSum(m_cells, m_width, DiskSelection(m_width, m_height, xm, ym, r), total, count);
    if (count > 0) result.SetReal(total / static_cast<double>(count));
}

namespace {

void BestOf(ScriptValue& result, ScriptValue* cells, int32_t width, const Selection& s, bool wantMax,
            const char* builtinName) {
    // With no cells, or with a selection that takes none, the result is not written at all, so the
    // caller's value stands.
    if (!cells) return;
    const double tolerance = DsPrecision;
    const bool checks = g_DsGridRuntimeChecks;
    const ScriptValue* best = nullptr;
    bool sawText = false;
    bool sawOther = false;
    Visit(cells, width, s, [&](ScriptValue& c, int64_t, int64_t) {
        // The kinds are only noted when the run-time checks are on. Without them the mixed-values
        // warning below cannot appear, but the comparison is the same.
        if (checks) {
            if (c.kind == kKindString) sawText = true;
            else sawOther = true;
        }
        if (!best) {
            best = &c;
            return true;
        }
        const int d = Value_Compare(*best, c, tolerance, false);
        // Strict tests keep the earlier cell when two compare equal, so the first in column order
        // wins.
        if (wantMax ? d < 0 : d > 0) best = &c;
        return true;
    });
    if (!best) return;
    if (sawText && sawOther)
        Console_Output()->Output("Warning:: %s called on grid with mix of strings and numerical values\n", builtinName);
    result.Assign(*best);
}

}  // namespace

void CDS_Grid2D::GetMax(ScriptValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    BestOf(result, m_cells, m_width, RectSelection(m_width, m_height, x1, y1, x2, y2), true, "ds_grid_get_max");
}

void CDS_Grid2D::GetMin(ScriptValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    BestOf(result, m_cells, m_width, RectSelection(m_width, m_height, x1, y1, x2, y2), false, "ds_grid_get_min");
}

void CDS_Grid2D::GetDiskMax(ScriptValue& result, double xm, double ym, double r) const {
    BestOf(result, m_cells, m_width, DiskSelection(m_width, m_height, xm, ym, r), true, "ds_grid_get_disk_max");
}

void CDS_Grid2D::GetDiskMin(ScriptValue& result, double xm, double ym, double r) const {
    BestOf(result, m_cells, m_width, DiskSelection(m_width, m_height, xm, ym, r), false, "ds_grid_get_disk_min");
}

// ---------------------------------------------------------------------------
// Searches

namespace {

enum SearchWhat { kSearchExists, kSearchX, kSearchY };

// The three searches share one scan and one stopping rule, so asking for x and then for y with the
// same arguments names the same cell.
void SearchIn(ScriptValue& result, ScriptValue* cells, int32_t width, const Selection& s, SearchWhat what,
              const ScriptValue& value) {
    // The answer for not found is set first and stays when there are no cells or no match: 0 for
    // the existence test, -1 for a coordinate.
    result.SetReal(what == kSearchExists ? 0.0 : -1.0);
    if (!cells) return;
    const double tolerance = DsPrecision;
    Visit(cells, width, s, [&](ScriptValue& c, int64_t x, int64_t y) {
        // Equality is within the current tolerance. The first match in column order ends the scan,
        // so with the value at (2,0) and (1,3) the search finds (1,3).
        if (Value_Compare(c, value, tolerance, false) != 0) return true;
        result.SetReal(what == kSearchExists ? 1.0 : static_cast<double>(what == kSearchX ? x : y));
        return false;
    });
}

}  // namespace

void CDS_Grid2D::ValueExists(ScriptValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             const ScriptValue& value) const {
    SearchIn(result, m_cells, m_width, RectSelection(m_width, m_height, x1, y1, x2, y2), kSearchExists, value);
}

void CDS_Grid2D::ValueX(ScriptValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        const ScriptValue& value) const {
    SearchIn(result, m_cells, m_width, RectSelection(m_width, m_height, x1, y1, x2, y2), kSearchX, value);
}

void CDS_Grid2D::ValueY(ScriptValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        const ScriptValue& value) const {
    SearchIn(result, m_cells, m_width, RectSelection(m_width, m_height, x1, y1, x2, y2), kSearchY, value);
}

void CDS_Grid2D::ValueDiskExists(ScriptValue& result, double xm, double ym, double r, const ScriptValue& value) const {
    SearchIn(result, m_cells, m_width, DiskSelection(m_width, m_height, xm, ym, r), kSearchExists, value);
}

void CDS_Grid2D::ValueDiskX(ScriptValue& result, double xm, double ym, double r, const ScriptValue& value) const {
    SearchIn(result, m_cells, m_width, DiskSelection(m_width, m_height, xm, ym, r), kSearchX, value);
}

void CDS_Grid2D::ValueDiskY(ScriptValue& result, double xm, double ym, double r, const ScriptValue& value) const {
    SearchIn(result, m_cells, m_width, DiskSelection(m_width, m_height, xm, ym, r), kSearchY, value);
}

// ---------------------------------------------------------------------------
// Sorting and shuffling

void CDS_Grid2D::Sort(int32_t column, int32_t direction) {
    // A column outside the grid or fewer than two rows leaves the grid as it is. The sort first
    // orders row numbers by the key column and only then moves whole rows.
    if (column < 0 || column >= m_width || m_height < 2 || !m_cells) return;
    const size_t rows = static_cast<size_t>(m_height);
    const size_t width = static_cast<size_t>(m_width);
    const size_t count = rows * width;
    // Row order: row numbers, then scratch for the merge and for the moves.
    auto* order = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * rows * 2, false));
    auto* scratch = static_cast<ScriptValue*>(MM_ALLOC(sizeof(ScriptValue) * count, false));
    // Both blocks are obtained before anything moves, so if either is missing the grid simply
    // stays unsorted.
    if (!order || !scratch) {
        MM_FREE(order);
        MM_FREE(scratch);
        return;
    }
    for (size_t i = 0; i < rows; ++i) order[i] = static_cast<int32_t>(i);

    // A bottom-up merge sort: any order among equal keys is allowed, and
    // unlike a quicksort it stays inside its arrays even when the key column
    // mixes kinds that compare inconsistently.
    const double tolerance = DsPrecision;
    // Neighbouring keys lie one row, that is width cells, apart. All comparisons finish before the
    // rows move, so these pointers read the original order throughout.
    const ScriptValue* keys = m_cells + column;
    auto before = [&](int32_t a, int32_t b) {  // row b sorts strictly before row a
        const int d = Value_Compare(keys[static_cast<size_t>(a) * width], keys[static_cast<size_t>(b) * width],
                                    tolerance, false);
        // A positive direction sorts upward and a negative one downward. A direction of 0 makes
        // this false every time, which keeps the rows in their order, since the merge takes the
        // left row on a tie.
        return d * direction > 0;
    };
    int32_t* from = order;
    int32_t* to = order + rows;
    // Each pass merges neighbouring sorted runs and doubles their length; five rows need passes
    // with runs of 1, 2 and 4.
    for (size_t run = 1; run < rows; run *= 2) {
        for (size_t lo = 0; lo < rows; lo += 2 * run) {
            // The limits are cut to the row count. With five rows and runs of 2, the last step has
            // lo 4 and both limits 5, so its second run is empty and the lone row is copied
            // across.
            const size_t mid = std::min(lo + run, rows);
            const size_t hi = std::min(lo + 2 * run, rows);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) to[k++] = before(from[i], from[j]) ? from[j++] : from[i++];
            while (i < mid) to[k++] = from[i++];
            while (j < hi) to[k++] = from[j++];
        }
        // After the swap, from holds the latest order and may point at either half of the block.
        // The block must therefore be freed through order, not through from.
        std::swap(from, to);
    }

    // Rows move bytewise: no reference count changes.
    std::memcpy(static_cast<void*>(scratch), m_cells, sizeof(ScriptValue) * count);
    // from[i] is the old number of the row that belongs at i. Rows are read from the scratch copy,
    // because the grid's own row p may already have been overwritten.
    for (size_t i = 0; i < rows; ++i) {
        const auto p = static_cast<size_t>(from[i]);
        if (p != i) std::memcpy(static_cast<void*>(m_cells + i * width), scratch + p * width, sizeof(ScriptValue) * width);
    }
    // Arrays owned by a moved cell follow it. First point each such owner at
    // the cell's old place in the scratch copy (outside the grid, so no owner
    // can be mistaken for another), then at its new place.
    bool anyArray = false;
    // A direct change from old to new place could go wrong when cells share an array. If the owner
    // moved from row 0 to row 2, the cell that came from row 2 would then match its own old
    // address and wrongly take the ownership.
    for (size_t o = 0; o < count; ++o) {
        ScriptValue& v = scratch[o];
        if (v.Kind() == kKindArray && v.arr && v.arr->owner == m_cells + o) {
            v.arr->owner = &v;
            anyArray = true;
        }
    }
    if (anyArray) {
        for (size_t i = 0; i < rows; ++i) {
            const auto p = static_cast<size_t>(from[i]);
            for (size_t x = 0; x < width; ++x) {
                ScriptValue& now = m_cells[i * width + x];
                if (now.Kind() == kKindArray && now.arr && now.arr->owner == scratch + p * width + x) now.arr->owner = &now;
            }
        }
    }
    MM_FREE(scratch);
    MM_FREE(order);
}

void CDS_Grid2D::Shuffle() {
    if (!m_cells) return;
    // Makes eight random swaps for each cell of the grid. Having a block means both sides are at
    // least 1, so the limits passed to Random_Below are never 0.
    const int64_t attempts = 8 * static_cast<int64_t>(m_width) * m_height;
    for (int64_t n = 0; n < attempts; ++n) {
        // The four draws are separate statements because the order in which function arguments are
        // evaluated is not fixed; drawing inside the call could change which number goes to which
        // coordinate.
        const int32_t x1 = Random_Below(m_width);
        const int32_t x2 = Random_Below(m_width);
        const int32_t y1 = Random_Below(m_height);
        const int32_t y2 = Random_Below(m_height);
        if (x1 != x2 || y1 != y2) DsValues_Swap(m_cells[Index(x1, y1)], m_cells[Index(x2, y2)]);
    }
}

// ---------------------------------------------------------------------------
// Text form

char* CDS_Grid2D::WriteTo() const {
    // Writes the sizes and then the cells column by column, the order in which ReadFrom expects
    // them. If one value cannot be written, the whole result is null, not a partial text.
    ByteStream s(0);
    DsText_BeginWrite(s, kDsTagGrid);
    s.WriteInt32(m_width);
    s.WriteInt32(m_height);
    if (m_cells)
        for (int32_t x = 0; x < m_width; ++x)
            for (int32_t y = 0; y < m_height; ++y)
                if (!DsValue_Write(s, m_cells[Index(x, y)])) return nullptr;
    return DsText_FinishWrite(s);
}

bool CDS_Grid2D::ReadFrom(const char* text, bool legacy) {
    ByteStream s(0);
    const int32_t mode = DsText_BeginRead(s, text, kDsTagGrid, kDsTagGridOld, legacy);
    // A text whose start is not accepted leaves the present grid unchanged.
    if (mode < 0) return false;
    int32_t width = NonNegative(s.ReadInt32());
    const int32_t height = NonNegative(s.ReadInt32());
    // The cells come column by column: a text too short for the size it
    // claims keeps the whole columns it can fill, so the grid is never sized
    // beyond what the text itself could hold.
    const int64_t fits = DsText_Remaining(s) / DsValue_MinBytes(mode);
    // With 10 x 4 claimed and room for 22 values, 22 / 4 gives 5 whole columns, or 20 cells. A
    // height of 0 makes the product 0, so the division is not reached with it.
    if (static_cast<int64_t>(width) * height > fits) width = static_cast<int32_t>(fits / height);
    // The return value says that the header was accepted, so a grid with no cells also gives true.
    if (!SetSize(width, height) || !m_cells) return true;
    for (int32_t x = 0; x < m_width; ++x)
        for (int32_t y = 0; y < m_height; ++y) DsValue_Read(m_cells[Index(x, y)], s, mode);
    return true;
}

// ---------------------------------------------------------------------------
// The grid table

int32_t DsGrid_Create(int32_t width, int32_t height) {
    width = NonNegative(width);
    height = NonNegative(height);
    // Refused before anything is allocated. The message shows the sides after negative ones have
    // become 0.
    if (!DsGrid_SizeAllowed(width, height)) {
        ReportTooLarge(width, height);
        return -1;
    }
    auto* grid = new CDS_Grid2D(width, height);
    if (!grid) return -1;
    if (grid->Width() != width || grid->Height() != height) {  // memory ran out
        delete grid;
        return -1;
    }
    return GridTable().Add(grid);
}

DsStructure* const* DsGrid_Table(int32_t* outCount) { return DsTable_Slots(kDsTypeGrid, outCount); }

void DsGrid_ReportTooLarge(int32_t width, int32_t height) { ReportTooLarge(width, height); }

// ---------------------------------------------------------------------------
// Accessors of compiled code

void DsGrid_GetDirect(ScriptValue& result, int32_t handle, int32_t x, int32_t y) {
    auto* grid = static_cast<CDS_Grid2D*>(GridTable().Get(handle));
    if (grid) {
        if (const ScriptValue* c = grid->Cell(x, y)) {
            // The caller gets the cell's value through Assign, not a reference into the grid, so a
            // later resize does not affect the result.
            result.Assign(*c);
            return;
        }
        if (g_DsGridRuntimeChecks)
            Console_Output()->Output("Grid %d, index out of bounds reading [%d,%d] - size is [%d,%d]\n", handle, x, y,
                                     grid->Width(), grid->Height());
    } else if (g_DsGridRuntimeChecks) {
        Ds_ReportBadHandle();
    }
    // A bad handle and a position outside the grid both end here: the caller gets undefined, with
    // or without a message.
    result.SetUndefined();
}

// A write that finds no grid or no cell is dropped, and is reported only when the run-time checks
// are on. OpCell prints its message regardless of that setting.
void DsGrid_SetDirect(int32_t handle, int32_t x, int32_t y, const ScriptValue& value) {
    auto* grid = static_cast<CDS_Grid2D*>(GridTable().Get(handle));
    if (grid) {
        if (ScriptValue* c = grid->Cell(x, y)) {
            c->Assign(value);
            return;
        }
        if (g_DsGridRuntimeChecks)
            Console_Output()->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", handle, x, y,
                                     grid->Width(), grid->Height());
    } else if (g_DsGridRuntimeChecks) {
        Ds_ReportBadHandle();
    }
}

// ---------------------------------------------------------------------------
// CSV grid target

namespace {

// Hands on the handle, or -1 when the size is refused or memory runs out.
int CsvCreate(int width, int height) { return DsGrid_Create(width, height); }

// The two outputs are written only when the handle names a grid; on false they keep their old
// values.
bool CsvGetSize(int grid, int* width, int* height) {
    const CDS_Grid2D* g = DsGrid_Find(grid);
    if (!g) return false;
    *width = g->Width();
    *height = g->Height();
    return true;
}

// The text is stored as a string even if it looks like a number. A handle or position that does
// not exist is ignored.
void CsvSetCell(int grid, int column, int row, const char* text) {
    if (CDS_Grid2D* g = DsGrid_Find(grid))
        if (ScriptValue* c = g->Cell(column, row)) c->SetString(text);
}

void CsvDestroy(int grid) { DsTable_Destroy(kDsTypeGrid, grid); }

// A constant with static lifetime, so the pointer handed over in DsGrid_InstallCsvTarget stays
// valid for the whole run.
constexpr CsvGridTarget kCsvTarget{CsvCreate, CsvGetSize, CsvSetCell, CsvDestroy};

}  // namespace

void DsGrid_InstallCsvTarget() { CSV_SetGridTarget(&kCsvTarget); }
