// The display: start-up in order, driver and level fallback, the colour-depth
// check, the drawable size, display resets, failed-call reports, device loss,
// the counting wait's pieces and screen read-back.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/code/Console.h"
#include "engine/code/Constants.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Present.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/graphics/ViewBounds.h"
#include "engine/platform/MemoryManager.h"
#include "engine/graphics/NullGPUDevice.h"
#include "host/gpu/RecordingGPUDevice.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_display {

using texturetest::LineConsole;

// Message boxes land here as text in place of a window. The list is shared by all the tests, so
// those that expect several boxes either count on from the last or clear it in between.
std::vector<std::string> g_boxes;
void CaptureBox(const char* text) { g_boxes.emplace_back(text); }

// The desktop as a test sets it.
int32_t g_bytesPerPixel = 4;
// When this is false, DesktopMode still fills in plausible numbers, so a caller that ignored the
// return value would see 32 bits and 60 Hz and not the failure.
bool g_modeReadable = true;
// A width of 0 makes ClientSize report failure; start-up then goes by the size passed to
// Graphics_Init.
int32_t g_clientW = 0, g_clientH = 0;
bool DesktopMode(int32_t* w, int32_t* h, int32_t* bytes, int32_t* hz) {
    *w = 1600;
    *h = 900;
    *bytes = g_bytesPerPixel;
    *hz = 60;
    return g_modeReadable;
}
bool ClientSize(int32_t* w, int32_t* h) {
    *w = g_clientW;
    *h = g_clientH;
    return g_clientW > 0;
}

// A clock the counting wait reads; its sleeps and blank waits move it on.
int64_t g_now = 0;
// Microseconds that one blank wait adds to g_now. SetUp leaves both as they are, so a test that
// depends on a value sets it first.
int64_t g_blankWait = 0;
int64_t FakeNow() { return g_now; }
void FakeSleep(int64_t us) { g_now += us; }
void FakeBlank() { g_now += g_blankWait; }

// Replaces the process-wide hooks, the device factory and the display state before each test and
// puts the earlier hooks, factory and GPU state back afterwards. The tests can then call the real
// start-up and frame code and read its effects from the recording device, the console and g_boxes.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedState_ = std::make_unique<GPUState>(gpuState);
        oldDebug_ = Console_SetDebug(&console);
        oldBox_ = Registry_SetMessageBoxHook(CaptureBox);
        oldFactory_ = GPUDevice_SetFactory(RecordingGPUDevice_Factory);
        NullGPUDevice_ResetFactoryRules();
        // A fresh record lets the ring and drift tests work on its default values without starting
        // a device.
        Graphics_Display() = DisplayDevice{};
        g_boxes.clear();
        g_bytesPerPixel = 4;
        g_modeReadable = true;
        g_clientW = g_clientH = 0;
        DisplayHost host;
        host.desktopMode = DesktopMode;
        host.windowClientSize = ClientSize;
        Display_SetHost(&host);
    }
    void TearDown() override {
        // Shutdown comes first, while the test's host, console and box hook are still in place to
        // catch what it says. The GPU state is restored after it, so nothing shutdown writes there
        // outlives the test.
        Graphics_Shutdown();
        Display_SetHost(nullptr);
        Graphics_Display() = DisplayDevice{};
        NullGPUDevice_ResetFactoryRules();
        GPUDevice_SetFactory(oldFactory_);
        Registry_SetMessageBoxHook(oldBox_);
        Console_SetDebug(oldDebug_);
        gpuState = *savedState_;
        g_boxes.clear();
    }

    // Asked for anew at each use, since a lost device is replaced by another object and a pointer
    // kept from before would belong to the old one.
    static RecordingGPUDevice* Device() { return RecordingGPUDevice_Last(); }
    // The fake clock in the display host, and the fake blank wait when withBlank.
    static void UseFakeClock(bool withBlank) {
        // Starting from the host already set keeps the desktop and window-size functions that
        // SetUp installed.
        DisplayHost host = Display_Host();
        host.now = FakeNow;
        host.sleepMicroseconds = FakeSleep;
        if (withBlank) host.waitForVBlank = FakeBlank;
        Display_SetHost(&host);
    }
    // One whole frame; true when it reached the swap chain.
    static bool Frame() {
        // The difference is what counts, because earlier frames have already been presented on the
        // same device. The result is false for a frame that is drawn but held back, as during a
        // display reset.
        const int32_t before = Device()->PresentCount();
        Graphics_StartFrame();
        Graphics_EndFrame(true);
        return Device()->PresentCount() == before + 1;
    }

    LineConsole console;

private:
    std::unique_ptr<GPUState> savedState_;
    tagIConsole* oldDebug_ = nullptr;
    RegistryMessageBoxHook oldBox_ = nullptr;
    GPUDeviceFactory oldFactory_ = nullptr;
};

// ---------------------------------------------------------------------------
// Start-up

