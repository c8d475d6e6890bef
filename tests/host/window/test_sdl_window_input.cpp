// The SDL window on a real X server: key presses made through the server's
// test extension and events put into SDL's queue go through the pump and the
// engine's window procedure into the real keyboard and mouse state; the
// window's style, icon, clipboard, screen metrics and key queries.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/input/InputState.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/MainWindow.h"
#include "engine/runstate/RunnerHost.h"
#include "host/gl/SDLDialogForms.h"
#include "host/gl/SDLMessageBox.h"
#include "host/gl/SDLModelessForm.h"
#include "host/gl/SDLRunnerWindow.h"
#include "host/gl/SDLWindowServer.h"
#include "tests/host/DisplayTestSupport.h"

// Last: Xlib's macros (None, Bool, ...) must not reach the headers above
// (SDL_syswm.h includes Xlib too).
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace test_sdl_window_input {

using K = WindowMessageKind;

class SDLWindowInputTest : public displaytest::WindowSystemTest {
protected:
    void SetUp() override {
        WindowSystemTest::SetUp();
        if (!HasWindowSystem()) return;
        IO_Init();
        Window_ResetMainState();
        m_oldWindow = RunnerHost_SetWindow(&window);
        // The window is made here rather than by Window_Create, which installs
        // the engine's window procedure; the test installs it itself.
        m_oldProcedure = RunnerHost_SetWindowProcedure(Window_Proc);
        ASSERT_TRUE(window.Create(160, 120));
        window.Show();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window.Handle(), &info)) << SDL_GetError();
        ASSERT_EQ(SDL_SYSWM_X11, info.subsystem);
        m_display = info.info.x11.display;
        m_xwindow = info.info.x11.window;
        // Keys go to the window with the focus; the pointer stays inside too.
        SDL_WarpMouseInWindow(window.Handle(), 80, 60);
        SDL_SetWindowInputFocus(window.Handle());
        Settle();
        IO_ClearInputState();
        IO_Update();  // the first update seeds the pending state from the frame
    }
    void TearDown() override {
        for (KeySym sym : m_held) FakeKey(sym, false);
        if (HasWindowSystem()) {
            window.Destroy();
            RunnerHost_SetWindow(m_oldWindow);
            RunnerHost_SetWindowProcedure(m_oldProcedure);
            IO_Shutdown();
            Window_ResetMainState();
        }
        WindowSystemTest::TearDown();
    }

    // Pumps for a short while so that what the server sent has arrived.
    void Settle() {
        XSync(m_display, False);
        for (int i = 0; i < 10; ++i) {
            window.PumpMessages();
            SDL_Delay(5);
        }
    }
    // Pumps until the condition holds, waiting for SDL's next event between
    // pumps; false once a deadline far beyond any machine's need has passed.
    bool PumpUntil(const std::function<bool()>& condition) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            XSync(m_display, False);
            m_running = window.PumpMessages() && m_running;
            if (condition()) return true;
            SDL_WaitEventTimeout(nullptr, 10);
        }
        return false;
    }
    void FakeKey(KeySym sym, bool down) {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        ASSERT_NE(0, code) << XKeysymToString(sym);
        XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime);
        XSync(m_display, False);
        if (down) {
            m_held.push_back(sym);
        } else {
            std::erase(m_held, sym);
        }
    }
    // Another window on the display, mapped, so that it can take the focus.
    void MapOtherWindow(Window* other) {
        *other = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 40, 40, 0, 0, 0);
        XMapWindow(m_display, *other);
        XWindowAttributes seen{};
        for (int i = 0; i < 400 && (XGetWindowAttributes(m_display, *other, &seen), seen.map_state != IsViewable); ++i)
            SDL_Delay(5);
        ASSERT_EQ(IsViewable, seen.map_state);
    }
    // Another window mapped to take the focus, and Alt held down, its press taken by a frame.
    static constexpr int32_t kAlt = 18;
    void HoldAltBesideAnotherWindow(Window* other) {
        ASSERT_NO_FATAL_FAILURE(MapOtherWindow(other));
        FakeKey(XK_Alt_L, true);
        ASSERT_TRUE(PumpUntil([] { return PendingDown(kAlt); }));
        IO_Update();
    }
    // The input focus given to a window, as a window manager gives it, and carried out by the server.
    void FocusOn(Window to) {
        XSetInputFocus(m_display, to, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }
    static const PendingInputState& Pending() { return IO_GetPendingInputState(); }
    static const InputState& Frame() { return IO_GetInputState(); }
    static bool PendingDown(int32_t key) { return Pending().keyDown[key] != 0; }

    // SDL's word that the window lost the focus, as its pump would take it.
    SDL_Event FocusLost() const {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window.Handle());
        e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        return e;
    }
    void Push(SDL_Event event) {
        if (event.type == SDL_WINDOWEVENT) event.window.windowID = SDL_GetWindowID(window.Handle());
        ASSERT_EQ(1, SDL_PushEvent(&event)) << SDL_GetError();
    }

    SDLRunnerWindow window;
    Display* m_display = nullptr;
    Window m_xwindow = 0;
    bool m_running = true;

private:
    IRunnerWindow* m_oldWindow = nullptr;
    WindowProcedure m_oldProcedure = nullptr;
    std::vector<KeySym> m_held;
};

