// GR_D3D_Clear: the colour and depth of the bound targets, or the back buffer,
// cleared whole when the viewport covers them, otherwise through one quad per
// target; its own state changes never outlive it.
#include "engine/graphics/Display.h"
#include "engine/graphics/Transform.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_target_clear {

using texturetest::DeviceTest;

// Gives each test a 64 by 32 back buffer with a viewport that covers it exactly, so a clear takes
// the whole-target path until a test sets a smaller viewport.
class ClearTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        Graphics_GetViewport(&savedViewport_[0], &savedViewport_[1], &savedViewport_[2], &savedViewport_[3]);
        savedVersion2_ = Version2Mode;
        for (int32_t i = 0; i < 3; ++i) GR_3D_GetMatrix(i, savedMatrices_[i]);
        // A copy, not a reference: the tests change the live record, and TearDown needs the values
        // from before.
        savedManager_ = StateManager_Get();
        ASSERT_TRUE(graphicstest::StartBackBuffer(*dev, 64, 32));
        Graphics_SetViewport(0, 0, 64, 32);
        // Drops what the set-up itself recorded, so the counts in the tests start from zero.
        dev->ClearRecords();
    }
    void TearDown() override {
        Graphics_SetViewport(savedViewport_[0], savedViewport_[1], savedViewport_[2], savedViewport_[3]);
        GR_3D_SetMatrices(&savedMatrices_[kMatrix_World], &savedMatrices_[kMatrix_View],
                          &savedMatrices_[kMatrix_Projection]);
        // Needs the device, so it comes before the base TearDown.
        graphicstest::StopBackBuffer(*dev);
        Version2Mode = savedVersion2_;
        DeviceTest::TearDown();
        // The cache as it was (the objects are gone with the device).
        StateManagerRecord& r = StateManager_Get();
        // Copied field by field instead of assigning the whole record, so that object pointers
        // held in the snapshot are not put back.
        r.dirty = savedManager_.dirty;
        r.stageHasTexture = savedManager_.stageHasTexture;
        r.cache = savedManager_.cache;
        r.saved = savedManager_.saved;
    }

    // Reads a texel straight from the back buffer's texture, as a packed value in that texture's
    // own byte order.
    uint32_t BackTexel(uint32_t x, uint32_t y) { return NullGPUDevice::TexelAt(Graphics_Display().backBuffer, x, y); }

private:
    int32_t savedViewport_[4] = {};
    Matrix savedMatrices_[3];
    StateManagerRecord savedManager_{};
    uint8_t savedVersion2_ = 0;
};

TEST_F(ClearTest, AFullViewportClearsTheBackBufferToTheColourBytes) {
    // The counter is a running total across tests, so only the difference is checked.
    const int64_t before = GR_D3D_ClearCount();
    GR_D3D_Clear(0x80FF4020u, 1.0f, 0, 7);  // red 0x20, green 0x40, blue 0xFF, alpha 0x80
    const GPURecord* clear = dev->Last(GPURecordKind::ClearTarget);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->object, Graphics_Display().backBufferView);
    EXPECT_FLOAT_EQ(clear->values[0], 0x20 / 255.0f);
    EXPECT_FLOAT_EQ(clear->values[1], 0x40 / 255.0f);
    EXPECT_FLOAT_EQ(clear->values[2], 1.0f);
    EXPECT_FLOAT_EQ(clear->values[3], 0x80 / 255.0f);
    // The back buffer is B8G8R8A8: the same colour in its own byte order.
    EXPECT_EQ(BackTexel(0, 0), 0x802040FFu);
    // The last texel of 64 by 32; together with the first it shows that the clear reached both
    // ends.
    EXPECT_EQ(BackTexel(63, 31), 0x802040FFu);
    EXPECT_EQ(GR_D3D_LastClearColour(), 0x80FF4020u);
    EXPECT_EQ(GR_D3D_ClearCount(), before + 1);
    EXPECT_EQ(dev->DrawCount(), 0);
    EXPECT_EQ(dev->Count(GPURecordKind::ClearDepthStencil), 0) << "the back buffer has no depth view";
}

TEST_F(ClearTest, NothingWithoutADeviceOrFlags) {
    const int64_t before = GR_D3D_ClearCount();
    GR_D3D_Clear(0xFFFFFFFFu, 1.0f, 0, 0);
    // Taken away for one call only; the pointer must be back before TearDown, which still works
    // with the device.
    Graphics_Display().device = nullptr;
    GR_D3D_Clear(0xFFFFFFFFu, 1.0f, 0, 7);
    Graphics_Display().device = dev;
    EXPECT_TRUE(dev->Records().empty());
    EXPECT_EQ(BackTexel(5, 5), 0u);
    EXPECT_EQ(GR_D3D_ClearCount(), before);
}

