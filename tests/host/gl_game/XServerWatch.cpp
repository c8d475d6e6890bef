// The X server's own view of a window for the tests, over Xlib, the closing
// of a box the way a manager's close button does it, and the private servers
// the runs with and without a window manager use.
#include "tests/host/gl_game/XServerWatch.h"

#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

// After SDL's headers, which bring Xlib's own.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace xwatch {

namespace {

// The version has to be stamped in before the query, since SDL reads it to know which layout of
// the struct the caller was built with. The X11 fields of `info` may be read only after a true
// answer; a null window or another video driver gives false.
bool X11Of(SDL_Window* window, SDL_SysWMinfo* info) {
    SDL_VERSION(&info->version);
    return window && SDL_GetWindowWMInfo(window, info) == SDL_TRUE && info->subsystem == SDL_SYSWM_X11;
}

// The 8-bit value of a pixel under a colour mask.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
    // Without this the loop below would never find a set bit and never end.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    // The mask's highest value once shifted down, which stretches a field of any width to 0..255.
    // A five-bit mask 0xF800 gives shift 11 and top 31, so a field of 16 becomes 16 * 255 / 31 =
    // 131; for an eight-bit mask top is 255 and the value stays as it is.
    const unsigned long top = mask >> shift;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / top);
}

}  // namespace

uint64_t WindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    return X11Of(window, &info) ? static_cast<uint64_t>(info.info.x11.window) : 0;
}

void SyncWith(SDL_Window* window) {
    SDL_SysWMinfo info;
    // False leaves the events that arrive in the queue, where SDL still finds them.
    if (X11Of(window, &info)) XSync(info.info.x11.display, False);
}

Watch::~Watch() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

bool Watch::Start() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    display_ = d;
    // On the root this mask reports the creation, sizing and mapping of its direct children,
    // whichever client made them. The sync after it puts the selection in force before the caller
    // goes on to make a window, so its CreateNotify is not missed.
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    return true;
}

void Watch::Poll(uint64_t window) {
    Display* d = static_cast<Display*>(display_);
    if (!d) return;
    // The first id given sticks, and later calls with another one change nothing. Events read
    // while it is still 0 match no window and are dropped, so the first Poll after the window's
    // creation has to name it.
    if (window != 0 && window_ == 0) window_ = window;
    if (window_ != 0 && !selected_) {
        // Its own changes reach this connection also once a manager has
        // taken it into a frame of its own.
        XSelectInput(d, static_cast<Window>(window_), StructureNotifyMask);
        selected_ = true;
    }
    // The round trip brings in whatever the server has sent up to now, so the loop below can empty
    // the queue without blocking.
    XSync(d, False);
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        Size size;
        switch (e.type) {
            case CreateNotify:
                // Inside the switch, `continue` goes on to the next event of the while loop and
                // passes over the recording of a size below; `break` leads to it.
                if (e.xcreatewindow.window != window_) continue;
                size = {e.xcreatewindow.width, e.xcreatewindow.height};
                break;
            case ConfigureNotify:
                if (e.xconfigure.window != window_) continue;
                size = {e.xconfigure.width, e.xconfigure.height};
                break;
            case MapNotify:
                // A later map, after the window was hidden for a while, does not count. The size
                // at the map is the last one reported before it, since MapNotify carries none; it
                // stays 0 x 0 if none was reported.
                if (e.xmap.window != window_ || mapped) continue;
                mapped = true;
                atFirstMap = last_;
                continue;
            default: continue;
        }
        last_ = size;
        if (mapped) continue;
        // The window's changes can come twice, once through the root's selection and once through
        // its own, so a size equal to the one before is left out. 800x600, 800x600, 1024x768 gives
        // two entries; going back to 800x600 after that adds a third.
        if (sizesBeforeMap.empty() || sizesBeforeMap.back().width != size.width ||
            sizesBeforeMap.back().height != size.height)
            sizesBeforeMap.push_back(size);
    }
}

