// The main window's messages in the terms the engine's window procedure
// needs, the window option bits of the game's header, and the procedure slot
// between them: the host's window translates its own events into
// WindowMessage and sends each through RunnerHost_SendWindowMessage to the
// procedure the engine's window creation installs (Window_Proc, MainWindow.h),
// so a host window stands on this interface and never on the runner.
#pragma once

#include <cstdint>

// The window option bits of the game's header.
inline constexpr uint32_t kWindowOptionFullscreen = 0x1;
inline constexpr uint32_t kWindowOptionKeepAspect = 0x10;
inline constexpr uint32_t kWindowOptionShowCursor = 0x20;
inline constexpr uint32_t kWindowOptionSizeable = 0x40;
inline constexpr uint32_t kWindowOptionBorderless = 0x4000;

// One platform message, in the terms the window procedure needs. Key codes
// are virtual-key codes; Shift, Control and Alt come as 16, 17 and 18 with
// `right` telling the side.
enum class WindowMessageKind : int32_t {
    kKeyDown,        // key, repeat, system (Alt held), right
    kKeyUp,          // key, system, right
    kChar,           // code: one code point
    kMouseMove,      // x, y: client coordinates
    kButtonDown,     // button 1..3, x, y
    kButtonUp,       // button 1..3, x, y, nonClient
    kWheel,          // delta: above 0 up, below 0 down
    kSetFocus,
    kKillFocus,
    kActivateApp,    // active: the application was activated or deactivated
    kActivate,       // active; false with otherApp: lost to another application's window
    kSize,           // width, height of the client; sizeKind; beforeRequest
    kSizing,         // a size-move began
    kExitSizeMove,   // width, height
    kNonClientActivate,  // active
    kClose,
    kDestroy,
    kAltEnter,       // the system's keyboard-menu command for Alt+Enter; overForm, frameHeld
    kDeviceChange,
    kTouchDown,      // device 1..9, x, y: a touch after the first
    kTouchUp,        // device, x, y
    kTouchMove,      // device, x, y
};

enum class WindowSizeKind : int32_t { kRestored, kMinimised, kMaximised };

struct WindowMessage {
    WindowMessageKind kind = WindowMessageKind::kKeyDown;
    int32_t key = 0;
    bool repeat = false;
    bool system = false;
    bool right = false;
    uint32_t code = 0;
    int32_t x = 0, y = 0;
    int32_t button = 0;
    int32_t device = 0;
    bool nonClient = false;
    int32_t delta = 0;
    bool active = false;
    bool otherApp = false;
    int32_t width = 0, height = 0;
    WindowSizeKind sizeKind = WindowSizeKind::kRestored;
    // A size the window system reports from before the engine's last size
    // or mode request (made before it, or a late answer to an earlier one):
    // it is not the window's size to keep.
    bool beforeRequest = false;
    // Alt+Enter pressed over one of the game's own forms, which took the key:
    // the game heard none of it. frameHeld: a modal form's, whose wait holds
    // the frame (and the display's change with it).
    bool overForm = false;
    bool frameHeld = false;
};

// The procedure the messages go to: false when the message asks the
// application to quit.
using WindowProcedure = bool (*)(const WindowMessage& message);
// Installs the procedure (null: none); returns the previous one.
WindowProcedure RunnerHost_SetWindowProcedure(WindowProcedure procedure);
// Hands one message to the procedure; true (go on) when none is installed.
bool RunnerHost_SendWindowMessage(const WindowMessage& message);