struct RealKey {
    KeySym sym;
    int32_t key;
};

TEST_F(SDLWindowInputTest, RealKeysArriveWithTheirCodes) {
    const RealKey keys[] = {
        {XK_a, 65},         {XK_q, 81},          {XK_z, 90},        {XK_0, 48},      {XK_7, 55},
        {XK_F1, 112},       {XK_F5, 116},        {XK_F12, 123},     {XK_Left, 37},   {XK_Up, 38},
        {XK_Right, 39},     {XK_Down, 40},       {XK_Escape, 27},   {XK_Tab, 9},     {XK_BackSpace, 8},
        {XK_space, 32},     {XK_Home, 36},       {XK_End, 35},      {XK_Prior, 33},  {XK_Next, 34},
        {XK_Insert, 45},    {XK_Delete, 46},     {XK_semicolon, 186}, {XK_comma, 188}, {XK_slash, 191},
        {XK_bracketleft, 219}, {XK_apostrophe, 222}, {XK_grave, 192}, {XK_KP_Divide, 111}, {XK_KP_Multiply, 106},
    };
    for (const RealKey& k : keys) {
        SCOPED_TRACE(XKeysymToString(k.sym));
        FakeKey(k.sym, true);
        ASSERT_TRUE(PumpUntil([&] { return PendingDown(k.key); }));
        IO_Update();
        EXPECT_TRUE(Frame().keyDown[k.key]);
        EXPECT_TRUE(Frame().keyPressed[k.key]);
        EXPECT_EQ(k.key, Frame().keyboardLastKey);
        FakeKey(k.sym, false);
        ASSERT_TRUE(PumpUntil([&] { return !PendingDown(k.key); }));
        IO_Update();
        EXPECT_FALSE(Frame().keyDown[k.key]);
        EXPECT_TRUE(Frame().keyReleased[k.key]);
    }
    EXPECT_TRUE(m_running);
}

TEST_F(SDLWindowInputTest, BothShiftsReportTheirSidesAndReleasingOneKeepsTheShiftDown) {
    FakeKey(XK_Shift_L, true);
    FakeKey(XK_Shift_R, true);
    ASSERT_TRUE(PumpUntil([] { return PendingDown(160) && PendingDown(161); }));
    IO_Update();
    EXPECT_TRUE(Frame().keyDown[16]);
    EXPECT_TRUE(Frame().keyPressed[160]);
    EXPECT_TRUE(Frame().keyPressed[161]);

    FakeKey(XK_Shift_R, false);
    ASSERT_TRUE(PumpUntil([] { return !PendingDown(161); }));
    IO_Update();
    EXPECT_TRUE(Frame().keyReleased[161]);
    EXPECT_FALSE(Frame().keyReleased[160]);
    EXPECT_TRUE(Frame().keyDown[160]);
    EXPECT_TRUE(Frame().keyDown[16]);
    EXPECT_FALSE(Frame().keyReleased[16]);

    FakeKey(XK_Shift_L, false);
    ASSERT_TRUE(PumpUntil([] { return !PendingDown(160); }));
    IO_Update();
    EXPECT_TRUE(Frame().keyReleased[160]);
    EXPECT_TRUE(Frame().keyReleased[16]);
    EXPECT_FALSE(Frame().keyDown[16]);
}

TEST_F(SDLWindowInputTest, ControlSidesComeAsTheSharedCodeThenTheSide) {
    FakeKey(XK_Control_R, true);
    ASSERT_TRUE(PumpUntil([] { return PendingDown(17); }));
    ASSERT_TRUE(PumpUntil([] { return PendingDown(163); }));
    EXPECT_FALSE(PendingDown(162));
    FakeKey(XK_Control_R, false);
    ASSERT_TRUE(PumpUntil([] { return !PendingDown(17) && !PendingDown(163); }));
}

TEST_F(SDLWindowInputTest, EnterTypesCarriageReturnAndLettersTypeText) {
    FakeKey(XK_Return, true);
    ASSERT_TRUE(PumpUntil([] { return PendingDown(13); }));
    FakeKey(XK_Return, false);
    IO_Update();
    EXPECT_EQ(13, Frame().keyboardLastChar);
    EXPECT_STREQ("", IO_GetKeyboardString());  // a control character is not text

    FakeKey(XK_h, true);
    FakeKey(XK_h, false);
    FakeKey(XK_i, true);
    FakeKey(XK_i, false);
    ASSERT_TRUE(PumpUntil([] { return Pending().keyboardLastChar == 'i'; }));
    IO_Update();
    EXPECT_STREQ("hi", IO_GetKeyboardString());
}

TEST_F(SDLWindowInputTest, TypedTextKeepsACharacterAboveTheBasicPlaneWhole) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "x\xF0\x9F\x98\x80y");
    Push(text);
    ASSERT_TRUE(PumpUntil([] { return Pending().keyboardLastChar == 'y'; }));
    IO_Update();
    EXPECT_EQ(3, IO_GetKeyboardStringCount());
    EXPECT_EQ(uint32_t('x'), Frame().keyboardString[0]);
    EXPECT_EQ(0x1F600u, Frame().keyboardString[1]);
    EXPECT_EQ(uint32_t('y'), Frame().keyboardString[2]);
    EXPECT_STREQ("x\xF0\x9F\x98\x80y", IO_GetKeyboardString());
}

