// A pass into a surface that comes between two runs of draws into another
// target: on a software rasterizer the device carries it out first when
// neither reads what the other draws, so that the other target's draws go to
// the rasterizer as one pass. Whatever the order, every target reads as if
// each call had been carried out as it came; a flush of the device between
// the calls gives that order, and each frame below is drawn both ways.
#include <functional>
#include <string>

#include "tests/host/gl/GLTestSupport.h"

namespace test_gl_pass_order {

using gltest::GLDeviceTest;
using gltest::Rgba;
using gltest::Vertex;

constexpr uint32_t kSceneW = 32, kSceneH = 16, kLayerW = 16, kLayerH = 8;
const uint32_t kRed = Rgba(255, 0, 0, 255);
const uint32_t kGreen = Rgba(0, 255, 0, 255);
const uint32_t kBlue = Rgba(0, 0, 255, 255);
const uint32_t kWhite = Rgba(255, 255, 255, 255);

class GLPassOrderTest : public GLDeviceTest {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        MakeRing(400, &ring);
        if (HasFatalFailure()) return;
        MakeTarget(1, 1);
        idle = target;
    }

    // One run of a frame: a scene and a layer, fresh, and what they read after it.
    struct Run {
        DevTexture2D* scene = nullptr;
        DevTargetView* sceneTarget = nullptr;
        DevShaderView* sceneView = nullptr;
        DevTexture2D* layer = nullptr;
        DevTargetView* layerTarget = nullptr;
        DevShaderView* layerView = nullptr;
        std::vector<uint8_t> scenePixels, layerPixels;
        int64_t passes = 0;
    };
    void MakeRun(Run* r) {
        r->scene = MakeTarget(kSceneW, kSceneH);
        r->sceneTarget = target;
        ASSERT_EQ(kGPU_OK, dev->CreateShaderResourceView(r->scene, &r->sceneView));
        Keep(r->sceneView);
        r->layer = MakeTarget(kLayerW, kLayerH);
        r->layerTarget = target;
        ASSERT_EQ(kGPU_OK, dev->CreateShaderResourceView(r->layer, &r->layerView));
        Keep(r->layerView);
        Bind(idle, nullptr, 1, 1);
    }