TEST_F(DisplayTest, InitMakesTheDeviceSwapChainBuiltInsAndTheWhitePixelSlot) {
    // The last argument is 0 for a window here; the full-screen tests pass 1.
    ASSERT_TRUE(Graphics_Init(nullptr, 320, 240, 0));
    const DisplayDevice& d = Graphics_Display();
    ASSERT_NE(d.device, nullptr);
    EXPECT_TRUE(d.deviceReady);
    EXPECT_EQ(d.featureLevel, uint32_t(kFeatureLevel_11_1));
    EXPECT_EQ(d.maxTextureSize, 16384);
    EXPECT_EQ(d.swapWidth, 320);
    EXPECT_EQ(d.swapHeight, 240);
    EXPECT_EQ(d.drawableWidth, 320);
    EXPECT_EQ(d.drawableHeight, 240);
    EXPECT_TRUE(Device()->HasSwapChain());
    EXPECT_NE(Texture_ScreenTexture(), nullptr);
    EXPECT_NE(Texture_WhiteTexture(), nullptr);
    EXPECT_TRUE(console.Has("DirectX11: Using hardware device\n"));

    // The swap chain comes before any texture, and the first clear is black with depth 1.
    const auto& records = Device()->Records();
    // The record count stands for "not found", and the comparison with it in the loop keeps the
    // first match and ignores later ones.
    size_t swapChain = records.size(), firstTexture = records.size();
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].kind == GPURecordKind::CreateSwapChain && swapChain == records.size()) swapChain = i;
        if (records[i].kind == GPURecordKind::CreateTexture2D && firstTexture == records.size()) firstTexture = i;
    }
    // Without this check a missing swap chain would only show up as a confusing order failure in
    // the next line.
    ASSERT_LT(swapChain, records.size());
    EXPECT_LT(swapChain, firstTexture);
    const GPURecord* colourClear = Device()->Last(GPURecordKind::ClearTarget);
    ASSERT_NE(colourClear, nullptr);
    EXPECT_EQ(colourClear->values[0], 0.0f);
    EXPECT_EQ(colourClear->values[3], 0.0f);

    // The viewport covers the window.
    EXPECT_EQ(Device()->Viewport().width, 320.0f);
    EXPECT_EQ(Device()->Viewport().height, 240.0f);

    // A 1 x 1 white slot for untextured drawing.
    const int32_t white = Graphics_WhitePixelSlot();
    ASSERT_TRUE(Texture_Exists(white));
    EXPECT_EQ(Texture_GetSlot(white)->width, 1);
    EXPECT_EQ(Texture_GetSlot(white)->height, 1);
    // The read returns a buffer that the caller owns and must give back with MM_FREE.
    uint8_t* texel = Texture_ReadPixels(Texture_GetHandle(white), 0, 0, 1, 1);
    ASSERT_NE(texel, nullptr);
    // The AND of the four bytes is 0xFF only if each of them is 0xFF, so one comparison covers
    // colour and alpha.
    EXPECT_EQ(texel[0] & texel[1] & texel[2] & texel[3], 0xFF);
    MM_FREE(texel);
}

// The live-object count is compared with its value before start-up, not with zero, so objects from
// elsewhere don't matter. A frame is run in between so that whatever drawing creates is released
// too.
TEST_F(DisplayTest, ShutdownReleasesEveryDeviceObject) {
    const int32_t before = NullGPUDevice_LiveObjects();
    ASSERT_TRUE(Graphics_Init(nullptr, 64, 48, 0));
    Frame();
    Graphics_Shutdown();
    EXPECT_EQ(Graphics_Device(), nullptr);
    EXPECT_FALSE(Graphics_Display().deviceReady);
    EXPECT_EQ(RecordingGPUDevice_Last(), nullptr);
    EXPECT_EQ(NullGPUDevice_LiveObjects(), before);
    EXPECT_EQ(Graphics_WhitePixelSlot(), -1);
}

// The three fields after the name set what the fake factory offers; the last three are what
// start-up must report and settle on.
struct DriverCase {
    const char* name;
    bool hardwareUnavailable;
    bool refuse11_1;
    uint32_t highestLevel;
    const char* line;
    uint32_t level;
    int32_t maxTexture;
};

class DriverFallback : public DisplayTest, public ::testing::WithParamInterface<DriverCase> {};

// A runtime that doesn't know level 11_1 refuses the whole list of levels with an invalid-argument
// result, so start-up has to get to 11_0 all the same. It must do so on the driver it was trying:
// the hardware case still ends with the hardware driver, and no step on the way may raise a box.
TEST_P(DriverFallback, TakesTheFirstDriverAndLevelThatWork) {
    const DriverCase& c = GetParam();
    // The rules have to be in place before Graphics_Init, since the factory applies them while it
    // creates the device.
    NullGPUFactoryRules& rules = NullGPUDevice_FactoryRules();
    rules.hardwareUnavailable = c.hardwareUnavailable;
    rules.refuseLevel11_1 = c.refuse11_1;
    rules.highestLevel = c.highestLevel;
    ASSERT_TRUE(Graphics_Init(nullptr, 64, 48, 0));
    EXPECT_TRUE(console.Has(c.line));
    EXPECT_EQ(Graphics_Display().featureLevel, c.level);
    EXPECT_EQ(Graphics_Display().maxTextureSize, c.maxTexture);
    EXPECT_EQ(Graphics_Display().driverType, c.hardwareUnavailable ? uint32_t(kDriver_Warp) : uint32_t(kDriver_Hardware));
    EXPECT_TRUE(g_boxes.empty());
}

// The largest texture follows the level obtained, not the driver: 16384 for 11_0 and 11_1, 8192
// for 10_1, 4096 for 9_3 and 2048 for 9_1. The Warp cases repeat the first two levels to show
// that.
INSTANTIATE_TEST_SUITE_P(
    Drivers, DriverFallback,
    ::testing::Values(
        DriverCase{"Hardware", false, false, kFeatureLevel_11_1, "DirectX11: Using hardware device\n",
                   kFeatureLevel_11_1, 16384},
        DriverCase{"RuntimeWithout11_1", false, true, kFeatureLevel_11_1, "DirectX11: Using hardware device\n",
                   kFeatureLevel_11_0, 16384},
        DriverCase{"Warp", true, false, kFeatureLevel_11_1, "DirectX11: Using warp device\n", kFeatureLevel_11_1,
                   16384},
        DriverCase{"WarpWithout11_1", true, true, kFeatureLevel_11_1, "DirectX11: Using warp device\n",
                   kFeatureLevel_11_0, 16384},
        DriverCase{"Level10_1", false, false, kFeatureLevel_10_1, "DirectX11: Using hardware device\n",
                   kFeatureLevel_10_1, 8192},
        DriverCase{"Level9_3", false, false, kFeatureLevel_9_3, "DirectX11: Using hardware device\n",
                   kFeatureLevel_9_3, 4096},
        DriverCase{"Level9_1", false, false, kFeatureLevel_9_1, "DirectX11: Using hardware device\n",
                   kFeatureLevel_9_1, 2048}),
    [](const ::testing::TestParamInfo<DriverCase>& info) { return std::string(info.param.name); });