TEST_F(SDLWindowInputTest, MouseButtonsAndTheWheelReachTheFrameState) {
    struct Case {
        uint8_t sdl;
        int32_t engine;
    };
    for (const Case c : {Case{SDL_BUTTON_LEFT, 1}, Case{SDL_BUTTON_RIGHT, 2}, Case{SDL_BUTTON_MIDDLE, 3}}) {
        SCOPED_TRACE(c.engine);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = c.sdl;
        e.button.state = SDL_PRESSED;
        e.button.x = 30;
        e.button.y = 40;
        Push(e);
        ASSERT_TRUE(PumpUntil([&] { return Pending().mouse.held[c.engine - 1] != 0; }));
        IO_Update();
        EXPECT_TRUE(Frame().mouse[0].pressed[c.engine - 1]);
        EXPECT_EQ(c.engine, Frame().mouse[0].button);
        EXPECT_EQ(c.engine, Frame().mouse[0].lastButton);
        e.type = SDL_MOUSEBUTTONUP;
        e.button.state = SDL_RELEASED;
        Push(e);
        ASSERT_TRUE(PumpUntil([&] { return Pending().mouse.held[c.engine - 1] == 0; }));
        IO_Update();
        EXPECT_TRUE(Frame().mouse[0].released[c.engine - 1]);
        EXPECT_EQ(0, Frame().mouse[0].button);
    }
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 17;
    move.motion.y = 23;
    Push(move);
    ASSERT_TRUE(PumpUntil([] { return Pending().mouse.x == 17 && Pending().mouse.y == 23; }));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    Push(wheel);
    ASSERT_TRUE(PumpUntil([] { return Pending().mouse.wheelUp != 0; }));
    IO_Update();
    EXPECT_TRUE(Frame().mouse[0].wheelUp);
    EXPECT_FALSE(Frame().mouse[0].wheelDown);
    wheel.wheel.y = -1;
    Push(wheel);
    ASSERT_TRUE(PumpUntil([] { return Pending().mouse.wheelDown != 0; }));
    IO_Update();
    EXPECT_TRUE(Frame().mouse[0].wheelDown);
    EXPECT_FALSE(Frame().mouse[0].wheelUp);
}

TEST_F(SDLWindowInputTest, ClosingTheWindowOrQuittingEndsThePump) {
    for (bool close : {true, false}) {
        SDL_Event e{};
        if (close) {
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
        } else {
            e.type = SDL_QUIT;
        }
        Push(e);
        EXPECT_FALSE(window.PumpMessages()) << close;
        EXPECT_TRUE(window.PumpMessages()) << close;
    }
}

TEST_F(SDLWindowInputTest, AltF4WithoutAnExitTargetQuits) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_F4;
    e.key.keysym.mod = KMOD_LALT;
    Push(e);
    EXPECT_FALSE(window.PumpMessages());
    EXPECT_FALSE(PendingDown(115));
}

// The focus lost to another client's window is lost to another application.
TEST_F(SDLWindowInputTest, FocusEventsActivateAndDeactivateInTheEnginesOrder) {
    WindowMessage out[kSDLMaxMessagesPerEvent];
    bool quit = false;
    Window other = 0;
    ASSERT_NO_FATAL_FAILURE(MapOtherWindow(&other));
    FocusOn(other);
    SDL_PumpEvents();
    SDL_Event e = FocusLost();
    ASSERT_EQ(4, window.Translate(e, out, &quit));
    EXPECT_EQ(K::kNonClientActivate, out[0].kind);
    EXPECT_FALSE(out[0].active);
    EXPECT_EQ(K::kActivate, out[1].kind);
    EXPECT_FALSE(out[1].active);
    EXPECT_TRUE(out[1].otherApp);
    EXPECT_EQ(K::kActivateApp, out[2].kind);
    EXPECT_FALSE(out[2].active);
    EXPECT_EQ(K::kKillFocus, out[3].kind);

    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    ASSERT_EQ(4, window.Translate(e, out, &quit));
    EXPECT_EQ(K::kActivateApp, out[0].kind);
    EXPECT_TRUE(out[0].active);
    EXPECT_EQ(K::kNonClientActivate, out[1].kind);
    EXPECT_TRUE(out[1].active);
    EXPECT_EQ(K::kActivate, out[2].kind);
    EXPECT_TRUE(out[2].active);
    EXPECT_EQ(K::kSetFocus, out[3].kind);

    // Another window's events are not this window's.
    e.window.windowID += 1000;
    EXPECT_EQ(0, window.Translate(e, out, &quit));
    EXPECT_FALSE(quit);
    XDestroyWindow(m_display, other);
    XSync(m_display, False);
}

// The game's own form taking the keyboard is no other application: the
// window is deactivated (its keys let go) but not in another's favour.
TEST_F(SDLWindowInputTest, TheFocusLostToTheGamesOwnFormIsNoOtherApplications) {
    SDLDialogForms forms(&window);
    ModelessDialog dialog;
    dialog.kind = DialogKind::kMessage;
    dialog.caption = "Form";
    dialog.text = "saved";
    dialog.limit = 16;
    ASSERT_TRUE(forms.ShowModeless(dialog, [](DialogAnswer, const std::string&, const std::string&) {}));
    ASSERT_TRUE(PumpUntil([&] { return SDL_GetKeyboardFocus() == forms.Modeless()->Window(); }));
    WindowMessage out[kSDLMaxMessagesPerEvent];
    bool quit = false;
    ASSERT_EQ(4, window.Translate(FocusLost(), out, &quit));
    EXPECT_EQ(K::kActivate, out[1].kind);
    EXPECT_FALSE(out[1].active);
    EXPECT_FALSE(out[1].otherApp);
    EXPECT_EQ(K::kActivateApp, out[2].kind);
    forms.CloseModeless();
}

