// GR_D3D_Clear on the GL device: a viewport covering the target clears it
// whole; a smaller viewport colours only its own rectangle and leaves the rest
// of the target, the matrices and the render state as they were; with two
// bound targets both are cleared the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/Display.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Transform.h"
#include "tests/host/gl/GLGraphicsTestSupport.h"

namespace test_gl_clear {

constexpr int32_t kW = 48;
constexpr int32_t kH = 32;

// Engine colours are 0xAABBGGRR; the read-back words are RGBA bytes, so the same number.
constexpr uint32_t kClearColour = 0xFF2080C0u;
constexpr uint32_t kOtherColour = 0xFF40C020u;

struct Rect {
    int32_t x, y, w, h;
    bool Contains(int32_t px, int32_t py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// The pixels that differ from what the rectangle and the background predict, as text.
std::string Mismatches(const std::vector<uint32_t>& px, int32_t w, int32_t h, const Rect& inside, uint32_t in,
                       uint32_t out) {
    std::string s;
    int32_t count = 0;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t want = inside.Contains(x, y) ? in : out;
            const uint32_t got = px[static_cast<size_t>(y) * w + static_cast<size_t>(x)];
            if (got == want) continue;
            if (++count <= 8) {
                char line[96];
                std::snprintf(line, sizeof line, "(%d, %d) is %08x, not %08x\n", x, y, got, want);
                s += line;
            }
        }
    }
    if (count > 8) s += std::to_string(count) + " pixels in all\n";
    return s;
}

class GLClearTest : public gltest::GLGraphicsTest {
protected:
    GLClearTest() : GLGraphicsTest("gl clear test", kW, kH) {}

    static void Quad(float x0, float y0, float x1, float y1, uint32_t colour) {
        gltest::WriteQuad(Texture_GetHandle(Graphics_WhitePixelSlot()), x0, y0, x1, y1, colour);
    }
    static bool SameMatrix(int32_t index, const Matrix& m) {
        Matrix now;
        GR_3D_GetMatrix(index, now);
        return std::memcmp(now.m, m.m, sizeof m.m) == 0;
    }
};

TEST_F(GLClearTest, AViewportOverTheWholeTargetClearsAllOfIt) {
    Begin();
    Quad(4, 4, 20, 20, 0xFFFFFFFFu);
    Graphics_SetViewport(0, 0, kW, kH);
    GR_D3D_Clear(kClearColour, 1.0f, 0, 7);
    const std::vector<uint32_t> px = Finish();
    EXPECT_EQ(Mismatches(px, kW, kH, Rect{0, 0, kW, kH}, kClearColour, kClearColour), "");
}

TEST_F(GLClearTest, APartialViewportColoursOnlyItsRectangleAndPutsEverythingBack) {
    Begin();
    Matrix saved[3];
    for (int32_t i = 0; i < 3; ++i) GR_3D_GetMatrix(i, saved[i]);
    StateManager_SetState(kRSAlphaBlendEnable, 1);
    StateManager_SetState(kRSCullMode, 2);
    const StateManagerCache before = StateManager_Get().cache;

    const Rect area{8, 4, 20, 10};
    Graphics_SetViewport(area.x, area.y, area.w, area.h);
    GR_D3D_Clear(kClearColour, 1.0f, 0, 7);

    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(SameMatrix(i, saved[i])) << "matrix " << i;
    EXPECT_EQ(std::memcmp(&before, &StateManager_Get().cache, sizeof before), 0);
    StateManager_SetState(kRSAlphaBlendEnable, 0);
    StateManager_SetState(kRSCullMode, 0);
    // The matrices drawn with next are the pixel ones again: a quad lands where it is asked to.
    Graphics_SetViewport(0, 0, kW, kH);
    Quad(36, 20, 44, 28, kOtherColour);
    const std::vector<uint32_t> px = Finish();

    EXPECT_EQ(Mismatches(px, kW, 20, area, kClearColour, gltest::kScreenBackground), "") << Picture(px);
    for (int32_t y = 20; y < 28; ++y)
        for (int32_t x = 36; x < 44; ++x) ASSERT_EQ(At(px, x, y), kOtherColour) << x << ", " << y;
    EXPECT_EQ(At(px, 35, 24), gltest::kScreenBackground);
    EXPECT_EQ(At(px, 44, 24), gltest::kScreenBackground);
}

TEST_F(GLClearTest, TwoBoundTargetsAreBothCleared) {
    constexpr int32_t kTW = 16, kTH = 8;
    const int32_t a = Texture_CreateRenderTarget(kTW, kTH, true, false, 0);
    const int32_t b = Texture_CreateRenderTarget(kTW, kTH, true, false, 0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    GPUTexture* ta = Texture_GetHandle(a);
    GPUTexture* tb = Texture_GetHandle(b);
    Begin();
    ASSERT_TRUE(RenderTarget_Push());
    ASSERT_TRUE(RenderTarget_Set(0, ta));
    ASSERT_TRUE(RenderTarget_Set(1, tb));

    Graphics_SetViewport(0, 0, kTW, kTH);
    GR_D3D_Clear(kOtherColour, 1.0f, 0, 7);
    const Rect area{4, 2, 8, 4};
    Graphics_SetViewport(area.x, area.y, area.w, area.h);
    GR_D3D_Clear(kClearColour, 1.0f, 0, 7);
    // Both targets are still the bound ones.
    EXPECT_EQ(RenderTarget_Get(0), ta);
    EXPECT_EQ(RenderTarget_Get(1), tb);

    ASSERT_TRUE(RenderTarget_Pop());
    Graphics_SetViewport(0, 0, kW, kH);
    const std::vector<uint32_t> screen = Finish();
    EXPECT_EQ(Mismatches(screen, kW, kH, Rect{0, 0, kW, kH}, gltest::kScreenBackground, gltest::kScreenBackground),
              "")
        << "the screen below the pushed level is not cleared";
    for (GPUTexture* t : {ta, tb}) {
        const std::vector<uint32_t> px = gltest::ReadTexture(t, kTW, kTH);
        ASSERT_EQ(px.size(), static_cast<size_t>(kTW * kTH));
        EXPECT_EQ(Mismatches(px, kTW, kTH, area, kClearColour, kOtherColour), "") << (t == ta ? "first" : "second");
    }
    Texture_Free(a);
    Texture_Free(b);
}

}  // namespace test_gl_clear
