// The graphics layer on the GL device: start-up through the device factory,
// texture slots drawn with the batcher's default shaders, the blend presets
// and alpha test as the drawing built-ins set them, and the render-target
// stack, all read back from the screen texture or the surface.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/graphics/Batch.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Matrix.h"
#include "engine/graphics/Present.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/QuadWriters.h"
#include "engine/graphics/TargetContent.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "host/gl/GLGPUDevice.h"
#include "tests/host/gl/GLGraphicsTestSupport.h"

namespace test_gl_engine {

using gltest::Rgba;
using gltest::SetPixelProjection;

constexpr int32_t kW = 64;
constexpr int32_t kH = 48;

class GLEngineTest : public gltest::GLGraphicsTest {
protected:
    GLEngineTest() : GLGraphicsTest("gl engine test", kW, kH) {}

    void SetUp() override {
        GLGraphicsTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_NE(nullptr, Graphics_Device());
        // Pixels to clip space: world and view identity, the projection maps
        // (0, 0) to the top-left corner of the target.
        SetPixelProjection(kW, kH);
    }

    static void Quad(GPUTexture* texture, float x0, float y0, float x1, float y1, uint32_t colour, float u1 = 1.0f,
                     float v1 = 1.0f) {
        gltest::WriteQuad(texture, x0, y0, x1, y1, colour, u1, v1);
    }

    static std::vector<uint32_t> Read(GPUTexture* texture, int32_t w, int32_t h) {
        return gltest::ReadTexture(texture, w, h);
    }
};

TEST_F(GLEngineTest, StartUpMakesTheGLDeviceWithItsSwapChainAndBuiltIns) {
    const DisplayDevice& d = Graphics_Display();
    EXPECT_TRUE(d.deviceReady);
    const char* renderer = GLGPUDevice_Renderer(d.device);
    if (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe")) {
        EXPECT_EQ(static_cast<uint32_t>(kDriver_Warp), d.driverType) << renderer;
    }
    EXPECT_EQ(d.device->FeatureLevel(), d.featureLevel);
    EXPECT_EQ(kW, d.swapWidth);
    EXPECT_EQ(kH, d.swapHeight);
    ASSERT_NE(nullptr, Texture_ScreenTexture());
    ASSERT_NE(nullptr, Texture_WhiteTexture());
    EXPECT_GE(Graphics_WhitePixelSlot(), 0);
}

// A 100 x 30 image gets a 128 x 32 texture; drawn at its own size with
// point sampling through the default textured shaders it lands pixel for
// pixel in the screen texture.
TEST_F(GLEngineTest, Image100x30DrawsPixelForPixel) {
    std::vector<uint32_t> image(100 * 30);
    for (uint32_t y = 0; y < 30; ++y)
        for (uint32_t x = 0; x < 100; ++x)
            image[y * 100 + x] = Rgba(static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 8), 77, 255);
    int32_t slot = Texture_CreateFromPixels(100, 30, image.data(), image.size() * 4);
    ASSERT_GE(slot, 0);
    GPUTexture* texture = Texture_GetHandle(slot);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(128, texture->width);
    EXPECT_EQ(32, texture->height);
    EXPECT_FLOAT_EQ(1.0f / 128.0f, Texture_GetSlot(slot)->texelWidth);
    EXPECT_FLOAT_EQ(100.0f / 128.0f, Texture_GetUVWidth(slot));

    Texture_SetInterpolation(false);
    ASSERT_TRUE(Graphics_StartFrame());
    SetPixelProjection(kW, kH);
    Quad(texture, 0, 0, 100, 30, 0xFFFFFFFFu, Texture_GetUVWidth(slot), Texture_GetUVHeight(slot));
    Batch_Flush();
    std::vector<uint32_t> px = Read(Texture_ScreenTexture(), kW, kH);
    ASSERT_FALSE(px.empty());
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < kW; ++x) ASSERT_EQ(image[y * 100 + x], px[y * kW + x]) << x << "," << y;
    Graphics_EndFrame(true);
    Texture_Free(slot);
}

