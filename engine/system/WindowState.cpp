// The window state and its operations over the runner host's window.
#include "engine/system/WindowState.h"

#include <algorithm>

#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/Options.h"
#include "engine/draw/FrameDraw.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/Dialogs.h"

namespace {

// What the game asked for, shared by the functions below. Window_GetWidth and Window_GetX ask the
// host window instead. The caption pointer is owned, so replacing the whole struct must first save
// or free it.
WindowState g_state;

// In frames. Window_SetSize starts the count over with each size it passes on, so a run of
// requests settles before the resize.
constexpr int32_t kSizeCountdown = 10;

// The host takes the four limits in one call, so a setter that changes one has to send the other
// three along unchanged.
void ApplyLimits() {
    RunnerHost_Window().SetSizeLimits(g_state.minWidth, g_state.minHeight, g_state.maxWidth, g_state.maxHeight);
}

// A window the display sizes keeps its top-left corner, but one that would
// then stand partly off its display's usable area (past its panels) is moved
// into it, frame and title bar counted, its size kept, along each side along
// which it fits, so that the player can see all of it. One taller than the
// area has its frame's top edge at the area's top, wherever it was placed,
// so that its title bar can always be taken hold of; one wider than the area
// stays centred as placed. The place the game gave a window at the size the
// game asked for stays as the game put it along the sides it fits.
void KeepOnDisplay(int32_t width, int32_t height) {
    // Both must hold: the game has positioned the window, and this is the size it last asked for.
    // After Window_SetPosition and Window_SetSize(800, 600), a resize to 800x600 counts as placed,
    // but one to 1280x720 does not.
    const bool asPlaced =
        g_state.positionedByGame && width == g_state.requestedWidth && height == g_state.requestedHeight;
    IRunnerWindow& window = RunnerHost_Window();
    int32_t x = 0, y = 0;
    if (!window.ClientPosition(&x, &y)) return;
    int32_t screen[4] = {0, 0, 0, 0};
    if (!window.WorkArea(window.WindowDisplay(), screen)) return;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    window.FrameExtents(&left, &top, &right, &bottom);
    // With a frame of 8 left, right and bottom and 31 on top, an 800x600 client area is 816x639
    // outside.
    const int32_t outerW = width + left + right, outerH = height + top + bottom;
    const bool fitsAcross = outerW <= screen[2] - screen[0], fitsDown = outerH <= screen[3] - screen[1];
    int32_t outerX = x - left, outerY = y - top;
    // std::clamp needs its low bound no higher than its high one, which fitsAcross ensures. In an
    // area from 0 to 1920, an 816 wide window at 1500 moves to 1104.
    if (fitsAcross && !asPlaced) outerX = std::clamp(outerX, screen[0], screen[2] - outerW);
    // Tested before asPlaced, so a window that is too tall goes to the top even where the game
    // placed it.
    if (!fitsDown)
        outerY = screen[1];
    else if (!asPlaced)
        outerY = std::clamp(outerY, screen[1], screen[3] - outerH);
    // Back from outer to client coordinates, as the host positions the client area. A window that
    // did not move gets no call.
    if (outerX != x - left || outerY != y - top) window.SetClientPosition(outerX + left, outerY + top);
}

// Display services over the window.
void SetClientSize(int32_t width, int32_t height, bool centre, bool fullscreen) {
    // Sizing comes first, since KeepOnDisplay reads the position the window has afterwards. Once
    // Window_SetRectangle has placed the window, a request to centre is dropped.
    RunnerHost_Window().SetClientSize(width, height, centre && !g_state.placedByGame, fullscreen);
    if (!fullscreen) KeepOnDisplay(width, height);
}
bool WindowActive() { return RunnerHost_Window().IsActive(); }
bool DesktopMouse(int32_t* x, int32_t* y) { return RunnerHost_Window().DesktopMousePosition(x, y); }
bool WarpDesktopMouse(int32_t x, int32_t y) { return RunnerHost_Window().WarpMouseDesktop(x, y); }
bool SetDesktopMode(int32_t width, int32_t height, int32_t refreshHz, int32_t bits, bool testOnly) {
    return RunnerHost_Window().SetDisplayMode(width, height, refreshHz, bits, testOnly);
}

// Kept outside g_state, so Window_ResetState and Window_FreeState leave an installed source in
// place.
WindowMouseSource g_mouseSource = nullptr;

// Over the window the cursor of the type shows only while the cursor-visible
// state is 1; otherwise no cursor does.
void ShowCursor(int32_t type) { RunnerHost_Window().SetCursor(g_state.cursorVisible == 1 ? type : -1); }

// The installed source is asked first, and the window answers when it declines. If neither knows
// the device, the position is (0, 0).
void MousePosition(int32_t device, int32_t* x, int32_t* y) {
    if (g_mouseSource && g_mouseSource(device, x, y)) return;
    if (!RunnerHost_Window().MousePosition(device, x, y)) *x = *y = 0;
}

}  // namespace

