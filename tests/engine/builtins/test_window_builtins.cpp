// The display_* and window_* built-ins over a fake window: their registration
// order and counts, the window state (size countdown, fullscreen, caption,
// colour, cursor, limits, placement), the mouse and view queries, the display
// outputs, the display-mode arguments, the display reset request and the
// pacing settings.
#include "engine/builtins/GraphicsBuiltins.h"
#include "engine/variable/VariableServices.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/builtins/ActionBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/ViewPorts.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Timing.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runner/RunLoop.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/WindowState.h"
#include "engine/variable/GameStateVariables.h"
#include "engine/graphics/NullGPUDevice.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/builtins/GraphicsRegistrationTestSupport.h"

namespace test_window_builtins {

// One recorded SetDisplayMode call. A field of -1 is what the built-ins pass for a value their
// call does not name: display_set_frequency with 75 arrives as {-1, -1, 75, -1, false}.
struct ModeCall {
    int32_t width, height, hz, bits;
    bool testOnly;
};
// The arguments of one SetClientSize call. Tests usually look at the newest entry, since the
// display may give the window a size on several frames in a row.
struct SizeCall {
    int32_t width, height;
    bool centre, fullscreen;
};

// Stands in for the runner's window: queries are answered from the public fields, and requests are
// recorded in vectors or counters. A test drives it by writing the fields and then reads what the
// built-ins sent.
class FakeWindow final : public IRunnerWindow {
public:
    void ClientSize(int32_t* w, int32_t* h) override {
        *w = clientW;
        *h = clientH;
    }
    bool IsActive() override { return active; }
    void SetCursor(int32_t cursor) override { cursors.push_back(cursor); }
    // Gives the corner of the client area, not of the frame. A window whose frame starts at (0, 0)
    // therefore reports (2, 20), which is why the expected positions below add 2 and 20.
    bool ClientPosition(int32_t* x, int32_t* y) override {
        *x = posX;
        *y = posY;
        return true;
    }
    // Counts every call, even one to the place where the window already stands, so a test can
    // prove that no move was asked for at all.
    void SetClientPosition(int32_t x, int32_t y) override {
        posX = x;
        posY = y;
        ++moves;
    }
    // Left, top, right, bottom. With these extents a 640 by 480 client area makes a whole window
    // of 644 by 502.
    bool FrameExtents(int32_t* l, int32_t* t, int32_t* r, int32_t* b) override {
        *l = 2, *t = 20, *r = 2, *b = 2;
        return true;
    }
    // Records the request without applying it: clientW and clientH keep their values, so a test
    // that needs another current size writes them itself.
    void SetClientSize(int32_t w, int32_t h, bool centre, bool fullscreen) override {
        sizes.push_back({w, h, centre, fullscreen});
    }
    // The counter shows calls that leave the text as it was, such as an empty caption given to a
    // window whose title is already empty.
    void SetTitle(const char* utf8) override {
        title = utf8;
        ++titles;
    }
    void SetSizeLimits(int32_t minW, int32_t minH, int32_t maxW, int32_t maxH) override { limits = {minW, minH, maxW, maxH}; }
    // Device 0 is the one mouse here. Other devices return false but still have both outputs set
    // to 0, so a caller that ignores the result reads (0, 0).
    bool MousePosition(int32_t device, int32_t* x, int32_t* y) override {
        *x = device == 0 ? mouseX : 0;
        *y = device == 0 ? mouseY : 0;
        return device == 0;
    }
    void WarpMouse(int32_t x, int32_t y) override { warps.push_back({x, y}); }
    bool DesktopMousePosition(int32_t* x, int32_t* y) override {
        *x = 1500;
        *y = 700;
        return true;
    }
    bool WarpMouseDesktop(int32_t x, int32_t y) override {
        desktopWarps.push_back({x, y});
        return true;
    }
    int32_t DisplayCount() override { return static_cast<int32_t>(displays.size()); }
    int32_t WindowDisplay() override { return windowDisplay; }
    // Fills left, top, right, bottom as desktop coordinates, not as a size: {1920, 0, 3200, 1024}
    // is a display 1280 wide. A number out of range returns false and leaves rect untouched.
    bool DisplayBounds(int32_t display, int32_t rect[4]) override {
        if (display < 0 || display >= DisplayCount()) return false;
        for (int k = 0; k < 4; ++k) rect[k] = displays[display][k];
        return true;
    }
    bool WorkArea(int32_t display, int32_t rect[4]) override {
        // A display without its own entry falls back to its full bounds, and DisplayBounds then
        // also refuses numbers that name no display. The negative test comes first because the
        // cast to size_t would turn -1 into a huge value.
        if (display < 0 || size_t(display) >= workAreas.size()) return DisplayBounds(display, rect);
        for (int k = 0; k < 4; ++k) rect[k] = workAreas[size_t(display)][k];
        return true;
    }
    // The call is recorded whether or not modeResult accepts it, so refused modes can be checked
    // for their arguments too.
    bool SetDisplayMode(int32_t w, int32_t h, int32_t hz, int32_t bits, bool testOnly) override {
        modes.push_back({w, h, hz, bits, testOnly});
        return modeResult;
    }

