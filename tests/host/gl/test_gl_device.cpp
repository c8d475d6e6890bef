// The OpenGL device against what the device interface promises: exact clears,
// uploads and read-back with row 0 at the top, quads on the right pixels,
// blending, alpha-test discard, sampling, depth in 0..1, culling, and the
// swap chain's presented frame.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/platform/MemoryManager.h"
#include "tests/host/gl/GLTestSupport.h"

namespace test_gl_device {

using gltest::GLDeviceTest;
using gltest::Rgba;
using gltest::Vertex;

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(v * 255.0f)); }

// The device made with or without the paths it keeps for software
// rasterizers (the general paths every renderer takes): the same pixels.
class GLDevicePathsTest : public GLDeviceTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        GLGPUDevice_UseSoftwarePaths(GetParam());
        GLDeviceTest::SetUp();
    }
    void TearDown() override {
        GLDeviceTest::TearDown();
        GLGPUDevice_UseSoftwarePaths(true);
    }
    // What the window shows (its back buffer as the last present left it).
    std::vector<uint8_t> WindowPixels() {
        std::vector<uint8_t> px(size_t(kWindowW) * kWindowH * 4);
        EXPECT_TRUE(GLGPUDevice_ReadWindow(dev, 0, 0, kWindowW, kWindowH, px.data()));
        return px;
    }
    // Whether the window shows the colours of `owed` (the pixels of a texture
    // drawn alike) at every pixel; the first that differs is named.
    ::testing::AssertionResult WindowShowsTheColoursOf(const std::vector<uint8_t>& owed) {
        const std::vector<uint8_t> window = WindowPixels();
        for (uint32_t y = 0; y < uint32_t(kWindowH); ++y)
            for (uint32_t x = 0; x < uint32_t(kWindowW); ++x) {
                const uint32_t want = PixelAt(owed, kWindowW, x, y) & 0xFFFFFFu;
                const uint32_t shown = PixelAt(window, kWindowW, x, y) & 0xFFFFFFu;
                if (shown != want) {
                    char text[96];
                    std::snprintf(text, sizeof text, "the window shows 0x%06X where the texture holds 0x%06X", shown,
                                  want);
                    return ::testing::AssertionFailure() << x << "," << y << ": " << text;
                }
            }
        return ::testing::AssertionSuccess();
    }
};
std::string PathsName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "SoftwarePaths" : "GeneralPaths"; }

TEST_F(GLDeviceTest, ClearColourReadsBackExactly) {
    struct Case {
        float r, g, b, a;
    };
    const Case cases[] = {{0.2f, 0.4f, 0.6f, 1.0f}, {0, 0, 0, 0}, {1.0f, 0.0f, 1.0f, 0.2f}};
    DevTexture2D* t = MakeTarget(8, 8);
    for (const Case& c : cases) {
        Clear(target, c.r, c.g, c.b, c.a);
        std::vector<uint8_t> px = ReadBack(t, 8, 8);
        ASSERT_EQ(px.size(), 8u * 8u * 4u);
        uint32_t want = Rgba(Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) ASSERT_EQ(want, PixelAt(px, 8, x, y)) << x << "," << y;
    }
}

TEST_F(GLDeviceTest, ClearIgnoresScissorAndWriteMask) {
    DevTexture2D* t = MakeTarget(8, 8);
    GPURasterizerDesc rd;
    rd.cullMode = kCull_None;
    rd.scissorEnable = true;
    DevRasterizerState* rs = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateRasterizerState(rd, &rs));
    dev->RSSetState(Keep(rs));
    dev->RSSetScissorRect(GPURect{0, 0, 2, 2});
    GPUBlendDesc bd;
    bd.target.writeMask = 0;
    DevBlendState* b = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateBlendState(bd, &b));
    dev->OMSetBlendState(Keep(b), nullptr, 0xFFFFFFFFu);
    DrawQuad(0, 0, 8, 8, Rgba(255, 0, 0, 255));  // applies scissor and mask
    Clear(target, 0.0f, 1.0f, 0.0f, 1.0f);
    std::vector<uint8_t> px = ReadBack(t, 8, 8);
    EXPECT_EQ(Rgba(0, 255, 0, 255), PixelAt(px, 8, 7, 7));
    EXPECT_EQ(Rgba(0, 255, 0, 255), PixelAt(px, 8, 0, 0));
}

// A 100 x 30 image uploaded into a 128 x 32 texture reads back in place,
// rows top to bottom, and leaves the padding as it was.
TEST_F(GLDeviceTest, Upload100x30Into128x32ReadsBackInPlace) {
    std::vector<uint32_t> zero(128 * 32, 0);
    const GPUTextureDesc d = TextureDesc(128, 32, kBind_ShaderResource);
    GPUSubresourceData init{zero.data(), 128 * 4, 0};
    DevTexture2D* t = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(d, &init, &t));
    Keep(t);
    std::vector<uint32_t> image(100 * 30);
    for (uint32_t y = 0; y < 30; ++y)
        for (uint32_t x = 0; x < 100; ++x) image[y * 100 + x] = Rgba(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255);
    GPUBox box;
    box.right = 100;
    box.bottom = 30;
    dev->UpdateSubresource(t, 0, &box, image.data(), 100 * 4);
    std::vector<uint8_t> px = ReadBack(t, 128, 32);
    ASSERT_EQ(px.size(), 128u * 32u * 4u);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 128; ++x) {
            uint32_t want = x < 100 && y < 30 ? image[y * 100 + x] : 0u;
            ASSERT_EQ(want, PixelAt(px, 128, x, y)) << x << "," << y;
        }
}

TEST_F(GLDeviceTest, QuadsLandOnTheirPixels) {
    DevTexture2D* t = MakeTarget(32, 24);
    Clear(target, 0, 0, 0, 1);
    DrawQuad(4, 6, 12, 10, Rgba(255, 0, 0, 255));
    std::vector<uint8_t> px = ReadBack(t, 32, 24);
    const uint32_t red = Rgba(255, 0, 0, 255), black = Rgba(0, 0, 0, 255);
    for (uint32_t y = 0; y < 24; ++y)
        for (uint32_t x = 0; x < 32; ++x) {
            bool inside = x >= 4 && x < 12 && y >= 6 && y < 10;
            ASSERT_EQ(inside ? red : black, PixelAt(px, 32, x, y)) << x << "," << y;
        }
}

// Vertices appended behind the first batch with no-overwrite mapping draw
// from their offset, and the first batch stays drawn.
TEST_F(GLDeviceTest, NoOverwriteAppendDrawsFromItsOffset) {
    DevTexture2D* t = MakeTarget(16, 16);
    Clear(target, 0, 0, 0, 1);
    Vertex first[6], second[6];
    Quad(first, 0, 0, 4, 4, Rgba(0, 255, 0, 255));
    Quad(second, 8, 8, 12, 12, Rgba(0, 0, 255, 255));
    GPUMapped m;
    ASSERT_EQ(kGPU_OK, dev->MapBuffer(vertices, kMap_WriteDiscard, &m));
    std::memcpy(m.data, first, sizeof first);
    dev->UnmapBuffer(vertices);
    dev->IASetVertexBuffer(vertices, sizeof(Vertex), 0);
    dev->Draw(6, 0);
    ASSERT_EQ(kGPU_OK, dev->MapBuffer(vertices, kMap_WriteNoOverwrite, &m));
    std::memcpy(static_cast<uint8_t*>(m.data) + sizeof first, second, sizeof second);
    dev->UnmapBuffer(vertices);
    dev->IASetVertexBuffer(vertices, sizeof(Vertex), sizeof first);
    dev->Draw(6, 0);
    std::vector<uint8_t> px = ReadBack(t, 16, 16);
    EXPECT_EQ(Rgba(0, 255, 0, 255), PixelAt(px, 16, 1, 1));
    EXPECT_EQ(Rgba(0, 0, 255, 255), PixelAt(px, 16, 9, 9));
    EXPECT_EQ(Rgba(0, 0, 0, 255), PixelAt(px, 16, 6, 6));
}

// A triangle list of thousands of vertices, drawn from a start vertex, draws
// every triangle once and in order: a quad for each pixel, the row-0 quad
// drawn over them last wins, and the quad before the start vertex is not drawn.
TEST_P(GLDevicePathsTest, LongTriangleListDrawsEveryTriangleInOrderFromItsStart) {
    constexpr uint32_t kW = 40, kH = 30, kFirst = 6, kCount = kW * kH * 6 + 6;
    DevTexture2D* t = MakeTarget(kW, kH);
    Clear(target, 0, 0, 0, 1);
    std::vector<Vertex> list(kFirst + kCount);
    const uint32_t white = Rgba(255, 255, 255, 255), blue = Rgba(0, 0, 255, 255);
    auto cell = [](uint32_t x, uint32_t y) { return Rgba(uint8_t(x * 6), uint8_t(y * 8), 0, 255); };
    Quad(&list[0], 0, 0, kW, kH, white);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            Quad(&list[kFirst + (y * kW + x) * 6], float(x), float(y), float(x + 1), float(y + 1), cell(x, y));
    Quad(&list[kFirst + kCount - 6], 0, 0, kW, 1, blue);
    GPUBufferDesc vb;
    vb.byteWidth = uint32_t(sizeof(Vertex) * list.size());
    vb.usage = kUsage_Dynamic;
    vb.bindFlags = kBind_VertexBuffer;
    vb.cpuAccess = kCpuAccess_Write;
    DevBuffer* buffer = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateBuffer(vb, nullptr, &buffer));
    Keep(buffer);
    GPUMapped m;
    ASSERT_EQ(kGPU_OK, dev->MapBuffer(buffer, kMap_WriteDiscard, &m));
    std::memcpy(m.data, list.data(), vb.byteWidth);
    dev->UnmapBuffer(buffer);
    dev->IASetVertexBuffer(buffer, sizeof(Vertex), 0);
    dev->Draw(kCount, kFirst);
    std::vector<uint8_t> px = ReadBack(t, kW, kH);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) ASSERT_EQ(y == 0 ? blue : cell(x, y), PixelAt(px, kW, x, y)) << x << "," << y;
}

// The presets as the state manager maps them: colour factors, and the same
// pair as alpha factors (colour factors standing for their alpha forms).
TEST_F(GLDeviceTest, BlendPresets) {
    struct Case {
        const char* name;
        uint32_t src, dst, srcAlpha, dstAlpha;
    };
    const Case cases[] = {
        {"normal", kBlend_SrcAlpha, kBlend_InvSrcAlpha, kBlend_SrcAlpha, kBlend_InvSrcAlpha},
        {"add", kBlend_SrcAlpha, kBlend_One, kBlend_SrcAlpha, kBlend_One},
        {"max", kBlend_SrcAlpha, kBlend_InvSrcColour, kBlend_SrcAlpha, kBlend_InvSrcAlpha},
        {"subtract", kBlend_Zero, kBlend_InvSrcColour, kBlend_Zero, kBlend_InvSrcAlpha},
    };
    const float D[4] = {102 / 255.0f, 153 / 255.0f, 51 / 255.0f, 1.0f};
    const uint8_t S8[4] = {204, 51, 102, 128};
    float S[4];
    for (int i = 0; i < 4; ++i) S[i] = S8[i] / 255.0f;
    auto factor = [&](uint32_t f, int channel) -> float {
        switch (f) {
            case kBlend_One: return 1.0f;
            case kBlend_SrcAlpha: return S[3];
            case kBlend_InvSrcAlpha: return 1.0f - S[3];
            case kBlend_InvSrcColour: return 1.0f - S[channel];
            default: return 0.0f;
        }
    };
    DevTexture2D* t = MakeTarget(4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBlend(true, c.src, c.dst, c.srcAlpha, c.dstAlpha);
        Clear(target, D[0], D[1], D[2], D[3]);
        DrawQuad(0, 0, 4, 4, Rgba(S8[0], S8[1], S8[2], S8[3]));
        std::vector<uint8_t> px = ReadBack(t, 4, 4);
        ASSERT_FALSE(px.empty());
        for (int ch = 0; ch < 4; ++ch) {
            uint32_t sf = ch < 3 ? c.src : c.srcAlpha, df = ch < 3 ? c.dst : c.dstAlpha;
            float v = S[ch] * factor(sf, ch) + D[ch] * factor(df, ch);
            v = v < 0 ? 0 : v > 1 ? 1 : v;
            EXPECT_NEAR(static_cast<int>(std::lround(v * 255.0f)), static_cast<int>(px[5 * 4 + ch]), 1)
                << "channel " << ch;
        }
    }
}

TEST_F(GLDeviceTest, AlphaTestDiscardsAtOrBelowTheReference) {
    struct Case {
        bool enable;
        uint8_t alpha;
        bool drawn;
    };
    const Case cases[] = {{true, 102, false}, {true, 153, true}, {false, 102, true}, {true, 128, true}};
    DevTexture2D* t = MakeTarget(4, 4);
    for (const Case& c : cases) {
        SetAlphaTest(c.enable, 0.5f);
        Clear(target, 0, 0, 0, 0);
        DrawQuad(0, 0, 4, 4, Rgba(255, 255, 255, c.alpha));
        std::vector<uint8_t> px = ReadBack(t, 4, 4);
        ASSERT_FALSE(px.empty());
        EXPECT_EQ(c.drawn ? Rgba(255, 255, 255, c.alpha) : 0u, PixelAt(px, 4, 2, 2))
            << "enable " << c.enable << " alpha " << int(c.alpha);
    }
}

