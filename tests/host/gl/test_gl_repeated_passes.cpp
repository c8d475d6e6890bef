// Passes into a surface that repeat the last one: on a software rasterizer
// the device leaves such a pass out (the surface already holds what it would
// draw), and whatever changes the surface or anything the pass reads in
// between makes it draw the pass again. The pixels are the same either way.
#include <functional>
#include <string>

#include "host/gl/GLDrawState.h"
#include "tests/host/gl/GLTestSupport.h"

namespace test_gl_repeated_passes {

using glgpu::GLField;
using gltest::GLDeviceTest;
using gltest::Rgba;
using gltest::Vertex;

constexpr uint32_t kSide = 16;
const uint32_t kBlue = Rgba(0, 0, 255, 255);
const uint32_t kRed = Rgba(255, 0, 0, 255);

class GLRepeatedPassTest : public GLDeviceTest {
protected:
    void SetUp() override {
        GLDeviceTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        screen = MakeTarget(kSide, kSide);
        screenView = target;
        surface = MakeTarget(kSide, kSide);
        surfaceTarget = target;
        ASSERT_EQ(kGPU_OK, dev->CreateShaderResourceView(surface, &surfaceView));
        Keep(surfaceView);
        MakeSampled();
        GPUTextureDesc d = TextureDesc(kSide, kSide, kBind_DepthStencil, kFormat_D24_UNORM_S8_UINT);
        ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(d, nullptr, &depthTexture));
        Keep(depthTexture);
        ASSERT_EQ(kGPU_OK, dev->CreateDepthStencilView(depthTexture, &depth));
        Keep(depth);
        MakeRing(1000, &ring);
        if (HasFatalFailure()) return;
        MakeTarget(1, 1);
        idleView = target;
        Bind(screenView, nullptr, kSide, kSide);
    }

    // A white 2 x 2 texture for the surface's pass to sample.
    void MakeSampled() {
        const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        const GPUTextureDesc d = TextureDesc(2, 2, kBind_ShaderResource);
        GPUSubresourceData init{white, 8, 0};
        ASSERT_EQ(kGPU_OK, dev->CreateTexture2D(d, &init, &sampledTexture));
        Keep(sampledTexture);
        ASSERT_EQ(kGPU_OK, dev->CreateShaderResourceView(sampledTexture, &sampled));
        Keep(sampled);
    }

    // A quad appended to the ring of vertices, as the engine's batches are
    // (each draw's vertices where no draw waiting to be carried out reads).
    void Quad(float x0, float y0, float x1, float y1, uint32_t colour) {
        Vertex q[6];
        GLDeviceTest::Quad(q, x0, y0, x1, y1, colour);
        DrawInRing(ring, used, size_t(sizeof(Vertex) * 6 * 1000), q);
    }

    // Leaving is out of reach of the general paths and of hardware.
    bool LeavesOut() const { return dev->DriverType() == kDriver_Warp; }
    // Passes left out so far: the open pass ends first.
    int64_t LeftOut() {
        dev->OMSetRenderTargets(1, &idleView, nullptr);
        GLDeviceCounts counts;
        EXPECT_TRUE(GLGPUDevice_ReadCounts(dev, &counts));
        return counts.passesLeftOut;
    }

    // The surface's pass: cleared blue (and its depth cleared), a quad of
    // `colour` over the sampled texture in the middle.
    void SurfacePass(uint32_t colour) {
        Bind(surfaceTarget, depth, kSide, kSide);
        Clear(surfaceTarget, 0, 0, 1, 1);
        dev->ClearDepthStencilView(depth, kClear_Depth | kClear_Stencil, 1.0f, 0);
        dev->PSSetShaderResource(0, sampled);
        Quad(4, 4, 12, 12, colour);
    }
    // The frame's other pass, which shows the surface.
    void ScreenPass() {
        Bind(screenView, nullptr, kSide, kSide);
        Clear(screenView, 0, 0, 0, 1);
        dev->PSSetShaderResource(0, surfaceView);
        Quad(0, 0, kSide, kSide, 0xFFFFFFFFu);
        dev->PSSetShaderResource(0, whiteView);
    }
    void Frame(uint32_t colour) {
        SurfacePass(colour);
        ScreenPass();
    }

