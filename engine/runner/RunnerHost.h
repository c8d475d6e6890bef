// The platform services that start-up, the run loop and shut-down call: the
// main window with its message pump, the graphics device's frame and state
// operations, and the input state. The platform layer installs the real ones;
// until it does, null implementations stand in that succeed and do nothing
// (no window, no drawing, no input), so a game runs without a display.
#pragma once

#include <cstdint>

class IRunnerWindow {
public:
    virtual ~IRunnerWindow() = default;
    // Window_Create: the main window, created hidden (Display_RevealWindow shows it).
    virtual bool Create(int32_t width, int32_t height) { return true; }
    virtual void Destroy() {}
    virtual void Show() {}     // ShowWindow with SW_SHOW
    virtual void Repaint() {}  // UpdateWindow
    virtual void Focus() {}
    virtual void PostQuit() {}
    // Handles every waiting message; false when a quit message arrived.
    virtual bool PumpMessages() { return true; }
    // The main window is the active window (freeze-when-inactive).
    virtual bool IsActive() { return true; }
    virtual void ClientSize(int32_t* width, int32_t* height) {
        *width = 0;
        *height = 0;
    }
    // Window_SetCursor: 0 the default cursor, -1 none.
    virtual void SetCursor(int32_t cursor) {}
    // File_ShowMessageBox: a topmost box captioned with the window title. With
    // no window the text goes to the normal console, so it is never lost.
    virtual void ShowMessageBox(const char* text);
};

// The graphics device, in the operations the runner calls.
class IRunnerGraphics {
public:
    virtual ~IRunnerGraphics() = default;

    // Start-up
    virtual void RegisterBuiltinImages() {}  // BuiltinImages_Register
    virtual void SetCirclePrecision(int32_t steps) {}
    virtual void ResetWindowSettings() {}
    virtual void SetDisplayMode(int32_t width, int32_t height, int32_t frequency, int32_t colourBits) {}
    // Graphics_StartDevice: false stops start-up.
    virtual bool StartDevice(int32_t width, int32_t height, uint32_t infoFlags) { return true; }
    virtual void CreateParticleTextures() {}
    virtual void ReleaseDevice() {}

    // Frames. A device opens the frame's timing markers when it starts a
    // frame and closes them (DebugOverlay_EndFrame) when the frame is done;
    // the null device does only that.
    virtual void StartFrame();                    // Graphics_StartFrame
    virtual void EndFrame(bool present);          // Graphics_EndFrame
    virtual void DrawFrame() {}                   // Graphics_DrawFrame
    virtual void MarkStateDirty() {}              // GPUState_MarkDirty
    // The pacer's step before each frame for a pending display change
    // (Display_PendingChangeStep).
    virtual void DisplayChangeStep() {}
    virtual void Clear(uint32_t colour) {}
    virtual bool Interpolation() { return false; }  // Texture_SetInterpolation's getter
    virtual void SetInterpolation(bool on) {}
    virtual void DrawSplashFrame(int32_t frame) {}  // -1 releases the splash
    virtual void ResetFrameCounters() {}
    virtual int32_t TextureBindCount() { return 0; }
    virtual int32_t BatchCount() { return 0; }

    // The final blit (Display_BlitFrame)
    virtual void RenderTargetPush() {}
    virtual void RenderTargetSet(int32_t slot, int32_t texture) {}
    virtual void RenderTargetPop() {}
    virtual void GetMatrix(int32_t kind, float out[16]);  // 0 view, 1 projection, 2 world
    virtual void SetMatrix(int32_t kind, const float matrix[16]) {}
    virtual void InvalidateViewBounds() {}
    virtual void SetState(int32_t state, int32_t value) {}
    virtual void BackupStates() {}
    virtual void RestoreStates() {}
    virtual void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {}
    // Room for count vertices of stride bytes in the current batch; null when none.
    virtual void* AllocVertices(int32_t primitive, int32_t texture, int32_t stride, int32_t count);
    virtual void FlushBatch() {}
    virtual void BackBufferSize(int32_t* width, int32_t* height) {
        *width = 0;
        *height = 0;
    }
    virtual void ApplicationSize(int32_t* width, int32_t* height) {
        *width = 0;
        *height = 0;
    }
    virtual int32_t FrameTexture() { return 0; }

    // Screen_ReadPixels: the width x height rectangle at (x, y) of what the
    // window shows, 4 bytes a pixel (blue, green, red, alpha), rows top to
    // bottom, in a new MM_ALLOC block the caller frees with MM_FREE; null when
    // nothing can be read. The null device has no screen, so it reads nothing
    // and a headless game saves no screenshots.
    virtual uint8_t* ReadScreenPixels(int32_t x, int32_t y, int32_t width, int32_t height) { return nullptr; }
};

// Input state: the current and previous 2560-byte blocks, keys, mouse,
// recording and playback.
class IRunnerInput {
public:
    virtual ~IRunnerInput() = default;
    virtual void ClearBlock() {}          // the current input-state block
    virtual void Init() {}                // IO_Init: block, keys and mouse cleared
    // Opens the -record or -playback file (null when not asked).
    virtual void OpenRecording(const char* recordFile, const char* playbackFile) {}
    virtual void SavePrevious() {}        // current block to the previous block
    virtual void Update() {}              // the frame's input
    virtual void EndFrame() {}            // end-of-frame input update
    virtual void ClearState() {}          // IO_ClearInputState
    virtual void FreeEventLists() {}      // also closes the recording
    // The frame's left click in window coordinates, if any.
    virtual bool LeftClicked(float* x, float* y) { return false; }
};

IRunnerWindow& RunnerHost_Window();
IRunnerGraphics& RunnerHost_Graphics();
IRunnerInput& RunnerHost_Input();
// Install the platform's implementations (kept alive by the caller); null
// restores the null ones. Each returns the previous one.
IRunnerWindow* RunnerHost_SetWindow(IRunnerWindow* window);
IRunnerGraphics* RunnerHost_SetGraphics(IRunnerGraphics* graphics);
IRunnerInput* RunnerHost_SetInput(IRunnerInput* input);

// ProcessMessages: pumps the window's messages on the main thread only; a
// quit message sets RunState 0 and the quit-requested flag. Returns 0.
int ProcessMessages();

// SIGINT and SIGTERM as the process's quit message: the next ProcessMessages
// ends the run loop, so the runner shuts down in order. False restores the
// default actions.
void RunnerHost_CatchQuitSignals(bool on);