// A texture drawn at its own size with point sampling lands unchanged, top row on top.
TEST_F(GLDeviceTest, TextureDrawnOneToOneKeepsItsOrientation) {
    uint32_t texels[4 * 4];
    for (uint32_t i = 0; i < 16; ++i) texels[i] = Rgba(static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i), 9, 255);
    dev->PSSetShaderResource(0, MakeTextureView(4, 4, texels));
    DevTexture2D* t = MakeTarget(8, 8);
    Clear(target, 0, 0, 0, 0);
    DrawQuad(2, 3, 6, 7, 0xFFFFFFFFu);
    std::vector<uint8_t> px = ReadBack(t, 8, 8);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) ASSERT_EQ(texels[y * 4 + x], PixelAt(px, 8, x + 2, y + 3)) << x << "," << y;
}

// Two texels, red then blue, sampled across a row of pixels.
TEST_F(GLDeviceTest, WrapClampPointAndLinearSampling) {
    const uint32_t R = Rgba(255, 0, 0, 255), B = Rgba(0, 0, 255, 255);
    const uint32_t texels[2] = {R, B};
    dev->PSSetShaderResource(0, MakeTextureView(2, 1, texels));
    DevTexture2D* t = MakeTarget(8, 1);

    // u from 0 to 2 over eight pixels: wrap repeats the pair, clamp holds the last texel.
    SetSampler(kFilter_MinMagMipPoint, kAddress_Wrap);
    Clear(target, 0, 0, 0, 0);
    DrawQuad(0, 0, 8, 1, 0xFFFFFFFFu, 0, 0, 0, 2, 1);
    std::vector<uint8_t> px = ReadBack(t, 8, 1);
    const uint32_t wrapped[8] = {R, R, B, B, R, R, B, B};
    for (uint32_t x = 0; x < 8; ++x) EXPECT_EQ(wrapped[x], PixelAt(px, 8, x, 0)) << "wrap " << x;

    SetSampler(kFilter_MinMagMipPoint, kAddress_Clamp);
    Clear(target, 0, 0, 0, 0);
    DrawQuad(0, 0, 8, 1, 0xFFFFFFFFu, 0, 0, 0, 2, 1);
    px = ReadBack(t, 8, 1);
    const uint32_t clamped[8] = {R, R, B, B, B, B, B, B};
    for (uint32_t x = 0; x < 8; ++x) EXPECT_EQ(clamped[x], PixelAt(px, 8, x, 0)) << "clamp " << x;

    // Four pixels over the two texels: point picks, linear mixes a quarter and three quarters.
    SetSampler(kFilter_MinMagMipPoint, kAddress_Clamp);
    Clear(target, 0, 0, 0, 0);
    DrawQuad(0, 0, 4, 1, 0xFFFFFFFFu);
    px = ReadBack(t, 8, 1);
    const uint32_t pointed[4] = {R, R, B, B};
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(pointed[x], PixelAt(px, 8, x, 0)) << "point " << x;

    SetSampler(kFilter_MinMagMipLinear, kAddress_Clamp);
    Clear(target, 0, 0, 0, 0);
    DrawQuad(0, 0, 4, 1, 0xFFFFFFFFu);
    px = ReadBack(t, 8, 1);
    const int redWant[4] = {255, 191, 64, 0};
    for (uint32_t x = 0; x < 4; ++x) {
        EXPECT_NEAR(redWant[x], px[x * 4 + 0], 2) << "linear red " << x;
        EXPECT_NEAR(255 - redWant[x], px[x * 4 + 2], 2) << "linear blue " << x;
    }
}

// Depth 0..1 of Direct3D: nearer wins with a less test, and depths outside
// 0..1 are clipped (GL's own range would keep -0.5).
TEST_F(GLDeviceTest, DepthRunsFromZeroToOne) {
    const GPUTextureDesc dd = TextureDesc(8, 8, kBind_DepthStencil, kFormat_D24_UNORM_S8_UINT);
    DevTexture2D* depthTex = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(dd, nullptr, &depthTex));
    Keep(depthTex);
    DevDepthView* depth = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateDepthStencilView(depthTex, &depth));
    Keep(depth);
    DevTexture2D* t = MakeTarget(8, 8);
    Bind(target, depth, 8, 8);
    GPUDepthStencilDesc ds;
    ds.depthEnable = true;
    ds.depthFunc = kCompare_Less;
    DevDepthStencilState* state = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateDepthStencilState(ds, &state));
    dev->OMSetDepthStencilState(Keep(state), 0);
    Clear(target, 0, 0, 0, 1);
    dev->ClearDepthStencilView(depth, kClear_Depth | kClear_Stencil, 1.0f, 0);

    DrawQuad(0, 0, 4, 8, Rgba(255, 0, 0, 255), 0.75f);  // far red
    DrawQuad(0, 0, 4, 8, Rgba(0, 255, 0, 255), 0.25f);  // near green wins
    DrawQuad(0, 0, 4, 8, Rgba(0, 0, 255, 255), 0.5f);   // behind green: hidden
    DrawQuad(4, 0, 6, 8, Rgba(255, 255, 0, 255), -0.5f);  // in front of the near plane: clipped
    DrawQuad(6, 0, 8, 8, Rgba(255, 0, 255, 255), 1.5f);   // behind the far plane: clipped
    std::vector<uint8_t> px = ReadBack(t, 8, 8);
    EXPECT_EQ(Rgba(0, 255, 0, 255), PixelAt(px, 8, 2, 4));
    EXPECT_EQ(Rgba(0, 0, 0, 255), PixelAt(px, 8, 5, 4));
    EXPECT_EQ(Rgba(0, 0, 0, 255), PixelAt(px, 8, 7, 4));
}

// Direct3D's front faces wind clockwise on screen; culling the back removes
// the counter-clockwise triangle only, and front culling the other one.
TEST_F(GLDeviceTest, CullingKeepsDirect3DWinding) {
    DevTexture2D* t = MakeTarget(8, 4);
    const uint32_t white = 0xFFFFFFFFu;
    // Clockwise on screen (y down): top-left, top-right, bottom-right.
    Vertex tris[6] = {{0, 0, white, 0, 0, 0}, {0, 0, white, 4, 0, 0}, {0, 0, white, 4, 4, 0},
                      // counter-clockwise: top-left, bottom-left, bottom-right, shifted right
                      {0, 0, white, 4, 0, 0}, {0, 0, white, 4, 4, 0}, {0, 0, white, 8, 4, 0}};
    struct Case {
        uint32_t cull;
        bool clockwiseDrawn, counterDrawn;
    };
    const Case cases[] = {{kCull_Back, true, false}, {kCull_Front, false, true}, {kCull_None, true, true}};
    for (const Case& c : cases) {
        GPURasterizerDesc rd;
        rd.cullMode = c.cull;
        DevRasterizerState* rs = nullptr;
        ASSERT_EQ(kGPU_OK, dev->CreateRasterizerState(rd, &rs));
        dev->RSSetState(Keep(rs));
        Clear(target, 0, 0, 0, 0);
        Draw(tris, 6);
        std::vector<uint8_t> px = ReadBack(t, 8, 4);
        EXPECT_EQ(c.clockwiseDrawn ? white : 0u, PixelAt(px, 8, 3, 1)) << "cull " << c.cull;
        EXPECT_EQ(c.counterDrawn ? white : 0u, PixelAt(px, 8, 5, 3)) << "cull " << c.cull;
    }
}

// A marker drawn at the top-left of the back buffer is top-left in the
// surface read-back and in the window after Present; a second one pins the
// bottom-right corner so a mirrored frame fails too.
TEST_F(GLDeviceTest, TopLeftMarkerIsTopLeftInSurfaceAndWindow) {
    ASSERT_EQ(kGPU_OK, dev->CreateSwapChain(kWindowW, kWindowH, false));
    DevTexture2D* back = nullptr;
    ASSERT_EQ(kGPU_OK, dev->GetBackBuffer(&back));
    Keep(back);
    ASSERT_EQ(kGPU_OK, dev->CreateRenderTargetView(back, &target));
    Keep(target);
    Bind(target, nullptr, kWindowW, kWindowH);
    Clear(target, 0, 0, 0, 1);
    DrawQuad(0, 0, 4, 4, Rgba(255, 255, 255, 255));
    DrawQuad(kWindowW - 4, kWindowH - 4, kWindowW, kWindowH, Rgba(255, 0, 0, 255));

    std::vector<uint8_t> surface = ReadBack(back, kWindowW, kWindowH);
    ASSERT_FALSE(surface.empty());
    EXPECT_EQ(Rgba(255, 255, 255, 255), PixelAt(surface, kWindowW, 0, 0));
    EXPECT_EQ(Rgba(255, 0, 0, 255), PixelAt(surface, kWindowW, kWindowW - 1, kWindowH - 1));
    EXPECT_EQ(Rgba(0, 0, 0, 255), PixelAt(surface, kWindowW, 0, kWindowH - 1));

    ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
    std::vector<uint8_t> window(static_cast<size_t>(kWindowW) * kWindowH * 4);
    ASSERT_TRUE(GLGPUDevice_ReadWindow(dev, 0, 0, kWindowW, kWindowH, window.data()));
    auto rgb = [&](uint32_t x, uint32_t y) { return PixelAt(window, kWindowW, x, y) & 0xFFFFFFu; };
    EXPECT_EQ(0xFFFFFFu, rgb(0, 0));
    EXPECT_EQ(0xFFFFFFu, rgb(3, 3));
    EXPECT_EQ(0u, rgb(4, 4));
    EXPECT_EQ(0x0000FFu, rgb(kWindowW - 1, kWindowH - 1));
    EXPECT_EQ(0u, rgb(0, kWindowH - 1));
    EXPECT_EQ(0u, rgb(kWindowW - 1, 0));
}

TEST_F(GLDeviceTest, ResizedBackBufferKeepsItsViews) {
    ASSERT_EQ(kGPU_OK, dev->CreateSwapChain(32, 16, false));
    DevTexture2D* back = nullptr;
    ASSERT_EQ(kGPU_OK, dev->GetBackBuffer(&back));
    Keep(back);
    ASSERT_EQ(kGPU_OK, dev->CreateRenderTargetView(back, &target));
    Keep(target);
    ASSERT_EQ(kGPU_OK, dev->ResizeBuffers(20, 10));
    Clear(target, 0, 0, 1, 1);
    std::vector<uint8_t> px = ReadBack(back, 20, 10);
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(Rgba(0, 0, 255, 255), PixelAt(px, 20, 19, 9));
}

TEST_F(GLDeviceTest, DriverTypeAndFeatureLevel) {
    const char* renderer = GLGPUDevice_Renderer(dev);
    bool software = std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe");
    if (software) {
        EXPECT_EQ(static_cast<uint32_t>(kDriver_Warp), dev->DriverType()) << renderer;
    }
    EXPECT_TRUE(dev->DriverType() == kDriver_Warp || dev->DriverType() == kDriver_Hardware);
    EXPECT_NE(static_cast<uint32_t>(kFeatureLevel_11_1), dev->FeatureLevel());
    EXPECT_GE(dev->FeatureLevel(), static_cast<uint32_t>(kFeatureLevel_9_2));
}

// With the one context taken, and for lists the runtime does not know.
TEST_F(GLDeviceTest, FactoryRefusals) {
    IGPUDevice* other = reinterpret_cast<IGPUDevice*>(&other);
    const uint32_t unknown[] = {kFeatureLevel_11_0, 0x1234};
    EXPECT_EQ(kGPU_E_INVALIDARG, GLGPUDevice_Factory(kDriver_Warp, unknown, 2, &other, nullptr));
    EXPECT_EQ(nullptr, other);
    other = reinterpret_cast<IGPUDevice*>(&other);
    EXPECT_TRUE(GPU_Failed(GLGPUDevice_Factory(dev->DriverType(), nullptr, 0, &other, nullptr)));
    EXPECT_EQ(nullptr, other);
}

TEST_F(GLDeviceTest, DisplayModeCountsBytesAsBits) {
    GPUDisplayMode mode;
    ASSERT_TRUE(dev->GetDisplayMode(&mode));
    EXPECT_GT(mode.width, 0);
    EXPECT_GT(mode.height, 0);
    EXPECT_TRUE(mode.bitsPerPixel == 16 || mode.bitsPerPixel == 32) << mode.bitsPerPixel;
}

