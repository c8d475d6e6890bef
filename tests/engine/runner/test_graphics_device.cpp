// The device layer as the runner's graphics: start and release, the frame
// calls the run loop makes, the final blit's operations and screen reads,
// and the platform window of runs with a display.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/code/RunState.h"
#include "engine/datafile/TextureChunk.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Present.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runner/RunLoop.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/graphics/NullGPUDevice.h"
#include "host/gpu/RecordingGPUDevice.h"

namespace test_graphics_device {

// Drives the runner's graphics interface from StartDevice to ReleaseDevice and checks what reaches
// the device layer below it, through the null device in headless runs and the recording device
// where presents, draws or the viewport are inspected. The fixture installs the interface around
// each test and restores the globals they share: display record, GPU state, device factory and
// headless flag. Drawing needs a started device and sits between StartFrame and EndFrame. The
// window's fixed 100 by 80 client area differs from the 320 by 240 asked for at start, which shows
// which of the two the drawable size follows.
class PlatformWindow final : public IRunnerWindow {
public:
    void ClientSize(int32_t* width, int32_t* height) override {
        *width = 100;
        *height = 80;
    }
};

// Forwards to the recording factory but has its own address, so a test comparing
// GPUDevice_Factory() can tell that the display platform's factory was chosen.
GPUResult OtherFactory(uint32_t driverType, const uint32_t* levels, int32_t levelCount, IGPUDevice** device,
                       uint32_t* levelOut) {
    return RecordingGPUDevice_Factory(driverType, levels, levelCount, device, levelOut);
}

class GraphicsDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        savedState_ = std::make_unique<GPUState>(gpuState);
        headless_ = g_Headless;
        g_Headless = true;
        // Setting nullptr returns the factory in force, kept for TearDown, and leaves none
        // installed, so StartDevice has to choose one itself unless a test sets its own.
        oldFactory_ = GPUDevice_SetFactory(nullptr);
        NullGPUDevice_ResetFactoryRules();
        // A fresh record keeps scene depth or a vsync failure noted by an earlier test from
        // leaking into this one.
        Graphics_Display() = DisplayDevice{};
        Runner_InstallGraphics(true);
    }
    void TearDown() override {
        Runner_InstallGraphics(false);
        // A platform and window registered by a test are locals of its body and already gone here,
        // so the registration must not outlive the test.
        Runner_SetDisplayPlatform(nullptr);
        Graphics_Display() = DisplayDevice{};
        GPUDevice_SetFactory(oldFactory_);
        g_Headless = headless_;
        gpuState = *savedState_;
    }
    std::unique_ptr<GPUState> savedState_;
    bool headless_ = false;
    GPUDeviceFactory oldFactory_ = nullptr;
};

TEST_F(GraphicsDeviceTest, HeadlessStartUsesTheNullDeviceAndReleaseTakesItAllBack) {
    IRunnerGraphics& graphics = RunnerHost_Graphics();
    // Counted before the start, so the check after release compares against this baseline and any
    // device object left behind shows as a difference.
    const int32_t live = NullGPUDevice_LiveObjects();
    ASSERT_TRUE(graphics.StartDevice(320, 240, 0));
    EXPECT_EQ(GPUDevice_Factory(), &NullGPUDevice_HeadlessFactory);
    ASSERT_NE(Graphics_Device(), nullptr);
    EXPECT_FALSE(Graphics_Device()->ShowsPixels());
    EXPECT_EQ(RecordingGPUDevice_Last(), nullptr);
    int32_t w = 0, h = 0;
    graphics.BackBufferSize(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);

    graphics.DisplayChangeStep();
    graphics.StartFrame();
    EXPECT_EQ(Graphics_Display().sceneDepth, 1);
    graphics.EndFrame(true);
    EXPECT_EQ(Graphics_Display().sceneDepth, 0);
    EXPECT_EQ(NullGPUDevice_Last()->PresentCount(), 1);
    graphics.StartFrame();
    // Passing false still closes the scene but presents nothing, so the count stays at 1.
    graphics.EndFrame(false);
    EXPECT_EQ(NullGPUDevice_Last()->PresentCount(), 1);

    graphics.ReleaseDevice();
    EXPECT_EQ(Graphics_Device(), nullptr);
    // The start installed this factory because none was set, so the release takes it away again.
    EXPECT_EQ(GPUDevice_Factory(), nullptr);
    EXPECT_EQ(NullGPUDevice_LiveObjects(), live);
}