// draw_set_blend_mode's presets with the default shaders: add doubles a
// half-bright colour, subtract takes the source away.
TEST_F(GLEngineTest, BlendPresetsWithTheDefaultShaders) {
    struct Case {
        int32_t mode;
        uint32_t want;  // red channel after drawing red (128, 0, 0, 255) over (100, 0, 0, 255)
    };
    const Case cases[] = {{0, 128}, {1, 228}, {2, 178}, {3, 50}};
    // max: 128 + 100 x (1 - 128/255) = 178; subtract: 100 x (1 - 128/255) = 50.
    GPUTexture* white = Texture_GetHandle(Graphics_WhitePixelSlot());
    ASSERT_NE(nullptr, white);
    for (const Case& c : cases) {
        ASSERT_TRUE(Graphics_StartFrame());
        SetPixelProjection(kW, kH);
        Draw_SetBlendMode(0);
        Quad(white, 0, 0, 8, 8, Rgba(100, 0, 0, 255));
        Draw_SetBlendMode(c.mode);
        Quad(white, 0, 0, 8, 8, Rgba(128, 0, 0, 255));
        Batch_Flush();
        std::vector<uint32_t> px = Read(Texture_ScreenTexture(), 8, 8);
        ASSERT_FALSE(px.empty());
        EXPECT_NEAR(static_cast<int>(c.want), static_cast<int>(px[4 * 8 + 4] & 0xFF), 1) << "mode " << c.mode;
        Draw_SetBlendMode(0);
        Graphics_EndFrame(false);
    }
}

// Into a surface, which keeps the alpha drawn (the window's picture has none).
TEST_F(GLEngineTest, AlphaTestDiscardsWithTheDefaultShaders) {
    GPUTexture* white = Texture_GetHandle(Graphics_WhitePixelSlot());
    ASSERT_NE(nullptr, white);
    const int32_t surfaceSlot = Texture_CreateRenderTarget(16, 8, true, false, 0);
    ASSERT_GE(surfaceSlot, 0);
    GPUTexture* surface = Texture_GetHandle(surfaceSlot);
    ASSERT_TRUE(Graphics_StartFrame());
    ASSERT_TRUE(RenderTarget_Push());
    ASSERT_TRUE(RenderTarget_Set(0, surface));
    SetPixelProjection(16, 8);
    D3D_SetViewportRect(0, 0, 16, 8);
    GPUState_SetRenderState(12, 0);  // blending off: what is drawn replaces
    Quad(white, 0, 0, 16, 8, Rgba(0, 0, 0, 255));
    Draw_SetAlphaTest(true);
    Draw_SetAlphaTestRef(128);
    Quad(white, 0, 0, 8, 8, Rgba(255, 0, 0, 100));   // at or below the reference: discarded
    Quad(white, 8, 0, 16, 8, Rgba(0, 255, 0, 200));  // above: drawn
    Batch_Flush();
    std::vector<uint32_t> px = Read(surface, 16, 8);
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(Rgba(0, 0, 0, 255), px[4 * 16 + 4]);
    EXPECT_EQ(Rgba(0, 255, 0, 200), px[4 * 16 + 12]);
    Draw_SetAlphaTest(false);
    GPUState_SetRenderState(12, 1);
    ASSERT_TRUE(RenderTarget_Pop());
    D3D_SetViewportRect(0, 0, kW, kH);
    Graphics_EndFrame(false);
    Texture_Free(surfaceSlot);
}

