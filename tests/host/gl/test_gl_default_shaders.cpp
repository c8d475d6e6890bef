// The batcher's default shaders compiled and drawn by the GL device: a
// textured quad on its pixels with its top-left corner where it was put, the
// alpha test discarding, the fog blend, directional lighting, and the
// untextured and 3D vertex formats.
#include <cstring>
#include <memory>

#include "engine/graphics/Batch.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Matrix.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/host/gl/GLTestSupport.h"
#include "tests/host/gl/PixelProjection.h"

namespace gl_default_shaders {

// Draws small batches through the batcher's default shaders into a 32 x 32 target and checks
// single pixels of what comes back. The fixture puts the test device in place of the display's and
// starts the graphics modules on it, and afterwards restores the global state it replaced. Each
// test sets its render state, queues vertices and calls Pixels(), which flushes the batch before
// reading. Pixel (x, y) is element y * kSize + x, a word with red in its low byte and alpha in its
// high one.
constexpr int32_t kSize = 32;

class DefaultShaderTest : public gltest::GLDeviceTest {
protected:
    void SetUp() override {
        gltest::GLDeviceTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it is
        // checked again here. started_ then stays false and TearDown restores nothing.
        if (IsSkipped() || HasFatalFailure()) return;
        // Copied before the defaults overwrite the global, so TearDown can put back what earlier
        // code had set.
        savedState_ = std::make_unique<GPUState>(gpuState);
        GPUState_SetDefaults();
        savedDevice_ = Graphics_Display().device;
        Graphics_Display().device = dev;
        for (int32_t i = 0; i < 3; ++i) GR_3D_GetMatrix(i, savedMatrices_[i]);
        ASSERT_TRUE(graphicstest::StartGraphicsModules());
        target_ = Texture_GetHandle(Texture_CreateRenderTarget(kSize, kSize, true, false, 0));
        ASSERT_NE(target_, nullptr);
        ASSERT_TRUE(RenderTarget_Set(0, target_));
        GPUViewport vp;
        vp.width = kSize;
        vp.height = kSize;
        dev->RSSetViewport(vp);
        const float none[4] = {0, 0, 0, 0};
        dev->ClearRenderTargetView(Texture_GetTargetView(target_), none);
        // Pixels to clip space with row vectors: x' = 2x/w - 1, y' = 1 - 2y/h.
        gltest::SetPixelProjection(kSize, kSize);
        GPUState_SetRenderState(kRSZTestEnable, 0);
        started_ = true;
    }

    // The order matters: the target is unbound and the modules stop while the display still points
    // at the test device, and the base class takes its turn last.
    void TearDown() override {
        if (started_) {
            RenderTarget_Set(0, nullptr);
            graphicstest::StopGraphicsModules();
            GR_3D_SetMatrices(&savedMatrices_[kMatrix_World], &savedMatrices_[kMatrix_View],
                              &savedMatrices_[kMatrix_Projection]);
            Lights_Reset();
            Graphics_Display().device = savedDevice_;
            gpuState = *savedState_;
        }
        gltest::GLDeviceTest::TearDown();
    }

    // Corners run clockwise from the top left, and the uv rectangle spans the whole texture. A
    // failed assertion here returns from Quad alone; the calling test carries on, marked as
    // failed.
    static void Quad(GPUTexture* t, float x0, float y0, float x1, float y1, uint32_t colour) {
        const float corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
        const float uv[4] = {0, 0, 1, 1};
        const uint32_t colours[4] = {colour, colour, colour, colour};
        ASSERT_TRUE(Graphics_WriteQuad4(t, corners, uv, colours));
    }

