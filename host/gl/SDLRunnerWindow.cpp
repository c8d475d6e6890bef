#include "host/gl/SDLRunnerWindow.h"

#include <SDL.h>

#include "host/gl/GLGPUDevice.h"

bool SDLDesktop_Mode(int32_t* width, int32_t* height, int32_t* bytesPerPixel, int32_t* refreshHz) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_DisplayMode mode;
    bool ok = SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (ok) {
        if (width) *width = mode.w;
        if (height) *height = mode.h;
        if (bytesPerPixel) *bytesPerPixel = static_cast<int32_t>(SDL_BYTESPERPIXEL(mode.format));
        if (refreshHz) *refreshHz = mode.refresh_rate;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

SDLRunnerWindow::~SDLRunnerWindow() { Destroy(); }

bool SDLRunnerWindow::Create(int32_t width, int32_t height) {
    Destroy();
    if (width <= 0 || height <= 0) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // The pixel format is chosen with the window, so the context's wishes go first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    m_window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!m_window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    GLGPUDevice_SetWindow(m_window);
    return true;
}

void SDLRunnerWindow::Destroy() {
    if (!m_window) return;
    for (SDL_Cursor*& cursor : m_cursors) {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    if (GLGPUDevice_Window() == m_window) GLGPUDevice_SetWindow(nullptr);
    SDL_DestroyWindow(m_window);
    m_window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SDLRunnerWindow::Show() {
    if (m_window) SDL_ShowWindow(m_window);
}

void SDLRunnerWindow::Focus() {
    if (m_window) SDL_RaiseWindow(m_window);
}

void SDLRunnerWindow::PostQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

bool SDLRunnerWindow::PumpMessages() {
    if (!m_window) return true;
    bool running = true;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT) running = false;
    return running;
}

bool SDLRunnerWindow::IsActive() {
    return !m_window || (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) == 0;
}

void SDLRunnerWindow::ClientSize(int32_t* width, int32_t* height) {
    int w = 0, h = 0;
    if (m_window) SDL_GetWindowSize(m_window, &w, &h);
    *width = w;
    *height = h;
}

namespace {

// SDL's shape for each RunnerCursor; it has no up arrow and no help cursor,
// so those show the arrow.
constexpr SDL_SystemCursor kSystemCursors[15] = {
    SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_IBEAM,
    SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZENWSE,  SDL_SYSTEM_CURSOR_SIZEWE,
    SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_WAIT,   SDL_SYSTEM_CURSOR_HAND,      SDL_SYSTEM_CURSOR_NO,
    SDL_SYSTEM_CURSOR_WAITARROW, SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_SIZEALL,
};

static_assert(SDL_NUM_SYSTEM_CURSORS <= 15, "one kept cursor per system cursor");

bool VideoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

void SDLRunnerWindow::SetCursor(int32_t cursor) {
    if (!m_window) return;
    const RunnerCursor shape = RunnerCursor_ForType(cursor);
    if (shape == RunnerCursor::kNone) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    const SDL_SystemCursor system = kSystemCursors[static_cast<int32_t>(shape)];
    SDL_Cursor*& made = m_cursors[system];
    if (!made) made = SDL_CreateSystemCursor(system);
    if (made) SDL_SetCursor(made);
    SDL_ShowCursor(SDL_ENABLE);
}

bool SDLRunnerWindow::ClientPosition(int32_t* x, int32_t* y) {
    int px = 0, py = 0;
    if (m_window) SDL_GetWindowPosition(m_window, &px, &py);
    *x = px;
    *y = py;
    return m_window != nullptr;
}

void SDLRunnerWindow::SetClientPosition(int32_t x, int32_t y) {
    if (m_window) SDL_SetWindowPosition(m_window, x, y);
}

bool SDLRunnerWindow::FrameExtents(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    int t = 0, l = 0, b = 0, r = 0;
    // A window manager that reports no frame leaves the widths at 0.
    if (m_window) SDL_GetWindowBordersSize(m_window, &t, &l, &b, &r);
    *left = l;
    *top = t;
    *right = r;
    *bottom = b;
    return m_window != nullptr;
}

void SDLRunnerWindow::SetClientSize(int32_t width, int32_t height, bool centre, bool fullscreen) {
    if (!m_window || width <= 0 || height <= 0) return;
    if (fullscreen) {
        SDL_SetWindowSize(m_window, width, height);
        SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN);
        return;
    }
    if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(m_window, 0);
    SDL_SetWindowSize(m_window, width, height);
    if (centre) SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void SDLRunnerWindow::SetTitle(const char* utf8) {
    if (m_window) SDL_SetWindowTitle(m_window, utf8 ? utf8 : "");
}

void SDLRunnerWindow::SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) {
    if (!m_window) return;
    // SDL takes no "none": the smallest and a size no display reaches stand for it.
    constexpr int32_t kNoMaximum = 1 << 16;
    SDL_SetWindowMinimumSize(m_window, minWidth > 0 ? minWidth : 1, minHeight > 0 ? minHeight : 1);
    SDL_SetWindowMaximumSize(m_window, maxWidth > 0 ? maxWidth : kNoMaximum, maxHeight > 0 ? maxHeight : kNoMaximum);
}

bool SDLRunnerWindow::MousePosition(int32_t device, int32_t* x, int32_t* y) {
    *x = *y = 0;
    if (!m_window || device != 0) return false;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(m_window, &wx, &wy);
    *x = gx - wx;
    *y = gy - wy;
    return true;
}

void SDLRunnerWindow::WarpMouse(int32_t x, int32_t y) {
    if (m_window) SDL_WarpMouseInWindow(m_window, x, y);
}

bool SDLRunnerWindow::DesktopMousePosition(int32_t* x, int32_t* y) {
    *x = *y = 0;
    if (!VideoUp()) return false;
    int gx = 0, gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    *x = gx;
    *y = gy;
    return true;
}

bool SDLRunnerWindow::WarpMouseDesktop(int32_t x, int32_t y) { return VideoUp() && SDL_WarpMouseGlobal(x, y) == 0; }

int32_t SDLRunnerWindow::DisplayCount() {
    if (!VideoUp()) return 0;
    const int count = SDL_GetNumVideoDisplays();
    return count > 0 ? count : 0;
}

int32_t SDLRunnerWindow::WindowDisplay() {
    const int index = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
    return index > 0 ? index : 0;
}

bool SDLRunnerWindow::DisplayBounds(int32_t display, int32_t rect[4]) {
    SDL_Rect r{};
    if (!VideoUp() || SDL_GetDisplayBounds(display, &r) != 0) return false;
    rect[0] = r.x;
    rect[1] = r.y;
    rect[2] = r.x + r.w;
    rect[3] = r.y + r.h;
    return true;
}

bool SDLRunnerWindow::SetDisplayMode(int32_t width, int32_t height, int32_t refreshHz, int32_t bitsPerPixel,
                                     bool testOnly) {
    if (!m_window) return false;
    const int display = WindowDisplay();
    SDL_DisplayMode current;
    if (SDL_GetCurrentDisplayMode(display, &current) != 0) return false;
    // Fields of 0 or less keep the current mode's; the depth counts bytes
    // per pixel as the desktop-mode query does.
    const int wantW = width > 0 ? width : current.w;
    const int wantH = height > 0 ? height : current.h;
    const int wantHz = refreshHz > 0 ? refreshHz : current.refresh_rate;
    const int wantBits = bitsPerPixel > 0 ? bitsPerPixel : static_cast<int>(SDL_BYTESPERPIXEL(current.format)) * 8;
    const int modes = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < modes; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
        if (mode.w != wantW || mode.h != wantH || mode.refresh_rate != wantHz ||
            static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8 != wantBits)
            continue;
        return testOnly || SDL_SetWindowDisplayMode(m_window, &mode) == 0;
    }
    return false;
}

void SDLRunnerWindow::ShowMessageBox(const char* text) {
    if (m_window && SDL_GetNumVideoDisplays() > 0 &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, SDL_GetWindowTitle(m_window), text ? text : "", m_window) == 0)
        return;
    IRunnerWindow::ShowMessageBox(text);
}
