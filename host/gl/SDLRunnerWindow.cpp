// The main window on SDL: its creation for the GL device, its messages, keys
// and placement.
#include "host/gl/SDLRunnerWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/code/ScriptValue.h"
#include "engine/code/Utf8.h"
#include "host/gl/GLGPUDevice.h"
#include "host/gl/SDLErrorDialog.h"
#include "host/gl/SDLFormWindow.h"
#include "host/gl/SDLKeyCodes.h"
#include "host/gl/SDLWindowPlacement.h"

bool SDLDesktop_Mode(int32_t* width, int32_t* height, int32_t* bytesPerPixel, int32_t* refreshHz) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_DisplayMode mode;
    bool ok = SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (ok) {
        if (width) *width = mode.w;
        if (height) *height = mode.h;
        if (bytesPerPixel) *bytesPerPixel = static_cast<int32_t>(SDL_BYTESPERPIXEL(mode.format));
        if (refreshHz) *refreshHz = mode.refresh_rate;
    }
    SDLServer_EndVideo();
    return ok;
}

namespace {

// The window's icon, drawn here rather than loaded: a rounded tile shading
// from teal to deep blue with a white T on it.
constexpr int kIconSize = 32;

void DrawIcon(uint32_t* pixels) {
    constexpr int kRadius = 6;
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            // Outside the rounded corners stays transparent.
            const int cx = std::clamp(x, kRadius, kIconSize - 1 - kRadius);
            const int cy = std::clamp(y, kRadius, kIconSize - 1 - kRadius);
            const int dx = x - cx, dy = y - cy;
            uint32_t colour = 0;
            if (dx * dx + dy * dy <= kRadius * kRadius) {
                const uint32_t g = 0xA0u - static_cast<uint32_t>(y) * 3u;
                const uint32_t b = 0xB0u - static_cast<uint32_t>(y);
                colour = 0xFF000000u | 0x10u << 16 | g << 8 | b;
                const bool bar = y >= 7 && y <= 11 && x >= 7 && x <= 24;
                const bool stem = y >= 7 && y <= 25 && x >= 14 && x <= 17;
                if (bar || stem) colour = 0xFFFFFFFFu;
            }
            pixels[y * kIconSize + x] = colour;
        }
    }
}

void SetIcon(SDL_Window* window) {
    static uint32_t pixels[kIconSize * kIconSize];
    DrawIcon(pixels);
    SDL_Surface* icon = SDL_CreateRGBSurfaceFrom(pixels, kIconSize, kIconSize, 32, kIconSize * 4, 0x00FF0000u,
                                                 0x0000FF00u, 0x000000FFu, 0xFF000000u);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);  // copies the pixels
    SDL_FreeSurface(icon);
}

// When no display server answers, SDL falls back to a driver that shows
// nothing; only a run that asks for that driver by name gets a window there.
bool OnADisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return asked && std::strstr(asked, driver) != nullptr;
}

}  // namespace

SDLRunnerWindow::~SDLRunnerWindow() { Destroy(); }