// Where the focus went is the server's word of the moment it went, read in
// order, whatever came after before the window read it: another client's
// window that takes the focus and gives it back before the window reads
// either took it from another application, as one that keeps it does; one
// of the game's own windows, or the pointer's root with the pointer over
// the game's window then (wherever it went after), did not; the pointer's
// root over no window of the game's did.
TEST_F(SDLWindowInputTest, WhereTheFocusWentIsSaidByTheServerAtTheMomentItWent) {
    enum Act { kToOther, kToOwn, kToPointerRoot, kBack, kPointerAway };
    struct Case {
        const char* name;
        std::vector<Act> acts;
        bool pointerOverTheWindow;
        bool otherApp;
    };
    const Case cases[] = {
        {"another client's window, and back", {kToOther, kBack}, true, true},
        {"another client's window", {kToOther}, true, true},
        {"one of the game's own windows, and back", {kToOwn, kBack}, true, false},
        {"the pointer's root, the pointer over the window, and back", {kToPointerRoot, kBack}, true, false},
        {"the pointer's root, the pointer over the window", {kToPointerRoot}, true, false},
        {"the pointer's root, the pointer over the window, then away", {kToPointerRoot, kPointerAway}, true, false},
        {"the pointer's root, the pointer over no window of the game's", {kToPointerRoot}, false, true},
        {"the pointer's root, the pointer over no window of the game's, and back", {kToPointerRoot, kBack}, false,
         false},
    };
    Window other = 0;
    ASSERT_NO_FATAL_FAILURE(MapOtherWindow(&other));
    // One of the game's own windows, made as its forms' are (made after the
    // game's, as they are).
    SDLOwnWindow own;
    ASSERT_TRUE(own.Make("own", SDL_Rect{300, 200, 60, 40}, SDL_WINDOW_SHOWN));
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(own.Window(), &info));
    const Window ownWindow = info.info.x11.window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusOn(m_xwindow);
        ASSERT_TRUE(PumpUntil([] { return Window_HasFocus(); }));
        Settle();
        const auto pointerAway = [this] {
            XWarpPointer(m_display, None, DefaultRootWindow(m_display), 0, 0, 0, 0, 1000, 700);
            XSync(m_display, False);
        };
        if (c.pointerOverTheWindow)
            SDL_WarpMouseInWindow(window.Handle(), 80, 60);
        else
            pointerAway();
        XSync(m_display, False);
        for (Act act : c.acts) {
            switch (act) {
                case kToOther: FocusOn(other); break;
                case kToOwn: FocusOn(ownWindow); break;
                case kToPointerRoot: FocusOn(PointerRoot); break;
                case kBack: FocusOn(m_xwindow); break;
                case kPointerAway: pointerAway(); break;
            }
        }
        // All of it read at once, then taken in order as the pump takes it.
        SDL_PumpEvents();
        bool seen = false, otherApp = false;
        SDL_Event e;
        while (!seen && SDL_PollEvent(&e)) {
            WindowMessage out[kSDLMaxMessagesPerEvent];
            bool quit = false;
            const int32_t n = window.Translate(e, out, &quit);
            for (int32_t i = 0; i < n; ++i) {
                if (out[i].kind != K::kActivate || out[i].active) continue;
                seen = true;
                otherApp = out[i].otherApp;
            }
        }
        ASSERT_TRUE(seen) << "no loss of the focus";
        EXPECT_EQ(otherApp, c.otherApp);
        SDL_WarpMouseInWindow(window.Handle(), 80, 60);
        Settle();
    }
    own.Close(nullptr);
    XDestroyWindow(m_display, other);
    XSync(m_display, False);
}