    int32_t clientW = 640, clientH = 480, posX = 100, posY = 50, moves = 0;
    bool active = true;
    std::vector<int32_t> cursors;
    std::string title;
    int32_t titles = 0;
    // Starts at -9, a value no test sets, so that limits of 0 sent by a setter differ from limits
    // never sent.
    std::array<int32_t, 4> limits{-9, -9, -9, -9};
    int32_t mouseX = 0, mouseY = 0;
    std::vector<std::array<int32_t, 2>> warps, desktopWarps;
    // Two displays side by side, meeting at x = 1920 and of different heights, so a mix-up of the
    // two shows in both directions.
    std::vector<std::array<int32_t, 4>> displays{{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    std::vector<std::array<int32_t, 4>> workAreas;  // by display; none given: the whole display
    int32_t windowDisplay = 0;
    std::vector<ModeCall> modes;
    bool modeResult = true;
    std::vector<SizeCall> sizes;
};

using builtincall::Row;
using builtincall::RoutineOf;

// The display and window names lead the graphics registrar's rows, up to its
// first screen-saving name.
const std::span<const Row> kRegistered = graphicsregistrationtest::RowsBefore("screen_save");

// Puts a fresh FakeWindow, display device and built-in table in place for each test. The code
// under test works on globals, so what SetUp replaces is saved here and put back by TearDown.
class WindowBuiltinsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        // The copy has to be taken before the next line overwrites the device with a default one.
        savedDisplay_ = Graphics_Display();
        Graphics_Display() = DisplayDevice{};
        savedPacer_ = Runner_PacerSettings();
        savedMargin_ = Timing_GetSleepMargin();
        savedRoom_ = CurrentRoom;
        // With no room the mouse queries through the views give plain window positions. A test
        // that wants views sets its own room.
        CurrentRoom = nullptr;
        // The window goes in before the display host is filled, and the call hands back the one it
        // replaces for TearDown.
        previousWindow_ = RunnerHost_SetWindow(&window);
        DisplayHost host;
        Window_FillDisplayHost(host);
        Display_SetHost(&host);
        Window_FreeState();
        ViewPorts_Reset();
        // Emptying the table first makes the graphics rows start at index 0, which the
        // registration test relies on when it reads entries by number.
        Function_FreeTable();
        Function_Graphics_Init();
    }
    void TearDown() override {
        Function_FreeTable();
        Window_FreeState();
        ViewPorts_Reset();
        Display_SetHost(nullptr);
        // The fixture's window is destroyed after this, so the host must not keep its address. A
        // saved pointer equal to that address, possible when a later fixture is built in the same
        // memory, is treated as no window.
        RunnerHost_SetWindow(previousWindow_ == &window ? nullptr : previousWindow_);
        CurrentRoom = savedRoom_;
        Timing_SetSleepMargin(savedMargin_);
        Runner_PacerSettings() = savedPacer_;
        Graphics_Display() = savedDisplay_;
    }

    static std::vector<builtincall::Arg> Args(const std::vector<double>& numbers) {
        return {numbers.begin(), numbers.end()};
    }

    // Calls a registered built-in with real arguments; the result as a real
    // (NaN when it is not one).
    static double Call(const char* name, const std::vector<double>& args = {}) {
        ScriptValue result = builtincall::Call(name, Args(args));
        // NaN compares unequal to everything, itself included, so an EXPECT_EQ on a result of the
        // wrong kind fails instead of passing by accident.
        const double d = result.Kind() == kKindReal ? result.real : std::nan("");
        result.Free();
        return d;
    }

    // Calls with one text argument when argc is 1; the result's text.
    static std::string CallText(const char* name, int argc = 0, const char* text = nullptr) {
        std::vector<builtincall::Arg> args;
        // With argc 0 the built-in receives no argument at all, which is a different case from an
        // empty text.
        if (argc > 0) args.emplace_back(text);
        ScriptValue result = builtincall::Call(name, args);
        // The text is copied into a std::string before Free gives up the result. The marker text
        // makes a result of another kind fail the comparison.
        std::string out = result.Kind() == kKindString ? result.GetStringText() : "<not a string>";
        result.Free();
        return out;
    }

    // Reads the first row of an array result as numbers. An empty vector can mean an array without
    // rows, an empty row or a result that is no array, so a test expecting numbers should check
    // the size before indexing.
    static std::vector<double> CallArray(const char* name, const std::vector<double>& args) {
        ScriptValue result = builtincall::Call(name, Args(args));
        std::vector<double> out;
        if (result.Kind() == kKindArray && result.arr && result.arr->rowCount > 0)
            for (int32_t i = 0; i < result.arr->rows[0].length; ++i) out.push_back(result.arr->rows[0].values[i].real);
        result.Free();
        return out;
    }

