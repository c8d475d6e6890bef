// The drawing built-ins' states through the state manager onto the GL
// device: the blend presets, the alpha test and texture repeat and
// interpolation as the engine sets them, drawn and read back.
#include <cmath>

#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/StateManager.h"
#include "tests/host/gl/GLTestSupport.h"

namespace test_gl_state_manager {

using gltest::Rgba;

// The GL device as the display's device, the state manager installed and the
// GPU state at its defaults; all put back afterwards.
class GLStateManagerTest : public gltest::GLDeviceTest {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        DisplayDevice& d = Graphics_Display();
        m_savedDevice = d.device;
        m_savedLevel = d.featureLevel;
        d.device = dev;
        d.featureLevel = dev->FeatureLevel();
        m_installed = true;
        StateManager_Init();
        StateManager_Reset();
        GPUState_SetDefaults();
        GPUState_Apply();
    }
    void TearDown() override {
        if (m_installed) {
            StateManager_ReleaseAll();
            StateManager_Shutdown();
            GPUState_SetDefaults();
            Graphics_Display().device = m_savedDevice;
            Graphics_Display().featureLevel = m_savedLevel;
        }
        GLDeviceTest::TearDown();
    }

    // Applies the pending GPU states to the device, as the batcher does before a draw.
    void Flush(uint32_t w, uint32_t h) {
        GPUState_Apply();
        StateManager_Flush(false);
        // The state manager's rasterizer clips to the scissor rectangle: the whole target here.
        dev->RSSetScissorRect(GPURect{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)});
    }

private:
    IGPUDevice* m_savedDevice = nullptr;
    uint32_t m_savedLevel = 0;
    bool m_installed = false;
};

// draw_set_blend_mode: 0 normal, 1 add, 2 max, 3 subtract, with the same
// factors for alpha (colour factors standing for their alpha forms).
TEST_F(GLStateManagerTest, BlendPresetsDrawAsMapped) {
    enum F { kZero, kOne, kSrcA, kInvSrcA, kInvSrcC };
    struct Case {
        int32_t mode;
        F src, dst;
    };
    const Case cases[] = {{0, kSrcA, kInvSrcA}, {1, kSrcA, kOne}, {2, kSrcA, kInvSrcC}, {3, kZero, kInvSrcC}};
    const uint8_t D8[4] = {102, 153, 51, 255};
    const uint8_t S8[4] = {204, 51, 102, 128};
    DevTexture2D* t = MakeTarget(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Draw_SetBlendMode(c.mode);
        Flush(4, 4);
        Clear(target, D8[0] / 255.0f, D8[1] / 255.0f, D8[2] / 255.0f, D8[3] / 255.0f);
        DrawQuad(0, 0, 4, 4, Rgba(S8[0], S8[1], S8[2], S8[3]));
        std::vector<uint8_t> px = ReadBack(t, 4, 4);
        ASSERT_FALSE(px.empty());
        for (int ch = 0; ch < 4; ++ch) {
            float s = S8[ch] / 255.0f, d = D8[ch] / 255.0f, sa = S8[3] / 255.0f;
            auto factor = [&](F f) -> float {
                switch (f) {
                    case kOne: return 1.0f;
                    case kSrcA: return sa;
                    case kInvSrcA: return 1.0f - sa;
                    case kInvSrcC: return 1.0f - (ch < 3 ? s : sa);  // for alpha: inverse source alpha
                    default: return 0.0f;
                }
            };
            float v = s * factor(c.src) + d * factor(c.dst);
            v = v < 0 ? 0 : v > 1 ? 1 : v;
            EXPECT_NEAR(static_cast<int>(std::lround(v * 255.0f)), static_cast<int>(px[5 * 4 + ch]), 1)
                << "channel " << ch;
        }
    }
}

// The colour write mask from draw_set_colour_write_enable keeps the masked channels.
TEST_F(GLStateManagerTest, ColourWriteMaskKeepsMaskedChannels) {
    DevTexture2D* t = MakeTarget(2, 2);
    Draw_SetBlendMode(0);
    GPUState_SetRenderState(12, 0);   // blending off
    GPUState_SetRenderState(24, 1 | 4);  // red and blue only
    Flush(2, 2);
    Clear(target, 0.0f, 0.2f, 0.0f, 0.2f);
    DrawQuad(0, 0, 2, 2, Rgba(255, 255, 255, 255));
    std::vector<uint8_t> px = ReadBack(t, 2, 2);
    EXPECT_EQ(Rgba(255, 51, 255, 51), PixelAt(px, 2, 1, 1));
}

// texture_set_repeat and texture_set_interpolation reach the sampler of a
// stage that holds a texture.
TEST_F(GLStateManagerTest, RepeatAndInterpolationReachTheSampler) {
    const uint32_t R = Rgba(255, 0, 0, 255), B = Rgba(0, 0, 255, 255);
    const uint32_t texels[2] = {R, B};
    dev->PSSetShaderResource(0, MakeTextureView(2, 1, texels));
    StateManager_MarkSamplerDirty(0);
    DevTexture2D* t = MakeTarget(8, 1);
    GPUState_SetRenderState(12, 0);

    struct Case {
        bool repeat, interpolate;
        uint32_t want[8];
    };
    const Case cases[] = {
        {true, false, {R, R, B, B, R, R, B, B}},
        {false, false, {R, R, B, B, B, B, B, B}},
    };
    for (const Case& c : cases) {
        Texture_SetRepeat(c.repeat);
        Texture_SetInterpolation(c.interpolate);
        Flush(8, 1);
        Clear(target, 0, 0, 0, 0);
        DrawQuad(0, 0, 8, 1, 0xFFFFFFFFu, 0, 0, 0, 2, 1);
        std::vector<uint8_t> px = ReadBack(t, 8, 1);
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(c.want[x], PixelAt(px, 8, x, 0)) << "repeat " << c.repeat << " pixel " << x;
    }
    // Interpolation on: the second pixel of four over two texels mixes them.
    Texture_SetRepeat(false);
    Texture_SetInterpolation(true);
    Flush(8, 1);
    Clear(target, 0, 0, 0, 0);
    DrawQuad(0, 0, 4, 1, 0xFFFFFFFFu);
    std::vector<uint8_t> px = ReadBack(t, 8, 1);
    EXPECT_NEAR(191, px[1 * 4 + 0], 2);
    EXPECT_NEAR(64, px[1 * 4 + 2], 2);
}

}  // namespace test_gl_state_manager