// Only the failure after the last driver is reported: two drivers are refused, yet there is one
// box. The line number in the text is a fixed part of the message and has to stay 230.
TEST_F(DisplayTest, NoDriverAtAllStopsStartUpWithTheFailedCall) {
    NullGPUDevice_FactoryRules().hardwareUnavailable = true;
    NullGPUDevice_FactoryRules().warpUnavailable = true;
    EXPECT_FALSE(Graphics_Init(nullptr, 64, 48, 0));
    EXPECT_EQ(Graphics_Device(), nullptr);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0],
              "Win32 function failed: HRESULT: 0x80004005\n\nCall: D3D11CreateDevice at line 230 in file /Display.cpp");
    EXPECT_FALSE(console.Has("DirectX11: Using warp device\n"));
}

// A factory that can make no device and says why: the box adds its words
// after the failed call, and the next creation starts with no words of an
// earlier one.
GPUResult RefusingFactory(uint32_t, const uint32_t*, int32_t, IGPUDevice** device, uint32_t*) {
    *device = nullptr;
    // The note is left before the failing result is returned, so it is there when the caller
    // builds the box text.
    GPUDevice_NoteFailure("The window system made no OpenGL 3.3 core context: BadMatch");
    return kGPU_E_FAIL;
}

TEST_F(DisplayTest, AFailedCreationsBoxAddsWhatTheFactorySaidOfIt) {
    const std::string call =
        "Win32 function failed: HRESULT: 0x80004005\n\nCall: D3D11CreateDevice at line 230 in file /Display.cpp";
    GPUDevice_SetFactory(RefusingFactory);
    EXPECT_FALSE(Graphics_Init(nullptr, 64, 48, 0));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], call + "\n\nThe window system made no OpenGL 3.3 core context: BadMatch");

    // The second start-up begins from an empty display record, as SetUp leaves it, so that only
    // the factory's note could carry over from the first.
    Graphics_Display() = DisplayDevice{};
    GPUDevice_SetFactory(RecordingGPUDevice_Factory);
    NullGPUDevice_FactoryRules().hardwareUnavailable = true;
    NullGPUDevice_FactoryRules().warpUnavailable = true;
    EXPECT_FALSE(Graphics_Init(nullptr, 64, 48, 0));
    ASSERT_EQ(g_boxes.size(), 2u);
    // Exact equality matters here: a note left from the first attempt would show as extra text
    // after the call.
    EXPECT_EQ(g_boxes[1], call);
}

// ---------------------------------------------------------------------------
// Colour depth

struct DepthCase {
    int32_t bytes;
    int32_t bits;
    bool accepted;
};

class ColourDepth : public DisplayTest, public ::testing::WithParamInterface<DepthCase> {};

// The depth is bytes × 8, so 3 bytes give 24 bits, which is refused although it lies between the
// two accepted depths. The check runs before any device is asked for, hence the factory count of 0
// for a refused depth.
TEST_P(ColourDepth, BytesPerPixelCountAsBitsAndOnly16Or32Start) {
    const DepthCase& c = GetParam();
    g_bytesPerPixel = c.bytes;
    // The depth can be read before start-up, because it comes from the display host and not from
    // the device.
    EXPECT_EQ(Display_GetColourDepth(), c.bits);
    EXPECT_EQ(Graphics_Init(nullptr, 64, 48, 0), c.accepted);
    if (c.accepted) {
        EXPECT_TRUE(g_boxes.empty());
        EXPECT_NE(Graphics_Device(), nullptr);
    } else {
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0],
                  "This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this in "
                  "your display properties and run again.");
        EXPECT_EQ(Graphics_Device(), nullptr);
        EXPECT_EQ(NullGPUDevice_FactoryCalls(), 0);
    }
}

// A 24-bit visual keeps its pixels in 4 bytes, so it starts.
INSTANTIATE_TEST_SUITE_P(Depths, ColourDepth,
                         ::testing::Values(DepthCase{1, 8, false}, DepthCase{2, 16, true}, DepthCase{3, 24, false},
                                           DepthCase{4, 32, true}));

// An unknown depth counts as neither accepted nor refused: -1 is passed over and start-up goes on,
// where a known depth of 8 or 24 bits stops it.
TEST_F(DisplayTest, AnUnreadableDesktopModeReportsMinusOneAndDoesNotStopStartUp) {
    g_modeReadable = false;
    EXPECT_EQ(Display_GetColourDepth(), -1);
    EXPECT_EQ(Display_GetFrequency(), -1);
    EXPECT_TRUE(Graphics_Init(nullptr, 64, 48, 0));
}

// ---------------------------------------------------------------------------
// Sizes

TEST_F(DisplayTest, DrawableSizeIsClampedToTheWindow) {
    // The window's real client area is smaller than the size asked for, so start-up must end with
    // 200 x 150 and not 320 x 240.
    g_clientW = 200;
    g_clientH = 150;
    ASSERT_TRUE(Graphics_Init(nullptr, 320, 240, 0));
    int32_t w = 0, h = 0;
    Graphics_GetDrawableSize(&w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 150);

    struct Case {
        int32_t w, h, expectW, expectH;
    };
    for (const Case& c : {Case{1000, 100, 320, 100}, Case{100, 1000, 100, 240}, Case{160, 120, 160, 120},
                          Case{320, 240, 320, 240}}) {
        // Each axis is clamped by itself, so 1000 x 100 becomes 320 x 100 and keeps its height.
        // The limit is the 320 x 240 given to Graphics_Init, not the client area: the last case
        // gets its full size. The viewport and the scissor rectangle must follow at once, without
        // waiting for a frame.
        Graphics_SetDrawableSize(c.w, c.h);
        Graphics_GetDrawableSize(&w, &h);
        EXPECT_EQ(w, c.expectW);
        EXPECT_EQ(h, c.expectH);
        EXPECT_EQ(Device()->Viewport().width, float(c.expectW));
        EXPECT_EQ(Device()->Viewport().height, float(c.expectH));
        EXPECT_EQ(Device()->ScissorRect().right, c.expectW);
        EXPECT_EQ(Device()->ScissorRect().bottom, c.expectH);
    }
}