TEST_F(GLDeviceTest, ShaderAndLayoutRefusals) {
    DevVertexShader* vs = nullptr;
    const char noVersion[] = "void main() { gl_Position = vec4(0.0); }\n";
    EXPECT_EQ(kGPU_E_INVALIDARG, dev->CreateVertexShader(GPUShaderSource{noVersion, sizeof noVersion - 1}, &vs));
    EXPECT_EQ(nullptr, vs);
    const char broken[] = "#version 330 core\nvoid main() { gl_Position = nonsense; }\n";
    EXPECT_TRUE(GPU_Failed(dev->CreateVertexShader(GPUShaderSource{broken, sizeof broken - 1}, &vs)));
    EXPECT_EQ(nullptr, vs);
    const char badInput[] = "#version 330 core\nin vec3 position;\nvoid main() { gl_Position = vec4(position, 1.0); }\n";
    EXPECT_TRUE(GPU_Failed(dev->CreateVertexShader(GPUShaderSource{badInput, sizeof badInput - 1}, &vs)));
    EXPECT_EQ(nullptr, vs);

    // The test shader reads TEXCOORD0 too: a layout without it feeds too little.
    GPUInputElement partial[] = {{"POSITION", 0, kFormat_R32G32B32_FLOAT, 0, 12, kInput_PerVertex, 0},
                                 {"COLOR", 0, kFormat_R8G8B8A8_UNORM, 0, 8, kInput_PerVertex, 0}};
    DevInputLayout* l = nullptr;
    EXPECT_EQ(kGPU_E_INVALIDARG, dev->CreateInputLayout(partial, 2, vshader, &l));
    EXPECT_EQ(nullptr, l);
}

TEST_F(GLDeviceTest, MipLevelsAndOversizedTextures) {
    GPUTextureDesc d;
    d.width = 64;
    d.height = 16;
    d.mipLevels = 0;  // the whole chain
    d.format = kFormat_R8G8B8A8_UNORM;
    d.bindFlags = kBind_ShaderResource;
    DevTexture2D* t = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(d, nullptr, &t));
    t->Release();
    d.mipLevels = 8;  // one more than 64 allows
    EXPECT_EQ(kGPU_E_INVALIDARG, dev->CreateTexture2D(d, nullptr, &t));
    EXPECT_EQ(nullptr, t);
    d.mipLevels = 1;
    d.width = 1u << 20;
    EXPECT_EQ(kGPU_E_INVALIDARG, dev->CreateTexture2D(d, nullptr, &t));
    EXPECT_EQ(nullptr, t);
}

}  // namespace test_gl_device

namespace test_gl_device {

// A texture of one level sampled through a mipmapping sampler while
// minified: the highest level is the last one made, so it is complete and
// not black.
TEST_F(GLDeviceTest, SingleLevelTextureSamplesThroughAMipSampler) {
    std::vector<uint32_t> texels(16 * 16, Rgba(40, 200, 90, 255));
    dev->PSSetShaderResource(0, MakeTextureView(16, 16, texels.data()));
    SetSampler(kFilter_MinMagMipLinear, kAddress_Clamp);
    DevTexture2D* t = MakeTarget(4, 4);
    Clear(target, 0, 0, 0, 0);
    DrawQuad(0, 0, 2, 2, 0xFFFFFFFFu);
    std::vector<uint8_t> px = ReadBack(t, 4, 4);
    EXPECT_EQ(Rgba(40, 200, 90, 255), PixelAt(px, 4, 1, 1));
}

TEST_F(GLDeviceTest, MultisampledTargetResolves) {
    uint32_t levels = 0;
    ASSERT_EQ(kGPU_OK, dev->CheckMultisampleQualityLevels(kFormat_R8G8B8A8_UNORM, 4, &levels));
    if (levels == 0) GTEST_SKIP() << "no 4-sample colour targets on " << GLGPUDevice_Renderer(dev);
    GPUTextureDesc d;
    d.width = 8;
    d.height = 8;
    d.format = kFormat_R8G8B8A8_UNORM;
    d.sampleCount = 4;
    d.bindFlags = kBind_RenderTarget;
    DevTexture2D* ms = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(d, nullptr, &ms));
    Keep(ms);
    ASSERT_EQ(kGPU_OK, dev->CreateRenderTargetView(ms, &target));
    Keep(target);
    Bind(target, nullptr, 8, 8);
    Clear(target, 0, 0, 1, 1);
    DrawQuad(0, 0, 4, 8, Rgba(255, 0, 0, 255));
    d.sampleCount = 1;
    d.bindFlags = kBind_ShaderResource;
    DevTexture2D* single = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(d, nullptr, &single));
    Keep(single);
    dev->ResolveSubresource(single, ms, kFormat_R8G8B8A8_UNORM);
    std::vector<uint8_t> px = ReadBack(single, 8, 8);
    EXPECT_EQ(Rgba(255, 0, 0, 255), PixelAt(px, 8, 1, 4));
    EXPECT_EQ(Rgba(0, 0, 255, 255), PixelAt(px, 8, 6, 4));
    uint32_t tooMany = 1;
    ASSERT_EQ(kGPU_OK, dev->CheckMultisampleQualityLevels(kFormat_R8G8B8A8_UNORM, 4096, &tooMany));
    EXPECT_EQ(0u, tooMany);
}

// Staging to texture and texture to texture, at an offset and clipped to
// the destination.
TEST_F(GLDeviceTest, CopiesBetweenStagingAndTextures) {
    GPUTextureDesc sd;
    sd.width = 4;
    sd.height = 2;
    sd.format = kFormat_R8G8B8A8_UNORM;
    sd.usage = kUsage_Staging;
    sd.cpuAccess = kCpuAccess_Read | kCpuAccess_Write;
    uint32_t texels[8];
    for (uint32_t i = 0; i < 8; ++i) texels[i] = Rgba(static_cast<uint8_t>(10 + i), 20, 30, 255);
    GPUSubresourceData init{texels, 16, 0};
    DevTexture2D* staging = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(sd, &init, &staging));
    Keep(staging);
    DevTexture2D* t = MakeTarget(6, 6);
    Clear(target, 0, 0, 0, 0);
    dev->CopySubresourceRegion(t, 3, 1, staging, nullptr);  // only three columns fit
    const GPUTextureDesc d = TextureDesc(6, 6, kBind_ShaderResource);
    DevTexture2D* copy = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(d, nullptr, &copy));
    Keep(copy);
    GPUBox all;
    all.right = 6;
    all.bottom = 6;
    dev->CopySubresourceRegion(copy, 0, 0, t, &all);
    std::vector<uint8_t> px = ReadBack(copy, 6, 6);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 6; ++x) {
            bool inside = x >= 3 && y >= 1 && y < 3;
            uint32_t want = inside ? texels[(y - 1) * 4 + (x - 3)] : 0u;
            ASSERT_EQ(want, PixelAt(px, 6, x, y)) << x << "," << y;
        }
}

// A texel copy onto a target of the same size in the back buffer's format
// gives every texel in its place, as a plain one-to-one draw would; other
// sizes, multisampled targets and a texture onto itself are refused and
// leave the target alone.
TEST_F(GLDeviceTest, TexelCopiesKeepEveryTexelInPlaceAcrossFormats) {
    constexpr uint32_t kW = 5, kH = 3;
    uint32_t texels[kW * kH];
    for (uint32_t i = 0; i < kW * kH; ++i)
        texels[i] = Rgba(static_cast<uint8_t>(20 * i), static_cast<uint8_t>(255 - 9 * i), static_cast<uint8_t>(i), 200);
    const GPUTextureDesc sd = TextureDesc(kW, kH, kBind_ShaderResource);
    GPUSubresourceData init{texels, kW * 4, 0};
    DevTexture2D* source = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(sd, &init, &source));
    Keep(source);

    DevTexture2D* other = MakeTarget(kW + 1, kH, kFormat_B8G8R8A8_UNORM);
    Clear(target, 0, 0, 1, 1);
    EXPECT_FALSE(dev->CopyTexels(other, source));
    std::vector<uint8_t> px = ReadBack(other, kW + 1, kH);
    EXPECT_EQ(PixelAt(px, kW + 1, 0, 0), Rgba(0, 0, 255, 255));

    GPUTextureDesc md = TextureDesc(kW, kH, kBind_RenderTarget, kFormat_B8G8R8A8_UNORM);
    md.sampleCount = 4;
    DevTexture2D* multisampled = nullptr;
    if (dev->CreateTexture2D(md, nullptr, &multisampled) == kGPU_OK) {
        Keep(multisampled);
        EXPECT_FALSE(dev->CopyTexels(multisampled, source));
    }

    DevTexture2D* dest = MakeTarget(kW, kH, kFormat_B8G8R8A8_UNORM);
    Clear(target, 0, 0, 1, 1);
    EXPECT_FALSE(dev->CopyTexels(dest, dest));
    ASSERT_TRUE(dev->CopyTexels(dest, source));
    px = ReadBack(dest, kW, kH);
    ASSERT_EQ(px.size(), size_t(kW) * kH * 4);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) ASSERT_EQ(texels[y * kW + x], PixelAt(px, kW, x, y)) << x << "," << y;
}

// Objects outlive a device that is gone: releasing them then frees their
// memory only (the sanitizer build checks nothing else is touched).
TEST_F(GLDeviceTest, ObjectsReleasedAfterTheirDevice) {
    const GPUTextureDesc d = TextureDesc(4, 4, kBind_ShaderResource | kBind_RenderTarget);
    DevTexture2D* t = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(d, nullptr, &t));
    DevTargetView* v = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateRenderTargetView(t, &v));
    dev->OMSetRenderTargets(1, &v, nullptr);
    GPUSamplerDesc sd;
    DevSamplerState* s = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateSamplerState(sd, &s));
    GPUBlendDesc bd;
    DevBlendState* b = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateBlendState(bd, &b));
    dev->OMSetBlendState(b, nullptr, 0xFFFFFFFFu);
    ReleaseKeptObjects();
    delete dev;
    dev = nullptr;
    t->Release();
    v->Release();
    s->Release();
    b->Release();
    // A new device can be made once the old one is gone.
    IGPUDevice* again = nullptr;
    uint32_t level = 0;
    EXPECT_TRUE(GPU_Succeeded(GLGPUDevice_Factory(kDriver_Warp, nullptr, 0, &again, &level)) ||
                GPU_Succeeded(GLGPUDevice_Factory(kDriver_Hardware, nullptr, 0, &again, &level)));
    delete again;
}

}  // namespace test_gl_device

namespace test_gl_device {

// A surface drawn into and then drawn onto another target keeps its
// top-left corner at the top left, through both the target and the sampler.
TEST_F(GLDeviceTest, SurfaceDrawnOntoAnotherTargetKeepsItsOrientation) {
    const GPUTextureDesc d = TextureDesc(8, 8, kBind_RenderTarget | kBind_ShaderResource);
    DevTexture2D* surface = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(d, nullptr, &surface));
    Keep(surface);
    DevTargetView* surfaceTarget = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateRenderTargetView(surface, &surfaceTarget));
    Keep(surfaceTarget);
    DevShaderView* surfaceView = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateShaderResourceView(surface, &surfaceView));
    Keep(surfaceView);

    Bind(surfaceTarget, nullptr, 8, 8);
    Clear(surfaceTarget, 0, 0, 0, 1);
    DrawQuad(0, 0, 2, 2, Rgba(255, 255, 255, 255));
    DrawQuad(6, 5, 8, 8, Rgba(0, 255, 0, 255));

    DevTexture2D* screen = MakeTarget(16, 16);
    Clear(target, 0, 0, 1, 1);
    dev->PSSetShaderResource(0, surfaceView);
    DrawQuad(4, 4, 12, 12, 0xFFFFFFFFu);
    std::vector<uint8_t> px = ReadBack(screen, 16, 16);
    const uint32_t white = Rgba(255, 255, 255, 255), black = Rgba(0, 0, 0, 255), green = Rgba(0, 255, 0, 255);
    EXPECT_EQ(white, PixelAt(px, 16, 4, 4));
    EXPECT_EQ(white, PixelAt(px, 16, 5, 5));
    EXPECT_EQ(black, PixelAt(px, 16, 6, 4));
    EXPECT_EQ(green, PixelAt(px, 16, 11, 11));
    EXPECT_EQ(green, PixelAt(px, 16, 10, 9));
    EXPECT_EQ(black, PixelAt(px, 16, 4, 11));
    EXPECT_EQ(Rgba(0, 0, 255, 255), PixelAt(px, 16, 3, 3));
}