    // The surface's pixels: blue around, `inside` in the middle; and the screen shows them.
    void ExpectPass(uint32_t inside, const std::string& when) {
        const std::vector<uint8_t> s = ReadBack(surface, kSide, kSide), w = ReadBack(screen, kSide, kSide);
        EXPECT_EQ(kBlue, PixelAt(s, kSide, 0, 0)) << when;
        EXPECT_EQ(kBlue, PixelAt(s, kSide, 15, 15)) << when;
        EXPECT_EQ(inside, PixelAt(s, kSide, 4, 4)) << when;
        EXPECT_EQ(inside, PixelAt(s, kSide, 11, 11)) << when;
        EXPECT_EQ(kBlue, PixelAt(w, kSide, 0, 0)) << when;
        EXPECT_EQ(inside, PixelAt(w, kSide, 8, 8)) << when;
    }

    DevTexture2D* screen = nullptr;
    DevTargetView* screenView = nullptr;
    DevTexture2D* surface = nullptr;
    DevTargetView* surfaceTarget = nullptr;
    DevShaderView* surfaceView = nullptr;
    DevTexture2D* sampledTexture = nullptr;
    DevShaderView* sampled = nullptr;
    DevTexture2D* depthTexture = nullptr;
    DevDepthView* depth = nullptr;
    DevTargetView* idleView = nullptr;  // bound to end a pass
    DevBuffer* ring = nullptr;
    size_t used = 0;
};

// The same frame again and again: from the third its surface pass is left
// out (the first gives nothing to compare with, the second the pass's
// record), and the surface and the screen keep their pixels.
TEST_F(GLRepeatedPassTest, RepeatedSurfacePassIsLeftOutAndItsPixelsStay) {
    // The surface's pass from the third frame on, and the screen's, which
    // shows the unchanged surface, as well.
    for (int32_t frame = 1; frame <= 6; ++frame) {
        Frame(kRed);
        if (LeavesOut()) { EXPECT_EQ(frame < 3 ? 0 : 2 * (frame - 2), LeftOut()) << "frame " << frame; }
    }
    ExpectPass(kRed, "after six frames");
    for (int32_t frame = 0; frame < 3; ++frame) Frame(kRed);
    ExpectPass(kRed, "after nine frames");
}

// Whatever writes the surface, or changes what its pass reads, between two
// such passes makes the next pass draw again: the surface shows the pass,
// not the write.
TEST_F(GLRepeatedPassTest, WritesBetweenRepeatedPassesDrawThePassAgain) {
    const uint32_t green = Rgba(0, 255, 0, 255);
    struct Case {
        const char* name;
        std::function<void()> write;
        uint32_t inside;  // what the pass after it draws in the middle
    };
    const Case cases[] = {
        {"an upload into the surface",
         [&] {
             const uint32_t texel = green;
             GPUBox box{0, 0, 0, 1, 1, 1};
             dev->UpdateSubresource(surface, 0, &box, &texel, 4);
         },
         kRed},
        {"a copy into the surface",
         [&] {
             DevTexture2D* other = MakeTarget(kSide, kSide);
             Clear(target, 0, 1, 0, 1);
             Quad(0, 0, 1, 1, green);
             GPUBox box{0, 0, 0, 1, 1, 1};
             dev->CopySubresourceRegion(surface, 0, 0, other, &box);
         },
         kRed},
        {"a draw into the surface outside such a pass",
         [&] {
             Bind(surfaceTarget, nullptr, kSide, kSide);
             Quad(0, 0, 1, 1, green);
         },
         kRed},
        {"a pass into another target nested in the surface's",
         [&] {
             Bind(surfaceTarget, depth, kSide, kSide);
             Clear(surfaceTarget, 0, 0, 1, 1);
             dev->ClearDepthStencilView(depth, kClear_Depth | kClear_Stencil, 1.0f, 0);
             Bind(screenView, nullptr, kSide, kSide);
             Bind(surfaceTarget, depth, kSide, kSide);
             Quad(0, 0, 1, 1, green);
         },
         kRed},
        {"a write into the depth texture",
         [&] {
             Bind(screenView, depth, kSide, kSide);
             dev->ClearDepthStencilView(depth, kClear_Depth, 0.5f, 0);
             Quad(0, 0, 1, 1, green);
         },
         kRed},
        {"an upload into the texture the pass samples",
         [&] {
             const uint32_t texels[4] = {green, green, green, green};
             dev->UpdateSubresource(sampledTexture, 0, nullptr, texels, 8);
         },
         Rgba(0, 0, 0, 255)},  // red quads over green texels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeSampled();
        for (int32_t frame = 0; frame < 3; ++frame) Frame(kRed);
        const int64_t before = LeftOut();
        c.write();
        SurfacePass(kRed);
        ScreenPass();
        if (LeavesOut()) { EXPECT_EQ(before, LeftOut()); }
        ExpectPass(c.inside, c.name);
    }
}