    // The target's pixels after the pending batch is drawn.
    std::vector<uint32_t> Pixels() {
        // Queued quads reach the target only once the batch is drawn, so reading first could miss
        // them.
        Batch_Flush();
        std::vector<uint32_t> out(kSize * kSize);
        uint8_t* px = Texture_ReadPixels(target_, 0, 0, kSize, kSize);
        EXPECT_NE(px, nullptr);
        if (px) {
            // The pixels come in a block the caller must free with MM_FREE; they are copied out so
            // that tests hold a plain vector.
            std::memcpy(out.data(), px, out.size() * 4);
            MM_FREE(px);
        }
        return out;
    }

    GPUTexture* target_ = nullptr;

private:
    std::unique_ptr<GPUState> savedState_;
    IGPUDevice* savedDevice_ = nullptr;
    Matrix savedMatrices_[3];
    bool started_ = false;
};

TEST_F(DefaultShaderTest, ATexturedQuadCoversItsPixelsFromItsTopLeftCorner) {
    const uint32_t red[4] = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
    GPUTexture* t = Texture_GetHandle(Texture_CreateFromPixels(2, 2, red, sizeof red));
    Quad(t, 4, 4, 12, 12, 0xFFFFFFFFu);
    Quad(t, 20, 2, 22, 4, 0xFF00FF00u);  // the vertex colour modulates the texel
    const std::vector<uint32_t> px = Pixels();
    // The quad covers 4 to 11 both ways: its first and last pixels are red, while (4, 3), (3, 4)
    // and (12, 12) just outside stay clear.
    EXPECT_EQ(px[4 * kSize + 4], 0xFF0000FFu);
    EXPECT_EQ(px[11 * kSize + 11], 0xFF0000FFu);
    EXPECT_EQ(px[3 * kSize + 4], 0u);
    EXPECT_EQ(px[4 * kSize + 3], 0u);
    EXPECT_EQ(px[12 * kSize + 12], 0u);
    // Red texel times green vertex colour, channel by channel: 255 * 0, 0 * 255 and 0 * 0 leave
    // black, and alpha stays 255.
    EXPECT_EQ(px[2 * kSize + 20], 0xFF000000u);
}

TEST_F(DefaultShaderTest, TheAlphaTestDiscardsPixelsAtOrBelowTheReference) {
    GPUState_SetRenderState(kRSAlphaBlendEnable, 0);  // the drawn pixel keeps its alpha
    Draw_SetAlphaTest(true);
    Draw_SetAlphaTestRef(128);
    Quad(nullptr, 0, 0, 8, 8, 0x64FFFFFFu);   // alpha 100: discarded
    Quad(nullptr, 8, 0, 16, 8, 0x80FFFFFFu);  // alpha 128: discarded (reference >= alpha)
    Quad(nullptr, 16, 0, 24, 8, 0xC8FFFFFFu);  // alpha 200: drawn
    const std::vector<uint32_t> px = Pixels();
    EXPECT_EQ(px[4 * kSize + 4], 0u);
    EXPECT_EQ(px[4 * kSize + 12], 0u);
    EXPECT_EQ(px[4 * kSize + 20], 0xC8FFFFFFu);
}

TEST_F(DefaultShaderTest, FogBlendsTowardsTheFogColourByViewDepth) {
    // Depth 0 with fog from -10 to 0: the factor is 1, all fog colour.
    D3D_SetFog(true, 0x0000FF, -10, 0);
    Quad(nullptr, 0, 0, 8, 8, 0xFFFFFFFFu);
    std::vector<uint32_t> px = Pixels();
    EXPECT_EQ(px[4 * kSize + 4], 0xFF0000FFu);
    // From -10 to 10: half way.
    D3D_SetFog(true, 0x000000, -10, 10);
    // Drawn beside the first quad, on pixels still clear, so the sample at (12, 4) holds this fog
    // setting alone.
    Quad(nullptr, 8, 0, 16, 8, 0xFFFFFFFFu);
    px = Pixels();
    const uint32_t half = px[4 * kSize + 12];
    // The factor is (0 + 10) / (10 + 10) = 0.5, so white fades halfway to black: 127.5, with 2
    // allowed for rounding.
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 128, 2);
    EXPECT_EQ(half >> 24, 0xFFu);
}

