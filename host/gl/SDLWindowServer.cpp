// The main window's side at the X server, over SDL's own connection.
#include "host/gl/SDLWindowServer.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>
#include <thread>

// After SDL's headers, which bring Xlib's own.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "engine/runstate/RunnerHost.h"
#include "host/gl/SDLWindowServerX.h"

namespace {

Display* DisplayOf(const SDLServerWindow& w) { return static_cast<Display*>(w.display); }
Window WindowOf(const SDLServerWindow& w) { return static_cast<Window>(w.window); }

// A handler put in over the process's one, passing on to the one it found.
// It stays in the chain, passing errors on, where a handler put in after it
// was still in force when it was let go.
// Put in and let go on the thread SDL's video runs on; the handler it passes
// on to is read on whichever thread met the error.
struct ChainedHandler {
    XErrorHandler self;
    std::atomic<XErrorHandler> before{nullptr};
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
    int PassOn(Display* d, XErrorEvent* e) const {
        const XErrorHandler next = before.load();
        return next ? next(d, e) : 0;
    }
};

// The guards: a window each, its connection and whether it is gone, read by
// the handler on whichever thread met the error. The first is the game's
// window; the others the host's own (its forms and boxes), a slot each
// while it lives.
struct GuardSlot {
    std::atomic<Display*> display{nullptr};
    std::atomic<Window> window{0};
    std::atomic<bool> gone{false};
    bool Holds(const SDLServerWindow& w) const {
        return w.Known() && display.load() == DisplayOf(w) && window.load() == WindowOf(w);
    }
};
constexpr size_t kOwnedSlots = 4;
GuardSlot g_guarded[1 + kOwnedSlots];
GuardSlot& g_game = g_guarded[0];
std::span<GuardSlot> GameSlot() { return std::span(g_guarded).first(1); }
std::span<GuardSlot> OwnedSlots() { return std::span(g_guarded).subspan(1); }
int GuardedError(Display* d, XErrorEvent* e);
ChainedHandler g_guardChain{GuardedError};

// Once a window is gone, SDL's requests about it fail, and some of them go
// on with what a failed one left (a root window never read), so every error
// on its connection from then on is one of those. Only a window or drawable
// that no longer exists says it is gone; another error about a live window
// (a BadMatch, say) is the previous handler's.
int GuardedError(Display* d, XErrorEvent* e) {
    const bool missing = e->error_code == BadWindow || e->error_code == BadDrawable;
    bool gone = false;
    for (GuardSlot& slot : g_guarded) {
        const Window window = slot.window.load();
        if (window == 0 || slot.display.load() != d) continue;
        if (missing && e->resourceid == window) slot.gone = true;
        gone = gone || slot.gone.load();
    }
    return gone ? 0 : g_guardChain.PassOn(d, e);
}

void NoteGoneIn(std::span<GuardSlot> slots, const SDLServerWindow& w) {
    for (GuardSlot& slot : slots)
        if (slot.Holds(w)) slot.gone = true;
}

// The slot is free again once the server has answered what was sent (the
// window's own destruction, say); the handler goes with the last window.
void UnguardIn(std::span<GuardSlot> slots, const SDLServerWindow& w) {
    for (GuardSlot& slot : slots) {
        if (!slot.Holds(w)) continue;
        XSync(DisplayOf(w), False);
        slot.display = nullptr;
        slot.gone = false;
        slot.window = 0;
        if (std::none_of(std::begin(g_guarded), std::end(g_guarded),
                         [](const GuardSlot& held) { return held.window.load() != 0; }))
            g_guardChain.LetGo();
        return;
    }
}

// The request errors of a property read of a window that may be gone stay here.
bool g_readFailed = false;
int NoteReadError(Display*, XErrorEvent*) {
    g_readFailed = true;
    return 0;
}

}  // namespace

Window SDLServer_TopLevel(Display* d, Window w, bool* read) {
    if (read) *read = true;
    Window top = w;
    for (int depth = 0; depth < 64; ++depth) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, top, &root, &parent, &children, &count)) {
            if (read) *read = false;
            return top;
        }
        if (children) XFree(children);
        if (parent == root || parent == 0) return top;
        top = parent;
    }
    return top;
}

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
    bool treeRead = false;
    const Window holder = SDLServer_TopLevel(d, WindowOf(w), &treeRead);
    const bool read = treeRead && XGetWindowAttributes(d, WindowOf(w), &mine) &&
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
        case FocusOut:
            if (x.xfocus.window != WindowOf(w) || x.xfocus.mode == NotifyGrab || x.xfocus.mode == NotifyUngrab ||
                x.xfocus.detail == NotifyInferior || x.xfocus.detail == NotifyPointer)
                break;
            out.kind = SDLServerEvent::Kind::kFocusOut;
            out.serial = x.xfocus.serial;
            out.focusUp = x.xfocus.detail == NotifyAncestor || x.xfocus.detail == NotifyVirtual;
            break;
        case UnmapNotify:
            if (x.xunmap.window != WindowOf(w)) break;
            out.kind = SDLServerEvent::Kind::kUnmapped;
            out.serial = x.xunmap.serial;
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

