// Grids: the ds_grid_* built-ins and the class behind them (sizes and their
// limits, cells and their messages, rectangles, disks, copies between grids,
// statistics, searches, sorting, shuffling, the text form), the accessors of
// compiled code in both runtime-check settings, and the CSV grid target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsGrid.h"
#include "engine/function/DsPriority.h"
#include "engine/function/DsQueue.h"
#include "engine/function/DsStack.h"
#include "engine/function/DsTables.h"
#include "engine/function/RandomSeed.h"
#include "engine/io/CsvReader.h"
#include "tests/engine/function/DsTestSupport.h"

// Helpers defined in test_ds_tables.cpp.

// Shared with the stack, queue and priority-queue tests.
namespace dsmore {

// Prepares the shared test state, then registers the four families of built-ins the first time
// only, since their registration outlasts a single test. Runtime checks are switched on each time,
// so a test always starts with the checked accessors.
void Begin() {
    dstest::Begin();
    static bool registered = false;
    if (!registered) {
        Function_DsStack_Register();
        Function_DsQueue_Register();
        Function_DsPriority_Register();
        Function_DsGrid_Register();
        registered = true;
    }
    DsGrid_SelectAccessors(true);
}

// A test may end early with checks switched off, so they are turned on again here before the
// shared state is taken down.
void End() {
    DsGrid_SelectAccessors(true);
    dstest::End();
}

// Little-endian hex of the text form, built field by field.
std::string HexBytes(const void* bytes, size_t n) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < n; ++i) {
        // The high half of the byte comes first, so 0x5A becomes "5A".
        out += kDigits[p[i] >> 4];
        out += kDigits[p[i] & 15];
    }
    return out;
}
// Takes the bytes as they lie in memory, lowest first on a little-endian machine: 602 is 0x025A
// and becomes "5A020000".
std::string Hex32(int32_t v) { return HexBytes(&v, 4); }
// A number in the text form is its kind 0 in four bytes followed by the eight bytes of the double,
// 24 hex digits in all.
std::string HexReal(double d) { return Hex32(0) + HexBytes(&d, 8); }
// The double without a kind before it, needed to build the legacy form, where kind, double and
// text stand side by side.
std::string HexBytes8(double d) { return HexBytes(&d, 8); }
// Kind 1, then the length in bytes, then the bytes without a terminating zero: "abc" becomes
// "01000000", "03000000", "616263".
std::string HexText(const char* text) {
    return Hex32(1) + Hex32(static_cast<int32_t>(std::strlen(text))) + HexBytes(text, std::strlen(text));
}

}  // namespace dsmore

using namespace dstest;
using dsmore::Hex32;
using dsmore::HexBytes8;
using dsmore::HexReal;

namespace ds_grid {

// Looked for inside a report rather than compared with the whole of it, so the text around it may
// vary.
constexpr const char* kBadHandle = "Data structure with index does not exist.";

// Works through the registered built-ins by name, as a script would, and passes handles as
// doubles. The helpers free the results they read; a test that calls Get or Call itself has to
// free what it receives.
class DsGrid : public ::testing::Test {
protected:
    void SetUp() override { dsmore::Begin(); }
    void TearDown() override { dsmore::End(); }

    // Sizes travel as reals, so negative ones can be passed too. The result is the new handle, or
    // -1 if the size is refused.
    double NewGrid(double w, double h) { return CallReal("ds_grid_create", {Real(w), Real(h)}); }
    void Set(double g, double x, double y, ScriptValue v) { Call("ds_grid_set", {Real(g), Real(x), Real(y), v}).Free(); }
    ScriptValue Get(double g, double x, double y) { return Call("ds_grid_get", {Real(g), Real(x), Real(y)}); }
    // Compares the raw kind, so an integer or undefined cell fails the check even if its payload
    // would look right. The coordinates are printed to locate the cell.
    double RealAt(double g, double x, double y) {
        ScriptValue v = Get(g, x, y);
        EXPECT_EQ(v.kind, static_cast<uint32_t>(kKindReal)) << x << "," << y;
        const double d = v.real;
        v.Free();
        return d;
    }
    // The text is copied before the value is freed, and a null text counts as empty.
    std::string TextAt(double g, double x, double y) {
        ScriptValue v = Get(g, x, y);
        EXPECT_EQ(v.kind, static_cast<uint32_t>(kKindString)) << x << "," << y;
        std::string s = v.GetStringText() ? v.GetStringText() : "";
        v.Free();
        return s;
    }
    // Every cell as a number, row by row (y outer), for whole-grid comparisons.
    std::vector<double> Cells(double g) {
        // Asks for the size first, so the list also reflects a resize. For a 2 x 2 grid the order
        // is (0,0), (1,0), (0,1), (1,1), which differs from the column order of the text form.
        std::vector<double> out;
        const int w = static_cast<int>(CallReal("ds_grid_width", {Real(g)}));
        const int h = static_cast<int>(CallReal("ds_grid_height", {Real(g)}));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out.push_back(RealAt(g, x, y));
        return out;
    }
    // A w x h grid with cell (x, y) = 10 * x + y.
    double Numbered(int w, int h) {
        // The cell (2, 1) holds 21, so a number tells which cell it came from, and a swapped x and
        // y or a shifted copy shows at once. This holds while the height is at most 10.
        const double g = NewGrid(w, h);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) Set(g, x, y, Real(10 * x + y));
        return g;
    }
};

// ---------------------------------------------------------------------------
// Sizes

TEST_F(DsGrid, CreateGivesHandlesAndSizesWithEveryCellZero) {
    // Handles count up from 0. A grid with no columns is still a full grid: it gets a handle,
    // remembers its height of 5 and is counted as live.
    const double a = NewGrid(3, 2);
    const double b = NewGrid(0, 5);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(CallReal("ds_grid_width", {Real(a)}), 3);
    EXPECT_EQ(CallReal("ds_grid_height", {Real(a)}), 2);
    EXPECT_EQ(Cells(a), std::vector<double>(6, 0.0));
    EXPECT_EQ(CallReal("ds_grid_width", {Real(b)}), 0);
    EXPECT_EQ(CallReal("ds_grid_height", {Real(b)}), 5);
    EXPECT_EQ(CallReal("ds_exists", {Real(a), Real(kDsTypeGrid)}), 1);
    EXPECT_EQ(DsGrid_CountLive(), 2);
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsGrid, EmptyGridSelectsNothingAndPrintsTheReadingMessage) {
    const double g = NewGrid(0, 5);
    // The rectangle covers far more than the grid, but clipping to a width of 0 leaves no cell.
    // Operations on areas stay silent about this; only single-cell access prints a message.
    Call("ds_grid_set_region", {Real(g), Real(-10), Real(-10), Real(10), Real(10), Real(1)}).Free();
    Call("ds_grid_set_disk", {Real(g), Real(0), Real(0), Real(5), Real(1)}).Free();
    EXPECT_EQ(CallReal("ds_grid_get_sum", {Real(g), Real(0), Real(0), Real(9), Real(9)}), 0);
    // -1 means not found, since 0 would be a real column.
    EXPECT_EQ(CallReal("ds_grid_value_x", {Real(g), Real(0), Real(0), Real(9), Real(9), Real(0)}), -1);
    // The result stays undefined, and the message names the handle, the cell and the size, here a
    // width of 0 beside a height of 5.
    ScriptValue v = Get(g, 0, 0);
    EXPECT_EQ(v.Kind(), static_cast<uint32_t>(kKindUndefined));
    std::vector<std::string> lines = TakeOutputLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Grid 0, index out of bounds reading [0,0] - size is [0,5]\n");
    // The tag and the two sizes are written even without cells, so an empty grid keeps its height
    // in the text form.
    EXPECT_EQ(CallText("ds_grid_write", {Real(g)}), "5A020000" + Hex32(0) + Hex32(5));
}