bool SDLRunnerWindow::Create(int32_t width, int32_t height) {
    Destroy();
    m_createFailure.clear();
    if (width <= 0 || height <= 0) {
        m_createFailure = "no size";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        m_createFailure = SDL_GetError();
        return false;
    }
    if (!OnADisplay()) {
        m_createFailure = "no display server answered, and a window of SDL's off-screen driver is never seen";
        SDLServer_EndVideo();
        return false;
    }
    // The pixel format is chosen with the window, so the context's wishes go first.
    GLGPUDevice_AskWindowFormat();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    // A fullscreen game's window takes the game's size as its fullscreen mode.
    if (m_options & kWindowOptionFullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    if (m_options & kWindowOptionSizeable) flags |= SDL_WINDOW_RESIZABLE;
    if (m_options & kWindowOptionBorderless) flags |= SDL_WINDOW_BORDERLESS;
    m_stayUp.emplace(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SDL's GL library tries a context of its own on the server here: a
    // server that refuses it must not end the process.
    SDLServer_GuardCreation();
    m_window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    // The connection's loss is the watch's from here on (before, Xlib's own).
    m_server = SDLServer_Of(m_window);
    SDLServer_WatchConnection(m_server);
    if (m_window) SDLServer_AtMoment(SDLServerMoment::kWindowMade, m_server);
    char refused[384];
    SDLServer_EndCreation(m_window, refused, sizeof refused);
    if (!m_window) {
        m_createFailure = *refused ? refused : SDL_GetError();
        m_stayUp.reset();
        SDLServer_EndVideo();
        return false;
    }
    m_windowId = SDL_GetWindowID(m_window);
    m_shown = false;
    m_lastWidth = width;
    m_lastHeight = height;
    // The server's own events of the window, and no end of the process from
    // a request about it once another client has destroyed it.
    SDLServer_Guard(m_server);
    SDLServer_AtMoment(SDLServerMoment::kWindowGuarded, m_server);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    m_quitQueued = false;
    std::memset(m_focusKeymap, 0, sizeof m_focusKeymap);
    SDL_AddEventWatch(QueuedEvent, this);
    // The watch notes SDL's quit from now on; one queued before it is looked
    // for once, after it, so that none queued in between goes unnoted.
    SDL_Event quit;
    if (SDL_PeepEvents(&quit, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0) m_quitQueued = true;
    m_sizes.Reset(width, height);
    m_keys.Reset();
    m_lastKind = WindowSizeKind::kRestored;
    m_systemKeyDown = false;
    m_focusOutSerial = m_unmapSerial = m_minimiseMark = m_restoreMark = 0;
    m_focusOutUp = m_restoreWhenMinimised = false;
    m_runBegun = false;
    SDLForm_SetGameQuitting(false);
    // Where the focus goes to no window, only the root hears of it.
    SDLServer_FollowRootFocus(m_server);
    SetIcon(m_window);
    // Typed text comes as text events, whole characters in the keyboard's layout.
    SDL_StartTextInput();
    // A refusal leaves the window made; the GL device names it if its context fails.
    GLGPUDevice_SetWindow(m_window, refused);
    SDLServer_AtMoment(SDLServerMoment::kWindowReady, m_server);
    return true;
}

void SDLRunnerWindow::Destroy() {
    if (!m_window) return;
    SDLForm_OwnerGoing(m_window);  // an owned dialog goes first
    // With the display's connection gone the server has let go of the
    // window already, and SDL's own teardown would wait for ever for the
    // server's word that it is hidden: the window and SDL's video are left
    // as they are for the process's end (the video is never ended: this
    // window's hold on it stays).
    const bool lost = SDLServer_ConnectionLost();
    SDL_DelEventWatch(QueuedEvent, this);
    for (SDL_Cursor*& cursor : m_cursors) {
        if (cursor && !lost) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    if (GLGPUDevice_Window() == m_window) GLGPUDevice_SetWindow(nullptr);
    SDLWindow_Forget(m_window);
    if (!lost) SDL_DestroyWindow(m_window);
    SDLServer_Unguard(m_server);
    SDLServer_UnwatchConnection(m_server);
    m_server = SDLServerWindow{};
    m_window = nullptr;
    m_windowId = 0;
    m_globalMouseKnown = false;
    m_stayUp.reset();
    m_runBegun = false;
    SDLForm_SetGameQuitting(false);
    if (lost) return;
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    SDLServer_EndVideo();
}

bool SDLRunnerWindow::Live() const { return m_window && !SDLServer_ConnectionLost(); }

void SDLRunnerWindow::RunBegins() {
    if (!m_window) return;
    m_runBegun = true;
    SDLServer_RunBegins(m_server);
    SDLServer_AtMoment(SDLServerMoment::kRunBegun, m_server);
}

void SDLRunnerWindow::Show() {
    if (!Live()) return;
    SDLServer_AtMoment(SDLServerMoment::kWindowShown, m_server);
    // A window made fullscreen may be shown only now: it takes its place first.
    SDLWindow_CoverIfFullscreen(m_window);
    SDL_ShowWindow(m_window);
}

void SDLRunnerWindow::Focus() {
    if (Live()) SDL_RaiseWindow(m_window);
}

void SDLRunnerWindow::PostQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

bool SDLRunnerWindow::PumpMessages() {
    m_globalMouseKnown = false;
    if (!m_window) return true;
    bool running = true;
    SDL_Event event;
    WindowMessage messages[kSDLMaxMessagesPerEvent];
    // Once the connection is lost SDL reads nothing more of it (and what it
    // would answer with requests only fails): the pump only ends the game.
    // SDL's poll ends at the mark it puts behind what it read when it began;
    // an event queued behind the mark of a poll that a form's wait began (a
    // quit, a close or the window's destruction, which the form puts back
    // as its wait ends) comes only at the poll after: for those the watch
    // saw queued, the pump polls once more at once.
    for (int round = 0; round < 2; ++round) {
        while (!SDLServer_ConnectionLost() && SDL_PollEvent(&event)) {
            SDLForm_FollowKeys(event);
            if (SDLForm_OfferSideEvent(event)) continue;  // a modeless dialog's own
            bool quit = false;
            const int32_t count = Translate(event, messages, &quit);
            for (int32_t i = 0; i < count; ++i)
                if (!RunnerHost_SendWindowMessage(messages[i])) running = false;
            if (quit) running = false;
        }
        if (!running || !m_quitQueued) break;
    }
    m_quitQueued = false;
    // The display's connection is gone: the game ends as for a close.
    if (SDLServer_ConnectionLost()) {
        WindowMessage gone;
        gone.kind = WindowMessageKind::kDestroy;
        if (!RunnerHost_SendWindowMessage(gone)) running = false;
        running = false;
    }
    if (!running && m_runBegun) SDLForm_SetGameQuitting(true);
    return running;
}

bool SDLRunnerWindow::QuitPending() {
    if (!m_window) return false;
    // A lost connection ends the game as a close does; nothing more is read from it.
    if (SDLServer_ConnectionLost()) return true;
    const uint64_t now = SDL_GetTicks64();
    if (m_lastQuitLook == 0 || now - m_lastQuitLook >= kSDLQuitLookMilliseconds) {
        m_lastQuitLook = now;
        SDL_PumpEvents();
    }
    return m_quitQueued;
}

int SDLRunnerWindow::QueuedEvent(void* window, SDL_Event* event) {
    // Any thread may queue an event; the window's own come from SDL's reading of the display.
    SDLRunnerWindow& w = *static_cast<SDLRunnerWindow*>(window);
    if (event->type == SDL_QUIT) w.m_quitQueued = true;
    if (event->type == SDL_WINDOWEVENT && event->window.windowID == w.m_windowId &&
        event->window.event == SDL_WINDOWEVENT_CLOSE)
        w.m_quitQueued = true;
    if (event->type != SDL_SYSWMEVENT) return 1;
    const SDLServerEvent server = SDLServer_EventOf(*event, w.m_server);
    if (server.kind == SDLServerEvent::Kind::kDestroyed) w.m_quitQueued = true;
    // The keyboard as SDL reads the focus's return, which it does next, and
    // presses again what it finds held: however long after that the window
    // takes it from the queue (a decode's looks read the display ahead).
    if (server.kind == SDLServerEvent::Kind::kFocusIn) SDLServer_Keymap(w.m_server, w.m_focusKeymap);
    return 1;
}

namespace {

WindowMessage Message(WindowMessageKind kind) {
    WindowMessage message;
    message.kind = kind;
    return message;
}

WindowMessage Activation(WindowMessageKind kind, bool active) {
    WindowMessage message = Message(kind);
    message.active = active;
    return message;
}

// SDL's left, middle, right are 1, 2, 3; the engine's left, right, middle.
int32_t EngineButton(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 3;
        default: return 0;
    }
}

// The type of the key events the engine sends itself (SynthesizeKey), one
// of the application's own: no field of SDL's own key events can mark them
// apart, as SDL leaves their padding bytes as its stack held them. 0: none
// registered yet.
uint32_t g_engineKeyType = 0;

// The system wheel's step; the engine only reads the sign.
constexpr int32_t kWheelStep = 120;

}  // namespace

void SDLTouch_ClientPoint(float nx, float ny, int32_t width, int32_t height, int32_t* x, int32_t* y) {
    const float cx = std::clamp(nx, 0.0f, 1.0f), cy = std::clamp(ny, 0.0f, 1.0f);
    *x = std::min(static_cast<int32_t>(cx * static_cast<float>(width)), std::max(width - 1, 0));
    *y = std::min(static_cast<int32_t>(cy * static_cast<float>(height)), std::max(height - 1, 0));
}

int32_t SDLRunnerWindow::FingerSlot(int64_t fingerId, bool take) {
    bool anyDown = false;
    for (int32_t i = 0; i < 10; ++i) {
        if (!m_fingerDown[i]) continue;
        anyDown = true;
        if (m_fingerIds[i] == fingerId) return i;
    }
    if (!take) return -1;
    for (int32_t i = anyDown ? 1 : 0; i < 10; ++i) {
        if (m_fingerDown[i]) continue;
        m_fingerDown[i] = true;
        m_fingerIds[i] = fingerId;
        return i;
    }
    return -1;  // more fingers than devices
}

void SDLRunnerWindow::SizeMessage(WindowMessage* message, int32_t width, int32_t height, WindowSizeKind kind) {
    *message = Message(WindowMessageKind::kSize);
    message->width = width;
    message->height = height;
    message->sizeKind = kind;
    m_lastWidth = width;
    m_lastHeight = height;
    m_lastKind = kind;
}

int32_t SDLRunnerWindow::Translate(const SDL_Event& event, WindowMessage* messages, bool* quit) {
    *quit = false;
    int32_t count = 0;
    // The engine's own keys come back as key events of their own type.
    const bool engineKey = g_engineKeyType != 0 && event.type == g_engineKeyType;
    const uint32_t type =
        engineKey ? uint32_t{event.key.state == SDL_PRESSED ? SDL_KEYDOWN : SDL_KEYUP} : event.type;
    switch (type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = type == SDL_KEYDOWN;
            // Alt held makes it a system key, as pressing Alt itself does;
            // with Control held too it is an ordinary one.
            const uint16_t mod = event.key.keysym.mod;
            const bool system = (mod & KMOD_ALT) != 0 && (mod & KMOD_CTRL) == 0;
            if (down) m_systemKeyDown = system;
            bool right = false;
            const int32_t key = SDLKey_FromScancode(event.key.keysym.scancode, &right);
            if (key == 0) break;
            // A key the keyboard held through a focus change is still the
            // same press: SDL's release of it is none, its next repeat no
            // new press. The engine's own keys go as they are.
            bool repeat = event.key.repeat != 0;
            if (!engineKey && !m_keys.SDLKey(down, event.key.keysym.scancode, &repeat)) break;
            WindowMessage& message = messages[count++];
            message = Message(down ? WindowMessageKind::kKeyDown : WindowMessageKind::kKeyUp);
            message.key = key;
            message.repeat = down && repeat;
            message.system = system;
            message.right = right;
            if (!down) break;
            if (key == 13 && system) {
                // Alt+Enter is the keyboard-menu command; held, it toggles once.
                if (!message.repeat) messages[count++] = Message(WindowMessageKind::kAltEnter);
            } else if (!system && (key == 8 || key == 9 || key == 13 || key == 27)) {
                // Text events never carry control characters: these four type
                // from their key-downs, repeats included.
                WindowMessage& typed = messages[count++];
                typed = Message(WindowMessageKind::kChar);
                typed.code = static_cast<uint32_t>(key);
            }
            break;
        }
        case SDL_TEXTINPUT: {
            // A system key types nothing (Alt+letter is a menu key); its text
            // follows its key-down in the queue.
            if (m_systemKeyDown) break;
            // Whole code points: one above U+FFFF is one character.
            char text[sizeof event.text.text + 1];
            std::memcpy(text, event.text.text, sizeof event.text.text);
            text[sizeof event.text.text] = '\0';
            const char* cursor = text;
            while (count < kSDLMaxMessagesPerEvent) {
                const uint32_t code = UTF8_DecodeChar(cursor);
                if (code == 0) break;
                WindowMessage& typed = messages[count++];
                typed = Message(WindowMessageKind::kChar);
                typed.code = code;
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            WindowMessage& message = messages[count++];
            message = Message(WindowMessageKind::kMouseMove);
            message.x = event.motion.x;
            message.y = event.motion.y;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int32_t button = EngineButton(event.button.button);
            if (button == 0) break;
            WindowMessage& message = messages[count++];
            message = Message(event.type == SDL_MOUSEBUTTONDOWN ? WindowMessageKind::kButtonDown
                                                                : WindowMessageKind::kButtonUp);
            message.button = button;
            message.x = event.button.x;
            message.y = event.button.y;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const int32_t slot = FingerSlot(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
            if (slot < 0) break;
            if (event.type == SDL_FINGERUP) m_fingerDown[slot] = false;
            if (slot == 0) break;  // the mouse events of the emulation carry it
            int w = m_lastWidth, h = m_lastHeight;
            if (m_window) SDL_GetWindowSize(m_window, &w, &h);
            WindowMessage& message = messages[count++];
            message = Message(event.type == SDL_FINGERDOWN ? WindowMessageKind::kTouchDown
                              : event.type == SDL_FINGERUP ? WindowMessageKind::kTouchUp
                                                           : WindowMessageKind::kTouchMove);
            message.device = slot;
            SDLTouch_ClientPoint(event.tfinger.x, event.tfinger.y, w, h, &message.x, &message.y);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int32_t steps = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            if (steps == 0) break;  // sideways only
            WindowMessage& message = messages[count++];
            message = Message(WindowMessageKind::kWheel);
            message.delta = steps * kWheelStep;
            break;
        }
        case SDL_WINDOWEVENT: {
            if (!m_window || event.window.windowID != m_windowId) break;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SHOWN:
                    // The size message of the creation, which the engine
                    // expects first and passes over.
                    if (m_shown) break;
                    m_shown = true;
                    {
                        int w = 0, h = 0;
                        SDL_GetWindowSize(m_window, &w, &h);
                        SizeMessage(&messages[count++], w, h, WindowSizeKind::kRestored);
                    }
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_RESTORED: {
                    int w = 0, h = 0;
                    SDL_GetWindowSize(m_window, &w, &h);
                    bool beforeRequest = false;
                    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        w = event.window.data1;
                        h = event.window.data2;
                        beforeRequest = m_sizes.SizeEventStale(w, h);
                    }
                    const WindowSizeKind kind = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MAXIMIZED)
                                                    ? WindowSizeKind::kMaximised
                                                    : WindowSizeKind::kRestored;
                    // SDL repeats sizes (a resize gives two events, a window
                    // manager may confirm one): only changes go on.
                    if (w == m_lastWidth && h == m_lastHeight && kind == m_lastKind) break;
                    SizeMessage(&messages[count++], w, h, kind);
                    messages[count - 1].beforeRequest = beforeRequest;
                    break;
                }
                case SDL_WINDOWEVENT_MINIMIZED:
                    if (m_restoreWhenMinimised) Restore();
                    if (m_lastKind == WindowSizeKind::kMinimised) break;
                    SizeMessage(&messages[count++], 0, 0, WindowSizeKind::kMinimised);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    messages[count++] = Activation(WindowMessageKind::kActivateApp, true);
                    messages[count++] = Activation(WindowMessageKind::kNonClientActivate, true);
                    messages[count++] = Activation(WindowMessageKind::kActivate, true);
                    messages[count++] = Message(WindowMessageKind::kSetFocus);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST: {
                    // SDL does not say which window took the focus: one of the
                    // game's own forms is no other application's.
                    messages[count++] = Activation(WindowMessageKind::kNonClientActivate, false);
                    WindowMessage& deactivate = messages[count++];
                    deactivate = Activation(WindowMessageKind::kActivate, false);
                    deactivate.otherApp = FocusTakenByAnotherApplication();
                    messages[count++] = Activation(WindowMessageKind::kActivateApp, false);
                    messages[count++] = Message(WindowMessageKind::kKillFocus);
                    break;
                }
                case SDL_WINDOWEVENT_CLOSE: messages[count++] = Message(WindowMessageKind::kClose); break;
                default: break;
            }
            break;
        }
        case SDL_SYSWMEVENT: {
            const SDLServerEvent server = SDLServer_EventOf(event, m_server);
            if (!m_window) break;
            if (event.syswm.msg) m_sizes.ServerEventSeen();
            if (server.kind == SDLServerEvent::Kind::kKeyPress || server.kind == SDLServerEvent::Kind::kKeyRelease) {
                m_keys.ServerKey(server.kind == SDLServerEvent::Kind::kKeyPress, server.keycode, server.time);
            } else {
                m_keys.ServerOther();
            }
            // Keys let go while another window had the focus are up again.
            // SDL's own key events as the focus comes back go by the keyboard
            // as SDL read it then; the keymap event the server sends right
            // after the focus-in then tells what it held before the key
            // events that follow (a key pressed since the focus came back is
            // a press, not a repeat).
            if (server.kind == SDLServerEvent::Kind::kFocusIn) m_keys.ServerKeymap(m_focusKeymap);
            if (server.kind == SDLServerEvent::Kind::kKeymap) m_keys.ServerKeymap(server.keys);
            if (server.kind == SDLServerEvent::Kind::kFocusOut) {
                m_focusOutSerial = server.serial;
                m_focusOutUp = server.focusUp;
            }
            if (server.kind == SDLServerEvent::Kind::kUnmapped) m_unmapSerial = server.serial;
            if (server.kind == SDLServerEvent::Kind::kDestroyed) {
                // Another client destroyed the window: the game ends as for a close.
                SDLServer_NoteGone(m_server);
                messages[count++] = Message(WindowMessageKind::kDestroy);
            } else if (server.kind == SDLServerEvent::Kind::kConfigure) {
                m_sizes.ServerReported(server.serial, server.width, server.height);
            }
            break;
        }
        case SDL_QUIT: *quit = true; break;
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERDEVICEREMAPPED: messages[count++] = Message(WindowMessageKind::kDeviceChange); break;
        default: break;
    }
    return count;
}

bool SDLRunnerWindow::FocusTakenByAnotherApplication() {
    // The unmap of the window's own minimise, and the focus-out it made, came
    // after the minimise was asked and before any way back.
    const bool restoredSince = m_restoreMark > m_minimiseMark;
    if (m_minimiseMark != 0 && m_unmapSerial >= m_minimiseMark && m_focusOutSerial >= m_unmapSerial &&
        (!restoredSince || m_focusOutSerial < m_restoreMark))
        return false;
    if (!m_focusOutUp) {
        // The events queued after the loss are the server's word of what
        // followed it, in its order (a look, taking none).
        SDL_Event queued[kFocusLookAhead];
        const int n = SDL_PeepEvents(queued, kFocusLookAhead, SDL_PEEKEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT);
        // The root's word that the focus went to no window comes first where
        // it did; the window's (or another of ours') focus-in by the pointer
        // follows where the pointer was over it then.
        bool toNoWindow = false;
        for (int i = 0; i < n; ++i) {
            const SDLServerFocusIn in = SDLServer_FocusInOf(queued[i], m_server);
            if (in == SDLServerFocusIn::kNone) continue;
            if (in == SDLServerFocusIn::kNoWindow) {
                toNoWindow = true;
                continue;
            }
            if (in != SDLServerFocusIn::kWindow) return false;
            if (!toNoWindow) return true;
            break;
        }
    }
    return !SDLForm_KeyboardIsOwn(m_window);
}

bool SDLRunnerWindow::IsActive() {
    return !m_window || (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) == 0;
}

void SDLRunnerWindow::ClientSize(int32_t* width, int32_t* height) {
    int w = 0, h = 0;
    if (m_window) SDL_GetWindowSize(m_window, &w, &h);
    *width = w;
    *height = h;
}

namespace {

// SDL's shape for each RunnerCursor; it has no up arrow and no help cursor,
// so those show the arrow.
constexpr SDL_SystemCursor kSystemCursors[15] = {
    SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_IBEAM,
    SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZENWSE,  SDL_SYSTEM_CURSOR_SIZEWE,
    SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_WAIT,   SDL_SYSTEM_CURSOR_HAND,      SDL_SYSTEM_CURSOR_NO,
    SDL_SYSTEM_CURSOR_WAITARROW, SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_SIZEALL,
};

static_assert(SDL_NUM_SYSTEM_CURSORS <= 15, "one kept cursor per system cursor");

bool VideoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

void SDLRunnerWindow::SetCursor(int32_t cursor) {
    if (!Live()) return;
    const RunnerCursor shape = RunnerCursor_ForType(cursor);
    if (shape == RunnerCursor::kNone) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    const SDL_SystemCursor system = kSystemCursors[static_cast<int32_t>(shape)];
    SDL_Cursor*& made = m_cursors[system];
    if (!made) made = SDL_CreateSystemCursor(system);
    if (made) SDL_SetCursor(made);
    SDL_ShowCursor(SDL_ENABLE);
}

bool SDLRunnerWindow::ClientPosition(int32_t* x, int32_t* y) {
    int px = 0, py = 0;
    if (m_window) SDL_GetWindowPosition(m_window, &px, &py);
    *x = px;
    *y = py;
    return m_window != nullptr;
}

void SDLRunnerWindow::SetClientPosition(int32_t x, int32_t y) {
    if (Live()) SDL_SetWindowPosition(m_window, x, y);
}

bool SDLRunnerWindow::FrameExtents(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    if (Live() && SDLServer_FrameExtents(m_server, left, top, right, bottom)) return true;
    int t = 0, l = 0, b = 0, r = 0;
    // A window manager that reports no frame leaves the widths at 0.
    if (Live()) SDL_GetWindowBordersSize(m_window, &t, &l, &b, &r);
    *left = l;
    *top = t;
    *right = r;
    *bottom = b;
    return m_window != nullptr;
}

void SDLRunnerWindow::NoteSizeRequest() {
    if (Live()) m_sizes.Asked(SDLServer_Mark(m_server), -1, -1);
}

void SDLRunnerWindow::SetClientSize(int32_t width, int32_t height, bool centre, bool fullscreen) {
    if (!Live() || width <= 0 || height <= 0) return;
    // What the window system reports from now on answers this request; a
    // fullscreen window takes its display's size. The size the window has
    // already, asked again while the display counts down to it, is no new
    // request: a resize from outside meanwhile stays the window's.
    const bool wasFullscreen = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (fullscreen || wasFullscreen || width != m_sizes.serverWidth() || height != m_sizes.serverHeight()) {
        const uint64_t mark = SDLServer_Mark(m_server);
        m_sizes.Asked(mark, width, height);
        int32_t bounds[4] = {};
        if (fullscreen && DisplayBounds(WindowDisplay(), bounds) &&
            (bounds[2] - bounds[0] != width || bounds[3] - bounds[1] != height))
            m_sizes.Asked(mark, bounds[2] - bounds[0], bounds[3] - bounds[1]);
    }
    if (fullscreen) {
        SDL_SetWindowSize(m_window, width, height);
        SDLWindow_SetFullscreen(m_window, SDL_WINDOW_FULLSCREEN);
        return;
    }
    if (wasFullscreen) SDLWindow_SetFullscreen(m_window, 0);
    SDL_SetWindowSize(m_window, width, height);
    if (centre) SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void SDLRunnerWindow::SetTitle(const char* utf8) {
    if (Live()) SDL_SetWindowTitle(m_window, utf8 ? utf8 : "");
}

void SDLRunnerWindow::SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) {
    if (!Live()) return;
    // SDL takes no "none": the smallest and a size no display reaches stand for it.
    constexpr int32_t kNoMaximum = 1 << 16;
    SDL_SetWindowMinimumSize(m_window, minWidth > 0 ? minWidth : 1, minHeight > 0 ? minHeight : 1);
    SDL_SetWindowMaximumSize(m_window, maxWidth > 0 ? maxWidth : kNoMaximum, maxHeight > 0 ? maxHeight : kNoMaximum);
}

void SDLRunnerWindow::GlobalMouse(int* x, int* y) {
    // Without a window nothing is pumped, so nothing is kept.
    if ((!m_window || !m_globalMouseKnown) && !SDLServer_ConnectionLost()) {
        SDL_GetGlobalMouseState(&m_globalMouseX, &m_globalMouseY);
        m_globalMouseKnown = m_window != nullptr;
    }
    *x = m_globalMouseX;
    *y = m_globalMouseY;
}

bool SDLRunnerWindow::MousePosition(int32_t device, int32_t* x, int32_t* y) {
    *x = *y = 0;
    if (!m_window || device != 0) return false;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    GlobalMouse(&gx, &gy);
    SDL_GetWindowPosition(m_window, &wx, &wy);
    *x = gx - wx;
    *y = gy - wy;
    return true;
}

void SDLRunnerWindow::WarpMouse(int32_t x, int32_t y) {
    m_globalMouseKnown = false;
    if (Live()) SDL_WarpMouseInWindow(m_window, x, y);
}

bool SDLRunnerWindow::DesktopMousePosition(int32_t* x, int32_t* y) {
    *x = *y = 0;
    if (!VideoUp()) return false;
    int gx = 0, gy = 0;
    GlobalMouse(&gx, &gy);
    *x = gx;
    *y = gy;
    return true;
}

bool SDLRunnerWindow::WarpMouseDesktop(int32_t x, int32_t y) {
    m_globalMouseKnown = false;
    return VideoUp() && !SDLServer_ConnectionLost() && SDL_WarpMouseGlobal(x, y) == 0;
}

int32_t SDLRunnerWindow::DisplayCount() {
    if (!VideoUp()) return 0;
    const int count = SDL_GetNumVideoDisplays();
    return count > 0 ? count : 0;
}

int32_t SDLRunnerWindow::WindowDisplay() {
    const int index = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
    return index > 0 ? index : 0;
}

bool SDLRunnerWindow::DisplayBounds(int32_t display, int32_t rect[4]) {
    SDL_Rect r{};
    if (!VideoUp() || SDL_GetDisplayBounds(display, &r) != 0) return false;
    rect[0] = r.x;
    rect[1] = r.y;
    rect[2] = r.x + r.w;
    rect[3] = r.y + r.h;
    return true;
}

bool SDLRunnerWindow::WorkArea(int32_t display, int32_t rect[4]) {
    int32_t bounds[4] = {};
    if (!DisplayBounds(display, bounds)) return false;
    if (!Live() || !SDLServer_WorkArea(m_server, bounds, rect)) std::copy(bounds, bounds + 4, rect);
    return true;
}

bool SDLRunnerWindow::SetDisplayMode(int32_t width, int32_t height, int32_t refreshHz, int32_t bitsPerPixel,
                                     bool testOnly) {
    if (!Live()) return false;
    const int display = WindowDisplay();
    SDL_DisplayMode current;
    if (SDL_GetCurrentDisplayMode(display, &current) != 0) return false;
    // Fields of 0 or less keep the current mode's; the depth counts bytes
    // per pixel as the desktop-mode query does.
    const int wantW = width > 0 ? width : current.w;
    const int wantH = height > 0 ? height : current.h;
    const int wantHz = refreshHz > 0 ? refreshHz : current.refresh_rate;
    const int wantBits = bitsPerPixel > 0 ? bitsPerPixel : static_cast<int>(SDL_BYTESPERPIXEL(current.format)) * 8;
    const int modes = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < modes; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
        if (mode.w != wantW || mode.h != wantH || mode.refresh_rate != wantHz ||
            static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8 != wantBits)
            continue;
        return testOnly || SDL_SetWindowDisplayMode(m_window, &mode) == 0;
    }
    return false;
}

bool SDLRunnerWindow::ShowBox(const char* text, const char* caption) {
    // Start-up errors come before the window exists and need a box all the same.
    return SDLDialog_MayBlock() && ShowFormBox(text, caption);
}

bool SDLRunnerWindow::ShowFormBox(const char* text, const char* caption) {
    // A hidden window would keep its box out of sight under some window managers.
    SDL_Window* owner = Live() && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) ? m_window : nullptr;
    const char* title = caption ? caption : m_window ? SDL_GetWindowTitle(m_window) : "";
    const SDL_MessageBoxButtonData ok = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                                         1, "OK"};
    const SDL_MessageBoxData data = {SDL_MESSAGEBOX_INFORMATION, owner, title, text ? text : "", 1, &ok, nullptr};
    int chosen = -1;
    return SDLMessageBox_Show(&data, &chosen) == 0;
}