TEST_F(DisplayTest, AntialiasTakesOnlySupportedCounts) {
    ASSERT_TRUE(Graphics_Init(nullptr, 64, 48, 0));
    // The null device supports 2, 4 and 8 samples, not 16.
    for (int32_t level : {2, 4, 8}) {
        Display_SetAntialias(level);
        EXPECT_EQ(Display_GetAntialias(), level);
    }
    // The count before this loop is 8, so the first case shows that an unsupported request
    // switches antialiasing off and doesn't keep the last good level. Odd, negative and too large
    // counts go the same way.
    for (int32_t level : {16, 3, -2, 32}) {
        Display_SetAntialias(level);
        EXPECT_EQ(Display_GetAntialias(), 0) << level;
    }
}

// ---------------------------------------------------------------------------
// Display reset and present

TEST_F(DisplayTest, AfterADisplayResetTheNextFrameIsNotPresentedAndTheOneAfterIs) {
    ASSERT_TRUE(Graphics_Init(nullptr, 64, 48, 0));
    EXPECT_TRUE(Frame());
    // With the countdown at 1 the reset is due at the next step, and a frame drawn in that state
    // isn't shown.
    Display_SetResetCountdown(1);
    EXPECT_FALSE(Frame());
    // Counted after the held-back frame, so any added resize belongs to the step below.
    const int32_t swapCalls = Device()->Count(GPURecordKind::ResizeBuffers);
    Display_PendingChangeStep();  // the frame loop applies the reset
    EXPECT_EQ(Graphics_Display().resetCountdown, 0);
    EXPECT_GT(Device()->Count(GPURecordKind::ResizeBuffers), swapCalls);
    EXPECT_TRUE(Frame());
}

// Each step takes one off the countdown: 3 becomes 2, then 1, then 0. The frame at 2 is still
// presented, the one at 1 is held back, and the step that reaches 0 applies the size. The swap
// chain, the drawable size and the device must then all agree on the new width, and the pending
// width returns to -1, meaning that nothing is waiting.
TEST_F(DisplayTest, APendingWindowSizeIsKeptWhileTheCountdownRunsThenApplied) {
    ASSERT_TRUE(Graphics_Init(nullptr, 320, 240, 0));
    Display_SetPendingWindowSize(160, 120);
    Display_SetResetCountdown(3);
    Display_PendingChangeStep();
    EXPECT_EQ(Graphics_Display().resetCountdown, 2);
    EXPECT_TRUE(Frame());
    Display_PendingChangeStep();
    EXPECT_EQ(Graphics_Display().resetCountdown, 1);
    EXPECT_FALSE(Frame());
    Display_PendingChangeStep();
    const DisplayDevice& d = Graphics_Display();
    EXPECT_EQ(d.resetCountdown, 0);
    EXPECT_EQ(d.swapWidth, 160);
    EXPECT_EQ(d.swapHeight, 120);
    EXPECT_EQ(Device()->SwapWidth(), 160);
    EXPECT_EQ(d.drawableWidth, 160);
    EXPECT_EQ(d.pendingWidth, -1);
    EXPECT_TRUE(console.Has("Resizing window...\n"));
    EXPECT_TRUE(Frame());
}

// The swap chain's resize ends its console line, so the next line (a failed
// request's, say) starts a line of its own; a window's resize, windowed or
// full screen, is a line of its own just before it.
TEST_F(DisplayTest, AResizedSwapChainEndsItsConsoleLine) {
    ASSERT_TRUE(Graphics_Init(nullptr, 320, 240, 0));
    // Start-up writes lines of its own, so they are dropped to leave only what the resize says.
    console.lines.clear();
    // A swap chain already exists, so this call resizes it and doesn't create another.
    D3D_CreateSwapChain(nullptr, 200, 100, 0);
    Console_Debug()->Output("HttpError:HttpSendRequest: refused\n");
    EXPECT_EQ(console.Text(), "Resizing swap chain...\nHttpError:HttpSendRequest: refused\n");
    console.lines.clear();
    Display_SetPendingWindowSize(160, 120);
    Display_SetResetCountdown(1);
    Display_PendingChangeStep();
    const std::string said = console.Text();
    EXPECT_NE(said.find("Resizing window...\nResizing swap chain...\n"), std::string::npos) << said;
    // Catches a missing line break between two resize messages, which the search above could miss
    // if the pair also appeared correctly elsewhere.
    EXPECT_EQ(said.find("...Resizing"), std::string::npos) << said;
}

// Full screen has its own wording for the window's line, but the order is the same as in a window:
// first the window, then the swap chain.
TEST_F(DisplayTest, AFullScreenWindowsResizeEndsItsConsoleLine) {
    ASSERT_TRUE(Graphics_Init(nullptr, 320, 240, 1));
    console.lines.clear();
    Display_SetPendingWindowSize(160, 120);
    Display_SetResetCountdown(1);
    Display_PendingChangeStep();
    const std::string said = console.Text();
    EXPECT_NE(said.find("Resizing fullscreen window...\nResizing swap chain...\n"), std::string::npos) << said;
}

