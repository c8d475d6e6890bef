// The window built-ins in a real run with a display: a caption reaches the
// SDL window at once, and a new window size is applied by the frame loop
// after its countdown of ten frames, to the window and the screen texture.
#include "tests/host/gl_game/GLRunnerGameTest.h"

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/WindowState.h"
#include "host/gl/GLGPUDevice.h"
#include "host/gl/SDLRunnerWindow.h"
#include "tests/host/gl/GLTestSupport.h"

namespace test_gl_window_game {

struct FrameSeen {
    int32_t countdown;
    int32_t clientW, clientH;
    int32_t screenW, screenH;
};

std::vector<FrameSeen> g_frames;
std::string g_title;
SDLRunnerWindow* g_window = nullptr;

void Step(CInstance*, CInstance*) {
    if (g_frames.empty()) {
        Window_SetCaption("Bird shooter");
        g_title = SDL_GetWindowTitle(g_window->Handle());
        Window_SetSize(96, 72);
    }
    FrameSeen seen{};
    seen.countdown = Graphics_Display().resetCountdown;
    g_window->ClientSize(&seen.clientW, &seen.clientH);
    GPUTexture* screen = Texture_ScreenTexture();
    seen.screenW = screen ? screen->width : 0;
    seen.screenH = screen ? screen->height : 0;
    g_frames.push_back(seen);
    if (g_frames.size() == 13) rungame::EndGame(0);
}

class GLWindowGameTest : public gltest::GLRunnerGameTest {
protected:
    void SetUp() override {
        gltest::GLRunnerGameTest::SetUp();
        g_frames.clear();
        g_title.clear();
        g_window = &window_;
    }
    void TearDown() override {
        g_window = nullptr;
        gltest::GLRunnerGameTest::TearDown();
    }
};

TEST_F(GLWindowGameTest, CaptionAtOnceAndTheNewSizeAfterTenFrames) {
    AddObject("o_window", {{kEventStep, 0, Step}});
    RoomDesc& room = AddRoom("r_window", 64, 48);
    Place(room, "o_window", 0, 0);
    ASSERT_EQ(Run({}, false), 0) << output;

    EXPECT_EQ("Bird shooter", g_title);
    ASSERT_EQ(13u, g_frames.size());
    EXPECT_EQ(10, g_frames[0].countdown);
    EXPECT_EQ(g_frames[0].clientW, g_frames[0].screenW);
    EXPECT_NE(96, g_frames[0].screenW);
    EXPECT_EQ(g_frames[0].screenW, g_frames[9].screenW) << "the reset waits for the countdown";
    // The pacer's step before each frame counts down; at 1 the display resets.
    for (size_t i = 1; i < 10; ++i) EXPECT_EQ(10 - static_cast<int32_t>(i), g_frames[i].countdown) << i;
    EXPECT_EQ(0, g_frames[10].countdown);
    // While it counts the window already has its new size where it stands.
    EXPECT_EQ(96, g_frames[2].clientW);
    EXPECT_EQ(72, g_frames[2].clientH);
    // After the reset the screen texture has it too.
    EXPECT_EQ(96, g_frames[12].screenW);
    EXPECT_EQ(72, g_frames[12].screenH);
    EXPECT_EQ(96, g_frames[12].clientW);
}

// A close of the window waiting in SDL's queue is seen by a look, which
// takes nothing: seen again, and then taken by the next pump, which ends
// the run before another frame.
std::vector<int> g_looks;  // per look: 1 seen, 0 not
int g_closeFrames = 0;
void CloseStep(CInstance*, CInstance*) {
    if (++g_closeFrames > 1) return;  // the pump after the first frame takes the close
    g_looks.push_back(g_window->QuitPending());
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(g_window->Handle());
    SDL_PushEvent(&close);
    g_looks.push_back(g_window->QuitPending());
    g_looks.push_back(g_window->QuitPending());
    g_looks.push_back(RunnerHost_QuitAsked());
}

TEST_F(GLWindowGameTest, AWindowCloseWaitingIsSeenWithoutBeingTaken) {
    g_looks.clear();
    g_closeFrames = 0;
    AddObject("o_close", {{kEventStep, 0, CloseStep}});
    Place(AddRoom("r_close", 64, 48), "o_close", 0, 0);
    ASSERT_EQ(Run({}, false), 0) << output;
    EXPECT_EQ(g_looks, (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(g_closeFrames, 1) << "a frame ran after the close";
}

}  // namespace test_gl_window_game