namespace {

// A window's rectangle on the root (x, y, width, height) and its attributes,
// over a connection of the caller's.
bool RectOnRoot(Display* d, uint64_t window, int32_t rect[4], XWindowAttributes* a) {
    // `rect` is written only once the attributes are in hand, so a failed call leaves the caller's
    // values alone.
    if (XGetWindowAttributes(d, static_cast<Window>(window), a) == 0) return false;
    int x = 0, y = 0;
    Window child = 0;
    // The attributes give x and y relative to the parent, which is a manager's frame once there is
    // one. Translating the window's own (0, 0) gives its place on the root instead: at (2, 22) in
    // a borderless frame at (100, 50), it comes out as (102, 72).
    XTranslateCoordinates(d, static_cast<Window>(window), a->root, 0, 0, &x, &y, &child);
    rect[0] = x;
    rect[1] = y;
    rect[2] = a->width;
    rect[3] = a->height;
    return true;
}

}  // namespace

bool ServerRect(uint64_t window, int32_t rect[4], bool* viewable) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XWindowAttributes a;
    const bool ok = RectOnRoot(d, window, rect, &a);
    // Viewable asks that the window and all its ancestors are mapped, so a mapped window in a
    // hidden frame gives false. `viewable` is left unwritten when the window could not be read.
    if (ok) *viewable = a.map_state == IsViewable;
    XCloseDisplay(d);
    return ok;
}

namespace {

// The root window's pixels in a rectangle, over a connection of the caller's.
bool GrabRoot(Display* d, int32_t x, int32_t y, int32_t w, int32_t h, std::vector<uint8_t>* rgb) {
    // An image taken of the root includes the windows that show in the rectangle, so it holds what
    // a person would see there, anything lying over the watched window too. The rectangle has to
    // lie wholly on the screen, or the server refuses the request.
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    if (image) {
        // Rows run from the top without padding, three bytes a pixel. In a rectangle 10 wide,
        // pixel (2, 1) starts at byte (1 * 10 + 2) * 3 = 36. The factors are widened to size_t
        // before they are multiplied, so a large rectangle does not overflow an int32_t.
        rgb->assign(size_t(w) * size_t(h) * 3, 0);
        for (int32_t j = 0; j < h; ++j) {
            for (int32_t i = 0; i < w; ++i) {
                const unsigned long p = XGetPixel(image, i, j);
                uint8_t* out = rgb->data() + (size_t(j) * size_t(w) + size_t(i)) * 3;
                out[0] = Channel(p, image->red_mask);
                out[1] = Channel(p, image->green_mask);
                out[2] = Channel(p, image->blue_mask);
            }
        }
        // Frees the pixels along with the struct; the return below then looks only at the
        // pointer's value.
        XDestroyImage(image);
    }
    return image != nullptr;
}

}  // namespace

bool GrabScreen(int32_t x, int32_t y, int32_t w, int32_t h, std::vector<uint8_t>* rgb) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const bool ok = GrabRoot(d, x, y, w, h, rgb);
    XCloseDisplay(d);
    return ok;
}

bool ResizeWindow(uint64_t window, int32_t width, int32_t height) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XResizeWindow(d, static_cast<Window>(window), static_cast<unsigned>(width), static_cast<unsigned>(height));
    // Closing comes after the round trip, so the request has gone through the server by the time
    // this returns. The result tells that a connection was opened, not which size the window ended
    // with.
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}

namespace {

// Looks at every event queued on the connection, taking none.
struct ConfigureLook {
    Window window;
    bool found;
};
// Xlib calls this for the queued events one after another with the display locked, so it must make
// no Xlib call of its own. What it learns goes out through `arg`.
Bool NoteConfigure(Display*, XEvent* e, XPointer arg) {
    ConfigureLook* look = reinterpret_cast<ConfigureLook*>(arg);
    if (e->type == ConfigureNotify && e->xconfigure.window == look->window) look->found = true;
    // False means "not this one": the event stays in the queue for SDL and the search goes on to
    // the next.
    return False;
}

}  // namespace

bool NoConfigurePending(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!X11Of(window, &info)) return false;
    Display* d = info.info.x11.display;
    // Events caused by requests made earlier on this connection are in Xlib's queue after this, so
    // the look below does not run ahead of them.
    XSync(d, False);
    ConfigureLook look{info.info.x11.window, false};
    XEvent unused;
    XCheckIfEvent(d, &unused, NoteConfigure, reinterpret_cast<XPointer>(&look));
    // A change may wait in either of two places: still in Xlib's queue, or already turned into an
    // SDL event. With a null array SDL_PeepEvents counts the window events without taking them,
    // and it does not pump, so neither queue is altered.
    return !look.found && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 0;
}