// A pass whose vertices, constants or states differ from the last one's is
// drawn; one that does not clear first is drawn every time.
TEST_F(GLRepeatedPassTest, ChangedOrUnclearedPassesAreDrawn) {
    for (int32_t frame = 0; frame < 3; ++frame) Frame(kRed);
    const int64_t before = LeftOut();
    const uint32_t green = Rgba(0, 255, 0, 255);
    Frame(green);
    ExpectPass(green, "new vertex colours");
    SetBlend(true, kBlend_Zero, kBlend_One, kBlend_Zero, kBlend_One);  // draws leave the surface as it is
    Frame(green);
    SetBlend(false, kBlend_One, kBlend_Zero, kBlend_One, kBlend_Zero);
    {
        const std::vector<uint8_t> s = ReadBack(surface, kSide, kSide);
        EXPECT_EQ(kBlue, PixelAt(s, kSide, 8, 8)) << "a new blend state";
    }
    if (LeavesOut()) { EXPECT_EQ(before, LeftOut()); }
    for (int32_t frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        Bind(surfaceTarget, nullptr, kSide, kSide);
        Quad(0, 0, 1, 1, Rgba(0, 0, 0, 255));
        ScreenPass();
    }
    if (LeavesOut()) { EXPECT_EQ(before, LeftOut()); }
    const std::vector<uint8_t> s = ReadBack(surface, kSide, kSide);
    EXPECT_EQ(Rgba(0, 0, 0, 255), PixelAt(s, kSide, 0, 0));
}

