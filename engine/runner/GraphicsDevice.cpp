// The device layer as the runner's graphics.
#include "engine/runner/GraphicsDevice.h"

#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/datafile/Options.h"
#include "engine/datafile/TextureChunk.h"
#include "engine/datafile/TextureGroupChunks.h"
#include "engine/draw/FrameDraw.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/BuiltinImages.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Matrix.h"
#include "engine/graphics/Present.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/ScreenClear.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/graphics/ViewBounds.h"
#include "engine/particle/ParticleDraw.h"
#include "engine/runner/BuiltinImageBlock.h"
#include "engine/runner/DebugOverlay.h"
#include "engine/runner/Display.h"
#include "engine/runner/FrameDrawServices.h"
#include "engine/runner/Profiler.h"
#include "engine/runner/RunLoop.h"
#include "engine/runner/Splash.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/runstate/RunnerSettings.h"
#include "engine/sprite/VectorSprite.h"
#include "engine/system/Dialogs.h"
#include "engine/system/WindowState.h"
#include "engine/variable/VariableServices.h"
#include "engine/graphics/NullGPUDevice.h"

namespace {

RunnerDisplayPlatform g_platform;

GPUTexture* TextureFor(int32_t texture) {
    if (texture == kRunnerScreenTexture) return Texture_ScreenTexture();
    return texture >= 0 ? Texture_GetHandle(texture) : nullptr;
}

// The display's window services over the runner's window.
bool WindowClientSize(int32_t* width, int32_t* height) {
    RunnerHost_Window().ClientSize(width, height);
    return *width > 0 && *height > 0;
}
bool WindowActive() { return RunnerHost_Window().IsActive(); }
bool RevealWindow() {
    const DisplayDevice& d = Graphics_Display();
    return Display_RevealWhenSettled(d.creationFlags, d.resetCountdown);
}

// Texture pages: the page's image becomes a texture slot.
int32_t CreatePageTexture(const uint8_t* data, uint64_t length, int32_t, uint32_t flags) {
    if (!data) return -1;
    return Texture_CreateFromImageData(data, length, flags != 0);
}
void MarkPageTexture(int32_t textureId, uint32_t) {
    if (GPUTexture* texture = Texture_GetHandle(textureId)) texture->flags |= kTexFlag_MarkedMips;
}

class DeviceGraphics final : public IRunnerGraphics {
public:
    void RegisterBuiltinImages() override { BuiltinImage_Init(BuiltinImage_Block()); }
    bool StartDevice(int32_t width, int32_t height, uint32_t infoFlags) override {
        // A factory installed before (tests) stays; else headless runs get a
        // null device that shows nothing, and so unpacks no image it need not.
        if (!GPUDevice_Factory()) {
            GPUDeviceFactory factory = g_platform.factory ? g_platform.factory : NullGPUDevice_Factory;
            if (g_Headless) factory = NullGPUDevice_HeadlessFactory;
            GPUDevice_SetFactory(factory);
            ownFactory_ = true;
        }
        DisplayHost host;
        Window_FillDisplayHost(host);
        host.windowClientSize = WindowClientSize;
        host.windowActive = WindowActive;
        host.revealWindow = RevealWindow;
        host.blitFrame = Display_BlitFrame;
        // The scene's end closes the frame's timing markers and draws the overlay.
        host.debugOverlay = DebugOverlay_EndFrame;
        DebugOverlay_SetDrawer(DebugOverlay_DrawPages);
        if (!g_Headless) host.desktopMode = g_platform.desktopMode;
        Display_SetHost(&host);
        Texture_SetHooks(CreatePageTexture, MarkPageTexture, TextureGroup_MapTextureIds);
        started_ = true;
        return Graphics_Init(nullptr, width, height, infoFlags);
    }
    void CreateParticleTextures() override { Particle_CreateShapeTextures(); }
    void ReleaseDevice() override {
        if (!started_) return;
        started_ = false;
        DebugOverlay_SetDrawer(nullptr);
        DebugOverlay_ReleaseFont();
        Graphics_Shutdown();
        Texture_SetHooks(nullptr, nullptr, nullptr);
        Display_SetHost(nullptr);
        if (ownFactory_) GPUDevice_SetFactory(nullptr);
        ownFactory_ = false;
    }

    void SetDisplayMode(int32_t width, int32_t height, int32_t frequency, int32_t colourBits) override {
        Display_SetAll(width, height, frequency, colourBits);
    }