bool DestroyWindow(uint64_t window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XDestroyWindow(d, static_cast<Window>(window));
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}

bool KillClientOf(uint64_t window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    // Any resource of a client names it here, and its window will do. The server closes that
    // client's whole connection, so its other windows go as well.
    XKillClient(d, static_cast<XID>(window));
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}

bool ManagerRuns() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XWindowAttributes a;
    // all_event_masks joins what every client has selected on the root. The server lets just one
    // client at a time hold the redirection there, so the bit being set shows a manager without
    // trying to take its place.
    const bool runs = XGetWindowAttributes(d, DefaultRootWindow(d), &a) != 0 &&
                      (a.all_event_masks & SubstructureRedirectMask) != 0;
    XCloseDisplay(d);
    return runs;
}

bool AskToClose(uint64_t window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<Window>(window);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever it has selected. The server itself closes nothing: the owner reads the
    // message and decides.
    XSendEvent(d, static_cast<Window>(window), False, NoEventMask, &e);
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}

namespace {

// Waits for the server's next event on the connection that `wanted` takes,
// until `until`; false when none came by then.
template <typename Wanted>
bool NextEventThat(Display* d, std::chrono::steady_clock::time_point until, Wanted wanted) {
    for (;;) {
        // XPending also sends requests still in the buffer, so a caller may wait for the outcome
        // of a request it has only queued. Events that `wanted` turns down are dropped, so the
        // waits have to follow the order in which the events come.
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (wanted(e)) return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // Tested after the queue is emptied, so an event that had already arrived counts even when
        // the time is up. Less than a whole millisecond left rounds down to 0 and ends the wait.
        if (left.count() <= 0) return false;
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
    }
}

}  // namespace

bool TakeTheFocusAndGiveItBack(uint64_t from, int timeoutMs) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    // One deadline shared by the three waits below, so a slow first step leaves less time for the
    // others.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const Window root = DefaultRootWindow(d), back = static_cast<Window>(from);
    const Window own = XCreateSimpleWindow(d, root, 0, 0, 64, 64, 0, 0, 0);
    // Placed where it asks: a manager that places a window by hand would
    // wait for a person otherwise.
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
        // These flags claim that a person chose the place and size. x and y stay at the zeros the
        // allocation gave them, which puts the window in the top left corner.
        hints->flags = USPosition | USSize;
        hints->width = hints->height = 64;
        XSetWMNormalHints(d, own, hints);
        XFree(hints);
    }
    // Both selections come before the window is mapped; an Expose or FocusIn sent earlier than its
    // selection would not be reported and the wait would run out. Masks are kept for each client,
    // so selecting on `back` leaves its owner's own selection alone.
    XSelectInput(d, own, ExposureMask | FocusChangeMask);
    XSelectInput(d, back, FocusChangeMask);
    XMapRaised(d, own);
    const auto focusIn = [](Window w) {
        return [w](const XEvent& e) { return e.type == FocusIn && e.xfocus.window == w; };
    };
    // Exposed, it is viewable: it may take the focus.
    bool ok = NextEventThat(d, until, [own](const XEvent& e) { return e.type == Expose && e.xexpose.window == own; });
    if (ok) {
        // The server answers with a BadMatch when the window is not viewable, hence the wait for
        // the exposure first.
        XSetInputFocus(d, own, RevertToParent, CurrentTime);
        ok = NextEventThat(d, until, focusIn(own));
    }
    if (ok) {
        XSetInputFocus(d, back, RevertToParent, CurrentTime);
        ok = NextEventThat(d, until, focusIn(back));
    }
    // Reached after a failed step too, so the window made here goes in either case. Should it
    // still hold the focus, RevertToParent hands that to its parent.
    XSelectInput(d, back, NoEventMask);
    XDestroyWindow(d, own);
    XSync(d, False);
    XCloseDisplay(d);
    return ok;
}

MapChanges::~MapChanges() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

