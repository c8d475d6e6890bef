// What the X server itself holds of a window, over a connection of the
// test's own (not SDL's): its sizes until first mapped, its rectangle, the
// screen's pixels, a box's place before it is closed; and private X servers
// with or without a window manager.
#pragma once

#include <SDL.h>

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// No Xlib type shows here, so the engine's headers and Xlib's macros never meet.
namespace xwatch {

// The window's X id on SDL's connection; 0 off X.
uint64_t WindowOf(SDL_Window* window);
// Waits until SDL's connection of the window has been carried out by the server.
void SyncWith(SDL_Window* window);

struct Size {
    int32_t width = 0, height = 0;
};

// Follows one window from its creation hidden: every size the server gave it
// before its first map, and the size it had when first mapped.
class Watch {
public:
    ~Watch();
    // Watches the windows made on the display from now on.
    bool Start();
    // Takes in what the server reported so far; the window to follow is
    // named once known (before it is first sized by the run).
    void Poll(uint64_t window);
    bool mapped = false;
    Size atFirstMap;
    std::vector<Size> sizesBeforeMap;

private:
    void* display_ = nullptr;
    uint64_t window_ = 0;
    bool selected_ = false;
    Size last_;
};

// The window's rectangle on the screen (x, y, width, height) and whether it
// is viewable, as the server has it.
bool ServerRect(uint64_t window, int32_t rect[4], bool* viewable);
// The screen's pixels in a rectangle, 3 bytes (red, green, blue) a pixel.
bool GrabScreen(int32_t x, int32_t y, int32_t w, int32_t h, std::vector<uint8_t>* rgb);
bool ScreenSize(int32_t* width, int32_t* height);
// What the screen shows of a window: its size and the screen's pixels over
// it, 3 bytes (red, green, blue) a pixel, over one connection.
bool GrabWindow(uint64_t window, int32_t* width, int32_t* height, std::vector<uint8_t>* rgb);

// Asks the server to give the window another size over a connection of the
// test's own, as a window manager would, and waits until it has.
bool ResizeWindow(uint64_t window, int32_t width, int32_t height);

// After a round trip to the server on SDL's connection of the window: no
// change of its configuration (ConfigureNotify) waits to be read there, nor
// a window event in SDL's queue. What the server holds of the window is then
// all that has come of every request made before.
bool NoConfigurePending(SDL_Window* window);

// The top-level window that holds the window (a manager's frame, its border
// counted; the window itself where no manager runs) as x, y, width, height
// on the screen.
bool TopLevelRect(uint64_t window, int32_t rect[4]);

// Destroys the window over a connection of the test's own, as another client
// would, and waits until the server has.
bool DestroyWindow(uint64_t window);

// Ends the connection of the client that made the window, over a
// connection of the test's own (XKillClient, as xkill does).
bool KillClientOf(uint64_t window);

// Asks the window to close as a window manager's close button does (the
// WM_DELETE_WINDOW protocol's message), over a connection of the test's own.
bool AskToClose(uint64_t window);

// Another client that takes the keyboard's focus from `from` and gives it
// back, run to its end: its own window mapped (in the screen's top left
// corner) and, once the server has shown it, given the focus; once the
// server says its window has it, the focus given back to `from`; once the
// server says `from` has it again, its window destroyed. Each step waits
// for the server's word of the one before (at most `timeoutMs` in all);
// false when one never came.
bool TakeTheFocusAndGiveItBack(uint64_t from, int timeoutMs);

// Whether a window manager runs on the display (it holds the root's
// redirection of its children's changes).
bool ManagerRuns();

// The server's word of a window being shown and taken out of view (mapped
// and unmapped: a manager's iconify and its way back among them), in the
// order it came, over a connection of the test's own.
class MapChanges {
public:
    ~MapChanges();
    bool Start(uint64_t window);
    // Takes in what the server reported so far.
    void Poll();
    int unmaps = 0, mapsAfterAnUnmap = 0;

private:
    void* display_ = nullptr;
    uint64_t window_ = 0;
};

// Sets (or with no values deletes) the root window's _NET_WORKAREA, four
// values a desktop, and _NET_CURRENT_DESKTOP, as a window manager with
// panels does.
bool SetWorkArea(const std::vector<long>& areas, long currentDesktop);

// What the server held of a box while it was up: the box's own window and
// the top-level window that holds it (a manager's frame, or the box itself
// where no manager runs), each as x, y, width, height on the screen.
struct BoxSeen {
    bool found = false;
    int32_t window[4] = {};
    int32_t frame[4] = {};
};
// Waits (at most `timeoutMs`) for a viewable window named `title` on the
// display, notes where it settled, then asks it to close as a manager's
// close button does, and waits for it to go. Over a connection of its own,
// so it may run on a thread of its own while the box waits for its answer.
BoxSeen CloseBoxNamed(const std::string& title, int timeoutMs);

// Waits (at most `timeoutMs`) for a viewable window named `title` other
// than those in `others` to settle (the same window at the same place twice running)
// and gives it, its rectangle on the screen in `rect`; 0 when none came.
// The server is held while its windows are walked and nothing is asked of a
// window that may be gone, so no request fails and the process's error
// handler (the game's, on another thread) is left as it is; so too below.
uint64_t WaitForWindowNamed(const std::string& title, const std::vector<uint64_t>& others, int timeoutMs,
                            int32_t rect[4]);
// Whether the window exists and is viewable now.
bool Viewable(uint64_t window);
// Waits (at most `timeoutMs`) until the window is no longer viewable (gone,
// or unmapped); true when it went.
bool WaitUntilGone(uint64_t window, int timeoutMs);
// Waits (at most `timeoutMs`) until the keyboard's focus is on the window.
bool WaitForFocus(uint64_t window, int timeoutMs);
// Gives the window the keyboard's focus over a connection of the test's
// own, as a window manager does when a person clicks into it; false when it
// is not viewable.
bool SetFocusTo(uint64_t window);

// The process's X error handler while a test looks at where errors go: each
// error that reaches the handler Start put in is noted (its code and the
// resource it names), and none goes further. Stop puts back the one found.
struct XErrorNote {
    int code;
    uint64_t resource;
};
class ErrorLog {
public:
    ~ErrorLog() { Stop(); }
    void Start();
    void Stop();
    std::vector<XErrorNote> errors;

private:
    void* previous_ = nullptr;
};
// A handler put in over the one in force, as another library's would be,
// that counts the errors it sees and passes each on to the one it found.
// It stays until StopChainedHandler.
void StartChainedHandler();
void StopChainedHandler();
int ChainedHandlerSaw();
// Requests on the window's own connection (SDL's), each waited for: the
// input focus given to it (a BadMatch while it is not viewable), and a
// window mapped that does not exist (a BadWindow about `noWindow`).
void FocusOn(SDL_Window* window);
void MapNoWindow(SDL_Window* window, uint64_t noWindow);
// The same BadWindow on a connection of the test's own.
void MapNoWindowElsewhere(uint64_t noWindow);

// A key pressed or let go through the server's test extension, as the
// keyboard does it (`keysym` as Xlib names it: "Return", "Alt_L"), and the
// pointer moved to (x, y) on the screen, each over a connection of the
// test's own and waited for.
bool FakeKey(const char* keysym, bool down);
bool MovePointer(int32_t x, int32_t y);
// A key pressed and let go, and each character of `text` typed so (letters,
// digits: their keysyms are their names), through the test extension.
bool TapKey(const char* keysym);
bool TypeText(const std::string& text);
// The pointer moved to (x, y) on the screen and the left button clicked there.
bool ClickAt(int32_t x, int32_t y);
// The window that has the keyboard's focus, as the server has it (0 for
// none, 1 for the pointer's root).
uint64_t FocusedWindow();

// This test program again, with only the (disabled) tests `filter` names,
// on the display DISPLAY names now: its exit code (128 + the signal that
// ended it; one still running after two minutes is killed), and what it
// printed in `printed`.
int RunThisProgram(const std::string& filter, std::string* printed);

// An X server of the test's own (1920 x 1080 at 24 bits a pixel unless
// told), optionally with twm on it; the process's DISPLAY names it while it
// runs and the old one again after.
class PrivateServer {
public:
    ~PrivateServer() { Stop(); }
    // False with why in `failure` (the server or twm is not installed, or did not start).
    bool Start(bool withManager, int32_t width = 1920, int32_t height = 1080, int32_t depth = 24);
    void Stop();
    std::string failure;

private:
    pid_t server_ = -1, manager_ = -1;
    std::string oldDisplay_;
    bool hadDisplay_ = false, started_ = false;
};

}  // namespace xwatch
