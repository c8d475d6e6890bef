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
    // Why the last Create failed, in the platform's words; null when unknown.
    virtual const char* CreateFailure() { return nullptr; }
    virtual void Destroy() {}
    virtual void Show() {}     // ShowWindow with SW_SHOW
    virtual void Repaint() {}  // UpdateWindow
    virtual void Focus() {}
    virtual void PostQuit() {}
    // The run loop is about to begin (once a run: a restarted game's too):
    // from now on the game holds what its end should save.
    virtual void RunBegins() {}
    // Handles every waiting message; false when a quit message arrived.
    virtual bool PumpMessages() { return true; }
    // A message that asks to quit (a close of the window, its destruction
    // by another program) waits for the next pump: looked at, not taken, so
    // that pump still handles it. Game's thread only.
    virtual bool QuitPending() { return false; }
    // The main window is the active window (freeze-when-inactive).
    virtual bool IsActive() { return true; }
    virtual void ClientSize(int32_t* width, int32_t* height) {
        *width = 0;
        *height = 0;
    }
    // A cursor type of window_set_cursor (0 the default arrow, -1 none, down
    // to -22); the window shows RunnerCursor_ForType of it. Other types are
    // never passed.
    virtual void SetCursor(int32_t cursor) {}
    // Screen position of the client area's top-left corner; false without a window.
    virtual bool ClientPosition(int32_t* x, int32_t* y) {
        *x = 0;
        *y = 0;
        return false;
    }
    virtual void SetClientPosition(int32_t x, int32_t y) {}
    // The frame's widths around the client area (the caption bar counts in
    // the top); false when there is no window.
    virtual bool FrameExtents(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
        *left = *top = *right = *bottom = 0;
        return false;
    }
    // Gives the client area this size, fullscreen in the display's
    // fullscreen mode or windowed; centred on its display when asked.
    virtual void SetClientSize(int32_t width, int32_t height, bool centre, bool fullscreen) {}
    // The engine has asked for another size or mode, to be applied at the
    // display's next reset: what the window system reports of the window's
    // size from before now comes as a size message with beforeRequest.
    virtual void NoteSizeRequest() {}
    virtual void SetTitle(const char* utf8) {}
    // Client-size limits; 0 or less: no limit.
    virtual void SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) {}
    // Pointer device 0..9 in client coordinates; false when unknown.
    virtual bool MousePosition(int32_t device, int32_t* x, int32_t* y) {
        *x = 0;
        *y = 0;
        return false;
    }
    // Moves the system cursor to a client position.
    virtual void WarpMouse(int32_t x, int32_t y) {}
    // The system cursor on the desktop; false when unknown.
    virtual bool DesktopMousePosition(int32_t* x, int32_t* y) {
        *x = 0;
        *y = 0;
        return false;
    }
    virtual bool WarpMouseDesktop(int32_t x, int32_t y) { return false; }
    // The displays: how many, the one holding the window, and each one's
    // desktop rectangle (left, top, right, bottom).
    virtual int32_t DisplayCount() { return 0; }
    virtual int32_t WindowDisplay() { return 0; }
    virtual bool DisplayBounds(int32_t display, int32_t rect[4]) { return false; }
    // The part of a display a window may use (left, top, right, bottom): the
    // desktop rectangle less the panels, where the window manager gives such
    // an area; else the whole display.
    virtual bool WorkArea(int32_t display, int32_t rect[4]) { return DisplayBounds(display, rect); }
    // Sets (or with testOnly only checks) the fullscreen mode of the window's
    // display: values of 0 or less keep the current ones. False when the
    // display has no such mode or it cannot be set.
    virtual bool SetDisplayMode(int32_t width, int32_t height, int32_t refreshHz, int32_t bitsPerPixel,
                                bool testOnly) {
        return false;
    }
    // File_ShowMessageBox: a topmost box captioned with the window title, or
    // with the caption when one is given, shown on the display by ShowBox.
    // Where no box can be shown the caption and the text go to the normal
    // console instead, so they are never lost.
    void ShowMessageBox(const char* text, const char* caption = nullptr);
    // A box on the display that waits until it is closed; false at once when
    // none was shown: no display, a headless run, errors hidden, or the box
    // failed. The null window never shows one.
    virtual bool ShowBox(const char* text, const char* caption) { return false; }

    // The window's style for the next Create: the game's option bits
    // (kWindowOption*, MainWindow.h). Create sizes the client area as asked;
    // the clamping to the screen is the engine's (Window_Create).
    virtual void SetCreateOptions(uint32_t optionBits) {}
    // The desktop size of the primary display and the heights of the caption
    // bar and of one sizing frame, for clamping; false when there is no display.
    virtual bool ScreenMetrics(int32_t* width, int32_t* height, int32_t* captionHeight, int32_t* frameHeight) {
        *width = *height = *captionHeight = *frameHeight = 0;
        return false;
    }
    // The key of a virtual-key code is down at this moment, asked of the
    // system rather than of the frame state (keyboard_check_direct).
    virtual bool KeyDirect(int32_t key) { return false; }
    // NumLock's toggle state, and a synthesised key press or release that
    // arrives later as a message of the pump.
    virtual bool NumLockOn() { return false; }
    virtual void SynthesizeKey(int32_t key, bool down) {}
    // While a button is held inside the window the mouse stays captured.
    virtual void SetMouseCapture(bool on) {}
    // The clipboard's text as UTF-8 (clipboard_get_text): a new MM_ALLOC text
    // the caller frees with MM_FREE, null when there is none or no clipboard.
    virtual char* ClipboardGetText() { return nullptr; }
    virtual bool ClipboardHasText() { return false; }
    // An empty text leaves the clipboard empty; false when there is none.
    virtual bool ClipboardSetText(const char* utf8) { return false; }
    // The window as a pointer value (window_handle); null without one.
    virtual void* NativeHandle() { return nullptr; }
    // Shows the window, brings it to the top and gives it the focus.
    virtual void BringToFront() {}
    // Minimises the window, or restores it from minimised (a fullscreen
    // window steps aside while another application is active).
    virtual void SetMinimised(bool minimised) {}
};

