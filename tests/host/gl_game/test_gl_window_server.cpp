// The SDL main window as the X server has it, on X servers of the test's own
// (1280 x 800) with no window manager and with twm: the frame round it as
// the server holds it (twm sets no _NET_FRAME_EXTENTS, and SDL then knows of
// no frame), the work area a window manager with panels gives, a size the
// window system reports from before the last size request, and the window
// destroyed by another client, which is the destroy message and no reason
// for the process to end; and the guard that keeps that end from the process
// leaves every other error to the handler that was there, as the guard of
// the window's creation (a server refusing SDL's trial GL context) does. Each run is this program started again on the
// test's server (SDL's video stays on the first server it used), running
// one of the runs below that are otherwise left out (disabled).
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/runstate/RunnerHost.h"
#include "engine/runstate/WindowMessage.h"
#include "engine/graphics/GPUDevice.h"
#include "host/gl/GLGPUDevice.h"
#include "host/gl/SDLRunnerWindow.h"
#include "tests/host/DisplayTestSupport.h"
#include "tests/host/gl_game/XServerWatch.h"

namespace test_gl_window_server {

std::vector<WindowMessage> g_messages;
bool Record(const WindowMessage& m) {
    g_messages.push_back(m);
    return m.kind != WindowMessageKind::kDestroy && m.kind != WindowMessageKind::kClose;
}

class WindowServerRun : public displaytest::WindowSystemTest {
protected:
    void SetUp() override {
        WindowSystemTest::SetUp();
        if (!HasWindowSystem()) return;
        g_messages.clear();
        previous_ = RunnerHost_SetWindowProcedure(Record);
        ASSERT_TRUE(window.Create(320, 200)) << window.CreateFailure();
        window.Show();
        id = xwatch::WindowOf(window.Handle());
        ASSERT_NE(id, 0u);
        // Shown, and framed where a manager runs: the server's geometry
        // stops changing with nothing more to come.
        ASSERT_TRUE(Settle([] { return true; })) << "the window was never shown";
    }
    void TearDown() override {
        if (HasWindowSystem()) {
            window.Destroy();
            RunnerHost_SetWindowProcedure(previous_);
        }
        WindowSystemTest::TearDown();
    }
    // Pumps until the window is viewable, nothing waits at the server and
    // `done` holds, waiting for SDL's next event between pumps; false once
    // a deadline far beyond any machine's need has passed.
    template <typename Done>
    bool Settle(Done done) {
        return PumpUntil([&] {
            int32_t rect[4] = {};
            bool viewable = false;
            return xwatch::ServerRect(id, rect, &viewable) && viewable && xwatch::NoConfigurePending(window.Handle()) &&
                   done();
        });
    }
    template <typename Done>
    bool PumpUntil(Done done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            running = window.PumpMessages() && running;
            if (done()) return true;
            SDL_WaitEventTimeout(nullptr, 10);
        }
        return false;
    }

    SDLRunnerWindow window;
    uint64_t id = 0;
    bool running = true;

private:
    WindowProcedure previous_ = nullptr;
};

TEST_F(WindowServerRun, DISABLED_TheFrameIsTheOneTheServerHolds) {
    int32_t own[4] = {}, top[4] = {};
    bool viewable = false;
    ASSERT_TRUE(xwatch::ServerRect(id, own, &viewable));
    ASSERT_TRUE(xwatch::TopLevelRect(id, top));
    int32_t left = -1, topWidth = -1, right = -1, bottom = -1;
    ASSERT_TRUE(window.FrameExtents(&left, &topWidth, &right, &bottom));
    std::printf("frame %d %d %d %d\n", left, topWidth, right, bottom);
    EXPECT_EQ(left, own[0] - top[0]);
    EXPECT_EQ(topWidth, own[1] - top[1]) << "the title bar's height, borders counted";
    EXPECT_EQ(right, top[0] + top[2] - own[0] - own[2]);
    EXPECT_EQ(bottom, top[1] + top[3] - own[1] - own[3]);
}