// The window's own minimise takes the focus from nobody: the server's
// unmap of the window and the focus's loss after it, both after the
// minimise was asked and before the way back was, are that minimise's (a
// manager's iconify of the window that has the focus); a loss after the way
// back was asked, or with no minimise asked, goes where the focus went (here
// another client's window). The server's words are the test's own, with
// the serials of the moments they stand for.
TEST_F(SDLWindowInputTest, TheWindowsOwnMinimiseTakesTheFocusFromNobody) {
    struct Case {
        const char* name;
        bool minimise, wayBack, lossAfterTheWayBack;
        bool otherApp;
    };
    const Case cases[] = {
        {"its minimise's unmap and loss", true, false, false, false},
        {"its minimise's unmap and loss, the way back asked after them", true, true, false, false},
        {"a loss after the way back was asked", true, true, true, true},
        {"an unmap and a loss with no minimise asked", false, false, false, true},
    };
    Window other = 0;
    ASSERT_NO_FATAL_FAILURE(MapOtherWindow(&other));
    // The serial an event the server makes now carries: that of the last
    // request it has read.
    const auto serialNow = [this] {
        XSync(m_display, False);
        return static_cast<unsigned long>(LastKnownRequestProcessed(m_display));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusOn(m_xwindow);
        ASSERT_TRUE(PumpUntil([] { return Window_HasFocus(); }));
        FocusOn(other);
        ASSERT_TRUE(PumpUntil([] { return !Window_HasFocus(); }));
        Settle();
        if (c.minimise) window.SetMinimised(true);
        const unsigned long down = serialNow();
        if (c.wayBack) {
            // Asked back before the way down has shown: taken once SDL says it is minimised.
            window.SetMinimised(false);
            SDL_Event minimised{};
            minimised.type = SDL_WINDOWEVENT;
            minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
            minimised.window.windowID = SDL_GetWindowID(window.Handle());
            WindowMessage out[kSDLMaxMessagesPerEvent];
            bool quit = false;
            window.Translate(minimised, out, &quit);
        }
        const unsigned long back = serialNow();
        for (int type : {UnmapNotify, FocusOut}) {
            SDL_SysWMmsg msg{};
            SDL_VERSION(&msg.version);
            msg.subsystem = SDL_SYSWM_X11;
            XEvent& x = msg.msg.x11.event;
            x.type = type;
            x.xany.display = m_display;
            x.xany.window = m_xwindow;
            x.xany.serial = type == FocusOut && c.lossAfterTheWayBack ? back : down;
            if (type == FocusOut) {
                x.xfocus.mode = NotifyNormal;
                x.xfocus.detail = NotifyNonlinear;
            } else {
                x.xunmap.window = m_xwindow;
            }
            SDL_Event server{};
            server.type = SDL_SYSWMEVENT;
            server.syswm.msg = &msg;
            WindowMessage out[kSDLMaxMessagesPerEvent];
            bool quit = false;
            window.Translate(server, out, &quit);
        }
        WindowMessage out[kSDLMaxMessagesPerEvent];
        bool quit = false;
        ASSERT_EQ(4, window.Translate(FocusLost(), out, &quit));
        EXPECT_EQ(out[1].otherApp, c.otherApp);
        Settle();
    }
    XDestroyWindow(m_display, other);
    XSync(m_display, False);
}

TEST_F(SDLWindowInputTest, LosingTheFocusClearsHeldKeysAndTheFocusFlag) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Push(e);
    ASSERT_TRUE(PumpUntil([] { return Window_HasFocus(); }));
    FakeKey(XK_b, true);
    ASSERT_TRUE(PumpUntil([] { return PendingDown(66); }));
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(e);
    ASSERT_TRUE(PumpUntil([] { return !Window_HasFocus(); }));
    EXPECT_FALSE(PendingDown(66));
    IO_Update();
    EXPECT_FALSE(Frame().keyDown[66]);
}

// Escape pressed and let go about a focus change another client makes (the
// focus given to another window and back, as a window manager gives it),
// each step carried out by the server before the window reads what it sent
// (a read: the window reads it all): the last press is a press the engine
// hears, and its release a release, whichever way the key went while the
// focus was away, and however soon after the focus's return it comes.
TEST_F(SDLWindowInputTest, APressAboutAFocusChangeIsAPress) {
    enum Act { kAway, kBack, kDown, kUp, kRead };
    struct Case {
        const char* name;
        std::vector<Act> acts;  // then the last press, its read and its release
    };
    const Case cases[] = {
        {"pressed as the focus comes back", {kAway, kBack}},
        {"pressed as the focus comes back, the loss read", {kAway, kRead, kBack}},
        {"pressed once the focus is back", {kAway, kRead, kBack, kRead}},
        {"held, let go while away", {kDown, kRead, kAway, kRead, kUp, kBack, kRead}},
        {"held, let go while away, the return not read", {kDown, kRead, kAway, kRead, kUp, kBack}},
        {"held, let go as the focus comes back", {kDown, kRead, kAway, kRead, kBack, kUp, kRead}},
        {"pressed while away, let go once it is back", {kAway, kRead, kDown, kBack, kRead, kUp, kRead}},
        {"pressed and let go while away", {kAway, kRead, kDown, kUp, kBack}},
    };
    constexpr int32_t kEscape = 27;
    Window other = 0;
    ASSERT_NO_FATAL_FAILURE(MapOtherWindow(&other));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusOn(m_xwindow);
        ASSERT_TRUE(PumpUntil([] { return Window_HasFocus(); }));
        Settle();
        IO_Update();
        for (Act act : c.acts) {
            switch (act) {
                case kAway: FocusOn(other); break;
                case kBack: FocusOn(m_xwindow); break;
                case kDown: FakeKey(XK_Escape, true); break;
                case kUp: FakeKey(XK_Escape, false); break;
                case kRead:
                    Settle();
                    IO_Update();
                    break;
            }
        }
        FakeKey(XK_Escape, true);
        ASSERT_TRUE(PumpUntil([] { return PendingDown(kEscape); }));
        IO_Update();
        EXPECT_TRUE(Frame().keyPressed[kEscape]) << "the press was taken for a repeat";
        FakeKey(XK_Escape, false);
        ASSERT_TRUE(PumpUntil([] { return !PendingDown(kEscape); }));
        IO_Update();
        EXPECT_TRUE(Frame().keyReleased[kEscape]);
        EXPECT_TRUE(Window_HasFocus());
    }
    XDestroyWindow(m_display, other);
    XSync(m_display, False);
}

