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
        GPUBufferDesc vb;
        vb.byteWidth = sizeof(Vertex) * 6 * 400;
        vb.usage = kUsage_Dynamic;
        vb.bindFlags = kBind_VertexBuffer;
        vb.cpuAccess = kCpuAccess_Write;
        ASSERT_EQ(kGPU_OK, dev->CreateBuffer(vb, nullptr, &ring));
        Keep(ring);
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
        GPUMapped m;
        ASSERT_EQ(kGPU_OK, dev->MapBuffer(ring, used ? kMap_WriteNoOverwrite : kMap_WriteDiscard, &m));
        ASSERT_LE(used + sizeof q, size_t(sizeof(Vertex) * 6 * 400));
        std::memcpy(static_cast<uint8_t*>(m.data) + used, q, sizeof q);
        dev->UnmapBuffer(ring);
        dev->IASetVertexBuffer(ring, sizeof(Vertex), static_cast<uint32_t>(used));
        dev->Draw(6, 0);
        used += sizeof q;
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

}  // namespace test_gl_pass_order
