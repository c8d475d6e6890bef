// The device, the swap chain and every change of the display.
#include "engine/graphics/Display.h"

#include <algorithm>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/code/Constants.h"
#include "engine/code/RunState.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Matrix.h"
#include "engine/graphics/Model3D.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/graphics/VertexBuffer.h"
#include "engine/graphics/VertexFormats.h"
#include "engine/graphics/ViewBounds.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Hooks supplied by the platform layer, any of which may be null, so each use here tests the
// pointer before calling it.
DisplayHost g_host;
// Texture slot of a 1x1 opaque white texture; -1 while there is none.
int32_t g_whitePixelSlot = -1;
// Last viewport set, as x, y, width, height. It is written along with the device's own viewport,
// and Graphics_GetViewport answers from it without asking the device.
int32_t g_viewport[4] = {0, 0, 0, 0};

constexpr uint32_t kFlagFullscreen = 0x1;
constexpr uint32_t kFlagVsync = 0x2;
constexpr uint32_t kFlagInterpolate = 0x8;
constexpr uint32_t kFlagKeepAspect = 0x10;
constexpr uint32_t kClearAll = 7;  // colour, depth and stencil

constexpr char kColourDepthMessage[] =
    "This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this in your display "
    "properties and run again.";

// The tests run from the highest level down, so the first match is the largest size the level
// guarantees: level 10_1 fails the first test, passes the second and gives 8192. Levels 9_2 and
// 9_1 fall through to 2048.
int32_t MaxTextureSizeFor(uint32_t level) {
    if (level >= kFeatureLevel_11_0) return 16384;
    if (level >= kFeatureLevel_10_0) return 8192;
    if (level >= kFeatureLevel_9_3) return 4096;
    return 2048;
}

// The null pointers left here matter as much as the releases: D3D_CreateSwapChain resizes when
// either is set and builds a new swap chain when both are null.
void ReleaseBackBuffer(DisplayDevice& d) {
    if (d.backBufferView) d.backBufferView->Release();
    if (d.backBuffer) d.backBuffer->Release();
    d.backBufferView = nullptr;
    d.backBuffer = nullptr;
}

// The screen's size as the desktop mode gives it; the record's when unknown.
void ScreenSize(int32_t* width, int32_t* height) {
    // Both sizes must be positive for the host's answer to count; otherwise the size recorded by
    // the last successful query in D3D_CreateSwapChain is used.
    DisplayDevice& d = Graphics_Display();
    int32_t w = 0, h = 0, bytes = 0, hz = 0;
    if (g_host.desktopMode && g_host.desktopMode(&w, &h, &bytes, &hz) && w > 0 && h > 0) {
        *width = w;
        *height = h;
        return;
    }
    *width = d.displayWidth;
    *height = d.displayHeight;
}

void ClearTargets() { GR_D3D_Clear(0, 1.0f, 0, kClearAll); }

// The sample counts both the colour and the depth format take.
void ReadSupportedSamples(DisplayDevice& d) {
    // Bit n of the mask stands for 2^n samples, so bits 1 to 4 cover 2, 4, 8 and 16. A device
    // taking only 2 and 4 samples ends with 0b00110. Display_SetAntialias reads the mask the same
    // way.
    d.supportedSamples = 0;
    for (uint32_t bit = 1; bit <= 4; ++bit) {
        const uint32_t samples = 1u << bit;
        uint32_t levels = 0;
        if (GPU_Succeeded(d.device->CheckMultisampleQualityLevels(kFormat_R8G8B8A8_UNORM, samples, &levels)) &&
            levels > 0)
            d.supportedSamples |= 1u << bit;
        // The count is set back to zero so that the colour format's answer cannot pass for the
        // depth format's.
        levels = 0;
        if (GPU_Succeeded(d.device->CheckMultisampleQualityLevels(kFormat_D24_UNORM_S8_UINT, samples, &levels)) &&
            levels == 0)
            d.supportedSamples &= ~(1u << bit);
    }
}

// Everything made on the device, in the order the device's loss or end asks.
void ReleaseDeviceObjects() {
    Texture_DeleteBuiltins();
    Batch_ReleaseResources();
    Shader_ReleaseAllDevice();
    Texture_FlushAll(true);
    StateManager_ReleaseAll();
}