// Alt held as the focus leaves and comes back, which SDL presses again
// itself as it reads the focus's return, and let go after SDL has read that
// return but before the window takes it from SDL's queue (as when a
// picture's decode has SDL read the display's events between its steps):
// SDL's press is the same press, and the engine hears no new one.
TEST_F(SDLWindowInputTest, AltHeldThroughAFocusChangeReadAheadIsNoNewPress) {
    Window other = 0;
    ASSERT_NO_FATAL_FAILURE(HoldAltBesideAnotherWindow(&other));
    FocusOn(other);
    Settle();
    IO_Update();
    FocusOn(m_xwindow);
    SDL_PumpEvents();  // SDL reads the return; the window takes nothing yet
    FakeKey(XK_Alt_L, false);
    ASSERT_TRUE(PumpUntil([] { return Window_HasFocus() && !PendingDown(kAlt); }));
    IO_Update();
    EXPECT_FALSE(Frame().keyPressed[kAlt]) << "SDL's own press of the held Alt was heard as a new press";
    XDestroyWindow(m_display, other);
    XSync(m_display, False);
}

// SDL's own press of a held modifier (as it presses Alt again when the focus
// comes back) leaves the event's padding bytes as its stack held them: 0xFF
// was measured. Whatever they hold, the press is judged by the keys the
// keyboard holds: Alt held through the focus's loss, it is no new press.
TEST_F(SDLWindowInputTest, SDLsOwnPressOfAHeldAltIsNoNewPressWhateverItsPaddingHolds) {
    Window other = 0;
    ASSERT_NO_FATAL_FAILURE(HoldAltBesideAnotherWindow(&other));
    for (const int padding : {0x00, 0xFF, 0xE7}) {
        SCOPED_TRACE(padding);
        FocusOn(other);  // SDL lets Alt go itself; the engine lets go of every key
        Settle();
        IO_Update();
        SDL_Event press{};
        press.type = SDL_KEYDOWN;
        press.key.windowID = SDL_GetWindowID(window.Handle());
        press.key.state = SDL_PRESSED;
        press.key.keysym.scancode = SDL_SCANCODE_LALT;
        press.key.keysym.sym = SDLK_LALT;
        press.key.keysym.mod = KMOD_LALT;
        press.key.padding2 = press.key.padding3 = static_cast<uint8_t>(padding);
        Push(press);
        ASSERT_TRUE(PumpUntil([] { return true; }));
        IO_Update();
        EXPECT_FALSE(Frame().keyPressed[kAlt]) << "SDL's press of the held Alt was heard as a new press";
        FocusOn(m_xwindow);
        Settle();
        IO_Update();
    }
    XDestroyWindow(m_display, other);
    XSync(m_display, False);
}

// A write to the display's connection once the server has let go of it
// (another client ended it, as xkill does) raises SIGPIPE, unless the writer
// asked for none (as Xlib's own writes do). In a process that caught the
// runner's signals, as the runner's start does, it ends no process: the
// write fails with EPIPE, and the window's pump then meets the loss and ends
// the game in order; after that, nothing more is asked of the display. A
// program the game starts gets the signal's default back, which an ignored
// signal would not give it.
TEST(SDLWindowConnection, AWriteToAConnectionTheServerLetGoOfEndsNoProcess) {
    if (!std::getenv("DISPLAY")) {
        if (displaytest::RequireGL()) FAIL() << "no display";
        GTEST_SKIP() << "no display";
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        RunnerHost_CatchQuitSignals(true);
        struct sigaction now {};
        if (sigaction(SIGPIPE, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) ::_exit(2);
        if (!displaytest::InitWindowSystem()) ::_exit(3);
        SDLRunnerWindow window;
        if (!window.Create(160, 120)) ::_exit(4);
        window.Show();
        window.RunBegins();  // a loss from now on ends the game in order
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window.Handle(), &info)) ::_exit(5);
        Display* other = XOpenDisplay(DisplayString(info.info.x11.display));
        if (!other) ::_exit(6);
        XKillClient(other, info.info.x11.window);
        XSync(other, False);
        XCloseDisplay(other);
        // A request of no effect (X_NoOperation, one word long) written on the connection.
        const unsigned char noOperation[4] = {127, 0, 1, 0};
        const ssize_t wrote = ::write(ConnectionNumber(info.info.x11.display), noOperation, sizeof noOperation);
        if (wrote != -1 || errno != EPIPE) ::_exit(7);
        const bool ended = !window.PumpMessages();
        if (!ended || !SDLServer_ConnectionLost()) ::_exit(8);
        // Nothing more is asked of the lost display: a box opens no window on
        // it, and the window's end waits for nothing (else the grace timer
        // the loss started would end this process, exit code 1).
        const SDL_MessageBoxButtonData ok = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"};
        const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, nullptr, "box", "after the loss", 1, &ok, nullptr};
        int chosen = 0;
        if (SDLMessageBox_RunWindow(&box, &chosen) != -1) ::_exit(9);
        window.Destroy();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The window destroyed by another client while many of the server's other
