// A writer-made game through the real start-up on the SDL window: a real key
// pressed on the X server between frames reaches the game's frames as down,
// pressed, typed text and released, and a runtime error shows the "Code
// Error" box (answered by the fixture) unless errors are hidden.
#include "tests/host/gl_game/GLRunnerGameTest.h"

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/input/InputState.h"
#include "host/gl/SDLRunnerWindow.h"

// Last: Xlib's macros (None, Bool, ...) must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace test_sdl_window_game {

struct FrameSeen {
    bool down, pressed, released;
    std::string text;
};

std::vector<FrameSeen> g_frames;
SDLRunnerWindow* g_window = nullptr;
Display* g_x = nullptr;

void FakeKey(KeySym sym, bool down) {
    XTestFakeKeyEvent(g_x, XKeysymToKeycode(g_x, sym), down ? True : False, CurrentTime);
    XSync(g_x, False);
}

constexpr int32_t kKeyK = 75;
constexpr size_t kPressFrame = 3, kReleaseFrame = 12, kLastFrame = 24;

void TypeK(CInstance*, CInstance*) {
    const size_t frame = g_frames.size();
    if (frame == 0) {
        // A bare X server gives the focus to no window by itself.
        SDL_WarpMouseInWindow(g_window->Handle(), 8, 8);
        SDL_SetWindowInputFocus(g_window->Handle());
    }
    if (frame == kPressFrame) FakeKey(XK_k, true);
    if (frame == kReleaseFrame) FakeKey(XK_k, false);
    g_frames.push_back({IO_KeyIsDown(kKeyK), IO_KeyPressed(kKeyK), IO_KeyReleased(kKeyK), IO_GetKeyboardString()});
    if (frame == kLastFrame) rungame::EndGame(0);
}

// A fatal error in the second frame ends the game.
void FailFatally(CInstance*, CInstance*) {
    g_frames.push_back({});
    if (g_frames.size() == 2) Error_Report("Broken for good", true);
    if (g_frames.size() == 10) rungame::EndGame(0);
}

void FailOnce(CInstance*, CInstance*) {
    if (g_frames.empty()) Error_Report("Broken on purpose", false);
    g_frames.push_back({});
    if (g_frames.size() == 3) rungame::EndGame(0);
}

class SDLWindowGameTest : public gltest::GLRunnerGameTest {
protected:
    void SetUp() override {
        gltest::GLRunnerGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        g_frames.clear();
        g_window = &window_;
        g_x = XOpenDisplay(nullptr);
        if (!g_x) GTEST_SKIP() << "no X display";
    }
    void TearDown() override {
        if (g_x) {
            FakeKey(XK_k, false);
            XCloseDisplay(g_x);
        }
        g_x = nullptr;
        g_window = nullptr;
        gltest::GLRunnerGameTest::TearDown();
    }
    void MakeGame(EventFunction step) {
        AddObject("o_keys", {{kEventStep, 0, step}});
        Place(AddRoom("r_keys", 64, 48), "o_keys", 0, 0);
    }
};

TEST_F(SDLWindowGameTest, ARealKeyReachesTheFramesOfTheGame) {
    MakeGame(TypeK);
    ASSERT_EQ(Run({}, false), 0) << output;
    ASSERT_EQ(kLastFrame + 1, g_frames.size());

    // The press comes in between two frames: the first frame that sees it
    // has it pressed and down, with its letter typed; later ones only down.
    size_t first = 0;
    while (first < g_frames.size() && !g_frames[first].down) ++first;
    ASSERT_LT(first, kReleaseFrame) << "the key never arrived";
    EXPECT_GT(first, kPressFrame);
    EXPECT_TRUE(g_frames[first].pressed);
    EXPECT_EQ("k", g_frames[first].text);
    for (size_t i = 0; i < first; ++i) EXPECT_FALSE(g_frames[i].pressed || g_frames[i].released) << i;
    size_t up = first + 1;
    while (up < g_frames.size() && g_frames[up].down) {
        EXPECT_FALSE(g_frames[up].pressed) << up;
        ++up;
    }
    ASSERT_LT(up, g_frames.size()) << "the key never went up";
    EXPECT_GT(up, kReleaseFrame);
    EXPECT_TRUE(g_frames[up].released);
    for (size_t i = up + 1; i < g_frames.size(); ++i) EXPECT_FALSE(g_frames[i].down || g_frames[i].released) << i;
}

TEST_F(SDLWindowGameTest, ARuntimeErrorShowsTheCodeErrorBoxAndIgnoreGoesOn) {
    MakeGame(FailOnce);
    Run({}, false);
    EXPECT_EQ(3u, g_frames.size()) << output;
    ASSERT_EQ(1u, gltest::g_shownBoxes.size());
    const gltest::ShownBox& box = gltest::g_shownBoxes[0];
    EXPECT_EQ("Code Error", box.title);
    EXPECT_NE(std::string::npos, box.text.find("Broken on purpose")) << box.text;
    EXPECT_EQ((std::vector<int>{kErrorButtonAbort, kErrorButtonIgnore, kErrorButtonCopy, kErrorButtonClear}),
              box.buttons);
    EXPECT_NE(std::string::npos, output.find("ERROR!!! :: ")) << output;
}

TEST_F(SDLWindowGameTest, WithErrorsHiddenNoBoxIsShown) {
    MakeGame(FailOnce);
    Run({"-noerrors"}, false);
    EXPECT_EQ(3u, g_frames.size()) << output;
    EXPECT_TRUE(gltest::g_shownBoxes.empty());
    EXPECT_NE(std::string::npos, output.find("Broken on purpose")) << output;
}

// A fatal error with errors hidden shows no box that could wait for a
// player: the game ends at once and the text is on the console.
TEST_F(SDLWindowGameTest, AFatalErrorWithErrorsHiddenEndsWithoutABox) {
    MakeGame(FailFatally);
    Run({"-noerrors"}, false);
    EXPECT_EQ(2u, g_frames.size()) << output;
    EXPECT_TRUE(gltest::g_shownBoxes.empty());
    EXPECT_NE(std::string::npos, output.find("Broken for good")) << output;
}

}  // namespace test_sdl_window_game
