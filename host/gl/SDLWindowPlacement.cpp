// Fullscreen placed by hand where no window manager places it: the window
// over its display's bounds, told to the X server directly.
#include "host/gl/SDLWindowPlacement.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "host/gl/SDLWindowServer.h"

// After SDL's headers, which bring Xlib's own.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "host/gl/SDLWindowServerX.h"

namespace {

struct XWindowRef {
    Display* display = nullptr;
    Window window = 0;
};

bool XOf(SDL_Window* window, XWindowRef* out) {
    const SDLServerWindow w = SDLServer_Of(window);
    out->display = static_cast<Display*>(w.display);
    out->window = static_cast<Window>(w.window);
    return w.Known();
}

bool ManagerDoesFullscreen(Display* d) {
    const Window root = DefaultRootWindow(d);
    const char* const check = "_NET_SUPPORTING_WM_CHECK";
    long wm = 0, self = 0;
    if (SDLServer_ReadLongs(d, root, check, XA_WINDOW, &wm, 1) != 1) return false;
    // A manager that has quit may leave the root's mark: its own window must carry it too.
    if (SDLServer_ReadLongs(d, static_cast<Window>(wm), check, XA_WINDOW, &self, 1) != 1 || self != wm) return false;
    const Atom fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    static long supported[1024];
    const int32_t n = SDLServer_ReadLongs(d, root, "_NET_SUPPORTED", XA_ATOM, supported, 1024);
    for (int32_t i = 0; i < n; ++i)
        if (static_cast<Atom>(supported[i]) == fullscreen) return true;
    return false;
}

// The window's rectangle as the server has it, not as SDL last heard of it.
bool ServerRect(const XWindowRef& x, int32_t rect[4]) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x.display, x.window, &attributes)) return false;
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(x.display, x.window, attributes.root, 0, 0, &rootX, &rootY, &child);
    rect[0] = rootX;
    rect[1] = rootY;
    rect[2] = attributes.width;
    rect[3] = attributes.height;
    return true;
}

// Where the window stood before it was placed over its display, and the size
// hints it had then, for its way back.
struct Placed {
    SDL_Window* window = nullptr;
    int32_t rect[4] = {};
    XSizeHints hints{};
    bool hadHints = false;
};
Placed g_placed;

void Cover(SDL_Window* window, const XWindowRef& x) {
    const int index = SDL_GetWindowDisplayIndex(window);
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(index > 0 ? index : 0, &bounds) != 0) return;
    int32_t rect[4];
    if (!ServerRect(x, rect)) return;
    if (rect[0] == bounds.x && rect[1] == bounds.y && rect[2] == bounds.w && rect[3] == bounds.h) return;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    long supplied = 0;
    const bool had = XGetWMNormalHints(x.display, x.window, hints, &supplied) != 0;
    if (g_placed.window != window) {
        g_placed.window = window;
        for (int i = 0; i < 4; ++i) g_placed.rect[i] = rect[i];
        g_placed.hints = *hints;
        g_placed.hadHints = had;
    }
    if (!had) hints->flags = 0;
    // A fixed-size window's limits would keep a manager from growing it; the
    // static gravity puts the window itself, not a frame around it, at the corner.
    hints->flags &= ~(PMinSize | PMaxSize | PResizeInc | PAspect);
    hints->flags |= USPosition | USSize | PWinGravity;
    hints->x = bounds.x;
    hints->y = bounds.y;
    hints->width = bounds.w;
    hints->height = bounds.h;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(x.display, x.window, hints);
    XFree(hints);
    XMoveResizeWindow(x.display, x.window, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                      static_cast<unsigned>(bounds.h));
    XRaiseWindow(x.display, x.window);
    XFlush(x.display);
}

// Back to the place and hints of before; SDL is told the size and place, so
// what it reports is the window's again.
void Uncover(SDL_Window* window, const XWindowRef& x) {
    if (g_placed.hadHints)
        XSetWMNormalHints(x.display, x.window, &g_placed.hints);
    else
        XDeleteProperty(x.display, x.window, XA_WM_NORMAL_HINTS);
    const Placed placed = g_placed;
    g_placed = Placed{};
    SDL_SetWindowSize(window, placed.rect[2], placed.rect[3]);
    SDL_SetWindowPosition(window, placed.rect[0], placed.rect[1]);
    XFlush(x.display);
}

}  // namespace

bool SDLWindow_SetFullscreen(SDL_Window* window, uint32_t sdlFlags) {
    if (!window) return false;
    const bool wasPlaced = g_placed.window == window;
    if (SDL_SetWindowFullscreen(window, sdlFlags) != 0) return false;
    XWindowRef x;
    if (!XOf(window, &x)) return true;
    if (sdlFlags != 0)
        SDLWindow_CoverIfFullscreen(window);
    else if (wasPlaced)
        Uncover(window, x);
    return true;
}

void SDLWindow_CoverIfFullscreen(SDL_Window* window) {
    if (!window || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0) return;
    XWindowRef x;
    if (!XOf(window, &x) || ManagerDoesFullscreen(x.display)) return;
    Cover(window, x);
}

void SDLWindow_Forget(SDL_Window* window) {
    if (g_placed.window == window) g_placed = Placed{};
}
