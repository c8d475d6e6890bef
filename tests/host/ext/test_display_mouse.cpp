// The game's extension library loaded as the runner loads it, with an SDL
// window on a real X server: the lock confines the cursor to the screen
// rectangle in the focused window's terms, a repeat changes nothing, and the
// unlock, a focus loss, the package's final function and unloading free it.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>

#include "tests/host/DisplayTestSupport.h"

namespace test_display_mouse {

using LockFn = double (*)(double, double, double, double);
using PlainFn = double (*)();

class DisplayMouseTest : public displaytest::WindowSystemTest {
protected:
    void SetUp() override {
        WindowSystemTest::SetUp();
        if (!HasWindowSystem()) return;
        library_ = dlopen(TESSIC_DISPLAY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        lock_ = reinterpret_cast<LockFn>(dlsym(library_, "display_mouse_lock"));
        unlock_ = reinterpret_cast<PlainFn>(dlsym(library_, "display_mouse_unlock"));
        final_ = reinterpret_cast<PlainFn>(dlsym(library_, "display_mouse_final"));
        ASSERT_NE(lock_, nullptr);
        ASSERT_NE(unlock_, nullptr);
        ASSERT_NE(final_, nullptr);
        window_ = SDL_CreateWindow("display mouse", 40, 30, 200, 150, SDL_WINDOW_SHOWN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        ASSERT_TRUE(TakeFocus(window_));
        SDL_GetWindowPosition(window_, &left_, &top_);
    }
    void TearDown() override {
        if (library_) dlclose(library_);
        if (other_) SDL_DestroyWindow(other_);
        if (window_) SDL_DestroyWindow(window_);
        WindowSystemTest::TearDown();
    }

    // Pumps until the window has the keyboard focus (about two seconds at most).
    static bool TakeFocus(SDL_Window* window) {
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
        for (int i = 0; i < 400; ++i) {
            SDL_PumpEvents();
            if (SDL_GetKeyboardFocus() == window) return true;
            SDL_Delay(5);
        }
        return false;
    }
    // The confinement SDL holds for the window; {-1} for none.
    static SDL_Rect Confined(SDL_Window* window) {
        const SDL_Rect* r = SDL_GetWindowMouseRect(window);
        return r ? *r : SDL_Rect{-1, -1, -1, -1};
    }
    static bool Same(const SDL_Rect& a, const SDL_Rect& b) { return SDL_RectEquals(&a, &b) == SDL_TRUE; }
    static void PushWindowEvent(SDL_Window* window, Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = SDL_GetWindowID(window);
        SDL_PushEvent(&e);
        SDL_FlushEvent(SDL_WINDOWEVENT);
    }

    void* library_ = nullptr;
    LockFn lock_ = nullptr;
    PlainFn unlock_ = nullptr;
    PlainFn final_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_Window* other_ = nullptr;
    int left_ = 0, top_ = 0;
    const SDL_Rect none_{-1, -1, -1, -1};
};

TEST_F(DisplayMouseTest, TheScreenRectangleIsConfinedInTheFocusedWindowsTerms) {
    EXPECT_EQ(lock_(left_ + 10.0, top_ + 20.0, 100.0, 50.0), 1.0);
    EXPECT_TRUE(Same(Confined(window_), SDL_Rect{10, 20, 100, 50}));
    // Fractions are cut down to whole pixels.
    EXPECT_EQ(lock_(left_ + 0.7, top_ + 0.2, 80.9, 60.5), 1.0);
    EXPECT_TRUE(Same(Confined(window_), SDL_Rect{0, 0, 80, 60}));
    EXPECT_EQ(unlock_(), 1.0);
    EXPECT_TRUE(Same(Confined(window_), none_));
    EXPECT_EQ(unlock_(), 0.0);  // nothing left to free
}

TEST_F(DisplayMouseTest, ARepeatedRectangleAsksNothingOfTheSystem) {
    ASSERT_EQ(lock_(left_ + 10.0, top_ + 10.0, 50.0, 40.0), 1.0);
    // Changed behind the library's back: a repeat must not put it back.
    const SDL_Rect elsewhere{1, 2, 30, 30};
    ASSERT_EQ(SDL_SetWindowMouseRect(window_, &elsewhere), 0);
    EXPECT_EQ(lock_(left_ + 10.0, top_ + 10.0, 50.0, 40.0), 1.0);
    EXPECT_TRUE(Same(Confined(window_), elsewhere));
    // Another rectangle is applied.
    EXPECT_EQ(lock_(left_ + 12.0, top_ + 10.0, 50.0, 40.0), 1.0);
    EXPECT_TRUE(Same(Confined(window_), SDL_Rect{12, 10, 50, 40}));
}

TEST_F(DisplayMouseTest, EmptyOrNonNumericRectanglesConfineNothing) {
    const double nan = std::nan("");
    const double inf = INFINITY;
    const double cases[][4] = {
        {0, 0, 0, 10}, {0, 0, 10, 0}, {0, 0, -5, 10}, {0, 0, 0.5, 10}, {nan, 0, 10, 10},
        {0, nan, 10, 10}, {0, 0, nan, 10}, {0, 0, 10, inf}, {-inf, 0, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c[0] << ", " << c[1] << ", " << c[2] << ", " << c[3]);
        EXPECT_EQ(lock_(c[0], c[1], c[2], c[3]), 0.0);
        EXPECT_TRUE(Same(Confined(window_), none_));
    }
}

TEST_F(DisplayMouseTest, LosingTheFocusFreesTheCursorAndALaterLockAppliesAgain) {
    ASSERT_EQ(lock_(left_ + 5.0, top_ + 5.0, 60.0, 60.0), 1.0);
    PushWindowEvent(window_, SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_TRUE(Same(Confined(window_), none_));
    EXPECT_EQ(unlock_(), 0.0);
    // The same rectangle again is a new confinement, not a repeat.
    ASSERT_TRUE(TakeFocus(window_));
    EXPECT_EQ(lock_(left_ + 5.0, top_ + 5.0, 60.0, 60.0), 1.0);
    EXPECT_TRUE(Same(Confined(window_), SDL_Rect{5, 5, 60, 60}));
}

TEST_F(DisplayMouseTest, TheFocusMovingToAnotherWindowOnTheServerFreesTheCursor) {
    ASSERT_EQ(lock_(left_ + 5.0, top_ + 5.0, 60.0, 60.0), 1.0);
    other_ = SDL_CreateWindow("other", 300, 30, 100, 100, SDL_WINDOW_SHOWN);
    ASSERT_NE(other_, nullptr) << SDL_GetError();
    ASSERT_TRUE(TakeFocus(other_));
    EXPECT_TRUE(Same(Confined(window_), none_));
    // A lock now confines to the window that has the focus.
    EXPECT_EQ(lock_(left_ + 5.0, top_ + 5.0, 60.0, 60.0), 1.0);
    EXPECT_TRUE(Same(Confined(window_), none_));
    int ox = 0, oy = 0;
    SDL_GetWindowPosition(other_, &ox, &oy);
    EXPECT_TRUE(Same(Confined(other_), SDL_Rect{left_ + 5 - ox, top_ + 5 - oy, 60, 60}));
}

TEST_F(DisplayMouseTest, TheFinalFunctionAndUnloadingFreeTheCursor) {
    ASSERT_EQ(lock_(left_ + 5.0, top_ + 5.0, 60.0, 60.0), 1.0);
    EXPECT_EQ(final_(), 0.0);
    EXPECT_TRUE(Same(Confined(window_), none_));

    ASSERT_EQ(lock_(left_ + 6.0, top_ + 5.0, 60.0, 60.0), 1.0);
    ASSERT_EQ(dlclose(library_), 0);
    library_ = nullptr;
    EXPECT_TRUE(Same(Confined(window_), none_));
    // The focus watch went with the library: events still flow.
    PushWindowEvent(window_, SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_PumpEvents();
}

}  // namespace test_display_mouse