TEST_F(DsGrid, NegativeSizesCountAsZero) {
    // The two sizes are limited separately: -4 becomes 0 while the height of 3 is kept.
    const double g = NewGrid(-4, 3);
    EXPECT_EQ(CallReal("ds_grid_width", {Real(g)}), 0);
    EXPECT_EQ(CallReal("ds_grid_height", {Real(g)}), 3);
    // Resizing follows the same rule, so the grid has two columns with no cells in them.
    Call("ds_grid_resize", {Real(g), Real(2), Real(-1)}).Free();
    EXPECT_EQ(CallReal("ds_grid_width", {Real(g)}), 2);
    EXPECT_EQ(CallReal("ds_grid_height", {Real(g)}), 0);
    Set(g, 0, 0, Real(1));  // outside: the message, nothing written anywhere
    EXPECT_EQ(TakeOutputLines().size(), 1u);
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsGrid, SizesNoMemoryCouldHoldAreRefusedWithAReport) {
    // About 5e11 cells: no allocation is tried, the game goes on.
    EXPECT_EQ(NewGrid(1000000, 500000), -1);
    // The refusal is a report, not a fatal error, and it leaves no half-made grid in the table.
    std::vector<std::string> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(Contains(reports[0], "Grid size 1000000 x 500000 is too large")) << reports[0];
    EXPECT_TRUE(TakeFatals().empty());
    EXPECT_EQ(DsGrid_CountLive(), 0);

    // One cell over the limit is refused as well; resizing keeps the grid.
    const int64_t over = kDsGridMaxCells + 1;
    // The limit applies to the number of cells, tested at the exact boundary: the maximum itself
    // is allowed and one more is not.
    EXPECT_FALSE(DsGrid_SizeAllowed(static_cast<int32_t>(over), 1));
    EXPECT_TRUE(DsGrid_SizeAllowed(static_cast<int32_t>(kDsGridMaxCells), 1));
    EXPECT_EQ(DsGrid_Create(static_cast<int32_t>(over), 1), -1);
    // Drops the report of the refused creation, so the count further down covers the resize alone.
    TakeReports();
    const double g = Numbered(2, 2);
    // The product is about 4.6e18, far beyond 32 bits, so the check has to multiply in 64 bits.
    // The old cells must survive the refusal, which means the size is checked before anything is
    // released.
    Call("ds_grid_resize", {Real(g), Real(INT32_MAX), Real(INT32_MAX)}).Free();
    reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(Contains(reports[0], "is too large"));
    EXPECT_EQ(Cells(g), (std::vector<double>{0, 10, 1, 11}));
}

TEST_F(DsGrid, ResizeKeepsTheCommonCornerAndZeroesTheRest) {
    const double g = Numbered(3, 3);
    Set(g, 1, 1, Text("mid"));
    // Shrinking discards the outer row and column. Growing again must give zeros there: the cell
    // (2, 2) held 22 before and may not bring it back.
    Call("ds_grid_resize", {Real(g), Real(2), Real(2)}).Free();
    EXPECT_EQ(CallReal("ds_grid_width", {Real(g)}), 2);
    Call("ds_grid_resize", {Real(g), Real(3), Real(3)}).Free();
    EXPECT_EQ(RealAt(g, 0, 0), 0);
    EXPECT_EQ(RealAt(g, 1, 0), 10);
    EXPECT_EQ(RealAt(g, 0, 1), 1);
    EXPECT_EQ(TextAt(g, 1, 1), "mid");
    const std::vector<std::pair<int, int>> zeroed = {{2, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    for (auto [x, y] : zeroed) EXPECT_EQ(RealAt(g, x, y), 0) << x << "," << y;
}

TEST_F(DsGrid, DestroyReportsFreedHandlesAndTheCount) {
    const double g = NewGrid(2, 2);
    Call("ds_grid_destroy", {Real(g)}).Free();
    EXPECT_TRUE(TakeReports().empty());
    EXPECT_EQ(CallReal("ds_exists", {Real(g), Real(kDsTypeGrid)}), 0);
    // A handle just freed, one that was never given out and a negative one end in the same report,
    // one per call.
    for (double h : {g, 1.0, -1.0}) {
        Call("ds_grid_destroy", {Real(h)}).Free();
        std::vector<std::string> reports = TakeReports();
        ASSERT_EQ(reports.size(), 1u) << h;
        EXPECT_TRUE(Contains(reports[0], kBadHandle));
    }
    EXPECT_EQ(NewGrid(1, 1), g);  // the slot is reused
}

TEST_F(DsGrid, BadHandlesReportAndLeaveTheResult) {
    // Takes handle 0, so the rows that pair 0 with 7 have one good and one bad handle, and both
    // positions of the bad one are covered.
    NewGrid(1, 1);
    struct Case {
        const char* name;
        std::vector<double> args;
        bool resultZero;  // width and height preset their result to 0
    } cases[] = {
        {"ds_grid_width", {7}, true},
        {"ds_grid_height", {7}, true},
        {"ds_grid_get", {7, 0, 0}, false},
        {"ds_grid_get_max", {7, 0, 0, 1, 1}, false},
        {"ds_grid_get_sum", {7, 0, 0, 1, 1}, false},
        {"ds_grid_value_exists", {7, 0, 0, 1, 1, 0}, false},
        {"ds_grid_copy", {0, 7}, false},
        {"ds_grid_copy", {7, 0}, false},
        {"ds_grid_set_grid_region", {0, 7, 0, 0, 1, 1, 0, 0}, false},
        {"ds_grid_write", {-1}, false},
    };
    // Either the preset 0 or the untouched undefined value comes back, with exactly one report.
    // For the operations on two grids this also shows that the good handle adds no report of its
    // own.
    for (const Case& c : cases) {
        std::vector<ScriptValue> args;
        for (double a : c.args) args.push_back(Real(a));
        ScriptValue r = Call(c.name, args);
        if (c.resultZero) {
            EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindReal)) << c.name;
            EXPECT_EQ(r.real, 0) << c.name;
        } else {
            EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined)) << c.name;
        }
        r.Free();
        std::vector<std::string> reports = TakeReports();
        ASSERT_EQ(reports.size(), 1u) << c.name;
        EXPECT_TRUE(Contains(reports[0], kBadHandle)) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Single cells

TEST_F(DsGrid, CellsOutsideTheGridPrintTheirMessages) {
    const double g = NewGrid(4, 3);
    // x equal to the width is already outside, since columns run from 0 to 3.
    Set(g, 4, 0, Real(1));
    Set(g, -1, 2, Real(1));
    Call("ds_grid_add", {Real(g), Real(0), Real(3), Real(1)}).Free();
    Call("ds_grid_multiply", {Real(g), Real(0), Real(-3), Real(1)}).Free();
    // This call normally hands back the new value; outside the grid it leaves its result alone.
    ScriptValue pre = Call("ds_grid_set_pre", {Real(g), Real(9), Real(9), Real(1)});
    EXPECT_EQ(pre.Kind(), static_cast<uint32_t>(kKindUndefined));  // not touched
    ScriptValue outside = Get(g, 2, -1);
    EXPECT_EQ(outside.Kind(), static_cast<uint32_t>(kKindUndefined));
    const std::vector<std::string> expected = {
        "Grid 0, index out of bounds writing [4,0] - size is [4,3]\n",
        "Grid 0, index out of bounds writing [-1,2] - size is [4,3]\n",
        "Grid 0, index out of bounds writing [0,3] - size is [4,3]\n",
        "Grid 0, index out of bounds writing [0,-3] - size is [4,3]\n",
        "Grid 0, index out of bounds writing [9,9] - size is [4,3]\n",
        "Grid 0, index out of bounds reading [2,-1] - size is [4,3]\n",
    };
    // Compared as one list, so the number of messages, their order and their wording are all
    // fixed: five for writing, then one for reading.
    EXPECT_EQ(TakeOutputLines(), expected);
    EXPECT_EQ(Cells(g), std::vector<double>(12, 0.0));
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsGrid, SetPreAndPostHandBackTheNewAndTheOldValue) {
    const double g = NewGrid(2, 2);
    Set(g, 1, 1, Text("old"));
    // The old text is returned although its cell now holds 5, so the result must have its own hold
    // on the text before the cell is overwritten.
    ScriptValue post = Call("ds_grid_set_post", {Real(g), Real(1), Real(1), Real(5)});
    ASSERT_EQ(post.Kind(), static_cast<uint32_t>(kKindString));
    EXPECT_STREQ(post.GetStringText(), "old");
    post.Free();
    // Returned after the write, so the result equals what the cell holds now; the cell still has
    // the text after the result is freed.
    ScriptValue pre = Call("ds_grid_set_pre", {Real(g), Real(1), Real(1), Text("new")});
    ASSERT_EQ(pre.Kind(), static_cast<uint32_t>(kKindString));
    EXPECT_STREQ(pre.GetStringText(), "new");
    pre.Free();
    EXPECT_EQ(TextAt(g, 1, 1), "new");
}