// A reference to the live state, not a snapshot: later changes show through it.
const WindowState& Window_State() { return g_state; }

void Window_SetMouseSource(WindowMouseSource source) { g_mouseSource = source; }

void Window_ResetState() {
    // The assignment below would otherwise lose the only pointer to the caption's memory.
    char* caption = g_state.caption;
    const int32_t cursorVisible = g_state.cursorVisible;
    g_state = WindowState{};
    g_state.caption = caption;
    g_state.cursorVisible = cursorVisible;
    g_state.fullscreen = Graphics_Display().fullscreenWanted;
    g_state.windowColour = Option_Get().ClearColour();
    g_state.cursorType = Option_Get().showCursor ? 0 : -1;
    // Has to follow the restoring of cursorVisible, which ShowCursor reads to choose between the
    // type and no cursor.
    ShowCursor(g_state.cursorType);
    ViewPorts_Reset();
}

void Window_ResetColours() { g_state.windowColour = 0xFF000000u; }

void Window_FreeState() {
    MM_FREE(g_state.caption);
    g_state = WindowState{};
}

// The window's size at this moment. A size given to Window_SetSize does not show here while it is
// still pending.
int32_t Window_GetWidth() {
    int32_t w = 0, h = 0;
    RunnerHost_Window().ClientSize(&w, &h);
    return w;
}

int32_t Window_GetHeight() {
    int32_t w = 0, h = 0;
    RunnerHost_Window().ClientSize(&w, &h);
    return h;
}

int32_t Window_GetX() {
    int32_t x = 0, y = 0;
    RunnerHost_Window().ClientPosition(&x, &y);
    return x;
}

int32_t Window_GetY() {
    int32_t x = 0, y = 0;
    RunnerHost_Window().ClientPosition(&x, &y);
    return y;
}

// Centres within the display's full bounds, not the work area KeepOnDisplay uses, and leaves
// positionedByGame as it was.
void Window_Center() {
    if (g_state.fullscreen) return;
    IRunnerWindow& window = RunnerHost_Window();
    int32_t screen[4] = {0, 0, 0, 0};
    if (!window.DisplayBounds(window.WindowDisplay(), screen)) return;
    int32_t left = 0, top = 0, right = 0, bottom = 0, w = 0, h = 0;
    window.FrameExtents(&left, &top, &right, &bottom);
    window.ClientSize(&w, &h);
    const int32_t outerW = w + left + right, outerH = h + top + bottom;
    // On a display from 1920 to 3840, an 816 wide window gets x = 1920 + (1920 - 816) / 2 = 2472.
    // One wider than the display sticks out equally on both sides.
    const int32_t x = screen[0] + (screen[2] - screen[0] - outerW) / 2;
    const int32_t y = screen[1] + (screen[3] - screen[1] - outerH) / 2;
    window.SetClientPosition(x + left, y + top);
}

void Window_SetPosition(int32_t x, int32_t y) {
    if (g_state.fullscreen) return;
    RunnerHost_Window().SetClientPosition(x, y);
    // Reached only outside fullscreen: a position given during fullscreen is dropped, not kept for
    // later.
    g_state.positionedByGame = true;
}

void Window_SetSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    // Recorded before the early return below, so KeepOnDisplay knows the game's size even when the
    // window already has it or is fullscreen.
    g_state.requestedWidth = width;
    g_state.requestedHeight = height;
    int32_t w = 0, h = 0;
    RunnerHost_Window().ClientSize(&w, &h);
    if ((w == width && h == height) || g_state.fullscreen) return;
    RunnerHost_Window().NoteSizeRequest();
    Display_SetPendingWindowSize(width, height);
    const int32_t countdown = Graphics_Display().resetCountdown;
    // A count of 0 or 4 becomes 10, while 1 and 25 stay. Raising 1 would delay a fullscreen change
    // about to be applied.
    if (countdown != 1 && countdown <= kSizeCountdown) Display_SetResetCountdown(kSizeCountdown);
}