// Takes the device down from the outside in: bindings first, then the back buffer, the swap chain,
// the objects made on the device, and last the device itself. Objects must go while the device
// still exists, because it is deleted directly and not reference counted here. With no device it
// does nothing, so a second call is harmless.
void ReleaseDevice(DisplayDevice& d) {
    if (!d.device) return;
    Texture_UnbindAllStages();
    RenderTarget_Reset();
    // Unbinding drops the pipeline's own references to the targets, and the flush lets Direct3D 11
    // carry out destruction it has put off; both must come before the back buffer and swap chain
    // are released.
    d.device->OMSetRenderTargets(0, nullptr, nullptr);
    d.device->Flush();
    // A screen texture that is the back buffer holds a reference to it, which has to go before the
    // swap chain does.
    if (Texture_ScreenIsBackBuffer()) Texture_DeleteScreenTexture();
    ReleaseBackBuffer(d);
    d.device->ReleaseSwapChain();
    ReleaseDeviceObjects();
    StateManager_Shutdown();
    delete d.device;
    d.device = nullptr;
    d.deviceReady = false;
}

// What a new device needs before the first frame.
void MakeDefaultResources(DisplayDevice& d) {
    d.maxTextureSize = MaxTextureSizeFor(d.featureLevel);
    StateManager_Init();
    Texture_CreateScreenTexture();
    Texture_CreateBuiltins();
    Batch_CreateDefaultShaders();
    Shader_RecreateAllDevice();
    StateManager_MarkAllDirty();
    d.deviceReady = true;
}

}  // namespace

// The host's table is copied, so the caller need not keep its struct alive; null puts back a table
// with no hooks.
void Display_SetHost(const DisplayHost* host) { g_host = host ? *host : DisplayHost{}; }
const DisplayHost& Display_Host() { return g_host; }
int32_t Graphics_WhitePixelSlot() { return g_whitePixelSlot; }

int32_t Display_BitsFromBytes(int32_t bytesPerPixel) { return bytesPerPixel * 8; }

// ---------------------------------------------------------------------------
// Start-up

void Graphics_ResetStates() {
    if (!Graphics_Device()) return;
    const GPULegacyMirrors& legacy = gpuState.legacy;
    StateManager_Reset();
    GPUState_SetRenderState(kRSAlphaBlendEnable, 1);
    GPUState_SetRenderState(kRSZTestEnable, legacy.mode3D && legacy.hidden ? 1 : 0);
    D3D_SetFog(legacy.fogEnable != 0, legacy.fogColour, static_cast<int32_t>(legacy.fogStart),
               static_cast<int32_t>(legacy.fogEnd));
    Texture_SetStage(0, nullptr);
    Texture_SetInterpolation(Graphics_Display().interpolationDefault);
    Batch_Flush();
    Texture_SetRepeat(legacy.repeat[0] != 0);
    GPUState_ForceApply();
}

// Start-up order matters: the device must exist before any state, clear or texture call. False
// means either an unsupported desktop depth or no device.
bool Graphics_Init(void* window, int32_t width, int32_t height, uint32_t flags) {
    DisplayDevice& d = Graphics_Display();
    int32_t clientW = 0, clientH = 0;
    const bool haveClient = g_host.windowClientSize && g_host.windowClientSize(&clientW, &clientH);
    // The drawable size is the smaller of the requested and the real client size: a request for
    // 1280 with a client 1024 wide gives 1024. Without a usable client size the request stands. A
    // fullscreen start replaces both values in D3D_InitDevice.
    d.drawableWidth = haveClient && clientW > 0 && clientW < width ? clientW : width;
    d.drawableHeight = haveClient && clientH > 0 && clientH < height ? clientH : height;

    int32_t bits = Display_GetColourDepth();
    // An unknown depth, -1, is let through; 2 and 4 bytes per pixel give the accepted 16 and 32,
    // while 3 bytes give 24 and are refused.
    if (bits != -1 && bits != 16 && bits != 32) {
        Registry_ShowMessageBox(kColourDepthMessage);
        return false;
    }
    if (!D3D_InitDevice(window, width, height, flags)) return false;

    Matrix identity;
    Matrix_Identity(identity);
    GR_3D_SetMatrix(2, identity);
    TextureTable_Clear();
    GPUState_SetDefaults();
    Graphics_ResetStates();
    ClearTargets();
    Batch_Flush();
    Graphics_SetViewport(0, 0, d.windowWidth, d.windowHeight);
    Graphics_SetDefaultView(d.windowWidth, d.windowHeight);

    // A slot kept from an earlier start is used again only while the texture table still knows it.
    if (g_whitePixelSlot < 0 || !Texture_Exists(g_whitePixelSlot)) {
        const uint32_t white = 0xFFFFFFFFu;
        g_whitePixelSlot = Texture_CreateFromPixels(1, 1, &white, sizeof white);
    }
    return true;
}

