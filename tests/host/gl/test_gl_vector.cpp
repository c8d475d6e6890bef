// Vector sprites on the GL device, drawn into a surface (which has a depth
// and stencil buffer, as the application surface does) and read back: a clip
// layer limits what is drawn inside it through the stencil buffer and leaves
// no marks for the next draw, and a linear gradient ramps across its shape.
#include <gtest/gtest.h>

#include <vector>

#include <cstring>

#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/VectorSprite.h"
#include "tests/host/gl/GLGraphicsTestSupport.h"
#include "tools/datafile/VectorPayload.h"

namespace test_gl_vector {

constexpr int32_t kW = 64;
constexpr int32_t kH = 48;

class GLVectorTest : public gltest::GLGraphicsTest {
protected:
    GLVectorTest() : GLGraphicsTest("gl vector test", kW, kH) {}
    void SetUp() override {
        GLGraphicsTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        SurfaceServices services;
        services.getView = GetView;
        services.setView = SetView;
        Surface_SetServices(&services);
        Vector_ResetState();
        sprite = new CSprite();
    }
    void TearDown() override {
        delete sprite;
        sprite = nullptr;
        if (Started()) Surface_SetServices(nullptr);
        GLGraphicsTest::TearDown();
    }
    static void GetView(float out[5]) {
        const float v[5] = {0, 0, kW, kH, 0};
        std::memcpy(out, v, sizeof v);
    }
    static void SetView(float, float, float w, float h, float) {
        gltest::SetPixelProjection(static_cast<int32_t>(w), static_cast<int32_t>(h));
    }
    // A frame drawn into a new surface, cleared to black with stencil 0; its pixels.
    template <class DrawFn>
    std::vector<uint32_t> IntoSurface(DrawFn draw) {
        const int32_t id = Surface_Create(kW, kH, -1);
        EXPECT_GE(id, 0);
        EXPECT_TRUE(Graphics_StartFrame());
        EXPECT_TRUE(Surface_SetTarget(0, id));
        Draw_Clear(gltest::kScreenBackground);
        draw();
        Batch_Flush();
        EXPECT_TRUE(Surface_ResetTarget());
        std::vector<uint32_t> out = gltest::ReadTexture(Texture_GetHandle(Surface_GetTexture(id)), kW, kH);
        if (out.empty()) out.assign(size_t(kW) * kH, 0);
        Graphics_EndFrame(false);
        Surface_Free(id, true);
        return out;
    }
    bool Load(const VectorDesc& d) {
        const std::vector<uint8_t> bytes = VectorPayload_Encode(d);
        char error[200];
        const bool ok = sprite->LoadVectorData(bytes.data(), bytes.size(), 0, 0, error, sizeof error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    static uint32_t Red(uint32_t px) { return px & 0xFFu; }
    CSprite* sprite = nullptr;
};

// Frame 0: a 10-pixel clip at (5, 5) over a 20-pixel square at (0, 0), the
// clip still open at the end. Frame 1: the same, then a square at (30, 0)
// after the clip has ended.
VectorDesc ClippedFrames() {
    VectorDesc d = VectorPayload_Square(8, 1, 0xFFFFFFFFu);  // item 0: a 1-pixel square
    VectorObjectDesc clip, inside, after;
    clip.depth = 1;
    clip.clipDepth = 2;
    clip.matrix[0] = clip.matrix[4] = 10;
    clip.matrix[2] = clip.matrix[5] = 100;  // twips
    inside.depth = 2;
    inside.matrix[0] = inside.matrix[4] = 20;
    after.depth = 3;
    after.matrix[0] = after.matrix[4] = 20;
    after.matrix[2] = 600;
    d.frames[0].objects = {clip, inside};
    d.frames.push_back(d.frames[0]);
    d.frames[1].objects.push_back(after);
    return d;
}

TEST_F(GLVectorTest, AClipLayerLimitsTheShapesInsideItAndLeavesNoMarks) {
    ASSERT_TRUE(Load(ClippedFrames()));
    // Red, then green over it: marks left by the first draw would keep the second out.
    std::vector<uint32_t> px = IntoSurface([this] {
        sprite->DrawVectorFrame(0, 0, 0, 0, 0, 1, 1, 0, 0x0000FF, 1.0f);
        sprite->DrawVectorFrame(0, 0, 0, 0, 0, 1, 1, 0, 0x00FF00, 1.0f);
    });
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const bool inClip = x >= 5 && x < 15 && y >= 5 && y < 15;
            const bool edge = x == 4 || x == 15 || y == 4 || y == 15;
            if (edge) continue;
            ASSERT_EQ(Lit(px, x, y), inClip) << x << "," << y << Picture(px, 24, 56);
            if (inClip) {
                ASSERT_GT((At(px, x, y) >> 8) & 0xFFu, 200u) << "the second draw is seen";
                ASSERT_LT(Red(At(px, x, y)), 50u);
            }
        }
    px = IntoSurface([this] { sprite->DrawVectorFrame(1, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0f); });
    EXPECT_FALSE(Lit(px, 2, 2)) << Picture(px, 24, 56);
    EXPECT_TRUE(Lit(px, 7, 7)) << Picture(px, 24, 56);
    // After the clip ended the square is drawn whole.
    EXPECT_TRUE(Lit(px, 31, 1)) << Picture(px, 24, 56);
    EXPECT_TRUE(Lit(px, 48, 18)) << Picture(px, 24, 56);
}

TEST_F(GLVectorTest, ALinearGradientRampsAcrossItsShape) {
    VectorDesc d = VectorPayload_Square(8, 40, 0);
    VectorFillDesc& g = d.items[0].groups[0].fills[0];
    g.kind = 2;
    g.stops = {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}};
    // Shape twips 0..800 onto gradient units -16384..16384.
    g.matrix[0] = 32768.0f / 800.0f;
    g.matrix[2] = -16384.0f;
    ASSERT_TRUE(Load(d));
    const std::vector<uint32_t> px =
        IntoSurface([this] { sprite->DrawVectorFrame(0, 0, 0, 2, 2, 1, 1, 0, 0xFFFFFF, 1.0f); });
    uint32_t previous = 0;
    for (int32_t x = 3; x < 41; x += 4) {
        const uint32_t r = Red(At(px, x, 20));
        EXPECT_GE(r, previous) << x;
        previous = r;
    }
    EXPECT_LT(Red(At(px, 3, 20)), 40u);
    EXPECT_GT(Red(At(px, 40, 20)), 200u);
    EXPECT_FALSE(Lit(px, 43, 20)) << "nothing beyond the shape";
}

}  // namespace test_gl_vector
