// The window a person sees in real runs on X servers of the test's own, with
// no window manager and with twm: shown first at the size its frame is laid
// out for, in fullscreen and in a window twice the game's size.
#include "tests/host/gl_game/GLRunnerGameTest.h"


#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/DisplayDevice.h"
#include "engine/system/WindowState.h"
#include "engine/runner/MainWindow.h"
#include "host/gl/SDLRunnerWindow.h"
#include "tests/host/gl_game/XServerWatch.h"

// A game that asks in its first frame (or in its header) for fullscreen, or
// for a window twice its size, gets an X window of exactly the size its
// frame is laid out for, first mapped at that size (never shown smaller
// first), and the screen there shows the whole frame, its bottom-right
// corner mark included; a game leaving fullscreen gets its window back at
// its own size. The program keeps SDL's video on the test command's server
// once a GL run has used it, so each run is this program started again on
// the server the test started, running one of the runs below that are otherwise left
// out (disabled).
namespace test_gl_window_place {

using gltest::Rgb;
using gltest::Word;

constexpr Rgb kRed{0xFF, 0x00, 0x00};
constexpr Rgb kGreen{0x00, 0xFF, 0x00};
constexpr int32_t kRoomW = 64, kRoomH = 40;
constexpr int32_t kMark = 6;  // the green mark fills the GUI's last 6 x 6 pixels
constexpr int32_t kLookFrame = 25, kBackFrame = 30, kLastFrame = 55;

enum Ref { kSetColour, kRectangle, kGuiWidth, kGuiHeight, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {
    {"draw_set_colour", -7}, {"draw_rectangle", -7}, {"display_get_gui_width", -7}, {"display_get_gui_height", -7}};
BuiltinRefEntry* g_refTable[kRefCount + 1] = {&g_refs[0], &g_refs[1], &g_refs[2], &g_refs[3], nullptr};

void Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    ScriptValue r = rungame::CallBound(g_refs[ref], self, args);
    r.Free();
}
double Real(Ref ref, CInstance* self) {
    ScriptValue r = rungame::CallBound(g_refs[ref], self, {});
    const double value = ScriptValue_ToReal(r);
    r.Free();
    return value;
}

// What the server held of the window at one frame, and what the engine laid out.
struct Look {
    bool taken = false, viewable = false;
    int32_t rect[4] = {};
    int32_t engineW = 0, engineH = 0;  // the window's size as the engine has it
    int32_t backW = 0, backH = 0;      // the swap chain's
    Rgb topLeft{}, middle{}, bottomRight{};
};

struct Trial {
    bool fullscreen = false;
    bool fromTheStart = false;  // the game's header asks for fullscreen: no request in a frame
    bool leave = false;  // leaves fullscreen at kBackFrame
    int32_t frames = 0;
    xwatch::Watch watch;
    Look look, back;
};
Trial* g_run = nullptr;
SDLRunnerWindow* g_window = nullptr;

Rgb Pixel(const std::vector<uint8_t>& rgb, int32_t w, int32_t x, int32_t y) {
    const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

void TakeLook(Look* look) {
    const uint64_t id = xwatch::WindowOf(g_window->Handle());
    xwatch::SyncWith(g_window->Handle());  // the last present is on the screen
    look->taken = xwatch::ServerRect(id, look->rect, &look->viewable);
    look->engineW = Window_GetWidth();
    look->engineH = Window_GetHeight();
    look->backW = Graphics_Display().swapWidth;
    look->backH = Graphics_Display().swapHeight;
    std::vector<uint8_t> rgb;
    const int32_t w = look->rect[2], h = look->rect[3];
    if (!look->taken || w < 8 || h < 8 || !xwatch::GrabScreen(look->rect[0], look->rect[1], w, h, &rgb)) return;
    look->topLeft = Pixel(rgb, w, 1, 1);
    look->middle = Pixel(rgb, w, w / 2, h / 2);
    look->bottomRight = Pixel(rgb, w, w - 2, h - 2);
}

void Step(CInstance*, CInstance*) {
    Trial& run = *g_run;
    run.watch.Poll(xwatch::WindowOf(g_window->Handle()));
    if (run.frames == 0 && !run.fromTheStart) {
        // As a game applies its display option in its first frame.
        if (run.fullscreen) {
            Window_SetFullscreen(true);
        } else {
            Window_SetSize(2 * kRoomW, 2 * kRoomH);
            Window_Center();
        }
    }
    if (run.frames == kLookFrame) TakeLook(&run.look);
    if (run.frames == kBackFrame && run.leave) Window_SetFullscreen(false);
    if (run.frames == kLastFrame && run.leave) TakeLook(&run.back);
    if (run.frames == (run.leave ? kLastFrame : kLookFrame)) rungame::EndGame(0);
    ++run.frames;
}

// The whole GUI's last pixels, which the frame lays onto the window's last ones.
void Gui(CInstance* self, CInstance*) {
    const double w = Real(kGuiWidth, self), h = Real(kGuiHeight, self);
    Call(kSetColour, self, {double(Word(kGreen))});
    Call(kRectangle, self, {w - kMark, h - kMark, w, h, 0});
}

// One run on the test's server, in the program started again for it.
class WindowPlaceRun : public gltest::GLRunnerGameTest {
protected:
    void SetUp() override {
        gltest::GLRunnerGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SDL_Rect bounds{};
        ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0) << SDL_GetError();
        ASSERT_EQ(bounds.w, 1920) << "SDL is on the test's own server";
        ASSERT_EQ(bounds.h, 1080);
        g_window = &window_;
        for (BuiltinRefEntry& r : g_refs) r.index = -7;
        rungame::g_builtinRefs = g_refTable;
    }
    void TearDown() override {
        g_window = nullptr;
        g_run = nullptr;
        gltest::GLRunnerGameTest::TearDown();
    }

    void RunGame(Trial* run) {
        ASSERT_TRUE(run->watch.Start());
        g_run = run;
        MakeOneObjectGame(2, kRoomW, kRoomH, kRed, Step, Gui);
        if (run->fromTheStart) desc.header.infoFlags |= kWindowOptionFullscreen;
        ASSERT_EQ(Run({}, false), 0) << output;
    }
    // The window as it was first mapped and at the look: the size asked for,
    // and the whole frame on the screen there, `farCorner` at its bottom-right.
    void ExpectShownWhole(const Trial& run, const Look& look, int32_t w, int32_t h, Rgb farCorner = kGreen) {
        ASSERT_TRUE(run.watch.mapped) << "the window was shown";
        EXPECT_EQ(run.watch.atFirstMap.width, w) << "first shown at its size";
        EXPECT_EQ(run.watch.atFirstMap.height, h);
        ASSERT_TRUE(look.taken);
        EXPECT_TRUE(look.viewable);
        EXPECT_EQ(look.rect[2], w) << "the server's window";
        EXPECT_EQ(look.rect[3], h);
        EXPECT_EQ(look.engineW, w) << "the engine lays out for the window's real size";
        EXPECT_EQ(look.engineH, h);
        EXPECT_EQ(look.backW, w);
        EXPECT_EQ(look.backH, h);
        // On the screen: fill at the corner and the middle, the mark at the far corner.
        EXPECT_EQ(look.topLeft, kRed);
        EXPECT_EQ(look.middle, kRed);
        EXPECT_EQ(look.bottomRight, farCorner) << "the frame's bottom-right corner shows";
    }
};

TEST_F(WindowPlaceRun, DISABLED_Fullscreen) {
    Trial run;
    run.fullscreen = true;
    RunGame(&run);
    if (HasFatalFailure()) return;
    ExpectShownWhole(run, run.look, 1920, 1080);
    EXPECT_EQ(run.look.rect[0], 0);
    EXPECT_EQ(run.look.rect[1], 0);
}

TEST_F(WindowPlaceRun, DISABLED_FullscreenFromTheStart) {
    Trial run;
    run.fromTheStart = true;
    RunGame(&run);
    if (HasFatalFailure()) return;
    // The application surface keeps the room's size here and the GUI is
    // laid on it, so the mark lies beyond the window: the fill reaches the corner.
    ExpectShownWhole(run, run.look, 1920, 1080, kRed);
}

TEST_F(WindowPlaceRun, DISABLED_TwiceTheSize) {
    Trial run;
    RunGame(&run);
    if (HasFatalFailure()) return;
    ExpectShownWhole(run, run.look, 2 * kRoomW, 2 * kRoomH);
    // Centred: a manager's frame may push it down by its title.
    EXPECT_NEAR(run.look.rect[0], (1920 - 2 * kRoomW) / 2, 4);
    EXPECT_NEAR(run.look.rect[1], (1080 - 2 * kRoomH) / 2, 30);
}

TEST_F(WindowPlaceRun, DISABLED_LeavingFullscreen) {
    Trial run;
    run.fullscreen = true;
    run.leave = true;
    RunGame(&run);
    if (HasFatalFailure()) return;
    ExpectShownWhole(run, run.look, 1920, 1080);
    ASSERT_TRUE(run.back.taken);
    EXPECT_TRUE(run.back.viewable);
    EXPECT_EQ(run.back.rect[2], kRoomW);
    EXPECT_EQ(run.back.rect[3], kRoomH);
    EXPECT_EQ(run.back.engineW, kRoomW);
    EXPECT_EQ(run.back.engineH, kRoomH);
    EXPECT_EQ(run.back.topLeft, kRed);
    EXPECT_EQ(run.back.bottomRight, kGreen);
}

class GLWindowPlaceTest : public ::testing::TestWithParam<bool> {};

TEST_P(GLWindowPlaceTest, EachDisplayModeShowsTheWholeFrameFromItsFirstShownFrame) {
    xwatch::PrivateServer server;
    if (!server.Start(GetParam())) {
        if (displaytest::RequireGL()) FAIL() << server.failure;
        GTEST_SKIP() << server.failure;
    }
    for (const char* run : {"Fullscreen", "FullscreenFromTheStart", "TwiceTheSize", "LeavingFullscreen"}) {
        std::string printed;
        EXPECT_EQ(xwatch::RunThisProgram(std::string("WindowPlaceRun.DISABLED_") + run, &printed), 0) << run << ":\n" << printed;
        EXPECT_NE(printed.find("[  PASSED  ] 1 test"), std::string::npos) << run << " ran:\n" << printed;
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, GLWindowPlaceTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("UnderTwm") : std::string("WithoutAManager");
                         });

}  // namespace test_gl_window_place
