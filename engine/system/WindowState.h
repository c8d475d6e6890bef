// The engine's side of the main window: fullscreen, the requested size and
// its countdown, caption, window colour, cursor type and size limits, the
// window and mouse queries the game asks, the views' mouse positions and the
// display outputs a rectangle shows on. The window itself is the runner
// host's (RunnerHost_Window); size and mode changes are applied by the
// display (Display_PendingChangeStep). Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/ViewPorts.h"

struct DisplayHost;

// 1 at process start; cleared by the first reveal; set again by Runner_Shutdown
// so that a restarted runner shows its new window on its first frame.
inline uint8_t g_WindowHidden = 1;

struct WindowState {
    bool fullscreen = false;
    int32_t windowedWidth = 0, windowedHeight = 0;    // client size when fullscreen began
    int32_t requestedWidth = 0, requestedHeight = 0;  // the last Window_SetSize
    char* caption = nullptr;                          // owned UTF-8; null reads as ""
    uint32_t windowColour = 0xFFFFFFFFu;              // alpha always 0xFF
    int32_t cursorType = 0;
    // The window's cursor-visible state: 0 shows no cursor over the window
    // whatever the type. The window's own, so a game restart keeps it.
    int32_t cursorVisible = 1;
    int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;  // 0 or less: none
    bool placedByGame = false;                        // the display keeps the window where it is
    bool positionedByGame = false;                    // a window_set_position has placed the window
};
const WindowState& Window_State();

// Game start: cursor type 0 or -1 by the show-cursor option (and shown so),
// the options' window colour, the display's fullscreen flag, no limits, no
// requested size; the view ports emptied. The caption and the cursor-visible
// state stay.
void Window_ResetState();
// Game end: the window colour opaque black (alpha 255). The next start gives
// it the options' colour again.
void Window_ResetColours();
// Frees the caption; every field back to its default (shut-down, tests).
void Window_FreeState();

int32_t Window_GetWidth();
int32_t Window_GetHeight();
int32_t Window_GetX();
int32_t Window_GetY();
// Outside fullscreen: centres the whole window on its display.
void Window_Center();
// Outside fullscreen: the client area's top-left corner goes to (x, y).
void Window_SetPosition(int32_t x, int32_t y);
// Sizes of 0 or less are ignored. A size other than the client's, outside
// fullscreen, becomes the display's pending size and starts the countdown of
// 10 frames (a pending fullscreen change, 1, or a longer countdown stays).
void Window_SetSize(int32_t width, int32_t height);
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
// Nothing when unchanged; else the display's flag and a countdown of 1.
void Window_SetFullscreen(bool on);
bool Window_GetFullscreen();
// Null becomes "".
void Window_SetCaption(const char* text);
const char* Window_GetCaption();
void Window_SetColour(uint32_t colour);
uint32_t Window_GetColour();        // without the alpha byte
uint32_t Window_GetClearColour();   // with it: what the frame clears the window with
// Types outside -22..0 are only stored; the others are shown at once while
// the show-cursor option is on (as no cursor while the cursor-visible state
// is 0).
void Window_SetCursor(int32_t type);
int32_t Window_GetCursor();
// The cursor-visible state (action_set_cursor's shown flag); it takes effect
// with the next cursor shown.
void Window_SetCursorVisible(bool visible);
void Window_SetMinWidth(int32_t value);
void Window_SetMinHeight(int32_t value);
void Window_SetMaxWidth(int32_t value);
void Window_SetMaxHeight(int32_t value);
// Only while the window is active.
void Window_SetMousePosition(int32_t x, int32_t y);
// Pointer device 0 in client coordinates.
int32_t Window_GetMouseX();
// Where the pointer positions come from instead of the window while an input
// playback runs (the record holds device 0's): true when it answers for the
// device. Null: the window's own, always.
using WindowMouseSource = bool (*)(int32_t device, int32_t* x, int32_t* y);
void Window_SetMouseSource(WindowMouseSource source);
int32_t Window_GetMouseY();
int32_t AppSurface_GetWidth();
int32_t AppSurface_GetHeight();

// The conversions' inputs as they are now: the client size as last set up,
// the application surface's size, keep-aspect, cameras and the current room.
ViewSpace Window_ViewSpace();
WindowDrawRect Window_GetDrawRect();
// Device 0..9's pointer in the room: (0, 0) above 9; through the views while
// there is a room; else the window position.
void Window_ViewsMouse(int32_t device, int32_t* x, int32_t* y);
int32_t Window_ViewsMouseGetX();
int32_t Window_ViewsMouseGetY();
// Device 0's pointer through one view; the window position when that view
// converts nothing (not shown, no port size, no camera).
int32_t Window_ViewMouseGetX(int32_t view);
int32_t Window_ViewMouseGetY(int32_t view);

// The displays a rectangle shows on: per display 8 numbers, the part of the
// rectangle on it (left, top, right, bottom; all 0 when none) and its desktop
// rectangle. Returns the count; *out is a new MM_ALLOC block (MM_FREE it),
// null when the count is 0.
int32_t Display_GetVisibleRects(double x1, double y1, double x2, double y2, double** out);

// The window, mouse and desktop-mode members of the display's services over
// RunnerHost_Window (the device start-up installs them).
void Window_FillDisplayHost(DisplayHost& host);

// The window-to-GUI transform of a window position, unrounded.
void GUI_TransformPoint(float x, float y, float* gx, float* gy);
