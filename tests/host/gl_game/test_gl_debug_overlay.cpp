// The debug overlay on the GL device through the real start-up, read back
// from the window: with -debug before -game, Debug in options.ini or
// show_debug_overlay(true) the FPS line and the timing bars cover the top of
// the frame (and nothing shows without one of them); the tap sequences, clicked through the window, open the menu page
// and its switches, whose FPS switch and CLOSE box answer; with the room's
// views on, the overlay lies over the first view's port, for its drawing and
// for its clicks alike.
#include "tests/host/gl_game/GLRunnerGameTest.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/runner/DebugOverlay.h"
#include "engine/runstate/CommonServices.h"

namespace test_gl_debug_overlay {

using gltest::Frame;
using gltest::Rgb;
using gltest::Word;

constexpr Rgb kFill{0x20, 0x60, 0x30};
constexpr int32_t kW = 480, kH = 270;
// The window's first frames go by before the clicks: the first input update
// takes the window's state as it is, and the window is shown meanwhile.
constexpr int kFirstClickFrame = 4;

BuiltinRefEntry g_refs[] = {{"show_debug_overlay", -7}};

SDLRunnerWindow* g_window = nullptr;

// A left-button event of the window at (x, y).
SDL_Event Button(uint32_t type, int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(g_window->Handle());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
// The pointer moves to (x, y) in the window and the left button goes down;
// it comes up with Release, a frame later, so the frame sees the press.
// The server's own pointer goes there first, as a player's does: the press
// captures the mouse, and SDL then reports where the server has the pointer,
// which the frame would take for the click's place. A test run before on the
// same server may have left it anywhere, outside the window too.
void Press(int32_t x, int32_t y) {
    SDL_WarpMouseInWindow(g_window->Handle(), x, y);
    int px = 0, py = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&px, &py);
    SDL_GetWindowPosition(g_window->Handle(), &wx, &wy);
    ASSERT_EQ(px - wx, x) << "the server did not move the pointer into the window";
    ASSERT_EQ(py - wy, y) << "the server did not move the pointer into the window";
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = SDL_GetWindowID(g_window->Handle());
    move.motion.x = x;
    move.motion.y = y;
    Push(move);
    Push(Button(SDL_MOUSEBUTTONDOWN, x, y));
}
void Release() { Push(Button(SDL_MOUSEBUTTONUP, 0, 0)); }

// The window's activation clears the mouse, as a switch of application
// does; on a loaded server it comes frames late. The clicks wait for the
// focus, which the same pump that hands the activation to the engine sets.
bool ReadyForClicks(int frame) {
    return frame >= kFirstClickFrame && (SDL_GetWindowFlags(g_window->Handle()) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

// One click every two frames: the window's points to click, in order.
struct Clicks {
    std::vector<std::pair<int32_t, int32_t>> points;
    size_t next = 0;
    bool released = true;
    // Advances by a frame; true once every click was pressed and released.
    bool Step() {
        if (!released) {
            Release();
            released = true;
            return false;
        }
        if (next >= points.size()) return true;
        Press(points[next].first, points[next].second);
        ++next;
        released = false;
        return false;
    }
};

// The centre of a cell of the overlay's 10 x 10 grid over a w x h window.
std::pair<int32_t, int32_t> Cell(const DebugOverlayTap& tap, int32_t w, int32_t h) {
    return {tap.column * w / 10 + w / 20, tap.row * h / 10 + h / 20};
}

// Pixels of the box [x0, x1) x [y0, y1) that are not the colour.
int32_t Unlike(const Frame& f, const Rgb& colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t count = 0;
    for (int32_t y = std::max(y0, 0); y < std::min(y1, f.height); ++y)
        for (int32_t x = std::max(x0, 0); x < std::min(x1, f.width); ++x) count += !(f.At(x, y) == colour);
    return count;
}
// Pixels of the box whose darkest channel is at least `least` (white text).
int32_t Bright(const Frame& f, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t least = 0xE0) {
    int32_t count = 0;
    for (int32_t y = std::max(y0, 0); y < std::min(y1, f.height); ++y)
        for (int32_t x = std::max(x0, 0); x < std::min(x1, f.width); ++x) {
            const Rgb c = f.At(x, y);
            count += std::min({c.r, c.g, c.b}) >= least;
        }
    return count;
}

// Where the overlay lays out its FPS line, "<rate>fps\t\t(<binds>)(<batches>)",
// for the rate it shows: the rate's text from x 0, then each tab on to the
// next multiple of 64, where the counts begin. The rate is the frame's own,
// so its digits (and with them where the counts fall) vary with the machine.
struct FpsLineLayout {
    int32_t rateEnd = 0, countsStart = 0;
};
FpsLineLayout LayOutFpsLine(int32_t fps) {
    const std::string rate = std::to_string(fps) + "fps";
    FpsLineLayout line;
    line.rateEnd = static_cast<int32_t>(DebugOverlay_TextWidth(rate.c_str(), -1));
    const int32_t firstTab = (line.rateEnd / 64 + 1) * 64;
    line.countsStart = firstTab + 64;
    return line;
}

class GLDebugOverlayTest : public gltest::GLRunnerGameTest {
protected:
    void SetUp() override {
        gltest::GLRunnerGameTest::SetUp();
        g_window = &window_;
        rungame::ResetFrameScript(600);
    }
    void TearDown() override {
        g_window = nullptr;
        gltest::GLRunnerGameTest::TearDown();
    }

    // A window-sized room (or, with a port, a room twice the port's size seen
    // through view 0 on that port) filled with one colour and one object
    // whose Step runs the frame script.
    void MakeGame(int32_t port = 0) {
        for (BuiltinRefEntry& r : g_refs) r.index = -7;
        rungame::BindBuiltinRefs(g_refs);
        const int32_t w = port ? 2 * kW : kW, h = port ? 2 * kH : kH;
        desc.header.majorVersion = 1;
        desc.header.windowWidth = kW;
        desc.header.windowHeight = kH;
        AddObject("o_probe", {{kEventStep, 0, rungame::FrameScriptStep}});
        RoomDesc& room = AddRoom("r_probe", w, h);
        room.roomFormat = 2;
        room.flags = kRoomFlagClearDisplayBuffer;
        if (port) {
            room.flags |= kRoomFlagViewsEnabled;
            RoomViewDesc view;
            view.visible = true;
            view.width = kW;
            view.height = kH;
            view.portWidth = kW;
            view.portHeight = kH;
            room.views = {view};
        }
        const int32_t id = Place(room, "o_probe", w - 8, h - 8).id;
        room.layers = {gltest::FillLayer(1, 100, Word(kFill, 0xFF)), gltest::InstanceLayer(2, {id})};
    }
};

TEST_F(GLDebugOverlayTest, DebugOrShowDebugOverlayDrawTheFpsLineAndTheTimingBars) {
    // Where -debug comes: before -game it counts, after it not; options.ini's
    // Debug beside the game counts as -debug.
    enum Debug { kNone, kBeforeGame, kAfterGame, kOptionsIni };
    const struct {
        const char* name;
        Debug debug;
        bool showOverlay, shows;
    } cases[] = {
        {"-debug", kBeforeGame, false, true},
        {"-debug after -game", kAfterGame, false, false},
        {"Debug=1 in options.ini", kOptionsIni, false, true},
        {"show_debug_overlay(true)", kNone, true, true},
        {"neither", kNone, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        StartNewGame();
        MakeGame();
        if (k.debug == kBeforeGame) leadingArgs = {"-debug"};
        // The game's folder stays from case to case: each case writes its own.
        WriteGameFile("options.ini", k.debug == kOptionsIni ? "[DEFAULT]\nDebug=1\n" : "[DEFAULT]\nDebug=0\n");
        std::vector<std::string> extra;
        if (k.debug == kAfterGame) extra = {"-debug"};
        Frame frame;
        uint32_t flags = 0;
        int32_t shownFps = -1;
        rungame::g_frameScript = [&](CInstance* self, int n) {
            if (n == 1 && k.showOverlay) {
                ScriptValue r = rungame::CallBound(g_refs[0], self, {1});
                r.Free();
            }
            if (n < 6) return false;
            flags = DebugFlags;
            // The window holds the last frame drawn, whose FPS line showed
            // the rate the statistics kept as the previous one when it ended.
            shownFps = DebugOverlay_Stats().previousFps;
            gltest::ReadWindow(&frame);
            return true;
        };
        ASSERT_EQ(Run(extra, false), 0) << output;
        ASSERT_FALSE(frame.pixels.empty()) << "the window could not be read";
        ASSERT_EQ(frame.width, kW);
        EXPECT_EQ(flags, k.shows ? kDebugFlagTimings : 0u);
        const Frame& f = frame;
        // Below the overlay's top rows the frame is untouched.
        EXPECT_EQ(Unlike(f, kFill, 0, 24, kW, kH), 0);
        if (!k.shows) {
            EXPECT_EQ(Unlike(f, kFill, 0, 0, kW, 24), 0);
            continue;
        }
        // "<n>fps" in white with a black outline from (0, 0); two tabs on, the
        // counts. Above the ticks (y 8) nothing else is drawn: the rows there
        // show where each part of the line lies.
        ASSERT_GE(shownFps, 0);  // 0 after a frame of more than a second
        const FpsLineLayout line = LayOutFpsLine(shownFps);
        SCOPED_TRACE(::testing::Message() << shownFps << "fps, the counts from x " << line.countsStart);
        EXPECT_GT(Bright(f, 0, 0, line.rateEnd, 14), 20) << "the rate";
        int32_t black = 0;
        for (int32_t y = 0; y < 14; ++y)
            for (int32_t x = 0; x < 40; ++x) black += std::max({f.At(x, y).r, f.At(x, y).g, f.At(x, y).b}) < 0x10;
        EXPECT_GT(black, 20) << "the outline";
        EXPECT_EQ(Bright(f, line.rateEnd + 1, 0, line.countsStart - 1, 8), 0) << "the tabs leave a gap";
        EXPECT_GT(Bright(f, line.countsStart, 0, line.countsStart + 48, 8), 10)
            << "the texture-binding and batch counts";
        // The frame bar from x 0 between y 10 and 20, and the ticks at the
        // quarters from y 8: the last quarter lies clear of the text.
        EXPECT_FALSE(f.At(1, 15) == kFill) << "frame bar";
        EXPECT_EQ(Rgb({0xFF, 0xFF, 0xFF}), f.At(3 * kW / 4, 8)) << "tick";
        EXPECT_EQ(kFill, f.At(3 * kW / 4 + 4, 8)) << "beside the tick";
        EXPECT_EQ(kFill, f.At(3 * kW / 4 + 4, 22)) << "below the bars";
    }
}

TEST_F(GLDebugOverlayTest, TheTapSequencesOpenTheMenuWhoseSwitchesAndCloseBoxAnswerClicks) {
    MakeGame();
    leadingArgs = {"-debug"};
    Clicks clicks;
    for (const DebugOverlayTap& t : kDebugOverlayShowSequence) clicks.points.push_back(Cell(t, kW, kH));
    Clicks switches;
    for (const DebugOverlayTap& t : kDebugOverlaySwitchSequence) switches.points.push_back(Cell(t, kW, kH));
    Clicks fpsOff{{{40, 18}}};
    Clicks close{{{kW - 50, 88}}};
    Frame menu, switched, fpsOffFrame, closed;
    uint32_t menuFlags = 0, switchedFlags = 0, fpsOffFlags = 0, closedFlags = 0;
    int phase = 0, settle = 0;
    // Each phase clicks, then lets two frames pass so the window shows the result.
    auto after = [&](Clicks& c, Frame* shot, uint32_t* flags) {
        if (!c.Step()) return false;
        if (++settle < 3) return false;
        settle = 0;
        *flags = DebugFlags;
        gltest::ReadWindow(shot);
        ++phase;
        return true;
    };
    rungame::g_frameScript = [&](CInstance*, int n) {
        if (!ReadyForClicks(n)) return false;
        switch (phase) {
            case 0: after(clicks, &menu, &menuFlags); return false;
            case 1: after(switches, &switched, &switchedFlags); return false;
            case 2: after(fpsOff, &fpsOffFrame, &fpsOffFlags); return false;
            case 3: return after(close, &closed, &closedFlags);
        }
        return true;
    };
    ASSERT_EQ(Run({}, false), 0) << output;
    ASSERT_EQ(phase, 4);
    ASSERT_FALSE(closed.pixels.empty()) << "the window could not be read";
    EXPECT_EQ(menuFlags, kDebugFlagTimings | kDebugFlagMenu);
    EXPECT_EQ(switchedFlags, kDebugFlagTimings | kDebugFlagMenu | kDebugFlagSwitches);
    EXPECT_EQ(fpsOffFlags, kDebugFlagMenu | kDebugFlagSwitches);
    EXPECT_EQ(closedFlags, 0u);

    // The menu's band darkens the top 100 rows; below it the fill shows.
    const Rgb dark = menu.At(kW / 2, 95);
    EXPECT_LT(dark.g, kFill.g / 2) << dark;
    EXPECT_EQ(kFill, menu.At(kW / 2, 101));
    // The runner's line centred at y 40, the game's at 54, CLOSE at (w - 80, 80).
    EXPECT_GT(Bright(menu, 0, 40, kW, 52), 100) << "runner line";
    EXPECT_EQ(Bright(menu, 0, 40, 20, 52), 0) << "the runner line is centred";
    EXPECT_GT(Bright(menu, 0, 54, kW, 66), 50) << "game line";
    EXPECT_GT(Bright(menu, kW - 80, 80, kW - 40, 94), 20) << "CLOSE";
    // No switches yet: nothing at (10, 30), where AUDIO comes.
    EXPECT_EQ(Bright(menu, 10, 30, 90, 44), 0);
    // With the switches: "FPS : ON" at (10, 10) and "AUDIO : OFF" at (10, 30).
    EXPECT_GT(Bright(switched, 10, 30, 90, 44), 20) << "AUDIO switch";
    EXPECT_GT(Bright(switched, 44, 14, 76, 22), 5) << "ON, below the FPS line";
    EXPECT_GT(Bright(fpsOffFrame, 10, 10, 76, 22), 20) << "FPS : OFF";
    // The FPS switch took the timing bars and the FPS line away; CLOSE the band.
    EXPECT_TRUE(fpsOffFrame.At(3 * kW / 4, 8) == dark) << fpsOffFrame.At(3 * kW / 4, 8);
    EXPECT_EQ(Unlike(closed, kFill, 0, 0, kW, kH), 0);
}

TEST_F(GLDebugOverlayTest, WithViewsOnTheOverlayLiesOverTheFirstViewsPort) {
    MakeGame(kW);
    leadingArgs = {"-debug"};
    Clicks show, close{{{kW - 50, 88}}};
    for (const DebugOverlayTap& t : kDebugOverlayShowSequence) show.points.push_back(Cell(t, kW, kH));
    Frame menu;
    uint32_t menuFlags = 0, closedFlags = 0;
    int phase = 0, settle = 0;
    rungame::g_frameScript = [&](CInstance*, int n) {
        if (!ReadyForClicks(n)) return false;
        if (phase == 0) {
            if (!show.Step() || ++settle < 3) return false;
            menuFlags = DebugFlags;
            gltest::ReadWindow(&menu);
            phase = 1;
            settle = 0;
            return false;
        }
        if (!close.Step() || ++settle < 2) return false;
        closedFlags = DebugFlags;
        return true;
    };
    ASSERT_EQ(Run({}, false), 0) << output;
    ASSERT_FALSE(menu.pixels.empty()) << "the window could not be read";
    ASSERT_EQ(menu.width, kW);
    EXPECT_EQ(menuFlags, kDebugFlagTimings | kDebugFlagMenu);
    // The band spans the port, 100 of its rows; CLOSE sits at the port's width - 80.
    EXPECT_LT(menu.At(kW - 2, 95).g, kFill.g / 2);
    EXPECT_EQ(kFill, menu.At(kW / 2, 101));
    EXPECT_GT(Bright(menu, kW - 80, 80, kW - 40, 94), 20) << "CLOSE";
    // The click on CLOSE, mapped through the port, closed the menu.
    EXPECT_EQ(closedFlags, kDebugFlagTimings);
}

}  // namespace test_gl_debug_overlay
