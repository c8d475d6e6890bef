// The main window's side at the X server, over SDL's own connection.
#include "host/gl/SDLWindowServer.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

// After SDL's headers, which bring Xlib's own.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
// The internal header's own helpers, which would hide the standard library's.
#undef min
#undef max

#include "host/gl/SDLWindowServerX.h"

namespace {

Display* DisplayOf(const SDLServerWindow& w) { return static_cast<Display*>(w.display); }
Window WindowOf(const SDLServerWindow& w) { return static_cast<Window>(w.window); }

// A handler put in over the process's one, passing on to the one it found.
// It stays in the chain, passing errors on, where a handler put in after it
// was still in force when it was let go.
struct ChainedHandler {
    XErrorHandler self;
    XErrorHandler before = nullptr;
    bool inChain = false;
    void PutIn() {
        const XErrorHandler found = XSetErrorHandler(self);
        if (found == self) return;
        if (inChain) {
            // Still in the chain below the handler in force, which passes errors on to it.
            XSetErrorHandler(found);
            return;
        }
        before = found;
        inChain = true;
    }
    // Only where it is still the handler: a later one stays, and whatever it
    // passes on to this one goes on to the one before it.
    void LetGo() {
        const XErrorHandler current = XSetErrorHandler(before);
        if (current != self) {
            XSetErrorHandler(current);
            return;
        }
        Ended();
    }
    void Ended() {
        before = nullptr;
        inChain = false;
    }
    int PassOn(Display* d, XErrorEvent* e) const { return before ? before(d, e) : 0; }
};

// The guard: one window and whether it is gone.
Display* g_guardedDisplay = nullptr;
Window g_guardedWindow = 0;
bool g_guardedGone = false;
int GuardedError(Display* d, XErrorEvent* e);
ChainedHandler g_guardChain{GuardedError};

// Once the window is gone, SDL's requests about it fail, and some of them go
// on with what a failed one left (a root window never read), so every error
// on its connection from then on is one of those. Only a window or drawable
// that no longer exists says it is gone; another error about the live window
// (a BadMatch, say) is the previous handler's.
int GuardedError(Display* d, XErrorEvent* e) {
    const bool gone = (e->error_code == BadWindow || e->error_code == BadDrawable) && e->resourceid == g_guardedWindow;
    if (d == g_guardedDisplay && g_guardedWindow != 0 && (g_guardedGone || gone)) {
        g_guardedGone = true;
        return 0;
    }
    return g_guardChain.PassOn(d, e);
}

// The request errors of a property read of a window that may be gone stay here.
bool g_readFailed = false;
int NoteReadError(Display*, XErrorEvent*) {
    g_readFailed = true;
    return 0;
}

// The top-level window that holds `w` (a manager's frame), `w` itself when
// none does; 0 when the tree cannot be read.
Window TopLevel(Display* d, Window w) {
    Window top = w;
    for (int depth = 0; depth < 64; ++depth) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, top, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == root || parent == 0) return top;
        top = parent;
    }
    return top;
}

}  // namespace

int32_t SDLServer_ReadLongs(Display* d, Window w, const char* name, Atom type, long* values, int32_t most) {
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    g_readFailed = false;
    XSync(d, False);  // what is queued before is not this read's to answer
    const XErrorHandler old = XSetErrorHandler(NoteReadError);
    const int status = XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, most, False, type, &actualType,
                                          &format, &count, &after, &data);
    XSync(d, False);
    XSetErrorHandler(old);
    int32_t n = 0;
    if (status == Success && !g_readFailed && data && actualType == type && format == 32) {
        const long* longs = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count && n < most; ++i) values[n++] = longs[i];
    }
    if (data) XFree(data);
    return n;
}

SDLServerWindow SDLServer_Of(SDL_Window* window) {
    SDLServerWindow out;
    if (!window) return out;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return out;
    out.display = info.info.x11.display;
    out.window = static_cast<uint64_t>(info.info.x11.window);
    return out;
}