// events of it wait in SDL's queue before that of its end (as when the
// pointer moves over it during a picture's decode): a look for a quit sees
// it and takes nothing, and the next pump takes it as the destroy message.
TEST_F(SDLWindowInputTest, ADestructionBehindManyEventsIsSeenByALookForAQuit) {
    const Atom name = XInternAtom(m_display, "ENGINE_TEST_EVENTS", False);
    for (long i = 0; i < 100; ++i)
        XChangeProperty(m_display, m_xwindow, name, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&i), 1);
    XSync(m_display, False);
    Display* elsewhere = XOpenDisplay(DisplayString(m_display));
    ASSERT_NE(nullptr, elsewhere);
    XDestroyWindow(elsewhere, m_xwindow);
    XSync(elsewhere, False);
    XCloseDisplay(elsewhere);
    XSync(m_display, False);  // its end, after the others, read on SDL's connection
    SDL_PumpEvents();
    EXPECT_TRUE(window.QuitPending()) << "the window's end behind the other events was not seen";
    EXPECT_TRUE(window.QuitPending()) << "a second look did not see it";
    ASSERT_TRUE(PumpUntil([this] { return !m_running; }));
}

// SDL's quit queued behind many other events (pushed from another thread,
// as SDL queues its own), or queued before the window was made: a look for
// a quit sees it without taking anything or looking through the queue, and
// the next pump takes it.
TEST_F(SDLWindowInputTest, SDLsQuitBehindManyEventsIsSeenByALookForAQuit) {
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(1, SDL_PushEvent(&user)) << SDL_GetError();
    EXPECT_FALSE(window.QuitPending());
    std::thread([] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }).join();
    EXPECT_TRUE(window.QuitPending()) << "SDL's quit behind the other events was not seen";
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 10001) << "a look took events";
    EXPECT_FALSE(window.PumpMessages());
    EXPECT_FALSE(window.QuitPending()) << "the pump took it";
    // One queued before a window is made is that window's to see too.
    SDLRunnerWindow other;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(1, SDL_PushEvent(&quit));
    ASSERT_TRUE(other.Create(100, 80));
    EXPECT_TRUE(other.QuitPending());
    EXPECT_FALSE(other.PumpMessages());
}

TEST_F(SDLWindowInputTest, SizeMessagesStartWithTheCreationSizeAndFollowOnlyChanges) {
    // A window of its own, not shown yet.
    SDLRunnerWindow other;
    ASSERT_TRUE(other.Create(100, 80));
    WindowMessage out[kSDLMaxMessagesPerEvent];
    bool quit = false;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(other.Handle());
    struct Step {
        uint8_t event;
        int32_t data1, data2;
        int32_t count;
        int32_t width, height;
        WindowSizeKind kind;
    };
    const Step steps[] = {
        {SDL_WINDOWEVENT_SHOWN, 0, 0, 1, 100, 80, WindowSizeKind::kRestored},  // the creation's
        {SDL_WINDOWEVENT_SHOWN, 0, 0, 0, 0, 0, WindowSizeKind::kRestored},
        {SDL_WINDOWEVENT_SIZE_CHANGED, 100, 80, 0, 0, 0, WindowSizeKind::kRestored},
        {SDL_WINDOWEVENT_SIZE_CHANGED, 200, 90, 1, 200, 90, WindowSizeKind::kRestored},
        {SDL_WINDOWEVENT_SIZE_CHANGED, 200, 90, 0, 0, 0, WindowSizeKind::kRestored},
        {SDL_WINDOWEVENT_MINIMIZED, 0, 0, 1, 0, 0, WindowSizeKind::kMinimised},
        {SDL_WINDOWEVENT_MINIMIZED, 0, 0, 0, 0, 0, WindowSizeKind::kMinimised},
        {SDL_WINDOWEVENT_RESTORED, 0, 0, 1, 100, 80, WindowSizeKind::kRestored},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.event));
        e.window.event = s.event;
        e.window.data1 = s.data1;
        e.window.data2 = s.data2;
        const int32_t n = other.Translate(e, out, &quit);
        ASSERT_EQ(s.count, n);
        if (n == 0) continue;
        EXPECT_EQ(K::kSize, out[0].kind);
        EXPECT_EQ(s.width, out[0].width);
        EXPECT_EQ(s.height, out[0].height);
        EXPECT_EQ(s.kind, out[0].sizeKind);
    }
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    ASSERT_EQ(1, other.Translate(e, out, &quit));
    EXPECT_EQ(K::kClose, out[0].kind);
}

TEST_F(SDLWindowInputTest, CreateOptionsChooseTheWindowsStyle) {
    struct Case {
        uint32_t options;
        Uint32 flags;
    };
    constexpr Uint32 kStyle = SDL_WINDOW_RESIZABLE | SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN;
    for (const Case c : {Case{0, 0}, Case{kWindowOptionSizeable, SDL_WINDOW_RESIZABLE},
                         Case{kWindowOptionBorderless, SDL_WINDOW_BORDERLESS},
                         Case{kWindowOptionSizeable | kWindowOptionShowCursor | kWindowOptionKeepAspect,
                              SDL_WINDOW_RESIZABLE},
                         Case{kWindowOptionFullscreen, SDL_WINDOW_FULLSCREEN}}) {
        SDLRunnerWindow styled;
        styled.SetCreateOptions(c.options);
        ASSERT_TRUE(styled.Create(64, 48)) << c.options;
        EXPECT_EQ(c.flags, SDL_GetWindowFlags(styled.Handle()) & kStyle) << c.options;
        EXPECT_NE(0u, SDL_GetWindowFlags(styled.Handle()) & SDL_WINDOW_HIDDEN);
        EXPECT_EQ(styled.Handle(), styled.NativeHandle());
    }
}

