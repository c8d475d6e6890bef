// The path built-ins: readers and their no-path values, settings, the table
// built-ins and their reports, point edits, and the transforms about the
// middle of the points' bounding box.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/builtins/ResourceBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/path/PathTable.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace test_resource_paths {

// Drives the path built-ins by name, as a script would, and checks returned values, stored points
// and console reports. Each test starts from an emptied built-in table and an emptied path table,
// so path indices begin at 0 and several tests rely on those numbers. Calls with a result go
// through Real or Text and calls without one through Do, while reports gather in output until
// TakeOutput fetches them. PathWith builds the paths and ExpectPoints reads them back through the
// same built-ins.
class ResourcePathsTest : public consoletest::QuietErrorsTest {
protected:
    // The base set-up runs first, and the console is redirected before the tables are touched.
    // Registration comes last because it must fill a table that was just emptied: the registration
    // test compares entries from index 0 on.
    void SetUp() override {
        QuietErrorsTest::SetUp();
        MemoryManager::Init();
        m_previousOutput = Console_SetOutput(&output);
        Function_FreeTable();
        Path_FreeAll();
        Resource_RegisterPaths(ResourceRegistration{});
    }
    void TearDown() override {
        // Both tables are emptied while the capture console is still installed. The former console
        // must be back before the fixture is destroyed, since output is a member and the installed
        // pointer would otherwise dangle.
        Function_FreeTable();
        Path_FreeAll();
        Console_SetOutput(m_previousOutput);
        QuietErrorsTest::TearDown();
    }

    // Calls on numbers; each ends with the error state reset.
    static std::vector<builtincall::Arg> Args(const std::vector<double>& numbers) {
        // Builds one Arg from each double, which lets the tests write their calls as plain lists
        // of numbers.
        return {numbers.begin(), numbers.end()};
    }
    double Real(const char* name, const std::vector<double>& args) {
        // The result is stored before the error state is reset, so one failing call, such as
        // deleting a missing path, can't influence the next call in the same test.
        const double d = builtincall::Real(name, Args(args));
        Error_ResetState();
        return d;
    }
    std::string Text(const char* name, const std::vector<double>& args) {
        std::string s = builtincall::Text(name, Args(args));
        Error_ResetState();
        return s;
    }
    // A call that returns nothing: the result stays undefined.
    void Do(const char* name, const std::vector<double>& args) {
        // Suits the setters, point edits and transforms. path_add, path_duplicate and path_delete
        // return a number, so they go through Real instead.
        builtincall::ExpectUndefined(name, Args(args));
        Error_ResetState();
    }
    // The error reports shown since the last take.
    std::string TakeOutput() {
        // Copies and then clears, so every check sees only what was reported since the previous
        // take. A check for "" therefore covers all calls made since then, or since the start of
        // the test.
        std::string s = output.text;
        output.text.clear();
        return s;
    }
    // A new path with the given points (speed 100).
    int32_t PathWith(std::vector<std::pair<float, float>> points) {
        // path_add returns the new index as a number. The path stays closed, which is the default,
        // so a test that wants a plain start-to-end length has to open it first.
        const auto p = static_cast<double>(Real("path_add", {}));
        for (const auto& [x, y] : points) Do("path_add_point", {p, x, y, 100});
        return static_cast<int32_t>(p);
    }
    void ExpectPoints(int32_t path, std::vector<std::pair<float, float>> points) {
        // A wrong count leaves this helper at once, before points that don't exist are compared.
        // It doesn't stop the calling test, which runs on and is marked failed.
        ASSERT_EQ(Real("path_get_number", {double(path)}), double(points.size()));
        for (size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(Real("path_get_point_x", {double(path), double(i)}), points[i].first, 1e-4);
            EXPECT_NEAR(Real("path_get_point_y", {double(path), double(i)}), points[i].second, 1e-4);
        }
    }

    // Receives the console text during a test. It has to outlive its installation as the console
    // output, which TearDown ends.
    consoletest::CaptureConsole output;

private:
    // The console that was active before SetUp, kept so that TearDown can hand it back.
    tagIConsole* m_previousOutput = nullptr;
};