// Starting in full screen takes the desktop's 1600 x 900 and puts the requested 320 x 240 aside.
// Going back to a window uses that size up, so the remembered width becomes -1 and a later reset
// can't apply it again.
TEST_F(DisplayTest, LeavingFullscreenRestoresTheRememberedWindowedSize) {
    ASSERT_TRUE(Graphics_Init(nullptr, 320, 240, 1));
    // A reference, so the checks after the reset read the current values and not those from
    // start-up.
    const DisplayDevice& d = Graphics_Display();
    EXPECT_TRUE(d.fullscreenWanted);
    EXPECT_EQ(d.swapWidth, 1600);  // the desktop's size
    EXPECT_EQ(d.rememberedWidth, 320);
    Display_SetFullscreen(false);
    ASSERT_TRUE(Display_Reset());
    EXPECT_FALSE(d.fullscreenApplied);
    EXPECT_EQ(d.swapWidth, 320);
    EXPECT_EQ(d.swapHeight, 240);
    EXPECT_EQ(d.rememberedWidth, -1);
    EXPECT_FALSE(Device()->Fullscreen());
}

// This result from DXGI means "not now" and isn't treated as an error: the reset still succeeds,
// and only the applied flag shows that the switch didn't happen.
TEST_F(DisplayTest, AnOccludedFullscreenSwitchStaysWindowedWithItsLine) {
    ASSERT_TRUE(Graphics_Init(nullptr, 320, 240, 0));
    Device()->SetFullscreenResult(kDXGI_ERROR_NOT_CURRENTLY_AVAILABLE);
    Display_SetFullscreen(true);
    ASSERT_TRUE(Display_Reset());
    EXPECT_FALSE(Graphics_Display().fullscreenApplied);
    EXPECT_TRUE(
        console.Has("Couldn't set app to fullscreen as it's occluded by something. Will try again later...\n"));
}

TEST_F(DisplayTest, SleepTimingPresentsWithTheVsyncFlagsInterval) {
    ASSERT_TRUE(Graphics_Init(nullptr, 64, 48, 0));
    Display_SetTimingMethod(0);
    for (bool vsync : {true, false}) {
        Display_SetVsync(vsync);
        ASSERT_TRUE(Frame());
        // For a Present record the slot field holds the sync interval: 1 waits for a vertical
        // blank, 0 shows the frame at once.
        EXPECT_EQ(Device()->Last(GPURecordKind::Present)->slot, vsync ? 1u : 0u);
    }
}

TEST_F(DisplayTest, CountingWithoutAnOutputFallsBackToSleepTimingOnce) {
    ASSERT_TRUE(Graphics_Init(nullptr, 64, 48, 2));
    // Leaving out the blank wait is what makes the output unsupported for the counting method; the
    // clock alone isn't enough for it.
    UseFakeClock(false);
    Display_SetTimingMethod(1);
    Display_SetFramePacing(60, 1);
    const char* line = "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n";
    // Three frames with one console line show that the failure is remembered and not found again
    // on each frame.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Frame());
    EXPECT_EQ(console.CountOf(line), 1);
    EXPECT_TRUE(Graphics_Display().vsyncTimingFailed);
    // Sleep timing with vsync on from here.
    EXPECT_EQ(Device()->Last(GPURecordKind::Present)->slot, 1u);
    // A window-mode change gives the counting method another try.
    ASSERT_TRUE(Display_Reset());
    EXPECT_FALSE(Graphics_Display().vsyncTimingFailed);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(console.CountOf(line), 2);
}

// The add reports true when the count of long waits in the ring reaches ten. The two shorter waits
// in the middle neither count nor start the count over: nine long ones, two others and one more
// long one make ten.
TEST_F(DisplayTest, TenLongBlankWaitsAmongTheLastSixtySwitchToSleepTiming) {
    DisplayDevice& d = Graphics_Display();
    d.refreshRate = 100.0f;  // 10000 us; long is above 11000
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(VsyncRing_Add(d, 12000));
    EXPECT_EQ(d.longWaits, 9);
    EXPECT_FALSE(VsyncRing_Add(d, 11000));  // exactly 1.1 periods is not long
    EXPECT_FALSE(VsyncRing_Add(d, 5000));
    EXPECT_TRUE(VsyncRing_Add(d, 11001));
    EXPECT_EQ(d.longWaits, 10);
    VsyncRing_Clear(d);
    EXPECT_EQ(d.longWaits, 0);
    EXPECT_EQ(d.vsyncWrite, 0);
    EXPECT_EQ(d.vsyncRead, 0);
}

TEST_F(DisplayTest, AFullBlankWaitRingLetsItsOldestWaitGo) {
    DisplayDevice& d = Graphics_Display();
    d.refreshRate = 100.0f;
    // The ring keeps 59 waits: the write index never catches up with the read index.
    EXPECT_FALSE(VsyncRing_Add(d, 12000));
    // With the first wait this makes 59, which puts the write index at 59 and the read index at 0.
    // One more would bring the write index round to 0 as well, and equal indexes would look like
    // an empty ring. The oldest wait therefore leaves first, and the read index moves to 1.
    for (int i = 0; i < 58; ++i) EXPECT_FALSE(VsyncRing_Add(d, 5000));
    EXPECT_EQ(d.longWaits, 1);
    EXPECT_EQ(d.vsyncRead, 0);
    EXPECT_FALSE(VsyncRing_Add(d, 5000));
    EXPECT_EQ(d.longWaits, 0);  // the long one left
    EXPECT_EQ(d.vsyncRead, 1);
    // Nine long waits, then short ones push them out one by one: never ten at once.
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(VsyncRing_Add(d, 12000));
    // Fifty-nine short waits replace the whole content, so the nine long ones must be gone and
    // taken off the count.
    for (int i = 0; i < 59; ++i) EXPECT_FALSE(VsyncRing_Add(d, 5000));
    EXPECT_EQ(d.longWaits, 0);
    // In a full ring the write index is 59 places ahead of the read index, which is one place
    // behind it going round.
    EXPECT_EQ(d.vsyncWrite, (d.vsyncRead + 59) % 60);
}