    FakeWindow window;

private:
    DisplayDevice savedDisplay_;
    PacerState savedPacer_;
    int32_t savedMargin_ = 0;
    Room* savedRoom_ = nullptr;
    IRunnerWindow* previousWindow_ = nullptr;
};

// The order matters as well as the names: the rows are compared from the start of the table, so a
// built-in inserted among them shifts the ones that follow.
TEST_F(WindowBuiltinsTest, RegistersEveryNameInItsOrderWithItsArgumentCount) {
    const int kCount = static_cast<int>(kRegistered.size());
    ASSERT_EQ(kCount, 67);
    // The drawing built-ins follow the window names.
    ASSERT_GT(g_BuiltinTable.count, kCount);
    builtincall::ExpectRegisteredRows(kRegistered);
    int windowNames = 0;
    for (int i = 0; i < kCount; ++i) {
        const char* name = nullptr;
        Function_GetEntry(i, &name, nullptr, nullptr);
        // Stops the test on a null name, because building a std::string from a null pointer is
        // undefined.
        ASSERT_NE(name, nullptr) << i;
        // Searching backwards from position 0 can match at the start only, so this is a prefix
        // test.
        if (std::string(name).rfind("window_", 0) == 0) ++windowNames;
    }
    // The window operations' 42 names and the display outputs' query.
    EXPECT_EQ(43, windowNames);
    // Both spellings must lead to the same routine. The third check keeps the first two honest: a
    // lookup that gave one answer for every name would fail it.
    EXPECT_EQ(RoutineOf("window_set_color"), RoutineOf("window_set_colour"));
    EXPECT_EQ(RoutineOf("window_get_color"), RoutineOf("window_get_colour"));
    EXPECT_NE(RoutineOf("window_set_colour"), RoutineOf("window_get_colour"));
}

// Follows resetCountdown, the number of frames until the display takes a pending change, through
// the cases where window_set_size may or may not start it. The request itself is remembered in
// requestedWidth even when no countdown starts.
TEST_F(WindowBuiltinsTest, SetSizeStartsTheCountdownOnlyForANewSize) {
    DisplayDevice& d = Graphics_Display();
    Call("window_set_size", {640, 480});
    EXPECT_EQ(0, d.resetCountdown) << "the current size changes nothing";
    EXPECT_EQ(640, Window_State().requestedWidth);

    Call("window_set_size", {0, 300});
    // One bad side refuses the whole call: the valid width of 300 is not taken over, and
    // requestedWidth stays 640.
    Call("window_set_size", {300, -1});
    EXPECT_EQ(0, d.resetCountdown) << "sizes of 0 or less are ignored";
    EXPECT_EQ(640, Window_State().requestedWidth);

    Call("window_set_size", {800, 600});
    EXPECT_EQ(10, d.resetCountdown);
    EXPECT_EQ(800, d.pendingWidth);
    EXPECT_EQ(600, d.pendingHeight);

    // A second call within the ten frames starts them again with the new size.
    d.resetCountdown = 7;
    Call("window_set_size", {1024, 768});
    EXPECT_EQ(10, d.resetCountdown);
    EXPECT_EQ(1024, d.pendingWidth);

    // A pending fullscreen change (1) and a longer countdown stay.
    for (int32_t countdown : {1, 25}) {
        // 900 by 700 is a new size, so a countdown of 7 would go back to 10 as above. A 1 must not
        // be raised, or the fullscreen change waiting on it would be put off, and a 25 must not be
        // cut short.
        d.resetCountdown = countdown;
        Call("window_set_size", {900, 700});
        EXPECT_EQ(countdown, d.resetCountdown);
    }

    // Fullscreen windows keep their size.
    d.resetCountdown = 0;
    // A pending width of -1 means that no size is waiting.
    d.pendingWidth = -1;
    Call("window_set_fullscreen", {1});
    // The fullscreen call has just set the countdown to 1. Clearing it leaves the checks below to
    // show the effect of window_set_size alone.
    d.resetCountdown = 0;
    Call("window_set_size", {320, 240});
    EXPECT_EQ(0, d.resetCountdown);
    EXPECT_EQ(-1, d.pendingWidth);
    EXPECT_EQ(320, Window_State().requestedWidth);
}

// Each Display_PendingChangeStep takes one from the countdown: nine steps bring 10 down to 1, and
// the tenth ends it at 0.
TEST_F(WindowBuiltinsTest, CountdownRunsDownThroughThePendingStep) {
    Call("window_set_size", {800, 600});
    for (int frame = 0; frame < 9; ++frame) Display_PendingChangeStep();
    EXPECT_EQ(1, Graphics_Display().resetCountdown);
    // While it runs the window is given the pending size where it stands.
    ASSERT_FALSE(window.sizes.empty());
    EXPECT_EQ(800, window.sizes.back().width);
    EXPECT_FALSE(window.sizes.back().centre);
    Display_PendingChangeStep();
    EXPECT_EQ(0, Graphics_Display().resetCountdown);
}

TEST_F(WindowBuiltinsTest, FullscreenChangesOnlyWhenTheFlagChanges) {
    DisplayDevice& d = Graphics_Display();
    Call("window_set_fullscreen", {0});
    EXPECT_EQ(0, d.resetCountdown) << "unchanged: nothing";
    EXPECT_EQ(0.0, Call("window_get_fullscreen"));

    // A size other than the default 640 by 480 proves that going fullscreen stores the window's
    // real current size as its windowed size.
    window.clientW = 700;
    window.clientH = 500;
    Call("window_set_fullscreen", {1});
    EXPECT_EQ(1.0, Call("window_get_fullscreen"));
    // A fullscreen change sets 1 rather than 10, so a single pending step is enough to run it out.
    EXPECT_EQ(1, d.resetCountdown);
    EXPECT_TRUE(d.fullscreenWanted);
    EXPECT_EQ(700, Window_State().windowedWidth);
    EXPECT_EQ(500, Window_State().windowedHeight);

    // Cleared by hand, since no pending step runs here. Asking for fullscreen again must then
    // leave it at 0, while leaving fullscreen must set it to 1 again.
    d.resetCountdown = 0;
    Call("window_set_fullscreen", {1});
    EXPECT_EQ(0, d.resetCountdown);
    Call("window_set_fullscreen", {0});
    EXPECT_EQ(1, d.resetCountdown);
    EXPECT_FALSE(d.fullscreenWanted);
}

// Positions are those of the client area, while centring counts the frame. The position tests
// below depend on this difference.
TEST_F(WindowBuiltinsTest, PositionCentreAndRectangle) {
    EXPECT_EQ(100.0, Call("window_get_x"));
    EXPECT_EQ(50.0, Call("window_get_y"));
    EXPECT_EQ(640.0, Call("window_get_width"));
    EXPECT_EQ(480.0, Call("window_get_height"));

    Call("window_set_position", {30, 40});
    EXPECT_EQ(30, window.posX);
    EXPECT_EQ(40, window.posY);

    // The whole window (frame 2 + 2 wide, 20 + 2 high) centred on its display.
    Call("window_center");
    // Half of the free width is (1920 - 644) / 2 = 638 for the frame's left edge, and the client
    // area starts 2 further in, at 640. In the same way the height gives 289 + 20 = 309.
    EXPECT_EQ((1920 - 644) / 2 + 2, window.posX);
    EXPECT_EQ((1080 - 502) / 2 + 20, window.posY);
    // On the second display, by its own rectangle.
    window.windowDisplay = 1;
    Call("window_center");
    // The display's own left edge is added: 1920 + 318 + 2 = 2240 across, and 261 + 20 = 281 down.
    EXPECT_EQ(1920 + (1280 - 644) / 2 + 2, window.posX);
    EXPECT_EQ((1024 - 502) / 2 + 20, window.posY);

    // A game-placed window is no longer centred by the display.
    const DisplayHost& host = Display_Host();
    // Calls the display's side directly with centre set. The flag passes through to the window
    // now, and must arrive as false once the game has placed the window itself.
    host.setWindowClientSize(800, 600, true, false);
    EXPECT_TRUE(window.sizes.back().centre);
    Call("window_set_rectangle", {5, 6, 800, 600});
    EXPECT_EQ(5, window.posX);
    EXPECT_EQ(6, window.posY);
    // The rectangle's 800 by 600 differs from the client size of 640 by 480, so its size part
    // starts the same countdown as window_set_size.
    EXPECT_EQ(10, Graphics_Display().resetCountdown);
    EXPECT_TRUE(Window_State().placedByGame);
    host.setWindowClientSize(800, 600, true, false);
    EXPECT_FALSE(window.sizes.back().centre);

    // Fullscreen: neither moves nor centres.
    Call("window_set_fullscreen", {1});
    // The count is compared rather than the position, so a move that happened to end at the same
    // spot would still be caught.
    const int32_t moves = window.moves;
    Call("window_set_position", {1, 1});
    Call("window_center");
    EXPECT_EQ(moves, window.moves);
}

// A size the display gives the window keeps its top-left corner, unless the
// window (its frame counted: 2 + 2 wide, 20 + 2 high) would then stand partly
// off its display's work area: along each side along which it fits it moves
// into it, as little as it takes, its size kept; one taller than the area
// has its frame's top edge at the area's top, so its title bar stays on the
// display, and one wider than the area stays as placed across. The work
// area is the display less the window manager's panels (here one 30 high at
// the top of display 0 and one 40 high at its bottom), the whole display
// where it gives none. A fullscreen window, and the size the game asked for
// on a window it placed itself where it fits, stay.
TEST_F(WindowBuiltinsTest, ASizeTheDisplayGivesKeepsAWindowThatFitsOnItsDisplay) {
    // Here x and y are the client corner before the size is given, width and height the client
    // size given, and wantX and wantY the client corner expected afterwards.
    struct Case {
        const char* name;
        int32_t display, x, y, width, height;
        bool fullscreen;
        std::vector<double> placed;  // window_set_rectangle by the game first, if any
        int32_t wantX, wantY;
        bool panels = false;  // display 0's work area lies between its two panels
    };
    // Add the frame, 4 across and 22 down, to follow a case. A 960 by 540 client needs 964 by 562,
    // so on display 0 it ends at (958, 538). A width of 1920 needs 1924, which does not fit, so x
    // stays at 100. A height of 1000 needs 1022: it fits in 1080 but not in the 1010 between the
    // panels, so the frame's top goes to 30 and the client to 50. A window of the game's own size
    // may hang over an edge, as at (1500, 900), but one too high for the area still has its top
    // brought in.
    const Case cases[] = {
        {"inside: stays", 0, 100, 50, 640, 480, false, {}, 100, 50},
        {"the display's size at its middle", 0, 722, 425, 1916, 1058, false, {}, 2, 20},
        {"past the bottom right", 0, 1500, 900, 960, 540, false, {}, 1920 - 964 + 2, 1080 - 562 + 20},
        {"past the top left", 0, -300, -100, 640, 480, false, {}, 2, 20},
        {"on the second display", 1, 3000, 900, 640, 480, false, {}, 3200 - 644 + 2, 1024 - 502 + 20},
        {"too wide for its display", 0, 100, 50, 1920, 480, false, {}, 100, 50},
        {"too high for its display", 0, 100, 700, 640, 1070, false, {}, 100, 20},
        {"too large both ways, past the top left", 0, -12, -10, 1940, 1090, false, {}, -12, 20},
        {"fullscreen", 0, 1500, 900, 960, 540, true, {}, 1500, 900},
        {"the game's own size where it placed it", 0, 1500, 900, 960, 540, false, {1500, 900, 960, 540}, 1500, 900},
        {"another size where the game placed it", 0, 1500, 900, 1280, 720, false, {1500, 900, 960, 540},
         1920 - 1284 + 2, 1080 - 742 + 20},
        {"inside the panels: stays", 0, 100, 60, 640, 480, false, {}, 100, 60, true},
        {"its title bar under the top panel", 0, 100, 30, 640, 480, false, {}, 100, 30 + 20, true},
        {"over the bottom panel", 0, 100, 600, 960, 540, false, {}, 100, 1040 - 562 + 20, true},
        {"past the bottom right, over the panel", 0, 1500, 900, 960, 540, false, {}, 1920 - 964 + 2, 1040 - 562 + 20,
         true},
        {"the work area's size at its middle", 0, 722, 425, 1916, 988, false, {}, 2, 30 + 20, true},
        {"fits the display but not between the panels", 0, 100, 40, 640, 1000, false, {}, 100, 30 + 20, true},
        {"the game's own size where it placed it, too large", 0, -10, -5, 1940, 1100, false, {-10, -5, 1940, 1100},
         -10, 20},
        {"the game's own size where it placed it, too high", 0, 1500, -5, 300, 1100, false, {1500, -5, 300, 1100},
         1500, 20},
        {"on the second display, which has no panels", 1, 3000, 900, 640, 480, false, {}, 3200 - 644 + 2,
         1024 - 502 + 20, true},
        {"fullscreen over the panels", 0, 1500, 900, 960, 540, true, {}, 1500, 900, true},
    };
    const DisplayHost& host = Display_Host();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the placed-by-game mark and the requested size of one case would carry over
        // into the next and change which rule applies.
        Window_FreeState();
        Graphics_Display() = DisplayDevice{};
        window.windowDisplay = c.display;
        window.workAreas.clear();
        // The second display's work area equals its full bounds, so its case must give the same
        // answer with panels as without.
        if (c.panels) window.workAreas = {{0, 30, 1920, 1040}, {1920, 0, 3200, 1024}};
        // This comes before the position is written: the built-in moves the window and marks it as
        // placed by the game, and the case's own starting corner then has the last word.
        if (!c.placed.empty()) Call("window_set_rectangle", c.placed);
        window.posX = c.x;
        window.posY = c.y;
        // Centre is false, since a centred window would not keep its corner and the rule under
        // test would not come into play.
        host.setWindowClientSize(c.width, c.height, false, c.fullscreen);
        EXPECT_EQ(window.posX, c.wantX);
        EXPECT_EQ(window.posY, c.wantY);
    }
}

