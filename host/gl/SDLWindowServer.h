// The main window as the X server has it, beside what SDL tells of it: the
// frame a window manager puts round it, the usable area of the screen, the
// serials that order the server's reports against the engine's requests, the
// server's events of the window that SDL passes on (a new size, its end, its
// keys and focus) and the keyboard as the server holds it,
// and a guard that keeps the errors of requests about the window, once
// another client has destroyed it, from ending the process. Off X each
// answers "unknown" and SDL's own view stands.
#pragma once

#include <cstddef>
#include <cstdint>

struct SDL_Window;
union SDL_Event;

// An SDL window's X connection and window; empty off X.
struct SDLServerWindow {
    void* display = nullptr;
    uint64_t window = 0;
    bool Known() const { return display != nullptr && window != 0; }
};
SDLServerWindow SDLServer_Of(SDL_Window* window);

// The frame's widths round the window (the title bar counts in the top):
// the window manager's _NET_FRAME_EXTENTS where it sets them, else what the
// top-level window holding it (a manager's frame, borders included) adds
// round it; 0 all round where nothing holds it. False when unknown.
bool SDLServer_FrameExtents(const SDLServerWindow& w, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);

// The usable area of the screen (left, top, right, bottom) as the window
// manager gives it in _NET_WORKAREA for the current desktop, within `bounds`
// (a display's rectangle); false where it gives none.
bool SDLServer_WorkArea(const SDLServerWindow& w, const int32_t bounds[4], int32_t area[4]);

// Marks a request: a request that does nothing goes to the server at once,
// and its serial comes back. Reports the server made before it carry lower serials.
uint64_t SDLServer_Mark(const SDLServerWindow& w);

// What the X event an SDL_SYSWMEVENT carries says of the window.
struct SDLServerEvent {
    // kKeymap: the keyboard as the server had it when it sent the event,
    // which it sends right after each focus-in and pointer entry: in order
    // with the key events, as a keymap asked for later is not.
    // kFocusOut: the focus gone from the window (one SDL passes over, a
    // grab's or one to a window inside it, is kOther), `focusUp` when to a
    // window that holds it (a manager's frame, the root). kUnmapped: the
    // window taken out of view (a manager's iconify among the ways).
    enum class Kind { kOther, kConfigure, kDestroyed, kKeyPress, kKeyRelease, kFocusIn, kKeymap, kFocusOut, kUnmapped };
    Kind kind = Kind::kOther;
    int32_t width = 0, height = 0;  // kConfigure: the window's size
    // kConfigure, kDestroyed, kFocusOut, kUnmapped: the last of this
    // connection's requests the server had read
    uint64_t serial = 0;
    bool focusUp = false;
    uint32_t keycode = 0;           // a key event's key
    uint64_t time = 0;              // a key event's time at the server
    uint8_t keys[32] = {};          // kKeymap: bit k of byte k / 8 is keycode k held
};
SDLServerEvent SDLServer_EventOf(const SDL_Event& event, const SDLServerWindow& w);

// Where a focus-in the server sent (an SDL_SYSWMEVENT) puts the keyboard,
// beside the window `w`: nowhere new (no focus-in, or one SDL passes over: a
// grab's, one from a window inside); `w` itself, given the focus, or reached
// by keys that follow the pointer (the focus on the pointer's root, the
// pointer over `w`); no window (the root's word of the focus on the
// pointer's root or on none: SDLServer_FollowRootFocus); or another window of
// the connection, all of which are the process's own (the server sends a
// connection the focus events of the windows it asked them of).
enum class SDLServerFocusIn { kNone, kWindow, kWindowByPointer, kNoWindow, kAnotherOfOurs };
SDLServerFocusIn SDLServer_FocusInOf(const SDL_Event& event, const SDLServerWindow& w);
// The root's focus events come to the window's connection from now on, as
// well as what it selected there before: where the focus goes to no window,
// the root hears of it. SDL selects the root's property changes alone each
// time it makes a window: asked again after each.
void SDLServer_FollowRootFocus(const SDLServerWindow& w);

// The keyboard as the server has it now, when the answer comes (keys
// pressed since its last event sent count): bit k of byte k / 8 is keycode
// k held. False off X.
bool SDLServer_Keymap(const SDLServerWindow& w, uint8_t keys[32]);

