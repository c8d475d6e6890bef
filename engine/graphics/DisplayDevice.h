// The display record: the device, the swap chain's sizes, the window and
// display sizes, fullscreen, anti-aliasing, the reset countdown and the frame
// timing fields. One record for the process; main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/GPUDevice.h"

struct DisplayDevice {
    IGPUDevice* device = nullptr;  // GR_D3D_Device / GR_D3D_Context in error texts
    uint32_t featureLevel = 0;
    uint32_t driverType = 0;
    DevTexture2D* backBuffer = nullptr;
    DevTargetView* backBufferView = nullptr;
    void* window = nullptr;

    // bit 0 fullscreen, 1 vsync, 3 interpolation at start, 4 keep aspect,
    // 14 show the window once at the first present
    uint32_t creationFlags = 0;
    int32_t swapWidth = 0;
    int32_t swapHeight = 0;
    int32_t windowWidth = 640;
    int32_t windowHeight = 480;
    int32_t displayWidth = 640;
    int32_t displayHeight = 480;
    int32_t drawableWidth = 0;
    int32_t drawableHeight = 0;
    bool fullscreenWanted = false;
    bool fullscreenApplied = false;
    int32_t rememberedWidth = -1;  // windowed size to return to; -1 none
    int32_t rememberedHeight = -1;
    int32_t currentWindowedWidth = 0;
    int32_t currentWindowedHeight = 0;
    int32_t pendingWidth = -1;  // asked for by the window built-ins; -1 none
    int32_t pendingHeight = -1;
    bool resizing = false;
    int32_t antialiasLevel = 0;
    uint32_t supportedSamples = 0;  // bit 1, 2, 3, 4 for 2, 4, 8, 16 samples
    bool deviceLostReported = false;
    int32_t resetCountdown = 0;
    int32_t maxTextureSize = 16384;
    bool deviceReady = false;
    bool interpolationDefault = false;
    bool keepAspect = false;
    bool windowShown = false;

    // Frame timing
    bool vsync = true;
    bool sleepTimingChosen = false;
    bool vsyncTimingFailed = false;
    float refreshRate = 60.0f;
    float compositionRate = 60.0f;
    int32_t vsyncsPerFrame = 1;
    int32_t gameFrameRate = 60;
    int64_t vsyncWaits[60] = {};
    int32_t vsyncWrite = 0;
    int32_t vsyncRead = 0;
    int32_t longWaits = 0;
    int64_t lastTimingCall = -1;
    int64_t timingDrift = 0;
    int64_t presentTime = 0;
    int64_t lastVsyncWait = 0;   // the counting wait inside the last present
    int64_t vsyncWaitCount = 0;  // counting waits made or skipped as late
    int32_t sceneDepth = 0;
    int32_t orientation = 0;
};

DisplayDevice& Graphics_Display();
// The device, or null while none exists.
inline IGPUDevice* Graphics_Device() { return Graphics_Display().device; }

// D3D_CheckResult: reports a failed device call. Successes are ignored, and
// so is everything once a lost device has been reported (until the next
// device creation). The text "Win32 function failed: HRESULT: 0x%x\n\nCall:
// %s at line %d in file %s" (file from its last path separator on) goes to a
// message box; a lost device appends its reason and, when the reason is the
// removal itself, goes to the debug console only. A cause (what the system
// under the device said of the failure) follows the text after a blank line.
void D3D_CheckResult(GPUResult result, const char* call, const char* file, int32_t line,
                     const char* cause = nullptr);

// The line numbers the failure texts of the device and swap-chain calls
// carry: fixed, so that a report names the same call in every build.
inline constexpr int32_t kLineCreateDevice = 230;
inline constexpr int32_t kLineResizeBuffers = 373;
inline constexpr int32_t kLineCreateSwapChain = 499;
inline constexpr int32_t kLineGetBuffer = 528;
inline constexpr int32_t kLineBackBufferView = 531;
inline constexpr int32_t kLinePresent = 2202;