bool SDLServer_FrameExtents(const SDLServerWindow& w, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    *left = *top = *right = *bottom = 0;
    if (!w.Known()) return false;
    Display* d = DisplayOf(w);
    long extents[4] = {};
    if (SDLServer_ReadLongs(d, WindowOf(w), "_NET_FRAME_EXTENTS", XA_CARDINAL, extents, 4) == 4) {
        *left = static_cast<int32_t>(extents[0]);
        *right = static_cast<int32_t>(extents[1]);
        *top = static_cast<int32_t>(extents[2]);
        *bottom = static_cast<int32_t>(extents[3]);
        return true;
    }
    // A manager that says nothing of its frame: the frame is the top-level
    // window's outer rectangle (its border counted) round the window's own.
    g_readFailed = false;
    const XErrorHandler old = XSetErrorHandler(NoteReadError);
    XWindowAttributes mine, frame;
    int x = 0, y = 0;
    Window child = 0;
    const Window holder = TopLevel(d, WindowOf(w));
    const bool read = holder != 0 && XGetWindowAttributes(d, WindowOf(w), &mine) &&
                      XTranslateCoordinates(d, WindowOf(w), mine.root, 0, 0, &x, &y, &child) &&
                      XGetWindowAttributes(d, holder, &frame);
    XSync(d, False);
    XSetErrorHandler(old);
    if (!read || g_readFailed) return false;
    if (holder == WindowOf(w)) return true;
    const int32_t outerW = frame.width + 2 * frame.border_width, outerH = frame.height + 2 * frame.border_width;
    *left = std::max(0, x - frame.x);
    *top = std::max(0, y - frame.y);
    *right = std::max(0, frame.x + outerW - (x + mine.width));
    *bottom = std::max(0, frame.y + outerH - (y + mine.height));
    return true;
}

bool SDLServer_WorkArea(const SDLServerWindow& w, const int32_t bounds[4], int32_t area[4]) {
    if (!w.display) return false;
    Display* d = DisplayOf(w);
    const Window root = DefaultRootWindow(d);
    // Four values a desktop: x, y, width, height.
    constexpr int32_t kMostDesktops = 64;
    long values[4 * kMostDesktops] = {};
    const int32_t n = SDLServer_ReadLongs(d, root, "_NET_WORKAREA", XA_CARDINAL, values, 4 * kMostDesktops);
    if (n < 4) return false;
    long desktop = 0;
    if (SDLServer_ReadLongs(d, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL, &desktop, 1) != 1 || desktop < 0 ||
        4 * desktop + 4 > n)
        desktop = 0;
    const long* a = values + 4 * desktop;
    if (a[2] <= 0 || a[3] <= 0) return false;
    // Within the display: a work area spans every display of the screen.
    area[0] = std::max(bounds[0], static_cast<int32_t>(a[0]));
    area[1] = std::max(bounds[1], static_cast<int32_t>(a[1]));
    area[2] = std::min(bounds[2], static_cast<int32_t>(a[0] + a[2]));
    area[3] = std::min(bounds[3], static_cast<int32_t>(a[1] + a[3]));
    return area[2] > area[0] && area[3] > area[1];
}

uint64_t SDLServer_Mark(const SDLServerWindow& w) {
    if (!w.display) return 0;
    Display* d = DisplayOf(w);
    const uint64_t serial = NextRequest(d);
    XNoOp(d);
    XFlush(d);
    return serial;
}

SDLServerEvent SDLServer_EventOf(const SDL_Event& event, const SDLServerWindow& w) {
    SDLServerEvent out;
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11 ||
        !w.Known())
        return out;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    switch (x.type) {
        case ConfigureNotify:
            if (x.xconfigure.window != WindowOf(w)) break;
            out.kind = SDLServerEvent::Kind::kConfigure;
            out.width = x.xconfigure.width;
            out.height = x.xconfigure.height;
            out.serial = x.xconfigure.serial;
            break;
        case DestroyNotify:
            if (x.xdestroywindow.window != WindowOf(w)) break;
            out.kind = SDLServerEvent::Kind::kDestroyed;
            out.serial = x.xdestroywindow.serial;
            break;
        case KeyPress:
        case KeyRelease:
            if (x.xkey.window != WindowOf(w)) break;
            out.kind = x.type == KeyPress ? SDLServerEvent::Kind::kKeyPress : SDLServerEvent::Kind::kKeyRelease;
            out.keycode = x.xkey.keycode;
            out.time = x.xkey.time;
            break;
        case FocusIn:
            if (x.xfocus.window == WindowOf(w)) out.kind = SDLServerEvent::Kind::kFocusIn;
            break;
        case KeymapNotify:
            // It names no window: it follows a focus-in or an entry on this
            // connection, and the keyboard is the same for every window.
            // Keycodes 0 to 7 do not exist; Xlib leaves their byte unset.
            out.kind = SDLServerEvent::Kind::kKeymap;
            for (int i = 1; i < 32; ++i) out.keys[i] = static_cast<uint8_t>(x.xkeymap.key_vector[i]);
            break;
        default: break;
    }
    return out;
}