// A pass drawn over what the surface holds (here it halves every texel,
// so the surface fades until a frame changes it no more) reads, frame for
// frame, as its twin whose pass is drawn every time (a transparent quad that
// moves each frame makes its pass new); once the fade is over its repeats
// are left out, and a write into the surface between them (an upload, a
// changed pass) makes the next one draw again, as the twin shows.
TEST_F(GLRepeatedPassTest, RepeatedPassOverItsOwnTexelsIsLeftOutOnceItChangesNothing) {
    DevTexture2D* twin = MakeTarget(kSide, kSide);
    DevTargetView* twinTarget = target;
    const uint32_t half = Rgba(255, 255, 255, 128);
    int32_t frame = 0;
    // The fade into the surface, then into the twin with its moving clear quad first.
    auto fade = [&](uint32_t colour) {
        SetBlend(true, kBlend_Zero, kBlend_SrcAlpha, kBlend_Zero, kBlend_SrcAlpha);
        Bind(surfaceTarget, nullptr, kSide, kSide);
        dev->PSSetShaderResource(0, sampled);
        Quad(0, 0, kSide, kSide, colour);
        Bind(twinTarget, nullptr, kSide, kSide);
        SetBlend(true, kBlend_SrcAlpha, kBlend_InvSrcAlpha, kBlend_SrcAlpha, kBlend_InvSrcAlpha);
        Quad(float(frame % 8), 0, float(frame % 8 + 1), 1, Rgba(0, 0, 0, 0));
        SetBlend(true, kBlend_Zero, kBlend_SrcAlpha, kBlend_Zero, kBlend_SrcAlpha);
        Quad(0, 0, kSide, kSide, colour);
        ++frame;
    };
    auto expectTwins = [&](const std::string& when) {
        EXPECT_EQ(ReadBack(twin, kSide, kSide), ReadBack(surface, kSide, kSide)) << when << ", frame " << frame;
    };
    for (DevTargetView* t : {surfaceTarget, twinTarget}) {
        Bind(t, nullptr, kSide, kSide);
        Clear(t, 0, 0, 1, 1);
    }
    const int64_t before = LeftOut();
    for (int32_t i = 0; i < 40; ++i) {
        fade(half);
        expectTwins("fading");
    }
    const std::vector<uint8_t> faded = ReadBack(surface, kSide, kSide);
    EXPECT_NE(kBlue, PixelAt(faded, kSide, 8, 8));
    const int64_t leftOut = LeftOut();
    if (LeavesOut()) { EXPECT_GT(leftOut, before); }
    // An upload into both: the surface's next pass fades it again.
    const uint32_t texel = kRed;
    GPUBox box{2, 2, 0, 3, 3, 1};
    for (DevTexture2D* t : {surface, twin}) dev->UpdateSubresource(t, 0, &box, &texel, 4);
    for (int32_t i = 0; i < 3; ++i) {
        fade(half);
        expectTwins("after an upload");
    }
    EXPECT_NE(faded, ReadBack(surface, kSide, kSide));
    // Another pass: drawn, and read the same as the twin.
    for (int32_t i = 0; i < 20; ++i) {
        fade(Rgba(255, 255, 255, 200));
        expectTwins("a new pass");
    }
    if (LeavesOut()) { EXPECT_GT(LeftOut(), leftOut); }
}

