// The window reveal and the final blit, through recording window and graphics devices.
#include "engine/runner/Display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/datafile/GameHeader.h"
#include "engine/platform/Mutex.h"
#include "engine/runstate/RunnerHost.h"

namespace display {

std::vector<std::string> g_calls;

class RecordingWindow : public IRunnerWindow {
public:
    void Show() override { g_calls.push_back("show"); }
    void Repaint() override { g_calls.push_back("repaint"); }
    bool PumpMessages() override {
        g_calls.push_back("pump");
        return true;
    }
};

class RecordingGraphics : public IRunnerGraphics {
public:
    void RenderTargetPush() override { g_calls.push_back("push"); }
    void RenderTargetSet(int32_t slot, int32_t texture) override {
        g_calls.push_back("target " + std::to_string(slot) + "=" + std::to_string(texture));
    }
    void RenderTargetPop() override { g_calls.push_back("pop"); }
    void GetMatrix(int32_t kind, float out[16]) override {
        g_calls.push_back("get " + std::to_string(kind));
        for (int i = 0; i < 16; ++i) out[i] = static_cast<float>(kind * 100 + i);
    }
    void SetMatrix(int32_t kind, const float m[16]) override {
        const bool identity = m[0] == 1 && m[5] == 1 && m[10] == 1 && m[15] == 1 && m[1] == 0 && m[4] == 0;
        g_calls.push_back("set " + std::to_string(kind) + (identity ? " identity" : " " + std::to_string(int(m[1]))));
    }
    void InvalidateViewBounds() override { g_calls.push_back("invalidate"); }
    void SetState(int32_t state, int32_t value) override {
        g_calls.push_back("state " + std::to_string(state) + "=" + std::to_string(value));
    }
    void BackupStates() override { g_calls.push_back("backup"); }
    void RestoreStates() override { g_calls.push_back("restore"); }
    void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) override {
        g_calls.push_back("viewport " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                          std::to_string(h));
    }
    void* AllocVertices(int32_t primitive, int32_t texture, int32_t stride, int32_t count) override {
        g_calls.push_back("alloc " + std::to_string(primitive) + " " + std::to_string(texture) + " " +
                          std::to_string(stride) + " " + std::to_string(count));
        return vertices;
    }
    void FlushBatch() override { g_calls.push_back("flush"); }
    void BackBufferSize(int32_t* w, int32_t* h) override {
        *w = 1920;
        *h = 1080;
    }
    void ApplicationSize(int32_t* w, int32_t* h) override {
        *w = 800;
        *h = 480;
    }
    int32_t FrameTexture() override { return 42; }
    // Graphics that can copy the frame say so (and log it) when copies is set.
    bool CopyFrameToBackBuffer() override {
        if (copies) g_calls.push_back("copy");
        return copies;
    }
    BlitVertex vertices[4];
    bool copies = false;
};

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        Thread_MarkMainThread();
        previousWindow_ = RunnerHost_SetWindow(&window_);
        previousGraphics_ = RunnerHost_SetGraphics(&graphics_);
        g_WindowHidden = 1;
    }
    void TearDown() override {
        RunnerHost_SetWindow(previousWindow_);
        RunnerHost_SetGraphics(previousGraphics_);
        g_WindowHidden = 1;
    }
    RecordingWindow window_;
    RecordingGraphics graphics_;
    IRunnerWindow* previousWindow_ = nullptr;
    IRunnerGraphics* previousGraphics_ = nullptr;
};

TEST_F(DisplayTest, TheFirstFrameRevealsTheWindowAndLaterOnesLeaveItAlone) {
    EXPECT_TRUE(Display_RevealWindow(0));
    ASSERT_EQ(g_calls.size(), 30u);  // ten times: show, repaint, pump
    for (size_t i = 0; i < g_calls.size(); i += 3) {
        EXPECT_EQ(g_calls[i], "show");
        EXPECT_EQ(g_calls[i + 1], "repaint");
        EXPECT_EQ(g_calls[i + 2], "pump");
    }
    EXPECT_EQ(g_WindowHidden, 0);
    g_calls.clear();
    EXPECT_FALSE(Display_RevealWindow(0));
    EXPECT_TRUE(g_calls.empty());

    // A restarted runner hides it again (Runner_Shutdown): the quick reveal shows it once.
    g_WindowHidden = 1;
    EXPECT_TRUE(Display_RevealWindow(kInfoQuickReveal));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"show", "repaint", "pump"}));
    g_calls.clear();
    g_WindowHidden = 1;
    EXPECT_TRUE(Display_RevealWindow());  // with the header's flags (none)
    EXPECT_EQ(g_calls.size(), 30u);
}

