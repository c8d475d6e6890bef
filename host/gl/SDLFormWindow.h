// What the host's own boxes and forms share: their place on the screen (the
// whole window on the display it opens on, with room left for a window
// manager's frame), the FreeType face they draw with, the drawing of their
// parts, and the modal window itself.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/gl/SDLWindowServer.h"

// Sizes shared by the boxes and forms (window pixels).
inline constexpr int kFormPad = 12;
inline constexpr int kFormFontPixels = 14;
inline constexpr int kFormTextLine = 20;
inline constexpr int kFormButtonWidth = 84;
inline constexpr int kFormButtonHeight = 28;

// Room kept free beside and above and below a window, so that a manager's
// frame around it (its borders, its title) still lies on the screen whether
// the manager puts the frame or the window itself where the window asked.
inline constexpr int kFormFrameSide = 8;
inline constexpr int kFormFrameTop = 32;

// The part of a display's usable area a window may take: the area less the
// frame's room, or the whole area where that would leave too little.
SDL_Rect SDLForm_Room(const SDL_Rect& area);
// A window of the size asked for, shrunk to the room where larger, centred in it.
SDL_Rect SDLForm_FitRect(const SDL_Rect& area, int width, int height);
// The usable area of the display of `owner` (display 0 without one); the
// video subsystem must be up.
SDL_Rect SDLForm_Area(SDL_Window* owner);

// Whether an SDL video driver draws nowhere a person sees ("offscreen",
// "dummy"): a box there would wait for ever for a press nobody can make.
bool SDLForm_OffscreenDriver(const char* driver);

// A prompt's or a message's lines: split at LF (a CR before it dropped).
std::vector<std::string> SDLForm_SplitLines(const std::string& text);

struct FT_LibraryRec_;
struct FT_FaceRec_;

// One FreeType face for the time of a box or form.
class FormFont {
public:
    FormFont();
    ~FormFont();
    FormFont(const FormFont&) = delete;
    FormFont& operator=(const FormFont&) = delete;
    bool Ok() const { return m_face != nullptr; }
    // The pixels the text's pen advances over.
    int Width(const std::string& text);
    // Draws the text with its baseline kFormFontPixels below y, no further
    // right than `right`; returns the pen's end.
    int Draw(SDL_Surface* canvas, int x, int y, const std::string& text, uint32_t rgb, int right);

private:
    FT_LibraryRec_* m_library = nullptr;
    FT_FaceRec_* m_face = nullptr;
};

struct FormRect {
    int x, y, w, h;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};
void FormFill(SDL_Surface* canvas, const FormRect& r, uint32_t rgb);
void FormFrame(SDL_Surface* canvas, const FormRect& r, uint32_t rgb);
// A push button with its label; a focused one is framed in the focus colour.
void FormButton(SDL_Surface* canvas, FormFont& font, const FormRect& r, const std::string& label, bool focused);
// A scroll bar down `track` for `shown` of `total` lines from line `top`.
void FormScrollBar(SDL_Surface* canvas, const FormRect& track, int top, int shown, int total);

// The window an event belongs to; 0 for events of no window.
uint32_t FormEventWindow(const SDL_Event& e);

// A hint of SDL's set for a while: the value it had before (or none) is
// given back at the end.
class SDLScopedHint {
public:
    SDLScopedHint(const char* name, const char* value);
    ~SDLScopedHint();
    SDLScopedHint(const SDLScopedHint&) = delete;
    SDLScopedHint& operator=(const SDLScopedHint&) = delete;

private:
    const char* m_name;
    std::string m_before;
    bool m_had = false;
};

// The window of one of the host's own boxes and forms: drawn in software
// from a canvas of its size, fed by SDL's text input, and guarded at the
// server from its making to its end (SDLServer_GuardOwned): another client
// may destroy it, which ends nothing. Taken down, it gives the keyboard,
// where it had it, to the window that is then in front.
class SDLOwnWindow {
public:
    SDLOwnWindow() = default;
    ~SDLOwnWindow() { Close(nullptr); }
    SDLOwnWindow(const SDLOwnWindow&) = delete;
    SDLOwnWindow& operator=(const SDLOwnWindow&) = delete;

    // The window at `rect` with SDL's `flags` (shown or hidden) and its
    // canvas; false, with nothing made, when either cannot be made.
    bool Make(const char* caption, const SDL_Rect& rect, Uint32 flags);
    // Takes it down; the keyboard goes to `keyboardTo` (when shown) where
    // the window had it. Nothing is asked of a display whose connection is
    // lost: the window is left for the process's end, as the game's is.
    void Close(SDL_Window* keyboardTo);
    // The canvas onto the window.
    void Present();
    // Whether the event is the server's word that another client destroyed
    // the window; once it is, nothing more is drawn in it.
    bool DestroyedBy(const SDL_Event& e);