TEST_F(WindowBuiltinsTest, CaptionIsKeptAndGivenToTheWindow) {
    EXPECT_EQ("", CallText("window_get_caption"));
    // Text outside ASCII has to reach the window and come back byte for byte, as SetTitle takes
    // UTF-8.
    CallText("window_set_caption", 1, "Bird shooter \xC3\xA9");
    EXPECT_EQ("Bird shooter \xC3\xA9", window.title);
    EXPECT_EQ("Bird shooter \xC3\xA9", CallText("window_get_caption"));
    CallText("window_set_caption", 1, "");
    EXPECT_EQ("", window.title);
    EXPECT_EQ("", CallText("window_get_caption"));
    // A non-empty caption goes in first, so the empty one read below must come from the call
    // without an argument.
    CallText("window_set_caption", 1, "again");
    CallText("window_set_caption", 0);
    EXPECT_EQ("", CallText("window_get_caption")) << "a missing caption is empty";
    // All four calls reach the window, the two that leave the caption empty included.
    EXPECT_EQ(4, window.titles);
}

TEST_F(WindowBuiltinsTest, ColourKeepsOpaqueAlpha) {
    Call("window_set_colour", {0x123456});
    EXPECT_EQ(0x123456, Call("window_get_color"));
    EXPECT_EQ(0xFF123456u, Window_GetClearColour());
    // The top byte of the given value is dropped: 0x80ABCDEF reads back as 0xABCDEF, and the clear
    // colour carries 0xFF in its place. The value is also above the largest signed 32-bit integer,
    // so the conversion from a real has to cope with that.
    Call("window_set_color", {static_cast<double>(0x80ABCDEFu)});
    EXPECT_EQ(0xABCDEF, Call("window_get_colour"));
    EXPECT_EQ(0xFFABCDEFu, Window_GetClearColour());
}