// A surface pushed on the target stack takes the drawing; popped, the
// screen texture has it again, and the surface reads back top-left first.
TEST_F(GLEngineTest, TargetStackDrawsIntoTheSurface) {
    int32_t surfaceSlot = Texture_CreateRenderTarget(16, 16, true, false, 0);
    ASSERT_GE(surfaceSlot, 0);
    GPUTexture* surface = Texture_GetHandle(surfaceSlot);
    ASSERT_NE(nullptr, surface);
    GPUTexture* white = Texture_GetHandle(Graphics_WhitePixelSlot());
    ASSERT_TRUE(Graphics_StartFrame());
    GPUState_SetRenderState(12, 0);
    SetPixelProjection(kW, kH);
    Quad(white, 0, 0, kW, kH, Rgba(0, 0, 255, 255));
    ASSERT_TRUE(RenderTarget_Push());
    ASSERT_TRUE(RenderTarget_Set(0, surface));
    SetPixelProjection(16, 16);
    D3D_SetViewportRect(0, 0, 16, 16);
    Quad(white, 0, 0, 16, 16, Rgba(0, 0, 0, 255));
    Quad(white, 0, 0, 3, 2, Rgba(255, 255, 255, 255));
    ASSERT_TRUE(RenderTarget_Pop());
    D3D_SetViewportRect(0, 0, kW, kH);
    SetPixelProjection(kW, kH);
    Quad(white, 40, 40, 44, 44, Rgba(255, 0, 0, 255));
    Batch_Flush();

    std::vector<uint32_t> s = Read(surface, 16, 16);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(Rgba(255, 255, 255, 255), s[0]);
    EXPECT_EQ(Rgba(255, 255, 255, 255), s[1 * 16 + 2]);
    EXPECT_EQ(Rgba(0, 0, 0, 255), s[2 * 16 + 0]);
    EXPECT_EQ(Rgba(0, 0, 0, 255), s[15 * 16 + 15]);
    std::vector<uint32_t> screen = Read(Texture_ScreenTexture(), kW, kH);
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(Rgba(0, 0, 255, 255), screen[0]);
    EXPECT_EQ(Rgba(255, 0, 0, 255), screen[41 * kW + 41]);
    GPUState_SetRenderState(12, 1);
    Graphics_EndFrame(false);
    Texture_Free(surfaceSlot);
}

