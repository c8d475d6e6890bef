// The main window's engine side: creation and the window procedure.
#include "engine/runner/MainWindow.h"

#include <chrono>
#include <thread>
#include <utility>

#include "engine/code/Console.h"
#include "engine/datafile/GameHeader.h"
#include "engine/datafile/Options.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/input/GamepadDInput.h"
#include "engine/input/InputState.h"
#include "engine/runner/RunLoop.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/runstate/RunnerSettings.h"
#include "engine/system/WindowState.h"

namespace {

MainWindowState g_state;
// One try at the window with these option bits; no message.
bool CreateOnce(uint32_t options, int32_t width, int32_t height);
WindowPauseHook g_pauseHook = nullptr;
WindowDeviceChangeHook g_deviceHook = nullptr;

constexpr uint32_t kAllOptionBits = kWindowOptionFullscreen | kWindowOptionKeepAspect | kWindowOptionShowCursor |
                                    kWindowOptionSizeable | kWindowOptionBorderless;
constexpr int32_t kKeyF4 = 115, kKeyEnter = 13;

// The keys with a left and a right side: the shared code goes with the side's own.
struct SidedKey {
    int32_t shared, left, right;
};
constexpr SidedKey kSidedKeys[] = {{16, 160, 161}, {17, 162, 163}, {18, 164, 165}};

const SidedKey* SidedKeyOf(int32_t key) {
    for (const SidedKey& k : kSidedKeys)
        if (k.shared == key) return &k;
    return nullptr;
}

// Truncates toward zero as a single-precision conversion does.
int32_t Scaled(int32_t value, int32_t numerator, int32_t denominator) {
    return static_cast<int32_t>(static_cast<float>(value) * static_cast<float>(numerator) /
                                static_cast<float>(denominator));
}

// A size change the display follows at its next reset: the flag, the size
// and the countdown; a known size also becomes the display's pending size so
// the reset rebuilds the swap chain at the size the user gave the window.
void NoteSizeChange(int32_t width, int32_t height) {
    g_state.sizeChanged = true;
    g_state.newWidth = width;
    g_state.newHeight = height;
    if (width > 0 && height > 0) Display_SetPendingWindowSize(width, height);
    Display_SetResetCountdown(kWindowResetFrames);
}

void OnSize(const WindowMessage& m) {
    const DisplayDevice& display = Graphics_Display();
    if (g_state.inSizeMove || display.fullscreenWanted || display.resizing) return;
    if (m.sizeKind != WindowSizeKind::kRestored && m.sizeKind != WindowSizeKind::kMaximised) return;
    if (g_state.skipNextSize) {
        g_state.skipNextSize = false;
        return;
    }
    // A report of the window system from before the engine's last size or
    // mode request is not the window's size: the request decides it.
    if (m.beforeRequest) return;
    // The window system reports the engine's own resizes too, and only later:
    // the size the display has, or is counting down to, is no change.
    const bool pending = display.pendingWidth >= 0;
    const int32_t haveWidth = pending ? display.pendingWidth : display.windowWidth;
    const int32_t haveHeight = pending ? display.pendingHeight : display.windowHeight;
    if (m.width == haveWidth && m.height == haveHeight) return;
    if (m.width == 0 || m.height == 0)
        NoteSizeChange(-1, -1);
    else
        NoteSizeChange(m.width, m.height);
}

// The message carries the shared code; the side's own code reaches the key
// arrays only, as a poll of the key state would, so `keyboard_key` and
// `keyboard_lastkey` read 16, 17 or 18.
void OnKeyDown(const WindowMessage& m) {
    Input_OnKeyDown(static_cast<uint32_t>(m.key), m.repeat);
    if (const SidedKey* k = SidedKeyOf(m.key)) Input_OnSideKey(m.right ? k->right : k->left, true);
}

// The shared code goes up only with the last side held, so Shift stays down
// while the other Shift is.
void OnKeyUp(const WindowMessage& m) {
    if (const SidedKey* k = SidedKeyOf(m.key)) {
        const int32_t side = m.right ? k->right : k->left;
        const int32_t other = m.right ? k->left : k->right;
        Input_OnSideKey(side, false);
        if (IO_GetPendingInputState().keyDown[other] == 0) Input_OnKeyUp(static_cast<uint32_t>(k->shared));
        return;
    }
    Input_OnKeyUp(static_cast<uint32_t>(m.key));
}

bool IsButton(int32_t button) { return button >= 1 && button <= kInputMouseButtons; }

void OnButtonDown(const WindowMessage& m) {
    if (!IsButton(m.button)) return;
    if (++g_state.captureCount == 1) RunnerHost_Window().SetMouseCapture(true);
    Input_OnMouseDown(m.button, m.x, m.y);
}

void OnButtonUp(const WindowMessage& m) {
    if (!IsButton(m.button)) return;
    if (--g_state.captureCount <= 0) {
        g_state.captureCount = 0;
        RunnerHost_Window().SetMouseCapture(false);
    }
    Input_OnMouseUp(m.button, m.x, m.y);
}

// Only another application's window taking the activation pauses the game
// and minimises it in fullscreen: one of the game's own forms shows over it.
void OnActivate(const WindowMessage& m) {
    if (!m.active && !m.otherApp) return;
    if (!m.active && g_pauseHook) g_pauseHook();
    if (Graphics_Display().fullscreenWanted) RunnerHost_Window().SetMinimised(!m.active);
}

void OnNonClientActivate(const WindowMessage& m) {
    if (!g_state.focus && m.active) {
        g_state.focus = true;
        RunnerHost_Window().Focus();
    }
    const DisplayDevice& display = Graphics_Display();
    if (display.fullscreenWanted && !display.fullscreenApplied) {
        Console_Debug()->Output("Trying to reset display as we're not in fullscreen\n");
        Display_SetResetCountdown(kWindowResetFrames);
    }
}

}  // namespace

