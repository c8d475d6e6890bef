// The SDL main window's side of the window state: title, client position and
// size, size limits, system cursors (hidden for none), the displays and their
// bounds, the window's fullscreen display mode and the pointer positions.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/runstate/RunnerHost.h"
#include "host/gl/SDLRunnerWindow.h"
#include "tests/host/DisplayTestSupport.h"

namespace test_sdl_window_state {


// Drives SDLRunnerWindow through its own methods and compares the outcome with what SDL reports,
// on a window of 320 by 200 made anew for each test. Where the window system may answer late, as
// with moves, resizes and pointer warps, a test calls Settle between the change and the read. The
// tests share nothing but this fixture, so the order they run in does not matter. The last one
// destroys the window first, to check the calls made without one.
class SDLWindowStateTest : public displaytest::WindowSystemTest {
protected:
    void SetUp() override {
        WindowSystemTest::SetUp();
        // The window stays uncreated on this path, yet TearDown still runs, so Destroy has to
        // accept a window that was not made.
        if (!HasWindowSystem()) return;
        ASSERT_TRUE(window.Create(320, 200));
        window.Show();
    }
    void TearDown() override {
        // The window goes before the base class tears down, the reverse of SetUp. After the last
        // test this is a second Destroy in a row.
        window.Destroy();
        WindowSystemTest::TearDown();
    }

    // Lets the window system catch up with a change.
    void Settle() {
        // Five rounds with a pause of 5 ms give the window system at least 25 ms, and the pump in
        // each round takes in the events that arrived meanwhile.
        for (int i = 0; i < 5; ++i) {
            window.PumpMessages();
            SDL_Delay(5);
        }
    }