// A frame copied whole into the back buffer reaches the window upright, and
// the back buffer holds it however it is used next: read back before the
// present, after it, drawn over, or with the frame changed in between.
TEST_P(GLDevicePathsTest, FrameCopiedIntoTheBackBufferReachesTheWindowAndStaysInTheBackBuffer) {
    DevTexture2D* back = nullptr;
    DevTargetView* backView = SwapChainView(&back);
    ASSERT_TRUE(backView);
    DevTexture2D* frame = MakeTarget(kWindowW, kWindowH, kFormat_B8G8R8A8_UNORM);
    DevTargetView* frameView = target;
    const uint32_t white = Rgba(255, 255, 255, 255), red = Rgba(255, 0, 0, 255), black = Rgba(0, 0, 0, 255);
    const uint32_t blue = Rgba(0, 0, 255, 255), green = Rgba(0, 255, 0, 255);
    auto drawFrame = [&] {
        Bind(frameView, nullptr, kWindowW, kWindowH);
        Clear(frameView, 0, 0, 0, 1);
        DrawQuad(0, 0, 4, 4, white);
        DrawQuad(kWindowW - 4, kWindowH - 4, kWindowW, kWindowH, red);
    };
    auto expectFrame = [&](const std::vector<uint8_t>& px, const char* when) {
        ASSERT_EQ(px.size(), size_t(kWindowW) * kWindowH * 4) << when;
        EXPECT_EQ(white & 0xFFFFFFu, PixelAt(px, kWindowW, 0, 0) & 0xFFFFFFu) << when;
        EXPECT_EQ(white & 0xFFFFFFu, PixelAt(px, kWindowW, 3, 3) & 0xFFFFFFu) << when;
        EXPECT_EQ(black & 0xFFFFFFu, PixelAt(px, kWindowW, 4, 4) & 0xFFFFFFu) << when;
        EXPECT_EQ(red & 0xFFFFFFu, PixelAt(px, kWindowW, kWindowW - 1, kWindowH - 1) & 0xFFFFFFu) << when;
        EXPECT_EQ(black & 0xFFFFFFu, PixelAt(px, kWindowW, 0, kWindowH - 1) & 0xFFFFFFu) << when;
    };
    auto window = [&] {
        std::vector<uint8_t> px(size_t(kWindowW) * kWindowH * 4);
        EXPECT_TRUE(GLGPUDevice_ReadWindow(dev, 0, 0, kWindowW, kWindowH, px.data()));
        return px;
    };

    // Copied over a cleared back buffer, read before and after the present.
    drawFrame();
    Clear(backView, 0, 1, 0, 1);
    ASSERT_TRUE(dev->CopyTexels(back, frame));
    expectFrame(ReadBack(back, kWindowW, kWindowH), "back buffer before the present");
    ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
    expectFrame(window(), "window");
    expectFrame(ReadBack(back, kWindowW, kWindowH), "back buffer after the present");

    // Presented without a read; the frame is changed afterwards.
    drawFrame();
    ASSERT_TRUE(dev->CopyTexels(back, frame));
    ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
    Clear(frameView, 0, 0, 1, 1);
    expectFrame(window(), "window, second frame");
    expectFrame(ReadBack(back, kWindowW, kWindowH), "back buffer, second frame");
    EXPECT_EQ(blue, PixelAt(ReadBack(frame, kWindowW, kWindowH), kWindowW, 0, 0));

    // The frame changed between the copy and the present: the copy keeps
    // what the frame held when it was made.
    drawFrame();
    ASSERT_TRUE(dev->CopyTexels(back, frame));
    Bind(frameView, nullptr, kWindowW, kWindowH);
    DrawQuad(0, kWindowH - 4, 4, kWindowH, green);
    ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
    expectFrame(window(), "window, frame drawn over after the copy");
    EXPECT_EQ(green, PixelAt(ReadBack(frame, kWindowW, kWindowH), kWindowW, 0, kWindowH - 1));

    // Drawn over after the present: the rest of the back buffer is the frame.
    Bind(backView, nullptr, kWindowW, kWindowH);
    DrawQuad(kWindowW - 4, 0, kWindowW, 4, blue);
    std::vector<uint8_t> px = ReadBack(back, kWindowW, kWindowH);
    expectFrame(px, "back buffer drawn over after the present");
    EXPECT_EQ(blue, PixelAt(px, kWindowW, kWindowW - 1, 0));
    ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
    px = window();
    expectFrame(px, "window, back buffer drawn over");
    EXPECT_EQ(blue & 0xFFFFFFu, PixelAt(px, kWindowW, kWindowW - 1, 0) & 0xFFFFFFu);
}

// A clear followed by a copy over the whole target leaves the copy; a clear
// after it, or one followed by a copy of part of the target, still clears.
TEST_P(GLDevicePathsTest, ClearsBeforeAndAfterWholeCopies) {
    constexpr uint32_t kW = 6, kH = 4;
    uint32_t texels[kW * kH];
    for (uint32_t i = 0; i < kW * kH; ++i) texels[i] = Rgba(static_cast<uint8_t>(10 * i), 100, 50, 255);
    const GPUTextureDesc sd = TextureDesc(kW, kH, kBind_ShaderResource);
    GPUSubresourceData init{texels, kW * 4, 0};
    DevTexture2D* source = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(sd, &init, &source));
    Keep(source);
    DevTexture2D* dest = MakeTarget(kW, kH);

    Clear(target, 1, 0, 0, 1);
    ASSERT_TRUE(dev->CopyTexels(dest, source));
    std::vector<uint8_t> px = ReadBack(dest, kW, kH);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) ASSERT_EQ(texels[y * kW + x], PixelAt(px, kW, x, y)) << x << "," << y;

    ASSERT_TRUE(dev->CopyTexels(dest, source));
    Clear(target, 0, 0, 1, 1);
    px = ReadBack(dest, kW, kH);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) ASSERT_EQ(Rgba(0, 0, 255, 255), PixelAt(px, kW, x, y)) << x << "," << y;

    Clear(target, 0, 1, 0, 1);
    GPUBox box{0, 0, 0, 2, 1, 1};
    dev->CopySubresourceRegion(dest, 1, 1, source, &box);
    px = ReadBack(dest, kW, kH);
    EXPECT_EQ(Rgba(0, 255, 0, 255), PixelAt(px, kW, 0, 0));
    EXPECT_EQ(texels[0], PixelAt(px, kW, 1, 1));
    EXPECT_EQ(texels[1], PixelAt(px, kW, 2, 1));
    EXPECT_EQ(Rgba(0, 255, 0, 255), PixelAt(px, kW, 3, 1));
    EXPECT_EQ(Rgba(0, 255, 0, 255), PixelAt(px, kW, kW - 1, kH - 1));
}

// The two 8-bit colour formats, each way round: an upload with a row pitch
// wider than the row, an update of part of it, a copy of part of it into a
// target of either format and a one-to-one draw of it onto one all keep every
// channel of every texel in its place (bytes in the format's own order).
TEST_F(GLDeviceTest, EightBitColourTexturesKeepTheirChannelsAcrossFormats) {
    constexpr uint32_t kW = 5, kH = 4, kPitch = 8;  // texels a row in the uploaded image
    struct Case {
        uint32_t source, dest;
    };
    const Case cases[] = {{kFormat_R8G8B8A8_UNORM, kFormat_R8G8B8A8_UNORM},
                          {kFormat_R8G8B8A8_UNORM, kFormat_B8G8R8A8_UNORM},
                          {kFormat_B8G8R8A8_UNORM, kFormat_R8G8B8A8_UNORM},
                          {kFormat_B8G8R8A8_UNORM, kFormat_B8G8R8A8_UNORM}};
    // Texel (x, y) in red, green, blue, alpha order, and in a format's byte order.
    auto colour = [](uint32_t x, uint32_t y, uint8_t salt) {
        return Rgba(static_cast<uint8_t>(40 * x + salt), static_cast<uint8_t>(60 * y + 7),
                    static_cast<uint8_t>(200 - 30 * x - y), static_cast<uint8_t>(255 - 20 * y - x));
    };
    auto inFormat = [](uint32_t rgba, uint32_t format) {
        if (format != kFormat_B8G8R8A8_UNORM) return rgba;
        const uint8_t* c = reinterpret_cast<const uint8_t*>(&rgba);
        return Rgba(c[2], c[1], c[0], c[3]);
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "source " << k.source << ", target " << k.dest);
        std::vector<uint32_t> image(kPitch * kH, Rgba(1, 2, 3, 4));
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) image[y * kPitch + x] = inFormat(colour(x, y, 0), k.source);
        GPUTextureDesc sd = TextureDesc(kW, kH, kBind_ShaderResource | kBind_RenderTarget, k.source);
        GPUSubresourceData init{image.data(), kPitch * 4, 0};
        DevTexture2D* source = nullptr;
        ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(sd, &init, &source));
        Keep(source);
        // Columns 1..2 of rows 2..3 replaced.
        const uint32_t update[2 * kPitch] = {inFormat(colour(1, 2, 9), k.source), inFormat(colour(2, 2, 9), k.source),
                                             0, 0, 0, 0, 0, 0,
                                             inFormat(colour(1, 3, 9), k.source), inFormat(colour(2, 3, 9), k.source)};
        GPUBox box{1, 2, 0, 3, 4, 1};
        dev->UpdateSubresource(source, 0, &box, update, kPitch * 4);
        auto want = [&](uint32_t x, uint32_t y) { return colour(x, y, x >= 1 && x < 3 && y >= 2 ? 9 : 0); };
        std::vector<uint8_t> px = ReadBack(source, kW, kH);
        ASSERT_EQ(px.size(), size_t(kW) * kH * 4);
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) ASSERT_EQ(want(x, y), PixelAt(px, kW, x, y)) << x << "," << y;

        // Part of it copied into a cleared target: columns 2..4 of rows 1..2 at (1, 0).
        DevTexture2D* dest = MakeTarget(kW + 2, kH + 1, k.dest);
        Clear(target, 0, 0, 0, 0);
        GPUBox part{2, 1, 0, 5, 3, 1};
        dev->CopySubresourceRegion(dest, 1, 0, source, &part);
        px = ReadBack(dest, kW + 2, kH + 1);
        for (uint32_t y = 0; y < kH + 1; ++y)
            for (uint32_t x = 0; x < kW + 2; ++x) {
                const bool inside = x >= 1 && x < 4 && y < 2;
                ASSERT_EQ(inside ? want(x + 1, y + 1) : 0u, PixelAt(px, kW + 2, x, y)) << x << "," << y;
            }

        // Drawn one to one at (2, 1) over the target, replacing what is there.
        DevShaderView* view = nullptr;
        ASSERT_EQ(kGPU_OK, dev->CreateShaderResourceView(source, &view));
        Keep(view);
        dev->PSSetShaderResource(0, view);
        DrawQuad(2, 1, 2 + kW, 1 + kH, 0xFFFFFFFFu);
        dev->PSSetShaderResource(0, nullptr);
        px = ReadBack(dest, kW + 2, kH + 1);
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) ASSERT_EQ(want(x, y), PixelAt(px, kW + 2, x + 2, y + 1)) << x << "," << y;
        EXPECT_EQ(want(2, 1), PixelAt(px, kW + 2, 1, 0));  // the copy left of the draw stays
    }
}

// A whole copy of a cleared texture holds the clear, whichever 8-bit order
// either side keeps, and stays as it is when the source is cleared again or
// drawn over; a cleared frame copied into the back buffer and presented is
// that colour in the window and in the back buffer.
TEST_F(GLDeviceTest, WholeCopiesOfClearedTexturesHoldTheClear) {
    ASSERT_EQ(kGPU_OK, dev->CreateSwapChain(kWindowW, kWindowH, false));
    DevTexture2D* back = nullptr;
    ASSERT_EQ(kGPU_OK, dev->GetBackBuffer(&back));
    Keep(back);
    DevTexture2D* copy = MakeTarget(kWindowW, kWindowH, kFormat_B8G8R8A8_UNORM);
    DevTargetView* copyView = target;
    DevTexture2D* frame = MakeTarget(kWindowW, kWindowH, kFormat_R8G8B8A8_UNORM);
    DevTargetView* frameView = target;
    const uint32_t teal = Rgba(0, 128, 128, 255), plum = Rgba(128, 0, 64, 255), white = Rgba(255, 255, 255, 255);
    auto everywhere = [&](const std::vector<uint8_t>& px, uint32_t want, uint32_t mask, const char* what) {
        ASSERT_EQ(px.size(), size_t(kWindowW) * kWindowH * 4) << what;
        for (uint32_t y = 0; y < uint32_t(kWindowH); ++y)
            for (uint32_t x = 0; x < uint32_t(kWindowW); ++x)
                ASSERT_EQ(want & mask, PixelAt(px, kWindowW, x, y) & mask) << what << " " << x << "," << y;
    };

    Clear(copyView, 1, 1, 1, 1);
    Clear(frameView, 0, 128.0f / 255.0f, 128.0f / 255.0f, 1);
    ASSERT_TRUE(dev->CopyTexels(copy, frame));
    ASSERT_TRUE(dev->CopyTexels(back, copy));
    Clear(frameView, 128.0f / 255.0f, 0, 64.0f / 255.0f, 1);  // after the copies: they keep teal
    ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
    std::vector<uint8_t> window(size_t(kWindowW) * kWindowH * 4);
    ASSERT_TRUE(GLGPUDevice_ReadWindow(dev, 0, 0, kWindowW, kWindowH, window.data()));
    everywhere(window, teal, 0xFFFFFFu, "window");
    everywhere(ReadBack(back, kWindowW, kWindowH), teal, 0xFFFFFFFFu, "back buffer");
    everywhere(ReadBack(copy, kWindowW, kWindowH), teal, 0xFFFFFFFFu, "copy");
    everywhere(ReadBack(frame, kWindowW, kWindowH), plum, 0xFFFFFFFFu, "frame cleared again");

    // Copied, then the source drawn over: the copy is the clear alone.
    Clear(frameView, 0, 128.0f / 255.0f, 128.0f / 255.0f, 1);
    ASSERT_TRUE(dev->CopyTexels(copy, frame));
    Bind(frameView, nullptr, kWindowW, kWindowH);
    DrawQuad(0, 0, 4, 4, white);
    everywhere(ReadBack(copy, kWindowW, kWindowH), teal, 0xFFFFFFFFu, "copy of a frame drawn over later");
    std::vector<uint8_t> px = ReadBack(frame, kWindowW, kWindowH);
    EXPECT_EQ(white, PixelAt(px, kWindowW, 3, 3));
    EXPECT_EQ(teal, PixelAt(px, kWindowW, 4, 4));

    // Copied into the back buffer and drawn over there before the present.
    ASSERT_TRUE(dev->CopyTexels(back, copy));
    DevTargetView* backView = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateRenderTargetView(back, &backView));
    Keep(backView);
    Bind(backView, nullptr, kWindowW, kWindowH);
    DrawQuad(kWindowW - 4, 0, kWindowW, 4, white);
    ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
    ASSERT_TRUE(GLGPUDevice_ReadWindow(dev, 0, 0, kWindowW, kWindowH, window.data()));
    EXPECT_EQ(white & 0xFFFFFFu, PixelAt(window, kWindowW, kWindowW - 1, 0) & 0xFFFFFFu);
    EXPECT_EQ(teal & 0xFFFFFFu, PixelAt(window, kWindowW, 0, 0) & 0xFFFFFFu);
    EXPECT_EQ(teal & 0xFFFFFFu, PixelAt(window, kWindowW, kWindowW - 5, kWindowH - 1) & 0xFFFFFFu);
}

