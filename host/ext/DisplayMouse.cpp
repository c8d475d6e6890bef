// The game's extension library: holds the cursor inside a screen rectangle and
// lets it go.
#include "host/ext/DisplayMouse.h"

#include <SDL.h>

#include <cmath>
#include <mutex>

namespace {

// The confinement in force: the window's id (0: none) and the rectangle in
// its client coordinates. The id, not the window, is kept: the window may be
// gone (or SDL shut down) by the time the confinement is freed.
std::mutex g_mutex;
Uint32 g_windowId = 0;
SDL_Rect g_rect{};

// Caller holds g_mutex. True when a confinement was in force.
bool UnlockLocked() {
    if (g_windowId == 0) return false;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        if (SDL_Window* window = SDL_GetWindowFromID(g_windowId)) SDL_SetWindowMouseRect(window, nullptr);
    }
    g_windowId = 0;
    return true;
}

// A window that loses the focus (or closes) gives the cursor back.
int SDLCALL WatchFocus(void*, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT) return 1;
    const Uint8 what = event->window.event;
    if (what != SDL_WINDOWEVENT_FOCUS_LOST && what != SDL_WINDOWEVENT_CLOSE) return 1;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (event->window.windowID == g_windowId) UnlockLocked();
    return 1;
}

// SDL's watch list is emptied when its event loop stops, so the watch is put
// in again with every new confinement (removed first: never twice). Outside
// g_mutex: SDL calls the watch under its own lock.
void WatchAgain() {
    SDL_DelEventWatch(WatchFocus, nullptr);
    SDL_AddEventWatch(WatchFocus, nullptr);
}

// A screen coordinate as an int, within a range no display reaches.
int Coordinate(double v) {
    constexpr double kLimit = 1 << 30;
    return static_cast<int>(std::floor(std::fmax(-kLimit, std::fmin(kLimit, v))));
}

}  // namespace

double display_mouse_lock(double x, double y, double width, double height) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return 0.0;
    if (width < 1.0 || height < 1.0) return 0.0;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0.0;
    SDL_Window* window = SDL_GetKeyboardFocus();
    if (!window) return 0.0;
    int left = 0, top = 0;
    SDL_GetWindowPosition(window, &left, &top);
    const SDL_Rect rect{Coordinate(x) - left, Coordinate(y) - top, Coordinate(width), Coordinate(height)};
    const Uint32 id = SDL_GetWindowID(window);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_windowId == id && SDL_RectEquals(&rect, &g_rect)) return 1.0;
        if (g_windowId != id) UnlockLocked();
        if (SDL_SetWindowMouseRect(window, &rect) != 0) {
            g_windowId = 0;
            return 0.0;
        }
        g_windowId = id;
        g_rect = rect;
    }
    WatchAgain();
    return 1.0;
}

double display_mouse_unlock() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return UnlockLocked() ? 1.0 : 0.0;
}

double display_mouse_final() {
    SDL_DelEventWatch(WatchFocus, nullptr);
    std::lock_guard<std::mutex> lock(g_mutex);
    UnlockLocked();
    return 0.0;
}

// Unloading the library (or the process ending) must not leave SDL holding a
// watch into unmapped code, nor the cursor confined.
__attribute__((destructor)) static void DisplayMouseUnload() { display_mouse_final(); }