bool D3D_InitDevice(void* window, int32_t width, int32_t height, uint32_t flags) {
    DisplayDevice& d = Graphics_Display();
    // For a fullscreen start the requested size is remembered as the window to return to, and the
    // swap chain takes the screen's size instead. The fullscreen fields have to be set before
    // D3D_CreateSwapChain, which reads fullscreenWanted and not the flag.
    if (flags & kFlagFullscreen) {
        d.rememberedWidth = width;
        d.rememberedHeight = height;
        d.fullscreenWanted = true;
        d.fullscreenApplied = true;
        ScreenSize(&width, &height);
        d.drawableWidth = width;
        d.drawableHeight = height;
    } else {
        d.fullscreenWanted = false;
        d.fullscreenApplied = false;
    }
    d.antialiasLevel = 0;
    d.vsync = (flags & kFlagVsync) != 0;
    if (!D3D_CreateDevice()) return false;
    D3D_CreateSwapChain(window, width, height, flags);
    MakeDefaultResources(d);
    d.interpolationDefault = (flags & kFlagInterpolate) != 0;
    d.keepAspect = (flags & kFlagKeepAspect) != 0;
    ReadSupportedSamples(d);
    return true;
}

// Tries a hardware device first and then WARP, Direct3D's software rasteriser, stopping at the
// first that works. With no factory the loop ends at once and the initial failure code is what
// gets reported. On false, d.device is left as it was, which is null after ReleaseDevice.
bool D3D_CreateDevice() {
    DisplayDevice& d = Graphics_Display();
    d.deviceLostReported = false;
    // Ordered from best to least, since Direct3D takes the first level it can support. 11_1 must
    // stay first: the retry below skips it by starting one entry later with a count of 6.
    static const uint32_t kLevels[7] = {kFeatureLevel_11_1, kFeatureLevel_11_0, kFeatureLevel_10_1,
                                        kFeatureLevel_10_0, kFeatureLevel_9_3,  kFeatureLevel_9_2,
                                        kFeatureLevel_9_1};
    static const uint32_t kDrivers[2] = {kDriver_Hardware, kDriver_Warp};
    GPUDeviceFactory factory = GPUDevice_Factory();
    GPUResult result = kGPU_E_FAIL;
    IGPUDevice* device = nullptr;
    uint32_t level = 0;
    uint32_t driver = 0;
    GPUDevice_NoteFailure(nullptr);
    for (uint32_t type : kDrivers) {
        if (!factory) break;
        device = nullptr;
        result = factory(type, kLevels, 7, &device, &level);
        // A runtime that does not know 11_1 takes the list without it.
        if (result == kGPU_E_INVALIDARG) result = factory(type, kLevels + 1, 6, &device, &level);
        if (GPU_Succeeded(result) && device) {
            driver = type;
            break;
        }
        device = nullptr;
    }
    D3D_CheckResult(result, "D3D11CreateDevice", __FILE__, kLineCreateDevice, GPUDevice_FailureNote());
    if (!device) return false;
    d.device = device;
    d.featureLevel = level;
    d.driverType = driver;
    Console_Debug()->Output(driver == kDriver_Hardware ? "DirectX11: Using hardware device\n"
                                                        : "DirectX11: Using warp device\n");
    return true;
}