TEST_F(DisplayTest, TheCountingWaitWithAnOutputFallsBackAfterTenLongWaits) {
    ASSERT_TRUE(Graphics_Init(nullptr, 64, 48, 2));
    UseFakeClock(true);
    // Set by hand so that the limit for a long wait is known: 1,000,000 / 60 is about 16,667 µs,
    // and 1.1 times that is about 18,333.
    Graphics_Display().refreshRate = 60.0f;
    Display_SetTimingMethod(1);
    Display_SetFramePacing(60, 1);
    Display_SetFramePacing(20, 1);  // 50000 us a frame
    g_blankWait = 20000;            // above 1.1 x 16667
    const char* line = "Vsync wait times out of bounds - reverting to sleep based timing\n";
    // The frames come 40000 us apart (the clock is set back after each wait),
    // so none is late and every one waits for the blank.
    for (int i = 0; i < 9; ++i) {
        // Frame i starts at i × 40,000 µs, less than the 50,000 µs game period after the one
        // before. The wait then moves the clock on by 20,000, and the next pass sets it again, so
        // the waits don't add up to a late frame.
        g_now = int64_t(i) * 40000;
        ASSERT_TRUE(Frame());
        EXPECT_FALSE(Graphics_Display().vsyncTimingFailed) << i;
        EXPECT_EQ(Device()->Last(GPURecordKind::Present)->slot, 1u);
        EXPECT_EQ(Graphics_Display().longWaits, i + 1);
    }
    // The tenth long wait brings the change to sleep timing, but the frame it happens in is still
    // presented.
    g_now = 9 * 40000;
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(Graphics_Display().vsyncTimingFailed);
    EXPECT_EQ(console.CountOf(line), 1);
}

// Both settings get the same late frame. With one vsync per frame it still waits once and presents
// with interval 1; with none it skips the wait and presents with interval 0.
TEST_F(DisplayTest, ALateFrameSkipsTheWaitAndPresentsWithoutIntervalOnlyWithNoVsyncsPerFrame) {
    ASSERT_TRUE(Graphics_Init(nullptr, 64, 48, 2));
    UseFakeClock(true);
    Display_SetTimingMethod(1);
    // Blank waits that take no time can't count as long, so the fallback to sleep timing stays out
    // of this test.
    g_blankWait = 0;
    for (int32_t perFrame : {1, 0}) {
        Display_SetFramePacing(60, perFrame);
        ASSERT_TRUE(Frame());
        // Read after a first frame, so that the difference below comes from the late frame alone.
        const int64_t waits = Graphics_Display().vsyncWaitCount;
        g_now += 100000;  // far past the game period
        ASSERT_TRUE(Frame());
        EXPECT_EQ(Device()->Last(GPURecordKind::Present)->slot, perFrame == 0 ? 0u : 1u);
        EXPECT_EQ(Graphics_Display().vsyncWaitCount, waits + (perFrame == 0 ? 0 : 1));
    }
}

// Each call adds the game period less the time since the previous call, then limits the sum to one
// refresh period, here 10,000 µs either way. The steps build on each other: 20,000 - 15,000 gives
// 5,000; a gap of 5,000 adds 15,000 and is cut to 10,000; a gap of 50,000 takes off 30,000 and
// stops at -10,000. A gap of 16,000 then adds 4,000 and leaves -6,000. A previous time of -1 means
// there was no call yet, so the drift is 0.
TEST_F(DisplayTest, TheDriftStaysWithinOneRefreshPeriod) {
    DisplayDevice& d = Graphics_Display();
    d.refreshRate = 100.0f;
    d.gameFrameRate = 50;  // 20000 us
    struct Step {
        int64_t previous, now, drift;
    };
    for (const Step& s : {Step{-1, 5000, 0}, Step{0, 15000, 5000}, Step{0, 5000, 10000}, Step{0, 50000, -10000},
                          Step{0, 25000, -10000}, Step{0, 16000, -6000}}) {
        VsyncDrift_Update(d, s.previous, s.now);
        EXPECT_EQ(d.timingDrift, s.drift) << s.now;
        EXPECT_EQ(d.lastTimingCall, s.now);
    }
}

// ---------------------------------------------------------------------------
// Failed calls

struct FileCase {
    const char* file;
    const char* shown;
};

// The shown name keeps its last separator, slash or backslash, and a name without one is shown
// whole. This keeps the build folder out of the message.
TEST_F(DisplayTest, FailedCallsNameTheFileFromItsLastSeparator) {
    for (const FileCase& c : {FileCase{"/src/engine/graphics/Display.cpp", "/Display.cpp"},
                              FileCase{"C:\\src\\Graphics_DisplayM.cpp", "\\Graphics_DisplayM.cpp"},
                              FileCase{"plain.cpp", "plain.cpp"}}) {
        g_boxes.clear();
        D3D_CheckResult(kGPU_E_INVALIDARG, "GR_D3D_Device->CreateTexture2D", c.file, 42);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0], std::string("Win32 function failed: HRESULT: 0x80070057\n\nCall: "
                                          "GR_D3D_Device->CreateTexture2D at line 42 in file ") +
                                  c.shown);
    }
    g_boxes.clear();
    D3D_CheckResult(kGPU_OK, "x", "y", 1);
    // This is a success code other than zero, so a check for "not OK" would wrongly raise a box;
    // only failing results may.
    D3D_CheckResult(kGPU_S_FALSE, "x", "y", 1);
    EXPECT_TRUE(g_boxes.empty());
}