// Pins the values that other tests build on: index 0 in an empty table, a name formed from the
// index, closed, kind 0 and precision 4. With length 0 the time at the end position is 0 as well.
TEST_F(ResourcePathsTest, ANewPathHasTheDefaults) {
    EXPECT_EQ(Real("path_add", {}), 0);
    EXPECT_EQ(Real("path_exists", {0}), 1);
    EXPECT_EQ(Text("path_get_name", {0}), "__newpath0");
    EXPECT_EQ(Text("path_name", {0}), "__newpath0");
    EXPECT_EQ(Real("path_get_number", {0}), 0);
    EXPECT_EQ(Real("path_get_kind", {0}), 0);
    EXPECT_EQ(Real("path_get_closed", {0}), 1);
    EXPECT_EQ(Real("path_get_precision", {0}), 4);
    EXPECT_EQ(Real("path_get_length", {0}), 0);
    // A path without points: the origin at speed 100.
    EXPECT_EQ(Real("path_get_x", {0, 0.5}), 0);
    EXPECT_EQ(Real("path_get_y", {0, 0.5}), 0);
    EXPECT_EQ(Real("path_get_speed", {0, 0.5}), 100);
    EXPECT_EQ(Real("path_get_time", {0, 1}), 0);
}

// Most readers answer -1 for a missing path, but path_exists and path_get_closed answer 0. A 0
// from path_get_closed thus doesn't tell an open path from a missing one. Negative indices count
// as missing too, and none of the readers reports anything.
TEST_F(ResourcePathsTest, ReadersOfAMissingPath) {
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    const Case cases[] = {
        {"path_exists", {3}, 0},           {"path_get_number", {3}, -1},        {"path_get_kind", {3}, -1},
        {"path_get_closed", {3}, 0},       {"path_get_precision", {3}, -1},     {"path_get_length", {3}, -1},
        {"path_get_point_x", {3, 0}, -1},  {"path_get_point_y", {3, 0}, -1},    {"path_get_point_speed", {3, 0}, -1},
        {"path_get_x", {3, 0.5}, -1},      {"path_get_y", {3, 0.5}, -1},        {"path_get_speed", {3, 0.5}, -1},
        {"path_get_time", {3, 0.5}, -1},   {"path_exists", {-1}, 0},            {"path_get_number", {-1}, -1},
    };
    PathWith({{1, 1}});  // index 0 exists, 3 does not
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Real(c.name, c.args), c.expected);
    }
    EXPECT_EQ(Text("path_get_name", {3}), "<undefined>");
    EXPECT_EQ(Text("path_name", {-1}), "<undefined>");
    EXPECT_EQ(TakeOutput(), "");
}

TEST_F(ResourcePathsTest, PointReadersAndPositions) {
    const int32_t p = PathWith({});
    Do("path_add_point", {double(p), 0, 0, 100});
    Do("path_add_point", {double(p), 100, 0, 50});
    // Opened so that the only piece runs from (0, 0) to (100, 0). Closed, the way back would count
    // as well and the length would be 200 instead of 100.
    Do("path_set_closed", {double(p), 0});
    EXPECT_EQ(Real("path_get_point_x", {double(p), 1}), 100);
    EXPECT_EQ(Real("path_get_point_speed", {double(p), 1}), 50);
    // n = count and negative n give 0, not the missing-path -1.
    EXPECT_EQ(Real("path_get_point_x", {double(p), 2}), 0);
    EXPECT_EQ(Real("path_get_point_y", {double(p), -1}), 0);
    EXPECT_EQ(Real("path_get_point_speed", {double(p), 2}), 0);
    EXPECT_EQ(Real("path_get_length", {double(p)}), 100);
    // A quarter of 100 pixels is x = 25. Speed is interpolated between the points in the same way,
    // so halfway from 100 to 50 gives 75.
    EXPECT_EQ(Real("path_get_x", {double(p), 0.25}), 25);
    EXPECT_EQ(Real("path_get_speed", {double(p), 0.5}), 75);
    EXPECT_EQ(Real("path_get_x", {double(p), 2}), 100);  // positions are limited to 0..1
    EXPECT_EQ(Real("path_get_x", {double(p), -1}), 0);
    // Total time: 100 pixels at a mean factor of 75 % -> 133.33..., times the position, as a float.
    const float total = 100.0f / (75.0f / 100.0f);
    // Half of 133.33 is about 66.67. The expected value is worked out in float and widened only
    // afterwards, because EXPECT_EQ compares exactly and a quotient formed in double would differ
    // in its last digits.
    EXPECT_EQ(Real("path_get_time", {double(p), 0.5}), double(0.5f * total));
    EXPECT_EQ(Real("path_get_time", {double(p), 1}), double(total));
}