TEST_F(DefaultShaderTest, UntexturedAnd3DVerticesDrawWithTheirOwnPairs) {
    auto* c = static_cast<ColourVertex*>(
        Batch_AllocVertices(kPrim_TriangleList, Texture_WhiteTexture(), kVertexFormat_Colour, 3));
    ASSERT_NE(c, nullptr);
    c[0] = {0, 20, 0, 0xFFFF0000u};
    c[1] = {10, 20, 0, 0xFFFF0000u};
    c[2] = {0, 30, 0, 0xFFFF0000u};
    auto* l = static_cast<LitVertex*>(
        Batch_AllocVertices(kPrim_TriangleList, Texture_WhiteTexture(), kVertexFormat_Lit, 3));
    ASSERT_NE(l, nullptr);
    l[0] = {20, 0, 0, 0, 0, -1, 0xFF00FFFFu, 0, 0};
    l[1] = {30, 0, 0, 0, 0, -1, 0xFF00FFFFu, 0, 0};
    l[2] = {20, 10, 0, 0, 0, -1, 0xFF00FFFFu, 0, 0};
    const std::vector<uint32_t> px = Pixels();
    // The centre (1.5, 22.5) lies inside the triangle: 1.5 / 10 + 2.5 / 10 = 0.4, below the 1 of
    // its slanted edge.
    EXPECT_EQ(px[22 * kSize + 1], 0xFFFF0000u);
    EXPECT_EQ(px[1 * kSize + 21], 0xFF00FFFFu);
}

TEST_F(DefaultShaderTest, LightingSumsDirectionalLightsOverTheAmbientColour) {
    LightTable& lights = Graphics_Lights();
    // With no ambient light, whatever colour a pixel shows comes from light 0.
    lights.ambientColour[0] = lights.ambientColour[1] = lights.ambientColour[2] = 0.0f;
    lights.kind[0] = 0;
    lights.enable[0] = 1.0f;
    const float direction[4] = {0, 0, 1, 0};
    const float grey[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    std::memcpy(lights.direction[0], direction, sizeof direction);
    std::memcpy(lights.colour[0], grey, sizeof grey);
    // The table was written directly, so the change is announced before anything is drawn with it.
    Lights_Changed();
    D3D_SetLighting(true);
    auto* l = static_cast<LitVertex*>(
        Batch_AllocVertices(kPrim_TriangleList, Texture_WhiteTexture(), kVertexFormat_Lit, 6));
    ASSERT_NE(l, nullptr);
    // Facing the light (normal against its direction), then facing away.
    l[0] = {0, 0, 0, 0, 0, -1, 0xFFFFFFFFu, 0, 0};
    l[1] = {10, 0, 0, 0, 0, -1, 0xFFFFFFFFu, 0, 0};
    l[2] = {0, 10, 0, 0, 0, -1, 0xFFFFFFFFu, 0, 0};
    l[3] = {20, 0, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0};
    l[4] = {30, 0, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0};
    l[5] = {20, 10, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0};
    const std::vector<uint32_t> px = Pixels();
    const uint32_t lit = px[1 * kSize + 1];
    // Normal (0, 0, -1) against direction (0, 0, 1) gives full strength, so white takes the
    // light's colour: 0.5 * 255 = 127.5 red, 0.25 * 255 = 63.75 green and 255 blue.
    EXPECT_NEAR(static_cast<int>(lit & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>((lit >> 8) & 0xFF), 64, 2);
    EXPECT_EQ((lit >> 16) & 0xFF, 0xFFu);
    EXPECT_EQ(lit >> 24, 0xFFu);
    EXPECT_EQ(px[1 * kSize + 21], 0xFF000000u);  // facing away: ambient only
}

}  // namespace gl_default_shaders