TEST_F(GraphicsDeviceTest, ThePacersTimingMethodDrivesThePresentAndItsFallbackComesBack) {
    GPUDevice_SetFactory(RecordingGPUDevice_Factory);
    IRunnerGraphics& graphics = RunnerHost_Graphics();
    ASSERT_TRUE(graphics.StartDevice(64, 32, 2));  // vsync on
    PacerState& pacer = Runner_PacerSettings();
    // The fixture does not save the pacer settings, so the test copies them and puts them back
    // itself.
    const PacerState saved = pacer;
    // These settings contradict the vsync asked for at start, so the true read from pacer.vsync
    // after the frame must come from the graphics side. The Present record likewise shows 1
    // although syncInterval is 0.
    pacer.timingByVBlank = false;
    pacer.syncInterval = 0;
    pacer.vsync = false;
    graphics.StartFrame();
    graphics.EndFrame(true);
    EXPECT_EQ(RecordingGPUDevice_Last()->Last(GPURecordKind::Present)->slot, 1u);  // sleep timing, vsync on
    EXPECT_TRUE(pacer.vsync);
    EXPECT_FALSE(pacer.vsyncFallback);

    // Counting blanks: no output to wait on here, so it falls back and the pacer learns of it.
    pacer.timingByVBlank = true;
    pacer.syncInterval = 1;
    graphics.StartFrame();
    graphics.EndFrame(true);
    EXPECT_TRUE(Graphics_Display().vsyncTimingFailed);
    EXPECT_TRUE(pacer.vsyncFallback);
    EXPECT_EQ(RecordingGPUDevice_Last()->Last(GPURecordKind::Present)->slot, 1u);
    pacer = saved;
    graphics.ReleaseDevice();
}

TEST_F(GraphicsDeviceTest, TheFinalBlitsOperationsReachTheDeviceLayer) {
    GPUDevice_SetFactory(RecordingGPUDevice_Factory);
    IRunnerGraphics& graphics = RunnerHost_Graphics();
    ASSERT_TRUE(graphics.StartDevice(64, 32, 0));
    graphics.StartFrame();

    // Matrices by kind: 0 view, 1 projection, 2 world.
    float m[16] = {};
    // Every element differs (m[5] is 6), so the comparison of all 64 bytes catches an element
    // moved on the way in or out.
    for (int i = 0; i < 16; ++i) m[i] = float(i + 1);
    graphics.SetMatrix(1, m);
    Matrix projection;
    GR_3D_GetMatrix(kMatrix_Projection, projection);
    EXPECT_EQ(projection.m[5], 6.0f);
    float back[16] = {};
    graphics.GetMatrix(1, back);
    EXPECT_EQ(std::memcmp(back, m, sizeof m), 0);

    graphics.SetViewport(1, 2, 30, 20);
    EXPECT_EQ(RecordingGPUDevice_Last()->Viewport().x, 1.0f);
    EXPECT_EQ(RecordingGPUDevice_Last()->Viewport().width, 30.0f);

    // The frame texture is the screen texture; target 0 of texture 0 binds the back buffer.
    EXPECT_EQ(graphics.FrameTexture(), kRunnerScreenTexture);
    // The push keeps the frame's binding, the screen texture, so the pop can bring it back after
    // slot 0 was switched to the back buffer, which reads as nullptr.
    graphics.RenderTargetPush();
    graphics.RenderTargetSet(0, 0);
    EXPECT_EQ(RenderTarget_Get(0), nullptr);
    graphics.RenderTargetPop();
    EXPECT_EQ(RenderTarget_Get(0), Texture_ScreenTexture());

    // Four vertices of 24 bytes make the 96 bytes cleared below.
    void* vertices = graphics.AllocVertices(5, graphics.FrameTexture(), 24, 4);
    ASSERT_NE(vertices, nullptr);
    std::memset(vertices, 0, 96);
    // The count before the flush is also the index of the draw the flush adds, which is how
    // DrawTexture finds it.
    const int32_t draws = RecordingGPUDevice_Last()->DrawCount();
    graphics.FlushBatch();
    EXPECT_EQ(RecordingGPUDevice_Last()->DrawCount(), draws + 1);
    EXPECT_EQ(RecordingGPUDevice_Last()->DrawTexture(draws, 0), Texture_GetDeviceTexture(Texture_ScreenTexture()));
    graphics.EndFrame(true);
    graphics.ReleaseDevice();
    // A factory installed before the start stays installed.
    EXPECT_EQ(GPUDevice_Factory(), &RecordingGPUDevice_Factory);
}