bool SDLRunnerWindow::ScreenMetrics(int32_t* width, int32_t* height, int32_t* captionHeight, int32_t* frameHeight) {
    *width = *height = *captionHeight = *frameHeight = 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_DisplayMode mode;
    const bool ok = SDL_GetDesktopDisplayMode(0, &mode) == 0;
    if (ok) {
        *width = mode.w;
        *height = mode.h;
    }
    // The frame is the window manager's and known only once a framed window
    // is up; the top counts the caption and the frame above it.
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    if (m_window && FrameExtents(&left, &top, &right, &bottom) && top > bottom) {
        m_captionHeight = top - bottom;
        m_frameHeight = bottom;
    }
    *captionHeight = m_captionHeight > 0 ? m_captionHeight : kSDLDefaultCaptionHeight;
    *frameHeight = m_captionHeight > 0 ? m_frameHeight : kSDLDefaultFrameHeight;
    SDLServer_EndVideo();
    return ok;
}

bool SDLRunnerWindow::KeyDirect(int32_t key) {
    if (!VideoUp()) return false;
    if (!SDLServer_ConnectionLost()) SDL_PumpEvents();  // the state as of now, not as of the last pump
    Uint32 mask = 0;
    switch (key) {
        case 1: mask = SDL_BUTTON_LMASK; break;
        case 2: mask = SDL_BUTTON_RMASK; break;
        case 4: mask = SDL_BUTTON_MMASK; break;
        case 5: mask = SDL_BUTTON_X1MASK; break;
        case 6: mask = SDL_BUTTON_X2MASK; break;
        default: break;
    }
    if (mask != 0) return (SDL_GetGlobalMouseState(nullptr, nullptr) & mask) != 0;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    return SDLKey_IsDown(state, count, key);
}