// The numbers stay the same however the source around the calls changes.
TEST_F(DisplayTest, FailedSwapChainCallsCarryTheirFixedLineNumbers) {
    ASSERT_TRUE(Graphics_Init(nullptr, 64, 48, 0));
    // Clears the list after a match, so each call expects exactly one new box. A failed ASSERT
    // inside leaves only the lambda, and the test itself goes on.
    const auto expectBox = [](const char* call, int32_t line, const char* file) {
        ASSERT_EQ(g_boxes.size(), 1u) << call;
        EXPECT_EQ(g_boxes[0], std::string("Win32 function failed: HRESULT: 0x80004005\n\nCall: ") + call + " at line " +
                                  std::to_string(line) + " in file " + file);
        g_boxes.clear();
    };
    const struct {
        NullGPUCall failing;
        const char* call;
        int32_t line;
    } resizes[] = {
        {kNullCall_ResizeBuffers, "g_SwapChain->ResizeBuffers", 373},
        {kNullCall_TargetView, "GR_D3D_Device->CreateRenderTargetView", 531},
        // Leaves no back buffer, so the next call makes a new swap chain.
        {kNullCall_BackBuffer, "g_SwapChain->GetBuffer", 528},
    };
    for (const auto& c : resizes) {
        // The failure is switched on for one call and off again straight after, so every case
        // meets only its own fault.
        Device()->SetCreateResult(c.failing, kGPU_E_FAIL);
        D3D_CreateSwapChain(nullptr, 64, 48, 0);
        Device()->SetCreateResult(c.failing, kGPU_OK);
        expectBox(c.call, c.line, "/Display.cpp");
    }
    // The back buffer is gone after the last case above, so this call takes the creation path and
    // can reach the swap chain failure.
    Device()->SetCreateResult(kNullCall_SwapChain, kGPU_E_FAIL);
    D3D_CreateSwapChain(nullptr, 64, 48, 0);
    Device()->SetCreateResult(kNullCall_SwapChain, kGPU_OK);
    ASSERT_FALSE(g_boxes.empty());
    g_boxes.resize(1);  // what a failed creation leads to afterwards is not the point here
    expectBox("DXGIFactory->CreateSwapChain", 499, "/Display.cpp");

    // Present can only fail on a swap chain that exists, so a working one is made first and any
    // box from doing so is dropped.
    D3D_CreateSwapChain(nullptr, 64, 48, 0);
    g_boxes.clear();
    Device()->SetPresentResult(kGPU_E_FAIL);
    Graphics_StartFrame();
    Graphics_EndFrame(true);
    expectBox("g_SwapChain->Present", 2202, "/Present.cpp");
}

// The first report of a removed device includes the reason the device gives, and later failures on
// it are kept quiet, since one loss makes many calls fail. Recreating the device ends the silence.
// The box count stays at 1 throughout: the second removal names itself as the reason and goes to
// the console.
TEST_F(DisplayTest, ALostDeviceIsReportedOnceWithItsReasonThenSilenceUntilANewDevice) {
    ASSERT_TRUE(Graphics_Init(nullptr, 64, 48, 0));
    // A reason other than the removal itself goes to the box.
    Device()->SetDeviceRemovedReason(kDXGI_ERROR_DEVICE_HUNG);
    D3D_CheckResult(kDXGI_ERROR_DEVICE_REMOVED, "g_SwapChain->Present", "/a/Present.cpp", 7);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0],
              "Win32 function failed: HRESULT: 0x887a0005\n\nCall: g_SwapChain->Present at line 7 in file "
              "/Present.cpp\nDevice lost - reason: 0x887a0006\n");
    D3D_CheckResult(kGPU_E_FAIL, "later", "f", 1);
    EXPECT_EQ(g_boxes.size(), 1u);

    // A new device hears failures again; the removal as its own reason goes to the debug console only.
    ASSERT_TRUE(D3D_RecreateDevice());
    Device()->SetDeviceRemovedReason(kDXGI_ERROR_DEVICE_REMOVED);
    D3D_CheckResult(kDXGI_ERROR_DEVICE_REMOVED, "call", "/b/c.cpp", 9);
    EXPECT_EQ(g_boxes.size(), 1u);
    EXPECT_TRUE(console.Has("Win32 function failed: HRESULT: 0x887a0005\n\nCall: call at line 9 in file /c.cpp"
                            "\nDevice lost - reason: 0x887a0005\n"));
}

TEST_F(DisplayTest, ARemovedDeviceAtPresentIsRebuiltAndTexturesComeBackOnUse) {
    ASSERT_TRUE(Graphics_Init(nullptr, 64, 48, 0));
    const uint32_t pixels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80808080u};
    const int32_t slot = Texture_CreateFromPixels(2, 2, pixels, sizeof pixels);
    ASSERT_GE(slot, 0);
    GPUTexture* texture = Texture_GetHandle(slot);
    // Puts the texture on the first device, so that the missing view further down shows it was
    // dropped and not that it had never been made.
    ASSERT_TRUE(Texture_Prepare(texture, false, 0));
    const int32_t factoryCalls = NullGPUDevice_FactoryCalls();
    // Set on the device that is about to be replaced; the rebuilt one doesn't take it over, as the
    // last frame shows by being presented.
    Device()->SetPresentResult(kDXGI_ERROR_DEVICE_REMOVED);
    Graphics_StartFrame();
    Graphics_EndFrame(true);

    RecordingGPUDevice* rebuilt = Device();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(NullGPUDevice_FactoryCalls(), factoryCalls + 1);
    EXPECT_EQ(rebuilt->PresentCount(), 0);  // a new device (the old one presented once)
    EXPECT_EQ(Graphics_Device(), rebuilt);
    EXPECT_TRUE(Graphics_Display().deviceReady);
    EXPECT_TRUE(rebuilt->HasSwapChain());
    EXPECT_EQ(rebuilt->SwapWidth(), 64);
    EXPECT_TRUE(g_boxes.empty());
    // Rebuilding the device doesn't upload textures again. The next Texture_Prepare does, and its
    // pixels must come from memory, since what the lost device held is gone.
    EXPECT_EQ(Texture_GetShaderView(texture), nullptr);  // dropped with the old device
    ASSERT_TRUE(Texture_Prepare(texture, false, 0));
    DevTexture2D* remade = Texture_GetDeviceTexture(texture);
    ASSERT_NE(remade, nullptr);
    EXPECT_EQ(NullGPUDevice::TexelAt(remade, 1, 1), 0x80808080u);
    EXPECT_EQ(NullGPUDevice::TexelAt(remade, 0, 0), 0xFF0000FFu);
    EXPECT_TRUE(Frame());
}