TEST_F(DisplayTest, TheRevealWaitsWhileAWindowChangeCountsDownAndNeverForLong) {
    // A change counting down (a new mode at 1, a new size from 10) holds the
    // window hidden; the first present without one shows it.
    for (int32_t countdown : {1, 10, 3}) {
        g_WindowHidden = 1;
        g_calls.clear();
        EXPECT_FALSE(Display_RevealWhenSettled(kInfoQuickReveal, countdown)) << countdown;
        EXPECT_TRUE(g_calls.empty()) << countdown;
        EXPECT_EQ(g_WindowHidden, 1) << countdown;
        EXPECT_TRUE(Display_RevealWhenSettled(kInfoQuickReveal, 0)) << countdown;
        EXPECT_EQ(g_calls, (std::vector<std::string>{"show", "repaint", "pump"})) << countdown;
        EXPECT_EQ(g_WindowHidden, 0) << countdown;
        // Once shown, a later change hides nothing and shows nothing again.
        g_calls.clear();
        EXPECT_TRUE(Display_RevealWhenSettled(kInfoQuickReveal, countdown)) << countdown;
        EXPECT_TRUE(g_calls.empty()) << countdown;
    }

    // A change that is asked for again at every frame still lets it show.
    g_WindowHidden = 1;
    g_calls.clear();
    int32_t held = 0;
    while (!Display_RevealWhenSettled(kInfoQuickReveal, 10) && held <= kRevealHoldPresents) ++held;
    EXPECT_EQ(held, kRevealHoldPresents);
    EXPECT_EQ(g_WindowHidden, 0);
    // The count starts again for the next hidden window.
    g_WindowHidden = 1;
    EXPECT_FALSE(Display_RevealWhenSettled(kInfoQuickReveal, 1));
}

TEST_F(DisplayTest, TheBlitCopiesTheFrameOntoTheWholeBackBufferAndPutsEverythingBack) {
    Display_BlitFrame();
    const std::vector<std::string> expected = {
        "push",       "target 0=0",  "target 1=0",  "target 2=0",  "target 3=0",
        "get 2",      "get 0",       "get 1",
        "set 2 identity", "invalidate", "set 0 identity", "invalidate", "set 1 identity", "invalidate",
        "state 12=0", "backup",      "state 24=15", "state 5=0",   "state 8=0",   "state 1=0",
        "viewport 0,0,1920,1080",
        "alloc 5 42 24 4", "flush",
        "set 2 201",  "invalidate",  "set 0 1",     "invalidate",  "set 1 101",   "invalidate",
        "restore",    "state 12=1",  "viewport 0,0,800,480", "pop",
    };
    EXPECT_EQ(g_calls, expected);
    const BlitVertex* v = graphics_.vertices;
    const float corners[4][4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1}, {1, 1, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].x, corners[i][0]);
        EXPECT_EQ(v[i].y, corners[i][1]);
        EXPECT_EQ(v[i].z, 0.0f);
        EXPECT_EQ(v[i].colour, 0xffffffffu);
        EXPECT_EQ(v[i].u, corners[i][2]);
        EXPECT_EQ(v[i].v, corners[i][3]);  // the texture's top row lands at the top
    }
}

// Graphics whose frame is in the back buffer already (drawn there, or copied
// now) take no pass: blending is on and the viewport the window's afterwards,
// as after the quad.
TEST_F(DisplayTest, AFrameInTheBackBufferAlreadyTakesNoPassAndLeavesWhatThePassWould) {
    graphics_.copies = true;
    Display_BlitFrame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"copy", "state 12=1", "viewport 0,0,800,480"}));
}

TEST_F(DisplayTest, TheNullDeviceTakesTheBlitWithoutHarm) {
    RunnerHost_SetGraphics(nullptr);
    Display_BlitFrame();
    EXPECT_TRUE(g_calls.empty());
}

}  // namespace display