bool SDLServer_Keymap(const SDLServerWindow& w, uint8_t keys[32]) {
    if (!w.display) return false;
    char vector[32] = {};
    XQueryKeymap(DisplayOf(w), vector);
    for (int i = 0; i < 32; ++i) keys[i] = static_cast<uint8_t>(vector[i]);
    return true;
}

namespace {

// The connection whose loss ends the game in order, whether it was lost, and
// the process's I/O error handler found when it was first watched.
Display* g_watchedDisplay = nullptr;
Window g_watchedWindow = 0;
std::atomic<bool> g_connectionLost{false};  // set on whichever thread met the loss
XIOErrorHandler g_previousIOHandler = nullptr;
bool g_ioHandlerIn = false;

// Xlib calls this on the thread whose request met the lost connection; for
// the watched one it only says so and returns, and Xlib then calls the exit
// handler below, which returns too: from then on every request on that
// connection fails at once. Any other connection ends the process as before.
int OnConnectionLost(Display* d) {
    if (d != g_watchedDisplay) return g_previousIOHandler ? g_previousIOHandler(d) : 0;
    std::fprintf(stderr, "X connection to %s broken (explicit kill or server shutdown): the game ends in order.\n",
                 DisplayString(d));
    return 0;
}
// What happens on the thread that met the loss once Xlib's report returns.
// SDL may be inside one of its waits for the server's word that the window
// is mapped or unmapped (as it shows, hides or destroys it): Xlib's wait reads
// nothing more from a lost connection and would go on for ever. And what the
// server sent before its end still waits in Xlib's queue, where SDL would
// answer some of it with requests whose failed replies Xlib then reads on
// (the keyboard's modifier map at a focus's return), which ends the process.
// So the queue is emptied and those two words are put in it, which ends any
// such wait; the next pump ends the game. (Xlib's own queue entries for
// extensions, which take no lock: the thread may hold the display's.)
void NoteConnectionLost(Display* d, void*) {
    g_connectionLost = true;
    if (d != g_watchedDisplay || g_watchedWindow == 0) return;
    while (d->head) _XDeq(d, nullptr, d->head);
    const auto window = static_cast<CARD32>(g_watchedWindow);
    // The words carry the last request the server answered, so that Xlib's
    // count of the requests stays as it is.
    const auto answered = static_cast<CARD16>(LastKnownRequestProcessed(d));
    xEvent word{};
    word.u.u.type = MapNotify;
    word.u.u.sequenceNumber = answered;
    word.u.mapNotify.event = word.u.mapNotify.window = window;
    _XEnq(d, &word);
    word = xEvent{};
    word.u.u.type = UnmapNotify;
    word.u.u.sequenceNumber = answered;
    word.u.unmapNotify.event = word.u.unmapNotify.window = window;
    _XEnq(d, &word);
}

// A write to the connection's socket after the server's end would raise
// SIGPIPE, whose default ends the process before Xlib hears of the loss; a
// handler that does nothing turns it into the write's error (and, unlike an
// ignored signal, is not handed on to programs the game starts).
void IgnoreBrokenPipe(int) {}

}  // namespace

void SDLServer_WatchConnection(const SDLServerWindow& w) {
    if (!w.display) return;
    struct sigaction found {};
    if (sigaction(SIGPIPE, nullptr, &found) == 0 && found.sa_handler == SIG_DFL && !(found.sa_flags & SA_SIGINFO)) {
        struct sigaction quiet {};
        quiet.sa_handler = IgnoreBrokenPipe;
        quiet.sa_flags = SA_RESTART;
        sigemptyset(&quiet.sa_mask);
        sigaction(SIGPIPE, &quiet, nullptr);
    }
    g_watchedDisplay = DisplayOf(w);
    g_watchedWindow = WindowOf(w);
    g_connectionLost = false;
    if (!g_ioHandlerIn) {
        g_previousIOHandler = XSetIOErrorHandler(OnConnectionLost);
        g_ioHandlerIn = true;
    }
    XSetIOErrorExitHandler(g_watchedDisplay, NoteConnectionLost, nullptr);
}

void SDLServer_UnwatchConnection(const SDLServerWindow& w) {
    if (!w.display || DisplayOf(w) != g_watchedDisplay) return;
    // The display stays open for SDL, which closes it when its video ends.
    if (!g_connectionLost) XSetIOErrorExitHandler(g_watchedDisplay, nullptr, nullptr);
    g_watchedDisplay = nullptr;
    g_watchedWindow = 0;
}