TEST_F(WindowServerRun, DISABLED_TheWorkAreaIsTheManagersWhereItGivesOne) {
    int32_t bounds[4] = {}, area[4] = {};
    ASSERT_TRUE(window.DisplayBounds(0, bounds));
    ASSERT_TRUE(window.WorkArea(0, area));
    EXPECT_EQ(std::vector<int32_t>(area, area + 4), std::vector<int32_t>(bounds, bounds + 4)) << "none given";
    // Two desktops, the second current: a panel 30 high at its top and one 40 high at its bottom.
    ASSERT_TRUE(xwatch::SetWorkArea({0, 0, 1280, 760, 0, 30, 1280, 730}, 1));
    ASSERT_TRUE(window.WorkArea(0, area));
    EXPECT_EQ(std::vector<int32_t>(area, area + 4), (std::vector<int32_t>{0, 30, 1280, 760}));
    // One reaching past the display is cut to it.
    ASSERT_TRUE(xwatch::SetWorkArea({-100, 20, 2000, 2000}, 0));
    ASSERT_TRUE(window.WorkArea(0, area));
    EXPECT_EQ(std::vector<int32_t>(area, area + 4), (std::vector<int32_t>{0, 20, 1280, 800}));
    ASSERT_TRUE(xwatch::SetWorkArea({}, 0));
    ASSERT_TRUE(window.WorkArea(0, area));
    EXPECT_EQ(std::vector<int32_t>(area, area + 4), std::vector<int32_t>(bounds, bounds + 4));
}

// Fullscreen, then in the next frame a window of another size, as the
// display's next reset asks when the game chose a windowed size right after
// it went fullscreen: no report of the fullscreen size that comes in after
// the request is unmarked, and the size reported last unmarked is the
// window's: the one asked last.
TEST_F(WindowServerRun, DISABLED_ASizeReportedFromBeforeTheLastRequestIsMarked) {
    g_messages.clear();
    window.SetClientSize(1280, 800, true, true);
    running = window.PumpMessages() && running;  // the frame between
    const size_t asked = g_messages.size();  // what came before the window's request is the fullscreen's
    window.NoteSizeRequest();
    window.SetClientSize(640, 400, true, false);
    ASSERT_TRUE(Settle([&] {
        int32_t rect[4] = {};
        bool viewable = false;
        return xwatch::ServerRect(id, rect, &viewable) && rect[2] == 640 && rect[3] == 400;
    }));
    std::string seen, kept = "none";
    for (size_t i = 0; i < g_messages.size(); ++i) {
        const WindowMessage& m = g_messages[i];
        if (m.kind != WindowMessageKind::kSize) continue;
        const std::string size = std::to_string(m.width) + "x" + std::to_string(m.height);
        seen += std::string(i == asked ? " |" : "") + " " + size + (m.beforeRequest ? " (before)" : "");
        if (!m.beforeRequest) kept = size;
        if (i >= asked && m.width == 1280 && m.height == 800) {
            EXPECT_TRUE(m.beforeRequest) << seen;
        }
    }
    std::printf("sizes:%s\n", seen.c_str());
    // SDL's echo of the request, or the server's report of it: the window's size.
    EXPECT_EQ(kept, "640x400") << seen;
}

// Destroyed by another client: the pump gives the destroy message, and what
// SDL and the window then ask of the server about it fails without ending
// the process.
TEST_F(WindowServerRun, DISABLED_AWindowDestroyedByAnotherClientIsTheDestroyMessage) {
    ASSERT_TRUE(xwatch::DestroyWindow(id));
    EXPECT_TRUE(PumpUntil([] {
        for (const WindowMessage& m : g_messages)
            if (m.kind == WindowMessageKind::kDestroy) return true;
        return false;
    }));
    EXPECT_FALSE(running) << "the pump reports the quit the procedure answered";
    // Requests about the window that is gone.
    int32_t x = 0, y = 0, l = 0, t = 0, r = 0, b = 0;
    window.ClientPosition(&x, &y);
    window.FrameExtents(&l, &t, &r, &b);
    window.SetTitle("gone");
    window.SetClientSize(500, 300, true, false);
    window.SetClientPosition(10, 10);
    window.SetCursor(-1);
    for (int32_t i = 0; i < 20; ++i) window.PumpMessages();
    xwatch::SyncWith(window.Handle());
    window.Destroy();
    std::printf("still running\n");
}