// Serves both first creation and every later change of size or fullscreen state. An existing back
// buffer is resized in place; otherwise a new swap chain is made. Both paths then fetch the back
// buffer, make its view, set the viewport and clear to black. The size, window and flags are
// stored first, even without a device, because D3D_RecreateDevice builds from them.
void D3D_CreateSwapChain(void* window, int32_t width, int32_t height, uint32_t flags) {
    DisplayDevice& d = Graphics_Display();
    IGPUDevice* dev = d.device;
    d.window = window;
    d.creationFlags = flags;
    d.swapWidth = width;
    d.swapHeight = height;
    d.windowWidth = width;
    d.windowHeight = height;
    if (!dev) return;

    if (d.backBuffer || d.backBufferView) {
        Console_Debug()->Output("Resizing swap chain...\n");
        d.resizing = true;
        // DXGI refuses to resize while any reference to the old buffers remains, so the target
        // binding, the screen texture and the back buffer with its view are all dropped before
        // ResizeBuffers.
        dev->OMSetRenderTargets(0, nullptr, nullptr);
        // A screen texture that is the back buffer holds it too; the caller
        // makes the screen texture again for the new buffers.
        if (Texture_ScreenIsBackBuffer()) Texture_DeleteScreenTexture();
        ReleaseBackBuffer(d);
        GPUResult r = dev->ResizeBuffers(width, height);
        if (d.fullscreenWanted) {
            const GPUResult fs = dev->SetFullscreenState(true);
            if (fs == kDXGI_ERROR_NOT_CURRENTLY_AVAILABLE) {
                Console_Debug()->Output(
                    "Couldn't set app to fullscreen as it's occluded by something. Will try again later...\n");
                // fullscreenWanted stays true while fullscreenApplied becomes false; the
                // difference between the two records that the switch is still owed.
                d.fullscreenApplied = false;
            } else {
                d.fullscreenApplied = true;
            }
        } else {
            dev->SetFullscreenState(false);
            d.fullscreenApplied = false;
        }
        // Entering or leaving fullscreen can itself change the window and its buffers, so the size
        // is set again after the switch, and it is this result that is tested.
        r = dev->ResizeBuffers(width, height);
        d.resizing = false;
        // A removed device cannot be resized. D3D_RecreateDevice deletes it and calls back into
        // this function with the size just stored, this time on the creation path because the back
        // buffer is gone. The return is essential: dev now points to a deleted device, and the
        // nested call has done the rest.
        if (r == kDXGI_ERROR_DEVICE_REMOVED) {
            D3D_RecreateDevice();
            return;
        }
        D3D_CheckResult(r, "g_SwapChain->ResizeBuffers", __FILE__, kLineResizeBuffers);
    } else {
        dev->OMSetRenderTargets(0, nullptr, nullptr);
        // Direct3D 11 delays the destruction of released objects; flushing finishes with an old
        // swap chain before another is made for the same window.
        dev->Flush();
        int32_t screenW = 0, screenH = 0, bytes = 0, hz = 0;
        if (g_host.desktopMode && g_host.desktopMode(&screenW, &screenH, &bytes, &hz) && screenW > 0 && screenH > 0) {
            d.displayWidth = screenW;
            d.displayHeight = screenH;
        }
        const GPUResult r = dev->CreateSwapChain(width, height, d.fullscreenWanted);
        D3D_CheckResult(r, "DXGIFactory->CreateSwapChain", __FILE__, kLineCreateSwapChain);
        // DXGI's occluded status is a success code: the swap chain exists, but fullscreen was not
        // obtained.
        if (d.fullscreenWanted && r == kDXGI_STATUS_OCCLUDED) {
            Console_Debug()->Output(
                "Couldn't set app to fullscreen as it's occluded by something. Will try again later...\n");
            d.fullscreenApplied = false;
        } else {
            d.fullscreenApplied = d.fullscreenWanted;
        }
    }

    D3D_CheckResult(dev->GetBackBuffer(&d.backBuffer), "g_SwapChain->GetBuffer", __FILE__, kLineGetBuffer);
    if (d.backBuffer)
        D3D_CheckResult(dev->CreateRenderTargetView(d.backBuffer, &d.backBufferView),
                        "GR_D3D_Device->CreateRenderTargetView", __FILE__, kLineBackBufferView);
    GPUViewport viewport;
    viewport.width = static_cast<float>(width);
    viewport.height = static_cast<float>(height);
    dev->RSSetViewport(viewport);
    // Written directly instead of through Graphics_SetViewport, so no batch is flushed in the
    // middle of the change, yet Graphics_GetViewport still agrees with the device.
    g_viewport[0] = g_viewport[1] = 0;
    g_viewport[2] = width;
    g_viewport[3] = height;
    if (d.backBufferView) {
        DevTargetView* views[1] = {d.backBufferView};
        dev->OMSetRenderTargets(1, views, nullptr);
        static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        dev->ClearRenderTargetView(d.backBufferView, kBlack);
    }
    // -1 means that no size is waiting. A caller that needs the pending size must copy it before
    // this call, as Display_ApplyWindowMode does.
    d.pendingWidth = -1;
    d.pendingHeight = -1;
}

