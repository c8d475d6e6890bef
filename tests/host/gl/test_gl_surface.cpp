// Surfaces on the GL device: drawing between surface_set_target and
// surface_reset_target lands in the surface with its own viewport and view,
// the screen gets the drawing after the reset, and a grab reads the surface
// back top-left first with the part outside it transparent black.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/graphics/Batch.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Present.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/MemoryManager.h"
#include "tests/host/gl/GLGraphicsTestSupport.h"

namespace test_gl_surface {

using gltest::Rgba;

constexpr int32_t kW = 64;
constexpr int32_t kH = 48;

// The legacy view set-up as the frame draw does it, reduced to a pixel projection of the view size.
float g_view[5] = {0, 0, kW, kH, 0};
void GetView(float out[5]) { std::memcpy(out, g_view, sizeof g_view); }
void SetView(float x, float y, float w, float h, float angle) {
    const float v[5] = {x, y, w, h, angle};
    std::memcpy(g_view, v, sizeof v);
    gltest::SetPixelProjection(static_cast<int32_t>(w), static_cast<int32_t>(h));
}

class GLSurfaceTest : public gltest::GLGraphicsTest {
protected:
    GLSurfaceTest() : GLGraphicsTest("gl surface test", kW, kH) {}

    void SetUp() override {
        GLGraphicsTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        SurfaceServices services;
        services.getView = GetView;
        services.setView = SetView;
        Surface_SetServices(&services);
        SetView(0, 0, kW, kH, 0);
    }
    void TearDown() override {
        if (Started()) Surface_SetServices(nullptr);
        GLGraphicsTest::TearDown();
    }

    static void Quad(float x0, float y0, float x1, float y1, uint32_t colour) {
        gltest::WriteQuad(Texture_GetHandle(Graphics_WhitePixelSlot()), x0, y0, x1, y1, colour);
    }
    static uint32_t At(TBitmap* b, int32_t x, int32_t y) {
        uint8_t* row = nullptr;
        int32_t stride = 0;
        b->Lock(y, &row, &stride);
        uint32_t v = 0;
        if (row) std::memcpy(&v, row + x * 4, 4);
        return v;
    }
};

TEST_F(GLSurfaceTest, DrawingIntoASurfaceAndGrabbingItBack) {
    const uint32_t blue = Rgba(0, 0, 255, 255), black = Rgba(0, 0, 0, 255), white = Rgba(255, 255, 255, 255);
    const uint32_t red = Rgba(255, 0, 0, 255), green = Rgba(0, 255, 0, 255);
    const int32_t id = Surface_Create(16, 16, -1);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(Graphics_StartFrame());
    GPUState_SetRenderState(12, 0);  // blending off: what is drawn replaces
    Quad(0, 0, kW, kH, blue);

    ASSERT_TRUE(Surface_SetTarget(0, id));
    Quad(0, 0, 16, 16, black);
    Quad(0, 0, 3, 2, white);
    Quad(12, 12, 16, 16, red);
    ASSERT_TRUE(Surface_ResetTarget());
    Quad(40, 40, 44, 44, green);  // in window pixels again
    Batch_Flush();

    TBitmap* corner = Surface_GrabBitmap(id, -2, -2, 8, 8);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(At(corner, 0, 0), 0u);
    EXPECT_EQ(At(corner, 7, 1), 0u);
    EXPECT_EQ(At(corner, 1, 7), 0u);
    EXPECT_EQ(At(corner, 2, 2), white);
    EXPECT_EQ(At(corner, 4, 3), white);
    EXPECT_EQ(At(corner, 5, 2), black);
    EXPECT_EQ(At(corner, 2, 4), black);
    delete corner;

    TBitmap* inside = Surface_GrabBitmap(id, 12, 11, 4, 5);
    ASSERT_NE(inside, nullptr);
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(At(inside, x, 0), black) << x;
        for (int32_t y = 1; y < 5; ++y) EXPECT_EQ(At(inside, x, y), red) << x << "," << y;
    }
    delete inside;

    uint8_t* screen = Texture_ReadPixels(Texture_ScreenTexture(), 0, 0, kW, kH);
    ASSERT_NE(screen, nullptr);
    uint32_t px = 0;
    std::memcpy(&px, screen, 4);
    EXPECT_EQ(px, blue);
    std::memcpy(&px, screen + (41 * kW + 41) * 4, 4);
    EXPECT_EQ(px, green);
    MM_FREE(screen);
    GPUState_SetRenderState(12, 1);
    Graphics_EndFrame(false);
    Surface_Free(id, true);
}

}  // namespace test_gl_surface