bool MapChanges::Start(uint64_t window) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    display_ = d;
    window_ = window;
    XSelectInput(d, static_cast<Window>(window), StructureNotifyMask);
    XSync(d, False);
    return true;
}

void MapChanges::Poll() {
    Display* d = static_cast<Display*>(display_);
    if (!d) return;
    XSync(d, False);
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == UnmapNotify && e.xunmap.window == static_cast<Window>(window_)) ++unmaps;
        // A map counts only as the answer to an unmap not yet answered, so the window's first
        // showing is left out: map, unmap, map ends with one of each.
        if (e.type == MapNotify && e.xmap.window == static_cast<Window>(window_) && unmaps > mapsAfterAnUnmap)
            ++mapsAfterAnUnmap;
    }
}

bool SetWorkArea(const std::vector<long>& areas, long currentDesktop) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const Window root = DefaultRootWindow(d);
    const Atom area = XInternAtom(d, "_NET_WORKAREA", False), current = XInternAtom(d, "_NET_CURRENT_DESKTOP", False);
    // No values stands for a desktop without a manager's panels: both properties go, and
    // `currentDesktop` is not used.
    if (areas.empty()) {
        XDeleteProperty(d, root, area);
        XDeleteProperty(d, root, current);
    } else {
        // Xlib takes 32-bit property items as an array of long, even where a long has 64 bits,
        // which is why the values are held as long. The length counts items, not bytes: two
        // desktops make 8.
        XChangeProperty(d, root, area, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(areas.data()), static_cast<int>(areas.size()));
        XChangeProperty(d, root, current, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&currentDesktop), 1);
    }
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}

bool GrabWindow(uint64_t window, int32_t* width, int32_t* height, std::vector<uint8_t>* rgb) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XWindowAttributes a;
    int32_t rect[4] = {};
    bool ok = RectOnRoot(d, window, rect, &a);
    if (ok) {
        *width = rect[2];
        *height = rect[3];
        // The window's size has been handed out by now, so it stands even when the pixels cannot
        // be read. They come from the root, over the rectangle just measured on the same
        // connection.
        ok = GrabRoot(d, rect[0], rect[1], rect[2], rect[3], rgb);
    }
    XCloseDisplay(d);
    return ok;
}

bool ScreenSize(int32_t* width, int32_t* height) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    *width = DisplayWidth(d, DefaultScreen(d));
    *height = DisplayHeight(d, DefaultScreen(d));
    XCloseDisplay(d);
    return true;
}

namespace {

pid_t Spawn(const char* program, const std::vector<std::string>& args, bool plainLocale) {
    const pid_t pid = ::fork();
    // The parent leaves here with the child's id, or with -1 when the fork failed. What follows
    // runs in the child alone and ends in the exec or the exit.
    if (pid != 0) return pid;
    // A test killed midway takes its servers with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Only the three standard streams are replaced. Other descriptors stay open across the exec,
    // which the X server needs to write to the pipe it is told of by number.
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // twm's title font is found only in the plain locale.
    if (plainLocale) {
        ::setenv("LANG", "C", 1);
        ::setenv("LC_ALL", "C", 1);
    }
    // The pointers lead into `program` and the strings of `args`, which live until the exec
    // replaces the process; the list has to end in a null.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(program, argv.data());
    ::_exit(127);
}

bool Installed(const char* program) {
    // Asked before anything is spawned, because a failed exec would show only as a child that
    // ended with 127.
    const std::string paths[] = {std::string("/usr/bin/") + program, std::string("/bin/") + program};
    for (const std::string& p : paths)
        if (::access(p.c_str(), X_OK) == 0) return true;
    return false;
}

void Finish(pid_t* pid) {
    // -1 marks a process not started, not forked or already finished. Passed on to kill, it would
    // signal every process the user may signal, and 0 the whole process group.
    if (*pid <= 0) return;
    ::kill(*pid, SIGTERM);
    // The wait collects the ended child and returns only once it is gone, so what is stopped next
    // is stopped after it.
    int status = 0;
    ::waitpid(*pid, &status, 0);
    *pid = -1;
}

}  // namespace