bool SDLServer_ConnectionLost() { return g_connectionLost; }

void SDLServer_Guard(const SDLServerWindow& w) {
    if (!w.Known()) return;
    g_guardedDisplay = DisplayOf(w);
    g_guardedWindow = WindowOf(w);
    g_guardedGone = false;
    g_guardChain.PutIn();
}

void SDLServer_Unguard(const SDLServerWindow& w) {
    if (!w.Known() || DisplayOf(w) != g_guardedDisplay || WindowOf(w) != g_guardedWindow) return;
    XSync(DisplayOf(w), False);
    g_guardedDisplay = nullptr;
    g_guardedWindow = 0;
    g_guardedGone = false;
    g_guardChain.LetGo();
}

namespace {

// The creation's guard: the thread making the window and the first error
// raised on it meanwhile.
std::atomic<bool> g_creating{false};
std::thread::id g_creatingThread;
Display* g_refusedDisplay = nullptr;
XErrorEvent g_refused{};
int CreationError(Display* d, XErrorEvent* e);
ChainedHandler g_creationChain{CreationError};

int CreationError(Display* d, XErrorEvent* e) {
    if (!g_creating.load(std::memory_order_acquire) || std::this_thread::get_id() != g_creatingThread)
        return g_creationChain.PassOn(d, e);
    if (!g_refusedDisplay) {
        g_refusedDisplay = d;
        g_refused = *e;
    }
    return 0;
}

// The refused request's name as Xlib's own report gives it ("X_GLXCreateContext
// (GLX)"), its numbers where the server names no such extension.
void RequestName(Display* d, const XErrorEvent& e, char* out, size_t size) {
    char number[32];
    std::snprintf(number, sizeof number, "%u", unsigned(e.request_code));
    char extension[64] = "";
    if (e.request_code >= 128) {
        int count = 0;
        char** names = XListExtensions(d, &count);
        for (int i = 0; i < count && !*extension; ++i) {
            int major = 0, event = 0, error = 0;
            if (XQueryExtension(d, names[i], &major, &event, &error) && major == e.request_code)
                std::snprintf(extension, sizeof extension, "%s", names[i]);
        }
        if (names) XFreeExtensionList(names);
        if (*extension) std::snprintf(number, sizeof number, "%s.%u", extension, unsigned(e.minor_code));
    }
    char name[128] = "";
    XGetErrorDatabaseText(d, "XRequest", number, "", name, sizeof name);
    if (*name && *extension)
        std::snprintf(out, size, "%s (%s)", name, extension);
    else if (*name)
        std::snprintf(out, size, "%s", name);
    else
        std::snprintf(out, size, "request %u.%u", unsigned(e.request_code), unsigned(e.minor_code));
}

}  // namespace

void SDLServer_GuardCreation() {
    g_refusedDisplay = nullptr;
    g_creatingThread = std::this_thread::get_id();
    g_creating.store(true, std::memory_order_release);
    g_creationChain.PutIn();
}

bool SDLServer_EndCreation(SDL_Window* made, char* cause, size_t size) {
    // What the creation sent is answered while its errors are still its own.
    const SDLServerWindow w = SDLServer_Of(made);
    Display* d = w.display ? DisplayOf(w) : g_refusedDisplay;
    if (d) XSync(d, False);
    const bool refused = g_refusedDisplay != nullptr;
    if (cause && size) *cause = '\0';
    if (refused && cause && size) {
        char error[160] = "", request[192] = "";
        XGetErrorText(g_refusedDisplay, g_refused.error_code, error, sizeof error);
        RequestName(g_refusedDisplay, g_refused, request, sizeof request);
        std::snprintf(cause, size, "the X server refused %s: %s", request, error);
    }
    g_refusedDisplay = nullptr;
    g_creating.store(false, std::memory_order_release);
    g_creationChain.LetGo();
    return !refused;
}

void SDLServer_VideoEnded() {
    // SDL's video puts back the handler it found when it started: the guards
    // are in no chain any more.
    if (!g_creating) g_creationChain.Ended();
    if (!g_guardedDisplay) g_guardChain.Ended();
}

void SDLServer_NoteGone(const SDLServerWindow& w) {
    if (w.Known() && DisplayOf(w) == g_guardedDisplay && WindowOf(w) == g_guardedWindow) g_guardedGone = true;
}
