// The boxes' and forms' place on the screen, face, parts and window.
#include "host/gl/SDLFormWindow.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/code/QuitSignal.h"
#include "engine/code/Utf8.h"
#include "engine/runstate/WindowMessage.h"
#include "host/gl/SDLFormServer.h"
#include "host/gl/SDLKeyHolds.h"
#include "host/gl/SDLWindowServer.h"

// ---------------------------------------------------------------------------
// Place

namespace {

// Below this the frame's room is not kept: a window takes the whole area.
constexpr int kLeastRoom = 120;
// How long a form sleeps between two looks at its events: short beside a
// person's keys and clicks, long beside the cost of a look.
constexpr uint32_t kPollMs = 10;

}  // namespace

SDL_Rect SDLForm_Room(const SDL_Rect& area) {
    const SDL_Rect room{area.x + kFormFrameSide, area.y + kFormFrameTop, area.w - 2 * kFormFrameSide,
                        area.h - 2 * kFormFrameTop};
    return room.w < kLeastRoom || room.h < kLeastRoom ? area : room;
}

SDL_Rect SDLForm_FitRect(const SDL_Rect& area, int width, int height) {
    const SDL_Rect room = SDLForm_Room(area);
    const int w = std::clamp(width, 1, std::max(1, room.w));
    const int h = std::clamp(height, 1, std::max(1, room.h));
    return {room.x + (room.w - w) / 2, room.y + (room.h - h) / 2, w, h};
}

SDL_Rect SDLForm_Area(SDL_Window* owner) {
    int index = owner ? SDL_GetWindowDisplayIndex(owner) : 0;
    if (index < 0 || index >= SDL_GetNumVideoDisplays()) index = 0;
    SDL_Rect area{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(index, &area) != 0 || area.w <= 0 || area.h <= 0) {
        if (SDL_GetDisplayBounds(index, &area) != 0) area = SDL_Rect{0, 0, 640, 480};
    }
    return area;
}

std::vector<std::string> SDLForm_SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (;;) {
        const size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

// ---------------------------------------------------------------------------
// Face

FormFont::FormFont() {
    if (FT_Init_FreeType(&m_library) != 0) {
        m_library = nullptr;
        return;
    }
    if (FT_New_Face(m_library, SDLDialogForms_FontPath(), 0, &m_face) != 0 ||
        FT_Set_Pixel_Sizes(m_face, 0, kFormFontPixels) != 0) {
        if (m_face) FT_Done_Face(m_face);
        m_face = nullptr;
    }
}

FormFont::~FormFont() {
    if (m_face) FT_Done_Face(m_face);
    if (m_library) FT_Done_FreeType(m_library);
}

int FormFont::Width(const std::string& text) {
    int width = 0;
    for (const char* p = text.c_str(); *p;) {
        const uint32_t c = UTF8_DecodeChar(p);
        if (FT_Load_Char(m_face, c, FT_LOAD_DEFAULT) == 0) width += int(m_face->glyph->advance.x >> 6);
    }
    return width;
}

namespace {

void Blend(SDL_Surface* canvas, int x0, int y0, const FT_Bitmap& bitmap, uint32_t rgb) {
    uint32_t* pixels = static_cast<uint32_t*>(canvas->pixels);
    const int pitch = canvas->pitch / 4;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = y0 + int(row);
        if (y < 0 || y >= canvas->h) continue;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            const int x = x0 + int(col);
            if (x < 0 || x >= canvas->w) continue;
            const uint32_t a = bitmap.buffer[row * unsigned(bitmap.pitch) + col];
            if (a == 0) continue;
            uint32_t& d = pixels[y * pitch + x];
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t s = (rgb >> shift) & 0xFF, b = (d >> shift) & 0xFF;
                out |= ((s * a + b * (255 - a)) / 255) << shift;
            }
            d = out;
        }
    }
}

}  // namespace

