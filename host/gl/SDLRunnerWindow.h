// The main window on SDL: the window the GL device draws into, created
// hidden with the GL attributes the device's 3.3 core context needs and the
// style of the game's window options, and registered as the window the next
// GL device is made for. Its pump turns SDL's events into the engine's
// window messages (WindowMessage.h) and sends each to the window procedure.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/runstate/RunnerHost.h"
#include "engine/runstate/WindowMessage.h"
#include "host/gl/SDLFormWindow.h"
#include "host/gl/SDLKeyHolds.h"
#include "host/gl/SDLSizeReports.h"
#include "host/gl/SDLWindowServer.h"

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

// How often QuitPending brings the display's events into SDL's queue: a
// decode asks it at every step, and the bringing costs a round to the
// display; SDL's quit, a close and the window's destruction are noted as
// SDL queues them.
inline constexpr uint32_t kSDLQuitLookMilliseconds = 2;

// The most window messages one SDL event becomes (a text event's characters).
inline constexpr int32_t kSDLMaxMessagesPerEvent = 32;

// How many of the server's events queued after a focus loss are looked
// through for the focus-in that says where it went: those of one focus
// change come together, the first of them right after it.
inline constexpr int kFocusLookAhead = 64;

// A touch's normalised position (0..1 across the window) as client pixels.
void SDLTouch_ClientPoint(float nx, float ny, int32_t width, int32_t height, int32_t* x, int32_t* y);

// Caption and sizing-frame heights assumed until a window on this display has
// shown its real frame.
inline constexpr int32_t kSDLDefaultCaptionHeight = 30;
inline constexpr int32_t kSDLDefaultFrameHeight = 4;

// The desktop mode of the first display (its depth in bytes per pixel, as
// SDL counts it); false when there is no display to read.
bool SDLDesktop_Mode(int32_t* width, int32_t* height, int32_t* bytesPerPixel, int32_t* refreshHz);

class SDLRunnerWindow final : public IRunnerWindow {
public:
    ~SDLRunnerWindow() override;
    // The size is the client area's; the style comes from SetCreateOptions.
    bool Create(int32_t width, int32_t height) override;
    // SDL's error text of the last failed Create.
    const char* CreateFailure() override { return m_createFailure.c_str(); }
    void Destroy() override;
    void Show() override;
    void Focus() override;
    void PostQuit() override;
    // From now on a lost display's connection ends the game in order
    // (SDLServer_RunBegins); before, it ends the process.
    void RunBegins() override;
    // Every waiting event through Translate and the window procedure; false
    // when one asked to quit (SDL's quit, or a message the procedure answers false).
    bool PumpMessages() override;
    // SDL's quit, a close of this window or its destruction by another
    // client waits in SDL's queue: the display's events are brought into
    // it (at most once every kSDLQuitLookMilliseconds), each noted as SDL
    // queues it; none is taken, and the queue is not looked through.
    bool QuitPending() override;
    bool IsActive() override;
    void ClientSize(int32_t* width, int32_t* height) override;
    // SDL's system cursors; where SDL has no such shape, the nearest one.
    void SetCursor(int32_t cursor) override;
    bool ClientPosition(int32_t* x, int32_t* y) override;
    void SetClientPosition(int32_t x, int32_t y) override;
    // The frame as the X server has it (SDLServer_FrameExtents); off X, SDL's
    // border sizes.
    bool FrameExtents(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) override;
    void SetClientSize(int32_t width, int32_t height, bool centre, bool fullscreen) override;
    void NoteSizeRequest() override;
    void SetTitle(const char* utf8) override;
    void SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) override;
    // Device 0 is the system mouse; the others are not tracked.
    bool MousePosition(int32_t device, int32_t* x, int32_t* y) override;
    void WarpMouse(int32_t x, int32_t y) override;
    bool DesktopMousePosition(int32_t* x, int32_t* y) override;
    bool WarpMouseDesktop(int32_t x, int32_t y) override;
    int32_t DisplayCount() override;
    int32_t WindowDisplay() override;
    bool DisplayBounds(int32_t display, int32_t rect[4]) override;
    // The window manager's work area within the display, where it gives one.
    bool WorkArea(int32_t display, int32_t rect[4]) override;
    // The window's fullscreen display mode, one the display lists.
    bool SetDisplayMode(int32_t width, int32_t height, int32_t refreshHz, int32_t bitsPerPixel,
                        bool testOnly) override;
    // A message box whenever boxes may block (SDLDialog_MayBlock), with or
    // without the window, over the window while it is shown; captioned with
    // its title when no caption is given (none before it exists).
    bool ShowBox(const char* text, const char* caption) override;
    // The same box where the caller has settled that one may show: the
    // game's own show_message shows with errors hidden too.
    bool ShowFormBox(const char* text, const char* caption);

    void SetCreateOptions(uint32_t optionBits) override { m_options = optionBits; }
    // The desktop mode of display 0; the caption and frame heights of this
    // window's frame once it has one, else the last ones seen, else the
    // kSDLDefault* heights.
    bool ScreenMetrics(int32_t* width, int32_t* height, int32_t* captionHeight, int32_t* frameHeight) override;
    // Asks SDL's keyboard state (mouse codes 1, 2, 4, 5, 6: the buttons).
    bool KeyDirect(int32_t key) override;
    bool NumLockOn() override;
    // A key event pushed into SDL's queue, so it comes back through the pump;
    // codes with no key are dropped. NumLock's press also flips SDL's lock state.
    void SynthesizeKey(int32_t key, bool down) override;
    void SetMouseCapture(bool on) override;
    char* ClipboardGetText() override;
    bool ClipboardHasText() override;
    bool ClipboardSetText(const char* utf8) override;
    void* NativeHandle() override { return m_window; }
    void BringToFront() override;
    void SetMinimised(bool minimised) override;

    // The window messages one event becomes, at most kSDLMaxMessagesPerEvent,
    // in the order the engine handles them; *quit when the event itself asks
    // to quit. Window events of other windows give none. On X the server's
    // own events of the window come too (SDL_SYSWMEVENT): its destruction by
    // another client is the destroy message, and each new size it reports
    // decides whether SDL's size event after it is from before the last size
    // request (beforeRequest); a size event of SDL's own, with no report of
    // the server before it, echoes a request and is one too. Whether the
    // focus went to another application (otherApp) is the server's word of
    // the moment it went, whatever came after (FocusTakenByAnotherApplication).
    int32_t Translate(const SDL_Event& event, WindowMessage* messages, bool* quit);

    SDL_Window* Handle() const { return m_window; }