TEST_F(WindowBuiltinsTest, CursorTypesShowTheirShapeAndOthersAreOnlyStored) {
    // 1 and -23 lie just outside the two ends of the range. window_get_cursor still returns them,
    // although no shape is sent to the window.
    for (double type : {1.0, -23.0, 100.0}) {
        Call("window_set_cursor", {type});
        EXPECT_EQ(type, Call("window_get_cursor"));
    }
    EXPECT_TRUE(window.cursors.empty()) << "types outside -22..0 change nothing else";
    // Both ends of the range, 0 and -22, count as inside it, and the shapes arrive in the order of
    // the calls.
    Call("window_set_cursor", {-4});
    Call("window_set_cursor", {0});
    Call("window_set_cursor", {-22});
    EXPECT_EQ((std::vector<int32_t>{-4, 0, -22}), window.cursors);
    EXPECT_EQ(-22.0, Call("window_get_cursor"));
}

// action_set_cursor's shown flag is the window's cursor-visible state: while
// it is 0 no cursor shows over the window, whatever type window_set_cursor
// then picks (the type is still kept), also after a game restart.
TEST_F(WindowBuiltinsTest, TheActionsHiddenCursorStaysHiddenWhateverTheTypeUntilShownAgain) {
    // SetUp registers the graphics built-ins alone, so the action ones are added here before the
    // first call to one.
    Function_Action_Init();
    // The first argument is the cursor sprite, the second the shown flag. A flag of 0 also sets
    // the stored type to -1.
    Call("action_set_cursor", {3, 0});
    EXPECT_EQ(3, g_CursorSprite);
    EXPECT_EQ(-1.0, Call("window_get_cursor"));
    EXPECT_EQ(0, Window_State().cursorVisible);
    window.cursors.clear();
    Call("window_set_cursor", {-2});  // cr_arrow
    Call("window_set_cursor", {-3});
    EXPECT_EQ(-3.0, Call("window_get_cursor"));
    Window_ResetState();  // the game starts again
    // Three requests, each turned into -1: the two window_set_cursor calls and the reset. The
    // stored type differs from what was sent, -3 before the reset and 0 after it.
    EXPECT_EQ((std::vector<int32_t>{-1, -1, -1}), window.cursors);
    EXPECT_EQ(0.0, Call("window_get_cursor"));

    window.cursors.clear();
    Call("action_set_cursor", {-1, 1});
    Call("window_set_cursor", {-3});
    // Showing the cursor again sends type 0 at once, and from then on a chosen type such as -3
    // goes through unchanged.
    EXPECT_EQ((std::vector<int32_t>{0, -3}), window.cursors);
    EXPECT_EQ(-1, g_CursorSprite);
    EXPECT_EQ(1, Window_State().cursorVisible);
}

TEST_F(WindowBuiltinsTest, CursorTypesMapToShapes) {
    using C = RunnerCursor;
    // Several types share a shape: -13, -16 and -18 all give kNo, -12 and -21 both give kHand, and
    // -1 and -5 show none. The last two entries lie one step outside the range on either side and
    // get the arrow.
    const std::pair<int32_t, RunnerCursor> cases[] = {
        {0, C::kArrow},     {-1, C::kNone},         {-2, C::kArrow},     {-3, C::kCross},    {-4, C::kBeam},
        {-5, C::kNone},     {-6, C::kSizeNESW},     {-7, C::kSizeNS},    {-8, C::kSizeNWSE}, {-9, C::kSizeWE},
        {-10, C::kUpArrow}, {-11, C::kWait},        {-12, C::kHand},     {-13, C::kNo},      {-16, C::kNo},
        {-18, C::kNo},      {-19, C::kAppStarting}, {-20, C::kHelp},     {-21, C::kHand},    {-22, C::kSizeAll},
        {1, C::kArrow},     {-23, C::kArrow},
    };
    for (const auto& [type, shape] : cases) EXPECT_EQ(shape, RunnerCursor_ForType(type)) << type;
}