SDLServerFocusIn SDLServer_FocusInOf(const SDL_Event& event, const SDLServerWindow& w) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11 ||
        !w.Known())
        return SDLServerFocusIn::kNone;
    const XFocusChangeEvent& x = event.syswm.msg->msg.x11.event.xfocus;
    if (x.type != FocusIn || x.mode == NotifyGrab || x.mode == NotifyUngrab) return SDLServerFocusIn::kNone;
    if (x.window == DefaultRootWindow(DisplayOf(w)))
        return x.detail == NotifyPointerRoot || x.detail == NotifyDetailNone ? SDLServerFocusIn::kNoWindow
                                                                             : SDLServerFocusIn::kNone;
    if (x.detail == NotifyInferior) return SDLServerFocusIn::kNone;
    if (x.window != WindowOf(w)) return SDLServerFocusIn::kAnotherOfOurs;
    return x.detail == NotifyPointer ? SDLServerFocusIn::kWindowByPointer : SDLServerFocusIn::kWindow;
}

void SDLServer_FollowRootFocus(const SDLServerWindow& w) {
    if (!w.Known()) return;
    Display* d = DisplayOf(w);
    const Window root = DefaultRootWindow(d);
    XWindowAttributes a;
    if (XGetWindowAttributes(d, root, &a) == 0) return;
    XSelectInput(d, root, a.your_event_mask | FocusChangeMask);
    XFlush(d);
}

bool SDLServer_Keymap(const SDLServerWindow& w, uint8_t keys[32]) {
    if (!w.display) return false;
    char vector[32] = {};
    XQueryKeymap(DisplayOf(w), vector);
    for (int i = 0; i < 32; ++i) keys[i] = static_cast<uint8_t>(vector[i]);
    return true;
}

namespace {

// The connection whose loss is watched, whether the run has begun (from then
// on its loss ends the game in order), whether it was lost, and the
// process's I/O error handler found when it was first watched: each read by
// the handlers on whichever thread met the loss.
std::atomic<Display*> g_watchedDisplay{nullptr};
std::atomic<Window> g_watchedWindow{0};
std::atomic<bool> g_runBegun{false};
std::atomic<bool> g_connectionLost{false};
// The connection whose loss was taken: Xlib reports it again at later
// requests (once the window is gone too), which asks nothing more.
std::atomic<Display*> g_lostDisplay{nullptr};
std::atomic<XIOErrorHandler> g_previousIOHandler{nullptr};
bool g_ioHandlerIn = false;  // the thread SDL's video runs on alone

// Xlib calls this on the thread whose request met the lost connection; for
// the watched one it says what follows and returns, and Xlib then calls the
// exit handler below. Any other connection ends the process as before.
int OnConnectionLost(Display* d) {
    if (d == g_lostDisplay.load()) return 0;
    if (d != g_watchedDisplay.load()) {
        const XIOErrorHandler previous = g_previousIOHandler.load();
        return previous ? previous(d) : 0;
    }
    std::fprintf(stderr, "X connection to %s broken (explicit kill or server shutdown): %s.\n", DisplayString(d),
                 g_runBegun.load() ? "the game ends in order" : "the game stops, its run not yet begun");
    return 0;
}

// Before the run has begun the process ends here, at once (no destructor
// runs on this thread while the others go on): what it printed is kept.
// After, the handler returns, and from then on every request on the
// connection fails. SDL may be inside one of its waits for the server's word
// that the window is mapped or unmapped (as it shows, hides or destroys it),
// which reads nothing more from a lost connection and would go on for ever;
// and what the server sent before its end still waits in Xlib's queue, where
// SDL would answer some of it with requests whose failed replies Xlib then
// reads on (the keyboard's modifier map at a focus's return), which ends the
// process. So the queue is emptied, each event taken with XNextEvent (which
// reads nothing from the connection while events wait), and the words "the
// window is mapped" and "unmapped" are put back in its place, as many as
// the events taken (two at least): Xlib gives the entries it freed out again
// before any other, so every entry taken, the one a wait last looked at
// among them, holds a word of a new serial, and a wait that finds the entry
// it last looked at changed looks again from the queue's head.
// (Xlib lets go of the display's lock before it calls these handlers.) A wait
// these words do not end, one nobody foresaw, ends with the process at the
// quit grace timer, exit code 1, rather than spinning a core; the next pump
// ends the game.
void NoteConnectionLost(Display* d, void*) {
    if (d == g_lostDisplay.load()) return;
    if (!g_runBegun.load() || d != g_watchedDisplay.load()) {
        std::fflush(nullptr);
        _exit(1);
    }
    // Once, however many threads meet the loss at the same moment.
    if (g_lostDisplay.exchange(d) == d) return;
    g_connectionLost = true;
    RunnerHost_StartQuitGrace(1);
    const Window window = g_watchedWindow.load();
    int taken = 0;
    XEvent event;
    while (XEventsQueued(d, QueuedAlready) > 0) {
        XNextEvent(d, &event);
        ++taken;
    }
    if (window == 0) return;
    // Put back last first: the queue then reads mapped, unmapped, mapped, ...
    const int words = std::max(taken, 2) + (std::max(taken, 2) % 2);
    for (int i = words - 1; i >= 0; --i) {
        XEvent word{};
        const bool mapped = i % 2 == 0;
        word.type = mapped ? MapNotify : UnmapNotify;
        // The last request the server answered, so that Xlib's count of the requests stays as it is.
        word.xany.serial = LastKnownRequestProcessed(d);
        word.xany.display = d;
        if (mapped) {
            word.xmap.event = word.xmap.window = window;
        } else {
            word.xunmap.event = word.xunmap.window = window;
        }
        XPutBackEvent(d, &word);
    }
}

std::atomic<SDLServerMomentHook> g_momentHook{nullptr};

}  // namespace

