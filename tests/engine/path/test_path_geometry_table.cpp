// The path table's geometry: every path carries the polyline instances
// follow, rebuilt when a path is copied into another.
#include <gtest/gtest.h>

#include "engine/object/PathGeometry.h"
#include "engine/path/PathTable.h"

namespace path_geometry_table {

class PathGeometryTableTest : public ::testing::Test {
protected:
    void SetUp() override { Path_FreeAll(); }
    void TearDown() override { Path_FreeAll(); }

    // An open straight path from (0, 0) over (30, 40) to (30, 0): 90 pixels.
    static int32_t MakeBentPath() {
        const int32_t index = Path_New();
        PathResource* p = Path_Get(index);
        p->SetClosed(false);
        p->AddPoint(0.0f, 0.0f, 100.0f);
        p->AddPoint(30.0f, 40.0f, 100.0f);
        p->AddPoint(30.0f, 0.0f, 100.0f);
        return index;
    }
};

TEST_F(PathGeometryTableTest, ANewPathHasNoLength) {
    const PathResource* p = Path_Get(Path_New());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Length(), 0.0f);
}

TEST_F(PathGeometryTableTest, DuplicatesAndAssignedPathsFollowTheirSource) {
    const int32_t source = MakeBentPath();
    EXPECT_FLOAT_EQ(Path_Get(source)->Length(), 90.0f);

    const int32_t copy = Path_Duplicate(source);
    ASSERT_GE(copy, 0);
    EXPECT_FLOAT_EQ(Path_Get(copy)->Length(), 90.0f);
    const PathSample quarter = Path_Get(copy)->Position(0.25f);  // 22.5 pixels along the first leg
    EXPECT_FLOAT_EQ(quarter.x, 13.5f);
    EXPECT_FLOAT_EQ(quarter.y, 18.0f);

    const int32_t empty = Path_New();
    ASSERT_TRUE(Path_Assign(empty, source));
    EXPECT_FLOAT_EQ(Path_Get(empty)->Length(), 90.0f);
    // Closing the source and copying it again adds the way back: 90 + 30.
    Path_Get(source)->SetClosed(true);
    ASSERT_TRUE(Path_Assign(empty, source));
    EXPECT_FLOAT_EQ(Path_Get(empty)->Length(), 120.0f);
}

}  // namespace path_geometry_table