namespace {

// The first viewable window named `title` at or below `w`, but those in `others`; 0 when none.
Window FindNamed(Display* d, Window w, const std::string& title, const std::vector<uint64_t>& others = {}) {
    XWindowAttributes a;
    // A window in `others` is passed over itself, but its children are still searched.
    const bool passed = std::find(others.begin(), others.end(), static_cast<uint64_t>(w)) != others.end();
    if (!passed && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) {
        XTextProperty name{};
        if (XGetWMName(d, w, &name) && name.value) {
            // Compared over the property's stated length, byte for byte, so a title that merely
            // begins the same does not match.
            const bool same = std::string(reinterpret_cast<const char*>(name.value), name.nitems) == title;
            XFree(name.value);
            if (same) return w;
        }
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    // Children come from the bottom of the stack to the top, so of two siblings with the same
    // title the lower one is found, and the walk stops there.
    for (unsigned i = 0; i < count && !found; ++i) found = FindNamed(d, children[i], title, others);
    if (children) XFree(children);
    return found;
}

// The window's rectangle on the screen, and the one of the top-level window holding it.
bool Rects(Display* d, Window w, int32_t window[4], int32_t frame[4]) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return false;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, w, a.root, 0, 0, &x, &y, &child);
    window[0] = x;
    window[1] = y;
    window[2] = a.width;
    window[3] = a.height;
    Window top = w;
    // Climbs until the parent is the root. A client inside a frame ends with `top` at the frame;
    // an unframed window stays its own top. The list of children is not wanted but is allocated at
    // each turn, so it is freed each time.
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, top, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        top = parent;
    }
    XWindowAttributes t;
    if (!XGetWindowAttributes(d, top, &t)) return false;
    // The parent of `top` is the root, so its x and y are already places on the screen, and they
    // name the outer corner of the border. The size takes in the border on both sides to match:
    // 800 wide with a border of 2 gives 804.
    frame[0] = t.x;
    frame[1] = t.y;
    frame[2] = t.width + 2 * t.border_width;
    frame[3] = t.height + 2 * t.border_width;
    return true;
}

// A failed request about a window that went meanwhile is no error here.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool TopLevelRect(uint64_t window, int32_t rect[4]) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    int32_t own[4] = {};
    const XErrorHandler old = XSetErrorHandler(IgnoreErrors);
    const bool ok = Rects(d, static_cast<Window>(window), own, rect);
    // Errors still on their way arrive during this round trip, while the lenient handler is in
    // force; after the next line they would reach the old one.
    XSync(d, False);
    XSetErrorHandler(old);
    XCloseDisplay(d);
    return ok;
}

namespace {

// The server held while windows are looked at and spoken to, so none can go
// between a look and a request about it: the error handler above is the
// process's, and SDL puts back the one it found when its video stops, which
// may be the one that ends the process.
class ServerHeld {
public:
    // Until the release, the server carries out requests from this connection alone. The hold
    // therefore covers only a look and a request and ends before any sleep, or the clients being
    // watched would stand still.
    explicit ServerHeld(Display* d) : m_d(d) { XGrabServer(m_d); }
    ~ServerHeld() {
        XUngrabServer(m_d);
        // The release is only buffered by the call before; the round trip sends it, along with
        // requests made during the hold.
        XSync(m_d, False);
    }
    ServerHeld(const ServerHeld&) = delete;
    ServerHeld& operator=(const ServerHeld&) = delete;

private:
    Display* m_d;
};

}  // namespace