    // Both ends of the graphics frame are profiler sections of their own, so
    // the present, its wait and the final blit show in the profile.
    void StartFrame() override {
        Profiler_PushIfActive(kProfilerGroupSection, kProfStartFrame);
        IRunnerGraphics::StartFrame();
        Graphics_StartFrame();
        Profiler_PopIfActive();
    }
    // The pacer's timing method and pacing go to the present; the display's
    // refresh rate, vsync flag and fallback come back for the next pass. The
    // scene's end runs the debug overlay, which closes the frame's timing
    // markers; when no scene was open (no device) they close here.
    void EndFrame(bool present) override {
        Profiler_PushIfActive(kProfilerGroupSection, kProfEndFrame);
        PacerState& pacer = Runner_PacerSettings();
        Display_SetTimingMethod(pacer.timingByVBlank ? 1 : 0);
        Display_SetFramePacing(pacer.targetRate, pacer.syncInterval);
        Graphics_EndFrame(present);
        if (DebugOverlay_FrameOpen()) IRunnerGraphics::EndFrame(present);
        const DisplayDevice& d = Graphics_Display();
        pacer.refreshRate = d.refreshRate;
        pacer.vsync = d.vsync;
        pacer.vsyncFallback = d.vsyncTimingFailed;
        Profiler_PopIfActive();
    }
    void SetCirclePrecision(int32_t steps) override { Draw_SetCirclePrecision(steps); }
    void MarkStateDirty() override { GPUState_MarkDirty(); }
    void DisplayChangeStep() override { Display_PendingChangeStep(); }
    void Clear(uint32_t colour) override { GR_D3D_Clear(colour, 1.0f, 0, 7); }
    bool Interpolation() override { return Texture_GetInterpolation(); }
    void SetInterpolation(bool on) override { Texture_SetInterpolation(on); }
    bool StartInterpolation() override { return Graphics_Display().interpolationDefault; }
    void ResetStates() override {
        GPUState_SetDefaults();
        Graphics_ResetStates();
    }
    void DrawSplashFrame(int32_t frame) override { Splash_Draw(frame); }
    void ResetFrameCounters() override {
        Batch_ResetFrameStats();
        Texture_ResetFrameBindCount();
    }
    int32_t TextureBindCount() override { return Texture_FrameBindCount(); }
    int32_t BatchCount() override { return Batch_Stats().drawCalls; }

    void RenderTargetPush() override { RenderTarget_Push(); }
    // Texture 0 binds the back buffer.
    void RenderTargetSet(int32_t slot, int32_t texture) override {
        RenderTarget_Set(slot, texture == 0 ? nullptr : TextureFor(texture));
    }
    void RenderTargetPop() override { RenderTarget_Pop(); }
    void GetMatrix(int32_t kind, float out[16]) override {
        Matrix m;
        GR_3D_GetMatrix(kind, m);
        for (int i = 0; i < 16; ++i) out[i] = m.m[i];
    }
    void SetMatrix(int32_t kind, const float matrix[16]) override {
        Matrix m;
        for (int i = 0; i < 16; ++i) m.m[i] = matrix[i];
        GR_3D_SetMatrix(kind, m);
    }
    void SetState(int32_t state, int32_t value) override {
        StateManager_SetState(state, static_cast<uint32_t>(value));
    }
    void BackupStates() override { StateManager_Backup(); }
    void RestoreStates() override { StateManager_Restore(); }
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) override {
        Graphics_SetViewport(x, y, width, height);
    }
    // The built-in vertex formats are numbered by their size.
    void* AllocVertices(int32_t primitive, int32_t texture, int32_t stride, int32_t count) override {
        return Batch_AllocVertices(primitive, TextureFor(texture), stride, count);
    }
    void FlushBatch() override { Batch_Flush(); }
    void BackBufferSize(int32_t* width, int32_t* height) override {
        const DisplayDevice& d = Graphics_Display();
        *width = d.swapWidth;
        *height = d.swapHeight;
    }
    void ApplicationSize(int32_t* width, int32_t* height) override {
        const DisplayDevice& d = Graphics_Display();
        *width = d.windowWidth;
        *height = d.windowHeight;
    }
    int32_t FrameTexture() override { return kRunnerScreenTexture; }
    // The blit's quad maps texel to pixel with no blending, alpha test or
    // cull; with no shader, fog or stencil test to change that, a frame the
    // back buffer's size arrives unchanged, so a copy gives the same pixels
    // without a pass over the whole frame.
    bool CopyFrameToBackBuffer() override {
        // A frame drawn into the back buffer itself is there already.
        if (Texture_ScreenIsBackBuffer()) return true;
        const DisplayDevice& d = Graphics_Display();
        const GPUTexture* screen = Texture_ScreenTexture();
        if (!d.device || !d.backBuffer || !screen || !screen->d3d || !screen->d3d->texture || screen->d3d->msTexture)
            return false;
        if (screen->width != d.swapWidth || screen->height != d.swapHeight) return false;
        const StateManagerCache& states = StateManager_Get().cache;
        if (Shader_CurrentDevice() || states.fogEnable || states.stencilEnable) return false;
        Batch_Flush();
        ScreenClear_Resolve();
        return d.device->CopyTexels(d.backBuffer, screen->d3d->texture);
    }