TEST_F(WindowBuiltinsTest, ResetStateFollowsTheOptionsAndKeepsTheCaption) {
    Window_SetCaption("kept");
    Call("window_set_cursor", {-3});
    Call("window_set_colour", {0x010203});
    Call("window_set_min_width", {300});
    // Sets up a view port so that the check of shownCount at the end depends on the reset clearing
    // it.
    ViewPort_Set(0, 0, 0, 1, 1, 0, 0, 1, 1, 0.0f, -1, -1);
    // Drops the -3 that window_set_cursor has just sent, so the 0 found below is the reset's own
    // request.
    window.cursors.clear();
    Window_ResetState();
    EXPECT_EQ(0, Window_GetCursor()) << "the show-cursor option is on";
    EXPECT_EQ((std::vector<int32_t>{0}), window.cursors);
    EXPECT_EQ(0xFFFFFF, Window_GetColour()) << "the options' window colour";
    EXPECT_EQ(0, Window_State().minWidth);
    EXPECT_STREQ("kept", Window_GetCaption());
    EXPECT_EQ(0, ViewPorts().shownCount);
}

// A change to one limit sends all four, with those not yet set as 0. The window therefore sees
// {200, 0, 0, 0} after the first call and needs no memory of earlier ones.
TEST_F(WindowBuiltinsTest, LimitsGoToTheWindowAsTheyAreSet) {
    Call("window_set_min_width", {200});
    EXPECT_EQ((std::array<int32_t, 4>{200, 0, 0, 0}), window.limits);
    Call("window_set_min_height", {150});
    Call("window_set_max_width", {1200});
    Call("window_set_max_height", {900});
    EXPECT_EQ((std::array<int32_t, 4>{200, 150, 1200, 900}), window.limits);
    Call("window_set_max_width", {-5});
    // Negative limits are passed on as given, neither clamped nor ignored.
    EXPECT_EQ(-5, window.limits[2]);
}

TEST_F(WindowBuiltinsTest, MouseQueriesAndMovesOnlyWhileActive) {
    window.mouseX = 123;
    window.mouseY = 45;
    EXPECT_EQ(123.0, Call("window_mouse_get_x"));
    EXPECT_EQ(45.0, Call("window_mouse_get_y"));
    // No room: the views' mouse is the window position.
    EXPECT_EQ(123.0, Call("window_views_mouse_get_x"));
    EXPECT_EQ(45.0, Call("window_views_mouse_get_y"));
    // A view that converts nothing gives the window position too.
    EXPECT_EQ(123.0, Call("window_view_mouse_get_x", {3}));

    // This pair is made while the window is active, the next pair while it is not. The numbers
    // differ, so the single entry in each list shows which call got through.
    Call("window_mouse_set", {10, 20});
    Call("display_mouse_set", {300, 400});
    window.active = false;
    Call("window_mouse_set", {11, 21});
    Call("display_mouse_set", {301, 401});
    EXPECT_EQ((std::vector<std::array<int32_t, 2>>{{10, 20}}), window.warps);
    EXPECT_EQ((std::vector<std::array<int32_t, 2>>{{300, 400}}), window.desktopWarps);
    // Reading the desktop position still works here although the window is inactive; the active
    // test applies to moving the mouse.
    EXPECT_EQ(1500.0, Call("display_mouse_get_x"));
    EXPECT_EQ(700.0, Call("display_mouse_get_y"));

    // Device numbers above 9 read (0, 0).
    int32_t x = -1, y = -1;
    // The outputs start at -1, so finding 0 proves that the call wrote them.
    Window_ViewsMouse(10, &x, &y);
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
}

TEST_F(WindowBuiltinsTest, ViewsMouseGoesThroughTheRoomViews) {
    Room room;
    room.views[0].visible = 1;
    // The room is a local of this test and is gone before TearDown runs, so the pointer has to be
    // cleared at the end of the body.
    CurrentRoom = &room;
    Graphics_Display().windowWidth = 640;
    Graphics_Display().windowHeight = 480;
    // The view shows the room from (1000, 2000) at half scale.
    ViewPort_Set(0, 0, 0, 640, 480, 1000, 2000, 320, 240, 0.0f, -1, -1);
    // The view port maps 640 by 480 window pixels onto 320 by 240 of the room. Across that is 1000
    // + 100 * 320 / 640 = 1050, and down 2000 + 60 * 240 / 480 = 2030.
    window.mouseX = 100;
    window.mouseY = 60;
    EXPECT_EQ(1050.0, Call("window_views_mouse_get_x"));
    EXPECT_EQ(2030.0, Call("window_views_mouse_get_y"));
    EXPECT_EQ(1050.0, Call("window_view_mouse_get_x", {0}));
    EXPECT_EQ(2030.0, Call("window_view_mouse_get_y", {0}));
    CurrentRoom = nullptr;
}