// Replaces a lost device with a new one of the same window, size and flags. On false there is no
// device, a state that Graphics_SetDrawableSize and Display_PendingChangeStep test for.
bool D3D_RecreateDevice() {
    DisplayDevice& d = Graphics_Display();
    void* window = d.window;
    const int32_t width = d.swapWidth, height = d.swapHeight;
    const uint32_t flags = d.creationFlags;
    Surface_FreeAll();  // surfaces do not outlive their device
    ReleaseDevice(d);
    if (!D3D_CreateDevice()) return false;
    D3D_CreateSwapChain(window, width, height, flags);
    MakeDefaultResources(d);
    return true;
}

void D3D_ShutdownDevice() { ReleaseDevice(Graphics_Display()); }

// Whatever holds device objects is released before the device, and the texture table is freed
// after it. The slot is set back to -1 so that a later Graphics_Init makes the white pixel anew.
void Graphics_Shutdown() {
    VertexFormat_FreeAll();  // flushes vertices queued in a user format first
    if (g_whitePixelSlot >= 0) Texture_Free(g_whitePixelSlot);
    g_whitePixelSlot = -1;
    Surface_FreeAll();
    VertexBuffer_ReleaseAllGPU();
    Model3D_ReleaseAllGPU();
    Shader_FreeAll();
    D3D_ShutdownDevice();
    TextureTable_FreeAll();
    DisplayDevice& d = Graphics_Display();
    d.sceneDepth = 0;
    d.windowShown = false;
}

// ---------------------------------------------------------------------------
// Display changes

bool Display_Reset() {
    Surface_FreeAll();
    if (!Display_ApplyWindowMode()) return false;
    ClearTargets();
    if (Version2Mode) {
        GPUState_MarkDirty();
        GPUState_Apply();
    } else {
        Graphics_ResetStates();
    }
    return true;
}