TEST_F(DsGrid, AddAndMultiplyFollowTheKindsOfCellAndValue) {
    // 4 + 4 from two 32-bit integers must come out as a real 8, and the real 3 times this integer
    // as 12.
    ScriptValue i32{};
    i32.SetInt32(4);
    const std::string longA(900, 'a');
    const std::string longB(900, 'b');
    // Adding joins two texts, and where only one side is a text the new value replaces the cell.
    // Multiplying leaves the cell alone as soon as either side is a text: "ab" times 3 stays "ab"
    // and 3 times "ab" stays 3. The last row joins 900 + 900 = 1800 bytes.
    struct Case {
        const char* name;
        ScriptValue cell;
        ScriptValue value;
        bool textResult;
        std::string text;
        double number;
    } cases[] = {
        {"ds_grid_add", Text("ab"), Text("cd"), true, "abcd", 0},
        {"ds_grid_add", Text("ab"), Real(5), false, "", 5},
        {"ds_grid_add", Real(5), Text("cd"), true, "cd", 0},
        {"ds_grid_add", Real(5), Real(2.5), false, "", 7.5},
        {"ds_grid_add", i32, i32, false, "", 8},  // a number, even from two integers
        {"ds_grid_multiply", Text("ab"), Real(3), true, "ab", 0},
        {"ds_grid_multiply", Real(3), Text("ab"), false, "", 3},
        {"ds_grid_multiply", Real(3), i32, false, "", 12},
        // Joined texts are kept whole, also beyond 1023 bytes.
        {"ds_grid_add", Text(longA.c_str()), Text(longB.c_str()), true, longA + longB, 0},
    };
    const double g = NewGrid(1, 1);
    // One cell serves all rows, so setting it also has to release what the previous row left in
    // it.
    for (Case& c : cases) {
        Set(g, 0, 0, c.cell);
        Call(c.name, {Real(g), Real(0), Real(0), c.value}).Free();
        ScriptValue r = Get(g, 0, 0);
        if (c.textResult) {
            ASSERT_EQ(r.kind, static_cast<uint32_t>(kKindString)) << c.name << " " << c.text;
            EXPECT_EQ(std::string(r.GetStringText()), c.text);
        } else {
            ASSERT_EQ(r.kind, static_cast<uint32_t>(kKindReal)) << c.name << " " << c.number;
            EXPECT_EQ(r.real, c.number);
        }
        r.Free();
    }
    EXPECT_TRUE(TakeFatals().empty());
}

TEST_F(DsGrid, AddOnACellThatIsNoNumberRaisesTheConversionError) {
    const double g = NewGrid(1, 1);
    ScriptValue undef{};
    undef.SetUndefined();
    // Undefined is neither a text nor a number, so the addition has to convert it, and that
    // conversion raises the error.
    Set(g, 0, 0, undef);
    Call("ds_grid_add", {Real(g), Real(0), Real(0), Real(1)}).Free();
    std::vector<std::string> fatals = TakeFatals();
    ASSERT_EQ(fatals.size(), 1u);
    EXPECT_TRUE(Contains(fatals[0], "REAL argument is undefined")) << fatals[0];
    EXPECT_EQ(RealAt(g, 0, 0), 1);  // the error's fallback 0, plus 1
}

// ---------------------------------------------------------------------------
// Rectangles and disks

TEST_F(DsGrid, RegionCornersComeInAnyOrderAndAreClipped) {
    const double g = NewGrid(4, 4);
    // The corners sort to x from -2 to 5 and y from 1 to 5, and clipping leaves x 0 to 3 and y 1
    // to 3: twelve cells, with the first row untouched.
    Call("ds_grid_set_region", {Real(g), Real(5), Real(5), Real(-2), Real(1), Real(1)}).Free();
    EXPECT_EQ(Cells(g), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    Call("ds_grid_add_region", {Real(g), Real(1), Real(0), Real(2), Real(3), Real(2)}).Free();
    // Clipped to the cells from (2, 2) to (3, 3): the two that were raised to 3 become 30, and the
    // two still at 1 become 10.
    Call("ds_grid_multiply_region", {Real(g), Real(2), Real(2), Real(9), Real(9), Real(10)}).Free();
    EXPECT_EQ(Cells(g), (std::vector<double>{0, 2, 2, 0, 1, 3, 3, 1, 1, 3, 30, 10, 1, 3, 30, 10}));
    // Entirely outside: nothing.
    Call("ds_grid_set_region", {Real(g), Real(4), Real(0), Real(8), Real(3), Real(7)}).Free();
    Call("ds_grid_set_region", {Real(g), Real(INT32_MIN), Real(INT32_MIN), Real(-1), Real(-1), Real(7)}).Free();
    // The four rows add up to 4 + 8 + 44 + 44 = 100. A 7 written by either of the outside
    // rectangles would change the sum.
    EXPECT_EQ(CallReal("ds_grid_get_sum", {Real(g), Real(0), Real(0), Real(3), Real(3)}), 100);
    EXPECT_TRUE(TakeOutputLines().empty());
}

TEST_F(DsGrid, RegionOperationsWithMixedCells) {
    // The fast number path and the general path must agree cell by cell.
    const double g = NewGrid(3, 2);
    ScriptValue i64{};
    i64.SetInt64(4);
    Set(g, 0, 0, Text("s"));
    Set(g, 1, 0, i64);
    Set(g, 2, 1, Real(2));
    // Adding 3 turns the 64-bit integer 4 into the real 7 and the real 2 into 5, so integer cells
    // do not keep their kind.
    Call("ds_grid_add_region", {Real(g), Real(0), Real(0), Real(2), Real(1), Real(3)}).Free();
    EXPECT_EQ(RealAt(g, 0, 0), 3);  // a string cell takes the number
    EXPECT_EQ(RealAt(g, 1, 0), 7);
    EXPECT_EQ(RealAt(g, 2, 1), 5);
    Set(g, 0, 1, Text("t"));
    // The text "t" is left as it is in the middle of cells that are multiplied: one cell of
    // another kind must not change how its neighbours are treated.
    Call("ds_grid_multiply_region", {Real(g), Real(0), Real(0), Real(2), Real(1), Real(2)}).Free();
    EXPECT_EQ(TextAt(g, 0, 1), "t");
    EXPECT_EQ(RealAt(g, 2, 1), 10);
    // The cell (0, 0) holds the number 6 by now and is replaced by the text, while "t" below it is
    // joined to "tx".
    Call("ds_grid_add_region", {Real(g), Real(0), Real(0), Real(0), Real(1), Text("x")}).Free();
    EXPECT_EQ(TextAt(g, 0, 0), "x");
    EXPECT_EQ(TextAt(g, 0, 1), "tx");
    Call("ds_grid_clear", {Real(g), Text("c")}).Free();
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) EXPECT_EQ(TextAt(g, x, y), "c");
    EXPECT_TRUE(TakeFatals().empty());
}