void SDLServer_WatchConnection(const SDLServerWindow& w) {
    if (!w.display) return;
    g_runBegun = false;
    g_connectionLost = false;
    g_lostDisplay = nullptr;
    g_watchedWindow = WindowOf(w);
    g_watchedDisplay = DisplayOf(w);
    if (!g_ioHandlerIn) {
        g_previousIOHandler = XSetIOErrorHandler(OnConnectionLost);
        g_ioHandlerIn = true;
    }
    XSetIOErrorExitHandler(DisplayOf(w), NoteConnectionLost, nullptr);
}

void SDLServer_RunBegins(const SDLServerWindow& w) {
    if (w.display && DisplayOf(w) == g_watchedDisplay.load()) g_runBegun = true;
}

void SDLServer_UnwatchConnection(const SDLServerWindow& w) {
    if (!w.display || DisplayOf(w) != g_watchedDisplay.load()) return;
    // The display stays open for SDL, which closes it when its video ends.
    if (!g_connectionLost) XSetIOErrorExitHandler(DisplayOf(w), nullptr, nullptr);
    g_watchedDisplay = nullptr;
    g_watchedWindow = 0;
    g_runBegun = false;
}

bool SDLServer_ConnectionLost() { return g_connectionLost; }

SDLServerMomentHook SDLServer_SetMomentHook(SDLServerMomentHook hook) { return g_momentHook.exchange(hook); }

void SDLServer_AtMoment(SDLServerMoment moment, const SDLServerWindow& w) {
    if (const SDLServerMomentHook hook = g_momentHook.load()) hook(moment, w);
}

void SDLServer_AtMoment(SDLServerMoment moment, SDL_Window* window) {
    if (const SDLServerMomentHook hook = g_momentHook.load()) hook(moment, SDLServer_Of(window));
}

void SDLServer_Guard(const SDLServerWindow& w) {
    if (!w.Known()) return;
    g_game.display = DisplayOf(w);
    g_game.window = WindowOf(w);
    g_game.gone = false;
    g_guardChain.PutIn();
}

void SDLServer_NoteGone(const SDLServerWindow& w) { NoteGoneIn(GameSlot(), w); }

void SDLServer_Unguard(const SDLServerWindow& w) { UnguardIn(GameSlot(), w); }

void SDLServer_GuardOwned(const SDLServerWindow& w) {
    if (!w.Known()) return;
    for (GuardSlot& slot : OwnedSlots()) {
        Window none = 0;
        if (!slot.window.compare_exchange_strong(none, WindowOf(w))) continue;
        slot.gone = false;
        slot.display = DisplayOf(w);
        g_guardChain.PutIn();
        return;
    }
}

void SDLServer_NoteOwnedGone(const SDLServerWindow& w) { NoteGoneIn(OwnedSlots(), w); }

void SDLServer_UnguardOwned(const SDLServerWindow& w) { UnguardIn(OwnedSlots(), w); }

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

void SDLServer_EndVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return;
    // SDL's video puts back the handler it found when it started, and
    // closes its connection: the guards are in no chain any more, set or
    // not, and a guard still set guards a connection that is gone.
    g_creationChain.Ended();
    g_guardChain.Ended();
    for (GuardSlot& slot : g_guarded) {
        slot.display = nullptr;
        slot.window = 0;
        slot.gone = false;
    }
}