TEST_F(ClearTest, TheStateBlockComesBackAndItsObjectsAreRebuilt) {
    // Mask 5 is red and blue only. It differs from the full mask of 15, so a write mask left
    // behind by the clear would show up in the cache.
    StateManager_SetState(kRSColourWriteEnable, 5);
    StateManager_Flush(false);
    const StateManagerCache before = StateManager_Get().cache;
    // Zeroed so that the dirty bits seen after the clear can only come from the clear itself.
    StateManager_Get().dirty = 0;
    GR_D3D_Clear(0xFF000000u, 1.0f, 0, 1);
    EXPECT_EQ(std::memcmp(&before, &StateManager_Get().cache, sizeof before), 0);
    EXPECT_EQ(StateManager_Get().cache.colourWriteMask, 5u);
    // The cached values are unchanged, yet their groups are marked dirty, so the next flush builds
    // the state objects again instead of relying on what the clear left bound.
    EXPECT_EQ(StateManager_Get().dirty & kSMDirty_AllButTransformsAndLights,
              static_cast<uint32_t>(kSMDirty_AllButTransformsAndLights));
    EXPECT_EQ(dev->Count(GPURecordKind::ClearTarget), 1);
}

TEST_F(ClearTest, TheStackTopsTargetsAndDepthAreClearedAndNotTheBackBuffer) {
    const bool surfaceDepth = Texture_GetSurfaceDepth();
    // Switched on before the target is created, so that it gets the depth view checked below; the
    // old setting is restored at the end.
    Texture_SetSurfaceDepth(true);
    const int32_t slot = Texture_CreateRenderTarget(16, 8, true, false, 0);
    ASSERT_GE(slot, 0);
    GPUTexture* target = Texture_GetHandle(slot);
    ASSERT_TRUE(RenderTarget_Push());
    ASSERT_TRUE(RenderTarget_Set(0, target));
    // Matches the 16 by 8 target, not the back buffer: whether a clear is whole is judged against
    // what is bound.
    Graphics_SetViewport(0, 0, 16, 8);
    dev->ClearRecords();

    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0, 1);  // colour only
    // The target keeps red in the low byte, so the colour reads back unchanged. In the back
    // buffer's order the same red would read 0xFFFF0000.
    EXPECT_EQ(NullGPUDevice::TexelAt(Texture_GetDeviceTexture(target), 15, 7), 0xFF0000FFu);
    EXPECT_EQ(BackTexel(0, 0), 0u);
    EXPECT_EQ(dev->Count(GPURecordKind::ClearDepthStencil), 0);

    GR_D3D_Clear(0, 0.25f, 9, 2);  // depth and stencil only: to the far plane and 0, as every caller asks
    // Still the one from the colour clear above, as the records were not dropped in between.
    EXPECT_EQ(dev->Count(GPURecordKind::ClearTarget), 1);
    const GPURecord* depth = dev->Last(GPURecordKind::ClearDepthStencil);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->object, Texture_GetDepthView(target));
    EXPECT_EQ(depth->count, static_cast<uint32_t>(kClear_Depth | kClear_Stencil));
    // The whole clear does not use the 0.25 and 9 passed in, unlike the quad path, which takes its
    // depth from the argument.
    EXPECT_EQ(depth->values[0], 1.0f);
    EXPECT_EQ(depth->values[1], 0.0f);

    // Popped before the texture is freed, so that the freed target is no longer bound.
    ASSERT_TRUE(RenderTarget_Pop());
    Texture_Free(slot);
    Texture_SetSurfaceDepth(surfaceDepth);
}

TEST_F(ClearTest, APartialViewportDrawsOneQuadWithTheClearStates) {
    Matrix world;
    Matrix_Identity(world);
    // A translation of 30 makes the world matrix differ from identity, so the test can tell
    // whether the clear swapped it out and put it back.
    world.m[12] = 30.0f;
    GR_3D_SetMatrix(kMatrix_World, world);
    // Blending and culling are set to the opposite of what the clear needs, and applied before the
    // snapshot, so both the switch and the return are visible.
    Draw_SetBlendMode(1);
    D3D_SetCulling(true);
    GPUState_Apply();
    const StateManagerCache before = StateManager_Get().cache;
    // Covers x 8 to 28 and y 4 to 14 of the 64 by 32 back buffer, so a whole clear would touch
    // texels outside it.
    Graphics_SetViewport(8, 4, 20, 10);
    dev->ClearRecords();

    GR_D3D_Clear(0x80112233u, 0.5f, 0, 3);
    EXPECT_EQ(dev->Count(GPURecordKind::ClearTarget), 0);
    ASSERT_EQ(dev->DrawCount(), 1);
    const GPURecord& draw = dev->DrawAt(0);
    EXPECT_EQ(draw.draw.topology, static_cast<uint32_t>(kTopology_TriangleStrip));
    const std::vector<ColourVertex> v = dev->DrawVertices<ColourVertex>(0);
    ASSERT_EQ(v.size(), 4u);
    // With identity matrices these are clip-space corners, so the quad fills whatever viewport is
    // set. As a strip, vertices 0, 1, 2 and 1, 2, 3 form its two triangles.
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, corners[i][0]);
        EXPECT_EQ(v[i].y, corners[i][1]);
        EXPECT_EQ(v[i].z, 0.5f);
        EXPECT_EQ(v[i].colour, 0x80112233u);
    }
    ASSERT_TRUE(draw.draw.hasBlend && draw.draw.hasRasterizer && draw.draw.hasDepthStencil);
    // Without blending the quad's colour replaces the old one, alpha included, as a clear must.
    EXPECT_FALSE(draw.draw.blend.target.blendEnable);
    EXPECT_EQ(draw.draw.blend.target.writeMask, 15);
    EXPECT_EQ(draw.draw.rasterizer.cullMode, static_cast<uint32_t>(kCull_None));
    EXPECT_TRUE(draw.draw.depthStencil.depthEnable);
    // An always-passing test with writes on stores 0.5 whatever depth was there before; a
    // less-than test would keep nearer values.
    EXPECT_EQ(draw.draw.depthStencil.depthFunc, static_cast<uint32_t>(kCompare_Always));
    EXPECT_EQ(draw.draw.depthStencil.depthWriteMask, static_cast<uint32_t>(kDepthWrite_All));
    // Drawn with every matrix at identity.
    const std::vector<uint8_t>& transforms = dev->DrawVSConstants(0, 0);
    ASSERT_EQ(transforms.size(), kSMTransformBytes);
    Matrix identity;
    Matrix_Identity(identity);
    // Each matrix is 16 floats, 64 bytes, so the three start at bytes 0, 64 and 128.
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(std::memcmp(transforms.data() + 64 * k, identity.m, 64), 0) << k;

    // Everything back afterwards.
    Matrix after;
    GR_3D_GetMatrix(kMatrix_World, after);
    EXPECT_EQ(after.m[12], 30.0f);
    EXPECT_EQ(std::memcmp(&before, &StateManager_Get().cache, sizeof before), 0);
    EXPECT_EQ(GR_D3D_LastClearColour(), 0x80112233u);
}