BoxSeen CloseBoxNamed(const std::string& title, int timeoutMs) {
    BoxSeen seen;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return seen;
    XErrorHandler old = XSetErrorHandler(IgnoreErrors);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Where it settles: the same window at the same place twice running. A
    // manager may move a window once it has framed it, and SDL makes a
    // window's X window anew when it first draws into it.
    Window box = 0;
    while (std::chrono::steady_clock::now() < until) {
        int32_t window[4] = {}, frame[4] = {};
        Window found = 0;
        bool measured = false;
        {
            // The braces end the hold before the sleeps below, which give the box and the manager
            // time to move on.
            ServerHeld held(d);
            found = FindNamed(d, DefaultRootWindow(d), title);
            measured = found && Rects(d, found, window, frame);
        }
        if (!measured) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        // `seen` still holds the measurement of the look before, so this compares two looks in a
        // row; the first cannot settle, as `box` starts at 0. If the time runs out first, `found`
        // stays true with the last place measured.
        const bool settled = found == box && std::equal(window, window + 4, seen.window) &&
                             std::equal(frame, frame + 4, seen.frame);
        box = found;
        std::copy(window, window + 4, seen.window);
        std::copy(frame, frame + 4, seen.frame);
        seen.found = true;
        if (settled) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom remove = XInternAtom(d, "WM_DELETE_WINDOW", False);
    // Up to 200 looks 20 ms apart, about four seconds. The request goes out at looks 0, 25, 50 and
    // so on, about every half second, in case the box was not yet ready to answer an earlier one.
    for (int i = 0; seen.found && i < 200; ++i) {
        {
            ServerHeld held(d);
            // Looked up by title each time, not kept from above, because the X window behind the
            // title may have been replaced. None viewable means the box has gone.
            const Window up = FindNamed(d, DefaultRootWindow(d), title);
            if (!up) break;
            if (i % 25 == 0) {
                XEvent e{};
                e.xclient.type = ClientMessage;
                e.xclient.window = up;
                e.xclient.message_type = protocols;
                e.xclient.format = 32;
                e.xclient.data.l[0] = static_cast<long>(remove);
                e.xclient.data.l[1] = CurrentTime;
                XSendEvent(d, up, False, NoEventMask, &e);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XSync(d, False);
    XSetErrorHandler(old);
    XCloseDisplay(d);
    return seen;
}

namespace {

// Whether `target` stands at or below `w` in the tree.
bool InTree(Display* d, Window w, Window target) {
    if (w == target) return true;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) found = InTree(d, children[i], target);
    if (children) XFree(children);
    return found;
}

// Under the server's hold: the window exists and is viewable.
bool ViewableHeld(Display* d, Window w) {
    XWindowAttributes a;
    // The order matters: the walk from the root meets only windows that exist, so the attributes
    // are asked of `w` only once it was found there. Asking about a window already gone would
    // raise an error in the process's handler.
    return InTree(d, DefaultRootWindow(d), w) && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// Polls `look` on a connection of its own every 20 ms until it holds or the time is up.
template <typename Look>
bool PollUntil(int timeoutMs, Look look) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool held = false;
    // The look comes before the clock, so it runs at least once even with a timeout of 0.
    while (!(held = look(d)) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    XCloseDisplay(d);
    return held;
}

}  // namespace

uint64_t WaitForWindowNamed(const std::string& title, const std::vector<uint64_t>& others, int timeoutMs,
                            int32_t rect[4]) {
    Window box = 0, settled = 0;
    int32_t last[4] = {};
    PollUntil(timeoutMs, [&](Display* d) {
        Window found = 0;
        int32_t window[4] = {}, frame[4] = {};
        {
            ServerHeld held(d);
            found = FindNamed(d, DefaultRootWindow(d), title, others);
            if (found && !Rects(d, found, window, frame)) found = 0;
        }
        // Two looks in a row have to find the same window with the same rectangle. A look that
        // finds none sets `box` to 0 and `last` to zeros, so the count starts over. Only the
        // window's own rectangle is compared, not the frame's.
        if (found && found == box && std::equal(window, window + 4, last)) settled = found;
        box = found;
        std::copy(window, window + 4, last);
        return settled != 0;
    });
    // The rectangle of the last look, which belongs to a settled window only when the result is
    // not 0.
    std::copy(last, last + 4, rect);
    return settled;
}

namespace {

// Whether the window is viewable, and then `then` done to it, under the server's hold.
template <typename Then>
bool IfViewable(uint64_t window, Then then) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    bool viewable = false;
    {
        ServerHeld held(d);
        viewable = ViewableHeld(d, static_cast<Window>(window));
        // Done in the same hold as the test, so the window cannot be unmapped or destroyed in
        // between. The end of the hold sends what `then` asked for.
        if (viewable) then(d, static_cast<Window>(window));
    }
    XCloseDisplay(d);
    return viewable;
}

}  // namespace

bool Viewable(uint64_t window) {
    return IfViewable(window, [](Display*, Window) {});
}

bool WaitUntilGone(uint64_t window, int timeoutMs) {
    return PollUntil(timeoutMs, [window](Display* d) {
        ServerHeld held(d);
        return !ViewableHeld(d, static_cast<Window>(window));
    });
}

bool WaitForFocus(uint64_t window, int timeoutMs) {
    // No hold is needed: the question names no window, so it cannot fail over one that has gone.
    return PollUntil(timeoutMs, [window](Display* d) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        return focus == static_cast<Window>(window);
    });
}

bool SetFocusTo(uint64_t window) {
    return IfViewable(window, [](Display* d, Window w) { XSetInputFocus(d, w, RevertToParent, CurrentTime); });
}

namespace {

// Xlib's error handler gets no pointer of the caller's, so the log in force is kept here for it.
ErrorLog* g_errorLog = nullptr;
int NoteError(Display*, XErrorEvent* e) {
    if (g_errorLog) g_errorLog->errors.push_back({e->error_code, static_cast<uint64_t>(e->resourceid)});
    return 0;
}

// The handler found in place, to which each error is passed on after it is counted.
XErrorHandler g_chainedNext = nullptr;
int g_chainedSaw = 0;
int ChainedError(Display* d, XErrorEvent* e) {
    ++g_chainedSaw;
    return g_chainedNext ? g_chainedNext(d, e) : 0;
}

}  // namespace

void ErrorLog::Start() {
    // Set before the handler goes in, so that an error arriving at once is noted.
    g_errorLog = this;
    previous_ = reinterpret_cast<void*>(XSetErrorHandler(NoteError));
}

void ErrorLog::Stop() {
    // A log that is not in force changes nothing, so the destructor after a Stop does not put an
    // old handler over one installed since.
    if (g_errorLog != this) return;
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
    g_errorLog = nullptr;
}

void StartChainedHandler() {
    g_chainedSaw = 0;
    g_chainedNext = XSetErrorHandler(ChainedError);
}

void StopChainedHandler() {
    // Belongs after StartChainedHandler: with nothing saved, the null would put Xlib's default
    // handler in force. Where an ErrorLog is also in use, the two have to be stopped in the
    // reverse order of their start, since each puts back what it found.
    XSetErrorHandler(g_chainedNext);
    g_chainedNext = nullptr;
}

int ChainedHandlerSaw() { return g_chainedSaw; }

void FocusOn(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!X11Of(window, &info)) return;
    XSetInputFocus(info.info.x11.display, info.info.x11.window, RevertToParent, CurrentTime);
    // An error for the request comes back during this round trip, so the handler has run before
    // the function returns.
    XSync(info.info.x11.display, False);
}

void MapNoWindow(SDL_Window* window, uint64_t noWindow) {
    SDL_SysWMinfo info;
    if (!X11Of(window, &info)) return;
    XMapWindow(info.info.x11.display, static_cast<Window>(noWindow));
    XSync(info.info.x11.display, False);
}

void MapNoWindowElsewhere(uint64_t noWindow) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    XMapWindow(d, static_cast<Window>(noWindow));
    XSync(d, False);
    XCloseDisplay(d);
}