void Window_ClampCreateSize(uint32_t options, int32_t screenWidth, int32_t screenHeight, int32_t captionHeight,
                            int32_t frameHeight, int32_t* width, int32_t* height) {
    const bool keepAspect = (options & kWindowOptionKeepAspect) != 0;
    if (*width > screenWidth) {
        if (keepAspect && *width > 0) *height = Scaled(*height, screenWidth, *width);
        *width = screenWidth;
    }
    const int32_t usable =
        (options & kWindowOptionBorderless) ? screenHeight : screenHeight - captionHeight - 2 * frameHeight;
    if (*height > usable) {
        if (keepAspect && *height > 0) *width = Scaled(*width, usable, *height);
        *height = usable;
    }
}

uint32_t Window_OptionsFromInfoFlags(uint32_t infoFlags) { return infoFlags & kAllOptionBits; }

bool Window_Create(int32_t width, int32_t height) {
    // The DirectInput pads exist before the window; the controllers are
    // opened on it once it exists.
    DInput_CreatePool();
    // A display server that is starting or resetting refuses connections for
    // a moment, so a failed window is tried again after growing waits.
    const uint32_t options = Window_OptionsFromInfoFlags(GameHeader_Get().infoFlags);
    int32_t wait = kWindowCreateFirstWaitMs;
    for (int32_t attempt = 1; !CreateOnce(options, width, height); ++attempt) {
        if (attempt >= kWindowCreateAttempts) {
            Console_Output()->Output("Failed to create mainwindow\n");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        wait *= 2;
    }
    DInput_Init();
    return true;
}

bool Window_CreateWithOptions(uint32_t options, int32_t width, int32_t height) {
    if (CreateOnce(options, width, height)) return true;
    Console_Output()->Output("Failed to create mainwindow\n");
    return false;
}

namespace {

bool CreateOnce(uint32_t options, int32_t width, int32_t height) {
    IRunnerWindow& window = RunnerHost_Window();
    g_state = MainWindowState{};
    g_state.options = options & kAllOptionBits;
    if (g_state.options & kWindowOptionFullscreen) {
        g_state.fullscreenWidth = width;
        g_state.fullscreenHeight = height;
    }

    // Without a display there is no screen to fit: the size stays as asked.
    int32_t screenWidth = 0, screenHeight = 0, caption = 0, frame = 0;
    if (window.ScreenMetrics(&screenWidth, &screenHeight, &caption, &frame) && screenWidth > 0 && screenHeight > 0)
        Window_ClampCreateSize(g_state.options, screenWidth, screenHeight, caption, frame, &width, &height);

    tagIConsole* trace = Console_Trace();
    trace->Output("AdjustWindowRectEx\n");
    window.SetCreateOptions(g_state.options);
    RunnerHost_SetWindowProcedure(Window_Proc);
    trace->Output("RegisterClassEx\n");
    trace->Output("CreateWindowEx\n");
    if (!window.Create(width, height)) {
        g_state.options = 0;
        return false;
    }
    g_state.created = true;
    g_state.clientWidth = width;
    g_state.clientHeight = height;

    const char* name = GameHeader_Get().displayName;
    Window_SetCaption(name ? name : kDefaultDisplayName);

    const bool showCursor = (g_state.options & kWindowOptionShowCursor) && Window_State().cursorVisible == 1;
    g_state.cursor = showCursor ? 0 : -1;
    window.SetCursor(g_state.cursor);
    return true;
}

}  // namespace

void Window_Destroy() {
    IRunnerWindow& window = RunnerHost_Window();
    if (g_state.captureCount > 0) window.SetMouseCapture(false);
    window.Destroy();
    g_state = MainWindowState{};
}

bool Window_HasFocus() { return g_state.focus; }
void Window_BringToFront() { RunnerHost_Window().BringToFront(); }
const MainWindowState& Window_MainState() { return g_state; }
void Window_ResetMainState() { g_state = MainWindowState{}; }

bool Window_Proc(const WindowMessage& m) {
    switch (m.kind) {
        case WindowMessageKind::kKeyDown:
            if (m.system && m.key == kKeyF4) {
                // Alt+F4 closes a normal run; a sub-game with somewhere to
                // return to ends in order instead, and sees the key.
                if (!Runner_Settings().exitTarget) return false;
                Game_EndWithExitCode(0, nullptr);
            }
            // Where Alt+Enter switches the display, its Enter is that and
            // nothing else: a menu's Enter could end a run. Held, it stays
            // the display's, its repeats too once Alt is let go and once the
            // focus has left and come back, until it is let go or pressed
            // anew; its release goes unreported too.
            if (m.system && m.key == kKeyEnter && Option_Get().altEnter) {
                if (IO_GetPendingInputState().keyDown[kKeyEnter] == 0) g_state.enterTaken = true;
                break;
            }
            if (m.key == kKeyEnter && m.repeat && g_state.enterTaken) break;
            if (m.key == kKeyEnter) g_state.enterTaken = false;  // a press of its own, released as such
            OnKeyDown(m);
            break;
        case WindowMessageKind::kKeyUp:
            if (m.key == kKeyEnter && g_state.enterTaken) {
                g_state.enterTaken = false;
                break;
            }
            OnKeyUp(m);
            break;
        case WindowMessageKind::kChar:
            if (m.code == static_cast<uint32_t>(kKeyEnter) && g_state.enterTaken) break;  // the taken Enter's repeat types nothing
            Input_OnChar(m.code);
            break;
        case WindowMessageKind::kMouseMove: Input_OnMouseMove(m.x, m.y); break;
        case WindowMessageKind::kButtonDown: OnButtonDown(m); break;
        case WindowMessageKind::kButtonUp: OnButtonUp(m); break;
        case WindowMessageKind::kTouchDown: Input_OnTouchDown(m.device, m.x, m.y); break;
        case WindowMessageKind::kTouchUp: Input_OnTouchUp(m.device, m.x, m.y); break;
        case WindowMessageKind::kTouchMove: Input_OnTouchMove(m.device, m.x, m.y); break;
        case WindowMessageKind::kWheel:
            if (m.delta > 0) Input_OnWheelUp();
            if (m.delta < 0) Input_OnWheelDown();
            break;
        case WindowMessageKind::kSetFocus: g_state.focus = true; break;
        case WindowMessageKind::kKillFocus: g_state.focus = false; break;
        case WindowMessageKind::kActivateApp:
            // A taken Enter stays taken through a focus change while it is
            // held: its repeats when the focus is back are still the display's.
            IO_ClearKeyboard();
            Mouse_ClearDevice(0);
            g_state.focus = m.active;
            break;
        case WindowMessageKind::kActivate: OnActivate(m); break;
        case WindowMessageKind::kSize: OnSize(m); break;
        case WindowMessageKind::kSizing: g_state.inSizeMove = true; break;
        case WindowMessageKind::kExitSizeMove:
            if (g_state.inSizeMove) {
                g_state.inSizeMove = false;
                NoteSizeChange(m.width < 1 ? 1 : m.width, m.height < 1 ? 1 : m.height);
            }
            break;
        case WindowMessageKind::kNonClientActivate: OnNonClientActivate(m); break;
        case WindowMessageKind::kClose:
        case WindowMessageKind::kDestroy: return false;
        case WindowMessageKind::kAltEnter:
            if (!Option_Get().altEnter) break;
            // Over a form its Enter went to the form: held on once the
            // keyboard is back, it is the display's as it is here.
            if (m.overForm) g_state.enterTaken = true;
            Window_SetFullscreen(!Window_GetFullscreen());
            // No frame comes while a modal form waits: the display changes now,
            // as it does for a mode set by a built-in.
            if (m.frameHeld) RunnerHost_Graphics().DisplayChangeStep();
            break;
        case WindowMessageKind::kDeviceChange:
            if (g_deviceHook) g_deviceHook();
            break;
    }
    return true;
}

WindowPauseHook Window_SetPauseHook(WindowPauseHook hook) {
    return std::exchange(g_pauseHook, hook);
}

WindowDeviceChangeHook Window_SetDeviceChangeHook(WindowDeviceChangeHook hook) {
    return std::exchange(g_deviceHook, hook);
}