// The region loops take cells four at a time when all four are plain
// numbers: against the general step applied cell by cell, x outer and y
// inner, on the same grid, for regions whose rows end on and off a group of
// four, and cells of other kinds anywhere in them (strings shared between
// cells are released once each, which the leak checker watches).
TEST_F(DsGrid, RegionLoopsMatchTheGeneralStepCellByCell) {
    struct Region {
        int32_t x1, y1, x2, y2;
    };
    // A row of 13 cells makes three groups of four and one cell left over. The region with x from
    // 11 to 5 has its corners reversed and covers seven cells, one group and three more; the
    // region from 3 to 3 is too narrow for any group.
    const Region regions[] = {{0, 0, 12, 4}, {1, 0, 9, 4}, {3, 1, 3, 3}, {2, 2, 6, 2}, {11, 0, 5, 4}, {0, 4, 12, 4}};
    // Which cells hold something else than a number: none, one at a group's
    // start, one at its end, and a text in every row's tail.
    const std::vector<std::vector<std::pair<int32_t, int32_t>>> patterns = {
        {}, {{4, 1}}, {{7, 3}}, {{12, 0}, {12, 1}, {12, 2}, {12, 3}, {12, 4}}, {{0, 0}, {5, 2}, {10, 4}}};
    ScriptValue number = Real(1.5), text = Text("tx"), i64{};
    i64.SetInt64(9);
    // Holds pointers to the values above, so those must stay alive until the loops have finished.
    // The 64-bit integer and the text make sure that a value which is no plain number takes the
    // general way.
    const struct {
        int32_t op;
        const ScriptValue* value;
    } ops[] = {{GridOp_Set, &number}, {GridOp_Set, &i64}, {GridOp_Add, &number},
               {GridOp_Multiply, &number}, {GridOp_Set, &text}};
    // Fills the grid with 10 * x + y, then overwrites the listed cells: even positions in the list
    // get one shared text, odd ones a 64-bit integer from 101 upwards. Both grids of a comparison
    // are filled by it and so start equal.
    const auto fill = [](CDS_Grid2D& g, const std::vector<std::pair<int32_t, int32_t>>& others) {
        ScriptValue shared = Text("shared");
        for (int32_t x = 0; x < g.Width(); ++x)
            for (int32_t y = 0; y < g.Height(); ++y) g.Cell(x, y)->Assign(Real(x * 10 + y));
        for (size_t k = 0; k < others.size(); ++k) {
            ScriptValue* c = g.Cell(others[k].first, others[k].second);
            if (k % 2 == 0) {
                c->Assign(shared);
            } else {
                ScriptValue n{};
                n.SetInt64(100 + int64_t(k));
                c->Assign(n);
            }
        }
        // Releases only the local hold; the cells that were assigned the text keep it alive.
        shared.Free();
    };
    // Puts the kind beside the value, so a real 9 and a 64-bit integer 9 give different texts and
    // a lost kind is noticed, not just a wrong number.
    const auto describe = [](const ScriptValue& v) {
        if (v.Kind() == kKindString) return std::string("'") + (v.GetStringText() ? v.GetStringText() : "") + "'";
        if (v.Kind() == kKindInt64) return "i" + std::to_string(v.i64);
        return std::to_string(v.real) + "/" + std::to_string(v.Kind());
    };
    for (const auto& others : patterns)
        for (const Region& r : regions)
            for (const auto& op : ops) {
                // New grids for each of the 5 x 6 x 5 = 150 combinations, so no result depends on
                // an earlier operation.
                CDS_Grid2D fast(13, 5), general(13, 5);
                fill(fast, others);
                fill(general, others);
                fast.OpRegion(op.op, r.x1, r.y1, r.x2, r.y2, *op.value);
                // The corners are ordered here because the general step knows nothing of regions.
                // The regions lie inside the 13 x 5 grid, so no clipping is needed.
                for (int32_t x = std::min(r.x1, r.x2); x <= std::max(r.x1, r.x2); ++x)
                    for (int32_t y = std::min(r.y1, r.y2); y <= std::max(r.y1, r.y2); ++y)
                        DsGrid_ApplyOp(op.op, *general.Cell(x, y), *op.value);
                // Compares the whole grid, not only the region, so a group that writes past the
                // region's edge is caught as well.
                for (int32_t x = 0; x < 13; ++x)
                    for (int32_t y = 0; y < 5; ++y)
                        ASSERT_EQ(describe(*fast.Cell(x, y)), describe(*general.Cell(x, y)))
                            << "op " << op.op << " region " << r.x1 << "," << r.y1 << "-" << r.x2 << "," << r.y2
                            << " cell " << x << "," << y << " others " << others.size();
            }
    // Freed only after the last combination, as the list of operations points to it throughout.
    text.Free();
    EXPECT_TRUE(TakeFatals().empty());
}