    // Blue, green, red and a fourth byte from the screen texture's red-first
    // bytes: its colours alone are read.
    uint8_t* ReadScreenPixels(int32_t x, int32_t y, int32_t width, int32_t height) override {
        uint8_t* pixels = Screen_ReadPixels(x, y, width, height, false);
        if (!pixels) return nullptr;
        const size_t count = size_t(width) * size_t(height);
        for (size_t i = 0; i < count; ++i) {
            uint8_t* p = pixels + i * 4;
            const uint8_t red = p[0];
            p[0] = p[2];
            p[2] = red;
        }
        return pixels;
    }

private:
    bool started_ = false;
    bool ownFactory_ = false;
};

DeviceGraphics g_graphics;
bool g_installed = false;

}  // namespace

void Runner_SetDisplayPlatform(const RunnerDisplayPlatform* platform) {
    g_platform = platform ? *platform : RunnerDisplayPlatform{};
}

void Runner_ApplyDisplayPlatform(bool headless) {
    if (!g_platform.window) return;
    if (!headless) {
        RunnerHost_SetWindow(g_platform.window);
        if (g_platform.errorDialog) ErrorDialog_SetHandler(g_platform.errorDialog);
        if (g_platform.dialogForms) {
            Dialog_SetForms(g_platform.dialogForms);
            Dialog_SetFileDialogHook(Dialog_AskFormsForFile);
        }
    } else if (&RunnerHost_Window() == g_platform.window) {
        RunnerHost_SetWindow(nullptr);
    }
    // A headless run shows no dialog; one installed by someone else stays.
    if (headless && g_platform.errorDialog) {
        IErrorDialog* current = ErrorDialog_SetHandler(nullptr);
        if (current != g_platform.errorDialog) ErrorDialog_SetHandler(current);
    }
    if (headless && g_platform.dialogForms && Dialog_Forms() == g_platform.dialogForms) Dialog_SetForms(nullptr);
    if (headless && g_platform.dialogForms) {
        const FileDialogHook current = Dialog_SetFileDialogHook(nullptr);
        if (current != Dialog_AskFormsForFile) Dialog_SetFileDialogHook(current);
    }
}

namespace {

// The graphics values of the built-in variables that the device layer knows
// (the views, surfaces and mouse come with their own subsystems).
class DeviceVariableGraphics final : public VariableGraphicsServices {
public:
    // Bits 1..4 of the supported sample counts are the values 2, 4, 8 and 16.
    int32_t DisplayAA() override { return static_cast<int32_t>(Graphics_Display().supportedSamples & 0x1Eu); }
    // The frame draw's view and application surface.
    int32_t ViewCurrent() override { return Frame_State().currentView; }
    int32_t ApplicationSurface() override { return Surface_GetApplicationSurface(); }
    void InvalidateViewBounds() override { Graphics_InvalidateViewBounds(); }
    // mouse_x and mouse_y: device 0 through the room's views.
    double MouseRoomX() override { return Window_ViewsMouseGetX(); }
    double MouseRoomY() override { return Window_ViewsMouseGetY(); }
};

DeviceVariableGraphics g_variableGraphics;

}  // namespace

void Runner_InstallGraphics(bool on) {
    if (on == g_installed) return;
    g_installed = on;
    if (on) {
        RunnerHost_SetGraphics(&g_graphics);
        // Each game starts in opaque black unless its options chunk gives a
        // draw colour.
        Draw_ResetState();
        // Vector anti-aliasing starts off, with no draw_shape run open.
        Vector_ResetState();
        Option_SetDrawColourHook(Draw_SetColour);
        VariableServices_SetGraphics(&g_variableGraphics);
        Runner_InstallFrameDraw(true);
    } else {
        Runner_InstallFrameDraw(false);
        Option_SetDrawColourHook(nullptr);
        if (&VariableServices_Graphics() == &g_variableGraphics) VariableServices_SetGraphics(nullptr);
        g_graphics.ReleaseDevice();
        // A test may have put its own graphics in meanwhile: leave that alone.
        if (&RunnerHost_Graphics() == &g_graphics) RunnerHost_SetGraphics(nullptr);
        Runner_ApplyDisplayPlatform(true);
    }
}