    SDL_Window* Window() const { return m_window; }
    SDL_Surface* Canvas() const { return m_canvas; }
    uint32_t Id() const { return m_id; }

private:
    SDL_Window* m_window = nullptr;
    SDL_Surface* m_canvas = nullptr;
    uint32_t m_id = 0;
    SDLServerWindow m_server;
    bool m_textWasOn = false, m_serverEventsWereOn = false, m_gone = false;
};

// A window of the host's own that stays up beside the game's (the modeless
// dialog), at most one at a time: whichever loop takes SDL's events (the
// game's pump, a modal form's wait) offers each to it first, and the window
// that owns it takes it down before going itself.
class SDLSideWindow {
public:
    virtual ~SDLSideWindow() = default;
    // True when the event was the side window's own, now taken.
    virtual bool TakeEvent(const SDL_Event& e) = 0;
    // `owner` is about to go: a side window it owns goes first.
    virtual void OwnerGoing(SDL_Window* owner) = 0;
    // Its window while it is up, else null.
    virtual SDL_Window* Window() const = 0;
};
// Null: none.
void SDLForm_SetSideWindow(SDLSideWindow* side);
SDLSideWindow* SDLForm_SideWindow();
bool SDLForm_OfferSideEvent(const SDL_Event& e);
void SDLForm_OwnerGoing(SDL_Window* owner);
// The window of the modal form up now (one at a time), else null.
SDL_Window* SDLForm_ModalWindow();
// The game's pump has seen the game asked to quit once its run has begun (a
// close, its window's end, SDL's quit): a box or form that comes up before
// the game has ended waits for no answer (FormWindow::Next). The game's
// window says so, and forgets it as it is made and taken down.
void SDLForm_SetGameQuitting(bool quitting);
// Whether the keyboard is on a window of the game's own now (its window, its
// modeless form, a modal form), as SDL last read it or, where SDL has seen
// none of them take it, as the server has it (the window under the pointer
// where the focus follows it): a window of the game's taking it from
// another is no other application's.
bool SDLForm_KeyboardIsOwn(SDL_Window* game);

// Every event, once, in order, as the loop that takes it (the game's pump, a
// modal form's wait) takes it: the keyboard followed as the server holds it,
// whichever of the process's windows has it, for SDLForm_AltEnterTaken.
void SDLForm_FollowKeys(const SDL_Event& e);
// Alt+Enter over one of the host's boxes and forms is what it is over the
// game's window `game` (null: none yet), never the form's: its press goes
// to the game's window procedure as the keyboard-menu command (whose
// option decides whether the display switches; `frameHeld`: a modal form's
// wait holds the frame), and its Enter, held or repeated (through a change
// of the focus too), stays out of every form until the keyboard lets go of
// it. True when the key event `e` (a form's own) is that, taken.
bool SDLForm_AltEnterTaken(const SDL_Event& e, SDL_Window* game, bool frameHeld);

// A box's or form's own window: modal over the owner, drawn from a canvas,
// fed by SDL's text input, given the keyboard as it comes up. The video
// subsystem is held for its lifetime. Taken down, it gives the keyboard
// back to the window in front of the others (the modeless form where one is
// up, else the owner).
class FormWindow {
public:
    FormWindow();
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    // Whether the video subsystem came up (the display's area can be asked).
    bool VideoUp() const { return m_video; }
    // Opens the window at `rect` (placed by SDLForm_FitRect); false when it cannot.
    bool Open(const char* caption, const SDL_Rect& rect, SDL_Window* owner);
    SDL_Surface* Canvas() const { return m_own.Canvas(); }
    // The next event of this window; false when the game was asked to
    // close (SDL's quit, a close or another client's destruction of the
    // owner, which the game's pump still sees after; a quit signal; a quit
    // the game's pump has seen already: SDLForm_SetGameQuitting) or another
    // client destroyed this window: as if it were closed. Alt+Enter is the game's
    // (SDLForm_AltEnterTaken), and the form stays in front after it.
    bool Next(SDL_Event* e);
    void Present() { m_own.Present(); }

private:
    // Whether the event is the owner's close or its destruction by another client.
    bool OwnerEnds(const SDL_Event& e) const;

    bool m_video = false, m_quit = false, m_ownerEnded = false;
    SDLOwnWindow m_own;
    SDL_Window* m_owner = nullptr;
    uint32_t m_ownerId = 0;
    SDLServerWindow m_ownerServer;
};

// The font file the boxes and forms draw with ("DejaVu Sans" from the system's fonts).
const char* SDLDialogForms_FontPath();