TEST_F(DsGrid, DiskSelectsTheCellsWithinTheRadius) {
    // A cell counts when its squared distance is at most the squared radius. From (2, 2) with
    // radius 1 the direct neighbours at distance 1 belong, the diagonal ones with squared distance
    // 2 do not. From (0, 0) with radius 1.5, (1, 1) belongs because 2 is below 2.25.
    struct Case {
        double xm, ym, r;
        std::vector<std::pair<int, int>> cells;
    } cases[] = {
        {1.5, 1.5, 1, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
        {2, 2, 1, {{1, 2}, {2, 1}, {2, 2}, {2, 3}, {3, 2}}},
        {2, 2, 0, {{2, 2}}},
        {2.5, 2, 0, {}},
        {0, 0, 1.5, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {-5, -5, 1, {}},
        {2, 2, -1, {}},
        {2, 2, NAN, {}},
        {NAN, 2, 3, {}},
        {2, 2, 1e300, {}},  // overflowing squares: handled below
    };
    // A negative radius has to be sorted out before squaring, since -1 squared would select the
    // same cells as 1. A NaN centre or radius selects nothing.
    for (const Case& c : cases) {
        const double g = NewGrid(5, 5);
        Call("ds_grid_set_disk", {Real(g), Real(c.xm), Real(c.ym), Real(c.r), Real(1)}).Free();
        std::vector<std::pair<int, int>> got;
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y)
                if (RealAt(g, x, y) == 1) got.emplace_back(x, y);
        // 1e300 squared overflows to infinity, and the finite distances in the grid are below
        // that.
        if (c.r == 1e300) EXPECT_EQ(got.size(), 25u);  // every cell lies within a huge radius
        else EXPECT_EQ(got, c.cells) << c.xm << "," << c.ym << " r " << c.r;
        Call("ds_grid_destroy", {Real(g)}).Free();
    }
    EXPECT_TRUE(TakeOutputLines().empty());
}

TEST_F(DsGrid, DiskOperationsAddAndMultiply) {
    const double g = NewGrid(3, 3);
    Call("ds_grid_clear", {Real(g), Real(2)}).Free();
    // Radius 1 raises the centre and its four neighbours from 2 to 3, and radius 0 then multiplies
    // the centre alone to 30. The corners keep 2.
    Call("ds_grid_add_disk", {Real(g), Real(1), Real(1), Real(1), Real(1)}).Free();
    Call("ds_grid_multiply_disk", {Real(g), Real(1), Real(1), Real(0), Real(10)}).Free();
    EXPECT_EQ(Cells(g), (std::vector<double>{2, 3, 2, 3, 30, 3, 2, 3, 2}));
}

// ---------------------------------------------------------------------------
// Grid regions

TEST_F(DsGrid, GridRegionOntoItselfMatchesACopyFromAnUntouchedSource) {
    // The shifts move the area right, down, both ways and back towards the origin, so whichever
    // order the cells are visited in, some shift would overwrite source cells before they are
    // read.
    struct Shift {
        int x1, y1, x2, y2, xpos, ypos;
    } shifts[] = {
        {0, 0, 3, 3, 1, 0}, {0, 0, 3, 3, 0, 1}, {1, 1, 4, 4, 0, 0}, {0, 0, 3, 3, 1, 1},
        {1, 0, 4, 3, 0, 1}, {0, 1, 3, 4, 1, 0}, {0, 0, 4, 4, 0, 0},
    };
    for (int op = 1; op <= 3; ++op) {
        for (const Shift& s : shifts) {
            // The same operation runs once within one grid and once from a separate source that is
            // never written. Moving right by one shows the danger: if (1, 0) took its 0 first and
            // (2, 0) then read it, 0 would arrive instead of 10.
            const double self = Numbered(5, 5);
            const double reference = Numbered(5, 5);
            const double source = Numbered(5, 5);
            const char* name = op == 1 ? "ds_grid_set_grid_region"
                               : op == 2 ? "ds_grid_add_grid_region"
                                         : "ds_grid_multiply_grid_region";
            Call(name, {Real(self), Real(self), Real(s.x1), Real(s.y1), Real(s.x2), Real(s.y2), Real(s.xpos), Real(s.ypos)})
                .Free();
            Call(name, {Real(reference), Real(source), Real(s.x1), Real(s.y1), Real(s.x2), Real(s.y2), Real(s.xpos),
                        Real(s.ypos)})
                .Free();
            EXPECT_EQ(Cells(self), Cells(reference)) << name << " to " << s.xpos << "," << s.ypos;
            for (double h : {self, reference, source}) Call("ds_grid_destroy", {Real(h)}).Free();
        }
    }
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsGrid, GridRegionClipsSourceAndDestination) {
    // Wider than the destination on both axes, so a copy can run over the right and the bottom
    // edge.
    const double src = Numbered(4, 4);
    struct Case {
        int x1, y1, x2, y2, xpos, ypos;
        // destination (x, y) -> expected value; -1 stays 0 (untouched)
        std::vector<double> expected;  // 3 x 3 destination, row by row
    } cases[] = {
        // A negative xpos drops the leftmost source columns: source column 2 lands in column 0.
        {0, 0, 3, 0, -2, 0, {20, 30, 0, 0, 0, 0, 0, 0, 0}},
        // The clipped corner anchors the offset: with x1 = -3, source column 0 lands on xpos.
        {-3, 1, 0, 1, 1, 1, {0, 0, 0, 0, 1, 0, 0, 0, 0}},
        // Falling off the right and the bottom is cut.
        {0, 0, 3, 3, 2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {2, 2, 3, 3, 0, 0, {22, 32, 0, 23, 33, 0, 0, 0, 0}},
        // Far away or extreme positions touch nothing.
        {0, 0, 3, 3, INT32_MAX, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0, 0, 3, 3, INT32_MIN, INT32_MIN, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, -1, -1, {11, 21, 31, 12, 22, 32, 13, 23, 33}},
    };
    // The last row clips the source to its real 4 x 4 cells first and then applies the offset of
    // -1, so the cell (1, 1) with 11 arrives at (0, 0). Extreme offsets must not overflow when
    // they are added to a coordinate.
    for (const Case& c : cases) {
        const double dst = NewGrid(3, 3);
        Call("ds_grid_set_grid_region",
             {Real(dst), Real(src), Real(c.x1), Real(c.y1), Real(c.x2), Real(c.y2), Real(c.xpos), Real(c.ypos)})
            .Free();
        EXPECT_EQ(Cells(dst), c.expected) << c.x1 << "," << c.y1 << " " << c.xpos << "," << c.ypos;
        Call("ds_grid_destroy", {Real(dst)}).Free();
    }
    // (0,0) of the 2,2 shift: the only source cell that fits is (0,0) at (2,2).
    const double dst = NewGrid(3, 3);
    // The source cell (0, 0) holds 0, the same as an untouched cell. The -1 written beforehand
    // makes the arrival of that 0 visible.
    Set(dst, 2, 2, Real(-1));
    Call("ds_grid_set_grid_region", {Real(dst), Real(src), Real(0), Real(0), Real(3), Real(3), Real(2), Real(2)}).Free();
    EXPECT_EQ(RealAt(dst, 2, 2), 0);
    EXPECT_TRUE(TakeOutputLines().empty());
}

// ---------------------------------------------------------------------------
// Statistics

TEST_F(DsGrid, SumsAndMeansTakeTheirOwnKinds) {
    const double g = NewGrid(3, 1);
    Set(g, 0, 0, Real(1));
    Set(g, 1, 0, Real(2));
    Set(g, 2, 0, Text("x"));
    // The text is left out of both the sum and the count: (1 + 2) / 2 = 1.5, not 3 / 3 = 1.
    EXPECT_EQ(CallReal("ds_grid_get_mean", {Real(g), Real(0), Real(0), Real(2), Real(0)}), 1.5);
    EXPECT_EQ(CallReal("ds_grid_get_disk_mean", {Real(g), Real(1), Real(0), Real(1), Real(0)}), 1.5);
    Call("ds_grid_clear", {Real(g), Text("s")}).Free();
    // With no number among the cells the count is 0, and the mean is given as 0 instead of a
    // division by zero.
    EXPECT_EQ(CallReal("ds_grid_get_mean", {Real(g), Real(0), Real(0), Real(2), Real(0)}), 0);

    ScriptValue i32{};
    i32.SetInt32(5);
    Set(g, 0, 0, Real(1));
    Set(g, 1, 0, i32);
    Set(g, 2, 0, Text("7"));  // a number text counts for the sum
    // The disk sum takes real cells only, so the integer 5 and the text "7" are passed over and 1
    // remains. The rectangle sum below converts its cells and reaches 1 + 5 + 7 = 13.
    EXPECT_EQ(CallReal("ds_grid_get_disk_sum", {Real(g), Real(1), Real(0), Real(1)}), 1);
    EXPECT_EQ(CallReal("ds_grid_get_sum", {Real(g), Real(0), Real(0), Real(2), Real(0)}), 13);
    EXPECT_TRUE(TakeFatals().empty());
    // An empty selection still gives the number 0.
    EXPECT_EQ(CallReal("ds_grid_get_sum", {Real(g), Real(5), Real(5), Real(6), Real(6)}), 0);
    // The centre at -9 reaches no further than column -8, so the disk holds no cell.
    EXPECT_EQ(CallReal("ds_grid_get_disk_mean", {Real(g), Real(-9), Real(0), Real(1)}), 0);
}

TEST_F(DsGrid, SumRaisesTheArgumentErrorOnACellThatIsNoNumber) {
    const double g = NewGrid(2, 1);
    Set(g, 0, 0, Real(2));
    Set(g, 1, 0, Text("x"));
    // The text "x" cannot be read as a number: it raises one error and adds 0, and the sum still
    // delivers the 2 already found.
    EXPECT_EQ(CallReal("ds_grid_get_sum", {Real(g), Real(0), Real(0), Real(1), Real(0)}), 2);
    std::vector<std::string> fatals = TakeFatals();
    ASSERT_EQ(fatals.size(), 1u);
    EXPECT_TRUE(Contains(fatals[0], "incorrect type")) << fatals[0];
}

TEST_F(DsGrid, MaximumAndMinimumWarnAboutMixedCellsWhileChecking) {
    const double g = NewGrid(3, 1);
    Set(g, 0, 0, Real(3));
    Set(g, 1, 0, Real(7));
    Set(g, 2, 0, Text("7"));
    // The number 7 and the text "7" compare as equal. An equal cell does not replace the one found
    // earlier, so the result is the number.
    ScriptValue max = Call("ds_grid_get_max", {Real(g), Real(0), Real(0), Real(2), Real(0)});
    ASSERT_EQ(max.kind, static_cast<uint32_t>(kKindReal));  // the first visited of the equal ones
    EXPECT_EQ(max.real, 7);
    std::vector<std::string> lines = TakeOutputLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n");

    // The disk around (1, 0) with radius 1 covers the three cells, so both shapes see the same
    // mixture. The warning carries the name of the called function, and one call prints it once.
    struct Case {
        const char* name;
        std::vector<double> args;
        const char* warning;
        double expected;
    } cases[] = {
        {"ds_grid_get_min", {0, 0, 2, 0}, "Warning:: ds_grid_get_min called on grid with mix of strings and numerical values\n", 3},
        {"ds_grid_get_disk_min", {1, 0, 1}, "Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n", 3},
        {"ds_grid_get_disk_max", {1, 0, 1}, "Warning:: ds_grid_get_disk_max called on grid with mix of strings and numerical values\n", 7},
    };
    for (const Case& c : cases) {
        std::vector<ScriptValue> args{Real(g)};
        for (double a : c.args) args.push_back(Real(a));
        EXPECT_EQ(CallReal(c.name, args), c.expected) << c.name;
        EXPECT_EQ(TakeOutputLines(), std::vector<std::string>{c.warning});
    }

    // Without checks the result is the same and only the warning is dropped.
    DsGrid_SelectAccessors(false);
    EXPECT_EQ(CallReal("ds_grid_get_max", {Real(g), Real(0), Real(0), Real(2), Real(0)}), 7);
    EXPECT_TRUE(TakeOutputLines().empty());
    DsGrid_SelectAccessors(true);

    // Nothing selected: the result is untouched and nothing is printed.
    ScriptValue none = Call("ds_grid_get_disk_max", {Real(g), Real(10), Real(10), Real(1)});
    // There is no value that could stand for a missing maximum, so a script has to expect
    // undefined here.
    EXPECT_EQ(none.Kind(), static_cast<uint32_t>(kKindUndefined));
    EXPECT_TRUE(TakeOutputLines().empty());
}

TEST_F(DsGrid, MaximumOfStringsAndTiesWithinThePrecision) {
    const double g = NewGrid(2, 2);
    Set(g, 0, 0, Text("pear"));
    Set(g, 0, 1, Text("apple"));
    Set(g, 1, 0, Text("zebra"));
    Set(g, 1, 1, Text("kiwi"));
    // Texts among themselves are ordered alphabetically and give no warning, since the cells are
    // of one kind.
    EXPECT_EQ(CallText("ds_grid_get_max", {Real(g), Real(0), Real(0), Real(1), Real(1)}), "zebra");
    EXPECT_EQ(CallText("ds_grid_get_min", {Real(g), Real(0), Real(0), Real(1), Real(1)}), "apple");
    Set(g, 0, 0, Real(1));
    // The values differ by 1e-9 in both directions. If they were compared exactly, the maximum
    // would be 1 + 1e-9 and the minimum 1 - 1e-9.
    Set(g, 0, 1, Real(1 + 1e-9));
    Set(g, 1, 0, Real(1 - 1e-9));
    Set(g, 1, 1, Real(1));
    // All equal within 1e-8: the first visited, (0, 0), wins both.
    EXPECT_EQ(CallReal("ds_grid_get_max", {Real(g), Real(0), Real(0), Real(1), Real(1)}), 1);
    EXPECT_EQ(CallReal("ds_grid_get_min", {Real(g), Real(0), Real(0), Real(1), Real(1)}), 1);
    EXPECT_TRUE(TakeOutputLines().empty());
}

// ---------------------------------------------------------------------------
// Searches

TEST_F(DsGrid, SearchesFindTheLowestXThenTheLowestY) {
    const double g = NewGrid(6, 6);
    // (3, 0) has the lower y and (1, 5) the lower x. The search runs through x outside and y
    // inside, so it stops at (1, 5), and the x and y built-ins must both speak of that same cell.
    Set(g, 3, 0, Text("v"));
    Set(g, 1, 5, Text("v"));
    Set(g, 1, 4, Real(2));
    // Passes the corners from (5, 5) to (0, 0), so the searches also have to order them and still
    // start at the lowest column.
    auto rect = [&](const char* name, ScriptValue v) {
        return CallReal(name, {Real(g), Real(5), Real(5), Real(0), Real(0), v});
    };
    EXPECT_EQ(rect("ds_grid_value_x", Text("v")), 1);
    EXPECT_EQ(rect("ds_grid_value_y", Text("v")), 5);
    EXPECT_EQ(rect("ds_grid_value_exists", Text("v")), 1);
    EXPECT_EQ(rect("ds_grid_value_x", Text("w")), -1);
    EXPECT_EQ(rect("ds_grid_value_y", Text("w")), -1);
    EXPECT_EQ(rect("ds_grid_value_exists", Text("w")), 0);
    EXPECT_EQ(rect("ds_grid_value_x", Real(2 + 1e-9)), 1);  // within the precision
    EXPECT_EQ(rect("ds_grid_value_y", Real(2 + 1e-9)), 4);

    auto disk = [&](const char* name, double xm, double ym, double r, ScriptValue v) {
        return CallReal(name, {Real(g), Real(xm), Real(ym), Real(r), v});
    };
    // (3, 0) lies exactly 1 away from (3, 1) and is included. The other "v" at (1, 5) is out of
    // reach, so the answer differs from that of the rectangle.
    EXPECT_EQ(disk("ds_grid_value_disk_x", 3, 1, 1, Text("v")), 3);
    EXPECT_EQ(disk("ds_grid_value_disk_y", 3, 1, 1, Text("v")), 0);
    EXPECT_EQ(disk("ds_grid_value_disk_exists", 3, 2, 1, Text("v")), 0);  // (3, 0) lies 2 away
    EXPECT_EQ(disk("ds_grid_value_disk_x", 3, 2, 1, Text("v")), -1);
    EXPECT_EQ(disk("ds_grid_value_disk_y", 3, 2, 1, Text("v")), -1);
}

// ---------------------------------------------------------------------------
// Sorting and shuffling

TEST_F(DsGrid, SortMovesWholeRowsByOneColumn) {
    const double g = NewGrid(2, 4);
    // Column 0 remembers the row's original position, column 1 is the key. Ascending keys put the
    // old rows in the order 1, 3, 0, 2.
    const double keys[] = {3, 1, 4, 2};
    for (int y = 0; y < 4; ++y) {
        Set(g, 0, y, Real(y));
        Set(g, 1, y, Real(keys[y]));
    }
    // A text in the row with the largest key shows that cells of another kind move along with
    // their row.
    Set(g, 0, 2, Text("row2"));
    Call("ds_grid_sort", {Real(g), Real(1), Real(1)}).Free();
    EXPECT_EQ(RealAt(g, 1, 0), 1);
    EXPECT_EQ(RealAt(g, 0, 0), 1);
    EXPECT_EQ(RealAt(g, 1, 3), 4);
    EXPECT_EQ(TextAt(g, 0, 3), "row2");
    Call("ds_grid_sort", {Real(g), Real(1), Real(0)}).Free();  // descending: the largest key first
    EXPECT_EQ(RealAt(g, 1, 0), 4);
    EXPECT_EQ(TextAt(g, 0, 0), "row2");
    EXPECT_EQ(RealAt(g, 1, 3), 1);

    // A column at or beyond the width, or a negative one, leaves the grid as it was, without a
    // report. Comparing the text form covers the size and every cell.
    const std::string before = CallText("ds_grid_write", {Real(g)});
    for (double column : {2.0, -1.0}) Call("ds_grid_sort", {Real(g), Real(column), Real(1)}).Free();
    EXPECT_EQ(CallText("ds_grid_write", {Real(g)}), before);
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsGrid, SortSurvivesKeysThatCompareInconsistently) {
    const double g = NewGrid(2, 40);
    // Texts, NaN and numbers have no consistent order among each other, and a sort that relies on
    // one could run outside its data. Column 1 numbers the rows, so a lost or doubled row can be
    // found afterwards.
    for (int y = 0; y < 40; ++y) {
        if (y % 3 == 0) Set(g, 0, y, Text("word"));
        else if (y % 3 == 1) Set(g, 0, y, Real(NAN));
        else Set(g, 0, y, Real(40 - y));
        Set(g, 1, y, Real(y));
    }
    Call("ds_grid_sort", {Real(g), Real(0), Real(1)}).Free();
    // Whatever the order, every row is still there once.
    std::vector<int> seen(40, 0);
    for (int y = 0; y < 40; ++y) ++seen[static_cast<int>(RealAt(g, 1, y))];
    EXPECT_EQ(seen, std::vector<int>(40, 1));
    // The keys may raise conversion errors; how many is not checked, and they are emptied here.
    TakeFatals();
}

TEST_F(DsGrid, ArraysOwnedByCellsFollowTheirCellsWhenRowsMove) {
    const int32_t g = DsGrid_Create(2, 3);
    ScriptValue array{};
    array.kind = kKindArray;
    array.arr = ScriptArray_Create(nullptr);
    // The cell takes its own hold on the array, so the local one can be released in the next step.
    DsGrid_SetDirect(g, 1, 0, array);  // key column 0 holds 0: this row sorts last below
    array.Free();
    CDS_Grid2D* grid = DsGrid_Find(g);
    grid->Cell(1, 0)->arr->owner = grid->Cell(1, 0);  // the cell may write the array in place
    // The keys become 0, -1 and -2, so ascending order turns the rows round and the array moves
    // from row 0 to row 2.
    for (int y = 0; y < 3; ++y) grid->Cell(0, y)->real = -y;
    Call("ds_grid_sort", {Real(g), Real(0), Real(1)}).Free();
    ASSERT_EQ(grid->Cell(1, 2)->Kind(), static_cast<uint32_t>(kKindArray));
    // The owner is the address of a cell. If it still named the old place after the move, the new
    // cell would no longer count as the owner, and another cell would be taken for it.
    EXPECT_EQ(grid->Cell(1, 2)->arr->owner, grid->Cell(1, 2));
    // A new size gives the cells new places in memory, so the owner has to be set again even
    // though the coordinates stay the same. That is why the cell is looked up anew for each check.
    Call("ds_grid_resize", {Real(g), Real(5), Real(4)}).Free();
    ASSERT_EQ(grid->Cell(1, 2)->Kind(), static_cast<uint32_t>(kKindArray));
    EXPECT_EQ(grid->Cell(1, 2)->arr->owner, grid->Cell(1, 2));
    EXPECT_EQ(RealAt(g, 0, 0), -2);
}

TEST_F(DsGrid, ShuffleDrawsFourNumbersPerAttemptAndKeepsTheValues) {
    const double one = NewGrid(1, 1);
    Set(one, 0, 0, Text("only"));
    Random_SetSeed(1234);
    Call("ds_grid_shuffle", {Real(one)}).Free();
    // The first number after the shuffle tells how many were drawn: it has to be the one that
    // follows 8 * 4 = 32 draws from the same seed. Even a single cell, where no swap can change
    // anything, uses them up, so later random numbers depend on this count.
    const uint32_t afterShuffle = Random_Next();
    Random_SetSeed(1234);
    for (int i = 0; i < 8 * 4; ++i) Random_Next();
    EXPECT_EQ(afterShuffle, Random_Next());
    EXPECT_EQ(TextAt(one, 0, 0), "only");

    const double g = Numbered(4, 3);
    Call("ds_grid_shuffle", {Real(g)}).Free();
    std::vector<double> cells = Cells(g);
    // The order after a shuffle is random, so both lists are sorted before comparing; a lost or
    // doubled value would still show.
    std::sort(cells.begin(), cells.end());
    std::vector<double> expected;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) expected.push_back(10 * x + y);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(cells, expected);
}

// ---------------------------------------------------------------------------
// Copies

TEST_F(DsGrid, CopyTakesTheSourceSizeAndCellsAndOntoItselfChangesNothing) {
    const double src = Numbered(3, 2);
    Set(src, 2, 1, Text("t"));
    // Larger than the source on purpose: the copy has to take over the size of 3 x 2 and not
    // merely fill a corner.
    const double dst = NewGrid(7, 7);
    Call("ds_grid_copy", {Real(dst), Real(src)}).Free();
    EXPECT_EQ(CallText("ds_grid_write", {Real(dst)}), CallText("ds_grid_write", {Real(src)}));
    Set(src, 2, 1, Text("changed"));
    EXPECT_EQ(TextAt(dst, 2, 1), "t");  // a copy, not a view

    const std::string before = CallText("ds_grid_write", {Real(src)});
    // If the destination were emptied before the source is read, copying a grid onto itself would
    // lose its cells.
    Call("ds_grid_copy", {Real(src), Real(src)}).Free();
    EXPECT_EQ(CallText("ds_grid_write", {Real(src)}), before);
    EXPECT_TRUE(TakeReports().empty());
}

// ---------------------------------------------------------------------------
// Text form

TEST_F(DsGrid, TextFormWritesColumnByColumn) {
    const double g = Numbered(2, 3);
    std::string expected = "5A020000" + Hex32(2) + Hex32(3);
    // x is the outer loop, so the first column 0, 1, 2 is written in full before 10, 11, 12. The
    // reader depends on the same order.
    for (double v : {0, 1, 2, 10, 11, 12}) expected += HexReal(v);  // (0,0) (0,1) (0,2) (1,0) (1,1) (1,2)
    EXPECT_EQ(CallText("ds_grid_write", {Real(g)}), expected);

    const double one = NewGrid(1, 1);
    Set(one, 0, 0, Real(1));
    // Spelled out in full, independent of the helpers: the tag, width 1, height 1, kind 0 and the
    // bytes of 1.0 with the lowest first.
    EXPECT_EQ(CallText("ds_grid_write", {Real(one)}), "5A020000" "01000000" "01000000" "00000000" "000000000000F03F");
    Set(one, 0, 0, Text("abc"));
    EXPECT_EQ(CallText("ds_grid_write", {Real(one)}), "5A02000001000000010000000100000003000000616263");
}

TEST_F(DsGrid, TextFormReadsBackAndAcceptsTheOlderForms) {
    const double src = Numbered(3, 2);
    Set(src, 1, 1, Text("mid"));
    const std::string text = CallText("ds_grid_write", {Real(src)});
    // One column and nine rows, so reading must replace the size as well as the cells.
    const double dst = NewGrid(1, 9);
    Call("ds_grid_read", {Real(dst), Text(text.c_str())}).Free();
    EXPECT_EQ(CallText("ds_grid_write", {Real(dst)}), text);

    // Lower-case hex reads the same.
    std::string lower = text;
    // The cast to unsigned char is required because tolower is undefined for negative values.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const double low = NewGrid(0, 0);
    Call("ds_grid_read", {Real(low), Text(lower.c_str())}).Free();
    EXPECT_EQ(CallText("ds_grid_write", {Real(low)}), text);

    // Tag 601: kinds without a payload in the older form keep their kind with 0.
    const std::string old = Hex32(601) + Hex32(1) + Hex32(2) + Hex32(7) + HexReal(4.5);
    // The first value consists of its kind alone, with no bytes after it. A reader that skipped a
    // payload here would misread the 4.5 that follows.
    Call("ds_grid_read", {Real(dst), Text(old.c_str())}).Free();
    ScriptValue first = Get(dst, 0, 0);
    EXPECT_EQ(first.kind, static_cast<uint32_t>(kKindInt32));
    EXPECT_EQ(first.i32, 0);
    EXPECT_EQ(RealAt(dst, 0, 1), 4.5);

    // The legacy flag: every value is kind, double, string and becomes the string.
    const std::string legacy = Hex32(602) + Hex32(1) + Hex32(1) + Hex32(0) + HexBytes8(2.0) + Hex32(2) + "6869";
    // The value is kind 0, the number 2, the length 2 and the bytes of "hi". With the flag set the
    // number is passed over, and the text becomes the cell.
    Call("ds_grid_read", {Real(dst), Text(legacy.c_str()), Real(1)}).Free();
    EXPECT_EQ(TextAt(dst, 0, 0), "hi");
    // Flag 0: the current form, which sees kind 0 and the number 2.
    Call("ds_grid_read", {Real(dst), Text(legacy.c_str()), Real(0)}).Free();
    EXPECT_EQ(RealAt(dst, 0, 0), 2);
}

TEST_F(DsGrid, MalformedTextsNeverSizeTheGridBeyondTheirData) {
    const double g = Numbered(2, 2);
    const std::string before = CallText("ds_grid_write", {Real(g)});
    // The first three rows are no grid text and must leave the grid alone. The others have the
    // right tag, so they replace it, with sizes cut down to what the data can fill.
    struct Case {
        std::string text;
        bool taken;
        int width, height;
    } cases[] = {
        {Hex32(302) + Hex32(0), false, 2, 2},  // a list text: untouched
        {"", false, 2, 2},
        {"zz", false, 2, 2},
        {Hex32(602), true, 0, 0},                                        // counts missing
        {Hex32(602) + Hex32(-3) + Hex32(4), true, 0, 4},                  // negative width
        {Hex32(602) + Hex32(1000000) + Hex32(500000), true, 0, 500000},  // 5e11 cells claimed, no data
        {Hex32(602) + Hex32(3) + Hex32(2) + HexReal(1) + HexReal(2) + HexReal(3), true, 3, 2},  // missing values are 0
        {Hex32(602) + Hex32(4) + Hex32(2) + HexReal(1), true, 1, 2},  // only the whole columns that could fit
        {Hex32(602) + Hex32(INT32_MAX) + Hex32(INT32_MAX) + HexReal(1), true, 0, INT32_MAX},
    };
    for (const Case& c : cases) {
        // One real is not enough for the claimed 4 x 2 cells, so the width falls to 1 and the cell
        // without data is 0. Where the height is INT32_MAX not even one column fits; the width
        // becomes 0 and no cell has to be stored.
        Call("ds_grid_read", {Real(g), Text(c.text.c_str())}).Free();
        EXPECT_EQ(CallReal("ds_grid_width", {Real(g)}), c.width) << c.text;
        EXPECT_EQ(CallReal("ds_grid_height", {Real(g)}), c.height) << c.text;
        if (!c.taken) {
            EXPECT_EQ(CallText("ds_grid_write", {Real(g)}), before);
        }
        // Puts the 2 x 2 starting state back, so the comparison with the earlier text stays valid
        // for the next row.
        Call("ds_grid_copy", {Real(g), Real(Numbered(2, 2))}).Free();
    }
    // A value cut short reads as 0.
    const std::string cut = Hex32(602) + Hex32(1) + Hex32(2) + HexReal(5) + Hex32(0) + "0000";
    Call("ds_grid_read", {Real(g), Text(cut.c_str())}).Free();
    EXPECT_EQ(RealAt(g, 0, 0), 5);
    // The kind is there but only two of the eight bytes of the number, so the half value is
    // dropped rather than filled up from outside the text.
    EXPECT_EQ(RealAt(g, 0, 1), 0);
    EXPECT_TRUE(TakeFatals().empty());
    EXPECT_TRUE(TakeReports().empty());
}

// ---------------------------------------------------------------------------
// Accessors of compiled code

TEST_F(DsGrid, DirectAccessorsCheckWhileChecksAreOn) {
    const int32_t g = DsGrid_Create(3, 2);
    ASSERT_EQ(g, 0);
    ScriptValue x = Text("x");
    DsGrid_SetDirect(g, 2, 1, x);
    // The cell has its own hold on the text, as reading it back after this Free shows.
    x.Free();
    ScriptValue r{};
    r.SetReal(9);
    DsGrid_GetDirect(r, g, 2, 1);
    ASSERT_EQ(r.kind, static_cast<uint32_t>(kKindString));
    EXPECT_STREQ(r.GetStringText(), "x");

    DsGrid_SetDirect(g, 3, 0, Real(1));
    // The target still holds the text from the read before. The accessor has to replace it with
    // undefined, whereas the built-in leaves its result as it found it.
    DsGrid_GetDirect(r, g, -1, 0);
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined));
    EXPECT_EQ(TakeOutputLines(), (std::vector<std::string>{
                                     "Grid 0, index out of bounds writing [3,0] - size is [3,2]\n",
                                     "Grid 0, index out of bounds reading [-1,0] - size is [3,2]\n",
                                 }));
    // Filled with a number first, so undefined afterwards proves that the accessor wrote it, even
    // when the handle does not exist.
    r.SetReal(9);
    DsGrid_GetDirect(r, 5, 0, 0);
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined));
    DsGrid_SetDirect(5, 0, 0, Real(1));
    std::vector<std::string> reports = TakeReports();
    // One report for the read and one for the write on the missing grid.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(Contains(reports[0], kBadHandle));
    r.Free();
}

TEST_F(DsGrid, UncheckedAccessStaysInsideTheGridAndSaysNothing) {
    const double g = NewGrid(3, 2);
    Set(g, 0, 1, Real(4));
    DsGrid_SelectAccessors(false);
    struct Cell {
        double handle, x, y;
    } outside[] = {{g, 3, 0}, {g, 0, 2}, {g, -1, 0}, {g, 0, -1}, {g, 2147483647, 2147483647}, {g, -3, 1}, {7, 0, 0}, {-1, 0, 0}};
    for (const Cell& c : outside) {
        Call("ds_grid_set", {Real(c.handle), Real(c.x), Real(c.y), Real(99)}).Free();
        ScriptValue v = Call("ds_grid_get", {Real(c.handle), Real(c.x), Real(c.y)});
        EXPECT_EQ(v.Kind(), static_cast<uint32_t>(kKindUndefined)) << c.x << "," << c.y;
        v.Free();
        // The same coordinates go through the accessors for compiled code, which must refuse them
        // just as quietly as the built-ins.
        DsGrid_SetDirect(static_cast<int32_t>(c.handle), static_cast<int32_t>(c.x), static_cast<int32_t>(c.y), Real(99));
        ScriptValue d{};
        d.SetReal(1);
        DsGrid_GetDirect(d, static_cast<int32_t>(c.handle), static_cast<int32_t>(c.x), static_cast<int32_t>(c.y));
        EXPECT_EQ(d.Kind(), static_cast<uint32_t>(kKindUndefined));
    }
    // Access inside the grid works as before; only the messages are gone.
    Call("ds_grid_set", {Real(g), Real(2), Real(1), Real(7)}).Free();
    EXPECT_EQ(RealAt(g, 2, 1), 7);
    EXPECT_EQ(RealAt(g, 0, 1), 4);
    EXPECT_TRUE(TakeOutputLines().empty());
    EXPECT_TRUE(TakeReports().empty());
    DsGrid_SelectAccessors(true);
    std::vector<double> cells = Cells(g);
    // No 99 appears anywhere, so none of the outside writes ended up in another cell.
    EXPECT_EQ(cells, (std::vector<double>{0, 0, 0, 4, 0, 7}));
}

// ---------------------------------------------------------------------------
// Collector view and the CSV grid target

void CountValue(const ScriptValue&, void* context) { ++*static_cast<int*>(context); }

TEST_F(DsGrid, CollectorVisitsEveryCell) {
    const int32_t g = DsGrid_Create(4, 3);
    int visited = 0;
    // The visitor gets the counter through the untyped context pointer. 4 x 3 cells give 12 calls,
    // the untouched ones included, since a cell that was passed over could hold a value the
    // collector never learns of.
    DsGrid_Find(g)->VisitValues(&CountValue, &visited);
    EXPECT_EQ(visited, 12);
    int32_t count = 0;
    DsStructure* const* slots = DsGrid_Table(&count);
    // The handle is the index into the table of slots, so the count has to be larger than the
    // highest handle in use.
    EXPECT_GT(count, g);
    EXPECT_EQ(slots[g], DsGrid_Find(g));
}

// Adds a temporary folder that serves as the save area for the CSV reader. The base SetUp runs
// first and the base TearDown last, so the grids and the registered built-ins are available
// throughout.
class DsGridCsv : public DsGrid {
protected:
    void SetUp() override {
        DsGrid::SetUp();
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/ds_grid_csv_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        // Without a file source of its own the reader takes the files from the save area set in
        // the next line.
        CSV_SetFileSource(nullptr);
        CSV_SetSaveAreaFolder(m_folder.c_str());
    }
    void TearDown() override {
        // rmdir removes only empty folders, so the recorded files have to go first.
        for (const std::string& f : m_files) std::remove((m_folder + "/" + f).c_str());
        rmdir(m_folder.c_str());
        CSV_SetSaveAreaFolder(nullptr);
        DsGrid::TearDown();
    }
    // Binary mode keeps the line ends exactly as given. The name is recorded only after the file
    // was written, for TearDown to delete it; a failed open ends this helper but not the test that
    // called it.
    void Write(const char* name, const std::string& text) {
        FILE* f = std::fopen((m_folder + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        m_files.push_back(name);
    }
    std::string m_folder;
    std::vector<std::string> m_files;
};

TEST_F(DsGridCsv, LoadFillsARealGridWithStrings) {
    // The comma inside the quotes belongs to the field, so the second line also has three fields
    // and the grid is 3 x 2.
    Write("t.csv", "a,b,c\n1,\"x,y\",3");
    const int grid = CSV_Load("t.csv");
    ASSERT_GE(grid, 0);
    EXPECT_EQ(CallReal("ds_grid_width", {Real(grid)}), 3);
    EXPECT_EQ(CallReal("ds_grid_height", {Real(grid)}), 2);
    EXPECT_EQ(TextAt(grid, 0, 0), "a");
    EXPECT_EQ(TextAt(grid, 1, 1), "x,y");
    EXPECT_EQ(TextAt(grid, 2, 1), "3");  // a string value, even for a number
    EXPECT_TRUE(TakeReports().empty());
}

TEST_F(DsGridCsv, AHugeClaimedSizeIsRefusedNotFatal) {
    // A 100 KB file whose first line has 100001 fields and which has 20001 lines.
    Write("big.csv", std::string(100000, ',') + std::string(20000, '\n'));
    // 100001 x 20001 is about 2e9 cells from a file of 120000 bytes, because the widest line sets
    // the width for every row. The reader has to pass on the refused creation as -1 and leave no
    // grid behind.
    EXPECT_EQ(CSV_Load("big.csv"), -1);
    std::vector<std::string> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(Contains(reports[0], "Grid size 100001 x 20001 is too large")) << reports[0];
    EXPECT_TRUE(TakeFatals().empty());
    EXPECT_EQ(DsGrid_CountLive(), 0);
}

}  // namespace ds_grid