    // A quad appended to the ring, as the engine's batches are.
    void Quad(float x0, float y0, float x1, float y1, uint32_t colour) {
        Vertex q[6];
        GLDeviceTest::Quad(q, x0, y0, x1, y1, colour);
        DrawInRing(ring, used, size_t(sizeof(Vertex) * 6 * 400), q);
    }
    // The pixel-to-clip transform of a w x h target, into the constant buffer.
    void Transform(uint32_t w, uint32_t h) {
        const float m[16] = {2.0f / float(w), 0, 0, 0, 0, -2.0f / float(h), 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
        dev->UpdateBuffer(transform, m);
    }
    // Binds a target with its viewport, leaving the transform as it is.
    void Target(DevTargetView* view, uint32_t w, uint32_t h) {
        dev->OMSetRenderTargets(1, &view, nullptr);
        GPUViewport vp;
        vp.width = float(w);
        vp.height = float(h);
        dev->RSSetViewport(vp);
    }

    // Draws the frame twice on fresh targets, once as it comes and once with
    // the device flushed at each `between` (every call then carried out
    // before the next pass), and expects the same pixels of both.
    void DrawBothWays(const std::function<void(Run&, const std::function<void()>&)>& frame, Run* fast, Run* inOrder) {
        for (Run* r : {fast, inOrder}) {
            MakeRun(r);
            if (HasFatalFailure()) return;
            GLDeviceCounts before, after;
            ASSERT_TRUE(GLGPUDevice_ReadCounts(dev, &before));
            frame(*r, [&] {
                if (r == inOrder) dev->Flush();
            });
            Bind(idle, nullptr, 1, 1);
            ASSERT_TRUE(GLGPUDevice_ReadCounts(dev, &after));
            r->passes = after.passes - before.passes;
            dev->PSSetShaderResource(0, whiteView);
            r->scenePixels = ReadBack(r->scene, kSceneW, kSceneH);
            r->layerPixels = ReadBack(r->layer, kLayerW, kLayerH);
        }
        EXPECT_EQ(fast->scenePixels, inOrder->scenePixels);
        EXPECT_EQ(fast->layerPixels, inOrder->layerPixels);
    }

    bool Reorders() const { return dev->DriverType() == kDriver_Warp; }

    DevBuffer* ring = nullptr;
    size_t used = 0;
    DevTargetView* idle = nullptr;
};

// The menu's dust: the scene's draws, the layer drawn into its surface, the
// layer laid over the scene. The layer's pass goes first, and the scene's
// draws before and after it make one pass.
TEST_F(GLPassOrderTest, ALayerDrawnBetweenTheScenesDrawsGoesFirstAndTheSceneIsOnePass) {
    Run fast, inOrder;
    DrawBothWays(
        [&](Run& r, const std::function<void()>& between) {
            Bind(r.sceneTarget, nullptr, kSceneW, kSceneH);
            Clear(r.sceneTarget, 0, 0, 0, 1);
            Quad(0, 0, 16, 16, kRed);
            between();
            Bind(r.layerTarget, nullptr, kLayerW, kLayerH);
            Clear(r.layerTarget, 0, 0, 1, 1);
            Quad(2, 2, 6, 6, kGreen);
            between();
            Bind(r.sceneTarget, nullptr, kSceneW, kSceneH);
            dev->PSSetShaderResource(0, r.layerView);
            Quad(16, 0, 32, 8, kWhite);
            dev->PSSetShaderResource(0, whiteView);
        },
        &fast, &inOrder);
    EXPECT_EQ(kRed, PixelAt(fast.scenePixels, kSceneW, 3, 3));
    EXPECT_EQ(kBlue, PixelAt(fast.scenePixels, kSceneW, 16, 0));
    EXPECT_EQ(kGreen, PixelAt(fast.scenePixels, kSceneW, 19, 3));
    EXPECT_EQ(Rgba(0, 0, 0, 255), PixelAt(fast.scenePixels, kSceneW, 20, 12));
    EXPECT_EQ(3, inOrder.passes);
    if (Reorders()) { EXPECT_EQ(2, fast.passes); }
}

// What the calls read whatever the order: the constants a draw finds that
// were set before its pass, or by the pass carried out first; a layer drawn
// over what the scene drew before it; a scene that shows the layer before
// and after the layer's pass redraws it; a depth texture the two share.
TEST_F(GLPassOrderTest, EveryDrawReadsWhatItWouldAsTheCallsCame) {
    struct Case {
        const char* name;
        std::function<void(Run&, const std::function<void()>&)> frame;
    };
    DevTexture2D* depthTexture = nullptr;
    const GPUTextureDesc dd = TextureDesc(kSceneW, kSceneH, kBind_DepthStencil, kFormat_D24_UNORM_S8_UINT);
    ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(dd, nullptr, &depthTexture));
    Keep(depthTexture);
    DevDepthView* depth = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateDepthStencilView(depthTexture, &depth));
    Keep(depth);
    const Case cases[] = {
        {"the scene's later draws take the layer's transform",
         [&](Run& r, const std::function<void()>& between) {
             Bind(r.sceneTarget, nullptr, kSceneW, kSceneH);
             Clear(r.sceneTarget, 0, 0, 0, 1);
             Quad(0, 0, 8, 8, kRed);
             between();
             Bind(r.layerTarget, nullptr, kLayerW, kLayerH);
             Clear(r.layerTarget, 0, 0, 1, 1);
             Quad(0, 0, 4, 4, kGreen);
             between();
             Target(r.sceneTarget, kSceneW, kSceneH);
             Quad(8, 0, 12, 4, kBlue);  // 16 x 8 pixels a unit: half the scene
         }},
        {"the scene's first draws keep the transform set before them",
         [&](Run& r, const std::function<void()>& between) {
             Transform(kSceneW, kSceneH);
             Target(r.sceneTarget, kSceneW, kSceneH);
             Clear(r.sceneTarget, 0, 0, 0, 1);
             Quad(0, 0, 8, 8, kRed);
             between();
             Target(r.layerTarget, kLayerW, kLayerH);
             Transform(kLayerW, kLayerH);
             Clear(r.layerTarget, 0, 0, 1, 1);
             Quad(0, 0, 4, 4, kGreen);
             between();
             Target(r.sceneTarget, kSceneW, kSceneH);
             Quad(12, 0, 16, 2, kBlue);
         }},
        {"the layer's draws take the texture the scene's draws bound",
         [&](Run& r, const std::function<void()>& between) {
             const uint32_t red = kRed;
             DevShaderView* redView = MakeTextureView(1, 1, &red);
             Bind(r.sceneTarget, nullptr, kSceneW, kSceneH);
             Clear(r.sceneTarget, 0, 0, 0, 1);
             Quad(0, 0, 8, 8, kWhite);
             dev->PSSetShaderResource(0, redView);
             Quad(8, 0, 16, 8, kWhite);
             between();
             Bind(r.layerTarget, nullptr, kLayerW, kLayerH);
             Clear(r.layerTarget, 0, 0, 1, 1);
             Quad(0, 0, 4, 4, kWhite);
             between();
             Bind(r.sceneTarget, nullptr, kSceneW, kSceneH);
             dev->PSSetShaderResource(0, whiteView);
             Quad(16, 0, 20, 4, kGreen);
         }},
        {"the layer shows the scene drawn before it",
         [&](Run& r, const std::function<void()>& between) {
             Bind(r.sceneTarget, nullptr, kSceneW, kSceneH);
             Clear(r.sceneTarget, 0, 0, 0, 1);
             Quad(0, 0, 32, 16, kRed);
             between();
             Bind(r.layerTarget, nullptr, kLayerW, kLayerH);
             dev->PSSetShaderResource(0, r.sceneView);
             Quad(0, 0, 16, 8, kWhite);
             dev->PSSetShaderResource(0, whiteView);
             between();
             Bind(r.sceneTarget, nullptr, kSceneW, kSceneH);
             Quad(0, 0, 4, 4, kGreen);
         }},
        {"the scene shows the layer before and after the layer is drawn again",
         [&](Run& r, const std::function<void()>& between) {
             Bind(r.layerTarget, nullptr, kLayerW, kLayerH);
             Clear(r.layerTarget, 1, 0, 0, 1);
             between();
             Bind(r.sceneTarget, nullptr, kSceneW, kSceneH);
             Clear(r.sceneTarget, 0, 0, 0, 1);
             dev->PSSetShaderResource(0, r.layerView);
             Quad(0, 0, 16, 8, kWhite);
             dev->PSSetShaderResource(0, whiteView);
             between();
             Bind(r.layerTarget, nullptr, kLayerW, kLayerH);
             Clear(r.layerTarget, 0, 1, 0, 1);
             between();
             Bind(r.sceneTarget, nullptr, kSceneW, kSceneH);
             dev->PSSetShaderResource(0, r.layerView);
             Quad(16, 8, 32, 16, kWhite);
             dev->PSSetShaderResource(0, whiteView);
         }},
        {"a depth texture the scene and the layer share",
         [&](Run& r, const std::function<void()>& between) {
             GPUDepthStencilDesc on;
             on.depthFunc = kCompare_Less;
             DevDepthStencilState* tested = nullptr;
             ASSERT_EQ(kGPU_OK, dev->CreateDepthStencilState(on, &tested));
             Keep(tested);
             dev->OMSetRenderTargets(1, &r.sceneTarget, depth);
             Clear(r.sceneTarget, 0, 0, 0, 1);
             dev->ClearDepthStencilView(depth, kClear_Depth | kClear_Stencil, 1.0f, 0);
             dev->OMSetDepthStencilState(tested, 0);
             Transform(kSceneW, kSceneH);
             Quad(0, 0, 8, 8, kRed);
             between();
             dev->OMSetRenderTargets(1, &r.layerTarget, depth);
             Quad(16, 0, 32, 16, kGreen);  // the depth texture's pixels 8..16 x 0..8, beside the red quad's
             between();
             dev->OMSetRenderTargets(1, &r.sceneTarget, depth);
             Quad(0, 0, 16, 16, kBlue);
             GPUDepthStencilDesc off;
             off.depthEnable = false;
             DevDepthStencilState* untested = nullptr;
             ASSERT_EQ(kGPU_OK, dev->CreateDepthStencilState(off, &untested));
             dev->OMSetDepthStencilState(Keep(untested), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run fast, inOrder;
        DrawBothWays(c.frame, &fast, &inOrder);
    }
}

// A layer whose pass repeats the last one is left out between the scene's
// draws; the scene's later draws still find the state and constants the
// layer's calls set, frame after frame.
TEST_F(GLPassOrderTest, ALayerPassLeftOutBetweenTheScenesDrawsLeavesTheSceneItsState) {
    Run fast, inOrder;
    for (Run* r : {&fast, &inOrder}) MakeRun(r);
    const uint32_t red = kRed;
    DevShaderView* redView = MakeTextureView(1, 1, &red);
    GLDeviceCounts before, after;
    ASSERT_TRUE(GLGPUDevice_ReadCounts(dev, &before));
    for (int32_t frame = 0; frame < 5; ++frame) {
        for (Run* r : {&fast, &inOrder}) {
            auto between = [&] {
                if (r == &inOrder) dev->Flush();
            };
            Bind(r->sceneTarget, nullptr, kSceneW, kSceneH);
            Clear(r->sceneTarget, 0, 0, 0, 1);
            Quad(float(frame), 8, float(frame + 4), 12, kGreen);
            between();
            Bind(r->layerTarget, nullptr, kLayerW, kLayerH);
            Clear(r->layerTarget, 0, 0, 1, 1);
            dev->PSSetShaderResource(0, redView);
            Quad(2, 2, 6, 6, kWhite);
            between();
            Target(r->sceneTarget, kSceneW, kSceneH);
            Quad(8, 0, 12, 4, kWhite);  // red, in the layer's units: the scene's pixels 16..24 x 0..8
            dev->PSSetShaderResource(0, r->layerView);
            Quad(0, 0, 4, 4, kWhite);
            dev->PSSetShaderResource(0, whiteView);
            Bind(idle, nullptr, 1, 1);
        }
        SCOPED_TRACE(frame);
        EXPECT_EQ(ReadBack(fast.scene, kSceneW, kSceneH), ReadBack(inOrder.scene, kSceneW, kSceneH));
        EXPECT_EQ(ReadBack(fast.layer, kLayerW, kLayerH), ReadBack(inOrder.layer, kLayerW, kLayerH));
    }
    const std::vector<uint8_t> scene = ReadBack(fast.scene, kSceneW, kSceneH);
    EXPECT_EQ(kRed, PixelAt(scene, kSceneW, 20, 4));
    EXPECT_EQ(kRed, PixelAt(scene, kSceneW, 2, 3));  // the layer's red square, its width halved
    ASSERT_TRUE(GLGPUDevice_ReadCounts(dev, &after));
    if (Reorders()) { EXPECT_GT(after.passesLeftOut, before.passesLeftOut); }
}

// A scene read back, or let go, while its draws wait for the layer's pass:
// the read gets them, and letting go of it leaves the layer's pass whole.
TEST_F(GLPassOrderTest, ASceneReadOrReleasedWhileItsDrawsWaitIsWhole) {
    Run r;
    MakeRun(&r);
    Bind(r.sceneTarget, nullptr, kSceneW, kSceneH);
    Clear(r.sceneTarget, 0, 0, 0, 1);
    Quad(0, 0, 16, 16, kRed);
    Bind(r.layerTarget, nullptr, kLayerW, kLayerH);
    Clear(r.layerTarget, 0, 0, 1, 1);
    Quad(2, 2, 6, 6, kGreen);
    const std::vector<uint8_t> scene = ReadBack(r.scene, kSceneW, kSceneH);
    EXPECT_EQ(kRed, PixelAt(scene, kSceneW, 3, 3));
    EXPECT_EQ(Rgba(0, 0, 0, 255), PixelAt(scene, kSceneW, 20, 3));
    Quad(6, 2, 8, 4, kGreen);
    Bind(r.sceneTarget, nullptr, kSceneW, kSceneH);
    Quad(16, 0, 32, 16, kBlue);
    // Another scene, let go of while its draws wait for the layer's pass.
    DevTexture2D* gone = nullptr;
    DevTargetView* goneTarget = nullptr;
    const GPUTextureDesc d = TextureDesc(kSceneW, kSceneH, kBind_RenderTarget | kBind_ShaderResource);
    ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(d, nullptr, &gone));
    ASSERT_EQ(kGPU_OK, dev->CreateRenderTargetView(gone, &goneTarget));
    Bind(goneTarget, nullptr, kSceneW, kSceneH);
    Clear(goneTarget, 0, 0, 0, 1);
    Quad(0, 0, 4, 4, kWhite);
    Bind(r.layerTarget, nullptr, kLayerW, kLayerH);
    Quad(0, 0, 1, 1, kRed);
    goneTarget->Release();
    gone->Release();
    Quad(1, 0, 2, 1, kRed);
    Bind(idle, nullptr, 1, 1);
    const std::vector<uint8_t> scene2 = ReadBack(r.scene, kSceneW, kSceneH);
    EXPECT_EQ(kRed, PixelAt(scene2, kSceneW, 3, 3));
    EXPECT_EQ(kBlue, PixelAt(scene2, kSceneW, 20, 3));
    const std::vector<uint8_t> layer = ReadBack(r.layer, kLayerW, kLayerH);
    EXPECT_EQ(kRed, PixelAt(layer, kLayerW, 0, 0));
    EXPECT_EQ(kRed, PixelAt(layer, kLayerW, 1, 0));
    EXPECT_EQ(kGreen, PixelAt(layer, kLayerW, 3, 3));
    EXPECT_EQ(kGreen, PixelAt(layer, kLayerW, 7, 3));
    EXPECT_EQ(kBlue, PixelAt(layer, kLayerW, 12, 6));
}

// A surface of the window's size drawn and then copied whole into the
// window, as the application surface is: on a software rasterizer its draws
// go into the window instead, the copy is then no pass of its own, and the
// surface owes its pixels until something needs them. Each frame is drawn
// both ways again, the second with the device flushed before the copy (the
// surface then drawn, and copied, as the calls came).
class GLWindowPassTest : public GLPassOrderTest {
protected:
    void SetUp() override {
        GLPassOrderTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_EQ(kGPU_OK, dev->CreateSwapChain(kWindowW, kWindowH, false));
        ASSERT_EQ(kGPU_OK, dev->GetBackBuffer(&back));
        Keep(back);
        ASSERT_EQ(kGPU_OK, dev->CreateRenderTargetView(back, &backView));
        Keep(backView);
        // Linear filtering between texels of other colours and alphas, so
        // that every blended pixel takes rounding of its own.
        SetSampler(kFilter_MinMagMipLinear, kAddress_Clamp);
        normal = MakeBlend(kBlend_SrcAlpha, kBlend_InvSrcAlpha);
        additive = MakeBlend(kBlend_SrcAlpha, kBlend_One);
    }

    DevBlendState* MakeBlend(uint32_t src, uint32_t dst, uint8_t writeMask = 15) {
        GPUBlendDesc bd;
        bd.target.blendEnable = true;
        bd.target.writeMask = writeMask;
        bd.target.srcBlend = bd.target.srcBlendAlpha = src;
        bd.target.destBlend = bd.target.destBlendAlpha = dst;
        DevBlendState* b = nullptr;
        EXPECT_EQ(kGPU_OK, dev->CreateBlendState(bd, &b));
        return Keep(b);
    }
    void UseBlend(DevBlendState* b) {
        const float factor[4] = {0, 0, 0, 0};
        dev->OMSetBlendState(b, factor, 0xFFFFFFFFu);
    }

    // A surface, its sprite (a texture of its own, let go of by a case) and
    // what they read after the frames.
    struct Scene {
        DevTexture2D* surface = nullptr;
        DevTargetView* surfaceTarget = nullptr;
        DevShaderView* surfaceView = nullptr;
        DevTexture2D* sprite = nullptr;
        DevShaderView* spriteView = nullptr;
        DevTexture2D* other = nullptr;
        DevTargetView* otherTarget = nullptr;
        int64_t passes = 0;
        int64_t backVertices = 0;  // the window's own
        ~Scene() {
            if (spriteView) spriteView->Release();
            if (sprite) sprite->Release();
        }
    };
    void MakeScene(Scene* s) {
        s->surface = MakeTarget(kWindowW, kWindowH);
        s->surfaceTarget = target;
        ASSERT_EQ(kGPU_OK, dev->CreateShaderResourceView(s->surface, &s->surfaceView));
        Keep(s->surfaceView);
        s->other = MakeTarget(kWindowW, kWindowH);
        s->otherTarget = target;
        std::vector<uint32_t> texels(8 * 8);
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x)
                texels[y * 8 + x] = Rgba(uint8_t(x * 36), uint8_t(255 - y * 30), uint8_t((x ^ y) * 31),
                                         uint8_t(x == 0 || y == 7 ? 0 : 60 + (x + y) * 13));
        const GPUTextureDesc d = TextureDesc(8, 8, kBind_ShaderResource);
        GPUSubresourceData init{texels.data(), 8 * 4, 0};
        ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(d, &init, &s->sprite));
        ASSERT_EQ(kGPU_OK, dev->CreateShaderResourceView(s->sprite, &s->spriteView));
        Bind(idle, nullptr, 1, 1);
    }

    // A textured quad appended to the ring.
    void Sprite(float x0, float y0, float x1, float y1, uint32_t colour, float u0, float v0, float u1, float v1) {
        Vertex q[6];
        GLDeviceTest::Quad(q, x0, y0, x1, y1, colour, 0.0f, u0, v0, u1, v1);
        DrawInRing(ring, used, size_t(sizeof(Vertex) * 6 * 400), q);
    }

    // The application surface's frame n: the surface (with the depth view
    // given) cleared, a ground, a sprite blended at a fraction of a pixel,
    // one added, `tweak`, an overlay over everything; `between` before the
    // window's pass, which (after `inWindow`) copies the surface whole into
    // the window, draws a small GUI sprite over it and presents.
    void Frame(Scene& s, int32_t n, const std::function<void()>& between, const std::function<void()>& tweak = {},
               const std::function<void()>& inWindow = {}, DevDepthView* depth = nullptr) {
        Bind(s.surfaceTarget, depth, kWindowW, kWindowH);
        Clear(s.surfaceTarget, 0.1f, 0.2f, 0.3f, 1.0f);
        if (depth) dev->ClearDepthStencilView(depth, kClear_Depth | kClear_Stencil, 1.0f, 0);
        dev->PSSetShaderResource(0, s.spriteView);
        UseBlend(normal);
        Sprite(0, 0, float(kWindowW), float(kWindowH), Rgba(52, 125, 76, 255), 0.1f, 0.1f, 0.6f, 0.5f);
        Sprite(2.5f + float(n), 3.25f, 30.5f + float(n), 20.75f, Rgba(255, 200, 100, 200), 0, 0, 1, 1);
        UseBlend(additive);
        Sprite(20.25f, 10.5f, 50.75f, 40.5f, Rgba(128, 255, 255, 160), 0, 0, 1, 1);
        if (tweak) tweak();
        UseBlend(normal);
        Sprite(0, 0, float(kWindowW), float(kWindowH), Rgba(255, 255, 255, 255), 0.3f, 0.2f, 1.0f, 0.9f);
        between();
        Bind(backView, nullptr, kWindowW, kWindowH);
        if (inWindow) inWindow();
        ASSERT_TRUE(dev->CopyTexels(back, s.surface));
        Sprite(1, 1, 9, 9, Rgba(255, 255, 255, 255), 0, 0, 1, 1);
        dev->PSSetShaderResource(0, whiteView);
        ASSERT_EQ(kGPU_OK, dev->Present(0, 0));
    }
    // The window's colour (the alpha the window keeps stands for nothing).
    std::vector<uint8_t> Window() {
        std::vector<uint8_t> px(size_t(kWindowW) * kWindowH * 4);
        EXPECT_TRUE(GLGPUDevice_ReadWindow(dev, 0, 0, kWindowW, kWindowH, px.data()));
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 0;
        return px;
    }
    GLDeviceCounts Counts() {
        GLDeviceCounts c;
        EXPECT_TRUE(GLGPUDevice_ReadCounts(dev, &c));
        return c;
    }
    // Frame n on both scenes, the fast one's as the calls come and the
    // other's flushed before the window's pass: the same window, and each
    // frame's passes and the vertices of the window's own draws; and the back
    // buffer read back after each (into `backs`, where given).
    void FrameBothWays(int32_t n, Scene& fast, Scene& inOrder, const std::function<void()>& tweak = {},
                       const std::function<void()>& inWindow = {}, DevDepthView* depth = nullptr,
                       std::vector<uint8_t>* backs = nullptr) {
        std::vector<uint8_t> windows[2];
        for (Scene* s : {&fast, &inOrder}) {
            const GLDeviceCounts before = Counts();
            Frame(
                *s, n,
                [&] {
                    if (s == &inOrder) dev->Flush();
                },
                tweak, inWindow, depth);
            const GLDeviceCounts after = Counts();
            s->passes = after.passes - before.passes;
            s->backVertices = after.backBufferVertices - before.backBufferVertices;
            windows[s == &inOrder] = Window();
            if (backs) backs[s == &inOrder] = ReadBack(back, kWindowW, kWindowH);
        }
        EXPECT_EQ(windows[0], windows[1]);
    }

    DevTexture2D* back = nullptr;
    DevTargetView* backView = nullptr;
    DevBlendState* normal = nullptr;
    DevBlendState* additive = nullptr;
};

