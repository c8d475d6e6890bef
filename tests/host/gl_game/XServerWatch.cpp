// The X server's own view of a window for the tests, over Xlib, and the
// private servers the runs with and without a window manager use.
#include "tests/host/gl_game/XServerWatch.h"

#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// After SDL's headers, which bring Xlib's own.
#include <X11/Xutil.h>

namespace xwatch {

namespace {

bool X11Of(SDL_Window* window, SDL_SysWMinfo* info) {
    SDL_VERSION(&info->version);
    return window && SDL_GetWindowWMInfo(window, info) == SDL_TRUE && info->subsystem == SDL_SYSWM_X11;
}

// The 8-bit value of a pixel under a colour mask.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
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
    if (X11Of(window, &info)) XSync(info.info.x11.display, False);
}

Watch::~Watch() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

bool Watch::Start() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    display_ = d;
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    return true;
}

void Watch::Poll(uint64_t window) {
    Display* d = static_cast<Display*>(display_);
    if (!d) return;
    if (window != 0 && window_ == 0) window_ = window;
    if (window_ != 0 && !selected_) {
        // Its own changes reach this connection also once a manager has
        // taken it into a frame of its own.
        XSelectInput(d, static_cast<Window>(window_), StructureNotifyMask);
        selected_ = true;
    }
    XSync(d, False);
    while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        Size size;
        switch (e.type) {
            case CreateNotify:
                if (e.xcreatewindow.window != window_) continue;
                size = {e.xcreatewindow.width, e.xcreatewindow.height};
                break;
            case ConfigureNotify:
                if (e.xconfigure.window != window_) continue;
                size = {e.xconfigure.width, e.xconfigure.height};
                break;
            case MapNotify:
                if (e.xmap.window != window_ || mapped) continue;
                mapped = true;
                atFirstMap = last_;
                continue;
            default: continue;
        }
        last_ = size;
        if (mapped) continue;
        if (sizesBeforeMap.empty() || sizesBeforeMap.back().width != size.width ||
            sizesBeforeMap.back().height != size.height)
            sizesBeforeMap.push_back(size);
    }
}

bool ServerRect(uint64_t window, int32_t rect[4], bool* viewable) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XWindowAttributes a;
    bool ok = XGetWindowAttributes(d, static_cast<Window>(window), &a) != 0;
    if (ok) {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(d, static_cast<Window>(window), a.root, 0, 0, &x, &y, &child);
        rect[0] = x;
        rect[1] = y;
        rect[2] = a.width;
        rect[3] = a.height;
        *viewable = a.map_state == IsViewable;
    }
    XCloseDisplay(d);
    return ok;
}

bool GrabScreen(int32_t x, int32_t y, int32_t w, int32_t h, std::vector<uint8_t>* rgb) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    if (image) {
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
        XDestroyImage(image);
    }
    XCloseDisplay(d);
    return image != nullptr;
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
    if (pid != 0) return pid;
    // A test killed midway takes its servers with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // twm's title font is found only in the plain locale.
    if (plainLocale) {
        ::setenv("LANG", "C", 1);
        ::setenv("LC_ALL", "C", 1);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(program, argv.data());
    ::_exit(127);
}

bool Installed(const char* program) {
    const std::string paths[] = {std::string("/usr/bin/") + program, std::string("/bin/") + program};
    for (const std::string& p : paths)
        if (::access(p.c_str(), X_OK) == 0) return true;
    return false;
}

// A manager holds the root's redirection of its children's changes.
bool ManagerRuns() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    XWindowAttributes a;
    const bool runs = XGetWindowAttributes(d, DefaultRootWindow(d), &a) != 0 &&
                      (a.all_event_masks & SubstructureRedirectMask) != 0;
    XCloseDisplay(d);
    return runs;
}

void Finish(pid_t* pid) {
    if (*pid <= 0) return;
    ::kill(*pid, SIGTERM);
    int status = 0;
    ::waitpid(*pid, &status, 0);
    *pid = -1;
}

}  // namespace

bool PrivateServer::Start(bool withManager) {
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
    server_ = Spawn("Xvfb",
                    {"-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                     "-noreset"},
                    false);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
        if (::poll(&p, 1, 100) <= 0) continue;
        char c[16];
        const ssize_t n = ::read(fds[0], c, sizeof c);
        if (n <= 0) break;
        number.append(c, size_t(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        failure = "the private X server did not start";
        Stop();
        return false;
    }
    number.erase(number.find('\n'));
    const char* old = std::getenv("DISPLAY");
    hadDisplay_ = old != nullptr;
    oldDisplay_ = old ? old : "";
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    started_ = true;
    if (!withManager) return true;
    manager_ = Spawn("twm", {}, true);
    for (int i = 0; i < 200 && !ManagerRuns(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    if (!ManagerRuns()) {
        failure = "twm did not start";
        Stop();
        return false;
    }
    return true;
}

void PrivateServer::Stop() {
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