bool SDLRunnerWindow::NumLockOn() {
    if (!VideoUp()) return false;
    // On, and the key not held at this moment.
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    return (SDL_GetModState() & KMOD_NUM) != 0 && !SDLKey_IsDown(state, count, 144);
}

void SDLRunnerWindow::SynthesizeKey(int32_t key, bool down) {
    const int32_t scancode = SDLKey_ToScancode(key);
    if (scancode == 0 || !VideoUp()) return;
    if (g_engineKeyType == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type == static_cast<Uint32>(-1)) return;
        g_engineKeyType = type;
    }
    if (key == 144 && down) SDL_SetModState(static_cast<SDL_Keymod>(SDL_GetModState() ^ KMOD_NUM));
    SDL_Event event{};
    event.type = g_engineKeyType;
    event.key.timestamp = SDL_GetTicks();
    event.key.windowID = m_windowId;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    event.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
    SDL_PushEvent(&event);
}

void SDLRunnerWindow::SetMouseCapture(bool on) {
    if (Live()) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

char* SDLRunnerWindow::ClipboardGetText() {
    if (!VideoUp() || SDLServer_ConnectionLost()) return nullptr;
    char* text = SDL_GetClipboardText();
    char* copy = text && *text ? String_Duplicate(text) : nullptr;
    SDL_free(text);
    return copy;
}

bool SDLRunnerWindow::ClipboardHasText() {
    return VideoUp() && !SDLServer_ConnectionLost() && SDL_HasClipboardText() == SDL_TRUE;
}

bool SDLRunnerWindow::ClipboardSetText(const char* utf8) {
    return VideoUp() && !SDLServer_ConnectionLost() && SDL_SetClipboardText(utf8 ? utf8 : "") == 0;
}

void SDLRunnerWindow::BringToFront() {
    if (!Live()) return;
    SDL_ShowWindow(m_window);
    SDL_RaiseWindow(m_window);
}

void SDLRunnerWindow::SetMinimised(bool minimised) {
    if (!Live()) return;
    if (minimised) {
        m_minimiseMark = SDLServer_Mark(m_server);
        m_restoreWhenMinimised = false;
        SDL_MinimizeWindow(m_window);
    } else if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) {
        Restore();
    } else if (m_minimiseMark > m_restoreMark) {
        // Asked up before the way down has shown (the focus gone to another
        // application and back inside one frame): up once it has.
        m_restoreWhenMinimised = true;
    }
}

void SDLRunnerWindow::Restore() {
    m_restoreWhenMinimised = false;
    m_restoreMark = SDLServer_Mark(m_server);
    SDL_RestoreWindow(m_window);
}