// A depth-stencil clear holds for the next draw that tests against it, with
// draws that test nothing in between; a clear of the stencil alone leaves
// the depth of an earlier clear.
TEST_P(GLDevicePathsTest, DepthClearsHoldForTheNextTestedDraw) {
    const GPUTextureDesc dd = TextureDesc(8, 8, kBind_DepthStencil, kFormat_D24_UNORM_S8_UINT);
    DevTexture2D* depthTex = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(dd, nullptr, &depthTex));
    Keep(depthTex);
    DevDepthView* depth = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateDepthStencilView(depthTex, &depth));
    Keep(depth);
    DevTexture2D* t = MakeTarget(8, 8);
    Bind(target, depth, 8, 8);
    GPUDepthStencilDesc off;
    off.depthEnable = false;
    GPUDepthStencilDesc less;
    less.depthEnable = true;
    less.depthFunc = kCompare_Less;
    DevDepthStencilState* offState = nullptr;
    DevDepthStencilState* lessState = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateDepthStencilState(off, &offState));
    ASSERT_EQ(kGPU_OK, dev->CreateDepthStencilState(less, &lessState));
    Keep(offState);
    Keep(lessState);
    const uint32_t black = Rgba(0, 0, 0, 255), red = Rgba(255, 0, 0, 255), green = Rgba(0, 255, 0, 255);

    Clear(target, 0, 0, 0, 1);
    dev->ClearDepthStencilView(depth, kClear_Depth | kClear_Stencil, 0.5f, 0);
    dev->OMSetDepthStencilState(offState, 0);
    DrawQuad(0, 0, 8, 8, red, 0.9f);  // tests nothing: drawn, the depth kept
    dev->OMSetDepthStencilState(lessState, 0);
    DrawQuad(0, 0, 4, 8, green, 0.75f);  // behind the cleared 0.5: hidden
    DrawQuad(4, 0, 8, 8, green, 0.25f);  // in front: drawn
    std::vector<uint8_t> px = ReadBack(t, 8, 8);
    EXPECT_EQ(red, PixelAt(px, 8, 1, 4));
    EXPECT_EQ(green, PixelAt(px, 8, 6, 4));

    Clear(target, 0, 0, 0, 1);
    dev->ClearDepthStencilView(depth, kClear_Depth, 0.6f, 0);
    dev->ClearDepthStencilView(depth, kClear_Stencil, 1.0f, 3);  // the depth stays 0.6
    DrawQuad(0, 0, 4, 8, green, 0.55f);
    DrawQuad(4, 0, 8, 8, green, 0.65f);
    px = ReadBack(t, 8, 8);
    EXPECT_EQ(green, PixelAt(px, 8, 1, 4));
    EXPECT_EQ(black, PixelAt(px, 8, 6, 4));
}

// A viewport and a scissor rectangle away from the corners paint the same
// rows and columns, counted from the top-left, in a target of either 8-bit
// order and in the back buffer, and the presented window shows them there.
TEST_F(GLDeviceTest, ViewportAndScissorKeepTheirRowsInEveryTarget) {
    ASSERT_EQ(kGPU_OK, dev->CreateSwapChain(kWindowW, kWindowH, false));
    GPURasterizerDesc rd;
    rd.cullMode = kCull_None;
    rd.scissorEnable = true;
    DevRasterizerState* scissored = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateRasterizerState(rd, &scissored));
    Keep(scissored);
    const uint32_t white = Rgba(255, 255, 255, 255), black = Rgba(0, 0, 0, 255);
    // The viewport covers x 8..23, y 4..15; the scissor x 10..29, y 6..8.
    auto inside = [](uint32_t x, uint32_t y) { return x >= 10 && x < 24 && y >= 6 && y < 9; };
    auto check = [&](const std::vector<uint8_t>& px, uint32_t mask, const char* what) {
        ASSERT_EQ(px.size(), size_t(kWindowW) * kWindowH * 4) << what;
        for (uint32_t y = 0; y < uint32_t(kWindowH); ++y)
            for (uint32_t x = 0; x < uint32_t(kWindowW); ++x)
                ASSERT_EQ((inside(x, y) ? white : black) & mask, PixelAt(px, kWindowW, x, y) & mask)
                    << what << " " << x << "," << y;
    };
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind == 0 ? "R8G8B8A8 target" : kind == 1 ? "B8G8R8A8 target" : "back buffer");
        DevTexture2D* t = nullptr;
        if (kind < 2) {
            t = MakeTarget(kWindowW, kWindowH, kind == 0 ? kFormat_R8G8B8A8_UNORM : kFormat_B8G8R8A8_UNORM);
        } else {
            ASSERT_EQ(kGPU_OK, dev->GetBackBuffer(&t));
            Keep(t);
            ASSERT_EQ(kGPU_OK, dev->CreateRenderTargetView(t, &target));
            Keep(target);
        }
        Bind(target, nullptr, 16, 12);  // the pixel transform of a 16 x 12 viewport
        Clear(target, 0, 0, 0, 1);
        GPUViewport vp;
        vp.x = 8;
        vp.y = 4;
        vp.width = 16;
        vp.height = 12;
        dev->RSSetViewport(vp);
        dev->RSSetState(scissored);
        dev->RSSetScissorRect(GPURect{10, 6, 30, 9});
        DrawQuad(0, 0, 16, 12, white);
        dev->RSSetState(nullptr);
        check(ReadBack(t, kWindowW, kWindowH), 0xFFFFFFFFu, "read back");
        if (kind == 2) {
            ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
            std::vector<uint8_t> window(size_t(kWindowW) * kWindowH * 4);
            ASSERT_TRUE(GLGPUDevice_ReadWindow(dev, 0, 0, kWindowW, kWindowH, window.data()));
            check(window, 0xFFFFFFu, "window");
        }
    }
}

// Clears of the targets bound together, in every slot: each target keeps its
// own clear around what is drawn, and a target cleared while another is
// bound gets its clear too.
TEST_P(GLDevicePathsTest, ClearsOfTargetsBoundTogetherStayTheirs) {
    DevTexture2D* first = MakeTarget(16, 16);
    DevTargetView* firstView = target;
    DevTexture2D* second = MakeTarget(16, 16);
    DevTargetView* secondView = target;
    DevTexture2D* alone = MakeTarget(16, 16);
    DevTargetView* aloneView = target;
    DevTargetView* both[2] = {firstView, secondView};
    dev->OMSetRenderTargets(2, both, nullptr);
    Clear(firstView, 1, 0, 0, 1);
    Clear(secondView, 0, 1, 0, 1);
    Clear(aloneView, 0, 0, 1, 1);
    DrawQuad(4, 4, 8, 8, Rgba(255, 255, 255, 255));
    const std::vector<uint8_t> a = ReadBack(first, 16, 16), b = ReadBack(second, 16, 16), c = ReadBack(alone, 16, 16);
    EXPECT_EQ(Rgba(255, 0, 0, 255), PixelAt(a, 16, 0, 0));
    EXPECT_EQ(Rgba(255, 255, 255, 255), PixelAt(a, 16, 5, 5));
    EXPECT_EQ(Rgba(0, 255, 0, 255), PixelAt(b, 16, 0, 0));
    EXPECT_EQ(Rgba(0, 255, 0, 255), PixelAt(b, 16, 15, 15));
    EXPECT_EQ(Rgba(0, 0, 255, 255), PixelAt(c, 16, 5, 5));
}

// On software rasterizers the back buffer of the window's size is the
// window's own buffer: the present then copies nothing; at another size, or
// on the general paths, it is a texture that the present copies. Either way
// the window shows the frame.
TEST_P(GLDevicePathsTest, TheBackBufferIsTheWindowWhileItHasTheWindowsSize) {
    UseEngineShaders();
    DevTexture2D* back = nullptr;
    target = SwapChainView(&back);
    ASSERT_NE(target, nullptr);
    const bool software = GetParam() && dev->DriverType() == kDriver_Warp;
    const uint32_t red = Rgba(255, 0, 0, 255);
    struct Case {
        int32_t w, h;
        bool window;  // on the software paths
    };
    for (const Case& c : {Case{kWindowW, kWindowH, true}, Case{20, 10, false}, Case{kWindowW, kWindowH, true}}) {
        SCOPED_TRACE(c.w);
        ASSERT_EQ(kGPU_OK, dev->ResizeBuffers(c.w, c.h));
        EXPECT_EQ(software && c.window, GLGPUDevice_BackBufferInWindow(dev));
        Bind(target, nullptr, uint32_t(c.w), uint32_t(c.h));
        Clear(target, 0, 0, 0, 1);
        DrawQuad(0, 0, 4, 4, red);
        GLDeviceCounts before, after;
        ASSERT_TRUE(GLGPUDevice_ReadCounts(dev, &before));
        ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
        ASSERT_TRUE(GLGPUDevice_ReadCounts(dev, &after));
        EXPECT_EQ(software && c.window, after.copyPixels == before.copyPixels);
        if (!c.window) continue;  // another size is stretched to the window
        const std::vector<uint8_t> window = WindowPixels();
        EXPECT_EQ(red & 0xFFFFFFu, PixelAt(window, kWindowW, 3, 3) & 0xFFFFFFu);
        EXPECT_EQ(0u, PixelAt(window, kWindowW, 4, 4) & 0xFFFFFFu);
    }
}