// The guard over the window's own errors takes only a window that no longer
// exists for the window's end: a BadMatch about the live window (its focus
// asked while it is not viewable) reaches the handler that was there before
// the window, and so does a later BadWindow about another id. After the
// window is let go, a handler put in over the guard that passes its errors
// on still reaches that handler through it.
TEST(WindowServerGuard, DISABLED_OtherErrorsReachTheHandlerThatWasThere) {
    ASSERT_TRUE(displaytest::InitWindowSystem()) << SDL_GetError();
    xwatch::ErrorLog log;
    log.Start();
    {
        SDLRunnerWindow window;
        ASSERT_TRUE(window.Create(320, 200)) << window.CreateFailure();
        const uint64_t id = xwatch::WindowOf(window.Handle());
        constexpr uint64_t kNoWindow = 0x3fffff0;
        xwatch::FocusOn(window.Handle());  // never shown: not viewable
        xwatch::MapNoWindow(window.Handle(), kNoWindow);
        ASSERT_EQ(log.errors.size(), 2u) << "the guard kept errors that are not the window's end";
        EXPECT_EQ(log.errors[0].code, 8) << "BadMatch";
        EXPECT_EQ(log.errors[1].code, 3) << "BadWindow";
        EXPECT_EQ(log.errors[1].resource, kNoWindow);
        std::printf("BadMatch about %s\n", log.errors[0].resource == id ? "the window" : "another id");
        xwatch::StartChainedHandler();
        window.Destroy();
        xwatch::MapNoWindowElsewhere(kNoWindow);
        EXPECT_EQ(xwatch::ChainedHandlerSaw(), 1);
        EXPECT_EQ(log.errors.size(), 3u) << "the handler put in after the guard passed the error on, and the guard kept it";
        xwatch::StopChainedHandler();
    }
    log.Stop();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// While a window is made, an error raised on the thread making it is the
// creation's: noted, with its request, and kept from the handler that was
// there; one raised on another thread meanwhile reaches that handler, which
// is the one in force again once the creation ends.
TEST(WindowServerGuard, DISABLED_AnErrorAsAWindowIsMadeIsTheCreationsAlone) {
    ASSERT_TRUE(displaytest::InitWindowSystem()) << SDL_GetError();
    constexpr uint64_t kNoWindow = 0x3fffff0;
    // A window of SDL's connection, for requests on it as the creation's are.
    SDL_Window* made = SDL_CreateWindow("", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
    ASSERT_NE(made, nullptr) << SDL_GetError();
    xwatch::ErrorLog log;
    log.Start();
    SDLServer_GuardCreation();
    std::thread([] { xwatch::MapNoWindowElsewhere(kNoWindow); }).join();
    EXPECT_EQ(log.errors.size(), 1u) << "another thread's error is not the creation's";
    xwatch::MapNoWindow(made, kNoWindow);
    EXPECT_EQ(log.errors.size(), 1u) << "the creation's error went on";
    char cause[256] = "unset";
    EXPECT_FALSE(SDLServer_EndCreation(nullptr, cause, sizeof cause));
    EXPECT_STREQ(cause, "the X server refused X_MapWindow: BadWindow (invalid Window parameter)");
    xwatch::MapNoWindow(made, kNoWindow);
    EXPECT_EQ(log.errors.size(), 2u) << "the handler that was there is not in force again";
    // A creation that meets no error says so.
    SDLServer_GuardCreation();
    EXPECT_TRUE(SDLServer_EndCreation(made, cause, sizeof cause));
    EXPECT_STREQ(cause, "");
    log.Stop();
    SDL_DestroyWindow(made);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A server that refuses the context SDL's GL library tries as the window is
// made (GLX spoken through the server, which refuses it): the window is
// made, the process goes on and no error reaches the handler that was there;
// the device then names the refusal as the context's failure.
TEST(WindowServerGuard, DISABLED_ARefusedContextAsTheWindowIsMadeIsTheDevicesFailure) {
    ASSERT_EQ(setenv("LIBGL_ALWAYS_INDIRECT", "1", 1), 0);
    ASSERT_TRUE(displaytest::InitWindowSystem()) << SDL_GetError();
    xwatch::ErrorLog log;
    log.Start();
    {
        SDLRunnerWindow window;
        ASSERT_TRUE(window.Create(320, 200)) << window.CreateFailure();
        EXPECT_TRUE(log.errors.empty()) << "an error of the window's creation reached the handler that was there";
        IGPUDevice* device = nullptr;
        const uint32_t level = kFeatureLevel_11_0;
        EXPECT_NE(GLGPUDevice_Factory(kDriver_Hardware, &level, 1, &device, nullptr), kGPU_OK);
        EXPECT_EQ(device, nullptr);
        const std::string note = GPUDevice_FailureNote();
        EXPECT_EQ(note.rfind("The window system made no OpenGL 3.3 core context: the X server refused ", 0), 0u) << note;
        std::printf("%s\n", note.c_str());
    }
    log.Stop();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// SDL's video ended by another of its users than the window (here a GL
// device on a window of its own, its last user) puts back the handler SDL
// found when it started: the guard, left in the chain below another
// library's handler when its window went, knows it is in no chain any more.
// A window made once SDL's video has started again, and destroyed by
// another client, is guarded: a request about it ends no process.
TEST(WindowServerGuard, DISABLED_AWindowMadeAfterSDLsVideoEndedElsewhereIsGuarded) {
    displaytest::KeepDisplayDriverLoaded();
    GLGPUDevice_SetWindow(nullptr);
    IGPUDevice* device = nullptr;
    ASSERT_TRUE(GPU_Succeeded(GLGPUDevice_Factory(kDriver_Warp, nullptr, 0, &device, nullptr)) ||
                GPU_Succeeded(GLGPUDevice_Factory(kDriver_Hardware, nullptr, 0, &device, nullptr)))
        << GPUDevice_FailureNote();
    {
        SDLRunnerWindow window;
        ASSERT_TRUE(window.Create(320, 200)) << window.CreateFailure();
        GLGPUDevice_SetWindow(nullptr);
        xwatch::StartChainedHandler();  // another library's handler over the guard
        window.Destroy();               // the guard stays in the chain below it
        xwatch::StopChainedHandler();
    }
    delete device;  // SDL's video ends here
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "a test's own hold on SDL's video is left";
    SDLRunnerWindow again;
    ASSERT_TRUE(again.Create(320, 200)) << again.CreateFailure();
    ASSERT_TRUE(xwatch::DestroyWindow(xwatch::WindowOf(again.Handle())));
    again.SetClientPosition(10, 10);  // about a window that is gone
    xwatch::SyncWith(again.Handle());
    std::printf("still running\n");
    again.Destroy();
}

class GLWindowServerTest : public ::testing::TestWithParam<bool> {};

TEST_P(GLWindowServerTest, EachRunOnAServerOfItsOwn) {
    xwatch::PrivateServer server;
    if (!server.Start(GetParam(), 1280, 800)) {
        if (displaytest::RequireGL()) FAIL() << server.failure;
        GTEST_SKIP() << server.failure;
    }
    constexpr const char* kFrameRun = "WindowServerRun.DISABLED_TheFrameIsTheOneTheServerHolds";
    for (const char* run : {kFrameRun, "WindowServerRun.DISABLED_TheWorkAreaIsTheManagersWhereItGivesOne",
                            "WindowServerRun.DISABLED_ASizeReportedFromBeforeTheLastRequestIsMarked",
                            "WindowServerRun.DISABLED_AWindowDestroyedByAnotherClientIsTheDestroyMessage",
                            "WindowServerGuard.DISABLED_OtherErrorsReachTheHandlerThatWasThere",
                            "WindowServerGuard.DISABLED_AnErrorAsAWindowIsMadeIsTheCreationsAlone",
                            "WindowServerGuard.DISABLED_ARefusedContextAsTheWindowIsMadeIsTheDevicesFailure",
                            "WindowServerGuard.DISABLED_AWindowMadeAfterSDLsVideoEndedElsewhereIsGuarded"}) {
        std::string printed;
        EXPECT_EQ(xwatch::RunThisProgram(run, &printed), 0) << run << ":\n" << printed;
        EXPECT_NE(printed.find("[  PASSED  ] 1 test"), std::string::npos) << run << " ran:\n" << printed;
        if (std::string(run) == kFrameRun) {
            // Under twm the frame has a title bar; with no manager there is none.
            const size_t at = printed.find("frame ");
            ASSERT_NE(at, std::string::npos) << printed;
            int l = -1, t = -1, r = -1, b = -1;
            ASSERT_EQ(std::sscanf(printed.c_str() + at, "frame %d %d %d %d", &l, &t, &r, &b), 4) << printed;
            if (GetParam()) {
                EXPECT_GT(t, b) << "twm's title bar";
                EXPECT_GT(t, 10) << printed;
            } else {
                EXPECT_EQ(l + t + r + b, 0) << printed;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, GLWindowServerTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("UnderTwm") : std::string("WithoutAManager");
                         });

}  // namespace test_gl_window_server