TEST_F(GraphicsDeviceTest, ScreenReadsComeBlueFirst) {
    IRunnerGraphics& graphics = RunnerHost_Graphics();
    ASSERT_TRUE(graphics.StartDevice(8, 8, 0));
    graphics.StartFrame();
    // Red sits in the lowest byte of the clear colour and blue in the third, so a blue-first read
    // has to swap them: 30 20 10 FF for each pixel.
    GR_D3D_Clear(0xFF302010u, 1.0f, 0, 1);  // red 0x10, green 0x20, blue 0x30
    uint8_t* pixels = graphics.ReadScreenPixels(2, 3, 2, 1);
    ASSERT_NE(pixels, nullptr);
    const uint8_t expected[8] = {0x30, 0x20, 0x10, 0xFF, 0x30, 0x20, 0x10, 0xFF};
    EXPECT_EQ(std::memcmp(pixels, expected, 8), 0);
    // The caller owns the returned pixels and must release them through the memory manager.
    MM_FREE(pixels);
    graphics.EndFrame(true);
    graphics.ReleaseDevice();
}

TEST_F(GraphicsDeviceTest, APlatformWindowAndDeviceServeOnlyRunsWithADisplay) {
    PlatformWindow window;
    RunnerDisplayPlatform platform;
    platform.window = &window;
    platform.factory = OtherFactory;
    Runner_SetDisplayPlatform(&platform);

    // Headless wins over a registered platform: the window is not used and the start still picks
    // the null device's factory.
    Runner_ApplyDisplayPlatform(true);
    EXPECT_NE(&RunnerHost_Window(), &window);
    ASSERT_TRUE(RunnerHost_Graphics().StartDevice(64, 48, 0));
    EXPECT_EQ(GPUDevice_Factory(), &NullGPUDevice_HeadlessFactory);
    RunnerHost_Graphics().ReleaseDevice();

    // The global flag and the argument change together, so both describe a run with a display.
    g_Headless = false;
    Runner_ApplyDisplayPlatform(false);
    EXPECT_EQ(&RunnerHost_Window(), &window);
    ASSERT_TRUE(RunnerHost_Graphics().StartDevice(320, 240, 0));
    EXPECT_EQ(GPUDevice_Factory(), &OtherFactory);
    EXPECT_NE(RecordingGPUDevice_Last(), nullptr);
    // The drawable size keeps to the window's client area.
    int32_t w = 0, h = 0;
    Graphics_GetDrawableSize(&w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 80);
    RunnerHost_Graphics().ReleaseDevice();
    EXPECT_EQ(GPUDevice_Factory(), nullptr);

    // Going back to headless must detach the window, a local that is destroyed when this test
    // returns.
    Runner_ApplyDisplayPlatform(true);
    EXPECT_NE(&RunnerHost_Window(), &window);
}

// Start-up's circle precision reaches the shapes' tables through the runner's graphics.
TEST_F(GraphicsDeviceTest, TheCirclePrecisionReachesTheShapes) {
    IRunnerGraphics& graphics = RunnerHost_Graphics();
    // Both results fit rounding down to a multiple of 4: 30 gives 28, while 24 is already a
    // multiple and stays.
    graphics.SetCirclePrecision(30);
    EXPECT_EQ(Draw_GetCirclePrecision(), 28);
    graphics.SetCirclePrecision(24);
    EXPECT_EQ(Draw_GetCirclePrecision(), 24);
}

}  // namespace test_graphics_device