// On software rasterizers a frame that is the window's clear alone, the
// same clear as the frame shown before it with nothing written into the
// window since, is shown without clearing the window again: its buffer still
// holds that picture. A clear passed on by a copy of a cleared texture counts
// as the same clear; one of another colour, a frame drawn over, a frame after
// a drawn one and a clear over what was drawn since are carried out. The
// window shows every frame either way.
TEST_P(GLDevicePathsTest, AWindowShowingTheSameClearIsNotClearedAgain) {
    UseEngineShaders();
    DevTexture2D* back = nullptr;
    DevTargetView* backView = SwapChainView(&back);
    ASSERT_NE(backView, nullptr);
    DevTexture2D* frame = MakeTarget(kWindowW, kWindowH);
    DevTargetView* frameView = target;
    const bool leftOut = GetParam() && dev->DriverType() == kDriver_Warp;
    const uint32_t red = Rgba(255, 0, 0, 255), blue = Rgba(0, 0, 255, 255), white = Rgba(255, 255, 255, 255);
    enum Quad { kNone, kAfterClear, kBeforeClear };
    struct Step {
        const char* what;
        uint32_t colour;
        bool copied;     // the clear is a cleared texture's, copied whole
        Quad quad;       // a white quad at (0, 0) drawn into the window
        bool leftOut;    // on the software paths the frame clears nothing
    };
    const Step steps[] = {
        {"the first red", red, false, kNone, false},
        {"red again", red, false, kNone, true},
        {"red passed on by a copy", red, true, kNone, true},
        {"red drawn over", red, false, kAfterClear, false},
        {"red after the drawn frame", red, false, kNone, false},
        {"red over a quad drawn before it", red, false, kBeforeClear, false},
        {"red once more", red, false, kNone, true},
        {"blue", blue, true, kNone, false},
        {"blue again", blue, false, kNone, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        GLDeviceCounts before, after;
        ASSERT_TRUE(GLGPUDevice_ReadCounts(dev, &before));
        Bind(backView, nullptr, kWindowW, kWindowH);
        if (s.quad == kBeforeClear) DrawQuad(0, 0, 4, 4, white);
        const float r = float(s.colour & 0xFF) / 255.0f, b = float((s.colour >> 16) & 0xFF) / 255.0f;
        if (s.copied) {
            Clear(frameView, r, 0, b, 1);
            ASSERT_TRUE(dev->CopyTexels(back, frame));
        } else {
            Clear(backView, r, 0, b, 1);
        }
        if (s.quad == kAfterClear) DrawQuad(0, 0, 4, 4, white);
        ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
        ASSERT_TRUE(GLGPUDevice_ReadCounts(dev, &after));
        EXPECT_EQ(leftOut && s.leftOut, after.clears == before.clears);
        const std::vector<uint8_t> window = WindowPixels();
        for (uint32_t y = 0; y < uint32_t(kWindowH); ++y)
            for (uint32_t x = 0; x < uint32_t(kWindowW); ++x)
                ASSERT_EQ((s.quad == kAfterClear && x < 4 && y < 4 ? white : s.colour) & 0xFFFFFFu,
                          PixelAt(window, kWindowW, x, y) & 0xFFFFFFu)
                    << x << "," << y;
    }
}

// Where the window system does not say that the window's buffer holds the
// frame presented last (no buffer age, no present that copies), nothing is
// taken from it: the back buffer stays a texture that every present copies
// whole into the window, and the same clear again is carried out again.
// The window shows every frame as before.
class GLUnknownWindowBufferTest : public GLDeviceTest {
protected:
    void SetUp() override {
        GLGPUDevice_KnowWindowBuffer(false);
        GLDeviceTest::SetUp();
    }
    void TearDown() override {
        GLDeviceTest::TearDown();
        GLGPUDevice_KnowWindowBuffer(true);
    }
};

TEST_F(GLUnknownWindowBufferTest, EveryFrameIsDrawnWholeIntoTheWindow) {
    DevTexture2D* back = nullptr;
    DevTargetView* backView = SwapChainView(&back);
    ASSERT_TRUE(backView);
    const uint32_t red = Rgba(255, 0, 0, 255), white = Rgba(255, 255, 255, 255);
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        GLDeviceCounts before, after;
        ASSERT_TRUE(GLGPUDevice_ReadCounts(dev, &before));
        Bind(backView, nullptr, kWindowW, kWindowH);
        Clear(backView, 1, 0, 0, 1);
        if (frame == 2) DrawQuad(0, 0, 4, 4, white);
        ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
        ASSERT_TRUE(GLGPUDevice_ReadCounts(dev, &after));
        EXPECT_FALSE(GLGPUDevice_BackBufferInWindow(dev));
        EXPECT_EQ(1, after.clears - before.clears) << "the same clear is carried out again";
        std::vector<uint8_t> px(size_t(kWindowW) * kWindowH * 4);
        ASSERT_TRUE(GLGPUDevice_ReadWindow(dev, 0, 0, kWindowW, kWindowH, px.data()));
        for (uint32_t y = 0; y < uint32_t(kWindowH); ++y)
            for (uint32_t x = 0; x < uint32_t(kWindowW); ++x)
                ASSERT_EQ((frame == 2 && x < 4 && y < 4 ? white : red) & 0xFFFFFFu,
                          PixelAt(px, kWindowW, x, y) & 0xFFFFFFu)
                    << x << "," << y;
    }
    // A frame copied whole into the back buffer is shown from where it is,
    // and the back buffer holds it after the present: taken from that
    // texture, not from the window.
    DevTexture2D* frame = MakeTarget(kWindowW, kWindowH);
    Clear(target, 0, 1, 0, 1);
    DrawQuad(0, 0, 4, 4, white);
    ASSERT_TRUE(dev->CopyTexels(back, frame));
    ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
    Clear(target, 0, 0, 1, 1);  // the texture changes after the present
    const uint32_t green = Rgba(0, 255, 0, 255);
    const std::vector<uint8_t> px = ReadBack(back, kWindowW, kWindowH);
    EXPECT_EQ(white, PixelAt(px, kWindowW, 1, 1));
    EXPECT_EQ(green, PixelAt(px, kWindowW, 10, 10));
    std::vector<uint8_t> window(size_t(kWindowW) * kWindowH * 4);
    ASSERT_TRUE(GLGPUDevice_ReadWindow(dev, 0, 0, kWindowW, kWindowH, window.data()));
    EXPECT_EQ(green & 0xFFFFFFu, PixelAt(window, kWindowW, 10, 10) & 0xFFFFFFu);
}

// Edges through pixel centres, a texture sampled at its texels' edges and
// culling cover the same pixels drawn into the window as into a texture.
TEST_P(GLDevicePathsTest, DrawsIntoTheWindowCoverWhatTheyCoverInATexture) {
    DevTexture2D* back = nullptr;
    DevTargetView* backView = SwapChainView(&back);
    ASSERT_NE(backView, nullptr);
    DevTexture2D* texture = MakeTarget(kWindowW, kWindowH, kFormat_B8G8R8A8_UNORM);
    DevTargetView* textureView = target;
    uint32_t texels[7 * 5];
    for (uint32_t i = 0; i < 7 * 5; ++i) texels[i] = Rgba(uint8_t(i * 7), uint8_t(255 - i * 5), uint8_t(i * 31), 255);
    DevShaderView* pattern = MakeTextureView(7, 5, texels);
    GPURasterizerDesc rd;
    rd.cullMode = kCull_Back;
    DevRasterizerState* culling = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateRasterizerState(rd, &culling));
    Keep(culling);
    const uint32_t white = Rgba(255, 255, 255, 255);
    auto draw = [&](DevTargetView* view) {
        Bind(view, nullptr, kWindowW, kWindowH);
        Clear(view, 0, 0, 0, 1);
        dev->PSSetShaderResource(0, pattern);
        DrawQuad(2.5f, 1.5f, 13.5f, 9.5f, 0xFFFFFFFFu, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        dev->PSSetShaderResource(0, whiteView);
        // A clockwise triangle is kept and a counter-clockwise one culled.
        dev->RSSetState(culling);
        Vertex tris[6] = {{0, 0, white, 16.5f, 2, 0}, {0, 0, white, 24, 2, 0},   {0, 0, white, 24, 10.5f, 0},
                          {0, 0, white, 16, 12, 0},   {0, 0, white, 16, 15, 0}, {0, 0, white, 20, 15, 0}};
        Draw(tris, 6);
        dev->RSSetState(nullptr);
        return ReadBack(view == backView ? back : texture, kWindowW, kWindowH);
    };
    const std::vector<uint8_t> inTexture = draw(textureView), inWindow = draw(backView);
    ASSERT_EQ(inTexture.size(), inWindow.size());
    for (uint32_t y = 0; y < uint32_t(kWindowH); ++y)
        for (uint32_t x = 0; x < uint32_t(kWindowW); ++x)
            ASSERT_EQ(PixelAt(inTexture, kWindowW, x, y) & 0xFFFFFFu, PixelAt(inWindow, kWindowW, x, y) & 0xFFFFFFu)
                << x << "," << y;
    EXPECT_EQ(white & 0xFFFFFFu, PixelAt(inWindow, kWindowW, 22, 4) & 0xFFFFFFu);
    EXPECT_EQ(0u, PixelAt(inWindow, kWindowW, 17, 14) & 0xFFFFFFu);
}

// Bound with a depth texture, or with another target, the back buffer goes
// back to its texture for the rest of the frame, keeping what was drawn into
// the window before; the present then shows both.
TEST_P(GLDevicePathsTest, TheBackBufferWithADepthTextureOrASecondTargetKeepsWhatTheWindowHeld) {
    UseEngineShaders();
    DevTexture2D* back = nullptr;
    DevTargetView* backView = SwapChainView(&back);
    ASSERT_NE(backView, nullptr);
    MakeTarget(kWindowW, kWindowH);
    DevTargetView* secondView = target;
    GPUTextureDesc dd = TextureDesc(kWindowW, kWindowH, kBind_DepthStencil, kFormat_D24_UNORM_S8_UINT);
    DevTexture2D* depth = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(dd, nullptr, &depth));
    Keep(depth);
    DevDepthView* depthView = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateDepthStencilView(depth, &depthView));
    Keep(depthView);
    const uint32_t red = Rgba(255, 0, 0, 255), green = Rgba(0, 255, 0, 255);
    for (int with = 0; with < 2; ++with) {
        SCOPED_TRACE(with == 0 ? "a depth texture" : "a second target");
        Bind(backView, nullptr, kWindowW, kWindowH);
        Clear(backView, 0, 0, 0, 1);
        DrawQuad(0, 0, 4, 4, red);
        DevTargetView* both[2] = {backView, secondView};
        dev->OMSetRenderTargets(with == 0 ? 1 : 2, both, with == 0 ? depthView : nullptr);
        if (with == 0) dev->ClearDepthStencilView(depthView, kClear_Depth | kClear_Stencil, 1.0f, 0);
        DrawQuad(8, 8, 12, 12, green);
        EXPECT_FALSE(GLGPUDevice_BackBufferInWindow(dev));
        std::vector<uint8_t> px = ReadBack(back, kWindowW, kWindowH);
        EXPECT_EQ(red, PixelAt(px, kWindowW, 1, 1));
        EXPECT_EQ(green, PixelAt(px, kWindowW, 9, 9));
        ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
        const std::vector<uint8_t> window = WindowPixels();
        EXPECT_EQ(red & 0xFFFFFFu, PixelAt(window, kWindowW, 1, 1) & 0xFFFFFFu);
        EXPECT_EQ(green & 0xFFFFFFu, PixelAt(window, kWindowW, 9, 9) & 0xFFFFFFu);
        // Bound alone again, the frame after the next present goes into the window.
        Bind(backView, nullptr, kWindowW, kWindowH);
        px = ReadBack(back, kWindowW, kWindowH);
        EXPECT_EQ(green, PixelAt(px, kWindowW, 9, 9));
        ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
        EXPECT_EQ(GetParam() && dev->DriverType() == kDriver_Warp, GLGPUDevice_BackBufferInWindow(dev));
    }
}