void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
    Window_SetPosition(x, y);
    Window_SetSize(width, height);
    // Window_SetPosition alone does not set this, so after it a resize may still centre the
    // window. After this call SetClientSize no longer does.
    g_state.placedByGame = true;
}

void Window_SetFullscreen(bool on) {
    // Without this, a second call with true would overwrite the saved windowed size with the
    // fullscreen one.
    if (on == g_state.fullscreen) return;
    if (on) {
        int32_t w = 0, h = 0;
        RunnerHost_Window().ClientSize(&w, &h);
        g_state.windowedWidth = w;
        g_state.windowedHeight = h;
    }
    g_state.fullscreen = on;
    RunnerHost_Window().NoteSizeRequest();
    Display_SetFullscreen(on);
    Display_SetResetCountdown(1);
}

bool Window_GetFullscreen() { return g_state.fullscreen; }

void Window_SetCaption(const char* text) {
    // Copied before the old caption is freed, because the text may be the very pointer
    // Window_GetCaption returned.
    char* copy = String_Duplicate(text ? text : "");
    MM_FREE(g_state.caption);
    g_state.caption = copy;
    RunnerHost_Window().SetTitle(Window_GetCaption());
    Dialog_SetCaption(Window_GetCaption());  // the engine's dialogs carry the window's caption
}

// The pointer belongs to the state and is good until the next Window_SetCaption or
// Window_FreeState.
const char* Window_GetCaption() { return g_state.caption ? g_state.caption : ""; }

// The caller's top byte is overridden: 0x000000FF is stored as 0xFF0000FF, and Window_GetColour
// gives back 0x000000FF.
void Window_SetColour(uint32_t colour) { g_state.windowColour = colour | 0xFF000000u; }
uint32_t Window_GetColour() { return g_state.windowColour & 0xFFFFFFu; }
uint32_t Window_GetClearColour() { return g_state.windowColour; }

void Window_SetCursor(int32_t type) {
    // Stored before the checks, so Window_GetCursor returns the type even when it was not shown.
    g_state.cursorType = type;
    if (type > 0 || type < -22) return;
    if (Option_Get().showCursor) ShowCursor(type);
}

int32_t Window_GetCursor() { return g_state.cursorType; }

void Window_SetCursorVisible(bool visible) { g_state.cursorVisible = visible ? 1 : 0; }

void Window_SetMinWidth(int32_t value) {
    g_state.minWidth = value;
    ApplyLimits();
}
void Window_SetMinHeight(int32_t value) {
    g_state.minHeight = value;
    ApplyLimits();
}
void Window_SetMaxWidth(int32_t value) {
    g_state.maxWidth = value;
    ApplyLimits();
}
void Window_SetMaxHeight(int32_t value) {
    g_state.maxHeight = value;
    ApplyLimits();
}

void Window_SetMousePosition(int32_t x, int32_t y) {
    IRunnerWindow& window = RunnerHost_Window();
    // While another window is active the pointer is in use there, so it is left alone.
    if (window.IsActive()) window.WarpMouse(x, y);
}

int32_t Window_GetMouseX() {
    int32_t x = 0, y = 0;
    MousePosition(0, &x, &y);
    return x;
}

int32_t Window_GetMouseY() {
    int32_t x = 0, y = 0;
    MousePosition(0, &x, &y);
    return y;
}

// Before the frame draw has made it, the surface is taken at the window's size.
int32_t AppSurface_GetWidth() {
    const int32_t w = Runner_Common().applicationSurfaceWidth;
    return w > 0 ? w : Graphics_Display().windowWidth;
}

int32_t AppSurface_GetHeight() {
    const int32_t h = Runner_Common().applicationSurfaceHeight;
    return h > 0 ? h : Graphics_Display().windowHeight;
}

ViewSpace Window_ViewSpace() {
    const DisplayDevice& d = Graphics_Display();
    ViewSpace space;
    // Taken from the display device, not from the host window as Window_GetWidth does, so the
    // conversions match the size the display was set up with.
    space.clientWidth = d.windowWidth;
    space.clientHeight = d.windowHeight;
    space.surfaceWidth = AppSurface_GetWidth();
    space.surfaceHeight = AppSurface_GetHeight();
    space.keepAspect = d.keepAspect;
    space.cameras = Version2Mode != 0;
    space.room = CurrentRoom;
    return space;
}