TEST_F(ResourcePathsTest, SettingsAreStoredWithinTheirRanges) {
    const int32_t p = PathWith({{0, 0}, {10, 0}, {10, 10}});
    struct Case {
        const char* setter;
        double value;
        const char* getter;
        double stored;
    };
    // The cases run in order on one path. Kind is set to 1 before each out-of-range value, so the
    // 0 that follows is a real change and not a leftover. Kind falls back to 0 for anything else
    // tried here, whereas precision is limited to the nearest end of 0..8: 12 becomes 8 and -3
    // becomes 0.
    const Case cases[] = {
        {"path_set_kind", 1, "path_get_kind", 1},           {"path_set_kind", 2, "path_get_kind", 0},
        {"path_set_kind", 1, "path_get_kind", 1},           {"path_set_kind", -1, "path_get_kind", 0},
        {"path_set_precision", 12, "path_get_precision", 8}, {"path_set_precision", -3, "path_get_precision", 0},
        {"path_set_precision", 5, "path_get_precision", 5},  {"path_set_closed", 0, "path_get_closed", 0},
        {"path_set_closed", 1, "path_get_closed", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setter) + " " + std::to_string(c.value));
        Do(c.setter, {double(p), c.value});
        EXPECT_EQ(Real(c.getter, {double(p)}), c.stored);
    }
    // Closing the path rebuilt the geometry: the closing piece counts.
    Do("path_set_kind", {double(p), 0});
    Do("path_set_closed", {double(p), 0});
    // Open, the two straight pieces give 10 + 10 = 20.
    EXPECT_EQ(Real("path_get_length", {double(p)}), 20);
    Do("path_set_closed", {double(p), 1});
    // The closing piece from (10, 10) back to (0, 0) adds the square root of 200, about 14.14, for
    // a total near 34.14.
    EXPECT_NEAR(Real("path_get_length", {double(p)}), 20 + std::sqrt(200.0), 1e-4);
    // A missing path is left alone, silently.
    Do("path_set_kind", {7, 1});
    EXPECT_EQ(TakeOutput(), "");
}