// The window keeps no alpha: on the software paths the back buffer is the
// window's own buffer only while every pixel it holds has alpha 1. Each row
// draws, clears or copies into the back buffer and alike into a texture of
// its size, both cleared opaque first; the back buffer reads back as the
// texture does, before the present and after it, and the window shows its
// colours. The back buffer is the window's buffer after the present where
// each of the row's calls left alpha 1 where it found it: an opaque quad of
// the engine's shaders over an opaque texture, a quad whose alpha is masked
// off or added at full weight. A row that leaves less after one that left
// the back buffer in the window takes the window's pixels with it first.
TEST_P(GLDevicePathsTest, TheBackBufferHoldsTheAlphaDrawnAsATextureDoes) {
    UseEngineShaders();
    DevTexture2D* back = nullptr;
    DevTargetView* backView = SwapChainView(&back);
    ASSERT_NE(backView, nullptr);
    DevTexture2D* texture = MakeTarget(kWindowW, kWindowH, kFormat_B8G8R8A8_UNORM);
    DevTargetView* textureView = target;
    DevTexture2D* halfClear = MakeTarget(kWindowW, kWindowH);
    DevTargetView* halfClearView = target;
    const bool software = GetParam() && dev->DriverType() == kDriver_Warp;
    const uint32_t half = Rgba(255, 0, 0, 128), green = Rgba(0, 255, 0, 255), white = Rgba(255, 255, 255, 255);
    auto blend = [&](bool on, uint32_t src, uint32_t dst, uint8_t mask) {
        GPUBlendDesc bd;
        bd.target.blendEnable = on;
        bd.target.srcBlend = bd.target.srcBlendAlpha = src;
        bd.target.destBlend = bd.target.destBlendAlpha = dst;
        bd.target.writeMask = mask;
        const float factor[4] = {0, 0, 0, 0};
        dev->OMSetBlendState(MakeState(bd), factor, 0xFFFFFFFFu);
    };
    struct Row {
        const char* name;
        std::function<void(DevTargetView*, DevTexture2D*)> draw;
        bool alphaOne;
    };
    const Row rows[] = {
        {"an opaque quad", [&](DevTargetView*, DevTexture2D*) { DrawQuad(2, 2, 10, 10, green); }, true},
        {"a half-alpha quad under the normal blend",
         [&](DevTargetView*, DevTexture2D*) {
             blend(true, kBlend_SrcAlpha, kBlend_InvSrcAlpha, 15);
             DrawQuad(4, 4, 20, 12, half);
         },
         false},
        {"a half-alpha quad with its alpha masked off",
         [&](DevTargetView*, DevTexture2D*) {
             blend(true, kBlend_SrcAlpha, kBlend_InvSrcAlpha, 7);
             DrawQuad(4, 4, 20, 12, half);
         },
         true},
        {"white weighed by the alpha a half-alpha quad left",
         [&](DevTargetView*, DevTexture2D*) {
             blend(true, kBlend_SrcAlpha, kBlend_InvSrcAlpha, 15);
             DrawQuad(4, 4, 20, 12, half);
             blend(true, kBlend_DestAlpha, kBlend_InvDestAlpha, 15);
             DrawQuad(0, 6, float(kWindowW), 10, white);
         },
         false},
        {"a half-alpha quad added at full weight",
         [&](DevTargetView*, DevTexture2D*) {
             blend(true, kBlend_SrcAlpha, kBlend_One, 15);
             DrawQuad(4, 4, 20, 12, half);
         },
         true},
        {"a rectangle cleared to alpha 0",
         [&](DevTargetView* v, DevTexture2D*) {
             const float rgba[4] = {1, 1, 0, 0};
             const GPURect rect{3, 3, 9, 7};
             dev->ClearRenderTargetRects(v, rgba, &rect, 1);
         },
         false},
        {"an opaque quad again", [&](DevTargetView*, DevTexture2D*) { DrawQuad(2, 2, 10, 10, green); }, true},
        {"a texture of half alpha copied in part",
         [&](DevTargetView*, DevTexture2D* t) {
             GPUBox box;
             box.right = 8;
             box.bottom = 8;
             dev->CopySubresourceRegion(t, 4, 2, halfClear, &box);
         },
         false},
        {"a texture of half alpha copied whole",
         [&](DevTargetView*, DevTexture2D* t) { ASSERT_TRUE(dev->CopyTexels(t, halfClear)); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bind(halfClearView, nullptr, kWindowW, kWindowH);
        Clear(halfClearView, 0.2f, 0.4f, 0.6f, 0.5f);
        DrawQuad(1, 1, 5, 5, green);
        for (DevTargetView* v : {textureView, backView}) {
            Bind(v, nullptr, kWindowW, kWindowH);
            Clear(v, 0, 0, 1, 1);
            blend(false, kBlend_One, kBlend_Zero, 15);
            row.draw(v, v == backView ? back : texture);
        }
        blend(false, kBlend_One, kBlend_Zero, 15);
        const std::vector<uint8_t> owed = ReadBack(texture, kWindowW, kWindowH);
        EXPECT_EQ(owed, ReadBack(back, kWindowW, kWindowH)) << "before the present";
        ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
        EXPECT_EQ(owed, ReadBack(back, kWindowW, kWindowH)) << "after the present";
        EXPECT_EQ(software && row.alphaOne, GLGPUDevice_BackBufferInWindow(dev));
        ASSERT_TRUE(WindowShowsTheColoursOf(owed));
    }
}

// Where nothing reads the back buffer's alpha, the frame stays in the
// window whatever alpha it leaves, and the present copies nothing; what the
// back buffer holds is still what the general paths give when something
// reads it later. Each frame draws alike into the back buffer and into a
// texture of its size: an opaque clear, a half-alpha quad, a surface of
// half alpha in one half (its left half in even frames, its right half in
// odd ones, cleared and drawn anew at the start of each frame) drawn over
// them, and a rectangle cleared to alpha 0. Frame 2 reads frame 1's back
// buffer after its surface took other texels: its colours alone first (the
// back buffer stays in the window), then with its alpha (it goes back to
// its texture), and so is the rest of that frame and the next one. Frames 4
// to 6 are drawn into the window again (frame 6 allocating nothing of the
// memory manager's), and frame 7 blends with the destination's alpha as the
// factors and is read.
TEST_P(GLDevicePathsTest, AFrameWhoseAlphaNothingReadsIsShownFromTheWindow) {
    UseEngineShaders();
    DevTexture2D* back = nullptr;
    DevTargetView* backView = SwapChainView(&back);
    ASSERT_NE(backView, nullptr);
    DevTexture2D* texture = MakeTarget(kWindowW, kWindowH, kFormat_B8G8R8A8_UNORM);
    DevTargetView* textureView = target;
    DevTexture2D* surface = MakeTarget(16, 16);
    DevTargetView* surfaceView = target;
    DevShaderView* surfaceSampled = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateShaderResourceView(surface, &surfaceSampled));
    Keep(surfaceSampled);
    const bool software = GetParam() && dev->DriverType() == kDriver_Warp;
    const uint32_t half = Rgba(255, 0, 0, 128), halfBrown = Rgba(0x0A, 0x1B, 0x2C, 128);
    const uint32_t white = Rgba(255, 255, 255, 255);
    // The states are made once: a frame then makes nothing of its own.
    DevBlendState* const normalBlend =
        MakeBlend(true, kBlend_SrcAlpha, kBlend_InvSrcAlpha, kBlend_SrcAlpha, kBlend_InvSrcAlpha);
    DevBlendState* const destAlphaBlend = MakeBlend(true, kBlend_DestAlpha, kBlend_InvDestAlpha, kBlend_One, kBlend_Zero);
    DevBlendState* const noBlend = MakeBlend(false, kBlend_One, kBlend_Zero, kBlend_One, kBlend_Zero);
    const float factor[4] = {0, 0, 0, 0};
    auto normal = [&] { dev->OMSetBlendState(normalBlend, factor, 0xFFFFFFFFu); };
    auto makeSurface = [&](int frame) {
        Bind(surfaceView, nullptr, 16, 16);
        Clear(surfaceView, 1, 1, 1, 0);
        normal();
        const float left = frame % 2 == 0 ? 0.0f : 8.0f;
        DrawQuad(left, 0, left + 8, 16, halfBrown);
    };
    auto drawFrame = [&](DevTargetView* v, bool destAlpha) {
        Bind(v, nullptr, kWindowW, kWindowH);
        Clear(v, 0, 0, 1, 1);
        normal();
        DrawQuad(4, 4, 40, 20, half);
        dev->PSSetShaderResource(0, surfaceSampled);
        DrawQuad(8, 8, 24, 24, white);
        dev->PSSetShaderResource(0, whiteView);
        const float none[4] = {1, 1, 0, 0};
        const GPURect rect{30, 30, 36, 34};
        dev->ClearRenderTargetRects(v, none, &rect, 1);
        if (destAlpha) {
            dev->OMSetBlendState(destAlphaBlend, factor, 0xFFFFFFFFu);
            DrawQuad(0, 10, float(kWindowW), 28, white);
        }
        dev->OMSetBlendState(noBlend, factor, 0xFFFFFFFFu);
    };
    auto presentPixels = [&] {
        GLDeviceCounts c;
        EXPECT_TRUE(GLGPUDevice_ReadCounts(dev, &c));
        return c.presentPixels;
    };
    auto colours = [](std::vector<uint8_t> px) {
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 0;
        return px;
    };
    int64_t bytes = 0, blocks = 0;
    for (int frame = 1; frame <= 7; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        if (frame == 6) {
            bytes = MemoryManager::TotalBytes();
            blocks = MemoryManager::TotalBlocks();
        }
        makeSurface(frame);
        if (frame == 2) {
            // Frame 1's back buffer, its colours alone: read from the window.
            const std::vector<uint8_t> owed = ReadBack(texture, kWindowW, kWindowH);
            std::vector<uint8_t> shown(owed.size());
            GPUTextureDesc d = TextureDesc(kWindowW, kWindowH, 0);
            d.usage = kUsage_Staging;
            d.cpuAccess = kCpuAccess_Read;
            DevTexture2D* staging = nullptr;
            ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(d, nullptr, &staging));
            Keep(staging);
            dev->CopySubresourceColours(staging, 0, 0, back, nullptr);
            GPUMapped m;
            ASSERT_EQ(kGPU_OK, dev->MapTexture(staging, kMap_Read, &m));
            std::memcpy(shown.data(), m.data, shown.size());
            dev->UnmapTexture(staging);
            EXPECT_EQ(colours(owed), colours(shown));
            EXPECT_EQ(software, GLGPUDevice_BackBufferInWindow(dev)) << "after a read of the colours alone";
            // And with its alpha: the general paths' pixels, from the back buffer's texture.
            EXPECT_EQ(owed, ReadBack(back, kWindowW, kWindowH)) << "the last frame's back buffer";
            EXPECT_FALSE(GLGPUDevice_BackBufferInWindow(dev)) << "after a read of its alpha";
        }
        const bool destAlpha = frame == 7;
        drawFrame(textureView, destAlpha);
        drawFrame(backView, destAlpha);
        // The frame that read the alpha and the next one are drawn into the texture.
        const bool inWindow = software && frame != 2 && frame != 3 && !destAlpha;
        EXPECT_EQ(inWindow, GLGPUDevice_BackBufferInWindow(dev)) << "before the present";
        const int64_t copied = presentPixels();
        ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
        if (frame == 6) {
            EXPECT_EQ(bytes, MemoryManager::TotalBytes()) << "a frame into the window allocates nothing";
            EXPECT_EQ(blocks, MemoryManager::TotalBlocks()) << "a frame into the window allocates nothing";
        }
        // The frames that read no alpha from the window copy nothing at the present.
        EXPECT_EQ(inWindow ? 0 : int64_t(kWindowW) * kWindowH, presentPixels() - copied);
        const std::vector<uint8_t> owed = ReadBack(texture, kWindowW, kWindowH);
        ASSERT_TRUE(WindowShowsTheColoursOf(owed));
        if (destAlpha) {
            EXPECT_EQ(owed, ReadBack(back, kWindowW, kWindowH)) << "after the destination's alpha";
        }
    }
}

// A frame that binds the back buffer with a depth texture after drawing
// alpha below 1 into the window gives up the record of that alpha: the
// record is drawn again into the back buffer's texture. Where every frame
// does so, the window is tried again after 2 frames, then 4, 8, 16; each
// frame holds what the general paths give all the same. (A frame that reads
// the alpha while the back buffer is its texture keeps it there.)
TEST_P(GLDevicePathsTest, FramesThatGiveTheirAlphaRecordUpEachTimeTryTheWindowSeldomer) {
    UseEngineShaders();
    DevTexture2D* back = nullptr;
    DevTargetView* backView = SwapChainView(&back);
    ASSERT_NE(backView, nullptr);
    DevTexture2D* texture = MakeTarget(kWindowW, kWindowH, kFormat_B8G8R8A8_UNORM);
    DevTargetView* textureView = target;
    const bool software = GetParam() && dev->DriverType() == kDriver_Warp;
    GPUTextureDesc dd = TextureDesc(kWindowW, kWindowH, kBind_DepthStencil, kFormat_D24_UNORM_S8_UINT);
    DevTexture2D* depth = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(dd, nullptr, &depth));
    Keep(depth);
    DevDepthView* depthView = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateDepthStencilView(depth, &depthView));
    Keep(depthView);
    DevBlendState* const normal =
        MakeBlend(true, kBlend_SrcAlpha, kBlend_InvSrcAlpha, kBlend_SrcAlpha, kBlend_InvSrcAlpha);
    DevBlendState* const none = MakeBlend(false, kBlend_One, kBlend_Zero, kBlend_One, kBlend_Zero);
    const float factor[4] = {0, 0, 0, 0};
    std::vector<int> tried;
    for (int frame = 1; frame <= 40; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        bool inWindow = false;
        for (DevTargetView* v : {textureView, backView}) {
            Bind(v, nullptr, kWindowW, kWindowH);
            Clear(v, 0, 0, 1, 1);
            dev->OMSetBlendState(normal, factor, 0xFFFFFFFFu);
            DrawQuad(4, 4, float(4 + frame), 20, Rgba(255, 0, 0, 128));
            inWindow = GLGPUDevice_BackBufferInWindow(dev);
            Bind(v, depthView, kWindowW, kWindowH);
            dev->OMSetBlendState(none, factor, 0xFFFFFFFFu);
            DrawQuad(30, 30, 40, 40, Rgba(0, 255, 0, 255));
        }
        if (inWindow) tried.push_back(frame);
        ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
        ASSERT_TRUE(WindowShowsTheColoursOf(ReadBack(texture, kWindowW, kWindowH)));
    }
    EXPECT_EQ(ReadBack(texture, kWindowW, kWindowH), ReadBack(back, kWindowW, kWindowH));
    const std::vector<int> windowed = {1, 3, 7, 15, 31};
    EXPECT_EQ(software ? windowed : std::vector<int>(), tried);
}

// The window takes a new size at once (a script's window_set_size) while
// the swap chain keeps its own until the display is reset: each frame drawn
// into the back buffer in between is stretched whole over the window, and
// so is one after the window shrank again below the reset buffers. The
// frame's top-left quarter is one colour and the rest another; the middle
// of each quarter of the window shows them.
TEST_P(GLDevicePathsTest, AFrameAfterTheWindowTookAnotherSizeShowsWholeOverIt) {
    DevTexture2D* back = nullptr;
    DevTargetView* backView = SwapChainView(&back);
    ASSERT_NE(backView, nullptr);
    auto sizeWindow = [&](int w, int h) {
        SDL_SetWindowSize(m_window, w, h);
        for (int i = 0; i < 200; ++i) {
            SDL_PumpEvents();
            int dw = 0, dh = 0;
            SDL_GL_GetDrawableSize(m_window, &dw, &dh);
            if (dw == w && dh == h) return;
            SDL_Delay(5);
        }
        FAIL() << "the window did not take " << w << " x " << h;
    };
    struct Frame {
        const char* what;
        int windowW, windowH;  // the window's size before the frame
        int buffersW, buffersH;
    };
    const Frame frames[] = {
        {"at the window's size", kWindowW, kWindowH, kWindowW, kWindowH},
        {"the window grown", 2 * kWindowW, 2 * kWindowH, kWindowW, kWindowH},
        {"the window grown, the next frame", 2 * kWindowW, 2 * kWindowH, kWindowW, kWindowH},
        {"the buffers grown too", 2 * kWindowW, 2 * kWindowH, 2 * kWindowW, 2 * kWindowH},
        {"the window shrunk", kWindowW, kWindowH, 2 * kWindowW, 2 * kWindowH},
        {"the buffers shrunk too", kWindowW, kWindowH, kWindowW, kWindowH},
    };
    const uint32_t colours[][2] = {{Rgba(255, 0, 0, 255), Rgba(0, 0, 255, 255)},
                                   {Rgba(0, 255, 0, 255), Rgba(255, 0, 255, 255)}};
    int n = 0, buffersW = kWindowW;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        sizeWindow(f.windowW, f.windowH);
        if (f.buffersW != buffersW) {
            ASSERT_EQ(kGPU_OK, dev->ResizeBuffers(f.buffersW, f.buffersH));
        }
        buffersW = f.buffersW;
        const uint32_t rest = colours[n % 2][0], corner = colours[n % 2][1];
        ++n;
        Bind(backView, nullptr, uint32_t(f.buffersW), uint32_t(f.buffersH));
        Clear(backView, float(rest & 0xFF) / 255.0f, float((rest >> 8) & 0xFF) / 255.0f,
              float((rest >> 16) & 0xFF) / 255.0f, 1);
        DrawQuad(0, 0, float(f.buffersW / 2), float(f.buffersH / 2), corner);
        ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
        std::vector<uint8_t> px(size_t(f.windowW) * size_t(f.windowH) * 4);
        ASSERT_TRUE(GLGPUDevice_ReadWindow(dev, 0, 0, f.windowW, f.windowH, px.data()));
        const uint32_t w = uint32_t(f.windowW), h = uint32_t(f.windowH);
        EXPECT_EQ(corner & 0xFFFFFFu, PixelAt(px, w, w / 4, h / 4) & 0xFFFFFFu) << "top-left";
        EXPECT_EQ(rest & 0xFFFFFFu, PixelAt(px, w, 3 * w / 4, h / 4) & 0xFFFFFFu) << "top-right";
        EXPECT_EQ(rest & 0xFFFFFFu, PixelAt(px, w, w / 4, 3 * h / 4) & 0xFFFFFFu) << "bottom-left";
        EXPECT_EQ(rest & 0xFFFFFFu, PixelAt(px, w, 3 * w / 4, 3 * h / 4) & 0xFFFFFFu) << "bottom-right";
        // The window's buffer takes a new size at its first use after a
        // swap, and the read above was one: the window is presented once
        // more, as the next frame of a run would be before it is resized.
        ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
    }
}