WindowDrawRect Window_GetDrawRect() { return View_DrawRect(Window_ViewSpace()); }

void Window_ViewsMouse(int32_t device, int32_t* x, int32_t* y) {
    *x = *y = 0;
    // The outputs are zeroed above, so a device out of range reads as (0, 0).
    if (device < 0 || device > 9) return;
    int32_t wx = 0, wy = 0;
    MousePosition(device, &wx, &wy);
    const ViewSpace space = Window_ViewSpace();
    if (space.room) {
        View_MouseToRoom(space, wx, wy, x, y);
    } else {
        *x = wx;
        *y = wy;
    }
}

int32_t Window_ViewsMouseGetX() {
    int32_t x = 0, y = 0;
    Window_ViewsMouse(0, &x, &y);
    return x;
}

int32_t Window_ViewsMouseGetY() {
    int32_t x = 0, y = 0;
    Window_ViewsMouse(0, &x, &y);
    return y;
}

int32_t Window_ViewMouseGetX(int32_t view) {
    int32_t x = 0, y = 0;
    MousePosition(0, &x, &y);
    // The window position goes in by value and the result comes back through the same variables.
    // If the view converts nothing, they still hold the window position.
    View_WindowToRoom(Window_ViewSpace(), view, x, y, &x, &y);
    return x;
}

int32_t Window_ViewMouseGetY(int32_t view) {
    int32_t x = 0, y = 0;
    MousePosition(0, &x, &y);
    View_WindowToRoom(Window_ViewSpace(), view, x, y, &x, &y);
    return y;
}

int32_t Display_GetVisibleRects(double x1, double y1, double x2, double y2, double** out) {
    *out = nullptr;
    IRunnerWindow& window = RunnerHost_Window();
    const int32_t count = window.DisplayCount();
    if (count <= 0) return 0;
    // Eight numbers per display, so 128 bytes for two. The loop leaves the first four unwritten
    // where nothing overlaps, so their zeros have to come from this allocation.
    double* values = static_cast<double*>(MM_ALLOC(sizeof(double) * 8 * static_cast<size_t>(count), true));
    for (int32_t i = 0; i < count; ++i) {
        int32_t r[4] = {0, 0, 0, 0};
        window.DisplayBounds(i, r);
        double* v = values + 8 * i;
        // Strict comparisons, so touching edges do not overlap. With displays at 0 to 1920 and
        // 1920 to 3840, a rectangle from 1800 to 2000 gives 1800 to 1920 and 1920 to 2000.
        if (x2 > r[0] && x1 < r[2] && y2 > r[1] && y1 < r[3]) {
            v[0] = std::max(x1, static_cast<double>(r[0]));
            v[1] = std::max(y1, static_cast<double>(r[1]));
            v[2] = std::min(x2, static_cast<double>(r[2]));
            v[3] = std::min(y2, static_cast<double>(r[3]));
        }
        for (int k = 0; k < 4; ++k) v[4 + k] = r[k];
    }
    *out = values;
    // The number of displays, including those the rectangle misses.
    return count;
}

void Window_FillDisplayHost(DisplayHost& host) {
    // Resizes by the display go through the local SetClientSize, which brings in the placement
    // rules of KeepOnDisplay.
    host.setWindowClientSize = SetClientSize;
    host.windowActive = WindowActive;
    host.mousePosition = DesktopMouse;
    host.setMousePosition = WarpDesktopMouse;
    host.setDesktopMode = SetDesktopMode;
}

// Treats the point as (x, y, 0, 1) and does not divide by w. With m[0] = 0.5, m[4] = 0 and m[12] =
// 10, an x of 200 becomes 110.
void GUI_TransformPoint(float x, float y, float* gx, float* gy) {
    const float* m = Frame_State().guiInverse;
    if (m[15] == 0.0f) {
        // The GUI projection was never built: window and GUI coincide.
        *gx = x;
        *gy = y;
        return;
    }
    *gx = x * m[0] + y * m[4] + m[12];
    *gy = x * m[1] + y * m[5] + m[13];
}