// The valid range of n differs by operation. Insert accepts 0 to count, where count appends;
// change and delete accept only 0 to count - 1. Indices outside the range leave the points as they
// are, and the count shifts after each insert or delete, so the numbers below depend on the order
// of the calls.
TEST_F(ResourcePathsTest, InsertChangeAndDeletePoints) {
    const int32_t p = PathWith({{1, 1}, {2, 2}});
    Do("path_insert_point", {double(p), 0, 0, 0, 100});  // at the front
    Do("path_insert_point", {double(p), 3, 3, 3, 100});  // n = count appends
    Do("path_insert_point", {double(p), 5, 9, 9, 100});  // n = count + 1: nothing
    Do("path_insert_point", {double(p), -1, 9, 9, 100});
    ExpectPoints(p, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    Do("path_change_point", {double(p), 1, 5, 6, 70});
    Do("path_change_point", {double(p), 4, 9, 9, 100});  // n = count: nothing
    ExpectPoints(p, {{0, 0}, {5, 6}, {2, 2}, {3, 3}});
    EXPECT_EQ(Real("path_get_point_speed", {double(p), 1}), 70);
    Do("path_delete_point", {double(p), 1});
    Do("path_delete_point", {double(p), 3});  // n = count: nothing
    ExpectPoints(p, {{0, 0}, {2, 2}, {3, 3}});
    Do("path_clear_points", {double(p)});
    ExpectPoints(p, {});
    EXPECT_EQ(Real("path_get_length", {double(p)}), 0);
}

// The shift acts on the already reversed points: (5, 6) moved by (10, -1) becomes (15, 5). A
// single point must survive reversal unchanged.
TEST_F(ResourcePathsTest, ReverseAndShift) {
    const int32_t p = PathWith({{1, 2}, {3, 4}, {5, 6}});
    Do("path_reverse", {double(p)});
    ExpectPoints(p, {{5, 6}, {3, 4}, {1, 2}});
    Do("path_shift", {double(p), 10, -1});
    ExpectPoints(p, {{15, 5}, {13, 3}, {11, 1}});
    const int32_t single = PathWith({{7, 8}});
    Do("path_reverse", {double(single)});
    ExpectPoints(single, {{7, 8}});
}

TEST_F(ResourcePathsTest, TransformsAboutTheMiddleOfTheBoundingBox) {
    // Points span x 10..30 and y 0..40: the centre is (20, 20).
    const std::vector<std::pair<float, float>> start = {{10, 0}, {30, 10}, {25, 40}};
    struct Case {
        const char* name;
        std::vector<double> extra;
        std::vector<std::pair<float, float>> expected;
    };
    // With the centre at (20, 20), mirror maps x to 40 - x and flip maps y to 40 - y. Rescaling
    // (10, 0) by 2 and 0.5 gives x = 20 - 10 * 2 = 0 and y = 20 - 20 * 0.5 = 10. Rotating the same
    // point, where dx = -10 and dy = -20, gives (0, 30).
    const Case cases[] = {
        {"path_mirror", {}, {{30, 0}, {10, 10}, {15, 40}}},
        {"path_flip", {}, {{10, 40}, {30, 30}, {25, 0}}},
        {"path_rescale", {2, 0.5}, {{0, 10}, {40, 15}, {30, 30}}},
        // 90 degrees: x = cx + dy, y = cy - dx.
        {"path_rotate", {90}, {{0, 30}, {10, 10}, {40, 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh path for each case keeps the transforms from adding up.
        const int32_t p = PathWith(start);
        std::vector<double> args = {double(p)};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        Do(c.name, args);
        ExpectPoints(p, c.expected);
    }
    // Without points the centre is (0, 0) and nothing breaks.
    const int32_t empty = PathWith({});
    Do("path_rotate", {double(empty), 45});
    Do("path_mirror", {double(empty)});
    ExpectPoints(empty, {});
}

TEST_F(ResourcePathsTest, RotationTakesItsAngleInFloatWithPiToFloatPrecision) {
    // Each value worked out apart from the engine: r = angle x 3.1415927 / 180
    // in float, its cosine and sine rounded to float, x = cx + (cos r dx +
    // sin r dy) and y = cy + (cos r dy - sin r dx) in float. A quarter turn of
    // (0, 0)-(200, 0) about (100, 0) leaves x a float step off 100, where the
    // angle formed in double with pi gives 100 and 100.
    struct Case {
        double angle;
        std::vector<std::pair<float, float>> start, expected;
    };
    // In the first case the point (0, 0) has dx = -100 and dy = 0. The float cosine of the quarter
    // turn is about -4.37e-8, so x is 100 + 4.37e-6, which rounds to the next float above 100. The
    // sine is 1, so y is 0 + 100.
    const Case cases[] = {
        {90, {{0, 0}, {200, 0}}, {{100.00000762939453f, 100}, {99.99999237060547f, -100}}},
        {-90, {{0, 0}, {200, 0}}, {{100.00000762939453f, -100}, {99.99999237060547f, 100}}},
        {180, {{0, 0}, {200, 0}}, {{200, -8.742277714191005e-06f}, {0, 8.742277714191005e-06f}}},
        {90, {{10, 0}, {30, 10}, {25, 40}}, {{0, 30}, {10, 10}, {40, 14.999999046325684f}}},
        {180, {{10, 0}, {30, 10}, {25, 40}}, {{30.000001907348633f, 40}, {10.000000953674316f, 30}, {14.999998092651367f, 0}}},
        {33, {{0, 0}, {200, 0}}, {{16.13294219970703f, 54.463905334472656f}, {183.8670654296875f, -54.463905334472656f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const int32_t p = PathWith(c.start);
        Do("path_rotate", {double(p), c.angle});
        for (size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE(i);
            // Compared exactly and not through ExpectPoints, whose tolerance of 1e-4 would hide
            // the difference of about 7.6e-6 that this test is there to detect.
            EXPECT_EQ(Real("path_get_point_x", {double(p), double(i)}), double(c.expected[i].first));
            EXPECT_EQ(Real("path_get_point_y", {double(p), double(i)}), double(c.expected[i].second));
        }
    }
}

// The open path measures 30 + 40 = 70. Rotation has to leave that near 70, and doubling both axes
// has to give about 140, which a length kept from before the transform would not. Equal factors
// make the direction after the rotation irrelevant.
TEST_F(ResourcePathsTest, RotationKeepsTheLengthAndRebuildsTheCurve) {
    const int32_t p = PathWith({{0, 0}, {30, 0}, {30, 40}});
    Do("path_set_closed", {double(p), 0});
    const double before = Real("path_get_length", {double(p)});
    Do("path_rotate", {double(p), 33});
    EXPECT_NEAR(Real("path_get_length", {double(p)}), before, 1e-3);
    Do("path_rescale", {double(p), 2, 2});
    EXPECT_NEAR(Real("path_get_length", {double(p)}), 2 * before, 1e-3);
}

TEST_F(ResourcePathsTest, AppendAddsTheOtherPointsAndReportsMissingPaths) {
    const int32_t a = PathWith({{0, 0}, {1, 1}});
    const int32_t b = PathWith({{5, 5}});
    Do("path_append", {double(a), double(b)});
    ExpectPoints(a, {{0, 0}, {1, 1}, {5, 5}});
    ExpectPoints(b, {{5, 5}});
    // The path holds three points at this moment and must end with six, so the number of points to
    // copy has to be the one from before the append.
    Do("path_append", {double(a), double(a)});  // a path appended to itself appears twice
    ExpectPoints(a, {{0, 0}, {1, 1}, {5, 5}, {0, 0}, {1, 1}, {5, 5}});
    EXPECT_EQ(TakeOutput(), "");

    // The two messages tell which side was missing: the path that receives points here, the path
    // that supplies them in the next call. Neither failure may alter the existing path, as the
    // last check confirms.
    Do("path_append", {9, double(b)});
    EXPECT_NE(TakeOutput().find("Appending to non-existing path."), std::string::npos);
    Do("path_append", {double(b), 9});
    EXPECT_NE(TakeOutput().find("Appending a non-existing path."), std::string::npos);
    ExpectPoints(b, {{5, 5}});
}

TEST_F(ResourcePathsTest, DeleteEmptiesTheSlotAndIndicesAreNotReused) {
    PathWith({});
    PathWith({});
    EXPECT_EQ(Real("path_delete", {0}), 1);
    EXPECT_EQ(TakeOutput(), "");
    EXPECT_EQ(Real("path_exists", {0}), 0);
    EXPECT_EQ(Text("path_get_name", {0}), "<undefined>");
    EXPECT_EQ(Real("path_exists", {1}), 1);
    // Slot 0 is empty by now, yet the new path gets index 2. An index held by a script after a
    // deletion therefore doesn't start to refer to a path added later.
    EXPECT_EQ(Real("path_add", {}), 2);
    EXPECT_EQ(Real("path_delete", {0}), 0);
    EXPECT_NE(TakeOutput().find("Trying to delete non-existing path."), std::string::npos);
}

TEST_F(ResourcePathsTest, DuplicateCopiesEverythingAndAMissingPathGivesZero) {
    const int32_t p = PathWith({{1, 2}, {3, 4}});
    // Kind, precision and closed are all moved away from their defaults of 0, 4 and 1, so a copy
    // that merely kept the defaults would fail the checks below.
    Do("path_set_kind", {double(p), 1});
    Do("path_set_precision", {double(p), 6});
    Do("path_set_closed", {double(p), 0});
    const double copy = Real("path_duplicate", {double(p)});
    EXPECT_EQ(copy, 1);
    // The name is not copied: it is formed from the new path's own index.
    EXPECT_EQ(Text("path_get_name", {copy}), "__newpath1");
    ExpectPoints(int32_t(copy), {{1, 2}, {3, 4}});
    EXPECT_EQ(Real("path_get_kind", {copy}), 1);
    EXPECT_EQ(Real("path_get_precision", {copy}), 6);
    EXPECT_EQ(Real("path_get_closed", {copy}), 0);
    EXPECT_EQ(Real("path_get_length", {copy}), Real("path_get_length", {double(p)}));
    EXPECT_EQ(TakeOutput(), "");

    // The 0 returned for failure is also the index of an existing path here, so only the report
    // shows that nothing was duplicated.
    EXPECT_EQ(Real("path_duplicate", {8}), 0);
    EXPECT_NE(TakeOutput().find("Trying to duplicate non-existing path."), std::string::npos);
    EXPECT_EQ(Path_Count(), 2);
}

TEST_F(ResourcePathsTest, AssignCopiesAndReportsFailures) {
    const int32_t src = PathWith({{1, 2}, {3, 4}});
    Do("path_set_kind", {double(src), 1});
    const int32_t dst = PathWith({{9, 9}});
    Do("path_assign", {double(dst), double(src)});
    ExpectPoints(dst, {{1, 2}, {3, 4}});
    EXPECT_EQ(Real("path_get_kind", {double(dst)}), 1);
    EXPECT_EQ(TakeOutput(), "");

    // An emptied slot inside the table gets a new path.
    EXPECT_EQ(Real("path_delete", {double(dst)}), 1);
    Do("path_assign", {double(dst), double(src)});
    EXPECT_EQ(Real("path_exists", {double(dst)}), 1);
    ExpectPoints(dst, {{1, 2}, {3, 4}});
    EXPECT_EQ(TakeOutput(), "");

    // Assigning a path to itself yields two reports, the specific one and the general one, and
    // leaves its points alone.
    Do("path_assign", {double(src), double(src)});
    const std::string self = TakeOutput();
    EXPECT_NE(self.find("ERROR: Can not assign a path to itself!"), std::string::npos);
    EXPECT_NE(self.find("Error assigning a path."), std::string::npos);
    ExpectPoints(src, {{1, 2}, {3, 4}});

    Do("path_assign", {double(dst), 7});   // missing source
    EXPECT_NE(TakeOutput().find("Error assigning a path."), std::string::npos);
    // Index 5 lies beyond the two slots, unlike the emptied slot above, so no path is created and
    // the count stays at 2.
    Do("path_assign", {5, double(src)});   // destination outside the table
    EXPECT_NE(TakeOutput().find("Error assigning a path."), std::string::npos);
    EXPECT_EQ(Path_Count(), 2);
}

// An entry's position in the list is its index in the built-in table, so adding, removing or
// moving a registration means changing the same place here.
TEST_F(ResourcePathsTest, RegistersEveryNameInOrderWithItsCount) {
    const std::pair<const char*, int> kNames[] = {
        {"path_name", 1}, {"path_exists", 1}, {"path_get_name", 1}, {"path_get_length", 1},
        {"path_get_time", 2}, {"path_get_kind", 1}, {"path_get_closed", 1}, {"path_get_precision", 1},
        {"path_get_number", 1}, {"path_get_point_x", 2}, {"path_get_point_y", 2}, {"path_get_point_speed", 2},
        {"path_get_x", 2}, {"path_get_y", 2}, {"path_get_speed", 2}, {"path_set_kind", 2},
        {"path_set_closed", 2}, {"path_set_precision", 2}, {"path_add", 0}, {"path_duplicate", 1},
        {"path_assign", 2}, {"path_append", 2}, {"path_delete", 1}, {"path_add_point", 4},
        {"path_insert_point", 5}, {"path_change_point", 5}, {"path_delete_point", 2}, {"path_clear_points", 1},
        {"path_reverse", 1}, {"path_mirror", 1}, {"path_flip", 1}, {"path_rotate", 2},
        {"path_rescale", 3}, {"path_shift", 3},
    };
    // Has to stop the test on a mismatch, because the loop uses the table's count to index kNames
    // and could run past its end.
    ASSERT_EQ(g_BuiltinTable.count, static_cast<int32_t>(std::size(kNames)));
    for (int i = 0; i < g_BuiltinTable.count; ++i) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        // Starts at a value that no expected count has, so an entry that leaves it unset fails the
        // comparison.
        int argc = -2;
        Function_GetEntry(i, &name, &routine, &argc);
        EXPECT_STREQ(name, kNames[i].first);
        EXPECT_EQ(argc, kNames[i].second) << name;
        EXPECT_NE(routine, nullptr);
    }
    // The two name getters share one routine.
    BuiltinRoutine a = nullptr, b = nullptr;
    // Entries 0 and 2 are path_name and path_get_name in the list above, and these two indices
    // must follow if the order changes. Outputs that aren't wanted are passed as null.
    Function_GetEntry(0, nullptr, &a, nullptr);
    Function_GetEntry(2, nullptr, &b, nullptr);
    EXPECT_EQ(a, b);
}

}  // namespace test_resource_paths