// Each display contributes eight numbers: the part of the given rectangle that lies on it, as
// left, top, right, bottom, and then the display's own rectangle. A display the rectangle misses
// keeps its place in the list, with zeros for the part.
TEST_F(WindowBuiltinsTest, VisibleRectsListEveryDisplayWithTheClippedPart) {
    // On the first of two displays: 16 numbers, the second display's part all 0.
    EXPECT_EQ((std::vector<double>{100, 100, 500, 400, 0, 0, 1920, 1080, 0, 0, 0, 0, 1920, 0, 3200, 1024}),
              CallArray("window_get_visible_rects", {100, 100, 500, 400}));
    // Across both.
    EXPECT_EQ((std::vector<double>{1800.5, 10, 1920, 1080, 0, 0, 1920, 1080, 1920, 10, 2000, 1024, 1920, 0, 3200,
                                   1024}),
              CallArray("window_get_visible_rects", {1800.5, 10, 2000, 1100}));
    // Touching an edge is no overlap.
    const std::vector<double> edge = CallArray("window_get_visible_rects", {1920, 0, 1950, 10});
    // The size is asserted first because the checks below index into the vector. The first display
    // ends at x = 1920, where this rectangle starts, so its part is empty, and index 8 is the left
    // edge of the second display's part.
    ASSERT_EQ(16u, edge.size());
    EXPECT_EQ(0.0, edge[0] + edge[1] + edge[2] + edge[3]);
    EXPECT_EQ(1920.0, edge[8]);
    window.displays.clear();
    EXPECT_TRUE(CallArray("window_get_visible_rects", {0, 0, 1, 1}).empty());
}

// Checks both directions of the mode built-ins: the arguments as they reach the window, and the
// window's answer as it comes back, 1 for accepted and 0 for refused.
TEST_F(WindowBuiltinsTest, DisplayModeArgumentsReachTheWindow) {
    struct Case {
        const char* name;
        std::vector<double> args;
        ModeCall expected;
    };
    // Values the script does give are passed on even when they are 0 or negative, as in {0, 600}
    // and the -3 of display_test_all. The test-only flag is what sets display_test_all apart from
    // display_set_all.
    const Case cases[] = {
        {"display_set_size", {800, 600}, {800, 600, -1, -1, false}},
        {"display_set_size", {0, 600}, {0, 600, -1, -1, false}},
        {"display_set_colordepth", {16}, {-1, -1, -1, 16, false}},
        {"display_set_frequency", {75}, {-1, -1, 75, -1, false}},
        {"display_set_all", {1024, 768, 60, 32}, {1024, 768, 60, 32, false}},
        {"display_test_all", {1280, 0, 144, -3}, {1280, 0, 144, -3, true}},
    };
    for (bool accepted : {true, false}) {
        window.modeResult = accepted;
        for (const Case& c : cases) {
            // Emptied for each case, so a count of 1 means that this call reached the window
            // exactly once.
            window.modes.clear();
            EXPECT_EQ(accepted ? 1.0 : 0.0, Call(c.name, c.args)) << c.name;
            ASSERT_EQ(1u, window.modes.size()) << c.name;
            const ModeCall& m = window.modes[0];
            EXPECT_EQ(c.expected.width, m.width) << c.name;
            EXPECT_EQ(c.expected.height, m.height) << c.name;
            EXPECT_EQ(c.expected.hz, m.hz) << c.name;
            EXPECT_EQ(c.expected.bits, m.bits) << c.name;
            EXPECT_EQ(c.expected.testOnly, m.testOnly) << c.name;
        }
    }
}

// The runner's graphics on the null device, as a headless run has them, for
// one test; everything it changed is put back at the end.
class HeadlessRunnerGraphics {
public:
    // The initialiser list copies gpuState and the headless flag before the body changes anything.
    // The factory is saved by the call that replaces it.
    HeadlessRunnerGraphics() : m_savedState(std::make_unique<GPUState>(gpuState)), m_headless(g_Headless) {
        g_Headless = true;
        m_oldFactory = GPUDevice_SetFactory(nullptr);
        NullGPUDevice_ResetFactoryRules();
        Runner_InstallGraphics(true);
    }
    // Undoes the constructor's steps with the graphics taken out first, while the temporary
    // factory is still set. gpuState is copied back last, so anything written to it during removal
    // is overwritten.
    ~HeadlessRunnerGraphics() {
        Runner_InstallGraphics(false);
        GPUDevice_SetFactory(m_oldFactory);
        g_Headless = m_headless;
        gpuState = *m_savedState;
    }
    // A copy would put the same globals back a second time, at the wrong moment.
    HeadlessRunnerGraphics(const HeadlessRunnerGraphics&) = delete;
    HeadlessRunnerGraphics& operator=(const HeadlessRunnerGraphics&) = delete;

private:
    std::unique_ptr<GPUState> m_savedState;
    bool m_headless;
    GPUDeviceFactory m_oldFactory = nullptr;
};

TEST_F(WindowBuiltinsTest, ModeChangesResetTheDisplayWhateverTheOutcome) {
    HeadlessRunnerGraphics graphics;
    // The display reset works on a started device, so the test cannot go on if this fails.
    ASSERT_TRUE(RunnerHost_Graphics().StartDevice(640, 480, 0));
    DisplayDevice& d = Graphics_Display();

    // Raised before each use, giving 321 in the accepted round and 322 in the refused one. A
    // swapWidth left over from the first round therefore cannot satisfy the second.
    int32_t width = 320;
    for (bool accepted : {true, false}) {
        window.modeResult = accepted;
        window.modes.clear();
        window.sizes.clear();
        // A pending window size shows whether the display reset ran.
        Display_SetPendingWindowSize(++width, 240);
        EXPECT_EQ(accepted ? 1.0 : 0.0, Call("display_set_size", {800, 600}));
        ASSERT_EQ(1u, window.modes.size()) << "the device's display services reach the window";
        EXPECT_EQ(width, d.swapWidth) << accepted;
        // The reset has taken up the pending size: it is now the swap size, and pendingWidth is
        // back to -1.
        EXPECT_EQ(-1, d.pendingWidth) << accepted;
        ASSERT_FALSE(window.sizes.empty()) << accepted;
        EXPECT_EQ(width, window.sizes.back().width) << accepted;
    }
    // A test changes nothing and resets nothing.
    Display_SetPendingWindowSize(500, 400);
    // modeResult is still false from the last round, hence the answer 0. The waiting 500 stays
    // pending and swapWidth stays at 322.
    EXPECT_EQ(0.0, Call("display_test_all", {800, 600, 60, 32}));
    EXPECT_EQ(500, d.pendingWidth);
    EXPECT_EQ(width, d.swapWidth);
}