// A clear of rectangles leaves the rest of the target as it was, in a texture
// and in the back buffer, over a whole clear still waiting.
TEST_P(GLDevicePathsTest, RectangleClearsKeepTheRest) {
    DevTexture2D* back = nullptr;
    DevTargetView* backView = SwapChainView(&back);
    ASSERT_NE(backView, nullptr);
    DevTexture2D* texture = MakeTarget(kWindowW, kWindowH);
    const GPURect rects[2] = {{0, 0, kWindowW, 3}, {50, 5, 80, 9}};  // the second runs off the right edge
    const float blue[4] = {0, 0, 1, 1};
    auto inRects = [&](uint32_t x, uint32_t y) { return y < 3 || (x >= 50 && y >= 5 && y < 9); };
    for (DevTargetView* view : {target, backView}) {
        SCOPED_TRACE(view == backView ? "back buffer" : "texture");
        Bind(view, nullptr, kWindowW, kWindowH);
        Clear(view, 1, 0, 0, 1);
        dev->ClearRenderTargetRects(view, blue, rects, 2);
        DrawQuad(0, kWindowH - 2, 2, kWindowH, Rgba(0, 255, 0, 255));
        const std::vector<uint8_t> px = ReadBack(view == backView ? back : texture, kWindowW, kWindowH);
        for (uint32_t y = 0; y < uint32_t(kWindowH - 2); ++y)
            for (uint32_t x = 0; x < uint32_t(kWindowW); ++x)
                ASSERT_EQ(inRects(x, y) ? Rgba(0, 0, 255, 255) : Rgba(255, 0, 0, 255), PixelAt(px, kWindowW, x, y))
                    << x << "," << y;
        EXPECT_EQ(Rgba(0, 255, 0, 255), PixelAt(px, kWindowW, 1, kWindowH - 1));
    }
}

// A draw that can change no pixel of its target is left out on the
// software paths: the engine's own shader pair (whose alpha is the vertex
// colour's times at most 1), every vertex's alpha 0, a blend that keeps the
// target where the source alpha is 0 and reads no constant, and no depth or
// stencil written. Each row draws a red quad over a target cleared blue at
// half alpha and reads the target back: a row left out leaves it as it was,
// any other draws (and keeps what GL gives) on both paths. The vertices are
// mapped in, or uploaded into a buffer of their own while the target's pass
// is recorded (over vertices of the other alpha): the upload decides.
TEST_P(GLDevicePathsTest, ADrawThatCanChangeNoPixelIsLeftOut) {
    const bool software = GetParam() && dev->DriverType() == kDriver_Warp;
    GPUShaderBinding vsBuffers[] = {{"TestTransform", 0}};
    GPUShaderSource vs{gltest::kVertexSource, sizeof gltest::kVertexSource - 1, vsBuffers, 1, nullptr, 0};
    vs.alphaFromColour = true;
    DevVertexShader* engineVs = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateVertexShader(vs, &engineVs));
    Keep(engineVs);
    GPUShaderBinding psBuffers[] = {{"TestPixel", 0}};
    GPUShaderBinding psSamplers[] = {{"simpleTexture", 0}};
    GPUShaderSource ps{gltest::kPixelSource, sizeof gltest::kPixelSource - 1, psBuffers, 1, psSamplers, 1};
    ps.alphaFromColour = true;
    DevPixelShader* enginePs = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreatePixelShader(ps, &enginePs));
    Keep(enginePs);
    const GPUTextureDesc dd = TextureDesc(16, 16, kBind_DepthStencil, kFormat_D24_UNORM_S8_UINT);
    DevTexture2D* depth = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(dd, nullptr, &depth));
    Keep(depth);
    DevDepthView* depthView = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateDepthStencilView(depth, &depthView));
    Keep(depthView);
    GPUDepthStencilDesc writes;  // the test and the write on
    DevDepthStencilState* depthWrites = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateDepthStencilState(writes, &depthWrites));
    Keep(depthWrites);
    GPUDepthStencilDesc testsOnly;
    testsOnly.depthWriteMask = kDepthWrite_Zero;
    testsOnly.depthFunc = kCompare_Always;
    DevDepthStencilState* depthTests = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateDepthStencilState(testsOnly, &depthTests));
    Keep(depthTests);
    struct Row {
        const char* what;
        bool blend;
        uint32_t src, dest, op, srcAlpha, destAlpha;
        uint8_t alpha, lastAlpha;  // of every vertex but the last, and of the last
        bool engine;               // the engine's own shader pair
        int depth;                 // 0 none, 1 a depth texture not written, 2 written
        bool leftOut;              // on the software paths
        bool upload = false;       // the vertices uploaded while the pass is recorded
    };
    constexpr uint32_t kSA = kBlend_SrcAlpha, kISA = kBlend_InvSrcAlpha, kOne = kBlend_One, kZero = kBlend_Zero;
    const Row rows[] = {
        {"normal blend, alpha 0", true, kSA, kISA, kBlendOp_Add, kSA, kISA, 0, 0, true, 0, true},
        {"additive blend, alpha 0", true, kSA, kOne, kBlendOp_Add, kSA, kOne, 0, 0, true, 0, true},
        {"subtracted from the target, alpha 0", true, kSA, kOne, kBlendOp_RevSubtract, kSA, kOne, 0, 0, true, 0,
         true},
        {"depth tested, not written, alpha 0", true, kSA, kISA, kBlendOp_Add, kSA, kISA, 0, 0, true, 1, true},
        {"one vertex not alpha 0", true, kSA, kISA, kBlendOp_Add, kSA, kISA, 0, 255, true, 0, false},
        {"no blending", false, kOne, kZero, kBlendOp_Add, kOne, kZero, 0, 0, true, 0, false},
        {"source factor one", true, kOne, kISA, kBlendOp_Add, kOne, kISA, 0, 0, true, 0, false},
        {"alpha kept nowhere", true, kSA, kISA, kBlendOp_Add, kSA, kZero, 0, 0, true, 0, false},
        {"the target taken from the source", true, kSA, kOne, kBlendOp_Subtract, kSA, kOne, 0, 0, true, 0, false},
        {"a constant read", true, kSA, kBlend_InvBlendFactor, kBlendOp_Add, kSA, kISA, 0, 0, true, 0, false},
        {"a game's shader", true, kSA, kISA, kBlendOp_Add, kSA, kISA, 0, 0, false, 0, false},
        {"depth written", true, kSA, kISA, kBlendOp_Add, kSA, kISA, 0, 0, true, 2, false},
        {"alpha 0 uploaded over alpha 255", true, kSA, kISA, kBlendOp_Add, kSA, kISA, 0, 0, true, 0, true, true},
        {"alpha 255 uploaded over alpha 0", true, kSA, kISA, kBlendOp_Add, kSA, kISA, 255, 255, true, 0, false,
         true},
    };
    // The uploaded rows' buffer, holding the quad at the other alpha before the upload.
    auto uploadedQuad = [&](uint8_t alpha) {
        Vertex q[6];
        Quad(q, 0, 0, 16, 16, Rgba(255, 0, 0, alpha));
        return MakeBuffer(sizeof q, kBind_VertexBuffer, q);
    };
    DevTexture2D* t = MakeTarget(16, 16);
    DevTargetView* view = target;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        dev->OMSetRenderTargets(1, &view, r.depth ? depthView : nullptr);
        Clear(view, 0, 0, 1, 0.5f);
        if (r.depth) dev->ClearDepthStencilView(depthView, kClear_Depth | kClear_Stencil, 1.0f, 0);
        const std::vector<uint8_t> before = ReadBack(t, 16, 16);
        GPUBlendDesc bd;
        bd.target = GPUTargetBlendDesc{r.blend,     r.src, r.dest, r.op, r.srcAlpha, r.destAlpha,
                                       r.op == kBlendOp_Subtract ? kBlendOp_Add : r.op, 15};
        DevBlendState* b = nullptr;
        ASSERT_EQ(kGPU_OK, dev->CreateBlendState(bd, &b));
        const float factor[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        dev->OMSetBlendState(Keep(b), factor, 0xFFFFFFFFu);
        dev->OMSetDepthStencilState(r.depth == 2 ? depthWrites : depthTests, 0);
        dev->VSSetShader(r.engine ? engineVs : vshader);
        dev->PSSetShader(r.engine ? enginePs : pshader);
        Vertex q[6];
        Quad(q, 0, 0, 16, 16, Rgba(255, 0, 0, r.alpha));
        q[5].colour = Rgba(255, 0, 0, r.lastAlpha);
        DevBuffer* uploaded = r.upload ? uploadedQuad(r.alpha == 0 ? 255 : 0) : nullptr;
        GLDeviceCounts c0, c1;
        ASSERT_TRUE(GLGPUDevice_ReadCounts(dev, &c0));
        if (r.upload) {
            // A pass begins again (the counts carried out the last), and the upload waits in it.
            dev->OMSetRenderTargets(0, nullptr, nullptr);
            dev->OMSetRenderTargets(1, &view, nullptr);
            dev->UpdateBuffer(uploaded, q);
            dev->IASetVertexBuffer(uploaded, sizeof(Vertex), 0);
            dev->Draw(6, 0);
        } else {
            Draw(q, 6);
        }
        ASSERT_TRUE(GLGPUDevice_ReadCounts(dev, &c1));
        const std::vector<uint8_t> after = ReadBack(t, 16, 16);
        EXPECT_EQ(software && r.leftOut ? 1 : 0, c1.drawsLeftOut - c0.drawsLeftOut);
        EXPECT_EQ(software && r.leftOut ? 0 : 1, c1.draws - c0.draws);
        if (r.leftOut) {
            EXPECT_EQ(before, after) << "a draw left out changes nothing";
        }
    }
    dev->VSSetShader(vshader);
    dev->PSSetShader(pshader);
}

// The fragments drawn while counted (a 5 x 3 quad), the passes (work into
// another target starts one, a target bound with nothing done in it is
// none) and the buffer maps (one a draw here).
TEST_F(GLDeviceTest, CountedFragmentsAreThePixelsDrawnAndPassesTheRunsOfWorkIntoATarget) {
    MakeTarget(16, 8);
    DevTargetView* first = target;
    MakeTarget(16, 8);
    DevTargetView* second = target;
    MakeTarget(16, 8);
    DevTargetView* unused = target;
    GLDeviceCounts before, after;
    Bind(first, nullptr, 16, 8);
    ASSERT_TRUE(GLGPUDevice_ReadCounts(dev, &before));
    EXPECT_TRUE(GLGPUDevice_CountFragments(dev, true));
    EXPECT_FALSE(GLGPUDevice_CountFragments(dev, true));  // already counting
    DrawQuad(2, 1, 7, 4, Rgba(255, 255, 255, 255));
    EXPECT_TRUE(GLGPUDevice_CountFragments(dev, false));
    Bind(unused, nullptr, 16, 8);
    Bind(second, nullptr, 16, 8);
    Clear(second, 0, 0, 0, 1);
    DrawQuad(0, 0, 1, 1, Rgba(255, 255, 255, 255));
    Bind(first, nullptr, 16, 8);
    DrawQuad(0, 0, 1, 1, Rgba(255, 255, 255, 255));
    ASSERT_TRUE(GLGPUDevice_ReadCounts(dev, &after));
    EXPECT_EQ(after.fragments - before.fragments, 15);
    EXPECT_EQ(after.draws - before.draws, 3);
    EXPECT_EQ(after.vertices - before.vertices, 18);
    EXPECT_EQ(after.clears - before.clears, 1);
    EXPECT_EQ(after.passes - before.passes, 3);
    EXPECT_EQ(after.maps - before.maps, 3);
}

INSTANTIATE_TEST_SUITE_P(Paths, GLDevicePathsTest, ::testing::Bool(), PathsName);

}  // namespace test_gl_device