// Frame after frame the window shows what the surface drawn and copied
// shows, in one pass a frame, whose vertices in the window are still the
// GUI's alone; a frame that repeats the one before is drawn into the
// surface, so that the repeats after it leave the surface's pass out and
// only copy it; the surface read back afterwards holds its frame.
TEST_F(GLWindowPassTest, ASurfaceCopiedWholeIntoTheWindowIsDrawnThereWithTheSamePixels) {
    Scene fast, inOrder;
    MakeScene(&fast);
    MakeScene(&inOrder);
    struct Step {
        int32_t n;
        int64_t passes;  // the fast frame's, on a software rasterizer
    };
    const Step steps[] = {{0, 1}, {1, 1}, {2, 1}, {2, 2}, {2, 1}, {3, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.n);
        FrameBothWays(step.n, fast, inOrder);
        EXPECT_EQ(2, inOrder.passes);
        if (Reorders()) { EXPECT_EQ(step.passes, fast.passes); }
        EXPECT_EQ(6, inOrder.backVertices);  // the GUI's sprite
        EXPECT_EQ(6, fast.backVertices);
    }
    EXPECT_EQ(ReadBack(fast.surface, kWindowW, kWindowH), ReadBack(inOrder.surface, kWindowW, kWindowH));
}

// After a frame whose surface went into the window, whatever reads the
// surface, draws into it in part, or changes what its draws read, finds the
// surface's pixels as drawn and copied (the owed pass drawn into it then,
// from what it read); a whole clear of it leaves that pass out.
TEST_F(GLWindowPassTest, ASurfaceDrawnIntoTheWindowHoldsItsPixelsForWhatComesAfter) {
    struct Case {
        const char* name;
        bool owedDrawn;  // the fast way draws the surface's pass after the frame
        std::function<std::vector<uint8_t>(Scene&)> after;
    };
    const uint32_t half = Rgba(255, 0, 255, 128);
    const Case cases[] = {
        {"the surface is read back", true, [&](Scene& s) { return ReadBack(s.surface, kWindowW, kWindowH); }},
        {"a draw into another target samples the surface", true,
         [&](Scene& s) {
             Bind(s.otherTarget, nullptr, kWindowW, kWindowH);
             Clear(s.otherTarget, 0, 0, 0, 1);
             dev->PSSetShaderResource(0, s.surfaceView);
             Sprite(0, 0, float(kWindowW), float(kWindowH), Rgba(255, 255, 255, 255), 0, 0, 1, 1);
             dev->PSSetShaderResource(0, whiteView);
             return ReadBack(s.other, kWindowW, kWindowH);
         }},
        {"the next frame draws over the surface without clearing it", true,
         [&](Scene& s) {
             Bind(s.surfaceTarget, nullptr, kWindowW, kWindowH);
             Sprite(4, 4, 40, 30, half, 0, 0, 1, 1);
             return ReadBack(s.surface, kWindowW, kWindowH);
         }},
        {"the sprite's texels change", true,
         [&](Scene& s) {
             std::vector<uint32_t> texels(8 * 8, Rgba(0, 0, 255, 255));
             dev->UpdateSubresource(s.sprite, 0, nullptr, texels.data(), 8 * 4);
             return ReadBack(s.surface, kWindowW, kWindowH);
         }},
        {"the sprite is let go of", true,
         [&](Scene& s) {
             s.spriteView->Release();
             s.spriteView = nullptr;
             s.sprite->Release();
             s.sprite = nullptr;
             return ReadBack(s.surface, kWindowW, kWindowH);
         }},
        {"the transform changes", true,
         [&](Scene& s) {
             Transform(8, 8);
             return ReadBack(s.surface, kWindowW, kWindowH);
         }},
        {"the pixel constants the surface's draws found change", true,
         [&](Scene& s) {
             SetAlphaTest(true, 0.5f);
             std::vector<uint8_t> px = ReadBack(s.surface, kWindowW, kWindowH);
             SetAlphaTest(false, 0.0f);
             return px;
         }},
        {"the vertices are written over from the start", true,
         [&](Scene& s) {
             GPUMapped m;
             EXPECT_EQ(kGPU_OK, dev->MapBuffer(ring, kMap_WriteDiscard, &m));
             if (m.data) std::memset(m.data, 0x5A, sizeof(Vertex) * 6 * 400);
             dev->UnmapBuffer(ring);
             used = 0;
             return ReadBack(s.surface, kWindowW, kWindowH);
         }},
        {"the next frame clears the surface first", false,
         [&](Scene& s) {
             Bind(s.surfaceTarget, nullptr, kWindowW, kWindowH);
             Clear(s.surfaceTarget, 0, 0, 0, 1);
             Sprite(4, 4, 40, 30, half, 0, 0, 1, 1);
             return ReadBack(s.surface, kWindowW, kWindowH);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene fast, inOrder;
        MakeScene(&fast);
        MakeScene(&inOrder);
        FrameBothWays(0, fast, inOrder);
        std::vector<uint8_t> px[2];
        int64_t draws[2];
        for (Scene* s : {&fast, &inOrder}) {
            const int64_t before = Counts().draws;
            px[s == &inOrder] = c.after(*s);
            draws[s == &inOrder] = Counts().draws - before;
            Bind(idle, nullptr, 1, 1);
        }
        EXPECT_EQ(px[0], px[1]);
        if (Reorders()) { EXPECT_EQ(draws[1] + (c.owedDrawn ? 4 : 0), draws[0]); }
    }
}

// The window keeps no alpha: the surface's pass goes into the window where
// its clear and every draw leave alpha 1 where they find it (here its
// alpha masked off, or added at full weight), and else into the back
// buffer's texture, which keeps the alpha drawn: a blend that reads the
// target's alpha finds there what it finds in the surface. Either way the
// frame is one pass, and the window, the back buffer and the surface hold
// what the calls drawn as they came give them.
TEST_F(GLWindowPassTest, ASurfaceIsDrawnIntoTheWindowWhereItLeavesAlphaOneAndElseIntoTheBackBuffer) {
    DevBlendState* targetAlpha = MakeBlend(kBlend_InvDestAlpha, kBlend_DestAlpha);
    DevBlendState* normalMasked = MakeBlend(kBlend_SrcAlpha, kBlend_InvSrcAlpha, 7);
    DevBlendState* plainNormal = normal;
    const uint32_t half = Rgba(200, 100, 50, 128);
    struct Case {
        const char* name;
        DevBlendState* normalBlend;
        std::function<void()> tweak;
        bool inWindow;  // on a software rasterizer
    };
    const Case cases[] = {
        {"sprites of alpha below 1", plainNormal, {}, false},
        {"a blend that reads the target's alpha", plainNormal,
         [&] {
             UseBlend(targetAlpha);
             Sprite(8, 8, 40, 30, half, 0, 0, 1, 1);
         },
         false},
        {"alpha masked off", normalMasked, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        normal = c.normalBlend;
        Scene fast, inOrder;
        MakeScene(&fast);
        MakeScene(&inOrder);
        std::vector<uint8_t> backs[2];
        for (int32_t n = 0; n < 2; ++n) {
            FrameBothWays(n, fast, inOrder, c.tweak, {}, nullptr, backs);
            EXPECT_EQ(backs[0], backs[1]);
            if (Reorders()) { EXPECT_EQ(1, fast.passes); }
            EXPECT_EQ(Reorders() && c.inWindow, GLGPUDevice_BackBufferInWindow(dev));
        }
        EXPECT_EQ(ReadBack(fast.surface, kWindowW, kWindowH), ReadBack(inOrder.surface, kWindowW, kWindowH));
    }
    normal = plainNormal;
}

// Draws the window would not give the pixels the surface gives, and a
// window's pass that draws before its copy, keep the surface's pass in the
// surface: the same window, and the passes of the frame drawn as it came.
TEST_F(GLWindowPassTest, DrawsTheWindowWouldNotShowAlikeStayInTheSurface) {
    DevTexture2D* depthTexture = nullptr;
    const GPUTextureDesc dd = TextureDesc(kWindowW, kWindowH, kBind_DepthStencil, kFormat_D24_UNORM_S8_UINT);
    ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(dd, nullptr, &depthTexture));
    Keep(depthTexture);
    DevDepthView* depth = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateDepthStencilView(depthTexture, &depth));
    Keep(depth);
    GPURasterizerDesc cull;
    cull.cullMode = kCull_Back;
    DevRasterizerState* culling = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateRasterizerState(cull, &culling));
    Keep(culling);
    GPUDepthStencilDesc less;
    less.depthFunc = kCompare_Less;
    DevDepthStencilState* tested = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateDepthStencilState(less, &tested));
    Keep(tested);
    GPURasterizerDesc none;
    none.cullMode = kCull_None;
    DevRasterizerState* noCulling = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateRasterizerState(none, &noCulling));
    Keep(noCulling);
    GPUDepthStencilDesc off;
    off.depthEnable = false;
    DevDepthStencilState* untested = nullptr;
    ASSERT_EQ(kGPU_OK, dev->CreateDepthStencilState(off, &untested));
    Keep(untested);
    const uint32_t half = Rgba(200, 100, 50, 128);
    struct Case {
        const char* name;
        std::function<void()> tweak, inWindow;
        bool depth;
    };
    const Case cases[] = {
        {"a draw that culls",
         [&] {
             dev->RSSetState(culling);
             Sprite(8, 8, 40, 30, half, 0, 0, 1, 1);
             dev->RSSetState(noCulling);
         },
         {}, false},
        {"lines",
         [&] {
             dev->IASetPrimitiveTopology(kTopology_LineList);
             Sprite(8.5f, 8.5f, 40.5f, 30.5f, half, 0, 0, 1, 1);
             dev->IASetPrimitiveTopology(kTopology_TriangleList);
         },
         {}, false},
        {"a depth test against the surface's depth texture",
         [&] {
             dev->OMSetDepthStencilState(tested, 0);
             Sprite(8, 8, 40, 30, half, 0, 0, 1, 1);
             dev->OMSetDepthStencilState(untested, 0);
         },
         {}, true},
        {"the window's pass draws before the copy", {},
         [&] { Sprite(0, 0, 16, 16, half, 0, 0, 1, 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene fast, inOrder;
        MakeScene(&fast);
        MakeScene(&inOrder);
        FrameBothWays(0, fast, inOrder, c.tweak, c.inWindow, c.depth ? depth : nullptr);
        EXPECT_EQ(inOrder.passes, fast.passes);
        EXPECT_EQ(ReadBack(fast.surface, kWindowW, kWindowH), ReadBack(inOrder.surface, kWindowW, kWindowH));
    }
}

}  // namespace test_gl_pass_order
