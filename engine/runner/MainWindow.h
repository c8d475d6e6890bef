// The engine's side of the main window: its creation (size clamped to the
// screen, style from the game's option bits), the window procedure that turns
// the platform's messages into input, focus, size and activation handling,
// and the focus query. The host's window (RunnerHost_Window) translates its
// own events into WindowMessage (WindowMessage.h) and sends each to the
// procedure installed there, Window_Proc from the first creation on, so
// everything here runs the same under any back-end and in tests. Main thread only.
#pragma once

#include <cstdint>

#include "engine/runstate/WindowMessage.h"

// Frames between a size change and the display reset it schedules.
inline constexpr int32_t kWindowResetFrames = 10;

// Clamps a requested client size to a screen of sw x sh: wider than the
// screen takes the screen's width, taller than the usable height (the screen
// less the caption and two sizing frames, unless borderless) takes that;
// each keeps the aspect ratio only with kWindowOptionKeepAspect.
void Window_ClampCreateSize(uint32_t options, int32_t screenWidth, int32_t screenHeight, int32_t captionHeight,
                            int32_t frameHeight, int32_t* width, int32_t* height);

// The game header's window option bits (fullscreen, keep aspect, show
// cursor, sizeable, borderless) of its info flags.
uint32_t Window_OptionsFromInfoFlags(uint32_t infoFlags);

// Window_Create: the main window at the game's size, clamped to the screen,
// styled by the option bits, titled with the game's display name, with the
// cursor shown or hidden as the options say. A window that cannot be made is
// tried kWindowCreateAttempts times in all, the waits between the tries
// doubling from kWindowCreateFirstWaitMs. When every try fails "Failed to
// create mainwindow\n" goes to the normal console and there is no window (false).
bool Window_Create(int32_t width, int32_t height);
inline constexpr int32_t kWindowCreateAttempts = 5;
inline constexpr int32_t kWindowCreateFirstWaitMs = 50;
// One try with the option bits given rather than read from the header.
bool Window_CreateWithOptions(uint32_t options, int32_t width, int32_t height);
void Window_Destroy();
// The window has the keyboard focus (window_has_focus).
bool Window_HasFocus();
void Window_BringToFront();

// What the window procedure keeps.
struct MainWindowState {
    bool created = false;
    uint32_t options = 0;                      // kWindowOption* bits the window was made with
    int32_t clientWidth = 0, clientHeight = 0;  // as created (clamped to the screen)
    int32_t fullscreenWidth = 0, fullscreenHeight = 0;  // the game's size, with the fullscreen bit
    int32_t cursor = 0;                        // 0 the arrow shown at creation, -1 hidden
    bool focus = false;
    bool inSizeMove = false;
    bool skipNextSize = true;
    bool sizeChanged = false;
    int32_t newWidth = -1, newHeight = -1;
    int32_t captureCount = 0;
    bool enterTaken = false;  // Enter went down as Alt+Enter switching the display: its release is that too
};
const MainWindowState& Window_MainState();
// Back to the state before creation (shut-down, tests).
void Window_ResetMainState();

// Handles one message; every creation of the window installs it as the
// window procedure. False when the message asks the application to quit
// (close, destroy, Alt+F4 without an exit target): the pump reports quit.
// Shift, Control and Alt go to the input state as their shared code and then
// their side's code (160..165); on release the shared code goes up only when
// the other side is not held. Alt+F4 with an exit target ends the game in
// order and is reported as a key. Where the game's option lets Alt+Enter
// switch the display, Enter held with Alt (and its release) is not reported:
// the command alone acts. A size message (the first one after creation and
// one from before the engine's last size request excepted) and the end of a
// size-move make the new client size the display's pending size and restart
// the display-reset countdown.
bool Window_Proc(const WindowMessage& message);

// Hooks of subsystems built elsewhere; null (the default) does nothing.
// Losing the activation to another application's window.
using WindowPauseHook = void (*)();
WindowPauseHook Window_SetPauseHook(WindowPauseHook hook);  // returns the old one
// Input devices were added or removed (the gamepads recheck their slots).
using WindowDeviceChangeHook = void (*)();
WindowDeviceChangeHook Window_SetDeviceChangeHook(WindowDeviceChangeHook hook);
