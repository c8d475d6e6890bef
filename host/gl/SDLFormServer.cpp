// The host's boxes and forms at the X server.
#include "host/gl/SDLFormServer.h"

#include <SDL_syswm.h>

#include <algorithm>

// After SDL's headers, which bring Xlib's own.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "host/gl/SDLWindowServerX.h"

namespace {

// Asks the X server directly, over SDL's own connection, for what SDL does not tell about the
// host's boxes and forms. Each function first gets the X display and window through X11Of, and
// where that fails it answers false, -1 or kOther, does nothing, or falls back on SDL. The info
// may be read only after X11Of returned true, and its version has to be filled in before SDL is
// asked. The functions keep no state between calls; their answers hold for the moment they were
// asked.
bool X11Of(SDL_Window* window, SDL_SysWMinfo* info) {
    SDL_VERSION(&info->version);
    return window && SDL_GetWindowWMInfo(window, info) == SDL_TRUE && info->subsystem == SDL_SYSWM_X11;
}

// The order is a contract: Holds fills held[0] to held[2] by it and Release returns its index, so
// reordering changes what callers read.
constexpr KeySym kAnswerKeys[3] = {XK_Return, XK_KP_Enter, XK_Escape};

}  // namespace

bool SDLFormServer_FocusOnOneOf(SDL_Window* const* windows, int count) {
    Window own[8] = {};
    ::Display* d = nullptr;
    int known = 0;
    // Windows without an X window are skipped and do not use up one of the 8 places.
    for (int i = 0; i < count && known < 8; ++i) {
        SDL_SysWMinfo info;
        if (!X11Of(windows[i], &info)) continue;
        d = info.info.x11.display;
        own[known++] = info.info.x11.window;
    }
    if (!d) return false;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // Looks at the known entries alone, so a focus of None cannot match the zeros left in the
    // array.
    if (std::find(own, own + known, focus) != own + known) return true;
    // PointerRoot is the mode where focus follows the pointer; any other value is a window that is
    // not ours, or None.
    if (focus != PointerRoot) return false;
    // The keys go to the window under the pointer: the top-level one (a
    // manager's frame) is asked of the root alone, which is always there,
    // and each of ours is followed up to its own (the guards keep a request
    // about one of ours gone from ending anything).
    Window root = None, under = None;
    int rx = 0, ry = 0, x = 0, y = 0;
    unsigned mask = 0;
    // Fails when the pointer is on another screen; under is None when it is over the bare root.
    if (!XQueryPointer(d, DefaultRootWindow(d), &root, &under, &rx, &ry, &x, &y, &mask) || under == None) return false;
    for (int i = 0; i < known; ++i)
        if (SDLServer_TopLevel(d, own[i]) == under) return true;
    return false;
}

bool SDLFormServer_FocusNowhere(SDL_Window* any) {
    SDL_SysWMinfo info;
    if (!X11Of(any, &info)) return false;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(info.info.x11.display, &focus, &revert);
    // PointerRoot does not count as nowhere, since keys still reach the window under the pointer.
    // SDLOwnWindow::Close gives the keyboard on only when this holds.
    return focus == None;
}

void SDLFormServer_PutBackUnmap(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!X11Of(window, &info)) return;
    XEvent unmap{};
    unmap.xunmap.type = UnmapNotify;
    unmap.xunmap.display = info.info.x11.display;
    unmap.xunmap.event = info.info.x11.window;
    unmap.xunmap.window = info.info.x11.window;
    // Touches only Xlib's local queue and sends no request, so it works for a window the server no
    // longer knows. It has to come before SDL_DestroyWindow, whose wait it ends.
    XPutBackEvent(info.info.x11.display, &unmap);
}

void SDLFormServer_RaiseOnly(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!X11Of(window, &info)) {
        SDL_RaiseWindow(window);
        return;
    }
    XRaiseWindow(info.info.x11.display, info.info.x11.window);
    // Xlib buffers requests; the flush sends the raise now without waiting for an answer.
    XFlush(info.info.x11.display);
}

bool SDLFormServer_Holds(SDL_Window* window, bool held[3]) {
    SDL_SysWMinfo info;
    if (!X11Of(window, &info)) return false;
    ::Display* d = info.info.x11.display;
    // One bit for each of 256 keycodes: keycode 36 is byte 4, bit 4.
    char keys[32] = {};
    XQueryKeymap(d, keys);
    for (int i = 0; i < 3; ++i) {
        const KeyCode code = XKeysymToKeycode(d, kAnswerKeys[i]);
        // Code 0 means the keyboard has no such key, which counts as not held.
        held[i] = code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
    }
    return true;
}

SDLServerEvent SDLFormServer_KeyboardEventOf(const SDL_Event& e) {
    SDLServerEvent out;
    if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return out;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    if (x.type == KeyPress || x.type == KeyRelease) {
        out.kind = x.type == KeyPress ? SDLServerEvent::Kind::kKeyPress : SDLServerEvent::Kind::kKeyRelease;
        out.keycode = x.xkey.keycode;
        out.time = x.xkey.time;
    } else if (x.type == KeymapNotify) {
        // Keycodes 0 to 7 do not exist; Xlib leaves their byte unset.
        out.kind = SDLServerEvent::Kind::kKeymap;
        // Byte i holds keycodes 8i to 8i + 7, the same layout XQueryKeymap uses.
        for (int i = 1; i < 32; ++i) out.keys[i] = static_cast<uint8_t>(x.xkeymap.key_vector[i]);
    }
    return out;
}

int SDLFormServer_Release(const SDL_Event& e, SDL_Window* window) {
    // The caller passes an SDL_SYSWMEVENT: the message is read from the event's union without a
    // look at its type.
    if (!e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return -1;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    SDL_SysWMinfo info;
    // X11Of has to stand before the window comparison, as it fills the info compared there.
    if (x.type != KeyRelease || !X11Of(window, &info) || x.xkey.window != info.info.x11.window) return -1;
    for (int i = 0; i < 3; ++i)
        if (x.xkey.keycode == XKeysymToKeycode(info.info.x11.display, kAnswerKeys[i])) return i;
    return -1;
}

void SDLFormServer_MarkOwned(SDL_Window* form, SDL_Window* owner) {
    SDL_SysWMinfo own, of;
    if (!X11Of(form, &own)) return;
    ::Display* d = own.info.x11.display;
    // Without an owner at X the form is still marked as a dialog, just not tied to a window.
    if (X11Of(owner, &of)) XSetTransientForHint(d, own.info.x11.window, of.info.x11.window);
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // Xlib takes format 32 data as an array of long, which is what Atom is, so the address of the
    // atom itself is passed with a count of 1.
    XChangeProperty(d, own.info.x11.window, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
}