    SDLRunnerWindow window;
};

TEST_F(SDLWindowStateTest, TitleTakesUtf8AndTheEmptyText) {
    // The two escaped bytes are one accented letter in UTF-8, so a conversion to another encoding
    // on the way would show up in the comparison.
    window.SetTitle("Bird shooter \xC3\xA9");
    EXPECT_STREQ("Bird shooter \xC3\xA9", SDL_GetWindowTitle(window.Handle()));
    window.SetTitle("");
    EXPECT_STREQ("", SDL_GetWindowTitle(window.Handle()));
    window.SetTitle(nullptr);
    EXPECT_STREQ("", SDL_GetWindowTitle(window.Handle()));
}

TEST_F(SDLWindowStateTest, ClientPositionAndSize) {
    window.SetClientPosition(40, 30);
    Settle();
    int32_t x = -1, y = -1;
    ASSERT_TRUE(window.ClientPosition(&x, &y));
    int sx = 0, sy = 0;
    SDL_GetWindowPosition(window.Handle(), &sx, &sy);
    EXPECT_EQ(sx, x);
    EXPECT_EQ(sy, y);
    EXPECT_EQ(40, x);
    EXPECT_EQ(30, y);

    window.SetClientSize(400, 300, false, false);
    Settle();
    int32_t w = 0, h = 0;
    window.ClientSize(&w, &h);
    EXPECT_EQ(400, w);
    EXPECT_EQ(300, h);
    EXPECT_EQ(0u, SDL_GetWindowFlags(window.Handle()) & SDL_WINDOW_FULLSCREEN);

    // Sizes of 0 or less change nothing.
    window.SetClientSize(0, 300, false, false);
    window.ClientSize(&w, &h);
    EXPECT_EQ(400, w);

    // A window without a frame may report 0 here, so the extents are checked from below and not
    // against fixed sizes.
    int32_t l = -1, t = -1, r = -1, b = -1;
    EXPECT_TRUE(window.FrameExtents(&l, &t, &r, &b));
    EXPECT_GE(l, 0);
    EXPECT_GE(t, 0);
}

TEST_F(SDLWindowStateTest, SizeLimitsWithNoneForZero) {
    window.SetSizeLimits(200, 150, 1000, 800);
    int w = 0, h = 0;
    SDL_GetWindowMinimumSize(window.Handle(), &w, &h);
    EXPECT_EQ(200, w);
    EXPECT_EQ(150, h);
    SDL_GetWindowMaximumSize(window.Handle(), &w, &h);
    EXPECT_EQ(1000, w);
    EXPECT_EQ(800, h);
    // Zero and negative values both lift a limit. SDL2 refuses a minimum of 0, so the lifted
    // minimum reads back as 1, and the lifted maximum as something no smaller than 16384.
    window.SetSizeLimits(0, -1, 0, 0);
    SDL_GetWindowMinimumSize(window.Handle(), &w, &h);
    EXPECT_EQ(1, w);
    EXPECT_EQ(1, h);
    SDL_GetWindowMaximumSize(window.Handle(), &w, &h);
    EXPECT_GE(w, 16384);
    EXPECT_GE(h, 16384);
}

TEST_F(SDLWindowStateTest, CursorTypesShowSystemCursorsAndNoneHides) {
    window.SetCursor(-4);  // I-beam
    EXPECT_EQ(SDL_ENABLE, SDL_ShowCursor(SDL_QUERY));
    // The pointer is kept because shapes are compared by identity: another shape must give another
    // pointer, and the same shape later must give this one again.
    SDL_Cursor* beam = SDL_GetCursor();
    ASSERT_NE(nullptr, beam);
    window.SetCursor(-1);
    EXPECT_EQ(SDL_DISABLE, SDL_ShowCursor(SDL_QUERY));
    window.SetCursor(-12);  // hand
    EXPECT_EQ(SDL_ENABLE, SDL_ShowCursor(SDL_QUERY));
    EXPECT_NE(beam, SDL_GetCursor());
    window.SetCursor(-4);
    EXPECT_EQ(beam, SDL_GetCursor()) << "each shape is made once and kept";
    // Shapes SDL lacks take the nearest: the up arrow and help show the arrow.
    window.SetCursor(0);
    SDL_Cursor* arrow = SDL_GetCursor();
    window.SetCursor(-10);
    EXPECT_EQ(arrow, SDL_GetCursor());
    window.SetCursor(-20);
    EXPECT_EQ(arrow, SDL_GetCursor());
}

TEST_F(SDLWindowStateTest, DisplaysAndTheirBounds) {
    const int32_t count = window.DisplayCount();
    ASSERT_GE(count, 1);
    EXPECT_EQ(SDL_GetNumVideoDisplays(), count);
    // SDL describes a display by position and size, DisplayBounds by its edges. A display at 1920,
    // 0 of 1280 by 1024 must come back as 1920, 0, 3200, 1024.
    for (int32_t i = 0; i < count; ++i) {
        int32_t rect[4] = {0, 0, 0, 0};
        ASSERT_TRUE(window.DisplayBounds(i, rect));
        SDL_Rect r;
        ASSERT_EQ(0, SDL_GetDisplayBounds(i, &r));
        EXPECT_EQ(r.x, rect[0]);
        EXPECT_EQ(r.y, rect[1]);
        EXPECT_EQ(r.x + r.w, rect[2]);
        EXPECT_EQ(r.y + r.h, rect[3]);
    }
    int32_t rect[4];
    // Displays are numbered from 0, so the count itself is the first index to be refused.
    EXPECT_FALSE(window.DisplayBounds(count, rect));
    EXPECT_GE(window.WindowDisplay(), 0);
    EXPECT_LT(window.WindowDisplay(), count);
}

TEST_F(SDLWindowStateTest, DisplayModesMustBeListedAndUnsetFieldsKeepTheCurrent) {
    SDL_DisplayMode current;
    ASSERT_EQ(0, SDL_GetCurrentDisplayMode(window.WindowDisplay(), &current));
    // The depth is counted in whole bytes: a format with 24 colour bits stored in 4 bytes counts
    // as 32.
    const int32_t bits = static_cast<int32_t>(SDL_BYTESPERPIXEL(current.format)) * 8;
    struct Case {
        const char* what;
        int32_t w, h, hz, bits;
        bool accepted;
    };
    const Case cases[] = {
        {"the current mode", current.w, current.h, current.refresh_rate, bits, true},
        {"all fields kept", 0, -1, 0, 0, true},
        {"width 0 keeps the width", 0, current.h, -1, -1, true},
        {"height changed only", 0, 7, -1, -1, false},
        {"unlisted size", 1, 1, -1, -1, false},
        {"unlisted depth", -1, -1, -1, bits == 16 ? 24 : 12, false},
        {"unlisted rate", -1, -1, current.refresh_rate + 7, -1, false},
    };
    for (const Case& c : cases) {
        // The verdict must be the same for both values of the last argument.
        EXPECT_EQ(c.accepted, window.SetDisplayMode(c.w, c.h, c.hz, c.bits, true)) << c.what;
        EXPECT_EQ(c.accepted, window.SetDisplayMode(c.w, c.h, c.hz, c.bits, false)) << c.what;
    }
    // Setting makes it the window's fullscreen mode.
    SDL_DisplayMode chosen;
    // The accepted cases all come down to the current size, so reading it back also shows that the
    // refused cases after them left the mode alone.
    ASSERT_EQ(0, SDL_GetWindowDisplayMode(window.Handle(), &chosen));
    EXPECT_EQ(current.w, chosen.w);
    EXPECT_EQ(current.h, chosen.h);
}

TEST_F(SDLWindowStateTest, PointerPositionsAndWarps) {
    window.SetClientPosition(50, 60);
    Settle();
    ASSERT_TRUE(window.WarpMouseDesktop(70, 90));
    Settle();
    int32_t dx = 0, dy = 0;
    ASSERT_TRUE(window.DesktopMousePosition(&dx, &dy));
    EXPECT_EQ(70, dx);
    EXPECT_EQ(90, dy);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(window.MousePosition(0, &x, &y));
    int32_t cx = 0, cy = 0;
    window.ClientPosition(&cx, &cy);
    // With the client area at 50, 60 this expects 70 - 50 = 20 and 90 - 60 = 30. Using the
    // position read back keeps the check right if the window ended up elsewhere.
    EXPECT_EQ(70 - cx, x);
    EXPECT_EQ(90 - cy, y);
    EXPECT_FALSE(window.MousePosition(1, &x, &y)) << "only the system mouse is tracked";
    // A refused query also overwrites its outputs with 0, so x does not keep the value of the call
    // before.
    EXPECT_EQ(0, x);

    // This warp takes client coordinates, so the desktop position must come out as the client
    // origin plus 10, 12.
    window.WarpMouse(10, 12);
    Settle();
    ASSERT_TRUE(window.DesktopMousePosition(&dx, &dy));
    EXPECT_EQ(cx + 10, dx);
    EXPECT_EQ(cy + 12, dy);
}

TEST_F(SDLWindowStateTest, WithoutAWindowNothingIsAnswered) {
    window.Destroy();
    // Starting from 5 shows that the failed query writes 0 and does not just leave the variable as
    // it was.
    int32_t x = 5, y = 5;
    EXPECT_FALSE(window.ClientPosition(&x, &y));
    EXPECT_EQ(0, x);
    EXPECT_FALSE(window.MousePosition(0, &x, &y));
    EXPECT_FALSE(window.SetDisplayMode(0, 0, 0, 0, true));
    // These calls return nothing to check; the test is that they come back at all without a
    // window.
    window.SetTitle("no window");
    window.SetCursor(-3);
    window.SetClientSize(100, 100, true, false);
}

}  // namespace test_sdl_window_state
