// Fullscreen placed by hand where no window manager places it: the window
// over its display's bounds, told to the X server directly.
#include "host/gl/SDLWindowPlacement.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include "host/gl/SDLWindowServer.h"

// After SDL's headers, which bring Xlib's own.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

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

// A window named by a property may be gone: its errors are not fatal here.
bool g_xFailed = false;
int IgnoreXError(Display*, XErrorEvent*) {
    g_xFailed = true;
    return 0;
}

// The 32-bit values of a window's property of the given type, at most `most`.
int32_t PropertyValues(Display* d, Window w, Atom property, Atom type, unsigned long* values, int32_t most) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    g_xFailed = false;
    XErrorHandler old = XSetErrorHandler(IgnoreXError);
    const int status =
        XGetWindowProperty(d, w, property, 0, 4096, False, type, &actualType, &format, &count, &after, &data);
    XSync(d, False);
    XSetErrorHandler(old);
    int32_t n = 0;
    if (status == Success && !g_xFailed && data && actualType == type && format == 32) {
        const unsigned long* longs = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count && n < most; ++i) values[n++] = longs[i];
    }
    if (data) XFree(data);
    return n;
}

bool ManagerDoesFullscreen(Display* d) {
    const Window root = DefaultRootWindow(d);
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    unsigned long wm = 0, self = 0;
    if (PropertyValues(d, root, check, XA_WINDOW, &wm, 1) != 1) return false;
    // A manager that has quit may leave the root's mark: its own window must carry it too.
    if (PropertyValues(d, static_cast<Window>(wm), check, XA_WINDOW, &self, 1) != 1 || self != wm) return false;
    const Atom fullscreen = XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False);
    static unsigned long supported[1024];
    const int32_t n = PropertyValues(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, supported, 1024);
    for (int32_t i = 0; i < n; ++i)
        if (supported[i] == fullscreen) return true;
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