// Works out the new size from the wanted mode, the pending size and the remembered window, then
// rebuilds the swap chain and screen texture. Example: a 1024x768 window went fullscreen at
// 1920x1080 and fullscreen is now off with nothing pending. The remembered 1024x768 becomes the
// pending size, differs from the swap chain's, and both swap chain and window are set to it.
bool Display_ApplyWindowMode() {
    DisplayDevice& d = Graphics_Display();
    d.vsyncTimingFailed = false;
    bool leavingFullscreen = false;
    if (!d.fullscreenWanted && d.rememberedWidth >= 0) {
        // A size asked for explicitly wins over the remembered one. Either way the remembered size
        // is cleared, so it is used for one return only.
        if (d.pendingWidth < 0) {
            d.pendingWidth = d.rememberedWidth;
            d.pendingHeight = d.rememberedHeight;
        }
        d.rememberedWidth = -1;
        d.rememberedHeight = -1;
        leavingFullscreen = true;
    }
    const bool pending = d.pendingWidth >= 0;
    const int32_t targetW = pending ? d.pendingWidth : d.swapWidth;
    const int32_t targetH = pending ? d.pendingHeight : d.swapHeight;
    const bool sameSize = targetW == d.swapWidth && targetH == d.swapHeight;

    int32_t width = d.windowWidth, height = d.windowHeight;
    if (d.fullscreenWanted) {
        ScreenSize(&width, &height);
        // Fullscreen always takes the screen's size; a pending size is only noted as the windowed
        // size.
        if (pending) {
            d.currentWindowedWidth = d.pendingWidth;
            d.currentWindowedHeight = d.pendingHeight;
        }
    } else if (pending) {
        width = d.currentWindowedWidth = d.pendingWidth;
        height = d.currentWindowedHeight = d.pendingHeight;
    } else if (!sameSize || leavingFullscreen) {
        if (d.currentWindowedWidth > 0 && d.currentWindowedHeight > 0) {
            width = d.currentWindowedWidth;
            height = d.currentWindowedHeight;
        }
    }

    // The swap chain is rebuilt even when the size is unchanged, since that call also applies the
    // fullscreen state. When windowed it goes first, so the window is resized after fullscreen has
    // been left; when fullscreen the window is resized first.
    if (!d.fullscreenWanted) {
        if (!sameSize) {
            Console_Debug()->Output("Resizing window...\n");
            D3D_CreateSwapChain(d.window, width, height, d.creationFlags);
            if (g_host.setWindowClientSize) g_host.setWindowClientSize(width, height, true, false);
        } else {
            D3D_CreateSwapChain(d.window, width, height, d.creationFlags);
        }
    } else {
        if (!sameSize) {
            Console_Debug()->Output("Resizing fullscreen window...\n");
            if (g_host.setWindowClientSize) g_host.setWindowClientSize(width, height, true, true);
        }
        D3D_CreateSwapChain(d.window, width, height, d.creationFlags);
    }

    Texture_CreateScreenTexture();
    d.drawableWidth = -1;  // so that the size below counts as a change
    Graphics_SetDrawableSize(d.windowWidth, d.windowHeight);
    ClearTargets();
    // Cleared here as well, because D3D_CreateSwapChain returns before doing so when there is no
    // device.
    d.pendingWidth = -1;
    d.pendingHeight = -1;
    return true;
}

// Gives the window its pending size ahead of the reset. The drawable size is still capped by the
// current window record: with 1280x720 recorded and 1600x900 pending, it stays 1280x720 until the
// reset rebuilds the swap chain.
void Display_RestoreWindowRect() {
    DisplayDevice& d = Graphics_Display();
    if (d.fullscreenWanted || d.pendingWidth < 0) return;
    if (g_host.setWindowClientSize) g_host.setWindowClientSize(d.pendingWidth, d.pendingHeight, false, false);
    Graphics_SetDrawableSize(d.pendingWidth, d.pendingHeight);
}

// Each call takes one step. From a countdown of 3, the first two calls only restore the window's
// size (3 to 2, 2 to 1) and the third performs the reset; at 0 or below nothing happens. The
// counter is zeroed before Display_Reset runs.
void Display_PendingChangeStep() {
    DisplayDevice& d = Graphics_Display();
    if (d.resetCountdown > 1) {
        Display_RestoreWindowRect();
        --d.resetCountdown;
    } else if (d.resetCountdown == 1) {
        d.resetCountdown = 0;
        if (d.device) Display_Reset();
    }
}

void Display_SetResetCountdown(int32_t frames) { Graphics_Display().resetCountdown = frames; }

void Display_SetFullscreen(bool on) {
    DisplayDevice& d = Graphics_Display();
    // The window size is remembered only on the change from off to on; a repeated request would
    // otherwise overwrite it with the fullscreen size. The switch itself waits for Display_Reset.
    if (on && !d.fullscreenWanted) {
        d.rememberedWidth = d.windowWidth;
        d.rememberedHeight = d.windowHeight;
    }
    d.fullscreenWanted = on;
}

void Display_SetPendingWindowSize(int32_t width, int32_t height) {
    DisplayDevice& d = Graphics_Display();
    d.pendingWidth = width;
    d.pendingHeight = height;
}

// ---------------------------------------------------------------------------
// Sizes and viewport