int FormFont::Draw(SDL_Surface* canvas, int x, int y, const std::string& text, uint32_t rgb, int right) {
    const char* p = text.c_str();
    while (*p) {
        const uint32_t c = UTF8_DecodeChar(p);
        if (FT_Load_Char(m_face, c, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = m_face->glyph;
        if (x + int(g->advance.x >> 6) > right) break;
        Blend(canvas, x + g->bitmap_left, y + kFormFontPixels - g->bitmap_top, g->bitmap, rgb);
        x += int(g->advance.x >> 6);
    }
    return x;
}

// ---------------------------------------------------------------------------
// Parts

void FormFill(SDL_Surface* canvas, const FormRect& r, uint32_t rgb) {
    SDL_Rect rect{r.x, r.y, r.w, r.h};
    SDL_FillRect(canvas, &rect, 0xFF000000u | rgb);
}

void FormFrame(SDL_Surface* canvas, const FormRect& r, uint32_t rgb) {
    FormFill(canvas, {r.x, r.y, r.w, 1}, rgb);
    FormFill(canvas, {r.x, r.y + r.h - 1, r.w, 1}, rgb);
    FormFill(canvas, {r.x, r.y, 1, r.h}, rgb);
    FormFill(canvas, {r.x + r.w - 1, r.y, 1, r.h}, rgb);
}

void FormButton(SDL_Surface* canvas, FormFont& font, const FormRect& r, const std::string& label, bool focused) {
    FormFill(canvas, r, 0xE0E0E0);
    FormFrame(canvas, r, focused ? 0x3060C0 : 0x707070);
    if (focused) FormFrame(canvas, {r.x + 1, r.y + 1, r.w - 2, r.h - 2}, 0x3060C0);
    // Centred when it fits, else from the left edge as far as it goes.
    const int width = font.Width(label);
    const int x = width + 8 <= r.w ? r.x + (r.w - width) / 2 : r.x + 4;
    font.Draw(canvas, x, r.y + 6, label, 0x000000, r.x + r.w - 2);
}

void FormScrollBar(SDL_Surface* canvas, const FormRect& track, int top, int shown, int total) {
    FormFill(canvas, track, 0xE0E0E0);
    if (total <= 0 || shown >= total) return;
    const int length = std::max(12, track.h * shown / total);
    const int most = std::max(1, total - shown);
    const int y = track.y + (track.h - length) * std::clamp(top, 0, most) / most;
    FormFill(canvas, {track.x + 2, y, track.w - 4, length}, 0x909090);
}

uint32_t FormEventWindow(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT: return e.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return e.key.windowID;
        case SDL_TEXTINPUT: return e.text.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return e.button.windowID;
        case SDL_MOUSEWHEEL: return e.wheel.windowID;
        default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Hints

SDLScopedHint::SDLScopedHint(const char* name, const char* value) : m_name(name) {
    const char* before = SDL_GetHint(name);
    m_had = before != nullptr;
    if (before) m_before = before;
    SDL_SetHint(name, value);
}

SDLScopedHint::~SDLScopedHint() {
    if (m_had)
        SDL_SetHint(m_name, m_before.c_str());
    else
        SDL_ResetHint(m_name);
}

// ---------------------------------------------------------------------------
// The host's own windows

namespace {

// Drops the events still queued for a window gone (the releases SDL makes
// of the keys it held): none of them is the game's.
int NotOfWindow(void* id, SDL_Event* e) {
    const uint32_t window = e->type == SDL_MOUSEMOTION ? e->motion.windowID : FormEventWindow(*e);
    return window != *static_cast<uint32_t*>(id);
}

}  // namespace

bool SDLOwnWindow::Make(const char* caption, const SDL_Rect& rect, Uint32 flags) {
    Close(nullptr);
    {
        // Drawn in software: a renderer would make the window anew, with a
        // GL context of its own beside the game's. SDL settles how with the
        // window's surface, made here.
        SDLScopedHint software(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        m_window = SDL_CreateWindow(caption ? caption : "", rect.x, rect.y, rect.w, rect.h, flags);
        m_canvas = m_window ? SDL_CreateRGBSurfaceWithFormat(0, rect.w, rect.h, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
        if (!m_canvas || !SDL_GetWindowSurface(m_window)) {
            Close(nullptr);
            return false;
        }
    }
    // Guarded from here on (its X window is the one its surface was made
    // for): what SDL asks of it may meet it gone.
    m_server = SDLServer_Of(m_window);
    SDLServer_GuardOwned(m_server);
    // Made, it took the root's focus events from the game's connection.
    SDLServer_FollowRootFocus(m_server);
    m_id = SDL_GetWindowID(m_window);
    m_gone = false;
    // The server's word of the window's end (its events are the game
    // window's too while that is up).
    m_serverEventsWereOn = SDL_EventState(SDL_SYSWMEVENT, SDL_QUERY) == SDL_ENABLE;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    m_textWasOn = SDL_IsTextInputActive();
    SDL_StartTextInput();
    return true;
}

void SDLOwnWindow::Close(SDL_Window* keyboardTo) {
    if (m_canvas) SDL_FreeSurface(m_canvas);
    m_canvas = nullptr;
    if (!m_window) return;
    if (!SDLServer_ConnectionLost()) {
        // The server's word of its end may wait in SDL's queue still.
        if (!m_gone) {
            SDL_Event queued[64];
            const int n = SDL_PeepEvents(queued, 64, SDL_PEEKEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT);
            for (int i = 0; i < n && !m_gone; ++i) DestroyedBy(queued[i]);
        }
        // Destroyed by another client, it lost the keyboard with its end:
        // it is given on where it went nowhere.
        const bool hadKeyboard =
            SDL_GetKeyboardFocus() == m_window ||
            (m_gone && !SDL_GetKeyboardFocus() && keyboardTo && SDLFormServer_FocusNowhere(keyboardTo));
        if (m_id != 0) {
            if (!m_textWasOn) SDL_StopTextInput();
            if (!m_serverEventsWereOn) SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
        }
        // SDL's teardown of a window it holds shown waits for the server's
        // word that it is hidden, which a window gone never sends.
        if (m_gone && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0) SDLFormServer_PutBackUnmap(m_window);
        SDL_DestroyWindow(m_window);
        SDLServer_UnguardOwned(m_server);
        if (m_id != 0) SDL_FilterEvents(NotOfWindow, &m_id);
        // The keyboard goes back, as a dialog's going gives it back.
        const uint32_t to = keyboardTo ? SDL_GetWindowFlags(keyboardTo) : 0;
        if (hadKeyboard && (to & SDL_WINDOW_SHOWN) != 0 && (to & SDL_WINDOW_MINIMIZED) == 0)
            SDL_SetWindowInputFocus(keyboardTo);
    }
    m_window = nullptr;
    m_server = SDLServerWindow{};
    m_id = 0;
}

void SDLOwnWindow::Present() {
    if (!m_window || m_gone || SDLServer_ConnectionLost()) return;
    if (SDL_Surface* target = SDL_GetWindowSurface(m_window)) {
        SDL_BlitSurface(m_canvas, nullptr, target, nullptr);
        SDL_UpdateWindowSurface(m_window);
    }
}

bool SDLOwnWindow::DestroyedBy(const SDL_Event& e) {
    if (!m_window || SDLServer_EventOf(e, m_server).kind != SDLServerEvent::Kind::kDestroyed) return false;
    m_gone = true;
    SDLServer_NoteOwnedGone(m_server);
    return true;
}

// ---------------------------------------------------------------------------
// Side window

namespace {
SDLSideWindow* g_side = nullptr;
SDL_Window* g_modal = nullptr;
bool g_gameQuitting = false;
}  // namespace

void SDLForm_SetGameQuitting(bool quitting) { g_gameQuitting = quitting; }

void SDLForm_SetSideWindow(SDLSideWindow* side) { g_side = side; }
SDLSideWindow* SDLForm_SideWindow() { return g_side; }
bool SDLForm_OfferSideEvent(const SDL_Event& e) { return g_side && g_side->TakeEvent(e); }
void SDLForm_OwnerGoing(SDL_Window* owner) {
    if (g_side) g_side->OwnerGoing(owner);
}
SDL_Window* SDLForm_ModalWindow() { return g_modal; }

bool SDLForm_KeyboardIsOwn(SDL_Window* game) {
    SDL_Window* const own[3] = {game, g_side ? g_side->Window() : nullptr, g_modal};
    if (SDL_Window* focus = SDL_GetKeyboardFocus()) return std::find(own, own + 3, focus) != own + 3;
    return SDLFormServer_FocusOnOneOf(own, 3);
}

// ---------------------------------------------------------------------------
// The keyboard under the forms, and Alt+Enter over them

namespace {

// The keyboard as the server's own events tell, whichever window of the
// process had it, beside SDL's key events (SDLKeyHolds), and what it made of
// the key event last followed.
SDLKeyHolds g_keys;
struct FollowedKey {
    Uint32 type = 0, timestamp = 0;
    SDL_Scancode code = SDL_SCANCODE_UNKNOWN;
    bool heard = true, repeat = false;
} g_lastKey;

// Return and keypad Enter gone down as Alt+Enter: their repeats and their
// release are the display's too, until the keyboard lets go of them
// (whichever form then takes them).
bool g_enterTaken[2] = {};

int EnterIndex(SDL_Scancode code) {
    return code == SDL_SCANCODE_RETURN ? 0 : code == SDL_SCANCODE_KP_ENTER ? 1 : -1;
}

}  // namespace

void SDLForm_FollowKeys(const SDL_Event& e) {
    if (e.type == SDL_SYSWMEVENT) {
        const SDLServerEvent server = SDLFormServer_KeyboardEventOf(e);
        if (server.kind == SDLServerEvent::Kind::kKeyPress || server.kind == SDLServerEvent::Kind::kKeyRelease) {
            g_keys.ServerKey(server.kind == SDLServerEvent::Kind::kKeyPress, server.keycode, server.time);
            return;
        }
        g_keys.ServerOther();
        if (server.kind == SDLServerEvent::Kind::kKeymap) g_keys.ServerKeymap(server.keys);
        return;
    }
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
    FollowedKey& k = g_lastKey;
    k.type = e.type;
    k.timestamp = e.key.timestamp;
    k.code = e.key.keysym.scancode;
    k.repeat = e.key.repeat != 0;
    k.heard = g_keys.SDLKey(e.type == SDL_KEYDOWN, e.key.keysym.scancode, &k.repeat);
}

bool SDLForm_AltEnterTaken(const SDL_Event& e, SDL_Window* game, bool frameHeld) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
    const int enter = EnterIndex(e.key.keysym.scancode);
    if (enter < 0) return false;
    // What the keyboard did: SDL lets every held key go as a window loses
    // the keyboard, and takes a held key's next repeat for a new press as the
    // next window has it.
    const FollowedKey& k = g_lastKey;
    const bool followed = k.type == e.type && k.timestamp == e.key.timestamp && k.code == e.key.keysym.scancode;
    const bool heard = !followed || k.heard;
    const bool repeat = followed ? k.repeat : e.key.repeat != 0;
    bool& taken = g_enterTaken[enter];
    if (e.type == SDL_KEYUP) {
        const bool was = taken;
        if (heard) taken = false;
        return was;
    }
    if (repeat) return taken;
    // As over the game: Alt held makes it the system's key, with Control too an ordinary one.
    const uint16_t mod = e.key.keysym.mod;
    taken = (mod & KMOD_ALT) != 0 && (mod & KMOD_CTRL) == 0;
    if (taken && game) {
        WindowMessage command;
        command.kind = WindowMessageKind::kAltEnter;
        command.overForm = true;
        command.frameHeld = frameHeld;
        RunnerHost_SendWindowMessage(command);
    }
    return taken;
}

// ---------------------------------------------------------------------------
// Window

bool SDLForm_OffscreenDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

FormWindow::FormWindow() {
    // Before the game's window starts SDL's video, a box goes to the display
    // the environment names and nowhere else: SDL's own search would, on a
    // display that does not answer, probe further drivers (and print their
    // complaints) and end on one that draws off screen.
    std::optional<SDLScopedHint> driver;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && !SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const char* named = x11 && *x11 ? "x11" : wayland && *wayland ? "wayland" : nullptr;
        if (named) driver.emplace(SDL_HINT_VIDEODRIVER, named);
    }
    m_video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    driver.reset();
    // Where no box can be seen the caller prints its text instead.
    if (m_video && SDLForm_OffscreenDriver(SDL_GetCurrentVideoDriver())) {
        SDLServer_EndVideo();
        m_video = false;
    }
}

FormWindow::~FormWindow() {
    if (g_modal == m_own.Window()) g_modal = nullptr;
    // In front of the owner: the modeless form, where one is up.
    SDL_Window* side = g_side ? g_side->Window() : nullptr;
    m_own.Close(side ? side : m_owner);
    // With the display's connection lost, SDL's teardown of the form would
    // wait for the server for ever: the form is left for the process's end,
    // as the game's window is.
    if (m_video && !SDLServer_ConnectionLost()) SDLServer_EndVideo();
    if (m_quit) {
        // The game still has to see that it was asked to close.
        SDL_Event again{};
        again.type = SDL_QUIT;
        SDL_PushEvent(&again);
    }
}

bool FormWindow::Open(const char* caption, const SDL_Rect& rect, SDL_Window* owner) {
    // Nothing is asked of a display whose connection is lost: the caller prints instead.
    if (!m_video || m_own.Window() || SDLServer_ConnectionLost()) return false;
    // The place is asked of a window manager as the user's own, which it keeps.
    if (!m_own.Make(caption, rect, SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP)) return false;
    m_owner = owner;
    m_ownerId = owner ? SDL_GetWindowID(owner) : 0;
    m_ownerServer = SDLServer_Of(owner);
    if (owner) SDL_SetWindowModalFor(m_own.Window(), owner);
    g_modal = m_own.Window();
    return true;
}

bool FormWindow::OwnerEnds(const SDL_Event& e) const {
    if (!m_owner) return false;
    if (e.type == SDL_WINDOWEVENT) return e.window.windowID == m_ownerId && e.window.event == SDL_WINDOWEVENT_CLOSE;
    return SDLServer_EventOf(e, m_ownerServer).kind == SDLServerEvent::Kind::kDestroyed;
}

bool FormWindow::Next(SDL_Event* e) {
    for (;;) {
        // A lost display sends nothing more, and a quit signal (TERM, INT,
        // a hang-up) waits for no answer: the form ends, and the game's
        // pump then ends the game. Nor does a form up once the game's pump
        // has seen the game asked to quit (a box before its frame is over).
        if (SDLServer_ConnectionLost() || m_ownerEnded || g_QuitSignalled.load() || g_gameQuitting) return false;
        // Polled, not waited for: while SDL waits, an event it adds itself
        // (the close a window manager asks for) makes it send a wake-up to
        // the form's window over a second connection, which can reach the
        // server after the form has destroyed that window; the error it
        // leaves is read when video stops, and ends the process.
        if (!SDL_PollEvent(e)) {
            SDL_Delay(kPollMs);
            continue;
        }
        SDLForm_FollowKeys(*e);
        if (e->type == SDL_QUIT) {
            m_quit = true;
            return false;
        }
        if (m_own.DestroyedBy(*e)) return false;
        if (FormEventWindow(*e) == m_own.Id()) {
            if (!SDLForm_AltEnterTaken(*e, m_owner, true)) return true;
            // A display switched meanwhile may have put the game's window over it.
            SDLFormServer_RaiseOnly(m_own.Window());
            continue;
        }
        if (OwnerEnds(*e)) {
            // The game's window closed or destroyed ends the wait as a close
            // of the form does, and the game then ends in order as it would
            // at any other moment: its pump sees the event (put back), and a
            // window gone is asked nothing more that could end the process.
            m_ownerEnded = true;
            if (e->type == SDL_SYSWMEVENT) SDLServer_NoteGone(m_ownerServer);
            SDL_Event again = *e;
            SDL_PushEvent(&again);
            return false;
        }
        // The game's window waits while the form is up; a modeless one goes on.
        SDLForm_OfferSideEvent(*e);
    }
}

const char* SDLDialogForms_FontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }
