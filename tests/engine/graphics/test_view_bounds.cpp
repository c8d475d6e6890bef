// View bounds from a view rectangle, turned or not.
#include <gtest/gtest.h>

#include "engine/graphics/ViewBounds.h"

namespace view_bounds {

class ViewBoundsTest : public ::testing::Test {
protected:
    // The bounds are global, so they are put back to an empty rectangle for the tests that follow.
    void TearDown() override { Graphics_SetViewBoundsRect({0, 0, 0, 0}); }
};

// Unturned edges move out by 0.999 and are then truncated: left 10 gives 9.001, so 9, and right
// 110.999 gives 110. A turned rectangle takes its bounding box without widening: at 45 degrees the
// 100 square reaches from -20.71 to 120.71, which truncates to -20 and 120, where widening would
// give -21.
TEST_F(ViewBoundsTest, RectanglesWidenByNearlyOneAndTurnedOnesTakeTheirBox) {
    const struct {
        float x, y, w, h, angle;
        ViewBounds expected;
    } cases[] = {
        {0, 0, 640, 480, 0, {0, 0, 640, 480}},            // -0.999 truncates toward zero
        {10, 20, 100, 50, 0.0009f, {9, 19, 110, 70}},
        {-10.5f, -3, 20, 6, 0, {-11, -3, 10, 3}},
        {0, 0, 100, 50, 90, {24, -25, 75, 75}},  // the turned box about the centre; 24.99999 truncates to 24
        {0, 0, 100, 100, 45, {-20, -20, 120, 120}},
        {0, 0, 100, 50, -180, {0, 0, 100, 50}},
    };
    for (const auto& c : cases) {
        Graphics_SetViewBounds(c.x, c.y, c.w, c.h, c.angle);
        const ViewBounds& b = Graphics_GetViewBounds();
        EXPECT_EQ(b.left, c.expected.left) << c.x << "," << c.y << " angle " << c.angle;
        EXPECT_EQ(b.top, c.expected.top) << c.angle;
        EXPECT_EQ(b.right, c.expected.right) << c.angle;
        EXPECT_EQ(b.bottom, c.expected.bottom) << c.angle;
    }
}

// Converting a float beyond the int32 range is undefined in C++, so the edges have to be limited
// before the cast.
TEST_F(ViewBoundsTest, EndlessValuesStayInsideTheIntegers) {
    Graphics_SetViewBounds(0, 0, 1e30f, 1e30f, 0);
    EXPECT_EQ(Graphics_GetViewBounds().left, 0);
    EXPECT_EQ(Graphics_GetViewBounds().right, INT32_MAX);
    Graphics_SetViewBounds(-1e30f, 0, 10, 10, 0);
    EXPECT_EQ(Graphics_GetViewBounds().left, INT32_MIN);
}

}  // namespace view_bounds