// While guarded, a failed request about the window (destroyed by another
// client meanwhile: a BadWindow or BadDrawable naming it) is no fatal error,
// and once one has failed, or the window is noted gone (its DestroyNotify),
// no error on its connection is; every other error goes to the handler that
// was there. One window at a time; Unguard first waits for the server's
// answers to what was sent (the window's own destruction, say).
// Xlib keeps one error handler for the whole process, every connection and
// thread: the guard holds only for errors raised on the thread SDL's video
// runs on while the guard is the handler in force or a handler put in after
// it passes errors on to it. Such a handler may stay after Unguard: the
// guard then stays below it and passes every error on to the one before it.
void SDLServer_Guard(const SDLServerWindow& w);
// While SDL makes a window (its GL library tries a context on the server
// then), an X error raised on the thread making it is that creation's: it is
// noted, not fatal. Errors raised on other threads go to the handler that
// was there, which is put back when the creation ends. Like the guard, the
// handler swap holds only on the thread SDL's video runs on (Xlib keeps one
// handler for the whole process). EndCreation first waits for the server's
// answers to what was sent (`made` is the window made, null when none came)
// and is false when an error was noted, `cause` then naming it and its
// request. The connection the error came on (SDL's) must still be open then.
void SDLServer_GuardCreation();
bool SDLServer_EndCreation(SDL_Window* made, char* cause, size_t size);
void SDLServer_NoteGone(const SDLServerWindow& w);
void SDLServer_Unguard(const SDLServerWindow& w);
// The host's own windows beside the game's (its forms and boxes, a few at
// a time) are guarded the same way from their making to their end, whether
// or not the game's window is: a failed request naming one of them is no
// fatal error, and while one is noted gone (destroyed by another client)
// no error on its connection is. UnguardOwned first waits for the server's
// answers to what was sent (the window's own destruction).
void SDLServer_GuardOwned(const SDLServerWindow& w);
void SDLServer_NoteOwnedGone(const SDLServerWindow& w);
void SDLServer_UnguardOwned(const SDLServerWindow& w);
// The connection of the window's display watched for its loss (another
// client's XKillClient, the server's end). Until RunBegins the loss ends the
// process at once, as Xlib's own end does (its report, exit code 1): the
// window and its GL context are still being made then, inside SDL's and the
// GL library's own calls, which go on asking the server after the loss, and
// once Xlib's exit handler has returned libX11 hands later requests a null
// buffer, which those calls write through; and no run has begun that a save
// would keep. From RunBegins
// on the process is not ended: ConnectionLost says so, the game ends in
// order (its save needs no window), nothing more is asked of the display,
// and the quit grace timer is started as a backstop for a wait nobody
// foresaw (it then ends the process with exit code 1). Xlib keeps one I/O
// error handler for the whole process: another connection's loss ends the
// process as before.
void SDLServer_WatchConnection(const SDLServerWindow& w);
void SDLServer_RunBegins(const SDLServerWindow& w);
void SDLServer_UnwatchConnection(const SDLServerWindow& w);
bool SDLServer_ConnectionLost();

// Ends one hold on SDL's video (SDL_QuitSubSystem); once SDL's video has
// ended (it puts back the handler it found when it started) the guards know
// they are in no chain any more. Every host user of SDL's video ends its
// hold here.
void SDLServer_EndVideo();

// The moments of the window's and its GL context's making, and of the run
// after them, at which a test may act on the window's connection (end it,
// say), through the real start-up. Null (the default): nothing is done.
enum class SDLServerMoment : int32_t {
    kWindowMade,     // SDL made the window, its connection watched; what was sent not yet answered
    kWindowGuarded,  // the window's guard is in place
    kWindowReady,    // its icon, its text input and the GL device's window set
    kContextAsked,   // the GL device is about to make its context on the window
    kContextMade,    // the context is made and current
    kDeviceMade,     // the device is made on it
    kRunBegun,       // the run loop begins: a loss from now on ends the game in order
    kWindowShown,    // the window is about to be shown (each time)
    kPresent,        // a frame is about to go to the window (each present)
};
using SDLServerMomentHook = void (*)(SDLServerMoment moment, const SDLServerWindow& w);
SDLServerMomentHook SDLServer_SetMomentHook(SDLServerMomentHook hook);
void SDLServer_AtMoment(SDLServerMoment moment, const SDLServerWindow& w);
// The same for an SDL window, whose server window is asked for only when a
// hook is set (a present's moment comes every frame).
void SDLServer_AtMoment(SDLServerMoment moment, SDL_Window* window);