void Graphics_SetDrawableSize(int32_t width, int32_t height) {
    DisplayDevice& d = Graphics_Display();
    if (width > d.windowWidth) width = d.windowWidth;
    if (height > d.windowHeight) height = d.windowHeight;
    if (width == d.drawableWidth && height == d.drawableHeight) return;
    d.drawableWidth = width;
    d.drawableHeight = height;
    if (!d.device) return;
    Batch_Flush();
    Graphics_SetViewport(0, 0, width, height);
    Graphics_SetDefaultView(width, height);
}

// Shows the area from 0,0 to the given size, unrotated, through whichever service the mode uses;
// an unset service is skipped.
void Graphics_SetDefaultView(int32_t width, int32_t height) {
    const SurfaceServices& views = Surface_Services();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    if (Version2Mode) {
        if (views.setDefaultCamera) views.setDefaultCamera(0.0f, 0.0f, w, h, 0.0f);
    } else if (views.setView) {
        views.setView(0.0f, 0.0f, w, h, 0.0f);
    }
}

void Graphics_GetDrawableSize(int32_t* width, int32_t* height) {
    const DisplayDevice& d = Graphics_Display();
    *width = d.drawableWidth;
    *height = d.drawableHeight;
}

void Graphics_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Vertices already queued belong to the old viewport, so they are drawn before it changes.
    Batch_Flush();
    g_viewport[0] = x;
    g_viewport[1] = y;
    g_viewport[2] = width;
    g_viewport[3] = height;
    D3D_SetViewportRect(x, y, width, height);
}

void Graphics_GetViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    *x = g_viewport[0];
    *y = g_viewport[1];
    *width = g_viewport[2];
    *height = g_viewport[3];
}

void D3D_SetViewportRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    IGPUDevice* dev = Graphics_Device();
    if (!dev) return;
    GPUViewport viewport;
    viewport.x = static_cast<float>(x);
    viewport.y = static_cast<float>(y);
    viewport.width = static_cast<float>(width);
    viewport.height = static_cast<float>(height);
    dev->RSSetViewport(viewport);
    GPURect rect;
    rect.left = x;
    rect.top = y;
    // The scissor takes edges, not a size: x 10 with width 100 gives a right edge of 110. It moves
    // together with the viewport so that drawing is clipped to the same area.
    rect.right = x + width;
    rect.bottom = y + height;
    dev->RSSetScissorRect(rect);
}

// Accepts a level only if its bit is in supportedSamples: 8 maps to bit 3, mask 8. Anything else,
// such as 3 or an unsupported 16, becomes 0, meaning off.
void Display_SetAntialias(int32_t level) {
    DisplayDevice& d = Graphics_Display();
    const bool supported = level == 2 || level == 4 || level == 8 || level == 16;
    uint32_t bit = 0;
    if (supported) bit = level == 2 ? 1u : level == 4 ? 2u : level == 8 ? 3u : 4u;
    d.antialiasLevel = level != 0 && supported && (d.supportedSamples & (1u << bit)) ? level : 0;
}

int32_t Display_GetAntialias() { return Graphics_Display().antialiasLevel; }

// ---------------------------------------------------------------------------
// Desktop mode

int32_t Display_GetColourDepth() {
    int32_t w = 0, h = 0, bytes = 0, hz = 0;
    if (!g_host.desktopMode || !g_host.desktopMode(&w, &h, &bytes, &hz)) return -1;
    return Display_BitsFromBytes(bytes);
}

int32_t Display_GetFrequency() {
    int32_t w = 0, h = 0, bytes = 0, hz = 0;
    if (!g_host.desktopMode || !g_host.desktopMode(&w, &h, &bytes, &hz) || hz <= 0) return -1;
    return hz;
}

int32_t Display_GetWidth() { return Graphics_Display().displayWidth; }
int32_t Display_GetHeight() { return Graphics_Display().displayHeight; }

int32_t Display_GetMouseX() {
    int32_t x = 0, y = 0;
    return g_host.mousePosition && g_host.mousePosition(&x, &y) ? x : 0;
}

