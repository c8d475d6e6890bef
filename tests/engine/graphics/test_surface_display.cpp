// Surfaces do not outlive a display reset, a re-created device or the
// graphics shut-down: every one is freed, the application surface included,
// and a target set at the time is reset first.
#include <gtest/gtest.h>

#include <memory>

#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/NullGPUDevice.h"
#include "host/gpu/RecordingGPUDevice.h"

namespace test_surface_display {

// Runs each test on a fresh 64 by 48 display over a recording device, and puts the process-wide
// GPU state, debug console and device factory back afterwards.
class SurfaceDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied before anything below touches the global state, and restored last in TearDown,
        // after the shut-down has finished with it.
        savedState_ = std::make_unique<GPUState>(gpuState);
        oldDebug_ = Console_SetDebug(&quiet_);
        oldFactory_ = GPUDevice_SetFactory(RecordingGPUDevice_Factory);
        NullGPUDevice_ResetFactoryRules();
        Graphics_Display() = DisplayDevice{};
        // A fatal failure here skips the test body, but googletest still runs TearDown, so the
        // globals swapped above are restored either way.
        ASSERT_TRUE(Graphics_Init(nullptr, 64, 48, 0));
    }
    void TearDown() override {
        // In the shut-down test this is the second call, so Graphics_Shutdown has to cope with
        // being repeated.
        Graphics_Shutdown();
        Graphics_Display() = DisplayDevice{};
        NullGPUDevice_ResetFactoryRules();
        GPUDevice_SetFactory(oldFactory_);
        Console_SetDebug(oldDebug_);
        gpuState = *savedState_;
    }

    // Two surfaces, the second the application surface and the first the current target.
    void MakeSurfaces() {
        a = Surface_Create(16, 16, -1);
        app = Surface_Create(64, 48, -1);
        ASSERT_GE(a, 0);
        ASSERT_GE(app, 0);
        Surface_SetApplicationSurface(app);
        // The texture slots are noted while the surfaces exist, so that ExpectAllGone can check
        // the textures separately from the surface ids.
        slotA = Surface_GetTexture(a);
        slotApp = Surface_GetTexture(app);
        ASSERT_TRUE(Surface_SetTarget(0, a));
    }
    void ExpectAllGone() const {
        EXPECT_FALSE(Surface_Exists(a));
        EXPECT_FALSE(Surface_Exists(app));
        EXPECT_FALSE(Texture_Exists(slotA));
        EXPECT_FALSE(Texture_Exists(slotApp));
        EXPECT_EQ(Surface_StackCount(), 0);
        EXPECT_EQ(RenderTarget_Level(), 0);
        EXPECT_EQ(Surface_GetApplicationSurface(), kSurfaceNoApplication);
    }

    int32_t a = -1, app = -1, slotA = -1, slotApp = -1;

private:
    std::unique_ptr<GPUState> savedState_;
    // Installed by address as the debug console, so TearDown must put the old one back before the
    // fixture is destroyed.
    DummyConsole quiet_;
    tagIConsole* oldDebug_ = nullptr;
    GPUDeviceFactory oldFactory_ = nullptr;
};

TEST_F(SurfaceDisplayTest, ADisplayResetFreesEverySurface) {
    MakeSurfaces();
    EXPECT_TRUE(Display_Reset());
    ExpectAllGone();
}

TEST_F(SurfaceDisplayTest, ARecreatedDeviceHasNoSurfaces) {
    MakeSurfaces();
    ASSERT_TRUE(D3D_RecreateDevice());
    ExpectAllGone();
    // New ones are made on the new device.
    const int32_t b = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, b));
    // A target view shows that the new surface has a real texture behind it, not just an id.
    EXPECT_NE(Texture_GetTargetView(Texture_GetHandle(Surface_GetTexture(b))), nullptr);
    // Undoes the target set above, so the test ends with nothing bound.
    EXPECT_TRUE(Surface_ResetTarget());
}

TEST_F(SurfaceDisplayTest, ShutDownFreesEverySurface) {
    MakeSurfaces();
    Graphics_Shutdown();
    EXPECT_FALSE(Surface_Exists(a));
    EXPECT_FALSE(Surface_Exists(app));
    EXPECT_EQ(Surface_StackCount(), 0);
    EXPECT_EQ(Surface_GetApplicationSurface(), kSurfaceNoApplication);
    // Counts objects on the device side, which catches a leaked view or texture that the surface
    // tables no longer mention.
    EXPECT_EQ(NullGPUDevice_LiveObjects(), 0);
}

}  // namespace test_surface_display