bool FakeKey(const char* keysym, bool down) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    // 0 means no key of the layout yields the keysym. The code names a key, not a character: on a
    // usual layout "A" and "a" are the same one, and Shift has to be pressed separately.
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym));
    const bool ok = code != 0 && XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    return ok;
}

bool MovePointer(int32_t x, int32_t y) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const bool ok = XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    return ok;
}

// Press and release go over two connections, and the order holds because FakeKey waits for the
// server each time. No release is sent when the press failed.
bool TapKey(const char* keysym) { return FakeKey(keysym, true) && FakeKey(keysym, false); }

bool TypeText(const std::string& text) {
    for (const char c : text) {
        // The character itself serves as the keysym's name, which works for letters and digits; a
        // space, for one, is named by the word "space".
        const char name[2] = {c, '\0'};
        if (!TapKey(name)) return false;
    }
    return true;
}

bool ClickAt(int32_t x, int32_t y) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    // The motion goes first on the same connection, so the button events land at the new place.
    const bool ok = XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime) &&
                    XTestFakeButtonEvent(d, 1, True, CurrentTime) && XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    return ok;
}

uint64_t FocusedWindow() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    XCloseDisplay(d);
    return static_cast<uint64_t>(focus);
}

int RunThisProgram(const std::string& filter, std::string* printed) {
    char self[PATH_MAX];
    // readlink adds no terminator, so one byte is kept back for it.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = '\0';
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/x_server_run_XXXXXX";
    // A file rather than a pipe: nothing reads while the child runs, and a full pipe would stall
    // it. mkstemp writes the name it chose into `path`.
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return -1;
    // Empties the stdio buffers so that no pending output is copied into the child.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::string only = "--gtest_filter=" + filter;
        char disabled[] = "--gtest_also_run_disabled_tests";
        char* argv[] = {self, only.data(), disabled, nullptr};
        ::execv(self, argv);
        ::_exit(127);
    }
    // A run that hangs (a box nobody closes) is ended rather than waited for.
    int status = 0;
    bool waited = false, killed = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // A failed fork gives -1, which skips the loop and ends in the -1 returned below.
    while (pid > 0 && !waited) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            waited = true;
        } else if (done < 0) {
            break;
        } else if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            // This wait may block, as SIGKILL cannot be ignored; it collects the child and its
            // status.
            waited = ::waitpid(pid, &status, 0) == pid;
            killed = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ::close(fd);
    // Opened anew so reading begins at the start; `fd` shared its position with the child, which
    // left it at the end.
    std::ifstream file(path, std::ios::binary);
    printed->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    ::unlink(path.c_str());
    if (killed) *printed += "\n(ended after two minutes)\n";
    if (!waited) return -1;
    // A run that exits with 1 gives 1; one ended by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool PrivateServer::Start(bool withManager, int32_t width, int32_t height, int32_t depth) {
    if (!Installed("Xvfb")) {
        failure = "Xvfb is not installed";
        return false;
    }
    if (withManager && !Installed("twm")) {
        failure = "twm is not installed";
        return false;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        failure = "no pipe";
        return false;
    }
    // The server writes its display number to the pipe once it takes connections.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    // The child inherits the pipe's write end, and its number goes along as text. -noreset keeps
    // the server as it is when its last client leaves, which happens here often, since most
    // helpers open and close a connection of their own.
    server_ = Spawn("Xvfb",
                    {"-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
                    false);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The number may come in pieces, and only the newline shows it is whole: "1" and then "07\n"
    // make 107.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
        if (::poll(&p, 1, 100) <= 0) continue;
        char c[16];
        const ssize_t n = ::read(fds[0], c, sizeof c);
        // The parent has closed its own write end, so a server that dies gives an end of file here
        // instead of a wait for the full 20 seconds.
        if (n <= 0) break;
        number.append(c, size_t(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        failure = "the private X server did not start";
        // DISPLAY has not been touched yet and `started_` is false, so this ends the server and
        // leaves the variable alone.
        Stop();
        return false;
    }
    number.erase(number.find('\n'));
    const char* old = std::getenv("DISPLAY");
    // Tells an unset DISPLAY from an empty one, so Stop can remove the variable or write it back.
    // The old value is copied, as setenv may make the pointer stale.
    hadDisplay_ = old != nullptr;
    oldDisplay_ = old ? old : "";
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    started_ = true;
    if (!withManager) return true;
    // Started after DISPLAY is set, since that is how it finds the new server.
    manager_ = Spawn("twm", {}, true);
    // Up to 200 looks 25 ms apart, about five seconds, until something holds the root's
    // redirection.
    for (int i = 0; i < 200 && !ManagerRuns(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (!ManagerRuns()) {
        failure = "twm did not start";
        Stop();
        return false;
    }
    return true;
}

void PrivateServer::Stop() {
    // The manager goes first, while its server still runs. Finish passes over what was not
    // started, and `started_` guards the variable, so a second Stop, as from the destructor, does
    // nothing.
    Finish(&manager_);
    Finish(&server_);
    if (!started_) return;
    started_ = false;
    if (hadDisplay_)
        ::setenv("DISPLAY", oldDisplay_.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

}  // namespace xwatch