// Each field of the state a draw reads, changed alone in a pass that
// repeats the last one into the surface, has the pass drawn: the surface
// shows what the same pass draws into a surface of its own. The same pass
// unchanged before it is left out.
TEST_F(GLRepeatedPassTest, APassThatDiffersFromItsRepeatInOneFieldIsDrawn) {
    DevTexture2D* twin = MakeTarget(kSide, kSide);
    DevTargetView* twinTarget = target;
    // The pass's vertices: a red quad, and a green one after it.
    Vertex quads[12];
    GLDeviceTest::Quad(quads, 4, 4, 12, 12, kRed);
    GLDeviceTest::Quad(quads + 6, 2, 6, 14, 10, Rgba(0, 255, 0, 255));
    DevBuffer* quadBuffer = MakeBuffer(sizeof quads, kBind_VertexBuffer, quads);
    // The other value of each field.
    GPUBlendDesc additive;
    additive.target = GPUTargetBlendDesc{true, kBlend_SrcAlpha, kBlend_One, kBlendOp_Add,
                                         kBlend_SrcAlpha, kBlend_One, kBlendOp_Add, 15};
    DevBlendState* otherBlend = MakeState(additive);
    GPUDepthStencilDesc greater;
    greater.depthEnable = false;
    greater.depthFunc = kCompare_Greater;
    DevDepthStencilState* otherDepth = MakeState(greater);
    GPURasterizerDesc cullFront;
    cullFront.cullMode = kCull_Front;
    DevRasterizerState* otherRaster = MakeState(cullFront);
    DevVertexShader* otherVs = MakeVertexShader();
    DevPixelShader* otherPs = MakePixelShader();
    DevInputLayout* otherLayout = MakeLayout(vshader);
    // Pixels to clip space over 32 x 32 (the pass's transform is 16 x 16's).
    const float halved[16] = {2.0f / 32, 0, 0, 0, 0, -2.0f / 32, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    DevBuffer* otherConstants = MakeBuffer(sizeof halved, kBind_ConstantBuffer, halved);
    const uint32_t redTexels[4] = {kRed, kRed, kRed, kRed};
    DevShaderView* otherTexture = MakeTextureView(2, 2, redTexels);
    GPUSamplerDesc linear;
    linear.filter = kFilter_MinMagMipLinear;
    linear.addressU = linear.addressV = kAddress_Wrap;
    DevSamplerState* otherSampler = MakeState(linear);
    // The pass's own value of each field.
    DevBlendState* blend = MakeState(GPUBlendDesc{});
    GPUDepthStencilDesc untested;
    untested.depthEnable = false;
    DevDepthStencilState* depthState = MakeState(untested);
    GPURasterizerDesc noCull;
    noCull.cullMode = kCull_None;
    DevRasterizerState* raster = MakeState(noCull);
    GPUSamplerDesc point;
    point.filter = kFilter_MinMagMipPoint;
    DevSamplerState* sampler = MakeState(point);
    ASSERT_FALSE(HasFailure());
    auto setEveryField = [&] {
        dev->OMSetBlendState(blend, nullptr, 0xFFFFFFFFu);
        dev->OMSetDepthStencilState(depthState, 0);
        dev->RSSetState(raster);
        GPUViewport port;
        port.width = port.height = float(kSide);
        dev->RSSetViewport(port);
        dev->RSSetScissorRect(GPURect{0, 0, int32_t(kSide), int32_t(kSide)});
        dev->IASetVertexBuffer(quadBuffer, sizeof(Vertex), 0);
        dev->IASetInputLayout(layout);
        dev->VSSetShader(vshader);
        dev->PSSetShader(pshader);
        dev->IASetPrimitiveTopology(kTopology_TriangleList);
        for (uint32_t slot = 0; slot < 8; ++slot) {
            dev->VSSetConstantBuffer(slot, slot == 0 ? transform : nullptr);
            dev->PSSetConstantBuffer(slot, slot == 0 ? pixel : nullptr);
            dev->PSSetShaderResource(slot, slot == 0 ? sampled : nullptr);
            dev->PSSetSampler(slot, slot == 0 ? sampler : nullptr);
        }
    };
    // The other value of one field, with what the row is called.
    auto changeOf = [&](GLField f, std::string* name) -> std::function<void()> {
        const uint32_t slot = glgpu::SlotIndex(f);
        const std::string n = std::to_string(slot);
        switch (glgpu::FirstSlot(f)) {
            case GLField::kBlend:
                *name = "the blend";
                return [&] { dev->OMSetBlendState(otherBlend, nullptr, 0xFFFFFFFFu); };
            case GLField::kDepth:
                *name = "the depth-stencil state";
                return [&] { dev->OMSetDepthStencilState(otherDepth, 0); };
            case GLField::kRaster:
                *name = "the rasterizer state";
                return [&] { dev->RSSetState(otherRaster); };
            case GLField::kViewport:
                *name = "the viewport";
                return [&] {
                    GPUViewport port;
                    port.x = port.y = 4;
                    port.width = port.height = float(kSide);
                    dev->RSSetViewport(port);
                };
            case GLField::kScissor:
                *name = "the scissor rectangle";
                return [&] { dev->RSSetScissorRect(GPURect{0, 0, 8, 8}); };
            case GLField::kVertices:
                *name = "the vertices";
                return [&] { dev->IASetVertexBuffer(quadBuffer, sizeof(Vertex), 6 * sizeof(Vertex)); };
            case GLField::kLayout:
                *name = "the input layout";
                return [&] { dev->IASetInputLayout(otherLayout); };
            case GLField::kVertexShader:
                *name = "the vertex shader";
                return [&] { dev->VSSetShader(otherVs); };
            case GLField::kPixelShader:
                *name = "the pixel shader";
                return [&] { dev->PSSetShader(otherPs); };
            case GLField::kTopology:
                *name = "the topology";
                return [&] { dev->IASetPrimitiveTopology(kTopology_TriangleStrip); };
            case GLField::kConstants:
                *name = "constant buffer slot " + n;
                return [&, slot] {
                    if (slot < 8)
                        dev->VSSetConstantBuffer(slot, otherConstants);
                    else
                        dev->PSSetConstantBuffer(slot - 8, otherConstants);
                };
            case GLField::kStage:
                *name = "the texture at stage " + n;
                return [&, slot] { dev->PSSetShaderResource(slot, otherTexture); };
            case GLField::kSampler:
                *name = "the sampler at stage " + n;
                return [&, slot] { dev->PSSetSampler(slot, otherSampler); };
            case GLField::kCount: break;
        }
        return nullptr;
    };
    auto pass = [&](DevTargetView* into, const std::function<void()>& change) {
        dev->OMSetRenderTargets(1, &into, nullptr);
        Clear(into, 0, 0, 1, 1);
        setEveryField();
        if (change) change();
        dev->Draw(6, 0);
    };
    for (uint32_t i = 0; i < uint32_t(GLField::kCount); ++i) {
        std::string name;
        const std::function<void()> change = changeOf(GLField(i), &name);
        ASSERT_TRUE(change) << "field " << i << " has no row";
        SCOPED_TRACE(name);
        pass(surfaceTarget, nullptr);
        const int64_t before = LeftOut();
        pass(surfaceTarget, nullptr);
        const int64_t repeated = LeftOut();
        if (LeavesOut()) { EXPECT_EQ(before + 1, repeated) << "the pass repeated unchanged is left out"; }
        pass(surfaceTarget, change);
        if (LeavesOut()) { EXPECT_EQ(repeated, LeftOut()) << "the pass with " << name << " changed is drawn"; }
        pass(twinTarget, change);
        EXPECT_EQ(ReadBack(twin, kSide, kSide), ReadBack(surface, kSide, kSide));
    }
    setEveryField();
}

// The field list's own check: a state of one more member than the list
// names fails it, wherever the member lies and whatever its size, in the
// padding after the topology too; the state as the list names it passes.
namespace shapes {
using namespace glgpu;
// The draw state's members, with one more after the topology.
template <typename Extra>
struct OneMoreAfterTopology {
    GLBlendField blend;
    GLDepthField depth;
    GLRasterizer* raster = nullptr;
    GPUViewport viewport;
    GPURect scissor;
    GLVertexField vertices;
    GLInputLayout* layout = nullptr;
    GLVertexShader* vs = nullptr;
    GLPixelShader* ps = nullptr;
    uint32_t topology = kTopology_PointList;
    Extra extra{};
    GLBuffer* constants[2 * kMaxBindings] = {};
    GLTexture* stage[kStages] = {};
    GLSampler* sampler[kStages] = {};
};
// And with one more after all of them.
template <typename Extra>
struct OneMoreLast : GLDrawState {
    Extra extra{};
};
}  // namespace shapes

TEST(GLDrawStateListTest, AMemberTheListLeavesOutFailsItsCheck) {
    using glgpu::detail::ListCoversTheState;
    using shapes::OneMoreAfterTopology;
    using shapes::OneMoreLast;
    EXPECT_TRUE(ListCoversTheState<glgpu::GLDrawState>());
    // A member in the padding after the topology leaves the size as it was.
    EXPECT_EQ(sizeof(glgpu::GLDrawState), sizeof(OneMoreAfterTopology<uint32_t>));
    EXPECT_FALSE(ListCoversTheState<OneMoreAfterTopology<uint32_t>>());
    EXPECT_FALSE(ListCoversTheState<OneMoreAfterTopology<bool>>());
    EXPECT_FALSE(ListCoversTheState<OneMoreAfterTopology<GPURect>>());
    EXPECT_FALSE(ListCoversTheState<OneMoreLast<uint8_t>>());
    EXPECT_FALSE(ListCoversTheState<OneMoreLast<glgpu::GLTexture*>>());
}

}  // namespace test_gl_repeated_passes