private:
    // The window is there and its display's connection stands. Once the
    // connection is lost every request on it fails at once, and SDL's waits
    // for the server's answer (a window shown, hidden or resized) would wait
    // for ever: from then on the window asks nothing of its display.
    bool Live() const;
    void SizeMessage(WindowMessage* message, int32_t width, int32_t height, WindowSizeKind kind);
    // Whether the focus SDL says the window lost went to another
    // application, as the server told it at that moment: the first focus-in
    // it sent after the window's focus-out (queued behind SDL's word of the
    // loss) says where it went. One of the game's own windows, or the window
    // itself reached by keys that follow the pointer, is none; the window
    // given the focus back had it taken by another client's window in
    // between, however soon it came back (a switch to another application
    // and back inside one frame). Where it went to no window (the root's
    // word), the keys following the pointer to one of the game's are none
    // either; where it went up to a window round this one (a manager's
    // frame, the root), to no window and back to this one, or nothing has
    // come since, where the keyboard is now decides (SDLForm_KeyboardIsOwn).
    // The window's own minimise, taking it out of view at the server, takes
    // it from nobody.
    bool FocusTakenByAnotherApplication();
    void GlobalMouse(int* x, int* y);
    // SDL's watch of each event as it queues it (on the thread that queues it).
    static int QueuedEvent(void* window, SDL_Event* event);

    SDL_Window* m_window = nullptr;
    // While the window is up SDL minimises no fullscreen window of its own
    // accord as it loses the keyboard: the engine does, where another
    // application took it (not where a form of the game's own did).
    std::optional<SDLScopedHint> m_stayUp;
    // The cursor on the desktop, asked of the display server once a frame:
    // each ask is a round trip to it. Forgotten at every pump and warp.
    bool m_globalMouseKnown = false;
    uint64_t m_lastQuitLook = 0;  // SDL's ticks when QuitPending last brought the display's events
    // SDL's quit, a close of this window, or the server's word of its
    // destruction waits in SDL's queue: noted as SDL queues it (on the
    // thread that queues it), forgotten once a pump has taken every event.
    // A look through the queue would cost the more, the more events wait, and
    // one at every waiting event would copy each of the server's events,
    // which SDL keeps until an event is next taken.
    std::atomic<bool> m_quitQueued{false};
    // The keyboard as SDL queued the window's last focus-in (the server's
    // keymap: bit k of byte k / 8 for keycode k). SDL queues the server's
    // events on the thread its video runs on, the window's.
    uint8_t m_focusKeymap[32] = {};
    int m_globalMouseX = 0, m_globalMouseY = 0;
    std::string m_createFailure;
    SDL_Cursor* m_cursors[15] = {};  // by SDL's system cursor, made on first use
    uint32_t m_options = 0;
    uint32_t m_windowId = 0;
    // The size message of the creation goes out when the window is first
    // shown; later ones only when the size or its kind changed.
    bool m_shown = false;
    int32_t m_lastWidth = 0, m_lastHeight = 0;
    WindowSizeKind m_lastKind = WindowSizeKind::kRestored;
    int32_t m_captionHeight = 0, m_frameHeight = 0;  // 0: not seen yet
    // The window at the X server, and its size requests and reports, which
    // mark SDL's size events from before the last request.
    SDLServerWindow m_server;
    SDLSizeMarks m_sizes;
    bool m_systemKeyDown = false;  // the last key-down was a system key
    bool m_runBegun = false;       // RunBegins was told since the window was made
    // The server's last focus-out and unmap of the window (their serials;
    // the focus-out's to a window round it), beside the marks of the last
    // minimise and restore the window asked for (0: none): a focus-out
    // after an unmap between them is that minimise's.
    uint64_t m_focusOutSerial = 0, m_unmapSerial = 0, m_minimiseMark = 0, m_restoreMark = 0;
    bool m_focusOutUp = false;
    // Asked up again before SDL has seen it minimised (SDL takes the way
    // back only from a window it knows minimised), it goes up once SDL has.
    bool m_restoreWhenMinimised = false;
    void Restore();
    // The keys the keyboard holds, as the server's key events tell.
    SDLKeyHolds m_keys;
    // The touches by pointer device: slot 0 is the first finger, which SDL's
    // mouse emulation already feeds as the mouse; 1..9 the fingers after it.
    int64_t m_fingerIds[10] = {};
    bool m_fingerDown[10] = {};
    // The slot of a finger that is down, else -1; with `take`, a finger not
    // down yet gets the first free slot (0 only when no finger is down).
    int32_t FingerSlot(int64_t fingerId, bool take);
};
