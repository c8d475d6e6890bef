// Shapes on the GL device, read back from the screen texture: which pixels a
// filled rectangle, a rectangle outline and circles light.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/graphics/DrawState.h"
#include "engine/graphics/Primitives.h"
#include "tests/host/gl/GLGraphicsTestSupport.h"

namespace test_gl_primitives {

constexpr int32_t kW = 64;
constexpr int32_t kH = 48;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

class GLPrimitivesTest : public gltest::GLGraphicsTest {
protected:
    GLPrimitivesTest() : GLGraphicsTest("gl primitives test", kW, kH) {}

    void SetUp() override {
        GLGraphicsTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        Draw_SetCirclePrecision(24);
    }

    void TearDown() override {
        if (Started()) Draw_SetCirclePrecision(24);
        GLGraphicsTest::TearDown();
    }

    // Starts a frame in window pixels over a black screen, white drawing colour.
    void Begin() {
        GLGraphicsTest::Begin();
        if (HasFatalFailure()) return;
        Draw_SetColour(0xFFFFFF);
    }
};

// Filled (0, 0, 10, 10): the larger corner is offset, so the pixels 0..10
// both ways are covered and 11 is not.
TEST_F(GLPrimitivesTest, AFilledRectangleCoversItsCornersPixels) {
    Begin();
    Draw_Rectangle(0, 0, 10, 10, false);
    const std::vector<uint32_t> px = Finish();
    for (int32_t y = 0; y <= 12; ++y)
        for (int32_t x = 0; x <= 12; ++x) {
            const bool inside = x <= 10 && y <= 10;
            ASSERT_EQ(Lit(px, x, y), inside) << x << "," << y << Picture(px, 14, 14);
            if (inside) {
                ASSERT_EQ(px[size_t(y) * kW + size_t(x)], kWhite) << x << "," << y;
            }
        }
}

// The outline runs 1..11 in coordinates, which lights the edge pixels 0..10,
// corners included (the strip leaves its last pixel to the corner points).
TEST_F(GLPrimitivesTest, ARectangleOutlineLightsTheEdgePixelsAndCorners) {
    Begin();
    Draw_Rectangle(10, 10, 0, 0, true);
    const std::vector<uint32_t> px = Finish();
    for (int32_t y = 0; y <= 12; ++y)
        for (int32_t x = 0; x <= 12; ++x) {
            const bool edge = x <= 10 && y <= 10 && (x == 0 || x == 10 || y == 0 || y == 10);
            ASSERT_EQ(Lit(px, x, y), edge) << x << "," << y << Picture(px, 14, 14);
        }
}

// Circles around (32, 24) (the centre lands on (33, 25)) of radius 10.
TEST_F(GLPrimitivesTest, CirclesFilledAndOutlined) {
    const float cx = 33.0f, cy = 25.0f, r = 10.0f;
    Begin();
    Draw_Circle(32, 24, r, false);
    std::vector<uint32_t> px = Finish();
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            if (d < r - 1.0f) {
                ASSERT_TRUE(Lit(px, x, y)) << x << "," << y << Picture(px, kH, kW);
            }
            if (d > r + 1.0f) {
                ASSERT_FALSE(Lit(px, x, y)) << x << "," << y << Picture(px, kH, kW);
            }
        }

    Begin();
    Draw_Circle(32, 24, r, true);
    px = Finish();
    bool direction[16] = {};
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            if (!Lit(px, x, y)) continue;
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            ASSERT_NEAR(std::hypot(dx, dy), r, 1.5f) << x << "," << y << Picture(px, kH, kW);
            const float turn = std::atan2(dy, dx) / (2.0f * 3.14159265f) * 16.0f;
            direction[(int32_t(std::lround(turn)) + 16) % 16] = true;
        }
    for (int32_t i = 0; i < 16; ++i) EXPECT_TRUE(direction[i]) << "no edge toward sixteenth " << i << Picture(px, kH, kW);
}

}  // namespace test_gl_primitives