// A surface cleared transparent and drawn into at a few places is drawn over
// its touched tiles alone: placed at whole pixels or between them, at one or
// two pixels a texel, over a background, it gives the target every byte the
// whole image gives, with fewer pixels drawn.
TEST_F(GLEngineTest, ASurfaceDrawnOverItsTouchedTilesGivesThePixelsOfTheWholeImage) {
    const int32_t layerSlot = Texture_CreateRenderTarget(48, 40, true, false, 0);
    const int32_t targetSlot = Texture_CreateRenderTarget(112, 96, true, false, 0);
    ASSERT_GE(layerSlot, 0);
    ASSERT_GE(targetSlot, 0);
    GPUTexture* layer = Texture_GetHandle(layerSlot);
    GPUTexture* target = Texture_GetHandle(targetSlot);
    GPUTexture* white = Texture_GetHandle(Graphics_WhitePixelSlot());
    std::vector<uint32_t> image(16 * 16);
    for (uint32_t i = 0; i < image.size(); ++i) image[i] = Rgba(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 255);
    const int32_t backdrop = Texture_CreateFromPixels(16, 16, image.data(), image.size() * 4);
    ASSERT_GE(backdrop, 0);
    Texture_SetInterpolation(false);
    ASSERT_TRUE(Graphics_StartFrame());
    auto into = [&](GPUTexture* t, int32_t w, int32_t h) {
        RenderTarget_Set(0, t);
        SetPixelProjection(w, h);
        Graphics_SetViewport(0, 0, w, h);
    };
    // The layer: translucent motes of a few pixels, far apart.
    auto paintLayer = [&] {
        into(layer, 48, 40);
        Draw_ClearAlpha(0xFFFFFF, 0.0f);
        Quad(white, 3, 4, 6, 6, Rgba(255, 230, 120, 190));
        Quad(white, 30, 21, 32, 24, Rgba(40, 200, 255, 160));
        Quad(white, 44, 35, 47, 39, Rgba(255, 255, 255, 255));
    };
    struct Case {
        float x, y, scale;
    };
    for (const Case& c : {Case{5, 7, 1}, Case{3.25f, 9.75f, 1}, Case{10, 4, 2}, Case{1.3f, 2.2f, 2}}) {
        SCOPED_TRACE(c.x * 100 + c.y);
        std::vector<uint32_t> pictures[2];
        int64_t fragments[2] = {};
        for (int whole = 0; whole < 2; ++whole) {
            paintLayer();
            if (whole) TargetContent_Unknown(layer);
            into(target, 112, 96);
            GPUState_SetRenderState(12, 0);
            Quad(Texture_GetHandle(backdrop), 0, 0, 112, 96, 0xFFFFFFFFu);
            Batch_Flush();
            GPUState_SetRenderState(12, 1);
            GLDeviceCounts before, after;
            ASSERT_TRUE(GLGPUDevice_ReadCounts(Graphics_Device(), &before));
            ASSERT_TRUE(GLGPUDevice_CountFragments(Graphics_Device(), true));
            Graphics_DrawTexture(layerSlot, 0, 0, c.x, c.y, c.scale, c.scale, 0, 0xFFFFFF, 1);
            Batch_Flush();
            ASSERT_TRUE(GLGPUDevice_CountFragments(Graphics_Device(), false));
            ASSERT_TRUE(GLGPUDevice_ReadCounts(Graphics_Device(), &after));
            fragments[whole] = after.fragments - before.fragments;
            pictures[whole] = Read(target, 112, 96);
            ASSERT_FALSE(pictures[whole].empty());
        }
        EXPECT_EQ(fragments[1], int64_t(48 * 40 * c.scale * c.scale));
        EXPECT_LT(fragments[0], fragments[1] / 2);
        for (size_t i = 0; i < pictures[0].size(); ++i)
            ASSERT_EQ(pictures[1][i], pictures[0][i]) << i % 112 << "," << i / 112;
    }
    RenderTarget_Set(0, Texture_ScreenTexture());
    Graphics_SetViewport(0, 0, kW, kH);
    Graphics_EndFrame(false);
    Texture_Free(backdrop);
    Texture_Free(targetSlot);
    Texture_Free(layerSlot);
}

}  // namespace test_gl_engine

namespace test_gl_engine {

// Device re-creation releases the GL device and makes a new one on the same
// window; a texture comes back from its kept pixels on its next use.
TEST_F(GLEngineTest, RecreatedDeviceDrawsTexturesFromTheirKeptPixels) {
    std::vector<uint32_t> image(4 * 4);
    for (uint32_t i = 0; i < image.size(); ++i) image[i] = Rgba(static_cast<uint8_t>(i * 15), 100, 200, 255);
    int32_t slot = Texture_CreateFromPixels(4, 4, image.data(), image.size() * 4);
    ASSERT_GE(slot, 0);
    Texture_SetInterpolation(false);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        if (pass == 1) {
            ASSERT_TRUE(D3D_RecreateDevice());
            ASSERT_NE(nullptr, Graphics_Device());
            EXPECT_STRNE("", GLGPUDevice_Renderer(Graphics_Device()));
            Texture_SetInterpolation(false);
        }
        ASSERT_TRUE(Graphics_StartFrame());
        SetPixelProjection(kW, kH);
        Quad(Texture_GetHandle(slot), 0, 0, 4, 4, 0xFFFFFFFFu);
        Batch_Flush();
        std::vector<uint32_t> px = Read(Texture_ScreenTexture(), 4, 4);
        ASSERT_EQ(16u, px.size());
        for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(image[i], px[i]) << i;
        Graphics_EndFrame(true);
    }
    Texture_Free(slot);
}

}  // namespace test_gl_engine