// The cursor shapes a window shows.
enum class RunnerCursor : int32_t {
    kArrow,
    kNone,
    kCross,
    kBeam,
    kSizeNESW,
    kSizeNS,
    kSizeNWSE,
    kSizeWE,
    kUpArrow,
    kWait,
    kHand,
    kNo,
    kAppStarting,
    kHelp,
    kSizeAll,
};
// The shape of a cursor type 0..-22 (cr_default .. cr_size_all); the arrow
// for any other type.
RunnerCursor RunnerCursor_ForType(int32_t type);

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
    // The interpolation the device started with (the creation flags' bit 3).
    virtual bool StartInterpolation() { return false; }
    // Game end: every render state, sampler state and legacy mirror back to
    // its default, the state stack empty, and that applied to the device.
    virtual void ResetStates() {}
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
    // True when the frame is in the back buffer without the final blit's
    // quad: drawn there already, or copied there now where a copy gives the
    // quad's pixels; false: draw it.
    virtual bool CopyFrameToBackBuffer() { return false; }

    // Screen_ReadPixels: the width x height rectangle at (x, y) of what the
    // window shows, 4 bytes a pixel (blue, green, red and a fourth byte, not
    // always the frame's alpha: the window shows none), rows top to bottom,
    // in a new MM_ALLOC block the caller frees with MM_FREE; null when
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
// On the main thread: the game is quitting though its run loop has not yet
// seen it: a pump saw a quit, the game's end is pending (game_end), or a
// quit message waits in the window's (QuitPending). Work that runs long in
// one frame, a picture's decode, asks it between its steps.
bool RunnerHost_QuitAsked();

// SIGINT, SIGTERM and SIGHUP as the process's quit message (a hang-up that
// the process was started to ignore stays ignored): from the first one on,
// every ProcessMessages ends the run loop, so the runner shuts down in order
// and ends with exit code 128 + the signal; the first also sets
// g_QuitSignalled (engine/code/QuitSignal.h), so a picture the game's thread
// is decoding gives up at once. One event often sends its quit more than
// once (a terminal's close: the shell's hang-up and the kernel's; timeout:
// the child's and its group's): a signal within the burst window after the
// first (of any of the three kinds) asks nothing more, also where two
// threads take two at once. Every thread but the main one holds them back
// from its start (QuitSignalsHeldBack, engine/platform/QuitSignals.h), so
// the main thread takes them one at a time, lowest number first of those
// sent together. One after that window, or the grace time
// passing without the process having ended, ends it at once with the first
// signal's code. False restores the default actions; either way no signal
// is pending. Catching them also makes a write to a peer that is gone (a
// lost display's connection) fail with EPIPE rather than end the process
// by SIGPIPE; that stays for the process's life.
void RunnerHost_CatchQuitSignals(bool on);
// The run is over and the process leaves: where the quit signals are
// caught they stay so to the process's end, so a copy of the first within
// its burst still asks nothing (the process ends with 128 + the first, as
// the run said) and a later one ends it at once with that code; where none
// came, one ends the process as its default action does, there being no
// run to end. The grace timer stops (a process that calls the runner again
// goes on); the first signal stays known until the signals are caught again
// or let go. Returns the first quit signal (0: none), read once the run is
// marked over, so that one taken at any moment before gives the process its
// exit code, 128 + its number.
int RunnerHost_KeepQuitSignalsToTheEnd();
// Called there just before the run is marked over (null, the default:
// none), so a test can stand in for a first quit signal that another
// program sends in that instant. Returns the hook it replaces.
using RunnerHostStepHook = void (*)();
RunnerHostStepHook RunnerHost_SetBeforeRunOverHook(RunnerHostStepHook hook);
// The first quit signal caught since the signals were caught, else 0.
int RunnerHost_QuitSignal();
inline constexpr unsigned kQuitGraceSeconds = 3;
// 0: no grace timer (the next signal still ends the process).
void RunnerHost_SetQuitGraceSeconds(unsigned seconds);
// How long after the first quit signal another one is a copy of it; 0:
// none is (every later signal ends the process at once).
inline constexpr unsigned kQuitBurstMilliseconds = 500;
void RunnerHost_SetQuitBurstMilliseconds(unsigned milliseconds);
// The game ends in order for a cause of its own (its display's connection
// lost) while the quit signals are caught: the grace timer is started as a
// quit signal starts it, unless it runs already, so a wait nobody foresaw
// still ends the process. It then exits with 128 + the quit signal where one
// came, else with `code`. Any thread; not a signal handler.
void RunnerHost_StartQuitGrace(int code);