// ---------------------------------------------------------------------------
// Read-back

TEST_F(DisplayTest, ScreenGrabsAreCutToTheViewBoundsAndNeverPastTheDrawableArea) {
    ASSERT_TRUE(Graphics_Init(nullptr, 64, 48, 0));
    const ViewBounds before = Graphics_GetViewBounds();
    struct Case {
        ViewBounds view;
        int32_t x, y, w, h;
        int32_t expectW, expectH;  // 0: no bitmap
    };
    const ViewBounds whole = {0, 0, 64, 48};     // the view shows the drawable area
    const ViewBounds small = {0, 0, 32, 24};     // a 32 x 24 view shown at 64 x 48
    const ViewBounds moved = {100, 50, 140, 60};  // its size counts, not where it lies
    const ViewBounds wide = {-10, -10, 500, 400};  // wider than the screen: the drawable area cuts
    // A grab is limited by the smaller of the view's size and the drawable area, then by what is
    // left from its origin: in the 32 x 24 view a start at 10, 4 leaves 22 x 20. A negative origin
    // moves to 0 without shrinking the request, so 20 x 10 at -10, -5 stays 20 x 10. An origin on
    // the right or bottom edge leaves nothing. With the largest int as width, adding it to x would
    // overflow, yet 64 - 10 = 54 is expected.
    for (const Case& c : {Case{whole, 0, 0, 64, 48, 64, 48}, Case{whole, -10, -5, 20, 10, 20, 10},
                          Case{whole, 60, 40, 10, 10, 4, 8}, Case{whole, 64, 0, 5, 5, 0, 0},
                          Case{whole, 0, 48, 5, 5, 0, 0}, Case{whole, 0, 0, 0, 5, 0, 0},
                          Case{whole, 10, 10, 0x7fffffff, 0x7fffffff, 54, 38}, Case{whole, 0, 0, -3, 4, 0, 0},
                          Case{small, 0, 0, 64, 48, 32, 24}, Case{small, 10, 4, 64, 48, 22, 20},
                          Case{small, -5, -5, 100, 100, 32, 24}, Case{small, 32, 0, 5, 5, 0, 0},
                          Case{small, 40, 30, 5, 5, 0, 0}, Case{small, 4, 4, 8, 8, 8, 8},
                          Case{moved, 0, 0, 64, 48, 40, 10}, Case{moved, 30, 5, 64, 48, 10, 5},
                          Case{wide, 0, 0, 0x7fffffff, 0x7fffffff, 64, 48}, Case{wide, 60, 0, 10, 10, 4, 10}}) {
        Graphics_SetViewBoundsRect(c.view);
        CBitmap32* bitmap = Screen_GrabBitmap(c.x, c.y, c.w, c.h);
        const std::string what = "view " + std::to_string(c.view.right - c.view.left) + "x" +
                                 std::to_string(c.view.bottom - c.view.top) + ", " + std::to_string(c.x) + "," +
                                 std::to_string(c.y) + " " + std::to_string(c.w) + "x" + std::to_string(c.h);
        if (c.expectW == 0) {
            EXPECT_EQ(bitmap, nullptr) << what;
            // Does nothing for the expected null, and frees the bitmap if the check above has
            // failed.
            delete bitmap;
            continue;
        }
        ASSERT_NE(bitmap, nullptr) << what;
        EXPECT_EQ(bitmap->GetWidth(), c.expectW) << what;
        EXPECT_EQ(bitmap->GetHeight(), c.expectH) << what;
        delete bitmap;
    }
    // The view bounds are global, so they are put back for whatever runs next.
    Graphics_SetViewBoundsRect(before);
}

TEST_F(DisplayTest, ScreenReadsGiveTheScreenTexturesPixels) {
    ASSERT_TRUE(Graphics_Init(nullptr, 8, 4, 0));
    Graphics_StartFrame();
    // Blue 0x30, green 0x20, red 0x10, alpha 0xFF as a draw colour 0xAABBGGRR.
    GR_D3D_Clear(0xFF302010u, 1.0f, 0, 7);
    // Sends out what is still batched before the pixels are read.
    Batch_Flush();
    EXPECT_EQ(Screen_GetPixel(3, 2), 0xFF302010u);
    // Valid columns run from 0 to 7, so 8 is the first one outside. Reads off the screen give 0
    // and don't fail.
    EXPECT_EQ(Screen_GetPixel(8, 0), 0u);
    EXPECT_EQ(Screen_GetPixel(-1, 0), 0u);
    const ViewBounds before = Graphics_GetViewBounds();
    // The view is made as large as the screen, so it doesn't cut the 2 x 2 grab.
    Graphics_SetViewBoundsRect({0, 0, 8, 4});
    CBitmap32* bitmap = Screen_GrabBitmap(1, 1, 2, 2);
    Graphics_SetViewBoundsRect(before);
    ASSERT_NE(bitmap, nullptr);
    // Index 3 is the last pixel of the 2 x 2 bitmap. Red and blue change places on the way: 0x30
    // was blue in the draw colour's high byte and is now in the lowest one.
    EXPECT_EQ(bitmap->GetPixels()[3], 0xFF102030u);  // 0xAARRGGBB
    delete bitmap;
    Graphics_EndFrame(true);
}

}  // namespace test_display