TEST_F(ClearTest, APartialDepthOnlyClearWritesNoColour) {
    // Full height but half the width, which is enough to make the clear partial.
    Graphics_SetViewport(0, 0, 32, 32);
    dev->ClearRecords();
    GR_D3D_Clear(0xFFFFFFFFu, 1.0f, 0, 2);
    ASSERT_EQ(dev->DrawCount(), 1);
    // The quad still has to be drawn to write depth, so its colour is held back by an empty write
    // mask.
    EXPECT_EQ(dev->DrawAt(0).draw.blend.target.writeMask, 0);
    EXPECT_TRUE(dev->DrawAt(0).draw.depthStencil.depthEnable);
    GR_D3D_Clear(0xFFFFFFFFu, 1.0f, 0, 1);
    ASSERT_EQ(dev->DrawCount(), 2);
    EXPECT_EQ(dev->DrawAt(1).draw.blend.target.writeMask, 15);
    // The reverse case: with the depth test disabled nothing is written to depth, so a colour
    // clear leaves it alone.
    EXPECT_FALSE(dev->DrawAt(1).draw.depthStencil.depthEnable);
}

TEST_F(ClearTest, APartialClearOfTwoTargetsDrawsIntoEachAloneAndKeepsTheBindings) {
    const int32_t first = Texture_CreateRenderTarget(16, 8, true, false, 0);
    const int32_t second = Texture_CreateRenderTarget(16, 8, true, false, 0);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    GPUTexture* targets[2] = {Texture_GetHandle(first), Texture_GetHandle(second)};
    ASSERT_TRUE(RenderTarget_Push());
    ASSERT_TRUE(RenderTarget_Set(0, targets[0]));
    ASSERT_TRUE(RenderTarget_Set(1, targets[1]));
    // Compared after the clear, to show that any level it pushed for its own bindings was popped
    // again.
    const int32_t level = RenderTarget_Level();
    Graphics_SetViewport(2, 2, 8, 4);
    dev->ClearRecords();

    GR_D3D_Clear(0xFF00FF00u, 1.0f, 0, 1);
    ASSERT_EQ(dev->DrawCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        // The default pixel shader writes one colour: no other target may be bound beside it.
        const GPUDrawCapture& draw = dev->DrawAt(i).draw;
        // Draws follow slot order, and each target is bound in slot 0 for its own draw, even the
        // one that normally sits in slot 1.
        EXPECT_EQ(draw.targets[0], Texture_GetTargetView(targets[i])) << i;
        for (int32_t slot = 1; slot < kRecordTargets; ++slot) EXPECT_EQ(draw.targets[slot], nullptr) << i << " " << slot;
        EXPECT_EQ(dev->DrawVertices<ColourVertex>(i).size(), 4u);
    }
    EXPECT_EQ(RenderTarget_Level(), level);
    EXPECT_EQ(RenderTarget_Get(0), targets[0]);
    EXPECT_EQ(RenderTarget_Get(1), targets[1]);
    // Binding the second target alone must not leave it as the depth owner; the owner is again the
    // target in slot 0.
    EXPECT_EQ(RenderTarget_DepthOwner(), targets[0]);

    ASSERT_TRUE(RenderTarget_Pop());
    Texture_Free(first);
    Texture_Free(second);
}

}  // namespace test_target_clear