int32_t Display_GetMouseY() {
    int32_t x = 0, y = 0;
    return g_host.mousePosition && g_host.mousePosition(&x, &y) ? y : 0;
}

// The pointer is moved only while the window is active, so a program in the background does not
// take the mouse away from another.
bool Display_SetMousePos(int32_t x, int32_t y) {
    if (!g_host.windowActive || !g_host.windowActive()) return false;
    return g_host.setMousePosition && g_host.setMousePosition(x, y);
}

// The last argument of the host hook separates a real change, false, from a mere test, true in
// Display_TestAll. The single-value setters pass -1 for whatever they do not set.
bool Display_SetAll(int32_t width, int32_t height, int32_t frequency, int32_t bits) {
    return g_host.setDesktopMode && g_host.setDesktopMode(width, height, frequency, bits, false);
}
bool Display_SetSize(int32_t width, int32_t height) { return Display_SetAll(width, height, -1, -1); }
bool Display_SetColourDepth(int32_t bits) { return Display_SetAll(-1, -1, -1, bits); }
bool Display_SetFrequency(int32_t frequency) { return Display_SetAll(-1, -1, frequency, -1); }
bool Display_TestAll(int32_t width, int32_t height, int32_t frequency, int32_t bits) {
    return g_host.setDesktopMode && g_host.setDesktopMode(width, height, frequency, bits, true);
}

// ---------------------------------------------------------------------------
// Screen read-back

uint8_t* Screen_ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, bool alpha) {
    GPUTexture* screen = Texture_ScreenTexture();
    if (!screen || width < 1 || height < 1) return nullptr;
    Batch_Flush();
    return Texture_ReadPixels(screen, x, y, width, height, alpha);
}

uint32_t Screen_GetPixel(int32_t x, int32_t y) {
    const DisplayDevice& d = Graphics_Display();
    if (x < 0 || y < 0 || x >= d.drawableWidth || y >= d.drawableHeight) return 0;
    uint8_t* p = Screen_ReadPixels(x, y, 1, 1);
    if (!p) return 0;
    // Red goes in the low byte, as in the engine's colours: bytes 11 22 33 FF in hex give
    // 0xFF332211.
    const uint32_t pixel = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    MM_FREE(p);
    return pixel;
}

CBitmap32* Screen_GrabBitmap(int32_t x, int32_t y, int32_t width, int32_t height) {
    const DisplayDevice& d = Graphics_Display();
    const ViewBounds& view = Graphics_GetViewBounds();
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    // The grab covers what the current view shows; the drawable area bounds
    // it too, so no read leaves the screen. 64-bit sums: a huge width or a
    // wide view must not wrap past the limit.
    const int64_t limitW = std::min<int64_t>(int64_t(view.right) - view.left, d.drawableWidth);
    const int64_t limitH = std::min<int64_t>(int64_t(view.bottom) - view.top, d.drawableHeight);
    // With a limit of 640, x 600 and width 100 reach 700, so the width is cut to 40. At x 700 the
    // remainder of -60 becomes 0, and the grab returns null below.
    if (int64_t(x) + width > limitW) width = static_cast<int32_t>(std::max<int64_t>(limitW - x, 0));
    if (int64_t(y) + height > limitH) height = static_cast<int32_t>(std::max<int64_t>(limitH - y, 0));
    if (width < 1 || height < 1) return nullptr;
    uint8_t* rgba = Screen_ReadPixels(x, y, width, height);
    if (!rgba) return nullptr;
    CBitmap32* bitmap = new CBitmap32(width, height, 0);
    if (bitmap && bitmap->IsValid()) {
        uint32_t* out = bitmap->GetPixels();
        const size_t count = size_t(width) * size_t(height);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = rgba + i * 4;
            // The bitmap wants blue in the low byte, so red and blue change places compared with
            // Screen_GetPixel: bytes 11 22 33 FF in hex become 0xFF112233.
            out[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
        }
    } else {
        delete bitmap;
        bitmap = nullptr;
    }
    // Reached whether or not the bitmap was valid, so the read buffer is freed on both paths. The
    // caller owns the returned bitmap.
    MM_FREE(rgba);
    return bitmap;
}