TEST_F(SDLWindowInputTest, TheWindowCarriesItsOwnIcon) {
    const Atom icon = XInternAtom(m_display, "_NET_WM_ICON", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(Success, XGetWindowProperty(m_display, m_xwindow, icon, 0, 4096, False, XA_CARDINAL, &type, &format,
                                          &count, &after, &data));
    ASSERT_NE(nullptr, data);
    const auto* longs = reinterpret_cast<const unsigned long*>(data);
    ASSERT_GE(count, 2u);
    EXPECT_EQ(32u, longs[0]);
    EXPECT_EQ(32u, longs[1]);
    ASSERT_EQ(2u + 32u * 32u, count);
    EXPECT_EQ(0u, longs[2] >> 24);  // a rounded corner: transparent
    EXPECT_EQ(0xFFFFFFFFu, longs[2 + 9 * 32 + 15] & 0xFFFFFFFFu);  // the T's bar: opaque white
    XFree(data);
}

TEST_F(SDLWindowInputTest, ClipboardRoundTripAndEmptyTextEmptiesIt) {
    const char* text = "clip \xC3\xA9\xF0\x9F\x98\x80";
    ASSERT_TRUE(window.ClipboardSetText(text));
    EXPECT_TRUE(window.ClipboardHasText());
    char* back = window.ClipboardGetText();
    ASSERT_NE(nullptr, back);
    EXPECT_STREQ(text, back);
    MM_FREE(back);

    ASSERT_TRUE(window.ClipboardSetText(""));
    EXPECT_FALSE(window.ClipboardHasText());
    EXPECT_EQ(nullptr, window.ClipboardGetText());
    EXPECT_TRUE(window.ClipboardSetText(nullptr));
    EXPECT_FALSE(window.ClipboardHasText());
}

TEST_F(SDLWindowInputTest, ScreenMetricsGiveTheDesktopAndFrameHeights) {
    int32_t w = 0, h = 0, caption = -1, frame = -1;
    ASSERT_TRUE(window.ScreenMetrics(&w, &h, &caption, &frame));
    SDL_DisplayMode mode;
    ASSERT_EQ(0, SDL_GetDesktopDisplayMode(0, &mode));
    EXPECT_EQ(mode.w, w);
    EXPECT_EQ(mode.h, h);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window.Handle(), &top, &left, &bottom, &right) == 0 && top > bottom) {
        EXPECT_EQ(top - bottom, caption);
        EXPECT_EQ(bottom, frame);
    } else {
        // No window manager framing the window (a bare X server).
        EXPECT_EQ(kSDLDefaultCaptionHeight, caption);
        EXPECT_EQ(kSDLDefaultFrameHeight, frame);
    }
}

TEST_F(SDLWindowInputTest, KeyDirectAsksTheKeyboardAtOnce) {
    EXPECT_FALSE(window.KeyDirect(65));
    FakeKey(XK_a, true);
    FakeKey(XK_Shift_R, true);
    EXPECT_TRUE(window.KeyDirect(65));
    EXPECT_TRUE(window.KeyDirect(16));
    EXPECT_TRUE(window.KeyDirect(161));
    EXPECT_FALSE(window.KeyDirect(160));
    EXPECT_FALSE(window.KeyDirect(66));
    EXPECT_FALSE(window.KeyDirect(300));
    FakeKey(XK_a, false);
    FakeKey(XK_Shift_R, false);
    EXPECT_FALSE(window.KeyDirect(65));
    EXPECT_FALSE(window.KeyDirect(16));
}

TEST_F(SDLWindowInputTest, SynthesisedKeysComeBackThroughThePump) {
    window.SynthesizeKey(68, true);
    ASSERT_TRUE(PumpUntil([] { return PendingDown(68); }));
    window.SynthesizeKey(68, false);
    ASSERT_TRUE(PumpUntil([] { return !PendingDown(68); }));
    IO_Update();
    EXPECT_TRUE(Frame().keyPressed[68]);
    EXPECT_TRUE(Frame().keyReleased[68]);

    // Codes no key has are dropped: no event of any type comes of them.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    window.SynthesizeKey(7, true);
    window.SynthesizeKey(400, true);
    EXPECT_EQ(0, SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT));
}

TEST_F(SDLWindowInputTest, ASynthesisedNumLockPressFlipsTheLock) {
    const bool before = window.NumLockOn();
    window.SynthesizeKey(144, true);
    window.SynthesizeKey(144, false);
    EXPECT_EQ(!before, window.NumLockOn());
    window.SynthesizeKey(144, true);
    window.SynthesizeKey(144, false);
    EXPECT_EQ(before, window.NumLockOn());
}

TEST_F(SDLWindowInputTest, BringToFrontShowsAHiddenWindow) {
    SDLRunnerWindow hidden;
    ASSERT_TRUE(hidden.Create(64, 48));
    ASSERT_NE(0u, SDL_GetWindowFlags(hidden.Handle()) & SDL_WINDOW_HIDDEN);
    hidden.BringToFront();
    EXPECT_EQ(0u, SDL_GetWindowFlags(hidden.Handle()) & SDL_WINDOW_HIDDEN);
}

}  // namespace test_sdl_window_input