// mouse_x and mouse_y read device 0 through the views once the runner's
// graphics are in: the window position while there is no room.
TEST_F(WindowBuiltinsTest, MouseVariablesFollowTheViewsMouse) {
    HeadlessRunnerGraphics graphics;
    window.mouseX = 77;
    window.mouseY = 31;
    EXPECT_EQ(77.0, VariableServices_Graphics().MouseRoomX());
    EXPECT_EQ(31.0, VariableServices_Graphics().MouseRoomY());
}

// Width and height come from the display device's fields, set by hand here. Colour depth and
// frequency answer -1 and orientation 0.
TEST_F(WindowBuiltinsTest, DisplayQueriesWithoutADesktopMode) {
    Graphics_Display().displayWidth = 1366;
    Graphics_Display().displayHeight = 768;
    EXPECT_EQ(1366.0, Call("display_get_width"));
    EXPECT_EQ(768.0, Call("display_get_height"));
    EXPECT_EQ(-1.0, Call("display_get_colordepth"));
    EXPECT_EQ(-1.0, Call("display_get_frequency"));
    EXPECT_EQ(0.0, Call("display_get_orientation"));
}

TEST_F(WindowBuiltinsTest, DisplayResetRequestsAResetWithASupportedLevel) {
    DisplayDevice& d = Graphics_Display();
    // Bit n of the mask stands for 2 to the power n samples, so bit 2 allows 4.
    d.supportedSamples = 1u << 2;  // 4 samples only
    struct Case {
        double level;
        bool vsync;
        int32_t expected;
    };
    // 8 and 2 have no bit in the mask and fall back to 0 instead of to a nearby level. 0x104 gives
    // 4, so the bit above the level does not count.
    const Case cases[] = {{4, true, 4}, {8, false, 0}, {0x104, true, 4}, {0, false, 0}, {2, true, 0}};
    for (const Case& c : cases) {
        d.resetCountdown = 0;
        // 99 is no result any case expects, so a call that left the level alone would be noticed.
        d.antialiasLevel = 99;
        Call("display_reset", {c.level, c.vsync ? 1.0 : 0.0});
        EXPECT_EQ(c.expected, d.antialiasLevel) << c.level;
        // The vsync choice is taken over even when the level is not supported, as {2, true, 0}
        // shows, and the reset is requested in every case.
        EXPECT_EQ(c.vsync, d.vsync) << c.level;
        EXPECT_EQ(1, d.resetCountdown) << c.level;
    }
}

// The built-ins change the run loop's pacing settings directly, which is why the fixture saves and
// restores both the pacer settings and the sleep margin.
TEST_F(WindowBuiltinsTest, TimingMethodAndSleepMarginAreThePacers) {
    Call("display_set_timing_method", {1});
    EXPECT_TRUE(Runner_Pacer().timingByVBlank);
    EXPECT_EQ(1.0, Call("display_get_timing_method"));
    Call("display_set_timing_method", {2});
    EXPECT_EQ(1.0, Call("display_get_timing_method")) << "other values change nothing";
    Call("display_set_timing_method", {0});
    EXPECT_FALSE(Runner_Pacer().timingByVBlank);
    EXPECT_EQ(0.0, Call("display_get_timing_method"));
    // The values outside 0 and 1 are tried once from each setting, 2 while it is 1 and -1 while it
    // is 0, so a call that forced either setting would show.
    Call("display_set_timing_method", {-1});
    EXPECT_EQ(0.0, Call("display_get_timing_method"));

    Call("display_set_sleep_margin", {4});
    EXPECT_EQ(4, Timing_GetSleepMargin());
    EXPECT_EQ(4.0, Call("display_get_sleep_margin"));
    Call("display_set_sleep_margin", {-1});
    // -1 is stored as its 32-bit unsigned pattern and reads back as 2 to the power 32 less 1.
    EXPECT_EQ(4294967295.0, Call("display_get_sleep_margin")) << "the margin is unsigned";
}

TEST_F(WindowBuiltinsTest, FixedAnswersOfThisPlatform) {
    const std::pair<const char*, double> cases[] = {
        {"window_get_visible", 1},           {"window_get_showborder", 0},
        {"window_get_showicons", 0},         {"window_get_stayontop", 0},
        {"window_get_sizeable", 0},          {"display_get_windows_vertex_buffer_method", 0},
        {"display_get_windows_alternate_sync", 0},
    };
    // The setters run before the getters are read. window_get_visible must still answer 1 after
    // window_set_visible was given 0, so the answers do not depend on what was set.
    for (const char* setter : {"window_set_visible", "window_set_showborder", "window_set_showicons",
                               "window_set_stayontop", "window_set_sizeable"})
        Call(setter, {0});
    // These three answer 0 whatever argument they get, unlike the view mouse setters and
    // window_default below, which leave the result undefined.
    EXPECT_EQ(0.0, Call("display_set_windows_alternate_sync", {1}));
    EXPECT_EQ(0.0, Call("display_set_windows_vertex_buffer_method", {2}));
    EXPECT_EQ(0.0, Call("display_set_ui_visibility", {7}));
    for (const auto& [name, value] : cases) EXPECT_EQ(value, Call(name)) << name;
    // The do-nothing built-ins leave the result alone and move nothing.
    builtincall::ExpectUndefined("window_views_mouse_set", {1, 2});
    builtincall::ExpectUndefined("window_view_mouse_set", {0, 1, 2});
    builtincall::ExpectUndefined("window_default", {});
    EXPECT_TRUE(window.warps.empty());
}

}  // namespace test_window_builtins
